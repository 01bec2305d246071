// The ticket office's payment routines.
#include "scs_office_payment.h"

#include "scs_office_hooks.h"

#include <fiscal/form_base_sales_register.h>

#include <finance/model/fin_check_fiscal.h>
#include <flow/flow_doc_log.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_type.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_kurs.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_pd_sequences.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/system/sys_common.h>

#include <QLocale>

#include <exception>

namespace {

// The rate type whose day rates the cashier must have.
constexpr int CashierRateType = 2;

// Kept as narrow UTF-8 literals, so each use has to go through QString::fromUtf8; a Latin-1
// conversion would garble the Cyrillic.
const char *const ClosedReportText = "Отчет кассира закрыт. Включение в него нового бланка не возможно.";
const char *const NoKassirReportText = "Ошибка. Билет невключен в отчет кассира";

// A report no longer in work: the warning once, then the silent end of the operation.
void refuseClosedReport(TpdScsReport *report)
{
    // Status 1 is what GetKassirReportOfDay gives a report it has just made, so a new report
    // passes. Any other value ends the operation.
    if (report->Status() == 1)
        return;
    // The warning hook may be unset. The message is then skipped, but Abort still stops the
    // caller, so code after this call can rely on a report in status 1.
    if (ScsOfficeHooks().Warning)
        ScsOfficeHooks().Warning(QStringLiteral("\r\n") + QString::fromUtf8(ClosedReportText));
    Abort();
}

// A payment line without a pay type counts as one that prints nothing. The line check, the
// printing and the copies share this test, so they agree on which lines are fiscal.
bool printsChecks(TpdPay *pay)
{
    return pay->ScsTypePay() && pay->ScsTypePay()->TypeKassaCheck() > 0;
}

QString operatorName(TDMSession *session)
{
    TpdMol *mol = GetCurrentMol(session);
    return mol ? mol->GetName() : QString();
}

// Both hooks are tested here, although LoadPay is called later by the printing loops. They can
// then call it without a test of their own, and a missing hook is reported before a receipt is
// opened.
std::unique_ptr<TFinCheckRegister> saleRegister(TDMSession *session, QObject *owner)
{
    std::unique_ptr<TFinCheckRegister> window;
    if (ScsOfficeHooks().CreateSaleRegister)
        window = ScsOfficeHooks().CreateSaleRegister(session, owner);
    if (!window || !ScsOfficeHooks().LoadPay)
        throw EFWError(QStringLiteral("Окно чека не подключено"));
    window->SetServer(FinFiscalServer().host, FinFiscalServer().port);
    return window;
}

// With CheckCourse "True": every currency of the cashier's list but the national one has its
// rate of type 2 for the day after the work date.
void checkDayRates(TDMSession *session)
{
    // The session's own setting wins, and the constant is read only when that setting is empty. A
    // setting of "False" therefore turns the check off even if the constant says "True". The
    // comparison is exact, so "true" does not turn it on.
    QString setting = GetScsCheckCourse(session);
    if (setting.isEmpty())
        setting = GetConstValue(session, QStringLiteral("CheckCourse"));
    if (setting != QLatin1String("True"))
        return;
    std::unique_ptr<TPDList> currencies(TPDList::CreateBySQLFile(&TpdCurrencyList::staticMetaObject, session,
                                                                 &TpdCurrency::staticMetaObject, QVariantList(),
                                                                 QStringList(), QStringLiteral("CreateKassirCurrencyList")));
    if (currencies->Count() == 0)
        throw EFWError(QStringLiteral("Не настроен справочник валют кассира 1106"));
    const TObjectID national = GetNdeCurrencyID(session);
    const TDateTime work = GetDateWork(session);
    for (int i = 0; i < currencies->Count(); ++i) {
        auto *currency = static_cast<TpdCurrency *>(currencies->Item(i));
        if (currency->GetID() == national)
            continue;
        const QList<QVariantList> rows = FiscalQueryRows(
            session, &TpdCurrencyKurs::staticMetaObject, QVariantList {currency->GetID().toDouble(), CashierRateType},
            QStringList {QStringLiteral("CurrencyID"), QStringLiteral("KursTypeKod")}, QStringLiteral("GetLastDatByType"));
        // A query without rows and a null date both end as an invalid QDate. That never equals a
        // real day, so a currency without any rate is refused in the same way as one with an old
        // rate.
        const QVariant last = rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
        const QDate lastDate = last.isNull() ? QDate() : last.toDateTime().date();
        // The last rate must fall exactly on the next day: with a work date of the 10th, a last
        // rate of the 11th passes, while the 10th or the 12th is refused. The message names the
        // work date, not the day looked for.
        if (lastDate != work.toDate().addDays(1))
            throw EFWError(QStringLiteral("Проведение оплаты не возможно. Курс валюты ") + currency->Kod()
                           + QStringLiteral(" на текущую дату ") + work.toDate().toString(QStringLiteral("dd.MM.yyyy"))
                           + QStringLiteral(" в системе не задан!"));
    }
}

// The ticket's payment lines valid and at least one of a type that prints checks.
void checkPayLines(TpdSale *sale)
{
    TpdPayList *pays = sale->GetPayList();
    if (!pays->IsValid())
        throw EFWError(pays->GetErrorText() + QStringLiteral("\r\n") + QStringLiteral("Линии оплаты заполнены не верно."));
    // One printing line is enough. An empty payment list skips the loop and ends in the error
    // below.
    for (int i = 0; i < pays->Count(); ++i)
        if (printsChecks(pays->GetItem(i)))
            return;
    throw EFWError(QStringLiteral("По данным типам оплат чеки не печатаются!"));
}

} // namespace

