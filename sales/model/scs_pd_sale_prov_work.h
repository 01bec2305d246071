// The row of the inspector's blank-entry grid: a typed blank number finds its sale in the
// inspector report and the inspector register that fits it. Not stored.
#pragma once

#include <core/base/fw_types.h>
#include <core/model/fw.h>

class TpdSaleProv;

class TpdScsSaleProvWork : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Билет (проверяющего)")
    Q_CLASSINFO("Revision", "$Revision:1.0$.$Revision:1.0$")
    Q_PROPERTY(double Num READ Num WRITE SetNum)
    Q_PROPERTY(double SabreNum READ SabreNum WRITE SetSabreNum)
    Q_PROPERTY(TObjectID TypeOperationID READ TypeOperationID WRITE SetTypeOperationID)
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(TObjectID ReestrID READ ReestrID WRITE SetReestrID)
    Q_PROPERTY(int ProvStatus READ ProvStatus WRITE SetProvStatus)
    Q_PROPERTY(QString OrigDist READ OrigDist)
public:
    Q_INVOKABLE explicit TpdScsSaleProvWork(TFWObject *owner = nullptr) : TPDObject(owner) { }

    double Num() const { return m_num; }
    // A new number is looked up in the report; unknown: "Введенный № бланка в базе данных
    // отсутствует, попробуйте произвести загрузку бланков." and the previous number stays.
    void SetNum(double v);
    double SabreNum() const { return m_sabreNum; }
    // Stored, then checked against the sale's ticket number.
    void SetSabreNum(double v);
    TObjectID TypeOperationID() const { return m_typeOperationId; }
    // Looks the sale up again by the type; a blank already in a register is refused.
    void SetTypeOperationID(TObjectID v);
    TObjectID CurrencyID() const { return m_currencyId; }
    void SetCurrencyID(TObjectID v);
    double PSum() const { return m_psum; }
    void SetPSum(double v) { SetFloatField(m_psum, v); }
    TObjectID ReestrID() const { return m_reestrId; }
    void SetReestrID(TObjectID v) { SetIDField(m_reestrId, v); }
    int ProvStatus() const { return m_provStatus; }
    void SetProvStatus(int v) { SetIntegerField(m_provStatus, v); }
    QString OrigDist();

    void SetReportProvID(TObjectID reportProvId) { m_reportProvId = reportProvId; }
    // The entry's sale, created on first use.
    TpdSaleProv *Sale();
    // ReestrID from the register fitting the operation type, the sale's blank type, the
    // currency and the only payment's pay type; nothing when the sale has several payments.
    void FindRegister();
    // Puts the sale into the register fitting the given values (at most one payment).
    void AssignRegister(TObjectID saleId, TObjectID typePayId, TObjectID currencyId, TObjectID bsoTypeId,
                        TObjectID typeOperationId);
    void Clear();

private:
    // Loads the entry's sale by the number (and type, when not 0) in the report.
    bool findSale(double num, TObjectID typeOperationId);
    TObjectID onlyPayType(bool &several);

    double m_num = 0, m_sabreNum = 0, m_psum = 0;
    TObjectID m_typeOperationId, m_currencyId, m_reestrId, m_reportProvId;
    int m_provStatus = 0;
    TpdSaleProv *m_sale = nullptr;
};
