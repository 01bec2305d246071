// Writers of the grid export table: XLSX, HTML, text, framed text and XML.
#include <forms/grid/grid_export.h>

#include <forms/grid/display_format.h>

#include <core/base/fw_exceptions.h>
#include <core/system/sys_xlsx_stream.h>

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QSaveFile>
#include <QStringEncoder>
#include <QStringList>
#include <QXmlStreamWriter>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>


namespace {

// True when a text holds a line break or a tab, which a one-line export cell cannot keep.
bool needsFlat(QStringView text)
{
    // The test against "\r" comes first as a cheap cut: tab, line feed and carriage return are 9,
    // 10 and 13, so ordinary letters and digits drop out after one comparison.
    for (const QChar c : text)
        if (c.unicode() <= u'\r' && (c == u'\n' || c == u'\r' || c == u'\t'))
            return true;
    return false;
}

// Gives back the same text when there is nothing to replace, so ordinary cells cost only the scan.
// For example "a\r\nb\tc" becomes "a; b c".
QString flat(const QString &text)
{
    if (!needsFlat(text))
        return text;
    QString t = text;
    // The pair has to go before the single line feed; otherwise "\r\n" would turn into a carriage
    // return followed by "; ".
    t.replace(QLatin1String("\r\n"), QLatin1String("; "));
    t.replace(u'\n', QLatin1String("; "));
    t.replace(u'\t', u' ');
    return t;
}

// These words end up in the output, as the class of an HTML row and the kind attribute of an XML
// row, so changing one changes what readers of those files see. The return after the switch serves
// values outside the listed kinds.
const char *kindName(GridExportRow::Kind kind)
{
    switch (kind) {
    case GridExportRow::Band:
        return "band";
    case GridExportRow::Header:
        return "header";
    case GridExportRow::Data:
        return "data";
    case GridExportRow::Group:
        return "group";
    case GridExportRow::GroupFooter:
        return "groupfooter";
    case GridExportRow::Footer:
        return "footer";
    case GridExportRow::DetailCaption:
        return "detailcaption";
    case GridExportRow::DetailHeader:
        return "detailheader";
    case GridExportRow::DetailData:
        return "detail";
    case GridExportRow::Category:
        return "category";
    }
    return "data";
}

// Decides in every writer that treats headers apart: th cells in HTML, the rule below a header in
// framed text, the centred bordered format in the spreadsheet.
bool isHeaderKind(GridExportRow::Kind kind)
{
    return kind == GridExportRow::Band || kind == GridExportRow::Header || kind == GridExportRow::DetailHeader;
}

// The number of columns a row covers. A span below 1 counts as one column, so spans 1, 3 and 0
// give 5.
int spanOf(const GridExportRow &row)
{
    int c = 0;
    for (const GridExportCell &cell : row.cells)
        c += std::max(1, cell.span);
    return c;
}

QString writeFailed(const QString &fileName, const QString &reason)
{
    return QStringLiteral("Не удалось записать файл ") + fileName + (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
}

// Text written to a string, as UTF-8 into a byte array, or in chunks of UTF-8 to a device.
class TextOut
{
public:
    // Each constructor sets exactly one target and leaves the other two null; the put and flush
    // methods choose their way by that. The target is not owned and has to outlive this object.
    explicit TextOut(QString *string)
        : m_string(string)
    {
    }
    explicit TextOut(QIODevice *device)
        : m_device(device)
    {
    }
    explicit TextOut(QByteArray *bytes)
        : m_bytes(bytes)
    {
    }
    // True for a byte array and for a device. The framed writer asks this before it builds UTF-8
    // blocks on several threads, since putBytes has no branch for a string target.
    bool writesBytes() const { return m_string == nullptr; }
    // UTF-8 made elsewhere, after what was put before.
    void putBytes(const QByteArray &bytes)
    {
        if (m_bytes) {
            m_bytes->append(bytes);
        } else if (m_device) {
            // Text still waiting in the buffer was put earlier, so it must reach the device before
            // these bytes or the output would be out of order.
            flush();
            // The write stands before "&& m_ok" so that it is carried out even after an earlier
            // failure, while a failure once seen stays in m_ok.
            m_ok = m_device->write(bytes) == bytes.size() && m_ok;
        }
    }
    void put(const QString &text) { put(QStringView(text)); }
    void put(QStringView text)
    {
        // A string keeps the text as UTF-16; nothing is encoded or buffered, and no flush is
        // needed.
        if (m_string) {
            m_string->append(text);
            return;
        }
        // encoded straight into the byte buffer, which keeps its room between chunks
        QByteArray &buffer = m_bytes ? *m_bytes : m_buffer;
        // The buffer is first grown by the most the encoder may need, then cut back to the end it
        // reports. With 10 bytes used and 5 ASCII letters, the size ends at 15 whatever the upper
        // bound was.
        const qsizetype used = buffer.size();
        buffer.resize(used + m_encoder.requiredSpace(text.size()));
        char *end = m_encoder.appendToBuffer(buffer.data() + used, text);
        buffer.resize(end - buffer.constData());
        // Only the device's own buffer is emptied here, once it passes 64 KB; a byte array target
        // simply keeps growing.
        if (!m_bytes && m_buffer.size() > 65536)
            flush();
    }
    // Answers whether every device write so far was complete. There is no flush on destruction, so
    // whoever writes to a device has to call this last or lose up to a buffer of text. For the
    // other two targets it has nothing to write.
    bool flush()
    {
        if (m_device && !m_buffer.isEmpty()) {
            m_ok = m_device->write(m_buffer) == m_buffer.size() && m_ok;
            m_buffer.resize(0);
        }
        return m_ok;
    }

private:
    QString *m_string = nullptr;
    QIODevice *m_device = nullptr;
    QByteArray *m_bytes = nullptr;
    // Kept as a member because the encoder carries state from one put to the next: a surrogate
    // pair split over two calls still comes out as one character.
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_buffer;
    bool m_ok = true;
};

GridWaitHook &theWaitHook()
{
    static GridWaitHook hook;
    return hook;
}

// Counts the rows written for the wait window and asks it now and then whether to go on. A
// failure inside the hook counts as a cancel.
class Progress
{
public:
    // The hook is copied, so an export that is running keeps its own hook even if setWaitHook
    // replaces the global one meanwhile. A failure in begin is ignored and the export goes on.
    Progress(int total)
        : m_hook(theWaitHook())
    {
        if (m_hook.begin)
            RunGuarded([&]() { m_hook.begin(QStringLiteral("Выгрузка данных"), total); });
    }
    // Calling end from the destructor pairs it with begin on every way out of an export: success,
    // cancel, a file that cannot be opened.
    ~Progress()
    {
        if (m_hook.end)
            RunGuarded([&]() { m_hook.end(); });
    }
    // Asks the hook at rows 1024, 2048 and so on, so an export of fewer than 1024 rows is not
    // interrupted. Once cancelled it answers false for each further row, which the writers pass on
    // to stop their walk.
    bool row()
    {
        if ((++m_done & 1023) == 0)
            ask();
        return !m_cancelled;
    }
    bool cancelled() const { return m_cancelled; }

private:
    void ask()
    {
        // Without a step hook an export cannot be cancelled, and after a cancel the user is not
        // asked again.
        if (!m_hook.step || m_cancelled)
            return;
        bool goOn = false;
        // goOn is set back to false because the guarded call may fail at any point; only a step
        // that returns true lets the export continue.
        if (!RunGuarded([&]() { goOn = m_hook.step(m_done); }))
            goOn = false;
        m_cancelled = !goOn;
    }

    GridWaitHook m_hook;
    int m_done = 0;
    bool m_cancelled = false;
};

QString htmlColor(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

// One line per row with tabs between the fields. A null progress, as toText passes, means that
// nothing counts the rows or stops the walk.
bool writeText(const GridExportStream &stream, TextOut &out, Progress *progress)
{
    return stream.walk([&](const GridExportRow &row) {
        QStringList fields;
        // Rows of a detail section start with an empty field, which moves them one column to the
        // right under their master row.
        if (row.section > 0)
            fields << QString();
        for (const GridExportCell &cell : row.cells) {
            // A spanned cell puts its text in the first column and empty fields in the rest, so
            // later cells stay in their own columns: a span of 3 gives the text and two empty
            // fields.
            fields << flat(cell.text);
            for (int i = 1; i < cell.span; ++i)
                fields << QString();
        }
        out.put(fields.join(u'\t') + QLatin1String("\r\n"));
        if (!row.preview.isEmpty())
            out.put(u'\t' + flat(row.preview) + QLatin1String("\r\n"));
        return !progress || progress->row();
    }, GridExportStream::Texts);
}

// The framed text needs the widths of its columns before the first line. One walk over the
// rows measures the columns and keeps the flat texts in one buffer (a few bytes a cell beside
// the text); the lines are then padded from there.
bool writeFramedText(const GridExportStream &stream, TextOut &out, Progress *progress)
{
    // Widths are counted in UTF-16 units per section, and no column is narrower than 1. Sections
    // not listed in the stream get their entry when their first row is measured.
    QHash<int, QList<int>> widths;
    for (int s = 0; s < stream.widths.size(); ++s)
        widths[s] = QList<int>(stream.widths.at(s).size(), 1);
    struct Span
    {
        // The widest text seen for one combination of section, first column and span. These are
        // kept apart during the walk because the final widths of the single columns are not known
        // yet.
        int section, column, span, need;
    };
    QList<Span> spans;
    QHash<quint64, int> spanAt; // section, first column and span of a spanned cell
    struct StoredCell
    {
        // A position in the common text buffer instead of a pointer, since the buffer may move
        // while it grows.
        qsizetype offset;
        int length;
        int span;
        int alignment;
    };
    struct StoredRow
    {
        GridExportRow::Kind kind;
        int section;
        qsizetype firstCell;
        int cellCount;
    };
    std::u16string texts;
    std::vector<StoredCell> cells;
    std::vector<StoredRow> rows;
    // Only a first guess that saves reallocations: 1000 rows of 10 columns reserve 10,000 cells
    // and 120,000 characters. Everything still grows if rowCount or the guess is too low, and a
    // negative rowCount reserves nothing.
    cells.reserve(size_t(std::max(0, stream.rowCount)) * size_t(std::max<qsizetype>(1, stream.widths.value(0).size())));
    rows.reserve(size_t(std::max(0, stream.rowCount)));
    texts.reserve(cells.capacity() * 12);
    const bool measured = stream.walk(
        [&](const GridExportRow &row) {
            QList<int> &w = widths[row.section];
            const int n = spanOf(row);
            // A row that covers more columns than the section had so far adds them, so w[c] below
            // is in range for every cell of the row.
            while (w.size() < n)
                w << 1;
            rows.push_back(StoredRow{row.kind, row.section, qsizetype(cells.size()), int(row.cells.size())});
            int c = 0;
            for (const GridExportCell &cell : row.cells) {
                const int span = std::max(1, cell.span);
                const qsizetype offset = qsizetype(texts.size());
                if (needsFlat(cell.text)) {
                    const QString text = flat(cell.text);
                    texts.append(reinterpret_cast<const char16_t *>(text.constData()), size_t(text.size()));
                } else {
                    texts.append(reinterpret_cast<const char16_t *>(cell.text.constData()), size_t(cell.text.size()));
                }
                const int need = int(qsizetype(texts.size()) - offset);
                cells.push_back(StoredCell{offset, need, span, int(cell.alignment)});
                if (span <= 1) {
                    w[c] = std::max(w[c], need);
                } else {
                    // Packs the three numbers into one key: span in the low 20 bits, column in the
                    // next 20, section above them. Section 1, column 2, span 3 gives 2^40 + 2 *
                    // 2^20 + 3. Keys stay distinct as long as column and span are below 2^20. The
                    // list then holds one entry per combination, not one per spanned cell.
                    const quint64 key = (quint64(quint32(row.section)) << 40) | (quint64(quint32(c)) << 20) | quint32(span);
                    const auto it = spanAt.constFind(key);
                    if (it == spanAt.cend()) {
                        spanAt.insert(key, int(spans.size()));
                        spans << Span{row.section, c, span, need};
                    } else {
                        spans[it.value()].need = std::max(spans[it.value()].need, need);
                    }
                }
                c += span;
            }
            // Measuring already counts each row once; the lines count it again, which is why write
            // announces twice the row count for this format.
            return !progress || progress->row();
        },
        GridExportStream::Texts);
    if (!measured)
        return false;
    // spanned cells wider than their columns widen the last column they cover
    for (const Span &sp : std::as_const(spans)) {
        QList<int> &w = widths[sp.section];
        if (sp.column + sp.span - 1 >= w.size())
            continue;
        // A spanned cell also gains the " | " between the columns it covers, 3 characters each.
        // Columns 4 and 5 wide with span 2 give room for 12; a text of 15 widens the second column
        // from 5 to 8.
        int room = 3 * (sp.span - 1);
        for (int i = sp.column; i < sp.column + sp.span; ++i)
            room += w[i];
        if (sp.need > room)
            w[sp.column + sp.span - 1] += sp.need - room;
    }
    // the rules and line lengths of every section, made before the lines so that the
    // lines can be made on several threads at once
    QHash<int, QString> separators;
    QHash<int, size_t> lengths;
    for (auto it = widths.cbegin(); it != widths.cend(); ++it) {
        // Widths 4 and 8 give "|------+----------|": each column adds its width plus the two
        // spaces around the text. With CR LF that is 21 characters, the same as 3 + 7 + 11 in
        // length.
        QString line = QStringLiteral("|");
        const QList<int> &w = it.value();
        // every line of a section has one length: "|" and " text |" per column, then CR LF
        size_t length = 1 + 2;
        for (int i = 0; i < w.size(); ++i) {
            line += QString(w[i] + 2, u'-');
            line += i + 1 < w.size() ? u'+' : u'|';
            length += size_t(w[i]) + 3;
        }
        separators.insert(it.key(), line + QLatin1String("\r\n"));
        lengths.insert(it.key(), length);
    }
    // The helper threads look widths up at the same time. Going through a const reference keeps
    // those lookups to plain reads that neither insert an entry nor detach the hash.
    const QHash<int, QList<int>> &sectionWidths = widths;
    // the lines of rows [from, to): each written left to right, each cell padded with spaces
    // to its room; a header is closed by a rule unless another header row of its section
    // follows, the footer opened by one
    auto writeLines = [&](size_t from, size_t to, TextOut &o16, std::u16string &line) {
        for (size_t r = from; r < to; ++r) {
            const StoredRow &row = rows[r];
            // Neighbours are taken from the whole row list, not from [from, to), so rules come out
            // the same wherever a block begins or ends. With no row before it, a leading footer
            // still gets its rule.
            const StoredRow *next = r + 1 < rows.size() ? &rows[r + 1] : nullptr;
            const GridExportRow::Kind previous = r > 0 ? rows[r - 1].kind : GridExportRow::Data;
            const QList<int> &w = *sectionWidths.constFind(row.section);
            const QString &separator = *separators.constFind(row.section);
            if (row.kind == GridExportRow::Footer && previous != GridExportRow::Footer)
                o16.put(separator);
            const size_t length = lengths.value(row.section);
            // The buffer only grows; pos, not its size, tells how much of it belongs to the
            // current line.
            if (line.size() < length)
                line.resize(length); // keeps the room of the longest line so far
            char16_t *o = line.data();
            qsizetype pos = 0;
            o[pos++] = u'|';
            int c = 0;
            for (int i = 0; i < row.cellCount && c < w.size(); ++i) {
                const StoredCell &cell = cells[size_t(row.firstCell + i)];
                const int cover = cell.span;
                int room = 0;
                for (int k = c; k < c + cover && k < w.size(); ++k)
                    room += w[k];
                // The same room as in measuring, the column widths plus 3 for each inner border,
                // but counted only up to the last column of the section.
                room += 3 * (std::min(cover, int(w.size()) - c) - 1);
                // A text longer than its room is cut here, which keeps the copy inside the buffer
                // and the line at its fixed length.
                const int used = std::min(cell.length, room);
                int before = 0;
                if (cell.alignment & Qt::AlignRight)
                    before = room - used;
                else if (cell.alignment & Qt::AlignHCenter)
                    before = (room - used) / 2;
                const char16_t *text = texts.data() + cell.offset;
                // One space, the padding before, the text, the padding after and one more space,
                // then the bar. A room of 8 with "abc" aligned right has 6 spaces, the text, 1
                // space; centred it has 3 and 4, the odd space going to the right.
                std::fill_n(o + pos, 1 + before, u' ');
                std::copy(text, text + used, o + pos + 1 + before);
                std::fill_n(o + pos + 1 + before + used, room - used - before + 1, u' ');
                pos += room + 3;
                o[pos - 1] = u'|';
                c += cover;
            }
            // A row with fewer cells than columns is filled with empty ones, so that its borders
            // line up and it reaches the length of the rule.
            for (; c < w.size(); ++c) {
                std::fill_n(o + pos, w[c] + 2, u' ');
                pos += w[c] + 3;
                o[pos - 1] = u'|';
            }
            o[pos++] = u'\r';
            o[pos++] = u'\n';
            o16.put(QStringView(o, pos));
            const bool nextIsHeader = next && isHeaderKind(next->kind) && next->section == row.section;
            // The rule follows the last of consecutive header rows, so a band and the header below
            // it share one rule.
            if (isHeaderKind(row.kind) && !nextIsHeader)
                o16.put(separator);
        }
    };
    std::u16string line;
    // a large export is made in rounds of blocks of lines, one block a thread, written in order
    constexpr size_t block = 4096;
    constexpr size_t threads = 3;
    // A string target, or fewer than 8192 rows, is written on this thread. Going row by row lets a
    // cancel stop the output soon after the hook is asked.
    if (!out.writesBytes() || rows.size() < 2 * block) {
        for (size_t r = 0; r < rows.size(); ++r) {
            writeLines(r, r + 1, out, line);
            if (progress && !progress->row())
                return false;
        }
        return true;
    }
    // One round covers 12,288 rows, and at most that many are held as finished UTF-8 before they
    // go out.
    for (size_t at = 0; at < rows.size(); at += threads * block) {
        std::vector<QByteArray> chunks(threads);
        std::vector<std::thread> helpers;
        // Block 0 is left to the calling thread, and a helper starts only if its block has rows.
        // With 10,000 rows both helpers run, the second one with the 1808 rows from 8192 on.
        for (size_t t = 1; t < threads && at + t * block < rows.size(); ++t)
            helpers.emplace_back([&, t]() {
                // Each helper has its own output and line buffer and only reads the shared rows
                // and texts. t is captured by value because the loop changes it while the helper
                // runs.
                TextOut part(&chunks[t]);
                std::u16string own;
                writeLines(at + t * block, std::min(rows.size(), at + (t + 1) * block), part, own);
            });
        {
            TextOut part(&chunks[0]);
            writeLines(at, std::min(rows.size(), at + block), part, line);
        }
        // All helpers must have finished before their chunks are read. The chunks then go out by
        // index, so the row order does not depend on which thread was faster.
        for (std::thread &h : helpers)
            h.join();
        for (const QByteArray &chunk : chunks)
            out.putBytes(chunk);
        // Progress is counted here, on the calling thread, so the wait hook is not entered from a
        // helper. A cancel is therefore noticed only after a whole round is written.
        for (size_t r = at; r < std::min(rows.size(), at + threads * block); ++r)
            if (progress && !progress->row())
                return false;
    }
    return true;
}

// Writes the page in a single walk, one table row at a time. A walk that stops early leaves the
// page without its closing tags, and the false result makes write discard the file.
bool writeHtml(const GridExportStream &stream, TextOut &out, Progress *progress)
{
    out.put(QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
            + stream.title.toHtmlEscaped() + QStringLiteral("</title>\n</head>\n<body>\n"));
    if (!stream.title.isEmpty())
        out.put(QStringLiteral("<h3>") + stream.title.toHtmlEscaped() + QStringLiteral("</h3>\n"));
    out.put(QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" style=\"border-collapse:collapse\">\n"));
    int mainColumns = int(stream.widths.value(0).size());
    const bool done = stream.walk([&](const GridExportRow &row) {
        // The widest main row so far, needed for the colspan of a preview line, which should
        // stretch over the whole table.
        if (row.section == 0)
            mainColumns = std::max(mainColumns, spanOf(row));
        QString html = QStringLiteral("<tr class=\"") + QLatin1String(kindName(row.kind)) + QStringLiteral("\">");
        if (row.section > 0)
            html += QStringLiteral("<td></td>");
        const bool header = isHeaderKind(row.kind);
        for (const GridExportCell &cell : row.cells) {
            const int span = std::max(1, cell.span);
            const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
            QString attrs;
            if (span > 1)
                attrs += QStringLiteral(" colspan=\"") + QString::number(span) + u'"';
            if (cell.alignment & Qt::AlignRight)
                attrs += QStringLiteral(" align=\"right\"");
            else if (cell.alignment & Qt::AlignHCenter)
                attrs += QStringLiteral(" align=\"center\"");
            QString style;
            // The look of the row kind comes first and the cell's own style after it, because the
            // later CSS declaration wins: a group cell with its own background keeps that one over
            // #e8e8e8.
            if (row.kind == GridExportRow::Group || row.kind == GridExportRow::Category)
                style += QStringLiteral("background:#e8e8e8;font-weight:bold;");
            else if (row.kind == GridExportRow::Footer || row.kind == GridExportRow::GroupFooter)
                style += QStringLiteral("background:#f0f0f0;font-weight:bold;");
            if (cell.style.background.isValid())
                style += QStringLiteral("background:") + htmlColor(cell.style.background) + u';';
            if (cell.style.foreground.isValid())
                style += QStringLiteral("color:") + htmlColor(cell.style.foreground) + u';';
            if (cell.style.bold)
                style += QStringLiteral("font-weight:bold;");
            if (cell.style.italic)
                style += QStringLiteral("font-style:italic;");
            if (!style.isEmpty())
                attrs += QStringLiteral(" style=\"") + style + u'"';
            // Escaping has to precede the line breaks; the other way round the inserted br tags
            // would be escaped and shown as text.
            QString text = cell.text.toHtmlEscaped();
            text.replace(u'\n', QLatin1String("<br>"));
            html += u'<' + tag + attrs + u'>' + (text.isEmpty() ? QStringLiteral("&nbsp;") : text) + QStringLiteral("</")
                    + tag + u'>';
        }
        html += QStringLiteral("</tr>\n");
        if (!row.preview.isEmpty())
            html += QStringLiteral("<tr class=\"preview\"><td colspan=\"") + QString::number(std::max(1, mainColumns))
                    + QStringLiteral("\" style=\"color:#0000a0\">") + row.preview.toHtmlEscaped()
                    + QStringLiteral("</td></tr>\n");
        out.put(html);
        return !progress || progress->row();
    }, GridExportStream::Texts | GridExportStream::Styles);
    if (!done)
        return false;
    out.put(QStringLiteral("</table>\n</body>\n</html>\n"));
    return true;
}

// Writes the columns of each section and then the rows. The result is true only if the walk ran to
// its end and the writer met no error on its target.
bool writeXml(const GridExportStream &stream, QXmlStreamWriter &xml, Progress *progress)
{
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("grid"));
    if (!stream.title.isEmpty())
        xml.writeAttribute(QStringLiteral("title"), stream.title);
    for (int s = 0; s < stream.widths.size(); ++s) {
        xml.writeStartElement(QStringLiteral("columns"));
        xml.writeAttribute(QStringLiteral("section"), QString::number(s));
        for (int w : stream.widths.at(s)) {
            // An attribute written after writeEmptyElement still belongs to that element, so no
            // end call is needed for it.
            xml.writeEmptyElement(QStringLiteral("column"));
            xml.writeAttribute(QStringLiteral("width"), QString::number(w));
        }
        xml.writeEndElement();
    }
    xml.writeStartElement(QStringLiteral("rows"));
    const bool done = stream.walk([&](const GridExportRow &row) {
        xml.writeStartElement(QStringLiteral("row"));
        xml.writeAttribute(QStringLiteral("kind"), QLatin1String(kindName(row.kind)));
        // Level and section are left out when 0, so a reader has to take a missing attribute as 0.
        if (row.level)
            xml.writeAttribute(QStringLiteral("level"), QString::number(row.level));
        if (row.section)
            xml.writeAttribute(QStringLiteral("section"), QString::number(row.section));
        for (const GridExportCell &cell : row.cells) {
            xml.writeStartElement(QStringLiteral("cell"));
            if (cell.span > 1)
                xml.writeAttribute(QStringLiteral("span"), QString::number(cell.span));
            // Only doubles and date-times carry a value beside the shown text; for other types the
            // text is all there is. Up to 15 significant digits are kept, so 0.1 is written as
            // "0.1" without binary rounding digits.
            if (cell.value.typeId() == QMetaType::Double)
                xml.writeAttribute(QStringLiteral("value"), QString::number(cell.value.toDouble(), 'g', 15));
            else if (cell.value.typeId() == QMetaType::QDateTime)
                xml.writeAttribute(QStringLiteral("value"), cell.value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
            xml.writeCharacters(cell.text);
            xml.writeEndElement();
        }
        if (!row.preview.isEmpty())
            xml.writeTextElement(QStringLiteral("preview"), row.preview);
        xml.writeEndElement();
        return !progress || progress->row();
    }, GridExportStream::Texts | GridExportStream::Values);
    if (!done)
        return false;
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return !xml.hasError();
}

// Writes the spreadsheet into `device` row by row in one pass (see XlsxStreamWriter), so that
// memory does not grow with the rows.
bool writeXlsxSheet(const GridExportStream &stream, QIODevice *device, Progress *progress, QString *reason)
{
    XlsxStreamWriter x(device);
    QHash<QString, int> formats;
    auto formatFor = [&](const GridExportRow &row, const GridExportCell &cell, const QString &numberFormat) {
        // The key gathers what the format depends on. Number or not, and the span, are part of it
        // because they decide whether the shortcut to format 0 below applies. A new property used
        // in the format has to enter the key too, or cells that differ in it would share one
        // format.
        const QString key = QString::number(int(row.kind)) + u'|' + numberFormat + u'|'
                            + (cell.style.background.isValid() ? cell.style.background.name() : QString()) + u'|'
                            + (cell.style.foreground.isValid() ? cell.style.foreground.name() : QString()) + u'|'
                            + QString::number(int(cell.style.bold)) + QString::number(int(cell.alignment)) + u'|'
                            + QString::number(int(cell.value.typeId() == QMetaType::Double)) + QString::number(cell.span);
        auto it = formats.find(key);
        if (it != formats.end())
            return it.value();
        // a plain data cell that asks for nothing beyond the spreadsheet's own defaults (text
        // to the left, numbers to the right) gets no format: a smaller sheet, written sooner
        const bool number = cell.value.typeId() == QMetaType::Double;
        const bool defaultAlignment = (cell.alignment & Qt::AlignLeft) || (number && (cell.alignment & Qt::AlignRight))
                                      || !(cell.alignment & Qt::AlignHorizontal_Mask);
        if (row.kind == GridExportRow::Data && numberFormat.isEmpty() && cell.style.isEmpty() && defaultAlignment
            && cell.span <= 1) {
            formats.insert(key, 0);
            return 0;
        }
        XlsxCellFormat f;
        // The order matters: the row kind sets the base, then the cell's own colours replace it.
        // Bold can only be switched on by the cell, so a group row stays bold whatever its cells
        // say.
        if (isHeaderKind(row.kind)) {
            f.bold = true;
            f.background = 0xD4D0C8;
            f.border = XlsxCellFormat::ThinBorder;
            f.align = XlsxCellFormat::CenterAlign;
        } else if (row.kind == GridExportRow::Group || row.kind == GridExportRow::Category) {
            f.bold = true;
            f.background = 0xE8E8E8;
        } else if (row.kind == GridExportRow::Footer || row.kind == GridExportRow::GroupFooter) {
            f.bold = true;
            f.border = XlsxCellFormat::TopThinBorder;
            f.background = 0xF0F0F0;
        }
        f.numberFormat = numberFormat;
        // The mask drops the alpha byte, leaving 0xRRGGBB as in the constants above.
        if (cell.style.background.isValid())
            f.background = int(cell.style.background.rgb() & 0xFFFFFF);
        if (cell.style.foreground.isValid())
            f.fontColor = int(cell.style.foreground.rgb() & 0xFFFFFF);
        if (cell.style.bold)
            f.bold = true;
        // Headers keep their centring; the alignment of the cell counts only for other rows.
        if (!isHeaderKind(row.kind)) {
            if (cell.alignment & Qt::AlignRight)
                f.align = XlsxCellFormat::RightAlign;
            else if (cell.alignment & Qt::AlignHCenter)
                f.align = XlsxCellFormat::CenterAlign;
        }
        const int index = x.addFormat(f);
        formats.insert(key, index);
        return index;
    };
    // the cells of plain data rows keep one format per column: the pattern is translated and
    // the format looked up once, not for each of the 2,000,000 cells of a large export
    struct ColumnFormat
    {
        QString pattern;
        int alignment = -1;
        bool date = false;
        int format = 0;
        // Tells an unused entry from one that holds format 0, which is a valid answer.
        bool known = false;
    };
    std::vector<ColumnFormat> plain;
    // Called for cells without a span only, so the span need not be compared with the remembered
    // entry. Data cells without a style use that entry; the rest go through the format table each
    // time.
    auto cellFormat = [&](const GridExportRow &row, const GridExportCell &cell, int col, bool date) {
        const bool simple = row.kind == GridExportRow::Data && cell.style.isEmpty();
        if (simple) {
            if (col >= int(plain.size()))
                plain.resize(col + 1);
            ColumnFormat &cf = plain[col];
            // A column may change its pattern, alignment or type from row to row. The entry is
            // used only when all of them match; otherwise the format is looked up again and
            // replaces it.
            if (cf.known && cf.date == date && cf.alignment == int(cell.alignment) && cf.pattern == cell.format)
                return cf.format;
        }
        QString numberFormat;
        // A date is stored as a plain number, so it needs a date format even when the cell names
        // none; without one the sheet would show the serial.
        if (date)
            numberFormat = GridFormat::spreadsheetDateFormat(cell.format.isEmpty() ? QStringLiteral("dd.mm.yyyy") : cell.format);
        else if (!cell.format.isEmpty() && cell.value.isValid())
            numberFormat = GridFormat::spreadsheetNumberFormat(cell.format);
        const int f = formatFor(row, cell, numberFormat);
        if (simple)
            plain[col] = ColumnFormat{cell.format, int(cell.alignment), date, f, true};
        return f;
    };
    const QList<int> widths = stream.widths.value(0);
    // Widths are divided by 7 and kept at 2 or more: 70 gives 10, 7 gives 2. Only the main section
    // sets them, and detail rows share those columns.
    for (int c = 0; c < widths.size(); ++c)
        x.setColumnWidth(c, std::max(2.0, widths.at(c) / 7.0));
    const QDate zeroDate = GridFormat::zeroDate();
    int r = 0;
    const bool done = stream.walk([&](const GridExportRow &row) {
        // Only these three kinds take part in the outline. The cap is 7 because a spreadsheet
        // knows no deeper outline level.
        const int level = (row.kind == GridExportRow::Data || row.kind == GridExportRow::Group
                           || row.kind == GridExportRow::GroupFooter)
                              ? std::min(row.level, 7)
                              : 0;
        x.beginRow(r, level);
        // Detail rows begin in the second column, the same indent the text and HTML writers give
        // them.
        int col = row.section > 0 ? 1 : 0;
        for (const GridExportCell &cell : row.cells) {
            const int span = std::max(1, cell.span);
            if (span > 1) {
                // the text in the first cell, the format over the whole range
                const int f = formatFor(row, cell, QString());
                x.writeString(col, cell.text, f);
                // The covered cells are written as blanks with the same format, so that background
                // and border reach over the merged range. A span of 3 at column 2 writes blanks in
                // 3 and 4 and merges 2 to 4.
                for (int k = col + 1; k < col + span; ++k)
                    x.writeBlank(k, f);
                x.mergeCells(r, col, col + span - 1);
            } else if (cell.value.typeId() == QMetaType::Double) {
                x.writeNumber(col, cell.value.toDouble(), cellFormat(row, cell, col, false));
            } else if (cell.value.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = cell.value.toDateTime();
                // Whole days since the zero date plus the time as a fraction of a day: noon two
                // days after it gives 2.5.
                const double serial = double(zeroDate.daysTo(dt.date())) + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
                x.writeNumber(col, serial, cellFormat(row, cell, col, true));
            } else if (!cell.text.isEmpty()) {
                x.writeString(col, cell.text, cellFormat(row, cell, col, false));
            } else if (isHeaderKind(row.kind) || row.kind == GridExportRow::Footer) {
                // Empty header and footer cells are written for their background and border alone;
                // in other rows an empty cell is skipped and takes no space in the sheet.
                x.writeBlank(col, formatFor(row, cell, QString()));
            }
            col += span;
        }
        ++r;
        return !progress || progress->row();
    }, GridExportStream::Values | GridExportStream::Styles);
    if (!done)
        return false;
    // The sheet is complete only after finish, and its failure is the one case where this writer
    // supplies a reason of its own.
    if (!x.finish()) {
        if (reason)
            *reason = x.errorString();
        return false;
    }
    return true;
}

} // namespace

// Counts the rows of the main data only; groups, footers and the rows of detail sections are left
// out.
int GridExportTable::dataRowCount() const
{
    int n = 0;
    for (const GridExportRow &r : rows)
        if (r.kind == GridExportRow::Data)
            ++n;
    return n;
}

// Prefers rowsFor, which is told what the writer needs and can leave out the rest. A stream
// without it must have rows set, and needs is then ignored. False means that the sink stopped the
// walk or the source failed.
bool GridExportStream::walk(const GridExportSink &sink, int needs) const
{
    return rowsFor ? rowsFor(sink, needs) : rows(sink);
}

GridExportStream GridExportStream::of(const GridExportTable &table)
{
    GridExportStream stream;
    stream.title = table.title;
    stream.widths = table.widths;
    stream.rowCount = int(table.rows.size());
    // The table is captured by reference, not copied, so it has to live as long as the stream is
    // used.
    stream.rows = [&table](const GridExportSink &sink) {
        for (const GridExportRow &row : table.rows)
            if (!sink(row))
                return false;
        return true;
    };
    return stream;
}

namespace GridExport {

void setWaitHook(const GridWaitHook &hook)
{
    // Takes effect for the next export, since a running one works on its own copy.
    theWaitHook() = hook;
}

const GridWaitHook &waitHook()
{
    return theWaitHook();
}

QString cancelledMessage()
{
    return QStringLiteral("Операция прервана пользователем");
}

// A table written by one of the text writers into a string.
template<typename Writer>
QString textOf(const GridExportTable &table, Writer writer)
{
    // With no Progress there is neither a wait window nor a way to cancel, and a string target
    // needs no flush.
    QString text;
    TextOut out(&text);
    writer(GridExportStream::of(table), out, nullptr);
    return text;
}

QString toText(const GridExportTable &table)
{
    return textOf(table, writeText);
}

QString toFramedText(const GridExportTable &table)
{
    return textOf(table, writeFramedText);
}

QString toHtml(const GridExportTable &table)
{
    return textOf(table, writeHtml);
}

QString toXml(const GridExportTable &table)
{
    QString text;
    QXmlStreamWriter xml(&text);
    writeXml(GridExportStream::of(table), xml, nullptr);
    return text;
}

bool writeXlsx(const GridExportTable &table, const QString &fileName, QString *error)
{
    return write(table, fileName, GridExportFormat::Xlsx, error);
}

// Every export to a file ends up here. The writers report only true or false; this function turns
// false into a message and makes sure that an unfinished file does not replace an existing one.
bool write(const GridExportStream &stream, const QString &fileName, GridExportFormat format, QString *error)
{
    // Created before the file is opened and destroyed after it, so the wait window spans the whole
    // export. Framed text passes over its rows twice: 5000 rows announce 10,000 steps.
    Progress progress(format == GridExportFormat::FramedText ? 2 * stream.rowCount : stream.rowCount);
    // QSaveFile writes beside the target and replaces it only on commit, so a cancel or a full
    // disk leaves the previous file as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = writeFailed(fileName, file.errorString());
        return false;
    }
    bool written = false;
    QString reason;
    if (format == GridExportFormat::Xlsx) {
        written = writeXlsxSheet(stream, &file, &progress, &reason);
    } else if (format == GridExportFormat::Xml) {
        QXmlStreamWriter xml(&file);
        written = writeXml(stream, xml, &progress);
    } else {
        TextOut out(&file);
        switch (format) {
        case GridExportFormat::Html:
            written = writeHtml(stream, out, &progress);
            break;
        case GridExportFormat::Text:
            written = writeText(stream, out, &progress);
            break;
        default:
            written = writeFramedText(stream, out, &progress);
            break;
        }
        // The flush comes first in the expression so that the rest of the buffer is written in any
        // case; its answer also covers device writes that failed during the walk.
        written = out.flush() && written;
    }
    if (!written) {
        file.cancelWriting();
        // A cancel is reported by its own message, without the file name. Otherwise the writer's
        // reason is used if there is one, else the error of the file.
        if (error)
            *error = progress.cancelled() ? cancelledMessage()
                                          : writeFailed(fileName, reason.isEmpty() ? file.errorString() : reason);
        return false;
    }
    // The last write can still fail here, for instance when the target cannot be replaced, so
    // success is reported only after it.
    if (!file.commit()) {
        if (error)
            *error = writeFailed(fileName, file.errorString());
        return false;
    }
    return true;
}

bool write(const GridExportTable &table, const QString &fileName, GridExportFormat format, QString *error)
{
    return write(GridExportStream::of(table), fileName, format, error);
}

} // namespace GridExport
