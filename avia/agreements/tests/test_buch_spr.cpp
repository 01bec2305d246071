// Certificates of sales: made from sales reports, their lines' national amounts, their posting
// into primary documents, and the reconciliation act's lines.
#include "agreements_fixture.h"

#include <avia/agreements/scs_avia_act_sverki.h>
#include <avia/agreements/scs_avia_export_buch_spr.h>
#include <avia/agreements/scs_avia_pd_buch_spr_doc.h>
#include <avia/agreements/scs_avia_pd_buch_spr_line.h>
#include <avia/agreements/scs_avia_pd_contract_doc.h>
#include <avia/agreements/scs_avia_pd_invoice_doc.h>
#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_list.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <finance/model/fin_primary_doc.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <sales/model/scs_sale.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

using namespace zelmar::testing;

namespace {

// One sale of a case: currency, code (1 sale, 2 refund), total, commission, fare, Tax1, Tax2,
// other taxes, cash rounding, day of January.
struct TSaleRow
{
    // One of the currency id constants. The rows are filled by position, so a new field between
    // these would shift the values of the existing rows.
    qint64 currency;
    int code;
    // In the sale's own currency. The total is the fare with the taxes and without the commission:
    // 100 + 12 + 5 + 3 = 120 in the EUR sale used below.
    double total, com, fare, tax1, tax2, other, tax4;
    // Chooses the EUR rate: day 10 falls under 4.0, day 25 under 4.5.
    int day;
};

// Takes sales through the whole chain: reportOf stores a closed agreement with its report and
// sales, run makes a certificate of the report or posts a certificate, and lines reads the
// certificate's rows back as text for comparison.
class BuchSprTest : public AgreementTest
{
protected:
    void SetUp() override
    {
        AgreementTest::SetUp();
        certificates = addProcess(QStringLiteral("BS"), QStringLiteral("Бухгалтерские справки"));
        postings = addProcess(QStringLiteral("PD"), QStringLiteral("Первичные документы"));
        // The default create procedure makes the primary documents of the process.
        RegisterFlowStdProcs();
        // The class of the documents to create is given by its name.
        postings->SetPDSClass(QStringLiteral("TpdPrimaryDoc"));
        postings->Save();
        // Some tests roll back after a case; the processes have to be committed to outlive that.
        session->Commit();
        // The own organisation is AgentB and the agreements are made with AgentA, so a mix-up of
        // the two sides shows in the org checks.
        std::unique_ptr<TpdOrg> own(new TpdOrg(session));
        own->Load(id(AgentB));
        SetCurrentOrg(session, own.get());
        // The working date differs from the report's end, 31 January, so that the tests can tell
        // which of the two a document took.
        SetDateWork(session, day(5, 2));
    }

    // A closed agreement with the commission currency (none for 0) and its January report.
    TObjectID reportOf(qint64 commissionCurrency, const QList<TSaleRow> &rows)
    {
        TpdScsAviaContractDoc *agreement = addAgreement(AgentA, 7, day(1, 1), day(31, 12), 0, commissionCurrency);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(agreement->CloseDoc());
        const TObjectID report = addReport(AgentA, agreement->ContractId(), 12, day(1, 1), day(31, 1), day(3, 2));
        int blank = 0;
        for (const TSaleRow &r : rows) {
            std::unique_ptr<TpdSale> s(new TpdSale(session));
            s->SetReportID(report);
            s->SetCurFareID(id(r.currency));
            s->SetTypeOperationID(id(r.code));
            // The fare first: setting it recalculates the commission and the total.
            s->SetPsumFare(r.fare);
            s->SetPsumTotal(r.total);
            s->SetPsumCom(r.com);
            s->SetTax1(r.tax1);
            s->SetTax2(r.tax2);
            s->SetTaxOther(r.other);
            s->SetTax4(r.tax4);
            s->SetDat(day(r.day, 1));
            s->SetKodAvia(QStringLiteral("B2"));
            // Blanks are numbered 1, 2, 3 within the report, so that its sales do not share a
            // number.
            s->SetNum(++blank);
            s->Save();
        }
        return report;
    }

