// Exchange-rate difference documents on Firebird: the revaluation of balances by case, the
// service rows, the sum of the differences, the rate of a currency item and the stored rows.
#include "finance_fixture.h"

#include <finance/model/fin_contract.h>
#include <finance/model/fin_kurs_razn.h>
#include <finance/model/fin_pd_analytics.h>
#include <finance/model/fin_pd_balance_article.h>
#include <finance/model/fin_primary_doc.h>

#include <flow/flow_doc.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <cmath>
#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// BYN 9104 national; USD 9105 at 2 from January and 3 from March. Accounts 601 active, 605
// active-passive, 604 active without a service row; 621 and 622 the counter-accounts. On the
// 31st of March, in USD:
// - 9301 on 601: 10 at 30 national, worth 30: no difference;
// - 9302 on 601: 10 debited at 25 and credited at 20: a national debit residue of 5;
// - 9303 on 605: 10 debited at 20 and credited at 25: a national credit residue of 5;
// - 9304 on 605: 10 debited at 0 national, 5 national credited: a currency debit balance
//   with a national credit balance;
// - 9301 on 604: 10 at 20, worth 30, but no service row.
const char *const RevaluationRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency (currency_id, kod, name, round_to, koef) values (9105, 'USD', 'Доллар', 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2026-01-01', 9105, 2, 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9202, '2026-03-01', 9105, 2, 3, 1);
insert into org (org_id, kod, name) values (9301, 'A', 'А');
insert into org (org_id, kod, name) values (9302, 'B', 'Б');
insert into org (org_id, kod, name) values (9303, 'C', 'В');
insert into org (org_id, kod, name) values (9304, 'D', 'Г');
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (601, 'Валютный счет', '52', 1);
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (604, 'Без сервиса', '55', 1);
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (605, 'Расчеты', '76', 3);
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (621, 'Доходы', '91.1', 2);
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (622, 'Расходы', '91.2', 1);
insert into fin_kurs_razn_service (fin_kurs_razn_service_id, balance_article_id, balance_article_sr_id, balance_article_ob_id, pr_analit) values (1, 601, 621, 622, 1);
insert into fin_kurs_razn_service (fin_kurs_razn_service_id, balance_article_id, balance_article_sr_id, balance_article_ob_id, pr_analit) values (2, 605, 621, 622, 7);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (1, '2026-03-10', 9105, 9301, 601, 621, 10, 10, 30, 30);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (2, '2026-01-10', 9105, 9302, 601, 621, 10, 10, 25, 25);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (3, '2026-02-10', 9105, 9302, 621, 601, 10, 10, 20, 20);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (4, '2026-01-10', 9105, 9303, 605, 621, 10, 10, 20, 20);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (5, '2026-02-10', 9105, 9303, 621, 605, 10, 10, 25, 25);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (6, '2026-01-10', 9105, 9304, 605, 621, 10, 10, 0, 0);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (7, '2026-01-11', 9105, 9304, 621, 605, 0, 0, 5, 5);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (8, '2026-01-10', 9105, 9301, 604, 621, 10, 10, 20, 20);
insert into fin_balance (balance_id, dat, currency_id, org_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (9, '2026-04-01', 9105, 9301, 601, 621, 1000, 1000, 1000, 1000)
)";

// Each test starts from the rows above and works on a document built in memory by document().
// Nothing reaches the fin_kurs_razn tables until a test calls Save, so tests of Calculate read the
// lines straight from the object, while tests of storage query the tables or load a second object.
class RevaluationTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        // The base step comes first because everything below it works through session and exec.
        FinanceTest::SetUp();
        loadNamedTexts();
        exec(QString::fromUtf8(RevaluationRows));
        // The national currency is set by id, so it has to be the 9104 that the rows insert as
        // BYN. The expected national sums rest on it: USD is worth 3 of this currency at the end
        // of March.
        SetNdeCurrencyID(session, id(9104));
    }
    // A document on the 31st of March of USD and the accounts.
    std::unique_ptr<TpdFinKursRaznDoc> document(std::initializer_list<qint64> accounts)
    {
        // The caller owns the document. The items created below get their list in the constructor
        // and no pointer to them is kept here, so they are reached later only through
        // GetCurrencies() and GetAccounts().
        std::unique_ptr<TpdFinKursRaznDoc> doc(new TpdFinKursRaznDoc(session));
        doc->SetStatus(FlowStatus::InWork);
        doc->SetNum(3);
        // The two dates differ on purpose. DatAccount, 31 March, is the day the balances are
        // revalued for, so balance row 9 of 1 April with its sums of 1000 must stay out. Dat, 1
        // April, is the date by which the period list finds the document.
        doc->SetDat(day(1, 4, 2026));
        doc->SetDatAccount(day(31, 3, 2026));
        (new TpdFinKursRaznDocCurr(doc->GetCurrencies()))->SetCurrencyId(id(9105));
        // Accounts are added in the order given, and tests rely on it: with {601, 605, 604} the
        // item at 0 is account 601.
        for (qint64 a : accounts)
            (new TpdFinKursRaznDocAccount(doc->GetAccounts()))->SetBalanceArticleId(id(a));
        return doc;
    }
    // Organisation, sums, side accounts of each line.
    static QStringList linesOf(TpdFinKursRaznDoc *doc)
    {
        // One string per line lets a whole result be compared at once, order included. "9304: 10
        // -5 -> 30 = 35, 605/621" reads: organisation 9304, 10 in currency, -5 national before, 30
        // after, difference 35, debit account 605, credit account 621.
        QStringList out;
        TpdFinKursRaznLineList *lines = doc->GetLines();
        for (int i = 0; i < lines->Count(); ++i) {
            TpdFinKursRaznLine *l = lines->ItemAt(i);
            out << QStringLiteral("%1: %2 %3 -> %4 = %5, %6/%7")
                       .arg(l->OrgId().toInt())
                       .arg(l->PsumCurrPrev())
                       .arg(l->PsumNdePrev())
                       .arg(l->PsumNdeNew())
                       .arg(l->PsumNdeKursRazn())
                       .arg(l->BalanceArticleSrId().toInt())
                       .arg(l->BalanceArticleObId().toInt());
        }
        return out;
    }
};

} // namespace

