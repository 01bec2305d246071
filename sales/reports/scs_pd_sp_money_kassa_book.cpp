// The cash book.
#include "scs_pd_sp_money_kassa_book.h"

#include "scs_pd_money_kassir.h"
#include "scs_pd_report_to_airline.h"
#include "scs_pd_report_to_airline_kassir.h"

#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>

#include <QSet>

#include <memory>

namespace {

// The rate type of the cash book.
constexpr int BookCourseKind = 2;


// Runs one lookup and keeps its first row. The caller's open function gets the session's mapper
// and sets the query, so both directions along the chain share this one fetch. The remaining rows
// are dropped by closing the dataset. With no row the sheet gets a null id, which callers test
// with HasID. Until release the unique_ptr frees the sheet if the query throws; after it the
// caller must free the result.
TpdScsMoneyKassaBook *firstSheet(TFWObject *owner, const std::function<void(TdmScsMoneyKassaBook *)> &open)
{
    std::unique_ptr<TpdScsMoneyKassaBook> sheet(new TpdScsMoneyKassaBook(owner));
    auto *mapper = static_cast<TdmScsMoneyKassaBook *>(
        GetDMObject(sheet->GetSession(), &TpdScsMoneyKassaBook::staticMetaObject, false));
    open(mapper);
    if (mapper->FetchNext(sheet.get()))
        mapper->Dataset()->Close();
    else
        sheet->SetID(TObjectID());
    return sheet.release();
}

// The cast is unchecked and holds because LineClass names TpdScsMoneyKassir as the class of the
// lines.
TpdScsMoneyKassir *bookLine(TpdFlowLineDatNumList *lines, int i)
{
    return static_cast<TpdScsMoneyKassir *>(lines->Item(i));
}

} // namespace

// Decides the type of the objects in GetLines; bookLine and ReleaseRows rely on it.
const QMetaObject *TpdScsMoneyKassaBook::LineClass() const
{
    return &TpdScsMoneyKassir::staticMetaObject;
}

// Looks up the rate for the current currency and date. Outside the idle state, or without a
// currency, the rate stays as it is. A currency that cannot be found sets it to 0, which makes the
// amounts Build multiplies by it 0 too.
void TpdScsMoneyKassaBook::takeRate()
{
    if (!IsIdle() || CurrencyId().isNull())
        return;
    TpdCurrency *currency = Currency();
    SetCourse(currency && currency->HasID() ? currency->GetCourse(BookCourseKind, Dat()) : 0);
}

// The rate is looked up only when SetReference reports true, after the new id is in place, since
// takeRate reads CurrencyId.
void TpdScsMoneyKassaBook::SetCurrencyId(TObjectID v)
{
    if (SetReference(m_currencyId, m_currency, v))
        takeRate();
}

// Compares the date before and after the base class has stored it, not the argument, so what
// counts is the stored value. Setting the same date again keeps a rate that was entered by hand.
void TpdScsMoneyKassaBook::SetDat(TDateTime v)
{
    const TDateTime before = Dat();
    TpdFlowDocDatNum::SetDat(v);
    if (Dat() != before)
        takeRate();
}

