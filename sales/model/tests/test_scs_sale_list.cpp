// The sale list's operations on Firebird: non-scheduled sales, the write-off of used blanks into
// documents of the blank stock, and the cash orders filled from sales.
#include "sales_fixture.h"

#include <sales/model/scs_dm_sql_sale.h>
#include <sales/model/scs_pd_check.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_prov_work.h>
#include <sales/model/scs_pd_reestr_proverka.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_type_operation.h>
#include <finance/model/fin_pd_services.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>

#include <blanks/bso_doc_out.h>
#include <blanks/bso_obj.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_money_doc.h>
#include <flow/flow_factory.h>

#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace zelmar::testing;

namespace {

// Carriers B2 (non-scheduled) and LH (scheduled); the airline report of the sales.
constexpr qint64 ListBelavia = 9961, ListLufthansa = 9962, ListReport = 9965;
// Blank stock: the arrival, the desk, the cashier.
constexpr qint64 ListArrival = 9971, ListDesk = 9972, ListCashier = 9974;

// One statement per line, each ending in a semicolon: SetUp splits the text at line breaks and
// cuts the last character of each line. A statement spread over two lines would run as two broken
// ones, and one without its semicolon would lose its last letter. Rows that name another row's id
// stand after it, as the values 9966 and 9967 after the parameter 9963 and the two organisations.
const char *const Rows = R"(
INSERT INTO org (org_id, name) VALUES (9961, 'БЕЛАВИА');
INSERT INTO org (org_id, name) VALUES (9962, 'LUFTHANSA');
INSERT INTO org_params (org_params_id, kod) VALUES (9963, 'KOD');
INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9966, 9963, 9961, 'B2');
INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9967, 9963, 9962, 'LH');
INSERT INTO scs_ak_tolvane (scs_ak_tolvane_id, org_id) VALUES (9964, 9961);
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report, dat_begin, dat_end) VALUES (9965, 0, '2026-03-10', '2026-03-10');
INSERT INTO pdr (pdr_id, name, org_id) VALUES (9972, 'Касса 1', 9884);
INSERT INTO people (id, name) VALUES (9973, 'Иванов И.И.');
INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (9974, 9973, 9972, 1);
INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, doc_type_id) VALUES (9971, 2, 1, '2026-03-01', 9884, 1);
INSERT INTO flow_process_in (id, kod, name, proc_create, pd_class) VALUES (9975, '10901', 'Списание с подразделения', 'TestWriteOffPdr', 'TpdBSODocOutWOffPdrAuto');
INSERT INTO flow_process_in (id, kod, name, proc_create, pd_class) VALUES (9976, '11101', 'Списание с организации', 'TestWriteOffOrg', 'TpdBSODocOutWOffOrgAuto');
)";

// The creation callback the flow factory calls by name; SetUp registers it under the two
// proc_create names of the rows 9975 and 9976. The document goes back through the reference
// parameter and no pointer to it is kept here. The cancel flag is cleared so that the caller goes
// on with the document.
template<class Doc>
void makeDoc(TPDObject *&document, TObjectID, TObjectID processId, bool &cancel)
{
    auto *doc = new Doc(MainSession());
    doc->SetFlowProcessInID(processId);
    document = doc;
    cancel = false;
}

// Adds to the sales fixture the rows above, the two write-off processes and a handler that
// collects the information texts instead of showing them. The helpers build sales in a list and
// packs in the stock; the tests then compare the objects in memory with the rows read back by SQL.
class ScsSaleList : public SalesTest
{
protected:
    void SetUp() override
    {
        // The base goes first: the statements below run through its database and lean on rows not
        // inserted here, such as the organisation 9884. The currency UPDATE would change nothing
        // if its two rows were not there yet.
        SalesTest::SetUp();
        RegisterSalesReportsClasses();
        exec(QStringLiteral("UPDATE currency SET round_to = 2 WHERE currency_id IN (9881, 9882)"));
        // The raw text begins with a line break, hence the skipping of empty parts. Trimming comes
        // before the cut, so that the character cut off is the semicolon and not a trailing blank.
        for (const QString &sql : QString::fromUtf8(Rows).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            exec(sql.trimmed().chopped(1));
        TFlowCreateFactory *create = TFlowCreateFactory::Instance();
        // The factory is a single instance that outlives a test, so the procedures are registered
        // by the first test only. The one lookup answers for both names, which is why they must be
        // registered together.
        if (!create->FindItem(QStringLiteral("TestWriteOffPdr"))) {
            create->RegisterProc(QStringLiteral("TestWriteOffPdr"), makeDoc<TpdBSODocOutWOffPdrAuto>, QString(), nullptr,
                                 QString());
            create->RegisterProc(QStringLiteral("TestWriteOffOrg"), makeDoc<TpdBSODocOutWOffOrgAuto>, QString(), nullptr,
                                 QString());
        }
        // The handler in force before is kept for TearDown. The new one captures this fixture, so
        // it must not stay installed after the test.
        m_oldInfo = SetShowInfoHandler([this](const QString &text) { notices << text; });
    }
    void TearDown() override
    {
        // Taken back before the base is torn down: the lambda writes into notices of this object,
        // and a text shown after the fixture is gone would reach freed memory.
        SetShowInfoHandler(m_oldInfo);
        SalesTest::TearDown();
    }

    // A sale in the list with coupons flown by the carriers ("" for a coupon without carrier).
    TpdSale *addSale(TpdSaleList *list, std::initializer_list<const char *> carriers)
    {
        // Made by the list's AddNew; the tests use the pointer while the list lives and do not
        // delete it. Nothing is saved here, so a test that needs the row calls Save itself or goes
        // through storedSale.
        auto *s = static_cast<TpdSale *>(list->AddNew());
        s->SetKodAvia(QStringLiteral("628"));
        s->SetTypeOperationID(id(OpSale));
        s->SetCurFareID(id(Usd));
        // Raised before use, so the coupons are numbered from 1: {"B2", "LH"} gives coupon 1 of B2
        // and coupon 2 of LH.
        int n = 0;
        for (const char *carrier : carriers) {
            auto *c = static_cast<TpdSaleDetail *>(s->GetDetailList()->AddNew());
            c->SetNumCoup(++n);
            c->SetCarrier(QString::fromLatin1(carrier));
        }
        return s;
    }
    // A cash payment in dollars with the same sum in the payment and in its fare part. It is only
    // added to the list in memory; its row appears when the sale or the payment is saved later.
    void addPay(TpdSale *s, double sum)
    {
        auto *p = static_cast<TpdPay *>(s->GetPayList()->AddNew());
        p->SetScsTypePayID(id(PayCash));
        p->SetCurrencyID(id(Usd));
        p->SetPsum(sum);
        p->SetPSumFare(sum);
    }
    // A stored sale of blank num in the airline report.
    TpdSale *storedSale(TpdSaleList *list, double num, qint64 operation = OpSale, int alien = 0)
    {
        // No coupons, so a test that needs them adds its own. The operation set by addSale is
        // overwritten below, before the Save, which is how the refunds are made. The cashier is
        // left unset; the write-off test relies on that.
        TpdSale *s = addSale(list, {});
        s->SetNum(num);
        s->SetTypeOperationID(id(operation));
        s->SetAlien(alien);
        s->SetOrgID(id(Agency));
        s->SetDat(day(10, 3, 2026));
        s->SetReportID(id(ListReport));
        s->Save();
        return s;
    }
    // A root pack start..end of 628 paper blanks held by the cashier, arrived on 1 March.
    std::unique_ptr<TpdBSOObj> pack(double start, double end)
    {
        // The caller owns the object, yet the write-off needs only the row: some tests drop the
        // returned pointer at once and the pack is still found.
        auto pack = std::make_unique<TpdBSOObj>(session);
        pack->SetBSOTypeID(id(Type628));
        pack->SetStartNum(start);
        pack->SetEndNum(end);
        pack->SetCurrencyID(id(Usd));
        pack->SetKurs(1);
        // Both ends belong to the pack, so the sum is 1 per blank: 1000..1010 gives 1010 - 1000 +
        // 1 = 11.
        pack->SetPSumCur(end - start + 1);
        pack->SetOrgID(id(Agency));
        pack->SetPdrID(id(ListDesk));
        // The holder the write-off hands on: a sale stored without a cashier gets this one when
        // its blank is found in the pack.
        pack->SetMolID(id(ListCashier));
        pack->SetDocCreateID(id(ListArrival));
        pack->SetDocInId(id(ListArrival));
        pack->SetDatCreate(day(1, 3, 2026));
        pack->SetDatIn(day(1, 3, 2026));
        pack->Save();
        return pack;
    }
    // Reads the issued numbers from the row and not from the object, which was filled before the
    // write-off changed the pack. A pack with nothing issued gives an empty text, as NULL is
    // turned into ''.
    QString issued(TpdBSOObj *p)
    {
        return value(QStringLiteral("select coalesce(range, '') from bso_obj where obj_id = ") + IDToStr(p->GetID()))
            .toString();
    }
    // Takes what follows "from": a table name, with a where clause if only some of its rows count.
    int rows(const QString &sql) { return value(QStringLiteral("select count(*) from ") + sql).toInt(); }

    // The texts shown through the information handler, in their order. An empty list after a call
    // means that it showed none.
    QStringList notices;

private:
    // What SetShowInfoHandler returned in SetUp, put back by TearDown.
    TShowInfoHandler m_oldInfo;
};

} // namespace

