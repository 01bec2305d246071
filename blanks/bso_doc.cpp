// Documents of the old blank model.
#include "bso_doc.h"

#include "bso_nsi.h"
#include "bso_obj.h"

#include <core/model/dmobject.h>
#include <flow/flow_sql.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_pd_sequences.h>
#include <refbooks/sprstd_staff.h>

#include <cmath>

// Each reference is kept as a pair, an id and an object. The getters and setters hand both members
// to the helpers, so code outside them should not read or write one half alone.
TObjectID TpdBSODoc::OrgID() { return ReferenceID(m_orgId, m_org); }
TObjectID TpdBSODoc::OrgDopID() { return ReferenceID(m_orgDopId, m_orgDop); }
TObjectID TpdBSODoc::PdrSrcID() { return ReferenceID(m_pdrSrcId, m_pdrSrc); }
TObjectID TpdBSODoc::PdrTgtID() { return ReferenceID(m_pdrTgtId, m_pdrTgt); }
TObjectID TpdBSODoc::MolSrcID() { return ReferenceID(m_molSrcId, m_molSrc); }
TObjectID TpdBSODoc::MolTgtID() { return ReferenceID(m_molTgtId, m_molTgt); }
TObjectID TpdBSODoc::CurrencyID() { return ReferenceID(m_currencyId, m_currency); }
TObjectID TpdBSODoc::DocTypeID() { return ReferenceID(m_docTypeId, m_docType); }
TObjectID TpdBSODoc::ReasonWOffID() { return ReferenceID(m_reasonId, m_reason); }
// The setters pass the object along with the id, because a new id concerns the object held for the
// old one as well.
void TpdBSODoc::SetOrgID(TObjectID v) { SetReference(m_orgId, m_org, v); }
void TpdBSODoc::SetOrgDopID(TObjectID v) { SetReference(m_orgDopId, m_orgDop, v); }
void TpdBSODoc::SetPdrSrcID(TObjectID v) { SetReference(m_pdrSrcId, m_pdrSrc, v); }
void TpdBSODoc::SetPdrTgtID(TObjectID v) { SetReference(m_pdrTgtId, m_pdrTgt, v); }
void TpdBSODoc::SetMolSrcID(TObjectID v) { SetReference(m_molSrcId, m_molSrc, v); }
void TpdBSODoc::SetMolTgtID(TObjectID v) { SetReference(m_molTgtId, m_molTgt, v); }
void TpdBSODoc::SetCurrencyID(TObjectID v) { SetReference(m_currencyId, m_currency, v); }
void TpdBSODoc::SetDocTypeID(TObjectID v) { SetReference(m_docTypeId, m_docType, v); }
void TpdBSODoc::SetReasonWOffID(TObjectID v) { SetReference(m_reasonId, m_reason, v); }

TpdOrg *TpdBSODoc::Org() { return GetReference(m_org, m_orgId); }
QString TpdBSODoc::OrgName() { return Org()->Name(); }
TpdOrg *TpdBSODoc::OrgDop() { return GetReference(m_orgDop, m_orgDopId); }
TpdPdr *TpdBSODoc::PdrSrc() { return GetReference(m_pdrSrc, m_pdrSrcId); }
QString TpdBSODoc::PdrSrcName() { return PdrSrc()->Name(); }
TpdPdr *TpdBSODoc::PdrTgt() { return GetReference(m_pdrTgt, m_pdrTgtId); }
QString TpdBSODoc::PdrTgtName() { return PdrTgt()->Name(); }
TpdMol *TpdBSODoc::MolSrc() { return GetReference(m_molSrc, m_molSrcId); }
QString TpdBSODoc::MolSrcName() { return MolSrc()->GetName(); }
TpdMol *TpdBSODoc::MolTgt() { return GetReference(m_molTgt, m_molTgtId); }
QString TpdBSODoc::MolTgtName() { return MolTgt()->GetName(); }
TpdCurrency *TpdBSODoc::Currency() { return GetReference(m_currency, m_currencyId); }
QString TpdBSODoc::CurrencyKod() { return Currency()->Kod(); }
TpdBsoDocType *TpdBSODoc::DocType() { return GetReference(m_docType, m_docTypeId); }
QString TpdBSODoc::DocTypeName() { return DocType()->Name(); }
TpdReasonWOff *TpdBSODoc::ReasonWOff() { return GetReference(m_reason, m_reasonId); }

