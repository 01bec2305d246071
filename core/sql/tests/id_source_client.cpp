// A client of the concurrency test: inserts objects through a mapper into a server database
// in one transaction, starting when the test says go. Arguments: database, password,
// id-source mode, count, go file. Prints "ready" once connected; exits 0 when committed.
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw.h>
#include <core/model/fw_registry.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>
#include "test_numerators.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <cstdio>

namespace {

class TpdConcRow : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdConcRow(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

// Maps the Name property to conc_rows; the client creates no table, so the database it is given
// must already have it.
class TdmConcRow : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmConcRow(TDMSession *s) : TSQLObject3(s)
    {
        AddField(&TpdConcRow::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"), QString(), 50);
    }
    QString TableName() const override { return QStringLiteral("conc_rows"); }
};


} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program's own name counts as an argument, so five real ones make six. Wrong usage exits
    // with 2, an EFWError with 1.
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: id_source_client database password mode count gofile\n");
        return 2;
    }
    const int mode = args.at(3).toInt();
    const int count = args.at(4).toInt();
    try {
        TSQLObjectFactory::Instance()->RegisterClasses(&TpdConcRow::staticMetaObject, &TdmConcRow::staticMetaObject);
        // Mode 2 draws ids by a query on the numerators, so their mapper, their class
        // registration, the template evaluator and the GetNextID text must all be in place before
        // the first Save. The query proposes the next value: a stored 7000 gives 7001.
        if (mode == 2) {
            TSQLObjectFactory::Instance()->RegisterClasses(&TpdSequences::staticMetaObject, &TdmSequences::staticMetaObject);
            RegisterPDClass(&TpdSequences::staticMetaObject, QStringLiteral("Нумератор"));
            SetupNamedSQL();
            ZelmarBin().Put(QStringLiteral("SQL\\sequences\\GetNextID.sqlib"),
                            QStringLiteral("Result = 'select fvalue + 1 from sequences where name = :Name';"));
        }
        fwids::UseSeparateId() = mode;
        auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
        session->ConnectParams = QStringList{QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=") + args.at(2),
                                             QStringLiteral("REMOTE DATABASE=") + args.at(1)};
        session->UserName = QStringLiteral("CLIENT");
        session->Connect();
        SetMainSession(session);
        std::printf("ready\n");
        // Output to a pipe is buffered in full, so without the flush the waiting test would not
        // see "ready" until the process ended.
        std::fflush(stdout);
        QElapsedTimer wait;
        wait.start();
        // Clients that connected at different moments start inserting together, within about one 2
        // ms poll of the file's appearance. After 60 seconds without it the client gives up and
        // exits with 1.
        while (!QFile::exists(args.at(5))) {
            if (wait.elapsed() > 60000)
                throw EFWError(QStringLiteral("no go"));
            QThread::msleep(2);
        }
        // Timing begins after the wait, so it covers the inserts and the commit but not
        // connecting.
        QElapsedTimer timer;
        timer.start();
        // Each Save needs a new id, which is where concurrent clients compete; the rows themselves
        // stay in one open transaction until the Commit below.
        for (int i = 0; i < count; ++i) {
            TpdConcRow row(session);
            row.SetName(QString::number(i));
            row.Save();
        }
        session->Commit();
        std::printf("inserted %d in %lld ms\n", count, timer.elapsed());
        // Sessions are freed while the QCoreApplication still exists.
        FreeSQLFactories();
    } catch (const EFWError &e) {
        // An error before the Commit ends the process with the rows uncommitted, so exit code 1
        // also tells the test not to expect them.
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

#include "id_source_client.moc"
