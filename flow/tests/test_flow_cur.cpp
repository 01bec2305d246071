// Currency and sum documents on Firebird: rates on the date, rounding of sums, totals, lines,
// and the entry carrier.
#include "cur_fixture.h"

#include <flow/flow_class_wire.h>
#include <flow/flow_factory.h>
#include <flow/flow_tools.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <memory>

using namespace zelmar::testing;

namespace {

// Checks how a document's currency and date fix its rate, and how that rate carries sums from the
// lines to the totals and into national values. storedDocWithLines writes a document with known
// figures, load reads it into a separate object, and lineRows counts its lines by SQL, which still
// works once the document is gone. A line has no rate of its own to start from: it asks its
// document, reached through the list that holds it or by the stored id. The last test passes a
// carrier and its lines to a registered procedure.
class CurDocTestF : public CurDocTest
{
protected:
    // A stored document in USD on 5 March with two lines of 100 and 50 at 20 % VAT.
    std::unique_ptr<TpdTestSumDoc> storedDocWithLines()
    {
        // The first save gives the document its row and id before lines are added; the second one
        // stores the lines.
        std::unique_ptr<TpdTestSumDoc> doc(newDoc(UsdId, day(5)));
        doc->Save();
        for (double sum : {100.0, 50.0}) {
            auto *line = static_cast<TpdTestSumLine *>(doc->Lines()->AddNew());
            line->Sum()->SetNds(20);
            line->Sum()->SetPSum(sum);
        }
        doc->Save();
        return doc;
    }
    std::unique_ptr<TpdTestSumDoc> load(TObjectID docId)
    {
        return std::unique_ptr<TpdTestSumDoc>(static_cast<TpdTestSumDoc *>(
            TPDObject::CreateById(&TpdTestSumDoc::staticMetaObject, session, docId)));
    }
    int lineRows(TObjectID docId)
    {
        return value(QStringLiteral("select count(*) from test_sum_line where doc_id = ")
                     + QString::number(docId.toInt()))
            .toInt();
    }
};

} // namespace

TEST_F(CurDocTestF, ANewDocumentTakesTheRateOfItsCurrencyOnItsDate)
{
    struct Case
    {
        qint64 currency;
        TDateTime dat;
        double course;
    } const cases[] = {
        {UsdId, day(5), 3.0},   // the rate of 1 March
        {UsdId, day(12), 3.2},  // the rate of 10 March
        {UsdId, day(20, 2), 1.0}, // no rate yet: 1
        {EurId, day(5), 1.0},   // a currency without rates: 1
        {JpyId, day(5), 0.025}, // per unit of a rate given for 100
        {BynId, day(5), 1.0},   // the national currency itself
    };
    for (const Case &c : cases) {
        std::unique_ptr<TpdTestSumDoc> doc(newDoc(c.currency, c.dat));
        EXPECT_DOUBLE_EQ(doc->Course(), c.course) << c.currency << " " << c.dat.toDate().toString().toStdString();
    }
    // With neither currency nor date set the rate is 1, so sums can be multiplied by it from the
    // start.
    std::unique_ptr<TpdTestSumDoc> fresh(new TpdTestSumDoc(session));
    EXPECT_DOUBLE_EQ(fresh->Course(), 1.0);
    // The base rate is the document's rate divided by the USD rate of the same day. On 12 March
    // USD gives 3.2 / 3.2 = 1 and KWD gives 10 / 3.2 = 3.125.
    EXPECT_DOUBLE_EQ(newDoc(UsdId, day(12))->GetBaseCourseOnDate(), 1.0);
    EXPECT_DOUBLE_EQ(newDoc(KwdId, day(12))->GetBaseCourseOnDate(), 10.0 / 3.2);
}

