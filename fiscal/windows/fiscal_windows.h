// Registration of the fiscal registrar client's windows.
#pragma once

// Registers the windows with the form registry; a second call registers nothing twice.
void RegisterFiscalWindows();
