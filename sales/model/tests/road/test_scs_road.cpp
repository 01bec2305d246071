// The road of one ticket as the importers drive it, without a window: the sale is created,
// checked and saved, put into the cashier's report and its check number set, then annulled;
// each step is one transaction that the test commits, and a refused second annulment leaves,
// after the rollback, the database as the annulment left it.
#include "sales_fixture.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_report.h>

#include <core/base/fw_ids.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_pd_routines.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>

#include <QCoreApplication>
#include <QApplication>

#include <memory>

using namespace zelmar::testing;

namespace {

// Drives one ticket through sale, report and annulment against a test database and compares the
// stored rows after each step. The fixture adds reference rows, sets the currencies, working date
// and annulment process, and replaces the message and question handlers with recording ones. The
// test then carries the same sale object through all the steps, so each step relies on what the
// earlier ones committed. Helpers run the named SQL templates and build the annulling sale,
// leaving commit or rollback to the test.
constexpr qint64 ProcSale = 9761, ProcAnnul = 9762;
constexpr qint64 Kassir = 9771, Cashier = 9793;

// SetUp runs these in array order after the base fixture has prepared the database. The updates
// count on rows that already exist, and later rows refer to ids inserted earlier, such as 9711 and
// 9714 in org_params_values.
const char *const RoadRows[] = {
    "UPDATE currency SET round_to = 2 WHERE currency_id IN (9881, 9882)",
    // Cash is paid against a fiscal check here.
    "UPDATE scs_type_pay SET type_kassa_check = 1 WHERE scs_type_pay_id = 9883",
    "INSERT INTO currency (currency_id, kod, name, nde, round_to) VALUES (9706, 'BYN', 'Белорусский рубль', 'Н', 2)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9708, '2026-03-01', 9882, 2, 3.3, 1)",
    "INSERT INTO scs_type_tax (ID, kod, short_name, code, name, analitic) VALUES (9808, 'DE', 'DE', 9, 'Сбор аэропорта Германии', '5')",
    "INSERT INTO org (org_id, name) VALUES (9711, 'БЕЛАВИА')",
    "INSERT INTO org_params (org_params_id, kod, name_rus) VALUES (9714, 'KOD', 'Код перевозчика')",
    "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9716, 9714, 9711, 'B2')",
    "INSERT INTO airport (airport_id, code_sim, name) VALUES (9721, 'MSQ', 'Минск')",
    "INSERT INTO airport (airport_id, code_sim, name) VALUES (9722, 'FRA', 'Франкфурт')",
    "INSERT INTO scs_class (id, code_sim, name) VALUES (9741, 'Y', 'Эконом')",
    "INSERT INTO scs_farebasis (ID, code_sim, scs_class) VALUES (9751, 'YRT', 'Y')",
    "INSERT INTO flow_process_in (id, kod, name, is_loged) VALUES (9761, 'SALE', 'Продажа', 1)",
    "INSERT INTO flow_process_in (id, kod, name, is_loged) VALUES (9762, 'ANNUL', 'Аннулирование', 1)",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9792, 'Касса 1', 9884)",
    "INSERT INTO employes (id, kod, pdr_id, is_mol) VALUES (9793, 'K1', 9792, 1)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, in_report, kol_bso, dat_begin, status) VALUES (9771, 9884, 9792, 9793, 0, 0, '2026-03-10', 1)",
    "INSERT INTO scs_divergence (scs_divergence_id, currency_id, divergence, round_to) VALUES (9781, 9882, 0.05, 2)",
};

// The two parts add up to the declared fare, 122.50 + 122.50 = 245.00. Airports, carrier and fare
// basis match the coupons the test adds, so change them together.
const char *const FareCalc = "MSQ B2 FRA 122.50YRT B2 MSQ 122.50YRT EUR245.00END";

