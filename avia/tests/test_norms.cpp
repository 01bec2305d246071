// The fuel and speed norm documents on Firebird: closing expands the lines, reopening removes
// the rows, the lookup and the type checks.
#include <flow/tests/flow_fixture.h>

#include <avia/avia.h>
#include <avia/avia_pd_gsm_norma_doc.h>
#include <avia/avia_pd_speed_doc.h>

#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sd_query.h>

#include <QDate>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <memory>
#include <vector>

namespace zelmar::testing {
namespace {

// Closes and reopens fuel and speed norm documents and reads back by SQL what this leaves in
// avia_gsm_norma and avia_speed_norma. NormTest sets up one process that each document refers to,
// newDoc stores a document head, and fuelDoc adds the lines under the head's id. The fuel tests
// then go from CloseDoc to fuelNorm or fuelRows, and the speed tests to plain queries through
// value. Since documents and their rows share the fixture's session, a test creates its document
// first, closes it next and counts last.
constexpr qint64 A320 = 4001, B738 = 4002;

// The ids written here must equal the constants A320 and B738 above, as the tests pass those
// constants as type ids and never look a type up by its code.
const char *const TypeRows = R"(
INSERT INTO type_vs (type_vs_id, code_sim, name) VALUES (4001, 'A320', 'AIRBUS A320');
INSERT INTO type_vs (type_vs_id, code_sim, name) VALUES (4002, 'B738', 'BOEING 737-800');
)";

struct FuelLine
{
    // The hour of flight. The tests pass 0 to 23, and 24 where the refusal is tested.
    int hr;
    // Index into the season value of the line: 0 for no season, 1 for summer, 2 for winter.
    int season;
    std::vector<std::pair<int, double>> marks; // (minute of the mark, figure)
};

class NormTest : public FlowTest
{
protected:
    // The aircraft types go into moreDdl before the base set-up runs; added afterwards they would
    // come too late for it.
    static void SetUpTestSuite()
    {
        moreDdl() = QStringList{QString::fromUtf8(TypeRows)};
        FlowTest::SetUpTestSuite();
    }
    // Builds the process the documents belong to. The sequence is saved before its id is read,
    // because that id is stored in the process, which is itself saved last.
    void SetUp() override
    {
        FlowTest::SetUp();
        RegisterAviaClasses();
        process = std::make_unique<TpdProcessIn>(session);
        process->SetKod(QStringLiteral("NRM"));
        process->SetName(QStringLiteral("Нормы"));
        auto *seq = new TpdSequences(process.get());
        seq->SetName(QStringLiteral("SEQ_NRM"));
        seq->Save();
        process->SetSequenceID(seq->GetID());
        process->SetModified(true);
        process->Save();
    }
    // Lets go of the process before the base tear-down, in the reverse order of SetUp, because the
    // process was created on the fixture's session.
    void TearDown() override
    {
        process.reset();
        FlowTest::TearDown();
    }

    static TObjectID id(qint64 v) { return TObjectID::fromInt(v); }

    // Makes and saves a document head of either kind. The save comes before the return because
    // callers copy GetID() into the lines they add.
    template<typename Doc>
    std::unique_ptr<Doc> newDoc(qint64 type)
    {
        auto doc = std::make_unique<Doc>(session);
        doc->SetFlowProcessInID(process->GetID());
        doc->SetStatus(1);
        doc->SetNum(1);
        doc->SetDat(TDateTime::fromDate(QDate(2026, 1, 1)));
        doc->SetTypeVsId(id(type));
        doc->Save();
        return doc;
    }

    // Stores a fuel document that is still open; the caller closes it. An empty list of lines
    // gives a bare head, which is enough for the test of ExistsForType.
    std::unique_ptr<TpdAviaGsmNormaDoc> fuelDoc(const std::vector<FuelLine> &lines, qint64 type = A320)
    {
        auto doc = newDoc<TpdAviaGsmNormaDoc>(type);
        for (const FuelLine &l : lines) {
            auto *line = static_cast<TpdAviaGsmNormaDocLine *>(doc->GetLines()->AddNew());
            line->SetDocId(doc->GetID());
            line->SetHr(l.hr);
            line->WS()->SetValueIndex(l.season);
            // The figure of a mark is set through the property named after its minute, so minute
            // 55 goes to M55. Marks in these tests are multiples of five from 0 to 55. Qt reports
            // no error for an undeclared name but makes a dynamic property of it, so a wrong
            // minute would go unnoticed here. Marks left out keep the line's initial figure.
            for (const auto &[minute, figure] : l.marks)
                line->setProperty(QStringLiteral("M%1").arg(minute).toLatin1().constData(), figure);
            line->Save();
        }
        return doc;
    }