TEST_F(RevaluationTest, EachBalanceIsRevaluedOnItsSide)
{
    // Account 604 is passed although it has no service row. Its balance of 10 USD stands at 20 and
    // is worth 30, so it would give a difference of 10 if accounts without a service row were not
    // left out.
    std::unique_ptr<TpdFinKursRaznDoc> doc = document({601, 605, 604});
    doc->Calculate();
    // The new value is the currency balance times the rate 3, and the difference is new less old.
    // For 9302 the currency is 10 - 10 = 0 and the national sum 25 - 20 = 5, so 0 - 5 = -5. For
    // 9304 it is 10 * 3 = 30 against 0 - 5 = -5, so 35. For 9301 on 601 it is 30 against 30, which
    // gives no line. A debit-side line is credited to 621, a credit-side line is debited to 622.
    EXPECT_EQ(linesOf(doc.get()), (QStringList{
                                      // A national debit residue is revalued to 0 on the debit side.
                                      QStringLiteral("9302: 0 5 -> 0 = -5, 601/621"),
                                      // A national credit residue goes to the credit side.
                                      QStringLiteral("9303: 0 5 -> 0 = -5, 622/605"),
                                      // The national credit balance counts negative.
                                      QStringLiteral("9304: 10 -5 -> 30 = 35, 605/621"),
                                  }))
        << "no line for an equal value, none for an account without a service row";
    // The first line is the one of 9302 on account 601, so the names checked below belong to 601
    // and 621.
    TpdFinKursRaznLine *first = doc->GetLines()->ItemAt(0);
    // The rate is the March one, 3, since the latest rate on or before 31 March counts and not the
    // 2 of January.
    EXPECT_EQ(first->Kurs(), 3);
    EXPECT_EQ(first->Dat(), day(31, 3, 2026));
    EXPECT_EQ(first->CurrencyId(), id(9105));
    EXPECT_EQ(first->ContractId(), id(-1)) << "a dimension the balances do not carry";
    EXPECT_EQ(first->ContractName(), QString());
    EXPECT_EQ(first->OrgName(), QStringLiteral("Б"));
    EXPECT_EQ(first->CurrencyKod(), QStringLiteral("USD"));
    // On a line these two names hold the account codes, "52" and "91.1", while BalanceArticleName
    // of an account item, checked below, gives the full name.
    EXPECT_EQ(first->BalArtSrName(), QStringLiteral("52"));
    EXPECT_EQ(first->BalArtObName(), QStringLiteral("91.1"));
    EXPECT_EQ(doc->GetCurrencies()->ItemAt(0)->CurrencyKod(), QStringLiteral("USD"));
    EXPECT_EQ(doc->GetCurrencies()->ItemAt(0)->DatAccount(), day(31, 3, 2026));
    EXPECT_EQ(doc->GetAccounts()->ItemAt(0)->BalanceArticleName(), QStringLiteral("Валютный счет"));
    EXPECT_EQ(doc->GetAccounts()->ItemAt(0)->BalanceArticleKod(), QStringLiteral("52"));
    // The sum keeps the signs: -5 - 5 + 35 = 25.
    EXPECT_EQ(TpdFinKursRaznDoc::SumKursRazn(doc->GetLines()), 25);

    // Calculate appends to the list and does not clear it, so a caller who wants a fresh result
    // has to empty the lines first. Here 3 lines become 6 and the sum goes from 25 to 50.
    doc->Calculate();
    EXPECT_EQ(doc->GetLines()->Count(), 6) << "a second run without emptying doubles the lines";
    EXPECT_EQ(TpdFinKursRaznDoc::SumKursRazn(doc->GetLines()), 50);
}

