// The exchange over the central web service: sending and fetching exchange files against a
// fake SOAP service on 127.0.0.1, on real Firebird databases.
#include "exchange_fixture.h"

#include <flow/exchange/flow_mail_export.h>
#include <flow/exchange/flow_service_xml.h>
#include <flow/flow_factory.h>
#include <flow/scheduled/flow_update_procs.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/sql/sd_kinds.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>
#include <testing/fake_http.h>
#include <testing/fake_smtp.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

using namespace zelmar::testing;

namespace {

// The argument-less configure() stores this one key as both KG5 and XV9, so an archive packed for
// sending also opens on receiving. Tests that need two installations or a wrong password pass
// other keys.
const char *const ServiceSendKey = "k-send";
// A distinctive text, so that a search of SQL statements and balloons for it finds a leak and not
// a chance match.
const char *const ServicePassword = "s3cret-pass";

// Runs the real exchange functions against a fake service that lives in the fixture. answer()
// plays the service: SetData appends the archive to waiting and GetData takes the first one off,
// so what SendXml sends is what a later LoadObjectFromXml receives. Tests steer the service
// through setReply, countText and stall, or fill waiting themselves, and read the outcome from
// soap.calls, balloons, the folders and the database. Settings must be in place, usually through
// configure(), before a call.
class ServiceXmlTest : public ExchangeTest
{
protected:
    // The base set-up comes first because files and session are used right after it. The user is
    // saved and committed before it becomes the current one, since the login and password of the
    // SOAP calls are expected to be this user's.
    void SetUp() override
    {
        ExchangeTest::SetUp();
        work = files.filePath(QStringLiteral("work"));
        arch = files.filePath(QStringLiteral("arch"));
        QDir().mkpath(work);
        QDir().mkpath(arch);
        TpdUserGroup *user = addUser(QStringLiteral("SVC"));
        user->SetServerLogin(QStringLiteral("svc-login"));
        user->SetServerPass(QLatin1String(ServicePassword));
        user->Save();
        session->Commit();
        // ConstantsCurrentUserID() gives a reference to a global value, so the old user is kept
        // here for TearDown to put back.
        oldUser = ConstantsCurrentUserID();
        ConstantsCurrentUserID() = user->GetID();
        // Replaces the tray pop-up by a recorder. Each balloon becomes three strings: title, text
        // and icon number. In the expectations below "1" goes with success and "3" with failure.
        oldNotifier = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon icon, int) {
            balloons << QStringList {title, text, QString::number(int(icon))};
        });
        soap.setHandler([this](const FakeSoapCall &c) { return answer(c); });
    }
    void TearDown() override
    {
        // The recorder captured this, so it has to be unhooked before the fixture is destroyed, or
        // a later notice would write into a dead object.
        SetTrayHintNotifier(oldNotifier);
        ConstantsCurrentUserID() = oldUser;
        ExchangeTest::TearDown();
    }
    // The archive folder, the sending and the receiving password; an empty value is no setting.
    void configure(const QString &archive, const QString &kg5, const QString &xv9)
    {
        // Written on session and committed, so that other connections can see the values too. Some
        // tests instead set a constant on second without a commit, and the very next call already
        // obeys it.
        SetConstValue(session, QStringLiteral("XML_ARHIV"), archive);
        SetConstValue(session, QStringLiteral("KG5"), kg5);
        SetConstValue(session, QStringLiteral("XV9"), xv9);
        session->Commit();
    }
    void configure() { configure(arch, QLatin1String(ServiceSendKey), QLatin1String(ServiceSendKey)); }

    // Builds the reply to one call. GetData serves two requests, told apart by dataType:
    // GetRprtsCount returns countText, and anything else hands out the next archive. An operation
    // not listed here gets a reply without results.
    FakeSoapAnswer answer(const FakeSoapCall &c)
    {
        FakeSoapAnswer a;
        a.stall = stall;
        const QString type = c.parameters.value(QStringLiteral("dataType"));
        if (c.operation == QLatin1String("SetData")) {
            // The counter is raised before use, so with the start value 40 the first archive sent
            // gets number "41".
            waiting << qMakePair(c.parameters.value(QStringLiteral("data")), QString::number(++transaction));
            a.results << qMakePair(QStringLiteral("SetDataResult"), setReply);
        } else if (c.operation == QLatin1String("GetData") && type == QLatin1String("GetRprtsCount")) {
            a.results << qMakePair(QStringLiteral("GetDataResult"), countText);
        } else if (c.operation == QLatin1String("GetData")) {
            // An empty queue answers with an empty archive and an empty number, which is how a
            // load learns that nothing more is waiting. The archive leaves the queue here and not
            // at ConfirmGetData, so an unconfirmed one is not offered again.
            const auto next = waiting.isEmpty() ? QPair<QString, QString>() : waiting.takeFirst();
            a.results << qMakePair(QStringLiteral("GetDataResult"), next.first)
                      << qMakePair(QStringLiteral("transactNum"), next.second);
        } else if (c.operation == QLatin1String("ConfirmGetData")) {
            // The confirmation changes nothing in waiting; tests check it through the recorded
            // calls.
            a.results << qMakePair(QStringLiteral("ConfirmGetDataResult"), QStringLiteral("OK"));
        }
        return a;
    }
    // The SOAP calls, without the reachability checks.
    QList<FakeSoapCall> soapCalls() const
    {
        // Reachability checks are recorded with an empty operation. A test that wants to prove
        // there was no traffic at all must therefore look at soap.calls and not at this list.
        QList<FakeSoapCall> out;
        for (const FakeSoapCall &c : soap.calls)
            if (!c.operation.isEmpty())
                out << c;
        return out;
    }
    static QString org(int id, const QString &kod)
    {
        // The second arg() fills both places of %2, so kod "100" gives the code 100 and the name
        // N100.
        return QStringLiteral("<EX_ORG><ID>%1</ID><KOD CHECKING=\"true\">%2</KOD><NAME><![CDATA[N%2]]></NAME></EX_ORG>")
            .arg(id)
            .arg(kod);
    }
    // An exchange file of sender S9 with two organisations and one document.
    static QByteArray exchangeFile(int base)
    {
        // The two arg() calls at the end bind only to the last literal, not to the whole sum. For
        // base 100 the file holds organisations 100 and 101 and document 105, which refers to
        // organisation 100 and has the note d100. Bases 100 apart keep the ids of several files
        // from colliding.
        return (QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><file><caption/><num>3</num>"
                               "<senderName>A</senderName><sender>S9</sender><recipient>R7</recipient>"
                               "<dat>15.12.2026</dat><senderorg>Орг</senderorg><senderpdr>Офис 1</senderpdr>"
                               "<senderadress>Минск</senderadress><sendermolname>Иванов</sendermolname><body><NSI>")
            + org(base, QString::number(base)) + org(base + 1, QString::number(base + 1))
            + QStringLiteral("</NSI><DOC><EX_DOC><ID>%1</ID><EX_ORG_ID TABLE=\"EX_ORG\">%2</EX_ORG_ID><NOTE>d%2</NOTE>"
                             "</EX_DOC></DOC></body></file>")
                  .arg(base + 5)
                  .arg(base))
            .toUtf8();
    }
    QString put(const QString &folder, const QString &name, const QByteArray &content)
    {
        // Overwrites a file of the same name. The content is on disk when the path is returned,
        // because the QFile closes as it goes out of scope, so the caller can zip or load it at
        // once.
        const QString path = folder + QLatin1Char('/') + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    // A waiting archive of the files, zipped with the password, Base64 as the service sends it.
    QString archiveOf(const QList<QPair<QString, QByteArray>> &entries, const QString &password)
    {
        // The entries and the zip are needed only until the zip has been read back; what leaves
        // the function is the Base64 text, ready to go into waiting.
        TempFolder tmp;
        QStringList paths;
        for (const auto &[name, content] : entries)
            paths << put(tmp.path(), name, content);
        const QString zip = tmp.filePath(QStringLiteral("a.zip"));
        ZipFileList(zip, paths, password);
        QFile f(zip);
        f.open(QIODevice::ReadOnly);
        return Base64EncodeStr(f.readAll());
    }
    QStringList xmlIn(const QString &folder) const
    {
        // There is no filter on the extension, so leftovers such as b.bad or a zip appear in the
        // list as well, and an empty result means that the folder holds no files. Sorting by name
        // makes the list comparable with a fixed one.
        return QDir(folder).entryList(QDir::Files, QDir::Name);
    }
    // Counts the whole table, so the expected numbers are totals for the test so far and not the
    // increase of the last call.
    int committedOrgs() { return scalar(QStringLiteral("select count(*) from ex_org")).toInt(); }

    FakeSoapService soap {ServiceXmlNamespace()};
    // Archives in Base64 with their transaction numbers, served first in, first out.
    QList<QPair<QString, QString>> waiting;
    // The result text of SetData. SendXml succeeds on "OK"; the other texts tried below make it
    // fail and are passed on to the user.
    QString setReply = QStringLiteral("OK");
    QString countText;
    // Copied into each answer; set, it makes the service hang so that the client's time-out has to
    // end the call.
    bool stall = false;
    int transaction = 40;
    QString work;
    QString arch;
    TObjectID oldUser;
    TTrayHintNotifier oldNotifier;
    // The notices in the order they came. Tests with several rounds clear the list before each
    // one.
    QList<QStringList> balloons;
};

