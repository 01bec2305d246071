// Web messages and the reference-book update from a fake exchange web service on 127.0.0.1,
// on a real Firebird database.
#include "web_fixture.h"

#include <flow/exchange/flow_service_xml.h>
#include <flow/scheduled/flow_web_nsi.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_log.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <functional>

using namespace zelmar::testing;

namespace {

// Answers the SOAP calls of the routines from plain string members. The handler reads them when a
// call arrives, so a test sets messages, book or confirmFault before it starts the routine and may
// change them between two runs. An empty confirmFault lets the confirmation succeed.
class WebServiceTest : public WebRoutinesTest
{
protected:
    void SetUp() override
    {
        WebRoutinesTest::SetUp();
        soap.setHandler([this](const FakeSoapCall &c) {
            FakeSoapAnswer a;
            if (c.operation == QLatin1String("GetData"))
                a.results << qMakePair(QStringLiteral("GetDataResult"), messages)
                          << qMakePair(QStringLiteral("transactNum"), QStringLiteral("5"));
            else if (c.operation == QLatin1String("ConfirmGetData"))
                a.fault = confirmFault;
            else if (c.operation == QLatin1String("SetData"))
                a.results << qMakePair(QStringLiteral("SetDataResult"), book);
            return a;
        });
        // The closing slash is part of the value, because file names are appended to it directly.
        folder = files.filePath(QStringLiteral("msgs")) + QLatin1Char('/');
        QDir().mkpath(folder);
    }
    // Leaves out recorded requests that name no operation, so that the tests can count the real
    // service calls exactly.
    QList<FakeSoapCall> calls() const
    {
        QList<FakeSoapCall> out;
        for (const FakeSoapCall &c : soap.calls)
            if (!c.operation.isEmpty())
                out << c;
        return out;
    }
    // With the default empty user the recipient comes from the constant
    // ZELMAR_MESSAGE_USER_GET_ID, which a test has to set first.
    int getMessages(TObjectID userId = TObjectID())
    {
        return GetWebMessages(soap.url(), folder, QString(), userId, TObjectID(), 0);
    }
    // Returns the message of an EFWError so that it can be compared as text. A call that does not
    // throw gives a marker string, which makes such a comparison fail readably; exceptions of
    // other types pass through to the test framework.
    QString failure(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const EFWError &e) {
            return e.message();
        }
        return QStringLiteral("<no failure>");
    }

    FakeSoapService soap {ServiceXmlNamespace()};
    QString messages;
    QString confirmFault;
    QString book;
    QString folder;
};

// The second message has no ICON_TYPE on purpose: it is expected to be stored with type 1, while
// the first keeps its 2.
const char *const TwoMessages =
    "<root><Messages ID=\"1\" MESSAGE_TYPE=\"Новости\" MESSAGE_TEXT=\"Обновление в пятницу\" ICON_TYPE=\"2\"/>"
    "<Messages ID=\"2\" MESSAGE_TYPE=\"Курсы\" MESSAGE_TEXT=\"Новые курсы\"/></root>";

