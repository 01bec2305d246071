// A Firebird database with the accounting entries' classes, their named texts, a national
// currency of two digits and the rows most entry tests stand on.
#pragma once

#include <core/system/tests/sys_fixture.h>

#include <QDate>
#include <QString>

class TpdWire;

namespace zelmar::testing {

// BYN 1 national (2 digits), USD 2 with a rate of type 2 of 3.2 on 10.03.2024, EUR 3. The
// dictionary R 100 with "ООО Альфа" 101 and "ООО Бета" 102, dictionary S 110; accounts 50 (201),
// 51 (202), 60 (203), 62 (204, analytics R and S), 90 (205, analytics R). Certificate 7101.
class EntriesTest : public SysDbTest
{
protected:
    void SetUp() override;

    static TObjectID id(qint64 v) { return TObjectID::fromInt(v); }
    static TDateTime day(int d, int m, int y) { return TDateTime::fromDate(QDate(y, m, d)); }
    // Runs statements (separated by ";" at line ends) on the test's session.
    void exec(const QString &sql);
    // The first column of the first row, on the test's session.
    QVariant value(const QString &sql);
    // A saved entry in national currency (rate 1) between two accounts, with analytic 1 of either
    // side when given.
    TObjectID addEntry(const QDate &dat, qint64 debit, qint64 credit, double sum, qint64 ad1 = 0, qint64 ak1 = 0);
};

} // namespace zelmar::testing