// Follows a batch through all its traces: the SOAP call, the archive in it, the emptied folder,
// the kept copy, the balloon and the log. With two files the numbers from their names are joined
// by a space ("7 8") and the names of the kept archive by two underscores.
TEST_F(ServiceXmlTest, SendXmlSendsTheFilesAsOneArchive)
{
    configure();
    const struct
    {
        QStringList names;
        const char *numbers;
        const char *kept;
    } cases[] = {{{"ExportDocToXml_7_ORG1.xml"}, "7", "ExportDocToXml_7_ORG1.zip"},
        {{"ExportDocToXml_7_ORG1.xml", "ExportDocToXml_8_ORG1.xml"}, "7 8",
            "ExportDocToXml_7_ORG1__ExportDocToXml_8_ORG1.zip"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.numbers);
        // The calls and balloons of the previous round are still in the fixture and would break
        // the counts below.
        soap.calls.clear();
        balloons.clear();
        for (const QString &name : c.names)
            put(work, name, "<file>" + name.toUtf8() + "</file>");
        EXPECT_TRUE(SendXml(soap.url(), work, QString(), TObjectID(), TObjectID(), 0));
        const QList<FakeSoapCall> calls = soapCalls();
        // An ASSERT and not an EXPECT, because first() on an empty list is undefined.
        ASSERT_EQ(calls.size(), 1);
        const FakeSoapCall &call = calls.first();
        EXPECT_EQ(call.operation, QStringLiteral("SetData"));
        // The header value is the action URI in double quotes, as SOAP 1.1 has it.
        EXPECT_EQ(call.soapAction, '"' + (ServiceXmlNamespace() + QStringLiteral("/SetData")).toUtf8() + '"');
        EXPECT_TRUE(call.contentType.contains("utf-8"));
        EXPECT_EQ(call.parameters.value(QStringLiteral("login")), QStringLiteral("svc-login"));
        EXPECT_EQ(call.parameters.value(QStringLiteral("password")), QLatin1String(ServicePassword));
        EXPECT_EQ(call.parameters.value(QStringLiteral("transactNum")), QLatin1String(c.numbers));
        // The recipient is not passed to SendXml; it is the last part of the file name, ORG1 in
        // ExportDocToXml_7_ORG1.xml.
        EXPECT_EQ(call.parameters.value(QStringLiteral("recipient")), QStringLiteral("ORG1"));
        EXPECT_EQ(call.parameters.value(QStringLiteral("dataType")), QStringLiteral("SetRprts"));
        // The archive the service got holds the files under the sending password.
        TempFolder got;
        // The zip is written into the folder it is then unpacked to, so the listing is limited to
        // *.xml to leave got.zip out.
        const QString zip = put(got.path(), QStringLiteral("got.zip"),
            Base64DecodeStr(call.parameters.value(QStringLiteral("data"))));
        UnzipFiles(zip, got.path(), QStringLiteral("*.xml"), QLatin1String(ServiceSendKey));
        EXPECT_EQ(QDir(got.path()).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name), c.names);
        EXPECT_TRUE(xmlIn(work).isEmpty()); // the files and xml.zip are gone
        EXPECT_TRUE(QFileInfo::exists(arch + QLatin1Char('/') + QLatin1String(c.kept)));
        EXPECT_EQ(balloons,
            (QList<QStringList> {{"Отправка документов на Web-сервис", "Документы успешно отправлены", "1"}}));
        // The log row is looked up by the full path of the kept archive, so this also proves that
        // the path was logged exactly as the file is named.
        EXPECT_EQ(scalar(QStringLiteral("select description from flow_export_log where file_path = '") + arch
                          + QLatin1Char('/') + QLatin1String(c.kept) + QLatin1Char('\''))
                      .toString(),
            QStringLiteral("Отправка документов на Web-сервис.Документы успешно отправлены."));
    }
}

