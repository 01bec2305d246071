// Figures of the client's hold against hostile files and peers: each case runs in a child
// process of its own (the program again, with --case) against 127.0.0.1 fakes and files it
// writes into a temporary folder; the parent prints the time, the child's peak memory and
// whether the input was refused.
#include <core/base/fw_exceptions.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_web_fetch.h>
#include <flow/exchange/flow_service_xml.h>
#include <forms/base/form_browser.h>
#include <refbooks/sprstd_import_reader.h>
#include <refbooks/windows/sprstd_kurs_import_forms.h>
#include <shell/zelmar_upgrade.h>
#include <testing/fake_http.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using zelmar::testing::FakeHttpReply;
using zelmar::testing::FakeHttpRequest;
using zelmar::testing::FakeHttpServer;

namespace {

// What a case found: "refused", "read" (the input was taken, within the limits) or "FAILED"
// (the client did not hold), and what it said.
struct Outcome
{
    // runAll() compares this word with "FAILED" to count failures, so the spelling matters.
    QString verdict;
    // Free text for the table; runCase() folds its white space, so tabs and line breaks do not
    // survive.
    QString detail;
};

constexpr qint64 MiB = 1024 * 1024;

QString mib(qint64 bytes)
{
    return QString::number(double(bytes) / MiB, 'f', 1) + QStringLiteral(" MiB");
}

// Makes the missing folders too. The cases call it outside readFile(), which would otherwise take
// a failed write for a refusal by the reader.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw EFWError(QStringLiteral("cannot write ") + path);
}

// Runs a reader of outside files: refused with its message, or read.
Outcome readFile(const std::function<QString()> &read)
{
    // Only EFWError counts as a refusal. Something else, such as std::bad_alloc from a reader that
    // asked for too much memory, passes through to runCase() and becomes FAILED.
    try {
        return {QStringLiteral("read"), read()};
    } catch (const EFWError &e) {
        return {QStringLiteral("refused"), e.message()};
    }
}

// --- files from outside ------------------------------------------------------------------------

// A workbook of one sheet whose sheet data is given (as a spreadsheet program would write it,
// less what the reader does not need).
QString craftedWorkbook(const QString &dir, const QByteArray &sheetData)
{
    // The parts are first written as plain files into a folder beside the workbook and then packed
    // from there. The sheet data goes in unescaped, so the caller must pass well-formed XML.
    const QString parts = dir + QStringLiteral("/book.parts");
    writeBytes(parts + QStringLiteral("/xl/workbook.xml"),
        "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
        "<sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    writeBytes(parts + QStringLiteral("/xl/worksheets/sheet1.xml"),
        "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>");
    const QString path = dir + QStringLiteral("/book.xlsx");
    ZipFiles(path, parts, QStringLiteral("*"), QString(), true);
    return path;
}

Outcome sheetFarReference(const QString &dir)
{
    // The row says it is number 1 while its cell claims row 200,000,000. A reader that made room
    // for the rows up to that reference would need memory out of all proportion to this tiny file.
    const QString path = craftedWorkbook(dir, "<row r=\"1\"><c r=\"A200000000\"><v>1</v></c></row>");
    return readFile([&] {
        const TImportTable table = ReadSpreadsheetRows(path);
        return QString::number(table.cells.size()) + QStringLiteral(" cells");
    });
}

