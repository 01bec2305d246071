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

#include <core/base/fw_xml.h>
#include <core/system/sys_common_zip.h>
#include <flow/exchange/flow_service_xml.h>
#include <testing/fake_http.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

using zelmar::testing::FakeSoapAnswer;
using zelmar::testing::FakeSoapCall;
using zelmar::testing::FakeSoapService;
using zelmar::testing::WebRoutinesTest;

namespace {

// Common ground for the tests of the shell's script functions and routines. It registers the
// script functions, replaces the first-run dialog opener with one that only records its arguments,
// and gives helpers that create unread messages and run script text. Its state is process-wide
// (the function registry and the opener), so SetUp and TearDown have to stay mirror images of each
// other.
class ShellProcsTest : public WebRoutinesTest
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the rest of the setup and the tests rely on the
        // sessions and lists it prepares.
        WebRoutinesTest::SetUp();
        RegisterFunctionsConst();
        // The opener is reached through a returned reference, so the previous one is kept here and
        // the assignment below replaces it for the whole process.
        m_oldOpener = FirstRunDialogOpener();
        FirstRunDialogOpener() = [this](TDMSession *, int book, const QString &dialog, TObjectID id) {
            // Each call becomes one text of book, dialog class and object id joined by bars, for
            // example "6001|TFormOrgDlg|0", so a test can compare a whole call at once.
            dialogs << QString::number(book) + QLatin1Char('|') + dialog + QLatin1Char('|') + IDToStr(id);
        };
    }
    void TearDown() override
    {
        // The recording opener captures this fixture, so it has to be replaced before the object
        // goes away. The steps undo SetUp in reverse order, the base class last.
        FirstRunDialogOpener() = m_oldOpener;
        UnregisterFunctionsConst();
        WebRoutinesTest::TearDown();
    }
    // A message to the user with one unread recipient row, committed.
    TObjectID addUnread(TObjectID user, const QString &content, const QString &info, int gtype, int day)
    {
        // The message is saved first because the recipient row refers to its id. The day argument
        // falls in March 2012 and lets a test decide which message is the latest.
        auto *m = new TpdZelmarMessage(session);
        m->SetContent(content);
        m->SetInfo(info);
        m->SetGtype(gtype);
        m->SetUserGetId(user);
        m->SetDatReceive(TDateTime::fromDate(QDate(2012, 3, day)));
        m->Save();
        auto *r = new TpdZelmarMessageRecipient(session);
        // The row is left without a read date, which is what makes it count as unread. The commit
        // below makes both rows visible to other connections.
        r->SetZelmarMessageId(m->GetID());
        r->SetUserRecipientId(user);
        r->Save();
        session->Commit();
        // The id returned is that of the recipient row, not of the message, since
        // PendingMessageRecipientID() and the read date both concern that row.
        return r->GetID();
    }
    QString script(const QString &text)
    {
        // A fresh interpreter for each text, so no variable survives from one call to the next.
        // The script hands its value back by assigning Result.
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

// Changes each setting between calls and expects the new value at once, so a script function must
// not keep the value it read at registration or at its first call.
TEST_F(ShellProcsTest, ScriptFunctionsReadTheSettingsAtCallTime)
{
    webUser(false);
    SetDateWork(session, TDateTime::fromDate(QDate(2012, 3, 5)));
    EXPECT_EQ(script(QStringLiteral("Result = DateWork();")), QStringLiteral("05.03.2012"));
    // The direct call finds a function whatever the case of its name, which both spellings here
    // show. The script interpreter does not, as the last check of this test proves.
    EXPECT_EQ(TFunctionsConst::CallConstFunction(QStringLiteral("DATEWORK")), QStringLiteral("05.03.2012"));
    EXPECT_EQ(TFunctionsConst::CallConstFunction(QStringLiteral("datework")), QStringLiteral("05.03.2012"));
    SetDateWork(session, TDateTime::fromDate(QDate(2013, 1, 31)));
    EXPECT_EQ(script(QStringLiteral("Result = DateWork();")), QStringLiteral("31.01.2013"));
    // Settings that name no object give "0"; a set base currency gives its id.
    EXPECT_EQ(script(QStringLiteral("Result = CurrentOrg() + '/' + CurrentMol() + '/' + CurrentPdr();")),
        QStringLiteral("0/0/0"));
    // The id comes back as plain decimal text: 840 set as an object id is read by the script as
    // "840".
    SetBaseCurrencyID(session, TObjectID::fromInt(840));
    EXPECT_EQ(script(QStringLiteral("Result = BaseCurrencyID();")), QStringLiteral("840"));
    SetDateWPeriod(session, TDateTime::fromDate(QDate(2012, 2, 1)), TDateTime::fromDate(QDate(2012, 2, 29)));
    EXPECT_EQ(script(QStringLiteral("Result = DateWPeriodBegin() + '-' + DateWPeriodEnd();")),
        QStringLiteral("01.02.2012-29.02.2012"));
    // An unknown name gives an empty string here instead of an exception, so a caller cannot tell
    // it from a function with an empty result.
    EXPECT_EQ(TFunctionsConst::CallConstFunction(QStringLiteral("NoSuchFunction")), QString());
    // The script layer is case-sensitive: the names stand as declared.
    EXPECT_THROW(script(QStringLiteral("Result = DATEWORK();")), EFWError);
}

TEST_F(ShellProcsTest, FirstRunOpensTheOrganisationDialogOncePerUser)
{
    webUser(false, QStringLiteral("FIRST"));
    // The first call returns true and opens the dialog; the second returns false and must not open
    // it, which the single recorded entry confirms.
    EXPECT_TRUE(FirstRun({}, {}, {}, {}, {}, 0));
    EXPECT_FALSE(FirstRun({}, {}, {}, {}, {}, 0));
    EXPECT_EQ(dialogs, QStringList {QStringLiteral("6001|TFormOrgDlg|0")});
    // The mark is committed, and another user still gets his first run.
    second->ClearCaches();
    // Read through the other session after its caches are dropped, so the value has to come from
    // the database. The check stands before the next webUser call, while FIRST is still the
    // current user.
    EXPECT_EQ(GetUserConstValue(second, QStringLiteral("FIRST_RUN"), ConstantsCurrentUserID()), QStringLiteral("False"));
    webUser(false, QStringLiteral("OTHER"));
    EXPECT_TRUE(FirstRun({}, {}, {}, {}, {}, 0));
    EXPECT_EQ(dialogs.size(), 2);
}

// Follows the chain of balloons: ShowMessageProc announces one unread row and remembers it as
// pending, and each click marks that row read and moves on to the next. With nothing unread the
// routine still succeeds, shows nothing, and after the last click the pending id is null again.
TEST_F(ShellProcsTest, MessageBalloonsAnnounceUnreadRowsOneAfterAnother)
{
    const TObjectID user = webUser(false);
    EXPECT_TRUE(ShowMessageProc());
    EXPECT_TRUE(balloons.isEmpty());

    // The later-dated message is added first, so it has the earlier place in the table. A choice
    // by insertion order from the end would announce the wrong one.
    const TObjectID newest = addUnread(user, QStringLiteral("Привет"), QStringLiteral("срочно"), 0, 9);
    addUnread(user, QStringLiteral("Второе"), QString(), 1, 8);
    EXPECT_TRUE(ShowMessageProc());
    // Two rows are unread but only one balloon appears; the total of 2 stands in its title. The
    // info text follows the content in parentheses, and gtype 0 gives the Info icon.
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0], (QStringList {QStringLiteral("Получено новое сообщение (всего 2):"),
                               QStringLiteral("Привет (срочно)\r\n(нажмите для прочтения)"),
                               QString::number(int(TBalloonIcon::Info))}));
    EXPECT_EQ(PendingMessageRecipientID(), newest);

    // The click marks the row read on the work date and shows the next one.
    SetDateWork(second, TDateTime::fromDate(QDate(2012, 3, 5)));
    MessageBalloonClicked();
    ASSERT_EQ(balloons.size(), 2);
    // The total has dropped to 1 because the first row now counts as read. An empty info leaves
    // out the parentheses, and gtype 1 gives the Error icon.
    EXPECT_EQ(balloons[1], (QStringList {QStringLiteral("Получено новое сообщение (всего 1):"),
                               QStringLiteral("Второе\r\n(нажмите для прочтения)"),
                               QString::number(int(TBalloonIcon::Error))}));
    // The cast drops any time of day, so only the date is compared with the work date set above, 5
    // March 2012.
    EXPECT_EQ(scalar(QStringLiteral("select cast(dat as date) from zelmar_message_recipient "
                                    "where zelmar_message_recipient_id = ")
                  + IDToStr(newest))
                  .toDate(),
        QDate(2012, 3, 5));

    // No unread row is left, so the click adds no third balloon and clears the pending id.
    MessageBalloonClicked();
    EXPECT_EQ(balloons.size(), 2);
    EXPECT_EQ(PendingMessageRecipientID(), TObjectID());
}