// Two kinds of refusal. A name that does not fit is found before anything is sent: the second file
// addresses ORG2 while the batch began with ORG1, or the name has a part too many. An error reply
// comes only after the archive has been sent. Either way the files must stay in the folder for
// another attempt.
TEST_F(ServiceXmlTest, SendXmlRefusesAndKeepsTheFiles)
{
    configure();
    const struct
    {
        QStringList names;
        const char *reply;
        const char *failing; // the file named in the error, or the reply's text
    } cases[] = {{{"ExportDocToXml_7_ORG1.xml", "ExportDocToXml_8_ORG2.xml"}, "OK", "ExportDocToXml_8_ORG2.xml"},
        {{"ExportDocToXml_7_ORG1_X.xml"}, "OK", "ExportDocToXml_7_ORG1_X.xml"},
        {{"ExportDocToXml_7_ORG1.xml"}, "<error><message text=\"busy\" code=\"3\"/></error>", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.names.join(',').toStdString());
        // A refused round leaves its files behind, so the folder is rebuilt or the next batch
        // would include them.
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        soap.calls.clear();
        balloons.clear();
        setReply = QString::fromUtf8(c.reply);
        for (const QString &name : c.names)
            put(work, name, "<file/>");
        EXPECT_FALSE(SendXml(soap.url(), work, QString(), TObjectID(), TObjectID(), 0));
        // The exact list also proves that no temporary zip is left beside the files.
        EXPECT_EQ(xmlIn(work), c.names);
        // A set failing means a bad name and therefore no SOAP call; nullptr means that the
        // archive went out and the service refused it.
        EXPECT_EQ(soapCalls().size(), c.failing ? 0 : 1);
        const QString message = c.failing ? QStringLiteral("Неверное имя файла ") + work + QLatin1Char('/')
                + QLatin1String(c.failing)
                                          : setReply;
        EXPECT_EQ(balloons, (QList<QStringList> {{"Отправка документов на Web-сервис",
                                QStringLiteral("Ошибка отправления документов. ") + message, "3"}}));
        // The archive folder receives a copy only after a successful send.
        EXPECT_TRUE(QDir(arch).entryList(QDir::Files).isEmpty());
    }
    // Checked after the loop, so it covers all the cases together: a failed send leaves no row in
    // the export log.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from flow_export_log")).toInt(), 0);
}

// First a missing key, reported under its display name "Ключ1" for KG5, then a service that cannot
// be reached. Both return false with a balloon, and the file stays.
TEST_F(ServiceXmlTest, SendXmlChecksItsSettingsAndTheService)
{
    configure(arch, QString(), QString());
    put(work, QStringLiteral("ExportDocToXml_7_ORG1.xml"), "<file/>");
    EXPECT_FALSE(SendXml(soap.url(), work, QString(), TObjectID(), TObjectID(), 0));
    EXPECT_EQ(balloons, (QList<QStringList> {{"Отправка документов на Web-сервис",
                            "Ошибка отправления документов. Не установлена константа \"Ключ1\"", "3"}}));
    // The raw list is checked here: without the key there is not even a reachability check.
    EXPECT_TRUE(soap.calls.isEmpty());

    // An unreachable service: the balloon, whatever the recipient.
    SetConstValue(second, QStringLiteral("KG5"), QLatin1String(ServiceSendKey));
    TpdUserGroup *other = addUser(QStringLiteral("OTHER1"));
    session->Commit();
    balloons.clear();
    // Nothing is expected to listen on port 1 of the local machine, so the connection fails
    // without a network.
    const QString dead = QStringLiteral("http://127.0.0.1:1/service");
    // A recipient is given, yet the notice comes as a balloon, unlike the result of a completed
    // send, which goes to the recipient's messages.
    EXPECT_FALSE(SendXml(dead, work, QString(), other->GetID(), TObjectID(), 0));
    EXPECT_EQ(balloons, (QList<QStringList> {{"Экспорт данных",
                            QStringLiteral("Ошибка.") + dead
                                + QStringLiteral("\r\nWeb-сервис в настоящий момент не доступен.\r\nПовторите попытку позже."),
                            "3"}}));
    EXPECT_EQ(xmlIn(work), QStringList {"ExportDocToXml_7_ORG1.xml"});
}

