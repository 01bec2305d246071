// Writers of the grid export table: XLSX, HTML, text, framed text and XML.
#include <forms/grid/grid_export.h>

#include <forms/grid/display_format.h>

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

#include <xlsxwriter.h>

#include <dlfcn.h>

namespace {

// libxlsxwriter is loaded at run time with its own symbol scope: it writes its zip through
// libminizip, whose function names QuaZip (linked into the same program for archives) also
// exports; bound the usual way, one of the two libraries would call the other's zip code.
struct XlsxApi
{
    decltype(&workbook_new) workbookNew = nullptr;
    decltype(&workbook_add_worksheet) addWorksheet = nullptr;
    decltype(&workbook_add_format) addFormat = nullptr;
    decltype(&workbook_close) close = nullptr;
    decltype(&format_set_bold) setBold = nullptr;
    decltype(&format_set_bg_color) setBgColor = nullptr;
    decltype(&format_set_font_color) setFontColor = nullptr;
    decltype(&format_set_border) setBorder = nullptr;
    decltype(&format_set_top) setTop = nullptr;
    decltype(&format_set_align) setAlign = nullptr;
    decltype(&format_set_num_format) setNumFormat = nullptr;
    decltype(&worksheet_set_column) setColumn = nullptr;
    decltype(&worksheet_merge_range) mergeRange = nullptr;
    decltype(&worksheet_write_number) writeNumber = nullptr;
    decltype(&worksheet_write_string) writeString = nullptr;
    decltype(&worksheet_write_blank) writeBlank = nullptr;
    decltype(&worksheet_set_row_opt) setRowOpt = nullptr;
    decltype(&lxw_strerror) strerror = nullptr;
    QString error;

    template<typename F>
    bool resolve(void *handle, F &fn, const char *name)
    {
        fn = reinterpret_cast<F>(dlsym(handle, name));
        if (!fn)
            error = QStringLiteral("нет функции ") + QLatin1String(name);
        return fn != nullptr;
    }

    XlsxApi()
    {
        void *handle = nullptr;
        for (const char *name : {ZELMAR_XLSXWRITER_SONAME, "libxlsxwriter.so"}) {
            handle = dlopen(name, RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
            if (handle)
                break;
        }
        if (!handle) {
            error = QString::fromLocal8Bit(dlerror());
            return;
        }
        const bool ok = resolve(handle, workbookNew, "workbook_new") && resolve(handle, addWorksheet, "workbook_add_worksheet")
                        && resolve(handle, addFormat, "workbook_add_format") && resolve(handle, close, "workbook_close")
                        && resolve(handle, setBold, "format_set_bold") && resolve(handle, setBgColor, "format_set_bg_color")
                        && resolve(handle, setFontColor, "format_set_font_color")
                        && resolve(handle, setBorder, "format_set_border") && resolve(handle, setTop, "format_set_top")
                        && resolve(handle, setAlign, "format_set_align")
                        && resolve(handle, setNumFormat, "format_set_num_format")
                        && resolve(handle, setColumn, "worksheet_set_column")
                        && resolve(handle, mergeRange, "worksheet_merge_range")
                        && resolve(handle, writeNumber, "worksheet_write_number")
                        && resolve(handle, writeString, "worksheet_write_string")
                        && resolve(handle, writeBlank, "worksheet_write_blank")
                        && resolve(handle, setRowOpt, "worksheet_set_row_opt") && resolve(handle, strerror, "lxw_strerror");
        if (!ok)
            workbookNew = nullptr;
    }

    bool loaded() const { return workbookNew != nullptr; }
};

const XlsxApi &xlsx()
{
    static const XlsxApi api;
    return api;
}

QString flat(const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("; "));
    t.replace(u'\n', QLatin1String("; "));
    t.replace(u'\t', u' ');
    return t;
}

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

bool isHeaderKind(GridExportRow::Kind kind)
{
    return kind == GridExportRow::Band || kind == GridExportRow::Header || kind == GridExportRow::DetailHeader;
}

int sectionColumns(const GridExportTable &table, int section)
{
    int n = int(table.widths.value(section).size());
    for (const GridExportRow &row : table.rows) {
        if (row.section != section)
            continue;
        int c = 0;
        for (const GridExportCell &cell : row.cells)
            c += std::max(1, cell.span);
        n = std::max(n, c);
    }
    return n;
}

bool saveText(const QString &fileName, const QString &text, QString *error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ") + file.errorString();
        return false;
    }
    file.write(text.toUtf8());
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ") + file.errorString();
        return false;
    }
    return true;
}

