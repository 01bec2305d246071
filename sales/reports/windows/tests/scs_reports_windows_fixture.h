// The shared set-up of the sales reports' window tests: a database of the list-form fixture
// with the classes of the sales model, reports and importers and the reports' windows
// registered, the named SQL loaded and the reference rows both programs need; settlement-file
// lines written from the HOT format; typing into widgets as a user does.
#pragma once

#include <forms/tests/list_form_fixture.h>

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace zelmar::testing {

// The ids of the shared reference rows.
namespace ScsReportsIds {
constexpr int Usd = 9881;
constexpr int Eur = 9882;
constexpr int OpSale = 9861;
constexpr int OpRefund = 9862;
constexpr int Type555 = 9851;
constexpr int Type628 = 9853;
// The pay types 2 "CC" and 5 "IN" (the ids a list of pay ids names), 3 "BT", the cash "CA".
constexpr int PayCard = 2;
constexpr int PayBank = 3;
constexpr int PayIn = 5;
constexpr int PayCash = 9883;
// The agency (code BY77777, as the settlement files' office) and its contract.
constexpr int Agency = 9884;
constexpr int Contract = 9890;
} // namespace ScsReportsIds

// The reference rows (UTF-8) in the order they are inserted: currencies, operation and blank
// types, pay types (with those the settlement file needs), the agency with its auto-load
// validator and contract, the airline 555, airports and what a sale needs.
extern const QList<const char *> ScsReportsRows;

// A fresh environment: the classes registered, the named SQL of the reference books, flow,
// finance, sales model and sales reports loaded, the rows inserted and committed; false when
// the database could not be made (the reason in env's errorString).
bool MakeScsReportsEnv(ListFormFixture &fixture, const QList<const char *> &rows = ScsReportsRows);

// Types the text key by key, letters outside Latin-1 as the key events of their text.
void TypeScsText(QWidget *widget, const QString &text);

// One ticket sale of a settlement file: transaction number, ticket number (airline code and
// ten digits), the date of issue (YYMMDD) and the total in EUR cents, paid cash.
struct TBspTestSale
{
    int number = 1;
    QString document = QStringLiteral("5554212345678");
    QString date = QStringLiteral("240115");
    int totalCents = 10500;
};
// The lines of a settlement file of airline 555, period ending 31.01.2024, one office block of
// the agency BY77777 in EUR with the sales.
QStringList BspTestFileLines(const QList<TBspTestSale> &sales);
// Writes the lines (CR LF) into the file; false when it cannot be written.
bool WriteBspTestFile(const QString &path, const QStringList &lines);

} // namespace zelmar::testing
