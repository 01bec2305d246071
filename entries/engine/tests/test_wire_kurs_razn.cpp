// The exchange-rate-difference document of the entries on Firebird: its calculation from the
// balances of the entries, its delete, and the close procedure that posts its lines.
#include "engine_fixture.h"

#include <entries/engine/entry_procs.h>
#include <entries/model/wire.h>
#include <entries/model/wire_kurs_razn_doc.h>

#include <flow/flow_factory.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <refbooks/sprstd_constants.h>

#include <memory>

using zelmar::testing::EngineTest;

namespace {

// USD has the rate 2.1 and EUR 3.0 (type 2) on 31.03.2024. Accounts 52 (401, dictionaries R
// and S), 57 (404) and 58 (405) take their differences to 91.1 (402) and 91.2 (403).
class KursRaznTest : public EngineTest
{
protected:
    // The base set-up comes first: the rows added here refer to dictionaries 100 and 110, which
    // are not inserted in this method.
    void SetUp() override
    {
        EngineTest::SetUp();
        // The difference accounts are given by code, not by id: "91.1" and "91.2" are the codes of
        // rows 402 and 403. Only account 401 gets dictionaries, so it alone can show how analytics
        // are carried.
        exec(QStringLiteral(
            "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (12, '2024-03-31', 2, 2, 2.1, 1);\n"
            "insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (13, '2024-03-31', 3, 2, 3.0, 1);\n"
            "insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (111, 110, '1', 'Договор 1');\n"
            "insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, currency, account_kr_debet, "
            "account_kr_credit, an1_id, an2_id) values (401, 'Валютный счёт', '52', 0, 0, 'T', '91.1', '91.2', 100, 110);\n"
            "insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap) values (402, 'Прочие доходы', '91.1', 0, 0);\n"
            "insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap) values (403, 'Прочие расходы', '91.2', 0, 0);\n"
            "insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, currency, account_kr_debet, "
            "account_kr_credit) values (404, 'Переводы в пути', '57', 0, 0, 'T', '91.1', '91.2');\n"
            "insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, currency, account_kr_debet, "
            "account_kr_credit) values (405, 'Финансовые вложения', '58', 0, 0, 'T', '91.1', '91.2');\n"
            "insert into flow_process_in (id, kod, name, pd_class) values (7401, 'KR', 'Курсовая разница', 'TpdWireKursRaznDoc')"));
        // Tray messages are collected as "title/text" instead of being shown. The lambda holds
        // this fixture's address, so the previous notifier is kept and must be put back before the
        // fixture goes away.
        oldNotifier = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
            hints << title + u'/' + text;
        });
    }
    void TearDown() override
    {
        // The document was built on the session, so it is released before the base class tears its
        // part down.
        doc.reset();
        SetTrayHintNotifier(oldNotifier);
        EngineTest::TearDown();
    }
    // A balance: the account debited against 60 on 15.03.2024 in currency, with its national sum.
    void balance(qint64 account, qint64 currency, double sum, double nde, qint64 ad1 = 0)
    {
        // The entry is saved through the model, with account 203 on the credit side. Its national
        // sum is given freely, so a test can book a sum that differs from the amount at the
        // current rate.
        std::unique_ptr<TpdWire> w(new TpdWire(session));
        w->SetDat(day(15, 3, 2024));
        w->SetdtID(id(account));
        w->SetktID(id(203));
        w->SetCurrencyId(id(currency));
        w->SetPsummCurr(sum);
        w->SetPSumNde(nde);
        // Zero stands for no analytic, and the property is then left untouched.
        if (ad1)
            w->Setad1(id(ad1));
        w->Save();
    }
    void setType(qint64 account, int type)
    {
        // Plain SQL changes the row behind the session's back; clearing the caches keeps a
        // previously loaded account from being used with its old type.
        exec(QStringLiteral("update fin_balance_article set type_bal = %1 where balance_article_id = %2").arg(type).arg(account));
        session->ClearCaches();
    }
    // A saved document number 3 on 31.03.2024 of process 7401 with the currencies and accounts.
    void makeDoc(const QList<qint64> &currencies, const QList<qint64> &accounts)
    {
        // Replaces the previous document of the test, if there is one. The currency and account
        // rows are created with the document's lists as owners, so nobody here deletes them, and
        // saving the document stores them too.
        doc.reset(new TpdWireKursRaznDoc(session));
        doc->SetDat(day(31, 3, 2024));
        doc->SetNum(3);
        doc->SetDatAccount(day(31, 3, 2024));
        doc->SetFlowProcessInID(id(7401));
        doc->SetStatus(1);
        for (qint64 c : currencies)
            (new TpdFinKursRaznDocCurr(doc->GetCurrencies()))->SetCurrencyId(id(c));
        for (qint64 a : accounts)
            (new TpdFinKursRaznDocAccount(doc->GetAccounts()))->SetBalanceArticleId(id(a));
        doc->Save();
    }
    // "currency|account Dt|account Kt|booked|new|difference|an1" of the stored lines in id order.
    QStringList lines()
    {
        // Reads the table and not the objects in memory, so a line appears only once it has been
        // stored.
        return query(QStringLiteral("select currency_id, balance_article_sr_id, balance_article_ob_id, psum_nde_prev, "
                                    "psum_nde_new, psum_nde_kurs_razn, an1_id from fin_kurs_razn_line where "
                                    "fin_kurs_razn_doc_id = %1 order by fin_kurs_razn_line_id")
                         .arg(doc->GetID().toInt()));
    }
    QStringList calc()
    {
        // No save follows the calculation: finding the lines in the table shows that Calc stores
        // them itself.
        doc->Calc();
        return lines();
    }

    // The current document of the test; makeDoc must run before the helpers that use it.
    std::unique_ptr<TpdWireKursRaznDoc> doc;
    QStringList hints;
    TTrayHintNotifier oldNotifier;
};

