// Reading the rows of a spreadsheet or of a DBF table as texts.
#include "sprstd_import_reader.h"

#include <core/base/fw_exceptions.h>

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <freexl.h>
#include <quazip.h>
#include <quazipfile.h>
#include <shapefil.h>

#include <algorithm>
#include <utility>
#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Reads spreadsheets and DBF tables, either as plain texts by row and column or as a whole
// workbook with types and styles. An .xlsx part is inflated through a filter that bounds its size,
// tags and texts before the XML reader sees it, and a common walker hands the cells to a callback.
// An .xls file is read by a forked child that sends records through a pipe; the parent collects
// them within limits and then parses them. A DBF header is checked against the file size before
// the library opens the table. Failures end in an exception from this function, so a caller gets a
// complete result or none.
[[noreturn]] void unreadable(const QString &path, const QString &reason)
{
    throw EFWError(QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(": ") + reason);
}

// The file is there before a reader takes it for a file of the wrong kind.
void checkExists(const QString &path)
{
    // A directory is refused here as well as a missing path.
    if (!QFileInfo(path).isFile())
        unreadable(path, QStringLiteral("файл не существует"));
}

// No part of a workbook is read past this size, whatever its entry claims.
constexpr qint64 kPartLimit = 256 * 1024 * 1024;
// A tag, comment or processing instruction longer than this is no part of a workbook.
constexpr qint64 kMarkupLimit = 1024 * 1024;

// One part of a workbook, read as it is inflated, with the bounds the XML reader does not keep
// itself: the part's size, the length of a tag, and the length of one run of character data
// (a text between two tags, or a CDATA section) in characters. A run past kCellMaxChars either
// stops the part (`Fail`: the bytes before it are still handed on, so that the reader has seen
// the cell it belongs to), or is cut there and the rest of it dropped (`Cut`: the reader gets a
// text one character longer than a cell holds, and tells it from one that fits).
class BoundedPart : public QIODevice
{
public:
    enum class Overflow { Fail, Cut };
    // The first failure stays: once one is set, readData takes no more from the archive.
    enum class Failure { None, Missing, Unopened, TooLarge, MarkupTooLong, TextTooLong, Broken };

