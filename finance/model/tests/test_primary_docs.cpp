// Primary documents, their lines, the supply-debt rows and the balance records on Firebird.
#include "finance_fixture.h"

#include <finance/model/fin_balance.h>
#include <finance/model/fin_contract.h>
#include <finance/model/fin_pd_analytics.h>
#include <finance/model/fin_pd_balance_article.h>
#include <finance/model/fin_primary_doc.h>

#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <core/sql/sd_session.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// The own organisation 9301 and two outside ones; a contract "12" with an enclosure "12/1"
// (delivery rate 0, payment rate 2) and a root contract "12" without enclosures; balance articles.
const char *const PrimaryRows = R"(
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into org (org_id, kod, name) values (9303, 'BETA', 'Бета');
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, name, formula_org) values (101, 1, null, 1, '2024-03-05', '12', 'Поставка', 'Поставщик');
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, name, post_fine, opl_fine, psum, formula_org) values (111, 0, 101, 1, '2024-03-10', '12/1', 'Приложение', 0, 2, 500, 'Поставщик');
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, name, formula_org) values (103, 1, null, 3, '2024-03-05', '13', 'Продажа', 'Покупатель');
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, name) values (113, 0, 103, 1, '2024-03-10', '13/1', 'Приложение');
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, num_contract, name) values (102, 0, null, 2, '2024-03-05', '12', 'Аренда');
insert into fin_balance_article (balance_article_id, type_zap, kod, short_name, type_bal) values (501, 0, '50', 'Касса', 1);
insert into fin_balance_article (balance_article_id, type_zap, kod, short_name, type_bal) values (502, 0, '60', 'Поставщики', 2);
insert into fin_balance_article (balance_article_id, type_zap, kod, short_name, type_bal) values (503, 0, '62', 'Покупатели', 1);
)";

// Builds documents of one process, with lines and balance rows, for the tests below. Most checks
// go to the database with count and value, so they see what was stored and not what an object
// still holds in memory.
class PrimaryDocTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        exec(QString::fromUtf8(PrimaryRows));
        // Makes 9301 the own organisation. The counterparty of a document is found by leaving this
        // one out.
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
        process = new TpdProcessIn(session);
        process->SetKod(QStringLiteral("PD"));
        process->SetName(QStringLiteral("Первичка"));
        process->SetModified(true);
        process->Save();
    }

    // A stored document of the process with the lines' sums (one line a sum).
    TpdPrimaryDoc *makeDoc(int status, TDateTime datReg, const QList<double> &sums = {})
    {
        // The registration date and the document date are the same, and so are both numbers. A
        // test that has to tell them apart changes one of them afterwards.
        auto *doc = new TpdPrimaryDoc(session);
        doc->SetFlowProcessInID(process->GetID());
        doc->SetStatus(status);
        doc->SetDatReg(datReg);
        doc->SetDat(datReg);
        doc->SetNum(7);
        doc->SetNumReg(7);
        for (double sum : sums) {
            // The line is added to the document's own list, so saving the document stores the line
            // too and gives it the id that tests read from ItemAt.
            auto *line = static_cast<TpdPrimaryDocDetail *>(doc->PrimaryDocDetail()->AddNew());
            line->SetPSum(sum);
        }
        doc->SetModified(true);
        doc->Save();
        return doc;
    }

    // Writes the row by plain SQL. The line id needn't belong to a stored line, and docInfo lets a
    // test mark a row, as the one with the refusing trigger does.
    void addBalanceRow(qint64 id, TObjectID detailId, const QString &docInfo = QString())
    {
        exec(QStringLiteral("insert into fin_balance (balance_id, primary_doc_detail_id, psum_sr, doc_info) values "
                            "(%1, %2, 1, '%3')")
                 .arg(id)
                 .arg(detailId.toInt())
                 .arg(docInfo));
    }

    qint64 count(const QString &sql) { return value(sql).toLongLong(); }

    TpdProcessIn *process = nullptr;
};

} // namespace

TEST_F(PrimaryDocTest, CanChangeOnlyADocumentInWorkRegisteredOnOrAfterTheClosingDate)
{
    const TDateTime close = day(10, 3, 2024);
    // Status 5 can't be changed whatever the dates. With status 1 an empty closing date sets no
    // limit, even for the year 2000; otherwise the registration date may not be before the closing
    // date, so the 9th is refused and the 10th and 11th are allowed.
    const struct
    {
        int status;
        TDateTime datReg;
        TDateTime closing;
        bool expected;
    } cases[] = {
        {5, day(20, 3, 2024), close, false},       {5, day(20, 3, 2024), TDateTime(), false},
        {1, day(1, 1, 2000), TDateTime(), true},    {1, day(9, 3, 2024), close, false},
        {1, day(10, 3, 2024), close, true},         {1, day(11, 3, 2024), close, true},
    };
    for (const auto &c : cases) {
        // The document is never saved: the answer comes from its status and registration date in
        // memory.
        TpdPrimaryDoc doc(session);
        doc.SetStatus(c.status);
        doc.SetDatReg(c.datReg);
        EXPECT_EQ(CanChangePrimaryDoc(&doc, c.closing), c.expected)
            << c.status << " " << c.datReg.value << " " << c.closing.value;
    }
}