// Once GetVisibleObjects has created its list, the total is taken from that list; until then it is
// the value loaded from the row. The four sums below switch at the same moment, so count and sums
// come from one source.
int TpdBSODoc::PCount()
{
    return m_visibleObjects ? m_visibleObjects->GetTotalPCount() : m_pcount;
}

double TpdBSODoc::PSumCur()
{
    return m_visibleObjects ? m_visibleObjects->GetTotalPSumCur() : m_psumCur;
}

double TpdBSODoc::PSumNde()
{
    return m_visibleObjects ? m_visibleObjects->GetTotalPSumNde() : m_psumNde;
}

double TpdBSODoc::PSumNdsCur()
{
    return m_visibleObjects ? m_visibleObjects->GetTotalPSumNdsCur() : m_psumNdsCur;
}

double TpdBSODoc::PSumNdsNde()
{
    return m_visibleObjects ? m_visibleObjects->GetTotalPSumNdsNde() : m_psumNdsNde;
}

// Builds "organisation unit(person)" and leaves out parts whose id is null: A, B and C give "A
// B(C)", without the unit "A (C)", and the person alone gives "(C)". pdr and mol may be null
// pointers when their ids are null, as they are used only behind the id checks.
QString TpdBSODoc::nameOf(TpdPdr *pdr, TObjectID pdrId, TpdMol *mol, TObjectID molId)
{
    QString text;
    if (!OrgID().isNull() && !OrgName().isEmpty())
        text = OrgName() + QLatin1Char(' ');
    if (!pdrId.isNull())
        text += pdr->Name();
    if (!molId.isNull())
        text += QLatin1Char('(') + mol->GetName() + QLatin1Char(')');
    return text;
}

// The source side of the document. An object is requested only when its id is set, and nameOf
// tests the same id, so the null pointers passed here are not dereferenced.
QString TpdBSODoc::NameIn()
{
    const TObjectID pdr = PdrSrcID();
    const TObjectID mol = MolSrcID();
    return nameOf(pdr.isNull() ? nullptr : PdrSrc(), pdr, mol.isNull() ? nullptr : MolSrc(), mol);
}

// The target side, built the same way; the organisation part is the same as in NameIn.
QString TpdBSODoc::NameOut()
{
    const TObjectID pdr = PdrTgtID();
    const TObjectID mol = MolTgtID();
    return nameOf(pdr.isNull() ? nullptr : PdrTgt(), pdr, mol.isNull() ? nullptr : MolTgt(), mol);
}

// Loads the packs by the document id on first use and keeps the list until DropObjectLists. Later
// calls return the same list with the changes made to it.
TpdBSOObjList *TpdBSODoc::GetObjects()
{
    if (!m_objects)
        m_objects = TpdBSOObjList::CreateByDoc(this, GetID());
    return m_objects;
}

TpdBSOObjList *TpdBSODoc::GetVisibleObjects()
{
    if (!m_visibleObjects) {
        // Called for its effect: the packs are loaded before the visible list exists, because from
        // then on the totals are read from that list.
        GetObjects();
        m_visibleObjects = new TpdBSOObjList(this);
    }
    return m_visibleObjects;
}

// Takes over the pack. When the list already holds one with the same id, its fields are copied
// into that entry and the passed object is deleted, so the caller must not use its pointer
// afterwards; pointers to the entry stay valid.
void TpdBSODoc::AdoptObject(TpdBSOObj *pack)
{
    TpdBSOObjList *objects = GetObjects();
    // A pack without an id cannot match an entry and counts as new. LocateByID also moves the
    // current position, which Current reads on the next line.
    if (pack->HasID() && objects->LocateByID(false, pack->GetID())) {
        TpdBSOObj *entry = objects->Current();
        CopyPack(entry, pack);
        delete pack;
        // The second argument tells the kind of change: 1 for an added pack, 2 for an updated one,
        // 3 for one about to be removed.
        ObjectsChanged(entry, 2);
        return;
    }
    AdoptNewObject(pack);
}