    // The file reads the archive's current entry, so one part has to be destroyed before the next
    // is made; callers use blocks or separate functions for that. The device is opened even when
    // the entry is not, so the XML reader can be attached to it and simply meets the end, while
    // failure() holds the reason.
    BoundedPart(QuaZip &zip, const QString &name, Overflow overflow) : m_file(&zip), m_overflow(overflow)
    {
        if (!zip.setCurrentFile(name))
            m_failure = Failure::Missing;
        else if (!m_file.open(QIODevice::ReadOnly))
            m_failure = Failure::Unopened;
        QIODevice::open(QIODevice::ReadOnly);
    }
    ~BoundedPart() override
    {
        if (m_file.isOpen())
            m_file.close();
    }
    Failure failure() const { return m_failure; }
    bool isSequential() const override { return true; }
    // Stays false while filtered bytes are waiting, even when a failure has already been noted.
    bool atEnd() const override { return m_outPos >= m_out.size() && (m_done || m_failure != Failure::None); }

protected:
    qint64 readData(char *data, qint64 max) override
    {
        // A loop is needed because the filter may drop a whole chunk, for instance the middle of a
        // long text being cut. An empty result is then not the end of the part.
        while (m_outPos >= m_out.size() && !m_done && m_failure == Failure::None) {
            m_out.clear();
            m_outPos = 0;
            const qint64 got = m_file.read(m_chunk, sizeof m_chunk);
            if (got <= 0) {
                // Zero bytes mean the ordinary end unless the archive reports an error of its own.
                if (got < 0 || m_file.getZipError() != UNZ_OK)
                    m_failure = Failure::Broken;
                m_done = true;
                break;
            }
            m_read += got;
            // Inflated bytes are counted, not the size the entry states. The chunk that passes the
            // limit is not filtered at all.
            if (m_read > kPartLimit) {
                m_failure = Failure::TooLarge;
                break;
            }
            filter(m_chunk, got);
        }
        // the bytes before a fault are still handed on (the reader sees the cell they belong
        // to); the read after them meets the end
        const qint64 n = std::min<qint64>(max, m_out.size() - m_outPos);
        if (n <= 0)
            return -1;
        std::memcpy(data, m_out.constData() + m_outPos, size_t(n));
        m_outPos += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    // Text, Entity and Cdata count characters against a cell's length; DropText and DropCdata
    // swallow the rest of a cut run; the others follow markup and count its bytes. The state is a
    // member, so a tag or text may be split between chunks at any byte.
    enum class State { Text, Entity, Open, Bang, BangDash, CdataPrefix, Cdata, Comment, Pi, Tag, DropText, DropCdata };

    // Appends to m_out the bytes of `in` that the reader is to see.
    void filter(const char *in, qint64 size)
    {
        static const char cdata[] = "CDATA[";
        // A dropped CDATA section gives its closing "]]>" back when the brackets may have come in
        // an earlier chunk, so the output can be slightly longer than the input.
        m_out.reserve(size + 3);
        // A failure ends the loop at once. The byte that caused it is left out, and the ones
        // before it stay in m_out.
        for (qint64 i = 0; i < size && m_failure == Failure::None; ++i) {
            const unsigned char b = static_cast<unsigned char>(in[i]);
            switch (m_state) {
            case State::DropText: {
                // Inside a dropped text nothing but the next tag matters, so the search jumps
                // straight to it. Without one the whole chunk is dropped and the state carries
                // over to the next.
                const void *lt = std::memchr(in + i, '<', size_t(size - i));
                if (!lt)
                    return;
                i = static_cast<const char *>(lt) - in;
                openMarkup();
                continue;
            }
            // Looks for the end of the section alone. The closing "]]>" is written out again so
            // that the XML reader still sees a well-formed section around the shortened text.
            case State::DropCdata:
                if (b == ']') {
                    ++m_brackets;
                } else if (b == '>' && m_brackets >= 2) {
                    m_out.append("]]>", 3);
                    startText();
                } else {
                    m_brackets = 0;
                }
                continue;
            case State::Text:
                if (b == '<') {
                    openMarkup();
                    continue;
                }
                // Blanks and line breaks between tags count as a run too.
                if (!countCharacter(b)) {
                    overflow(State::DropText);
                    continue;
                }
                // The ampersand has just been counted as one character, and the reference it
                // starts adds nothing more: "&amp;" counts as 1.
                if (b == '&') {
                    m_entity = 0;
                    m_state = State::Entity;
                }
                break;
            // A "<" inside a reference opens markup as usual. The malformed text is passed on for
            // the XML reader to judge.
            case State::Entity:
                if (b == '<') {
                    openMarkup();
                    continue;
                }
                // The semicolon returns to plain text. The first 12 bytes after the ampersand are
                // free; from the 13th on they count as characters, so a reference that is never
                // closed cannot get round the limit.
                if (b == ';') {
                    m_state = State::Text;
                } else if (++m_entity > 12 && !countCharacter(b)) {
                    // a reference that never ends counts on as characters
                    overflow(State::DropText);
                    continue;
                }
                break;
            case State::Cdata:
                // The section closes on two or more brackets followed by ">". The bracket pair
                // belongs to the closing mark and is not counted as text.
                if (b == '>' && m_brackets >= 2) {
                    startText();
                    break;
                }
                if (b == ']') {
                    // counted once the section goes on: the last two end it
                    if (++m_brackets <= kCellMaxChars + 2)
                        break;
                }
                // Brackets held back are added now that the section has gone on. In "a]]b" the
                // letter a counts 1, the brackets wait, and b first adds the 2 brackets and then
                // itself, which makes 4.
                m_chars += std::max(0, m_brackets - (b == ']' ? 2 : 0));
                m_brackets = b == ']' ? 2 : 0;
                if (!countCharacter(b)) {
                    m_brackets = 0;
                    overflow(State::DropCdata);
                    continue;
                }
                break;
            default:
                // Markup too long stops the part in either overflow mode, because a tag cannot be
                // shortened and still be read.
                if (++m_markup > kMarkupLimit) {
                    m_failure = Failure::MarkupTooLong;
                    return;
                }
                markup(b, cdata);
                break;
            }
            // Reached by the cases that end in break. Those that open markup have written their
            // "<" in openMarkup and continue past this line, or it would appear twice.
            m_out.append(char(b));
        }
    }

    // The byte of a tag, comment, declaration or processing instruction.
    void markup(unsigned char b, const char *cdata)
    {
        switch (m_state) {
        case State::Open:
            // The byte after "<" tells the kind of markup: "!" for a comment, CDATA or
            // declaration, "?" for a processing instruction, anything else for a tag.
            m_state = b == '!' ? State::Bang : b == '?' ? State::Pi : State::Tag;
            if (b == '>')
                startText();
            break;
        case State::Bang:
            // Both counters start over here, since an earlier comment or CDATA section may have
            // left them set.
            m_cdata = 0;
            m_dashes = 0;
            m_state = b == '-' ? State::BangDash : b == '[' ? State::CdataPrefix : State::Tag;
            if (b == '>')
                startText();
            break;
        case State::BangDash:
            // A comment needs the second dash. The two opening dashes are not counted as closing
            // ones, so "<!-->" does not end the comment it starts.
            m_state = b == '-' ? State::Comment : State::Tag;
            break;
        case State::CdataPrefix:
            // Compares the bytes after "<![" with "CDATA[" one by one. The sixth match begins the
            // section's text, with a count of its own; a mismatch is followed as a declaration.
            if (b != static_cast<unsigned char>(cdata[m_cdata])) {
                m_state = State::Tag;
            } else if (++m_cdata == 6) {
                m_state = State::Cdata;
                m_chars = 0;
                m_brackets = 0;
            }
            break;
        case State::Comment:
            // Two dashes or more before ">" end the comment; any other byte sets the count back.
            if (b == '>' && m_dashes >= 2)
                startText();
            else
                m_dashes = b == '-' ? m_dashes + 1 : 0;
            break;
        case State::Pi:
            // The mark and ">" have to be neighbours. In "<?>" the opening question mark does not
            // serve as the closing one, because m_question is still false.
            if (b == '>' && m_question)
                startText();
            else
                m_question = b == '?';
            break;
        default: // a tag or a declaration: attribute values may hold '>'
            // In a="x>y" the ">" stands inside quotes and does not end the tag. A value closes
            // with the same kind of quote that opened it.
            if (m_quote) {
                if (b == m_quote)
                    m_quote = 0;
            } else if (b == '"' || b == '\'') {
                m_quote = b;
            } else if (b == '>') {
                startText();
            }
            break;
        }
    }

    // The opening "<" is the first byte of the markup count. State left by the tag before is
    // cleared, so an unclosed quote cannot reach into this one.
    void openMarkup()
    {
        m_state = State::Open;
        m_markup = 1;
        m_quote = 0;
        m_question = false;
        m_out.append('<');
    }
    // The count starts again after each tag, so the filter bounds single runs. The sum over a
    // cell's runs is checked where they are joined.
    void startText()
    {
        m_state = State::Text;
        m_chars = 0;
    }
    // Counts the byte when it starts a character; false when the run passes what it may hold.
    bool countCharacter(unsigned char b)
    {
        // Bytes of the form 10xxxxxx continue a UTF-8 character that has been counted already; a
        // Cyrillic letter of two bytes thus counts once.
        if ((b & 0xC0) == 0x80)
            return true;
        // In Cut mode one character more than a cell holds gets through. That extra one lets
        // sharedStrings tell a cut text from one that just fits.
        return ++m_chars <= kCellMaxChars + (m_overflow == Overflow::Cut ? 1 : 0);
    }
    // A run past a cell's length: the part stops, or the rest of the run is dropped.
    void overflow(State drop)
    {
        // After Fail the state no longer matters, because nothing more is filtered.
        if (m_overflow == Overflow::Fail)
            m_failure = Failure::TextTooLong;
        else
            m_state = drop;
    }

    QuaZipFile m_file;
    Overflow m_overflow;
    Failure m_failure = Failure::None;
    bool m_done = false;
    // Inflated bytes taken from the archive so far, compared with kPartLimit.
    qint64 m_read = 0;
    // Filtered bytes of the last chunk; those before m_outPos have been handed to the reader. It
    // is refilled once they are used up.
    QByteArray m_out;
    qsizetype m_outPos = 0;
    State m_state = State::Text;
    qint64 m_chars = 0;
    qint64 m_markup = 0;
    int m_entity = 0;
    int m_cdata = 0;
    int m_dashes = 0;
    // In a CDATA section these brackets are held back from m_chars until it is known whether they
    // close it; in a dropped one they serve to find its end.
    int m_brackets = 0;
    // The quote that opened the current attribute value, or 0 outside a value.
    unsigned char m_quote = 0;
    bool m_question = false;
    char m_chunk[65536];
};

// The reason a part could not be read, for the message; empty when the XML reader's own
// error is the reason.
QString partFault(const BoundedPart &part, const QString &name)
{
    // A failure listed here takes the place of the XML reader's message in checkPart.
    switch (part.failure()) {
    case BoundedPart::Failure::Missing:
        return QStringLiteral("нет части ") + name;
    case BoundedPart::Failure::Unopened:
        return QStringLiteral("не открывается часть ") + name;
    case BoundedPart::Failure::TooLarge:
        return QStringLiteral("часть ") + name + QStringLiteral(" больше 256 МБ");
    case BoundedPart::Failure::MarkupTooLong:
        return QStringLiteral("в части ") + name + QStringLiteral(" тег длиннее 1 МБ");
    case BoundedPart::Failure::TextTooLong:
        return QStringLiteral("текст в части ") + name + QStringLiteral(" длиннее %1 символов").arg(kCellMaxChars);
    case BoundedPart::Failure::Broken:
        return QStringLiteral("повреждена часть ") + name;
    case BoundedPart::Failure::None:
        break;
    }
    return QString();
}

// Ends the reading of a part that stopped: its own fault, else the XML reader's error.
void checkPart(const BoundedPart &part, const QXmlStreamReader &reader, const QString &name, const QString &path)
{
    // The part's own fault goes first. A part that was stopped looks to the XML reader like a
    // document that ends too early, and that message would hide the cause.
    if (const QString fault = partFault(part, name); !fault.isEmpty())
        unreadable(path, fault);
    if (reader.hasError())
        unreadable(path, reader.errorString());
}

// The shared strings; a string longer than a cell holds is kept empty, its index in `overLong`.
QStringList sharedStrings(QuaZip &zip, const QString &path, QSet<int> &overLong)
{
    const QString name = QStringLiteral("xl/sharedStrings.xml");
    QStringList strings;
    // The rest of a long string is dropped instead of failing the part, because a string that no
    // cell uses should not make the book unreadable.
    BoundedPart part(zip, name, BoundedPart::Overflow::Cut);
    // A workbook may do without shared strings, so a missing part gives an empty list.
    if (part.failure() == BoundedPart::Failure::Missing)
        return strings;
    QXmlStreamReader reader(&part);
    QString current;
    bool inItem = false;
    bool tooLong = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
            inItem = true;
            tooLong = false;
            current.clear();
        } else if (reader.isStartElement() && inItem && reader.name() == QLatin1String("t")) {
            // A string with mixed formatting is split into several <t> runs, which are joined
            // here.
            const QString text = reader.readElementText();
            // The sum is tested as well, since each run may fit while together they do not. Once
            // marked too long, the string ignores its further runs.
            if (!tooLong && current.size() + text.size() > kCellMaxChars) {
                tooLong = true;
                current.clear();
            }
            if (!tooLong)
                current += text;
        } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
            // The index is the list's size before the string is appended, so the insertion has to
            // come first. The empty entry keeps the numbers of the later strings right.
            if (tooLong)
                overLong.insert(int(strings.size()));
            strings << current;
            inItem = false;
        }
    }
    checkPart(part, reader, name, path);
    return strings;
}