TScsOfficeHooks &ScsOfficeHooks()
{
    // The one set of hooks is built on the first call and returned by reference, so what is
    // assigned through it is seen by later callers.
    static TScsOfficeHooks hooks;
    return hooks;
}

bool ScsReadSum(const QString &text, double *value)
{
    // "1 234,50" becomes "1234.50" and reads as 1234.5. Since commas turn into points, "1,234.50"
    // becomes "1.234.50" and is refused instead of being taken as a grouped number.
    QString t = text.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0x00A0));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // An empty text fails through ok, and the finite test keeps out infinity and NaN. On failure
    // the caller's value is left as it was.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

std::unique_ptr<TpdScsReportKassir> GetKassirReportOfDay(TDMSession *session, TDateTime date)
{
    if (date.value <= 0)
        date = GetDateWork(session);
    TpdMol *mol = GetCurrentMol(session);
    if (!mol || mol->GetID().isNull())
        throw EFWError(QStringLiteral("Оплата не возможна. Пользователь не авторизован! Обратитесь к администратору!"));
    // The search goes by user and day. When nothing is found the object has no id, and the branch
    // below fills it as a one-day report, with the same date as begin and end.
    std::unique_ptr<TpdScsReportKassir> report(TpdScsReportKassir::CreateByMolDat(session, mol->GetID(), date, TObjectID()));
    if (!report->HasID()) {
        report->SetMolID(mol->GetID());
        report->SetDatBegin(date);
        report->SetDatEnd(date);
        if (TpdOrg *org = GetCurrentOrg(session))
            report->SetOrgID(org->GetID());
        report->SetKodAvia(QString());
        report->SetStatus(1);
        if (TpdProcessIn *process = GetScsFlowKassir(session))
            report->SetFlowProcessInID(process->GetID());
        // The numerator and the number drawn from it are both checked before Save, so a report
        // without a number is not stored. A drawn value of 0 counts as no number.
        TpdSequences *numerator = GetScsKassirNumSequence(session);
        if (!numerator || numerator->Name().trimmed().isEmpty())
            throw EFWError(QStringLiteral("Не задан нумератор для отчета кассира."));
        const double num = session->GetGeneratorValue(numerator->Name(), 1).toDouble();
        if (num == 0)
            throw EFWError(QStringLiteral("Номер отчета кассира из нумератора не присвоился."));
        report->SetNum(num);
        report->Save();
    }
    // Both a found and a newly made report pass through this check, so the caller receives one
    // that still accepts payments.
    refuseClosedReport(report.get());
    return report;
}

std::unique_ptr<TpdScsReport> GetSaleReportOfDate(TDMSession *session, TpdSale *sale)
{
    // Unlike the cashier report, a missing sales report is not made here; the payment or
    // cancellation stops with an error.
    std::unique_ptr<TpdScsReport> report(TpdScsReport::CreateByDate(session, TObjectID(), sale->Dat(), TObjectID()));
    if (!report->HasID())
        throw EFWError(QStringLiteral("Отчет по продаже не найден, оплата (аннулирование) билетов невозможна."));
    refuseClosedReport(report.get());
    return report;
}

