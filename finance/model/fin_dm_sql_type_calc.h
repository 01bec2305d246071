// The mapper of the types of financial calculation (table fin_type_calc).
#pragma once

#include <core/sql/sql_object.h>

class IdmFinTypeCalc
{
public:
    virtual ~IdmFinTypeCalc() = default;
    // The types of that numeric code.
    virtual void OpenByKod(double kod) = 0;
};
Q_DECLARE_INTERFACE(IdmFinTypeCalc, "{1791727B-F20C-4EE7-B269-218741EB9482}")

class TdmFinTypeCalc : public TSQLObject3, public IdmFinTypeCalc
{
    Q_OBJECT
    Q_INTERFACES(IdmFinTypeCalc)
public:
    Q_INVOKABLE explicit TdmFinTypeCalc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_type_calc"); }
    QString IdFieldName() const override { return QStringLiteral("type_calc_id"); }

    void OpenByKod(double kod) override;
};
