// Text lists: domain objects kept as TAB-separated lines of a file or a bundle entry.
#include "fw_txt.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include "fw_pick_object.h"
#include <core/base/fw_strings.h>
#include "zelmar_bin.h"

#include <QFile>
#include <QMetaProperty>
#include <QSaveFile>
#include <QStringDecoder>

namespace {

// Reads a text of tab-separated lines into a list of records and writes changed records back.
// LoadFromFile decodes the text, keeps its lines, comments included, in m_lines and makes one
// child record per record line. Saving or deleting a record goes through its list, which edits a
// copy of m_lines, rewrites the whole file and only then adopts the copy. The encoding, byte-order
// mark and line break found at loading stay in the list and decide how writeLines forms the bytes.
const QChar Tab = QLatin1Char('\t');

// Characters of the bytes 0x80..0xBF of windows-1251 (0x98 is unassigned); 0xC0..0xFF are
// U+0410..U+044F in order.
constexpr char16_t Cp1251High[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C,
    0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A,
    0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9,
    0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// The windows-1251 byte of a character; 0 when the code page has none (NUL is written as 0
// by the caller).
unsigned char cp1251Byte(char16_t c)
{
    if (c < 0x80)
        return static_cast<unsigned char>(c);
    // The Cyrillic block is contiguous in both codes: U+0430 gives 0xC0 + 0x20 = 0xE0.
    if (c >= 0x0410 && c <= 0x044F)
        return static_cast<unsigned char>(0xC0 + (c - 0x0410));
    for (int i = 0; i < 64; ++i) {
        // U+FFFD only fills the gap at 0x98 in the table. Without this test a replacement
        // character in the text would be written as byte 0x98 instead of being refused.
        if (Cp1251High[i] == c && c != 0xFFFD)
            return static_cast<unsigned char>(0x80 + i);
    }
    return 0;
}

const QByteArray Utf8Bom("\xEF\xBB\xBF");

// Lines that hold no record: empty ones and comments.
bool isRecordLine(const QString &line)
{
    return !line.isEmpty() && !line.startsWith(QLatin1Char(';'));
}

// The id of a record line: its first tab-separated value read as a number.
TObjectID lineID(const QString &line)
{
    const qsizetype tab = line.indexOf(Tab);
    // A line without a tab consists of the id alone.
    return StrToID(tab < 0 ? line : line.left(tab));
}

// Whether a published property is copied by AssignTyped: ordinals, floats (dates and ids
// among them), texts and text lists.
bool isCopiedValue(const QMetaProperty &p)
{
    const QMetaType t = p.metaType();
    if (p.isEnumType() || t.id() == QMetaType::QStringList)
        return true;
    return !(t.flags() & QMetaType::PointerToQObject) && QMetaType::canConvert(t, QMetaType::fromType<double>());
}

} // namespace

bool IsUtf8Text(const QByteArray &bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would hold it back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Converting the result to QString is what runs the decoder, so this has to come before
    // hasError even though the text is not used.
    const QString text = decoder.decode(bytes);
    Q_UNUSED(text);
    return !decoder.hasError();
}

QString DecodeWindows1251(const QByteArray &bytes)
{
    // One byte gives exactly one character, so the size is known beforehand. Byte 0x80 reads
    // Cp1251High[0], U+0402, and byte 0xFF gives 0x0410 + 0x3F = U+044F.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char b : bytes) {
        const auto u = static_cast<unsigned char>(b);
        if (u < 0x80)
            *out++ = QChar(u);
        else if (u < 0xC0)
            *out++ = QChar(Cp1251High[u - 0x80]);
        else
            *out++ = QChar(char16_t(0x0410 + (u - 0xC0)));
    }
    return text;
}

