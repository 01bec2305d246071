// Documents and lines of the new blank model, the fitting of packs and their mappers.
#include "bso_doc_new.h"

#include "bso_nsi.h"
#include "bso_obj_new.h"
#include "bso_type.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_query.h>
#include <finance/model/fin_pd_analytics.h>
#include <finance/model/fin_pd_balance_article.h>
#include <flow/flow_sql.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The pack by id; fresh reads the stored row, past the session's identity cache.
std::unique_ptr<TpdBSOObjNew> loadPack(TDMSession *session, TObjectID id, bool fresh)
{
    // With fresh the cached object is dropped first, so a change saved through another object is
    // seen. A pack that is not found is recognised by HasID(), which the callers test before using
    // it.
    if (fresh)
        if (TDMObject *mapper = ::GetDMObject(session, &TpdBSOObjNew::staticMetaObject, true))
            mapper->RemoveFromCache(id);
    return std::unique_ptr<TpdBSOObjNew>(
        static_cast<TpdBSOObjNew *>(TPDObject::CreateById(&TpdBSOObjNew::staticMetaObject, session, id)));
}

// Writes a blank number as plain digits, with no exponent and no fraction, for texts and messages.
QString plain(double number)
{
    // beyond the 64-bit range a rounded number is written out, not wrapped
    if (std::fabs(number) < 9e18)
        return QString::number(qint64(std::llround(number)));
    return QString::number(std::round(number), 'f', 0);
}

// The most digits a blank number has: every such number is a whole number of 64 bits.
constexpr int MaxNumDigits = 18;

QString nameOr(const QString &first, const QString &second)
{
    return first.isEmpty() ? second : first;
}

const QString HasLines = QStringLiteral("В документе существуют линии. Нельзя удалить.");

} // namespace

// --- the documents ------------------------------------------------------------------------------

const QMetaObject *TpdBSODocNew::LineClass() const
{
    return &TpdBSODocLine::staticMetaObject;
}

void TpdBSODocNew::Delete()
{
    if (GetLines()->Count() > 0)
        throw EFWError(HasLines);
    TpdFlowDocCur::Delete();
}

// Rebuilds the document's totals from its lines and drops the lines that hold no blanks. Each
// line's BeforeSave runs before its figures are added, so its packs are fitted first. Ten blanks
// at a cost of 5 add 10 to the count and 50 to the sum.
void TpdBSODocNew::BeforeSave(QObject *sender)
{
    SetPCount(0);
    SetPSum(0);
    SetPSumOld(0);
    // The lines are copied into a separate list because the loop below deletes some of them, and
    // walking the document's own list by index would then skip its neighbours.
    TpdFlowLineDatNumList *lines = GetLines();
    QList<TpdBSODocLine *> items;
    for (int i = 0; i < lines->Count(); ++i)
        items << static_cast<TpdBSODocLine *>(lines->Item(i));
    double count = 0, sum = 0, sumOld = 0;
    for (TpdBSODocLine *line : items) {
        line->BeforeSave(sender);
        count += line->PCount();
        sum += line->PCount() * line->Cost();
        sumOld += line->PCount() * line->CostOld();
        if (std::llround(line->PCount()) == 0) {
            line->Delete();
            delete line;
        }
    }
    SetPCount(count);
    SetPSum(sum);
    SetPSumOld(sumOld);
    TpdFlowDocCur::BeforeSave(sender);
}

void TpdBSODocNew::SetDatReg(TDateTime v)
{
    // While the document is idle, m_datWire follows the registration date. During loading it does
    // not, so the stored value stands.
    if (SetDateTimeField(m_datReg, v) && IsIdle())
        SetDateTimeField(m_datWire, v);
}

