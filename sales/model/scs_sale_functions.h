// The script functions of the sale templates: id lists checked before they enter SQL.
#pragma once

#include <QObject>
#include <QString>

// Module "TFunctionsScs". Each function fails the template (nothing runs) on a list that is
// not whole numbers joined by commas.
class TFunctionsScs : public QObject
{
    Q_OBJECT
public:
    // "1,2,3" from the list.
    Q_INVOKABLE QString ScsIdList(const QString &ids);
    // "(column in (…) or column in (…))", 1,500 ids a list at most; the column is the template's.
    Q_INVOKABLE QString ScsInList(const QString &column, const QString &ids);
    // The same from a filter " scs_sale_id in (…)".
    Q_INVOKABLE QString ScsSaleFilter(const QString &column, const QString &filter);
};

// Adds the module to the script layer; a second call replaces it.
void RegisterScsSaleFunctions();