// A table of one text column and two records whose header says 0x7FFFFFFF records.
Outcome dbfRecordCount(const QString &dir)
{
    QByteArray dbf(32, '\0');
    dbf[0] = 0x03;
    dbf[1] = 124;
    dbf[2] = 1;
    dbf[3] = 1;
    const quint32 count = 0x7FFFFFFF;
    // The count goes in at offset 4 with the low byte first, so 0x7FFFFFFF is stored as FF FF FF
    // 7F.
    for (int i = 0; i < 4; ++i)
        dbf[4 + i] = char((count >> (8 * i)) & 0xFF);
    // 32 bytes of file header, 32 for the single field description and 1 for the end mark 0x0D
    // make 65. A record is a deletion flag and ten characters, 11 bytes. Both fit into one byte,
    // so the high bytes at offsets 9 and 11 keep their 0.
    const int headerLength = 32 + 32 + 1;
    const int recordLength = 1 + 10;
    dbf[8] = char(headerLength);
    dbf[10] = char(recordLength);
    QByteArray field(32, '\0');
    field.replace(0, 3, "KOD");
    field[11] = 'C';
    field[16] = 10;
    dbf += field;
    dbf += '\x0D';
    // The first blank is the flag of a record that is not deleted; the value is then padded to the
    // ten characters the field declares. Another length would put the second record out of step.
    dbf += " A1        ";
    dbf += " B2        ";
    dbf += '\x1A';
    const QString path = dir + QStringLiteral("/table.dbf");
    writeBytes(path, dbf);
    return readFile([&] { return QString::number(ReadDbfRows(path).rows.size()) + QStringLiteral(" records"); });
}

Outcome brokenXls(const QString &dir)
{
    const QString path = dir + QStringLiteral("/broken.xls");
    // QFile::copy() does not overwrite, so a copy left in a reused folder has to go first. The
    // reader gets the copy and leaves the sample file alone.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(ZELMAR_BROKEN_XLS), path))
        return {QStringLiteral("FAILED"), QStringLiteral("no ") + QStringLiteral(ZELMAR_BROKEN_XLS)};
    // A crash inside the reader cannot be caught here; it ends the child process, and runAll()
    // then reports the signal.
    return readFile([&] { return QString::number(ReadSpreadsheetRows(path).rows.size()) + QStringLiteral(" rows"); });
}

// An archive of files of zeros; with lie, the headers of the first give it a size of 1 MiB
// (the unzip library then reads no further than that, and the check sum fails).
QString zerosArchive(const QString &dir, int items, qint64 bytesEach, bool lie)
{
    const QString path = dir + QStringLiteral("/zeros.zip");
    {
        QuaZip zip(path);
        if (!zip.open(QuaZip::mdCreate))
            throw EFWError(QStringLiteral("cannot make ") + path);
        // One block is written again and again, so making a large input does not itself raise the
        // child's peak memory by the size of the file.
        const QByteArray chunk(MiB, '\0');
        for (int i = 0; i < items; ++i) {
            QuaZipFile item(&zip);
            if (!item.open(QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("data%1.xml").arg(i))))
                throw EFWError(QStringLiteral("cannot add to ") + path);
            // The last block is cut to what is left: a file of 2.5 MiB is written as 1, 1 and 0.5
            // MiB.
            for (qint64 left = bytesEach; left > 0; left -= chunk.size())
                item.write(chunk.constData(), qMin<qint64>(left, chunk.size()));
            item.close();
        }
        // Closing writes the central directory, which the change of the headers below needs to
        // find in the file.
        zip.close();
    }
    if (lie) {
        QFile file(path);
        file.open(QIODevice::ReadWrite);
        QByteArray whole = file.readAll();
        // Writes the four bytes low byte first, as zip headers hold them; 1 MiB, or 0x00100000,
        // becomes 00 00 10 00.
        const auto put32 = [&whole](qsizetype at, quint32 value) {
            for (int i = 0; i < 4; ++i)
                whole[at + i] = char((value >> (8 * i)) & 0xFF);
        };
        put32(22, quint32(MiB)); // the local header's uncompressed size
        // The size stands in two places, and both must tell the same lie. The search finds the
        // first central directory entry by its signature, so with several items only the first one
        // is changed.
        const qsizetype central = whole.indexOf(QByteArray("PK\x01\x02", 4));
        if (central >= 0)
            put32(central + 24, quint32(MiB));
        // The bytes were changed in place and the length is the same, so writing from the start
        // replaces the whole file.
        file.seek(0);
        file.write(whole);
    }
    return path;
}

