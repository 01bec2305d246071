// The mapper of the inspector registers (table scs_reestr_proverka).
#pragma once

#include <core/sql/sql_object.h>

// The lookups the two books share: by name (letters in upper case) and by number, the text
// read as a number (no rows for another text).
class TdmScsReestrProverkaBase : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsReestrProverkaBase(TDMSession *session);
    void OpenByName(const QString &text);
    void OpenByKod(const QString &text);

protected:
    // Kod, short_name, Name, owner and Changetime of the class.
    void addNamedColumns(const QMetaObject *cls);
};

class TdmScsReestrProverka : public TdmScsReestrProverkaBase
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsReestrProverka(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_reestr_proverka"); }
    QString IdFieldName() const override { return QStringLiteral("scs_reestr_proverka_id"); }
};
