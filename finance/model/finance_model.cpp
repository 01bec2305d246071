// Registration of the finance classes.
#include "finance_model.h"

#include "fin_act_sverki.h"
#include "fin_contract.h"
#include "fin_money_control.h"
#include "fin_money_fine.h"
#include "fin_primary_doc.h"

#include <core/sql/sql_factory.h>

void RegisterFinanceModelClasses()
{
    RegisterClassOnce(&TpdContract::staticMetaObject, QStringLiteral("Договоры"), &TdmContract::staticMetaObject);
    RegisterClassOnce(&TpdMoneyControl::staticMetaObject, QStringLiteral("Контроль задолженности"),
                      &TdmMoneyControl::staticMetaObject);
    RegisterClassOnce(&TpdFinMoneyFineDoc::staticMetaObject, QStringLiteral("Пеня"),
                      &TdmFinMoneyFineDoc::staticMetaObject);
    RegisterClassOnce(&TpdFinMoneyFineLine::staticMetaObject, QStringLiteral("Строка пени"),
                      &TdmFinMoneyFineLine::staticMetaObject);
    RegisterClassOnce(&TpdPrimaryDoc::staticMetaObject, QStringLiteral("Первичный документ"),
                      &TdmPrimaryDoc::staticMetaObject);
    RegisterClassOnce(&TpdPrimaryDocDetail::staticMetaObject, QStringLiteral("Строка первичного документа"),
                      &TdmPrimaryDocDetail::staticMetaObject);
    RegisterClassOnce(&TpdActSverkiDoc::staticMetaObject, QStringLiteral("Акт сверки"),
                      &TdmActSverkiDoc::staticMetaObject);
    RegisterClassOnce(&TpdActSverkiLine::staticMetaObject, QStringLiteral("Строка акта сверки"),
                      &TdmActSverkiLine::staticMetaObject);
}
