// The open procedures of the ticket office's documents: each undoes, or refuses to undo, what a
// close or export procedure made when a closed document is reopened. GUI-free.
#pragma once

#include <core/base/fw_types.h>

// Registers the ten open procedures with the open factory, in their fixed order; a name already
// registered there is left as it is. None of them commits or rolls back: the reopening is one
// transaction of the engine's caller, and a refusal keeps the document closed.
void RegisterScsOfficeOpenProcs();
