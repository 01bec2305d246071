// The first-family list form: the sheets with their layouts, the administrator commands and the
// English captions.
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

// --- sheets ---------------------------------------------------------------------------------------

namespace {

// The reference books the administrator menu opens.
constexpr int UsersBook = 6060;
constexpr int ExternalColumnsBook = 6115;
constexpr int VGridColumnsBook = 6123;
constexpr int ObjectSettingsBook = 6113;

} // namespace

// Builds the sheet menu and connects the tab bar to it. The next and previous actions are fetched
// from the form, so one connection serves the menu entries and whatever else triggers those
// actions.
void TFormBaseDBGrid::bindSheets()
{
    d->listMenu = new QMenu(this);
    d->listMenu->setObjectName(QStringLiteral("pmList"));
    // Creates one menu entry and files it in d->items under its object name, so that later code
    // can find it by that name.
    const auto add = [this](const char *name, const QString &caption, const std::function<void()> &run) {
        QAction *a = d->listMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        d->items.insert(QLatin1String(name), a);
        // The inner lambda captures run by value: the parameter is a reference to a temporary that
        // is gone once add returns, while the connection lives as long as the form.
        connect(a, &QAction::triggered, this, [run] { RunGuarded(run); });
        return a;
    };
    add("miNewSheet", QStringLiteral("Новый лист"), [this] { NewSheetExecute(); });
    add("miRenameSheet", QStringLiteral("Переименовать"), [this] { RenameSheetExecute(); });
    add("miDeleteSheet", QStringLiteral("Удалить"), [this] { DeleteSheetExecute(); });
    d->listMenu->addAction(Action(QStringLiteral("aListNext")));
    d->listMenu->addAction(Action(QStringLiteral("aListPrev")));
    // The state is worked out each time the menu opens, since sheets come and go in between. With
    // one sheet left the entry is disabled.
    connect(d->listMenu, &QMenu::aboutToShow, this,
            [this] { MenuItem(QStringLiteral("miDeleteSheet"))->setEnabled(d->sheets->count() > 1); });
    // QTabBar emits customContextMenuRequested only under this policy. The position arrives in tab
    // bar coordinates, hence the mapping to global ones before the popup.
    d->sheets->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(d->sheets, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { d->listMenu->popup(d->sheets->mapToGlobal(pos)); });
    connect(Action(QStringLiteral("aListNext")), &QAction::triggered, this, [this] { ListNextExecute(); });
    connect(Action(QStringLiteral("aListPrev")), &QAction::triggered, this, [this] { ListPrevExecute(); });
    // a dragged tab keeps its sheet: QTabBar moves it without a change of the current sheet
    connect(d->sheets, &QTabBar::currentChanged, this, [this](int index) { RunGuarded([=, this] { sheetChanged(index); }); });
}

QMenu *TFormBaseDBGrid::pmList() const { return d->listMenu; }

// Swaps the grid layout when the current tab changes. Going from sheet A to sheet B, shownSheet
// still holds A on entry: A is saved under that name, then B is loaded. An index of -1, an empty
// tab bar, gives an empty name.
void TFormBaseDBGrid::sheetChanged(int index)
{
    const QString next = index >= 0 ? d->sheets->tabText(index) : QString();
    // Before the form has shown, while bookmarks exist, or when the name is unchanged, only the
    // name is recorded. No layout is written or read, but later switches still know which sheet
    // they leave.
    if (!d->sheetsLive || d->bookmarks || next == d->shownSheet) {
        d->shownSheet = next;
        return;
    }
    // The old name is taken before shownSheet is overwritten, because the grid still shows the
    // layout that belongs to it.
    const QString left = d->shownSheet;
    d->shownSheet = next;
    // Saving and loading go together: when the form refuses, the grid keeps its present layout for
    // the new sheet as well.
    if (CanSaveSheetOnChange()) {
        if (!left.isEmpty())
            SaveSettings(left);
        LoadSettings(next);
    }
    // Applied after the layout step, so that the list's read-only state holds whatever the loaded
    // layout brought with it.
    ApplyGridReadOnly(d->listReadOnly);
}

