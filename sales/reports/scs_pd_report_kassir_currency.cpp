// The currency settings of the cashier reports.
#include "scs_pd_report_kassir_currency.h"

#include "scs_pd_report_to_airline.h"

#include <finance/model/fin_pd_balance_article.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_staff.h>

#include <core/model/dmobject.h>

#include <memory>

namespace {


// Finds and maps the settings that tie a currency, and optionally a business process and two
// sub-divisions, to balance articles. The two Create functions hand a query to firstSetting, which
// opens it on the mapper and returns a new object filled from the first row. The mapper links
// properties to columns and builds the conditions. The accessors at the end keep a reference as an
// id with an object pointer beside it. A null id and an id of 0 both count as none in
// OpenBySetting.
bool isNone(TObjectID id)
{
    return id.isNull() || id == TObjectID::fromInt(0);
}

// Reads at most one row: open runs the query on the mapper, and FetchNext fills the new object
// from it. After a hit the dataset is closed, since further rows are not wanted. With no row the
// id is reset to an empty one, so the caller gets an object rather than a null pointer and must
// test its id. Until release, the unique_ptr frees the object if the query throws.
TpdScsReportKassirCurrency *firstSetting(TFWObject *owner,
                                         const std::function<void(TdmScsReportKassirCurrency *)> &open)
{
    std::unique_ptr<TpdScsReportKassirCurrency> setting(new TpdScsReportKassirCurrency(owner));
    auto *mapper = static_cast<TdmScsReportKassirCurrency *>(
        GetDMObject(setting->GetSession(), &TpdScsReportKassirCurrency::staticMetaObject, false));
    open(mapper);
    if (mapper->FetchNext(setting.get()))
        mapper->Dataset()->Close();
    else
        setting->SetID(TObjectID());
    return setting.release();
}

} // namespace

QString TpdScsReportKassirCurrency::FlowProcessName()
{
    // The id is tested first, so a setting without a process gives an empty name without asking
    // for the object.
    TpdProcessIn *process = FlowProcessInID().isNull() ? nullptr : FlowProcessIn();
    return process ? process->Name() : QString();
}

TpdScsReportKassirCurrency *TpdScsReportKassirCurrency::CreateByCurrencyPdr(TFWObject *owner, TObjectID currencyId,
                                                                          TObjectID pdrSrId)
{
    return firstSetting(owner, [&](TdmScsReportKassirCurrency *m) { m->OpenByCurrencyPdr(currencyId, pdrSrId); });
}

TpdScsReportKassirCurrency *TpdScsReportKassirCurrency::CreateBySetting(TFWObject *owner, TObjectID currencyId,
                                                                      TObjectID processId, TObjectID pdrSrId,
                                                                      TObjectID pdrObId)
{
    return firstSetting(owner, [&](TdmScsReportKassirCurrency *m) {
        m->OpenBySetting(currencyId, processId, pdrSrId, pdrObId);
    });
}

