// bso_new_bench: the new blank model on an embedded Firebird database with 100,000 free packs of
// one series: finding the free packs of a sold number (CreateFreeByNumber), and the outgoing
// fitting of that one number (the pack taken by a line, the line narrowed to the number, fitted
// and committed). Then the same search as the rounded-column form over expression indexes, for
// the choice between the two.
#include <blanks/blanks.h>
#include <blanks/bso_doc_new.h>
#include <blanks/bso_obj_new.h>

#include <core/base/fw_exceptions.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>

namespace {

constexpr int Lines = 1000;
constexpr int PacksPerLine = 100;
constexpr int PackSize = 100;
constexpr double FirstNumber = 4210000000;

void exec(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
}

// The module's named texts into the bundle, as the login unpacks them.
void loadNamedTexts(const QString &root)
{
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw EFWError(QStringLiteral("Файл ") + path + QStringLiteral(" не найден!"));
        ZelmarBin().Put(path.mid(root.size()).replace(QLatin1Char('/'), QLatin1Char('\\')), QString::fromUtf8(f.readAll()));
    }
}

TDateTime day(int d) { return TDateTime::fromDate(QDate(2024, 3, d)); }

struct Figures
{
    double median = 0, worst = 0, mean = 0;
};

Figures figures(QList<double> ms)
{
    std::sort(ms.begin(), ms.end());
    Figures f;
    f.median = ms.at(ms.size() / 2);
    f.worst = ms.last();
    for (double v : ms)
        f.mean += v;
    f.mean /= ms.size();
    return f;
}

void print(const char *what, const Figures &f)
{
    std::printf("%-58s median %6.2f ms, mean %6.2f ms, worst %6.2f ms\n", what, f.median, f.mean, f.worst);
}

