// The ticket office's scheduled exchange procedures on a real Firebird database against a fake
// SOAP service on 127.0.0.1: sending ticket XML files, the ticket file built by exchange
// scripts, the feed archives and support archives, and the internet-sale referrers loaded
// from a zipped workbook (data/web_exchange/web_sales.xls, written by make_web_sales_xls.py
// from web_sales.txt).
#include <sales/office/sales_office.h>
#include <sales/office/scs_office_web_exchange.h>

#include <flow/tests/flow_fixture.h>

#include <flow/exchange/flow_mail_export.h>
#include <flow/exchange/flow_service_xml.h>
#include <flow/flow_factory.h>
#include <refbooks/sprstd_excel_import.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_constants.h>
#include <testing/fake_http.h>
#include <testing/fake_smtp.h>
#include <testing/zelmar_test.h>

#include <gtest/gtest.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

using namespace zelmar::testing;

namespace {

const char *const ServiceLogin = "web-login";
const char *const ServicePassword = "web-s3cret";
const char *const SendKey = "sn1-key";

const char *const WebRows = R"(
INSERT INTO org (org_id, name) VALUES (9884, 'АГЕНТСТВО');
INSERT INTO pdr (pdr_id, name, org_id) VALUES (9951, 'Интернет-продажи', 9884);
INSERT INTO pdr (pdr_id, name, org_id) VALUES (9952, 'Касса', 9884);
INSERT INTO scs_sale (scs_sale_id, sabre_num, num_bron, pdr_id, ticket_status) VALUES (9961, '2105550001', 'ABC123', 9951, 1);
INSERT INTO scs_sale (scs_sale_id, sabre_num, num_bron, pdr_id, ticket_status) VALUES (9962, '2105550002', 'ABC123', 9951, 1);
INSERT INTO scs_sale (scs_sale_id, sabre_num, num_bron, pdr_id, ticket_status) VALUES (9963, '2105550003', 'ABC123', 9952, 1);
)";

class WebExchangeTest : public FlowTest
{
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        RegisterSalesOfficeClasses();
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/sales/model/sql/"));
        for (const QString &sql :
            QString::fromUtf8(WebRows).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            exec(sql.trimmed().chopped(1));
        TpdUserGroup *user = addUser(QStringLiteral("WEB"));
        user->SetServerLogin(QLatin1String(ServiceLogin));
        user->SetServerPass(QLatin1String(ServicePassword));
        user->Save();
        session->Commit();
        oldUser = ConstantsCurrentUserID();
        ConstantsCurrentUserID() = user->GetID();
        oldNotifier = SetTrayHintNotifier(
            [this](const QString &title, const QString &text, TBalloonIcon icon, int) {
                balloons << title + QLatin1Char('|') + text + QLatin1Char('|')
                        + QString::number(int(icon));
            });
        oldMail = SetScsSupportMailHook([this](const QString &address, const QString &subject) {
            mails << address + QLatin1Char('|') + subject;
        });
        oldTimeout = ServiceXmlTimeoutSeconds();
        soap.setHandler([this](const FakeSoapCall &c) { return answer(c); });
        work = folder(QStringLiteral("work"));
        arch = folder(QStringLiteral("arch"));
    }
    void TearDown() override
    {
        ServiceXmlTimeoutSeconds() = oldTimeout;
        SetScsSupportMailHook(oldMail);
        SetTrayHintNotifier(oldNotifier);
        ConstantsCurrentUserID() = oldUser;
        FlowTest::TearDown();
    }

