// The ticket office's payment checks.
#include "scs_office_checks.h"

#include "scs_office_payment.h"

#include <fiscal/form_base_sales_register.h>

#include <finance/model/fin_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <finance/model/fin_pd_fiscal_operations.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_doc_log.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_common.h>

#include <QHash>

#include <cmath>
#include <exception>
#include <memory>

namespace {

// Marks tickets as paid when their check is paid, with or without a fiscal registrar, and ties
// tickets received from the web to check lines. Both payment paths share the same ticket step, and
// the fiscal mode setting decides which of them acts: the other returns at once. With a registrar
// the work is hooked into the finance printing, which owns the transaction; without one it is
// committed or rolled back here. A check line refers to its ticket by sale id and this table name
// together, and the web loading writes the pair that the payment later tests.
const char *const SaleTable = "SCS_SALE";

bool isSaleLine(TpdFinCheckLine *line)
{
    // The id alone is not enough, as a line may refer to another table. The name is compared
    // without outer blanks or case, so " scs_sale " matches.
    return !line->SaleID().isNull() && line->SaleTable().trimmed().compare(QLatin1String(SaleTable), Qt::CaseInsensitive) == 0;
}

// The ticket of the line paid with that check number: recalculated, its fiscal payments
// stamped, the log row written, the status set. Answers the ticket's cashier report (none when
// the ticket is missing).
TObjectID payTicket(TDMSession *session, TObjectID saleId, int numCheck)
{
    TpdSaleSP sale(session);
    sale.Load(saleId);
    // A missing ticket is no error: the null answer makes both callers keep the report they found
    // before.
    if (!sale.HasID())
        return TObjectID();
    sale.Recalc(false);
    sale.SetCheckNumber(numCheck);
    TpdFlowDocLog::AddDocLog(&sale, ScsPrintCheckLogKind, QStringLiteral("Печать чека"));
    sale.TicketStatus()->SetValueIndex(ScsPaidTicketStatus);
    // Saves without committing, so the ticket's changes stand or fall with the rest of the
    // payment.
    sale.Save();
    return sale.ReportKassirID();
}

// The paid tickets of the check with the number; answers the cashier report of the last one.
TObjectID payTickets(TDMSession *session, TpdFinCheck *check, int numCheck)
{
    TObjectID report;
    for (int i = 0; i < check->Lines()->Count(); ++i) {
        TpdFinCheckLine *line = check->Line(i);
        if (!isSaleLine(line))
            continue;
        const TObjectID kassir = payTicket(session, line->SaleID(), numCheck);
        if (!kassir.isNull())
            report = kassir;
    }
    return report;
}

} // namespace

void PrintFinCheck(TDMSession *session, QObject *owner, bool silent, TObjectID checkId)
{
    // The counterpart of PayFinCheckWithoutRegistrar, which returns in the opposite case, so
    // calling the wrong one changes nothing.
    if (!FiscalMode())
        return;
    // The tickets take the number the registrar is about to give; the finance printing commits
    // them with the receipt, or rolls them back with its failure.
    TObjectID kassirReport;
    TFinCheckPrintSteps steps;
    // Runs for the check's lines during printing and leaves the report id in kassirReport for
    // BeforeReceipt. Both steps capture locals by reference, so they may be called only while this
    // function is running.
    steps.OtherLine = [&](TpdFinCheckLine *line, int checkNum) {
        if (!isSaleLine(line))
            return;
        const TObjectID report = payTicket(session, line->SaleID(), checkNum);
        if (!report.isNull())
            kassirReport = report;
    };
    steps.BeforeReceipt = [&](TFinCheckRegister *window) {
        // No ticket line gave a report, so there is no registrar number to record.
        if (kassirReport.isNull())
            return;
        TpdScsReportKassir report(session);
        report.Load(kassirReport);
        if (!report.HasID())
            throw EFWError(QStringLiteral("Ошибка. Билет невключен в отчет кассира"));
        // Only an empty number is filled in: once a report has a registrar, later checks printed
        // on another one do not change it.
        if (report.FrNum().isEmpty()) {
            report.SetFrNum(window->FrNumber);
            report.Save();
        }
    };
    steps.OpenShiftTest = true;
    steps.ShiftOpening = true;
    steps.CloseAfterCommit = true;
    PrintFinCheckFiscal(session, owner, silent, checkId, steps);
}

