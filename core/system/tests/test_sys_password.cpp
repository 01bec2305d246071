// Password hashing: the stored form, Latin case folding, fresh salts and refused forms.
#include <core/system/sys_password.h>
#include <testing/zelmar_test.h>

namespace {

// PBKDF2-HMAC-SHA256 of "ADMIN СЕКРЕТ", salt "0123456789abcdef", 1000 iterations, as any
// standard implementation computes it.
const QString Known = QStringLiteral("PBKDF2-SHA256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$"
                                     "QTz8yVl6oRN5AvOwxG2W3mSrQPnWLwOpE1c3NUgZONM=");

class PasswordTest : public ::testing::Test
{
protected:
    void SetUp() override { PasswordHashIterations() = 1000; }
    void TearDown() override { PasswordHashIterations() = DefaultPasswordHashIterations; }
};

} // namespace

TEST_F(PasswordTest, VerifiesTheStandardDerivationWithLatinLettersFolded)
{
    EXPECT_TRUE(VerifyPassword(QStringLiteral("ADMIN СЕКРЕТ"), Known));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("admin СЕКРЕТ"), Known));
    // Only Latin letters are folded: Cyrillic case still counts.
    EXPECT_FALSE(VerifyPassword(QStringLiteral("ADMIN секрет"), Known));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("ADMIN СЕКРЕТ "), Known));
    EXPECT_EQ(FoldLatinUpper(QStringLiteral("abz АБв 1-x")), QStringLiteral("ABZ АБв 1-X"));
}

// Stored forms written by the earlier derivation (Qt's generic PBKDF2) at several counts,
// password lengths and letters: every one still verifies, and a changed text still fails.
TEST_F(PasswordTest, StoredFormsWrittenBeforeStillVerify)
{
    const struct
    {
        const char *text;
        const char *stored;
    } written[] = {
        {"ADMINISTRATOR Пароль-2024",
            "PBKDF2-SHA256$310000$nTpOrlWSmerjdVoalCIocQ==$AAtnN7GgAS6BhD3LBFLQzFYjmhEGXrZTJ2AQ6pKjclA="},
        {"Иванов qwerty",
            "PBKDF2-SHA256$1$qaRpqgsreu9iyh7Uu8z0Cw==$/QA8vuKCfp9pk5XKAvuUcIoER5TTHPllfA1aqZsJpKc="},
        {"ivanov ",
            "PBKDF2-SHA256$1000$Czsc3vZKhzseumWcqg1gdA==$9m4cjotOKXV6thkocJXEVmFxBGYccXLgc5iNrT5bQZs="},
        // longer than the hash's block: the HMAC key is hashed first
        {"PETROV длинный пароль, который длиннее шестидесяти четырёх байтов в UTF-8, ключ HMAC "
         "хешируется",
            "PBKDF2-SHA256$1000$ORHde0WXPIvCipms/6OKKA==$v9NKGw8DyojpPhuIoYMQuhECNX6YZ/meGZBicFRBKNQ="},
        {"", "PBKDF2-SHA256$2$VcK63pfP8/BR+WLoIctJ9A==$r6M6arn/ig54H5CtA3JryklbckXP6jFQjhSrjgUA+9s="},
    };
    for (const auto &w : written) {
        const QString text = QString::fromUtf8(w.text);
        const QString stored = QString::fromLatin1(w.stored);
        EXPECT_TRUE(VerifyPassword(text, stored)) << w.stored;
        EXPECT_FALSE(VerifyPassword(text + u'x', stored)) << w.stored;
    }
}

// A failed login with no such user is checked against the dummy form at the full count, as
// long as a real user's check, and never matches.
TEST_F(PasswordTest, TheDummyFormTakesTheCurrentCountAndMatchesNothing)
{
    PasswordHashIterations() = DefaultPasswordHashIterations;
    const QString dummy = DummyPasswordHash();
    EXPECT_TRUE(dummy.startsWith(QLatin1String("PBKDF2-SHA256$310000$")));
    EXPECT_FALSE(VerifyPassword(QString(), dummy));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("NOBODY x"), dummy));
}

TEST_F(PasswordTest, EveryEncodingHasItsOwnSaltAndStatesItsCount)
{
    const QString text = QStringLiteral("IVANOV qwerty");
    const QString a = EncodePassword(text);
    const QString b = EncodePassword(text);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QLatin1String("PBKDF2-SHA256$1000$")));
    EXPECT_FALSE(a.contains(QLatin1String("qwerty"), Qt::CaseInsensitive));
    EXPECT_TRUE(VerifyPassword(text, a));
    EXPECT_TRUE(VerifyPassword(QStringLiteral("ivanov QWERTY"), b));
    EXPECT_FALSE(VerifyPassword(QStringLiteral("IVANOV qwertz"), a));
    // A changed setting does not touch stored forms: they carry their own count.
    PasswordHashIterations() = 2000;
    EXPECT_TRUE(VerifyPassword(text, a));
}

TEST_F(PasswordTest, RefusesStoredFormsOfAnyOtherKind)
{
    const QString text = QStringLiteral("ADMIN СЕКРЕТ");
    const QStringList forged {
        QString(),
        text,
        QStringLiteral("41444D494E20"), // a hexadecimal scramble of the text
        QStringLiteral("PBKDF2-SHA1$1000$MDEyMzQ1Njc4OWFiY2RlZg==$"
                       "QTz8yVl6oRN5AvOwxG2W3mSrQPnWLwOpE1c3NUgZONM="),
        QStringLiteral("PBKDF2-SHA256$0$MDEyMzQ1Njc4OWFiY2RlZg==$"
                       "QTz8yVl6oRN5AvOwxG2W3mSrQPnWLwOpE1c3NUgZONM="),
        QStringLiteral("PBKDF2-SHA256$999999999$MDEyMzQ1Njc4OWFiY2RlZg==$"
                       "QTz8yVl6oRN5AvOwxG2W3mSrQPnWLwOpE1c3NUgZONM="),
        QStringLiteral("PBKDF2-SHA256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$QTz8yVl6oRN5"),
        QStringLiteral("PBKDF2-SHA256$1000$!!$QTz8yVl6oRN5AvOwxG2W3mSrQPnWLwOpE1c3NUgZONM="),
        QStringLiteral("PBKDF2-SHA256$1000$MDEyMzQ1Njc4OWFiY2RlZg==$"
                       "QTz8yVl6oRN5AvOwxG2W3mSrQPnWLwOpE1c3NUgZONM=$x"),
    };
    for (const QString &stored : forged)
        EXPECT_FALSE(VerifyPassword(text, stored)) << stored.toStdString();
}

TEST_F(PasswordTest, TheDefaultCountIsTheProductionOne)
{
    PasswordHashIterations() = DefaultPasswordHashIterations;
    EXPECT_EQ(DefaultPasswordHashIterations, 310000);
    EXPECT_TRUE(
        EncodePassword(QStringLiteral("A b")).startsWith(QLatin1String("PBKDF2-SHA256$310000$")));
}
