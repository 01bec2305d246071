// Zip archives: password round trips, masks, recursion, item lists, unsafe entries, progress and
// cancel.
#include <core/base/tests/core_test_util.h>

#include <core/model/dmsession.h>
#include <core/base/fw_exceptions.h>
#include <core/system/sys_common_zip.h>
#include <testing/zelmar_test.h>

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using zelmar::testing::failureText;
using zelmar::testing::TempFolder;

using zelmar::testing::readFile;
using zelmar::testing::writeFile;

namespace {

// An archive written item by item as another program might write it.
void writeRawArchive(const QString &archive, const QList<QPair<QString, QByteArray>> &items)
{
    // Writes through QuaZip itself and not through ZipFiles, so an item can carry a name such as
    // ../evil that no file in a source folder would give. mdCreate starts the archive anew, so a
    // loop can reuse one path for case after case.
    QuaZip zip(archive);
    // A failed ASSERT leaves only this helper, which is why it returns void; the calling test goes
    // on after it.
    ASSERT_TRUE(zip.open(QuaZip::mdCreate));
    for (const auto &item : items) {
        QuaZipFile out(&zip);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly, QuaZipNewInfo(item.first)));
        out.write(item.second);
        // An item is finished before the next one is opened, since an archive has one current item
        // at a time; closing the archive at the end writes the directory that readers look items
        // up in.
        out.close();
    }
    zip.close();
}

// Gives the names of the direct children, files and folders alike and hidden ones too, without
// going deeper. Compared with an empty list it proves that nothing was left behind, because a
// stray subfolder or dot file would show up as well.
QStringList filesUnder(const QString &folder)
{
    QStringList names;
    QDir dir(folder);
    for (const QFileInfo &fi : dir.entryInfoList(
             QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
        names << fi.fileName();
    return names;
}

// Gives each test a temporary folder with a source tree in src, an empty out and a path for an
// archive that does not exist yet. The expected lists in the tests come straight from this tree,
// so a file added to SetUp changes several of them.
class ZipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        src = tmp.filePath(QStringLiteral("src"));
        out = tmp.filePath(QStringLiteral("out"));
        QDir().mkpath(out);
        writeFile(src + QStringLiteral("/a.txt"), "first file");
        // The upper-case extension has to match the mask *.txt below, so this file checks that
        // masks ignore case when files are collected.
        writeFile(src + QStringLiteral("/c.TXT"), QByteArray(300000, 'c'));
        writeFile(src + QStringLiteral("/b.xml"), "<x/>");
        writeFile(src + QStringLiteral("/sub/d.txt"), "in a folder");
        writeFile(src + QStringLiteral("/папка/отчёт.txt"), "кириллица");
        archive = tmp.filePath(QStringLiteral("pack.zip"));
    }
    TempFolder tmp;
    QString src, out, archive;
};

} // namespace

TEST_F(ZipTest, PasswordRoundTripGivesBackTheFilesAndTheItemNames)
{
    // The last argument turns on recursion, which brings in the two files from subfolders; b.xml
    // is left out by the mask.
    ZipFiles(archive, src, QStringLiteral("*.txt"), QStringLiteral("s3cret"), true);
    {
        // The inner block closes this reader before UnzipFiles opens the same archive.
        QuaZip zip(archive);
        ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
        // Encryption in a zip is a flag of each item and not of the archive, so all entries are
        // looked at. Their names can be listed without giving the password.
        for (const QuaZipFileInfo64 &info : zip.getFileInfoList64())
            EXPECT_TRUE(info.isEncrypted()) << info.name.toStdString();
    }
    const QString names = UnzipFiles(archive, out, QStringLiteral("*.*"), QStringLiteral("s3cret"));
    // Item names come back joined by commas, relative to src and with forward slashes, Cyrillic
    // letters intact.
    EXPECT_EQ(names, QStringLiteral("a.txt,c.TXT,sub/d.txt,папка/отчёт.txt"));
    EXPECT_EQ(readFile(out + QStringLiteral("/a.txt")), QByteArray("first file"));
    EXPECT_EQ(readFile(out + QStringLiteral("/c.TXT")), QByteArray(300000, 'c'));
    EXPECT_EQ(readFile(out + QStringLiteral("/sub/d.txt")), QByteArray("in a folder"));
    EXPECT_EQ(readFile(out + QStringLiteral("/папка/отчёт.txt")), QByteArray("кириллица"));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/b.xml")));
}

TEST_F(ZipTest, WithoutRecursionAndWithAnUnzipMask)
{
    ZipFiles(archive, src, QStringLiteral("*"), QString(), false);
    // The returned text names all three items although only b.xml is written: the mask limits what
    // is extracted, not what is listed. A caller cannot take this text for the list of extracted
    // files.
    EXPECT_EQ(UnzipFiles(archive, out, QStringLiteral("*.xml"), QString()),
        QStringLiteral("a.txt,b.xml,c.TXT"));
    EXPECT_EQ(filesUnder(out), QStringList {QStringLiteral("b.xml")});
}

