// The financial articles and the balance articles on Firebird: the sign word, the tree
// queries, the money queries by article, the code lookups and the accounts' analytics.
#include "finance_fixture.h"

#include <finance/model/fin_contract.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_pd_analytics.h>
#include <finance/model/fin_pd_balance_accounts.h>
#include <finance/model/fin_pd_article.h>
#include <finance/model/fin_pd_balance_article.h>
#include <finance/model/fin_pd_small_books.h>
#include <finance/model/sprstd_fin_dm_sql_analitica.h>
#include <finance/model/sprstd_fin_dm_sql_article.h>
#include <finance/model/sprstd_fin_dm_sql_balance_article.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_pd_routines.h>

#include <functional>
#include <memory>

using zelmar::testing::FinanceTest;
using zelmar::testing::failureText;

namespace {

// Articles: root folder 1001 "01", its income element 1002 "AB" and expense element 1003
// "02:01"; a root folder 1004 stored with parent_id 0 and the code "AB" as well.
const char *const ArticleRows = R"(
insert into fin_article (fin_article_id, znak, parent_id, type_zap, kod, name) values (1001, 0, null, 1, '01', 'Доходы');
insert into fin_article (fin_article_id, znak, parent_id, type_zap, kod, name) values (1002, 1, 1001, 0, 'AB', 'Продажи');
insert into fin_article (fin_article_id, znak, parent_id, type_zap, kod, name) values (1003, -1, 1001, 0, '02:01', 'Комиссия');
insert into fin_article (fin_article_id, znak, parent_id, type_zap, kod, name) values (1004, 0, 0, 1, 'AB', 'Папка');
)";

// A stored rest of 60 on bank account 301 on 1 January; bank movements of money document 900
// (process 12 "Банк"): in 100 on 5 January booked to 1002, out 30 on 10 January booked to
// 1003, in 20 on 3 February booked to 1002; a cash movement in 50 of person 7 on 12 January
// booked to 1003; and a bank movement of 5 on 6 January whose line has no article.
const char *const MoneyRows = R"(
insert into org_bank_acc (bank_acc_id, bank_acc) values (301, 'BY01');
insert into flow_process_in (id, name) values (12, 'Банк');
insert into fin_money_doc (money_doc_id, flow_process_in_id, num, dat, rem) values (900, 12, 15, '2026-01-05', 'Оплата');
insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, bank_racc_id) values (10, 0, '2026-01-01', 60, 0, 1, 301);
insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, bank_racc_id, doc_id) values (11, 1, '2026-01-05', 100, 0, 1, 301, 900);
insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, bank_racc_id, doc_id) values (12, 1, '2026-01-10', 0, 30, 1, 301, 900);
insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, bank_racc_id, doc_id) values (13, 1, '2026-02-03', 20, 0, 1, 301, 900);
insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, pdr_id, mol_id, doc_id) values (14, 1, '2026-01-12', 50, 0, 1, 5, 7, 900);
insert into fin_money_oborot (money_oborot_id, pr_oborot, dat, psum_in, psum_out, currency_id, bank_racc_id, doc_id) values (15, 1, '2026-01-06', 5, 0, 1, 301, 900);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_oborot_id, fin_article_id) values (1, 900, 11, 1002);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_oborot_id, fin_article_id) values (2, 900, 12, 1003);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_oborot_id, fin_article_id) values (3, 900, 13, 1002);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_oborot_id, fin_article_id) values (4, 900, 14, 1003);
insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, money_oborot_id, fin_article_id) values (5, 900, 15, null);
)";

// Balance articles: root folder 1 "50" with elements 2 "50.1" and 3 "50.2" (exchange accounts
// set), root element 4 "Ab"; bank account 301 has a service on 3.
const char *const BalanceArticleRows = R"(
insert into fin_balance_article (balance_article_id, type_zap, parent_id, kod) values (1, 1, null, '50');
insert into fin_balance_article (balance_article_id, type_zap, parent_id, kod) values (2, 0, 1, '50.1');
insert into fin_balance_article (balance_article_id, type_zap, parent_id, kod, account_kr_credit, account_kr_debet) values (3, 0, 1, '50.2', '91', '91');
insert into fin_balance_article (balance_article_id, type_zap, parent_id, kod) values (4, 0, null, 'Ab');
insert into org_bank_acc (bank_acc_id, bank_acc) values (301, 'BY01');
insert into bank_service (bank_service_id, balance_article_id, bank_acc_id, type_zap) values (1, 3, 301, 0);
insert into fin_connected_filter (fin_connected_filter_id, balance_article_id, num_tree) values (1, 2, 7);
insert into fin_connected_filter (fin_connected_filter_id, balance_article_id, num_tree) values (2, 3, 8);
insert into fin_connected_filter (fin_connected_filter_id, fin_article_id, filter_fin_article_id) values (3, 1002, 1001);
)";

// Base of every test here. The helpers lean on one rule: asking for the mapper of the same class
// again gives the object whose query is open. A test opens a query through its own pointer, then
// openedArticles() or openedAccounts() asks again and reads that query's rows. If each call made a
// new mapper, the reads would find nothing open.
class ArticleTest : public FinanceTest
{
protected:
    TSQLArticle *articles() { return mapper<TSQLArticle>(&TpdArticle::staticMetaObject); }
    TSQLBalanceArticle *accounts() { return mapper<TSQLBalanceArticle>(&TpdBalanceArticle::staticMetaObject); }
    // Reads the rows of whatever query was opened last on the article mapper, in the order the
    // database returned them. Open the query first; a test that does not mean to check the order
    // passes the result through sorted().
    QList<qint64> openedArticles() { return fetchIds(articles(), &TpdArticle::staticMetaObject); }
    QList<qint64> openedAccounts() { return fetchIds(accounts(), &TpdBalanceArticle::staticMetaObject); }
    // Takes the list by value, so sorting never touches the caller's copy. Used where only the set
    // of rows is asserted and the query's order is left open.
    static QList<qint64> sorted(QList<qint64> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // The ids of the list's items, sorted.
    static QList<qint64> ids(TPDList *list)
    {
        QList<qint64> out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->Item(i)->GetID().toInt();
        return sorted(out);
    }
};

} // namespace