// Everything is done in one transaction: the tickets, the day's report and the check's link to it
// are committed together or not at all.
void PayFinCheckWithoutRegistrar(TDMSession *session, TObjectID checkId)
{
    if (FiscalMode())
        return;
    try {
        TpdFinCheck check(session);
        check.Load(checkId);
        // The check's own number stands in for the registrar's. Its fraction is cut, not rounded,
        // so 12.9 would give 12. The cashier report that payTickets answers is not needed here.
        payTickets(session, &check, int(std::trunc(check.Num())));
        const TObjectID reportProcess = StrToID(GetConstValue(session, QStringLiteral("FIN_CHECK_REPORT")));
        // An empty registrar number is stored as none: the report of the day is looked up by that.
        std::unique_ptr<TPDList> found(TPDList::CreateBySQLFile(
            &TpdFinCheckReportList::staticMetaObject, session, &TpdFinCheckReport::staticMetaObject,
            QVariantList {check.Dat().toDateTime(), reportProcess.toDouble()},
            QStringList {QStringLiteral("Dat"), QStringLiteral("ProcID")}, QStringLiteral("CreateByDatWithoutFrNumProc")));
        std::unique_ptr<TpdFinCheckReport> report;
        if (found->Count() > 0) {
            report.reset(new TpdFinCheckReport(session));
            // The list serves only to find the id; the report is then loaded whole, because it is
            // saved again below.
            report->Load(found->Item(0)->GetID());
        } else {
            report.reset(new TpdFinCheckReport(session));
            // Without a current staff member the report is still created, with both of these
            // fields left unset.
            if (TpdMol *mol = GetCurrentMol(session)) {
                report->SetMolId(mol->GetID());
                report->SetPdrId(mol->GetPdrID());
            }
            report->SetDat(check.Dat());
            report->SetFlowProcessInID(reportProcess);
            report->SetStatus(1);
            report->SetNum(report->GetNextNum());
        }
        // Saved before its id is given to the check, since a new report may have none until then.
        report->Save();
        check.SetFinCheckReportId(report->GetID());
        check.Save();
        session->Commit();
    } catch (const std::exception &e) {
        session->Rollback();
        // Whatever the cause, the caller gets an EFWError that says the payment was stopped, with
        // the original message after it.
        throw EFWError(QStringLiteral("Операция оплаты прекращена.\r\n") + ExceptionMessage(e));
    }
}

// One table for the whole program, used both to register a reader and to find it. Asking for an
// unknown kind adds an empty entry, which LoadWebTicket tests for. The reference should not be
// kept while other kinds are added, because QHash may move its entries.
TWebTicketReader &WebTicketReader(const QString &kind)
{
    static QHash<QString, TWebTicketReader> readers;
    return readers[kind];
}

void LoadWebTicket(TDMSession *session, const QString &kind, const QString &text, const QString &checkLineId)
{
    const QString k = kind.trimmed();
    // Any other kind is passed over without an error, so a check line that carries no such ticket
    // does not count as a failure.
    if (k != QLatin1String("1") && k != QLatin1String("2"))
        return;
    if (text.trimmed().isEmpty())
        throw EFWError(QStringLiteral("Нет данных билета"));
    // The size is counted in QChar units on the untrimmed text, before any reader parses it; a
    // text of exactly the limit passes.
    if (text.size() > MaxWebTicketChars)
        throw EFWError(QStringLiteral("Данные билета больше допустимого размера (%1 символов)").arg(MaxWebTicketChars));
    // without a check line the ticket is only loaded
    std::unique_ptr<TpdFinCheckLine> line;
    // The line is looked up before the reader runs, so a wrong line number is reported before any
    // ticket is loaded.
    if (!checkLineId.trimmed().isEmpty()) {
        const TObjectID lineId = StrToID(checkLineId.trimmed());
        // Only the first 20 characters of the bad number go into the message, which keeps it short
        // whatever was sent.
        if (lineId.isNull())
            throw EFWError(QStringLiteral("Неверный номер строки чека: ") + checkLineId.left(20));
        line.reset(new TpdFinCheckLine(session));
        line->Load(lineId);
        if (!line->HasID())
            throw EFWError(QStringLiteral("Не найдена строка чека ") + IDToStr(lineId));
    }
    const TWebTicketReader &reader = WebTicketReader(k);
    if (!reader)
        throw EFWError(QStringLiteral("Загрузка билетов вида ") + k + QStringLiteral(" не подключена"));
    const TObjectID saleId = reader(session, text);
    if (!line)
        return;
    TpdSaleSP sale(session);
    if (!saleId.isNull())
        sale.Load(saleId);
    // Covers both a null id from the reader, where nothing was loaded, and an id for which no
    // ticket exists.
    if (!sale.HasID())
        throw EFWError(QStringLiteral("Билет не распознан"));
    // Id and table name are set together because isSaleLine needs both to treat the line as a
    // ticket when the check is paid. The commit is left to the caller, as in the folder import.
    line->SetSaleID(sale.GetID());
    line->SetSaleTable(QLatin1String(SaleTable));
    line->SetDat(sale.Dat());
    line->Save();
}