    QString folder(const QString &name)
    {
        const QString path = files.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    static void write(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }
    static QStringList entries(const QString &path)
    {
        return QDir(path).entryList(QDir::Files, QDir::Name);
    }
    void setConst(const char *key, const QString &text)
    {
        SetConstValue(session, QLatin1String(key), text);
        session->Commit();
    }

    FakeSoapAnswer answer(const FakeSoapCall &c)
    {
        FakeSoapAnswer a;
        a.stall = stall;
        if (c.operation == QLatin1String("SetData"))
            a.results << qMakePair(QStringLiteral("SetDataResult"), setReply);
        else if (c.operation == QLatin1String("GetData"))
            a.results << qMakePair(QStringLiteral("GetDataResult"), flights)
                      << qMakePair(QStringLiteral("transactNum"), QStringLiteral("1"));
        return a;
    }
    QList<FakeSoapCall> soapCalls() const
    {
        QList<FakeSoapCall> out;
        for (const FakeSoapCall &c : soap.calls)
            if (!c.operation.isEmpty())
                out << c;
        return out;
    }
    // The procedure as the scheduled-procedure runner calls it, by its registered name; a
    // silent abort gives -1.
    int run(const char *name, const QString &url, const QString &path,
        const QString &params = QString(), TObjectID mailId = TObjectID())
    {
        try {
            return TFlowUpdateFactory::Instance()->Execute(
                QString::fromLatin1(name), url, path, params, TObjectID(), mailId, 0);
        } catch (const EAbort &) {
            return -1;
        }
    }
    // Every text a notice or the SQL monitor showed while the call ran.
    QString shownDuring(const std::function<void()> &call)
    {
        const QStringList statements = statementsDuring(call);
        return (statements + balloons).join(QLatin1Char('\n'));
    }

    FakeSoapService soap {ServiceXmlNamespace()};
    QString setReply = QStringLiteral("true");
    QString flights;
    bool stall = false;
    QStringList balloons;
    QStringList mails;
    TempFolder files;
    QString work;
    QString arch;

private:
    TObjectID oldUser;
    TTrayHintNotifier oldNotifier;
    TScsSupportMailHook oldMail;
    int oldTimeout = 60;
};

TEST_F(WebExchangeTest, TheProceduresAreRegisteredInTheirOrder)
{
    TFlowUpdateFactory *factory = TFlowUpdateFactory::Instance();
    QStringList names;
    for (int i = 0; i < factory->Count(); ++i)
        if (factory->Item(i)->Revision == QLatin1String("$Revision:1.2$")
            && factory->Item(i)->PDClass == &TPDObject::staticMetaObject)
            names << factory->Name(i) + QLatin1Char('|') + factory->Item(i)->Caption;
    EXPECT_EQ(names,
        (QStringList {
            QStringLiteral("SendTicketsFilesbyMail|Отправка файлов из GDS службе поддержки"),
            QStringLiteral("PrepareSendTickets|Формирование файла для отправки билетов"),
            QStringLiteral("SendTickets|Отправка билетов на сервис"),
            QStringLiteral("ZipTicketsFiles|Архивирование файлов из GDS"),
            QStringLiteral("UpdateWebSales|Загрузка данных по интернет продаже")}));
    // a second registration adds nothing
    const int count = factory->Count();
    RegisterSalesOfficeClasses();
    EXPECT_EQ(factory->Count(), count);
}

class SendTicketsTest : public WebExchangeTest
{
protected:
    void SetUp() override
    {
        WebExchangeTest::SetUp();
        setConst("XML_ARHIV_TICKETS", arch);
        setConst("SN1", QLatin1String(SendKey));
        write(work + QStringLiteral("/t1.xml"), "<tickets><t>1</t></tickets>");
        write(work + QStringLiteral("/t2.xml"), "<tickets><t>2</t></tickets>");
    }
    void confirmScript()
    {
        write(work + QStringLiteral("/ConfirmSend.sendupdib"),
            "Result = \"update scs_sale set info2 = 'SENT' where scs_sale_id = 9961\";");
    }
    QString info2()
    {
        return value(
            QStringLiteral("select coalesce(info2, '-') from scs_sale where scs_sale_id = 9961"))
            .toString();
    }
    int logRows() { return value(QStringLiteral("select count(*) from flow_export_log")).toInt(); }
};

TEST_F(SendTicketsTest, WithoutTheConfirmingScriptNothingIsSent)
{
    EXPECT_EQ(run("SendTickets", soap.url(), work), 0);
    EXPECT_TRUE(soapCalls().isEmpty());
    EXPECT_TRUE(entries(work).contains(QStringLiteral("t1.xml")));
    EXPECT_TRUE(entries(work).contains(QStringLiteral("t2.xml")));
    EXPECT_TRUE(entries(arch).isEmpty());
    EXPECT_TRUE(balloons.isEmpty()) << balloons.join(QLatin1Char('\n')).toStdString();
}

TEST_F(SendTicketsTest, ATrueAnswerRunsTheScriptLogsAndArchives)
{
    // SN1 is a password: marked encoded, as the settings descriptions mark it, it is stored in
    // the secrets store (under the key the server password of the user is kept with) and only
    // the zip sees it in the clear
    struct Encoding
    {
        Encoding()
        {
            ConstantsEncoding().isEncodedKey
                = [](const QString &key) { return key == QLatin1String("SN1"); };
        }
        ~Encoding() { ConstantsEncoding().isEncodedKey = nullptr; }
    } encoding;
    setConst("SN1", QLatin1String(SendKey));
    EXPECT_TRUE(value(QStringLiteral("select fvalue from constants where kod = 'SN1'"))
                    .toString()
                    .startsWith(QLatin1String("enc")));
    session->ConstantsCache().Clear();
    confirmScript();
    QString shown;
    int result = 0;
    shown = shownDuring([&] { result = run("SendTickets", soap.url(), work); });
    EXPECT_EQ(result, 1) << balloons.join(QLatin1Char('\n')).toStdString();
    const QList<FakeSoapCall> calls = soapCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].operation, QStringLiteral("SetData"));
    EXPECT_EQ(calls[0].parameters.value(QStringLiteral("login")), QLatin1String(ServiceLogin));
    EXPECT_EQ(calls[0].parameters.value(QStringLiteral("recipient")), QStringLiteral("tolvane"));
    EXPECT_EQ(calls[0].parameters.value(QStringLiteral("transactNum")), QStringLiteral("1"));
    EXPECT_EQ(calls[0].parameters.value(QStringLiteral("dataType")), QStringLiteral("SetTickets"));
    // the sent text is the archive of both files under the password SN1
    const QString sent = files.filePath(QStringLiteral("sent.zip"));
    write(sent, Base64DecodeStr(calls[0].parameters.value(QStringLiteral("data"))));
    const QString out = folder(QStringLiteral("out"));
    UnzipFiles(sent, out, QStringLiteral("*.xml"), QLatin1String(SendKey));
    EXPECT_EQ(entries(out), (QStringList {QStringLiteral("t1.xml"), QStringLiteral("t2.xml")}));
    EXPECT_EQ(readFile(out + QStringLiteral("/t2.xml")), QByteArray("<tickets><t>2</t></tickets>"));

    session->Commit();
    EXPECT_EQ(info2(), QStringLiteral("SENT"));
    const QStringList kept = entries(arch);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^SendTickets_\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.zip$"))
                    .match(kept[0])
                    .hasMatch())
        << kept[0].toStdString();
    EXPECT_EQ(value(QStringLiteral("select description from flow_export_log")).toString(),
        QStringLiteral("Отправка билетов ") + soap.url() + QStringLiteral(". Успешно отправлено."));
    EXPECT_EQ(QFileInfo(value(QStringLiteral("select file_path from flow_export_log")).toString())
                  .fileName(),
        kept[0]);
    // the XML files and the work archive are gone, the script stays
    EXPECT_EQ(entries(work), QStringList {QStringLiteral("ConfirmSend.sendupdib")});
    EXPECT_TRUE(balloons.contains(QStringLiteral("Отправка билетов|Успешно отправлено|1")))
        << balloons.join(QLatin1Char('\n')).toStdString();
    // neither the service login nor a password shows
    for (const char *secret : {ServiceLogin, ServicePassword, SendKey})
        EXPECT_FALSE(shown.contains(QLatin1String(secret))) << secret;
}