TEST_F(CurDocTestF, LoadingKeepsTheStoredRateAndANewDateTakesItsRate)
{
    std::unique_ptr<TpdTestSumDoc> doc(newDoc(UsdId, day(5)));
    doc->Save();
    // The stored rate is moved away from 3.0, the rate of 5 March. If loading looked the rate up
    // again, the check below would see 3.0 instead of 2.75.
    exec(QStringLiteral("update test_sum_doc set course = 2.75 where id = ") + QString::number(doc->GetID().toInt()));

    std::unique_ptr<TpdTestSumDoc> loaded = load(doc->GetID());
    EXPECT_DOUBLE_EQ(loaded->Course(), 2.75);
    EXPECT_EQ(loaded->CurrencyId(), id(UsdId));
    // Once loaded, the setters look rates up again: the new date gives 3.2 for USD, then the new
    // currency gives 10 on that same date.
    loaded->SetDat(day(12));
    EXPECT_DOUBLE_EQ(loaded->Course(), 3.2);
    loaded->SetCurrencyId(id(KwdId));
    EXPECT_DOUBLE_EQ(loaded->Course(), 10.0);
}

TEST_F(CurDocTestF, SumsAreRoundedToTheCurrencyDigitsOnlyWhileIdle)
{
    // The national value is taken from the rounded amount. For USD 1.23456 becomes 1.23 and 1.23 *
    // 3 = 3.69, where the unrounded value would give 3.70. For JPY 1235 * 0.025 = 30.875, which is
    // rounded to 30.88. With the reverse rate 3.0 / 3.0 = 1.
    struct Case
    {
        qint64 currency;
        double value;
        bool reverse;
        double amount;
        double amountNde;
    } const cases[] = {
        {UsdId, 1.23456, false, 1.23, 3.69},     // 2 digits; BYN at 3.0
        {KwdId, 1.23456, false, 1.235, 12.35},   // 3 digits; at 10
        {JpyId, 1234.56, false, 1235, 30.88},    // no digits; at 0.025
        {UsdId, 3.0, true, 3.0, 1.0},            // the reverse rate divides
    };
    for (const Case &c : cases) {
        // The direction of the rate is a setting of the session, not of the document. It is set in
        // each round and put back after the loop, because the part below counts on the direct
        // rate.
        SetUseReverseCourse(session, c.reverse);
        std::unique_ptr<TpdTestSumDoc> doc(newDoc(c.currency, day(5)));
        // The line gets its currency and rate through this chain: line, list, document.
        auto *lines = new TpdFlowLineCurList(doc.get());
        auto *line = new TpdTestCurLine(lines);
        line->SetAmount(c.value);
        EXPECT_TRUE(line->changed);
        EXPECT_DOUBLE_EQ(line->Amount(), c.amount) << c.currency;
        EXPECT_DOUBLE_EQ(line->AmountNde(), c.amountNde) << c.currency;
        // The flag tells the outcome of the latest call, so setting 1.23 over the stored 1.23 has
        // to bring it back to false.
        line->SetAmount(c.amount);
        EXPECT_FALSE(line->changed) << "the stored value again is no change";
        line->SetPlain(c.value);
        EXPECT_DOUBLE_EQ(line->Plain(), c.amount);
    }
    SetUseReverseCourse(session, false);

    // While loading only the float rule applies, and the national value is left alone.
    std::unique_ptr<TpdTestSumDoc> doc(newDoc(UsdId, day(5)));
    auto *line = new TpdTestCurLine(new TpdFlowLineCurList(doc.get()));
    // Loading mode cuts 1.2345678 to six decimals, 1.234568, instead of the two digits of USD. The
    // mode must be switched off again for later changes to count as edits.
    line->SetLoading(true);
    line->SetAmount(1.2345678);
    line->SetLoading(false);
    EXPECT_DOUBLE_EQ(line->Amount(), 1.234568);
    EXPECT_DOUBLE_EQ(line->AmountNde(), 0);
    EXPECT_DOUBLE_EQ(line->GetCourse(), 3.0);
    EXPECT_EQ(line->GetCurrency(), doc->Currency());
}

