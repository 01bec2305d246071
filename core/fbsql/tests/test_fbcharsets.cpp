// Texts through connections in single-byte character sets: the bytes the server stores, the
// texts read back, and the characters a set cannot hold.
#include <core/fbsql/fbdriver.h>

#include "testdata.h"

#include <testing/fbtestdb.h>
#include <testing/zelmar_test.h>

#include <QSqlError>
#include <QSqlQuery>
#include <QStringDecoder>

using zelmar::testing::FbTestDb;
using namespace fbsqltest;

namespace {

// Windows-1251 from 0x80 on, as the code page defines it; 0 for 0x98, which it leaves undefined.
constexpr char16_t Win1251High[128] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F, // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7, // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, // B8
    // C0-FF: А-я
};

// The Unicode value of one Windows-1251 byte, kept apart from the driver's own conversion so that
// the tests have an independent reference. Bytes from 0xC0 follow the Unicode order without gaps:
// 0xC0 gives U+0410 and 0xFF gives U+044F. That branch must come before the table lookup, because
// the table's last 64 entries are not filled in and hold 0.
char16_t win1251Unit(int byte)
{
    if (byte < 0x80)
        return char16_t(byte);
    if (byte >= 0xC0)
        return char16_t(0x0410 + byte - 0xC0);
    return Win1251High[byte - 0x80];
}

// The Windows-1251 bytes of a text whose every character the code page has.
QByteArray win1251Bytes(const QString &text)
{
    QByteArray bytes;
    for (QChar c : text) {
        // Searches the bytes upwards for the one that maps to the character: U+041F is found at
        // 0xCF. A character without a byte leaves b at 256, which fails the test but does not stop
        // it.
        int b = 0;
        while (b < 256 && win1251Unit(b) != c.unicode())
            ++b;
        EXPECT_LT(b, 256) << "not in Windows-1251: U+" << std::hex << int(c.unicode());
        bytes.append(char(b));
    }
    return bytes;
}

// The characters of the bytes from..to that the code page defines.
QString win1251Range(int from, int to)
{
    QString s;
    for (int b = from; b <= to; ++b) {
        // The 0 of an undefined byte would otherwise enter the text as U+0000. 0x80 to 0xBF
        // therefore gives 63 characters, not 64.
        if (win1251Unit(b) != 0)
            s.append(QChar(win1251Unit(b)));
    }
    return s;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class FbCharsetTest : public EmbeddedDbTest
{
};

// Writes each text through a WIN1251 connection, then reads it back three ways: through the same
// connection, as raw bytes, and through a second connection opened without that setting. A wrong
// conversion that cancels itself out on the way back still shows in the last two.
TEST_F(FbCharsetTest, Win1251TextsAreStoredAsTheirBytesAndReadBack)
{
    const QString texts[] = {
        QStringLiteral("Пассажир номер 5"),
        QStringLiteral("Booking AB-123, seat 12C"),
        QStringLiteral("Рейс Минск — Москва, «эконом» №7: 150 € ± 5‰"),
        QStringLiteral(""),
        QStringLiteral("Ёжик и ёлка: ЁЁёё"),
        win1251Range(0x80, 0xBF),
        win1251Range(0xC0, 0xFF),
        win1251Range(0x20, 0x7E),
    };
    QSqlDatabase db = open(QStringLiteral("CHARSET=WIN1251"));
    QSqlQuery insert(db);
    ASSERT_TRUE(insert.prepare(QStringLiteral("insert into vals (id, vw, bt) values (?, ?, ?)")));
    int id = 0;
    for (const QString &text : texts) {
        insert.addBindValue(++id);
        insert.addBindValue(text);
        insert.addBindValue(text);
        ASSERT_TRUE(insert.exec()) << id << ": " << insert.lastError().text().toStdString();
    }

    // The cast to octets makes the server hand over the stored bytes without converting them to
    // the connection's character set.
    const QString select = QStringLiteral(
        "select vw, bt, cast(vw as varchar(100) character set octets) from vals where id = ?");
    // The second connection can see the rows because no transaction was opened, so each insert was
    // committed by itself.
    QSqlDatabase utf8 = open();
    QSqlQuery inSet(db);
    QSqlQuery inUtf8(utf8);
    ASSERT_TRUE(inSet.prepare(select));
    ASSERT_TRUE(inUtf8.prepare(select));
    // Ids were given in array order from 1, so counting again from 0 pairs each row with its text.
    id = 0;
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        ++id;
        inSet.addBindValue(id);
        ASSERT_TRUE(inSet.exec() && inSet.next()) << inSet.lastError().text().toStdString();
        EXPECT_EQ(inSet.value(0), QVariant(text));
        EXPECT_EQ(inSet.value(1), QVariant(text));
        // Both sides are compared as hex, so a failure prints readable bytes.
        EXPECT_EQ(inSet.value(2).toByteArray().toHex(), win1251Bytes(text).toHex());
        // The server's own reading of the stored bytes gives the same text.
        inUtf8.addBindValue(id);
        ASSERT_TRUE(inUtf8.exec() && inUtf8.next()) << inUtf8.lastError().text().toStdString();
        EXPECT_EQ(inUtf8.value(0), QVariant(text));
        EXPECT_EQ(inUtf8.value(1), QVariant(text));
    }
}