void TpdScsMoneyKassaBook::Build()
{
    ScsInSavepoint(GetSession(), QStringLiteral("SCS_BOOK_BUILD"), [this] {
        // The rows and the carried-over lines refer to the sheet by id, so it must have one before
        // the first SetDocId.
        if (!HasID())
            Save();
        // Read once, so that the whole sheet is valued at the same rate.
        const double course = Course();
        {
            std::unique_ptr<TpdScsMoneyKassirList> rows(
                TpdScsMoneyKassirList::CreateUnbooked(GetSession(), CurrencyId(), Dat()));
            for (int i = 0; i < rows->Count(); ++i) {
                TpdScsMoneyKassir *r = rows->GetItem(i);
                r->SetDocId(GetID());
                // The cashier comes from the row's report when there is one. This has to happen
                // before the lookup below, which searches by the row's cashier.
                TpdScsReportKassir *report = r->ScsReportToAirline();
                if (report && report->HasID())
                    r->SetMolID(report->MolID());
                // The row's opening value is the closing value of the cashier's last booked row.
                // The row itself is not saved yet at this point, so its new sheet is not in the
                // database when the lookup runs.
                std::unique_ptr<TpdScsMoneyKassir> prev(
                    TpdScsMoneyKassir::CreateLastBooked(GetSession(), CurrencyId(), Dat(), r->MolID()));
                r->SetPSumNdeIn(prev->HasID() ? prev->PSumNdeOut() : 0);
                r->SetPSumNdeOborotIn(r->PSumCurrOborotIn() * course);
                r->SetPSumNdeOborotOut(r->PSumCurrOborotOut() * course);
                r->SetPSumNdeOut(r->PSumCurrOut() * course);
                // What is left after opening value and turnover is the effect of the rate change.
                // Example: 50 units opened at 95, 30 came in and 10 went out, 70 remain, and the
                // rate is 2. The closing value is 140 and the turnovers are 60 and 20, so the
                // difference is 140 - 95 - 60 + 20 = 5.
                r->SetPsumCourseRazn(r->PSumNdeOut() - r->PSumNdeIn() - r->PSumNdeOborotIn() + r->PSumNdeOborotOut());
                r->Save();
            }
        }
        // Drops the cached lines so that the GetLines below reads the rows just booked.
        FreeLines();
        {
            std::unique_ptr<TpdScsMoneyKassaBook> previous(CreatePreviousSheet(GetSession(), Dat(), CurrencyId()));
            // The cashiers who already have a line on this sheet. Lines carried over by an earlier
            // build are among them, which is why building again adds no second one.
            QSet<qint64> cashiers;
            TpdFlowLineDatNumList *own = GetLines();
            for (int i = 0; i < own->Count(); ++i)
                cashiers.insert(bookLine(own, i)->MolID().toInt());
            if (previous->HasID()) {
                TpdFlowLineDatNumList *old = previous->GetLines();
                for (int i = 0; i < old->Count(); ++i) {
                    TpdScsMoneyKassir *from = bookLine(old, i);
                    // A cashier with a row of his own has his opening value from the loop above,
                    // and one with no currency left has nothing to carry.
                    if (cashiers.contains(from->MolID().toInt()) || from->PSumCurrOut() == 0)
                        continue;
                    std::unique_ptr<TpdScsMoneyKassir> line(new TpdScsMoneyKassir(GetSession()));
                    line->SetDocId(GetID());
                    line->SetMolID(from->MolID());
                    line->SetCurrencyId(from->CurrencyId());
                    // A carried line has no turnover: it opens and closes with the same currency
                    // amount, and only its value moves with the rate. Example: 100 units valued at
                    // 9000 on the previous sheet, now at rate 92, close at 9200 with a difference
                    // of 200.
                    line->SetPSumCurrIn(from->PSumCurrOut());
                    line->SetPSumNdeIn(from->PSumNdeOut());
                    line->SetPSumCurrOut(line->PSumCurrIn());
                    line->SetPSumNdeOut(line->PSumCurrOut() * course);
                    line->SetPsumCourseRazn(line->PSumNdeOut() - line->PSumNdeIn());
                    line->Save();
                    // Gives a cashier at most one carried-over line, even if the previous sheet
                    // lists him more than once.
                    cashiers.insert(from->MolID().toInt());
                }
            }
        }
        // Read anew once more, so that the sums include the carried-over lines.
        FreeLines();
        double sums[9] = {};
        TpdFlowLineDatNumList *lines = GetLines();
        for (int i = 0; i < lines->Count(); ++i) {
            TpdScsMoneyKassir *l = bookLine(lines, i);
            // The order here must match the setters below, which pick the totals by index. All
            // sums start from zero, so a repeated build replaces the old totals. They are set on
            // the object, and Build does not save the sheet after them.
            const double add[9] = {l->PSumCurrIn(),      l->PSumCurrOborotIn(), l->PSumCurrOborotOut(),
                                   l->PSumCurrOut(),     l->PSumNdeIn(),        l->PSumNdeOborotIn(),
                                   l->PSumNdeOborotOut(), l->PSumNdeOut(),       l->PsumCourseRazn()};
            for (int k = 0; k < 9; ++k)
                sums[k] += add[k];
        }
        SetPsumCurrIn(sums[0]);
        SetPsumCurrOborotIn(sums[1]);
        SetPsumCurrOborotOut(sums[2]);
        SetPsumCurrOut(sums[3]);
        SetPsumNdeIn(sums[4]);
        SetPsumNdeOborotIn(sums[5]);
        SetPsumNdeOborotOut(sums[6]);
        SetPsumNdeOut(sums[7]);
        SetPsumCourseRazn(sums[8]);
        return true;
    });
}

