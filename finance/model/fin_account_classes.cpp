// Registration of the invoices, proformas, service rates and finance credit checks.
#include "fin_account_classes.h"

#include "fin_account.h"
#include "fin_account_sale.h"
#include "fin_credit_check.h"
#include "fin_dm_sql_account.h"
#include "fin_dm_sql_proforma.h"
#include "fin_proforma.h"

#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>

// Holds a fixed table that gives each finance model class a Russian caption and the mapper that
// moves it to and from the database, then hands the rows one after another to RegisterClassOnce. A
// new class needs one more row here and nothing else in the function.
void RegisterFinanceAccountClasses()
{
    const struct
    {
        // The table holds plain pointers to static meta-objects and literals, so it owns nothing
        // and can be dropped when the function returns.
        TPDClass cls;
        const char *caption;
        const QMetaObject *mapper;
    } classes[] = {
        // Both calculation modes share the table pairs and their mappers.
        {&TpdFinAccount::staticMetaObject, "Счета полученные. Прямой расчёт", &TdmFinAccount::staticMetaObject},
        {&TpdFinAccountBy::staticMetaObject, "Счета полученные. Обратный расчёт", &TdmFinAccount::staticMetaObject},
        {&TpdFinAccountLine::staticMetaObject, "Линия. Прямой расчёт", &TdmFinAccountLine::staticMetaObject},
        {&TpdFinAccountByLine::staticMetaObject, "Линия. Обратный расчёт", &TdmFinAccountLine::staticMetaObject},
        {&TpdFinProforma::staticMetaObject, "Проформа", &TdmFinProforma::staticMetaObject},
        {&TpdFinProformaLine::staticMetaObject, "Линия проформы", &TdmFinProformaLine::staticMetaObject},
        {&TpdFinUslugiCost::staticMetaObject, "Расценки за услуги", &TdmFinUslugiCost::staticMetaObject},
        {&TpdFinAccountSale::staticMetaObject, "Счета выставленные", &TdmFinAccountSale::staticMetaObject},
        {&TpdFinCreditCheck::staticMetaObject, "Кредитные чеки", &TdmFinCreditCheck::staticMetaObject},
    };
    // The captions are Cyrillic literals in UTF-8, so they must go through fromUtf8; read as
    // Latin-1 they would come out garbled.
    for (const auto &c : classes)
        RegisterClassOnce(c.cls, QString::fromUtf8(c.caption), c.mapper);
}
