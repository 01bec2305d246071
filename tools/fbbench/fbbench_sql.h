// The benchmark's work on table bench through a Qt SQL driver.
#pragma once

#include <QString>

struct BenchRun
{
    bool ok = false;
    double seconds = 0;
    int rows = 0;
    QString error;
};

// Inserts the benchmark rows with one prepared statement in one transaction (driver
// "ZFIREBIRD" or "QIBASE"); the values are made before the clock starts.
BenchRun qtInsertRows(const QString &driver, const QString &database, int rows);
// Reads every column of every row of table bench, forward only.
BenchRun qtSelectRows(const QString &driver, const QString &database);
