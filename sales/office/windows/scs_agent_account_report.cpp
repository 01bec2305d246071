// The printed agent invoice.
#include "scs_agent_account_report.h"

#include <sales/model/scs_sp_account.h>
#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_account_line_oplata.h>

#include <reports/engine/rpt_engine.h>
#include <reports/report_registry.h>
#include <reports/windows/reports_windows.h>

#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>

namespace {

// The constructor binds the three detail datasets to the engine under these names and the
// destructor unbinds them by the same names, so both must go on using these constants.
const QString AgentTickets = QStringLiteral("DetailTickets");
const QString AgentServices = QStringLiteral("DetailServices");
const QString AgentPayments = QStringLiteral("DetailPayments");

// The paths the template prints beside the lines' own fields.
const QStringList AgentTicketPaths {QStringLiteral("LinesAccounts"), QStringLiteral("ScsPay.ScsSale.FioPass"),
                               QStringLiteral("ScsPay.ScsSale.OrigDist"), QStringLiteral("Sum.PSum"),
                               QStringLiteral("Sum.PSumNds"), QStringLiteral("Sum.ScsPSum"),
                               QStringLiteral("Sum.PSumWithNds")};
const QStringList AgentServicePaths {QStringLiteral("ScsSpUslugi.Name"), QStringLiteral("Info"),
                                QStringLiteral("SumObject.Kol"), QStringLiteral("SumObject.PCost"),
                                QStringLiteral("SumObject.PSumNds"), QStringLiteral("SumObject.PSum")};
const QStringList AgentPaymentPaths {QStringLiteral("AddDat"), QStringLiteral("ScsTypePay.Name"),
                                QStringLiteral("Currency.Kod"), QStringLiteral("PsumCurrOpl"),
                                QStringLiteral("Psum")};

} // namespace

TFormScsAgentAccount::TFormScsAgentAccount(QWidget *owner, const QString &keySuffix)
    : TFormBaseReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Исполнительный счет"));
    m_tickets = new TPDListDataset(this);
    m_services = new TPDListDataset(this);
    m_payments = new TPDListDataset(this);
    Engine()->setDataset(AgentTickets, m_tickets);
    Engine()->setDataset(AgentServices, m_services);
    Engine()->setDataset(AgentPayments, m_payments);
    // Moving to another invoice row rebinds the details, so the three tables follow the invoice
    // that is current in the main dataset.
    connect(Dataset(), &TPDListDataset::currentRowChanged, this, [this] { RunGuarded([this] { followInvoice(); }); });
}

// The engine is made to drop its three dataset pointers before the datasets are closed; the
// datasets themselves are children of the form and are deleted later by QObject.
TFormScsAgentAccount::~TFormScsAgentAccount()
{
    for (const QString &name : {AgentTickets, AgentServices, AgentPayments})
        Engine()->setDataset(name, nullptr);
    closeDetails();
}

// The result of the base check is ignored: the call is made for its effects, the mode is set after
// it, and the answer is always true.
bool TFormScsAgentAccount::CheckParams()
{
    TFormBaseReport::CheckParams();
    ReportMode = 1;
    return true;
}

int TFormScsAgentAccount::GetPageFlags() const
{
    return FlagTemplate;
}

// Builds a list around a single invoice, which is created with the list as its owner argument and
// then loaded by its identifier.
void TFormScsAgentAccount::BuildReportData()
{
    auto *list = new TPDList(GetSession());
    list->SetPDClass(&TpdScsSpAccountAgent::staticMetaObject);
    TPDObject *invoice = TPDObject::Create(&TpdScsSpAccountAgent::staticMetaObject, list);
    // DocIds may hold one identifier or a list of them. From a list of 17 and 18 only 17 is
    // printed; an empty list gives an invalid QVariant, which is passed on to the conversion.
    const QVariant id = DocIds.metaType().id() == QMetaType::QVariantList ? DocIds.toList().value(0) : DocIds;
    invoice->Load(VariantToObjectID(id));
    SetDataList(list);
}

// The details still point at lists taken from the previous invoice, so they are released before
// the base class rebuilds the data.
void TFormScsAgentAccount::BuildData()
{
    closeDetails();
    TFormBaseReport::BuildData();
    if (Dataset()->Active())
        Dataset()->ExtendDefaultFields(&TpdScsSpAccountAgent::staticMetaObject,
                                       {QStringLiteral("Org.Name"), QStringLiteral("Currency.Kod")});
    // Called directly so that the first invoice gets its details without depending on a row-change
    // signal. A repeated call does no harm, as each one starts by closing the details.
    followInvoice();
}

void TFormScsAgentAccount::closeDetails()
{
    for (TPDListDataset *detail : {m_tickets, m_services, m_payments}) {
        detail->Close();
        detail->SetPDList(nullptr);
    }
}

// Binds the details to the current invoice's own lists. With an inactive main dataset, or a
// current object of another class, they stay closed and without a list.
void TFormScsAgentAccount::followInvoice()
{
    closeDetails();
    auto *invoice = qobject_cast<TpdScsSpAccountAgent *>(Dataset()->Active() ? Dataset()->GetCurrentObject() : nullptr);
    if (!invoice)
        return;
    const struct
    {
        TPDListDataset *dataset;
        TPDList *list;
        const QMetaObject *cls;
        const QStringList *paths;
    } details[] = {
        {m_tickets, invoice->Lines(), &TpdScsAgentSpAccountLine::staticMetaObject, &AgentTicketPaths},
        {m_services, invoice->LinesDop(), &TpdScsSpAccountLineDopUslugi::staticMetaObject, &AgentServicePaths},
        {m_payments, invoice->LinesOplata(), &TpdScsAgentSpAccountLineOplata::staticMetaObject, &AgentPaymentPaths},
    };
    // Each dataset gets its list first, is then opened, and only after that receives the extra
    // path fields, the same order as for the main dataset in BuildData.
    for (const auto &d : details) {
        d.dataset->SetPDList(d.list);
        d.dataset->Open();
        d.dataset->ExtendDefaultFields(d.cls, *d.paths);
    }
}

void RegisterScsAgentAccountReport()
{
    // The lookup by class name keeps a second call from registering the report twice.
    if (!LookupReportClass(QLatin1String(TFormScsAgentAccount::staticMetaObject.className())))
        RegisterTemplateReport(&TFormScsAgentAccount::staticMetaObject, QStringLiteral("Исполнительный счет"));
}

void UnregisterScsAgentAccountReport()
{
    UnregisterReportForm(&TFormScsAgentAccount::staticMetaObject);
}
