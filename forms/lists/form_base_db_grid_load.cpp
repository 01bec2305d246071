// The first-family list form: the virtual operations, the list source, loading, refresh, show
// and settings.
#include "form_base_db_grid.h"
#include "form_base_db_grid_p.h"
#include "list_exchange.h"

#include "brx_db_grid.h"
#include "grid_routines.h"
#include "list_bookmarks.h"
#include "list_search.h"
#include "list_settings.h"
#include <forms/base/localization_res.h>
#include <forms/base/form_base_mdi.h>
#include "nsi_select.h"
#include <forms/base/param_dialogs.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_session.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <forms/grid/grid_header.h>
#include <forms/grid/grid_layout.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/grid/vertical_grid.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <core/base/fw_ids.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QPointer>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMessageBox>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// The answer serves as a file name suffix. A null session fails the cast like any other kind of
// session and gives "ora".
QString kindSql(TDMSession *session)
{
    return dynamic_cast<TSDIBSession *>(session) != nullptr ? QStringLiteral("ib") : QStringLiteral("ora");
}

// A missing object becomes "0", so the text put into a query is still a number and not a gap in
// the statement.
QString idText(const TPDObject *o)
{
    return o ? IDToStr(o->GetID()) : QStringLiteral("0");
}

// The owners whose rows the user sees. A list opened without a node has no rights granted on it:
// an administrator sees every owner's rows, anyone else his own. Before a login (a tool or a
// test that opens a list without one) there is no user whose rows could be told apart.
QString ownersCondition(TpdTree *node)
{
    // "0=0" is true for every row and gives the later parts something to follow with " and ". Once
    // there is a node, OwnerFilter decides, for administrators too.
    if (!node && (IsAdministrator() || ActiveUserName().isEmpty()))
        return QStringLiteral("0=0");
    return OwnerFilter(node);
}

} // namespace
// --- virtual operations -------------------------------------------------------------------------------

TListBookmarks *TFormBaseDBGrid::GetBookmarkClass() { return new TFormBaseBookmark; }
// PairList calls this twice for one list, so an override must bear having its pairs added twice.
void TFormBaseDBGrid::AddMacros(QStringList &) {}
bool TFormBaseDBGrid::NoStoredLayout() const { return false; }
TpdReportColumnList *TFormBaseDBGrid::GetColumnSettings() { return Settings()->GetColumnSettings(); }
bool TFormBaseDBGrid::DeleteThroughObjects() { return true; }

// The rows come from one of two sources: the query model when sqlBound is set, else the object
// dataset. The partial flag reaches only the query model.
bool TFormBaseDBGrid::locateRow(const QString &field, const QVariant &value, bool partial)
{
    if (d->sqlBound) {
        if (!d->sql || !d->sql->Locate(field, value, partial))
            return false;
        // Locate moves the model's own row. The grid is then moved by source row number, which
        // stays right when the view shows the rows in another order.
        d->grid->setCurrentSourceRow(d->sql->CurrentRow());
        return true;
    }
    // the dataset finds ids exactly and other keys by the list's own rules
    return d->dataset->Active() && d->dataset->Locate(field, value);
}

bool TFormBaseDBGrid::LocateValue(const QString &field, const QVariant &value)
{
    // Partial matching is allowed here, while RefreshExecute and LoadSettings pass false because
    // they must return to exactly the same ID.
    return locateRow(field, value, true);
}

// The shape of the answer depends on the mode: an invalid value without a key field, a single
// value in single selection, and a list in multi-selection unless the hook supplies something
// else.
void TFormBaseDBGrid::GetSelectedValue(QVariant &value)
{
    const QString key = GetKeyField();
    if (key.isEmpty()) {
        value = QVariant();
        return;
    }
    if (!IsMultiSelect()) {
        value = CurrentFieldValue(key);
        return;
    }
    // The hook is asked only in multi-selection and only while the grid's NotDeleteSelection
    // holds. Its answer is passed on unchanged.
    if (SelectedValueHook && d->grid->NotDeleteSelection()) {
        value = SelectedValueHook(this);
        return;
    }
    QVariantList values;
    const QList<int> rows = d->grid->selectedSourceRows();
    for (int row : rows) {
        if (d->sqlBound)
            values << d->sql->Value(row, key);
        else
            values << d->dataset->Value(row, d->dataset->FieldIndex(key));
    }
    // With nothing marked, the current row stands in, so the caller still gets a list. Marked rows
    // with keys 10 and 40 give [10, 40]; no marks on a row with key 7 give [7].
    if (values.isEmpty())
        values << CurrentFieldValue(key);
    value = values;
}

