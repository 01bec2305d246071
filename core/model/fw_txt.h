// Text lists: domain objects kept as TAB-separated lines of a file or a bundle entry.
#pragma once

#include "fw.h"
#include "fw_list.h"

#include <QByteArray>
#include <QPointer>
#include <QStringList>

class TpdListTxt;

// The encodings of text lists and report files: the installation's files are windows-1251,
// texts written by this program's tools and the bundle's entries are UTF-8.
enum class TTextEncoding { Utf8, Windows1251 };

// Whether the bytes are valid UTF-8 (plain ASCII is).
bool IsUtf8Text(const QByteArray &bytes);
// Bytes of windows-1251 as text (the one unassigned byte 0x98 reads as U+FFFD).
QString DecodeWindows1251(const QByteArray &bytes);
// The text in windows-1251; false, with the position of the first character that the code
// page cannot hold, when there is one (out is then incomplete).
bool EncodeWindows1251(const QString &text, QByteArray &out, qsizetype *badPosition = nullptr);
// The bytes of a file as text: UTF-8 when they are valid UTF-8 (a leading byte-order mark
// dropped), else windows-1251; the encoding found goes to encoding when given.
QString DecodeTextFile(const QByteArray &bytes, TTextEncoding *encoding = nullptr);
// A named text as NamedText gives it, except that a file that is not UTF-8 is read as
// windows-1251 (bundle entries are always UTF-8).
QString NamedTextDecoded(const QString &name);

// A record stored as one line of a text list: its id (IDToStr), a tab, and the fields the
// class writes. Derived classes say how their fields go into the line (GetTextLine) and come
// out of it (LoadFromFields); saving and deleting rewrite the list's file. Only records owned
// by a TpdListTxt are saved or deleted; a record removed from its list remembers the list, so
// that the list's SaveAll deletes its line.
class TpdObjectTxt : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TpdObjectTxt(TFWObject *owner = nullptr);

    // Nothing to read: the list fills its records from the lines.
    void Load(TObjectID id) override;
    // Writes the record's line (replacing the first line with its id, else appended) and the
    // file; a record without an id first takes the list's next id.
    void Save() override;
    // Removes the first line with the record's id from its list (or the list it was removed
    // from) and writes the file.
    void Delete() override;
    // Text records cannot be locked: always "locked for this session".
    int Lock() override;
    // Copies the writable published properties (numbers, texts, text lists, dates, ids) and
    // the index of pick values; the id stays.
    void AssignTyped(TPDObject *source, const QMetaObject *typeInfo) override;

    // The record's fields as one line without the id; empty in the base.
    virtual void GetTextLine(QString &line) const;
    // Fills the record from the values of its line (element 0 is the id); empty in the base.
    virtual void LoadFromFields(const QStringList &fields);

private:
    friend class TpdListTxt;
    QPointer<TpdListTxt> m_removedFrom;
};

// The list read from a text list. Empty lines and lines beginning with ";" are kept in the
// file as they are and hold no record; the id is the first tab-separated value of a line.
// LastID is the largest id read, raised by one for each new record saved, so that a new
// record never takes an id already in the file.
//
// A file is written back in the encoding and with the line breaks it was read with (a file
// that is not valid UTF-8 is windows-1251); a new file is windows-1251 with CR LF, the form
// of the installation's files. A text read from the bundle is UTF-8 and is written so. A line
// that fails to read (a field that must be a number and is not) fails the whole reading with
// the record's message followed by the file name, the line number and the line.
class TpdListTxt : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdListTxt(TFWObject *owner = nullptr);
    ~TpdListTxt() override;

    // A list of listClass (TpdListTxt when none) under the owner, read from the named text:
    // the bundle's entry in bundle mode, else the file. A missing text gives an empty list.
    static TpdListTxt *CreateFromFile(TFWObject *owner, TPDClass itemClass, const QString &fileName,
                                      TPDClass listClass = nullptr);
    // Reads the named text into this list (the loading step of CreateFromFile).
    virtual void LoadFromFile(TPDClass itemClass, const QString &fileName);

    // The item without any cache refresh (text records have no mapper).
    TPDObject *GetItem(int position) override;

    QStringList &GetLines();
    QStringList &GetFields();
    QString FileName() const { return m_fileName; }
    void SetFileName(const QString &name) { m_fileName = name; }
    TObjectID LastID() const { return m_lastId; }

    // The next id for a new record (LastID raised by one).
    TObjectID NextID();
    // Writes the record's line: replaces the first record line with its id, or appends one;
    // then writes the file.
    void WriteRecord(TpdObjectTxt *record);
    // Removes the first record line with the id and writes the file; an unknown id changes
    // nothing.
    void RemoveRecord(TObjectID id);
    // Writes the lines to FileName; fails with "Ошибка записи файла <name>: <reason>" when the
    // file cannot be written or a character cannot be written in the file's encoding (the
    // file stays as it was).
    void WriteFile();
    TTextEncoding Encoding() const { return m_encoding; }
    QString LineBreak() const { return m_lineBreak; }

protected:
    // A record removed from the list remembers it until SaveAll deletes the record's line.
    void ItemChanged(QObject *sender, TPDObject *item, int code) override;

private:
    int findLine(TObjectID id) const;
    void writeLines(const QStringList &lines) const;

    TObjectID m_lastId;
    QStringList m_lines;
    QStringList m_fields;
    QString m_fileName;
    // The line break and encoding the file was read with, kept when it is written back.
    QString m_lineBreak = QStringLiteral("\r\n");
    TTextEncoding m_encoding = TTextEncoding::Windows1251;
    bool m_utf8Bom = false;
};
