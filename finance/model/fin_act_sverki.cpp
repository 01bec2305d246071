// Reconciliation acts.
#include "fin_act_sverki.h"

const QMetaObject *TpdActSverkiDoc::LineClass() const
{
    return &TpdActSverkiLine::staticMetaObject;
}

TdmActSverkiDoc::TdmActSverkiDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    const QMetaObject *c = &TpdActSverkiDoc::staticMetaObject;
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
}

TdmActSverkiLine::TdmActSverkiLine(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("act_sverki_doc_id"), QStringLiteral("ACT_SVERKI_DOC"))
{
    AddField(&TpdActSverkiLine::staticMetaObject, QStringLiteral("MoneyControlId"), QStringLiteral("money_control_id"),
             QStringLiteral("MONEY_CONTROL"));
}
