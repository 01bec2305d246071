// Accounts for work to customers: the document class and its mapper over fin_ent_accounts_doc,
// as far as the enterprise discounts read them (the customer's account total in a period).
#pragma once

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>

class TpdFinEntAccountsDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
    Q_CLASSINFO("Revision", ".$Revision:1.0$")
public:
    Q_INVOKABLE explicit TpdFinEntAccountsDoc(TFWObject *owner = nullptr) : TpdFlowDocDatNum(owner) { }
};

class TdmFinEntAccountsDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinEntAccountsDoc(TDMSession *session) : TdmFlowDocDatNum3(session) { }
    QString TableName() const override { return QStringLiteral("fin_ent_accounts_doc"); }
    QString IdFieldName() const override { return QStringLiteral("fin_ent_accounts_doc_id"); }
};
