// Loading a workbook from .xlsx/.xls and saving it as .xlsx.
#include "sheet_workbook.h"

#include <core/base/fw_exceptions.h>
#include <core/system/sys_xlsx.h>
#include <refbooks/sprstd_import_reader.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryFile>

#include <cstdio>

namespace {

// Converts between spreadsheet files and the workbook's sheets. Loading reads the whole file into
// an intermediate book, turns its styles into template cells, and swaps the finished sheets in at
// the end. Saving goes through a table of library functions: it writes a temporary file beside the
// target, then renames it over the target, so a failed write leaves the existing file as it was. A
// cell's formula, its last value and its format travel together in both directions.
TSheetCell styledCell(const TImportBookStyle &style)
{
    TSheetCell cell;
    // A format code takes precedence over the built-in number, which is then zero; SaveToFile
    // follows the same precedence.
    cell.format.builtIn = style.formatCode.isEmpty() ? style.numberFormat : 0;
    cell.format.code = style.formatCode;
    if (!style.fontName.isEmpty())
        cell.font.name = style.fontName;
    if (style.fontSize > 0)
        cell.font.size = style.fontSize;
    cell.font.color = style.fontColor;
    cell.font.bold = style.bold;
    cell.font.italic = style.italic;
    cell.font.underline = style.underline;
    cell.font.strikeout = style.strikeout;
    // The number is clamped before the cast, so the enum never holds a value outside 0 to 3: a 7
    // becomes 3 and a -1 becomes 0.
    cell.alignment = TSheetAlignment(std::clamp(style.alignment, 0, 3));
    for (int i = 0; i < 4; ++i) {
        cell.borders[i].style = TSheetLineStyle(std::clamp(style.borders[i].style, 0, 2));
        // A border keeps a palette index, not a colour; SaveToFile turns it back with
        // SheetPaletteColor.
        cell.borders[i].colorIndex = SheetPaletteIndex(style.borders[i].color);
    }
    return cell;
}

} // namespace

void TSheetWorkbook::LoadFromFile(const QString &path)
{
    // Everything is built in local variables, so an exception while reading leaves the current
    // sheets untouched.
    const TImportBook book = ReadSpreadsheetBook(path);
    QList<TSheetData> sheets;
    QList<TSheetCell> styles;
    // Each style is converted once; the cells below start as copies of it.
    for (const TImportBookStyle &s : book.styles)
        styles.append(styledCell(s));
    for (const TImportBookSheet &s : book.sheets) {
        TSheetData data;
        // A nameless sheet is named by its position: the third one becomes "Лист3".
        data.name = s.name.isEmpty() ? QStringLiteral("Лист%1").arg(sheets.size() + 1) : s.name;
        data.merges = s.merges;
        for (const TImportBookCell &c : s.cells) {
            // A style index outside the table gives a default cell instead of an invalid access.
            TSheetCell cell = c.style >= 0 && c.style < styles.size() ? styles.at(c.style) : TSheetCell();
            cell.formula = c.formula;
            switch (c.type) {
            case TImportBookCell::Number:
            case TImportBookCell::Date:
                // A plain number under a date format also counts as a date, as it does for formula
                // results in the calculator.
                cell.kind = c.type == TImportBookCell::Date || cell.format.isDate() ? TSheetValueKind::Date
                                                                                    : TSheetValueKind::Number;
                cell.value = c.number;
                // A date whose style has no date format gets built-in format 14, so that kind and
                // format agree.
                if (c.type == TImportBookCell::Date && !cell.format.isDate())
                    cell.format = TSheetNumberFormat{14, {}};
                break;
            case TImportBookCell::Boolean:
                cell.kind = TSheetValueKind::Boolean;
                cell.value = c.number != 0;
                break;
            case TImportBookCell::Error:
                cell.kind = TSheetValueKind::Error;
                cell.value = c.text;
                break;
            case TImportBookCell::Text:
                cell.kind = c.text.isEmpty() ? TSheetValueKind::Empty : TSheetValueKind::Text;
                // An empty text becomes an Empty cell, yet it is still inserted below, which keeps
                // its formatting.
                cell.value = c.text.isEmpty() ? QVariant() : QVariant(c.text);
                break;
            }
            data.cells.insert(TSheetData::key(c.column, c.row), cell);
        }
        sheets.append(std::move(data));
    }
    // The undo history is dropped after the swap because its steps belong to the replaced sheets.
    // The signal goes last, when the receivers can already read the new state.
    ReplaceSheets(std::move(sheets));
    m_active = 0;
    ClearUndo();
    Q_EMIT ActiveSheetChanged(0);
}

