// Sale calculations, sale checks and putting a sale into a report, on Firebird: the fare by the
// kind of blank, the setters' refusals and change-log entries, the number checks over the B2
// prefix book, the payment sum within the divergence, payment lines and coupons, and every
// step of the report.
#include "sales_fixture.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_typebso_num.h>
#include <sales/model/scs_settings.h>
#include <sales/model/scs_report_hooks.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_report.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <flow/flow_doc.h>
#include <flow/flow_factory.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <memory>

using namespace zelmar::testing;

// A namespace of its own: the unity batches of the test program join several test sources.
namespace scs_sale_calc_test {

// These ids repeat the literal keys in CalcRows below, so a changed number has to be changed in
// both places. Rows that have no constant here, such as the tax kinds 9807 and 9809, are used by
// their bare ids in the tests.
constexpr qint64 PayCard = 9701, PayInvoice = 9702, PayExchange = 9703, PayPt = 9704;
constexpr qint64 Byn = 9706;
constexpr qint64 TypeBag = 9855, TypeOther = 9856;
constexpr qint64 ProcLogged = 9761, ProcQuiet = 9762;
constexpr qint64 Kassir = 9771, OtherKassir = 9772;
constexpr qint64 Cashier = 9793, Till = 9792;

// The rows run in array order after the rows of the base fixture: the till 9792 comes before the
// employee 9793 that names it, and both come before the report 9771. The rates date from 1 March,
// so a sale of 10 March takes 3.0 for currency 9881 and 3.3 for 9882. Blank type 9856 has no
// form_bso_id on purpose, which gives the tests a blank of no known kind. Report 9772 has neither
// till nor cashier.
const char *const CalcRows[] = {
    "UPDATE currency SET round_to = 2 WHERE currency_id IN (9881, 9882)",
    "INSERT INTO currency (currency_id, kod, name, nde, round_to) VALUES (9706, 'BYN', 'Белорусский рубль', 'Н', 2)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9707, '2026-03-01', 9881, 2, 3.0, 1)",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9708, '2026-03-01', 9882, 2, 3.3, 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, type_add_inf) VALUES (9701, 'CC', 'CC', 2, 'Карта', 1, 3)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, is_create_invoice) VALUES (9702, 'IN', 'IN', 3, 'Счёт', 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9703, 'EX', 'EX', 4, 'Обмен')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9704, 'PT', 'PT', 5, 'Терминал', 1)",
    "INSERT INTO bso_form (ID, name) VALUES (2, 'Багажная квитанция')",
    "INSERT INTO scs_type_tax (ID, kod, short_name, code, name, analitic) VALUES (9807, 'ZZ', 'ZZ', 8, 'Сбор вида 3', '3')",
    "INSERT INTO scs_type_tax (ID, kod, short_name, code, name, analitic) VALUES (9809, 'RI', 'RI', 10, 'Сбор вида 2', '2')",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) VALUES (9855, 'BAG/628', 5, 'BAG', 'Белавиа (B2), багаж', 2, '628')",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, kod_avia) VALUES (9856, 'OTH/628', 6, 'OTH', 'Белавиа (B2), прочее', '628')",
    "INSERT INTO flow_process_in (id, kod, name, is_loged) VALUES (9761, 'LOGGED', 'Продажа с журналом', 1)",
    "INSERT INTO flow_process_in (id, kod, name, is_loged) VALUES (9762, 'QUIET', 'Продажа без журнала', 0)",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9792, 'Касса 1', 9884)",
    "INSERT INTO employes (id, kod, pdr_id, is_mol) VALUES (9793, 'K1', 9792, 1)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, pdr_id, mol_id, in_report, kol_bso, dat_begin, status) VALUES (9771, 9884, 9792, 9793, 0, 0, '2026-03-10', 1)",
    "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, in_report, kol_bso, dat_begin, status) VALUES (9772, 9884, 0, 0, '2026-03-10', 1)",
};

// Adds payment kinds, rates, baggage blanks, processes and two open reports to the sales fixture,
// and collects the notices that the code under test would otherwise show. The helpers build sales
// in memory; nothing of them reaches the database until a test saves the sale or a setter writes
// by itself.
class ScsSaleCalc : public SalesTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first, because the inserts and the session settings below
        // work on the session it prepares.
        SalesTest::SetUp();
        RegisterSalesReportsClasses();
        for (const char *sql : CalcRows)
            exec(QString::fromUtf8(sql));
        // Accounting amounts are in BYN while EUR is the base currency. The working date equals
        // the date that sale() gives, so the report step refuses a sale only when a test moves its
        // date.
        SetNdeCurrencyID(session, id(Byn));
        SetBaseCurrencyID(session, id(Eur));
        SetDateWork(session, day(10, 3, 2026));
        // The handler captures this fixture object, so the previous one is kept and has to be put
        // back before the object goes away.
        m_oldInfo = SetShowInfoHandler([this](const QString &text) { notices << text; });
    }
    void TearDown() override
    {
        // Restored before the base tear-down, so that no notice raised from there on reaches the
        // list of a fixture that is being destroyed.
        SetShowInfoHandler(m_oldInfo);
        SalesTest::TearDown();
    }

    // A B2 sale of the blank type in EUR on 10 March 2026.
    std::unique_ptr<TpdSale> sale(qint64 type = Type628, qint64 operation = OpSale, TPDClass cls = nullptr)
    {
        // The object is created through its meta-object, so a test can ask for a derived class
        // such as TpdSaleSP and still use this helper. The cast is unchecked: cls has to be
        // TpdSale or a class derived from it.
        std::unique_ptr<TpdSale> s(static_cast<TpdSale *>(TPDObject::Create(cls ? cls : &TpdSale::staticMetaObject, session)));
        s->SetKodAvia(QStringLiteral("628"));
        s->SetBsoTypeID(id(type));
        s->SetTypeOperationID(id(operation));
        s->SetDat(day(10, 3, 2026));
        // Declared fare and payment currency are both EUR here, so a test that needs a conversion
        // sets another currency or a rate itself.
        s->SetCurFareDeclID(id(Eur));
        s->SetCurFareID(id(Eur));
        return s;
    }
    // Adds a tax line in EUR to the list of the sale and returns it for further changes; the
    // caller does not own the pointer. With pd = 1 the tax counts as paid earlier and stays out of
    // the total.
    static TpdTax *tax(TpdSale *s, qint64 type, double sum, int pd = 0)
    {
        auto *t = static_cast<TpdTax *>(s->GetTaxList()->AddNew());
        t->SetTypeTaxID(id(type));
        t->SetPD(pd);
        t->SetCurrencyID(id(Eur));
        t->SetPSum(sum);
        return t;
    }
    // Adds a payment line to the list of the sale, which keeps it; the returned pointer is only
    // for further changes. The sum is in the currency of the line, which may differ from that of
    // the sale.
    static TpdPay *pay(TpdSale *s, qint64 type, double sum, qint64 currency = Eur)
    {
        auto *p = static_cast<TpdPay *>(s->GetPayList()->AddNew());
        p->SetScsTypePayID(id(type));
        p->SetCurrencyID(id(currency));
        p->SetPsum(sum);
        return p;
    }
    // Adds a coupon with the given number and kind index. The default kind 1 counts as usable,
    // while the tests use kinds 0 and 5 for coupons that do not.
    static TpdSaleDetail *coupon(TpdSale *s, int num, int type = 1)
    {
        auto *c = static_cast<TpdSaleDetail *>(s->GetDetailList()->AddNew());
        c->SetNumCoup(num);
        c->TypeCoupon()->SetValueIndex(type);
        return c;
    }
    // Counts the change-log rows in the database, not in the object. Tests compare the count
    // before and after a step, because saving a sale may already have logged something.
    int logRows(TpdSale *s)
    {
        return value(QStringLiteral("select count(*) from flow_doc_log where doc_id = ") + IDToStr(s->GetID())).toInt();
    }
    // Takes the entry with the highest id, so it sees the last of several entries written by one
    // change. The text begins with a first line that the tests do not compare: everything up to
    // and including the first CRLF is cut off.
    QString lastLog(TpdSale *s)
    {
        const QString info = value(QStringLiteral("select first 1 info from flow_doc_log where doc_id = ")
                                   + IDToStr(s->GetID()) + QStringLiteral(" order by flow_doc_log_id desc"))
                                 .toString();
        return info.mid(info.indexOf(QStringLiteral("\r\n")) + 2);
    }

    // Texts of the information messages in the order they came. Tests that check it clear it
    // first, since earlier steps may have added to it.
    QStringList notices;

