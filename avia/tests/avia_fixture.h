// A Firebird database with the reference books' and the aviation classes, seeded with a few
// real airports, cities, countries and classes, for the aviation tests.
#pragma once

#include <core/sql/tests/db_fixture.h>

#include <core/model/fw.h>
#include <core/model/fw_list.h>

#include <QStringList>

#include <functional>
#include <memory>

namespace zelmar::testing {

// Ids of the seed rows.
constexpr qint64 CountryRu = 8001, CountryDe = 8002, CountryBy = 8003;
constexpr qint64 CityMow = 7001, CityLed = 7002, CityFra = 7003, CityMsq = 7004;
constexpr qint64 Svo = 6001, Vko = 6002, Led = 6003, Fra = 6004, NoCodes = 6005;

class AviaTest : public DbTest
{
protected:
    static void SetUpTestSuite() { SetUpWith({}); }
    // The seed rows and the suite's own test DDL, in the database of the suite.
    static void SetUpWith(const QStringList &suiteDdl);
    void SetUp() override;
    void TearDown() override;
    // The text of every statement the SQL monitor reports while a call runs.
    QStringList statementsDuring(const std::function<void()> &call);

    template<typename T>
    std::unique_ptr<T> load(qint64 id)
    {
        return std::unique_ptr<T>(
            static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, session, TObjectID::fromInt(id))));
    }
    static TObjectID id(qint64 whole) { return TObjectID::fromInt(whole); }
    // The whole ids of a list's items, sorted.
    static QList<qint64> idsOf(TPDList *list);
};

} // namespace zelmar::testing
