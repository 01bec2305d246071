// A Firebird database with the reference books' classes and named texts, for their tests.
#pragma once

#include <core/sql/tests/db_fixture.h>

#include <QStringList>

namespace zelmar::testing {

// Registers the reference books, makes the test's session the main one (user 77) and serves
// the reference books' named texts from the bundle; the id source is left in mode 0.
class RefbooksTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // The text of every statement the SQL monitor reports while a call runs.
    QStringList statementsDuring(const std::function<void()> &call);
};

} // namespace zelmar::testing