class ScsRoad : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        RegisterSalesReportsClasses();
        for (const char *sql : RoadRows)
            exec(QString::fromUtf8(sql));
        // The ids set here must exist already, which is why the settings follow the inserts.
        SetNdeCurrencyID(session, id(9706));
        SetBaseCurrencyID(session, id(Eur));
        SetDateWork(session, day(10, 3, 2026));
        std::unique_ptr<TpdProcessIn> annul(load<TpdProcessIn>(ProcAnnul));
        SetScsFlowAn(session, annul.get());
        // Closes the setup's transaction, so that the rollback late in the test cannot reach back
        // to the reference rows and settings.
        session->Commit();
        // Both handlers capture this fixture and only record the text; the previous ones are kept
        // for TearDown to put back. Each question is answered yes, so a step that asks does not
        // stop the test but leaves a trace in questions.
        m_oldInfo = SetShowInfoHandler([this](const QString &text) { notices << text; });
        m_oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            questions << text;
            return true;
        });
    }
    void TearDown() override
    {
        // The recording handlers must not outlive the fixture they point to.
        SetShowInfoHandler(m_oldInfo);
        SetAskYesNoHandler(m_oldAsk);
        SalesTest::TearDown();
    }

    int rows(const QString &sql) { return value(QStringLiteral("select count(*) from ") + sql).toInt(); }
    // Opens the named SQL template of TpdSale and walks its result to the end, counting the rows.
    // The count is handed out only if the caller passes a pointer.
    void runSaleTemplate(const QString &name, const QVariantList &values, const QStringList &names, int *count = nullptr)
    {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        OpenSQLFile(session, &TpdSale::staticMetaObject, q.get(), values, names, name);
        int n = 0;
        for (; !q->Eof(); q->Next())
            ++n;
        q->Close();
        if (count)
            *count = n;
    }

    // The annulment of a stored ticket as the importers do it, one transaction left open.
    std::unique_ptr<TpdSale> annul(TpdSale *sold, TpdScsReportKassir *report)
    {
        const QVariantList saleId {QVariant::fromValue(sold->GetID())};
        // Starting from -1 shows that the 0 expected below really came from the query. The
        // expectation does not stop the method: a different count is reported and the annulment
        // goes on.
        int zReports = -1;
        runSaleTemplate(QStringLiteral("CheckZReport"), saleId, {QStringLiteral("SaleID")}, &zReports);
        EXPECT_EQ(zReports, 0);
        runSaleTemplate(QStringLiteral("CancelFiscalOper"), {QVariant::fromValue(sold->GetID()), QStringLiteral("Рейс отменён")},
                        {QStringLiteral("SaleID"), QStringLiteral("Info")});
        runSaleTemplate(QStringLiteral("ClearCheck"), saleId, {QStringLiteral("SaleID")});
        std::unique_ptr<TpdSale> a(new TpdSaleSP(session));
        // The process set in SetUp, id 9762.
        a->SetFlowProcessInID(GetScsFlowAn(session)->GetID());
        a->SetKodAvia(QStringLiteral("628"));
        a->SetETicket(1);
        // The annulling sale carries the number of the ticket it annuls; the refusal of a second
        // annulment quotes this number.
        a->SetSabreNum(sold->SabreNum());
        a->SetTypeOperationID(id(OpAnnul));
        a->SetDat(day(10, 3, 2026));
        a->SetFioPass(sold->FioPass());
        a->DetectBsoType(false);
        // The sale is saved before the report takes it. Neither call is followed by a commit here,
        // so the caller decides whether both stay.
        a->Save();
        a->SaveToReport(report, QStringLiteral("TpdSaleSP"), false);
        return a;
    }

    QStringList notices;
    QStringList questions;

private:
    TShowInfoHandler m_oldInfo;
    TAskYesNoHandler m_oldAsk;
};

