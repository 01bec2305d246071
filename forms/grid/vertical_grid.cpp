// The vertical grid: its row model, painting of category rows and the row editors.
#include <forms/grid/vertical_grid.h>

#include <forms/grid/display_format.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/grid_editors.h>

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Shows a two-column property list of captions and values, grouped into nestable categories, and
// edits the values in place. A flat vector holds the rows and an item model presents it as a tree;
// a row's id is its position in that vector, and the grid's methods address rows by that id. A
// value comes from a field of the source model's current record when that field can be reached,
// otherwise from the row itself. Edits by the delegate, a lookup or setRowValue go to whichever of
// the two is in use and are announced by valueChanged.
struct Row
{
    QString caption;
    QString name;
    QString field;
    GridEditorSpec editor;
    bool category = false;
    bool centered = false;
    // Id of the parent row, -1 for a top-level row. It must agree with the parent's children list,
    // or with roots, because indexes are built from both.
    int parent = -1;
    // Ids, not positions: the order in this list is the order on screen.
    std::vector<int> children;
    // The row's own value, used while the row is not bound to a source field.
    QVariant value;
    QString text;
    // Tells whether text stands in for the formatted value. setRowValue sets it for a non-empty
    // text, and an edit in the grid clears it.
    bool hasText = false;
    QString hint;
    QIcon icon;
    VerticalGridRowStyle style = VerticalGridRowStyle::Content;
    bool readOnly = false;
    int height = 0; // 0: the grid's row height
};

// Two columns (caption, value) over the rows; internal id = parent row + 1.
class RowModel : public QAbstractItemModel
{
public:
    // Row ids are indexes into this vector, and parent and children refer to them. Rows are
    // therefore appended or cleared as a whole; removing or reordering single entries would make
    // the stored ids point at other rows.
    std::vector<Row> rows;
    std::vector<int> roots;
    // Not owned. The QPointer turns null when the source is destroyed, and the rows then fall back
    // to their own values.
    QPointer<QAbstractItemModel> source;
    int record = -1;
    bool readOnly = false;
    GridCellStyle categoryStyle = GridStyles::category();
    GridCellStyle contentStyle;
    GridCellStyle errorStyle = GridStyles::error();
    // Called with the row id after an edit through setData has been stored; the grid turns it into
    // its signal.
    std::function<void(int)> valueChanged;
    // Points at the registry held by the delegate, so the delegate has to outlive the use of this
    // model.
    const GridEditorRegistry *editors = nullptr;

    int sourceColumn(const QString &field) const { return gridColumnOfField(source, field); }

    // A row is bound when there is a source, the record lies inside it and the field names one of
    // its columns. The order matters: source is tested before it is dereferenced. With 5 source
    // rows, records 0 to 4 can bind, while -1 and 5 leave each row on its own value.
    bool bound(int r) const
    {
        return source && record >= 0 && record < source->rowCount() && sourceColumn(rows[r].field) >= 0;
    }

    QVariant valueOf(int r) const
    {
        if (bound(r))
            return source->index(record, sourceColumn(rows[r].field)).data(Qt::EditRole);
        return rows[r].value;
    }

    // A row with a registered editor kind gets its text from that editor, which receives the plain
    // text of kindTextOf as input; other rows use the plain text directly.
    QString textOf(int r) const
    {
        const Row &row = rows[r];
        if (!row.category && !row.editor.editorKind.isEmpty())
            return GridEditors::displayText(row.editor, valueOf(r), kindTextOf(r), editors);
        return kindTextOf(r);
    }

    QString kindTextOf(int r) const
    {
        const Row &row = rows[r];
        if (row.category)
            return QString();
        // A text given along with the value counts for unbound rows only; a bound row takes its
        // text from the source.
        if (!bound(r) && row.hasText)
            return row.text;
        const QVariant v = valueOf(r);
        switch (row.editor.kind) {
        case GridColumnKind::Check:
            // The state is shown by the check box from CheckStateRole, so there is no text beside
            // it.
            return QString();
        case GridColumnKind::ImagePick:
            // The value is used as an image index into the texts; an index outside the list gives
            // an empty string.
            return row.editor.imageTexts.value(int(GridFormat::toNumber(v)));
        case GridColumnKind::Text:
        case GridColumnKind::MaskedText:
        case GridColumnKind::PickList:
        case GridColumnKind::Button:
        case GridColumnKind::Lookup:
            // DisplayRole lets the source show a readable text where EditRole holds a raw value,
            // such as a key.
            if (bound(r))
                return source->index(record, sourceColumn(row.field)).data(Qt::DisplayRole).toString();
            return v.toString();
        default:
            return GridFormat::displayText(row.editor.kind, v, QString(), row.editor.decimals);
        }
    }

