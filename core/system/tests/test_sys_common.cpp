// The common routines of the client on Firebird: saving, resetting and restoring the exchange
// database, the window and folder settings through the constants store, the wait window.
#include "common_fixture.h"
#include <core/base/tests/core_test_util.h>

#include <core/model/dmsession.h>
#include <core/base/fw_folders.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_common.h>
#include <core/model/zelmar_bin.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_constants.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <memory>
#include <testing/zelmar_test.h>

using zelmar::testing::CommonDbTest;
using zelmar::testing::failureText;

using zelmar::testing::readFile;
using zelmar::testing::writeFile;

namespace {

// Every test here works on a database file and an archive folder below the fixture's program
// folder. The path in db is fixed in SetUp but the file itself is not created, so each test writes
// the content it needs and can also check what happens when there is none.
class ExchangeDbTest : public CommonDbTest
{
protected:
    // The base set-up runs first because the user and the program folder come from it. The active
    // user must be set before any saving, since his name becomes the start of the archive name
    // when the caller gives none.
    void SetUp() override
    {
        CommonDbTest::SetUp();
        ActiveUser() = addUser(QStringLiteral("IVANOV"));
        ExchangeFolder() = QDir(programFolder()).filePath(QStringLiteral("DB"));
        QDir().mkpath(ExchangeFolder());
        db = QDir(ExchangeFolder()).filePath(QStringLiteral("expimp.gdb"));
        target = QDir(programFolder()).filePath(QStringLiteral("saved"));
        QDir().mkpath(target);
    }
    // These settings are global and outlive the test object, so they are put back here, before the
    // base class tears down. A save dialog hook left behind would hold references to locals of a
    // finished test.
    void TearDown() override
    {
        ExchangeSession() = nullptr;
        ExchangeFolder().clear();
        FileDialogs() = TFileDialogs();
        CommonDbTest::TearDown();
    }
    QStringList saved() const
    {
        return QDir(target).entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The folder of the database holds nothing but what is listed.
    QStringList exchangeFolderEntries() const
    {
        // Folders and hidden entries are listed too, so a temporary copy or an unpacked sub-folder
        // left by a restore shows up as an extra entry and fails the comparison.
        return QDir(ExchangeFolder())
            .entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    }
    QString db;
    QString target;
};

} // namespace

TEST_F(ExchangeDbTest, SavingWithoutAFileNameUsesTheUsersNameAndTheTime)
{
    writeFile(db, "exchange data");
    SaveExchangeDatabase(target, true, QString());
    // This has to stop the test on failure, because the checks below take the first element of the
    // list and an empty list has none.
    ASSERT_EQ(saved().size(), 1);
    EXPECT_TRUE(QRegularExpression(
        QStringLiteral("^IVANOV_\\d{4}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}\\.zip$"))
                    .match(saved().first())
                    .hasMatch())
        << saved().first().toStdString();
    // The database now lives only in the archive.
    EXPECT_FALSE(QFileInfo::exists(db));
    // Unpacking into a separate folder proves that the archive really holds the data. UnzipFiles
    // returns the name of the item it extracted, here expimp.gdb without any folder in front.
    const QString back = QDir(programFolder()).filePath(QStringLiteral("back"));
    EXPECT_EQ(UnzipFiles(QDir(target).filePath(saved().first()), back, QString(), QString()),
        QStringLiteral("expimp.gdb"));
    EXPECT_EQ(
        readFile(QDir(back).filePath(QStringLiteral("expimp.gdb"))), QByteArray("exchange data"));
}

TEST_F(ExchangeDbTest, AnExistingNamedArchiveIsOverwrittenOnlyWhenTheUserSaysYes)
{
    const QString named = QDir(target).filePath(QStringLiteral("day.zip"));
    writeFile(named, "older archive");
    writeFile(db, "one");
    // A "no" does not cancel the saving. The existing day.zip keeps its bytes and the data goes to
    // a second archive under another name, which is why two files are counted afterwards.
    answer = false;
    // The folder is passed with a trailing slash on purpose: the question must still show the path
    // with a single separator, equal to the one built by filePath.
    SaveExchangeDatabase(target + QLatin1Char('/'), true, QStringLiteral("day"));
    EXPECT_EQ(questions,
        QStringList {QStringLiteral("Файл ") + named + QStringLiteral(" существует. Перетереть?")});
    EXPECT_EQ(readFile(named), QByteArray("older archive"));
    EXPECT_EQ(saved().size(), 2);

    // The new content tells this round from the first one, so finding "two" in day.zip shows that
    // the second save replaced the archive.
    writeFile(db, "two");
    answer = true;
    SaveExchangeDatabase(target, true, QStringLiteral("day"));
    // Still two files: day.zip was replaced in place and the archive from the refused round stays
    // beside it.
    EXPECT_EQ(saved().size(), 2);
    const QString back = QDir(programFolder()).filePath(QStringLiteral("back"));
    UnzipFiles(named, back, QString(), QString());
    EXPECT_EQ(readFile(QDir(back).filePath(QStringLiteral("expimp.gdb"))), QByteArray("two"));
}

TEST_F(ExchangeDbTest, AFailedOverwriteKeepsTheOldArchiveAndTheDatabase)
{
    const QString named = QDir(target).filePath(QStringLiteral("day.zip"));
    writeFile(named, "older archive");
    writeFile(db, "new data");
    answer = true;
    // The user stops the archiving while the database is being added.
    TDMSession progress;
    // The progress callback of the main session is the way to interrupt the archiving. The session
    // is a local object, so the main session is set back to null before the test ends; otherwise
    // the global would point to a destroyed object.
    SetMainSession(&progress);
    // Cancelling waits for the first call that carries a text, so calls with an empty text pass
    // and the work is stopped only once it has begun to report.
    progress.OnProgress = [](QObject *, const QString &text, bool &cancel, int, int) { cancel = !text.isEmpty(); };
    EXPECT_EQ(failureText([&] { SaveExchangeDatabase(target, true, QStringLiteral("day")); }),
        QStringLiteral("Операция прервана пользователем"));
    SetMainSession(nullptr);
    // An interrupted save must leave no trace: the old archive has its bytes, no half-written file
    // lies beside it, and the database has not been removed. The source may go only after the new
    // archive is complete.
    EXPECT_EQ(readFile(named), QByteArray("older archive"));
    EXPECT_EQ(saved(), QStringList {QStringLiteral("day.zip")});
    EXPECT_EQ(readFile(db), QByteArray("new data"));
}

TEST_F(ExchangeDbTest, WithoutTheDatabaseNothingIsArchived)
{
    // SetUp creates only the folder, so the database is missing here. With true as the second
    // argument the failure leaves the call as an exception whose text ends with the path that was
    // looked for.
    EXPECT_EQ(failureText([&] { SaveExchangeDatabase(target, true, QStringLiteral("x")); }),
        QStringLiteral("Не найдена база обмена ") + db);
    EXPECT_EQ(saved(), QStringList());
}

TEST_F(ExchangeDbTest, SavingThroughTheDialogReportsTheResult)
{
    QStringList asked;
    // The hook stands in for the save dialog and records what it is offered. Only the first seven
    // characters of the suggested name are kept, "IVANOV_", because the rest is the current time
    // and differs between runs.
    FileDialogs().save = [&](const QString &folder, const QString &ext, const QString &filter,
                             const QString &name) {
        asked << folder << ext << filter << name.left(7);
        return QDir(target).filePath(QStringLiteral("chosen.zip"));
    };
    writeFile(db, "data");
    SaveExchangeDatabase(target, false, QString());
    EXPECT_EQ(asked,
        (QStringList {target, QStringLiteral("zip"), QStringLiteral("Zip файлы (*.zip)"),
            QStringLiteral("IVANOV_")}));
    const QString chosen = QDir(target).filePath(QStringLiteral("chosen.zip"));
    EXPECT_EQ(infos, QStringList {QStringLiteral("База сохранена в файл ") + chosen});
    EXPECT_FALSE(QFileInfo::exists(db));

    // The first save took the database away, so this one fails. With false as the second argument
    // the failure is told to the user as a message and no exception comes out, unlike the call
    // with true in the test above.
    infos.clear();
    SaveExchangeDatabase(target, false, QString());
    EXPECT_EQ(infos, QStringList {QStringLiteral("Ошибка при сохранении базы в ") + chosen});

    infos.clear();
    // An empty name from the dialog means that the user gave up. Nothing is reported and the
    // database must stay, as no archive was made of it.
    FileDialogs().save = [](const QString &, const QString &, const QString &, const QString &) {
        return QString();
    };
    writeFile(db, "data");
    SaveExchangeDatabase(target, false, QString());
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(db));
}

