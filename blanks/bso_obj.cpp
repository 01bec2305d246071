// Packs of the old blank model and their lists.
#include "bso_obj.h"

#include "bso_doc.h"
#include "bso_obj_sql.h"
#include "bso_ranges.h"
#include "bso_type.h"

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The decimals of a pack's sums: cents.
constexpr int SumDigits = 2;

// The sum setters round with this before they compare, so a change that vanishes in the rounding
// to cents does not set off their recalculation.
double round2(double value)
{
    return fwRoundTo(SumDigits, value);
}

// Whether two values differ as the float setters compare them.
bool differs(double a, double b)
{
    return fwRoundTo(6, a) != fwRoundTo(6, b);
}

// A blank number in the general format, padded with "0" to the 10 characters of a 4-digit
// series and a 6-digit number; a longer text is kept whole.
QString paddedNumber(double number)
{
    // For example 123456 becomes "0000123456", which Serial and StartNumOnly cut into "0000" and
    // "123456".
    const QString text = fwFloatToText(number).trimmed();
    return text.size() < 10 ? QString(10 - text.size(), QLatin1Char('0')) + text : text;
}


TSQLpdBSOObj *packMapper(TDMSession *session)
{
    return static_cast<TSQLpdBSOObj *>(GetDMObject(session, &TpdBSOObj::staticMetaObject, false));
}

// Opens a query through the callback and reads one row into a new pack. The result of FetchNext is
// not looked at and the pack is returned either way, so the caller has to tell from the pack
// itself whether a row was found.
template<typename Open>
TpdBSOObj *firstPack(TFWObject *owner, Open open)
{
    auto *pack = new TpdBSOObj(owner);
    TSQLpdBSOObj *mapper = packMapper(pack->GetSession());
    open(mapper);
    mapper->FetchNext(pack);
    return pack;
}

// The list counterpart of firstPack: the callback opens the query on the mapper and Fill then
// reads the rows from that same mapper, so nothing else may use the mapper between the two calls.
template<typename Open>
TpdBSOObjList *packList(TFWObject *owner, Open open)
{
    auto *list = new TpdBSOObjList(owner);
    TSQLpdBSOObj *mapper = packMapper(list->Session());
    open(mapper);
    list->Fill(&TpdBSOObj::staticMetaObject, mapper);
    return list;
}

} // namespace

// --- constructors and operations ----------------------------------------------------------------

TpdBSOObj *TpdBSOObj::CreateContaining(TFWObject *owner, const QString &kodAvia, double startNum, double endNum,
                                       TObjectID docId)
{
    return firstPack(owner, [&](TSQLpdBSOObj *m) { m->OpenContaining(kodAvia, startNum, endNum, docId); });
}

TpdBSOObj *TpdBSOObj::CreateByNumberAt(TFWObject *owner, const QString &kodAvia, double number, TDateTime date)
{
    return firstPack(owner, [&](TSQLpdBSOObj *m) { m->OpenByNumberAt(kodAvia, number, date); });
}

TpdBSOObj *TpdBSOObj::CreateFirstEarlierThanParent(TFWObject *owner)
{
    return firstPack(owner, [](TSQLpdBSOObj *m) { m->OpenChildBeforeParentOut(); });
}

// The lock on the code comes before the query. The other way round, another session could take
// numbers of the same code between the answer and the lock.
bool TpdBSOObj::IsRangeFree()
{
    TSQLpdBSOObj *mapper = packMapper(GetSession());
    mapper->LockKodAvia(m_kodAvia);
    return mapper->IsRangeFreeQuery(this);
}

