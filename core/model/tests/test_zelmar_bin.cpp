// The bundle of named texts: format, names, the bundle tool, bundle mode and files.
#include <core/base/tests/core_test_util.h>
#include <core/base/fw_exceptions.h>
#include <core/model/zelmar_bin.h>
#include <testing/zelmar_test.h>

#include <QDir>
#include <QFile>
#include <QIODevice>
#include <QProcess>

using zelmar::testing::TempFolder;

using zelmar::testing::readFile;
using zelmar::testing::writeFile;

namespace {

// Runs the bundle tool, whose path is set at build time by ZELMAR_ZBIN_TOOL, and returns its exit
// code. A crash gives -1, so it cannot be confused with the tool's own failure codes 1 and 2. Only
// standard output is handed back.
int runTool(const QStringList &args, QString *output = nullptr)
{
    QProcess p;
    p.start(QStringLiteral(ZELMAR_ZBIN_TOOL), args);
    p.waitForFinished(10000);
    if (output)
        *output = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

using zelmar::testing::failureText;

} // namespace

TEST(ZelmarBin, NamesAreNormalisedAndTheLaterEntryWins)
{
    TempFolder dir;
    const QString path = dir.filePath(QStringLiteral("b.bin"));
    // The first two names normalise to the same SQL\T\X.SQL, so the second content replaces the
    // first. Normalising turns slashes into backslashes, folds repeated ones, drops leading ones
    // and converts to upper case. An entry with empty content counts as absent.
    WriteZelmarBinFile(path, {{QStringLiteral("\\SQL//T\\x.sql"), QByteArray("first")},
                              {QStringLiteral("sql\\T\\x.sql"), QByteArray("second")},
                              {QStringLiteral("/Nsi.list"), QByteArray()},
                              {QStringLiteral("Отчёты\\Касса.txt"), QStringLiteral("Сумма").toUtf8()}});
    TZelmarBin bin;
    bin.LoadFromFile(path);
    EXPECT_EQ(bin.GetText(QStringLiteral("SQL\\T\\X.SQL")), QStringLiteral("second"));
    EXPECT_EQ(bin.GetText(QStringLiteral("//sql\\\\t\\x.SQL")), QStringLiteral("second"));
    EXPECT_TRUE(bin.Exists(QStringLiteral("\\\\Sql\\t\\x.sql")));
    EXPECT_FALSE(bin.Exists(QStringLiteral("Nsi.list")));
    // Case is ignored for Cyrillic letters too, not just for Latin ones.
    EXPECT_EQ(bin.GetText(QStringLiteral("отчёты\\касса.TXT")), QStringLiteral("Сумма"));
    EXPECT_EQ(bin.GetText(QStringLiteral("missing")), QString());
    EXPECT_EQ(TZelmarBin::NormalizeName(QStringLiteral("\\/\\a//b\\\\c")), QStringLiteral("A\\B\\C"));

    QIODevice *stream = bin.GetStream(QStringLiteral("sql\\t\\x.sql"));
    EXPECT_EQ(stream->readAll(), QByteArray("second"));

    // Names and contents are stored scrambled.
    const QByteArray raw = readFile(path);
    EXPECT_FALSE(raw.contains("second"));
    EXPECT_FALSE(raw.contains("x.sql"));
    // The length is a plain four-byte little-endian number ahead of the scrambled name. 13 is the
    // length of the first name as given; its normalised form has 11 characters, so names are
    // normalised on reading and not on writing.
    EXPECT_EQ(raw.left(4), QByteArray("\x0d\x00\x00\x00", 4)); // length of the first name
}

TEST(ZelmarBin, DamagedFileFailsAndKeepsTheEntries)
{
    TempFolder dir;
    const QString good = dir.filePath(QStringLiteral("good.bin"));
    WriteZelmarBinFile(good, {{QStringLiteral("A"), QByteArray("one")}, {QStringLiteral("B"), QByteArray("two")}});
    const QByteArray bytes = readFile(good);
    const QString cut = dir.filePath(QStringLiteral("cut.bin"));
    // One byte less leaves the second record with two of its three content bytes.
    writeFile(cut, bytes.left(bytes.size() - 1));

    TZelmarBin bin;
    bin.Put(QStringLiteral("kept"), QStringLiteral("yes"));
    // The first record takes 4 + 1 + 4 + 3 = 12 bytes: name length, "A", content length, "one".
    // The broken second record therefore starts at offset 12. The sound first record is not taken
    // over either: a load succeeds as a whole or leaves the entries alone.
    EXPECT_EQ(failureText([&] { bin.LoadFromFile(cut); }),
              QStringLiteral("TZelmarBin.LoadFromFile: the record at offset 12 of %1 runs past the end").arg(cut));
    EXPECT_EQ(bin.Count(), 1);
    EXPECT_TRUE(failureText([&] { bin.LoadFromFile(dir.filePath(QStringLiteral("none.bin"))); })
                    .startsWith(QLatin1String("TZelmarBin.LoadFromFile: cannot read")));
    bin.LoadFromFile(good);
    EXPECT_EQ(bin.GetText(QStringLiteral("b")), QStringLiteral("two"));
    bin.Clear();
    EXPECT_EQ(bin.Count(), 0);
}

TEST(ZelmarBin, TheToolWritesWhatTheReaderReads)
{
    TempFolder dir;
    const QString core = dir.filePath(QStringLiteral("core"));
    const QString module = dir.filePath(QStringLiteral("module"));
    writeFile(core + QStringLiteral("/SQL/T/List.sql"), "Result = 'base';");
    writeFile(core + QStringLiteral("/SQL/T/List.sqlib"), "Result = 'ib';");
    writeFile(core + QStringLiteral("/Const.list"), QStringLiteral("Ключ\tЗначение\n").toUtf8());
    writeFile(core + QStringLiteral("/SQL/T/.List.sql.swp"), "editor");
    writeFile(core + QStringLiteral("/.git/x"), "hidden");
    writeFile(module + QStringLiteral("/sql/t/list.sql"), "Result = 'module';");
    writeFile(module + QStringLiteral("/Empty.list"), QByteArray());
    const QString out = dir.filePath(QStringLiteral("zelmar.bin"));

    // Folders are read in the order given and a later one overrides an earlier one, with names
    // taken relative to each folder and compared without case. Hidden files, hidden folders and
    // empty files are left out, so three entries remain of the seven files.
    ASSERT_EQ(runTool({QStringLiteral("-o"), out, core, module}), 0);
    TZelmarBin bin;
    bin.LoadFromFile(out);
    EXPECT_EQ(bin.GetText(QStringLiteral("SQL\\T\\List.sql")), QStringLiteral("Result = 'module';"));
    EXPECT_EQ(bin.GetText(QStringLiteral("SQL\\T\\List.sqlib")), QStringLiteral("Result = 'ib';"));
    EXPECT_EQ(bin.GetText(QStringLiteral("Const.list")), QStringLiteral("Ключ\tЗначение\n"));
    EXPECT_FALSE(bin.Exists(QStringLiteral("Empty.list")));
    EXPECT_EQ(bin.Count(), 3);

    QString listing;
    ASSERT_EQ(runTool({QStringLiteral("--list"), out}, &listing), 0);
    // Each listed name is in its normalised form, followed by a tab and the content size: "Result
    // = 'ib';" is 14 bytes.
    EXPECT_TRUE(listing.contains(QLatin1String("SQL\\T\\LIST.SQLIB\t14"))) << listing.toStdString();

    // Incomplete arguments end with 1 and a source folder that does not exist ends with 2, so
    // scripts can tell them apart.
    EXPECT_EQ(runTool({QStringLiteral("-o")}), 1);
    EXPECT_EQ(runTool({QStringLiteral("-o"), out, dir.filePath(QStringLiteral("nowhere"))}), 2);
    // A failed run leaves the earlier bundle as it was.
    bin.Clear();
    bin.LoadFromFile(out);
    EXPECT_EQ(bin.Count(), 3);
}

TEST(ZelmarBin, BundleModeOffReadsFilesUnderTheFolder)
{
    TempFolder dir;
    writeFile(dir.filePath(QStringLiteral("SQL/T/x.sql")), "Result = 1;");
    // The bundle and its mode are shared by the process, so the test starts from an empty bundle
    // and puts both back at the end.
    ZelmarBin().Clear();
    ZelmarBin().Put(QStringLiteral("SQL\\T\\y.sql"), QStringLiteral("bundle"));
    // Callers may use backslashes below the folder on any platform, so the lookup has to convert
    // them before it touches the disk.
    const QString file = dir.path() + QStringLiteral("\\SQL\\T\\x.sql");

    EXPECT_TRUE(BundleMode());
    // With true the check follows the bundle mode; with false it looks at the disk even while the
    // mode is on.
    EXPECT_TRUE(FileExistsEx(QStringLiteral("SQL\\T\\y.sql"), true));
    EXPECT_FALSE(FileExistsEx(file, true));
    EXPECT_TRUE(FileExistsEx(file, false));
    EXPECT_EQ(NamedText(QStringLiteral("sql\\t\\Y.SQL")), QStringLiteral("bundle"));

    // With the mode off the bundle is ignored, although its entry is still there, and names are
    // read as file paths.
    SetBundleMode(false);
    EXPECT_TRUE(FileExistsEx(file, true));
    EXPECT_FALSE(FileExistsEx(QStringLiteral("SQL\\T\\y.sql"), true));
    EXPECT_EQ(NamedText(file), QStringLiteral("Result = 1;"));
    SetBundleMode(true);
    ZelmarBin().Clear();
}