// Each word goes through the whole round trip: SetSignStr and Save write the number, plain SQL
// reads the column, and a second object loads the row and turns the number back into the word.
TEST_F(ArticleTest, TheSignWordIsStoredAsANumber)
{
    // The text "NULL" stands for a database null in the comparison below, so that a null column
    // and a stored 0 stay distinguishable. Reading back, both give sign 0.
    const struct
    {
        const char *word;
        const char *znak;
        int sign;
    } cases[] = {
        {"доход", "1", 1},
        {"расход", "-1", -1},
        {"", "NULL", 0},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TpdArticle> a(new TpdArticle(session));
        // The trailing spaces are deliberate: the column must hold "K" after the save, so the code
        // is trimmed on its way to the table.
        a->SetKod(QStringLiteral("K   "));
        a->SetName(QStringLiteral("Статья"));
        a->SetSignStr(QString::fromUtf8(c.word));
        a->Save();
        const QString where = QStringLiteral(" from fin_article where fin_article_id = %1").arg(a->GetID().toInt());
        const QVariant znak = value(QStringLiteral("select znak") + where);
        EXPECT_EQ(znak.isNull() ? QStringLiteral("NULL") : znak.toString(), QLatin1String(c.znak)) << c.word;
        EXPECT_EQ(value(QStringLiteral("select kod") + where).toString(), QStringLiteral("K")) << c.word;
        EXPECT_TRUE(value(QStringLiteral("select parent_id") + where).isNull()) << c.word;
        // A fresh object is loaded because the one that was saved still holds the values set above
        // and would prove nothing about reading.
        std::unique_ptr<TpdArticle> back(new TpdArticle(session));
        back->Load(a->GetID());
        EXPECT_EQ(back->Sign(), c.sign) << c.word;
        EXPECT_EQ(back->SignStr(), QString::fromUtf8(c.word)) << c.word;
    }
    // Saving an empty word writes null, so a stored 0 is put in by direct SQL. It must read as an
    // empty word as well. All rows are updated, so it does not matter which one the fetch below
    // returns first.
    exec(QStringLiteral("update fin_article set znak = 0"));
    std::unique_ptr<TpdArticle> zero(new TpdArticle(session));
    articles()->OpenAll();
    ASSERT_TRUE(articles()->FetchNext(zero.get()));
    EXPECT_TRUE(zero->SignStr().isEmpty());
}

TEST_F(ArticleTest, TheTreeQueriesFindRootsFoldersAndElements)
{
    exec(QString::fromUtf8(ArticleRows));
    TSQLArticle *m = articles();
    // Roots here means parent_id null, so folder 1004 with its parent_id 0 is left out.
    // OpenRootFolders below accepts both forms and returns 1001 and 1004.
    m->OpenRoots();
    EXPECT_EQ(openedArticles(), QList<qint64>{1001});
    m->OpenRootFolders();
    EXPECT_EQ(sorted(openedArticles()), (QList<qint64>{1001, 1004}));
    // The result is not sorted on purpose: "02:01" comes before "AB", so 1003 must precede 1002
    // although its id is higher.
    m->OpenChildren(QString(), id(1001));
    EXPECT_EQ(openedArticles(), (QList<qint64>{1003, 1002})) << "ordered by code";
    // A null parent id asks for the top level, and there a stored parent of 0 counts the same as
    // null.
    m->OpenChildren(QString(), TObjectID());
    EXPECT_EQ(sorted(openedArticles()), (QList<qint64>{1001, 1004}));
    m->OpenFolders(QStringLiteral("kod = '01'"));
    EXPECT_EQ(openedArticles(), QList<qint64>{1001});
    // Both elements lie under 1001, but 1003 has znak -1, so only 1002 with znak 1 is income.
    m->OpenIncomeChildren(id(1001));
    EXPECT_EQ(openedArticles(), QList<qint64>{1002});
    // The name is stored with a capital letter and typed without one, so the comparison has to
    // ignore case for Cyrillic letters too.
    m->OpenByName(QStringLiteral("продажи"));
    EXPECT_EQ(openedArticles(), QList<qint64>{1002});

    std::unique_ptr<TpdArticle> byKod(new TpdArticle(session));
    EXPECT_TRUE(byKod->LoadByKodValue(QStringLiteral("ab")));
    EXPECT_EQ(byKod->GetID(), id(1002)) << "the element, never the folder of that code";
    EXPECT_EQ(byKod->SignStr(), QStringLiteral("доход"));
    std::unique_ptr<TpdArticle> none(new TpdArticle(session));
    // An overlong code must simply be not found. A database error raised for the 300 characters
    // would escape LoadByKodValue and fail the test.
    EXPECT_FALSE(none->LoadByKodValue(QString(300, QLatin1Char('A'))));

    // These rows supply the links for the next three queries: fin_connected_filter ties article
    // 1002 to filter article 1001, and the budget service row names article 1003.
    exec(QString::fromUtf8(BalanceArticleRows)
         + QStringLiteral("insert into fin_budget_article_service (fin_budget_article_service_id, fin_article_id) "
                          "values (1, 1003);\n"));
    m->OpenConnected(id(1001));
    EXPECT_EQ(openedArticles(), QList<qint64>{1002});
    // The complement of the query above: everything but 1002, including folders and the filter
    // article 1001 itself.
    m->OpenNotConnected(id(1001));
    EXPECT_EQ(sorted(openedArticles()), (QList<qint64>{1001, 1003, 1004}));
    m->OpenNotInBudget();
    EXPECT_EQ(sorted(openedArticles()), (QList<qint64>{1001, 1002, 1004}));
}

