// The mappers of the allocation money documents, their kinds and the conversions.
#include "fin_dm_sql_money_doc.h"

#include "fin_money_control.h"
#include "fin_money_doc2_kinds.h"
#include "fin_pd_money_doc.h"

#include <refbooks/sprstd_bound.h>

#include <core/model/fw_pick_object.h>

namespace {

// Maps the money documents of fin_money_doc and its bank, credit-check and conversion variants to
// their columns, and builds the selections over them. The base mapper registers the shared fields
// in its constructor, and each derived mapper adds its own columns after that. The selections
// extend SelectSQL() with conditions and hand the values to OpenBound by name, so a name in the
// text and its entry in the value list have to be added together. The document's constructor also
// ties a change of settlement kind to taking the rate.
TFlowDocColumns moneyDocColumns()
{
    TFlowDocColumns columns;
    columns.numStr = true;
    return columns;
}

QVariant md2Id(TObjectID id)
{
    return QVariant::fromValue(id);
}

QVariant md2Date(TDateTime dat)
{
    return QVariant::fromValue(dat);
}

} // namespace

TpdFinMoneyDoc2::TpdFinMoneyDoc2(TFWObject *owner)
    : TpdFlowDocCur(owner)
    , m_typeOpl(NewSettlementKind(this))
{
    // The handler captures the document itself, so the kind object must not call it after the
    // document is gone.
    m_typeOpl->OnSetName = [this](int oldIndex, int newIndex) {
        // Takes the rate only on a real change while the document is idle: 0 to 1 calls
        // takeRate(), while 1 to 1, or a change made when not idle, leaves the rate as it stands.
        if (oldIndex != newIndex && IsIdle())
            takeRate();
    };
}

TdmFinMoneyDoc2::TdmFinMoneyDoc2(TDMSession *session)
    : TdmFlowDocCur3(session, moneyDocColumns())
{
    const QMetaObject *c = &TpdFinMoneyDoc2::staticMetaObject;
    // Covers the plain columns; a property without a reference table passes an empty table name,
    // and size 0 stands where no length is given.
    const auto field = [&](const char *property, const char *column, const char *refTable = nullptr, int size = 0) {
        AddField(c, QLatin1String(property), QLatin1String(column), QLatin1String(refTable), size);
    };
    field("Psum", "Psum");
    field("PsumDoc", "psum_doc");
    field("DatWire", "dat_wire");
    field("FlowProcessInID", "flow_process_in_id", "FLOW_PROCESS_IN");
    field("OrgSobstvID", "org_sobstv_id", "ORG");
    field("FinArticleID", "fin_article_id", "FIN_ARTICLE");
    field("FinAnalyticsID", "fin_analytics_id", "FIN_ANALYTICS");
    // Added directly because the helper above has no parameter for the last argument, here 6.
    AddField(c, QStringLiteral("PSumCurr"), QStringLiteral("psum_curr"), QString(), 18, 6);
    // The dotted path stores the index of the nested kind object, the same number
    // OpenForKassirReport compares with type_opl.
    field("TypeOpl.ValueIndex", "type_opl");
    field("FinBalanceID", "BALANCE_ARTICLE_ID", "FIN_BALANCE_ARTICLE");
    field("FinBalanceMolID", "BALANCE_ARTICLE_MOL_ID", "FIN_BALANCE_ARTICLE");
    field("OrgId", "org_id", "ORG");
    field("PSumOst", "psum_ost");
    field("Rem", "Rem", nullptr, 2000);
    field("Foundation", "Foundation");
    field("MolSrcId", "mol_src_id", "EMPLOYES");
    field("PdrSrcId", "pdr_src_id", "PDR");
    field("MolTgtId", "mol_tgt_id", "EMPLOYES");
    field("PdrTgtId", "pdr_tgt_id", "PDR");
    field("FinKassirLineId", "fin_kassir_line_id", "FIN_KASSIR_LINE");
    field("ParentDocId", "parent_doc_id");
    field("PsumNds", "psum_nds");
    field("RateNds", "rate_nds");
    field("Distrib", "Distrib", nullptr, 1);
    field("Employes", "employes");
    field("DocIDPay", "doc_id_pay");
    field("X", "x");
}

// The bound is inclusive, and documents with no dat_wire are not selected, since a comparison with
// null is not true.
void TdmFinMoneyDoc2::OpenByDatWireTo(TDateTime dat)
{
    OpenBound(this, SelectSQL() + QStringLiteral(" where dat_wire <= :DAT"), {{QStringLiteral("DAT"), md2Date(dat)}});
}

