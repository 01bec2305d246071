// Registration of the ticket sale model's classes.
#pragma once

// The blank, finance and flow classes the sale model stands on, then the operation types,
// sale processes, validators, tax types, blank-number prefixes, registers and sales; a second
// call registers nothing twice.
void RegisterSalesModelClasses();
