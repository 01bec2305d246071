// The pivot engine: the cube of sums over the source rows, the shown axes and the stored layout.
#include <forms/grid/pivot_engine.h>

#include <forms/grid/display_format.h>

#include <core/model/fw_path.h>

#include <QAbstractItemModel>
#include <QCollator>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Sums are kept as integers of 10^-9: exact for the amounts of money the sources hold, so
// that 0.1 + 0.2 is 0.3 and not 0.30000000000000004.
using Decimal = __int128;
// Twelve and a half is held as 12500000000. toDecimal lets doubles in up to 1e27, which become
// 1e36 here; 128 bits reach about 1.7e38, so more than a hundred values of that size still add up
// without overflow.
constexpr qint64 DecimalScale = 1000000000;

// A double is taken as the number its shortest round-trip text shows: 1000000000.01 is held as
// 1000000000.0099999905, and scaling that binary value would add its error to every sum.
// The text is rounded half away from zero to the ninth decimal.
bool decimalOfShortestText(double v, Decimal *out)
{
    // The caller's limit of 1e27 keeps the whole part to 28 digits. A tiny number such as 1e-70
    // needs more than 64 characters in fixed notation; the conversion then fails and the value is
    // treated as no number.
    char text[64];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    if (r.ec != std::errc())
        return false;
    const char *p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    Decimal whole = 0;
    for (; p < r.ptr && *p != '.'; ++p)
        whole = whole * 10 + (*p - '0');
    Decimal fraction = 0;
    int digits = 0;
    bool roundUp = false;
    if (p < r.ptr && *p == '.')
        for (++p; p < r.ptr; ++p, ++digits) {
            // Nine decimals are kept and the tenth alone decides the rounding: 0.0000000015 gives
            // the fraction 1, then the digit 5 rounds it up to 2.
            if (digits < 9)
                fraction = fraction * 10 + (*p - '0');
            else {
                roundUp = *p >= '5';
                break;
            }
        }
    // Pads a short fraction to nine digits: ".5" is read as 5 with one digit, and eight more steps
    // make it 500000000.
    for (; digits < 9; ++digits)
        fraction *= 10;
    // Rounding up may carry into the whole part by plain addition: 0.9999999996 gives 999999999 +
    // 1, which is exactly one. The sign is applied last, so negative numbers round away from zero
    // too.
    Decimal result = whole * DecimalScale + fraction + (roundUp ? 1 : 0);
    *out = negative ? -result : result;
    return true;
}

bool toDecimal(const QVariant &value, Decimal *out)
{
    // A null is no number and not a zero: it adds neither to a sum nor to its count, so a cell
    // made of nulls alone stays empty.
    if (!value.isValid() || value.isNull())
        return false;
    // Integers are scaled directly, without a double in between, so 64-bit values above 2^53 keep
    // their last digits.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        *out = Decimal(value.toLongLong()) * DecimalScale;
        return true;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        *out = Decimal(value.toULongLong()) * DecimalScale;
        return true;
    default:
        break;
    }
    bool ok = false;
    const double v = value.typeId() == QMetaType::Double ? value.toDouble(&ok) : GridFormat::toNumber(value, &ok);
    // Infinity and NaN have no decimal form, and the upper limit keeps the scaled value and the
    // sums within 128 bits.
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e27)
        return false;
    return decimalOfShortestText(v, out);
}

// The nearest double of the exact sum, read once from its decimal text: adding the double of
// the whole part and the double of the fraction rounds twice (1000000000.69 came out as
// 1000000000.6899999).
double toDouble(Decimal value)
{
    const bool negative = value < 0;
    Decimal rest = negative ? -value : value;
    const qint64 fraction = qint64(rest % DecimalScale);
    rest /= DecimalScale;
    QByteArray whole;
    // Runs at least once, so a value below one still gets the whole part "0".
    do {
        whole.prepend(char('0' + int(rest % 10)));
        rest /= 10;
    } while (rest > 0);
    // The fraction needs its leading zeros: -1.05 is held as -1050000000, its fraction is
    // 50000000, and padding turns that into "-1.050000000" and not "-1.50000000".
    QByteArray text = (negative ? QByteArray("-") : QByteArray()) + whole + '.'
        + QByteArray::number(fraction).rightJustified(9, '0');
    return text.toDouble();
}

const QCollator &collator()
{
    // One collator for all sorting, built on first use. Texts that differ only in case compare as
    // equal and so keep the order in which they came.
    static const QCollator c = []() {
        QCollator r(QLocale(QLocale::Russian, QLocale::Russia));
        r.setCaseSensitivity(Qt::CaseInsensitive);
        return r;
    }();
    return c;
}

// Nulls first, then numbers (the domain's day numbers and ids too), dates and texts.
int category(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    const int type = v.typeId();
    if (type == QMetaType::QDate || type == QMetaType::QDateTime || type == QMetaType::QTime)
        return 2;
    double number = 0;
    return fwNumberOf(v, number) ? 1 : 3;
}

// The order of distinct values (their indices) by value, or in the order they came.
std::vector<int> orderOf(const std::vector<QVariant> &values, PivotSortMode mode, Qt::SortOrder order)
{
    std::vector<int> ids(values.size());
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = int(i);
    if (mode == PivotSortMode::None)
        return ids;
    // Category, number and sort key are worked out once per value, because the comparison below
    // runs many times over the same values.
    std::vector<int> cat(values.size());
    std::vector<double> num(values.size());
    std::vector<QCollatorSortKey> keys;
    keys.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const QVariant &v = values[i];
        cat[i] = category(v);
        if (cat[i] == 1)
            fwNumberOf(v, num[i]);
        else if (cat[i] == 2)
            num[i] = double(GridFormat::toPlainDateTime(v).toMSecsSinceEpoch());
        // Other categories get the key of an empty text as a filler, so that keys[i] always
        // belongs to values[i].
        keys.push_back(collator().sortKey(cat[i] == 3 ? v.toString() : QString()));
    }
    // For the values "b", null, 10, 2 the categories are 3, 0, 1, 1, which gives the indices 1, 3,
    // 2, 0: null, 2, 10, "b". Equal values, and nulls among themselves, stay in order of
    // appearance.
    std::stable_sort(ids.begin(), ids.end(), [&](int a, int b) {
        if (cat[a] != cat[b])
            return cat[a] < cat[b];
        if (cat[a] == 1 || cat[a] == 2)
            return num[a] < num[b];
        return cat[a] == 3 && keys[a].compare(keys[b]) < 0;
    });
    // The whole list is turned round, categories included: in descending order texts come first
    // and nulls last.
    if (order == Qt::DescendingOrder)
        std::reverse(ids.begin(), ids.end());
    return ids;
}

QString pathKey(const QStringList &keys)
{
    // saveLayout splits the keys at this same character, so the two must change together.
    return keys.join(QChar(0x1F));
}

