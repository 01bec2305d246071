// The module loader: registered modules, plain libraries from the program folder, repeated loads.
#include "forms_testing.h"

#include <forms/base/form_base_mdi.h>
#include <forms/base/module_loader.h>

#include <core/base/fw_folders.h>
#include <testing/zelmar_test.h>

#include <QFile>
#include <QTextStream>

using zelmar::testing::TempFolder;
using zelmar::testing::failureText;

namespace {

// Points the program folder at a temporary one for the length of a test and sets it back to an
// empty string afterwards. Registered modules are not withdrawn in TearDown, and their functions
// refer to locals of the test, so a new test needs module names that no other test uses.
class ModuleLoader : public ::testing::Test
{
protected:
    void SetUp() override { SetProgramFolder(folder.path()); }
    void TearDown() override { SetProgramFolder(QString()); }
    void copyModule(const char *built, const QString &name)
    {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(built), folder.filePath(name)));
    }
    // The count lives in the process environment and outlasts a test, so tests compare it with a
    // value read beforehand. An unset variable reads as 0, and the module stops counting at 9.
    static int initializeRuns() { return qEnvironmentVariableIntValue("FORMS_TEST_MODULE_RUNS"); }
    TempFolder folder;
};

TEST_F(ModuleLoader, APackageAndALibraryLoadAndAreRecordedUnderTheWholeRequest)
{
    int runs = 0;
    RegisterModule(QStringLiteral("a.bpl"), [&runs] { ++runs; });
    // Names differing only in letter case mean one module, and both functions run on its load: 1 +
    // 10 = 11.
    RegisterModule(QStringLiteral("A.BPL"), [&runs] { runs += 10; }); // a second function of the module
    copyModule(FORMS_TEST_MODULE_INIT, QStringLiteral("b.so"));
    const int before = initializeRuns();
    EXPECT_NE(LoadModuleList(QStringLiteral("a.bpl, b.so")), TModuleHandle(0));
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(initializeRuns(), before + 1);
    // The key is the whole request in upper case, blank after the comma included, not the single
    // module names.
    EXPECT_NE(FindLoadedModule(QStringLiteral("A.BPL, B.SO")), TModuleHandle(0));
    EXPECT_EQ(FindLoadedModule(QStringLiteral("a.bpl, b.so")), TModuleHandle(0)); // exact text only
    // the same request in any case registers nothing again
    for (const QString &again : {QStringLiteral("a.bpl, b.so"), QStringLiteral("A.BPL, B.SO"), QStringLiteral("A.bpl, B.So")})
        EXPECT_EQ(failureText([&] { LoadModuleList(again); }), QStringLiteral("Библиотека ") + again + QStringLiteral(" уже зарегистрирована"));
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(initializeRuns(), before + 1);

    // a module named again in another request is not loaded again; the new one is
    int others = 0;
    RegisterModule(QStringLiteral("c.bpl"), [&others] { ++others; });
    // The text of this request is new, so it is accepted; a.bpl is skipped and only c.bpl runs.
    EXPECT_NE(LoadModuleList(QStringLiteral("a.bpl, c.bpl")), TModuleHandle(0));
    EXPECT_NE(LoadModuleList(QStringLiteral("B.so")), TModuleHandle(0));
    EXPECT_EQ(runs, 11);
    EXPECT_EQ(others, 1);
    EXPECT_EQ(initializeRuns(), before + 1);
}

TEST_F(ModuleLoader, ALibraryWithoutInitializeGivesNothingAndIsNotRecorded)
{
    copyModule(FORMS_TEST_MODULE_NOINIT, QStringLiteral("plain.so"));
    EXPECT_EQ(LoadModuleList(QStringLiteral("plain.so")), TModuleHandle(0));
    EXPECT_EQ(FindLoadedModule(QStringLiteral("PLAIN.SO")), TModuleHandle(0));
    // The text names the file as it was asked for, without the program folder.
    EXPECT_EQ(LastModuleError(), QStringLiteral("Invalid package file 'plain.so'"));
    // not recorded, so it may be asked for again
    EXPECT_EQ(LoadModuleList(QStringLiteral("plain.so")), TModuleHandle(0));
}

TEST_F(ModuleLoader, AMissingLibraryGivesNothingAndAMissingPackageRaises)
{
    EXPECT_EQ(LoadModuleList(QStringLiteral("absent.so")), TModuleHandle(0));
    EXPECT_FALSE(LastModuleError().isEmpty());
    const QString error = failureText([] { LoadModuleList(QStringLiteral("absent_.bpl")); });
    // A name ending in .bpl that nobody registered raises, while a missing .so only returns 0 and
    // leaves its error text.
    EXPECT_TRUE(error.startsWith(QStringLiteral("Can't load package absent_.bpl.\r\n"))) << error.toStdString();
    EXPECT_EQ(FindLoadedModule(QStringLiteral("ABSENT_.BPL")), TModuleHandle(0));
    // the last module tried decides the result
    int runs = 0;
    RegisterModule(QStringLiteral("first_.bpl"), [&runs] { ++runs; });
    EXPECT_EQ(LoadModuleList(QStringLiteral("first_.bpl,absent2.so")), TModuleHandle(0));
    EXPECT_EQ(runs, 1);
    // A zero result does not mean that nothing was recorded: first_.bpl loaded, so the request is
    // kept.
    EXPECT_NE(FindLoadedModule(QStringLiteral("FIRST_.BPL,ABSENT2.SO")), TModuleHandle(0));
}

TEST_F(ModuleLoader, TheModuleListFileLoadsEachLineOnceAndStopsAtAFailure)
{
    int runs = 0;
    RegisterModule(QStringLiteral("tour_.bpl"), [&runs] { ++runs; });
    QFile ini(folder.filePath(QStringLiteral("login.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The comment and the empty line are passed over, the upper-case repeat loads nothing, and
    // lost_.bpl raises before never_.bpl is reached.
    ini.write("; modules of the office\ntour_.bpl\n\nTOUR_.BPL\nlost_.bpl\nnever_.bpl\n");
    ini.close();
    int never = 0;
    // Registered so that a count of 0 proves the stop, not an unknown module.
    RegisterModule(QStringLiteral("never_.bpl"), [&never] { ++never; });
    const QString error = failureText([&] { LoadModuleListFile(ini.fileName()); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не могу загрузить lost_.bpl\r\nCan't load package lost_.bpl."))) << error.toStdString();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(never, 0);
}

} // namespace
