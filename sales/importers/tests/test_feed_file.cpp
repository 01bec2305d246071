// The file step of the feeds on Firebird: the next file by name, files in use left waiting, a
// loaded file archived under a free name, and a refused one rolled back with the reference
// records its reader added, renamed ".bad" and logged.
#include "importers_fixture.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/ticket_blank.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/file.h>

using namespace zelmar::testing;

namespace feed_file_test {

// Drives LoadFeedFile over a temporary feed folder, with small lambdas in place of real readers. A
// test writes files with put(), runs the step, and then checks which file reached the reader,
// where it was moved, what stayed in the database and how many errors were logged. The lambda
// decides the outcome by returning true or false, throwing, or filling the TFeedReadResult. The
// expected log counts are absolute, so the log in the program folder has to start each test
// without entries for the feed.
class FeedFile : public ImportersTest
{
protected:
    void SetUp() override
    {
        ImportersTest::SetUp();
        folder = feeds.path();
    }
    // A feed file written two minutes ago.
    QString put(const QString &name, const QByteArray &bytes = QByteArray("T-K555-2105551234\r\n"))
    {
        // ReadWrite creates the file when it is not there yet.
        QFile f(folder + u'/' + name);
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        f.write(bytes);
        // The bytes must reach the file before its time is set; a write flushed later, on closing,
        // would bring the modification time back to now.
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
        return f.fileName();
    }
    QStringList names(const QString &sub = QString()) const
    {
        // Only files are listed, so the Archive subfolder does not count among the names of the
        // feed folder.
        return QDir(sub.isEmpty() ? folder : folder + u'/' + sub).entryList(QDir::Files, QDir::Name);
    }
    // Adds the currency GBP as a reader would when the user agrees.
    TObjectID addGbp()
    {
        // The lambda answers the question about the unknown code in place of the user. The new
        // currency belongs to the session's open transaction, so a rollback by the file step takes
        // it away again.
        return TTicketBlank::FindCurrencyId(session, QStringLiteral("GBP"), [](const QString &, int, TObjectID &) { return 3; });
    }
    int logEntries(const QString &kind)
    {
        QFile f(ProgramFolder() + QStringLiteral("/errors_log.xml"));
        if (!f.open(QIODevice::ReadOnly))
            return 0;
        XmlDocumentPtr doc = XmlLoadFromText(f.readAll());
        int n = 0;
        // XPath positions start at 1, hence n + 1. With two entries, error[1] and error[2] give a
        // file name, error[3] gives an empty text and the loop ends with n at 2. An entry without
        // a file name would end the count early.
        while (!XmlGetChildText(xmlDocGetRootElement(doc.get()),
                                QStringLiteral("exceptions/") + kind + QStringLiteral("/error[") + QString::number(n + 1)
                                    + QStringLiteral("]/file"))
                    .isEmpty())
            ++n;
        return n;
    }

