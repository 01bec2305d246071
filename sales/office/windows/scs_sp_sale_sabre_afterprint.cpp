// "Напечатанные билеты": payment, annulment, the administrator's commands and the insert of money
// documents over the loaded-tickets window.
#include "scs_sp_sale_sabre_afterprint.h"

#include "scs_sp_sale_feeds.h"
#include "scs_sp_sale_sabre_add_org.h"
#include "scs_sp_sale_sabre_print.h"

#include <sales/office/scs_office_pay_sales.h>
#include <sales/office/scs_office_payment.h>

#include <sales/importers/scs_ticket_functions.h>
#include <sales/model/scs_pd_check.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <flow/flow_operations.h>

#include <refbooks/sprstd_constants.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/localization_res.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Values of the ticket status index. Tickets with status 2 are listed by the default filter of
// this window; those with status 0 are not.
constexpr int LoadedStatus = 0;
constexpr int PrintedStatus = 2;
constexpr int ManualStatus = 4;

// The book of business processes of the money documents.
constexpr int MoneyProcessBook = 6032;

// The result is never a null pointer. When the id is not found the sale has no id, so callers that
// depend on a real ticket test HasID.
std::unique_ptr<TpdSaleSP> loadSale(TDMSession *session, TObjectID id)
{
    auto sale = std::make_unique<TpdSaleSP>(session);
    sale->Load(id);
    return sale;
}

// A blank number in its shortest decimal form.
QString numberText(double number)
{
    // Whole numbers below 1e15 are exact in a double and are printed as integers. This avoids the
    // exponent form that the general format can give for large values; fractions and larger
    // numbers take the fallback.
    if (std::isfinite(number) && number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(qint64(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// Runs the command as one transaction: any failure rolls the session back, whatever the
// window's transaction mode, and goes on to the caller.
template<typename Step>
void inOneTransaction(TDMSession *session, Step step)
{
    // The commit belongs to the step itself, as some steps return early with nothing to store. The
    // catch takes every kind of exception, not just the framework's own.
    try {
        step();
    } catch (...) {
        session->Rollback();
        throw;
    }
}

} // namespace

// Prepares the commands only. The print buttons do not exist before the window is first shown, so
// rewiring them and placing the annulment button on the tool bar wait for FormShow.
TFormScsSpSaleSabreAfterPrint::TFormScsSpSaleSabreAfterPrint(QWidget *owner, const QString &keySuffix)
    : TFormScsSpSaleSabre(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Напечатанные билеты"));
    m_annul = new QToolButton(this);
    m_annul->setObjectName(QStringLiteral("btAn"));
    m_annul->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_annul, &QToolButton::clicked, this, [this] { RunGuarded([this] { btAnClick(); }); });

    m_treeAdmin = pmMainMenu()->addMenu(QStringLiteral("Администрирование"));
    m_treeAdmin->menuAction()->setObjectName(QStringLiteral("btTreeAdmin"));
    m_printOld = m_treeAdmin->addAction(QStringLiteral("Печать исходного билета"));
    m_printOld->setObjectName(QStringLiteral("btPrintOld"));
    connect(m_printOld, &QAction::triggered, this, [this] { RunGuarded([this] { btPrintOldClick(); }); });
    m_makeUnPrint = m_treeAdmin->addAction(QStringLiteral("Сделать не напечатанным"));
    m_makeUnPrint->setObjectName(QStringLiteral("pmMakeUnPrint"));
    connect(m_makeUnPrint, &QAction::triggered, this, [this] { RunGuarded([this] { pmMakeUnPrintClick(); }); });

    // The inherited handlers must be fetched before they are replaced below. Fetched afterwards,
    // m_baseEdit would be EditGuarded itself and would call itself without end.
    m_baseEdit = ActionHandler(QStringLiteral("aEdit"));
    m_baseDelete = ActionHandler(QStringLiteral("aDelete"));
    SetActionHandler(QStringLiteral("aInsert"), [this] { InsertMoneyDocument(); });
    SetActionHandler(QStringLiteral("aEdit"), [this] { EditGuarded(); });
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteGuarded(); });
    // a copy of a printed ticket is no command here
    SetActionHandler(QStringLiteral("aCopy"), std::function<void()>());
}

TFormScsSpSaleSabreAfterPrint::~TFormScsSpSaleSabreAfterPrint() = default;

