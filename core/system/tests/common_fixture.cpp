// The system fixture with the id maps, messages and base reference books registered.
#include "common_fixture.h"

#include <core/system/sys_common.h>
#include <core/system/sys_pd_export.h>

namespace zelmar::testing {

// Diverts yes/no questions and shown messages into the fixture's lists for the length of a test,
// so that a test can choose the answer beforehand and then check what was asked. The handlers that
// stood before are kept and put back before the base teardown runs.
void CommonDbTest::SetUp()
{
    SysDbTest::SetUp();
    RegisterCommonClasses();
    m_oldQuestion = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        questions << text;
        return answer;
    });
    m_oldInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
}

void CommonDbTest::TearDown()
{
    SetAskYesNoHandler(m_oldQuestion);
    SetShowInfoHandler(m_oldInfo);
    SysDbTest::TearDown();
}

void CommonDbTest::addImported(
    TObjectID id, const QString &table, int recType, double idFrom, const QString &orgKod)
{
    auto *row = new TpdSysExportFrom(session);
    row->SetIdTo(id.toDouble());
    row->SetTableName(table);
    row->SetRecType(recType);
    row->SetIdFrom(idFrom);
    row->SetOrgKod(orgKod);
    row->SetNum(3);
    row->Save();
    delete row;
}

int CommonDbTest::mapRows(const QString &where)
{
    // Committing first means that a call also ends the test's open work, not only counts rows.
    session->Commit();
    return scalar(QStringLiteral("select count(*) from sys_export_from where ") + where).toInt();
}

} // namespace zelmar::testing
