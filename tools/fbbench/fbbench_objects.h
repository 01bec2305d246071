// The benchmark's object layer: a mapped domain class, and the work a child process measures.
#pragma once

#include <QString>

// The DDL of table bench_rows, the table of the mapped class.
QString benchObjectTable();

// Fills bench_rows with rows 1 … count through the project's driver (ids known).
bool fillObjectTable(const QString &database, int count, QString *error);

// One measured piece of work in this process, named by mode:
//   driver-insert N   N rows into bench_rows through the driver, prepared, one transaction
//   objects-insert N  N new objects saved through the mapper in one transaction
//   objects-known N   N objects whose ids are set, saved through the mapper as new
//   driver-read       every row of bench_rows through the driver, values taken and dropped
//   objects-read      every row of bench_rows read as objects into one list
// Prints "RESULT <seconds> <count> <peak RSS in kB>" and returns the exit code.
int runObjectWork(const QString &mode, const QString &database, int count);
