// The exchange side of the flow windows.
#pragma once

// The reference book the import queue chooses an unknown business process from.
constexpr int FlowProcessBookNum = 1021;

// Fills the import queue's chooser of a business process with the chooser of the
// business-process book.
void RegisterFlowExchangeWindows();