bool EncodeWindows1251(const QString &text, QByteArray &out, qsizetype *badPosition)
{
    out.clear();
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const unsigned char b = cp1251Byte(c);
        // Zero is both the byte of NUL and the sign for "not in the code page"; the test of c
        // tells them apart.
        if (b == 0 && c != 0) {
            if (badPosition)
                *badPosition = i;
            return false;
        }
        out.append(static_cast<char>(b));
    }
    return true;
}

QString DecodeTextFile(const QByteArray &bytes, TTextEncoding *encoding)
{
    // UTF-8 is tested first because windows-1251 accepts any bytes and would never fail. A file of
    // plain ASCII, or an empty one, also counts as UTF-8.
    if (IsUtf8Text(bytes)) {
        if (encoding)
            *encoding = TTextEncoding::Utf8;
        return QString::fromUtf8(bytes.startsWith(Utf8Bom) ? bytes.mid(Utf8Bom.size()) : bytes);
    }
    if (encoding)
        *encoding = TTextEncoding::Windows1251;
    return DecodeWindows1251(bytes);
}

QString NamedTextDecoded(const QString &name)
{
    if (BundleMode())
        return NamedText(name);
    QFile file(NamedTextLocalPath(name));
    // A file that cannot be opened gives a null text here, whereas LoadFromFile throws.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return DecodeTextFile(file.readAll());
}

// --- TpdObjectTxt --------------------------------------------------------------------------

TpdObjectTxt::TpdObjectTxt(TFWObject *owner)
    : TPDObject(owner)
{
}

void TpdObjectTxt::Load(TObjectID)
{
}

void TpdObjectTxt::Save()
{
    auto *list = qobject_cast<TpdListTxt *>(Parent());
    if (!list)
        return;
    Saving = true;
    try {
        // The id has to be set before WriteRecord, which both begins the line with it and searches
        // for the old line by it.
        if (!HasID())
            SetID(list->NextID());
        list->WriteRecord(this);
    } catch (...) {
        Saving = false;
        throw;
    }
    Saving = false;
    // Reached only after the file is written, so a failed save leaves the modified mark alone.
    SetModified(false);
}

void TpdObjectTxt::Delete()
{
    FireStateChange(StateDeleted);
    TpdListTxt *list = qobject_cast<TpdListTxt *>(Parent());
    // A removed record may no longer have the list as its parent, so the list noted by ItemChanged
    // is used. The pointer turns null when that list is destroyed, and then no line is removed.
    if (!list)
        list = m_removedFrom;
    if (list && HasID())
        list->RemoveRecord(GetID());
}

int TpdObjectTxt::Lock()
{
    return 0;
}

void TpdObjectTxt::AssignTyped(TPDObject *source, const QMetaObject *typeInfo)
{
    if (!source)
        return;
    // The given type limits which properties are copied; without one the source's whole class
    // counts.
    const QMetaObject *meta = typeInfo ? typeInfo : source->metaObject();
    const QMetaObject *own = metaObject();
    // Starts after the properties of QObject itself, so objectName is not copied.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty from = meta->property(i);
        // Properties are matched by name, so a source of another class hands over just the names
        // both classes have.
        const int index = own->indexOfProperty(from.name());
        if (index < 0)
            continue;
        const QMetaProperty to = own->property(index);
        if (to.metaType().flags() & QMetaType::PointerToQObject) {
            auto *pickFrom = qobject_cast<TPickObject *>(from.read(source).value<QObject *>());
            auto *pickTo = qobject_cast<TPickObject *>(to.read(this).value<QObject *>());
            // Each record keeps its own pick object and takes over just the index; copying the
            // pointer would make two records share one.
            if (pickFrom && pickTo)
                pickTo->SetValueIndex(pickFrom->ValueIndex());
            continue;
        }
        if (to.isWritable() && isCopiedValue(from) && isCopiedValue(to))
            to.write(this, from.read(source));
    }
}

void TpdObjectTxt::GetTextLine(QString &line) const
{
    line.clear();
}

void TpdObjectTxt::LoadFromFields(const QStringList &)
{
}

