// The secrets store: AES-256-GCM through libcrypto, the key in the installation's key file.
#include "sys_secrets.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace {

// Turns texts into prefixed base64 values and back with one key that is read from its file anew on
// each call, not cached. EncryptSecret may create that file; DecryptSecret only reads it. Both
// rely on the same byte layout, nonce, ciphertext, tag, and on the sizes below, so changing any of
// these makes stored values unreadable. The folder set by SetSecretsKeyFolder is shared by the
// whole process and takes effect from the next call. Failures are thrown as EFWError.
const QLatin1String Prefix("enc1:");
const QLatin1String BoundPrefix("enc2:");
const QLatin1String KeyFileName("zelmar3x.key");
const QLatin1String KeyEntry("Secrets/Key");
constexpr int KeySize = 32;
constexpr int NonceSize = 12;
constexpr int TagSize = 16;

QString &keyFolder()
{
    // A local static is built on first use, so the folder can be set even while other static
    // objects are being initialised.
    static QString folder;
    return folder;
}

// Key bytes wiped when they go out of use.
struct KeyBytes
{
    QByteArray bytes;
    ~KeyBytes()
    {
        if (!bytes.isEmpty())
            OPENSSL_cleanse(bytes.data(), size_t(bytes.size()));
    }
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext newContext()
{
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx)
        throw EFWError(QStringLiteral("Шифрование недоступно: не удалось подготовить шифр."));
    return ctx;
}

// The key of an existing key file.
void readKey(const QString &path, KeyBytes &key)
{
    // Checked before QSettings opens the file, so that a file without read permission is reported
    // as such and not as damaged.
    if (!QFileInfo(path).isReadable())
        throw EFWError(QStringLiteral("Не удалось прочитать файл ключа шифрования %1.").arg(path));
    QSettings ini(path, QSettings::IniFormat);
    const QByteArray hex = ini.value(KeyEntry).toString().toLatin1();
    key.bytes = QByteArray::fromHex(hex);
    // Both lengths are needed because fromHex skips characters that are not hex digits: 64
    // characters with two bad ones decode to 31 bytes, and 66 characters with two blanks decode to
    // a full 32.
    if (ini.status() != QSettings::NoError || hex.size() != 2 * KeySize || key.bytes.size() != KeySize)
        throw EFWError(QStringLiteral("Файл ключа шифрования %1 повреждён: ключа в нём нет.").arg(path));
}

// Makes the key file with a new random key. It is written under a name of its own with mode
// 0600 from the start and then renamed, so that no one else can read it at any moment and a
// failed write leaves no half file; a key file made meanwhile by another process is kept.
void makeKey(const QString &path)
{
    // Returns the exception instead of throwing it, so each throw stays visible at its place.
    const auto fail = [&path](const QString &reason) {
        return EFWError(QStringLiteral("Не удалось создать файл ключа шифрования %1: %2. Секрет не сохранён.")
                            .arg(path, reason));
    };
    KeyBytes key;
    key.bytes.resize(KeySize);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(key.bytes.data()), KeySize) != 1)
        throw fail(QStringLiteral("нет источника случайных чисел"));
    QByteArray tag(4, '\0');
    RAND_bytes(reinterpret_cast<unsigned char *>(tag.data()), int(tag.size()));
    // The four random bytes become eight hex digits in the name, which keeps processes that make
    // the key at the same time apart. NewOnly makes the open fail if the name is taken.
    QFile file(path + QLatin1Char('.') + QString::fromLatin1(tag.toHex()) + QStringLiteral(".new"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw fail(file.errorString());
    QByteArray text = "[Secrets]\nKey=" + key.bytes.toHex() + "\n";
    // A short write counts as a failure, and flush brings out write errors while the file still
    // has its temporary name.
    const bool written = file.write(text) == text.size() && file.flush();
    // Comes before the error check so that the key text is wiped on the failure path too.
    OPENSSL_cleanse(text.data(), size_t(text.size()));
    file.close();
    if (!written || file.error() != QFileDevice::NoError) {
        // Taken before remove, which can reset the error text.
        const QString reason = file.errorString();
        file.remove();
        throw fail(reason);
    }
    // QFile::rename does not overwrite. If another process has put its key file there first, the
    // rename fails, this key is dropped and the existing file counts as success.
    if (!file.rename(path)) {
        const QString reason = file.errorString();
        file.remove();
        if (!QFileInfo::exists(path))
            throw fail(reason);
    }
}

void loadKey(KeyBytes &key, bool create)
{
    const QString path = SecretsKeyFile();
    if (!QFileInfo::exists(path)) {
        if (!create)
            throw EFWError(QStringLiteral("Нет файла ключа шифрования %1: секрет не прочитать.").arg(path));
        makeKey(path);
    }
    // The key is read back even after makeKey, because the file may hold the key of another
    // process that was faster.
    readKey(path, key);
}

const unsigned char *bytes(const QByteArray &a)
{
    return reinterpret_cast<const unsigned char *>(a.constData());
}

unsigned char *bytes(QByteArray &a)
{
    return reinterpret_cast<unsigned char *>(a.data());
}

} // namespace

