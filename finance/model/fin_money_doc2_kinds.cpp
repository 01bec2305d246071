// The kinds of the allocation money document and the conversions.
#include "fin_money_doc2_kinds.h"

#include "fin_dm_sql_money_doc.h"
#include "fin_kassir_doc.h"
#include "fin_money_control.h"
#include "fin_money_line2.h"
#include "fin_pd_article.h"
#include "fin_pd_balance_article.h"
#include "fin_settings.h"

#include <refbooks/sprstd_bank.h>
#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sql_factory.h>

#include <memory>

namespace {

// Rate type that SetCurrToID passes to GetCourse when a conversion gets its target currency.
constexpr int KindsRateType = 2;

// A missing object and one without an id both become a null id, so callers need a single isNull()
// test, for instance on articles taken from the settings.
TObjectID kindsIdOf(TPDObject *object)
{
    return object && object->HasID() ? object->GetID() : TObjectID();
}

// The pointer is never null: a null id gives an empty account, so callers test HasID() rather than
// the pointer. The caller owns the result.
std::unique_ptr<TpdOrgBankAcc> kindsAccount(TDMSession *session, TObjectID id)
{
    std::unique_ptr<TpdOrgBankAcc> acc(new TpdOrgBankAcc(session));
    if (!id.isNull())
        acc->Load(id);
    return acc;
}

} // namespace

// ---- bank documents

TObjectID TpdFinMoneyDoc2Bank::accountIn(TObjectID orgId, TObjectID currencyId)
{
    if (orgId.isNull())
        return TObjectID();
    std::unique_ptr<TpdOrgBankAccList> list(TpdOrgBankAccList::CreateByOrgCurrency(GetSession(), orgId, currencyId));
    // With several accounts in the currency the first of the list wins, in the order the query
    // returns them. The id is copied out before the list is destroyed.
    return list->Count() == 0 ? TObjectID() : list->GetItemAt(0)->GetID();
}

// Works as a pair with SetOrgId, each keeping the other's field in step. The new id is stored
// before SetOrgId runs, so that method finds an account already belonging to the organisation and
// stops. In the other order it would look up the organisation's first account and overwrite the
// one chosen here.
void TpdFinMoneyDoc2Bank::SetBankAccOrgId(TObjectID v)
{
    if (!SetIDField(m_bankAccOrgId, v) || !IsIdle())
        return;
    std::unique_ptr<TpdOrgBankAcc> acc = kindsAccount(GetSession(), v);
    if (acc->HasID())
        SetOrgId(acc->GetOrgId());
    // Set last, after the organisation. A null id leaves the organisation as it is and only
    // empties the bank code.
    m_bankAccOrgBankKod = acc->HasID() ? acc->BankKod() : QString();
}

// The id is stored before the currency changes, so CurrencyChanged, when it runs, finds an own
// account already in the new currency and keeps it. Clearing the account leaves the currency
// alone.
void TpdFinMoneyDoc2Bank::SetBankAccId(TObjectID v)
{
    if (!SetIDField(m_bankAccId, v) || !IsIdle() || v.isNull())
        return;
    std::unique_ptr<TpdOrgBankAcc> acc = kindsAccount(GetSession(), v);
    if (acc->HasID())
        SetCurrencyId(acc->GetCurrencyId());
}

// Compares the value before and after the base call, so the account is looked up only when the
// organisation really changed.
void TpdFinMoneyDoc2Bank::SetOrgId(TObjectID v)
{
    const TObjectID before = OrgId();
    TpdFinMoneyDoc2Out::SetOrgId(v);
    if (OrgId() == before || !IsIdle())
        return;
    std::unique_ptr<TpdOrgBankAcc> acc = kindsAccount(GetSession(), m_bankAccOrgId);
    // True when the call comes from SetBankAccOrgId, and this check is what ends the mutual calls.
    if (acc->HasID() && acc->GetOrgId() == v)
        return;
    const TObjectID found = accountIn(v, CurrencyId());
    if (!found.isNull()) {
        // Calls back into SetOrgId with the same organisation, which returns at the comparison
        // above; the bank code is refreshed on the way.
        SetBankAccOrgId(found);
    } else {
        // No account in the document's currency: the id and the code are cleared together, so the
        // bank of the former counterparty does not linger.
        SetIDField(m_bankAccOrgId, TObjectID());
        m_bankAccOrgBankKod.clear();
    }
}

