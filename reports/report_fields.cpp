// Reading and writing the fields of text-list lines of the report definitions.
#include "report_fields.h"

#include <core/base/fw_exceptions.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_txt.h>

#include <QHash>
#include <QLocale>
#include <QMetaProperty>
#include <QSet>

namespace {

// The comma lists of a class info along the class chain.
QStringList classInfoList(const QMetaObject *meta, const char *name)
{
    QStringList items;
    // The count and the indexes take in the base classes, so one pass gathers the entries of every
    // level. For TpdReportInfoConst, "StrictFields" gives TypeObject and NotNull from the base and
    // InMainForm from the class itself.
    for (int i = 0; i < meta->classInfoCount(); ++i) {
        const QMetaClassInfo info = meta->classInfo(i);
        if (qstrcmp(info.name(), name) == 0)
            items += QString::fromUtf8(info.value()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    }
    return items;
}

// What the class infos say about the fields of one class, worked out once per class.
struct FieldRules
{
    QSet<QString> strict;
    QSet<QString> trimmed;
    QHash<QString, int> defaults;
};

// The result refers to an entry of the cache. Adding another class later can move the entries, so
// use the reference within one read or write and do not keep it.
const FieldRules &rulesOf(const QMetaObject *meta)
{
    static QHash<const QMetaObject *, FieldRules> cache;
    auto it = cache.find(meta);
    if (it != cache.end())
        return *it;
    FieldRules rules;
    for (const QString &name : classInfoList(meta, "StrictFields"))
        rules.strict.insert(name.trimmed());
    for (const QString &name : classInfoList(meta, "TrimmedFields"))
        rules.trimmed.insert(name.trimmed());
    for (const QString &pair : classInfoList(meta, "FieldDefaults")) {
        // "IconIndex=-1" has the sign at 9, which gives the name "IconIndex" and the value -1. An
        // entry without "=" gives eq -1: the whole text becomes the name, and its default is 0
        // unless the text is a number.
        const int eq = pair.indexOf(QLatin1Char('='));
        rules.defaults.insert(pair.left(eq).trimmed(), pair.mid(eq + 1).trimmed().toInt());
    }
    return *cache.insert(meta, rules);
}

// Pick properties have no WRITE accessor, so reading changes the pick object itself through this
// pointer. A null result sends the property on to the switch by type.
TPickObject *pickOf(const QMetaProperty &p, const QObject *item)
{
    if (!(p.metaType().flags() & QMetaType::PointerToQObject))
        return nullptr;
    return qobject_cast<TPickObject *>(p.read(item).value<QObject *>());
}

} // namespace

namespace reportfields {

QString WriteFields(const TpdObjectTxt *item)
{
    const QMetaObject *meta = item->metaObject();
    const FieldRules &rules = rulesOf(meta);
    QStringList fields;
    // Property indexes run from the base class down, so starting at this count skips what
    // TpdObjectTxt declares. The seven properties of TpdReportInfoBase come first, and InfoNum of
    // a TpdReportInfoLine is the eighth.
    for (int i = TpdObjectTxt::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        const QString name = QString::fromLatin1(p.name());
        if (TPickObject *pick = pickOf(p, item)) {
            fields << IntText(pick->ValueIndex());
            continue;
        }
        const QVariant value = p.read(item);
        switch (p.metaType().id()) {
        case QMetaType::Int:
            fields << IntText(value.toInt());
            break;
        case QMetaType::Bool:
            fields << BoolText(value.toBool());
            break;
        case QMetaType::Double:
            fields << RealText(value.toDouble());
            break;
        default:
            fields << (rules.trimmed.contains(name) ? value.toString().trimmed() : value.toString());
        }
    }
    return fields.join(QLatin1Char('\t'));
}

void ReadFields(TpdObjectTxt *item, const QStringList &f)
{
    const QMetaObject *meta = item->metaObject();
    const FieldRules &rules = rulesOf(meta);
    // The defaults go in first because the loop below stops where the line ends: a short line
    // still leaves IconIndex at -1. Properties without a default that the line does not reach keep
    // their former value.
    for (auto it = rules.defaults.cbegin(); it != rules.defaults.cend(); ++it)
        item->setProperty(it.key().toLatin1().constData(), it.value());
    const int first = TpdObjectTxt::staticMetaObject.propertyCount();
    // The order matters: TypeObject is set before Setting, so a change of kind that empties the
    // setting cannot wipe the text read from this line.
    for (int i = first; i < meta->propertyCount(); ++i) {
        const int n = i - first + 1;
        // Entry 0 is not read here. A list of three entries fills the first two properties and
        // stops at n = 3.
        if (f.size() <= n)
            break;
        const QMetaProperty p = meta->property(i);
        const QString name = QString::fromLatin1(p.name());
        const QString &text = f.at(n);
        const bool strict = rules.strict.contains(name);
        const int fallback = rules.defaults.value(name, 0);
        if (TPickObject *pick = pickOf(p, item)) {
            pick->SetValueIndex(strict ? StrictInt(text) : IntOr(text, fallback));
            continue;
        }
        switch (p.metaType().id()) {
        case QMetaType::Int:
            p.write(item, strict ? StrictInt(text) : IntOr(text, fallback));
            break;
        case QMetaType::Bool:
            p.write(item, StrictBool(text));
            break;
        case QMetaType::Double:
            p.write(item, RealOr(text));
            break;
        default:
            p.write(item, text);
        }
    }
}

int StrictInt(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw EFWError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid integer value"));
    return value;
}

bool StrictBool(const QString &text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double number = QLocale::c().toDouble(t, &ok);
    if (!ok)
        throw EFWError(QLatin1Char('\'') + text + QStringLiteral("' is not a valid boolean value"));
    return number != 0;
}

int IntOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

double RealOr(const QString &text)
{
    bool ok = false;
    // The copy is needed because replace changes the string in place. "1,5" becomes 1.5, while
    // "1,234.5" turns into "1.234.5", which is no number and gives 0.
    const double value = QLocale::c().toDouble(QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok ? value : 0;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString RealText(double value)
{
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 is written "0.3".
    return QLocale::c().toString(value, 'g', 15);
}

QString IntText(int value)
{
    return QString::number(value);
}

} // namespace reportfields