// Hands the pack to the list by making the list its parent. Ids are not compared here, so a pack
// that may already be listed has to go through AdoptObject.
void TpdBSODoc::AdoptNewObject(TpdBSOObj *pack)
{
    pack->SetParent(GetObjects());
    ObjectsChanged(pack, 1);
}

// Does nothing when the packs were not loaded or the id is not among them; it does not load the
// list just to remove from it.
void TpdBSODoc::DropObject(TObjectID id)
{
    if (!m_objects || !m_objects->LocateByID(false, id))
        return;
    TpdBSOObj *entry = m_objects->Current();
    // Reported before the deletion, while the entry can still be read.
    ObjectsChanged(entry, 3);
    delete entry;
}

// Copies through the source's own mapper. The modified mark is cleared afterwards, so the copying
// alone does not leave the target marked as changed.
void TpdBSODoc::CopyPack(TpdBSOObj *target, TpdBSOObj *source)
{
    source->GetDMObject()->CopyObject(target, source, source->metaObject());
    target->SetModified(false);
}

QString TpdBSODoc::PdrMolSrcText()
{
    return PdrSrcName() + QLatin1Char('(') + MolSrcName() + QLatin1Char(')');
}

QString TpdBSODoc::PdrMolTgtText()
{
    return PdrTgtName() + QLatin1Char('(') + MolTgtName() + QLatin1Char(')');
}

// Both pointers are reset, so the next GetObjects reads the packs again and the totals return to
// the values held in the document.
void TpdBSODoc::DropObjectLists()
{
    delete m_visibleObjects;
    m_visibleObjects = nullptr;
    delete m_objects;
    m_objects = nullptr;
}

// Advances the sequence of the document type by 1, so every call uses up a number. UpdateNumerator
// is the way to give one back.
int TpdBSODoc::NextNumReg()
{
    return int(GetSession()->GetGeneratorValue(DocType()->SequencesName(), 1).toInt());
}

QString TpdBSODoc::GetExportDescription()
{
    return DocTypeName() + QStringLiteral(" номер ") + QString::number(m_numReg) + QStringLiteral(" от ")
        + ConstDateText(m_datReg);
}

// Offers the document's number back to its sequence. A number of 0 means none was given, and a
// type without a sequence has nowhere to return it.
void TpdBSODoc::UpdateNumerator()
{
    const QString name = DocType()->SequencesName();
    if (m_numReg != 0 && !name.isEmpty())
        GetSession()->ReturnGeneratorValue(name, 1, TObjectID::fromInt(m_numReg));
}

bool TpdBSODoc::CanOpen()
{
    // Kinds -5 and -6 are refused with a message; every other kind is left to the rule of the base
    // class.
    const qint64 kind = DocTypeID().toInt();
    if (kind == -5 || kind == -6) {
        ShowInfo(QStringLiteral("Документ создан автоматически и не может быть открыт."));
        return false;
    }
    return TpdFlowDoc::CanOpen();
}

// Undoes the document: packs split from a parent give it back its open state, then the packs and
// the document itself are deleted.
void TpdBSODoc::Delete()
{
    TpdBSOObjList *packs = GetObjects();
    for (int i = 0; i < packs->Count(); ++i) {
        TpdBSOObj *pack = packs->Items(i);
        // A pack without a parent was not split from another, so there is nothing to restore.
        if (pack->ParentID().isNull())
            continue;
        TpdBSOObj *parent = pack->Parent();
        // Clearing the outgoing document and date makes the parent held again. If several packs
        // share a parent, it is saved once for each with the same result.
        parent->SetRange(QString());
        parent->SetDocOutID(TObjectID());
        parent->SetDatOut(TDateTime());
        parent->Save();
    }
    // Comes after the loop, which needs the packs to reach their parents, and before the document
    // the packs belong to is deleted.
    packs->DeleteAllAndSave();
    TpdFlowDoc::Delete();
}

void TpdBSODoc::InitDocKind()
{
    // Stored directly: a new document is not modified by its kind alone.
    m_docTypeId = TObjectID::fromInt(GetDocKind());
}

