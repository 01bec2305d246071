// The shared set-up of the ticket office's window tests: the classes registered, the named SQL
// folders loaded and the reference rows most of them need (the agency and its cashier, the kinds
// of payment, operation and tax, what a fiscal check of a ticket needs), the cashier of the day,
// the user's answers in the ticket dialogs' tests and their environment dropped. Each program
// inserts its own rows beside these.
#pragma once

#include <core/base/fw_messages.h>
#include <core/system/sys_pd_routines.h>

#include <QList>
#include <QPushButton>
#include <QStringList>

#include <functional>

class TDMSession;
class QWidget;
class TFiscalSimulator;

namespace zelmar::testing {

class FiscalWindowsFixture;
class ListFormFixture;

// The ids of the shared reference rows.
namespace ScsOfficeIds {
constexpr int National = 9901;
constexpr int Usd = 9902;
constexpr int PayCash = 9601;
constexpr int OpSale = 9701;
constexpr int Mol = 9501;
constexpr int Kassir = 9661;
} // namespace ScsOfficeIds

// The shared reference rows (UTF-8), each list in the order it is to be inserted.
namespace ScsOfficeRows {
// The agency 9401 with its fiscal cash desk 9451, the cashier Иванова (employee 9501, person
// 9551) and the flow type "Приход" 9801.
extern const QList<const char *> Agency;
// A second cashier of the cash desk: Петрова (employee 9502, person 9552).
extern const QList<const char *> SecondCashier;
// What a fiscal check of a ticket needs: the check numerator 8001 (at 40), the report numerator
// 8003 (at 3), the cashier report process 7010, the check report process 7003 (numbered by 8003),
// the sale check process 7020 (numbered by 8001) and the kind of sale checks 7101.
extern const QList<const char *> SaleCheck;
// USD 9902 rounded to cents.
extern const char *const Usd;
// Cash 9601, printed on the registrar.
extern const char *const PayCash;
// The sale 9701 (code 1).
extern const char *const OpSale;
// The fuel charge YQ 9651.
extern const char *const FuelTax;
// The open cashier report 9661 of the employee 9501 (number 1), of today only.
extern const char *const CashierReportOfToday;
} // namespace ScsOfficeRows

// The named SQL folders of the fiscal ticket tests: reference books, flow, finance model, sales
// model, sales reports, fiscal and the office's own.
extern const QStringList ScsOfficeSqlFolders;

// The system, common, reference book, flow and sales model classes registered, then more (a
// program's own), then the ticket office's.
void RegisterScsOfficeTestClasses(const std::function<void()> &more = {});
// The sales model and the ticket office classes: what the office's tests register beside the
// fiscal fixture's.
void RegisterScsOfficeModelClasses();
// The rows executed in order in the fixture's working session, not committed.
void ExecScsOfficeRows(ListFormFixture &fixture, const QList<const char *> &rows);
// A fresh environment of the fixture: the classes registered (more as above), the named SQL of
// the folders (below the source tree) loaded, the rows inserted and committed. False when the
// database could not be made (the reason in env's errorString).
bool MakeScsOfficeEnv(ListFormFixture &fixture, const QStringList &sqlFolders, const QList<const char *> &rows,
                      const std::function<void()> &more = {});
// The same on the fiscal fixture's environment (its currencies BYR 9901 and USD 9902 first): the
// sales model and ticket office classes registered, the named SQL of ScsOfficeSqlFolders loaded,
// the rows inserted and committed.
bool MakeScsOfficeFiscalEnv(FiscalWindowsFixture &fixture, const QList<const char *> &rows);
// The national currency BYR 9901, today's work date and the accountable person of the employee
// 9501 as the current one; not committed.
void SetScsCashierOfToday(TDMSession *session);
// The agency 9401 as the current organisation; not committed.
void SetScsAgencyAsCurrentOrg(TDMSession *session);

// Shows the dialog, activates it and waits until it is exposed (a warning when it is not).
void ShowScsDialog(QWidget *dialog);
// The payment buttons a ticket dialog shows, in order and comma-joined: "opl" ("opl-disabled"
// when it is off), "chk" and "copy".
template <class Dialog>
QString ShownPayButtons(const Dialog *dialog)
{
    QStringList seen;
    if (dialog->btOpl->isVisible())
        seen << (dialog->btOpl->isEnabled() ? QStringLiteral("opl") : QStringLiteral("opl-disabled"));
    if (dialog->btnPrintChk->isVisible())
        seen << QStringLiteral("chk");
    if (dialog->btnChkCopy->isVisible())
        seen << QStringLiteral("copy");
    return seen.join(QLatin1Char(','));
}
// How many commands of the number the registrar received.
int ScsCommandCount(const TFiscalSimulator &sim, int number);

// What the ticket dialogs' tests keep of the user's side: the messages shown and the office's
// warnings in messages, the questions answered with yes (a test may set it to false).
class ScsOfficeDialogAnswers
{
public:
    // No check register factory, the fiscal and the office windows registered, the office's
    // warnings kept in messages.
    void registerDialogWindows();
    // messages emptied, yes set, the messages shown and the questions answered from here on.
    void captureAnswers();
    // The previous message and question handlers back.
    void releaseAnswers();

    QStringList messages;
    bool yes = true;

private:
    TShowMessageHandler m_previousMessages;
    TAskYesNoHandler m_previousAsk;
};

// The environment of a ticket dialog's test dropped: the fiscal mode off, the registrar stopped,
// the client's server and check register factory cleared, the office's hooks reset and its
// windows unregistered.
void DropScsOfficeDialogEnv(ListFormFixture &fixture, TFiscalSimulator &sim);

} // namespace zelmar::testing