TEST_F(ExchangeDbTest, RestoringKeepsTheOldDatabaseUnlessTheArchiveHoldsOne)
{
    writeFile(db, "old database");
    // The failure message names both the archive and the folder it was to be unpacked to, so this
    // common tail is built once for all the cases below.
    const QString folderMessage = QStringLiteral(" в каталог ") + ExchangeFolder();
    const QString missing = QDir(target).filePath(QStringLiteral("missing.zip"));
    EXPECT_FALSE(RestoreExchangeDatabase(missing));
    EXPECT_EQ(
        infos, QStringList {QStringLiteral("Не могу разархивировать ") + missing + folderMessage});

    // An archive without the item, one with it only in a sub-folder, and a damaged file.
    const QString source = QDir(programFolder()).filePath(QStringLiteral("source"));
    // The top-level expimp.gdb is deliberately not written yet. While only db/expimp.gdb exists,
    // the nested archive can pick up nothing but the copy in the sub-folder; the order of these
    // writes is what makes that case valid.
    QDir().mkpath(source + QStringLiteral("/db"));
    writeFile(source + QStringLiteral("/other.txt"), "x");
    writeFile(source + QStringLiteral("/db/expimp.gdb"), "nested");
    const QString without = QDir(target).filePath(QStringLiteral("without.zip"));
    ZipFiles(without, source, QStringLiteral("other.txt"), QString(), false);
    const QString nested = QDir(target).filePath(QStringLiteral("nested.zip"));
    ZipFiles(nested, source, QStringLiteral("expimp.gdb"), QString(), true);
    const QString damaged = QDir(target).filePath(QStringLiteral("damaged.zip"));
    // The content starts with PK, as a real zip does, but no valid structure follows, so a check
    // of the first two bytes alone would let it through.
    writeFile(damaged, "PK not really a zip");
    for (const QString &archive : {without, nested, damaged}) {
        infos.clear();
        EXPECT_FALSE(RestoreExchangeDatabase(archive)) << archive.toStdString();
        EXPECT_EQ(infos,
            QStringList {QStringLiteral("Не могу разархивировать ") + archive + folderMessage});
        // A refused archive must change nothing: the old content is still there, and the folder
        // holds neither a temporary file nor the db sub-folder of the nested archive.
        EXPECT_EQ(readFile(db), QByteArray("old database"));
        EXPECT_EQ(exchangeFolderEntries(), QStringList {QStringLiteral("expimp.gdb")});
    }

    // Now the item lies at the top level, which is the only layout that restoring accepts. The old
    // database is replaced without a message and again nothing else remains in the folder.
    writeFile(source + QStringLiteral("/expimp.gdb"), "new database");
    const QString good = QDir(target).filePath(QStringLiteral("good.zip"));
    ZipFiles(good, source, QStringLiteral("expimp.gdb"), QString(), false);
    infos.clear();
    EXPECT_TRUE(RestoreExchangeDatabase(good));
    EXPECT_TRUE(infos.isEmpty());
    EXPECT_EQ(readFile(db), QByteArray("new database"));
    EXPECT_EQ(exchangeFolderEntries(), QStringList {QStringLiteral("expimp.gdb")});
}

