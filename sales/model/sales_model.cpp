// Registration of the ticket sale model's classes.
#include "sales_model.h"

#include "scs_dm_sql_comission_service.h"
#include "scs_pd_check.h"
#include "scs_pd_sale_prov_work.h"
#include "scs_dm_sql_currency_code.h"
#include "scs_dm_sql_discount.h"
#include "scs_dm_sql_divergence.h"
#include "scs_dm_sql_farebasis.h"
#include "scs_dm_sql_flights_timetable.h"
#include "scs_dm_sql_pay.h"
#include "scs_dm_sql_reestr.h"
#include "scs_dm_sql_reestr_proverka_service.h"
#include "scs_dm_sql_sale.h"
#include "scs_dm_sql_sale_advanced.h"
#include "scs_dm_sql_sale_sirena.h"
#include "scs_dm_sql_sale_detail.h"
#include "scs_dm_sql_sp_account.h"
#include "scs_dm_sql_sp_account_agent.h"
#include "scs_dm_sql_sp_credit_check.h"
#include "scs_dm_sql_sp_proforma.h"
#include "scs_dm_sql_sp_spravka.h"
#include "scs_dm_sql_service.h"
#include "scs_dm_sql_tax.h"
#include "scs_dm_sql_tax_detail.h"
#include "scs_dm_sql_type_operation.h"
#include "scs_dm_sql_type_pay_code.h"
#include "scs_dm_sql_type_pay_for_bsp.h"
#include "scs_dm_sql_type_tax.h"
#include "scs_dm_sql_typebso_num.h"
#include "scs_dm_sql_validator.h"
#include "scs_pd_ak_tolvane.h"
#include "scs_pd_comission_service.h"
#include "scs_pd_currency_code.h"
#include "scs_pd_discount.h"
#include "scs_pd_divergence.h"
#include "scs_pd_farebasis.h"
#include "scs_pd_flights_timetable.h"
#include "scs_pd_reestr.h"
#include "scs_pd_sale_excel.h"
#include "scs_pd_reestr_proverka.h"
#include "scs_pd_reestr_proverka_service.h"
#include "scs_pd_service.h"
#include "scs_pd_sp_credit_check.h"
#include "scs_pd_type_pay_code.h"
#include "scs_pd_type_pay_for_bsp.h"
#include "scs_pd_type_tax.h"
#include "scs_pd_typebso_num.h"
#include "scs_pd_validator.h"
#include "scs_sale.h"
#include "scs_sale_functions.h"
#include "scs_sp_account.h"
#include "scs_sp_account_agent.h"
#include "scs_sp_account_line_oplata.h"
#include "scs_sp_proforma.h"
#include "scs_sp_spravka.h"

#include <avia/avia.h>
#include <blanks/blanks.h>
#include <core/system/sys_common.h>
#include <core/sql/sql_factory.h>
#include <finance/model/finance_model.h>