// A row number as a sheet writes it: digits only, from 1 to the sheet's last row; 0 otherwise.
int sheetRow(QStringView digits)
{
    // Seven digits at most, so the sum below cannot overflow an int: 9999999 is the largest value
    // it can reach.
    if (digits.isEmpty() || digits.size() > 7)
        return 0;
    int row = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
        row = row * 10 + (c.unicode() - '0');
    }
    return row <= kSheetMaxRows ? row : 0;
}

// "BC12" → row 12, column 55; false for anything but 1–3 Latin letters and a row number
// within the sheet's limits.
bool parseReference(QStringView ref, int &row, int &column)
{
    column = 0;
    qsizetype i = 0;
    for (; i < ref.size() && i < 4; ++i) {
        const char16_t c = ref.at(i).toUpper().unicode();
        if (c < u'A' || c > u'Z')
            break;
        // Letters are read as a number in base 26 with A as 1. For "BC" the B gives 2 and the C
        // gives 2 * 26 + 3 = 55.
        column = column * 26 + (c - u'A' + 1);
    }
    row = sheetRow(ref.mid(i));
    // Row and column are overwritten even when the reference is refused, so a caller must not use
    // them after false.
    return i > 0 && i <= 3 && column <= kSheetMaxColumns && row > 0;
}

// The worksheet part of the first sheet of the workbook.
QString firstSheetPart(QuaZip &zip, const QString &path)
{
    QString relId;
    {
        const QString name = QStringLiteral("xl/workbook.xml");
        BoundedPart part(zip, name, BoundedPart::Overflow::Fail);
        QXmlStreamReader reader(&part);
        // Reading stops at the first sheet with a relationship id.
        while (!reader.atEnd() && relId.isEmpty()) {
            reader.readNext();
            // The attribute is matched by its local name, because the prefix in "r:id" is the
            // document's choice. "sheetId" is another name and does not match.
            if (reader.isStartElement() && reader.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute &a : reader.attributes())
                    if (a.name() == QLatin1String("id"))
                        relId = a.value().toString();
        }
        // A fault later in the part is of no interest once the id is known, so it is reported only
        // when none was found.
        if (relId.isEmpty())
            checkPart(part, reader, name, path);
    }
    const QString name = QStringLiteral("xl/_rels/workbook.xml.rels");
    BoundedPart part(zip, name, BoundedPart::Overflow::Fail);
    if (part.failure() == BoundedPart::Failure::Missing)
        return QStringLiteral("xl/worksheets/sheet1.xml");
    QXmlStreamReader rels(&part);
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")
            && rels.attributes().value(QLatin1String("Id")) == relId) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            // A target with a leading slash counts from the root of the archive, where entry names
            // have no slash. Others are relative to xl, so "worksheets/sheet1.xml" becomes
            // "xl/worksheets/sheet1.xml".
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    if (const QString fault = partFault(part, name); !fault.isEmpty())
        unreadable(path, fault);
    // A sheet without a matching relationship is looked for under its usual name. If that part is
    // missing as well, walkSheetPart reports it.
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

// "A1" for row 1, column 1.
QString cellReference(int row, int column)
{
    QString letters;
    // The reverse of parseReference, with no digit for zero, hence c - 1. For column 55, 54 % 26 =
    // 2 gives C and 54 / 26 = 2 goes on; then 1 % 26 = 1 gives B, and "BC" is complete.
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters + QString::number(row);
}

[[noreturn]] void cellTooLong(const QString &path, const QString &ref)
{
    unreadable(path, QStringLiteral("ячейка ") + ref + QStringLiteral(" длиннее %1 символов").arg(kCellMaxChars));
}

// A sheet's <row>: its number (one past the last without "r"); the cells start again.
void startRow(const QXmlStreamReader &reader, const QString &path, int &row, int &column)
{
    const QStringView r = reader.attributes().value(QLatin1String("r"));
    // An unusable number comes back from sheetRow as 0 and is refused below. A row without a
    // number follows the last one, so the first such row is 1.
    row = r.isEmpty() ? row + 1 : sheetRow(r);
    column = 0;
    if (row < 1 || row > kSheetMaxRows)
        unreadable(path, QStringLiteral("неверный номер строки \"") + r.toString() + QLatin1Char('"'));
}

// A <c>'s row and column from its reference; a cell without one follows the one before it.
// Gives the cell's name for messages.
QString cellPosition(const QString &ref, const QString &path, int &row, int &column)
{
    // A cell without a reference keeps the given row and moves one column on. The checks after
    // this also catch a cell that stands outside any row, where the row is still 0.
    if (ref.isEmpty())
        ++column;
    else if (!parseReference(ref, row, column))
        unreadable(path, QStringLiteral("неверная ссылка на ячейку \"") + ref + QLatin1Char('"'));
    if (row < 1 || column > kSheetMaxColumns)
        unreadable(path, QStringLiteral("ячейка вне листа"));
    return ref.isEmpty() ? cellReference(row, column) : ref;
}

// One <c> of a worksheet: its place (from 1), name, attributes and content.
struct SheetCell
{
    int row = 0;
    int column = 0;
    QString ref;
    QString type;
    int style = 0;
    QString value;   // the <v> or the runs of <t>, joined
    QString formula; // the <f>, without "="
};