TEST_F(RevaluationTest, TheServiceRowNamesTheCounterAccounts)
{
    TpdFinKursRaznDoc doc(session);
    // Kind 1 reads balance_article_sr_id of the service row and kind 2 reads
    // balance_article_ob_id. Another kind, or an account without a service row, gives a null id
    // and raises no error, so callers have to check for null.
    EXPECT_EQ(doc.GetServiceAccount(1, id(601)), id(621));
    EXPECT_EQ(doc.GetServiceAccount(2, id(601)), id(622));
    EXPECT_TRUE(doc.GetServiceAccount(3, id(601)).isNull());
    EXPECT_TRUE(doc.GetServiceAccount(1, id(604)).isNull());

    // CreateByBalanceArticle returns an object that the caller must delete, also when no row is
    // found. Absence shows in HasID() being false, not in a null pointer.
    std::unique_ptr<TpdFinKursRaznService> full(TpdFinKursRaznService::CreateByBalanceArticle(session, id(601)));
    EXPECT_EQ(full->PrAnalitic(), TTypeCalc::tcFull);
    EXPECT_EQ(full->BalArtKod(), QStringLiteral("52"));
    std::unique_ptr<TpdFinKursRaznService> other(TpdFinKursRaznService::CreateByBalanceArticle(session, id(605)));
    // The row of 605 holds pr_analit 7. The stored 1 maps to tcFull and this other value falls to
    // tcBrief, as does the service object without a row below.
    EXPECT_EQ(other->PrAnalitic(), TTypeCalc::tcBrief) << "any value but 1";
    std::unique_ptr<TpdFinKursRaznService> none(TpdFinKursRaznService::CreateByBalanceArticle(session, id(604)));
    EXPECT_FALSE(none->HasID());
    EXPECT_EQ(none->PrAnalitic(), TTypeCalc::tcBrief);
    // The setter translates back, so tcFull is kept as 1, the value the getter recognises.
    none->SetPrAnalitic(TTypeCalc::tcFull);
    EXPECT_EQ(none->PrAnalit(), 1);
}

TEST_F(RevaluationTest, ACurrencyItemKeepsTheRateItReadFirst)
{
    std::unique_ptr<TpdFinKursRaznDoc> doc = document({601});
    TpdFinKursRaznDocCurr *usd = doc->GetCurrencies()->ItemAt(0);
    // The first call reads the rate for 31 March and the item keeps it. On 15 January the rate is
    // 2, yet after the date is moved there Course() still answers 3. Code that changes DatAccount
    // cannot count on an item already read to follow.
    EXPECT_EQ(usd->Course(), 3);
    doc->SetDatAccount(day(15, 1, 2026));
    EXPECT_EQ(usd->Course(), 3);
}

