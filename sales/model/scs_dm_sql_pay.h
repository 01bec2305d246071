// The mapper of the payments of the sales and its query interface.
#pragma once

#include <core/sql/sql_object.h>

class ISQLpdPay
{
public:
    virtual ~ISQLpdPay() = default;
    virtual void OpenBySale(TObjectID saleId) = 0;
    virtual void OpenByKassirReport(TObjectID reportKassirId) = 0;
    // Mode 1 and 3 keep the operation type of the code, 0 and 2 leave it out, 4 keeps the
    // sales without a blank number; code 0 filters nothing.
    virtual void OpenByKassirReportAndPayType(int mode, int operationCode, TObjectID reportKassirId,
                                              TObjectID typePayId) = 0;
};
Q_DECLARE_INTERFACE(ISQLpdPay, "{6C2E8F91-4A3D-4E5B-B7A0-9D1F3C5E7B26}")

class TSQLpdPay : public TSQLObject3, public ISQLpdPay
{
    Q_OBJECT
    Q_INTERFACES(ISQLpdPay)
public:
    Q_INVOKABLE explicit TSQLpdPay(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_pay"); }
    QString IdFieldName() const override { return QStringLiteral("scs_pay_id"); }
    void OpenBySale(TObjectID saleId) override;
    void OpenByKassirReport(TObjectID reportKassirId) override;
    void OpenByKassirReportAndPayType(int mode, int operationCode, TObjectID reportKassirId,
                                      TObjectID typePayId) override;
};