// With a recipient the outcome is stored as a message and no balloon appears. The SQL statements
// of a successful and a failing send are collected and searched for the login and the password.
TEST_F(ServiceXmlTest, SendXmlTellsTheRecipientAndNeverShowsTheCredentials)
{
    configure();
    TpdUserGroup *other = addUser(QStringLiteral("OTHER2"));
    session->Commit();
    put(work, QStringLiteral("ExportDocToXml_7_ORG1.xml"), "<file/>");
    const QStringList statements
        = statementsDuring([&] { EXPECT_TRUE(SendXml(soap.url(), work, QString(), other->GetID(), TObjectID(), 0)); });
    EXPECT_TRUE(balloons.isEmpty());
    // The gtype 0 marks a success; a failed load below stores 1. The id is printed with 'f' and no
    // decimals, as a large number could otherwise come out in exponent form and not suit the
    // query.
    EXPECT_EQ(scalar(QStringLiteral("select m.content || '|' || m.gtype from zelmar_message m join zelmar_message_recipient r "
                                 "on r.zelmar_message_id = m.zelmar_message_id where r.user_recipient_id = ")
                      + QString::number(other->GetID().toDouble(), 'f', 0))
                  .toString(),
        QStringLiteral("Документы успешно отправлены.|0"));
    // A refused archive: the error text carries the reply, not the credentials.
    put(work, QStringLiteral("ExportDocToXml_9_ORG1.xml"), "<file/>");
    setReply = QStringLiteral("error: refused");
    // This send names no recipient, so its error goes to a balloon, which gives the last loop
    // something to search.
    const QStringList failing
        = statementsDuring([&] { EXPECT_FALSE(SendXml(soap.url(), work, QString(), TObjectID(), TObjectID(), 0)); });
    for (const QString &text : statements + failing)
        EXPECT_FALSE(text.contains(QLatin1String(ServicePassword)) || text.contains(QLatin1String("svc-login")))
            << text.toStdString();
    for (const QStringList &b : balloons)
        EXPECT_FALSE(b.join('|').contains(QLatin1String(ServicePassword)));
}

// The whole successful path of one received archive: fetch, import, confirm, ask again, then the
// kept archive, the log, the balloon and the mail.
TEST_F(ServiceXmlTest, LoadObjectFromXmlImportsAWaitingArchive)
{
    configure();
    FakeSmtpServer smtp;
    // The mail settings are a stored record which the load is given by id, so they are saved and
    // committed first. The port is that of the fake SMTP server.
    TpdFlowMailExport mail(second);
    mail.SetAddress(QStringLiteral("office@zelmar.test"));
    mail.SetSmtpHost(QStringLiteral("127.0.0.1"));
    mail.SetSmtpPort(smtp.port());
    mail.SetFromMail(QStringLiteral("robot@zelmar.test"));
    mail.SetSubject(QStringLiteral("Импорт"));
    mail.SetTimeOut(10);
    mail.Save();
    second->Commit();
    // Put into the queue directly, so the number is chosen here; "41" comes back in the
    // confirmation and in the name xml_41.zip.
    waiting << qMakePair(archiveOf({{QStringLiteral("ExportDocToXml_3_R7.xml"), exchangeFile(100)}},
                             QLatin1String(ServiceSendKey)),
        QStringLiteral("41"));
    // The last argument is 0, so the mail is sent on success too; with 1 only a failure is mailed.
    EXPECT_TRUE(LoadObjectFromXml(soap.url(), work, QString(), TObjectID(), mail.GetID(), 0));

    const QList<FakeSoapCall> calls = soapCalls();
    ASSERT_EQ(calls.size(), 3); // the archive, its confirmation, then nothing more waiting
    EXPECT_EQ(calls.at(0).parameters.value(QStringLiteral("dataType")), QStringLiteral("GetRprts"));
    EXPECT_EQ(calls.at(1).operation, QStringLiteral("ConfirmGetData"));
    // The confirmation carries the transactNum of the GetData reply in its data parameter.
    EXPECT_EQ(calls.at(1).parameters.value(QStringLiteral("data")), QStringLiteral("41"));
    EXPECT_EQ(calls.at(1).parameters.value(QStringLiteral("dataType")), QStringLiteral("ConfGetRprts"));
    EXPECT_EQ(calls.at(2).operation, QStringLiteral("GetData"));
    // Two organisations and one document, as exchangeFile(100) holds; the balloon below must
    // report the same numbers.
    EXPECT_EQ(committedOrgs(), 2);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from ex_doc")).toInt(), 1);
    EXPECT_TRUE(xmlIn(work).isEmpty());
    // The round's archive now holds the annotated copy under the last 23 characters of its name.
    const QString roundArchive = arch + QStringLiteral("/xml_41.zip");
    EXPECT_EQ(xmlIn(arch), QStringList {"xml_41.zip"});
    TempFolder back;
    // Opens with the receiving key, so the kept archive is still protected after the original file
    // has been replaced by the annotated copy.
    UnzipFiles(roundArchive, back.path(), QStringLiteral("*.xml"), QLatin1String(ServiceSendKey));
    const QStringList copies = QDir(back.path()).entryList(QDir::Files);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(copies.first().size(), 23);
    EXPECT_TRUE(copies.first().endsWith(QLatin1String("_0.xml")));
    QFile copy(back.filePath(copies.first()));
    copy.open(QIODevice::ReadOnly);
    // IMP_STATUS is not in the file that was sent, so finding it shows that the copy was written
    // by the import.
    EXPECT_TRUE(copy.readAll().contains("IMP_STATUS"));
    EXPECT_EQ(scalar(QStringLiteral("select file_path from flow_import_log where description = "
                                                            "'Получение XML-документов от Web-сервиса.'"))
                  .toString(),
        roundArchive);
    EXPECT_EQ(balloons, (QList<QStringList> {{"Импорт данных",
                            "Процедура завершена успешно.\r\nВсего импортировано НСИ: 2 Документов: 1\r\n"
                            "Подробная информация содержиться в логе импорта",
                            "1"}}));
    const QString transcript = QString::fromStdString(smtp.transcript());
    EXPECT_EQ(smtp.messages(), 1);
    EXPECT_TRUE(transcript.contains(QLatin1String("RCPT TO:<office@zelmar.test>")));
}

