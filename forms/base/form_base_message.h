// A window that shows a long text and saves it to a file.
#pragma once

#include "form_base.h"

class QPushButton;
class QToolButton;
class TbrxMemo;

// The caller fills mText and shows the window modally; "Сохранить" writes the text to a file
// chosen in the save dialog, replacing the file's contents.
class TFormBaseMessage : public TFormBase
{
    Q_OBJECT
    // the kept placement of the window
    Q_PROPERTY(int Top READ Top WRITE SetTop)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(int Height READ Height WRITE SetHeight)
public:
    Q_INVOKABLE explicit TFormBaseMessage(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseMessage() override;

    TbrxMemo *mText() const;
    QPushButton *btnOk() const;
    QToolButton *btnSave() const;
    // "Сохранить": false when no file was chosen; EFWError when the file cannot be written.
    bool SaveText();

    int Top() const { return y(); }
    void SetTop(int top) { move(x(), top); }
    int Width() const { return width(); }
    void SetWidth(int w) { resize(w, height()); }
    int Height() const { return height(); }
    void SetHeight(int h) { resize(width(), h); }

private:
    struct Private;
    std::unique_ptr<Private> d;
};
