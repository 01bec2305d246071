// Bank documents and their lines.
#include "fin_bank.h"

#include "fin_money_control.h"
#include "fin_pd_balance_article.h"
#include "fin_pd_money_oborot.h"

#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>

#include <algorithm>
#include <functional>
#include <memory>

// ---- TpdBank

double TpdBank::GetLeaveDB()
{
    return GetBankAccRest(DatWire(), BankAccId());
}

// Pairs with TpdFinBankContract::moneyDocClass(), which names TpdBank in return. The source and DK
// documents below override both sides of the pair in the same way, so a new document kind needs
// both.
const QMetaObject *TpdBank::GetLineClass() const
{
    return &TpdFinBankContract::staticMetaObject;
}

// The callback stamps the bank account on a row passed to it by writeTurnoverRows, which knows
// nothing of bank accounts itself.
void TpdBank::WriteTurnover()
{
    writeTurnoverRows([this](TpdFinMoneyOborot *row) { row->SetBankRaccId(BankAccId()); });
}

void TpdFinBankContract::Delete()
{
    // The turnover row's id is read while the line is still intact, since the base delete runs
    // before the row is looked up.
    const TObjectID rowId = MoneyOborotID();
    TpdFinMoneyDocContract::Delete();
    if (!rowId.isNull()) {
        std::unique_ptr<TpdFinMoneyOborot> row(new TpdFinMoneyOborot(GetSession()));
        row->Load(rowId);
        if (row->HasID())
            row->Delete();
    }
}

const QMetaObject *TpdFinBankContract::moneyDocClass() const
{
    return &TpdBank::staticMetaObject;
}

// ---- TpdBankSrc

void TpdBankSrc::Load(TObjectID id)
{
    // Lines held from an earlier load belong to the previous id, so they go before the new
    // document is read.
    dropLines();
    TpdBank::Load(id);
}

void TpdBankSrc::Delete()
{
    refuseUndeletableLines();
    TpdBank::Delete();
}

// One line that can't be opened blocks the whole document. With no lines, the base check alone
// decides.
bool TpdBankSrc::CanOpen()
{
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = qobject_cast<TpdBankSrcContract *>(lines->GetItem(i));
        if (line && !line->CanOpenLine())
            return false;
    }
    return TpdBank::CanOpen();
}

bool TpdBankSrc::CloseDoc()
{
    // The lock first: a second workstation closing the same statement waits for this one's
    // transaction and then finds the lines bound.
    LockFlowDocRow(this);
    TpdFinMoneyDocContractList *lines = MoneyDocContractList();
    for (int i = 0; i < lines->Count(); ++i) {
        // Binding comes before the base close. A line without sums throws here, and the base close
        // is then not reached.
        if (auto *line = qobject_cast<TpdBankSrcContract *>(lines->GetItem(i)))
            line->BindMoneyControl();
    }
    return TpdBank::CloseDoc();
}

// CanOpen() and CloseDoc() cast lines to this class and skip those that don't match, so the two
// must stay in step.
const QMetaObject *TpdBankSrc::GetLineClass() const
{
    return &TpdBankSrcContract::staticMetaObject;
}

// ---- TpdBankSrcContract

void TpdBankSrcContract::SetMoneyControlId(TObjectID v)
{
    // When the reference is unchanged or the object is not idle, the contract and sum already held
    // are left alone.
    if (!SetReference(m_moneyControlId, m_moneyControl, v) || !IsIdle())
        return;
    if (!v.isNull())
        SetContractId(MoneyControl()->ContractId());
    // A record with 150 remaining gives 150 here. Clearing the reference gives 0 but keeps the
    // contract copied earlier.
    SetPsumMoneyControlIn(v.isNull() ? 0 : MoneyControl()->PsumOst());
}

TpdMoneyControl *TpdBankSrcContract::MoneyControl()
{
    return static_cast<TpdMoneyControl *>(
        GetReferenceObject(&TpdMoneyControl::staticMetaObject, m_moneyControl, m_moneyControlId));
}

double TpdBankSrcContract::SumSrc()
{
    // The null id is tested before MoneyControl() is dereferenced.
    if (!IsIdle() || m_moneyControlId.isNull() || MoneyControl()->CurrencyId().isNull())
        return 0;
    return Currency()->RoundSum(ConvertSum(GetSession(), MoneyControl()->PsumOst(), Course(), 1));
}

void TpdBankSrcContract::BindMoneyControl()
{
    // Checked ahead of the existing binding, so even a bound line is refused when both sums are 0.
    if (PsumIn() == 0 && PsumOut() == 0)
        throw EFWError(QStringLiteral("Не введено суммы"));
    // A bound line keeps its record, so closing the document again creates no second one.
    if (!m_moneyControlId.isNull())
        return;
    TpdFinMoneyDoc *doc = GetMoneyDoc();
    std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(GetSession()));
    record->SetFlowProcessInId(doc->FlowProcessInID());
    record->SetDatInvoice(doc->Dat());
    // Fifteen significant digits keep a long number whole: 1234567 stays "1234567", where the
    // default six would give "1.23457e+06".
    record->SetNumDoc(QString::number(doc->Num(), 'g', 15));
    record->SetOrgID(doc->OrgId());
    record->SetCurrencyId(CurrencyID());
    record->SetPsumAccount(0);
    record->SetContractId(ContractId());
    // An incoming sum decides the kind: in 0 and out 500 gives credit, while any nonzero incoming
    // sum gives debit, even beside an outgoing one.
    record->SetTypeDKFull(PsumIn() != 0 ? TTypeDK::tdkDebet : TTypeDK::tdkCredit);
    record->Save();
    // The record is saved first, so the line points to a stored row. On an idle line the setter
    // also copies back the record's contract and remainder.
    SetMoneyControlId(record->GetID());
    // Runs once for each newly bound line, so closing a document with three unbound lines saves it
    // three times here.
    doc->Save();
}

