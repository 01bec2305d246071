// The cashier reports: periods, numbers, filling and unloading, closing in date order and the
// holder condition, on Firebird with money documents written by hand.
#include "finance_fixture.h"

#include <finance/model/fin_kassir_doc.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_settings.h>

#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/base/tests/core_test_util.h>
#include <core/model/fw_pick_object.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// BYN is the national currency, USD a second one. Employees 9501 and 9502 hold cash; bank
// accounts 601 and 602 belong to the own organisation 9301.
const char *const KassirRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9101, 'USD', 'Доллар США', NULL, 2, 1);
insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9201, '2020-01-01', 9101, 2, 2.0, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (9203, '2020-01-01', 9104, 2, 1.0, 1);
insert into employes (id, tabnum, kod) values (9501, '1', '1');
insert into employes (id, tabnum, kod) values (9502, '2', '2');
insert into org (org_id, kod, name) values (9301, 'OWN', 'Своя');
insert into org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) values (601, '3012000000001', 'Расчётный', 9301, 9104);
insert into org_bank_acc (bank_acc_id, bank_acc, name, org_id, currency_id) values (602, '3012000000002', 'Второй', 9301, 9104);
)";

// USD has a rate of 2 and BYN a rate of 1 in the seeded rows, and the helpers below take BYN
// unless told otherwise.
constexpr qint64 KUsd = 9101, KByn = 9104;

// Reports and money documents are created separately and meet when a report is filled, which
// writes the report line's ID into each document it takes. The helpers therefore give both views:
// lines() shows a report's balances, and lineOf() shows which line holds a given document.
class KassirTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        loadNamedTexts();
        exec(QString::fromUtf8(KassirRows));
        SetNdeCurrencyID(session, id(KByn));
        SetConstValue(session, QStringLiteral("ORG"), QStringLiteral("9301"));
        // The process is saved through the model, so its ID is known only after Save. The reports
        // take it from here, which is why it is created before a test can call report().
        process = new TpdProcessIn(session);
        process->SetKod(QStringLiteral("KASSIR"));
        process->SetName(QStringLiteral("Отчет кассира"));
        process->SetModified(true);
        process->Save();
    }

    // A stored report in work of the kind, holder and currency over the period.
    TpdFinKassirDoc *report(double num, TDateTime datBeg, TDateTime dat, int typeOpl = 0, qint64 holder = 9501,
                            qint64 currency = KByn)
    {
        // The callers take ownership of the report and put it into a unique_ptr.
        auto *r = new TpdFinKassirDoc(session);
        r->SetFlowProcessInID(process->GetID());
        r->SetStatus(FlowStatus::InWork);
        r->TypeOpl()->SetValueIndex(typeOpl);
        // A cash report, kind 0, is held by a person, while kinds 1 and 2 are held by a bank
        // account, so the same argument goes to a different field. The kind is set first because
        // reading it clears the holder that belongs to the other kind.
        if (typeOpl == 0)
            r->SetMolId(id(holder));
        else
            r->SetBankAccOrgId(id(holder));
        r->SetCurrencyId(id(currency));
        r->SetNum(num);
        r->SetDatBeg(datBeg);
        r->SetDat(dat);
        r->SetModified(true);
        r->Save();
        return r;
    }
    TpdFinKassirLine *addLine(TpdFinKassirDoc *r, qint64 currency, double out, double num = 1)
    {
        auto *line = static_cast<TpdFinKassirLine *>(r->GetLines()->AddNew());
        line->SetCurrencyId(id(currency));
        line->SetMolId(r->MolId());
        // The closing balance is the one amount set, since it is what the next report carries
        // forward as its opening balance.
        line->SetPsumCurrOut(out);
        line->SetNum(num);
        line->SetDat(r->Dat());
        line->Save();
        return line;
    }
    // A closed cash document of the holder with the signed sum.
    qint64 moneyDoc(double psumDoc, TDateTime dat, qint64 currency = KByn, int status = FlowStatus::Closed,
                    double x = 0, qint64 holder = 9501)
    {
        std::unique_ptr<TpdFinMoneyDoc2> doc(new TpdFinMoneyDoc2(session));
        doc->TypeOpl()->SetValueIndex(0);
        doc->SetStatus(status);
        doc->SetDat(dat);
        doc->SetCurrencyId(id(currency));
        doc->SetMolTgtId(id(holder));
        // The amount is stored twice, once without a sign and once with it: −30 gives a Psum of 30
        // and a PsumDoc of −30. The sign decides whether filling counts the document as received
        // or as paid out.
        doc->SetPsum(std::abs(psumDoc));
        doc->SetPsumDoc(psumDoc);
        doc->SetX(x);
        doc->SetModified(true);
        doc->Save();
        return doc->GetID().toInt();
    }
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
    // The result stays a QVariant so that an unlinked document, whose column is NULL, can be told
    // from a linked one.
    QVariant lineOf(qint64 docId)
    {
        return value(QStringLiteral("select fin_kassir_line_id from fin_money_doc where money_doc_id = %1").arg(docId));
    }
    // Currency, opening, received, paid out and closing of every line, in line order.
    QStringList lines(TpdFinKassirDoc *r)
    {
        // The lines are dropped and read again, because they may have been changed through another
        // object: closing one report refills its successor behind the back of the successor's own
        // object.
        r->FreeLines();
        QStringList out;
        TpdFlowLineDatNumList *list = r->GetLines();
        for (int i = 0; i < list->Count(); ++i) {
            auto *l = static_cast<TpdFinKassirLine *>(list->Item(i));
            // A line that opens at 50, receives 100, pays out 30 and closes at 120 in report 4
            // reads "9104:50+100-30=120 #4". Having the amounts in one string lets a single
            // comparison check the arithmetic too.
            out << QStringLiteral("%1:%2+%3-%4=%5 #%6")
                       .arg(l->CurrencyId().toInt())
                       .arg(l->PsumCurrIn())
                       .arg(l->PsumCurrOborotIn())
                       .arg(l->PsumCurrOborotOut())
                       .arg(l->PsumCurrOut())
                       .arg(l->Num());
        }
        return out;
    }

    TpdProcessIn *process = nullptr;
};

} // namespace

