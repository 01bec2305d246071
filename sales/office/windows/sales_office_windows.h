// Registration of the ticket office's windows.
#pragma once

// Fills the hooks of the payment routines with the ticket office's windows ("Чек", the warning
// box, the sum dialog, the payer dialog) and registers the ticket office's dialog forms; a
// second call changes nothing.
void RegisterSalesOfficeWindows();
// Removes the ticket office's dialog forms from the registry (at shutdown).
void UnregisterSalesOfficeWindows();
