// The vertical-grid editor of a parameter set.
#include "param_grid.h"

#include <forms/base/nsi_lists.h>

#include <forms/grid/grid_types.h>
#include <forms/grid/vertical_grid.h>
#include <reports/form_pd_report_params.h>

#include <core/model/dmsession.h>

#include <QDate>
#include <QStandardItemModel>
#include <QTime>
#include <QTreeView>

#include <algorithm>

namespace {

// The one text form of a date and of a time of day in parameter texts, the values file and
// the description, which the script's readers read back.
const QString DateFormat = QStringLiteral("dd.MM.yyyy");
const QString TimeFormat = QStringLiteral("HH:mm:ss");

// Turns a date or time held by the row into its text, such as 5 March 2024 into "05.03.2024" and
// half past two into "14:30:00". An invalid one becomes an empty string, and a value already held
// as text passes unchanged.
QVariant asText(const QVariant &v, GridColumnKind kind)
{
    const int type = v.metaType().id();
    if (kind == GridColumnKind::Date && (type == QMetaType::QDate || type == QMetaType::QDateTime))
        return v.toDate().isValid() ? QVariant(v.toDate().toString(DateFormat)) : QVariant(QString());
    if (kind == GridColumnKind::Time && (type == QMetaType::QTime || type == QMetaType::QDateTime))
        return v.toTime().isValid() ? QVariant(v.toTime().toString(TimeFormat)) : QVariant(QString());
    return v;
}

// A stored text back into the date or time the row's editor holds; other values as they are.
QVariant fromText(const QVariant &v, GridColumnKind kind)
{
    // Real dates and times, numbers and empty variants need no parsing.
    if (v.metaType().id() != QMetaType::QString)
        return v;
    const QString t = v.toString().trimmed();
    if (kind == GridColumnKind::Date) {
        const QDate d = QDate::fromString(t, DateFormat);
        // Text that does not parse is kept as it is, so SetValue does not lose it.
        return d.isValid() ? QVariant(d) : v;
    }
    if (kind == GridColumnKind::Time) {
        // Times without seconds are accepted as well: "14:30" is stored as a time and is read back
        // by Value as "14:30:00".
        QTime tm = QTime::fromString(t, TimeFormat);
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("HH:mm"));
        return tm.isValid() ? QVariant(tm) : v;
    }
    return v;
}

} // namespace

// Answers an invalid variant for a parameter without a row and for a category. An unset tick stays
// empty and is not turned into "False", so the two can be told apart.
QVariant TParamGridEditor::Value(int index) const
{
    const int row = RowOf(index);
    if (row < 0 || m_grid->isCategory(row))
        return {};
    const QVariant v = m_grid->rowValue(row);
    const GridColumnKind kind = m_grid->rowEditor(row).kind;
    // a tick shows as its text
    if (kind == GridColumnKind::Check && v.isValid() && !v.toString().isEmpty())
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    return asText(v, kind);
}

void TParamGridEditor::SetValue(int index, const QVariant &value)
{
    const int row = RowOf(index);
    if (row < 0 || m_grid->isCategory(row))
        return;
    // A tick has three states here: empty text unsets it, "true" or "1" gives 1, and other text
    // gives 0. Spaces and letter case do not matter.
    if (m_grid->rowEditor(row).kind == GridColumnKind::Check) {
        const QString t = value.toString().trimmed().toLower();
        m_grid->setRowValue(row, t.isEmpty() ? QVariant() : QVariant(t == QLatin1String("true") || t == QLatin1String("1") ? 1 : 0));
        return;
    }
    m_grid->setRowValue(row, fromText(value, m_grid->rowEditor(row).kind));
}

// Takes the text the grid shows for the row, without the conversions of Value.
QString TParamGridEditor::DisplayText(int index) const
{
    const int row = RowOf(index);
    return row < 0 ? QString() : m_grid->rowText(row);
}

QString TParamGridEditor::RowCaption(int index) const
{
    const int row = RowOf(index);
    return row < 0 ? QString() : m_grid->rowCaption(row);
}

// Clearing the error puts back the Content style, the one BuildParamGrid gives to value rows.
void TParamGridEditor::SetRowError(int index, bool error)
{
    const int row = RowOf(index);
    if (row >= 0)
        m_grid->setRowStyle(row, error ? VerticalGridRowStyle::Error : VerticalGridRowStyle::Content);
}

void TParamGridEditor::FocusRow(int index)
{
    const int row = RowOf(index);
    if (row >= 0)
        m_grid->setFocusedRow(row);
}