// Byte 0x98 has no character in the code page, so the expected text is whatever Qt's converter
// makes of it and not a fixed value. Reading must give that character, and writing it must give
// the same byte again.
TEST_F(FbCharsetTest, TheByteWin1251LeavesUndefinedReadsAndWritesAsTheConverterHasIt)
{
    const QString expected = QStringDecoder("windows-1251", QStringConverter::Flag::Stateless)
                                 .decode(QByteArray("\x98"));
    // One byte must become one character, since the test stores the result and casts it to
    // varchar(1).
    ASSERT_EQ(expected.size(), 1);
    QSqlDatabase db = open(QStringLiteral("CHARSET=WIN1251"));
    QSqlQuery q(db);
    // Going through octets puts the raw byte into a win1251 value, so this first half checks
    // reading without depending on the driver's writing.
    ASSERT_TRUE(q.exec(QStringLiteral("select cast(cast(x'98' as varchar(1) character set octets)"
                                      " as varchar(1) character set win1251) from rdb$database"))
        && q.next())
        << q.lastError().text().toStdString();
    EXPECT_EQ(q.value(0), QVariant(expected));

    ASSERT_TRUE(q.prepare(QStringLiteral("insert into vals (id, vw) values (1, ?)")));
    q.addBindValue(expected);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("select vw, cast(vw as varchar(1) character set octets)"
                                      " from vals"))
        && q.next());
    EXPECT_EQ(q.value(0), QVariant(expected));
    EXPECT_EQ(q.value(1), QVariant(QByteArray("\x98")));
}

// Covers letters missing from the code page, characters outside it altogether, surrogate pairs,
// lone surrogates in the middle and at the end, and the replacement character itself. The driver
// has to report an error and must not store a substitute.
TEST_F(FbCharsetTest, TextWithACharacterWin1251LacksIsRefused)
{
    const QString texts[] = {
        QStringLiteral("Straße"),
        QStringLiteral("Пассажир ä"),
        QStringLiteral("日本"),
        QStringLiteral("smile 😀"),
        QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y"),
        QStringLiteral("x") + QChar(0xDC00),
        QString(QChar(0xD83D)),
        QString(QChar(QChar::ReplacementCharacter)),
    };
    QSqlDatabase db = open(QStringLiteral("CHARSET=WIN1251"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into vals (id, vw) values (?, ?)")));
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        // Each round can use id 1 again because no row is ever stored.
        q.addBindValue(1);
        q.addBindValue(text);
        // Binding accepts the text; the refusal comes from exec. The loop also shows that the
        // prepared statement can still be used after a refusal.
        EXPECT_FALSE(q.exec());
        EXPECT_EQ(q.lastError().databaseText(),
            QStringLiteral("Parameter 2 has characters that the connection character set WIN1251 "
                           "cannot hold"));
        EXPECT_EQ(q.lastError().type(), QSqlError::StatementError);
    }
    // The statement text is converted in the same way.
    QSqlQuery s(db);
    // Here prepare itself fails, because the text has to be converted before the server can parse
    // it.
    EXPECT_FALSE(s.prepare(QStringLiteral("select 'Straße' from rdb$database")));
    EXPECT_EQ(s.lastError().databaseText(),
        QStringLiteral("The statement has characters that the connection character set WIN1251 "
                       "cannot hold"));
    // No refused insert left a row behind, not even one with a shortened or altered text.
    EXPECT_EQ(scalar(db, QStringLiteral("select count(*) from vals")), 0);
}

// KOI8-R orders its letters differently from Windows-1251: the first letter is 0xF0 here and 0xCF
// there. The fixed bytes therefore show that the connection's own character set is used and not
// just some Cyrillic one.
TEST_F(FbCharsetTest, Koi8rConnectionWritesAndReadsItsOwnBytes)
{
    const QString text = QStringLiteral("Привет, мир! Ёё");
    const QByteArray koi8r("\xF0\xD2\xC9\xD7\xC5\xD4\x2C\x20\xCD\xC9\xD2\x21\x20\xB3\xA3");
    QSqlDatabase db = open(QStringLiteral("CHARSET=KOI8R"));
    QSqlQuery q(db);
    ASSERT_TRUE(
        q.prepare(QStringLiteral("select cast(cast(? as varchar(30) character set koi8r)"
                                 " as varchar(30) character set octets) from rdb$database")));
    q.addBindValue(text);
    ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
    EXPECT_EQ(q.value(0).toByteArray().toHex(), koi8r.toHex());

    ASSERT_TRUE(q.prepare(QStringLiteral("insert into vals (id, vw) values (1, ?)")));
    q.addBindValue(text);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec(QStringLiteral("select vw from vals")) && q.next());
    EXPECT_EQ(q.value(0), QVariant(text));
    // A connection with the default settings compares the stored text with a literal, so the
    // server must have understood the bytes as the same characters.
    EXPECT_EQ(
        scalar(open(), QStringLiteral("select count(*) from vals where vw = 'Привет, мир! Ёё'")),
        1);

    // KOI8-R has no euro sign, though Windows-1251 has one at 0x88. The id is written into the
    // statement, so the text is parameter 1 in the message.
    ASSERT_TRUE(q.prepare(QStringLiteral("insert into vals (id, vw) values (2, ?)")));
    q.addBindValue(QStringLiteral("150 €"));
    EXPECT_FALSE(q.exec());
    EXPECT_EQ(q.lastError().databaseText(),
        QStringLiteral("Parameter 1 has characters that the connection character set KOI8R "
                       "cannot hold"));
}