// A carrier counts as non-scheduled through three rows: its code is a KOD value of an
// organisation, and that organisation stands in scs_ak_tolvane. B2 has them all; LH has the code
// but no scs_ak_tolvane row.
TEST_F(ScsSaleList, ASaleQualifiesWhenEveryCarrierIsNonScheduled)
{
    const struct
    {
        // Coupons without a carrier do not spoil a sale, but at least one must name a carrier:
        // {"B2", ""} qualifies, {"", ""} and a sale without coupons do not. One scheduled carrier
        // is enough to refuse.
        std::initializer_list<const char *> carriers;
        bool qualifies;
    } cases[] = {{{"B2", "B2"}, true}, {{"B2", ""}, true}, {{"B2", "LH"}, false}, {{"", ""}, false}, {{}, false}};
    std::unique_ptr<TpdSaleList> list(new TpdSaleList(session));
    for (const auto &c : cases) {
        TpdSale *s = addSale(list.get(), c.carriers);
        // The list grows by one sale per case, so the count printed on failure is the number of
        // the case, starting from 1.
        EXPECT_EQ(list->IsTolvaneSale(s), c.qualifies) << list->Count();
    }
}

TEST_F(ScsSaleList, ZeroTolvaneSumsZeroesTheSumsPaymentsAndTaxesOfQualifyingSalesOnly)
{
    std::unique_ptr<TpdSaleList> list(new TpdSaleList(session));
    TpdSale *charter = addSale(list.get(), {"B2", "B2"});
    TpdSale *scheduled = addSale(list.get(), {"LH"});
    // Both sales get the same sums, so the carrier is the only thing that can make the results
    // differ. Nothing is saved: the zeroing is checked on the objects of the list.
    for (TpdSale *s : {charter, scheduled}) {
        s->SetPsumFare(100);
        // Three payments, so that zeroing just the first or the last would be noticed; the loop
        // below looks at each of them.
        for (double sum : {10.0, 20.0, 30.0})
            addPay(s, sum);
        static_cast<TpdTax *>(s->GetTaxList()->AddNew())->SetPSum(5);
    }
    list->ZeroTolvaneSums();
    EXPECT_EQ(charter->PsumFare(), 0);
    EXPECT_EQ(charter->PsumTotal(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(static_cast<TpdPay *>(charter->GetPayList()->Item(i))->Psum(), 0);
        EXPECT_EQ(static_cast<TpdPay *>(charter->GetPayList()->Item(i))->PSumFare(), 0);
    }
    EXPECT_EQ(static_cast<TpdTax *>(charter->GetTaxList()->Item(0))->PSum(), 0);
    EXPECT_EQ(scheduled->PsumFare(), 100);
    EXPECT_EQ(static_cast<TpdPay *>(scheduled->GetPayList()->Item(2))->Psum(), 30);
}

// Three sales of the pack in one run, with a refund and an alien blank among them. The refund's
// number 1003 lies inside the pack and still stays unissued; the alien's 5000 lies outside it and
// still raises no error.
TEST_F(ScsSaleList, WriteOffPutsTheNumbersOfOnePackIntoOneDocumentAndSkipsRefundsAndAliens)
{
    auto p = pack(1000, 1010);
    std::unique_ptr<TpdSaleList> list(new TpdSaleList(session));
    // Stored out of order, 1005 before 1001 and 1002. The range text expected below is sorted and
    // joins the neighbours, whatever the order of the sales in the list.
    TpdSale *s1005 = storedSale(list.get(), 1005);
    TpdSale *s1001 = storedSale(list.get(), 1001);
    TpdSale *s1002 = storedSale(list.get(), 1002);
    TpdSale *refund = storedSale(list.get(), 1003, OpRefund);
    TpdSale *alien = storedSale(list.get(), 5000, OpSale, 1);
    ASSERT_TRUE(list->CreateWriteOffDocs(id(Agency), day(10, 3, 2026)));
    EXPECT_TRUE(notices.isEmpty()) << notices.join(QLatin1Char('|')).toStdString();
    // The pack keeps the written-off numbers as ranges.
    EXPECT_EQ(issued(p.get()), QStringLiteral("1001-1002,1005"));
    // The pack's holder is the sales' cashier: one document of the cashier's sub-division.
    EXPECT_EQ(s1001->MolID(), id(ListCashier));
    // Checked before the comparisons: three sales without a document would have equal null ids and
    // pass them.
    EXPECT_FALSE(s1001->DocID().isNull());
    EXPECT_EQ(s1002->DocID(), s1001->DocID());
    EXPECT_EQ(s1005->DocID(), s1001->DocID());
    // One row that satisfies the type, the source cashier and the id at once; 9974 is the cashier
    // who holds the pack.
    EXPECT_EQ(rows(QStringLiteral("bso_doc where doc_type_id = -5 and mol_src_id = 9974 and doc_id = ")
                   + IDToStr(s1001->DocID())), 1);
    // The split: 1000, 1001-1002, 1003-1004, 1005, 1006-1010.
    EXPECT_EQ(rows(QStringLiteral("bso_obj where doc_create_id = ") + IDToStr(s1001->DocID())), 5);
    // Counts the links stored in the database, while the checks above look at the sale objects.
    // Three sales, so neither the refund nor the alien got into this document.
    EXPECT_EQ(rows(QStringLiteral("scs_sale where doc_id = ") + IDToStr(s1001->DocID())), 3);
    // The alien blank held by nobody goes to an organisation's document without lines.
    EXPECT_FALSE(alien->DocID().isNull());
    // The alien's document has the other type, that of the organisation's write-off, and no stock
    // rows were created by it.
    EXPECT_EQ(rows(QStringLiteral("bso_doc where doc_type_id = -6 and doc_id = ") + IDToStr(alien->DocID())), 1);
    EXPECT_EQ(rows(QStringLiteral("bso_obj where doc_create_id = ") + IDToStr(alien->DocID())), 0);
    EXPECT_TRUE(refund->DocID().isNull());
}

// Sale 1001 has its pack and 1020 has none, so the error comes from a list that is partly good.
// The call raises and leaves the transaction to its caller, who must roll it back.
TEST_F(ScsSaleList, ABlankOutsideEveryPackRaisesWithItsNumberAndTheRollbackLeavesNothing)
{
    pack(1000, 1010);
    std::unique_ptr<TpdSaleList> list(new TpdSaleList(session));
    storedSale(list.get(), 1001);
    storedSale(list.get(), 1020);
    // Committed so that the sales and the pack outlive the rollback. Without this the sales would
    // vanish with it, and the check that no sale has a document would hold for an empty table.
    session->Commit();
    try {
        list->CreateWriteOffDocs(id(Agency), day(10, 3, 2026));
        // FAIL leaves the test at once, so the checks after the catch run only when the expected
        // error came.
        FAIL() << "no error";
    } catch (const EFWError &e) {
        // The number is held as a double, but the text shows it as a plain whole number.
        EXPECT_EQ(e.message(), QStringLiteral("Для бланка с номером - 1020 пачка не найдена! "));
    }
    session->Rollback();
    // The three places a write-off writes to: its documents, the sales' links to them, and the
    // child packs made by a split, known by their parent_id.
    EXPECT_EQ(rows(QStringLiteral("bso_doc where doc_type_id in (-5, -6)")), 0);
    EXPECT_EQ(rows(QStringLiteral("scs_sale where doc_id is not null")), 0);
    EXPECT_EQ(rows(QStringLiteral("bso_obj where parent_id is not null")), 0);
}

// Unlike a blank without a pack, a missing process raises nothing: the call shows a text, returns
// false and rolls the transaction back by itself.
TEST_F(ScsSaleList, AMissingProcessShowsItsDialogAndRollsBack)
{
    exec(QStringLiteral("DELETE FROM flow_process_in WHERE kod = '10901'"));
    // Fixes the deletion and starts a new transaction. The pack and the sale below are stored
    // after it, so they belong to the part that will be rolled back.
    session->Commit();
    pack(1000, 1010);
    std::unique_ptr<TpdSaleList> list(new TpdSaleList(session));
    storedSale(list.get(), 1001);
    EXPECT_FALSE(list->CreateWriteOffDocs(id(Agency), day(10, 3, 2026)));
    EXPECT_EQ(notices, QStringList {QStringLiteral("Бизнес-процесс для документа списания на внутреннее подразделение "
                                                   "автоматически по оформленным бланкам не зарегистрирован")});
    // The test calls no Rollback, so the missing sale shows that CreateWriteOffDocs did it. A
    // caller therefore loses whatever it had stored but not committed before the call.
    EXPECT_EQ(rows(QStringLiteral("scs_sale")), 0);
}

// The same list is closed twice. A sale that already has a document is passed over the second
// time, so its blank is not written off again and its link does not move.
TEST_F(ScsSaleList, ClosingAgainWritesOffOnlyTheNewSale)
{
    auto p = pack(1000, 1010);
    std::unique_ptr<TpdSaleList> list(new TpdSaleList(session));
    TpdSale *first = storedSale(list.get(), 1001);
    ASSERT_TRUE(list->CreateWriteOffDocs(id(Agency), day(10, 3, 2026)));
    // A copy taken before the second run, since the sale object could be changed by it.
    const TObjectID firstDoc = first->DocID();
    TpdSale *second = storedSale(list.get(), 1002);
    ASSERT_TRUE(list->CreateWriteOffDocs(id(Agency), day(10, 3, 2026)));
    EXPECT_EQ(first->DocID(), firstDoc);
    EXPECT_FALSE(second->DocID().isNull());
    EXPECT_NE(second->DocID(), firstDoc);
    EXPECT_EQ(rows(QStringLiteral("bso_doc where doc_type_id = -5")), 2);
    // The first split (1000, 1001, 1002-1010) stays; the second splits 1002-1010 only.
    EXPECT_EQ(rows(QStringLiteral("bso_obj where doc_create_id = ") + IDToStr(firstDoc)), 3);
    // Blank 1002 is cut from the piece 1002-1010, which gives 1002 and 1003-1010: two rows. The
    // pieces of the first document are left as they were.
    EXPECT_EQ(rows(QStringLiteral("bso_obj where doc_create_id = ") + IDToStr(second->DocID())), 2);
    EXPECT_EQ(rows(QStringLiteral("scs_sale where doc_id = ") + IDToStr(firstDoc)), 1);
}

// A cash order is filled in two steps: the line takes the sum and the ticket, the document takes
// the remark, the foundation and the sale as its parent. Direction 1 puts the money on the
// incoming side and leaves the outgoing one at zero.
TEST_F(ScsSaleList, FillMoneyLineSumsTheCashPaymentsOfItsDirection)
{
    std::unique_ptr<TpdFinMoneyDoc2> doc(new TpdFinMoneyDoc2(session));
    doc->SetDat(day(10, 3, 2026));
    doc->SetCurrencyId(id(Usd));
    doc->SetOrgId(id(Agency));
    doc->SetModified(true);
    doc->Save();
    std::unique_ptr<TpdSaleList> list(new TpdSaleList(session));
    TpdSale *s = storedSale(list.get(), 1001);
    s->SetSabreNum(QStringLiteral("2105551234"));
    // Added after storedSale has saved the sale and not saved by the test, so the line has to get
    // 10 + 15 = 25 from the sale's payment list.
    addPay(s, 10);
    addPay(s, 15);
    // Made with new and not deleted here: after the call the document's list holds one line, where
    // the test had added none.
    auto *line = new TpdFinMoneyLine2Org(session);
    TpdSaleList::FillMoneyLine(s, 1, doc.get(), line);
    EXPECT_EQ(line->PsumIn(), 25);
    EXPECT_EQ(line->PsumOut(), 0);
    EXPECT_EQ(line->Info(), QStringLiteral("Билет № 628 2105551234"));
    EXPECT_EQ(line->ParentID(), s->GetID());
    EXPECT_FALSE(line->GetID().isNull());
    EXPECT_EQ(doc->GetLines()->Count(), 1);

    TpdSaleList::FillMoneyDoc(s, false, doc.get());
    // The leading space belongs to the expected remark; the ticket text after it is the one the
    // line has in its Info.
    EXPECT_EQ(doc->Rem(), QStringLiteral(" Билет № 628 2105551234"));
    // Only the fixed opening is compared, its 17 characters counting the blank at the end; what
    // follows it is left open.
    EXPECT_EQ(doc->Foundation().left(17), QStringLiteral("Отчет по продаже "));
    EXPECT_EQ(doc->ParentDocId(), s->GetID());
    EXPECT_EQ(doc->Dat(), day(10, 3, 2026));
}

TEST_F(ScsSaleList, TheInListsKeepTheSalesWithAnOpenInPaymentAndDeleteNothing)
{
    // The type the three payments below use. The tests' usual cash type would not do, as the list
    // looks for payments of the kind IN.
    exec(QStringLiteral("INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9977, 'IN', 'IN', 5, 'Счет')"));
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    QList<TpdSale *> sales;
    // The additional information tells an open payment from an invoiced one: empty is open, "12"
    // is not. The third is open as well and is put out of the list by its currency below.
    for (const char *addInf : {"", "12", ""}) {
        TpdSale *s = storedSale(made.get(), 0);
        auto *p = static_cast<TpdPay *>(s->GetPayList()->AddNew());
        p->SetScsTypePayID(id(9977));
        p->SetCurrencyID(id(Usd));
        p->SetPsum(10);
        p->SetAddInf(QString::fromLatin1(addInf));
        s->Save();
        sales << s;
    }
    // Only the fare currency of the sale changes; its payment stays in dollars. That the sale
    // drops out shows that the currency filter looks at the sale and not at the payment.
    sales.at(2)->SetCurFareID(id(Eur));
    sales.at(2)->Save();
    std::unique_ptr<TpdSaleList> open(TpdSaleList::CreateWithInNotInvoiced(session, day(10, 3, 2026), id(Usd)));
    EXPECT_EQ(idsOf(open.get()), QList<qint64> {sales.at(0)->GetID().toInt()});
    // The sales left out of the list are only absent from it: building it must not delete their
    // rows or their payments.
    EXPECT_EQ(rows(QStringLiteral("scs_sale")), 3);
    EXPECT_EQ(rows(QStringLiteral("scs_pay")), 3);
}

// Three sales share number and code, and the last two arguments are ids to pass over: without a
// and b the search comes to c. When nothing fits, the result is a new sale without an id and not a
// null pointer, so callers must ask HasID.
TEST_F(ScsSaleList, ASingleSaleConstructorFetchesTheFirstOtherRowIntoItsClassOrStaysNew)
{
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    TpdSale *a = storedSale(made.get(), 1001);
    TpdSale *b = storedSale(made.get(), 1001);
    TpdSale *c = storedSale(made.get(), 1001);
    std::unique_ptr<TpdSale> found(TpdSale::CreateByNumKodAvia(session, 1001, QStringLiteral("628"), a->GetID(), b->GetID()));
    EXPECT_EQ(found->GetID(), c->GetID());
    std::unique_ptr<TpdSale> none(TpdSale::CreateByNumKodAvia(session, 1002, QStringLiteral("628"), a->GetID(), TObjectID()));
    EXPECT_FALSE(none->HasID());
    exec(QStringLiteral("UPDATE scs_sale SET rem2 = 'R-7' WHERE scs_sale_id = ") + IDToStr(b->GetID()));
    std::unique_ptr<TpdSale> sp(TpdSale::CreateSpByRem2(session, QStringLiteral("R-7")));
    EXPECT_EQ(sp->GetID(), b->GetID());
    // The static type is the plain sale, but the object is of the cashier-side class, and that
    // class decides which report column it works with.
    EXPECT_STREQ(sp->metaObject()->className(), "TpdSaleSP");
    std::unique_ptr<TpdSale> noSp(TpdSale::CreateSpByRem2(session, QStringLiteral("R-8")));
    EXPECT_FALSE(noSp->HasID());
}

TEST_F(ScsSaleList, APackAnotherDeskHoldsRefusesWithItsLockTextAndNothingIsWritten)
{
    auto p = pack(1000, 1010);
    std::unique_ptr<TpdSaleList> list(new TpdSaleList(session));
    storedSale(list.get(), 1001);
    // The second desk has its own session and transaction, so it can see the pack only after this
    // commit. The commit also keeps the sale through the rollback below.
    session->Commit();
    TSDIBSession *desk = newSession(QStringLiteral("DESK2"));
    auto other = std::make_unique<TpdBSODocOutWOffOrgAuto>(desk);
    other->SetStatus(1);
    other->SetNumReg(9);
    other->SetDatReg(day(10, 3, 2026));
    other->SetOrgID(id(Agency));
    other->Save();
    std::unique_ptr<TpdBSOObj> held(
        static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, desk, p->GetID())));
    // The other desk issues 1008, which no sale here uses, and does not commit. The clash is
    // therefore over the row of the pack and not over a number: one desk at a time can issue from
    // it.
    held->IssueRanges(other.get(), QStringLiteral("1008"), id(Agency));
    try {
        list->CreateWriteOffDocs(id(Agency), day(10, 3, 2026));
        FAIL() << "no error";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Запись заблокирована другим пользователем"));
    }
    // Both sessions are rolled back before the counts: the first drops what the refused write-off
    // may have begun, the second the other desk's document and its issue of 1008.
    session->Rollback();
    desk->Rollback();
    EXPECT_EQ(rows(QStringLiteral("bso_doc where doc_type_id in (-5, -6)")), 0);
    EXPECT_EQ(rows(QStringLiteral("scs_sale where doc_id is not null")), 0);
    EXPECT_EQ(rows(QStringLiteral("bso_obj where parent_id is not null")), 0);
}