// Walks the rows and cells of a worksheet part: `onCell` gets each cell, `onOther` sees every
// other start element. A cell's content is bounded as a whole.
template<typename OnCell, typename OnOther>
void walkSheetPart(QuaZip &zip, const QString &path, const QString &partName, OnCell onCell, OnOther onOther)
{
    // Fail mode stops at an over-long text, so the cell it stands in can still be named in the
    // message.
    BoundedPart part(zip, partName, BoundedPart::Overflow::Fail);
    QXmlStreamReader reader(&part);
    int row = 0;
    int column = 0;
    // the cell being read, for a message about it
    QString cellRef;
    // A text too long is blamed on the cell being read, if there is one; any other fault concerns
    // the whole part.
    auto checkSheet = [&] {
        if (part.failure() == BoundedPart::Failure::TextTooLong && !cellRef.isEmpty())
            cellTooLong(path, cellRef);
        checkPart(part, reader, partName, path);
    };
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("row")) {
            startRow(reader, path, row, column);
        } else if (reader.name() == QLatin1String("c")) {
            SheetCell cell;
            const QXmlStreamAttributes a = reader.attributes();
            cell.type = a.value(QLatin1String("t")).toString();
            cell.style = a.value(QLatin1String("s")).toInt();
            cell.row = row;
            // The row goes in as the cell's own copy, so a reference to another row affects this
            // cell alone. The column is shared, so a later cell without a reference continues from
            // it.
            cellRef = cellPosition(a.value(QLatin1String("r")).toString(), path, cell.row, column);
            cell.column = column;
            cell.ref = cellRef;
            // The end of the document is tested too, or a part that breaks off inside a cell would
            // keep this loop running.
            while (!(reader.isEndElement() && reader.name() == QLatin1String("c")) && !reader.atEnd()) {
                reader.readNext();
                if (!reader.isStartElement())
                    continue;
                // A stored value comes in <v> and an inline text in one or more <t> runs; both add
                // to the same value.
                QString *into = reader.name() == QLatin1String("f") ? &cell.formula
                                : reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t") ? &cell.value
                                                                                                               : nullptr;
                if (!into)
                    continue;
                *into += reader.readElementText();
                // The filter bounds single runs, so their sum has to be checked here.
                if (into->size() > kCellMaxChars)
                    cellTooLong(path, cellRef);
            }
            // The fault is raised before the callback, so that a cell read halfway is not handed
            // on.
            if (reader.hasError())
                checkSheet();
            onCell(cell);
            // Without this a long text after the cell would be reported under the cell's name.
            cellRef.clear();
        } else {
            // Elements inside a cell are used up by the loop above and do not arrive here.
            onOther(reader);
        }
    }
    checkSheet();
}

} // namespace

QString QuotedValue(const QString &value)
{
    // A value of exactly the limit is shown whole; a longer one is cut there and gets an ellipsis.
    if (value.size() <= kQuotedValueMax)
        return value;
    // a character of two halves is not split
    const int cut = value.at(kQuotedValueMax - 1).isHighSurrogate() ? kQuotedValueMax - 1 : kQuotedValueMax;
    return value.left(cut) + QChar(0x2026);
}

QString TImportTable::cell(int row, int column) const
{
    if (row < 1 || column < 1)
        return QString();
    // The key holds the row in its upper 32 bits and the column in the lower ones, so row 2,
    // column 3 is 2 * 2^32 + 3. setCell has to pack it the same way. A place without a value gives
    // an empty text.
    return cells.value(quint64(row) << 32 | quint32(column));
}

QString TImportTable::field(int record, const QString &name) const
{
    // ReadDbfRows stores the names trimmed and in capitals, so the wanted name is brought to the
    // same form. Of two equal names the first one is found.
    const int index = fieldNames.indexOf(name.trimmed().toUpper());
    // Records count from 0, unlike sheet rows, which count from 1.
    if (index < 0 || record < 0 || record >= rows.size())
        return QString();
    return rows.at(record).value(index);
}

void TImportTable::setCell(int row, int column, const QString &text)
{
    // Blank texts are not stored, so a blank cell and an absent one look alike, and lastRow is the
    // last row with something in it.
    if (row < 1 || column < 1 || text.isEmpty())
        return;
    cells.insert(quint64(row) << 32 | quint32(column), text);
    lastRow = std::max(lastRow, row);
}

TImportTable ReadXlsxRows(const QString &path, int maxColumn)
{
    checkExists(path);
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        unreadable(path, QStringLiteral("это не книга Excel (.xlsx)"));
    TImportTable table;
    QSet<int> overLong;
    // The strings come before the sheet, because its cells refer to them by index.
    const QStringList strings = sharedStrings(zip, path, overLong);
    walkSheetPart(zip, path, firstSheetPart(zip, path), [&](const SheetCell &c) {
        QString value = c.value;
        if (c.type == QLatin1String("s")) {
            const int index = value.toInt();
            // An over-long string fails the reading when a cell refers to it. The test stands
            // ahead of the column limit, so it holds for columns beyond the limit too.
            if (overLong.contains(index))
                cellTooLong(path, c.ref);
            value = strings.value(index);
        } else if (c.type == QLatin1String("b")) {
            value = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        }
        // A limit of 0 or less takes in all columns.
        if (maxColumn <= 0 || c.column <= maxColumn)
            table.setCell(c.row, c.column, value);
    }, [](const QXmlStreamReader &) {});
    zip.close();
    return table;
}

namespace {

// What the reading child sends its parent: records of a kind byte, then for a cell its row
// (uint32) and column (uint16) and its value (int64, double, or uint32 length and UTF-8 bytes);
// a failure carries its reason as text; the end closes a complete reading. A whole book's
// reading also sends each sheet's name before its cells, and dates as texts of their own kind.
enum XlsRecord : char { XlsInt = 'i', XlsDouble = 'd', XlsText = 't', XlsFailure = 'f', XlsEnd = 'e', XlsSheet = 's', XlsDate = 'D' };

// The child's whole output and the time it may take.
constexpr qsizetype kXlsOutputLimit = 512 * 1024 * 1024;
constexpr int kXlsTimeLimitMs = 120 * 1000;

void sendAll(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    // A pipe may accept part of the data, so the rest is sent in further rounds. Errors other than
    // an interrupted call end the child at once, since the pipe is its only way to report
    // anything.
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ::_exit(3);
        p += n;
        size -= size_t(n);
    }
}

void sendText(int fd, const char *text)
{
    // The length goes ahead of the bytes and no terminator follows. Numbers are sent as they lie
    // in memory, which suits two processes forked from one program.
    const quint32 length = quint32(std::strlen(text));
    sendAll(fd, &length, sizeof length);
    sendAll(fd, text, length);
}

TXlsReadingProbe xlsProbe = nullptr;

