// Registration of the balance settings.
#include "entries_engine.h"

#include "entry_procs.h"
#include "fin_type_calc_new.h"
#include "wire_doc_detail.h"

#include <entries/model/entries_model.h>
#include <flow/flow_class_wire.h>

#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>

// Makes the entry engine's classes known to the registry and its procedures known to the flow.
// Stored classes are registered together with their mappers, while lists and the in-memory carrier
// go in without one. The entries' model is registered before them. The function can be called
// repeatedly, as the export benchmark and other start-up code may both need it.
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
    // The entry procedures, by name in the flow's factories, and the in-memory carrier whose
    // field file they read.
    RegisterPDClassOnce(&TpdClassWire::staticMetaObject, QStringLiteral("Документ для проводок"));
    RegisterPDClassOnce(&TpdClassWireLine::staticMetaObject, QStringLiteral("Линия документа для проводок"));
    // Comes last, and does its own check for repeats: each procedure name is looked up in its
    // factory before it is added.
    EntryProcs::Register();
}
