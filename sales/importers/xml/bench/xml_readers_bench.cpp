// xml_readers_bench: Amadeus XML, Sirena and Troya ticket files read into sales on an embedded
// Firebird database, one transaction per file with its commit, as the feeds do; tickets per
// second for each reader. Run by hand (not by the suite); the argument is the number of files
// of each kind (default 300).
#include <sales/importers/bench/ticket_bench_samples.h>
#include <sales/importers/sales_importers.h>
#include <sales/importers/sirena/sirena_xml.h>
#include <sales/importers/troya/troya_xml.h>
#include <sales/importers/xml/amadeus_xml.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/db_schema.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_pd_common.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

void exec(TSDSession *session, const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), sql, nullptr, nullptr);
}

qint64 count(TSDSession *session, const QString &table)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    session->ExecSQL(q.get(), QStringLiteral("select count(*) from ") + table, nullptr, nullptr);
    return q->FieldValue(0).toLongLong();
}

const char *const Books[] = {
    "insert into currency (currency_id, kod, name, round_to) values (501, 'USD', 'Доллар США', 2)",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (502, 'CA', 'CA', 1, 'Наличные')",
    "insert into airport (airport_id, code_sim, name) values (504, 'MSQ', 'Минск')",
    "insert into airport (airport_id, code_sim, name) values (505, 'SVO', 'Шереметьево')",
    "insert into scs_class (id, code_sim, name) values (506, 'Y', 'Эконом')",
    "insert into scs_type_operation (id, code, code_sim, name) values (507, 1, 'S', 'Продажа')",
    "insert into scs_type_tax (id, kod, short_name, code, name) values (508, 'XT', 'XT', 6, 'Сумма сборов')",
    "insert into scs_type_tax (id, kod, short_name, code, name) values (509, 'YQ', 'YQ', 1, 'Топливный сбор')",
    "insert into bso_form (id, name) values (1, 'Пассажирский билет')",
    "insert into bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia, count_coupon) values (510, 'TKT/555', 1, 'TKT', 'Аэрофлот', 1, '555', 4)",
    "insert into scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) values (511, 510, '2', 10, 0, 1, 0, 0)",
    "insert into scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) values (512, 510, '2', 10, 0, 1, 0, 1)",
    "insert into flow_process_in (id, kod, name) values (513, 'SALE', 'Продажа билета')",
    "insert into scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_amadeus) values (514, 513, 507, 1, 1)",
    "insert into scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sirena, is_eticket) values (515, 513, 507, 1, 1, 1)",
    "insert into scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_gabriel, is_eticket) values (516, 513, 507, 1, 1, 1)",
    "insert into org (org_id, name) values (517, 'Аэрофлот')",
    "insert into org_params (org_params_id, name_rus, kod, fl_close) values (518, 'Код перевозчика', 'KOD', 0)",
    "insert into org_params_values (org_params_values_id, org_params_id, org_id, fvalue) values (519, 518, 517, 'SU')",
};

QByteArray amadeus(int i)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><export><root><document><main type=\"tkt\" exchangedate=\"05.03.2024\">"
               "<recordlocator>ABC123</recordlocator><ticketnumber controldigit=\"1\">555-21%1</ticketnumber>"
               "<passenger>PASSENGER/NUMBER%1 MR</passenger><fare currency=\"USD\">100</fare><total currency=\"USD\">107</total>"
               "<equivfare currency=\"USD\">100</equivfare><tax1 currency=\"USD\" amount=\"7\">YQ</tax1><tax2/><tax3/>"
               "<formofpayment>CASH</formofpayment><farecalculation>MSQ SU MOW100.00NUC100.00END</farecalculation></main>"
               "<coupones><coupone portname=\"Минск\" portcode=\"MSQ\" carrier=\"SU\" flight=\"101\" class=\"Y\" date=\"10MAR\" "
               "time=\"1430\" status=\"OK\" farebasis=\"YOW\" nvb=\"10MAR\" nva=\"10MAR\" allow=\"20K\">1</coupone>"
               "<coupone portname=\"Шереметьево\" portcode=\"SVO\">2</coupone></coupones></document></root></export>")
        .arg(i, 8, 10, QLatin1Char('0'))
        .toUtf8();
}

