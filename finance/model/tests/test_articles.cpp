// The financial articles and the balance articles on Firebird: the sign word, the tree
// queries, the money queries by article, the code lookups and the accounts' analytics.
#include "finance_fixture.h"

#include <finance/model/fin_pd_article.h>
#include <finance/model/fin_pd_balance_article.h>
#include <finance/model/sprstd_fin_dm_sql_article.h>
#include <finance/model/sprstd_fin_dm_sql_balance_article.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <core/sql/sd_kinds.h>

#include <memory>

using zelmar::testing::FinanceTest;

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
insert into bank_service (bank_service_id, balance_article_id, bank_acc_id, type_zap) values (1, 3, 301, 0);
insert into fin_connected_filter (fin_connected_filter_id, balance_article_id, num_tree) values (1, 2, 7);
insert into fin_connected_filter (fin_connected_filter_id, balance_article_id, num_tree) values (2, 3, 8);
insert into fin_connected_filter (fin_connected_filter_id, fin_article_id, filter_fin_article_id) values (3, 1002, 1001);
)";

class ArticleTest : public FinanceTest
{
protected:
    TSQLArticle *articles() { return mapper<TSQLArticle>(&TpdArticle::staticMetaObject); }
    TSQLBalanceArticle *accounts() { return mapper<TSQLBalanceArticle>(&TpdBalanceArticle::staticMetaObject); }
    QList<qint64> openedArticles() { return fetchIds(articles(), &TpdArticle::staticMetaObject); }
    QList<qint64> openedAccounts() { return fetchIds(accounts(), &TpdBalanceArticle::staticMetaObject); }
    static QList<qint64> sorted(QList<qint64> ids)
    {
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

} // namespace

TEST_F(ArticleTest, TheSignWordIsStoredAsANumber)
{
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
        a->SetKod(QStringLiteral("K   "));
        a->SetName(QStringLiteral("Статья"));
        a->SetSignStr(QString::fromUtf8(c.word));
        a->Save();
        const QString where = QStringLiteral(" from fin_article where fin_article_id = %1").arg(a->GetID().toInt());
        const QVariant znak = value(QStringLiteral("select znak") + where);
        EXPECT_EQ(znak.isNull() ? QStringLiteral("NULL") : znak.toString(), QLatin1String(c.znak)) << c.word;
        EXPECT_EQ(value(QStringLiteral("select kod") + where).toString(), QStringLiteral("K")) << c.word;
        EXPECT_TRUE(value(QStringLiteral("select parent_id") + where).isNull()) << c.word;
        std::unique_ptr<TpdArticle> back(new TpdArticle(session));
        back->Load(a->GetID());
        EXPECT_EQ(back->Sign(), c.sign) << c.word;
        EXPECT_EQ(back->SignStr(), QString::fromUtf8(c.word)) << c.word;
    }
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
    m->OpenRoots();
    EXPECT_EQ(openedArticles(), QList<qint64>{1001});
    m->OpenRootFolders();
    EXPECT_EQ(sorted(openedArticles()), (QList<qint64>{1001, 1004}));
    m->OpenChildren(QString(), id(1001));
    EXPECT_EQ(openedArticles(), (QList<qint64>{1003, 1002})) << "ordered by code";
    m->OpenChildren(QString(), TObjectID());
    EXPECT_EQ(sorted(openedArticles()), (QList<qint64>{1001, 1004}));
    m->OpenFolders(QStringLiteral("kod = '01'"));
    EXPECT_EQ(openedArticles(), QList<qint64>{1001});
    m->OpenIncomeChildren(id(1001));
    EXPECT_EQ(openedArticles(), QList<qint64>{1002});
    m->OpenByName(QStringLiteral("продажи"));
    EXPECT_EQ(openedArticles(), QList<qint64>{1002});

    std::unique_ptr<TpdArticle> byKod(new TpdArticle(session));
    EXPECT_TRUE(byKod->LoadByKodValue(QStringLiteral("ab")));
    EXPECT_EQ(byKod->GetID(), id(1002)) << "the element, never the folder of that code";
    EXPECT_EQ(byKod->SignStr(), QStringLiteral("доход"));
    std::unique_ptr<TpdArticle> none(new TpdArticle(session));
    EXPECT_FALSE(none->LoadByKodValue(QString(300, QLatin1Char('A'))));