// Takes the first account of the new own organisation in the document's currency, or null when it
// has none. The field is written directly, so the currency is not set again from the account.
void TpdFinMoneyDoc2Bank::OwnOrgChanged()
{
    // Replaces the rule of the base: a bank document keeps its cash holder.
    SetIDField(m_bankAccId, accountIn(OrgSobstvID(), CurrencyId()));
}

// An own account already in the new currency is kept, even if it is not the first in the list.
// Otherwise the first matching one replaces it, or null when there is none.
void TpdFinMoneyDoc2Bank::CurrencyChanged()
{
    std::unique_ptr<TpdOrgBankAcc> own = kindsAccount(GetSession(), m_bankAccId);
    if (own->HasID() && own->GetCurrencyId() == CurrencyId())
        return;
    SetIDField(m_bankAccId, accountIn(OrgSobstvID(), CurrencyId()));
}

// Outside loading, saving and copying this returns the kept text, which may be a typed code with
// no account behind it. Otherwise the getter overwrites the member from the account, with empty
// text when no account is set.
QString TpdFinMoneyDoc2Bank::BankAccOrgBankKod()
{
    if (!IsIdle()) {
        std::unique_ptr<TpdOrgBankAcc> acc = kindsAccount(GetSession(), m_bankAccOrgId);
        m_bankAccOrgBankKod = acc->HasID() ? acc->BankKod() : QString();
    }
    return m_bankAccOrgBankKod;
}

void TpdFinMoneyDoc2Bank::SetBankAccOrgBankKod(const QString &v)
{
    if (v == m_bankAccOrgBankKod)
        return;
    // Stored before the search, because FindOrgAccount reads the bank code from this member.
    m_bankAccOrgBankKod = v;
    SetModified(true);
    // Looks for the present account number at the new bank. When nothing matches, the id is
    // cleared through SetIDField, since SetBankAccOrgId with a null id would also wipe the code
    // just typed.
    if (IsIdle() && !FindOrgAccount(BankAccOrgBankAcc()))
        SetIDField(m_bankAccOrgId, TObjectID());
}

// The number is not kept in the document: each call with an account set loads that account anew.
QString TpdFinMoneyDoc2Bank::BankAccOrgBankAcc()
{
    return m_bankAccOrgId.isNull() ? QString() : kindsAccount(GetSession(), m_bankAccOrgId)->BankAcc();
}

// An empty number is accepted and clears the account, because FindOrgAccount returns true for it.
// The bank code has to be set first: without one, any number also ends with no account.
void TpdFinMoneyDoc2Bank::SetBankAccOrgBankAcc(const QString &v)
{
    if (v == BankAccOrgBankAcc())
        return;
    if (!FindOrgAccount(v))
        Abort();
}

bool TpdFinMoneyDoc2Bank::FindOrgAccount(const QString &number)
{
    if (number.isEmpty() || m_bankAccOrgBankKod.isEmpty()) {
        SetBankAccOrgId(TObjectID());
        return true;
    }
    // Values and names are matched by position, so the two lists must keep the same order.
    std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(
        &TpdOrgBankAccList::staticMetaObject, GetSession(), &TpdOrgBankAcc::staticMetaObject,
        QVariantList{m_bankAccOrgBankKod, number}, QStringList{QStringLiteral("BankKod"), QStringLiteral("BankAcc")},
        QStringLiteral("CreateByAccBankKod")));
    if (list->Count() == 0)
        return false;
    // Goes through the setter, so a match also moves the document to the organisation that owns
    // the account. The first match wins.
    SetBankAccOrgId(static_cast<TPDObject *>(list->Item(0))->GetID());
    return true;
}

