// Registration of the ticket office's windows.
#pragma once

// Fills the hooks of the payment routines with the ticket office's windows ("Чек", the warning
// box, the sum dialog, the payer dialog); a second call changes nothing.
void RegisterSalesOfficeWindows();