// Makes the packs of a receiving line cover exactly its StartNum to EndNum. A line without packs
// gets one for the whole range; otherwise the outer packs are widened and then the surplus is cut
// off. Any pack that must change but is already issued stops the work with an exception from
// CheckPackFree.
void TpdBSODocNew::FitPacks(TpdBSODocLine *line)
{
    line->CheckNumbers();
    std::unique_ptr<TpdBSOObjNewList> list(TpdBSOObjNewList::CreateByLine(GetSession(), line->GetID()));
    // Sorted by StartNum, the first and last packs stand for the two ends of the range the line
    // covers now.
    list->Sort(QStringLiteral("StartNum"), false);
    QList<TpdBSOObjNew *> packs;
    for (int i = 0; i < list->Count(); ++i)
        packs << list->Items(i);
    const double start = line->StartNum();
    const double end = line->EndNum();

    // Another desk may be receiving the same numbers: under the lock of the blank type, the
    // numbers the line adds must still be free of the other lines' packs.
    if (packs.isEmpty() || packs.first()->StartNum() > start || packs.last()->EndNum() < end) {
        if (!line->DocTypeID().isNull())
            CheckLockState(line->DocType()->Lock());
        const QString overlap = line->GetOverlapText();
        if (!overlap.isEmpty())
            throw EFWError(QStringLiteral("Номера в пачке пересекаются с существующими в базе \r") + overlap
                           + QLatin1Char('.'));
    }

    if (packs.isEmpty()) {
        // The receiving side becomes the line's holder and is stored before the pack, which has no
        // holder set here and refers to the line by id.
        line->SetHolder(OrgTgtID(), PdrTgtID(), MolTgtID());
        line->Save();
        auto pack = std::make_unique<TpdBSOObjNew>(GetSession());
        pack->SetBSOLineID(line->GetID());
        // The pack reaches its line through BSOLine(), so the number length is brought into step
        // there before the numbers are set.
        if (pack->BSOLine()->LengthNum() != line->LengthNum())
            pack->BSOLine()->SetLengthNum(line->LengthNum());
        pack->SetStartNum(start);
        pack->SetPCount(line->PCount());
        pack->SetEndNum(end);
        pack->SetOwner(line->Owner());
        pack->SetChangeTime(line->ChangeTime());
        pack->Save();
        return;
    }

    // Every step changes the pack first and checks it before it is saved or deleted.
    const auto change = [](TpdBSOObjNew *pack, const std::function<void()> &set) {
        pack->LockOrFail();
        set();
        TpdBSODocLine::CheckPackFree(pack);
        pack->Save();
    };
    // Only the pointer leaves packs. The loops below walk copies of that list, so removing an
    // element does not disturb them.
    const auto drop = [&packs](TpdBSOObjNew *pack) {
        pack->LockOrFail();
        TpdBSODocLine::CheckPackFree(pack);
        pack->Delete();
        packs.removeOne(pack);
    };
    TpdBSOObjNew *first = packs.first();
    TpdBSOObjNew *last = packs.last();
    // Widening comes before cutting so that a pack survives when the range moves clear of the old
    // one: a single pack 100-199 fitted to 300-399 becomes 100-399 here and 300-399 in the next
    // step. It keeps its id all the way.
    if (first->StartNum() > start)
        change(first, [&] { first->SetStartNum(start); });
    if (last->EndNum() < end)
        change(last, [&] { last->SetEndNum(end); });
    // Cuts from the front. For packs 100-149 and 150-199 and a line of 160-199, the first pack
    // ends before 160 and is deleted, and the second is shortened to 160-199.
    if (first->StartNum() < start) {
        for (TpdBSOObjNew *pack : QList<TpdBSOObjNew *>(packs)) {
            if (pack->EndNum() < start)
                drop(pack);
            else if (pack->StartNum() <= start)
                change(pack, [&] { pack->SetStartNum(start); });
        }
    }
    // The same from the back, walking the packs in reverse. For packs 100-149 and 150-199 and a
    // line of 100-160, the second becomes 150-160 and the first is left as it is.
    if (!packs.isEmpty() && packs.last()->EndNum() > end) {
        const QList<TpdBSOObjNew *> walk(packs.rbegin(), packs.rend());
        for (TpdBSOObjNew *pack : walk) {
            if (pack->StartNum() > end)
                drop(pack);
            else if (pack->EndNum() >= end)
                change(pack, [&] { pack->SetEndNum(end); });
        }
    }
}

// The base has no pack to spare and ignores the id; the issuing documents override this to keep
// the pack just bound.
void TpdBSODocNew::ReleaseUnmatchedPacks(TObjectID)
{
    releaseUnmatched(TObjectID());
}

// Clears the issuing document on the packs that the query reports as bound to this document
// without a matching line, except the one named by keep. A null keep spares none, and a document
// not yet stored has nothing bound to it.
void TpdBSODocNew::releaseUnmatched(TObjectID keep)
{
    if (!HasID())
        return;
    std::unique_ptr<TpdBSOObjNewList> packs(TpdBSOObjNewList::CreateUnmatchedByDocOut(GetSession(), GetID()));
    for (int i = packs->Count() - 1; i >= 0; --i) {
        TpdBSOObjNew *pack = packs->Items(i);
        if (!keep.isNull() && pack->GetID() == keep)
            continue;
        pack->LockOrFail();
        pack->SetDocOutID(TObjectID());
        pack->Save();
    }
}

// Finds the pack the line issues from, by the line's numbers, type and series and the document's
// source holder and registration date. The document's own id is passed too, so that a repeated
// save can find the pack it bound before. The caller owns the result; a failed search throws, so
// the result is never null.
TpdBSOObjNew *TpdBSODocNew::boundSourcePack(TFWObject *owner, TpdBSODocLine *line)
{
    std::unique_ptr<TpdBSOObjNew> pack(TpdBSOObjNewList::FirstByStartEndNum(
        owner, line->StartNum(), line->EndNum(), OrgSrcID(), PdrSrcID(), MolSrcID(), line->DocTypeID(),
        line->Series(), DatReg(), true, GetID()));
    // The search answers with a pack without an id when nothing fits; the unique_ptr frees it when
    // this throws.
    if (!pack->HasID())
        throw EFWError(QStringLiteral("Пачка ") + line->Series() + QLatin1Char(' ') + line->StartNumStr()
                       + QLatin1Char('-') + line->EndNumStr() + QStringLiteral(" не найдена"));
    return pack.release();
}

