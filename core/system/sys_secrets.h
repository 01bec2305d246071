// The secrets store: values that must be read back (exchange and mail passwords, settings that
// hold a password), kept encrypted under the installation's key.
#pragma once

#include <QString>

// The key lives in the ini file zelmar3x.key ([Secrets] Key: 32 random bytes in hexadecimal,
// file mode 0600) in the key folder, the program folder unless one is set (the tests set their
// own; an empty text restores the program folder). The first encryption makes the file; a key
// file that exists is never replaced, so that no stored secret is lost.
void SetSecretsKeyFolder(const QString &folder);
QString SecretsKeyFile();

// The stored form of a secret: "enc1:" followed by base64 of nonce (12 bytes), ciphertext and
// tag (16 bytes) of AES-256-GCM over the text in UTF-8, with a fresh nonce each time. A value
// bound to its place (a context such as the setting's key and user) is "enc2:" with the context
// as the cipher's associated data, so that it reads back only in that place. An empty text
// stays empty. When the key file cannot be made or read this fails with a message naming the
// file, and nothing is given back to be stored in the clear.
QString EncryptSecret(const QString &plain, const QString &context = QString());
// The longest text (UTF-8 bytes) whose stored form fits in that many characters.
int SecretPlainLimit(int storedChars);

// Whether a stored value is in the encrypted form.
bool IsEncryptedSecret(const QString &stored);

// The text of a stored secret. A value not in the encrypted form is an older one kept in the
// clear (or in an older encoding the caller undoes) and comes back as it stands; the caller's
// next save encrypts it. A value that was changed, or that was made under another key, fails
// with "Не удалось расшифровать секрет: значение повреждено или ключ шифрования другой (<file>)";
// a missing key file fails too.
// A bound value read with another context (a value copied from another row) fails the same
// way; an unbound "enc1:" value of an older program is read without one.
QString DecryptSecret(const QString &stored, const QString &context = QString());
