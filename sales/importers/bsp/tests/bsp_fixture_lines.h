// Hand-written settlement-file lines: a record id and the texts at their columns.
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace bsp_fixture {

// A 136-character line: the identifier in columns 1-3, the message number in 12-13, the given
// texts at their columns (counted from 1); the sequence number stays blank.
inline QString Line(const char *recordId, const QList<QPair<int, QString>> &texts = {})
{
    QString line(136, u' ');
    const QString id = QString::fromLatin1(recordId);
    line.replace(0, 3, id.left(3));
    line.replace(11, 2, id.mid(3, 2));
    for (const auto &t : texts)
        line.replace(t.first - 1, t.second.size(), t.second);
    return line;
}

// A transaction record's common part: date of issue, transaction number, document number.
inline QList<QPair<int, QString>> Transaction(int number, const QString &document = QStringLiteral("5554212345678"),
                                              QList<QPair<int, QString>> more = {})
{
    more.prepend({26, document});
    more.prepend({20, QString::number(number).rightJustified(6, u'0')});
    more.prepend({14, QStringLiteral("240330")});
    return more;
}

} // namespace bsp_fixture
