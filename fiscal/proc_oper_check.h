// The finance check report apart from any window: the side bar's processes, the rules of adding
// and opening its checks, the checks before a Z report, the X and Z reports and the emergency
// close on the registrar, and the document operations through which the report adds its checks.
#pragma once

#include <functional>

#include <flow/flow_operations.h>

#include <core/base/fw_ids.h>

#include <QList>
#include <QString>

class TDMSession;
class TFormBaseSalesRegister;
class TpdFinCheckReport;
class TpdProcessIn;

// Settings.
extern const char *const FinCheckReportProcKey;    // "FIN_CHECK_REPORT": the report's business process
extern const char *const FinCheckOperKey;          // "FIN_CHECK_OPER" + n: processes of money operations
extern const char *const FinCheckOperNotCheckKey;  // "FIN_CHECK_OPER_NOT_CHECK" + n: without a receipt
extern const char *const ScsCheckMoneyRestKey;     // "SCS_CHECK_MONEY_REST": a Z needs zero rests
extern const char *const AutoLoadPrintCheckUserKey; // "AUTO_LOAD_PRINT_CHECK": user, else global

// A flag setting, the user's value first when user is set (else the global one): "true" (any
// case), "1" or "-1".
bool FinCheckReportFlag(TDMSession *session, const char *key, bool user);

// One item of a side-bar group: a business process and its name.
struct TFinCheckOperItem
{
    TObjectID ProcessId;
    QString Name;
};

// The group of a key: for n = 1, 2, … the setting key + n read as a process id, up to the first
// empty or zero value. An id that names no process ends the group; *missing then holds
// "Процесс <id> не найден!" (empty when every id was found).
QList<TFinCheckOperItem> FinCheckReportOperations(TDMSession *session, const QString &key, QString *missing);

// A money operation only while the shift is open; one without a receipt also after it for an
// administrator.
bool FinCheckReportMayAdd(TpdFinCheckReport *report, bool withoutReceipt, bool administrator);

// The dialog form of a check by the form name of its process: a finance check dialog the name
// holds, else otherwise.
QString FinCheckDialogForm(const QString &processForm, const QString &otherwise = QStringLiteral("TFormFinCheckDlg"));

// The refusal of a new report whose registrar and process have a report with the shift still
// open ("CreateByFrNumProc"); empty when none.
QString FinCheckReportOpenRefusal(TDMSession *session, const QString &frNum, TObjectID processId);

// "Нет чека по документам " CR and a line per check of the report that still needs a receipt
// ("CreateFinChecksIsPrinted"); empty when every check has one.
QString FinCheckReportUnprintedText(TDMSession *session, TObjectID reportId);

// "Остатки наличных денежных средств не равны 0!" and a line per currency with a rest
// ("CheckMoneyRest"); empty when every rest is zero.
QString FinCheckReportMoneyRestError(TDMSession *session, TObjectID reportId);

// The cashier's name of the report (empty without one).
QString FinCheckReportCashier(TpdFinCheckReport *report);

// In fiscal mode: the registrar's number asked, the rests text of the report built (not printed).
QString FinCheckReportRestsText(TFormBaseSalesRegister &client, TpdFinCheckReport *report);

// In fiscal mode: the X (z false) or Z report of the report's registrar, after its rests text is
// printed. A Z stores the shift's close time (none when the report failed) and the registrar
// number in the report, saves it and commits.
void FinCheckReportShiftReport(TFormBaseSalesRegister &client, TpdFinCheckReport *report, bool z);

// The close without the registrar: the rests of the report's registrar stamped with the close
// time (sums kept), the report's FrDat set and saved, the change-log row
// "-801 Аварийное закрытие смены. " + reason with condition "-801", committed. Nothing goes to
// the server.
void FinCheckReportEmergencyClose(TFormBaseSalesRegister &client, TpdFinCheckReport *report, const QString &reason);

// The document operations of the report's checks: a new check takes the item's process and the
// report; the check's dialog follows the process's form name.
class TProcOperCheck : public TProcOperationsDoc
{
public:
    TProcOperCheck() = default;
    ~TProcOperCheck() override;

    // The report the added checks go into.
    TObjectID ReportID;
    // The check dialog's form name for a process form name (FinCheckDialogForm unless set).
    std::function<QString(const QString &)> DialogForm;

    // An add takes the process of ProcessInID without a chooser.
    TpdProcessIn *GetProcessIn() override;
    // After the base made a new check: its report.
    TPDObject *GetDoc() override;
    QString GetFormName() override;
    void FreeDoc() override;

private:
    TpdProcessIn *m_chosen = nullptr;
};
