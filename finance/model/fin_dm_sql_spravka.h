// The mappers of the accounting certificates (fin_spravka_doc) and their lines
// (fin_spravka_line).
#pragma once

#include <flow/flow_doc_cur_sql.h>

class TdmFinSpravkaDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFinSpravkaDoc(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_spravka_doc"); }
    QString IdFieldName() const override { return QStringLiteral("spravka_doc_id"); }
};

// The debit side keeps the plain column names for organisation, article, analytics item and
// remark, and "_sr_" names for person, contract and account; the credit side "_ob_" names.
class TdmFinSpravkaLine : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFinSpravkaLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("fin_spravka_line"); }
    QString IdFieldName() const override { return QStringLiteral("spravka_line_id"); }
};