    // The folder and whatever is left in it are deleted together with the fixture.
    QTemporaryDir feeds;
    QString folder;
};

TEST_F(FeedFile, theSmallestNameGoesFirstAndEachIsArchivedUnderAFreeName)
{
    // The files are created in reverse order, so reading 001 first shows that the name decides and
    // not the time of creation.
    put(QStringLiteral("oadp.002"));
    put(QStringLiteral("oadp.001"));
    put(QStringLiteral("other.txt"));
    QStringList read;
    const TFeedReader reader = [&](const QString &path, TFeedReadResult &) {
        read << QFileInfo(path).fileName();
        return true;
    };
    // the stamps of this second and the next two are taken already
    QDir(folder).mkdir(QStringLiteral("Archive"));
    QStringList taken;
    // Three seconds are covered because the clock may move on before the first file is archived.
    // If 2026_03_10_12_00_05.loaded is taken, the file becomes 2026_03_10_12_00_051.loaded, which
    // is why the name is expected to end in "1.loaded".
    for (int s = 0; s < 3; ++s) {
        const QString stamp = QDateTime::currentDateTime().addSecs(s).toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
        taken << stamp + QStringLiteral(".loaded");
        QFile f(folder + QStringLiteral("/Archive/") + taken.last());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const TFeedFileOutcome first = LoadFeedFile(session, QStringLiteral("amadeus"), folder, QStringLiteral("oadp.*"), reader);
    const TFeedFileOutcome second = LoadFeedFile(session, QStringLiteral("amadeus"), folder, QStringLiteral("oadp.*"), reader);
    // Both matching files have been moved by now and other.txt does not fit the mask, so the
    // outcome carries an empty File.
    const TFeedFileOutcome none = LoadFeedFile(session, QStringLiteral("amadeus"), folder, QStringLiteral("oadp.*"), reader);
    EXPECT_EQ(read, (QStringList {"oadp.001", "oadp.002"}));
    EXPECT_TRUE(first.Loaded);
    EXPECT_TRUE(second.Loaded);
    EXPECT_TRUE(none.File.isEmpty());
    EXPECT_TRUE(first.MovedTo.endsWith(QStringLiteral("1.loaded"))) << first.MovedTo.toStdString();
    EXPECT_NE(first.MovedTo, second.MovedTo);
    EXPECT_EQ(names(), QStringList {QStringLiteral("other.txt")});
    // Five files: the three placed above and the two archived ones.
    EXPECT_EQ(names(QStringLiteral("Archive")).size(), 5);
    EXPECT_EQ(logEntries(QStringLiteral("amadeus")), 0);
}

// A reader that added a currency and then failed: the currency goes with the rollback, the file
// is renamed ".bad" and logged; the next file adds the currency anew.
TEST_F(FeedFile, aRefusedFileTakesTheRecordsItsReaderAddedWithIt)
{
    put(QStringLiteral("a1.air"));
    put(QStringLiteral("a2.air"));
    TObjectID failedId;
    const TFeedFileOutcome refused = LoadFeedFile(session, QStringLiteral("amadeus"), folder, QStringLiteral("*.air"),
                                                  [&](const QString &, TFeedReadResult &) -> bool {
                                                      // The currency is added before the exception, so the
                                                      // reader's own work is what the rollback has to
                                                      // undo.
                                                      failedId = addGbp();
                                                      throw EFWError(QStringLiteral("Ошибка в записи A-"));
                                                  });
    EXPECT_FALSE(refused.Loaded);
    EXPECT_EQ(refused.Error, QStringLiteral("Ошибка в записи A-"));
    // A real id proves that the currency did exist for a while; without this the count of 0 below
    // would prove nothing.
    EXPECT_GT(failedId.toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from currency where kod = 'GBP'")).toInt(), 0);
    EXPECT_TRUE(refused.MovedTo.endsWith(QStringLiteral(".bad")));
    // A refused file stays in the feed folder under its new name and does not go to Archive.
    EXPECT_EQ(QFileInfo(refused.MovedTo).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_EQ(names().size(), 2);
    EXPECT_TRUE(names().contains(QStringLiteral("a2.air")));
    EXPECT_EQ(logEntries(QStringLiteral("amadeus")), 1);

    TObjectID addedId;
    // The same mask now finds a2.air, since the refused file ends in ".bad" and no longer fits
    // "*.air".
    const TFeedFileOutcome loaded = LoadFeedFile(session, QStringLiteral("amadeus"), folder, QStringLiteral("*.air"),
                                                 [&](const QString &, TFeedReadResult &) {
                                                     addedId = addGbp();
                                                     return true;
                                                 });
    EXPECT_TRUE(loaded.Loaded);
    EXPECT_GT(addedId.toInt(), 0);
    // Exactly one GBP record: the one from the refused file is gone and the second reader made its
    // own.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from currency where kod = 'GBP'")).toInt(), 1);
    // a reader answering false is refused too
    put(QStringLiteral("a3.air"));
    // No exception is thrown here, so the refusal rests on the return value alone; it is renamed
    // and logged like the first, bringing the count to 2.
    const TFeedFileOutcome falseResult = LoadFeedFile(session, QStringLiteral("amadeus"), folder, QStringLiteral("*.air"),
                                                      [](const QString &, TFeedReadResult &) { return false; });
    EXPECT_FALSE(falseResult.Loaded);
    EXPECT_TRUE(falseResult.MovedTo.endsWith(QStringLiteral(".bad")));
    EXPECT_EQ(logEntries(QStringLiteral("amadeus")), 2);
}

TEST_F(FeedFile, aSabreImageIsArchivedUnderItsTicketNumberOrRenamedBad)
{
    put(QStringLiteral("oadp.001"));
    put(QStringLiteral("oadp.002"));
    put(QStringLiteral("oadp.003"));
    const TFeedFileOutcome loaded = LoadFeedFile(session, QStringLiteral("sabre"), folder, QStringLiteral("oadp.*"),
                                                 [](const QString &, TFeedReadResult &r) {
                                                     // The name given by the reader replaces the base
                                                     // name and the extension of the feed file is kept:
                                                     // oadp.001 becomes 2105551234.001.
                                                     r.ArchiveName = QStringLiteral("2105551234");
                                                     return true;
                                                 });
    EXPECT_EQ(QFileInfo(loaded.MovedTo).fileName(), QStringLiteral("2105551234.001"));
    const TFeedReader failing = [](const QString &, TFeedReadResult &) { return false; };
    const TFeedFileOutcome bad = LoadFeedFile(session, QStringLiteral("sabre"), folder, QStringLiteral("oadp.*"), failing);
    // The first refused image is now bad.002 and no longer fits "oadp.*", so the same call goes on
    // to oadp.003.
    const TFeedFileOutcome bad2 = LoadFeedFile(session, QStringLiteral("sabre"), folder, QStringLiteral("oadp.*"), failing);
    EXPECT_EQ(QFileInfo(bad.MovedTo).fileName(), QStringLiteral("bad.002"));
    EXPECT_EQ(QFileInfo(bad2.MovedTo).fileName(), QStringLiteral("bad.003"));
    EXPECT_EQ(logEntries(QStringLiteral("sabre")), 2);
    // a taken name gets "1"
    put(QStringLiteral("oadp.002"));
    const TFeedFileOutcome bad3 = LoadFeedFile(session, QStringLiteral("sabre"), folder, QStringLiteral("oadp.*"), failing);
    // The earlier bad.002 is still in the folder, and the "1" goes before the extension, so it
    // stays .002.
    EXPECT_EQ(QFileInfo(bad3.MovedTo).fileName(), QStringLiteral("bad1.002"));
}

TEST_F(FeedFile, aFileInUseWaitsAndAnUnchosenOneStays)
{
    const QString locked = put(QStringLiteral("oadp.001"));
    QFile holder(locked);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    // A flock lock belongs to the open file and not to the process, so a second open of the same
    // file is refused the lock even within this test. The holder must stay open until the release
    // below.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    // written just now: still being written
    QFile fresh(folder + QStringLiteral("/oadp.002"));
    ASSERT_TRUE(fresh.open(QIODevice::WriteOnly));
    fresh.write("T-K");
    // Flushing puts the bytes and the present modification time on disk while the file is still
    // open.
    fresh.flush();
    put(QStringLiteral("oadp.003"));
    QStringList read;
    const TFeedFileOutcome outcome = LoadFeedFile(session, QStringLiteral("sabre"), folder, QStringLiteral("oadp.*"),
                                                  [&](const QString &path, TFeedReadResult &r) -> bool {
                                                      read << QFileInfo(path).fileName();
                                                      // NotChosen turns the exception that follows into a
                                                      // postponement: the file keeps its name and place
                                                      // and nothing is logged, so it can be tried again
                                                      // later.
                                                      r.NotChosen = true;
                                                      throw EFWError(QStringLiteral("\r\nНеобходимо выбрать из справочника тип платежа"));
                                                  });
    // The reader saw the third file although two smaller names stand before it: a file in use is
    // passed over and does not hold up the rest.
    EXPECT_EQ(read, QStringList {QStringLiteral("oadp.003")});
    EXPECT_FALSE(outcome.Loaded);
    EXPECT_TRUE(outcome.MovedTo.isEmpty());
    EXPECT_EQ(names(), (QStringList {"oadp.001", "oadp.002", "oadp.003"}));
    EXPECT_EQ(logEntries(QStringLiteral("sabre")), 0);
    // the given file itself, while locked, is not taken
    const TFeedFileOutcome given = LoadFeedFile(session, QStringLiteral("sabre"), folder, QStringLiteral("oadp.001"),
                                                [](const QString &, TFeedReadResult &) { return true; });
    // A locked file gives the same answer as an empty folder: no file taken and no error.
    EXPECT_TRUE(given.File.isEmpty());
    ::flock(holder.handle(), LOCK_UN);
    holder.close();
    const TFeedFileOutcome released = LoadFeedFile(session, QStringLiteral("sabre"), folder, QStringLiteral("oadp.001"),
                                                   [](const QString &, TFeedReadResult &) { return true; });
    // The same call that found nothing now loads the file, so it was the lock that held it back.
    EXPECT_TRUE(released.Loaded);
}

// A ticket number that is no plain name (a path, blanks, other letters) never names the archived
// file: the image is refused and stays in the feed folder as "bad" + its extension.
TEST_F(FeedFile, aSabreArchiveNameIsOnlyLettersDigitsAndDash)
{
    // The reader returns true in each pass, so the refusal comes from the archive name alone.
    for (const char *number : {"../../outside", "21/05", "2105 551234", "2105\\551234", "Ж2105"}) {
        put(QStringLiteral("oadp.001"));
        const TFeedFileOutcome outcome = LoadFeedFile(session, QStringLiteral("sabre"), folder, QStringLiteral("oadp.*"),
                                                      [&](const QString &, TFeedReadResult &r) {
                                                          r.ArchiveName = QString::fromUtf8(number);
                                                          return true;
                                                      });
        EXPECT_FALSE(outcome.Loaded) << number;
        EXPECT_EQ(QFileInfo(outcome.MovedTo).absolutePath(), QFileInfo(folder).absoluteFilePath()) << number;
        // Images refused in earlier passes are still in the folder under their "bad" names, so
        // later ones may carry a number and only the beginning is compared.
        EXPECT_TRUE(QFileInfo(outcome.MovedTo).fileName().startsWith(QStringLiteral("bad"))) << number;
    }
    // Taken from the Archive subfolder, "../../outside" with the extension .001 would land beside
    // the feed folder, which is the place looked at here.
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/../outside.001")));
    put(QStringLiteral("oadp.002"));
    const TFeedFileOutcome plain = LoadFeedFile(session, QStringLiteral("sabre"), folder, QStringLiteral("oadp.*"),
                                                [](const QString &, TFeedReadResult &r) {
                                                    // A dash and a Latin letter are accepted, so the
                                                    // number is used unchanged.
                                                    r.ArchiveName = QStringLiteral("2105551234-A");
                                                    return true;
                                                });
    EXPECT_EQ(QFileInfo(plain.MovedTo).fileName(), QStringLiteral("2105551234-A.002"));
    // One entry for each of the five refused names and none for the accepted one.
    EXPECT_EQ(logEntries(QStringLiteral("sabre")), 5);
}

} // namespace feed_file_test
