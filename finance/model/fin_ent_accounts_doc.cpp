// Accounts for work to customers, their payment lines and the enterprise settings.
#include "fin_ent_accounts_doc.h"

#include "fin_contract.h"
#include "fin_ent_accounts_line.h"
#include "fin_ent_contract.h"
#include "fin_ent_price.h"
#include "fin_ent_raboty.h"
#include "fin_money_control.h"
#include "fin_sql.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/system/form_pd_base_nsi.h>
#include <core/sql/sql_params.h>
#include <flow/flow_pd_type.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <memory>

// ---- account

const QMetaObject *TpdFinEntAccountsDoc::LineClass() const
{
    return &TpdFinEntAccountsLine::staticMetaObject;
}

TObjectID TpdFinEntAccountsDoc::OrgId()
{
    return ReferenceID(m_orgId, m_org);
}

// Choosing another customer on an idle account clears the contract, recomputes the discount and
// reports the change. Outside the idle state only the id is kept, so a stored contract and
// discount are not overwritten.
void TpdFinEntAccountsDoc::SetOrgId(TObjectID v)
{
    if (!SetReference(m_orgId, m_org, v) || !IsIdle())
        return;
    // The contract was chosen for the former customer, so it is dropped before anything is derived
    // for the new one.
    SetContractId(TObjectID());
    // The unique_ptr frees the discount records on return; only their sum is kept.
    std::unique_ptr<TPDList> discounts(TPDList::CreateByFilter(this, {QVariant::fromValue(m_orgId)},
                                                               {QStringLiteral("OrgId")},
                                                               &TpdFinEntOrgDiscount::staticMetaObject));
    double sum = 0;
    for (int i = 0; i < discounts->Count(); ++i)
        sum += static_cast<TpdFinEntOrgDiscount *>(discounts->Item(i))->Percent();
    // The percents are added, not compounded: records of 5 and 3 give 8, and a customer without
    // records gets 0.
    SetDiscount(sum);
    // Needed although SetContractId may already have called it: an account whose contract was
    // empty sees no change there.
    OnPartyChanged();
}

TpdOrg *TpdFinEntAccountsDoc::Org()
{
    return GetReference(m_org, m_orgId);
}

TObjectID TpdFinEntAccountsDoc::ContractId()
{
    return ReferenceID(m_contractId, m_contract);
}

// Notifies only when the reference really changed on an idle account, so setting the same contract
// again does not discard what was derived.
void TpdFinEntAccountsDoc::SetContractId(TObjectID v)
{
    if (SetReference(m_contractId, m_contract, v) && IsIdle())
        OnPartyChanged();
}

TpdContract *TpdFinEntAccountsDoc::Contract()
{
    return GetReference(m_contract, m_contractId);
}

ZELMAR_FIN_REFERENCE(TpdFinEntAccountsDoc, MoneyControl, TpdMoneyControl, m_moneyControlId, m_moneyControl)

ZELMAR_FIN_REFERENCE(TpdFinEntAccountsDoc, Pdr, TpdPdr, m_pdrId, m_pdr)

TObjectID TpdFinEntAccountsDoc::BaseNsiPurposeID()
{
    return ReferenceID(m_baseNsiPurposeId, m_baseNsiPurpose);
}

void TpdFinEntAccountsDoc::SetBaseNsiPurposeID(TObjectID v)
{
    SetReference(m_baseNsiPurposeId, m_baseNsiPurpose, v);
}

TpdFormBaseNsi *TpdFinEntAccountsDoc::BaseNsiPurpose()
{
    return GetReference(m_baseNsiPurpose, m_baseNsiPurposeId);
}

// Reads the payment lines on first use and keeps them. They belong to the id of that moment, so
// code that changes the account's identity must drop them, as Load and CopyFrom do.
TpdFinEntAccountsDocOplList *TpdFinEntAccountsDoc::LinesOplata()
{
    if (!m_linesOplata)
        m_linesOplata = FlowLinesByDocID<TpdFinEntAccountsDocOplList>(
            this, &TpdFinEntAccountsDocOpl::staticMetaObject, GetID());
    return m_linesOplata;
}