QString pathKey(const QVariantList &path)
{
    QStringList keys;
    keys.reserve(path.size());
    for (const QVariant &v : path)
        keys << gridKeyText(v);
    return pathKey(keys);
}

const char *areaName(PivotArea area)
{
    // These names are written to the stored layout and read back by areaOfName; a changed name
    // would make loadLayout reject texts saved earlier.
    switch (area) {
    case PivotArea::Row:
        return "row";
    case PivotArea::Column:
        return "column";
    case PivotArea::Data:
        return "data";
    case PivotArea::Filter:
        break;
    }
    return "filter";
}

bool areaOfName(const QString &name, PivotArea *area)
{
    for (PivotArea a : {PivotArea::Row, PivotArea::Column, PivotArea::Filter, PivotArea::Data})
        if (name == QLatin1String(areaName(a))) {
            *area = a;
            return true;
        }
    return false;
}

// A field with the state the engine keeps for it. `filterValues` holds the values as given, for
// the sheet and the stored layout, and `allowed` their keys, for testing rows; the two are always
// replaced together.
struct FieldState
{
    PivotField field;
    int order = 0; // place within the area
    QSet<QString> toggled; // values whose expansion differs from the field's
    bool filtered = false;
    QSet<QString> allowed;
    QVariantList filterValues;
};

// Nodes refer to one another by index. Node 0 is the root, which stands for the whole axis and
// keeps level and value at -1; elsewhere `value` is the number of a distinct value within its
// level. Children are listed in order of first appearance and sorted only when shown.
struct AxisNode
{
    int parent = -1;
    int level = -1;
    int value = -1;
    std::vector<int> children;
};

// One axis of the cube: its fields, the tree of their values and, per level, the distinct values.
struct Axis
{
    QList<int> fields;
    QList<int> columns;
    std::vector<AxisNode> nodes;
    // Finds a child from its parent node in the upper 32 bits and its value number in the lower
    // 32.
    QHash<quint64, int> childOf;
    std::vector<std::vector<QVariant>> values;
    // Per level, the number of a value by its key; `values` holds the value itself under that
    // number.
    std::vector<QHash<QString, int>> ids;
    // Per level, the place of each value number in the sort order. It is empty until buildCube has
    // read all rows.
    std::vector<std::vector<int>> rank;

    void reset(const QList<int> &f, const QList<int> &c)
    {
        fields = f;
        columns = c;
        // The root exists even on an axis without fields, so the grand total always has a node.
        nodes.assign(1, AxisNode());
        childOf.clear();
        values.assign(fields.size(), {});
        ids.assign(fields.size(), {});
        rank.clear();
    }

    // Walks a source row's values down the tree; `chain` gets the node of every level.
    void add(const QAbstractItemModel *model, int row, int *chain)
    {
        // `chain` needs one slot more than there are fields, as slot 0 is the root. For fields
        // region and city, the rows North/A and North/B give the chains 0,1,2 and 0,1,3: they
        // share the node of North.
        int node = 0;
        chain[0] = 0;
        for (int l = 0; l < fields.size(); ++l) {
            const QVariant v = model->index(row, columns.at(l)).data(Qt::EditRole);
            const QString key = gridKeyText(v);
            QHash<QString, int> &dict = ids[l];
            auto it = dict.constFind(key);
            int id;
            if (it == dict.constEnd()) {
                // The first value seen with a key stands for all later ones with that key.
                id = int(values[l].size());
                dict.insert(key, id);
                values[l].push_back(v);
            } else {
                id = it.value();
            }
            // The parent is part of the key, so the same city under two regions has one value
            // number but two nodes.
            const quint64 k = (quint64(quint32(node)) << 32) | quint32(id);
            auto c = childOf.constFind(k);
            int child;
            if (c == childOf.constEnd()) {
                child = int(nodes.size());
                AxisNode n;
                n.parent = node;
                n.level = l;
                n.value = id;
                nodes.push_back(n);
                // Adding a node may move the vector's storage, which is why the parent is reached
                // by index here and not through a reference taken earlier.
                nodes[node].children.push_back(child);
                childOf.insert(k, child);
            } else {
                child = c.value();
            }
            node = child;
            chain[l + 1] = node;
        }
    }

    QVariantList path(int node) const
    {
        QVariantList p;
        // Stops before the root, whose path is therefore empty.
        for (int n = node; n > 0; n = nodes[n].parent)
            p.prepend(values[nodes[n].level][nodes[n].value]);
        return p;
    }

    int ancestorAt(int node, int level) const
    {
        // Climbs until the wanted level and returns the node itself if it already stands there. A
        // node above that level, the root included, gives -1: a region has no ancestor at the city
        // level.
        int n = node;
        while (n > 0 && nodes[n].level > level)
            n = nodes[n].parent;
        return n > 0 && nodes[n].level == level ? n : -1;
    }
};

} // namespace

PivotArea pivotAreaOfColumnType(int pivotColumnType, PivotArea fallback)
{
    switch (pivotColumnType) {
    case 1:
        return PivotArea::Column;
    case 2:
        return PivotArea::Row;
    case 3:
        return PivotArea::Filter;
    case 4:
        return PivotArea::Data;
    default:
        return fallback;
    }
}

PivotField pivotFieldOfReportColumn(const QString &fieldName, const QString &caption, bool showInPivot,
                                    int pivotColumnType, bool number)
{
    PivotField f;
    f.fieldName = fieldName;
    f.caption = caption;
    f.visible = showInPivot;
    f.area = pivotAreaOfColumnType(pivotColumnType);
    if (number)
        f.format = QStringLiteral(",0.######");
    return f;
}

// Holds the settings (model, fields, groups, options) and two layers built from them. buildCube
// turns the source rows into the axis trees and the summed cells; items() flattens the trees into
// the shown rows and columns. Setters change settings and raise flags through invalidate, and
// ensureBuilt rebuilds what is stale when a getter or notify needs it. A field is known throughout
// by its index in `fields`.
struct PivotEngine::Private
{
    QAbstractItemModel *model = nullptr;
    QList<QMetaObject::Connection> connections;
    std::vector<FieldState> fields;
    QList<PivotGroup> groups;
    PivotOptions options;

    // A stale cube makes the items stale as well, since they refer to its nodes; stale items alone
    // leave the cube as it is.
    bool dataDirty = true;
    bool itemsDirty = true;
    // A queued notify is on its way, so no second one is posted.
    bool scheduled = false;
    // A changed() signal is still owed to the listeners.
    bool pending = false;

