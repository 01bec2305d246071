// The web routines' tests: fake HTTP server, captured notices and progress.
#include "web_fixture.h"
#include "user_messages.h"

#include <core/system/sys_common.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>

#include <QFile>

namespace zelmar::testing {

namespace {

// Documents published from, and a reference book updated by, the tests.
const char *const WebDdl = R"(
CREATE TABLE web_doc (id NUMERIC(18,0) NOT NULL PRIMARY KEY, num VARCHAR(20), note VARCHAR(250) CHARACTER SET WIN1251,
  sent INTEGER);
CREATE TABLE web_line (id NUMERIC(18,0) NOT NULL PRIMARY KEY, doc_id NUMERIC(18,0), head VARCHAR(20),
  item VARCHAR(50) CHARACTER SET WIN1251, descr VARCHAR(250) CHARACTER SET WIN1251);
)";

} // namespace

void WebRoutinesTest::SetUpTestSuite()
{
    moreDdl() = QStringList {QString::fromUtf8(WebDdl)};
    FlowTest::SetUpTestSuite();
}

void WebRoutinesTest::SetUp()
{
    FlowTest::SetUp();
    RegisterCommonClasses();
    m_oldNotifier = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon icon, int) {
        balloons << QStringList {title, text, QString::number(int(icon))};
    });
    m_oldInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
    m_oldWait = WaitWindowHooks();
    WaitWindowHooks() = {[this](const QString &caption) { waits << caption; }, [this] { waits << QStringLiteral("hide"); }};
    m_oldMain = MainSession();
    SetMainSession(session);
    session->OnProgress = [this](QObject *, const QString &text, bool &, int percent, int count) {
        progress << text + QLatin1Char('|') + QString::number(percent) + QLatin1Char('|') + QString::number(count);
    };
    m_oldUser = ConstantsCurrentUserID();
}

void WebRoutinesTest::TearDown()
{
    ConstantsCurrentUserID() = m_oldUser;
    session->OnProgress = nullptr;
    SetMainSession(m_oldMain);
    WaitWindowHooks() = m_oldWait;
    SetShowInfoHandler(m_oldInfo);
    SetTrayHintNotifier(m_oldNotifier);
    FlowTest::TearDown();
}

QStringList WebRoutinesTest::messagesOf(TObjectID userId)
{
    return CommittedUserMessages(s_db, database(), userId);
}

QByteArray WebRoutinesTest::dataFile(const QString &name)
{
    QFile f(sourceDir() + QStringLiteral("/flow/tests/data/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

void WebRoutinesTest::run(const QStringList &statements)
{
    for (const QString &sql : statements)
        exec(sql);
    session->Commit();
}

TObjectID WebRoutinesTest::webUser(bool withLogin, const QString &name)
{
    TpdUserGroup *user = addUser(name);
    if (withLogin) {
        user->SetServerLogin(QStringLiteral("web-login"));
        user->SetServerPass(QStringLiteral("web-pass"));
    }
    user->Save();
    session->Commit();
    ConstantsCurrentUserID() = user->GetID();
    return user->GetID();
}

} // namespace zelmar::testing
