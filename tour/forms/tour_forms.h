// Registration of the tour desk's lists and dialogs (module "tour_.bpl").
#pragma once

// Registers the tour desk's classes and windows and enters the module "tour_.bpl", whose loading
// by a tree node runs the same registration; a second call registers nothing twice.
void RegisterTourWindows();
