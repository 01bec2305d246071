// "Билеты загруженные": the list, the blank-number insert and copy, the messages on activation
// and the web-service folder checks.
#include "scs_sp_sale_sabre.h"

#include "scs_sp_sale_feeds.h"
#include "scs_sp_sale_sabre_add_org.h"
#include "scs_sp_sale_sabre_print.h"

#include <sales/office/scs_office_print_confirm.h>
#include <sales/office/scs_office_web_loads.h>

#include <sales/reports/windows/scs_fill_num.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <fiscal/windows/fin_check_report.h>
#include <flow/exchange/flow_service_xml.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>

#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_message.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>
#include <QToolBar>

#include <memory>

namespace {

// The amounts show ",0.##"; the last three columns are hidden.
const QStringList AmountColumns = {QStringLiteral("PsumFare"), QStringLiteral("PsumTax"), QStringLiteral("PsumTotal"),
                                   QStringLiteral("PsumFareAlways")};
// These names are looked up one by one in the constructor, and a name the grid lacks is skipped
// there, so a column the base form leaves out does no harm.
const QStringList HiddenColumns = {QStringLiteral("PsumFareAlways"), QStringLiteral("FlowProcessName"), QStringLiteral("Rem")};

// The path leads from the sale through its CurFare object to that object's Kod. LoadList adds it
// as a dataset field, which the grid column of the same name needs to show a value.
const QStringList SalePaths = {QStringLiteral("CurFare.Kod")};

// The text of a missing setting: "Не установлена константа "<title>"".
QString missingConstant(const QString &title)
{
    // The title is put in quotes as it stands: "Url Web Service" gives: Не установлена константа
    // "Url Web Service".
    return QStringLiteral("Не установлена константа \"") + title + QLatin1Char('"');
}

} // namespace

