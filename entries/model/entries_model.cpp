// Registration of the accounting entries' record and periods.
#include "entries_model.h"

#include "wire.h"
#include "wire_journal.h"
#include "wire_period.h"
#include "wire_spravka_doc.h"
#include "wire_sql.h"
#include "wire_kurs_razn_doc.h"

#include <finance/model/finance_model.h>

#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>

// Makes the entry classes known to the class registry, each under its Russian caption. Records
// that are stored go in together with their mapper; lists and the journal-order classes go in
// without one. The finance model is registered first, and a repeated call is harmless because each
// step registers once, so the benchmark and every test's SetUp can call it freely.
void RegisterEntriesModelClasses()
{
    RegisterFinanceModelClasses();
    // Record first, mapper last: both are plain meta-object pointers, so the compiler would accept
    // them swapped.
    RegisterClassOnce(&TpdWire::staticMetaObject, QStringLiteral("Проводки"), &TdmWire::staticMetaObject);
    RegisterClassOnce(&TpdWirePeriod::staticMetaObject, QStringLiteral("Периоды"), &TdmWirePeriod::staticMetaObject);
    // A list has no table of its own, hence the call that takes no mapper.
    RegisterPDClassOnce(&TpdWireList::staticMetaObject, QStringLiteral("Список проводок"));
    RegisterPDClassOnce(&TpdWirePeriodList::staticMetaObject, QStringLiteral("Список периодов"));
    // journal-order rows and their lines: in memory only, without mappers; the captions name
    // them in the object browsers
    RegisterPDClassOnce(&TpdWireJournal::staticMetaObject, QStringLiteral("Строка журнала-ордера"));
    RegisterPDClassOnce(&TpdWireJournalList::staticMetaObject, QStringLiteral("Журнал-ордер"));
    RegisterPDClassOnce(&TpdWireJournalLine::staticMetaObject, QStringLiteral("Корреспонденция строки журнала-ордера"));
    // The debit and the credit correspondences of a row both use this one list class.
    RegisterPDClassOnce(&TpdWireJournalLineList::staticMetaObject, QStringLiteral("Корреспонденции строки журнала-ордера"));
    // certificates of entries
    RegisterClassOnce(&TpdWireSpravkaDoc::staticMetaObject, QStringLiteral("Справка"), &TdmWireSpravkaDoc::staticMetaObject);
    RegisterPDClassOnce(&TpdWireSpravkaDocList::staticMetaObject, QStringLiteral("Список справок"));
    // The exchange-rate-difference document of the entries.
    RegisterClassOnce(&TpdWireKursRaznDoc::staticMetaObject, QStringLiteral("Документ расчёта курсовой разницы"),
                      &TdmWireKursRaznDoc::staticMetaObject);
    // The lines of the document have a mapper of their own, so they are registered as a stored
    // record beside it.
    RegisterClassOnce(&TpdWireKursRaznLine::staticMetaObject,
                      QStringLiteral("Линия документа расчета курсовой разницы"), &TdmWireKursRaznLine::staticMetaObject);
    RegisterPDClassOnce(&TpdWireKursRaznDocList::staticMetaObject, QStringLiteral("Список документов расчёта курсовой разницы"));
    RegisterPDClassOnce(&TpdWireKursRaznLineList::staticMetaObject,
                        QStringLiteral("Список линий документа расчета курсовой разницы"));
}