// Counts the files directly in the folder, hidden ones included, and does not go into subfolders.
qint64 folderBytes(const QString &folder)
{
    qint64 total = 0;
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden))
        total += info.size();
    return total;
}

// Archives past the cap the received archives get: one file a quarter larger, the same with
// headers that lie, three files each within the cap but past it together.
Outcome archiveCap(const QString &dir, int items, bool lie)
{
    const qint64 limit = ServiceXmlUnpackLimitBytes();
    // With a cap of 100 MiB, one item gets 125 MiB, while three items get 50 MiB each and reach
    // 150 together. Two items would come to the cap exactly and not pass it.
    const qint64 each = items == 1 ? limit + limit / 4 : limit / 2;
    const QString archive = zerosArchive(dir, items, each, lie);
    const QString out = dir + QStringLiteral("/unpacked");
    QDir().mkpath(out);
    // Started after the archive is made, so the milliseconds in the detail are those of unpacking
    // alone, unlike the case time that runCase() measures.
    QElapsedTimer clock;
    clock.start();
    Outcome outcome = readFile([&] { return UnzipFiles(archive, out, QStringLiteral("*"), QString(), limit); });
    // The folder is measured after the attempt, so the detail shows how much a refused archive
    // left on the disk. The reader's own message goes last.
    outcome.detail = QStringLiteral("archive ") + mib(QFileInfo(archive).size()) + QStringLiteral(" of %1 x ").arg(items)
        + mib(each) + QStringLiteral(", cap ") + mib(limit) + QStringLiteral(", unpacking ")
        + QString::number(clock.elapsed()) + QStringLiteral(" ms, left ") + mib(folderBytes(out))
        + QStringLiteral(": ") + outcome.detail;
    return outcome;
}

// --- the page view -----------------------------------------------------------------------------

// Shows a page in a page view (from the address when it is a local page, else as a text from
// that address), lays it out and tells whether the picture was refused (shown as a point) and
// how often the file was opened.
Outcome pageWithPicture(const QString &dir, const QString &picture, bool networkPage)
{
    const QString folder = QFileInfo(picture).absolutePath();
    // The watch has to stand before the page is shown, or the first opening would be missed. It is
    // set on the folder, so the events carry file names, and it does not block, so the reading
    // loop below ends when no events are left.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_OPEN);
    const QString html = QStringLiteral("<p>page</p><img src=\"") + QUrl::fromLocalFile(picture).toString()
        + QStringLiteral("\"><p>end</p>");
    TPageView view;
    view.resize(400, 200);
    view.setVisible(true);
    if (networkPage) {
        // The picture's address is a local file in both branches; what differs is where the page
        // itself comes from.
        view.SetHtml(html, QUrl(QStringLiteral("http://127.0.0.1/page.html")));
    } else {
        const QString page = dir + QStringLiteral("/page.html");
        writeBytes(page, html.toUtf8());
        view.Navigate(QUrl::fromLocalFile(page));
    }
    QTextDocument *document = view.TextBrowser()->document();
    // Asking for the size makes the layout do its work now, and grab() paints the view, so the
    // picture is asked for without an event loop running.
    document->documentLayout()->documentSize();
    view.grab();
    const QVariant shown = document->resource(QTextDocument::ImageResource, QUrl::fromLocalFile(picture));
    // The document may hold the picture as an image, a pixmap or raw bytes, so each form needs its
    // own way to the size.
    const QSize size = shown.userType() == QMetaType::QImage ? shown.value<QImage>().size()
        : shown.userType() == QMetaType::QPixmap            ? shown.value<QPixmap>().size()
                                                            : QImage::fromData(shown.toByteArray()).size();
    int opens = 0;
    // The kernel fills the buffer with inotify_event records placed one after another, and the
    // code reads them in place, hence the alignment.
    alignas(inotify_event) char buffer[4096];
    ssize_t n;
    while ((n = ::read(watch, buffer, sizeof buffer)) > 0)
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // An event about the folder itself has no name and a len of 0; opens of other files in
            // the folder are passed over by name.
            if (event->len && QFile::decodeName(event->name) == QFileInfo(picture).fileName())
                ++opens;
            // Records differ in length: a fixed head, then len bytes of name. Both must be stepped
            // over to reach the next one.
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    ::close(watch);
    const bool refused = size == QSize(1, 1);
    // For a picture under /dev the count is shown as "?", since other processes open files in that
    // folder too. The word "end" stands after the picture in the page, so "kept" means that the
    // text beyond it is still there.
    const QString detail = QStringLiteral("picture %1x%2, file opened %3 times, text %4")
                               .arg(size.width())
                               .arg(size.height())
                               .arg(picture.startsWith(QLatin1String("/dev/")) ? QStringLiteral("?") : QString::number(opens))
                               .arg(view.PlainText().contains(QLatin1String("end")) ? QStringLiteral("kept") : QStringLiteral("lost"));
    return {refused ? QStringLiteral("refused") : QStringLiteral("read"), detail};
}

