// Dated and numbered documents and the base of document lines.
#include "flow_doc_datnum.h"

#include "flow_doc_sql.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/system/sys_pd_condition.h>
#include <refbooks/sprstd_currency.h>

#include <memory>

namespace {

// The sum rule of documents and lines: the float rule first, then, for a changed value of an
// idle object, the same value rounded to the currency's digits.
template<class SetFloat>
bool storeRoundedSum(bool idle, double &field, TpdCurrency *currency, double value, SetFloat setFloat)
{
    // An unchanged value stops here, so no rounding is attempted and the caller is told that
    // nothing changed.
    if (!setFloat(field, value))
        return false;
    // The rounding works on the value just stored. With a currency of two digits, 10.126 is stored
    // first and then replaced by 10.13; without a currency, or while the object is not idle,
    // 10.126 stays.
    if (idle && currency)
        setFloat(field, currency->RoundSum(field));
    return true;
}

} // namespace

// The lambda lends this object's own SetFloatField to the shared template, so both the raw and the
// rounded store go through it.
bool TpdFlowDoc::SetSumInCurrency(double &field, TpdCurrency *currency, double value)
{
    return storeRoundedSum(IsIdle(), field, currency, value,
                           [this](double &f, double v) { return SetFloatField(f, v); });
}

// --- dated document ------------------------------------------------------------------------------

TpdFlowDocDatNum::TpdFlowDocDatNum(TFWObject *owner)
    : TpdFlowDoc(owner)
{ }

void TpdFlowDocDatNum::SetNum(double v)
{
    // The number is stored in either state, because SetFloatField is evaluated first; NumStr
    // follows only a real change on an idle object. The 'g' format with 15 digits drops trailing
    // zeros, so 12.0 gives "12" and 12.5 gives "12.5", and it turns to exponent form from 1e15 on.
    if (SetFloatField(m_num, v) && IsIdle())
        SetNumStr(QString::number(m_num, 'g', 15));
}

