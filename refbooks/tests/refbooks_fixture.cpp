// A Firebird database with the reference books' classes and named texts.
#include "refbooks_fixture.h"

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_params.h>

#include <QDirIterator>
#include <QFile>

namespace zelmar::testing {


void RefbooksTest::SetUp()
{
    // Creates the session that the calls below hand on as the main one.
    DbTest::SetUp();
    RegisterRefbooksClasses();
    SetupNamedSQL();
    SetMainSession(session);
    ConstantsCurrentUserID() = TObjectID::fromInt(77);
    SetBundleMode(true);
    // Cleared before loading, so that texts from an earlier test do not mix with this folder's.
    ZelmarBin().Clear();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
}

void RefbooksTest::TearDown()
{
    // Global settings are put back before the base teardown, so that the main session is no longer
    // set when the base ends its own.
    fwids::UseSeparateId() = 0;
    SetBundleMode(false);
    ZelmarBin().Clear();
    SetMainSession(nullptr);
    DbTest::TearDown();
}

QStringList RefbooksTest::statementsDuring(const std::function<void()> &call)
{
    QStringList texts;
    // Listens only while this function runs. It writes into texts by reference, so texts is
    // declared first and outlives it.
    TSQLMonitorListener listener(
        [&](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) { texts << text; });
    call();
    return texts;
}

} // namespace zelmar::testing
