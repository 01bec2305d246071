// Short checks on the registrar.
#include "fin_check_cash.h"

#include "form_base_sales_register.h"

#include <finance/model/fin_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <flow/flow_doc_log.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_type.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common.h>

#include <memory>

namespace {

// The check's sum with its sign: negative for the outgoing flow type.
double signedSum(TDMSession *session, TpdFinCheck *check)
{
    // Both public functions call this first, so a missing currency or a zero sum stops them before
    // the registrar is contacted or a record is changed.
    if (check->CurrencyId().isNull())
        throw EFWError(QStringLiteral("Не заполнена валюта"));
    const double sum = check->GetLinesPsum();
    if (sum == 0)
        throw EFWError(QStringLiteral("Не заполнена сумма"));
    // A setting that does not read as a number counts as 0, the same value typeCode gets for a
    // check without a process or flow type.
    double outType = 0;
    if (!fwTextToFloat(GetConstValue(session, QStringLiteral("KodOutType")), &outType))
        outType = 0;
    TpdProcessIn *process = check->FlowProcessIn();
    const double typeCode = process && process->FlowType() ? process->FlowType()->Kod() : 0;
    // The flow type is tested again because 0 can mean both "no type" and an unreadable setting;
    // without the test a check with no type would then turn negative. With lines of 150 in total,
    // an outgoing check gives -150 and another one 150.
    return typeCode == outType && process && process->FlowType() ? -sum : sum;
}

// The same id is used to search for reports and to fill new ones, so after a change of the setting
// the reports made under the old process are no longer found.
TObjectID reportProcess(TDMSession *session)
{
    return StrToID(GetConstValue(session, QStringLiteral("FIN_CHECK_REPORT")));
}

// Runs the CreateByFrNumProc query of the report class and tries to fetch one row into a throwaway
// object; only whether a row came matters, its values are not used.
bool openReportExists(TDMSession *session, const QString &frNum, TObjectID process)
{
    OpenSQLFile(session, &TpdFinCheckReport::staticMetaObject, nullptr, QVariantList {frNum, process.toDouble()},
                QStringList {QStringLiteral("FrNum"), QStringLiteral("ProcID")}, QStringLiteral("CreateByFrNumProc"));
    TpdFinCheckReport probe(session);
    return GetDMObject(session, &TpdFinCheckReport::staticMetaObject, false)->FetchNext(&probe);
}

// The day's check report of the registrar, made when there is none and no earlier one is open.
std::unique_ptr<TpdFinCheckReport> dayReport(TDMSession *session, TpdFinCheck *check, const QString &frNum)
{
    const TObjectID process = reportProcess(session);
    // The search goes by the check's date, not by today's, and a report that is found is returned
    // unchanged.
    std::unique_ptr<TpdFinCheckReport> report(TpdFinCheckReport::CreateByDatFrNumProc(session, check->Dat(), frNum, process));
    if (report)
        return report;
    // Reached only when the check's date has no report, so a row found here means that a new
    // report may not be started yet.
    if (openReportExists(session, frNum, process))
        throw EFWError(QStringLiteral("Добавление отчета невозможно.\r\n Закройте смену в предыдущем отчете."));
    report.reset(new TpdFinCheckReport(session));
    // Without a current TpdMol the report is still made, with these two fields left unset.
    if (TpdMol *mol = GetCurrentMol(session)) {
        report->SetMolId(mol->GetID());
        report->SetPdrId(mol->GetPdrID());
    }
    report->SetDat(check->Dat());
    report->SetFlowProcessInID(process);
    report->SetStatus(1);
    report->SetNum(report->GetNextNum());
    report->SetFrNum(frNum);
    report->SetFrOpenDat(TDateTime::now());
    // A new report is returned unsaved; the caller has to save it before the check is linked to
    // it.
    return report;
}

std::unique_ptr<TFormBaseSalesRegister> newClient(TDMSession *session, QObject *owner, TpdFinCheck *check)
{
    auto client = std::make_unique<TFormBaseSalesRegister>(session, owner);
    // The server has to be set before the number is asked; the callers then read FrNumber to find
    // the report.
    client->SetServer(FinFiscalServer().host, FinFiscalServer().port);
    client->GetRegisterNum();
    client->PayKind = 1;
    client->CurrencyCode = check->Currency() ? check->Currency()->Kod() : QString();
    return client;
}

// The check closed through its process, back in status 1, saved and committed.
void closeCheck(TDMSession *session, TpdFinCheck *check)
{
    check->CloseDoc();
    check->SetStatus(1);
    check->Save();
    session->Commit();
}

QString operatorName(TDMSession *session)
{
    TpdMol *mol = GetCurrentMol(session);
    return mol ? mol->GetName() : QString();
}

} // namespace