QString TpdFlowDocDatNum::GetDocInfo()
{
    // Callers must expect an empty text; FlowChangeCondition, for one, then names the document by
    // its ID alone.
    if (!HasID() || !IsIdle())
        return QString();
    return QStringLiteral("№ ") + QString::number(m_num, 'g', 15) + QStringLiteral(" от ")
        + m_dat.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

TpdFlowLineDatNumList *TpdFlowDocDatNum::GetLines()
{
    if (!m_lines) {
        const QMetaObject *lineClass = LineClass();
        // A class without lines still gets an empty list, so callers need no null test.
        m_lines = lineClass ? TpdFlowLineDatNumList::CreateByDocID(this, lineClass, GetID())
                            : new TpdFlowLineDatNumList(this);
        // Runs once for each list built, even an empty one. m_lines is already set, so an override
        // may call GetLines() without starting another load.
        AfterLinesLoaded();
    }
    return m_lines;
}

void TpdFlowDocDatNum::FreeLines()
{
    // Pointers to this list taken earlier are invalid from here on. Clearing the member makes the
    // next GetLines() build a new list.
    delete m_lines;
    m_lines = nullptr;
}

void TpdFlowDocDatNum::Load(TObjectID id)
{
    TpdFlowDoc::Load(id);
    // The cached lines may belong to the previously loaded id, so they are dropped after a load.
    FreeLines();
}

void TpdFlowDocDatNum::Delete()
{
    // GetLines() reads the lines first if they are not cached, so lines that were never opened are
    // deleted too. They go before the document they point to.
    if (OwnsLines() && LineClass())
        GetLines()->DeleteAllAndSave();
    TpdFlowDoc::Delete();
}

// --- line ----------------------------------------------------------------------------------------

TpdFlowLineDatNum::TpdFlowLineDatNum(TFWObject *owner)
    : TPDObject(owner)
{ }

TpdFlowDocDatNum *TpdFlowLineDatNum::listOwner() const
{
    // The expected chain is line, list, document. A line held by anything but a TPDList, or by a
    // list whose parent is no dated document, has no list owner.
    TFWObject *list = Parent();
    auto *doc = list ? qobject_cast<TpdFlowDocDatNum *>(list->Parent()) : nullptr;
    if (!doc || !qobject_cast<TPDList *>(list))
        return nullptr;
    const QMetaObject *docClass = DocClass();
    // A class derived from DocClass() is accepted as well as the class itself.
    return !docClass || doc->metaObject()->inherits(docClass) ? doc : nullptr;
}

// This getter also writes: the id of the list's document replaces m_docId directly, without
// SetDocId, and stays there if the line later leaves the list.
TObjectID TpdFlowLineDatNum::GetDocId()
{
    // A line added to its document's list before the document had an id learns it here.
    if (TpdFlowDocDatNum *doc = listOwner(); doc && doc->HasID())
        m_docId = doc->GetID();
    return m_docId;
}

TpdFlowDocDatNum *TpdFlowLineDatNum::Doc()
{
    if (TpdFlowDocDatNum *doc = listOwner())
        return doc;
    // Reached only without a list owner, so the stored id is what counts. The document is loaded
    // once, with the line as its owner, and kept in m_doc.
    if (!m_doc && DocClass() && !m_docId.isNull())
        m_doc = qobject_cast<TpdFlowDocDatNum *>(TPDObject::CreateById(DocClass(), this, m_docId));
    return m_doc;
}

TpdCondition *TpdFlowLineDatNum::Condition()
{
    return GetReference(m_condition, m_conditionId);
}

QString TpdFlowLineDatNum::ConditionName()
{
    return Condition()->Name();
}

bool TpdFlowLineDatNum::SetSumInCurrency(double &field, TpdCurrency *currency, double value)
{
    return storeRoundedSum(IsIdle(), field, currency, value,
                           [this](double &f, double v) { return SetFloatField(f, v); });
}

// --- lists ---------------------------------------------------------------------------------------

TpdFlowDocDatNumList::TpdFlowDocDatNumList(TFWObject *owner)
    : TPDList(owner)
{ }

TpdFlowDocDatNumList *TpdFlowDocDatNumList::CreateByPeriodWhere(TFWObject *owner, const QString &where,
                                                                TPDClass docClass)
{
    // The template deletes the new list if filling throws, so the caller receives either a filled
    // list or the exception.
    return FlowDocsByPeriodWhere<TpdFlowDocDatNumList>(owner, where, docClass);
}

void TpdFlowDocDatNumList::fillByPeriodWhere(const QString &where, TPDClass docClass)
{
    SetPDClass(docClass);
    TDMObject *dm = ::GetDMObject(Session(), docClass, false);
    // The cast gives null when the mapper does not declare the interface; the error then names the
    // document class.
    auto *queries = qobject_cast<IDMFlowDocDatNum *>(dm);
    if (!queries)
        throw EFWError(QString::fromLatin1(docClass->className())
                       + QStringLiteral(": the mapper gives no dated-document queries"));
    // The query must be opened before Fill, which reads from the same mapper.
    queries->OpenByPeriodWhere(where);
    Fill(docClass, dm);
}

TpdFlowDocDatNum *TpdFlowDocDatNumList::GetItem(int index)
{
    // The cast is unchecked, so the list must hold only dated documents.
    return static_cast<TpdFlowDocDatNum *>(TPDList::GetItem(index));
}

TpdFlowLineDatNumList::TpdFlowLineDatNumList(TFWObject *owner)
    : TPDList(owner)
{ }

TpdFlowLineDatNumList *TpdFlowLineDatNumList::CreateByDocID(TFWObject *owner, TPDClass lineClass, TObjectID docId)
{
    return FlowLinesByDocID<TpdFlowLineDatNumList>(owner, lineClass, docId);
}

void TpdFlowLineDatNumList::fillByDocID(TPDClass lineClass, TObjectID docId)
{
    SetPDClass(lineClass);
    // The list stays empty for a document without an id, but its class is already set.
    if (docId.isNull())
        return;
    TDMObject *dm = ::GetDMObject(Session(), lineClass, false);
    auto *queries = qobject_cast<IDMFlowLine *>(dm);
    if (!queries)
        throw EFWError(QString::fromLatin1(lineClass->className())
                       + QStringLiteral(": the mapper gives no line queries"));
    queries->OpenByDocID(docId);
    Fill(lineClass, dm);
}

TpdFlowLineDatNum *TpdFlowLineDatNumList::GetItem(int index)
{
    return static_cast<TpdFlowLineDatNum *>(TPDList::GetItem(index));
}
