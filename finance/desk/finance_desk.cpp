// The finance desk's registration.
#include "finance_desk.h"

#include "fin_desk_procs.h"
// Scheduled statement imports.
#include "fin_desk_import.h"

void RegisterFinanceDeskClasses()
{
    RegisterFinDeskProcs();
    // Scheduled statement imports.
    RegisterFinDeskImports();
}
