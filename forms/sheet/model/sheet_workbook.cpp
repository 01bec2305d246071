// The spreadsheet workbook: cells, formats, selection, update lock, undo history, clipboard
// and the structural edits.
#include "sheet_workbook.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace {

// The position in this table is the colour index that the two functions below convert from and to,
// so reordering the entries changes what an already saved index means.
constexpr quint32 kPalette[] = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF};

} // namespace

// An index outside the table, negative ones included, gives 0, which is also the colour of entry
// 0.
quint32 SheetPaletteColor(int index)
{
    return index >= 0 && index < int(std::size(kPalette)) ? kPalette[index] : 0;
}

int SheetPaletteIndex(quint32 rgb)
{
    // The mask drops the top byte, so a colour carrying alpha still matches: 0xFFFF0000 becomes
    // 0xFF0000 and gives index 2.
    for (int i = 0; i < int(std::size(kPalette)); ++i)
        if (kPalette[i] == (rgb & 0xFFFFFF))
            return i;
    // A colour outside the table also gives 0, so the caller cannot tell "not found" from black.
    return 0;
}

// A non-empty code decides alone, and the built-in number counts only without one. "[Red]0.00"
// stays a number because its "d" is inside brackets, while "mm:ss" is a date at its first letter.
// settleKind relies on this answer to choose between Number and Date.
bool TSheetNumberFormat::isDate() const
{
    if (!code.isEmpty()) {
        // letters outside quotes and brackets ("[Red]", "\"руб\"") decide
        bool quoted = false;
        int bracket = 0;
        for (const QChar c : code) {
            if (c == u'"')
                quoted = !quoted;
            else if (!quoted && c == u'[')
                ++bracket;
            else if (!quoted && c == u']')
                bracket = std::max(0, bracket - 1);
            else if (!quoted && !bracket && QStringView(u"dDyYhHsS").contains(c))
                return true;
            else if (!quoted && !bracket && (c == u'm' || c == u'M'))
                return true;
        }
        return false;
    }
    return (builtIn >= 14 && builtIn <= 22) || (builtIn >= 45 && builtIn <= 47);
}

// Compares with a default-constructed cell, so whatever the defaults are counts as no format.
// storeCell uses this to keep blank cells that still carry a font, border or number format.
bool TSheetCell::hasFormat() const
{
    static const TSheetCell plain;
    return !(format == plain.format) || !(font == plain.font) || alignment != plain.alignment
           || std::any_of(std::begin(borders), std::end(borders),
               [](const TSheetBorder &b) { return b.style != TSheetLineStyle::None; });
}

bool TSheetCell::operator==(const TSheetCell &o) const
{
    return kind == o.kind && value == o.value && formula == o.formula && format == o.format && font == o.font
           && alignment == o.alignment && std::equal(std::begin(borders), std::end(borders), std::begin(o.borders));
}

// Scans all stored cells, so the cost grows with their number; TSheetWorkbook::UsedArea caches the
// result for that reason. Cells that hold only formatting count too. An empty sheet gives a null
// rectangle.
QRect TSheetData::usedArea() const
{
    if (cells.isEmpty())
        return QRect();
    int c1 = INT_MAX, r1 = INT_MAX, c2 = -1, r2 = -1;
    for (auto it = cells.cbegin(); it != cells.cend(); ++it) {
        const int c = columnOf(it.key()), r = rowOf(it.key());
        c1 = std::min(c1, c), c2 = std::max(c2, c), r1 = std::min(r1, r), r2 = std::max(r2, r);
    }
    // The constructor from two points takes both corners as inside the rectangle, so a single cell
    // gives width and height 1.
    return QRect(QPoint(c1, r1), QPoint(c2, r2));
}

// Bijective base 26: there is no zero digit, hence the "- 1" in both steps. Column 27 starts as c
// = 28, gives "B" (27 % 26 = 1), then c = 27 / 26 = 1 gives "A", so the name is "AB".
QString SheetColumnName(int column)
{
    QString letters;
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar(u'A' + (c - 1) % 26));
    return letters;
}

// The inverse of SheetColumnName, ignoring case and outer spaces: "AB" gives 1 * 26 + 2 = 28, so
// index 27. Returns -1 for an empty name, more than three letters, a character outside A to Z or a
// column beyond the sheet.
int SheetColumnIndex(const QString &name)
{
    const QString t = name.trimmed().toUpper();
    // The three-letter limit also keeps the sum below far from integer overflow.
    if (t.isEmpty() || t.size() > 3)
        return -1;
    int column = 0;
    for (const QChar c : t) {
        if (c < u'A' || c > u'Z')
            return -1;
        column = column * 26 + (c.unicode() - u'A' + 1);
    }
    return column - 1 <= kSheetMaxColumnIndex ? column - 1 : -1;
}

QString SheetCellName(int column, int row)
{
    return SheetColumnName(column) + QString::number(row + 1);
}

// ---- references in formula texts ----

namespace {

// "$" and "!" are left out on purpose, since the scanner below treats them differently before and
// after a reference.
bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.';
}

} // namespace