// The child's work: only the library and plain writes, then _exit without the parent's clean-up.
[[noreturn]] void readXlsInChild(const char *name, int maxColumn, int fd, bool wholeBook)
{
    // Sends the reason as a failure record and does not return, so the checks below need no branch
    // of their own to leave.
    auto fail = [fd](const char *reason) {
        const char kind = XlsFailure;
        sendAll(fd, &kind, 1);
        sendText(fd, reason);
        ::_exit(1);
    };
    // The probe runs after the fork, so whatever it does to the process happens to the child and
    // not to the program.
    if (xlsProbe)
        xlsProbe();
    const void *handle = nullptr;
    if (freexl_open(name, &handle) != FREEXL_OK)
        fail("это не книга Excel (.xls)");
    // Reading as plain rows takes the first sheet alone; a whole book asks the library for the
    // count.
    unsigned int sheetCount = 1;
    if (wholeBook && (freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheetCount) != FREEXL_OK || sheetCount == 0))
        fail("нет листа");
    if (sheetCount > unsigned(kBookMaxSheets))
        fail("в книге больше 255 листов");
    for (unsigned int sheet = 0; sheet < sheetCount; ++sheet) {
    unsigned int rows = 0;
    unsigned short columns = 0;
    // The dimensions belong to the active sheet, so the selection has to succeed first.
    if (freexl_select_active_worksheet(handle, (unsigned short)sheet) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        fail("нет листа");
    // The name record goes ahead of the sheet's cells, because the parent adds cells to the sheet
    // it heard of last. A name that cannot be read is sent empty, so the sheet still has its
    // place.
    if (wholeBook) {
        const char *sheetName = nullptr;
        const char kind = XlsSheet;
        sendAll(fd, &kind, 1);
        sendText(fd, freexl_get_worksheet_name(handle, (unsigned short)sheet, &sheetName) == FREEXL_OK && sheetName ? sheetName : "");
    }
    // The smaller of the limit and the sheet's width: limit 5 on 12 columns reads 5, while limit 0
    // reads all 12.
    const unsigned short last = maxColumn > 0 && maxColumn < columns ? (unsigned short)maxColumn : columns;
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < last; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                fail("ячейка не читается");
            // A kind left at 0 means nothing to send. Empty cells and empty texts are passed over
            // that way.
            char kind = 0;
            switch (value.type) {
            case FREEXL_CELL_INT:
                kind = XlsInt;
                break;
            case FREEXL_CELL_DOUBLE:
                kind = XlsDouble;
                break;
            case FREEXL_CELL_DATE:
                // A date has its own kind in a whole book alone. For plain rows it falls through
                // and goes out as text.
                if (wholeBook && value.value.text_value && *value.value.text_value) {
                    kind = XlsDate;
                    break;
                }
                [[fallthrough]];
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (value.value.text_value && *value.value.text_value)
                    kind = XlsText;
                break;
            default:
                break;
            }
            if (!kind)
                continue;
            // Places are sent counted from 1, while the library counts from 0.
            const quint32 row = r + 1;
            const quint16 column = c + 1;
            sendAll(fd, &kind, 1);
            sendAll(fd, &row, sizeof row);
            sendAll(fd, &column, sizeof column);
            // The width sent has to match what readChildRecords takes for the kind: 64 bits for a
            // whole number, a double, or a length with bytes.
            if (kind == XlsInt) {
                const qint64 v = value.value.int_value;
                sendAll(fd, &v, sizeof v);
            } else if (kind == XlsDouble) {
                sendAll(fd, &value.value.double_value, sizeof(double));
            } else {
                sendText(fd, value.value.text_value);
            }
        }
    }
    freexl_close(handle);
    // The parent takes output without this record as damaged, so a child that dies on the way
    // cannot pass for one that finished.
    const char end = XlsEnd;
    sendAll(fd, &end, 1);
    ::close(fd);
    ::_exit(0);
}

// Reads the child's output whole within the time and size limits; false when it stops early.
bool collectChildOutput(int fd, QByteArray &out)
{
    QElapsedTimer clock;
    clock.start();
    char chunk[65536];
    for (;;) {
        // One clock covers the whole reading. A child that sends a little at a time does not gain
        // time with each piece.
        const qint64 left = kXlsTimeLimitMs - clock.elapsed();
        if (left <= 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, int(left));
        if (ready < 0 && errno == EINTR)
            continue;
        // 0 means the time ran out while waiting, and a negative value that the wait failed.
        if (ready <= 0)
            return false;
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        // The end shows once no process holds the write end any more, so the parent must have
        // closed its own copy before calling this.
        if (n == 0)
            return true;
        // Tested before the append, so the buffer does not grow past the limit.
        if (out.size() + n > kXlsOutputLimit)
            return false;
        out.append(chunk, n);
    }
}

// The table from the child's records; the reason of a failure or of an incomplete output.
// The fields of the child's records, read in order; false once the output ends too early.
struct ChildRecords
{
    // A reference, so the output has to outlive this object.
    const QByteArray &out;
    qsizetype at = 0;

    bool take(void *to, qsizetype size)
    {
        // Comparing with what is left, instead of adding to the position, cannot overflow. On
        // failure the position stays where it was.
        if (out.size() - at < size)
            return false;
        // Fields follow each other without padding, so they are copied out and not read in place.
        std::memcpy(to, out.constData() + at, size_t(size));
        at += size;
        return true;
    }

    bool takeText(QString &text)
    {
        quint32 length = 0;
        // The stated length is checked against the remaining bytes before the text is made from
        // them.
        if (!take(&length, sizeof length) || out.size() - at < qsizetype(length))
            return false;
        text = QString::fromUtf8(out.constData() + at, qsizetype(length));
        at += length;
        return true;
    }
};

// One cell record of the child: its kind, place (from 1) and value.
struct ChildCell
{
    char kind = 0;
    quint32 row = 0;
    quint16 column = 0;
    qint64 whole = 0;
    double number = 0;
    QString text;
};

// Reads the child's records up to the end record: sheet names to `onSheet`, cells to `onCell`
// (which may refuse one with a reason). Gives the reason a reading failed, empty when complete.
template<typename OnSheet, typename OnCell>
QString readChildRecords(const QByteArray &out, OnSheet onSheet, OnCell onCell)
{
    ChildRecords records{out};
    const QString broken = QStringLiteral("файл повреждён");
    for (;;) {
        char kind = 0;
        // Running out of records before the end record counts as damage.
        if (!records.take(&kind, 1))
            return broken;
        if (kind == XlsEnd)
            return QString();
        QString text;
        // A failure record ends the reading with the child's reason. If even that text is cut
        // short, the general message is given.
        if (kind == XlsFailure)
            return records.takeText(text) ? text : broken;
        if (kind == XlsSheet) {
            if (!records.takeText(text))
                return broken;
            onSheet(text);
            continue;
        }
        ChildCell cell;
        cell.kind = kind;
        // Row and column come in the order and widths the child writes; a change there needs the
        // same change here.
        if (!records.take(&cell.row, sizeof cell.row) || !records.take(&cell.column, sizeof cell.column))
            return broken;
        // Stays false for a kind that is not known, so such a record is refused like a broken one.
        bool ok = false;
        if (kind == XlsInt)
            ok = records.take(&cell.whole, sizeof cell.whole);
        else if (kind == XlsDouble)
            ok = records.take(&cell.number, sizeof cell.number);
        else if (kind == XlsText || kind == XlsDate)
            ok = records.takeText(cell.text);
        if (!ok)
            return broken;
        if (const QString refused = onCell(cell); !refused.isEmpty())
            return refused;
    }
}

QString parseChildOutput(const QByteArray &out, TImportTable &table)
{
    return readChildRecords(out, [](const QString &) {}, [&](const ChildCell &c) {
        // Fifteen significant digits hide the rounding of binary fractions: a stored
        // 0.30000000000000004 comes out as "0.3".
        const QString text = c.kind == XlsInt      ? QString::number(c.whole)
                             : c.kind == XlsDouble ? QString::number(c.number, 'g', 15)
                                                   : c.text;
        table.setCell(int(c.row), int(c.column), text);
        return QString();
    });
}

} // namespace

TXlsReadingProbe SetXlsReadingProbe(TXlsReadingProbe probe)
{
    // Returns the former probe so that it can be put back. A child gets the probe that is set at
    // the moment it is forked.
    return std::exchange(xlsProbe, probe);
}