QString htmlColor(const QColor &c)
{
    return c.name(QColor::HexRgb);
}

} // namespace

int GridExportTable::dataRowCount() const
{
    int n = 0;
    for (const GridExportRow &r : rows)
        if (r.kind == GridExportRow::Data)
            ++n;
    return n;
}

namespace GridExport {

QString toText(const GridExportTable &table)
{
    QStringList lines;
    for (const GridExportRow &row : table.rows) {
        QStringList fields;
        if (row.section > 0)
            fields << QString();
        for (const GridExportCell &cell : row.cells) {
            fields << flat(cell.text);
            for (int i = 1; i < cell.span; ++i)
                fields << QString();
        }
        lines << fields.join(u'\t');
        if (!row.preview.isEmpty())
            lines << u'\t' + flat(row.preview);
    }
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

QString toFramedText(const GridExportTable &table)
{
    // column widths in characters per section
    QHash<int, QList<int>> widths;
    for (const GridExportRow &row : table.rows) {
        QList<int> &w = widths[row.section];
        const int n = sectionColumns(table, row.section);
        while (w.size() < n)
            w << 1;
        int c = 0;
        for (const GridExportCell &cell : row.cells) {
            if (cell.span <= 1 && c < w.size())
                w[c] = std::max(w[c], int(flat(cell.text).size()));
            c += std::max(1, cell.span);
        }
    }
    // spanned cells wider than their columns widen the last column they cover
    for (const GridExportRow &row : table.rows) {
        QList<int> &w = widths[row.section];
        int c = 0;
        for (const GridExportCell &cell : row.cells) {
            const int span = std::max(1, cell.span);
            if (span > 1 && c + span - 1 < w.size()) {
                int room = 3 * (span - 1);
                for (int i = c; i < c + span; ++i)
                    room += w[i];
                const int need = int(flat(cell.text).size());
                if (need > room)
                    w[c + span - 1] += need - room;
            }
            c += span;
        }
    }
    auto separator = [&widths](int section) {
        QString line = QStringLiteral("|");
        const QList<int> &w = widths[section];
        for (int i = 0; i < w.size(); ++i) {
            line += QString(w[i] + 2, u'-');
            line += i + 1 < w.size() ? u'+' : u'|';
        }
        return line;
    };
    QStringList lines;
    GridExportRow::Kind previous = GridExportRow::Data;
    for (int r = 0; r < table.rows.size(); ++r) {
        const GridExportRow &row = table.rows.at(r);
        const QList<int> &w = widths[row.section];
        if (row.kind == GridExportRow::Footer && previous != GridExportRow::Footer)
            lines << separator(row.section);
        QString line = QStringLiteral("|");
        int c = 0;
        for (int i = 0; i < row.cells.size() && c < w.size(); ++i) {
            const GridExportCell &cell = row.cells.at(i);
            const int cover = std::max(1, cell.span);
            int room = 0;
            for (int k = c; k < c + cover && k < w.size(); ++k)
                room += w[k];
            room += 3 * (std::min(cover, int(w.size()) - c) - 1);
            const QString text = flat(cell.text).left(room);
            QString padded;
            if (cell.alignment & Qt::AlignRight)
                padded = text.rightJustified(room);
            else if (cell.alignment & Qt::AlignHCenter)
                padded = QString((room - text.size()) / 2, u' ') + text + QString(room - text.size() - (room - text.size()) / 2, u' ');
            else
                padded = text.leftJustified(room);
            line += u' ' + padded + QStringLiteral(" |");
            c += cover;
        }
        for (; c < w.size(); ++c)
            line += QString(w[c] + 2, u' ') + u'|';
        lines << line;
        const bool nextIsHeader = r + 1 < table.rows.size() && isHeaderKind(table.rows.at(r + 1).kind)
                                  && table.rows.at(r + 1).section == row.section;
        if (isHeaderKind(row.kind) && !nextIsHeader)
            lines << separator(row.section);
        previous = row.kind;
    }
    return lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n");
}

QString toHtml(const GridExportTable &table)
{
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>")
            + table.title.toHtmlEscaped() + QStringLiteral("</title>\n</head>\n<body>\n");
    if (!table.title.isEmpty())
        html += QStringLiteral("<h3>") + table.title.toHtmlEscaped() + QStringLiteral("</h3>\n");
    html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" style=\"border-collapse:collapse\">\n");
    const int mainColumns = sectionColumns(table, 0);
    for (const GridExportRow &row : table.rows) {
        html += QStringLiteral("<tr class=\"") + QLatin1String(kindName(row.kind)) + QStringLiteral("\">");
        int used = 0;
        if (row.section > 0) {
            html += QStringLiteral("<td></td>");
            ++used;
        }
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
            QString text = cell.text.toHtmlEscaped();
            text.replace(u'\n', QLatin1String("<br>"));
            html += u'<' + tag + attrs + u'>' + (text.isEmpty() ? QStringLiteral("&nbsp;") : text) + QStringLiteral("</") + tag + u'>';
            used += span;
        }
        html += QStringLiteral("</tr>\n");
        if (!row.preview.isEmpty())
            html += QStringLiteral("<tr class=\"preview\"><td colspan=\"") + QString::number(std::max(1, mainColumns))
                    + QStringLiteral("\" style=\"color:#0000a0\">") + row.preview.toHtmlEscaped() + QStringLiteral("</td></tr>\n");
    }
    html += QStringLiteral("</table>\n</body>\n</html>\n");
    return html;
}

