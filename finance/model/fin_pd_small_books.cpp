// Small finance books.
#include "fin_pd_small_books.h"

#include "fin_code_refs.h"
#include "fin_dm_sql_smeta.h"
#include "sprstd_fin_dm_sql_bank_serv.h"
#include "sprstd_fin_dm_sql_main_org.h"
#include "sprstd_fin_dm_sql_tmc.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_ediz.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>
#include <refbooks/sprstd_staff.h>

#include <memory>

namespace {

// The cast is unchecked: Mapper must be the mapper class belonging to the object's class, as in
// TdmTmc for TpdTmc.
template<class Mapper>
Mapper *smallBookMapper(TPDObject *object)
{
    return static_cast<Mapper *>(GetDMObjectOf(object->GetSession(), object));
}

} // namespace

// ---- bank and cash services

TpdBankServ::TpdBankServ(TFWObject *owner)
    : TPDObject(owner)
    , m_typeZapDataSet(new TPickObject(this, {QStringLiteral("Банк"), QStringLiteral("Касса")}))
{
    // A choice in the pick list reaches m_typeZap through this hook, and SetTypeZap sets the
    // list's index in turn, so field and list agree whichever side changes. Index 0 is "Банк" and
    // 1 is "Касса".
    m_typeZapDataSet->OnSetName = [this](int, int index) { SetTypeZap(index); };
}

TObjectID TpdBankServ::CurrencyID()
{
    return m_currencyId;
}

void TpdBankServ::SetCurrencyID(TObjectID v)
{
    SetReference(m_currencyId, m_currency, v);
}

TpdCurrency *TpdBankServ::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

void TpdBankServ::SetBalanceArticle(TPDObject *account)
{
    // A null account clears the id instead of being dereferenced.
    SetBalanceArticleId(account ? account->GetID() : TObjectID());
}

QString TpdBankServ::BalanceArticleKod()
{
    return FinRowText(this, "TpdBalanceArticle", m_balanceArticleId, "Kod");
}

void TpdBankServ::SetBalanceArticleKod(const QString &v)
{
    // A copy brings the id itself: the code it writes is not looked up again.
    if (!IsIdle() || v == BalanceArticleKod())
        return;
    // The id found for the code is handed to SetBalanceArticleId, so a typed code takes the same
    // path as an id set directly.
    FinSetIdByCode(this, FinRegisteredClass("TpdBalanceArticle"), v,
                   [this](TObjectID id) { SetBalanceArticleId(id); });
}

TObjectID TpdBankServ::BankAccId()
{
    return m_bankAccId;
}

void TpdBankServ::SetBankAccId(TObjectID v)
{
    // The currency follows the account when SetReference reports true and the new id is not null.
    // Clearing the account therefore keeps the currency already set.
    if (!SetReference(m_bankAccId, m_bankAcc, v) || v.isNull())
        return;
    // Read apart from the reference, so that an id that names no account stays as it is and
    // leaves the currency as it was.
    std::unique_ptr<TpdOrgBankAcc> account(new TpdOrgBankAcc(GetSession()));
    account->Load(v);
    if (account->HasID())
        SetCurrencyID(account->GetCurrencyId());
}

TpdOrgBankAcc *TpdBankServ::BankAcc()
{
    return GetReference(m_bankAcc, m_bankAccId);
}

void TpdBankServ::SetBankAcc(TpdOrgBankAcc *account)
{
    SetBankAccId(account ? account->GetID() : TObjectID());
}

void TpdBankServ::SetTypeZap(int v)
{
    SetIntegerField(m_typeZap, v);
    m_typeZapDataSet->SetValueIndex(v);
}

TObjectID TpdBankServ::MolID()
{
    return m_molId;
}

void TpdBankServ::SetMolID(TObjectID v)
{
    SetReference(m_molId, m_mol, v);
}

TpdMol *TpdBankServ::Mol()
{
    return GetReference(m_mol, m_molId);
}

bool TpdBankServ::LoadByKodValue(const QVariant &key)
{
    auto *mapper = smallBookMapper<TdmBankServ>(this);
    mapper->OpenByKeyValue(key);
    return mapper->FetchNext(this);
}

TpdBankServList *TpdBankServList::CreateCashServices(TFWObject *owner, TObjectID molId, TObjectID currencyId)
{
    std::unique_ptr<TpdBankServList> list(new TpdBankServList(owner));
    auto *mapper = static_cast<TdmBankServ *>(GetDMObject(list->Session(), &TpdBankServ::staticMetaObject, false));
    // The mapper takes the currency first and the person second, the reverse of this method's
    // parameters. Both are TObjectID, so swapping them would compile without a warning.
    mapper->OpenByCurrencyAndMol(currencyId, molId);
    list->Fill(&TpdBankServ::staticMetaObject, mapper);
    return list.release();
}

// ---- own organisations

void TpdMainOrg::CheckBeforePost()
{
    if (OrgId().isNull())
        throw EFWError(QStringLiteral("Организация не заполнена"));
    // The empty organisation is refused before this query, so OrgIsFree is asked about a filled
    // id. The row's own id is passed so that it does not clash with itself.
    if (!smallBookMapper<TdmMainOrg>(this)->OrgIsFree(OrgId(), GetID()))
        throw EFWError(QStringLiteral("Запись не уникальна."));
}

