// Registration of the finance domain model's classes.
#pragma once

// The finance reference books, contracts, debt control, the balance query, certificates and
// the documents the airline side uses, each with its mapper; a second call registers nothing
// twice.
void RegisterFinanceModelClasses();