void TdmFinMoneyDoc2::OpenByOwnOrgPeriod(const QList<qint64> &articles, TDateTime datFrom, TDateTime datTo,
                                          TObjectID ownOrgId, TObjectID employeeId)
{
    // These four names occur in every variant of the statement; only the article values depend on
    // the input.
    TBoundValues values{{QStringLiteral("DAT_FROM"), md2Date(datFrom)},
                        {QStringLiteral("DAT_TO"), md2Date(datTo)},
                        {QStringLiteral("ORG"), md2Id(ownOrgId)},
                        {QStringLiteral("EMPLOYEE"), md2Id(employeeId)}};
    QString sql = SelectSQL() + QStringLiteral(" where dat_wire >= :DAT_FROM and dat_wire <= :DAT_TO");
    // An empty list means no restriction by article; an empty "in ()" would not be valid SQL.
    if (!articles.isEmpty()) {
        QStringList names;
        // Each article gets its own numbered parameter: two articles give "in (:ART0,:ART1)".
        for (int i = 0; i < articles.size(); ++i) {
            const QString name = QStringLiteral("ART") + QString::number(i);
            names << QLatin1Char(':') + name;
            values << TBoundValue{name, md2Id(TObjectID::fromInt(articles.at(i)))};
        }
        sql += QStringLiteral(" and fin_article_id in (") + names.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    // Takes documents of the own organisation whose counterparty is empty or outside main_org,
    // plus those where it is the counterparty itself. With 5 and 8 both in main_org, a document
    // from 5 to 8 is found for 8 but not for 5. The "is not null" matters because one null in the
    // list would make "not in" reject every counterparty, and coalesce keeps documents without a
    // source employee.
    sql += QStringLiteral(" and ((org_sobstv_id = :ORG and (org_id is null or org_id not in"
                          " (select org_id from main_org where org_id is not null))) or org_id = :ORG)"
                          " and coalesce(mol_src_id, 0) <> :EMPLOYEE");
    // A document already counted in a salary accrual of the employee is not offered again.
    sql += QStringLiteral(" and money_doc_id not in (select l.money_doc_id from fin_salary_line l join fin_salary s"
                          " on s.fin_salary_id = l.fin_salary_id where s.employes_id = :EMPLOYEE"
                          " and l.money_doc_id is not null)");
    OpenBound(this, sql, values);
}

// Reaches the documents through the lines of the cashier document. A null status is dropped along
// with 1 and 5, and ordering by currency first keeps each currency's documents together.
void TdmFinMoneyDoc2::OpenByKassirDoc(TObjectID kassirDocId)
{
    OpenBound(this,
              SelectSQL()
                  + QStringLiteral(" where fin_kassir_line_id in (select fin_kassir_line_id from fin_kassir_line"
                                   " where fin_kassir_doc_id = :DOC) and status not in (1, 5)"
                                   " order by currency_id, dat"),
              {{QStringLiteral("DOC"), md2Id(kassirDocId)}});
}

// Selects documents not yet attached to a cashier line, up to and including the date; a null x
// counts as 0 and so passes.
void TdmFinMoneyDoc2::OpenForKassirReport(int typeOpl, TObjectID holderId, TObjectID currencyId, TDateTime dat)
{
    TBoundValues values{{QStringLiteral("CUR"), md2Id(currencyId)},
                        {QStringLiteral("DAT"), md2Date(dat)},
                        {QStringLiteral("TYPE_OPL"), typeOpl}};
    QString sql = SelectSQL()
        + QStringLiteral(" where fin_kassir_line_id is null and currency_id = :CUR and dat <= :DAT"
                         " and type_opl = :TYPE_OPL and coalesce(x, 0) <> 1 and status not in (1, 5)");
    if (!holderId.isNull()) {
        // The holder is matched as the target employee for kind 0 and as the own bank account for
        // other kinds, so holderId must be an id of the matching sort.
        sql += typeOpl == 0 ? QStringLiteral(" and mol_tgt_id = :HOLDER") : QStringLiteral(" and bank_acc_id = :HOLDER");
        values << TBoundValue{QStringLiteral("HOLDER"), md2Id(holderId)};
    }
    OpenBound(this, sql + QStringLiteral(" order by dat"), values);
}

// Follows one of two links to the same document id, doc_id_pay or parent_doc_id; a null process
// leaves the documents of all processes in.
void TdmFinMoneyDoc2::OpenByPayDoc(bool byPayment, TObjectID docId, TObjectID processId)
{
    TBoundValues values{{QStringLiteral("DOC"), md2Id(docId)}};
    QString sql = SelectSQL() + (byPayment ? QStringLiteral(" where doc_id_pay = :DOC")
                                           : QStringLiteral(" where parent_doc_id = :DOC"));
    if (!processId.isNull()) {
        sql += QStringLiteral(" and flow_process_in_id = :PROC");
        values << TBoundValue{QStringLiteral("PROC"), md2Id(processId)};
    }
    OpenBound(this, sql, values);
}

TdmFinMoneyDoc2Bank::TdmFinMoneyDoc2Bank(TDMSession *session)
    : TdmFinMoneyDoc2(session)
{
    // The added properties are registered against the derived document class, not the base class
    // used for the shared fields.
    const QMetaObject *c = &TpdFinMoneyDoc2Bank::staticMetaObject;
    AddField(c, QStringLiteral("BankAccOrgId"), QStringLiteral("bank_acc_org_id"), QStringLiteral("ORG_BANK_ACC"));
    AddField(c, QStringLiteral("BankAccId"), QStringLiteral("bank_acc_id"), QStringLiteral("ORG_BANK_ACC"));
}

TdmFinMoneyDoc2CrCheck::TdmFinMoneyDoc2CrCheck(TDMSession *session)
    : TdmFinMoneyDoc2(session)
{
    const QMetaObject *c = &TpdFinMoneyDoc2CrCheck::staticMetaObject;
    AddField(c, QStringLiteral("BankCom"), QStringLiteral("bank_com"));
    AddField(c, QStringLiteral("PSumBankCom"), QStringLiteral("psum_bank_com"));
}

TdmFinMoneyConv::TdmFinMoneyConv(TDMSession *session)
    : TdmFinMoneyDoc2(session)
{
    const QMetaObject *c = &TpdFinMoneyConv::staticMetaObject;
    // The target currency lives in currency1_id, apart from the currency_id that the selections
    // above filter and sort by.
    AddField(c, QStringLiteral("CurrToID"), QStringLiteral("currency1_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("CourseTo"), QStringLiteral("course_to"), QString(), 18, 6);
}
