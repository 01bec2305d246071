// Accounting certificates on a Firebird server: closing into primary documents in the
// caller's one transaction, a repeated close, two workstations, the reopening check, and the
// sums and rate of a line.
#include "two_workstations_fixture.h"

#include <finance/model/fin_pd_spravka.h>
#include <finance/model/fin_primary_doc.h>

#include <flow/flow_doc.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>

using zelmar::testing::TwoWorkstationsTest;

namespace {

// BYN 9104 national, USD 9101 at 2.5 from January and 3 from February. Process 7001 of
// certificates; certificate 7101 in work, number 7.
const char *const CertificateRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency (currency_id, kod, name, round_to, koef) values (9101, 'USD', 'Доллар', 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2026-01-01', 9101, 2, 2.5, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9202, '2026-02-01', 9101, 2, 3, 1);
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org (org_id, kod, name) values (9302, 'ALFA', 'Альфа');
insert into employes (id, tabnum, kod) values (9501, '1', '1');
insert into employes (id, tabnum, kod) values (9502, '2', '2');
insert into fin_contract (contract_id) values (101);
insert into fin_contract (contract_id) values (102);
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (601, 'Касса', '50', 1);
insert into fin_balance_article (balance_article_id, name, kod, type_bal) values (602, 'Расчеты', '62', 3);
insert into fin_article (fin_article_id, kod) values (701, 'A1');
insert into fin_article (fin_article_id, kod) values (702, 'A2');
insert into fin_analitica (fin_analitica_id) values (711);
insert into fin_analitica (fin_analitica_id) values (712);
insert into flow_process_in (id, kod, name, pd_class) values (7001, 'SPR', 'Справка', 'TpdFinSpravkaDoc');
insert into fin_spravka_doc (spravka_doc_id, status, flow_process_in_id, dat, num) values (7101, 1, 7001, '2026-02-10', 7)
)";

// Gives each test the same committed start: one certificate in work without lines, plus the
// reference rows that its lines point to. Tests change it through session a and open a second
// session when they need another workstation.
class CertificateTest : public TwoWorkstationsTest
{
protected:
    void SetUp() override
    {
        TwoWorkstationsTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that function, so it has
        // to be checked here before a session is opened.
        if (IsSkipped() || HasFatalFailure())
            return;
        a = newSession();
        exec(a, QString::fromUtf8(CertificateRows));
        SetNdeCurrencyID(a, TObjectID::fromInt(9104));
        // Without the commit a second session would not see the certificate, and a rollback in a
        // test would remove the starting rows as well.
        a->Commit();
    }
    static TObjectID id(qint64 v) { return TObjectID::fromInt(v); }
    // Each call loads a new object, so the result shows what session s can read now and not what
    // an earlier object remembers.
    std::unique_ptr<TpdFinSpravkaDoc> certificate(TDMSession *s)
    {
        std::unique_ptr<TpdFinSpravkaDoc> doc(new TpdFinSpravkaDoc(s));
        doc->Load(id(7101));
        return doc;
    }
    // A stored line: USD on the 10th of February, both sides filled; no debit contract when
    // asked.
    void addLine(TpdFinSpravkaDoc *doc, double psum, bool debitContract)
    {
        auto *line = static_cast<TpdFinSpravkaLine *>(doc->GetLines()->AddNew());
        // The date comes before the currency because setting the currency fetches the rate for
        // that date. On the 10th of February it is 3, so a sum of 10 becomes 30 in the national
        // currency.
        line->SetDat(TDateTime::fromDate(QDate(2026, 2, 10)));
        line->SetCurrencyId(id(9101));
        line->SetPsum(psum);
        line->SetBalanceArticleSrId(id(601));
        line->SetBalanceArticleObId(id(602));
        line->SetOrgSrId(id(9301));
        line->SetOrgObId(id(9302));
        line->SetMolSrId(id(9501));
        line->SetMolObId(id(9502));
        if (debitContract)
            line->SetFinContractSrId(id(101));
        line->SetFinContractObId(id(102));
        line->SetFinArticleSrId(id(701));
        line->SetFinArticleObId(id(702));
        line->SetFinAnaliticaSrId(id(711));
        line->SetFinAnaliticaObId(id(712));
        line->SetInfoSr(QStringLiteral("дебет"));
        line->SetInfoOb(QStringLiteral("кредит"));
    }
    // Counts what the given session sees, which lets a test compare two workstations before and
    // after a commit.
    qint64 primaryDocs(TSDIBSession *s)
    {
        return count(s, QStringLiteral("select count(*) from fin_primary_doc where doc_id = 7101"));
    }
    int status(TDMSession *s) { return certificate(s)->Status(); }

