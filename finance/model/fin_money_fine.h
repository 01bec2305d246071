// The penalty document ("Пеня") made from a document on the balance, with its lines.
#pragma once

#include <flow/flow_doc_cur.h>
#include <flow/flow_doc_cur_sql.h>

class TPickObject;

class TpdFinMoneyFineDoc : public TpdFlowDocCur
{
    Q_OBJECT
    Q_CLASSINFO("ClassCaption", "Пеня")
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
    Q_PROPERTY(double PsumInvoice READ PsumInvoice WRITE SetPsumInvoice)
    Q_PROPERTY(TDateTime DatInvoice READ DatInvoice WRITE SetDatInvoice)
    Q_PROPERTY(double Fine READ Fine WRITE SetFine)
    Q_PROPERTY(TDateTime FineDat READ FineDat WRITE SetFineDat)
    Q_PROPERTY(double FineMax READ FineMax WRITE SetFineMax)
    Q_PROPERTY(TObjectID DocId READ DocId WRITE SetDocId)
    Q_PROPERTY(QString NumInvoice READ NumInvoice WRITE SetNumInvoice)
    Q_PROPERTY(TPickObject *PrDoc READ PrDoc)
    Q_PROPERTY(double PsumOpl READ PsumOpl WRITE SetPsumOpl)
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
public:
    Q_INVOKABLE explicit TpdFinMoneyFineDoc(TFWObject *owner = nullptr);
    const QMetaObject *LineClass() const override;

    TObjectID ContractId() const { return m_contractId; }
    void SetContractId(TObjectID v) { SetIDField(m_contractId, v); }
    TObjectID OrgId() const { return m_orgId; }
    void SetOrgId(TObjectID v) { SetIDField(m_orgId, v); }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }
    double PsumInvoice() const { return m_psumInvoice; }
    void SetPsumInvoice(double v) { SetFloatField(m_psumInvoice, v); }
    TDateTime DatInvoice() const { return m_datInvoice; }
    void SetDatInvoice(TDateTime v) { SetDateTimeField(m_datInvoice, v); }
    double Fine() const { return m_fine; }
    void SetFine(double v) { SetFloatField(m_fine, v); }
    TDateTime FineDat() const { return m_fineDat; }
    void SetFineDat(TDateTime v) { SetDateTimeField(m_fineDat, v); }
    double FineMax() const { return m_fineMax; }
    void SetFineMax(double v) { SetFloatField(m_fineMax, v); }
    TObjectID DocId() const { return m_docId; }
    void SetDocId(TObjectID v) { SetIDField(m_docId, v); }
    QString NumInvoice() const { return m_numInvoice; }
    void SetNumInvoice(const QString &v) { SetStringField(m_numInvoice, v); }
    // "Предъявить", "Аннулировать", "Пусто".
    TPickObject *PrDoc() const { return m_prDoc; }
    double PsumOpl() const { return m_psumOpl; }
    void SetPsumOpl(double v) { SetFloatField(m_psumOpl, v); }
    double PSum() const { return m_pSum; }
    void SetPSum(double v) { SetFloatField(m_pSum, v); }

    // PSum: the total of the lines.
    void Recalc() override;
    // The penalty on the work date: the unpaid debt times Fine / 100 per day after FineDat,
    // capped at the debt times FineMax / 100 when FineMax is above 0; rounded to the currency.
    double Penalty(TDateTime workDate);

    // The penalty document made from the document (none when there is none); the caller owns it.
    static TpdFinMoneyFineDoc *CreateByDocId(TDMSession *session, TObjectID docId);

private:
    TObjectID m_contractId;
    TObjectID m_orgId;
    QString m_info;
    double m_psumInvoice = 0;
    TDateTime m_datInvoice;
    double m_fine = 0;
    TDateTime m_fineDat;
    double m_fineMax = 0;
    TObjectID m_docId;
    QString m_numInvoice;
    TPickObject *m_prDoc = nullptr;
    double m_psumOpl = 0;
    double m_pSum = 0;
};

class TpdFinMoneyFineLine : public TpdFlowLineCur
{
    Q_OBJECT
    Q_PROPERTY(double PSum READ PSum WRITE SetPSum)
public:
    Q_INVOKABLE explicit TpdFinMoneyFineLine(TFWObject *owner = nullptr) : TpdFlowLineCur(owner) { }
    const QMetaObject *DocClass() const override { return &TpdFinMoneyFineDoc::staticMetaObject; }
    double PSum() const { return m_pSum; }
    void SetPSum(double v) { SetFloatField(m_pSum, v); }

private:
    double m_pSum = 0;
};

class TdmFinMoneyFineDoc : public TdmFlowDocCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinMoneyFineDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_money_fine_doc"); }
    QString IdFieldName() const override { return QStringLiteral("fin_money_fine_doc_id"); }
};

class TdmFinMoneyFineLine : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinMoneyFineLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_money_fine_line"); }
    QString IdFieldName() const override { return QStringLiteral("fin_money_fine_line_id"); }
};