bool TFormBaseDBGrid::IsMultiSelect() const
{
    return GetParams() && GetParams()->MultiSelect;
}

void TFormBaseDBGrid::SetMultiSelect(bool on)
{
    // The grid is switched even without parameters, but only the parameters remember the choice
    // for IsMultiSelect.
    d->grid->setMultiSelect(on);
    if (Params())
        Params()->MultiSelect = on;
}

void TFormBaseDBGrid::GetFilterStr(QString &text)
{
    // The owners' condition replaces whatever the caller passed in, and all later parts are
    // appended to it. It therefore has to come first and must not be empty.
    text = ownersCondition(TreeNode());
    const QString condition = GetParamsFilter();
    // The parentheses keep an "or" inside the added condition from widening the whole filter. With
    // owners "0=0" and condition "A=1 or B=2" the text is "0=0 and (A=1 or B=2)".
    if (!condition.isEmpty())
        text += QStringLiteral(" and (") + condition + QLatin1Char(')');
    if (WhereHook) {
        const QString extra = WhereHook(this);
        if (!extra.isEmpty())
            text += QStringLiteral(" and (") + extra + QLatin1Char(')');
    }
    if (!LikeFilter.isEmpty()) {
        text += QStringLiteral(" and ( ") + LikeFilter + QStringLiteral(" ) ");
        // The search text serves one build of the filter: the next call gives a filter without it
        // unless it has been set again.
        LikeFilter.clear();
    }
    // The bookmark, tree and frame parts are joined without a connective, so each must bring its
    // own leading " and " or be empty.
    if (d->bookmarks)
        text += d->bookmarks->GetFilterStr();
    QString tree;
    GetTreeSQL(tree);
    text += tree;
    if (d->frame)
        text += d->frame->GetWhereStr();
}

QString TFormBaseDBGrid::FilterStr()
{
    // This is not a plain getter: through GetFilterStr it uses up LikeFilter, so two calls in a
    // row can give different texts.
    QString text;
    GetFilterStr(text);
    return text;
}

void TFormBaseDBGrid::CreateListByFilter()
{
    d->list = TPDList::CreateWhere(GetSession(), FilterStr(), GetPDClass(), GetPDListClass());
}

void TFormBaseDBGrid::SetList(TPDList *list)
{
    // Setting the list already held must return here, because the code below would delete it and
    // then store the dead pointer.
    if (list == d->list)
        return;
    // The dataset is closed and detached before the delete, so that it does not keep a pointer to
    // a destroyed list. The form owns the list it is given; attaching it to the dataset is not
    // done here.
    if (d->dataset->PDList() == d->list) {
        d->dataset->Close();
        d->dataset->SetPDList(nullptr);
    }
    delete d->list;
    d->list = list;
}

void TFormBaseDBGrid::CreateListByType()
{
    // LoadList comes here for a non-zero ListType that has no SQL file, so a form using such a
    // type must override this method.
    throw EFWError(QStringLiteral("%1: list type %2 has no list").arg(QLatin1String(metaObject()->className())).arg(ListType));
}