    exec(QString::fromUtf8(BalanceArticleRows)
         + QStringLiteral("insert into fin_budget_article_service (fin_budget_article_service_id, fin_article_id) "
                          "values (1, 1003);\n"));
    m->OpenConnected(id(1001));
    EXPECT_EQ(openedArticles(), QList<qint64>{1002});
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
    const TDateTime beg = day(5, 1, 2026), end = day(31, 1, 2026);
    const TObjectID cur = id(1);
    // At the start: the rest of 1 January. At the end: that rest plus the period's movements
    // booked to an article (100 - 30 on the bank, 50 in the cash desk).
    EXPECT_EQ(m->BankRestAtStart(all, beg, end, cur), 60);
    EXPECT_EQ(m->KassaRestAtStart(all, beg, end, cur), 0);
    EXPECT_EQ(m->BankRestAtEnd(all, beg, end, cur), 130);
    EXPECT_EQ(m->KassaRestAtEnd(all, beg, end, cur), 50);
    EXPECT_EQ(m->BankSumByArticle(all, beg, end, id(1002), cur), 100);
    EXPECT_EQ(m->BankSumByArticle(all, beg, end, id(1003), cur), -30);
    EXPECT_EQ(m->KassaSumByArticle(all, beg, end, id(1003), cur), 50);
    EXPECT_EQ(m->BankSumByArticle(QStringLiteral("bank_racc_id = 302"), beg, end, id(1002), cur), 0);
    EXPECT_EQ(m->BankRestAtStart(all, day(11, 1, 2026), end, cur), 135) << "every row since the rest";
    EXPECT_EQ(m->BankRestAtStart(all, day(1, 1, 2026), end, cur), 0) << "no rest before: every row before the start";

    m->OpenWithMoney();
    EXPECT_EQ(sorted(openedArticles()), (QList<qint64>{1002, 1003}));

    m->OpenMoneyMovements(all, beg, end, cur);
    QStringList rows;
    for (;;) {
        std::unique_ptr<TpdArticle> a(new TpdArticle(session));
        if (!m->FetchNext(a.get()))
            break;
        EXPECT_FALSE(a->HasID());
        EXPECT_EQ(a->DocProcessName(), QStringLiteral("Банк"));
        EXPECT_EQ(a->DocNum(), 15);
        EXPECT_EQ(a->DocDat(), day(5, 1, 2026));
        EXPECT_EQ(a->Rem(), QStringLiteral("Оплата"));
        EXPECT_EQ(a->SumKassa(), a->SumBank());
        rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                    .arg(a->Dat().toDate().toString(QStringLiteral("dd.MM")), a->Kod())
                    .arg(a->SumBank())
                    .arg(a->BankRaccID().toInt())
                    .arg(a->MolID().toInt())
                    .arg(a->Name());
    }
    rows.sort();
    EXPECT_EQ(rows, (QStringList {QStringLiteral("05.01 AB 100 301 0 Продажи"), QStringLiteral("06.01  5 301 0 "),
                                  QStringLiteral("10.01 02:01 -30 301 0 Комиссия"),
                                  QStringLiteral("12.01 02:01 50 0 7 Комиссия")}));

    // A plain select leaves the report properties as they were.
    std::unique_ptr<TpdArticle> plain(new TpdArticle(session));
    plain->SetSumBank(9);
    plain->SetDocProcessName(QStringLiteral("x"));
    m->OpenRoots();
    ASSERT_TRUE(m->FetchNext(plain.get()));
    EXPECT_EQ(plain->SumBank(), 9);
    EXPECT_EQ(plain->DocProcessName(), QStringLiteral("x"));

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
    m->OpenByKod(QStringLiteral("ab"));
    EXPECT_TRUE(openedAccounts().isEmpty()) << "the code is compared in its letter case";
    m->OpenByKod(QStringLiteral("Ab"));
    EXPECT_EQ(openedAccounts(), QList<qint64>{4});
    EXPECT_TRUE(m->KodExists(QStringLiteral("AB"), TObjectID()));
    EXPECT_FALSE(m->KodExists(QStringLiteral("AB"), id(4)));
    EXPECT_FALSE(m->KodExists(QString(), TObjectID()));
    std::unique_ptr<TpdBalanceArticle> byKod(new TpdBalanceArticle(session));
    EXPECT_TRUE(byKod->LoadByKodValue(QStringLiteral("50.2")));
    EXPECT_EQ(byKod->KRDebetAcc(), QStringLiteral("91"));