    // Calls an export procedure by its registered name. What comes back depends on the procedure:
    // the certificate export returns the id of the new certificate, the posting exports return the
    // id they were given.
    TObjectID run(const char *name, TpdProcessIn *process, TObjectID docId)
    {
        return TFlowExportFactory::Instance()->Execute(QLatin1String(name), session, docId, process->GetID(),
                                                       QString(), nullptr, nullptr);
    }

    // The lines of the certificate in id order: "CUR tarif komis okrugl tax strah old | the
    // national amounts in the same order".
    QStringList lines(TObjectID certificate)
    {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(QStringLiteral("select currency_id, psum_tarif, psum_komis, psum_okrugl, psum_tax, psum_strah,"
                                 " psum_old, psum_tarif_nde, psum_komis_nde, psum_okrugl_nde, psum_tax_nde,"
                                 " psum_strah_nde, psum_old_nde, org_id from scs_buch_spr_line"
                                 " where scs_buch_spr_doc_id = ")
                  + QString::number(certificate.toInt()) + QStringLiteral(" order by scs_buch_spr_line_id"));
        q->Open();
        QStringList rows;
        for (; !q->Eof(); q->Next()) {
            const qint64 currency = q->FieldValue(0).toLongLong();
            QString row = QLatin1String(currency == UsdId ? "USD" : currency == EurId ? "EUR" : "?");
            // Fields 1 to 6 are the amounts and 7 to 12 the national ones, with the bar put before
            // the seventh. QString::number drops trailing zeros, so 50.00 reads as 50.
            for (int i = 1; i <= 12; ++i)
                row += (i == 7 ? QStringLiteral(" |") : QString()) + QLatin1Char(' ')
                    + QString::number(q->FieldValue(i).toDouble());
            // Checked here, outside the text, so that the expected rows need not repeat the
            // organisation.
            EXPECT_EQ(q->FieldValue(13).toLongLong(), AgentB) << "the own organisation";
            rows << row;
        }
        q->Close();
        return rows;
    }

    TpdProcessIn *certificates = nullptr;
    TpdProcessIn *postings = nullptr;
};

} // namespace