// Slips and payments: 9981 is named by the first sale only, 9982 by the second and the third, 9983
// by the first and by the invoice line. Deleting the report's two sales frees 9981 alone, since
// the other two still have someone naming them.
TEST_F(ScsSaleList, DeleteKassirReportSalesRemovesTheReportsRowsAndFreesOnlyTheSlipsNoPaymentNames)
{
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id) VALUES (9981)"));
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id) VALUES (9982)"));
    // The third slip is named by a second payment of the first sale and by an agent invoice's
    // payment line, which stays.
    exec(QStringLiteral("INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id) VALUES (9983)"));
    exec(QStringLiteral("INSERT INTO scs_sp_account_line_oplata (scs_sp_account_line_oplata_id, scs_sp_credit_check_id, psum) "
                        "VALUES (9984, 9983, 10)"));
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    // Two sales of the cashier report, one elsewhere whose payment shares the second slip.
    QList<TpdSale *> sales;
    for (int i = 0; i < 3; ++i) {
        // Made without a list, so the test owns these objects and deletes them at the end. For
        // this class the report id is the cashier report's, the one the deletion goes by; the
        // third sale gets none.
        auto *s = new TpdSaleSP(session);
        s->SetKodAvia(QStringLiteral("628"));
        s->SetNum(1001 + i);
        s->SetTypeOperationID(id(OpSale));
        s->SetCurFareID(id(Usd));
        s->SetDat(day(10, 3, 2026));
        if (i < 2)
            s->SetReportID(id(ListReport));
        // Each sale gets a coupon, a tax, a payment and an additional record, so each of the four
        // child tables has rows for the deletion to remove.
        static_cast<TpdSaleDetail *>(s->GetDetailList()->AddNew())->SetNumCoup(1);
        static_cast<TpdTax *>(s->GetTaxList()->AddNew())->SetPSum(5);
        addPay(s, 10);
        if (i == 0)
            addPay(s, 5);
        static_cast<TpdSaleAdvanced *>(s->GetSaleAdvancedList()->AddNew())->SetFileIn(QStringLiteral("A.AIR"));
        s->Save();
        sales << s;
    }
    // The slips are linked by SQL, which needs the payment ids and so has to follow the Save of
    // the sales.
    exec(QStringLiteral("UPDATE scs_pay SET scs_credit_check_id = 9981 WHERE scs_pay_id = ")
         + IDToStr(sales.at(0)->GetPayList()->Item(0)->GetID()));
    exec(QStringLiteral("UPDATE scs_pay SET scs_credit_check_id = 9983 WHERE scs_pay_id = ")
         + IDToStr(sales.at(0)->GetPayList()->Item(1)->GetID()));
    exec(QStringLiteral("UPDATE scs_pay SET scs_credit_check_id = 9982 WHERE scs_sale_id IN (") + IDToStr(sales.at(1)->GetID())
         + QStringLiteral(", ") + IDToStr(sales.at(2)->GetID()) + QStringLiteral(")"));
    // Raised before use, so the export records get the ids from 9991 on. Each record names a table
    // and the id of a row in it; nine are made: three sales, the first payment of each, and three
    // slips.
    int next = 9990;
    auto exported = [&](const char *table, const QString &idTo) {
        exec(QStringLiteral("INSERT INTO sys_export_from (sys_export_from_id, id_to, table_name, rec_type) VALUES (%1, %2, '%3', 0)")
                 .arg(++next)
                 .arg(idTo, QString::fromLatin1(table)));
    };
    for (TpdSale *s : sales) {
        exported("SCS_SALE", IDToStr(s->GetID()));
        exported("SCS_PAY", IDToStr(s->GetPayList()->Item(0)->GetID()));
    }
    exported("SCS_SP_CREDIT_CHECK", QStringLiteral("9981"));
    exported("SCS_SP_CREDIT_CHECK", QStringLiteral("9982"));
    exported("SCS_SP_CREDIT_CHECK", QStringLiteral("9983"));

    // A cashier-side sale of the report may be deleted on its own.
    EXPECT_NO_THROW(static_cast<TpdSaleSP *>(sales.at(0))->CheckNotInKassirReport());
    TpdSaleSP::DeleteByKassirReport(session, id(ListReport));

    const QString third = IDToStr(sales.at(2)->GetID());
    EXPECT_EQ(rows(QStringLiteral("scs_sale")), 1);
    // The third sale is left out of the count, so zero means that no child row of the deleted
    // sales stayed behind.
    for (const char *table : {"scs_sale_detail", "scs_tax", "scs_pay", "scs_sale_advanced"})
        EXPECT_EQ(rows(QString::fromLatin1(table) + QStringLiteral(" where scs_sale_id <> ") + third), 0) << table;
    EXPECT_EQ(rows(QStringLiteral("scs_pay where scs_sale_id = ") + third), 1);
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check where scs_sp_credit_check_id = 9981")), 0);
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check where scs_sp_credit_check_id = 9982")), 1);
    EXPECT_EQ(rows(QStringLiteral("scs_sp_credit_check where scs_sp_credit_check_id = 9983")), 1);
    EXPECT_EQ(rows(QStringLiteral("scs_sp_account_line_oplata where scs_sp_credit_check_id = 9983")), 1);
    // Left: the third sale's and its payment's records and the kept slips'.
    EXPECT_EQ(rows(QStringLiteral("sys_export_from")), 4);
    EXPECT_EQ(rows(QStringLiteral("sys_export_from where table_name = 'SCS_SP_CREDIT_CHECK' and id_to = 9982")), 1);
    EXPECT_EQ(rows(QStringLiteral("sys_export_from where table_name = 'SCS_SP_CREDIT_CHECK' and id_to = 9983")), 1);
    // The objects outlive their rows: the deletion worked on the database and did not touch them.
    qDeleteAll(sales);
}

