// Registration of the invoices, proformas, service rates and finance credit checks.
#pragma once

// Enters the classes with their mappers; a second call registers nothing twice.
void RegisterFinanceAccountClasses();