TEST_F(CurDocTestF, RecalcSumsTheLinesAndTheLinesAreStoredWithTheirSums)
{
    std::unique_ptr<TpdTestSumDoc> empty(newDoc(UsdId, day(5)));
    // The totals start from 7 so that the zeros below prove that Recalc overwrites them even when
    // there are no lines.
    empty->SetPSum(7);
    empty->SetPSumNde(7);
    empty->Recalc();
    EXPECT_EQ(empty->PSum(), 0);
    EXPECT_EQ(empty->PSumNds(), 0);
    EXPECT_EQ(empty->PSumWithNds(), 0);
    EXPECT_EQ(empty->PSumNde(), 0);

    std::unique_ptr<TpdTestSumDoc> doc = storedDocWithLines();
    // The lines give 100 + 50 = 150, the tax 20 + 10 = 30, together 180. At the rate 3.0 the
    // national totals are 450, 90 and 540.
    doc->Recalc();
    EXPECT_DOUBLE_EQ(doc->PSum(), 150);
    EXPECT_DOUBLE_EQ(doc->PSumNds(), 30);
    EXPECT_DOUBLE_EQ(doc->PSumWithNds(), 180);
    EXPECT_DOUBLE_EQ(doc->PSumNde(), 450);
    EXPECT_DOUBLE_EQ(doc->PSumNdsNde(), 90);
    EXPECT_DOUBLE_EQ(doc->PSumWithNdsNde(), 540);
    doc->Save();
    EXPECT_DOUBLE_EQ(value(QStringLiteral("select psum_s_nds_curr from test_sum_doc where id = ")
                           + QString::number(doc->GetID().toInt()))
                         .toDouble(),
                     180);

    // Read back: the lines carry the owner's id and their sums, and a reload reads them afresh.
    std::unique_ptr<TpdTestSumDoc> loaded = load(doc->GetID());
    // The counter is static and shared by the documents, so earlier reads are cleared before
    // counting those of this one.
    TpdTestSumDoc::linesLoaded = 0;
    ASSERT_EQ(loaded->Lines()->Count(), 2);
    auto *first = static_cast<TpdTestSumLine *>(loaded->Lines()->Item(0));
    EXPECT_EQ(first->Doc(), loaded.get());
    // The order of the lines is not assumed: the two sums are added up, and the national value is
    // compared with three times whichever line came first.
    EXPECT_DOUBLE_EQ(first->Sum()->PSum() + static_cast<TpdTestSumLine *>(loaded->Lines()->Item(1))->Sum()->PSum(),
                     150);
    EXPECT_DOUBLE_EQ(first->SumNde()->PSumNde(), 3 * first->Sum()->PSum());
    EXPECT_EQ(TpdTestSumDoc::linesLoaded, 1) << "read once, then kept";

    // The line is added through doc while loaded is another object for the same row. loaded keeps
    // its two lines until Load drops the cached list; then it sees three, and 150 + 10 = 160.
    auto *more = static_cast<TpdTestSumLine *>(doc->Lines()->AddNew());
    more->Sum()->SetPSum(10);
    doc->Save();
    EXPECT_EQ(loaded->Lines()->Count(), 2) << "cached until the document is loaded again";
    loaded->Load(doc->GetID());
    EXPECT_EQ(loaded->Lines()->Count(), 3);
    loaded->Recalc();
    EXPECT_DOUBLE_EQ(loaded->PSum(), 160);

    // A line read on its own finds its document by DocId.
    std::unique_ptr<TpdTestSumLine> alone(static_cast<TpdTestSumLine *>(
        TPDObject::CreateById(&TpdTestSumLine::staticMetaObject, session, more->GetID())));
    // No list holds this line, so the document and the rate have to be reached from the stored id
    // alone.
    ASSERT_NE(alone->Doc(), nullptr);
    EXPECT_EQ(alone->Doc()->GetID(), doc->GetID());
    EXPECT_DOUBLE_EQ(alone->GetCourse(), 3.0);

    // The document named empty was never saved, so one stored row passes the condition.
    std::unique_ptr<TpdFlowDocSumNdeList> period(TpdFlowDocSumNdeList::CreateByPeriodWhere(
        session, QStringLiteral("psum_curr > 100"), &TpdTestSumDoc::staticMetaObject));
    ASSERT_EQ(period->Count(), 1);
    EXPECT_EQ(period->GetItem(0)->GetID(), doc->GetID());
}

