// The shell's script functions and scheduled routines on Firebird.
#include "../functions_const.h"
#include "../shell_procs.h"

#include <flow/tests/web_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/script/fw_script.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_zelmar_message.h>
#include <core/system/sys_pd_zelmar_message_recipient.h>
#include <flow/flow_factory.h>
#include <refbooks/sprstd_constants.h>

#include <QDate>

using zelmar::testing::WebRoutinesTest;

namespace {

class ShellProcsTest : public WebRoutinesTest
{
protected:
    void SetUp() override
    {
        WebRoutinesTest::SetUp();
        RegisterFunctionsConst();
        m_oldOpener = FirstRunDialogOpener();
        FirstRunDialogOpener() = [this](TDMSession *, int book, const QString &dialog, TObjectID id) {
            dialogs << QString::number(book) + QLatin1Char('|') + dialog + QLatin1Char('|') + IDToStr(id);
        };
    }
    void TearDown() override
    {
        FirstRunDialogOpener() = m_oldOpener;
        UnregisterFunctionsConst();
        WebRoutinesTest::TearDown();
    }
    // A message to the user with one unread recipient row, committed.
    TObjectID addUnread(TObjectID user, const QString &content, const QString &info, int gtype, int day)
    {
        auto *m = new TpdZelmarMessage(session);
        m->SetContent(content);
        m->SetInfo(info);
        m->SetGtype(gtype);
        m->SetUserGetId(user);
        m->SetDatReceive(TDateTime::fromDate(QDate(2012, 3, day)));
        m->Save();
        auto *r = new TpdZelmarMessageRecipient(session);
        r->SetZelmarMessageId(m->GetID());
        r->SetUserRecipientId(user);
        r->Save();
        session->Commit();
        return r->GetID();
    }
    QString script(const QString &text)
    {
        TFWScript s;
        s.SetText(text);
        s.Execute();
        return s.ResultText();
    }
    QStringList dialogs;

private:
    TOrgDialogOpener m_oldOpener;
};

} // namespace

TEST_F(ShellProcsTest, ScriptFunctionsReadTheSettingsAtCallTime)
{
    webUser(false);
    SetDateWork(session, TDateTime::fromDate(QDate(2012, 3, 5)));
    EXPECT_EQ(script(QStringLiteral("Result = DateWork();")), QStringLiteral("05.03.2012"));
    EXPECT_EQ(TFunctionsConst::CallConstFunction(QStringLiteral("DATEWORK")), QStringLiteral("05.03.2012"));
    EXPECT_EQ(TFunctionsConst::CallConstFunction(QStringLiteral("datework")), QStringLiteral("05.03.2012"));
    SetDateWork(session, TDateTime::fromDate(QDate(2013, 1, 31)));
    EXPECT_EQ(script(QStringLiteral("Result = DateWork();")), QStringLiteral("31.01.2013"));
    // Settings that name no object give "0"; a set base currency gives its id.
    EXPECT_EQ(script(QStringLiteral("Result = CurrentOrg() + '/' + CurrentMol() + '/' + CurrentPdr();")),
        QStringLiteral("0/0/0"));
    SetBaseCurrencyID(session, TObjectID::fromInt(840));
    EXPECT_EQ(script(QStringLiteral("Result = BaseCurrencyID();")), QStringLiteral("840"));
    SetDateWPeriod(session, TDateTime::fromDate(QDate(2012, 2, 1)), TDateTime::fromDate(QDate(2012, 2, 29)));
    EXPECT_EQ(script(QStringLiteral("Result = DateWPeriodBegin() + '-' + DateWPeriodEnd();")),
        QStringLiteral("01.02.2012-29.02.2012"));
    EXPECT_EQ(TFunctionsConst::CallConstFunction(QStringLiteral("NoSuchFunction")), QString());
    // The script layer is case-sensitive: the names stand as declared.
    EXPECT_THROW(script(QStringLiteral("Result = DATEWORK();")), EFWError);
}

TEST_F(ShellProcsTest, FirstRunOpensTheOrganisationDialogOncePerUser)
{
    webUser(false, QStringLiteral("FIRST"));
    EXPECT_TRUE(FirstRun({}, {}, {}, {}, {}, 0));
    EXPECT_FALSE(FirstRun({}, {}, {}, {}, {}, 0));
    EXPECT_EQ(dialogs, QStringList {QStringLiteral("6001|TFormOrgDlg|0")});
    // The mark is committed, and another user still gets his first run.
    second->ClearCaches();
    EXPECT_EQ(GetUserConstValue(second, QStringLiteral("FIRST_RUN"), ConstantsCurrentUserID()), QStringLiteral("False"));
    webUser(false, QStringLiteral("OTHER"));
    EXPECT_TRUE(FirstRun({}, {}, {}, {}, {}, 0));
    EXPECT_EQ(dialogs.size(), 2);
}

TEST_F(ShellProcsTest, MessageBalloonsAnnounceUnreadRowsOneAfterAnother)
{
    const TObjectID user = webUser(false);
    EXPECT_TRUE(ShowMessageProc());
    EXPECT_TRUE(balloons.isEmpty());

    const TObjectID newest = addUnread(user, QStringLiteral("Привет"), QStringLiteral("срочно"), 0, 9);
    addUnread(user, QStringLiteral("Второе"), QString(), 1, 8);
    EXPECT_TRUE(ShowMessageProc());
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0], (QStringList {QStringLiteral("Получено новое сообщение (всего 2):"),
                               QStringLiteral("Привет (срочно)\r\n(нажмите для прочтения)"),
                               QString::number(int(TBalloonIcon::Info))}));
    EXPECT_EQ(PendingMessageRecipientID(), newest);

    // The click marks the row read on the work date and shows the next one.
    SetDateWork(second, TDateTime::fromDate(QDate(2012, 3, 5)));
    MessageBalloonClicked();
    ASSERT_EQ(balloons.size(), 2);
    EXPECT_EQ(balloons[1], (QStringList {QStringLiteral("Получено новое сообщение (всего 1):"),
                               QStringLiteral("Второе\r\n(нажмите для прочтения)"),
                               QString::number(int(TBalloonIcon::Error))}));
    EXPECT_EQ(scalar(QStringLiteral("select cast(dat as date) from zelmar_message_recipient "
                                    "where zelmar_message_recipient_id = ")
                  + IDToStr(newest))
                  .toDate(),
        QDate(2012, 3, 5));

    MessageBalloonClicked();
    EXPECT_EQ(balloons.size(), 2);
    EXPECT_EQ(PendingMessageRecipientID(), TObjectID());
}

TEST_F(ShellProcsTest, RoutinesAreRegisteredWithTheirCaptionsAndClasses)
{
    RegisterShellProcs();
    RegisterShellProcs();
    const TFlowItem *first = TFlowUpdateFactory::Instance()->FindItem(QStringLiteral("FirstRun"));
    const TFlowItem *show = TFlowUpdateFactory::Instance()->FindItem(QStringLiteral("ShowMessageProc"));
    ASSERT_TRUE(first && show);
    EXPECT_EQ(first->Caption, QStringLiteral("Первый запуск программы"));
    EXPECT_EQ(show->Caption, QStringLiteral("Поиск сообщений"));
    EXPECT_STREQ(show->PDClass->className(), "TpdZelmarMessage");
    EXPECT_EQ(show->Revision, QStringLiteral("$Revision:1.0$"));
    EXPECT_TRUE(TFlowUpdateFactory::Instance()->Execute(QStringLiteral("ShowMessageProc"), {}, {}, {}, {}, {}, 0));
}