// ---- periods

TEST_F(KassirTest, ThePeriodOfANewReportFollowsTheSetting)
{
    // Setting 2 divides the month into the 1st to 10th, the 11th to 20th and the 21st to the end,
    // so the last part closes on 31 January but on 28 February in 2023. Setting 3 takes the whole
    // month, up to the 29th in the leap year 2024, and 0 takes the single day.
    const struct
    {
        int period;
        TDateTime dat;
        TDateTime datBeg;
        TDateTime datEnd;
    } cases[] = {
        {2, day(15, 1, 2026), day(11, 1, 2026), day(20, 1, 2026)},
        {2, day(31, 1, 2026), day(21, 1, 2026), day(31, 1, 2026)},
        {2, day(28, 2, 2023), day(21, 2, 2023), day(28, 2, 2023)},
        {2, day(10, 3, 2026), day(1, 3, 2026), day(10, 3, 2026)},
        {3, day(15, 2, 2024), day(1, 2, 2024), day(29, 2, 2024)},
        // 14 January 2026 is a Wednesday: the week runs from Monday to Sunday.
        {1, day(14, 1, 2026), day(12, 1, 2026), day(18, 1, 2026)},
        {0, day(14, 1, 2026), day(14, 1, 2026), day(14, 1, 2026)},
    };
    for (const auto &c : cases) {
        SetKassirPeriod(session, c.period);
        std::unique_ptr<TpdFinKassirDoc> r(new TpdFinKassirDoc(session));
        r->TypeOpl()->SetValueIndex(0);
        r->SetMolId(id(9501));
        r->SetCurrencyId(id(KByn));
        // Three quarters of a day are added to make the time 18:00. The period must depend on the
        // day alone, and the end date is compared whole, so a time left in it would fail the test.
        r->SetPeriodFor(TDateTime(c.dat.value + 0.75));
        EXPECT_EQ(r->DatBeg().toDate(), c.datBeg.toDate()) << c.period << " " << c.dat.toDate().toString().toStdString();
        EXPECT_EQ(r->Dat(), c.datEnd) << c.period << " " << c.dat.toDate().toString().toStdString();
    }
}