private:
    TShowInfoHandler m_oldInfo;
};

// --- calculations --------------------------------------------------------------------------------

TEST_F(ScsSaleCalc, TheFareFollowsTheKindOfBlank)
{
    const struct
    {
        const char *what;
        qint64 type;
        double decl, kurs, rd, piece, weight, rate;
        double fare;
    } cases[] = {
        {"passenger blank", Type628, 100, 2.5, 10, 0, 0, 0, 225},
        {"baggage by weight", TypeBag, 0, 1, 0, 0, 12, 3, 36},
        {"baggage by pieces first", TypeBag, 0, 2, 0, 2, 12, 3, 12},
        {"no kind keeps the fare", TypeOther, 100, 2.5, 10, 0, 0, 0, 77},
    };
    // Worked through: 100 × 2.5 less the discount of 10 percent is 225; 12 of weight at rate 3 is
    // 36; with both pieces and weight given the pieces win, 2 × 3 × 2 = 12; a blank without a kind
    // keeps the 77 set by hand.
    for (const auto &c : cases) {
        auto s = sale(c.type);
        tax(s.get(), 9801, 20);     // unpaid
        tax(s.get(), 9802, 5, 1);   // paid earlier
        // A fare that no formula gives: it has to be overwritten in the first three cases and
        // survive in the last one.
        s->SetPsumFare(77);
        s->SetRD(c.rd);
        s->SetRate(c.rate);
        s->SetExcessPiece(c.piece);
        s->SetExcessWeight(c.weight);
        s->SetKursFare(c.kurs);
        s->SetPsumFareDecl(c.decl);
        // For the passenger blank the total is 225 + 20 × 2.5 = 275. The tax of 5 paid earlier
        // would make it 287.5 if it were counted.
        EXPECT_DOUBLE_EQ(s->PsumFare(), c.fare) << c.what;
        // The taxes in the fare currency take the fare rate.
        EXPECT_DOUBLE_EQ(s->PsumTotal(), c.fare + 20 * c.kurs) << c.what;
        EXPECT_DOUBLE_EQ(s->PsumTotalReadOnly(), c.fare + 20 * c.kurs) << c.what;
    }
    // A zero rate given to the setter turns into 1, so a sale without a rate converts one to one
    // instead of losing its fare. A zero that comes from a stored row is kept, as the loading test
    // below shows.
    auto s = sale();
    s->SetKursFare(0);
    EXPECT_DOUBLE_EQ(s->KursFare(), 1);
}

// Follows one sale from commission to cashier sums. The expected numbers build on each other, so
// the order of the steps matters: the commission is taken from the fare of 200, the taxes are
// added to it, and the cashier sums use the total that results.
TEST_F(ScsSaleCalc, CommissionTaxColumnsAndTheKassirSigns)
{
    auto s = sale();
    s->SetPsumFareDecl(200);
    s->SetCom(5);
    EXPECT_DOUBLE_EQ(s->PsumCom(), 10);
    // The refusal comes after the field has taken the value: the percentage stays 150 while the
    // commission sum keeps the 10 of the last accepted one. A caller that catches the error
    // therefore has to set a valid percentage again.
    EXPECT_EQ(failure([&] { s->SetCom(150); }), QStringLiteral("Проценты не могут быть больше суммы от сделки"));
    EXPECT_DOUBLE_EQ(s->Com(), 150);
    EXPECT_DOUBLE_EQ(s->PsumCom(), 10);

    // ZZ is of kind three (in the total only), YR of kind five, US of kind one.
    tax(s.get(), 9803, 7.25);
    tax(s.get(), 9802, 3);
    // Two steps: Recalc brings the total up to date and RecalcTaxSums the tax columns. Both run
    // again after each change to the tax list, before the results are read.
    s->Recalc(false);
    s->RecalcTaxSums();
    // The columns are copied before the tax of kind three arrives, so that the checks below can
    // show it moves the total from 210.25 to 250.25 and none of the columns.
    const double columns[] = {s->Tax1(), s->Tax2(), s->TaxOther(), s->PsumTax()};
    EXPECT_DOUBLE_EQ(s->PsumTotal(), 210.25);
    tax(s.get(), 9807, 40);
    s->Recalc(false);
    s->RecalcTaxSums();
    EXPECT_DOUBLE_EQ(s->PsumTotal(), 250.25);
    EXPECT_DOUBLE_EQ(columns[0], 7.25);
    EXPECT_DOUBLE_EQ(columns[2], 3);
    EXPECT_DOUBLE_EQ(columns[3], 10.25);
    EXPECT_DOUBLE_EQ(s->Tax1(), columns[0]);
    EXPECT_DOUBLE_EQ(s->Tax2(), columns[1]);
    EXPECT_DOUBLE_EQ(s->TaxOther(), columns[2]);
    EXPECT_DOUBLE_EQ(s->PsumTax(), columns[3]);
    // The accounting currency is BYN, so 7.25 EUR at the rate of 3.3 gives 23.925.
    EXPECT_DOUBLE_EQ(s->GetOneTaxInNde(), 7.25 * 3.3);
    EXPECT_DOUBLE_EQ(s->StoreTax1(), 7.25);

    // Ten percent of the fare of 200 is 20, so the cashier has to collect 250.25 − 20 = 230.25.
    // The commission is taken from the fare alone, not from the total with taxes.
    s->SetCom(10);
    EXPECT_DOUBLE_EQ(s->SumToPayKassir(), 250.25 - 20);
    // A refund turns the sign of both cashier sums and leaves their size alone, so the commission
    // still reduces what is paid out.
    s->SetTypeOperationID(id(OpRefund));
    EXPECT_DOUBLE_EQ(s->PSumTotalKassir(), -250.25);
    EXPECT_DOUBLE_EQ(s->SumToPayKassir(), -(250.25 - 20));
}

