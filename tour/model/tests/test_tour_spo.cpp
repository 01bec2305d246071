// Hotel price documents on Firebird: the checks of price periods and discounts, the deletes with
// and without the question, the copies of a line and of a document, the lists of the document
// and the named texts of its tables.
#include "tour_fixture.h"

#include <tour/model/tour_pd_price.h>
#include <tour/model/tour_pd_spo.h>

#include <core/model/dmobject.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_routines.h>

#include <QSet>

using namespace zelmar::testing;

namespace {

// Checks hotel price documents with their lines, costs, discounts and prices, mostly by comparing
// row counts before and after an operation. SetUp stores the sample documents and replaces the
// yes/no question to the user with a handler that notes the text and returns the answer the test
// has chosen; TearDown puts the former handler back. Most tests load DocA, act on it or on one of
// its lines, and then ask the database what is left. DocB serves as the neighbour that must stay
// untouched.
class TourSpoTest : public TourTest
{
protected:
    void SetUp() override
    {
        TourTest::SetUp();
        addDocuments();
        // From here on no test waits for a user. The handler captures this fixture, so it may not
        // stay installed longer than the fixture exists.
        m_oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            questions << text;
            return answer;
        });
    }
    void TearDown() override
    {
        // Put back before the base is torn down; a later question would otherwise call into a
        // fixture that no longer exists.
        SetAskYesNoHandler(m_oldAsk);
        TourTest::TearDown();
    }
    // Rows of the document's tables that belong to the document.
    QString rowsOf(qint64 doc)
    {
        const QString d = QString::number(doc);
        // All counts go into one text, so a single comparison covers the whole document and a
        // failure shows every number. A cost is reached through the join with its line and
        // therefore counts as long as that line exists.
        return QStringLiteral("lines %1, costs %2, discounts %3, prices %4, documents %5")
            .arg(count(QStringLiteral("select count(*) from tour_spo_line where tour_spo_id = ") + d))
            .arg(count(QStringLiteral("select count(*) from tour_spo_line_costs c join tour_spo_line l"
                                      " on l.tour_spo_line_id = c.spo_line_id where l.tour_spo_id = ") + d))
            .arg(count(QStringLiteral("select count(*) from tour_spo_discounts where tour_spo_id = ") + d))
            .arg(count(QStringLiteral("select count(*) from tour_price where tour_spo_id = ") + d))
            .arg(count(QStringLiteral("select count(*) from tour_spo where tour_spo_id = ") + d));
    }
    TpdTourSpoLine *lineOf(TpdTourSpo *doc, qint64 lineId)
    {
        // The result points into the document's own list, so the document has to stay alive while
        // the line is used. An id that is not in the list gives null.
        TpdFlowLineDatNumList *lines = doc->Lines();
        for (int i = 0; i < lines->Count(); ++i)
            if (lines->Item(i)->GetID() == id(lineId))
                return static_cast<TpdTourSpoLine *>(lines->Item(i));
        return nullptr;
    }

    QStringList questions;
    // The answer is "no" until a test changes it.
    bool answer = false;

private:
    TAskYesNoHandler m_oldAsk;
};

} // namespace