TObjectID TpdBSODocNew::OrgSrcID() { return ReferenceID(m_orgSrcId, m_orgSrc); }
void TpdBSODocNew::SetOrgSrcID(TObjectID v) { SetReference(m_orgSrcId, m_orgSrc, v); }
TpdOrg *TpdBSODocNew::OrgSrc() { return GetReference(m_orgSrc, m_orgSrcId); }
TObjectID TpdBSODocNew::PdrSrcID() { return ReferenceID(m_pdrSrcId, m_pdrSrc); }
TpdPdr *TpdBSODocNew::PdrSrc() { return GetReference(m_pdrSrc, m_pdrSrcId); }
TObjectID TpdBSODocNew::MolSrcID() { return ReferenceID(m_molSrcId, m_molSrc); }
TpdMol *TpdBSODocNew::MolSrc() { return GetReference(m_molSrc, m_molSrcId); }
TObjectID TpdBSODocNew::OrgTgtID() { return ReferenceID(m_orgTgtId, m_orgTgt); }
void TpdBSODocNew::SetOrgTgtID(TObjectID v) { SetReference(m_orgTgtId, m_orgTgt, v); }
TpdOrg *TpdBSODocNew::OrgTgt() { return GetReference(m_orgTgt, m_orgTgtId); }
TObjectID TpdBSODocNew::PdrTgtID() { return ReferenceID(m_pdrTgtId, m_pdrTgt); }
TpdPdr *TpdBSODocNew::PdrTgt() { return GetReference(m_pdrTgt, m_pdrTgtId); }
TObjectID TpdBSODocNew::MolTgtID() { return ReferenceID(m_molTgtId, m_molTgt); }
TpdMol *TpdBSODocNew::MolTgt() { return GetReference(m_molTgt, m_molTgtId); }

// A change of sub-division replaces the organisation with the sub-division's, and clearing it
// clears the organisation. An unchanged value cascades nothing, so an organisation set by hand
// afterwards stays.
void TpdBSODocNew::SetPdrSrcID(TObjectID v)
{
    if (SetReference(m_pdrSrcId, m_pdrSrc, v))
        SetOrgSrcID(v.isNull() ? TObjectID() : PdrSrc()->GetOrgId());
}

// Cascades two steps: the person brings the sub-division, which in turn brings the organisation.
// Code that sets a different sub-division for a person must therefore set the person first, or its
// choice is overwritten.
void TpdBSODocNew::SetMolSrcID(TObjectID v)
{
    if (SetReference(m_molSrcId, m_molSrc, v))
        SetPdrSrcID(v.isNull() ? TObjectID() : MolSrc()->GetPdrID());
}

void TpdBSODocNew::SetPdrTgtID(TObjectID v)
{
    if (SetReference(m_pdrTgtId, m_pdrTgt, v))
        SetOrgTgtID(v.isNull() ? TObjectID() : PdrTgt()->GetOrgId());
}

// The same chain for the target, with the same order of calls: person, then sub-division, then
// organisation.
void TpdBSODocNew::SetMolTgtID(TObjectID v)
{
    if (SetReference(m_molTgtId, m_molTgt, v))
        SetPdrTgtID(v.isNull() ? TObjectID() : MolTgt()->GetPdrID());
}

TObjectID TpdBSODocNew::ReasonWoffID() { return ReferenceID(m_reasonId, m_reason); }
void TpdBSODocNew::SetReasonWoffID(TObjectID v) { SetReference(m_reasonId, m_reason, v); }
TpdReasonWOff *TpdBSODocNew::ReasonWoff() { return GetReference(m_reason, m_reasonId); }
TObjectID TpdBSODocNew::BalanceArticleDtID() { return ReferenceID(m_articleDtId, m_articleDt); }
void TpdBSODocNew::SetBalanceArticleDtID(TObjectID v) { SetReference(m_articleDtId, m_articleDt, v); }
TpdBalanceArticle *TpdBSODocNew::BalanceArticleDt() { return GetReference(m_articleDt, m_articleDtId); }
TObjectID TpdBSODocNew::BalanceArticleKtID() { return ReferenceID(m_articleKtId, m_articleKt); }
void TpdBSODocNew::SetBalanceArticleKtID(TObjectID v) { SetReference(m_articleKtId, m_articleKt, v); }
TpdBalanceArticle *TpdBSODocNew::BalanceArticleKt() { return GetReference(m_articleKt, m_articleKtId); }
TObjectID TpdBSODocNew::FinAnalyticsID() { return ReferenceID(m_analyticsId, m_analytics); }
void TpdBSODocNew::SetFinAnalyticsID(TObjectID v) { SetReference(m_analyticsId, m_analytics, v); }
TpdFinAnalytics *TpdBSODocNew::FinAnalytics() { return GetReference(m_analytics, m_analyticsId); }

// The sub-division's name wins; the organisation's is used when there is no sub-division or its
// name is empty.
QString TpdBSODocNew::Src()
{
    return nameOr(PdrSrcID().isNull() ? QString() : PdrSrc()->Name(),
                  OrgSrcID().isNull() ? QString() : OrgSrc()->Name());
}

QString TpdBSODocNew::Tgt()
{
    return nameOr(PdrTgtID().isNull() ? QString() : PdrTgt()->Name(),
                  OrgTgtID().isNull() ? QString() : OrgTgt()->Name());
}

// Returns the bound packs to stock before the document goes. The test for lines stands first,
// although the base repeats it, so that a refusal comes before any pack has been released.
void TpdBSODocOutNew::Delete()
{
    if (GetLines()->Count() > 0)
        throw EFWError(HasLines);
    if (HasID()) {
        std::unique_ptr<TpdBSOObjNewList> packs(TpdBSOObjNewList::CreateByDocOut(GetSession(), GetID()));
        for (int i = 0; i < packs->Count(); ++i) {
            TpdBSOObjNew *pack = packs->Items(i);
            pack->LockOrFail();
            pack->SetDocOutID(TObjectID());
            pack->JoinFreeNeighbours();
            pack->Save();
        }
    }
    TpdBSODocNew::Delete();
}

