// The spreadsheet workbook: named sheets of sparse typed cells with their formats, formulas on
// the project's formula evaluator, selection, update lock and undo history.
#pragma once

#include <QList>
#include <QObject>
#include <QRect>
#include <QString>
#include <QVariant>
#include <QHash>
#include <QSet>
#include <QVector>
#include <functional>
#include <memory>
#include <optional>

// What a cell holds.
enum class TSheetValueKind { Empty, Number, Text, Boolean, Date, Error };

enum class TSheetLineStyle { None, Thin, Thick };
enum class TSheetAlignment { General, Left, Center, Right };
enum class TSheetEdge { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// The palette that border colours index: 0 black, 1 white, 2 red, 3 green, 4 blue,
// 5 yellow, 6 magenta, 7 cyan; an index past it is black.
quint32 SheetPaletteColor(int index);
int SheetPaletteIndex(quint32 rgb);
constexpr int kSheetRed = 2;
constexpr int kSheetGreen = 3;

struct TSheetBorder
{
    TSheetLineStyle style = TSheetLineStyle::None;
    int colorIndex = 0;
    bool operator==(const TSheetBorder &) const = default;
};

struct TSheetFont
{
    QString name = QStringLiteral("Calibri");
    quint32 color = 0; // 0xRRGGBB
    double size = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    bool operator==(const TSheetFont &) const = default;
};

// The built-in number formats the sheet knows: 0 general, 1 "0", 2 "0.00", 3 "#,##0",
// 4 "#,##0.00", 9 "0%", 10 "0.00%", 14 to 22 dates and times. A format code of its own
// (as "dd.mm.yyyy") stands beside the index and wins over it.
struct TSheetNumberFormat
{
    int builtIn = 0;
    QString code;
    bool isDate() const;
    bool operator==(const TSheetNumberFormat &) const = default;
};

struct TSheetCell
{
    TSheetValueKind kind = TSheetValueKind::Empty;
    // A number or a date's day number (30.12.1899 is day 0), a text, a boolean, or an
    // error's text ("#VALUE!", "#REF!", "#DIV/0!", "#NAME?").
    QVariant value;
    // The formula as written, with its "="; empty for a constant.
    QString formula;
    TSheetNumberFormat format;
    TSheetFont font;
    TSheetAlignment alignment = TSheetAlignment::General;
    TSheetBorder borders[4];

    bool hasFormat() const;
    bool isBlank() const { return kind == TSheetValueKind::Empty && formula.isEmpty(); }
    bool operator==(const TSheetCell &) const;
};

// The cells of one sheet, by column and row counted from 0.
struct TSheetData
{
    QString name;
    QHash<quint64, TSheetCell> cells;
    // first column, first row, width and height (QRect x, y, width, height)
    QRect selection = QRect(0, 0, 1, 1);
    QList<QRect> merges;
    // the cells printed; empty: the used area
    QRect printArea;

    static quint64 key(int column, int row) { return quint64(quint32(row)) << 32 | quint32(column); }
    static int columnOf(quint64 key) { return int(quint32(key)); }
    static int rowOf(quint64 key) { return int(key >> 32); }
    // The smallest rectangle holding every filled cell; empty when there is none.
    QRect usedArea() const;
};

// How cells make room on an insert (down, right) or close up on a delete (up, left).
enum class TSheetShift { Down, Right, Up, Left };

// The limits of a workbook and of a formula.
constexpr int kSheetMaxColumnIndex = 16383;
constexpr int kSheetMaxRowIndex = 1048575;
constexpr int kWorkbookMaxCells = 1000000;
constexpr int kWorkbookMaxSheets = 255;
constexpr int kFormulaMaxChars = 8192;
constexpr int kFormulaMaxNesting = 64;

// "A" for 0, "Z" for 25, "AA" for 26; and back (-1 for a text that is no column name).
QString SheetColumnName(int column);
int SheetColumnIndex(const QString &name);
// "C5" for column 2, row 4.
QString SheetCellName(int column, int row);

class TSheetWorkbook : public QObject
{
    Q_OBJECT
public:
    explicit TSheetWorkbook(QObject *parent = nullptr);
    ~TSheetWorkbook() override;

    // ---- sheets ----
    int SheetCount() const { return int(m_sheets.size()); }
    // Adds sheets named "Лист<n>" or drops the last ones; at least one, at most 255.
    void SetSheetCount(int count);
    int ActiveSheetIndex() const { return m_active; }
    void SetActiveSheetIndex(int index);
    QString SheetName(int index) const;
    void SetSheetName(int index, const QString &name);
    const TSheetData &Sheet(int index) const { return *m_sheets.at(index); }
    const TSheetData &ActiveSheet() const { return Sheet(m_active); }
    // The sheet's used area, kept between changes.
    QRect UsedArea(int index) const;

