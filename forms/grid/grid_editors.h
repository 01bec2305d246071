// In-place editors of grid columns and vertical-grid rows: one editor per column kind.
#pragma once

#include <forms/grid/grid_types.h>

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>

class QToolButton;

// A text with buttons beside it (button, lookup and file-pick editors). The text may differ
// from the value it stands for (a lookup shows a name and keeps a key).
class GridButtonEdit : public QWidget
{
    Q_OBJECT

public:
    explicit GridButtonEdit(const QStringList &buttons, QWidget *parent = nullptr);
    QLineEdit *lineEdit() const;
    QString text() const;
    void setText(const QString &text);
    QVariant value() const;
    void setValue(const QVariant &value);
    int buttonCount() const;
    void click(int button);

Q_SIGNALS:
    void buttonClicked(int button);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit = nullptr;
    QList<QToolButton *> m_buttons;
    QVariant m_value;
    bool m_valueSet = false;
};

// A number editor that takes either "." or "," as the decimal separator and keeps at most
// the given digits after it.
class GridNumberEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit GridNumberEdit(int decimals, QWidget *parent = nullptr);
    QVariant number() const;
    void setNumber(const QVariant &value);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_decimals = -1;
};

namespace GridEditors {

// Creates the editor of a kind; none for kinds that are not edited in a widget (check boxes of
// the data grid toggle in place, pictures and row numbers are shown only).
QWidget *create(const GridEditorSpec &spec, QWidget *parent, bool checkAsWidget = false);
void setValue(QWidget *editor, const GridEditorSpec &spec, const QVariant &value, const QString &text);
// The value to store; `previous` tells the stored type (an empty date of a day-number field
// is stored as 0).
QVariant value(QWidget *editor, const GridEditorSpec &spec, const QVariant &previous);
// An edit mask ("!9999999999;1;_": 0 required digit, 9 optional digit, L/l letter, A/a letter
// or digit, C/c any character, ">" "<" case, ";1" keep literals, ";_" blank character) as an
// input mask of the line editor. Sets *keepLiterals.
QString inputMaskOf(const QString &editMask, bool *keepLiterals = nullptr);

// The lookup hook of every grid that has none of its own (the forms' reference-book chooser).
GridLookupHook &defaultLookupHook();

// Runs a lookup through the hook; answers true with the chosen values in *result.
bool runLookup(const GridLookupHook &own, const GridLookupRequest &request, QVariantList *result);

} // namespace GridEditors

// A delegate that creates the editors above for the kind a callback names per index; the
// vertical grid and the tree list use it as it is, the data grid paints on top of it.
class GridEditorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using SpecFunction = std::function<GridEditorSpec(const QModelIndex &index)>;
    explicit GridEditorDelegate(SpecFunction spec, QObject *parent = nullptr);

    // Enter in an editor moves on to the next cell instead of only closing the editor.
    void setEnterMovesNext(bool on);
    bool checkAsWidget = false;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    GridEditorSpec specOf(const QModelIndex &index) const;

Q_SIGNALS:
    // A button of a button or lookup editor was pressed.
    void editorButtonClicked(const QModelIndex &index, int button, QWidget *editor);

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;

private:
    SpecFunction m_spec;
    bool m_enterMovesNext = false;
};
