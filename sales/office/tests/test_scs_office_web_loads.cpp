// The web ticket loads on a real Firebird database against a fake SOAP service on 127.0.0.1:
// Sabre images received in ticket XML ("GetTickets"), the ticket files of several reservation
// systems ("GetFromGds"), and one ticket text loaded into the cashier's report. The Sabre tables
// and images are the importers' test data written from the formats; the archives are made here.
#include <sales/office/sales_office.h>
#include <sales/office/scs_office_checks.h>
#include <sales/office/scs_office_web_loads.h>

#include <sales/importers/sabre/tests/sabre_tables.h>

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>

#include <flow/exchange/flow_service_xml.h>
#include <flow/flow_pd_process_out.h>
#include <reports/report_registry.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common_zip.h>
#include <refbooks/sprstd_constants.h>
#include <testing/fake_http.h>
#include <testing/zelmar_test.h>

#include <gtest/gtest.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>

#include <zlib.h>

using namespace zelmar::testing;

// The report class of the web tickets' print form in the test.
class TRepWebTicketPdf : public QObject
{
    Q_OBJECT
};

namespace {

// Records the files the registry's PDF export is asked for.
struct PdfRecordingOps : TReportClassOps
{
    // Holds one entry per export request, as "folder|fileName", so a check sees both arguments in
    // one string. The folder is the last argument of the export call and comes apart from the
    // name.
    QStringList files;
    void ShowReport(const QMetaObject *, const QVariant &, bool, TpdTree *, const QString &, int, const QVariant &,
        const QString &, const QString &, const QString &, const QString &) override
    {
    }
    void PrintReport(const QMetaObject *, const QVariant &, bool, TpdTree *, const QString &, int, const QVariant &,
        int, const QString &, const QString &, const QString &, const QString &) override
    {
    }
    void ExportReportPdf(const QMetaObject *, const QVariant &, const QString &fileName, TpdTree *, const QString &,
        int, const QVariant &, int, const QString &, const QString &, const QString &, const QString &, bool,
        const QString &folder) override
    {
        files << folder + QLatin1Char('|') + fileName;
    }
};

// Fixed ids that the tests refer to by number. WebTicketTest names sequence 9791 (standing at
// 500), process 9795 and employee 9797 in its settings. The order matters inside the list: the
// employee row points to person 9796, which is inserted before it. Group 77 is written with UPDATE
// OR INSERT, so a row that is already there is changed instead of breaking the set-up.
const char *const WebLoadRows[] = {
    "UPDATE OR INSERT INTO user_groups (group_id, name, ftype, server_login, server_pass) VALUES (77, 'KASSIR', '0', 'web-login', "
    "'web-s3cret') MATCHING (group_id)",
    "INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9791, 'KASSIR_WEB', 500, 0)",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9795, 'KAS', 'Отчет кассира')",
    "INSERT INTO people (id, name) VALUES (9796, 'Кассир')",
    "INSERT INTO employes (id, kod, people_id, is_mol) VALUES (9797, 'KASSIR', 9796, 1)",
};

// Runs the loads against a fake service whose replies are plain members: a test fills getTickets
// or fromGds, calls a load and then reads the database, the folders, the tray balloons and what
// the service was told. The loads work through sessions of their own, so a test must commit its
// settings before a load and start a new transaction before it reads the result; sales() does the
// latter by itself. Each test gets its own folders under one temporary root.
class WebLoadsTest : public SabreTest
{
protected:
    // The base set-up comes first, because the rows and settings below need its session and
    // tables. The commit comes after the last setting, so that the sessions of the loads can see
    // all of them.
    void SetUp() override
    {
        SabreTest::SetUp();
        RegisterSalesOfficeClasses();
        for (const char *sql : WebLoadRows)
            exec(QString::fromUtf8(sql));
        // Switches are stored as text: "-1" is on and "0" is off. One test below turns this one
        // off to have an unknown validator refused.
        SetConstValue(session, QStringLiteral("IS_FILL_VALIDATOR"), QStringLiteral("-1"));
        sabre = folder(QStringLiteral("sabre"));
        arch = folder(QStringLiteral("arch"));
        inbox = folder(QStringLiteral("inbox"));
        SetConstValue(session, QStringLiteral("SABRE_DIRECTORY"), sabre);
        SetConstValue(session, QStringLiteral("XML_ARHIV"), arch);
        // The password of the archives that GetData returns. Tests of that path must zip with the
        // same "gds-key"; the SetData archives are zipped without a password.
        SetConstValue(session, QStringLiteral("SN2"), QStringLiteral("gds-key"));
        // The last blank number is 1000. Tests that need the blanks to run out put the numerator
        // at 1001, one above it.
        SetScsSabreNumEnd(session, 1000);
        session->Commit();
        soap.setHandler([this](const FakeSoapCall &c) { return answer(c); });
        // The time-out is one value for the whole process, reached by reference, so it is kept
        // here and put back in TearDown. Otherwise the one second set by the stall test would stay
        // in force for the tests after it.
        oldTimeout = ServiceXmlTimeoutSeconds();
        // Removes the log of earlier runs, so that a text found in it later was written by the
        // current test.
        QFile::remove(ProgramFolder() + QStringLiteral("/errors_log.xml"));
    }
    void TearDown() override
    {
        ServiceXmlTimeoutSeconds() = oldTimeout;
        SabreTest::TearDown();
    }

