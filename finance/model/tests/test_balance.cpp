// The balance query, the budget lines, the connected filters, the certificate lines, the id
// lists and exact money on Firebird.
#include "finance_fixture.h"

#include <finance/model/fin_contract.h>
#include <finance/model/fin_dm_sql_connected_filter.h>
#include <finance/model/fin_dm_sql_saldo.h>
#include <finance/model/fin_dm_sql_smeta.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <finance/model/fin_pd_saldo.h>
#include <finance/model/fin_pd_small_books.h>
#include <finance/model/fin_pd_spravka.h>
#include <finance/model/fin_sql.h>

#include <core/base/tests/core_test_util.h>
#include <core/model/fw.h>

#include <QLocale>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// Movements of the balance article 501 (debit side) against 502 and 503 (credit side): in
// currency 1 for the organisations 9301 (0.1 and 0.2) and 9302 (1), in currency 2 for 9301 (5);
// one dated on the first of February (100) and one of another article (1000).
const char *const BalanceRows = R"(
insert into fin_balance (balance_id, dat, currency_id, org_id, contract_id, enclosure_id, fin_article_id, fin_analitica_id, mol_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (1, '2010-01-05', 1, 9301, 101, 111, 7, 8, 55, 501, 502, 0.1, 0.1, 0.2, 0.2);
insert into fin_balance (balance_id, dat, currency_id, org_id, contract_id, enclosure_id, fin_article_id, fin_analitica_id, mol_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (2, '2010-01-31 23:59:59', 1, 9301, 101, 111, 7, 8, 55, 501, 502, 0.2, 0.2, 0.4, 0.4);
insert into fin_balance (balance_id, dat, currency_id, org_id, contract_id, enclosure_id, fin_article_id, fin_analitica_id, mol_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (3, '2010-01-07', 1, 9302, 102, 121, 7, 9, 56, 501, 503, 1, 1, 2, 2);
insert into fin_balance (balance_id, dat, currency_id, org_id, contract_id, enclosure_id, fin_article_id, fin_analitica_id, mol_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (4, '2010-01-07', 2, 9301, 101, 112, 7, 8, 55, 501, 503, 5, 5, 20, 20);
insert into fin_balance (balance_id, dat, currency_id, org_id, contract_id, enclosure_id, fin_article_id, fin_analitica_id, mol_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (5, '2010-02-01', 1, 9301, 101, 111, 7, 8, 55, 501, 502, 100, 100, 200, 200);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob) values (6, '2010-01-05', 1, 9301, 504, 505, 1000, 1000);
)";

// A saldo row as text: currency, organisation, contract, enclosure, article, analytics item,
// person, sum, national sum, side and id.
QString rowText(TpdSaldo *s)
{
    // An id that the query left empty prints as 0, so the text also shows which columns a grouping
    // filled. The sums print with as many digits as the double needs, so a result of
    // 0.30000000000000004 would not pass for 0.3.
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7 %8 %9 side %10 id %11")
        .arg(s->CurrencyID().toInt())
        .arg(s->OrgID().toInt())
        .arg(s->ContractID().toInt())
        .arg(s->EnclosureID().toInt())
        .arg(s->FinArticleID().toInt())
        .arg(s->FinAnaliticaID().toInt())
        .arg(s->MolID().toInt())
        .arg(QString::number(s->Saldo(), 'g', QLocale::FloatingPointShortest))
        .arg(QString::number(s->SaldoNde(), 'g', QLocale::FloatingPointShortest))
        .arg(s->SaldoType())
        .arg(s->GetID().toInt());
}

} // namespace

// Each case starts from article 501 and the first of February, changes the parameters and compares
// all the rows of the result. Without a grouping the rows still split by currency: movements 1, 2
// and 3 give 0.1 + 0.2 + 1 = 1.3 and 0.2 + 0.4 + 2 = 2.6, and movement 4 gives 5 and 20 in
// currency 2. Movement 6 belongs to article 504 and must not show up in any case.
TEST_F(FinanceTest, TheBalanceQuerySumsTheMovementsBeforeTheDate)
{
    exec(QString::fromUtf8(BalanceRows));
    QStringList manyOrgs;
    // Of the 3,000 ids only 9302 has movements. It stands at place 2,501, so a query that used
    // just the first thousand or two of the list would find nothing.
    for (int i = 0; i < 3000; ++i)
        manyOrgs << QString::number(i == 2500 ? 9302 : 20000 + i);
    const struct
    {
        const char *what;
        // 1 reads the debit side through CreateDebit and 2 the credit side through CreateCredit;
        // the same number comes back as the side of each row.
        int side;
        // Runs after the common date and article are set, so a case can replace them as well as
        // add to them.
        std::function<void(TSaldoParam &)> set;
        // Written in the sort order of the row texts, because the loop sorts what it reads before
        // comparing.
        QStringList rows;
    } cases[] = {
        {"no grouping, no currency", 1, [](TSaldoParam &) {},
         {QStringLiteral("1/0/0/0/0/0/0 1.3 2.6 side 1 id 0"),
          QStringLiteral("2/0/0/0/0/0/0 5 20 side 1 id 0")}},
        {"the credit side", 2, [](TSaldoParam &p) { p.BalanceArticleID = TObjectID::fromInt(502); },
         {QStringLiteral("1/0/0/0/0/0/0 0.3 0.6 side 2 id 0")}},
        {"a day later the movement of that day counts", 1,
         [](TSaldoParam &p) { p.Dat = TDateTime::fromDate(QDate(2010, 2, 2)); },
         {QStringLiteral("1/0/0/0/0/0/0 101.3 202.6 side 1 id 0"),
          QStringLiteral("2/0/0/0/0/0/0 5 20 side 1 id 0")}},
        {"one currency", 1, [](TSaldoParam &p) { p.CurrencyID = TObjectID::fromInt(2); },
         {QStringLiteral("2/0/0/0/0/0/0 5 20 side 1 id 0")}},
        {"by organisation and person", 1,
         [](TSaldoParam &p) {
             // The organisation flag brings the contract and the enclosure with it, while article
             // and analytics item stay 0. Movements 1 and 2 share 9301/101/111/55 and merge into
             // 0.3; movement 4 has enclosure 112 and currency 2 and keeps its own row.
             p.ByOrg = true;
             p.ByMol = true;
         },
         {QStringLiteral("1/9301/101/111/0/0/55 0.3 0.6 side 1 id 0"),
          QStringLiteral("1/9302/102/121/0/0/56 1 2 side 1 id 0"),
          QStringLiteral("2/9301/101/112/0/0/55 5 20 side 1 id 0")}},
        {"by article and analytics item", 1,
         [](TSaldoParam &p) {
             // With currency 1 only, movement 4 drops out. Analytics item 8 then gets 0.1 + 0.2 =
             // 0.3 and item 9 gets the 1 of movement 3.
             p.ByArticle = true;
             p.ByAnalitica = true;
             p.CurrencyID = TObjectID::fromInt(1);
         },
         {QStringLiteral("1/0/0/0/7/8/0 0.3 0.6 side 1 id 0"), QStringLiteral("1/0/0/0/7/9/0 1 2 side 1 id 0")}},
        {"an organisation list of 3,000 ids", 1, [&](TSaldoParam &p) { p.OrgIDs = QLatin1Char('(') + manyOrgs.join(u',') + QLatin1Char(')'); },
         {QStringLiteral("1/0/0/0/0/0/0 1 2 side 1 id 0")}},
        {"an article list and a person sub-select", 1,
         [](TSaldoParam &p) {
             // Spaces inside the parentheses are allowed. The sub-select yields person 55, taken
             // from movement 4, so movements 1, 2 and 4 count and movement 3, of person 56, does
             // not.
             p.ArticleIDs = QStringLiteral("( 7 )");
             p.MolIDs = QStringLiteral("(select mol_id from fin_balance where balance_id = 4)");
         },
         {QStringLiteral("1/0/0/0/0/0/0 0.3 0.6 side 1 id 0"), QStringLiteral("2/0/0/0/0/0/0 5 20 side 1 id 0")}},
        {"a where text", 1, [](TSaldoParam &p) { p.Where = QStringLiteral("fin_analitica_id = 9 or 1 = 0"); },
         {QStringLiteral("1/0/0/0/0/0/0 1 2 side 1 id 0")}},
    };
    // In the last case the where text matches movement 3 alone, since its 1 = 0 half adds no row.
    for (const auto &c : cases) {
        TSaldoParam p;
        // The date is an exclusive upper bound. Movement 2, one second before midnight on 31
        // January, counts; movement 5, dated on the bound itself, does not. Moving the bound to 2
        // February lets it in: 1.3 + 100 = 101.3.
        p.Dat = TDateTime::fromDate(QDate(2010, 2, 1));
        p.BalanceArticleID = TObjectID::fromInt(501);
        c.set(p);
        // The create functions hand over a new list, which the pointer frees at the end of each
        // round.
        std::unique_ptr<TpdSaldoList> list(c.side == 1 ? TpdSaldoList::CreateDebit(session, p)
                                                       : TpdSaldoList::CreateCredit(session, p));
        QStringList rows;
        for (int i = 0; i < list->Count(); ++i)
            rows << rowText(list->GetItem(i));
        // Sorting keeps the comparison independent of the order in which the database returns the
        // groups.
        rows.sort();
        EXPECT_EQ(rows, c.rows) << c.what;
    }

    // Both sides in one list, the debit rows first; the grouping reads as the database wrote it.
    TSaldoParam both;
    both.Dat = TDateTime::fromDate(QDate(2010, 2, 1));
    // Article 502 stands only on the credit side of the movements, so the debit half adds nothing
    // and the single row must have side 2.
    both.BalanceArticleID = TObjectID::fromInt(502);
    both.CurrencyID = TObjectID::fromInt(1);
    std::unique_ptr<TpdSaldoList> list(TpdSaldoList::CreateBoth(session, both));
    // Stops the test here if the list is empty, because the next check reads its first item.
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItem(0)->SaldoType(), 2);
    both.ByOrg = true;
    both.ByMol = true;
    // Only the text of the query is built here. Its end is compared character by character,
    // spacing included: the organisation flag gives three columns and the person flag one.
    EXPECT_TRUE(mapper<TdmSaldo>(&TpdSaldo::staticMetaObject)
                    ->SaldoSQL(1, both)
                    .endsWith(QLatin1String(" group by currency_id,org_id, contract_id, enclosure_id,mol_id")));

    // An id list with an item that is no number runs nothing.
    TSaldoParam bad;
    // The whole text between the outer parentheses is one item, as it has no comma, and the error
    // message quotes it in full.
    bad.OrgIDs = QStringLiteral("(1;drop)");
    QString failure;
    // The statements are recorded around the failing call, so an empty record proves that the list
    // is checked before anything reaches the database. The delete matters only if the call
    // returned a list after all.
    const auto statements = statementsDuring([&] {
        failure = zelmar::testing::failureText([&] { delete TpdSaldoList::CreateDebit(session, bad); });
    });
    EXPECT_EQ(failure, QStringLiteral("В списке идентификаторов не число: «1;drop»"));
    EXPECT_TRUE(statements.isEmpty());
    // Saldo rows are never stored.
    TpdSaldo row(session);
    // Save on this new row gets as far as the insert of the mapper, which answers with an error
    // instead of writing.
    row.SetModified(true);
    EXPECT_EQ(zelmar::testing::failureText([&] { row.Save(); }), QStringLiteral("TdmSaldo.Insert: saldo rows are read only"));
}

// FinIdInCondition either builds a condition from the numbers it has read out of the list or
// throws; the list text itself is kept only when it is a select.
TEST_F(FinanceTest, AnIdListGoesInAsNumbersInGroupsTheDatabaseTakes)
{
    QStringList many;
    for (int i = 1; i <= 2500; ++i)
        many << QString::number(i);
    // Groups hold at most 1,000 ids, so 2,500 ids make three: 1 to 1000, 1001 to 2000 and 2001 to
    // 2500. That gives two joints with "or". The outer parentheses keep those parts together when
    // the condition is joined to others with "and".
    const QString manyGroups = FinIdInCondition(QStringLiteral("c"), QLatin1Char('(') + many.join(u',') + QLatin1Char(')'));
    EXPECT_TRUE(manyGroups.startsWith(QLatin1String("(c in (1,2,")));
    EXPECT_EQ(manyGroups.count(QLatin1String(" or c in (")), 2);
    // Checks the border between two groups: no id may be lost or repeated there.
    EXPECT_TRUE(manyGroups.contains(QLatin1String(",1000) or c in (1001,")));
    EXPECT_TRUE(manyGroups.endsWith(QLatin1String(",2500))")));

    // Numbers are written anew, so spaces, a plus sign and a zero fraction disappear. An empty
    // list becomes 0=1, which matches no row, as "in ()" is not valid SQL. A select keeps its
    // wording and gets parentheses if it has none. In the last case only the outermost pair is
    // removed, leaving "1) or (1=1", which is no number.
    const struct
    {
        const char *list;
        // Either the expected condition or, for a list that is refused, the expected error
        // message.
        const char *condition;
    } cases[] = {
        {"(1, 2,3)", "c in (1,2,3)"},
        {" 5 ", "c in (5)"},
        {"(+7.0000)", "c in (7)"},
        {"( )", "0=1"},
        {"(select id from t where x in (1, 2))", "c in (select id from t where x in (1, 2))"},
        {"SELECT id FROM t", "c in (SELECT id FROM t)"},
        {"(1;drop)", "В списке идентификаторов не число: «1;drop»"},
        {"(1,,2)", "В списке идентификаторов не число: «»"},
        {"(1) or (1=1)", "В списке идентификаторов не число: «1) or (1=1»"},
    };
    for (const auto &c : cases) {
        QString result;
        const QString failure = zelmar::testing::failureText(
            [&] { result = FinIdInCondition(QStringLiteral("c"), QString::fromUtf8(c.list)); });
        // An empty failure text means that nothing was thrown; only then does the result hold a
        // condition.
        EXPECT_EQ(failure.isEmpty() ? result : failure, QString::fromUtf8(c.condition)) << c.list;
    }
}

TEST_F(FinanceTest, BudgetLinesByYearArticleAndCurrency)
{
    auto *m = mapper<TdmFinSmeta>(&TpdFinSmeta::staticMetaObject);
    // With no budget lines in the table the last year is 0.
    EXPECT_EQ(m->LastYear(), 0);
    // Stores one line and returns its id. 0.1, 0.2 and -2.675 have no exact binary form, and the
    // third sum uses six decimal places, so the checks further down would show any loss on the way
    // to the table and back.
    const auto line = [&](int year, qint64 article, qint64 currency) {
        auto *s = new TpdFinSmeta(session);
        s->SetYear(year);
        s->SetFinArticleId(id(article));
        s->SetCurrencyId(id(currency));
        s->SetPSum1(0.1);
        s->SetPSum2(0.2);
        s->SetPSum3(12345678.123456);
        s->SetPSum4(-2.675);
        s->Save();
        return s->GetID().toInt();
    };
    // Lines a and b differ in the article alone, a and c in the year alone, so each condition of
    // the queries below has a line to leave out.
    const qint64 a = line(2024, 7, 1);
    const qint64 b = line(2024, 8, 1);
    const qint64 c = line(2025, 7, 1);
    session->Commit();
    EXPECT_EQ(m->LastYear(), 2025);
    // The last argument names the line to ignore. Line a is the only one for 2024, article 7 and
    // currency 1, so it has no other beside it; with an empty id nothing is ignored and a itself
    // is found.
    EXPECT_FALSE(m->ExistsOther(2024, id(7), id(1), id(a)));
    EXPECT_TRUE(m->ExistsOther(2024, id(7), id(1), TObjectID()));
    EXPECT_FALSE(m->ExistsOther(2024, id(7), id(2), TObjectID()));

    // An empty article list means no restriction by article. The list may come with or without
    // parentheses and with spaces, and the last argument is a tail for the query, here an order.
    const struct
    {
        const char *what;
        std::function<void()> open;
        QList<qint64> ids;
    } cases[] = {
        {"a year", [&] { m->OpenByYear(2024); }, {a, b}},
        {"a year and article", [&] { m->OpenByYearAndArticle(2024, id(8)); }, {b}},
        {"a year, no list, no tail", [&] { m->OpenByYearArticles(2024, QString(), QString()); }, {a, b}},
        {"a year, a list and an order", [&] { m->OpenByYearArticles(2024, QStringLiteral("7, 8"), QStringLiteral(" order by smetal_id desc")); },
         {b, a}},
        {"another year, no list, an order", [&] { m->OpenByYearArticles(2025, QString(), QStringLiteral(" order by smetal_id")); },
         {c}},
        {"a list in its parentheses", [&] { m->OpenByYearArticles(2024, QStringLiteral("(7,8)"), QStringLiteral(" order by smetal_id")); },
         {a, b}},
        {"one article in its parentheses", [&] { m->OpenByYearArticles(2024, QStringLiteral(" (8) "), QString()); }, {b}},
    };
    for (const auto &k : cases) {
        // The open call leaves its result in the mapper and fetchIds reads it from there, so the
        // two must run in this order.
        k.open();
        EXPECT_EQ(fetchIds(m, &TpdFinSmeta::staticMetaObject), k.ids) << k.what;
    }

    // Without this the load could be answered from the mapper's cache and would not show what the
    // table holds.
    m->ClearCache();
    std::unique_ptr<TpdFinSmeta> back(new TpdFinSmeta(session));
    back->Load(id(a));
    EXPECT_EQ(back->PSum1(), 0.1);
    EXPECT_EQ(back->PSum2(), 0.2);
    EXPECT_EQ(back->PSum3(), 12345678.123456);
    EXPECT_EQ(back->PSum4(), -2.675);
    // The test never sets the owner, so it is filled in when the line is saved.
    EXPECT_EQ(back->Owner(), QStringLiteral("TESTER"));
    // The database does this addition itself. Decimal columns give exactly 0.300000.
    EXPECT_EQ(value(QStringLiteral("select cast(p_sum1 + p_sum2 as varchar(30)) from fin_smeta where smetal_id = %1").arg(a))
                  .toString(),
              QStringLiteral("0.300000"));
    back->Delete();
    session->Commit();
    // Lines b and c must remain.
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_smeta")).toInt(), 2);
}

// The filter object keeps its article apart from fin_article_id and filter_fin_article_id. Those
// two are filled here by plain SQL, and a later save of the object must not overwrite them.
TEST_F(FinanceTest, AConnectedFilterLeavesTheArticleColumnsAlone)
{
    auto *filter = new TpdConnectedFilter(session);
    filter->SetArticleId(id(501));
    filter->SetNumTree(12);
    filter->Save();
    const QString where = QStringLiteral(" where fin_connected_filter_id = %1").arg(filter->GetID().toInt());
    const QString row = QStringLiteral(" from fin_connected_filter") + where;
    exec(QStringLiteral("update fin_connected_filter set fin_article_id = 7, filter_fin_article_id = 8") + where);
    // Changes a field so that the second save has something to write; 7 and 8 must survive that
    // write.
    filter->SetNumTree(13);
    filter->Save();
    EXPECT_EQ(value(QStringLiteral("select fin_article_id") + row).toInt(), 7);
    EXPECT_EQ(value(QStringLiteral("select filter_fin_article_id") + row).toInt(), 8);
    auto *m = mapper<TdmConnectedFilter>(&TpdConnectedFilter::staticMetaObject);
    // The row has moved from 12 to 13, so a search by the old number finds nothing.
    m->OpenByNumTree(12);
    EXPECT_TRUE(fetchIds(m, &TpdConnectedFilter::staticMetaObject).isEmpty());
    m->ClearCache();
    m->OpenByNumTree(13);
    TpdConnectedFilter back(session);
    ASSERT_TRUE(m->FetchNext(&back));
    EXPECT_EQ(back.GetID(), filter->GetID());
    // 501 comes back although fin_article_id now holds 7, so the property is not read from that
    // column.
    EXPECT_EQ(back.ArticleId().toInt(), 501);
    back.Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*)") + row).toInt(), 0);
}

