// The system fixture with the id maps, messages and base reference books registered, and capture of
// questions and messages.
#pragma once

#include "sys_fixture.h"

#include <core/system/sys_pd_routines.h>

#include <QStringList>

namespace zelmar::testing {

class CommonDbTest : public SysDbTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Questions asked (answered with `answer`) and messages shown through ShowInfo.
    QStringList questions;
    QStringList infos;
    bool answer = false;
    // A map row of the import id map, saved.
    void addImported(TObjectID id, const QString &table, int recType, double idFrom = 0,
        const QString &orgKod = QStringLiteral("OF1"));
    int mapRows(const QString &where);

private:
    TAskYesNoHandler m_oldQuestion;
    TShowInfoHandler m_oldInfo;
};

} // namespace zelmar::testing
