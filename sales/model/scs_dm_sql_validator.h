// The mapper of the agent's validators (table scs_validator_org). Dates are compared as whole
// days; an empty bound of a period is open.
#pragma once

#include <core/sql/sql_object.h>

class TdmScsValidator : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmScsValidator(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_validator_org"); }
    QString IdFieldName() const override { return QStringLiteral("scs_validator_org_id"); }

    void OpenByKodExcept(int kod, TObjectID id);
    void OpenByFilter(const QString &validator, const QString &kod, TObjectID orgId, TDateTime date, int isAutoLoad);
    void OpenByValidatorDate(const QString &validator, TDateTime date);
    // Two periods conflict when they overlap; a bound of 0 or empty is open.
    void OpenConflicting(const QString &validator, TDateTime datBeg, TDateTime datEnd, TObjectID id);
    void OpenAutoLoad();
    void OpenByValidatorExcept(const QString &validator, TObjectID id);
    void OpenByDateOrg(TDateTime date, TObjectID orgId);
};