    // A category row takes the category style whatever its own style says. The ReadOnly style is
    // just a look: whether a row can be edited is decided in flags().
    GridCellStyle styleOf(int r) const
    {
        const Row &row = rows[r];
        if (row.category)
            return categoryStyle;
        switch (row.style) {
        case VerticalGridRowStyle::Category:
            return categoryStyle;
        case VerticalGridRowStyle::Error:
            return errorStyle;
        case VerticalGridRowStyle::ReadOnly:
            return GridStyles::readOnlyContent();
        default:
            return contentStyle;
        }
    }

    const std::vector<int> &siblings(int parent) const { return parent < 0 ? roots : rows[parent].children; }

    // Turns a view index back into a row id. The internal id carries the parent's id plus 1, so 0
    // means top level. If row 3 has the children {4, 7}, the index with internal id 4 and row 1
    // leads to siblings(3)[1], which is row 7. An invalid index gives -1, which siblings() in turn
    // reads as the top level.
    int rowOf(const QModelIndex &index) const
    {
        if (!index.isValid())
            return -1;
        const int parent = int(index.internalId()) - 1;
        return siblings(parent)[index.row()];
    }

    // The reverse of rowOf: finds the row's position among its siblings and stores the parent's id
    // plus 1. The search is linear in the number of siblings. An id out of range gives an invalid
    // index.
    QModelIndex indexOfRow(int r, int column = 0) const
    {
        if (r < 0 || r >= int(rows.size()))
            return QModelIndex();
        const std::vector<int> &s = siblings(rows[r].parent);
        const int at = int(std::find(s.begin(), s.end(), r) - s.begin());
        return createIndex(at, column, quintptr(rows[r].parent + 1));
    }

    // Announces both cells of a row, since caption, value and style may all depend on what was
    // changed.
    void changed(int r)
    {
        Q_EMIT dataChanged(indexOfRow(r, 0), indexOfRow(r, 1));
    }

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override
    {
        const int p = rowOf(parent);
        // Children hang under the caption column only, as is usual for tree models; rowCount()
        // keeps the same rule.
        if (parent.isValid() && parent.column() != 0)
            return QModelIndex();
        if (row < 0 || column < 0 || column > 1 || row >= int(siblings(p).size()))
            return QModelIndex();
        return createIndex(row, column, quintptr(p + 1));
    }

    QModelIndex parent(const QModelIndex &child) const override
    {
        if (!child.isValid())
            return QModelIndex();
        // Undoes the plus 1 of createIndex: internal id 0 becomes -1 and so the invisible root.
        const int p = int(child.internalId()) - 1;
        return p < 0 ? QModelIndex() : indexOfRow(p, 0);
    }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override
    {
        if (parent.isValid() && parent.column() != 0)
            return 0;
        return int(siblings(rowOf(parent)).size());
    }

    int columnCount(const QModelIndex & = QModelIndex()) const override { return 2; }

    QVariant data(const QModelIndex &index, int role) const override
    {
        const int r = rowOf(index);
        if (r < 0)
            return QVariant();
        const Row &row = rows[r];
        const GridCellStyle style = styleOf(r);
        switch (role) {
        case Qt::DisplayRole:
            return index.column() == 0 ? QVariant(row.caption) : QVariant(textOf(r));
        case Qt::EditRole:
            return index.column() == 1 ? valueOf(r) : QVariant(row.caption);
        case Qt::CheckStateRole:
            if (index.column() == 1 && !row.category && row.editor.kind == GridColumnKind::Check)
                return GridFormat::isChecked(valueOf(r)) ? Qt::Checked : Qt::Unchecked;
            return QVariant();
        case Qt::DecorationRole:
            if (index.column() == 0 && !row.icon.isNull())
                return row.icon;
            return QVariant();
        case Qt::ToolTipRole:
            return row.hint.isEmpty() ? QVariant() : QVariant(row.hint);
        case Qt::SizeHintRole:
            // Without a height of its own the row gives no hint here, which leaves the height to
            // the delegate.
            return row.height > 0 ? QVariant(QSize(-1, row.height)) : QVariant();
        case Qt::BackgroundRole:
            // A background set in the style wins; the light grey is the fallback for the caption
            // column, which makes it look like a header.
            if (style.background.isValid())
                return style.background;
            if (index.column() == 0)
                return QColor(0xF0, 0xF0, 0xF0);
            return QVariant();
        case Qt::ForegroundRole:
        case Qt::FontRole:
            return gridStyleData(style, role);
        case Qt::TextAlignmentRole:
            if (row.category && row.centered)
                return int(Qt::AlignCenter);
            if (index.column() == 1 && (row.editor.kind == GridColumnKind::Number || row.editor.kind == GridColumnKind::Currency))
                return int(Qt::AlignRight | Qt::AlignVCenter);
            return int(Qt::AlignLeft | Qt::AlignVCenter);
        default:
            return QVariant();
        }
    }