TEST_F(KassirTest, TheNextStartIsTheDayAfterThePreviousReportElseTheStartOfCashierAccounting)
{
    SetKassirData(session, day(1, 12, 2025));
    std::unique_ptr<TpdFinKassirDoc> r(new TpdFinKassirDoc(session));
    r->TypeOpl()->SetValueIndex(0);
    r->SetMolId(id(9501));
    r->SetCurrencyId(id(KByn));
    r->SetDat(day(20, 1, 2026));
    // No report has been stored yet, so the start of cashier accounting, 1 December 2025, is used.
    EXPECT_EQ(r->NextStartDate(), day(1, 12, 2025));

    // The previous report is found through the database once it is saved. It ends on 10 January,
    // so the next one starts on the 11th, with no gap and no shared day.
    std::unique_ptr<TpdFinKassirDoc> previous(report(1, day(1, 1, 2026), day(10, 1, 2026)));
    EXPECT_EQ(r->NextStartDate(), day(11, 1, 2026));
    // Another currency or kind has no previous report.
    r->SetCurrencyId(id(KUsd));
    EXPECT_EQ(r->NextStartDate(), day(1, 12, 2025));
}

TEST_F(KassirTest, APeriodAlreadyCoveredAfterThePreviousReportGivesWayToTheLaterDate)
{
    SetKassirPeriod(session, 0);
    // With one-day periods the report of the 10th makes the 11th the natural next start, but the
    // second report already covers the 11th to the 15th. That report ends on the given date itself
    // and so does not count as a previous one.
    std::unique_ptr<TpdFinKassirDoc> previous(report(1, day(10, 1, 2026), day(10, 1, 2026)));
    std::unique_ptr<TpdFinKassirDoc> covering(report(2, day(11, 1, 2026), day(15, 1, 2026)));
    std::unique_ptr<TpdFinKassirDoc> r(new TpdFinKassirDoc(session));
    r->TypeOpl()->SetValueIndex(0);
    r->SetMolId(id(9501));
    r->SetCurrencyId(id(KByn));
    // The day after the previous report (the 11th) is covered; the given date is later.
    r->SetPeriodFor(day(15, 1, 2026));
    EXPECT_EQ(r->DatBeg(), day(15, 1, 2026));
    EXPECT_EQ(r->Dat(), day(15, 1, 2026));
    // A report covers a date when its period includes it: the 11th is the first day of the second
    // report, and the report that ended on the 10th must not be returned.
    std::unique_ptr<TpdFinKassirDocList> list(
        TpdFinKassirDocList::CreateCovering(session, 0, day(11, 1, 2026), id(KByn), id(9501)));
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->GetItem(0)->GetID(), covering->GetID());
    // A later report puts the search after the latest report: the given date's period.
    std::unique_ptr<TpdFinKassirDoc> later(report(3, day(25, 1, 2026), day(25, 1, 2026)));
    r->SetPeriodFor(day(20, 1, 2026));
    EXPECT_EQ(r->Dat(), day(20, 1, 2026));
}

// ---- numbers

TEST_F(KassirTest, NumbersAreUniqueWithinKindCurrencyAndHolder)
{
    // The two reports carry the same number, currency and dates and differ in kind and holder.
    std::unique_ptr<TpdFinKassirDoc> cash(report(1, day(1, 1, 2026), day(10, 1, 2026), 0, 9501));
    std::unique_ptr<TpdFinKassirDoc> bank(report(1, day(1, 1, 2026), day(10, 1, 2026), 1, 601));
    EXPECT_FALSE(cash->NumberExists()) << "two kinds may share a number";
    EXPECT_FALSE(bank->NumberExists());

    // The same holder, currency and kind as the first cash report, and again the number 1, make
    // this one a duplicate. The next free number is one above the highest in use, 1 + 1 = 2.
    std::unique_ptr<TpdFinKassirDoc> second(report(1, day(11, 1, 2026), day(20, 1, 2026), 0, 9501));
    EXPECT_TRUE(second->NumberExists());
    EXPECT_TRUE(second->IsNumberUsed(QVariant(99), day(1, 1, 2000))) << "the caller's number is not used";
    EXPECT_EQ(second->GetNextNum(), 2);

    // Kept per person, another person's report does not count.
    std::unique_ptr<TpdFinKassirDoc> other(report(1, day(11, 1, 2026), day(20, 1, 2026), 0, 9502));
    // The report of employee 9502 clashes with those of 9501 as long as reports are not kept per
    // person. Once the setting is on, its own number does not count against it: NumberExists turns
    // false and the next number is 1, not 2.
    EXPECT_TRUE(other->NumberExists());
    SetKassirUseMol(session, true);
    EXPECT_FALSE(other->NumberExists());
    EXPECT_EQ(other->GetNextNum(), 1);

    std::unique_ptr<TpdFinKassirDoc> offset(new TpdFinKassirDoc(session));
    offset->TypeOpl()->SetValueIndex(2);
    offset->SetCurrencyId(id(KByn));
    EXPECT_EQ(offset->GetNextNum(), 1) << "an empty kind starts at 1";
}