TEST_F(ScsSaleList, TheCashierSideListAndConstructors)
{
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    TpdSale *sale = storedSale(made.get(), 1001);
    // Moves the row from the airline report to the cashier report and sets the fields the
    // constructors below search by. The two reports are separate columns, so the same row can
    // belong to one and not to the other.
    exec(QStringLiteral("UPDATE scs_sale SET SCS_REPORT_TO_KASSIR_ID = 9965, sabre_num = '2105551234', rem = 'R1', "
                        "psum_total = 120, flow_process_in_id = 9871, SCS_REPORT_TO_AIRLINE_ID = NULL WHERE scs_sale_id = ")
         + IDToStr(sale->GetID()));
    std::unique_ptr<TpdSaleSpList> list(TpdSaleSpList::CreateByReportKassirID(session, id(ListReport)));
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItem(0)->GetReportID(), id(ListReport));
    // The same rows as plain sales.
    std::unique_ptr<TpdSaleList> plainList(TpdSaleList::CreateByKassirReport(session, id(ListReport)));
    ASSERT_EQ(plainList->Count(), 1);
    EXPECT_EQ(plainList->Item(0)->GetID(), sale->GetID());
    EXPECT_STREQ(plainList->Item(0)->metaObject()->className(), "TpdSale");
    // The plain sale of the same row stands for its airline report.
    GetDMObject(session, &TpdSale::staticMetaObject, false)->ClearCache();
    // The cache is cleared first, because the UPDATE went past the mapper; the load then sees the
    // airline report that is now NULL.
    std::unique_ptr<TpdSale> plain(load<TpdSale>(sale->GetID().toInt()));
    EXPECT_TRUE(plain->GetReportID().isNull());
    std::unique_ptr<TpdSaleSP> bySabre(TpdSaleSP::CreateBySabreNum(session, QStringLiteral("2105551234")));
    EXPECT_EQ(bySabre->GetID(), sale->GetID());
    std::unique_ptr<TpdSaleSP> none(TpdSaleSP::CreateBySabreNum(session, QStringLiteral("2105551235")));
    EXPECT_FALSE(none->HasID());
    std::unique_ptr<TpdSaleSP> byRem(TpdSaleSP::CreateByProcessRemTotal(session, QStringLiteral("R1"), id(ProcSabreE), 120));
    EXPECT_EQ(byRem->GetID(), sale->GetID());
    // Remark and process are the same as above and the total differs by 1: all three must agree
    // for a sale to be found.
    std::unique_ptr<TpdSaleSP> otherTotal(TpdSaleSP::CreateByProcessRemTotal(session, QStringLiteral("R1"), id(ProcSabreE), 121));
    EXPECT_FALSE(otherTotal->HasID());
}

