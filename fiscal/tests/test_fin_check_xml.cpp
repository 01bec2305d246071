// Check files on Firebird: the finance list's import loop with its renames and refusals, the
// answer file of a printed check, and the XML export of a check.
#include <fiscal/fin_check_xml.h>
#include <fiscal/fiscal.h>

#include <finance/model/fin_check.h>
#include <finance/model/tests/finance_fixture.h>
#include <flow/exchange/flow_exchange_queue.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_out.h>
#include <flow/tests/exchange_database.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>
#include <core/base/fw_folders.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using zelmar::testing::FinanceTest;

namespace {

// A check file of one document per entry: (type_oper, currency, num_check, lines as "sum" texts).
QByteArray checkFile(const QString &typeOper, const QString &currency, const QString &numCheck,
                     const QStringList &sums, const QString &type = QStringLiteral("check"))
{
    QByteArray pays;
    int n = 0;
    for (const QString &s : sums) {
        ++n;
        pays += QStringLiteral("<pay doc_num=\"N%1\" doc_dat=\"05.03.2024\" doc_name=\"Билет\" info1=\"первое\" "
                               "info2=\"второе\" type_file=\"AIR\">%2<ticket>T%1</ticket></pay>")
                    .arg(n)
                    .arg(s)
                    .toUtf8();
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><export><root><document type=\"" + type.toUtf8()
           + "\"><type_oper>" + typeOper.toUtf8() + "</type_oper><type_opl>CC</type_opl><num_check>"
           + numCheck.toUtf8() + "</num_check><accptd>50.5</accptd><currency>" + currency.toUtf8()
           + "</currency><course>2,5</course><pays>" + pays + "</pays></document></root></export>";
}

class FinCheckXmlTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        RegisterFiscalClasses();
        loadNamedTexts();
        zelmar::testing::LoadNamedTextFolder(zelmar::testing::sourceDir() + QStringLiteral("/fiscal/sql/"));
        exec(QStringLiteral(
            "insert into currency (currency_id, kod, name, nde, round_to, koef) values (9104, 'BYN', 'Рубль', 'Н', 2, 1);\n"
            "insert into currency (currency_id, kod, name, round_to, koef) values (9105, 'USD', 'Доллар', 2, 1);\n"
            "insert into flow_type (flow_type_id, name, kod) values (9901, 'Приход', 1);\n"
            "insert into flow_process_in (id, kod, name, flow_type_id) values (7001, 'CHK', 'Чеки', 9901);\n"
            "insert into base_nsi (base_nsi_id, kod, name) values (7101, 'CHK', 'Оплата услуг')"));
        SetConstValue(session, QLatin1String(FinCheckXmlPathKey), in.path() + QLatin1Char('/'));
        session->Commit();
        previous = SetTrayHintNotifier([this](const QString &, const QString &text, TBalloonIcon, int) { hints << text; });
    }
    void TearDown() override
    {
        SetTrayHintNotifier(previous);
        FinanceTest::TearDown();
    }
    void put(const QString &name, const QByteArray &bytes)
    {
        QFile f(in.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QStringList files() const { return QDir(in.path()).entryList(QDir::Files, QDir::Name); }
    qint64 count(const QString &sql) { return value(sql).toLongLong(); }
    double number(const QString &sql) { return value(sql).toDouble(); }
    // The loop as the list runs it: the errors shown are kept.
    int load()
    {
        return LoadCheckFolder(session, {}, [this](const QString &text) { errors << text; });
    }

    QTemporaryDir in;
    QStringList errors;
    QStringList hints;
    TTrayHintNotifier previous;
};

} // namespace

TEST_F(FinCheckXmlTest, FilesGoInByteOrderOfTheirNames)
{
    put(QStringLiteral("2024_01_02.xml"), checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QStringLiteral("2"), {QStringLiteral("10")}));
    put(QStringLiteral("2024_01_01.xml"), checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QStringLiteral("1"), {QStringLiteral("10")}));
    EXPECT_EQ(load(), 2);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(files(), (QStringList {QStringLiteral("2024_01_01.loaded"), QStringLiteral("2024_01_02.loaded")}));
    EXPECT_EQ(value(QStringLiteral("select list(check_xml_name, ',') from (select check_xml_name from fin_check order by fin_check_id)")).toString(),
              QStringLiteral("2024_01_01.xml,2024_01_02.xml"));
}