void TpdFinEntAccountsDoc::Load(TObjectID id)
{
    // Dropped before the new row is read, otherwise LinesOplata() would go on returning the
    // payments of the account loaded before. The pointer is cleared too, since it marks whether
    // the lines were read.
    delete m_linesOplata;
    m_linesOplata = nullptr;
    TpdFlowDocDatNum::Load(id);
}

// Loaded once and kept across Load, because it depends on the session and not on the document. The
// account is passed as its owner.
TpdCurrency *TpdFinEntAccountsDoc::NdeCurrency()
{
    if (!m_nde) {
        m_nde = new TpdCurrency(this);
        m_nde->Load(GetNdeCurrencyID(GetSession()));
    }
    return m_nde;
}

// Accepts null, for which the sum is 0, so an account without a money-control record needs no
// special case.
double TpdFinEntAccountsDoc::MoneyControlSum(TpdMoneyControl *record)
{
    return record ? record->PsumAccount() : 0;
}

// Builds an account from the latest earlier one that fits the given blank series and number. The
// caller gets an object even when no row was found, so the pointer does not tell whether there was
// a match.
TpdFinEntAccountsDoc *TpdFinEntAccountsDoc::CreateByParam(TFWObject *owner, const TFinEntAccountsDocParam &param)
{
    auto account = std::make_unique<TpdFinEntAccountsDoc>(owner);
    auto *mapper =
        qobject_cast<IDMFinEntAccountsDoc *>(::GetDMObject(account->GetSession(), &staticMetaObject, false));
    // OpenPrevious sorts by descending id, so the single fetch that follows takes the row with the
    // highest id. The fetch must go to the same mapper, with no other query opened on it in
    // between.
    mapper->OpenPrevious(param);
    ::GetDMObject(account->GetSession(), &staticMetaObject, false)->FetchNext(account.get());
    // Until this release the unique_ptr destroys the account if opening or fetching throws.
    return account.release();
}

bool TpdFinEntAccountsDoc::CloseDoc()
{
    // The row is locked before the lines are saved, so the lock already covers the saving and the
    // closing. Unsaved line edits are written before the base class closes the document.
    LockFlowDocRow(this);
    GetLines()->SaveAll();
    return TpdFlowDocDatNum::CloseDoc();
}

void TpdFinEntAccountsDoc::CopyFrom(TPDObject *source)
{
    // The base copies first; the steps after it then undo what must not be shared with the source.
    TpdFlowDocDatNum::CopyFrom(source);
    // The lines and payments held in memory belong to the former content of this object, so both
    // caches are emptied and read anew when next asked for.
    FreeLines();
    delete m_linesOplata;
    m_linesOplata = nullptr;
    SetNum(GetNextNum());
    // A shared record would tie two accounts together: deleting the cashless copy would zero the
    // sum on the source's record.
    SetMoneyControlId(TObjectID());
}

void TpdFinEntAccountsDoc::Delete()
{
    // The payment lines refer to the account, so they go first. LinesOplata() reads them if they
    // were not read yet, so stored payments are included.
    LinesOplata()->DeleteAllAndSave();
    TpdFlowDocDatNum::Delete();
}

// Lists the accounts of one process tree that also meet the given condition. A null docClass means
// the plain account class; another class must have a mapper with IDMFinEntAccountsDoc. The caller
// receives the list.
TpdFinEntAccountsDocList *TpdFinEntAccountsDocList::CreateByTree(TFWObject *owner, const QString &treeId,
                                                                 const QString &where, TPDClass docClass)
{
    if (!docClass)
        docClass = &TpdFinEntAccountsDoc::staticMetaObject;
    auto list = std::make_unique<TpdFinEntAccountsDocList>(owner);
    list->SetPDClass(docClass);
    TDMObject *dm = ::GetDMObject(list->Session(), docClass, false);
    qobject_cast<IDMFinEntAccountsDoc *>(dm)->OpenByTree(treeId, where);
    // Reads the rows of the query just opened on the same mapper, so no other query may be run on
    // it between the two calls.
    list->Fill(docClass, dm);
    return list.release();
}

// ---- cashless account

TpdOrg *TpdFinEntAccountsDocBn::CurrentOrg()
{
    return static_cast<TpdOrg *>(GetConstObject(GetSession(), QStringLiteral("ORG"), &TpdOrg::staticMetaObject));
}