    // ---- cells (of the active sheet unless a sheet is named) ----
    // The cell, or an empty one.
    TSheetCell Cell(int column, int row) const { return Cell(m_active, column, row); }
    TSheetCell Cell(int sheet, int column, int row) const;
    // The cell's value: a double, a TDateTime for a date, a QString, a bool, the error's
    // text, or an invalid variant for an empty cell.
    QVariant Value(int column, int row) const;
    // The text the cell shows, by its number format.
    QString Text(int column, int row) const { return Text(m_active, column, row); }
    QString Text(int sheet, int column, int row) const;
    // The text as it is edited: the formula, or the value as entered.
    QString EntryText(int column, int row) const;
    // Writes what a user types: a leading "=" makes a formula, a number or a date (by the
    // format of the cell) a number, "TRUE"/"FALSE" a boolean, anything else a text; an empty
    // text empties the value and keeps the formats.
    void SetCellText(int column, int row, const QString &text) { SetCellText(m_active, column, row, text); }
    void SetCellText(int sheet, int column, int row, const QString &text);
    void SetCellValue(int sheet, int column, int row, const QVariant &value);
    void SetNumberFormat(int column, int row, const TSheetNumberFormat &format);
    void SetNumberFormat(int column, int row, int builtIn) { SetNumberFormat(column, row, TSheetNumberFormat{builtIn, {}}); }
    void SetFont(int column, int row, const TSheetFont &font);
    void SetAlignment(int column, int row, TSheetAlignment alignment);
    void SetBorder(int column, int row, TSheetEdge edge, const TSheetBorder &border);
    // Every cell of the rectangle gets the border on all four edges (style None removes it).
    void SetBorders(const QRect &area, const TSheetBorder &border);
    // The whole cell at once, as a reader builds it (the formula is evaluated on recalculation).
    void PutCell(int sheet, int column, int row, const TSheetCell &cell);

    // ---- selection ----
    QRect Selection() const { return ActiveSheet().selection; }
    void SetSelection(const QRect &area);

    // The print area of the active sheet (an empty rectangle prints the used area).
    QRect PrintArea() const { return ActiveSheet().printArea; }
    void SetPrintArea(const QRect &area);

    // ---- calculation ----
    bool AutoCalc() const { return m_autoCalc; }
    void SetAutoCalc(bool on);
    void Recalculate();

    // ---- update lock ----
    void BeginUpdate() { ++m_updateLock; }
    void EndUpdate();
    bool IsUpdating() const { return m_updateLock > 0; }

    // ---- undo history ----
    bool HasChanges() const { return m_changed; }
    void ClearUndo();
    void SuspendUndo() { ++m_undoSuspended; }
    void ResumeUndo();
    bool UndoSuspended() const { return m_undoSuspended > 0; }
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    void Undo();
    void Redo();

    // ---- clipboard ----
    void Copy(const QRect &area);
    // Copies, and moves the cells on the next paste (the source is emptied then).
    void Cut(const QRect &area);
    // Pastes what was copied or cut with its top left cell at (column, row); formulas of a copy
    // move their relative references by the offset.
    void Paste(int column, int row);
    bool HasClip() const { return m_clip != nullptr; }
    // The shown texts of the rectangle, cells separated by tabs and rows by line ends.
    QString CopyText(const QRect &area) const;
    // Writes a tab-separated text with its first cell at (column, row), as typed.
    void PasteText(int column, int row, const QString &text);

    // ---- structure ----
    void InsertCells(const QRect &area, TSheetShift shift);
    void DeleteCells(const QRect &area, TSheetShift shift);
    void InsertRows(int row, int count = 1);
    void DeleteRows(int row, int count = 1);
    // Sorts the rows of the rectangle by the values of one of its columns: numbers and dates
    // first, then texts (without regard to case), then booleans, then errors, empty cells last.
    void Sort(const QRect &area, int keyColumn, bool ascending = true);
    // The merged area that holds the cell, or an empty rectangle.
    QRect MergedArea(int column, int row) const;
    // Merges the rectangle; the other cells lose their values (the top left one keeps its own).
    void Merge(const QRect &area);
    // Splits every merge that overlaps the rectangle.
    void Split(const QRect &area);

    // ---- files ----
    // Replaces the workbook by the file's (.xls, else .xlsx). Fails with EFWError, leaving the
    // workbook as it was, for a missing or unreadable file or one past the limits.
    void LoadFromFile(const QString &path);
    // Writes the workbook as .xlsx under a temporary name and renames it when complete.
    void SaveToFile(const QString &path) const;
    // Each workbook load lays its sheets out here first (so that a failed load changes nothing).
    void ReplaceSheets(QList<TSheetData> sheets);

Q_SIGNALS:
    // Cells, formats or selection changed; sent when no update lock is held.
    void Changed();
    void ActiveSheetChanged(int index);

private:
    struct Change;
    struct Step;
    class Calculator;
    friend class Calculator;

    TSheetData &sheet(int index) { return *m_sheets[index]; }
    void checkSheet(int index) const;
    void checkCell(int column, int row) const;
    // Every change to a cell goes through here: it keeps the undo step and the limits.
    void storeCell(int sheet, int column, int row, const std::optional<TSheetCell> &cell);
    void storeSheet(int sheet, const TSheetData &data);
    void beginStep();
    void endStep();
    void changed();
    void recalcIfAuto();
    void parseEntry(TSheetCell &cell, const QString &text) const;
    int filledCells() const;
    void indexSheet(int index);

    QList<std::shared_ptr<TSheetData>> m_sheets;
    int m_active = 0;
    bool m_autoCalc = true;
    int m_updateLock = 0;
    bool m_pendingChange = false;
    int m_undoSuspended = 0;
    bool m_changed = false;
    std::vector<std::shared_ptr<Step>> m_undo;
    std::vector<std::shared_ptr<Step>> m_redo;
    std::shared_ptr<Step> m_step;
    int m_stepDepth = 0;
    struct Clip;
    std::shared_ptr<Clip> m_clip;
    int m_filled = 0;
    // The cells holding formulas (sheet, key), and the used areas known since the last change.
    QSet<std::pair<int, quint64>> m_formulaCells;
    mutable QHash<int, QRect> m_usedAreas;
};

// Shifting the references of a formula: every cell reference (A1 with or without "$", R1C1)
// goes through `move`, which returns false for a cell that no longer exists ("#REF!" then).
QString SheetMoveReferences(const QString &formula,
    const std::function<bool(int &column, int &row, bool absColumn, bool absRow)> &move);
