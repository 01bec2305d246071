// Outgoing documents of the old blank model and their kinds.
#include "bso_doc_out.h"

#include "bso_obj.h"

#include <core/model/dmobject.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <flow/flow_sql.h>
#include <refbooks/sprstd_org.h>

#include <memory>

namespace {

// An issued child: created by the document that brought it to its holder.
bool isIssuedChild(TpdBSOObj *pack)
{
    // IssueRanges sets DocInId to the issuing document only on the issued pieces, so the
    // comparison leaves out the remainders; HasID leaves out packs that have no id yet.
    return pack->HasID() && pack->DocCreateID() == pack->DocInId();
}

} // namespace

TpdBSOObjList *TpdBSODocOut::GetObjects()
{
    // The hook is set once, right after the base class builds the list; from then on changes of
    // packs in Objects arrive in ObjectsChanged.
    if (!m_objects) {
        TpdBSODoc::GetObjects();
        m_objects->OnItemChange = [this](QObject *, TPDObject *item, int code) {
            if (auto *pack = qobject_cast<TpdBSOObj *>(item))
                ObjectsChanged(pack, code);
        };
    }
    return m_objects;
}

TpdBSOObjList *TpdBSODocOut::GetVisibleObjects()
{
    if (m_visibleObjects)
        return m_visibleObjects;
    // Filling the lines must not make an untouched document look edited: the flag is read before
    // the build and cleared after it only if it was clear before.
    const bool wasModified = GetModified();
    TpdBSOObjList *objects = GetObjects();
    auto *lines = new TpdBSOObjList(this);
    lines->SetPDClass(&TpdBSOObj::staticMetaObject);
    for (int i = 0; i < objects->Count(); ++i)
        if (isIssuedChild(objects->Items(i)))
            CopyPack(static_cast<TpdBSOObj *>(lines->AddNew()), objects->Items(i));
    lines->SetModified(false);
    if (!wasModified)
        SetModified(false);
    // Stored only once it is full: until then ObjectsChanged finds no lines and returns, so
    // nothing is mirrored twice during the build.
    m_visibleObjects = lines;
    return lines;
}

void TpdBSODocOut::ObjectsChanged(TpdBSOObj *pack, int code)
{
    // Without lines there is nothing to update; GetVisibleObjects later copies the whole state of
    // Objects.
    if (!m_visibleObjects || !isIssuedChild(pack))
        return;
    // A successful search also makes the found line Current, which the branches below rely on.
    const bool shown = m_visibleObjects->LocateByID(false, pack->GetID());
    if (code == 3) {
        if (shown)
            delete m_visibleObjects->Current();
    } else if (code == 1 || code == 2) {
        // Codes 1 and 2 are handled alike, so a changed pack that only now counts as an issued
        // child gets a new line.
        CopyPack(shown ? m_visibleObjects->Current() : static_cast<TpdBSOObj *>(m_visibleObjects->AddNew()), pack);
    } else {
        return;
    }
    SetModified(true);
}

void TpdBSODocOut::BindVisiblePacks(TObjectID ownOrgId)
{
    const qint64 kind = DocTypeID().toInt();
    if (kind == -2 || kind == -3 || kind == -4)
        return;
    TpdBSOObjList *objects = GetObjects();
    TpdBSOObjList *lines = GetVisibleObjects();
    for (int i = 0; i < lines->Count(); ++i) {
        TpdBSOObj *line = lines->Items(i);
        // The entry of Objects is the one written; the line follows it.
        TpdBSOObj *pack = objects->LocateByID(false, line->GetID()) ? objects->Current() : line;
        pack->SetOrgID(ownOrgId);
        pack->Save();
        if (pack != line)
            CopyPack(line, pack);
    }
}

QString TpdBSODocOut::SrcName()
{
    switch (DocTypeID().toInt()) {
    case -1:
    case -2:
    case -3:
    case -5:
        return PdrMolSrcText();
    case -4:
    case -6:
    case -8:
        return OrgName();
    default:
        return QString();
    }
}

QString TpdBSODocOut::TgtName()
{
    // The write-off kinds -3 to -7 have no target and fall through to the empty text.
    switch (DocTypeID().toInt()) {
    case -1:
    case -8: {
        const QString target = PdrMolTgtText();
        return target == u"()" ? OrgDop()->Name() : target;
    }
    case -2:
        return OrgName();
    default:
        return QString();
    }
}

TpdBsoDocOutList *TpdBsoDocOutList::CreateByPeriod(TFWObject *owner, const QString &where, TDateTime dateFrom,
                                                   TDateTime dateTo)
{
    auto *list = new TpdBsoDocOutList(owner);
    list->LoadByPeriod(&TpdBSODocOut::staticMetaObject, where, dateFrom, dateTo);
    return list;
}

bool TSQLpdBSODocOut::NumRegExists(int numReg, TObjectID docId)
{
    TSQLParams params;
    BindFloat(params, QStringLiteral("DOC_ID"), docId.toDouble());
    BindFloat(params, QStringLiteral("NUM_REG"), numReg);
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    // The added text starts with "and", so it needs the where clause that KindCondition supplies;
    // the document's own id is excluded, or its own number would count as taken.
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" and doc_id <> :DOC_ID and num_reg = :NUM_REG"), QString(), params,
                      query.get());
    const bool found = !query->Eof();
    query->Close();
    return found;
}