    // Stores an edit of the value column. A bound row writes to the source and gives up without
    // any notice if the source refuses; an unbound row keeps the value itself. The change is
    // signalled after the value is stored, so listeners that read the row back see the new one.
    bool setData(const QModelIndex &index, const QVariant &value, int role) override
    {
        const int r = rowOf(index);
        if (r < 0 || index.column() != 1 || role != Qt::EditRole)
            return false;
        if (bound(r)) {
            if (!source->setData(source->index(record, sourceColumn(rows[r].field)), value, Qt::EditRole))
                return false;
        } else {
            rows[r].value = value;
            // The old text described the previous value; kept, it would hide the edit because
            // kindTextOf prefers it.
            rows[r].hasText = false;
        }
        changed(r);
        if (valueChanged)
            valueChanged(r);
        return true;
    }

    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        const int r = rowOf(index);
        if (r < 0)
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        const Row &row = rows[r];
        // Editing needs the consent of the row, the grid and the column kind. Categories, pictures
        // and row numbers are never editable.
        if (index.column() == 1 && !row.category && !row.readOnly && !readOnly && row.editor.kind != GridColumnKind::Picture
            && row.editor.kind != GridColumnKind::RowNumber) {
            // A bound row must also be editable in the source, so a column the source protects
            // stays protected here.
            if (!bound(r) || (source->flags(source->index(record, sourceColumn(row.field))) & Qt::ItemIsEditable))
                f |= Qt::ItemIsEditable;
        }
        return f;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return section == 0 ? QStringLiteral("Свойство") : QStringLiteral("Значение");
        return QVariant();
    }

    void refreshAll()
    {
        // The first row added cannot have a valid parent, so a non-empty grid has at least one
        // top-level row and the last position is not negative.
        if (!rows.empty())
            Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, 1));
        for (int r = 0; r < int(rows.size()); ++r)
            if (!rows[r].children.empty())
                changed(r);
    }

    // The begin and end calls of QAbstractItemModel are protected; these wrappers let the grid
    // bracket its changes to rows and roots. Each begin needs its matching end.
    void beginReset() { beginResetModel(); }
    void endReset() { endResetModel(); }
    void beginAdd(const QModelIndex &parent, int at) { beginInsertRows(parent, at, at); }
    void endAdd() { endInsertRows(); }
};

// Category rows spread over both columns; the caption column is drawn like a header.
class RowView : public QTreeView
{
public:
    using QTreeView::QTreeView;
    // Set by the grid before the view gets its model; painting and key handling use it without a
    // null check.
    RowModel *rows = nullptr;
    std::function<void(int)> enterOnButtonRow;

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cells are painted first, otherwise they would cover the grid lines.
        QTreeView::drawRow(painter, option, index);
        painter->save();
        painter->setPen(palette().color(QPalette::Mid).lighter(130));
        const QRect r = option.rect;
        painter->drawLine(0, r.bottom(), viewport()->width(), r.bottom());
        const int r0 = rows->rowOf(index);
        // The line between caption and value is left out for categories, whose caption runs across
        // both columns.
        if (r0 >= 0 && !rows->rows[r0].category)
            painter->drawLine(columnViewportPosition(1) - 1, r.top(), columnViewportPosition(1) - 1, r.bottom());
        painter->restore();
    }

    // Enter without modifiers acts on the value of the current row, whichever column is current:
    // button and lookup rows run their button, editable rows open the editor. While an editor is
    // open, and for categories or read-only rows, the key goes to QTreeView.
    void keyPressEvent(QKeyEvent *event) override
    {
        if (state() != EditingState && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && event->modifiers() == Qt::NoModifier) {
            const int r = rows->rowOf(currentIndex());
            if (r >= 0 && !rows->rows[r].category) {
                const GridColumnKind kind = rows->rows[r].editor.kind;
                if (kind == GridColumnKind::Button || kind == GridColumnKind::Lookup) {
                    enterOnButtonRow(r);
                    event->accept();
                    return;
                }
                if (rows->flags(rows->indexOfRow(r, 1)) & Qt::ItemIsEditable) {
                    const QModelIndex value = rows->indexOfRow(r, 1);
                    setCurrentIndex(value);
                    edit(value);
                    event->accept();
                    return;
                }
            }
        }
        QTreeView::keyPressEvent(event);
    }
};

} // namespace