QString toXml(const GridExportTable &table)
{
    QString out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("grid"));
    if (!table.title.isEmpty())
        xml.writeAttribute(QStringLiteral("title"), table.title);
    for (int s = 0; s < table.widths.size(); ++s) {
        xml.writeStartElement(QStringLiteral("columns"));
        xml.writeAttribute(QStringLiteral("section"), QString::number(s));
        for (int w : table.widths.at(s)) {
            xml.writeEmptyElement(QStringLiteral("column"));
            xml.writeAttribute(QStringLiteral("width"), QString::number(w));
        }
        xml.writeEndElement();
    }
    xml.writeStartElement(QStringLiteral("rows"));
    for (const GridExportRow &row : table.rows) {
        xml.writeStartElement(QStringLiteral("row"));
        xml.writeAttribute(QStringLiteral("kind"), QLatin1String(kindName(row.kind)));
        if (row.level)
            xml.writeAttribute(QStringLiteral("level"), QString::number(row.level));
        if (row.section)
            xml.writeAttribute(QStringLiteral("section"), QString::number(row.section));
        for (const GridExportCell &cell : row.cells) {
            xml.writeStartElement(QStringLiteral("cell"));
            if (cell.span > 1)
                xml.writeAttribute(QStringLiteral("span"), QString::number(cell.span));
            if (cell.value.typeId() == QMetaType::Double)
                xml.writeAttribute(QStringLiteral("value"), QString::number(cell.value.toDouble(), 'g', 15));
            else if (cell.value.typeId() == QMetaType::QDateTime)
                xml.writeAttribute(QStringLiteral("value"), cell.value.toDateTime().toString(Qt::ISODate));
            xml.writeCharacters(cell.text);
            xml.writeEndElement();
        }
        if (!row.preview.isEmpty())
            xml.writeTextElement(QStringLiteral("preview"), row.preview);
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

bool writeXlsx(const GridExportTable &table, const QString &fileName, QString *error)
{
    const XlsxApi &x = xlsx();
    if (!x.loaded()) {
        if (error)
            *error = QStringLiteral("Не удалось загрузить библиотеку libxlsxwriter: ") + x.error;
        return false;
    }
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook *wb = x.workbookNew(path.constData());
    if (!wb) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл ") + fileName;
        return false;
    }
    lxw_worksheet *ws = x.addWorksheet(wb, nullptr);
    QHash<QString, lxw_format *> formats;
    auto formatFor = [&](const GridExportRow &row, const GridExportCell &cell, const QString &numberFormat) {
        const QString key = QString::number(int(row.kind)) + u'|' + numberFormat + u'|'
                            + (cell.style.background.isValid() ? cell.style.background.name() : QString()) + u'|'
                            + (cell.style.foreground.isValid() ? cell.style.foreground.name() : QString()) + u'|'
                            + QString::number(int(cell.style.bold)) + QString::number(int(cell.alignment));
        auto it = formats.find(key);
        if (it != formats.end())
            return it.value();
        lxw_format *f = x.addFormat(wb);
        if (isHeaderKind(row.kind)) {
            x.setBold(f);
            x.setBgColor(f, 0xD4D0C8);
            x.setBorder(f, LXW_BORDER_THIN);
            x.setAlign(f, LXW_ALIGN_CENTER);
        } else if (row.kind == GridExportRow::Group || row.kind == GridExportRow::Category) {
            x.setBold(f);
            x.setBgColor(f, 0xE8E8E8);
        } else if (row.kind == GridExportRow::Footer || row.kind == GridExportRow::GroupFooter) {
            x.setBold(f);
            x.setTop(f, LXW_BORDER_THIN);
            x.setBgColor(f, 0xF0F0F0);
        }
        if (!numberFormat.isEmpty())
            x.setNumFormat(f, numberFormat.toUtf8().constData());
        if (cell.style.background.isValid())
            x.setBgColor(f, lxw_color_t(cell.style.background.rgb() & 0xFFFFFF));
        if (cell.style.foreground.isValid())
            x.setFontColor(f, lxw_color_t(cell.style.foreground.rgb() & 0xFFFFFF));
        if (cell.style.bold)
            x.setBold(f);
        if (!isHeaderKind(row.kind)) {
            if (cell.alignment & Qt::AlignRight)
                x.setAlign(f, LXW_ALIGN_RIGHT);
            else if (cell.alignment & Qt::AlignHCenter)
                x.setAlign(f, LXW_ALIGN_CENTER);
        }
        formats.insert(key, f);
        return f;
    };
    const QList<int> widths = table.widths.value(0);
    for (int c = 0; c < widths.size(); ++c)
        x.setColumn(ws, lxw_col_t(c), lxw_col_t(c), std::max(2.0, widths.at(c) / 7.0), nullptr);
    lxw_error status = LXW_NO_ERROR;
    for (int r = 0; r < table.rows.size() && status == LXW_NO_ERROR; ++r) {
        const GridExportRow &row = table.rows.at(r);
        int col = row.section > 0 ? 1 : 0;
        for (const GridExportCell &cell : row.cells) {
            const int span = std::max(1, cell.span);
            const QByteArray text = cell.text.left(32767).toUtf8();
            if (span > 1) {
                status = x.mergeRange(ws, lxw_row_t(r), lxw_col_t(col), lxw_row_t(r), lxw_col_t(col + span - 1),
                                               text.constData(), formatFor(row, cell, QString()));
            } else if (cell.value.typeId() == QMetaType::Double) {
                status = x.writeNumber(ws, lxw_row_t(r), lxw_col_t(col), cell.value.toDouble(),
                                                formatFor(row, cell, cell.format.isEmpty() ? QString()
                                                                                          : GridFormat::spreadsheetNumberFormat(cell.format)));
            } else if (cell.value.typeId() == QMetaType::QDateTime) {
                const QDateTime dt = cell.value.toDateTime();
                const double serial = double(GridFormat::zeroDate().daysTo(dt.date()))
                                      + double(dt.time().msecsSinceStartOfDay()) / 86400000.0;
                const QString pattern = cell.format.isEmpty() ? QStringLiteral("dd.mm.yyyy") : cell.format;
                status = x.writeNumber(ws, lxw_row_t(r), lxw_col_t(col), serial,
                                                formatFor(row, cell, GridFormat::spreadsheetDateFormat(pattern)));
            } else if (!text.isEmpty()) {
                status = x.writeString(ws, lxw_row_t(r), lxw_col_t(col), text.constData(),
                                                formatFor(row, cell, QString()));
            } else if (isHeaderKind(row.kind) || row.kind == GridExportRow::Footer) {
                status = x.writeBlank(ws, lxw_row_t(r), lxw_col_t(col), formatFor(row, cell, QString()));
            }
            col += span;
            if (status != LXW_NO_ERROR)
                break;
        }
        const int level = (row.kind == GridExportRow::Data || row.kind == GridExportRow::Group
                           || row.kind == GridExportRow::GroupFooter)
                              ? std::min(row.level, 7)
                              : 0;
        if (level > 0 && status == LXW_NO_ERROR) {
            lxw_row_col_options options{};
            options.level = uint8_t(level);
            x.setRowOpt(ws, lxw_row_t(r), LXW_DEF_ROW_HEIGHT, nullptr, &options);
        }
    }
    const lxw_error closed = x.close(wb);
    if (status == LXW_NO_ERROR)
        status = closed;
    if (status != LXW_NO_ERROR) {
        if (error)
            *error = QStringLiteral("Не удалось записать файл ") + fileName + QStringLiteral(": ")
                     + QString::fromUtf8(x.strerror(status));
        return false;
    }
    return true;
}

bool write(const GridExportTable &table, const QString &fileName, GridExportFormat format, QString *error)
{
    switch (format) {
    case GridExportFormat::Xlsx:
        return writeXlsx(table, fileName, error);
    case GridExportFormat::Html:
        return saveText(fileName, toHtml(table), error);
    case GridExportFormat::Text:
        return saveText(fileName, toText(table), error);
    case GridExportFormat::FramedText:
        return saveText(fileName, toFramedText(table), error);
    case GridExportFormat::Xml:
        return saveText(fileName, toXml(table), error);
    }
    return false;
}

} // namespace GridExport
