// Registration of the sale classes that the airline side uses.
#pragma once

// Operation kinds, sales and their taxes; a second call registers nothing twice.
void RegisterSalesModelClasses();