// Scans the formula once from left to right and hands each recognised reference to `move` with
// zero-based indexes. If `move` returns true, the reference is rewritten from the changed indexes;
// if false, it becomes "#REF!". The two ends of a range are separate references, so `move` is
// called for each of them.
QString SheetMoveReferences(const QString &formula,
    const std::function<bool(int &column, int &row, bool absColumn, bool absRow)> &move)
{
    QString out;
    out.reserve(formula.size());
    const qsizetype n = formula.size();
    qsizetype i = 0;
    bool quoted = false;
    while (i < n) {
        const QChar c = formula[i];
        // Quotes switch the state and text between them is copied unchanged, so "A1" inside a
        // string literal is not moved. A doubled quote switches twice and leaves the state as it
        // was.
        if (c == u'"') {
            quoted = !quoted;
            out += c;
            ++i;
            continue;
        }
        // A reference may start only where no name is already running. The "!" test leaves a
        // reference directly after a sheet name as it is, so "Sheet2!A1" is copied unchanged.
        const bool boundary = i == 0 || !(isNameChar(formula[i - 1]) || formula[i - 1] == u'$' || formula[i - 1] == u'!');
        if (quoted || !boundary || !(c.isLetter() || c == u'$')) {
            out += c;
            ++i;
            continue;
        }
        // Reads at most eight digits, which keeps toInt within range. With a ninth digit the scan
        // stops early, endsReference then sees a digit, and the text is not taken as a reference.
        auto digitsAt = [&](qsizetype p, qsizetype &end) {
            end = p;
            while (end < n && formula[end].isDigit() && end - p < 8)
                ++end;
            return end > p;
        };
        // Rejects names that merely begin like a reference: in "LOG10(" the letters and digits
        // would pass as column LOG, row 10, but the bracket shows it is a function. A following
        // "!" marks a sheet name in the same way.
        auto endsReference = [&](qsizetype p) {
            return p >= n || !(isNameChar(formula[p]) || formula[p] == u'(' || formula[p] == u'!');
        };
        // R1C1
        qsizetype e1 = 0, e2 = 0;
        // Both numbers are required here, so "R5" alone falls through to the A1 branch and means
        // column R, row 5.
        if ((c == u'R' || c == u'r') && digitsAt(i + 1, e1) && e1 < n && (formula[e1] == u'C' || formula[e1] == u'c')
            && digitsAt(e1 + 1, e2) && endsReference(e2)) {
            int row = formula.mid(i + 1, e1 - i - 1).toInt() - 1;
            int column = formula.mid(e1 + 1, e2 - e1 - 1).toInt() - 1;
            // This form has no "$" marks, so both parts are reported as relative. "R2C3" reaches
            // `move` as column 2, row 1.
            if (move(column, row, false, false))
                out += u'R' + QString::number(row + 1) + u'C' + QString::number(column + 1);
            else
                out += QStringLiteral("#REF!");
            i = e2;
            continue;
        }
        // A1 with optional "$"
        qsizetype p = i;
        const bool absColumn = formula[p] == u'$';
        if (absColumn)
            ++p;
        const qsizetype letters = p;
        // Reads up to four letters although three is the limit, so that a longer word is seen as
        // too long and not cut to a valid column.
        while (p < n && p - letters < 4 && formula[p].isLetter() && formula[p].unicode() < 128)
            ++p;
        const qsizetype lettersEnd = p;
        const bool absRow = p < n && formula[p] == u'$';
        if (absRow)
            ++p;
        qsizetype digitsEnd = 0;
        const int column = SheetColumnIndex(formula.mid(letters, lettersEnd - letters));
        if (lettersEnd > letters && lettersEnd - letters <= 3 && column >= 0 && digitsAt(p, digitsEnd)
            && endsReference(digitsEnd)) {
            int col = column;
            int row = formula.mid(p, digitsEnd - p).toInt() - 1;
            // The "$" marks are only passed on; whether they pin the reference is up to `move`.
            // They are written back in their old places.
            if (move(col, row, absColumn, absRow))
                out += (absColumn ? QStringLiteral("$") : QString()) + SheetColumnName(col)
                       + (absRow ? QStringLiteral("$") : QString()) + QString::number(row + 1);
            else
                out += QStringLiteral("#REF!");
            i = digitsEnd;
            continue;
        }
        // any other name is copied whole
        qsizetype e = i;
        while (e < n && (isNameChar(formula[e]) || formula[e] == u'$'))
            ++e;
        // Taking the whole name at once stops the scan from starting again in its middle. At least
        // one character is taken, so the loop moves forward on every pass.
        out += formula.mid(i, std::max<qsizetype>(1, e - i));
        i = std::max(i + 1, e);
    }
    return out;
}

// ---- undo ----

struct TSheetWorkbook::Change
{
    enum Kind { Cell, Sheet, Book } kind = Cell;
    int sheet = 0;
    quint64 key = 0;
    std::optional<TSheetCell> before, after;
    std::shared_ptr<const TSheetData> sheetBefore, sheetAfter;
    QList<TSheetData> bookBefore, bookAfter;
    int activeBefore = 0, activeAfter = 0;
};

// What one Undo or Redo call handles. The changes stay in the order they were made, since Undo
// walks them backwards and Redo forwards.
struct TSheetWorkbook::Step
{
    std::vector<Change> changes;
};

// A snapshot taken by Copy, so later edits of the source do not alter what is pasted. `area` keeps
// the original position, which Paste needs to work out how far references move and, after a cut,
// which cells to clear.
struct TSheetWorkbook::Clip
{
    int sheet = 0;
    QRect area;
    bool cut = false;
    QHash<quint64, TSheetCell> cells; // by offset in the area
};

TSheetWorkbook::TSheetWorkbook(QObject *parent)
    : QObject(parent)
{
    fwRegisterTypes();
    SetSheetCount(1);
    // Creating the first sheet is itself recorded as a step. Clearing it here means a new workbook
    // has nothing to undo and does not count as changed.
    ClearUndo();
}

TSheetWorkbook::~TSheetWorkbook() = default;

void TSheetWorkbook::checkSheet(int index) const
{
    if (index < 0 || index >= SheetCount())
        throw EFWError(QStringLiteral("Нет листа с номером %1").arg(index));
}

void TSheetWorkbook::checkCell(int column, int row) const
{
    if (column < 0 || column > kSheetMaxColumnIndex || row < 0 || row > kSheetMaxRowIndex)
        throw EFWError(QStringLiteral("Ячейка вне листа (%1, %2)").arg(column).arg(row));
}

// Steps nest: only the outermost call creates a Step, and inner edits add to it. That is how
// PasteText, which calls SetCellText for each field, becomes one undo entry.
void TSheetWorkbook::beginStep()
{
    if (m_stepDepth++ == 0)
        m_step = std::make_shared<Step>();
}

// Only the outermost call does the closing work. A step without recorded changes leaves the undo
// and redo stacks alone, but the recalculation and the notification still happen.
void TSheetWorkbook::endStep()
{
    if (--m_stepDepth > 0)
        return;
    auto step = std::move(m_step);
    if (step && !step->changes.empty()) {
        m_undo.push_back(std::move(step));
        // Steps waiting for redo describe a state that this new edit has left, so replaying them
        // would overwrite it.
        m_redo.clear();
        m_changed = true;
    }
    recalcIfAuto();
    changed();
}

namespace {

// One recorded edit of the workbook: the step begins here and ends (recalculating and telling
// the views) when the scope is left, also by an exception.
template<typename W>
class StepScope
{
public:
    // Binds the workbook by reference and begins the step at once, so the scope must not outlive
    // the workbook.
    explicit StepScope(W &w, void (W::*begin)(), void (W::*end)()) : m_w(w), m_end(end) { (m_w.*begin)(); }
    ~StepScope() { (m_w.*m_end)(); }

private:
    W &m_w;
    void (W::*m_end)();
};

} // namespace

// Place it after the argument checks, so refused input opens no step. The fixed variable name
// allows one per block. If an exception comes later, edits already made stay and are recorded as
// an undoable step.
#define SHEET_STEP StepScope<TSheetWorkbook> stepScope(*this, &TSheetWorkbook::beginStep, &TSheetWorkbook::endStep)

