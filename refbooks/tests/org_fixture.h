// A database with the organisation, staff and bank tables and the neighbours they read.
#pragma once

#include "refbooks_fixture.h"

#include <core/base/fw_types.h>

class TpdOrg;
class TpdOrgParams;
class TpdOrgTree;

namespace zelmar::testing {

// The tables of the neighbouring books (countries, cities, currencies, agreements and
// salary settings) are stand-ins with the columns these tests read.
class OrgTest : public RefbooksTest
{
public:
    static void SetUpTestSuite();
    void SetUp() override;

    // A statement on the test session, in its transaction.
    void exec(const QString &sql);
    TObjectID group(const QString &name, TObjectID parent = TObjectID(), int code = 0,
                    TObjectID userGroups = TObjectID());
    TObjectID param(const QString &kod, int flClose = 0);
    TObjectID org(const QString &name, const QString &kod = QString());
    TObjectID value(TObjectID org, TObjectID param, const QString &text);
    TObjectID member(TObjectID org, TObjectID group);
    TObjectID declare(TObjectID param, TObjectID group, int flOb, int flUniq);
    qint64 count(const QString &sql);
    // A connected session on another fresh copy of the test database.
    TSDIBSession *otherDatabaseSession();
};

} // namespace zelmar::testing
