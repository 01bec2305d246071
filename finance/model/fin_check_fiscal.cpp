// Fiscal receipts of finance checks.
#include "fin_check_fiscal.h"

#include "fin_check.h"
#include "fin_pay.h"
#include "fin_pd_fiscal_operations.h"

#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_type.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/system/sys_common.h>

#include <exception>
#include <memory>

namespace {

// Prints a finance check on the fiscal registrar and ties the receipt to database rows. Both print
// functions build their job through prepare and run inside GuardedFiscalPrint, which turns a
// failure into a rollback and a readable error. For a receipt, the payments, the day report and
// the check are saved first, then the receipt is paid and closed, and the commit follows outside
// the guard. A second stage works on a freshly loaded check and runs the caller's later steps. The
// factory and the server settings must be filled in before a print starts.
const char *const FirstTemplate = "Shablon.txt";
const char *const SecondTemplate = "Shablon1.txt";

// The receipt window of the check, pointed at the server and told the registrar's numbers.
struct TPrintJob
{
    // Declared before the window so that it is destroyed after it: the window is handed this check
    // through LoadCheck.
    std::unique_ptr<TpdFinCheck> check;
    std::unique_ptr<TFinCheckRegister> window;
    int kind = 1;
    QString operatorName;
};

// Loads the check and readies the window in a fixed order. It is called inside GuardedFiscalPrint,
// so whatever it throws reaches the user with the guard's text and after a rollback.
TPrintJob prepare(TDMSession *session, QObject *owner, TObjectID checkId)
{
    TPrintJob job;
    job.check.reset(new TpdFinCheck(session));
    job.check->Load(checkId);
    // Calling an empty std::function would throw a bare bad_function_call; testing it first lets
    // an uninstalled client and a factory that returned nothing end in the same clear error.
    if (FinCheckRegisterFactory())
        job.window = FinCheckRegisterFactory()(owner);
    if (!job.window)
        throw EFWError(QStringLiteral("Фискальный клиент не подключен"));
    // The server must be set before the next call, which asks the registrar for FrNumber and
    // NextCheckNum; the report search and the stamping rely on both.
    job.window->SetServer(FinFiscalServer().host, FinFiscalServer().port);
    job.window->GetRegisterNum();
    double outType = 0;
    // An unreadable constant is put back to 0, so the comparison below doesn't depend on what a
    // failed conversion left behind.
    if (!fwTextToFloat(GetConstValue(session, QStringLiteral("KodOutType")), &outType))
        outType = 0;
    TpdProcessIn *process = job.check->FlowProcessIn();
    const double typeCode = process && process->FlowType() ? process->FlowType()->Kod() : 0;
    // With a constant of 5, a process type with code 5 gives kind 3 and one with code 7 gives kind
    // 1.
    job.kind = typeCode == outType ? 3 : 1;
    job.window->CurrencyCode = job.check->Currency() ? job.check->Currency()->Kod() : QString();
    if (TpdMol *mol = GetCurrentMol(session))
        job.operatorName = mol->GetName();
    return job;
}

} // namespace

// Rolls back before throwing, so the caller gets the error with the session's work already undone.
// Handlers are tried in order, so the one for the closed connection stands before the general one
// to keep its own message.
void GuardedFiscalPrint(TDMSession *session, const std::function<void()> &body)
{
    try {
        body();
    } catch (const EIdConnClosedGracefully &) {
        session->Rollback();
        throw EFWError(QStringLiteral("Ошибка соединения. Перезапустите сервер"));
    } catch (const std::exception &e) {
        session->Rollback();
        throw EFWError(QStringLiteral("Операция печати чека прекращена.\r\n") + ExceptionMessage(e));
    }
}

// Returns a reference so that the registrar client can assign its maker. The local static is
// created on the first call, so start-up code may use it whatever the order of initialisation.
TFinCheckRegisterFactory &FinCheckRegisterFactory()
{
    static TFinCheckRegisterFactory factory;
    return factory;
}

TFinFiscalServer &FinFiscalServer()
{
    static TFinFiscalServer server;
    return server;
}

