// The mappers of the money documents and of the conversions (table fin_money_doc).
#pragma once

#include <flow/flow_doc_cur_sql.h>

class TdmFinMoneyDoc2 : public TdmFlowDocCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinMoneyDoc2(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_money_doc"); }
    QString IdFieldName() const override { return QStringLiteral("money_doc_id"); }
    // The documents linked to a document are those whose parent it is.
    QString SourceDocFieldName() const override { return QStringLiteral("parent_doc_id"); }

    void OpenByDatWireTo(TDateTime dat);
    // The articles are ids (already checked as numbers).
    void OpenByOwnOrgPeriod(const QList<qint64> &articles, TDateTime datFrom, TDateTime datTo, TObjectID ownOrgId,
                            TObjectID employeeId);
    void OpenByKassirDoc(TObjectID kassirDocId);
    void OpenForKassirReport(int typeOpl, TObjectID holderId, TObjectID currencyId, TDateTime dat);
    void OpenByPayDoc(bool byPayment, TObjectID docId, TObjectID processId);
};

// Bank documents: the counterparty's and the own bank account.
class TdmFinMoneyDoc2Bank : public TdmFinMoneyDoc2
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinMoneyDoc2Bank(TDMSession *session);
};

// Credit-card receipts: the bank commission in percent and its sum.
class TdmFinMoneyDoc2CrCheck : public TdmFinMoneyDoc2
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinMoneyDoc2CrCheck(TDMSession *session);
};

// The conversions: the money document with the target currency and its rate.
class TdmFinMoneyConv : public TdmFinMoneyDoc2
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinMoneyConv(TDMSession *session);
};