TEST_F(ArticleTest, TheMoneyQueriesTotalTheRegisterByArticle)
{
    exec(QString::fromUtf8(ArticleRows) + QString::fromUtf8(MoneyRows));
    TSQLArticle *m = articles();
    const QString all = QStringLiteral("0=0");
    // The period takes in the movements of 5, 6, 10 and 12 January. The stored rest of 1 January
    // lies before it and the 20 received on 3 February after it, so each total below shows whether
    // the bounds hold.
    const TDateTime beg = day(5, 1, 2026), end = day(31, 1, 2026);
    const TObjectID cur = id(1);
    // At the start: the rest of 1 January. At the end: that rest plus the period's movements
    // booked to an article (100 - 30 on the bank, 50 in the cash desk).
    EXPECT_EQ(m->BankRestAtStart(all, beg, end, cur), 60);
    EXPECT_EQ(m->KassaRestAtStart(all, beg, end, cur), 0);
    // 60 + 100 - 30 = 130. The 5 received on 6 January is within the period but has no article, so
    // it is not added; counting it would give 135.
    EXPECT_EQ(m->BankRestAtEnd(all, beg, end, cur), 130);
    EXPECT_EQ(m->KassaRestAtEnd(all, beg, end, cur), 50);
    // Article 1002 also received 20 on 3 February, so a total of 120 here would mean that the end
    // date is ignored.
    EXPECT_EQ(m->BankSumByArticle(all, beg, end, id(1002), cur), 100);
    // Money paid out counts as negative: the 30 in psum_out comes back as -30.
    EXPECT_EQ(m->BankSumByArticle(all, beg, end, id(1003), cur), -30);
    EXPECT_EQ(m->KassaSumByArticle(all, beg, end, id(1003), cur), 50);
    // The first argument is an SQL condition on the register rows. No row has account 302, and a
    // sum over no rows must come back as 0.
    EXPECT_EQ(m->BankSumByArticle(QStringLiteral("bank_racc_id = 302"), beg, end, id(1002), cur), 0);
    // 60 + 100 - 30 + 5 = 135. Unlike the rest at the end, the rest at the start also counts the
    // movement that has no article.
    EXPECT_EQ(m->BankRestAtStart(all, day(11, 1, 2026), end, cur), 135) << "every row since the rest";
    // The rest is itself dated 1 January and so is not before this start. No earlier rows exist,
    // which leaves 0.
    EXPECT_EQ(m->BankRestAtStart(all, day(1, 1, 2026), end, cur), 0) << "no rest before: every row before the start";

    // This query takes no period: an article qualifies by having register movements booked to it,
    // so the two folders drop out.
    m->OpenWithMoney();
    EXPECT_EQ(sorted(openedArticles()), (QList<qint64>{1002, 1003}));

    m->OpenMoneyMovements(all, beg, end, cur);
    QStringList rows;
    for (;;) {
        // A new object for each row keeps a value of the previous row from showing through where
        // the current row has a null, such as the missing article of 6 January.
        std::unique_ptr<TpdArticle> a(new TpdArticle(session));
        if (!m->FetchNext(a.get()))
            break;
        // The rows are movements and not stored articles, so the objects carry no id even though
        // they are of the article class.
        EXPECT_FALSE(a->HasID());
        EXPECT_EQ(a->DocProcessName(), QStringLiteral("Банк"));
        EXPECT_EQ(a->DocNum(), 15);
        // This is the date of money document 900 and is the same in every row. The date of the
        // movement itself is Dat(), used in the row text below.
        EXPECT_EQ(a->DocDat(), day(5, 1, 2026));
        EXPECT_EQ(a->Rem(), QStringLiteral("Оплата"));
        // Both sums carry the movement's amount whether it went through the bank or the cash desk.
        // What tells the two apart is which of BankRaccID and MolID is filled.
        EXPECT_EQ(a->SumKassa(), a->SumBank());
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(a->Dat().toDate().toString(QStringLiteral("dd.MM")), a->Kod())
                    .arg(a->SumBank())
                    .arg(a->BankRaccID().toInt())
                    .arg(a->MolID().toInt())
                    .arg(a->Name());
    }
    // Sorting the texts makes the check independent of the query's order. The day stands first in
    // each text, so within January this puts them in date order.
    rows.sort();
    // The line of 6 January has an empty code and an empty name, hence the double space and the
    // space at its end. A missing account or person id reads as 0.
    EXPECT_EQ(rows, (QStringList {QStringLiteral("05.01 AB 100 301 0 Продажи"), QStringLiteral("06.01  5 301 0 "),
                                  QStringLiteral("10.01 02:01 -30 301 0 Комиссия"),
                                  QStringLiteral("12.01 02:01 50 0 7 Комиссия")}));

    // A plain select leaves the report properties as they were.
    std::unique_ptr<TpdArticle> plain(new TpdArticle(session));
    // Values that no new object would hold, so that a read which reset or overwrote these
    // properties would be seen.
    plain->SetSumBank(9);
    plain->SetDocProcessName(QStringLiteral("x"));
    m->OpenRoots();
    ASSERT_TRUE(m->FetchNext(plain.get()));
    EXPECT_EQ(plain->SumBank(), 9);
    EXPECT_EQ(plain->DocProcessName(), QStringLiteral("x"));

    // The Oracle session is never opened in this test. The mapper only builds the statement text,
    // and its wording follows the kind of session: the Firebird text casts the empty literal to a
    // typed column, the Oracle text has no cast at all.
    TSDOraSession ora;
    TSQLArticle oracle(&ora);
    const QString oraText = oracle.MoneyMovementsSQL(all, beg, end, cur);
    EXPECT_FALSE(oraText.contains(QStringLiteral("cast(")));
    EXPECT_TRUE(m->MoneyMovementsSQL(all, beg, end, cur).contains(QStringLiteral("cast('' as varchar(20))")));
}

