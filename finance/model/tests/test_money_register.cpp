// The money turnover register and the conversions on Firebird: rests at a date, snapshots,
// the turnover report and its text by database kind.
#include "finance_fixture.h"

#include <finance/model/fin_dm_sql_money_doc.h>
#include <finance/model/fin_dm_sql_money_oborot.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_pd_money_oborot.h>

#include <core/base/tests/core_test_util.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/model/fw_pick_object.h>

#include <QLocale>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// Bank account 301 in currency 1: in 100 on 5 January, out 30 on 10 January, in 20 on
// 3 February; in currency 2: in 7 on 5 January. The cash desk of person 7 (sub-division 5):
// in 50 on 12 January.
const char *const MovementRows = R"(
insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, bank_racc_id, doc_id, status_mol) values (1, 1, '2026-01-05', 100, 0, 1, 301, 900, 0);
insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, bank_racc_id, doc_id, status_mol) values (2, 1, '2026-01-10', 0, 30, 1, 301, 900, 0);
insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, bank_racc_id, doc_id, status_mol) values (3, 1, '2026-02-03', 20, 0, 1, 301, 901, 0);
insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, bank_racc_id, status_mol) values (4, 1, '2026-01-05', 7, 0, 2, 301, 0);
insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, pdr_id, mol_id, status_mol) values (5, 1, '2026-01-12', 50, 0, 1, 5, 7, 0);
)";

// Gives the shortest text that reads back as the same double, so 100 prints as "100" and expected
// rows can be written by hand without padding zeros.
QString number(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

// Turns register results into lists of text that a test compares whole. The object behind reg()
// keeps the opened rows between calls, so a call such as OpenRestsAt or OpenByDoc comes first, and
// rows() then reads from there to the end; reading again needs another open.
class MoneyRegisterTest : public FinanceTest
{
protected:
    TdmFinMoneyOborot *reg() { return mapper<TdmFinMoneyOborot>(&TpdFinMoneyOborot::staticMetaObject); }

    // The open rows as "typedoc|currency|bank|person|in|out", in their order.
    QStringList rows()
    {
        QStringList result;
        for (;;) {
            // A fresh object for each row keeps values of the row before from showing through. The
            // last one stays unfilled and is freed when FetchNext reports the end.
            std::unique_ptr<TpdFinMoneyOborot> row(new TpdFinMoneyOborot(session));
            if (!reg()->FetchNext(row.get()))
                break;
            // Two characters of the row type tell the parts of the report: "1.Остатки на начало
            // периода" becomes "1.". Movements opened by their document have an empty type. A
            // missing id prints as 0, so cash rows show bank 0 and bank rows person 0.
            result << QStringLiteral("%1|%2|%3|%4|%5|%6")
                          .arg(row->TypeDoc().left(2))
                          .arg(row->CurrencyID().toInt())
                          .arg(row->BankRaccId().toInt())
                          .arg(row->MolId().toInt())
                          .arg(number(row->PsumIn()), number(row->PsumOut()));
        }
        return result;
    }
    QStringList restsAt(TDateTime d)
    {
        reg()->OpenRestsAt(d);
        QStringList r = rows();
        r.sort();
        return r;
    }
    // Reads the rows with pr_oborot 0 by plain SQL, not through the register. Ordering by the sum
    // too fixes the places of two rows with one day and currency, such as 50 and 70 on 15 January.
    QStringList snapshotRows()
    {
        QStringList result;
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(QStringLiteral("select dat, currency_id, psum_in from fin_money_oborot where pr_oborot = 0 "
                                 "order by dat, currency_id, psum_in"));
        q->Open();
        for (; !q->Eof(); q->Next())
            result << q->FieldValue(0).toDate().toString(QStringLiteral("dd.MM")) + QLatin1Char(' ')
                    + q->FieldValue(1).toString() + QLatin1Char(' ') + number(q->FieldValue(2).toDouble());
        q->Close();
        return result;
    }
};

} // namespace

