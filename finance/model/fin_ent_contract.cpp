// Enterprise service contracts and agreed prices.
#include "fin_ent_contract.h"

#include "fin_contract.h"
#include "fin_pd_services.h"
#include "fin_pd_small_books.h"
#include "fin_sql.h"

#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_session.h>
#include <core/sql/sql_params.h>
#include <core/system/form_pd_base_nsi.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_ediz.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <cmath>
#include <memory>

namespace {

// The date without its time of day.
TDateTime wholeDay(TDateTime v)
{
    // The value counts days with the time as a fraction, so 45000.75 becomes 45000. An unset date
    // is passed through as it is.
    return v.isNull() ? v : TDateTime(std::floor(v.value));
}

// Stricter than a null test: the zero date, which CloseDoc writes to the linked contract, counts
// as not set either.
bool isSet(TDateTime v)
{
    return !v.isNull() && v.value > 0;
}

QString dateText(TDateTime v)
{
    return v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

QString numberText(double v)
{
    // Up to 15 significant digits without trailing zeros: 12 gives "12" and 12.5 gives "12.5".
    return QString::number(v, 'g', 15);
}

QString bankAccountText(TpdOrgBankAcc *account)
{
    // An account object can exist without a stored record behind it, as the empty one from
    // CurrentBankAcc, and gives no text.
    if (!account || !account->HasID())
        return QString();
    return QStringLiteral("р/с №") + account->BankAcc() + QStringLiteral(", в ") + account->BankName()
        + QStringLiteral(", в городе ") + account->BankCityName() + QStringLiteral(" код ") + account->BankKod()
        + QStringLiteral(", ") + account->BankAdress();
}

} // namespace

// ---- service contract

TpdFinEntContract::TpdFinEntContract(TFWObject *owner)
    : TpdFlowDoc(owner)
    , m_reasonContract(
          new TPickObject(this, {QStringLiteral("Устава"), QStringLiteral("Приказа"), QStringLiteral("Доверенности")}))
{
    // Picking the first word through the pick object must have the same effect as
    // SetReasonContractIndex(0), which clears the number and dates of the document. An unchanged
    // index is ignored, and so is any change while the contract is not idle, so that loaded values
    // are kept.
    m_reasonContract->OnSetName = [this](int oldIndex, int newIndex) {
        if (oldIndex != newIndex && newIndex == 0 && IsIdle())
            SetReasonContractIndex(0);
    };
}

// These lines supply the id getter, the setter and the object getter that the header declares for
// a plain reference. OrgId and ParentContractId are written out below because their setters also
// fill other fields.
ZELMAR_FIN_REFERENCE(TpdFinEntContract, Pdr, TpdPdr, m_pdrId, m_pdr)
ZELMAR_FIN_REFERENCE(TpdFinEntContract, BankAcc, TpdOrgBankAcc, m_bankAccId, m_bankAcc)
ZELMAR_FIN_REFERENCE(TpdFinEntContract, Contract, TpdContract, m_contractId, m_contract)

QString TpdFinEntContract::BankAccInfo()
{
    // The id is tested first, so no account object is asked for when none is chosen.
    return BankAccId().isNull() ? QString() : bankAccountText(BankAcc());
}

TpdOrgBankAcc *TpdFinEntContract::CurrentBankAcc()
{
    // The object itself marks the search as done. It is created before the lookup, so when nothing
    // is found the empty account stays and later calls do not search again.
    if (!m_currentBankAcc) {
        m_currentBankAcc = new TpdOrgBankAcc(this);
        // Computed, never copied with the contract.
        m_currentBankAcc->NoNestedCopy = true;
        TDMSession *session = GetSession();
        if (TpdOrg *own = GetCurrentOrg(session); own && own->HasID()) {
            const TObjectID id = TpdOrgBankAcc::GetIdByOrgAndCurrency(session, own->GetID(), GetNdeCurrencyID(session));
            if (!id.isNull())
                m_currentBankAcc->Load(id);
        }
    }
    return m_currentBankAcc;
}

QString TpdFinEntContract::CurrentBankAccInfo()
{
    return bankAccountText(CurrentBankAcc());
}

TObjectID TpdFinEntContract::OrgId()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdFinEntContract::SetOrgId(TObjectID v)
{
    // The account is looked for only after a real choice by the user. A load, a copy or a cleared
    // organisation ends here and leaves BankAccId alone.
    if (!SetReference(m_orgId, m_org, v) || !IsIdle() || v.isNull())
        return;
    // The counterparty's only account in the national currency or without one.
    const TObjectID nde = GetNdeCurrencyID(GetSession());
    // The list is freed on return, so just the id of a matching account is kept, not the object.
    std::unique_ptr<TpdOrgBankAccList> accounts(TpdOrgBankAccList::CreateByOrg(GetSession(), v));
    TObjectID only;
    int found = 0;
    for (int i = 0; i < accounts->Count(); ++i) {
        auto *acc = static_cast<TpdOrgBankAcc *>(accounts->Item(i));
        if (acc->GetCurrencyId().isNull() || acc->GetCurrencyId() == nde) {
            only = acc->GetID();
            ++found;
        }
    }
    // With several matches "only" holds the last one, so it counts just when the total is 1. One
    // account in the national currency and another without a currency make 2, and the choice is
    // left to the user.
    if (found == 1)
        SetBankAccId(only);
}

TpdOrg *TpdFinEntContract::Org()
{
    return GetReference(m_org, m_orgId);
}

TObjectID TpdFinEntContract::ParentContractId()
{
    return ReferenceID(m_parentContractId, m_parentContract);
}

void TpdFinEntContract::SetParentContractId(TObjectID v)
{
    if (!SetReference(m_parentContractId, m_parentContract, v) || !IsIdle() || v.isNull())
        return;
    // A user's choice (never a load or a copy, which are not idle) takes the parent's data.
    TpdFinEntContract *parent = ParentContract();
    if (!parent->HasID())
        return;
    // Must come before SetBankAccId below: this call may pick the counterparty's single account by
    // itself, and the parent's account has to win.
    SetOrgId(parent->OrgId());
    // The linked contract becomes an enclosure of the parent's, when the parent has one.
    if (!parent->ContractId().isNull()) {
        // These changes stay in memory. Save stores the linked contract when it is modified and
        // then takes over its id.
        Contract()->SetOrgKontrID(parent->Contract()->OrgKontrID());
        Contract()->SetOrgID(parent->Contract()->OrgID());
        Contract()->SetParentId(parent->ContractId());
    }
    SetBankAccId(parent->BankAccId());
    SetPersonalInfo(parent->PersonalInfo());
    // Set before the number and dates: a change to index 0 clears those fields through the
    // callback from the constructor, so the values copied afterwards are the ones that remain.
    m_reasonContract->SetValueIndex(parent->ReasonContract()->ValueIndex());
    SetDirector(parent->Director());
    SetDocOsnNum(parent->DocOsnNum());
    SetDocOsnDat(parent->DocOsnDat());
    SetDocOsnDatBeg(parent->DocOsnDatBeg());
    SetDocOsnDatEnd(parent->DocOsnDatEnd());
    SetInfoContact(parent->InfoContact());
}

TpdFinEntContract *TpdFinEntContract::ParentContract()
{
    return GetReference(m_parentContract, m_parentContractId);
}

bool TpdFinEntContract::hasLinkedContract() const
{
    // Reads the fields and does not call Contract(), so asking the question neither loads nor
    // makes a contract.
    return m_contract || !m_contractId.isNull();
}

void TpdFinEntContract::SetDatBeg(TDateTime v)
{
    // While loading or copying the value is taken unchanged, with its time of day, and nothing
    // else is touched.
    if (!SetDateTimeField(m_datBeg, IsIdle() ? wholeDay(v) : v) || !IsIdle())
        return;
    // Only the years are compared. With a beginning of 10.02.2025 an end of 31.12.2024 becomes
    // 31.12.2025, while an end in 2025 or later stays. SetDatEnd also passes the new end on to the
    // linked contract.
    if (isSet(m_datBeg) && isSet(m_datEnd) && m_datEnd.toDate().year() < m_datBeg.toDate().year())
        SetDatEnd(TDateTime::fromDate(QDate(m_datBeg.toDate().year(), 12, 31)));
    if (hasLinkedContract())
        Contract()->SetDatBeg(m_datBeg);
}

void TpdFinEntContract::SetDatEnd(TDateTime v)
{
    // The field is set first in every case; the linked contract follows only if the value changed,
    // the contract is idle and a link exists.
    if (SetDateTimeField(m_datEnd, IsIdle() ? wholeDay(v) : v) && IsIdle() && hasLinkedContract())
        Contract()->SetDatEnd(m_datEnd);
}

void TpdFinEntContract::SetDatReg(TDateTime v)
{
    // Clearing the date sets the year to 0, which FyearsStr shows as "00". Unlike DatBeg and
    // DatEnd, the time of day is kept here.
    if (SetDateTimeField(m_datReg, v) && IsIdle())
        SetFyears(isSet(v) ? v.toDate().year() : 0);
}

QString TpdFinEntContract::FyearsStr() const
{
    return QStringLiteral("%1").arg(m_fyears, 2, 10, QLatin1Char('0'));
}

void TpdFinEntContract::SetFyearsStr(const QString &v)
{
    // Text that is not a whole number gives 0; spaces around the digits do no harm.
    SetFyears(v.trimmed().toInt());
}

void TpdFinEntContract::SetReasonContractIndex(int index)
{
    m_reasonContract->SetValueIndex(index);
    // Index 1 or 2 keeps the number and dates, as does index 0 set outside the idle state.
    if (index != 0 || !IsIdle())
        return;
    SetDocOsnNum(QString());
    SetDocOsnDat(TDateTime());
    SetDocOsnDatBeg(TDateTime());
    SetDocOsnDatEnd(TDateTime());
}

QString TpdFinEntContract::NumFull()
{
    // Sub-division 3, year 2024 and number 15 give "(3)-2024-15".
    return QStringLiteral("(") + QString::number(Pdr()->Num()) + QStringLiteral(")-") + FyearsStr()
        + QStringLiteral("-") + numberText(m_num);
}

QString TpdFinEntContract::NumContract() const
{
    // The month has no leading zero: number 15 registered in March gives "15/3", and without a
    // registration date "15/0".
    return numberText(m_num) + QStringLiteral("/") + QString::number(isSet(m_datReg) ? m_datReg.toDate().month() : 0);
}

QString TpdFinEntContract::DatNum() const
{
    return QStringLiteral("№ ") + numberText(m_num) + QStringLiteral(" от ") + dateText(m_datReg);
}

QString TpdFinEntContract::ReasonContractStr() const
{
    const int index = m_reasonContract->ValueIndex();
    QString text = m_reasonContract->Name();
    // The first word, or no choice at all, stands alone; the other two are followed by the details
    // of the document.
    if (index != 1 && index != 2)
        return text;
    text += QStringLiteral(" №") + m_docOsnNum + QStringLiteral(" от ") + dateText(m_docOsnDat) + QStringLiteral("г.");
    // The end of validity is shown only together with a beginning. Order 7 of 01.02.2024, valid
    // from that day to 31.12.2024, reads "Приказа №7 от 01.02.2024г. действует с 01.02.2024 по
    // 31.12.2024г."
    if (isSet(m_docOsnDatBeg)) {
        text += QStringLiteral(" действует с ") + dateText(m_docOsnDatBeg);
        if (isSet(m_docOsnDatEnd))
            text += QStringLiteral(" по ") + dateText(m_docOsnDatEnd);
        text += QStringLiteral("г.");
    }
    return text;
}

TpdFinEntContract *TpdFinEntContract::CreatePrevious(TFWObject *owner, const TFinEntContractParam &param)
{
    auto contract = std::make_unique<TpdFinEntContract>(owner);
    // The cast result is used without a test, so this class must stay registered with
    // TdmFinEntContract or a class derived from it.
    auto *mapper = qobject_cast<TdmFinEntContract *>(::GetDMObject(contract->GetSession(), &staticMetaObject, false));
    mapper->OpenPrevious(param);
    // The query puts the highest id first, so one fetch is enough. Without a row the new object is
    // freed and the caller gets null.
    if (!mapper->FetchNext(contract.get()))
        return nullptr;
    return contract.release();
}

void TpdFinEntContract::TakePdrFromPrevious()
{
    // Its own id keeps the contract from finding itself. A contract not yet stored has no id, and
    // the query then runs over all contracts.
    std::unique_ptr<TpdFinEntContract> previous(CreatePrevious(GetSession(), TFinEntContractParam {GetID()}));
    if (previous)
        SetPdrId(previous->PdrId());
}

void TpdFinEntContract::Save()
{
    // Tests the field and not Contract(), so a linked contract that nobody has opened is not
    // loaded just to be saved. The id is copied after its save because a new contract has none
    // before.
    if (m_contract && m_contract->GetModified()) {
        m_contract->Save();
        SetIDField(m_contractId, m_contract->GetID());
    }
    TpdFlowDoc::Save();
}

bool TpdFinEntContract::CloseDoc()
{
    // The document's row is locked before the linked contract is changed.
    LockFlowDocRow(this);
    if (!ContractId().isNull()) {
        // The zero date stands for no closing date. The linked contract is already saved when the
        // base method gives its result.
        Contract()->SetDatClose(TDateTime(0));
        Contract()->Save();
    }
    return TpdFlowDoc::CloseDoc();
}

void TpdFinEntContract::CopyFrom(TPDObject *source)
{
    // Null when the source is of another class. The base fields are still copied and the document
    // is numbered and saved, but there is no linked contract or price to copy.
    auto *src = qobject_cast<TpdFinEntContract *>(source);
    TpdFlowDoc::CopyFrom(source);
    // Set after the base copy, so that the source's number cannot replace the new one.
    SetNum(GetNextNum());
    // The copy's own linked contract, made over the session from the source's.
    SetIDField(m_contractId, TObjectID());
    // Any contract object held so far belongs to the old link. With the pointer null, Contract()
    // goes by the new id.
    delete m_contract;
    m_contract = nullptr;
    if (src && !src->ContractId().isNull()) {
        auto contract = std::make_unique<TpdContract>(GetSession());
        contract->Assign(src->Contract());
        // Without an id the save below creates a new record instead of writing over the source's
        // contract.
        contract->SetID(TObjectID());
        contract->SetName(QStringLiteral("Копия ") + src->Contract()->Name());
        contract->SetModified(true);
        contract->Save();
        SetIDField(m_contractId, contract->GetID());
    }
    // The copy is stored before its prices, so that they belong to it.
    SetModified(true);
    // The base method is enough here: m_contract is null at this point, so the override would have
    // nothing to store first.
    TpdFlowDoc::Save();
    // A source that was never stored has no id by which prices could be found.
    if (!src || !src->HasID())
        return;
    // The prices are read afresh from the database, so changes not yet saved in the source are not
    // copied. The objects are this list's own and can be turned into new records.
    std::unique_ptr<TPDList> prices(TpdFinEntAgreementPricingUslugi::CreateByFinEntContractId(GetSession(), src->GetID()));
    for (int i = 0; i < prices->Count(); ++i) {
        auto *price = static_cast<TpdFinEntAgreementPricing *>(prices->Item(i));
        // Dropping the id makes the save add a record, and the source's price stays where it is.
        // GetID() below is the id the copy received from its save above.
        price->SetID(TObjectID());
        price->SetFinEntContractId(GetID());
        price->SetModified(true);
        price->Save();
    }
}

void TpdFinEntContract::Delete()
{
    // Kept in a local because the link is cleared before the contract is deleted, and the id is
    // needed again if that fails.
    const TObjectID contractId = ContractId();
    if (!contractId.isNull()) {
        // A separate object is loaded, so clearing the link below does not affect the one about to
        // be deleted.
        std::unique_ptr<TpdContract> contract(new TpdContract(GetSession()));
        contract->Load(contractId);
        // The empty link has to be stored first, or this document's own row would still refer to
        // the contract when it is deleted.
        SetContractId(TObjectID());
        SaveKeepModified();
        TDMSession *session = GetSession();
        const bool quiet = session->QuietErrors;
        // A refusal is an expected outcome here, so errors are kept quiet for this one call. The
        // former setting is put back on both paths, since the catch lets nothing through.
        session->QuietErrors = true;
        try {
            // A failure does not stop the rest: the prices and the document are deleted all the
            // same.
            contract->Delete();
        } catch (...) {
            // Still referenced elsewhere: the contract stays, and so does the link to it.
            SetContractId(contractId);
        }
        session->QuietErrors = quiet;
    }
    // The prices carry this document's id, so they go before the row they refer to.
    std::unique_ptr<TPDList> prices(TpdFinEntAgreementPricingUslugi::CreateByFinEntContractId(GetSession(), GetID()));
    prices->DeleteAllAndSave();
    TpdFlowDoc::Delete();
}

TpdFinEntContractList *TpdFinEntContractList::CreateInWorkPeriod(TFWObject *owner, const QString &where)
{
    auto list = std::make_unique<TpdFinEntContractList>(owner);
    auto *mapper = qobject_cast<TdmFinEntContract *>(
        ::GetDMObject(list->Session(), &TpdFinEntContract::staticMetaObject, false));
    // The mapper opens the query and Fill then reads its rows into the list, so the two calls must
    // stay in this order. The caller owns the list.
    mapper->OpenInWorkPeriod(where);
    list->Fill(&TpdFinEntContract::staticMetaObject, mapper);
    return list.release();
}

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

TObjectID TpdFinEntAgreementPricingUslugi::FinUslugiId()
{
    return ReferenceID(m_finUslugiId, m_finUslugi);
}

void TpdFinEntAgreementPricingUslugi::SetFinUslugiId(TObjectID v)
{
    // The unit is a starting value only: it can be changed afterwards, and a load keeps the stored
    // one. Clearing the service leaves the unit as it is.
    if (SetReference(m_finUslugiId, m_finUslugi, v) && IsIdle() && !v.isNull())
        SetEdizId(FinUslugi()->EdIzId());
}

TpdFinUslugi *TpdFinEntAgreementPricingUslugi::FinUslugi()
{
    return GetReference(m_finUslugi, m_finUslugiId);
}

void TpdFinEntAgreementPricing::SetQuantity(double v)
{
    // The product is not rounded, and the discount and fixed price have no part in it. While
    // loading, the stored sum is kept even where it differs from the product.
    if (SetFloatField(m_quantity, v) && IsIdle())
        m_pSum = m_quantity * m_price;
}

void TpdFinEntAgreementPricing::SetPrice(double v)
{
    // Either field recomputes the sum, so the order of entry does not matter: quantity 3 at price
    // 0 gives 0, and price 12.5 then gives 37.5.
    if (SetFloatField(m_price, v) && IsIdle())
        m_pSum = m_quantity * m_price;
}

TPDList *TpdFinEntAgreementPricingUslugi::CreateByFinEntContractId(TFWObject *owner, TObjectID contractId)
{
    // Values and parameter names stand in the same order in the two lists. CopyFrom and Delete
    // hold the result in a unique_ptr, so the caller owns the list.
    return TPDList::CreateBySQLFile(nullptr, owner, &TpdFinEntAgreementPricingUslugi::staticMetaObject,
                                    QVariantList {contractId.toDouble(), QString()},
                                    QStringList {QStringLiteral("FinEntContractId"), QStringLiteral("aFilter")},
                                    QStringLiteral("CreateByFinEntContractId"));
}

// ---- mappers

TdmFinEntContract::TdmFinEntContract(TDMSession *session)
    : TSQLpdFlowDoc3(session)
{
    const QMetaObject *c = &TpdFinEntContract::staticMetaObject;
    // Properties are named by text, so the compiler does not notice a renamed Q_PROPERTY; its line
    // here must be changed along with it.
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
    // The dotted name reaches into the pick object, so the index is stored and not the word. The
    // order of the words in the constructor is therefore part of the data: a stored 1 means
    // "Приказа".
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
    // Without an id there is no condition, and every contract is a candidate.
    if (!param.DocID.isNull()) {
        sql += QStringLiteral(" where fin_ent_contract_id <> :DOC_ID");
        AddIdParam(params, QStringLiteral("DOC_ID"), param.DocID);
    }
    OpenSQLWithParams(sql + QStringLiteral(" order by fin_ent_contract_id desc"), QString(), params);
}

void TdmFinEntContract::OpenInWorkPeriod(const QString &where)
{
    TSQLParams params;
    // The word "where" is already written, so an empty condition must still yield one that the
    // period bounds can follow with "and".
    QString sql = SelectSQL() + QStringLiteral(" where ") + FinWhereOrAll(where);
    // A bound counts only once it is set: the unset value (−700000) and the zero date leave
    // that side of the period open.
    const TDateTime begin = GetDateWPeriodBegin(Session());
    // For a period from 01.01.2024 a contract that ends on 15.01.2024 is kept, and one whose end
    // equals the bound is left out.
    if (begin.value > 0) {
        sql += QStringLiteral(" and dat_end > :PERIOD_BEGIN");
        AddParam(params, QStringLiteral("PERIOD_BEGIN"), TFieldType::DateTime, QVariant::fromValue(begin));
    }
    const TDateTime end = GetDateWPeriodEnd(Session());
    // The mirror of the lower bound: a contract that begins exactly at the end of the period is
    // left out.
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
    // The sum has its own column, so one entered by hand through SetPSum is read back as it was.
    field("PSum", "Psum");
    field("X", "X");
    field("Name", "Name");
}

TdmFinEntAgreementPricingUslugi::TdmFinEntAgreementPricingUslugi(TDMSession *session)
    : TdmFinEntAgreementPricing(session)
{
    // The base constructor has already added the common columns, and the table name is inherited.
    // This one is tied to the derived class because the base class has no FinUslugiId property.
    AddField(&TpdFinEntAgreementPricingUslugi::staticMetaObject, QStringLiteral("FinUslugiId"),
             QStringLiteral("fin_uslugi_id"), QStringLiteral("fin_uslugi"));
}