// Outside fiscal mode it returns at once, so none of the caller's steps run either,
// CloseAfterCommit included.
void PrintFinCheckFiscal(TDMSession *session, QObject *owner, bool withoutDialog, TObjectID checkId,
                         const TFinCheckPrintSteps &steps)
{
    if (!FiscalMode())
        return;
    // Both numbers live outside the lambda because they are needed after the job and its window
    // are gone: printed for the error texts, stamped to notice that the receipt took another
    // number.
    int printed = 0;
    int stamped = 0;
    GuardedFiscalPrint(session, [&] {
        TPrintJob job = prepare(session, owner, checkId);
        TpdFinCheck *check = job.check.get();
        TFinCheckRegister *window = job.window.get();
        window->OpenReceipt(job.operatorName, QLatin1String(FirstTemplate), job.kind, QLatin1String(SecondTemplate));
        window->LoadCheck(check);
        // Cancelling is raised as an error on purpose: the guard then rolls back, and nothing has
        // been stamped yet.
        if (!withoutDialog && !window->ShowModal())
            throw EFWError(QStringLiteral("Отмена"));

        // Remembers the number that the lines are about to receive, for comparison after the
        // commit.
        stamped = window->NextCheckNum;
        for (int i = 0; i < check->Lines()->Count(); ++i) {
            TpdFinCheckLine *line = check->Line(i);
            if (line->SaleID().isNull())
                continue;
            // Payments are stamped here; lines of other tables go to the caller's step, which may
            // be absent. Lines without a SaleID were skipped above, and a payment whose row can't
            // be loaded is skipped below.
            if (line->SaleTable().compare(QLatin1String("FIN_PAY"), Qt::CaseInsensitive) != 0) {
                if (steps.OtherLine)
                    steps.OtherLine(line, window->NextCheckNum);
                continue;
            }
            std::unique_ptr<TpdFinPay> pay(new TpdFinPay(session));
            pay->Load(line->SaleID());
            if (!pay->HasID())
                continue;
            pay->SetAddNum(QString::number(window->NextCheckNum));
            pay->SetAddDat(check->Dat());
            pay->Save();
        }

        const TObjectID reportProcess = StrToID(GetConstValue(session, QStringLiteral("FIN_CHECK_REPORT")));
        // The day report is looked up by check date, registrar number and process. One that exists
        // is reused as it is; the fields below are filled for a new one alone.
        std::unique_ptr<TpdFinCheckReport> report(
            TpdFinCheckReport::CreateByDatFrNumProc(session, check->Dat(), window->FrNumber, reportProcess));
        if (!report) {
            if (steps.OpenShiftTest) {
                std::unique_ptr<TPDList> open(TPDList::CreateBySQLFile(
                    &TpdFinCheckReportList::staticMetaObject, session, &TpdFinCheckReport::staticMetaObject,
                    QVariantList {window->FrNumber, reportProcess.toDouble()},
                    QStringList {QStringLiteral("FrNum"), QStringLiteral("ProcID")}, QStringLiteral("CreateByFrNumProc")));
                // The payments stamped above are already saved, but not committed, so this refusal
                // undoes them through the guard's rollback.
                if (open->Count() > 0)
                    throw EFWError(QStringLiteral("Добавление отчета невозможно.\r\n Закройте смену в предыдущем отчете."));
            }
            report.reset(new TpdFinCheckReport(session));
            if (TpdMol *mol = GetCurrentMol(session)) {
                report->SetMolId(mol->GetID());
                if (steps.ShiftOpening)
                    report->SetPdrId(mol->GetPdrID());
            }
            if (steps.ShiftOpening)
                report->SetFrOpenDat(TDateTime::now());
            report->SetDat(check->Dat());
            report->SetFlowProcessInID(reportProcess);
            report->SetStatus(1);
            report->SetNum(report->GetNextNum());
            report->SetFrNum(window->FrNumber);
        }
        double paid = 0;
        if (!withoutDialog) {
            if (!fwTextToFloat(window->Cash, &paid))
                paid = 0;
        } else {
            // Without the dialog nobody typed an amount: an accepted sum of 500 is used as it
            // stands, and an accepted sum of 0 is replaced by the total of the lines.
            paid = check->Accepted() != 0 ? check->Accepted() : check->GetLinesPsum();
        }
        // Saved before the check, so that the check refers to a report row that is already
        // written.
        report->Save();
        // The check joins the report before the receipt is printed, so that nothing that can
        // fail is left for after the print.
        check->SetFinCheckReportId(report->GetID());
        check->Save();
        if (steps.BeforeReceipt)
            steps.BeforeReceipt(window);

        const int lines = check->Lines()->Count();
        // The last line stands for the sale in the fiscal record; a check without lines passes an
        // empty table name and a null id.
        TpdFinCheckLine *last = lines > 0 ? check->Line(lines - 1) : nullptr;
        window->PayAndCloseReceipt(last ? last->SaleTable() : QString(), false, last ? last->SaleID() : TObjectID(),
                                   check->GetID(), report->GetID(), paid);
        printed = window->NextCheckNum;
    });
    // Kept out of GuardedFiscalPrint because the receipt is on paper by now: the rollback undoes
    // the rows alone, and the message has to tell the user that the receipt exists.
    try {
        session->Commit();
    } catch (const std::exception &e) {
        session->Rollback();
        throw EFWError(QStringLiteral("Чек № %1 напечатан, но не записан в базу данных. ").arg(printed)
                       + ExceptionMessage(e));
    }
    if (!steps.OtherLine && !steps.CloseAfterCommit)
        return;
    TpdFinCheck check(session);
    check.Load(checkId);
    try {
        // Another client of the registrar may have printed in between: the lines follow the
        // number the receipt really took.
        std::unique_ptr<TPDList> operations(TPDList::CreateBySQLFile(
            &TpdFiscalOperationsList::staticMetaObject, session, &TpdFiscalOperations::staticMetaObject,
            QVariantList {IDToStr(checkId)}, QStringList {QStringLiteral("FinCheckID")},
            QStringLiteral("CreateByFinCheckID")));
        // The number stored in the check's first fiscal operation, or 0 when none is recorded, in
        // which case the lines keep what they have.
        const int taken = operations->Count() > 0 ? static_cast<TpdFiscalOperations *>(operations->Item(0))->NumCheck() : 0;
        // If the lines were given 120 and the operation holds 121, OtherLine runs again with 121;
        // if it holds 120, nothing is rewritten.
        if (steps.OtherLine && taken != 0 && taken != stamped) {
            printed = taken;
            for (int i = 0; i < check.Lines()->Count(); ++i) {
                TpdFinCheckLine *line = check.Line(i);
                if (!line->SaleID().isNull() && line->SaleTable().compare(QLatin1String("FIN_PAY"), Qt::CaseInsensitive) != 0)
                    steps.OtherLine(line, taken);
            }
            // Committed apart from the closing, so that a failure in CloseDoc doesn't take the
            // corrected numbers back.
            session->Commit();
        }
        if (steps.CloseAfterCommit) {
            check.CloseDoc();
            session->Commit();
        }
    } catch (const std::exception &e) {
        session->Rollback();
        throw EFWError(QStringLiteral("Чек № %1 напечатан, но не закрыт: ").arg(printed) + ExceptionMessage(e));
    }
}