// An answer that confirms nothing leaves the files, the archive and the database for the next
// run; an error reply and a service that never answers fail with the notice and keep them too.
TEST_F(SendTicketsTest, AnUnconfirmedSendingKeepsTheFiles)
{
    struct Case
    {
        const char *name;
        const char *reply;
        bool stall;
        int result;
        const char *notice;
    };
    const Case cases[] = {
        {"neither true nor error", "false", false, 0, nullptr},
        {"error reply", "<error><message text=\"Нет доступа\" code=\"5\"/></error>", false, -1,
            "Отправка билетов на сервис|Ошибка Нет доступа|3"},
        {"stall", "true", true, -1, nullptr},
    };
    confirmScript();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        balloons.clear();
        setReply = QString::fromUtf8(c.reply);
        stall = c.stall;
        ServiceXmlTimeoutSeconds() = 1;
        EXPECT_EQ(run("SendTickets", soap.url(), work), c.result);
        session->Commit();
        EXPECT_EQ(info2(), QStringLiteral("-"));
        EXPECT_EQ(logRows(), 0);
        EXPECT_TRUE(entries(work).contains(QStringLiteral("t1.xml")));
        EXPECT_TRUE(entries(work).contains(QStringLiteral("t2.xml")));
        EXPECT_TRUE(entries(arch).isEmpty());
        if (c.notice)
            EXPECT_EQ(balloons, QStringList {QString::fromUtf8(c.notice)});
        else if (c.stall)
            EXPECT_EQ(balloons.size(), 1);
        else
            EXPECT_TRUE(balloons.isEmpty());
    }
}

