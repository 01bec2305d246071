// The mappers of the money documents and of the conversions.
#include "fin_dm_sql_money_doc.h"

#include "fin_money_control.h"
#include "fin_pd_money_doc.h"

namespace {

TFlowDocColumns moneyDocColumns()
{
    TFlowDocColumns columns;
    columns.numStr = true;
    return columns;
}

} // namespace

TpdFinMoneyDoc2::TpdFinMoneyDoc2(TFWObject *owner)
    : TpdFlowDocCur(owner)
    , m_typeOpl(NewSettlementKind(this))
{
}

TdmFinMoneyDoc2::TdmFinMoneyDoc2(TDMSession *session)
    : TdmFlowDocCur3(session, moneyDocColumns())
{
    const QMetaObject *c = &TpdFinMoneyDoc2::staticMetaObject;
    const auto field = [&](const char *property, const char *column, const char *refTable = nullptr, int size = 0) {
        AddField(c, QLatin1String(property), QLatin1String(column), QLatin1String(refTable), size);
    };
    field("Psum", "Psum");
    field("PsumDoc", "psum_doc");
    field("DatWire", "dat_wire");
    field("FlowProcessInID", "flow_process_in_id", "FLOW_PROCESS_IN");
    field("OrgSobstvID", "org_sobstv_id", "ORG");
    field("FinArticleID", "fin_article_id", "FIN_ARTICLE");
    AddField(c, QStringLiteral("PSumCurr"), QStringLiteral("psum_curr"), QString(), 18, 6);
    field("TypeOpl.ValueIndex", "type_opl");
    field("OrgId", "org_id", "ORG");
    field("Rem", "Rem", nullptr, 2000);
    field("Foundation", "Foundation");
    field("MolSrcId", "mol_src_id", "EMPLOYES");
    field("MolTgtId", "mol_tgt_id", "EMPLOYES");
    field("ParentDocId", "parent_doc_id");
}

TdmFinMoneyConv::TdmFinMoneyConv(TDMSession *session)
    : TdmFinMoneyDoc2(session)
{
    const QMetaObject *c = &TpdFinMoneyConv::staticMetaObject;
    AddField(c, QStringLiteral("CurrToID"), QStringLiteral("currency1_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("PsumNds"), QStringLiteral("psum_nds"), QString(), 18, 6);
    AddField(c, QStringLiteral("CourseTo"), QStringLiteral("course_to"), QString(), 18, 6);
}
