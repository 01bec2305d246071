// Registration of the fiscal registrar client's mappers.
#include "fiscal.h"

#include "fin_check_xml.h"

#include "fiscal_dm_sql_operations.h"
#include "fiscal_dm_sql_rest.h"
#include "zelmar_sales_register_check.h"

#include <core/sql/sql_factory.h>
#include <finance/model/fin_pd_fiscal_operations.h>
#include <finance/model/fin_pd_fiscal_rest.h>

void RegisterFiscalClasses()
{
    // The rest class stays out of the domain-class registry: only its mapper is bound.
    TSQLObjectFactory *factory = TSQLObjectFactory::Instance();
    if (!factory->GetDMClass(&TpdFiscalRest::staticMetaObject))
        factory->RegisterClasses(&TpdFiscalRest::staticMetaObject, &TdmFiscalRest::staticMetaObject);
    if (!factory->GetDMClass(&TpdFiscalOperations::staticMetaObject))
        factory->RegisterClasses(&TpdFiscalOperations::staticMetaObject, &TdmFiscalOperations::staticMetaObject);
    RegisterFinCheckXml();
    if (!SalesRegisterCheckFactory())
        SalesRegisterCheckFactory() = [] { return std::make_unique<TZelmarSalesRegisterCheck>(); };
}