// The StoreTax methods work out a column from the tax lines, put it into the sale and return it.
// The point of the test is what they leave alone: the total, the tax sum and the change log, even
// though the process of this sale is a logged one.
TEST_F(ScsSaleCalc, TheSettlementImportStoresTheTaxColumnsWithoutSideEffects)
{
    // US of kind one, RI of kind two, YR of kind five.
    auto s = sale();
    s->SetFlowProcessInID(id(ProcLogged));
    s->SetPsumFareDecl(100);
    tax(s.get(), 9803, 7.25);
    tax(s.get(), 9809, 4.5);
    tax(s.get(), 9802, 3);
    s->Recalc(false);
    s->RecalcTaxSums();
    s->Save();
    // The later comparisons rest on this sum, 7.25 + 4.5 + 3, so the test stops here if it is
    // wrong.
    ASSERT_DOUBLE_EQ(s->PsumTax(), 14.75);
    // The stored columns went astray; the loaded sale keeps them as stored.
    exec(QStringLiteral("update scs_sale set tax_1 = 0, tax_2 = 0, tax_3 = 99 where scs_sale_id = ") + IDToStr(s->GetID()));
    std::unique_ptr<TpdSale> loaded(load<TpdSale>(s->GetID().toInt()));
    // Totals and log count are taken before the first StoreTax call; taken later they could not
    // show a side effect.
    const double total = loaded->PsumTotal(), psumTax = loaded->PsumTax();
    const int logged = logRows(loaded.get());
    EXPECT_DOUBLE_EQ(loaded->TaxOther(), 99);
    EXPECT_DOUBLE_EQ(loaded->StoreTax1(), 7.25);
    EXPECT_DOUBLE_EQ(loaded->StoreTax2(), 4.5);
    EXPECT_DOUBLE_EQ(loaded->StoreTaxOther(), 3);
    EXPECT_DOUBLE_EQ(loaded->Tax1(), 7.25);
    EXPECT_DOUBLE_EQ(loaded->Tax2(), 4.5);
    EXPECT_DOUBLE_EQ(loaded->TaxOther(), 3);
    EXPECT_DOUBLE_EQ(loaded->PsumTotal(), total);
    EXPECT_DOUBLE_EQ(loaded->PsumTax(), psumTax);
    EXPECT_EQ(logRows(loaded.get()), logged);
    // The corrected columns live only in the object until this save; the query then reads the 3
    // that replaced the stored 99.
    loaded->Save();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select tax_3 from scs_sale where scs_sale_id = ") + IDToStr(s->GetID())).toDouble(), 3);
}

// Changing the payment currency of a sale also converts its payment lines and tells its tax lines.
// Once a payment line carries a check number the change is refused as a whole, since the printed
// check names the old currency.
TEST_F(ScsSaleCalc, ThePaymentCurrencyChangesOnlyWithoutAPrintedCheck)
{
    for (bool printed : {true, false}) {
        auto s = sale();
        s->SetFlowProcessInID(id(ProcLogged));
        s->SetCurFareID(id(Usd));
        s->SetPsumFareDecl(100);
        tax(s.get(), 9801, 10)->SetCurrencyID(id(Usd));
        TpdPay *card = pay(s.get(), PayCard, 110, Usd);
        // A check number of 0 means that nothing has been printed, so this one value decides
        // between the two runs.
        card->SetNumCheck(printed ? 17 : 0);
        s->Save();
        const int logs = logRows(s.get());
        const QString error = failure([&] { s->SetCurFareID(id(Eur)); });
        if (printed) {
            EXPECT_EQ(error, QStringLiteral("Изменение невозможно. Напечатан чек!"));
            // After a refusal the sale, its payment line and the log all have to be as they were;
            // a half-made change would leave sale and payment in different currencies.
            EXPECT_EQ(s->CurFareID(), id(Usd));
            EXPECT_EQ(card->CurrencyID(), id(Usd));
            EXPECT_EQ(logRows(s.get()), logs);
            continue;
        }
        EXPECT_EQ(error, QString());
        EXPECT_EQ(s->CurFareID(), id(Eur));
        EXPECT_EQ(card->CurrencyID(), id(Eur));
        EXPECT_EQ(s->GetTaxList()->GetItem(0)->CurFareID(), id(Eur));
        EXPECT_DOUBLE_EQ(s->Course(), 3.3);
        // No save follows the setter, so finding the new currency in the table proves that the
        // setter writes the payment lines itself. The course of 3.3 checked above is the EUR rate
        // of 1 March.
        EXPECT_EQ(value(QStringLiteral("select currency_id from scs_pay where scs_sale_id = ") + IDToStr(s->GetID())).toLongLong(),
                  Eur);
        EXPECT_EQ(lastLog(s.get()), QStringLiteral("Вал. оплаты на EUR"));
    }
}

