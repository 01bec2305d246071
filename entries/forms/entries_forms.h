// Registration of the accounting entries' windows.
#pragma once

// The period list "Периоды" and the classes below it; a second call registers nothing twice.
void RegisterEntriesWindows();
// The module "wire_.bpl" whose loading registers the windows.
void RegisterEntriesWindowsModule();
