// Fuel norm documents, their lines and the norm rows made from them.
#include "avia_pd_gsm_norma_doc.h"

#include "avia_aircraft.h"
#include "avia_norm_interpolation.h"
#include "avia_sql.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>

#include <QStringList>

#include <algorithm>
#include <memory>

using namespace avia;

namespace {

// Turns the lines of a fuel norm document into norm rows, one for a minute of flight time, and
// looks norms up in those rows. Closing a document checks the hours, sorts the lines, interpolates
// between their five-minute marks and saves the rows; opening it again deletes them by line id.
// GetNorma reads the same table by aircraft type, time and season, so the time format and season
// indexes written at closing must match what it compares. The mappers tie documents, lines and
// rows to their tables.
TdmAviaGsmNorma *normaMapper(TDMSession *session)
{
    return static_cast<TdmAviaGsmNorma *>(GetDMObject(session, &TpdAviaGsmNorma::staticMetaObject, false));
}

// Collects the document's lines in their list order. A missing list gives an empty result, and
// lines of another class are dropped by the qobject_cast. The pointers still belong to the
// document.
QList<TpdAviaGsmNormaDocLine *> fuelLines(TpdAviaGsmNormaDoc *doc)
{
    QList<TpdAviaGsmNormaDocLine *> lines;
    TpdFlowLineDatNumList *list = doc->GetLines();
    for (int i = 0; list && i < list->Count(); ++i)
        if (auto *line = qobject_cast<TpdAviaGsmNormaDocLine *>(list->Item(i)))
            lines << line;
    return lines;
}

} // namespace

TPickObject *NewSeasonPick(TFWObject *owner)
{
    // The position in this list is what gets stored and compared: 0 for no season, 1 for "Л", 2
    // for "З". Reordering the entries would change the meaning of stored rows.
    return new TPickObject(owner, {QString(), QStringLiteral("Л"), QStringLiteral("З")});
}

// --- documents -----------------------------------------------------------------------------------

const QMetaObject *TpdAviaGsmNormaDoc::LineClass() const
{
    return &TpdAviaGsmNormaDocLine::staticMetaObject;
}

TObjectID TpdAviaGsmNormaDoc::TypeVsId()
{
    return ReferenceID(m_typeVsId, m_typeVs);
}

void TpdAviaGsmNormaDoc::SetTypeVsId(TObjectID v)
{
    SetReference(m_typeVsId, m_typeVs, v);
}

TpdTypeVS *TpdAviaGsmNormaDoc::TypeVs()
{
    return GetReference(m_typeVs, m_typeVsId);
}

// The order matters: hours are checked, lines sorted, rows saved, and only then does the base
// class close the document, whose result is returned.
bool TpdAviaGsmNormaDoc::CloseDoc()
{
    // These are still in document order during the check, so the number in the error message, i +
    // 1, counts the lines as the document lists them.
    QList<TpdAviaGsmNormaDocLine *> lines = fuelLines(this);
    // an hour that is no time of day stops the close before any row is written
    for (int i = 0; i < lines.size(); ++i)
        if (lines.at(i)->Hr() < 0 || lines.at(i)->Hr() > 23)
            throw EFWError(QStringLiteral("Строка %1: час полета %2 вне пределов от 0 до 23.")
                               .arg(i + 1)
                               .arg(lines.at(i)->Hr()));
    // Sorts by season index, then by hour, so that the next element supplies the figure that
    // follows a line's last mark. Lines equal in both keep their document order.
    std::stable_sort(lines.begin(), lines.end(), [](TpdAviaGsmNormaDocLine *a, TpdAviaGsmNormaDocLine *b) {
        const int sa = a->WS()->ValueIndex(), sb = b->WS()->ValueIndex();
        return sa != sb ? sa < sb : a->Hr() < b->Hr();
    });
    const TObjectID typeId = TypeVsId();
    std::unique_ptr<TpdAviaGsmNorma> norma(new TpdAviaGsmNorma(GetSession()));
    for (int i = 0; i < lines.size(); ++i) {
        TpdAviaGsmNormaDocLine *line = lines.at(i);
        QList<double> marks;
        for (int m = 0; m < TpdAviaGsmNormaDocLine::Marks; ++m)
            marks << line->Mark(m);
        // the last minutes run toward the next line in sort order, whatever its hour or season
        const double nextFirst = i + 1 < lines.size() ? lines.at(i + 1)->M0() : 0;
        // With marks of 100 at minute 10 and 110 at minute 15, minute 12 gets 100 + 10 * 2 / 5 =
        // 104. The 5 must agree with the spacing of the M columns. Minutes between two zero marks
        // never reach the lambda.
        ExpandNormLine(marks, nextFirst, 5, [&](int minute, double value) {
            // Hour 2, minute 12 becomes 132 minutes. Hour 0, minute 0 is skipped, so there is no
            // row for a flight time of zero.
            const int minutes = line->Hr() * 60 + minute;
            if (minutes == 0)
                return;
            // A fresh object for each minute makes Save store a separate row; reset frees the
            // preceding one. The object created before the loop is never saved.
            norma.reset(new TpdAviaGsmNorma(GetSession()));
            norma->SetLineId(line->GetID());
            norma->SetTypeVsId(typeId);
            // The time is a fraction of a day: 90 minutes give 90 / 1440 = 0.0625.
            norma->SetPolTime(TDateTime(minutes / 1440.0));
            norma->SetNormaGsm(value);
            norma->WS()->SetValueIndex(line->WS()->ValueIndex());
            norma->Save();
        });
    }
    return TpdFlowDocDatNum::CloseDoc();
}

