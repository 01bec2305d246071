// The converter's code pages: the 8-bit page of the program and the console's character set.
#pragma once

#include <QByteArray>
#include <QString>

// The program's 8-bit code page is windows-1251 (the rates page is read as such). The OEM
// code page of the console and of the rates file is the console's character set: the one the
// locale names (CP866 or windows-1251 where it says so), UTF-8 otherwise.
class TCodePages
{
public:
    enum TOemCharset { ocUtf8, ocCp866, ocCp1251 };

    // windows-1251 bytes to 16-bit text.
    static QString AnsiToWide(const QByteArray &bytes);
    // 16-bit text to windows-1251; a character the page lacks becomes "?".
    static QByteArray WideToAnsi(const QString &text);
    // windows-1251 bytes to the OEM code page.
    static QByteArray AnsiToOem(const QByteArray &bytes);
    static QByteArray AnsiToOem(const QByteArray &bytes, TOemCharset charset);

    // The OEM character set for a locale's codeset name (nl_langinfo(CODESET)).
    static TOemCharset OemCharsetOf(const QByteArray &codeset);
    // The character set of the process's locale (after setlocale(LC_CTYPE, "")).
    static TOemCharset OemCharset();
};