TEST_F(ScsSaleList, UpdateAirportTakesTheLastArrivalOrTheNearestEarlierOne)
{
    exec(QStringLiteral("INSERT INTO airport (airport_id, code_sim, name) VALUES (9978, 'MSQ', 'Минск')"));
    exec(QStringLiteral("INSERT INTO airport (airport_id, code_sim, name) VALUES (9979, 'FRA', 'Франкфурт')"));
    TpdSaleSP sale(session);
    // Without coupons there is no arrival, and the airport is left null.
    sale.UpdateAirport();
    EXPECT_TRUE(sale.AirportID().isNull());
    // The third coupon has the airport id 0, which counts as no airport. The sale then takes 9979
    // from the coupon before it, while the platform still comes from the last coupon, here "0".
    for (qint64 to : {9978, 9979, 0}) {
        auto *c = static_cast<TpdSaleDetail *>(sale.GetDetailList()->AddNew());
        c->SetAirportToID(id(to));
        c->SetNumPlatfTo(QString::number(to));
    }
    sale.UpdateAirport();
    EXPECT_EQ(sale.AirportID(), id(9979));
    EXPECT_EQ(sale.NumPlatf(), QStringLiteral("0"));
    // Now the last coupon has an airport of its own, and it wins over the 9979 of the coupon
    // before.
    static_cast<TpdSaleDetail *>(sale.GetDetailList()->Item(2))->SetAirportToID(id(9978));
    sale.UpdateAirport();
    EXPECT_EQ(sale.AirportID(), id(9978));
}

// The sign of the simple sum picks the operation: -120 makes the sale a refund and is stored as a
// payment of 120. The sale had no payment, so the call also creates it, and the row is there
// without a Save in the test.
TEST_F(ScsSaleList, ApplySimplePaymentWritesTheAmountAndTheOperationCode)
{
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    TpdSale *sale = storedSale(made.get(), 1001);
    sale->SetSCurrencyID(id(Usd));
    sale->SetSPayID(id(PayCash));
    sale->SetSPsum(-120);
    ApplySimplePayment(sale, 0, false);
    ASSERT_EQ(sale->GetPayList()->Count(), 1);
    auto *pay = static_cast<TpdPay *>(sale->GetPayList()->Item(0));
    EXPECT_EQ(pay->Psum(), 120);
    EXPECT_EQ(pay->ScsTypePayID(), id(PayCash));
    EXPECT_EQ(sale->TypeOperationID(), id(OpRefund));
    EXPECT_GE(sale->PsumTotal(), 0);
    EXPECT_EQ(rows(QStringLiteral("scs_pay where psum = 120 and scs_sale_id = ") + IDToStr(sale->GetID())), 1);
    sale->SetSCurrencyID(id(Eur));
    // With 1 as the second argument the operation becomes the annulment whatever it was before,
    // and the fare currency follows the one in the simple fields.
    ApplySimplePayment(sale, 1, false);
    EXPECT_EQ(sale->TypeOperationID(), id(OpAnnul));
    EXPECT_EQ(sale->CurFareID(), id(Eur));

    // The way back: the simple currency is emptied, and FillSimplePayment restores it, with the
    // sum, from the payment of the sale.
    sale->SetSCurrencyID(TObjectID());
    FillSimplePayment(sale, false);
    EXPECT_EQ(sale->SPsum(), 120);
    EXPECT_EQ(sale->SCurrencyID(), pay->CurrencyID());
}

TEST_F(ScsSaleList, PutIntoInspectorRegisterTakesOnlyTheSettingsOperationAndPayType)
{
    auto operation = load<TpdScsTypeOperation>(OpSale);
    auto payType = load<TpdTypePay>(PayCash);
    auto reestr = load<TpdScsReestrProverka>(Prov2);
    // The register, the operation and the payment type are settings of the session. They are set
    // before the first call, as PutIntoInspectorRegister is given nothing but the sale.
    SetScsProvTypeOperation(session, operation.get());
    SetScsTypePayProv(session, payType.get());
    SetScsReestrProv(session, reestr.get());
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    TpdSale *cash = storedSale(made.get(), 4412345677);
    addPay(cash, 10);
    PutIntoInspectorRegister(cash);
    EXPECT_EQ(rows(QStringLiteral("scs_sale where prov_status = 1 and scs_reestr_proverka_id = 9912")), 1);

    // The same cash payment as before but the refund operation, so one mismatch is enough to be
    // refused.
    TpdSale *refund = storedSale(made.get(), 4412345678, OpRefund);
    addPay(refund, 10);
    try {
        PutIntoInspectorRegister(refund);
        FAIL() << "no error";
    } catch (const EFWError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Билет № 4412345678 не принадлежит типу оплаты Наличные или типу операции ")))
            << e.message().toStdString();
    }
    // Counted without a rollback: the refused sale was not marked before the error was raised.
    EXPECT_EQ(rows(QStringLiteral("scs_sale where prov_status = 1")), 1);
}