// Null until the printing object exists, that is before the first show, so callers test the
// result.
QToolButton *TFormScsSpSaleSabreAfterPrint::PayButton() const
{
    return Printing() ? Printing()->PrintButton() : nullptr;
}

QToolButton *TFormScsSpSaleSabreAfterPrint::PrintFormButton() const
{
    return Printing() ? Printing()->PreviewButton() : nullptr;
}

// Gives the list that goes into the SQL condition as it stands, so it must remain plain numbers
// with commas. The cash desk setting is tested first and wins over SINGLE_FR, which counts only
// together with the fiscal mode.
QString TFormScsSpSaleSabreAfterPrint::TicketStatuses()
{
    if (GetConstBool(QStringLiteral("SCS_USE_KASSA")))
        return QStringLiteral("2, 3, 5, 6");
    if (GetConstBool(QStringLiteral("SINGLE_FR")) && FiscalMode())
        return QStringLiteral("5");
    return QStringLiteral("2, 3");
}

void TFormScsSpSaleSabreAfterPrint::GetFilterStr(QString &text)
{
    // the owners, the opening condition and the filter frame of the list base; not the node's
    // state: printed tickets are listed in any state
    TFormBaseDBGrid::GetFilterStr(text);
    // The inherited condition is put in brackets, so that an "or" inside it cannot get around the
    // status condition added after it.
    text = QStringLiteral("(") + text + QStringLiteral(") and ticket_status in (") + TicketStatuses() + QLatin1Char(')');
    // With the cash desk in use, tickets already tied to a cashier's report are left out. Null and
    // 0 both mean not tied.
    if (GetConstBool(QStringLiteral("SCS_USE_KASSA")))
        text += QStringLiteral(" and (SCS_REPORT_TO_KASSIR_ID is null or SCS_REPORT_TO_KASSIR_ID = 0)");
}

void TFormScsSpSaleSabreAfterPrint::FormShow()
{
    // Must come first: the inherited show creates the feeds and the printing that the rest of this
    // method changes.
    TFormScsSpSaleSabre::FormShow();
    // The feeds run in the loaded-tickets window; here only Troya keeps its state. Their timers
    // are stopped before the event loop can fire them.
    if (TScsSpSaleFeeds *feeds = Feeds()) {
        for (TScsSpSaleFeeds::Feed f : {TScsSpSaleFeeds::Sabre, TScsSpSaleFeeds::Air, TScsSpSaleFeeds::AmadeusXml,
                                        TScsSpSaleFeeds::Sirena, TScsSpSaleFeeds::Galileo, TScsSpSaleFeeds::Gabriel}) {
            feeds->Timer(f)->stop();
            feeds->Item(f)->setChecked(false);
            feeds->Item(f)->setVisible(false);
        }
        // The item is found by its object name, so renaming it in the feeds' menu would make it
        // visible here again.
        for (QAction *item : FeedsMenu()->actions())
            if (item->objectName() == QLatin1String("pmLoadBad"))
                item->setVisible(false);
    }
    // a window is shown more than once (FormShow runs on every show): the buttons are rewired once,
    // or "Оплата" would pay as many times as the window was shown
    if (TScsSpSaleSabrePrinting *printing = Printing(); printing && !m_buttonsRewired) {
        m_buttonsRewired = true;
        // "Печать" pays and "Просмотр" is the hidden print of the print form
        QToolButton *pay = printing->PrintButton();
        // Removes only the connections whose receiver is the printing object; other listeners of
        // the button stay connected.
        disconnect(pay, &QToolButton::clicked, printing, nullptr);
        connect(pay, &QToolButton::clicked, this, [this] { RunGuarded([this] { btPrintClick(); }); });
        QToolButton *form = printing->PreviewButton();
        disconnect(form, &QToolButton::clicked, printing, nullptr);
        // The drop-down is taken off together with its popup mode, so a click goes straight to the
        // new handler.
        form->setMenu(nullptr);
        form->setPopupMode(QToolButton::DelayedPopup);
        connect(form, &QToolButton::clicked, this, [this] { RunGuarded([this] { btPreviewClick(); }); });
        // A widget on a tool bar is shown and hidden through the action that carries it, so that
        // action has to be found first. The button itself lives on and PrintFormButton still
        // returns it.
        for (QAction *action : ToolButtonsPanel()->actions())
            if (ToolButtonsPanel()->widgetForAction(action) == form)
                action->setVisible(false);
        ToolButtonsPanel()->addWidget(m_annul);
        printing->PrintReportAction()->setVisible(false);
        printing->PrintReportAction()->setEnabled(false);
    }
    // Runs after the printing exists, because PayButton and PrintFormButton return null before
    // that.
    localizeButtons();
    // The right depends on the tree node and is evaluated at each show. Hiding the menu is not the
    // only barrier, as the commands check the right again.
    m_treeAdmin->menuAction()->setVisible(IsTreeAdmin(TreeNode()));
}