QByteArray troya(int i)
{
    return QStringLiteral(
               "<TICKET><DATE>05MAR24</DATE><CONFNO>ABC123</CONFNO><TICKETNUMBERS><TICKETNO>55523%1</TICKETNO></TICKETNUMBERS>"
               "<PAX><LASTNAME>PASSENGER</LASTNAME><FIRSTNAME>NUMBER%1</FIRSTNAME><TITLE>MR</TITLE></PAX>"
               "<INVOICE><BASEFARE><CURRENCY>USD</CURRENCY><AMOUNT>100</AMOUNT></BASEFARE><TOTAL><CURRENCY>USD</CURRENCY>"
               "<AMOUNT>107</AMOUNT></TOTAL><PAYMENTS><PAYMENT>CASH</PAYMENT></PAYMENTS></INVOICE><FLIGHTS><FLIGHT>"
               "<FROM>MINSK (MSQ)</FROM><TO>MOSCOW (SVO)</TO><CARRIER>SU</CARRIER><FLIGHTNO>101</FLIGHTNO><CLASS>Y</CLASS>"
               "<DATE>10MAR</DATE><TIME>14:30</TIME></FLIGHT></FLIGHTS><filein>TROYA %1</filein></TICKET>")
        .arg(i, 8, 10, QLatin1Char('0'))
        .toUtf8();
}

// Reads total files of one kind, each committed on its own; the tickets per second.
double timed(TSDSession *session, int total, const std::function<void(int)> &readOne)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < total; ++i) {
        readOne(i);
        session->Commit();
    }
    const qint64 ms = std::max<qint64>(clock.elapsed(), 1);
    return total * 1000.0 / ms;
}

int run(int total)
{
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    const QString database = folder.filePath(QStringLiteral("xml_readers_bench.fdb"));
    CreateDatabaseFromSchema(database, SchemaScripts(QStringLiteral(ZELMAR_SCHEMA_LIST)));
    RegisterSysClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesImportersClasses();
    ZelmarBin().LoadFromFile(QStringLiteral(ZELMAR_BUNDLE));
    auto *session = static_cast<TSDSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    session->ConnectParams
        = QStringList {QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("REMOTE DATABASE=") + database};
    session->UserName = QStringLiteral("BENCH");
    session->Connect();
    for (const char *sql : Books)
        exec(session, QString::fromUtf8(sql));
    SetNdeCurrencyID(session, TObjectID::fromInt(501));
    session->Commit();

    const QString file = folder.filePath(QStringLiteral("amadeus.xml"));
    const double amadeusRate = timed(session, total, [&](int i) {
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(amadeus(i));
        f.close();
        LoadAmadeusXml(session, file);
    });
    const double sirenaRate = timed(session, total, [&](int i) { LoadSirenaXml(session, QString(), SirenaBenchTicket(i)); });
    const double troyaRate = timed(session, total, [&](int i) { LoadTroyaXml(session, QString(), troya(i)); });
    const qint64 sales = count(session, QStringLiteral("scs_sale"));
    std::printf("files of each kind: %d; sales stored %lld (expected %d)\n", total, static_cast<long long>(sales), 3 * total);
    std::printf("Amadeus XML: %.0f tickets/s\nSirena: %.0f tickets/s\nTroya: %.0f tickets/s (goal of each: 100)\n",
                amadeusRate, sirenaRate, troyaRate);
    session->Disconnect();
    return sales == 3 * total ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int total = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 300;
    try {
        return run(total);
    } catch (const EFWError &e) {
        std::fprintf(stderr, "xml_readers_bench: %s\n", e.message().toLocal8Bit().constData());
        return 2;
    }
}