    // Makes the folder under the test's temporary root and returns its full path. A folder that
    // already exists is no error, so a name can be asked for twice.
    QString folder(const QString &name)
    {
        const QString path = files.filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // A zip of the entries (name, bytes), written raw, as Base64 text.
    static QString zipOf(const QList<QPair<QString, QByteArray>> &entries, const QString &password = QString())
    {
        TempFolder tmp;
        const QString path = tmp.filePath(QStringLiteral("a.zip"));
        {
            QuaZip zip(path);
            EXPECT_TRUE(zip.open(QuaZip::mdCreate));
            for (const auto &e : entries) {
                QuaZipFile out(&zip);
                // an encrypted entry carries the check sum of its data in its header
                const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(e.second.constData()), uInt(e.second.size())));
                // The two branches differ because the check sum must be known before an encrypted
                // entry is written. The password bytes are a temporary object, but it lives until
                // the whole expression ends, so the pointer stays valid during open.
                EXPECT_TRUE(password.isEmpty() ? out.open(QIODevice::WriteOnly, QuaZipNewInfo(e.first))
                                               : out.open(QIODevice::WriteOnly, QuaZipNewInfo(e.first), password.toUtf8().constData(), crc));
                out.write(e.second);
                out.close();
            }
            // Closing writes the central directory at the end of the archive. The file may be read
            // back only after this, or the bytes would be no complete zip.
            zip.close();
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Base64 text is plain ASCII, so the Latin-1 conversion loses nothing.
        return QString::fromLatin1(file.readAll().toBase64());
    }
    // Makes a raw ticket text fit to stand inside an XML element: the characters <, > and & become
    // entities. Line ends are left as they are, and an XML reader turns each CR LF into a single
    // line feed.
    static QByteArray escaped(const QString &text)
    {
        return text.toHtmlEscaped().toUtf8();
    }
    // A TICKET element of a received ticket XML.
    static QByteArray ticket(const SabreImage &image, const QString &num, const QString &gid, const QString &ta = QStringLiteral("12"))
    {
        // Each element can be followed to its result. TA picks the register (12 finds register
        // 9901), EDATA is the image that gets parsed, DM_NUM and DEPARTMENT end up in info1 and
        // info2 of the sale, and GID comes back in the pairs that the load returns. NUM is given
        // separately from the number inside the image, so a test can make the two differ.
        return "<TICKET TA=\"" + ta.toUtf8() + "\"><EDATA>" + escaped(QString::fromUtf8(image.bytes())) + "</EDATA><NUM>" + num.toUtf8()
            + "</NUM><DM_NUM>DM-" + num.toUtf8() + "</DM_NUM><DEPARTMENT>OFFICE 2</DEPARTMENT><GID>" + gid.toUtf8() + "</GID></TICKET>";
    }
    static QByteArray ticketsXml(const QList<QByteArray> &tickets)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TICKETS-INFO>" + tickets.join() + "</TICKETS-INFO>";
    }
    // Builds an image of blank kind 1 with the ticket number in field 185. An empty field 9 makes
    // it a paper ticket, which needs a number from the blank numerator; without that change the
    // ticket loads even when the numerator is past the last blank.
    static SabreImage image(const QString &number, bool paper = false)
    {
        SabreImage i(1);
        i.set(185, number);
        if (paper)
            i.set(9, QString());
        return i;
    }

    // Picks the reply by the SOAP operation: SetData gives the web tickets, GetData the files of
    // the reservation systems, and ConfirmGetData is recorded before it is answered. An operation
    // outside these three gets an answer with no results. The members are read at the time of the
    // call, so a test may change them between two loads.
    FakeSoapAnswer answer(const FakeSoapCall &c)
    {
        FakeSoapAnswer a;
        a.stall = stall;
        const QString type = c.parameters.value(QStringLiteral("dataType"));
        if (c.operation == QLatin1String("SetData"))
            a.results << qMakePair(QStringLiteral("SetDataResult"), getTickets);
        else if (c.operation == QLatin1String("GetData"))
            a.results << qMakePair(QStringLiteral("GetDataResult"), fromGds) << qMakePair(QStringLiteral("transactNum"), QStringLiteral("1"));
        else if (c.operation == QLatin1String("ConfirmGetData")) {
            // Kept as "dataType=data", for example "ConfGetTicketsTolvane=2105550011,2105550012",
            // so one comparison checks both the kind of confirmation and its content.
            confirmed << type + QLatin1Char('=') + c.parameters.value(QStringLiteral("data"));
            // Ends the test's transaction, so the count on the next line sees what is committed at
            // this very moment. A load that confirmed before its commit would give a smaller
            // number here, which is how the tests check the order of the two.
            session->Commit();
            confirmedSales << value(QStringLiteral("select count(*) from scs_sale")).toInt();
            a.results << qMakePair(QStringLiteral("ConfirmGetDataResult"), confirmReply);
        }
        return a;
    }
    // Counts the recorded calls of one operation. The comparison is added as 0 or 1.
    int calls(const char *operation)
    {
        int n = 0;
        for (const FakeSoapCall &c : soap.calls)
            n += c.operation == QLatin1String(operation);
        return n;
    }
    // Sales as the other sessions committed them.
    int sales(const QString &where = QString())
    {
        // Without a new transaction the query could still show the state from before the load. The
        // condition is pasted into the SQL as it stands, so callers pass fixed text.
        session->Commit();
        return value(QStringLiteral("select count(*) from scs_sale") + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where))
            .toInt();
    }
    // Runs the load against the fake service with inbox as its folder. The result is the text of
    // "sale id;GID" pairs, empty when nothing was loaded. An EAbort passes through to the caller.
    QString loadWeb()
    {
        return LoadWebTickets(soap.url(), inbox, QString(), AnswerAddMissing);
    }
    // Looks for a part of a text in the balloons gathered so far. They add up over several loads
    // in one test, so a test that must tell the loads apart clears the list in between.
    bool balloonHas(const QString &part) const
    {
        for (const QString &b : balloons)
            if (b.contains(part))
                return true;
        return false;
    }
    // Returns bare file names sorted by name, without subfolders. A missing folder gives an empty
    // list, so an empty result does not prove that the folder exists.
    QStringList filesIn(const QString &path, const QString &mask = QStringLiteral("*"))
    {
        return QDir(path).entryList({mask}, QDir::Files, QDir::Name);
    }
    // Reads the archived XML whose name sorts last, or returns an empty string when there is none.
    // The file is in the Archive subfolder, which filesIn(inbox) does not look into.
    QString archivedXml()
    {
        const QStringList names = filesIn(inbox + QStringLiteral("/Archive"), QStringLiteral("*.xml"));
        if (names.isEmpty())
            return QString();
        QFile f(inbox + QStringLiteral("/Archive/") + names.last());
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    // Uses the same namespace function as the client code, so the two sides cannot drift apart.
    FakeSoapService soap {ServiceXmlNamespace()};
    // The reply to SetData: a zip as Base64 text, or an error text in its place.
    QString getTickets;
    // The reply to GetData, in the same form but zipped with the password "gds-key".
    QString fromGds;
    QString confirmReply = QStringLiteral("true");
    // Copied into each answer; when true, the service leaves the client waiting until its
    // time-out.
    bool stall = false;
    QStringList confirmed;
    // Runs parallel to confirmed: entry n is the number of committed sales when confirmation n
    // arrived.
    QList<int> confirmedSales;
    TempFolder files;
    QString sabre, arch, inbox;

private:
    // The value here only fills the field until SetUp stores the real one.
    int oldTimeout = 60;
};