TEST_F(FinCheckXmlTest, AFileNotOfChecksIsLoadedEmpty)
{
    put(QStringLiteral("a.xml"), checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QStringLiteral("1"), {QStringLiteral("10")}, QStringLiteral("ticket")));
    EXPECT_EQ(load(), 1);
    EXPECT_EQ(files(), QStringList {QStringLiteral("a.loaded")});
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check")), 0);
}

TEST_F(FinCheckXmlTest, TheFieldsOfACheckAndItsLines)
{
    put(QStringLiteral("c.xml"), checkFile(QStringLiteral("CHK"), QStringLiteral("usd"), QStringLiteral("12,0"), {QStringLiteral("1 234.50"), QStringLiteral("x")}));
    EXPECT_EQ(load(), 1);
    session->Rollback();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select num from fin_check")), 12);
    EXPECT_EQ(count(QStringLiteral("select status from fin_check")), 5);
    EXPECT_EQ(count(QStringLiteral("select currency_id from fin_check")), 9105);
    EXPECT_EQ(count(QStringLiteral("select flow_process_in_id from fin_check")), 7001);
    EXPECT_EQ(count(QStringLiteral("select fin_check_type_id from fin_check")), 7101);
    EXPECT_EQ(count(QStringLiteral("select type_opl from fin_check")), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select accepted from fin_check")), 50.5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select course from fin_check")), 2.5);
    EXPECT_EQ(value(QStringLiteral("select check_xml_name from fin_check")).toString(), QStringLiteral("c.xml"));
    EXPECT_EQ(value(QStringLiteral("select check_xml_hash from fin_check")).toString().size(), 64);
    // The line's text without its blanks; a text that is no number is 0.
    EXPECT_EQ(value(QStringLiteral("select list(psum, ',') from (select psum from fin_check_line order by num)")).toString(),
              QStringLiteral("1234.500000,0.000000"));
    // info1 and info2 change places.
    EXPECT_EQ(value(QStringLiteral("select info2 from fin_check_line where num = 'N1'")).toString(), QStringLiteral("первое"));
    EXPECT_EQ(value(QStringLiteral("select info1 from fin_check_line where num = 'N1'")).toString(), QStringLiteral("второе"));
    EXPECT_EQ(value(QStringLiteral("select name from fin_check_line where num = 'N1'")).toString(), QStringLiteral("Билет"));
    EXPECT_EQ(value(QStringLiteral("select cast(dat as date) from fin_check_line where num = 'N1'")).toDate(), QDate(2024, 3, 5));
}

