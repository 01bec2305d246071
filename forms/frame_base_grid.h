// The grid frame of the first grid family: a list inside another window (the lines of a
// document dialog, the details under a list form) with its own actions, popup menu, in-place
// editing and a stored grid layout.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QMenu;
class TbrxDBGrid;
class TPDListDataset;

class TFrameBaseGrid : public QWidget
{
    Q_OBJECT
public:
    // The stored settings are kept under AppRegistryKey + "\" + the owner's class name + "_" +
    // the frame's name (the class name without its "T" when none is given).
    Q_INVOKABLE explicit TFrameBaseGrid(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameBaseGrid() override;

    // --- components ------------------------------------------------------------------------
    TbrxDBGrid *DBGrid() const;
    // The dataset the owner binds its list to (string width 100); the grid shows it.
    TPDListDataset *FDataset() const;
    QAction *Action(const QString &name) const;
    QMenu *pmMainMenu() const;
    // An item of pmMainMenu by name (pmEdit, pmInsert, pmCopy, pmDelete, btShowPD, …).
    QAction *MenuItem(const QString &name) const;

    // --- fields ------------------------------------------------------------------------------
    bool MultiSelect = false;
    bool ReadOnly = false;
    // The refresh of the list form above (set by an adapter); subclasses run it after they
    // changed rows.
    std::function<void()> MasterRefresh;
    // A posted row commits and a cancelled edit rolls back the current object's session; a
    // deleted row commits the default session.
    bool CommitAfterChange = false;
    bool AskDelete = true;
    // Set by Enter on the last column: the next column change goes on editing.
    bool EditOnColumnChange = false;
    // The registry key of the stored settings.
    QString StorageKey() const;

    // --- virtual operations, in slot order --------------------------------------------------------
    // Loads the stored grid layout (erases it instead while IgnoreStoredSettings holds).
    virtual void LoadSettings();
    // In-place editing: the data source edits on its own (AutoEdit).
    virtual bool IsInplaceEdit();
    // Fills the pick lists of the frame's reference-book edits from the default session.
    virtual void FillPickLists();

    void SetReadOnly(bool readOnly);
    void SetMultiSelect(bool on);
    void UpdateMenu();
    // AutoEdit of the data source, off by default.
    bool AutoEdit() const;
    void SetAutoEdit(bool on);

    // --- actions -------------------------------------------------------------------------------
    // The handler an action runs (the base gives aRefresh, aEdit, aInsert, aCopy and aDelete
    // theirs); an empty one removes it.
    void SetActionHandler(const QString &action, const std::function<void()> &handler);
    std::function<void()> ActionHandler(const QString &action) const;
    bool HasActionHandler(const QString &action) const;
    void RefreshExecute();
    void EditExecute();
    void InsertExecute(bool copy = false);
    void DeleteExecute();
    void ShowPDExecute();
    void FilterExecute();
    void ExportExecute();
    // The keys of the grid; true when the key was taken.
    bool DBGridKeyDown(QKeyEvent *event);
    // The frame's class name for the object descriptions of btShowPD.
    virtual QString FrameClassName() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void saveSettings();
    void switchEditOptions(bool editing);
    void columnEntered(int column, int previous, bool fromEdit);
    bool isEditing() const;
    struct Private;
    std::unique_ptr<Private> d;
};