TpdFinEntContract *TpdFinEntAccountsDocBn::FinEntContract()
{
    // A separate flag rather than a null test: null is a valid answer when no enterprise contract
    // exists, and it must not cause a new query on each call.
    if (!m_finEntContractRead) {
        m_finEntContractRead = true;
        m_finEntContract = static_cast<TpdFinEntContract *>(
            TPDObject::CreateByFilter(&TpdFinEntContract::staticMetaObject, this, {QStringLiteral("ContractId")},
                                      {QVariant::fromValue(ContractId())}));
    }
    return m_finEntContract;
}

TpdFinEntPriceDoc *TpdFinEntAccountsDocBn::FinEntPriceDoc()
{
    // As above, the flag remembers that a search was made even if it found nothing.
    if (!m_finEntPriceDocRead) {
        m_finEntPriceDocRead = true;
        std::unique_ptr<TPDList> lists(TPDList::CreateBySQLFile(
            &TpdFinEntPriceDocList::staticMetaObject, GetSession(), &TpdFinEntPriceDoc::staticMetaObject,
            QVariantList {QVariant::fromValue(PdrId()), QVariant::fromValue(Dat())},
            QVariantList {QStringLiteral("PdrID"), QStringLiteral("Dat")}, QStringLiteral("CreateByDatPdr")));
        // The list is freed at the end of this block, so its first row is created again by id with
        // this account as owner. Without a row the result stays null.
        if (lists->Count() > 0)
            m_finEntPriceDoc = static_cast<TpdFinEntPriceDoc *>(
                TPDObject::CreateById(&TpdFinEntPriceDoc::staticMetaObject, this, lists->Item(0)->GetID()));
    }
    return m_finEntPriceDoc;
}

// Adds up the lines into the three account totals. Lines of 100, 20, 120 and 50, 10, 60 give 150,
// 30 and 180; with no lines all three become 0.
void TpdFinEntAccountsDocBn::RecalcSums()
{
    double psum = 0;
    double nds = 0;
    double withNds = 0;
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinEntAccountsLine *>(lines->Item(i));
        psum += line->Psum();
        nds += line->PsumNds();
        // Summed from the lines themselves instead of as psum plus nds, so the total matches the
        // lines even where their rounding differs.
        withNds += line->PsumSNds();
    }
    SetPsum(psum);
    SetPsumNds(nds);
    SetPsumSNds(withNds);
    // Discards the debt list as well, so the next Dolg() reads the records again.
    OnPartyChanged();
}

void TpdFinEntAccountsDocBn::OnPartyChanged()
{
    // Outside the idle state the debt list is kept, so setting fields in bulk does not discard it.
    if (!IsIdle())
        return;
    delete m_debts;
    m_debts = nullptr;
}

// The customer's debt in the NDE currency: the rests of the open money-control records, added up.
// The record list is kept until OnPartyChanged drops it, so repeated calls only add again.
double TpdFinEntAccountsDocBn::Dolg()
{
    TpdCurrency *nde = NdeCurrency();
    if (!m_debts)
        m_debts = TpdMoneyControlList::CreateOpenFiltered(this, TTypeDK::tdkNone, OrgId(), TObjectID(), nde->GetID(),
                                                          TObjectID(), 0, 0);
    double sum = 0;
    for (int i = 0; i < m_debts->Count(); ++i)
        sum += static_cast<TpdMoneyControl *>(m_debts->Item(i))->PsumOst();
    // Rounded once, at the end. With two decimals, three rests of 0.004 give 0.01, where rounding
    // each would give 0.
    return nde->RoundSum(sum);
}

void TpdFinEntAccountsDocBn::Delete()
{
    // Checked before anything is changed, so a refused deletion leaves the money-control record as
    // it was.
    if (GetLines()->Count() > 0)
        throw EFWError(QStringLiteral("Документ содержит линии, удаление невозможно"));
    // The record outlives the account. Its sum, account id and invoice date are cleared and saved
    // first, so that it does not point to an account that is gone.
    if (!MoneyControlId().isNull()) {
        TpdMoneyControl *record = MoneyControl();
        record->SetPsumAccount(0);
        record->SetIdAccount(TObjectID());
        record->SetDatInvoice(TDateTime());
        record->Save();
    }
    TpdFinEntAccountsDoc::Delete();
}

