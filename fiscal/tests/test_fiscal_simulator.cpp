// The fiscal registrar simulator spoken to by hand over the client's wire: its rules, when a
// document becomes fiscal, copies, the state file and the addresses it listens on.
#include "fiscal_test_wire.h"

#include <fiscal/simulator/fiscal_simulator.h>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

using zelmar::testing::SendFiscal;

namespace {

// The codes go with the type passed to command 6: the tests use 2 for the cashier, 3 for the
// administrator and 4 for the programmer. The right code with another type is refused with -25.
const QString Cashier = QStringLiteral("4082957");
const QString Admin = QStringLiteral("6193048");
const QString Programmer = QStringLiteral("7305186");

// One command of the wire protocol with its arguments, in the order in which they are sent.
struct TStep
{
    int command;
    QVariantList args;
};

// Arguments of command 6. The name at the end is the one the journal later shows as the user of a
// document.
QVariantList login(const QString &code, int type)
{
    return {code, type, QStringLiteral("Иванов")};
}

// Arguments of command 8. The first one is the kind of document: 1 is the sale here, and the tests
// below use 3 for a refund, 9 for a deposit and 10 for a withdrawal.
const QVariantList Open {1, 0, QStringLiteral("Shablon.txt"), QStringLiteral("Shablon1.txt")};
// Arguments of command 9. The price travels as text with a decimal comma; "1234.5" and "1 234" are
// refused with -3.
QVariantList item(const QString &price) { return {1, 1, price, QStringLiteral("1"), QStringLiteral("Билет"), QString()}; }
// Arguments of command 21: cash first, then card, with the remaining three amounts left at zero.
QVariantList pay(const QString &cash, const QString &card = QStringLiteral("0"))
{
    return {cash, card, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")};
}

class FiscalSimulatorTest : public ::testing::Test
{
protected:
    void SetUp() override { start(); }
    // Replaces the simulator by a fresh one, so a test may call it again in its middle. The state
    // file has to be set before Start for the kept state to be there afterwards. A failing
    // assertion leaves this function and not the calling test.
    void start()
    {
        sim.reset(new TFiscalSimulator);
        if (!stateFile.isEmpty())
            sim->SetStateFile(stateFile);
        ASSERT_TRUE(sim->Start());
        ASSERT_NE(sim->Port(), 0);
    }
    std::unique_ptr<TFiscalWire> wire()
    {
        std::unique_ptr<TFiscalWire> w(new TFiscalWire(QStringLiteral("127.0.0.1"), sim->Port(), 5000));
        w->Open();
        return w;
    }
    // Runs the steps on one connection; the codes of every step.
    QList<int> run(const QList<TStep> &steps, QStringList *lastReply = nullptr)
    {
        // The connection lasts for this call, while the simulator lives on: a document left open
        // by one run is still open in the next.
        auto w = wire();
        QList<int> codes;
        // Each step is handed the same lastReply, so the caller ends up with the reply of the last
        // one.
        for (const TStep &s : steps)
            codes << SendFiscal(*w, s.command, s.args, lastReply);
        return codes;
    }
    // The steps before a cashier's work. Command 1 comes first because it annuls an unpaid
    // document or closes a paid one left by an earlier run. The restart test drops the first two
    // steps with mid(2), since command 1 would annul the very document it wants to complete.
    QList<TStep> cashier() { return {{1, {}}, {7, {}}, {6, login(Cashier, 2)}}; }

    QString stateFile;
    std::unique_ptr<TFiscalSimulator> sim;
};

} // namespace

TEST_F(FiscalSimulatorTest, Rules)
{
    const QList<TStep> reg = cashier();
    // Each case names the code expected from its last step. With an item of 10,5 a payment of 10
    // gives -16, while 20 in cash or 10,5 by card gives 0. The "unregistered" cases send the
    // command without a registration and get -6; with the cashier registered but no document open,
    // 9, 12 and 21 give -11.
    const struct
    {
        const char *name;
        QList<TStep> steps;
        int expected;
    } cases[] = {
        {"wrong code", {{1, {}}, {7, {}}, {6, login(QStringLiteral("1111111"), 2)}}, -25},
        {"cashier code for the shift", {{1, {}}, {7, {}}, {6, login(Cashier, 3)}}, -25},
        {"8 unregistered", {{1, {}}, {8, Open}}, -6},
        {"9 unregistered", {{1, {}}, {9, item(QStringLiteral("5"))}}, -6},
        {"12 unregistered", {{1, {}}, {12, {QStringLiteral("SALE"), QStringLiteral("USD")}}}, -6},
        {"14 unregistered", {{1, {}}, {14, {QStringLiteral("5")}}}, -6},
        {"15 unregistered", {{1, {}}, {15, {QStringLiteral("5")}}}, -6},
        {"21 unregistered", {{1, {}}, {21, pay(QStringLiteral("5"))}}, -6},
        {"8 as administrator", {{1, {}}, {7, {}}, {6, login(Admin, 3)}, {8, Open}}, -6},
        {"9 without a document", reg + QList<TStep> {{9, item(QStringLiteral("5"))}}, -11},
        {"12 without a document", reg + QList<TStep> {{12, {QStringLiteral("SALE"), QStringLiteral("USD")}}}, -11},
        {"21 without a document", reg + QList<TStep> {{21, pay(QStringLiteral("5"))}}, -11},
        {"price with a point", reg + QList<TStep> {{8, Open}, {9, item(QStringLiteral("1234.5"))}}, -3},
        {"price with a group blank", reg + QList<TStep> {{8, Open}, {9, item(QStringLiteral("1 234"))}}, -3},
        {"paid below the total", reg + QList<TStep> {{8, Open}, {9, item(QStringLiteral("10,5"))}, {21, pay(QStringLiteral("10"))}}, -16},
        {"zero total", reg + QList<TStep> {{8, Open}, {21, pay(QStringLiteral("0"))}}, -14},
        {"withdrawal beyond the drawer",
         reg + QList<TStep> {{8, {10, 0, QStringLiteral("Shablon.txt"), QStringLiteral("Shablon1.txt")}}, {15, {QStringLiteral("1")}}},
         -17},
        {"copy of an unknown check",
         reg + QList<TStep> {{24, {1, 0, 77, QStringLiteral("Иванов"), QStringLiteral("FR-000001"), QStringLiteral("Shablon.txt"), QStringLiteral("Shablon1.txt")}}},
         -12},
        {"17 as cashier", reg + QList<TStep> {{17, {0}}}, -6},
        {"28 as cashier", reg + QList<TStep> {{28, {1, 2, 2026, 10, 0, 0}}}, -6},
        {"17 as administrator", {{1, {}}, {7, {}}, {6, login(Admin, 3)}, {17, {0}}}, 0},
        {"28 as programmer", {{1, {}}, {7, {}}, {6, login(Programmer, 4)}, {28, {1, 2, 2026, 10, 0, 0}}}, 0},
        {"unknown command", {{99, {}}}, -30},
        {"3 without a document", {{3, {}}}, 0},
        {"a paid sale", reg + QList<TStep> {{8, Open}, {9, item(QStringLiteral("10,5"))}, {21, pay(QStringLiteral("20"))}}, 0},
        {"card covers it", reg + QList<TStep> {{8, Open}, {9, item(QStringLiteral("10,5"))}, {21, pay(QStringLiteral("0"), QStringLiteral("10,5"))}}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A new simulator for each case, otherwise an open document, a shift or cash in the drawer
        // would carry over from the case before.
        start();
        const QList<int> codes = run(c.steps);
        EXPECT_EQ(codes.last(), c.expected);
        // The steps leading up to the last must succeed, so that the expected code belongs to the
        // tested command and not to an earlier refusal.
        for (int i = 0; i + 1 < codes.size(); ++i)
            EXPECT_EQ(codes[i], 0) << "step " << i;
    }
}

TEST_F(FiscalSimulatorTest, ADocumentOpensTheShiftAndAShiftOpenADayIsRefused)
{
    EXPECT_FALSE(sim->ShiftOpen());
    // No command for opening the shift is sent: opening the document does it.
    run(cashier() + QList<TStep> {{8, Open}});
    EXPECT_TRUE(sim->ShiftOpen());
    // Annuls the document left open by the run before; the shift stays open.
    run({{1, {}}});
    // Moves the opening of the shift 25 hours back, just past the allowed day, so the test need
    // not wait.
    sim->SetShiftOpenedAt(QDateTime::currentDateTime().addSecs(-25 * 3600));
    EXPECT_EQ(run(cashier() + QList<TStep> {{8, Open}}).last(), -9);
    // A Z report closes it; the next document opens a new one.
    run({{1, {}}, {7, {}}, {6, login(Admin, 3)}, {17, {1}}});
    EXPECT_FALSE(sim->ShiftOpen());
    EXPECT_EQ(run(cashier() + QList<TStep> {{8, Open}}).last(), 0);
    QStringList status;
    run({{18, {}}}, &status);
    EXPECT_EQ(status.value(5), QStringLiteral("1"));  // shift open
    EXPECT_EQ(status.value(15), QStringLiteral("1")); // one closed shift
}

TEST_F(FiscalSimulatorTest, ADocumentIsFiscalOnceItsPaymentIsAcceptedAndCopiesCountNothing)
{
    QStringList reply;
    run(cashier() + QList<TStep> {{8, Open}, {9, item(QStringLiteral("1234,5"))}}, &reply);
    // The reply to an item is the running total in ten-thousandths: 1234,5 becomes 12345000.
    EXPECT_EQ(reply, QStringList {QStringLiteral("12345000")});
    // Opening a document and adding items takes no number; the number moves on once the payment is
    // accepted.
    EXPECT_EQ(sim->NextCheck(), 1);
    // 1 annuls the open document, not yet fiscal: no number taken, nothing counted.
    run(cashier());
    EXPECT_EQ(sim->NextCheck(), 1);
    EXPECT_EQ(sim->Counter1(), 0);
    ASSERT_EQ(sim->Journal().size(), 1);
    EXPECT_EQ(sim->Journal().at(0)[QStringLiteral("type")].toString(), QStringLiteral("annulled"));

    run(cashier() + QList<TStep> {{8, Open}, {9, item(QStringLiteral("1234,5"))}, {21, pay(QStringLiteral("1300"))}});
    EXPECT_EQ(sim->NextCheck(), 2);
    // The counters are in hundredths, so 1234,5 becomes 123450. The total of the check is counted,
    // not the 1300 handed over.
    EXPECT_EQ(sim->Counter1(), 123450);
    // 1 closes a fiscal document; it stays in the journal once.
    run(cashier());
    // A refund counts in counter 2; a deposit in 1, a withdrawal in 2.
    run(cashier() + QList<TStep> {{8, {3, 0, QStringLiteral("Shablon.txt"), QStringLiteral("Shablon1.txt")}},
                                   {9, item(QStringLiteral("5"))}, {21, pay(QStringLiteral("5"))}, {3, {}}});
    run(cashier() + QList<TStep> {{8, {9, 0, QStringLiteral("Shablon.txt"), QStringLiteral("Shablon1.txt")}},
                                   {14, {QStringLiteral("100")}}, {3, {}}});
    run(cashier() + QList<TStep> {{8, {10, 0, QStringLiteral("Shablon.txt"), QStringLiteral("Shablon1.txt")}},
                                   {15, {QStringLiteral("30")}}, {3, {}}});
    // The sale, the refund, the deposit and the withdrawal took the numbers 1 to 4.
    EXPECT_EQ(sim->NextCheck(), 5);
    EXPECT_EQ(sim->Counter1(), 123450 + 10000);
    // The refund of 5 adds 500 and the withdrawal of 30 adds 3000. Neither is taken off counter 1.
    EXPECT_EQ(sim->Counter2(), 500 + 3000);
    // The drawer is in whole currency units, unlike the counters. The sale adds 1234.5 and not the
    // 1300 received, because the change is given back; the rest leads to 1299.5.
    EXPECT_DOUBLE_EQ(sim->Drawer(), 1234.5 - 5 + 100 - 30);
    // A copy of check 1: no number, no count.
    run(cashier() + QList<TStep> {{24, {1, 0, 1, QStringLiteral("Иванов"), QStringLiteral("FR-000001"), QStringLiteral("Shablon.txt"), QStringLiteral("Shablon1.txt")}},
                                   {21, pay(QStringLiteral("0"))}, {2, {QStringLiteral("КОПИЯ ЧЕКА")}}, {3, {}}});
    EXPECT_EQ(sim->NextCheck(), 5);
    EXPECT_EQ(sim->Counter1(), 133450);
    QStringList counters;
    // Command 29 gives both counters in one reply, as text and in the same hundredths.
    run({{29, {}}}, &counters);
    EXPECT_EQ(counters, (QStringList {QStringLiteral("133450"), QStringLiteral("3500")}));

    const QJsonArray journal = sim->Journal();
    QStringList kinds;
    for (const QJsonValue &e : journal)
        kinds << e[QStringLiteral("type")].toString() + QString::number(e[QStringLiteral("number")].toInt());
    // The journal keeps the order of events. The annulled document has no number and reads as 0,
    // and the copy carries the number of the check it repeats.
    EXPECT_EQ(kinds, (QStringList {"annulled0", "receipt1", "receipt2", "receipt3", "receipt4", "copy1"}));
    const QJsonObject first = journal.at(1).toObject();
    // This sale was sent without command 3; it was closed by command 1 at the start of the next
    // run.
    EXPECT_TRUE(first[QStringLiteral("closed")].toBool());
    EXPECT_EQ(first[QStringLiteral("user")].toString(), QStringLiteral("Иванов"));
    // The journal keeps the cash handed over, 1300, while the counter took the total.
    EXPECT_DOUBLE_EQ(first[QStringLiteral("cash")].toDouble(), 1300);
    EXPECT_EQ(journal.at(5)[QStringLiteral("lines")].toArray().at(0).toString(), QStringLiteral("КОПИЯ ЧЕКА"));
}

TEST_F(FiscalSimulatorTest, TheClockIsSetByTheProgrammer)
{
    run({{1, {}}, {7, {}}, {6, login(Programmer, 4)}, {28, {5, 3, 2030, 12, 30, 0}}});
    QStringList clock;
    run({{27, {}}}, &clock);
    // Just the first four fields are compared, since the minutes and seconds run on between the
    // two calls. The reply of 27 has the order of the arguments of 28.
    EXPECT_EQ(clock.mid(0, 4), (QStringList {"5", "3", "2030", "12"}));
}

TEST_F(FiscalSimulatorTest, TheStateIsKeptAcrossARestart)
{
    QTemporaryDir dir;
    // SetUp has already started a simulator without a file; start() now replaces it by one that
    // keeps its state there.
    stateFile = dir.filePath(QStringLiteral("registrar.json"));
    start();
    run(cashier() + QList<TStep> {{8, Open}, {9, item(QStringLiteral("7"))}, {21, pay(QStringLiteral("7"))}, {3, {}}});
    // Leaves a second document open with a tag and no payment, to see whether unfinished work
    // survives as well.
    run(cashier() + QList<TStep> {{8, Open}, {12, {QStringLiteral("PASS"), QStringLiteral("Петров")}}});
    sim->Stop();
    start();
    EXPECT_EQ(sim->NextCheck(), 2);
    EXPECT_EQ(sim->Counter1(), 700);
    EXPECT_TRUE(sim->ShiftOpen());
    // The journal holds the paid check alone; the open document is not entered before it is
    // completed or annulled.
    ASSERT_EQ(sim->Journal().size(), 1);
    // The document left open is still open: a payment completes it as check 2.
    EXPECT_EQ(run(cashier().mid(2) + QList<TStep> {{9, item(QStringLiteral("3"))}, {21, pay(QStringLiteral("3"))}}).last(), 0);
    // The tag was sent before the restart and the payment after it, so both belong to the same
    // document.
    EXPECT_EQ(sim->Journal().at(1)[QStringLiteral("tags")][QStringLiteral("PASS")].toString(), QStringLiteral("Петров"));
}

TEST_F(FiscalSimulatorTest, OnlyLoopbackIsListenedOn)
{
    TFiscalSimulator other;
    QString error;
    // The wildcard address would include the outer network interfaces, so the start is refused and
    // the message names the address.
    EXPECT_FALSE(other.Start(QHostAddress(QHostAddress::AnyIPv4), 0, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("0.0.0.0")));
    EXPECT_FALSE(other.Start(QHostAddress(QStringLiteral("192.168.1.1")), 0, &error));
    // Port 0 picks a free port; a taken one is refused.
    TFiscalSimulator second;
    EXPECT_FALSE(second.Start(QHostAddress(QHostAddress::LocalHost), sim->Port(), &error));
}

TEST_F(FiscalSimulatorTest, UnregisteredNumbersAndTheNonFiscalMode)
{
    // The number and the mode are set before the start, so this simulator is built by hand and not
    // by start(). The run() helper uses it all the same, as it takes the port from sim.
    sim.reset(new TFiscalSimulator);
    sim->SetNumber(QStringLiteral("FR-42"));
    sim->SetFiscal(false);
    ASSERT_TRUE(sim->Start());
    QStringList info;
    run({{30, {}}}, &info);
    // A registrar outside the fiscal mode answers its number, then 0 and an empty text.
    EXPECT_EQ(info, (QStringList {QStringLiteral("FR-42"), QStringLiteral("0"), QString()}));
    QStringList status;
    run({{18, {}}}, &status);
    EXPECT_EQ(status.value(13), QString()); // no registration number
}