TEST_F(FinCheckXmlTest, TheTicketListOfAFile)
{
    put(QStringLiteral("t.xml"), checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QStringLiteral("3"), {QStringLiteral("5"), QStringLiteral("6")}));
    QList<TObjectID> checks;
    QList<TCheckFileTicket> tickets;
    ImportCheckFile(session, in.filePath(QStringLiteral("t.xml")), &checks, &tickets);
    ASSERT_EQ(checks.size(), 1);
    ASSERT_EQ(tickets.size(), 2);
    EXPECT_EQ(tickets[1].typeFile, QStringLiteral("AIR"));
    EXPECT_EQ(tickets[1].ticket, QStringLiteral("T2"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check_line where fin_check_line_id = ") + QString::number(tickets[1].lineId.toInt())), 1);
    session->Rollback();
}

// A refused file: ".bad", its error shown, the database as before it, the files before it kept
// and the files after it left for the next run.
TEST_F(FinCheckXmlTest, RefusedFilesLeaveTheDatabaseAsBefore)
{
    QByteArray big = checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QStringLiteral("9"), {QStringLiteral("1")});
    big.insert(big.indexOf("<export>"), QByteArray(20 * 1024 * 1024, ' '));
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *error;
    } cases[] = {
        {"negative", checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QStringLiteral("9"), {QStringLiteral("5"), QStringLiteral("-1")}),
         "Сумма чека не может быть < 0\r\nДля возврата тэг type_oper = RS или RA"},
        {"process", checkFile(QStringLiteral("ZZ"), QStringLiteral("USD"), QStringLiteral("9"), {QStringLiteral("1")}), "Не найден б/п с кодом ZZ"},
        {"currency", checkFile(QStringLiteral("CHK"), QStringLiteral("xyz"), QStringLiteral("9"), {QStringLiteral("1")}), "Не найдена валюта xyz"},
        {"truncated", checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QStringLiteral("9"), {QStringLiteral("1")}).left(120), nullptr},
        {"entity",
         "<?xml version=\"1.0\"?><!DOCTYPE export [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
         "<export><root><document type=\"check\"><type_oper>CHK</type_oper><currency>USD</currency>"
         "<pays><pay doc_name=\"&e;\">1</pay></pays></document></root></export>",
         nullptr},
        {"big", big, nullptr},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ++run;
        for (const QString &f : files())
            QFile::remove(in.filePath(f));
        errors.clear();
        // Another content each run, so that it is no file loaded before.
        put(QStringLiteral("2024_01_01.xml"), checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QString::number(run), {QStringLiteral("10")}));
        put(QStringLiteral("2024_01_02.xml"), c.bytes);
        put(QStringLiteral("2024_01_03.xml"), checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QStringLiteral("3"), {QStringLiteral("10")}));
        const qint64 before = count(QStringLiteral("select count(*) from fin_check"));
        EXPECT_EQ(load(), 1);
        EXPECT_EQ(files(), (QStringList {QStringLiteral("2024_01_01.loaded"), QStringLiteral("2024_01_02.bad"), QStringLiteral("2024_01_03.xml")}));
        ASSERT_EQ(errors.size(), 1);
        if (c.error) {
            EXPECT_EQ(errors.first(), QString::fromUtf8(c.error));
        }
        session->Rollback();
        // Only the first file's check was added.
        EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check")), before + 1);
        EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check where check_xml_name = '2024_01_02.xml'")), 0);
        EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check_line where name not in ('Билет')")), 0);
    }
}

TEST_F(FinCheckXmlTest, TheSameFileAgainIsRefused)
{
    const QByteArray bytes = checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QStringLiteral("1"), {QStringLiteral("10")});
    put(QStringLiteral("same.xml"), bytes);
    EXPECT_EQ(load(), 1);
    put(QStringLiteral("same.xml"), bytes);
    EXPECT_EQ(load(), 0);
    EXPECT_EQ(errors, QStringList {QStringLiteral("Файл same.xml уже загружен")});
    EXPECT_TRUE(files().contains(QStringLiteral("same.bad")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check")), 1);
    // The same name with other content is another file.
    put(QStringLiteral("same.xml"), checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QStringLiteral("2"), {QStringLiteral("10")}));
    EXPECT_EQ(load(), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fin_check")), 2);
}

TEST_F(FinCheckXmlTest, ADatabaseWithoutTheHashColumnGetsItAtTheFirstUse)
{
    // A fresh database: the table and its mapper agree, there is nothing to change.
    {
        TdmFinCheck mapper(session);
        QStringList statements, descriptions;
        session->CompareTableStructure(&mapper, statements, descriptions);
        EXPECT_TRUE(statements.isEmpty()) << statements.join(QLatin1Char('\n')).toStdString();
    }
    // A database made before the column: the first statement of the checks on a session adds it.
    session->ExecDDL(QStringLiteral("ALTER TABLE fin_check DROP check_xml_hash"));
    session->Commit();
    const QString hashColumn = QStringLiteral(
        "select count(*) from rdb$relation_fields where rdb$relation_name = 'FIN_CHECK' and rdb$field_name = 'CHECK_XML_HASH'");
    ASSERT_EQ(scalar(hashColumn).toInt(), 0);
    TSDIBSession *later = newSession();
    const QByteArray bytes = checkFile(QStringLiteral("CHK"), QStringLiteral("USD"), QStringLiteral("1"), {QStringLiteral("10")});
    put(QStringLiteral("old.xml"), bytes);
    EXPECT_EQ(LoadCheckFolder(later, {}, [this](const QString &text) { errors << text; }), 1);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(scalar(hashColumn).toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("select char_length(check_xml_hash) from fin_check")).toInt(), 64);
    EXPECT_TRUE(readLog(QStringLiteral("alter.log")).contains(QStringLiteral("ALTER TABLE fin_check ADD check_xml_hash"),
                                                             Qt::CaseInsensitive))
        << readLog(QStringLiteral("alter.log")).toStdString();
    // and the copy of a file loaded before is refused on the upgraded database
    put(QStringLiteral("old.xml"), bytes);
    EXPECT_EQ(LoadCheckFolder(later, {}, [this](const QString &text) { errors << text; }), 0);
    EXPECT_EQ(errors, QStringList {QStringLiteral("Файл old.xml уже загружен")});
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from fin_check")).toInt(), 1);
}

