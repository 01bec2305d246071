// The template designer: the template's XML in a syntax editor, preview and save.
#pragma once

#include <QWidget>
#include <memory>

class TREngine;
class QLabel;

// Edits a template as XML. "Просмотр" prepares the text on the engine (its datasets and
// variables) and shows it; "Сохранить" writes the file. A text that does not parse shows the
// parser's line and message, moves the cursor to that line and is not saved.
class TRDesigner : public QWidget
{
    Q_OBJECT
public:
    explicit TRDesigner(TREngine *engine, QWidget *parent = nullptr);
    ~TRDesigner() override;

    void openFile(const QString &path);
    QString filePath() const;
    QString text() const;
    void setText(const QString &text);

    // Return false and show the fault in the status line when the text does not parse.
    bool preview();
    bool save();
    QString statusText() const;
    // The line the editor's cursor stands on, from 1.
    int cursorLine() const;
    QWidget *previewWindow() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};
