// The column-file dataset over a session query.
#include "sd_query_model.h"

#include "sd_query.h"

#include <QDate>
#include <QDateTime>

#include <vector>

// Copies the rows of a query into memory and serves them as a read-only Qt table with a current
// row. Open and Requery both end in readAll, which walks the query from where it stands to its
// end, so later reads go to the copy and not to the query. Look-ups by name and the cells of the
// item model come down to Value(row, field), which answers an invalid QVariant outside the rows or
// fields. SetCurrentRow clamps the row and emits AfterScroll; First, Prior, Last and Locate move
// through it. The query is not owned and must still exist when Open or Requery runs.
struct TSDQueryModel::Private
{
    TSDQuery *query = nullptr;
    QStringList fields;
    std::vector<QList<QVariant>> rows;
    int current = -1;
    bool active = false;
};

TSDQueryModel::TSDQueryModel(QObject *parent)
    : QAbstractTableModel(parent)
    , d(std::make_unique<Private>())
{
}

TSDQueryModel::~TSDQueryModel() = default;

void TSDQueryModel::SetQuery(TSDQuery *query)
{
    d->query = query;
}

TSDQuery *TSDQueryModel::Query() const
{
    return d->query;
}

void TSDQueryModel::Open()
{
    if (!d->query)
        return;
    // An active query is not run again: its rows are taken from the one it stands on now.
    if (!d->query->Active())
        d->query->Open();
    readAll(d->query);
}

void TSDQueryModel::Open(TSDQuery *query)
{
    SetQuery(query);
    Open();
}

void TSDQueryModel::Requery()
{
    if (!d->query)
        return;
    // Both are closed before the statement runs, so when it raises, the model is left empty and
    // inactive instead of showing the old rows.
    d->query->Close();
    Close();
    d->query->Open();
    readAll(d->query);
}

void TSDQueryModel::readAll(TSDQuery *query)
{
    // The reset brackets the whole rebuild, so that attached views drop their indexes before
    // fields and rows change.
    beginResetModel();
    d->rows.clear();
    d->fields.clear();
    d->current = -1;
    d->active = false;
    const int n = query->FieldCount();
    for (int i = 0; i < n; ++i)
        d->fields << query->FieldName(i);
    // The count is -1 when the driver does not know it; the vector then grows as rows arrive.
    const int expected = query->RecordCount();
    if (expected > 0)
        d->rows.reserve(size_t(expected));
    while (!query->Eof()) {
        QList<QVariant> row;
        row.reserve(n);
        for (int i = 0; i < n; ++i)
            row << query->FieldValue(i);
        d->rows.push_back(std::move(row));
        query->Next();
    }
    d->active = true;
    d->current = d->rows.empty() ? -1 : 0;
    // The reset ends before the signals, so their handlers see the finished model. AfterScroll is
    // sent for an empty result too, with -1.
    endResetModel();
    Q_EMIT AfterOpen();
    Q_EMIT AfterScroll(d->current);
}

void TSDQueryModel::Close()
{
    // The field names are kept, so columnCount and the headers stay as they were while the rows
    // go.
    beginResetModel();
    d->rows.clear();
    d->current = -1;
    d->active = false;
    endResetModel();
}

bool TSDQueryModel::Active() const
{
    return d->active;
}

int TSDQueryModel::RecordCount() const
{
    return int(d->rows.size());
}

int TSDQueryModel::FieldCount() const
{
    return int(d->fields.size());
}

QStringList TSDQueryModel::FieldNames() const
{
    return d->fields;
}

int TSDQueryModel::FieldIndex(const QString &name) const
{
    for (int i = 0; i < d->fields.size(); ++i)
        if (d->fields.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant TSDQueryModel::Value(int row, int field) const
{
    if (row < 0 || row >= RecordCount() || field < 0 || field >= FieldCount())
        return QVariant();
    return d->rows[size_t(row)].at(field);
}

QVariant TSDQueryModel::Value(int row, const QString &field) const
{
    return Value(row, FieldIndex(field));
}

QVariant TSDQueryModel::FieldByName(const QString &field) const
{
    return Value(d->current, field);
}

int TSDQueryModel::CurrentRow() const
{
    return d->current;
}

// With five rows, 9 becomes 4 and -3 becomes 0; without rows the result is -1.
void TSDQueryModel::SetCurrentRow(int row)
{
    if (d->rows.empty())
        row = -1;
    else
        row = qBound(0, row, RecordCount() - 1);
    if (row == d->current)
        return;
    d->current = row;
    Q_EMIT AfterScroll(row);
}

bool TSDQueryModel::Eof() const
{
    return d->rows.empty() || d->current >= RecordCount();
}

void TSDQueryModel::First()
{
    SetCurrentRow(0);
}

void TSDQueryModel::Next()
{
    // past the last row the dataset stands at its end
    if (d->current >= 0 && d->current == RecordCount() - 1) {
        // Set directly, because SetCurrentRow would clamp it back to the last row. From here Eof
        // is true, FieldByName gives an invalid value and Prior returns to the last row.
        d->current = RecordCount();
        return;
    }
    SetCurrentRow(d->current + 1);
}

void TSDQueryModel::Prior()
{
    SetCurrentRow(d->current - 1);
}

void TSDQueryModel::Last()
{
    SetCurrentRow(RecordCount() - 1);
}

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

bool sameValue(const QVariant &cell, const QVariant &value, bool caseInsensitive)
{
    // A null cell equals a null value and nothing else, so Locate can search for empty fields.
    if (cell.isNull() || !cell.isValid())
        return value.isNull() || !value.isValid();
    // One numeric side is enough: a cell of 12 matches the text "12.0", while "abc" fails to
    // convert and is no match.
    if (isNumber(cell) || isNumber(value)) {
        bool okA = false, okB = false;
        const double a = cell.toDouble(&okA);
        const double b = value.toDouble(&okB);
        return okA && okB && a == b;
    }
    // A plain date counts as the start of its day here, so it does not match a later time of that
    // day.
    if (cell.typeId() == QMetaType::QDate || cell.typeId() == QMetaType::QDateTime)
        return cell.toDateTime() == value.toDateTime();
    return cell.toString().compare(value.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

} // namespace

bool TSDQueryModel::Locate(const QString &field, const QVariant &value, bool caseInsensitive)
{
    const int f = FieldIndex(field);
    if (f < 0)
        return false;
    for (int r = 0; r < RecordCount(); ++r) {
        if (sameValue(d->rows[size_t(r)].at(f), value, caseInsensitive)) {
            SetCurrentRow(r);
            return true;
        }
    }
    return false;
}

int TSDQueryModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so a valid parent gets 0, as Qt expects of table models.
    return parent.isValid() ? 0 : RecordCount();
}

int TSDQueryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FieldCount();
}

QVariant TSDQueryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return Value(index.row(), index.column());
}

QVariant TSDQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= FieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return d->fields.at(section);
    return QVariant();
}

Qt::ItemFlags TSDQueryModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
