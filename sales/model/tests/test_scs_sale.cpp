// The sale document on Firebird: its round trip with every child list, the sale mappers'
// queries, the derived settlement codes, copies and the delete with its refusals.
#include "sales_fixture.h"

#include <sales/model/scs_dm_sql_pay.h>
#include <sales/model/scs_dm_sql_sale.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>

#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <sales/model/scs_mapper.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>

#include <QRegularExpression>

#include <memory>

using namespace zelmar::testing;

namespace {

// Airports of the coupons.
constexpr qint64 Msq = 9931, Fra = 9932;
// Reports: an airline report, a cashier report in it, a cashier report in none.
constexpr qint64 Airline1 = 9941, Kassir1 = 9942, Kassir2 = 9943;

// The two fares of 122.50 add up to the 245.00 that fullSale() stores as its fare.
const char *const FareCalc = "MSQ B2 FRA 122.50YRT B2 MSQ 122.50YRT NUC245.00END ROE1.000000";

// Builds sales on top of the shared books and records what the model says to the user. addSale()
// gives a bare stored sale, fullSale() an unsaved one with all child lists. Message boxes are
// replaced by handlers that write into the members below, so no test waits for a person.
class ScsSale : public SalesTest
{
protected:
    // The rows go in after the base set-up because they change or refer to book rows: the two
    // currencies already exist and are just updated. The handlers are replaced last.
    void SetUp() override
    {
        SalesTest::SetUp();
        // The report classes, as another test of the program may already have registered them.
        RegisterSalesReportsClasses();
        // Sums in dollars and euros are kept to the cent.
        exec(QStringLiteral("UPDATE currency SET round_to = 2 WHERE currency_id IN (9881, 9882)"));
        exec(QStringLiteral("INSERT INTO airport (airport_id, code_sim, name) VALUES (9931, 'MSQ', 'Минск')"));
        exec(QStringLiteral("INSERT INTO airport (airport_id, code_sim, name) VALUES (9932, 'FRA', 'Франкфурт')"));
        // Carriers of the coupons; "ABCD" is longer than the coupon's column holds.
        for (const char *sql : {"INSERT INTO org (org_id, name) VALUES (9935, 'БЕЛАВИА')",
                                "INSERT INTO org (org_id, name) VALUES (9936, 'ABCD AIR')",
                                "INSERT INTO org_params (org_params_id, kod) VALUES (9937, 'KOD')",
                                "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9938, 9937, 9935, 'B2')",
                                "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9939, 9937, 9936, 'ABCD')"})
            exec(QString::fromUtf8(sql));
        // in_report marks a report that is part of another one. Of the three just 9942 has it set,
        // which the delete tests rely on.
        exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report) VALUES (9941, 0)"));
        exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report) VALUES (9942, 1)"));
        exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report) VALUES (9943, 0)"));
        // Both setters return the handler they replace, and TearDown() puts it back. The new
        // handlers hold a pointer to this fixture object, so they must not stay installed after
        // the test.
        m_oldInfo = SetShowInfoHandler([this](const QString &text) { notices << text; });
        m_oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            questions << text;
            // Read at the moment of the question, so a test can change the answer between two
            // operations.
            return answer;
        });
    }
    // Takes out the handlers that point to this object before the base cleans up, and clears the
    // active user so that no later test runs as a user made here.
    void TearDown() override
    {
        SetShowInfoHandler(m_oldInfo);
        SetAskYesNoHandler(m_oldAsk);
        ActiveUser() = nullptr;
        SalesTest::TearDown();
    }

    // Adds a coupon to the sale's own list and returns it for further changes; the caller does not
    // delete it. The type is an index: in the expected texts below, 1 shows as "F", 0 as "V", and
    // 2 breaks the route.
    TpdSaleDetail *addCoupon(TpdSale *sale, int numCoup, int type, qint64 from, qint64 to, const char *fareBasis = "YRT")
    {
        auto *c = static_cast<TpdSaleDetail *>(sale->GetDetailList()->AddNew());
        c->SetNumCoup(numCoup);
        c->TypeCoupon()->SetValueIndex(type);
        c->SetAirportID(id(from));
        c->SetAirportToID(id(to));
        c->SetCarrier(QStringLiteral("B2"));
        c->SetFareBasisCode(QString::fromLatin1(fareBasis));
        return c;
    }

    // A stored sale of B2 blank 4412345678 with the given operation type.
    std::unique_ptr<TpdSale> addSale(qint64 operation, double num, TDateTime dat = TDateTime(), TPDClass cls = nullptr)
    {
        // cls lets a test create the sale as another class, such as TpdSaleSP; null means TpdSale.
        // The result is saved in the session but not committed.
        std::unique_ptr<TpdSale> s(static_cast<TpdSale *>(TPDObject::Create(cls ? cls : &TpdSale::staticMetaObject, session)));
        s->SetKodAvia(QStringLiteral("628"));
        s->SetNum(num);
        s->SetTypeOperationID(id(operation));
        s->SetCurFareID(id(Usd));
        // A date without a value is replaced by 10 March 2026, so tests that don't care about the
        // date can leave it out.
        s->SetDat(dat.value > 0 ? dat : day(10, 3, 2026));
        s->Save();
        return s;
    }

    // Builds the sale in memory only; callers save it themselves. The sums agree with each other:
    // the fare 245 and the taxes 30.2, 12.1 and 14.1 make the total 301.4, and the two payments
    // 200 and 101.4 make the same. The tests rely on the counts too: four coupons, three taxes,
    // two tax details, two payments and one advanced row.
    std::unique_ptr<TpdSale> fullSale()
    {
        std::unique_ptr<TpdSale> s(new TpdSale(session));
        s->SetKodAvia(QStringLiteral("628"));
        s->SetCpn(1);
        s->SetNum(4412345678);
        s->SetSabreCh(3);
        s->SetSabreNum(QStringLiteral("4412345678"));
        s->SetTypeOperationID(id(OpSale));
        s->SetBsoTypeID(id(Type628));
        s->SetCurFareID(id(Usd));
        s->SetCurFareDeclID(id(Eur));
        s->SetOrgID(id(Agency));
        s->SetDat(day(10, 3, 2026));
        s->SetFioPass(QStringLiteral("IVANOV/IVAN MR"));
        s->SetTotalFC(QString::fromLatin1(FareCalc));
        s->SetROE(QStringLiteral("1.000000"));
        s->SetPsumFareDecl(245);
        s->SetPsumFare(245);
        s->SetPsumTotal(301.4);
        // The trailing blanks are there to be cut: the round trip expects "x" in the database.
        s->SetRem(QStringLiteral("x  "));
        s->SetNumBrone(QStringLiteral("K7Q2LM"));
        addCoupon(s.get(), 1, 1, Msq, Fra);
        addCoupon(s.get(), 2, 1, Fra, Msq);
        // Four letters are set on purpose; the stored carrier is expected to be "ABC".
        addCoupon(s.get(), 3, 2, Msq, Fra)->SetCarrier(QStringLiteral("ABCD"));
        // A coupon of type 0 without a fare basis. It counts as a row, but adds nothing to the
        // route or the fare basis summary.
        addCoupon(s.get(), 4, 0, Fra, Fra, "");
        const struct
        {
            qint64 type;
            double sum;
        } taxes[] = {{9801, 30.2}, {9802, 12.1}, {9806, 14.1}};
        for (const auto &t : taxes) {
            auto *tax = static_cast<TpdTax *>(s->GetTaxList()->AddNew());
            tax->SetTypeTaxID(id(t.type));
            tax->SetPSum(t.sum);
        }
        // The details split the third tax: 9.0 and 5.1 give its 14.1.
        for (double sum : {9.0, 5.1}) {
            auto *d = static_cast<TpdTaxDetail *>(s->GetTaxDetailList()->AddNew());
            d->SetTypeTaxId(id(9803));
            d->SetPsum(sum);
        }
        for (double sum : {200.0, 101.4}) {
            auto *p = static_cast<TpdPay *>(s->GetPayList()->AddNew());
            p->SetScsTypePayID(id(PayCash));
            p->SetPsum(sum);
            p->SetCurrencyID(id(Usd));
        }
        auto *adv = static_cast<TpdSaleAdvanced *>(s->GetSaleAdvancedList()->AddNew());
        QStringList lines;
        // Forty numbered lines, so that a lost or cut line shows in the count or in the last
        // number.
        for (int i = 1; i <= 40; ++i)
            lines << QStringLiteral("AIR-BLK207;7A;;228;0900;0000A1;") + QString::number(i);
        adv->SetFileXML(lines);
        adv->SetFileIn(QStringLiteral("AIR00412.AIR"));
        adv->SetGDSType(2);
        return s;
    }

    // Takes a table name with an optional where clause, as the text is simply added after "from".
    int rows(const QString &sql) { return value(QStringLiteral("select count(*) from ") + sql).toInt(); }

    // Messages and questions in the order they came. GoogleTest makes a new fixture object for
    // each test, so both lists start empty.
    QStringList notices;
    QStringList questions;
    // The reply to yes/no questions; false, the start value, means No.
    bool answer = false;