// Builds only what needs no settings: columns, menu items and command handlers. The feeds and the
// printing are created at the first FormShow, so their pointers must not be used before that.
TFormScsSpSaleSabre::TFormScsSpSaleSabre(QWidget *owner, const QString &keySuffix)
    : TFormFlowcxDoc2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Билеты загруженные"));
    DataGrid *grid = cxGrid();
    AddFinReportColumns(grid, {
                                  {"FioPass", "Пассажир", GridColumnKind::Text, 160},
                                  {"SabreNum", "№ билета", GridColumnKind::Text, 100},
                                  {"PsumFare", "Тариф", GridColumnKind::Number, 80},
                                  {"PsumTax", "Таксы", GridColumnKind::Number, 80},
                                  {"PsumTotal", "Итого", GridColumnKind::Number, 80},
                                  {"NumBrone", "Бронь", GridColumnKind::Text, 80},
                                  {"Dat", "Дата", GridColumnKind::Date, 80},
                                  {"StatusImageIndex", "Статус", GridColumnKind::ImagePick, 90},
                                  {"CurFare.Kod", "Вал.", GridColumnKind::Text, 45},
                                  {"Owner", "Пользователь", GridColumnKind::Text, 90},
                                  {"KodAvia", "А/К", GridColumnKind::Text, 45},
                                  {"TypeOplTxt", "Опл.", GridColumnKind::Text, 60},
                                  {"OrigDist", "Маршрут", GridColumnKind::Text, 140},
                                  {"ChangeTime", "Время изменения", GridColumnKind::DateTime, 120},
                                  {"PsumFareAlways", "Тариф", GridColumnKind::Number, 80},
                                  {"Rem", "Примечание", GridColumnKind::Text, 160},
                              });
    // The index found by name is used without a test, so each name in AmountColumns must also
    // stand in the column list above. The column is read, changed and set back as a whole.
    for (const QString &name : AmountColumns) {
        const int c = grid->columnByName(name);
        GridColumn column = grid->column(c);
        column.displayFormat = QStringLiteral(",0.##");
        grid->setColumn(c, column);
    }
    const int status = grid->columnByName(QStringLiteral("StatusImageIndex"));
    GridColumn statusColumn = grid->column(status);
    statusColumn.editor.imageTexts = TpdSale::TicketStatusNames();
    grid->setColumn(status, statusColumn);
    // the process column is the base's
    for (const QString &name : HiddenColumns)
        if (const int c = grid->columnByName(name); c >= 0)
            grid->setColumnVisible(c, false);

    QMenu *menu = pmMainMenu();
    m_feeds = menu->addMenu(QStringLiteral("Загрузка"));
    m_feeds->setObjectName(QStringLiteral("pmFeeds"));
    m_loadTickets = menu->addAction(QStringLiteral("Загрузить билеты"));
    m_loadTickets->setObjectName(QStringLiteral("pmLoadTickets"));
    m_loadTickets->setVisible(false);
    // The handler throws EFWError when a setting is missing, and an exception must not leave a
    // slot into Qt's event loop; hence RunGuarded around the body.
    connect(m_loadTickets, &QAction::triggered, this, [this] { RunGuarded([this] { pmLoadTicketsClick(); }); });
    m_refreshOnActivate = menu->addAction(QStringLiteral("Обновлять по активизации"));
    m_refreshOnActivate->setObjectName(QStringLiteral("btRefresh"));
    m_refreshOnActivate->setCheckable(true);
    // FormShow hides this item, but FormActivate still reads its tick, so the list is refreshed on
    // activation until code unticks it through RefreshOnActivateItem.
    m_refreshOnActivate->setChecked(true);
    m_printPlace = ToolButtonsPanel()->addSeparator();
    m_printPlace->setObjectName(QStringLiteral("PrintButtonsPlace"));

    // "Загрузить": the Sabre tickets of the central web service, shown with LOAD_FROM_WEBSERVICE
    m_loadWeb = menu->addAction(QStringLiteral("Загрузить"));
    m_loadWeb->setObjectName(QStringLiteral("btLoad"));
    m_loadWeb->setVisible(false);
    connect(m_loadWeb, &QAction::triggered, this, [this] { RunGuarded([this] { LoadWebTicketsClick(); }); });
    // The service calls wait in event loops: the load runs from the window's own event loop, never
    // inside the activation or the command that asks for it, one at a time; the list is refreshed
    // after it.
    LoadTicketsFromGds = [this, queued = std::make_shared<bool>(false)](const QString &folder, const QString &url) {
        // A request made while another waits or runs is dropped, not put in a line. The flag is
        // shared through a pointer, so copies of this function object see the same one. Since the
        // load itself runs event loops, the window can be activated again in the middle of it and
        // come back here.
        if (*queued)
            return;
        *queued = true;
        // The window is the timer's context, so the call is dropped if the window is destroyed
        // first. Folder and url are captured by value because the caller has returned by the time
        // this runs.
        QTimer::singleShot(0, this, [this, queued, folder, url] {
            // The global function takes the url first and the folder second, the reverse of the
            // member of the same name. The guard also matters for the next line: the flag is
            // cleared after a failed load too, otherwise later requests would be dropped.
            RunGuarded([&] { ::LoadTicketsFromGds(url, folder); });
            *queued = false;
            // Reached after a failed load as well, so tickets stored before the failure appear in
            // the list.
            RefreshSales(CurrentSaleID());
        });
    };

    SetActionHandler(QStringLiteral("aInsert"), [this] { AddSaleWithBlankNumber(ModeInsert); });
    SetActionHandler(QStringLiteral("aCopy"), [this] { AddSaleWithBlankNumber(ModeCopy); });
}

TFormScsSpSaleSabre::~TFormScsSpSaleSabre() = default;

// The submenu is empty until the first showing, when attachFeedsAndPrinting puts the feed items
// into it.
QMenu *TFormScsSpSaleSabre::FeedsMenu() const
{
    return m_feeds;
}