TEST_F(FinCheckXmlTest, NoImportFolderIsAnError)
{
    SetConstValue(session, QLatin1String(FinCheckXmlPathKey), QString());
    try {
        load();
        FAIL() << "no error";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не настроен каталог загрузки чеков"));
    }
}

namespace {

class FinCheckAnswerTest : public FinCheckXmlTest
{
protected:
    TObjectID storedCheck(const QString &xmlName, double num = 25)
    {
        TpdFinCheck check(session);
        check.SetFlowProcessInID(id(7001));
        check.SetDat(day(5, 3, 2024));
        check.SetNum(num);
        check.SetCurrencyId(id(9105));
        check.SetCheckXmlName(xmlName);
        check.Save();
        return check.GetID();
    }
    void operation(TObjectID check, int numCheck, const QString &registrar)
    {
        exec(QStringLiteral("insert into fiscal_operations (fiscal_operations_id, fin_check_id, num_check, register_num) "
                            "values (%1, %2, %3, '%4')")
                 .arg(8000 + numCheck).arg(check.toInt()).arg(numCheck).arg(registrar));
    }
    QString answer(TObjectID id)
    {
        TpdFinCheck check(session);
        check.Load(id);
        try {
            WriteCheckAnswerFile(session, &check);
        } catch (const EFWError &e) {
            return QStringLiteral("error: ") + e.message();
        }
        QFile f(out.filePath(QFileInfo(check.CheckXmlName()).completeBaseName() + QStringLiteral(".txt")));
        if (!f.open(QIODevice::ReadOnly))
            return QStringLiteral("no file");
        return QString::fromLocal8Bit(f.readAll());
    }
    QTemporaryDir out;
};

} // namespace

