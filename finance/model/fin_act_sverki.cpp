// Reconciliation acts.
#include "fin_act_sverki.h"

#include "fin_code_refs.h"
#include "fin_contract.h"
#include "fin_fields.h"
#include "fin_kassa.h"
#include "fin_money_control.h"
#include "fin_money_doc.h"
#include "fin_money_line2.h"
#include "fin_pd_money_doc.h"
#include "fin_settings.h"

#include <flow/flow_pd_process_in.h>
#include "fin_bound.h"
#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_list.h>
#include <core/system/sys_pd_routines.h>

#include <QDate>

#include <cmath>
#include <memory>

namespace {

// Builds a reconciliation act with a counterparty for a period: it gathers debt-control records
// and payments as lines and totals them per currency between an opening and a closing balance. The
// organisation or group, the contract and a date pick the previous act, whose end date, number and
// closing balances carry over into this one. FillLines saves the lines before RecalcTurnovers
// runs, because the totals are summed by SQL over the stored rows. Invoice, payment and manual
// lines share one table, and the line mapper tells them apart by which references are filled.
enum LineKind { InvoiceLines, PaymentLines, ManualLines };

bool actSameDay(TDateTime a, TDateTime b)
{
    // The whole part of the value is the day and the fraction is the time, so 45000.25 and
    // 45000.75 count as the same day.
    return std::floor(a.value) == std::floor(b.value);
}

QString actProcessName(TDMSession *session, TObjectID processId)
{
    if (processId.isNull())
        return QString();
    // The process is loaded into a temporary object just for its name, so each call with a
    // non-null id costs a load.
    std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(session));
    process->Load(processId);
    return process->Name();
}

// The counterparty condition of the act queries: the organisation, or a member of the group.
QString actCounterparty(TObjectID orgId, TObjectID orgTreeId, TBoundValues &values)
{
    // Each condition is added together with its bound value, so the text and the parameters stay
    // in step. With both ids set, a match on either is enough.
    QStringList parts;
    if (!orgId.isNull()) {
        parts << QStringLiteral("org_id = :ACT_ORG_ID");
        values.append({QStringLiteral("ACT_ORG_ID"), QVariant::fromValue(orgId)});
    }
    if (!orgTreeId.isNull()) {
        parts << QStringLiteral("org_id in (select r.org_id from org_tree_ref r where r.tree_id = :ACT_TREE_ID)");
        values.append({QStringLiteral("ACT_TREE_ID"), QVariant::fromValue(orgTreeId)});
    }
    // With neither id the condition is false for every row, so an act without a counterparty finds
    // no previous act and no equal number. The brackets keep the "or" from mixing with the "and"
    // conditions that callers append.
    return parts.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

template<class Mapper>
Mapper *actMapper(TDMSession *session, const QMetaObject *cls)
{
    // The cast gives null when the mapper found for the class is of another type. Callers use the
    // result without a test, so Mapper must match the class passed in. They also do not delete it.
    return dynamic_cast<Mapper *>(::GetDMObject(session, cls, false));
}

} // namespace

// ---- the act

const QMetaObject *TpdActSverkiDoc::LineClass() const
{
    // lineList uses this class for the payment and manual lists too, and the static casts to
    // TpdActSverkiLine elsewhere rely on it.
    return &TpdActSverkiLine::staticMetaObject;
}

TpdOrg *TpdActSverkiDoc::Org()
{
    return GetReference(m_org, m_orgId);
}

TpdOrgTree *TpdActSverkiDoc::OrgTree()
{
    return GetReference(m_orgTree, m_orgTreeId);
}

TpdContract *TpdActSverkiDoc::Contract()
{
    return GetReference(m_contract, m_contractId);
}

TObjectID TpdActSverkiDoc::OrgId()
{
    return ReferenceID(m_orgId, m_org);
}

void TpdActSverkiDoc::SetOrgId(TObjectID v)
{
    // The new id is already stored when the period is worked out, which matters because
    // SetPeriodFromPrevious reads OrgId() to find the previous act. Old lines belong to the former
    // counterparty and go, while the turnover rows are kept.
    if (SetReference(m_orgId, m_org, v) && IsIdle()) {
        SetPeriodFromPrevious();
        deleteLines(false);
    }
}

TObjectID TpdActSverkiDoc::OrgTreeId()
{
    return ReferenceID(m_orgTreeId, m_orgTree);
}