void TpdFinMoneyDoc2Bank::DefaultOwnAccount()
{
    TpdOrg *own = GetCurrentOrg(GetSession());
    if (!own || !own->HasID())
        return;
    std::unique_ptr<TpdOrgBankAccList> list(TpdOrgBankAccList::CreateByOrg(GetSession(), own->GetID()));
    // With none or several accounts nothing is chosen and the present value stays. Going through
    // SetBankAccId also gives the document the account's currency.
    if (list->Count() == 1)
        SetBankAccId(list->GetItemAt(0)->GetID());
}

// Any payment type index other than 0 makes the own bank account the holder; index 0 makes it the
// person in MolTgtId.
TObjectID TpdFinMoneyDoc2Bank::GetHolderId()
{
    return TypeOplIndex() != 0 ? m_bankAccId : MolTgtId();
}

void TpdFinMoneyDoc2Bank::Recalc()
{
    SetPsumDoc(Psum());
    TpdFinMoneyDoc2Out::Recalc();
}

// ---- credit checks

void TpdFinMoneyDoc2CrCheck::SetBankCom(double v)
{
    // While loading the percent is only stored: RecalcBankCom returns at once, so the loaded
    // amounts are not recalculated.
    if (SetFloatField(m_bankCom, v))
        RecalcBankCom();
}

// BankCom is a percent: a Psum of 1000 at 2 gives 20. Lines are worked out one by one and not
// balanced against the document: 333.33, 333.33 and 333.34 at 2 percent, rounded to two decimals,
// give 6.67 each, 20.01 together.
void TpdFinMoneyDoc2CrCheck::RecalcBankCom()
{
    if (!IsIdle())
        return;
    SetPSumBankCom(Psum() * m_bankCom / 100);
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        const double com = line->PsumIn() * m_bankCom / 100;
        line->SetPsumBankPercent(Currency() ? Currency()->RoundSum(com) : com);
    }
}

double TpdFinMoneyDoc2CrCheck::GetBankComLineSum()
{
    const TObjectID article = kindsIdOf(GetArticleBankKom(GetSession()));
    // Without this check an article missing from the settings would match every line that has no
    // article.
    if (article.isNull())
        return 0;
    double sum = 0;
    TpdFlowLineDatNumList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        if (line->FinArticleID() == article)
            sum = line->PsumIn();
    }
    return sum;
}

// Charges the current line, or the last one when none is current. The flag is ignored. In an empty
// document both amounts stay 0, so no line is added.
void TpdFinMoneyDoc2CrCheck::AddVatLine(bool)
{
    TDMSession *session = GetSession();
    AllocMode = 0;
    TpdFlowLineDatNumList *lines = GetLines();
    auto *current = static_cast<TpdFinMoneyLine2Org *>(lines->GetCurrent());
    if (!current && lines->Count() > 0)
        current = static_cast<TpdFinMoneyLine2Org *>(lines->Item(lines->Count() - 1));
    double commission = 0;
    double vat = 0;
    double rate = Course();
    if (current) {
        // The amounts and the rate are copied before any line is added, so the new lines cannot
        // affect them.
        commission = current->PsumBankPercent();
        vat = current->PsumNds();
        rate = current->Course();
        current->MoneyControlInfo();
        current->Save();
    }
    // The new line takes the currency of the document but the rate of the line being charged.
    const auto append = [&](TObjectID article, TObjectID balance, double sum) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->AddNew());
        line->SetCurrencyId(CurrencyId());
        line->SetCourse(rate);
        line->SetFinArticleID(article);
        line->SetFinBalanceID(balance);
        TpdArticle *a = article == kindsIdOf(GetFinArticleNdsIn(session)) ? GetFinArticleNdsIn(session)
                                                                      : GetArticleBankKom(session);
        line->SetInfo(a ? a->Name() : QString());
        // Stored negative so that it reduces the total: a line of 1000 with a commission of 20 is
        // followed by a line of -20.
        line->SetPsumIn(-sum);
        line->Save();
    };
    const TObjectID ndsIn = kindsIdOf(GetFinArticleNdsIn(session));
    // A line appears only when its article is set up and its amount is not zero, so one call adds
    // none, one or two lines.
    if (!ndsIn.isNull() && vat != 0)
        append(ndsIn, kindsIdOf(GetFinBalanceNdsIn(session)), vat);
    const TObjectID bankKom = kindsIdOf(GetArticleBankKom(session));
    if (!bankKom.isNull() && commission != 0)
        append(bankKom, kindsIdOf(GetBankBuchAccount(session)), commission);
    SumInKassa = CalcSumInKassa();
}

