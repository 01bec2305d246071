// The finance check report's procedures.
#include "proc_oper_check.h"

#include "form_base_sales_register.h"

#include <finance/model/fin_check.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common.h>

#include <memory>

// Backs a cash report with queries that block or warn about an action, and with the steps that
// close a shift. The report's FrDat is the shared state: null means the shift is open, and both
// the Z report and the emergency close fill it from the client's ShiftCloseTime. The check
// functions return an empty string when there is no objection, otherwise the message text, and
// they change nothing. The closing functions drive the client, save the report and commit.
// TProcOperCheck ties each newly added check to its process and report.
const char *const FinCheckReportProcKey = "FIN_CHECK_REPORT";
const char *const FinCheckOperKey = "FIN_CHECK_OPER";
const char *const FinCheckOperNotCheckKey = "FIN_CHECK_OPER_NOT_CHECK";
const char *const ScsCheckMoneyRestKey = "SCS_CHECK_MONEY_REST";
const char *const AutoLoadPrintCheckUserKey = "AUTO_LOAD_PRINT_CHECK";

namespace {

// The code of the change-log rows of an emergency close.
const char *const EmergencyCode = "-801";

// A number of a query row as the system writes it.
QString numberText(const QVariant &value)
{
    return fwFloatToText(value.toDouble());
}

} // namespace

bool FinCheckReportFlag(TDMSession *session, const char *key, bool user)
{
    const QString name = QLatin1String(key);
    // Blanks around the stored value are ignored: " True " and "-1" count as set, while an empty
    // value or "yes" does not.
    const QString v = (user ? GetUserOrGlobalConstValue(session, name) : GetConstValue(session, name)).trimmed();
    return v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || v == QLatin1String("1")
           || v == QLatin1String("-1");
}

// Numbering must have no gaps: with values under key + 1, 2 and 4, the loop stops at 3 and returns
// two items, and 4 is not read.
QList<TFinCheckOperItem> FinCheckReportOperations(TDMSession *session, const QString &key, QString *missing)
{
    QList<TFinCheckOperItem> items;
    if (missing)
        missing->clear();
    for (int n = 1;; ++n) {
        const TObjectID id = StrToID(GetConstValue(session, key + QString::number(n)).trimmed());
        if (id.isNull())
            break;
        TpdProcessIn process(session);
        process.Load(id);
        if (!process.HasID()) {
            if (missing)
                *missing = QStringLiteral("Процесс ") + IDToStr(id) + QStringLiteral(" не найден!");
            // Items found before the unknown id are still returned, so a caller has to look at
            // *missing to notice the shortened group.
            break;
        }
        items << TFinCheckOperItem {id, process.Name()};
    }
    return items;
}

// With the shift closed both flags are needed: an administrator adding an operation with a receipt
// is refused, as is anyone else adding one without.
bool FinCheckReportMayAdd(TpdFinCheckReport *report, bool withoutReceipt, bool administrator)
{
    if (report->FrDat().isNull())
        return true;
    return withoutReceipt && administrator;
}

// The match is a case-sensitive substring test and the bare dialog name is returned, so text
// around it in the process's form name is dropped.
QString FinCheckDialogForm(const QString &processForm, const QString &otherwise)
{
    // the short names hold the full one: they are tested first
    for (const char *name : {"TFormFinCheckShortNotCheckDlg", "TFormFinCheckShortDlg", "TFormFinCheckDlg"})
        if (processForm.contains(QLatin1String(name)))
            return QLatin1String(name);
    return otherwise;
}

QString FinCheckReportOpenRefusal(TDMSession *session, const QString &frNum, TObjectID processId)
{
    // Values and parameter names pair up by position, so the two lists must keep the same order.
    // Only the presence of a row matters; its columns are not read.
    const QList<QVariantList> rows
        = FiscalQueryRows(session, &TpdFinCheckReport::staticMetaObject, QVariantList {frNum, processId.toDouble()},
                          QStringList {QStringLiteral("FrNum"), QStringLiteral("ProcID")},
                          QStringLiteral("CreateByFrNumProc"));
    if (rows.isEmpty())
        return QString();
    return QStringLiteral("Добавление отчета невозможно.\r\n Закройте смену в предыдущем отчете.");
}

QString FinCheckReportUnprintedText(TDMSession *session, TObjectID reportId)
{
    // fin_check_id, the check's line text, its number and its process's name
    const QList<QVariantList> rows
        = FiscalQueryRows(session, &TpdFinCheck::staticMetaObject, QVariantList {reportId.toDouble()},
                          QStringList {QStringLiteral("ReportID")}, QStringLiteral("CreateFinChecksIsPrinted"));
    if (rows.isEmpty())
        return QString();
    QString text = QStringLiteral("Нет чека по документам \r");
    // Every line ends in CR, the last one included, and column 0, the check's id, is left out of
    // the text.
    for (const QVariantList &row : rows)
        text += row.value(1).toString() + QStringLiteral(" № ") + numberText(row.value(2)) + QLatin1Char(' ')
                + row.value(3).toString() + QLatin1Char('\r');
    return text;
}

