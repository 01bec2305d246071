// Registration of the balance settings.
#include "entries_engine.h"

#include "fin_type_calc_new.h"
#include "wire_doc_detail.h"

#include <entries/model/entries_model.h>

#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>

void RegisterEntriesEngineClasses()
{
    RegisterEntriesModelClasses();
    RegisterClassOnce(&TpdFinTypeCalcNew::staticMetaObject, QStringLiteral("Типы финансовых расчётов"),
                      &TdmFinTypeCalcNew::staticMetaObject);
    RegisterClassOnce(&TpdBalanceSettingNew::staticMetaObject, QStringLiteral("Настройка проводок"),
                      &TSQLBalanceSettingNew::staticMetaObject);
    RegisterPDClassOnce(&TpdFinTypeCalcNewList::staticMetaObject, QStringLiteral("Список типов финансовых расчётов"));
    RegisterPDClassOnce(&TpdBalanceSettingNewList::staticMetaObject, QStringLiteral("Список настроек проводок"));
    RegisterClassOnce(&TpdWireDocDetail::staticMetaObject, QStringLiteral("Хрень для проводок"),
                      &TdmDireDocDetail::staticMetaObject);
    RegisterPDClassOnce(&TpdWireDocDetailList::staticMetaObject, QStringLiteral("Список полей документа для проводок"));
}
