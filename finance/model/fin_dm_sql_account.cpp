// The mappers of the invoices and of their lines.
#include "fin_dm_sql_account.h"

#include "fin_account.h"
#include "fin_sql.h"

#include <core/base/fw_ids.h>

// Ties the properties of invoices and invoice lines to their table columns and builds the queries
// that select them. Each constructor registers its fields on top of what its base mapper sets up,
// and the queries then append conditions to the select text of the mapper. The conditions name
// columns, not properties, so a renamed column has to be changed both in the registration and in
// the query texts.
TdmFinAccount::TdmFinAccount(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    const QMetaObject *c = &TpdFinAccount::staticMetaObject;
    AddField(c, QStringLiteral("FinArticleID"), QStringLiteral("fin_article_id"), QStringLiteral("FIN_ARTICLE"));
    // A second copy of the process id, by which the invoices are numbered.
    AddField(c, QStringLiteral("FlowProcessInID"), QStringLiteral("process_in_id"), QStringLiteral("FLOW_PROCESS_IN"));
    // The empty fourth argument means no reference and only holds the place, so that the fifth can
    // be given.
    AddField(c, QStringLiteral("NumReg"), QStringLiteral("num_reg"), QString(), 50);
    AddField(c, QStringLiteral("DatWire"), QStringLiteral("dat_wire"));
    AddField(c, QStringLiteral("OrgFromId"), QStringLiteral("org_from_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("OrgToId"), QStringLiteral("org_to_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("psum"));
    AddField(c, QStringLiteral("PsumNde"), QStringLiteral("psum_nde"));
    AddField(c, QStringLiteral("RateNds"), QStringLiteral("rate_nds"));
    AddField(c, QStringLiteral("PsumNds"), QStringLiteral("psum_nds"));
    AddField(c, QStringLiteral("PsumNdsNde"), QStringLiteral("psum_nds_nde"));
    AddField(c, QStringLiteral("Rem"), QStringLiteral("rem"), QString(), 250);
    AddField(c, QStringLiteral("BlankSeries"), QStringLiteral("bl_serie"), QString(), 20);
    AddField(c, QStringLiteral("BlankNum"), QStringLiteral("bl_num"), QString(), 20);
    AddField(c, QStringLiteral("MoneyControlID"), QStringLiteral("money_control_id"), QStringLiteral("MONEY_CONTROL"));
    // Property and column names differ here: FinBalanceID is kept in BALANCE_ARTICLE_ID, and a
    // condition has to use the latter.
    AddField(c, QStringLiteral("FinBalanceID"), QStringLiteral("BALANCE_ARTICLE_ID"),
             QStringLiteral("FIN_BALANCE_ARTICLE"));
    AddField(c, QStringLiteral("FinBalanceKtID"), QStringLiteral("BALANCE_ARTICLE_KT_ID"),
             QStringLiteral("FIN_BALANCE_ARTICLE"));
    AddField(c, QStringLiteral("FinAnalyticsID"), QStringLiteral("fin_analytics_id"), QStringLiteral("fin_analytics"));
}

void TdmFinAccount::OpenByPeriodWhere(const QString &where)
{
    // The caller's text is joined after "and" as it stands, so a condition with an "or" at its top
    // level needs its own brackets to stay within the period. A text from GetTreeFilter already
    // starts with "and" and can only follow another condition, not open the text.
    OpenSQL(SelectSQL() + QStringLiteral(" where 0=0 and ")
                + TpdFlowDoc::MakePeriodCondition(Session(), QStringLiteral("dat"), QString())
                + QStringLiteral(" and ") + where,
            QString());
}

void TdmFinAccount::OpenClosedByWirePeriod(TDateTime from, TDateTime to)
{
    // Both end days count, and a start later than the end finds nothing. The brackets around the
    // two statuses are needed because "and" binds tighter than "or": without them, invoices with
    // the second status would come back whatever their posting day.
    OpenSQL(SelectSQL() + QStringLiteral(" where dat_wire <= ") + FinDateText(Session(), to) + QStringLiteral(" and ")
                + QStringLiteral(" dat_wire >= ") + FinDateText(Session(), from) + QStringLiteral(" and ( ")
                + QStringLiteral(" status = ") + QString::number(FlowStatus::Exported)
                + QStringLiteral(" or status = ") + QString::number(FlowStatus::Queued) + QStringLiteral(")"),
            QString());
}

QString TdmFinAccount::GetTreeFilter(TObjectID treeId)
{
    // Filters by FLOW_PROCESS_IN_ID, not by the process_in_id copy that serves the numbering. Only
    // processes whose tree_id equals the given node match; those of nodes below it are not
    // gathered.
    return QStringLiteral(" and FLOW_PROCESS_IN_ID in (select ID from FLOW_PROCESS_IN where tree_id = ")
        + IDToStr(treeId) + QStringLiteral(")");
}

// The base mapper is given the column that points to the invoice and the invoice table; the same
// acc_id is registered again below as a property of the line.
TdmFinAccountLine::TdmFinAccountLine(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("acc_id"), QStringLiteral("fin_account"))
{
    const QMetaObject *c = &TpdFinAccountLine::staticMetaObject;
    // The owner-document column holds AccId, without a reference.
    AddField(c, QStringLiteral("AccId"), QStringLiteral("acc_id"));
    AddField(c, QStringLiteral("FinArticleId"), QStringLiteral("fin_article_id"), QStringLiteral("FIN_ARTICLE"));
    AddField(c, QStringLiteral("Kol"), QStringLiteral("Kol"));
    AddField(c, QStringLiteral("PSumUch"), QStringLiteral("psum_uh"));
    AddField(c, QStringLiteral("PsumNdsNde"), QStringLiteral("psum_nds_nde"));
    AddField(c, QStringLiteral("PsumNds"), QStringLiteral("psum_nds"));
    AddField(c, QStringLiteral("Psum"), QStringLiteral("psum"));
    AddField(c, QStringLiteral("PsumNde"), QStringLiteral("psum_nde"));
    AddField(c, QStringLiteral("RateNds"), QStringLiteral("rate_nds"));
    AddField(c, QStringLiteral("PrimaryDocArticleId"), QStringLiteral("primary_doc_article_id"));
    // The job name is stored in lines_accounts, so a search for the property's name will not lead
    // to the column.
    AddField(c, QStringLiteral("JobName"), QStringLiteral("lines_accounts"), QString(), 1000);
    AddField(c, QStringLiteral("FinBalanceID"), QStringLiteral("BALANCE_ARTICLE_ID"),
             QStringLiteral("FIN_BALANCE_ARTICLE"));
    AddField(c, QStringLiteral("FinRabotyId"), QStringLiteral("fin_raboty_id"), QStringLiteral("FIN_RABOTY"));
    AddField(c, QStringLiteral("FinUslugiId"), QStringLiteral("fin_uslugi_id"), QStringLiteral("FIN_USLUGI"));
}

void TdmFinAccountLine::OpenByAccID(TObjectID id)
{
    // An invoice's own key column is also called acc_id, so the invoice's id is passed here
    // unchanged. No order is asked for here.
    OpenSQL(SelectSQL() + QStringLiteral(" where acc_id=") + IDToStr(id), QString());
}
