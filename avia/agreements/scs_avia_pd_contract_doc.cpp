// Agency agreements.
#include "scs_avia_pd_contract_doc.h"

#include "scs_avia_pd_invoice_doc.h"

#include <finance/model/fin_bound.h>
#include <finance/model/fin_contract.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_org.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>

#include <memory>

namespace {

// Ties agency agreements to their finance contracts and runs the queries on the agreement table.
// Closing an agreement creates a head contract with an enclosure when it has none, and ContractId
// then holds the enclosure, from which the head is reached as its parent. Deleting walks the same
// chain, after checking that no invoices refer to the agreement. The static finders and the number
// check go through the mapper returned here: a query is opened on it first, and the rows are then
// fetched into agreement objects.
TdmScsAviaContractDoc *agreementMapper(TDMSession *session)
{
    return static_cast<TdmScsAviaContractDoc *>(GetDMObject(session, &TpdScsAviaContractDoc::staticMetaObject, false));
}

QVariant agreementIdValue(TObjectID id)
{
    return QVariant::fromValue(id);
}

} // namespace

// The order of the two words is part of the data: the index is stored in type_report, and the
// schedule takes 0 as monthly and other values as ten-day periods. New kinds belong at the end.
TpdScsAviaContractDoc::TpdScsAviaContractDoc(TFWObject *owner)
    : TpdFlowDocCur(owner)
    , m_typeReport(new TPickObject(this, {QStringLiteral("месячный"), QStringLiteral("декадный")}))
{
    SetCourse(0);
}

void TpdScsAviaContractDoc::SetOrgId(TObjectID v)
{
    SetReference(m_orgId, m_org, v);
}

TpdOrg *TpdScsAviaContractDoc::Org()
{
    return GetReference(m_org, m_orgId);
}

void TpdScsAviaContractDoc::SetContractId(TObjectID v)
{
    SetReference(m_contractId, m_contract, v);
}

TpdContract *TpdScsAviaContractDoc::Contract()
{
    return GetReference(m_contract, m_contractId);
}

int TpdScsAviaContractDoc::TypeReportInt() const
{
    return m_typeReport->ValueIndex();
}

void TpdScsAviaContractDoc::SetTypeReportInt(int v)
{
    // The index lives in the pick object and not in a field of the agreement, so the modified mark
    // has to be set by hand. An equal value leaves the agreement unmodified.
    if (m_typeReport->ValueIndex() == v)
        return;
    m_typeReport->SetValueIndex(v);
    SetModified(true);
}

QString TpdScsAviaContractDoc::NumText() const
{
    // Up to 15 significant digits are written without trailing zeros: 12 gives "12" and 12.5 gives
    // "12.5".
    return QString::number(Num(), 'g', 15);
}

bool TpdScsAviaContractDoc::CloseDoc()
{
    TDMSession *session = GetSession();
    const QString buyer = QStringLiteral("Покупатель");
    // An empty contract id marks the first close. On later closes this block is skipped, so the
    // head keeps the values it got here and just the enclosure is updated.
    if (ContractId().isNull()) {
        std::unique_ptr<TpdContract> head(new TpdContract(session));
        head->SetTypeZap(1);
        head->SetNumContract(NumText());
        head->SetDat(Dat());
        head->SetNum(TpdContract::NextFolderNumber(session));
        head->SetName(FlowProcessName());
        head->SetOrgKontrID(OrgId());
        head->SetDatEnd(DatEnd());
        head->SetDatBeg(DatBeg());
        head->SetFormulaOrg(buyer);
        // The head is saved before the enclosure is built, because the enclosure needs the head's
        // id as its parent.
        head->SaveKeepModified();

        std::unique_ptr<TpdContract> enclosure(new TpdContract(session));
        enclosure->SetParentId(head->GetID());
        enclosure->SetTypeZap(0);
        enclosure->InitNew();
        enclosure->SetName(FlowProcessName());
        enclosure->SetFormulaOrg(buyer);
        enclosure->Save();
        SetContractId(enclosure->GetID());
    }
    // Runs on the first close too: the enclosure made above is loaded again by its id and gets the
    // number, dates, organisation, currency and remark, which the block above did not give it.
    std::unique_ptr<TpdContract> enclosure(new TpdContract(session));
    enclosure->Load(ContractId());
    enclosure->SetNumContract(NumText());
    enclosure->SetDat(Dat());
    enclosure->SetOrgKontrID(OrgId());
    enclosure->SetDatEnd(DatEnd());
    enclosure->SetDatBeg(DatBeg());
    enclosure->SetCurrencyID(CurrencyId());
    enclosure->SetRem(Info());
    enclosure->Save();
    // Writes the agreement with its contract id before the base close runs.
    SaveKeepModified();
    return TpdFlowDocCur::CloseDoc();
}