void TFormScsSpSaleSabreAfterPrint::localizeButtons()
{
    // 1033 is the Windows language identifier of US English; every other locale gets the Russian
    // captions.
    const bool en = CurrentLocale() == 1033;
    if (QToolButton *pay = PayButton()) {
        pay->setText(en ? QStringLiteral("Payement") : QStringLiteral("Оплата"));
        pay->setToolTip(en ? QStringLiteral("Document payment") : QStringLiteral("Оплата документа"));
    }
    if (QToolButton *form = PrintFormButton())
        form->setText(QStringLiteral("Печать"));
    m_annul->setText(en ? QStringLiteral("Cancellation") : QStringLiteral("Аннулирование"));
    m_annul->setToolTip(en ? QStringLiteral("Document cancellation") : QStringLiteral("Аннулирование документа"));
}

// Loads first and refreshes second, so that newly loaded tickets appear at once. Unlike the
// inherited activation, the load needs a further setting here and user messages are not shown.
void TFormScsSpSaleSabreAfterPrint::FormActivate()
{
    // Activation can arrive while the window is hidden or has no list yet; there is nothing to
    // refresh then.
    if (!isVisible() || !List())
        return;
    // Guarded separately, so a failed load does not keep the refresh and the focus from happening.
    if (FilesWebServiceOn() && GetConstBool(QStringLiteral("SCS_SIRENA_LOAD_PRINTED")))
        RunGuarded([this] { pmLoadTicketsClick(); });
    if (RefreshOnActivateItem()->isChecked())
        RefreshSales(CurrentSaleID());
    if (DBGrid())
        DBGrid()->setFocus();
}

// The ids in reverse order of the selection: 1, 2, 3 become 3, 2, 1. Payment and annulment work in
// this order; the confirmation text does not need it, as it sorts the numbers.
QList<TObjectID> TFormScsSpSaleSabreAfterPrint::actedIds()
{
    QList<TObjectID> ids = SelectedSaleIDs();
    std::reverse(ids.begin(), ids.end());
    return ids;
}

// Shortens runs of consecutive numbers to first..last. The sort is by text, not by value: 9, 10,
// 11 are ordered as 10, 11, 9 and give "10..11,9". Two neighbours already form a run, a repeated
// number is written again, and an empty list gives an empty text.
QString TFormScsSpSaleSabreAfterPrint::NumbersText(const QList<double> &numbers)
{
    QList<std::pair<QString, double>> sorted;
    for (double n : numbers)
        sorted.append({numberText(n), n});
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QString text;
    if (sorted.isEmpty())
        return text;
    text = sorted.first().first;
    // runStart and previous are equal while the run has a single number; a difference means that
    // its end still has to be written.
    double runStart = sorted.first().second;
    double previous = runStart;
    QString previousText = sorted.first().first;
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const double n = sorted[i].second;
        if (n == previous + 1) {
            previous = n;
            previousText = sorted[i].first;
            continue;
        }
        // The gap closes the open run before the next number is written.
        if (previous != runStart)
            text += QStringLiteral("..") + previousText;
        text += QLatin1Char(',') + sorted[i].first;
        runStart = previous = n;
        previousText = sorted[i].first;
    }
    // The last run has no following number to close it, so it is closed here.
    if (previous != runStart)
        text += QStringLiteral("..") + previousText;
    return text;
}

QString TFormScsSpSaleSabreAfterPrint::SelectedNumbersText()
{
    QList<double> numbers;
    TDMSession *session = GetSession();
    // The numbers come from the sales themselves, one load per selected ticket, and not from the
    // grid.
    for (const TObjectID &id : SelectedSaleIDs())
        numbers << loadSale(session, id)->Num();
    return NumbersText(numbers);
}

