// export_bench: a work invoice of 1,000 lines in 100 groups (ten lines per registration number,
// an analytic field) posted by three per-line templates on an embedded Firebird database: times
// loading the lines alone (the baseline), storing the field values with the line groups, and
// posting 300 entries from them, all in one transaction.
#include <entries/engine/entries_engine.h>
#include <entries/engine/export_process.h>

#include <core/base/fw_exceptions.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/db_schema.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/model/fw_registry.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <flow/flow.h>
#include <flow/flow_doc_datnum.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

// Builds a throwaway database, fills it with one document, its accounts and its posting templates,
// and times three phases on a single session. The class registrations and the named SQL texts come
// first, then the connection, then the field file and the seed rows, which are committed. The
// timed part runs in a transaction that is rolled back after its rows are counted. The result of
// run() becomes the exit code, so a wrong number of entries fails the program as an error does.
constexpr int Lines = 1000, Groups = 100;

TObjectID id(qint64 v)
{
    return TObjectID::fromInt(v);
}

// Makes a fresh query for each statement and frees it on return. The SQL comes complete, without
// parameters, and nothing is committed here: run() does that once after all the seed rows.
void exec(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
}

qint64 count(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
    // Takes the first field of the current row, which suits "select count(*)" because it returns
    // exactly one row.
    return q->FieldValue(0).toLongLong();
}

// Every named text of a source folder into the bundle, as the program's bundle names them.
void loadTexts(const QString &root)
{
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        // The key is the path relative to root with backslashes, so "a/b.sql" is stored as
        // "a\b.sql". The root is not part of it, so texts of all the folders loaded share one set
        // of names. A file that cannot be opened is left out silently.
        if (f.open(QIODevice::ReadOnly))
            ZelmarBin().Put(QDir(root).relativeFilePath(path).replace(u'/', u'\\'), QString::fromUtf8(f.readAll()));
    }
}

