// The close and open procedures of the finance documents: the money turnover rows of the
// statements, the penalty lines of late payments, the extra lines of allocation documents and
// the checks that refuse a close. Each writes in the transaction of the document's session and
// commits nothing; a refusal is an exception with the Russian text the user sees.
#pragma once

#include <core/base/fw_types.h>

#include <memory>

class TpdFinMoneyDoc2;

// Registers the procedures in the close and open factories (each name once).
void RegisterFinDeskProcs();

// The stored allocation document loaded again as an object of the class its business process
// names; of the document's own class when the process names none the program knows.
std::unique_ptr<TpdFinMoneyDoc2> FinDeskReloadAsProcessClass(TpdFinMoneyDoc2 *doc, TObjectID processId);