// ---- filling and unloading

TEST_F(KassirTest, FillingCarriesTheOpenBalancesAndLinksThePeriodsDocumentsOnce)
{
    std::unique_ptr<TpdFinKassirDoc> previous(report(3, day(1, 1, 2026), day(10, 1, 2026)));
    addLine(previous.get(), KByn, 50, 3);
    // This line closes at 0 and must not open a USD line in the next report. It also means that
    // the USD document below finds no line to go to.
    addLine(previous.get(), KUsd, 0, 3);

    // These three documents are to be linked. The one with a sum of 0 adds nothing to the
    // turnovers, yet it belongs to the period and must be attached like the others.
    const qint64 in = moneyDoc(100, day(12, 1, 2026));
    const qint64 out = moneyDoc(-30, day(13, 1, 2026));
    const qint64 zero = moneyDoc(0, day(13, 1, 2026));
    // The next five must stay free: they differ from the linked ones in currency, mark, status or
    // date, and each would change the totals if it were taken.
    const qint64 usd = moneyDoc(10, day(14, 1, 2026), KUsd);
    const qint64 marked = moneyDoc(5, day(14, 1, 2026), KByn, FlowStatus::Closed, 1);
    const qint64 inWork = moneyDoc(5, day(14, 1, 2026), KByn, FlowStatus::InWork);
    const qint64 imported = moneyDoc(5, day(14, 1, 2026), KByn, FlowStatus::Imported);
    const qint64 later = moneyDoc(5, day(25, 1, 2026));

    std::unique_ptr<TpdFinKassirDoc> r(report(4, day(11, 1, 2026), day(20, 1, 2026)));
    r->Fill();
    // The opening 50 is the previous report's closing balance; 50 + 100 − 30 gives 120. The line
    // takes the number of its report, 4.
    const QStringList expected {QStringLiteral("9104:50+100-30=120 #4")};
    EXPECT_EQ(lines(r.get()), expected) << "a line closing at 0 is not carried";
    EXPECT_EQ(r->PsumCurrOut(), 120);
    const QVariant byn = value(QStringLiteral("select fin_kassir_line_id from fin_kassir_line where fin_kassir_doc_id"
                                              " = %1 and currency_id = %2")
                                   .arg(r->GetID().toInt())
                                   .arg(KByn));
    for (qint64 doc : {in, out, zero})
        EXPECT_EQ(lineOf(doc).toLongLong(), byn.toLongLong()) << doc;
    for (qint64 doc : {usd, marked, inWork, imported, later})
        EXPECT_TRUE(lineOf(doc).isNull()) << doc;

    // "Загрузить обороты" once more changes nothing.
    for (int run = 0; run < 2; ++run) {
        r->Unload();
        r->Fill();
        EXPECT_EQ(lines(r.get()), expected) << run;
        EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc d join fin_kassir_line l on"
                                       " l.fin_kassir_line_id = d.fin_kassir_line_id where l.fin_kassir_doc_id = %1")
                            .arg(r->GetID().toInt())),
                  3)
            << run;
        // The count above goes through the report's existing lines, while this one takes any
        // filled link. If a document still named a line deleted by the unloading, the two would
        // differ.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc where fin_kassir_line_id is not null")), 3);
    }

    // "Удалить обороты" releases every document.
    r->Unload();
    EXPECT_TRUE(lines(r.get()).isEmpty());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_money_doc where fin_kassir_line_id is not null")), 0);
}

TEST_F(KassirTest, OnlyAReportKeptPerPersonTakesThePersonsDocumentsAlone)
{
    const qint64 own = moneyDoc(100, day(12, 1, 2026));
    // The second document has another holder and is otherwise alike, so the holder alone decides
    // whether it is taken. Without the setting the report of 9501 collects both, 100 + 50 = 150.
    const qint64 other = moneyDoc(50, day(12, 1, 2026), KByn, FlowStatus::Closed, 0, 9502);
    std::unique_ptr<TpdFinKassirDoc> shared(report(1, day(11, 1, 2026), day(20, 1, 2026)));
    shared->Fill();
    EXPECT_EQ(lines(shared.get()), QStringList{QStringLiteral("9104:0+150-0=150 #1")}) << "kept for every holder";
    // Both documents have to be released before the setting changes. Otherwise the one of 9502
    // would still be linked from the first filling, and the last check could not tell the two
    // modes apart.
    shared->Unload();

    SetKassirUseMol(session, true);
    shared->Fill();
    EXPECT_EQ(lines(shared.get()), QStringList{QStringLiteral("9104:0+100-0=100 #1")});
    EXPECT_FALSE(lineOf(own).isNull());
    EXPECT_TRUE(lineOf(other).isNull());
}