// XML files already lying in the folder are imported as well, without any archive from the
// service. Each has its own transaction, so a broken one does not undo those before it.
TEST_F(ServiceXmlTest, LoadObjectFromXmlImportsFilesOfTheFolderOneTransactionEach)
{
    configure();
    EXPECT_FALSE(LoadObjectFromXml(soap.url(), work, QString(), TObjectID(), TObjectID(), 0));
    EXPECT_EQ(soapCalls().size(), 1); // nothing at all: one call, false
    EXPECT_TRUE(balloons.isEmpty());

    soap.calls.clear();
    put(work, QStringLiteral("a.xml"), exchangeFile(200));
    // The first 200 bytes end inside the header, before the body element, so the file is not
    // well-formed XML and none of its organisations can be read.
    put(work, QStringLiteral("b.xml"), exchangeFile(300).left(200));
    EXPECT_FALSE(LoadObjectFromXml(soap.url(), work, QString(), TObjectID(), TObjectID(), 0));
    // The imported file is gone, and the failed one is renamed to .bad so that the next load does
    // not pick it up again.
    EXPECT_EQ(xmlIn(work), QStringList {"b.bad"});
    EXPECT_EQ(committedOrgs(), 2); // the first file stays imported
    // The second file would have brought the ids 300, 301 and 305; none of them may be left in the
    // id table.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from sys_export_from where id_from >= 300"))
                  .toInt(),
        0);
    // One notice for the whole round, and it is the error, although the first file was imported.
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons.first().at(0), QStringLiteral("Импорт данных"));
    EXPECT_TRUE(balloons.first().at(1).startsWith(QStringLiteral("Ошибка импорта их XML.\r\n")));
    EXPECT_EQ(balloons.first().at(2), QStringLiteral("3"));
}

// Runs a good and then a broken file with the only-errors flag set. The recipient gets a message
// for both, the mail server only the second.
TEST_F(ServiceXmlTest, LoadObjectFromXmlTellsTheRecipientAndMailsOnlyErrors)
{
    configure();
    TpdUserGroup *user = addUser(QStringLiteral("RECEIVER"));
    session->Commit();
    FakeSmtpServer smtp;
    TpdFlowMailExport mail(second);
    mail.SetAddress(QStringLiteral("office@zelmar.test"));
    mail.SetSmtpHost(QStringLiteral("127.0.0.1"));
    mail.SetSmtpPort(smtp.port());
    mail.SetFromMail(QStringLiteral("robot@zelmar.test"));
    mail.SetTimeOut(10);
    mail.Save();
    second->Commit();
    // Joins the type and the first 12 characters of each message, enough to tell the texts apart:
    // "Процедура завершена" becomes "0:Процедура за".
    const auto messages = [&] {
        return scalar(QStringLiteral("select list(m.gtype || ':' || substring(m.content from 1 for 12), '|') "
                                     "from zelmar_message m join zelmar_message_recipient r "
                                     "on r.zelmar_message_id = m.zelmar_message_id where r.user_recipient_id = ")
            + QString::number(user->GetID().toDouble(), 'f', 0))
            .toString();
    };
    // Success with only-errors: the user's message, no mail.
    put(work, QStringLiteral("a.xml"), exchangeFile(800));
    EXPECT_TRUE(LoadObjectFromXml(soap.url(), work, QString(), user->GetID(), mail.GetID(), 1));
    EXPECT_EQ(messages(), QStringLiteral("0:Процедура за"));
    // A failure: the error message and the mail, whatever the flag.
    put(work, QStringLiteral("b.xml"), "<file><body>");
    EXPECT_FALSE(LoadObjectFromXml(soap.url(), work, QString(), user->GetID(), mail.GetID(), 1));
    EXPECT_EQ(messages(), QStringLiteral("0:Процедура за|1:Ошибка импор"));
    EXPECT_TRUE(balloons.isEmpty());
    EXPECT_TRUE(QString::fromStdString(smtp.transcript()).contains(QLatin1String("RCPT TO:<office@zelmar.test>")));
    // One mail after two loads: the success before it sent none.
    EXPECT_EQ(smtp.messages(), 1);
    EXPECT_EQ(xmlIn(work), QStringList {"b.bad"});
}