TEST_F(PrimaryDocTest, EveryColumnSurvivesASaveAndALoad)
{
    TpdPrimaryDoc *doc = makeDoc(5, day(5, 3, 2024));
    doc->SetDocID(id(4444));
    doc->SetTypeDoc(3);
    doc->SetRem(QStringLiteral("Примечание"));
    doc->SetOrgSupID(id(9302));
    doc->SetOrgRecID(id(9303));
    doc->SetContractID(id(111));
    doc->SetMolTgtID(id(71));
    doc->SetMolSrcID(id(72));
    // The document is already stored, so this save changes an existing row; the line added next is
    // a new one.
    doc->Save();
    auto *line = static_cast<TpdPrimaryDocDetail *>(doc->PrimaryDocDetail()->AddNew());
    EXPECT_FALSE(line->IsMade());
    line->SetPrimaryDocArticleID(id(81));
    line->SetBalanceArticleSrID(id(501));
    line->SetBalanceArticleObID(id(502));
    line->SetCurrencyID(id(9101));
    line->SetFinArticleID(id(82));
    // Every sum has a value of its own, so two mixed-up columns would show. The fractions, such as
    // 0.25 and 30.125, are exact in binary, which lets the test compare doubles for equality after
    // the round trip.
    line->SetPSum(1.5);
    line->SetPSumUch(2.5);
    line->SetPSumNDS(0.25);
    line->SetTax4NDE(4.75);
    line->SetPsum2(10.5);
    line->SetPsum2Nde(21);
    line->SetPsum3(30.125);
    line->SetPsum3Nde(60.25);
    line->SetInfo(QStringLiteral("строка"));
    line->SetTypeDK(TTypeDK::tdkCredit);
    doc->Save();

    TpdPrimaryDoc back(session);
    back.Load(doc->GetID());
    EXPECT_EQ(back.DocID(), id(4444));
    EXPECT_EQ(back.TypeDoc(), 3);
    EXPECT_EQ(back.Rem(), QStringLiteral("Примечание"));
    EXPECT_EQ(back.Status(), 5);
    EXPECT_EQ(back.DatReg(), day(5, 3, 2024));
    EXPECT_EQ(back.OrgSupID(), id(9302));
    EXPECT_EQ(back.OrgRecID(), id(9303));
    EXPECT_EQ(back.ContractID(), id(111));
    EXPECT_EQ(back.MolTgtID(), id(71));
    EXPECT_EQ(back.MolSrcID(), id(72));
    // The line is taken by index below, so a wrong count has to stop the test here.
    ASSERT_EQ(back.PrimaryDocDetail()->Count(), 1);
    TpdPrimaryDocDetail *read = back.PrimaryDocDetail()->ItemAt(0);
    EXPECT_EQ(read->PrimaryDocID(), doc->GetID());
    EXPECT_EQ(read->PrimaryDocArticleID(), id(81));
    // The ids 501 and 502 were stored; reading the codes "50" and "60" shows that they also lead
    // to the right articles.
    EXPECT_EQ(read->BalanceArticleSrKod(), QStringLiteral("50"));
    EXPECT_EQ(read->BalanceArticleObKod(), QStringLiteral("60"));
    EXPECT_EQ(read->CurrencyID(), id(9101));
    EXPECT_EQ(read->FinArticleID(), id(82));
    EXPECT_EQ(read->PSum(), 1.5);
    EXPECT_EQ(read->PSumUch(), 2.5);
    EXPECT_EQ(read->PSumNDS(), 0.25);
    EXPECT_EQ(read->Tax4NDE(), 4.75);
    EXPECT_EQ(read->Psum2(), 10.5);
    EXPECT_EQ(read->Psum2Nde(), 21);
    EXPECT_EQ(read->Psum3(), 30.125);
    EXPECT_EQ(read->Psum3Nde(), 60.25);
    EXPECT_EQ(read->Info(), QStringLiteral("строка"));
    EXPECT_EQ(read->TypeDK(), TTypeDK::tdkCredit);
    // The line has no number or organisation of its own set here: both come from its document,
    // number 7 and the supplier 9302, which is the outside organisation.
    EXPECT_EQ(read->DocNum(), QStringLiteral("7"));
    EXPECT_EQ(read->DocOrg(), QStringLiteral("Альфа").toUpper()) << "the organisation book keeps names upper-cased";
    EXPECT_EQ(back.GetExportDescription(), QStringLiteral("№ 7 от 05.03.2024"));
}