void TpdActSverkiDoc::SetOrgTreeId(TObjectID v)
{
    // Works like SetOrgId. The group and the organisation can both be set, and the search for the
    // previous act then accepts either.
    if (SetReference(m_orgTreeId, m_orgTree, v) && IsIdle()) {
        SetPeriodFromPrevious();
        deleteLines(false);
    }
}

TObjectID TpdActSverkiDoc::ContractId()
{
    return ReferenceID(m_contractId, m_contract);
}

void TpdActSverkiDoc::SetContractId(TObjectID v)
{
    if (SetReference(m_contractId, m_contract, v) && IsIdle()) {
        SetPeriodFromPrevious();
        // The period may not begin before the contract does: with a begin of 1 March and a
        // contract from 10 March it moves to 10 March. The null test comes first because
        // Contract() is only meaningful with an id.
        if (!m_contractId.isNull() && Contract()->DatBeg().value > m_datBeg.value)
            SetDatBeg(Contract()->DatBeg());
        // Unlike a change of counterparty, a change of contract removes the turnover rows as well.
        deleteLines(true);
    }
}

TObjectID TpdActSverkiDoc::EmployesID()
{
    return ReferenceID(m_employesId, m_employes);
}

void TpdActSverkiDoc::SetEmployesID(TObjectID v)
{
    SetReference(m_employesId, m_employes, v);
}

TpdEmployes *TpdActSverkiDoc::Employes()
{
    return GetReference(m_employes, m_employesId);
}

TpdActSverkiLineList *TpdActSverkiDoc::lineList(TpdActSverkiLineList *&field, int kind)
{
    // The list is read on first use and then kept in the caller's field. The field is set only
    // after Fill has succeeded, so a failed load leaves it null and the next call tries again.
    if (!field) {
        std::unique_ptr<TpdActSverkiLineList> list(new TpdActSverkiLineList(this));
        auto *mapper = actMapper<TdmActSverkiLine>(GetSession(), LineClass());
        // Kinds other than PaymentLines open the manual lines. Invoice lines do not come through
        // here; they are reached by GetLines().
        if (kind == PaymentLines)
            mapper->OpenPayments(GetID());
        else
            mapper->OpenManual(GetID());
        list->Fill(LineClass(), dynamic_cast<IDMObject *>(mapper));
        field = list.release();
    }
    return field;
}

TpdActSverkiLineList *TpdActSverkiDoc::LinesVyp()
{
    return lineList(m_linesVyp, PaymentLines);
}

TpdActSverkiLineList *TpdActSverkiDoc::LinesManual()
{
    return lineList(m_linesManual, ManualLines);
}

TpdFinActSverkiDocOborotList *TpdActSverkiDoc::LinesOborot()
{
    // Loaded once and kept, like the line lists, so later changes made to the table by others are
    // not seen by this object.
    if (!m_linesOborot) {
        std::unique_ptr<TpdFinActSverkiDocOborotList> list(new TpdFinActSverkiDocOborotList(this));
        list->LoadByActId(GetID());
        m_linesOborot = list.release();
    }
    return m_linesOborot;
}

void TpdActSverkiDoc::deleteLines(bool withTurnovers)
{
    // Each getter loads its list if that has not happened yet, so stored rows are deleted even
    // when nobody has looked at them.
    GetLines()->DeleteAllAndSave();
    LinesVyp()->DeleteAllAndSave();
    if (withTurnovers)
        LinesOborot()->DeleteAllAndSave();
    LinesManual()->DeleteAllAndSave();
}

void TpdActSverkiDoc::SetDat(TDateTime v)
{
    const TDateTime before = Dat();
    TpdFlowDocDatNum::SetDat(v);
    // The day is compared after the base class has taken the value. A new time on the same day
    // leaves the period and the number alone.
    if (!actSameDay(before, Dat()) && IsIdle())
        SetPeriodFromPrevious();
}

void TpdActSverkiDoc::Delete()
{
    // The rows that point to the act through act_sverki_doc_id are removed before the base class
    // deletes the act itself.
    LinesVyp()->DeleteAllAndSave();
    LinesOborot()->DeleteAllAndSave();
    LinesManual()->DeleteAllAndSave();
    TpdFlowDocDatNum::Delete();
}