TEST_F(ScsRoad, ATicketFromItsSaleToItsAnnulmentWithoutAWindow)
{
    // No application object of the widget kind exists, and none is needed.
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(qobject_cast<QApplication *>(QCoreApplication::instance()), nullptr);

    // (1) The importer creates, checks and saves the sale.
    std::unique_ptr<TpdSale> s(new TpdSaleSP(session));
    s->SetFlowProcessInID(id(ProcSale));
    s->SetKodAvia(QStringLiteral("628"));
    s->SetETicket(1);
    s->SetSabreNum(QStringLiteral("2105551234"));
    s->SetTypeOperationID(id(OpSale));
    s->SetDat(day(10, 3, 2026));
    s->SetFioPass(QStringLiteral("IVANOV/IVAN MR"));
    s->SetTotalFC(QString::fromLatin1(FareCalc));
    s->SetCurFareDeclID(id(Eur));
    s->SetCurFareID(id(Eur));
    s->DetectBsoType(false);
    // The form type is detected from what was set above, so the code 628 and the electronic ticket
    // flag have to come before DetectBsoType.
    EXPECT_EQ(s->BsoTypeID(), id(Type628E));
    const struct
    {
        int num;
        qint64 from, to;
        double flight;
        int day;
    } legs[] = {{1, 9721, 9722, 891, 12}, {2, 9722, 9721, 892, 19}};
    // Out on 12 March and back on the 19th: the second leg swaps the airports of the first, which
    // later yields the route MSQ-FRA-MSQ.
    for (const auto &l : legs) {
        auto *c = static_cast<TpdSaleDetail *>(s->GetDetailList()->AddNew());
        c->SetNumCoup(l.num);
        c->TypeCoupon()->SetValueIndex(1);
        c->SetCarrier(QStringLiteral("B2"));
        c->SetNumFlight(l.flight);
        c->SetClass1(QStringLiteral("Y"));
        c->SetFareBasisCode(QStringLiteral("YRT"));
        c->SetAirportID(id(l.from));
        c->SetAirportToID(id(l.to));
        c->SetDateOrig(day(l.day, 3, 2026));
    }
    s->SetPsumFareDecl(245.00);
    // The taxes come to 60.00 + 8.30 = 68.30, and with the fare of 245.00 to the total of 313.30.
    for (const auto &t : {std::pair<qint64, double> {9801, 60.00}, {9808, 8.30}}) {
        auto *tax = static_cast<TpdTax *>(s->GetTaxList()->AddNew());
        tax->SetTypeTaxID(id(t.first));
        tax->SetCurrencyID(id(Eur));
        tax->SetPSum(t.second);
    }
    // Runs once fare and taxes are in place, since the totals expected below rest on both. The
    // payment added next covers exactly that total.
    s->Recalc(false);
    auto *cash = static_cast<TpdPay *>(s->GetPayList()->AddNew());
    cash->SetScsTypePayID(id(PayCash));
    cash->SetCurrencyID(id(Eur));
    cash->SetPsum(313.30);
    EXPECT_DOUBLE_EQ(s->PsumFare(), 245);
    EXPECT_DOUBLE_EQ(s->PsumTotal(), 313.30);
    s->CheckNumbers();
    s->CheckSabreNum();
    EXPECT_TRUE(s->CheckBlankNumberType());
    // Nothing with this number is stored yet, so neither search may find anything; after the save
    // the same ticket would be in the table.
    EXPECT_FALSE(s->ExistsSabreNum());
    EXPECT_FALSE(s->ExistsDuplicate());
    EXPECT_TRUE(s->CheckPaysAndCoupons());
    s->CheckPaySum();
    s->Save();
    session->Commit();
    EXPECT_EQ(rows(QStringLiteral("scs_sale")), 1);
    EXPECT_EQ(rows(QStringLiteral("scs_sale_detail")), 2);
    EXPECT_EQ(rows(QStringLiteral("scs_tax")), 2);
    EXPECT_EQ(rows(QStringLiteral("scs_pay where psum = 313.30")), 1);

    // (2) The cashier's report takes it; the check number follows.
    std::unique_ptr<TpdScsReportKassir> report(load<TpdScsReportKassir>(Kassir));
    s->SaveToReport(report.get(), QStringLiteral("TpdSaleSP"), false);
    // No Save follows before the commit, so the row found with num_check = 17 shows that setting
    // the number also stores it.
    s->SetCheckNumber(17);
    session->Commit();
    // The check was still to print when the report took the sale.
    EXPECT_EQ(rows(QStringLiteral("scs_sale where scs_report_to_kassir_id = 9771 and mol_id = 9793 and ticket_status = 5")), 1);
    EXPECT_EQ(rows(QStringLiteral("scs_pay where num_check = 17")), 1);
    EXPECT_EQ(value(QStringLiteral("select tarif from scs_sale")).toString(), QStringLiteral("YRT"));
    EXPECT_EQ(value(QStringLiteral("select orig_dist from scs_sale")).toString(), QStringLiteral("MSQ-FRA-MSQ"));
    EXPECT_EQ(rows(QStringLiteral("scs_report_to_airline where kol_bso = 0")), 1);

    // (3) Annulled as the importers will.
    std::unique_ptr<TpdSale> a = annul(s.get(), report.get());
    session->Commit();
    EXPECT_EQ(a->GetTransactionCode(), QStringLiteral("CANX"));
    EXPECT_EQ(a->GetCouponUseInd(), QStringLiteral("    "));
    EXPECT_EQ(a->Way(), QStringLiteral("Аннулированный"));
    EXPECT_EQ(rows(QStringLiteral("scs_sale where type_operation_id = 9863 and scs_report_to_kassir_id = 9771")), 1);
    // The reason is the Info text given to CancelFiscalOper, and the number 17 stored in step (2)
    // is gone after ClearCheck.
    EXPECT_EQ(rows(QStringLiteral("scs_pay where reason = 'Рейс отменён' and num_check is null")), 1);
    EXPECT_EQ(a->MolID(), id(Cashier));
    // Taken after the commit, so it holds exactly the state a later rollback returns to.
    const QString afterAnnulment = saleTablesSnapshot();

    // (4) A second annulment of the same ticket is refused; the rollback leaves (3) as it was.
    std::unique_ptr<TpdScsReportKassir> again(load<TpdScsReportKassir>(Kassir));
    const QString error = failure([&] { annul(s.get(), again.get()); });
    // The refused attempt has already run its templates in the open transaction, so the snapshot
    // can be compared only after this.
    session->Rollback();
    EXPECT_EQ(error, QStringLiteral("Билет с 2105551234 номером билета уже содержится в отчете кассира"));
    EXPECT_EQ(saleTablesSnapshot(), afterAnnulment);
    // The handler would have answered yes unnoticed; the empty list proves that no step needed a
    // user's answer.
    EXPECT_TRUE(questions.isEmpty());
}

} // namespace