namespace {

// Runs the reading child and gives its whole output.
QByteArray readXlsOutput(const QString &path, int maxColumn, bool wholeBook)
{
    checkExists(path);
    // The name is encoded before the fork, which leaves the child with plain characters to pass to
    // the library.
    const QByteArray name = QFile::encodeName(path);
    int fds[2];
    // Closing on exec keeps programs started elsewhere from inheriting the write end, which would
    // hold the pipe open and delay the end of the output.
    if (::pipe2(fds, O_CLOEXEC) != 0)
        unreadable(path, QStringLiteral("не удалось начать чтение"));
    // The library works in a process of its own, so a damaged file that crashes it ends the child
    // and not the program.
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        unreadable(path, QStringLiteral("не удалось начать чтение"));
    }
    if (child == 0) {
        ::close(fds[0]);
        // Does not return, so the child does not reach the parent's steps below.
        readXlsInChild(name.constData(), maxColumn, fds[1], wholeBook);
    }
    ::close(fds[1]);
    QByteArray out;
    // The parent's copy of the write end is closed by now; with it open the reading would wait for
    // the time limit instead of seeing the end.
    const bool whole = collectChildOutput(fds[0], out);
    ::close(fds[0]);
    // A child that went past a limit may still be working, so it is killed before the wait below,
    // which has no limit of its own.
    if (!whole)
        ::kill(child, SIGKILL);
    int status = 0;
    // The child is waited for in either case, so that no finished process is left behind. An
    // interrupted wait is repeated.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // This comes before the signal test, because a child killed above would otherwise be reported
    // as a damaged file.
    if (!whole)
        unreadable(path, QStringLiteral("чтение не уложилось в отведённые время и память"));
    // Exit codes are not looked at: a child that gave up has sent its reason, or lacks the end
    // record, and the parsers notice both.
    if (WIFSIGNALED(status))
        unreadable(path, QStringLiteral("файл повреждён, его чтение прервано"));
    return out;
}

// The records of a whole book's reading.
QString parseBookOutput(const QByteArray &out, TImportBook &book)
{
    // Counts over all sheets, since the limit is for the book.
    int cellCount = 0;
    return readChildRecords(out, [&](const QString &name) { book.sheets.append(TImportBookSheet{name, {}, {}}); },
        [&](const ChildCell &c) {
            // A cell ahead of the first sheet name has no sheet to go to, so the output counts as
            // damaged.
            if (book.sheets.isEmpty() || c.row < 1 || c.column < 1)
                return QStringLiteral("файл повреждён");
            TImportBookCell cell;
            // The child counts from 1, the cells of a book from 0: record row 1, column 1 becomes
            // 0, 0.
            cell.row = int(c.row) - 1;
            cell.column = int(c.column) - 1;
            cell.text = c.text;
            if (c.kind == XlsInt || c.kind == XlsDouble) {
                cell.type = TImportBookCell::Number;
                cell.number = c.kind == XlsInt ? double(c.whole) : c.number;
            } else if (const QDate date = QDate::fromString(c.text, QStringLiteral("yyyy-MM-dd"));
                       c.kind == XlsDate && date.isValid()) {
                cell.type = TImportBookCell::Date;
                // A date is kept as the number of days since 30 December 1899, so 1 January 2000
                // is 36526. A date text that does not parse stays a text cell.
                cell.number = double(QDate(1899, 12, 30).daysTo(date));
                cell.text.clear();
            }
            if (++cellCount > kBookMaxCells)
                return QStringLiteral("в книге больше %1 заполненных ячеек").arg(kBookMaxCells);
            book.sheets.last().cells.append(cell);
            return QString();
        });
}

TImportBook readXlsBookInChild(const QString &path)
{
    // Column limit 0 asks for the full width of each sheet.
    const QByteArray out = readXlsOutput(path, 0, true);
    TImportBook book;
    const QString failure = parseBookOutput(out, book);
    // This covers the child's own reason as well as output that breaks off.
    if (!failure.isEmpty())
        unreadable(path, failure);
    return book;
}

} // namespace

TImportTable ReadXlsRows(const QString &path, int maxColumn)
{
    const QByteArray out = readXlsOutput(path, maxColumn, false);
    TImportTable table;
    const QString failure = parseChildOutput(out, table);
    if (!failure.isEmpty())
        unreadable(path, failure);
    return table;
}

// The header's record count, header and record lengths against the file's size: a count the
// file cannot hold is refused before any record is read.
void checkDbfHeader(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(path, QStringLiteral("файл не открывается"));
    const QByteArray head = file.read(32);
    const auto *b = reinterpret_cast<const uchar *>(head.constData());
    // The bytes are read through the pointer after this test, which makes sure all 32 are there.
    if (head.size() < 32)
        unreadable(path, QStringLiteral("это не таблица DBF"));
    // The count is stored low byte first: 2C 01 00 00 is 0x012C, or 300 records. Each byte is
    // widened before its shift, so the top one cannot turn the number negative.
    const quint64 count = quint64(b[4]) | quint64(b[5]) << 8 | quint64(b[6]) << 16 | quint64(b[7]) << 24;
    const quint64 headerLength = quint64(b[8]) | quint64(b[9]) << 8;
    const quint64 recordLength = quint64(b[10]) | quint64(b[11]) << 8;
    // The header takes its fixed 32 bytes and at least one more. A record length of 0 would also
    // make the division below impossible.
    if (headerLength < 33 || recordLength == 0)
        unreadable(path, QStringLiteral("это не таблица DBF"));
    const quint64 size = quint64(file.size());
    // With a header of 97 bytes and 300 records of 20, the file needs 97 + 6000 = 6097 bytes. The
    // product of a 32-bit count and a 16-bit length fits in 64 bits.
    if (headerLength + count * recordLength > size)
        unreadable(path, QStringLiteral("в заголовке %1 записей, а файл вмещает %2")
                             .arg(count)
                             .arg(size > headerLength ? (size - headerLength) / recordLength : 0));
}

TImportTable ReadDbfRows(const QString &path)
{
    checkExists(path);
    // The counts in the header are checked before the library works with them.
    checkDbfHeader(path);
    DBFHandle dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!dbf)
        unreadable(path, QStringLiteral("это не таблица DBF"));
    // Closes the table on each way out, including the exceptions thrown below.
    struct Closer
    {
        DBFHandle h;
        ~Closer() { DBFClose(h); }
    } closer{dbf};
    const int fields = DBFGetFieldCount(dbf);
    const int records = DBFGetRecordCount(dbf);
    if (fields <= 0 || records < 0)
        unreadable(path, QStringLiteral("это не таблица DBF"));
    // the language driver names the code page; Windows Cyrillic unless it says otherwise
    const QString codePage = QString::fromLatin1(DBFGetCodePage(dbf) ? DBFGetCodePage(dbf) : "");
    // The two driver codes listed and any name containing 866 select the DOS Cyrillic page. A
    // table that names no code page is read as windows-1251.
    const char *encoding = codePage == QLatin1String("LDID/38") || codePage == QLatin1String("LDID/101")
                               || codePage.contains(QLatin1String("866"))
        ? "IBM866"
        : "windows-1251";
    QStringDecoder decode(encoding);
    TImportTable table;
    for (int f = 0; f < fields; ++f) {
        // The buffer starts as zeros with a byte to spare, so the name is terminated.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
        // Capitals without blanks, the form TImportTable::field looks for.
        table.fieldNames << QString::fromLatin1(name).trimmed().toUpper();
    }
    for (int r = 0; r < records; ++r) {
        QStringList cells;
        for (int f = 0; f < fields; ++f) {
            // the library gives no text for a record it could not read
            const char *raw = DBFReadStringAttribute(dbf, r, f);
            // The message counts records from 1, as people do.
            if (!raw)
                unreadable(path, QStringLiteral("запись %1 не читается").arg(r + 1));
            // A NULL field becomes an empty text. Padding blanks are trimmed, so a field filled
            // with blanks is empty too.
            cells << (DBFIsAttributeNULL(dbf, r, f) ? QString() : QString(decode(QByteArray(raw))).trimmed());
        }
        // A deleted record is read and then left out, so one that cannot be read still fails the
        // table. Record numbers in the result can therefore be lower than those in the file.
        if (!DBFIsRecordDeleted(dbf, r))
            table.rows << cells;
    }
    return table;
}

