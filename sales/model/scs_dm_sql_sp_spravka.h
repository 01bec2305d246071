// The mappers of the refund certificates (scs_sp_spravka) and their lines (scs_sp_spravka_line).
#pragma once

#include <flow/flow_doc_cur_sql.h>

// A dated-document mapper: the certificate's currency is an own column and its rate is not stored.
class TdmScsSpSpravka : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmScsSpSpravka(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sp_spravka"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sp_spravka_id"); }
};

class TdmScsSpSpravkaLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmScsSpSpravkaLine(TDMSession *session);
    QString TableName() const override { return QStringLiteral("scs_sp_spravka_line"); }
    QString IdFieldName() const override { return QStringLiteral("scs_sp_spravka_line_id"); }
};