// Rebuilds the grid from the set and answers the grid row of each parameter, entry i for parameter
// i. A set made up of constants is also reordered in place, so positions taken before the call may
// no longer fit.
QList<int> BuildParamGrid(TParamSet &set, VerticalGrid *grid, const TParamHandlers &handlers)
{
    using Kind = TpdReportInfoBase::Kind;
    grid->clear();
    QList<int> rows;
    // One parameter of another class is enough for the filter layout, and an empty set gets it
    // too.
    bool constants = set.Count() > 0;
    for (TpdReportInfoBase *p : std::as_const(set.Params))
        constants = constants && qobject_cast<TpdReportInfoConst *>(p);
    int personal = -1;
    int common = -1;
    int top = -1;
    if (constants) {
        // the order of the rows is the order of the set, so the set's state moves with it
        std::vector<int> order(set.Count());
        for (int i = 0; i < set.Count(); ++i)
            order[i] = i;
        // The unchecked cast relies on the test above, which found every parameter to be a
        // constant.
        auto c = [&set](int i) { return static_cast<TpdReportInfoConst *>(set.Params.at(i)); };
        // Sorts by Task, then IsGlobal, then Weight, and equal ones keep their order. With
        // (2,0,1), (1,1,5) and (1,0,9) at positions 0 to 2, the order becomes 2, 1, 0.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            if (c(a)->Task() != c(b)->Task())
                return c(a)->Task() < c(b)->Task();
            if (c(a)->IsGlobal() != c(b)->IsGlobal())
                return c(a)->IsGlobal() < c(b)->IsGlobal();
            return c(a)->Weight() < c(b)->Weight();
        });
        QList<TpdReportInfoBase *> params;
        std::vector<TParamSet::ParamObject> objects(set.Count());
        QStringList ids;
        for (int k = 0; k < set.Count(); ++k) {
            params << set.Params.at(order[k]);
            // The order holds each position once, so no object is moved from twice.
            objects[k] = std::move(set.ParamObjects[order[k]]);
            ids << set.ParamIDs.at(order[k]);
        }
        // The three lists are matched by position and have to be replaced together. Otherwise a
        // parameter would get another one's id or objects.
        set.Params = params;
        set.ParamObjects = std::move(objects);
        set.ParamIDs = ids;
        personal = grid->addCategory(QStringLiteral("1. Личные"));
        common = grid->addCategory(QStringLiteral("2. Общие"));
        grid->setRowExpanded(personal, true);
        grid->setRowExpanded(common, true);
    } else {
        top = grid->addCategory(QStringLiteral("Выберите значения фильтров"));
        grid->setRowExpanded(top, true);
    }
    int category = top;
    int counter = 1;
    for (int i = 0; i < set.Count(); ++i) {
        TpdReportInfoBase *p = set.Params.at(i);
        const int kind = set.Kind(i);
        // Constants go under one of the two fixed headings by IsGlobal. Filters go under the
        // category met last, or under the top heading before the first one.
        const int parent = constants ? (static_cast<TpdReportInfoConst *>(p)->IsGlobal() == 1 ? common : personal) : category;
        if (kind == Kind::KindCategory) {
            // A filter category starts at the root, hence the -1, so categories do not nest in one
            // another.
            const int row = grid->addCategory(p->Name(), constants ? parent : -1, p->NameEng());
            grid->setRowHint(row, p->Info());
            grid->setRowExpanded(row, true);
            if (!constants)
                category = row;
            // Categories take an entry too, which keeps the positions in step with the set. They
            // skip the counter, so a category followed by A and B gives "1. A" and "2. B".
            rows << row;
            continue;
        }
        GridEditorSpec editor;
        switch (kind) {
        case Kind::KindNumber:
            editor.kind = GridColumnKind::MaskedText;
            editor.mask = QStringLiteral("!9999999999;1;_");
            break;
        case Kind::KindRefBook:
        case Kind::KindUrl:
        case Kind::KindFile:
            editor.kind = GridColumnKind::Button;
            break;
        case Kind::KindRefBookMulti:
            editor.kind = GridColumnKind::Button;
            // The order of the captions fixes the button numbers that ChooseParamRecords expects:
            // 0 chooses in the book, 1 opens the chosen values.
            editor.buttons = {QStringLiteral("…"), QStringLiteral("+")};
            break;
        case Kind::KindDate:
            editor.kind = GridColumnKind::Date;
            break;
        case Kind::KindTime:
            editor.kind = GridColumnKind::Time;
            break;
        case Kind::KindCheck:
            editor.kind = GridColumnKind::Check;
            break;
        case Kind::KindEnum:
            editor.kind = GridColumnKind::PickList;
            editor.items = p->Setting().split(QLatin1Char(','));
            break;
        case Kind::KindDropDown:
            editor.kind = GridColumnKind::PickList;
            // Besides the items, this loads their ids into ParamObjects. It has to run after the
            // reordering above, since it works by position.
            editor.items = LoadParamDropDown(set, i);
            break;
        case Kind::KindHyperlink:
            editor.editorKind = QStringLiteral("Hyperlink");
            break;
        case Kind::KindCalculator:
            editor.kind = GridColumnKind::Number;
            editor.editorKind = QStringLiteral("Calculator");
            break;
        default:
            break;
        }
        QString caption = QString::number(counter) + QStringLiteral(". ") + p->Name();
        // The star marks a parameter that must be filled in, as in "3. Name*".
        if (p->NotNull())
            caption += QLatin1Char('*');
        // The row is named by NameEng, and FocusedParam finds the parameter by that name.
        const int row = grid->addRow(caption, editor, parent, p->NameEng());
        grid->setRowHint(row, p->Info());
        grid->setRowStyle(row, VerticalGridRowStyle::Content);
        if (kind == Kind::KindLookup) {
            // class ^ source columns ^ field names ^ captions ^ widths ^ key fields
            const QStringList parts = p->Setting().split(QLatin1Char('^'));
            // The indexing below needs all six parts. With another count, or without a main
            // session, the row keeps its plain editor.
            if (parts.size() == 6 && MainSession())
                LoadLookupRowList(MainSession(), grid, row, parts.at(0).trimmed(), new QStandardItemModel(grid),
                                  p->Filter(), parts.at(5), parts.at(4), parts.at(3), parts.at(2), parts.at(1));
        }
        rows << row;
        ++counter;
    }
    // Drops the handlers of an earlier build on the same grid. Without this, a change or click
    // would also run the old ones, with their old row numbers.
    QObject::disconnect(grid, &VerticalGrid::valueChanged, grid, nullptr);
    QObject::disconnect(grid, &VerticalGrid::buttonClicked, grid, nullptr);
    QObject::connect(grid, &VerticalGrid::valueChanged, grid, [handlers](int, const QVariant &) {
        if (handlers.Changed)
            handlers.Changed();
    });
    // The rows are captured by value and turn the clicked row back into a parameter position; a
    // row that is not in them is ignored. The set is held by reference and must outlive the
    // connection.
    QObject::connect(grid, &VerticalGrid::buttonClicked, grid, [&set, rows, handlers](int row, int button) {
        const int i = rows.indexOf(row);
        if (i >= 0)
            ParamButtonClicked(set, i, button, handlers);
    });
    return rows;
}