// The single path for writing one cell, which keeps the undo record, `m_filled`, the cached used
// area and `m_formulaCells` in agreement. No cell, or one that is blank and unformatted, means
// removal. Writing to `cells` directly would leave those counters and indexes stale.
void TSheetWorkbook::storeCell(int index, int column, int row, const std::optional<TSheetCell> &cell)
{
    TSheetData &data = sheet(index);
    const quint64 key = TSheetData::key(column, row);
    const auto it = data.cells.constFind(key);
    const bool had = it != data.cells.cend();
    const bool keep = cell && !(cell->isBlank() && !cell->hasFormat());
    if (!had && !keep)
        return;
    // Only a new key can raise the count, so overwriting still works in a full workbook. The check
    // comes before any recording or writing, so the throw leaves this cell untouched.
    if (keep && !had && m_filled >= kWorkbookMaxCells)
        throw EFWError(QStringLiteral("В книге не может быть больше %1 заполненных ячеек").arg(kWorkbookMaxCells));
    std::optional<TSheetCell> before;
    if (had)
        before = *it;
    // Recording needs an open step, and Undo and Redo suspend it so that replaying history does
    // not create more history.
    if (m_step && !m_undoSuspended) {
        Change change;
        change.sheet = index;
        change.key = key;
        change.before = before;
        if (keep)
            change.after = cell;
        m_step->changes.push_back(std::move(change));
    }
    if (keep) {
        data.cells.insert(key, *cell);
        m_filled += had ? 0 : 1;
        // A stored cell can only widen the area, so a cached rectangle is extended in place.
        // Removing a cell may shrink it by an unknown amount, so there the cache entry is dropped
        // and rebuilt on the next request.
        if (auto used = m_usedAreas.find(index); used != m_usedAreas.end())
            *used = used->united(QRect(column, row, 1, 1));
    } else {
        data.cells.remove(key);
        --m_filled;
        m_usedAreas.remove(index);
    }
    if (keep && !cell->formula.isEmpty())
        m_formulaCells.insert({index, key});
    else
        m_formulaCells.remove({index, key});
}

// Rebuilds the per-sheet indexes from scratch after the sheet's contents were replaced as a whole.
// The used area is only dropped here; UsedArea computes it again when asked.
void TSheetWorkbook::indexSheet(int index)
{
    m_usedAreas.remove(index);
    for (auto it = m_formulaCells.begin(); it != m_formulaCells.end();)
        it = it->first == index ? m_formulaCells.erase(it) : std::next(it);
    const TSheetData &data = Sheet(index);
    for (auto it = data.cells.cbegin(); it != data.cells.cend(); ++it)
        if (!it->formula.isEmpty())
            m_formulaCells.insert({index, it.key()});
}

// Computed on first request and then served from the cache until a removal or a whole-sheet
// replacement drops the entry.
QRect TSheetWorkbook::UsedArea(int index) const
{
    checkSheet(index);
    auto it = m_usedAreas.constFind(index);
    if (it == m_usedAreas.cend())
        it = m_usedAreas.insert(index, Sheet(index).usedArea());
    return *it;
}

// Replaces a sheet as a whole and records full copies of both states, which costs memory in
// proportion to the sheet. It suits edits that touch names, merges or many cells at once. Unlike
// storeCell it does not check the cell limit, so a caller must not pass more cells than the
// workbook may hold.
void TSheetWorkbook::storeSheet(int index, const TSheetData &data)
{
    if (m_step && !m_undoSuspended) {
        Change change;
        change.kind = Change::Sheet;
        change.sheet = index;
        change.sheetBefore = std::make_shared<const TSheetData>(sheet(index));
        change.sheetAfter = std::make_shared<const TSheetData>(data);
        m_step->changes.push_back(std::move(change));
    }
    sheet(index) = data;
    m_filled = filledCells();
    indexSheet(index);
}

int TSheetWorkbook::filledCells() const
{
    int count = 0;
    for (const auto &s : m_sheets)
        count += int(s->cells.size());
    return count;
}

// While the update lock is held, notifications collapse into a flag, and EndUpdate sends a single
// signal for all of them.
void TSheetWorkbook::changed()
{
    if (m_updateLock > 0) {
        m_pendingChange = true;
        return;
    }
    m_pendingChange = false;
    Q_EMIT Changed();
}

// Calls without a matching lock are ignored, so the counter does not go below zero. The signal
// goes out only when the last lock is released and something changed meanwhile.
void TSheetWorkbook::EndUpdate()
{
    if (m_updateLock > 0 && --m_updateLock == 0 && m_pendingChange)
        changed();
}

void TSheetWorkbook::recalcIfAuto()
{
    if (m_autoCalc)
        Recalculate();
}

// Edits made while the mode was off did not trigger a recalculation, so switching it on catches up
// at once. Switching it off leaves the values as they are.
void TSheetWorkbook::SetAutoCalc(bool on)
{
    m_autoCalc = on;
    if (on) {
        Recalculate();
        changed();
    }
}

// Also resets the modified flag, so the present state becomes the new unmodified baseline.
void TSheetWorkbook::ClearUndo()
{
    m_undo.clear();
    m_redo.clear();
    m_changed = false;
}

void TSheetWorkbook::ResumeUndo()
{
    if (m_undoSuspended > 0)
        --m_undoSuspended;
}

// Takes the last step, restores the old states and moves the same Step object to the redo stack.
void TSheetWorkbook::Undo()
{
    if (m_undo.empty())
        return;
    auto step = m_undo.back();
    m_undo.pop_back();
    SuspendUndo();
    // Backwards order matters when one step writes a cell twice. An overlapping cut and paste
    // first clears B1 and then fills it; going backwards, the last restored state is the one from
    // before the clearing.
    for (auto it = step->changes.rbegin(); it != step->changes.rend(); ++it) {
        switch (it->kind) {
        case Change::Cell:
            storeCell(it->sheet, TSheetData::columnOf(it->key), TSheetData::rowOf(it->key), it->before);
            break;
        case Change::Sheet:
            storeSheet(it->sheet, *it->sheetBefore);
            break;
        case Change::Book:
            ReplaceSheets(it->bookBefore);
            // Set after ReplaceSheets, because the saved index can refer to a sheet that exists
            // only once the old list is back.
            m_active = std::clamp(it->activeBefore, 0, SheetCount() - 1);
            break;
        }
    }
    ResumeUndo();
    m_redo.push_back(step);
    m_changed = true;
    recalcIfAuto();
    changed();
}

