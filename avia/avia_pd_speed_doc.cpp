// Speed documents, their lines and the speed rows made from them.
#include "avia_pd_speed_doc.h"

#include "avia_aircraft.h"
#include "avia_norm_interpolation.h"
#include "avia_sql.h"

#include <refbooks/sprstd_constants.h>

#include <core/model/dmobject.h>

#include <QList>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace avia;

namespace {

// Picks out the lines of the speed document in list order. A null list gives an empty result, and
// an item of another class is skipped because qobject_cast returns null for it. CloseDoc and
// OpenDoc both go through here. The pointers are borrowed from the document's list, so a caller
// must not delete them.
QList<TpdAviaSpeedDocLine *> speedLines(TpdAviaSpeedDoc *doc)
{
    QList<TpdAviaSpeedDocLine *> lines;
    TpdFlowLineDatNumList *list = doc->GetLines();
    for (int i = 0; list && i < list->Count(); ++i)
        if (auto *line = qobject_cast<TpdAviaSpeedDocLine *>(list->Item(i)))
            lines << line;
    return lines;
}

// The cast is unchecked: it relies on the mapper registered for TpdAviaSpeedNorma being a
// TdmAviaSpeedNorma.
TdmAviaSpeedNorma *speedMapper(TDMSession *session)
{
    return static_cast<TdmAviaSpeedNorma *>(GetDMObject(session, &TpdAviaSpeedNorma::staticMetaObject, false));
}

} // namespace

// --- documents -----------------------------------------------------------------------------------

const QMetaObject *TpdAviaSpeedDoc::LineClass() const
{
    return &TpdAviaSpeedDocLine::staticMetaObject;
}

TObjectID TpdAviaSpeedDoc::TypeVsId()
{
    return ReferenceID(m_typeVsId, m_typeVs);
}

void TpdAviaSpeedDoc::SetTypeVsId(TObjectID v)
{
    SetReference(m_typeVsId, m_typeVs, v);
}

TpdTypeVS *TpdAviaSpeedDoc::TypeVs()
{
    return GetReference(m_typeVs, m_typeVsId);
}

// Only adds rows and does not look for existing ones; OpenDoc is the counterpart that removes
// them, so that closing again after a reopen does not write a second set.
bool TpdAviaSpeedDoc::CloseDoc()
{
    QList<TpdAviaSpeedDocLine *> lines = speedLines(this);
    // Each line needs the first speed of the line that follows it by distance, so the order must
    // be by Km and not by entry. Lines with equal Km keep their list order. Only the local list is
    // sorted, not the document's own.
    std::stable_sort(lines.begin(), lines.end(),
                     [](TpdAviaSpeedDocLine *a, TpdAviaSpeedDocLine *b) { return a->Km() < b->Km(); });
    const TObjectID typeId = TypeVsId();
    // Read once before the loop, so all rows of one close carry the same work date.
    const TDateTime workDate = GetDateWork(GetSession());
    for (int i = 0; i < lines.size(); ++i) {
        TpdAviaSpeedDocLine *line = lines.at(i);
        QList<double> marks;
        for (int m = 0; m < TpdAviaSpeedDocLine::Marks; ++m)
            marks << line->Mark(m);
        // The stretch after the 900 km mark has no closing mark in its own line, so the V0 of the
        // next line in order is passed as its end value. The last line has no successor and passes
        // 0.
        const double nextFirst = i + 1 < lines.size() ? lines.at(i + 1)->V0() : 0;
        ExpandNormLine(marks, nextFirst, 100, [&](int km, double speed) {
            // The row object lives for one callback only, so a close does not pile up a thousand
            // objects per line in memory.
            std::unique_ptr<TpdAviaSpeedNorma> row(new TpdAviaSpeedNorma(GetSession()));
            row->SetAviaSpeedDocLineId(line->GetID());
            row->SetTypeVsId(typeId);
            row->SetSpeed(speed);
            // Rasst receives the work date, not a distance; the distance goes into Km.
            row->SetRasst(workDate);
            // Turns the line's thousands plus the offset into whole kilometres: Km 2 with offset
            // 150 gives 2 * 1000 + 150 = 2150. Rounding matters because Km is a double, and a
            // product just below a whole number would otherwise be cut to the kilometre before.
            row->SetKm(int(std::lround(line->Km() * 1000 + km)));
            row->Save();
        });
    }
    return TpdFlowDocDatNum::CloseDoc();
}

// Rows are found by line id, so they are deleted for each line before the base class reopens the
// document. A line without an id was never saved and can have no rows pointing to it.
void TpdAviaSpeedDoc::OpenDoc()
{
    TdmAviaSpeedNorma *mapper = speedMapper(GetSession());
    for (TpdAviaSpeedDocLine *line : speedLines(this))
        if (line->HasID())
            mapper->DeleteByLine(line->GetID());
    TpdFlowDocDatNum::OpenDoc();
}

