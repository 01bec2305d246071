// The ticket office's payment checks.
#include "scs_office_checks.h"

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
#include <sales/reports/scs_pd_report_to_airline.h>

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

const char *const SaleTable = "SCS_SALE";
// The change-log kind of a printed check and the ticket status "Оплаченный".
constexpr int PrintCheckLogKind = 12;
constexpr int PaidTicketStatus = 6;

bool isSaleLine(TpdFinCheckLine *line)
{
    return !line->SaleID().isNull() && line->SaleTable().trimmed().compare(QLatin1String(SaleTable), Qt::CaseInsensitive) == 0;
}

// The ticket of the line paid with that check number: its fiscal payments stamped, the log row
// written, the status set. Answers the ticket's cashier report (none when the ticket is missing).
TObjectID payTicket(TDMSession *session, TObjectID saleId, int numCheck)
{
    TpdSaleSP sale(session);
    sale.Load(saleId);
    if (!sale.HasID())
        return TObjectID();
    TpdPayList *pays = sale.GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        auto *pay = static_cast<TpdPay *>(pays->GetItem(i));
        if (pay->ScsTypePay() && pay->ScsTypePay()->TypeKassaCheck() > 0)
            pay->SetNumCheck(numCheck);
    }
    TpdFlowDocLog::AddDocLog(&sale, PrintCheckLogKind, QStringLiteral("Печать чека"));
    sale.TicketStatus()->SetValueIndex(PaidTicketStatus);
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

bool hasSaleLines(TpdFinCheck *check)
{
    for (int i = 0; i < check->Lines()->Count(); ++i)
        if (isSaleLine(check->Line(i)))
            return true;
    return false;
}

// The receipt number the registrar gave the check (0 when none was recorded).
int recordedCheckNum(TDMSession *session, TObjectID checkId)
{
    std::unique_ptr<TPDList> operations(TPDList::CreateBySQLFile(
        &TpdFiscalOperationsList::staticMetaObject, session, &TpdFiscalOperations::staticMetaObject,
        QVariantList {IDToStr(checkId)}, QStringList {QStringLiteral("FinCheckID")}, QStringLiteral("CreateByFinCheckID")));
    return operations->Count() > 0 ? static_cast<TpdFiscalOperations *>(operations->Item(0))->NumCheck() : 0;
}

} // namespace

void PrintFinCheck(TDMSession *session, QObject *owner, bool silent, TObjectID checkId)
{
    if (!FiscalMode())
        return;
    int stamped = 0;
    {
        TpdFinCheck check(session);
        check.Load(checkId);
        if (hasSaleLines(&check)) {
            // The tickets take the number the registrar is about to give; the finance printing
            // commits them with the receipt, or rolls them back with its failure.
            try {
                TFormBaseSalesRegister client(session);
                client.SetServer(FinFiscalServer().host, FinFiscalServer().port);
                client.GetRegisterNum();
                stamped = client.NextCheckNum;
                const TObjectID kassirReport = payTickets(session, &check, stamped);
                if (!kassirReport.isNull()) {
                    TpdScsReportKassir report(session);
                    report.Load(kassirReport);
                    if (!report.HasID())
                        throw EFWError(QStringLiteral("Ошибка. Билет невключен в отчет кассира"));
                    if (report.FrNum().isEmpty()) {
                        report.SetFrNum(client.FrNumber);
                        report.Save();
                    }
                }
            } catch (const EIdConnClosedGracefully &) {
                session->Rollback();
                throw EFWError(QStringLiteral("Ошибка соединения. Перезапустите сервер"));
            } catch (const std::exception &e) {
                session->Rollback();
                throw EFWError(QStringLiteral("Операция печати чека прекращена.\r\n") + ExceptionMessage(e));
            }
        }
    }
    PrintFinCheckFiscal(session, owner, silent, checkId);
    TpdFinCheck check(session);
    check.Load(checkId);
    // Another client of the registrar may have printed in between: the tickets follow the
    // number the receipt really took.
    const int printed = recordedCheckNum(session, checkId);
    if (stamped != 0 && printed != 0 && printed != stamped) {
        payTickets(session, &check, printed);
        session->Commit();
    }
    try {
        check.CloseDoc();
        session->Commit();
    } catch (const std::exception &e) {
        session->Rollback();
        throw EFWError(QStringLiteral("Чек № %1 напечатан, но не закрыт: ").arg(printed) + ExceptionMessage(e));
    }
}

void PayFinCheckWithoutRegistrar(TDMSession *session, TObjectID checkId)
{
    if (FiscalMode())
        return;
    try {
        TpdFinCheck check(session);
        check.Load(checkId);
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
            report->Load(found->Item(0)->GetID());
        } else {
            report.reset(new TpdFinCheckReport(session));
            if (TpdMol *mol = GetCurrentMol(session)) {
                report->SetMolId(mol->GetID());
                report->SetPdrId(mol->GetPdrID());
            }
            report->SetDat(check.Dat());
            report->SetFlowProcessInID(reportProcess);
            report->SetStatus(1);
            report->SetNum(report->GetNextNum());
        }
        report->Save();
        check.SetFinCheckReportId(report->GetID());
        check.Save();
        session->Commit();
    } catch (const std::exception &e) {
        session->Rollback();
        throw EFWError(QStringLiteral("Операция оплаты прекращена.\r\n") + ExceptionMessage(e));
    }
}

TWebTicketReader &WebTicketReader(const QString &kind)
{
    static QHash<QString, TWebTicketReader> readers;
    return readers[kind];
}

void LoadWebTicket(TDMSession *session, const QString &kind, const QString &text, const QString &checkLineId)
{
    const QString k = kind.trimmed();
    if (k != QLatin1String("1") && k != QLatin1String("2"))
        return;
    if (text.trimmed().isEmpty())
        throw EFWError(QStringLiteral("Нет данных билета"));
    if (text.size() > MaxWebTicketChars)
        throw EFWError(QStringLiteral("Данные билета больше допустимого размера (%1 символов)").arg(MaxWebTicketChars));
    const TObjectID lineId = StrToID(checkLineId.trimmed());
    if (lineId.isNull())
        throw EFWError(QStringLiteral("Неверный номер строки чека: ") + checkLineId.left(20));
    TpdFinCheckLine line(session);
    line.Load(lineId);
    if (!line.HasID())
        throw EFWError(QStringLiteral("Не найдена строка чека ") + IDToStr(lineId));
    const TWebTicketReader &reader = WebTicketReader(k);
    if (!reader)
        throw EFWError(QStringLiteral("Загрузка билетов вида ") + k + QStringLiteral(" не подключена"));
    const TObjectID saleId = reader(session, text);
    TpdSaleSP sale(session);
    if (!saleId.isNull())
        sale.Load(saleId);
    if (!sale.HasID())
        throw EFWError(QStringLiteral("Билет не распознан"));
    line.SetSaleID(sale.GetID());
    line.SetSaleTable(QLatin1String(SaleTable));
    line.SetDat(sale.Dat());
    line.Save();
}