QString smallPicture(const QString &dir)
{
    const QString path = dir + QStringLiteral("/local/picture.png");
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Any size but 1x1 will do, as pageWithPicture() takes a single point for a refusal.
    QImage red(24, 16, QImage::Format_RGB32);
    red.fill(Qt::red);
    red.save(path);
    return path;
}

// Nothing opens the pipe for writing, so a plain open for reading would wait without end. Making
// it needs no writer, so this function returns at once.
QString fifo(const QString &dir)
{
    const QString path = dir + QStringLiteral("/local/pipe");
    QDir().mkpath(QFileInfo(path).absolutePath());
    ::mkfifo(QFile::encodeName(path).constData(), 0600);
    return path;
}

// --- peers -------------------------------------------------------------------------------------

// A fake peer that streams a body without a length and without end.
FakeHttpReply endlessBody(const FakeHttpRequest &)
{
    FakeHttpReply reply;
    reply.stream = -1;
    return reply;
}

// A fake peer that sends a body of 4,000 bytes a byte every 250 ms.
FakeHttpReply tricklingBody(const FakeHttpRequest &)
{
    FakeHttpReply reply;
    // 4,000 bytes at 250 ms each take about 1,000 seconds, far beyond the limit of the cases that
    // use this peer. Bytes keep arriving, so a timeout on silence alone would not end the
    // transfer; a limit on the total time does.
    reply.body = QByteArray(4000, '#');
    reply.trickleMs = 250;
    return reply;
}

// The program-version check as it runs by itself after a login.
Outcome automaticVersionCheck(FakeHttpServer &server)
{
    TUpgradeSettings settings;
    settings.appUrl = server.url(QStringLiteral("/zelmar.inf"));
    TZelmarUpgrade upgrade(settings);
    // Set before the check, so that CheckProgram() runs as an automatic one.
    upgrade.Automatic = true;
    Outcome outcome = readFile([&] {
        return upgrade.CheckProgram(true) ? QStringLiteral("newer version") : QStringLiteral("no newer version");
    });
    // Added after the outcome is known, whether the reply was refused or read; it shows how much
    // the peer got rid of before the client stopped.
    if (server.streamed() > 0)
        outcome.detail += QStringLiteral(" (peer sent ") + mib(server.streamed()) + u')';
    return outcome;
}

Outcome descriptorCap(const QString &)
{
    FakeHttpServer server(endlessBody);
    return automaticVersionCheck(server);
}

Outcome updateCheckTrickle(const QString &)
{
    FakeHttpServer server(tricklingBody);
    return automaticVersionCheck(server);
}