// The model, view and delegate are children of the grid widget; the pointers here do not own them.
struct VerticalGrid::Private
{
    VerticalGrid *q = nullptr;
    RowModel *model = nullptr;
    RowView *view = nullptr;
    GridEditorDelegate *delegate = nullptr;
    GridLookupHook lookupHook;
    QList<QMetaObject::Connection> sourceConnections;
    // Fixed width of the value column, 0 while it stretches.
    int valueWidth = 0;

    bool valid(int row) const { return row >= 0 && row < int(model->rows.size()); }

    // Appends a row under row.parent and returns its id. With a category 0 and its child 1
    // present, another child of 0 gets id 2 and position 1 among its siblings.
    int add(Row row)
    {
        const int id = int(model->rows.size());
        // Read before the row is moved into the vector, as it is needed again afterwards.
        const int parent = row.parent;
        const QModelIndex parentIndex = parent >= 0 ? model->indexOfRow(parent) : QModelIndex();
        const int at = int(model->siblings(parent).size());
        // Qt requires the announcement before the data changes, with the position the new row will
        // have. The vector and the sibling list must both be updated before endAdd, because the
        // view may query the model from there.
        model->beginAdd(parentIndex, at);
        model->rows.push_back(std::move(row));
        if (parent >= 0)
            model->rows[parent].children.push_back(id);
        else
            model->roots.push_back(id);
        model->endAdd();
        const QModelIndex index = model->indexOfRow(id);
        if (model->rows[id].category) {
            // Spanning and expansion are kept by the view per index, so they can be set only once
            // the row exists in the model.
            view->setFirstColumnSpanned(index.row(), index.parent(), true);
            view->setExpanded(index, true);
        }
        // Adding a child opens its category again, even if it had been collapsed.
        if (parent >= 0 && model->rows[parent].category)
            view->setExpanded(model->indexOfRow(parent), true);
        return id;
    }

    // Handles a button press from an open editor or from Enter, where editor is null. A lookup row
    // runs the lookup and stores the result before buttonClicked is emitted, so listeners see the
    // new value; the signal also follows a lookup that returned false.
    void onButton(int row, int button, QWidget *editor)
    {
        if (!valid(row))
            return;
        const Row &r = model->rows[row];
        // A lookup that may not be edited does nothing at all, not even a signal. Plain button
        // rows still report their click when read-only.
        if (r.editor.kind == GridColumnKind::Lookup && !(model->flags(model->indexOfRow(row, 1)) & Qt::ItemIsEditable))
            return;
        if (r.editor.kind == GridColumnKind::Lookup) {
            GridLookupRequest request;
            request.parent = q;
            request.editor = r.editor;
            request.currentValue = model->valueOf(row);
            request.currentText = model->textOf(row);
            request.column = 1;
            request.sourceRow = model->record;
            QVariantList result;
            if (GridEditors::runLookup(lookupHook, request, &result)) {
                // The first result is the value, the optional second one its text. For a result
                // {7, "Seven"} an unbound row stores 7 and shows "Seven".
                q->setRowValue(row, result.value(0), result.size() > 1 ? result.value(1).toString() : QString());
                if (auto *be = qobject_cast<GridButtonEdit *>(editor)) {
                    // The open editor is filled from the model rather than from the result, so it
                    // shows what was really stored, for instance the source's own text on a bound
                    // row.
                    be->setValue(model->valueOf(row));
                    be->setText(model->textOf(row));
                }
            }
        }
        Q_EMIT q->buttonClicked(row, button);
    }
};