TEST_F(CurDocTestF, DeletingADocumentDeletesItsLinesUnlessItDoesNotOwnThem)
{
    for (bool owns : {true, false}) {
        TpdTestSumDoc::ownsLines = owns;
        std::unique_ptr<TpdTestSumDoc> doc = storedDocWithLines();
        const TObjectID docId = doc->GetID();
        ASSERT_EQ(lineRows(docId), 2);
        // Deletion goes through a fresh copy whose lines have not been asked for, so Delete has to
        // deal with the rows without a list filled by the test.
        std::unique_ptr<TpdTestSumDoc> loaded = load(docId);
        loaded->Delete();
        EXPECT_EQ(value(QStringLiteral("select count(*) from test_sum_doc where id = ")
                        + QString::number(docId.toInt()))
                      .toInt(),
                  0);
        EXPECT_EQ(lineRows(docId), owns ? 0 : 2) << owns;
    }
}

TEST_F(CurDocTestF, TheCarrierGoesToTheEntryProcedureWithItsLines)
{
    std::unique_ptr<TpdClassWire> wire(new TpdClassWire(session));
    EXPECT_DOUBLE_EQ(wire->Course(), 1.0);
    wire->SetDat(day(5));
    wire->SetCurrencyId(id(UsdId));
    wire->PSum1 = 12.5;
    wire->Analitic3 = id(77);
    wire->AnaliticTable3 = QStringLiteral("ORG");
    // The carrier names the class of its lines, and its own list is still empty here.
    EXPECT_EQ(wire->LineClass(), &TpdClassWireLine::staticMetaObject);
    EXPECT_EQ(wire->Lines()->Count(), 0);

    // The lines' list belongs to the carrier, so the lines find it as their document.
    auto *lines = new TpdClassWireLineList(wire.get());
    auto *line = static_cast<TpdClassWireLine *>(lines->AddNew());
    line->Dt = id(101);
    line->Kt = id(202);
    line->AnaliticTableK5 = QStringLiteral("EMPLOYES");
    line->Kurs = 3.0;
    EXPECT_EQ(line->Doc(), wire.get());
    EXPECT_DOUBLE_EQ(line->GetCourse(), 3.0);
    // A condition names a property in brackets and works on the document as on a line. The star
    // stands for any ending, so EMP* matches EMPLOYES.
    EXPECT_TRUE(TpdFlowTools::MatchCondition(QStringLiteral("[AnaliticTable3]=ORG"), wire.get()));
    EXPECT_TRUE(TpdFlowTools::MatchCondition(QStringLiteral("[AnaliticTableK5]=EMP*"), line));

    // This has to run before the registration below: without a procedure of that name the call
    // fails with a message that names it.
    EXPECT_EQ(failure([&] { CloseToWireClass(wire.get(), lines); }),
              QStringLiteral("Процедура CloseToWireClass не найдена. Проверьте настройку операции."));

    TPDObject *gotDoc = nullptr;
    QString got;
    TFlowWireFactory::Instance()->RegisterProc(
        QStringLiteral("CloseToWireClass"),
        [&](TPDObject *document, TPDList *list) {
            gotDoc = document;
            auto *first = static_cast<TpdClassWireLine *>(list->Item(0));
            // The document is read through its properties and the line through its fields, which
            // gives "12.5 ORG 101/202".
            got = QString::number(document->property("PSum1").toDouble()) + QLatin1Char(' ')
                + document->property("AnaliticTable3").toString() + QLatin1Char(' ')
                + QString::number(first->Dt.toInt()) + QLatin1Char('/') + QString::number(first->Kt.toInt());
        },
        QStringLiteral("Проводки"), nullptr, QString());
    CloseToWireClass(wire.get(), lines);
    // Equal pointers show that the procedure worked on the carrier itself, not on a copy.
    EXPECT_EQ(gotDoc, wire.get());
    EXPECT_EQ(got, QStringLiteral("12.5 ORG 101/202"));
}
