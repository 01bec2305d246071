// The open procedures of the ticket office's documents: each undoes, or refuses to undo, what a
// close or export procedure made when a closed document is reopened. GUI-free.
#pragma once

// Registers the ten open procedures with the open factory, in their fixed order; a name already
// registered there is left as it is.
void RegisterScsOfficeOpenProcs();