TEST_F(ShellProcsTest, RoutinesAreRegisteredWithTheirCaptionsAndClasses)
{
    // Registered twice on purpose: a repeated registration must leave the routines findable with
    // the same properties.
    RegisterShellProcs();
    RegisterShellProcs();
    const TFlowItem *first = TFlowUpdateFactory::Instance()->FindItem(QStringLiteral("FirstRun"));
    const TFlowItem *show = TFlowUpdateFactory::Instance()->FindItem(QStringLiteral("ShowMessageProc"));
    // The items are pointers from a lookup by name, so the test stops here when one is absent
    // instead of dereferencing null below.
    ASSERT_TRUE(first && show);
    EXPECT_EQ(first->Caption, QStringLiteral("Первый запуск программы"));
    EXPECT_EQ(show->Caption, QStringLiteral("Поиск сообщений"));
    EXPECT_STREQ(show->PDClass->className(), "TpdZelmarMessage");
    EXPECT_EQ(show->Revision, QStringLiteral("$Revision:1.0$"));
    const TFlowItem *send = TFlowUpdateFactory::Instance()->FindItem(QStringLiteral("SendOrg"));
    ASSERT_TRUE(send);
    EXPECT_EQ(send->Caption, QStringLiteral("Регистрация контрагента"));
    EXPECT_STREQ(send->PDClass->className(), "TpdOrg");
    EXPECT_TRUE(TFlowUpdateFactory::Instance()->Execute(QStringLiteral("ShowMessageProc"), {}, {}, {}, {}, {}, 0));
}