TEST_F(ZipTest, AFileListIsStoredUnderTheFileNamesAndReplacesAnOldArchive)
{
    // Makes the archive that the next call has to replace; if items were appended instead, b.xml
    // would show up in the list below.
    ZipFiles(archive, src, QStringLiteral("b.xml"), QString(), false);
    // Folders are dropped from the names, so src/sub/d.txt is stored as d.txt, and the items keep
    // the order of the list given, not the alphabet.
    ZipFileList(
        archive, {src + QStringLiteral("/sub/d.txt"), src + QStringLiteral("/a.txt")}, QString());
    EXPECT_EQ(UnzipFiles(archive, out, QString(), QString()), QStringLiteral("d.txt,a.txt"));
    EXPECT_EQ(readFile(out + QStringLiteral("/d.txt")), QByteArray("in a folder"));
}

TEST_F(ZipTest, AFileThatCannotBeAddedLeavesTheOldArchive)
{
    ZipFiles(archive, src, QStringLiteral("b.xml"), QString(), false);
    const QByteArray before = readFile(archive);
    // The missing file comes second, so the call has a good entry before the one that fails. The
    // message carries only the file name, without its folder.
    EXPECT_EQ(failureText([&] {
        ZipFileList(archive, {src + QStringLiteral("/a.txt"), src + QStringLiteral("/none.txt")},
            QString());
    }),
        QStringLiteral("Ошибка при обработке none.txt"));
    EXPECT_EQ(readFile(archive), before);
    // The folder may hold nothing beyond what SetUp and the first call made, so a partly written
    // archive under a temporary name would fail here.
    EXPECT_EQ(filesUnder(tmp.path()),
        (QStringList {QStringLiteral("out"), QStringLiteral("pack.zip"), QStringLiteral("src")}));
}

TEST_F(ZipTest, AWrongPasswordFailsAndWritesNothing)
{
    ZipFiles(archive, src, QStringLiteral("*.txt"), QStringLiteral("right"), false);
    // Giving no password for an encrypted archive has to end in the same error as giving a wrong
    // one. Both passes share out, so a leftover of the first would also show in the second.
    for (const QString &password : {QStringLiteral("wrong"), QString()}) {
        EXPECT_EQ(failureText([&] { UnzipFiles(archive, out, QString(), password); }),
            QStringLiteral("Неверный пароль архива ") + archive);
        EXPECT_EQ(filesUnder(out), QStringList());
    }
}

TEST_F(ZipTest, EntriesOutsideTheFolderAreRefusedBeforeAnythingIsWritten)
{
    // The target lies two levels down, so that a name that climbs would land in a folder the test
    // can look into: from a/b, ../evil leads to a/evil.
    const QString inner = tmp.filePath(QStringLiteral("a/b"));
    QDir().mkpath(inner);
    // Covers climbing with either slash, climbing after an ordinary folder (a/b/sub/../../evil is
    // a/evil), an absolute path, and a drive letter with and without a separator. There is no
    // platform branch, so the Windows forms have to be refused on other systems too.
    for (const QString &bad :
        {QStringLiteral("../evil"), QStringLiteral("sub/../../evil"), QStringLiteral("..\\evil"),
            QStringLiteral("/tmp/evil"), QStringLiteral("C:\\evil"), QStringLiteral("C:evil")}) {
        // The good item comes first on purpose: checking each name just before writing it would
        // already have left good.txt in the folder. Only a pass over all names before the first
        // write keeps inner empty.
        writeRawArchive(archive, {{QStringLiteral("good.txt"), "ok"}, {bad, "payload"}});
        EXPECT_EQ(failureText([&] { UnzipFiles(archive, inner, QString(), QString()); }),
            QStringLiteral("Недопустимое имя файла в архиве ") + archive + QStringLiteral(": ")
                + bad);
        EXPECT_EQ(filesUnder(inner), QStringList()) << bad.toStdString();
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("a/evil"))));
        EXPECT_FALSE(QFileInfo::exists(tmp.filePath(QStringLiteral("evil"))));
    }
    // A name that only looks like climbing stays inside.
    writeRawArchive(archive, {{QStringLiteral("..x/y..txt"), "ok"}});
    // Only a whole path part equal to .. climbs. Both ..x and y..txt merely contain two dots, so a
    // plain search for .. in the name would refuse this archive and fail here.
    EXPECT_EQ(UnzipFiles(archive, inner, QString(), QString()), QStringLiteral("..x/y..txt"));
    EXPECT_EQ(readFile(inner + QStringLiteral("/..x/y..txt")), QByteArray("ok"));
}