void SetSecretsKeyFolder(const QString &folder)
{
    keyFolder() = folder;
}

QString SecretsKeyFile()
{
    const QString folder = keyFolder().isEmpty() ? ProgramFolder() : keyFolder();
    return QDir(folder).filePath(KeyFileName);
}

bool IsEncryptedSecret(const QString &stored)
{
    return stored.startsWith(Prefix) || stored.startsWith(BoundPrefix);
}

int SecretPlainLimit(int storedChars)
{
    // Base64 turns 3 bytes into 4 characters, and only whole groups count. For 255 characters: 250
    // / 4 = 62 groups, 186 bytes, less 28 for nonce and tag gives 158. Limits too small for any
    // text give 0.
    return std::max(0, (storedChars - int(Prefix.size())) / 4 * 3 - NonceSize - TagSize);
}

QString EncryptSecret(const QString &plain, const QString &context)
{
    // Returns before loadKey, so saving an empty secret never creates a key file.
    if (plain.isEmpty())
        return QString();
    KeyBytes key;
    loadKey(key, true);
    const QByteArray text = plain.toUtf8();
    // One buffer takes all three parts: a 6-byte text gives 12 + 6 + 16 = 34 bytes, which is 48
    // base64 characters and 53 with the prefix.
    QByteArray out(NonceSize + text.size() + TagSize, '\0');
    if (RAND_bytes(bytes(out), NonceSize) != 1)
        throw EFWError(QStringLiteral("Шифрование недоступно: нет источника случайных чисел. Секрет не сохранён."));
    CipherContext ctx = newContext();
    int length = 0;
    int tail = 0;
    int aadLength = 0;
    const QByteArray aad = context.toUtf8();
    unsigned char *cipher = bytes(out) + NonceSize;
    // The order is fixed by GCM: key and nonce, then the associated data (null output), then the
    // text. The tag exists only after the final step.
    if (EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key.bytes), bytes(out)) != 1
        || (!aad.isEmpty() && EVP_EncryptUpdate(ctx.get(), nullptr, &aadLength, bytes(aad), int(aad.size())) != 1)
        || EVP_EncryptUpdate(ctx.get(), cipher, &length, bytes(text), int(text.size())) != 1
        || EVP_EncryptFinal_ex(ctx.get(), cipher + length, &tail) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, TagSize, cipher + length + tail) != 1)
        throw EFWError(QStringLiteral("Не удалось зашифровать секрет. Секрет не сохранён."));
    return (aad.isEmpty() ? Prefix : BoundPrefix) + QString::fromLatin1(out.toBase64());
}

QString DecryptSecret(const QString &stored, const QString &context)
{
    if (!IsEncryptedSecret(stored))
        return stored;
    KeyBytes key;
    loadKey(key, false);
    const auto fail = [] {
        return EFWError(
            QStringLiteral("Не удалось расшифровать секрет: значение повреждено или ключ шифрования другой (%1).")
                .arg(SecretsKeyFile()));
    };
    // Both prefixes are five characters long, so one offset serves both. Decoding stops at a bad
    // character instead of skipping it.
    const auto decoded =
        QByteArray::fromBase64Encoding(stored.mid(Prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() < NonceSize + TagSize)
        throw fail();
    const QByteArray &in = decoded.decoded;
    // an older unbound value is read without the context; a bound one needs it
    const QByteArray aad = stored.startsWith(BoundPrefix) ? context.toUtf8() : QByteArray();
    if (stored.startsWith(BoundPrefix) && aad.isEmpty())
        throw fail();
    int aadLength = 0;
    const int cipherSize = int(in.size()) - NonceSize - TagSize;
    QByteArray text(cipherSize, '\0');
    QByteArray tag = in.right(TagSize);
    CipherContext ctx = newContext();
    int length = 0;
    int tail = 0;
    // The tag must be set before the final step, which verifies it. Until that succeeds the
    // decrypted bytes are unproven, so text is returned only after the whole chain.
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, bytes(key.bytes), bytes(in)) != 1
        || (!aad.isEmpty() && EVP_DecryptUpdate(ctx.get(), nullptr, &aadLength, bytes(aad), int(aad.size())) != 1)
        || EVP_DecryptUpdate(ctx.get(), bytes(text), &length, bytes(in) + NonceSize, cipherSize) != 1
        || EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, TagSize, tag.data()) != 1
        || EVP_DecryptFinal_ex(ctx.get(), bytes(text) + length, &tail) != 1)
        throw fail();
    return QString::fromUtf8(text.constData(), length + tail);
}
