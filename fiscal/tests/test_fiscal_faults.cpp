// A receipt is printed once or not at all: the simulator fails around the payment in every way
// a server can, and the journal and the fiscal records are compared after a retry.
#include "fiscal_client_fixture.h"

#include <refbooks/sprstd_constants.h>

#include <core/model/dmsession.h>

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>

using zelmar::testing::FiscalClientTest;

namespace {

// Each test arms one or more faults on `sim`, runs a sale or deposit, then compares two
// independent accounts: the simulator's side through `receipts()` and `journalTypes()`, and the
// database through `recorded()`.
class FiscalFaultTest : public FiscalClientTest
{
protected:
    // The error of a sale of 10 USD, empty when it went through.
    QString failedSale()
    {
        try {
            // The "closed: " prefix lets a test tell a lost connection apart from an error the
            // client worded itself.
            sale(10);
        } catch (const EIdConnClosedGracefully &e) {
            return QStringLiteral("closed: ") + e.message();
        } catch (const std::exception &e) {
            return ExceptionMessage(e);
        }
        return QString();
    }
    // The committed records as "check number" texts.
    QStringList recorded()
    {
        // The rollback drops whatever the client left uncommitted, so only committed rows are
        // counted. It also discards a test's own pending changes, so those must be committed
        // first.
        session->Rollback();
        QStringList out;
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        session->ExecSQL(q.get(), QStringLiteral("select num_check from fiscal_operations order by fiscal_operations_id"),
                         nullptr, nullptr);
        for (; !q->Eof(); q->Next())
            out << q->FieldValue(0).toString();
        return out;
    }
    // Annulled entries stay in this list, which shows that an interrupted receipt was cancelled
    // and not printed.
    QStringList journalTypes()
    {
        QStringList out;
        for (const QJsonValue &e : sim.Journal())
            out << e[QStringLiteral("type")].toString();
        return out;
    }
};

} // namespace

TEST_F(FiscalFaultTest, ADropBeforeThePaymentPrintsNothingAndTheRetryPrintsOnce)
{
    // Command 21 is the payment. It is lost before the registrar acts on it, so check number 1
    // stays free for the retry.
    sim.DropBefore(21);
    EXPECT_TRUE(failedSale().startsWith(QStringLiteral("closed: ")));
    EXPECT_TRUE(recorded().isEmpty());
    EXPECT_TRUE(receipts().isEmpty());
    // The payment's fate was asked on a new connection: the number had not moved.
    EXPECT_TRUE(commands().endsWith(QStringLiteral("19")));
    // The fault fires once, so the same sale now goes through.
    EXPECT_EQ(failedSale(), QString());
    EXPECT_EQ(journalTypes(), (QStringList {"annulled", "receipt"}));
    EXPECT_EQ(receipts(), QStringList {"1:1"});
    EXPECT_EQ(recorded(), QStringList {"1"});
}

TEST_F(FiscalFaultTest, ADropAfterThePaymentIsRecordedOnce)
{
    // Here the payment is carried out and only its reply is lost. The sale must find that out and
    // finish without an error.
    sim.DropAfter(21);
    EXPECT_EQ(failedSale(), QString());
    EXPECT_EQ(recorded(), QStringList {"1"});
    EXPECT_EQ(receipts(), QStringList {"1:1"});
    const QStringList sent = commands();
    // 21 appears once in this tail: after the drop the client asks for the number with 19 and goes
    // on to the close, without paying again.
    EXPECT_EQ(sent.mid(sent.size() - 4), (QStringList {"21 10|0|0|0|0", "19", "3", "7"}));
    // The next receipt takes the next number.
    EXPECT_EQ(failedSale(), QString());
    EXPECT_EQ(recorded(), (QStringList {"1", "2"}));
    // Two sales of 10 make 20; counting the lost reply twice would give 30.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm from fiscal_Rest where currency_kod = 'USD'")), 20);
}

TEST_F(FiscalFaultTest, ADropAtTheCloseKeepsTheRecordAndTheNumberOnce)
{
    // The record is committed before the close (command 3), so it survives this error. The receipt
    // stays at "1:0" until the next sale, which brings it to "1:1" and then prints its own number
    // 2.
    sim.DropBefore(3);
    EXPECT_TRUE(failedSale().startsWith(QStringLiteral("closed: ")));
    EXPECT_EQ(recorded(), QStringList {"1"});
    EXPECT_EQ(receipts(), QStringList {"1:0"});
    EXPECT_EQ(failedSale(), QString());
    EXPECT_EQ(receipts(), (QStringList {"1:1", "2:1"}));
    EXPECT_EQ(recorded(), (QStringList {"1", "2"}));
}

