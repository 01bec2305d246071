// The ticket sale model's test database.
#include "sales_fixture.h"

#include <sales/model/sales_model.h>

#include <core/model/fw_list.h>
#include <refbooks/sprstd_constants.h>

namespace zelmar::testing {

namespace {

// The ids here are repeated as constants in sales_fixture.h, and the tests compare against them,
// so a changed id has to change in both places. Rows that others refer to come first: bso_form,
// then bso_type, then scs_typebso_num. Several rows overlap and the tests depend on it. The
// prefixes "2" of 9852 and "21" of 9854 both fit the number 2105551234, and the validator BY12345
// is stored twice with different periods. Tax type 9805 has analitic '9', a kind for which the
// tests expect no text.
const char *const BookRows = R"(
INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет');
INSERT INTO bso_form (ID, name) VALUES (3, 'Ордер разных сборов (MCO)');
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) VALUES (9851, 'TKT/555', 1, 'TKT', 'Аэрофлот (SU)', 1, '555');
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) VALUES (9852, 'ETK/628', 2, 'ETK', 'Белавиа (B2), электронный', 1, '628');
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) VALUES (9853, 'TKT/628', 3, 'TKT', 'Белавиа (B2)', 1, '628');
INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia) VALUES (9854, 'TKT/220', 4, 'TKT', 'Lufthansa (LH)', 1, '220');
INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) VALUES (1, 9852, '2', 10, 0, 1, 0, 1);
INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) VALUES (2, 9853, '44', 10, 0, 1, 1, 0);
INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) VALUES (3, 9854, '21', 10, 1, 1, 0, 1);
INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) VALUES (4, 9851, '4212', 10, 0, 1, 0, 0);
INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) VALUES (5, 9854, '7', 10, 1, 0, 1, 0);
INSERT INTO scs_type_tax (ID, kod, short_name, code, name, analitic) VALUES (9801, 'YQ', 'YQ', 1, 'Топливный сбор перевозчика', '6');
INSERT INTO scs_type_tax (ID, kod, short_name, code, name, analitic) VALUES (9802, 'YR', 'YR', 2, 'Сбор перевозчика', '5');
INSERT INTO scs_type_tax (ID, kod, short_name, code, name, analitic) VALUES (9803, 'US', 'US', 3, 'Сбор США', '1');
INSERT INTO scs_type_tax (ID, kod, short_name, code, name, analitic) VALUES (9804, 'XF', 'XF', 12, 'Сбор аэропорта США', '1');
INSERT INTO scs_type_tax (ID, kod, short_name, code, name, analitic) VALUES (9805, 'AY', 'AY', 5, 'Сбор безопасности США', '9');
INSERT INTO scs_type_tax (ID, kod, short_name, code, name) VALUES (9806, 'XT', 'XT', 6, 'Сумма сборов');
INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9861, 1, 'S', 'Продажа');
INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9862, 2, 'R', 'Возврат');
INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9863, 3, 'A', 'Аннулирование');
INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9864, 4, 'P', 'Продажа с основной продажей');
INSERT INTO flow_process_in (id, kod, name) VALUES (9871, 'SABRE_E', 'Продажа Sabre');
INSERT INTO flow_process_in (id, kod, name) VALUES (9872, 'AMADEUS', 'Продажа Amadeus');
INSERT INTO flow_process_in (id, kod, name) VALUES (9873, 'SABRE_R', 'Возврат Sabre');
INSERT INTO flow_process_in (id, kod, name) VALUES (9874, 'SABRE_NF', 'Продажа Sabre без бланка');
INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sabre, is_eticket) VALUES (1, 9871, 9861, 1, 1, 1);
INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_amadeus) VALUES (2, 9872, 9861, 1, 1);
INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sabre, is_eticket) VALUES (3, 9873, 9862, 1, 1, 0);
INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sabre, is_eticket, is_not_found) VALUES (4, 9874, 9861, 1, 1, 1, 1);
INSERT INTO currency (currency_id, kod, name) VALUES (9881, 'USD', 'Доллар США');
INSERT INTO currency (currency_id, kod, name) VALUES (9882, 'EUR', 'Евро');
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9883, 'CA', 'CA', 1, 'Наличные');
INSERT INTO org (org_id, name) VALUES (9884, 'АГЕНТСТВО');
INSERT INTO scs_validator_org (scs_validator_org_id, org_id, validator, kod, dat_begin, dat_end, is_auto_load) VALUES (9891, 9884, 'BY12345', 1, '2024-01-01', '2024-12-31', 0);
INSERT INTO scs_validator_org (scs_validator_org_id, org_id, validator, kod, is_auto_load) VALUES (9892, 9884, 'BY77777', 2, 1);
INSERT INTO scs_validator_org (scs_validator_org_id, org_id, validator, kod, dat_begin) VALUES (9893, 9884, 'BY12345', 3, '2025-01-01');
INSERT INTO scs_reestr (reestr_id, kod, name, short_name, currency_id) VALUES (9901, 12, 'Реестр 12', '12', 9881);
INSERT INTO scs_reestr (reestr_id, kod, name, short_name) VALUES (9902, 0, 'Без реестра', '0');
INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, short_name, name) VALUES (9911, 1, 'П1', 'Проверка 1');
INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, short_name, name) VALUES (9912, 2, 'П2', 'Проверка 2');
INSERT INTO scs_reestr_proverka (scs_reestr_proverka_id, kod, short_name, name) VALUES (9913, 3, 'П3', 'Проверка 3');
INSERT INTO scs_reestr_proverka_service (scs_reestr_proverka_service_id, scs_type_operation_id, type_id, currency_id, scs_reestr_proverka_id) VALUES (9921, 9861, 9851, 9881, 9911);
INSERT INTO scs_reestr_proverka_service (scs_reestr_proverka_service_id, scs_type_operation_id, type_id, currency_id, info, scs_reestr_proverka_id) VALUES (9922, 9861, 9851, 9881, 'Агентские', 9912);
INSERT INTO scs_reestr_proverka_service (scs_reestr_proverka_service_id, scs_type_operation_id, type_id, currency_id, scs_type_pay_id, scs_reestr_proverka_id) VALUES (9923, 9861, 9851, 9881, 9883, 9913);
)";

} // namespace