TpdActSverkiDoc *TpdActSverkiDoc::CreatePrevious(TDMSession *session, TDateTime date, TObjectID contractId,
                                                 TObjectID orgId, TObjectID orgTreeId)
{
    std::unique_ptr<TpdActSverkiDoc> act(new TpdActSverkiDoc(session));
    auto *mapper = actMapper<TdmActSverkiDoc>(session, &staticMetaObject);
    mapper->OpenPrevious(date, contractId, orgId, orgTreeId);
    // When the query finds nothing the object stays without an id, so callers must test HasID()
    // before they use its dates or lines. The caller owns the returned act in both cases.
    mapper->FetchNext(act.get());
    return act.release();
}

void TpdActSverkiDoc::SetPeriodFromPrevious()
{
    const TDateTime kassirData = GetKassirData(GetSession());
    // The begin date is derived only while it is empty or still equal to the default date from
    // GetKassirData. Any other begin counts as chosen, and then the number is left alone too.
    if (m_datBeg.value != 0 && !actSameDay(m_datBeg, kassirData))
        return;
    std::unique_ptr<TpdActSverkiDoc> previous(CreatePrevious(GetSession(), Dat(), ContractId(), OrgId(), OrgTreeId()));
    if (previous->HasID()) {
        // The period follows on without a gap: a previous act number 7 ending on 31 March gives a
        // begin of 1 April and number 8.
        SetDatBeg(TDateTime(previous->DatEnd().value + 1));
        SetNum(previous->Num() + 1);
    } else {
        // The first act of a series starts at the contract's begin, or at the default date when
        // there is no contract, and numbering starts at 1.
        SetDatBeg(ContractId().isNull() ? kassirData : Contract()->DatBeg());
        SetNum(1);
    }
}

void TpdActSverkiDoc::CheckFilled()
{
    if (Dat().value == 0 || Num() == 0 || m_datBeg.value == 0 || m_datEnd.value == 0)
        throw EFWError(QStringLiteral("Документ не заполнен."));
    if (OrgTreeId().isNull() && OrgId().isNull())
        throw EFWError(QStringLiteral("Контрагент не задан."));
    // The search goes by the end of the period and not by the document date. It looks for ends
    // strictly before m_datEnd, so this act cannot find itself once saved.
    std::unique_ptr<TpdActSverkiDoc> previous(CreatePrevious(GetSession(), m_datEnd, ContractId(), OrgId(), OrgTreeId()));
    const bool gap = previous->HasID() && !actSameDay(TDateTime(previous->DatEnd().value + 1), m_datBeg);
    // With a previous end of 31 March only a begin on 1 April passes silently; 5 April leaves a
    // gap and 20 March overlaps, and both raise the question. A begin after the end asks the same
    // question, even without a previous act.
    if (gap || m_datBeg.value > m_datEnd.value) {
        const QString text = QStringLiteral(" Дата начала периода не совпадает с датой предыдущего акта конца периода. (")
                             + FinShortDateText(previous->DatEnd()) + QStringLiteral(")\r\nСохранить документ?");
        // The user may knowingly keep such a period. "No" is the default answer and leaves through
        // Abort(), so code after the call does not run.
        if (!AskYesNo(text, TQuestionKind::QuestionNoDefault))
            Abort();
    }
}