// Splits a sum in proportion to the counts, without losing or adding a cent. For 100.00 and counts
// 1, 1, 1 the first two parts are 3333 cents each and the last takes the remaining 3334, giving
// 33.33, 33.33 and 33.34. An empty list of counts gives an empty result.
QList<double> BsoSharedSum(double sum, const QList<int> &counts)
{
    // In whole cents: each part is the sum times its share of the blanks, rounded half up, and
    // never more than is left; the last part is the rest.
    const double scale = std::pow(10.0, SumDigits);
    // The split works on the absolute value and puts the sign back on each part, so a negative sum
    // is divided exactly like the positive one.
    const qint64 cents = std::llround(std::fabs(sum) * scale);
    const double sign = sum < 0 ? -1 : 1;
    qint64 total = 0;
    // A negative count weighs nothing, here and in the loop below. If the total is 0, the earlier
    // parts are 0 and the last one takes the whole sum.
    for (int c : counts)
        total += std::max(c, 0);
    QList<double> parts;
    qint64 left = cents;
    for (int i = 0; i + 1 < counts.size(); ++i) {
        qint64 share = 0;
        if (total > 0) {
            // cents * count / total without overflow: the whole part, then the rounded rest
            const quint64 count = quint64(std::max(counts.at(i), 0));
            const quint64 whole = quint64(cents) / quint64(total);
            const quint64 rest = quint64(cents) % quint64(total);
            share = qint64(whole * count + (2 * rest * count + quint64(total)) / (2 * quint64(total)));
        }
        // Rounding up can use the cents too early: 0.02 over four equal counts gives 1 cent, 1
        // cent, and then nothing is left, so the third share is cut from 1 to 0 and the rest is 0.
        share = std::min(share, left);
        left -= share;
        parts << sign * double(share) / scale;
    }
    if (!counts.isEmpty())
        parts << sign * double(left) / scale;
    return parts;
}

// Issues the first blanks of the pack by turning the count into a range: a start of 1001 and a
// count of 50 give "1001-1050". The count is checked against the whole pack, and since IssueRanges
// replaces an earlier issue, repeated calls do not add up.
void TpdBSOObj::IssueCount(TpdBSODoc *doc, int count, TObjectID orgId)
{
    if (m_pcount < count)
        throw EFWError(QStringLiteral("Запрошенное количесто бланков отсутствует"));
    IssueRanges(doc, fwFloatToText(m_startNum) + QLatin1Char('-') + fwFloatToText(m_startNum + count - 1), orgId);
}

// Builds one piece of a split as a copy of this pack, then overrides what differs; the piece
// belongs to the given list. The order of the setters matters: Nds is cleared first so that the
// sums derived from it come out as 0, the count must be known before a cost can become a sum, and
// PCostCur goes before PCostNde because setting it recalculates PSumNde.
TpdBSOObj *TpdBSOObj::newChild(TFWObject *owner, TpdBSODoc *doc, qint64 start, qint64 end, double costCur,
                               double costNde)
{
    auto *child = new TpdBSOObj(owner);
    child->Assign(this);
    child->SetNds(0);
    child->SetStartNum(double(start));
    // Both ends belong to the piece: 1001 to 1050 is 50 blanks.
    child->SetPCount(int(end - start + 1));
    child->SetPCostCur(costCur);
    child->SetPCostNde(costNde);
    child->SetParentID(GetID());
    child->SetDatOut(TDateTime());
    child->SetDocCreateID(doc->GetID());
    child->SetDatCreate(doc->DatReg());
    return child;
}

