// Blank types.
#include "bso_type.h"

#include "bso_nsi.h"

#include <flow/flow_pd_process_in.h>
#include <flow/flow_sql.h>
#include <refbooks/sprstd_org.h>

// Each of the three references is kept as an id and an object pointer, and both go to the shared
// helpers, so an id can be asked for without loading its object. The id and the pointer must
// always be passed as a matching pair.
TObjectID TpdBSOType::GetBSOFormID() { return ReferenceID(m_formId, m_form); }
TObjectID TpdBSOType::OrgID() { return ReferenceID(m_orgId, m_org); }
TObjectID TpdBSOType::FlowProcessInID() { return ReferenceID(m_processId, m_process); }
void TpdBSOType::SetBSOFormID(TObjectID v) { SetReference(m_formId, m_form, v); }
void TpdBSOType::SetOrgID(TObjectID v) { SetReference(m_orgId, m_org, v); }
void TpdBSOType::SetFlowProcessInID(TObjectID v) { SetReference(m_processId, m_process, v); }

void TpdBSOType::SetCodeSim(const QString &v)
{
    // Kod is rebuilt only when the field setter returns true. Setting TKT and then 555 on an idle
    // new type makes Kod "TKT/" first and "TKT/555" after the second setter.
    if (SetStringField(m_codeSim, v))
        joinKod();
}

void TpdBSOType::SetKodAvia(const QString &v)
{
    if (SetStringField(m_kodAvia, v))
        joinKod();
}

void TpdBSOType::joinKod()
{
    // Outside the idle state the join is skipped, so a Kod stored in the row is not overwritten
    // while the fields are being filled one by one.
    if (IsIdle())
        SetKod(m_codeSim + QLatin1Char('/') + m_kodAvia);
}

TpdBSOForm *TpdBSOType::BSOForm()
{
    return GetReference(m_form, m_formId);
}

QString TpdBSOType::BSOFormName()
{
    return BSOForm()->Name();
}

TpdOrg *TpdBSOType::Org()
{
    return GetReference(m_org, m_orgId);
}

QString TpdBSOType::OrgName()
{
    return Org()->Name();
}

TpdProcessIn *TpdBSOType::FlowProcessIn()
{
    return GetReference(m_process, m_processId);
}

QString TpdBSOType::FlowProcessInName()
{
    return FlowProcessIn()->Name();
}

bool TpdBSOType::LoadByKodValue(const QVariant &key)
{
    // The cast is unchecked: the type's mapper has to be a TSQLpdBSOType.
    auto *mapper = static_cast<TSQLpdBSOType *>(RequireDMObject());
    // A key that is no whole number, such as "TKT/555", converts to 0, so code 0 is what gets
    // looked up.
    mapper->OpenByCode(key.toInt());
    return mapper->FetchNext(this);
}

TSQLpdBSOType::TSQLpdBSOType(TDMSession *session)
    : TdmBaseNsi(session)
{
    const QMetaObject *c = &TpdBSOType::staticMetaObject;
    // The first name must match a Q_PROPERTY of TpdBSOType, the second is the column of bso_type.
    AddField(c, QStringLiteral("Code"), QStringLiteral("code"));
    AddField(c, QStringLiteral("CodeSim"), QStringLiteral("code_sim"), QString(), 20);
    AddField(c, QStringLiteral("Name"), QStringLiteral("name"), QString(), 250);
    AddField(c, QStringLiteral("BSOFormID"), QStringLiteral("form_bso_id"), QStringLiteral("BSO_FORM"));
    AddField(c, QStringLiteral("CountCoupon"), QStringLiteral("count_coupon"));
    AddField(c, QStringLiteral("KodAvia"), QStringLiteral("kod_avia"), QString(), 20);
    AddField(c, QStringLiteral("OrgID"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("FlowProcessInID"), QStringLiteral("flow_process_in_id"),
             QStringLiteral("FLOW_PROCESS_IN"));
}

void TSQLpdBSOType::OpenByCode(int code)
{
    TSQLParams params;
    BindInt(params, QStringLiteral("CODE"), code);
    // The condition is appended to the plain select and no order is given, so with duplicate codes
    // the database decides which row comes first.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where code = :CODE"), QString(), params);
}
