// The grid frames: a list inside another window (the lines of a document dialog, the details
// under a list form) with its own actions and popup menu. TFrameGridCommon is what both grid
// families share; TFrameBaseGrid is the first family's frame with in-place editing keys and a
// stored grid layout.
#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QMenu;
class DataGrid;
class TbrxDBGrid;
class TPDListDataset;

// The part of a grid frame both families share: the dataset, the actions and their handlers,
// pmMainMenu, the read-only and multi-select switches and the commits after a change.
class TFrameGridCommon : public QWidget
{
    Q_OBJECT
public:
    ~TFrameGridCommon() override;

    // --- components ------------------------------------------------------------------------
    // The grid of the frame (its family's own class).
    DataGrid *FrameGrid() const;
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

    // --- virtual operations ------------------------------------------------------------------
    // Loads the stored settings of the frame; nothing in this base.
    virtual void LoadSettings();
    // In-place editing: the data source edits on its own (AutoEdit).
    virtual bool IsInplaceEdit();
    // Whole-row selection of several rows, starting from none; moving the cursor selects nothing.
    virtual void SetMultiSelect(bool on);

    void SetReadOnly(bool readOnly);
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

protected:
    // The frame's name is given, or the class name without its "T".
    TFrameGridCommon(QWidget *owner, const QString &name);
    // Builds the frame around its family's grid (run once from the family's constructor).
    void BuildFrame(DataGrid *grid);
    // The grid goes before the dataset it shows (run from the family's destructor).
    void ReleaseGrid();
    bool isEditing() const;
    // Insert and Delete on the grid go through pmInsert and pmDelete (so read-only and the delete
    // question hold); true when the key was taken.
    bool MenuKeyDown(QKeyEvent *event);
    // The grid's editing behaviour before edit or insert (on) and after post or cancel (off).
    virtual void SwitchEditOptions(bool editing) = 0;
    // The dataset entered edit state through aEdit.
    virtual void EditStarted() {}
    // A new row was appended through aInsert or aCopy.
    virtual void RowAppended() {}
    // pmMainMenu is about to open over the grid.
    virtual void MenuAboutToPopup() {}
    // The grid made read-only or editable (the family's routine).
    virtual void SetFrameGridReadOnly(bool readOnly);

private:
    struct Private;
    std::unique_ptr<Private> c;
};

// The first-family grid frame.
class TFrameBaseGrid : public TFrameGridCommon
{
    Q_OBJECT
public:
    // The stored settings are kept under AppRegistryKey + "\" + the owner's class name + "_" +
    // the frame's name (the class name without its "T" when none is given).
    Q_INVOKABLE explicit TFrameBaseGrid(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameBaseGrid() override;

    TbrxDBGrid *DBGrid() const;

    // Set by Enter on the last column: the next column change goes on editing.
    bool EditOnColumnChange = false;
    // The registry key of the stored settings.
    QString StorageKey() const;

    // --- virtual operations, in slot order --------------------------------------------------------
    // Loads the stored grid layout (erases it instead while IgnoreStoredSettings holds).
    void LoadSettings() override;
    bool IsInplaceEdit() override;
    // Fills the pick lists of the frame's reference-book edits from the default session.
    virtual void FillPickLists();

    void ShowPDExecute();
    void FilterExecute();
    void ExportExecute();
    // The keys of the grid; true when the key was taken.
    bool DBGridKeyDown(QKeyEvent *event);
    // The frame's class name for the object descriptions of btShowPD.
    virtual QString FrameClassName() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void SwitchEditOptions(bool editing) override;
    void EditStarted() override;
    void RowAppended() override;
    void MenuAboutToPopup() override;

private:
    void saveSettings();
    void columnEntered(int column, int previous, bool fromEdit);
    struct Private;
    std::unique_ptr<Private> d;
};
