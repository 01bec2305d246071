// The dataset view over a domain list.
#include "pd_list_dataset.h"

#include "fw.h"
#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include "fw_list.h"
#include <core/base/fw_messages.h>
#include "fw_path.h"
#include <core/base/fw_types.h>

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QMetaProperty>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>

namespace {

// One link of a resolved property path, with the last class it was checked to fit.
struct Link
{
    QMetaProperty property;
    // Mutable, so that a const check can remember the class it accepted.
    mutable const QMetaObject *seen = nullptr;

    // Confirms that the object is of the class that declares the property, or of one derived from
    // it, before the property is read. A run of records of one class then costs one pointer
    // comparison each.
    bool fits(const QObject *object) const
    {
        const QMetaObject *m = object->metaObject();
        if (m == seen)
            return true;
        if (!m->inherits(property.enclosingMetaObject()))
            return false;
        seen = m;
        return true;
    }
};

// A field of the open dataset: its settled definition and its property path resolved to
// meta-properties.
struct FieldInfo
{
    TPDField def;
    QList<Link> chain;   // empty: the path names no property
    int calcSlot = -1;   // calculated fields: the place in the record's calculated values

    bool calculated() const { return def.FieldKind == TPDField::fkCalculated; }
};

bool isDateType(TPDField::Type t)
{
    return t == TPDField::ftDate || t == TPDField::ftTime || t == TPDField::ftDateTime;
}

// Whether a declared field type agrees with the type of the property it shows.
bool typesAgree(TPDField::Type field, TPDField::Type property)
{
    // The switch goes by the property's type: integers, booleans and strings must match exactly,
    // the date kinds are interchangeable, and a float may be declared as currency. Property types
    // without a case accept whatever the field declares.
    switch (property) {
    case TPDField::ftInteger:
    case TPDField::ftBoolean:
    case TPDField::ftString:
        return field == property;
    case TPDField::ftDate:
    case TPDField::ftTime:
    case TPDField::ftDateTime:
        return isDateType(field);
    case TPDField::ftFloat:
        return field == TPDField::ftFloat || field == TPDField::ftCurrency;
    default:
        return true;
    }
}

// A dotted path of property names resolved on a class; empty when a name is missing or a
// link on the way holds no objects.
QList<Link> resolvePath(const QMetaObject *cls, const QString &path)
{
    QList<Link> chain;
    const QStringList names = path.split(QLatin1Char('.'));
    const QMetaObject *current = cls;
    for (int i = 0; i < names.size(); ++i) {
        const int index = current ? current->indexOfProperty(names.at(i).toLatin1().constData()) : -1;
        if (index < 0)
            return {};
        const QMetaProperty p = current->property(index);
        chain << Link{p};
        // The next name is looked up in the class this property points to. If that class is null,
        // the next pass gets index -1 and the whole path comes back empty, not cut short.
        if (i + 1 < names.size())
            current = PropertyObjectClass(p);
    }
    return chain;
}

double numberOf(const QVariant &v)
{
    double x = 0;
    // Types that fwNumberOf does not take fall back to QVariant's own conversion, which gives 0
    // for what it cannot convert.
    if (fwNumberOf(v, x))
        return x;
    return v.toDouble();
}

// A date, time or date/time value of a cell as a day number; 0 when it cannot be converted.
double daysOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().isValid() ? fwDateToDays(v.toDate()) : 0;
    case QMetaType::QDateTime:
        return v.toDateTime().isValid() ? fwDateTimeToDays(v.toDateTime()) : 0;
    case QMetaType::QTime:
        return v.toTime().isValid() ? TTime::fromTime(v.toTime()).value : 0;
    case QMetaType::QString: {
        // Text is tried as date with time, then as date, then as time, and the first format that
        // fits the whole text wins. "05.03.2024 14:30" fails the format with seconds and is read
        // by the second one. A plain number in text fits none of them and gives 0.
        const QString text = v.toString().trimmed();
        static const char *const dateTimeFormats[] = {"dd.MM.yyyy hh:mm:ss", "dd.MM.yyyy hh:mm", "yyyy-MM-ddThh:mm:ss",
                                                      "yyyy-MM-dd hh:mm:ss"};
        for (const char *f : dateTimeFormats) {
            const QDateTime dt = QDateTime::fromString(text, QLatin1String(f));
            if (dt.isValid())
                return fwDateTimeToDays(dt);
        }
        static const char *const dateFormats[] = {"dd.MM.yyyy", "dd.MM.yy", "yyyy-MM-dd"};
        for (const char *f : dateFormats) {
            const QDate date = QDate::fromString(text, QLatin1String(f));
            if (date.isValid())
                return fwDateToDays(date);
        }
        static const char *const timeFormats[] = {"hh:mm:ss", "hh:mm"};
        for (const char *f : timeFormats) {
            const QTime time = QTime::fromString(text, QLatin1String(f));
            if (time.isValid())
                return TTime::fromTime(time).value;
        }
        return 0;
    }
    default: {
        double x = 0;
        return fwNumberOf(v, x) ? x : 0;
    }
    }
}

// A number in the type of the property that receives it.
QVariant numberAs(const QMetaProperty &p, double x)
{
    // Registered types get their ids at run time and cannot be case labels, so they are compared
    // before the switch.
    const QMetaType t = p.metaType();
    if (t == QMetaType::fromType<TDateTime>())
        return QVariant::fromValue(TDateTime(x));
    if (t == QMetaType::fromType<TDate>())
        return QVariant::fromValue(TDate(x));
    if (t == QMetaType::fromType<TTime>())
        return QVariant::fromValue(TTime(x));
    if (t == QMetaType::fromType<TObjectID>())
        return QVariant::fromValue(TObjectID::fromDouble(x));
    if (p.isEnumType())
        return int(std::llround(x));
    switch (t.id()) {
    case QMetaType::Bool:
        return x != 0;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
        // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        return int(std::llround(x));
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
        return qlonglong(std::llround(x));
    case QMetaType::QString:
        // Fifteen significant digits hide binary rounding noise: the sum of 0.1 and 0.2 is written
        // as 0.3.
        return QString::number(x, 'g', 15);
    default:
        return x;
    }
}

bool isTrue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return false;
    // Text counts as true just for "1" and "true", ignoring case and outer spaces. The text "2" is
    // therefore false, while the number 2 is true.
    if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true");
    }
    return numberOf(v) != 0;
}

} // namespace

// Holds the state behind the view. Records are numbered by row, items by their position in the
// list, and the two differ while the filter is on. The current record is not stored: it is derived
// from the list's cursor each time, so moving that cursor moves the dataset.
struct TPDListDataset::Private
{
    explicit Private(TPDListDataset *owner) : q(owner) {}