void PrintCashInOutCheck(TDMSession *session, QObject *owner, TpdFinCheck *check, const QString &remark)
{
    if (!FiscalMode())
        return;
    try {
        const double sum = signedSum(session, check);
        std::unique_ptr<TFormBaseSalesRegister> client = newClient(session, owner, check);
        std::unique_ptr<TpdFinCheckReport> report = dayReport(session, check, client->FrNumber);
        // The report is saved before the check takes its id. Neither is committed here, so a
        // failure up to the receipt undoes both together.
        report->Save();
        check->SetFinCheckReportId(report->GetID());
        check->Save();
        TpdFlowDocLog::AddDocLog(check, 12, QString());
        // The receipt; its record commits the report and the check with it.
        client->CashInOut(operatorName(session), QStringLiteral("Shablon.txt"), check->GetID(), TObjectID(), remark,
                          check->CoursePay(), sum, QStringLiteral("Shablon1.txt"));
    } catch (const EIdConnClosedGracefully &) {
        // The lost connection is caught ahead of std::exception to give its own message instead of
        // the general one below.
        session->Rollback();
        throw EFWError(QStringLiteral("Ошибка соединения. Перезапустите сервер"));
    } catch (const std::exception &e) {
        session->Rollback();
        throw EFWError(QStringLiteral("Операция печати чека прекращена.\r\n") + ExceptionMessage(e));
    }
    // A separate try, because the receipt is already printed: the rollback undoes only the
    // unfinished close, and the message must not say that printing was stopped.
    try {
        closeCheck(session, check);
    } catch (const std::exception &e) {
        session->Rollback();
        throw EFWError(QStringLiteral("Квитанция напечатана и включена в кассовый отчет, но не проведена.\r\n")
                       + ExceptionMessage(e));
    }
}

void RecordCheckWithoutReceipt(TDMSession *session, QObject *owner, TpdFinCheck *check)
{
    if (!FiscalMode())
        return;
    try {
        const double sum = signedSum(session, check);
        std::unique_ptr<TFormBaseSalesRegister> client = newClient(session, owner, check);
        // Unlike dayReport, this makes no report: without one for the check's date, this registrar
        // and this process, the operation is refused.
        std::unique_ptr<TpdFinCheckReport> report(
            TpdFinCheckReport::CreateByDatFrNumProc(session, check->Dat(), client->FrNumber, reportProcess(session)));
        if (!report)
            throw EFWError(QStringLiteral("Данная операция доступна только в кассовом отчете ФР№") + client->FrNumber);
        report->Save();
        check->SetFinCheckReportId(report->GetID());
        check->Save();
        TpdFlowDocLog::AddDocLog(check, 11, QString());
        client->RecordWithoutCheck(check->GetID(), TObjectID(), check->CoursePay(), sum);
        // Closing shares the try with the recording, as there is no printed receipt to account
        // for; a failure in either gives the same message.
        closeCheck(session, check);
    } catch (const std::exception &e) {
        session->Rollback();
        throw EFWError(QStringLiteral("Операция записи в фискальную таблицу отменена.\r\n") + ExceptionMessage(e));
    }
}