// Proposes a free caption, lets the user edit it and opens the new sheet. A cancelled dialog
// leaves the tabs as they were.
void TFormBaseDBGrid::NewSheetExecute()
{
    const TFrameworkTexts &texts = FrameworkTexts();
    QStringList captions;
    for (int i = 0; i < d->sheets->count(); ++i)
        captions << d->sheets->tabText(i);
    // Finds the lowest free number. With captions numbered 1 and 3 present, 1 is taken, 2 is not,
    // and the proposal ends in 2.
    int n = 1;
    while (captions.contains(texts.sMs_List + QString::number(n)))
        ++n;
    QString name = texts.sMs_List + QString::number(n);
    if (InputParameterValue(texts.sMs_Add_List_Question, name) != TFormBase::mrOk)
        return;
    // addTab returns the index of the new tab. Making it current emits currentChanged, so
    // sheetChanged saves the sheet being left and loads the new one; nothing needs saving here.
    d->sheets->setCurrentIndex(d->sheets->addTab(name));
}

// Changes the caption of the current tab. The dialog starts with the present caption, and a cancel
// changes nothing.
void TFormBaseDBGrid::RenameSheetExecute()
{
    const TFrameworkTexts &texts = FrameworkTexts();
    const int index = d->sheets->currentIndex();
    if (index < 0)
        return;
    QString name = d->sheets->tabText(index);
    if (InputParameterValue(texts.sMs_Add_List_Rename_Question, name) != TFormBase::mrOk)
        return;
    // setTabText does not emit currentChanged, so sheetChanged does not run and shownSheet has to
    // be brought in line by hand.
    d->sheets->setTabText(index, name);
    // sheetChanged saves the sheet being left under shownSheet. With the old caption still there,
    // the next switch would store the layout under a name that no tab carries.
    if (index == d->sheets->currentIndex())
        d->shownSheet = name;
}

// Removes the current sheet together with its stored section and its layout file, after a
// question. The last remaining sheet cannot be deleted.
void TFormBaseDBGrid::DeleteSheetExecute()
{
    if (d->sheets->count() <= 1)
        return;
    if (!AskYesNo(FrameworkTexts().sMs_Del_List_Question, TQuestionKind::Confirmation))
        return;
    const int index = d->sheets->currentIndex();
    // The caption is read while the tab still exists, since both the stored section and the layout
    // file are addressed by it.
    const QString caption = d->sheets->tabText(index);
    EraseStoredSection(QStringLiteral("Config/") + caption);
    // this program keeps a sheet's layout in its ".grid" file: it goes with the sheet
    QFile::remove(Settings()->GetUserLayoutFile(caption));
    // nothing is saved for the deleted sheet; the one that becomes current loads its layout
    const bool live = d->sheetsLive;
    // removeTab emits currentChanged at once. With the flag off, sheetChanged only records the
    // name; with it on, it would save the layout of the deleted sheet and bring its file back.
    d->sheetsLive = false;
    d->sheets->removeTab(index);
    d->sheetsLive = live;
    // The flag is restored to its former value, not simply set to true, so a deletion before the
    // form has shown does not switch the sheets on early.
    d->shownSheet = GetSheetName();
    // Does the load that sheetChanged skipped, under the same conditions that method applies: live
    // sheets and no bookmarks.
    if (live && !d->bookmarks)
        LoadSettings(d->shownSheet);
}

// Stops at the last sheet without wrapping round. With no tabs the index is -1 and the count 0, so
// nothing happens either.
void TFormBaseDBGrid::ListNextExecute()
{
    if (d->sheets->currentIndex() + 1 < d->sheets->count())
        d->sheets->setCurrentIndex(d->sheets->currentIndex() + 1);
}

