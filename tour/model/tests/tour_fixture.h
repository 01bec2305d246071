// A Firebird database with the tour desk's classes and named texts, and hand-written rows: the
// small lists, a two-digit currency, and two hotel price documents.
#pragma once

#include <flow/tests/flow_fixture.h>

#include <core/base/fw_types.h>
#include <core/model/fw.h>

#include <QDate>
#include <QList>

#include <memory>

class TPDList;

namespace zelmar::testing {

// The currency USD (two digits), the small-list rows, the hotel and the template.
constexpr qint64 Usd = 9601;
constexpr qint64 PlaceDbl = 9611, PlaceSgl = 9612, CategoryStd = 9613, Accomm21 = 9614, FoodBB = 9615;
constexpr qint64 DiscountEarly = 9616, ServiceSpa = 9617, TemplateA = 9618, TemplateB = 9619;
constexpr qint64 Hotel = 9621, Setting1 = 9631, Setting2 = 9632;
// Document A: lines 9711 (three costs 9721-9723, two with setting 9631) and 9712 (no cost), the
// discount 9731, the hotel service 9732, the row 9733 naming both, the per-place price 9741.
constexpr qint64 DocA = 9701, LineA1 = 9711, LineA2 = 9712, DiscountA = 9731, ServiceA = 9732, BothA = 9733,
                 PriceA = 9741;
// Document B: line 9751 with the cost 9761, the discount 9771 and the per-place price 9781.
constexpr qint64 DocB = 9702;

class TourTest : public FlowTest
{
protected:
    void SetUp() override;

    static TObjectID id(qint64 whole) { return TObjectID::fromInt(whole); }
    static TDateTime day(int d, int m, int y = 2026) { return TDateTime::fromDate(QDate(y, m, d)); }
    static TDateTime at(int d, int m, int h, int min, int y = 2026)
    {
        return TDateTime(day(d, m, y).value + (h * 60 + min) / 1440.0);
    }
    template<typename T>
    std::unique_ptr<T> load(qint64 whole)
    {
        return std::unique_ptr<T>(static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, session, id(whole))));
    }
    // The whole ids of a list's items in list order.
    static QList<qint64> idsOf(TPDList *list);
    // A count by SQL on the test's session.
    int count(const QString &sql);
    // The rows of both documents.
    void addDocuments();
};

} // namespace zelmar::testing
