// Enterprise service contracts and agreed prices.
#include "fin_ent_contract.h"

#include "fin_contract.h"
#include "fin_pd_services.h"
#include "fin_pd_small_books.h"
#include "fin_sql.h"

#include <core/model/fw_pick_object.h>
#include <core/sql/sql_params.h>
#include <core/system/form_pd_base_nsi.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_ediz.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

// ---- service contract

TpdFinEntContract::TpdFinEntContract(TFWObject *owner)
    : TpdFlowDoc(owner)
    , m_reasonContract(
          new TPickObject(this, {QStringLiteral("Устава"), QStringLiteral("Приказа"), QStringLiteral("Доверенности")}))
{
}

ZELMAR_FIN_REFERENCE(TpdFinEntContract, Pdr, TpdPdr, m_pdrId, m_pdr)
ZELMAR_FIN_REFERENCE(TpdFinEntContract, Org, TpdOrg, m_orgId, m_org)
ZELMAR_FIN_REFERENCE(TpdFinEntContract, BankAcc, TpdOrgBankAcc, m_bankAccId, m_bankAcc)
ZELMAR_FIN_REFERENCE(TpdFinEntContract, Contract, TpdContract, m_contractId, m_contract)
ZELMAR_FIN_REFERENCE(TpdFinEntContract, ParentContract, TpdFinEntContract,
                     m_parentContractId, m_parentContract)

TObjectID TpdFinEntContract::ContractTypeID()
{
    return ReferenceID(m_contractTypeId, m_contractType);
}

void TpdFinEntContract::SetContractTypeID(TObjectID v)
{
    SetReference(m_contractTypeId, m_contractType, v);
}

TpdFormBaseNsi *TpdFinEntContract::ContractType()
{
    return GetReference(m_contractType, m_contractTypeId);
}

// ---- agreed prices

ZELMAR_FIN_REFERENCE(TpdFinEntAgreementPricing, FinEntContract, TpdFinEntContract,
                     m_finEntContractId, m_finEntContract)
ZELMAR_FIN_REFERENCE(TpdFinEntAgreementPricing, TypeCost, TpdFinEntTypeCost, m_typeCostId, m_typeCost)
ZELMAR_FIN_REFERENCE(TpdFinEntAgreementPricing, Ediz, TpdEDIZ, m_edizId, m_ediz)
ZELMAR_FIN_REFERENCE(TpdFinEntAgreementPricing, Currency, TpdCurrency, m_currencyId, m_currency)
ZELMAR_FIN_REFERENCE(TpdFinEntAgreementPricing, DiscountType, TpdFinDiscountType,
                     m_discountTypeId, m_discountType)
ZELMAR_FIN_REFERENCE(TpdFinEntAgreementPricingUslugi, FinUslugi, TpdFinUslugi, m_finUslugiId, m_finUslugi)

// ---- mappers

TdmFinEntContract::TdmFinEntContract(TDMSession *session)
    : TSQLpdFlowDoc3(session)
{
    const QMetaObject *c = &TpdFinEntContract::staticMetaObject;
    const auto field = [&](const char *property, const char *column, const char *refTable = nullptr, int size = 0) {
        AddField(c, QLatin1String(property), QLatin1String(column), QLatin1String(refTable), size);
    };
    field("Owner", "owner", nullptr, 32);
    field("ChangeTime", "Changetime");
    field("Num", "Num");
    field("PdrId", "pdr_id", "PDR");
    field("OrgId", "org_id", "ORG");
    field("MailAddressFact", "mail_address_fact");
    field("InfoContact", "info_contact");
    field("Address", "address", nullptr, 100);
    field("Name", "Name");
    field("Rem", "Rem");
    field("DatBeg", "dat_beg");
    field("DatEnd", "dat_end");
    field("DatReg", "dat_reg");
    field("Fyears", "fyears", nullptr, 4);
    field("BankAccId", "bank_acc_id", "ORG_BANK_ACC");
    field("PersonalInfo", "personal_info");
    field("ReasonContract.ValueIndex", "reason_contract", nullptr, 1);
    field("DocOsnNum", "doc_osn_num");
    field("DocOsnDat", "doc_osn_dat");
    field("DocOsnDatBeg", "doc_osn_dat_beg");
    field("DocOsnDatEnd", "doc_osn_dat_end");
    field("ContractId", "contract_id", "FIN_CONTRACT");
    field("ParentContractId", "parent_contract_id", "fin_ent_contract");
    field("Director", "Director");
    field("ContractTypeID", "contract_type_id", "BASE_NSI");
}

void TdmFinEntContract::OpenPrevious(const TFinEntContractParam &param)
{
    TSQLParams params;
    QString sql = SelectSQL();
    if (!param.DocID.isNull()) {
        sql += QStringLiteral(" where fin_ent_contract_id <> :DOC_ID");
        AddIdParam(params, QStringLiteral("DOC_ID"), param.DocID);
    }
    OpenSQLWithParams(sql + QStringLiteral(" order by fin_ent_contract_id desc"), QString(), params);
}

void TdmFinEntContract::OpenInWorkPeriod(const QString &where)
{
    TSQLParams params;
    QString sql = SelectSQL() + QStringLiteral(" where ") + FinWhereOrAll(where);
    // A bound counts only once it is set: the unset value (−700000) and the zero date leave
    // that side of the period open.
    const TDateTime begin = GetDateWPeriodBegin(Session());
    if (begin.value > 0) {
        sql += QStringLiteral(" and dat_end > :PERIOD_BEGIN");
        AddParam(params, QStringLiteral("PERIOD_BEGIN"), TFieldType::DateTime, QVariant::fromValue(begin));
    }
    const TDateTime end = GetDateWPeriodEnd(Session());
    if (end.value > 0) {
        sql += QStringLiteral(" and dat_beg < :PERIOD_END");
        AddParam(params, QStringLiteral("PERIOD_END"), TFieldType::DateTime, QVariant::fromValue(end));
    }
    OpenSQLWithParams(sql, QString(), params);
}

TdmFinEntAgreementPricing::TdmFinEntAgreementPricing(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFinEntAgreementPricing::staticMetaObject;
    const auto field = [&](const char *property, const char *column, const char *refTable = nullptr, int size = 0) {
        AddField(c, QLatin1String(property), QLatin1String(column), QLatin1String(refTable), size);
    };
    field("Owner", "owner", nullptr, 32);
    field("ChangeTime", "Changetime");
    field("Quantity", "Quantity");
    field("FixedPrice", "fixed_price");
    field("DateFrom", "date_from");
    field("DateTo", "date_to");
    field("FinEntContractId", "fin_ent_contract_id", "fin_ent_contract");
    field("TypeCostId", "fin_ent_type_cost_id", "fin_ent_type_cost");
    field("EdizId", "ediz_id", "ediz");
    field("CurrencyId", "currency_id", "currency");
    field("DiscountTypeId", "fin_discount_type_id", "fin_discount_type");
    field("Discount", "Discount");
    field("Price", "Price");
    field("PSum", "Psum");
    field("X", "X");
    field("Name", "Name");
}

TdmFinEntAgreementPricingUslugi::TdmFinEntAgreementPricingUslugi(TDMSession *session)
    : TdmFinEntAgreementPricing(session)
{
    AddField(&TpdFinEntAgreementPricingUslugi::staticMetaObject, QStringLiteral("FinUslugiId"),
             QStringLiteral("fin_uslugi_id"), QStringLiteral("fin_uslugi"));
}
