// Payment types and the books of services: the ticket office's payment types, the tree of
// services received, the services rendered and the priced services of the ticket office.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>
#include <refbooks/form_pd.h>

// A payment type ("CA", "IN", "EX", ...), found by its short name.
class TpdTypePay : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double Code READ Code WRITE SetCode)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double TypeAddInf READ TypeAddInf WRITE SetTypeAddInf)
    Q_PROPERTY(TDateTime DateClose READ DateClose WRITE SetDateClose)
    Q_PROPERTY(int IsCreateInvoice READ IsCreateInvoice WRITE SetIsCreateInvoice)
    Q_PROPERTY(int IsConfirmPay READ IsConfirmPay WRITE SetIsConfirmPay)
    Q_PROPERTY(int TypeKassaCheck READ TypeKassaCheck WRITE SetTypeKassaCheck)
public:
    Q_INVOKABLE explicit TpdTypePay(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    // A new object loaded with the type of that short name (letters compared in upper case);
    // unsaved (id 0) when none has it.
    static TpdTypePay *CreateByShortName(TFWObject *owner, const QString &shortName);

    double Code() const { return m_code; }
    void SetCode(double v) { SetFloatField(m_code, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    double TypeAddInf() const { return m_typeAddInf; }
    void SetTypeAddInf(double v) { SetFloatField(m_typeAddInf, v); }
    TDateTime DateClose() const { return m_dateClose; }
    void SetDateClose(TDateTime v) { SetDateTimeField(m_dateClose, v); }
    int IsCreateInvoice() const { return m_isCreateInvoice; }
    void SetIsCreateInvoice(int v) { SetIntegerField(m_isCreateInvoice, v); }
    int IsConfirmPay() const { return m_isConfirmPay; }
    void SetIsConfirmPay(int v) { SetIntegerField(m_isConfirmPay, v); }
    int TypeKassaCheck() const { return m_typeKassaCheck; }
    void SetTypeKassaCheck(int v) { SetIntegerField(m_typeKassaCheck, v); }

    // The code in general number format.
    QVariant GetKodValue() const override;
    // The first type whose short name or name is the text (letters compared in upper case),
    // else whose code is the number the text reads as.
    bool LoadByKodValue(const QVariant &key) override;

private:
    double m_code = 0;
    QString m_shortName;
    QString m_name;
    double m_typeAddInf = 0;
    TDateTime m_dateClose;
    int m_isCreateInvoice = 0;
    int m_isConfirmPay = 0;
    int m_typeKassaCheck = 0;
};

// A service received: a tree of folders and elements under a hierarchical code (03:12).
class TpdRaboty : public TpdObjectParented
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(int Sign READ Sign WRITE SetSign)
    Q_PROPERTY(TObjectID EDIZID READ EDIZID WRITE SetEDIZID)
public:
    Q_INVOKABLE explicit TpdRaboty(TFWObject *owner = nullptr) : TpdObjectParented(owner) { }

    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    int Sign() const { return m_sign; }
    void SetSign(int v) { SetIntegerField(m_sign, v); }
    TObjectID EDIZID() const { return m_edizId; }
    void SetEDIZID(TObjectID v) { SetIDField(m_edizId, v); }

    QString GetKodFieldName() const override { return QStringLiteral("Kod"); }
    QVariant GetKodValue() const override { return m_kod; }
    // The first element (never a folder) of that code, letters compared in upper case.
    bool LoadByKodValue(const QVariant &key) override;

private:
    QString m_kod;
    QString m_shortName;
    int m_sign = 0;
    TObjectID m_edizId;
};

// A service rendered, with its unit and VAT rate.
class TpdFinUslugi : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID EdIzId READ EdIzId WRITE SetEdIzId)
    Q_PROPERTY(double PercentNDS READ PercentNDS WRITE SetPercentNDS)
public:
    Q_INVOKABLE explicit TpdFinUslugi(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    TObjectID EdIzId() const { return m_edIzId; }
    void SetEdIzId(TObjectID v) { SetIDField(m_edIzId, v); }
    double PercentNDS() const { return m_percentNds; }
    void SetPercentNDS(double v) { SetFloatField(m_percentNds, v); }

private:
    QString m_name;
    TObjectID m_edIzId;
    double m_percentNds = 0;
};

// A priced service of the ticket office.
class TpdScsSpUslugi : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double PercentNds READ PercentNds WRITE SetPercentNds)
    Q_PROPERTY(double PercentTax READ PercentTax WRITE SetPercentTax)
    Q_PROPERTY(TObjectID EdizId READ EdizId WRITE SetEdizId)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
public:
    Q_INVOKABLE explicit TpdScsSpUslugi(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    double PercentNds() const { return m_percentNds; }
    void SetPercentNds(double v) { SetFloatField(m_percentNds, v); }
    double PercentTax() const { return m_percentTax; }
    void SetPercentTax(double v) { SetFloatField(m_percentTax, v); }
    TObjectID EdizId() const { return m_edizId; }
    void SetEdizId(TObjectID v) { SetIDField(m_edizId, v); }
    double PSum() const { return m_pSum; }
    void SetPSum(double v) { SetFloatField(m_pSum, v); }
    TObjectID CurrencyId() const { return m_currencyId; }
    void SetCurrencyId(TObjectID v) { SetIDField(m_currencyId, v); }

private:
    QString m_name;
    double m_percentNds = 0;
    double m_percentTax = 0;
    TObjectID m_edizId;
    double m_pSum = 0;
    TObjectID m_currencyId;
};
