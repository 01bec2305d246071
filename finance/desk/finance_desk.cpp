// The finance desk's registration.
#include "finance_desk.h"

#include "fin_desk_procs.h"

void RegisterFinanceDeskClasses()
{
    RegisterFinDeskProcs();
}
