// Payment types and the books of services: the ticket office's payment types, the tree of
// services received, the services rendered and the priced services of the ticket office.
#pragma once

#include <core/model/fw_list.h>
#include <core/system/form_pd_nsi.h>
#include <refbooks/form_pd.h>

class TpdCurrency;
class TpdEDIZ;
Q_MOC_INCLUDE(<refbooks/sprstd_currency.h>)
Q_MOC_INCLUDE(<refbooks/sprstd_ediz.h>)

// A payment type ("CA", "IN", "EX", ...), found by its short name.
class TpdTypePay : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(double Code READ Code WRITE SetCode)
    Q_PROPERTY(QString ShortName READ ShortName WRITE SetShortName)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double TypeAddInf READ TypeAddInf WRITE SetTypeAddInf)
    Q_PROPERTY(QString TypeAddInfName READ TypeAddInfName WRITE SetTypeAddInfName STORED false)
    Q_PROPERTY(TDateTime DateClose READ DateClose WRITE SetDateClose)
    Q_PROPERTY(int IsCreateInvoice READ IsCreateInvoice WRITE SetIsCreateInvoice)
    Q_PROPERTY(int IsConfirmPay READ IsConfirmPay WRITE SetIsConfirmPay)
    Q_PROPERTY(int TypeKassaCheck READ TypeKassaCheck WRITE SetTypeKassaCheck)
public:
    Q_INVOKABLE explicit TpdTypePay(TFWObject *owner = nullptr);

    // A new object loaded with the type of that short name (letters compared in upper case);
    // unsaved (id 0) when none has it.
    static TpdTypePay *CreateByShortName(TFWObject *owner, const QString &shortName);
    // Reloads this object with the type of that short name; emptied to id 0 when none has it.
    bool LoadByShortName(const QString &shortName);

    double Code() const { return m_code; }
    // A new code on an idle object also makes the short name its Kod.
    void SetCode(double v);
    QString ShortName() const { return m_shortName; }
    // Typed into a reference object, the short name reloads it by that key.
    void SetShortName(const QString &v) { SetStringField(m_shortName, v, true); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    double TypeAddInf() const { return m_typeAddInf; }
    void SetTypeAddInf(double v) { SetFloatField(m_typeAddInf, v); }
    // The kinds of additional information, index 0 the empty line.
    const QStringList &TypeAddInfList() const { return m_typeAddInfList; }
    // The text of the kind at TypeAddInf; a stored index outside the list fails.
    QString TypeAddInfName() const;
    // The first kind equal to the text; a text outside the list changes nothing.
    void SetTypeAddInfName(const QString &v);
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
    QStringList m_typeAddInfList;
    double m_code = 0;
    QString m_shortName;
    QString m_name;
    double m_typeAddInf = 0;
    TDateTime m_dateClose;
    int m_isCreateInvoice = 0;
    int m_isConfirmPay = 0;
    int m_typeKassaCheck = 0;
};

class TpdTypePayList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdTypePayList(TFWObject *owner = nullptr) : TPDList(owner) { }
    TpdTypePay *Current() const { return static_cast<TpdTypePay *>(GetCurrent()); }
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
    Q_PROPERTY(TpdEDIZ *EDIZ READ EDIZ)
public:
    Q_INVOKABLE explicit TpdRaboty(TFWObject *owner = nullptr) : TpdObjectParented(owner) { }

    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }
    QString ShortName() const { return m_shortName; }
    void SetShortName(const QString &v) { SetStringField(m_shortName, v); }
    int Sign() const { return m_sign; }
    void SetSign(int v) { SetIntegerField(m_sign, v); }
    TObjectID EDIZID();
    void SetEDIZID(TObjectID v);
    TpdEDIZ *EDIZ();

    QString GetKodFieldName() const override { return QStringLiteral("Kod"); }
    QVariant GetKodValue() const override { return m_kod; }
    // The first element (never a folder) of that code, letters compared in upper case.
    bool LoadByKodValue(const QVariant &key) override;
    // The code for a new child of this record (see FinNextChildKod).
    void GetNextChildKod(QString &kod);

private:
    QString m_kod;
    QString m_shortName;
    int m_sign = 0;
    TObjectID m_edizId;
    TpdEDIZ *m_ediz = nullptr;
};

class TpdRabotyList : public TpdObjectParentedList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdRabotyList(TFWObject *owner = nullptr) : TpdObjectParentedList(owner) { }
};

// A service rendered, with its unit and VAT rate.
class TpdFinUslugi : public TpdBaseNsi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(TObjectID EdIzId READ EdIzId WRITE SetEdIzId)
    Q_PROPERTY(TpdEDIZ *EdIz READ EdIz)
    Q_PROPERTY(double PercentNDS READ PercentNDS WRITE SetPercentNDS)
public:
    Q_INVOKABLE explicit TpdFinUslugi(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    TObjectID EdIzId();
    void SetEdIzId(TObjectID v);
    TpdEDIZ *EdIz();
    double PercentNDS() const { return m_percentNds; }
    void SetPercentNDS(double v) { SetFloatField(m_percentNds, v); }

private:
    QString m_name;
    TObjectID m_edIzId;
    TpdEDIZ *m_edIz = nullptr;
    double m_percentNds = 0;
};

class TpdFinUslugiList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdFinUslugiList(TFWObject *owner = nullptr) : TPDList(owner) { }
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
    Q_PROPERTY(TpdEDIZ *Ediz READ Ediz)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(TpdCurrency *Currency READ Currency)
public:
    Q_INVOKABLE explicit TpdScsSpUslugi(TFWObject *owner = nullptr) : TpdBaseNsi(owner) { }

    QString Name() const { return m_name; }
    // Typed into a reference object, the name reloads it by that key.
    void SetName(const QString &v) { SetStringField(m_name, v, true); }
    double PercentNds() const { return m_percentNds; }
    void SetPercentNds(double v) { SetFloatField(m_percentNds, v); }
    double PercentTax() const { return m_percentTax; }
    void SetPercentTax(double v) { SetFloatField(m_percentTax, v); }
    TObjectID EdizId();
    void SetEdizId(TObjectID v);
    TpdEDIZ *Ediz();
    double PSum() const { return m_pSum; }
    void SetPSum(double v) { SetFloatField(m_pSum, v); }
    TObjectID CurrencyId();
    void SetCurrencyId(TObjectID v);
    TpdCurrency *Currency();

    // The checks before the list form posts a row: "Код не уникален." when another row has
    // the code (letters compared in upper case), then "Укажите валюту услуги" for a price
    // without a currency.
    void CheckBeforePost();
    // The list form's check before posting is this book's CheckBeforePost.
    void CheckKod() override { CheckBeforePost(); }

private:
    QString m_name;
    double m_percentNds = 0;
    double m_percentTax = 0;
    TObjectID m_edizId;
    TpdEDIZ *m_ediz = nullptr;
    double m_pSum = 0;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
};

class TpdScsSpUslugiList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdScsSpUslugiList(TFWObject *owner = nullptr) : TPDList(owner) { }
};