TEST_F(ZipTest, AnAbsentArchiveExtractsNothing)
{
    // An absent archive is no error for the caller: the result is an empty text, and an exception
    // would fail the test.
    EXPECT_EQ(
        UnzipFiles(tmp.filePath(QStringLiteral("none.zip")), out, QString(), QString()), QString());
    EXPECT_EQ(filesUnder(out), QStringList());
}

TEST_F(ZipTest, ProgressGoesToTheMainSessionsEventAndCancelStops)
{
    TDMSession main;
    // The zip functions take no session, so they report to the one set here. It is a local object,
    // which is why the pointer is set back to null before the test ends.
    SetMainSession(&main);
    QStringList texts;
    int reports = 0;
    // The handler captures this by reference, so setting it later turns cancelling on without
    // installing another handler.
    bool cancelAt = false;
    main.OnProgress = [&](QObject *sender, const QString &text, bool &cancel, int percent, int) {
        EXPECT_EQ(sender, nullptr);
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
        // One text can arrive with many percentages, so repeats in a row are folded and texts
        // holds the sequence of phases.
        if (texts.isEmpty() || texts.last() != text)
            texts << text;
        ++reports;
        // The empty text closes a run, so a cancel is requested only on reports that carry a text.
        cancel = cancelAt && !text.isEmpty();
    };
    ZipFiles(archive, src, QStringLiteral("*.txt"), QString(), false);
    EXPECT_EQ(texts, (QStringList {QStringLiteral("Добавление  "), QString()}));
    // The call must leave the session's handler in place; the rest of the test depends on it.
    EXPECT_TRUE(bool(main.OnProgress));

    texts.clear();
    UnzipFiles(archive, out, QString(), QString());
    EXPECT_EQ(texts, (QStringList {QStringLiteral("Inflating"), QString()}));

    // Cancelling the second archive keeps the first one as it was.
    const QByteArray before = readFile(archive);
    cancelAt = true;
    texts.clear();
    // The handler asks to cancel at the first report with a text, and the call answers with an
    // exception, not with a normal return.
    EXPECT_EQ(failureText([&] { ZipFiles(archive, src, QStringLiteral("*"), QString(), true); }),
        QStringLiteral("Операция прервана пользователем"));
    EXPECT_EQ(readFile(archive), before);
    // A cancelled run still sends its closing empty text, just as a finished one does.
    EXPECT_EQ(texts, (QStringList {QStringLiteral("Добавление  "), QString()}));
    EXPECT_TRUE(bool(main.OnProgress));
    SetMainSession(nullptr);
}

TEST_F(ZipTest, StoredItemsReportUnStoring)
{
    {
        QuaZip zip(archive);
        ASSERT_TRUE(zip.open(QuaZip::mdCreate));
        QuaZipFile item(&zip);
        // The last three arguments are no password, a checksum of 0 that matters only with a
        // password, and method 0, which stores the bytes uncompressed. The method is what makes
        // the reader report UnStoring and not Inflating.
        ASSERT_TRUE(item.open(
            QIODevice::WriteOnly, QuaZipNewInfo(QStringLiteral("plain.txt")), nullptr, 0, 0));
        item.write("stored");
        item.close();
    }
    TDMSession main;
    SetMainSession(&main);
    QStringList texts;
    main.OnProgress = [&](QObject *, const QString &text, bool &, int, int) { texts << text; };
    EXPECT_EQ(UnzipFiles(archive, out, QString(), QString()), QStringLiteral("plain.txt"));
    // This handler records each call without folding repeats, so only the first text is compared.
    EXPECT_EQ(texts.first(), QStringLiteral("UnStoring"));
    EXPECT_EQ(readFile(out + QStringLiteral("/plain.txt")), QByteArray("stored"));
    SetMainSession(nullptr);
}