    Axis rows;
    Axis cols;
    QList<int> data;
    int sourceRows = 0; // rows that passed the filters
    // Numbers the crossings of a row node and a column node that have source rows. Cell i owns the
    // entries from i * D in `sums` and `counts`, where D is the number of data fields.
    QHash<quint64, int> cellIndex;
    std::vector<Decimal> sums;
    // How many numbers went into each sum; this tells an empty cell from one whose sum is zero.
    std::vector<int> counts;
    QList<PivotAxisItem> rowItems;
    QList<PivotAxisItem> colItems;

    int columnOf(int field) const
    {
        return model ? gridColumnOfField(model, fields[size_t(field)].field.fieldName) : -1;
    }

    QList<int> area(PivotArea a, bool withHidden) const
    {
        QList<int> list;
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].field.area == a && (withHidden || fields[i].field.visible))
                list << int(i);
        // Fields of equal order fall back to their index, because the sort is stable and the list
        // starts in index order.
        std::stable_sort(list.begin(), list.end(),
                         [this](int x, int y) { return fields[size_t(x)].order < fields[size_t(y)].order; });
        return list;
    }

    void renumber(PivotArea a)
    {
        // Hidden fields are numbered too, so a field that is shown again returns to its place.
        const QList<int> list = area(a, true);
        for (int i = 0; i < list.size(); ++i)
            fields[size_t(list.at(i))].order = i;
    }

    // The bound visible fields of an area with their source columns.
    void axisFields(PivotArea a, QList<int> *f, QList<int> *c) const
    {
        // A field whose column is not in the model is skipped in both lists, so they stay parallel
        // and the axis is built from the remaining fields.
        for (int i : area(a, false)) {
            const int col = columnOf(i);
            if (col >= 0) {
                *f << i;
                *c << col;
            }
        }
    }

    void buildCube()
    {
        QList<int> rf, rc, cf, cc, dc;
        axisFields(PivotArea::Row, &rf, &rc);
        axisFields(PivotArea::Column, &cf, &cc);
        data.clear();
        axisFields(PivotArea::Data, &data, &dc);
        // The axes are reset before the model is tested, so without a model they hold a bare root
        // and no stale nodes.
        rows.reset(rf, rc);
        cols.reset(cf, cc);
        cellIndex.clear();
        sums.clear();
        counts.clear();
        sourceRows = 0;
        if (!model)
            return;
        struct Filter
        {
            int column;
            const QSet<QString> *allowed;
        };
        std::vector<Filter> filters;
        // A filter works whatever area its field stands in, even when the field is hidden; without
        // a source column it has no effect.
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i].filtered) {
                const int col = columnOf(int(i));
                if (col >= 0)
                    filters.push_back(Filter{col, &fields[i].allowed});
            }
        const int n = model->rowCount();
        const int R = int(rf.size());
        const int C = int(cf.size());
        const int D = int(data.size());
        std::vector<int> rchain(size_t(R + 1)), cchain(size_t(C + 1));
        std::vector<Decimal> dec(static_cast<size_t>(D));
        std::vector<char> has(static_cast<size_t>(D));
        for (int r = 0; r < n; ++r) {
            bool pass = true;
            // A row must pass every filter; the first one that refuses it ends the test.
            for (const Filter &f : filters)
                if (!f.allowed->contains(gridKeyText(model->index(r, f.column).data(Qt::EditRole)))) {
                    pass = false;
                    break;
                }
            if (!pass)
                continue;
            ++sourceRows;
            rows.add(model, r, rchain.data());
            cols.add(model, r, cchain.data());
            // The numbers are read once per row here and then added to all the cells the row
            // belongs to.
            for (int k = 0; k < D; ++k)
                has[size_t(k)] = toDecimal(model->index(r, dc.at(k)).data(Qt::EditRole), &dec[size_t(k)]);
            // Each row is added at every level of both chains: with two row fields and one column
            // field that is 3 * 2 = 6 cells, from the innermost crossing to the grand total at
            // node 0 of both axes. Totals and collapsed values are thus read from the cube and
            // never summed again.
            for (int i = 0; i <= R; ++i)
                for (int j = 0; j <= C; ++j) {
                    const quint64 key = (quint64(quint32(rchain[size_t(i)])) << 32) | quint32(cchain[size_t(j)]);
                    auto it = cellIndex.constFind(key);
                    int idx;
                    if (it == cellIndex.constEnd()) {
                        // The next free number, taken before the insertion. `sums` and `counts`
                        // grow by one block of D entries in step, which keeps idx * D + k valid.
                        idx = int(cellIndex.size());
                        cellIndex.insert(key, idx);
                        sums.resize(sums.size() + size_t(D), 0);
                        counts.resize(counts.size() + size_t(D), 0);
                    } else {
                        idx = it.value();
                    }
                    for (int k = 0; k < D; ++k)
                        if (has[size_t(k)]) {
                            sums[size_t(idx * D + k)] += dec[size_t(k)];
                            ++counts[size_t(idx * D + k)];
                        }
                }
        }
        for (Axis *axis : {&rows, &cols}) {
            axis->rank.resize(axis->fields.size());
            for (int l = 0; l < axis->fields.size(); ++l) {
                const PivotField &f = fields[size_t(axis->fields.at(l))].field;
                // orderOf lists value numbers by place, and rank is the inverse. The order 2, 0, 1
                // gives value 2 rank 0, value 0 rank 1 and value 1 rank 2.
                const std::vector<int> order = orderOf(axis->values[size_t(l)], f.sortMode, f.sortOrder);
                std::vector<int> &rank = axis->rank[size_t(l)];
                rank.assign(order.size(), 0);
                for (size_t i = 0; i < order.size(); ++i)
                    rank[size_t(order[i])] = int(i);
            }
        }
    }

    bool expanded(int field, const QVariantList &path) const
    {
        const FieldState &s = fields[size_t(field)];
        // A listed path turns the field's own setting round: under an expanded field it is
        // collapsed, under a collapsed one expanded.
        return s.field.expanded != s.toggled.contains(pathKey(path));
    }

    // Appends the shown items under a node, depth first. An expanded value gets no item of its
    // own: with region North open over the cities A and B the result is A, B and then, with totals
    // on, a Total for North.
    void walk(const Axis &axis, int node, bool allExpanded, bool totals, QList<PivotAxisItem> &out) const
    {
        const int level = node == 0 ? 0 : axis.nodes[size_t(node)].level + 1;
        // A sorted copy; the tree itself keeps its order of appearance.
        std::vector<int> kids = axis.nodes[size_t(node)].children;
        const std::vector<int> &rank = axis.rank[size_t(level)];
        std::sort(kids.begin(), kids.end(), [&](int a, int b) {
            return rank[size_t(axis.nodes[size_t(a)].value)] < rank[size_t(axis.nodes[size_t(b)].value)];
        });
        const bool last = level + 1 == axis.fields.size();
        for (int k : kids) {
            PivotAxisItem item;
            item.kind = PivotAxisItem::Value;
            item.node = k;
            item.level = level;
            item.path = axis.path(k);
            if (last) {
                out << item;
                continue;
            }
            // Only values with a further level below them get here. A collapsed one is a plain
            // Value item, and its node already carries the sums of everything beneath it.
            item.expandable = true;
            item.expanded = allExpanded || expanded(axis.fields.at(level), item.path);
            if (!item.expanded) {
                out << item;
                continue;
            }
            walk(axis, k, allExpanded, totals, out);
            if (totals) {
                // The total shares the node and path of its value, so its cells are found like
                // those of the collapsed value.
                PivotAxisItem total = item;
                total.kind = PivotAxisItem::Total;
                total.expandable = false;
                out << total;
            }
        }
    }

    QList<PivotAxisItem> items(const Axis &axis, bool allExpanded, bool totals, bool grand) const
    {
        QList<PivotAxisItem> out;
        if (sourceRows == 0)
            return out;
        PivotAxisItem grandItem;
        grandItem.kind = PivotAxisItem::GrandTotal;
        // An axis without fields still gets one item, even with grand totals switched off, so that
        // the items of the other axis have something to cross: row fields alone give a single
        // column of sums.
        if (axis.fields.isEmpty()) {
            out << grandItem;
            return out;
        }
        walk(axis, 0, allExpanded, totals, out);
        if (grand)
            out << grandItem;
        return out;
    }

    int cell(int rowNode, int colNode) const
    {
        // Gives -1 for a crossing that no source row falls into.
        return cellIndex.value((quint64(quint32(rowNode)) << 32) | quint32(colNode), -1);
    }
};

