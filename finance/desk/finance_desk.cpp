// The finance desk's registration.
#include "finance_desk.h"

#include "fin_desk_procs.h"
// Scheduled statement imports.
#include "fin_desk_import.h"
// Enterprise accounts, invoices and salaries on the balance.
#include "fin_desk_ent_procs.h"

void RegisterFinanceDeskClasses()
{
    RegisterFinDeskProcs();
    // Scheduled statement imports.
    RegisterFinDeskImports();
    // Enterprise accounts, invoices and salaries on the balance.
    RegisterFinDeskEntProcs();
}