TEST(ZipMask, Matching)
{
    // The rows fix these rules: case is ignored; a mask without a slash also finds a file inside a
    // folder, so expimp.gdb matches db/expimp.gdb; a mask with a slash takes the folder into
    // account; the whole name has to match, so expimp.gdb.old fails; *.* accepts a name without a
    // dot; an empty mask lets a name through; ? stands for one character.
    const struct
    {
        const char *name;
        const char *mask;
        bool match;
    } cases[] = {{"expimp.gdb", "expimp.gdb", true}, {"EXPIMP.GDB", "expimp.gdb", true},
        {"db/expimp.gdb", "expimp.gdb", true}, {"expimp.gdb.old", "expimp.gdb", false},
        {"a.txt", "*.*", true}, {"noext", "*.*", true}, {"x", "", true}, {"a.txt", "*.xml", false},
        {"sub/a.txt", "sub/*.txt", true}, {"other/a.txt", "sub/*.txt", false},
        {"a1.txt", "a?.txt", true}};
    for (const auto &c : cases)
        EXPECT_EQ(ZipMaskMatches(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match)
            << c.name << " " << c.mask;
}

// An archive from outside unpacks within its limit: items that say they are larger, alone or
// together, are refused before anything is written; one within it unpacks whole.
TEST_F(ZipTest, ALimitCapsEachItemAndTheirSum)
{
    // The call below passes a limit of 1000 bytes. A single item of 1500 exceeds it; 600 + 600 =
    // 1200 exceeds it as a sum though each item fits; in the last case only the 600 bytes of a.xml
    // count.
    const struct
    {
        QList<QPair<QString, QByteArray>> items;
        bool refused;
    } cases[] = {
        {{{QStringLiteral("big.xml"), QByteArray(1500, 'x')}}, true},
        {{{QStringLiteral("a.xml"), QByteArray(600, 'a')}, {QStringLiteral("b.xml"), QByteArray(600, 'b')}}, true},
        // an item the mask leaves out does not count
        {{{QStringLiteral("a.xml"), QByteArray(600, 'a')}, {QStringLiteral("b.bin"), QByteArray(5000, 'b')}}, false},
    };
    for (const auto &c : cases) {
        // Emptied for each case, so that files of an earlier case are not taken for files of this
        // one.
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        writeRawArchive(archive, c.items);
        const QString failure = failureText([&] { UnzipFiles(archive, out, QStringLiteral("*.xml"), QString(), 1000); });
        // Only the start of the message is compared; the figure after it is left free.
        if (c.refused) {
            EXPECT_TRUE(failure.startsWith(QStringLiteral("Архив ") + archive + QStringLiteral(" распаковывается больше чем в ")))
                << failure.toStdString();
            EXPECT_EQ(filesUnder(out), QStringList());
        } else {
            EXPECT_EQ(failure, QString());
            EXPECT_EQ(filesUnder(out), QStringList{QStringLiteral("a.xml")});
        }
    }
}

// A bomb: a small archive whose item unpacks to far more than its packed size. An archive from
// outside (a limit given) is refused before anything is written, even within the limit; an
// ordinary text passes; the project's own archives (no limit) are not checked.
TEST_F(ZipTest, AnItemPackedDenserThanTheRatioIsRefused)
{
    // 20 MiB of zeros pack into about 20 KB: a ratio of about 1000.
    const QByteArray zeros(20 * 1024 * 1024, '\0');
    // words that repeat as a real file's do: packed several times smaller, far below the ratio
    QByteArray text;
    // A fixed seed gives the same text on each run. Unsigned 32-bit arithmetic wraps by
    // definition, and the remainder keeps each number to five digits at most.
    quint32 seed = 777;
    while (text.size() < 200000)
        text += "<ROW><KOD>" + QByteArray::number((seed = seed * 1103515245u + 12345u) % 100000) + "</KOD></ROW>\n";
    // The zeros are 20971520 bytes, below both the default limit of 67108864 and 1 << 30, so the
    // first two cases can be refused only for their ratio. A limit of 0 switches the ratio check
    // off as well.
    const struct
    {
        const char *name;
        QByteArray content;
        qint64 limit;
        bool refused;
    } cases[] = {{"bomb within the default limit", zeros, ZipDefaultUnpackLimit, true},
        {"bomb within a larger limit", zeros, qint64(1) << 30, true},
        {"ordinary text", text, ZipDefaultUnpackLimit, false},
        {"bomb of the project's own, no limit", zeros, 0, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDir(out).removeRecursively();
        QDir().mkpath(out);
        writeRawArchive(archive, {{QStringLiteral("bomb.xml"), c.content}});
        // Makes sure the content really was packed, the ordinary text included: 20971520 bytes of
        // zeros must take less than 5242880. Without it the case that passes would say little
        // about the ratio.
        ASSERT_LT(QFileInfo(archive).size(), c.content.size() / 4);
        const QString failure = failureText([&] { UnzipFiles(archive, out, QStringLiteral("*.xml"), QString(), c.limit); });
        if (c.refused) {
            EXPECT_EQ(failure, QStringLiteral("Архив ") + archive
                    + QStringLiteral(": файл bomb.xml распаковывается больше чем в 200 раз против своего сжатого размера"));
            EXPECT_EQ(filesUnder(out), QStringList());
        } else {
            EXPECT_EQ(failure, QString());
            EXPECT_EQ(QFileInfo(out + QStringLiteral("/bomb.xml")).size(), c.content.size());
        }
    }
    EXPECT_EQ(ZipDefaultUnpackLimit, 64 * 1024 * 1024);
}
