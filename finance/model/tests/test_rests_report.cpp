// The rests report built in memory from allocation money documents written by hand.
#include "finance_fixture.h"

#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_rep_money_rest.h>

#include <refbooks/sprstd_constants.h>

#include <core/model/fw_pick_object.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// BYN and USD; the own organisation 9301 "Своя" (its name reads in capitals) and the cash
// holder 9501 "Иванов".
const char *const RestRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2020-01-01', 9101, 2, 2.0, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9203, '2020-01-01', 9104, 2, 1.0, 1);
insert into people (id, name) values (9401, 'Иванов');
insert into employes (id, people_id, tabnum, kod) values (9501, 9401, '1', '1');
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
)";

// The ids must match the currency rows above. Both currencies round to two places, which the
// rounding test relies on.
constexpr qint64 RestUsd = 9101, RestByn = 9104;

// Writes money documents through the model itself, not with inserts, and reads the report back as
// lines of text.
class RestsReportTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        loadNamedTexts();
        exec(QString::fromUtf8(RestRows));
        SetNdeCurrencyID(session, id(RestByn));
    }

    // Stores one document with the fixed organisation and holder. The sign of the amount gives the
    // direction: positive is money in, negative money out. The defaults make a closed cash
    // document in BYN.
    void doc(double psumDoc, int typeOpl = 0, qint64 currency = RestByn, int status = FlowStatus::Closed,
             TDateTime dat = TDateTime())
    {
        std::unique_ptr<TpdFinMoneyDoc2> d(new TpdFinMoneyDoc2(session));
        // Index 0 is cash ("касса"), 1 the bank ("банк") and 2 a set-off, which the report leaves
        // out.
        d->TypeOpl()->SetValueIndex(typeOpl);
        d->SetStatus(status);
        // A null date stands for 10 January 2026, so a test names a date only when it matters.
        d->SetDat(dat.isNull() ? day(10, 1, 2026) : dat);
        d->SetCurrencyId(id(currency));
        d->SetOrgSobstvID(id(9301));
        d->SetMolTgtId(id(9501));
        // The amount itself is kept without a sign, and only the document's own amount below
        // carries the direction.
        d->SetPsum(std::abs(psumDoc));
        d->SetPsumDoc(psumDoc);
        d->SetModified(true);
        d->Save();
    }
    // Number, organisation and holder, kind, currency and rest of every row, in order.
    QStringList rows(TDateTime dat)
    {
        std::unique_ptr<TpdFinRepMoneyRestList> report(TpdFinRepMoneyRestList::CreateByDate(session, dat));
        QStringList out;
        for (int i = 0; i < report->Count(); ++i) {
            TpdFinRepMoneyRest *r = report->GetItem(i);
            // Each arg call fills the lowest markers still free, so the order of the calls is the
            // order of the columns.
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(r->GetID().toInt())
                       .arg(r->Org(), r->TypeOpl())
                       .arg(r->CurrencyID().toInt())
                       .arg(r->PSum());
        }
        return out;
    }
};

} // namespace

TEST_F(RestsReportTest, ADateBeforeEveryDocumentGivesAnEmptyReport)
{
    doc(100);
    // One day before the default date, so the document exists but lies in the future of the
    // report. No total row is made either.
    EXPECT_TRUE(rows(day(9, 1, 2026)).isEmpty());
}

TEST_F(RestsReportTest, OneHoldersMoneyInAndOutGivesOneRowAndItsTotal)
{
    doc(100);
    doc(-30);
    // 100 - 30 = 70. The total is numbered after the detail row but listed first, as its name
    // begins with a space and sorts before the letters.
    const QStringList expected {QStringLiteral("2| ИТОГО||9104|70"), QStringLiteral("1|СВОЯ Иванов|касса|9104|70")};
    EXPECT_EQ(rows(day(10, 1, 2026)), expected);
    // Documents in work and set-offs change nothing.
    doc(5, 0, RestByn, FlowStatus::InWork);
    // Index 2 is a set-off. Neither it nor the document in work above may move the 70.
    doc(7, 2);
    EXPECT_EQ(rows(day(10, 1, 2026)), expected);
}

TEST_F(RestsReportTest, EachCurrencyGetsItsTotalAndRowsSortByOrganisationThenCurrency)
{
    doc(100);
    doc(20, 0, RestUsd);
    doc(40, 1);
    // Dated after the 15th, the day of the report, so this 5 must be missing from the BYN total.
    doc(5, 0, RestByn, FlowStatus::Closed, day(20, 1, 2026));
    // BYN gives 100 in cash + 40 at the bank = 140, USD its own 20. The three detail rows take the
    // numbers 1 to 3, the totals 4 and 5.
    const QStringList expected {
        QStringLiteral("4| ИТОГО||9101|20"),
        QStringLiteral("5| ИТОГО||9104|140"),
        QStringLiteral("1|СВОЯ Иванов|касса|9101|20"),
        QStringLiteral("2|СВОЯ Иванов|касса|9104|100"),
        QStringLiteral("3|СВОЯ Иванов|банк|9104|40"),
    };
    EXPECT_EQ(rows(day(15, 1, 2026)), expected);
}

TEST_F(RestsReportTest, TheRestIsRoundedByItsCurrencyOutsideLoading)
{
    std::unique_ptr<TpdFinRepMoneyRestList> list(new TpdFinRepMoneyRestList(session));
    auto *row = new TpdFinRepMoneyRest(list.get());
    // The currency has to be set before the amount, since the rounding takes its places from it:
    // two for BYN.
    row->SetCurrencyID(id(RestByn));
    row->SetPSum(70.004);
    EXPECT_EQ(row->PSum(), 70);
    // While a row is loading the amount is kept exactly as given, so 70.004 is not cut to 70.
    row->SetLoading(true);
    row->SetPSum(70.004);
    EXPECT_EQ(row->PSum(), 70.004);
}