Outcome serviceReplyCap(const QString &)
{
    FakeHttpServer server(endlessBody);
    const std::unique_ptr<ServiceXmlData> service = GetServiceXmlData(server.url(QStringLiteral("/Service.asmx")));
    // The answer comes back through data and number, and a refusal as an EFWError that readFile()
    // turns into the outcome.
    Outcome outcome = readFile([&] {
        QString data;
        QString number;
        service->GetData(QStringLiteral("login"), QStringLiteral("password"), QStringLiteral("1"), data, number);
        return QStringLiteral("answered, ") + QString::number(data.size()) + QStringLiteral(" characters");
    });
    // Cap and bytes sent stand side by side, so the table shows how far a transfer ran on beyond
    // the cap.
    outcome.detail += QStringLiteral(" (cap ") + mib(ServiceXmlReplyLimitBytes()) + QStringLiteral(", peer sent ")
        + mib(server.streamed()) + u')';
    return outcome;
}

// The rates window's fetch of a page: the one web fetch with the window's total time and cap.
Outcome ratesPageTrickle(const QString &)
{
    FakeHttpServer server(tricklingBody);
    TWebLimits limits;
    // The time is the window's own constant, but the cap is written out here and has to be kept
    // equal to the window's by hand. The trickled body of 4,000 bytes stays far below it, so it is
    // the time that ends this fetch.
    limits.TotalSeconds = RatesPageTimeout;
    limits.MaxBody = 10 * MiB;
    const TWebReply reply = WebGet(server.url(QStringLiteral("/rates.html")), limits);
    const QString limitsText = QStringLiteral("the window's limits %1 s, %2: ").arg(limits.TotalSeconds).arg(mib(limits.MaxBody));
    // WebGet() reports failure in its reply, not by an exception, so readFile() is not used here.
    if (reply.Answered)
        return {QStringLiteral("read"), limitsText + QString::number(reply.Body.size()) + QStringLiteral(" bytes")};
    return {QStringLiteral("refused"), limitsText + reply.ErrorText};
}

// The rates converter against a page of 300 MiB without a length.
Outcome rateconvPageCap(const QString &dir)
{
    FakeHttpServer server([](const FakeHttpRequest &) {
        FakeHttpReply reply;
        // This body has an end, so a converter without a cap would read it whole and finish, and
        // the case would show "read".
        reply.stream = 300 * MiB;
        return reply;
    });
    const QString bin = dir + QStringLiteral("/bin");
    const QString work = dir + QStringLiteral("/work");
    QDir().mkpath(bin);
    QDir().mkpath(work);
    const QString program = bin + QStringLiteral("/rateconv");
    QFile::remove(program);
    if (!QFile::copy(QStringLiteral(ZELMAR_RATECONV), program))
        return {QStringLiteral("FAILED"), QStringLiteral("no ") + QStringLiteral(ZELMAR_RATECONV)};
    // The copy gets its execute bit here, whatever the permissions of the file it was made from.
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Proxy settings of the user's environment would send the request elsewhere; with them removed
    // and no_proxy set, it goes straight to the fake peer.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1"));
    env.insert(QStringLiteral("RATECONV_HOST"), QStringLiteral("127.0.0.1:") + QString::number(server.port()));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(work);
    // Waiting in an event loop keeps this thread's events running while the converter works;
    // waitForFinished() would hold them up.
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    process.start(program, {QStringLiteral("-date=18.11.2004")});
    if (!process.waitForStarted())
        return {QStringLiteral("FAILED"), QStringLiteral("rateconv did not start")};
    loop.exec();
    const QString said = QString::fromUtf8(process.readAllStandardOutput()).trimmed().section(u'\n', 0, 0);
    // A refusal is known by one word in the first line of the converter's output, so a change of
    // that message changes the verdict.
    const bool refused = said.contains(QStringLiteral("больше"));
    // The converter has ended and been waited for by now, so its peak is in the figures of the
    // children. ru_maxrss is in kB on Linux, hence the factor 1024.
    rusage children = {};
    ::getrusage(RUSAGE_CHILDREN, &children);
    return {refused ? QStringLiteral("refused") : QStringLiteral("read"),
        said + QStringLiteral(" (rateconv's peak ") + mib(qint64(children.ru_maxrss) * 1024) + QStringLiteral(", peer sent ")
            + mib(server.streamed()) + u')'};
}