void TpdActSverkiDoc::FillLines(bool setBalances)
{
    TDMSession *session = GetSession();
    // Payment lines are rebuilt from scratch on every call, whereas invoice lines are only added
    // to, so edits to payment lines do not survive a refill.
    LinesVyp()->DeleteAllAndSave();
    TObjectID taskId = FlowProcessIn() ? FlowProcessIn()->TaskID() : TObjectID();
    // Values and names are matched by position, so both lists must keep the same order. Both
    // queries below share them and differ by the class whose "CreateToAct" query is run.
    const QVariantList values{QVariant::fromValue(OrgId()),  QVariant::fromValue(ContractId()),
                              QVariant::fromValue(m_datBeg), QVariant::fromValue(m_datEnd),
                              QVariant::fromValue(taskId),   QVariant::fromValue(OrgTreeId())};
    const QStringList names{QStringLiteral("OrgId"),  QStringLiteral("ContractId"), QStringLiteral("DatBeg"),
                            QStringLiteral("DatEnd"), QStringLiteral("TaskID"),     QStringLiteral("OrgTreeId")};

    std::unique_ptr<TPDList> records(TPDList::CreateBySQLFile(nullptr, session, &TpdMoneyControl::staticMetaObject,
                                                              values, names, QStringLiteral("CreateToAct")));
    // The invoice lines stay as they are; a record already on one is not taken twice.
    QList<TObjectID> held;
    for (int i = 0; i < GetLines()->Count(); ++i)
        held << static_cast<TpdActSverkiLine *>(GetLines()->Item(i))->MoneyControlId();
    for (int i = 0; i < records->Count(); ++i) {
        auto *record = static_cast<TpdMoneyControl *>(records->Item(i));
        if (held.contains(record->GetID()))
            continue;
        auto *line = static_cast<TpdActSverkiLine *>(GetLines()->AddNew());
        line->SetDocId(GetID());
        line->SetMoneyControlId(record->GetID());
        line->SetPsumAccount(record->PsumAccount());
        line->SetDatLine(record->DatInvoice());
        line->SetNumDoc(record->NumDoc());
        line->SetCurrencyDogId(record->CurrencyId());
        line->SetOrgId(record->OrgID());
        line->Save();
    }

    std::unique_ptr<TPDList> payments(TPDList::CreateBySQLFile(nullptr, session, &TpdFinMoneyLine2Org::staticMetaObject,
                                                               values, names, QStringLiteral("CreateToAct")));
    for (int i = 0; i < payments->Count(); ++i) {
        auto *payment = static_cast<TpdFinMoneyLine2Org *>(payments->Item(i));
        // A payment with neither an incoming nor an outgoing sum has no direction and would add
        // nothing to the turnovers.
        if (payment->PsumIn() == 0 && payment->PsumOut() == 0)
            continue;
        TpdFinMoneyDoc2 *moneyDoc = payment->MoneyDoc();
        auto *line = static_cast<TpdActSverkiLine *>(LinesVyp()->AddNew());
        line->SetDocId(GetID());
        line->SetMoneyDocId(payment->DocId());
        line->SetMoneyDocContractId(payment->GetID());
        // Incoming money is stored as negative and outgoing as positive: 100 received becomes -100
        // and is later counted as credit. This must follow SetMoneyDocContractId, which can write
        // the unsigned sum into the same field.
        line->SetPsumOplCurrDog(payment->PsumIn() != 0 ? -payment->PsumCur() : payment->PsumCur());
        // The currency goes in before the sum, because SetPsumOplCurr rounds by the payment
        // currency and skips rounding while none is set.
        line->SetCurrencyOplId(moneyDoc->CurrencyId());
        line->SetPsumOplCurr(payment->PSumInOut());
        line->SetDatLine(moneyDoc->DatWire());
        line->SetCurrencyDogId(payment->CurrencyId());
        line->SetCourseOplDog(payment->Course());
        line->SetNumDoc(fwFloatToText(moneyDoc->Num()));
        line->SetInfo(moneyDoc->FlowProcessName());
        line->SetOrgId(moneyDoc->OrgId());
        line->Save();
    }
    // This comes last because the turnovers are read from the database, where the lines above have
    // just been saved.
    RecalcTurnovers(setBalances);
}

void TpdActSverkiDoc::RecalcTurnovers(bool setBalances)
{
    TDMSession *session = GetSession();
    std::unique_ptr<TpdActSverkiDoc> previous(CreatePrevious(session, m_datBeg, ContractId(), OrgId(), OrgTreeId()));
    // The rows belong to the previous act, so that object has to live until the end of the loop
    // that reads the balances.
    TpdFinActSverkiDocOborotList *previousRows = previous->HasID() ? previous->LinesOborot() : nullptr;

    QList<TObjectID> currencies;
    // Keeps each currency once and drops null ids, so the loop below handles one turnover row per
    // currency.
    const auto add = [&](TObjectID currencyId) {
        if (!currencyId.isNull() && !currencies.contains(currencyId))
            currencies << currencyId;
    };
    for (int i = 0; previousRows && i < previousRows->Count(); ++i) {
        // A balance left over from last time is carried on even without new movements: 300 at the
        // end of the previous act gives a row with 300 in, no turnover and 300 out. Settled
        // currencies are not brought forward.
        if (previousRows->GetItem(i)->BalanceOut() != 0)
            add(previousRows->GetItem(i)->CurrencyId());
    }
    for (int i = 0; i < LinesVyp()->Count(); ++i)
        add(LinesVyp()->GetItem(i)->CurrencyOplId());
    for (int i = 0; i < GetLines()->Count(); ++i)
        add(static_cast<TpdActSverkiLine *>(GetLines()->Item(i))->CurrencyDogId());
    for (int i = 0; i < LinesManual()->Count(); ++i)
        add(LinesManual()->GetItem(i)->CurrencyDogId());

    auto *mapper = actMapper<TdmActSverkiDoc>(session, metaObject());
    TpdFinActSverkiDocOborotList *rows = LinesOborot();
    for (TObjectID currencyId : std::as_const(currencies)) {
        TpdFinActSverkiDocOborot *row = nullptr;
        // An existing row of the currency is reused, so a recalculation updates it instead of
        // adding a second one.
        for (int i = 0; i < rows->Count() && !row; ++i) {
            if (rows->GetItem(i)->CurrencyId() == currencyId)
                row = rows->GetItem(i);
        }
        const bool isNew = !row;
        if (isNew)
            row = static_cast<TpdFinActSverkiDocOborot *>(rows->AddNew());
        row->SetActSverkiDocId(GetID());
        row->SetCurrencyId(currencyId);
        // An existing opening balance is overwritten only on request, so a value corrected by hand
        // survives an ordinary recalculation. A currency missing from the previous act opens at 0.
        if (isNew || setBalances)
            row->SetBalanceIn(previousRows ? previousRows->GetBalanceOut(currencyId) : 0);
        // Kind 1 is the debit side and kind 2 the credit side; GetTurnoverSum returns both without
        // a sign.
        row->SetOborotDt(mapper->GetTurnoverSum(1, currencyId, GetID()));
        row->SetOborotKt(mapper->GetTurnoverSum(2, currencyId, GetID()));
        // Debit raises the balance and credit lowers it: an opening 100 with 170 debit and 50
        // credit closes at 220. The next act takes this figure as its opening balance.
        row->SetBalanceOut(row->BalanceIn() + row->OborotDt() - row->OborotKt());
        row->Save();
    }
}