namespace {

// Organisations in states to send and not, a fake central web service and the settings.
class SendOrgTest : public ShellProcsTest
{
protected:
    // Builds four organisations that differ in state, city and GUID, then the constants SendOrg
    // reads, then the fake service. Organisations 10 and 11 can be sent, 12 is in a state outside
    // the list, and 13 has a listed state but no city.
    void SetUp() override
    {
        ShellProcsTest::SetUp();
        folder = files.filePath(QStringLiteral("exchange"));
        QDir().mkpath(folder);
        run({QStringLiteral("insert into country (country_id, name) values (1, 'Беларусь')"),
            QStringLiteral("insert into city (city_id, name) values (1, 'Минск')"),
            QStringLiteral("insert into flow_condition (flow_condition_id, tree_num, name, code) values (1, 22012, 'A', 'A')"),
            QStringLiteral("insert into flow_condition (flow_condition_id, tree_num, name, code) values (2, 22012, 'O''Neil', 'ON')"),
            QStringLiteral("insert into flow_condition (flow_condition_id, tree_num, name, code) values (3, 22012, 'C', 'C')"),
            QStringLiteral("insert into flow_condition (flow_condition_id, tree_num, name, code) "
                           "values (4, 22012, 'Зарегистрирован', 'REGISTERED')"),
            QStringLiteral("insert into org (org_id, name, kod, country_id, city_id, condition_id) "
                           "values (10, 'АЛЬФА', 'K10', 1, 1, 1)"),
            QStringLiteral("insert into org (org_id, name, kod, country_id, city_id, condition_id, fguid) "
                           "values (11, 'БЕТА', 'K11', 1, 1, 2, '{G-11}')"),
            QStringLiteral("insert into org (org_id, name, country_id, city_id, condition_id) values (12, 'ГАММА', 1, 1, 3)"),
            QStringLiteral("insert into org (org_id, name, country_id, condition_id) values (13, 'ДЕЛЬТА', 1, 1)"),
            QStringLiteral("insert into org_params (org_params_id, kod, name_rus, fl_close) values (1, 'UNN', 'УНП', 0)"),
            QStringLiteral("insert into org_params_values (org_params_values_id, org_params_id, org_id, fvalue) "
                           "values (1, 1, 10, '123')")});
        // The argument true gives this user a web service login; the test with the NOLOGIN user
        // passes false and expects nothing to be sent.
        user = webUser(true);
        SetConstValue(second, QStringLiteral("KG5"), QStringLiteral("k5"));
        // States are listed by name, not by code: O'Neil has the code ON. Its apostrophe also
        // checks that the name survives being used in a query.
        SetConstValue(second, QStringLiteral("SPRSTD_NSI_SEND"), QStringLiteral("A,O'Neil"));
        SetConstValue(second, QStringLiteral("SYS_DB_NUM"), QStringLiteral("7"));
        // Committed so that the constants written through the second session are visible to the
        // other one.
        second->Commit();
        // Only SetData is recorded and answered; another operation gets an answer without results.
        // The reply member is read at the time of the call, so a test may change it after SetUp.
        soap.setHandler([this](const FakeSoapCall &c) {
            FakeSoapAnswer a;
            if (c.operation == QLatin1String("SetData")) {
                sent << c;
                a.results << qMakePair(QStringLiteral("SetDataResult"), reply);
            }
            return a;
        });
    }
    // The column name is pasted into the query as it stands, so pass only literals. A NULL column
    // comes back as an empty string.
    QString orgText(int id, const QString &column)
    {
        return scalar(QStringLiteral("select ") + column + QStringLiteral(" from org where org_id = ")
            + QString::number(id))
            .toString();
    }
    // The XML document a sent call carried (its archive opened with the password).
    QByteArray payload(const FakeSoapCall &call)
    {
        const QString zip = files.filePath(QStringLiteral("got.zip"));
        QFile out(zip);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(Base64DecodeStr(call.parameters.value(QStringLiteral("data"))));
        // Closed before unpacking, so that the buffered bytes are on disk when the archive is
        // opened.
        out.close();
        const QString unpacked = files.filePath(QStringLiteral("got"));
        // The folder is emptied on each call; otherwise the file of an earlier payload would
        // remain and the count of one document below would fail.
        QDir(unpacked).removeRecursively();
        QDir().mkpath(unpacked);
        UnzipFiles(zip, unpacked, QStringLiteral("*.xml"), QStringLiteral("k5"));
        const QStringList names = QDir(unpacked).entryList({QStringLiteral("org_*.xml")}, QDir::Files);
        EXPECT_EQ(names.size(), 1);
        QFile xml(QDir(unpacked).filePath(names.value(0)));
        EXPECT_TRUE(xml.open(QIODevice::ReadOnly));
        return xml.readAll();
    }
    // A subfolder that does not exist gives an empty list, so a check for no archives also holds
    // when the folder was never created.
    QStringList zipsIn(const QString &sub)
    {
        return QDir(QDir(folder).filePath(sub)).entryList({QStringLiteral("*.zip")}, QDir::Files);
    }