// ---- payment lines

TObjectID TpdFinEntAccountsDocOpl::CurrencyId()
{
    return ReferenceID(m_currencyId, m_currency);
}

TpdCurrency *TpdFinEntAccountsDocOpl::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

TpdCurrency *TpdFinEntAccountsDocOpl::baseCurrency()
{
    // Loaded on first use and then reused for both the cross course and the rounding.
    if (!m_base) {
        m_base = new TpdCurrency(this);
        m_base->Load(GetBaseCurrencyID(GetSession()));
    }
    return m_base;
}

void TpdFinEntAccountsDocOpl::SetCurrencyId(TObjectID v)
{
    // Outside the idle state the stored course is kept and not replaced by a newly computed one.
    if (!SetReference(m_currencyId, m_currency, v) || !IsIdle())
        return;
    TpdFlowDocDatNum *account = Doc();
    // The course is taken for the account's date, or for an empty date when the line has no
    // document. A changed course goes on through SetCourse to recalcNde, so the converted sum
    // follows.
    SetCourse(Currency()->GetCrossCourse(baseCurrency(), 2, account ? account->Dat() : TDateTime()));
}

// Derives the sum in the base currency from the paid sum and the course. Both setters below end
// here, and the result is rounded in SetPsumOplNde.
void TpdFinEntAccountsDocOpl::recalcNde()
{
    SetPsumOplNde(ConvertSum(GetSession(), m_psumOplCurr, m_course, 1));
}

void TpdFinEntAccountsDocOpl::SetPsumOplCurr(double v)
{
    if (SetFloatField(m_psumOplCurr, v) && IsIdle())
        recalcNde();
}

void TpdFinEntAccountsDocOpl::SetCourse(double v)
{
    if (SetFloatField(m_course, v) && IsIdle())
        recalcNde();
}

void TpdFinEntAccountsDocOpl::SetPsumOplNde(double v)
{
    // Rounded only in the idle state, so other assignments keep the value exactly as given. A sum
    // entered by hand lasts until the paid sum or the course changes.
    SetFloatField(m_psumOplNde, IsIdle() ? baseCurrency()->RoundSum(v) : v);
}

// ---- settings

TpdFlowType *GetFinEntAccountsNal(TDMSession *session)
{
    // The static_cast relies on the class passed in the call, so the two must name the same type.
    return static_cast<TpdFlowType *>(
        GetConstObject(session, QStringLiteral("FIN_ENT_ACCOUNTS_NAL"), &TpdFlowType::staticMetaObject));
}

void SetFinEntAccountsNal(TDMSession *session, TpdFlowType *value)
{
    SetConstObject(session, QStringLiteral("FIN_ENT_ACCOUNTS_NAL"), value);
}

TpdFlowType *GetFinEntAccountsBn(TDMSession *session)
{
    return static_cast<TpdFlowType *>(
        GetConstObject(session, QStringLiteral("FIN_ENT_ACCOUNTS_BN"), &TpdFlowType::staticMetaObject));
}

void SetFinEntAccountsBn(TDMSession *session, TpdFlowType *value)
{
    SetConstObject(session, QStringLiteral("FIN_ENT_ACCOUNTS_BN"), value);
}

QString GetFinEntLicense(TDMSession *session)
{
    return GetConstValue(session, QStringLiteral("FIN_ENT_LICENSE"));
}

void SetFinEntLicense(TDMSession *session, const QString &value)
{
    SetConstValue(session, QStringLiteral("FIN_ENT_LICENSE"), value);
}

// ---- mappers

namespace {

TFlowDocColumns accountColumns()
{
    TFlowDocColumns columns;
    // Keeps the base from declaring the number column, because the account's constructor maps it
    // itself after the blank fields.
    columns.num = false;
    return columns;
}

} // namespace