void TpdScsAviaContractDoc::Delete()
{
    TDMSession *session = GetSession();
    // An agreement without an id has no row that invoices could refer to, so the search is
    // skipped. The error names the first invoice found.
    if (HasID()) {
        std::unique_ptr<TpdScsAviaInvoiceDocList> invoices(TpdScsAviaInvoiceDocList::CreateByContract(session, GetID()));
        if (invoices->Count() > 0)
            throw EFWError(QStringLiteral("Данное агентское соглашение подвязано к %1.")
                               .arg(invoices->GetItem(0)->FlowProcessName())
                           + QStringLiteral("Удаление не возможно."));
    }
    // The agreement refers to its finance contract: its own row goes first.
    const TObjectID contractId = ContractId();
    TpdFlowDocCur::Delete();
    if (!contractId.isNull()) {
        std::unique_ptr<TpdContract> enclosure(new TpdContract(session));
        enclosure->Load(contractId);
        // The parent id is read while the enclosure still exists, since it is the only way from
        // the agreement to the head. The enclosure is then deleted before the head it refers to.
        const TObjectID headId = enclosure->ParentId();
        enclosure->Delete();
        if (!headId.isNull()) {
            std::unique_ptr<TpdContract> head(new TpdContract(session));
            head->Load(headId);
            head->Delete();
        }
        // The object outlives its row, so it must not keep the id of a deleted contract.
        SetContractId(TObjectID());
    }
}

TpdScsAviaContractDoc *TpdScsAviaContractDoc::CreateByContractId(TDMSession *session, TObjectID contractId)
{
    // The result is never null: an empty id or a contract without an agreement gives a blank one,
    // whose DayReport is 0. SetDatEnd of the schedule row relies on this and reads the result
    // unchecked.
    std::unique_ptr<TpdScsAviaContractDoc> doc(new TpdScsAviaContractDoc(session));
    if (contractId.isNull())
        return doc.release();
    TdmScsAviaContractDoc *mapper = agreementMapper(session);
    mapper->OpenByContract(contractId);
    // When no row is fetched the object is replaced by a new one, so the caller gets clean
    // defaults.
    if (!mapper->FetchNext(doc.get()))
        doc.reset(new TpdScsAviaContractDoc(session));
    return doc.release();
}

void TpdScsAviaContractDoc::CheckNumUnique(TpdScsAviaContractDoc *doc)
{
    // The agreement's own id is left out of the search, so saving it again under its number
    // passes. The number is compared across the whole table, whatever the organisation or year.
    if (agreementMapper(doc->GetSession())->ExistsNum(doc->Num(), doc->GetID()))
        throw EFWError(QStringLiteral("Номер документа должен быть уникален"));
}

TpdScsAviaContractDocList::TpdScsAviaContractDocList(TFWObject *owner)
    : TpdFlowDocCurList(owner)
{
    SetPDClass(&TpdScsAviaContractDoc::staticMetaObject);
}

TpdScsAviaContractDocList *TpdScsAviaContractDocList::CreateByOrg(TFWObject *owner, TObjectID orgId)
{
    auto *list = new TpdScsAviaContractDocList(owner);
    TdmScsAviaContractDoc *mapper = agreementMapper(list->Session());
    mapper->OpenByOrg(orgId);
    list->Fill(&TpdScsAviaContractDoc::staticMetaObject, mapper);
    return list;
}

// ---- mapper

namespace {

TFlowDocColumns agreementColumns()
{
    TFlowDocColumns c;
    // Leaves the course column out of the mapping, in step with UsesCourse() returning false.
    c.course = false;
    return c;
}

} // namespace