TEST_F(TourSpoTest, APricePeriodRefusesEmptyAndCrossedDatesAndRoundsItsPrice)
{
    auto doc = load<TpdTourSpo>(DocA);
    // This line has no costs in the sample data, which lets the count at the end prove that the
    // setters stored nothing.
    TpdTourSpoLine *line = lineOf(doc.get(), LineA2);
    ASSERT_TRUE(line);
    // before brings a new cost into its starting state, edit is the one step whose error is
    // compared, and an empty error means the step must pass. An error thrown in before is not
    // caught by failure().
    struct Case
    {
        const char *name;
        std::function<void(TpdTourSpoLineCosts &)> before;
        std::function<void(TpdTourSpoLineCosts &)> edit;
        QString error;
        std::function<void(TpdTourSpoLineCosts &)> expect;
    };
    // The dates are compared once both are set, whichever comes second: a start of 20 May refuses
    // an end of 10 May, and an end of 10 May refuses a start of 11 May. A price is rounded first
    // and tested for zero afterwards, so 0.001 is refused as 0. 100.455 has no exact binary form
    // and must still become 100.46.
    const Case cases[] = {
        {"a start cleared", [](auto &c) { c.SetDatBeg(day(1, 5)); }, [](auto &c) { c.SetDatBeg(TDateTime()); },
         QStringLiteral("Укажите начальную дату"), [](auto &c) { EXPECT_EQ(c.DatBeg(), TDateTime()) << "kept"; }},
        {"an end cleared", [](auto &c) { c.SetDatEnd(day(31, 5)); }, [](auto &c) { c.SetDatEnd(TDateTime()); },
         QStringLiteral("Укажите конечную дату"), [](auto &) {}},
        {"a later start while the end is empty", [](auto &) {}, [](auto &c) { c.SetDatBeg(day(20, 5)); }, QString(),
         [](auto &c) { EXPECT_EQ(c.DatBeg(), day(20, 5)); }},
        {"an end before the start", [](auto &c) { c.SetDatBeg(day(20, 5)); }, [](auto &c) { c.SetDatEnd(day(10, 5)); },
         QStringLiteral("Начальная дата не может быть больше конечной"),
         [](auto &c) { EXPECT_EQ(c.DatEnd(), day(10, 5)) << "the refused value stays"; }},
        {"a start after the end", [](auto &c) { c.SetDatEnd(day(10, 5)); }, [](auto &c) { c.SetDatBeg(day(11, 5)); },
         QStringLiteral("Начальная дата не может быть больше конечной"), [](auto &) {}},
        // 100.456 to two digits, half away from zero: 100.46
        {"a price of three decimals", [](auto &) {}, [](auto &c) { c.SetPsum(100.456); }, QString(),
         [](auto &c) { EXPECT_EQ(c.Psum(), 100.46); }},
        {"a price of 100.455", [](auto &) {}, [](auto &c) { c.SetPsum(100.455); }, QString(),
         [](auto &c) { EXPECT_EQ(c.Psum(), 100.46); }},
        // 0.001 rounds to 0.00
        {"a price that rounds to nothing", [](auto &) {}, [](auto &c) { c.SetPsum(0.001); },
         QStringLiteral("Сумма не заполнена"), [](auto &c) { EXPECT_EQ(c.Psum(), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new cost for each case, never saved; the list hands out the base type, hence the cast.
        auto *cost = static_cast<TpdTourSpoLineCosts *>(line->CostsList()->AddNew());
        c.before(*cost);
        EXPECT_EQ(failure([&] { c.edit(*cost); }), c.error);
        c.expect(*cost);
    }
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_line_costs where spo_line_id = 9712")), 0)
        << "a setter writes nothing";
}

TEST_F(TourSpoTest, ADiscountTakesItsStartAsItsEndAndRefusesCrossedDates)
{
    TpdTourSpoDiscounts discount(session);
    // The empty end is filled from the start, 10 May. An end set later to 1 May is refused, yet
    // stays in the object.
    discount.SetDatBeg(day(10, 5));
    EXPECT_EQ(discount.DatEnd(), day(10, 5));
    EXPECT_EQ(failure([&] { discount.SetDatEnd(day(1, 5)); }),
              QStringLiteral("Начальная дата не может быть больше конечной"));
    EXPECT_EQ(discount.DatEnd(), day(1, 5));

    TpdTourSpoDiscounts open(session);
    // The filling works one way: an end set first leaves the start empty and raises no error.
    EXPECT_EQ(failure([&] { open.SetDatEnd(day(1, 1, 2000)); }), QString());
    EXPECT_EQ(open.DatBeg(), TDateTime());
    // The end is already 1 January 2000, so it is not filled again from the start of 2 January,
    // and the two dates cross.
    EXPECT_EQ(failure([&] { open.SetDatBeg(day(2, 1, 2000)); }),
              QStringLiteral("Начальная дата не может быть больше конечной"));
}

TEST_F(TourSpoTest, ALineWithCostsIsDeletedOnlyWithThemWhenTheUserSaysYes)
{
    auto doc = load<TpdTourSpo>(DocA);
    TpdTourSpoLine *line = lineOf(doc.get(), LineA1);
    ASSERT_TRUE(line);
    ASSERT_EQ(line->CostsList()->Count(), 3);
    // With "no" nothing may go: 1 line and 3 costs are still the 4 rows counted below.
    answer = false;
    line->Delete();
    // One question for the whole line, not one for each cost.
    EXPECT_EQ(questions, QStringList {QStringLiteral("Удалить вместе с вложениями?")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_line where tour_spo_line_id = 9711")) +
                  count(QStringLiteral("select count(*) from tour_spo_line_costs where spo_line_id = 9711")),
              4);
    // The refused delete has left the object usable, so the same line is deleted again. This asks
    // a second time, and then the line and its costs are gone: 0 rows.
    answer = true;
    line->Delete();
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_line where tour_spo_line_id = 9711")) +
                  count(QStringLiteral("select count(*) from tour_spo_line_costs where spo_line_id = 9711")),
              0);

    // Cleared so that the check below sees nothing but the questions of the second line.
    questions.clear();
    TpdTourSpoLine *bare = lineOf(doc.get(), LineA2);
    bare->Delete();
    EXPECT_EQ(questions, QStringList()) << "a line without costs asks nothing";
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_line where tour_spo_line_id = 9712")), 0);
}

TEST_F(TourSpoTest, ACopiedLineGetsCopiesOfItsCostsWithoutPriceSetting)
{
    // Removes one of the three costs before the document is loaded, which leaves the line with the
    // prices 100 and 120.5.
    exec(QStringLiteral("delete from tour_spo_line_costs where tour_spo_cost_id = 9723"));
    auto doc = load<TpdTourSpo>(DocA);
    TpdTourSpoLine *source = lineOf(doc.get(), LineA1);
    const int before = count(QStringLiteral("select count(*) from tour_spo_line")) +
                       count(QStringLiteral("select count(*) from tour_spo_line_costs"));
    auto *copy = static_cast<TpdTourSpoLine *>(doc->Lines()->AddNew());
    // The copy writes its rows itself, without a Save here: 1 line and 2 costs make the 3 new
    // rows.
    copy->CopyFromWithCosts(source);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_line")) +
                  count(QStringLiteral("select count(*) from tour_spo_line_costs")),
              before + 3);
    ASSERT_TRUE(copy->HasID());
    EXPECT_NE(copy->GetID(), id(LineA1));
    const QString of = QString::number(copy->GetID().toInt());
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_line where Info = 'У моря' and tour_spo_id = 9701"
                                   " and base_nsi_place_type_id = 9611 and tour_spo_line_id = ") + of), 1);
    // Both periods and prices are taken over, but the price setting is left empty. A copy of a
    // whole document, tested further down, keeps it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_line_costs where price_setting_id is null and"
                                   " ((dat_beg = '2026-05-01' and dat_end = '2026-05-31' and psum = 100) or"
                                   " (dat_beg = '2026-06-01' and dat_end = '2026-06-30' and psum = 120.5))"
                                   " and spo_line_id = ") + of), 2);
}

