// Primary documents of the finance domain and their details, made by the posting procedures.
#pragma once

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

class TpdPrimaryDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_PROPERTY(TObjectID OrgRecID READ OrgRecID WRITE SetOrgRecID)
    Q_PROPERTY(TObjectID OrgSupID READ OrgSupID WRITE SetOrgSupID)
    Q_PROPERTY(TDateTime DatReg READ DatReg WRITE SetDatReg)
    Q_PROPERTY(double NumReg READ NumReg WRITE SetNumReg)
    Q_PROPERTY(TObjectID DocID READ DocID WRITE SetDocID)
    Q_PROPERTY(QString Rem READ Rem WRITE SetRem)
public:
    Q_INVOKABLE explicit TpdPrimaryDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    const QMetaObject *LineClass() const override;

    TObjectID OrgRecID() const { return m_orgRecId; }
    void SetOrgRecID(TObjectID v) { SetIDField(m_orgRecId, v); }
    TObjectID OrgSupID() const { return m_orgSupId; }
    void SetOrgSupID(TObjectID v) { SetIDField(m_orgSupId, v); }
    TDateTime DatReg() const { return m_datReg; }
    void SetDatReg(TDateTime v) { SetDateTimeField(m_datReg, v); }
    double NumReg() const { return m_numReg; }
    void SetNumReg(double v) { SetFloatField(m_numReg, v); }
    // The document the primary document was made from.
    TObjectID DocID() const { return m_docId; }
    void SetDocID(TObjectID v) { SetIDField(m_docId, v); }
    QString Rem() const { return m_rem; }
    void SetRem(const QString &v) { SetStringField(m_rem, v); }

private:
    TObjectID m_orgRecId;
    TObjectID m_orgSupId;
    TDateTime m_datReg;
    double m_numReg = 0;
    TObjectID m_docId;
    QString m_rem;
};

// One detail of a primary document: a currency with its sums and their national amounts.
class TpdPrimaryDocDetail : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_PROPERTY(TObjectID CurrencyID READ CurrencyID WRITE SetCurrencyID)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
    Q_PROPERTY(double PSumNDE READ PSumNDE WRITE SetPSumNDE)
    Q_PROPERTY(double PSumUch READ PSumUch WRITE SetPSumUch)
    Q_PROPERTY(double PSumUchNDE READ PSumUchNDE WRITE SetPSumUchNDE)
    Q_PROPERTY(double Tax1 READ Tax1 WRITE SetTax1)
    Q_PROPERTY(double Tax1NDE READ Tax1NDE WRITE SetTax1NDE)
    Q_PROPERTY(double Tax2 READ Tax2 WRITE SetTax2)
    Q_PROPERTY(double Tax2NDE READ Tax2NDE WRITE SetTax2NDE)
    Q_PROPERTY(double Tax3 READ Tax3 WRITE SetTax3)
    Q_PROPERTY(double Tax3NDE READ Tax3NDE WRITE SetTax3NDE)
    Q_PROPERTY(double Tax4 READ Tax4 WRITE SetTax4)
    Q_PROPERTY(double Tax4NDE READ Tax4NDE WRITE SetTax4NDE)
    Q_PROPERTY(double Psum2 READ Psum2 WRITE SetPsum2)
    Q_PROPERTY(double Psum2Nde READ Psum2Nde WRITE SetPsum2Nde)
    Q_PROPERTY(double Psum3 READ Psum3 WRITE SetPsum3)
    Q_PROPERTY(double Psum3Nde READ Psum3Nde WRITE SetPsum3Nde)
public:
    Q_INVOKABLE explicit TpdPrimaryDocDetail(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override { return &TpdPrimaryDoc::staticMetaObject; }

    TObjectID CurrencyID() const { return m_currencyId; }
    void SetCurrencyID(TObjectID v) { SetIDField(m_currencyId, v); }
#define ZELMAR_PRIMARY_SUM(Name, member)                                                                              \
    double Name() const { return member; }                                                                            \
    void Set##Name(double v) { SetFloatField(member, v); }
    ZELMAR_PRIMARY_SUM(PSum, m_pSum)
    ZELMAR_PRIMARY_SUM(PSumNDE, m_pSumNde)
    ZELMAR_PRIMARY_SUM(PSumUch, m_pSumUch)
    ZELMAR_PRIMARY_SUM(PSumUchNDE, m_pSumUchNde)
    ZELMAR_PRIMARY_SUM(Tax1, m_tax1)
    ZELMAR_PRIMARY_SUM(Tax1NDE, m_tax1Nde)
    ZELMAR_PRIMARY_SUM(Tax2, m_tax2)
    ZELMAR_PRIMARY_SUM(Tax2NDE, m_tax2Nde)
    ZELMAR_PRIMARY_SUM(Tax3, m_tax3)
    ZELMAR_PRIMARY_SUM(Tax3NDE, m_tax3Nde)
    ZELMAR_PRIMARY_SUM(Tax4, m_tax4)
    ZELMAR_PRIMARY_SUM(Tax4NDE, m_tax4Nde)
    ZELMAR_PRIMARY_SUM(Psum2, m_psum2)
    ZELMAR_PRIMARY_SUM(Psum2Nde, m_psum2Nde)
    ZELMAR_PRIMARY_SUM(Psum3, m_psum3)
    ZELMAR_PRIMARY_SUM(Psum3Nde, m_psum3Nde)
#undef ZELMAR_PRIMARY_SUM

private:
    TObjectID m_currencyId;
    double m_pSum = 0, m_pSumNde = 0, m_pSumUch = 0, m_pSumUchNde = 0;
    double m_tax1 = 0, m_tax1Nde = 0, m_tax2 = 0, m_tax2Nde = 0;
    double m_tax3 = 0, m_tax3Nde = 0, m_tax4 = 0, m_tax4Nde = 0;
    double m_psum2 = 0, m_psum2Nde = 0, m_psum3 = 0, m_psum3Nde = 0;
};

class TdmPrimaryDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmPrimaryDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("primary_doc"); }
    QString IdFieldName() const override { return QStringLiteral("primary_doc_id"); }
    QString SourceDocFieldName() const override { return QStringLiteral("doc_id"); }
};

class TdmPrimaryDocDetail : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmPrimaryDocDetail(TDMSession *session);
    QString TableName() const override { return QStringLiteral("primary_doc_detail"); }
    QString IdFieldName() const override { return QStringLiteral("primary_doc_detail_id"); }
};