void TpdBSODocList::LoadByPeriod(TPDClass itemClass, const QString &where, TDateTime dateFrom, TDateTime dateTo)
{
    // The cast relies on itemClass being registered with a mapper derived from TSQLpdBSODoc, as
    // the document classes of the old model are.
    auto *mapper = static_cast<TSQLpdBSODoc *>(GetDMObject(Session(), itemClass, false));
    mapper->OpenByPeriod(where, dateFrom, dateTo);
    Fill(itemClass, mapper);
}

// --- the mapper ---------------------------------------------------------------------------------

QString TSQLpdBSODoc::selectText() const
{
    // KindCondition is appended as it stands, so it has to bring its own leading space and
    // "where". When it is blank, OpenByPeriod and NumberUniqueSQL add the "where" themselves.
    return QStringLiteral("SELECT * FROM bso_doc") + KindCondition();
}

// Mirrors SaveFields column by column; a new column has to be added to both, or it is lost on the
// next save or never read.
void TSQLpdBSODoc::LoadFields(TPDObject *object)
{
    TSQLpdFlowDoc::LoadFields(object);
    auto *doc = static_cast<TpdBSODoc *>(object);
    doc->SetNumIn(GetString(QStringLiteral("num_in")));
    doc->SetDatIn(GetDateTime(QStringLiteral("dat_in")));
    doc->SetNumReg(GetInteger(QStringLiteral("num_reg")));
    doc->SetDatReg(GetDateTime(QStringLiteral("dat_reg")));
    doc->SetOrgID(GetObjectID(QStringLiteral("org_id")));
    doc->SetOrgDopID(GetObjectID(QStringLiteral("org_dop_id")));
    doc->SetPdrSrcID(GetObjectID(QStringLiteral("pdr_src_id")));
    doc->SetPdrTgtID(GetObjectID(QStringLiteral("pdr_tgt_id")));
    doc->SetMolSrcID(GetObjectID(QStringLiteral("mol_src_id")));
    doc->SetMolTgtID(GetObjectID(QStringLiteral("mol_tgt_id")));
    doc->SetPCount(GetInteger(QStringLiteral("pcount")));
    doc->SetPSumCur(GetFloat(QStringLiteral("psum_cur")));
    doc->SetPSumNde(GetFloat(QStringLiteral("psum_nde")));
    doc->SetPSumNdsCur(GetFloat(QStringLiteral("psum_nds_cur")));
    doc->SetPSumNdsNde(GetFloat(QStringLiteral("psum_nds_nde")));
    doc->SetCurrencyID(GetObjectID(QStringLiteral("currency_id")));
    doc->SetKurs(GetFloat(QStringLiteral("kurs")));
    doc->SetDocTypeID(GetObjectID(QStringLiteral("doc_type_id")));
    doc->SetChangeTimeRaw(GetDateTime(QStringLiteral("changetime")));
    doc->SetReasonWOffID(GetObjectID(QStringLiteral("reason_woff_id")));
    doc->SetOwnerRaw(GetString(QStringLiteral("owner")));
}

void TSQLpdBSODoc::SaveFields(TPDObject *object)
{
    TSQLpdFlowDoc::SaveFields(object);
    auto *doc = static_cast<TpdBSODoc *>(object);
    SetString(QStringLiteral("num_in"), doc->NumIn());
    SetDateTime(QStringLiteral("dat_in"), doc->DatIn());
    SetInteger(QStringLiteral("num_reg"), doc->NumReg());
    SetDateTime(QStringLiteral("dat_reg"), doc->DatReg());
    SetObjectID(QStringLiteral("org_id"), doc->OrgID());
    SetObjectID(QStringLiteral("org_dop_id"), doc->OrgDopID());
    SetObjectID(QStringLiteral("pdr_src_id"), doc->PdrSrcID());
    SetObjectID(QStringLiteral("pdr_tgt_id"), doc->PdrTgtID());
    SetObjectID(QStringLiteral("mol_src_id"), doc->MolSrcID());
    SetObjectID(QStringLiteral("mol_tgt_id"), doc->MolTgtID());
    // The count and the sums go through the getters, so a document whose visible list exists
    // stores the totals of that list, not the loaded ones.
    SetInteger(QStringLiteral("pcount"), doc->PCount());
    SetFloat(QStringLiteral("psum_cur"), doc->PSumCur());
    SetFloat(QStringLiteral("psum_nde"), doc->PSumNde());
    SetFloat(QStringLiteral("psum_nds_cur"), doc->PSumNdsCur());
    SetFloat(QStringLiteral("psum_nds_nde"), doc->PSumNdsNde());
    SetObjectID(QStringLiteral("currency_id"), doc->CurrencyID());
    SetFloat(QStringLiteral("kurs"), doc->Kurs());
    SetObjectID(QStringLiteral("doc_type_id"), doc->DocTypeID());
    SetDateTime(QStringLiteral("changetime"), doc->ChangeTime());
    SetObjectID(QStringLiteral("reason_woff_id"), doc->ReasonWOffID());
    SetString(QStringLiteral("owner"), doc->Owner());
}