TEST_F(TourSpoTest, ADeletedDocumentTakesAllItsRowsAndNoneOfAnother)
{
    // Taken before the delete, to prove afterwards that the neighbour has lost nothing.
    const QString otherBefore = rowsOf(DocB);
    ASSERT_EQ(otherBefore, QStringLiteral("lines 1, costs 1, discounts 1, prices 1, documents 1"));
    ASSERT_EQ(rowsOf(DocA), QStringLiteral("lines 2, costs 3, discounts 3, prices 1, documents 1"));
    // The sample rows must be committed first, because scalar sees the committed state while count
    // sees the session's own changes.
    session->Commit();
    auto doc = load<TpdTourSpo>(DocA);
    doc->Delete();
    // After the delete scalar still finds the price, while rowsOf below already finds none: the
    // change waits in the session's transaction.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from tour_price where tour_spo_id = 9701")).toInt(), 1)
        << "the delete is the caller's to commit";
    EXPECT_TRUE(questions.isEmpty()) << "the costs go before the lines: nothing to ask";
    EXPECT_EQ(rowsOf(DocA), QStringLiteral("lines 0, costs 0, discounts 0, prices 0, documents 0"));
    EXPECT_EQ(rowsOf(DocB), otherBefore);
}

TEST_F(TourSpoTest, ACopyIntoAStoredDocumentTakesEverythingAsNewRows)
{
    // The target exists beforehand with status 2 and a number of its own, so the test can tell
    // what the copy replaces from what it leaves.
    exec(QStringLiteral("insert into tour_spo (tour_spo_id, dat, num, currency_id, status) values (9703, '2026-04-03', 3, 9601, 2)"));
    auto source = load<TpdTourSpo>(DocA);
    // The source gets its column headings and is saved before its rows are counted, so the later
    // comparison measures the copy alone.
    source->SetPriceColumns(QStringLiteral("Взр;Реб;;;;;;;;;"));
    source->Save();
    auto target = load<TpdTourSpo>(9703);
    const QString sourceBefore = rowsOf(DocA);
    target->CopyFrom(source.get());
    // The target keeps its id, while its status goes from 2 to 1 and the hotel and the headings
    // come from the source.
    EXPECT_EQ(target->GetID(), id(9703));
    EXPECT_EQ(target->ProcessStatusID(), id(1));
    EXPECT_EQ(target->BuildingId(), id(Hotel));
    EXPECT_EQ(target->PriceColumns(), QStringLiteral("Взр;Реб;;;;;;;;;"));
    // The rows are in the database without a Save of the target; the counts equal those of DocA.
    EXPECT_EQ(rowsOf(9703), QStringLiteral("lines 2, costs 3, discounts 3, prices 1, documents 1"));
    EXPECT_EQ(rowsOf(DocA), sourceBefore);
    // Each cost went to the copy of its line, keeping its price setting.
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from tour_spo_line_costs c join tour_spo_line l on l.tour_spo_line_id = c.spo_line_id"
                  " where l.tour_spo_id = 9703 and l.Info = 'У моря' and l.base_nsi_place_categories_id = 9613"
                  " and ((c.psum = 100 and c.price_setting_id = 9631) or (c.psum = 120.5 and c.price_setting_id = 9631)"
                  " or (c.psum = 150 and c.price_setting_id is null))")),
              3);
    // The three rows are one discount without a hotel service and two rows for service 9617, with
    // the values 25 and 5.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_discounts where tour_spo_id = 9703 and"
                                   " ((base_nsi_discount_type_id = 9616 and base_nsi_hotel_service_id is null and Discount = 10"
                                   " and combination = 1 and dat_end = '2026-05-10') or (base_nsi_hotel_service_id = 9617 and Discount in (25, 5)))")),
              3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_price where tour_spo_id = 9703 and Psum1 = 50 and"
                                   " Psum2 = 25 and Psum3 = 30 and base_nsi_food_type_id = 9615")),
              1);
    // The new rows are not the old ones and their ids are unique.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_line where tour_spo_line_id in (9711, 9712) and tour_spo_id = 9701")), 2);
    EXPECT_EQ(target->Lines()->Count(), 2) << "the lines are read anew";
    // The three copied rows divide into 1 discount and 2 hotel services.
    EXPECT_EQ(target->DiscountsList()->Count(), 1);
    EXPECT_EQ(target->HotelServicesList()->Count(), 2);
    // Saving objects afterwards draws ids that none of the copied rows holds.
    TpdTourSpoDiscounts more(session);
    more.SetTourSpoId(id(9703));
    more.Save();
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_discounts where tour_spo_discounts_id = ") +
                    QString::number(more.GetID().toInt())),
              1);
}