TdmScsAviaContractDoc::TdmScsAviaContractDoc(TDMSession *session)
    : TdmFlowDocCur3(session, agreementColumns())
{
    const QMetaObject *c = &TpdScsAviaContractDoc::staticMetaObject;
    AddField(c, QStringLiteral("OrgId"), QStringLiteral("org_id"), QStringLiteral("ORG"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 250);
    AddField(c, QStringLiteral("ContractId"), QStringLiteral("contract_id"), QStringLiteral("FIN_CONTRACT"));
    AddField(c, QStringLiteral("TypeReportInt"), QStringLiteral("type_report"));
    AddField(c, QStringLiteral("DatBeg"), QStringLiteral("dat_beg"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("OplDay"), QStringLiteral("opl_day"));
    AddField(c, QStringLiteral("Fine"), QStringLiteral("Fine"));
    AddField(c, QStringLiteral("FineMax"), QStringLiteral("fine_max"));
    AddField(c, QStringLiteral("DayReport"), QStringLiteral("day_report"));
}

bool TdmScsAviaContractDoc::ExistsNum(double num, TObjectID ownId)
{
    return ExistsBound(this,
                       QStringLiteral("select first 1 1 from scs_contract_doc where num = :NUM_VALUE"
                                      " and scs_contract_doc_id <> :OWN_ID"),
                       {{QStringLiteral("NUM_VALUE"), num}, {QStringLiteral("OWN_ID"), agreementIdValue(ownId)}});
}

void TdmScsAviaContractDoc::OpenByContract(TObjectID contractId)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("contract_id = :CONTRACT_ID")),
              {{QStringLiteral("CONTRACT_ID"), agreementIdValue(contractId)}});
}

bool TdmScsAviaContractDoc::HasSchedule(TObjectID contractId)
{
    // Expects the id of the finance contract, as kept in ContractId, and not the id of the
    // agreement.
    return ExistsBound(this, QStringLiteral("select first 1 1 from scs_diagram_report a where a.CONTRACT_ID = :CONTRACT_ID"),
                       {{QStringLiteral("CONTRACT_ID"), agreementIdValue(contractId)}});
}

void TdmScsAviaContractDoc::OpenByOrg(TObjectID orgId)
{
    if (orgId.isNull())
        OpenBound(this, SelectSQL(), {});
    else
        OpenBound(this, SelectWhere(this, QStringLiteral("org_id = :ORG_ID")),
                  {{QStringLiteral("ORG_ID"), agreementIdValue(orgId)}});
}

void TdmScsAviaContractDoc::OpenByOrgValidAt(TObjectID orgId, TDateTime date)
{
    // The end date itself still counts as valid. The beginning is not compared, so agreements that
    // start after the date are included, and an empty organisation does not widen the search as it
    // does in OpenByOrg.
    OpenBound(this, SelectWhere(this, QStringLiteral("org_id = :ORG_ID and dat_end >= :VALID_AT")),
              {{QStringLiteral("ORG_ID"), agreementIdValue(orgId)}, {QStringLiteral("VALID_AT"), QVariant::fromValue(date)}});
}

void TdmScsAviaContractDoc::OpenByPeriodWhere(const QString &where)
{
    // A bound counts as set when it lies after 30.12.1899 (the no-date value does not).
    const TDateTime start = GetDateWPeriodBegin(Session());
    const TDateTime end = GetDateWPeriodEnd(Session());
    const bool hasStart = start.value > 0;
    const bool hasEnd = end.value > 0;
    TBoundValues values;
    // The brackets keep an "or" inside the caller's text from escaping the period condition added
    // below. With no text, "0 = 0" gives that condition something to be joined to.
    QString condition = where.trimmed().isEmpty() ? QStringLiteral("0 = 0") : QStringLiteral("(") + where + QStringLiteral(")");
    if (hasStart || hasEnd) {
        QStringList halves;
        // For a period from 01.03 to 31.03, a term from 15.02 to 10.03 matches by its end, while a
        // term from 01.01 to 31.12 matches by neither date. With one bound set, both columns are
        // compared with that bound alone.
        for (const QString column : {QStringLiteral("Dat_Beg"), QStringLiteral("Dat_End")}) {
            QStringList bounds;
            if (hasStart)
                bounds << column + QStringLiteral(" >= :PERIOD_START");
            if (hasEnd)
                bounds << column + QStringLiteral(" <= :PERIOD_END");
            halves << QStringLiteral("(") + bounds.join(QStringLiteral(" and ")) + QStringLiteral(")");
        }
        condition += QStringLiteral(" and (") + halves.join(QStringLiteral(" or ")) + QStringLiteral(")");
        // Values are added under the same flags as their placeholders, so the names in the text
        // and in the list agree. Each name stands in the text twice, once per column, but is bound
        // once.
        if (hasStart)
            values.append({QStringLiteral("PERIOD_START"), QVariant::fromValue(start)});
        if (hasEnd)
            values.append({QStringLiteral("PERIOD_END"), QVariant::fromValue(end)});
    }
    OpenBound(this, SelectWhere(this, condition), values);
}

TObjectID TpdScsAviaContractDoc::OrgId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_orgId), m_org);
}

TObjectID TpdScsAviaContractDoc::ContractId() const
{
    return ReferenceID(const_cast<TObjectID &>(m_contractId), m_contract);
}