// The result is a flat list in which names and values alternate: entry 0 is a name, entry 1 its
// value, entry 2 the next name. Building it uses up LikeFilter and DocIdsFilter, so it should be
// called once per load.
QStringList TFormBaseDBGrid::PairList()
{
    TDMSession *session = GetSession();
    TpdTree *node = TreeNode();
    QStringList p;
    auto add = [&p](const char *name, const QString &value) { p << QLatin1String(name) << value; };
    add("FilterName", node ? node->FilterName() : QString());
    // This pair must precede the next one, because FilterStr clears LikeFilter.
    add("LikeFilter", LikeFilter);
    add("GetFilterStr", FilterStr());
    add("ExternalFilter", d->frame ? d->frame->GetWhereStr() : QString());
    if (d->bookmarks)
        add("GetBookmarkFilterStr", d->bookmarks->GetFilterStr());
    add("GetFilterStrForTree", ownersCondition(node));
    QString docIds;
    GetFilterStrDocIds(docIds);
    add("GetFilterStrDocIds", docIds);
    // The dates are turned into SQL text by the session, so they follow the notation of its
    // database.
    const QString begin = session->DateToSQL(GetDateWPeriodBegin(session).toDate());
    const QString end = session->DateToSQL(GetDateWPeriodEnd(session).toDate());
    const QString work = session->DateToSQL(GetDateWork(session).toDate());
    const QString mol = idText(GetCurrentMol(session));
    const QString pdr = idText(GetCurrentPdr(session));
    const QString org = idText(GetCurrentOrg(session));
    const QString currency = IDToStr(GetBaseCurrencyID(session));
    add("DateWPeriodBegin", begin);
    add("DateWPeriodEnd", end);
    add("DateWork", work);
    add("CurrentMol", mol);
    TObjectID molOrg;
    // An installed hook decides alone. Otherwise the organisation is reached from the current mol
    // through its people object, and a gap in that chain leaves molOrg at its default value.
    if (CurrentMolOrgHook()) {
        molOrg = CurrentMolOrgHook()(session);
    } else if (TpdMol *current = GetCurrentMol(session)) {
        if (TpdPeople *people = current->GetPeople())
            molOrg = people->GetOrgID();
    }
    add("CurrentMolOrg", IDToStr(molOrg));
    add("CurrentPdr", pdr);
    add("CurrentOrg", org);
    add("BaseCurrencyID", currency);
    AddMacros(p);
    // The dates and current ids go in again after AddMacros, and AddMacros itself runs again
    // below. Names therefore repeat, and the list must not be treated as a map with unique keys.
    add("DateWPeriodBegin", begin);
    add("DateWPeriodEnd", end);
    add("DateWork", work);
    add("CurrentMol", mol);
    add("CurrentPdr", pdr);
    add("CurrentOrg", org);
    add("BaseCurrencyID", currency);
    // Before a login there is no active user and the value is "0".
    add("CurrentUser", ActiveUser() ? IDToStr(ActiveUser()->GetID()) : QStringLiteral("0"));
    AddMacros(p);
    return p;
}

void TFormBaseDBGrid::GetFilterStrDocIds(QString &text)
{
    // An empty filter leaves the caller's text untouched.
    if (DocIdsFilter.isEmpty())
        return;
    // The part starts with " or ", so it widens a condition and has to follow one. "ID in (5,7)"
    // becomes " or ( ID in (5,7) ) ". Like LikeFilter, it is cleared after one use.
    text += QStringLiteral(" or ( ") + DocIdsFilter + QStringLiteral(" ) ");
    DocIdsFilter.clear();
}

// The grid follows sqlBound, so the flag must be set before this call. The comparisons keep a
// reload from attaching a source that is already in place.
void TFormBaseDBGrid::bindDataset()
{
    if (d->sqlBound) {
        if (d->grid->model() != d->sql.get())
            d->grid->setModel(d->sql.get());
    } else if (d->grid->dataset() != d->dataset.get()) {
        d->grid->setDataset(d->dataset.get());
    }
}