    TPDListDataset *q;
    // Turns null by itself when the list is destroyed, which is why count() tests it.
    QPointer<TPDList> list;
    QMetaObject::Connection listGone;
    // The declared fields outlive Close; the resolved ones below are built by Open and dropped by
    // Close.
    QList<TPDField> declared;
    QList<FieldInfo> fields;
    int calcCount = 0;
    TDataSetState state = dsInactive;
    bool open = false;
    bool modified = false;
    bool saveOnPost = true;
    // Both flags are set by the moves and not computed from the row: standing on the last record
    // is not yet eof, a failed Next is.
    bool bof = true;
    bool eof = true;
    bool abortRequested = false;
    int stringWidth = 250;
    QString pdClassName;
    QString bplName;
    TPDObject *calcObject = nullptr;
    // Calculated values by object, one slot per calculated field. An entry is dropped when its
    // record changes and filled again at the next read.
    mutable QHash<const TPDObject *, QVariantList> calcValues;
    // The record filter: while it is on, the records are the items the filter-record
    // handlers let pass, by their list positions in list order.
    bool filtered = false;
    QList<int> shown;
    TPDObject *filterObject = nullptr;

    // Gives 0 when closed or when the list is gone, so a row checked against it may be passed on
    // to position() and item().
    int count() const { return open && list ? (filtered ? int(shown.size()) : list->Count()) : 0; }
    // The list position of a record.
    int position(int row) const { return filtered ? shown.at(row) : row; }
    TPDObject *item(int row) const
    {
        const int pos = position(row);
        // A filter's remembered positions can reach past the end if the list has been shortened
        // since; such a record gives null.
        return pos < list->Count() ? list->Item(pos) : nullptr;
    }
    // The record of a list position; -1 for an item the filter hides.
    int rowOf(int pos) const
    {
        if (!filtered)
            return pos;
        // The positions are ascending, so bisection works. With shown holding 1, 4, 6, list
        // position 4 is record 1, and position 5 gives -1.
        const auto it = std::lower_bound(shown.begin(), shown.end(), pos);
        return it != shown.end() && *it == pos ? int(it - shown.begin()) : -1;
    }
    // The record at the list's cursor, -1 before the first one.
    int cursorRow() const
    {
        if (count() == 0)
            return -1;
        // Without a filter this may equal count(), for a cursor past the end; Next relies on
        // telling that apart from -1.
        return list->Cursor() < 0 ? -1 : rowOf(list->Cursor());
    }
    // Narrows cursorRow to a usable row: a cursor past the last record also gives -1.
    int currentRow() const
    {
        const int c = count();
        const int cursor = cursorRow();
        return cursor >= 0 && cursor < c ? cursor : -1;
    }
    // The list positions of the items the filter-record handlers let pass. The handlers read
    // the item's values through FieldValue (state dsFilter).
    QList<int> passing()
    {
        QList<int> rows;
        const TDataSetState was = state;
        // A destructor does the restoring, so a handler that throws also leaves the old state and
        // no filter object behind.
        struct Restore
        {
            Private *d;
            TDataSetState state;
            ~Restore()
            {
                d->state = state;
                d->filterObject = nullptr;
            }
        } restore{this, was};
        // Assigned directly and not through setState, so that no stateChanged signal goes out for
        // this passing state.
        state = dsFilter;
        for (int i = 0; i < list->Count(); ++i) {
            // Without a handler the value stays true and every item passes.
            bool accept = true;
            filterObject = list->Item(i);
            Q_EMIT q->filterRecord(filterObject, &accept);
            if (accept)
                rows << i;
        }
        return rows;
    }
    // Shows the records of a new filter (on or off): the current item stays current when it
    // is still shown, else the first record becomes current.
    void resetShown(bool on, const QList<int> &next)
    {
        // Taken before the filter changes, since a row number has meaning only with the mapping it
        // came from. The list position computed next is what carries over.
        const int previous = currentRow();
        const int pos = previous >= 0 ? position(previous) : -1;
        q->beginResetModel();
        calcValues.clear();
        filtered = on;
        shown = next;
        if (!on) {
            // With the filter off the cursor already is the record, and needs moving only if it
            // lies past the end.
            if (list->Cursor() > list->Count() - 1)
                list->SetCursor(list->Count() - 1);
        } else if (pos < 0 || rowOf(pos) < 0) {
            // The old item is hidden or there was none. An empty result puts the cursor before the
            // start, so that no record is current.
            list->SetCursor(shown.isEmpty() ? -1 : shown.first());
        }
        q->endResetModel();
        // Eof is set here only for an empty result, while bof is also set when the first record is
        // current.
        eof = count() == 0;
        bof = eof || currentRow() <= 0;
        Q_EMIT q->dataSetChanged();
        // Row numbers are compared, not items: an item that stays current can still change its
        // row, say from 4 to 1 when the filter goes on.
        if (currentRow() != previous)
            Q_EMIT q->currentRowChanged(currentRow(), previous);
    }
    TPDObject *current() const
    {
        const int row = currentRow();
        return row >= 0 ? item(row) : nullptr;
    }
    bool editing() const { return state == dsEdit || state == dsInsert; }

    void checkOpen() const
    {
        if (!open)
            throw EFWError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    }
    void setState(TDataSetState s)
    {
        if (state == s)
            return;
        state = s;
        Q_EMIT q->stateChanged(s);
    }
    // Fires a before-event; a slot that called AbortOperation ends the operation.
    void fire(void (TPDListDataset::*signal)())
    {
        // An earlier request must not end this operation, so the flag starts clear. Callers fire
        // before they change anything that the abort would have to undo.
        abortRequested = false;
        (q->*signal)();
        if (abortRequested) {
            abortRequested = false;
            Abort();
        }
    }

    const QMetaObject *itemClass() const
    {
        if (!list)
            return nullptr;
        // The list's own class wins, and the first item's class stands in for it. An empty list
        // without a class gives null, and then default fields cannot be built.
        if (list->PDClass())
            return list->PDClass();
        return list->Count() > 0 ? list->Item(0)->metaObject() : nullptr;
    }

    QList<FieldInfo> buildFields() const;

    // The object that holds the last property of a field's path; none when a link on the
    // way holds no object.
    QObject *holderOf(const FieldInfo &f, TPDObject *object) const
    {
        // The chain must not be empty, which readField and writeField check first. With three
        // links the loop follows two objects, and the last link is only checked against the object
        // reached.
        QObject *o = object;
        const qsizetype last = f.chain.size() - 1;
        for (qsizetype i = 0; i < last; ++i) {
            const Link &link = f.chain.at(i);
            if (!link.fits(o))
                return nullptr;
            o = link.property.read(o).value<QObject *>();
            if (!o)
                return nullptr;
        }
        return f.chain.at(last).fits(o) ? o : nullptr;
    }

    QVariant readField(const FieldInfo &f, TPDObject *object) const;
    void writeField(const FieldInfo &f, TPDObject *object, const QVariant &value);
    QVariant valueOf(int field, TPDObject *object) const;
    const QVariantList &calcBuffer(TPDObject *object) const;

