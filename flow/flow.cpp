// Registration of the document-flow engine's model classes.
#include "flow.h"

#include "flow_doc.h"
#include "flow_doc_log.h"
#include "flow_doc_sql.h"
#include "flow_pd_address.h"
#include "flow_pd_process_in.h"
#include "flow_pd_process_out.h"
#include "flow_pd_process_status.h"
#include "flow_pd_program.h"
#include "flow_pd_task.h"
#include "flow_pd_type.h"
#include "scheduled/flow_pd_process_update.h"
#include "scheduled/flow_pd_update.h"
#include "exchange/flow_exchange_queue.h"
#include "flow_reports.h"
#include "workflow/flow_monitor.h"

#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>

// Binds each flow domain class to the mapper class that serves it. Most pairs also carry a Russian
// caption and go through RegisterClassOnce; the exchange, reports and workflow groups are handed
// to their own registration functions. Three reference classes take another route, straight into
// the SQL mapper factory, with no caption. A new domain class needs its pair added to one of these
// two routes.
void RegisterFlowClasses()
{
    RegisterClassOnce(&TpdTask::staticMetaObject, QStringLiteral("Задачи"), &TdmTask::staticMetaObject);
    RegisterClassOnce(&TpdFlowProgram::staticMetaObject, QStringLiteral("Программный продукт"),
        &TdmFlowProgram::staticMetaObject);
    RegisterClassOnce(&TpdProcessIn::staticMetaObject, QStringLiteral("Бизнес-процессы"), &TSQLpdProcessIn::staticMetaObject);
    RegisterClassOnce(&TpdProcessOut::staticMetaObject, QStringLiteral("Процедуры бизнес-процессов"), &TSQLpdProcessOut::staticMetaObject);
    RegisterClassOnce(&TpdZelmarUpdate::staticMetaObject, QStringLiteral("Таймер"),
        &TdmZelmarUpdateBase::staticMetaObject);
    RegisterClassOnce(&TpdFlowProcessUpdate::staticMetaObject, QStringLiteral("Обновления бизнес-процессов"),
        &TdmFlowProcessUpdate::staticMetaObject);
    RegisterClassOnce(&TpdFlowDoc::staticMetaObject, QStringLiteral("Документы"), &TSQLpdFlowDoc::staticMetaObject);
    RegisterClassOnce(&TpdFlowDocLog::staticMetaObject, QStringLiteral("Лог изменения документов"),
        &TdmFlowDocLog::staticMetaObject);
    RegisterClassOnce(&TpdFlowDocIn::staticMetaObject, QStringLiteral("Взодящие документы"),
        &TdmFlowDocIn::staticMetaObject);
    // TpdExport is the queue entry that TpdFlowDoc::queueRows saves for each external export and
    // OpenDoc deletes again.
    RegisterClassOnce(&TpdExport::staticMetaObject, QStringLiteral("Экспорт"), &TSQLpdExport::staticMetaObject);
    RegisterExchangeClasses();
    RegisterReportsClasses();
    RegisterWorkflowClasses();
    // Mapped, but not entered in the domain-class registry.
    TSQLObjectFactory *factory = TSQLObjectFactory::Instance();
    // Each pair holds the domain class first and its mapper second, the order in which
    // RegisterClasses takes them below.
    for (const auto &[cls, mapper] : {
             std::pair {&TpdFlowType::staticMetaObject, &TdmFlowType::staticMetaObject},
             std::pair {&TpdFlowAddress::staticMetaObject, &TdmFlowAddress::staticMetaObject},
             std::pair {&TpdProcessStatus::staticMetaObject, &TSQLpdProcessStatus::staticMetaObject},
         }) {
        // A class that already has a mapper is skipped, so a repeated call keeps the first
        // binding.
        if (!factory->GetDMClass(cls))
            factory->RegisterClasses(cls, mapper);
    }
}
