// The secrets store: encryption round trip, the key file, tampered values, older values and a
// key folder that cannot be written.
#include <core/base/tests/core_test_util.h>

#include "sys_fixture.h"

#include <core/model/dmsession.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_secrets.h>
#include <testing/zelmar_test.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSqlQuery>

using zelmar::testing::failureText;
using zelmar::testing::TempFolder;

namespace {

class SecretsTest : public ::testing::Test
{
protected:
    void SetUp() override { SetSecretsKeyFolder(folder.path()); }
    void TearDown() override { SetSecretsKeyFolder(QString()); }

    QString keyFile() const { return folder.filePath(QStringLiteral("zelmar3x.key")); }
    QByteArray keyText() const
    {
        QFile f(keyFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempFolder folder;
};

// The stored form with one byte of its binary part changed.
QString flipped(const QString &stored, int position)
{
    QByteArray raw = QByteArray::fromBase64(stored.mid(5).toLatin1());
    raw[position] = char(raw.at(position) ^ 0x01);
    return QStringLiteral("enc1:") + QString::fromLatin1(raw.toBase64());
}

} // namespace

TEST_F(SecretsTest, RoundTripMakesTheKeyFileOnceWithOwnerOnlyAccess)
{
    EXPECT_EQ(SecretsKeyFile(), keyFile());
    ASSERT_FALSE(QFileInfo::exists(keyFile()));
    const QString secret = QStringLiteral("пароль обмена 123 ☺");
    const QString stored = EncryptSecret(secret);

    ASSERT_TRUE(QFileInfo::exists(keyFile()));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(QFileInfo(keyFile()).permissions() & others, QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(keyFile()).permissions() & QFileDevice::ReadOwner);
    QSettings ini(keyFile(), QSettings::IniFormat);
    EXPECT_EQ(QByteArray::fromHex(ini.value(QStringLiteral("Secrets/Key")).toString().toLatin1()).size(), 32);
    // Only the key file is left in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("zelmar3x.key")});

    EXPECT_TRUE(stored.startsWith(QLatin1String("enc1:")));
    EXPECT_TRUE(IsEncryptedSecret(stored));
    // Nonce, text and tag.
    EXPECT_EQ(QByteArray::fromBase64(stored.mid(5).toLatin1()).size(), 12 + secret.toUtf8().size() + 16);
    EXPECT_EQ(DecryptSecret(stored), secret);

    // The key is kept; every encryption takes a fresh nonce.
    const QByteArray key = keyText();
    const QString again = EncryptSecret(secret);
    EXPECT_EQ(keyText(), key);
    EXPECT_NE(again, stored);
    EXPECT_EQ(DecryptSecret(again), secret);
    EXPECT_EQ(EncryptSecret(QString()), QString());
}

TEST_F(SecretsTest, ATamperedValueOrAnotherKeyFailsClearly)
{
    const QString stored = EncryptSecret(QStringLiteral("s3cret"));
    const QString message = QStringLiteral("Не удалось расшифровать секрет: значение повреждено или ключ шифрования другой (")
        + keyFile() + QStringLiteral(").");
    const QString cases[] = {
        flipped(stored, 0),                 // nonce
        flipped(stored, 12),                // ciphertext
        flipped(stored, 12 + 6 + 15),       // tag
        stored.left(stored.size() - 8),     // cut short
        QStringLiteral("enc1:AAAA"),        // shorter than nonce and tag
        QStringLiteral("enc1:не base64!"),
    };
    for (const QString &bad : cases)
        EXPECT_EQ(failureText([&] { DecryptSecret(bad); }), message) << bad.toStdString();

    // Made under another installation's key.
    TempFolder other;
    SetSecretsKeyFolder(other.path());
    const QString foreign = EncryptSecret(QStringLiteral("s3cret"));
    SetSecretsKeyFolder(folder.path());
    EXPECT_EQ(failureText([&] { DecryptSecret(foreign); }), message);

    // Without its key file a secret cannot be read, and reading makes no key.
    QFile::remove(keyFile());
    EXPECT_EQ(failureText([&] { DecryptSecret(stored); }),
              QStringLiteral("Нет файла ключа шифрования ") + keyFile() + QStringLiteral(": секрет не прочитать."));
    EXPECT_FALSE(QFileInfo::exists(keyFile()));

    // A damaged key file is reported and never replaced.
    QFile f(keyFile());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Secrets]\nKey=12ab\n");
    f.close();
    EXPECT_EQ(failureText([] { EncryptSecret(QStringLiteral("x")); }),
              QStringLiteral("Файл ключа шифрования ") + keyFile() + QStringLiteral(" повреждён: ключа в нём нет."));
    EXPECT_EQ(keyText(), QByteArray("[Secrets]\nKey=12ab\n"));
}

TEST_F(SecretsTest, AnOlderValueIsReadAsItStands)
{
    for (const QString &old : {QStringLiteral("plain password"), QStringLiteral("CFE0F0EEEBFC"), QString()}) {
        EXPECT_FALSE(IsEncryptedSecret(old));
        EXPECT_EQ(DecryptSecret(old), old);
    }
    // Reading an older value needs no key.
    EXPECT_FALSE(QFileInfo::exists(keyFile()));
}

TEST_F(SecretsTest, AKeyFolderThatCannotBeWrittenGivesNoSecret)
{
    QFile file(folder.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Not even the superuser can write under a file or into a folder that is not there.
    for (const QString &place : {folder.filePath(QStringLiteral("plain-file")), folder.filePath(QStringLiteral("missing"))}) {
        SetSecretsKeyFolder(place);
        const QString text = failureText([] { EncryptSecret(QStringLiteral("s3cret")); });
        EXPECT_TRUE(text.startsWith(QStringLiteral("Не удалось создать файл ключа шифрования ") + SecretsKeyFile() + QStringLiteral(": ")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("Секрет не сохранён."))) << text.toStdString();
        EXPECT_FALSE(QFileInfo::exists(SecretsKeyFile()));
    }
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("plain-file")});
}

