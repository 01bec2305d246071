// Enterprise orders.
#include "fin_ent_order.h"

#include "fin_ent_accounts_line.h"
#include "fin_ent_raboty.h"
#include "fin_pd_small_books.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_txt.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <QSaveFile>

#include <memory>

namespace {

// Σ Kol × CostPrice over the lines a named query of the lines table returns; false when it
// returns none.
bool linesBase(TDMSession *session, TObjectID orderId, const QString &query, double &sum)
{
    // The list is created here without an owner argument, so the unique_ptr frees it on both
    // exits, and the lines inside it go out of use with it.
    std::unique_ptr<TPDList> lines(TPDList::CreateBySQLFile(
        &TpdFinEntAccountsLineList::staticMetaObject, session, &TpdFinEntAccountsLine::staticMetaObject,
        QVariantList {QVariant::fromValue(orderId)}, QVariantList {QStringLiteral("OrderID")}, query));
    // With no rows the caller's sum is left untouched, so RecalcDiscountSums skips its setter and
    // the order keeps the base it already holds.
    if (lines->Count() == 0)
        return false;
    sum = 0;
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinEntAccountsLine *>(lines->Item(i));
        sum += line->Kol() * line->CostPrice();
    }
    return true;
}

// The text in windows-1251, a character the code page lacks written as "?".
QByteArray ansiBytes(const QString &text)
{
    // Encoding goes one UTF-16 unit at a time, so a failed conversion costs a single "?" and not
    // the rest of the line.
    QByteArray out;
    for (const QChar c : text) {
        QByteArray one;
        out += EncodeWindows1251(QString(c), one) ? one : QByteArray("?");
    }
    return out;
}

QString generalNumber(double v)
{
    // Up to 15 significant digits without trailing zeros: 1500.0 gives "1500" and 0.1 + 0.2 gives
    // "0.3". From 1e15 on, the text turns to exponent form.
    return QString::number(v, 'g', 15);
}

} // namespace

void TpdFinEntOrder::Load(TObjectID id)
{
    // The cached lines belong to the id held so far. They must go before another id is loaded, or
    // GetOrderLines would go on returning them.
    FreeOrderLines();
    TpdFinOrder::Load(id);
}

TpdFinEntAccountsLineList *TpdFinEntOrder::GetOrderLines()
{
    if (!m_orderLines) {
        std::unique_ptr<TPDList> list(TPDList::CreateByFilter(
            this, {QVariant::fromValue(GetID())}, {QStringLiteral("FinOrderId")},
            &TpdFinEntAccountsLine::staticMetaObject, &TpdFinEntAccountsLineList::staticMetaObject));
        // The pointer is handed over only once the list is complete, so an exception while reading
        // leaves m_orderLines null and the next call tries again.
        m_orderLines = static_cast<TpdFinEntAccountsLineList *>(list.release());
    }
    return m_orderLines;
}

TpdFlowLineDatNumList *TpdFinEntOrder::GetLines()
{
    return GetOrderLines();
}

const QMetaObject *TpdFinEntOrder::LineClass() const
{
    return &TpdFinEntAccountsLine::staticMetaObject;
}

void TpdFinEntOrder::FreeOrderLines()
{
    // Line pointers taken from the list die here, along with edits not yet saved. A caller that
    // needs those edits saves first, as SetAccountsID does.
    delete m_orderLines;
    m_orderLines = nullptr;
}

void TpdFinEntOrder::RecalcPriceSum(TpdFinEntAccountsLine *changed)
{
    TpdFinEntAccountsLineList *lines = GetOrderLines();
    double sum = 0;
    bool counted = false;
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinEntAccountsLine *>(lines->Item(i));
        // The changed line may be another object for the same row, so ids are compared as well as
        // addresses. HasID keeps a new line without an id from matching other unsaved lines. With
        // stored sums 100 and 200, the second changed to 250 gives 350; a new line of 50 also
        // gives 350.
        if (changed && (line == changed || (changed->HasID() && line->GetID() == changed->GetID()))) {
            sum += changed->Psum();
            counted = true;
        } else {
            sum += line->Psum();
        }
    }
    if (changed && !counted)
        sum += changed->Psum();
    SetPSumPrice(sum);
}

void TpdFinEntOrder::RecalcDiscountSums()
{
    // The bases come from named queries through the session and not from m_orderLines, so edits
    // held in the cached lines count after they are saved.
    TDMSession *session = GetSession();
    double sum = 0;
    if (linesBase(session, GetID(), QStringLiteral("CreateBySumTypeCalc"), sum))
        SetPSumForDiscountCalc(sum);
    if (linesBase(session, GetID(), QStringLiteral("CreateBySumType"), sum))
        SetPSumForDiscount(sum);
    // The qualified call is required: RecalcDiscount is overridden to call this method, so an
    // unqualified call would recurse without end.
    TpdFinOrder::RecalcDiscount();
}

void TpdFinEntOrder::SetDiscount(double v)
{
    TpdFinOrder::SetDiscount(v);
    if (!IsIdle())
        return;
    // Discount() is read back after the base setter, so the amount follows the percent actually
    // stored. An unchanged percent is not a reason to stop, since the base may have moved: 2000 at
    // 5 percent gives 100.
    SetPSumDiscount(PSumForDiscount() * Discount() / 100);
    SaveKeepModified();
}