QString FinCheckReportMoneyRestError(TDMSession *session, TObjectID reportId)
{
    // the rest's id, its currency and its sum
    const QList<QVariantList> rows
        = FiscalQueryRows(session, &TpdFinCheck::staticMetaObject, QVariantList {reportId.toDouble()},
                          QStringList {QStringLiteral("ReportID")}, QStringLiteral("CheckMoneyRest"));
    QStringList lines;
    for (const QVariantList &row : rows)
        lines << QStringLiteral("Валюта ") + row.value(1).toString() + QStringLiteral(" сумма ") + numberText(row.value(2));
    if (lines.isEmpty())
        return QString();
    return QStringLiteral("Остатки наличных денежных средств не равны 0!\r\n") + lines.join(QStringLiteral("\r\n"));
}

QString FinCheckReportCashier(TpdFinCheckReport *report)
{
    // The && binds tighter than the ?:, so a null cashier id or a cashier that did not load both
    // give an empty name.
    return !report->MolId().isNull() && report->Mol() ? report->Mol()->GetName() : QString();
}

QString FinCheckReportRestsText(TFormBaseSalesRegister &client, TpdFinCheckReport *report)
{
    if (!FiscalMode())
        return QString();
    // Must come before the text is built, because it fills the FrNumber passed on the next line.
    client.GetRegisterNum();
    return client.BuildRestsText(client.FrNumber, FinCheckReportCashier(report), report->GetID(), report->Dat());
}

void FinCheckReportShiftReport(TFormBaseSalesRegister &client, TpdFinCheckReport *report, bool z)
{
    if (!FiscalMode())
        return;
    TDMSession *session = report->GetSession();
    bool cancel = false;
    NotifyProgress(session, z ? QStringLiteral("Печать Z-отчета") : QStringLiteral("Печать X-отчета"), 0, cancel, 0);
    // The order matters: the number is asked first because PrintRests and SetFrNum use it, and the
    // rests are printed before the report because a successful Z zeroes them.
    client.GetRegisterNum();
    client.PrintRests(client.FrNumber, FinCheckReportCashier(report), report->GetID(), report->Dat());
    TpdMol *mol = GetCurrentMol(session);
    client.ShiftReport(mol && mol->HasID() ? mol->GetName() : QString(), report->GetID(), z);
    if (!z)
        return;
    // ShiftReport shows its own failures and does not raise them, so these lines also run after a
    // failed Z; a null close time then leaves the report counted as open.
    report->SetFrDat(client.ShiftCloseTime);
    report->SetFrNum(client.FrNumber);
    report->Save();
    session->Commit();
}

void FinCheckReportEmergencyClose(TFormBaseSalesRegister &client, TpdFinCheckReport *report, const QString &reason)
{
    TDMSession *session = report->GetSession();
    // The number comes from the saved report and not from GetRegisterNum, since the registrar is
    // not contacted here. It must be set before the rests are closed.
    client.FrNumber = report->FrNum();
    client.EmergencyCloseRests(TObjectID());
    report->SetFrDat(client.ShiftCloseTime);
    // stored with the stamped rests, so that the report never shows open a shift closed here
    report->Save();
    report->WriteLog(1, QLatin1String(EmergencyCode) + QStringLiteral(" Аварийное закрытие смены. ") + reason,
                     QLatin1String(EmergencyCode), 1);
    // EmergencyCloseRests leaves the commit to its caller, so this one comes last, after the
    // rests, the report and the log row. An exception in any earlier step skips it.
    session->Commit();
}

// --- TProcOperCheck ------------------------------------------------------------------------------

TProcOperCheck::~TProcOperCheck()
{
    delete m_chosen;
}

// The process is loaded once and kept, so a ProcessInID changed later takes effect only after
// FreeDoc. The object stays owned by this class; callers must not delete it.
TpdProcessIn *TProcOperCheck::GetProcessIn()
{
    if (Operation != FlowOp::Add || ProcessInID.isNull())
        return TProcOperationsDoc::GetProcessIn();
    if (!m_chosen) {
        m_chosen = new TpdProcessIn(session());
        m_chosen->Load(ProcessInID);
    }
    return m_chosen;
}

TPDObject *TProcOperCheck::GetDoc()
{
    // Read before the base call, which may create the document. Later calls find m_doc set and do
    // not assign the report again, so ReportID has to be set before the first call.
    const bool made = !m_doc;
    TPDObject *doc = TProcOperationsDoc::GetDoc();
    if (made && Operation == FlowOp::Add)
        if (auto *check = qobject_cast<TpdFinCheck *>(doc)) {
            check->SetFinCheckReportId(ReportID);
            check->Save();
        }
    return doc;
}

QString TProcOperCheck::GetFormName()
{
    const QString form = GetProcessIn()->Form();
    // A DialogForm that is set replaces the default mapping entirely, including its fallback name.
    return DialogForm ? DialogForm(form) : FinCheckDialogForm(form);
}

void TProcOperCheck::FreeDoc()
{
    TProcOperationsDoc::FreeDoc();
    delete m_chosen;
    // Reset so that the next GetProcessIn loads afresh and the destructor does not delete the same
    // object twice.
    m_chosen = nullptr;
}
