// The windows of the blanks: module "bso_.bpl" (reference books, settings, old-model cards) and
// module "bso_new_.bpl" (the new-model card, document list and dialogs).
#pragma once

// The old model's classes and windows in their registries; a second call registers nothing twice.
void RegisterBsoWindows();
// The new model's classes and windows, the dialogs in the flow dialog-form registry.
void RegisterBsoNewWindows();
// Enters RegisterBsoWindows under "bso_.bpl" and RegisterBsoNewWindows under "bso_new_.bpl".
void RegisterBsoWindowsModule();
