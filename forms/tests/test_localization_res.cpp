// The resource-string table, the localiser's file, the current locale and the framework texts.
#include <forms/forms_registration.h>
#include <forms/base/localization_res.h>

#include <core/base/fw_folders.h>
#include <core/model/fw.h>
#include <testing/zelmar_test.h>

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QStringEncoder>

using zelmar::testing::TempFolder;

namespace {

// Each test gets its own temporary folder as the program folder, so the ini files it writes are
// the ones the code under test reads. The localizer, the framework texts and the current locale
// live outside the fixture and outlast a test, so TearDown has to put all of them back or the next
// test would start with this one's language.
class Localization : public ::testing::Test
{
protected:
    void SetUp() override { SetProgramFolder(folder.path()); }
    void TearDown() override
    {
        Localizer().Clear();
        ResetFrameworkTexts();
        CurrentLocale() = 1049;
        // This runs before the fixture's members are destroyed, so the program folder stops
        // pointing at the temporary folder while that folder still exists.
        SetProgramFolder(QString());
    }
    // Replaces the whole file, since WriteOnly truncates it. A failed ASSERT in here leaves only
    // this helper, not the test that called it.
    void write(const QString &name, const QByteArray &bytes)
    {
        QFile f(folder.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The buffered bytes go out before the time is set; written afterwards, they could move
        // the modification time again.
        f.flush();
        // QSettings keeps a parsed file while its size and time stay the same; files rewritten
        // within one clock tick at the same size would read stale, so each write moves the time on.
        stamp = stamp.isValid() ? stamp.addSecs(1) : QDateTime::currentDateTimeUtc().addSecs(-3600);
        // QFile sets a file time only while the file is open, so this comes before f goes out of
        // scope.
        ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    void writeLocale(int locale) { write(QStringLiteral("Settings.ini"), "[Main]\nLocale=" + QByteArray::number(locale) + "\n"); }
    TempFolder folder;
    // Invalid until the first write, then one hour in the past plus one second for each further
    // write, whichever file is written: the third write gets start + 2 s.
    QDateTime stamp;
};

TEST(ResourceStrings, TheTableHoldsItsEntriesInOrderWithTheirTexts)
{
    QSet<QString> names;
    // The set folds duplicates together, so a repeated name among 448 entries would leave 447 and
    // fail the count.
    for (int i = 0; i < ResStringCount; ++i)
        names.insert(QLatin1String(ResStringName(TResString(i))));
    EXPECT_EQ(names.size(), 448);
    struct Row
    {
        TResString id;
        int position;
        const char *name;
        QString text;
    };
    // The positions are fixed numbers on purpose: an entry inserted ahead of sbtnOk would shift it
    // from 65 to 66 and fail its row. The double space in saListPrevHint and the leading space in
    // the captions are part of the texts.
    const Row rows[] = {
        {saCopy, 0, "saCopy", QStringLiteral("Copy")},
        {saSortHint, 32, "saSortHint", QStringLiteral("Sort by current column asc/dec")},
        {spmAddMenu, 33, "spmAddMenu", QStringLiteral("Add")},
        {sbtnOk, 65, "sbtnOk", QStringLiteral("OK")},
        {sfmAddCaption, 72, "sfmAddCaption", QStringLiteral(" [insert]")},
        {sfmEditCaption, 74, "sfmEditCaption", QStringLiteral(" [edit]")},
        {sMs_Add_List_Enter_NewName_Question, 76, "sMs_Add_List_Enter_NewName_Question", QStringLiteral("Enter new name")},
        {sMs_Warning, 104, "sMs_Warning", QStringLiteral("Warning")},
        {sExport_Filter, 106, "sExport_Filter",
            QStringLiteral("File Microsoft Excel|*.xls|File HTML|*.htm;*.html|Text file|*.txt|FileXML|*.xml")},
        {saListPrevHint, 19, "saListPrevHint", QStringLiteral("Previous  bookmark")},
        {sdxBarAbout, 133, "sdxBarAbout", QStringLiteral("About")},
        {sScsTicketOrDest, 418, "sScsTicketOrDest", QString()},
        {sScsTicketValidator, 447, "sScsTicketValidator", QStringLiteral("Ticket validator")},
    };
    // Checks both directions, from id to name and text, and from name back to position.
    for (const Row &r : rows) {
        EXPECT_EQ(int(r.id), r.position) << r.name;
        EXPECT_STREQ(ResStringName(r.id), r.name);
        EXPECT_EQ(ResStringBuiltIn(r.id), r.text) << r.name;
        EXPECT_EQ(FindResString(QLatin1String(r.name)), r.position);
    }
    // An entry may exist with an empty text; only an unknown name gives -1.
    EXPECT_TRUE(cxGetResourceString(sScsTicketOrDest).isEmpty());
    EXPECT_EQ(FindResString(QStringLiteral("sNoSuchEntry")), -1);
}

TEST(ResourceStrings, TheProductListsEveryEntryInTableOrderUntilUnregistered)
{
    RegisterForms();
    // The second call must change nothing: if it appended the names again, the size check below
    // would see twice ResStringCount.
    RegisterForms();
    const QString product = QLatin1String(CustomResourceStringsProduct);
    ASSERT_TRUE(IsResourceStringProductRegistered(product));
    const QStringList names = ResourceStringProductNames(product);
    ASSERT_EQ(names.size(), ResStringCount);
    EXPECT_EQ(names.first(), QStringLiteral("saCopy"));
    // The enum value serves as the list index, which holds only while the product lists names in
    // table order.
    EXPECT_EQ(names.at(sfmViewCaption), QStringLiteral("sfmViewCaption"));
    UnregisterResourceStringProduct(product);
    EXPECT_FALSE(IsResourceStringProductRegistered(product));
    // Registering has to work again after an unregister, and this also leaves the product
    // registered for whatever runs next.
    RegisterForms();
    EXPECT_TRUE(IsResourceStringProductRegistered(product));
}

TEST_F(Localization, WithoutTheFileTheTextsStayRussian)
{
    writeLocale(1033);
    // The locale is taken from Settings.ini even though the start returns false for want of
    // LangResource.ini.
    EXPECT_FALSE(StartLocalization());
    EXPECT_EQ(CurrentLocale(), 1033);
    EXPECT_FALSE(Localizer().Active);
    EXPECT_EQ(QStringLiteral("Клиент") + FrameworkTexts().sfmEditCaption, QStringLiteral("Клиент [изменение]"));
    EXPECT_EQ(FrameworkTexts().sMs_Warning, QStringLiteral("Предупреждение"));
    EXPECT_EQ(cxGetResourceString(sbtnOk), QStringLiteral("OK"));
}

TEST_F(Localization, TheFileTranslatesForTheCurrentLocaleAndFallsBackToTheBuiltInText)
{
    struct Case
    {
        int locale;
        QByteArray file;
        QString editCaption;
        QString warning;
    };
    // In the third case sfmEditCaption is missing from [1049] but present in [1033]. The expected
    // " [edit]" shows that another locale's section is not consulted. The quotes in the files keep
    // the leading space of a caption, and the last case uses CRLF line ends, which must not end up
    // in the value.
    const Case cases[] = {
        // English: what the file lacks is the built-in English text
        {1033, "[1033]\nsbtnOk=\"Fine\"\n", QStringLiteral(" [edit]"), QStringLiteral("Warning")},
        // the file's own text wins
        {1033, "[1033]\nsfmEditCaption=\" [change]\"\n", QStringLiteral(" [change]"), QStringLiteral("Warning")},
        // Russian with the entries missing from its section: English, since Localize still runs
        {1049, "[1049]\nsbtnOk=\"Да\"\n[1033]\nsfmEditCaption=\" [change]\"\n", QStringLiteral(" [edit]"),
            QStringLiteral("Warning")},
        {1049, "[1049]\r\nsfmEditCaption=\" [изменение]\"\r\nsMs_Warning=\"Внимание\"\r\n", QStringLiteral(" [изменение]"),
            QStringLiteral("Внимание")},
    };
    for (const Case &c : cases) {
        // Both files must be in place before StartLocalization, which takes the locale from one
        // and the texts from the other.
        writeLocale(c.locale);
        write(QStringLiteral("LangResource.ini"), c.file);
        // Puts the Russian texts back, so a case cannot pass on what the previous one left behind.
        ResetFrameworkTexts();
        ASSERT_TRUE(StartLocalization());
        EXPECT_TRUE(Localizer().Active);
        EXPECT_EQ(FrameworkTexts().sfmEditCaption, c.editCaption) << c.file.constData();
        EXPECT_EQ(FrameworkTexts().sMs_Warning, c.warning) << c.file.constData();
        EXPECT_EQ(cxGetResourceString(sfmEditCaption), c.editCaption);
    }
    // core's lock texts follow the switch (the last file has none of them: the built-in English)
    EXPECT_EQ(LockTexts().Locked, QStringLiteral("Record is locked by other user"));
}

TEST_F(Localization, AValueWithEqualsSignsQuotesAndCyrillicReadsWhole)
{
    TcxLocalizer loc;
    loc.LoadFromText(QStringLiteral("; comment\n[1049]\nsbtnOk=\"Да = хорошо \"\"да\"\"\"\n  sbtnCancel = \"Отмена\"  \n"
                                    "sEmpty=\"\"\nbroken line\n[abc]\nsbtnOk=\"lost\"\n"));
    loc.Locale = 1049;
    // The line splits at its first equals sign and loses only the outer pair of quotes; the
    // doubled quotes inside stay doubled.
    EXPECT_EQ(loc.Translation(QStringLiteral("sbtnOk")), QStringLiteral("Да = хорошо \"\"да\"\""));
    EXPECT_EQ(loc.Translation(QStringLiteral("sbtnCancel")), QStringLiteral("Отмена"));
    EXPECT_TRUE(loc.Translation(QStringLiteral("sEmpty")).isEmpty());
    // Empty but not null means the file holds the entry with no text; null means the entry is
    // absent.
    EXPECT_FALSE(loc.Translation(QStringLiteral("sEmpty")).isNull());
    EXPECT_TRUE(loc.Translation(QStringLiteral("sMissing")).isNull());
    // The section [abc] is not a number, so it adds no locale, and its sbtnOk did not replace the
    // one read under 1049.
    EXPECT_EQ(loc.Locales(), QStringList{QStringLiteral("1049")});
}

TEST_F(Localization, AnOlderFileInWindows1251IsReadToo)
{
    QStringEncoder cp1251("windows-1251");
    // Whether Qt knows this encoding by name depends on how it was built; without it the test
    // stops here.
    ASSERT_TRUE(cp1251.isValid());
    // These bytes are not valid UTF-8: "Пр" becomes CF F0, and CF would need a continuation byte
    // from 80 to BF after it.
    const QByteArray bytes = cp1251.encode(QStringLiteral("[1049]\nsbtnOk=\"Принять\"\n"));
    write(QStringLiteral("LangResource.ini"), bytes);
    ASSERT_TRUE(Localizer().LoadFromFile(LangResourceFile()));
    // Set by hand, as the file is loaded directly here and StartLocalization does not run.
    Localizer().Locale = 1049;
    EXPECT_EQ(Localizer().Translation(QStringLiteral("sbtnOk")), QStringLiteral("Принять"));
}

TEST_F(Localization, TheLocaleIsReadAndWrittenInSettingsIni)
{
    // No Settings.ini exists yet, so this is the default; the unreadable number below gives the
    // same result.
    EXPECT_EQ(ReadSettingsLocale(folder.path()), 1049);
    write(QStringLiteral("Settings.ini"), "[Main]\nLocale=abc\n");
    EXPECT_EQ(ReadSettingsLocale(folder.path()), 1049);
    // Replaces the bad value in the file and switches the current locale in the same call.
    WriteSettingsLocale(folder.path(), 1033);
    EXPECT_EQ(CurrentLocale(), 1033);
    EXPECT_EQ(ReadSettingsLocale(folder.path()), 1033);
}

} // namespace