bool TFormScsSpSaleSabreAfterPrint::ConfirmForSelected(const QString &verb)
{
    // Both values go into one arg call, so a percent sign in the first could not be taken for the
    // place of the second.
    return AskYesNo(QStringLiteral("Действительно ли вы хотите %1 билеты с номерами \r\n%2?").arg(verb, SelectedNumbersText()),
                    TQuestionKind::Warning);
}

// Throws for a ticket sent to the cash desk or already paid, and returns silently otherwise. The
// operation is a noun that begins a sentence of the message, for example "Удаление невозможно".
// Payment does not call this, because it handles sent tickets itself.
void TFormScsSpSaleSabreAfterPrint::checkNotPaid(TpdSale *sale, const QString &operation)
{
    const int status = sale->TicketStatus()->ValueIndex();
    if (status == ScsSentTicketStatus)
        throw EFWError(QStringLiteral("Документ отправлен на оплату в кассу. ") + operation + QStringLiteral(" невозможно.")
                       + QStringLiteral("\r\nДокумент доступен только для просмотра (F3)."));
    if (status == ScsPaidTicketStatus)
        throw EFWError(QStringLiteral("Документ оплачен. ") + operation + QStringLiteral(" невозможно")
                       + QStringLiteral("\r\nОформить возврат денежных средств возможно в отчете по продаже"));
}

// Called at the start of the administrator's commands, so the right is enforced even if a command
// is reached while its menu is hidden.
void TFormScsSpSaleSabreAfterPrint::requireTreeAdmin()
{
    if (!IsTreeAdmin(TreeNode()))
        throw EFWError(FrameworkTexts().sMs_Form_Base_No_Right_Edit_Record);
}

void TFormScsSpSaleSabreAfterPrint::refreshAfterCommand()
{
    RefreshSales(CurrentSaleID());
    // the grid's multi-selection is switched off and on again
    const bool multi = IsMultiSelect();
    SetMultiSelect(false);
    SetMultiSelect(multi);
}

// Pays the selection in two ways within one transaction: tickets sent to the cash desk one by one
// through their checks, the others together through PaySales. A failure on any of them undoes the
// whole selection.
void TFormScsSpSaleSabreAfterPrint::btPrintClick()
{
    if (RowCount() == 0)
        return;
    if (!ConfirmForSelected(QStringLiteral("оплатить")))
        return;
    TDMSession *session = GetSession();
    const bool useKassa = GetConstBool(QStringLiteral("SCS_USE_KASSA"));
    inOneTransaction(session, [&] {
        QStringList toPay;
        for (const TObjectID &id : actedIds()) {
            std::unique_ptr<TpdSaleSP> sale = loadSale(session, id);
            // The checks run as each ticket is reached. If one throws, the payments of the tickets
            // before it are rolled back too.
            sale->RunCheckProcs(4);
            // Without the cash desk setting a sent ticket is paid like the others.
            if (sale->TicketStatus()->ValueIndex() == ScsSentTicketStatus && useKassa)
                PayViaCashDesk(id);
            else
                toPay << IDToStr(id);
        }
        bool done = false;
        // The dialog class is passed along for payments that bill by invoice. PaySales is not
        // called when every ticket went through the cash desk, and the done flag then stays false.
        if (!toPay.isEmpty())
            PaySales(session, toPay, &TFormScsSpSaleSabreAddOrg::staticMetaObject, false, this, done);
        m_paymentDone = done;
        // Does not depend on the done flag, which says nothing about the tickets handled through
        // the cash desk above.
        session->Commit();
    });
    refreshAfterCommand();
}