// ---- goods and materials

void TpdTmc::SetEdiz(TpdEDIZ *unit)
{
    SetEdizId(unit ? unit->GetID() : TObjectID());
}

QString TpdTmc::EdizName()
{
    // The id is tested first because Ediz() is dereferenced straight away; a record without a unit
    // gives an empty text.
    return EdizId().isNull() ? QString() : Ediz()->NameShort();
}

bool TpdTmc::CanPropagateAverageCost()
{
    if (TypeZap() < 1)
        return false;
    // A record without children passes for every user. IsAdministrator is asked only when there
    // are children whose costs would be overwritten.
    return GetChildren()->Count() == 0 || IsAdministrator();
}

void TpdTmc::SetAverageCost(const QString &v)
{
    // SetStringField stands first, so the record's own cost is stored even when a later condition
    // stops the spread. A user who is not an administrator thus changes a parent's cost and leaves
    // its children as they were.
    if (!SetStringField(m_averageCost, v) || !IsIdle() || TypeZap() < 1 || !CanPropagateAverageCost())
        return;
    TpdObjectParentedList *children = GetChildren();
    for (int i = 0; i < children->Count(); ++i) {
        auto *child = static_cast<TpdTmc *>(children->Item(i));
        // The call recurses, so the child's own descendants are handled before the child is saved.
        // With A above B above C, setting A sets B, which sets and saves C; then B is saved. A
        // itself is not saved here.
        child->SetAverageCost(v);
        child->Save();
    }
}

void TpdTmc::SetParentId(TObjectID id)
{
    // Reading the id writes it back through this setter: that write only stores.
    if (m_readingParent) {
        TpdObjectParented::SetParentId(id);
        return;
    }
    m_readingParent = true;
    // The former parent has to be read before the new one is stored, since the comparison below
    // needs both. The flag is up just for this read, so the write-back it causes does not start
    // another round.
    const TObjectID former = GetParentId();
    m_readingParent = false;
    TpdObjectParented::SetParentId(id);
    // The cost is inherited on a real move under another parent. Setting the same parent again,
    // moving to the root or filling an object that is not idle keeps the record's own cost.
    if (former == id || id.isNull() || !IsIdle())
        return;
    std::unique_ptr<TpdTmc> parent(new TpdTmc(GetSession()));
    parent->Load(id);
    // An id that names no record leaves the cost alone. Otherwise the parent's cost goes through
    // SetAverageCost: a record moved under a parent with "12.50" takes "12.50" and passes it on to
    // its children where the rules there allow it.
    if (parent->HasID())
        SetAverageCost(parent->AverageCost());
}

bool TpdTmc::LoadByKodValue(const QVariant &key)
{
    auto *mapper = smallBookMapper<TdmTmc>(this);
    mapper->OpenByNum(key.toString());
    return mapper->FetchNext(this);
}

// ---- budget lines

QString TpdFinSmeta::FinArticleKod()
{
    return FinRowText(this, "TpdArticle", m_finArticleId, "Kod");
}

void TpdFinSmeta::SetFinArticleKod(const QString &v)
{
    // On an object that is not idle the code is ignored, so it cannot replace an article id being
    // filled in at the same time.
    if (!IsIdle())
        return;
    FinSetIdByCode(this, FinRegisteredClass("TpdArticle"), v, [this](TObjectID id) { SetFinArticleId(id); });
}

QString TpdFinSmeta::FinArticleName()
{
    return FinRowText(this, "TpdArticle", m_finArticleId, "Name");
}

QString TpdFinSmeta::CurrencyKod()
{
    return CurrencyId().isNull() ? QString() : Currency()->Kod();
}

void TpdFinSmeta::SetCurrencyKod(const QString &v)
{
    if (!IsIdle())
        return;
    // The currency is looked up with FinLoadCurrencyByCode passed as the loader, whereas the
    // article code above goes without one.
    FinSetIdByCode(this, &TpdCurrency::staticMetaObject, v, [this](TObjectID id) { SetCurrencyId(id); },
                   FinLoadCurrencyByCode);
}

TpdCurrency *TpdFinSmeta::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

void TpdFinSmeta::SetYear(int v)
{
    // "01.01." + the year reads as a date for the years 0 to 9999 (two digits or fewer take
    // the century window).
    if (IsIdle() && v != m_year && (v < 0 || v > 9999)) {
        // The refused year is reported without an exception: m_year keeps its value and the caller
        // carries on. 9999 passes and 10000 does not. An object that is not idle skips this check
        // and takes the year as given.
        ShowInfo(QStringLiteral("Некорректный год!"));
        return;
    }
    SetIntegerField(m_year, v);
}

bool TpdFinSmeta::Check()
{
    // True means a clash: another line has the same year, article and currency. The line's own id
    // is passed so that it does not find itself.
    return smallBookMapper<TdmFinSmeta>(this)->ExistsOther(m_year, m_finArticleId, CurrencyId(), GetID());
}