TEST_F(ExchangeDbTest, ResettingPutsTheBuiltEmptyDatabaseInPlaceAndConnects)
{
    auto *exchange = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
    // The parameters point the session at the same path that resetting replaces, so connecting
    // succeeds only after the broken file has given way to a real database.
    exchange->ConnectParams = QStringList {QStringLiteral("SQL Dialect=3"),
        QStringLiteral("LOCAL CHARSET=WIN1251"), QStringLiteral("USER NAME=SYSDBA"),
        QStringLiteral("PASSWORD=masterkey"), QStringLiteral("REMOTE DATABASE=") + db};
    ExchangeSession() = exchange;
    writeFile(db, "a broken database");

    // Without empty_db.zip the old file stays.
    EXPECT_EQ(failureText([] { ResetExchangeDatabase(); }),
        QStringLiteral("Ошибка при восстановлении пустой базы"));
    EXPECT_EQ(readFile(db), QByteArray("a broken database"));

    const QString built
        = qEnvironmentVariable("ZELMAR_BINARY_DIR") + QStringLiteral("/empty_db.zip");
    // Resetting looks for empty_db.zip in the program folder. ZELMAR_BINARY_DIR must name the
    // folder that holds the built archive; if the variable is unset or the file is absent, the
    // test stops here, since all the rest depends on the copy.
    ASSERT_TRUE(QFile::copy(built, QDir(ProgramFolder()).filePath(QStringLiteral("empty_db.zip"))))
        << built.toStdString();
    ResetExchangeDatabase();
    ASSERT_TRUE(exchange->Connected());
    // The connection parameters log in as SYSDBA, yet the session's UserName becomes the name of
    // the active user set in SetUp.
    EXPECT_EQ(exchange->UserName, QStringLiteral("IVANOV"));
    // The empty database has every module's tables, without rows.
    std::unique_ptr<TSDQuery> q(exchange->NewQuery());
    exchange->ExecSQL(
        q.get(), QStringLiteral("select count(*) from sys_export_from"), nullptr, nullptr);
    EXPECT_EQ(q->FieldValue(0).toInt(), 0);
    // The query is closed and its transaction ended before the next step, because saving
    // disconnects this session while the query object is still alive.
    q->Close();
    exchange->Rollback();

    // Saving disconnects the session first and takes the database away.
    SaveExchangeDatabase(target, true, QStringLiteral("reset"));
    EXPECT_FALSE(exchange->Connected());
    EXPECT_FALSE(QFileInfo::exists(db));
    EXPECT_EQ(saved(), QStringList {QStringLiteral("reset.zip")});
}