void TSQLpdBSODoc::PrepareReferences()
{
    // Ends a call that comes back here while the three mappers are being obtained, which would
    // otherwise recurse.
    if (m_preparing)
        return;
    m_preparing = true;
    for (const QMetaObject *cls : {&TpdOrg::staticMetaObject, &TpdPdr::staticMetaObject, &TpdMol::staticMetaObject})
        GetDMObject(Session(), cls, true);
    m_preparing = false;
}

// Opens the documents registered from the day of dateFrom to the day of dateTo, both included. A
// date of 0 or less leaves that side open.
void TSQLpdBSODoc::OpenByPeriod(const QString &where, TDateTime dateFrom, TDateTime dateTo)
{
    TSQLParams params;
    // Gives the conditions below a "where" to follow, as each of them begins with "and".
    QString sql = selectText() + (KindCondition().trimmed().isEmpty() ? QStringLiteral(" where 0=0") : QString());
    if (dateFrom.value > 0) {
        BindDateTime(params, QStringLiteral("DAT_FROM"), TDateTime(std::floor(dateFrom.value)));
        sql += QStringLiteral(" and dat_reg >= :DAT_FROM");
    }
    if (dateTo.value > 0) {
        // The bound is the start of the next day and is exclusive, so times within the last day
        // still count: 100.6 becomes < 101, while 100.6 as dateFrom becomes >= 100.
        BindDateTime(params, QStringLiteral("DAT_TO_NEXT"), TDateTime(std::floor(dateTo.value) + 1));
        sql += QStringLiteral(" and dat_reg < :DAT_TO_NEXT");
    }
    // The brackets keep an "or" inside the caller's condition from bypassing the kind and the
    // dates.
    if (!where.trimmed().isEmpty())
        sql += QStringLiteral(" and (") + where + QLatin1Char(')');
    OpenSQLWithParams(sql, QString(), params);
}

// Selects other documents with the same number under the same numerator, so a returned row means
// the number is taken. The caller binds NUMERATOR_ID and DOC_ID, DAT_BEG and DAT_END only with
// withPeriod, and either NUM_TEXT or NUM_VALUE. Excluding DOC_ID keeps a stored document from
// clashing with itself.
QString TSQLpdBSODoc::NumberUniqueSQL(bool asText, bool withPeriod) const
{
    const QString kind = KindCondition();
    QString sql = selectText() + (kind.trimmed().isEmpty() ? QStringLiteral(" where ") : QStringLiteral(" and "))
        + QStringLiteral("flow_process_in_id in (select p.id from flow_process_in p where p.sequences_id = "
                         ":NUMERATOR_ID) and doc_id <> :DOC_ID");
    // Unlike the period in OpenByPeriod, both ends are included exactly as bound, so a time after
    // DAT_END on the same day falls outside.
    if (withPeriod)
        sql += QStringLiteral(" and dat_reg between :DAT_BEG and :DAT_END");
    // As text the number must match digit for digit: 12 is found by "12" but not by "012".
    sql += asText ? QStringLiteral(" and cast(num_reg as varchar(60)) = :NUM_TEXT")
                  : QStringLiteral(" and num_reg = :NUM_VALUE");
    return sql;
}
