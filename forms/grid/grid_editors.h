// In-place editors of grid columns and vertical-grid rows: one editor per column kind.
#pragma once

#include <forms/grid/grid_types.h>

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>

class GridEditorFactory;
class GridEditorRegistry;
class QFrame;
class QToolButton;
struct GridExportCell;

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
    // Appends a button after the existing ones; answers its index.
    int addButton(const QString &caption, const QString &hint = QString());
    QToolButton *button(int index) const;

Q_SIGNALS:
    void buttonClicked(int button);

protected:
    // An editor whose text is typed into `edit` (a number editor, for instance).
    GridButtonEdit(const QStringList &buttons, QLineEdit *edit, QWidget *parent);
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

// A text with a drop-down button that opens a popup (the lookup list, the calculator); a
// choice made in the popup is taken by the cell at once.
class GridDropDownEdit : public GridButtonEdit
{
    Q_OBJECT

public:
    QFrame *popup() const;
    bool isPopupShown() const;
    void showPopup();
    void hidePopup();

Q_SIGNALS:
    // A value was chosen in the popup: the cell takes it and the editor closes.
    void accepted();

protected:
    GridDropDownEdit(QLineEdit *edit, QWidget *parent);
    // The widget shown in the popup; it gets the focus while the popup is open.
    void setPopupContent(QWidget *content);
    // A size grip in the popup's lower right corner lets the user drag the popup larger or
    // smaller; the size dragged to is kept for the next showing.
    void setPopupResizable(bool resizable);
    // The size the popup's content asks for at this showing (aboutToShowPopup sets it); an
    // invalid size means the content's own size hint.
    void setPopupContentSize(const QSize &size);
    virtual void aboutToShowPopup() {}
    void accept();
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *m_popup = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_grip = nullptr;
    QSize m_contentSize;
    QSize m_userSize; // the size the user dragged the popup to
    QSize m_shownSize; // the size the popup was given when shown
};

namespace GridEditors {

// The factory of the built-in editor of every column kind.
std::shared_ptr<const GridEditorFactory> kindFactory();

// Creates the editor a registry (the global one when null) holds for the spec; none for kinds
// that are not edited in a widget (check boxes of the data grid toggle in place, pictures
// and row numbers are shown only).
QWidget *create(const GridEditorSpec &spec, QWidget *parent, bool checkAsWidget = false,
                const GridEditorRegistry *registry = nullptr);
void setValue(QWidget *editor, const GridEditorSpec &spec, const QVariant &value, const QString &text,
              const GridEditorRegistry *registry = nullptr);
// The value to store; `previous` tells the stored type (an empty date of a day-number field
// is stored as 0).
QVariant value(QWidget *editor, const GridEditorSpec &spec, const QVariant &previous,
               const GridEditorRegistry *registry = nullptr);
// The text a cell of the spec shows for its value (a lookup list shows the chosen name).
QString displayText(const GridEditorSpec &spec, const QVariant &value, const QString &shown,
                    const GridEditorRegistry *registry = nullptr);
// The digits after the point a number editor of the spec keeps (-1 any; currency 2 unless
// the spec says otherwise).
int decimalsOf(const GridEditorSpec &spec);
// A value of a kind as an exported cell: numbers keep their value and align right, check
// boxes give "1" or "0".
GridExportCell exportCell(const GridEditorSpec &spec, const QVariant &value, const QString &text);
// An edit mask ("!9999999999;1;_": 0 required digit, 9 optional digit, L/l letter, A/a letter
// or digit, C/c any character, ">" "<" case, ";1" keep literals, ";_" blank character) as an
// input mask of the line editor. Sets *keepLiterals.
QString inputMaskOf(const QString &editMask, bool *keepLiterals = nullptr);

// The lookup hook of every grid that has none of its own (the forms' reference-book chooser).
GridLookupHook &defaultLookupHook();

// Runs a lookup through the hook; answers true with the chosen values in *result. A failure
// of the hook is shown through the message hook (a silent abort quietly) and answers false.
bool runLookup(const GridLookupHook &own, const GridLookupRequest &request, QVariantList *result);

} // namespace GridEditors

// A delegate that creates the editors of its registry for the kind a callback names per
// index; the vertical grid and the tree list use it as it is, the data grid paints on top of
// it.
class GridEditorDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using SpecFunction = std::function<GridEditorSpec(const QModelIndex &index)>;
    explicit GridEditorDelegate(SpecFunction spec, QObject *parent = nullptr);
    ~GridEditorDelegate() override;

    // The delegate's own registry; what it does not hold comes from the global one.
    GridEditorRegistry &editors() const;
    // The height of every row (0: by content); a row's Qt::SizeHintRole height wins.
    void setRowHeight(int height);
    int rowHeight() const;

    // Enter in an editor moves on to the next cell instead of only closing the editor.
    void setEnterMovesNext(bool on);
    bool checkAsWidget = false;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    GridEditorSpec specOf(const QModelIndex &index) const;

Q_SIGNALS:
    // A button of a button or lookup editor was pressed.
    void editorButtonClicked(const QModelIndex &index, int button, QWidget *editor);
    // A link cell (or its editor) was Ctrl+clicked; the registry's link hook has been called.
    void linkActivated(const QModelIndex &index, const QString &link);

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void activateLink(const QModelIndex &index, const QString &link) const;

    SpecFunction m_spec;
    std::unique_ptr<GridEditorRegistry> m_editors;
    bool m_enterMovesNext = false;
    int m_rowHeight = 0;
};
