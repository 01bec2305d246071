// Property paths.
#include "fw_path.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_types.h>

#include <QObject>

// Reads, writes and compares object properties named by text paths, using Qt's property metadata.
// Two walks share the dotted format: walkPath follows live objects and looks names up in their
// runtime classes, while findProp needs no objects and follows declared property types. To compare
// two objects, the path list is split, GetPDPropValue fetches both values for each path, and
// fwVariantCompare ranks each pair as empty, number or text.
QStringList SplitFieldNames(const QString &text)
{
    QStringList names;
    int pos = 0;
    while (pos < text.size()) {
        int next = text.indexOf(QLatin1Char(';'), pos);
        if (next < 0)
            next = int(text.size());
        names << text.mid(pos, next - pos).trimmed();
        // After a trailing separator pos equals the size, so "A;" gives just A, while ";A" gives
        // an empty name and then A.
        pos = next + 1;
    }
    return names;
}

const QMetaObject *PropertyObjectClass(const QMetaProperty &p)
{
    if (!p.isValid() || !(p.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return p.metaType().metaObject();
}

// A missing name, or one that holds no object pointer, gives null here, where walkPath throws.
// lastName is set before the walk, so it is filled even when the result is null, and it is not
// checked against the class reached.
QObject *ResolvePropPath(QObject *object, const QString &path, QString &lastName)
{
    const QStringList names = path.split(QLatin1Char('.'));
    lastName = names.last();
    QObject *current = object;
    for (int i = 0; i + 1 < names.size() && current; ++i) {
        const QMetaObject *m = current->metaObject();
        const int index = m->indexOfProperty(names.at(i).toLatin1().constData());
        if (index < 0)
            return nullptr;
        const QMetaProperty p = m->property(index);
        if (!(p.metaType().flags() & QMetaType::PointerToQObject))
            return nullptr;
        current = p.read(current).value<QObject *>();
    }
    return current;
}

namespace {
[[noreturn]] void missingProperty(const QString &path, const QObject *at)
{
    throw EFWError(QStringLiteral("Свойство ") + path + QStringLiteral(" для ")
                   + QString::fromLatin1(at->metaObject()->className()) + QStringLiteral(" не найдено."));
}

// The object that holds the path's last property and that property; none when a link on
// the way holds no object. A name that is no published property fails.
QObject *walkPath(QObject *object, const QString &path, QMetaProperty &last)
{
    const QStringList names = path.split(QLatin1Char('.'));
    QObject *current = object;
    for (int i = 0; i + 1 < names.size(); ++i) {
        const QMetaObject *m = current->metaObject();
        const int index = m->indexOfProperty(names.at(i).toLatin1().constData());
        // A wrong name is an error in the path and throws, while an empty link is ordinary data
        // and gives null below.
        if (index < 0 || !(m->property(index).metaType().flags() & QMetaType::PointerToQObject))
            missingProperty(path, current);
        current = m->property(index).read(current).value<QObject *>();
        if (!current)
            return nullptr;
    }
    const int index = current->metaObject()->indexOfProperty(names.last().toLatin1().constData());
    if (index < 0)
        missingProperty(path, current);
    last = current->metaObject()->property(index);
    return current;
}
} // namespace

QVariant GetPDPropValue(QObject *object, const QString &path)
{
    if (!object)
        return QVariant();
    QMetaProperty p;
    QObject *target = walkPath(object, path, p);
    if (!target)
        return QVariant();
    QVariant v = p.read(target);
    // As plain ints, enumerations pass fwNumberOf and are ranked by number instead of as text.
    if (p.isEnumType())
        return v.toInt();
    return v;
}

bool SetPropValueByPath(QObject *object, const QString &path, const QVariant &value)
{
    if (!object)
        throw EFWError(QStringLiteral("Свойство ") + path + QStringLiteral(" не найдено."));
    QMetaProperty p;
    QObject *target = walkPath(object, path, p);
    // Reading accepts an empty link, but a write would be lost without notice, so it throws,
    // naming the class of the starting object.
    if (!target)
        missingProperty(path, object);
    return p.write(target, value);
}

namespace {
// A property added only by a derived class is not found through a link declared with the base
// class, even where walkPath would find it on the live object.
QMetaProperty findProp(const QMetaObject *cls, const QString &path, bool quiet)
{
    const QStringList names = path.split(QLatin1Char('.'));
    const QMetaObject *current = cls;
    for (int i = 0; i + 1 < names.size(); ++i) {
        const int index = current ? current->indexOfProperty(names.at(i).toLatin1().constData()) : -1;
        const QMetaObject *next = index >= 0 ? PropertyObjectClass(current->property(index)) : nullptr;
        if (!next) {
            if (quiet)
                return QMetaProperty();
            throw EFWError(QStringLiteral("Свойство ") + path + QStringLiteral(" для ")
                           + QString::fromLatin1(current ? current->className() : "?") + QStringLiteral(" не найдено."));
        }
        current = next;
    }
    const int index = current->indexOfProperty(names.last().toLatin1().constData());
    if (index < 0) {
        if (quiet)
            return QMetaProperty();
        throw EFWError(QStringLiteral("Не могу получить PropInfo для ") + QString::fromLatin1(current->className())
                       + QLatin1Char('.') + names.last());
    }
    return current->property(index);
}
} // namespace

QMetaProperty FindPropInfoByPath(const QMetaObject *cls, const QString &path)
{
    return findProp(cls, path, false);
}

QMetaProperty FindPropInfoByPathQuiet(const QMetaObject *cls, const QString &path)
{
    return findProp(cls, path, true);
}

// Text is rejected even when it spells a number: "12" gives false and leaves out untouched.
bool fwNumberOf(const QVariant &v, double &out)
{
    const QMetaType t = v.metaType();
    if (t == QMetaType::fromType<TDateTime>()) {
        out = v.value<TDateTime>().value;
        return true;
    }
    if (t == QMetaType::fromType<TDate>()) {
        out = v.value<TDate>().value;
        return true;
    }
    if (t == QMetaType::fromType<TTime>()) {
        out = v.value<TTime>().value;
        return true;
    }
    if (t == QMetaType::fromType<TObjectID>()) {
        out = v.value<TObjectID>().toDouble();
        return true;
    }
    switch (t.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Bool:
        out = v.toDouble();
        return true;
    default:
        return false;
    }
}

int fwVariantCompare(const QVariant &a, const QVariant &b)
{
    const bool aEmpty = !a.isValid() || a.isNull();
    const bool bEmpty = !b.isValid() || b.isNull();
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty ? 0 : (aEmpty ? -1 : 1);
    // Ids are compared as 64-bit integers because a double holds only 53 significant bits, so two
    // large neighbouring ids could come out equal.
    if (a.metaType() == QMetaType::fromType<TObjectID>() && b.metaType() == QMetaType::fromType<TObjectID>()) {
        const qint64 x = a.value<TObjectID>().raw;
        const qint64 y = b.value<TObjectID>().raw;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    double x = 0;
    double y = 0;
    // Both sides must be numbers; a number against text falls through to the text comparison,
    // where 10 sorts before "9".
    if (fwNumberOf(a, x) && fwNumberOf(b, y))
        return x < y ? -1 : (x > y ? 1 : 0);
    const QString s = a.toString();
    const QString t = b.toString();
    // The locale's order may rank different strings as equal, so the exact comparison breaks the
    // tie and 0 is left for identical text.
    int c = QString::localeAwareCompare(s, t);
    if (c == 0)
        c = QString::compare(s, t);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int fwCompareValueLists(const QVariantList &a, const QVariantList &b)
{
    // Only the common length is compared, so (1, 2) and (1, 2, 3) count as equal.
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (const int c = fwVariantCompare(a.at(i), b.at(i)))
            return c;
    }
    return 0;
}

// All values are read before any are compared, so a wrong name in a later path throws even when
// the first path already differs. A null object yields empty values and sorts first.
int ComparePDObjects(QObject *first, QObject *second, const QString &paths)
{
    QVariantList a;
    QVariantList b;
    for (const QString &path : SplitFieldNames(paths)) {
        a << GetPDPropValue(first, path);
        b << GetPDPropValue(second, path);
    }
    return fwCompareValueLists(a, b);
}