// Replaces whatever this document issued from the pack before: the old children are deleted and
// the pack is split anew, so the list must name every range that is to stay issued. A list without
// ranges only takes the issue back. The parent's issue date and the document's date are compared
// by whole days, so both may fall on the same day in any order.
void TpdBSOObj::IssueRanges(TpdBSODoc *doc, const QString &list, TObjectID orgId)
{
    // Every refusal comes before anything is written.
    const QList<TBsoRange> ranges = ParseBsoRanges(list, m_startNum, m_endNum);
    // The lock comes before the stored issuing document is read, so that the answer still holds
    // when the pack is written.
    CheckLockState(Lock());
    // Issued by another desk since the pack was read, within the change time's resolution.
    if (HasID() && packMapper(GetSession())->StoredDocOutID(GetID()) != DocOutID())
        throw EFWError(LockTexts().Modified);
    const TObjectID docId = doc->GetID();
    // The same document may issue again and so correct its ranges; a pack issued by another one is
    // refused.
    if (!DocOutID().isNull() && DocOutID() != docId)
        throw EFWError(MovementMessage());
    // A pack cannot be issued before its parent was.
    if (!ranges.isEmpty() && !ParentID().isNull()
        && std::floor(Parent()->DatOut().value) > std::floor(doc->DatReg().value))
        throw EFWError(MovementMessage());
    // The children are read afresh instead of through Childrens, whose cached list may be older
    // than the stored rows.
    std::unique_ptr<TpdBSOObjList> children(TpdBSOObjList::CreateChildren(GetSession(), GetID()));
    for (int i = 0; i < children->Count(); ++i) {
        // A child that was split or issued itself has a history of its own, and deleting it would
        // cut that off, so the whole operation is refused.
        TpdBSOObj *child = children->Items(i);
        if (!child->Range().isEmpty() || !child->DocOutID().isNull())
            throw EFWError(child->MovementMessage());
    }
    // The unit costs of the whole pack, before it is split.
    const double costCur = PCostCur();
    const double costNde = PCostNde();

    // The pack is first put back to its state before any issue; without new ranges this is what
    // gets saved.
    SetRange(QString());
    SetDocOutID(TObjectID());
    // The document lets go of the old children by id before their rows are deleted, so its list
    // does not keep packs that no longer exist.
    for (int i = 0; i < children->Count(); ++i)
        doc->DropObject(children->Items(i)->GetID());
    children->DeleteAllAndSave();
    // The cached list still holds the deleted children; with the pointer cleared, Childrens loads
    // the new ones when next asked.
    delete m_children;
    m_children = nullptr;
    if (ranges.isEmpty()) {
        SetDatOut(TDateTime());
        Save();
        return;
    }

    // The list owns the new pieces until the document adopts them, so an exception before that
    // frees them.
    auto made = std::make_unique<TpdBSOObjList>(GetSession());
    const qint64 kind = doc->DocTypeID().toInt();
    // The pieces are the issued ranges and the gaps between them: issuing 1011-1020 from a pack of
    // 1001-1100 leaves the remainders 1001-1010 and 1021-1100.
    for (const TBsoPiece &piece : BsoSplitPieces(ranges, m_startNum, m_endNum)) {
        TpdBSOObj *child = newChild(made.get(), doc, piece.start, piece.end, costCur, costNde);
        // A remainder stays with the pack's holder and is already complete; it sits in the list
        // because newChild was given the list as owner.
        if (!piece.issued)
            continue;
        // The issued range goes to the document's target.
        child->SetDocInId(docId);
        child->SetDatIn(doc->DatReg());
        child->SetPdrID(doc->PdrTgtID());
        child->SetMolID(doc->MolTgtID());
        // The holder depends on the kind: -1 and -8 take the organisation passed by the caller,
        // the write-offs -3 to -7 leave the blanks with none, and -2 uses the document's own.
        if (kind == -1 || kind == -8)
            child->SetOrgID(orgId);
        else if (kind <= -3 && kind >= -7)
            child->SetOrgID(TObjectID());
        else if (kind == -2)
            child->SetOrgID(doc->OrgID());
        child->SetFlowHistory(child->FlowHistory() + QStringLiteral("\nДок. №") + QString::number(doc->NumReg())
                              + QStringLiteral(" от ") + ConstDateText(doc->DatReg()));
    }

    // Each child costs its share of the pack's sums, so that no child costs more than the pack and
    // the children add up to it; the remainders keep the pack's unit costs.
    QList<int> counts;
    // The counts follow the order of the list, so the shares below are matched to the children by
    // index.
    for (int i = 0; i < made->Count(); ++i)
        counts << made->Items(i)->PCount();
    const QList<double> cur = BsoSharedSum(m_psumCur, counts);
    const QList<double> nde = BsoSharedSum(m_psumNde, counts);
    for (int i = 0; i < made->Count(); ++i) {
        TpdBSOObj *child = made->Items(i);
        // SetPSumCur recalculates its remainder and the Nde sum, so the exact shares have to be
        // stored after it. Take 3 blanks for 100.00 at 33.33 each, split into 1 and 2: the second
        // child gets 66.67 and a remainder of 66.66 - 66.67 = -0.01, and PCostCur still gives
        // (66.67 - 0.01) / 2 = 33.33.
        child->SetPSumCur(cur.at(i));
        child->SetPSumCurErr(costCur * child->PCount() - cur.at(i));
        child->StoreNdeSum(nde.at(i), costNde * child->PCount() - nde.at(i));
    }

    // Only now does the pack count as issued: the three fields cleared above are set from the new
    // ranges and the document.
    SetRange(BsoRangesText(ranges));
    SetDatOut(doc->DatReg());
    SetDocOutID(docId);
    // The children get their ids now: a list of the document built before cannot hold them.
    const bool listBuilt = doc->ObjectsBuilt();
    made->SaveAll();
    // Adopting a child takes it out of this list, so the loop always hands over the first one and
    // ends when the list is empty.
    while (made->Count() > 0) {
        if (listBuilt)
            doc->AdoptNewObject(made->Items(0));
        else
            doc->AdoptObject(made->Items(0));
    }
    // The pack is written last, after its children have been saved.
    Save();
}

