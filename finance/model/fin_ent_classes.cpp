// Registration of the staff documents and of the enterprise module's classes.
#include "fin_ent_classes.h"

#include "fin_dover.h"
#include "fin_ent_accounts_doc.h"
#include "fin_ent_accounts_line.h"
#include "fin_ent_contract.h"
#include "fin_ent_order.h"
#include "fin_ent_price.h"
#include "fin_ent_raboty.h"

#include <core/sql/sql_factory.h>

// Walks one local table of business classes and hands every row to RegisterClassOnce with its
// caption and the class that maps it to the database. Lookups such as GetDMObject in the contract
// code start from the business class and cast the result to the mapper named here, so a row that
// pairs the wrong two classes shows up there and not in this function. A new class needs one more
// row and the header that declares it.
void RegisterFinanceEnterpriseClasses()
{
    // The table lives no longer than the call, but the pointers in it refer to static meta-objects
    // and literals, which last as long as the program.
    const struct
    {
        TPDClass cls;
        // Held as plain bytes and read as UTF-8 in the loop, so the literals must be compiled as
        // UTF-8.
        const char *caption;
        // Two classes may share a mapper: TpdFinEntAccountsDocBn is paired with the mapper of
        // TpdFinEntAccountsDoc.
        const QMetaObject *mapper;
    } classes[] = {
        {&TpdFinDoverDoc::staticMetaObject, "Доверенность", &TdmFinDoverDoc::staticMetaObject},
        {&TpdFinDoverLine::staticMetaObject, "Линия доверенности", &TdmFinDoverLine::staticMetaObject},
        {&TpdFinKomandirovkaDoc::staticMetaObject, "Командировка", &TdmFinKomandirovkaDoc::staticMetaObject},
        // The quantity discounts have no caption.
        {&TpdFinEntTypeRaboty::staticMetaObject, "Тип таможенных услуг", &TdmFinEntTypeRaboty::staticMetaObject},
        {&TpdFinEntRaboty::staticMetaObject, "Работа (таможенные услуги)", &TdmFinEntRaboty::staticMetaObject},
        {&TpdFinEntDiscountRef::staticMetaObject, "Скидки", &TdmFinEntDiscountRef::staticMetaObject},
        {&TpdFinEntOrgDiscount::staticMetaObject, "Скидки для организации", &TdmFinEntOrgDiscount::staticMetaObject},
        // The service contract, and the agreed prices without captions.
        {&TpdFinEntContract::staticMetaObject, "Договор на услуги", &TdmFinEntContract::staticMetaObject},
        {&TpdFinEntAgreementPricing::staticMetaObject, "Цены по договорам", &TdmFinEntAgreementPricing::staticMetaObject},
        {&TpdFinEntAgreementPricingUslugi::staticMetaObject, "Цены услуг по договорам", &TdmFinEntAgreementPricingUslugi::staticMetaObject},
        {&TpdFinEntAccountsDoc::staticMetaObject, "Счет за работу", &TdmFinEntAccountsDoc::staticMetaObject},
        {&TpdFinEntPriceDoc::staticMetaObject, "Прейскурант цен", &TdmFinEntPriceDoc::staticMetaObject},
        {&TpdFinEntPriceLine::staticMetaObject, "Линии прейскуранта цен", &TdmFinEntPriceLine::staticMetaObject},
        {&TpdFinEntPrice::staticMetaObject, "Прайс", &TdmFinEntPrice::staticMetaObject},
        {&TpdFinEntAccountsLine::staticMetaObject, "Линии счета за работу", &TdmFinEntAccountsLine::staticMetaObject},
        // The enterprise order has no caption of its own.
        {&TpdFinEntOrder::staticMetaObject, "Заказы", &TdmFinEntOrder::staticMetaObject},
        {&TpdFinEntAccountsDocBn::staticMetaObject, "Счет за работу (б/н)", &TdmFinEntAccountsDoc::staticMetaObject},
        {&TpdFinEntAccountsDocOpl::staticMetaObject, "Линии оплаты наличного счета за работу",
         &TdmFinEntAccountsDocOpl::staticMetaObject},
    };
    // Rows are registered from top to bottom, and the text of each caption is converted to a
    // QString on the way.
    for (const auto &c : classes)
        RegisterClassOnce(c.cls, QString::fromUtf8(c.caption), c.mapper);
}
