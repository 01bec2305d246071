// Registration of the payment checks, cashier reports, payments, orders and export registers.
#pragma once

// Enters the classes with their mappers; a second call registers nothing twice.
void RegisterFinanceDocClasses();