TEST_F(TourSpoTest, TheDiscountAndServiceListsShareNoRow)
{
    auto doc = load<TpdTourSpo>(DocA);
    // Both lists come from the table of discounts: a row that names a hotel service belongs to the
    // services, one without it to the discounts. Together they must give all 3 rows of DocA, none
    // of them twice.
    const QList<qint64> discounts = idsOf(doc->DiscountsList());
    const QList<qint64> services = idsOf(doc->HotelServicesList());
    EXPECT_EQ(discounts, QList<qint64> {DiscountA});
    // Compared as sets, because the order of the services is not part of the check.
    EXPECT_EQ(QSet<qint64>(services.begin(), services.end()), (QSet<qint64> {ServiceA, BothA}));
    EXPECT_EQ(doc->DiscountsList(), doc->DiscountsList()) << "kept once read";
}

TEST_F(TourSpoTest, TheReportRowsNameTheRoomAndThePeriod)
{
    // The report reads plain columns, not objects, so the query is opened by hand on the SQL
    // session of the lines' mapper.
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, &TpdTourSpoLine::staticMetaObject, false));
    std::unique_ptr<TSDQuery> q(mapper->SQLSession()->NewQuery());
    // The named text gets the document's id as a double under the parameter name SpoID.
    OpenSQLFile(session, &TpdTourSpoLine::staticMetaObject, q.get(), double(DocA), QStringLiteral("SpoID"),
                QStringLiteral("CreateBySpoDocForReport"));
    QStringList rows;
    // An opened query already stands on its first row, so the loop tests for the end before it
    // moves on.
    for (; !q->Eof(); q->Next())
        rows << QStringLiteral("%1 | %2 | %3 %4 %5 %6 | %7 | %8")
                    .arg(q->FieldByName(QStringLiteral("TypeFull")).toString(),
                         q->FieldByName(QStringLiteral("Period")).toString(),
                         q->FieldByName(QStringLiteral("PlaceType")).toString(),
                         q->FieldByName(QStringLiteral("PlaceCategories")).toString(),
                         q->FieldByName(QStringLiteral("PlaceAccommodation")).toString(),
                         q->FieldByName(QStringLiteral("FoodType")).toString(),
                         QString::number(q->FieldByName(QStringLiteral("Psum")).toDouble()),
                         q->FieldByName(QStringLiteral("Info2")).toString());
    q->Close();
    // The full type joins category, place type, accommodation and food, and the period is one text
    // made of both dates. The three costs differ in period and price and share everything else.
    EXPECT_EQ(rows, (QStringList {
                        QStringLiteral("Стандарт DBL 2+1 BB | 01.05.2026 - 31.05.2026 | DBL Стандарт 2+1 BB | 100 | Номер с балконом"),
                        QStringLiteral("Стандарт DBL 2+1 BB | 01.06.2026 - 30.06.2026 | DBL Стандарт 2+1 BB | 120.5 | Номер с балконом"),
                        QStringLiteral("Стандарт DBL 2+1 BB | 01.07.2026 - 15.07.2026 | DBL Стандарт 2+1 BB | 150 | Номер с балконом"),
                    }))
        << "one row per cost; the line without costs has none";
    auto doc = load<TpdTourSpo>(DocA);
    // AllList likewise has one entry for each cost, and each carries the id of its line: LineA1
    // three times.
    EXPECT_EQ(idsOf(doc->AllList()), (QList<qint64> {LineA1, LineA1, LineA1}));
}

