// Incoming documents of the old blank model and their kinds.
#include "bso_doc_in.h"

#include "bso_nsi.h"
#include "bso_obj.h"
#include "bso_obj_sql.h"

#include <core/model/dmobject.h>
#include <refbooks/sprstd_org.h>

// Each line is a copy of one entry of Objects. The pairs in m_mirrors hold QPointers, so a line or
// entry freed elsewhere reads as null instead of dangling.
TpdBSOObjList *TpdBSODocIn::GetVisibleObjects()
{
    if (m_visibleObjects)
        return m_visibleObjects;
    const bool wasModified = GetModified();
    TpdBSOObjList *objects = GetObjects();
    auto *lines = new TpdBSOObjList(this);
    lines->SetPDClass(&TpdBSOObj::staticMetaObject);
    for (int i = 0; i < objects->Count(); ++i) {
        auto *line = static_cast<TpdBSOObj *>(lines->AddNew());
        CopyPack(line, objects->Items(i));
        m_mirrors.append(qMakePair(QPointer<TpdBSOObj>(line), QPointer<TpdBSOObj>(objects->Items(i))));
    }
    // Filling the list is loading, not editing. The lines start unmodified, and the document's own
    // flag is cleared again only if it was clear before, so pending edits are kept.
    lines->SetModified(false);
    if (!wasModified)
        SetModified(false);
    // Hooked up after the fill, otherwise the copies made above would come back through mirror.
    lines->OnItemChange = [this](QObject *, TPDObject *item, int code) { mirror(item, code); };
    m_visibleObjects = lines;
    return lines;
}

// Carries one change of a line over to its entry in Objects; the codes are 1 for added, 2 for
// changed and 3 for about to be taken out.
void TpdBSODocIn::mirror(TPDObject *item, int code)
{
    auto *line = qobject_cast<TpdBSOObj *>(item);
    if (!line || code < 1 || code > 3)
        return;
    int pair = -1;
    for (int i = 0; i < m_mirrors.size(); ++i)
        if (m_mirrors[i].first == line)
            pair = i;
    if (code == 3) {
        // takeAt removes the pair and hands over the entry to free; deleting is harmless when the
        // entry is already gone.
        if (pair >= 0)
            delete m_mirrors.takeAt(pair).second.data();
        SetModified(true);
        return;
    }
    TpdBSOObj *entry = pair >= 0 ? m_mirrors[pair].second.data() : nullptr;
    // A new line has no pair yet, and a known line may have lost its entry. Objects is searched by
    // id before an entry is added, so a stored pack does not get a second one.
    if (!entry) {
        TpdBSOObjList *objects = GetObjects();
        if (line->HasID() && objects->LocateByID(false, line->GetID()))
            entry = objects->Current();
        else
            entry = static_cast<TpdBSOObj *>(objects->AddNew());
        if (pair >= 0)
            m_mirrors[pair].second = entry;
        else
            m_mirrors.append(qMakePair(QPointer<TpdBSOObj>(line), QPointer<TpdBSOObj>(entry)));
    }
    CopyPack(entry, line);
    SetModified(true);
}

void TpdBSODocIn::syncMirrors()
{
    for (const auto &[line, entry] : std::as_const(m_mirrors))
        if (line && entry)
            CopyPack(entry, line);
}

// The pairs go before the lists they point into; the next GetVisibleObjects pairs everything anew.
void TpdBSODocIn::DropObjectLists()
{
    m_mirrors.clear();
    TpdBSODoc::DropObjectLists();
}

void TpdBSODocIn::Save()
{
    TpdBSODoc::Save();
    // The lines have their ids now: so have their entries.
    syncMirrors();
}

bool TpdBSODocIn::BindVisiblePacks(TObjectID ownOrgId)
{
    TpdBSOObjList *lines = GetVisibleObjects();
    auto *mapper = static_cast<TSQLpdBSOObj *>(::GetDMObject(GetSession(), &TpdBSOObj::staticMetaObject, false));
    const qint64 kind = DocTypeID().toInt();
    bool bound = true;
    for (int i = 0; i < lines->Count(); ++i) {
        TpdBSOObj *pack = lines->Items(i);
        // Tested before the lock and before any setter, so the refused line is left untouched.
        if (pack->BSOTypeID().isNull() || pack->KodAvia().isEmpty() || pack->StartNum() == 0 || pack->EndNum() == 0) {
            bound = false;
            break;
        }
        mapper->LockKodAvia(pack->KodAvia());
        pack->SetDocCreateID(GetID());
        pack->SetDocInId(GetID());
        pack->SetPdrID(PdrTgtID());
        pack->SetMolID(MolTgtID());
        pack->SetDatIn(DatReg());
        pack->SetDatCreate(DatReg());
        // For kind 4 or 6 the packs belong to the document's organisation; for the others they
        // belong to the own one.
        pack->SetOrgID(kind == 4 || kind == 6 ? OrgID() : ownOrgId);
        pack->Save();
    }
    // Runs after an early stop too, because the lines before it are already saved and their
    // entries must match.
    syncMirrors();
    return bound;
}

void TpdBSODocIn::ReloadObjects()
{
    DropObjectLists();
    GetVisibleObjects();
}

QString TpdBSODocIn::SrcName()
{
    // Kinds 3 to 6 have no source text.
    switch (DocType()->GetID().toInt()) {
    case 1:
        return OrgName();
    case 2:
        return PdrMolSrcText();
    default:
        return QString();
    }
}

QString TpdBSODocIn::TgtName()
{
    switch (DocType()->GetID().toInt()) {
    case 1:
    case 2:
    case 3:
    case 5:
        return PdrMolTgtText();
    case 4:
    case 6:
        return OrgName();
    default:
        return QString();
    }
}

TpdBsoDocInList *TpdBsoDocInList::CreateByPeriod(TFWObject *owner, const QString &where, TDateTime dateFrom,
                                                 TDateTime dateTo)
{
    auto *list = new TpdBsoDocInList(owner);
    list->LoadByPeriod(&TpdBSODocIn::staticMetaObject, where, dateFrom, dateTo);
    return list;
}