// The texts cover UTF-8 sequences of one to four bytes. The "edges" text sits on the borders:
// U+007F and U+0080, U+07FF and U+0800, both sides of the surrogate range, and noncharacters such
// as U+FDD0 and U+FFFF.
TEST_F(FbCharsetTest, Utf8TextsReadAsQtsDecoderReadsThem)
{
    // The driver decodes plain UTF-8 itself and leaves the rest to Qt's decoder: either way
    // each text reads as that decoder reads its bytes.
    const QString texts[] = {
        QStringLiteral("Пассажир номер 5"),
        QStringLiteral("Рейс Минск — Москва, место 17"),
        QStringLiteral("150 € № 7 ‰ ± «эконом» ÄÖü"),
        QStringLiteral("日本語のテキスト"),
        QStringLiteral("smile 😀 and 𝄞 clef"),
        QString(QChar(0xFEFF)) + QStringLiteral("starts with a byte-order mark"),
        QStringLiteral("edges ") + QChar(0x7F) + QChar(0x80) + QChar(0x7FF) + QChar(0x800) + QChar(0xD7FF)
            + QChar(0xE000) + QChar(0xFDCF) + QChar(0xFDD0) + QChar(0xFDEF) + QChar(0xFDF0) + QChar(0xFFFD)
            + QChar(0xFFFE) + QChar(0xFFFF),
        QStringLiteral("plain ASCII"),
    };
    QSqlDatabase db = open();
    QSqlQuery q(db);
    // The bytes are bound as octets and only then labelled as utf8, so what comes back is exactly
    // what was sent and only the driver's decoding is tested.
    ASSERT_TRUE(q.prepare(QStringLiteral("select cast(cast(? as varchar(200) character set octets)"
                                         " as varchar(200) character set utf8) from rdb$database")));
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QByteArray bytes = text.toUtf8();
        q.addBindValue(bytes);
        ASSERT_TRUE(q.exec() && q.next()) << q.lastError().text().toStdString();
        // Without ConvertInitialBom the decoder would drop a leading U+FEFF, and the byte-order
        // mark text would lose its first character.
        QStringDecoder decoder(QStringDecoder::Utf8,
            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString expected = decoder.decode(bytes);
        EXPECT_EQ(q.value(0), QVariant(expected));
        // Checks against the source text too, so an error shared by the driver and the decoder
        // cannot pass.
        EXPECT_EQ(q.value(0).toString(), text);
    }
}

} // namespace
