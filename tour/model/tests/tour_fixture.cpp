// The tour desk's test database.
#include "tour_fixture.h"

#include <tour/model/tour_model.h>

#include <core/model/fw_list.h>
#include <core/sql/tests/db_fixture.h>

namespace zelmar::testing {

namespace {

// Fills the test database of the tour desk. SetUp prepares the base fixture, registers the
// classes, loads the named texts and inserts the rows of Books; the rows of Documents go in only
// when a test calls addDocuments(). Both arrays run element by element through exec, so a row must
// stand after the rows it refers to. Literals with no comma between them join into one statement,
// and a lost comma would merge two inserts. The ids are fixed numbers that must agree with the
// constants in the header.
const char *const Books[] = {
    "insert into currency (currency_id, kod, name, round_to, koef) values (9601, 'USD', 'Доллар США', 2, 1)",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9611, 'PLACE_TYPE', 'DBL', 'DBL')",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9612, 'PLACE_TYPE', 'SGL', 'SGL')",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9613, 'PLACE_CATEGORIES', 'STD', 'Стандарт')",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9614, 'PLACE_ACCOMMODATION', '2+1', '2+1')",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9615, 'FOOD_TYPE', 'BB', 'BB')",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9616, 'DISCOUNT_TYPE', 'EB', 'Раннее бронирование')",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9617, 'HOTEL_SERVICE', 'SPA', 'СПА')",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9618, 'SPO_EXCEL_TEMPLATE', 'A', 'Шаблон А')",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9619, 'SPO_EXCEL_TEMPLATE', 'B', 'Шаблон Б')",
    "insert into building (building_id, kod, name) values (9621, 'H1', 'Отель Море')",
    "insert into tour_price_settings (tour_price_settings_id, base_nsi_place_type_id, base_nsi_excel_templ_id, formula)"
    " values (9632, 9611, 9618, '[C]*2')",
    "insert into tour_price_settings (tour_price_settings_id, base_nsi_place_type_id, base_nsi_excel_templ_id, formula)"
    " values (9631, 9612, 9618, '[C]')",
};

const char *const Documents[] = {
    "insert into tour_spo (tour_spo_id, dat, num, currency_id, building_id, status)"
    " values (9701, '2026-04-01', 1, 9601, 9621, 2)",
    "insert into tour_spo_line (tour_spo_line_id, tour_spo_id, base_nsi_place_type_id, base_nsi_place_categories_id,"
    " base_nsi_place_accomm_id, base_nsi_food_type_id, Info, Info2)"
    " values (9711, 9701, 9611, 9613, 9614, 9615, 'У моря', 'Номер с балконом')",
    "insert into tour_spo_line (tour_spo_line_id, tour_spo_id, base_nsi_place_type_id, Info)"
    " values (9712, 9701, 9612, 'Без цен')",
    "insert into tour_spo_line_costs (tour_spo_cost_id, spo_line_id, price_setting_id, dat_beg, dat_end, psum)"
    " values (9721, 9711, 9631, '2026-05-01', '2026-05-31', 100)",
    "insert into tour_spo_line_costs (tour_spo_cost_id, spo_line_id, price_setting_id, dat_beg, dat_end, psum)"
    " values (9722, 9711, 9631, '2026-06-01', '2026-06-30', 120.5)",
    "insert into tour_spo_line_costs (tour_spo_cost_id, spo_line_id, dat_beg, dat_end, psum)"
    " values (9723, 9711, '2026-07-01', '2026-07-15', 150)",
    "insert into tour_spo_discounts (tour_spo_discounts_id, tour_spo_id, dat_beg, dat_end, base_nsi_discount_type_id,"
    " Discount, combination) values (9731, 9701, '2026-05-01', '2026-05-10', 9616, 10, 1)",
    "insert into tour_spo_discounts (tour_spo_discounts_id, tour_spo_id, base_nsi_hotel_service_id, Discount)"
    " values (9732, 9701, 9617, 25)",
    "insert into tour_spo_discounts (tour_spo_discounts_id, tour_spo_id, base_nsi_discount_type_id,"
    " base_nsi_hotel_service_id, Discount) values (9733, 9701, 9616, 9617, 5)",
    "insert into tour_price (tour_price_id, tour_spo_id, dat_beg, dat_end, base_nsi_place_type_id, base_nsi_food_type_id,"
    " Psum1, Psum2, Psum3) values (9741, 9701, '2026-05-01', '2026-05-31', 9611, 9615, 50, 25, 30)",
    "insert into tour_spo (tour_spo_id, dat, num, currency_id, building_id, status)"
    " values (9702, '2026-04-02', 2, 9601, 9621, 2)",
    "insert into tour_spo_line (tour_spo_line_id, tour_spo_id, base_nsi_place_type_id) values (9751, 9702, 9611)",
    "insert into tour_spo_line_costs (tour_spo_cost_id, spo_line_id, dat_beg, dat_end, psum)"
    " values (9761, 9751, '2026-05-01', '2026-05-31', 80)",
    "insert into tour_spo_discounts (tour_spo_discounts_id, tour_spo_id, base_nsi_discount_type_id, Discount)"
    " values (9771, 9702, 9616, 7)",
    "insert into tour_price (tour_price_id, tour_spo_id, Psum1) values (9781, 9702, 40)",
};

} // namespace

void TourTest::SetUp()
{
    FlowTest::SetUp();
    RegisterTourClasses();
    // Each folder begins with a slash because it is appended directly to sourceDir(). Lists such
    // as TpdTourPriceList::CreateBySpoDoc refer to their SQL by name, so the texts are loaded
    // before a test can ask for one.
    for (const char *folder : {"/finance/model/sql/", "/sales/model/sql/", "/tour/model/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    // The literals hold Cyrillic text, hence fromUtf8. Setting 9632 goes in before 9631, so a list
    // in id order can be told from one in insertion order.
    for (const char *row : Books)
        exec(QString::fromUtf8(row));
}

// Call it after SetUp, since the rows refer to currency 9601, hotel 9621 and the small lists, and
// once per database, since the ids are fixed.
void TourTest::addDocuments()
{
    for (const char *row : Documents)
        exec(QString::fromUtf8(row));
}

// The list must not be null and stays with the caller; an empty list gives an empty result.
QList<qint64> TourTest::idsOf(TPDList *list)
{
    QList<qint64> ids;
    for (int i = 0; i < list->Count(); ++i)
        ids << list->Item(i)->GetID().toInt();
    return ids;
}

// The query has to select a single number: "select count(*) from tour_price" counts rows 9741 and
// 9781 after addDocuments().
int TourTest::count(const QString &sql)
{
    return value(sql).toInt();
}

} // namespace zelmar::testing