int run()
{
    // Holds the database and the field file, and deletes them when run() returns or throws.
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("export_bench.fdb"));
    CreateDatabaseFromSchema(database, SchemaScripts(QStringLiteral(ZELMAR_SCHEMA_LIST)));
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterEntriesEngineClasses();
    SetupNamedSQL();
    SetBundleMode(true);
    for (const char *sub : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/entries/model/sql/"})
        loadTexts(QStringLiteral(ZELMAR_SOURCE_DIR) + QLatin1String(sub));
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    session->ConnectParams
        = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + database};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();

    QDir().mkpath(folder.filePath(QStringLiteral("Reports/Wire")));
    QFile fields(folder.filePath(QStringLiteral("Reports/Wire/WireTpdFinEntAccountsDoc.xml")));
    fields.open(QIODevice::WriteOnly);
    // Declares the names the templates below may use: those under "doc" appear there as [Dat] and
    // [Num], those under "lines" with a dot, as [.Psum]. The class named here is also the pd_class
    // of process 10. RegNum refers to the REGNUM table, the table_name of the group rows.
    fields.write(R"(<?xml version="1.0" encoding="UTF-8"?><root><wire PDSClass="TpdFinEntAccountsDoc"><doc>
<field NamePD="Dat" IsObject="false" TableName="" PropType="TDateTime"/>
<field NamePD="Num" IsObject="false" TableName="" PropType="Double"/>
</doc><lines>
<field NamePD="RegNum" IsObject="false" TableName="REGNUM" PropType="String"/>
<field NamePD="Psum" IsObject="false" TableName="" PropType="Double"/>
<field NamePD="Cost" IsObject="false" TableName="" PropType="Double"/>
<field NamePD="Info" IsObject="false" TableName="" PropType="String"/>
</lines></wire></root>)");
    // Closing flushes the file, so its text is complete before the reports folder is announced.
    fields.close();
    SetReportsFolder(session, folder.filePath(QStringLiteral("Reports")) + u'/');

    exec(session, QStringLiteral("insert into currency (currency_id, kod, name, nde, round_to, koef) values (1, 'BYN', 'Рубль', 'Н', 2, 1)"));
    SetNdeCurrencyID(session, id(1));
    exec(session, QStringLiteral("insert into flow_process_in (id, kod, name, pd_class) values (10, 'B', 'Счета', 'TpdFinEntAccountsDoc')"));
    exec(session, QStringLiteral("insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (20, null, 'REG', 'Регистрации')"));
    // Creates ids 1000 to 1099 with codes R000 to R099 under parent 20. The zero-padded form has
    // to match the reg_num of the document lines below.
    for (int g = 0; g < Groups; ++g)
        exec(session, QStringLiteral("insert into wire_nsi (wire_nsi_id, parent_id, kod, name, table_name) values (%1, 20, 'R%2', 'R%2', 'REGNUM')")
                          .arg(1000 + g)
                          .arg(g, 3, 10, QLatin1Char('0')));
    // The debit account's first analytic points to row 20, the parent of the registration codes,
    // so its entries are split by registration number.
    exec(session, QStringLiteral("insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, an1_id) values (30, 'Д', '62.9', 0, 0, 20)"));
    for (int k = 0; k < 3; ++k)
        exec(session, QStringLiteral("insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap) values (%1, 'К', '90.%1', 2, 0)").arg(31 + k));
    exec(session, QStringLiteral("insert into fin_type_calc (type_calc_id, name, kod, flow_process_in_id) values (40, 'Счёт', 1, 10)"));
    // For the first line, with a sum of 10 and a cost of 1, these give 10, 2 and 9.
    const char *formulas[] = {"[.Psum]", "[.Cost]*2", "[.Psum]-[.Cost]"};
    // Template k debits 62.9 and credits 90.31, 90.32 or 90.33, the codes of the accounts inserted
    // above. The same formula serves both amounts, and ad1 takes the analytic from the line's
    // registration number.
    for (int k = 0; k < 3; ++k)
        exec(session, QStringLiteral("insert into fin_balance_setting (balance_setting_id, type_calc_id, dat, dt, kt, psum_curr, psum_nde, info, ad1, line) "
                                     "values (%1, 40, '[Dat]', '62.9', '90.%2', '%3', '%3', 'Счёт [Num]: [.Info]', '[.RegNum]', 'T')")
                          .arg(50 + k)
                          .arg(31 + k)
                          .arg(QLatin1String(formulas[k])));
    exec(session, QStringLiteral("insert into fin_ent_accounts_doc (fin_ent_accounts_doc_id, status, flow_process_in_id, dat, num, psum) "
                                 "values (100, 2, 10, '2025-01-15', 7, 0)"));
    for (int i = 0; i < Lines; ++i)
        exec(session, QStringLiteral("insert into fin_ent_accounts_line (fin_ent_accounts_line_id, fin_ent_accounts_doc_id, reg_num, info, cost, kol, psum) "
                                     "values (%1, 100, 'R%2', 'строка %1', 1, 1, %3)")
                          .arg(1000 + i)
                          .arg(i % Groups, 3, 10, QLatin1Char('0'))
                          .arg(10 + i % 7));
    // Keeps the seed rows out of the timed transaction, so that the rollback below undoes only the
    // engine's work.
    session->Commit();

    QElapsedTimer timer;
    timer.start();
    {
        // The list is destroyed inside the block, so the baseline includes freeing it.
        std::unique_ptr<TpdFlowLineDatNumList> lines(TpdFlowLineDatNumList::CreateByDocID(
            session, FindPDClass(QStringLiteral("TpdFinEntAccountsLine")), id(100)));
        // Guards the baseline: a load that found fewer lines would give a time that means nothing.
        if (lines->Count() != Lines)
            throw EFWError(QStringLiteral("lines: %1").arg(lines->Count()));
    }
    // restart() returns the elapsed time and starts again from zero, so the phases do not overlap.
    const qint64 loadMs = timer.restart();
    TExportProcess engine;
    // Has to run before the export, which posts from the values stored here.
    engine.StoreFieldValues(session, QStringLiteral("TpdFinEntAccountsDoc"), id(10), id(100));
    const qint64 storeMs = timer.restart();
    engine.ExportByStoredValues(session, QStringLiteral("TpdFinEntAccountsDoc"), TObjectID(), id(100));
    const qint64 postMs = timer.elapsed();
    // Both counts are taken before the rollback, while the new rows still exist for this session.
    const qint64 entries = count(session, QStringLiteral("select count(*) from wire"));
    const qint64 values = count(session, QStringLiteral("select count(*) from wire_doc_detail"));
    session->Rollback();
    std::printf("export_bench: %d lines in %d groups, 3 per-line templates\n", Lines, Groups);
    std::printf("  load lines (baseline)        %6lld ms\n", static_cast<long long>(loadMs));
    std::printf("  store values (%lld rows)      %6lld ms\n", static_cast<long long>(values), static_cast<long long>(storeMs));
    std::printf("  post entries (%lld entries)   %6lld ms\n", static_cast<long long>(entries), static_cast<long long>(postMs));
    // Three templates over 100 groups make 300 entries, one for each template and group rather
    // than one for each line. Any other number exits with 1.
    return entries == 3 * Groups ? 0 : 1;
}

} // namespace

// Exits with 0 or 1 as run() decides, or with 2 when it throws an EFWError, whose message goes to
// stderr apart from the timings.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run();
    } catch (const EFWError &e) {
        std::fprintf(stderr, "export_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