// Fills the class registry with what the ticket sale model needs: five calls register the classes
// of other modules, a local table lists the sale classes, a loop registers them row by row, and
// the sale functions come last. Each row ties a data class to its caption and, where there is one,
// to the mapper that binds its properties to table columns. Mappers are passed as types, not
// objects, because their constructors need a session and none exists here. The function keeps no
// guard flag of its own, so repeated calls rely on each step tolerating repetition.
void RegisterSalesModelClasses()
{
    // These calls come before the table so that the classes the sale model builds on are
    // registered ahead of the first sale class. Only the rows below go through RegisterClassOnce
    // here; for these five, a second pass through this function depends on their own handling of
    // repeats.
    RegisterCommonClasses();
    RegisterAviaClasses();
    RegisterBsoClasses();
    RegisterBsoNewClasses();
    RegisterFinanceModelClasses();
    // The table is local and is rebuilt on each call, which costs little because a row is just
    // three pointers. The meta-objects and caption literals they point to have static storage, so
    // the pointers stay valid after the array is gone. A new sale class needs its row here and its
    // header among the includes.
    const struct
    {
        // The data class, and the identity of the row. It must carry Q_OBJECT: without the macro,
        // its staticMetaObject resolves to the one inherited from the nearest base, and the row
        // would register the base class under this caption.
        const QMetaObject *cls;
        // Text for people, not a key: TpdSaleProv and TpdScsSaleProvWork share the same caption
        // and differ only by class. The literals are narrow strings holding Cyrillic, so they must
        // reach the program as UTF-8 for the conversion in the loop to read them properly.
        const char *caption;
        // May be nullptr: TpdScsSaleProvWork, TpdScsSaleEx, TpdSaleExcel and TpdScsSaleExcelWeb
        // are registered without a mapper. One mapper may also serve several classes: TSQLpdPay
        // stands for TpdPay and TpdPaySp, and TdmScsSpAccount for the account and both agent
        // invoice classes, so a column changed in such a mapper affects every class that shares
        // it.
        const QMetaObject *mapper;
    } classes[] = {
        {&TpdScsTypeOperation::staticMetaObject, "Тип операции", &TSQLpdScsTypeOperation::staticMetaObject},
        {&TpdScsService::staticMetaObject, "Настройка бизнес-процессов продажи", &TdmScsService::staticMetaObject},
        {&TpdScsValidator::staticMetaObject, "Валидаторы агента", &TdmScsValidator::staticMetaObject},
        {&TpdTypeTax::staticMetaObject, "Тип сбора", &TSQLpdTypeTax::staticMetaObject},
        {&TpdScsTypebsoNum::staticMetaObject, "Тип БСО", &TdmScsTypebsoNum::staticMetaObject},
        {&TpdScsReestr::staticMetaObject, "Реестр", &TdmScsReestr::staticMetaObject},
        {&TpdScsReestrProverka::staticMetaObject, "Реестр проверяющего", &TdmScsReestrProverka::staticMetaObject},
        {&TpdScsReestrProverkaService::staticMetaObject, "Настройка реестра проверяющего",
         &TdmScsReestrProverkaService::staticMetaObject},
        {&TpdSale::staticMetaObject, "Билет", &TSQLpdSale::staticMetaObject},
        {&TpdSaleSP::staticMetaObject, "Билет (SP)", &TSqlSaleSP::staticMetaObject},
        {&TpdSaleProv::staticMetaObject, "Билет (проверяющего)", &TSqlSaleProv::staticMetaObject},
        {&TpdScsCheck::staticMetaObject, "Чеки", &TdmFinCheck::staticMetaObject},
        {&TpdScsSaleProvWork::staticMetaObject, "Билет (проверяющего)", nullptr},
        {&TpdSaleDetail::staticMetaObject, "Линии полетов в билете", &TdmSaleDetail::staticMetaObject},
        {&TpdTax::staticMetaObject, "Сбор", &TSQLpdTax::staticMetaObject},
        {&TpdTaxDetail::staticMetaObject, "Расшифровка сборов", &TdmTaxDetail::staticMetaObject},
        {&TpdPay::staticMetaObject, "Оплата в билетах", &TSQLpdPay::staticMetaObject},
        {&TpdPaySp::staticMetaObject, "Оплата по билетам для SP", &TSQLpdPay::staticMetaObject},
        {&TpdDiscount::staticMetaObject, "Скидка", &TSQLpdDiscount::staticMetaObject},
        {&TpdFareBasis::staticMetaObject, "Базовая стоимость для билета", &TSQLpdFareBasis::staticMetaObject},
        {&TpdScsDivergence::staticMetaObject, "Отклонение", &TdmScsDivergence::staticMetaObject},
        {&TpdScsCurrencyCode::staticMetaObject, "Код валюты", &TdmScsCurrencyCode::staticMetaObject},
        {&TpdScsTypePayCode::staticMetaObject, "Код типа платежа", &TdmScsTypePayCode::staticMetaObject},
        {&TpdScsTypePayForBsp::staticMetaObject, "Тип платежа для BSP", &TdmScsTypePayForBsp::staticMetaObject},
        {&TpdScsComissionService::staticMetaObject, "Настройка комиссии", &TdmScsComissionService::staticMetaObject},
        {&TpdFlightsTimeTable::staticMetaObject, "Расписание рейсов", &TSQLpdFlightsTimeTable::staticMetaObject},
        {&TpdScsAkTolvane::staticMetaObject, "Чартерные перевозки", &TdmScsAkTolvane::staticMetaObject},
        {&TpdSaleAdvanced::staticMetaObject, "Доп. инфо по билетам", &TdmSaleAdvanced::staticMetaObject},
        {&TpdScsSpCreditCheck::staticMetaObject, "Кредитный чек", &TdmScsSpCreditCheck::staticMetaObject},
        {&TpdScsSpProforma::staticMetaObject, "Проформа", &TdmScsSpProforma::staticMetaObject},
        {&TpdScsSpProformaLine::staticMetaObject, "Линия проформы", &TdmScsSpProformaLine::staticMetaObject},
        {&TpdScsSpAccount::staticMetaObject, "Исполнительный счет", &TdmScsSpAccount::staticMetaObject},
        {&TpdScsSpAccountLine::staticMetaObject, "Линия исполнительного счета", &TdmScsSpAccountLine::staticMetaObject},
        {&TpdScsSpAccountAgent::staticMetaObject, "Инвойс агента/Agent invoice", &TdmScsSpAccount::staticMetaObject},
        {&TpdScsSpAccountAgentCredit::staticMetaObject, "Инвойс агента/Agent invoice по кредитке",
         &TdmScsSpAccount::staticMetaObject},
        {&TpdScsAgentSpAccountLine::staticMetaObject, "Линии по инвойсу агента", &TdmScsSpAccountLine::staticMetaObject},
        {&TpdScsSpAccountLineDopUslugi::staticMetaObject, "Дополнительные услуги по инвойсу агента",
         &TdmScsSpAccountLineDopUslugi::staticMetaObject},
        {&TpdScsAgentSpAccountLineOplata::staticMetaObject, "Линии оплаты по инвойсу",
         &TdmScsSpAccountLineOplata::staticMetaObject},
        {&TpdScsAgentSpListCheck::staticMetaObject, "Передаточная опись чеков", &TdmScsSpListCheck::staticMetaObject},
        {&TpdScsSaleSirena::staticMetaObject, "Билет Сирена", &TdmScsSaleSirena::staticMetaObject},
        {&TpdScsSpSpravka::staticMetaObject, "Справка", &TdmScsSpSpravka::staticMetaObject},
        {&TpdScsSpSpravkaLine::staticMetaObject, "Линия справки", &TdmScsSpSpravkaLine::staticMetaObject},
        {&TpdScsSaleEx::staticMetaObject, "Билеты для отчета", nullptr},
        {&TpdSaleExcel::staticMetaObject, "Билет для загрузки из Excel", nullptr},
        {&TpdScsSaleExcelWeb::staticMetaObject, "Билеты-web для загрузки информации из Excel", nullptr},
    };
    // Rows are registered in the order they are written. The caption is decoded as UTF-8
    // explicitly, so the result does not depend on the system locale, and a null mapper is handed
    // on as it is.
    for (const auto &c : classes)
        RegisterClassOnce(c.cls, QString::fromUtf8(c.caption), c.mapper);
    // Runs after the loop, when all the sale classes of the table are already registered.
    RegisterScsSaleFunctions();
}