void TpdFinMoneyDoc2CrCheck::CopyFrom(TPDObject *source)
{
    TpdFinMoneyDoc2Bank::CopyFrom(source);
    // Has to run before the lines are removed below. Commission lines hold negative sums, so the
    // sign is turned: -20 becomes 20.
    PSumCom = -GetBankComLineSum();
    if (AllocMode == 3)
        return;
    TpdFlowLineDatNumList *lines = GetLines();
    // Runs from the end because Remove shifts the lines that follow. The line is still used after
    // Remove, and only a line with an id is deleted from the database.
    for (int i = lines->Count() - 1; i >= 0; --i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        lines->Remove(line);
        if (line->HasID())
            line->Delete();
    }
}

// ---- transfers

void TpdFinMoneyDoc2Transfer::SetMoneyDocParentId(TObjectID v)
{
    // A load, an unchanged id or a null id takes nothing over. Otherwise the setter writes to the
    // database at once: the parent and its lines are saved here, while this document is not.
    if (!SetIDField(m_moneyDocParentId, v) || !IsIdle() || v.isNull())
        return;
    std::unique_ptr<TpdFinMoneyDoc2> parent(static_cast<TpdFinMoneyDoc2 *>(
        TPDObject::CreateById(&TpdFinMoneyDoc2::staticMetaObject, GetSession(), v)));
    // Read before the parent is switched to "F" below, so this document receives the parent's
    // former value.
    SetDistrib(parent->Distrib());
    SetPsum(parent->Psum());
    SetOrgSobstvID(parent->OrgSobstvID());
    SetPsumDoc(parent->PsumDoc());
    SetFinArticleID(parent->FinArticleID());
    SetFinAnalyticsID(parent->FinAnalyticsID());
    TypeOpl()->SetValueIndex(parent->TypeOplIndex());
    SetFinBalanceID(parent->FinBalanceID());
    SetFinBalanceMolID(parent->FinBalanceMolID());
    SetRem(parent->Rem());
    SetFoundation(parent->Foundation());
    SetMolSrcId(parent->MolSrcId());
    SetX(parent->X());
    // Set before the parent's lines are fetched and saved, so the whole loop runs in this mode.
    parent->AllocMode = 3;
    TpdFlowLineDatNumList *lines = parent->GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
        // Kept aside because the line is saved with zero sums first and gets them back at the end.
        const double in = line->PsumIn(), out = line->PsumOut(), cur = line->PsumCur();
        // Released without this line's sum, the record recomputes its remainder.
        const TObjectID record = line->StoredMoneyControlId();
        line->SetPsumIn(0);
        line->SetPsumOut(0);
        line->SetPsumCur(0);
        line->Save();
        if (!record.isNull()) {
            std::unique_ptr<TpdMoneyControl> mc(new TpdMoneyControl(GetSession()));
            mc->Load(record);
            if (mc->HasID()) {
                // The record is loaded after the zeroed line was saved. The remainder is a plain
                // signed sum: 70 and -100 give -30.
                mc->SetPsumOst(mc->PsumOpl() + mc->PsumAccount());
                mc->Save();
            }
        }
        // The link is cut and saved before the sums return, so the save that restores them no
        // longer concerns the record.
        line->SetMoneyControlId(TObjectID());
        line->Save();
        line->SetPsumIn(in);
        line->SetPsumOut(out);
        line->SetPsumCur(cur);
        line->Save();
    }
    parent->SetDistrib(QStringLiteral("F"));
    parent->Save();
}

