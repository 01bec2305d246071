// The dataset view over a domain list on Firebird: fields, values, cursor, states and saving.
#include <core/sql/tests/db_fixture.h>

#include <core/model/dmobject.h>
#include <core/fbsql/fbdriver.h>
#include <core/model/fw.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/fw_path.h>
#include <core/base/fw_messages.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using zelmar::testing::FbTestDb;
using zelmar::testing::TempFolder;

namespace {

// A reference target with a single text property. Documents point at it by ID, so the path
// Currency.Kod lets the tests tell a value reached through a reference from one held by the row's
// own object.
class TpdDsCurrency : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
public:
    // QMetaObject::newInstance finds a constructor only when it is marked Q_INVOKABLE, and the
    // tests pass these classes around as meta-objects rather than as C++ types.
    Q_INVOKABLE explicit TpdDsCurrency(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }

private:
    QString m_kod;
};

// The row object of most tests, with one property for each basic field type plus a reference. The
// declaration order matters: defaultFieldsFollowThePublishedProperties() expects the fields in
// this order after the inherited ones. Currency has no WRITE, so a field bound to it directly is
// read-only.
class TpdDsDoc : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Cnt READ Cnt WRITE SetCnt)
    Q_PROPERTY(double Sum READ Sum WRITE SetSum)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(bool Paid READ Paid WRITE SetPaid)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(TpdDsCurrency *Currency READ Currency)
public:
    Q_INVOKABLE explicit TpdDsDoc(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int Cnt() const { return m_cnt; }
    void SetCnt(int v) { SetIntegerField(m_cnt, v); }
    double Sum() const { return m_sum; }
    void SetSum(double v) { SetFloatField(m_sum, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    bool Paid() const { return m_paid; }
    void SetPaid(bool v) { SetBooleanField(m_paid, v); }
    // The ID and the object pointer describe one reference, so the getters and the setter hand
    // both members to the base class helpers. Assigning one member alone would let the ID and the
    // object disagree.
    TObjectID CurrencyID() { return ReferenceID(m_currencyId, m_currency); }
    void SetCurrencyID(TObjectID v) { SetReference(m_currencyId, m_currency, v); }
    // Takes the ID along with the pointer because a loaded row brings just currency_id. Reading
    // Currency.Kod on document 15 yields 'USD' although the document's mapper never fills
    // m_currency.
    TpdDsCurrency *Currency() { return GetReference(m_currency, m_currencyId); }

private:
    QString m_name;
    int m_cnt = 0;
    double m_sum = 0;
    TDateTime m_dat;
    bool m_paid = false;
    TObjectID m_currencyId;
    TpdDsCurrency *m_currency = nullptr;
};

// Properties of the types only the full mapping knows.
class TpdDsWide : public QObject
{
    Q_OBJECT
public:
    // Q_ENUM registers the enum with the meta-object system. The full type mapping is expected to
    // turn such a property into ftInteger, the basic one into ftUnknown.
    enum Kind { First, Second };
    Q_ENUM(Kind)
private:
    // MEMBER properties need no accessors. The tests use this class solely through its
    // meta-object, to look up property types, so no getter or setter has to exist.
    Q_PROPERTY(Kind Sort MEMBER m_kind)
    Q_PROPERTY(TDate Day MEMBER m_day)
    Q_PROPERTY(uint Small MEMBER m_small)
    Q_PROPERTY(float Ratio MEMBER m_ratio)
    Q_PROPERTY(QStringList Lines MEMBER m_lines)
    Q_PROPERTY(TpdDsCurrency *Currency MEMBER m_currency)
    Kind m_kind = First;
    TDate m_day;
    uint m_small = 0;
    float m_ratio = 0;
    QStringList m_lines;
    // Gives the path Currency.Kod a start in this class too. The field type comes from the last
    // property on the path, which is why it is ftString even under the basic mapping, while the
    // other properties here are ftUnknown there.
    TpdDsCurrency *m_currency = nullptr;
};

// A class that no mapper serves: saving it fails.
class TpdDsUnmapped : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdDsUnmapped(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

// The mapper that stores TpdDsCurrency in ds_currency. init() pairs the two classes in the
// factory.
class TdmDsCurrency : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmDsCurrency(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdDsCurrency::staticMetaObject, QStringLiteral("Kod"), QStringLiteral("kod"));
    }
    QString TableName() const override { return QStringLiteral("ds_currency"); }
};

// The mapper that stores TpdDsDoc in ds_docs. The object-valued Currency is left out: the
// reference is persisted by its ID alone.
class TdmDsDoc : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmDsDoc(TDMSession *s) : TSQLObject3(s)
    {
        // Each call pairs a property name with a column name, and both must match exactly what the
        // class and Ddl declare. The names are not always alike: Sum goes to summa and CurrencyID
        // to currency_id.
        const QMetaObject *c = &TpdDsDoc::staticMetaObject;
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
        AddField(c, QStringLiteral("Cnt"), QStringLiteral("cnt"));
        AddField(c, QStringLiteral("Sum"), QStringLiteral("summa"));
        AddField(c, QStringLiteral("Dat"), QStringLiteral("dat"));
        AddField(c, QStringLiteral("Paid"), QStringLiteral("paid"));
        AddField(c, QStringLiteral("CurrencyID"), QStringLiteral("currency_id"));
    }
    // Must match the table in Ddl. insertPostAndCancel() also looks for this name in the recorded
    // insert statement.
    QString TableName() const override { return QStringLiteral("ds_docs"); }
};

// Three documents chosen for their edge cases: 15 has a date with a time and a currency, 16 has a
// NULL date and a NULL reference, 17 has a date at midnight. The expected rows, counts and IDs
// throughout the tests depend on these values. The text holds Cyrillic names and has to be decoded
// as UTF-8.
const char *const Ddl = R"(
CREATE TABLE ds_currency (id NUMERIC(18,0) NOT NULL PRIMARY KEY, kod VARCHAR(3), owner VARCHAR(50), changetime TIMESTAMP);
CREATE TABLE ds_docs (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(300) CHARACTER SET WIN1251, cnt INTEGER,
  summa DOUBLE PRECISION, dat TIMESTAMP, paid SMALLINT, currency_id NUMERIC(18,0), owner VARCHAR(50), changetime TIMESTAMP);
INSERT INTO ds_currency (id, kod) VALUES (1, 'USD');
INSERT INTO ds_docs (id, name, cnt, summa, dat, paid, currency_id) VALUES (15, 'Анна', 3, 10.5, '2024-03-01 10:30:00', 1, 1);
INSERT INTO ds_docs (id, name, cnt, summa, dat, paid, currency_id) VALUES (16, 'Борис', 1, 0, NULL, 0, NULL);
INSERT INTO ds_docs (id, name, cnt, summa, dat, paid, currency_id) VALUES (17, 'Вера', 2, 7.25, '2024-03-03', 0, 1);
)";

