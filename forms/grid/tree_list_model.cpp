// The key/parent tree model of the data-aware tree list.
#include <forms/grid/tree_list_model.h>

#include <forms/grid/display_format.h>

#include <core/base/fw_exceptions.h>

#include <QHash>
#include <QMimeData>

namespace {

// Marks drags of this model's own nodes. The payload is source row numbers joined by commas, so
// rows 4 and 7 travel as "4,7".
constexpr const char *TreeRowsMime = "application/x-zelmar-tree-rows";

QList<int> decodeRows(const QMimeData *data)
{
    QList<int> rows;
    // Null or foreign data gives an empty list, which canDropMimeData treats as a refusal.
    if (!data || !data->hasFormat(QLatin1String(TreeRowsMime)))
        return rows;
    for (const QString &part : QString::fromUtf8(data->data(QLatin1String(TreeRowsMime))).split(u',', Qt::SkipEmptyParts))
        rows << part.toInt();
    return rows;
}

} // namespace

// The tree is held as source row numbers in four structures (parentOf, children, roots,
// rowInParent) that build() always refills together. An index carries its parent's source row plus
// one as internal id, with 0 for root nodes, so an index is only meaningful against the arrays it
// was made from.
struct KeyParentTreeModel::Private
{
    KeyParentTreeModel *q = nullptr;
    QAbstractItemModel *source = nullptr;
    // Kept so that setSourceModel can cut exactly the links to the previous source.
    QList<QMetaObject::Connection> connections;
    QString keyField;
    QString parentField;
    // A negative key or parent column means the hierarchy is unknown, and build() then lists every
    // row at the root.
    int keyColumn = -1;
    int parentColumn = -1;
    QList<GridColumn> columns;
    // Source column for each shown column, same length as `columns`; a negative entry marks a
    // column without a source field.
    std::vector<int> binding;
    QList<QIcon> images;
    QString imageField;
    int imageColumn = -1;
    // Rows whose parent field matches this value are roots. It is also what moveRow writes when a
    // node goes to the root level.
    QVariant rootValue = 0;
    std::function<bool(int, const QVariant &)> moveHook;
    // Parent's source row for each source row, -1 for roots.
    std::vector<int> parentOf;
    std::vector<std::vector<int>> children;
    std::vector<int> roots;
    // Position of each source row in its sibling list. It lets indexOfSourceRow build an index
    // without searching: if row 7 is the second child of row 4, its entry is 1.
    std::vector<int> rowInParent;

    int columnOf(const QString &field) const { return gridColumnOfField(source, field); }

    // Must run after any change of source, columns or field names, since all column numbers here
    // are cached.
    void rebind()
    {
        keyColumn = columnOf(keyField);
        parentColumn = columnOf(parentField);
        imageColumn = columnOf(imageField);
        binding.assign(columns.size(), -1);
        for (int i = 0; i < columns.size(); ++i)
            binding[i] = columnOf(columns.at(i).fieldName);
    }