// Two rules of the setters: weight and pieces exclude each other only while excess entry is on,
// and a change of the declared fare is logged only if the process of the sale is a logged one.
TEST_F(ScsSaleCalc, ExcessValuesAndTheChangeLog)
{
    auto bag = sale(TypeBag);
    bag->SetExcessEntry(true);
    bag->SetExcessWeight(12);
    EXPECT_EQ(failure([&] { bag->SetExcessPiece(2); }), QStringLiteral("Должен быть введён только вес или только места!"));
    // As with the commission, the value is already in the field when the refusal is thrown.
    EXPECT_DOUBLE_EQ(bag->ExcessPiece(), 2);
    bag->SetExcessEntry(false);
    EXPECT_EQ(failure([&] { bag->SetExcessPiece(3); }), QString());

    for (qint64 process : {ProcLogged, ProcQuiet}) {
        auto s = sale();
        s->SetFlowProcessInID(id(process));
        s->SetPsumFareDecl(100);
        s->Save();
        // Counted after the save, so rows written by creating and saving the sale do not enter the
        // difference.
        const int before = logRows(s.get());
        s->SetPsumFareDecl(120);
        // The fare in the payment currency follows and logs its own change first.
        EXPECT_EQ(logRows(s.get()), before + (process == ProcLogged ? 2 : 0));
        if (process == ProcLogged) {
            EXPECT_EQ(lastLog(s.get()), QStringLiteral("Тариф с 100 на 120"));
            EXPECT_EQ(value(QStringLiteral("select first 1 condition || '/' || change_type || '/' || status from flow_doc_log "
                                           "where doc_id = ") + IDToStr(s->GetID()) + QStringLiteral(" order by flow_doc_log_id desc")).toString(),
                      QStringLiteral("Редактирование/1/1"));
        }
    }
}

// The row is inserted directly with values that contradict each other: a fare that does not follow
// from the declared 100, a zero rate, and a commission of 150 percent that the setter would
// refuse. If loading went through the usual recalculation or checks, at least one of them would
// change or throw.
TEST_F(ScsSaleCalc, LoadingAStoredSaleKeepsEverySumAndRate)
{
    exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, kod_avia, bso_type_id, type_operation_id, cur_fare_id, cur_fare_decl_id, "
                        "dat, psum_fare_decl, kurs_fare, psum_fare, psum_total, psum_com, com, course, rd) VALUES "
                        "(9799, '628', 9853, 9861, 9882, 9881, '2026-03-10', 100, 0, 33.333, 50.555, 7.777, 150, 9.99, 10)"));
    auto s = load<TpdSale>(9799);
    EXPECT_DOUBLE_EQ(s->PsumFare(), 33.333);
    EXPECT_DOUBLE_EQ(s->PsumTotal(), 50.555);
    EXPECT_DOUBLE_EQ(s->PsumCom(), 7.777);
    EXPECT_DOUBLE_EQ(s->Com(), 150);
    EXPECT_DOUBLE_EQ(s->KursFare(), 0);
    EXPECT_DOUBLE_EQ(s->Course(), 9.99);
    EXPECT_DOUBLE_EQ(s->RD(), 10);
}

// --- checks -------------------------------------------------------------------------------------

TEST_F(ScsSaleCalc, NumberChecksOverTheB2PrefixBook)
{
    const QString wrong = QStringLiteral("Номера в билете заполнены некорректно\r\n");
    const struct
    {
        const char *what;
        const char *sabre;
        // The blank number is a double; ten-digit whole numbers are held exactly, so comparing
        // 4412345678 with 4412345679 is reliable.
        double num;
        int eTicket;
        qint64 type;
        int check; // 0 CheckNumbers, 1 CheckSabreNum, 2 DetectBsoType by ticket, 3 by blank
        QString error;
        // Zero stands for an empty blank type. It is expected where detection fails, even if the
        // sale had a type before: a failed detection clears the type instead of keeping the old
        // one.
        qint64 typeAfter;
    } cases[] = {
        {"e-ticket", "2105551234", 0, 1, Type628E, 0, QString(), Type628E},
        {"not a ticket prefix", "9105551234", 0, 1, Type628E, 0, wrong + QStringLiteral("9105551234 не может быть номером билета."), Type628E},
        {"paper ticket and blank differ", "4412345678", 4412345679, 0, Type628, 0, wrong + QStringLiteral("Номера должны совпадать."), Type628},
        {"paper ticket and blank agree", "4412345678", 4412345678, 0, Type628, 0, QString(), Type628},
        {"a leading blank is trimmed", " 4412345678", 4412345678, 0, Type628, 0, QString(), Type628},
        {"wrong blank type", "2105551234", 0, 1, Type628, 0, QStringLiteral("Тип бланка заполнен некорректно."), Type628},
        {"paper number as e-ticket", "4412345678", 4412345678, 1, Type628, 0, QStringLiteral("Тип бланка заполнен некорректно."), Type628},
        {"length", "21055512345", 0, 1, Type628E, 1, QStringLiteral("Длина номера билета должна быть равна 10 символов."), Type628E},
        {"length fits", "2105551234", 0, 1, Type628E, 1, QString(), Type628E},
        {"e-ticket rows only for e-tickets", "2105551234", 0, 0, Type628, 1, QStringLiteral("Не найден тип БСО для указанного номера билета."), Type628},
        {"detected by ticket", "2105551234", 0, 1, 0, 2, QString(), Type628E},
        {"paper ticket not detected as e-ticket", "2105551234", 0, 0, Type628E, 2, QStringLiteral("Не найден тип БСО для указанного номера билета."), 0},
        {"detected by blank", "", 4412345678, 0, 0, 3, QString(), Type628},
        {"prefix longer than the number", "4", 4, 0, 0, 3, QStringLiteral("Не найден тип БСО для указанного номера билета."), 0},
    };
    for (const auto &c : cases) {
        auto s = sale(c.type);
        s->SetETicket(c.eTicket);
        s->SetSabreNum(QString::fromLatin1(c.sabre));
        s->SetNum(c.num);
        // The helper has already set an id made from 0; an empty id replaces it, so that detection
        // starts from a sale without a blank type.
        if (c.type == 0)
            s->SetBsoTypeID(TObjectID());
        // Given again after the type, so that each case starts its checks with the same airline
        // code; the last check of the loop wants it unchanged afterwards.
        s->SetKodAvia(QStringLiteral("628"));
        const QString error = failure([&] {
            switch (c.check) {
            case 0:
                s->CheckNumbers();
                break;
            case 1:
                s->CheckSabreNum();
                break;
            default:
                s->DetectBsoType(c.check == 3);
            }
        });
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(s->BsoTypeID(), c.typeAfter ? id(c.typeAfter) : TObjectID()) << c.what;
        EXPECT_EQ(s->KodAvia(), QStringLiteral("628")) << c.what;
    }
    // The airline's book only: LH's "21" prefix is not among B2's rows.
    auto s = sale();
    // The blank number 4412345678 falls under a prefix of the paper type. The number therefore
    // fits Type628 and stops fitting once the sale claims to be an e-ticket blank.
    EXPECT_EQ(s->GetNumberPrefixes()->Count(), 2);
    s->SetNum(4412345678);
    EXPECT_TRUE(s->CheckBlankNumberType());
    s->SetBsoTypeID(id(Type628E));
    EXPECT_FALSE(s->CheckBlankNumberType());
}