bool TpdActSverkiDoc::NumExistsInYear()
{
    // The act's own id is passed along so that a saved act does not clash with itself.
    return actMapper<TdmActSverkiDoc>(GetSession(), metaObject())
        ->HasSameNumber(fwFloatToText(Num()), Dat(), ContractId(), OrgTreeId(), OrgId(), FlowProcessInID(), GetID());
}

// ---- the line

ZELMAR_FIN_REFERENCE(TpdActSverkiLine, MoneyDoc, TpdFinMoneyDoc, m_moneyDocId, m_moneyDoc)
ZELMAR_FIN_REFERENCE(TpdActSverkiLine, CurrencyOpl, TpdCurrency, m_currencyOplId, m_currencyOpl)
ZELMAR_FIN_REFERENCE(TpdActSverkiLine, CurrencyDog, TpdCurrency, m_currencyDogId, m_currencyDog)
ZELMAR_FIN_REFERENCE(TpdActSverkiLine, Org, TpdOrg, m_orgId, m_org)

TpdActSverkiDoc *TpdActSverkiLine::ActDoc()
{
    // Gives null when the line's document is not a reconciliation act, which SetMoneyControlId
    // allows for.
    return qobject_cast<TpdActSverkiDoc *>(Doc());
}

TObjectID TpdActSverkiLine::MoneyControlId()
{
    return ReferenceID(m_moneyControlId, m_moneyControl);
}

TpdMoneyControl *TpdActSverkiLine::MoneyControl()
{
    return GetReference(m_moneyControl, m_moneyControlId);
}

void TpdActSverkiLine::SetMoneyControlId(TObjectID v)
{
    // Details are copied only when the record really changes on an idle line. Clearing the
    // reference leaves the copied number, date and sum in place.
    if (!SetReference(m_moneyControlId, m_moneyControl, v) || !IsIdle() || m_moneyControlId.isNull())
        return;
    TpdMoneyControl *record = MoneyControl();
    SetNumDoc(record->NumDoc());
    SetInfo(actProcessName(GetSession(), record->FlowProcessInId()));
    SetDatLine(record->DatInvoice());
    TpdActSverkiDoc *act = ActDoc();
    // Under a contract whose counterparty is the buyer the sum changes its sign, so 500 becomes
    // -500 and falls on the debit side in GetTurnoverSum. Without an act or a contract the
    // record's sign is kept.
    const bool buyer = act && !act->ContractId().isNull()
                       && act->Contract()->FormulaOrg() == QStringLiteral("Покупатель");
    SetPsumAccount(buyer ? -record->PsumAccount() : record->PsumAccount());
}

TObjectID TpdActSverkiLine::MoneyDocContractId()
{
    return ReferenceID(m_moneyDocContractId, m_moneyDocContract);
}

TpdKassaDKContract *TpdActSverkiLine::MoneyDocContract()
{
    return GetReference(m_moneyDocContract, m_moneyDocContractId);
}