// --- LoadWebTickets ------------------------------------------------------------------------------

TEST_F(WebLoadsTest, aTicketOverTheLastBlankNumberStopsTheLoadAfterTheFirstStaysLoaded)
{
    // the numerator stands at 1001, above the last blank 1000: a paper ticket cannot be loaded
    setNumerator(1001);
    // The first and third tickets are electronic and need no blank; only the second one does. The
    // third would load if it were reached, so its absence shows that the load stops at the failure
    // and does not merely skip the bad ticket.
    getTickets = zipOf({{QStringLiteral("t.xml"),
                         ticketsXml({ticket(image(QStringLiteral("2105550001")), QStringLiteral("2105550001"), QStringLiteral("G1")),
                                     ticket(image(QStringLiteral("2105550002"), true), QStringLiteral("2105550002"), QStringLiteral("G2")),
                                     ticket(image(QStringLiteral("2105550003")), QStringLiteral("2105550003"), QStringLiteral("G3"))})}});
    bool aborted = false;
    // Only EAbort is caught. Any other exception leaves the test body and fails the test, so this
    // also checks the type that the load throws after it has shown its message.
    try {
        loadWeb();
    } catch (const EAbort &) {
        aborted = true;
    }
    EXPECT_TRUE(aborted);
    // One sale and no more: the first ticket was committed by itself, the second left nothing
    // behind and the third was not tried.
    EXPECT_EQ(sales(), 1);
    EXPECT_EQ(sales(QStringLiteral("sabre_num = '2105550001'")), 1);
    EXPECT_TRUE(shown.contains(
        QStringLiteral("Закончились бланки в принтере или неправильно указаны начальный и конечный номер бланка")));
    EXPECT_TRUE(errorLogHas(QStringLiteral("sabre")));
    // the numerator did not move
    EXPECT_EQ(GetScsSabreSequenceValue(session), 1001);
}

TEST_F(WebLoadsTest, loadedTicketsAreMarkedConfirmedAndReturnedAsPairs)
{
    // The second ticket carries code 99, for which there is no register; the first one takes the
    // default code 12.
    getTickets = zipOf({{QStringLiteral("t.xml"),
                         ticketsXml({ticket(image(QStringLiteral("2105550011")), QStringLiteral("2105550011"), QStringLiteral("G11")),
                                     ticket(image(QStringLiteral("2105550012")), QStringLiteral("2105550012"), QStringLiteral("G12"), QStringLiteral("99"))})}});
    const QString pairs = loadWeb();
    const QString a = value(QStringLiteral("select scs_sale_id from scs_sale where sabre_num = '2105550011'")).toString();
    const QString b = value(QStringLiteral("select scs_sale_id from scs_sale where sabre_num = '2105550012'")).toString();
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    // The pairs keep the order of the tickets in the XML. They are joined with commas, and a
    // semicolon parts the sale id from the GID.
    EXPECT_EQ(pairs, a + QStringLiteral(";G11,") + b + QStringLiteral(";G12"));
    // In SQL a null makes the whole joined string null, so the register goes through coalesce and
    // a missing one reads as 0. The last part is the status 1 that a ticket gets from this load.
    EXPECT_EQ(value(QStringLiteral("select info1 || '|' || info2 || '|' || coalesce(reestr_id, 0) || '|' || ticket_status from scs_sale "
                                   "where scs_sale_id = ") + a).toString(),
              QStringLiteral("DM-2105550011|OFFICE 2|9901|1"));
    // no register of code 99: none, and the tray says so
    EXPECT_EQ(value(QStringLiteral("select coalesce(reestr_id, 0) from scs_sale where scs_sale_id = ") + b).toInt(), 0);
    EXPECT_TRUE(balloonHas(QStringLiteral("Для билета не найден реестр 99")));
    // One confirmation covers the whole XML, with the numbers joined by a comma. The ticket
    // without a register is in it too, because it was loaded all the same.
    EXPECT_EQ(confirmed, QStringList {QStringLiteral("ConfGetTicketsTolvane=2105550011,2105550012")});
    const QString xml = archivedXml();
    EXPECT_EQ(xml.count(QStringLiteral("<STATUS>Загружен</STATUS>")), 2) << xml.toStdString();
    // the received XML went into the archive folder's re-made archive
    EXPECT_EQ(filesIn(arch), QStringList {QStringLiteral("xml_1.zip")});
    // The working folder itself is empty again, while the XML marked with the statuses stays in
    // its Archive subfolder.
    EXPECT_TRUE(filesIn(inbox, QStringLiteral("*.xml")).isEmpty());
}

TEST_F(WebLoadsTest, anAlreadyLoadedTicketIsConfirmedAndNotLoadedAgain)
{
    const QByteArray xml = ticketsXml({ticket(image(QStringLiteral("2105550021")), QStringLiteral("2105550021"), QStringLiteral("G21"))});
    getTickets = zipOf({{QStringLiteral("t.xml"), xml}});
    loadWeb();
    ASSERT_EQ(sales(), 1);
    // Drops the confirmation of the first load, so that the check below sees only what the second
    // load sent for the same archive.
    confirmed.clear();
    loadWeb();
    EXPECT_EQ(sales(), 1);
    // The ticket is confirmed again although no sale was added, so a service that offers it once
    // more still gets its receipt.
    EXPECT_EQ(confirmed, QStringList {QStringLiteral("ConfGetTicketsTolvane=2105550021")});
    EXPECT_TRUE(balloonHas(QStringLiteral("Билет №2105550021 потверждение получения")));
}