TEST_F(RevaluationTest, TheDocumentStoresItsListsAndDeletesThem)
{
    std::unique_ptr<TpdFinKursRaznDoc> doc = document({601, 605});
    doc->Calculate();
    // Saving the document also writes its lines, currencies and accounts; no list is saved on its
    // own here. The id is taken afterwards, when the queries below need it.
    doc->Save();
    const qint64 docId = doc->GetID().toInt();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_kurs_razn_line where fin_kurs_razn_doc_id = %1").arg(docId))
                  .toInt(),
              3);
    EXPECT_EQ(value(QStringLiteral("select status_id from fin_kurs_razn_doc where fin_kurs_razn_doc_id = %1").arg(docId))
                  .toInt(),
              FlowStatus::InWork)
        << "the status under both column names";
    EXPECT_EQ(value(QStringLiteral("select status from fin_kurs_razn_doc where fin_kurs_razn_doc_id = %1").arg(docId))
                  .toInt(),
              FlowStatus::InWork);

    std::unique_ptr<TpdFinKursRaznDoc> loaded(new TpdFinKursRaznDoc(session));
    loaded->Load(id(docId));
    // Loading must leave the document unmodified. This is checked before AddNew, because adding an
    // item to a list marks the owning document as modified.
    EXPECT_FALSE(loaded->Modified());
    auto *added = static_cast<TpdFinKursRaznDocCurr *>(loaded->GetCurrencies()->AddNew());
    EXPECT_EQ(added->FinKursRaznDocId(), id(docId)) << "an item added takes the document's id";
    EXPECT_TRUE(loaded->Modified());
    // The extra currency is taken out again so that the count of 1 below speaks of the stored rows
    // only.
    loaded->GetCurrencies()->Remove(added);
    EXPECT_EQ(loaded->DatAccount(), day(31, 3, 2026));
    EXPECT_EQ(loaded->GetNumValue(), 3);
    EXPECT_EQ(loaded->GetAccounts()->Count(), 2);
    EXPECT_EQ(loaded->GetCurrencies()->Count(), 1);
    EXPECT_EQ(linesOf(loaded.get()).size(), 3);
    EXPECT_EQ(loaded->GetLines()->ItemAt(0)->FinKursRaznDocId(), id(docId));

    loaded->Delete();
    // The counts have no where clause, so they also demand that no other document is left in these
    // tables.
    for (const char *table : {"fin_kurs_razn_line", "fin_kurs_razn_doc_curr", "fin_kurs_razn_doc_account",
                              "fin_kurs_razn_doc"})
        EXPECT_EQ(value(QStringLiteral("select count(*) from %1").arg(QLatin1String(table))).toInt(), 0) << table;
}

TEST_F(RevaluationTest, TheDefaultListsAndTheDocumentsOfThePeriod)
{
    // ResetAccounts picks accounts that have both exchange-difference accounts filled. Only 601
    // and 605 get them here, so 604, 621 and 622 stay out, and the order by code puts '52' of
    // account 601 before '76' of account 605.
    exec(QStringLiteral("update fin_balance_article set type_zap = 0, account_kr_credit = '91', account_kr_debet = '91' "
                        "where balance_article_id in (601, 605)"));
    std::unique_ptr<TpdFinKursRaznDoc> doc = document({});
    // document({}) already holds USD. A count of 2 afterwards, BYN and USD, and not 3, shows that
    // the reset does not add a second USD.
    doc->ResetCurrencies();
    doc->ResetAccounts();
    EXPECT_EQ(doc->GetCurrencies()->Count(), 2) << "every currency of the book";
    ASSERT_EQ(doc->GetAccounts()->Count(), 2) << "the accounts with both exchange-difference accounts";
    EXPECT_EQ(doc->GetAccounts()->ItemAt(0)->BalanceArticleId(), id(601)) << "by code";
    doc->Save();

    // The period is compared with Dat: 1 April lies in it, on its first day, while the accounting
    // date of 31 March would not.
    SetDateWPeriod(session, day(1, 4, 2026), day(30, 4, 2026));
    std::unique_ptr<TpdFinKursRaznDocList> april(TpdFinKursRaznDocList::CreateByPeriodWhere(session, QString()));
    EXPECT_EQ(april->Count(), 1);
    // The condition is joined to the period, not used in its place. The document has number 3, so
    // "num = 4" finds nothing although the period fits.
    std::unique_ptr<TpdFinKursRaznDocList> numbered(
        TpdFinKursRaznDocList::CreateByPeriodWhere(session, QStringLiteral("num = 4")));
    EXPECT_EQ(numbered->Count(), 0);
    SetDateWPeriod(session, day(1, 5, 2026), day(31, 5, 2026));
    std::unique_ptr<TpdFinKursRaznDocList> may(TpdFinKursRaznDocList::CreateByPeriodWhere(session, QString()));
    EXPECT_EQ(may->Count(), 0);
}