TEST_F(ScsSaleList, TheInspectorReportsSalesByCheckStateAndItsClearing)
{
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    QList<qint64> ids;
    // Not in a register; in a register unchecked; in a register checked.
    const char *states[] = {"scs_reestr_proverka_id = NULL, prov_status = 0", "scs_reestr_proverka_id = 9911, prov_status = NULL",
                            "scs_reestr_proverka_id = 9911, prov_status = 1"};
    for (int i = 0; i < 3; ++i) {
        TpdSale *s = storedSale(made.get(), 1001 + i);
        exec(QStringLiteral("UPDATE scs_sale SET report_prov_id = 9965, ") + QString::fromLatin1(states[i])
             + QStringLiteral(" WHERE scs_sale_id = ") + IDToStr(s->GetID()));
        ids << s->GetID().toInt();
    }
    const TObjectID r = id(ListReport);
    // The temporary list lives until the end of the statement, long enough for idsOf to read it.
    EXPECT_EQ(idsOf(std::unique_ptr<TpdSaleProvList>(TpdSaleProvList::CreateByReportProv(session, r)).get()), ids);
    EXPECT_EQ(idsOf(std::unique_ptr<TpdSaleProvList>(TpdSaleProvList::CreateRegisteredUnchecked(session, r)).get()),
              QList<qint64> {ids.at(1)});
    // Unchecked takes both the sale without a register and the registered one;
    // CreateRegisteredUnchecked above gives only the latter.
    EXPECT_EQ(idsOf(std::unique_ptr<TpdSaleProvList>(TpdSaleProvList::CreateUnchecked(session, r)).get()),
              (QList<qint64> {ids.at(0), ids.at(1)}));
    EXPECT_EQ(idsOf(std::unique_ptr<TpdSaleProvList>(TpdSaleProvList::CreateChecked(session, r)).get()),
              QList<qint64> {ids.at(2)});
    TpdSaleProv found(session);
    // Number, report and operation together name the sale; the same number with the refund
    // operation finds nothing and returns false.
    EXPECT_TRUE(found.LoadByNumInReportProv(1002, r, id(OpSale)));
    EXPECT_EQ(found.GetID().toInt(), ids.at(1));
    EXPECT_EQ(found.GetReportID(), r);
    TpdSaleProv missing(session);
    EXPECT_FALSE(missing.LoadByNumInReportProv(1002, r, id(OpRefund)));
    TpdSaleProv::ClearReportProv(session, r);
    EXPECT_EQ(rows(QStringLiteral("scs_sale where report_prov_id is not null or prov_status <> 0")), 0);
}

TEST_F(ScsSaleList, ADeletedCheckPrintsItsTicketsAgainAndAnUnchangedStateDoesNothing)
{
    exec(QStringLiteral("INSERT INTO flow_condition (flow_condition_id, name, type_condition) VALUES (9983, 'Удален', 1)"));
    exec(QStringLiteral("INSERT INTO flow_condition (flow_condition_id, name, type_condition) VALUES (9984, 'Оплачен', 0)"));
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    TpdSale *sale = storedSale(made.get(), 1001);
    exec(QStringLiteral("UPDATE scs_sale SET ticket_status = 6 WHERE scs_sale_id = ") + IDToStr(sale->GetID()));
    // The status was set by SQL, past the mappers. Both caches go, as the same row can be held as
    // a plain and as a cashier-side sale.
    GetDMObject(session, &TpdSale::staticMetaObject, false)->ClearCache();
    GetDMObject(session, &TpdSaleSP::staticMetaObject, false)->ClearCache();
    TpdScsCheck check(session);
    auto *line = static_cast<TpdFinCheckLine *>(check.Lines()->AddNew());
    line->SetSaleTable(QStringLiteral("SCS_SALE"));
    line->SetSaleID(sale->GetID());
    const QString status = QStringLiteral("select ticket_status from scs_sale where scs_sale_id = ") + IDToStr(sale->GetID());

    // A condition of type 0 is no deletion: the ticket keeps its status 6 and the line its sale.
    check.SetConditionID(id(9984));
    EXPECT_EQ(value(status).toInt(), 6);
    EXPECT_EQ(line->SaleID(), sale->GetID());
    // The deleting condition, of type 1, sends the ticket back to status 2 and takes the sale off
    // the line.
    check.SetConditionID(id(9983));
    EXPECT_EQ(value(status).toInt(), 2);
    EXPECT_TRUE(line->SaleID().isNull());
    // Set to the state it already has: nothing happens.
    line->SetSaleID(sale->GetID());
    // Line and status are put back as they were before the deletion. Only then would a second pass
    // be seen, as it would bring 2 and an empty line again.
    exec(QStringLiteral("UPDATE scs_sale SET ticket_status = 6 WHERE scs_sale_id = ") + IDToStr(sale->GetID()));
    check.SetConditionID(id(9983));
    EXPECT_EQ(value(status).toInt(), 6);
    EXPECT_EQ(line->SaleID(), sale->GetID());
}

TEST_F(ScsSaleList, TheInspectorEntryFindsTheSaleAndRefusesUnknownOrRegisteredBlanks)
{
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    TpdSale *sale = storedSale(made.get(), 4412345678);
    exec(QStringLiteral("UPDATE scs_sale SET report_prov_id = 9965, sabre_num = '2105551234' WHERE scs_sale_id = ")
         + IDToStr(sale->GetID()));
    TpdScsSaleProvWork entry(session);
    // The report is given before the number, here and in the second round below; SetNum then finds
    // the sale and takes over its operation.
    entry.SetReportProvID(id(ListReport));
    entry.SetNum(4412345678);
    EXPECT_EQ(entry.Sale()->GetID(), sale->GetID());
    EXPECT_EQ(entry.TypeOperationID(), id(OpSale));
    try {
        entry.SetNum(4412345000);
        FAIL() << "no error";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Введенный № бланка в базе данных отсутствует, попробуйте произвести "
                                              "загрузку бланков."));
    }
    // The refused number did not replace the one entered before.
    EXPECT_EQ(entry.Num(), 4412345678);

    // The ticket numbers agree, or the check is off.
    EXPECT_NO_THROW(entry.SetSabreNum(2105551234));
    SetScsTwoNumbersCheck(session, true);
    // The last digit differs from the sale's 2105551234. The same number passes two lines below,
    // so the refusal depends on the setting alone.
    EXPECT_THROW(entry.SetSabreNum(2105551235), EFWError);
    SetScsTwoNumbersCheck(session, false);
    EXPECT_NO_THROW(entry.SetSabreNum(2105551235));

    exec(QStringLiteral("UPDATE scs_sale SET scs_reestr_proverka_id = 9911, num_pz_in_reestr = 3 WHERE scs_sale_id = ")
         + IDToStr(sale->GetID()));
    // Forgets the sale found earlier, which was read before the UPDATE put it into the register.
    entry.Clear();
    entry.SetReportProvID(id(ListReport));
    // While loading, the number is accepted although the blank is already registered. The refusal
    // checked here comes from the operation, set once loading is off again.
    entry.SetLoading(true);
    entry.SetNum(4412345678);
    entry.SetLoading(false);
    try {
        entry.SetTypeOperationID(id(OpSale));
        FAIL() << "no error";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Бланк уже был введен! Реестр П1 позиция № 3"));
    }
}