// Issues the line's range out of a pack the source holds. The range must lie inside one pack that
// is free or already bound to this document; that pack is cut down to the range, the rest of it
// goes to new free packs, and the cut pack is bound to the document and noted in the line.
void TpdBSODocOutNew::FitPacks(TpdBSODocLine *line)
{
    line->CheckNumbers();
    // The source must be the holder before the range is tested, because IsRangeUnavailable
    // searches by the line's own organisation, sub-division and person.
    line->SetHolder(OrgSrcID(), PdrSrcID(), MolSrcID());
    line->Save();
    if (line->IsRangeUnavailable())
        throw EFWError(QStringLiteral("Неправильный диапазон №№") + line->StartNumStr() + QStringLiteral(" - ")
                       + line->EndNumStr());
    std::unique_ptr<TpdBSOObjNew> pack(boundSourcePack(GetSession(), line));
    pack->LockOrFail();
    const double start = line->StartNum();
    const double end = line->EndNum();
    // Cutting 120-129 out of 100-199 takes both remainders: 100-119 first, then 130-199. Cutting
    // 100-129 leaves only 130-199, and cutting 150-199 leaves only 100-149. A pack that matches
    // exactly is bound without a split.
    if (pack->StartNum() != start || pack->EndNum() != end) {
        // The free remainders are copies of the pack, so they keep its line and texts' length.
        const auto remainder = [&](const std::function<void(TpdBSOObjNew *)> &cut) {
            auto rest = std::make_unique<TpdBSOObjNew>(GetSession());
            rest->CopyStored(pack.get());
            cut(rest.get());
            // The pack may already be bound to this document, and the copy carries that over;
            // uncleared, the remainder would count as issued.
            rest->SetDocOutID(TObjectID());
            rest->Save();
        };
        if (pack->StartNum() >= start)
            remainder([&](TpdBSOObjNew *rest) { rest->SetStartNum(end + 1); });
        else
            remainder([&](TpdBSOObjNew *rest) { rest->SetEndNum(start - 1); });
        if (pack->StartNum() != start && pack->EndNum() != end)
            remainder([&](TpdBSOObjNew *rest) { rest->SetStartNum(end + 1); });
        // Shrunk only after the remainders are stored, since they are copied from the pack and the
        // tests above compare its full range.
        pack->SetStartNum(start);
        pack->SetEndNum(end);
    }
    pack->SetDocOutID(GetID());
    pack->Save();
    // The pack's id is put into the line last, so the line needs a second save after the one that
    // stored its holder.
    line->SetBSOObjOutID(pack->GetID());
    line->Save();
}

void TpdBSODocOutNew::ReleaseUnmatchedPacks(TObjectID packId)
{
    releaseUnmatched(packId);
}

// A move is an issue followed by a receipt on the same line. The inherited step makes the source
// the holder, which its search needs; at the end the target becomes the holder, so the line's own
// pack counts as held by the receiver. Saving again goes through both steps in the same order.
void TpdBSODocMoveNew::FitPacks(TpdBSODocLine *line)
{
    TpdBSODocOutNew::FitPacks(line);
    std::unique_ptr<TpdBSOObjNewList> own(TpdBSOObjNewList::CreateByLine(GetSession(), line->GetID()));
    // The receiver's pack is made once. On a later save the line already has one, and another
    // would put the same numbers in stock twice.
    if (own->Count() == 0) {
        // The sender's pack first: without it nothing is created.
        std::unique_ptr<TpdBSOObjNew> source(boundSourcePack(GetSession(), line));
        auto copy = std::make_unique<TpdBSOObjNew>(GetSession());
        copy->SetBSOLineID(line->GetID());
        copy->SetStartNum(line->StartNum());
        copy->SetPCount(line->PCount());
        copy->SetEndNum(line->EndNum());
        copy->Save();
        // Ties the receiver's pack to the sender's, which stays stored as issued by this document.
        copy->SetChildID(source->GetID());
        copy->Save();
    }
    line->SetHolder(OrgTgtID(), PdrTgtID(), MolTgtID());
    line->Save();
}

// --- the line -----------------------------------------------------------------------------------

const QMetaObject *TpdBSODocLine::DocClass() const
{
    return &TpdBSODocNew::staticMetaObject;
}

TpdBSODocNew *TpdBSODocLine::BsoDoc()
{
    // Null when the line has no document or one of another class, hence the tests in the callers
    // that can do without it.
    return qobject_cast<TpdBSODocNew *>(Doc());
}

// Each character that is not a digit from 1 to 9 becomes a zero, so the length is kept and the
// text always converts to a number: "A12 5" turns into "01205". An empty text stays empty and
// converts to 0.
QString TpdBSODocLine::NormalizeNumText(const QString &text)
{
    QString result = text;
    for (QChar &c : result)
        if (c < QLatin1Char('1') || c > QLatin1Char('9'))
            c = QLatin1Char('0');
    return result;
}

// Pads with leading zeros up to the line's number length and never shortens: 42 is written 000042
// at length 6, and 1234567 stays whole.
QString TpdBSODocLine::FormatNum(double number) const
{
    const QString text = plain(number);
    return text.size() < m_lengthNum ? QString(m_lengthNum - text.size(), QLatin1Char('0')) + text : text;
}

// Lists the packs of other lines that overlap this range, one "first-last" to a row. An empty text
// means no overlap, which is how FitPacks reads it.
QString TpdBSODocLine::GetOverlapText()
{
    std::unique_ptr<TpdBSOObjNewList> packs(
        TpdBSOObjNewList::CreateOverlappingOthers(GetSession(), m_series, m_startNum, m_endNum, GetID(), DocTypeID()));
    QString text;
    for (int i = 0; i < packs->Count(); ++i)
        text += plain(packs->Items(i)->StartNum()) + QLatin1Char('-') + plain(packs->Items(i)->EndNum())
            + QLatin1Char('\r');
    return text;
}

