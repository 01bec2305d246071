// Registration of the payment checks, cashier reports, payments, orders and export registers.
#include "fin_doc_classes.h"

#include "fin_check.h"
#include "fin_doc_reestr.h"
#include "fin_order.h"
#include "fin_pay.h"
#include "fin_pd_fiscal_operations.h"

#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>

// Walks a local table of document classes and hands each row, with its caption and mapper, to
// RegisterClassOnce. The table is rebuilt on each call, and that function keeps a repeated call
// from entering a class twice.
void RegisterFinanceDocClasses()
{
    const struct
    {
        // A null mapper or an empty caption is a legal row, so the loop must pass both on without
        // reading them.
        TPDClass cls;
        const char *caption;
        const QMetaObject *mapper;
    } classes[] = {
        {&TpdFinCheck::staticMetaObject, "Чеки", &TdmFinCheck::staticMetaObject},
        {&TpdFinCheckLine::staticMetaObject, "Линии чека", &TdmFinCheckLine::staticMetaObject},
        {&TpdFinCheckReport::staticMetaObject, "Кассовый отчет", &TdmFinCheckReport::staticMetaObject},
        {&TpdFinPay::staticMetaObject, "Платежи", &TdmFinPay::staticMetaObject},
        {&TpdFinDocReestr::staticMetaObject, "Экспорт финансовых документов", &TdmFinDocReestr::staticMetaObject},
        {&TpdFinOrder::staticMetaObject, "Ордера", &TdmFinOrder::staticMetaObject},
        // The fiscal client binds the mapper of its records.
        {&TpdFiscalOperations::staticMetaObject, "", nullptr},
    };
    // The captions are UTF-8 literals, so they need fromUtf8 to keep the Cyrillic.
    for (const auto &c : classes)
        RegisterClassOnce(c.cls, QString::fromUtf8(c.caption), c.mapper);
}