// Feeds one unusable archive per round and expects the same outcome each time: false, nothing
// imported, no XML left in the folder and one balloon with a reason. Archives over a limit or with
// an unusable number must also stay unconfirmed.
TEST_F(ServiceXmlTest, LoadObjectFromXmlRefusesBadArchives)
{
    configure();
    const QByteArray good = exchangeFile(400);
    const QString valid = archiveOf({{QStringLiteral("x.xml"), good}}, QLatin1String(ServiceSendKey));
    TempFolder raw;
    const QString evilZip = raw.filePath(QStringLiteral("evil.zip"));
    {
        // Built with QuaZip directly because archiveOf() takes its entries from real files in a
        // folder, and this entry needs a name that climbs out of it.
        QuaZip zip(evilZip);
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        QuaZipFile out(&zip);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("../evil.xml"))));
        out.write(good);
        out.close();
        zip.close();
    }
    QFile evilFile(evilZip);
    evilFile.open(QIODevice::ReadOnly);
    QByteArray damaged = Base64DecodeStr(valid);
    // XOR with 0x55 is sure to change the byte. The result is encoded again afterwards, so the
    // Base64 is valid and the fault lies in the zip alone.
    damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 0x55);
    // The bytes stay UTF-8 despite the variable's name; only the declaration is changed to an
    // encoding that does not exist.
    QByteArray cp1251 = good;
    cp1251.replace("encoding=\"utf-8\"", "encoding=\"x-unknown-enc\"");
    // letters that do not compress, so that the reply grows with them
    QByteArray noise(4000, ' ');
    // A fixed seed gives the same letters on every run; the unsigned arithmetic simply wraps
    // around.
    quint32 seed = 12345;
    for (char &ch : noise)
        ch = char('a' + (seed = seed * 1103515245u + 12345u) % 26);
    const QString bigger = archiveOf({{QStringLiteral("x.xml"), good + noise}}, QLatin1String(ServiceSendKey));
    // The cases fill the fields in order and leave the rest at their defaults. A false unconfirmed
    // means only that the confirmation is not checked, not that one is required.
    const struct
    {
        const char *name;
        QString data;
        QString number = QStringLiteral("77");
        // limits of the round (0: as set), and whether the archive must stay unconfirmed
        qint64 unpackLimit = 0;
        qint64 replyLimit = 0;
        bool unconfirmed = false;
        const char *reason = ""; // a part of the notice
    } cases[] = {{"truncated", valid.left(valid.size() / 2)}, {"damaged", Base64EncodeStr(damaged)},
        {"wrong password", archiveOf({{QStringLiteral("x.xml"), good}}, QStringLiteral("other"))},
        {"climbing entry", Base64EncodeStr(evilFile.readAll())},
        {"unknown encoding", archiveOf({{QStringLiteral("x.xml"), cp1251}}, QLatin1String(ServiceSendKey))},
        {"climbing number", valid, QStringLiteral("x/../../evil"), 0, 0, true, "Недопустимый номер передачи"},
        {"empty number", valid, QString(), 0, 0, true, "Недопустимый номер передачи"},
        {"unpacks past its limit", bigger, QStringLiteral("78"), 4000, 0, true, "распаковывается больше чем в"},
        {"reply past its limit", bigger, QStringLiteral("79"), 0, 2000, true, "ответ сервера больше 2000 байт"}};
    // Both limits are global values reached by reference, so the originals are kept to be put back
    // after each load.
    const qint64 unpackLimit = ServiceXmlUnpackLimitBytes();
    const qint64 replyLimit = ServiceXmlReplyLimitBytes();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        balloons.clear();
        soap.calls.clear();
        waiting = {qMakePair(c.data, c.number)};
        ServiceXmlUnpackLimitBytes() = c.unpackLimit ? c.unpackLimit : unpackLimit;
        ServiceXmlReplyLimitBytes() = c.replyLimit ? c.replyLimit : replyLimit;
        // Earlier rounds may have left archives in the folder, so the list from before this load
        // is what to compare with.
        const QStringList archived = QDir(arch).entryList(QDir::Files);
        EXPECT_FALSE(LoadObjectFromXml(soap.url(), work, QString(), TObjectID(), TObjectID(), 0));
        // Put back right after the call, ahead of the checks, because a failing ASSERT leaves the
        // test at once and other tests would inherit the small limits.
        ServiceXmlUnpackLimitBytes() = unpackLimit;
        ServiceXmlReplyLimitBytes() = replyLimit;
        if (c.unconfirmed) {
            for (const FakeSoapCall &call : soapCalls())
                EXPECT_NE(call.operation, QStringLiteral("ConfirmGetData"));
            // With the number "x/../../evil" the path arch/xml_x/../../evil.zip would resolve to
            // evil.zip in the parent of the archive folder.
            EXPECT_FALSE(QFileInfo::exists(files.filePath(QStringLiteral("evil.zip"))));
            // a number that could leave the folder names no file at all
            if (c.number.isEmpty() || c.number.contains(u'/'))
                EXPECT_EQ(QDir(arch).entryList(QDir::Files), archived);
        }
        EXPECT_EQ(committedOrgs(), 0);
        // The entry ../evil.xml, unpacked in work, would land here, one level above it.
        EXPECT_FALSE(QFileInfo::exists(files.filePath(QStringLiteral("evil.xml"))));
        EXPECT_TRUE(QDir(work).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_TRUE(balloons.first().at(1).startsWith(QStringLiteral("Ошибка импорта их XML.\r\n")))
            << balloons.first().at(1).toStdString();
        // The common first line takes 24 characters with its line break, so a length above 26
        // means that a reason follows it.
        EXPECT_GT(balloons.first().at(1).size(), 26);
        EXPECT_TRUE(balloons.first().at(1).contains(QString::fromUtf8(c.reason))) << balloons.first().at(1).toStdString();
    }
}

// Faults in the set-up are raised as EFWError and not shown as balloons. Each step mends the fault
// found before it, which fixes the order of the checks: folder given, folder exists, archive
// constant, archive folder exists, receiving key.
TEST_F(ServiceXmlTest, LoadObjectFromXmlChecksRaise)
{
    const QString missing = files.filePath(QStringLiteral("none"));
    // Turns the outcome into a text, so that a call that raises nothing fails the comparison with
    // "no error" in its place.
    const auto failure = [&](const QString &path) -> QString {
        try {
            LoadObjectFromXml(soap.url(), path, QString(), TObjectID(), TObjectID(), 0);
        } catch (const EFWError &e) {
            return e.message();
        }
        return QStringLiteral("no error");
    };
    EXPECT_EQ(failure(QString()), QStringLiteral("Не указана директория."));
    EXPECT_EQ(failure(missing), QStringLiteral("Директория ") + missing + QStringLiteral(" не существует"));
    configure(QString(), QString(), QString());
    EXPECT_EQ(failure(work), QStringLiteral("Не установлена константа \"Архив XML\""));
    SetConstValue(second, QStringLiteral("XML_ARHIV"), missing);
    EXPECT_EQ(failure(work), QStringLiteral("Директория ") + missing + QStringLiteral(" не существует"));
    SetConstValue(second, QStringLiteral("XML_ARHIV"), arch);
    // XV9 appears in the message under its display name "Ключ2".
    EXPECT_EQ(failure(work), QStringLiteral("Не установлена константа \"Ключ2\""));
    // All these checks come before any traffic, the reachability check included.
    EXPECT_TRUE(soap.calls.isEmpty());
    // An empty address does nothing.
    SetConstValue(second, QStringLiteral("XV9"), QLatin1String(ServiceSendKey));
    EXPECT_FALSE(LoadObjectFromXml(QString(), work, QString(), TObjectID(), TObjectID(), 0));
    EXPECT_TRUE(balloons.isEmpty());
}

