// Registration of the staff documents and of the enterprise module's classes.
#pragma once

// Powers of attorney and business trips, works, discounts, service contracts, agreed prices and
// accounts for work, each with its mapper; part of RegisterFinanceModelClasses.
void RegisterFinanceEnterpriseClasses();
