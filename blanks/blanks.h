// The strict-accountability blanks: blank reference books and settings, packs and documents of
// the old model (module "bso_.bpl") and of the new model (module "bso_new_.bpl").
#pragma once

// Registers the classes and mappers of the old model with the reference books (once).
void RegisterBsoClasses();
// Registers the classes and mappers of the new model with the reference books they share (once).
void RegisterBsoNewClasses();