TEST_F(WebLoadsTest, anImageOfNoKnownKindStopsTheLoadWithItsMessage)
{
    SabreImage broken = image(QStringLiteral("2105550031"));
    broken.kind(7); // a kind the marker table does not know
    // The image is the only ticket, so the empty table checked below can come only from its
    // refusal.
    getTickets = zipOf({{QStringLiteral("t.xml"),
                         ticketsXml({ticket(broken, QStringLiteral("2105550031"), QStringLiteral("G31"))})}});
    bool aborted = false;
    try {
        loadWeb();
    } catch (const EAbort &) {
        aborted = true;
    }
    EXPECT_TRUE(aborted);
    EXPECT_EQ(sales(), 0);
    EXPECT_TRUE(shown.contains(QStringLiteral("Тип загружаемого бланка не опознан.")));
}

TEST_F(WebLoadsTest, anUnfinishedImageIsSetAsideAndCountsNeitherLoadedNorDamaged)
{
    // a ticket number with a blank: the image is no finished ticket yet
    {
        // A file that already bears the ticket's number is put into the Sabre folder before the
        // load, to see what is left there when the image is set aside.
        QFile f(sabre + QStringLiteral("/2105550401.web"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("image");
    }
    // The number inside the image has a blank in it, while NUM is whole. The ticket is judged
    // unfinished by its image and not by the XML around it.
    getTickets = zipOf({{QStringLiteral("t.xml"),
                         ticketsXml({ticket(image(QStringLiteral("2105 550401")), QStringLiteral("2105550401"), QStringLiteral("U"))})}});
    EXPECT_EQ(loadWeb(), QString());
    EXPECT_EQ(sales(), 0);
    // One file is left, and under another name: "2105550401.web" is no longer there.
    EXPECT_EQ(filesIn(sabre), QStringList {QStringLiteral("oadp_.web")});
    // No status and no confirmation, so the service is not told that this ticket was received.
    EXPECT_FALSE(archivedXml().contains(QStringLiteral("STATUS")));
    EXPECT_TRUE(confirmed.isEmpty());
}

TEST_F(WebLoadsTest, everyXmlFileOfTheArchiveIsLoaded)
{
    // Two XML files in one zip, each with its own ticket; a load that stopped after the first file
    // would give one sale instead of two.
    getTickets = zipOf(
        {{QStringLiteral("a.xml"), ticketsXml({ticket(image(QStringLiteral("2105550041")), QStringLiteral("2105550041"), QStringLiteral("A"))})},
         {QStringLiteral("b.xml"), ticketsXml({ticket(image(QStringLiteral("2105550042")), QStringLiteral("2105550042"), QStringLiteral("B"))})}});
    loadWeb();
    EXPECT_EQ(sales(QStringLiteral("sabre_num in ('2105550041', '2105550042')")), 2);
}

// A zip whose Base64 text holds "error": a stored (not packed) XML file in ISO-8859-1 with the
// bytes that "errorkFB" decodes to (7A BA E8 AE 41 41, "zºè®AA") in a comment, placed on a
// three-byte boundary of the archive, so that Base64 writes exactly those letters there.
QString zipHoldingErrorText(const QByteArray &body)
{
    // Eight Base64 letters decode to six bytes. Some of them are above 7F and do not form valid
    // UTF-8, which is why the XML declares ISO-8859-1. For the same reason the body should be
    // plain ASCII, or its letters would be read differently.
    const QByteArray marker = QByteArray::fromBase64("errorkFB");
    // Base64 turns each group of three bytes into four letters, so the marker keeps its letters
    // only if it starts at an offset divisible by three. Each blank moves it by one byte: from
    // offset 100 (remainder 1) two blanks bring it to 102. Three tries therefore cover every
    // remainder.
    for (int pad = 0; pad < 3; ++pad) {
        const QByteArray xml = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!--" + QByteArray(pad, ' ') + marker + "-->" + body;
        TempFolder tmp;
        const QString path = tmp.filePath(QStringLiteral("e.zip"));
        {
            QuaZip zip(path);
            EXPECT_TRUE(zip.open(QuaZip::mdCreate));
            QuaZipFile out(&zip);
            // The last two zeros are the method and the level, which store the data unpacked.
            // Packed data would not hold the marker bytes in their original form.
            EXPECT_TRUE(out.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("t.xml")), nullptr, 0, 0, 0));
            out.write(xml);
            out.close();
            zip.close();
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // If the marker is not found, indexOf gives -1 and the remainder is -1, so that case does
        // not pass for a match.
        if (bytes.indexOf(marker) % 3 == 0)
            return QString::fromLatin1(bytes.toBase64());
    }
    // The caller asserts that the text contains "error", so an empty result stops the test there.
    return QString();
}

TEST_F(WebLoadsTest, aValidArchiveWhoseTextHoldsErrorLoadsAndAnErrorReplyLoadsNothing)
{
    getTickets = zipHoldingErrorText(
        "<TICKETS-INFO>" + ticket(image(QStringLiteral("2105550051")), QStringLiteral("2105550051"), QStringLiteral("G51")) + "</TICKETS-INFO>");
    // Makes sure the case is the intended one: a good archive in which a plain search for "error"
    // would find a match.
    ASSERT_TRUE(getTickets.contains(QLatin1String("error")));
    loadWeb();
    EXPECT_EQ(sales(), 1);
    getTickets = QStringLiteral("<error><message text=\"Нет доступа\" code=\"3\"/></error>");
    EXPECT_EQ(loadWeb(), QString());
    // The tray shows the text attribute of the error XML under the fixed heading; the code
    // attribute is not in the expected text.
    EXPECT_TRUE(balloonHas(QStringLiteral("Ошибка получения билетов от web-сервиса.\r\nНет доступа")));
}

TEST_F(WebLoadsTest, aRefundImageIsJoinedToItsLoadedTicketOrReportedWhenThereIsNone)
{
    // the sold ticket first, then the image (blank code 0) that exchanges it
    getTickets = zipOf({{QStringLiteral("t.xml"),
                         ticketsXml({ticket(image(QStringLiteral("2105550201")), QStringLiteral("2105550201"), QStringLiteral("S"))})}});
    // The sold ticket has to be committed by a load of its own before the image that refers to it
    // arrives.
    loadWeb();
    SabreImage refund(0);
    // Field 30 names the exchanged ticket with three more digits in front: "6282105550201" leads
    // to the sale whose sabre_num is 2105550201.
    refund.set(185, QStringLiteral("2105550202")).set(30, QStringLiteral("6282105550201"));
    getTickets = zipOf({{QStringLiteral("t.xml"), ticketsXml({ticket(refund, QStringLiteral("2105550202"), QStringLiteral("R"))})}});
    loadWeb();
    const QString loaded = value(QStringLiteral("select scs_sale_id from scs_sale where sabre_num = '2105550202' and main_id is null")).toString();
    // The id is pasted into the queries below, so the test stops here if there is none, before it
    // builds broken SQL.
    ASSERT_FALSE(loaded.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select is_conj from scs_sale where scs_sale_id = ") + loaded).toInt(), 1);
    // Exactly one row points to the loaded image through main_id, and it has register 9901. The
    // min only makes the register an aggregate, so that it can stand beside the count.
    EXPECT_EQ(value(QStringLiteral("select count(*) || '|' || min(coalesce(reestr_id, 0)) from scs_sale where main_id = ") + loaded).toString(),
              QStringLiteral("1|9901"));
    // an exchanged ticket that is not in the database: the message, the image stays loaded
    SabreImage orphan(0);
    orphan.set(185, QStringLiteral("2105550203")).set(30, QStringLiteral("6282105559999"));
    getTickets = zipOf({{QStringLiteral("t.xml"), ticketsXml({ticket(orphan, QStringLiteral("2105550203"), QStringLiteral("O"))})}});
    // No exception is caught here: a missing sold ticket gives a message, but unlike the lack of
    // blanks it does not abort the load.
    loadWeb();
    EXPECT_TRUE(shown.contains(QStringLiteral("Продажа билета не найдена в базе. Возврат билета оформите вручную")));
    EXPECT_EQ(sales(QStringLiteral("sabre_num = '2105550203'")), 1);
}

TEST_F(WebLoadsTest, aLoadedTicketIsPrintedToAPdfFileNamedByItsFirstCoupon)
{
    const QString pdf = folder(QStringLiteral("pdf"));
    SetConstValue(session, QStringLiteral("SCS_WEB_EXPORT_TO_PDF"), QStringLiteral("-1"));
    SetConstValue(session, QStringLiteral("SCS_WEB_EXPORT_TO_PDF_PATH"), pdf);
    // The load reads both settings in another session and would not see them without this commit.
    session->Commit();
    QStringList printed;
    // The hook takes the place of the printing and only notes the sale and the full path it was
    // given. It holds a reference to a local list, so it must be taken off before the test ends.
    const TScsWebPdfHook old = SetScsWebPdfHook([&](TDMSession *, TpdSale *sale, const QString &name) {
        printed << sale->SabreNum() + QLatin1Char('>') + name;
    });
    // blank code 5 reads its coupons by name, with their flights and dates
    SabreImage plain = image(QStringLiteral("2105550300"));
    plain.kind(5);
    SabreImage hostile = image(QStringLiteral("2105550301"));
    // Field 50 goes into the file name. In the expected path each character of "../../" has become
    // an underscore, so six of them follow the one that separates the flight number, then
    // "ETC_PASSWD". The file stays in the folder of its register.
    hostile.kind(5).set(50, QStringLiteral("../../ETC/PASSWD"));
    getTickets = zipOf({{QStringLiteral("t.xml"),
                         ticketsXml({ticket(plain, QStringLiteral("2105550300"), QStringLiteral("P")),
                                     ticket(hostile, QStringLiteral("2105550301"), QStringLiteral("H"))})}});
    loadWeb();
    // Puts the former hook back, which also lets the second half of the test reach the export
    // through the registry.
    SetScsWebPdfHook(old);
    // the first coupon flies on 15 March 2024, flight 891; the register of code 12 is "Реестр 12"
    EXPECT_EQ(printed, (QStringList {QStringLiteral("2105550300>") + pdf + QStringLiteral("/Реестр 12/15_03_2024_891_IVANOV_IVAN_MR.pdf"),
                                     QStringLiteral("2105550301>") + pdf + QStringLiteral("/Реестр 12/15_03_2024_891_______ETC_PASSWD.pdf")}));
    // The hook creates nothing on disk, so it is the load that makes the register's folder before
    // it hands over the name.
    EXPECT_TRUE(QFileInfo(pdf + QStringLiteral("/Реестр 12")).isDir());

    // Without a hook of its own the first print form of the sale's process exports the file.
    auto ops = std::make_shared<PdfRecordingOps>();
    RegisterReportForm(&TRepWebTicketPdf::staticMetaObject, QString(), ops);
    // The cast turns the blob that list() returns into ordinary text that can be split at the
    // commas.
    const QStringList processes =
        value(QStringLiteral("select cast(list(id) as varchar(4000)) from flow_process_in")).toString().split(QLatin1Char(','));
    // Each process gets the print form, so the test need not know which of them the sale will
    // belong to.
    for (const QString &process : processes) {
        TpdProcessOut row(session);
        row.SetProcessInID(TObjectID::fromInt(process.trimmed().toLongLong()));
        row.TypeObject()->SetValueIndex(TpdProcessOut::KindPrint);
        row.SetName(QStringLiteral("Билет"));
        // The export is found by this class name, which has to match the class registered above.
        row.SetProcExport(QStringLiteral("TRepWebTicketPdf"));
        row.Save();
    }
    session->Commit();
    SabreImage third = image(QStringLiteral("2105550302"));
    third.kind(5);
    getTickets = zipOf({{QStringLiteral("t.xml"), ticketsXml({ticket(third, QStringLiteral("2105550302"), QStringLiteral("T"))})}});
    loadWeb();
    // Takes the form off the registry before the check, so that later tests do not find it there.
    UnregisterReportForm(&TRepWebTicketPdf::staticMetaObject);
    // Here the folder and the name come apart, and the name has no ".pdf", whereas the hook got
    // one full path with the extension.
    EXPECT_EQ(ops->files, QStringList {pdf + QStringLiteral("/Реестр 12|15_03_2024_891_IVANOV_IVAN_MR")});
}

// --- LoadTicketsFromGds --------------------------------------------------------------------------

QByteArray gdsFile(const QList<QByteArray> &entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><files>" + entries.join() + "</files>";
}

// Only the content is escaped. The code and the name go into the attributes as they are, so
// callers must pass text without quotes or markup characters.
QByteArray gdsEntry(const char *code, const QString &name, const QByteArray &content)
{
    return QByteArray("<file gds_code=\"") + code + "\" name=\"" + name.toUtf8() + "\">" + QString::fromUtf8(content).toHtmlEscaped().toUtf8() + "</file>";
}

TEST_F(WebLoadsTest, theServiceDownGivesTheTrayTextAndAsksNothing)
{
    // Listening gets a free port from the system, and closing it again leaves an address where no
    // one answers. The connection is then refused at once and no time-out has to pass.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString url = QStringLiteral("http://127.0.0.1:%1/service").arg(closed.serverPort());
    closed.close();
    EXPECT_EQ(LoadTicketsFromGds(url, inbox), QString());
    EXPECT_TRUE(balloonHas(QStringLiteral("Web-сервис в настоящий момент не доступен.")));
    EXPECT_EQ(soap.calls.size(), 0);
}

TEST_F(WebLoadsTest, aFileOfThreeSystemsIsAnsweredAfterItsCommits)
{
    // a Sabre ticket that loads, one that fails (over the last blank) and an AIR text that is none
    setNumerator(1001);
    // Four entries try four outcomes in one file: a sale, a refusal for want of a blank, a text
    // that is no ticket, and a system code the load does not handle.
    fromGds = zipOf({{QStringLiteral("g.xml"),
                      gdsFile({gdsEntry("sabre", QStringLiteral("s1"), image(QStringLiteral("2105550061")).bytes()),
                               gdsEntry("sabre", QStringLiteral("s2"), image(QStringLiteral("2105550062"), true).bytes()),
                               gdsEntry("amadeus", QStringLiteral("a1"), "AIR-BLK"), gdsEntry("other", QStringLiteral("o"), "x")})}},
                    QStringLiteral("gds-key"));
    EXPECT_EQ(LoadTicketsFromGds(soap.url(), inbox), QString());
    EXPECT_EQ(calls("GetData"), 1);
    // One answer goes out for the whole XML, whatever became of its separate files.
    ASSERT_EQ(confirmed.size(), 1);
    const QString sent = confirmed.first();
    EXPECT_TRUE(sent.startsWith(QStringLiteral("ConfGetFromGds=<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))) << sent.toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("<gds name=\"sabre\"><file name=\"s1\">true</file></gds>"))) << sent.toStdString();
    // A failed file is answered with the text of its error where a loaded one has "true". The
    // failure of s2 does not keep the entries after it from being handled.
    EXPECT_TRUE(sent.contains(QStringLiteral("<gds name=\"sabre\"><file name=\"s2\">Закончились бланки"))) << sent.toStdString();
    EXPECT_TRUE(sent.contains(QStringLiteral("<gds name=\"amadeus\"><file name=\"a1\">"))) << sent.toStdString();
    // An unknown system is left out of the answer altogether and is not reported as a failure.
    EXPECT_FALSE(sent.contains(QStringLiteral("other")));
    // the answer went after the commit of the loaded ticket: the service's peer saw it stored
    ASSERT_EQ(confirmedSales.size(), 1);
    EXPECT_EQ(confirmedSales.first(), 1);
    EXPECT_EQ(sales(), 1);
    EXPECT_EQ(sales(QStringLiteral("sabre_num = '2105550062'")), 0);
    // the failed Sabre file lies in the Sabre folder
    const QStringList kept = filesIn(sabre, QStringLiteral("oadp.w*"));
    // The test reads the first name below, so it stops here unless there is exactly one file.
    ASSERT_EQ(kept.size(), 1);
    QFile f(sabre + u'/' + kept.first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // the file's text as the XML carried it (its line ends read as line feeds)
    EXPECT_EQ(f.readAll(), image(QStringLiteral("2105550062"), true).bytes().replace("\r\n", "\n"));
    // the received XML archived, the folder empty
    EXPECT_TRUE(filesIn(inbox, QStringLiteral("*.xml")).isEmpty());
    // The XML is kept only in packed form: one zip, and no loose copy beside it.
    EXPECT_EQ(filesIn(arch, QStringLiteral("tickets_*.zip")).size(), 1);
    EXPECT_TRUE(filesIn(arch, QStringLiteral("*.xml")).isEmpty());
}

// A Sirena sale of the e-ticket, paid in cash the amount.
QByteArray sirenaTicket(const char *bsonum, const char *amount)
{
    // The number is written after "555 ", so "2105551234" gives "555 2105551234". Only the number
    // and the amount of the payment vary, which means that tickets of one file differ in nothing
    // else that could make one of them fail.
    return QByteArray("<TICKET><TYPE>AE</TYPE><OPTYPE>ETSALE</OPTYPE><OCURRENCY>EUR</OCURRENCY><CURRENCY>USD</CURRENCY>"
                      "<ORATE>0.5</ORATE><DEALDATE>050324</DEALDATE><STAMP>BY77777</STAMP><BSONUM>555 ")
        + bsonum
        + "</BSONUM><FIO>IVANOV/IVAN</FIO><DISP>AGENT1</DISP><PNR_LAT>ABC123</PNR_LAT><SEGMENTS><SEGMENT>"
          "<PORT1CODE>MSQ</PORT1CODE><PORT1NAME>Минск</PORT1NAME><PORT2CODE>SVO</PORT2CODE><PORT2NAME>Шереметьево</PORT2NAME>"
          "<CLASS>Y</CLASS><REIS>101</REIS><FLYDATE>100324</FLYDATE><FLYTIME>1430</FLYTIME><BASICFARE>YOW</BASICFARE>"
          "<NFARE>3.00</NFARE><FARE>100.00</FARE><SEGNO>1</SEGNO></SEGMENT></SEGMENTS><FOPS><FOP><TYPE>CA</TYPE><AMOUNT>"
        + amount + "</AMOUNT></FOP></FOPS></TICKET>";
}

TEST_F(WebLoadsTest, aSirenaTicketThatFailsHalfwayLeavesNothingOfItselfAndTheOtherTicketsOfItsFileStay)
{
    // Sirena sales of the 555 e-tickets 2105…; the second ticket's payment is beyond the money
    // columns: its sale and coupons are written before its payment fails.
    exec(QStringLiteral("INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, "
                        "num_blank, e_ticket) VALUES (12, 9851, '2105', 10, 0, 1, 0, 1)"));
    exec(QStringLiteral("INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, "
                        "is_for_sirena, is_eticket) VALUES (93, 9874, 9861, 1, 1, 1)"));
    // The number range and the service must be visible to the session of the load before it meets
    // the first ticket.
    session->Commit();
    // The ticket that fails stands in the middle. This shows both that the one before it keeps its
    // commit and that the one after it is still tried.
    const QByteArray file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TICKETS version=\"1.2\">"
        + sirenaTicket("2105551234", "100.00") + sirenaTicket("2105551235", "1000000000000000000000")
        + sirenaTicket("2105551236", "100.00") + "</TICKETS>\n";
    fromGds = zipOf({{QStringLiteral("g.xml"), gdsFile({gdsEntry("sirena", QStringLiteral("r1"), file)})}}, QStringLiteral("gds-key"));
    EXPECT_EQ(LoadTicketsFromGds(soap.url(), inbox), QString());
    EXPECT_EQ(sales(), 2);
    EXPECT_EQ(sales(QStringLiteral("sabre_num in ('2105551234', '2105551236')")), 2);
    // nothing of the failed ticket: four coupons and one payment of each loaded one
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_detail")).toInt(), 8);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_pay")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_detail where scs_sale_id not in (select scs_sale_id from "
                                   "scs_sale)"))
                  .toInt(),
              0);
    // the file's answer is the failure, sent after the commit of the two
    ASSERT_EQ(confirmed.size(), 1);
    // The answer is given for the file and not for each ticket, so one failed ticket is enough to
    // take away its "true", even though two were loaded.
    EXPECT_TRUE(confirmed.first().contains(QStringLiteral("<gds name=\"sirena\"><file name=\"r1\">")))
        << confirmed.first().toStdString();
    EXPECT_FALSE(confirmed.first().contains(QStringLiteral("<file name=\"r1\">true</file>"))) << confirmed.first().toStdString();
    ASSERT_EQ(confirmedSales.size(), 1);
    // Both good tickets were already committed when the failure was reported.
    EXPECT_EQ(confirmedSales.first(), 2);
}