// There are two ways to load: in column-file mode with a list file, rows come straight from a
// query; otherwise a list of objects is made and shown through the dataset. Both end with the grid
// bound to the source that sqlBound names.
void TFormBaseDBGrid::LoadList()
{
    // The old objects are released before BeforeLoadList runs, so an override of it cannot rely on
    // the previous list outside column-file mode. The dataset lets go of the list before it is
    // deleted.
    if (!d->usesColumnFile) {
        d->dataset->Close();
        d->dataset->SetPDList(nullptr);
        delete d->list;
        d->list = nullptr;
    }
    BeforeLoadList();
    TDMSession *session = GetSession();
    const QString file = Settings()->ListSqlFile(ListType);
    if (!file.isEmpty() && d->usesColumnFile) {
        QStringList pairs = PairList();
        // The query and its model are made once and reused by later loads, so the scroll signal is
        // connected only once and the grid can keep the same model.
        if (!d->sql) {
            auto *sqlSession = dynamic_cast<TSDSession *>(session);
            // The test stands before anything is created, so after this exception the next load
            // starts from the same point.
            if (!sqlSession)
                throw EFWError(QStringLiteral("%1: no SQL session").arg(QLatin1String(metaObject()->className())));
            d->query.reset(sqlSession->NewQuery());
            d->sql = std::make_unique<TSDQueryModel>();
            // the after-scroll handler the dataset had stays with it across reloads
            connect(d->sql.get(), &TSDQueryModel::AfterScroll, this, [this](int row) {
                if (AfterScrollHook)
                    AfterScrollHook(row);
            });
        }
        // The model is closed before the query it reads from. On the first load both have only
        // just been made.
        d->sql->Close();
        d->query->Close();
        OpenSQLFileByPath(session, GetPDClass(), d->query.get(), pairs, GetListParam(), QStringLiteral("Filter"), file);
        d->sql->Open(d->query.get());
        // The flag is raised only after the query has opened. If opening fails on the first load,
        // the other methods go on using the dataset.
        d->sqlBound = true;
        bindDataset();
        AfterListQueryOpened(pairs);
        return;
    }
    // The choice has a fixed order: a list file wins, then a non-zero ListType, then the filter.
    // With ListType 2 and a file the file is used; without one CreateListByType is called.
    if (!file.isEmpty()) {
        d->list = TPDList::CreateBySQLFileByPath(GetPDListClass(), session, GetPDClass(), GetListParam(),
                                                 QStringLiteral("Filter"), file);
    } else if (ListType != 0) {
        CreateListByType();
    } else {
        CreateListByFilter();
    }
    d->sqlBound = false;
    d->dataset->Close();
    d->dataset->SetPDList(d->list);
    bindDataset();
    // Without a list the dataset stays closed, which the rest of the form sees as having no rows.
    if (d->list)
        d->dataset->Open();
}

void TFormBaseDBGrid::AfterListQueryOpened(const QStringList &) {}

bool TFormBaseDBGrid::HasInsertRight()
{
    // A new row would belong to the user who adds it, so the owner asked about is the active user
    // himself, with an empty name before a login.
    return CanAccessOwnerRecords(TreeNode(), ActiveUser() ? ActiveUser()->Name() : QString());
}

bool TFormBaseDBGrid::ReservedFlag() { return false; }
bool TFormBaseDBGrid::IsInplaceEdit() { return false; }
void TFormBaseDBGrid::InitNewRecord(TPDObject *, TPDObject *) {}
bool TFormBaseDBGrid::UseGridReadOnly() { return true; }
bool TFormBaseDBGrid::CanSaveSheetOnChange() { return true; }
bool TFormBaseDBGrid::AllowNonTabFocus() { return false; }
bool TFormBaseDBGrid::UseRightsCheck() { return false; }
void TFormBaseDBGrid::DoAfterPost() {}

bool TFormBaseDBGrid::HasBookmarks()
{
    // When this is true, FormShow drops all sheets but the first and creates the bookmarks, and
    // closeEvent no longer stores the tab captions.
    return TListSettings::Exists(Settings()->SettingsBase() + QStringLiteral(".bookmark"));
}