    TSDIBSession *a = nullptr;
};

} // namespace

TEST_F(CertificateTest, ClosingMakesAPrimaryDocumentPerLineWithADebitAndACreditDetail)
{
    std::unique_ptr<TpdFinSpravkaDoc> doc = certificate(a);
    addLine(doc.get(), 10, true);
    addLine(doc.get(), 20, false);
    ASSERT_TRUE(doc->CloseDoc());
    EXPECT_EQ(status(a), FlowStatus::Closed);

    std::unique_ptr<TpdPrimaryDocList> docs(TpdPrimaryDocList::CreateByDocID(a, id(7101)));
    ASSERT_EQ(docs->Count(), 2);
    // Ordered by id, the documents follow the order of the lines, so index i below stands for line
    // i.
    docs->Sort(QStringLiteral("ID"), false);
    // The first line has debit contract 101. The second has none, and its document takes 102 from
    // the credit side.
    const qint64 contracts[] = {101, 102};
    const double sums[] = {10, 20};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        auto *pd = static_cast<TpdPrimaryDoc *>(docs->Item(i));
        EXPECT_EQ(pd->Status(), FlowStatus::Imported);
        EXPECT_EQ(pd->FlowProcessInID(), id(7001));
        EXPECT_EQ(pd->Num(), 7);
        EXPECT_EQ(pd->NumReg(), 7);
        EXPECT_EQ(pd->DatReg(), TDateTime::fromDate(QDate(2026, 2, 10)));
        // The debit side of the line becomes the receiver and the credit side the supplier. The
        // two employees follow the same rule: 9501 from the debit side is the target, 9502 from
        // the credit side the source.
        EXPECT_EQ(pd->OrgRecID(), id(9301));
        EXPECT_EQ(pd->OrgSupID(), id(9302));
        EXPECT_EQ(pd->MolTgtID(), id(9501));
        EXPECT_EQ(pd->MolSrcID(), id(9502));
        EXPECT_EQ(pd->ContractID(), id(contracts[i])) << "no debit contract: the credit contract";
        std::unique_ptr<TpdPrimaryDocDetailList> details(TpdPrimaryDocDetailList::CreateByPrimaryDoc(a, pd->GetID()));
        ASSERT_EQ(details->Count(), 2);
        // The debit detail is created first, so it has the lower id.
        details->Sort(QStringLiteral("ID"), false);
        auto *debit = static_cast<TpdPrimaryDocDetail *>(details->Item(0));
        auto *credit = static_cast<TpdPrimaryDocDetail *>(details->Item(1));
        EXPECT_EQ(debit->TypeDKValue(), 1);
        EXPECT_EQ(credit->TypeDKValue(), 2);
        // The sum is not split: both details have the full amount, 10 and 30 for the first line,
        // 20 and 60 for the second, and both balance articles. Only the article, the analytics and
        // the text differ by side.
        for (auto *d : {debit, credit}) {
            EXPECT_EQ(d->PSum(), sums[i]);
            EXPECT_EQ(d->PSumNDE(), sums[i] * 3);
            EXPECT_EQ(d->CurrencyID(), id(9101));
            EXPECT_EQ(d->BalanceArticleSrID(), id(601));
            EXPECT_EQ(d->BalanceArticleObID(), id(602));
        }
        EXPECT_EQ(debit->FinArticleID(), id(701));
        EXPECT_EQ(debit->FinAnaliticaId(), id(711));
        EXPECT_EQ(debit->Info(), QStringLiteral("дебет"));
        EXPECT_EQ(credit->FinArticleID(), id(702));
        EXPECT_EQ(credit->FinAnaliticaId(), id(712));
        EXPECT_EQ(credit->Info(), QStringLiteral("кредит"));
    }

    // A repeated close is refused and adds nothing.
    std::unique_ptr<TpdFinSpravkaDoc> again = certificate(a);
    EXPECT_EQ(zelmar::testing::failureText([&] { again->CloseDoc(); }),
              QStringLiteral("Документ закрыт. Редактирование или удаление невозможно."));
    EXPECT_EQ(primaryDocs(a), 2);
}