void TFormScsSpSaleSabreAfterPrint::PayViaCashDesk(TObjectID saleId)
{
    TDMSession *session = GetSession();
    std::unique_ptr<TPDList> checks(TPDList::CreateBySQLFile(
        nullptr, session, &TpdScsCheck::staticMetaObject, QVariantList {IDToStr(saleId), QStringLiteral("SCS_SALE")},
        QStringList {QStringLiteral("SaleID"), QStringLiteral("TableNAme")}, QStringLiteral("CreateScsCheckByScsSale")));
    // A ticket marked as sent but without a check has nothing to be paid by. It is put back to
    // printed, and the caller's commit stores this.
    if (checks->Count() == 0) {
        std::unique_ptr<TpdSaleSP> sale = loadSale(session, saleId);
        sale->TicketStatus()->SetValueIndex(PrintedStatus);
        sale->Save();
        return;
    }
    // the check, not the list's current ticket, is the document of the operation
    std::unique_ptr<TProcOperationsDoc> ops = GetOperationsClass();
    ops->Dataset = nullptr;
    ops->Operation = FlowOp::Edit;
    ops->Session = session;
    ops->ExplicitIds = true;
    ops->DocID = checks->Item(0)->GetID();
    std::unique_ptr<TpdScsCheck> check = std::make_unique<TpdScsCheck>(session);
    // The check is loaded first to learn its process, which the operation needs along with the
    // document id.
    check->Load(ops->DocID);
    ops->ProcessInID = check->FlowProcessInID();
    // Ownership passes to the operation here, so check is null from this line on and must not be
    // used.
    ops->SetDoc(check.release());
    ops->Execute();
}

// Works in passes: load and check every ticket, find the report, look for duplicates, and only
// then annul. A ticket that may not be annulled is thus found before any other has been changed.
void TFormScsSpSaleSabreAfterPrint::btAnClick()
{
    if (RowCount() == 0)
        return;
    if (!ConfirmForSelected(QStringLiteral("аннулировать")))
        return;
    TDMSession *session = GetSession();
    const QString annulment = QStringLiteral("Аннулирование");
    inOneTransaction(session, [&] {
        std::vector<std::unique_ptr<TpdSaleSP>> sales;
        for (const TObjectID &id : actedIds()) {
            sales.push_back(loadSale(session, id));
            checkNotPaid(sales.back().get(), annulment);
        }
        // Leaves without a commit, and also protects the front() call below.
        if (sales.empty())
            return;
        // the report of the annulments: the sales report of the current ticket's date, or the
        // cashier's report of the work date; one no longer in work ends the command after its
        // warning
        std::unique_ptr<TpdSaleSP> current = loadSale(session, CurrentSaleID());
        // The current row's ticket decides the report, with the first ticket of the selection as
        // the substitute when the current one cannot be loaded.
        std::unique_ptr<TpdScsReport> report = GetPayReport(session, current->HasID() ? current.get() : sales.front().get(), false);
        const bool kassirReport = !GetConstBool(QStringLiteral("SCS_TYPE_PAY_IN_REPORT"));
        // Only the cashier's report is searched for a ticket with the same number and operation;
        // with the other setting the loop ends at once.
        for (const auto &sale : sales) {
            if (!kassirReport)
                break;
            std::unique_ptr<TpdSale> same(TpdSale::CreateByNumInKassirReport(session, sale->Num(), sale->TypeOperationID(),
                                                                             report->GetID()));
            if (same && same->HasID())
                throw EFWError(QStringLiteral("Билет с номером ") + numberText(sale->Num()) + QStringLiteral(" и операцией ")
                               + (sale->TypeOperation() ? sale->TypeOperation()->CodeSim() : QString())
                               + QStringLiteral(" уже заведен."));
        }
        for (const auto &sale : sales)
            if (!AnnulSale(session, sale.get(), report->GetID()))
                Abort();
        // Unlike the rollback in inOneTransaction, the commit depends on the transaction mode of
        // the window.
        if (UseTransactions())
            session->Commit();
    });
    refreshAfterCommand();
}

void TFormScsSpSaleSabreAfterPrint::btPreviewClick()
{
    if (RowCount() == 0 || !Printing())
        return;
    TDMSession *session = GetSession();
    // A failed print must not leave the window unusable: both buttons are enabled again before the
    // error goes on to the guard that reports it.
    try {
        std::unique_ptr<TpdSaleSP> sale = loadSale(session, CurrentSaleID());
        Printing()->PrintTicketForm(sale.get());
    } catch (...) {
        if (UseTransactions())
            session->Rollback();
        if (PayButton())
            PayButton()->setEnabled(true);
        if (PrintFormButton())
            PrintFormButton()->setEnabled(true);
        throw;
    }
}

// Prints the stored text image when the ticket is not electronic and has one; any other ticket is
// printed the same way as by btPreviewClick.
void TFormScsSpSaleSabreAfterPrint::btPrintOldClick()
{
    requireTreeAdmin();
    if (RowCount() == 0 || !Printing())
        return;
    TDMSession *session = GetSession();
    std::unique_ptr<TpdSaleSP> sale = loadSale(session, CurrentSaleID());
    if (!sale->HasID())
        return;
    if (sale->ETicket() == 0 && !sale->FileSabre().isEmpty()) {
        // the image as it was loaded, without the margins of the first print
        PrintTextOnPrinter(TScsSpSaleSabrePrinting::CheckPrinter(GetScsSabrePrinter(session)), sale->FileSabre());
        return;
    }
    btPreviewClick();
}