TEST_F(MoneyRegisterTest, RestsSumTheRowsSinceTheLatestSnapshot)
{
    exec(QString::fromUtf8(MovementRows));
    // Before 1 February account 301 has 100 in and 30 out, which leaves 70; the 20 of 3 February
    // comes too late. The snapshots below may change how the rests are found, but not this result.
    const QStringList february {QStringLiteral("1.|1|0|7|50|0"), QStringLiteral("1.|1|301|0|70|0"),
                                QStringLiteral("1.|2|301|0|7|0")};
    EXPECT_EQ(restsAt(day(1, 2, 2026)), february) << "no snapshot: every row before the day";
    EXPECT_TRUE(reg()->LastRestDate(day(1, 2, 2026)).isNull());

    // The snapshot holds 100 and not 70, as the 30 paid out on 10 January isn't in it. The rests
    // must therefore add movements from the snapshot's own day on: 100 less 30 gives 70 again.
    RecalcRestsAt(session, day(10, 1, 2026));
    EXPECT_EQ(snapshotRows(), (QStringList {QStringLiteral("10.01 1 100"), QStringLiteral("10.01 2 7")}))
        << "the movement of the snapshot's day belongs after it";
    EXPECT_EQ(restsAt(day(1, 2, 2026)), february);
    EXPECT_EQ(reg()->LastRestDate(day(10, 1, 2026)), day(10, 1, 2026));

    RecalcRestsAt(session, day(20, 1, 2026));
    EXPECT_EQ(snapshotRows().size(), 5) << "a later snapshot deletes nothing";
    // The count stays at five, but the three rows of 20 January give way to three of 15 January. A
    // count couldn't tell that, so the rows are compared in full.
    RecalcRestsAt(session, day(15, 1, 2026));
    EXPECT_EQ(snapshotRows(),
              (QStringList {QStringLiteral("10.01 1 100"), QStringLiteral("10.01 2 7"), QStringLiteral("15.01 1 50"),
                            QStringLiteral("15.01 1 70"), QStringLiteral("15.01 2 7")}))
        << "an earlier snapshot deletes the later ones";
    EXPECT_EQ(restsAt(day(1, 2, 2026)), february);
    EXPECT_EQ(reg()->LastRestDate(day(16, 1, 2026)), day(15, 1, 2026));

    // The three rows match the snapshot of 15 January; the one of 10 January is too early, and the
    // movements of 12 January and 3 February aren't counted.
    reg()->OpenRestRowsFrom(day(12, 1, 2026));
    EXPECT_EQ(rows().size(), 3);
    reg()->OpenByDoc(id(900));
    QStringList ofDoc = rows();
    ofDoc.sort();
    EXPECT_EQ(ofDoc, (QStringList {QStringLiteral("|1|301|0|0|30"), QStringLiteral("|1|301|0|100|0")}));
}

TEST_F(MoneyRegisterTest, TheTurnoverReportComesInItsThreeParts)
{
    exec(QString::fromUtf8(MovementRows));
    // From 8 to 31 January part 1 has the opening 100 and 7, part 2 the 30 out and 50 in, part 3
    // the closing 70, 7 and 50. Currency 0 sets no limit. Currency 2 doesn't move in the period,
    // so part 2 is missing. The condition on the person leaves no opening rest, because the cash
    // desk first moves on 12 January.
    const struct
    {
        const char *what;
        QString where;
        qint64 currency;
        QStringList rows;
    } cases[] = {
        {"every currency", QString(), 0,
         {QStringLiteral("1.|1|301|0|100|0"), QStringLiteral("1.|2|301|0|7|0"), QStringLiteral("2.|1|301|0|0|30"),
          QStringLiteral("2.|1|0|7|50|0"), QStringLiteral("3.|1|0|7|50|0"), QStringLiteral("3.|1|301|0|70|0"),
          QStringLiteral("3.|2|301|0|7|0")}},
        {"one currency in every part", QString(), 2, {QStringLiteral("1.|2|301|0|7|0"), QStringLiteral("3.|2|301|0|7|0")}},
        {"a condition", QStringLiteral("l.mol_id is not null"), 0,
         {QStringLiteral("2.|1|0|7|50|0"), QStringLiteral("3.|1|0|7|50|0")}},
    };
    for (const auto &c : cases) {
        reg()->OpenTurnoverReport(c.where, day(8, 1, 2026), day(31, 1, 2026), id(c.currency));
        QStringList got = rows();
        // Within a part the rows of one date come in no fixed order.
        std::stable_sort(got.begin(), got.end(), [](const QString &a, const QString &b) { return a.left(2) < b.left(2); });
        QStringList want = c.rows;
        // Rests are sorted as text on both sides, but movements keep their order, so their dates
        // are still checked: 30 out on the 10th, then 50 in on the 12th. A text sort would put the
        // 50 first.
        for (QStringList *l : {&got, &want}) {
            QStringList opening, closing, movements;
            for (const QString &r : *l)
                (r.startsWith(QLatin1String("1.")) ? opening : r.startsWith(QLatin1String("3.")) ? closing : movements) << r;
            opening.sort();
            closing.sort();
            *l = opening + movements + closing;
        }
        EXPECT_EQ(got, want) << c.what;
    }
    // The comparison above sorts by part and would miss parts that arrive mixed, so here the rows
    // are taken as they come.
    reg()->OpenTurnoverReport(QString(), day(8, 1, 2026), day(31, 1, 2026), {});
    QStringList order;
    for (const QString &r : rows())
        order << r.left(2);
    EXPECT_EQ(order, (QStringList {QStringLiteral("1."), QStringLiteral("1."), QStringLiteral("2."), QStringLiteral("2."),
                                   QStringLiteral("3."), QStringLiteral("3."), QStringLiteral("3.")}))
        << "opening rests, movements and closing rests in that order";
    reg()->OpenTurnoverReport(QString(), day(8, 1, 2026), day(31, 1, 2026), {});
    std::unique_ptr<TpdFinMoneyOborot> first(new TpdFinMoneyOborot(session));
    ASSERT_TRUE(reg()->FetchNext(first.get()));
    EXPECT_EQ(first->TypeDoc(), QStringLiteral("1.Остатки на начало периода"));
    // A rest is worked out from movements and isn't a stored row, so it has no id.
    EXPECT_FALSE(first->HasID());
}

