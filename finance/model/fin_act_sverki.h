// Reconciliation acts with an agent and their lines, one line per debt-control record.
#pragma once

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

class TpdActSverkiDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_PROPERTY(TObjectID OrgId READ OrgId WRITE SetOrgId)
    Q_PROPERTY(TObjectID ContractId READ ContractId WRITE SetContractId)
    Q_PROPERTY(TDateTime DatBeg READ DatBeg WRITE SetDatBeg)
    Q_PROPERTY(TDateTime DatEnd READ DatEnd WRITE SetDatEnd)
public:
    Q_INVOKABLE explicit TpdActSverkiDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
    // Variants of the act override only the class of their lines.
    const QMetaObject *LineClass() const override;

    TObjectID OrgId() const { return m_orgId; }
    void SetOrgId(TObjectID v) { SetIDField(m_orgId, v); }
    TObjectID ContractId() const { return m_contractId; }
    void SetContractId(TObjectID v) { SetIDField(m_contractId, v); }
    TDateTime DatBeg() const { return m_datBeg; }
    void SetDatBeg(TDateTime v) { SetDateTimeField(m_datBeg, v); }
    TDateTime DatEnd() const { return m_datEnd; }
    void SetDatEnd(TDateTime v) { SetDateTimeField(m_datEnd, v); }

private:
    TObjectID m_orgId;
    TObjectID m_contractId;
    TDateTime m_datBeg;
    TDateTime m_datEnd;
};

class TpdActSverkiLine : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_PROPERTY(TObjectID MoneyControlId READ MoneyControlId WRITE SetMoneyControlId)
public:
    Q_INVOKABLE explicit TpdActSverkiLine(TFWObject *owner = nullptr) : TpdFlowLineDatNum(owner) { }
    const QMetaObject *DocClass() const override { return &TpdActSverkiDoc::staticMetaObject; }
    TObjectID MoneyControlId() const { return m_moneyControlId; }
    void SetMoneyControlId(TObjectID v) { SetIDField(m_moneyControlId, v); }

private:
    TObjectID m_moneyControlId;
};

class TdmActSverkiDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmActSverkiDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("act_sverki_doc"); }
    QString IdFieldName() const override { return QStringLiteral("act_sverki_doc_id"); }
};

class TdmActSverkiLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmActSverkiLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("act_sverki_line"); }
    QString IdFieldName() const override { return QStringLiteral("act_sverki_line_id"); }
};