TEST_F(PrimaryDocTest, ListsByDocumentAndPeriodAndTheImportedTest)
{
    TpdPrimaryDoc *a = makeDoc(5, day(5, 3, 2024));
    TpdPrimaryDoc *b = makeDoc(5, day(5, 4, 2024));
    a->SetDocID(id(900));
    a->Save();
    b->SetDocID(id(900));
    b->Save();
    // Status 1 makes this the one document that counts as not imported. It has no source document,
    // so it appears in the list by period and not in the one by source.
    makeDoc(1, day(5, 5, 2024));
    std::unique_ptr<TpdPrimaryDocList> bySource(TpdPrimaryDocList::CreateByDocID(session, id(900)));
    EXPECT_EQ(bySource->Count(), 2);
    EXPECT_FALSE(TpdPrimaryDocList::HasNotImported(bySource.get()));
    std::unique_ptr<TpdPrimaryDocList> all(TpdPrimaryDocList::CreateByPeriod(session));
    EXPECT_EQ(all->Count(), 3) << "no work period: every document";
    EXPECT_TRUE(TpdPrimaryDocList::HasNotImported(all.get()));
    // The period is kept with the session and not passed to CreateByPeriod. Of the dates 5 March,
    // 5 April and 5 May it leaves the April document.
    SetDateWPeriod(session, day(1, 4, 2024), day(30, 4, 2024));
    std::unique_ptr<TpdPrimaryDocList> april(TpdPrimaryDocList::CreateByPeriod(session));
    ASSERT_EQ(april->Count(), 1);
    EXPECT_EQ(april->ItemAt(0)->GetID(), b->GetID());
}