VerticalGrid::VerticalGrid(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->model = new RowModel;
    d->model->setParent(this);
    d->view = new RowView(this);
    // Must precede setModel, since the view's painting relies on this pointer.
    d->view->rows = d->model;
    d->view->enterOnButtonRow = [this](int row) { d->onButton(row, 0, nullptr); };
    d->view->setModel(d->model);
    d->view->setHeaderHidden(true);
    d->view->setAllColumnsShowFocus(true);
    d->view->setIndentation(12);
    d->view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                             | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    d->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The header has sections only once the model is set, so the column sizes follow setModel.
    d->view->header()->setStretchLastSection(true);
    d->view->header()->setMinimumSectionSize(75);
    d->view->header()->resizeSection(0, 160);
    d->delegate = new GridEditorDelegate(
        [this](const QModelIndex &index) {
            const int r = d->model->rowOf(index);
            return r >= 0 ? d->model->rows[r].editor : GridEditorSpec();
        },
        this);
    d->delegate->checkAsWidget = true;
    d->model->editors = &d->delegate->editors();
    d->view->setItemDelegate(d->delegate);
    layout->addWidget(d->view);
    connect(d->delegate, &GridEditorDelegate::editorButtonClicked, this,
            [this](const QModelIndex &index, int button, QWidget *editor) { d->onButton(d->model->rowOf(index), button, editor); });
    // The value is read back from the model, so the signal carries what a source actually stored,
    // which can differ from what was typed.
    d->model->valueChanged = [this](int row) { Q_EMIT valueChanged(row, d->model->valueOf(row)); };
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(d->view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { Q_EMIT focusedRowChanged(d->model->rowOf(current)); });
}

// Members are destroyed before the QWidget base deletes its children, so without this step d would
// already be gone when the children are deleted.
VerticalGrid::~VerticalGrid()
{
    // the parts go while the private state still exists: their last signals may reach it
    qDeleteAll(findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly));
}

int VerticalGrid::addCategory(const QString &caption, int parentCategory, const QString &name)
{
    Row row;
    row.caption = caption;
    row.name = name;
    row.category = true;
    row.style = VerticalGridRowStyle::Category;
    // A parent id that is not valid, including -1, puts the category at the top level.
    row.parent = d->valid(parentCategory) ? parentCategory : -1;
    return d->add(std::move(row));
}

int VerticalGrid::addRow(const QString &caption, const GridEditorSpec &editor, int parentCategory, const QString &name,
                         const QString &fieldName)
{
    Row row;
    row.caption = caption;
    row.name = name;
    row.field = fieldName;
    row.editor = editor;
    row.parent = d->valid(parentCategory) ? parentCategory : -1;
    return d->add(std::move(row));
}

// Afterwards ids start at 0 again and ids kept by callers no longer fit. The source and the
// current record stay set.
void VerticalGrid::clear()
{
    d->model->beginReset();
    d->model->rows.clear();
    d->model->roots.clear();
    d->model->endReset();
}

int VerticalGrid::rowCount() const
{
    return int(d->model->rows.size());
}

// Compares without regard to case and returns the lowest matching id, so of two rows with the same
// name the earlier one is found.
int VerticalGrid::rowByName(const QString &name) const
{
    for (int r = 0; r < rowCount(); ++r)
        if (d->model->rows[r].name.compare(name, Qt::CaseInsensitive) == 0)
            return r;
    return -1;
}

bool VerticalGrid::isCategory(int row) const
{
    return d->valid(row) && d->model->rows[row].category;
}

// Gives -1 both for a top-level row and for an invalid id.
int VerticalGrid::parentCategory(int row) const
{
    return d->valid(row) ? d->model->rows[row].parent : -1;
}

QString VerticalGrid::rowName(int row) const
{
    return d->valid(row) ? d->model->rows[row].name : QString();
}

QString VerticalGrid::rowCaption(int row) const
{
    return d->valid(row) ? d->model->rows[row].caption : QString();
}

void VerticalGrid::setRowCaption(int row, const QString &caption)
{
    if (!d->valid(row))
        return;
    d->model->rows[row].caption = caption;
    d->model->changed(row);
}

GridEditorSpec VerticalGrid::rowEditor(int row) const
{
    return d->valid(row) ? d->model->rows[row].editor : GridEditorSpec();
}

void VerticalGrid::setRowEditor(int row, const GridEditorSpec &editor)
{
    if (!d->valid(row))
        return;
    d->model->rows[row].editor = editor;
    d->model->changed(row);
}

