// The command-line options of the rates converter.
#include <rateconv/zelmar_params.h>

#include <rateconv/html/rateconv_error.h>

// Fills a table of options with defaults, overwrites them from the command line and hands the
// values out. Names have to be added before Parse runs, because Parse drops a name it cannot find.
// Parse and GetValue both look names up with indexOf and use that index on the values, so the two
// lists must grow together.
void TZelmarParams::Add(const QString &name, const QString &defaultValue)
{
    m_names.append(name);
    m_values.append(defaultValue);
}

void TZelmarParams::Parse(const QList<QByteArray> &arguments)
{
    for (const QByteArray &argument : arguments) {
        if (argument.isEmpty() || (argument.at(0) != '-' && argument.at(0) != '\\'))
            continue;
        const QString rest = QString::fromLocal8Bit(argument.mid(1));
        const qsizetype equals = rest.indexOf(QLatin1Char('='));
        // "-rate=a=b" gives the name "rate=" and the value "a=b"; "-rate" gives the name "rate"
        // and "1". The two are therefore separate options.
        const QString name = equals < 0 ? rest : rest.left(equals + 1);
        const QString value = equals < 0 ? QStringLiteral("1") : rest.mid(equals + 1);
        const int index = indexOf(name);
        if (index >= 0)
            m_values[index] = value;
    }
}

QString TZelmarParams::GetValue(const QString &name) const
{
    const int index = indexOf(name);
    const QString value = index >= 0 ? m_values.at(index) : QString();
    // Only "0" raises the error; a name that was not added gives an empty string.
    if (name.contains(QLatin1Char('=')) && value == QLatin1String("0"))
        throw ERateconvError(QStringLiteral("Parameter ") + name + QStringLiteral(" is not defined."));
    return value;
}

int TZelmarParams::indexOf(const QString &name) const
{
    for (int i = 0; i < m_names.size(); ++i) {
        if (m_names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