    // Emits nothing itself, so callers must wrap it in reset or layout signals. Otherwise views
    // would hold indexes whose ids point into replaced lists.
    void build()
    {
        const int n = source ? source->rowCount() : 0;
        parentOf.assign(n, -1);
        children.assign(n, {});
        roots.clear();
        rowInParent.assign(n, 0);
        if (keyColumn < 0 || parentColumn < 0) {
            for (int r = 0; r < n; ++r) {
                rowInParent[r] = int(roots.size());
                roots.push_back(r);
            }
            return;
        }
        QHash<QString, int> byKey;
        byKey.reserve(n);
        for (int r = 0; r < n; ++r) {
            const QString k = gridKeyText(source->index(r, keyColumn).data(Qt::EditRole));
            // When a key occurs twice, the first row keeps it and becomes the parent of all rows
            // naming that key. Rows with an empty key can never be parents.
            if (!k.isEmpty() && !byKey.contains(k))
                byKey.insert(k, r);
        }
        const QString root = gridKeyText(rootValue);
        for (int r = 0; r < n; ++r) {
            const QString p = gridKeyText(source->index(r, parentColumn).data(Qt::EditRole));
            if (p.isEmpty() || p == root)
                continue;
            // A parent key that no row has gives -1, so an orphan appears at the root instead of
            // vanishing. A row naming itself is left at the root too.
            const int parent = byKey.value(p, -1);
            if (parent != r)
                parentOf[r] = parent;
        }
        // a parent chain that runs in a circle is cut where it closes, so every row is shown once
        std::vector<char> state(n, 0);
        // State 0 is unvisited, 1 is on the current path and 2 is finished. With parentOf = {1, 2,
        // 0}, the walk from row 0 visits 0, 1, 2 and meets 0 again in state 1, so row 0 becomes a
        // root, with 2 below it and 1 below 2.
        for (int r = 0; r < n; ++r) {
            std::vector<int> path;
            int x = r;
            while (x >= 0 && state[x] == 0) {
                state[x] = 1;
                path.push_back(x);
                x = parentOf[x];
            }
            if (x >= 0 && state[x] == 1)
                parentOf[x] = -1;
            // Finished rows get state 2 so that a later walk running into them is not taken for a
            // circle. This also means each row is walked only once.
            for (int p : path)
                state[p] = 2;
        }
        // Rows are appended in ascending order, so siblings keep their source order. This must
        // follow the circle cut, since a closed circle would be unreachable from the roots.
        for (int r = 0; r < n; ++r) {
            std::vector<int> &list = parentOf[r] < 0 ? roots : children[parentOf[r]];
            rowInParent[r] = int(list.size());
            list.push_back(r);
        }
    }

    const std::vector<int> &listOf(quintptr id) const
    {
        return id == 0 ? roots : children[id - 1];
    }

    // Rebuilds the tree while persistent indexes survive, which lets views keep selection and
    // expansion. `adjust` maps an old source row to its new number, or to -1 if it is gone;
    // without it the numbers are taken as unchanged.
    void relayout(const std::function<int(int)> &adjust = {})
    {
        Q_EMIT q->layoutAboutToBeChanged();
        const QModelIndexList from = q->persistentIndexList();
        std::vector<std::pair<int, int>> ids;
        ids.reserve(from.size());
        for (const QModelIndex &i : from) {
            // Old indexes must be turned into source rows before build(), because their ids refer
            // to the old lists.
            int r = q->sourceRow(i);
            if (adjust && r >= 0)
                r = adjust(r);
            ids.push_back({r, i.column()});
        }
        build();
        QModelIndexList to;
        to.reserve(from.size());
        for (const auto &id : ids)
            to << q->indexOfSourceRow(id.first, id.second);
        // A row that became -1 maps to an invalid index, which drops the persistent index.
        q->changePersistentIndexList(from, to);
        Q_EMIT q->layoutChanged();
    }

    // Used where old rows cannot be matched to new ones; views then lose their selection and
    // expansion.
    void reset()
    {
        q->beginResetModel();
        rebind();
        build();
        q->endResetModel();
    }
};

KeyParentTreeModel::KeyParentTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
}

KeyParentTreeModel::~KeyParentTreeModel() = default;