// --- TpdListTxt ----------------------------------------------------------------------------

TpdListTxt::TpdListTxt(TFWObject *owner)
    : TPDList(owner)
{
}

TpdListTxt::~TpdListTxt() = default;

TpdListTxt *TpdListTxt::CreateFromFile(TFWObject *owner, TPDClass itemClass, const QString &fileName,
                                       TPDClass listClass)
{
    TpdListTxt *list = nullptr;
    if (!listClass) {
        list = new TpdListTxt(owner);
    } else {
        TFWObject *made = TFWObject::CreateInstance(listClass, owner);
        list = qobject_cast<TpdListTxt *>(made);
        if (!list) {
            // The instance is of the wrong type and no one else has been given it, so it is
            // deleted before the throw.
            delete made;
            throw EFWError(QString::fromLatin1(listClass->className()) + QStringLiteral(".Create: not a TpdListTxt"));
        }
    }
    try {
        list->LoadFromFile(itemClass, fileName);
    } catch (...) {
        // The caller has no pointer yet, so a half-read list has to be deleted here.
        delete list;
        throw;
    }
    return list;
}

void TpdListTxt::LoadFromFile(TPDClass itemClass, const QString &fileName)
{
    Clear();
    SetPDClass(itemClass);
    m_fileName = fileName;
    m_lines.clear();
    m_lastId = TObjectID();
    // These defaults remain in force when the file is missing and the function returns early; a
    // later save then creates the file in this form.
    m_lineBreak = QStringLiteral("\r\n");
    m_encoding = TTextEncoding::Windows1251;
    m_utf8Bom = false;
    if (!FileExistsEx(fileName, true))
        return;
    QString text;
    if (BundleMode()) {
        text = NamedText(fileName);
        m_encoding = TTextEncoding::Utf8;
    } else {
        QFile file(NamedTextLocalPath(fileName));
        if (!file.open(QIODevice::ReadOnly))
            throw EFWError(QStringLiteral("Ошибка чтения файла ") + fileName + QStringLiteral(": ") + file.errorString());
        const QByteArray bytes = file.readAll();
        // Decoding drops the mark, so its presence is noted here for writeLines to put it back.
        m_utf8Bom = bytes.startsWith(Utf8Bom);
        text = DecodeTextFile(bytes, &m_encoding);
    }
    // A text of one line keeps the installation's CR LF; otherwise the breaks it has.
    if (text.contains(QLatin1Char('\n')) && !text.contains(QLatin1String("\r\n")))
        m_lineBreak = QStringLiteral("\n");
    // A text that mixes both kinds of break counts as CR LF and is written back with CR LF
    // throughout.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_lines = text.split(QLatin1Char('\n'));
    // A final line break ends the last line; it starts no empty one.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
    // The index runs over all lines, comments and empty ones too, so n + 1 in the error message is
    // the line number seen in an editor.
    for (int n = 0; n < m_lines.size(); ++n) {
        const QString &line = m_lines.at(n);
        if (!isRecordLine(line))
            continue;
        auto *item = qobject_cast<TpdObjectTxt *>(TPDObject::Create(itemClass, this));
        if (!item)
            throw EFWError(QString::fromLatin1(itemClass->className()) + QStringLiteral(".Create: not a TpdObjectTxt"));
        // One buffer serves all lines; after loading, GetFields still holds the values of the last
        // record line.
        SplitString(line, Tab, m_fields);
        item->SetID(StrToID(m_fields.first()));
        // The largest id read, so that new records never take an id already in the file.
        if (item->GetID() > m_lastId)
            m_lastId = item->GetID();
        item->SetLoading(true);
        try {
            item->LoadFromFields(m_fields);
        } catch (const EAbort &) {
            item->SetLoading(false);
            throw;
        } catch (const EFWError &e) {
            item->SetLoading(false);
            // The error is thrown anew as a plain EFWError, whatever derived class was caught.
            throw EFWError(e.message() + QStringLiteral(" (файл ") + fileName + QStringLiteral(", строка ")
                           + QString::number(n + 1) + QStringLiteral(": ") + line + QLatin1Char(')'));
        } catch (...) {
            item->SetLoading(false);
            throw;
        }
        item->SetLoading(false);
        // Setting the fields may have marked the record as changed, though it matches its line.
        item->SetModified(false);
    }
    SetModified(false);
}

