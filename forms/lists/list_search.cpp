// The list search dialog and template matching.
#include "list_search.h"

#include <core/base/fw_messages.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr QChar AnyRun = u'%';
constexpr QChar AnyOne = u'_';

// Whole-value LIKE matching with backtracking over the last "%".
bool likeMatch(QStringView value, QStringView pattern)
{
    // starP is the place of the last "%" met (-1 before any) and starV the value position where
    // its run now ends. Value "abcbd" against "a%bd": the run starts empty, "b" matches, "c" fails
    // against "d", so the run grows twice to cover "bc", and "bd" then matches the tail.
    qsizetype v = 0, p = 0, starP = -1, starV = 0;
    while (v < value.size()) {
        // "%" is kept out of the literal comparison, otherwise a "%" inside the value would use up
        // the wildcard as an ordinary character.
        if (p < pattern.size() && (pattern[p] == AnyOne || (pattern[p] != AnyRun && pattern[p] == value[v]))) {
            ++v;
            ++p;
        } else if (p < pattern.size() && pattern[p] == AnyRun) {
            // The run begins empty: v stays where it is, and only a later mismatch makes the run
            // longer.
            starP = p++;
            starV = v;
        } else if (starP >= 0) {
            // Goes back to just after the last "%" with its run one character longer. Earlier "%"
            // need no retry, since the last one can absorb whatever they would have.
            p = starP + 1;
            v = ++starV;
        } else {
            return false;
        }
    }
    // The value is used up. Trailing "%" may stand for nothing, anything else left over is a
    // failure: "ab" matches "ab%" but not "ab_".
    while (p < pattern.size() && pattern[p] == AnyRun)
        ++p;
    return p == pattern.size();
}

} // namespace

bool MatchTemplate(const QString &value, const QString &templ, bool caseSensitive, bool useTemplates)
{
    QString v = caseSensitive ? value : value.toUpper();
    const QString t = caseSensitive ? templ : templ.toUpper();
    if (!useTemplates)
        return !v.isEmpty() && v.contains(t);
    // Only a shortcut: likeMatch gives the same answer, for an empty value too.
    if (t == QString(AnyRun))
        return true;
    // "%abc": the value's trailing control characters (a line end) do not count
    const qsizetype lastRun = t.lastIndexOf(AnyRun);
    // Trims only when plain text follows the last "%": "%abc" then finds "abc" with a line end
    // after it. For "abc%", "%a_" or a template without "%" the value stays whole.
    if (lastRun >= 0 && lastRun < t.size() - 1 && t.indexOf(AnyOne, lastRun) < 0) {
        while (!v.isEmpty() && v.back().unicode() < 32)
            v.chop(1);
    }
    return likeMatch(v, t);
}

// State shared by the searches and the widget handlers. The grid is not owned and becomes null if
// it is destroyed first; the widgets belong to the dialog through Qt parenting.
struct TFormBaseListSearch::Private
{
    QPointer<DataGrid> grid;
    int column = -1; // the searched grid column
    // Decides what the next click does: test the current row first (Find) or start beyond it
    // (ContinueFind).
    bool changed = true;
    QLineEdit *edit = nullptr;
    QComboBox *columns = nullptr;
    QCheckBox *caseBox = nullptr;
    QCheckBox *macroBox = nullptr;
    QPushButton *next = nullptr;
    QPushButton *prior = nullptr;
    QPushButton *close = nullptr;

    QString textAt(int position) const
    {
        // Positions count rows in display order, not source order, and the text compared is the
        // displayed one rather than the raw value.
        GridProxyModel *proxy = grid->proxy();
        return proxy->indexAtPosition(position, column).data(Qt::DisplayRole).toString();
    }
    int currentPosition() const
    {
        // Gives -1 without a current row; Find then starts from the first position, while
        // ContinueFind gives up.
        const int row = grid->currentSourceRow();
        return row < 0 ? -1 : grid->proxy()->positionOfSourceRow(row);
    }
    void moveTo(int position) const
    {
        grid->setCurrentSourceRow(grid->proxy()->sourceRowAt(position), column);
    }
};