std::unique_ptr<TpdScsReport> GetPayReport(TDMSession *session, TpdSale *sale, bool useTicketDate)
{
    if (ScsFlag::Read(GetConstValue(session, QLatin1String(ScsKeyTypePayInReport))))
        return GetSaleReportOfDate(session, sale);
    // The empty date makes GetKassirReportOfDay fall back to the work date.
    return GetKassirReportOfDay(session, useTicketDate ? sale->Dat() : TDateTime());
}

int ScsReceiptKind(TDMSession *session, TpdFlowDoc *doc)
{
    const double outType = GetScsKodOutType(session);
    TpdProcessIn *process = doc->FlowProcessIn();
    // A document without a process, or whose process has no type, is not a refund and gets kind 1.
    const bool refund = process && process->FlowType() && process->FlowType()->Kod() == outType;
    return refund ? 3 : 1;
}

TObjectID GetSalePayTypeID(TpdSale *sale)
{
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        TpdTypePay *type = pays->GetItem(i)->ScsTypePay();
        if (type && (type->ShortName() == QLatin1String("CA") || type->ShortName() == QLatin1String("CC")))
            return type->GetID();
    }
    return TObjectID();
}

void PrintSaleCheck(TDMSession *session, QObject *owner, TpdSale *sale, TObjectID reportId)
{
    // The whole print runs inside the guard, so whatever is thrown in the lambda, from a bad
    // payment line to a missing report, leaves through its common error handling.
    GuardedFiscalPrint(session, [&] {
        // This comes before the test of the fiscal mode, so wrong payment lines are refused even
        // in a session that prints nothing.
        checkPayLines(sale);
        if (!FiscalMode())
            return;
        checkDayRates(session);
        sale->Recalc(false);
        sale->CheckPaySum();
        const int kind = ScsReceiptKind(session, sale);
        TpdMol *mol = GetCurrentMol(session);
        TpdPayList *pays = sale->GetPayList();
        QList<std::pair<TpdPay *, int>> printed;
        for (int i = 0; i < pays->Count(); ++i) {
            TpdPay *pay = pays->GetItem(i);
            // A nonzero number marks a line as printed. As each printed line is committed on its
            // own, a repeated call after a failure goes on with the lines that are left.
            if (!printsChecks(pay) || pay->NumCheck() != 0)
                continue;
            std::unique_ptr<TFinCheckRegister> window = saleRegister(session, owner);
            // This has to run first: NextCheckNum and FrNumber, read below, come from the
            // registrar. The check number is copied before the receipt opens, so the line keeps
            // the number meant for this receipt.
            window->GetRegisterNum();
            const int checkNum = window->NextCheckNum;
            {
                // Done before the receipt is opened: a report found here means that the registrar
                // still has an unfinished shift under it, and printing would mix two reports in
                // one shift.
                std::unique_ptr<TpdScsReportKassir> open(TpdScsReportKassir::CreateByFrNum(session, window->FrNumber, reportId));
                if (open->HasID())
                    throw EFWError(QStringLiteral("Не могу открыть новую смену!\r\nНе закрыта смена по предыдущему отчету от ")
                                   + open->DatBegin().toDate().toString(QStringLiteral("dd.MM.yyyy"))
                                   + QStringLiteral(" кассир ") + open->MolName() + QStringLiteral("\r\n")
                                   + QStringLiteral("Регистратор №") + open->FrNum());
            }
            window->CurrencyCode = pay->Currency() ? pay->Currency()->Kod() : QString();
            window->OpenReceipt(operatorName(session), QLatin1String(ScsFirstTemplate), kind, QLatin1String(ScsSecondTemplate));
            ScsOfficeHooks().LoadPay(window.get(), reportId, pay->GetID());
            if (!window->ShowModal()) {
                sale->TicketStatus()->SetValueIndex(ScsSentTicketStatus);
                sale->Save();
                throw EFWError(QStringLiteral("Отмена"));
            }
            TpdScsReportKassir report(session);
            if (!reportId.isNull())
                report.Load(reportId);
            if (!report.HasID())
                throw EFWError(QString::fromUtf8(NoKassirReportText));
            // The first receipt ties the report to the registrar and notes the shift's opening
            // time. Later receipts find FrNum filled and leave both alone.
            if (report.FrNum().isEmpty()) {
                report.SetFrNum(window->FrNumber);
                report.SetFrOpenDat(TDateTime::now());
                report.Save();
            }
            pay->SetReportID(report.GetID());
            // The payment is credited to the current user, who takes the money, with that user's
            // subdivision and organisation. Without a user these fields keep their values.
            if (mol) {
                if (TpdPdr *pdr = mol->GetPdr())
                    pay->SetOrgID(pdr->GetOrgId());
                pay->SetPdrID(mol->GetPdrID());
                pay->SetMolID(mol->GetID());
            }
            pay->SetDatPay(GetDateWork(session));
            pay->SetNumCheck(checkNum);
            pay->Save();
            // The registrar's record marks every fiscal payment of the ticket with the receipt's
            // number: the lines printed before keep their own.
            for (const auto &[earlier, number] : printed) {
                // Say line A was printed as 101 and B as 102: after B the stored number of A may
                // read 102, while the object still holds 101. Passing through 0 makes the second
                // call a real change, so that Save writes 101 back.
                earlier->SetNumCheck(0);
                earlier->SetNumCheck(number);
                earlier->Save();
            }
            // Added only after the loop above, so a line is not restored during its own pass, just
            // after later ones.
            printed.append({pay, checkNum});
            TpdFlowDocLog::AddDocLog(sale, ScsPrintCheckLogKind, QStringLiteral("Печать чека"));
            sale->TicketStatus()->SetValueIndex(ScsPaidTicketStatus);
            sale->Save();
            // Committed per line, because a printed receipt cannot be undone: a failure on the
            // next line must not roll back the record of this one.
            session->Commit();
        }
    });
}

