// Reading and writing the fields of text-list lines of the report definitions.
#include "report_fields.h"

#include <core/base/fw_exceptions.h>

#include <QLocale>

namespace reportfields {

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
    const double value = QLocale::c().toDouble(QString(text.trimmed()).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok ? value : 0;
}

QString BoolText(bool value)
{
    return value ? QStringLiteral("-1") : QStringLiteral("0");
}

QString RealText(double value)
{
    return QLocale::c().toString(value, 'g', 15);
}

QString IntText(int value)
{
    return QString::number(value);
}

QString JoinFields(const QStringList &fields)
{
    return fields.join(QLatin1Char('\t'));
}

} // namespace reportfields