void TpdListTxt::ItemChanged(QObject *sender, TPDObject *item, int code)
{
    // Code 3 comes before the list hands the item to its holder of removed items.
    if (code == TPDObject::StateDeleted) {
        if (auto *record = qobject_cast<TpdObjectTxt *>(item))
            record->m_removedFrom = this;
    }
    TPDList::ItemChanged(sender, item, code);
}

TPDObject *TpdListTxt::GetItem(int position)
{
    return qobject_cast<TPDObject *>(Child(position));
}

QStringList &TpdListTxt::GetLines()
{
    return m_lines;
}

QStringList &TpdListTxt::GetFields()
{
    return m_fields;
}

TObjectID TpdListTxt::NextID()
{
    // The counter is raised before anything is written and is not taken back when the save fails,
    // so an id may be skipped but is not handed out twice.
    m_lastId = m_lastId + TObjectID::fromInt(1);
    return m_lastId;
}

int TpdListTxt::findLine(TObjectID id) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString &line = m_lines.at(i);
        // The parsed ids are compared, not their text, and comment lines are passed over, so a
        // commented-out record is not found.
        if (isRecordLine(line) && lineID(line) == id)
            return i;
    }
    return -1;
}

void TpdListTxt::WriteRecord(TpdObjectTxt *record)
{
    QString fields;
    record->GetTextLine(fields);
    const QString line = IDToStr(record->GetID()) + Tab + fields;
    // The edit is made on a copy: when writeLines throws, m_lines still matches the file on disk.
    QStringList lines = m_lines;
    const int at = findLine(record->GetID());
    if (at >= 0)
        lines[at] = line;
    else
        lines << line;
    writeLines(lines);
    m_lines = lines;
}

void TpdListTxt::RemoveRecord(TObjectID id)
{
    const int at = findLine(id);
    if (at < 0)
        return;
    QStringList lines = m_lines;
    lines.removeAt(at);
    writeLines(lines);
    m_lines = lines;
}

void TpdListTxt::WriteFile()
{
    writeLines(m_lines);
}

void TpdListTxt::writeLines(const QStringList &lines) const
{
    // Written through a temporary file, so that a failed write leaves the old file whole.
    const QString failure = QStringLiteral("Ошибка записи файла ") + m_fileName + QStringLiteral(": ");
    QString text;
    // The last line gets a break too, which LoadFromFile drops again; an empty list gives an empty
    // file.
    for (const QString &line : lines)
        text += line + m_lineBreak;
    QByteArray bytes;
    if (m_encoding == TTextEncoding::Utf8) {
        bytes = (m_utf8Bom ? Utf8Bom : QByteArray()) + text.toUtf8();
    } else {
        qsizetype bad = -1;
        if (!EncodeWindows1251(text, bytes, &bad)) {
            const int line = int(QStringView(text).left(bad).count(QLatin1Char('\n'))) + 1;
            throw EFWError(failure + QStringLiteral("символ «") + text.at(bad) + QStringLiteral("» (U+")
                           + QStringLiteral("%1").arg(int(text.at(bad).unicode()), 4, 16, QLatin1Char('0')).toUpper()
                           + QStringLiteral(") в строке ") + QString::number(line)
                           + QStringLiteral(" нельзя записать в кодировке windows-1251"));
        }
    }
    QSaveFile file(NamedTextLocalPath(m_fileName));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
        throw EFWError(failure + file.errorString());
}