// --- the cases ---------------------------------------------------------------------------------

struct Case
{
    const char *name;
    // Counted by the parent from the start of the child, so it covers start-up and the making of
    // the input as well.
    int limitSeconds;
    // Chooses the application object in runCase(); cases that show a TPageView need a
    // QApplication.
    bool widgets;
    const char *before; // the figure before the mends, as the issue gives it
    // Gets a folder of its own and may throw: runCase() turns an exception into FAILED.
    std::function<Outcome(const QString &dir)> run;
};

// The names serve on the command line, as folder names and for the search in main(), which takes
// the first match, so they must be unique and fit for a file name. The two baselines do no work:
// their time and peak are what the other cases have to be compared with.
const std::vector<Case> &cases()
{
    static const std::vector<Case> all = {
        {"baseline", 30, false, "(start-up of a case alone)", [](const QString &) { return Outcome{"read", "nothing"}; }},
        {"baseline-widgets", 30, true, "(start-up with widgets)", [](const QString &) { return Outcome{"read", "nothing"}; }},
        {"sheet-far-reference", 60, false, "4.2 GB, std::bad_alloc", sheetFarReference},
        {"dbf-record-count", 60, false, "runs for minutes", dbfRecordCount},
        {"xls-broken", 60, false, "stack over-read in the client (ASan)", brokenXls},
        {"archive-cap-sizes-told", 120, false, "306 KB -> 300 MiB file, confirmed",
            [](const QString &dir) { return archiveCap(dir, 1, false); }},
        {"archive-cap-sizes-lie", 120, false, "306 KB -> 300 MiB file, confirmed",
            [](const QString &dir) { return archiveCap(dir, 1, true); }},
        {"archive-cap-total", 120, false, "306 KB -> 300 MiB file, confirmed",
            [](const QString &dir) { return archiveCap(dir, 3, false); }},
        {"page-network-local-file", 30, true, "local file read (46 bytes shown)",
            [](const QString &dir) { return pageWithPicture(dir, smallPicture(dir), true); }},
        {"page-network-dev-zero", 30, true, "memory grows until killed",
            [](const QString &dir) { return pageWithPicture(dir, QStringLiteral("/dev/zero"), true); }},
        {"page-local-picture", 30, true, "(read)", [](const QString &dir) { return pageWithPicture(dir, smallPicture(dir), false); }},
        {"page-local-dev-zero", 30, true, "memory grows until killed",
            [](const QString &dir) { return pageWithPicture(dir, QStringLiteral("/dev/zero"), false); }},
        {"page-local-fifo", 30, true, "waits for a writer", [](const QString &dir) { return pageWithPicture(dir, fifo(dir), false); }},
        {"web-descriptor-cap", 60, false, "2 GB -> 8.9 GB; 64 KB cap let 75 MiB be sent", descriptorCap},
        {"web-service-cap", 120, false, "256 MB cap let 365 MiB be sent", serviceReplyCap},
        {"update-check-trickle", 60, false, "login blocked up to 120 s", updateCheckTrickle},
        {"rates-page-trickle", 60, false, "waits for ever", ratesPageTrickle},
        {"rateconv-page-cap", 120, false, "300 MB page -> 939 MB", rateconvPageCap},
    };
    return all;
}