namespace {

// Builds a text that is equal for cells of equal formatting. The four font flags share one number:
// bold and underline give 1 | 4 = 5. The four borders follow as style/colour pairs.
QString styleKey(const TSheetCell &c)
{
    QString key = QString::number(c.format.builtIn) + u'|' + c.format.code + u'|' + c.font.name + u'|'
                  + QString::number(c.font.size) + u'|' + QString::number(c.font.color) + u'|'
                  + QString::number(int(c.font.bold) | int(c.font.italic) << 1 | int(c.font.underline) << 2
                                    | int(c.font.strikeout) << 3)
                  + u'|' + QString::number(int(c.alignment));
    for (const TSheetBorder &b : c.borders)
        key += u'|' + QString::number(int(b.style)) + u'/' + QString::number(b.colorIndex);
    return key;
}

} // namespace

void TSheetWorkbook::SaveToFile(const QString &path) const
{
    const XlsxApi &api = xlsxApi();
    if (!api.loaded())
        throw EFWError(QStringLiteral("Не удалось сохранить файл ") + path + QStringLiteral(": ") + api.error);
    const QFileInfo info(path);
    QString temp;
    {
        // The probe shows that the folder can be written to and yields an unused name. Its file is
        // removed at the end of the block and only the name is kept. It lies in the target's
        // folder so that the final rename stays within one file system.
        QTemporaryFile probe(info.absoluteDir().filePath(info.fileName() + QStringLiteral(".XXXXXX")));
        if (!probe.open())
            throw EFWError(QStringLiteral("Не удалось сохранить файл ") + path + QStringLiteral(": нет доступа к папке"));
        temp = probe.fileName();
    }
    const QByteArray tempName = QFile::encodeName(temp);
    lxw_workbook *wb = api.workbookNew(tempName.constData());
    if (!wb)
        throw EFWError(QStringLiteral("Не удалось сохранить файл ") + path);
    // Cells that look alike share one library format; without this, every formatted cell would add
    // its own to the workbook.
    QHash<QString, lxw_format *> formats;
    auto formatOf = [&](const TSheetCell &c) -> lxw_format * {
        if (!c.hasFormat())
            return nullptr;
        const QString key = styleKey(c);
        if (auto it = formats.constFind(key); it != formats.cend())
            return *it;
        lxw_format *f = api.addFormat(wb);
        if (!c.format.code.isEmpty())
            api.setNumFormat(f, c.format.code.toUtf8().constData());
        else if (c.format.builtIn > 0)
            api.setNumFormatIndex(f, uint8_t(c.format.builtIn));
        api.setFontName(f, c.font.name.toUtf8().constData());
        api.setFontSize(f, c.font.size);
        if (c.font.color)
            api.setFontColor(f, c.font.color);
        if (c.font.bold)
            api.setBold(f);
        if (c.font.italic)
            api.setItalic(f);
        if (c.font.underline)
            api.setUnderline(f, LXW_UNDERLINE_SINGLE);
        if (c.font.strikeout)
            api.setFontStrikeout(f);
        // Indexed by the alignment's number, so the order must match TSheetAlignment.
        static constexpr uint8_t aligns[] = {LXW_ALIGN_NONE, LXW_ALIGN_LEFT, LXW_ALIGN_CENTER, LXW_ALIGN_RIGHT};
        if (c.alignment != TSheetAlignment::General)
            api.setAlign(f, aligns[int(c.alignment)]);
        // Both tables follow the order of the cell's borders: left, top, right, bottom.
        decltype(api.setLeft) sides[] = {api.setLeft, api.setTop, api.setRight, api.setBottom};
        decltype(api.setLeftColor) colors[] = {api.setLeftColor, api.setTopColor, api.setRightColor, api.setBottomColor};
        for (int i = 0; i < 4; ++i) {
            const TSheetBorder &b = c.borders[i];
            if (b.style == TSheetLineStyle::None)
                continue;
            sides[i](f, b.style == TSheetLineStyle::Thick ? LXW_BORDER_THICK : LXW_BORDER_THIN);
            // The library takes colour 0 as "not set", so black is passed as its own constant.
            colors[i](f, SheetPaletteColor(b.colorIndex) ? SheetPaletteColor(b.colorIndex) : lxw_color_t(LXW_COLOR_BLACK));
        }
        formats.insert(key, f);
        return f;
    };
    lxw_error error = LXW_NO_ERROR;
    for (const auto &sheetData : m_sheets) {
        lxw_worksheet *ws = api.addWorksheet(wb, sheetData->name.toUtf8().constData());
        // A null sheet comes without an error code, so one is set here to make the save fail
        // below.
        if (!ws) {
            error = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        // Merging writes an empty text into the top left cell, so it must precede the cell loop,
        // which then puts the real value there.
        for (const QRect &m : sheetData->merges) {
            const TSheetCell top = sheetData->cells.value(TSheetData::key(m.left(), m.top()));
            api.mergeRange(ws, m.top(), lxw_col_t(m.left()), m.bottom(), lxw_col_t(m.right()), "", formatOf(top));
        }
        // rows in order, as the library keeps them anyway
        QMap<quint64, const TSheetCell *> ordered;
        for (auto it = sheetData->cells.cbegin(); it != sheetData->cells.cend(); ++it)
            ordered.insert(it.key(), &it.value());
        for (auto it = ordered.cbegin(); it != ordered.cend() && error == LXW_NO_ERROR; ++it) {
            const lxw_row_t r = lxw_row_t(TSheetData::rowOf(it.key()));
            const lxw_col_t c = lxw_col_t(TSheetData::columnOf(it.key()));
            const TSheetCell &cell = **it;
            lxw_format *f = formatOf(cell);
            if (!cell.formula.isEmpty()) {
                // The stored formula begins with "=", which is cut off: "=A1+B1" is written as
                // "A1+B1".
                const QByteArray formula = cell.formula.mid(1).toUtf8();
                // The last computed value is saved with the formula, so a program that does not
                // recalculate can still show it.
                if (cell.kind == TSheetValueKind::Number || cell.kind == TSheetValueKind::Date)
                    error = api.writeFormulaNum(ws, r, c, formula.constData(), f, cell.value.toDouble());
                else
                    error = api.writeFormulaStr(ws, r, c, formula.constData(), f,
                        cell.kind == TSheetValueKind::Boolean ? (cell.value.toBool() ? "TRUE" : "FALSE")
                                                              : cell.value.toString().toUtf8().constData());
                continue;
            }
            switch (cell.kind) {
            case TSheetValueKind::Number:
            case TSheetValueKind::Date:
                error = api.writeNumber(ws, r, c, cell.value.toDouble(), f);
                break;
            case TSheetValueKind::Boolean:
                error = api.writeBoolean(ws, r, c, cell.value.toBool() ? 1 : 0, f);
                break;
            case TSheetValueKind::Text:
            case TSheetValueKind::Error:
                error = api.writeString(ws, r, c, cell.value.toString().toUtf8().constData(), f);
                break;
            case TSheetValueKind::Empty:
                // A blank cell matters only for its format; the library ignores one without a
                // format.
                error = api.writeBlank(ws, r, c, f);
                break;
            }
        }
        if (error != LXW_NO_ERROR)
            break;
    }
    // Closing also frees the workbook, so it runs after an error too. An earlier error takes
    // precedence over the one from closing.
    const lxw_error closed = api.close(wb);
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR) {
        QFile::remove(temp);
        throw EFWError(QStringLiteral("Не удалось сохранить файл ") + path + QStringLiteral(": ")
                       + QString::fromUtf8(api.strerror(error)));
    }
    // The target is replaced only now, when the new file is complete and closed.
    if (std::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) {
        QFile::remove(temp);
        throw EFWError(QStringLiteral("Не удалось сохранить файл ") + path + QStringLiteral(": файл занят или нет доступа"));
    }
}