TEST_F(SendTicketsTest, MissingSettingsAreNamed)
{
    struct Case
    {
        const char *name;
        const char *key;
        QString text;
        QString notice;
    };
    const QString missingFolder = files.filePath(QStringLiteral("none"));
    const Case cases[] = {
        {"no SN1", "SN1", QString(), QStringLiteral("Ошибка Не установлена константа \"Ключ1\"")},
        {"no archive", "XML_ARHIV_TICKETS", QString(),
            QStringLiteral("Ошибка Не установлена константа \"Архив XML\"")},
        {"archive missing", "XML_ARHIV_TICKETS", missingFolder,
            QStringLiteral("Ошибка Директория ") + missingFolder
                + QStringLiteral(" не существует")},
    };
    confirmScript();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setConst("XML_ARHIV_TICKETS", arch);
        setConst("SN1", QLatin1String(SendKey));
        setConst(c.key, c.text);
        balloons.clear();
        EXPECT_EQ(run("SendTickets", soap.url(), work), -1);
        EXPECT_EQ(balloons,
            QStringList {
                QStringLiteral("Отправка билетов на сервис|") + c.notice + QStringLiteral("|3")});
        EXPECT_TRUE(soapCalls().isEmpty());
        EXPECT_TRUE(entries(work).contains(QStringLiteral("t1.xml")));
    }
}