bool TpdBSODocLine::IsRangeUnavailable()
{
    auto *mapper = static_cast<TdmBSODocLine *>(::GetDMObject(GetSession(), &TpdBSODocLine::staticMetaObject, false));
    TpdBSODocNew *doc = BsoDoc();
    // Uses the line's holder as it stands in memory, so SetHolder has to come first. Without a
    // document the date is null and sets no bound.
    return mapper->IsRangeUnavailable(m_series, m_startNum, m_endNum, doc ? doc->DatReg() : TDateTime(), PdrID(),
                                      MolID(), OrgID(), doc ? doc->GetID() : TObjectID(), DocTypeID());
}

// Refuses numbers that are too long and a range that ends before it starts; equal numbers are a
// range of one blank. It runs on save and again at the start of both FitPacks, before any pack is
// touched.
void TpdBSODocLine::CheckNumbers() const
{
    const auto checkLength = [](const QString &text, double number) {
        // An overlong text is judged by itself, because leading zeros do not show in the number:
        // twenty zeros are refused although their value is 0. Otherwise the digits of the number
        // are counted without its sign.
        const QString written = text.size() > MaxNumDigits ? text : plain(std::fabs(number));
        if (written.size() > MaxNumDigits)
            throw EFWError(QStringLiteral("В номере бланка больше %1 цифр: ").arg(MaxNumDigits) + written);
    };
    checkLength(m_startNumStr, m_startNum);
    checkLength(m_endNumStr, m_endNum);
    if (m_endNum < m_startNum)
        throw EFWError(QStringLiteral("Конечный номер ") + nameOr(m_endNumStr, plain(m_endNum))
                       + QStringLiteral(" меньше начального ") + nameOr(m_startNumStr, plain(m_startNum)));
}

// A pack with an issuing document set may not be reshaped or deleted. The exception has to come
// before the caller saves, so that the stored row keeps its numbers.
void TpdBSODocLine::CheckPackFree(TpdBSOObjNew *pack)
{
    if (!pack->DocOutID().isNull())
        throw EFWError(QStringLiteral("неправильный диапазон, существует движение по №№") + plain(pack->StartNum())
                       + QLatin1Char('-') + plain(pack->EndNum()));
}

// Merges the line's pack with its free neighbours before the line takes new numbers, so that the
// new range can be cut from the whole again. It must run while the line still holds the old
// numbers, since an unknown pack is looked up by them.
void TpdBSODocLine::RejoinPack()
{
    if (m_startNum > m_endNum || m_pcount <= 0)
        return;
    TpdBSODocNew *doc = BsoDoc();
    TObjectID packId = m_bsoObjId;
    if (packId.isNull()) {
        // No pack can be bound to a document not yet stored.
        if (!doc || !doc->HasID())
            return;
        // A line with packs of its own is left alone; its packs are reshaped by FitPacks.
        if (HasID()) {
            std::unique_ptr<TpdBSOObjNewList> own(TpdBSOObjNewList::CreateByLine(GetSession(), GetID()));
            if (own->Count() > 0)
                return;
        }
        std::unique_ptr<TpdBSOObjNew> bound(TpdBSOObjNewList::FirstByStartEndNum(
            GetSession(), m_startNum, m_endNum, doc->OrgSrcID(), doc->PdrSrcID(), doc->MolSrcID(), DocTypeID(),
            m_series, doc->DatReg(), true, doc->GetID()));
        packId = bound->GetID();
    }
    if (packId.isNull())
        return;
    // Read afresh, because the merge works on the stored numbers and the cached object may be
    // older than they are.
    std::unique_ptr<TpdBSOObjNew> pack(loadPack(GetSession(), packId, true));
    if (!pack->HasID())
        return;
    pack->LockOrFail();
    pack->JoinFreeNeighbours();
    pack->Save();
    // Noting the pack makes the line take it over again through takePack. That may come back into
    // RejoinPack, but by then m_bsoObjId is set, so this branch is not entered twice.
    if (m_bsoObjId.isNull())
        SetBSOObjID(pack->GetID());
}

void TpdBSODocLine::Save()
{
    // a line of no blanks is its document's to drop; any other holds numbers a pack can hold
    if (GetModified() && std::llround(m_pcount) != 0)
        CheckNumbers();
    TpdFlowLineCur::Save();
}

void TpdBSODocLine::BeforeSave(QObject *sender)
{
    // Packs refer to their line by id, so a line not yet stored cannot have any fitted. A line
    // with no numbers has nothing to fit.
    if ((m_startNum > 0 || m_endNum > 0) && HasID())
        if (TpdBSODocNew *doc = BsoDoc())
            doc->FitPacks(this);
    TpdFlowLineCur::BeforeSave(sender);
}