void TpdScsMoneyKassaBook::ReleaseRows()
{
    ScsInSavepoint(GetSession(), QStringLiteral("SCS_BOOK_RELEASE"), [this] {
        TpdFlowLineDatNumList *lines = GetLines();
        for (int i = 0; i < lines->Count(); ++i) {
            // Each row is loaded as an object of its own, so deleting or saving it leaves the list
            // being walked untouched. A row that no longer exists comes back without an id and is
            // skipped.
            std::unique_ptr<TpdScsMoneyKassir> row(static_cast<TpdScsMoneyKassir *>(
                TPDObject::CreateById(&TpdScsMoneyKassir::staticMetaObject, GetSession(), lines->Item(i)->GetID())));
            if (!row->HasID())
                continue;
            // A carried-over line stands for nothing outside its sheet.
            if (row->ScsReportToAirlineId().isNull() || row->ScsReportToAirlineId() == TObjectID::fromInt(0)) {
                row->Delete();
                continue;
            }
            // Without a sheet the row is free to be booked again. Its valued sums stay on it until
            // the next Build overwrites them.
            row->SetDocId(TObjectID());
            row->Save();
        }
        // The cached list still holds the released and deleted rows, so it must not be used
        // further.
        FreeLines();
        SetModified(true);
        return true;
    });
}

// Together with OpenDoc this keeps the chain in order: sheets are closed from the oldest on and
// reopened from the newest back. A first sheet has no predecessor and passes. The lookup is by the
// sheet's own date and currency, so sheets of other currencies do not matter.
bool TpdScsMoneyKassaBook::CloseDoc()
{
    std::unique_ptr<TpdScsMoneyKassaBook> previous(CreatePreviousSheet(GetSession(), Dat(), CurrencyId()));
    if (previous->HasID() && previous->Status() == FlowStatus::InWork)
        throw EFWError(QString::fromUtf8(ScsBookPreviousOpenText));
    return TpdFlowDocDatNum::CloseDoc();
}

// The mirror check: a sheet can go back to work only if its successor is in work or does not
// exist.
void TpdScsMoneyKassaBook::OpenDoc()
{
    std::unique_ptr<TpdScsMoneyKassaBook> next(CreateNextSheet(GetSession(), Dat(), CurrencyId()));
    if (next->HasID() && next->Status() != FlowStatus::InWork)
        throw EFWError(QString::fromUtf8(ScsBookNextClosedText));
    TpdFlowDocDatNum::OpenDoc();
}

void TpdScsMoneyKassaBook::Delete()
{
    ScsInSavepoint(GetSession(), QStringLiteral("SCS_BOOK_DELETE"), [this] {
        // Must come before the base Delete, while the rows can still be found through the sheet.
        // Its savepoint nests in this one, so a failed delete also takes back the release.
        ReleaseRows();
        TpdFlowDocDatNum::Delete();
        return true;
    });
}

