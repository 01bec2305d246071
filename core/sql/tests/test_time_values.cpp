// Stored times shown in the dataset, written back and read again, whatever the local zone.
#include <core/base/tests/core_test_util.h>
#include "db_fixture.h"

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

using zelmar::testing::DbTest;

namespace {

// Checks that a timestamp keeps its clock reading all the way from the database to the dataset and
// back. Rows are inserted as SQL text, shown through a TPDListDataset, and the shown value is
// written unchanged into a second column. That column is then compared as text in the database and
// as a value in a freshly loaded object, so a shift on either the reading or the writing side is
// seen.
class TpdTimeRow : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TDateTime Copied READ Copied WRITE SetCopied)
public:
    Q_INVOKABLE explicit TpdTimeRow(TFWObject *owner = nullptr) : TPDObject(owner) {}
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    TDateTime Copied() const { return m_copied; }
    void SetCopied(TDateTime v) { SetDateTimeField(m_copied, v); }

private:
    TDateTime m_dat, m_copied;
};

class TdmTimeRow : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmTimeRow(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdTimeRow::staticMetaObject, QStringLiteral("Dat"), QStringLiteral("dat"));
        AddField(&TpdTimeRow::staticMetaObject, QStringLiteral("Copied"), QStringLiteral("copied"));
    }
    QString TableName() const override { return QStringLiteral("time_rows"); }
};

class TimeValuesTest : public DbTest
{
protected:
    // The table's DDL must be in the list before the base set-up is called.
    static void SetUpTestSuite()
    {
        extraDdl() = QStringList{QStringLiteral(
            "CREATE TABLE time_rows (id NUMERIC(18,0) NOT NULL PRIMARY KEY, dat TIMESTAMP, copied TIMESTAMP);")};
        DbTest::SetUpTestSuite();
    }
    void SetUp() override
    {
        DbTest::SetUp();
        // Pairs the object class with its mapper. The test names only TpdTimeRow when it loads
        // rows, so the pairing has to be in place first.
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdTimeRow::staticMetaObject, &TdmTimeRow::staticMetaObject);
    }
};

} // namespace

TEST_F(TimeValuesTest, AStoredTimeShowsWritesBackAndReadsAsItIs)
{
    // The test environment runs in Europe/Minsk: 28.03.2010 02:30 fell into the hour the
    // clocks skipped; 30.12.1899 is day 0 of the day numbers.
    struct Case
    {
        int id;
        const char *stored;
        // Held in UTC, because a local QDateTime in Europe/Minsk could not represent 02:30 on that
        // day.
        QDateTime shown;
    };
    // The second time is half a day after day 0, so its day number is 0.5 with a whole part of
    // zero.
    const Case cases[] = {
        {1, "2010-03-28 02:30:00", QDateTime(QDate(2010, 3, 28), QTime(2, 30), Qt::UTC)},
        {2, "1899-12-30 12:00:00", QDateTime(QDate(1899, 12, 30), QTime(12, 0), Qt::UTC)},
    };
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->BeforeExecute();
    // The time goes in as a literal, so no client-side date conversion touches the starting value.
    for (const Case &c : cases)
        session->ExecSQL(q.get(), QStringLiteral("insert into time_rows (id, dat) values (%1, '%2')").arg(c.id).arg(QLatin1String(c.stored)),
                         nullptr, nullptr);
    session->Commit();

    for (const Case &c : cases) {
        std::unique_ptr<TPDList> list(TPDList::CreateWhere(session, QStringLiteral("id = %1").arg(c.id),
                                                           &TpdTimeRow::staticMetaObject));
        // Declared after the list, so it is destroyed before the list it points to.
        TPDListDataset ds;
        ds.SetPDList(list.get());
        ds.Open();
        const QVariant shown = ds.data(ds.index(0, ds.FieldIndex(QStringLiteral("Dat"))));
        EXPECT_EQ(shown.toDateTime(), c.shown) << c.stored;
        EXPECT_TRUE(ds.setData(ds.index(0, ds.FieldIndex(QStringLiteral("Copied"))), shown)) << c.stored;
        ds.Post();
        session->Commit();
        // Firebird writes four fractional digits, so the text is "2010-03-28 02:30:00.0000",
        // exactly the 24 characters of the cast.
        EXPECT_EQ(scalar(QStringLiteral("select cast(copied as varchar(24)) from time_rows where id = %1").arg(c.id)).toString(),
                  QLatin1String(c.stored) + QStringLiteral(".0000"))
            << c.stored;

        QScopedPointer<TPDObject> again(TPDObject::CreateById(&TpdTimeRow::staticMetaObject, session, TObjectID::fromInt(c.id)));
        auto *row = static_cast<TpdTimeRow *>(again.data());
        EXPECT_EQ(row->Copied(), row->Dat()) << c.stored;
        // Equal fields alone would also pass if both were shifted alike, so the value is checked
        // against the expected time too.
        EXPECT_EQ(row->Copied().toDateTime(), c.shown) << c.stored;
    }
}

#include "test_time_values.moc"