TEST_F(CertificateTest, ACertificateWithoutLinesClosesWithoutPrimaryDocuments)
{
    std::unique_ptr<TpdFinSpravkaDoc> doc = certificate(a);
    ASSERT_TRUE(doc->CloseDoc());
    EXPECT_EQ(primaryDocs(a), 0);
    EXPECT_EQ(status(a), FlowStatus::Closed);
}

TEST_F(CertificateTest, AFailingLineLeavesNothingAfterTheRollback)
{
    std::unique_ptr<TpdFinSpravkaDoc> doc = certificate(a);
    // A good line goes first, so there can be finished work for the rollback to undo when the
    // second line fails.
    addLine(doc.get(), 10, true);
    // More than the sum columns hold: the second line's details cannot be stored.
    addLine(doc.get(), 1e14, true);
    EXPECT_THROW(doc->CloseDoc(), std::exception);
    // The close leaves the transaction to its caller, so after a failure it is the caller who has
    // to roll back. The status then returns to the one committed in SetUp.
    a->Rollback();
    EXPECT_EQ(primaryDocs(a), 0);
    EXPECT_EQ(count(a, QStringLiteral("select count(*) from fin_primary_doc_detail")), 0);
    EXPECT_EQ(status(a), FlowStatus::InWork);
}

TEST_F(CertificateTest, TheCloseIsOneTransactionAndASecondWorkstationIsRefused)
{
    TSDIBSession *b = newSession();
    std::unique_ptr<TpdFinSpravkaDoc> first = certificate(a);
    addLine(first.get(), 10, true);
    addLine(first.get(), 20, true);
    // Loaded before the first close, so this object still believes the certificate is in work. Its
    // refusal below therefore comes from the lock held by session a and not from the status.
    std::unique_ptr<TpdFinSpravkaDoc> second = certificate(b);
    ASSERT_TRUE(first->CloseDoc());
    EXPECT_EQ(primaryDocs(b), 0) << "nothing is seen before the commit";
    EXPECT_EQ(zelmar::testing::failureText([&] { second->CloseDoc(); }), LockTexts().Locked);
    b->Rollback();
    a->Commit();
    EXPECT_EQ(primaryDocs(b), 2);
    // Closing it once more from the second workstation is refused and adds nothing.
    std::unique_ptr<TpdFinSpravkaDoc> late = certificate(b);
    EXPECT_EQ(zelmar::testing::failureText([&] { late->CloseDoc(); }),
              QStringLiteral("Документ закрыт. Редактирование или удаление невозможно."));
    b->Rollback();
    EXPECT_EQ(primaryDocs(b), 2);
}