const QMetaObject *TpdBankSrcContract::moneyDocClass() const
{
    return &TpdBankSrc::staticMetaObject;
}

TpdBankSrcContractList *TpdBankSrcContractList::CreateByMoneyControl(TFWObject *owner, TObjectID moneyControlId,
                                                                    TObjectID lineId)
{
    auto *list = new TpdBankSrcContractList(owner);
    auto *mapper = static_cast<TDMBankSrcContract *>(
        ::GetDMObject(list->Session(), &TpdBankSrcContract::staticMetaObject, false));
    mapper->OpenByMoneyControl(moneyControlId, lineId);
    list->Fill(&TpdBankSrcContract::staticMetaObject, mapper);
    return list;
}

TpdBankSrcContract *TpdBankSrcContract::CreateByMoneyControl(TFWObject *owner, TObjectID moneyControlId,
                                                             TObjectID lineId)
{
    auto *line = new TpdBankSrcContract(owner);
    std::unique_ptr<TpdBankSrcContractList> lines(
        TpdBankSrcContractList::CreateByMoneyControl(line->GetSession(), moneyControlId, lineId));
    if (lines->Count() > 0)
        line->Load(lines->GetItem(0)->GetID());
    return line;
}

// ---- TpdBankDK

TpdBalanceArticle *TpdBankDK::BalanceArticle()
{
    return static_cast<TpdBalanceArticle *>(
        GetReferenceObject(&TpdBalanceArticle::staticMetaObject, m_balanceArticle, m_balanceArticleId));
}

QString TpdBankDK::BalanceArticleKod()
{
    return m_balanceArticleId.isNull() ? QString() : BalanceArticle()->Kod();
}

void TpdBankDK::SetBalanceArticleKod(const QString &v)
{
    // Setting the same code again skips the lookup and keeps the current article.
    if (v != BalanceArticleKod())
        SetBalanceArticleId(BalanceArticleIdByKod(GetSession(), v, [&](TpdBalanceArticle *a) {
            // The search takes the document's bank account as it is now, so the account has to be
            // set before the code. The line's setter below searches by code alone.
            return a->LoadByKodForBankAcc(v, BankAccId());
        }));
}

// Fills this object from the first row found and returns the fetch result, so a key without a
// document shows up as false.
bool TpdBankDK::LoadByKodValue(const QVariant &key)
{
    auto *mapper = static_cast<TdmBankDK *>(::GetDMObject(GetSession(), &staticMetaObject, false));
    mapper->OpenByKodValue(key);
    return mapper->FetchNext(this);
}

const QMetaObject *TpdBankDK::GetLineClass() const
{
    return &TpdBankDKContract::staticMetaObject;
}

TpdBalanceArticle *TpdBankDKContract::BalanceArticle()
{
    return static_cast<TpdBalanceArticle *>(
        GetReferenceObject(&TpdBalanceArticle::staticMetaObject, m_balanceArticle, m_balanceArticleId));
}

QString TpdBankDKContract::BalanceArticleKod()
{
    return m_balanceArticleId.isNull() ? QString() : BalanceArticle()->Kod();
}

void TpdBankDKContract::SetBalanceArticleKod(const QString &v)
{
    if (v != BalanceArticleKod())
        SetBalanceArticleId(
            BalanceArticleIdByKod(GetSession(), v, [&](TpdBalanceArticle *a) { return a->LoadByKodValue(v); }));
}

const QMetaObject *TpdBankDKContract::moneyDocClass() const
{
    return &TpdBankDK::staticMetaObject;
}

// ---- mappers

void TdmBankDK::OpenByKodValue(const QVariant &key)
{
    // The key is the document's id, bound; the table has no column of its own for a key.
    OpenBound(this, SelectSQL() + QStringLiteral(" where money_doc_id = :KEY_ID"),
              {{QStringLiteral("KEY_ID"), QVariant::fromValue(StrToID(key.toString()))}});
}

// Leaves out the given line and puts the newest id first, an order
// TpdBankSrcContract::CreateByMoneyControl relies on when it takes item 0.
void TDMBankSrcContract::OpenByMoneyControl(TObjectID moneyControlId, TObjectID lineId)
{
    OpenBound(this,
              SelectSQL() + QStringLiteral(" where money_control_id = :RECORD_ID and money_doc_contract_id <> :LINE_ID"
                                           " order by money_doc_contract_id desc"),
              {{QStringLiteral("RECORD_ID"), QVariant::fromValue(moneyControlId)},
               {QStringLiteral("LINE_ID"), QVariant::fromValue(lineId)}});
}