class PrepareTest : public WebExchangeTest
{
protected:
    void SetUp() override
    {
        WebExchangeTest::SetUp();
        base = work + QStringLiteral("/tickets");
        flights = QStringLiteral(
            "<flights><flight><num>B2 101</num><to>O'Neil</to></flight>"
            "<flight><num>B2 202</num><to>MOW</to></flight><other><num>X</num></other></flights>");
        // the flight texts reach the SQL only as bound parameters: the quote would break a splice
        write(base + QStringLiteral(".prepareib"),
            "Result = \"insert into constants (id, kod, indication, fvalue) values (-97001, "
            "'PREP_LIST', 0, :ParamsList)\";");
        write(base + QStringLiteral(".updib"),
            "Result = \"insert into constants (id, kod, indication, fvalue) "
            "values (-97002, 'PREP_COUNT', 0, cast(:VarCount as varchar(10)))\";");
        write(base + QStringLiteral(".fileinfo"), "Result = 'Рейсов ' + VarCount;");
    }
    void selectScript(const char *where)
    {
        write(base + QStringLiteral(".sql"),
            QByteArray("Result = \"select cast('tickets' as varchar(10)) as ROOT0, 1 as A_ROOT1, "
                       "cast('X' as varchar(5)) as B_CHILD1, cast('a<b' as varchar(5)) as C_CDATA, "
                       "cast('d1' as varchar(5)) as D from rdb$database ")
                + where + " union all select 'tickets', 1, 'Y', 'c2', 'd2' from rdb$database "
                + where + " union all select 'tickets', 2, 'Y', 'c3', 'd3' from rdb$database "
                + where + " order by 2, 3\";");
    }
    QString constant(const char *kod)
    {
        session->Commit();
        return value(
            QStringLiteral("select fvalue from constants where kod = '%1'").arg(QLatin1String(kod)))
            .toString();
    }
    QString base;
};

TEST_F(PrepareTest, RowsBuildTheTreeOfTheColumnRules)
{
    selectScript("");
    EXPECT_EQ(run("PrepareSendTickets", soap.url(), base, QStringLiteral("/flights/flight")), 1);
    EXPECT_EQ(QString::fromUtf8(readFile(base + QStringLiteral(".xml"))),
        QStringLiteral("<?xml version = '1.0' encoding='utf-8'?>\n"
                       "<!--Рейсов 2-->\n"
                       "<!-- Подготовлено с помощью программы Зелмар https://zelmar.example-->\n"
                       "<tickets><A><B><C><![CDATA[a<b]]></C><D>d1</D></B><B><C><![CDATA[c2]]></"
                       "C><D>d2</D></B></A>"
                       "<A><B><C><![CDATA[c3]]></C><D>d3</D></B></A></tickets>\n"));
    EXPECT_EQ(constant("PREP_LIST"), QStringLiteral("B2 101\nO'Neil\nB2 202\nMOW"));
    EXPECT_EQ(constant("PREP_COUNT"), QStringLiteral("2"));
    EXPECT_EQ(balloons,
        (QStringList {QStringLiteral("Подготовка к формированию файла|Успешно подготовлено.|1"),
            QStringLiteral("Подготовка к отправке|Успешно подготовлено.|1")}));
    const QList<FakeSoapCall> calls = soapCalls();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].parameters.value(QStringLiteral("dataType")), QStringLiteral("GetFlights"));
}

TEST_F(PrepareTest, NoRowsWriteNoFileButTheUpdateRuns)
{
    selectScript("where 1 = 0");
    EXPECT_EQ(run("PrepareSendTickets", soap.url(), base, QStringLiteral("/flights/flight")), 1);
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".xml")));
    EXPECT_EQ(constant("PREP_COUNT"), QStringLiteral("2"));
}

TEST_F(PrepareTest, AnEmptyAddressOrAFailingScript)
{
    selectScript("");
    EXPECT_EQ(run("PrepareSendTickets", QString(), base, QStringLiteral("/flights/flight")), 0);
    EXPECT_TRUE(soapCalls().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral(".xml")));
    // a select that fails aborts silently after the notice; the prepared rows are rolled back
    write(base + QStringLiteral(".sql"), "Result = 'select * from no_such_table';");
    EXPECT_EQ(run("PrepareSendTickets", soap.url(), base, QStringLiteral("/flights/flight")), -1);
    EXPECT_EQ(constant("PREP_LIST"), QString());
    ASSERT_EQ(balloons.size(), 2);
    EXPECT_TRUE(
        balloons[1].startsWith(QStringLiteral("Формирование файла для отправки билетов|Ошибка ")))
        << balloons[1].toStdString();
    // a flight list the service refuses leaves the variables empty
    balloons.clear();
    flights = QStringLiteral("<error><message text=\"Нет рейсов\" code=\"3\"/></error>");
    selectScript("");
    EXPECT_EQ(run("PrepareSendTickets", soap.url(), base, QStringLiteral("/flights/flight")), 1);
    EXPECT_EQ(balloons.first(),
        QStringLiteral("Список рейсов|Ошибка получения списка рейсов.\r\nНет рейсов|3"));
    EXPECT_EQ(constant("PREP_COUNT"), QStringLiteral("0"));
}