// The duplicate search reads saved sales. The second sale is never saved, so it finds the first
// while the first finds nothing, which also shows that a sale does not count itself.
TEST_F(ScsSaleCalc, DuplicatesOfTicketAndBlank)
{
    auto first = sale(Type628E);
    first->SetETicket(1);
    first->SetSabreNum(QStringLiteral("2105551234"));
    first->SetNum(4412345678);
    first->Save();
    auto second = sale(Type628E);
    second->SetETicket(1);
    second->SetSabreNum(QStringLiteral("2105551234"));
    second->SetNum(4412345678);
    EXPECT_TRUE(second->ExistsSabreNum());
    EXPECT_TRUE(second->ExistsDuplicate());
    EXPECT_FALSE(first->ExistsSabreNum());
    EXPECT_FALSE(first->ExistsDuplicate());
    // An annulment repeats the ticket number of the sale it cancels, so it is not reported as a
    // duplicate although the first sale still holds the number.
    second->SetTypeOperationID(id(OpAnnul));
    EXPECT_FALSE(second->ExistsSabreNum());
    second->SetSabreNum(QStringLiteral("2460000000"));
    first->SetSabreNum(QStringLiteral("2460000000"));
    first->SetTypeOperationID(id(OpAnnul));
    first->Save();
    EXPECT_FALSE(second->ExistsSabreNum());
    second->SetNum(0);
    EXPECT_FALSE(second->ExistsDuplicate());
}

// With a divergence row for the currency the payments may differ from the total by up to that
// amount. With no row at all there is no notice; with rows for other currencies only, the missing
// one is announced and the sums have to be equal.
TEST_F(ScsSaleCalc, ThePaymentSumWithinTheDivergence)
{
    const struct
    {
        const char *what;
        bool row, otherRow;
        double total;
        QList<double> pays;
        QString error;
        bool notice;
    } cases[] = {
        {"within", true, false, 100.00, {99.96}, QString(), false},
        {"beyond", true, false, 100.00, {99.90}, QStringLiteral("Отклонение (0.1 EUR) превышает установленное значение (0.05 EUR)"), false},
        {"exactly the divergence", true, false, 100.01, {50, 49.96}, QString(), false},
        {"no row, not in use", false, false, 100.00, {100.00}, QString(), false},
        {"no row, in use, equal", false, true, 100.00, {60.10, 39.90}, QString(), true},
        {"no row, in use, unequal", false, true, 100.00, {99.99}, QStringLiteral("Сумма оплаты не равна итоговой"), true},
    };
    for (const auto &c : cases) {
        // Each case sets up its own rows, because a row left over for either currency would move
        // the next case to another branch.
        exec(QStringLiteral("delete from scs_divergence"));
        if (c.row)
            exec(QStringLiteral("INSERT INTO scs_divergence (scs_divergence_id, currency_id, divergence, round_to) VALUES (9781, 9882, 0.05, 2)"));
        if (c.otherRow)
            exec(QStringLiteral("INSERT INTO scs_divergence (scs_divergence_id, currency_id, divergence, round_to) VALUES (9782, 9881, 0.05, 2)"));
        notices.clear();
        auto s = sale();
        // The total is set directly, without fare or taxes, so that nothing but the payments
        // decides the result.
        s->SetPsumTotal(c.total);
        for (double p : c.pays)
            pay(s.get(), PayCash, p);
        EXPECT_EQ(failure([&] { s->CheckPaySum(); }), c.error) << c.what;
        EXPECT_EQ(notices, c.notice ? QStringList {QStringLiteral("Для валюты EUR не настроено максимальное отклонение")}
                                    : QStringList())
            << c.what;
    }
    // Payments in another currency are not compared.
    auto s = sale();
    // A payment of 10 USD against 100 EUR raises no error: sums in different currencies say
    // nothing about each other without a rate.
    s->SetPsumTotal(100);
    pay(s.get(), PayCash, 10, Usd);
    EXPECT_EQ(failure([&] { s->CheckPaySum(); }), QString());
}

// Goes from the line and coupon checks to the check number. An annulment needs no payment, other
// sales need a payment line and at least one usable coupon, and no coupon may have a flight before
// the day of sale.
TEST_F(ScsSaleCalc, PaymentLinesCouponsAndTheFiscalCheck)
{
    auto annul = sale(Type628, OpAnnul);
    coupon(annul.get(), 1);
    EXPECT_EQ(failure([&] { annul->CheckPaysAndCoupons(); }), QString());
    auto unpaid = sale();
    coupon(unpaid.get(), 1);
    EXPECT_EQ(failure([&] { unpaid->CheckPaysAndCoupons(); }), QStringLiteral("\r\nЛинии оплаты заполнены не верно."));

    auto voided = sale();
    pay(voided.get(), PayCash, 10);
    coupon(voided.get(), 1, 0);
    coupon(voided.get(), 2, 5);
    EXPECT_FALSE(voided->HasUsableCoupon());
    EXPECT_EQ(failure([&] { voided->CheckPaysAndCoupons(); }), QStringLiteral("\r\nНеобходимо заполнить хотя бы один купон."));

    auto early = sale();
    pay(early.get(), PayCash, 10);
    // The early flight sits on coupon 2 while coupon 1 flies after the sale, so a check that
    // looked only at the coupon numbered 1 would miss it.
    coupon(early.get(), 2)->SetDateOrig(day(9, 3, 2026));
    coupon(early.get(), 1)->SetDateOrig(day(12, 3, 2026));
    EXPECT_EQ(failure([&] { early->CheckPaysAndCoupons(); }), QStringLiteral("Дата вылета не может быть раньше даты продажи."));
    // The first item is the coupon added first, the one with number 2. Moved to the day of sale it
    // passes, so a flight on the same day is allowed.
    early->GetDetailList()->GetItem(0)->setProperty("DateOrig", QVariant::fromValue(day(10, 3, 2026)));
    EXPECT_EQ(failure([&] { early->CheckPaysAndCoupons(); }), QString());

    auto invoice = sale();
    pay(invoice.get(), PayInvoice, 10);
    // With true, a sale whose payments need no check counts as done; with false, a real check
    // number is required. The card added next is of a kind that needs a check, so the first answer
    // changes as well.
    EXPECT_TRUE(invoice->IsCheckPrinted(true));
    EXPECT_FALSE(invoice->IsCheckPrinted(false));
    TpdPay *card = pay(invoice.get(), PayCard, 5);
    EXPECT_FALSE(invoice->IsCheckPrinted(true));
    EXPECT_TRUE(invoice->HasCardPayment());
    EXPECT_FALSE(invoice->HasExchangePayment());
    // The card kind asks for additional data through its type_add_inf, and an empty AddInf counts
    // as missing; the invoice line does not ask for any.
    EXPECT_TRUE(invoice->HasMissingCardData());
    card->SetAddInf(QStringLiteral("VISA"));
    EXPECT_FALSE(invoice->HasMissingCardData());
    invoice->Save();
    // The number goes only to the line whose kind needs a check, and straight to the table, since
    // no save follows. The query turns null into 0 because LIST would skip a null, and then the
    // result could not show which line was left out.
    invoice->SetCheckNumber(17);
    EXPECT_TRUE(invoice->IsCheckPrinted(false));
    EXPECT_EQ(value(QStringLiteral("select list(coalesce(num_check, 0), ',') from (select num_check from scs_pay where scs_sale_id = ")
                    + IDToStr(invoice->GetID()) + QStringLiteral(" order by scs_pay_id)")).toString(),
              QStringLiteral("0,17"));
}