// Sends from one database and loads into another through the same fake service. The sender has
// only KG5 and the receiver only XV9, both "k-ab", so the two settings are proved to be the two
// ends of one key.
TEST_F(ServiceXmlTest, RoundTripFromOneInstallationToAnother)
{
    configure(arch, QStringLiteral("k-ab"), QString());
    put(work, QStringLiteral("ExportDocToXml_7_R7.xml"), exchangeFile(500));
    put(work, QStringLiteral("ExportDocToXml_8_R7.xml"), exchangeFile(600));
    ASSERT_TRUE(SendXml(soap.url(), work, QString(), TObjectID(), TObjectID(), 0));
    // Two files, but one waiting archive, since they were sent together.
    ASSERT_EQ(waiting.size(), 1);

    TSDIBSession *b = otherInstallation();
    // The load works on the second session, so swapping it makes the call act as the other
    // installation.
    SetSecondSession(b);
    SetConstValue(b, QStringLiteral("XML_ARHIV"), arch);
    SetConstValue(b, QStringLiteral("XV9"), QStringLiteral("k-ab"));
    b->Commit();
    // The receiver gets a folder of its own, so that the files can have come only from the
    // service.
    const QString inbox = files.filePath(QStringLiteral("inbox"));
    QDir().mkpath(inbox);
    balloons.clear();
    const bool loaded = LoadObjectFromXml(soap.url(), inbox, QString(), TObjectID(), TObjectID(), 0);
    // The old session is put back before b is deleted, and the result is checked only after that,
    // so no failing check can leave a deleted session in use.
    SetSecondSession(second);
    delete b;
    EXPECT_TRUE(loaded);
    EXPECT_EQ(scalarOn(otherDatabase, QStringLiteral("select count(*) from ex_org where kod in ('500', '501', '600', '601')"))
                  .toInt(),
        4);
    EXPECT_EQ(committedOrgs(), 0); // nothing arrived at the sender
    ASSERT_FALSE(balloons.isEmpty());
    // Two files with two organisations and one document each make 4 and 2.
    EXPECT_TRUE(balloons.last().at(1).contains(QStringLiteral("НСИ: 4 Документов: 2"))) << balloons.last().join('|').toStdString();
}

// A reply that is a number gives true, and zero is true without a notice. An empty reply gives
// false in silence. Any other text is an error, shown twice in the balloon.
TEST_F(ServiceXmlTest, GetCountObjectFromXml)
{
    const struct
    {
        const char *count;
        bool result;
        QList<QStringList> balloons;
    } cases[] = {{"0", true, {}}, {"3", true, {{"Импорт данных", "3", "1"}}}, {"", false, {}},
        {"error: denied", false, {{"Импорт данных", "error: denied\r\nerror: denied", "3"}}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        balloons.clear();
        soap.calls.clear();
        countText = QString::fromUtf8(c.count);
        EXPECT_EQ(bool(GetCountObjectFromXml(soap.url(), QString(), QString(), TObjectID(), TObjectID(), 0)), c.result);
        EXPECT_EQ(balloons, c.balloons);
        // The raw list is counted: asking for the count makes a single call, with no reachability
        // check before it.
        ASSERT_EQ(soap.calls.size(), 1);
        EXPECT_EQ(soap.calls.first().parameters.value(QStringLiteral("dataType")), QStringLiteral("GetRprtsCount"));
    }
    EXPECT_FALSE(GetCountObjectFromXml(QString(), QString(), QString(), TObjectID(), TObjectID(), 0));
    // A stalled service fails within the time-out.
    const int oldTimeout = ServiceXmlTimeoutSeconds();
    // One second keeps the test short; the old value is put back before the ASSERT, which could
    // end the test early.
    ServiceXmlTimeoutSeconds() = 1;
    stall = true;
    balloons.clear();
    EXPECT_FALSE(GetCountObjectFromXml(soap.url(), QString(), QString(), TObjectID(), TObjectID(), 0));
    ServiceXmlTimeoutSeconds() = oldTimeout;
    ASSERT_EQ(balloons.size(), 1);
    EXPECT_EQ(balloons.first().at(2), QStringLiteral("3"));
    // the reason tells that the time-out ended the call, not the service
    EXPECT_TRUE(balloons.first().at(1).contains(QStringLiteral("Время ожидания истекло"))) << balloons.first().at(1).toStdString();
    EXPECT_FALSE(balloons.first().at(1).contains(QLatin1String(ServicePassword)));
}

} // namespace

