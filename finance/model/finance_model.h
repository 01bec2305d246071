// Registration of the finance classes that the airline side uses.
#pragma once

// Contracts, debt-control records and the penalty document with its lines; a second call
// registers nothing twice.
void RegisterFinanceModelClasses();