// Every pair of fields gets two different values, so a swap of the debit and credit columns would
// show.
TEST_F(FinanceTest, ACertificateLineKeepsEachSideInItsColumns)
{
    exec(QStringLiteral("insert into org (org_id, kod) values (9301, 'A');\n"
                        "insert into org (org_id, kod) values (9302, 'B');\n"
                        "insert into employes (id) values (55);\n"
                        "insert into employes (id) values (56);\n"
                        "insert into fin_article (fin_article_id) values (7);\n"
                        "insert into fin_article (fin_article_id) values (8)"));
    auto *doc = new TpdFinSpravkaDoc(session);
    doc->SetNum(3);
    doc->SetInfo(QStringLiteral("Справка"));
    // The document is saved first because the line needs its id.
    doc->Save();
    auto *line = new TpdFinSpravkaLine(session);
    line->SetDocId(doc->GetID());
    line->SetOrgSrId(id(9301));
    line->SetOrgObId(id(9302));
    line->SetMolSrId(id(55));
    line->SetMolObId(id(56));
    line->SetFinArticleSrId(id(7));
    line->SetFinArticleObId(id(8));
    line->SetInfoSr(QStringLiteral("Дебет"));
    line->SetInfoOb(QStringLiteral("Кредит"));
    line->Save();
    const QString row = QStringLiteral(" from fin_spravka_line where spravka_line_id = %1").arg(line->GetID().toInt());
    // The debit side uses org_id, fin_article_id and info without a suffix, but mol_sr_id for the
    // person; the credit columns all end in _ob or _ob_id. Joining with || gives null as soon as
    // one part is null, so a single unfilled column fails the check.
    EXPECT_EQ(value(QStringLiteral("select org_id || '/' || org_ob_id || '/' || mol_sr_id || '/' || mol_ob_id || '/' "
                                   "|| fin_article_id || '/' || fin_article_ob_id || '/' || info || '/' || info_ob "
                                   "|| '/' || spravka_doc_id")
                        + row)
                  .toString(),
              QStringLiteral("9301/9302/55/56/7/8/Дебет/Кредит/%1").arg(doc->GetID().toInt()));
    // The list class serves several kinds of line, so the caller passes the class to create, and
    // the item has to be cast before its own fields can be read.
    std::unique_ptr<TpdFlowLineDatNumList> lines(
        TpdFlowLineDatNumList::CreateByDocID(session, &TpdFinSpravkaLine::staticMetaObject, doc->GetID()));
    ASSERT_EQ(lines->Count(), 1);
    EXPECT_EQ(static_cast<TpdFinSpravkaLine *>(lines->GetItem(0))->OrgObId().toInt(), 9302);
}