TEST_F(WebLoadsTest, aHostileArchiveIsRefusedAndNothingIsConfirmed)
{
    const QByteArray xml = gdsFile({gdsEntry("sabre", QStringLiteral("s1"), image(QStringLiteral("2105550071")).bytes())});
    // This is where "../x.xml" would land if it were unpacked relative to inbox, since inbox lies
    // directly under the same root.
    const QString outside = files.filePath(QStringLiteral("x.xml"));
    const struct
    {
        QString entry;
        QByteArray content;
        // The unpack limit in bytes for this case; 0 keeps the usual one. The third case sets 1024
        // and puts 4096 blanks before the XML. They pack down to very little, so it is the
        // unpacked size that goes over the limit.
        qint64 limit;
    } cases[] = {
        {QStringLiteral("../x.xml"), xml, 0},
        {QStringLiteral("sub/g.xml"), xml, 0},
        {QStringLiteral("g.xml"), QByteArray(4096, ' ') + xml, 1024},
    };
    const qint64 oldLimit = ServiceXmlUnpackLimitBytes();
    for (const auto &c : cases) {
        confirmed.clear();
        balloons.clear();
        if (c.limit > 0)
            ServiceXmlUnpackLimitBytes() = c.limit;
        // The password is the right one, so a refusal comes from the entry's name or size and not
        // from a failed decryption.
        fromGds = zipOf({{c.entry, c.content}}, QStringLiteral("gds-key"));
        EXPECT_EQ(LoadTicketsFromGds(soap.url(), inbox), QString());
        // The limit is shared by the whole process, so it is put back before the checks and before
        // the next case.
        ServiceXmlUnpackLimitBytes() = oldLimit;
        EXPECT_TRUE(confirmed.isEmpty()) << c.entry.toStdString();
        EXPECT_FALSE(QFileInfo::exists(outside));
        EXPECT_TRUE(filesIn(inbox, QStringLiteral("*.xml")).isEmpty()) << c.entry.toStdString();
        EXPECT_FALSE(QFileInfo::exists(inbox + QStringLiteral("/sub/g.xml")));
        EXPECT_EQ(sales(), 0);
        EXPECT_TRUE(balloonHas(QStringLiteral("Ошибка получения билетов от web-сервиса."))) << c.entry.toStdString();
    }
}

