// Text lists on disk: windows-1251 and UTF-8 files, line breaks, comments, new ids, failures.
#include "report_test_util.h"

#include <core/base/tests/core_test_util.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <reports/form_pd_report_columns.h>
#include <reports/form_pd_report_info.h>

#include <memory>

namespace {

using zelmar::testing::copyReportsFixture;
using zelmar::testing::cp1251;
using zelmar::testing::failureText;
using zelmar::testing::readBytes;
using zelmar::testing::TempFolder;
using zelmar::testing::writeBytes;

// Checks what saving a text list does to the bytes on disk: the encoding and line breaks stay,
// untouched lines keep their bytes, and a failed save changes nothing. Each test writes or copies
// a file into a temporary folder, opens it as a list, edits an item, saves it and compares the raw
// bytes. The fixture switches bundle mode off so that paths mean disk files, and switches it on
// again afterwards because the setting is global.
class ReportFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetBundleMode(false);
        reports = copyReportsFixture(folder.path());
    }
    void TearDown() override { SetBundleMode(true); }
    // Members are destroyed in reverse order, so the session goes before the folder. The lists are
    // locals of the tests and go before both.
    TempFolder folder;
    TDMSession session;
    QString reports;
};

} // namespace

TEST_F(ReportFilesTest, TheWindows1251CodePageReadsAndWritesEveryAssignedByte)
{
    QByteArray all;
    for (int b = 1; b < 256; ++b) {
        // 0x98 is the one byte windows-1251 leaves unassigned. Without it and the zero byte, 254
        // bytes remain to make the round trip.
        if (b != 0x98)
            all.append(char(b));
    }
    // The bytes from 0x80 up follow plain ASCII here and form no valid UTF-8 sequence, which is
    // how the two encodings are told apart.
    EXPECT_FALSE(IsUtf8Text(all));
    const QString text = DecodeWindows1251(all);
    EXPECT_EQ(text.size(), all.size());
    EXPECT_EQ(text.right(2), QStringLiteral("юя"));
    QByteArray back;
    ASSERT_TRUE(EncodeWindows1251(text, back));
    EXPECT_EQ(back, all);
    EXPECT_EQ(DecodeWindows1251(QByteArray("\xC0\xFF\xA8\xB8\xB9\x88")), QStringLiteral("АяЁё№€"));

    // The start value -1 is no valid position, so the 2 below must have been written by the call.
    // Positions count from 0: a, b, then the check mark.
    qsizetype bad = -1;
    EXPECT_FALSE(EncodeWindows1251(QStringLiteral("ab✓c"), back, &bad));
    EXPECT_EQ(bad, 2);
}

TEST_F(ReportFilesTest, AnInstallationFileChangesOnlyInTheEditedLine)
{
    const QString path = reports + QStringLiteral("/Reports.list");
    const QByteArray before = readBytes(path);
    std::unique_ptr<TpdReportInfoList> list(TpdReportInfoList::Create(&session, path));
    EXPECT_EQ(list->Encoding(), TTextEncoding::Windows1251);
    EXPECT_EQ(list->LineBreak(), QStringLiteral("\r\n"));
    ASSERT_EQ(list->Count(), 6);
    TpdReportInfo *sales = list->FindByKod(QStringLiteral("SALES"));
    ASSERT_TRUE(sales);
    EXPECT_EQ(sales->Name(), QStringLiteral("Продажи"));
    sales->SetName(QStringLiteral("Продажи за месяц"));
    sales->Save();

    const QByteArray after = readBytes(path);
    // Splitting at the line feed leaves the carriage return on each piece, which is why the
    // expected line ends in \r.
    QList<QByteArray> a = before.split('\n');
    QList<QByteArray> b = after.split('\n');
    // Must hold before the loop, which reads both lists by the same index.
    ASSERT_EQ(a.size(), b.size());
    int changed = 0;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) != b.at(i)) {
            ++changed;
            EXPECT_EQ(b.at(i), cp1251(QStringLiteral("1\tSales\tПродажи за месяц\t\t1\t0\t\tFin\t0\tSALES\t\t0\t0\t0\t0\r")));
        }
    }
    // Exactly one: 0 would mean that the save wrote nothing, and more would mean that it touched
    // lines nobody edited.
    EXPECT_EQ(changed, 1);
    // The comment and the empty line are still there.
    EXPECT_TRUE(after.startsWith(cp1251(QStringLiteral("; Отчеты отдела продаж\r\n"))));
    EXPECT_TRUE(after.contains("\r\n\r\n"));
}