bool TFormBaseDBGrid::AllowEditReadOnly() { return false; }
void TFormBaseDBGrid::BeforeDeleteRow(TPDObject *) {}
// The text is replaced and not extended, which is why GetFilterStr passes in a separate string and
// appends it afterwards.
void TFormBaseDBGrid::GetTreeSQL(QString &text) { text = Settings()->GetTreeSQL(); }
TpdReportVColumnList *TFormBaseDBGrid::GetVColumnSettings() { return Settings()->GetVColumnSettings(); }
// metaObject() is virtual, so each descendant class gets its own settings name without overriding
// this.
void TFormBaseDBGrid::GetSettingsName(QString &name) const { name = QLatin1String(metaObject()->className()); }

bool TFormBaseDBGrid::CanChangeRecord()
{
    // A list opened without a tree node has no node rights to ask about, so changing is allowed,
    // even before the row count is looked at.
    if (!TreeNode())
        return true;
    if (RowCount() == 0)
        return false;
    QString owner;
    if (d->sqlBound) {
        owner = CurrentFieldValue(QStringLiteral("owner")).toString();
    } else if (TPDObject *current = d->dataset->GetCurrentObject()) {
        // The owner is read from the list item with the current object's ID. The null test in the
        // loop condition makes a missing list simply give no passes. If nothing matches, the owner
        // stays empty and CanAccessOwnerRecords decides on that.
        for (int i = 0; d->list && i < d->list->Count(); ++i)
            if (TPDObject *item = d->list->Item(i); item->GetID() == current->GetID()) {
                owner = item->property("Owner").toString();
                break;
            }
    }
    return CanAccessOwnerRecords(TreeNode(), owner);
}

void TFormBaseDBGrid::RefreshList()
{
    // With false the present query or list is read again. The filter is not rebuilt and the
    // session's caches are not cleared.
    RefreshExecute(false);
}

bool TFormBaseDBGrid::CheckInsertRight()
{
    if (HasInsertRight())
        return true;
    QMessageBox::information(this, FrameworkTexts().sMs_Warning, FrameworkTexts().sMs_Form_Base_No_Right_Add_Record);
    return false;
}

void TFormBaseDBGrid::BeforeLoadList() {}

// --- refresh ----------------------------------------------------------------------------------------

void TFormBaseDBGrid::RefreshExecute(bool byAction)
{
    // Until loading is permitted every refresh ends here, including those started by LoadSettings
    // during the first show.
    if (!d->loadAllowed)
        return;
    d->grid->setUpdatesEnabled(false);
    // The ID is taken before the reload, because afterwards the old current row is gone.
    const QVariant key = CurrentFieldValue(QStringLiteral("ID"));
    try {
        // Only this branch builds the filter anew, so a changed filter takes effect here and not
        // through a Requery. The caches are cleared first, so that LoadList does not get objects
        // kept from before.
        if (byAction && Params()) {
            GetSession()->ClearCaches();
            LoadList();
        } else if (d->sqlBound) {
            d->sql->Requery();
        } else if (d->dataset->PDList()) {
            d->dataset->Close();
            d->dataset->Open();
        }
    } catch (...) {
        // Painting must be switched on again on the way out with an exception too, or the grid
        // would stay frozen on screen.
        d->grid->setUpdatesEnabled(true);
        throw;
    }
    // If the row has disappeared in the meantime, the search finds nothing and the position left
    // by the reload stands.
    if (key.isValid() && !key.isNull() && RowCount() > 0)
        locateRow(QStringLiteral("ID"), key, false);
    d->grid->setUpdatesEnabled(true);
    if (d->frame) {
        const QString text = d->frame->GetDescription();
        d->filterResult->setText(text);
        d->filterResult->setVisible(!text.isEmpty());
    }
}

void TFormBaseDBGrid::FilterConfirmed()
{
    // The permission must come before the trigger, because RefreshExecute returns at once without
    // it.
    d->loadAllowed = true;
    if (d->frame)
        d->frame->Modified = false;
    Action(QStringLiteral("aRefresh"))->trigger();
}

void TFormBaseDBGrid::SetListReadOnly(bool on)
{
    d->listReadOnly = on;
    // The flag itself stays set even when editing is allowed in a read-only list; only the lock on
    // the grid is lifted.
    ApplyGridReadOnly(on && !editAllowedReadOnly());
    refreshActions();
}