// Sets a value from code; the read-only flags are not consulted here. Categories are ignored.
void VerticalGrid::setRowValue(int row, const QVariant &value, const QString &text)
{
    if (!d->valid(row) || d->model->rows[row].category)
        return;
    if (d->model->bound(row)) {
        // On a bound row the source provides the text, so the text argument is not used. setData
        // also emits valueChanged, hence the return before the emit below.
        d->model->setData(d->model->indexOfRow(row, 1), value, Qt::EditRole);
        return;
    }
    Row &r = d->model->rows[row];
    r.value = value;
    r.text = text;
    // An empty text means none was given, and the value is formatted by the editor kind instead.
    r.hasText = !text.isEmpty();
    d->model->changed(row);
    Q_EMIT valueChanged(row, value);
}

QVariant VerticalGrid::rowValue(int row) const
{
    return d->valid(row) ? d->model->valueOf(row) : QVariant();
}

QString VerticalGrid::rowText(int row) const
{
    return d->valid(row) ? d->model->textOf(row) : QString();
}

void VerticalGrid::setRowHint(int row, const QString &hint)
{
    if (d->valid(row))
        d->model->rows[row].hint = hint;
}

void VerticalGrid::setRowIcon(int row, const QIcon &icon)
{
    if (!d->valid(row))
        return;
    d->model->rows[row].icon = icon;
    d->model->changed(row);
}

void VerticalGrid::setRowStyle(int row, VerticalGridRowStyle style)
{
    if (!d->valid(row))
        return;
    d->model->rows[row].style = style;
    d->model->changed(row);
}

VerticalGridRowStyle VerticalGrid::rowStyle(int row) const
{
    return d->valid(row) ? d->model->rows[row].style : VerticalGridRowStyle::Content;
}

void VerticalGrid::setRowReadOnly(int row, bool readOnly)
{
    // No notification is sent: flags() reads this the next time the view asks whether the row can
    // be edited.
    if (d->valid(row))
        d->model->rows[row].readOnly = readOnly;
}

void VerticalGrid::setRowExpanded(int row, bool expanded)
{
    if (d->valid(row))
        d->view->setExpanded(d->model->indexOfRow(row), expanded);
}

bool VerticalGrid::isRowExpanded(int row) const
{
    return d->valid(row) && d->view->isExpanded(d->model->indexOfRow(row));
}

void VerticalGrid::setCategoryCentered(int row, bool centered)
{
    if (!d->valid(row))
        return;
    d->model->rows[row].centered = centered;
    d->model->changed(row);
}

void VerticalGrid::setCategoryStyle(const GridCellStyle &style)
{
    d->model->categoryStyle = style;
    d->model->refreshAll();
}

void VerticalGrid::setContentStyle(const GridCellStyle &style)
{
    d->model->contentStyle = style;
    d->model->refreshAll();
}

void VerticalGrid::setErrorStyle(const GridCellStyle &style)
{
    d->model->errorStyle = style;
    d->model->refreshAll();
}

void VerticalGrid::setRowHeaderWidth(int width)
{
    d->view->header()->resizeSection(0, width);
}

int VerticalGrid::rowHeaderWidth() const
{
    return d->view->header()->sectionSize(0);
}

void VerticalGrid::setRowHeight(int height)
{
    d->delegate->setRowHeight(height);
    // With uniform heights QTreeView would measure one row and apply it to all, which would cancel
    // heights set for single rows.
    d->view->setUniformRowHeights(false);
    d->view->doItemsLayout();
}

int VerticalGrid::rowHeight() const
{
    return d->delegate->rowHeight();
}

void VerticalGrid::setRowHeight(int row, int height)
{
    if (!d->valid(row))
        return;
    // A height of 0, or a negative one, returns the row to the grid's row height.
    d->model->rows[row].height = std::max(0, height);
    d->model->changed(row);
    d->view->doItemsLayout();
}

// Measures the row as laid out, not the stored height. A row inside a collapsed category has an
// empty rectangle and gives 0.
int VerticalGrid::rowHeight(int row) const
{
    if (!d->valid(row))
        return 0;
    return d->view->visualRect(d->model->indexOfRow(row, 1)).height();
}

void VerticalGrid::setValueWidth(int width)
{
    // a set width ends the stretching of the value column; 0 stretches it again
    d->valueWidth = std::max(0, width);
    // Stretching has to end before the resize, because a stretched last section takes its size
    // from the free space. A width of 200 fixes the column at 200; 0 or -5 lets it stretch again.
    d->view->header()->setStretchLastSection(d->valueWidth == 0);
    if (d->valueWidth > 0)
        d->view->header()->resizeSection(1, d->valueWidth);
}