    FakeSoapService soap {ServiceXmlNamespace()};
    QList<FakeSoapCall> sent;
    // The service's result for SetData. The text "true" means accepted; a test puts an error
    // document here to have the organisations rejected.
    QString reply = QStringLiteral("true");
    QString folder;
    TObjectID user;
};

} // namespace

TEST_F(SendOrgTest, AcceptedOrganisationsBecomeRegistered)
{
    // The result is true although one organisation was held back for its missing city: that
    // omission is reported in a message and does not fail the run.
    EXPECT_TRUE(SendOrg(soap.url(), folder, {}, {}, {}, 0));
    // Only the states A and O'Neil are sent; ДЕЛЬТА is held back by its missing city.
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[0].parameters.value(QStringLiteral("dataType")), QStringLiteral("ExpSpo"));
    EXPECT_EQ(sent[0].parameters.value(QStringLiteral("login")), QStringLiteral("web-login"));

    // Organisation 10 had no GUID in the table, so the one read here was created during sending.
    // It must be in the braced form, and the document must carry the same value.
    const QString guid = orgText(10, QStringLiteral("fguid"));
    EXPECT_TRUE(QUuid::fromString(guid).isNull() == false && guid.startsWith(QLatin1Char('{'))) << guid.toStdString();
    XmlDocumentPtr doc = XmlLoadFromText(payload(sent[0]));
    xmlNodePtr org = XmlFindOrAddChild(xmlDocGetRootElement(doc.get()), QStringLiteral("ORG"));
    // The name is the text of the ORG element itself, held by libxml2 in its first child node, so
    // that child has to exist before it is read below.
    ASSERT_TRUE(org && org->children);
    EXPECT_EQ(QString::fromUtf8(reinterpret_cast<const char *>(org->children->content)), QStringLiteral("АЛЬФА"));
    // The ID is the organisation's id followed by the database number from SYS_DB_NUM: 10 and 7
    // give "107".
    EXPECT_EQ(XmlGetAttribute(org, QStringLiteral("ID")), QStringLiteral("107"));
    EXPECT_EQ(XmlGetAttribute(org, QStringLiteral("GUID")), guid);
    EXPECT_EQ(XmlGetAttribute(org, QStringLiteral("KOD")), QStringLiteral("K10"));
    EXPECT_EQ(XmlGetAttribute(org, QStringLiteral("COUNTRY")), QStringLiteral("Беларусь"));
    EXPECT_EQ(XmlGetAttribute(org, QStringLiteral("CITY")), QStringLiteral("Минск"));
    EXPECT_EQ(XmlGetChildText(org, QStringLiteral("ORG_PARAMS/PARAM/NAME_ENG")), QStringLiteral("UNN"));
    EXPECT_EQ(XmlGetChildText(org, QStringLiteral("ORG_PARAMS/PARAM/NAME_RUS")), QStringLiteral("УНП"));
    EXPECT_EQ(XmlGetChildText(org, QStringLiteral("ORG_PARAMS/PARAM/P_VALUE")), QStringLiteral("123"));
    // The local name hides the session called second for the rest of this test. Organisation 11
    // already had a GUID, and sending must keep it.
    XmlDocumentPtr second = XmlLoadFromText(payload(sent[1]));
    EXPECT_EQ(XmlGetAttribute(XmlFindOrAddChild(xmlDocGetRootElement(second.get()), QStringLiteral("ORG")),
                  QStringLiteral("GUID")),
        QStringLiteral("{G-11}"));

    // State 4 is the one with the code REGISTERED. Only the two organisations accepted by the
    // service move to it; 12 and 13 keep the states they were inserted with.
    EXPECT_EQ(orgText(10, QStringLiteral("condition_id")), QStringLiteral("4"));
    EXPECT_EQ(orgText(11, QStringLiteral("condition_id")), QStringLiteral("4"));
    EXPECT_EQ(orgText(12, QStringLiteral("condition_id")), QStringLiteral("3"));
    EXPECT_EQ(orgText(13, QStringLiteral("condition_id")), QStringLiteral("1"));
    EXPECT_EQ(messagesOf(user),
        (QStringList {QStringLiteral("Изменение состояний организаций|Добавлено новое состояние \"true\"|0"),
            QStringLiteral("Ошибка отправки|Документ №ДЕЛЬТА\r\nНе указан город|1")}));
    // Accepted archives end up in Archive, and the working files, the XML documents and xml.zip,
    // are gone from the exchange folder itself.
    EXPECT_FALSE(zipsIn(QStringLiteral("Archive")).isEmpty());
    EXPECT_TRUE(zipsIn(QStringLiteral("Error")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("xml.zip"))));
    EXPECT_TRUE(QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
}

