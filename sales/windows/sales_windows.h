// Registration of the ticket sale reference books' windows (module "scs_sp_.bpl").
#pragma once

// Registers the windows with the form registry; a second call registers nothing twice.
void RegisterSalesWindows();
// The module "scs_sp_.bpl", whose registration runs the one above when a node names it.
void RegisterSalesWindowsModule();