TdmFinMoneyDoc2Transfer::TdmFinMoneyDoc2Transfer(TDMSession *session)
    : TdmFinMoneyDoc2(session)
{
    AddField(&TpdFinMoneyDoc2Transfer::staticMetaObject, QStringLiteral("MoneyDocParentId"),
             QStringLiteral("money_doc_parent_id"), QStringLiteral("FIN_MONEY_DOC"));
}

// ---- conversions and cash movements

bool FinImportedRefusesOpen(TpdFinMoneyDoc2 *doc)
{
    // A document with no parent object counts as being outside a list and is refused too.
    return doc->Status() == FlowStatus::Imported && !qobject_cast<TPDList *>(doc->Parent());
}

namespace {

// UTF-8 bytes, so they must go through QString::fromUtf8 where the error is thrown.
const char *const ImportedRefusal = "Данный документ импортирован. Возобновление работы не возможно.";

} // namespace

// Starts a chain: the currency sets the rate on the document's date, the rate calls recalcTarget,
// and that fills PsumNds. Clearing the currency sets the rate to 0. During loading the chain does
// not run, so stored values stay.
void TpdFinMoneyConv::SetCurrToID(TObjectID v)
{
    if (SetReference(m_currToId, m_currTo, v) && IsIdle())
        SetCourseTo(v.isNull() ? 0 : CurrTo()->GetCourse(KindsRateType, Dat()));
}

TpdCurrency *TpdFinMoneyConv::CurrTo()
{
    return GetReference(m_currTo, m_currToId);
}

void TpdFinMoneyConv::SetCourseTo(double v)
{
    if (SetFloatField(m_courseTo, v) && IsIdle())
        recalcTarget();
}

// Converts a single unit with the same two rates that recalcTarget uses for the whole sum.
double TpdFinMoneyConv::CrossCourse()
{
    return ConvertSum(GetSession(), 1, Course(), m_courseTo);
}

// In a conversion PsumNds holds the amount in the target currency. It has to follow each change of
// Psum, Course or CourseTo, which is why those three setters call this.
void TpdFinMoneyConv::recalcTarget()
{
    SetPsumNds(ConvertSum(GetSession(), Psum(), Course(), m_courseTo));
}

// The money leaves the source currency, so 1000 is booked as -1000. The receiver is made the same
// person as the giver.
void TpdFinMoneyConv::UpdatePsumDoc()
{
    SetPsumDoc(-Psum());
    SetMolTgtId(MolSrcId());
}

// Rounds before comparing, so in a currency with two decimals 10.004 set over 10 does not count as
// a change.
bool TpdFinMoneyConv::SetSum(double &field, double v)
{
    return SetFloatField(field, Currency() ? Currency()->RoundSum(v) : v);
}

void TpdFinMoneyConv::SetPsum(double v)
{
    if (v == Psum())
        return;
    TpdFinMoneyDoc2::SetPsum(v);
    if (IsIdle())
        recalcTarget();
}

void TpdFinMoneyConv::SetCourse(double v)
{
    if (v == Course())
        return;
    TpdFinMoneyDoc2::SetCourse(v);
    if (IsIdle())
        recalcTarget();
}

// Rounds by the target currency, not the document's. While loading, or without a target, the value
// goes to the base as it is.
void TpdFinMoneyConv::SetPsumNds(double v)
{
    TpdCurrency *target = m_currToId.isNull() ? nullptr : CurrTo();
    TpdFinMoneyDoc2::SetPsumNds(target && IsIdle() ? target->RoundSum(v) : v);
}

bool TpdFinMoneyConv::CanOpen()
{
    // Throws instead of returning false, so the refusal carries its reason.
    if (FinImportedRefusesOpen(this))
        throw EFWError(QString::fromUtf8(ImportedRefusal));
    return TpdFinMoneyDoc2::CanOpen();
}

// The check is repeated because this class derives from TpdFinMoneyDoc2, not from TpdFinMoneyConv.
bool TpdFinMoneyConvMol::CanOpen()
{
    if (FinImportedRefusesOpen(this))
        throw EFWError(QString::fromUtf8(ImportedRefusal));
    return TpdFinMoneyDoc2::CanOpen();
}

