// The account analysis on Firebird: opening balances, turnovers by corresponding article and
// closing balances over one or every currency, the sub-division's organisation, and the card.
#include "finance_fixture.h"

#include <finance/model/fin_rep_analysis.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// BYN 9104 is the national currency, USD 9105 another. Balance articles: 601 active, 602
// passive, 604 active and 605 active-passive (kind 3), 611 and 612 the corresponding ones.
// On 601 in USD: 100 debited in January against 611 (opening), in February 30 debited against
// 612 and 50 credited against 611; organisation 9302 has 10 debited and 10 credited in
// January (a row of zeros). 602 mirrors 601 on the credit side. 604 and 605 each have 10
// debited and 40 credited in January.
const char *const AnalysisRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency (currency_id, kod, name, round_to, koef) values (9105, 'USD', 'Доллар', 2, 1);
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into org (org_id, kod, name) values (9303, 'BETA', 'Бета');
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (601, 'Касса', '50', 1);
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (602, 'Поставщики', '60', 2);
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (604, 'Расчеты', '62', 1);
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (605, 'Прочие', '76', 3);
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (611, 'Банк', '51', 1);
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (612, 'Выручка', '90', 2);
insert into fin_balance (balance_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (1, '2026-01-10', 9105, 601, 611, 100, 100, 200, 200);
insert into fin_balance (balance_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (2, '2026-02-05', 9105, 601, 612, 30, 30, 60, 60);
insert into fin_balance (balance_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (3, '2026-02-07 12:00:00', 9105, 611, 601, 50, 50, 100, 100);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (4, '2026-01-11', 9105, 9302, 601, 611, 10, 10, 20, 20);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (5, '2026-01-12', 9105, 9302, 611, 601, 10, 10, 20, 20);
insert into fin_balance (balance_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (11, '2026-01-10', 9105, 611, 602, 100, 100, 200, 200);
insert into fin_balance (balance_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (12, '2026-02-05', 9105, 611, 602, 30, 30, 60, 60);
insert into fin_balance (balance_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (13, '2026-02-07', 9105, 602, 612, 50, 50, 100, 100);
insert into fin_balance (balance_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (21, '2026-01-10', 9105, 604, 611, 10, 10, 10, 10);
insert into fin_balance (balance_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (22, '2026-01-11', 9105, 611, 604, 40, 40, 40, 40);
insert into fin_balance (balance_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (23, '2026-01-10', 9105, 605, 611, 10, 10, 10, 10);
insert into fin_balance (balance_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (24, '2026-01-11', 9105, 611, 605, 40, 40, 40, 40)
)";

// The twelve values of a row: opening, turnover and closing, in the currency then national.
struct Values
{
    // All twelve are plain doubles filled by position, both in valuesOf and in the case tables.
    // Swapping two of them would still compile and would silently compare, say, a debit with a
    // credit.
    double snd, snc, od, oc, skd, skc, sndNde, sncNde, odNde, ocNde, skdNde, skcNde;
    // Exact equality on doubles holds here because the amounts in AnalysisRows are whole numbers,
    // so sums and differences of them carry no binary error. Rows with fractions would need a
    // tolerance.
    bool operator==(const Values &o) const
    {
        return snd == o.snd && snc == o.snc && od == o.od && oc == o.oc && skd == o.skd && skc == o.skc
            && sndNde == o.sndNde && sncNde == o.sncNde && odNde == o.odNde && ocNde == o.ocNde
            && skdNde == o.skdNde && skcNde == o.skcNde;
    }
};

// GoogleTest finds this by argument-dependent lookup when an EXPECT_EQ on Values fails, so it has
// to stay in the same namespace as the struct. The bar separates the six currency values from the
// six national ones.
void PrintTo(const Values &v, std::ostream *os)
{
    *os << v.snd << ' ' << v.snc << ' ' << v.od << ' ' << v.oc << ' ' << v.skd << ' ' << v.skc << " | " << v.sndNde
        << ' ' << v.sncNde << ' ' << v.odNde << ' ' << v.ocNde << ' ' << v.skdNde << ' ' << v.skcNde;
}

// Flattens one report row so that a single comparison covers it whole and a failure prints all
// twelve numbers together.
Values valuesOf(TpdRepAnalysis *r)
{
    // The getters must follow the field order of Values: debit before credit in each pair, the
    // currency half first.
    return {r->SND(), r->SNC(), r->OD(), r->OC(), r->SKD(), r->SKC(),
            r->SNDNDE(), r->SNCNDE(), r->ODNDE(), r->OCNDE(), r->SKDNDE(), r->SKCNDE()};
}

class AnalysisTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since exec and session used below are inherited from it.
        FinanceTest::SetUp();
        // The names in the rows are Cyrillic, so the bytes are decoded as UTF-8 explicitly. A
        // Latin-1 conversion would spoil the names compared later.
        exec(QString::fromUtf8(AnalysisRows));
        // Has to name the row marked 'Н' above. The records on 601 to 605 are in USD with their
        // own national amounts, which lets the tests tell the two halves of a row apart: record 1
        // is 100 USD but 200 national.
        SetNdeCurrencyID(session, id(9104));
    }
    // Builds a fresh report on each call, so rows changed by exec in between are seen, and hands
    // its ownership to the caller. Currency 0 asks for every currency together. Note that
    // CreateAnalysis takes the extra condition before the dates, while here it comes last so that
    // it can be left out.
    std::unique_ptr<TpdRepAnalysisList> analysis(qint64 article, TDateTime begin, TDateTime end, qint64 currency,
                                                 const QString &where = QString())
    {
        return std::unique_ptr<TpdRepAnalysisList>(
            TpdRepAnalysisList::CreateAnalysis(session, where, begin, end, id(article), id(currency)));
    }
};

} // namespace

// Runs the same report over accounts of each kind and over odd periods. Each case gives the whole
// expected row, so an amount landing on the wrong side or in the wrong half fails as well as a
// wrong sum.
TEST_F(AnalysisTest, OpeningTurnoverAndClosingByCase)
{
    // Records dated in January make the opening balance and those of February the turnover. Record
    // 3 is stamped at noon on the 7th, so a date with a time part has to count too.
    const TDateTime feb1 = day(1, 2, 2026), feb28 = day(28, 2, 2026);
    struct Case
    {
        const char *name;
        // The kind of the account decides where a balance is shown. With 10 debited and 40
        // credited in January, 604 (active) gives -30 in the debit column, while 605
        // (active-passive) gives a positive 30 in the credit column.
        qint64 article;
        // The begin may lie after the end. From 1 February to 31 January no turnover is left, and
        // opening and closing both give the 100 that stood at the end of January.
        TDateTime begin, end;
        // With 0 the six currency amounts come back as zeros, since sums of different currencies
        // mean nothing together, and the national half stays as it was.
        qint64 currency;
        // For 601 in USD the closing is 100 + 30 - 50 = 80 and in national money 200 + 60 - 100 =
        // 160. For the passive 602 the sides swap: 100 + 30 credited - 50 debited = 80 on the
        // credit side.
        Values expected;
    } cases[] = {
        // Opening 100, debits 30, credits 50: closes at 80 on the debit side.
        {"an active account in its currency", 601, feb1, feb28, 9105, {100, 0, 30, 50, 80, 0, 200, 0, 60, 100, 160, 0}},
        {"over every currency only national amounts", 601, feb1, feb28, 0, {0, 0, 0, 0, 0, 0, 200, 0, 60, 100, 160, 0}},
        {"the passive mirror", 602, feb1, feb28, 9105, {0, 100, 50, 30, 0, 80, 0, 200, 100, 60, 0, 160}},
        {"begin after end: the balance at the end of that day", 601, day(1, 2, 2026), day(31, 1, 2026), 9105,
         {100, 0, 0, 0, 100, 0, 200, 0, 0, 0, 200, 0}},
        {"more credit than debit on an active account", 604, feb1, feb28, 9105, {-30, 0, 0, 0, -30, 0, -30, 0, 0, 0, -30, 0}},
        {"more credit than debit on an active-passive account", 605, feb1, feb28, 9105, {0, 30, 0, 0, 0, 30, 0, 30, 0, 0, 0, 30}},
        {"no records before the end", 601, day(1, 12, 2025), day(31, 12, 2025), 9105, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // A period without records is a case like the others: the list then still holds one row,
    // filled with zeros, so the loop needs no branch for it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TpdRepAnalysisList> list = analysis(c.article, c.begin, c.end, c.currency);
        // The organisation 9302's row of zeros is dropped; one row remains.
        ASSERT_EQ(list->Count(), 1);
        // Reached only with exactly one row, as the ASSERT above leaves the whole test otherwise.
        // That keeps ItemAt(0) valid, but it also means that the cases after a failing one don't
        // run.
        EXPECT_EQ(valuesOf(list->ItemAt(0)), c.expected);
        // The row carries the begin of the period as asked for, even where the begin lies after
        // the end.
        EXPECT_EQ(list->ItemAt(0)->Dat(), c.begin);
    }
}

// Checks what surrounds the amounts: the texts for dimensions that a record leaves empty, the
// lines under a row, and which rows of zeros survive.
TEST_F(AnalysisTest, RowsNameTheirDimensionsAndSplitTurnoversByCorrespondingArticle)
{
    std::unique_ptr<TpdRepAnalysisList> list = analysis(601, day(1, 2, 2026), day(28, 2, 2026), 9105);
    ASSERT_EQ(list->Count(), 1);
    // A plain pointer into the list, not deleted here. The list has to outlive it and the lines
    // read from it below.
    TpdRepAnalysis *row = list->ItemAt(0);
    // Records 1 to 3 have no organisation, which the report shows as the id -1 with a text in
    // place of the name. This differs from the row of an empty report, checked at the end of the
    // test, where the id is null.
    EXPECT_EQ(row->OrgID(), id(-1));
    EXPECT_EQ(row->OrgName(), QStringLiteral("Организация не указана"));
    EXPECT_EQ(row->ContractInfo(), QStringLiteral("Договор не указан"));
    EXPECT_EQ(row->EnclosureInfo(), QStringLiteral("Приложение не указано"));
    EXPECT_EQ(row->FinArticleName(), QStringLiteral("Фин. статья не указана"));
    EXPECT_EQ(row->FinAnaliticaName(), QStringLiteral("Фин. аналитика не указана"));
    EXPECT_EQ(row->MolName(), QStringLiteral("Мол не указан"));
    EXPECT_EQ(row->CurrencyKod(), QStringLiteral("USD"));
    EXPECT_EQ(row->ArticleName(), QStringLiteral("Касса"));
    // An ASSERT, because both lines are fetched by index right after it.
    ASSERT_EQ(row->Lines()->Count(), 2);
    // One line per corresponding article, with 51 before 90. Together the lines give the turnovers
    // of the row: 50 credited and 30 debited.
    TpdRepAnalysisLine *first = row->Lines()->ItemAt(0), *second = row->Lines()->ItemAt(1);
    EXPECT_EQ(first->CorArticleKod(), QStringLiteral("51"));
    // From record 3, where 601 stands on the credit side and 611, whose code is 51, on the debit
    // side. The national 100 comes from the same record.
    EXPECT_EQ(first->OC(), 50);
    EXPECT_EQ(first->OCNDE(), 100);
    EXPECT_EQ(first->OD(), 0);
    EXPECT_EQ(second->CorArticleKod(), QStringLiteral("90"));
    // From record 2, the only one against 612, whose code is 90.
    EXPECT_EQ(second->OD(), 30);

    std::unique_ptr<TpdRepAnalysisList> all = analysis(601, day(1, 2, 2026), day(28, 2, 2026), 0);
    // Over every currency there is no single code to show, and the report gives one space, not an
    // empty string.
    EXPECT_EQ(all->ItemAt(0)->CurrencyKod(), QStringLiteral(" "));

    // A row of zeros stays when the organisation has something left: 9302 without its credit.
    exec(QStringLiteral("delete from fin_balance where balance_id = 5"));
    // The list is built anew, as the earlier one was made before the delete. Without record 5 the
    // organisation 9302 keeps the 10 debited in January: its opening balance is 10, it has no
    // turnover in February, and its row now stays.
    std::unique_ptr<TpdRepAnalysisList> two = analysis(601, day(1, 2, 2026), day(28, 2, 2026), 9105);
    ASSERT_EQ(two->Count(), 2);
    // The name was stored as "Альфа" and reads in capitals. It sorts before "Организация не
    // указана", so the row without an organisation moves from index 0 to 1.
    EXPECT_EQ(two->ItemAt(0)->OrgName(), QStringLiteral("АЛЬФА")) << "sorted by the organisation's name";
    EXPECT_EQ(two->ItemAt(0)->SND(), 10);

    // Nothing in the rows is dated before 2026, so this period has neither an opening balance nor
    // a turnover.
    std::unique_ptr<TpdRepAnalysisList> none = analysis(601, day(1, 12, 2025), day(31, 12, 2025), 9105);
    ASSERT_EQ(none->Count(), 1);
    // The single row of an empty report belongs to no organisation and no currency, not even to
    // the one asked for, so code reading it must cope with null ids.
    EXPECT_TRUE(none->ItemAt(0)->OrgID().isNull());
    EXPECT_TRUE(none->ItemAt(0)->CurrencyID().isNull());
}

// The filter has to work on the opening balance, the turnover and the closing alike. The 1000 of
// record 33 is so large that letting it in anywhere would show at once.
TEST_F(AnalysisTest, AUserOfASubDivisionSeesOnlyTheDocumentsOfItsOrganisation)
{
    // Sub-division 9701 belongs to Бета; records 31 and 32 come from a document of Бета, 33
    // from one of Альфа. The sub-division's id equals neither organisation's.
    exec(QStringLiteral(
        "insert into pdr (pdr_id, name, num, org_id) values (9701, 'Отдел', 7, 9303);\n"
        "insert into fin_primary_doc (primary_doc_id, org_rec_id, org_sup_id) values (801, 9303, null);\n"
        "insert into fin_primary_doc (primary_doc_id, org_rec_id, org_sup_id) values (802, 9302, 9302);\n"
        "insert into fin_primary_doc_detail (primary_doc_detail_id, primary_doc_id) values (811, 801);\n"
        "insert into fin_primary_doc_detail (primary_doc_detail_id, primary_doc_id) values (812, 802);\n"
        "insert into fin_balance (balance_id, primary_doc_detail_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (31, 811, '2026-01-20', 9104, 604, 611, 70, 70, 70, 70);\n"
        "insert into fin_balance (balance_id, primary_doc_detail_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (32, 811, '2026-02-20', 9104, 604, 611, 5, 5, 5, 5);\n"
        "insert into fin_balance (balance_id, primary_doc_detail_id, dat, currency_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (33, 812, '2026-02-21', 9104, 604, 611, 1000, 1000, 1000, 1000)"));
    // Kept as a local of the whole test because the session is given its address, and the analysis
    // is built after that.
    TpdPdr pdr(session);
    // The load brings in org_id 9303, the organisation that the documents are matched with.
    // Document 801 names it as org_rec_id and has no org_sup_id, so one match is enough.
    pdr.Load(id(9701));
    SetCurrentPdr(session, &pdr);
    // Asks for BYN on purpose: records 21 and 22 on the same article are in USD and stay out, so
    // only the records inserted by this test can count.
    std::unique_ptr<TpdRepAnalysisList> list = analysis(604, day(1, 2, 2026), day(28, 2, 2026), 9104);
    ASSERT_EQ(list->Count(), 1);
    TpdRepAnalysis *row = list->ItemAt(0);
    // Record 31 of 20 January lies before the period and makes the opening 70. Record 32 of 20
    // February gives the debit of 5.
    EXPECT_EQ(row->SND(), 70) << "the opening balance too is of the organisation's documents";
    EXPECT_EQ(row->OD(), 5);
    // 70 + 5 = 75. With the document of the other organisation it would be 1075.
    EXPECT_EQ(row->SKD(), 75);
    // The balance equation of a debit account, which breaks if one of the parts covers other
    // documents than the rest.
    EXPECT_EQ(row->SND() + row->OD() - row->OC(), row->SKD());
}

// The card is filled by hand, without the report or any rows, so only the arithmetic of its
// getters is under test.
TEST_F(AnalysisTest, TheCardSignsItsBalancesByAccountKind)
{
    struct Case
    {
        // Kind 1 counts debit less credit and kind 2 credit less debit. Kind 0 takes the side that
        // holds the balance, so its result is positive in both cases here.
        double kind, snd, snc, od, oc;
        // Signed by the kind of account: with kind 1 an opening credit of 20 gives -20, and 10
        // more credited make the closing -30.
        double sn;
        // "Д" stands for debit and "К" for credit. For kinds 1 and 2 the letter belongs to the
        // account and stays even when the balance is negative. For kind 0 it follows the side of
        // the balance.
        const char *snType;
        // The turnovers go in with the same sign as the opening. For kind 0 with 40 on the credit
        // side and 10 debited that is 40 - 10 = 30, still "К".
        double sk;
        const char *skType;
    } cases[] = {
        {1, 100, 0, 30, 50, 100, "Д", 80, "Д"},
        {1, 0, 20, 0, 10, -20, "Д", -30, "Д"},
        {2, 0, 100, 50, 30, 100, "К", 80, "К"},
        {2, 30, 0, 0, 0, -30, "К", -30, "К"},
        {0, 100, 0, 0, 30, 100, "Д", 70, "Д"},
        {0, 0, 40, 10, 0, 40, "К", 30, "К"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << ' ' << c.snd << ' ' << c.snc);
        // A new card for each case, so no amount is left over from the one before.
        TpdRepAnalysisKart kart(session);
        kart.ArticleType = c.kind;
        // The national amounts get the same numbers as the currency ones, so one expected value
        // serves both getters of each balance.
        kart.SND = kart.SNDNDE = c.snd;
        kart.SNC = kart.SNCNDE = c.snc;
        kart.OD = kart.ODNDE = c.od;
        kart.OC = kart.OCNDE = c.oc;
        EXPECT_EQ(kart.SN(), c.sn);
        EXPECT_EQ(kart.SNNDE(), c.sn);
        EXPECT_EQ(kart.SNTYPE(), QString::fromUtf8(c.snType));
        EXPECT_EQ(kart.SK(), c.sk);
        EXPECT_EQ(kart.SKNDE(), c.sk);
        EXPECT_EQ(kart.SKTYPE(), QString::fromUtf8(c.skType));
    }
}
