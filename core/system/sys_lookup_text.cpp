// Lookup texts checked against the column's size and the connection's character set.
#include "sys_lookup_text.h"

#include <core/sql/sd_session.h>
#include <core/sql/sql_object.h>

#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace {

// The connection's character set from the kind's connect options (CHARSET=...); empty for
// kinds whose clients carry every character.
QString connectionCharset(TSQLObject2 *mapper)
{
    const auto *session = qobject_cast<const TSDSession *>(mapper->Session());
    if (!session)
        return QString();
    const QStringList options = session->DriverConnectOptions(false).split(QLatin1Char(';'));
    for (const QString &option : options) {
        const QString key = option.section(QLatin1Char('='), 0, 0).trimmed().toUpper();
        if (key == u"CHARSET" || key == u"LOCAL CHARSET" || key == u"LOCAL_CHARSET")
            return option.section(QLatin1Char('='), 1).trimmed().toUpper();
    }
    return QString();
}

// The converter's name of a Firebird character set; empty for sets that hold every character.
QByteArray converterName(const QString &charset)
{
    if (charset.isEmpty() || charset == u"UTF8" || charset == u"UNICODE_FSS" || charset == u"NONE"
        || charset == u"OCTETS")
        return QByteArray();
    if (charset.startsWith(u"WIN"))
        return "windows-" + charset.mid(3).toLatin1();
    if (charset.startsWith(u"ISO8859_"))
        return "ISO-8859-" + charset.mid(8).toLatin1();
    if (charset.startsWith(u"DOS"))
        return "IBM" + charset.mid(3).toLatin1();
    if (charset == u"KOI8R")
        return "KOI8-R";
    if (charset == u"KOI8U")
        return "KOI8-U";
    return charset.toLatin1();
}

// Whether every character survives the way to the database and back. A set this computer
// cannot convert is left to the database.
bool charsetHolds(const QString &charset, const QString &text)
{
    const QByteArray name = converterName(charset);
    if (name.isEmpty())
        return true;
    QStringEncoder encoder(name.constData(), QStringConverter::Flag::Stateless);
    QStringDecoder decoder(name.constData(), QStringConverter::Flag::Stateless);
    if (!encoder.isValid() || !decoder.isValid())
        return true;
    const QByteArray bytes = encoder.encode(text);
    return !encoder.hasError() && QString(decoder.decode(bytes)) == text;
}

} // namespace

std::optional<QString> LookupText(TSQLObject2 *mapper, const QString &property, const QString &text)
{
    QString value = text;
    if (const TSQLParam *column = mapper->FindParamByProperty(property); column && column->Size > 0) {
        qsizetype end = value.size();
        while (end > 0 && value.at(end - 1) == QLatin1Char(' '))
            --end;
        if (value.left(end).toUcs4().size() > column->Size)
            return std::nullopt;
        if (value.toUcs4().size() > column->Size)
            value.truncate(end);
    }
    if (!charsetHolds(connectionCharset(mapper), value))
        return std::nullopt;
    return value;
}
