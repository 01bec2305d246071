// The list window of the first grid family: a grid of the rows of one domain class, opened as an
// MDI child for a tree node or modally as a chooser that answers the key of the chosen row(s).
// The rows come from a domain list (object mode) or from the list SQL file run into a plain
// query dataset whose columns the ".column" file describes (column-file mode).
#pragma once

class QToolButton;

#include <forms/base/form_base_db.h>
#include <forms/base/params_edit.h>

#include <QStringList>
#include <QVariant>

#include <functional>

class QAction;
class QKeyEvent;
class QMenu;
class QTabBar;
class QToolBar;
class TbrxDBGrid;
class TFilterObject;
class TFormBaseDBGrid;
class TListSettings;
class TpdReportColumnList;
class TpdReportVColumnList;
class TSDQueryModel;
class VerticalGrid;

// The filter frame of a list (made by the filters when the ".filter" or ".filter_control" file
// exists): its where text, its description, and the form it tells when the user confirms it.
class TListFilterFrame
{
public:
    virtual ~TListFilterFrame() = default;
    virtual QString GetWhereStr() const = 0;
    virtual QString GetDescription() const = 0;
    // The values kept between openings are saved before the frame goes.
    virtual void SaveValues() {}
    // The list shows or hides the frame (its search command).
    virtual void SetVisible(bool on) { Visible = on; }
    bool Visible = false;
    // The settings base + ".filter" or ".filter_control", its script and values files.
    QString FilterFile, ScriptFile, ValuesFile;
    bool Modified = false;
};

// The bookmark tabs of a list (when a ".bookmark" file exists): the current tab's condition.
class TListBookmarks
{
public:
    virtual ~TListBookmarks() = default;
    virtual void Load(TFormBaseDBGrid *form) = 0;
    virtual QString GetFilterStr() const = 0;
};

// Makes the filter frame of a list from its file (control = the ".filter_control" kind); none
// until the filters install a maker.
using TListFilterFrameMaker = std::function<TListFilterFrame *(TFormBaseDBGrid *form, const QString &file, bool control)>;
TListFilterFrameMaker &ListFilterFrameMaker();
// Replaces the organisation of the current MOL in the list SQL pairs (by default that of the
// MOL's person in the reference books); tests set it.
std::function<TObjectID(TDMSession *session)> &CurrentMolOrgHook();

// A text tool button of a list form's tool bar: 43 px high and 63 px wide, or as wide as its
// caption needs, so that no caption is cut. A caption given here stays when the action's text
// changes; without one the button shows the action's text.
void SetupListToolButton(QToolButton *button, QAction *action, const QString &caption = QString());

// The opening parameters of a list form; owned by the opener.
class TParamsDBGrid : public TParamsBase
{
public:
    QString KeyField;
    QVariant Value;
    QString DefaultField;
    QVariant DefaultValue;
    QVariant ListParam;
    QString Condition;
    TpdTree *TreeNode = nullptr;
    // -100 keeps the form's own list type.
    int ListType = 0;
    bool UseTransactions = true;
    QString Caption;
    bool ReadOnly = false;
    // Called after the chooser is made and before it is shown.
    std::function<void(TFormBaseDBGrid *form)> OnSetup;
    QVariant Result;
    // The filter object given to a chooser (not owned).
    TFilterObject *Filter = nullptr;
    void Reload() override;
};

// The parameters of an MDI list: the form frees them.
class TParamsDBGridMDI : public TParamsDBGrid
{
};

class TFormBaseDBGrid : public TFormBaseDB
{
    Q_OBJECT
public:
    static constexpr int KeepListType = -100;

