// The code of a new child in the coded trees of the finance books.
#include "fin_next_child_kod.h"

#include <refbooks/form_pd.h>

#include <algorithm>

// Numbers a new child by parsing the last part of each sibling's code and joining the next number
// to the parent's code. A code without separator is parsed whole, since the missing position -1
// becomes start 0.
int FinKodSuffix(const QString &kod)
{
    const qsizetype cut = std::max(kod.lastIndexOf(QLatin1Char(':')), kod.lastIndexOf(QLatin1Char('.')));
    bool ok = false;
    const int number = kod.mid(cut + 1).trimmed().toInt(&ok);
    return ok ? number : 0;
}

QString FinNextChildKod(TpdObjectParented *parent)
{
    TpdObjectParentedList *children = parent->GetChildren();
    const QByteArray kodProperty = parent->GetKodFieldName().toLatin1();
    // Children whose codes all end in text leave 0 here, so the next one gets 01.
    int largest = children->Count() == 0 ? 1 : 0;
    for (int i = 0; i < children->Count(); ++i)
        largest = std::max(largest, FinKodSuffix(children->Item(i)->property(kodProperty.constData()).toString()));
    const int next = largest + 1;
    const QString parentKod = parent->property(kodProperty.constData()).toString();
    const QString number = (next < 10 ? QStringLiteral("0") : QString()) + QString::number(next);
    return parentKod.isEmpty() ? number : parentKod + QLatin1Char(':') + number;
}
