// The mapper of the sales registers (table scs_reestr).
#pragma once

#include <core/sql/sql_object.h>

class TdmScsReestr : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsReestr(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_reestr"); }
    QString IdFieldName() const override { return QStringLiteral("reestr_id"); }

    // Registers whose name is the text, letters compared in upper case.
    void OpenByName(const QString &text);
    void OpenByKod(double kod);
    // Registers whose name is the text, or whose number is the number the text reads as.
    void OpenByNameOrKod(const QString &text);
    // A register other than id has that number.
    bool KodExists(TObjectID id, double kod);
};
