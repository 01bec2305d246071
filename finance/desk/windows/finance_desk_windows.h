// Registration of the finance desk's windows.
#pragma once

// Registers the desk's form classes and dialogs and enters the registration under the modules
// "sprstd_fin_.bpl", "fin_.bpl", "fin_optional_.bpl", "fin_ent_.bpl", "scs_.bpl" and "scs_sp_.bpl";
// a second call registers nothing twice.
void RegisterFinanceDeskWindows();