bool TpdBSOObj::HasNoIssuedChildren()
{
    return packMapper(GetSession())->HasNoIssuedChildrenQuery(GetID());
}

QString TpdBSOObj::MovementMessage() const
{
    return QStringLiteral("По бланкам ") + fwFloatToText(m_startNum) + QLatin1Char('-') + fwFloatToText(m_endNum)
        + QStringLiteral(" существует движение!");
}

// A pack with a Range has been split by an issue and must not be deleted. Any EFWError on the way
// rolls back the session, which also undoes earlier uncommitted work of the caller, and comes out
// as the movement message in place of its own text.
void TpdBSOObj::Delete()
{
    try {
        if (!m_range.isEmpty())
            Abort();
        TPDObject::Delete();
    } catch (const EFWError &) {
        GetSession()->Rollback();
        throw EFWError(MovementMessage());
    }
}

// --- numbers and sums ---------------------------------------------------------------------------

void TpdBSOObj::SetStartNum(double v)
{
    if (!differs(m_startNum, v))
        return;
    // The count is kept and the end moves along: a start of 1001 with 50 blanks ends at 1050. A
    // pack without blanks has an end of 0.
    m_endNum = 0;
    if (m_pcount != 0)
        m_endNum = fwRoundTo(6, v + m_pcount - 1);
    SetFloatField(m_startNum, v);
}

// With a start number set, the count follows the end: 1001 and 1050 give 50 blanks, and SetPCount
// then adjusts the sums. With a start of 0 only the end is stored.
void TpdBSOObj::SetEndNum(double v)
{
    if (!differs(m_endNum, v))
        return;
    if (m_startNum != 0)
        SetPCount(int(std::trunc(v - m_startNum + 1)));
    // Stored after SetPCount, which works out an end of its own and, when the count stays the
    // same, leaves the old one in place.
    m_endNum = fwRoundTo(6, v);
    SetModified(true);
}

// Keeps the total rather than the unit cost: 100.00 for 2 blanks changed to 3 becomes 33.33 each
// and 99.99 in all. A caller that wants a fixed cost has to set it after the count, as newChild
// does.
void TpdBSOObj::SetPCount(int v)
{
    if (!SetIntegerField(m_pcount, v))
        return;
    m_endNum = fwRoundTo(6, m_pcount + m_startNum - 1);
    // The unit cost is read after the new count is stored: it follows the old sum.
    SetPSumCur(PCostCur() * m_pcount);
}

// The root of the sums: a new value recalculates the Nde sum from the rate and the Nds sums from
// the percentage, overwriting values set for them earlier. An unchanged value stops here and
// leaves them alone.
void TpdBSOObj::SetPSumCur(double v)
{
    if (!SetFloatField(m_psumCur, round2(v)))
        return;
    // The remainder is what rounding the unit cost leaves over: 100.00 for 3 blanks gives 33.33
    // each and 99.99 - 100.00 = -0.01. Adding it back lets PCostCur return 33.33 again.
    SetPSumCurErr(PCostCur() * m_pcount - m_psumCur);
    SetPSumNde(ConvertSum(GetSession(), m_psumCur, m_kurs, 1));
    SetPSumNdsCur(m_psumCur * m_nds / 100);
}

// A sum set here directly may differ from the converted one; the difference goes to PSumNdeErr. It
// lasts until PSumCur or the rate changes.
void TpdBSOObj::SetPSumNde(double v)
{
    if (SetFloatField(m_psumNde, round2(v)))
        SetPSumNdeErr(ConvertSum(GetSession(), m_psumCur, m_kurs, 1) - m_psumNde);
}

// Passes the new value on to its Nde counterpart, converted at the pack's rate.
void TpdBSOObj::SetPSumNdsCur(double v)
{
    if (SetFloatField(m_psumNdsCur, round2(v)))
        SetPSumNdsNde(ConvertSum(GetSession(), m_psumNdsCur, m_kurs, 1));
}

void TpdBSOObj::SetPSumNdsNde(double v)
{
    if (SetFloatField(m_psumNdsNde, round2(v)))
        SetPSumNdsNdeErr(ConvertSum(GetSession(), m_psumNdsCur, m_kurs, 1) - m_psumNdsNde);
}

// Only the Nds sums follow the percentage: at 20 a PSumCur of 200.00 gives 40.00, and PSumCur
// itself stays as it is.
void TpdBSOObj::SetNds(double v)
{
    if (SetFloatField(m_nds, v))
        SetPSumNdsCur(m_psumCur * m_nds / 100);
}