namespace {

// Connects the settings hooks to the constants store, so the functions under test read and write
// real rows. The perUser flag chooses between the common constants and those of the current user.
class SettingsTest : public CommonDbTest
{
protected:
    void SetUp() override
    {
        CommonDbTest::SetUp();
        RegisterConstantsClasses();
        // The user's constants are keyed by this id. The hooks and the folder test both use it, so
        // any value would do as long as it stays the same during a test.
        ConstantsCurrentUserID() = TObjectID::fromInt(77);
        SettingsStoreAccess().read = [](TDMSession *s, const QString &key, bool perUser) {
            return perUser ? GetUserConstValue(s, key, ConstantsCurrentUserID())
                           : GetConstValue(s, key);
        };
        SettingsStoreAccess().write
            = [](TDMSession *s, const QString &key, const QString &value, bool perUser) {
                  if (perUser)
                      SetUserConstValue(s, key, value, ConstantsCurrentUserID());
                  else
                      SetConstValue(s, key, value);
              };
    }
    // The hooks and the folders are global. Tests without this fixture, such as the one that
    // expects ten windows with no store, depend on the hooks being back at their defaults.
    void TearDown() override
    {
        SettingsStoreAccess() = TSettingsStoreAccess();
        ReportsFolder().clear();
        FormFolder().clear();
        ReportsSaveFolder().clear();
        ConstantsCurrentUserID() = TObjectID();
        CommonDbTest::TearDown();
    }
};

} // namespace

TEST_F(SettingsTest, MaxMdiWindowsComesFromTheStoreThroughTheCache)
{
    // Nothing is stored yet, so the built-in default of 10 comes back.
    EXPECT_EQ(GetMaxMDIWindows(), 10);
    SetMaxMDIWindows(7);
    // Without the commit the second session below could not see the new row, as Firebird hides
    // uncommitted changes from other transactions.
    session->Commit();
    EXPECT_EQ(
        scalar(QStringLiteral(
                   "select fvalue from constants where kod = 'MAX_MDIWINDOWS' and indication = 0"))
            .toString(),
        QStringLiteral("7"));
    EXPECT_EQ(GetMaxMDIWindows(), 7);

    // A fresh session reads the stored value into its cache once.
    TSDIBSession *other = newSession();
    // The limit is read through the main session, so swapping it gives an empty cache over the
    // same table. The first read returns the stored 7 and leaves "7" in that cache.
    SetMainSession(other);
    EXPECT_FALSE(other->ConstantsCache().Contains(QStringLiteral("MAX_MDIWINDOWS")));
    EXPECT_EQ(GetMaxMDIWindows(), 7);
    EXPECT_EQ(other->ConstantsCache().Value(QStringLiteral("MAX_MDIWINDOWS")), QStringLiteral("7"));

    // The cached value wins over the stored 7, and a text that is not a number falls back to 10
    // instead of becoming zero.
    other->ConstantsCache().Put(QStringLiteral("MAX_MDIWINDOWS"), QStringLiteral("много"));
    EXPECT_EQ(GetMaxMDIWindows(), 10);
    // Puts the fixture's own session back, so that the tear-down does not run with the extra one
    // as the main session.
    SetMainSession(session);
}