void PrintSaleCheckCopy(TDMSession *session, QObject *owner, TpdSale *sale)
{
    if (!FiscalMode())
        return;
    const int kind = ScsReceiptKind(session, sale);
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        if (!printsChecks(pay))
            continue;
        std::unique_ptr<TFinCheckRegister> window = saleRegister(session, owner);
        window->GetRegisterNum();
        // Set after GetRegisterNum, which would otherwise leave the registrar's next number here;
        // the copy has to carry the number of the original check.
        window->NextCheckNum = pay->NumCheck();
        window->CurrencyCode = pay->Currency() ? pay->Currency()->Kod() : QString();
        window->OpenDocumentDirect(operatorName(session), QLatin1String(ScsFirstTemplate), kind, pay->NumCheck(),
                                   QLatin1String(ScsSecondTemplate));
        ScsOfficeHooks().LoadPay(window.get(), pay->ReportID(), pay->GetID());
        // The receipt is closed directly, without ShowModal, so a copy asks the cashier nothing.
        window->PayAndCloseReceipt(QStringLiteral("SCS_SALE"), true, sale->GetID(), TObjectID(), pay->ReportID(), 0);
    }
}

void PrintCashOperationCheck(TDMSession *session, QObject *owner, TpdSale *document, const QString &remark)
{
    Q_UNUSED(owner);
    // Currency and sum are checked before the fiscal mode, so an incomplete document is refused in
    // either mode.
    if (document->CurFareID().isNull())
        throw EFWError(QStringLiteral("Не заполнена валюта"));
    if (document->PsumTotal() == 0)
        throw EFWError(QStringLiteral("Не заполнена сумма"));
    if (!FiscalMode())
        return;
    GuardedFiscalPrint(session, [&] {
        TFormBaseSalesRegister client(session);
        client.SetServer(FinFiscalServer().host, FinFiscalServer().port);
        client.GetRegisterNum();
        client.PayKind = 1;
        client.CurrencyCode = document->CurFare() ? document->CurFare()->Kod() : QString();
        // The sign gives the direction: a total of 500 goes out as 500 for a deposit and as -500
        // for a withdrawal.
        const double sum = ScsReceiptKind(session, document) == 3 ? -document->PsumTotal() : document->PsumTotal();
        const int checkNum = client.NextCheckNum;
        client.CashInOut(operatorName(session), QLatin1String(ScsFirstTemplate), TObjectID(), document->GetReportID(), remark,
                         document->KursFare(), sum, QLatin1String(ScsSecondTemplate));
        TpdPayList *pays = document->GetPayList();
        // The number goes to the first payment line only. A document without lines still has its
        // check printed, but neither a number nor a log entry is kept.
        if (pays->Count() > 0) {
            TpdPay *pay = pays->GetItem(0);
            pay->SetNumCheck(checkNum);
            TpdFlowDocLog::AddDocLog(document, ScsPrintCheckLogKind, QStringLiteral("Печать чека"));
            pay->Save();
        }
        TpdScsReportKassir report(session);
        if (!document->GetReportID().isNull())
            report.Load(document->GetReportID());
        if (!report.HasID())
            throw EFWError(QString::fromUtf8(NoKassirReportText));
        if (report.FrNum().isEmpty()) {
            report.SetFrNum(client.FrNumber);
            report.Save();
        }
    });
}