TEST_F(WebServiceTest, MessagesArePostedConfirmedAndKept)
{
    const TObjectID user = webUser();
    // Two users are needed to tell the roles apart: one supplies the login for the service, the
    // other is named in the constant. The messages must reach the reader, and the login's owner
    // must get none.
    const TObjectID reader = addUser(QStringLiteral("READER"))->GetID();
    session->Commit();
    // The constant is written and committed on the second session, the one whose commit below also
    // makes the posted messages visible.
    SetConstValue(second, QStringLiteral("ZELMAR_MESSAGE_USER_GET_ID"), IDToStr(reader));
    second->Commit();
    messages = QString::fromUtf8(TwoMessages);
    EXPECT_TRUE(getMessages());
    second->Commit(); // the scheduled procedure commits a successful run
    EXPECT_EQ(messagesOf(reader), (QStringList {QStringLiteral("Новости|Обновление в пятницу|2"),
                                      QStringLiteral("Курсы|Новые курсы|1")}));
    const QList<FakeSoapCall> c = calls();
    // One call fetches and one confirms. The confirmation lists the IDs of the received messages
    // joined by commas, here "1,2", under a data type of its own.
    ASSERT_EQ(c.size(), 2);
    EXPECT_EQ(c.at(0).parameters.value(QStringLiteral("dataType")), QStringLiteral("GetMsgs"));
    EXPECT_EQ(c.at(0).parameters.value(QStringLiteral("login")), QStringLiteral("web-login"));
    EXPECT_EQ(c.at(0).parameters.value(QStringLiteral("password")), QStringLiteral("web-pass"));
    EXPECT_EQ(c.at(1).operation, QStringLiteral("ConfirmGetData"));
    EXPECT_EQ(c.at(1).parameters.value(QStringLiteral("data")), QStringLiteral("1,2"));
    EXPECT_EQ(c.at(1).parameters.value(QStringLiteral("dataType")), QStringLiteral("ConfGetMsgs"));
    // Only the beginning and the extension of the name are fixed, so the file is found by pattern.
    const QStringList kept = QDir(folder).entryList({QStringLiteral("ZelmarsMessage_*.xml")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(readFile(folder + kept.first()).contains("Обновление в пятницу"));
    EXPECT_TRUE(messagesOf(user).isEmpty());

    // A reply without messages confirms nothing and is still kept.
    soap.calls.clear();
    // The first copy is removed so that the single file counted at the end can only come from the
    // second run.
    QFile::remove(folder + kept.first());
    messages = QStringLiteral("<root/>");
    EXPECT_TRUE(getMessages());
    // Just the fetch: with no IDs to report, the confirming call is left out.
    EXPECT_EQ(calls().size(), 1);
    EXPECT_EQ(QDir(folder).entryList({QStringLiteral("ZelmarsMessage_*.xml")}, QDir::Files).size(), 1);
}

TEST_F(WebServiceTest, MessagesNeedLoginFolderAndRecipient)
{
    // A user without a service login ends the run with false before the service is contacted.
    webUser(false, QStringLiteral("NOLOGIN"));
    EXPECT_FALSE(getMessages());
    EXPECT_TRUE(calls().isEmpty());
    webUser();
    const QString missing = files.filePath(QStringLiteral("none/"));
    // The constant is still unset here as well, yet the message names the folder, so the folder is
    // checked first. The next call uses an existing folder and gets as far as the missing
    // constant. Both failures are thrown, and both come before the first service call.
    EXPECT_EQ(failure([&] { GetWebMessages(soap.url(), missing, QString(), TObjectID(), TObjectID(), 0); }),
        QStringLiteral("Директория ") + missing + QStringLiteral(" не существует"));
    EXPECT_EQ(failure([&] { getMessages(); }), QStringLiteral("Не задана константа ZELMAR_MESSAGE_USER_GET_ID"));
    EXPECT_TRUE(calls().isEmpty());
}

TEST_F(WebServiceTest, FailedRunKeepsNoneOfItsMessages)
{
    webUser();
    const TObjectID reader = addUser(QStringLiteral("READER"))->GetID();
    session->Commit();
    SetConstValue(second, QStringLiteral("ZELMAR_MESSAGE_USER_GET_ID"), IDToStr(reader));
    second->Commit();

    // A truncated reply: the notice holds the reply and the parser's reason.
    messages = QStringLiteral("<root><Messages ID=\"1\"");
    // A reply that cannot be parsed gives false and a balloon, not an exception, and the single
    // call counted below shows that nothing was confirmed.
    EXPECT_FALSE(getMessages());
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons.first().at(0), QStringLiteral("Получение Web-сообщений"));
    EXPECT_TRUE(balloons.first().at(1).startsWith(messages + QStringLiteral("\r\nОшибка")));
    // The line break and "Ошибка" take 8 characters after the reply, so a length of more than 10
    // beyond it means that further text follows the word.
    EXPECT_GT(balloons.first().at(1).size(), messages.size() + 10);
    EXPECT_EQ(balloons.first().at(2), QStringLiteral("3"));
    EXPECT_EQ(calls().size(), 1);

    // The confirmation fails after both messages were posted: the run leaves none behind, even
    // after the second session's next commit.
    balloons.clear();
    messages = QString::fromUtf8(TwoMessages);
    confirmFault = QStringLiteral("confirm refused");
    EXPECT_FALSE(getMessages());
    // If the failed run had left its inserts pending on the second session, this commit would make
    // them permanent and the next check would find them.
    second->Commit();
    EXPECT_TRUE(messagesOf(reader).isEmpty());
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_TRUE(balloons.first().at(1).contains(QLatin1String("confirm refused")));
}

class BookUpdateTest : public WebServiceTest
{
protected:
    void SetUp() override
    {
        WebServiceTest::SetUp();
        webUser();
        // The rows the update needs to find: two conditions, one known part of the world and one
        // country. In the tests an updated country ends up with condition 9502 and a newly
        // inserted one with 9501. The owner "OLD" makes it visible when the update writes an owner
        // of its own.
        run({QStringLiteral("insert into flow_condition (flow_condition_id, tree_num, name, type_condition, type_object) "
                            "values (9501, 0, 'Добавлен', 2, 2)"),
            QStringLiteral("insert into flow_condition (flow_condition_id, tree_num, name, type_condition, type_object) "
                           "values (9502, 0, 'Импортирован', 4, 2)"),
            QStringLiteral("insert into base_nsi (base_nsi_id, kod, name, table_name) "
                           "values (9601, 'Азия', 'Азия', 'SPRSTD_PART_OF_WORLD')"),
            QStringLiteral("insert into country (country_id, kod, name, owner) values (9701, 'BY', 'Беларусь', 'OLD')")});
    }
    // An empty recipient sends a failure notice to the balloons.
    int update() { return GetSprStdNsi(soap.url(), QString(), QStringLiteral("TpdCountry"), TObjectID(), TObjectID(), 0); }
    // The committed countries as "id|code|name|state|part of world code|its name|its list|owner".
    QStringList countries()
    {
        QStringList out;
        // Reads through a separate connection, so changes that were not committed do not show. The
        // left join keeps countries without a part of the world, with empty fields in their place,
        // and the order by code puts BY before KZ.
        QSqlDatabase db = s_db->connect(database());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("select c.country_id, c.kod, c.name, c.condition_id, b.kod, b.name, "
                                          "b.table_name, c.owner from country c left join base_nsi b "
                                          "on b.base_nsi_id = c.base_nsi_part_world_id order by c.kod")));
        while (q.next()) {
            QStringList row;
            for (int i = 0; i < 8; ++i)
                row << q.value(i).toString();
            out << row.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST_F(BookUpdateTest, KnownCodesAreUpdatedNewOnesInserted)
{
    // Three records cover three paths. BY exists and keeps its id 9701, while its unknown "Европа"
    // is added to the small list with the name also as code. KZ is new and uses the existing
    // "Азия". The record without a code is dropped, which leaves two rows.
    book = QStringLiteral("<NewDataSet><Table><Kod>BY</Kod><Name>Республика Беларусь</Name><NameLat>Belarus</NameLat>"
                          "<BaseNsiPartOfWorld>Европа</BaseNsiPartOfWorld></Table>"
                          "<Table><Kod>KZ</Kod><Name>Казахстан</Name><BaseNsiPartOfWorld>Азия</BaseNsiPartOfWorld></Table>"
                          "<Table><Name>без кода</Name></Table></NewDataSet>");
    EXPECT_TRUE(update());
    const QStringList rows = countries();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows.at(0).startsWith(QStringLiteral("9701|BY|Республика Беларусь|9502|Европа|Европа|SPRSTD_PART_OF_WORLD|")))
        << rows.at(0).toStdString();
    // The known small-list value is the same row.
    const QString kz = rows.at(1);
    // The id of an inserted row is not known in advance, so this row is checked by its parts
    // instead of from its start.
    EXPECT_TRUE(kz.contains(QStringLiteral("|KZ|Казахстан|")) && kz.contains(QStringLiteral("|9501|Азия|Азия|")))
        << kz.toStdString();
    EXPECT_EQ(scalar(QStringLiteral("select base_nsi_part_world_id from country where kod = 'KZ'")).toString(),
        QStringLiteral("9601"));
    const QList<FakeSoapCall> c = calls();
    ASSERT_EQ(c.size(), 1);
    EXPECT_EQ(c.first().parameters.value(QStringLiteral("data")), QStringLiteral("TpdCountry"));
    EXPECT_EQ(c.first().parameters.value(QStringLiteral("dataType")), QStringLiteral("Dict"));
    EXPECT_TRUE(progress.contains(QStringLiteral("Обновление справочника Страны|33|1")));
    // The last report has an empty title and zeros, so no progress is left showing after the run.
    EXPECT_EQ(progress.last(), QStringLiteral("|0|0"));
    EXPECT_EQ(scalar(QStringLiteral("select name_lat from country where kod = 'BY'")).toString(), QStringLiteral("Belarus"));
    EXPECT_TRUE(balloons.isEmpty());
    // The reply's copy lies beside the program's logs.
    EXPECT_EQ(readFile(programFolder() + QStringLiteral("/TEXT.xml")), book.toUtf8());
}

TEST_F(BookUpdateTest, ServiceNamesNoIdOwnerOrPath)
{
    // The refused elements surround a valid code and name. The code still finds row 9701, whatever
    // ID the reply gives, and the new name is stored, so a refused element costs only itself and
    // not the record.
    book = QStringLiteral("<NewDataSet><Table><ID>1</ID><Kod>BY</Kod><Owner>HACKER</Owner><Owner.Name>x</Owner.Name>"
                          "<Currency.Kod>ZZZ</Currency.Kod><KM>2,5</KM><Name>Беларусь 2</Name></Table></NewDataSet>");
    EXPECT_TRUE(update());
    const QStringList rows = countries();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_TRUE(rows.first().startsWith(QStringLiteral("9701|BY|Беларусь 2|9502|")));
    // The owner is set by the run: it is neither the reply's value nor the earlier "OLD".
    EXPECT_TRUE(rows.first().endsWith(QStringLiteral("|SECOND"))) << rows.first().toStdString();
    const QString log = readLog(QStringLiteral("errors.log"));
    // Each skipped element leaves a log line with its name, including the dotted paths and KM.
    for (const char *name : {"ID", "Owner", "Owner.Name", "Currency.Kod", "KM"})
        EXPECT_TRUE(log.contains(QStringLiteral("элемент ") + QLatin1String(name) + QStringLiteral(" для TpdCountry пропущен")))
            << name;
}

TEST_F(BookUpdateTest, ErrorsRollBackSilently)
{
    // "error" anywhere in the reply, even inside data.
    book = QStringLiteral("<NewDataSet><Table><Kod>BY</Kod><Name>error-free</Name></Table></NewDataSet>");
    // The word inside a country's name is enough to stop the update. It ends in EAbort without a
    // balloon, and the old name stays.
    EXPECT_THROW(update(), EAbort);
    EXPECT_TRUE(countries().first().contains(QStringLiteral("|Беларусь|")));
    EXPECT_TRUE(balloons.isEmpty());
    // A copy of the reply that cannot be written does not fail the update.
    QDir().mkpath(programFolder() + QStringLiteral("/TEXT.xml"));
    const TempFolder fallback;
    const QString oldFallback = LogFallbackFolder();
    SetLogFallbackFolder(fallback.path());
    QDir().mkpath(fallback.filePath(QStringLiteral("TEXT.xml")));
    book = QStringLiteral("<NewDataSet><Table><Kod>BY</Kod><Name>Беларусь 3</Name></Table></NewDataSet>");
    EXPECT_TRUE(update());
    // Put back before the end of the test, because the temporary folder does not outlive it.
    SetLogFallbackFolder(oldFallback);
    EXPECT_TRUE(countries().first().contains(QStringLiteral("|Беларусь 3|")));
    EXPECT_TRUE(readLog(QStringLiteral("errors.log")).contains(QLatin1String("TEXT.xml")));

    const QString closed = QStringLiteral("http://127.0.0.1:1/service");
    EXPECT_FALSE(GetSprStdNsi(closed, QString(), QStringLiteral("TpdCountry"), TObjectID(), TObjectID(), 0));
    // An unreachable service is reported to the user and gives false, unlike the EAbort above.
    // Comparing the whole list also shows that the earlier runs in this test added no balloon.
    EXPECT_EQ(balloons, (QList<QStringList> {{QStringLiteral("Обновление справочников"),
                            QStringLiteral("Ошибка обновления.") + closed
                                + QStringLiteral("\r\nWeb-сервис в настоящий момент не доступен.\r\n"
                                                 "Повторите попытку позже."),
                            QStringLiteral("3")}}));
    webUser(false, QStringLiteral("NOLOGIN"));
    EXPECT_FALSE(update());
}

} // namespace