TEST_F(ArticleTest, BalanceArticlesAreFoundByCodeListAndBankAccount)
{
    exec(QString::fromUtf8(BalanceArticleRows));
    TSQLBalanceArticle *m = accounts();
    // Finding an account respects letter case, but KodExists below does not: "AB" counts as taken
    // because of "Ab". Two accounts therefore cannot differ in case alone if KodExists is asked
    // first.
    m->OpenByKod(QStringLiteral("ab"));
    EXPECT_TRUE(openedAccounts().isEmpty()) << "the code is compared in its letter case";
    m->OpenByKod(QStringLiteral("Ab"));
    EXPECT_EQ(openedAccounts(), QList<qint64>{4});
    EXPECT_TRUE(m->KodExists(QStringLiteral("AB"), TObjectID()));
    // The id given is the account being edited. It is left out of the search, so an account may
    // keep its own code.
    EXPECT_FALSE(m->KodExists(QStringLiteral("AB"), id(4)));
    EXPECT_FALSE(m->KodExists(QString(), TObjectID()));
    std::unique_ptr<TpdBalanceArticle> byKod(new TpdBalanceArticle(session));
    EXPECT_TRUE(byKod->LoadByKodValue(QStringLiteral("50.2")));
    EXPECT_EQ(byKod->KRDebetAcc(), QStringLiteral("91"));

    // A null list and a blank one both mean that nothing is excluded. Folder 1 is still absent,
    // since the query returns elements only.
    for (const QString &list : {QString(), QStringLiteral("  ")}) {
        m->OpenNotIn(list);
        EXPECT_EQ(openedAccounts(), (QList<qint64>{2, 3, 4})) << "every element by code";
    }
    m->OpenNotIn(QStringLiteral("(2, 4)"));
    EXPECT_EQ(openedAccounts(), QList<qint64>{3});
    // The list must be one pair of parentheses around ids. Text that closes it and adds a further
    // condition is refused with EFWError instead of becoming part of the query.
    EXPECT_THROW(m->OpenNotIn(QStringLiteral("(2) or (1=1")), EFWError);
    // Only account 3 has its exchange accounts filled in, so it is the one left even with nothing
    // excluded.
    m->OpenNotInWithKR(QString());
    EXPECT_EQ(openedAccounts(), QList<qint64>{3});
    // Accounts 2 and 3 both occur in fin_connected_filter, and the list takes 3 away.
    m->OpenConnectedExcept(QStringLiteral("(3)"));
    EXPECT_EQ(openedAccounts(), QList<qint64>{2});
    // Tree 7 holds account 2 only. Account 3 is linked to tree 8, which must not exclude it here,
    // and account 4 has no link.
    m->OpenNotInTree(7);
    EXPECT_EQ(sorted(openedAccounts()), (QList<qint64>{3, 4}));

    m->OpenByBankAcc(id(301), TObjectID());
    EXPECT_EQ(openedAccounts(), QList<qint64>{3});
    m->OpenByBankAcc(id(999), TObjectID());
    EXPECT_EQ(sorted(openedAccounts()), (QList<qint64>{1, 2, 3, 4})) << "no services: every account, folders too";
    m->OpenByBankAccAndKod(QStringLiteral("50.2"), id(301));
    EXPECT_EQ(openedAccounts(), QList<qint64>{3});
    m->OpenOfCashServices(TObjectID());
    EXPECT_TRUE(openedAccounts().isEmpty());
    // Account 4 also has no parent, but it is an element, so folder 1 is the only result.
    m->OpenRootFolders();
    EXPECT_EQ(openedAccounts(), QList<qint64>{1});
    m->OpenChildren(QString(), id(1));
    EXPECT_EQ(sorted(openedAccounts()), (QList<qint64>{2, 3}));

    // Article 1002 is linked to account 2, while 1003 stays without an account so that the last
    // query below can show the fallback.
    exec(QString::fromUtf8(ArticleRows)
         + QStringLiteral("update fin_article set balance_article_id = 2 where fin_article_id = 1002;\n"));
    m->OpenByFinArticle(id(1002), TObjectID());
    EXPECT_EQ(openedAccounts(), QList<qint64>{2});
    m->OpenByFinArticleAndKod(QStringLiteral("50.1"), id(1002));
    EXPECT_EQ(openedAccounts(), QList<qint64>{2});
    // An article with no account of its own does not restrict the choice: all four accounts come
    // back, as they do for a bank account without services.
    m->OpenByFinArticle(id(1003), TObjectID());
    EXPECT_EQ(openedAccounts().size(), 4);
}

// TpdWireBalanceArticle and TpdBalanceArticle map the same table, but only the former handles the
// an1_id to an5_id columns. Saving through the plain class must therefore leave those columns as
// they are, not blank them.
TEST_F(ArticleTest, AWireAccountKeepsItsAnalyticsWhenSavedAsABalanceArticle)
{
    std::unique_ptr<TpdWireBalanceArticle> wire(new TpdWireBalanceArticle(session));
    // Overlong texts are cut to fit and not refused: the code of 300 characters is stored as 250,
    // and the seven digits of the ledger account below as the first six.
    wire->SetKod(QString(300, QLatin1Char('7')));
    wire->SetGlBookAcc(QStringLiteral("1234567"));
    wire->SetAn1ID(id(701));
    wire->SetAn3ID(id(703));
    wire->Save();
    const QString where = QStringLiteral(" from fin_balance_article where balance_article_id = %1").arg(wire->GetID().toInt());
    // Concatenating a null in SQL makes the whole text null, so each empty analytic is shown as
    // -1. With 701 and 703 set, the text is 701/-1/703/-1/-1.
    const auto analytics = [&] {
        return value(QStringLiteral("select coalesce(an1_id, -1) || '/' || coalesce(an2_id, -1) || '/' || "
                                    "coalesce(an3_id, -1) || '/' || coalesce(an4_id, -1) || '/' || coalesce(an5_id, -1)")
                     + where)
            .toString();
    };
    EXPECT_EQ(analytics(), QStringLiteral("701/-1/703/-1/-1"));
    EXPECT_EQ(value(QStringLiteral("select char_length(kod)") + where).toInt(), 250);
    EXPECT_EQ(value(QStringLiteral("select account_gl_book") + where).toString(), QStringLiteral("123456"));

    // The same row is now loaded and saved as the plain class. The name check proves that the
    // update really ran, and the second analytics check that it spared the columns this class does
    // not know.
    std::unique_ptr<TpdBalanceArticle> plain(new TpdBalanceArticle(session));
    plain->Load(wire->GetID());
    plain->SetName(QStringLiteral("Касса"));
    plain->Save();
    EXPECT_EQ(value(QStringLiteral("select name") + where).toString(), QStringLiteral("Касса"));
    EXPECT_EQ(analytics(), QStringLiteral("701/-1/703/-1/-1"));

    std::unique_ptr<TpdBalanceArticle> fresh(new TpdBalanceArticle(session));
    fresh->SetKod(QStringLiteral("60"));
    // The insert must not name an analytics column either, so the statements that Save sends are
    // captured and their text is searched.
    const auto inserts = statementsDuring([&] { fresh->Save(); });
    for (const auto &s : inserts)
        EXPECT_FALSE(s.text.contains(QStringLiteral("an1_id"), Qt::CaseInsensitive)) << s.text.toStdString();
}