void TFormBaseDBGrid::ApplyGridReadOnly(bool on)
{
    SetGridReadOnly(d->grid, on, this);
}

bool TFormBaseDBGrid::NoCtrlEnter()
{
    return d->grid->NotDeleteSelection();
}

// --- show -------------------------------------------------------------------------------------------------

void TFormBaseDBGrid::FormShow()
{
    TpdTree *node = TreeNode();
    // 1. the tool bar
    if (d->listReadOnly || !node || node->ShowToolbar() == 1)
        d->toolbar->hide();
    // The tool bar must own an action of this name, since the result is used directly.
    d->toolbar->findChild<QAction *>(QStringLiteral("bExportPdfPlace"))->setVisible(false);
    // 2. bookmarks
    if (HasBookmarks()) {
        // Tabs are removed from the end, so the first one remains and no index shifts under the
        // loop.
        while (d->sheets->count() > 1)
            d->sheets->removeTab(d->sheets->count() - 1);
        // GetBookmarkClass hands over a new object and the form owns it from here. An override may
        // return null, and then the list has no bookmarks.
        d->bookmarks.reset(GetBookmarkClass());
        if (d->bookmarks)
            d->bookmarks->Load(this);
    }
    // 3. the filter frame
    const QString base = Settings()->SettingsBase();
    // The frame is made once, so a later show keeps it along with the filter entered in it.
    if (!d->frame && ListFilterFrameMaker()) {
        QString file;
        bool control = false;
        // The .filter_control settings take precedence: .filter is looked for only when they do
        // not exist.
        if (TListSettings::Exists(base + QStringLiteral(".filter_control"))) {
            file = base + QStringLiteral(".filter_control");
            control = true;
        } else if (TListSettings::Exists(base + QStringLiteral(".filter"))) {
            file = base + QStringLiteral(".filter");
        }
        if (!file.isEmpty()) {
            d->frame.reset(ListFilterFrameMaker()(this, file, control));
            if (d->frame) {
                d->frame->FilterFile = file;
                const QString script = base + QStringLiteral(".filter.sql");
                // A script for the session's database kind wins over the common one. For a base
                // "X" and an "ib" session, "X.filter.sqlib" is used if it exists, else
                // "X.filter.sql".
                d->frame->ScriptFile = TListSettings::Exists(script + kindSql(GetSession()))
                    ? script + kindSql(GetSession())
                    : script;
                RunGuarded([&] { d->frame->ValuesFile = Settings()->GetUserLayoutFolder() + QStringLiteral("/Settings.list"); });
                const QString text = d->frame->GetDescription();
                d->filterResult->setText(text);
                d->filterResult->setVisible(!text.isEmpty());
            }
        }
    }
    // 4. the design layout
    if (!d->designTaken) {
        // The layout is taken once, before columns are built or a saved layout is loaded.
        // LoadSheetLayout later passes it on as the design state, so it must not contain the
        // user's changes.
        d->design = d->grid->saveLayout();
        d->designTaken = true;
    }
    // 5. column-file mode
    bool collapse = false;
    if (d->usesColumnFile) {
        // Without a list file the designed columns stay and are only renamed. Clearing the flag
        // also sends every later LoadList down the object list path.
        if (Settings()->ListSqlFile(ListType).isEmpty()) {
            RenameColumns(d->grid, GetColumnSettings());
            d->usesColumnFile = false;
        } else {
            // The loop runs backwards because removing a column shifts those after it. With 5
            // columns it visits 4 to 0 and misses none. Columns without a field name and those
            // with tag 1 are kept.
            for (int c = d->grid->columnCount() - 1; c >= 0; --c) {
                const GridColumn col = d->grid->column(c);
                if (!col.fieldName.isEmpty() && col.tag != 1)
                    d->grid->removeColumn(c);
            }
            for (int b = 1; b < d->grid->bandCount(); ++b)
                d->grid->setBandVisible(b, false);
            if (d->grid->bandCount() > 0)
                d->grid->setBandVisible(0, true);
            // A refused list leaves the show here: no settings are loaded, no rows are read, and
            // the form closes itself shortly afterwards.
            if (!BuildColumnFileColumns(collapse))
                return;
        }
    }
    // 6. the vertical grid
    if (d->hasVerticalGrid)
        BuildVerticalGrid(d->vgrid, GetVColumnSettings());
    // 7. the dialog's show
    TFormBaseDB::FormShow();
    // 8. the data source and the caption
    if (!d->grid->model())
        bindDataset();
    if (GetParams() && !GetParams()->Caption.isEmpty())
        setWindowTitle(GetParams()->Caption);
    // 10. read-only state on the grid
    if (UseGridReadOnly())
        ApplyGridReadOnly(listIsReadOnly() && !editAllowedReadOnly());
    // 11. multi-select
    QAction *multi = MenuItem(QStringLiteral("pmMultiSelect"));
    // Parameters asking for multi-selection set the menu's check mark; otherwise a visible menu
    // item sets the grid. A hidden item changes nothing.
    if (IsMultiSelect())
        multi->setChecked(true);
    else if (multi->isVisible())
        SetMultiSelect(multi->isChecked());
    // 12. administration
    MenuItem(QStringLiteral("miAdministrator"))->setVisible(IsAdministrator());
    MenuItem(QStringLiteral("miOther"))->setVisible(IsAdministrator() || (node && IsTreeAdmin(node)));
    Action(QStringLiteral("aShowPD"))->setEnabled(IsAdministrator() || BrxAdminMode());
    // 13. focus
    FocusOnShow();
    // 14. the current sheet and its settings
    QStringList captions;
    int current = 0;
    // Saved captions apply only without bookmarks. Captions A, B, C with stored index 2 rename tab
    // 0 to A, add B and C, and select C.
    if (Settings()->ReadTabCaptions(&captions, &current) && !captions.isEmpty() && !d->bookmarks) {
        d->sheets->setTabText(0, captions.first());
        for (int i = 1; i < captions.size(); ++i)
            d->sheets->addTab(captions.at(i));
        CurrentSheetOnLoad = current;
    }
    // A stored index outside the tabs falls back to the first one: 5 with three tabs gives 0.
    d->sheets->setCurrentIndex(CurrentSheetOnLoad >= 0 && CurrentSheetOnLoad < d->sheets->count() ? CurrentSheetOnLoad : 0);
    SheetChosen();
    RunGuarded([this] { LoadSettings(GetSheetName()); });
    d->shownSheet = GetSheetName();
    // The flag goes up only after the tabs are filled, one is chosen and its settings are loaded,
    // so all the tab changes above happen before it.
    d->sheetsLive = true;
    // 15. load permission
    if (!d->frame) {
        d->loadAllowed = true;
    } else if (IsAdministrator()) {
        // For an administrator with a filter frame the permission is not given here:
        // FilterConfirmed gives it. Other users load at once with the frame as it stands.
        d->frame->Modified = true;
        Action(QStringLiteral("aLikeFind"))->setEnabled(true);
    } else {
        d->loadAllowed = true;
    }
    // 16. the first load
    const bool open = d->sqlBound ? (d->sql && d->sql->Active()) : d->dataset->Active();
    // With bookmarks the rows are read again even if the source is already open, because the
    // bookmark's condition is part of the filter.
    if (!open || d->bookmarks)
        Action(QStringLiteral("aRefresh"))->trigger();
    // 9. the start row (once the rows are there)
    const QVariant value = GetLocateValue();
    // This comes after the first load, since a row can be found only among rows already read. It
    // overrides the position that the refresh left.
    if (value.isValid() && !value.isNull() && RowCount() > 0 && !GetKeyField().isEmpty())
        LocateValue(GetKeyField(), value);
    if (collapse)
        d->grid->collapseAll();
    // 17. colours
    ColourOnShow();
    ArrangeToolButtons();
    refreshActions();
    // 18. an MDI list is maximised on its first show only
    if (MdiSubWindow() && !ShownOnce) {
        MdiSubWindow()->showMaximized();
        ShownOnce = true;
    }
}