int VerticalGrid::valueWidth() const
{
    return d->valueWidth > 0 ? d->valueWidth : d->view->header()->sectionSize(1);
}

GridEditorRegistry &VerticalGrid::editorRegistry() const
{
    return d->delegate->editors();
}

void VerticalGrid::setReadOnly(bool readOnly)
{
    d->model->readOnly = readOnly;
    d->model->refreshAll();
}

bool VerticalGrid::isReadOnly() const
{
    return d->model->readOnly;
}

void VerticalGrid::setLookupHook(const GridLookupHook &hook)
{
    d->lookupHook = hook;
}

// Replaces the source without taking ownership; null unbinds the rows. The old connections are
// dropped first, or the former source would go on refreshing the grid. The current record is kept
// and applies to the new source.
void VerticalGrid::setModel(QAbstractItemModel *model)
{
    for (const auto &c : std::as_const(d->sourceConnections))
        disconnect(c);
    d->sourceConnections.clear();
    d->model->source = model;
    if (model) {
        d->sourceConnections << connect(model, &QAbstractItemModel::dataChanged, this, [this]() { d->model->refreshAll(); });
        d->sourceConnections << connect(model, &QAbstractItemModel::modelReset, this, [this]() { d->model->refreshAll(); });
    }
    d->model->refreshAll();
}

QAbstractItemModel *VerticalGrid::model() const
{
    return d->model->source;
}

// The record is not checked here: one outside the source, such as -1, makes bound() fail and the
// rows show their own values.
void VerticalGrid::setCurrentRecord(int sourceRow)
{
    d->model->record = sourceRow;
    d->model->refreshAll();
}

int VerticalGrid::currentRecord() const
{
    return d->model->record;
}

int VerticalGrid::focusedRow() const
{
    return d->model->rowOf(d->view->currentIndex());
}

void VerticalGrid::setFocusedRow(int row)
{
    // The value column becomes current, so that the edit keys start editing the value.
    if (d->valid(row))
        d->view->setCurrentIndex(d->model->indexOfRow(row, 1));
}

void VerticalGrid::editRow(int row)
{
    if (!d->valid(row))
        return;
    const QModelIndex index = d->model->indexOfRow(row, 1);
    d->view->setCurrentIndex(index);
    d->view->edit(index);
}

QTreeView *VerticalGrid::view() const
{
    return d->view;
}

// Builds the table from the model rather than the view, so rows in collapsed categories are
// exported too. A top-level category with two rows gives three export rows with the levels 0, 1
// and 1.
GridExportTable VerticalGrid::exportTable() const
{
    GridExportTable table;
    // The value column is exported at least 80 wide, even if it is narrower on screen.
    table.widths << QList<int>{d->view->header()->sectionSize(0), std::max(80, d->view->header()->sectionSize(1))};
    // A std::function because the lambda calls itself for nested categories.
    std::function<void(int, int)> walk = [&](int parent, int depth) {
        for (int r : d->model->siblings(parent)) {
            const Row &row = d->model->rows[r];
            GridExportRow out;
            out.level = depth;
            if (row.category) {
                out.kind = GridExportRow::Category;
                GridExportCell cell;
                cell.text = row.caption;
                // One cell covers both columns, as the category does on screen.
                cell.span = 2;
                cell.style = d->model->categoryStyle;
                cell.alignment = row.centered ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter;
                out.cells << cell;
                // The category is added before its children are walked, which keeps the rows in
                // display order.
                table.rows << out;
                walk(r, depth + 1);
                continue;
            }
            out.kind = GridExportRow::Data;
            GridExportCell caption;
            caption.text = row.caption;
            GridExportCell value = GridEditors::exportCell(row.editor, d->model->valueOf(r), d->model->textOf(r));
            if (row.editor.kind == GridColumnKind::Check)
                value.alignment = Qt::AlignLeft | Qt::AlignVCenter;
            value.style = d->model->styleOf(r);
            out.cells << caption << value;
            table.rows << out;
        }
    };
    walk(-1, 0);
    return table;
}

bool VerticalGrid::exportToFile(const QString &fileName, GridExportFormat format, QString *error) const
{
    return GridExport::write(exportTable(), fileName, format, error);
}
