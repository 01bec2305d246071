// Currency and sum documents and the lines with a currency and sums.
#include "flow_doc_cur.h"

#include <core/base/fw_exceptions.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

namespace {

// Rates are taken by rate type 2 throughout the documents.
constexpr int CourseKind = 2;

// A currency of a global setting, made under the document.
TpdCurrency *settingCurrency(TPDObject *owner, TObjectID id)
{
    // The owner is passed at creation, and a null id still gives a currency object, only an
    // unloaded one. The callers therefore cache a non-null pointer and do not ask for the setting
    // again.
    auto *currency = static_cast<TpdCurrency *>(TPDObject::Create(&TpdCurrency::staticMetaObject, owner));
    currency->IsReference = true;
    if (!id.isNull())
        currency->Load(id);
    return currency;
}

} // namespace

// --- currency document ---------------------------------------------------------------------------

TpdFlowDocCur::TpdFlowDocCur(TFWObject *owner)
    : TpdFlowDocDatNum(owner)
{
    // A subclass that takes no rate answers UsesCourse false; this constructor only sees its own
    // answer, so such a subclass clears Course in its constructor.
    if (TpdFlowDocCur::UsesCourse())
        m_course = 1.0;
}

TObjectID TpdFlowDocCur::CurrencyId()
{
    return ReferenceID(m_currencyId, m_currency);
}

// The rate is looked up only when the reference really changed and the document is idle. While the
// document is not idle, for instance during loading, the rate it already holds is left alone.
void TpdFlowDocCur::SetCurrencyId(TObjectID v)
{
    if (SetReference(m_currencyId, m_currency, v) && IsIdle())
        takeCourseOnDate();
}

TpdCurrency *TpdFlowDocCur::Currency()
{
    return GetReference(m_currency, m_currencyId);
}

TpdCurrency *TpdFlowDocCur::GetNdeCurrency()
{
    // The setting is read on the first call only. Later calls return the same object, so a setting
    // changed meanwhile does not reach this document object.
    if (!m_ndeCurrency)
        m_ndeCurrency = settingCurrency(this, GetNdeCurrencyID(GetSession()));
    return m_ndeCurrency;
}

TpdCurrency *TpdFlowDocCur::BaseCurrency()
{
    if (!m_baseCurrency)
        m_baseCurrency = settingCurrency(this, GetBaseCurrencyID(GetSession()));
    return m_baseCurrency;
}

double TpdFlowDocCur::GetCourseOnDate()
{
    return Currency()->GetCrossCourse(GetNdeCurrency(), CourseKind, Dat());
}

double TpdFlowDocCur::GetBaseCourseOnDate()
{
    return Currency()->GetCrossCourse(BaseCurrency(), CourseKind, Dat());
}

bool TpdFlowDocCur::SetCurSum(double &field, double value)
{
    return SetSumInCurrency(field, Currency(), value);
}

bool TpdFlowDocCur::SetNdeSum(double &field, double value)
{
    return SetSumInCurrency(field, GetNdeCurrency(), value);
}

// The inherited setter runs first because GetCourseOnDate reads Dat(). The stored date is compared
// before and after, rather than with v, so setting the same date again keeps a rate entered by
// hand.
void TpdFlowDocCur::SetDat(TDateTime v)
{
    const TDateTime before = Dat();
    TpdFlowDocDatNum::SetDat(v);
    if (Dat() != before && IsIdle())
        takeCourseOnDate();
}

void TpdFlowDocCur::takeCourseOnDate()
{
    const double course = GetCourseOnDate();
    SetCourse(course == 0 ? 1.0 : course);
}

// --- sum documents -------------------------------------------------------------------------------

namespace {

// The sum object of every line; the lines of a sum document are sum lines.
template<class Each>
void forEachLineSum(TpdFlowDocDatNum *doc, Each each)
{
    // Visits the lines in list order and checks each just before its use. A line of another type
    // raises an error naming the document class, after the lines before it have already been
    // passed to the callback.
    TpdFlowLineDatNumList *lines = doc->Lines();
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = qobject_cast<TpdFlowLineSum *>(lines->Item(i));
        if (!line)
            throw EFWError(QString::fromLatin1(doc->metaObject()->className())
                           + QStringLiteral(": строка документа должна быть строкой с суммами"));
        // Sum() goes through the virtual GetSum, so a line that has no sum object yet gets one
        // here, of the kind its own class makes.
        each(line->Sum());
    }
}

} // namespace

TpdFlowDocSum::TpdFlowDocSum(TFWObject *owner)
    : TpdFlowDocCur(owner)
{ }

