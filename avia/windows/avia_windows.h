// The windows of the aviation reference (module "avia_.bpl").
#pragma once

// Registers the list windows in the form registry; a second call registers nothing twice.
void RegisterAviaWindows();
// The airline-side windows: the lists in the form registry, the dialogs in the flow dialog-form
// registry, the printed certificate in the report registry; a second call registers nothing twice.
void RegisterScsAviaWindows();
// Enters RegisterAviaWindows under "avia_.bpl" and RegisterScsAviaWindows under "scs_avia_.bpl".
void RegisterAviaWindowsModule();
