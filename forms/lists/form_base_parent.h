// The hierarchy mode of a first-family list form over hierarchical records (TpdObjectParent):
// the grid shows one folder at a time, folders open by Enter or double click, Backspace goes up.
#pragma once

#include <core/base/fw_types.h>

#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class TFormBaseDBGrid;

// The folder open on one sheet of the list form and the names of the folders opened to reach it.
struct TParentIDItem
{
    TObjectID ParentId;
    QStringList Path;
};

// Attached to a list form whose domain class descends from TpdObjectParent; not a form. The
// form creates it on show (before its own show handling, which loads the list through the where
// hook), sets EditDialogClass and ExtraValue, calls Attach after the show, and frees it when it
// goes. The records shown offer "ID", "ParentId", "TypeZap" (1 folder) and "Name".
class TFormBaseParent : public QObject
{
    Q_OBJECT
public:
    // Installs the where hook and reads the mode from "Config/IsParented" (default on).
    explicit TFormBaseParent(TFormBaseDBGrid *listForm);
    ~TFormBaseParent() override;

    // Wires the mode into the form: hooks, the type column, the menu items.
    void Attach();

    TFormBaseDBGrid *ListForm() const { return m_form; }
    QString BaseCaption() const { return m_baseCaption; }
    bool IsParented() const { return m_isParented; }
    int SheetIndex() const { return m_sheetIndex < 0 ? 0 : m_sheetIndex; }
    TParentIDItem &SheetItem();
    // The ids (as text) of rows selected in folders not shown now.
    QStringList SelectedIds() const { return m_selectedIds; }
    QAction *ModeItem() const { return m_modeItem; }

    // The edit dialog new records open in, and its extra value; set by the owner form.
    const QMetaObject *EditDialogClass = nullptr;
    QVariant ExtraValue;

    TObjectID GetParentId();
    void SetParentId(TObjectID id);
    // The where hook: the rows directly in the open folder, or every element with the mode off.
    QString GetWhere();
    // The selected-value hook: the keys selected in the shown folder, then those kept from
    // other folders; the current row's ID alone when there are none.
    QVariant GetSelectedIds();

    // --- user operations ----------------------------------------------------------------------
    void GoUp();
    bool EnterFolder();
    void InsertIntoFolder();
    void CreateFolder();
    void InsertRecord();
    void DeleteRecord();
    void MoveToFolder();
    void MoveToRoot();
    void FindInGroups();
    void ToggleParented();

    // The caption: the base caption, four blanks, "\" and each folder name of the sheet's path.
    void ShowPath();

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void refreshList();
    void moveSelected(TObjectID target);
    void rememberSelection();
    void restoreSelection();
    // Runs a change of the shown folder with the multi-selection kept across it.
    void withSelectionKept(const std::function<void()> &change);
    bool rowIsFolder(int row) const;
    bool currentIsFolder() const;
    QVariant currentValue(const QString &field) const;
    bool locateId(TObjectID id);
    bool listIsEmpty() const;
    QAction *addItem(const char *name, const QString &caption, const QKeySequence &key, int index,
                     void (TFormBaseParent::*run)());

    TFormBaseDBGrid *m_form = nullptr;
    QString m_baseCaption;
    bool m_isParented = true;
    QList<TParentIDItem> m_sheetItems;
    int m_sheetIndex = 0;
    QStringList m_selectedIds;
    bool m_creatingFolder = false;
    QAction *m_modeItem = nullptr;
    std::function<void()> m_oldDelete, m_oldInsert, m_oldRefresh;
};