void TpdBSOObj::SetKurs(double v)
{
    if (!SetFloatField(m_kurs, v))
        return;
    // A pack with no Nde sum keeps it at 0 when the rate changes; otherwise both Nde sums are
    // converted again from the PSumCur side.
    if (m_psumNde != 0) {
        SetPSumNde(ConvertSum(GetSession(), m_psumCur, m_kurs, 1));
        SetPSumNdsNde(ConvertSum(GetSession(), m_psumNdsCur, m_kurs, 1));
    }
}

// Writes the sum and its remainder as given, where SetPSumNde would round and work the remainder
// out from the rate. The caller therefore has to pass a rounded sum.
void TpdBSOObj::StoreNdeSum(double sum, double remainder)
{
    SetFloatField(m_psumNde, sum);
    SetFloatField(m_psumNdeErr, remainder);
}

// While there are blanks the cost is worked out from the sum on each call; the stored value is
// returned only for a count of 0.
double TpdBSOObj::PCostCur()
{
    if (m_pcount != 0)
        m_costCur = round2((m_psumCur + m_psumCurErr) / m_pcount);
    return m_costCur;
}

// Rounds the cost first and then derives the sum: 33.333 for 3 blanks is kept as 33.33 and gives
// 99.99. With a count of 0 the sum becomes 0, so the count has to be set beforehand.
void TpdBSOObj::SetPCostCur(double v)
{
    m_costCur = round2(v);
    SetPSumCur(m_pcount * m_costCur);
}

double TpdBSOObj::PCostNde()
{
    if (m_pcount != 0)
        m_costNde = round2((m_psumNde + m_psumNdeErr) / m_pcount);
    return m_costNde;
}

// To be called after SetPCostCur, since a changed PSumCur recalculates the Nde sum and would
// replace the value set here.
void TpdBSOObj::SetPCostNde(double v)
{
    m_costNde = round2(v);
    SetPSumNde(m_pcount * m_costNde);
}

// --- references ---------------------------------------------------------------------------------

TObjectID TpdBSOObj::BSOTypeID() { return ReferenceID(m_typeId, m_type); }

// KodAvia is taken over from the type only when the reference really changes; setting the same
// type again leaves the pack's code as it is.
void TpdBSOObj::SetBSOTypeID(TObjectID v)
{
    if (SetReference(m_typeId, m_type, v))
        SetKodAvia(BSOType()->KodAvia());
}

TpdBSOType *TpdBSOObj::BSOType() { return GetReference(m_type, m_typeId); }
QString TpdBSOObj::BSOTypeName() { return BSOType()->Name(); }
QString TpdBSOObj::BSOTypeCodeSim() { return BSOType()->CodeSim(); }
QString TpdBSOObj::BSOCodeSim() { return BSOType()->Kod(); }
// Each reference below is a pair of an id and an object pointer, and both always go to the helpers
// together; changing the id alone would let the two disagree.
TObjectID TpdBSOObj::OrgID() { return ReferenceID(m_orgId, m_org); }
void TpdBSOObj::SetOrgID(TObjectID v) { SetReference(m_orgId, m_org, v); }
TpdOrg *TpdBSOObj::Org() { return GetReference(m_org, m_orgId); }
QString TpdBSOObj::OrgName() { return Org()->Name(); }
TObjectID TpdBSOObj::PdrID() { return ReferenceID(m_pdrId, m_pdr); }
void TpdBSOObj::SetPdrID(TObjectID v) { SetReference(m_pdrId, m_pdr, v); }
TpdPdr *TpdBSOObj::Pdr() { return GetReference(m_pdr, m_pdrId); }
QString TpdBSOObj::PdrName() { return Pdr()->Name(); }
TObjectID TpdBSOObj::MolID() { return ReferenceID(m_molId, m_mol); }
void TpdBSOObj::SetMolID(TObjectID v) { SetReference(m_molId, m_mol, v); }
TpdMol *TpdBSOObj::Mol() { return GetReference(m_mol, m_molId); }
QString TpdBSOObj::MolName() { return Mol()->GetName(); }
QString TpdBSOObj::PostName() { return Mol()->GetPostName(); }
TObjectID TpdBSOObj::ParentID() { return ReferenceID(m_parentId, m_parent); }
void TpdBSOObj::SetParentID(TObjectID v) { SetReference(m_parentId, m_parent, v); }
TpdBSOObj *TpdBSOObj::Parent() { return GetReference(m_parent, m_parentId); }
TObjectID TpdBSOObj::DocInId() { return ReferenceID(m_docInId, m_docIn); }
void TpdBSOObj::SetDocInId(TObjectID v) { SetReference(m_docInId, m_docIn, v); }
TpdBSODoc *TpdBSOObj::DocIn() { return GetReference(m_docIn, m_docInId); }
TObjectID TpdBSOObj::DocCreateID() { return ReferenceID(m_docCreateId, m_docCreate); }
void TpdBSOObj::SetDocCreateID(TObjectID v) { SetReference(m_docCreateId, m_docCreate, v); }
TpdBSODoc *TpdBSOObj::DocCreate() { return GetReference(m_docCreate, m_docCreateId); }
TObjectID TpdBSOObj::DocOutID() { return ReferenceID(m_docOutId, m_docOut); }
void TpdBSOObj::SetDocOutID(TObjectID v) { SetReference(m_docOutId, m_docOut, v); }
TpdBSODoc *TpdBSOObj::DocOut() { return GetReference(m_docOut, m_docOutId); }
TObjectID TpdBSOObj::CurrencyID() { return ReferenceID(m_currencyId, m_currency); }
void TpdBSOObj::SetCurrencyID(TObjectID v) { SetReference(m_currencyId, m_currency, v); }
TpdCurrency *TpdBSOObj::Currency() { return GetReference(m_currency, m_currencyId); }

