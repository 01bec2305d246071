// The web routines' tests: a fake HTTP server on 127.0.0.1, the notices the routines give,
// the progress they report, and a user with a service login.
#pragma once

#include "flow_fixture.h"

#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <testing/fake_http.h>

#include <QList>
#include <QStringList>

namespace zelmar::testing {

class WebRoutinesTest : public FlowTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The user messages posted to the user or group, committed, as "info|content|kind".
    QStringList messagesOf(TObjectID userId);
    // A file of flow/tests/data.
    static QByteArray dataFile(const QString &name);
    // Inserts rows by plain SQL on the test's session and commits.
    void run(const QStringList &statements);
    // A new logged-in user with the service login "web-login" (or none).
    TObjectID webUser(bool withLogin = true, const QString &name = QStringLiteral("WEB"));

    FakeHttpServer http;
    TempFolder files;
    // Balloons as (title, text, icon), ShowInfo texts, progress reports as "text|percent|count",
    // the wait window's shows (its caption) and hides ("hide").
    QList<QStringList> balloons;
    QStringList waits;
    QStringList infos;
    QStringList progress;

private:
    TTrayHintNotifier m_oldNotifier;
    TShowInfoHandler m_oldInfo;
    TWaitWindowHooks m_oldWait;
    TDMSession *m_oldMain = nullptr;
    TObjectID m_oldUser;
};

} // namespace zelmar::testing