void TpdActSverkiLine::SetMoneyDocContractId(TObjectID v)
{
    if (!SetReference(m_moneyDocContractId, m_moneyDocContract, v) || !IsIdle() || m_moneyDocContractId.isNull())
        return;
    // The payment leads to its money document, which supplies the date, currency and organisation.
    // SetMoneyDocId must therefore come before MoneyDoc() is read.
    TpdFinMoneyDocContract *payment = MoneyDocContract();
    SetMoneyDocId(payment->MoneyDocId());
    TpdFinMoneyDoc *moneyDoc = MoneyDoc();
    SetDatLine(moneyDoc->DatWire());
    SetCurrencyOplId(moneyDoc->CurrencyId());
    SetOrgId(moneyDoc->OrgId());
    // The incoming sum wins and the outgoing one is used only when it is zero. The currency is set
    // above, so the sum can be rounded by it.
    SetPsumOplCurr(payment->PsumIn() != 0 ? payment->PsumIn() : payment->PsumOut());
    SetPsumOplCurrDog(payment->PSumCur());
}

void TpdActSverkiLine::recalcNds()
{
    // The result is the amount without the tax, not the tax itself: 120 at 20 percent gives 120 *
    // 100 / 120 = 100. A rate of -100 would divide by zero and yields 0 instead.
    SetPsumAccountNds(m_percentAccountNds + 100 == 0 ? 0 : m_psumAccount * 100 / (m_percentAccountNds + 100));
}

void TpdActSverkiLine::SetPsumAccount(double v)
{
    // The net amount follows the sum only on an idle line; otherwise the stored net amount is left
    // as it is.
    if (SetFloatField(m_psumAccount, v) && IsIdle())
        recalcNds();
}

void TpdActSverkiLine::SetPercentAccountNds(double v)
{
    if (SetFloatField(m_percentAccountNds, v))
        recalcNds();
}

void TpdActSverkiLine::SetPsumOplCurr(double v)
{
    // The rounded value goes straight into the field, which avoids calling this setter again from
    // within itself. A currency set later does not round a sum already stored.
    if (SetFloatField(m_psumOplCurr, v) && IsIdle() && !m_currencyOplId.isNull())
        m_psumOplCurr = CurrencyOpl()->RoundSum(m_psumOplCurr);
}

// ---- the turnover rows

ZELMAR_FIN_REFERENCE(TpdFinActSverkiDocOborot, Currency, TpdCurrency, m_currencyId, m_currency)

TpdFinActSverkiDocOborotList *TpdFinActSverkiDocOborotList::CreateByActId(TFWObject *owner, TObjectID actId)
{
    // The list is released to the caller only after loading, so it is freed if the query fails.
    std::unique_ptr<TpdFinActSverkiDocOborotList> list(new TpdFinActSverkiDocOborotList(owner));
    list->LoadByActId(actId);
    return list.release();
}

void TpdFinActSverkiDocOborotList::LoadByActId(TObjectID actId)
{
    auto *mapper = actMapper<TdmFinActSverkiDocOborot>(Session(), &TpdFinActSverkiDocOborot::staticMetaObject);
    // The query has to be opened first, since Fill takes its rows from the mapper's open result.
    mapper->OpenByActId(actId);
    Fill(&TpdFinActSverkiDocOborot::staticMetaObject, dynamic_cast<IDMObject *>(mapper));
}

double TpdFinActSverkiDocOborotList::GetBalanceOut(TObjectID currencyId)
{
    for (int i = 0; i < Count(); ++i) {
        if (GetItem(i)->CurrencyId() == currencyId)
            return GetItem(i)->BalanceOut();
    }
    // A currency without a row counts as a zero balance, which is what RecalcTurnovers needs for
    // currencies new to the act.
    return 0;
}

// ---- mappers

TdmActSverkiDoc::TdmActSverkiDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    // Each call ties a property name to its column, and reference fields also name the table they
    // point to. The column names recur in the hand-written SQL below, so a rename must reach both.
    const QMetaObject *c = &TpdActSverkiDoc::staticMetaObject;
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("OrgTreeId"), QStringLiteral("org_tree_id"), QStringLiteral("ORG_TREE"));
    AddField(c, QStringLiteral("DatDolgEnd"), QStringLiteral("dat_dolg_end"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 500);
    AddField(c, QStringLiteral("EmployesID"), QStringLiteral("employes_id"), QStringLiteral("EMPLOYES"));
}