TEST_F(WebLoadsTest, anErrorAnswerOfGetFromGdsLoadsNothing)
{
    // An error as plain text and not as XML; the tray then shows the reply unchanged under the
    // heading.
    fromGds = QStringLiteral("error: no access");
    EXPECT_EQ(LoadTicketsFromGds(soap.url(), inbox), QString());
    EXPECT_TRUE(confirmed.isEmpty());
    EXPECT_TRUE(balloonHas(QStringLiteral("Ошибка получения билетов от web-сервиса.\r\nerror: no access")));
}

TEST_F(WebLoadsTest, aStalledServiceEndsWithTheTimeOut)
{
    // Keeps the wait short. TearDown puts the former value back.
    ServiceXmlTimeoutSeconds() = 1;
    stall = true;
    EXPECT_EQ(LoadTicketsFromGds(soap.url(), inbox), QString());
    EXPECT_TRUE(balloonHas(QStringLiteral("Ошибка получения билетов от web-сервиса.")));
    EXPECT_EQ(sales(), 0);
}

// --- LoadWebTicket -------------------------------------------------------------------------------

class WebTicketTest : public WebLoadsTest
{
protected:
    // Makes the current user a cashier on top of the base set-up: employee 9797, the report
    // process 9795 and the sequence 9791 that numbers the reports. The first and the last are
    // settings of the user, the process is a common one.
    void SetUp() override
    {
        WebLoadsTest::SetUp();
        SetUserConstValue(session, QStringLiteral("MOL"), QStringLiteral("9797"), id(UserId));
        SetConstValue(session, QStringLiteral("FLOW_KASSIR"), QStringLiteral("9795"));
        SetUserConstValue(session, QStringLiteral("KASSIR_NUM"), QStringLiteral("9791"), id(UserId));
        session->Commit();
    }
};

