// The finance contract.
#include "fin_contract.h"

#include "fin_code_refs.h"
#include "sprstd_fin_dm_sql_contract.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <QList>

#include <memory>

namespace {

// Keeps the rules of a finance contract and composes its display texts. Setters store the value
// and, when the object's state allows, carry the change on to sums, numbers or related fields; a
// loading object mostly just stores. Numbers come from the TSQLContract mapper, root and child
// ones through nextNumUnder. The texts climb the chain of contracts through storedParent or by
// loading parents one at a time, and remember visited ids so that a looped chain ends. The cast
// here relies on the mapper registered for TpdContract being a TSQLContract.
TSQLContract *contractMapper(TDMSession *session)
{
    return static_cast<TSQLContract *>(GetDMObject(session, &TpdContract::staticMetaObject, false));
}

QString dateText(TDateTime d)
{
    return d.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

// The date, and the time of day when it is not midnight.
QString dateTimeText(TDateTime d)
{
    const QDateTime dt = d.toDateTime();
    return dt.time() == QTime(0, 0) ? dateText(d) : dt.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// Negative dates become the empty date, which the checks below recognise by a value that isn't
// above 0.
TDateTime notNegative(TDateTime v)
{
    return v.value < 0 ? TDateTime() : v;
}

// The index is a double because the pay condition is stored as one. The range is tested first, so
// the conversion to int sees values that fit: with four lines, 3 gives the last one, while 4, -1
// and 1.5 throw.
QString lineAt(const QStringList &lines, double index)
{
    if (index < 0 || index >= lines.size() || index != int(index))
        throw EFWError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return lines.at(int(index));
}

} // namespace

TpdContract::TpdContract(TFWObject *owner)
    : TpdObjectParent(owner)
    , m_typeOplDataSet(new TPickObject(this, {QStringLiteral("По факту"), QStringLiteral("Предоплата")}))
{
    // A choice in the pick object arrives as an index and goes through SetTypeOpl, which also sets
    // the pick object's index, so the field and the displayed choice agree.
    m_typeOplDataSet->OnSetName = [this](int, int index) { SetTypeOpl(index); };
}

// The position in this list is the stored number, so entries must not be reordered. Mind the
// difference from the TypeOpl pick object: here "Предоплата" is 1 and "По факту" is 2, there they
// are 1 and 0.
const QStringList &TpdContract::ConditionPayList()
{
    static const QStringList lines {QString(), QStringLiteral("Предоплата"), QStringLiteral("По факту"),
                                    QStringLiteral("Ежемесячно")};
    return lines;
}

// Positions are stored numbers here too. The first entry is a single space, and that is the text
// which sets a period back to 0.
const QStringList &TpdContract::PeriodList()
{
    static const QStringList lines {QStringLiteral(" "),           QStringLiteral("ежедневно"),
                                    QStringLiteral("еженедельно"), QStringLiteral("ежемесячно"),
                                    QStringLiteral("ежеквартально"), QStringLiteral("ежегодно")};
    return lines;
}

const QStringList &TpdContract::FormulaOrgLines()
{
    static const QStringList lines {QStringLiteral(" "), QStringLiteral("Поставщик"), QStringLiteral("Покупатель")};
    return lines;
}

void TpdContract::SetParentId(TObjectID v)
{
    // Reading the id writes it back through this setter: that write only stores.
    if (m_readingParent) {
        TpdObjectParent::SetParentId(v);
        return;
    }
    // The flag covers just this read, so that the write-back made by GetParentId takes the short
    // branch above and doesn't start a second change of parent.
    m_readingParent = true;
    const TObjectID former = GetParentId();
    m_readingParent = false;
    // Choosing the same parent again ends here, otherwise the contract would be given a new number
    // for no change.
    if (former == v)
        return;
    TpdObjectParent::SetParentId(v);
    // Outside the idle state the parent is merely stored: the number belongs to the data being
    // filled in and must not be replaced.
    if (!IsIdle())
        return;
    if (v.isNull()) {
        SetNum(nextNumUnder(TObjectID()));
        return;
    }
    std::unique_ptr<TpdContract> parent(new TpdContract(GetSession()));
    parent->Load(v);
    // A contract that already has an id may move only under a parent with the same OrgKontr. On a
    // mismatch the former parent is put back through the base setter, which avoids renumbering,
    // and the number is still the old one because it is drawn last.
    if (HasID() && parent->OrgKontrID() != OrgKontrID()) {
        TpdObjectParent::SetParentId(former);
        throw EFWError(QStringLiteral("Не совпадает организация."));
    }
    SetNum(nextNumUnder(v));
}

// A sum of 1000 at 20 percent gives a tax of 200 and an account sum of 1200.
void TpdContract::SetPSum(double v)
{
    if (SetFloatField(m_pSum, v) && IsIdle()) {
        SetPSumNds(m_pSum * m_percentNds / 100);
        // Needed although SetPSumNds can do the same: that setter goes on only when its field
        // write returns true, and at 0 percent the tax stays 0 while the sum changes.
        SetPSumAccount(m_pSum + m_pSumNds);
    }
}

// The account sum follows by way of SetPSumNds: for 1000, going from 20 to 10 percent makes the
// tax 100 and the account sum 1100.
void TpdContract::SetPercentNds(double v)
{
    if (SetFloatField(m_percentNds, v) && IsIdle())
        SetPSumNds(m_pSum * m_percentNds / 100);
}

// Tests runsWhileLoading() where SetPSum and SetPercentNds test IsIdle(), so the two conditions
// shouldn't be swapped without checking the loading path.
void TpdContract::SetPSumNds(double v)
{
    if (SetFloatField(m_pSumNds, v) && runsWhileLoading())
        SetPSumAccount(m_pSum + m_pSumNds);
}

// A new day of payment discards the payment sum entered before, under the same condition as in
// SetPSumNds.
void TpdContract::SetDayPay(double v)
{
    if (SetFloatField(m_dayPay, v) && runsWhileLoading())
        SetPSumOpl(0);
}

void TpdContract::SetTypeOpl(int v)
{
    SetIntegerField(m_typeOpl, v);
    m_typeOplDataSet->SetValueIndex(v);
}

void TpdContract::SetDatBeg(TDateTime v)
{
    // While the object isn't idle its fields arrive one by one, and comparing with an end date not
    // yet set or about to change could reject good data.
    if (!IsIdle()) {
        SetDateTimeField(m_datBeg, v);
        return;
    }
    SetDateTimeField(m_datBeg, notNegative(v));
    // The order is checked only when an end date exists, and equal dates pass, so a contract may
    // begin and end on the same day.
    if (m_datEnd.value > 0 && m_datBeg > m_datEnd)
        throw EFWError(QStringLiteral("Начальная дата должна быть меньше конечной"));
}

void TpdContract::SetDatEnd(TDateTime v)
{
    if (!IsIdle()) {
        SetDateTimeField(m_datEnd, v);
        return;
    }
    SetDateTimeField(m_datEnd, notNegative(v));
    // Clearing the end date passes whatever the beginning is: a contract without an end is
    // allowed.
    if (m_datEnd.value > 0 && m_datEnd < m_datBeg)
        throw EFWError(QStringLiteral("Конечная дата должна быть больше начальной"));
}

void TpdContract::SetDatClose(TDateTime v)
{
    SetDateTimeField(m_datClose, IsIdle() ? notNegative(v) : v);
}

TObjectID TpdContract::CurrencyID()
{
    return ReferenceID(m_currencyId, m_currency);
}

void TpdContract::SetCurrencyID(TObjectID v)
{
    SetReference(m_currencyId, m_currency, v);
}

TpdCurrency *TpdContract::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

TObjectID TpdContract::OrgID()
{
    return m_orgId;
}

void TpdContract::SetOrgID(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TpdOrg *TpdContract::Org()
{
    return GetReference(m_org, m_orgId);
}

TObjectID TpdContract::OrgKontrID()
{
    return m_orgKontrId;
}

void TpdContract::SetOrgKontrID(TObjectID v)
{
    SetReference(m_orgKontrId, m_orgKontr, v);
}

TpdOrg *TpdContract::OrgKontr()
{
    return GetReference(m_orgKontr, m_orgKontrId);
}

// The id is tested before the object is used, so a contract without an organisation reads as an
// empty text.
QString TpdContract::OrgName()
{
    return OrgID().isNull() ? QString() : Org()->Name();
}

QString TpdContract::OrgKontrName()
{
    return OrgKontrID().isNull() ? QString() : OrgKontr()->Name();
}

QString TpdContract::CurrencyKod()
{
    return CurrencyID().isNull() ? QString() : Currency()->Kod();
}

QString TpdContract::FinArticleShortName()
{
    return FinRowText(this, "TpdArticle", m_finArticleId, "ShortName");
}

// Despite its name the setter takes the organisation's code, whereas OrgName() returns the name; a
// text read from one can't simply be written to the other. Outside the idle state the text is
// ignored, as in the other setters by code below.
void TpdContract::SetOrgName(const QString &v)
{
    if (IsIdle())
        FinSetIdByCode(this, &TpdOrg::staticMetaObject, v, [this](TObjectID id) { SetOrgID(id); }, FinLoadOrgByCode);
}

void TpdContract::SetOrgKontrName(const QString &v)
{
    if (IsIdle())
        FinSetIdByCode(this, &TpdOrg::staticMetaObject, v, [this](TObjectID id) { SetOrgKontrID(id); },
                       FinLoadOrgByCode);
}

void TpdContract::SetCurrencyKod(const QString &v)
{
    if (IsIdle())
        FinSetIdByCode(this, &TpdCurrency::staticMetaObject, v, [this](TObjectID id) { SetCurrencyID(id); },
                       FinLoadCurrencyByCode);
}

// Unlike the getter, which reads as empty when the article class isn't registered, this throws in
// that case. With no loader given, the code is searched by the class's own LoadByKodValue.
void TpdContract::SetFinArticleShortName(const QString &v)
{
    if (IsIdle())
        FinSetIdByCode(this, FinRegisteredClass("TpdArticle"), v, [this](TObjectID id) { SetFinArticleID(id); });
}

QString TpdContract::ConditionPayName() const
{
    return lineAt(ConditionPayList(), m_conditionPay);
}

// The match is exact, letter case included, and a text not in the list leaves the condition as it
// was.
void TpdContract::SetConditionPayName(const QString &v)
{
    const qsizetype index = ConditionPayList().indexOf(v);
    if (index >= 0)
        SetConditionPay(double(index));
}

QString TpdContract::periodText(int index)
{
    // -1 is what an unknown text once stored: it reads as no period.
    return index == -1 ? QString() : lineAt(PeriodList(), index);
}

// Case is ignored, so "ЕЖЕМЕСЯЧНО" gives 3. The setters test for -1 and keep the present period
// when the text is unknown.
int TpdContract::periodIndex(const QString &text)
{
    const QStringList &lines = PeriodList();
    for (int i = 0; i < lines.size(); ++i) {
        if (lines.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TpdContract::DelivePeriodText() const
{
    return periodText(m_delivePeriod);
}

void TpdContract::SetDelivePeriodText(const QString &v)
{
    const int index = periodIndex(v);
    if (index >= 0)
        SetDelivePeriod(index);
}

QString TpdContract::PayPeriodText() const
{
    return periodText(m_payPeriod);
}

void TpdContract::SetPayPeriodText(const QString &v)
{
    const int index = periodIndex(v);
    if (index >= 0)
        SetPayPeriod(index);
}

// Treats a parent id without a loadable row the same as no parent, so callers need just one null
// test. They borrow the pointer and don't delete it.
TpdContract *TpdContract::storedParent()
{
    if (GetParentId().isNull())
        return nullptr;
    auto *parent = static_cast<TpdContract *>(GetParent());
    return parent->HasID() ? parent : nullptr;
}

// Builds the number from the contract up to the root, putting each parent in front: contract 3
// under 2 under 1 reads "1.2.3".
QString TpdContract::Kod()
{
    QString text = QString::number(m_num, 'g', 15);
    QList<TObjectID> seen {GetID()};
    // The own id is in the list from the start, so a chain that leads back to this contract stops
    // before repeating it.
    for (TpdContract *parent = storedParent(); parent && !seen.contains(parent->GetID());
         parent = parent->storedParent()) {
        seen << parent->GetID();
        text = QString::number(parent->Num(), 'g', 15) + QLatin1Char('.') + text;
    }
    return text;
}

// Runs in the opposite order to Kod(): the own name comes first, then the parents upward, as in
// "A. B. C" with C the topmost.
QString TpdContract::ContractEnclosureName()
{
    QString text = m_name;
    // Up the chain of stored parents; a chain that loops back stops at the contract it left.
    QList<TObjectID> seen {GetID()};
    TObjectID parentId = GetParentId();
    while (!parentId.isNull() && !seen.contains(parentId)) {
        seen << parentId;
        std::unique_ptr<TpdContract> parent(new TpdContract(GetSession()));
        parent->Load(parentId);
        if (!parent->HasID())
            break;
        text += QStringLiteral(". ") + parent->Name();
        // The next id has to be taken now, since this parent is freed at the end of the pass.
        parentId = parent->ParentId();
    }
    return text;
}

// The number and the date are added independently, each only when filled in, and the date is shown
// without its time of day.
QString TpdContract::ContractInfo() const
{
    QString text = m_rem;
    if (!blank(m_numContract))
        text += QStringLiteral(" № ") + m_numContract;
    if (m_dat.value > 0)
        text += QStringLiteral(" от ") + dateText(m_dat);
    return text;
}

QString TpdContract::EnclosureOnlyInfo() const
{
    if (blank(m_numContract))
        return QString();
    return QStringLiteral("№ ") + m_numContract + QStringLiteral(" от ") + dateTimeText(m_dat);
}

QString TpdContract::ContractName()
{
    QString text;
    // Only a contract with TypeZap 0 is introduced by its parent's description, number and date;
    // its own follow, and the name closes the text.
    TpdContract *parent = TypeZap() == 0 ? storedParent() : nullptr;
    if (parent && !blank(parent->NumContract()))
        text = parent->Rem() + QStringLiteral(" № ") + parent->NumContract() + QStringLiteral(" от ")
            + dateTimeText(parent->Dat()) + QLatin1Char(' ');
    if (!blank(m_numContract))
        text += QLatin1Char(' ') + m_rem + QStringLiteral(" № ") + m_numContract + QStringLiteral(" от ")
            + dateTimeText(m_dat);
    return text + QLatin1Char(' ') + m_name;
}

QString TpdContract::GetParentNumInfo()
{
    TpdContract *parent = storedParent();
    // A parent without a number gives an empty text here, while GetParentFullInfo still shows that
    // parent's date and name.
    if (!parent || blank(parent->NumContract()))
        return QString();
    return QStringLiteral("№ ") + parent->NumContract() + QStringLiteral(" от ") + dateTimeText(parent->Dat());
}

QString TpdContract::GetParentFullInfo()
{
    TpdContract *parent = storedParent();
    if (!parent)
        return QString();
    QString text;
    if (!blank(parent->NumContract()))
        text = QStringLiteral("№ ") + parent->NumContract();
    if (parent->Dat().value > 0)
        text += QStringLiteral(" от ") + dateTimeText(parent->Dat()) + QLatin1Char(' ');
    return text + parent->Name();
}

QString TpdContract::GetFullInfo() const
{
    QString text = m_name;
    if (!blank(m_numContract))
        text += QStringLiteral(" № ") + m_numContract;
    if (m_dat.value > 0)
        text += QStringLiteral(" от ") + dateTimeText(m_dat) + QLatin1Char(' ');
    return text;
}

QString TpdContract::GetNumPathInfo()
{
    QString text = QStringLiteral("№ ") + m_numContract + QStringLiteral(" от ") + dateTimeText(m_dat);
    // Up the stored parents; a chain that loops back stops at the record it left.
    QList<TObjectID> seen {GetID()};
    TpdContract *parent = storedParent();
    // A parent with neither a number nor a date ends the path, and those above it aren't shown
    // either. The path starts with this contract and goes upward, parts separated by a slash.
    while (parent && !seen.contains(parent->GetID()) && (parent->Num() != 0 || parent->Dat().value != 0)) {
        seen << parent->GetID();
        text += QStringLiteral("/№ ") + parent->NumContract() + QStringLiteral(" от ") + dateTimeText(parent->Dat());
        parent = parent->storedParent();
    }
    return text;
}

void TpdContract::InitNew()
{
    TpdContract *parent = storedParent();
    // A child starts with its parent's OrgKontr, the very match that SetParentId demands once the
    // contract has an id.
    SetOrgKontrID(parent ? parent->OrgKontrID() : TObjectID());
    // Only a root draws its number here; a child gets its own from SetParentId when the parent is
    // chosen.
    if (GetParentId().isNull())
        SetNum(GetNextRootNum());
}

// Folder numbers come from NextContractNum, a different source from the root and child numbers
// given by nextNumUnder.
double TpdContract::GetNextFolderNum()
{
    return contractMapper(GetSession())->NextContractNum();
}

double TpdContract::GetNextRootNum()
{
    return nextNumUnder(TObjectID());
}

double TpdContract::GetNextChildNum(TObjectID parentId)
{
    return nextNumUnder(parentId);
}

// Gives the same number as GetNextFolderNum, with the session passed in instead of taken from the
// object.
double TpdContract::NextFolderNumber(TDMSession *session)
{
    return contractMapper(session)->NextContractNum();
}

// The key is the contract's number text, not the dotted text of Kod(). When several contracts
// share it, the first row the mapper delivers fills this object.
bool TpdContract::LoadByKodValue(const QVariant &key)
{
    TSQLContract *mapper = contractMapper(GetSession());
    mapper->OpenByNumContract(key.toString());
    return mapper->FetchNext(this);
}

// A null parent means the top level, so SetParentId can ask for a number the same way whether a
// contract is moved under a parent or made a root.
double TpdContract::nextNumUnder(TObjectID parentId)
{
    TSQLContract *mapper = contractMapper(GetSession());
    return parentId.isNull() ? mapper->NextRootNum() : mapper->NextNumUnderParent(parentId);
}
