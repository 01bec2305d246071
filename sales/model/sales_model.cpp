// Registration of the sale classes.
#include "sales_model.h"

#include "scs_sale.h"

#include <core/sql/sql_factory.h>

void RegisterSalesModelClasses()
{
    RegisterClassOnce(&TpdScsTypeOperation::staticMetaObject, QStringLiteral("Типы операций"),
                      &TdmScsTypeOperation::staticMetaObject);
    RegisterClassOnce(&TpdTax::staticMetaObject, QStringLiteral("Таксы"), &TdmTax::staticMetaObject);
    RegisterClassOnce(&TpdSale::staticMetaObject, QStringLiteral("Продажи"), &TdmSale::staticMetaObject);
}