TEST_F(ReportFilesTest, CommentsEmptyLinesAndNewIdsAcrossSaves)
{
    const QString path = folder.filePath(QStringLiteral("Test.band"));
    writeBytes(path, cp1251(QStringLiteral("; группы\r\n5\tА\t0\r\n\r\n9\tБ\t1\r\n ;x\tВ\t0\r\n3\tГ\t0\r\n")));
    std::unique_ptr<TpdReportBandList> list(TpdReportBandList::Create(&session, path));
    // " ;x" is an item line (its id reads as 0).
    ASSERT_EQ(list->Count(), 4);
    EXPECT_EQ(list->Item(2)->Name(), QStringLiteral("В"));
    // The last line has the smallest id: the new one still takes the largest + 1.
    auto *fresh = static_cast<TpdReportBand *>(list->AddNew());
    fresh->SetName(QStringLiteral("Итого"));
    fresh->Save();
    EXPECT_EQ(fresh->GetID(), TObjectID::fromInt(10));
    // Saved after the new item was written, so this also shows that an edit of the first line
    // keeps the appended last line.
    list->Item(0)->SetNotVisible(1);
    list->Item(0)->Save();
    EXPECT_EQ(readBytes(path),
              cp1251(QStringLiteral("; группы\r\n5\tА\t1\r\n\r\n9\tБ\t1\r\n ;x\tВ\t0\r\n3\tГ\t0\r\n10\tИтого\t0\r\n")));
}

TEST_F(ReportFilesTest, NewFilesAreWindows1251WithCrLfAndUtf8FilesStayUtf8)
{
    const QString fresh = folder.filePath(QStringLiteral("New.band"));
    // No such file exists yet: the list opens empty, the first item gets id 1, and the save
    // creates the file.
    std::unique_ptr<TpdReportBandList> list(TpdReportBandList::Create(&session, fresh));
    auto *band = static_cast<TpdReportBand *>(list->AddNew());
    band->SetName(QStringLiteral("Итого"));
    band->Save();
    EXPECT_EQ(readBytes(fresh), cp1251(QStringLiteral("1\tИтого\t0\r\n")));

    const QString utf8 = folder.filePath(QStringLiteral("Utf8.band"));
    // Ends in a bare line feed, so the final comparison also fails if the save turns it into CR
    // LF.
    writeBytes(utf8, QStringLiteral("1\tИтого\t0\n").toUtf8());
    std::unique_ptr<TpdReportBandList> again(TpdReportBandList::Create(&session, utf8));
    EXPECT_EQ(again->Encoding(), TTextEncoding::Utf8);
    // The check mark does not exist in windows-1251, so this save can succeed only if the list
    // keeps writing UTF-8.
    again->Item(0)->SetName(QStringLiteral("Всего ✓"));
    again->Item(0)->Save();
    EXPECT_EQ(readBytes(utf8), QStringLiteral("1\tВсего ✓\t0\n").toUtf8());
}

TEST_F(ReportFilesTest, ACharacterTheCodePageCannotHoldFailsTheSaveAndLeavesTheFile)
{
    const QString path = reports + QStringLiteral("/Fin/Sales/Sales.column");
    const QByteArray before = readBytes(path);
    std::unique_ptr<TpdReportColumnList> list(TpdReportColumnList::Create(&session, path));
    ASSERT_EQ(list->Count(), 2);
    // Taken before the edit, to prove that the failed save leaves the lines held in memory
    // unchanged as well as the file.
    const QStringList lines = list->GetLines();
    list->Item(1)->SetName(QStringLiteral("Имя ✓"));
    const QString failure = failureText([&] { list->Item(1)->Save(); });
    EXPECT_EQ(failure, QStringLiteral("Ошибка записи файла ") + path
                           + QStringLiteral(": символ «✓» (U+2713) в строке 3 нельзя записать в кодировке windows-1251"));
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(list->GetLines(), lines);

    // Sorted by Num the name column comes first.
    list->SortByNum();
    EXPECT_EQ(list->Item(0)->FieldName(), QStringLiteral("NAME"));
    EXPECT_EQ(list->Item(0)->Band(), QStringLiteral("Итого"));
    EXPECT_EQ(list->Item(1)->ColumnType()->Name(), QStringLiteral("CurrencyColumn"));
}

TEST_F(ReportFilesTest, BundleEntriesAreReadAsUtf8)
{
    // Undoes the setting of SetUp for this test: the name below is a key in the bundle, not a path
    // on disk.
    SetBundleMode(true);
    ZelmarBin().Put(QStringLiteral("Test\\Bundle.band"), QStringLiteral("4\tИтого\t1\n"));
    std::unique_ptr<TpdReportBandList> list(TpdReportBandList::Create(&session, QStringLiteral("Test\\Bundle.band")));
    // The entry is emptied before the checks, so they pass only if the list took its items at
    // Create and does not go back to the entry. It also leaves no text behind for other tests.
    ZelmarBin().Put(QStringLiteral("Test\\Bundle.band"), QString());
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Item(0)->Name(), QStringLiteral("Итого"));
    EXPECT_EQ(list->Encoding(), TTextEncoding::Utf8);
}