// In the child: runs the case and prints "RESULT <verdict>\t<ms>\t<detail>".
int runCase(const Case &c, const QString &dir, int argc, char **argv)
{
    // Declared outside the branches so that the application object lives until the case is done.
    std::unique_ptr<QCoreApplication> app;
    if (c.widgets) {
        // Qt chooses its platform when the QApplication is made, so this has to come first;
        // offscreen needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    // Started after the application object, so start-up is left out of this time and shows only in
    // the parent's.
    QElapsedTimer clock;
    clock.start();
    Outcome outcome;
    try {
        outcome = c.run(dir);
    } catch (const std::exception &e) {
        outcome = {QStringLiteral("FAILED"), QString::fromUtf8(e.what())};
    }
    // The detail goes in last, so a percent sign in it is not taken for a place mark. With its
    // tabs and line breaks folded, the line keeps its three fields.
    const QString line = QStringLiteral("RESULT %1\t%2\t%3\n").arg(outcome.verdict).arg(clock.elapsed()).arg(outcome.detail.simplified());
    std::fputs(line.toUtf8().constData(), stdout);
    std::fflush(stdout);
    // A failed case returns 0 too: the verdict travels in the printed line, and the exit code
    // tells the parent only how the process ended.
    return 0;
}

struct ChildRun
{
    bool killed = false;
    // The raw status from wait4(), to be read with the W... macros.
    int status = 0;
    double wallSeconds = 0;
    // The peak resident memory as wait4() gives it, in kB on Linux.
    qint64 peakKb = 0;
    // The line without its "RESULT " mark; empty when the child printed none.
    QString result;
};

// Starts the program again for one case and waits for it within the case's limit.
ChildRun runChild(const Case &c, const QString &dir, const QString &log)
{
    ChildRun run;
    int out[2];
    if (::pipe(out) != 0)
        return run;
    // The names are made ready before the fork, so that the child has little but system calls to
    // do until it becomes the new program.
    const QByteArray self = QFile::encodeName(QStringLiteral("/proc/self/exe"));
    const QByteArray logName = QFile::encodeName(log);
    const QByteArray dirName = QFile::encodeName(dir);
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = ::fork();
    // The child's output goes into the pipe and its errors into the log. If the program cannot be
    // started, _exit() leaves without flushing the parent's buffered output a second time.
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        // The descriptor itself closes when the new program starts; the copy made by dup2() does
        // not take over that flag and stays open as the error channel.
        const int err = ::open(logName.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (err >= 0)
            ::dup2(err, STDERR_FILENO);
        ::close(out[0]);
        ::close(out[1]);
        ::execl(self.constData(), "zelmar-hostile-figures", "--case", c.name, "--dir", dirName.constData(), nullptr);
        ::_exit(127);
    }
    ::close(out[1]);
    ::fcntl(out[0], F_SETFL, O_NONBLOCK);
    // The parent has closed its writing end, and reading does not block, so the loop below can
    // turn between output, exit and time limit.
    QByteArray said;
    rusage usage = {};
    for (;;) {
        char buffer[4096];
        ssize_t n;
        // Emptying the pipe on each turn keeps a talkative child from standing still on a full
        // one.
        while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
            said.append(buffer, n);
        // Returns 0 while the child still runs. Once it has ended, the same call gives its status
        // and its own resource figures, apart from those of earlier cases.
        const pid_t done = ::wait4(pid, &run.status, WNOHANG, &usage);
        if (done == pid)
            break;
        // After the kill the loop goes on until wait4() has collected the child, so no zombie is
        // left; the flag keeps the signal from being sent again.
        if (clock.elapsed() > c.limitSeconds * 1000LL && !run.killed) {
            ::kill(pid, SIGKILL);
            run.killed = true;
        }
        ::usleep(10000);
    }
    char buffer[4096];
    ssize_t n;
    // Takes what the child wrote between the last reading and its end, which is often the RESULT
    // line itself.
    while ((n = ::read(out[0], buffer, sizeof buffer)) > 0)
        said.append(buffer, n);
    ::close(out[0]);
    run.wallSeconds = clock.elapsed() / 1000.0;
    run.peakKb = usage.ru_maxrss;
    // Whatever the libraries printed before the mark is skipped; 7 is the length of "RESULT " with
    // its blank.
    const qsizetype at = said.indexOf("RESULT ");
    if (at >= 0)
        run.result = QString::fromUtf8(said.mid(at + 7)).trimmed();
    return run;
}

int runAll(const QStringList &only)
{
    QTemporaryDir temporary;
    if (!temporary.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 2;
    }
    std::printf("%-24s %9s %9s %10s  %-8s %s\n", "case", "time s", "case s", "peak MB", "outcome", "detail | before (issue)");
    int failures = 0;
    for (const Case &c : cases()) {
        if (!only.isEmpty() && !only.contains(QLatin1String(c.name)))
            continue;
        const QString dir = temporary.filePath(QLatin1String(c.name));
        QDir().mkpath(dir);
        // The log lies beside the case's folder, not in it, and goes with the temporary folder at
        // the end.
        const ChildRun run = runChild(c, dir, dir + QStringLiteral(".log"));
        QString verdict = run.result.section(u'\t', 0, 0);
        QString caseMs = run.result.section(u'\t', 1, 1);
        // Takes everything from the third field to the end.
        QString detail = run.result.section(u'\t', 2);
        // The kill is looked at first, so a case that printed its result and then hung counts as
        // failed all the same.
        if (run.killed) {
            verdict = QStringLiteral("FAILED");
            detail = QStringLiteral("killed after %1 s").arg(c.limitSeconds);
        } else if (run.result.isEmpty()) {
            verdict = QStringLiteral("FAILED");
            // Tells a crash from a plain exit: a child ended by signal 11 reads "died of signal
            // 11", and one that could not be started reads "exit 127, no result".
            detail = WIFSIGNALED(run.status) ? QStringLiteral("died of signal %1").arg(WTERMSIG(run.status))
                                             : QStringLiteral("exit %1, no result").arg(WEXITSTATUS(run.status));
        }
        if (verdict == QLatin1String("FAILED"))
            ++failures;
        // A child that died before its RESULT line has no time of its own and gets a dash.
        const QString caseSeconds = caseMs.isEmpty() ? QStringLiteral("-") : QString::number(caseMs.toDouble() / 1000, 'f', 2);
        std::printf("%-24s %9.2f %9s %10.1f  %-8s %s | %s\n", c.name, run.wallSeconds, qPrintable(caseSeconds),
            run.peakKb / 1024.0, qPrintable(verdict), detail.toUtf8().constData(), c.before);
        std::fflush(stdout);
    }
    std::printf("time s: the case's child process from start to exit; case s: the case alone (without start-up,\n"
                "with the making of its input); peak MB: the child's peak resident memory (its own children\n"
                "included); compare with the baselines.\n");
    // Gives 1 when a case failed; 2 is kept for a run that could not start, as with wrong
    // arguments.
    return failures ? 1 : 0;
}

} // namespace

// Without --case the program is the parent and runs the named cases, or all of them; with it, it
// is the child that runChild() starts. The arguments are read by hand because the kind of
// application object is not known until the case is.
int main(int argc, char **argv)
{
    QStringList only;
    QString caseName;
    QString dir;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        // When the value is missing, the option falls through to the branch for unknown options
        // and prints the usage.
        if (arg == QLatin1String("--case") && i + 1 < argc)
            caseName = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--dir") && i + 1 < argc)
            dir = QString::fromLocal8Bit(argv[++i]);
        else if (arg == QLatin1String("--list")) {
            for (const Case &c : cases())
                std::printf("%s\n", c.name);
            return 0;
        } else if (arg.startsWith(u'-')) {
            std::fprintf(stderr, "usage: zelmar-hostile-figures [--list] [CASE...]\n");
            return 2;
        } else
            only << arg;
    }
    if (!caseName.isEmpty()) {
        for (const Case &c : cases())
            if (caseName == QLatin1String(c.name))
                return runCase(c, dir, argc, argv);
        std::fprintf(stderr, "no case %s\n", qPrintable(caseName));
        return 2;
    }
    return runAll(only);
}
