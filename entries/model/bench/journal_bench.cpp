// journal_bench: N entries (100,000 when not given) of account 62 over 2024, half debiting and
// half crediting it, each with two analytics of ten items, on an embedded Firebird database;
// times BuildJournal of the year by day with both analytics, twice.
#include <entries/model/entries_model.h>
#include <entries/model/wire_journal.h>

#include <core/base/fw_exceptions.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <QCoreApplication>
#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

// Builds a temporary Firebird database of generated entries and prints how long a journal takes to
// build from it. The argument gives the entry count, and an EFWError ends the program with exit
// code 2. The work runs in a fixed order: named texts, schema, class registration, session,
// reference rows, entries, commit, then two timed builds. The rows go in through this helper,
// which takes a new query for each statement, on the same session that the journal is later read
// from.
void exec(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
}

// The named texts of the modules from the source tree, under the names the bundle gives them.
void loadNamedTexts()
{
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/entries/model/sql/"}) {
        const QString root = QStringLiteral(ZELMAR_SOURCE_DIR) + QLatin1String(folder);
        QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw EFWError(QStringLiteral("cannot read ") + path);
            // The key is the path below the root with backslashes, so root + "a/b.sql" is stored
            // as "a\b.sql". This relies on the root ending in a slash, otherwise the key would
            // begin with a backslash.
            ZelmarBin().Put(path.mid(root.size()).replace(QLatin1Char('/'), QLatin1Char('\\')), QString::fromUtf8(f.readAll()));
        }
    }
}

int run(int total)
{
    loadNamedTexts();
    // Declared ahead of the database work because its destructor removes the directory, and the
    // database file has to last through both passes.
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("journal_bench.fdb"));
    CreateDatabaseFromSchema(database, SchemaScripts(QStringLiteral(ZELMAR_SCHEMA_LIST)));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterEntriesModelClasses();
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    session->ConnectParams
        = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + database};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();
    SetMainSession(session);
    exec(session, QStringLiteral("insert into currency (currency_id, kod, name, nde, round_to, koef) values (1, 'BYN', 'Белорусский рубль', 'Н', 2, 1)"));
    exec(session, QStringLiteral("insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (100, null, 'R', 'Контрагенты')"));
    exec(session, QStringLiteral("insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (110, null, 'S', 'Договоры')"));
    for (int i = 0; i < 10; ++i) {
        // The first arg fills the id and the second fills both places marked %2: i = 3 gives item
        // 1003 with code '3' and name 'R3'. The entries below compute these same ids, 1000 to 1009
        // and 1100 to 1109, so the ranges must change together.
        exec(session, QStringLiteral("insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (%1, 100, '%2', 'R%2')").arg(1000 + i).arg(i));
        exec(session, QStringLiteral("insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (%1, 110, '%2', 'S%2')").arg(1100 + i).arg(i));
    }
    exec(session, QStringLiteral("insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap) values (202, 'Расчётный счёт', '51', 1, 0)"));
    // Only this account names dictionaries, 100 and 110, so the entries carry analytics on its
    // side alone.
    exec(session, QStringLiteral("insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, an1_id, an2_id) values (204, 'Покупатели', '62', 0, 0, 100, 110)"));
    SetNdeCurrencyID(session, TObjectID::fromInt(1));
    // One row per digit, since rdb$database holds exactly one row. The text must stay free of %
    // marks, because the next arg call would replace them too.
    const QString digits = QStringLiteral("(select 0 as d from rdb$database union all select 1 from rdb$database union all select 2 from rdb$database"
                                          " union all select 3 from rdb$database union all select 4 from rdb$database union all select 5 from rdb$database"
                                          " union all select 6 from rdb$database union all select 7 from rdb$database union all select 8 from rdb$database"
                                          " union all select 9 from rdb$database)");
    // Six digit tables joined give k from 1 to 1,000,000, the most entries this can make. Even k
    // debits 204, odd k credits it: k = 25 is dated 2024-01-26 with sum 26, credit 204, ak1 1005
    // and ak2 1102. The offsets 0 to 365 cover the leap year exactly. As 366 is even, an offset
    // has the parity of its k, so all entries of one day fall on the same side of 204.
    exec(session, QStringLiteral(
        "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, ad1, ad2, ak1, ak2)"
        " select k, dateadd(mod(k, 366) day to date '2024-01-01'), iif(mod(k, 2) = 0, 204, 202), iif(mod(k, 2) = 0, 202, 204), 1, 1,"
        " mod(k, 97) + 1, mod(k, 97) + 1, iif(mod(k, 2) = 0, 1000 + mod(k, 10), null), iif(mod(k, 2) = 0, 1100 + mod(k / 10, 10), null),"
        " iif(mod(k, 2) = 1, 1000 + mod(k, 10), null), iif(mod(k, 2) = 1, 1100 + mod(k / 10, 10), null)"
        " from (select a.d + 10 * b.d + 100 * c.d + 1000 * e.d + 10000 * f.d + 100000 * g.d + 1 as k"
        " from %1 a, %1 b, %1 c, %1 e, %1 f, %1 g) t where k <= %2").arg(digits).arg(total));
    // Ends the loading before a timer starts, so neither pass includes it.
    session->Commit();
    for (int pass = 1; pass <= 2; ++pass) {
        QElapsedTimer timer;
        timer.start();
        // The empty currency, analytic and owner filter nothing, and the last flag keeps
        // certificate entries, so the journal takes in every entry inserted above.
        std::unique_ptr<TpdWireJournalList> journal(TpdWireJournalList::BuildJournal(
            session, QStringLiteral("Dat;An1ID;An2ID"), TObjectID::fromInt(204), TObjectID(), TObjectID(),
            TDateTime::fromDate(QDate(2024, 1, 1)), TDateTime::fromDate(QDate(2024, 12, 31)), QString(), true, false));
        // The time is read while the journal is still alive, so freeing its rows is not counted.
        std::printf("pass %d: %d entries, %d rows, %lld ms\n", pass, total, journal->Count(),
                    static_cast<long long>(timer.elapsed()));
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // toInt gives 0 for text that is no number, so "abc", "0" and "-5" all run with one entry.
    const int total = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 100000;
    try {
        return run(total);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "journal_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