PivotEngine::PivotEngine(QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
}

PivotEngine::~PivotEngine() = default;

void PivotEngine::setModel(QAbstractItemModel *model)
{
    // The old model's signals are cut first; otherwise it would go on making this engine stale
    // after being replaced.
    for (const QMetaObject::Connection &c : std::as_const(d->connections))
        disconnect(c);
    d->connections.clear();
    d->model = model;
    if (model) {
        auto rebuild = [this]() { invalidate(true, true); };
        d->connections << connect(model, &QAbstractItemModel::modelReset, this, rebuild)
                       << connect(model, &QAbstractItemModel::dataChanged, this, rebuild)
                       << connect(model, &QAbstractItemModel::rowsInserted, this, rebuild)
                       << connect(model, &QAbstractItemModel::rowsRemoved, this, rebuild)
                       << connect(model, &QAbstractItemModel::columnsInserted, this, rebuild)
                       << connect(model, &QAbstractItemModel::columnsRemoved, this, rebuild)
                       << connect(model, &QAbstractItemModel::layoutChanged, this, rebuild)
                       << connect(model, &QAbstractItemModel::headerDataChanged, this, rebuild)
                       << connect(model, &QObject::destroyed, this, [this]() {
                              // The pointer is a plain one, so it is cleared here before any later
                              // build could read the deleted model.
                              d->model = nullptr;
                              d->connections.clear();
                              invalidate(true, true);
                          });
    }
    invalidate(true, true);
}

QAbstractItemModel *PivotEngine::model() const
{
    return d->model;
}

int PivotEngine::addField(const PivotField &field)
{
    FieldState s;
    s.field = field;
    // A group number in the given field is ignored, as it would point into another list of groups;
    // addGroup sets it. The new field goes to the end of its area, hidden fields counted.
    s.field.group = -1;
    s.order = int(d->area(field.area, true).size());
    d->fields.push_back(s);
    invalidate(true, true);
    return int(d->fields.size()) - 1;
}

int PivotEngine::addField(const QString &fieldName, const QString &caption, PivotArea area, bool visible,
                          const QString &format)
{
    PivotField f;
    f.fieldName = fieldName;
    f.caption = caption;
    f.area = area;
    f.visible = visible;
    f.format = format;
    return addField(f);
}

void PivotEngine::clearFields()
{
    // Groups hold field indices, so they cannot outlive the fields.
    d->fields.clear();
    d->groups.clear();
    invalidate(true, true);
    Q_EMIT layoutChanged();
}

int PivotEngine::fieldCount() const
{
    return int(d->fields.size());
}

const PivotField &PivotEngine::field(int index) const
{
    // An index out of range throws. The reference holds until fields are added or cleared.
    return d->fields.at(size_t(index)).field;
}