namespace {

class ServerPassTest : public zelmar::testing::SysDbTest
{
protected:
    void TearDown() override
    {
        SetSecretsKeyFolder(QString());
        SysDbTest::TearDown();
    }
    QString stored() { return scalar(QStringLiteral("select server_pass from user_groups where name = 'WEB'")).toString(); }
    // The user as another session reads it, past this session's identity cache.
    TpdUserGroup *readElsewhere(TObjectID id)
    {
        auto *user = new TpdUserGroup(newSession());
        user->Load(id);
        return user;
    }
    void storeRaw(const QString &sql)
    {
        QSqlDatabase db = s_db->connect(database());
        ASSERT_TRUE(db.transaction());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(sql));
        ASSERT_TRUE(db.commit());
    }
};

} // namespace

TEST_F(ServerPassTest, TheExchangePasswordIsStoredEncryptedAndReadBackPlain)
{
    TpdUserGroup *user = addUser(QStringLiteral("WEB"), QStringLiteral("pw"));
    user->SetServerPass(QStringLiteral("s3cret-at-exchange"));
    user->Save();
    session->Commit();
    EXPECT_TRUE(stored().startsWith(QLatin1String("enc1:"))) << stored().toStdString();
    EXPECT_FALSE(stored().contains(QLatin1String("s3cret")));
    EXPECT_EQ(readElsewhere(user->GetID())->ServerPass(), QStringLiteral("s3cret-at-exchange"));

    // A value kept in the clear by an older program is read as it stands and encrypted by the
    // next save of the user.
    storeRaw(QStringLiteral("update user_groups set server_pass = 'old-plain' where name = 'WEB'"));
    TpdUserGroup *old = readElsewhere(user->GetID());
    EXPECT_EQ(old->ServerPass(), QStringLiteral("old-plain"));
    old->SetDescription(QStringLiteral("обмен"));
    old->Save();
    old->GetSession()->Commit();
    EXPECT_TRUE(stored().startsWith(QLatin1String("enc1:")));
    EXPECT_EQ(DecryptSecret(stored()), QStringLiteral("old-plain"));
}

TEST_F(ServerPassTest, WithoutAWritableKeyTheUserIsNotSavedInTheClear)
{
    TpdUserGroup *user = addUser(QStringLiteral("WEB"), QStringLiteral("pw"));
    session->Commit();
    SetSecretsKeyFolder(programFolder() + QStringLiteral("/missing"));
    user->SetServerPass(QStringLiteral("s3cret-at-exchange"));
    EXPECT_TRUE(failureText([&] { user->Save(); }).startsWith(QStringLiteral("Не удалось создать файл ключа шифрования")));
    session->Commit();
    EXPECT_EQ(stored(), QString());
    EXPECT_TRUE(user->GetModified());

    // A password whose stored form does not fit the column is refused, not cut.
    SetSecretsKeyFolder(QString());
    user->SetServerPass(QString(200, QLatin1Char('p')));
    EXPECT_EQ(failureText([&] { user->Save(); }),
              QStringLiteral("Пароль сервера обмена слишком длинный: пользователь не сохранён."));
}