// Deletes the packs the line brought in, returns to stock the pack it issued, and then deletes the
// line. A pack that has been issued onward refuses the whole deletion.
void TpdBSODocLine::Delete()
{
    if (HasID()) {
        // Every refusal before anything is deleted.
        std::unique_ptr<TpdBSOObjNewList> own(TpdBSOObjNewList::CreateByLine(GetSession(), GetID()));
        for (int i = own->Count() - 1; i >= 0; --i)
            if (!own->Items(i)->DocOutID().isNull())
                throw EFWError(QStringLiteral("Удаление невозможно"));
        for (int i = own->Count() - 1; i >= 0; --i) {
            own->Items(i)->LockOrFail();
            own->Items(i)->Delete();
        }
    }
    TpdBSODocNew *doc = BsoDoc();
    if (doc && doc->HasID()) {
        std::unique_ptr<TpdBSOObjNewList> bound(TpdBSOObjNewList::CreateByDocOut(GetSession(), doc->GetID()));
        for (int i = 0; i < bound->Count(); ++i) {
            TpdBSOObjNew *pack = bound->Items(i);
            // Issuing cuts the bound pack to exactly the line's range, so both ends must agree.
            // The comparison has to come before the merge, which may change the pack's numbers.
            if (pack->StartNum() != m_startNum || pack->EndNum() != m_endNum)
                continue;
            pack->LockOrFail();
            pack->JoinFreeNeighbours();
            pack->SetDocOutID(TObjectID());
            pack->Save();
        }
    }
    TpdFlowLineCur::Delete();
}

TObjectID TpdBSODocLine::DocTypeID() { return ReferenceID(m_typeId, m_type); }

void TpdBSODocLine::SetDocTypeID(TObjectID v)
{
    // Choosing a type by hand also fills the series from the type. During loading the line is not
    // idle and the stored series is kept.
    if (SetReference(m_typeId, m_type, v) && IsIdle())
        SetSeries(v.isNull() ? QString() : DocType()->KodAvia());
}

TpdBSOType *TpdBSODocLine::DocType() { return GetReference(m_type, m_typeId); }

// Keeps the end where it can and recounts. For 100-199, a start of 150 leaves the end and gives 50
// blanks; a start of 300 lies past the end, so the count becomes 1 and the end moves to 300. While
// loading, the value is stored alone and nothing else is derived.
void TpdBSODocLine::SetStartNum(double v)
{
    // Before the field changes: RejoinPack finds the pack by the old numbers.
    if (IsIdle() && v != m_startNum)
        RejoinPack();
    if (!SetFloatField(m_startNum, std::round(v)) || !IsIdle())
        return;
    SetFloatField(m_pcount, m_startNum >= m_endNum ? 1 : m_endNum - m_startNum + 1);
    if (m_startNum + m_pcount - 1 != m_endNum) {
        SetFloatField(m_endNum, m_startNum + m_pcount - 1);
        SetStringField(m_endNumStr, FormatNum(m_endNum));
    }
    SetStringField(m_startNumStr, FormatNum(m_startNum));
}

// Here the start stays and the count follows, without correction: with a start of 100, an end of
// 98 gives a count of -1. The line accepts that while it is being edited, and CheckNumbers refuses
// it on save.
void TpdBSODocLine::SetEndNum(double v)
{
    if (IsIdle() && v != m_endNum)
        RejoinPack();
    if (!SetFloatField(m_endNum, std::round(v)) || !IsIdle())
        return;
    SetFloatField(m_pcount, m_endNum - m_startNum + 1);
    SetStringField(m_endNumStr, FormatNum(m_endNum));
}

void TpdBSODocLine::SetStartNumStr(const QString &v)
{
    if (!SetStringField(m_startNumStr, NormalizeNumText(v)) || !IsIdle())
        return;
    // The length of the typed text, zeros included, becomes the length for both numbers. It has to
    // be set before SetStartNum, which writes the texts anew with it: "000100" gives length 6 and
    // number 100, and its text comes out as "000100" again.
    SetLengthNum(int(m_startNumStr.size()));
    SetStartNum(m_startNumStr.toDouble());
}

void TpdBSODocLine::SetEndNumStr(const QString &v)
{
    // The end text does not set the length. When the number changes, SetEndNum rewrites the text
    // at the length taken from the start, so "199" becomes "000199" at length 6.
    if (SetStringField(m_endNumStr, NormalizeNumText(v)) && IsIdle())
        SetEndNum(m_endNumStr.toDouble());
}

void TpdBSODocLine::SetPCount(double v)
{
    if (!SetFloatField(m_pcount, v) || !IsIdle())
        return;
    // At least one blank: a zero or negative count typed in turns into 1.
    if (m_pcount <= 0)
        SetFloatField(m_pcount, 1);
    // The end follows from the count: a start of 100 and 50 blanks end at 149, from which
    // SetEndNum arrives at 50 again. A changed end also rejoins the pack there.
    SetEndNum(m_startNum - 1 + m_pcount);
}

TObjectID TpdBSODocLine::OrgID() { return ReferenceID(m_orgId, m_org); }
void TpdBSODocLine::SetOrgID(TObjectID v) { SetReference(m_orgId, m_org, v); }
TpdOrg *TpdBSODocLine::Org() { return GetReference(m_org, m_orgId); }
TObjectID TpdBSODocLine::PdrID() { return ReferenceID(m_pdrId, m_pdr); }
TpdPdr *TpdBSODocLine::Pdr() { return GetReference(m_pdr, m_pdrId); }
TObjectID TpdBSODocLine::MolID() { return ReferenceID(m_molId, m_mol); }
void TpdBSODocLine::SetMolID(TObjectID v) { SetReference(m_molId, m_mol, v); }
TpdMol *TpdBSODocLine::Mol() { return GetReference(m_mol, m_molId); }

// The sub-division brings its organisation if it has one. Unlike on the document, clearing it
// leaves the organisation alone.
void TpdBSODocLine::SetPdrID(TObjectID v)
{
    if (!SetReference(m_pdrId, m_pdr, v) || v.isNull())
        return;
    const TObjectID org = Pdr()->GetOrgId();
    if (!org.isNull())
        SetOrgID(org);
}

