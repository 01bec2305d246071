// The column-file dataset on Firebird: all rows read once, current row, Locate, requery.
#include "db_fixture.h"

#include <core/base/fw_exceptions.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

using zelmar::testing::DbTest;

namespace {

class SdQueryModelTest : public DbTest
{
protected:
    static void SetUpTestSuite()
    {
        // The table has to be handed over before the base set-up runs, because SetUp already
        // inserts into it.
        extraDdl() = QStringList{QStringLiteral("create table QM_ROWS (ID integer not null primary key, "
                                                "NAME varchar(40), SUMMA double precision)")};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        TSDQuery ins(session->MainConnectionName());
        ins.SetSQL(QStringLiteral("insert into QM_ROWS (ID, NAME, SUMMA) values (:ID, :NAME, :SUMMA)"));
        // The IDs are ten times the row number counted from one, which the Locate test uses to
        // check the current row. The last name is in small letters for the caseless search.
        const QList<std::tuple<int, QString, double>> rows{
            {10, QStringLiteral("Минск"), 1.5}, {20, QStringLiteral("Гродно"), 2.25}, {30, QStringLiteral("брест"), 0}};
        for (const auto &[id, name, sum] : rows) {
            ins.SetParamValue(QStringLiteral("ID"), id);
            ins.SetParamValue(QStringLiteral("NAME"), name);
            ins.SetParamValue(QStringLiteral("SUMMA"), sum);
            ins.ExecSQL();
        }
        // The fixture holds the query because Open gets a bare pointer; this way it outlives the
        // model, which is local to each test.
        query = std::make_unique<TSDQuery>(session->MainConnectionName());
        query->SetSQL(QStringLiteral("select ID, NAME, SUMMA from QM_ROWS order by ID"));
    }
    std::unique_ptr<TSDQuery> query;
};

TEST_F(SdQueryModelTest, ReadsEveryRowWithFieldsAndTypes)
{
    TSDQueryModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);
    // Attached before Open, so the one signal expected below is the scroll to row 0 that opening
    // causes.
    QSignalSpy scrolled(&model, &TSDQueryModel::AfterScroll);
    model.Open(query.get());
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.FieldNames(), (QStringList{"ID", "NAME", "SUMMA"}));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("NAME"));
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), QStringLiteral("Гродно"));
    EXPECT_EQ(model.data(model.index(1, 2)).typeId(), QMetaType::Double);
    EXPECT_EQ(model.CurrentRow(), 0);
    EXPECT_EQ(scrolled.count(), 1);
    EXPECT_FALSE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
}

TEST_F(SdQueryModelTest, LocateMovesTheCurrentRowAndSignals)
{
    TSDQueryModel model;
    model.Open(query.get());
    // Attached after Open, so only the scrolls caused by Locate are counted.
    QSignalSpy scrolled(&model, &TSDQueryModel::AfterScroll);
    struct Case { QString field; QVariant value; bool caseless; bool found; int row; };
    // The cases share one model and depend on their order, as a failed search keeps the row of the
    // case before. The current row goes 0, 2, 1, 2, 2, 0, 0, which makes four moves.
    const QList<Case> cases{
        {"ID", 30, false, true, 2},
        {"id", QStringLiteral("20"), false, true, 1},     // a numeric text finds the number
        {"NAME", QStringLiteral("БРЕСТ"), true, true, 2},
        {"NAME", QStringLiteral("БРЕСТ"), false, false, 2}, // not found: the row stays
        {"SUMMA", 1.5, false, true, 0},
        {"NOSUCH", 1, false, false, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(model.Locate(c.field, c.value, c.caseless), c.found) << c.field.toStdString();
        EXPECT_EQ(model.CurrentRow(), c.row) << c.field.toStdString();
        EXPECT_EQ(model.FieldByName(QStringLiteral("ID")).toInt(), (c.row + 1) * 10);
    }
    EXPECT_EQ(scrolled.count(), 4); // a Locate onto the current row does not scroll
}

TEST_F(SdQueryModelTest, RequerySeesNewRowsAndNavigationStopsAtTheEnds)
{
    TSDQueryModel model;
    model.Open(query.get());
    // Next from the last row reaches Eof, and Prior on the first row stays there instead of going
    // to -1.
    model.Last();
    EXPECT_EQ(model.CurrentRow(), 2);
    model.Next();
    EXPECT_TRUE(model.Eof());
    model.First();
    model.Prior();
    EXPECT_EQ(model.CurrentRow(), 0);

    TSDQuery ins(session->MainConnectionName());
    // ID 5 sorts before 10, so after the requery the new row is row 0. SUMMA is left out to see
    // that a NULL arrives as a null value and not as 0.
    ins.SetSQL(QStringLiteral("insert into QM_ROWS (ID, NAME) values (5, 'Пинск')"));
    ins.ExecSQL();
    model.Requery();
    ASSERT_EQ(model.RecordCount(), 4);
    EXPECT_EQ(model.Value(0, QStringLiteral("NAME")).toString(), QStringLiteral("Пинск"));
    EXPECT_TRUE(model.Value(0, QStringLiteral("SUMMA")).isNull());
}

TEST_F(SdQueryModelTest, EmptyResultHasNoCurrentRowAndAFailedOpenStaysEmpty)
{
    TSDQueryModel model;
    // No row has a negative ID, so the statement succeeds with an empty result. The current row is
    // then -1, and Locate has to answer false without a row to start from.
    query->SetSQL(QStringLiteral("select ID, NAME from QM_ROWS where ID < 0"));
    model.Open(query.get());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.CurrentRow(), -1);
    EXPECT_TRUE(model.Eof());
    EXPECT_FALSE(model.Locate(QStringLiteral("ID"), 10));

    TSDQuery bad(session->MainConnectionName());
    bad.SetSQL(QStringLiteral("select NOSUCH from QM_ROWS"));
    TSDQueryModel failed;
    // The error of a bad statement reaches the caller of Open as an exception, and the model must
    // still be usable afterwards, with no rows.
    EXPECT_THROW(failed.Open(&bad), EDatabaseError);
    EXPECT_EQ(failed.rowCount(), 0);
}

} // namespace