TEST_F(FiscalFaultTest, ADropAtTheThirdItemPrintsNothing)
{
    client->GetRegisterNum();
    client->CurrencyCode = QStringLiteral("USD");
    client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt"));
    // The second argument picks the occurrence: two items pass and the third is lost, so the
    // annulled receipt holds 2 items.
    sim.DropBefore(9, 3);
    client->AddItem(2, 1, QStringLiteral("Билет"), 1);
    client->AddItem(2, 2, QStringLiteral("Сбор"), 1);
    EXPECT_THROW(client->AddItem(2, 3, QStringLiteral("Страховка"), 1), EIdConnClosedGracefully);
    EXPECT_TRUE(receipts().isEmpty());
    EXPECT_EQ(failedSale(), QString());
    EXPECT_EQ(journalTypes(), (QStringList {"annulled", "receipt"}));
    EXPECT_EQ(sim.Journal().at(0)[QStringLiteral("items")].toArray().size(), 2);
    EXPECT_EQ(recorded(), QStringList {"1"});
}

TEST_F(FiscalFaultTest, ADeadServerFailsAtOnce)
{
    sim.SetDead(true);
    const QString error = failedSale();
    sim.SetDead(false);
    // No "closed: " prefix here: a failed connect arrives as a different exception from a dropped
    // connection.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Нет связи с фискальным сервером 127.0.0.1:%1").arg(sim.Port())))
        << error.toStdString();
    EXPECT_TRUE(recorded().isEmpty());
}

TEST_F(FiscalFaultTest, ASlowServerIsWaitedFor)
{
    // Only the reply to the payment is delayed, by less than the read limit, so no recovery is
    // needed.
    sim.SetReplyDelay(2000, 21);
    EXPECT_EQ(failedSale(), QString());
    EXPECT_EQ(recorded(), QStringList {"1"});
    EXPECT_EQ(receipts(), QStringList {"1:1"});
}

TEST_F(FiscalFaultTest, ASilentServerPastTheReadLimitIsSettledByTheRegistrarsNumber)
{
    SetConstValue(session, QStringLiteral("FR_READ_TIMEOUT"), QStringLiteral("1"));
    // Without this commit the rollback in `recorded()` would undo the setting.
    session->Commit();
    sim.SilentAfter(21);
    EXPECT_EQ(failedSale(), QString());
    EXPECT_EQ(recorded(), QStringList {"1"});
    EXPECT_EQ(receipts(), QStringList {"1:1"});
    // Silent before the number is known: the connection error, nothing recorded.
    sim.SilentAfter(19);
    EXPECT_TRUE(failedSale().startsWith(QStringLiteral("closed: Read timed out.")));
    EXPECT_EQ(recorded(), QStringList {"1"});
}

TEST_F(FiscalFaultTest, APaymentWhoseFateIsUnknownNamesItsCheck)
{
    sim.DropBefore(21);
    // The first 19 comes before the payment and must succeed, since it supplies the number named
    // in the message. The second, asked after the drop, is the one that fails.
    sim.DropBefore(19, 2);
    EXPECT_EQ(failedSale(), QStringLiteral("Связь с фискальным сервером прервалась во время оплаты чека № 1, и "
                                           "регистратор не ответил, напечатан ли он. Чек в базу данных не записан: "
                                           "проверьте ленту регистратора."));
    EXPECT_TRUE(recorded().isEmpty());
}

TEST_F(FiscalFaultTest, ADepositWhoseReplyIsLostIsRecordedOnce)
{
    client->GetRegisterNum();
    client->CurrencyCode = QStringLiteral("BYR");
    // A deposit goes through command 14 and follows the same rule as a payment: the reply is lost,
    // the call must not throw, and one record is written.
    sim.DropAfter(14);
    client->CashInOut(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), TObjectID(), TObjectID(), QString(), 1, 100,
                      QStringLiteral("Shablon1.txt"));
    EXPECT_EQ(recorded(), QStringList {"1"});
    EXPECT_EQ(receipts(), QStringList {"1:1"});
}

TEST_F(FiscalFaultTest, AMegabyteLineIsABrokenConnection)
{
    sim.LongLineFor(19);
    EXPECT_TRUE(failedSale().startsWith(QStringLiteral("closed: Reply line longer than 64 KB.")));
    EXPECT_TRUE(recorded().isEmpty());
    // The oversized reply must leave nothing behind that would disturb the next sale.
    EXPECT_EQ(failedSale(), QString());
}