int PivotEngine::fieldOf(const QString &fieldName) const
{
    for (size_t i = 0; i < d->fields.size(); ++i)
        if (d->fields[i].field.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

bool PivotEngine::isBound(int field) const
{
    return d->columnOf(field) >= 0;
}

void PivotEngine::setCaption(int field, const QString &caption)
{
    if (d->fields.at(size_t(field)).field.caption == caption)
        return;
    d->fields[size_t(field)].field.caption = caption;
    // Nothing is built from a caption, so the cube and the items stay and listeners are merely
    // told to show it anew.
    invalidate(false, false);
    Q_EMIT layoutChanged();
}

void PivotEngine::setVisible(int field, bool visible)
{
    if (d->fields.at(size_t(field)).field.visible == visible)
        return;
    d->fields[size_t(field)].field.visible = visible;
    invalidate(true, true);
    Q_EMIT layoutChanged();
}

void PivotEngine::setArea(int field, PivotArea area, int place)
{
    // A field of a group takes the whole group along, in the group's own order.
    QList<int> moving{field};
    const int group = d->fields.at(size_t(field)).field.group;
    if (group >= 0)
        moving = d->groups.at(group).fields;
    const PivotArea from = d->fields[size_t(field)].field.area;
    QList<int> target = d->area(area, true);
    int at = place < 0 ? int(target.size()) : place;
    // the place counts among the area's other fields
    for (int m : std::as_const(moving)) {
        const int i = int(target.indexOf(m));
        if (i >= 0)
            target.removeAt(i);
    }
    // The limit applies after the moved fields are taken out. In the area A, B, C, moving A to
    // place 2 leaves B, C and inserts at 2, which gives B, C, A. A negative place ends up last in
    // the same way.
    at = std::clamp(at, 0, int(target.size()));
    for (int k = 0; k < moving.size(); ++k) {
        target.insert(at + k, moving.at(k));
        d->fields[size_t(moving.at(k))].field.area = area;
    }
    for (int i = 0; i < target.size(); ++i)
        d->fields[size_t(target.at(i))].order = i;
    // Closes the gap the moved fields leave in their old area; within one area it changes nothing.
    d->renumber(from);
    invalidate(true, true);
    Q_EMIT layoutChanged();
}

QList<int> PivotEngine::areaFields(PivotArea area, bool withHidden) const
{
    return d->area(area, withHidden);
}

int PivotEngine::areaIndex(int field) const
{
    return int(d->area(d->fields.at(size_t(field)).field.area, true).indexOf(field));
}

void PivotEngine::setFormat(int field, const QString &format)
{
    d->fields[size_t(field)].field.format = format;
    invalidate(false, false);
}

void PivotEngine::setSortMode(int field, PivotSortMode mode)
{
    d->fields[size_t(field)].field.sortMode = mode;
    // The ranks come from buildCube, so a new sort needs the cube built again and not just the
    // items.
    invalidate(true, true);
    Q_EMIT layoutChanged();
}

void PivotEngine::setSortOrder(int field, Qt::SortOrder order)
{
    d->fields[size_t(field)].field.sortOrder = order;
    invalidate(true, true);
    Q_EMIT layoutChanged();
}

void PivotEngine::setWidth(int field, int width)
{
    if (d->fields.at(size_t(field)).field.width == width)
        return;
    // Narrower columns than 8 are not kept; loadLayout applies the same limit.
    d->fields[size_t(field)].field.width = std::max(8, width);
    invalidate(false, false);
    Q_EMIT layoutChanged();
}

int PivotEngine::addGroup(const QString &caption, const QList<int> &fields)
{
    PivotGroup g;
    g.caption = caption;
    g.fields = fields;
    const int index = int(d->groups.size());
    d->groups << g;
    // An empty group is kept, since its index is returned, but there is nothing to move.
    if (fields.isEmpty())
        return index;
    for (int f : fields)
        d->fields[size_t(f)].field.group = index;
    // the group's fields stand together where its first field stands
    const int first = fields.first();
    // Every member already carries the group number, so this call gathers them all behind the
    // first field, even those from other areas.
    setArea(first, d->fields[size_t(first)].field.area, areaIndex(first));
    return index;
}

QList<PivotGroup> PivotEngine::groups() const
{
    return d->groups;
}

void PivotEngine::setFilter(int field, const QVariantList &values)
{
    FieldState &s = d->fields[size_t(field)];
    // An empty list means no filter, not a filter that refuses every row; clearFilter relies on
    // this.
    s.filtered = !values.isEmpty();
    s.filterValues = values;
    s.allowed.clear();
    for (const QVariant &v : values)
        s.allowed.insert(gridKeyText(v));
    invalidate(true, true);
    Q_EMIT layoutChanged();
}

void PivotEngine::clearFilter(int field)
{
    setFilter(field, {});
}

bool PivotEngine::isFiltered(int field) const
{
    return d->fields.at(size_t(field)).filtered;
}

QVariantList PivotEngine::filterValues(int field) const
{
    return d->fields.at(size_t(field)).filterValues;
}

QVariantList PivotEngine::fieldValues(int field) const
{
    QVariantList out;
    const int col = d->columnOf(field);
    // A column is found only when there is a model, so the model needs no test of its own below.
    if (col < 0)
        return out;
    std::vector<QVariant> values;
    QSet<QString> seen;
    // All source rows are read, without the filters, so values that are filtered out at present
    // are listed too.
    const int n = d->model->rowCount();
    for (int r = 0; r < n; ++r) {
        const QVariant v = d->model->index(r, col).data(Qt::EditRole);
        const QString key = gridKeyText(v);
        if (!seen.contains(key)) {
            seen.insert(key);
            values.push_back(v);
        }
    }
    const PivotField &f = d->fields[size_t(field)].field;
    for (int i : orderOf(values, f.sortMode, f.sortOrder))
        out << values[size_t(i)];
    return out;
}

void PivotEngine::setValueExpanded(int field, const QVariantList &path, bool expanded)
{
    FieldState &s = d->fields[size_t(field)];
    const QString key = pathKey(path);
    // Only differences from the field's setting are stored. Expanding a value of a collapsed field
    // adds its path, and collapsing it again removes the path.
    if (expanded == s.field.expanded)
        s.toggled.remove(key);
    else
        s.toggled.insert(key);
    invalidate(false, true);
    Q_EMIT layoutChanged();
}

bool PivotEngine::isValueExpanded(int field, const QVariantList &path) const
{
    return d->expanded(field, path);
}

void PivotEngine::setFieldExpanded(int field, bool expanded)
{
    FieldState &s = d->fields[size_t(field)];
    s.field.expanded = expanded;
    // Has to be emptied with the new setting: the paths left in it would now mean the opposite.
    s.toggled.clear();
    invalidate(false, true);
    Q_EMIT layoutChanged();
}

void PivotEngine::expandAll()
{
    for (FieldState &s : d->fields) {
        s.field.expanded = true;
        s.toggled.clear();
    }
    invalidate(false, true);
    Q_EMIT layoutChanged();
}

void PivotEngine::collapseAll()
{
    for (FieldState &s : d->fields) {
        s.field.expanded = false;
        s.toggled.clear();
    }
    invalidate(false, true);
    Q_EMIT layoutChanged();
}

PivotOptions PivotEngine::options() const
{
    return d->options;
}

void PivotEngine::setOptions(const PivotOptions &options)
{
    d->options = options;
    invalidate(false, true);
    Q_EMIT layoutChanged();
}

QList<PivotAxisItem> PivotEngine::rowItems() const
{
    // Builds on demand, so a caller gets the present state even before the queued changed() signal
    // arrives.
    ensureBuilt();
    return d->rowItems;
}

QList<PivotAxisItem> PivotEngine::columnItems() const
{
    ensureBuilt();
    return d->colItems;
}

QList<int> PivotEngine::dataFields() const
{
    ensureBuilt();
    return d->data;
}

QVariant PivotEngine::cellValue(int rowItem, int columnItem, int dataIndex) const
{
    ensureBuilt();
    if (rowItem < 0 || rowItem >= d->rowItems.size() || columnItem < 0 || columnItem >= d->colItems.size()
        || dataIndex < 0 || dataIndex >= d->data.size())
        return QVariant();
    const int idx = d->cell(d->rowItems.at(rowItem).node, d->colItems.at(columnItem).node);
    const size_t at = size_t(idx * int(d->data.size()) + dataIndex);
    // For a crossing without rows `at` is not a usable index; testing idx first keeps it from
    // being used. A zero count gives an empty value, and a zero sum of real numbers gives 0.
    if (idx < 0 || d->counts[at] == 0)
        return QVariant();
    return toDouble(d->sums[at]);
}

QString PivotEngine::cellText(int rowItem, int columnItem, int dataIndex) const
{
    const QVariant v = cellValue(rowItem, columnItem, dataIndex);
    if (!v.isValid())
        return QString();
    return GridFormat::formatFloat(v.toDouble(), field(d->data.at(dataIndex)).format);
}

QString PivotEngine::valueText(int field, const QVariant &value) const
{
    const QString &format = this->field(field).format;
    switch (category(value)) {
    case 0:
        return QString();
    case 1: {
        double number = 0;
        fwNumberOf(value, number);
        return GridFormat::formatFloat(number, format);
    }
    case 2:
        // A QDate, or a date and time without a format, is shown as a date; with a format a
        // QDateTime or QTime is shown as a date and time.
        return value.typeId() == QMetaType::QDate || format.isEmpty()
                   ? GridFormat::displayText(GridColumnKind::Date, value, format)
                   : GridFormat::displayText(GridColumnKind::DateTime, value, format);
    default:
        return value.toString();
    }
}

QString PivotEngine::itemText(const PivotAxisItem &item, PivotArea axis) const
{
    // Returned before the field is looked up, because a grand total belongs to no field.
    if (item.kind == PivotAxisItem::GrandTotal)
        return QStringLiteral("Общий итог");
    // The axis is read as last built, so the item should come from the present rowItems or
    // columnItems.
    const Axis &a = axis == PivotArea::Column ? d->cols : d->rows;
    const QString value = valueText(a.fields.at(item.level), item.path.value(item.level));
    return item.kind == PivotAxisItem::Total ? value + QStringLiteral(" Итог") : value;
}

PivotSheet PivotEngine::sheet(const PivotSheetOptions &o) const
{
    ensureBuilt();
    PivotSheet s;
    // With allExpanded the items are walked afresh for this sheet alone; the stored ones and the
    // user's expansion stay as they are.
    const QList<PivotAxisItem> rowItems =
        o.allExpanded ? d->items(d->rows, true, d->options.showRowTotals, d->options.showRowGrandTotals) : d->rowItems;
    const QList<PivotAxisItem> colItems =
        o.allExpanded ? d->items(d->cols, true, d->options.showColumnTotals, d->options.showColumnGrandTotals)
                      : d->colItems;
    const int R = int(d->rows.fields.size());
    const int C = int(d->cols.fields.size());
    const int D = int(d->data.size());
    // Each column item takes at least one sheet column, so a pivot without data fields still shows
    // its headers over blank cells.
    const int per = std::max(1, D);
    s.rowHeaderColumns = std::max(1, R);
    s.columnCount = s.rowHeaderColumns + int(colItems.size()) * per;
    const int dataStart = s.rowHeaderColumns;

    // widths: row fields, then data columns as wide as their data field and the column fields
    int columnFieldWidth = 0;
    for (int f : d->cols.fields)
        columnFieldWidth = std::max(columnFieldWidth, field(f).width);
    for (int l = 0; l < s.rowHeaderColumns; ++l)
        s.widths << (l < R ? field(d->rows.fields.at(l)).width : 100);
    for (const PivotAxisItem &c : colItems)
        for (int k = 0; k < per; ++k) {
            int w = std::max(columnFieldWidth, k < D ? field(d->data.at(k)).width : 100);
            // The set width is meant for the grand total beside other columns; when there are no
            // column fields it is the only column and keeps the data field's width.
            if (c.kind == PivotAxisItem::GrandTotal && d->options.grandTotalWidth > 0 && C > 0)
                w = d->options.grandTotalWidth;
            s.widths << w;
        }

    if (o.filterHeaders) {
        QStringList parts;
        for (int f : d->area(PivotArea::Filter, false)) {
            QString t = field(f).caption;
            // A filtered field lists its values after the caption and others show the caption
            // alone, for example "Region: North, South; Year".
            if (isFiltered(f)) {
                QStringList values;
                for (const QVariant &v : filterValues(f))
                    values << valueText(f, v);
                t += QStringLiteral(": ") + values.join(QStringLiteral(", "));
            }
            parts << t;
        }
        if (!parts.isEmpty()) {
            PivotSheetLine line;
            line.kind = PivotSheetLine::Filters;
            PivotCell c;
            c.kind = PivotCell::Caption;
            c.text = parts.join(QStringLiteral("; "));
            c.span = s.columnCount;
            line.cells << c;
            s.lines << line;
        }
    }
    if ((o.columnHeaders && C > 0) || (o.dataHeaders && D > 0)) {
        PivotSheetLine line;
        line.kind = PivotSheetLine::FieldHeaders;
        PivotCell corner;
        corner.span = s.rowHeaderColumns;
        if (o.dataHeaders && D > 0) {
            QStringList captions;
            for (int f : d->data)
                captions << field(f).caption;
            corner.kind = PivotCell::Caption;
            corner.text = captions.join(QStringLiteral(", "));
        }
        line.cells << corner;
        if (o.columnHeaders)
            for (int l = 0; l < C && dataStart + l < s.columnCount; ++l) {
                PivotCell c;
                c.kind = PivotCell::Caption;
                c.field = d->cols.fields.at(l);
                c.text = field(c.field).caption;
                if (l == C - 1 || dataStart + l + 1 == s.columnCount)
                    c.span = s.columnCount - dataStart - l;
                line.cells << c;
            }
        s.lines << line;
    }

    // column header lines: one per column field, then the data captions when several stand side by side
    const int valueLines = C;
    // One data field under column fields needs no caption line of its own. Two data fields add
    // one, and without column fields the captions are the only column header.
    const bool dataLine = C == 0 || D > 1;
    const int headerLines = valueLines + (dataLine ? 1 : 0);
    for (int l = 0; l < headerLines; ++l) {
        PivotSheetLine line;
        line.kind = PivotSheetLine::ColumnHeader;
        line.level = l;
        // The lowest header line names the row fields right above their values; the lines over it
        // have one blank corner cell.
        if (l == headerLines - 1 && o.rowHeaders && R > 0) {
            for (int k = 0; k < R; ++k) {
                PivotCell c;
                c.kind = PivotCell::Caption;
                c.field = d->rows.fields.at(k);
                c.text = field(c.field).caption;
                line.cells << c;
            }
        } else {
            PivotCell corner;
            corner.span = s.rowHeaderColumns;
            line.cells << corner;
        }
        if (l < valueLines) {
            int j = 0;
            // Each pass makes one header cell and steps over all the items it covers, so the spans
            // of a line add up to the full width.
            while (j < colItems.size()) {
                const PivotAxisItem &it = colItems.at(j);
                PivotCell c;
                c.item = j;
                int key = -2; // what the cell stands for at this line, to join its neighbours
                if (it.kind == PivotAxisItem::GrandTotal) {
                    if (l == 0) {
                        c.kind = PivotCell::ColumnValue;
                        c.text = itemText(it, PivotArea::Column);
                        c.total = true;
                    }
                } else if (it.kind == PivotAxisItem::Total) {
                    // A total has its text on the line of its own level, joins its parent's cell
                    // on the lines above and stays blank below.
                    if (l == it.level) {
                        c.kind = PivotCell::ColumnValue;
                        c.text = itemText(it, PivotArea::Column);
                        c.field = d->cols.fields.at(l);
                        c.total = true;
                    } else if (l < it.level) {
                        key = d->cols.ancestorAt(it.node, l);
                    }
                } else if (l <= it.level) {
                    key = d->cols.ancestorAt(it.node, l);
                }
                int n = 1;
                if (key >= 0) {
                    while (j + n < colItems.size()) {
                        const PivotAxisItem &next = colItems.at(j + n);
                        if (next.kind == PivotAxisItem::GrandTotal
                            || (next.kind == PivotAxisItem::Total ? l >= next.level : l > next.level)
                            || d->cols.ancestorAt(next.node, l) != key)
                            break;
                        ++n;
                    }
                    const int f = d->cols.fields.at(l);
                    const QVariantList path = d->cols.path(key);
                    c.kind = PivotCell::ColumnValue;
                    c.field = f;
                    c.text = valueText(f, path.value(l));
                    c.expandable = l + 1 < C;
                    // The value is open when the item under it lies on a deeper level; a collapsed
                    // value is itself the item at level l.
                    c.expanded = c.expandable && (it.kind != PivotAxisItem::Value || it.level > l);
                }
                // Spans count sheet columns and not items, so two items over two data fields give
                // 4.
                c.span = n * per;
                line.cells << c;
                j += n;
            }
        } else {
            for (int j = 0; j < colItems.size(); ++j)
                for (int k = 0; k < per; ++k) {
                    PivotCell c;
                    c.kind = PivotCell::Caption;
                    c.item = j;
                    if (k < D) {
                        c.field = d->data.at(k);
                        c.text = field(c.field).caption;
                    }
                    line.cells << c;
                }
        }
        s.lines << line;
    }
    // The filter and field header lines are counted as well; the body begins at this line.
    s.headerLines = int(s.lines.size());

    // body lines
    for (int i = 0; i < rowItems.size(); ++i) {
        const PivotAxisItem &it = rowItems.at(i);
        const PivotAxisItem *prev = i > 0 ? &rowItems.at(i - 1) : nullptr;
        PivotSheetLine line;
        line.rowItem = i;
        line.level = it.level;
        line.kind = it.kind == PivotAxisItem::Value   ? PivotSheetLine::Body
                    : it.kind == PivotAxisItem::Total ? PivotSheetLine::Total
                                                      : PivotSheetLine::GrandTotal;
        if (it.kind == PivotAxisItem::GrandTotal) {
            PivotCell c;
            c.kind = PivotCell::RowValue;
            c.text = itemText(it, PivotArea::Row);
            c.total = true;
            c.item = i;
            c.span = s.rowHeaderColumns;
            line.cells << c;
        } else {
            // A total writes the values above its own level here; its own text goes into the cell
            // that fills the remaining header columns.
            const int shownTo = it.kind == PivotAxisItem::Total ? it.level - 1 : it.level;
            for (int l = 0; l <= shownTo; ++l) {
                PivotCell c;
                c.item = i;
                const int anc = d->rows.ancestorAt(it.node, l);
                // A value is written on the first line of its run and left blank on the next ones:
                // "North", "A", then blank, "B". A total at this level or above ends the run, so
                // the line after it writes its values again.
                const bool first = !prev || prev->kind == PivotAxisItem::GrandTotal
                                   || (prev->kind == PivotAxisItem::Total && prev->level <= l)
                                   || d->rows.ancestorAt(prev->node, l) != anc;
                if (first) {
                    c.kind = PivotCell::RowValue;
                    c.field = d->rows.fields.at(l);
                    c.text = valueText(c.field, it.path.value(l));
                    c.expandable = l + 1 < R;
                    c.expanded = c.expandable && l < it.level;
                }
                line.cells << c;
            }
            PivotCell rest;
            rest.item = i;
            if (it.kind == PivotAxisItem::Total) {
                rest.kind = PivotCell::RowValue;
                rest.text = itemText(it, PivotArea::Row);
                rest.total = true;
                rest.field = d->rows.fields.at(it.level);
            }
            // Fills up the header columns: a value collapsed at level 0 of three row fields has
            // one cell, so this one spans the other two.
            rest.span = s.rowHeaderColumns - int(line.cells.size());
            if (rest.span > 0)
                line.cells << rest;
        }
        for (int j = 0; j < colItems.size(); ++j) {
            const int idx = d->cell(it.node, colItems.at(j).node);
            for (int k = 0; k < per; ++k) {
                PivotCell c;
                c.kind = PivotCell::Data;
                c.item = j;
                c.rowItem = i;
                c.total = it.kind != PivotAxisItem::Value || colItems.at(j).kind != PivotAxisItem::Value;
                if (k < D) {
                    c.field = d->data.at(k);
                    c.format = field(c.field).format;
                    // Only used once idx is known to be valid; a crossing without rows keeps an
                    // empty data cell with its format.
                    const size_t at = size_t(idx * D + k);
                    if (idx >= 0 && d->counts[at] > 0) {
                        const double v = toDouble(d->sums[at]);
                        c.value = v;
                        c.text = GridFormat::formatFloat(v, c.format);
                    }
                }
                line.cells << c;
            }
        }
        s.lines << line;
    }
    return s;
}

GridExportTable PivotEngine::exportTable(const PivotSheetOptions &options, const QString &title) const
{
    PivotSheetOptions o = options;
    // An export always shows all levels, whatever is collapsed on the screen.
    o.allExpanded = true;
    const PivotSheet s = sheet(o);
    GridExportTable t;
    t.title = title;
    t.widths << s.widths;
    for (const PivotSheetLine &line : s.lines) {
        GridExportRow row;
        switch (line.kind) {
        case PivotSheetLine::Filters:
        case PivotSheetLine::FieldHeaders:
            row.kind = GridExportRow::Band;
            break;
        case PivotSheetLine::ColumnHeader:
            row.kind = GridExportRow::Header;
            break;
        case PivotSheetLine::Body:
            row.kind = GridExportRow::Data;
            break;
        case PivotSheetLine::Total:
            row.kind = GridExportRow::GroupFooter;
            row.level = std::max(0, line.level);
            break;
        case PivotSheetLine::GrandTotal:
            row.kind = GridExportRow::Footer;
            break;
        }
        for (const PivotCell &c : line.cells) {
            GridExportCell cell;
            cell.text = c.text;
            cell.span = c.span;
            // Data cells pass on the number and its format besides the text; header cells have the
            // text alone.
            if (c.kind == PivotCell::Data) {
                cell.value = c.value;
                cell.format = c.format;
                cell.alignment = Qt::AlignRight | Qt::AlignVCenter;
            }
            cell.style.bold = c.total && c.kind != PivotCell::Data;
            row.cells << cell;
        }
        t.rows << row;
    }
    return t;
}

QString PivotEngine::saveLayout() const
{
    QJsonArray fields;
    for (const FieldState &s : d->fields) {
        const PivotField &f = s.field;
        QJsonObject o;
        o.insert(QStringLiteral("field"), f.fieldName);
        o.insert(QStringLiteral("caption"), f.caption);
        o.insert(QStringLiteral("area"), QLatin1String(areaName(f.area)));
        o.insert(QStringLiteral("index"), s.order);
        o.insert(QStringLiteral("visible"), f.visible);
        o.insert(QStringLiteral("width"), f.width);
        // Mode and direction share one word, so the direction of a field with sorting off is not
        // stored.
        o.insert(QStringLiteral("sort"), f.sortMode == PivotSortMode::None            ? QStringLiteral("none")
                                         : f.sortOrder == Qt::DescendingOrder ? QStringLiteral("desc")
                                                                              : QStringLiteral("asc"));
        o.insert(QStringLiteral("expanded"), f.expanded);
        QJsonArray toggled;
        QStringList keys(s.toggled.begin(), s.toggled.end());
        // A set has no fixed order; sorting the keys makes the same state always give the same
        // text.
        keys.sort();
        for (const QString &k : std::as_const(keys))
            toggled.append(QJsonArray::fromStringList(k.split(QChar(0x1F))));
        o.insert(QStringLiteral("toggled"), toggled);
        // Written only for a filtered field; loadLayout reads a missing entry as no filter.
        if (s.filtered) {
            QJsonArray values;
            for (const QVariant &v : s.filterValues)
                values.append(QJsonValue::fromVariant(v));
            o.insert(QStringLiteral("filter"), values);
        }
        fields.append(o);
    }
    QJsonObject root;
    // loadLayout accepts a text only with this number.
    root.insert(QStringLiteral("pivot"), 1);
    root.insert(QStringLiteral("fields"), fields);
    root.insert(QStringLiteral("grandTotalWidth"), d->options.grandTotalWidth);
    return QString::fromUtf8(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

bool PivotEngine::loadLayout(const QString &text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("pivot")).toInt() != 1 || !root.value(QStringLiteral("fields")).isArray())
        return false;
    // every entry is checked before anything changes: a damaged text leaves the layout as it was
    struct Entry
    {
        int field;
        PivotArea area;
        QJsonObject o;
    };
    QList<Entry> entries;
    for (const QJsonValue &v : root.value(QStringLiteral("fields")).toArray()) {
        if (!v.isObject())
            return false;
        const QJsonObject o = v.toObject();
        PivotArea area;
        if (!o.value(QStringLiteral("field")).isString() || !areaOfName(o.value(QStringLiteral("area")).toString(), &area))
            return false;
        // Fields unknown to this engine are skipped without failing the load, and engine fields
        // missing from the text keep their settings.
        const int f = fieldOf(o.value(QStringLiteral("field")).toString());
        if (f >= 0)
            entries << Entry{f, area, o};
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return a.o.value(QStringLiteral("index")).toInt() < b.o.value(QStringLiteral("index")).toInt();
    });
    for (const Entry &e : std::as_const(entries)) {
        FieldState &s = d->fields[size_t(e.field)];
        PivotField &f = s.field;
        f.area = e.area;
        // Here and below a missing entry leaves the field's present setting; the toggled values
        // and the filter are the exception and are replaced outright.
        s.order = e.o.value(QStringLiteral("index")).toInt(s.order);
        f.visible = e.o.value(QStringLiteral("visible")).toBool(f.visible);
        f.caption = e.o.value(QStringLiteral("caption")).toString(f.caption);
        f.width = std::max(8, e.o.value(QStringLiteral("width")).toInt(f.width));
        const QString sort = e.o.value(QStringLiteral("sort")).toString();
        if (sort == QLatin1String("none")) {
            f.sortMode = PivotSortMode::None;
        } else if (!sort.isEmpty()) {
            f.sortMode = PivotSortMode::Value;
            f.sortOrder = sort == QLatin1String("desc") ? Qt::DescendingOrder : Qt::AscendingOrder;
        }
        f.expanded = e.o.value(QStringLiteral("expanded")).toBool(f.expanded);
        s.toggled.clear();
        for (const QJsonValue &t : e.o.value(QStringLiteral("toggled")).toArray()) {
            QStringList keys;
            for (const QJsonValue &k : t.toArray())
                keys << k.toString();
            s.toggled.insert(pathKey(keys));
        }
        s.filtered = false;
        s.filterValues.clear();
        s.allowed.clear();
        if (e.o.value(QStringLiteral("filter")).isArray()) {
            for (const QJsonValue &fv : e.o.value(QStringLiteral("filter")).toArray()) {
                s.filterValues << fv.toVariant();
                s.allowed.insert(gridKeyText(fv.toVariant()));
            }
            s.filtered = !s.filterValues.isEmpty();
        }
    }
    // Fields the text did not name keep their old order numbers, which may collide with loaded
    // ones. Renumbering makes each area count 0, 1, 2 again, with ties settled by field index.
    for (PivotArea a : {PivotArea::Row, PivotArea::Column, PivotArea::Filter, PivotArea::Data})
        d->renumber(a);
    d->options.grandTotalWidth = root.value(QStringLiteral("grandTotalWidth")).toInt(d->options.grandTotalWidth);
    invalidate(true, true);
    Q_EMIT layoutChanged();
    return true;
}

void PivotEngine::refresh()
{
    // Reports at once instead of waiting for the event loop. If a queued call is still due, it
    // finds nothing pending and stays silent.
    d->pending = true;
    notify();
}

void PivotEngine::invalidate(bool data, bool layout)
{
    // The flags add up until the next build, so a small change after a large one cannot cancel the
    // rebuild.
    d->dataDirty = d->dataDirty || data;
    d->itemsDirty = d->itemsDirty || layout || data;
    d->pending = true;
    // Several changes in a row share one queued call: three setters give a single changed().
    if (d->scheduled)
        return;
    d->scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this]() {
            // Cleared before notify, so that a change made by a listener of changed() can schedule
            // the next call.
            d->scheduled = false;
            notify();
        },
        Qt::QueuedConnection);
}

void PivotEngine::ensureBuilt() const
{
    // The cube comes first, because the items are made of its nodes. Callable from const getters,
    // as what it fills lies behind the `d` pointer.
    if (d->dataDirty) {
        d->buildCube();
        d->dataDirty = false;
        d->itemsDirty = true;
    }
    if (d->itemsDirty) {
        d->rowItems = d->items(d->rows, false, d->options.showRowTotals, d->options.showRowGrandTotals);
        d->colItems = d->items(d->cols, false, d->options.showColumnTotals, d->options.showColumnGrandTotals);
        d->itemsDirty = false;
    }
}

void PivotEngine::notify()
{
    if (!d->pending)
        return;
    // Cleared before the signal, so a change made by a listener stays pending and is reported in
    // turn.
    d->pending = false;
    ensureBuilt();
    Q_EMIT changed();
}