int run(int count, const QString &sqlFolder)
{
    QTemporaryDir folder;
    const QString database = folder.filePath(QStringLiteral("bso_new_bench.fdb"));
    CreateDatabaseFromSchema(database, SchemaScripts(QStringLiteral(ZELMAR_SCHEMA_LIST)));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterBsoNewClasses();
    SetupNamedSQL();
    loadNamedTexts(sqlFolder);
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    session->ConnectParams
        = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + database};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();

    exec(session, QStringLiteral("insert into org (org_id, name) values (1001, 'АГЕНТСТВО')"));
    exec(session, QStringLiteral("insert into bso_type (type_id, kod, code, code_sim, name, kod_avia)"
                                 " values (1002, 'TKT/555', 1, 'TKT', 'Билет', '555')"));
    exec(session, QStringLiteral("insert into bso_doc_new (bso_doc_id, status, num_reg, dat_reg, org_tgt_id)"
                                 " values (1003, 2, 1, '2024-03-01', 1001)"));
    // 1,000 incoming lines of 10,000 numbers, each cut into 100 free packs of 100.
    exec(session, QStringLiteral(
        "execute block as declare l integer = 0; declare p integer; declare s double precision; begin"
        " while (l < %1) do begin"
        "  s = %4 + l * %2 * %3;"
        "  insert into bso_doc_line (bso_line_id, doc_id, type_id, series, start_num, end_num, start_num_str,"
        "   end_num_str, length_num, pcount, cost, org_id) values (10000 + :l, 1003, 1002, '555', :s,"
        "   :s + %2 * %3 - 1, cast(cast(:s as bigint) as varchar(20)),"
        "   cast(cast(:s + %2 * %3 - 1 as bigint) as varchar(20)), 10, %2 * %3, 1, 1001);"
        "  p = 0;"
        "  while (p < %2) do begin"
        "   insert into bso_obj_new (obj_id, bso_line_id, start_num, end_num, pcount, start_num_str, end_num_str)"
        "    values (1000000 + :l * %2 + :p, 10000 + :l, :s + :p * %3, :s + :p * %3 + %3 - 1, %3,"
        "    cast(cast(:s + :p * %3 as bigint) as varchar(20)), cast(cast(:s + :p * %3 + %3 - 1 as bigint) as varchar(20)));"
        "   p = p + 1;"
        "  end"
        "  l = l + 1;"
        " end"
        " end")
                      .arg(Lines).arg(PacksPerLine).arg(PackSize).arg(QString::number(FirstNumber, 'f', 0)));
    exec(session, QStringLiteral("insert into sequences (id, name, fvalue, ftype) values (5000000, 'BENCH', 0, 0)"));
    session->Commit();
    exec(session, QStringLiteral("set statistics index bso_obj_new_start"));
    exec(session, QStringLiteral("set statistics index bso_obj_new_end"));
    session->Commit();

    std::mt19937 random(86);
    std::uniform_int_distribution<qint64> pick(0, qint64(Lines) * PacksPerLine * PackSize - 1);
    QList<double> finds, fits;
    QElapsedTimer clock;
    for (int i = 0; i < count; ++i) {
        const double number = FirstNumber + double(pick(random));
        clock.start();
        std::unique_ptr<TpdBSOObjNewList> free(
            TpdBSOObjNewList::CreateFreeByNumber(session, QStringLiteral("555"), number, TObjectID::fromInt(1002)));
        finds << clock.nsecsElapsed() / 1e6;
        if (free->Count() != 1)
            throw EFWError(QStringLiteral("Пачка номера ") + QString::number(qint64(number)) + QStringLiteral(" не найдена"));

        // The ticket office's write-off of the sold number: a document of the holder, a line
        // taking the pack, narrowed to the number and fitted, committed.
        clock.start();
        auto doc = std::make_unique<TpdBSODocOutNew>(session);
        doc->SetStatus(1);
        doc->SetNumReg(i + 1);
        doc->SetDatReg(day(2));
        doc->SetOrgSrcID(TObjectID::fromInt(1001));
        doc->Save();
        auto *line = static_cast<TpdBSODocLine *>(doc->GetLines()->AddNew());
        line->SetBSOObjID(free->Items(0)->GetID());
        line->SetStartNum(number);
        line->SetEndNum(number);
        line->Save();
        doc->FitPacks(line);
        session->Commit();
        fits << clock.nsecsElapsed() / 1e6;
    }
    std::printf("%d free packs of %d numbers in %d lines of one series; %d sold numbers\n", Lines * PacksPerLine,
                PackSize, Lines, count);
    std::printf("index choice: plain start_num and end_num, compared with bound whole numbers\n");
    print("CreateFreeByNumber (target under 20 ms):", figures(finds));
    print("outgoing fitting of one number with commit (under 20 ms):", figures(fits));

    // The rounded form over expression indexes, the same numbers.
    const auto rawSearch = [&](const QString &sql) {
        QList<double> ms;
        std::mt19937 again(86);
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        q->SetSQL(sql);
        for (int i = 0; i < count; ++i) {
            const double number = FirstNumber + double(pick(again));
            clock.start();
            q->SetParamValue(QStringLiteral("NUM"), number);
            q->Open();
            int rows = 0;
            while (!q->Eof()) {
                ++rows;
                q->Next();
            }
            q->Close();
            ms << clock.nsecsElapsed() / 1e6;
        }
        return figures(ms);
    };
    const QString join = QStringLiteral("select a.* from bso_obj_new a join bso_doc_line b on b.bso_line_id = a.bso_line_id"
                                        " where b.series = '555' and b.type_id = 1002 and coalesce(a.doc_out_id, 0) = 0 and ");
    print("plain columns, plain indexes:", rawSearch(join + QStringLiteral("a.start_num <= :NUM and a.end_num >= :NUM")));
    print("rounded columns, no expression index:",
          rawSearch(join + QStringLiteral("round(a.start_num) <= :NUM and round(a.end_num) >= :NUM")));
    exec(session, QStringLiteral("create index bso_obj_new_rstart on bso_obj_new computed by (round(start_num))"));
    exec(session, QStringLiteral("create index bso_obj_new_rend on bso_obj_new computed by (round(end_num))"));
    session->Commit();
    print("rounded columns, expression indexes:",
          rawSearch(join + QStringLiteral("round(a.start_num) <= :NUM and round(a.end_num) >= :NUM")));
    session->Disconnect();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 300;
    const QString sqlFolder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(ZELMAR_BLANKS_SQL);
    try {
        return run(count, sqlFolder);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