void KeyParentTreeModel::setSourceModel(QAbstractItemModel *model, const QString &keyField, const QString &parentField)
{
    // Without this, a replaced source would go on driving the tree of the new one.
    for (const auto &c : std::as_const(d->connections))
        disconnect(c);
    d->connections.clear();
    d->source = model;
    d->keyField = keyField;
    d->parentField = parentField;
    if (model) {
        d->connections << connect(model, &QAbstractItemModel::dataChanged, this,
                                  [this](const QModelIndex &tl, const QModelIndex &br) {
                                      // Only a change touching the key or parent column can alter
                                      // the hierarchy. With key column 0 and parent column 3, a
                                      // change of columns 1 to 2 just repaints, while 2 to 3
                                      // rebuilds. A column of -1 never falls in the range.
                                      const bool structural = (d->keyColumn >= tl.column() && d->keyColumn <= br.column())
                                                              || (d->parentColumn >= tl.column() && d->parentColumn <= br.column());
                                      if (structural) {
                                          d->relayout();
                                          return;
                                      }
                                      // One signal per row, because neighbouring source rows may
                                      // have different parents and a dataChanged range must lie
                                      // under a single parent.
                                      for (int r = tl.row(); r <= br.row(); ++r)
                                          Q_EMIT dataChanged(indexOfSourceRow(r, 0), indexOfSourceRow(r, columnCount() - 1));
                                  });
        d->connections << connect(model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int f, int l) {
            const int n = l - f + 1;
            // The source already holds the new rows here, while the saved indexes use old numbers.
            // After inserting rows 2 to 3, old row 5 becomes 7 and row 1 stays.
            d->relayout([f, n](int r) { return r >= f ? r + n : r; });
        });
        d->connections << connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int f, int l) {
            const int n = l - f + 1;
            // After removing rows 2 to 3, old row 5 becomes 3, row 2 becomes -1 and row 1 stays.
            d->relayout([f, l, n](int r) { return r > l ? r - n : (r >= f ? -1 : r); });
        });
        d->connections << connect(model, &QAbstractItemModel::modelReset, this, [this]() { d->reset(); });
        // The source may have reordered its rows, and no mapping from old to new numbers is at
        // hand, so this is a full reset.
        d->connections << connect(model, &QAbstractItemModel::layoutChanged, this, [this]() { d->reset(); });
        d->connections << connect(model, &QAbstractItemModel::columnsInserted, this, [this]() { d->reset(); });
        d->connections << connect(model, &QAbstractItemModel::columnsRemoved, this, [this]() { d->reset(); });
    }
    d->reset();
}

QAbstractItemModel *KeyParentTreeModel::sourceModel() const
{
    return d->source;
}

void KeyParentTreeModel::setColumns(const QList<GridColumn> &columns)
{
    beginResetModel();
    d->columns = columns;
    // Only the bindings are renewed; the hierarchy depends on the key and parent fields, not on
    // the shown columns.
    d->rebind();
    endResetModel();
}

QList<GridColumn> KeyParentTreeModel::columns() const
{
    return d->columns;
}

void KeyParentTreeModel::setRootParentValue(const QVariant &value)
{
    d->rootValue = value;
    d->relayout();
}

void KeyParentTreeModel::setImages(const QList<QIcon> &images)
{
    d->images = images;
    d->relayout(); // every level repaints its icons
}

QList<QIcon> KeyParentTreeModel::images() const
{
    return d->images;
}

void KeyParentTreeModel::setImageIndexField(const QString &field)
{
    beginResetModel();
    d->imageField = field;
    d->rebind();
    endResetModel();
}

QString KeyParentTreeModel::imageIndexField() const
{
    return d->imageField;
}

void KeyParentTreeModel::setMoveHook(const std::function<bool(int, const QVariant &)> &hook)
{
    d->moveHook = hook;
}

// The internal id picks the sibling list and the row picks the entry in it. Invalid indexes,
// indexes of another model and rows past the end of the list give -1.
int KeyParentTreeModel::sourceRow(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return -1;
    const std::vector<int> &list = d->listOf(index.internalId());
    return index.row() < int(list.size()) ? list[index.row()] : -1;
}

QModelIndex KeyParentTreeModel::indexOfSourceRow(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= int(d->parentOf.size()) || column < 0 || column >= columnCount())
        return QModelIndex();
    // The second child of source row 4 gets row 1 and id 5; a root gets id 0.
    return createIndex(d->rowInParent[sourceRow], column, quintptr(d->parentOf[sourceRow] + 1));
}

int KeyParentTreeModel::parentSourceRow(int sourceRow) const
{
    return sourceRow >= 0 && sourceRow < int(d->parentOf.size()) ? d->parentOf[sourceRow] : -1;
}

QVariant KeyParentTreeModel::keyOf(int sourceRow) const
{
    if (!d->source || d->keyColumn < 0 || sourceRow < 0)
        return QVariant();
    return d->source->index(sourceRow, d->keyColumn).data(Qt::EditRole);
}

bool KeyParentTreeModel::isAncestor(int ancestor, int sourceRow) const
{
    // The walk starts at the row itself, so a row counts as its own ancestor and cannot be moved
    // or dropped onto itself. The guard bounds the number of steps.
    for (int x = sourceRow, guard = 0; x >= 0 && guard <= int(d->parentOf.size()); x = d->parentOf[x], ++guard)
        if (x == ancestor)
            return true;
    return false;
}