// --- the report ---------------------------------------------------------------------------------

TEST_F(ScsSaleCalc, PuttingASaleIntoTheReport)
{
    int kolBsoCalls = 0;
    // The hooks are shared by the whole program and the lambda below refers to a local counter, so
    // the saved copy has to be put back before this test ends.
    const TScsReportHooks saved = ScsReportHooks();
    // Replaces the count of blanks by a fixed 1 and counts its calls, so the test can require
    // exactly one call for each sale put into the report.
    ScsReportHooks().CalcKolBso = [&](TPDObject *report) {
        ++kolBsoCalls;
        report->setProperty("KolBso", 1);
    };
    exec(QStringLiteral("INSERT INTO scs_divergence (scs_divergence_id, currency_id, divergence, round_to) VALUES (9781, 9882, 0.05, 1)"));
    const struct
    {
        const char *what;
        QList<qint64> pays;
        double total;
        const char *pit;
        bool noCurrency;
        double cashAfter;
        int roundTo;
        double fareAfter, totalAfter;
    } cases[] = {
        {"one PT", {PayPt}, 313.30, "", false, 0, 1, 0, 0},
        {"CA and EX", {PayCash, PayExchange}, 313.30, "", false, 313.30, 1, 245, 313.30},
        {"CA and EX, no additional collection", {PayCash, PayExchange}, 313.30, "NO ADC", false, 313.30, 1, 0, 0},
        {"EX then PT merged", {PayExchange, PayPt}, 313.30, "", false, 0, 1, 0, 0},
        {"no payment currency", {PayInvoice}, 313.30, "", true, 313.30, 1, 245, 313.30},
        {"cash to tenths", {PayCash}, 100.46, "", false, 100.5, 1, 245, 100.46},
        {"cash to units", {PayCash}, 100.46, "", false, 100, 0, 245, 100.46},
        {"cash of 1.005 to cents", {PayCash}, 1.005, "", false, 1.01, 2, 245, 1.01},
    };
    for (const auto &c : cases) {
        exec(QStringLiteral("update scs_divergence set round_to = %1").arg(c.roundTo));
        auto s = sale(Type628E, OpSale, &TpdSaleSP::staticMetaObject);
        s->SetETicket(1);
        s->SetSabreNum(QStringLiteral("2105551234"));
        s->SetFlowProcessInID(id(ProcQuiet));
        s->SetPIT(QString::fromLatin1(c.pit));
        s->SetExchIssue(QStringLiteral("62821055500001 FRA"));
        s->SetPsumFareDecl(245);
        tax(s.get(), 9801, 68.30);
        s->Recalc(false);
        // Set after Recalc, which would otherwise replace the total of the case with 313.30.
        s->SetPsumTotal(c.total);
        for (qint64 p : c.pays)
            pay(s.get(), p, c.total);
        if (c.noCurrency) {
            // Both the sale and its payment line lose their currency; the step has to fill in EUR
            // for both, as the checks on the stored sale show.
            s->SetCurFareID(TObjectID());
            s->GetPayList()->GetItem(0)->setProperty("CurrencyID", QVariant::fromValue(TObjectID()));
        }
        s->Save();
        std::unique_ptr<TpdScsReportKassir> report(load<TpdScsReportKassir>(Kassir));
        EXPECT_EQ(failure([&] { s->SaveToReport(report.get(), QStringLiteral("TpdSale"), false); }), QString()) << c.what;
        // Loaded anew, so that the checks see what the step wrote to the tables and not what is
        // merely left in the object.
        std::unique_ptr<TpdSaleSP> stored(load<TpdSaleSP>(s->GetID().toInt()));
        EXPECT_EQ(stored->ReportKassirID(), id(Kassir)) << c.what;
        EXPECT_EQ(stored->MolID(), id(Cashier)) << c.what;
        EXPECT_EQ(stored->PdrID(), id(Till)) << c.what;
        EXPECT_EQ(stored->CurFareID(), id(Eur)) << c.what;
        EXPECT_DOUBLE_EQ(stored->PsumFare(), c.fareAfter) << c.what;
        EXPECT_DOUBLE_EQ(stored->PsumTotal(), c.totalAfter) << c.what;
        // Only cash with EX keeps two lines. EX with PT is merged into one, and the other cases
        // had one line from the start.
        EXPECT_EQ(stored->GetPayList()->Count(), 1 + (c.pays.size() == 2 && c.pays[0] == PayCash ? 1 : 0)) << c.what;
        TpdPay *first = stored->GetPayList()->GetItem(0);
        EXPECT_DOUBLE_EQ(s->GetPayList()->GetItem(0)->Psum(), c.cashAfter) << c.what;
        EXPECT_EQ(first->CurrencyID(), id(Eur)) << c.what;
        if (c.pays == QList<qint64> {PayExchange, PayPt}) {
            EXPECT_EQ(first->ScsTypePayID(), id(PayPt));
            // The merged line takes the exchanged document from ExchIssue: of "62821055500001 FRA"
            // the part before the space goes into both fields.
            EXPECT_EQ(first->AddInf(), QStringLiteral("62821055500001"));
            EXPECT_EQ(first->AddNum(), QStringLiteral("62821055500001"));
        }
        if (c.fareAfter == 0 && c.pit[0] == 0) {
            EXPECT_DOUBLE_EQ(stored->GetTaxList()->GetItem(0)->PSum(), 0) << c.what;
        }
        // No fiscal check number yet: the cash record is still to print.
        const bool fiscal = c.pays.contains(PayPt);
        EXPECT_EQ(stored->TicketStatus()->ValueIndex(), fiscal ? 5 : 6) << c.what;
        // Closed through its process and back in work.
        EXPECT_EQ(value(QStringLiteral("select status from scs_sale where scs_sale_id = ") + IDToStr(s->GetID())).toInt(), 1)
            << c.what;
        // Every case uses the same ticket number, and a report refuses a ticket it already holds.
        // Without this unlinking the second case would fail as a duplicate.
        exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = null"));
    }
    EXPECT_EQ(kolBsoCalls, int(std::size(cases)));
    ScsReportHooks() = saved;
}

