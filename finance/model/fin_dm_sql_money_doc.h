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
};

// The conversions: the money document with the target currency, its rate and the VAT sum.
class TdmFinMoneyConv : public TdmFinMoneyDoc2
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinMoneyConv(TDMSession *session);
};
