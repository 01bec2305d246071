// Accounting certificates and their lines.
#pragma once

#include "fin_fields.h"

#include <flow/flow_doc_cur.h>

// An accounting certificate: dated and numbered, with a remark and its lines.
class TpdFinSpravkaDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
public:
    Q_INVOKABLE explicit TpdFinSpravkaDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    const QMetaObject *LineClass() const override;

    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }

    // Whether closing and reopening work with primary documents.
    virtual bool UsePrimaryDoc() { return true; }
    // Refused with its text while a primary document of the certificate has left status 5;
    // checks only, changes nothing.
    bool CanOpen() override;
    // Each line becomes a primary document in status 5 with a debit and a credit detail,
    // unless the process already holds the certificate's primary documents; then the flow
    // engine's close (which holds the row lock). In the caller's transaction, never commits.
    bool CloseDoc() override;
    // Reopens and deletes the certificate's primary documents, then reopens the certificate.
    void OpenDoc() override;

private:
    void makePrimaryDocs();
    QString m_info;
};

// A line of a certificate: a sum in a currency moved from the credit side (Ob) to the debit
// side (Sr), each side with its account, organisation, person, contract, article, analytics
// item and remark.
class TpdFinSpravkaLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID CurrencyId READ CurrencyId WRITE SetCurrencyId)
    Q_PROPERTY(double PrBalance READ PrBalance WRITE SetPrBalance)
    Q_PROPERTY(double Psum READ Psum WRITE SetPsum)
    Q_PROPERTY(double PsumNde READ PsumNde WRITE SetPsumNde)
    Q_PROPERTY(double Kurs READ Kurs WRITE SetKurs)
    Q_PROPERTY(TObjectID OrgSrId READ OrgSrId WRITE SetOrgSrId)
    Q_PROPERTY(TObjectID OrgObId READ OrgObId WRITE SetOrgObId)
    Q_PROPERTY(TObjectID MolSrId READ MolSrId WRITE SetMolSrId)
    Q_PROPERTY(TObjectID MolObId READ MolObId WRITE SetMolObId)
    Q_PROPERTY(TObjectID FinContractSrId READ FinContractSrId WRITE SetFinContractSrId)
    Q_PROPERTY(TObjectID FinContractObId READ FinContractObId WRITE SetFinContractObId)
    Q_PROPERTY(TObjectID BalanceArticleSrId READ BalanceArticleSrId WRITE SetBalanceArticleSrId)
    Q_PROPERTY(TObjectID BalanceArticleObId READ BalanceArticleObId WRITE SetBalanceArticleObId)
    Q_PROPERTY(TObjectID FinArticleSrId READ FinArticleSrId WRITE SetFinArticleSrId)
    Q_PROPERTY(TObjectID FinArticleObId READ FinArticleObId WRITE SetFinArticleObId)
    Q_PROPERTY(TObjectID FinAnaliticaSrId READ FinAnaliticaSrId WRITE SetFinAnaliticaSrId)
    Q_PROPERTY(TObjectID FinAnaliticaObId READ FinAnaliticaObId WRITE SetFinAnaliticaObId)
    Q_PROPERTY(QString InfoSr READ InfoSr WRITE SetInfoSr)
    Q_PROPERTY(QString InfoOb READ InfoOb WRITE SetInfoOb)
public:
    Q_INVOKABLE explicit TpdFinSpravkaLine(TFWObject *owner = nullptr) : TpdFlowLineCur(owner) { }
    const QMetaObject *DocClass() const override { return &TpdFinSpravkaDoc::staticMetaObject; }

    // A changed date or currency fetches the rate (kind 2) of the line's currency on its date.
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v);
    TObjectID CurrencyId() const { return m_currencyId; }
    void SetCurrencyId(TObjectID v);
    ZELMAR_FIN_FIELD(double, PrBalance, m_prBalance, SetFloatField)
    // Rounded by the line's currency; the national sum follows by the rate.
    double Psum() const { return m_psum; }
    void SetPsum(double v);
    // Rounded by the national currency; stays as typed until the sum or the rate changes.
    double PsumNde() const { return m_psumNde; }
    void SetPsumNde(double v);
    // The national sum follows.
    double Kurs() const { return m_kurs; }
    void SetKurs(double v);
    // The line's own currency, not the document's, and the system's national currency.
    TpdCurrency *GetCurrency() override;
    TpdCurrency *GetNdeCurrency() override;
    ZELMAR_FIN_FIELD(TObjectID, OrgSrId, m_orgSrId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, OrgObId, m_orgObId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, MolSrId, m_molSrId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, MolObId, m_molObId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, FinContractSrId, m_finContractSrId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, FinContractObId, m_finContractObId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, BalanceArticleSrId, m_balanceArticleSrId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, BalanceArticleObId, m_balanceArticleObId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, FinArticleSrId, m_finArticleSrId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, FinArticleObId, m_finArticleObId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, FinAnaliticaSrId, m_finAnaliticaSrId, SetIDField)
    ZELMAR_FIN_FIELD(TObjectID, FinAnaliticaObId, m_finAnaliticaObId, SetIDField)
    ZELMAR_FIN_FIELD(QString, InfoSr, m_infoSr, SetStringField)
    ZELMAR_FIN_FIELD(QString, InfoOb, m_infoOb, SetStringField)

private:
    void fetchKurs();
    TDateTime m_dat;
    TObjectID m_currencyId;
    TpdCurrency *m_currency = nullptr;
    TpdCurrency *m_ndeCurrency = nullptr;
    double m_prBalance = 0;
    double m_psum = 0;
    double m_psumNde = 0;
    double m_kurs = 0;
    TObjectID m_orgSrId, m_orgObId, m_molSrId, m_molObId;
    TObjectID m_finContractSrId, m_finContractObId, m_balanceArticleSrId, m_balanceArticleObId;
    TObjectID m_finArticleSrId, m_finArticleObId, m_finAnaliticaSrId, m_finAnaliticaObId;
    QString m_infoSr;
    QString m_infoOb;
};
