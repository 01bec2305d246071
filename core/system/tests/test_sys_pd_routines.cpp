// The common routines without a database: month names, the value codec, messages and questions.
#include <core/base/tests/core_test_util.h>

#include <core/system/sys_pd_routines.h>
#include <testing/zelmar_test.h>

#include <QRegularExpression>

using zelmar::testing::failureText;

// Pins down the shared helpers that need no session: month and quarter names looked up by month
// number, the text codec, and the message and question functions. The last two go through handlers
// that outlive a single test, so a test that installs one keeps the former handler and puts it
// back. Failures of the codec are compared by their exact message.
TEST(MonthNames, MonthsAndQuartersByIndex)
{
    // Slot 0 is blank so that months 1 to 12 index directly, which makes 13 entries. The asserts
    // come first because at() needs an index within the list.
    ASSERT_EQ(MonthNames().size(), 13);
    ASSERT_EQ(MonthQuarterNames().size(), 13);
    EXPECT_EQ(MonthNames().at(0), QString());
    EXPECT_EQ(MonthNames().at(1), QStringLiteral("Январь"));
    EXPECT_EQ(MonthNames().at(12), QStringLiteral("Декабрь"));
    EXPECT_EQ(MonthQuarterNames().at(0), QString());
    const struct
    {
        // Both ends of each quarter are listed, so a shifted boundary shows: month 3 is still the
        // first quarter, month 4 already the second.
        int month;
        const char *quarter;
    } cases[] = {{1, "1-й квартал"}, {3, "1-й квартал"}, {4, "2-й квартал"}, {6, "2-й квартал"},
        {7, "3-й квартал"}, {9, "3-й квартал"}, {10, "4-й квартал"}, {12, "4-й квартал"}};
    for (const auto &c : cases)
        EXPECT_EQ(MonthQuarterNames().at(c.month), QString::fromUtf8(c.quarter)) << c.month;
}

TEST(EncodeText, TwoHexDigitsPerCharacterAndBackInEitherCase)
{
    const QString five = QStringLiteral("Пароль").left(5);
    const QString encoded = EncodeText(five);
    // Five Cyrillic letters give 10 digits, one byte per letter; UTF-8 would take two bytes each
    // and give 20.
    ASSERT_EQ(encoded.size(), 10);
    EXPECT_EQ(encoded, encoded.toUpper());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{10}$")).match(encoded).hasMatch())
        << encoded.toStdString();
    EXPECT_EQ(DecodeText(encoded.toLower()), five);
    EXPECT_EQ(DecodeText(encoded), five);

    for (const QString &text : {QString(), QStringLiteral("smtp secret 123"),
             QStringLiteral("№ Ёё «x» €"), QString(40, QLatin1Char('a'))}) {
        const QString e = EncodeText(text);
        EXPECT_EQ(e.size(), text.size() * 2);
        EXPECT_EQ(DecodeText(e), text) << text.toStdString();
        // The text does not stand in its scrambled form.
        if (!text.isEmpty()) {
            // Plain hex of "a" is 61, so the forty letters must not come out as 61 repeated. The
            // empty text is left out because every string contains it.
            EXPECT_FALSE(e.contains(QString::fromLatin1(text.toLatin1().toHex().toUpper())));
        }
    }
}

TEST(EncodeText, BadInputFailsClearly)
{
    EXPECT_EQ(failureText([] { EncodeText(QStringLiteral("a中b")); }),
        QStringLiteral("Текст содержит символы, которые нельзя закодировать."));
    // One input per rule: an odd length, letters beyond F, and a blank inside a text whose length
    // of 4 is even.
    for (const QString &bad :
        {QStringLiteral("ABC"), QStringLiteral("GG00"), QStringLiteral("12 4")})
        EXPECT_EQ(
            failureText([&] { DecodeText(bad); }), QStringLiteral("Неверный закодированный текст."))
            << bad.toStdString();
}

TEST(ShowInfo, GoesToTheHandlerOrToStandardOutput)
{
    QStringList shown;
    const TShowInfoHandler old
        = SetShowInfoHandler([&shown](const QString &text) { shown << text; });
    ShowInfo(QStringLiteral("База сохранена"));
    EXPECT_EQ(shown, QStringList {QStringLiteral("База сохранена")});
    // The lambda holds a reference to the local list, so it must be replaced before the test ends.
    // With the former handler back, the text goes to standard output with a line break added.
    SetShowInfoHandler(old);

    ::testing::internal::CaptureStdout();
    ShowInfo(QStringLiteral("console line"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), std::string("console line\n"));
}

TEST(AskYesNo, WithoutHandlerTheAnswerIsNo)
{
    EXPECT_FALSE(AskYesNo(QStringLiteral("Удалить?"), TQuestionKind::Warning));
    // Starts at the other kind, so that Warning afterwards proves the handler received the
    // argument.
    TQuestionKind seen = TQuestionKind::Confirmation;
    const TAskYesNoHandler old = SetAskYesNoHandler([&seen](const QString &, TQuestionKind kind) {
        seen = kind;
        return true;
    });
    EXPECT_TRUE(AskYesNo(QStringLiteral("Удалить?"), TQuestionKind::Warning));
    EXPECT_EQ(seen, TQuestionKind::Warning);
    // Put back because the handler refers to a local variable of this test.
    SetAskYesNoHandler(old);
}