    int fieldIndex(const QString &name) const
    {
        for (int i = 0; i < fields.size(); ++i) {
            if (fields.at(i).def.FieldName.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        }
        return -1;
    }
    int requireField(const QString &name) const
    {
        const int i = fieldIndex(name);
        if (i < 0)
            throw EFWError(QStringLiteral("Field '") + name + QStringLiteral("' not found"));
        return i;
    }

    void rowChanged(int row)
    {
        // Callers may pass the result of currentRow() unchecked, since -1 is ignored here.
        if (row < 0 || row >= count())
            return;
        // Calculated values may depend on what has just changed, so they are dropped before the
        // views read the row again.
        calcValues.remove(item(row));
        if (!fields.isEmpty())
            Q_EMIT q->dataChanged(q->index(row, 0), q->index(row, int(fields.size()) - 1));
    }
    // Frees the object of a row, which takes it out of the list; a cursor past the end goes
    // to the last record.
    void removeRow(int row, TPDObject *object)
    {
        q->beginRemoveRows(QModelIndex(), row, row);
        // Dropped before the object is freed: a later object at the same address would otherwise
        // inherit its calculated values.
        calcValues.remove(object);
        delete object;
        if (filtered) {
            // Items behind the removed one moved down by one in the list. With shown holding 1, 4,
            // 6, removing record 1 leaves 1, 5.
            shown.removeAt(row);
            for (int i = row; i < shown.size(); ++i)
                --shown[i];
        }
        q->endRemoveRows();
        // The record that follows the removed one becomes current, or the new last one when there
        // is none.
        if (filtered)
            list->SetCursor(shown.isEmpty() ? -1 : position(qMin(row, int(shown.size()) - 1)));
        else if (list->Cursor() > list->Count() - 1)
            list->SetCursor(list->Count() - 1);
    }
    // A new item at the end of the list becomes the last record, filter or not.
    void appendShown()
    {
        if (filtered)
            shown << list->Count() - 1;
    }
    // Moves the list's cursor with the scroll events, refreshing the item from the identity
    // cache as the list's GetItem does.
    void moveTo(int row)
    {
        const int previous = currentRow();
        // Moving to the current row fires no scroll events and does not refresh the item.
        if (row == previous)
            return;
        // Fired while the old record is still current, so an abort leaves the cursor where it was.
        fire(&TPDListDataset::beforeScroll);
        list->SetCursor(position(row));
        list->GetItem(position(row));
        rowChanged(row);
        Q_EMIT q->currentRowChanged(row, previous);
        Q_EMIT q->afterScroll();
    }
    void listDestroyed()
    {
        // Unlike Close, this fires no close events and cancels no insert, because the list with
        // its items is already going away.
        q->beginResetModel();
        open = false;
        fields.clear();
        calcValues.clear();
        shown.clear();
        q->endResetModel();
        setState(dsInactive);
    }
    // Runs a model entry point: no exception may leave it. The silent abort ends it quietly,
    // any other failure goes to the program's message handler.
    bool guarded(const std::function<void()> &step) { return RunGuarded(step); }
};

QList<FieldInfo> TPDListDataset::Private::buildFields() const
{
    QList<FieldInfo> result;
    const QMetaObject *cls = itemClass();
    if (declared.isEmpty()) {
        // One field per published property of the item class, in declaration order.
        if (!cls)
            return result;
        // Starting behind QObject's own properties keeps objectName from becoming a field.
        for (int i = QObject::staticMetaObject.propertyCount(); i < cls->propertyCount(); ++i) {
            const QMetaProperty p = cls->property(i);
            const TPDField::Type type = PropertyFieldType(p);
            if (type == TPDField::ftUnknown)
                continue;
            FieldInfo f;
            f.def.FieldName = QString::fromLatin1(p.name());
            f.def.DataType = type;
            f.def.Size = type == TPDField::ftString ? stringWidth : 0;
            f.def.ReadOnly = !p.isWritable();
            f.chain << Link{p};
            result << f;
        }
        return result;
    }
    int slot = 0;
    for (const TPDField &d : declared) {
        FieldInfo f;
        f.def = d;
        // The size given in a declaration is ignored for strings; the dataset's common width
        // replaces it.
        if (d.DataType == TPDField::ftString)
            f.def.Size = stringWidth;
        if (f.calculated()) {
            // Calculated fields are numbered 0, 1, 2 in declaration order. The slot indexes the
            // lists made by calcBuffer, and no property path is looked up.
            f.calcSlot = slot++;
            f.def.ReadOnly = true;
            result << f;
            continue;
        }
        // A path that resolves to nothing is no error here: the field stays, reads as an empty
        // value and takes no writes.
        if (cls)
            f.chain = resolvePath(cls, d.FieldName);
        if (!f.chain.isEmpty() && !typesAgree(d.DataType, PropertyFieldType(f.chain.last().property)))
            throw EFWError(QStringLiteral("Типы данных отличаются у Field ") + d.FieldName + QStringLiteral(" и Property ")
                           + QString::fromLatin1(cls->className()) + QLatin1Char('.') + d.FieldName);
        // A dotted path is read-only unless its Tag is nonzero. A plain name with Tag 0 is
        // read-only when its property is missing or not writable. A nonzero Tag skips both tests,
        // and writeField still checks that the property is writable.
        bool readOnly = d.ReadOnly;
        if (!readOnly && d.FieldName.contains(QLatin1Char('.')))
            readOnly = d.Tag == 0;
        if (!readOnly && d.Tag == 0)
            readOnly = f.chain.isEmpty() || !f.chain.last().property.isWritable();
        f.def.ReadOnly = readOnly;
        result << f;
    }
    return result;
}

QVariant TPDListDataset::Private::readField(const FieldInfo &f, TPDObject *object) const
{
    if (f.chain.isEmpty() || !object)
        return QVariant();
    QObject *holder = holderOf(f, object);
    // A broken path gives an invalid value, which a view can tell from a real 0 or an empty text.
    if (!holder)
        return QVariant();
    const QMetaProperty &p = f.chain.last().property;
    const QVariant raw = p.read(holder);
    switch (f.def.DataType) {
    case TPDField::ftString: {
        QString text = raw.toString();
        // A size of 0 or less means no limit.
        if (f.def.Size > 0 && text.size() > f.def.Size)
            text.truncate(f.def.Size);
        return text;
    }
    case TPDField::ftInteger:
        return raw.typeId() == QMetaType::Bool ? int(raw.toBool()) : raw.toInt();
    case TPDField::ftBoolean:
        return raw.typeId() == QMetaType::Bool ? raw.toBool() : raw.toInt() != 0;
    case TPDField::ftFloat:
    case TPDField::ftCurrency:
        return numberOf(raw);
    case TPDField::ftDate:
    case TPDField::ftTime:
    case TPDField::ftDateTime: {
        const double days = numberOf(raw);
        // A day number of 0 or less stands for no date, and the cell reads as empty.
        if (days <= 0)
            return QVariant();
        if (f.def.DataType == TPDField::ftDate)
            return fwDaysToDate(days);
        // Only the fraction of the day is kept: 45000.25 leaves 0.25, a quarter of a day.
        if (f.def.DataType == TPDField::ftTime)
            return TTime(days - std::floor(days)).toTime();
        return fwDaysToDateTime(days);
    }
    case TPDField::ftMemo:
        // A string list becomes one text with a line per entry; writeField splits it again at the
        // same character.
        return raw.typeId() == QMetaType::QStringList ? raw.toStringList().join(QLatin1Char('\n')) : raw.toString();
    default:
        return raw;
    }
}

void TPDListDataset::Private::writeField(const FieldInfo &f, TPDObject *object, const QVariant &value)
{
    // Fields that cannot be written are passed over without an error; SetFieldValue is where a
    // caller is told.
    if (f.def.ReadOnly || f.chain.isEmpty() || !object)
        return;
    QObject *holder = holderOf(f, object);
    const QMetaProperty &p = f.chain.last().property;
    if (!holder || !p.isWritable())
        return;
    QVariant v;
    switch (f.def.DataType) {
    case TPDField::ftString: {
        QString text = value.toString();
        if (f.def.Size > 0 && text.size() > f.def.Size)
            text.truncate(f.def.Size);
        // Text meant for a property that is not a string goes in as a number, and as 0 when it
        // does not parse.
        v = p.metaType().id() == QMetaType::QString ? QVariant(text) : numberAs(p, text.toDouble());
        break;
    }
    case TPDField::ftMemo:
        v = p.metaType().id() == QMetaType::QStringList ? QVariant(value.toString().split(QLatin1Char('\n')))
                                                         : QVariant(value.toString());
        break;
    case TPDField::ftGraphic:
        v = value;
        break;
    case TPDField::ftDate:
    case TPDField::ftTime:
    case TPDField::ftDateTime:
        // Going through the day number lets a date, a time or a text reach whichever date type the
        // property has.
        v = numberAs(p, daysOf(value));
        break;
    case TPDField::ftBoolean:
        // Passed on as 1 or 0, so a numeric property can back a boolean field too.
        v = numberAs(p, isTrue(value) ? 1 : 0);
        break;
    default:
        v = numberAs(p, numberOf(value));
        break;
    }
    p.write(holder, v);
}

const QVariantList &TPDListDataset::Private::calcBuffer(TPDObject *object) const
{
    auto it = calcValues.find(object);
    if (it != calcValues.end())
        return it.value();
    // The buffer goes in before the signal, because SetCalcValue writes into it. A handler that
    // reads a calculated field of the same record finds this entry and does not start the
    // calculation again.
    it = calcValues.insert(object, QVariantList(calcCount));
    auto *self = const_cast<Private *>(this);
    const TDataSetState was = state;
    // Calculations can nest when a handler reads another record, so the outer object and state are
    // kept and put back.
    TPDObject *wasObject = calcObject;
    self->state = dsCalcFields;
    self->calcObject = object;
    try {
        Q_EMIT q->calcFields(object);
    } catch (...) {
        self->state = was;
        self->calcObject = wasObject;
        throw;
    }
    self->state = was;
    self->calcObject = wasObject;
    // Looked up again, since nested calculations may have inserted entries and made the iterator
    // invalid. The reference holds only until the hash changes, and valueOf copies from it at
    // once.
    return calcValues.find(object).value();
}

QVariant TPDListDataset::Private::valueOf(int field, TPDObject *object) const
{
    const FieldInfo &f = fields.at(field);
    if (!f.calculated())
        return readField(f, object);
    if (!object)
        return QVariant();
    return calcBuffer(object).value(f.calcSlot);
}

// --- TPDListDataset ------------------------------------------------------------------------

TPDListDataset::TPDListDataset(QObject *parent)
    : QAbstractTableModel(parent)
    , d(std::make_unique<Private>(this))
{
}

TPDListDataset::~TPDListDataset()
{
    if (d->open) {
        try {
            Close();
        } catch (...) {
            // The dataset goes in any case.
        }
    }
    // The connected lambda uses the private data, which is destroyed before the QObject base would
    // cut the connection.
    disconnect(d->listGone);
}

void TPDListDataset::SetPDList(TPDList *list)
{
    if (list == d->list)
        return;
    const bool wasOpen = d->open;
    // The old list must still be set here, as closing may have to cancel a record inserted into
    // it.
    if (wasOpen)
        Close();
    disconnect(d->listGone);
    d->list = list;
    if (list)
        d->listGone = connect(list, &QObject::destroyed, this, [this] { d->listDestroyed(); });
    // With a null list the dataset stays closed, even if it was open.
    if (wasOpen && list)
        Open();
}

TPDList *TPDListDataset::PDList() const
{
    return d->list;
}

int TPDListDataset::StringWidth() const
{
    return d->stringWidth;
}

void TPDListDataset::SetStringWidth(int width)
{
    // Takes effect at the next Open, when the field sizes are settled. A width of 0 or less turns
    // truncation off.
    d->stringWidth = width;
}

bool TPDListDataset::SaveOnPost() const
{
    return d->saveOnPost;
}

void TPDListDataset::SetSaveOnPost(bool on)
{
    // When off, Post leaves the changes in the object and does not call its Save.
    d->saveOnPost = on;
}

QString TPDListDataset::pdClassName() const
{
    return d->pdClassName;
}

void TPDListDataset::SetPdClassName(const QString &name)
{
    d->pdClassName = name;
}

QString TPDListDataset::BplName() const
{
    return d->bplName;
}

void TPDListDataset::SetBplName(const QString &name)
{
    d->bplName = name;
}

TPDField::Type PropertyFieldType(const QMetaProperty &p, TFieldTypes types)
{
    if (!p.isValid())
        return TPDField::ftUnknown;
    const QMetaType t = p.metaType();
    if (t == QMetaType::fromType<TDateTime>())
        return TPDField::ftDateTime;
    // Ids are shown as numbers; data() later recognises them by the property's own type.
    if (t == QMetaType::fromType<TObjectID>())
        return TPDField::ftFloat;
    switch (t.id()) {
    case QMetaType::Bool:
        return TPDField::ftBoolean;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return TPDField::ftInteger;
    case QMetaType::Double:
        return TPDField::ftFloat;
    case QMetaType::QString:
        return TPDField::ftString;
    default:
        break;
    }
    // The basic set ends here, so enums, separate date and time types, string lists and images
    // count as unknown in it.
    if (types == TFieldTypes::Basic)
        return TPDField::ftUnknown;
    if (p.isEnumType())
        return TPDField::ftInteger;
    if (t == QMetaType::fromType<TDate>())
        return TPDField::ftDate;
    if (t == QMetaType::fromType<TTime>())
        return TPDField::ftTime;
    switch (t.id()) {
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return TPDField::ftInteger;
    case QMetaType::Float:
        return TPDField::ftFloat;
    case QMetaType::QStringList:
        return TPDField::ftMemo;
    case QMetaType::QImage:
        return TPDField::ftGraphic;
    default:
        return TPDField::ftUnknown;
    }
}

void TPDListDataset::AddField(const TPDField &field)
{
    // An open dataset does not show the new field until it is opened again.
    d->declared << field;
}

void TPDListDataset::AddPathFields(const QMetaObject *cls, const QStringList &paths)
{
    for (const QString &path : paths) {
        const QMetaProperty property = FindPropInfoByPathQuiet(cls, path);
        // A wrong path stops here with its name in the message; fields added before it in the same
        // call stay declared.
        if (!property.isValid())
            throw EFWError(QString::fromLatin1(cls ? cls->className() : "?") + QStringLiteral(": нет свойства ") + path);
        TPDField field;
        field.FieldName = path;
        field.DataType = PropertyFieldType(property, TFieldTypes::Basic);
        if (field.DataType == TPDField::ftUnknown)
            field.DataType = TPDField::ftString;
        // A field reached through another object starts read-only. ExtendDefaultFields can open it
        // for editing.
        field.ReadOnly = path.contains(QLatin1Char('.')) || !property.isWritable();
        AddField(field);
    }
}

void TPDListDataset::ExtendDefaultFields(const QMetaObject *cls, const QStringList &paths, const QStringList &editable)
{
    // The extension builds on the fields of the open dataset, so a closed one is left as it is.
    if (!Active())
        return;
    QList<TPDField> fields;
    QStringList missing;
    // Copied now, because Close clears the resolved fields.
    for (int i = 0; i < FieldCount(); ++i)
        fields << Field(i);
    for (const QString &path : paths) {
        const bool present = std::any_of(fields.cbegin(), fields.cend(),
                                         [&](const TPDField &f) { return f.FieldName == path; });
        if (!present)
            missing << path;
    }
    // Nothing is missing and the fields are declared already, so the dataset is not reopened and
    // the editable names are not applied.
    if (missing.isEmpty() && !d->declared.isEmpty())
        return;
    Close();
    // The fields taken from the class become declared ones, and from now on Open uses this list
    // and not the class's properties.
    d->declared = fields;
    AddPathFields(cls, missing);
    for (TPDField &field : d->declared) {
        if (editable.contains(field.FieldName)) {
            field.ReadOnly = false;
            // The nonzero Tag keeps buildFields from making a dotted path read-only again.
            field.Tag = 1;
        }
    }
    Open();
}

void TPDListDataset::ClearFields()
{
    d->declared.clear();
}

QList<TPDField> TPDListDataset::DeclaredFields() const
{
    return d->declared;
}

int TPDListDataset::FieldCount() const
{
    return int(d->fields.size());
}

TPDField TPDListDataset::Field(int index) const
{
    // The index must lie within 0 .. FieldCount() - 1; names are checked by FieldIndex, which
    // gives -1 for an unknown one.
    return d->fields.at(index).def;
}

int TPDListDataset::FieldIndex(const QString &name) const
{
    return d->fieldIndex(name);
}

QStringList TPDListDataset::FieldNames() const
{
    QStringList names;
    for (const FieldInfo &f : std::as_const(d->fields))
        names << f.def.FieldName;
    return names;
}

void TPDListDataset::Open()
{
    if (d->open)
        return;
    if (!d->list)
        throw EFWError(QStringLiteral("No PDLIST has been assigned to dataset"));
    // Fired before the fields are built, so a slot can still declare fields, and an abort leaves
    // the dataset closed.
    d->fire(&TPDListDataset::beforeOpen);
    // Built in a local list first: a type conflict throws before the model is touched.
    QList<FieldInfo> fields = d->buildFields();
    beginResetModel();
    d->fields = std::move(fields);
    d->calcCount = 0;
    for (const FieldInfo &f : std::as_const(d->fields))
        d->calcCount += f.calculated() ? 1 : 0;
    d->calcValues.clear();
    d->open = true;
    d->modified = false;
    try {
        // The fields must be in place by now, since the filter handlers read the items through
        // FieldValue.
        d->shown = d->filtered ? d->passing() : QList<int>();
    } catch (...) {
        // Undone by hand, and the model reset must be ended too, or the views would wait for it
        // forever.
        d->open = false;
        d->fields.clear();
        endResetModel();
        throw;
    }
    // The cursor goes before the first item, and reading the first record puts it there.
    d->list->SetCursor(-1);
    const int n = d->count();
    if (n > 0) {
        d->list->SetCursor(d->position(0));
        d->list->GetItem(d->position(0));
    }
    // A freshly opened dataset stands at its beginning; it is also at its end when it has no
    // records.
    d->bof = true;
    d->eof = n == 0;
    endResetModel();
    // The signals follow the end of the reset, so their slots see the finished model with its
    // first record current.
    d->setState(dsBrowse);
    Q_EMIT afterOpen();
    Q_EMIT dataSetChanged();
    Q_EMIT currentRowChanged(d->currentRow(), -1);
    Q_EMIT afterScroll();
}

void TPDListDataset::Close()
{
    if (!d->open)
        return;
    // An abort here keeps the dataset open and unchanged.
    d->fire(&TPDListDataset::beforeClose);
    // A record inserted and never posted goes; edits of the current object stay in it.
    if (d->state == dsInsert)
        Cancel();
    // Cancel had to come earlier, as it does nothing on a closed dataset. Declared fields and the
    // filter switch stay for the next Open.
    beginResetModel();
    d->open = false;
    d->fields.clear();
    d->calcValues.clear();
    d->shown.clear();
    d->modified = false;
    endResetModel();
    d->setState(dsInactive);
    Q_EMIT afterClose();
}

bool TPDListDataset::CursorOpen() const
{
    return d->open;
}

TPDListDataset::TDataSetState TPDListDataset::State() const
{
    return d->state;
}

bool TPDListDataset::IsModified() const
{
    return d->modified;
}

TPDObject *TPDListDataset::GetCurrentObject() const
{
    return d->current();
}

int TPDListDataset::CurrentRow() const
{
    return d->currentRow();
}

bool TPDListDataset::SetCurrentRow(int row)
{
    if (!d->open)
        return false;
    // Choosing the current row again succeeds and does not end an edit in progress.
    if (row == d->currentRow())
        return true;
    CheckBrowseMode();
    // Tested after CheckBrowseMode, which may have removed an unposted record and so lowered the
    // count.
    if (row < 0 || row >= d->count())
        return false;
    d->moveTo(row);
    d->bof = false;
    d->eof = false;
    return true;
}

void TPDListDataset::First()
{
    d->checkOpen();
    CheckBrowseMode();
    if (d->count() > 0)
        d->moveTo(0);
    // Set even when the first record was current already, since moveTo does nothing then.
    d->bof = true;
    d->eof = d->count() == 0;
}

void TPDListDataset::Last()
{
    d->checkOpen();
    CheckBrowseMode();
    if (d->count() > 0)
        d->moveTo(d->count() - 1);
    d->eof = true;
    d->bof = d->count() == 0;
}

bool TPDListDataset::Next()
{
    d->checkOpen();
    CheckBrowseMode();
    // Uses cursorRow because a cursor past the end must stay there; currentRow would give -1 for
    // it and the walk would start over at record 0. A cursor before the start moves to record 0 as
    // wanted.
    const int row = d->cursorRow();
    if (row < d->count() - 1) {
        d->moveTo(row + 1);
        d->bof = false;
        d->eof = false;
        return true;
    }
    // The last record stays current; a loop ends on Eof() or on the false result.
    d->eof = true;
    return false;
}

bool TPDListDataset::Prior()
{
    d->checkOpen();
    CheckBrowseMode();
    const int row = d->currentRow();
    if (row > 0) {
        d->moveTo(row - 1);
        d->bof = false;
        d->eof = false;
        return true;
    }
    d->bof = true;
    return false;
}

int TPDListDataset::MoveBy(int distance)
{
    // The result is signed and may be smaller than asked: MoveBy(5) from row 2 of 4 records makes
    // one step and returns 1.
    int moved = 0;
    while (distance > 0 && Next()) {
        --distance;
        ++moved;
    }
    while (distance < 0 && Prior()) {
        ++distance;
        --moved;
    }
    return moved;
}

bool TPDListDataset::Bof() const
{
    return d->bof;
}

bool TPDListDataset::Eof() const
{
    return d->eof;
}

bool TPDListDataset::IsEmpty() const
{
    return d->count() == 0;
}

int TPDListDataset::RecordCount() const
{
    return d->count();
}

int TPDListDataset::RecNo() const
{
    const int n = d->count();
    if (n == 0)
        return 0;
    // Counts from 1, with 0 for an empty dataset. A cursor before the start gives 1, and one past
    // the end gives the last number.
    return qBound(0, d->cursorRow(), n - 1) + 1;
}

void TPDListDataset::SetRecNo(int recNo)
{
    // Numbers outside 1 .. RecordCount() are ignored.
    if (recNo >= 1 && recNo <= d->count())
        SetCurrentRow(recNo - 1);
}

int TPDListDataset::GetBookmark() const
{
    const int row = d->currentRow();
    // A bookmark is a list position and not a row, so it survives switching the filter but shifts
    // when an earlier item is removed.
    return row < 0 ? -1 : d->position(row);
}

bool TPDListDataset::GotoBookmark(int bookmark)
{
    if (!d->open || bookmark < 0 || bookmark >= d->list->Count())
        return false;
    // An item hidden by the filter has no row, and the call then fails without moving.
    const int row = d->rowOf(bookmark);
    return row >= 0 && row < d->count() && SetCurrentRow(row);
}

int TPDListDataset::CompareBookmarks(int first, int second)
{
    // An unset bookmark compares as equal to any other.
    if (first < 0 || second < 0)
        return 0;
    return first < second ? -1 : (first > second ? 1 : 0);
}

bool TPDListDataset::Locate(const QString &keyFields, const QVariant &keyValues, int)
{
    d->checkOpen();
    CheckBrowseMode();
    const int previous = d->currentRow();
    d->fire(&TPDListDataset::beforeScroll);
    bool found = false;
    // The search moves the list's own cursor, so the place is kept for a miss or an exception.
    const int saved = d->list->Cursor();
    try {
        std::function<bool(bool)> search;
        if (keyFields.trimmed().compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0) {
            QVariant key = keyValues;
            if (key.metaType().id() == QMetaType::QVariantList && key.toList().size() == 1)
                key = key.toList().first();
            const TObjectID id =
                key.metaType() == QMetaType::fromType<TObjectID>() ? key.value<TObjectID>() : StrToID(key.toString());
            search = [&](bool fromCursor) { return d->list->LocateByID(fromCursor, id); };
        } else {
            search = [&](bool fromCursor) { return d->list->Locate(keyFields, keyValues, fromCursor); };
        }
        // A match that the filter hides is passed over: the search goes on after it.
        bool fromCursor = false;
        while (search(fromCursor)) {
            const int pos = d->list->Cursor();
            if (d->rowOf(pos) >= 0) {
                found = true;
                break;
            }
            // The hidden match was the last item, so nothing is left to search.
            if (pos + 1 >= d->list->Count())
                break;
            d->list->SetCursor(pos + 1);
            fromCursor = true;
        }
        if (!found)
            d->list->SetCursor(saved);
    } catch (...) {
        d->list->SetCursor(saved);
        // Listeners got beforeScroll, so the matching afterScroll is sent on failure too, as it is
        // for a plain miss below.
        Q_EMIT afterScroll();
        throw;
    }
    if (found) {
        const int row = d->currentRow();
        d->list->GetItem(d->position(row));
        d->rowChanged(row);
        d->bof = false;
        d->eof = false;
        if (row != previous)
            Q_EMIT currentRowChanged(row, previous);
    }
    Q_EMIT afterScroll();
    return found;
}

void TPDListDataset::Insert()
{
    d->checkOpen();
    CheckBrowseMode();
    // The list needs a class to know what to create, even if it already holds items.
    if (!d->list->PDClass())
        throw EFWError(QString::fromLatin1(d->list->metaObject()->className()) + QStringLiteral(".PDClass is nil"));
    d->fire(&TPDListDataset::beforeInsert);
    d->fire(&TPDListDataset::beforeScroll);
    const int previous = d->currentRow();
    // New records go to the end, whichever record is current.
    const int row = d->count();
    beginInsertRows(QModelIndex(), row, row);
    TPDObject *object = d->list->AddNew();
    d->appendShown();
    endInsertRows();
    try {
        // A new object that is not yet modified stores nothing; marked modified, the post
        // that follows stores it.
        object->Save();
    } catch (...) {
        // Takes the new row out again, so that a failed save leaves no half-made record in the
        // list or the views.
        d->removeRow(row, object);
        throw;
    }
    object->SetModified(true);
    d->bof = false;
    d->eof = false;
    d->setState(dsInsert);
    Q_EMIT currentRowChanged(row, previous);
    // The state is dsInsert by now, so these slots may set default values through SetFieldValue.
    Q_EMIT newRecord();
    // Default values set by the new-record slots are no edit of the user's.
    d->modified = false;
    Q_EMIT afterInsert();
    Q_EMIT afterScroll();
}

void TPDListDataset::Append()
{
    Insert();
}

void TPDListDataset::Edit()
{
    d->checkOpen();
    if (d->editing())
        return;
    if (d->count() == 0) {
        // There is nothing to edit in an empty dataset, so editing starts with a new record.
        Insert();
        return;
    }
    try {
        d->fire(&TPDListDataset::beforeEdit);
        // Without a current record the first one is taken.
        if (d->currentRow() < 0)
            d->moveTo(0);
    } catch (const EAbort &) {
        // A deliberate abort is passed on without the error signal, which is kept for real
        // failures.
        throw;
    } catch (const std::exception &e) {
        Q_EMIT editError(ExceptionMessage(e));
        throw;
    }
    d->modified = false;
    d->setState(dsEdit);
    Q_EMIT afterEdit();
}

void TPDListDataset::Post()
{
    d->checkOpen();
    if (!d->editing())
        return;
    d->fire(&TPDListDataset::beforePost);
    TPDObject *object = d->current();
    if (object && d->saveOnPost) {
        try {
            object->Save();
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            Q_EMIT postError(ExceptionMessage(e));
            // The state and the modified flag are still those of the edit, so the values can be
            // corrected and posted again.
            throw;
        }
    }
    d->modified = false;
    d->setState(dsBrowse);
    d->rowChanged(d->currentRow());
    Q_EMIT afterPost();
}

void TPDListDataset::Cancel()
{
    if (!d->open || !d->editing())
        return;
    d->fire(&TPDListDataset::beforeCancel);
    const int row = d->currentRow();
    TPDObject *object = d->current();
    // Noted now, because the state is reset before the final signals are chosen.
    const bool inserting = d->state == dsInsert;
    if (object && inserting) {
        // An object that was never stored has no id: nothing is deleted in the database.
        object->Delete();
        d->removeRow(row, object);
    } else if (object) {
        // The stored (or cached) state replaces the edits.
        object->SetChangeTimeRaw(TDateTime());
        object->Load(object->GetID());
        d->rowChanged(row);
    }
    d->modified = false;
    d->setState(dsBrowse);
    if (inserting)
        Q_EMIT currentRowChanged(d->currentRow(), row);
    Q_EMIT afterCancel();
}

void TPDListDataset::Delete()
{
    d->checkOpen();
    if (d->state == dsInsert) {
        // A record not yet posted is withdrawn, with the cancel events instead of the delete
        // events.
        Cancel();
        return;
    }
    if (d->count() == 0)
        throw EFWError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    d->fire(&TPDListDataset::beforeDelete);
    d->fire(&TPDListDataset::beforeScroll);
    // A cursor outside the records picks the nearest one: before the start the first, past the end
    // the last.
    const int row = qBound(0, d->cursorRow(), d->count() - 1);
    TPDObject *object = d->item(row);
    try {
        // The row leaves the list only after this succeeds; a failure reports the error and keeps
        // the record.
        object->Delete();
    } catch (const EAbort &) {
        throw;
    } catch (const std::exception &e) {
        Q_EMIT deleteError(ExceptionMessage(e));
        throw;
    }
    d->removeRow(row, object);
    d->modified = false;
    d->setState(dsBrowse);
    // After a deletion both flags are set only if no record is left.
    d->eof = d->count() == 0;
    d->bof = d->eof;
    Q_EMIT afterDelete();
    Q_EMIT currentRowChanged(d->currentRow(), row);
    Q_EMIT afterScroll();
}

// Ends an edit before another operation: changed values are posted, and an untouched edit is
// cancelled, which also removes a new record nobody filled in. Both can throw, so callers run this
// before their own changes.
void TPDListDataset::CheckBrowseMode()
{
    if (!d->open || !d->editing())
        return;
    if (d->modified)
        Post();
    else
        Cancel();
}

void TPDListDataset::AppendObject(TPDObject *object)
{
    d->checkOpen();
    CheckBrowseMode();
    // Stops a call from inside a filter or calculation handler, where the state is neither editing
    // nor browsing.
    if (d->state != dsBrowse)
        throw EFWError(QStringLiteral("Dataset not in browse mode"));
    d->fire(&TPDListDataset::beforeScroll);
    d->calcValues.clear();
    const int previous = d->currentRow();
    // The views learn of the new record and the scroll in any case.
    struct Finish
    {
        TPDListDataset *q;
        int previous;
        ~Finish()
        {
            Q_EMIT q->dataSetChanged();
            if (q->CurrentRow() != previous)
                Q_EMIT q->currentRowChanged(q->CurrentRow(), previous);
            Q_EMIT q->afterScroll();
        }
    } finish{this, previous};
    const int row = d->count();
    beginInsertRows(QModelIndex(), row, row);
    TPDObject *item = d->list->AddNew();
    // The new record is shown even if the filter would hide it; the next Refilter or Refresh
    // decides afresh.
    d->appendShown();
    endInsertRows();
    item->CopyFrom(object, false, false);
    item->Save();
    item->SetModified(true);
    d->list->SetCursor(d->list->Count() - 1);
    d->bof = false;
    d->eof = false;
    d->rowChanged(row);
}

void TPDListDataset::ReloadCurrent()
{
    TPDObject *object = d->current();
    if (!object)
        return;
    object->Load(object->GetID());
    d->rowChanged(d->currentRow());
}

void TPDListDataset::ReopenForEdit()
{
    // Open puts the cursor on the first record, so that one is edited and not the one current
    // before. An empty dataset gets a new record.
    Close();
    Open();
    Edit();
}

void TPDListDataset::RewriteFields()
{
    d->checkOpen();
    TPDObject *object = d->current();
    if (!object)
        return;
    for (int i = 0; i < d->fields.size(); ++i) {
        const FieldInfo &f = d->fields.at(i);
        if (f.calculated() || f.def.ReadOnly)
            continue;
        // Writing a value back as it was read applies the field's conversions to the stored
        // property: a string longer than the field size is cut in the object too.
        d->writeField(f, object, d->readField(f, object));
        Q_EMIT fieldChanged(f.def.FieldName);
    }
    // No edit state is needed for the writes themselves; the mark is set just so that an edit in
    // progress gets posted and not cancelled.
    if (d->editing())
        d->modified = true;
    d->rowChanged(d->currentRow());
}

void TPDListDataset::Refresh()
{
    if (!d->open)
        return;
    CheckBrowseMode();
    if (d->filtered) {
        // The items offered to the filter are the list's as it is now.
        d->resetShown(true, d->passing());
        return;
    }
    const int previous = d->currentRow();
    beginResetModel();
    d->calcValues.clear();
    // The list may have been shortened from outside since the last look.
    if (d->list->Cursor() > d->list->Count() - 1)
        d->list->SetCursor(d->list->Count() - 1);
    endResetModel();
    Q_EMIT dataSetChanged();
    if (d->currentRow() != previous)
        Q_EMIT currentRowChanged(d->currentRow(), previous);
}

bool TPDListDataset::Filtered() const
{
    return d->filtered;
}

void TPDListDataset::SetFiltered(bool on)
{
    if (on == d->filtered)
        return;
    // A closed dataset remembers the switch, and Open applies the filter.
    if (!d->open) {
        d->filtered = on;
        return;
    }
    CheckBrowseMode();
    // Computed before the model is reset, so a handler that throws leaves the old records in view.
    const QList<int> next = on ? d->passing() : QList<int>();
    d->resetShown(on, next);
}

void TPDListDataset::Refilter()
{
    if (!d->open || !d->filtered)
        return;
    // Pending edits are settled first, as they may decide whether the record passes.
    CheckBrowseMode();
    d->resetShown(true, d->passing());
}

void TPDListDataset::RowChanged(int row)
{
    d->rowChanged(row);
}

QVariant TPDListDataset::FieldValue(const QString &fieldName) const
{
    const int i = d->fieldIndex(fieldName);
    // Reading an unknown name gives an invalid value, while SetFieldValue with such a name throws.
    return i < 0 ? QVariant() : FieldValue(i);
}

QVariant TPDListDataset::FieldValue(int field) const
{
    if (field < 0 || field >= d->fields.size())
        return QVariant();
    // Inside a handler the record means the one being calculated or filtered, so handlers can read
    // fields without moving the cursor.
    TPDObject *object = d->state == dsCalcFields ? d->calcObject
        : d->state == dsFilter                  ? d->filterObject
                                                : d->current();
    return d->valueOf(field, object);
}

QVariant TPDListDataset::Value(int row, int field) const
{
    if (row < 0 || row >= d->count() || field < 0 || field >= d->fields.size())
        return QVariant();
    // Reads a record directly by its row, whatever the cursor or the state.
    return d->valueOf(field, d->item(row));
}

void TPDListDataset::SetFieldValue(const QString &fieldName, const QVariant &value)
{
    SetFieldValue(d->requireField(fieldName), value);
}

void TPDListDataset::SetFieldValue(int field, const QVariant &value)
{
    d->checkOpen();
    if (!d->editing())
        throw EFWError(QStringLiteral("Dataset not in edit or insert mode"));
    // The index is not checked here and must be a valid field; the overload that takes a name
    // checks it.
    const FieldInfo &f = d->fields.at(field);
    if (f.calculated() || f.def.ReadOnly)
        throw EFWError(QStringLiteral("Field '") + f.def.FieldName + QStringLiteral("' cannot be modified"));
    d->writeField(f, d->current(), value);
    // Marked even if the value is the same as before, so CheckBrowseMode will post this record.
    d->modified = true;
    d->rowChanged(d->currentRow());
    Q_EMIT fieldChanged(f.def.FieldName);
}

void TPDListDataset::SetCalcValue(const QString &fieldName, const QVariant &value)
{
    if (d->state != dsCalcFields || !d->calcObject)
        throw EFWError(QStringLiteral("Calculated fields are set only while they are calculated"));
    const FieldInfo &f = d->fields.at(d->requireField(fieldName));
    if (!f.calculated())
        throw EFWError(QStringLiteral("Field '") + f.def.FieldName + QStringLiteral("' is not calculated"));
    // calcBuffer made the list with a place for each calculated field before it sent the signal,
    // so the slot is there.
    d->calcValues[d->calcObject][f.calcSlot] = value;
}

void TPDListDataset::AbortOperation()
{
    // Only a request: it works when set from a slot of a before-event, where fire() looks at it
    // after the signal. Set at another time, it is cleared by the next event without effect.
    d->abortRequested = true;
}

int TPDListDataset::rowCount(const QModelIndex &parent) const
{
    // The model is a flat table, so a cell has no rows below it.
    return parent.isValid() ? 0 : d->count();
}

int TPDListDataset::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(d->fields.size());
}