// The mirror of Undo: it applies the `after` states in their original order, so the last write to
// a cell wins as it did the first time.
void TSheetWorkbook::Redo()
{
    if (m_redo.empty())
        return;
    auto step = m_redo.back();
    m_redo.pop_back();
    SuspendUndo();
    for (const Change &c : step->changes) {
        switch (c.kind) {
        case Change::Cell:
            storeCell(c.sheet, TSheetData::columnOf(c.key), TSheetData::rowOf(c.key), c.after);
            break;
        case Change::Sheet:
            storeSheet(c.sheet, *c.sheetAfter);
            break;
        case Change::Book:
            ReplaceSheets(c.bookAfter);
            m_active = std::clamp(c.activeAfter, 0, SheetCount() - 1);
            break;
        }
    }
    ResumeUndo();
    m_undo.push_back(step);
    m_changed = true;
    recalcIfAuto();
    changed();
}

// ---- sheets ----

void TSheetWorkbook::ReplaceSheets(QList<TSheetData> sheets)
{
    // An empty list is replaced by one default sheet, which upholds the rule that a workbook has
    // at least one. The clamp of the active index below depends on it.
    if (sheets.isEmpty())
        sheets.append(TSheetData{QStringLiteral("Лист1"), {}, QRect(0, 0, 1, 1), {}, {}});
    if (sheets.size() > kWorkbookMaxSheets)
        throw EFWError(QStringLiteral("В книге не может быть больше %1 листов").arg(kWorkbookMaxSheets));
    qsizetype count = 0;
    for (const TSheetData &s : sheets)
        count += s.cells.size();
    if (count > kWorkbookMaxCells)
        throw EFWError(QStringLiteral("В книге не может быть больше %1 заполненных ячеек").arg(kWorkbookMaxCells));
    QList<std::shared_ptr<TSheetData>> list;
    // Iterating the by-value list as non-const detaches it from shared data, so moving the sheets
    // out does not empty the caller's list or an undo record.
    for (TSheetData &s : sheets)
        list.append(std::make_shared<TSheetData>(std::move(s)));
    m_sheets = std::move(list);
    m_filled = int(count);
    m_formulaCells.clear();
    m_usedAreas.clear();
    for (int i = 0; i < SheetCount(); ++i)
        indexSheet(i);
    m_active = std::clamp(m_active, 0, SheetCount() - 1);
    // Inside a step the outermost endStep recalculates and notifies, so doing it here would repeat
    // the work.
    if (m_stepDepth == 0) {
        Recalculate();
        changed();
    }
}

// Clamps the request to the allowed range, keeps the leading sheets and cuts from or adds to the
// end. Both full lists are saved as a Book change, so undo brings back removed sheets with their
// contents.
void TSheetWorkbook::SetSheetCount(int count)
{
    count = std::clamp(count, 1, kWorkbookMaxSheets);
    if (count == SheetCount())
        return;
    QList<TSheetData> before;
    for (const auto &s : m_sheets)
        before.append(*s);
    QList<TSheetData> after = before.mid(0, std::min<qsizetype>(count, before.size()));
    for (int i = int(after.size()); i < count; ++i) {
        QString name;
        // Starts at the sheet's own position and takes the next free number. With a single sheet
        // named "Лист2", growing to two tries "Лист2", finds it taken and uses "Лист3".
        for (int n = i + 1;; ++n) {
            name = QStringLiteral("Лист%1").arg(n);
            if (std::none_of(after.cbegin(), after.cend(), [&](const TSheetData &s) { return s.name == name; }))
                break;
        }
        after.append(TSheetData{name, {}, QRect(0, 0, 1, 1), {}, {}});
    }
    SHEET_STEP;
    // Remembered before the replacement, since ReplaceSheets may lower `m_active` when its sheet
    // disappears.
    const int active = m_active;
    ReplaceSheets(after);
    if (m_step && !m_undoSuspended) {
        Change change;
        change.kind = Change::Book;
        change.bookBefore = before;
        change.bookAfter = after;
        change.activeBefore = active;
        change.activeAfter = m_active;
        m_step->changes.push_back(std::move(change));
    }
}

// Switching sheets is not an edit: it opens no step and leaves the modified flag alone.
void TSheetWorkbook::SetActiveSheetIndex(int index)
{
    checkSheet(index);
    if (index == m_active)
        return;
    m_active = index;
    Q_EMIT ActiveSheetChanged(index);
    changed();
}

QString TSheetWorkbook::SheetName(int index) const
{
    checkSheet(index);
    return m_sheets.at(index)->name;
}

// The name is trimmed before its length is checked, and other sheets are compared without regard
// to case. The sheet's own name is skipped, so changing only its capitals is accepted.
void TSheetWorkbook::SetSheetName(int index, const QString &name)
{
    checkSheet(index);
    const QString t = name.trimmed();
    if (t.isEmpty() || t.size() > 31)
        throw EFWError(QStringLiteral("Имя листа должно быть от 1 до 31 символа"));
    for (int i = 0; i < SheetCount(); ++i)
        if (i != index && m_sheets.at(i)->name.compare(t, Qt::CaseInsensitive) == 0)
            throw EFWError(QStringLiteral("Лист с именем \"%1\" уже есть").arg(t));
    SHEET_STEP;
    TSheetData data = sheet(index);
    data.name = t;
    storeSheet(index, data);
}

// ---- cells ----

TSheetCell TSheetWorkbook::Cell(int index, int column, int row) const
{
    checkSheet(index);
    return m_sheets.at(index)->cells.value(TSheetData::key(column, row));
}

// Dates are stored as day numbers, so they are wrapped in a TDateTime here to let the caller tell
// them from plain numbers.
QVariant TSheetWorkbook::Value(int column, int row) const
{
    const TSheetCell cell = Cell(column, row);
    switch (cell.kind) {
    case TSheetValueKind::Empty:
        return QVariant();
    case TSheetValueKind::Date:
        return QVariant::fromValue(TDateTime(cell.value.toDouble()));
    default:
        return cell.value;
    }
}