TEST_F(SettingsTest, FolderSettingsFillOnlyEmptyFolders)
{
    SetConstValue(session, QStringLiteral("REPORTS_FOLDER"), QStringLiteral("/srv/reports"));
    SetConstValue(session, QStringLiteral("REPORTS_FOLDER_SAVE"), QStringLiteral("/srv/saved"));
    // The form folder belongs to the user, while the two report folders are common constants. Each
    // has to be written at the level at which LoadFolderSettings reads it.
    SetUserConstValue(session, QStringLiteral("FORM_FOLDER"), QStringLiteral("/home/ivanov/forms"),
        ConstantsCurrentUserID());
    // Clearing the cache makes the load fetch the values from the store instead of meeting those
    // cached by the calls above.
    session->ConstantsCache().Clear();
    // This folder is already filled, so the stored /srv/saved must not replace it; the other two
    // are empty and take their stored values.
    ReportsSaveFolder() = QStringLiteral("/kept");
    LoadFolderSettings();
    EXPECT_EQ(ReportsFolder(), QStringLiteral("/srv/reports"));
    EXPECT_EQ(FormFolder(), QStringLiteral("/home/ivanov/forms"));
    EXPECT_EQ(ReportsSaveFolder(), QStringLiteral("/kept"));
}

// Reading and writing differ without a session: the getter quietly falls back to the default,
// while the setter raises an error, so a value that cannot be kept is not lost silently.
TEST(MaxMdiWindows, WithoutAStoreOrSessionItIsTen)
{
    EXPECT_EQ(GetMaxMDIWindows(), 10);
    EXPECT_EQ(failureText([] { SetMaxMDIWindows(3); }),
        QStringLiteral("SetMaxMDIWindows: no main session"));
}

TEST(WaitForm, NestedRequestsNeedAsManyHides)
{
    QStringList calls;
    WaitWindowHooks().show
        = [&calls](const QString &caption) { calls << QStringLiteral("show ") + caption; };
    WaitWindowHooks().hide = [&calls] { calls << QStringLiteral("hide"); };
    // A hide without a show is ignored and must not push the count below zero, or the next show
    // would be swallowed.
    HideWaitForm();
    EXPECT_TRUE(calls.isEmpty());
    // Two shows and two hides take the count through 1, 2, 1 and 0. The window hook is called only
    // on the way from 0 to 1 and back from 1 to 0, so two calls are recorded in all.
    ShowWaitForm();
    ShowWaitForm();
    EXPECT_TRUE(WaitFormShown());
    HideWaitForm();
    EXPECT_TRUE(WaitFormShown());
    EXPECT_EQ(calls, QStringList {QStringLiteral("show Подождите идет выполнение операции")});
    HideWaitForm();
    EXPECT_FALSE(WaitFormShown());
    EXPECT_EQ(calls.last(), QStringLiteral("hide"));
    EXPECT_EQ(calls.size(), 2);
    // The hooks refer to the local list of calls, so they must be dropped before it goes out of
    // scope.
    WaitWindowHooks() = TWaitWindowHooks();
}

TEST(SelectZipFile, AsksTheOpenDialogForArchives)
{
    // With no dialog hook installed the answer is an empty name, the same as when nothing is
    // chosen.
    EXPECT_EQ(SelectZipFile(), QString());
    QString filter;
    FileDialogs().open = [&filter](const QString &f) {
        filter = f;
        return QStringLiteral("/in/a.zip");
    };
    EXPECT_EQ(SelectZipFile(), QStringLiteral("/in/a.zip"));
    EXPECT_EQ(filter, QStringLiteral("Архивы (*.zip)"));
    // The hook writes to a local variable, so it may not stay in the global after the test.
    FileDialogs() = TFileDialogs();
}