TEST_F(KassirTest, DeletingALineReleasesItsDocumentsToTheNextReport)
{
    const qint64 in = moneyDoc(100, day(12, 1, 2026));
    std::unique_ptr<TpdFinKassirDoc> r(report(1, day(11, 1, 2026), day(20, 1, 2026)));
    r->Fill();
    ASSERT_FALSE(lineOf(in).isNull());
    // Deleting a line has to free its documents in the same step. A link left behind would keep
    // the 100 out of later reports, since filling takes unlinked documents.
    r->GetLines()->Item(0)->Delete();
    EXPECT_TRUE(lineOf(in).isNull());

    // The document is dated 12 January, before this period begins, and is still taken: filling
    // picks up free documents up to the end of the period, so one released late is not lost. The
    // opening is 0 because the previous report has no line left to carry from.
    std::unique_ptr<TpdFinKassirDoc> next(report(2, day(21, 1, 2026), day(31, 1, 2026)));
    next->Fill();
    EXPECT_EQ(lines(next.get()), QStringList{QStringLiteral("9104:0+100-0=100 #2")});
}

// ---- closing

TEST_F(KassirTest, AnEarlierReportCannotBeClosedAfterItsSuccessor)
{
    moneyDoc(70, day(5, 1, 2026));
    std::unique_ptr<TpdFinKassirDoc> first(report(1, day(1, 1, 2026), day(10, 1, 2026)));
    first->Fill();
    std::unique_ptr<TpdFinKassirDoc> second(report(2, day(11, 1, 2026), day(20, 1, 2026)));
    // The status is set directly instead of through CloseDoc, so the successor is closed without
    // lines and without touching the first report.
    second->SetStatus(FlowStatus::Closed);
    second->Save();
    // The failure is caught by its type so that the message can be compared in full. It names the
    // successor by number and date, 2 and 20.01.2026, and tells the user which report is in the
    // way.
    try {
        first->CloseDoc();
        FAIL() << "closed";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("Отчет кассира № 2 от 20.01.2026 закрыт. Закрытие предыдущего отчета невозможно."));
    }
    EXPECT_EQ(count(QStringLiteral("select status from fin_kassir_doc where fin_kassir_doc_id = %1").arg(first->GetID().toInt())), 1);
    // The refusal has to come before the successor is refilled: a closed report must not receive
    // lines.
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_kassir_line where fin_kassir_doc_id = %1")
                        .arg(second->GetID().toInt())),
              0);
}

TEST_F(KassirTest, ClosingRefillsTheOpenSuccessorSoThatItsOpeningBalanceFollows)
{
    // The documents fall into different periods: 70 on 5 January belongs to the first report, and
    // the −20 added further down to the second.
    const qint64 early = moneyDoc(70, day(5, 1, 2026));
    std::unique_ptr<TpdFinKassirDoc> second(report(2, day(11, 1, 2026), day(20, 1, 2026)));
    // Filled first, the successor took the early document too.
    second->Fill();
    ASSERT_EQ(lines(second.get()), QStringList{QStringLiteral("9104:0+70-0=70 #2")});
    std::unique_ptr<TpdFinKassirDoc> first(report(1, day(1, 1, 2026), day(10, 1, 2026)));
    moneyDoc(-20, day(15, 1, 2026));
    // A document is linked to one line at a time. The successor holds the 70 already, so the first
    // report finds nothing to take although the date lies within its period.
    first->Fill();
    EXPECT_TRUE(lines(first.get()).isEmpty()) << "the early document belongs to the successor";

    // Unloading the successor frees the 70, and the first report can then take it. The successor
    // is not filled again by the test, so the lines it shows after the close come from the close.
    second->Unload();
    first->Fill();
    ASSERT_EQ(lines(first.get()), QStringList{QStringLiteral("9104:0+70-0=70 #1")});
    EXPECT_TRUE(first->CloseDoc());
    EXPECT_EQ(count(QStringLiteral("select status from fin_kassir_doc where fin_kassir_doc_id = %1").arg(first->GetID().toInt())), 2);
    // The opening of 70 is the closing balance of the report just closed, and 70 + 0 − 20 leaves
    // 50.
    EXPECT_EQ(lines(second.get()), QStringList{QStringLiteral("9104:70+0-20=50 #2")});
    EXPECT_FALSE(lineOf(early).isNull());
}