TEST_F(CertificateTest, ReopeningChecksEveryPrimaryDocumentBeforeTouchingAny)
{
    std::unique_ptr<TpdFinSpravkaDoc> doc = certificate(a);
    addLine(doc.get(), 10, true);
    addLine(doc.get(), 20, true);
    ASSERT_TRUE(doc->CloseDoc());
    // The later of the two was posted further.
    exec(a, QStringLiteral("update fin_primary_doc set status = 6 where primary_doc_id = "
                           "(select max(primary_doc_id) from fin_primary_doc where doc_id = 7101)"));
    std::unique_ptr<TpdFinSpravkaDoc> closed = certificate(a);
    EXPECT_EQ(zelmar::testing::failureText([&] { closed->OpenDoc(); }),
              QStringLiteral("Возобновление работы невозможно. \r\n Созданный первичный документ имеет статус "
                             "отличный от импортирован."));
    EXPECT_EQ(primaryDocs(a), 2);
    // 5 is the stored value of the imported status, the only one from which a document may be
    // taken back.
    EXPECT_EQ(count(a, QStringLiteral("select count(*) from fin_primary_doc where doc_id = 7101 and status = 5")), 1)
        << "the first one is not reopened";
    EXPECT_EQ(status(a), FlowStatus::Closed);

    // With both documents imported again, reopening deletes them together with their details and
    // puts the certificate back in work.
    exec(a, QStringLiteral("update fin_primary_doc set status = 5 where doc_id = 7101"));
    std::unique_ptr<TpdFinSpravkaDoc> clean = certificate(a);
    clean->OpenDoc();
    EXPECT_EQ(primaryDocs(a), 0);
    EXPECT_EQ(count(a, QStringLiteral("select count(*) from fin_primary_doc_detail")), 0);
    EXPECT_EQ(status(a), FlowStatus::InWork);
}

TEST_F(CertificateTest, ALineFetchesItsRateAndRoundsItsSums)
{
    std::unique_ptr<TpdFinSpravkaDoc> doc = certificate(a);
    auto *line = static_cast<TpdFinSpravkaLine *>(doc->GetLines()->AddNew());
    // The 15th of January lies between the two rate rows, so the earlier one, 2.5, applies.
    line->SetDat(TDateTime::fromDate(QDate(2026, 1, 15)));
    line->SetCurrencyId(id(9101));
    EXPECT_EQ(line->Kurs(), 2.5) << "the currency fetches the rate";
    EXPECT_EQ(line->GetCurrency()->Kod(), QStringLiteral("USD")) << "the line's own currency";
    // The sum is rounded first and multiplied afterwards: 4.444 becomes 4.44, and 4.44 * 2.5 =
    // 11.10. Multiplying the unrounded sum would give 11.11.
    line->SetPsum(4.444);
    EXPECT_DOUBLE_EQ(line->Psum(), 4.44);
    EXPECT_DOUBLE_EQ(line->PsumNde(), 11.1);
    line->SetPsumNde(11.123);
    EXPECT_DOUBLE_EQ(line->PsumNde(), 11.12) << "rounded by the national currency";
    // Changing a field that has no part in the calculation must not trigger it, or 11.10 would
    // replace the typed 11.12.
    line->SetInfoSr(QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(line->PsumNde(), 11.12) << "a typed national sum stays";
    // A new date fetches the rate 3 and recalculates, 4.44 * 3 = 13.32, so the typed national sum
    // is lost here.
    line->SetDat(TDateTime::fromDate(QDate(2026, 2, 10)));
    EXPECT_EQ(line->Kurs(), 3) << "the date fetches the rate";
    EXPECT_DOUBLE_EQ(line->PsumNde(), 13.32);
    // The typed 13 is there to be overwritten: the next sum gives 5 * 3 = 15.
    line->SetPsumNde(13);
    line->SetPsum(5);
    EXPECT_DOUBLE_EQ(line->PsumNde(), 15) << "the sum recomputes it";
    // The old rate must not remain when the new currency has none; it drops to 0.
    line->SetCurrencyId(id(9104));
    EXPECT_EQ(line->Kurs(), 0) << "no rate row for the national currency";
}
