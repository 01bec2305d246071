// Reading the rows of a spreadsheet or of a DBF table as texts.
#include "sprstd_import_reader.h"

#include <core/base/fw_exceptions.h>

#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <freexl.h>
#include <quazip.h>
#include <quazipfile.h>
#include <shapefil.h>

namespace {

[[noreturn]] void unreadable(const QString &path, const QString &reason)
{
    throw EFWError(QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(": ") + reason);
}

void putCell(TImportTable &table, int row, int column, const QString &text)
{
    if (row < 1 || column < 1)
        return;
    while (table.rows.size() < row)
        table.rows.append(QStringList());
    QStringList &cells = table.rows[row - 1];
    while (cells.size() < column)
        cells.append(QString());
    cells[column - 1] = text;
}

QByteArray zipEntry(QuaZip &zip, const QString &name, bool required, const QString &path)
{
    if (!zip.setCurrentFile(name)) {
        if (required)
            unreadable(path, QStringLiteral("нет части ") + name);
        return QByteArray();
    }
    QuaZipFile file(&zip);
    if (!file.open(QIODevice::ReadOnly))
        unreadable(path, QStringLiteral("не открывается часть ") + name);
    const QByteArray data = file.readAll();
    if (file.getZipError() != UNZ_OK)
        unreadable(path, QStringLiteral("повреждена часть ") + name);
    file.close();
    return data;
}

QStringList sharedStrings(const QByteArray &xml)
{
    QStringList strings;
    QXmlStreamReader reader(xml);
    QString current;
    bool inItem = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("si")) {
            inItem = true;
            current.clear();
        } else if (reader.isStartElement() && inItem && reader.name() == QLatin1String("t")) {
            current += reader.readElementText();
        } else if (reader.isEndElement() && reader.name() == QLatin1String("si")) {
            strings << current;
            inItem = false;
        }
    }
    return strings;
}

// "BC12" → column 55.
int columnOfReference(const QString &ref)
{
    int column = 0;
    for (QChar c : ref) {
        if (!c.isLetter())
            break;
        column = column * 26 + (c.toUpper().unicode() - 'A' + 1);
    }
    return column;
}

// The worksheet part of the first sheet of the workbook.
QString firstSheetPart(QuaZip &zip, const QString &path)
{
    QString relId;
    {
        QXmlStreamReader reader(zipEntry(zip, QStringLiteral("xl/workbook.xml"), true, path));
        while (!reader.atEnd() && relId.isEmpty()) {
            reader.readNext();
            if (reader.isStartElement() && reader.name() == QLatin1String("sheet"))
                for (const QXmlStreamAttribute &a : reader.attributes())
                    if (a.name() == QLatin1String("id"))
                        relId = a.value().toString();
        }
        if (reader.hasError())
            unreadable(path, reader.errorString());
    }
    QXmlStreamReader rels(zipEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), false, path));
    while (!rels.atEnd()) {
        rels.readNext();
        if (rels.isStartElement() && rels.name() == QLatin1String("Relationship")
            && rels.attributes().value(QLatin1String("Id")) == relId) {
            QString target = rels.attributes().value(QLatin1String("Target")).toString();
            if (target.startsWith(QLatin1Char('/')))
                return target.mid(1);
            return QStringLiteral("xl/") + target;
        }
    }
    return QStringLiteral("xl/worksheets/sheet1.xml");
}

} // namespace

QString TImportTable::cell(int row, int column) const
{
    if (row < 1 || row > rows.size() || column < 1)
        return QString();
    return rows.at(row - 1).value(column - 1);
}

QString TImportTable::field(int record, const QString &name) const
{
    const int index = fieldNames.indexOf(name.trimmed().toUpper());
    if (index < 0 || record < 0 || record >= rows.size())
        return QString();
    return rows.at(record).value(index);
}

TImportTable ReadXlsxRows(const QString &path)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        unreadable(path, QStringLiteral("это не книга Excel (.xlsx)"));
    TImportTable table;
    const QStringList strings = sharedStrings(zipEntry(zip, QStringLiteral("xl/sharedStrings.xml"), false, path));
    QXmlStreamReader reader(zipEntry(zip, firstSheetPart(zip, path), true, path));
    int row = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        if (reader.name() == QLatin1String("row")) {
            const QString r = reader.attributes().value(QLatin1String("r")).toString();
            row = r.isEmpty() ? row + 1 : r.toInt();
        } else if (reader.name() == QLatin1String("c")) {
            const QString ref = reader.attributes().value(QLatin1String("r")).toString();
            const QString type = reader.attributes().value(QLatin1String("t")).toString();
            QString value;
            while (!(reader.isEndElement() && reader.name() == QLatin1String("c")) && !reader.atEnd()) {
                reader.readNext();
                if (reader.isStartElement() && (reader.name() == QLatin1String("v") || reader.name() == QLatin1String("t")))
                    value += reader.readElementText();
            }
            if (type == QLatin1String("s"))
                value = strings.value(value.toInt());
            else if (type == QLatin1String("b"))
                value = value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
            putCell(table, row, columnOfReference(ref), value);
        }
    }
    if (reader.hasError())
        unreadable(path, reader.errorString());
    zip.close();
    return table;
}

TImportTable ReadXlsRows(const QString &path)
{
    const void *handle = nullptr;
    const QByteArray name = QFile::encodeName(path);
    struct Closer
    {
        const void *&h;
        ~Closer()
        {
            if (h)
                freexl_close(h);
        }
    } closer{handle};
    if (freexl_open(name.constData(), &handle) != FREEXL_OK)
        unreadable(path, QStringLiteral("это не книга Excel (.xls)"));
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(handle, 0) != FREEXL_OK
        || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
        unreadable(path, QStringLiteral("нет листа"));
    TImportTable table;
    for (unsigned int r = 0; r < rows; ++r)
        for (unsigned short c = 0; c < columns; ++c) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                unreadable(path, QStringLiteral("ячейка не читается"));
            QString text;
            switch (value.type) {
            case FREEXL_CELL_INT:
                text = QString::number(value.value.int_value);
                break;
            case FREEXL_CELL_DOUBLE:
                text = QString::number(value.value.double_value, 'g', 15);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                text = QString::fromUtf8(value.value.text_value);
                break;
            default:
                break;
            }
            if (!text.isEmpty())
                putCell(table, int(r) + 1, int(c) + 1, text);
        }
    return table;
}

TImportTable ReadDbfRows(const QString &path)
{
    DBFHandle dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!dbf)
        unreadable(path, QStringLiteral("это не таблица DBF"));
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
    const char *encoding = codePage == QLatin1String("LDID/38") || codePage == QLatin1String("LDID/101")
                               || codePage.contains(QLatin1String("866"))
        ? "IBM866"
        : "windows-1251";
    QStringDecoder decode(encoding);
    TImportTable table;
    for (int f = 0; f < fields; ++f) {
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
        table.fieldNames << QString::fromLatin1(name).trimmed().toUpper();
    }
    for (int r = 0; r < records; ++r) {
        if (DBFIsRecordDeleted(dbf, r))
            continue;
        QStringList cells;
        for (int f = 0; f < fields; ++f) {
            const char *raw = DBFIsAttributeNULL(dbf, r, f) ? "" : DBFReadStringAttribute(dbf, r, f);
            cells << QString(decode(QByteArray(raw ? raw : ""))).trimmed();
        }
        table.rows << cells;
    }
    return table;
}

TImportTable ReadSpreadsheetRows(const QString &path)
{
    if (QFileInfo(path).suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return ReadXlsRows(path);
    return ReadXlsxRows(path);
}