namespace {

QString numberText(double v, const TSheetNumberFormat &format)
{
    // -1 stands for the general format, which prints up to 15 significant digits without a fixed
    // number of decimals.
    int decimals = -1;
    bool grouped = false;
    bool percent = false;
    if (!format.code.isEmpty()) {
        // Only the first section of the code is used, whatever the sign of the value.
        const QString code = format.code.section(u';', 0, 0);
        if (code.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0) {
            const qsizetype dot = code.indexOf(u'.');
            decimals = 0;
            if (dot >= 0)
                for (qsizetype i = dot + 1; i < code.size() && (code[i] == u'0' || code[i] == u'#'); ++i)
                    ++decimals;
            grouped = code.contains(u',');
            percent = code.contains(u'%');
        }
    } else {
        switch (format.builtIn) {
        case 1: decimals = 0; break;
        case 2: decimals = 2; break;
        case 3: decimals = 0, grouped = true; break;
        case 4: decimals = 2, grouped = true; break;
        case 9: decimals = 0, percent = true; break;
        case 10: decimals = 2, percent = true; break;
        default: break;
        }
    }
    if (decimals < 0)
        return QString::number(v, 'g', 15);
    // The cell stores the fraction. With built-in 10, which sets two decimals, 0.256 becomes 25.6
    // and prints as "25.60%".
    if (percent)
        v *= 100;
    QLocale c = QLocale::c();
    if (!grouped)
        c.setNumberOptions(QLocale::OmitGroupSeparator);
    QString t = c.toString(v, 'f', decimals);
    if (grouped)
        t.replace(u',', u' ');
    return percent ? t + u'%' : t;
}

// Excel's date codes as Qt's: months are "m" unless they follow hours or come before seconds.
QString qtDateFormat(const TSheetNumberFormat &format)
{
    if (format.code.isEmpty()) {
        switch (format.builtIn) {
        case 18: return QStringLiteral("h:mm AP");
        case 19: return QStringLiteral("h:mm:ss AP");
        case 20: return QStringLiteral("H:mm");
        case 21: return QStringLiteral("H:mm:ss");
        case 22: return QStringLiteral("dd.MM.yyyy H:mm");
        default: return QStringLiteral("dd.MM.yyyy");
        }
    }
    QString code = format.code.section(u';', 0, 0);
    // Bracketed parts and backslashes are removed first, since they are not pattern letters and Qt
    // would print them or misread their letters.
    code.remove(QRegularExpression(QStringLiteral("\\[[^\\]]*\\]")));
    code.remove(u'\\');
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == u'"') {
            const qsizetype e = code.indexOf(u'"', i + 1);
            // Excel quotes literal text with double quotes and Qt with single ones. If the closing
            // quote is absent, the rest of the code is taken as literal and the loop ends.
            out += u'\'' + code.mid(i + 1, (e < 0 ? code.size() : e) - i - 1) + u'\'';
            i = e < 0 ? code.size() : e;
            continue;
        }
        if (c == u'm') {
            qsizetype e = i;
            while (e < code.size() && code[e].toLower() == u'm')
                ++e;
            const QString rest = code.mid(e).trimmed();
            // Qt separates "m" for minutes from "M" for months, while Excel's code leaves it to
            // the context. "yyyy-mm-dd hh:mm" becomes "yyyy-MM-dd HH:mm": the first group follows
            // a year, the second an hour. In "mm:ss" the seconds that follow decide.
            const bool minutes = afterHour || (rest.startsWith(u':') && rest.mid(1).startsWith(u's'));
            out += QString(e - i, minutes ? u'm' : u'M');
            i = e - 1;
            // The hour is used up by its minutes, so a later group, as in "h:mm dd.mm", is read as
            // a month again.
            afterHour = false;
            continue;
        }
        if (c == u'h')
            afterHour = true;
        else if (c == u'd' || c == u'y')
            afterHour = false;
        out += c == u'h' ? QChar(u'H') : c;
    }
    return out;
}

} // namespace

// The displayed text, formed by the cell's number format. CopyText exports this, so rounding by
// the format is part of what is copied.
QString TSheetWorkbook::Text(int index, int column, int row) const
{
    const TSheetCell cell = Cell(index, column, row);
    switch (cell.kind) {
    case TSheetValueKind::Empty:
        return QString();
    case TSheetValueKind::Number:
        return numberText(cell.value.toDouble(), cell.format);
    case TSheetValueKind::Date:
        return fwDaysToDateTime(cell.value.toDouble()).toString(qtDateFormat(cell.format));
    case TSheetValueKind::Boolean:
        return cell.value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TSheetValueKind::Text:
    case TSheetValueKind::Error:
        return cell.value.toString();
    }
    return QString();
}

// The text to put into an editor. A formula takes precedence over its result, and a number is
// given with up to 15 digits regardless of its format, so confirming an entry unchanged does not
// round it to the displayed decimals.
QString TSheetWorkbook::EntryText(int column, int row) const
{
    const TSheetCell cell = Cell(column, row);
    if (!cell.formula.isEmpty())
        return cell.formula;
    switch (cell.kind) {
    case TSheetValueKind::Number:
        return QString::number(cell.value.toDouble(), 'g', 15);
    case TSheetValueKind::Date:
        return fwDaysToDateTime(cell.value.toDouble()).toString(QStringLiteral("dd.MM.yyyy"));
    default:
        return Text(column, row);
    }
}

namespace {

// Number and Date share the same stored double and differ only in `kind`, which must follow the
// format. Giving a cell with 45000 a date format turns it into a Date without touching the value.
void settleKind(TSheetCell &cell)
{
    if (cell.kind == TSheetValueKind::Number && cell.format.isDate())
        cell.kind = TSheetValueKind::Date;
    else if (cell.kind == TSheetValueKind::Date && !cell.format.isDate())
        cell.kind = TSheetValueKind::Number;
}

} // namespace

// Interprets typed text, trying in order: empty, formula, boolean, number, date and finally plain
// text. The old content is cleared first but the formatting stays, and the format then influences
// the result: a number typed into a date-formatted cell becomes a Date.
void TSheetWorkbook::parseEntry(TSheetCell &cell, const QString &text) const
{
    cell.formula.clear();
    cell.value = QVariant();
    cell.kind = TSheetValueKind::Empty;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return;
    // A formula is only stored here, with the kind left Empty and no value. A lone "=" fails the
    // length test and ends as text.
    if (t.startsWith(u'=') && t.size() > 1) {
        cell.formula = t;
        return;
    }
    if (t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0
        || t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0) {
        cell.kind = TSheetValueKind::Boolean;
        cell.value = t.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0;
        return;
    }
    bool ok = false;
    QString number = t;
    // Accepts spaces between digit groups and a decimal comma, so "1 234,5" is read as 1234.5.
    number.remove(u' ').replace(u',', u'.');
    const double d = number.toDouble(&ok);
    if (ok && std::isfinite(d)) {
        cell.kind = TSheetValueKind::Number;
        cell.value = d;
        settleKind(cell);
        return;
    }
    for (const char *f : {"dd.MM.yyyy", "d.M.yyyy", "dd.MM.yy", "yyyy-MM-dd"}) {
        QDate date = QDate::fromString(t, QLatin1String(f));
        if (date.isValid()) {
            // Qt places two-digit years in the 1900s, so those before 30 move up a century:
            // "01.02.24" becomes 2024, while "01.02.45" stays 1945. The suffix test limits this to
            // the short pattern, so a fully written 1924 is kept.
            if (date.year() < 1930 && QLatin1String(f).endsWith(QLatin1String(".yy")))
                date = date.addYears(100);
            cell.kind = TSheetValueKind::Date;
            cell.value = fwDateToDays(date);
            // An existing date format is respected; otherwise built-in 14 is set, because a Date
            // without a date format would be turned back into a number by settleKind.
            if (!cell.format.isDate())
                cell.format = TSheetNumberFormat{14, {}};
            return;
        }
    }
    cell.kind = TSheetValueKind::Text;
    cell.value = t == text ? text : text;
}