TEST_F(MoneyRegisterTest, TheCastsAndTheBankJoinBelongToTheDatabaseKind)
{
    // The Oracle session serves to choose the SQL dialect: the test asks for the text of the
    // queries and runs none of them.
    TSDOraSession ora;
    TdmFinMoneyOborot oracle(&ora);
    const QString oraText = oracle.TurnoverReportSQL(QString(), day(1, 1, 2026), day(31, 1, 2026), id(1), {});
    EXPECT_FALSE(oraText.contains(QStringLiteral("cast("), Qt::CaseInsensitive)) << oraText.toStdString();
    EXPECT_TRUE(oraText.contains(QStringLiteral("l.bank_racc_id = a.bank_acc_id(+)")));
    EXPECT_TRUE(oraText.contains(QStringLiteral("TO_DATE('30.12.1899')")));
    EXPECT_FALSE(oraText.contains(QStringLiteral("left outer join")));
    EXPECT_EQ(oracle.RestsSQL(day(1, 1, 2026), QString(), {}).count(QStringLiteral("(+)")), 1)
        << "the rests join the bank accounts too";

    const QString ibText = reg()->TurnoverReportSQL(QString(), day(1, 1, 2026), day(31, 1, 2026), id(1), {});
    EXPECT_TRUE(ibText.contains(QStringLiteral("cast(")));
    EXPECT_TRUE(ibText.contains(QStringLiteral(" left outer join org_bank_acc a on ")));
    EXPECT_FALSE(ibText.contains(QStringLiteral("(+)")));
}

TEST_F(MoneyRegisterTest, AConversionStoresItsTargetCurrencyAndRate)
{
    loadNamedTexts();
    exec(QStringLiteral("insert into currency (currency_id, kod, round_to) values (1, 'USD', 2);\n"
                        "insert into currency (currency_id, kod, round_to) values (2, 'EUR', 2);\n"
                        "insert into org (org_id, kod) values (10, 'A')"));
    std::unique_ptr<TpdFinMoneyConv> conv(new TpdFinMoneyConv(session));
    conv->SetDat(day(3, 3, 2026));
    conv->SetCurrencyId(id(1));
    conv->SetCurrToID(id(2));
    conv->SetCourseTo(3.2);
    conv->SetPsum(100);
    // The target sum follows the sum and the rates; a hand-set one is stored as given.
    conv->SetPsumNds(1.5);
    conv->SetOrgId(id(10));
    conv->SetRem(QStringLiteral("обмен"));
    conv->TypeOpl()->SetValueIndex(1);
    conv->Save();
    // The target currency is kept in currency1_id and the target sum in psum_nds. A null part
    // would make the whole joined text null, so the comparison also shows that none of the four
    // columns is empty.
    EXPECT_EQ(value(QStringLiteral("select currency1_id || '/' || course_to || '/' || psum_nds || '/' || type_opl "
                                   "from fin_money_doc"))
                  .toString(),
              QStringLiteral("2/3.200000/1.500000/1"));

    // Loading the same id through the other class shows that both read the stored row alike.
    std::unique_ptr<TpdFinMoneyConv2> again(new TpdFinMoneyConv2(session));
    again->Load(conv->GetID());
    EXPECT_EQ(again->CurrToID(), id(2));
    EXPECT_EQ(again->CourseTo(), 3.2);
    EXPECT_EQ(again->Psum(), 100);
    EXPECT_EQ(again->Rem(), QStringLiteral("обмен"));
}