QAction *TFormScsSpSaleSabre::PrintButtonsPlace() const
{
    return m_printPlace;
}

QAction *TFormScsSpSaleSabre::RefreshOnActivateItem() const
{
    return m_refreshOnActivate;
}

QAction *TFormScsSpSaleSabre::LoadTicketsItem() const
{
    return m_loadTickets;
}

// Appends the ticket conditions to the base's text. With the base giving A and a node whose
// condition is 5, the result is: (A) and ticket_status in (0, 1) and condition_id=5. Without a
// node, or with a node that has no condition, only tickets whose condition is null or 0 are
// listed.
void TFormScsSpSaleSabre::GetFilterStr(QString &text)
{
    // The owners, the opening condition, the bookmarks and filter frame of the list base; not
    // the flow lists' process filter: the node's state alone picks the tickets.
    TFormBaseDBGrid::GetFilterStr(text);
    // The parentheses keep an "or" inside the base's text from escaping the conditions added after
    // it. The base's text has to be a complete condition, since it is wrapped as it comes.
    text = QStringLiteral("(") + text + QStringLiteral(") and ticket_status in (0, 1)");
    TpdTree *node = TreeNode();
    if (node && !node->ConditionID().isNull())
        text += QStringLiteral(" and condition_id=") + IDToStr(node->ConditionID());
    else
        text += QStringLiteral(" and (condition_id is null or condition_id=0)");
}

// The field is added after the base has loaded, because it needs the dataset's list; when there is
// none, nothing is added.
void TFormScsSpSaleSabre::LoadList()
{
    TFormFlowcxDoc2::LoadList();
    // the currency's code beside the sale's own fields
    if (Dataset()->PDList())
        Dataset()->ExtendDefaultFields(GetPDClass(), SalePaths);
}

// Gives a null ID for an empty list. Callers rely on that: RefreshSales then looks for no row, and
// a copy is given up before anything is written.
TObjectID TFormScsSpSaleSabre::CurrentSaleID() const
{
    if (RowCount() == 0)
        return TObjectID();
    return CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>();
}

QList<TObjectID> TFormScsSpSaleSabre::SelectedSaleIDs()
{
    QList<TObjectID> ids;
    if (RowCount() == 0)
        return ids;
    ForEachSelected(QVariant(), true, false, [&ids](TPDObject *object, const QVariant &) {
        if (object)
            ids << object->GetID();
    });
    return ids;
}

// Rereads the list and then goes to the given sale. Callers pass CurrentSaleID(), which is
// evaluated before the call and so still names the row from before the refresh. A null ID leaves
// the position to the refresh.
void TFormScsSpSaleSabre::RefreshSales(TObjectID saleId)
{
    // read again from the database, as the refresh command does
    RefreshExecute(true);
    if (!saleId.isNull())
        LocateValue(QStringLiteral("ID"), QVariant::fromValue(saleId));
}

// The base goes first, so that its commands exist when they are taken away here. Feeds and
// printing must be attached before their own showing steps run, and each step has its own guard,
// so a failure in printing does not keep the feeds from starting.
void TFormScsSpSaleSabre::FormShow()
{
    TFormFlowcxDoc2::FormShow();
    // entries, copy, close and open are no commands of loaded tickets
    for (const char *name : {"pmRunWire", "pmDeleteWire", "pmShowWire", "ActCloseDoc", "ActOpenDoc"})
        if (QAction *item = Commands()->Item(QLatin1String(name))) {
            // The action is taken off the menu and off the window itself, since an action added to
            // a widget can still be triggered there by its shortcut; disabling it covers other
            // places that hold it.
            pmMainMenu()->removeAction(item);
            removeAction(item);
            item->setVisible(false);
            item->setEnabled(false);
        }
    if (QAction *copy = MenuItem(QStringLiteral("miCopy"))) {
        pmMainMenu()->removeAction(copy);
        copy->setVisible(false);
    }
    m_refreshOnActivate->setVisible(false);
    attachFeedsAndPrinting();
    RunGuarded([this] { m_printing->FormShow(); });
    RunGuarded([this] { m_feedRunner->Show(); });
    // Asked only after the feeds' Show, which applies their settings; before that the flag has its
    // initial value, false.
    m_loadWeb->setVisible(m_feedRunner->LoadFromWebService());
    if (FilesWebServiceOn()) {
        m_loadTickets->setVisible(true);
        // Only the settings are checked here, so a wrong one is reported as soon as the window
        // opens. The menu item is already visible by then and stays so when the check fails.
        RunGuarded([this] { CheckFilesWebService(); });
    }
}