// Starts from the stored cell, so font, borders and alignment survive the new text. All checks run
// before the step opens.
void TSheetWorkbook::SetCellText(int index, int column, int row, const QString &text)
{
    checkSheet(index);
    checkCell(column, row);
    if (text.size() > 32767)
        throw EFWError(QStringLiteral("Ячейка не может содержать больше 32767 символов"));
    TSheetCell cell = Cell(index, column, row);
    parseEntry(cell, text);
    SHEET_STEP;
    storeCell(index, column, row, cell);
}

// Sets a value by its variant type without interpreting text: the string "12" stays Text here,
// whereas SetCellText would make it a number. Any formula is dropped and the formatting is kept.
void TSheetWorkbook::SetCellValue(int index, int column, int row, const QVariant &value)
{
    checkSheet(index);
    checkCell(column, row);
    TSheetCell cell = Cell(index, column, row);
    cell.formula.clear();
    if (!value.isValid() || value.isNull()) {
        cell.kind = TSheetValueKind::Empty;
        cell.value = QVariant();
    } else if (value.typeId() == QMetaType::Bool) {
        cell.kind = TSheetValueKind::Boolean;
        cell.value = value.toBool();
    } else if (value.typeId() == qMetaTypeId<TDateTime>() || value.typeId() == qMetaTypeId<TDate>()
               || value.typeId() == QMetaType::QDate || value.typeId() == QMetaType::QDateTime) {
        cell.kind = TSheetValueKind::Date;
        // This conversion serves TDateTime and TDate; for the two Qt types the lines below replace
        // it with an explicit day number.
        cell.value = value.toDouble();
        if (value.typeId() == QMetaType::QDate)
            cell.value = fwDateToDays(value.toDate());
        else if (value.typeId() == QMetaType::QDateTime)
            cell.value = fwDateTimeToDays(value.toDateTime());
        if (!cell.format.isDate())
            cell.format = TSheetNumberFormat{14, {}};
    } else if (value.typeId() == QMetaType::QString) {
        cell.kind = TSheetValueKind::Text;
        cell.value = value.toString();
    } else {
        cell.kind = TSheetValueKind::Number;
        cell.value = value.toDouble();
        settleKind(cell);
    }
    SHEET_STEP;
    storeCell(index, column, row, cell);
}

// Stores the cell as given, without matching `kind` to the format, so the caller must pass a
// consistent pair. SetNumberFormat does this by calling settleKind.
void TSheetWorkbook::PutCell(int index, int column, int row, const TSheetCell &cell)
{
    checkSheet(index);
    checkCell(column, row);
    SHEET_STEP;
    storeCell(index, column, row, cell);
}

namespace {

// Read, change and write back one cell of the active sheet. PutCell opens its own step, so a
// single call is one undo entry unless an outer step surrounds it.
template<typename F>
void editCell(TSheetWorkbook &w, int column, int row, F edit)
{
    TSheetCell cell = w.Cell(column, row);
    edit(cell);
    w.PutCell(w.ActiveSheetIndex(), column, row, cell);
}

} // namespace

void TSheetWorkbook::SetNumberFormat(int column, int row, const TSheetNumberFormat &format)
{
    editCell(*this, column, row, [&](TSheetCell &c) {
        c.format = format;
        settleKind(c);
    });
}

void TSheetWorkbook::SetFont(int column, int row, const TSheetFont &font)
{
    editCell(*this, column, row, [&](TSheetCell &c) { c.font = font; });
}

void TSheetWorkbook::SetAlignment(int column, int row, TSheetAlignment alignment)
{
    editCell(*this, column, row, [&](TSheetCell &c) { c.alignment = alignment; });
}

// The edge value is used directly as the index into the cell's border array.
void TSheetWorkbook::SetBorder(int column, int row, TSheetEdge edge, const TSheetBorder &border)
{
    editCell(*this, column, row, [&](TSheetCell &c) { c.borders[int(edge)] = border; });
}

void TSheetWorkbook::SetBorders(const QRect &area, const TSheetBorder &border)
{
    // The outer step joins the PutCell calls into one undo entry and delays recalculation and
    // notification until all cells are done.
    SHEET_STEP;
    for (int c = area.left(); c <= area.right(); ++c)
        for (int r = area.top(); r <= area.bottom(); ++r)
            editCell(*this, c, r, [&](TSheetCell &cell) {
                for (TSheetBorder &b : cell.borders)
                    b = border;
            });
}

// Written straight to the sheet, so selecting is not undoable and does not mark the workbook as
// changed. Views are told only if the rectangle really differs.
void TSheetWorkbook::SetSelection(const QRect &area)
{
    QRect a = area.normalized();
    // A selection holds at least one cell, so an empty rectangle becomes the single cell at its
    // corner.
    if (a.isEmpty())
        a = QRect(area.topLeft(), QSize(1, 1));
    a = a.intersected(QRect(0, 0, kSheetMaxColumnIndex + 1, kSheetMaxRowIndex + 1));
    if (a == sheet(m_active).selection)
        return;
    sheet(m_active).selection = a;
    changed();
}

void TSheetWorkbook::SetPrintArea(const QRect &area)
{
    TSheetData data = ActiveSheet();
    data.printArea = area.normalized();
    SHEET_STEP;
    storeSheet(m_active, data);
}

// ---- clipboard ----

void TSheetWorkbook::Copy(const QRect &area)
{
    auto clip = std::make_shared<Clip>();
    clip->sheet = m_active;
    clip->area = area.normalized();
    const TSheetData &data = ActiveSheet();
    for (auto it = data.cells.cbegin(); it != data.cells.cend(); ++it) {
        const int c = TSheetData::columnOf(it.key()), r = TSheetData::rowOf(it.key());
        if (clip->area.contains(c, r))
            clip->cells.insert(TSheetData::key(c - clip->area.left(), r - clip->area.top()), it.value());
    }
    m_clip = clip;
}

// Only marks the clip; the source cells stay in place until Paste removes them.
void TSheetWorkbook::Cut(const QRect &area)
{
    Copy(area);
    m_clip->cut = true;
}