TEST_F(BuchSprTest, CertificatesFromSalesReports)
{
    // On 10 January one EUR is 4 national units and 2 USD, one USD is 2 national units.
    const TSaleRow eurSale {EurId, 1, 120, 10, 100, 12, 5, 3, 0, 10};
    // The refund's amounts are given as positive numbers; the code 2 is what makes the certificate
    // subtract them.
    const TSaleRow eurRefund {EurId, 2, 60, 5, 50, 10, 0, 0, 0, 10};
    const TSaleRow usdSale {UsdId, 1, 55, 5, 50, 5, 0, 0, 0, 10};
    const struct
    {
        const char *name;
        qint64 commissionCurrency;
        QList<TSaleRow> sales;
        // The EUR sale gives fare 100, commission 10, tax 12, then 5 from Tax2 and 3 from the
        // other taxes; at 4.0 these are 400, 40, 48, 20 and 12. With USD as commission currency
        // the commission leaves the EUR line: 10 EUR are 40 national units, and at 2.0 they make
        // 20 USD on a line of its own, after the sales' line. The refund takes 50 from the fare
        // 100, 5 from the commission 10 and 10 from the tax 12, leaving 50, 5 and 2.
        QStringList expected;
    } cases[] = {
        {"two currencies, no commission currency", 0, {eurSale, usdSale},
         {"USD 50 5 0 5 0 0 | 100 10 0 10 0 0", "EUR 100 10 0 12 5 3 | 400 40 0 48 20 12"}},
        {"commission currency USD, EUR sales only", UsdId, {eurSale},
         {"EUR 100 0 0 12 5 3 | 400 0 0 48 20 12", "USD 0 20 0 0 0 0 | 0 40 0 0 0 0"}},
        {"a refund lowers its currency's line", 0, {eurSale, eurRefund},
         {"EUR 50 5 0 2 5 3 | 200 20 0 8 20 12"}},
        {"a refund alone in its currency", 0, {usdSale, eurRefund},
         {"USD 50 5 0 5 0 0 | 100 10 0 10 0 0", "EUR -50 -5 0 -10 0 0 | -200 -20 0 -40 0 0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const TObjectID report = reportOf(c.commissionCurrency, c.sales);
        const TObjectID made = run("ExportScsReportToBuchSpravka", certificates, report);
        EXPECT_EQ(lines(made), c.expected);
        TpdScsAviaBuchSprDoc doc(session);
        doc.Load(made);
        EXPECT_EQ(doc.ScsReportId(), report);
        EXPECT_EQ(doc.OrgId(), id(AgentA));
        // The certificate is dated by the working date, while its posting date is the last day of
        // the report.
        EXPECT_EQ(doc.Dat(), day(5, 2));
        EXPECT_EQ(doc.DatProv(), day(31, 1));
        EXPECT_EQ(doc.FlowProcessInID(), certificates->GetID());
        EXPECT_EQ(value(QStringLiteral("select status from scs_buch_spr_doc where scs_buch_spr_doc_id = ")
                        + QString::number(made.toInt()))
                      .toInt(),
                  5);
        EXPECT_EQ(doc.Report(), QStringLiteral("№12 с 01.01.2010 по 31.01.2010"));
        // Takes back the case's agreement, report and certificate, so the next case can use the
        // same numbers and dates.
        session->Rollback();
    }
}

TEST_F(BuchSprTest, TheReverseSettingWithItsOwnRatesGivesTheSameCertificate)
{
    // The rates stored as units per national unit (0.25 EUR and 0.5 USD on 10 January): the
    // national amounts and the USD commission are those of the direct rates.
    exec(QStringLiteral("update currency_kurs set kurs = 1e0 / kurs"));
    SetUseReverseCourse(session, true);
    const TSaleRow eurSale {EurId, 1, 120, 10, 100, 12, 5, 3, 0, 10};
    const TSaleRow usdSale {UsdId, 1, 55, 5, 50, 5, 0, 0, 0, 10};
    const TObjectID plain = reportOf(0, {eurSale, usdSale});
    EXPECT_EQ(lines(run("ExportScsReportToBuchSpravka", certificates, plain)),
              QStringList({"USD 50 5 0 5 0 0 | 100 10 0 10 0 0", "EUR 100 10 0 12 5 3 | 400 40 0 48 20 12"}));
    const TObjectID inUsd = reportOf(UsdId, {eurSale});
    EXPECT_EQ(lines(run("ExportScsReportToBuchSpravka", certificates, inUsd)),
              QStringList({"EUR 100 0 0 12 5 3 | 400 0 0 48 20 12", "USD 0 20 0 0 0 0 | 0 40 0 0 0 0"}));
    // The rollback restores the direct rates, so the setting goes back with them. Left on, it
    // would read 4.0 as EUR per national unit.
    session->Rollback();
    SetUseReverseCourse(session, false);
}

TEST_F(BuchSprTest, NationalAmountsAddUpToTheNationalTotalInTheNationalDigits)
{
    // After 20 January one EUR is 4.5 national units: every product needs rounding.
    const TSaleRow sale {EurId, 1, 11.42, 1.13, 10.11, 1.11, 0.13, 0.07, 0, 25};
    for (int digits : {2, 0}) {
        SCOPED_TRACE(digits);
        // Changes the digits of the national currency itself; the rollback at the end of the pass
        // restores them.
        exec(QStringLiteral("update currency set round_to = %1 where currency_id = %2").arg(digits).arg(BynId));
        const TObjectID report = reportOf(0, {sale, sale});
        const TObjectID made = run("ExportScsReportToBuchSpravka", certificates, report);
        TpdScsAviaBuchSprDoc doc(session);
        doc.Load(made);
        // Two sales in the same currency are gathered in one line.
        ASSERT_EQ(doc.GetLines()->Count(), 1);
        auto *line = static_cast<TpdScsAviaBuchSprLine *>(doc.GetLines()->Item(0));
        const double groupTotalNde = 2 * 11.42 * 4.5;
        // With whole units the total is rounded sale by sale: 51.39 becomes 51, and two sales give
        // 102. Rounding the sum 102.78 would give 103. With two digits a difference of one
        // hundredth is let through.
        EXPECT_NEAR(line->PSumTotalNde(), digits ? groupTotalNde : 2 * std::round(11.42 * 4.5), 0.0101);
        for (double v : {line->PsumTarifNde(), line->PsumKomisNde(), line->PsumOkruglNde(), line->PsumTaxNde(),
                         line->PsumStrahNde(), line->PsumOldNde(), line->PsumFineNde(), line->PsumCksNde()}) {
            // An amount has no excess digits if it is whole after the shift by the digits: 5.09
            // becomes 509. The small tolerance is for the inexactness of double.
            const double scaled = v * std::pow(10, digits);
            EXPECT_NEAR(scaled, std::round(scaled), 1e-6) << v;
        }
        session->Rollback();
    }
}

TEST_F(BuchSprTest, ALineRecountsItsNationalAmountsOnTheCertificatesDate)
{
    TpdScsAviaBuchSprDoc doc(session);
    doc.SetFlowProcessInID(certificates->GetID());
    // Under the EUR rate of 4.5, which the line has to take from its certificate. The certificate
    // is saved first because the line knows it by id.
    doc.SetDat(day(25, 1));
    doc.SetNum(1);
    doc.Save();
    TpdScsAviaBuchSprLine line(session);
    line.SetDocId(doc.GetID());
    line.SetCurrencyId(id(EurId));
    // Both lambdas hold the line by reference, so each call reads the amounts as they are at that
    // moment.
    const auto amounts = [&line] {
        return QList<double> {line.PsumTarif(), line.PsumOkrugl(), line.PsumKomis(), line.PsumTax(),
                              line.PsumStrah(), line.PsumOld(), line.PsumFine(), line.PsumCks()};
    };
    const auto nationals = [&line] {
        return QList<double> {line.PsumTarifNde(), line.PsumOkruglNde(), line.PsumKomisNde(), line.PsumTaxNde(),
                              line.PsumStrahNde(), line.PsumOldNde(), line.PsumFineNde(), line.PsumCksNde()};
    };
    // 1.111 is cut to 1.11 first and then multiplied: 1.11 * 4.5 = 4.995, which rounds to 5.00.
    line.SetPsumTarif(1.111); // rounded to the line currency's digits
    line.SetPsumOkrugl(2);
    line.SetPsumKomis(3);
    line.SetPsumTax(4);
    line.SetPsumStrah(5);
    line.SetPsumOld(6);
    line.SetPsumFine(7);
    line.SetPsumCks(8);
    EXPECT_EQ(amounts(), (QList<double> {1.11, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(line.Course(), 4.5);
    EXPECT_EQ(nationals(), (QList<double> {5.0, 9, 13.5, 18, 22.5, 27, 31.5, 36}));
    // A national amount may also be set by hand and is rounded to the national digits. It lasts
    // until the next recount.
    line.SetPsumTaxNde(18.456);
    EXPECT_EQ(line.PsumTaxNde(), 18.46);

    // A new currency recounts all the national amounts at its own rate, also the tax set by hand:
    // 18.46 gives way to 4 * 2 = 8.
    line.SetCurrencyId(id(UsdId));
    EXPECT_EQ(line.Course(), 2.0);
    EXPECT_EQ(nationals(), (QList<double> {2.22, 4, 6, 8, 10, 12, 14, 16}));
    // The total leaves out the commission, here 3 and in national units 6.
    EXPECT_EQ(line.PSumTotal(), 1.11 + 2 + 4 + 5 + 6 + 7 + 8);
    EXPECT_EQ(line.PSumTotalNde(), 2.22 + 4 + 8 + 10 + 12 + 14 + 16);
}

TEST_F(BuchSprTest, TheReportGivesThePostingDateOnlyWhenItIsEmpty)
{
    // No sales are needed: the posting date comes from the report's own end date.
    const TObjectID report = reportOf(0, {});
    TpdScsAviaBuchSprDoc doc(session);
    doc.SetScsReportId(report);
    EXPECT_EQ(doc.DatProv(), day(31, 1));
    TpdScsAviaBuchSprDoc dated(session);
    // Set before the report, so that the report finds the date filled and leaves it alone.
    dated.SetDatProv(day(2, 2));
    dated.SetScsReportId(report);
    EXPECT_EQ(dated.DatProv(), day(2, 2));
    EXPECT_EQ(TpdScsAviaBuchSprDoc(session).Report(), QString());
}

TEST_F(BuchSprTest, TheNumberIsUniqueWithinTheProcess)
{
    TpdScsAviaBuchSprDoc stored(session);
    stored.SetFlowProcessInID(certificates->GetID());
    stored.SetNum(3);
    stored.Save();
    TpdScsAviaBuchSprDoc fresh(session);
    fresh.SetFlowProcessInID(certificates->GetID());
    fresh.SetNum(3);
    EXPECT_EQ(failure([&] { TpdScsAviaBuchSprDoc::CheckNumUnique(&fresh); }),
              QStringLiteral("Номер документа должен быть уникален"));
    // The stored certificate does not clash with its own row.
    EXPECT_EQ(failure([&] { TpdScsAviaBuchSprDoc::CheckNumUnique(&stored); }), QString());
    // In another process the number 3 is free, although the certificates' process has it taken.
    fresh.SetFlowProcessInID(postings->GetID());
    EXPECT_EQ(failure([&] { TpdScsAviaBuchSprDoc::CheckNumUnique(&fresh); }), QString());
}

TEST_F(BuchSprTest, PostingMakesOnePrimaryDocumentWithADetailPerLine)
{
    const TSaleRow eurSale {EurId, 1, 120, 10, 100, 12, 5, 3, 0, 10};
    const TSaleRow usdSale {UsdId, 1, 55, 5, 50, 5, 0, 0, 0, 10};
    const TObjectID certificate =
        run("ExportScsReportToBuchSpravka", certificates, reportOf(0, {eurSale, usdSale}));
    // No filter by document: the query relies on the tables holding the rows of one posting at a
    // time. The order by currency id puts USD, 9101, before EUR, 9102.
    const QString details = QStringLiteral(
        "select currency_id, psum, psum_nde, psum_uch, psum_uch_nde, nalog1, nalog1_nde, nalog2, nalog2_nde, nalog3,"
        " nalog3_nde, nalog4, nalog4_nde, psum2, psum2_nde, psum3, psum3_nde from fin_primary_doc_detail"
        " order by currency_id");
    const auto dump = [&] {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(details);
        q->Open();
        QStringList rows;
        for (; !q->Eof(); q->Next()) {
            QStringList row;
            for (int i = 0; i < 17; ++i)
                row << QString::number(q->FieldValue(i).toDouble());
            rows << row.join(QLatin1Char(' '));
        }
        return rows;
    };
    struct
    {
        const char *proc;
        // The first procedure registers the document on the certificate's posting date, the second
        // on the certificate's own date.
        TDateTime datReg;
        // The first procedure posts the commission alone, 10 EUR and 40 national units. The second
        // adds the fare in psum_uch, 100 and 400, and the taxes 12, 5 and 3 in nalog2 to nalog4,
        // with their national amounts beside them.
        QStringList details;
    } cases[] = {
        {"ExportBuchSpravka1", day(31, 1),
         {"9101 5 10 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "9102 10 40 0 0 0 0 0 0 0 0 0 0 0 0 0 0"}},
        {"ExportBuchSpravka2", day(5, 2),
         {"9101 5 10 50 100 0 0 5 10 0 0 0 0 0 0 0 0", "9102 10 40 100 400 0 0 12 48 5 20 3 12 0 0 0 0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.proc);
        // The result is the certificate's id, so the new primary document has to be looked up in
        // its table.
        EXPECT_EQ(run(c.proc, postings, certificate), certificate);
        EXPECT_EQ(dump(), c.details);
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(QStringLiteral("select primary_doc_id from fin_primary_doc"));
        q->Open();
        ASSERT_FALSE(q->Eof());
        TpdPrimaryDoc doc(session);
        doc.Load(TObjectID::fromInt(q->FieldValue(0).toLongLong()));
        q->Next();
        EXPECT_TRUE(q->Eof()) << "one primary document";
        q->Close();
        EXPECT_EQ(doc.OrgRecID(), id(AgentB));
        EXPECT_EQ(doc.OrgSupID(), id(AgentA));
        EXPECT_EQ(doc.Dat(), day(31, 1));
        EXPECT_EQ(doc.DatReg(), c.datReg);
        EXPECT_EQ(doc.Num(), 1);
        EXPECT_EQ(doc.NumReg(), 1);
        EXPECT_EQ(doc.DocID(), certificate);
        EXPECT_EQ(doc.FlowProcessInID(), postings->GetID());
        EXPECT_EQ(doc.Rem(), QStringLiteral("Бухгалтерские справки по отчету №12 с 01.01.2010 по 31.01.2010"));
        // Clears the tables for the next procedure, whose checks again expect a single document
        // with the number 1. The details go first because they refer to the document.
        exec(QStringLiteral("delete from fin_primary_doc_detail"));
        exec(QStringLiteral("delete from fin_primary_doc"));
    }
}

namespace {

// Fails on the second line, after the first detail is stored.
class TFailingPosting : public TExportBuchSpr2
{
public:
    void FillDetail(TpdPrimaryDocDetail *detail, TPDList *line) override
    {
        // Counted before the work, so the first line is filled as usual and the second call
        // throws. One object has to serve all the lines for the count to reach 2.
        if (++m_calls == 2)
            throw EFWError(QStringLiteral("Не задан счёт."));
        TExportBuchSpr2::FillDetail(detail, line);
    }

private:
    int m_calls = 0;
};

} // namespace

TEST_F(BuchSprTest, AFailedPostingLeavesNoPrimaryDocumentAndKeepsTheCallersWork)
{
    const TSaleRow eurSale {EurId, 1, 120, 10, 100, 12, 5, 3, 0, 10};
    const TSaleRow usdSale {UsdId, 1, 55, 5, 50, 5, 0, 0, 0, 10};
    // Two currencies give two lines, which the failing posting needs in order to store one detail
    // before it stops.
    const TObjectID certificate =
        run("ExportScsReportToBuchSpravka", certificates, reportOf(0, {eurSale, usdSale}));
    TpdScsAviaBuchSprDoc doc(session);
    doc.Load(certificate);
    // The error comes out with a prefix of the posting's own, followed by the text thrown in
    // FillDetail.
    EXPECT_EQ(failure([&] {
                  TExportFlowProcess::CreatePrimaryDocs<TFailingPosting>(session, doc.GetLines(), QStringLiteral("DocID"),
                                                                         QStringLiteral("ID"), postings->GetID(), false);
              }),
              QStringLiteral("Ошибка создания первичного документа.  Не задан счёт."));
    // The test does no rollback itself: the first detail and its document were removed by the
    // failed call. The two certificate lines, made earlier in the same session, are still there.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_primary_doc")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_primary_doc_detail")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from scs_buch_spr_line")), 2);
}

TEST_F(BuchSprTest, AnActLineFindsTheInvoiceOfItsDebtControlRecord)
{
    // Three records but two invoices: 777 and 778 get one each, and 779 stays without.
    for (int record : {777, 778, 779})
        exec(QStringLiteral("insert into money_control (money_control_id) values (%1)").arg(record));
    TpdScsAviaInvoiceDoc invoice(session);
    invoice.SetFlowProcessInID(agreementProcess->GetID());
    invoice.SetNum(4);
    invoice.SetMoneyControlId(TObjectID::fromInt(777));
    invoice.Save();
    // The act line for 778 has to find this second invoice, so a search that took the first one
    // stored would fail.
    TpdScsAviaInvoiceDoc other(session);
    other.SetFlowProcessInID(agreementProcess->GetID());
    other.SetNum(5);
    other.SetMoneyControlId(TObjectID::fromInt(778));
    other.Save();

    TpdScsAviaActSverkiDoc act(session);
    act.SetFlowProcessInID(agreementProcess->GetID());
    act.Save();
    for (qint64 record : {778, 779}) {
        TpdScsAviaActSverkiLine line(session);
        line.SetDocId(act.GetID());
        line.SetMoneyControlId(TObjectID::fromInt(record));
        line.Save();
    }
    // Loaded into a new object, so that the lines come from the database and not from the objects
    // that saved them.
    TpdScsAviaActSverkiDoc loaded(session);
    loaded.Load(act.GetID());
    ASSERT_EQ(loaded.GetLines()->Count(), 2);
    // qobject_cast gives null for a line of another class, which the ASSERT below stops on before
    // the lines are used.
    auto *found = qobject_cast<TpdScsAviaActSverkiLine *>(loaded.GetLines()->Item(0));
    auto *missing = qobject_cast<TpdScsAviaActSverkiLine *>(loaded.GetLines()->Item(1));
    ASSERT_TRUE(found && missing);
    ASSERT_TRUE(found->ScsInvoice());
    EXPECT_EQ(found->ScsInvoice()->GetID(), other.GetID());
    // A record without an invoice gives a null pointer and no error.
    EXPECT_EQ(missing->ScsInvoice(), nullptr);
}

TEST_F(BuchSprTest, LinesOfTwoCertificatesGiveTwoPrimaryDocuments)
{
    const TSaleRow eurSale {EurId, 1, 120, 10, 100, 12, 5, 3, 0, 10};
    const TSaleRow usdSale {UsdId, 1, 55, 5, 50, 5, 0, 0, 0, 10};
    const TObjectID first = run("ExportScsReportToBuchSpravka", certificates, reportOf(0, {eurSale, usdSale}));
    const TObjectID second = run("ExportScsReportToBuchSpravka", certificates, reportOf(0, {usdSale}));
    // All lines in one list, the second certificate's line between the first one's.
    TpdScsAviaBuchSprLineList all(session);
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    // USD lines come first, then EUR, which puts the lines in the order first, second, first.
    // Grouping by neighbouring lines alone would make three documents out of two.
    q->SetSQL(QStringLiteral("select scs_buch_spr_line_id from scs_buch_spr_line order by currency_id, scs_buch_spr_doc_id"));
    q->Open();
    for (; !q->Eof(); q->Next())
        all.AddNew()->Load(TObjectID::fromInt(q->FieldValue(0).toLongLong()));
    q->Close();
    ASSERT_EQ(all.Count(), 3);
    // DocID is the property the lines are grouped by; the result has one id for each document
    // made.
    const QList<TObjectID> made = TExportFlowProcess::CreatePrimaryDocs<TExportBuchSpr1>(
        session, &all, QStringLiteral("DocID"), QStringLiteral("ID"), postings->GetID(), false);
    ASSERT_EQ(made.size(), 2);
    QStringList perDoc;
    for (const TObjectID &docId : made) {
        TpdPrimaryDoc doc(session);
        doc.Load(docId);
        // DocID leads back to the certificate, and a "?" in the result would mean a document tied
        // to neither of them.
        perDoc << QStringLiteral("%1:%2").arg(doc.DocID() == first ? "first" : doc.DocID() == second ? "second" : "?")
                      .arg(count(QStringLiteral("select count(*) from fin_primary_doc_detail where primary_doc_id = ")
                                 + QString::number(docId.toInt())));
    }
    // The order in which the documents were made is not under test.
    perDoc.sort();
    EXPECT_EQ(perDoc, (QStringList {"first:2", "second:1"}));
}

TEST_F(BuchSprTest, LinesReadOutsideTheirCertificateAreAllRead)
{
    // Each line loads its certificate while it is read; the certificate's copy from the cache
    // must not read the certificate's lines through the mapper whose rows are being read.
    TpdScsAviaBuchSprDoc doc(session);
    doc.SetFlowProcessInID(certificates->GetID());
    doc.SetDat(day(25, 1));
    doc.SetNum(1);
    doc.Save();
    for (int i = 0; i < 3; ++i) {
        TpdScsAviaBuchSprLine line(session);
        line.SetDocId(doc.GetID());
        line.SetCurrencyId(id(EurId));
        // The fares 10, 11 and 12 tell the lines apart, so a lost or repeated line shows in the
        // last check.
        line.SetPsumTarif(10 + i);
        line.Save();
    }
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, &TpdScsAviaBuchSprLine::staticMetaObject, false));
    // Opens the mapper by hand, with no values to bind. Ordering by id makes line i of the list
    // the one saved in pass i.
    OpenBound(mapper, mapper->SelectSQL() + QStringLiteral(" order by scs_buch_spr_line_id"), {});
    TPDList list(session);
    list.Fill(&TpdScsAviaBuchSprLine::staticMetaObject, mapper);
    // Fewer than three would mean that loading the certificate disturbed the rows still being
    // read.
    ASSERT_EQ(list.Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(static_cast<TpdScsAviaBuchSprLine *>(list.Item(i))->PsumTarif(), 10 + i);
}
