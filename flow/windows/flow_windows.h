// The windows of the document flow (module "flow_.bpl").
#pragma once

// Registers the flow's list forms and dialogs; a second call registers nothing twice.
void RegisterFlowWindows();
// Enters RegisterFlowWindows in the module table under "flow_.bpl"; the shell calls it at start,
// and loading the module then registers the windows.
void RegisterFlowWindowsModule();