// The contract's article by short name, the budget line's article by code and the bank
// service's account by code: each typed text loads the row and takes its id.
TEST_F(ArticleTest, TypedCodesPutArticlesAndAccountsIntoTheBooks)
{
    exec(QString::fromUtf8(ArticleRows) + QString::fromUtf8(BalanceArticleRows)
         + QStringLiteral("update fin_article set short_name = 'Прод' where fin_article_id = 1002;\n"));
    // These three objects live through all the cases below, so each case starts from the state the
    // previous one left. The order of the table therefore matters.
    TpdContract contract(session);
    TpdFinSmeta line(session);
    TpdBankServ service(session);
    // Each entry wraps one typed field: how to set it, which id it leaves in the book and which
    // text it then shows. This lets one loop drive three unrelated classes.
    const struct
    {
        std::function<void(const QString &)> set;
        std::function<TObjectID()> id;
        std::function<QString()> text;
    } refs[] = {
        {[&](const QString &v) { contract.SetFinArticleShortName(v); }, [&] { return contract.FinArticleID(); },
         [&] { return contract.FinArticleShortName(); }},
        {[&](const QString &v) { line.SetFinArticleKod(v); }, [&] { return line.FinArticleId(); },
         [&] { return line.FinArticleKod(); }},
        {[&](const QString &v) { service.SetBalanceArticleKod(v); }, [&] { return service.BalanceArticleId(); },
         [&] { return service.BalanceArticleKod(); }},
    };
    // For an aborted entry, id and text are what the previous case left. After "ab" puts 1002 in
    // the contract, the folder code "01" aborts and 1002 stays. The typed and shown texts differ
    // for the contract, which accepts the code "ab" but displays the short name "Прод". An empty
    // text clears the reference.
    const struct
    {
        int ref;
        const char *typed;
        qint64 id;
        const char *text;
        bool aborts;
    } cases[] = {
        {0, "ab", 1002, "Прод", false},
        // A folder is never found by its code; what matches nothing ends the edit silently.
        {0, "01", 1002, "Прод", true},
        {0, "", 0, "", false},
        {1, "02:01", 1003, "02:01", false},
        {1, "zz", 1003, "02:01", true},
        {1, "ab", 1002, "AB", false},
        {2, "50.2", 3, "50.2", false},
        // Account codes keep their letter case.
        {2, "ab", 3, "50.2", true},
        {2, "Ab", 4, "Ab", false},
        {2, "", 0, "", false},
    };
    for (const auto &c : cases) {
        const auto &ref = refs[c.ref];
        const QString failure = failureText([&] { ref.set(QString::fromUtf8(c.typed)); });
        // The "<abort>" prefix marks an edit that was ended without a message, as opposed to an
        // ordinary error with a text of its own.
        EXPECT_EQ(failure.startsWith(QLatin1String("<abort>")), c.aborts) << c.ref << c.typed << failure.toStdString();
        EXPECT_EQ(ref.id().toInt(), c.id) << c.ref << c.typed;
        EXPECT_EQ(ref.text(), QString::fromUtf8(c.text)) << c.ref << c.typed;
    }
    // The last entry typed into the budget line was "ab", so the name must be that of 1002. A name
    // still belonging to 1003 would mean that it did not follow the id.
    EXPECT_EQ(line.FinArticleName(), QStringLiteral("Продажи"));
}