bool TFormBaseDBGrid::BuildColumnFileColumns(bool &collapse)
{
    // The columns exist before CheckIni decides, so a refusal leaves a form with columns but no
    // rows.
    BuildColumns(d->grid, GetColumnSettings(), TreeNode(), {}, Settings()->GetBands());
    try {
        collapse = Settings()->CheckIni();
    } catch (const std::exception &e) {
        // the list is not for this user: it does not open
        d->refused = true;
        ShowMessage(ExceptionMessage(e));
        // The close is put off to the event loop because FormShow is still running. With the form
        // as the timer's context, the call is dropped if the form is destroyed first.
        QTimer::singleShot(0, this, [this] {
            if (MdiSubWindow())
                MdiSubWindow()->close();
            else
                reject();
        });
        return false;
    }
    return true;
}

void TFormBaseDBGrid::FocusOnShow()
{
    d->grid->focusFirstEditableColumn(AllowNonTabFocus());
}

void TFormBaseDBGrid::ColourOnShow()
{
    const QColor color = GlobalFormColor();
    // Without a valid global colour the widgets keep the palette they have.
    if (!color.isValid())
        return;
    for (QWidget *w : {static_cast<QWidget *>(d->toolbar), static_cast<QWidget *>(BottomPanel()),
                       static_cast<QWidget *>(d->sheets)}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, color);
        pal.setColor(QPalette::Button, color);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
}

