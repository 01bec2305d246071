// Plain-text printing: the printer is found by name, long texts take pages, the selected printer
// stays.
#include <core/base/tests/core_test_util.h>

#include <core/print/sys_common_print.h>
#include <core/system/sys_common.h>
#include <testing/zelmar_test.h>

#include <QFile>
#include <QRegularExpression>

using zelmar::testing::failureText;
using zelmar::testing::TempFolder;

namespace {

// Tests plain-text printing through a PDF printer, so that the result can be read back from the
// file it writes. The fixture ties the PDF printer to a file in a temporary folder and selects a
// printer of another name, which shows whether printing disturbs the selection. The page count is
// -1 for a missing file or one that is not a PDF, so a check for one page also proves that the
// file was written.
int pdfPages(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QString text = QString::fromLatin1(f.readAll());
    if (!text.startsWith(QLatin1String("%PDF")))
        return -1;
    // The class [^s] keeps the page tree out of the count: "/Type /Pages" does not match, "/Type
    // /Page" followed by another character does.
    return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
}

class PrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pdf = tmp.filePath(QStringLiteral("receipt.pdf"));
        SetPdfPrinter(QStringLiteral("Касса PDF"), pdf);
        SetCurrentPrinter(QStringLiteral("Принтер по умолчанию"));
    }
    // The map of PDF printers outlives the test, so the entry has to go.
    void TearDown() override { RemovePdfPrinter(QStringLiteral("Касса PDF")); }
    TempFolder tmp;
    QString pdf;
};

} // namespace

TEST_F(PrintTest, AnUnknownPrinterFailsAndTheSelectedPrinterStays)
{
    EXPECT_EQ(
        failureText([] { PrintPlainText(QStringLiteral("Нет такого"), QStringLiteral("text")); }),
        QStringLiteral("Ошибка печати. Не найден принтер Нет такого"));
    EXPECT_EQ(CurrentPrinter(), QStringLiteral("Принтер по умолчанию"));
    // The name is looked up before a device is opened, so the failure creates no file.
    EXPECT_FALSE(QFile::exists(pdf));
}

TEST_F(PrintTest, APdfPrinterWritesAsManyPagesAsTheTextTakes)
{
    EXPECT_TRUE(PrinterNames().contains(QStringLiteral("Касса PDF")));
    PrintPlainText(QStringLiteral("касса pdf"), QStringLiteral("ЧЕК № 1\nИтого: 10.00"));
    EXPECT_EQ(pdfPages(pdf), 1);
    EXPECT_EQ(CurrentPrinter(), QStringLiteral("Принтер по умолчанию"));

    QStringList lines;
    for (int i = 1; i <= 200; ++i)
        lines << QStringLiteral("Строка %1 ").arg(i) + QString(150, QLatin1Char('x'));
    PrintPlainText(QStringLiteral("Касса PDF"), lines.join(QLatin1Char('\n')));
    // A lower bound, since the exact count depends on the page size and the font of the system.
    EXPECT_GE(pdfPages(pdf), 4);
    EXPECT_EQ(CurrentPrinter(), QStringLiteral("Принтер по умолчанию"));
}

// The GUI-free layers print through the hook: nothing installed fails clearly, the print
// library's printer prints.
TEST_F(PrintTest, TheSystemLayersPrintThroughTheInstalledPrinter)
{
    // The handler is shared by the whole process, so the old one is kept here and put back at the
    // end.
    const TPlainTextPrintHandler old = SetPlainTextPrintHandler(nullptr);
    EXPECT_EQ(failureText([] { PrintTextOnPrinter(QStringLiteral("Касса PDF"), QStringLiteral("чек")); }),
              QStringLiteral("Ошибка печати. Принтер Касса PDF недоступен"));
    RegisterPlainTextPrinting();
    PrintTextOnPrinter(QStringLiteral("Касса PDF"), QStringLiteral("чек"));
    EXPECT_EQ(pdfPages(pdf), 1);
    SetPlainTextPrintHandler(old);
}