TEST_F(SendOrgTest, ARejectedOrganisationKeepsItsStateAndItsNewGuid)
{
    reply = QStringLiteral("<error><message text=\"Нет доступа\" code=\"5\"/></error>");
    // Both organisations are still tried: the rejection of the first does not stop the second, but
    // the run as a whole reports false.
    EXPECT_FALSE(SendOrg(soap.url(), folder, {}, {}, {}, 0));
    EXPECT_EQ(sent.size(), 2);
    EXPECT_EQ(orgText(10, QStringLiteral("condition_id")), QStringLiteral("1"));
    // The new GUID stays although the service refused the organisation, so a later attempt would
    // send the same identity again.
    EXPECT_FALSE(orgText(10, QStringLiteral("fguid")).isEmpty());
    EXPECT_TRUE(messagesOf(user).contains(QStringLiteral("Регистрация организаций|Ошибка Нет доступа|1")));
    EXPECT_FALSE(zipsIn(QStringLiteral("Error")).isEmpty());
    EXPECT_TRUE(zipsIn(QStringLiteral("Archive")).isEmpty());
}

// Three separate obstacles, each with its own way of reporting: an unreachable service shows a
// balloon and returns false, a missing constant leaves a message and throws EAbort, and a user
// without a web login just gets false.
TEST_F(SendOrgTest, NothingIsSentWithoutServiceLoginSettingsOrService)
{
    const QString dead = QStringLiteral("http://127.0.0.1:1/service");
    EXPECT_FALSE(SendOrg(dead, folder, {}, {}, {}, 0));
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons[0], (QStringList {QStringLiteral("Регистрация контрагента"),
                               QStringLiteral("Ошибка регистрации.\r\nWeb-сервис ") + dead
                                   + QStringLiteral(" в настоящий момент не доступен.\r\nПовторите попытку позже."),
                               QString::number(int(TBalloonIcon::Error))}));

    SetConstValue(second, QStringLiteral("KG5"), QString());
    second->Commit();
    second->ClearCaches();
    EXPECT_THROW(SendOrg(soap.url(), folder, {}, {}, {}, 0), EAbort);
    // Exactly one message in all, so the unreachable service before it left none; it was announced
    // by the balloon alone.
    EXPECT_EQ(messagesOf(user),
        QStringList {QStringLiteral("Регистрация организаций|Ошибка Не установлена константа \"Ключ1\"|1")});

    webUser(false, QStringLiteral("NOLOGIN"));
    EXPECT_FALSE(SendOrg(soap.url(), folder, {}, {}, {}, 0));
    EXPECT_TRUE(sent.isEmpty());
    // None of the three failed attempts got as far as giving the organisation a GUID.
    EXPECT_EQ(orgText(10, QStringLiteral("fguid")), QString());
}