class FeedFoldersTest : public WebExchangeTest
{
protected:
    void SetUp() override
    {
        WebExchangeTest::SetUp();
        amadeus = folder(QStringLiteral("amadeus"));
        sirena = folder(QStringLiteral("sirena"));
        setConst("PATH_AIR_AMADEUS", amadeus);
        setConst("PATH_XML_SIRENA", sirena);
        setConst("SABRE_DIRECTORY", files.filePath(QStringLiteral("no_sabre")));
    }
    QString amadeus;
    QString sirena;
};

TEST_F(FeedFoldersTest, ArchivedFilesGoIntoOneStampedZip)
{
    folder(QStringLiteral("amadeus/Archive"));
    folder(QStringLiteral("sirena/Archive"));
    write(amadeus + QStringLiteral("/Archive/a1.loaded"), "AIR-1");
    write(amadeus + QStringLiteral("/Archive/a2.loaded"), "AIR-2");
    folder(QStringLiteral("amadeus/Archive/sub"));
    EXPECT_EQ(run("ZipTicketsFiles", QString(), QString()), 1);
    const QStringList zips = entries(amadeus + QStringLiteral("/Archive/Zip"));
    ASSERT_EQ(zips.size(), 1);
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.zip$"))
            .match(zips[0])
            .hasMatch());
    EXPECT_TRUE(entries(amadeus + QStringLiteral("/Archive")).isEmpty());
    const QString out = folder(QStringLiteral("out"));
    EXPECT_EQ(UnzipFiles(amadeus + QStringLiteral("/Archive/Zip/") + zips[0], out,
                  QStringLiteral("*"), QString()),
        QStringLiteral("a1.loaded,a2.loaded"));
    EXPECT_EQ(readFile(out + QStringLiteral("/a2.loaded")), QByteArray("AIR-2"));
    // an archive folder without files gives no archive
    EXPECT_TRUE(entries(sirena + QStringLiteral("/Archive/Zip")).isEmpty());
}

TEST_F(FeedFoldersTest, ASecondSupportRunKeepsTheFirstArchives)
{
    setConst("SN", QStringLiteral("support-pw"));
    write(amadeus + QStringLiteral("/a.air"), "AIR");
    EXPECT_EQ(run("SendTicketsFilesbyMail", QString(), QString()), 1);
    EXPECT_EQ(mails, QStringList {ScsDefaultSupportMail() + QStringLiteral("|tickets")});
    const QString archive = amadeus + QStringLiteral("/amadeus_air.zip");
    const QByteArray first = readFile(archive);
    const QString out = folder(QStringLiteral("out"));
    EXPECT_EQ(UnzipFiles(archive, out, QStringLiteral("*"), QStringLiteral("support-pw")),
        QStringLiteral("a.air"));
    // the empty Sirena folder gives an empty archive; the missing Sabre folder none
    EXPECT_TRUE(QFileInfo::exists(sirena + QStringLiteral("/sirena_xml.zip")));
    EXPECT_FALSE(QFileInfo::exists(files.filePath(QStringLiteral("no_sabre"))));

    write(amadeus + QStringLiteral("/b.air"), "AIR-B");
    setConst("SCS_SUPPORT_MAIL", QStringLiteral("help@office.test"));
    EXPECT_EQ(run("SendTicketsFilesbyMail", QString(), QString()), 1);
    EXPECT_EQ(readFile(archive), first);
    EXPECT_EQ(mails.last(), QStringLiteral("help@office.test|tickets"));
}