// The sub-division goes last so that its organisation overrides the one passed in; with a null
// sub-division, or one without an organisation, the passed one stays.
void TpdBSODocLine::SetHolder(TObjectID orgId, TObjectID pdrId, TObjectID molId)
{
    SetOrgID(orgId);
    SetMolID(molId);
    SetPdrID(pdrId);
}

// Choosing a pack while idle binds it to the document and fills the line from it. A null id takes
// nothing but still releases the packs left without a line.
void TpdBSODocLine::SetBSOObjID(TObjectID v)
{
    const TObjectID previous = m_bsoObjId;
    if (!SetIDField(m_bsoObjId, v) || !IsIdle())
        return;
    // a pack that cannot be taken (locked by another desk, bound elsewhere) leaves the line as it was
    try {
        takePack(v);
    } catch (...) {
        m_bsoObjId = previous;
        throw;
    }
    // Only after the new pack is bound and the line saved are the document's leftover packs
    // released; the new one is named so that it is spared.
    if (TpdBSODocNew *doc = BsoDoc())
        doc->ReleaseUnmatchedPacks(v);
}

// Fills the line from the pack and binds the pack to the document. The lock and the test for
// another document come before the first field is set, so a refusal there leaves the line's values
// alone.
void TpdBSODocLine::takePack(TObjectID packId)
{
    if (packId.isNull())
        return;
    std::unique_ptr<TpdBSOObjNew> pack(loadPack(GetSession(), packId, true));
    if (!pack->HasID())
        return;
    // Another desk may be binding the same pack: it is locked first, and one bound elsewhere
    // is not taken.
    pack->LockOrFail();
    TpdBSODocNew *doc = BsoDoc();
    const TObjectID docId = doc ? doc->GetID() : TObjectID();
    // A pack already bound to this same document may be taken again.
    if (!pack->DocOutID().isNull() && pack->DocOutID() != docId)
        CheckPackFree(pack.get());
    TpdBSODocLine *source = pack->BSOLine();
    SetCost(source->Cost());
    SetDocTypeID(source->DocTypeID());
    // Written straight to the fields, past SetStartNum and SetEndNum, so that no rejoin is set off
    // here. An empty line at 0-0 that takes a pack of 100-199 gets 100 and 199.
    if (m_startNum < pack->StartNum() || m_startNum > pack->EndNum())
        SetFloatField(m_startNum, pack->StartNum());
    if (m_endNum < pack->StartNum() || m_endNum > pack->EndNum())
        SetFloatField(m_endNum, pack->EndNum());
    SetPCount(pack->PCount());
    // The pack's own text is used so that its leading zeros, and with them the line's number
    // length, carry over.
    if (m_startNum == pack->StartNum())
        SetStartNumStr(pack->StartNumStr());
    if (m_endNum == pack->EndNum())
        SetEndNumStr(pack->EndNumStr());
    // After SetDocTypeID, which has filled in the series of the type; the source line's own series
    // has the last word.
    SetSeries(source->Series());
    // The count setter may have rejoined the pack with its free neighbours and saved it: the
    // stored pack is the one bound, so that the merge is kept.
    pack = loadPack(GetSession(), packId, true);
    pack->SetDocOutID(docId);
    pack->Save();
    Save();
}

// --- the mappers --------------------------------------------------------------------------------