TEST_F(FinCheckAnswerTest, TheAnswerLine)
{
    SetConstValue(session, QLatin1String(FinCheckXmlPathOutKey), out.path());
    const TObjectID a = storedCheck(QStringLiteral("2024_03_05.xml"));
    operation(a, 25, QStringLiteral("ABC12345"));
    EXPECT_EQ(answer(a), QStringLiteral("0025-345"));
    const TObjectID b = storedCheck(QStringLiteral("short.xml"));
    operation(b, 7, QStringLiteral("12"));
    EXPECT_EQ(answer(b), QStringLiteral("0007-12"));
    const TObjectID plain = storedCheck(QString());
    EXPECT_EQ(answer(plain), QStringLiteral("no file"));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(FinCheckAnswerTest, TheAnswerFolderMustBeSetAndExist)
{
    const TObjectID a = storedCheck(QStringLiteral("a.xml"));
    operation(a, 25, QStringLiteral("ABC12345"));
    EXPECT_EQ(answer(a), QStringLiteral("error: Не заполнена константа \"FIN_CHECK_XML_PATH_OUT\""));
    const QString missing = out.filePath(QStringLiteral("none"));
    SetConstValue(session, QLatin1String(FinCheckXmlPathOutKey), missing);
    EXPECT_EQ(answer(a), QStringLiteral("error: Не создана директория ") + missing);
}

TEST_F(FinCheckAnswerTest, TheExportDocument)
{
    exec(QStringLiteral("insert into fin_check_report (fin_check_report_id, fr_num) values (7201, 'SIM0001')"));
    TpdFinCheck check(session);
    check.SetFlowProcessInID(id(7001));
    check.SetDat(day(5, 3, 2024));
    check.SetNum(15);
    check.SetCurrencyId(id(9104));
    check.SetFinCheckTypeId(id(7101));
    check.SetFinCheckReportId(id(7201));
    check.Save();
    const QByteArray before = FinCheckExportXml(session, &check);
    const QString idText = QString::number(check.GetID().toInt());
    EXPECT_EQ(QString::fromUtf8(before),
              QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<export><root><document type=\"check\"><doc_id>")
                  + idText
                  + QStringLiteral("</doc_id><dat>05.03.2024</dat><fr_num>SIM0001</fr_num><type_oper>CHK</type_oper>"
                                   "<type_opl>CA</type_opl><num>15</num><accptd>0</accptd><currency>BYN</currency>"
                                   "<course>1</course><pays/></document></root></export>\n"))
        << before.toStdString();
    // Registered for the flow engine; an unwritable folder is seen as a failure, with the notice.
    exec(QStringLiteral("insert into flow_address (flow_address_id, adres) values (7301, '/proc/no-such-folder')"));
    exec(QStringLiteral("insert into flow_address (flow_address_id, adres) values (7302, '") + this->out.path() + QStringLiteral("')"));
    TpdProcessOut out(session);
    out.SetPDAddressID(id(7301));
    try {
        TFlowExportFactory::Instance()->Execute(QStringLiteral("ExportFinCheckToXML"), session, check.GetID(), TObjectID(),
                                                QString(), &check, &out);
        ADD_FAILURE() << "the failure was not seen";
    } catch (const EFWError &) {
    }
    EXPECT_EQ(hints, QStringList {QStringLiteral("Ошибка экспорта квитанции в XML")});
    hints.clear();
    out.SetPDAddressID(id(7302));
    TFlowExportFactory::Instance()->Execute(QStringLiteral("ExportFinCheckToXML"), session, check.GetID(), TObjectID(),
                                            QString(), &check, &out);
    EXPECT_EQ(hints, QStringList {QStringLiteral("Квитанция успешно экспортирована в XML")});
    const QStringList written = QDir(this->out.path()).entryList(QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.xml$")).match(written.first()).hasMatch());
}

namespace {

// A check closed through its process, whose out-procedures export it as XML at once (an
// internal one) or through the export queue (an external one, run with the exchange database).
class FinCheckCloseExportTest : public FinCheckAnswerTest
{
protected:
    void SetUp() override
    {
        FinCheckAnswerTest::SetUp();
        RegisterExchangeClasses();
        exchange = zelmar::testing::UseTestExchangeDatabase(files.path(), s_db->freshCopy());
        ASSERT_TRUE(exchange);
    }
    void TearDown() override
    {
        ExchangeSession() = nullptr;
        ExchangeFolder().clear();
        FinCheckAnswerTest::TearDown();
    }
    // An out-procedure of the checks' process exporting into a new folder: inExt 1 runs at the close.
    QString addOut(int id, const QString &folder, int inExt)
    {
        const QString address = files.filePath(folder);
        QDir().mkpath(address);
        exec(QStringLiteral("insert into flow_address (flow_address_id, adres) values (%1, '%2')").arg(id).arg(address));
        exec(QStringLiteral("insert into flow_process_out (id, type_object, process_in_id, name, proc_export, flow_adres_id, "
                            "in_ext, disable, file_name) values (%1, 0, 7001, 'Квитанции в 1С', 'ExportFinCheckToXML', %1, %2, 0, "
                            "'checks')")
                 .arg(id)
                 .arg(inExt));
        session->Commit();
        return address;
    }
    // A printed check of 15 BYN with its fiscal operation 25 of SIM0001, in work.
    TObjectID printedCheck()
    {
        TpdFinCheck check(session);
        check.SetFlowProcessInID(id(7001));
        check.SetDat(day(5, 3, 2024));
        check.SetNum(15);
        check.SetStatus(1);
        check.SetCurrencyId(id(9104));
        check.SetFinCheckTypeId(id(7101));
        auto *line = static_cast<TpdFinCheckLine *>(check.Lines()->AddNew());
        line->SetName(QStringLiteral("Сбор"));
        line->SetNum(QStringLiteral("M1"));
        line->SetPsum(15);
        check.Save();
        operation(check.GetID(), 25, QStringLiteral("SIM0001"));
        session->Commit();
        return check.GetID();
    }
    // The XML files of a folder, read.
    QStringList xmlIn(const QString &folder)
    {
        QStringList texts;
        for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
            QFile file(f.filePath());
            if (file.open(QIODevice::ReadOnly))
                texts << QString::fromUtf8(file.readAll());
        }
        return texts;
    }
    // The close as the list runs it: the check loaded, closed through its process, committed.
    void close(TObjectID checkId)
    {
        TpdFinCheck check(session);
        check.Load(checkId);
        ASSERT_TRUE(check.CloseDoc());
        session->Commit();
    }

    QTemporaryDir files;
    TSDIBSession *exchange = nullptr;
};

} // namespace