// Returns a ticket to status 0, which takes it out of this window's list. Only statuses below 4
// qualify: 2 and 3 are reset, while 5 and 6 are left alone without a message.
void TFormScsSpSaleSabreAfterPrint::pmMakeUnPrintClick()
{
    requireTreeAdmin();
    if (RowCount() == 0)
        return;
    TDMSession *session = GetSession();
    inOneTransaction(session, [&] {
        std::unique_ptr<TpdSaleSP> sale = loadSale(session, CurrentSaleID());
        if (!sale->HasID() || sale->TicketStatus()->ValueIndex() >= ManualStatus)
            return;
        sale->TicketStatus()->SetValueIndex(LoadedStatus);
        sale->Save();
        session->Commit();
    });
    RefreshSales(CurrentSaleID());
}

// Adds a money document through the general document operation and then marks it as printed, which
// the default filter of this window requires. An empty setting turns the command off silently.
void TFormScsSpSaleSabreAfterPrint::InsertMoneyDocument()
{
    TDMSession *session = GetSession();
    const QString process = GetConstValue(session, QStringLiteral("FLOW_FR_MONEY_PROCES")).trimmed();
    if (process.isEmpty())
        return;
    // The process from the setting is preselected, and the user may choose another from the book.
    QVariant chosen = process;
    if (!SelectFromNsi(QStringLiteral("ID"), chosen, MoneyProcessBook))
        return;
    // Declared outside the transaction and set after the commit. If the user cancels, it stays 0
    // and the refresh below does not move to a new row.
    TObjectID saleId;
    inOneTransaction(session, [&] {
        std::unique_ptr<TProcOperationsDoc> ops = GetOperationsClass();
        ops->Operation = FlowOp::Add;
        ops->Session = session;
        ops->TreeNode = TreeNode();
        ops->Value = chosen;
        if (!ops->Execute() || !ops->CurrentDoc() || !ops->CurrentDoc()->HasID()) {
            // Cancelling is not an exception, so inOneTransaction would not undo what the
            // operation has begun; it is rolled back here by hand.
            session->Rollback();
            return;
        }
        // The document is loaded again as a ticket sale in order to reach its ticket status.
        std::unique_ptr<TpdSaleSP> sale = loadSale(session, ops->CurrentDoc()->GetID());
        sale->TicketStatus()->SetValueIndex(PrintedStatus);
        sale->Save();
        session->Commit();
        saleId = sale->GetID();
    });
    RefreshSales(saleId);
}

void TFormScsSpSaleSabreAfterPrint::EditGuarded()
{
    if (RowCount() == 0)
        return;
    // The status is read from a freshly loaded sale, not from the row on the screen, which may be
    // out of date. The temporary sale lives until the check returns.
    checkNotPaid(loadSale(GetSession(), CurrentSaleID()).get(), QStringLiteral("Редактирование"));
    // The inherited handler may be empty, and calling an empty std::function would throw.
    if (m_baseEdit)
        m_baseEdit();
}

void TFormScsSpSaleSabreAfterPrint::DeleteGuarded()
{
    if (RowCount() == 0)
        return;
    // The same check as for editing: a sent or paid ticket throws here, before the inherited
    // deletion starts.
    checkNotPaid(loadSale(GetSession(), CurrentSaleID()).get(), QStringLiteral("Удаление"));
    if (m_baseDelete)
        m_baseDelete();
}

void RegisterScsSpSaleSabreAfterPrintForms()
{
    // The lookup by class name makes a repeated call harmless.
    if (!LookupFormClass(QLatin1String(TFormScsSpSaleSabreAfterPrint::staticMetaObject.className())))
        RegisterFormClass(&TFormScsSpSaleSabreAfterPrint::staticMetaObject, QStringLiteral("Напечатанные билеты"));
}

void UnregisterScsSpSaleSabreAfterPrintForms()
{
    UnregisterFormClass(&TFormScsSpSaleSabreAfterPrint::staticMetaObject);
}