// The caps of a received archive and of the service's reply are installation settings in
// megabytes (XML_SERVICE_UNPACK_MB, XML_SERVICE_REPLY_MB): set, they refuse what passes them
// without confirming it; empty or no positive number, the defaults of 64 MB and 256 MB hold.
TEST_F(ServiceXmlTest, TheCapsOfReceivedArchivesAreSettings)
{
    // Valid settings come out as whole megabytes, so 7 bytes can only be the fallback.
    const qint64 fallback = 7;
    const struct
    {
        // Blanks around the number are accepted: " 2 " gives 2 * 1048576 = 2097152 bytes.
        const char *value;
        qint64 bytes;
    } parsed[] = {{"", fallback}, {"abc", fallback}, {"0", fallback}, {"-3", fallback}, {" 2 ", 2 * 1024 * 1024}};
    for (const auto &p : parsed) {
        SCOPED_TRACE(p.value);
        SetConstValue(session, QStringLiteral("XML_SERVICE_UNPACK_MB"), QString::fromUtf8(p.value));
        EXPECT_EQ(ServiceXmlLimitSetting(session, QStringLiteral("XML_SERVICE_UNPACK_MB"), fallback), p.bytes);
    }
    // Without a session there is nothing to read, and the fallback is returned.
    EXPECT_EQ(ServiceXmlLimitSetting(nullptr, QStringLiteral("XML_SERVICE_UNPACK_MB"), fallback), fallback);
    // The setting on session says 2 at this point, yet this value is still 64 MB: it holds the
    // default and does not follow the setting.
    EXPECT_EQ(ServiceXmlUnpackLimitBytes(), 64 * 1024 * 1024);
    EXPECT_EQ(ServiceXmlReplyLimitBytes(), 256 * 1024 * 1024);

    configure();
    // letters that do not compress: the archive and the reply are as large as the file
    QByteArray noise(1536 * 1024, ' ');
    // The file is over 1.5 MB, above a cap of 1 MB. Random letters out of 26 carry about 4.7 bits
    // each, so even packed they take about 0.9 MB, and Base64 raises that to about 1.2 MB, which
    // is above the reply cap as well.
    quint32 seed = 54321;
    for (char &ch : noise)
        ch = char('a' + (seed = seed * 1103515245u + 12345u) % 26);
    const QString bigger = archiveOf({{QStringLiteral("x.xml"), exchangeFile(400) + noise}}, QLatin1String(ServiceSendKey));
    // The test's session serves as the main session during the loads; the previous one is kept and
    // put back at the end.
    TDMSession *kept = MainSession();
    SetMainSession(session);
    const struct
    {
        const char *key;
        const char *number;
        const char *reason;
    } cases[] = {{"XML_SERVICE_UNPACK_MB", "81", "распаковывается больше чем в"},
        {"XML_SERVICE_REPLY_MB", "82", "ответ сервера больше 1048576 байт"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        // Both settings are emptied before one is set, so each case has a single small cap and the
        // reason must name that one.
        SetConstValue(session, QStringLiteral("XML_SERVICE_UNPACK_MB"), QString());
        SetConstValue(session, QStringLiteral("XML_SERVICE_REPLY_MB"), QString());
        // One megabyte, the 1048576 bytes named in the second reason.
        SetConstValue(session, QString::fromUtf8(c.key), QStringLiteral("1"));
        session->Commit();
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        balloons.clear();
        soap.calls.clear();
        waiting = {qMakePair(bigger, QString::fromUtf8(c.number))};
        EXPECT_FALSE(LoadObjectFromXml(soap.url(), work, QString(), TObjectID(), TObjectID(), 0));
        for (const FakeSoapCall &call : soapCalls())
            EXPECT_NE(call.operation, QStringLiteral("ConfirmGetData"));
        EXPECT_TRUE(QDir(work).entryList({QStringLiteral("*.xml")}, QDir::Files).isEmpty());
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_TRUE(balloons.first().at(1).contains(QString::fromUtf8(c.reason))) << balloons.first().at(1).toStdString();
    }
    // The main session is put back first, then the settings are emptied and committed, so neither
    // cap stays in the database.
    SetMainSession(kept);
    SetConstValue(session, QStringLiteral("XML_SERVICE_UNPACK_MB"), QString());
    SetConstValue(session, QStringLiteral("XML_SERVICE_REPLY_MB"), QString());
    session->Commit();
}

// A bomb received from the service: a small archive whose exchange file unpacks to far more than
// its packed size (refused within the default cap too), or past the default cap of 64 MB. It is
// not confirmed, nothing of it is imported, the archive is moved aside as ".bad", and the import
// log says why.
TEST_F(ServiceXmlTest, AReceivedBombIsRefusedMovedAsideAndLoggedWithoutConfirming)
{
    configure();
    // 20 MB is well within the 64 MB default, so only the ratio of 200 can refuse it. 70 MB passes
    // the cap, and the notice must then name the cap although the archive is just as dense.
    const struct
    {
        const char *name;
        qint64 padding;
        const char *number;
        const char *reason;
    } cases[] = {{"denser than the ratio", 20 * 1024 * 1024, "91", "распаковывается больше чем в 200 раз"},
        {"past the default cap", 70 * 1024 * 1024, "92", "распаковывается больше чем в 64 МБ"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(work).removeRecursively();
        QDir().mkpath(work);
        balloons.clear();
        soap.calls.clear();
        // Blanks after the root element are allowed in XML, so the exchange file itself is valid
        // and its size is the only ground for refusing it.
        const QString bomb = archiveOf({{QStringLiteral("x.xml"), exchangeFile(400) + QByteArray(c.padding, ' ')}},
            QLatin1String(ServiceSendKey));
        // Makes sure that the archive really is small, under 400 KB of text for at least 20 MB of
        // content.
        ASSERT_LT(bomb.size(), 400 * 1024);
        waiting = {qMakePair(bomb, QString::fromUtf8(c.number))};
        EXPECT_FALSE(LoadObjectFromXml(soap.url(), work, QString(), TObjectID(), TObjectID(), 0));
        QStringList operations;
        for (const FakeSoapCall &call : soapCalls())
            operations << call.operation;
        // A single GetData: no confirmation, and the round ends without asking for another
        // archive.
        EXPECT_EQ(operations, QStringList{QStringLiteral("GetData")});
        EXPECT_EQ(committedOrgs(), 0);
        EXPECT_TRUE(QDir(work).entryList(QDir::Files).isEmpty());
        const QString stem = arch + QStringLiteral("/xml_") + QString::fromUtf8(c.number);
        EXPECT_FALSE(QFileInfo::exists(stem + QStringLiteral(".zip")));
        // The size equals that of the decoded reply, so the .bad file is the complete archive; a
        // missing file would give 0.
        EXPECT_EQ(QFileInfo(stem + QStringLiteral(".bad")).size(), Base64DecodeStr(bomb).size());
        // The row is found by the .bad path, so the log must name the file where it lies after the
        // move. The condition serves both the count and the description.
        const QString where = QStringLiteral(" from flow_import_log where file_path = '%1'").arg(stem + QStringLiteral(".bad"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*)") + where).toInt(), 1);
        const QString logged = scalar(QStringLiteral("select description") + where).toString();
        EXPECT_TRUE(logged.startsWith(QStringLiteral("Получение XML-документов от Web-сервиса. Архив не принят: Архив ")))
            << logged.toStdString();
        EXPECT_TRUE(logged.contains(QString::fromUtf8(c.reason))) << logged.toStdString();
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_TRUE(balloons.first().at(1).contains(QString::fromUtf8(c.reason))) << balloons.first().at(1).toStdString();
    }
}