    for (const QString &list : {QString(), QStringLiteral("  ")}) {
        m->OpenNotIn(list);
        EXPECT_EQ(openedAccounts(), (QList<qint64>{2, 3, 4})) << "every element by code";
    }
    m->OpenNotIn(QStringLiteral("(2, 4)"));
    EXPECT_EQ(openedAccounts(), QList<qint64>{3});
    EXPECT_THROW(m->OpenNotIn(QStringLiteral("(2) or (1=1")), EFWError);
    m->OpenNotInWithKR(QString());
    EXPECT_EQ(openedAccounts(), QList<qint64>{3});
    m->OpenConnectedExcept(QStringLiteral("(3)"));
    EXPECT_EQ(openedAccounts(), QList<qint64>{2});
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
    m->OpenRootFolders();
    EXPECT_EQ(openedAccounts(), QList<qint64>{1});
    m->OpenChildren(QString(), id(1));
    EXPECT_EQ(sorted(openedAccounts()), (QList<qint64>{2, 3}));

    exec(QString::fromUtf8(ArticleRows)
         + QStringLiteral("update fin_article set balance_article_id = 2 where fin_article_id = 1002;\n"));
    m->OpenByFinArticle(id(1002), TObjectID());
    EXPECT_EQ(openedAccounts(), QList<qint64>{2});
    m->OpenByFinArticleAndKod(QStringLiteral("50.1"), id(1002));
    EXPECT_EQ(openedAccounts(), QList<qint64>{2});
    m->OpenByFinArticle(id(1003), TObjectID());
    EXPECT_EQ(openedAccounts().size(), 4);
}

TEST_F(ArticleTest, AWireAccountKeepsItsAnalyticsWhenSavedAsABalanceArticle)
{
    std::unique_ptr<TpdWireBalanceArticle> wire(new TpdWireBalanceArticle(session));
    wire->SetKod(QString(300, QLatin1Char('7')));
    wire->SetGlBookAcc(QStringLiteral("1234567"));
    wire->SetAn1ID(id(701));
    wire->SetAn3ID(id(703));
    wire->Save();
    const QString where = QStringLiteral(" from fin_balance_article where balance_article_id = %1").arg(wire->GetID().toInt());
    const auto analytics = [&] {
        return value(QStringLiteral("select coalesce(an1_id, -1) || '/' || coalesce(an2_id, -1) || '/' || "
                                    "coalesce(an3_id, -1) || '/' || coalesce(an4_id, -1) || '/' || coalesce(an5_id, -1)")
                     + where)
            .toString();
    };
    EXPECT_EQ(analytics(), QStringLiteral("701/-1/703/-1/-1"));
    EXPECT_EQ(value(QStringLiteral("select char_length(kod)") + where).toInt(), 250);
    EXPECT_EQ(value(QStringLiteral("select account_gl_book") + where).toString(), QStringLiteral("123456"));

    std::unique_ptr<TpdBalanceArticle> plain(new TpdBalanceArticle(session));
    plain->Load(wire->GetID());
    plain->SetName(QStringLiteral("Касса"));
    plain->Save();
    EXPECT_EQ(value(QStringLiteral("select name") + where).toString(), QStringLiteral("Касса"));
    EXPECT_EQ(analytics(), QStringLiteral("701/-1/703/-1/-1"));

    std::unique_ptr<TpdBalanceArticle> fresh(new TpdBalanceArticle(session));
    fresh->SetKod(QStringLiteral("60"));
    const auto inserts = statementsDuring([&] { fresh->Save(); });
    for (const auto &s : inserts)
        EXPECT_FALSE(s.text.contains(QStringLiteral("an1_id"), Qt::CaseInsensitive)) << s.text.toStdString();
}