TEST_F(KursRaznTest, TheDifferenceOfABalanceGoesToTheSideItsAccountTypeGives)
{
    struct Case
    {
        int type;
        // The national sum already booked. The new sum is 2100 in every case, so 2000 gives +100
        // and 2200 gives −100, while 2100.004 gives −0.004, which is under a cent and leaves no
        // line.
        double booked;
        QStringList expected;
    };
    // 1000 USD at 2.1 = 2100.00.
    const Case cases[] = {
        // Active-passive, worth more: Д52 / К91.1 with 100.00.
        {0, 2000, {"2|401|402|2000|2100|100|"}},
        // Active-passive, worth less: К52 / Д91.2 with 100.00.
        {0, 2200, {"2|403|401|2200|2100|100|"}},
        // Active, worth less: on the debit side with −100.00.
        {1, 2200, {"2|401|402|2200|2100|-100|"}},
        // Unchanged: no line.
        {0, 2100, {}},
        // A difference of less than a cent is none.
        {0, 2100.004, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.booked);
        // The entry of the previous case would otherwise add to the balance of account 401 and
        // spoil the expected sums.
        exec(QStringLiteral("delete from wire"));
        setType(401, c.type);
        balance(401, 2, 1000, c.booked);
        makeDoc({2}, {401});
        EXPECT_EQ(calc(), c.expected);
    }
}

TEST_F(KursRaznTest, LinesComeByCurrencyThenAccountWithTheAnalyticsOfTheirBalances)
{
    // The balances are saved in another order than the lines are expected in: 405 before 404, and
    // for EUR 404 before 401. The order checked below therefore comes from the calculation. USD on
    // 404 and EUR on 405 have no balance and so give no line.
    balance(401, 2, 1000, 2000, 101);
    balance(405, 2, 10, 20);
    balance(404, 3, 100, 250);
    balance(401, 3, 1, 2);
    makeDoc({2, 3}, {401, 404, 405});
    // USD: 52 1000 × 2.1 = 2100 (+100, "ООО Альфа"), 58 10 × 2.1 = 21 (+1); EUR: 52 1 × 3 = 3 (+1),
    // 57 100 × 3 = 300 (+50).
    EXPECT_EQ(calc(), (QStringList {"2|401|402|2000|2100|100|101", "2|405|402|20|21|1|", "3|401|402|2|3|1|",
                                    "3|404|402|250|300|50|"}));
    // Dropped lines are read again on the next use, as lines of the entries with their analytics.
    exec(QStringLiteral("update fin_kurs_razn_line set an1_id = 102 where an1_id = 101"));
    // The row was changed by SQL after the calculation, so reading 102 instead of 101 proves that
    // the lines came from the table again.
    doc->DropLines();
    ASSERT_EQ(doc->GetLines()->Count(), 4);
    // Comparing the meta-objects demands this exact class; an object of a base class would not
    // pass.
    EXPECT_EQ(doc->LineAt(0)->metaObject(), &TpdWireKursRaznLine::staticMetaObject);
    EXPECT_EQ(doc->LineAt(0)->An1ID(), id(102));
}

