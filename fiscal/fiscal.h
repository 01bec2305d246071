// Registration of the fiscal registrar client's mappers.
#pragma once

// Binds the mappers of the fiscal records in the mapper factory and installs the login check of
// the registrar; a second call binds nothing twice.
void RegisterFiscalClasses();
