// Registration of the finance desk's windows (module "scs_.bpl").
#pragma once

// Registers the windows with the form registry; a second call registers nothing twice.
void RegisterFinanceWindows();
// The module "scs_.bpl", whose registration runs the one above when a node names it.
void RegisterFinanceWindowsModule();