TFormBaseListSearch::TFormBaseListSearch(QWidget *parent)
    : QDialog(parent)
    , d(std::make_unique<Private>())
{
    setObjectName(QStringLiteral("FormBaseListSearch"));
    setWindowTitle(QStringLiteral("Поиск"));
    auto *label2 = new QLabel(QStringLiteral("Шаблон"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    d->edit = new QLineEdit(this);
    d->edit->setObjectName(QStringLiteral("Edit"));
    d->edit->setMaxLength(254);
    label2->setBuddy(d->edit);
    auto *label1 = new QLabel(QStringLiteral("Колонка"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    d->columns = new QComboBox(this);
    d->columns->setObjectName(QStringLiteral("cbColumns"));
    label1->setBuddy(d->columns);
    auto *group = new QGroupBox(QStringLiteral("Параметры"), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    d->caseBox = new QCheckBox(QStringLiteral("С учетом регистра"), group);
    d->caseBox->setObjectName(QStringLiteral("cbCase"));
    d->macroBox = new QCheckBox(QStringLiteral("Использовать макросы"), group);
    d->macroBox->setObjectName(QStringLiteral("cbUseMacro"));
    // Macros are on from the start, so a bare word must equal the whole value; "%word%" looks
    // inside it.
    d->macroBox->setChecked(true);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(d->caseBox);
    groupLayout->addWidget(d->macroBox);

    d->next = new QPushButton(QStringLiteral("&Вперед"), this);
    d->next->setObjectName(QStringLiteral("btnFindNext"));
    // The default button takes Enter, so pressing it after typing the template searches forward.
    d->next->setDefault(true);
    d->prior = new QPushButton(QStringLiteral("&Назад"), this);
    d->prior->setObjectName(QStringLiteral("btnFindPrior"));
    d->close = new QPushButton(QStringLiteral("&Закрыть"), this);
    d->close->setObjectName(QStringLiteral("btnClose"));

    auto *fields = new QVBoxLayout;
    fields->addWidget(label2);
    fields->addWidget(d->edit);
    fields->addWidget(label1);
    fields->addWidget(d->columns);
    fields->addWidget(group);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(d->next);
    buttons->addWidget(d->prior);
    buttons->addWidget(d->close);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize); // a fixed dialog border
    d->edit->setMinimumWidth(260);

    connect(d->edit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(d->caseBox, &QCheckBox::toggled, this, [this] { EditChange(); });
    connect(d->macroBox, &QCheckBox::toggled, this, [this] { EditChange(); });
    connect(d->columns, &QComboBox::currentIndexChanged, this, [this] { cbColumnsChange(); });
    connect(d->next, &QPushButton::clicked, this, [this] { findClick(true); });
    connect(d->prior, &QPushButton::clicked, this, [this] { findClick(false); });
    // the cancel button closes with modal result 1
    connect(d->close, &QPushButton::clicked, this, [this] { done(1); });
}

TFormBaseListSearch::~TFormBaseListSearch() = default;

void TFormBaseListSearch::SetGrid(DataGrid *grid)
{
    d->grid = grid;
    // Refilling the combo must not run cbColumnsChange for half-built lists; that is why the
    // column is read by hand further down.
    const QSignalBlocker block(d->columns);
    d->columns->clear();
    if (grid) {
        for (int c : grid->visibleColumns()) {
            const GridColumn col = grid->column(c);
            if (col.kind() == GridColumnKind::RowNumber)
                continue;
            // The item carries the grid's column index, since skipped columns make combo positions
            // differ from it.
            d->columns->addItem(col.caption.isEmpty() ? col.layoutName() : col.caption, c);
        }
    }
    d->columns->setCurrentIndex(d->columns->count() > 0 ? 0 : -1);
    // An empty combo has no valid data and leaves -1, on which Find returns at once.
    d->column = d->columns->currentData().isValid() ? d->columns->currentData().toInt() : -1;
    d->caseBox->setChecked(false);
    d->changed = true;
}

int TFormBaseListSearch::Execute(DataGrid *grid, QWidget *parent)
{
    TFormBaseListSearch dialog(parent);
    dialog.SetGrid(grid);
    return dialog.exec();
}

bool TFormBaseListSearch::Find(bool forward)
{
    if (!d->grid || d->column < 0)
        return false;
    const int count = d->grid->proxy()->positionCount();
    // without a current row the search starts at the first one
    const int start = d->currentPosition() >= 0 ? d->currentPosition() : (count > 0 ? 0 : -1);
    // No return may be added between here and the matching call below, or the grid stops
    // repainting.
    d->grid->setUpdatesEnabled(false);
    bool found = false;
    const QString templ = d->edit->text();
    // An empty template finds nothing, although without macros every non-empty value would contain
    // it.
    if (!templ.isEmpty() && start >= 0) {
        const bool caseSensitive = d->caseBox->isChecked();
        const bool macros = d->macroBox->isChecked();
        // The starting row is tested too, and the search does not wrap: going back from position 4
        // it tries 4, 3, 2, 1, 0 and stops.
        for (int pos = start; pos >= 0 && pos < count; pos += forward ? 1 : -1) {
            if (MatchTemplate(d->textAt(pos), templ, caseSensitive, macros)) {
                d->moveTo(pos);
                found = true;
                break;
            }
        }
    }
    // the rows are matched without moving the cursor, so a failed search leaves it in place
    d->grid->setUpdatesEnabled(true);
    return found;
}

bool TFormBaseListSearch::ContinueFind(bool forward)
{
    if (!d->grid)
        return false;
    const int start = d->currentPosition();
    const int next = start + (forward ? 1 : -1);
    // With no row to step to, the button of this direction goes grey until the search terms
    // change.
    if (start < 0 || next < 0 || next >= d->grid->proxy()->positionCount()) {
        (forward ? d->next : d->prior)->setEnabled(false);
        return false;
    }
    // Find tests the current row first, so the cursor steps on before the call. Forward from 7,
    // row 8 is tried first; if nothing matches, 7 becomes current again.
    d->moveTo(next);
    const bool found = Find(forward);
    if (!found)
        d->moveTo(start);
    return found;
}

void TFormBaseListSearch::EditChange()
{
    // New terms may match in either direction, so both buttons come back even after an exhausted
    // search.
    d->changed = true;
    d->next->setEnabled(true);
    d->prior->setEnabled(true);
}

void TFormBaseListSearch::cbColumnsChange()
{
    const QVariant c = d->columns->currentData();
    d->column = c.isValid() ? c.toInt() : -1;
    EditChange();
}

void TFormBaseListSearch::findClick(bool forward)
{
    // The flag picks both the search and the message: a failure right after a change means no
    // match from the current row on, a later one that this direction has run out.
    const bool afterChange = d->changed;
    const bool found = afterChange ? Find(forward) : ContinueFind(forward);
    if (!found)
        ShowMessage(afterChange ? QStringLiteral("Строка не найдена") : QStringLiteral("Поиск завершен"));
    (forward ? d->next : d->prior)->setEnabled(found);
    // Cleared after a failed search too, so the next click goes on from the current row instead of
    // testing it again.
    d->changed = false;
}

QLineEdit *TFormBaseListSearch::Edit() const { return d->edit; }
QComboBox *TFormBaseListSearch::cbColumns() const { return d->columns; }
QCheckBox *TFormBaseListSearch::cbCase() const { return d->caseBox; }
QCheckBox *TFormBaseListSearch::cbUseMacro() const { return d->macroBox; }
QPushButton *TFormBaseListSearch::btnFindNext() const { return d->next; }
QPushButton *TFormBaseListSearch::btnFindPrior() const { return d->prior; }
QPushButton *TFormBaseListSearch::btnClose() const { return d->close; }