TEST_F(RevaluationTest, StoredItemsGiveTheirReferencedObjects)
{
    exec(QStringLiteral("insert into fin_contract (contract_id, type_zap, num, dat, num_contract, org_kontr_id, "
                        "currency_id, psum_doc, psum_opl) values (101, 0, 1, '2026-01-02', '12', 9302, 9104, 0, 0);\n"
                        "insert into fin_analitica (fin_analitica_id, kod, name, ftype) values (71, 'AB-1', 'Чек', 'К');\n"
                        "insert into fin_primary_doc_article (primary_doc_article_id, kod, short_name, type_zap) "
                        "values (81, 7, 'Проводка', 0)"));
    std::unique_ptr<TpdFinKursRaznDoc> doc = document({601});
    // The line is made by hand, since the lines Calculate gives from these balances carry -1 as
    // contract. Here every reference needs a real row behind it.
    auto *line = new TpdFinKursRaznLine(doc->GetLines());
    line->SetCurrencyId(id(9105));
    line->SetOrgId(id(9302));
    line->SetContractId(id(101));
    line->SetFinAnaliticaId(id(71));
    line->SetPrimaryDocArticleId(id(81));
    line->SetBalanceArticleSrId(id(601));
    line->SetBalanceArticleObId(id(622));
    doc->Save();
    const TObjectID lineId = line->GetID();

    // Read on its own, outside the document's list.
    TpdFinKursRaznLine loaded(session);
    loaded.Load(lineId);
    // This line has no owning list, so the document must be read through the stored id. The
    // assertion stops the test before the pointer is used.
    ASSERT_NE(loaded.FinKursRaznDoc(), nullptr);
    EXPECT_EQ(loaded.FinKursRaznDoc()->GetID(), doc->GetID());
    EXPECT_EQ(loaded.FinKursRaznDoc()->DatAccount(), day(31, 3, 2026));
    EXPECT_EQ(loaded.Currency()->Kod(), QStringLiteral("USD"));
    EXPECT_EQ(loaded.Org()->Name(), QStringLiteral("Б"));
    EXPECT_EQ(loaded.Contract()->GetID(), id(101));
    EXPECT_EQ(loaded.FinAnalitica()->GetID(), id(71));
    EXPECT_EQ(loaded.PrimaryDocArticle()->ShortName(), QStringLiteral("Проводка"));
    EXPECT_EQ(loaded.BalanceArticleSr()->Kod(), QStringLiteral("52"));
    EXPECT_EQ(loaded.BalanceArticleOb()->Kod(), QStringLiteral("91.2"));
    EXPECT_FALSE(loaded.Enclosure()->HasID()) << "an unset id gives an empty object";
    EXPECT_EQ(loaded.TypeLinePrDoc(), QStringLiteral("Проводка"));
    EXPECT_EQ(loaded.ContractName(), loaded.Contract()->GetFullInfo());
    // Setting an id drops the object read for the old one.
    loaded.SetOrgId(id(9303));
    EXPECT_EQ(loaded.Org()->Name(), QStringLiteral("В"));
    EXPECT_EQ(loaded.OrgName(), QStringLiteral("В"));
    EXPECT_EQ(loaded.OrgId(), id(9303));

    std::unique_ptr<TpdFinKursRaznDoc> reloaded(new TpdFinKursRaznDoc(session));
    reloaded->Load(doc->GetID());
    ASSERT_EQ(reloaded->GetLines()->Count(), 1);
    // Inside a list the line must answer with the very object that owns the list, not with a
    // second copy read from the table; comparing pointers tells the two apart.
    EXPECT_EQ(reloaded->GetLines()->ItemAt(0)->FinKursRaznDoc(), reloaded.get()) << "the owning list's document";
    TpdFinKursRaznDocCurr *usd = reloaded->GetCurrencies()->ItemAt(0);
    EXPECT_EQ(usd->Currency()->Name(), QStringLiteral("Доллар"));
    EXPECT_EQ(usd->FinKursRaznDoc(), reloaded.get());
    TpdFinKursRaznDocAccount *account = reloaded->GetAccounts()->ItemAt(0);
    EXPECT_EQ(account->BalanceArticle()->Name(), QStringLiteral("Валютный счет"));
    EXPECT_EQ(account->FinKursRaznDocId(), doc->GetID());

    std::unique_ptr<TpdFinKursRaznService> service(TpdFinKursRaznService::CreateByBalanceArticle(session, id(601)));
    EXPECT_EQ(service->BalanceArticle()->Kod(), QStringLiteral("52"));
    EXPECT_EQ(service->BalanceArticleSr()->Name(), QStringLiteral("Доходы"));
    EXPECT_EQ(service->BalanceArticleOb()->Name(), QStringLiteral("Расходы"));
    // The service object's name is the short name of the account, whereas the method of the same
    // name on a line gives the code.
    EXPECT_EQ(service->BalArtSrName(), service->BalanceArticleSr()->ShortName());
}