TEST_F(WebTicketTest, aSabreTicketGoesIntoTheReportOfTheDayWhenTheSettingAsks)
{
    SetConstValue(session, QStringLiteral("SCS_SABRE_WEB_LOAD_TO_REPORT"), QStringLiteral("-1"));
    session->Commit();
    // Unlike the loads above, this call works in the caller's session, so committing or rolling
    // back is left to the test.
    LoadWebTicket(session, QStringLiteral("1"), QString::fromUtf8(image(QStringLiteral("2105550081")).bytes()), QString());
    session->Commit();
    // The inner join gives a row only if the sale is in a report. Its status is then 5, against 0
    // for a ticket outside any report.
    EXPECT_EQ(value(QStringLiteral("select s.ticket_status || '|' || r.mol_id || '|' || cast(r.num as integer) || '|' || "
                                   "cast(r.dat_begin as date) from scs_sale s join scs_report_to_airline r on "
                                   "r.scs_report_to_airline_id = s.scs_report_to_kassir_id"))
                  .toString(),
              // the numerator stood at 500: the new report takes the number it advances to
              QStringLiteral("5|9797|501|") + GetDateWork(session).toDate().toString(Qt::ISODate));
    // the next ticket goes into the same report of the day
    LoadWebTicket(session, QStringLiteral("1"), QString::fromUtf8(image(QStringLiteral("2105550083")).bytes()), QString());
    // One distinct report for two sales: the second ticket did not open a report or take number
    // 502.
    EXPECT_EQ(value(QStringLiteral("select count(distinct scs_report_to_kassir_id) || '|' || count(*) from scs_sale")).toString(),
              QStringLiteral("1|2"));
    // off: loaded, outside any report
    SetConstValue(session, QStringLiteral("SCS_SABRE_WEB_LOAD_TO_REPORT"), QStringLiteral("0"));
    session->Commit();
    // No commit is needed before the query below, since the load and the query share one session.
    LoadWebTicket(session, QStringLiteral("1"), QString::fromUtf8(image(QStringLiteral("2105550082")).bytes()), QString());
    EXPECT_EQ(value(QStringLiteral("select ticket_status || '|' || coalesce(scs_report_to_kassir_id, 0) from scs_sale "
                                   "where sabre_num = '2105550082'"))
                  .toString(),
              QStringLiteral("0|0"));
}