bool KeyParentTreeModel::moveRow(int sourceRow, int newParentSourceRow)
{
    if (!d->source || d->parentColumn < 0 || sourceRow < 0 || sourceRow >= int(d->parentOf.size()))
        return false;
    if (newParentSourceRow >= 0 && isAncestor(sourceRow, newParentSourceRow))
        return false;
    // A node already under that parent is no move: the hook is not asked, nothing is written and
    // no signal is sent.
    if (d->parentOf[sourceRow] == newParentSourceRow)
        return false;
    const QVariant key = newParentSourceRow >= 0 ? keyOf(newParentSourceRow) : d->rootValue;
    if (d->moveHook) {
        bool allowed = false;
        // `allowed` starts as false, so a hook that fails before answering refuses the move.
        if (!RunGuarded([&] { allowed = d->moveHook(sourceRow, key); }) || !allowed)
            return false;
    }
    // Only the parent field is written; the arrays are not touched here. The source's dataChanged
    // signal for that column triggers the relayout that shows the node in its new place.
    if (!d->source->setData(d->source->index(sourceRow, d->parentColumn), key, Qt::EditRole))
        return false;
    Q_EMIT rowMoved(sourceRow, key);
    return true;
}

QModelIndex KeyParentTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    // Only column 0 has children, the usual convention for Qt tree models; rowCount keeps to it as
    // well.
    if (column < 0 || column >= columnCount() || row < 0 || (parent.isValid() && parent.column() != 0))
        return QModelIndex();
    const int p = parent.isValid() ? sourceRow(parent) : -1;
    if (parent.isValid() && p < 0)
        return QModelIndex();
    const std::vector<int> &list = p < 0 ? d->roots : d->children[p];
    if (row >= int(list.size()))
        return QModelIndex();
    // With p = -1 for the root level the id is 0, matching what indexOfSourceRow creates. Both
    // must agree, or equal nodes would compare as different indexes.
    return createIndex(row, column, quintptr(p + 1));
}

QModelIndex KeyParentTreeModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    // The id minus one is the parent's source row, so no search is needed. Parents are always
    // given in column 0.
    return indexOfSourceRow(int(child.internalId()) - 1, 0);
}

int KeyParentTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(d->roots.size());
    if (parent.column() != 0)
        return 0;
    const int r = sourceRow(parent);
    return r >= 0 ? int(d->children[r].size()) : 0;
}

int KeyParentTreeModel::columnCount(const QModelIndex &) const
{
    return int(d->columns.size());
}

QVariant KeyParentTreeModel::data(const QModelIndex &index, int role) const
{
    const int r = sourceRow(index);
    if (r < 0 || !d->source)
        return QVariant();
    const GridColumn &col = d->columns.at(index.column());
    const int sc = d->binding[index.column()];
    // An unbound column returns nothing for any role, which includes the icon if it is the first
    // column.
    if (sc < 0)
        return QVariant();
    const QModelIndex si = d->source->index(r, sc);
    switch (role) {
    case Qt::DisplayRole:
        switch (col.kind()) {
        case GridColumnKind::Text:
        case GridColumnKind::MaskedText:
        case GridColumnKind::PickList:
        case GridColumnKind::Button:
        case GridColumnKind::Lookup:
            // Without a display format the source's own display text is used; otherwise the text
            // is made from the edit value.
            return col.displayFormat.isEmpty() ? si.data(Qt::DisplayRole)
                                               : QVariant(GridFormat::displayText(col.kind(), si.data(Qt::EditRole),
                                                                                  col.displayFormat, col.editor.decimals));
        case GridColumnKind::Check:
            // Check columns have no text; their state is given under CheckStateRole.
            return QVariant();
        default:
            return GridFormat::displayText(col.kind(), si.data(Qt::EditRole), col.displayFormat, col.editor.decimals);
        }
    case Qt::EditRole:
        return si.data(Qt::EditRole);
    case Qt::CheckStateRole:
        if (col.kind() == GridColumnKind::Check)
            return GridFormat::isChecked(si.data(Qt::EditRole)) ? Qt::Checked : Qt::Unchecked;
        return QVariant();
    case Qt::TextAlignmentRole:
        return int(col.effectiveAlignment());
    case Qt::DecorationRole:
        if (index.column() == 0 && d->imageColumn >= 0) {
            bool ok = false;
            const double i = GridFormat::toNumber(d->source->index(r, d->imageColumn).data(Qt::EditRole), &ok);
            // The number must lie within the list and its fraction is cut: with three images, 2.7
            // picks the last one and 3 gives no icon. Once an image column is found, the source's
            // own decoration is not used for column 0.
            if (ok && i >= 0 && i < d->images.size())
                return d->images.at(int(i));
            return QVariant();
        }
        [[fallthrough]];
    case Qt::ToolTipRole:
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole:
        // The source's decoration is passed on for the first column only; the other roles here
        // apply to every column.
        return index.column() == 0 || role != Qt::DecorationRole ? si.data(role) : QVariant();
    default:
        return QVariant();
    }
}