// Puts the book rows into moreDdl() before the base class runs its own suite set-up, so they are
// already in place when FlowTest starts. Swapping the two lines would fill the list too late for
// that call.
void SalesTest::SetUpTestSuite()
{
    // The assignment replaces the whole list, so nothing left there by another suite is kept. The
    // text is read as UTF-8 because the names in the rows are Cyrillic, and all statements go in
    // as one list entry.
    moreDdl() = QStringList {QString::fromUtf8(BookRows)};
    FlowTest::SetUpTestSuite();
}

// Adds the sale model to what FlowTest sets up. The base call comes first, and the three steps
// after it build on the running fixture.
void SalesTest::SetUp()
{
    FlowTest::SetUp();
    // This runs again for each test of the process, so the registration has to bear being
    // repeated.
    RegisterSalesModelClasses();
    // The path starts at sourceDir(), so the tests take the SQL texts from sales/model/sql/ in the
    // source tree.
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/model/sql/"));
    // ConstantsCurrentUserID() gives access to a value that outlives the test, which is why
    // TearDown() has to put it back.
    ConstantsCurrentUserID() = id(UserId);
}

// Undoes SetUp() in reverse: first the current user goes back to a null id, then the base cleans
// up. Without the reset, user 77 would stay set for later tests in the same process.
void SalesTest::TearDown()
{
    ConstantsCurrentUserID() = TObjectID();
    FlowTest::TearDown();
}

// Reads the items by index, so the result keeps the order of the list and any duplicates, and an
// empty list gives an empty result. Tests that compare it with a literal list therefore check the
// order as well. The pointer must not be null, and the list stays with the caller.
QList<qint64> SalesTest::idsOf(TPDList *list)
{
    QList<qint64> ids;
    for (int i = 0; i < list->Count(); ++i)
        ids << list->Item(i)->GetID().toInt();
    return ids;
}

// Takes the text of eight tables through rowsText(). Two snapshots, one before and one after an
// operation, can be compared as plain strings to see whether the operation changed a row in one of
// them.
QString SalesTest::saleTablesSnapshot()
{
    return rowsText({QStringLiteral("scs_sale"), QStringLiteral("scs_sale_detail"), QStringLiteral("scs_tax"),
                     QStringLiteral("scs_tax_detail"), QStringLiteral("scs_pay"), QStringLiteral("scs_sale_advanced"),
                     QStringLiteral("scs_report_to_airline"), QStringLiteral("flow_doc_log")});
}

} // namespace zelmar::testing