TEST_F(KursRaznTest, UnderReverseRatesTheBalanceIsConvertedAsTheEngineConvertsIt)
{
    SetUseReverseCourse(session, true);
    // The rate 0.5 tells the two directions apart: multiplying would give 500, a difference of
    // −1400, while dividing gives 2000 and +100.
    exec(QStringLiteral("update currency_kurs set kurs = 0.5 where id = 12"));
    balance(401, 2, 1000, 1900);
    makeDoc({2}, {401});
    // 1000 USD ÷ 0.5 = 2000.00 national; the difference 100.00.
    EXPECT_EQ(calc(), (QStringList {"2|401|402|1900|2000|100|"}));
}

TEST_F(KursRaznTest, ADocumentWithEntriesIsNotDeleted)
{
    balance(401, 2, 1000, 2000);
    makeDoc({2}, {401});
    doc->Calc();
    // The id is kept as text because the counting query and the inserted entry both need it, and
    // the rows are counted even after the document is deleted.
    const QString docId = QString::number(doc->GetID().toInt());
    const auto rowsOfDoc = [&] {
        // The system table rdb$database has exactly one row, so the four counts come back as one
        // line: lines, accounts, currencies, document.
        return query(QStringLiteral("select (select count(*) from fin_kurs_razn_line where fin_kurs_razn_doc_id = %1), "
                                    "(select count(*) from fin_kurs_razn_doc_account where fin_kurs_razn_doc_id = %1), "
                                    "(select count(*) from fin_kurs_razn_doc_curr where fin_kurs_razn_doc_id = %1), "
                                    "(select count(*) from fin_kurs_razn_doc where fin_kurs_razn_doc_id = %1) "
                                    "from rdb$database")
                         .arg(docId));
    };
    EXPECT_EQ(rowsOfDoc(), QStringList {"1|1|1|1"});
    // An entry belongs to the document through doc_in_id. The id -77 is set by hand so that
    // exactly this row can be removed again below.
    exec(QStringLiteral("insert into wire (wire_id, doc_in_id, psum_nde) values (-77, %1, 5)").arg(docId));
    try {
        doc->Delete();
        ADD_FAILURE() << "deleted with entries";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Удалить документ невозможно. Удалите проводки."));
    }
    // The refusal must leave the child rows as well as the document, so a partly done delete would
    // show here.
    EXPECT_EQ(rowsOfDoc(), QStringList {"1|1|1|1"});
    exec(QStringLiteral("delete from wire where wire_id = -77"));
    // A newly loaded object has none of the lists that the first one filled, so its delete has to
    // reach the child rows starting from the id alone.
    std::unique_ptr<TpdWireKursRaznDoc> fresh(new TpdWireKursRaznDoc(session));
    fresh->Load(doc->GetID());
    fresh->Delete();
    EXPECT_EQ(rowsOfDoc(), QStringList {"0|0|0|0"});
}

