// A database with the organisation, staff and bank tables and the neighbours they read.
#include "org_fixture.h"

#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>

#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>

namespace zelmar::testing {

void OrgTest::SetUpTestSuite()
{
    // Emptied before the base suite setup, so that a seed left in the list by another suite, such
    // as the currency one, does not get into this database.
    extraDdl() = QStringList();
    RefbooksTest::SetUpTestSuite();
}

void OrgTest::SetUp()
{
    // The base setup must run first: it creates the session and clears the text bundle, so texts
    // loaded before it would be lost.
    RefbooksTest::SetUp();
    RegisterSysClasses();
    RegisterCommonClasses();
    // The import check of deletions reads the system's named texts.
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/core/system/texts/"));
}

// The dataset that comes back is ignored, so this is for statements run for their effect; a result
// is read with count.
void OrgTest::exec(const QString &sql)
{
    OpenPDClassSQL(session, &TpdOrg::staticMetaObject, sql, QString());
}

// Reads the first column of the first row, so the statement should be one that returns a number
// there, such as select count(*).
qint64 OrgTest::count(const QString &sql)
{
    TSDQuery *q = OpenPDClassSQL(session, &TpdOrg::staticMetaObject, sql, QString());
    const qint64 n = q->FieldValue(0).toLongLong();
    q->Close();
    return n;
}

TSDIBSession *OrgTest::otherDatabaseSession()
{
    auto *s = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    s->ConnectParams = QStringList{QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
                                   QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
                                   QStringLiteral("REMOTE DATABASE=") + s_db->freshCopy()};
    // The user name and the connection parameters are set before Connect, which needs them. The
    // session is handed over as a bare pointer and nothing in the fixture keeps or closes it.
    s->UserName = QStringLiteral("TESTER");
    s->Connect();
    return s;
}

// The object lives only inside this call; the saved row remains and later steps refer to it by the
// returned id. The other builders below work the same way.
TObjectID OrgTest::group(const QString &name, TObjectID parent, int code, TObjectID userGroups)
{
    TpdOrgTree g(session);
    g.SetName(name);
    g.SetParentID(parent);
    g.SetCode(code);
    g.SetUserGroupsId(userGroups);
    g.Save();
    return g.GetID();
}

TObjectID OrgTest::param(const QString &kod, int flClose)
{
    TpdOrgParams p(session);
    p.SetKod(kod);
    // The code doubles as the Russian name, so a test has to give only one text.
    p.SetNameRus(kod);
    p.SetFlClose(flClose);
    p.Save();
    return p.GetID();
}

TObjectID OrgTest::org(const QString &name, const QString &kod)
{
    TpdOrg o(session);
    o.SetName(name);
    o.SetKod(kod);
    o.Save();
    return o.GetID();
}

// Takes ids, so the organisation and the parameter are saved first, usually by org and param.
TObjectID OrgTest::value(TObjectID org, TObjectID param, const QString &text)
{
    TpdOrgParamsValues v(session);
    v.SetOrgId(org);
    v.SetOrgParamsId(param);
    v.SetFvalue(text);
    v.Save();
    return v.GetID();
}

TObjectID OrgTest::member(TObjectID org, TObjectID group)
{
    TpdOrgTreeRef r(session);
    r.SetOrgID(org);
    r.SetTreeID(group);
    r.Save();
    return r.GetID();
}

TObjectID OrgTest::declare(TObjectID param, TObjectID group, int flOb, int flUniq)
{
    // Ties a parameter to a group; the two flags are passed on unchanged.
    TpdOrgParamsAndTree d(session);
    d.SetOrgParamsId(param);
    d.SetOrgTreeId(group);
    d.SetFlOb(flOb);
    d.SetFlUniq(flUniq);
    d.Save();
    return d.GetID();
}

} // namespace zelmar::testing
