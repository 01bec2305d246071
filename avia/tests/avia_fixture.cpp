// The aviation test database: public codes typed in by hand.
#include "avia_fixture.h"

#include <avia/avia.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/sql_params.h>

#include <algorithm>

namespace zelmar::testing {

namespace {

// ISO 3166-1 countries, IATA city codes, IATA and Russian airport codes.
const char *const SeedDdl = R"(
INSERT INTO country (country_id, kod, kod_alpha3, kod_digital, name, name_lat) VALUES (8001, 'RU', 'RUS', '643', 'Россия', 'Russia');
INSERT INTO country (country_id, kod, kod_alpha3, kod_digital, name, name_lat) VALUES (8002, 'DE', 'DEU', '276', 'Германия', 'Germany');
INSERT INTO country (country_id, kod, kod_alpha3, kod_digital, name, name_lat) VALUES (8003, 'BY', 'BLR', '112', 'Беларусь', 'Belarus');
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (7001, 'MOW', 'MOW', 'Москва', 'Moscow', 8001);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (7002, 'LED', 'LED', 'Санкт-Петербург', 'Saint Petersburg', 8001);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (7003, 'FRA', 'FRA', 'Франкфурт-на-Майне', 'Frankfurt', 8002);
INSERT INTO city (city_id, kod, code_sim, name, name_lat, country_id) VALUES (7004, 'MSQ', 'MSQ', 'Минск', 'Minsk', 8003);
INSERT INTO airport (airport_id, kod, code_sim, code_rus, name, name_lat, city_id) VALUES (6001, 'SVO', 'SVO', 'ШРМ', 'Шереметьево', 'Sheremetyevo', 7001);
INSERT INTO airport (airport_id, kod, code_sim, code_rus, name, name_lat, city_id) VALUES (6002, 'VKO', 'VKO', 'ВНК', 'Внуково', 'Vnukovo', 7001);
INSERT INTO airport (airport_id, kod, code_sim, code_rus, name, name_lat, city_id) VALUES (6003, 'LED', 'LED', 'ПЛК', 'Пулково', 'Pulkovo', 7002);
INSERT INTO airport (airport_id, kod, code_sim, code_rus, name, name_lat, city_id) VALUES (6004, 'FRA', 'FRA', NULL, 'Франкфурт', 'Frankfurt', 7003);
INSERT INTO airport (airport_id, kod, code_sim, code_rus, name, name_lat, city_id) VALUES (6005, NULL, NULL, NULL, 'Без кодов', NULL, 7004);
INSERT INTO scs_class (id, code_sim, name) VALUES (5001, 'F', 'Первый');
INSERT INTO scs_class (id, code_sim, name) VALUES (5002, 'C', 'Бизнес');
INSERT INTO scs_class (id, code_sim, name) VALUES (5003, 'Y', 'Эконом');
)";

} // namespace

// Call this once per suite with the statements that suite needs. The seed rows come first, so
// those statements can refer to the seeded ids, such as airport 6001. The list is assigned and not
// appended to, which keeps the texts of an earlier suite out, and it must be complete before the
// base class sets up the suite.
void AviaTest::SetUpWith(const QStringList &suiteDdl)
{
    extraDdl() = QStringList{QString::fromUtf8(SeedDdl)} + suiteDdl;
    DbTest::SetUpTestSuite();
}

// The base setup runs first because the later steps rely on the session. Both class registrations
// are repeated before each test.
void AviaTest::SetUp()
{
    DbTest::SetUp();
    RegisterRefbooksClasses();
    RegisterAviaClasses();
    SetMainSession(session);
    // A fixed user id, so anything that depends on the current user gives the same result on every
    // run.
    ConstantsCurrentUserID() = TObjectID::fromInt(77);
}

void AviaTest::TearDown()
{
    // This switch is global, so a test that turned it on would otherwise change how the next one
    // runs.
    fwids::UseSeparateId() = 0;
    // The global pointer is cleared before the base class tears down, so it cannot outlast the
    // session it points to.
    SetMainSession(nullptr);
    DbTest::TearDown();
}

// Sorting lets a test compare ids without depending on the order of the rows: 6003, 6001 comes
// back as 6001, 6003. Duplicates are kept, so a row loaded twice still shows.
QList<qint64> AviaTest::idsOf(TPDList *list)
{
    QList<qint64> ids;
    for (int i = 0; i < list->Count(); ++i)
        ids << list->Item(i)->GetID().toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

QStringList AviaTest::statementsDuring(const std::function<void()> &call)
{
    QStringList texts;
    // The listener is local, so it is gone when the function returns or the call throws. It writes
    // into texts by reference, which is why texts is declared before it. Only the statement text
    // is kept, so bound values cannot be checked through this result.
    TSQLMonitorListener listener(
        [&](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) { texts << text; });
    call();
    return texts;
}

} // namespace zelmar::testing