const TPDClass Doc = &TpdDsDoc::staticMetaObject;

// Builds a declared field and leaves the members not listed here at their defaults. In these tests
// a Tag of 1 makes a field writable that would otherwise be read-only because of its path or its
// missing setter.
TPDField field(const QString &name, TPDField::Type type, int tag = 0, bool readOnly = false)
{
    TPDField f;
    f.FieldName = name;
    f.DataType = type;
    f.Tag = tag;
    f.ReadOnly = readOnly;
    return f;
}

// Runs a call and returns the message of the EFWError it throws, or an empty string when nothing
// is thrown. An exception of an unrelated type passes through, so a test cannot mistake it for the
// expected failure.
QString failure(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

// QtTest runs the private slots in declaration order, with init() before and cleanup() after each
// test. The database schema is built once, while the session, the factory registrations and the
// database copy are renewed for each test, so no test depends on rows left by another.
class TestPDListDataset : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void openingWithoutAListFails();
    void anEmptyListHasNoRecords();
    void defaultFieldsFollowThePublishedProperties();
    void valuesOfTheCells();
    void declaredFieldsTypesAndReadOnlyRules();
    void aTypeDisagreementFailsOnOpening();
    void pathFieldsTakeTheBasicTypeOfTheirProperty();
    void insertPostAndCancel();
    void editingThroughTheModel();
    void deleteDeletesTheObject();
    void locateByIdAndByPath();
    void appendObjectAddsACopyAndMovesToIt();
    void calculatedFieldsAndAbortedEvents();
    void anotherListAndAFreedList();
    void recordFilterHidesRecordsInTheModel();

private:
    std::unique_ptr<TPDList> all();
    // SQL texts sent since the last clear. Tests clear it just before the step they measure, then
    // check that it is empty or count matching statements.
    QStringList statements;
    // Its callback captures this and writes to statements, so it has to be stopped before the
    // fixture is taken down.
    TSQLMonitorListener m_statementListener;
    // Replaced by init() for each test. The lists and objects created on it are locals of the test
    // functions, so they are gone before cleanup() runs.
    TSDIBSession *session = nullptr;
    std::unique_ptr<FbTestDb> m_db;
    std::unique_ptr<TempFolder> m_folder;
    QString m_database;
};

// A failed check here makes QtTest skip the test functions, so a machine without a usable Firebird
// gives one clear message instead of a row of connection errors.
void TestPDListDataset::initTestCase()
{
    // The driver has to be registered before the test database is built, since FbTestDb works
    // through it.
    FbDriver::registerDriver();
    m_db = std::make_unique<FbTestDb>(zelmar::testing::projectSchema({QString::fromUtf8(Ddl)}));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
}

void TestPDListDataset::cleanupTestCase()
{
    m_db.reset();
}

void TestPDListDataset::init()
{
    // A copy per test lets the tests insert, delete and commit freely: the next one starts again
    // from documents 15, 16 and 17.
    m_database = m_db->freshCopy();
    m_folder = std::make_unique<TempFolder>();
    SetProgramFolder(m_folder->path());
    fwids::resetAllocation();
    // The cast is unchecked and holds as long as the registered factory creates Firebird sessions.
    session = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    // The parameters must be in place before Connect(). The client character set matches the
    // WIN1251 column, so the Cyrillic names survive the trip in both directions.
    session->ConnectParams = QStringList{QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
                                         QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
                                         QStringLiteral("REMOTE DATABASE=") + m_database};
    session->UserName = QStringLiteral("TESTER");
    session->Connect();
    // Pairs each domain class with its mapper. Without the pairing a save fails with "no IDMObject
    // assigned!", as editingThroughTheModel() shows with TpdDsUnmapped. cleanup() frees the
    // factories, so this is repeated for each test.
    TSQLObjectFactory::Instance()->RegisterClasses(Doc, &TdmDsDoc::staticMetaObject);
    TSQLObjectFactory::Instance()->RegisterClasses(&TpdDsCurrency::staticMetaObject, &TdmDsCurrency::staticMetaObject);
    statements.clear();
    // Listening starts after the connection is made, so statements belonging to the setup are not
    // counted.
    m_statementListener.Listen(
        [this](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
            statements << text;
        });
}

void TestPDListDataset::cleanup()
{
    // The order matters: the listener stops first so that freeing the factories cannot add to
    // statements, and the program folder setting is cleared before the temporary folder goes, so
    // it never names a directory that is gone.
    m_statementListener.Stop();
    FreeSQLFactories();
    m_db->closeConnections();
    SetProgramFolder(QString());
    m_folder.reset();
}

// Loads the whole table. The order clause travels inside the condition and fixes the positions the
// tests rely on: row 0 is ID 15, row 1 is 16, row 2 is 17. The loading query is then cleared from
// statements, so a later isEmpty() check speaks about the dataset's own work. The caller owns the
// list and must keep it alive while a dataset uses it.
std::unique_ptr<TPDList> TestPDListDataset::all()
{
    std::unique_ptr<TPDList> list(TPDList::CreateWhere(session, QStringLiteral("1=1 order by id"), Doc));
    statements.clear();
    return list;
}

void TestPDListDataset::openingWithoutAListFails()
{
    TPDListDataset ds;
    // The tester watches the model's signals from here on and turns a breach of the item model
    // contract, such as a row count changing without notice, into a test failure. It is attached
    // before the dataset is filled so that opening is covered as well.
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(failure([&] { ds.Open(); }), QStringLiteral("No PDLIST has been assigned to dataset"));
    // A refused Open() must leave the dataset closed, not half open.
    QVERIFY(!ds.CursorOpen());
    QCOMPARE(ds.State(), TPDListDataset::dsInactive);
    QCOMPARE(ds.rowCount(), 0);
}

void TestPDListDataset::anEmptyListHasNoRecords()
{
    // The condition matches no row, so the list is valid but empty, unlike the missing list of the
    // previous test.
    std::unique_ptr<TPDList> list(TPDList::CreateWhere(session, QStringLiteral("1=0"), Doc));
    statements.clear();
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.SetPDList(list.get());
    ds.Open();
    QCOMPARE(ds.rowCount(), 0);
    QCOMPARE(ds.RecordCount(), 0);
    // Record numbers count from 1, so 0 stands for having no record at all.
    QCOMPARE(ds.RecNo(), 0);
    QVERIFY(ds.IsEmpty());
    // With no record the cursor is at both ends at once, and the failed moves below must not
    // change that.
    QVERIFY(ds.Bof() && ds.Eof());
    QVERIFY(!ds.Next());
    QVERIFY(!ds.Prior());
    QVERIFY(ds.Eof() && ds.Bof());
    QVERIFY(!ds.GetCurrentObject());
    // The fields come from the class of the list, not from its first object, so an empty list
    // still has columns.
    QVERIFY(ds.columnCount() > 0);
    QCOMPARE(failure([&] { ds.Delete(); }), QStringLiteral("Cannot perform this operation on an empty dataset"));
    // Editing an empty list starts a new record.
    ds.Edit();
    QCOMPARE(ds.State(), TPDListDataset::dsInsert);
    // The new record shows up as a row before it is saved, and Cancel() takes it away again
    // without any SQL.
    QCOMPARE(ds.rowCount(), 1);
    ds.Cancel();
    QCOMPARE(ds.rowCount(), 0);
    QVERIFY(statements.isEmpty());
}