TEST_F(FinCheckCloseExportTest, AnInternalExportWritesTheFileAtTheClose)
{
    const QString folder = addOut(7401, QStringLiteral("now"), 1);
    const TObjectID checkId = printedCheck();
    close(checkId);
    EXPECT_EQ(count(QStringLiteral("select status from fin_check")), 2);
    EXPECT_EQ(count(QStringLiteral("select count(*) from flow_export")), 0);
    const QStringList written = xmlIn(folder);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.first().contains(QStringLiteral("<doc_id>") + QString::number(checkId.toInt())
                                         + QStringLiteral("</doc_id><dat>05.03.2024</dat>")))
        << written.first().toStdString();
    EXPECT_TRUE(written.first().contains(QStringLiteral("<num_check>25</num_check><num>15</num><accptd>15</accptd>")))
        << written.first().toStdString();
    EXPECT_TRUE(written.first().contains(QStringLiteral("<pay doc_num=\"M1\" doc_name=\"Сбор\"")));
    EXPECT_EQ(hints, QStringList {QStringLiteral("Квитанция успешно экспортирована в XML")});
}

TEST_F(FinCheckCloseExportTest, AnExternalExportWaitsInTheQueueAndTheRunWritesTheCheck)
{
    const QString folder = addOut(7402, QStringLiteral("queued"), 0);
    const TObjectID checkId = printedCheck();
    close(checkId);
    // closed into the queue: status 3 and one row for the check
    EXPECT_EQ(count(QStringLiteral("select status from fin_check")), 3);
    EXPECT_EQ(count(QStringLiteral("select count(*) from flow_export")), 1);
    EXPECT_EQ(count(QStringLiteral("select doc_id from flow_export")), checkId.toInt());
    EXPECT_EQ(count(QStringLiteral("select process_out_id from flow_export")), 7402);
    EXPECT_TRUE(xmlIn(folder).isEmpty());
    // the queue run: the document of the main database, though the procedure runs on the exchange one
    RunExportQueue(nullptr);
    EXPECT_EQ(count(QStringLiteral("select count(*) from flow_export")), 0);
    EXPECT_EQ(value(QStringLiteral("select list(description, '|') from flow_export_log")).toString().contains(
                  QStringLiteral("Экспорт прошёл успешно")),
              true)
        << value(QStringLiteral("select list(description, '|') from flow_export_log")).toString().toStdString();
    const QStringList written = xmlIn(folder);
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written.first().contains(QStringLiteral("<doc_id>") + QString::number(checkId.toInt())
                                         + QStringLiteral("</doc_id><dat>05.03.2024</dat>")))
        << written.first().toStdString();
    EXPECT_TRUE(written.first().contains(QStringLiteral("<num_check>25</num_check><num>15</num>")))
        << written.first().toStdString();
}
