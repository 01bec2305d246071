// The windows of the aviation reference (module "avia_.bpl").
#pragma once

// Registers the list windows in the form registry; a second call registers nothing twice.
void RegisterAviaWindows();
// Enters RegisterAviaWindows in the module table under "avia_.bpl".
void RegisterAviaWindowsModule();