void TdmActSverkiDoc::OpenPrevious(TDateTime date, TObjectID contractId, TObjectID orgId, TObjectID orgTreeId)
{
    TBoundValues values{{QStringLiteral("ACT_DATE"), QVariant::fromValue(date)}};
    // The comparison is strict: an act that ends on the given moment itself is not a previous one.
    QString condition = actCounterparty(orgId, orgTreeId, values) + QStringLiteral(" and dat_end < :ACT_DATE");
    // Without a contract no condition is added, so acts under any contract of the counterparty
    // qualify.
    if (!contractId.isNull()) {
        condition += QStringLiteral(" and contract_id = :ACT_CONTRACT_ID");
        values.append({QStringLiteral("ACT_CONTRACT_ID"), QVariant::fromValue(contractId)});
    }
    // The same condition stands in the outer query and in the subquery, so the latest end date is
    // sought among the same acts that may be returned. The parameters are named, and each value is
    // listed once though its name occurs twice.
    OpenBound(this,
              SelectWhere(this, condition + QStringLiteral(" and dat_end = (select max(dat_end) from act_sverki_doc where ")
                                    + condition + QStringLiteral(")")),
              values);
}

bool TdmActSverkiDoc::HasSameNumber(const QString &number, TDateTime date, TObjectID contractId, TObjectID orgTreeId,
                                    TObjectID orgId, TObjectID processId, TObjectID actId)
{
    // The number column holds numbers: the text is compared as the number it writes.
    double value = 0;
    // Text that is not a number cannot equal a stored one, so the answer is false without a query.
    if (!fwTextToFloat(number, &value))
        return false;
    // The lower date bound is 1 January of the act's year: a date of 15 June 2024 gives 1 January
    // 2024.
    TBoundValues values{{QStringLiteral("ACT_NUM"), value},
                        {QStringLiteral("ACT_ID"), QVariant::fromValue(actId)},
                        {QStringLiteral("ACT_PROCESS_ID"), QVariant::fromValue(processId)},
                        {QStringLiteral("ACT_YEAR_BEG"),
                         QVariant::fromValue(TDateTime::fromDate(QDate(date.toDate().year(), 1, 1)))}};
    QString condition = QStringLiteral("num = :ACT_NUM and act_sverki_doc_id <> :ACT_ID"
                                       " and flow_process_in_id = :ACT_PROCESS_ID and dat >= :ACT_YEAR_BEG and ")
                        + actCounterparty(orgId, orgTreeId, values);
    // Here a missing contract matches only acts without one, unlike in OpenPrevious. SQL needs "is
    // null" for this, as a comparison with a null value is never true.
    if (contractId.isNull()) {
        condition += QStringLiteral(" and contract_id is null");
    } else {
        condition += QStringLiteral(" and contract_id = :ACT_CONTRACT_ID");
        values.append({QStringLiteral("ACT_CONTRACT_ID"), QVariant::fromValue(contractId)});
    }
    return ExistsBound(this, SelectWhere(this, condition), values);
}

double TdmActSverkiDoc::GetTurnoverSum(int kind, TObjectID currencyId, TObjectID actId)
{
    // Kind 1 takes negative invoice sums and positive payment sums, and kind 2 the reverse. An
    // invoice of -120 and an outgoing payment of 50 thus give 120 + 50 = 170 for kind 1.
    const QString more = kind == 1 ? QStringLiteral(">") : QStringLiteral("<");
    const QString less = kind == 1 ? QStringLiteral("<") : QStringLiteral(">");
    // A sum over no rows is null in SQL, hence the coalesce to 0. Manual lines have no
    // debt-control record, so they enter through psum_opl_curr_dog alone.
    const QString sql =
        QStringLiteral("select coalesce(abs(sum(psum_account)), 0) + coalesce(abs(sum(psum_opl_curr_dog)), 0)"
                       " from act_sverki_line where act_sverki_doc_id = :ACT_ID and currency_dog_id = :CURRENCY_ID and ("
                       "(money_doc_contract_id is null and money_doc_id is null and money_control_id <> 0"
                       " and psum_account %1 0)"
                       " or (money_doc_contract_id is null and money_doc_id is null and psum_opl_curr_dog %2 0)"
                       " or (money_doc_contract_id is not null and money_doc_id is not null and psum_opl_curr_dog %2 0))")
            .arg(less, more);
    return BoundScalar(Session(), &TpdActSverkiDoc::staticMetaObject, sql,
                       {{QStringLiteral("ACT_ID"), QVariant::fromValue(actId)},
                        {QStringLiteral("CURRENCY_ID"), QVariant::fromValue(currencyId)}})
        .toDouble();
}

