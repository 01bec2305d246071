// Benchmark: inserting objects of one mapper in one transaction and reading them back as a
// list, on an embedded Firebird database. Prints rows per second; not run as a test.
#include <core/sql/db_schema.h>
#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

class TpdBenchRow : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(int Cnt READ Cnt WRITE SetCnt)
    Q_PROPERTY(double Amount READ Amount WRITE SetAmount)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
public:
    Q_INVOKABLE explicit TpdBenchRow(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    int Cnt() const { return m_cnt; }
    void SetCnt(int v) { SetIntegerField(m_cnt, v); }
    double Amount() const { return m_amount; }
    void SetAmount(double v) { SetFloatField(m_amount, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }

private:
    QString m_name;
    int m_cnt = 0;
    double m_amount = 0;
    TDateTime m_dat;
};

class TdmBenchRow : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmBenchRow(TDMSession *s) : TSQLObject3(s)
    {
        const QMetaObject *c = &TpdBenchRow::staticMetaObject;
        AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 50);
        AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
        AddField(c, QStringLiteral("Name"), QStringLiteral("name"));
        AddField(c, QStringLiteral("Cnt"), QStringLiteral("cnt"));
        AddField(c, QStringLiteral("Amount"), QStringLiteral("amount"), QString(), 15, 2);
        AddField(c, QStringLiteral("Dat"), QStringLiteral("dat"));
    }
    QString TableName() const override { return QStringLiteral("bench_rows"); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    QTemporaryDir dir;
    const QString schema = dir.filePath(QStringLiteral("bench.sql"));
    QFile f(schema);
    f.open(QIODevice::WriteOnly);
    f.write("CREATE TABLE bench_rows (id NUMERIC(18,0) NOT NULL PRIMARY KEY, name VARCHAR(250) CHARACTER SET WIN1251,"
            " cnt INTEGER, amount NUMERIC(15,2), dat TIMESTAMP, owner VARCHAR(50), changetime TIMESTAMP);\n");
    f.close();
    const QString db = dir.filePath(QStringLiteral("bench.fdb"));
    CreateDatabaseFromSchema(db, SchemaScripts(QStringLiteral(ZELMAR_SCHEMA_LIST)) << schema);

    TSQLObjectFactory::Instance()->RegisterClasses(&TpdBenchRow::staticMetaObject, &TdmBenchRow::staticMetaObject);
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    session->ConnectParams = QStringList{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + db};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        TpdBenchRow row(session);
        row.SetName(QStringLiteral("Строка %1").arg(i));
        row.SetCnt(i);
        row.SetAmount(i * 1.25);
        row.SetDat(TDateTime::now());
        row.Save();
    }
    session->Commit();
    const qint64 insertMs = timer.restart();

    auto *list = new TPDList(session);
    TDMObject *dm = GetDMObject(session, &TpdBenchRow::staticMetaObject, false);
    dm->OpenAll();
    for (;;) {
        auto *row = new TpdBenchRow(list);
        if (!dm->FetchNext(row)) {
            delete row;
            break;
        }
    }
    const qint64 readMs = timer.elapsed();
    std::printf("insert: %d rows in %lld ms (%.0f rows/s)\n", count, insertMs, count * 1000.0 / qMax<qint64>(insertMs, 1));
    std::printf("read:   %d rows in %lld ms (%.0f rows/s)\n", list->Count(), readMs,
                list->Count() * 1000.0 / qMax<qint64>(readMs, 1));
    FreeSQLFactories();
    return 0;
}

#include "bench_mapper.moc"
