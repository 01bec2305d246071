// The finance desk's model library: its registration at program start.
#pragma once

// Registers the desk's open and close procedures in the flow factories; a second call
// registers nothing twice.
void RegisterFinanceDeskClasses();