TEST_F(WebTicketTest, aCheckLineTakesTheSaleAndKindThreeDoesNothing)
{
    exec(QStringLiteral("insert into fin_check (fin_check_id, num) values (9801, 1)"));
    exec(QStringLiteral("insert into fin_check_line (fin_check_line_id, fin_check_id, name) values (9802, 9801, 'Билет')"));
    // The same image and check line are used in both calls, so only the kind "3" can be the reason
    // why no sale appears here.
    LoadWebTicket(session, QStringLiteral("3"), QString::fromUtf8(image(QStringLiteral("2105550091")).bytes()), QStringLiteral("9802"));
    EXPECT_EQ(sales(), 0);
    LoadWebTicket(session, QStringLiteral("1"), QString::fromUtf8(image(QStringLiteral("2105550091")).bytes()), QStringLiteral("9802"));
    // The sale's id is not known beforehand, so it is compared inside the query. The two words of
    // the case differ in length and Firebird may pad the shorter with a blank, hence the trim.
    EXPECT_EQ(value(QStringLiteral("select trim(case when l.sale_id = s.scs_sale_id then 'sale' else 'other' end) || '|' || l.sale_table || '|' || cast(l.dat as date) from "
                                   "fin_check_line l join scs_sale s on s.sabre_num = '2105550091' where l.fin_check_line_id = 9802"))
                  .toString(),
              QStringLiteral("sale|SCS_SALE|2024-03-05"));
}

TEST_F(WebTicketTest, aPaperTicketOverTheLastBlankOrWithoutValidatorIsRefused)
{
    setNumerator(1001);
    EXPECT_EQ(failure([&] {
                  LoadWebTicket(session, QStringLiteral("1"), QString::fromUtf8(image(QStringLiteral("2105550101"), true).bytes()), QString());
              }),
              QStringLiteral("Закончились бланки в принтере или неправильно указаны начальный и конечный номер бланка"));
    // Drops whatever the refused load had begun in this session, so that the commit below stores
    // only the setting.
    session->Rollback();
    SetConstValue(session, QStringLiteral("IS_FILL_VALIDATOR"), QStringLiteral("0"));
    session->Commit();
    SabreImage unknown = image(QStringLiteral("2105550102"));
    // Field 12 is the validator, and its value comes back in the message. This ticket is
    // electronic, so the numerator past the last blank does not get in its way.
    unknown.set(12, QStringLiteral("99999999"));
    EXPECT_EQ(failure([&] { LoadWebTicket(session, QStringLiteral("1"), QString::fromUtf8(unknown.bytes()), QString()); }),
              QStringLiteral("Значение валидатора не подобрано из справочника 99999999"));
    session->Rollback();
    EXPECT_EQ(sales(), 0);
}

// Needs no database, so it does without the fixture. Unlike the PDF names, where such characters
// become underscores, here they are dropped: the dots, slashes, blank and semicolon vanish and
// "2105550001rm" is left, while the underscore and the hyphen of the second name stay.
TEST(WebLoadNames, namesFromReceivedTextKeepOnlySafeCharacters)
{
    EXPECT_EQ(ScsSafeNamePart(QStringLiteral("../..\\2105 55/0001;rm")), QStringLiteral("2105550001rm"));
    EXPECT_EQ(ScsSafeNamePart(QStringLiteral("A_b-9")), QStringLiteral("A_b-9"));
}

} // namespace

#include "test_scs_office_web_loads.moc"