// Each sale class has its own mapper, and the three answer for the same sale queries. Code that
// knows only ISQLpdSale can so work with a variant and reach its extra interface by a cast; the
// plain mapper gives null for such a cast.
TEST_F(ScsSaleList, TheVariantMappersAnswerTheSaleQueriesWithTheirExtendedInterfaces)
{
    TDMObject *plain = GetDMObject(session, &TpdSale::staticMetaObject, false);
    TDMObject *sp = GetDMObject(session, &TpdSaleSP::staticMetaObject, false);
    TDMObject *prov = GetDMObject(session, &TpdSaleProv::staticMetaObject, false);
    EXPECT_STREQ(sp->metaObject()->className(), "TSqlSaleSP");
    EXPECT_STREQ(prov->metaObject()->className(), "TSqlSaleProv");
    ASSERT_NE(qobject_cast<ISQLpdSale *>(plain), nullptr);
    EXPECT_EQ(dynamic_cast<ISqlSaleSP *>(qobject_cast<ISQLpdSale *>(plain)), nullptr);
    // Asked for the sale queries, the variants give their own interfaces.
    ISQLpdSale *spSale = qobject_cast<ISQLpdSale *>(sp);
    // Fatal on purpose: the pointer is used for a query further down.
    ASSERT_NE(spSale, nullptr);
    EXPECT_EQ(dynamic_cast<ISqlSaleSP *>(spSale), qobject_cast<ISqlSaleSP *>(sp));
    ISQLpdSale *provSale = qobject_cast<ISQLpdSale *>(prov);
    ASSERT_NE(provSale, nullptr);
    EXPECT_EQ(dynamic_cast<ISqlSaleProv *>(provSale), qobject_cast<ISqlSaleProv *>(prov));

    // A sale query through the extended interface reads the variant's report column.
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    TpdSale *sale = storedSale(made.get(), 1001);
    exec(QStringLiteral("UPDATE scs_sale SET SCS_REPORT_TO_KASSIR_ID = 9965 WHERE scs_sale_id = ") + IDToStr(sale->GetID()));
    sp->ClearCache();
    // Opened through the common interface but on the cashier-side mapper, so the rows are then
    // fetched from that mapper, and into an object of its class.
    spSale->OpenByKodAviaNum(QStringLiteral("628"), 1001);
    TpdSaleSP read(session);
    ASSERT_TRUE(sp->FetchNext(&read));
    EXPECT_EQ(read.GetReportID(), id(ListReport));
}

TEST_F(ScsSaleList, TheCashierSideDeclaredFareAlsoSetsTheSecondOne)
{
    TpdSaleSP sp(session);
    sp.SetPsumFareDecl(100);
    EXPECT_EQ(sp.PsumFareDecl(), 100);
    EXPECT_EQ(sp.PSumFareDecl2(), 100);
    // The plain sale is the contrast: its setter leaves the second declared fare at zero.
    TpdSale plain(session);
    plain.SetPsumFareDecl(100);
    EXPECT_EQ(plain.PSumFareDecl2(), 0);
}

TEST_F(ScsSaleList, ARefundTakesTheSourcesTaxesAndCouponsWithRefundedTypes)
{
    // The source: e-ticket 2105551234 of 628 with coupons V, F, S, O, R, N, two taxes and a
    // breakdown line.
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    TpdSale *source = storedSale(made.get(), 2105551234);
    source->SetSabreNum(QStringLiteral("2105551234"));
    source->SetSabreCh(3);
    source->SetETicket(1);
    source->SetSabreRem(QStringLiteral("SR"));
    source->SetInfo1(QStringLiteral("I1"));
    // Coupons 1 to 6 get the types 0 to 5, one of each, so that the whole mapping of types is seen
    // in one refund.
    for (int type = 0; type < 6; ++type) {
        auto *c = static_cast<TpdSaleDetail *>(source->GetDetailList()->AddNew());
        c->SetNumCoup(type + 1);
        c->SetTypeCoup(type);
    }
    for (double sum : {20.0, 10.0}) {
        auto *t = static_cast<TpdTax *>(source->GetTaxList()->AddNew());
        t->SetTypeTaxID(id(9801));
        t->SetPSum(sum);
    }
    static_cast<TpdTaxDetail *>(source->GetTaxDetailList()->AddNew())->SetPsum(20);
    source->Save();

    // The refund: a stored cashier-side sale with a payment, a tax and a coupon of its own.
    auto refund = std::make_unique<TpdSaleSP>(session);
    refund->SetKodAvia(QStringLiteral("628"));
    refund->SetCurFareID(id(Usd));
    refund->SetDat(day(12, 3, 2026));
    refund->SetTypeOperationID(id(OpSale));
    // The odd tax of 99 and the single coupon must be gone afterwards: the source's rows replace
    // the refund's own and are not added to them.
    static_cast<TpdTax *>(refund->GetTaxList()->AddNew())->SetPSum(99);
    static_cast<TpdSaleDetail *>(refund->GetDetailList()->AddNew())->SetNumCoup(1);
    addPay(refund.get(), 50);
    refund->Save();
    // Set after the Save, so the stored payment is still 50 when the filling starts and the 130
    // read back below can only come from the filling.
    refund->SetPsumTotalReadOnly(130);

    refund->FillRefundFrom(source);
    EXPECT_EQ(refund->Num(), 2105551234);
    EXPECT_EQ(refund->SabreNum(), QStringLiteral("2105551234"));
    EXPECT_EQ(refund->SabreCh(), 3);
    EXPECT_EQ(refund->SabreRem(), QStringLiteral("SR"));
    EXPECT_EQ(refund->Info1(), QStringLiteral("I1"));
    EXPECT_EQ(refund->TypeOperationID(), id(OpRefund));
    EXPECT_EQ(refund->BsoTypeID(), id(Type628E));
    EXPECT_EQ(refund->FlowProcessInID(), id(ProcSabreRefund));
    EXPECT_EQ(refund->TicketStatus()->ValueIndex(), 5);
    EXPECT_EQ(refund->TicketStatus()->Name(), QStringLiteral("Отправленный на оплату"));
    EXPECT_EQ(refund->PsumTotal(), 130);
    // The only payment takes the total and is saved at once; the coupons are saved at once.
    const QString ofRefund = QStringLiteral(" where scs_sale_id = ") + IDToStr(refund->GetID());
    EXPECT_EQ(value(QStringLiteral("select psum from scs_pay") + ofRefund).toDouble(), 130);
    // V becomes N and F becomes R, that is 0 to 5 and 1 to 4; the types 2 to 5 stay. Six values
    // also show that the refund's own coupon was replaced.
    EXPECT_EQ(value(QStringLiteral("select list(type_coup, ',') from (select type_coup from scs_sale_detail")
                    + ofRefund + QStringLiteral(" order by num_coup)"))
                  .toString(),
              QStringLiteral("5,4,2,3,4,5"));
    // The taxes, the breakdown and the ticket status are checked only after this Save; the payment
    // and the coupons had to be there before it.
    refund->Save();
    EXPECT_EQ(value(QStringLiteral("select list(psum, ',') from (select psum from scs_tax") + ofRefund
                    + QStringLiteral(" order by psum desc)"))
                  .toString()
                  .remove(QStringLiteral(".000000")),
              QStringLiteral("20,10"));
    EXPECT_EQ(rows(QStringLiteral("scs_tax_detail") + ofRefund), 1);
    EXPECT_EQ(value(QStringLiteral("select ticket_status from scs_sale") + ofRefund).toInt(), 5);
    // The source keeps its own.
    const QString ofSource = QStringLiteral(" where scs_sale_id = ") + IDToStr(source->GetID());
    // The rows were copied and not moved: the source still has its two taxes and six coupons.
    EXPECT_EQ(rows(QStringLiteral("scs_tax") + ofSource), 2);
    EXPECT_EQ(rows(QStringLiteral("scs_sale_detail") + ofSource), 6);
}