TdmScsReportKassirCurrency::TdmScsReportKassirCurrency(TDMSession *session)
    : TSQLObject3(session)
{
    // The property names are spelled as in the class's Q_PROPERTY declarations, which mix Id and
    // ID.
    const QMetaObject *c = &TpdScsReportKassirCurrency::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("BalanceID"), QStringLiteral("balance_article_id"), QStringLiteral("FIN_BALANCE_ARTICLE"));
    AddField(c, QStringLiteral("BalanceObID"), QStringLiteral("balance_article_ob_id"),
             QStringLiteral("FIN_BALANCE_ARTICLE"));
    AddField(c, QStringLiteral("TypeReport"), QStringLiteral("type_report"));
    AddField(c, QStringLiteral("FlowProcessInID"), QStringLiteral("flow_process_in_id"), QStringLiteral("FLOW_PROCESS_IN"));
    AddField(c, QStringLiteral("PdrSrId"), QStringLiteral("pdr_sr_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("PdrObId"), QStringLiteral("pdr_ob_id"), QStringLiteral("PDR"));
}

void TdmScsReportKassirCurrency::OpenByCurrencyPdr(TObjectID currencyId, TObjectID pdrSrId)
{
    // Ordering by id makes the first row the one with the smallest id when several settings match.
    // A setting whose pdr_sr_id is null is not found here, because = does not match null in SQL.
    OpenBound(this,
              SelectWhere(this, QStringLiteral("currency_id = :CUR and pdr_sr_id = :PDR_SR and flow_process_in_id is null"))
                  + QStringLiteral(" order by scs_report_kassir_currency_id"),
              {{QStringLiteral("CUR"), ScsIdValue(currencyId)}, {QStringLiteral("PDR_SR"), ScsIdValue(pdrSrId)}});
}

void TdmScsReportKassirCurrency::OpenBySetting(TObjectID currencyId, TObjectID processId, TObjectID pdrSrId,
                                               TObjectID pdrObId)
{
    TBoundValues values {{QStringLiteral("CUR"), ScsIdValue(currencyId)}, {QStringLiteral("PROCESS"), ScsIdValue(processId)}};
    QString where = QStringLiteral("currency_id = :CUR and flow_process_in_id = :PROCESS");
    // Adds one sub-division condition and, only when the condition has a placeholder, its value,
    // so text and values stay in step. No id needs "is null", as a comparison with null matches
    // nothing. With pdrSrId 7 and pdrObId 0 the text ends in "and pdr_sr_id = :PDR_SR and
    // pdr_ob_id is null", and three values are bound: CUR, PROCESS and PDR_SR.
    const auto side = [&](const QString &column, const QString &name, TObjectID id) {
        if (isNone(id)) {
            where += QStringLiteral(" and ") + column + QStringLiteral(" is null");
            return;
        }
        where += QStringLiteral(" and ") + column + QStringLiteral(" = :") + name;
        values << TBoundValue {name, ScsIdValue(id)};
    };
    side(QStringLiteral("pdr_sr_id"), QStringLiteral("PDR_SR"), pdrSrId);
    side(QStringLiteral("pdr_ob_id"), QStringLiteral("PDR_OB"), pdrObId);
    OpenBound(this, SelectWhere(this, where) + QStringLiteral(" order by scs_report_kassir_currency_id"), values);
}

TObjectID TpdScsReportKassirCurrency::CurrencyId() const
{
    // The cast lets a const getter hand ReferenceID the stored id itself in modifiable form.
    return ReferenceID(const_cast<TObjectID &>(m_currencyId), m_currency);
}

TpdCurrency *TpdScsReportKassirCurrency::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

void TpdScsReportKassirCurrency::SetCurrencyId(TObjectID v)
{
    // Id and pointer go in together; writing m_currencyId alone would leave m_currency as it was.
    SetReference(m_currencyId, m_currency, v);
}

TObjectID TpdScsReportKassirCurrency::BalanceID() const
{
    return ReferenceID(const_cast<TObjectID &>(m_balanceId), m_balance);
}

TpdBalanceArticle *TpdScsReportKassirCurrency::Balance()
{
    return GetReference(m_balance, m_balanceId);
}

void TpdScsReportKassirCurrency::SetBalanceID(TObjectID v)
{
    SetReference(m_balanceId, m_balance, v);
}

TObjectID TpdScsReportKassirCurrency::BalanceObID() const
{
    // Balance and BalanceOb use the same types, so pairing m_balanceId with m_balanceOb would
    // compile; each accessor must keep to its own pair.
    return ReferenceID(const_cast<TObjectID &>(m_balanceObId), m_balanceOb);
}

TpdBalanceArticle *TpdScsReportKassirCurrency::BalanceOb()
{
    return GetReference(m_balanceOb, m_balanceObId);
}

void TpdScsReportKassirCurrency::SetBalanceObID(TObjectID v)
{
    SetReference(m_balanceObId, m_balanceOb, v);
}

TObjectID TpdScsReportKassirCurrency::FlowProcessInID() const
{
    // A setting stored without this id can be found by OpenByCurrencyPdr, one stored with it only
    // by OpenBySetting.
    return ReferenceID(const_cast<TObjectID &>(m_processId), m_process);
}

TpdProcessIn *TpdScsReportKassirCurrency::FlowProcessIn()
{
    return GetReference(m_process, m_processId);
}

void TpdScsReportKassirCurrency::SetFlowProcessInID(TObjectID v)
{
    SetReference(m_processId, m_process, v);
}

TObjectID TpdScsReportKassirCurrency::PdrSrId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_pdrSrId), m_pdrSr);
}

TpdPdr *TpdScsReportKassirCurrency::PdrSr()
{
    return GetReference(m_pdrSr, m_pdrSrId);
}

void TpdScsReportKassirCurrency::SetPdrSrId(TObjectID v)
{
    SetReference(m_pdrSrId, m_pdrSr, v);
}

TObjectID TpdScsReportKassirCurrency::PdrObId() const
{
    // OpenByCurrencyPdr does not filter by this side, so its result may carry any value here.
    return ReferenceID(const_cast<TObjectID &>(m_pdrObId), m_pdrOb);
}

TpdPdr *TpdScsReportKassirCurrency::PdrOb()
{
    return GetReference(m_pdrOb, m_pdrObId);
}

void TpdScsReportKassirCurrency::SetPdrObId(TObjectID v)
{
    SetReference(m_pdrObId, m_pdrOb, v);
}