bool KeyParentTreeModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int r = sourceRow(index);
    if (r < 0 || role != Qt::EditRole || !d->source)
        return false;
    const int sc = d->binding[index.column()];
    // No dataChanged is emitted here; the source's signal comes back through the connection made
    // in setSourceModel.
    return sc >= 0 && d->source->setData(d->source->index(r, sc), value, Qt::EditRole);
}

Qt::ItemFlags KeyParentTreeModel::flags(const QModelIndex &index) const
{
    // The invalid index stands for the empty area, where a drop makes the node a root.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    const int r = sourceRow(index);
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
    const int sc = d->binding[index.column()];
    const GridColumn &col = d->columns.at(index.column());
    // Editing needs a bound column that is not read-only, and the source must itself flag the cell
    // as editable.
    if (r >= 0 && sc >= 0 && !col.readOnly && (d->source->flags(d->source->index(r, sc)) & Qt::ItemIsEditable))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant KeyParentTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= d->columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return d->columns.at(section).caption;
    if (role == GridRole::FieldName)
        return d->columns.at(section).fieldName;
    return QVariant();
}

QStringList KeyParentTreeModel::mimeTypes() const
{
    return {QLatin1String(TreeRowsMime)};
}

QMimeData *KeyParentTreeModel::mimeData(const QModelIndexList &indexes) const
{
    QStringList rows;
    QList<int> seen;
    for (const QModelIndex &i : indexes) {
        const int r = sourceRow(i);
        // A selected row arrives as one index per column, so repeated rows are dropped.
        if (r >= 0 && !seen.contains(r)) {
            seen << r;
            rows << QString::number(r);
        }
    }
    auto *mime = new QMimeData;
    mime->setData(QLatin1String(TreeRowsMime), rows.join(u',').toUtf8());
    return mime;
}

bool KeyParentTreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int, int, const QModelIndex &parent) const
{
    const QList<int> rows = decodeRows(data);
    if (rows.isEmpty())
        return false;
    // Only the parent counts and the drop position among siblings is ignored, as siblings follow
    // source order. A single dragged row that is the target or an ancestor of it refuses the whole
    // drop.
    const int target = parent.isValid() ? sourceRow(parent) : -1;
    for (int r : rows)
        if (target >= 0 && isAncestor(r, target))
            return false;
    return true;
}

bool KeyParentTreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                      const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    // Held as a source row and not as an index, because each move can relayout the tree and leave
    // `parent` out of date.
    const int target = parent.isValid() ? sourceRow(parent) : -1;
    bool moved = false;
    // moveRow stands first in the expression so that it runs for every row; the other way round,
    // the first success would skip the rest. The result is true if at least one row moved.
    for (int r : decodeRows(data))
        moved = moveRow(r, target) || moved;
    // the rows stay where they are in the source (removeRows is not offered); only their parent
    // field changed
    return moved;
}

Qt::DropActions KeyParentTreeModel::supportedDropActions() const
{
    return Qt::MoveAction;
}

Qt::DropActions KeyParentTreeModel::supportedDragActions() const
{
    return Qt::MoveAction;
}