// The totals are cleared and then built up through their setters; a document without lines ends
// with zeros. The total with tax is added from the lines' own figures, not derived from the other
// two: lines of 100, 20, 120 and 50, 10, 60 give 150, 30 and 180.
void TpdFlowDocSum::Recalc()
{
    SetPSum(0);
    SetPSumNds(0);
    SetPSumWithNds(0);
    forEachLineSum(this, [this](TSumObject *sum) {
        SetPSum(PSum() + sum->PSum());
        SetPSumNds(PSumNds() + sum->PSumNds());
        SetPSumWithNds(PSumWithNds() + sum->GetPSumWithNds());
    });
}

TpdFlowDocSumNde::TpdFlowDocSumNde(TFWObject *owner)
    : TpdFlowDocSum(owner)
{ }

// Compares and assigns directly instead of using SetFloatField, so the value is kept exactly as
// given. Only a differing value marks the object modified.
void TpdFlowDocSumNde::storeExact(double &field, double v)
{
    if (field == v)
        return;
    field = v;
    SetModified(true);
}

// The inherited totals come first, then a second pass adds the national ones. These are summed
// from the lines, not converted from the document totals, so they agree with the lines' own
// rounding. A non-zero total passes through 0 on the way, which marks the document modified even
// when it ends at the same value.
void TpdFlowDocSumNde::Recalc()
{
    TpdFlowDocSum::Recalc();
    SetPSumNde(0);
    SetPSumNdsNde(0);
    SetPSumWithNdsNde(0);
    forEachLineSum(this, [this](TSumObject *sum) {
        // Requires lines whose GetSum makes a TSumObjectWithNde, as TpdFlowLineSumNDE does; a
        // plain sum line raises the error.
        auto *nde = qobject_cast<TSumObjectWithNde *>(sum);
        if (!nde)
            throw EFWError(QString::fromLatin1(metaObject()->className())
                           + QStringLiteral(": строка документа должна хранить суммы в национальной валюте"));
        SetPSumNde(PSumNde() + nde->PSumNde());
        SetPSumNdsNde(PSumNdsNde() + nde->PSumNdsNde());
        SetPSumWithNdsNde(PSumWithNdsNde() + nde->GetPSumWithNdsNde());
    });
}

// --- lines ---------------------------------------------------------------------------------------

TpdFlowLineCur::TpdFlowLineCur(TFWObject *owner)
    : TpdFlowLineDatNum(owner)
{ }

// The cast gives null for a document of another kind, and the getters below turn that into a rate
// of 0 or a null currency.
TpdFlowDocCur *TpdFlowLineCur::CurDoc()
{
    return qobject_cast<TpdFlowDocCur *>(Doc());
}

double TpdFlowLineCur::GetCourse()
{
    TpdFlowDocCur *doc = CurDoc();
    return doc ? doc->Course() : 0;
}

TpdCurrency *TpdFlowLineCur::GetCurrency()
{
    TpdFlowDocCur *doc = CurDoc();
    return doc ? doc->Currency() : nullptr;
}

TpdCurrency *TpdFlowLineCur::GetNdeCurrency()
{
    TpdFlowDocCur *doc = CurDoc();
    return doc ? doc->GetNdeCurrency() : nullptr;
}

bool TpdFlowLineCur::SetCurSum(double &field, double value)
{
    return SetSumInCurrency(field, GetCurrency(), value);
}

// The result tells only whether the first field changed; when it did not, the national field is
// not touched.
bool TpdFlowLineCur::SetSumWithNde(double &field, double &ndeField, double value)
{
    if (!SetSumInCurrency(field, GetCurrency(), value))
        return false;
    if (IsIdle()) {
        // Converts the stored field, not the incoming value: 10.006 in a currency of two digits is
        // stored as 10.01, and 10.01 is converted. Outside the idle state the national field keeps
        // its own value.
        SetSumInCurrency(ndeField, GetNdeCurrency(), ConvertSum(GetSession(), field, GetCourse(), 1));
    }
    return true;
}

TpdFlowLineSum::TpdFlowLineSum(TFWObject *owner)
    : TpdFlowLineCur(owner)
{ }

// Currency and rate are handed over only at creation; every later call returns the same object.
TSumObject *TpdFlowLineSum::GetSum()
{
    if (!m_sum)
        m_sum = new TSumObject(this, GetCurrency(), GetCourse(), false);
    return m_sum;
}

TpdFlowLineSumNDE::TpdFlowLineSumNDE(TFWObject *owner)
    : TpdFlowLineSum(owner)
{ }