TImportTable ReadSpreadsheetRows(const QString &path, int maxColumn)
{
    // The suffix alone decides, in capitals or not. Anything other than xls goes to the .xlsx
    // reader, which refuses a file that is no archive.
    if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return ReadXlsRows(path, maxColumn);
    return ReadXlsxRows(path, maxColumn);
}

// ---- a whole workbook with types and styles ----

namespace {

[[noreturn]] void tooManyCells(const QString &path)
{
    unreadable(path, QStringLiteral("в книге больше %1 заполненных ячеек").arg(kBookMaxCells));
}

// The sheets of the workbook in their order: names and worksheet parts.
QList<QPair<QString, QString>> bookSheets(QuaZip &zip, const QString &path)
{
    // The second text holds the relationship id at first and is replaced by the part's name once
    // the relationships have been read.
    QList<QPair<QString, QString>> sheets; // name, relationship id
    {
        const QString name = QStringLiteral("xl/workbook.xml");
        BoundedPart part(zip, name, BoundedPart::Overflow::Fail);
        QXmlStreamReader reader(&part);
        while (!reader.atEnd()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("sheet")) {
                QString id;
                for (const QXmlStreamAttribute &a : reader.attributes())
                    if (a.name() == QLatin1String("id"))
                        id = a.value().toString();
                sheets.append({reader.attributes().value(QLatin1String("name")).toString(), id});
                if (sheets.size() > kBookMaxSheets)
                    unreadable(path, QStringLiteral("в книге больше %1 листов").arg(kBookMaxSheets));
            }
        }
        // Checked inside the block, because the part has to be closed before the relationships are
        // opened.
        checkPart(part, reader, name, path);
    }
    QHash<QString, QString> targets;
    const QString name = QStringLiteral("xl/_rels/workbook.xml.rels");
    BoundedPart part(zip, name, BoundedPart::Overflow::Fail);
    // A book without this part is accepted; its sheets then take their names by position.
    if (part.failure() != BoundedPart::Failure::Missing) {
        QXmlStreamReader rels(&part);
        while (!rels.atEnd()) {
            rels.readNext();
            if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")) {
                QString target = rels.attributes().value(QLatin1String("Target")).toString();
                target = target.startsWith(QLatin1Char('/')) ? target.mid(1) : QStringLiteral("xl/") + target;
                targets.insert(rels.attributes().value(QLatin1String("Id")).toString(), target);
            }
        }
        checkPart(part, rels, name, path);
    }
    // A sheet whose id has no target falls back to its place in the book: the first becomes
    // sheet1.xml, the second sheet2.xml.
    for (qsizetype i = 0; i < sheets.size(); ++i)
        sheets[i].second = targets.value(sheets[i].second, QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1));
    return sheets;
}

quint32 xmlColor(const QXmlStreamAttributes &a)
{
    const QStringView rgb = a.value(QLatin1String("rgb"));
    // The last six digits are the colour and those before them its opacity: "FFFF0000" gives
    // 0xFF0000, red.
    if (!rgb.isEmpty())
        return rgb.right(6).toUInt(nullptr, 16);
    if (a.hasAttribute(QLatin1String("indexed"))) {
        static constexpr quint32 palette[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};
        const int i = a.value(QLatin1String("indexed")).toInt();
        // Indexes 8 to 15 repeat the colours of 0 to 7, so 10 is palette[2], red. Higher indexes,
        // and colours given in another way such as by theme, come out as 0, black.
        return i >= 8 && i < 16 ? palette[i - 8] : (i >= 0 && i < 8 ? palette[i] : 0);
    }
    return 0;
}

int borderStyle(QStringView style)
{
    // Styles are reduced to three widths: 0 for no line, 1 for a thin one and 2 for a thick one.
    // "mediumDashed" counts as thick and "dashed" as thin.
    if (style.isEmpty() || style == QLatin1String("none"))
        return 0;
    if (style == QLatin1String("medium") || style == QLatin1String("thick") || style == QLatin1String("double")
        || style.startsWith(QLatin1String("medium")))
        return 2;
    return 1;
}