TpdScsMoneyKassaBook *TpdScsMoneyKassaBook::CreatePreviousSheet(TFWObject *owner, TDateTime date, TObjectID currencyId)
{
    return firstSheet(owner, [&](TdmScsMoneyKassaBook *m) { m->OpenPreviousSheet(date, currencyId); });
}

TpdScsMoneyKassaBook *TpdScsMoneyKassaBook::CreateNextSheet(TFWObject *owner, TDateTime date, TObjectID currencyId)
{
    return firstSheet(owner, [&](TdmScsMoneyKassaBook *m) { m->OpenNextSheet(date, currencyId); });
}

// Ties the properties of the sheet to the columns by name, so renaming a Q_PROPERTY needs the same
// change here.
TdmScsMoneyKassaBook::TdmScsMoneyKassaBook(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    const QMetaObject *c = &TpdScsMoneyKassaBook::staticMetaObject;
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    AddField(c, QStringLiteral("Course"), QStringLiteral("Course"));
    AddField(c, QStringLiteral("PsumCurrIn"), QStringLiteral("psum_curr_in"));
    AddField(c, QStringLiteral("PsumCurrOborotIn"), QStringLiteral("psum_curr_oborot_in"));
    AddField(c, QStringLiteral("PsumCurrOborotOut"), QStringLiteral("psum_curr_oborot_out"));
    AddField(c, QStringLiteral("PsumCurrOut"), QStringLiteral("psum_curr_out"));
    AddField(c, QStringLiteral("PsumNdeIn"), QStringLiteral("psum_nde_in"));
    AddField(c, QStringLiteral("PsumNdeOborotIn"), QStringLiteral("psum_nde_oborot_in"));
    AddField(c, QStringLiteral("PsumNdeOborotOut"), QStringLiteral("psum_nde_oborot_out"));
    AddField(c, QStringLiteral("PsumNdeOut"), QStringLiteral("psum_nde_out"));
    AddField(c, QStringLiteral("PsumCourseRazn"), QStringLiteral("psum_course_razn"));
}

// The inner select finds the nearest earlier date, the outer one the sheets on it. With sheets on
// the 1st, 3rd and 5th, asking for the 5th gives the 3rd. The comparison is strict, so neither the
// sheet itself nor another of its date is found. If several share the found date, the lowest id
// comes first and is the one firstSheet keeps.
void TdmScsMoneyKassaBook::OpenPreviousSheet(TDateTime date, TObjectID currencyId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("currency_id = :CUR and dat = (select max(p.dat) from scs_money_kassa_book p"
                                               " where p.currency_id = :CUR and p.dat < :DAT)"))
                  + QStringLiteral(" order by scs_money_kassa_book_id"),
              {{QStringLiteral("CUR"), ScsIdValue(currencyId)}, {QStringLiteral("DAT"), QVariant::fromValue(date)}});
}

// The same search forwards: the earliest date strictly after the given one, again with the lowest
// id first.
void TdmScsMoneyKassaBook::OpenNextSheet(TDateTime date, TObjectID currencyId)
{
    OpenBound(this,
              SelectWhere(this, QStringLiteral("currency_id = :CUR and dat = (select min(p.dat) from scs_money_kassa_book p"
                                               " where p.currency_id = :CUR and p.dat > :DAT)"))
                  + QStringLiteral(" order by scs_money_kassa_book_id"),
              {{QStringLiteral("CUR"), ScsIdValue(currencyId)}, {QStringLiteral("DAT"), QVariant::fromValue(date)}});
}

TObjectID TpdScsMoneyKassaBook::CurrencyId() const
{
    // ReferenceID takes the id by non-const reference, hence the cast in a const getter.
    return ReferenceID(const_cast<TObjectID &>(m_currencyId), m_currency);
}

TpdCurrency *TpdScsMoneyKassaBook::Currency()
{
    return GetReference(m_currency, m_currencyId);
}
