// Password hashing of the users table.
#include "sys_password.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

namespace {

const QLatin1String Scheme("PBKDF2-SHA256");
constexpr int SaltBytes = 16;
constexpr int KeyBytes = 32;
// Stored counts above this are refused: a forged row must not stall the login.
constexpr int MaxIterations = 10000000;

// PBKDF2-HMAC-SHA256 through libcrypto, several times faster than a generic HMAC loop: the
// login pays for the full iteration count once per attempt.
QByteArray deriveKey(const QString &text, const QByteArray &salt, int iterations)
{
    const QByteArray password = FoldLatinUpper(text).toUtf8();
    QByteArray key(KeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(password.constData(), int(password.size()),
            reinterpret_cast<const unsigned char *>(salt.constData()), int(salt.size()), iterations,
            EVP_sha256(), KeyBytes, reinterpret_cast<unsigned char *>(key.data()))
        != 1) {
        // No key at all: an empty one matches no stored key, so a failure never logs anyone in.
        return QByteArray();
    }
    return key;
}

bool equalInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

int currentIterations()
{
    return qBound(1, PasswordHashIterations(), MaxIterations);
}

QString storedForm(int iterations, const QByteArray &salt, const QByteArray &key)
{
    return Scheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
        + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(key.toBase64());
}

} // namespace

int &PasswordHashIterations()
{
    static int iterations = DefaultPasswordHashIterations;
    return iterations;
}

QString FoldLatinUpper(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        if (c.unicode() >= 'a' && c.unicode() <= 'z')
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}

QString EncodePassword(const QString &text)
{
    const int iterations = currentIterations();
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), SaltBytes / 4);
    return storedForm(iterations, salt, deriveKey(text, salt, iterations));
}

QString DummyPasswordHash()
{
    // Any key serves: finding a text that derives exactly this one is as hard as inverting
    // the hash.
    static const QByteArray salt = QByteArrayLiteral("Zelmar3-no-user!");
    static const QByteArray key(KeyBytes, '\0');
    return storedForm(currentIterations(), salt, key);
}

bool VerifyPassword(const QString &text, const QString &stored)
{
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts.at(0) != Scheme)
        return false;
    bool ok = false;
    const int iterations = parts.at(1).toInt(&ok);
    if (!ok || iterations < 1 || iterations > MaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(
        parts.at(2).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(
        parts.at(3).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != KeyBytes)
        return false;
    return equalInConstantTime(deriveKey(text, salt.decoded, iterations), key.decoded);
}