void TpdFinEntOrder::SetExtra(int v)
{
    // While the object is not idle the value is just stored, so a stored discount is not replaced
    // by the current markup percent.
    if (!SetIntegerField(m_extra, v) || !IsIdle())
        return;
    std::unique_ptr<TPDList> markups(TPDList::CreateWhere(GetSession(), QStringLiteral("discount_type = 4"),
                                                          &TpdFinDiscountType::staticMetaObject));
    // This runs the override above, which also renews the discount amount and saves the order.
    // Without a markup type the discount stays as it was.
    if (markups->Count() > 0)
        SetDiscount(static_cast<TpdFinDiscountType *>(markups->Item(0))->Percent());
}

void TpdFinEntOrder::SetDatFakt(TDateTime v)
{
    // The base setter returns nothing, so a change is detected by comparing the date before and
    // after it.
    const TDateTime before = DatFakt();
    TpdFinOrder::SetDatFakt(v);
    if (DatFakt() == before || !IsIdle() || MemberID().isNull())
        return;
    TpdFinEntAccountsLineList *lines = GetOrderLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinEntAccountsLine *>(lines->Item(i));
        if (!line->RegDat().isNull())
            continue;
        line->SetRegDat(DatFakt());
        line->SetEmployesId(MemberID());
        line->Save();
    }
}

void TpdFinEntOrder::SetAccountsID(TObjectID v)
{
    if (!SetIDField(m_accountsId, v) || !IsIdle())
        return;
    // Lines read before keep no stale account: what they hold is saved, then they are read
    // again on their next use.
    if (m_orderLines)
        m_orderLines->SaveAll();
    FreeOrderLines();
    ExecFinEntLinesStatement(GetSession(), {QVariant::fromValue(GetID()), QVariant::fromValue(v)},
                             {QStringLiteral("OrderID"), QStringLiteral("AccountID")},
                             QStringLiteral("AddToAccountByOrderID"));
    // Posting comes after the lines have moved, so an exception from the statement leaves the
    // status as it was.
    SetStatus(FlowStatus::Posted);
}

void TpdFinEntOrder::CopyFrom(TPDObject *source)
{
    TpdFinOrder::CopyFrom(source);
    FreeOrderLines();
    auto *from = qobject_cast<TpdFinEntOrder *>(source);
    if (!from)
        return;
    // A copy is a new order: it is not billed into the source's account.
    SetIDField(m_accountsId, TObjectID());
    SetOrgID(from->OrgID());
    SetPSumPrice(0);
    SetModified(true);
    // The save has to precede the lines: GetOrderLines filters by this order's id, and each new
    // line stores that id.
    Save();
    TpdFinEntAccountsLineList *sourceLines = from->GetOrderLines();
    TpdFinEntAccountsLineList *lines = GetOrderLines();
    for (int i = 0; i < sourceLines->Count(); ++i) {
        auto *sourceLine = static_cast<TpdFinEntAccountsLine *>(sourceLines->Item(i));
        auto *line = static_cast<TpdFinEntAccountsLine *>(lines->AddNew());
        line->SetFinOrderId(GetID());
        line->SetFinEntRabotyId(sourceLine->FinEntRabotyId());
        line->Save();
    }
}

QStringList TpdFinEntOrder::OrderSheetLines()
{
    QStringList text;
    text << generalNumber(Num());
    text << DatPlan().toDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" : ") + PlanTime();
    // With an organisation the contact is the employee's name and telephone; otherwise it is the
    // client's own details from the order.
    if (!OrgID().isNull()) {
        text << Employes()->Name() << Employes()->Telephone();
    } else {
        text << ClientName() << ClientPhone();
    }
    text << Rem();
    TpdFinEntAccountsLineList *lines = GetOrderLines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinEntAccountsLine *>(lines->Item(i));
        text << line->FinEntRaboty()->ShortName() + QString(10, QLatin1Char(' ')) + line->Info();
    }
    text << QStringLiteral("Долг ") + generalNumber(PSumDolg());
    return text;
}

void TpdFinEntOrder::WriteOrderSheet()
{
    const QString path = Folder();
    if (path.isEmpty())
        return;
    QByteArray bytes;
    for (const QString &line : OrderSheetLines())
        bytes += ansiBytes(line) + "\r\n";
    // QSaveFile replaces the target at commit, so after a failed open or write the previous sheet
    // remains. Text mode is not requested, which keeps the CR LF already in the bytes from being
    // translated again on Windows.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFWError(QStringLiteral("Ошибка записи файла ") + path + QStringLiteral(": ")
                       + file.errorString());
}

TdmFinEntOrder::TdmFinEntOrder(TDMSession *session)
    : TdmFinOrder(session)
{
    const QMetaObject *c = &TpdFinEntOrder::staticMetaObject;
    AddField(c, QStringLiteral("AccountsID"), QStringLiteral("accounts_id"));
    AddField(c, QStringLiteral("Extra"), QStringLiteral("Extra"));
}