// The Nde currency comes from the session's setting and not from the pack's own CurrencyID. It is
// created on first use with the pack as owner.
TpdCurrency *TpdBSOObj::CurrencyNDE()
{
    if (!m_currencyNde)
        m_currencyNde = static_cast<TpdCurrency *>(
            TPDObject::CreateById(&TpdCurrency::staticMetaObject, this, GetNdeCurrencyID(GetSession())));
    return m_currencyNde;
}

// Loaded on first use and kept, so later changes in the database do not show. IssueRanges frees
// the list, so a pointer to it must not be held across an issue.
TpdBSOObjList *TpdBSOObj::Childrens()
{
    if (!m_children) {
        m_children = TpdBSOObjList::CreateChildren(this, GetID());
        m_children->NoNestedCopy = true;
    }
    return m_children;
}

// --- text views ---------------------------------------------------------------------------------

QString TpdBSOObj::Serial() const { return paddedNumber(m_startNum).left(4); }
// Characters 5 to 10 of the padded number: 1234567890 gives "567890", after the series "1234".
QString TpdBSOObj::StartNumOnly() const { return paddedNumber(m_startNum).mid(4, 6); }
QString TpdBSOObj::EndNumOnly() const { return paddedNumber(m_endNum).mid(4, 6); }

// This and the following views describe the arrival document and test its id first, so a pack
// without one gives an empty value instead of asking for the document.
TObjectID TpdBSOObj::DocTypeID()
{
    return DocInId().isNull() ? TObjectID() : DocIn()->DocTypeID();
}

QString TpdBSOObj::DocNameIn() { return DocInId().isNull() ? QString() : DocIn()->NameIn(); }
QString TpdBSOObj::DocNameOut() { return DocInId().isNull() ? QString() : DocIn()->NameOut(); }

QString TpdBSOObj::DocDatNum()
{
    if (DocInId().isNull())
        return QString();
    // The number is read from the document, but the date is the pack's own arrival date.
    return QStringLiteral("Документ № ") + QString::number(DocIn()->NumReg()) + QStringLiteral(" от ")
        + ConstDateText(m_datIn);
}

QString TpdBSOObj::FlowName() { return DocInId().isNull() ? QString() : DocIn()->FlowProcessName(); }

// Empty as well when the arrival document names no write-off reason.
QString TpdBSOObj::ReasonKod()
{
    if (DocInId().isNull() || DocIn()->ReasonWOffID().isNull())
        return QString();
    return DocIn()->ReasonWOff()->Kod();
}

QString TpdBSOObj::SrcName()
{
    if (DocInId().isNull())
        return QString();
    TpdBSODoc *doc = DocIn();
    return doc->MolSrcID().isNull() ? doc->OrgName() : doc->MolSrcName();
}

QString TpdBSOObj::TgtName()
{
    if (DocInId().isNull())
        return QString();
    TpdBSODoc *doc = DocIn();
    // The second organisation wins over the receiving person, and the document's own organisation
    // is used only when both are missing.
    if (!doc->OrgDopID().isNull())
        return doc->OrgDop()->Name();
    if (!doc->MolTgtID().isNull())
        return doc->MolTgtName();
    return doc->OrgName();
}