TEST_F(TourSpoTest, TheNamedTextsOfLinesAndCostsKeepTheirContracts)
{
    auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, &TpdTourSpoLine::staticMetaObject, false));
    // Runs one named text with a single parameter and returns the first column as ids. A text that
    // deletes gives no rows to read, so the query is asked whether it is active first, and the
    // result is then empty.
    auto run = [&](TPDClass cls, const QString &name, double param, const QString &paramName) {
        std::unique_ptr<TSDQuery> q(mapper->SQLSession()->NewQuery());
        OpenSQLFile(session, cls, q.get(), param, paramName, name);
        QList<qint64> ids;
        if (q->Active())
            for (; !q->Eof(); q->Next())
                ids << q->FieldValue(0).toLongLong();
        q->Close();
        return ids;
    };
    // LineA2 is the one line of DocA without costs.
    EXPECT_EQ(run(&TpdTourSpoLine::staticMetaObject, QStringLiteral("CheckWithOutCosts"), DocA, QStringLiteral("SpoDocID")),
              QList<qint64> {LineA2});
    // The item class given here is what makes the cast below valid.
    std::unique_ptr<TPDList> maxFirst(TPDList::CreateBySQLFile(&TpdTourSpoLineCostsList::staticMetaObject, session, &TpdTourSpoLineCosts::staticMetaObject,
                                                               double(LineA1), QStringLiteral("SpoLineId"),
                                                               QStringLiteral("GetMaxDat")));
    ASSERT_EQ(maxFirst->Count(), 3);
    // The cost with the latest end comes first: 15 July, from the period that begins on 1 July.
    EXPECT_EQ(static_cast<TpdTourSpoLineCosts *>(maxFirst->Item(0))->DatEnd(), day(15, 7));
    std::unique_ptr<TPDList> allCosts(TPDList::CreateBySQLFile(&TpdTourSpoLineCostsList::staticMetaObject, session, &TpdTourSpoLineCosts::staticMetaObject,
                                                               double(DocA), QStringLiteral("SpoDocID"),
                                                               QStringLiteral("CreateBySpoDoc")));
    // The costs of all lines of DocA in the order of their ids, with none from DocB.
    EXPECT_EQ(idsOf(allCosts.get()), (QList<qint64> {9721, 9722, 9723}));

    // Must run before the costs are deleted. LineA2 goes and LineA1 stays, 2 lines becoming 1;
    // with the costs already gone, LineA1 would count as a line without costs too.
    run(&TpdTourSpoLine::staticMetaObject, QStringLiteral("DeleteWithOutCosts"), DocA, QStringLiteral("SpoDocID"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_line where tour_spo_id = 9701")), 1);
    // Takes the 3 costs of DocA and leaves its remaining line, its discounts and its price in
    // place.
    run(&TpdTourSpoLineCosts::staticMetaObject, QStringLiteral("DeleteBySpo"), DocA, QStringLiteral("SpoDocID"));
    EXPECT_EQ(rowsOf(DocA), QStringLiteral("lines 1, costs 0, discounts 3, prices 1, documents 1"));
    // Both deletes were given the id of DocA, so the single cost and line of DocB are still there.
    EXPECT_EQ(rowsOf(DocB), QStringLiteral("lines 1, costs 1, discounts 1, prices 1, documents 1"));
}

TEST_F(TourSpoTest, ADiscountCopiedByAssignAndSaveIsANewRowOfItsDocument)
{
    auto doc = load<TpdTourSpo>(DocA);
    TpdTourSpoDiscounts *source = doc->DiscountsList()->ItemAt(0);
    // The new object comes from the document's list, so it is one of that document's discounts
    // from the start.
    auto *copy = static_cast<TpdTourSpoDiscounts *>(doc->DiscountsList()->AddNew());
    // Copies the values and stores them under a new id in one call; no separate Save follows.
    copy->AssignAndSave(source);
    ASSERT_TRUE(copy->HasID());
    EXPECT_NE(copy->GetID(), id(DiscountA));
    // The condition names every value that was copied, so the original and its copy both match it
    // and make 2.
    EXPECT_EQ(count(QStringLiteral("select count(*) from tour_spo_discounts where tour_spo_id = 9701 and"
                                   " base_nsi_discount_type_id = 9616 and base_nsi_hotel_service_id is null and"
                                   " Discount = 10 and combination = 1 and dat_beg = '2026-05-01' and dat_end = '2026-05-10'")),
              2);
}