// Asks the database for the cash of the receiving person, by own organisation and currency, with
// the document's date as DateEnd. Values and names pair by position. A null result counts as 0.
double FinSumInKassa(TpdFinMoneyDoc2 *doc)
{
    const QVariant v = NamedScalar(doc->GetSession(), &TpdFinMoneyDoc2::staticMetaObject, QStringLiteral("GetSumInKassa"),
                                   QVariantList{QVariant::fromValue(doc->Dat()), IDToStr(doc->CurrencyId()),
                                                IDToStr(doc->OrgSobstvID()), IDToStr(doc->MolTgtId())},
                                   QStringList{QStringLiteral("DateEnd"), QStringLiteral("Cur"), QStringLiteral("Org"),
                                               QStringLiteral("Mol")});
    return v.isNull() ? 0 : v.toDouble();
}

double TpdFinMoneyConv2::CalcSumInKassa()
{
    return FinSumInKassa(this);
}

double TpdFinMoneyConvMol::CalcSumInKassa()
{
    // Skips the query during loading, saving and copying and gives 0 then, unlike
    // TpdFinMoneyConv2, which queries each time.
    return IsIdle() ? FinSumInKassa(this) : 0;
}

// ---- registration

void RegisterFinanceAllocationClasses()
{
    // Each row ties a class to its caption and mapper. A kind without columns of its own shares
    // the mapper of a related class; one with extra stored fields, such as the transfer with its
    // parent id, needs its own mapper.
    const struct
    {
        TPDClass cls;
        const char *caption;
        const QMetaObject *mapper;
    } classes[] = {
        {&TpdFinMoneyDoc2::staticMetaObject, "Разноска", &TdmFinMoneyDoc2::staticMetaObject},
        {&TpdFinMoneyDoc2Tov::staticMetaObject, "Разноска (товары)", &TdmFinMoneyDoc2::staticMetaObject},
        {&TpdFinMoneyDoc2Out::staticMetaObject, "Движение денежных средств", &TdmFinMoneyDoc2::staticMetaObject},
        {&TpdFinMoneyDoc2OutTov::staticMetaObject, "Движение денежных средств (товары)",
         &TdmFinMoneyDoc2::staticMetaObject},
        {&TpdFinMoneyDoc2Bank::staticMetaObject, "Разноска Б/В", &TdmFinMoneyDoc2Bank::staticMetaObject},
        {&TpdFinMoneyDoc2BankCredit::staticMetaObject, "Разноска Б/В", &TdmFinMoneyDoc2Bank::staticMetaObject},
        {&TpdFinMoneyDoc2CrCheck::staticMetaObject, "Разноска К/Ч", &TdmFinMoneyDoc2CrCheck::staticMetaObject},
        {&TpdFinMoneyDoc2Report::staticMetaObject, "Кассовые отчеты", &TdmFinMoneyDoc2::staticMetaObject},
        {&TpdFinMoneyDoc2Transfer::staticMetaObject, "Перемещения денег", &TdmFinMoneyDoc2Transfer::staticMetaObject},
        {&TpdFinMoneyConv::staticMetaObject, "Документ по конвертации", &TdmFinMoneyConv::staticMetaObject},
        {&TpdFinMoneyConv2::staticMetaObject, "Документ по конвертации2", &TdmFinMoneyConv::staticMetaObject},
        {&TpdFinMoneyConvMol::staticMetaObject, "Документ по перемещению", &TdmFinMoneyDoc2::staticMetaObject},
        {&TpdFinMoneyLine2Org::staticMetaObject, "Линия разноски", &TdmFinMoneyLine2Org::staticMetaObject},
        {&TpdFinKassirDoc::staticMetaObject, "Отчет кассира", &TdmFinKassirDoc::staticMetaObject},
        {&TpdFinKassirLine::staticMetaObject, "Линия отчета кассира", &TdmFinKassirLine::staticMetaObject},
    };
    for (const auto &c : classes)
        RegisterClassOnce(c.cls, QString::fromUtf8(c.caption), c.mapper);
}
