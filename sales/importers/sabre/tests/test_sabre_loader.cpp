// The recognition of Sabre ticket images by the marker table, and the reading of marker tables
// and layout files: matching, the old table, a given layout, refused and read-only tables.
#include "sabre_tables.h"

#include <sales/importers/sabre/scs_sabre_loader.h>
#include <sales/importers/sabre/scs_sabre_ticket.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>

#include <testing/zelmar_test.h>

#include <QDir>
#include <QFile>

using namespace zelmar::testing;

namespace sabre_loader_test {

// Recognises test images against marker tables written afresh by the tests, and checks which code
// comes back, which layout was read and which file an error names. SetUp of the base writes a good
// set of tables; a test then replaces or removes a file before calling recognize(), which leaves
// the layout it read in the member for later checks. Failures are compared by message, since the
// path in it tells whether the marker table or the layout was refused.
class SabreLoader : public SabreTest
{
protected:
    QString marker() const { return tablesFolder() + QStringLiteral("/SabreMarker.binarray"); }
    QString layoutPath() const { return tablesFolder() + QStringLiteral("/sabre.binarray"); }
    // Passes the image's lines straight to the loader, with no sale parsed; an empty layoutFile
    // means the kind is looked up in the marker table.
    int recognize(const SabreImage &image, const QString &layoutFile = QString(), bool old = false)
    {
        TTicketBlank blank;
        blank.Lines = image.lines();
        return TSabreLoader::Recognize(layout, blank, layoutFile, old);
    }
    QString recognizeError(const SabreImage &image, const QString &layoutFile = QString(), bool old = false)
    {
        try {
            recognize(image, layoutFile, old);
        } catch (const EFWError &e) {
            return e.message();
        }
        return QString();
    }
    static SabreKind kind(const QString &text, int code, qint32 line = 0)
    {
        // The arguments come as text, code, line, but the struct wants line before code. The path
        // has a forward slash where WriteSabreTables uses a backslash, so both spellings get read.
        return {QStringLiteral("tickets/sabre.binarray"), text, line, code};
    }
    TSabreLayout layout;
};

TEST_F(SabreLoader, anEmptyMarkerMatchesEveryImageAndTheEntriesAfterItAreNotTried)
{
    // KIND0 would match too and give 0; the answer 5 shows that the first matching entry decides.
    WriteBytes(marker(), MarkerTableBytes({kind(QString(), 5), kind(QStringLiteral("KIND0"), 0)}));
    EXPECT_EQ(recognize(SabreImage(0)), 5);
    // the layout was read: the ticket number at line 0, column 10, 12 characters
    EXPECT_EQ(layout[185].Line, 0);
    EXPECT_EQ(layout[185].Col, 10);
    EXPECT_EQ(layout[185].Len, 12);
    // Field 191 is not in the test layout, so its twelve bytes in the file are zeros.
    EXPECT_EQ(layout[191].Line, 0);
    EXPECT_EQ(layout[191].Len, 0);
}

TEST_F(SabreLoader, anAllZeroEntryMatchesAndNamesTheProgramFolderAsItsLayout)
{
    // With no kinds and no padding the whole record is zeros. The empty marker matches, and the
    // empty layout name leaves the program folder and a slash, which cannot be opened as a file.
    WriteBytes(marker(), MarkerTableBytes({}, false));
    EXPECT_EQ(recognizeError(SabreImage(0)), QStringLiteral("Невозможно открыть файл ") + ProgramFolder() + u'/');
}

TEST_F(SabreLoader, aMarkerOnAnotherLineGivesCodeSevenAndTheParseRefusesTheImage)
{
    WriteBytes(marker(), MarkerTableBytes({kind(QStringLiteral("KIND0"), 0, 1)}));
    EXPECT_EQ(recognize(SabreImage(0)), SabreCodeUnknown);
    EXPECT_EQ(parseError(SabreImage(0)), QStringLiteral("Тип загружаемого бланка не опознан."));
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
}

TEST_F(SabreLoader, markersMatchInAnyCaseOnBothSides)
{
    // The marker is in lower case and the first image in upper case. Raising the marker alone to
    // upper case would pass that check but fail the second one, where the image's line is in lower
    // case as well.
    WriteBytes(marker(), MarkerTableBytes({kind(QStringLiteral("kind6"), 6)}));
    SabreImage image(6);
    EXPECT_EQ(recognize(image), 6);
    // the image's line in lower case
    TTicketBlank blank;
    blank.Lines = image.lines();
    blank.Lines[0] = blank.Lines[0].toLower();
    EXPECT_EQ(TSabreLoader::Recognize(layout, blank, QString(), false), 6);
}

TEST_F(SabreLoader, aGivenLayoutGivesCodeEightWithoutTheMarkerTable)
{
    // Without the file, a call that still looked for the marker table would fail; the last check
    // below shows that it does when no layout is given.
    QFile::remove(marker());
    EXPECT_EQ(recognize(SabreImage(0), QStringLiteral("tickets\\SabreRefund2.binarray")), SabreCodeGivenLayout);
    EXPECT_EQ(layout[182].Line, 17);
    EXPECT_EQ(recognizeError(SabreImage(0)), QStringLiteral("Невозможно открыть файл ") + marker());
}

TEST_F(SabreLoader, theOldBlankSettingReadsTheOldTable)
{
    // Empty markers match whatever the image holds, so the codes 3 and 5 tell which of the two
    // tables was read.
    WriteBytes(tablesFolder() + QStringLiteral("/SabreMarkerOld.binarray"), MarkerTableBytes({kind(QString(), 3)}));
    WriteBytes(marker(), MarkerTableBytes({kind(QString(), 5)}));
    EXPECT_EQ(recognize(SabreImage(0), QString(), true), 3);
    EXPECT_EQ(recognize(SabreImage(0), QString(), false), 5);
    // the parse takes the table of IS_OLD_BLANK; old blanks are found by their blank number, which
    // this image's caller gave none of
    SetConstValue(session, QStringLiteral("IS_OLD_BLANK"), QStringLiteral("-1"));
    EXPECT_EQ(parseError(SabreImage(0)), QStringLiteral("Неправильный номер билета"));
    // The code was set before the parse failed, which shows that the old table was used.
    EXPECT_EQ(code, 3);
}

TEST_F(SabreLoader, tablesThatWouldReadAnotherFieldOrAreShortAreRefused)
{
    QByteArray longMarker = MarkerTableBytes({kind(QStringLiteral("KIND0"), 0)});
    // Byte 256 is the length of the first entry's marker. The field has room for 103 characters,
    // so 200 would run on into the line number and beyond.
    longMarker[256] = char(200);
    QByteArray negativeLine = MarkerTableBytes({kind(QStringLiteral("KIND0"), 0, -1)});
    QMap<int, TSabreLayoutEntry> negativeLength = SabreTestLayout();
    negativeLength[9].Len = -5;
    QMap<int, TSabreLayoutEntry> negativeColumn = SabreTestLayout();
    negativeColumn[182].Col = -1;
    QMap<int, TSabreLayoutEntry> negativeRow = SabreTestLayout();
    // Field 200 is not part of the test layout: the check covers entries the images do not use.
    negativeRow[200] = {-3, 1, 1};
    const QByteArray goodTable = MarkerTableBytes({kind(QStringLiteral("KIND0"), 0)});
    const QByteArray goodLayout = LayoutBytes(SabreTestLayout());
    const struct
    {
        const char *name;
        QByteArray table, layout;
        bool layoutRefused;
    } cases[] = {
        {"a table one byte short", goodTable.left(SabreMarkerRecordSize - 1), goodLayout, false},
        {"a marker length of 200", longMarker, goodLayout, false},
        {"a negative marker line", negativeLine, goodLayout, false},
        {"a layout one byte short", goodTable, goodLayout.left(SabreLayoutRecordSize - 1), true},
        {"a negative length", goodTable, LayoutBytes(negativeLength), true},
        {"a negative column", goodTable, LayoutBytes(negativeColumn), true},
        {"a negative line", goodTable, LayoutBytes(negativeRow), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both files are written for every case, so the damage of one case does not reach the
        // next.
        WriteBytes(marker(), c.table);
        WriteBytes(layoutPath(), c.layout);
        EXPECT_EQ(recognizeError(SabreImage(0)), QStringLiteral("Невозможно открыть файл ") + (c.layoutRefused ? layoutPath() : marker()));
    }
    // a table longer than its record is read by its first record
    WriteBytes(marker(), goodTable + QByteArray(10, 'x'));
    // The last case left a refused layout behind, so a good one is needed again.
    WriteBytes(layoutPath(), goodLayout);
    EXPECT_EQ(recognize(SabreImage(0)), 0);
}

TEST_F(SabreLoader, aReadOnlyTableIsReadAndNothingIsLeftBesideIt)
{
    WriteBytes(marker(), MarkerTableBytes({kind(QStringLiteral("KIND2"), 2)}));
    for (const QString &path : {marker(), layoutPath()})
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // Hidden and system files are listed too, so a temporary or lock file beside the tables would
    // show up.
    const QStringList before = QDir(tablesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    EXPECT_EQ(recognize(SabreImage(2)), 2);
    EXPECT_EQ(layout[9].Col, 30);
    EXPECT_EQ(QDir(tablesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
    // a failed read leaves nothing either
    EXPECT_EQ(recognize(SabreImage(0)), SabreCodeUnknown);
    EXPECT_EQ(QDir(tablesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System), before);
}

TEST_F(SabreLoader, aClearedTableKeepsItsBlankCodesAndTheOptionByteLosesItsTopBit)
{
    TSabreMarkerTable table;
    // Entries 0 and 20 are the first and last of the 21, so a clear that stops short at either end
    // is noticed. Here 4 is the line and 6 the blank code.
    table[0] = {QStringLiteral("tickets/a.binarray"), QStringLiteral("KIND"), 4, 6};
    table[20] = {QStringLiteral("b"), QStringLiteral("M"), 2, 1};
    ClearMarkerTable(table);
    EXPECT_TRUE(table[0].LayoutFile.isEmpty());
    EXPECT_TRUE(table[0].Marker.isEmpty());
    EXPECT_EQ(table[0].Line, 0);
    EXPECT_EQ(table[0].BlankCode, 6);
    EXPECT_EQ(table[20].BlankCode, 1);
    EXPECT_EQ(ByteToNsiOptions(0xFF), 0x7F);
    // 0x83 is 0x80 + 0x03; dropping the top bit leaves 3.
    EXPECT_EQ(ByteToNsiOptions(0x83), 0x03);
    EXPECT_EQ(ByteToNsiOptions(4), 4);
}

} // namespace sabre_loader_test
