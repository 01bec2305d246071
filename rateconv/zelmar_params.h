// The command-line options of the rates converter.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Two parallel lists: option names and their values. A name that ends in "=" takes a value;
// any other name is a switch that reads "1" when given and keeps its default otherwise.
class TZelmarParams
{
public:
    // Appends a name with its default value.
    void Add(const QString &name, const QString &defaultValue);
    // Reads the arguments from the first to the last. An argument is an option when it begins
    // with "-" or "\"; the rest up to and including the first "=" is the name and what follows
    // the value, or the whole rest is the name with the value "1". The name is looked up
    // without regard to letter case, the first match winning; a name that matches nothing,
    // and any other argument, is ignored.
    void Parse(const QList<QByteArray> &arguments);
    // The value of the first name that matches without regard to case. For a name with "="
    // the value "0" means "not defined", which fails with "Parameter <name> is not defined.".
    QString GetValue(const QString &name) const;

private:
    int indexOf(const QString &name) const;

    QStringList m_names;
    QStringList m_values;
};