TdmBsoDocNew::TdmBsoDocNew(TDMSession *session) : TSQLpdFlowDoc3(session)
{
    const QMetaObject *c = &TpdBSODocNew::staticMetaObject;
    AddField(c, QStringLiteral("NumReg"), QStringLiteral("num_reg"));
    AddField(c, QStringLiteral("DatReg"), QStringLiteral("dat_reg"));
    AddField(c, QStringLiteral("DatWire"), QStringLiteral("dat_wire"));
    AddField(c, QStringLiteral("DocID"), QStringLiteral("doc_id"));
    // The holders in this order: each person and sub-division brings its organisation.
    AddField(c, QStringLiteral("OrgSrcID"), QStringLiteral("org_src_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("OrgTgtID"), QStringLiteral("org_tgt_id"), QStringLiteral("ORG"));
    // SetMolSrcID and SetMolTgtID overwrite the sub-division with the person's, even while
    // loading. The sub-divisions are therefore mapped after the persons, so that the stored ones
    // prevail.
    AddField(c, QStringLiteral("MolSrcID"), QStringLiteral("mol_src_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("PdrSrcID"), QStringLiteral("pdr_src_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("MolTgtID"), QStringLiteral("mol_tgt_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("PdrTgtID"), QStringLiteral("pdr_tgt_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("PCount"), QStringLiteral("pcount"));
    AddField(c, QStringLiteral("PSum"), QStringLiteral("psum"));
    AddField(c, QStringLiteral("PSumOld"), QStringLiteral("psum_old"));
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("ReasonWoffID"), QStringLiteral("REASON_WOFF_ID"), QStringLiteral("BSO_REASON_WOFF"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 250);
    AddField(c, QStringLiteral("BalanceArticleDtID"), QStringLiteral("balance_article_dt_id"),
             QStringLiteral("FIN_BALANCE_ARTICLE"));
    AddField(c, QStringLiteral("BalanceArticleKtID"), QStringLiteral("balance_article_kt_id"),
             QStringLiteral("FIN_BALANCE_ARTICLE"));
    AddField(c, QStringLiteral("FinAnalyticsID"), QStringLiteral("fin_analytics_id"), QStringLiteral("FIN_ANALYTICS"));
    AddField(c, QStringLiteral("IsChecked"), QStringLiteral("is_checked"));
}

// A condition on the process of the document, padded with spaces so that it can be put straight
// into a longer where text.
QString TdmBsoDocNew::GetTreeFilter(TObjectID treeNodeId) const
{
    return QStringLiteral(" FLOW_PROCESS_IN_ID in (select id from FLOW_PROCESS_IN where tree_id = ")
        + IDToStr(treeNodeId) + QStringLiteral(") ");
}

QString GetBsoDocTreeFilter(TDMSession *session, TObjectID treeNodeId)
{
    auto *mapper = static_cast<TdmBsoDocNew *>(GetDMObject(session, &TpdBSODocNew::staticMetaObject, false));
    return mapper->GetTreeFilter(treeNodeId);
}

TdmBSODocLine::TdmBSODocLine(TDMSession *session)
    : TdmFlowLineCur3(session, QStringLiteral("doc_id"), QStringLiteral("BSO_DOC_NEW"))
{
    const QMetaObject *c = &TpdBSODocLine::staticMetaObject;
    // The type before the series, so that the stored series is the last word; the start text
    // after the numbers (it sets the length only while idle).
    AddField(c, QStringLiteral("DocTypeID"), QStringLiteral("type_id"), QStringLiteral("BSO_TYPE"));
    AddField(c, QStringLiteral("Series"), QStringLiteral("Series"), QString(), 20);
    AddField(c, QStringLiteral("StartNum"), QStringLiteral("start_num"));
    AddField(c, QStringLiteral("EndNum"), QStringLiteral("end_num"));
    AddField(c, QStringLiteral("StartNumStr"), QStringLiteral("start_num_str"), QString(), 20);
    AddField(c, QStringLiteral("EndNumStr"), QStringLiteral("end_num_str"), QString(), 20);
    AddField(c, QStringLiteral("LengthNum"), QStringLiteral("length_num"));
    AddField(c, QStringLiteral("PCount"), QStringLiteral("pcount"));
    AddField(c, QStringLiteral("Cost"), QStringLiteral("cost"));
    AddField(c, QStringLiteral("CostOld"), QStringLiteral("cost_old"));
    AddField(c, QStringLiteral("OrgID"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("PdrID"), QStringLiteral("pdr_id"), QStringLiteral("PDR"));
    AddField(c, QStringLiteral("MolID"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("BSOObjOutID"), QStringLiteral("bso_obj_out_id"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 250);
}

// True when no single pack covers the whole range and meets the other conditions. The range
// 120-129 fits a free pack of 100-199, but 190-210 does not fit even if 200-299 is free as well,
// because a line is issued from one pack. A null id, null date or empty series adds no condition.
bool TdmBSODocLine::IsRangeUnavailable(const QString &series, double start, double end, TDateTime date,
                                       TObjectID pdrId, TObjectID molId, TObjectID orgId, TObjectID docId,
                                       TObjectID typeId)
{
    TSQLParams params;
    BindFloat(params, QStringLiteral("START_NUM"), std::round(start));
    BindFloat(params, QStringLiteral("END_NUM"), std::round(end));
    // Packs bound to this document count as available, so that saving an issued line again does
    // not refuse its own pack. In the query, an empty doc_out_id and 0 both mean free.
    BindFloat(params, QStringLiteral("DOC_ID"), docId.toDouble());
    // Driven by the range indexes of the packs: the line and document conditions are asked of
    // each pack in range.
    QString sql = QStringLiteral(
        "select count(*) from bso_obj_new a where a.start_num <= :START_NUM and a.end_num >= :END_NUM"
        " and (coalesce(a.doc_out_id, 0) = 0 or a.doc_out_id = :DOC_ID)"
        " and exists (select 1 from bso_doc_line b join bso_doc_new c on c.bso_doc_id = b.doc_id"
        " where b.bso_line_id = a.bso_line_id");
    // Extends the text and binds the value together, so a parameter is bound only when the query
    // names it.
    const auto byId = [&](const QString &column, const QString &name, TObjectID id) {
        if (id.isNull())
            return;
        BindID(params, name, id);
        sql += QStringLiteral(" and ") + column + QStringLiteral(" = :") + name;
    };
    byId(QStringLiteral("b.org_id"), QStringLiteral("ORG_ID"), orgId);
    byId(QStringLiteral("b.pdr_id"), QStringLiteral("PDR_ID"), pdrId);
    byId(QStringLiteral("b.mol_id"), QStringLiteral("MOL_ID"), molId);
    byId(QStringLiteral("b.type_id"), QStringLiteral("TYPE_ID"), typeId);
    if (!date.isNull()) {
        BindDateTime(params, QStringLiteral("DAT"), date);
        // Packs received by a document registered after the given date cannot be issued by it.
        sql += QStringLiteral(" and c.dat_reg <= :DAT");
    }
    if (!series.isEmpty()) {
        BindText(params, QStringLiteral("SERIES"), series);
        sql += QStringLiteral(" and b.series = :SERIES");
    }
    // Closes the exists subquery. The conditions added above must stand inside it, since b and c
    // are known only there.
    sql += QLatin1Char(')');
    TSDQuery *result = OpenSQLWithParams(sql, QString(), params);
    const bool none = result->FieldValue(0).toInt() == 0;
    result->Close();
    return none;
}