QString TpdBSOObj::TgtSrcName()
{
    if (DocInId().isNull())
        return QString();
    TpdBSODoc *doc = DocIn();
    // Shows the other side of the movement for kinds 1, 2, -1 and -2; the remaining kinds give an
    // empty text.
    switch (doc->DocTypeID().toInt()) {
    case 1:
    case -2:
        return doc->OrgName();
    case 2:
        return doc->MolSrcName();
    case -1:
        return doc->MolTgtName();
    default:
        return QString();
    }
}

// Names the document that created the pack, which for a remainder of a split differs from the one
// it arrived with.
QString TpdBSOObj::DocNum()
{
    if (DocCreateID().isNull())
        return QString();
    return QStringLiteral("Документ № ") + QString::number(DocCreate()->NumReg());
}

QString TpdBSOObj::DocNameForRep()
{
    // The whole text is compared, number and full stop included, so rewording these report
    // sections elsewhere would empty this column.
    if (m_docTypeForRep != u"2. Поступление" && m_docTypeForRep != u"3. Выбытие")
        return QString();
    if (DocCreateID().isNull())
        return QString();
    TpdBSODoc *doc = DocCreate();
    return QStringLiteral("Документ № ") + QString::number(doc->NumReg()) + QStringLiteral(" от ")
        + ConstDateText(doc->DatReg());
}

// The previous holder, read from the parent pack: sub-division and person if there was a person,
// otherwise the organisation. A pack without a parent has none.
QString TpdBSOObj::OwnerName()
{
    if (ParentID().isNull())
        return QString();
    TpdBSOObj *parent = Parent();
    if (!parent->MolID().isNull())
        return parent->PdrName() + QLatin1Char('/') + parent->MolName();
    return parent->OrgName();
}

// --- the list -----------------------------------------------------------------------------------

TpdBSOObjList *TpdBSOObjList::CreateByDoc(TFWObject *owner, TObjectID docId)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenByDocCreate(docId); });
}

TpdBSOObjList *TpdBSOObjList::CreateChildren(TFWObject *owner, TObjectID packId)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenChildren(packId); });
}

TpdBSOObjList *TpdBSOObjList::CreateByParentIssuedElsewhere(TFWObject *owner, TObjectID parentId, TObjectID docId)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenByParentIssuedElsewhere(parentId, docId); });
}

TpdBSOObjList *TpdBSOObjList::CreateOverlapping(TFWObject *owner, const QString &kodAvia, double startNum,
                                                double endNum, TObjectID docId)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenOverlapping(kodAvia, startNum, endNum, docId); });
}

TpdBSOObjList *TpdBSOObjList::CreateForIssue(TFWObject *owner, bool byOrg, TObjectID orgId, TObjectID pdrId,
                                             TObjectID molId, TObjectID docId, TDateTime date)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenForIssue(byOrg, orgId, pdrId, molId, docId, date); });
}

TpdBSOObjList *TpdBSOObjList::CreateRootsByNumber(TFWObject *owner, double number, const QString &kodAvia)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenRootsByNumber(number, kodAvia); });
}

TpdBSOObjList *TpdBSOObjList::CreateByNumberAt(TFWObject *owner, const QString &kodAvia, double number,
                                               TDateTime date)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenByNumberAt(kodAvia, number, date); });
}

// Only neighbours are compared, so the result depends on the order of the query: arrivals A, A, B
// become A, B with the first A kept. The loop runs from the end because deleting an entry shifts
// those after it.
TpdBSOObjList *TpdBSOObjList::CreateNumberHistory(TFWObject *owner, double number, const QString &kodAvia)
{
    TpdBSOObjList *list = packList(owner, [&](TSQLpdBSOObj *m) { m->OpenNumberHistory(number, kodAvia); });
    // One pack per arrival document: a pack that arrived with the same document as the one
    // before it goes (freeing it takes it out of the list).
    for (int i = list->Count() - 1; i >= 1; --i)
        if (list->Items(i)->DocInId() == list->Items(i - 1)->DocInId())
            delete list->Items(i);
    return list;
}

TpdBSOObjList *TpdBSOObjList::CreatePresence(TFWObject *owner, const QString &where, TDateTime date)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenPresence(where, date); });
}

