// Registration of the airline side's agreements, schedules and invoices.
#pragma once

// The finance, sale and sales-report classes they use, then the agreement, schedule and invoice classes (empty captions; one mapper for both invoice
// kinds) and the invoice procedures; a second call registers nothing twice.
void RegisterAviaAgreements();