int TpdFinSmeta::LastYear()
{
    return smallBookMapper<TdmFinSmeta>(this)->LastYear();
}

double TpdFinSmeta::Sum(int kind) const
{
    // Kinds 0 to 3 index m_pSum, and the range test keeps other values out of the array. Sum(2)
    // gives m_pSum[2], Sum(4) the year's sum and Sum(5) zero.
    if (kind >= 0 && kind < 4)
        return m_pSum[kind];
    return kind == 4 ? PSumYear() : 0;
}

void TpdFinSmeta::CopyFromLastYear()
{
    // LastYear is read once, before any copy is saved, so each copy gets the same target year. If
    // it gives 2023, the lines of 2023 are copied to 2024. Zero is taken as no year to copy from.
    const int last = LastYear();
    if (last == 0)
        return;
    std::unique_ptr<TpdFinSmetaList> lines(TpdFinSmetaList::CreateByYear(GetSession(), last));
    for (int i = 0; i < lines->Count(); ++i) {
        std::unique_ptr<TpdFinSmeta> copy(new TpdFinSmeta(GetSession()));
        copy->Assign(lines->Item(i));
        // The year is set after Assign, which would otherwise bring the source line's year back.
        copy->SetYear(last + 1);
        copy->Save();
    }
}

void TpdFinSmeta::Save()
{
    // A Save called again on this object while the first is still running returns at once, without
    // writing and without an error.
    if (m_inSave)
        return;
    m_inSave = true;
    try {
        TPDObject::Save();
    } catch (...) {
        // The flag is lowered before the exception goes on; left up, it would make each later Save
        // of this object return without storing anything.
        m_inSave = false;
        throw;
    }
    m_inSave = false;
}

TpdFinSmetaList *TpdFinSmetaList::CreateByYear(TFWObject *owner, int year)
{
    std::unique_ptr<TpdFinSmetaList> list(new TpdFinSmetaList(owner));
    auto *mapper = static_cast<TdmFinSmeta *>(GetDMObject(list->Session(), &TpdFinSmeta::staticMetaObject, false));
    mapper->OpenByYear(year);
    // The mapper must already be opened for the year, since Fill reads the rows from it. Until
    // release, the unique_ptr deletes the list if either step throws.
    list->Fill(&TpdFinSmeta::staticMetaObject, mapper);
    return list.release();
}

// ---- price types and discounts

TpdFinEntTypeCost::TpdFinEntTypeCost(TFWObject *owner)
    : TpdBaseNsi(owner)
    , m_typeCost(new TPickObject(this, {QStringLiteral("Опт"), QStringLiteral("Мелкий опт"), QStringLiteral("Розница")}))
{
}

// The list starts with an empty entry, so the named kinds begin at 1: "Клиентам" is 1 and
// "Наценка" is 4. In TpdFinEntTypeCost the first name, "Опт", is at 0.
TpdFinDiscountType::TpdFinDiscountType(TFWObject *owner)
    : TpdBaseNsi(owner)
    , m_discountType(new TPickObject(this, {QString(), QStringLiteral("Клиентам"), QStringLiteral("На заказ"),
                                            QStringLiteral("На тираж"), QStringLiteral("Наценка")}))
{
}

// ---- references

TObjectID TpdMainOrg::OrgId()
{
    return m_orgId;
}

void TpdMainOrg::SetOrgId(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TpdOrg *TpdMainOrg::Org()
{
    return GetReference(m_org, m_orgId);
}

TObjectID TpdTmc::EdizId()
{
    return m_edizId;
}

void TpdTmc::SetEdizId(TObjectID v)
{
    SetReference(m_edizId, m_ediz, v);
}

TpdEDIZ *TpdTmc::Ediz()
{
    return GetReference(m_ediz, m_edizId);
}

TObjectID TpdFinSmeta::CurrencyId()
{
    return m_currencyId;
}

void TpdFinSmeta::SetCurrencyId(TObjectID v)
{
    // Unlike TpdBankServ::SetBankAccId, this setter touches no other field. SetCurrencyKod also
    // ends here with the id it found.
    SetReference(m_currencyId, m_currency, v);
}

TObjectID TpdFinEntTypeCost::OrgTreeId()
{
    return m_orgTreeId;
}

void TpdFinEntTypeCost::SetOrgTreeId(TObjectID v)
{
    SetReference(m_orgTreeId, m_orgTree, v);
}

TpdOrgTree *TpdFinEntTypeCost::OrgTree()
{
    return GetReference(m_orgTree, m_orgTreeId);
}

TObjectID TpdFinDiscountType::OrgTreeId()
{
    return m_orgTreeId;
}

void TpdFinDiscountType::SetOrgTreeId(TObjectID v)
{
    // Both members go through SetReference; writing m_orgTreeId directly would leave m_orgTree
    // pointing where it did.
    SetReference(m_orgTreeId, m_orgTree, v);
}

TpdOrgTree *TpdFinDiscountType::OrgTree()
{
    return GetReference(m_orgTree, m_orgTreeId);
}