// Fills the same m_sum as the base class. Since the call is virtual, the object is of the national
// kind from the start, which the static cast in SumNde relies on.
TSumObject *TpdFlowLineSumNDE::GetSum()
{
    if (!m_sum)
        m_sum = new TSumObjectWithNde(this, GetCurrency(), GetNdeCurrency(), GetCourse(), false);
    return m_sum;
}

// --- lists ---------------------------------------------------------------------------------------

TpdFlowDocCurList::TpdFlowDocCurList(TFWObject *owner)
    : TpdFlowDocDatNumList(owner)
{ }

TpdFlowDocCurList *TpdFlowDocCurList::CreateByPeriodWhere(TFWObject *owner, const QString &where, TPDClass docClass)
{
    return FlowDocsByPeriodWhere<TpdFlowDocCurList>(owner, where, docClass);
}

// The cast is unchecked, so the list must hold only currency documents; the class passed to
// CreateByPeriodWhere has to descend from TpdFlowDocCur.
TpdFlowDocCur *TpdFlowDocCurList::GetItem(int index)
{
    return static_cast<TpdFlowDocCur *>(TpdFlowDocDatNumList::GetItem(index));
}

TpdFlowDocSumList::TpdFlowDocSumList(TFWObject *owner)
    : TpdFlowDocDatNumList(owner)
{ }

TpdFlowDocSumList *TpdFlowDocSumList::CreateByPeriodWhere(TFWObject *owner, const QString &where, TPDClass docClass)
{
    return FlowDocsByPeriodWhere<TpdFlowDocSumList>(owner, where, docClass);
}

TpdFlowDocSum *TpdFlowDocSumList::GetItem(int index)
{
    return static_cast<TpdFlowDocSum *>(TpdFlowDocDatNumList::GetItem(index));
}

TpdFlowDocSumNdeList::TpdFlowDocSumNdeList(TFWObject *owner)
    : TpdFlowDocSumList(owner)
{ }

TpdFlowDocSumNdeList *TpdFlowDocSumNdeList::CreateByPeriodWhere(TFWObject *owner, const QString &where,
                                                                TPDClass docClass)
{
    return FlowDocsByPeriodWhere<TpdFlowDocSumNdeList>(owner, where, docClass);
}

TpdFlowDocSumNde *TpdFlowDocSumNdeList::GetItem(int index)
{
    return static_cast<TpdFlowDocSumNde *>(TpdFlowDocSumList::GetItem(index));
}

TpdFlowLineCurList::TpdFlowLineCurList(TFWObject *owner)
    : TpdFlowLineDatNumList(owner)
{ }

TpdFlowLineCurList *TpdFlowLineCurList::CreateByDocID(TFWObject *owner, TPDClass lineClass, TObjectID docId)
{
    return FlowLinesByDocID<TpdFlowLineCurList>(owner, lineClass, docId);
}

TpdFlowLineCur *TpdFlowLineCurList::GetItem(int index)
{
    return static_cast<TpdFlowLineCur *>(TpdFlowLineDatNumList::GetItem(index));
}

TpdFlowLineSumList::TpdFlowLineSumList(TFWObject *owner)
    : TpdFlowLineCurList(owner)
{ }

// The template argument fixes the type of the list, while lineClass is passed separately; it must
// descend from TpdFlowLineSum, because GetItem casts without a check.
TpdFlowLineSumList *TpdFlowLineSumList::CreateByDocID(TFWObject *owner, TPDClass lineClass, TObjectID docId)
{
    return FlowLinesByDocID<TpdFlowLineSumList>(owner, lineClass, docId);
}

TpdFlowLineSum *TpdFlowLineSumList::GetItem(int index)
{
    return static_cast<TpdFlowLineSum *>(TpdFlowLineCurList::GetItem(index));
}

TpdFlowLineSumNDEList::TpdFlowLineSumNDEList(TFWObject *owner)
    : TpdFlowLineSumList(owner)
{ }

TpdFlowLineSumNDEList *TpdFlowLineSumNDEList::CreateByDocID(TFWObject *owner, TPDClass lineClass, TObjectID docId)
{
    return FlowLinesByDocID<TpdFlowLineSumNDEList>(owner, lineClass, docId);
}

// Each list level narrows the result of the level below, so callers get the national-currency line
// without a cast of their own.
TpdFlowLineSumNDE *TpdFlowLineSumNDEList::GetItem(int index)
{
    return static_cast<TpdFlowLineSumNDE *>(TpdFlowLineSumList::GetItem(index));
}