// Both the setting and a login for the current user are needed. The credentials are read only when
// the setting is on.
bool TFormScsSpSaleSabre::FilesWebServiceOn()
{
    return GetConstBool(QStringLiteral("SCS_FILES_WEBSERVICE"))
        && !ServiceCredentialsOfUser(GetSession()).login.isEmpty();
}

// Stops with an exception at the first problem, in the order folder setting, folder on disk, url.
// The service is not contacted. The message names the folder as written in the setting, not in the
// converted form used for the test.
void TFormScsSpSaleSabre::CheckFilesWebService()
{
    TDMSession *session = GetSession();
    const QString folder = GetConstValue(session, QStringLiteral("SCS_FILES_WEBSERVICE_PATH")).trimmed();
    if (folder.isEmpty())
        throw EFWError(missingConstant(QStringLiteral("Путь к файлам от Web Service")));
    if (!QDir(QDir::fromNativeSeparators(folder)).exists())
        throw EFWError(QStringLiteral("Директория ") + folder + QStringLiteral(" не существует"));
    if (GetConstValue(session, QStringLiteral("SCS_FILES_WEBSERVICE_URL")).trimmed().isEmpty())
        throw EFWError(missingConstant(QStringLiteral("Url Web Service")));
}

// The check throws before anything is queued. The function set in the constructor only schedules
// the load, so the refresh here shows the list as it is now and a second one follows the load. An
// empty function leaves just the refresh.
void TFormScsSpSaleSabre::pmLoadTicketsClick()
{
    CheckFilesWebService();
    TDMSession *session = GetSession();
    if (LoadTicketsFromGds)
        LoadTicketsFromGds(GetConstValue(session, QStringLiteral("SCS_FILES_WEBSERVICE_PATH")).trimmed(),
                           GetConstValue(session, QStringLiteral("SCS_FILES_WEBSERVICE_URL")).trimmed());
    RefreshSales(CurrentSaleID());
}

// Runs the load directly and refreshes on both ways out. The lambda lends the feeds' not-found
// handling to the web load, so silent mode applies here too.
void TFormScsSpSaleSabre::LoadWebTicketsClick()
{
    TScsSpSaleFeeds *feeds = m_feedRunner;
    try {
        ::LoadWebTickets(feeds->WebServiceUrl(), feeds->InboxFolder(), QString(),
                         [feeds](const QString &text, int book, TObjectID &id) { return feeds->SabreNotFoundHandler(text, book, id); });
    } catch (...) {
        // the tickets loaded before a failure stay and are listed
        RefreshSales(CurrentSaleID());
        // Passed on so that the guard around the menu handler gets the failure.
        throw;
    }
    RefreshSales(CurrentSaleID());
}

// Activation can arrive before the window is visible or its list exists, and then nothing is done.
// The ticket load has its own guard, so a missing setting does not keep the user messages below
// from being shown.
void TFormScsSpSaleSabre::FormActivate()
{
    if (!isVisible() || !List())
        return;
    if (m_refreshOnActivate->isChecked())
        RefreshSales(CurrentSaleID());
    if (DBGrid())
        DBGrid()->setFocus();
    if (FilesWebServiceOn())
        RunGuarded([this] { pmLoadTicketsClick(); });
    if (!GetUserConstBool(QStringLiteral("SCS_LOAD_TICKETS_SILENT_MODE")) && GetConstBool(QStringLiteral("SCS_CHECK_MESSAGES")))
        ShowUserMessages();
}