TEST_F(ArticleTest, AnArticleComposesItsTextsAndFindsOnlyElementsByCode)
{
    // Folder 1005 is marked as income and has a code no element shares. It separates the lookup by
    // code, which must skip it, from the income list, which must include it.
    exec(QString::fromUtf8(ArticleRows)
         + QStringLiteral("insert into fin_article (fin_article_id, znak, parent_id, type_zap, kod, name) values "
                          "(1005, 1, 1001, 1, '02:05', 'Папка доходов');\n"
                          "insert into fin_budget_article_service (fin_budget_article_service_id, fin_article_id) "
                          "values (1, 1003);\n"
                          "insert into fin_analitica (fin_analitica_id, kod, name, ftype) values (1, 'AB-1', 'Чек', 'К');\n"
                          "insert into fin_analytics (fin_analytics_id, kod, name, fin_article_id) values (1, 'X', 'Аналитика', 1002);\n"));
    std::unique_ptr<TpdArticle> a(new TpdArticle(session));
    a->Load(id(1002));
    // The sums and the document name belong to the money report, so an ordinary load leaves them
    // empty.
    EXPECT_EQ(a->Total(), 0);
    EXPECT_TRUE(a->DocProcessName().isEmpty());
    EXPECT_EQ(a->FullName(), QStringLiteral("AB Продажи"));
    QString display;
    a->GetDisplayText(display);
    EXPECT_EQ(display, a->FullName());
    a->SetSumBank(2.5);
    a->SetSumKassa(0.1);
    // 2.5 + 0.1 is compared with a tolerance because 0.1 has no exact binary form.
    EXPECT_DOUBLE_EQ(a->Total(), 2.6);
    a->SetDocNum(15);
    a->SetDocDat(TDateTime::fromDateTime(QDateTime(QDate(2026, 1, 5), QTime(10, 30))));
    a->SetDocProcessName(QStringLiteral("Банк"));
    EXPECT_EQ(a->FlowProcessName(), QStringLiteral("№ 15 от 05.01.2026 10:30:00\nБанк"));

    // A number other than 1 or -1 is accepted but has no word: 5 gives an empty text, just as 0
    // does.
    const struct
    {
        int sign;
        const char *word;
    } signs[] = {{1, "доход"}, {-1, "расход"}, {0, ""}, {5, ""}};
    for (const auto &c : signs) {
        a->SetSign(c.sign);
        EXPECT_EQ(a->SignStr(), QString::fromUtf8(c.word)) << c.sign;
    }
    a->SetSignStr(QStringLiteral("расход"));
    EXPECT_EQ(a->Sign(), -1);
    // The sign is -1 at this point, so the 0 below shows that an unknown word resets it and does
    // not leave the old value in place.
    a->SetSignStr(QStringLiteral("иное"));
    EXPECT_EQ(a->Sign(), 0);

    std::unique_ptr<TpdArticle> folder(new TpdArticle(session));
    EXPECT_FALSE(folder->LoadByKodValue(QStringLiteral("02:05")));
    EXPECT_FALSE(folder->HasID());
    // No article has the code "07", yet the object takes it: AssignKod sets the text without
    // needing a matching row.
    folder->AssignKod(QStringLiteral("07"));
    EXPECT_EQ(folder->Kod(), QStringLiteral("07"));

    std::unique_ptr<TpdArticleList> notInBudget(TpdArticleList::CreateNotInBudget(session));
    // The Create functions hand the new list over to the caller, which is why it goes straight
    // into a unique_ptr.
    std::unique_ptr<TpdArticleList> income(TpdArticleList::CreateIncomeByParent(session, id(1001)));
    EXPECT_EQ(ids(notInBudget.get()), (QList<qint64>{1001, 1002, 1004, 1005}));
    EXPECT_EQ(ids(income.get()), (QList<qint64>{1002, 1005}));

    std::unique_ptr<TpdFinAnalitica> item(TpdFinAnalitica::CreateByKod(session, QStringLiteral("ab-1")));
    EXPECT_EQ(item->GetID(), id(1));
    EXPECT_EQ(item->Name(), QStringLiteral("Чек"));
    EXPECT_EQ(item->Ftype(), QStringLiteral("К"));
    // When nothing matches, the result is still an object, just without an id. Callers test
    // HasID() and not for null.
    std::unique_ptr<TpdFinAnalitica> none(TpdFinAnalitica::CreateByKod(session, QStringLiteral("ab-2")));
    EXPECT_FALSE(none->HasID());
    auto *analitica = mapper<TdmFinAnalitica>(&TpdFinAnalitica::staticMetaObject);
    analitica->OpenByName(QStringLiteral("чек"));
    EXPECT_EQ(fetchIds(analitica, &TpdFinAnalitica::staticMetaObject), QList<qint64>{1});
    // The typed text must travel as a bound value. Its quote and condition may not show up in the
    // statement, and the search then simply finds no such code.
    const auto binds = statementsDuring([&] { analitica->OpenByKod(QStringLiteral("x' or 1=1 --")); });
    ASSERT_EQ(binds.size(), 1);
    EXPECT_FALSE(binds.first().text.contains(QStringLiteral("1=1")));
    EXPECT_TRUE(fetchIds(analitica, &TpdFinAnalitica::staticMetaObject).isEmpty());

    TpdFinAnalitica added(session);
    added.SetKod(QStringLiteral("N-7"));
    added.SetName(QStringLiteral("Новая"));
    added.SetFtype(QStringLiteral("Т"));
    added.Save();
    EXPECT_EQ(value(QStringLiteral("select name || '/' || ftype from fin_analitica where kod = 'N-7'")).toString(),
              QStringLiteral("Новая/Т"));

    TpdFinAnalytics analytics(session);
    analytics.Load(id(1));
    analytics.GetDisplayText(display);
    // The display text here is the name alone, without the code "X", whereas an article shows its
    // code and name together.
    EXPECT_EQ(display, QStringLiteral("Аналитика"));
    EXPECT_EQ(analytics.FinArticle()->Kod(), QStringLiteral("AB"));
}

// Accounts 21 "60" and 22 "60.1" roll up into "60"; 23 "62" into itself; 31 and 32 share the
// code "50".
static const char *const LedgerRows = R"(
insert into fin_balance_article (balance_article_id, type_zap, kod, account_gl_book) values (21, 0, '60', '60');
insert into fin_balance_article (balance_article_id, type_zap, kod, account_gl_book) values (22, 0, '60.1', '60');
insert into fin_balance_article (balance_article_id, type_zap, kod, account_gl_book) values (23, 0, '62', '62');
insert into fin_balance_article (balance_article_id, type_zap, kod) values (31, 0, '50');
insert into fin_balance_article (balance_article_id, type_zap, kod) values (32, 0, '50');
)";

