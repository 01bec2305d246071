// The ticket office's credit checks.
#include "scs_pd_sp_credit_check.h"

#include "scs_dm_sql_sp_credit_check.h"
#include "scs_mapper.h"

#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_doc.h>
#include <refbooks/sprstd_currency.h>

// These macros supply the bodies of the reference accessors declared with SCS_REFN. The setters
// that take an object are not part of them and are written out below.
SCS_REFN_IMPL(TpdScsSpCreditCheck, CurrencyId, Currency, TpdCurrency, m_currency)
SCS_REFN_IMPL(TpdScsSpCreditCheck, MoneyControlId, MoneyControl, TpdMoneyControl, m_moneyControl)
SCS_REFN_IMPL(TpdScsSpCreditCheck, MoneyDocContractID, MoneyDocContract, TpdFinMoneyDocContract, m_moneyDocContract)

namespace {

TdmScsSpCreditCheck *checksOf(TDMSession *session)
{
    // The mapper is looked up by the base check class whatever class the check itself has, so
    // derived checks are read through the same mapper.
    return ScsMapperOf<TdmScsSpCreditCheck>(session, &TpdScsSpCreditCheck::staticMetaObject);
}

// A new check of the class filled from the first row the mapper has opened.
template<class Open>
TpdScsSpCreditCheck *firstOpened(const QMetaObject *checkClass, TFWObject *owner, Open open)
{
    // A null checkClass means the base class. Any other must derive from TpdScsSpCreditCheck,
    // because the cast is unchecked. The unique_ptr frees the check if opening or fetching throws.
    std::unique_ptr<TpdScsSpCreditCheck> check(static_cast<TpdScsSpCreditCheck *>(
        TPDObject::Create(checkClass ? checkClass : &TpdScsSpCreditCheck::staticMetaObject, owner)));
    TdmScsSpCreditCheck *mapper = checksOf(check->GetSession());
    // The query must be opened before FetchNext, which reads the row it produced.
    open(mapper);
    // When there is no row the check stays new, so callers tell a miss by HasID() and not by a
    // null pointer.
    mapper->FetchNext(check.get());
    return check.release();
}

} // namespace

void TpdScsSpCreditCheck::SetPsumCurr(double v)
{
    // With 500 and a remainder of 120, entering 700 in an idle check sets both to 700. Entering
    // 500 again changes nothing and keeps the 120. A check that is not idle keeps its remainder,
    // so both values can be assigned independently.
    if (SetFloatField(m_psumCurr, v) && IsIdle())
        SetPsumOstCurr(m_psumCurr);
}

void TpdScsSpCreditCheck::SetCurrency(TpdCurrency *v)
{
    // Only the id is passed on, and null clears the reference. The two setters below follow the
    // same rule.
    SetCurrencyId(v ? v->GetID() : TObjectID());
}

void TpdScsSpCreditCheck::SetMoneyControl(TpdMoneyControl *v)
{
    SetMoneyControlId(v ? v->GetID() : TObjectID());
}

void TpdScsSpCreditCheck::SetMoneyDocContract(TpdFinMoneyDocContract *v)
{
    SetMoneyDocContractID(v ? v->GetID() : TObjectID());
}

QString TpdScsSpCreditCheck::Info()
{
    if (!HasID())
        return QString();
    // The reference may be empty; the text then ends with the space after the date.
    TpdCurrency *currency = Currency();
    return QStringLiteral("№ ") + m_numCreditCheck + QStringLiteral(" на ")
           + m_datOper.toDate().toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ')
           + (currency ? currency->Kod() : QString());
}

TpdScsSpCreditCheck *TpdScsSpCreditCheck::CreateByNumDatCurrency(const QMetaObject *checkClass, TFWObject *owner,
                                                                 const QString &numText, TDateTime dat,
                                                                 TObjectID currencyId)
{
    // Capturing by reference is fine here because the lambda runs before firstOpened returns. The
    // other lookups rely on this too.
    return firstOpened(checkClass, owner,
                       [&](TdmScsSpCreditCheck *m) { m->OpenByNumDatCurrency(numText, dat, currencyId); });
}

TpdScsSpCreditCheck *TpdScsSpCreditCheck::CreateByNum(const QMetaObject *checkClass, TFWObject *owner,
                                                      const QString &numText)
{
    return firstOpened(checkClass, owner, [&](TdmScsSpCreditCheck *m) { m->OpenByNum(numText); });
}

TpdScsSpCreditCheck *TpdScsSpCreditCheck::CreateByMoneyControlID(const QMetaObject *checkClass, TFWObject *owner,
                                                                 TObjectID moneyControlId)
{
    return firstOpened(checkClass, owner,
                       [&](TdmScsSpCreditCheck *m) { m->OpenByMoneyControlID(moneyControlId); });
}

TpdScsSpCreditCheckList *TpdScsSpCreditCheckList::CreateWithRemainderByCurrency(TFWObject *owner,
                                                                                TObjectID currencyId)
{
    auto *list = new TpdScsSpCreditCheckList(owner);
    TdmScsSpCreditCheck *mapper = checksOf(list->Session());
    // Opening comes before Fill, which takes its rows from this mapper.
    mapper->OpenWithRemainderByCurrency(currencyId);
    list->Fill(&TpdScsSpCreditCheck::staticMetaObject, mapper);
    return list;
}