// Shows all waiting messages of the user in one balloon and removes them. The second session keeps
// this commit or rollback apart from the main session, where a feed may be in the middle of a
// file's transaction.
void TFormScsSpSaleSabre::ShowUserMessages()
{
    TDMSession *second = SecondSession();
    if (!second)
        return;
    std::unique_ptr<TPDList> messages(TPDList::CreateBySQLFile(nullptr, second, &TpdUserMessage::staticMetaObject,
                                                               ActiveUserName(), QStringLiteral("UserName"),
                                                               QStringLiteral("CreateByUserName")));
    if (messages->Count() == 0)
        return;
    QStringList lines;
    QString title;
    int icon = 0;
    try {
        for (int i = 0; i < messages->Count(); ++i) {
            auto *message = static_cast<TpdUserMessage *>(messages->Item(i));
            lines << message->Content();
            // Title and icon are overwritten on each pass, so the last message decides them: icons
            // 1, 3, 2 give one balloon with icon 2, while the texts of all three are kept.
            title = message->Info();
            icon = message->Gtype();
        }
        // The messages are deleted and committed before the balloon appears. If that fails, the
        // rollback keeps them for the next activation and nothing is shown now.
        messages->DeleteAllAndSave();
        second->Commit();
    } catch (...) {
        second->Rollback();
        throw;
    }
    // The stored number is forced into 0 to 3 before the cast: 7 becomes 3 and -1 becomes 0.
    ShowTrayHint(title, lines.join(QLatin1Char('\n')), TBalloonIcon(qBound(0, icon, 3)));
    RefreshSales(CurrentSaleID());
}

// Inserts a ticket, or copies the current one, with a number from the blank dialog. The new sale
// is saved before the dialog opens and works as a draft inside the open transaction: result 1
// completes and commits it, anything else deletes it and rolls back.
void TFormScsSpSaleSabre::AddSaleWithBlankNumber(int mode)
{
    TDMSession *session = GetSession();
    const bool copy = mode == ModeCopy;
    std::unique_ptr<TpdSaleSP> source;
    if (copy) {
        const TObjectID sourceId = CurrentSaleID();
        if (sourceId.isNull())
            return;
        // The source is a separate object loaded from the database, so the row in the list is not
        // touched. It must live until the dialog parameters are filled, as ETicket is read from
        // it.
        source = std::make_unique<TpdSaleSP>(session);
        source->Load(sourceId);
    }
    std::unique_ptr<TpdSaleSP> sale = std::make_unique<TpdSaleSP>(session);
    TObjectID saleId;
    try {
        sale->Save();
        if (copy) {
            // the copy takes the row's fields, never its taxes or payments
            sale->GetTaxList()->DeleteAll();
            sale->GetPayList()->DeleteAll();
            sale->Assign(source.get());
            sale->Save();
        }
        TFillNumParams params;
        params.Session = session;
        params.PDObject = sale.get();
        params.Mode = mode;
        // a new blank of the cashier's list, copied or not: the operation is chosen in the dialog
        // and the date is the working one
        params.Kind = 0;
        params.IsKassir = 1;
        params.KodAvia = sale->KodAvia();
        params.TreeNum = 10101;
        if (TpdOrg *own = GetCurrentOrg(session))
            params.OrgID = own->GetID();
        params.SaleDate = GetDateWork(session);
        if (copy)
            params.ETicket = source->ETicket();
        if (TFormFillNum::ExecuteFillNum(params) == 1) {
            // Clears the parent link, which a copy could have taken over from its source.
            sale->SetMainParentID(TObjectID());
            sale->TicketStatus()->SetValueIndex(0);
            // Gives the ticket the condition of the node the window was opened from; GetFilterStr
            // selects by the same condition, so without this the new ticket would be missing from
            // the refreshed list.
            if (TpdTree *node = TreeNode(); node && !node->ConditionID().isNull())
                sale->SetConditionID(node->ConditionID());
            sale->Save();
            session->Commit();
            saleId = sale->GetID();
        } else {
            sale->Delete();
            session->Rollback();
        }
    } catch (...) {
        session->Rollback();
        throw;
    }
    // After a cancelled dialog saleId is still null, so the list is reread without looking for a
    // row; after a commit the new ticket becomes the current one.
    RefreshSales(saleId);
}