TpdBSOObjList *TpdBSOObjList::CreatePresenceOrg(TFWObject *owner, const QString &where, TDateTime date)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenPresenceOrg(where, date); });
}

TpdBSOObjList *TpdBSOObjList::CreatePresencePdr(TFWObject *owner, const QString &where, TDateTime date)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenPresencePdr(where, date); });
}

// In this and the following lists the end date comes before the start date; both have the same
// type, so swapped arguments would compile unnoticed.
TpdBSOObjList *TpdBSOObjList::CreateMovement(TFWObject *owner, const QString &where, int mode, TDateTime endDate,
                                             TDateTime startDate)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenMovement(where, mode, endDate, startDate); });
}

TpdBSOObjList *TpdBSOObjList::CreateOrgInOrders(TFWObject *owner, const QList<TObjectID> &mols, TDateTime endDate,
                                                TDateTime startDate)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenOrgInOrders(mols, endDate, startDate); });
}

TpdBSOObjList *TpdBSOObjList::CreatePdrInOrders(TFWObject *owner, const QList<TObjectID> &orgs, TDateTime endDate,
                                                TDateTime startDate)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenPdrInOrders(orgs, endDate, startDate); });
}

TpdBSOObjList *TpdBSOObjList::CreateOrgOutOrders(TFWObject *owner, const QList<TObjectID> &mols, TDateTime endDate,
                                                 TDateTime startDate)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenOrgOutOrders(mols, endDate, startDate); });
}

TpdBSOObjList *TpdBSOObjList::CreatePdrOutOrders(TFWObject *owner, const QList<TObjectID> &orgs, TDateTime endDate,
                                                 TDateTime startDate)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenPdrOutOrders(orgs, endDate, startDate); });
}

TpdBSOObjList *TpdBSOObjList::CreateCardMovement(TFWObject *owner, const QList<TObjectID> &types, TObjectID molId,
                                                 TDateTime endDate, TDateTime startDate)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenCardMovement(types, molId, endDate, startDate); });
}

TpdBSOObjList *TpdBSOObjList::CreateWriteOffs(TFWObject *owner, const QList<TObjectID> &mols,
                                              const QList<TObjectID> &orgs, int mode, const QList<TObjectID> &types,
                                              TDateTime endDate, TDateTime startDate)
{
    return packList(owner, [&](TSQLpdBSOObj *m) { m->OpenWriteOffs(mols, orgs, mode, types, endDate, startDate); });
}

int TpdBSOObjList::GetTotalPCount()
{
    int total = 0;
    for (int i = 0; i < Count(); ++i)
        total += Items(i)->PCount();
    return total;
}

double TpdBSOObjList::GetTotalPSumCur()
{
    double total = 0;
    for (int i = 0; i < Count(); ++i)
        total += Items(i)->PSumCur();
    // Rounded once at the end, which removes the tiny binary errors that adding doubles builds up;
    // the totals below do the same.
    return round2(total);
}

double TpdBSOObjList::GetTotalPSumNde()
{
    double total = 0;
    for (int i = 0; i < Count(); ++i)
        total += Items(i)->PSumNde();
    return round2(total);
}

double TpdBSOObjList::GetTotalPSumNdsCur()
{
    double total = 0;
    for (int i = 0; i < Count(); ++i)
        total += Items(i)->PSumNdsCur();
    return round2(total);
}

double TpdBSOObjList::GetTotalPSumNdsNde()
{
    double total = 0;
    for (int i = 0; i < Count(); ++i)
        total += Items(i)->PSumNdsNde();
    return round2(total);
}

// Puts one currency and rate on all packs. The currency is checked before the loop, so a refusal
// leaves every pack untouched.
void TpdBSOObjList::SetCurrencyAndKurs(TpdCurrency *currency, double rate)
{
    if (!currency || !currency->HasID())
        throw EFWError(QStringLiteral("Не задана валюта"));
    for (int i = 0; i < Count(); ++i) {
        TpdBSOObj *pack = Items(i);
        pack->SetCurrencyID(currency->GetID());
        if (pack->PSumCur() != 0) {
            // For example 100.10 at a rate of 1.2345 is 123.57345: 123.57 is stored as the sum and
            // 0.00345 as the remainder.
            const double exact = rate * pack->PSumCur();
            const double nde = round2(exact);
            pack->StoreNdeSum(nde, exact - nde);
        }
        // The rate comes after the Nde sum because SetKurs converts the Nds sums only when PSumNde
        // is not 0.
        pack->SetKurs(rate);
    }
}