QVariant TPDListDataset::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !d->open || index.row() >= d->count() || index.column() >= d->fields.size())
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        // an id of 0 refers to nothing (an entry without a link, a row not yet saved): no text
        const QVariant value = d->valueOf(index.column(), d->item(index.row()));
        const FieldInfo &f = d->fields.at(index.column());
        const bool id = !f.calculated() && !f.chain.isEmpty()
                        && f.chain.last().property.metaType() == QMetaType::fromType<TObjectID>();
        // Display alone hides the zero; the edit role still returns the value itself.
        if (id && value.isValid() && value.toDouble() == 0)
            return QString();
        return value;
    }
    case Qt::EditRole:
        return d->valueOf(index.column(), d->item(index.row()));
    case ReadOnlyRole:
        return d->fields.at(index.column()).def.ReadOnly;
    case ObjectRole:
        return QVariant::fromValue<QObject *>(d->item(index.row()));
    default:
        return QVariant();
    }
}

bool TPDListDataset::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !d->open || index.row() >= d->count()
        || index.column() >= d->fields.size())
        return false;
    const FieldInfo &f = d->fields.at(index.column());
    if (f.calculated() || f.def.ReadOnly)
        return false;
    return d->guarded([&] {
        // Moving to the cell's row settles an edit under way on another record. If that fails, the
        // abort ends the step quietly.
        if (!SetCurrentRow(index.row()))
            Abort();
        // An edit or insert already running on this row simply goes on.
        if (d->state == dsBrowse)
            Edit();
        SetFieldValue(index.column(), value);
    });
}