// The activation steps come before the base handling, and the event is passed on whatever they
// did. The guard keeps their exceptions from leaving a Qt event handler.
bool TFormScsSpSaleSabre::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        RunGuarded([this] { FormActivate(); });
    return TFormFlowcxDoc2::event(event);
}

void TFormScsSpSaleSabre::closeEvent(QCloseEvent *event)
{
    // A window closed without having been shown has no printing object. The guard lets the close
    // go on to the base even when the printing's closing step fails.
    if (m_printing)
        RunGuarded([this] { m_printing->FormClose(); });
    TFormFlowcxDoc2::closeEvent(event);
}

// Takes effect once: FormShow can come again, and a second pass would double the buttons, menu
// items and signal connections. The printing pointer serves as the mark that it has run.
void TFormScsSpSaleSabre::attachFeedsAndPrinting()
{
    if (m_printing)
        return;
    TDMSession *session = GetSession();
    // The selection is passed as a function, so the printing gets the rows selected at the moment
    // it asks, not those of the first showing.
    m_printing = new TScsSpSaleSabrePrinting(
        session, this,
        [this] {
            TScsSpSaleSabrePrinting::TSelection selection;
            selection.Current = CurrentSaleID();
            selection.Selected = SelectedSaleIDs();
            return selection;
        },
        [this] { RefreshSales(CurrentSaleID()); });
    m_printing->FocusGrid = [this] { cxGrid()->setFocus(); };
    // the tickets' own "Печать" stands on the tool bar instead of the list's print of forms
    for (QAction *button : ToolButtonsPanel()->actions())
        if (button->objectName() == QLatin1String("brxPrintPlace"))
            button->setVisible(false);
    m_printing->InstallButtons(ToolButtonsPanel());
    pmMainMenu()->addAction(m_printing->PrintReportAction());
    m_printing->Localize();

    m_feedRunner = new TScsSpSaleFeeds(session, this);
    // The submenu receives the same action objects the feeds own, not copies, so a tick set by a
    // feed shows here and a click here reaches the feed.
    m_feeds->addActions(m_feedRunner->FeedMenu()->actions());
    // A null ID from a feed that names no sale refreshes the list without moving to a ticket.
    connect(m_feedRunner, &TScsSpSaleFeeds::Loaded, this, [this](TObjectID saleId) { RefreshSales(saleId); });
    // a freshly loaded e-ticket goes into the cashier's report when the settings ask for it
    m_feedRunner->SetPushToReport([this, session](TpdSaleSP *sale) {
        bool done = false;
        PushLoadedToReport(session, sale, &TFormScsSpSaleSabreAddOrg::staticMetaObject, this, done);
    });
}

// The lookup by class name makes a repeated call harmless: the form class is registered only when
// it is not known yet.
void RegisterScsSpSaleSabreForms()
{
    if (!LookupFormClass(QLatin1String(TFormScsSpSaleSabre::staticMetaObject.className())))
        RegisterFormClass(&TFormScsSpSaleSabre::staticMetaObject, QStringLiteral("Билеты загруженные"));
}

void UnregisterScsSpSaleSabreForms()
{
    UnregisterFormClass(&TFormScsSpSaleSabre::staticMetaObject);
}
