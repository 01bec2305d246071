// Password hashing of the users table: salted PBKDF2-HMAC-SHA256 kept in one self-describing text.
#pragma once

#include <QString>

// The text a password hash is taken over: Latin letters a-z folded to upper case, every other
// character unchanged, so that stored passwords do not depend on the case of Latin letters.
QString FoldLatinUpper(const QString &text);

// The stored form of a password text (the callers pass the user name, a blank and the typed
// password): "PBKDF2-SHA256$<iterations>$<salt>$<key>", salt (16 random bytes) and derived key
// (32 bytes) in base64, taken over the UTF-8 bytes of FoldLatinUpper(text). Every call draws a
// fresh salt, so the same text never gives the same stored form twice.
QString EncodePassword(const QString &text);

// Whether a password text matches a stored form; the derived keys are compared in constant
// time. A stored text of any other form (empty, or an old encoding) never matches.
bool VerifyPassword(const QString &text, const QString &stored);

// A stored form in the format of EncodePassword, with the current iteration count and a fixed
// salt and key, that a failed login is verified against when no user matches, so that it takes
// as long as verifying a real user's password.
QString DummyPasswordHash();

// The iteration count EncodePassword writes; the stored text carries its own count, so a
// changed setting affects new passwords only. Tests lower it to stay fast.
constexpr int DefaultPasswordHashIterations = 310000;
int &PasswordHashIterations();