void TFormBaseDBGrid::SheetChosen() {}

// --- settings ----------------------------------------------------------------------------------------

QString TFormBaseDBGrid::GetSheetName() const
{
    return d->sheets->tabText(d->sheets->currentIndex());
}

void TFormBaseDBGrid::SaveSettings(const QString &sheet)
{
    // The hook runs in addition to the layout save and before it; it does not replace it.
    if (SaveSettingsHook)
        SaveSettingsHook(this, sheet);
    SaveSheetLayout(sheet);
}

void TFormBaseDBGrid::SaveSheetLayout(const QString &sheet)
{
    Settings()->SaveGridLayout(d->grid, sheet);
}

void TFormBaseDBGrid::LoadSheetLayout(const QString &sheet)
{
    // Before FormShow has taken the design layout, null is passed instead of an empty layout.
    Settings()->LoadGridLayout(d->grid, sheet, d->designTaken ? &d->design : nullptr, NoStoredLayout());
}

void TFormBaseDBGrid::LoadSettings(const QString &sheet)
{
    LoadSheetLayout(sheet);
    if (GetParams()) {
        d->grid->view()->setFocus();
        // The mode is applied again after the layout has been loaded, so that the parameters have
        // the last word on it.
        SetMultiSelect(IsMultiSelect());
    }
    // On a list without rows, or one not yet permitted to load, only the layout changes.
    if (d->loadAllowed && RowCount() > 0) {
        const QVariant id = CurrentFieldValue(QStringLiteral("ID"));
        RefreshExecute(false);
        if (id.isValid())
            locateRow(QStringLiteral("ID"), id, false);
    }
}

void TFormBaseDBGrid::closeEvent(QCloseEvent *event)
{
    if (!d->refused) {
        RunGuarded([this] {
            QStringList captions;
            for (int i = 0; i < d->sheets->count(); ++i)
                captions << d->sheets->tabText(i);
            // With bookmarks the tabs come from them and not from saved captions, so storing their
            // names would create false sheets at the next show.
            if (!d->bookmarks)
                Settings()->WriteTabCaptions(captions, d->sheets->currentIndex());
            SaveSettings(GetSheetName());
        });
    }
    TFormBaseDB::closeEvent(event);
}

void TFormBaseDBGrid::exportExecute()
{
    ExportGrid(this, d->grid);
}

void TFormBaseDBGrid::printExecute()
{
    // FormShow sets this title from the parameters' caption when that is not empty.
    PrintGrid(d->grid, windowTitle());
}