private:
    // The handlers found at set-up, kept for TearDown().
    TShowInfoHandler m_oldInfo;
    TAskYesNoHandler m_oldAsk;
};

// Saves a full sale, commits it and reads it in another session, so the values come from the
// database and not from the objects just saved.
TEST_F(ScsSale, ARoundTripInAFreshSessionKeepsTheSaleAndEveryChildList)
{
    std::unique_ptr<TpdSale> s = fullSale();
    // The link to the sale is taken out of the tax rows, so Save() has to fill it in; the check of
    // ScsSaleID() after the reload shows that it did.
    for (int i = 0; i < s->GetTaxList()->Count(); ++i)
        s->GetTaxList()->GetItem(i)->SetScsSaleID(TObjectID());
    s->Save();
    const TObjectID saleId = s->GetID();
    ASSERT_FALSE(saleId.isNull());
    EXPECT_TRUE(value(QStringLiteral("select org_id from scs_sale where scs_sale_id = ") + IDToStr(saleId)).isValid());
    EXPECT_TRUE(value(QStringLiteral("select pdr_id from scs_sale where scs_sale_id = ") + IDToStr(saleId)).isNull());
    EXPECT_EQ(value(QStringLiteral("select rem from scs_sale where scs_sale_id = ") + IDToStr(saleId)).toString(),
              QStringLiteral("x"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_detail where carrier = 'ABC'")).toInt(), 1);
    // The second session can see the rows only once they are committed. After that a rollback
    // would no longer remove them, so the test has to delete them itself.
    session->Commit();
    // Child rows go first because they refer to the sale, and the deletion needs its own commit.
    const auto removeRows = [this, saleId] {
        for (const char *table : {"scs_sale_detail", "scs_tax", "scs_tax_detail", "scs_pay", "scs_sale_advanced"})
            exec(QStringLiteral("delete from ") + QLatin1String(table) + QStringLiteral(" where scs_sale_id = ")
                 + IDToStr(saleId));
        exec(QStringLiteral("delete from scs_sale where scs_sale_id = ") + IDToStr(saleId));
        session->Commit();
    };
    // The destructor runs on every way out of the test, also when an ASSERT returns early, so the
    // committed rows don't reach other tests. back is declared later and is therefore destroyed
    // before the rows are removed.
    struct Cleanup
    {
        std::function<void()> run;
        ~Cleanup() { run(); }
    } cleanup {removeRows};

    std::unique_ptr<TpdSale> back(static_cast<TpdSale *>(TPDObject::CreateById(&TpdSale::staticMetaObject, second, saleId)));
    EXPECT_EQ(back->KodAvia(), QStringLiteral("628"));
    EXPECT_EQ(back->Num(), 4412345678.0);
    // The text joins the coupon digit 1, the airline code 628, the number and the check digit 3.
    EXPECT_EQ(back->NumStr(), QStringLiteral("1 628 4412345678 3"));
    EXPECT_EQ(back->SabreNum(), QStringLiteral("4412345678"));
    EXPECT_EQ(back->TotalFC(), QString::fromLatin1(FareCalc));
    EXPECT_EQ(back->ROE(), QStringLiteral("1.000000"));
    EXPECT_EQ(back->FioPass(), QStringLiteral("IVANOV/IVAN MR"));
    EXPECT_EQ(back->Rem(), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(back->PsumTotal(), 301.4);
    EXPECT_EQ(back->CurFareDeclID(), id(Eur));
    EXPECT_EQ(back->OrgID(), id(Agency));
    EXPECT_TRUE(back->PdrID().isNull());
    EXPECT_TRUE(back->GetReportID().isNull());
    ASSERT_EQ(back->GetDetailList()->Count(), 4);
    QStringList carriers;
    for (int i = 0; i < 4; ++i)
        carriers << back->GetDetailList()->GetItem(i)->Carrier();
    // Sorted so that the check does not depend on the order in which the coupons are loaded.
    carriers.sort();
    EXPECT_EQ(carriers, (QStringList {QStringLiteral("ABC"), QStringLiteral("B2"), QStringLiteral("B2"), QStringLiteral("B2")}));
    ASSERT_EQ(back->GetTaxList()->Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back->GetTaxList()->GetItem(i)->ScsSaleID(), saleId);
        // fullSale() sets no currency on the taxes; the expected one equals the fare currency of
        // the sale.
        EXPECT_EQ(back->GetTaxList()->GetItem(i)->CurrencyID(), id(Usd));
    }
    EXPECT_EQ(back->GetTaxDetailList()->Count(), 2);
    EXPECT_EQ(back->GetPayList()->Count(), 2);
    ASSERT_EQ(back->GetSaleAdvancedList()->Count(), 1);
    TpdSaleAdvanced *adv = back->GetSaleAdvancedList()->GetItem(0);
    EXPECT_EQ(adv->FileXML().size(), 40);
    EXPECT_EQ(adv->FileXML().last(), QStringLiteral("AIR-BLK207;7A;;228;0900;0000A1;40"));
    EXPECT_EQ(adv->GDSType(), 2);
    // Coupons 1 and 2 join up to MSQ-FRA-MSQ. Coupon 3 has type 2, so its destination follows a
    // semicolon, and coupon 4 adds nothing. In the summary below, the YRT of three coupons appears
    // once.
    EXPECT_EQ(back->GetRouteText(), QStringLiteral("MSQ-FRA-MSQ;FRA"));
    EXPECT_EQ(back->GetFareBasisSummary(), QStringLiteral("YRT"));
}

// GetReportID() and SetReportID() work on a column chosen by the class: the airline report for
// TpdSale, the cashier report for TpdSaleSP. Saving through one class must not overwrite the
// column of the other, as both describe the same row.
TEST_F(ScsSale, TheReportColumnFollowsTheClassAndTheOtherIsLeftAlone)
{
    std::unique_ptr<TpdSale> plain = addSale(OpSale, 1);
    // The cashier column is changed by SQL while the object is in memory, so the object doesn't
    // know the new value. Save() must leave 9942 in place.
    exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = 9942 where scs_sale_id = ") + IDToStr(plain->GetID()));
    plain->SetReportID(id(Airline1));
    plain->Save();
    std::unique_ptr<TpdSale> kassir = addSale(OpSale, 2, TDateTime(), &TpdSaleSP::staticMetaObject);
    exec(QStringLiteral("update scs_sale set scs_report_to_airline_id = 9941 where scs_sale_id = ") + IDToStr(kassir->GetID()));
    // Without this the load could return the links cached before the update above.
    session->ClearCaches();
    auto k = load<TpdSaleSP>(kassir->GetID().toInt());
    k->SetReportID(id(Kassir2));
    k->Save();
    // Reads the column straight from the table, so the check does not depend on the objects.
    const auto col = [&](const char *column, TObjectID saleId) {
        return value(QStringLiteral("select ") + QLatin1String(column) + QStringLiteral(" from scs_sale where scs_sale_id = ")
                     + IDToStr(saleId)).toLongLong();
    };
    EXPECT_EQ(col("scs_report_to_airline_id", plain->GetID()), Airline1);
    EXPECT_EQ(col("scs_report_to_kassir_id", plain->GetID()), Kassir1);
    EXPECT_EQ(col("scs_report_to_kassir_id", kassir->GetID()), Kassir2);
    EXPECT_EQ(col("scs_report_to_airline_id", kassir->GetID()), Airline1);
    session->ClearCaches();
    auto again = load<TpdSaleSP>(kassir->GetID().toInt());
    EXPECT_EQ(again->GetReportID(), id(Kassir2));
    EXPECT_EQ(again->ReportKassirID(), id(Kassir2));
    EXPECT_EQ(again->ReportBuchID(), id(Airline1));
    auto p = load<TpdSale>(plain->GetID().toInt());
    EXPECT_EQ(p->GetReportID(), id(Airline1));
    EXPECT_EQ(p->ReportKassirID(), id(Kassir1));
    // A second load in the session comes from the identity cache with the same links.
    auto cached = load<TpdSaleSP>(kassir->GetID().toInt());
    EXPECT_EQ(cached->ReportKassirID(), id(Kassir2));
    EXPECT_EQ(cached->ReportBuchID(), id(Airline1));
    auto cachedPlain = load<TpdSale>(plain->GetID().toInt());
    EXPECT_EQ(cachedPlain->ReportKassirID(), id(Kassir1));
}

// Four sales are set up so that each query separates them. Sale a has no document, b has document
// 0, c has 777, and d has number 0 and lies in April. "Without document" covers both null and 0,
// so c is left out although 31 March lies inside the period.
TEST_F(ScsSale, TheQueriesGiveTheirRows)
{
    const TObjectID a = addSale(OpSale, 11, day(1, 3, 2026))->GetID();
    const TObjectID b = addSale(OpRefund, 12, day(15, 3, 2026))->GetID();
    const TObjectID c = addSale(OpSale, 13, day(31, 3, 2026))->GetID();
    const TObjectID d = addSale(OpSale, 14, day(1, 4, 2026))->GetID();
    exec(QStringLiteral("update scs_sale set doc_id = 0 where scs_sale_id = ") + IDToStr(b));
    exec(QStringLiteral("update scs_sale set doc_id = 777 where scs_sale_id = ") + IDToStr(c));
    // No where clause: all four sales go into the same cashier report, so the pay queries differ
    // by operation, number and pay type alone.
    exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = 9942"));
    exec(QStringLiteral("update scs_sale set num = 0 where scs_sale_id = ") + IDToStr(d));
    for (TObjectID sale : {a, b, c, d})
        exec(QStringLiteral("INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, psum) VALUES (")
             + QString::number(sale.toInt() + 100000) + QStringLiteral(", ") + IDToStr(sale) + QStringLiteral(", 9883, 1)"));
    auto *sales = ScsMapperOf<TSQLpdSale>(session, &TpdSale::staticMetaObject);
    auto *pays = ScsMapperOf<TSQLpdPay>(session, &TpdPay::staticMetaObject);
    // open() runs the query on the mapper, and CreateFromDM() then builds the list from that same
    // mapper, so the order of the two steps matters. The ids are sorted because the queries are
    // compared as sets.
    const auto saleRows = [&](const std::function<void()> &open) {
        open();
        std::unique_ptr<TPDList> list(TPDList::CreateFromDM(session, sales, &TpdSale::staticMetaObject));
        QList<qint64> ids = idsOf(list.get());
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Works like saleRows(), but gives the sale of each payment, so both kinds of query can be
    // compared with the same four ids.
    const auto payRows = [&](const std::function<void()> &open) {
        open();
        std::unique_ptr<TPDList> list(TPDList::CreateFromDM(session, pays, &TpdPay::staticMetaObject));
        QList<qint64> ids;
        for (int i = 0; i < list->Count(); ++i)
            ids << static_cast<TpdPay *>(list->Item(i))->ScsSaleID().toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    const qint64 A = a.toInt(), B = b.toInt(), C = c.toInt(), D = d.toInt();
    const struct
    {
        const char *what;
        // The query runs when the loop calls this function, not when the table is built, so each
        // case opens and reads the mapper before the next one uses it.
        std::function<QList<qint64>()> rows;
        QList<qint64> expected;
    } cases[] = {
        {"without document, no period", [&] { return saleRows([&] { sales->OpenWithoutDocument(TDateTime(), TDateTime()); }); }, {A, B, D}},
        {"without document, March bounds included",
         [&] { return saleRows([&] { sales->OpenWithoutDocument(day(1, 3, 2026), day(31, 3, 2026)); }); }, {A, B}},
        {"without document, from 15 March", [&] { return saleRows([&] { sales->OpenWithoutDocument(day(15, 3, 2026), TDateTime()); }); }, {B, D}},
        {"without document, up to 14 March", [&] { return saleRows([&] { sales->OpenWithoutDocument(TDateTime(), day(14, 3, 2026)); }); }, {A}},
        {"pays, mode 1 sales", [&] { return payRows([&] { pays->OpenByKassirReportAndPayType(1, 1, id(Kassir1), id(PayCash)); }); }, {A, C, D}},
        {"pays, mode 3 sales", [&] { return payRows([&] { pays->OpenByKassirReportAndPayType(3, 1, id(Kassir1), id(PayCash)); }); }, {A, C, D}},
        {"pays, mode 0 not sales", [&] { return payRows([&] { pays->OpenByKassirReportAndPayType(0, 1, id(Kassir1), id(PayCash)); }); }, {B}},
        {"pays, mode 2 not refunds", [&] { return payRows([&] { pays->OpenByKassirReportAndPayType(2, 2, id(Kassir1), id(PayCash)); }); }, {A, C, D}},
        {"pays, mode 4 no blank number", [&] { return payRows([&] { pays->OpenByKassirReportAndPayType(4, 1, id(Kassir1), id(PayCash)); }); }, {D}},
        {"pays, code 0 filters nothing", [&] { return payRows([&] { pays->OpenByKassirReportAndPayType(1, 0, id(Kassir1), id(PayCash)); }); }, {A, B, C, D}},
        {"pays of another pay type", [&] { return payRows([&] { pays->OpenByKassirReportAndPayType(1, 0, id(Kassir1), id(9999)); }); }, {}},
        {"by kod_avia and num", [&] { return saleRows([&] { sales->OpenByKodAviaNum(QStringLiteral("628"), 12); }); }, {B}},
        {"other by num", [&] { return saleRows([&] { sales->OpenOtherByNum(QStringLiteral("13"), QString(), a); }); }, {C}},
        {"search by period", [&] { return saleRows([&] { sales->OpenBySearch(QString(), 0, day(2, 3, 2026), day(31, 3, 2026), TObjectID()); }); }, {B, C}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.rows(), c.expected) << c.what;
    // The statuses are passed as a text of numbers with commas. A text with anything else, as in
    // the next check, has to end in an error before it can widen the condition.
    EXPECT_EQ(saleRows([&] { sales->OpenByTicketStatus(QStringLiteral("0, 1"), QString()); }), (QList<qint64> {A, B, C, D}));
    EXPECT_FALSE(failure([&] { sales->OpenByTicketStatus(QStringLiteral("0) or (1=1"), QString()); }).isEmpty());
    // Number 0 is not treated as a duplicate although d has it. Number 11 belongs to a, so it is a
    // duplicate for a new sale but not when a itself is named as the sale being saved.
    EXPECT_FALSE(sales->HasDuplicate(QStringLiteral("628"), 0, id(OpSale), TObjectID()));
    EXPECT_TRUE(sales->HasDuplicate(QStringLiteral("628"), 11, id(OpSale), TObjectID()));
    EXPECT_FALSE(sales->HasDuplicate(QStringLiteral("628"), 11, id(OpSale), a));
}

// UpdateDocID() stores the document of the first sale for all sales in the list. An empty list has
// no first sale, and no statement may be sent for it.
TEST_F(ScsSale, UpdateDocIdOfAnEmptyListSendsNothingAndAFirstZeroStoresNull)
{
    std::unique_ptr<TpdSale> a = addSale(OpSale, 21);
    std::unique_ptr<TpdSale> b = addSale(OpSale, 22);
    auto *sales = ScsMapperOf<TSQLpdSale>(session, &TpdSale::staticMetaObject);
    int statements = 0;
    {
        // The listener counts statements while it exists. The inner block ends its life before the
        // real updates, which are therefore not counted.
        TSQLMonitorListener listener([&](QObject *, const QString &, const QString &, const TSQLParams *, TPDObject *) {
            ++statements;
        });
        TpdSaleList empty(session);
        sales->UpdateDocID(&empty);
    }
    EXPECT_EQ(statements, 0);
    TpdSaleList list(session);
    list.SetPDClass(&TpdSale::staticMetaObject);
    auto *first = static_cast<TpdSale *>(list.AddNew());
    first->Assign(a.get());
    // The list entries are copies; the id is set separately so that they stand for the stored
    // rows.
    first->SetID(a->GetID());
    auto *other = static_cast<TpdSale *>(list.AddNew());
    other->Assign(b.get());
    other->SetID(b->GetID());
    // Just the first entry gets document 555, yet both rows are expected to have it after the
    // update.
    first->SetDocID(id(555));
    sales->UpdateDocID(&list);
    EXPECT_EQ(rows(QStringLiteral("scs_sale where doc_id = 555")), 2);
    // A null id in the first entry is written as NULL to both rows, not as 0.
    first->SetDocID(TObjectID());
    sales->UpdateDocID(&list);
    EXPECT_EQ(rows(QStringLiteral("scs_sale where doc_id is null")), 2);
}

// The first sale is in an airline report and a cashier report, the second just in the airline
// report. Removing the airline report unlinks the first one and deletes the second with its rows
// in the five child tables.
TEST_F(ScsSale, DeleteAirlineReportKeepsTheCashierSalesAndRemovesTheOthersWithEveryChildRow)
{
    std::unique_ptr<TpdSale> kept = fullSale();
    kept->SetReportID(id(Airline1));
    kept->Save();
    // Set by SQL after the save, because a TpdSale writes the airline column through SetReportID()
    // and leaves this one alone.
    exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = 9942 where scs_sale_id = ") + IDToStr(kept->GetID()));
    std::unique_ptr<TpdSale> gone = fullSale();
    gone->SetReportID(id(Airline1));
    gone->Save();
    const QString goneId = IDToStr(gone->GetID());
    ScsMapperOf<TSQLpdSale>(session, &TpdSale::staticMetaObject)->DeleteAirlineReport(id(Airline1));
    EXPECT_EQ(rows(QStringLiteral("scs_sale where scs_sale_id = ") + IDToStr(kept->GetID())
                   + QStringLiteral(" and scs_report_to_airline_id is null and scs_report_to_kassir_id = 9942")), 1);
    // The cashier report was part of the airline report, so its in_report goes from 1 back to 0.
    EXPECT_EQ(value(QStringLiteral("select in_report from scs_report_to_airline where scs_report_to_airline_id = 9942")).toInt(), 0);
    for (const char *table : {"scs_sale", "scs_sale_detail", "scs_tax", "scs_tax_detail", "scs_pay", "scs_sale_advanced"})
        EXPECT_EQ(rows(QLatin1String(table) + QStringLiteral(" where scs_sale_id = ") + goneId), 0) << table;
    // The kept sale must not lose its children: its four coupons are still there.
    EXPECT_EQ(rows(QStringLiteral("scs_sale_detail where scs_sale_id = ") + IDToStr(kept->GetID())), 4);
}

// A ticket with many coupons continues on a second blank that points to the first as its parent.
TEST_F(ScsSale, TheCouponsOfAMainSaleAndItsConjunctionComeOnceEach)
{
    std::unique_ptr<TpdSale> main = fullSale();
    main->Save();
    std::unique_ptr<TpdSale> conj(new TpdSale(session));
    // Copies the sale to the following blank, so 4412345678 becomes 4412345679, and brings along
    // its four coupons. main has to be saved before this, as its id is needed for the link below.
    conj->CopyAsNextBlank(main.get());
    conj->SetIsConj(1);
    conj->SetMainParentID(main->GetID());
    conj->Save();
    EXPECT_EQ(conj->Num(), 4412345679.0);
    EXPECT_EQ(conj->GetDetailList()->Count(), 4);
    // Gathers the coupons of both blanks, 4 and 4. A count above 8 would mean that a join repeats
    // rows.
    TpdSaleDetailList *all = main->ReloadDetailList();
    EXPECT_EQ(all->Count(), 8);
    EXPECT_EQ(main->MainChildren()->Count(), 1);
}

// Checks the codes that a sale works out from its operation, blank form, e-ticket flag and
// coupons. The sales are built in memory and not saved.
TEST_F(ScsSale, TheDerivedCodes)
{
    // Coupons are numbered from 1 and alternate: odd ones fly MSQ to FRA, even ones back. The list
    // {1, 1, 2} therefore ends with a type 2 coupon from MSQ to FRA.
    const auto make = [&](qint64 operation, qint64 type, int eTicket, const QList<int> &coupons) {
        auto s = std::make_unique<TpdSale>(session);
        s->SetTypeOperationID(id(operation));
        s->SetBsoTypeID(id(type));
        s->SetETicket(eTicket);
        int n = 0;
        for (int t : coupons) {
            ++n;
            addCoupon(s.get(), n, t, n % 2 ? Msq : Fra, n % 2 ? Fra : Msq);
        }
        return s;
    };
    // The shared books have no baggage form and no types 9855 and 9856, so this test adds them.
    // The transaction code depends on the form of the type: form 2 gives XSBM, form 3 MCOA.
    exec(QStringLiteral("INSERT INTO bso_form (ID, name) VALUES (2, 'Багажная квитанция')"));
    exec(QStringLiteral("INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) VALUES (9855, 'EBT/628', 5, 'EBT', 'Багаж', 2, '628')"));
    exec(QStringLiteral("INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) VALUES (9856, 'MCO/628', 6, 'MCO', 'MCO', 3, '628')"));
    // The check digit agrees with the remainder of coupon digit and number divided by 7:
    // 14412345678 = 7 * 2058906525 + 3. Coupon texts have four places: {1, 0} gives "FV" and two
    // blanks, and {1, 4, 4} on a refund gives "0110", a 1 for each type 4 coupon. Refund and
    // annulment go before the e-ticket flag in the transaction code.
    const struct
    {
        const char *what;
        std::function<QString()> got;
        const char *expected;
    } cases[] = {
        {"check digit 0 / 2105551234", [] { return QString::number(TpdSale::CheckDigit(0, 2105551234)); }, "3"},
        {"check digit 1 / 4412345678", [] { return QString::number(TpdSale::CheckDigit(1, 4412345678)); }, "3"},
        {"coupon use F,V", [&] { return make(OpSale, Type628, 0, {1, 0})->GetCouponUseInd(); }, "FV  "},
        {"coupon use of an annulment", [&] { return make(OpAnnul, Type628, 0, {1, 1})->GetCouponUseInd(); }, "    "},
        {"related coupons of a refund", [&] { return make(OpRefund, Type628, 0, {1, 4, 4})->GetRelatedCouponUseInd(); }, "0110"},
        {"related coupons of a sale", [&] { return make(OpSale, Type628, 0, {1, 4, 4})->GetRelatedCouponUseInd(); }, ""},
        {"e-ticket sale", [&] { return make(OpSale, Type628E, 1, {})->GetTransactionCode(); }, "TKTT"},
        {"annulment", [&] { return make(OpAnnul, Type628E, 1, {})->GetTransactionCode(); }, "CANX"},
        {"paper ticket", [&] { return make(OpSale, Type628, 0, {})->GetTransactionCode(); }, "TKTA"},
        {"baggage", [&] { return make(OpSale, 9855, 0, {})->GetTransactionCode(); }, "XSBM"},
        {"MCO", [&] { return make(OpSale, 9856, 0, {})->GetTransactionCode(); }, "MCOA"},
        {"refund", [&] { return make(OpRefund, Type628E, 1, {})->GetTransactionCode(); }, "RFND"},
        {"cyc type sale MCO", [&] { return QString::number(make(OpSale, 9856, 0, {})->GetCycType()); }, "3"},
        {"cyc type refund ticket", [&] { return QString::number(make(OpRefund, Type628, 0, {})->GetCycType()); }, "4"},
        {"cyc type annulment", [&] { return QString::number(make(OpAnnul, Type628, 0, {})->GetCycType()); }, "0"},
        {"route there and back", [&] { return make(OpSale, Type628, 0, {1, 1})->GetRouteText(); }, "MSQ-FRA-MSQ"},
        {"route with ARNK", [&] { return make(OpSale, Type628, 0, {1, 1, 2})->GetRouteText(); }, "MSQ-FRA-MSQ;FRA"},
        {"way of an annulment", [&] { return make(OpAnnul, Type628, 0, {1, 1})->Way(); }, "Аннулированный"},
        {"right align", [] { return TpdSale::RightAlign8(QStringLiteral("AB")); }, "      AB"},
        {"right align a long text", [] { return TpdSale::RightAlign8(QStringLiteral("0123456789")); }, "23456789"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(c.got(), QString::fromUtf8(c.expected)) << c.what;

    TpdSale sale(session);
    sale.SetOrigDist(QStringLiteral("MSQ-FRA-MSQ-LON-PAR"));
    // The first text has 19 characters and this one 20, the longest allowed, so neither causes a
    // message.
    sale.SetOrigDist(QStringLiteral("MSQ-FRA-MSQ-LON-PARI"));
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_EQ(sale.OrigDist().size(), 20);
    // With 21 characters the message quotes the full text, and the value is cut to its first 20.
    sale.SetOrigDist(QStringLiteral("MSQ-FRA-MSQ-LON-PARIS"));
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], QStringLiteral("Внимание! Введен некорректный маршрут!\r\nЗначение MSQ-FRA-MSQ-LON-PARIS "
                                         "превышает допустимую длину (Макс. 20)"));
    EXPECT_EQ(sale.OrigDist(), QStringLiteral("MSQ-FRA-MSQ-LON-PARI"));
    // a route of 3,000 airports is quoted by its first 100 characters
    QStringList airports;
    for (int i = 0; i < 3000; ++i)
        airports << QStringLiteral("MSQ");
    sale.SetOrigDist(airports.join(QLatin1Char('-')));
    ASSERT_EQ(notices.size(), 2);
    EXPECT_EQ(notices[1], QStringLiteral("Внимание! Введен некорректный маршрут!\r\nЗначение ")
                              + airports.join(QLatin1Char('-')).left(100) + QChar(0x2026)
                              + QStringLiteral(" превышает допустимую длину (Макс. 20)"));
    // Five airports with their hyphens make exactly 20 characters, so the cut falls after a
    // hyphen.
    EXPECT_EQ(sale.OrigDist(), QStringLiteral("MSQ-MSQ-MSQ-MSQ-MSQ-"));
    EXPECT_TRUE(sale.NumRegDatReg().isEmpty());
}

// Writes the fare in the words of the declared fare's currency, with a leading blank. The form of
// the unit follows the number: 1 takes "цент", 3 takes "цента", 50 takes "центов". A fare of 0
// gives an empty text.
TEST_F(ScsSale, TheDeclaredFareInWords)
{
    // The shared currency rows have no word forms, so they are added here together with the two
    // decimals that the cents need.
    exec(QStringLiteral("UPDATE currency SET round_to = 2, inword1 = 'евро', inword3 = 'евро', inword5 = 'евро', "
                        "inword1_100 = 'цент', inword3_100 = 'цента', inword5_100 = 'центов' WHERE currency_id = 9882"));
    const struct
    {
        double fare;
        const char *words;
    } cases[] = {
        {245.50, " ДВЕСТИ СОРОК ПЯТЬ ЕВРО. AND 50 ЦЕНТОВ"},
        {21.01, " ДВАДЦАТЬ ОДИН ЕВРО. AND 1 ЦЕНТ"},
        {1002.03, " ОДНА ТЫСЯЧА ДВА ЕВРО. AND 3 ЦЕНТА"},
        {0, ""},
    };
    for (const auto &c : cases) {
        TpdSale sale(session);
        sale.SetCurFareDeclID(id(Eur));
        sale.SetPsumFareDecl(c.fare);
        EXPECT_EQ(sale.SumInWorld(), QString::fromUtf8(c.words)) << c.fare;
        // The same text must be reachable by name through the Qt property, not just by calling the
        // method.
        EXPECT_EQ(sale.property("SumInWorld").toString(), QString::fromUtf8(c.words)) << c.fare;
    }
    // the payment currency's words are not the fare's
    TpdSale sale(session);
    // Just the payment currency is set, so there are no words to use and the result is empty
    // although the fare is 5.
    sale.SetCurFareID(id(Usd));
    sale.SetPsumFareDecl(5);
    EXPECT_EQ(sale.SumInWorld(), QString());
}

// Covers three ways to use a sale in memory: lists of an unsaved one, CopyDocument() and
// CopyFrom().
TEST_F(ScsSale, ListsAndCopies)
{
    TpdSale fresh(session);
    // A sale that was never stored cannot have child rows, so asking for its payments gives an
    // empty list without a query.
    const QStringList texts = statementsDuring([&] { EXPECT_EQ(fresh.GetPayList()->Count(), 0); });
    EXPECT_TRUE(texts.isEmpty());

    std::unique_ptr<TpdSale> source = fullSale();
    source->SetSabreNum(QStringLiteral("2105551234"));
    source->TicketStatus()->SetValueIndex(6);
    source->Save();
    // With this setting at 0 the copy does not take over the Sabre number of the source.
    SetConstValue(session, QStringLiteral("IS_TAKE_SABRE_NUM"), QStringLiteral("0"));
    TpdSale copy(session);
    copy.CopyDocument(source.get());
    EXPECT_TRUE(copy.SabreNum().isEmpty());
    // Status 6 becomes 3 in the copy. The lists of payments and coupons are copied, but the
    // passenger's name is not.
    EXPECT_EQ(copy.TicketStatus()->ValueIndex(), 3);
    EXPECT_EQ(copy.GetPayList()->Count(), 2);
    EXPECT_EQ(copy.GetDetailList()->Count(), 4);
    EXPECT_TRUE(copy.FioPass().isEmpty());
    // Set in memory just before the copy. With a report on the source, the same status 6 turns
    // into 4.
    source->SetReportID(id(Airline1));
    source->TicketStatus()->SetValueIndex(6);
    TpdSale inReport(session);
    inReport.CopyDocument(source.get());
    EXPECT_EQ(inReport.TicketStatus()->ValueIndex(), 4);

    source->SetDocID(id(4242));
    source->Save();
    TpdSale moved(session);
    // The copy has no document of its own, and the source keeps 4242 both in memory and in its
    // row.
    moved.CopyFrom(source.get(), true, true);
    EXPECT_TRUE(moved.DocID().isNull());
    EXPECT_EQ(source->DocID(), id(4242));
    EXPECT_EQ(value(QStringLiteral("select doc_id from scs_sale where scs_sale_id = ") + IDToStr(source->GetID())).toInt(), 4242);
}

// Tries Delete() against each obstacle: a refund certificate, a cashier report inside another
// report, and an imported sale. A refusal must leave all rows in place, so the row count is
// compared before and after.
TEST_F(ScsSale, DeleteRefusesFirstAndDeletesEverythingWhenAllowed)
{
    // Adds up the rows in the six sale tables. A saved fullSale() gives 1 + 4 + 3 + 2 + 2 + 1 =
    // 13.
    const auto childRows = [&](TObjectID saleId) {
        int n = 0;
        for (const char *table : {"scs_sale", "scs_sale_detail", "scs_tax", "scs_tax_detail", "scs_pay", "scs_sale_advanced"})
            n += rows(QLatin1String(table) + QStringLiteral(" where scs_sale_id = ") + IDToStr(saleId));
        return n;
    };
    TpdUserGroup *admin = addUser(QStringLiteral("ADMIN"));
    TpdUserGroup *admins = addGroup(QStringLiteral("ADMINISTRATORS"));
    // The right comes from the membership in ADMINISTRATORS; the clerk is left outside the group.
    addMembership(admins, admin);
    TpdUserGroup *clerk = addUser(QStringLiteral("CLERK"));
    const struct
    {
        const char *what;
        // Creates the obstacle for the stored sale; null stands for an imported sale, which the
        // loop marks itself.
        std::function<void(TObjectID)> prepare;
        TpdUserGroup *user;
        bool yes;
        // Empty when no error is expected. An administrator who answers No gets no error either,
        // but the sale stays.
        const char *refusal;
        bool deleted;
    } cases[] = {
        {"refund certificate",
         [&](TObjectID s) { exec(QStringLiteral("INSERT INTO scs_sp_spravka_line (scs_sp_spravka_line_id, scs_sale_bso_id) VALUES (")
                                 + QString::number(s.toInt() + 5) + QStringLiteral(", ") + IDToStr(s) + QStringLiteral(")")); },
         clerk, false,
         "По билету софрмирована справка на возврат. Удаление невозможно.\r\nСначала удалите документ справка на возврат.", false},
        {"cashier report in a report",
         [&](TObjectID s) { exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = 9942 where scs_sale_id = ") + IDToStr(s)); },
         clerk, false, "Удаление невозможно. Бланк принадлежит отчёту кассира.", false},
        {"imported, no administrator", nullptr, clerk, false,
         "Билет импортирован. Удаление 1 билета невозможно.\r\nУдалите весь отчет с билетами или обратитесь к администратору.",
         false},
        {"imported, administrator answers No", nullptr, admin, false, "", false},
        {"imported, administrator answers Yes", nullptr, admin, true, "", true},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TpdSale> s = fullSale();
        s->Save();
        const TObjectID saleId = s->GetID();
        // Counted before the obstacle is added and before the delete, for comparison with the rows
        // left afterwards.
        const int before = childRows(saleId);
        if (c.prepare)
            c.prepare(saleId);
        else
            exec(QStringLiteral("INSERT INTO sys_export_from (sys_export_from_id, id_to, table_name, rec_type) VALUES (")
                 + QString::number(saleId.toInt() + 7) + QStringLiteral(", ") + IDToStr(saleId) + QStringLiteral(", 'SCS_SALE', 0)"));
        // The user and the answer must be set before Delete(), which uses both to decide.
        ActiveUser() = c.user;
        answer = c.yes;
        EXPECT_EQ(failure([&] { s->Delete(); }), QString::fromUtf8(c.refusal)) << c.what;
        EXPECT_EQ(childRows(saleId), c.deleted ? 0 : before) << c.what;
    }
    // The list collects over the whole loop. Only the two administrator cases ask; the clerk is
    // refused without a question.
    EXPECT_EQ(questions.size(), 2);
}

} // namespace