TEST_F(PrimaryDocTest, ReopeningWithoutLinesDeletesNothingAndReopens)
{
    TpdPrimaryDoc *doc = makeDoc(5, day(5, 3, 2024));
    addBalanceRow(1, id(999));
    // The statements are recorded because the result alone doesn't show how an empty list of lines
    // is written. SQL doesn't allow "in ()", so the condition has to name an id that no line has,
    // here 0.
    const auto statements = statementsDuring([&] { doc->OpenDoc(); });
    EXPECT_EQ(doc->Status(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_balance")), 1);
    bool selectedLineZero = false;
    for (const auto &s : statements)
        selectedLineZero = selectedLineZero || s.text.contains(QStringLiteral("primary_doc_detail_id in (0)"));
    EXPECT_TRUE(selectedLineZero);
    // Asks the database as well, since the status above is read from the object in memory.
    EXPECT_EQ(count(QStringLiteral("select status from fin_primary_doc where primary_doc_id = ")
                    + QString::number(doc->GetID().toInt())),
              1);
}

TEST_F(PrimaryDocTest, ReopeningRemovesOnlyTheBalanceRowsOfItsLines)
{
    TpdPrimaryDoc *doc = makeDoc(5, day(5, 3, 2024), {10, 20});
    TpdPrimaryDoc *other = makeDoc(5, day(5, 3, 2024), {30});
    // The first line gets one balance row and the second two, so a line with several rows is
    // covered. Row 4 belongs to another document.
    addBalanceRow(1, doc->PrimaryDocDetail()->ItemAt(0)->GetID());
    addBalanceRow(2, doc->PrimaryDocDetail()->ItemAt(1)->GetID());
    addBalanceRow(3, doc->PrimaryDocDetail()->ItemAt(1)->GetID());
    addBalanceRow(4, other->PrimaryDocDetail()->ItemAt(0)->GetID());
    doc->OpenDoc();
    EXPECT_EQ(doc->Status(), 1);
    // Joins the ids of the rows that are left into one text: rows 1 to 3 are gone and "4" remains.
    EXPECT_EQ(value(QStringLiteral("select list(balance_id) from fin_balance")).toString(), QStringLiteral("4"));
}

TEST_F(PrimaryDocTest, AFailedRemovalGivesTheDocumentsTextAndTheRollbackKeepsEveryRow)
{
    // The trigger names the exception, so the exception has to be created first. It refuses to
    // delete a row whose doc_info is REFUSE, which makes the removal fail inside the database.
    session->ExecDDL(QStringLiteral("CREATE EXCEPTION fin_balance_refused 'refused'"));
    session->ExecDDL(QStringLiteral("CREATE TRIGGER fin_balance_refuse FOR fin_balance BEFORE DELETE AS BEGIN "
                                    "IF (OLD.doc_info = 'REFUSE') THEN EXCEPTION fin_balance_refused; END"));
    TpdPrimaryDoc *doc = makeDoc(5, day(5, 3, 2024), {10, 20});
    // The registration number becomes 12 while the document number stays 7, so the message below
    // shows which of the two it uses.
    doc->SetNumReg(12);
    doc->Save();
    addBalanceRow(1, doc->PrimaryDocDetail()->ItemAt(0)->GetID());
    addBalanceRow(2, doc->PrimaryDocDetail()->ItemAt(1)->GetID(), QStringLiteral("REFUSE"));
    // The rollback further down returns to this point; without the commit it would take the
    // document and the balance rows with it.
    session->Commit();
    EXPECT_EQ(zelmar::testing::failureText([&] { doc->OpenDoc(); }),
              QStringLiteral("Ошибка открытия документа - № 12 от 05.03.2024"));
    // The status in memory must not run ahead of the database: after the failed removal the object
    // still says 5.
    EXPECT_EQ(doc->Status(), 5);
    // The rollback is left to the caller of OpenDoc. It brings back whatever was removed before
    // the refusal, so both rows are there again.
    session->Rollback();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_balance")), 2);
    EXPECT_EQ(count(QStringLiteral("select status from fin_primary_doc where primary_doc_id = ")
                    + QString::number(doc->GetID().toInt())),
              5);
}

TEST_F(PrimaryDocTest, DeletingRemovesTheLinesAndTheirAnalyticsItemsUnlessStillReferenced)
{
    // The foreign key of this table keeps item 62 from being deleted while a row refers to it.
    // Nothing refers to item 61 from here.
    session->ExecDDL(QStringLiteral("CREATE TABLE test_analitica_user (id INTEGER, fin_analitica_id NUMERIC(18,0) "
                                    "REFERENCES fin_analitica (fin_analitica_id))"));
    exec(QStringLiteral("insert into fin_analitica (fin_analitica_id, name) values (61, 'Первая');\n"
                        "insert into fin_analitica (fin_analitica_id, name) values (62, 'Вторая');\n"));
    exec(QStringLiteral("insert into test_analitica_user (id, fin_analitica_id) values (1, 62)"));
    TpdPrimaryDoc *doc = makeDoc(1, day(5, 3, 2024), {10, 20});
    doc->PrimaryDocDetail()->ItemAt(0)->SetFinAnaliticaId(id(61));
    doc->PrimaryDocDetail()->ItemAt(1)->SetFinAnaliticaId(id(62));
    doc->Save();
    // The id is noted before the deletion, so the check below doesn't need to ask a deleted
    // object.
    const TObjectID docId = doc->GetID();
    doc->Delete();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_primary_doc where primary_doc_id = ")
                    + QString::number(docId.toInt())),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_primary_doc_detail")), 0);
    // Item 61 went with its line and 62 stayed. The refusal by the foreign key didn't stop the
    // document and its lines from being deleted.
    EXPECT_EQ(value(QStringLiteral("select list(fin_analitica_id) from fin_analitica")).toString(),
              QStringLiteral("62"));
    // The refused removal of item 62 must not leave this flag set on the session for the work that
    // follows.
    EXPECT_FALSE(session->QuietErrors);
}

TEST_F(PrimaryDocTest, TheCounterpartyIsTheOutsideOrganisationTheSupplierFirst)
{
    // Organisation 9301 is the own one. With it on both sides there is no counterparty; on one
    // side the other organisation is taken; with two outside ones the supplier 9302 wins over the
    // recipient 9303.
    const struct
    {
        qint64 sup, rec;
        const char *expected;
    } cases[] = {{9301, 9301, ""}, {9301, 9303, "Бета"}, {9302, 9303, "Альфа"}, {9302, 9301, "Альфа"}};
    for (const auto &c : cases) {
        TpdPrimaryDoc doc(session);
        doc.SetOrgSupID(id(c.sup));
        doc.SetOrgRecID(id(c.rec));
        EXPECT_EQ(doc.OrgKontrName(), QString::fromUtf8(c.expected).toUpper()) << c.sup << " " << c.rec;
    }
}

TEST_F(PrimaryDocTest, ContractTextsOfAnEnclosureAndOfARootContract)
{
    TpdPrimaryDoc doc(session);
    // Row 111 is an enclosure with parent 101. The contract text comes from the parent, "12" of 5
    // March, and the enclosure text from the row itself, "12/1" of 10 March.
    doc.SetContractID(id(111));
    EXPECT_EQ(doc.OnlyContractInfo(), QStringLiteral(" № 12 от 05.03.2024"));
    EXPECT_EQ(doc.OnlyEnclosureInfo(), QStringLiteral(" № 12/1 от 10.03.2024"));
    // Contract 101 has an enclosure and 102 has none, and their type_zap differs, but neither has
    // a parent. The document refers to the contract directly, so the enclosure text is empty for
    // both.
    for (qint64 root : {101, 102}) {
        TpdPrimaryDoc plain(session);
        plain.SetContractID(id(root));
        EXPECT_EQ(plain.OnlyContractInfo(), QStringLiteral(" № 12 от 05.03.2024")) << root;
        EXPECT_EQ(plain.OnlyEnclosureInfo(), QString()) << root;
    }
}

TEST_F(PrimaryDocTest, SupplyDebtRowsSplitTheSumByTheContractsSideAndCountThePenalty)
{
    TpdPrimaryDoc *doc = makeDoc(5, day(5, 3, 2024), {100});
    doc->SetContractID(id(111));
    doc->Save();
    // The side is given in lower case while the contract has "Поставщик", so the search must not
    // depend on case, Cyrillic letters included.
    std::unique_ptr<TpdPrimaryDocDetailRepList> rows(
        TpdPrimaryDocDetailRepList::CreateByContractDate(session, QStringLiteral("поставщик"), day(5, 3, 2024)));
    ASSERT_EQ(rows->Count(), 1);
    TpdPrimaryDocDetailRep *row = rows->ItemAt(0);
    // The document refers to 111. The row reports this as the enclosure and its parent 101 as the
    // contract.
    EXPECT_EQ(row->EnclosureID(), id(111));
    EXPECT_EQ(row->ContractID(), id(101));
    row->SetPretenzSum(50);
    // 5 days times the payment rate 2 (the delivery rate is 0), of 50 per cent.
    EXPECT_DOUBLE_EQ(row->Peni(), 5 * 2 * 50 / 100.0);
    // The enclosure 113 has neither rate.
    TpdPrimaryDoc *noRates = makeDoc(5, day(5, 3, 2024), {100});
    // Both rates of enclosure 113 are null in the database, and the penalty must come out as 0 and
    // not as an error.
    noRates->SetContractID(id(113));
    noRates->Save();
    TpdPrimaryDocDetailRep unrated(session);
    unrated.Load(noRates->PrimaryDocDetail()->ItemAt(0)->GetID());
    unrated.SetPretenzSum(50);
    EXPECT_EQ(unrated.Peni(), 0);
    // Enclosure 113 has no side of its own; "Покупатель" stands on its parent 103. The list looks
    // at the row the document refers to, so it finds nothing, although the sums further down do
    // take the side from the parent.
    std::unique_ptr<TpdPrimaryDocDetailRepList> buyer(
        TpdPrimaryDocDetailRepList::CreateByContractDate(session, QStringLiteral("Покупатель"), day(5, 3, 2024)));
    EXPECT_EQ(buyer->Count(), 0) << "the side is that of the document's own contract row";
    // An empty side sets no condition, so the documents under 111 and 113 both come.
    std::unique_ptr<TpdPrimaryDocDetailRepList> any(
        TpdPrimaryDocDetailRepList::CreateByContractDate(session, QString(), day(5, 3, 2024)));
    EXPECT_EQ(any->Count(), 2);
    // The documents are dated 5 March and must not appear when the day before is asked for.
    std::unique_ptr<TpdPrimaryDocDetailRepList> before(
        TpdPrimaryDocDetailRepList::CreateByContractDate(session, QString(), day(4, 3, 2024)));
    EXPECT_EQ(before->Count(), 0);

    // The side table: recipient with "Покупатель" or supplier with "Поставщик" is a delivery.
    const struct
    {
        qint64 sup, rec;
        qint64 enclosure; // 111 under a "Поставщик" contract, 113 under a "Покупатель" one
        double delive, pay;
    } cases[] = {
        {0, 9302, 113, 100, 0}, {9302, 0, 111, 100, 0}, {0, 9302, 111, 0, 100},
        {9302, 0, 113, 0, 100}, {0, 0, 113, 0, 0},      {9302, 9303, 111, 100, 100},
    };
    // The whole sum goes to a side, it isn't divided. With both organisations under contract 111
    // the supplier makes it a delivery and the recipient a payment, so each shows 100; with
    // neither, both are 0. Id 0 stands for no organisation.
    for (const auto &c : cases) {
        TpdPrimaryDoc *d = makeDoc(5, day(5, 3, 2024), {100});
        d->SetContractID(id(c.enclosure));
        d->SetOrgSupID(id(c.sup));
        d->SetOrgRecID(id(c.rec));
        d->Save();
        TpdPrimaryDocDetailRep rep(session);
        rep.Load(d->PrimaryDocDetail()->ItemAt(0)->GetID());
        EXPECT_EQ(rep.SumDelive(), c.delive) << c.sup << " " << c.rec << " " << c.enclosure;
        EXPECT_EQ(rep.SumPay(), c.pay) << c.sup << " " << c.rec << " " << c.enclosure;
    }
}

TEST_F(PrimaryDocTest, AnOperationTypeIsFoundByItsNumericCode)
{
    exec(QStringLiteral("insert into fin_primary_doc_article (primary_doc_article_id, kod, short_name, type_zap) "
                        "values (81, 0, 'Ноль', 0);\n"
                        "insert into fin_primary_doc_article (primary_doc_article_id, kod, short_name, type_zap) "
                        "values (82, 5, 'Пять', 0);\n"));
    // The code is a number, so the key is converted first. "abc" isn't a number and becomes 0,
    // which finds article 81 with code 0. "6" has no article: the call returns false and the
    // object is left without an id.
    const struct
    {
        const char *key;
        qint64 found;
    } cases[] = {{"5", 82}, {"abc", 81}, {"6", 0}};
    for (const auto &c : cases) {
        TpdPrimaryDocArticle article(session);
        EXPECT_EQ(article.LoadByKodValue(QString::fromLatin1(c.key)), c.found != 0) << c.key;
        EXPECT_EQ(article.GetID(), id(c.found)) << c.key;
    }
    TpdPrimaryDocArticle five(session);
    five.Load(id(82));
    EXPECT_EQ(five.GetKodValue().toString(), QStringLiteral("5"));
}

// --- balance records -----------------------------------------------------------------------------

namespace {

// Postings of May 2024 on the articles 501 (active), 502 (passive) and 503 (active).
const char *const BalanceRecordRows = R"(
insert into fin_balance (balance_id, dat, currency_id, org_id, fin_article_id, contract_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (1, '2024-05-02', 1, 9302, 7, 101, 501, 502, 10, 10, 20, 20);
insert into fin_balance (balance_id, dat, currency_id, org_id, fin_article_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (2, '2024-05-03', 1, 9303, 8, 502, 501, 30, 30, 60, 60);
insert into fin_balance (balance_id, dat, currency_id, org_id, fin_article_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob, psum_sr_nde, psum_ob_nde) values (3, '2024-05-04', 2, 9302, 7, 501, 501, 5, 6, 50, 60);
insert into fin_balance (balance_id, dat, currency_id, org_id, fin_article_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob) values (4, '2024-06-01', 1, 9302, 7, 501, 503, 99, 99);
insert into fin_balance (balance_id, dat, currency_id, org_id, fin_article_id, balance_article_sr_id, balance_article_ob_id, psum_sr, psum_ob) values (5, '2024-05-05', 1, 9302, 7, 503, 502, 40, 40);
)";

// Puts the sums of a record, as seen from the article its list was made for, into one line of
// text: debit, credit and plain sum, then the same three in the Nde columns.
QString sums(TpdBalance *b)
{
    return QStringLiteral("%1 sr %2 ob %3 cur %4 nde %5/%6/%7")
        .arg(b->GetID().toInt())
        .arg(b->CurrentPsumSr())
        .arg(b->CurrentPsumOb())
        .arg(b->CurrentPsum())
        .arg(b->CurrentPsumSrNde())
        .arg(b->CurrentPsumObNde())
        .arg(b->CurrentPsumNDE());
}

} // namespace

TEST_F(PrimaryDocTest, SumsOfTheRecordsOfAnArticleAreSignedByItsKind)
{
    exec(QString::fromUtf8(BalanceRecordRows));
    // Article 501 stands on rows 1 to 4, but row 4 is dated 1 June and falls outside May. Row 5 is
    // in May and doesn't touch 501.
    std::unique_ptr<TpdBalanceList> active(TpdBalanceList::CreateByArticle(
        session, day(1, 5, 2024), day(31, 5, 2024), id(501), TObjectID(), QString(), QString(), QString()));
    QStringList lines;
    for (int i = 0; i < active->Count(); ++i)
        lines << sums(active->ItemAt(i));
    // Each text starts with the record's id, so sorting puts the lines in the order of the ids and
    // the list needn't come in a fixed order.
    lines.sort();
    // A debit to the active article counts +, a credit to it -; a posting from 501 to 501
    // counts its debit sum.
    EXPECT_EQ(lines, (QStringList {"1 sr 10 ob 0 cur 10 nde 20/0/20", "2 sr 0 ob -30 cur 30 nde 0/-60/60",
                                   "3 sr 5 ob -6 cur 5 nde 50/-60/50"}));
    // Here the further conditions are filled in, yet they drop nothing: rows 1, 2 and 5 are the
    // May postings on 502, and they have currency 1, organisations 9302 or 9303, financial
    // articles 7 or 8 and a positive debit sum. Row 5 has no Nde sums, and they read as 0.
    std::unique_ptr<TpdBalanceList> passive(TpdBalanceList::CreateByArticle(
        session, day(1, 5, 2024), day(31, 5, 2024), id(502), id(1), QStringLiteral("(9302, 9303)"),
        QStringLiteral("(7,8)"), QStringLiteral("psum_sr > 0")));
    lines.clear();
    for (int i = 0; i < passive->Count(); ++i)
        lines << sums(passive->ItemAt(i));
    lines.sort();
    // A credit to the passive article counts +, a debit to it -.
    EXPECT_EQ(lines, (QStringList {"1 sr 0 ob 10 cur 10 nde 0/20/20", "2 sr -30 ob 0 cur 30 nde -60/0/60",
                                   "5 sr 0 ob 40 cur 40 nde 0/0/0"}));
    // The corresponding article is the one on the other side of the posting: 501 for row 1, where
    // 502 is credited, and 501 again for row 2, where 502 is debited; 503 for row 5.
    for (int i = 0; i < passive->Count(); ++i) {
        TpdBalance *b = passive->ItemAt(i);
        EXPECT_EQ(b->BalanceArticleCorID(), b->BalanceArticleObID() == id(502) ? b->BalanceArticleSrID()
                                                                             : b->BalanceArticleObID());
    }
    // Without the other conditions, the organisation list alone leaves row 2, the one posting with
    // 9303.
    std::unique_ptr<TpdBalanceList> narrowed(TpdBalanceList::CreateByArticle(
        session, day(1, 5, 2024), day(31, 5, 2024), id(502), TObjectID(), QStringLiteral("(9303)"), QString(),
        QString()));
    ASSERT_EQ(narrowed->Count(), 1);
    EXPECT_EQ(narrowed->ItemAt(0)->GetID(), id(2));
}

TEST_F(PrimaryDocTest, TheSignedSumFollowsTheKindOfTheArticleOnTheRecordsSide)
{
    // The debit article decides when there is one: active 501 gives 10, passive 502 gives -10.
    // Without it the credit side and its sum 7 are used, and the signs turn round: 502 gives 7 and
    // 501 gives -7.
    const struct
    {
        qint64 sr, ob;
        double expected;
    } cases[] = {{501, 502, 10}, {502, 501, -10}, {0, 502, 7}, {0, 501, -7}};
    for (const auto &c : cases) {
        TpdBalance b(session);
        b.SetBalanceArticleSrID(id(c.sr));
        b.SetBalanceArticleObID(id(c.ob));
        b.SetPSumSr(10);
        b.SetPSumOb(7);
        // The Nde sums are ten times the others, so one expected value with its sign serves both
        // checks.
        b.SetPSumSrNde(100);
        b.SetPSumObNde(70);
        EXPECT_EQ(b.Psum(), c.expected) << c.sr << " " << c.ob;
        EXPECT_EQ(b.PsumNDE(), c.expected * 10) << c.sr << " " << c.ob;
    }
}

TEST_F(PrimaryDocTest, ARecordLoadedOutsideAnArticleListHasNoCurrentSums)
{
    exec(QString::fromUtf8(BalanceRecordRows));
    TpdBalance b(session);
    // Loaded by id and not through CreateByArticle, so the record doesn't know from which article
    // it is seen, and the current sums are all 0.
    b.Load(id(1));
    EXPECT_EQ(b.CurrentArticle(), nullptr);
    EXPECT_EQ(sums(&b), QStringLiteral("1 sr 0 ob 0 cur 0 nde 0/0/0"));
    // With no current article the credit side, 502, is given as the corresponding one.
    EXPECT_EQ(b.BalanceArticleCorID(), id(502));
    EXPECT_EQ(b.ContractID(), id(101));
    EXPECT_EQ(b.BalanceArticleSrName(), QStringLiteral("Касса"));
}

TEST_F(PrimaryDocTest, RecordsOfLinesAndTheIdListsThatAreNoNumbers)
{
    exec(QString::fromUtf8(BalanceRecordRows));
    // Gives the five records the line ids 101 to 105, so "101,103" should find two of them.
    exec(QStringLiteral("update fin_balance set primary_doc_detail_id = balance_id + 100"));
    // A list of ids may come with or without brackets. An empty or blank one gives an empty list,
    // neither an error nor every record.
    const struct
    {
        const char *ids;
        int rows;
    } cases[] = {{"", 0}, {"  ", 0}, {"101,103", 2}, {"(102)", 1}};
    for (const auto &c : cases) {
        std::unique_ptr<TpdBalanceList> list(TpdBalanceList::CreateByDetails(session, QString::fromLatin1(c.ids)));
        EXPECT_EQ(list->Count(), c.rows) << c.ids;
    }
    // None of these is a plain list of numbers. The first has a letter, the others have further
    // SQL after the number.
    for (const char *bad : {"(5, x)", "1; delete from fin_balance", "(1) or 1=1"}) {
        // Both calls run inside the recording, so it covers whatever either of them sends to the
        // database before failing.
        const auto statements = statementsDuring([&] {
            EXPECT_FALSE(zelmar::testing::failureText([&] {
                             std::unique_ptr<TpdBalanceList> list(TpdBalanceList::CreateByArticle(
                                 session, day(1, 5, 2024), day(31, 5, 2024), id(501), TObjectID(),
                                 QString::fromLatin1(bad), QString(), QString()));
                         }).isEmpty())
                << bad;
            EXPECT_FALSE(zelmar::testing::failureText([&] {
                             std::unique_ptr<TpdBalanceList> list(
                                 TpdBalanceList::CreateByDetails(session, QString::fromLatin1(bad)));
                         }).isEmpty())
                << bad;
        });
        // The list is checked before the query is sent: the calls fail and no statement is
        // executed.
        EXPECT_TRUE(statements.isEmpty()) << bad;
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_balance")), 5);
}

TEST_F(PrimaryDocTest, ATurnoverRowReadsTheOptionalColumnsIntoItsOwnFields)
{
    exec(QString::fromUtf8(BalanceRecordRows));
    {
        // An ordinary list has none of the report's extra columns. The fields for them must stay
        // at 0 or empty, and the posting's contract is then the record's own, 101.
        std::unique_ptr<TPDList> plain(TPDList::CreateWhere(session, QStringLiteral("balance_id = 1"),
                                                            &TpdBalanceExt::staticMetaObject));
        ASSERT_EQ(plain->Count(), 1);
        auto *row = static_cast<TpdBalanceExt *>(plain->Item(0));
        EXPECT_EQ(row->Priznak(), 0);
        EXPECT_EQ(row->BalanceArticleID(), TObjectID());
        EXPECT_EQ(row->FlowProcessInID(), TObjectID());
        EXPECT_EQ(row->SumDebetBeg(), 0);
        EXPECT_EQ(row->SumKreditBeg(), 0);
        EXPECT_EQ(row->PostingContractID(), id(101));
    }
    auto *mapper = static_cast<TSQLObjectBase *>(mapperOf(&TpdBalanceExt::staticMetaObject));
    // Here the extra columns are present. The record's own contract 101 goes under
    // posting_contract while contract_id is 102, and fin_article_id is 8 where the record has 7,
    // so a value taken from the stored columns would be noticed.
    mapper->ExecSQL(QStringLiteral("select b.balance_id, b.psum_sr, b.psum_ob, b.contract_id as posting_contract,"
                                   " 3 priznak, 102 contract_id, 503 balance_article_id, ")
                        + QString::number(process->GetID().toInt())
                        + QStringLiteral(" flow_process_in_id, 8 fin_article_id, 11.5 sum_debet_beg,"
                                         " 12.5 sum_kredit_beg from fin_balance b where b.balance_id = 1"),
                    nullptr);
    TpdBalanceExt row(session);
    // The row is needed by the checks below, so the test stops here if there is none.
    ASSERT_TRUE(mapper->FetchNext(&row));
    EXPECT_EQ(row.Priznak(), 3);
    EXPECT_EQ(row.ContractID(), id(102));
    EXPECT_EQ(row.BalanceArticleID(), id(503));
    EXPECT_EQ(row.FlowProcessInID(), process->GetID());
    EXPECT_EQ(row.FinArticleID(), id(8));
    EXPECT_EQ(row.SumDebetBeg(), 11.5);
    EXPECT_EQ(row.SumKreditBeg(), 12.5);
    // The query gives just ids for the article and the process; the names are looked up from them.
    EXPECT_EQ(row.BalanceArticleName(), QStringLiteral("Покупатели"));
    EXPECT_EQ(row.ProcessInName(), QStringLiteral("Первичка"));
    // The flag is cleared first, so that what follows shows the effect of this one setter. A
    // closing sum belongs to the report and must not mark the record as changed.
    row.SetModified(false);
    row.SetSumDebetEnd(4);
    EXPECT_FALSE(row.GetModified());
    EXPECT_EQ(row.SumDebetEnd(), 4);
}