TdmActSverkiLine::TdmActSverkiLine(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("act_sverki_doc_id"), QStringLiteral("ACT_SVERKI_DOC"))
{
    const QMetaObject *c = &TpdActSverkiLine::staticMetaObject;
    // This reference and the next one decide which of the three lists a line belongs to, so
    // changing either moves the line to another list.
    AddField(c, QStringLiteral("MoneyControlId"), QStringLiteral("money_control_id"), QStringLiteral("MONEY_CONTROL"));
    AddField(c, QStringLiteral("MoneyDocContractId"), QStringLiteral("money_doc_contract_id"),
             QStringLiteral("FIN_MONEY_DOC_CONTRACT"));
    AddField(c, QStringLiteral("MoneyDocId"), QStringLiteral("money_doc_id"), QStringLiteral("FIN_MONEY_DOC"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 500);
    AddField(c, QStringLiteral("PsumAccount"), QStringLiteral("psum_account"));
    AddField(c, QStringLiteral("PsumAccountNds"), QStringLiteral("psum_account_nds"));
    AddField(c, QStringLiteral("PercentAccountNds"), QStringLiteral("percent_account_nds"));
    AddField(c, QStringLiteral("PsumOplCurrDog"), QStringLiteral("psum_opl_curr_dog"));
    AddField(c, QStringLiteral("PsumOplCurr"), QStringLiteral("psum_opl_curr"));
    AddField(c, QStringLiteral("CurrencyOplId"), QStringLiteral("currency_opl_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("CurrencyDogId"), QStringLiteral("currency_dog_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("CourseOplDog"), QStringLiteral("course_opl_dog"));
    AddField(c, QStringLiteral("DatLine"), QStringLiteral("dat_line"));
    AddField(c, QStringLiteral("NumDoc"), QStringLiteral("num_doc"), QString(), 250);
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
}

void TdmActSverkiLine::OpenByDocID(TObjectID docId)
{
    // Selects the invoice lines: no payment and a debt-control record. A reference of 0 is treated
    // like a missing one, as in OpenManual.
    OpenBound(this,
              SelectWhere(this, QStringLiteral("act_sverki_doc_id = :ACT_ID and money_doc_contract_id is null"
                                               " and money_control_id is not null and money_control_id <> 0")),
              {{QStringLiteral("ACT_ID"), QVariant::fromValue(docId)}});
}

void TdmActSverkiLine::OpenPayments(TObjectID actId)
{
    // A filled payment reference is enough to make a payment line, whatever the debt-control
    // column holds.
    OpenBound(this, SelectWhere(this, QStringLiteral("act_sverki_doc_id = :ACT_ID and money_doc_contract_id is not null")),
              {{QStringLiteral("ACT_ID"), QVariant::fromValue(actId)}});
}

void TdmActSverkiLine::OpenManual(TObjectID actId)
{
    // Takes what the other two queries leave, so each line of an act falls into exactly one list.
    // A change to one condition must be matched in the others, or lines would vanish or show up
    // twice.
    OpenBound(this,
              SelectWhere(this, QStringLiteral("act_sverki_doc_id = :ACT_ID and money_doc_contract_id is null"
                                               " and (money_control_id is null or money_control_id = 0)")),
              {{QStringLiteral("ACT_ID"), QVariant::fromValue(actId)}});
}

TdmFinActSverkiDocOborot::TdmFinActSverkiDocOborot(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdFinActSverkiDocOborot::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("ActSverkiDocId"), QStringLiteral("act_sverki_doc_id"), QStringLiteral("ACT_SVERKI_DOC"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("BalanceIn"), QStringLiteral("balance_in"));
    AddField(c, QStringLiteral("OborotDt"), QStringLiteral("oborot_dt"));
    AddField(c, QStringLiteral("OborotKt"), QStringLiteral("oborot_kt"));
    AddField(c, QStringLiteral("BalanceOut"), QStringLiteral("balance_out"));
}

void TdmFinActSverkiDocOborot::OpenByActId(TObjectID actId)
{
    // Returns the rows of all currencies without a set order, so callers look a row up by its
    // currency and not by its position.
    OpenBound(this, SelectWhere(this, QStringLiteral("act_sverki_doc_id = :ACT_ID")),
              {{QStringLiteral("ACT_ID"), QVariant::fromValue(actId)}});
}
