// The windows of the reference books (module "sprstd_.bpl").
#pragma once

// Registers the list windows in the form registry and the dialogs in the dialog-form registry;
// a second call registers nothing twice.
void RegisterRefbooksWindows();
// Enters RegisterRefbooksWindows in the module table under "sprstd_.bpl"; the shell calls it at
// start, and loading the module then registers the windows.
void RegisterRefbooksWindowsModule();