void TFormBaseDBGrid::ListPrevExecute()
{
    if (d->sheets->currentIndex() > 0)
        d->sheets->setCurrentIndex(d->sheets->currentIndex() - 1);
}

// --- administration --------------------------------------------------------------------------------

void TFormBaseDBGrid::bindAdministration()
{
    // The menu items named below must exist before this runs, as connect needs a valid sender.
    // Each command runs through RunGuarded, so an exception does not escape into the event loop.
    const auto bind = [this](const char *item, const std::function<void()> &run) {
        connect(MenuItem(QLatin1String(item)), &QAction::triggered, this, [run] { RunGuarded(run); });
    };
    bind("miChangeOwner", [this] { ChangeOwnerExecute(); });
    bind("miColumnSettings", [this] { ColumnSettingsExecute(); });
    bind("miVGridSettings", [this] { VGridSettingsExecute(); });
    bind("miFilterSettings", [this] { FilterSettingsExecute(); });
    BindListExchange(this);
    connect(Action(QStringLiteral("aShowPD")), &QAction::triggered, this, [this] { RunGuarded([this] { ShowPDExecute(); }); });
}

// Gives the selected records a chosen owner. The rows are locked, changed and saved one by one,
// then committed together; cancelling the name selection leaves before any row is touched.
void TFormBaseDBGrid::ChangeOwnerExecute()
{
    QVariant name;
    if (!SelectFromNsi(QStringLiteral("Name"), name, UsersBook))
        return;
    try {
        ForEachSelected(name, false, false, [](TPDObject *object, const QVariant &value) {
            // the row is held first: a row changed by another session since it was read is
            // refused, not written back with its old values
            CheckLockState(object->Lock());
            // marking the object modified makes the current user its owner: the chosen name goes after
            object->SetModified(true);
            object->SetOwnerRaw(value.toString());
            object->Save();
        });
    } catch (...) {
        // With transactions in use, a refused lock or a failed save on one row also undoes the
        // rows saved before it. The exception then goes on to the caller.
        if (UseTransactions())
            GetSession()->Rollback();
        throw;
    }
    if (UseTransactions())
        GetSession()->Commit();
    // The list is read again only after the commit, so it shows the owners as stored.
    RefreshExecute();
}

// Opens the book of column settings for this list. The settings name goes along as the last
// argument, and the picked ID is dropped: the visit to the book is the purpose, not the selection.
void TFormBaseDBGrid::ColumnSettingsExecute()
{
    QString name;
    GetSettingsName(name);
    QVariant value;
    SelectFromNsi(QStringLiteral("ID"), value, ExternalColumnsBook, QString(), QString(), nullptr, false, QString(),
                  false, false, name);
}

void TFormBaseDBGrid::VGridSettingsExecute()
{
    QString name;
    GetSettingsName(name);
    QVariant value;
    SelectFromNsi(QStringLiteral("ID"), value, VGridColumnsBook, QString(), QString(), nullptr, false, QString(), false,
                  false, name);
}

void TFormBaseDBGrid::ShowPDExecute()
{
    const TPDClass cls = GetPDClass();
    // The object settings are addressed by three values in this order: record class, form class,
    // tree number. metaObject is virtual, so a derived window passes its own class name. A list
    // without a record class passes an empty string.
    const QVariantList triple{cls ? QLatin1String(cls->className()) : QString(),
                              QLatin1String(metaObject()->className()), GetTreeNum()};
    QVariant value;
    SelectFromNsi(QStringLiteral("ID"), value, ObjectSettingsBook, QString(), QString(), nullptr, false, QString(),
                  false, false, triple);
}