void TSheetWorkbook::Paste(int column, int row)
{
    if (!m_clip)
        return;
    const Clip clip = *m_clip;
    const int dc = column - clip.area.left(), dr = row - clip.area.top();
    // The whole target area must fit on the sheet, including its blank part. Checking before the
    // step opens means a refused paste changes nothing.
    if (column < 0 || row < 0 || column + clip.area.width() - 1 > kSheetMaxColumnIndex
        || row + clip.area.height() - 1 > kSheetMaxRowIndex)
        throw EFWError(QStringLiteral("Вставка выходит за край листа"));
    SHEET_STEP;
    // The source is cleared before the target is written because they may overlap. Cutting A1:B1
    // to B1 clears A1 and B1 and then writes B1 and C1; clearing last would wipe the new B1. The
    // index test skips a source sheet that lies past the present end of the list.
    if (clip.cut && clip.sheet < SheetCount())
        for (int c = clip.area.left(); c <= clip.area.right(); ++c)
            for (int r = clip.area.top(); r <= clip.area.bottom(); ++r)
                if (sheet(clip.sheet).cells.contains(TSheetData::key(c, r)))
                    storeCell(clip.sheet, c, r, std::nullopt);
    for (int c = 0; c < clip.area.width(); ++c)
        for (int r = 0; r < clip.area.height(); ++r) {
            const auto it = clip.cells.constFind(TSheetData::key(c, r));
            if (it == clip.cells.cend()) {
                // Blank positions of the clip also overwrite, so the target ends up as an exact
                // image of the source area.
                storeCell(m_active, column + c, row + r, std::nullopt);
                continue;
            }
            TSheetCell cell = *it;
            // Copied formulas shift their relative parts: "=A1+$B$1" pasted one row lower becomes
            // "=A2+$B$1", and a reference pushed off the sheet becomes "#REF!". After a cut, the
            // formulas are kept as written.
            if (!cell.formula.isEmpty() && !clip.cut)
                cell.formula = SheetMoveReferences(cell.formula, [&](int &col, int &rw, bool absC, bool absR) {
                    if (!absC)
                        col += dc;
                    if (!absR)
                        rw += dr;
                    return col >= 0 && rw >= 0 && col <= kSheetMaxColumnIndex && rw <= kSheetMaxRowIndex;
                });
            storeCell(m_active, column + c, row + r, cell);
        }
    // A cut can be pasted once, while a copied clip remains for further pastes.
    if (clip.cut)
        m_clip.reset();
}

QString TSheetWorkbook::CopyText(const QRect &area) const
{
    const QRect a = area.normalized();
    QStringList rows;
    for (int r = a.top(); r <= a.bottom(); ++r) {
        QStringList cells;
        for (int c = a.left(); c <= a.right(); ++c)
            cells << Text(c, r);
        rows << cells.join(u'\t');
    }
    return rows.join(u'\n');
}

void TSheetWorkbook::PasteText(int column, int row, const QString &text)
{
    QString t = text;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Many programs end copied text with a line break, which would otherwise add a row with one
    // empty field and clear a cell below the data.
    if (t.endsWith(u'\n'))
        t.chop(1);
    const QStringList lines = t.split(u'\n');
    SHEET_STEP;
    for (int r = 0; r < lines.size(); ++r) {
        const QStringList cells = lines[r].split(u'\t');
        // Each field is interpreted as if typed, so numbers, dates and formulas are recognised. An
        // empty field clears the cell's content but not its formatting. If one field is refused,
        // those before it stay and can be undone together.
        for (int c = 0; c < cells.size(); ++c)
            SetCellText(column + c, row + r, cells[c]);
    }
}

// ---- structure ----

namespace {

// Moves the cells and merges of a sheet by `move`; a cell for which it returns false is dropped.
TSheetData movedSheet(const TSheetData &data, const std::function<bool(int &, int &)> &move)
{
    TSheetData out = data;
    out.cells.clear();
    for (auto it = data.cells.cbegin(); it != data.cells.cend(); ++it) {
        int c = TSheetData::columnOf(it.key()), r = TSheetData::rowOf(it.key());
        if (!move(c, r))
            continue;
        TSheetCell cell = it.value();
        // The same `move` serves positions and references, so formulas keep pointing at the cells
        // they named. The "$" flags are ignored because the cells themselves move. With a row
        // inserted above row 3, "SUM(A1:A5)" becomes "SUM(A1:A6)"; a reference to a dropped cell
        // becomes "#REF!".
        if (!cell.formula.isEmpty())
            cell.formula = SheetMoveReferences(cell.formula, [&](int &col, int &rw, bool, bool) { return move(col, rw); });
        out.cells.insert(TSheetData::key(c, r), cell);
    }
    out.merges.clear();
    for (const QRect &m : data.merges) {
        int c1 = m.left(), r1 = m.top(), c2 = m.right(), r2 = m.bottom();
        // A merge survives only if both of its corners do, and since they move separately it can
        // grow or shrink.
        if (move(c1, r1) && move(c2, r2))
            out.merges.append(QRect(QPoint(c1, r1), QPoint(c2, r2)));
    }
    return out;
}

} // namespace

// Down and Up both mean the vertical direction here, and the other values the horizontal one. The
// new sheet is fully built before the step opens, and storeSheet records it as one change.
void TSheetWorkbook::InsertCells(const QRect &area, TSheetShift shift)
{
    const QRect a = area.normalized();
    const bool down = shift == TSheetShift::Down || shift == TSheetShift::Up;
    const int h = a.height(), w = a.width();
    const TSheetData &data = ActiveSheet();
    // Refuses the insert when a stored cell would leave the sheet, so no data is lost silently.
    // Cells holding only formatting count as well. Cells outside the shifted columns or rows do
    // not matter.
    for (auto it = data.cells.cbegin(); it != data.cells.cend(); ++it) {
        const int c = TSheetData::columnOf(it.key()), r = TSheetData::rowOf(it.key());
        if (down ? (c >= a.left() && c <= a.right() && r >= a.top() && r + h > kSheetMaxRowIndex)
                 : (r >= a.top() && r <= a.bottom() && c >= a.left() && c + w > kSheetMaxColumnIndex))
            throw EFWError(QStringLiteral("Нельзя сдвинуть заполненные ячейки за край листа"));
    }
    const TSheetData moved = movedSheet(data, [&](int &c, int &r) {
        if (down && c >= a.left() && c <= a.right() && r >= a.top())
            r += h;
        else if (!down && r >= a.top() && r <= a.bottom() && c >= a.left())
            c += w;
        // Stored cells have passed the check above, but references and merge corners can point at
        // empty positions near the edge, and those can still fall off.
        return r <= kSheetMaxRowIndex && c <= kSheetMaxColumnIndex;
    });
    SHEET_STEP;
    storeSheet(m_active, moved);
}