// The cell styles (cellXfs) with their number formats, fonts, borders and alignment.
QList<TImportBookStyle> bookStyles(QuaZip &zip, const QString &path)
{
    const QString name = QStringLiteral("xl/styles.xml");
    BoundedPart part(zip, name, BoundedPart::Overflow::Fail);
    QList<TImportBookStyle> styles;
    if (part.failure() == BoundedPart::Failure::Missing)
        return styles;
    // Holds the formats the book defines itself. A built-in number is not listed there, so its
    // style keeps the number with an empty code.
    QHash<int, QString> codes;
    QList<TImportBookStyle> fonts;   // font fields only
    QList<TImportBookStyle> borders; // border fields only
    QXmlStreamReader reader(&part);
    // The same element names occur in several places, and the section tells them apart: an <xf>
    // counts in cellXfs and not in cellStyleXfs, a <font> in fonts and not in dxfs.
    QString section;
    QString edge;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            const QStringView n = reader.name();
            if (n == QLatin1String("fonts") || n == QLatin1String("borders") || n == QLatin1String("cellXfs"))
                section.clear();
            // Once an edge is closed, the colour of another line, such as the diagonal, is not put
            // on it.
            if (n == QLatin1String("left") || n == QLatin1String("right") || n == QLatin1String("top") || n == QLatin1String("bottom"))
                edge.clear();
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QStringView n = reader.name();
        const QXmlStreamAttributes a = reader.attributes();
        if (n == QLatin1String("fonts") || n == QLatin1String("borders") || n == QLatin1String("cellXfs")
            || n == QLatin1String("cellStyleXfs") || n == QLatin1String("dxfs")) {
            section = n.toString();
        } else if (n == QLatin1String("numFmt")) {
            codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
        } else if (section == QLatin1String("fonts")) {
            // Each <font> opens a new entry that the elements after it fill. A bare <b/> has no
            // value and so means bold; the value 0 switches it off.
            if (n == QLatin1String("font"))
                fonts.append(TImportBookStyle());
            else if (fonts.isEmpty())
                continue;
            else if (n == QLatin1String("b"))
                fonts.last().bold = a.value(QLatin1String("val")) != QLatin1String("0");
            else if (n == QLatin1String("i"))
                fonts.last().italic = a.value(QLatin1String("val")) != QLatin1String("0");
            else if (n == QLatin1String("u"))
                fonts.last().underline = a.value(QLatin1String("val")) != QLatin1String("none");
            else if (n == QLatin1String("strike"))
                fonts.last().strikeout = a.value(QLatin1String("val")) != QLatin1String("0");
            else if (n == QLatin1String("sz"))
                fonts.last().fontSize = a.value(QLatin1String("val")).toDouble();
            else if (n == QLatin1String("name"))
                fonts.last().fontName = a.value(QLatin1String("val")).toString();
            else if (n == QLatin1String("color"))
                fonts.last().fontColor = xmlColor(a);
        } else if (section == QLatin1String("borders")) {
            if (n == QLatin1String("border")) {
                borders.append(TImportBookStyle());
            } else if (borders.isEmpty()) {
                continue;
            } else if (n == QLatin1String("left") || n == QLatin1String("right") || n == QLatin1String("top")
                       || n == QLatin1String("bottom")) {
                edge = n.toString();
                // Edges are stored in the order left, top, right, bottom. The colour branch below
                // has to use the same numbers.
                const int i = edge == QLatin1String("left") ? 0 : edge == QLatin1String("top") ? 1 : edge == QLatin1String("right") ? 2 : 3;
                borders.last().borders[i].style = borderStyle(a.value(QLatin1String("style")));
            } else if (n == QLatin1String("color") && !edge.isEmpty()) {
                const int i = edge == QLatin1String("left") ? 0 : edge == QLatin1String("top") ? 1 : edge == QLatin1String("right") ? 2 : 3;
                borders.last().borders[i].color = xmlColor(a);
            }
        } else if (section == QLatin1String("cellXfs")) {
            if (n == QLatin1String("xf")) {
                // Fonts and borders stand ahead of cellXfs in the part, so their lists are
                // complete here. Copying their fields makes each style whole, and a cell's style
                // number is then an index into the result.
                TImportBookStyle style;
                style.numberFormat = a.value(QLatin1String("numFmtId")).toInt();
                style.formatCode = codes.value(style.numberFormat);
                // An index outside the list gives the default font fields instead of an error.
                const TImportBookStyle font = fonts.value(a.value(QLatin1String("fontId")).toInt());
                style.fontName = font.fontName;
                style.fontSize = font.fontSize;
                style.fontColor = font.fontColor;
                style.bold = font.bold;
                style.italic = font.italic;
                style.underline = font.underline;
                style.strikeout = font.strikeout;
                const TImportBookStyle border = borders.value(a.value(QLatin1String("borderId")).toInt());
                std::copy(std::begin(border.borders), std::end(border.borders), std::begin(style.borders));
                styles.append(style);
            } else if (n == QLatin1String("alignment") && !styles.isEmpty()) {
                // The element sits inside its <xf>, so it belongs to the style just added. Left,
                // centre and right are 1, 2 and 3; any other alignment is 0.
                const QStringView h = a.value(QLatin1String("horizontal"));
                styles.last().alignment = h == QLatin1String("left") ? 1 : h == QLatin1String("center") ? 2 : h == QLatin1String("right") ? 3 : 0;
            }
        }
    }
    checkPart(part, reader, name, path);
    return styles;
}

bool parseArea(QStringView ref, QRect &area)
{
    // A single reference without a colon is an area of one cell.
    const qsizetype colon = ref.indexOf(u':');
    int r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (!parseReference(colon < 0 ? ref : ref.left(colon), r1, c1))
        return false;
    if (colon < 0)
        r2 = r1, c2 = c1;
    else if (!parseReference(ref.mid(colon + 1), r2, c2))
        return false;
    // Columns are x and rows are y, both from 0, and the corners may come in either order. "B2:D5"
    // gives the points (1, 1) and (3, 4), an area 3 columns wide and 4 rows high.
    area = QRect(QPoint(std::min(c1, c2) - 1, std::min(r1, r2) - 1), QPoint(std::max(c1, c2) - 1, std::max(r1, r2) - 1));
    return true;
}

void readBookSheet(QuaZip &zip, const QString &path, const QString &partName, const QStringList &strings,
    const QSet<int> &overLong, TImportBookSheet &sheet, int &cellCount)
{
    walkSheetPart(zip, path, partName, [&](const SheetCell &c) {
        TImportBookCell cell;
        cell.row = c.row - 1;
        cell.column = c.column - 1;
        cell.style = c.style;
        // A formula is kept beside the stored result, which is read by its type below.
        if (!c.formula.isEmpty())
            cell.formula = QLatin1Char('=') + c.formula;
        if (c.type == QLatin1String("s")) {
            const int index = c.value.toInt();
            if (overLong.contains(index))
                cellTooLong(path, c.ref);
            cell.text = strings.value(index);
        } else if (c.type == QLatin1String("b")) {
            // A boolean is held as the number 1 or 0, with no text.
            cell.type = TImportBookCell::Boolean;
            cell.number = c.value == QLatin1String("1") ? 1 : 0;
        } else if (c.type == QLatin1String("e")) {
            cell.type = TImportBookCell::Error;
            cell.text = c.value;
        } else if (c.type == QLatin1String("str") || c.type == QLatin1String("inlineStr")) {
            cell.text = c.value;
        } else if (!c.value.isEmpty()) {
            // A cell with no type or with another one has to hold a number; text that does not
            // convert fails the whole book.
            bool ok = false;
            cell.number = c.value.toDouble(&ok);
            if (!ok)
                unreadable(path, QStringLiteral("в ячейке ") + c.ref + QStringLiteral(" не число"));
            cell.type = TImportBookCell::Number;
        } else if (cell.formula.isEmpty() && cell.style == 0) {
            return; // a blank cell without a style is no cell
        }
        // The count is passed by reference through the sheets, so the limit is for the book. Blank
        // cells that have a style count as well.
        if (++cellCount > kBookMaxCells)
            tooManyCells(path);
        sheet.cells.append(cell);
    }, [&](const QXmlStreamReader &reader) {
        // Merged areas are listed outside the cells, so they arrive through the walker's second
        // callback, where other elements are ignored.
        if (reader.name() != QLatin1String("mergeCell"))
            return;
        QRect area;
        if (!parseArea(reader.attributes().value(QLatin1String("ref")), area))
            unreadable(path, QStringLiteral("неверная область объединения"));
        sheet.merges.append(area);
    });
}

} // namespace

TImportBook ReadXlsxBook(const QString &path)
{
    checkExists(path);
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        unreadable(path, QStringLiteral("это не книга Excel (.xlsx)"));
    TImportBook book;
    QSet<int> overLong;
    // Strings and styles belong to the whole book and are read once, before the sheets whose cells
    // refer to them by index.
    const QStringList strings = sharedStrings(zip, path, overLong);
    book.styles = bookStyles(zip, path);
    int cellCount = 0;
    // The list of sheets is complete before the loop starts, so its parts are closed when the
    // first sheet is opened.
    for (const auto &[name, partName] : bookSheets(zip, path)) {
        TImportBookSheet sheet;
        sheet.name = name;
        readBookSheet(zip, path, partName, strings, overLong, sheet, cellCount);
        book.sheets.append(std::move(sheet));
    }
    zip.close();
    return book;
}

TImportBook ReadXlsBook(const QString &path)
{
    // The child sends names, places and values, so a book from an .xls file has no styles,
    // formulas or merged areas.
    TImportBook book = readXlsBookInChild(path);
    return book;
}

TImportBook ReadSpreadsheetBook(const QString &path)
{
    // The same choice by ending as in ReadSpreadsheetRows, so one file goes to the same format in
    // both.
    if (path.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
        return ReadXlsBook(path);
    return ReadXlsxBook(path);
}