// ---- holders

TEST_F(KassirTest, ASetOffReportKeepsItsHolderInTheBankAccountAndIsNeverFilteredByHolder)
{
    // Both settings are switched on, per person and per account, so that a set-off report which
    // ignores its holder cannot be explained by a setting being off.
    SetKassirUseMol(session, true);
    SetConstValue(session, QStringLiteral("KASSIR_USE_ACC"), QStringLiteral("-1"));
    std::unique_ptr<TpdFinKassirDoc> offset(report(1, day(1, 1, 2026), day(10, 1, 2026), 2, 601));
    offset->SetMolId(id(9501));
    // The call is made for its effect and the result is dropped: reading the kind clears the
    // person set just before, because a report of kind 2 keeps its holder in the bank account.
    offset->TypeOpl();
    EXPECT_TRUE(offset->MolId().isNull()) << "reading the kind clears the other kind's holder";
    EXPECT_EQ(offset->HolderId(), id(601));
    // The search asks for account 602 although the report is held by 601, and still finds it: for
    // set-off reports the holder takes no part in the condition.
    std::unique_ptr<TpdFinKassirDoc> found(TpdFinKassirDoc::CreatePrevious(session, 2, false, day(20, 1, 2026), id(KByn), id(602)));
    EXPECT_EQ(found->GetID(), offset->GetID());

    // A bank report is kept per account.
    std::unique_ptr<TpdFinKassirDoc> bank(report(1, day(1, 1, 2026), day(10, 1, 2026), 1, 601));
    // The same search for a bank report does respect the account. With nothing found the result is
    // an empty object without an ID or a date and not a null pointer, so callers have to ask
    // HasID().
    std::unique_ptr<TpdFinKassirDoc> none(TpdFinKassirDoc::CreatePrevious(session, 1, false, day(20, 1, 2026), id(KByn), id(602)));
    EXPECT_FALSE(none->HasID());
    EXPECT_EQ(none->Dat(), TDateTime());
}

TEST_F(KassirTest, TheLatestLineBeforeADateIsFoundForABankHolderToo)
{
    SetConstValue(session, QStringLiteral("KASSIR_USE_ACC"), QStringLiteral("-1"));
    std::unique_ptr<TpdFinKassirDoc> bank(report(1, day(1, 1, 2026), day(10, 1, 2026), 1, 601));
    TpdFinKassirLine *line = addLine(bank.get(), KByn, 40);
    // The line is dated 10 January like its report. It is found from the 20th for account 601, but
    // not for 602, and not when the date asked for is the 10th itself, because the comparison is
    // strict.
    std::unique_ptr<TpdFinKassirLine> found(
        TpdFinKassirLine::CreateLatestBefore(session, 1, day(20, 1, 2026), id(KByn), id(601)));
    EXPECT_EQ(found->GetID(), line->GetID());
    std::unique_ptr<TpdFinKassirLine> other(
        TpdFinKassirLine::CreateLatestBefore(session, 1, day(20, 1, 2026), id(KByn), id(602)));
    EXPECT_FALSE(other->HasID());
    std::unique_ptr<TpdFinKassirLine> before(
        TpdFinKassirLine::CreateLatestBefore(session, 1, day(10, 1, 2026), id(KByn), id(601)));
    EXPECT_FALSE(before->HasID()) << "dated before the date only";
}

TEST_F(KassirTest, TheTreeFilterWritesTheNodeIdAsANumber)
{
    // The text starts with " and ", so it is meant to be appended to a condition that already
    // exists. The ID is written as bare digits, 42, without quotes.
    EXPECT_EQ(TpdFinKassirDocList::GetTreeFilter(session, id(42)),
              QStringLiteral(" and FLOW_PROCESS_IN_ID in (select ID from FLOW_PROCESS_IN where tree_id = 42)"));
}