    // Gives the first column of the first row, or an invalid QVariant when the query finds
    // nothing.
    QVariant value(const QString &sql)
    {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(sql);
        q->Open();
        const QVariant v = q->Eof() ? QVariant() : q->FieldValue(0);
        q->Close();
        return v;
    }
    int fuelRows() { return value(QStringLiteral("select count(*) from avia_gsm_norma")).toInt(); }
    // The norm of the minute of flight (hours and minutes), read back from the table.
    QVariant fuelNorm(int hr, int minute)
    {
        // Compares the time of day alone and takes the first match, whatever its type or season.
        // It therefore suits documents that have one line for the hour asked about.
        for (const QVariant &row : rows(QStringLiteral("select pol_time, norma_gsm from avia_gsm_norma")))
            if (row.toList().at(0).toDateTime().time() == QTime(hr, minute))
                return row.toList().at(1);
        return QVariant();
    }
    QVariantList rows(const QString &sql)
    {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(sql);
        q->Open();
        QVariantList out;
        for (; !q->Eof(); q->Next()) {
            QVariantList row;
            for (int c = 0; c < q->FieldCount(); ++c)
                row << q->FieldValue(c);
            // The row is wrapped in a QVariant so that it stays one element; appending the list
            // itself would spread its columns flat into the result.
            out << QVariant(row);
        }
        q->Close();
        return out;
    }
    // Turns a thrown std::exception into its text, read as UTF-8. A call that goes through gives
    // an empty string, so comparing with a message also proves that something was thrown.
    static QString failure(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    std::unique_ptr<TpdProcessIn> process;
};

// --- fuel norms ----------------------------------------------------------------------------------

struct FuelCase
{
    // Also the suffix of the generated test name, so it must be unique in the suite and consist of
    // ASCII letters, digits and underscores.
    const char *name;
    std::vector<FuelLine> lines;
    // (hour, minute, expected norm; a negative norm: no row)
    std::vector<std::tuple<int, int, double>> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// FuelCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FuelCase &c, std::ostream *os)
{
    *os << c.name;
}

class FuelExpansion : public NormTest, public ::testing::WithParamInterface<FuelCase>
{
};

TEST_P(FuelExpansion, ClosingWritesTheInterpolatedMinutes)
{
    const FuelCase &c = GetParam();
    auto doc = fuelDoc(c.lines);
    ASSERT_TRUE(doc->CloseDoc());
    for (const auto &[hr, minute, norm] : c.expected) {
        // An invalid value means that no row has this time. It also converts to 0.0, so an
        // expected norm of 0 holds for a stored zero and for a missing row alike, while a negative
        // one insists on the missing row.
        const QVariant stored = fuelNorm(hr, minute);
        if (norm < 0)
            EXPECT_FALSE(stored.isValid()) << hr << ":" << minute;
        else
            EXPECT_NEAR(stored.toDouble(), norm, 1e-6) << hr << ":" << minute;
    }
}

// Figures between two marks lie on a straight line: from 100 at minute 0 to 110 at minute 5 each
// minute adds 2, so 1:03 has 106. From 50 at 1:55 down to 0 at 2:00 each minute takes off 10, so
// 1:58 has 20.
INSTANTIATE_TEST_SUITE_P(
    Norms, FuelExpansion,
    ::testing::Values(
        FuelCase{"FirstMinutesOfAnHour", {{1, 0, {{0, 100}, {5, 110}}}},
                 {{1, 0, 100}, {1, 1, 102}, {1, 2, 104}, {1, 3, 106}, {1, 4, 108}, {1, 5, 110}}},
        // minutes 55 to 59 run toward the next line's first figure
        FuelCase{"LastMinutesTowardTheNextLine", {{1, 0, {{55, 50}}}, {2, 0, {{0, 0}, {5, 30}}}},
                 {{1, 55, 50}, {1, 56, 40}, {1, 57, 30}, {1, 58, 20}, {1, 59, 10}, {2, 0, 0}}},
        FuelCase{"AllZerosMakeNoRows", {{3, 0, {}}}, {{3, 0, -1}, {3, 30, -1}, {3, 59, -1}}},
        FuelCase{"NoRowAtZeroTime", {{0, 0, {{0, 10}, {5, 10}}}}, {{0, 0, -1}, {0, 1, 10}}}),
    [](const ::testing::TestParamInfo<FuelCase> &info) { return std::string(info.param.name); });

TEST_F(NormTest, AllZerosWriteNothingAtAll)
{
    auto doc = fuelDoc({{3, 0, {}}, {4, 1, {}}});
    ASSERT_TRUE(doc->CloseDoc());
    EXPECT_EQ(fuelRows(), 0);
}

TEST_F(NormTest, ReopeningRemovesTheRowsAndClosingMakesThemAnew)
{
    auto doc = fuelDoc({{1, 0, {{0, 100}, {5, 110}}}});
    ASSERT_TRUE(doc->CloseDoc());
    const int made = fuelRows();
    // Guards the comparisons below, which would also hold if closing had made no rows at all.
    ASSERT_GT(made, 0);
    doc->OpenDoc();
    EXPECT_EQ(fuelRows(), 0);
    ASSERT_TRUE(doc->CloseDoc());
    EXPECT_EQ(fuelRows(), made);
}

TEST_F(NormTest, AnHourOutsideTheDayStopsTheCloseWithoutRows)
{
    // The first line is valid on its own, so the zero count shows that one bad line keeps the
    // others from being written too. The message counts lines from one.
    auto doc = fuelDoc({{1, 0, {{0, 100}}}, {24, 0, {{0, 100}}}});
    EXPECT_EQ(failure([&] { doc->CloseDoc(); }), QStringLiteral("Строка 2: час полета 24 вне пределов от 0 до 23."));
    EXPECT_EQ(fuelRows(), 0);
}

TEST_F(NormTest, TheLookupOfASeasonFindsItOrNoSeasonButNeverTheOther)
{
    // 1:00 has a winter norm only, 2:00 a summer and a winter one, 3:00 one of no season
    auto doc = fuelDoc({{1, 2, {{0, 111}}}, {2, 1, {{0, 221}}}, {2, 2, {{0, 222}}}, {3, 0, {{0, 330}}}});
    ASSERT_TRUE(doc->CloseDoc());
    auto *mapper = static_cast<TdmAviaGsmNorma *>(GetDMObject(session, &TpdAviaGsmNorma::staticMetaObject, false));
    // The time of flight is passed as a fraction of a day, so two hours are 2 / 24.
    const auto at = [](int hr) { return TDateTime(hr / 24.0); };
    const int summer = 1;
    EXPECT_EQ(mapper->GetNorma(id(A320), at(1), summer), 0.0);
    EXPECT_EQ(mapper->GetNorma(id(A320), at(2), summer), 221.0);
    EXPECT_EQ(mapper->GetNorma(id(A320), at(3), summer), 330.0);
    EXPECT_EQ(mapper->GetNorma(id(B738), at(2), summer), 0.0);
}

TEST_F(NormTest, ASecondFuelDocumentForATypeIsFound)
{
    auto first = fuelDoc({});
    // The document is already stored with this type, so the answer shows that it does not count
    // itself.
    EXPECT_FALSE(first->ExistsForType());
    auto other = std::make_unique<TpdAviaGsmNormaDoc>(session);
    other->SetTypeVsId(id(A320));
    EXPECT_TRUE(other->ExistsForType());
    other->SetTypeVsId(id(B738));
    EXPECT_FALSE(other->ExistsForType());
}

// The 72 lines cover 3 * 24 * 60 = 4320 minutes. The time 0:00 gets no row and occurs once in each
// of the three seasons, which leaves 4317.
TEST_F(NormTest, ClosingAFullFuelDocumentIsQuick)
{
    std::vector<FuelLine> lines;
    for (int season = 0; season < 3; ++season)
        for (int hr = 0; hr < 24; ++hr) {
            FuelLine l{hr, season, {}};
            for (int m = 0; m < 60; m += 5)
                l.marks.emplace_back(m, 1000 + hr * 60 + m);
            lines.push_back(l);
        }
    auto doc = fuelDoc(lines);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(doc->CloseDoc());
    // Read before the row count is queried, so the limit of five seconds applies to CloseDoc
    // alone.
    const qint64 ms = timer.elapsed();
    std::printf("closing a fuel norm document of 72 lines: %lld ms, %d rows\n", static_cast<long long>(ms), fuelRows());
    // every minute but 0:00 of the first season's first line
    EXPECT_EQ(fuelRows(), 3 * 24 * 60 - 3);
    EXPECT_LT(ms, 5000);
}

// --- speeds --------------------------------------------------------------------------------------

TEST_F(NormTest, ClosingASpeedDocumentWritesEveryKilometre)
{
    // The work date differs from the document's date of 1 January on purpose: the check of rasst
    // below shows that the rows carry the work date.
    SetDateWork(session, TDateTime::fromDate(QDate(2026, 3, 2)));
    auto doc = newDoc<TpdAviaSpeedDoc>(A320);
    auto *line = static_cast<TpdAviaSpeedDocLine *>(doc->GetLines()->AddNew());
    line->SetDocId(doc->GetID());
    // Km counts thousands and V0, V100 and so on the hundreds within them, so this line starts at
    // kilometre 2000. Speeds climb by 1 a kilometre to 600 at 2100, then fall by 6 a kilometre
    // toward the unset V200, which makes 2199 the last one above zero.
    line->SetKm(2);
    line->SetV0(500);
    line->SetV100(600);
    line->Save();
    ASSERT_TRUE(doc->CloseDoc());
    const auto speedAt = [&](int km) {
        return value(QStringLiteral("select speed from avia_speed_norma where km = %1").arg(km)).toDouble();
    };
    EXPECT_DOUBLE_EQ(speedAt(2000), 500);
    EXPECT_DOUBLE_EQ(speedAt(2001), 501);
    EXPECT_DOUBLE_EQ(speedAt(2050), 550);
    EXPECT_DOUBLE_EQ(speedAt(2100), 600);
    // past 2199 both figures are 0
    EXPECT_EQ(value(QStringLiteral("select count(*) from avia_speed_norma")).toInt(), 200);
    EXPECT_EQ(value(QStringLiteral("select max(rasst) from avia_speed_norma")).toDateTime().date(), QDate(2026, 3, 2));
    doc->OpenDoc();
    EXPECT_EQ(value(QStringLiteral("select count(*) from avia_speed_norma")).toInt(), 0);
}

TEST_F(NormTest, ClosingATenLineSpeedDocument)
{
    auto doc = newDoc<TpdAviaSpeedDoc>(B738);
    for (int k = 0; k < 10; ++k) {
        auto *line = static_cast<TpdAviaSpeedDocLine *>(doc->GetLines()->AddNew());
        line->SetDocId(doc->GetID());
        line->SetKm(k);
        for (int v = 0; v < 1000; v += 100)
            line->setProperty(QStringLiteral("V%1").arg(v).toLatin1().constData(), 500.0 + k * 10 + v / 100);
        line->Save();
    }
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(doc->CloseDoc());
    std::printf("closing a speed document of 10 lines: %lld ms\n", static_cast<long long>(timer.elapsed()));
    EXPECT_EQ(value(QStringLiteral("select count(*) from avia_speed_norma")).toInt(), 10000);
}

TEST_F(NormTest, TheSpeedDocumentsOfATypeAreListed)
{
    auto doc = newDoc<TpdAviaSpeedDoc>(A320);
    std::unique_ptr<TpdAviaSpeedDocList> a(TpdAviaSpeedDocList::CreateByType(session, id(A320)));
    std::unique_ptr<TpdAviaSpeedDocList> b(TpdAviaSpeedDocList::CreateByType(session, id(B738)));
    ASSERT_EQ(a->Count(), 1);
    EXPECT_EQ(a->Item(0)->GetID(), doc->GetID());
    EXPECT_EQ(b->Count(), 0);
}

} // namespace
} // namespace zelmar::testing