// A refusal late in the report step, once the sale is linked, its exchange pair merged and its
// sums zeroed and logged (the report already holds the ticket), or once its refund is linked too
// and its status set (a close procedure of its process fails), leaves after the caller's rollback
// every row of the six sale tables, the report rows and the change log as before the step.
TEST_F(ScsSaleCalc, ALateRefusalOfTheReportLeavesTheSaleTablesTheReportAndTheLogAsTheyWere)
{
    // Registered once for the program; it captures nothing of a test.
    TFlowCloseFactory::Instance()->RegisterProc(QStringLiteral("SaleCloseFails"), [](TPDObject *d, TObjectID, bool &) -> bool {
        // Writes a log row before it fails, so the rollback has one more thing to undo than the
        // rows of the report step itself.
        static_cast<TpdFlowDoc *>(d)->WriteLog(4, QStringLiteral("Закрытие"), QString(), 2);
        throw EFWError(QStringLiteral("Закрытие не выполнено"));
    }, QString(), nullptr, QString());
    std::unique_ptr<TpdScsReportKassir> report(load<TpdScsReportKassir>(Kassir));
    // Builds a sale that makes the step write as much as possible: an EX and PT pair to merge,
    // sums to zero, and a logged process so that the changes leave log rows.
    const auto ticket = [&](const QString &number) {
        auto s = sale(Type628E, OpSale, &TpdSaleSP::staticMetaObject);
        s->SetETicket(1);
        s->SetSabreNum(number);
        s->SetFlowProcessInID(id(ProcLogged));
        s->SetExchIssue(QStringLiteral("62821055500001 FRA"));
        s->SetPsumFareDecl(245);
        tax(s.get(), 9801, 68.30);
        s->Recalc(false);
        pay(s.get(), PayExchange, 313.30);
        pay(s.get(), PayPt, 313.30);
        s->Save();
        return s;
    };
    // The report holds 2105551234 already.
    auto held = sale(Type628E, OpSale, &TpdSaleSP::staticMetaObject);
    held->SetETicket(1);
    held->SetSabreNum(QStringLiteral("2105551234"));
    held->SetFlowProcessInID(id(ProcQuiet));
    pay(held.get(), PayCash, 10);
    held->Save();
    held->SaveToReport(report.get(), QStringLiteral("TpdSale"), false);
    // The held ticket has to be committed, or the first rollback would take it out of the report
    // together with the refused step.
    session->Commit();

    const struct
    {
        const char *what;
        const char *number;
        bool failingClose;
        QString error;
    } cases[] = {
        {"the ticket is in the report", "2105551234", false,
         QStringLiteral("Билет с 2105551234 номером билета уже содержится в отчете кассира")},
        {"a close procedure fails", "2105552222", true, QStringLiteral("Закрытие не выполнено")},
    };
    for (const auto &c : cases) {
        // Ties the failing procedure to the logged process. The row is committed with the sale
        // below and stays, so this case has to remain the last: any later sale of that process
        // would fail to close.
        if (c.failingClose)
            exec(QStringLiteral("INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable) "
                                "VALUES (9766, 4, 9761, 'SaleCloseFails', 'SaleCloseFails', 0)"));
        auto s = ticket(QString::fromLatin1(c.number));
        auto refund = sale(Type628E, OpRefund);
        refund->SetMainParentID(s->GetID());
        refund->Save();
        // Commit and snapshot belong together: the rollback returns to this commit, so anything
        // written between the two would show up as a difference.
        session->Commit();
        const QString before = saleTablesSnapshot();
        // A fresh report object for each case, because a rollback restores rows but not the fields
        // of an object that a failed step has already changed.
        std::unique_ptr<TpdScsReportKassir> into(load<TpdScsReportKassir>(Kassir));
        EXPECT_EQ(failure([&] { s->SaveToReport(into.get(), QStringLiteral("TpdSaleSP"), false); }), c.error) << c.what;
        // The step had written: the link, the merged pair, the zeroed sums and their log rows.
        EXPECT_EQ(value(QStringLiteral("select count(*) from scs_pay where scs_sale_id = ") + IDToStr(s->GetID())).toInt(), 1)
            << c.what;
        EXPECT_GT(logRows(s.get()), 0) << c.what;
        // Only this refusal comes after the refund has been linked; the duplicate ticket is
        // refused earlier, so there is nothing to check for it here.
        if (c.failingClose) {
            EXPECT_EQ(value(QStringLiteral("select scs_report_to_kassir_id from scs_sale where scs_sale_id = ")
                            + IDToStr(refund->GetID()))
                          .toLongLong(),
                      Kassir);
        }
        // The step does not clean up after itself. Undoing it is the task of the caller, and a
        // caller that commits after a refusal would keep a half-finished sale.
        session->Rollback();
        EXPECT_EQ(saleTablesSnapshot(), before) << c.what;
    }
}