// Undoes what closing wrote: the rows of the lines go first, then the base class opens the
// document, so that the next close does not add a second set.
void TpdAviaGsmNormaDoc::OpenDoc()
{
    TdmAviaGsmNorma *mapper = normaMapper(GetSession());
    for (TpdAviaGsmNormaDocLine *line : fuelLines(this))
        if (line->HasID())
            mapper->DeleteByLine(line->GetID());
    TpdFlowDocDatNum::OpenDoc();
}

bool TpdAviaGsmNormaDoc::ExistsForType()
{
    // The document passes its own id so that it does not count as its own duplicate.
    auto *mapper = static_cast<TdmAviaGsmNormaDoc *>(::GetDMObject(GetSession(), &TpdAviaGsmNormaDoc::staticMetaObject, false));
    return mapper->ExistsForType(TypeVsId(), GetID());
}

TdmAviaGsmNormaDoc::TdmAviaGsmNormaDoc(TDMSession *session)
    : TdmFlowDocDatNum3(session)
{
    AddField(&TpdAviaGsmNormaDoc::staticMetaObject, QStringLiteral("TypeVsId"), QStringLiteral("type_vs_id"),
             QStringLiteral("TYPE_VS"));
}

// Tells whether another document exists for the aircraft type. A null own id is replaced by 0
// because in SQL a comparison with NULL is not true, and the query would then find nothing.
bool TdmAviaGsmNormaDoc::ExistsForType(TObjectID typeId, TObjectID ownId)
{
    // a document not stored yet is compared with every stored one
    return anyRow(this,
                  QStringLiteral("select avia_gsm_norma_doc_id from avia_gsm_norma_doc where type_vs_id = :TYPE_ID"
                                 " and avia_gsm_norma_doc_id <> :OWN_ID"),
                  {{QStringLiteral("TYPE_ID"), idValue(typeId)},
                   {QStringLiteral("OWN_ID"), idValue(ownId.isNull() ? TObjectID::fromInt(0) : ownId)}});
}

// --- lines ---------------------------------------------------------------------------------------

TpdAviaGsmNormaDocLine::TpdAviaGsmNormaDocLine(TFWObject *owner)
    : TpdFlowLineDatNum(owner)
{
}

// Created on first use with the line as owner; later calls return the same object.
TPickObject *TpdAviaGsmNormaDocLine::WS()
{
    if (!m_ws)
        m_ws = NewSeasonPick(this);
    return m_ws;
}

TdmAviaGsmNormaDocLine::TdmAviaGsmNormaDocLine(TDMSession *session)
    : TdmFlowLineDatNum3(session, QStringLiteral("avia_gsm_norma_doc_id"), QStringLiteral("AVIA_GSM_NORMA_DOC"))
{
    const QMetaObject *c = &TpdAviaGsmNormaDocLine::staticMetaObject;
    AddField(c, QStringLiteral("Hr"), QStringLiteral("hr"));
    // Maps M0, M5 and so on up to M55 to the columns m0 to m55, twelve marks for the hour.
    for (int m = 0; m < 60; m += 5)
        AddField(c, QStringLiteral("M%1").arg(m), QStringLiteral("m%1").arg(m));
    // The dotted name reaches through the WS object to its ValueIndex, so the column holds the
    // season's position, not its letter.
    AddField(c, QStringLiteral("WS.ValueIndex"), QStringLiteral("w_s"));
}

// --- norm rows -----------------------------------------------------------------------------------

TpdAviaGsmNorma::TpdAviaGsmNorma(TFWObject *owner)
    : TPDObject(owner)
{
}