// Opens the filter description file in a form that is looked up by class name at run time. As in
// the other settings commands, the selected value is not used.
void TFormBaseDBGrid::FilterSettingsExecute()
{
    const TFormClass cls = FindFormClass(QStringLiteral("TFormBaseReportInfoLine"));
    const QString base = Settings()->SettingsBase();
    const QString control = base + QStringLiteral(".filter_control");
    // A ".filter_control" file takes precedence over ".filter". For a base of "orders" the first
    // choice is "orders.filter_control", and "orders.filter" is passed only when that file does
    // not exist.
    const QString file = QFile::exists(control) ? control : base + QStringLiteral(".filter");
    QVariant value;
    SelectFiltered(cls, QStringLiteral("ID"), value, nullptr, true, nullptr, QString(), false, false, QString(),
                   QFileInfo(file).absoluteFilePath(), 2, nullptr);
}

// --- localisation ----------------------------------------------------------------------------------

void TFormBaseDBGrid::Localize()
{
    TFormBaseDB::Localize();
    struct ActionText
    {
        const char *action;
        TResString caption, hint;
    };
    // The table is built once and holds resource identifiers. The texts are looked up in the loop
    // on each call, so calling Localize again picks up the strings then in force.
    static const ActionText actions[] = {
        {"aRefresh", saRefresh, saRefreshHint},     {"aEdit", saEdit, saEditHint},
        {"aInsert", saInsert, saInsertHint},        {"aDelete", saDelete, saDeleteHint},
        {"aCopy", saCopy, saCopyHint},              {"aForm", saForm, saFormHint},
        {"aSearch", saSearch, saSearchHint},        {"aSort", saSort, saSortHint},
        {"aFilter", saFilter, saFilterHint},        {"aPrint", saPrint, saPrintHint},
        {"aExport", saExport, saExportHint},        {"aListNext", saListNext, saListNextHint},
        {"aListPrev", saListPrev, saListPrevHint},  {"aProperties", saProperties, saPropertiesHint},
        {"aSelectAll", saSelectAll, saSelectAllHint}, {"aLikeFind", saLikeFind, saLikeFindHint},
    };
    for (const ActionText &t : actions) {
        // An action this form does not have is skipped, so the table can serve forms with fewer
        // commands.
        if (QAction *a = Action(QLatin1String(t.action))) {
            a->setText(cxGetResourceString(t.caption));
            a->setToolTip(cxGetResourceString(t.hint));
        }
    }
    // The edit button of the toolbar carries its own text and is not reached through the action
    // table, so it is found by object name.
    if (auto *edit = d->toolbar->findChild<QToolButton *>(QStringLiteral("brxEdit")))
        edit->setText(cxGetResourceString(saEdit));
    struct ItemText
    {
        const char *item;
        TResString caption;
    };
    static const ItemText items[] = {
        {"Like1", sLike1},
        {"miClearSelection", sbtCancelSel},
        {"pmMultiSelect", spmMultiSelect},
        {"miSelectAll", spmSelectAll},
        {"miList", spmGridList},
        {"miFilter", spmFilter},
        {"miSearch", spmSearch},
        {"miSort", spmSort},
        {"miExport", spmExport},
        {"miProperties", spmProperties},
        {"miPrint", spmPrint},
        {"miAdministrator", sbtAdmin},
        {"miShowPD", sbtShowPD},
        {"miChangeOwner", sbtChangeOwner},
        {"miColumnSettings", sbtColumnSetMenu},
        {"miFilterSettings", sbtFilterSettings},
        {"miVGridSettings", sbtVColumnSet},
        {"miOther", spmAddMenu},
    };
    for (const ItemText &t : items) {
        if (QAction *a = MenuItem(QLatin1String(t.item)))
            a->setText(cxGetResourceString(t.caption));
    }
    // Only row number columns get a caption from the resources; the captions of the other columns
    // stay as they are.
    for (int c = 0; c < d->grid->columnCount(); ++c) {
        if (d->grid->column(c).kind() == GridColumnKind::RowNumber)
            d->grid->setColumnCaption(c, cxGetResourceString(sDBGridNum));
    }
}