// Cells inside the area are dropped, and those beyond it in the chosen direction close the gap.
// Deleting rows 2 and 3 moves row 6 to row 4, so "=A6" becomes "=A4", while a reference to A2
// becomes "#REF!".
void TSheetWorkbook::DeleteCells(const QRect &area, TSheetShift shift)
{
    const QRect a = area.normalized();
    const bool up = shift == TSheetShift::Up || shift == TSheetShift::Down;
    const int h = a.height(), w = a.width();
    const TSheetData moved = movedSheet(ActiveSheet(), [&](int &c, int &r) {
        if (a.contains(c, r))
            return false;
        if (up && c >= a.left() && c <= a.right() && r > a.bottom())
            r -= h;
        else if (!up && r >= a.top() && r <= a.bottom() && c > a.right())
            c -= w;
        return true;
    });
    SHEET_STEP;
    storeSheet(m_active, moved);
}

void TSheetWorkbook::InsertRows(int row, int count)
{
    // An area spanning every column makes the cell shift act on entire rows.
    InsertCells(QRect(0, row, kSheetMaxColumnIndex + 1, count), TSheetShift::Down);
}

void TSheetWorkbook::DeleteRows(int row, int count)
{
    DeleteCells(QRect(0, row, kSheetMaxColumnIndex + 1, count), TSheetShift::Up);
}

namespace {

// Orders unlike kinds among themselves. Numbers and dates share a rank because both are compared
// by their stored double. Empty gets the highest rank, which Sort tests for by its value 4.
int sortRank(const TSheetCell &c)
{
    switch (c.kind) {
    case TSheetValueKind::Number:
    case TSheetValueKind::Date: return 0;
    case TSheetValueKind::Text: return 1;
    case TSheetValueKind::Boolean: return 2;
    case TSheetValueKind::Error: return 3;
    case TSheetValueKind::Empty: break;
    }
    return 4;
}

} // namespace

// Sorts the rows of the area by one column, moving complete cells with their formatting; columns
// outside the area stay put. `keyColumn` is a sheet column, not an offset in the area.
void TSheetWorkbook::Sort(const QRect &area, int keyColumn, bool ascending)
{
    const QRect a = area.normalized().intersected(QRect(0, 0, kSheetMaxColumnIndex + 1, kSheetMaxRowIndex + 1));
    if (keyColumn < a.left() || keyColumn > a.right())
        throw EFWError(QStringLiteral("Столбец сортировки вне области"));
    const QRect used = UsedArea(m_active);
    // Rows outside the used area hold nothing, so leaving them out keeps a sort of whole columns
    // short. On an empty sheet nothing remains and the call returns.
    const QRect rowsArea = a.intersected(QRect(a.left(), used.top(), a.width(), used.height()));
    if (rowsArea.isEmpty())
        return;
    std::vector<int> order(rowsArea.height());
    for (int i = 0; i < rowsArea.height(); ++i)
        order[i] = rowsArea.top() + i;
    auto keyOf = [&](int r) { return Cell(keyColumn, r); };
    // A stable sort of row numbers, so rows with equal keys keep their order in both directions.
    // Keys 3, empty, "a", 1 give 1, 3, "a", empty when ascending and "a", 3, 1, empty when
    // descending.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        const TSheetCell cx = keyOf(x), cy = keyOf(y);
        const int rx = sortRank(cx), ry = sortRank(cy);
        if (rx == 4 || ry == 4)
            return rx < ry; // empty cells last either way
        if (rx != ry)
            return ascending ? rx < ry : rx > ry;
        int cmp = 0;
        if (rx == 0)
            cmp = cx.value.toDouble() < cy.value.toDouble() ? -1 : (cx.value.toDouble() > cy.value.toDouble() ? 1 : 0);
        else if (rx == 2)
            cmp = int(cx.value.toBool()) - int(cy.value.toBool());
        else
            cmp = QString::compare(cx.value.toString(), cy.value.toString(), Qt::CaseInsensitive);
        return ascending ? cmp < 0 : cmp > 0;
    });
    // All rows are read out before the first write, since writing in place would overwrite rows
    // that are still to be moved.
    QList<QList<std::optional<TSheetCell>>> rows;
    for (int r : order) {
        QList<std::optional<TSheetCell>> cells;
        for (int c = rowsArea.left(); c <= rowsArea.right(); ++c) {
            const auto it = ActiveSheet().cells.constFind(TSheetData::key(c, r));
            // A position without a cell is kept as an empty optional, so that storeCell clears
            // whatever stood at the target.
            cells.append(it == ActiveSheet().cells.cend() ? std::nullopt : std::optional<TSheetCell>(*it));
        }
        rows.append(cells);
    }
    SHEET_STEP;
    for (int i = 0; i < rows.size(); ++i)
        for (int c = 0; c < rows[i].size(); ++c)
            storeCell(m_active, rowsArea.left() + c, rowsArea.top() + i, rows[i][c]);
}

// Returns a null rectangle when the cell is not merged. At most one merge should match, because
// Merge removes those that overlap a new one.
QRect TSheetWorkbook::MergedArea(int column, int row) const
{
    for (const QRect &m : ActiveSheet().merges)
        if (m.contains(column, row))
            return m;
    return QRect();
}

// Joins the area into one merge and keeps only its top left cell; the others are erased with their
// content and formatting. Undo can bring them back because storeSheet saves the whole sheet.
void TSheetWorkbook::Merge(const QRect &area)
{
    const QRect a = area.normalized();
    // The product is taken in 64 bits so that a very large area cannot overflow. A single cell is
    // not merged.
    if (a.width() * qint64(a.height()) < 2)
        return;
    TSheetData data = ActiveSheet();
    // Older merges that touch the area are removed whole, even if they reach beyond it, so that no
    // two merges overlap.
    data.merges.erase(std::remove_if(data.merges.begin(), data.merges.end(), [&](const QRect &m) { return m.intersects(a); }),
        data.merges.end());
    data.merges.append(a);
    for (auto it = data.cells.begin(); it != data.cells.end();) {
        const int c = TSheetData::columnOf(it.key()), r = TSheetData::rowOf(it.key());
        if (a.contains(c, r) && !(c == a.left() && r == a.top()))
            it = data.cells.erase(it);
        else
            ++it;
    }
    SHEET_STEP;
    storeSheet(m_active, data);
}

// Removes every merge that touches the area, not just those lying fully inside it. Cells erased by
// Merge do not come back this way.
void TSheetWorkbook::Split(const QRect &area)
{
    const QRect a = area.normalized();
    TSheetData data = ActiveSheet();
    const auto size = data.merges.size();
    data.merges.erase(std::remove_if(data.merges.begin(), data.merges.end(), [&](const QRect &m) { return m.intersects(a); }),
        data.merges.end());
    // Nothing was removed, so it returns before a step opens and leaves no undo entry that changes
    // nothing.
    if (data.merges.size() == size)
        return;
    SHEET_STEP;
    storeSheet(m_active, data);
}