QVariant TPDListDataset::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < d->count())
            return section + 1;
        return QVariant();
    }
    if (section < 0 || section >= d->fields.size())
        return QVariant();
    const TPDField &f = d->fields.at(section).def;
    switch (role) {
    case Qt::DisplayRole:
        // A field without a label shows its name, which for a nested field is the whole dotted
        // path.
        return f.DisplayLabel.isEmpty() ? f.FieldName : f.DisplayLabel;
    case FieldNameRole:
        return f.FieldName;
    case FieldTypeRole:
        return int(f.DataType);
    case ReadOnlyRole:
        return f.ReadOnly;
    default:
        return QVariant();
    }
}

Qt::ItemFlags TPDListDataset::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // The same read-only flag is tested by setData, so a cell offered for editing also accepts the
    // value.
    if (d->open && index.column() < d->fields.size() && !d->fields.at(index.column()).def.ReadOnly)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TPDListDataset::insertRows(int row, int count, const QModelIndex &parent)
{
    // New records can only go to the end and one at a time, so other requests are refused. Append
    // itself announces the row to the views.
    if (parent.isValid() || count != 1 || row != rowCount() || !d->open)
        return false;
    return d->guarded([&] { Append(); });
}

bool TPDListDataset::removeRows(int row, int count, const QModelIndex &parent)
{
    if (parent.isValid() || count < 1 || row < 0 || row + count > rowCount())
        return false;
    return d->guarded([&] {
        // Goes from the bottom up, so the rows still to be removed keep their numbers: 2 to 4 go
        // as 4, 3, 2. If a deletion fails midway, those already made stay made.
        for (int r = row + count - 1; r >= row; --r) {
            if (!SetCurrentRow(r))
                Abort();
            Delete();
        }
    });
}

void ReopenDataSet(TPDListDataset *dataset)
{
    if (!dataset)
        return;
    // Does nothing on a closed dataset, so the call also serves to open one for the first time.
    dataset->Close();
    dataset->Open();
}