class UpdateWebSalesTest : public WebExchangeTest
{
protected:
    void SetUp() override
    {
        WebExchangeTest::SetUp();
        setConst("SCS_SALE_WEB_PDR_ID", QStringLiteral("9951"));
        sheet = sourceDir() + QStringLiteral("/sales/office/tests/data/web_exchange/web_sales.xls");
    }
    void importSetting()
    {
        TpdExcelImport def(session);
        def.SetName(QStringLiteral("ИНТЕРНЕТ-ПРОДАЖИ"));
        def.SetPdName(QStringLiteral("TpdScsSaleExcelWeb"));
        def.SetIgnoreFirst(2);
        def.SetModified(true);
        def.Save();
        const QStringList props {QStringLiteral("PNR"), QStringLiteral("ReferrerID")};
        for (int i = 0; i < props.size(); ++i) {
            TpdExcelImportLine line(session);
            line.SetExcelImportId(def.GetID());
            line.SetPropName(props[i]);
            line.SetNumColumn(i + 1);
            line.SetModified(true);
            line.Save();
        }
        session->Commit();
    }
    // An archive of the inbox with the workbook (or another file) in it.
    void inboxZip(const QString &name, const QString &file)
    {
        const QString staged = folder(QStringLiteral("stage"));
        QFile::remove(staged + QLatin1Char('/') + QFileInfo(file).fileName());
        QFile::copy(file, staged + QLatin1Char('/') + QFileInfo(file).fileName());
        ZipFileList(work + QLatin1Char('/') + name,
            {staged + QLatin1Char('/') + QFileInfo(file).fileName()}, QString());
    }
    QString referrers()
    {
        session->Commit();
        return value(
            QStringLiteral("select list(scs_sale_id || '=' || coalesce(info1, '-'), ',') from "
                           "(select * from scs_sale where scs_sale_id between 9961 and 9963 order "
                           "by scs_sale_id)"))
            .toString();
    }
    QString sheet;
};

TEST_F(UpdateWebSalesTest, TheWorkbookGivesThePnrsSalesTheReferrer)
{
    importSetting();
    inboxZip(QStringLiteral("web.zip"), sheet);
    FakeSmtpServer smtp;
    TpdFlowMailExport mail(session);
    mail.SetAddress(QStringLiteral("office@zelmar.test"));
    mail.SetSmtpHost(QStringLiteral("127.0.0.1"));
    mail.SetSmtpPort(smtp.port());
    mail.SetFromMail(QStringLiteral("robot@zelmar.test"));
    mail.SetSubject(QStringLiteral("web"));
    mail.SetTimeOut(10);
    mail.SetModified(true);
    mail.Save();
    session->Commit();
    EXPECT_EQ(run("UpdateWebSales", QString(), work, QString(), mail.GetID()), 1);
    EXPECT_EQ(smtp.messages(), 1);
    EXPECT_TRUE(QString::fromStdString(smtp.transcript()).contains(QLatin1String("2105550002")));
    EXPECT_EQ(referrers(), QStringLiteral("9961=77,9962=77,9963=-"));
    EXPECT_EQ(entries(work), QStringList());
    EXPECT_EQ(entries(work + QStringLiteral("/Archive")), QStringList {QStringLiteral("web.zip")});
    EXPECT_EQ(balloons,
        QStringList {QStringLiteral("Загрузка данных по интернет продаже|Данные загружены|1")});

    // the report of the mail: the file, each PNR with the tickets changed, the count
    QFile::copy(sheet, work + QStringLiteral("/web_sales.xls"));
    EXPECT_EQ(ScsLoadWebSalesFiles(second, work, {QStringLiteral("web_sales.xls")}),
        QStringLiteral("Загрузка из файла: web_sales.xls\r\nPNR ABC123 ReferrerID "
                       "77\r\n2105550001\r\n2105550002\r\n"
                       "PNR NOSALE ReferrerID 78\r\nВсего обработано билетов 2\r\n"));
    second->Rollback();
}

