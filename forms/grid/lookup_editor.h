// The drop-down lookup list: a cell keeps a key of a model and shows its name; the drop-down
// lists several columns of the model, typing searches it, Enter picks the key.
#pragma once

#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_editors.h>

#include <QPointer>

class QAbstractItemModel;
class QTreeView;

class GridLookupListEdit : public GridDropDownEdit
{
    Q_OBJECT

public:
    // `listColumns` are model columns in the order shown; the first is the shown name and
    // the column searched by typing.
    GridLookupListEdit(QAbstractItemModel *model, int keyColumn, const QList<int> &listColumns,
                       QWidget *parent = nullptr);
    QTreeView *list() const;
    // Shows another model (or other columns of it) in the drop-down.
    void setList(QAbstractItemModel *model, int keyColumn, const QList<int> &listColumns);
    // Captions and widths of the list columns in the order shown, and the least width of
    // the drop-down; no widths: the columns size to their contents.
    void setColumnLayout(const QStringList &captions, const QList<int> &widths, int popupWidth);
    QStringList columnCaptions() const { return m_captions; }
    QList<int> columnWidths() const { return m_widths; }
    int popupWidth() const { return m_popupWidth; }
    void setKey(const QVariant &key);
    QVariant key() const;
    // Makes the first row whose name starts with `text` (case aside) current; false when
    // none does.
    bool search(const QString &text);
    // Takes the key of a model row and closes the drop-down.
    void pick(int row);

protected:
    void aboutToShowPopup() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void typed(const QString &text);
    QString nameOf(int row) const;
    int rowOfKey(const QVariant &key) const;

    QPointer<QAbstractItemModel> m_model;
    int m_keyColumn = -1;
    QList<int> m_columns;
    QTreeView *m_list = nullptr;
    QString m_matched;
    QStringList m_captions;
    QList<int> m_widths;
    int m_popupWidth = 0;
};

// The factory of a lookup list over a model: the key field the cell stores and the list
// fields the drop-down shows (the first is the name the cell shows). Register it under a
// name and give that name to the columns' editorKind.
class GridLookupListEditor : public GridEditorFactory
{
public:
    GridLookupListEditor(QAbstractItemModel *model, const QString &keyField, const QStringList &listFields);

    QWidget *create(const GridEditorSpec &spec, QWidget *parent) const override;
    void setValue(QWidget *editor, const GridEditorSpec &spec, const QVariant &value, const QString &text) const override;
    QVariant value(QWidget *editor, const GridEditorSpec &spec, const QVariant &previous) const override;
    QString displayText(const GridEditorSpec &spec, const QVariant &value, const QString &shown) const override;
    bool showsOtherValue() const override;

    // The layout every editor of the factory gets (see GridLookupListEdit::setColumnLayout).
    void setColumnLayout(const QStringList &captions, const QList<int> &widths, int popupWidth);
    QAbstractItemModel *model() const { return m_model; }
    QString keyField() const { return m_keyField; }
    QStringList listFields() const { return m_listFields; }
    QStringList columnCaptions() const { return m_captions; }
    QList<int> columnWidths() const { return m_widths; }
    int popupWidth() const { return m_popupWidth; }

private:
    QPointer<QAbstractItemModel> m_model;
    QString m_keyField;
    QStringList m_listFields;
    QStringList m_captions;
    QList<int> m_widths;
    int m_popupWidth = 0;
};