TEST_F(ScsSaleList, ARefundWithoutAPaymentOrWithoutItsTypeOrProcess)
{
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    TpdSale *source = storedSale(made.get(), 2105551234);
    source->SetSabreNum(QStringLiteral("2105551234"));
    source->SetETicket(1);
    source->Save();
    // The statements are not undone between the cases, so their order matters. In the third case
    // the process is still missing, and yet the error names the operation type: the type is looked
    // up before the process.
    const struct
    {
        const char *prepare;
        const char *message;
    } cases[] = {
        // No payment: the total goes to no payment, the refund is made.
        {nullptr, nullptr},
        {"UPDATE scs_service SET flow_process_in_id = NULL WHERE scs_service_id = 3", "Бизнес процесс не найден"},
        {"UPDATE scs_type_operation SET code = 12 WHERE ID = 9862", "Тип операции возврат не найдет с типом 2"},
    };
    for (const auto &c : cases) {
        if (c.prepare)
            exec(QString::fromLatin1(c.prepare));
        auto refund = std::make_unique<TpdSaleSP>(session);
        refund->SetKodAvia(QStringLiteral("628"));
        refund->SetCurFareID(id(Usd));
        refund->SetDat(day(12, 3, 2026));
        refund->SetTypeOperationID(id(OpSale));
        refund->Save();
        refund->SetPsumTotalReadOnly(40);
        if (!c.message) {
            refund->FillRefundFrom(source);
            EXPECT_EQ(refund->PsumTotal(), 40);
            EXPECT_EQ(refund->GetPayList()->Count(), 0);
            EXPECT_EQ(refund->TypeOperationID(), id(OpRefund));
            continue;
        }
        try {
            refund->FillRefundFrom(source);
            // Not fatal, unlike FAIL, so the remaining cases still run.
            ADD_FAILURE() << "no error for " << c.message;
        } catch (const EFWError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST_F(ScsSaleList, TheInspectorReportTakesTheSalesOfItsAirlineOrganisationDeskAndPeriod)
{
    std::unique_ptr<TpdSaleList> made(new TpdSaleList(session));
    QList<qint64> ids;
    for (int i = 0; i < 4; ++i)
        ids << storedSale(made.get(), 1001 + i)->GetID().toInt();
    // The sales are stored without a desk, so the desk the report asks for is set on all four
    // rows.
    exec(QStringLiteral("UPDATE scs_sale SET pdr_id = 9972"));
    // The second already in this report, the third in another, the fourth a day later.
    exec(QStringLiteral("UPDATE scs_sale SET report_prov_id = 9965 WHERE scs_sale_id = %1").arg(ids.at(1)));
    exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report) VALUES (9966, 0)"));
    exec(QStringLiteral("UPDATE scs_sale SET report_prov_id = 9966 WHERE scs_sale_id = %1").arg(ids.at(2)));
    exec(QStringLiteral("UPDATE scs_sale SET dat = '2026-03-11' WHERE scs_sale_id = %1").arg(ids.at(3)));
    // Of the four, the free one is taken and the one already in this report is kept; the one of
    // the other report and the one of 11 March are left out.
    std::unique_ptr<TpdSaleProvList> list(TpdSaleProvList::CreateForReportProv(
        session, QStringLiteral("628"), id(Agency), id(9972), id(ListReport), day(1, 3, 2026), day(10, 3, 2026)));
    EXPECT_EQ(idsOf(list.get()), (QList<qint64> {ids.at(0), ids.at(1)}));
    ASSERT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetItem(1)->GetReportID(), id(ListReport));
    // The report is filled: the new sale stored in it, read as stored, and no status or log change.
    const QString first = QStringLiteral(" from scs_sale where scs_sale_id = ") + QString::number(ids.at(0));
    // Building the list also writes: the free sale now has the report in its row, though the test
    // saved nothing.
    EXPECT_EQ(value(QStringLiteral("select report_prov_id") + first).toLongLong(), ListReport);
    EXPECT_EQ(list->GetItem(0)->GetReportID(), id(ListReport));
    EXPECT_FALSE(list->GetItem(0)->GetModified());
    EXPECT_EQ(value(QStringLiteral("select ticket_status") + first).toInt(), made->GetItem(0)->TicketStatus()->ValueIndex());
    // The period is widened to the end of the month, so the desk is the only reason for the empty
    // list. Even the sales already in the report are not shown for another desk.
    std::unique_ptr<TpdSaleProvList> otherDesk(TpdSaleProvList::CreateForReportProv(
        session, QStringLiteral("628"), id(Agency), id(7), id(ListReport), day(1, 3, 2026), day(31, 3, 2026)));
    EXPECT_EQ(otherDesk->Count(), 0);
}

TEST_F(ScsSaleList, TheListsOfADayOrPeriodTakeEverySaleOfTheirDaysWhateverItsTimeOfDay)
{
    // The cashier's USD refunds on MCO blanks, paid by invoice ("IN", not yet invoiced): three
    // on 10 March at midnight, 14:30 and 23:59:59, one a second before that day, one at the
    // midnight that ends it.
    exec(QStringLiteral("INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) "
                        "VALUES (9985, 'MCO/628', 5, 'MCO', 'Белавиа (B2), МСО', 3, '628')"));
    exec(QStringLiteral("INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, is_create_invoice) "
                        "VALUES (9986, 'IN', 'IN', 5, 'Счет', 1)"));
    // The times lie on both sides of the day's two edges. A comparison with the bare date would
    // lose 14:30 and 23:59:59, and one that includes the next midnight would take 9995.
    const struct
    {
        qint64 id;
        const char *dat;
    } stored[] = {{9991, "2026-03-10 00:00:00"}, {9992, "2026-03-10 14:30:00"}, {9993, "2026-03-10 23:59:59"},
                  {9994, "2026-03-09 23:59:59"}, {9995, "2026-03-11 00:00:00"}};
    for (const auto &s : stored) {
        // One row carries what the filters of the lists below ask for: refund, MCO blank, cashier,
        // cashier report and dollars. The number is the id plus 4000, as 13991 for 9991, and %2
        // puts it into the ticket number too.
        exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, num, sabre_num, dat, cur_fare_id, type_operation_id, mol_id, "
                            "bso_type_id, scs_report_to_kassir_id, kod_avia, org_id) VALUES (%1, %2, '%2', '%3', 9881, 9862, "
                            "9974, 9985, 9965, '628', 9884)")
                 .arg(s.id)
                 .arg(s.id + 4000)
                 .arg(QLatin1String(s.dat)));
        exec(QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, psum_fare, kurs) "
                            "VALUES (%1, %2, 9986, 9881, 10, 10, 1)")
                 .arg(s.id + 100)
                 .arg(s.id));
    }
    // Read before they are changed and put back at the end. The last two lists below are given no
    // dates and go by this work period.
    const TDateTime periodBegin = GetDateWPeriodBegin(session), periodEnd = GetDateWPeriodEnd(session);
    SetDateWPeriod(session, day(10, 3, 2026), day(10, 3, 2026));
    const TDateTime tenth = day(10, 3, 2026);
    const TObjectID mol = id(ListCashier), usd = id(Usd);
    // Each entry pairs a name for the failure text with a function that makes the list only when
    // its turn comes; the loop takes ownership of the result.
    const struct
    {
        const char *list;
        std::function<TpdSaleList *()> create;
    } cases[] = {
        {"refunds of the cashier's day", [&] { return TpdSaleList::CreateRefundsOfCashier(session, tenth, mol, usd); }},
        {"MCO of the cashier's day", [&] { return TpdSaleList::CreateMcoOfCashier(session, tenth, mol, usd); }},
        {"not invoiced of the day", [&] { return TpdSaleList::CreateWithInNotInvoiced(session, tenth, usd); }},
        {"invoiceable of the day", [&] { return TpdSaleList::CreateForInvoice(session, true, tenth, usd, TObjectID()); }},
        {"search from the day to the day", [&] { return TpdSaleList::CreateBySearch(session, tenth, tenth, 0, QString(), mol); }},
        {"not written off in the days", [&] { return TpdSaleList::CreateNotWrittenOff(session, tenth, tenth); }},
        {"cashier-reported in the days",
         [&] { return TpdSaleList::CreateKassirReportedOfPeriod(session, TObjectID(), usd, tenth, tenth); }},
        {"the work period", [&] { return TpdSaleList::CreateOfPeriod(session); }},
        {"not invoiced of the work period", [&] { return TpdSaleList::CreateWithInFilter(session, usd, TObjectID()); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.list);
        std::unique_ptr<TpdSaleList> list(c.create());
        QList<qint64> ids = idsOf(list.get());
        // The order of the sales is not part of this check, so the ids are sorted before the
        // comparison.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, (QList<qint64> {9991, 9992, 9993}));
    }
    // An open side of the search takes every day on it.
    std::unique_ptr<TpdSaleList> fromTenth(TpdSaleList::CreateBySearch(session, tenth, TDateTime(), 0, QString(), mol));
    QList<qint64> ids = idsOf(fromTenth.get());
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<qint64> {9991, 9992, 9993, 9995}));
    // No day given, no sale of a day.
    std::unique_ptr<TpdSaleList> noDay(TpdSaleList::CreateRefundsOfCashier(session, TDateTime(), mol, usd));
    EXPECT_EQ(noDay->Count(), 0);
    SetDateWPeriod(session, periodBegin, periodEnd);
}