TEST_F(UpdateWebSalesTest, WithoutImportSettingsNothingChanges)
{
    inboxZip(QStringLiteral("web.zip"), sheet);
    EXPECT_EQ(run("UpdateWebSales", QString(), work), 0);
    EXPECT_EQ(referrers(), QStringLiteral("9961=-,9962=-,9963=-"));
    EXPECT_EQ(balloons,
        QStringList {QStringLiteral("Загрузка данных по интернет продаже|Ошибка Не заполнен "
                                    "справочник загрузки из Excel 6061|3")});
    // the archive waits for the settings; the unpacked workbook is gone
    EXPECT_EQ(entries(work), QStringList {QStringLiteral("web.zip")});
}

TEST_F(UpdateWebSalesTest, AnArchiveWithoutWorkbookIsMovedWithNoTickets)
{
    importSetting();
    const QString text = files.filePath(QStringLiteral("notes.txt"));
    write(text, "no workbook");
    inboxZip(QStringLiteral("other.zip"), text);
    EXPECT_EQ(run("UpdateWebSales", QString(), work), 1);
    EXPECT_EQ(entries(work), QStringList());
    EXPECT_EQ(
        entries(work + QStringLiteral("/Archive")), QStringList {QStringLiteral("other.zip")});
    EXPECT_EQ(referrers(), QStringLiteral("9961=-,9962=-,9963=-"));
    EXPECT_EQ(
        ScsLoadWebSalesFiles(second, work, {}), QStringLiteral("Всего обработано билетов 0\r\n"));
    // an empty inbox is no work
    EXPECT_EQ(run("UpdateWebSales", QString(), work), 0);
}

// An archive whose entry climbs out of the inbox, or unpacks past the limit, is refused before
// anything is written: nothing lands outside, no sale changes, and the archive is set aside as
// ".bad" instead of failing every run.
TEST_F(UpdateWebSalesTest, AHostileArchiveIsRefusedAndSetAside)
{
    importSetting();
    const QByteArray book = readFile(sheet);
    struct Case
    {
        const char *name;
        const char *entry;
        QByteArray content;
    };
    const Case cases[] = {
        {"climbs out", "../web_sales.xls", book},
        {"over the limit", "big.xls", QByteArray(300 * 1024, 'A')},
    };
    const qint64 oldLimit = ServiceXmlUnpackLimitBytes();
    ServiceXmlUnpackLimitBytes() = 256 * 1024;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        balloons.clear();
        {
            QuaZip zip(work + QStringLiteral("/web.zip"));
            ASSERT_TRUE(zip.open(QuaZip::mdCreate));
            QuaZipFile out(&zip);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly, QuaZipNewInfo(QLatin1String(c.entry))));
            out.write(c.content);
            out.close();
            zip.close();
        }
        EXPECT_EQ(run("UpdateWebSales", QString(), work), 0);
        EXPECT_EQ(entries(work), QStringList {QStringLiteral("web.bad")});
        EXPECT_FALSE(QFileInfo::exists(files.filePath(QStringLiteral("web_sales.xls"))));
        EXPECT_EQ(referrers(), QStringLiteral("9961=-,9962=-,9963=-"));
        ASSERT_EQ(balloons.size(), 1);
        EXPECT_TRUE(
            balloons[0].startsWith(QStringLiteral("Загрузка данных по интернет продаже|Ошибка ")))
            << balloons[0].toStdString();
        QFile::remove(work + QStringLiteral("/web.bad"));
    }
    ServiceXmlUnpackLimitBytes() = oldLimit;
}

} // namespace