// One report collects the sales of the whole test, so the parts depend on each other: the first
// sale has to stay linked for the next two to be refused, and refused sales are unlinked where
// they would disturb what follows.
TEST_F(ScsSaleCalc, TheReportRefusesAndLinksRefunds)
{
    std::unique_ptr<TpdScsReportKassir> report(load<TpdScsReportKassir>(Kassir));
    // Each sale starts with the ticket number 2105551234; a test that wants another one sets it on
    // the object afterwards. A num of 0 means no blank number, which only an e-ticket may have.
    const auto ticket = [&](double num, int eTicket) {
        auto s = sale(eTicket ? Type628E : Type628, OpSale, &TpdSaleSP::staticMetaObject);
        s->SetETicket(eTicket);
        s->SetSabreNum(QStringLiteral("2105551234"));
        s->SetNum(num);
        s->SetFlowProcessInID(id(ProcQuiet));
        pay(s.get(), PayCash, 10);
        s->Save();
        return s;
    };
    auto first = ticket(4412345678, 1);
    EXPECT_EQ(failure([&] { first->SaveToReport(report.get(), QStringLiteral("TpdSale"), false); }), QString());
    // A refusal leaves its link for the caller's rollback; here it is undone by hand.
    const auto unlink = [&](TpdSale *s) {
        exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = null where scs_sale_id = ") + IDToStr(s->GetID()));
    };
    auto again = ticket(0, 1);
    EXPECT_EQ(failure([&] { again->SaveToReport(report.get(), QStringLiteral("TpdSale"), false); }),
              QStringLiteral("Билет с 2105551234 номером билета уже содержится в отчете кассира"));
    unlink(again.get());
    // The ticket number is changed so that the refusal can come only from the blank number it
    // shares with the first sale.
    auto sameBlank = ticket(4412345678, 1);
    sameBlank->SetSabreNum(QStringLiteral("2105559999"));
    EXPECT_EQ(failure([&] { sameBlank->SaveToReport(report.get(), QStringLiteral("TpdSale"), false); }),
              QStringLiteral("Билет с 4412345678 номером бланка уже содержится в отчете кассира"));
    unlink(sameBlank.get());
    // A paper ticket is identified by its blank, so here a zero number is an error, whereas the
    // e-ticket above got past this check with it.
    auto noBlank = ticket(0, 0);
    EXPECT_EQ(failure([&] { noBlank->SaveToReport(report.get(), QStringLiteral("TpdSale"), false); }),
              QStringLiteral("Номер бланка не указан."));
    auto otherDay = ticket(0, 1);
    otherDay->SetSabreNum(QStringLiteral("2105550000"));
    otherDay->SetDat(day(11, 3, 2026));
    EXPECT_EQ(failure([&] { otherDay->SaveToReport(report.get(), QStringLiteral("TpdSale"), false); }),
              QStringLiteral("Дата билета 2105550000 не совпадает с рабочей датой."));
    // The same sale passes once the last argument is true, so that flag lifts the comparison with
    // the working date.
    EXPECT_EQ(failure([&] { otherDay->SaveToReport(report.get(), QStringLiteral("TpdSale"), true); }), QString());

    // A refund child takes the sale's cashier, route and validator and is linked; the sale is a
    // second e-ticket without blank number in the report and passes.
    auto main = ticket(0, 1);
    main->SetSabreNum(QStringLiteral("2105551111"));
    main->SetValidatorName(QStringLiteral("BY12345"));
    main->SetValidatorID(id(Val2024));
    main->SetOrigDist(QStringLiteral("MSQ-FRA-MSQ"));
    main->Save();
    // The refund is bound to its sale only by the parent id. The step finds it that way, copies
    // the data of the sale, and clears the parent id when it links the refund to the report.
    auto refund = sale(Type628E, OpRefund);
    refund->SetMainParentID(main->GetID());
    refund->Save();
    EXPECT_EQ(failure([&] { main->SaveToReport(report.get(), QStringLiteral("TpdSaleSP"), false); }), QString());
    // The step works on the saved refund, so the row is loaded again; the object built above does
    // not show what was written.
    std::unique_ptr<TpdSale> child(load<TpdSale>(refund->GetID().toInt()));
    EXPECT_EQ(child->MainParentID(), TObjectID());
    EXPECT_EQ(child->MolID(), id(Cashier));
    EXPECT_EQ(child->ValidatorName(), QStringLiteral("BY12345"));
    std::unique_ptr<TpdSale> mainStored(load<TpdSale>(main->GetID().toInt()));
    EXPECT_EQ(child->OrigDist(), mainStored->OrigDist());
    EXPECT_EQ(child->PdrID(), id(Till));
    EXPECT_EQ(child->ReportKassirID(), id(Kassir));
    EXPECT_EQ(value(QStringLiteral("select kol_bso from scs_report_to_airline where scs_report_to_airline_id = 9771")).toInt(), 1);

    // Into the airline report column with the setting on.
    ScsWriteText(session, {ScsKeyTypePayInReport, ScsScope::Global}, ScsFlag::Write(true));
    auto buch = ticket(0, 1);
    buch->SetSabreNum(QStringLiteral("2105552222"));
    std::unique_ptr<TpdScsReportKassir> other(load<TpdScsReportKassir>(OtherKassir));
    EXPECT_EQ(failure([&] { buch->SaveToReport(other.get(), QStringLiteral("TpdSale"), false); }), QString());
    std::unique_ptr<TpdSale> stored(load<TpdSale>(buch->GetID().toInt()));
    EXPECT_EQ(stored->ReportBuchID(), id(OtherKassir));
    EXPECT_EQ(stored->ReportKassirID(), TObjectID());
    // Switched off again, so that the last part runs without the setting.
    ScsWriteText(session, {ScsKeyTypePayInReport, ScsScope::Global}, ScsFlag::Write(false));

    // Without a report: the notice, no status, closed and saved in work.
    auto alone = ticket(0, 1);
    // A number not used before in this test, so that no duplicate can be involved.
    alone->SetSabreNum(QStringLiteral("2105553333"));
    notices.clear();
    // A null report is not an error: the sale is still closed and saved, but the user is told and
    // the ticket status stays at 0.
    EXPECT_EQ(failure([&] { alone->SaveToReport(nullptr, QStringLiteral("TpdSale"), false); }), QString());
    EXPECT_EQ(notices, QStringList {QStringLiteral("Отчет не создан!")});
    std::unique_ptr<TpdSale> closed(load<TpdSale>(alone->GetID().toInt()));
    EXPECT_EQ(closed->TicketStatus()->ValueIndex(), 0);
    EXPECT_EQ(value(QStringLiteral("select status from scs_sale where scs_sale_id = ") + IDToStr(alone->GetID())).toInt(), 1);
}

} // namespace scs_sale_calc_test
