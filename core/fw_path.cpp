// Property paths.
#include "fw_path.h"

#include "fw_exceptions.h"

#include <QObject>

// Reads, writes and describes properties reached through dotted names, using Qt's meta-object data
// and keeping no state. ResolvePropPath walks live objects, and GetPDPropValue and
// SetPropValueByPath then look up the last name on the object it reached. findProp walks declared
// classes only and serves both FindPropInfo functions, which differ in whether a missing name
// throws. A property declared only in a derived class can therefore be found through an object and
// still be missed through the declared class.
QStringList SplitFieldNames(const QString &text)
{
    QStringList names;
    int pos = 0;
    while (pos < text.size()) {
        int next = text.indexOf(QLatin1Char(';'), pos);
        if (next < 0)
            next = int(text.size());
        names << text.mid(pos, next - pos).trimmed();
        // Stepping past a final separator ends the loop: for "A;" pos becomes 2, the size, so no
        // empty entry follows. Empty text gives an empty list.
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

QObject *ResolvePropPath(QObject *object, const QString &path, QString &lastName)
{
    const QStringList names = path.split(QLatin1Char('.'));
    // Splitting an empty path still gives one empty entry, so last() has something to return. The
    // name is set before the walk and is filled in even when the walk fails.
    lastName = names.last();
    QObject *current = object;
    // "Currency.Kod" makes one step; a single name makes none and returns the object itself. A
    // null object, given or met on the way, ends the walk with null.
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

QVariant GetPDPropValue(QObject *object, const QString &path)
{
    QString last;
    QObject *target = ResolvePropPath(object, path, last);
    if (!target)
        return QVariant();
    const QMetaObject *m = target->metaObject();
    const int index = m->indexOfProperty(last.toLatin1().constData());
    if (index < 0)
        return QVariant();
    const QMetaProperty p = m->property(index);
    QVariant v = p.read(target);
    if (p.isEnumType())
        return v.toInt();
    return v;
}

bool SetPropValueByPath(QObject *object, const QString &path, const QVariant &value)
{
    QString last;
    QObject *target = ResolvePropPath(object, path, last);
    if (!target)
        return false;
    const QMetaObject *m = target->metaObject();
    const int index = m->indexOfProperty(last.toLatin1().constData());
    if (index < 0)
        return false;
    // write() also returns false when the property is read-only or the value cannot be converted
    // to its type.
    return m->property(index).write(target, value);
}

namespace {
QMetaProperty findProp(const QMetaObject *cls, const QString &path, bool quiet)
{
    const QStringList names = path.split(QLatin1Char('.'));
    const QMetaObject *current = cls;
    for (int i = 0; i + 1 < names.size(); ++i) {
        const int index = current ? current->indexOfProperty(names.at(i).toLatin1().constData()) : -1;
        // A link that exists but holds a plain value gives null here, so it fails exactly like a
        // missing one.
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