TpdAviaSpeedDocList *TpdAviaSpeedDocList::CreateByType(TFWObject *owner, TObjectID typeVsId)
{
    // The unique_ptr deletes the list if opening or filling throws; release() then hands the
    // finished list to the caller. The select must be opened before Fill, which reads its rows
    // from the mapper.
    std::unique_ptr<TpdAviaSpeedDocList> list(new TpdAviaSpeedDocList(owner));
    auto *mapper = static_cast<TdmAviaSpeedDoc *>(GetDMObject(list->Session(), &TpdAviaSpeedDoc::staticMetaObject, false));
    mapper->OpenByType(typeVsId);
    list->Fill(&TpdAviaSpeedDoc::staticMetaObject, mapper);
    return list.release();
}

TdmAviaSpeedDoc::TdmAviaSpeedDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    AddField(&TpdAviaSpeedDoc::staticMetaObject, QStringLiteral("TypeVsId"), QStringLiteral("type_vs_id"),
             QStringLiteral("TYPE_VS"));
}

void TdmAviaSpeedDoc::OpenByType(TObjectID typeVsId)
{
    openWhere(this, QStringLiteral("type_vs_id = :TYPE_ID"), {{QStringLiteral("TYPE_ID"), idValue(typeVsId)}});
}

// --- lines ---------------------------------------------------------------------------------------

TdmAviaSpeedDocLine::TdmAviaSpeedDocLine(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("avia_speed_doc_id"), QStringLiteral("AVIA_SPEED_DOC"))
{
    const QMetaObject *c = &TpdAviaSpeedDocLine::staticMetaObject;
    AddField(c, QStringLiteral("Km"), QStringLiteral("km"));
    // Ten fields, V0 with column v0 up to V900 with column v900. The built names must match the V
    // properties of the line class, so a new mark has to be added in both places.
    for (int v = 0; v < 1000; v += 100)
        AddField(c, QStringLiteral("V%1").arg(v), QStringLiteral("v%1").arg(v));
}

// --- speed rows ----------------------------------------------------------------------------------

TObjectID TpdAviaSpeedNorma::TypeVsId()
{
    return ReferenceID(m_typeVsId, m_typeVs);
}

void TpdAviaSpeedNorma::SetTypeVsId(TObjectID v)
{
    SetReference(m_typeVsId, m_typeVs, v);
}

TpdTypeVS *TpdAviaSpeedNorma::TypeVs()
{
    return GetReference(m_typeVs, m_typeVsId);
}

TpdAviaSpeedDocLine *TpdAviaSpeedNorma::AviaSpeedDocLine()
{
    // The line is stored as a plain TPDObject, so the result is cast back to the class whose
    // meta-object was asked for.
    return static_cast<TpdAviaSpeedDocLine *>(
        GetReferenceObject(&TpdAviaSpeedDocLine::staticMetaObject, m_line, m_lineId));
}

TpdAviaSpeedNormaList *TpdAviaSpeedNormaList::CreateByLine(TFWObject *owner, TObjectID lineId)
{
    std::unique_ptr<TpdAviaSpeedNormaList> list(new TpdAviaSpeedNormaList(owner));
    TdmAviaSpeedNorma *mapper = speedMapper(list->Session());
    mapper->OpenByLine(lineId);
    list->Fill(&TpdAviaSpeedNorma::staticMetaObject, mapper);
    return list.release();
}

TdmAviaSpeedNorma::TdmAviaSpeedNorma(TDMSession *session)
    : TSQLObject3(session)
{
    // The property names here are plain text and must match the Q_PROPERTY names; renaming a
    // property without changing its entry breaks the mapping with no compile error.
    const QMetaObject *c = &TpdAviaSpeedNorma::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("TypeVsId"), QStringLiteral("type_vs_id"), QStringLiteral("TYPE_VS"));
    AddField(c, QStringLiteral("AviaSpeedDocLineId"), QStringLiteral("avia_speed_doc_line_id"),
             QStringLiteral("AVIA_SPEED_DOC_LINE"));
    AddField(c, QStringLiteral("Rasst"), QStringLiteral("rasst"));
    AddField(c, QStringLiteral("Speed"), QStringLiteral("speed"));
    AddField(c, QStringLiteral("Km"), QStringLiteral("km"));
}

void TdmAviaSpeedNorma::OpenByLine(TObjectID lineId)
{
    openWhere(this, QStringLiteral("avia_speed_doc_line_id = :LINE_ID"), {{QStringLiteral("LINE_ID"), idValue(lineId)}});
}

void TdmAviaSpeedNorma::DeleteByLine(TObjectID lineId)
{
    // The column must be the one OpenByLine filters on and AviaSpeedDocLineId is mapped to;
    // otherwise a reopen would miss the rows that the close wrote.
    DeleteNormRows(this, QStringLiteral("avia_speed_doc_line_id"), lineId);
}
