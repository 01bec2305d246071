// The bundle of named texts (SQL templates, text lists, report templates, grid settings).
#pragma once

#include "fwarray_hash.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

class QIODevice;

// The name -> text map of one bundle file. The file is a sequence of records up to its end,
// each a 4-byte little-endian length and that many bytes of name, then a 4-byte
// little-endian length and that many bytes of content; there is no header, count or
// checksum. Every byte of a name is stored XOR NameMask and every byte of a content XOR
// ContentMask; the unscrambled bytes are UTF-8. Names are normalised when stored and when
// looked up: leading "\" and "/" go, every "//" and "\\" becomes "\", and the name is put in
// upper case; a later entry of a name replaces an earlier one, and an entry whose text is
// empty counts as missing.
class TZelmarBin : public TStringHash
{
public:
    static constexpr unsigned char NameMask = 0x5A;
    static constexpr unsigned char ContentMask = 0xC3;

    TZelmarBin();
    ~TZelmarBin() override;

    // Reads every record of the file. A file that cannot be read or that ends inside a
    // record fails and leaves the bundle as it was.
    void LoadFromFile(const QString &path);
    bool Exists(const QString &name);
    QString GetText(const QString &name);
    // A read-only device over the text of the name, owned by the bundle until the next call.
    QIODevice *GetStream(const QString &name);
    void Put(const QString &name, const QString &text);

    static QString NormalizeName(const QString &name);
    static QByteArray Scramble(const QByteArray &bytes, unsigned char mask);

private:
    std::unique_ptr<QIODevice> m_stream;
};

// One entry of a bundle file as written.
struct TZelmarBinEntry
{
    QString name;
    QByteArray content; // the text's UTF-8 bytes
};

// Writes a bundle file from entries in order (the bundle tool and the tests); fails with
// EFWError when the file cannot be written.
void WriteZelmarBinFile(const QString &path, const QList<TZelmarBinEntry> &entries);

// The program's bundle: empty until the login loads the unpacked bundle file.
TZelmarBin &ZelmarBin();

// Bundle mode: on, named texts come from the bundle; off, they are files under the reports
// folder. On from the start.
bool BundleMode();
void SetBundleMode(bool on);

// The folder under which named texts are files when bundle mode is off (REPORTS_FOLDER),
// and its two siblings kept for the forms (FORM_FOLDER) and the reports (REPORTS_FOLDER_SAVE).
QString &ReportsFolder();
QString &FormFolder();
QString &ReportsSaveFolder();

// With allowBundle and bundle mode on, whether the bundle has the name; otherwise whether
// the file exists on disk.
bool FileExistsEx(const QString &name, bool allowBundle);
// The text of a named text: the bundle's in bundle mode, else the file's (UTF-8); empty
// when missing.
QString NamedText(const QString &name);
// A name of a named text as a path of this platform ("\" becomes "/").
QString NamedTextLocalPath(const QString &name);
