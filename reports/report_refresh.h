// The refresh of a report pattern's data: every query, then every detail query, with progress.
#pragma once

class TReportPattern;

// Runs the registered queries in order and then the detail queries. Before query i of n the
// main session's progress callback gets "Выполнение SQL запроса", the position i and
// i × 100 / n rounded; the details count on their own; at the end the empty text and 0. A
// cancel (the callback's flag, or TIgnorExportException raised by the callback) ends the
// refresh with TIgnorExportException.
void RunReportQueries(TReportPattern &pattern);