TpdAviaGsmNormaDocLine *TpdAviaGsmNorma::Line()
{
    return static_cast<TpdAviaGsmNormaDocLine *>(
        GetReferenceObject(&TpdAviaGsmNormaDocLine::staticMetaObject, m_line, m_lineId));
}

TObjectID TpdAviaGsmNorma::TypeVsId()
{
    return ReferenceID(m_typeVsId, m_typeVs);
}

void TpdAviaGsmNorma::SetTypeVsId(TObjectID v)
{
    SetReference(m_typeVsId, m_typeVs, v);
}

TpdTypeVS *TpdAviaGsmNorma::TypeVs()
{
    return GetReference(m_typeVs, m_typeVsId);
}

// Made on first use, like the season of a line, and from the same list of values, which lets
// CloseDoc copy the index across.
TPickObject *TpdAviaGsmNorma::WS()
{
    if (!m_ws)
        m_ws = NewSeasonPick(this);
    return m_ws;
}

TpdAviaGsmNormaList *TpdAviaGsmNormaList::CreateByLine(TFWObject *owner, TObjectID lineId)
{
    // The unique_ptr frees the list if opening or filling throws; on success release hands it to
    // the caller.
    std::unique_ptr<TpdAviaGsmNormaList> list(new TpdAviaGsmNormaList(owner));
    TdmAviaGsmNorma *mapper = normaMapper(list->Session());
    mapper->OpenByLine(lineId);
    list->Fill(&TpdAviaGsmNorma::staticMetaObject, mapper);
    return list.release();
}

TdmAviaGsmNorma::TdmAviaGsmNorma(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdAviaGsmNorma::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    // This column links a row to the line it was made from; CreateByLine and DeleteByLine both
    // select by it.
    AddField(c, QStringLiteral("LineId"), QStringLiteral("avia_gsm_norma_doc_line_id"),
             QStringLiteral("AVIA_GSM_NORMA_DOC_LINE"));
    AddField(c, QStringLiteral("TypeVsId"), QStringLiteral("type_vs_id"), QStringLiteral("TYPE_VS"));
    AddField(c, QStringLiteral("PolTime"), QStringLiteral("pol_time"));
    AddField(c, QStringLiteral("NormaGsm"), QStringLiteral("norma_gsm"));
    AddField(c, QStringLiteral("WS.ValueIndex"), QStringLiteral("w_s"));
}

// Returns the norm for an exact flight time, without interpolating, since closing has already
// written the single minutes. A row with season 0 or NULL fits any requested season. The result is
// 0 when no row matches, but a stored row can hold 0 too, at a zero mark followed by a non-zero
// one.
double TdmAviaGsmNorma::GetNorma(TObjectID typeVsId, TDateTime polTime, int season)
{
    TSQLParams params;
    AddBoundParams(params, {{QStringLiteral("TYPE_ID"), idValue(typeVsId)},
                            {QStringLiteral("POL_TIME"), QVariant::fromValue(polTime)},
                            {QStringLiteral("SEASON"), season}});
    // The lookup runs on a query of its own, held by unique_ptr so that it is freed if reading
    // throws.
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(QStringLiteral("select norma_gsm from avia_gsm_norma where type_vs_id = :TYPE_ID"
                                     " and pol_time = :POL_TIME and (w_s = :SEASON or w_s = 0 or w_s is null)"),
                      QString(), params, query.get());
    const double norma = query->Eof() ? 0 : query->FieldValue(0).toDouble();
    query->Close();
    return norma;
}

void TdmAviaGsmNorma::OpenByLine(TObjectID lineId)
{
    openWhere(this, QStringLiteral("avia_gsm_norma_doc_line_id = :LINE_ID"), {{QStringLiteral("LINE_ID"), idValue(lineId)}});
}

void TdmAviaGsmNorma::DeleteByLine(TObjectID lineId)
{
    DeleteNormRows(this, QStringLiteral("avia_gsm_norma_doc_line_id"), lineId);
}

// Shared by norm mappers through avia_norm_interpolation.h. Table and column names cannot be bound
// as SQL parameters, so they are joined into the text; lineColumn must therefore be a fixed name
// from the code. The line id is bound.
void avia::DeleteNormRows(TSQLObjectBase *mapper, const QString &lineColumn, TObjectID lineId)
{
    TSQLParams params;
    AddBoundParams(params, {{QStringLiteral("LINE_ID"), idValue(lineId)}});
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    mapper->SQLSession()->ExecSQL(
        query.get(), QStringLiteral("delete from ") + mapper->TableName() + QStringLiteral(" where ") + lineColumn
            + QStringLiteral(" = :LINE_ID"),
        &params, nullptr);
}