    Q_INVOKABLE explicit TFormBaseDBGrid(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBaseDBGrid() override;

    // --- opening ---------------------------------------------------------------------------
    static TFormBaseDBGrid *CreateWithParams(TFormClass cls, TParamsBase *params, const QString &keySuffix);
    static TFormBaseDBGrid *CreateMDI(TFormClass cls, QWidget *owner, TpdTree *node);
    // The chooser entries: true when a row was chosen; its key (or keys) then goes into value.
    static bool Select(TFormClass cls, const QString &keyField, QVariant &value,
                       const std::function<void(TFormBaseDBGrid *)> &onSetup = {});
    static bool SelectWithDefaults(TFormClass cls, const QString &keyField, QVariant &value,
                                   const QString &defaultField, const QVariant &defaultValue, bool multiSelect = false,
                                   const QString &condition = QString(), TpdTree *treeNode = nullptr,
                                   TDMSession *session = nullptr, bool useTransactions = true);
    static bool SelectFiltered(TFormClass cls, const QString &keyField, QVariant &value, TFilterObject *filter,
                               bool useTransactions, TDMSession *session, const QString &condition,
                               bool multiSelect, bool readOnly, const QString &caption, const QVariant &listParam,
                               int listType, TpdTree *treeNode);
    static bool ExecuteChoose(TFormClass cls, TParamsDBGrid *params);

    // --- parameters --------------------------------------------------------------------------
    TParamsDBGrid *GetParams() const;
    QString GetKeyField() const;
    QVariant GetLocateValue() const;
    QString GetDefaultField() const;
    void SetDefaultField(const QString &field);
    QVariant GetDefaultValue() const;
    void SetDefaultValue(const QVariant &value);
    QVariant GetListParam() const;
    void SetListParam(const QVariant &value);
    QString GetParamsFilter() const;
    void SetParamsFilter(const QString &condition);
    bool UseTransactions() const;
    void SetUseTransactions(bool on);

    // --- fields ------------------------------------------------------------------------------
    int ListType = 0;
    TPDList *List() const;
    TSDQueryModel *SqlDataset() const;
    bool UsesColumnFile() const;
    bool HasVerticalGrid() const;
    bool LoadAllowed() const;
    void SetLoadAllowed(bool on);
    bool ConfirmDelete = true;
    bool ListReadOnly() const;
    bool ShownOnce = false;
    QString LikeFilter;
    QString DocIdsFilter;
    int CurrentSheetOnLoad = 0;
    QObject *FormAdapter = nullptr;
    TListFilterFrame *FilterFrame() const;
    // Attaches a frame (owned by the form from now on); none detaches and frees the old one.
    void SetFilterFrame(TListFilterFrame *frame);
    TListBookmarks *Bookmarks() const;
    TListSettings *Settings() const;

    // Hooks set by other parts: an extra where condition, the multi-select answer, a step
    // before the settings are saved, and the after-scroll handler kept across a reload.
    std::function<QString(TFormBaseDBGrid *)> WhereHook;
    std::function<QVariant(TFormBaseDBGrid *)> SelectedValueHook;
    std::function<void(TFormBaseDBGrid *, const QString &sheet)> SaveSettingsHook;
    std::function<void(int row)> AfterScrollHook;

    // --- components ----------------------------------------------------------------------------
    TbrxDBGrid *DBGrid() const;
    VerticalGrid *VGrid() const;
    QToolBar *ToolButtonsPanel() const;
    QTabBar *ListSet() const;
    QMenu *pmMainMenu() const;
    QAction *Action(const QString &name) const;
    QAction *MenuItem(const QString &name) const;
    QWidget *FilterResultPanel() const;
    // Key of the current row's field (empty without a row).
    QVariant CurrentFieldValue(const QString &field) const;
    // The shown dataset's row count.
    int RowCount() const;

    // --- virtual operations, in slot order -------------------------------------------------------
    virtual void DBGridDblClick();
    virtual TListBookmarks *GetBookmarkClass();
    virtual void AddMacros(QStringList &pairs);
    virtual bool NoStoredLayout() const;
    virtual TpdReportColumnList *GetColumnSettings();
    virtual bool DeleteThroughObjects();
    virtual bool LocateValue(const QString &field, const QVariant &value);
    virtual void GetSelectedValue(QVariant &value);
    virtual bool IsMultiSelect() const;
    virtual void SetMultiSelect(bool on);
    virtual void GetFilterStr(QString &text);
    virtual void CreateListByFilter();
    virtual void CreateListByType();
    virtual void LoadList();
    virtual bool HasInsertRight();
    virtual bool ReservedFlag();
    virtual bool IsInplaceEdit();
    virtual void InitNewRecord(TPDObject *object, TPDObject *master);
    virtual void UpdateActions(TPDListDataset *dataset = nullptr);
    virtual bool UseGridReadOnly();
    virtual bool CanSaveSheetOnChange();
    virtual bool AllowNonTabFocus();
    virtual bool UseRightsCheck();
    virtual void DoAfterPost();
    virtual bool HasBookmarks();
    virtual bool AllowEditReadOnly();
    virtual void BeforeDeleteRow(TPDObject *object);
    virtual void GetTreeSQL(QString &text);
    virtual TpdReportVColumnList *GetVColumnSettings();
    virtual void GetSettingsName(QString &name) const;
    virtual bool CanChangeRecord();
    virtual void RefreshList();
    virtual bool CheckInsertRight();
    virtual void BeforeLoadList();
    TPDClass PDClass() const { return GetPDClass(); }

    // --- actions -----------------------------------------------------------------------------
    // The handler an action runs (the base gives aEdit, aInsert, aCopy and aDelete theirs);
    // descendants replace them, an empty one removes it.
    void SetActionHandler(const QString &action, const std::function<void()> &handler);
    bool HasActionHandler(const QString &action) const;
    // The handler an action runs now (aRefresh included), for objects that chain it.
    std::function<void()> ActionHandler(const QString &action) const;
    void EditExecute();
    void InsertExecute();
    void CopyExecute();
    void DeleteExecute();
    void SortExecute();
    void FilterExecute();
    void SearchExecute();
    void LikeFindExecute();
    void PropertiesExecute();
    // brxSave: posts the edited row.
    void SaveExecute();
    // Lays the visible tool buttons out one after the other from the left edge 5.
    void ArrangeToolButtons();
    // Calls the procedure with (object, value) for each selected row in selection order (the
    // current row when multi-select is off or nothing is selected). In column-file mode each
    // row's object is loaded by its id for the call and freed after it, its id condition goes
    // into DocIdsFilter, and loading stays off meanwhile. Then the selection is cleared unless
    // kept, and the list refreshed when asked.
    using TSelectedProc = std::function<void(TPDObject *object, const QVariant &value)>;
    void ForEachSelected(const QVariant &value, bool keepSelection, bool refresh, const TSelectedProc &proc);
    // Focuses the first column a row may be edited in.
    void FocusFirstEditableColumn();
    // Focuses the next editable column from the given one (itself included when asked); past
    // the last one posts the row and goes on to the first column of the next row.
    void MoveToNextEditableColumn(int column, bool fromThis);
    // The keys of the grid; true when the key was taken.
    bool DBGridKeyDown(QKeyEvent *event);
    // The dataset of object mode.
    TPDListDataset *Dataset() const;
    // Whether the shown dataset edits or inserts a row.
    bool IsEditing() const;

    // Appends " or ( " + DocIdsFilter + " ) " when DocIdsFilter is set, then clears it.
    void GetFilterStrDocIds(QString &text);
    // The where text of the list (convenience form of GetFilterStr).
    QString FilterStr();
    // The name/value lines the list SQL file gets.
    QStringList PairList();
    // The refresh action's handler; byAction false is the reopen from code.
    void RefreshExecute(bool byAction = true);
    // The filter frame was confirmed or closed: the list may load now.
    void FilterConfirmed();
    void SetListReadOnly(bool on);
    bool NoCtrlEnter() override;
    void SaveSettings(const QString &sheet) override;
    void LoadSettings(const QString &sheet) override;
    QString GetSheetName() const override;
    // English captions and hints from the program's resource strings.
    void Localize() override;

    // --- sheets ----------------------------------------------------------------------------------
    // "Новый лист" (proposes "Лист " + the lowest free number), "Переименовать", "Удалить" (only
    // with more than one sheet; erases the sheet's stored section and layout), next and previous
    // without wrapping.
    void NewSheetExecute();
    void RenameSheetExecute();
    void DeleteSheetExecute();
    void ListNextExecute();
    void ListPrevExecute();
    QMenu *pmList() const;

    // --- administration ----------------------------------------------------------------------------
    // "Изменить владельца": a user chosen from book 6060 by "Name" becomes the owner of every
    // selected row, saved (and committed with transactions); the list is refreshed.
    void ChangeOwnerExecute();
    // The external column and vertical-grid settings (books 6115, 6123) filtered by the
    // settings name; the object settings (6113) of the class, form and node.
    void ColumnSettingsExecute();
    void VGridSettingsExecute();
    void ShowPDExecute();
    // The filter's report-line settings (TFormBaseReportInfoLine of the form registry).
    void FilterSettingsExecute();

protected:
    void FormShow() override;
    void InitMDI(TpdTree *node) override;
    void closeEvent(QCloseEvent *event) override;
    bool FormKeyDown(QKeyEvent *event) override;
    // A column of the list grid loses its tab stop and becomes read-only.
    void LockColumn(int column);
    // The list an override of CreateListByFilter built: the form owns it from now on (the one
    // it had is freed).
    void SetList(TPDList *list);

    // Steps of loading and showing that the two grid families take differently.
    // Column-file mode, after the designed columns went: builds the columns from the settings;
    // false when the list is refused to this user (the form then closes).
    virtual bool BuildColumnFileColumns(bool &collapse);
    // The list query of column-file mode was opened with these pairs.
    virtual void AfterListQueryOpened(const QStringList &pairs);
    // Show: the first focus, the form colour, and the sheet chosen before its settings load.
    virtual void FocusOnShow();
    virtual void ColourOnShow();
    virtual void SheetChosen();
    // The grid layout of a sheet, stored when the sheet is left and restored when entered.
    virtual void SaveSheetLayout(const QString &sheet);
    virtual void LoadSheetLayout(const QString &sheet);
    // The read-only look and state of the list grid.
    virtual void ApplyGridReadOnly(bool on);
    virtual void exportExecute();
    virtual void printExecute();

private:
    void bindEditing();
    void switchEditOptions(bool editing);
    void refreshActions();
    void runAction(const QString &name);
    bool listIsReadOnly() const;
    bool editAllowedReadOnly() const;
    // The object of the current row: the dataset's in object mode, loaded by "ID" into `owned`
    // in column-file mode.
    TPDObject *currentObject(std::unique_ptr<TPDObject> &owned);
    // The rows an action applies to: the selected ones in selection order, else the current.
    QList<int> targetRows() const;
    void makeRowCurrent(int row);
    void cancelRow();
    void gridEntered();
    void gridLeft();
    void InitListParams();
    void buildActions();
    void bindDataset();
    bool locateRow(const QString &field, const QVariant &value, bool partial);
    void bindSheets();
    void bindAdministration();
    void sheetChanged(int index);
    struct Private;
    std::unique_ptr<Private> d;
};