TEST_F(FinanceTest, MoneyIsStoredAsTheExactDecimalOfItsRoundedValue)
{
    auto *contract = new TpdContract(session);
    contract->SetPSum(12345678.123456);
    // The VAT sum sets the sum with VAT, so it comes first; the paid sum has no rule.
    contract->SetPSumNds(-2.6750004);
    // Replaces the sum with VAT that the VAT setter has just worked out.
    contract->SetPSumAccount(0.1);
    contract->SetPSumOpl(0.1);
    contract->Save();
    session->Commit();
    const QString row = QStringLiteral(" from fin_contract where contract_id = %1").arg(contract->GetID().toInt());
    // Casting in the database shows the stored decimal itself, before any conversion to a double.
    EXPECT_EQ(value(QStringLiteral("select cast(psum as varchar(30))") + row).toString(), QStringLiteral("12345678.123456"));
    EXPECT_EQ(value(QStringLiteral("select cast(psum_doc as varchar(30))") + row).toString(), QStringLiteral("0.100000"));
    // -2.6750004 has seven decimal places and is rounded to six before it is stored.
    EXPECT_EQ(value(QStringLiteral("select cast(psum_nds as varchar(30))") + row).toString(), QStringLiteral("-2.675000"));
    // Makes the load below read the table instead of an object kept from the save.
    mapperOf(&TpdContract::staticMetaObject)->ClearCache();
    TpdContract back(session);
    back.Load(contract->GetID());
    EXPECT_EQ(back.PSum(), 12345678.123456);
    EXPECT_EQ(back.PSumOpl(), 0.1);
    // A loaded contract shows the sum with VAT that its sum and VAT sum give.
    EXPECT_EQ(back.PSumAccount(), 12345675.448456);

    // Rounding to the digits of a currency: half away from zero.
    EXPECT_EQ(fwRoundTo(2, 2.675), 2.68);
    EXPECT_EQ(fwRoundTo(2, -2.675), -2.68);
}
