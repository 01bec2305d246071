// Registration of the ticket importers.
#pragma once

// The ticket sale model's classes, then the importers' reference lookups put into the sale
// model's lookup table; a second call changes nothing.
void RegisterSalesImportersClasses();