// Goes through the recorded operations with a single window. A check with no operations prints
// nothing, though prepare still contacts the registrar.
void PrintFinCheckCopyFiscal(TDMSession *session, QObject *owner, TObjectID checkId)
{
    if (!FiscalMode())
        return;
    GuardedFiscalPrint(session, [&] {
        TPrintJob job = prepare(session, owner, checkId);
        TpdFinCheck *check = job.check.get();
        TFinCheckRegister *window = job.window.get();
        std::unique_ptr<TPDList> operations(TPDList::CreateBySQLFile(
            &TpdFiscalOperationsList::staticMetaObject, session, &TpdFiscalOperations::staticMetaObject,
            QVariantList {IDToStr(checkId)}, QStringList {QStringLiteral("FinCheckID")},
            QStringLiteral("CreateByFinCheckID")));
        for (int i = 0; i < operations->Count(); ++i) {
            auto *operation = static_cast<TpdFiscalOperations *>(operations->Item(i));
            // Replaces the upcoming number, fetched by prepare, with the recorded one, so the copy
            // carries the number of its original.
            window->NextCheckNum = operation->NumCheck();
            window->OpenDocumentDirect(job.operatorName, QLatin1String(FirstTemplate), job.kind, operation->NumCheck(),
                                       QLatin1String(SecondTemplate));
            window->LoadCheck(check);
            window->PayAndCloseReceipt(QString(), true, check->GetID(), check->FinCheckTypeId(), TObjectID(), 0);
        }
    });
}
