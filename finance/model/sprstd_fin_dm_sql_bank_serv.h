// The mapper of the bank and cash services (table bank_service).
#pragma once

#include <core/sql/sql_object.h>

class IdmBankServ
{
public:
    virtual ~IdmBankServ() = default;
    // The service whose id is the key read as a whole number; a key that is none opens nothing.
    virtual void OpenByKeyValue(const QVariant &key) = 0;
    virtual void OpenByBankAcc(TObjectID bankAccId) = 0;
    // The cash services (type_zap 1) of the person in the currency.
    virtual void OpenByCurrencyAndMol(TObjectID currencyId, TObjectID molId) = 0;
};
Q_DECLARE_INTERFACE(IdmBankServ, "{D43C9C07-C1A3-4183-87C1-F0774DEA56C7}")

// The table keeps no owner and no change time.
class TdmBankServ : public TSQLObject3, public IdmBankServ
{
    Q_OBJECT
    Q_INTERFACES(IdmBankServ)
public:
    Q_INVOKABLE explicit TdmBankServ(TDMSession *session);
    QString TableName() const override { return QStringLiteral("bank_service"); }
    QString IdFieldName() const override { return QStringLiteral("bank_service_id"); }

    void OpenByKeyValue(const QVariant &key) override;
    void OpenByBankAcc(TObjectID bankAccId) override;
    void OpenByCurrencyAndMol(TObjectID currencyId, TObjectID molId) override;
};