TEST_F(ArticleTest, ANewAccountCodeTakesDotsAndMovesTheGeneralLedger)
{
    exec(QString::fromUtf8(LedgerRows));
    QStringList asked;
    bool answer = true;
    // The handler replaces the dialog for the whole process and captures asked and answer by
    // reference. It has to be put back before this test's locals go away, or a later question
    // would call into dead variables.
    const TAskYesNoHandler old = SetAskYesNoHandler([&](const QString &text, TQuestionKind kind) {
        asked << text;
        EXPECT_EQ(kind, TQuestionKind::Warning);
        return answer;
    });
    // Reads the stored ledger account, which can differ from the one held by an object that has
    // been edited but not saved.
    const auto gl = [&](qint64 account) {
        return value(QStringLiteral("select account_gl_book from fin_balance_article where balance_article_id = %1")
                         .arg(account))
            .toString();
    };

    TpdBalanceArticle typed(session);
    // Commas become dots in the code and in the short name, and the new code is also copied into
    // the ledger account.
    typed.SetKod(QStringLiteral("51,2"));
    typed.SetShortName(QStringLiteral("A,B,C"));
    EXPECT_EQ(typed.Kod(), QStringLiteral("51.2"));
    EXPECT_EQ(typed.GlBookAcc(), QStringLiteral("51.2"));
    EXPECT_EQ(typed.ShortName(), QStringLiteral("A.B.C"));
    EXPECT_TRUE(asked.isEmpty()) << "a new account has no code for others to roll up into";

    // Only the account itself used the old code: nothing to ask.
    TpdBalanceArticle own(session);
    own.Load(id(23));
    own.SetKod(QStringLiteral("63"));
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(own.GlBookAcc(), QStringLiteral("63"));

    const struct
    {
        bool yes;
        const char *other;
    } answers[] = {{true, "61"}, {false, "60.1"}};
    // Account 22 rolls up into "60", the old code of 21. When 21 is renamed to "61", the answer
    // yes moves 22 to "61", and the answer no makes 22 roll up into its own code "60.1". Either
    // way its row changes at once, during SetKod.
    for (const auto &c : answers) {
        // The previous round has already changed account 22 in the database, so its link to "60"
        // is restored. Account 21 needs no reset because it is never saved.
        exec(QStringLiteral("update fin_balance_article set account_gl_book = '60' where balance_article_id = 22"));
        asked.clear();
        answer = c.yes;
        TpdBalanceArticle account(session);
        account.Load(id(21));
        account.SetKod(QStringLiteral("61"));
        EXPECT_EQ(asked, QStringList {QStringLiteral("Заменить ли счета главной книги у иных счетов ?")});
        EXPECT_EQ(gl(22), QLatin1String(c.other)) << c.yes;
        EXPECT_EQ(account.GlBookAcc(), QStringLiteral("61"));
        EXPECT_EQ(gl(21), QStringLiteral("60")) << "the account itself is written by its own save";
    }
    SetAskYesNoHandler(old);

    // A read keeps the row's values: the comma and currency rules are for edits.
    exec(QStringLiteral("insert into fin_balance_article (balance_article_id, type_zap, kod, short_name, "
                        "account_kr_debet, account_kr_credit) values (24, 0, '64', 'X,Y', '91', '92')"));
    TpdBalanceArticle read(session);
    read.Load(id(24));
    EXPECT_EQ(read.ShortName(), QStringLiteral("X,Y"));
    EXPECT_EQ(read.KRDebetAcc(), QStringLiteral("91"));
    // Setting a currency keeps the exchange accounts. Clearing it below empties both of them, as
    // an account without a currency has no use for them.
    read.SetCurency(QStringLiteral("T"));
    EXPECT_EQ(read.KRKreditAcc(), QStringLiteral("92"));
    read.SetCurency(QString());
    EXPECT_TRUE(read.KRKreditAcc().isEmpty());
    EXPECT_TRUE(read.KRDebetAcc().isEmpty());
}

