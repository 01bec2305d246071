// The settlement-file reader: line ends, the records it drops, its grammar with the messages of
// a missing BKS30 or BKS39 and of unread lines, and the progress it reports.
#include "bsp_fixture_lines.h"

#include <sales/importers/bsp/bsp.h>
#include <sales/importers/bsp/bsp_log.h>
#include <sales/importers/bsp/bsp_parser.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using bsp_fixture::Line;
using bsp_fixture::Transaction;

namespace {

// The id at 14 selects the grammar: grammarCases passes "ASR" to get a missing BKS30 or BKS39
// accepted. The "555" at 17 comes back as KodAvia.
QString header(const char *bspId = "MSQ")
{
    return Line("BFH01", {{14, QString::fromLatin1(bspId)}, {17, QStringLiteral("555")}});
}

QString bch02()
{
    return Line("BCH02", {{17, QStringLiteral("1")}, {18, QStringLiteral("240331")}});
}

// The currency is read back through the block's boh03 as CUTP. Without this record after the
// headers no block is built, as the headers-only test shows.
QString boh03(const char *currency = "EUR2")
{
    return Line("BOH03", {{14, QStringLiteral(" 1234567")}, {51, QString::fromLatin1(currency)}});
}

// One whole transaction: BKT06, BKS24, BKS30, BKS39, two coupons, a passenger, a payment.
QStringList transaction(int n)
{
    // The order matters, because tests edit the file by index. After the three lines header, bch02
    // and boh03, BKT06 is at 3, BKS24 at 4, BKS30 at 5, BKS39 at 6, the coupons at 7 and 8, BAR65
    // at 9 and BKP84 at 10; a line added here shifts them all. The last character of an amount
    // carries both digit and sign: "0000001000{" reads as 10000 and "0000000050}" as -500. The
    // total agrees: 10000 + 500 = 10500, "0000001050{".
    return {Line("BKT06", {{20, QString::number(n).rightJustified(6, u'0')}}),
            Line("BKS24", Transaction(n, QStringLiteral("5554212345678"), {{58, QStringLiteral("FF  ")}, {93, QStringLiteral("TKTA")}})),
            Line("BKS30", Transaction(n, QStringLiteral("5554212345678"), {{42, QStringLiteral("0000001000{")}, {65, QStringLiteral("YQ")}, {73, QStringLiteral("0000000050{")}, {103, QStringLiteral("0000001050{")}, {130, QStringLiteral("EUR2")}})),
            Line("BKS39", Transaction(n, QStringLiteral("5554212345678"), {{51, QStringLiteral("00500")}, {56, QStringLiteral("0000000050}")}})),
            Line("BKI63", Transaction(n, QStringLiteral("5554212345678"), {{42, QStringLiteral("1")}, {61, QStringLiteral("MSQ")}, {66, QStringLiteral("FRA")}})),
            Line("BKI63", Transaction(n, QStringLiteral("5554212345678"), {{42, QStringLiteral("2")}, {61, QStringLiteral("FRA")}, {66, QStringLiteral("MSQ")}})),
            Line("BAR65", Transaction(n, QStringLiteral("5554212345678"), {{42, QStringLiteral("IVANOV/IVAN MR")}})),
            Line("BKP84", {{14, QStringLiteral("240330")}, {26, QStringLiteral("CA")}, {36, QStringLiteral("0000001050{")}, {130, QStringLiteral("EUR2")}})};
}

// GoogleTest builds a new fixture for each test, but within one test the log keeps collecting over
// several parses, while the tree is replaced by each of them.
class BspParser : public ::testing::Test
{
protected:
    // Parses the lines; the failure text, empty when the parse succeeds.
    QString parse(const QStringList &lines, TDMSession *session = nullptr)
    {
        // The tree is a member so that a test can inspect it after the parser is gone. A new one
        // per call keeps the blocks of an earlier parse out of the counts.
        bsp = std::make_unique<TBSP>();
        try {
            // Construction is inside the try as well, because the constructor can refuse its input
            // before Parse runs. The last argument is true only when no session is given.
            TBspParser parser(lines, QStringLiteral("bs240331.555"), &log, session, session == nullptr);
            parser.Parse(bsp.get());
        } catch (const EFWError &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    // The pointer belongs to bsp and dangles after the next parse(). Call it only after a parse
    // that produced a block with a transaction.
    TBspTransaction *first() { return bsp->cycles.blocks.at(0)->runs.at(0)->transactions.at(0).get(); }

    // Declared before log, which holds its address: members are destroyed in reverse order, so the
    // list outlives the stream writing to it.
    QStringList logLines;
    TLogStream log {QString(), true, &logLines};
    std::unique_ptr<TBSP> bsp;
};

// Goes through a real file, since line ends matter only when the parser splits the text itself;
// parse() hands over lines already split.
TEST_F(BspParser, readsAWholeFileWithLfOnlyLineEnds)
{
    QStringList lines {header(), bch02(), boh03()};
    lines << transaction(1) << transaction(2);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bs240331.555"));
    for (const char *end : {"\n", "\r\n"}) {
        QFile file(path);
        // Without the Text flag Qt writes the bytes unchanged, so "\n" stays a bare LF on every
        // platform. Truncate clears what the previous pass wrote.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(lines.join(QString::fromLatin1(end)).toLatin1() + end);
        file.close();
        TBSP tree;
        TBspParser parser(path, &log, nullptr, true);
        parser.Parse(&tree);
        ASSERT_EQ(tree.cycles.Count(), 1) << end;
        const auto &run = tree.cycles.blocks[0]->runs;
        ASSERT_EQ(run.size(), 1u);
        ASSERT_EQ(run[0]->transactions.size(), 2u);
        // The second transaction is checked because it would show records spilling over from the
        // first: still one BKS30, and only two coupon slots filled.
        const TBspTransaction *t = run[0]->transactions[1].get();
        EXPECT_EQ(t->bks24->TransactionNumber(), 2);
        EXPECT_EQ(t->bks30.size(), 1u);
        EXPECT_EQ(t->bks30[0]->Amount(TBKS30::COBL), 10000);
        EXPECT_EQ(t->bks39->Amount(TBKS39::COAM), -500);
        EXPECT_TRUE(t->bki63[0] && t->bki63[1] && !t->bki63[2]);
        EXPECT_EQ(t->bar65->Trimmed(TBAR65::PXNM), QStringLiteral("IVANOV/IVAN MR"));
        EXPECT_EQ(t->bkp84[0]->Trimmed(TBKP84::FPTP), QStringLiteral("CA"));
        EXPECT_EQ(tree.KodAvia, QStringLiteral("555"));
        EXPECT_EQ(tree.cycles.blocks[0]->boh03->Trimmed(TBOH03::CUTP), QStringLiteral("EUR2"));
    }
}

TEST_F(BspParser, totalsAndALateBch02AreDroppedAnywhere)
{
    QStringList lines {header(), bch02(), Line("BOT93"), boh03(), bch02()};
    lines << transaction(1);
    // Index 6 lies between BKT06 (5) and BKS24 (6 before the insert), so a total is dropped even
    // inside a transaction.
    lines.insert(6, Line("BCT95"));
    lines << Line("BOT93") << Line("BOT94") << QString() << Line("BCT95") << Line("BFT99");
    EXPECT_EQ(parse(lines), QString());
    // The repeated BCH02 after BOH03 must not open a second block.
    ASSERT_EQ(bsp->cycles.Count(), 1);
    EXPECT_EQ(first()->bks24->TransactionNumber(), 1);
    EXPECT_TRUE(first()->bkp84[0] != nullptr);
}

TEST_F(BspParser, grammarCases)
{
    struct Case
    {
        const char *name;
        std::function<void(QStringList &)> change;
        const char *bspId;
        // The exact text of the exception, empty for success. A missing record gives a general
        // text here and its details in the log; an unread line is reported only here.
        QString failure;
        QStringList log;
    };
    const QString bks30Missing = QStringLiteral("Ошибка в формате BSP (заголовок BKS30 не найден) в транзакции № 1");
    const QString bks39Missing = QStringLiteral("Ошибка в формате BSP (заголовок BKS39 не найден) в транзакции № 1");
    const QString unread = QStringLiteral("Не вся информация из файла может быть зачитана. \r\n"
                                          "Нарушение произошло из-за неправильной последовательности транзакций. \r\n");
    const QString fifthCoupon = Line("BKI63", Transaction(1, QStringLiteral("5554212345678"), {{42, QStringLiteral("5")}}));
    // Each case changes a fresh one-transaction file. For the fifth coupon, three copies of the
    // second go in at 8, then the line numbered 5 at 11: coupons 1, 2, 2, 2 are consumed, and 5 is
    // the first line left unread. The original second coupon, pushed to 12, is not listed, so the
    // message quotes just the first unread line. Moving 9 to 4 puts BAR65 between BKT06 and BKS24.
    const QList<Case> cases {
        {"no BKS30", [](QStringList &l) { l.removeAt(5); }, "MSQ", QStringLiteral("Неверный формат."), {bks30Missing}},
        {"no BKS30 in an ASR file", [](QStringList &l) { l.removeAt(5); }, "ASR", QString(), {}},
        {"no BKS39", [](QStringList &l) { l.removeAt(6); }, "MSQ", QStringLiteral("Неверный формат."), {bks39Missing}},
        {"no BKS30 nor BKS39 in an ASR file", [](QStringList &l) { l.removeAt(5); l.removeAt(5); }, "ASR", QString(), {}},
        {"a fifth coupon", [&](QStringList &l) { for (int i = 0; i < 3; ++i) l.insert(8, l[8]); l.insert(11, fifthCoupon); },
         "MSQ", unread + fifthCoupon, {}},
        {"a record out of place", [](QStringList &l) { l.move(9, 4); }, "MSQ", unread + Line("BAR65", Transaction(1, QStringLiteral("5554212345678"), {{42, QStringLiteral("IVANOV/IVAN MR")}})), {}},
    };
    for (const Case &c : cases) {
        // The log appends, so lines of one case would otherwise fail the next, which may expect
        // none.
        logLines.clear();
        QStringList lines {header(c.bspId), bch02(), boh03()};
        lines << transaction(1);
        c.change(lines);
        EXPECT_EQ(parse(lines), c.failure) << c.name;
        EXPECT_EQ(logLines, c.log) << c.name;
    }
}

TEST_F(BspParser, conjunctionsBmp70AndBlankPayments)
{
    QStringList lines {header(), bch02(), boh03()};
    lines << transaction(1);
    const QString doc2 = QStringLiteral("5554212345679");
    // The inserts take 10 to 15 in turn, pushing the cash payment from 10 to 16. CNJ at 62 and the
    // next document number mark a conjunction, whose records must land in the conj lists and not
    // in the main ticket's fields.
    lines.insert(10, Line("BKS24", Transaction(1, doc2, {{62, QStringLiteral("CNJ")}})));
    lines.insert(11, Line("BRU25", Transaction(1, doc2)));
    lines.insert(12, Line("BKI63", Transaction(1, doc2, {{42, QStringLiteral("1")}})));
    // Nothing in the tree is checked for this record; the empty failure text below shows that it
    // is accepted here.
    lines.insert(13, Line("BMP70"));
    lines.insert(14, Line("BKF81", Transaction(1, QStringLiteral("5554212345678"), {{44, QStringLiteral("1")}, {45, QStringLiteral("MSQ B2 FRA100.00NUC100.00END")}})));
    // A payment without form of payment type before the cash one: consumed, its slot empty.
    lines.insert(15, Line("BKP84", {{36, QStringLiteral("0000000000{")}}));
    lines << Line("BRU86", Transaction(1, QStringLiteral("5554212345678"), {{42, QStringLiteral("0000000020")}}));
    EXPECT_EQ(parse(lines), QString());
    TBspTransaction *t = first();
    EXPECT_EQ(t->conjBks24.size(), 1u);
    EXPECT_EQ(t->conjBru25.size(), 1u);
    EXPECT_EQ(t->conjCoupons.size(), 1u);
    EXPECT_EQ(t->conjBks24[0]->DocumentNumber(), doc2);
    ASSERT_TRUE(t->bkf81[0]);
    EXPECT_EQ(t->bkf81[0]->Trimmed(TBKF81::FRCA), QStringLiteral("MSQ B2 FRA100.00NUC100.00END"));
    // An empty slot therefore does not end the payments: code walking bkp84 must look past it.
    EXPECT_FALSE(t->bkp84[0]);
    ASSERT_TRUE(t->bkp84[1]);
    EXPECT_EQ(t->bkp84[1]->Trimmed(TBKP84::FPTP), QStringLiteral("CA"));
    ASSERT_TRUE(t->bru86);
    EXPECT_EQ(t->bru86->Number(TBRU86::EXWT), 20);
}

TEST_F(BspParser, headersOnlyGiveNoBlocksAndShortFilesAreRefusedByName)
{
    EXPECT_EQ(parse({header(), bch02()}), QString());
    EXPECT_EQ(bsp->cycles.Count(), 0);
    EXPECT_TRUE(parse({header()}).contains(QStringLiteral("bs240331.555")));
    // Blank lines do not count towards the minimum of two: three lines are passed, but only one
    // has content.
    EXPECT_TRUE(parse({header(), QString(), QString()}).contains(QStringLiteral("меньше двух строк")));
    QStringList failure;
    try {
        // The constructor itself reads the file, so it throws without any call to Parse. The list
        // then shows that exactly one exception arrived.
        TBspParser parser(QStringLiteral("/nonexistent/bs240331.555"), &log);
    } catch (const EFWError &e) {
        failure << QString::fromUtf8(e.what());
    }
    ASSERT_EQ(failure.size(), 1);
    EXPECT_TRUE(failure[0].contains(QStringLiteral("/nonexistent/bs240331.555")));

    // A line longer than any record is refused, naming the file and the line.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bs240331.555"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((header() + QStringLiteral("\r\n") + QString(5000, u'9') + QStringLiteral("\r\n")).toLatin1());
    file.close();
    try {
        TBspParser parser(path, &log);
        ADD_FAILURE() << "a line of 5000 characters read";
    } catch (const EFWError &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Файл BSP ") + path + QStringLiteral(": строка 2 длиннее 1024 символов"));
    }
}

TEST_F(BspParser, progressGoesToTheSessionsCallbackWhichIsHandedBack)
{
    TDMSession session;
    QStringList calls;
    bool own = false;
    session.OnProgress = [&](QObject *, const QString &text, bool &, int percent, int position) {
        calls << text + u' ' + QString::number(percent) + u' ' + QString::number(position);
        own = true;
    };
    QStringList lines {header(), bch02(), boh03()};
    lines << transaction(1) << transaction(2);
    EXPECT_EQ(parse(lines, &session), QString());
    // Before each transaction: at its BKT06, line 3 of 19 and line 11.
    EXPECT_EQ(calls, (QStringList {QStringLiteral("Разбор файла БСП 16 3"), QStringLiteral("Разбор файла БСП 58 11")}));
    ASSERT_TRUE(session.OnProgress);
    calls.clear();
    lines.removeAt(13); // the second transaction's BKS30
    EXPECT_EQ(parse(lines, &session), QStringLiteral("Неверный формат."));
    // The second report precedes the failure, as BKT06 at 11 is reached before the missing BKS30
    // is noticed.
    EXPECT_EQ(calls.size(), 2);
    ASSERT_TRUE(session.OnProgress);
    bool cancel = false;
    // Cleared because the parses above already set it. Only the test's own lambda sets it again,
    // which proves that the callback is restored even after a parse that threw.
    own = false;
    session.OnProgress(nullptr, QString(), cancel, 0, 0);
    EXPECT_TRUE(own);
}

} // namespace