TdmFinEntAccountsDoc::TdmFinEntAccountsDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session, accountColumns())
{
    const QMetaObject *c = &TpdFinEntAccountsDoc::staticMetaObject;
    // Shortens the declarations below. Without a table name the null pointer becomes an empty
    // text, which is how a column without a reference is declared.
    const auto field = [&](const char *property, const char *column, const char *refTable = nullptr, int size = 0) {
        AddField(c, QLatin1String(property), QLatin1String(column), QLatin1String(refTable), size);
    };
    field("BlankSerie", "blank_serie");
    field("BlankNum", "blank_num");
    // Has to stay as long as accountColumns() switches the base's number off; otherwise the number
    // would not be mapped.
    field("Num", "num");
    field("OrgId", "org_id", "ORG");
    field("ContractId", "contract_id", "FIN_CONTRACT");
    field("Discount", "Discount");
    field("Info", "Info");
    field("Psum", "Psum");
    field("PsumNds", "psum_nds");
    field("PsumSNds", "psum_s_nds");
    field("MoneyControlId", "money_control_id", "MONEY_CONTROL");
    field("PsumNal", "psum_nal");
    field("X", "X", nullptr, 1);
    field("DatReg", "dat_reg");
    field("PayDat", "pay_dat");
    field("PdrId", "pdr_id", "PDR");
    field("WarrantyDoc", "warranty_doc");
    field("WarrantyFio", "warranty_fio");
    field("BaseNsiPurposeID", "base_nsi_purpose_id", "BASE_NSI");
}

// Opens the other accounts with the same blank series and number, newest id first. An empty part
// of the key asks for any filled-in value: series "AB" with no number gives blank_serie =
// :BLANK_SERIE and blank_num > ' '.
void TdmFinEntAccountsDoc::OpenPrevious(const TFinEntAccountsDocParam &param)
{
    TSQLParams params;
    AddIdParam(params, QStringLiteral("DOC_ID"), param.DocID);
    // The account itself is left out, so it cannot be found as its own predecessor.
    QString sql = SelectSQL() + QStringLiteral(" where fin_ent_accounts_doc_id <> :DOC_ID");
    const auto blank = [&](const QString &column, const QString &name, const QString &value) {
        if (value.isEmpty()) {
            // Not empty on both kinds (Oracle stores an empty text as NULL): above a blank.
            sql += QStringLiteral(" and ") + column + QStringLiteral(" > ' '");
            return;
        }
        // Only the fixed column and parameter names are joined into the SQL; the value is bound.
        // The names differ for the two columns so that both can be bound together.
        sql += QStringLiteral(" and ") + column + QStringLiteral(" = :") + name;
        AddParam(params, name, TFieldType::String, value);
    };
    blank(QStringLiteral("blank_serie"), QStringLiteral("BLANK_SERIE"), param.BlankSerie);
    blank(QStringLiteral("blank_num"), QStringLiteral("BLANK_NUM"), param.BlankNum);
    OpenSQLWithParams(sql + QStringLiteral(" order by fin_ent_accounts_doc_id desc"), QString(), params);
}

void TdmFinEntAccountsDoc::OpenByTree(const QString &treeId, const QString &where)
{
    TSQLParams params;
    AddIdParam(params, QStringLiteral("TREE_ID"), StrToID(treeId));
    // The brackets hold the caller's condition together: with "a or b" and no brackets, rows
    // meeting b would come from any tree. The condition enters as SQL text, so it must be a valid
    // expression over the account's columns.
    const QString condition = QStringLiteral("flow_process_in_id in (select id from flow_process_in where tree_id = "
                                             ":TREE_ID) and (")
        + FinWhereOrAll(where) + QLatin1Char(')');
    // The period restriction on dat is wrapped around the tree condition, so the result depends on
    // the session's period as well as on the arguments.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where ")
                          + TpdFlowDoc::MakePeriodCondition(Session(), QStringLiteral("dat"), condition),
                      QString(), params);
}

// Links each payment to its account through the column and table given to the base. Both sums and
// the course are stored, so a payment keeps its converted value when courses change later.
TdmFinEntAccountsDocOpl::TdmFinEntAccountsDocOpl(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("fin_ent_accounts_doc_id"), QStringLiteral("FIN_ENT_ACCOUNTS_DOC"))
{
    const QMetaObject *c = &TpdFinEntAccountsDocOpl::staticMetaObject;
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("PsumOplCurr"), QStringLiteral("psum_opl_curr"));
    AddField(c, QStringLiteral("PsumOplNde"), QStringLiteral("psum_opl_nde"));
    AddField(c, QStringLiteral("Course"), QStringLiteral("Course"));
}
