#include "scs_office_open.h"

void RegisterScsOfficeOpenProcs()
{
}