// The lines are written by hand instead of being calculated, so posting can be tested with sums
// and missing accounts that a calculation need not produce.
class KursRaznCloseTest : public KursRaznTest
{
protected:
    // The line joins the document through the list given as its owner; the caller still has to
    // save the document, because the checks read tables. An id of 0 stands for an account or
    // analytic that is not filled.
    TpdWireKursRaznLine *addLine(qint64 debit, qint64 credit, double difference, qint64 an1 = 0, qint64 an2 = 0)
    {
        auto *line = new TpdWireKursRaznLine(doc->GetLines());
        line->SetDat(day(31, 3, 2024));
        line->SetCurrencyId(id(2));
        line->SetBalanceArticleSrId(id(debit));
        line->SetBalanceArticleObId(id(credit));
        line->SetPsumNdeKursRazn(difference);
        line->SetAnID(1, id(an1));
        line->SetAnID(2, id(an2));
        return line;
    }
    QString close()
    {
        // The procedure is found by its name in the factory, as in the program. An empty result
        // means success; an EFWError comes back as text with a prefix, so one comparison covers
        // both outcomes.
        bool cancel = false;
        try {
            TFlowCloseFactory::Instance()->Execute(QStringLiteral("CloseKursRaznToWire"), doc.get(), id(7401), cancel);
        } catch (const EFWError &e) {
            return QStringLiteral("error:") + e.message();
        }
        return QString();
    }
    QStringList wires()
    {
        // Ordering by the source line makes the entries comparable with the order in which the
        // lines were added.
        return query(QStringLiteral("select debet_id, credit_id, currency_id, psum_cur, psum_nde, overview, ad1, ad2, ad3, "
                                    "ak1, ak2, ak3, ak4, ak5, flow_process_in_id, dat from wire where doc_in_id = %1 "
                                    "order by doc_line_in_id")
                         .arg(doc->GetID().toInt()));
    }
    int docStatus()
    {
        // Taken from the table, since the object in memory could hold a status that was never
        // stored.
        return value(QStringLiteral("select status from fin_kurs_razn_doc where fin_kurs_razn_doc_id = %1")
                         .arg(doc->GetID().toInt()))
            .toInt();
    }
};

TEST_F(KursRaznCloseTest, EachLineBecomesAnEntryWithTheAnalyticsItsAccountsHave)
{
    makeDoc({2}, {401});
    addLine(401, 402, 100, 101, 111);
    addLine(401, 402, 0);
    doc->Save();
    EXPECT_EQ(close(), QString());
    // 52 has dictionaries R and S: ad1, ad2 the line's; 91.1 has none. The zero line is posted too.
    const QString overview = QStringLiteral("Расчет курсовой разницы №3 от 31.03.2024");
    // Eight analytic columns follow the text. The first entry fills ad1 and ad2 and leaves six
    // empty; the second, without analytics, leaves all eight empty. The currency sum is 0 because
    // a rate difference changes the national sum alone.
    EXPECT_EQ(wires(), (QStringList {QStringLiteral("401|402|2|0|100|") + overview
                                         + QStringLiteral("|101|111|||||||7401|2024-03-31T00:00:00.000Z"),
                                     QStringLiteral("401|402|2|0|0|") + overview
                                         + QStringLiteral("|||||||||7401|2024-03-31T00:00:00.000Z")}));
    // A successful close moves the stored status from the 1 given in makeDoc to 6.
    EXPECT_EQ(docStatus(), 6);
    EXPECT_EQ(hints, (QStringList {"Формирование проводок/Проводки успешно сформированы"}));
    // Closed again without reopening: refused, the entries once.
    EXPECT_EQ(close(), QStringLiteral("error:Проводки по документу уже сформированы. Сначала удалите проводки"));
    EXPECT_EQ(wires().size(), 2);
}

TEST_F(KursRaznCloseTest, ADocumentWithoutLinesKeepsItsStatusAndALineWithoutAnAccountIsRefused)
{
    makeDoc({2}, {401});
    // Closing a document without lines is no error, but it posts nothing and leaves the status at
    // 1, so the same document can be given lines and closed again below.
    EXPECT_EQ(close(), QString());
    EXPECT_TRUE(wires().isEmpty());
    EXPECT_EQ(docStatus(), 1);
    // The valid line stands before the faulty one on purpose: if its entry were left behind after
    // the refusal, the check for no entries would fail.
    addLine(401, 402, 5);
    addLine(401, 0, 100);
    doc->Save();
    // The message points at the faulty line by its currency and the code of its debit account: id
    // 401 is shown as 52.
    EXPECT_EQ(close(), QStringLiteral("error:Не заполнен счет кредита. Валюта USD, счет 52"));
    EXPECT_TRUE(wires().isEmpty());
    EXPECT_EQ(docStatus(), 1);
}

} // namespace
