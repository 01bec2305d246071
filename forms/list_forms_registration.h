// The registration of the list forms the framework itself offers: the plain lists, the base
// reference books, the document dialog and the settings windows.
#pragma once

// Registers TFormBaseList, TFormBaseEQGrid and the base reference books (TFormBaseNSI2,
// TFormBaseNsiInfo) in the form registry and TFormBaseDBGridDlg in the
// dialog registry; a second call registers nothing twice.
void RegisterListForms();