void TestPDListDataset::defaultFieldsFollowThePublishedProperties()
{
    auto list = all();
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.SetPDList(list.get());
    // Default fields are built by Open(); assigning a list is not enough.
    QCOMPARE(ds.columnCount(), 0);
    ds.Open();
    // The object-valued Currency makes no field.
    QCOMPARE(ds.FieldNames(), (QStringList{QStringLiteral("ID"), QStringLiteral("Owner"), QStringLiteral("ChangeTime"),
                                           QStringLiteral("Name"), QStringLiteral("Cnt"), QStringLiteral("Sum"),
                                           QStringLiteral("Dat"), QStringLiteral("Paid"), QStringLiteral("CurrencyID")}));
    // In the order of the names above. ID and CurrencyID are object identifiers and map to
    // ftFloat, which is why an ID cell reads as 17.0 elsewhere.
    const QList<TPDField::Type> types{TPDField::ftFloat,   TPDField::ftString,   TPDField::ftDateTime,
                                      TPDField::ftString,  TPDField::ftInteger,  TPDField::ftFloat,
                                      TPDField::ftDateTime, TPDField::ftBoolean, TPDField::ftFloat};
    for (int i = 0; i < types.size(); ++i) {
        QCOMPARE(ds.Field(i).DataType, types.at(i));
        QCOMPARE(ds.headerData(i, Qt::Horizontal, TPDListDataset::FieldTypeRole).toInt(), int(types.at(i)));
        QCOMPARE(ds.headerData(i, Qt::Horizontal, TPDListDataset::FieldNameRole).toString(), ds.Field(i).FieldName);
    }
    // The size does not follow the database column, which is VARCHAR(300).
    QCOMPARE(ds.Field(3).Size, 250);
    // ID has no setter.
    QVERIFY(ds.Field(0).ReadOnly);
    QVERIFY(!(ds.flags(ds.index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(ds.flags(ds.index(0, 3)) & Qt::ItemIsEditable);
    // Default fields live only while the dataset is open, so closing it empties the columns again.
    ds.Close();
    QCOMPARE(ds.columnCount(), 0);
    QCOMPARE(ds.State(), TPDListDataset::dsInactive);
}

void TestPDListDataset::valuesOfTheCells()
{
    auto list = all();
    static_cast<TpdDsDoc *>(list->Item(1))->SetLoading(true);
    // 300 characters fill the column to its limit. The name is set on the object in memory, before
    // the dataset is attached and without touching the database.
    static_cast<TpdDsDoc *>(list->Item(1))->SetName(QString(300, QLatin1Char('x')));
    static_cast<TpdDsDoc *>(list->Item(1))->SetLoading(false);
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The width cuts what a cell shows: the 300 characters of row 1 become "xxxxx", while the four
    // letters of row 0 stay whole.
    ds.SetStringWidth(5);
    ds.SetPDList(list.get());
    ds.Open();
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(ds.RecNo(), 1);
    QCOMPARE(ds.CurrentRow(), 0);
    // Field names are found regardless of case: "name" gives the index of Name.
    const int name = ds.FieldIndex(QStringLiteral("name"));
    const int dat = ds.FieldIndex(QStringLiteral("Dat"));
    // A string longer than the width shows its first characters.
    QCOMPARE(ds.data(ds.index(0, name)).toString(), QStringLiteral("Анна"));
    QCOMPARE(ds.data(ds.index(1, name)).toString(), QStringLiteral("xxxxx"));
    // A date of 0 is an empty cell.
    QCOMPARE(ds.data(ds.index(0, dat)).toDateTime(), QDateTime(QDate(2024, 3, 1), QTime(10, 30), Qt::UTC));
    QVERIFY(!ds.data(ds.index(1, dat)).isValid());
    QCOMPARE(ds.data(ds.index(0, ds.FieldIndex(QStringLiteral("Cnt")))), QVariant(3));
    QCOMPARE(ds.data(ds.index(0, ds.FieldIndex(QStringLiteral("Sum")))), QVariant(10.5));
    QCOMPARE(ds.data(ds.index(0, ds.FieldIndex(QStringLiteral("Paid")))), QVariant(true));
    QCOMPARE(ds.data(ds.index(2, 0)), QVariant(17.0));
    QCOMPARE(ds.data(ds.index(2, 0), TPDListDataset::ObjectRole).value<QObject *>(), list->Item(2));
    QCOMPARE(ds.headerData(2, Qt::Vertical).toInt(), 3);

    // The cursor before the first record still reads record number 1.
    list->SetCursor(-1);
    QCOMPARE(ds.RecNo(), 1);
    // Record numbers start at 1 and rows at 0, so record 3 is row 2.
    ds.SetRecNo(3);
    QCOMPARE(ds.CurrentRow(), 2);
    QCOMPARE(ds.FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Вера"));
    QVERIFY(!ds.Next());
    QVERIFY(ds.Eof());
    ds.First();
    QVERIFY(ds.Bof());
    // Returns the steps really made: from row 0 of three rows, a move by 5 stops at row 2.
    QCOMPARE(ds.MoveBy(5), 2);
    // A bookmark is a position: 2 against 0 compares as 1. The next check shows that a negative
    // bookmark counts as equal to 0 instead of smaller.
    QCOMPARE(TPDListDataset::CompareBookmarks(ds.GetBookmark(), 0), 1);
    QCOMPARE(TPDListDataset::CompareBookmarks(-1, 0), 0);
    QVERIFY(ds.GotoBookmark(1));
    QCOMPARE(ds.CurrentRow(), 1);
    // A bookmark outside the list is refused, where MoveBy() would stop at the end.
    QVERIFY(!ds.GotoBookmark(7));
    // Only the first rows' references were loaded by reading: no statement per cell.
    QVERIFY(statements.isEmpty());
}

void TestPDListDataset::declaredFieldsTypesAndReadOnlyRules()
{
    auto list = all();
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The same property may be bound twice. Currency.Kod appears without and with a Tag to show
    // both rules side by side, and ID gets a Tag although it has no setter.
    ds.AddField(field(QStringLiteral("Name"), TPDField::ftString));
    ds.AddField(field(QStringLiteral("Currency.Kod"), TPDField::ftString));
    ds.AddField(field(QStringLiteral("Currency.Kod"), TPDField::ftString, 1));
    ds.AddField(field(QStringLiteral("Sum"), TPDField::ftCurrency));
    ds.AddField(field(QStringLiteral("Dat"), TPDField::ftDate));
    ds.AddField(field(QStringLiteral("Cnt"), TPDField::ftInteger, 0, true));
    ds.AddField(field(QStringLiteral("Nothing"), TPDField::ftString));
    ds.AddField(field(QStringLiteral("ID"), TPDField::ftFloat, 1));
    ds.SetPDList(list.get());
    ds.Open();
    QCOMPARE(ds.FieldCount(), 8);
    // By index: 1 is read-only as a path through a reference, 5 because it was declared so, and 6
    // because no such property exists. The Tag lifts the rule for 2 and 7.
    const QList<bool> readOnly{false, true, false, false, false, true, true, false};
    for (int i = 0; i < readOnly.size(); ++i) {
        QCOMPARE(ds.Field(i).ReadOnly, readOnly.at(i));
        QCOMPARE(bool(ds.flags(ds.index(0, i)) & Qt::ItemIsEditable), !readOnly.at(i));
        QCOMPARE(ds.headerData(i, Qt::Horizontal, TPDListDataset::ReadOnlyRole).toBool(), readOnly.at(i));
    }
    QCOMPARE(ds.data(ds.index(0, 1)).toString(), QStringLiteral("USD"));
    // Document 16 has no currency, so the path ends at a null reference and gives an empty text
    // instead of failing.
    QVERIFY(ds.data(ds.index(1, 1)).toString().isEmpty());
    QCOMPARE(ds.data(ds.index(2, 4)).toDate(), QDate(2024, 3, 3));
    // A field whose name matches no property still opens and simply has no value.
    QVERIFY(!ds.data(ds.index(0, 6)).isValid());

    // Read-only fields refuse to be written; a Tag lets the nested property be edited.
    QVERIFY(!ds.setData(ds.index(0, 1), QStringLiteral("EUR")));
    QCOMPARE(ds.State(), TPDListDataset::dsBrowse);
    QVERIFY(ds.setData(ds.index(0, 2), QStringLiteral("EUR")));
    QCOMPARE(ds.State(), TPDListDataset::dsEdit);
    QCOMPARE(static_cast<TpdDsDoc *>(list->Item(0))->Currency()->Kod(), QStringLiteral("EUR"));
    // Field 1 shows the change made through field 2, since both read the same property of the same
    // currency object.
    QCOMPARE(ds.data(ds.index(0, 1)).toString(), QStringLiteral("EUR"));
    // A date that cannot be read is stored as 0.
    QVERIFY(ds.setData(ds.index(0, 4), QStringLiteral("not a date")));
    QCOMPARE(static_cast<TpdDsDoc *>(list->Item(0))->Dat().value, 0.0);
    QVERIFY(ds.setData(ds.index(0, 4), QDate(2024, 5, 6)));
    QCOMPARE(static_cast<TpdDsDoc *>(list->Item(0))->Dat().toDate(), QDate(2024, 5, 6));
    // A property without a setter takes nothing even when the Tag makes the field writable.
    QVERIFY(ds.setData(ds.index(0, 7), 99));
    // setData() answered true, yet the value 99 went nowhere: a writable field is no proof that
    // the property can be set.
    QCOMPARE(list->Item(0)->GetID(), TObjectID::fromInt(15));
    QCOMPARE(failure([&] { ds.SetFieldValue(QStringLiteral("Cnt"), 5); }), QStringLiteral("Field 'Cnt' cannot be modified"));
    ds.Cancel();
    // Cancel() undoes the edits of the whole record: the date goes from 6 May back to the stored 1
    // March.
    QCOMPARE(static_cast<TpdDsDoc *>(list->Item(0))->Dat().toDate(), QDate(2024, 3, 1));
}

// Covers the mapping from a property to a field type first, without any dataset, then the fields
// AddPathFields() builds from the basic mapping.
void TestPDListDataset::pathFieldsTakeTheBasicTypeOfTheirProperty()
{
    struct Case
    {
        const QMetaObject *cls;
        const char *path;
        // The type expected from the default, full mapping; the next member is the one expected
        // when TFieldTypes::Basic is asked for.
        TPDField::Type all;
        TPDField::Type basic;
    };
    const QMetaObject *doc = &TpdDsDoc::staticMetaObject;
    const QMetaObject *wide = &TpdDsWide::staticMetaObject;
    const Case cases[] = {
        {doc, "Name", TPDField::ftString, TPDField::ftString},
        {doc, "Cnt", TPDField::ftInteger, TPDField::ftInteger},
        {doc, "Sum", TPDField::ftFloat, TPDField::ftFloat},
        {doc, "Dat", TPDField::ftDateTime, TPDField::ftDateTime},
        {doc, "Paid", TPDField::ftBoolean, TPDField::ftBoolean},
        {doc, "CurrencyID", TPDField::ftFloat, TPDField::ftFloat},
        {doc, "Currency.Kod", TPDField::ftString, TPDField::ftString},
        {doc, "Currency", TPDField::ftUnknown, TPDField::ftUnknown},
        {doc, "Nothing", TPDField::ftUnknown, TPDField::ftUnknown},
        {wide, "Sort", TPDField::ftInteger, TPDField::ftUnknown},
        {wide, "Day", TPDField::ftDate, TPDField::ftUnknown},
        {wide, "Small", TPDField::ftInteger, TPDField::ftUnknown},
        {wide, "Ratio", TPDField::ftFloat, TPDField::ftUnknown},
        {wide, "Lines", TPDField::ftMemo, TPDField::ftUnknown},
        {wide, "Currency.Kod", TPDField::ftString, TPDField::ftString},
    };
    for (const Case &c : cases) {
        // The quiet lookup does not fail on an unknown path. "Nothing" gives a property that maps
        // to ftUnknown, whereas AddPathFields() at the end of this test throws for a missing one.
        const QMetaProperty p = FindPropInfoByPathQuiet(c.cls, QLatin1String(c.path));
        QVERIFY2(PropertyFieldType(p) == c.all, c.path);
        QVERIFY2(PropertyFieldType(p, TFieldTypes::Basic) == c.basic, c.path);
    }

    // Declared path fields: texts for types outside the basic ones, read-only through a
    // reference or without a setter.
    auto list = all();
    TPDListDataset ds;
    // Takes the class as an argument, so fields can be declared before a list is assigned.
    // Currency has type ftUnknown in the basic mapping and therefore becomes a text field.
    ds.AddPathFields(doc, {QStringLiteral("ID"), QStringLiteral("Name"), QStringLiteral("Currency.Kod"),
                              QStringLiteral("Dat"), QStringLiteral("Currency")});
    ds.SetPDList(list.get());
    ds.Open();
    const QList<TPDField::Type> types {TPDField::ftFloat, TPDField::ftString, TPDField::ftString, TPDField::ftDateTime,
        TPDField::ftString};
    // ID and Currency have no setter, and Currency.Kod goes through a reference; Name and Dat can
    // be written.
    const QList<bool> readOnly {true, false, true, false, true};
    QCOMPARE(ds.FieldCount(), types.size());
    for (int i = 0; i < types.size(); ++i) {
        QVERIFY2(ds.Field(i).DataType == types.at(i), qPrintable(ds.Field(i).FieldName));
        QVERIFY2(ds.Field(i).ReadOnly == readOnly.at(i), qPrintable(ds.Field(i).FieldName));
    }
    QCOMPARE(ds.data(ds.index(0, 2)).toString(), QStringLiteral("USD"));
    // Needs neither a list nor an open dataset: a wrong path is reported when it is declared.
    TPDListDataset missing;
    QCOMPARE(failure([&] { missing.AddPathFields(doc, {QStringLiteral("Currency.Nope")}); }),
        QStringLiteral("TpdDsDoc: нет свойства Currency.Nope"));
}

void TestPDListDataset::aTypeDisagreementFailsOnOpening()
{
    auto list = all();
    // Related types agree: ftCurrency fits a double and ftTime fits a date with time. Integer and
    // float do not stand in for each other in either direction, and neither do boolean and
    // integer.
    const struct
    {
        const char *name;
        TPDField::Type type;
        bool agrees;
    } cases[] = {
        {"Name", TPDField::ftInteger, false}, {"Cnt", TPDField::ftFloat, false},  {"Sum", TPDField::ftInteger, false},
        {"Dat", TPDField::ftString, false},   {"Paid", TPDField::ftInteger, false}, {"Sum", TPDField::ftCurrency, true},
        {"Dat", TPDField::ftTime, true},      {"Paid", TPDField::ftBoolean, true},  {"Currency.Kod", TPDField::ftInteger, false},
    };
    for (const auto &c : cases) {
        TPDListDataset ds;
        QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
        ds.AddField(field(QString::fromLatin1(c.name), c.type));
        ds.SetPDList(list.get());
        const QString text = failure([&] { ds.Open(); });
        // An empty expected text means that Open() must succeed. The message names the class of
        // the list and the full path, so for Currency.Kod it says TpdDsDoc and not TpdDsCurrency.
        const QString expected = c.agrees ? QString()
                                          : QStringLiteral("Типы данных отличаются у Field ") + QString::fromLatin1(c.name)
                                                + QStringLiteral(" и Property TpdDsDoc.") + QString::fromLatin1(c.name);
        QCOMPARE(text, expected);
        QCOMPARE(ds.CursorOpen(), c.agrees);
    }
}

void TestPDListDataset::insertPostAndCancel()
{
    auto list = all();
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.SetPDList(list.get());
    ds.Open();
    QStringList events;
    // Makes a slot that appends its own name to events. The name is captured by value because the
    // pointer parameter ends with this call; the list is captured by reference and outlives the
    // dataset's use of it here.
    const auto note = [&](const char *name) { return [&events, name] { events << QString::fromLatin1(name); }; };
    connect(&ds, &TPDListDataset::beforeInsert, this, note("beforeInsert"));
    connect(&ds, &TPDListDataset::newRecord, this, note("newRecord"));
    connect(&ds, &TPDListDataset::afterInsert, this, note("afterInsert"));
    connect(&ds, &TPDListDataset::beforeCancel, this, note("beforeCancel"));
    connect(&ds, &TPDListDataset::afterCancel, this, note("afterCancel"));
    connect(&ds, &TPDListDataset::beforePost, this, note("beforePost"));
    connect(&ds, &TPDListDataset::afterPost, this, note("afterPost"));
    // Fills in a default for each new record from now on. Qt calls slots in the order they were
    // connected, so "newRecord" is noted before the value is set.
    connect(&ds, &TPDListDataset::newRecord, this, [&] { ds.SetFieldValue(QStringLiteral("Cnt"), 42); });

    // A cancelled insert sends no statement.
    ds.Insert();
    QCOMPARE(ds.State(), TPDListDataset::dsInsert);
    QCOMPARE(ds.rowCount(), 4);
    QCOMPARE(ds.CurrentRow(), 3);
    QCOMPARE(ds.FieldValue(QStringLiteral("Cnt")), QVariant(42));
    // A value set inside newRecord counts as a default, not as a change by the user. This is what
    // later allows an untouched insert to be dropped when the cursor moves away.
    QVERIFY(!ds.IsModified());
    ds.Cancel();
    QCOMPARE(ds.rowCount(), 3);
    QCOMPARE(list->Count(), 3);
    QCOMPARE(ds.State(), TPDListDataset::dsBrowse);
    // The cursor falls back to the last remaining row, since the row it stood on is gone.
    QCOMPARE(ds.CurrentRow(), 2);
    QVERIFY2(statements.isEmpty(), qPrintable(statements.join(QLatin1Char('\n'))));
    QCOMPARE(events, (QStringList{QStringLiteral("beforeInsert"), QStringLiteral("newRecord"), QStringLiteral("afterInsert"),
                                  QStringLiteral("beforeCancel"), QStringLiteral("afterCancel")}));

    // A posted insert is saved at once.
    events.clear();
    ds.Append();
    ds.SetFieldValue(QStringLiteral("Name"), QStringLiteral("Новый"));
    QVERIFY(ds.IsModified());
    ds.Post();
    QCOMPARE(ds.State(), TPDListDataset::dsBrowse);
    // The object gets its ID by being saved, so having one proves the post reached the mapper.
    QVERIFY(ds.GetCurrentObject()->HasID());
    QCOMPARE(statements.filter(QStringLiteral("insert into ds_docs"), Qt::CaseInsensitive).size(), 1);
    // The check below reads through a second connection, which sees the new row only once it is
    // committed.
    session->Commit();
    QSqlDatabase db = m_db->connect(m_database);
    QSqlQuery q(db);
    QVERIFY(q.exec(QStringLiteral("select name, cnt from ds_docs where id = ") + IDToStr(ds.GetCurrentObject()->GetID())));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("Новый"));
    QCOMPARE(q.value(1).toInt(), 42);
    QCOMPARE(events.last(), QStringLiteral("afterPost"));

    // Moving away from an insert that was not touched drops it; from a changed one posts it.
    ds.Insert();
    QVERIFY(ds.SetCurrentRow(0));
    // Three loaded records plus the one posted above. The insert dropped by the move leaves
    // nothing behind.
    QCOMPARE(ds.rowCount(), 4);
    ds.Insert();
    ds.SetFieldValue(QStringLiteral("Name"), QStringLiteral("Ещё"));
    QVERIFY(ds.SetCurrentRow(0));
    QCOMPARE(ds.rowCount(), 5);
    // The fifth object has an ID, so the move really saved it instead of just keeping it in the
    // list.
    QVERIFY(list->Item(4)->HasID());
}

void TestPDListDataset::editingThroughTheModel()
{
    auto list = all();
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.SetPDList(list.get());
    ds.Open();
    QSignalSpy changed(&ds, &QAbstractItemModel::dataChanged);
    QSignalSpy fields(&ds, &TPDListDataset::fieldChanged);
    QSignalSpy rows(&ds, &TPDListDataset::currentRowChanged);
    const int name = ds.FieldIndex(QStringLiteral("Name"));
    // The cursor stands on row 0, so writing to row 1 first moves it there and then starts the
    // edit: one currentRowChanged and one fieldChanged.
    QVERIFY(ds.setData(ds.index(1, name), QStringLiteral("Борис Н.")));
    QCOMPARE(ds.CurrentRow(), 1);
    QCOMPARE(ds.State(), TPDListDataset::dsEdit);
    QCOMPARE(rows.size(), 1);
    QCOMPARE(fields.size(), 1);
    QCOMPARE(fields.first().first().toString(), QStringLiteral("Name"));
    QVERIFY(!changed.isEmpty());
    QCOMPARE(ds.data(ds.index(1, name)).toString(), QStringLiteral("Борис Н."));

    // Cancel re-reads the object; a post saves it.
    ds.Cancel();
    QCOMPARE(ds.data(ds.index(1, name)).toString(), QStringLiteral("Борис"));
    QVERIFY(ds.setData(ds.index(1, ds.FieldIndex(QStringLiteral("Paid"))), true));
    QVERIFY(ds.setData(ds.index(1, ds.FieldIndex(QStringLiteral("Sum"))), 3.5));
    statements.clear();
    ds.Post();
    // Two changed fields go out in a single update, because the object is saved as a whole on
    // Post().
    QCOMPARE(statements.filter(QStringLiteral("update"), Qt::CaseInsensitive).size(), 1);
    session->Commit();
    // Loads a fresh object, so the values compared come from the database and not from the one in
    // the list.
    std::unique_ptr<TPDObject> again(TPDObject::CreateById(Doc, session, TObjectID::fromInt(16)));
    QCOMPARE(static_cast<TpdDsDoc *>(again.get())->Sum(), 3.5);
    QVERIFY(static_cast<TpdDsDoc *>(again.get())->Paid());

    // Editing another row posts the pending one first.
    QVERIFY(ds.setData(ds.index(0, name), QStringLiteral("Анна К.")));
    statements.clear();
    QVERIFY(ds.setData(ds.index(2, name), QStringLiteral("Вера К.")));
    // The update belongs to row 0: its pending edit is saved before the cursor moves. Row 2 is
    // still being edited, and CheckBrowseMode() below posts it, which makes two.
    QCOMPARE(statements.filter(QStringLiteral("update"), Qt::CaseInsensitive).size(), 1);
    QCOMPARE(ds.CurrentRow(), 2);
    ds.CheckBrowseMode();
    QCOMPARE(ds.State(), TPDListDataset::dsBrowse);
    QCOMPARE(statements.filter(QStringLiteral("update"), Qt::CaseInsensitive).size(), 2);

    // A failing post is reported and leaves the record in edit state; through the model the
    // failure goes to the message handler.
    std::unique_ptr<TPDList> unmapped(new TPDList(session));
    unmapped->SetPDClass(&TpdDsUnmapped::staticMetaObject);
    unmapped->AddNew();
    unmapped->AddNew();
    TPDListDataset broken;
    QAbstractItemModelTester brokenTester(&broken, QAbstractItemModelTester::FailureReportingMode::QtTest);
    broken.SetPDList(unmapped.get());
    broken.Open();
    QSignalSpy errors(&broken, &TPDListDataset::postError);
    broken.Edit();
    broken.SetFieldValue(QStringLiteral("Name"), QStringLiteral("x"));
    const QString expected = QStringLiteral("TpdDsUnmapped.Save: no IDMObject assigned!");
    // The same text arrives twice, in the exception and in the postError signal.
    QCOMPARE(failure([&] { broken.Post(); }), expected);
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().first().toString(), expected);
    QCOMPARE(broken.State(), TPDListDataset::dsEdit);
    QStringList shown;
    // The handler captures a local list, so the previous one has to be restored before this
    // function ends.
    TShowMessageHandler old = SetShowMessageHandler([&](const QString &text) { shown << text; });
    QVERIFY(!broken.setData(broken.index(1, broken.FieldIndex(QStringLiteral("Name"))), QStringLiteral("y")));
    SetShowMessageHandler(old);
    QCOMPARE(shown, QStringList{expected});
    // Writing to row 1 had to post row 0 first. As that failed, the cursor stays on the record
    // that still needs attention.
    QCOMPARE(broken.CurrentRow(), 0);
}

void TestPDListDataset::deleteDeletesTheObject()
{
    auto list = all();
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.SetPDList(list.get());
    ds.Open();
    ds.Last();
    ds.Delete();
    QCOMPARE(ds.rowCount(), 2);
    // After deleting the last row the cursor steps back to the new last one, from row 2 to row 1.
    QCOMPARE(ds.CurrentRow(), 1);
    QCOMPARE(statements.filter(QStringLiteral("delete"), Qt::CaseInsensitive).size(), 1);
    // Removes document 15 above the cursor. Document 16 stays current and its row number drops
    // from 1 to 0.
    QVERIFY(ds.removeRows(0, 1));
    QCOMPARE(ds.rowCount(), 1);
    QCOMPARE(ds.CurrentRow(), 0);
    session->Commit();
    QSqlDatabase db = m_db->connect(m_database);
    QSqlQuery q(db);
    // Document 16 is the one left, so the count is 1 and the lowest ID is 16.
    QVERIFY(q.exec(QStringLiteral("select count(*), min(id) from ds_docs")));
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QCOMPARE(q.value(1).toInt(), 16);
}

void TestPDListDataset::locateByIdAndByPath()
{
    auto list = all();
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.SetPDList(list.get());
    ds.Open();
    QSignalSpy before(&ds, &TPDListDataset::beforeScroll);
    QSignalSpy after(&ds, &TPDListDataset::afterScroll);
    QVERIFY(ds.Locate(QStringLiteral("id"), 17));
    QCOMPARE(ds.GetCurrentObject()->GetID(), TObjectID::fromInt(17));
    // A single field accepts its value bare, as above, or wrapped in a list of one.
    QVERIFY(ds.Locate(QStringLiteral("ID"), QVariantList{15}));
    QCOMPARE(ds.CurrentRow(), 0);
    // Names are separated by semicolons and matched with the values by position; a record has to
    // agree on both.
    QVERIFY(ds.Locate(QStringLiteral("Name;Cnt"), QVariantList{QStringLiteral("Борис"), 1}));
    QCOMPARE(ds.CurrentRow(), 1);
    // Documents 15 and 17 both refer to USD. The search starts at the first record and not at the
    // cursor, so from row 1 it finds row 0.
    QVERIFY(ds.Locate(QStringLiteral("Currency.Kod"), QStringLiteral("USD")));
    QCOMPARE(ds.CurrentRow(), 0);
    QVERIFY(!ds.Locate(QStringLiteral("id"), 99));
    QCOMPARE(ds.CurrentRow(), 0);
    // The scroll events fire in any case.
    QCOMPARE(before.size(), 5);
    QCOMPARE(after.size(), 5);
}

void TestPDListDataset::appendObjectAddsACopyAndMovesToIt()
{
    auto list = all();
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.SetPDList(list.get());
    ds.Open();
    // An object saved elsewhere (as a dialog does) joins the list as a copy.
    std::unique_ptr<TpdDsDoc> made(static_cast<TpdDsDoc *>(TPDObject::Create(Doc, session)));
    made->SetName(QStringLiteral("Из диалога"));
    // Saving gives the object its ID, which the copy in the list then shares.
    made->Save();
    QSignalSpy reset(&ds, &TPDListDataset::dataSetChanged);
    QSignalSpy after(&ds, &TPDListDataset::afterScroll);
    ds.AppendObject(made.get());
    QCOMPARE(ds.rowCount(), 4);
    QCOMPARE(ds.CurrentRow(), 3);
    QVERIFY(ds.GetCurrentObject() != made.get());
    QCOMPARE(ds.GetCurrentObject()->GetID(), made->GetID());
    QCOMPARE(ds.FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Из диалога"));
    // One reset and one scroll for the whole operation, so attached views refresh once.
    QCOMPARE(reset.size(), 1);
    QCOMPARE(after.size(), 1);

    // Browse mode is required: a pending edit is posted first.
    ds.First();
    ds.Edit();
    ds.SetFieldValue(QStringLiteral("Cnt"), 8);
    ds.AppendObject(made.get());
    QCOMPARE(ds.State(), TPDListDataset::dsBrowse);
    QCOMPARE(static_cast<TpdDsDoc *>(list->Item(0))->Cnt(), 8);
    QVERIFY(!list->Item(0)->Modified());
    // The same object was appended a second time: equal IDs are not merged, and each call adds a
    // row.
    QCOMPARE(ds.rowCount(), 5);
}

void TestPDListDataset::calculatedFieldsAndAbortedEvents()
{
    auto list = all();
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.AddField(field(QStringLiteral("Name"), TPDField::ftString));
    ds.AddField(field(QStringLiteral("Cnt"), TPDField::ftInteger));
    // Twice is not a property of TpdDsDoc. The kind fkCalculated makes the dataset take its value
    // from the calcFields slot instead.
    TPDField twice = field(QStringLiteral("Twice"), TPDField::ftInteger);
    twice.FieldKind = TPDField::fkCalculated;
    twice.DisplayLabel = QStringLiteral("Дважды");
    ds.AddField(twice);
    int calculated = 0;
    // While the slot runs, FieldValue() reads the record being calculated rather than the current
    // one. Row 2 has Cnt 2 and gives 4 even though the cursor is on row 0, where Cnt 3 gives 6.
    connect(&ds, &TPDListDataset::calcFields, this, [&](TPDObject *) {
        ++calculated;
        QCOMPARE(ds.State(), TPDListDataset::dsCalcFields);
        ds.SetCalcValue(QStringLiteral("Twice"), ds.FieldValue(QStringLiteral("Cnt")).toInt() * 2);
    });
    ds.SetPDList(list.get());
    ds.Open();
    QCOMPARE(ds.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Дважды"));
    QVERIFY(!(ds.flags(ds.index(0, 2)) & Qt::ItemIsEditable));
    QCOMPARE(ds.data(ds.index(0, 2)), QVariant(6));
    QCOMPARE(ds.data(ds.index(2, 2)), QVariant(4));
    // The values of a record are kept until the record changes.
    const int once = calculated;
    QCOMPARE(ds.data(ds.index(0, 2)), QVariant(6));
    QCOMPARE(calculated, once);
    // A changed record is calculated again.
    ds.Edit();
    ds.SetFieldValue(QStringLiteral("Cnt"), 10);
    QCOMPARE(ds.Value(0, 2), QVariant(20));
    QCOMPARE(failure([&] { ds.SetCalcValue(QStringLiteral("Twice"), 1); }),
             QStringLiteral("Calculated fields are set only while they are calculated"));

    // A before-event slot refuses the post with the silent abort.
    auto refuse = connect(&ds, &TPDListDataset::beforePost, this, [&] { ds.AbortOperation(); });
    bool aborted = false;
    try {
        ds.Post();
    } catch (const EAbort &) {
        aborted = true;
    }
    QVERIFY(aborted);
    // A refused post keeps the record in edit state, so nothing typed is lost and the second
    // Post() can succeed.
    QCOMPARE(ds.State(), TPDListDataset::dsEdit);
    disconnect(refuse);
    ds.Post();
    QCOMPARE(ds.State(), TPDListDataset::dsBrowse);
    // The model's entry points end quietly on the abort.
    connect(&ds, &TPDListDataset::beforeInsert, this, [&] { ds.AbortOperation(); });
    // Insert() would pass the abort on to its caller. A view calling insertRows() cannot handle
    // exceptions, so it gets false and the row count stays at three.
    QVERIFY(!ds.insertRows(ds.rowCount(), 1));
    QCOMPARE(ds.rowCount(), 3);
}

void TestPDListDataset::anotherListAndAFreedList()
{
    auto list = all();
    std::unique_ptr<TPDList> other(TPDList::CreateWhere(session, QStringLiteral("id = 16"), Doc));
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.SetPDList(list.get());
    ds.Open();
    // Changing the list of an open dataset keeps it open on the new one, while assigning null
    // closes it.
    ds.SetPDList(other.get());
    QVERIFY(ds.CursorOpen());
    QCOMPARE(ds.rowCount(), 1);
    ds.SetPDList(nullptr);
    QVERIFY(!ds.CursorOpen());
    ds.SetPDList(other.get());
    ds.Open();
    // The list is destroyed while the dataset is still open on it. The dataset has to notice,
    // close itself and forget the pointer, or the next row count would read freed memory.
    other.reset();
    QVERIFY(!ds.CursorOpen());
    QCOMPARE(ds.rowCount(), 0);
    QVERIFY(!ds.PDList());

    // ReopenForEdit ends in edit state on the reopened list.
    ds.SetPDList(list.get());
    // Works from the closed state left by the step above, so no Open() is needed first.
    ds.ReopenForEdit();
    QCOMPARE(ds.State(), TPDListDataset::dsEdit);
    ReopenDataSet(&ds);
    QCOMPARE(ds.State(), TPDListDataset::dsBrowse);
}

void TestPDListDataset::recordFilterHidesRecordsInTheModel()
{
    {
        // Adds the rows through a second connection and commits them before the list is loaded, so
        // the session can see them. With IDs 15 to 20 the list has three odd and three even items,
        // and 19 and 20 share a name, one on each side of the filter.
        QSqlDatabase db = m_db->connect(m_database);
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("INSERT INTO ds_docs (id, name, cnt) VALUES (18, 'n18', 18)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO ds_docs (id, name, cnt) VALUES (19, 'twin', 19)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO ds_docs (id, name, cnt) VALUES (20, 'twin', 20)")));
        QVERIFY(db.commit());
    }
    auto list = all();
    TPDListDataset ds;
    QAbstractItemModelTester tester(&ds, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ds.SetPDList(list.get());
    ds.Open();
    QCOMPARE(ds.RecordCount(), 6);
    // Reads the visible IDs through the model, as a view would, so a gap between the model's rows
    // and the list shows up here.
    const auto ids = [&ds] {
        QList<int> result;
        for (int row = 0; row < ds.rowCount(); ++row)
            result << ds.data(ds.index(row, 0), TPDListDataset::ObjectRole).value<QObject *>()->property("ID").value<TObjectID>().toInt();
        return result;
    };
    const auto current = [&ds] { return ds.GetCurrentObject() ? int(ds.GetCurrentObject()->GetID().toInt()) : 0; };

    // The handler sees the item it is asked about through the fields.
    bool fieldsFollow = true;
    // Accepts even IDs. It also checks on each call that the dataset is in dsFilter state and that
    // its fields show the item being asked about; one mismatch keeps fieldsFollow false for good.
    const auto hideOdd = [&](TPDObject *object, bool *accept) {
        fieldsFollow = fieldsFollow && ds.State() == TPDListDataset::dsFilter
            && ds.FieldValue(QStringLiteral("Name")) == object->property("Name");
        *accept = object->GetID().toInt() % 2 == 0;
    };
    QMetaObject::Connection handler = connect(&ds, &TPDListDataset::filterRecord, &ds, hideOdd);
    // Puts the cursor on an item the filter is about to hide.
    QVERIFY(ds.Locate(QStringLiteral("ID"), 17));
    ds.SetFiltered(true);
    QVERIFY(fieldsFollow);
    QCOMPARE(ds.State(), TPDListDataset::dsBrowse);
    QCOMPARE(ids(), (QList<int>{16, 18, 20}));
    QCOMPARE(ds.RecordCount(), 3);
    // The current item is hidden: the first record is current.
    QCOMPARE(current(), 16);
    QCOMPARE(ds.RecNo(), 1);

    QVERIFY(ds.Next());
    QCOMPARE(current(), 18);
    // Record numbers count visible records: ID 18 is fourth in the list but second under the
    // filter.
    QCOMPARE(ds.RecNo(), 2);
    QVERIFY(ds.Next());
    QVERIFY(!ds.Next());
    QVERIFY(ds.Eof());
    QVERIFY(ds.Prior());
    QCOMPARE(current(), 18);

    // Locate passes over hidden items, by id and by property path.
    QVERIFY(!ds.Locate(QStringLiteral("ID"), 17));
    QCOMPARE(current(), 18);
    QVERIFY(!ds.Locate(QStringLiteral("Name"), QStringLiteral("Вера")));
    // ID 19 carries the same name and comes first in the list, but it is hidden, so the match is
    // 20.
    QVERIFY(ds.Locate(QStringLiteral("Name"), QStringLiteral("twin")));
    QCOMPARE(current(), 20);
    QCOMPARE(ds.CurrentRow(), 2);
    // Bookmarks are list positions.
    const int mark = ds.GetBookmark();
    // Position 5 in the full list, although the row under the filter is 2. Rows and bookmarks must
    // not be exchanged while a filter is on.
    QCOMPARE(mark, 5);
    ds.First();
    QVERIFY(ds.GotoBookmark(mark));
    QCOMPARE(current(), 20);
    QVERIFY(!ds.GotoBookmark(4)); // 19, hidden

    // Deleting a record under the filter keeps the rows in step with the list.
    ds.First();
    ds.Delete();
    QCOMPARE(ids(), (QList<int>{18, 20}));
    QCOMPARE(current(), 18);
    // One item left the list itself; the hidden ones are still in it.
    QCOMPARE(list->Count(), 5);

    // Without a handler the filter shows every item.
    disconnect(handler);
    // The filter stays on, but nobody answers for the items, and an unanswered item is accepted.
    // The handler's absence takes effect only with this call. The cursor stays on 18, now further
    // down.
    ds.Refilter();
    QCOMPARE(ids(), (QList<int>{15, 17, 18, 19, 20}));
    QCOMPARE(current(), 18);

    // A filter that is on when the dataset opens applies at once; switched off, all come back.
    handler = connect(&ds, &TPDListDataset::filterRecord, &ds, hideOdd);
    ds.Close();
    ds.Open();
    QCOMPARE(ids(), (QList<int>{18, 20}));
    QCOMPARE(current(), 18);
    ds.SetFiltered(false);
    QCOMPARE(ids(), (QList<int>{15, 17, 18, 19, 20}));

    // A failing handler leaves the records as they were.
    ds.SetFiltered(true);
    QCOMPARE(ds.RecordCount(), 2);
    disconnect(handler);
    connect(&ds, &TPDListDataset::filterRecord, &ds, [](TPDObject *, bool *) { throw EFWError(QStringLiteral("no")); });
    // The handler's exception reaches the caller of Refilter(). The state returns to dsBrowse and
    // the previous set of rows stays in force, so a half-built filter is never shown.
    QCOMPARE(failure([&] { ds.Refilter(); }), QStringLiteral("no"));
    QCOMPARE(ds.State(), TPDListDataset::dsBrowse);
    QCOMPARE(ids(), (QList<int>{18, 20}));
}

// Supplies main() and runs the slots. The moc file has to be included below because the Q_OBJECT
// classes are defined in this source file and not in a header.
QTEST_MAIN(TestPDListDataset)
#include "tst_pd_list_dataset.moc"