TEST_F(ArticleTest, AccountChecksKindsAndListsFollowTheChart)
{
    // Together the two sets give the code "50" to three rows: folder 1 and accounts 31 and 32. The
    // uniqueness check below relies on this.
    exec(QString::fromUtf8(LedgerRows) + QString::fromUtf8(BalanceArticleRows));
    EXPECT_FALSE(TpdBalanceArticle::KodExists(session, QStringLiteral("60.1"), id(22)));
    EXPECT_TRUE(TpdBalanceArticle::KodExists(session, QStringLiteral("aB"), id(22)));
    EXPECT_FALSE(TpdBalanceArticle::KodExists(session, QString(), id(22)));

    // With the account's own code "55": an empty ledger account is reported and stays empty; "50"
    // belongs to several accounts, so it is reported and replaced by "55"; "60" belongs to account
    // 21 alone and passes; "55" passes although no stored row has it, being the account's own
    // code.
    const struct
    {
        const char *gl;
        const char *failure;
        const char *glAfter;
    } checks[] = {
        {"", "Не заполнен счет главной книги", ""},
        {"50", "Введенный счет главной книги не единичен", "55"},
        {"60", "", "60"},
        {"55", "", "55"},
    };
    for (const auto &c : checks) {
        TpdBalanceArticle account(session);
        account.SetKod(QStringLiteral("55"));
        // Must come after SetKod, which fills the ledger account from the code and would overwrite
        // the value under test.
        account.SetGlBookAcc(QLatin1String(c.gl));
        EXPECT_EQ(failureText([&] { account.CheckGlBookAcc(); }), QString::fromUtf8(c.failure)) << c.gl;
        EXPECT_EQ(account.GlBookAcc(), QLatin1String(c.glAfter)) << c.gl;
    }

    TpdBalanceArticle kinds(session);
    // Kinds 0 and 3 share tbaNone, so TypeBalArt() cannot tell them apart; only the number and the
    // name can.
    const struct
    {
        double typeBal;
        TTypeBalanceArticle art;
        const char *name;
    } kindCases[] = {{0, TTypeBalanceArticle::tbaNone, "Активно/Пассивный"},
                     {1, TTypeBalanceArticle::tbaActive, "Актив"},
                     {2, TTypeBalanceArticle::tbaPassive, "Пассив"},
                     {3, TTypeBalanceArticle::tbaNone, "Забалансовый"}};
    for (const auto &c : kindCases) {
        kinds.SetTypeBal(c.typeBal);
        EXPECT_EQ(kinds.TypeBalArt(), c.art) << c.typeBal;
        EXPECT_EQ(kinds.IsActiveArticle(), c.typeBal == 1) << c.typeBal;
        EXPECT_EQ(kinds.TypeBalName(), QString::fromUtf8(c.name)) << c.typeBal;
    }
    kinds.SetTypeBalName(QStringLiteral("Пассив"));
    EXPECT_EQ(kinds.TypeBal(), 2);
    kinds.SetTypeBalName(QStringLiteral("пассив"));
    EXPECT_EQ(kinds.TypeBal(), 2);
    // A number outside the four kinds is accepted by the setter, and the failure comes only when
    // its name is asked for.
    kinds.SetTypeBal(4);
    EXPECT_FALSE(failureText([&] { kinds.TypeBalName(); }).isEmpty());

    // Every stored row, folder 1 included. This is what the lists return when the bank account or
    // the article narrows nothing.
    const QList<qint64> chart{1, 2, 3, 4, 21, 22, 23, 31, 32};
    std::unique_ptr<TpdBalanceArticleList> noServices(
        TpdBalanceArticleList::CreateByBankAcc(session, nullptr, TObjectID(), id(999)));
    EXPECT_EQ(ids(noServices.get()), chart);
    // The second argument chooses the class of the items. The cast below checks that the rows
    // really were built as TpdWireBalanceArticle.
    std::unique_ptr<TpdBalanceArticleList> services(TpdBalanceArticleList::CreateByBankAcc(
        session, &TpdWireBalanceArticle::staticMetaObject, TObjectID(), id(301)));
    EXPECT_EQ(ids(services.get()), QList<qint64>{3});
    EXPECT_NE(qobject_cast<TpdWireBalanceArticle *>(services->Item(0)), nullptr);
    // No articles are loaded in this test, so 1002 leads to no account and the list falls back to
    // the whole chart.
    std::unique_ptr<TpdBalanceArticleList> byArticle(
        TpdBalanceArticleList::CreateByFinArticle(session, nullptr, TObjectID(), id(1002)));
    EXPECT_EQ(ids(byArticle.get()), chart);
    std::unique_ptr<TpdBalanceArticleList> notIn(TpdBalanceArticleList::CreateNotIn(session, QString()));
    EXPECT_EQ(ids(notIn.get()), (QList<qint64>{2, 3, 4, 21, 22, 23, 31, 32}));
    std::unique_ptr<TpdBalanceArticleList> withKr(TpdBalanceArticleList::CreateNotInWithKR(session, QStringLiteral("(2)")));
    EXPECT_EQ(ids(withKr.get()), QList<qint64>{3});
    std::unique_ptr<TpdBalanceArticleList> connected(TpdBalanceArticleList::Create(session, QStringLiteral("(3)")));
    EXPECT_EQ(ids(connected.get()), QList<qint64>{2});
    std::unique_ptr<TpdBalanceArticleList> folders(
        TpdBalanceArticleList::CreateOfServiceFolders(session, nullptr, TObjectID()));
    EXPECT_TRUE(ids(folders.get()).isEmpty());

    TpdBalanceArticle forBank(session);
    EXPECT_TRUE(forBank.LoadByKodForBankAcc(QStringLiteral("50.2"), id(301)));
    EXPECT_EQ(forBank.GetID(), id(3));
    // Account "50.1" exists, but bank account 301 has a service on "50.2" only, so the code alone
    // is not enough.
    EXPECT_FALSE(forBank.LoadByKodForBankAcc(QStringLiteral("50.1"), id(301)));
    exec(QStringLiteral("insert into fin_article (fin_article_id, type_zap, kod, balance_article_id) values (1, 0, 'A', 2)"));
    // The same object is used again after a failed lookup and must now hold account 2, the one
    // linked to the new article.
    EXPECT_TRUE(forBank.LoadByKodForFinArticle(QStringLiteral("50.1"), id(1)));
    EXPECT_EQ(forBank.GetID(), id(2));

    const struct
    {
        int stored;
        TTypeDK kind;
        const char *name;
    } sides[] = {{0, TTypeDK::tdkNone, ""}, {1, TTypeDK::tdkDebet, "Доход"}, {2, TTypeDK::tdkCredit, "Расход"}};
    for (const auto &c : sides) {
        EXPECT_EQ(TypeDKFromInt(c.stored), c.kind);
        EXPECT_EQ(TypeDKToInt(c.kind), c.stored);
        EXPECT_EQ(TypeDKName(c.kind), QString::fromUtf8(c.name));
    }
    // Numbers outside the table do not survive the round trip: 130 is read as credit, which is
    // written back as 2.
    EXPECT_EQ(TypeDKToInt(TypeDKFromInt(130)), 2);
}

TEST_F(ArticleTest, AnEntryAccountLoadsItsDictionariesOnDemand)
{
    // Dictionary 701 has two entries, 702 and 703, and entry 702 is linked to 703. The account has
    // only its second analytic set, so the first one shows how an empty id reads.
    exec(QStringLiteral(
        "insert into wire_nsi (wire_nsi_id, kod, name) values (701, 'ORG', 'Организации');\n"
        "insert into wire_nsi (wire_nsi_id, parent_id, kod, name, link_id, id_in, table_name) values (702, 701, '1', 'Альфа', 703, 9301, 'org');\n"
        "insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (703, 701, '2', 'Бета');\n"
        "insert into fin_balance_article (balance_article_id, type_zap, kod, an2_id) values (5, 0, '76', 701);\n"));
    TpdWireBalanceArticle account(session);
    account.Load(id(5));
    EXPECT_TRUE(account.An1ID().isNull());
    EXPECT_EQ(account.An2()->Name(), QStringLiteral("Организации"));
    // An2() has already loaded 701 by now. Without dropping that object here, the next call would
    // go on returning the old dictionary under the new id.
    account.SetAn2ID(id(703));
    EXPECT_EQ(account.An2()->Name(), QStringLiteral("Бета")) << "a new id drops the loaded dictionary";

    TpdWireNsi item(session);
    item.Load(id(702));
    EXPECT_EQ(item.IsLinked(), 1);
    EXPECT_EQ(item.GetParent()->Kod(), QStringLiteral("ORG"));
    // IsLinked() follows the link id held by the object, so clearing it takes effect at once, with
    // no save.
    item.SetLinkID(TObjectID());
    EXPECT_EQ(item.IsLinked(), 0);
    // Values and property names are paired by position: ParentId must equal 701. That gives 702
    // and 703, but not 701 itself, which has no parent.
    std::unique_ptr<TPDList> items(TPDList::CreateByFilter(session, {QVariant::fromValue(id(701))}, {QStringLiteral("ParentId")},
                                                            &TpdWireNsi::staticMetaObject, &TpdWireNsiList::staticMetaObject));
    EXPECT_EQ(items->Count(), 2);
}