bool ParamGridEnterKey(int key, VerticalGrid *grid)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    const int row = grid->focusedRow();
    if (row < 0 || grid->isCategory(row) || grid->rowEditor(row).kind != GridColumnKind::Button)
        return false;
    // Sending the grid's own signal takes the same path as a mouse click on the first button,
    // through the handler connected in BuildParamGrid.
    Q_EMIT grid->buttonClicked(row, 0);
    return true;
}

// Looks the parameter up by the row's name, so of two parameters with the same NameEng the first
// is answered. Without a focused value row the answer is -1.
int FocusedParam(const TParamSet &set, VerticalGrid *grid)
{
    const int row = grid->focusedRow();
    if (row < 0 || grid->isCategory(row))
        return -1;
    const QString name = grid->rowName(row);
    // Categories are passed over because their rows carry a NameEng too and could match first.
    for (int i = 0; i < set.Count(); ++i)
        if (set.Kind(i) != TpdReportInfoBase::KindCategory && set.Params.at(i)->NameEng() == name)
            return i;
    return -1;
}

// The set and the grid are captured without ownership, so both must outlive the handler.
void InstallParamGridKeys(TParamSet &set, VerticalGrid *grid, const std::function<TParamEditor *()> &editor)
{
    InstallParamKeyHandler(grid->view(), [&set, grid, editor](int key, Qt::KeyboardModifiers modifiers) {
        if (ParamGridEnterKey(key, grid))
            return true;
        // The editor is asked for at each key press, so it may be created after the keys are
        // installed. While there is none, Delete and Backspace are not taken.
        TParamEditor *e = editor ? editor() : nullptr;
        return e && (key == Qt::Key_Delete || key == Qt::Key_Backspace)
            && ClearParamChoice(key, modifiers, set, *e, FocusedParam(set, grid));
    });
}
