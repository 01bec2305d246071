// Primary documents, their lines and the book of operation types.
#include "fin_primary_doc.h"

#include "fin_balance.h"
#include "fin_code_refs.h"
#include "fin_fields.h"
#include "fin_contract.h"
#include "fin_pd_analytics.h"
#include "fin_pd_article.h"
#include "fin_pd_balance_article.h"
#include "fin_sql.h"

#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_type.h>
#include <refbooks/sprstd_bound.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/sql/sql_object.h>

#include <exception>
#include <memory>

namespace {


// Up to 15 significant digits with no trailing zeros: 125.0 gives "125" and 12.5 gives "12.5".
// Numbers in messages, export texts and the operation type key all go through here, so they look
// alike.
QString primaryNumberText(double v)
{
    return QString::number(v, 'g', 15);
}

// The downcast is unchecked: the class passed in must be mapped by a descendant of TSQLObjectBase.
TSQLObjectBase *primaryMapperOf(TDMSession *session, const QMetaObject *cls)
{
    return static_cast<TSQLObjectBase *>(GetDMObject(session, cls, false));
}

// Runs a free SQL text with bound values and fills a new list from it. The list is made first
// because the mapper comes from its session; if opening or filling throws, the unique_ptr destroys
// it, otherwise the caller gets the raw pointer.
template<class List>
List *filled(TFWObject *owner, const QMetaObject *itemClass, const QString &sql, const TBoundValues &values)
{
    std::unique_ptr<List> list(new List(owner));
    TSQLObjectBase *mapper = primaryMapperOf(list->Session(), itemClass);
    OpenBound(mapper, sql, values);
    list->Fill(itemClass, mapper);
    return list.release();
}

} // namespace

// --- the document --------------------------------------------------------------------------------

#define ZELMAR_PRIMARY_REF(Class, Type, Name, member, idMember)                                                        \
    TObjectID Class::Name##ID() const { return FinRefId(member, idMember); }                                             \
    void Class::Set##Name##ID(TObjectID v) { SetReference(idMember, member, v); }                                     \
    Type *Class::Name() { return GetReference(member, idMember); }

// Each use generates three methods, here OrgSupID(), SetOrgSupID() and OrgSup(). The object
// pointer and the id member describe one reference and are handed over together, so a new line
// must name a matching pair; the macro cannot check that.
ZELMAR_PRIMARY_REF(TpdPrimaryDoc, TpdOrg, OrgSup, m_orgSup, m_orgSupId)
ZELMAR_PRIMARY_REF(TpdPrimaryDoc, TpdOrg, OrgRec, m_orgRec, m_orgRecId)
ZELMAR_PRIMARY_REF(TpdPrimaryDoc, TpdContract, Contract, m_contract, m_contractId)
ZELMAR_PRIMARY_REF(TpdPrimaryDoc, TpdMol, MolTgt, m_molTgt, m_molTgtId)
ZELMAR_PRIMARY_REF(TpdPrimaryDoc, TpdMol, MolSrc, m_molSrc, m_molSrcId)

TpdPrimaryDocDetailList *TpdPrimaryDoc::PrimaryDocDetail()
{
    // Loaded on the first call, with the id the document has at that moment, and reused while
    // m_details is set. Passing the document as owner is what lets the lines find it through their
    // list.
    if (!m_details)
        m_details = TpdPrimaryDocDetailList::CreateByPrimaryDoc(this, GetID());
    return m_details;
}

// The id is tested before the object is asked for, so a document without a supplier gives an empty
// text and OrgSup() is not dereferenced.
QString TpdPrimaryDoc::OrgSupName()
{
    return OrgSupID().isNull() ? QString() : OrgSup()->Name();
}

QString TpdPrimaryDoc::OrgRecName()
{
    return OrgRecID().isNull() ? QString() : OrgRec()->Name();
}

// Names the side that is not the current own organisation. The supplier is checked last and
// replaces the receiver: with own 1, receiver 7 and supplier 9 the result is the name of 9; with
// supplier 1 it is the name of 7. If both sides are the own organisation, the text is empty.
QString TpdPrimaryDoc::OrgKontrName()
{
    const TObjectID own = GetCurrentOrg(GetSession())->GetID();
    QString name;
    if (OrgRecID() != own)
        name = OrgRecName();
    if (OrgSupID() != own)
        name = OrgSupName();
    return name;
}

QString TpdPrimaryDoc::ContractInfo()
{
    return ContractID().isNull() ? QString() : Contract()->ContractInfo();
}

QString TpdPrimaryDoc::ContractEnclosureInfo()
{
    return ContractID().isNull() ? QString() : Contract()->ContractEnclosureName();
}

namespace {

// The contract's parent, or null for a root record.
TpdContract *parentOf(TpdContract *c)
{
    // A null record is accepted, so the report row can pass the result of Enclosure() on without a
    // test of its own.
    if (!c || c->ParentId().isNull())
        return nullptr;
    // A parent that is not a TpdContract, or an object without an id, counts as no parent.
    auto *parent = qobject_cast<TpdContract *>(c->GetParent());
    return parent && parent->HasID() ? parent : nullptr;
}

// An enclosure with a number under a contract with a number.
bool isNumberedEnclosure(TpdContract *c, TpdContract *parent)
{
    // Numbers are trimmed before the test, so one made of spaces counts as missing. The parent is
    // tested for null before its number is read.
    return c->TypeZap() == 0 && !c->NumContract().trimmed().isEmpty() && parent
        && !parent->NumContract().trimmed().isEmpty();
}

} // namespace

// The document may point to a contract or to one of its enclosures. For enclosure "3" under
// contract "15" this gives the number and date of "15"; for a contract it gives its own. The text
// starts with a space so that it can follow a label directly.
QString TpdPrimaryDoc::OnlyContractInfo()
{
    if (ContractID().isNull())
        return QString();
    TpdContract *c = Contract();
    TpdContract *parent = parentOf(c);
    // An enclosure that fails this test, for example one without a number, does not show its
    // parent's number instead; it falls through to the checks below.
    if (isNumberedEnclosure(c, parent))
        return QStringLiteral(" № ") + parent->NumContract().trimmed() + QStringLiteral(" от ")
            + FinDateTimeText(parent->Dat());
    // The tree writes no TypeZap 2: a contract is a record without parent (TypeZap 1 once it
    // has enclosures), so that is what shows its own number.
    const bool contract = c->TypeZap() == 2 || c->ParentId().isNull();
    if (contract && !c->NumContract().trimmed().isEmpty())
        return QStringLiteral(" № ") + c->NumContract() + QStringLiteral(" от ") + FinDateTimeText(c->Dat());
    return QString();
}

// Filled in exactly the case where OnlyContractInfo shows the parent, so the two texts complement
// each other: "15" there and "3" here. A document bound straight to a root contract gives an empty
// text.
QString TpdPrimaryDoc::OnlyEnclosureInfo()
{
    if (ContractID().isNull())
        return QString();
    TpdContract *c = Contract();
    if (!isNumberedEnclosure(c, parentOf(c)))
        return QString();
    return QStringLiteral(" № ") + c->NumContract() + QStringLiteral(" от ") + FinDateTimeText(c->Dat());
}

// Uses the document's own number and date, whereas the error text of OpenDoc uses the registration
// number and date.
QString TpdPrimaryDoc::GetExportDescription()
{
    return QStringLiteral("№ ") + primaryNumberText(m_num) + QStringLiteral(" от ") + FinShortDateText(m_dat);
}

// Reopening first removes the balance rows made from the document's lines and then lets the flow
// engine change the document. If the removal fails, the exception leaves before the base call, so
// the base reopening does not start.
void TpdPrimaryDoc::OpenDoc()
{
    QStringList ids;
    TpdPrimaryDocDetailList *lines = PrimaryDocDetail();
    for (int i = 0; i < lines->Count(); ++i)
        ids << IDToStr(lines->ItemAt(i)->GetID());
    try {
        // A document without lines passes "0", so the list of ids is never an empty text.
        std::unique_ptr<TpdBalanceList> rows(
            TpdBalanceList::CreateByDetails(GetSession(), ids.isEmpty() ? QStringLiteral("0") : ids.join(u',')));
        rows->DeleteAllAndSave();
    } catch (const std::exception &) {
        // Whatever standard exception stopped the removal, the user sees one message that names
        // the document by its registration number and date.
        throw EFWError(QStringLiteral("Ошибка открытия документа - № ") + primaryNumberText(m_numReg) + QStringLiteral(" от ")
                       + FinDateTimeText(m_datReg));
    }
    TpdFlowDoc::OpenDoc();
}

// The lines go first because they refer to the document through primary_doc_id; the document row
// follows once nothing of its own points to it.
void TpdPrimaryDoc::Delete()
{
    PrimaryDocDetail()->DeleteAllAndSave();
    TpdFlowDoc::Delete();
}

// The closing date itself is still open: with a closing date of 1 March a document registered on 1
// March may change, one of 28 February may not. A null date sets no limit, but the status must be
// in work either way.
bool CanChangePrimaryDoc(TpdPrimaryDoc *doc, TDateTime closingDate)
{
    return doc->Status() == FlowStatus::InWork && (closingDate.isNull() || doc->DatReg() >= closingDate);
}

// Finds primary documents by the doc_id they store, not by their own key; one source document may
// have several. The caller gets a filled list, empty when none match.
TpdPrimaryDocList *TpdPrimaryDocList::CreateByDocID(TFWObject *owner, TObjectID docId)
{
    std::unique_ptr<TpdPrimaryDocList> list(new TpdPrimaryDocList(owner));
    auto *mapper = primaryMapperOf(list->Session(), &TpdPrimaryDoc::staticMetaObject);
    OpenBound(mapper, SelectWhere(mapper, QStringLiteral("doc_id = :DOC_ID")),
              {{QStringLiteral("DOC_ID"), QVariant::fromValue(docId)}});
    list->Fill(&TpdPrimaryDoc::staticMetaObject, mapper);
    return list.release();
}

// Selects by registration date within the session's working period, both ends included. An end
// that is not set adds no condition, so with neither set every primary document is listed.
TpdPrimaryDocList *TpdPrimaryDocList::CreateByPeriod(TFWObject *owner)
{
    std::unique_ptr<TpdPrimaryDocList> list(new TpdPrimaryDocList(owner));
    TDMSession *session = list->Session();
    auto *mapper = primaryMapperOf(session, &TpdPrimaryDoc::staticMetaObject);
    const TDateTime begin = GetDateWPeriodBegin(session);
    const TDateTime end = GetDateWPeriodEnd(session);
    // An always true start lets each condition below be appended with " and ", whichever of them
    // apply.
    QString where = QStringLiteral("0 = 0");
    TBoundValues values;
    // The condition and its value are added together, so that the statement has a value for each
    // placeholder and none left over.
    if (begin.value > 0) {
        where += QStringLiteral(" and dat_reg >= :DAT_BEGIN");
        values.append({QStringLiteral("DAT_BEGIN"), QVariant::fromValue(begin)});
    }
    if (end.value > 0) {
        where += QStringLiteral(" and dat_reg <= :DAT_END");
        values.append({QStringLiteral("DAT_END"), QVariant::fromValue(end)});
    }
    OpenBound(mapper, SelectWhere(mapper, where), values);
    list->Fill(&TpdPrimaryDoc::staticMetaObject, mapper);
    return list.release();
}

// Stops at the first document in another status. An empty list gives false, so a caller that needs
// at least one document must check the count itself.
bool TpdPrimaryDocList::HasNotImported(TpdPrimaryDocList *list)
{
    for (int i = 0; i < list->Count(); ++i) {
        if (list->ItemAt(i)->Status() != FlowStatus::Imported)
            return true;
    }
    return false;
}

// --- the line ------------------------------------------------------------------------------------

TObjectID TpdPrimaryDocDetail::PrimaryDocID()
{
    // A line that sits in a document's list takes the id from that document at each call. A line
    // added before the document had an id therefore picks up the right one by the time it is
    // saved.
    TFWObject *list = Parent();
    if (qobject_cast<TPDList *>(list)) {
        if (auto *doc = qobject_cast<TpdPrimaryDoc *>(list->Parent())) {
            // Stored without marking the line modified: it only follows its owner.
            m_primaryDocId = doc->GetID();
            return m_primaryDocId;
        }
    }
    // A line on its own, or in a list that does not belong to a document, as in a report, relies
    // on its stored reference.
    return FinRefId(m_primaryDoc, m_primaryDocId);
}

// Has no lasting effect on a line inside a document's list: the next PrimaryDocID() overwrites the
// stored id with that of the owning document.
void TpdPrimaryDocDetail::SetPrimaryDocID(TObjectID v)
{
    SetReference(m_primaryDocId, m_primaryDoc, v);
}

// Inside a document's list this is the owning object itself, not a second copy read from the
// database, so the line sees changes of the document that are not saved yet.
TpdPrimaryDoc *TpdPrimaryDocDetail::PrimaryDoc()
{
    TFWObject *list = Parent();
    if (qobject_cast<TPDList *>(list)) {
        if (auto *doc = qobject_cast<TpdPrimaryDoc *>(list->Parent()))
            return doc;
    }
    return GetReference(m_primaryDoc, m_primaryDocId);
}

// The line's references use the same macro as the document's. The analytics item is written out
// below because its methods end in Id, while the macro produces names ending in ID.
ZELMAR_PRIMARY_REF(TpdPrimaryDocDetail, TpdPrimaryDocArticle, PrimaryDocArticle, m_primaryDocArticle,
                   m_primaryDocArticleId)
ZELMAR_PRIMARY_REF(TpdPrimaryDocDetail, TpdBalanceArticle, BalanceArticleSr, m_balanceArticleSr, m_balanceArticleSrId)
ZELMAR_PRIMARY_REF(TpdPrimaryDocDetail, TpdBalanceArticle, BalanceArticleOb, m_balanceArticleOb, m_balanceArticleObId)
ZELMAR_PRIMARY_REF(TpdPrimaryDocDetail, TpdCurrency, Currency, m_currency, m_currencyId)
ZELMAR_PRIMARY_REF(TpdPrimaryDocDetail, TpdArticle, FinArticle, m_finArticle, m_finArticleId)

TObjectID TpdPrimaryDocDetail::FinAnaliticaId() const
{
    return FinRefId(m_finAnalitica, m_finAnaliticaId);
}

void TpdPrimaryDocDetail::SetFinAnaliticaId(TObjectID v)
{
    SetReference(m_finAnaliticaId, m_finAnalitica, v);
}

TpdFinAnalitica *TpdPrimaryDocDetail::FinAnalitica()
{
    return GetReference(m_finAnalitica, m_finAnaliticaId);
}

#undef ZELMAR_PRIMARY_REF

// As in the other short texts below, the id is tested first; an unset reference gives an empty
// text instead of a call on a missing object.
QString TpdPrimaryDocDetail::CurrencyKod()
{
    return CurrencyID().isNull() ? QString() : Currency()->Kod();
}

QString TpdPrimaryDocDetail::FinArticleShortName()
{
    return FinArticleID().isNull() ? QString() : FinArticle()->ShortName();
}

QString TpdPrimaryDocDetail::PrimaryDocArticleShortName()
{
    return PrimaryDocArticleID().isNull() ? QString() : PrimaryDocArticle()->ShortName();
}

QString TpdPrimaryDocDetail::BalanceArticleSrKod()
{
    return BalanceArticleSrID().isNull() ? QString() : BalanceArticleSr()->Kod();
}

QString TpdPrimaryDocDetail::BalanceArticleObKod()
{
    return BalanceArticleObID().isNull() ? QString() : BalanceArticleOb()->Kod();
}

// This and the next three methods read through PrimaryDoc() without a null test, so the line must
// belong to a document or refer to one.
TDateTime TpdPrimaryDocDetail::DocDat()
{
    return PrimaryDoc()->Dat();
}

QString TpdPrimaryDocDetail::DocNum()
{
    return primaryNumberText(PrimaryDoc()->Num());
}

QString TpdPrimaryDocDetail::DocOrg()
{
    return PrimaryDoc()->OrgKontrName();
}

QString TpdPrimaryDocDetail::DocProcess()
{
    return PrimaryDoc()->FlowProcessName();
}

// Deletes the line and then tries to delete the analytics item it refers to. The item may be
// shared with other rows, so failing to delete it is a normal outcome and does not undo or report
// anything for the line.
void TpdPrimaryDocDetail::Delete()
{
    std::unique_ptr<TpdFinAnalitica> item;
    if (!FinAnaliticaId().isNull()) {
        // Loaded into a separate object while the line still exists, so the item stays at hand
        // after the line is gone.
        item.reset(new TpdFinAnalitica(GetSession()));
        item->Load(FinAnaliticaId());
    }
    // Must come before the item: as long as this line exists it refers to the item and would
    // itself keep it from being deleted. An error here does reach the caller.
    TPDObject::Delete();
    if (!item || !item->HasID())
        return;
    TDMSession *session = GetSession();
    // The former value is kept and put back, not simply set to false, so a caller that already
    // works with quiet errors keeps its setting.
    const bool quiet = session->QuietErrors;
    session->QuietErrors = true;
    try {
        item->Delete();
    } catch (const std::exception &) {
        // another row still refers to the item: it stays
    }
    session->QuietErrors = quiet;
}

// The downcast relies on TpdPrimaryDocDetail being mapped by TSQLPrimaryDocDetail, whose
// OpenByDocID starts the query that Fill then reads. Pass the document as owner if the lines are
// to follow it.
TpdPrimaryDocDetailList *TpdPrimaryDocDetailList::CreateByPrimaryDoc(TFWObject *owner, TObjectID primaryDocId)
{
    std::unique_ptr<TpdPrimaryDocDetailList> list(new TpdPrimaryDocDetailList(owner));
    auto *mapper = static_cast<TSQLPrimaryDocDetail *>(primaryMapperOf(list->Session(), &TpdPrimaryDocDetail::staticMetaObject));
    mapper->OpenByDocID(primaryDocId);
    list->Fill(&TpdPrimaryDocDetail::staticMetaObject, mapper);
    return list.release();
}

// --- the report row ------------------------------------------------------------------------------

TpdContract *TpdPrimaryDocDetailRep::Enclosure()
{
    // The contract record the document points to, which may also be a root contract; null when the
    // document has none. The other contract methods of the row build on this one.
    TpdPrimaryDoc *doc = PrimaryDoc();
    return doc->ContractID().isNull() ? nullptr : doc->Contract();
}

TpdContract *TpdPrimaryDocDetailRep::EnclosureParent()
{
    return parentOf(Enclosure());
}

TObjectID TpdPrimaryDocDetailRep::EnclosureID()
{
    TpdContract *e = Enclosure();
    return e ? e->GetID() : TObjectID();
}

// Reads the parent id from the enclosure without loading the parent. It is null when the document
// has no contract or is bound to a root contract.
TObjectID TpdPrimaryDocDetailRep::ContractID()
{
    TpdContract *e = Enclosure();
    return e ? e->ParentId() : TObjectID();
}

TDateTime TpdPrimaryDocDetailRep::DatOperation()
{
    return PrimaryDoc()->DatReg();
}

TDateTime TpdPrimaryDocDetailRep::DatOperationByContract()
{
    TpdContract *e = Enclosure();
    return e ? e->Dat() : TDateTime();
}

// Multiplies the contract date minus the operation date by the contract's DeliveShtraf. With date
// values 110 and 100 and a DeliveShtraf of 0.5 the result is 10 * 0.5 = 5; the sign follows the
// order of the dates. Without a contract it is 0.
double TpdPrimaryDocDetailRep::DeliveDayRate()
{
    TpdContract *e = Enclosure();
    return e ? (DatOperationByContract().value - DatOperation().value) * e->DeliveShtraf() : 0;
}

// The same date difference as in DeliveDayRate, multiplied by PayShtraf instead.
double TpdPrimaryDocDetailRep::RecipeDayRate()
{
    TpdContract *e = Enclosure();
    return e ? (DatOperationByContract().value - DatOperation().value) * e->PayShtraf() : 0;
}

// The delivery rate takes precedence and the payment rate counts only when the former is 0; they
// are never added. The rate is a per cent of the claim sum: 5 on 2000 gives 5 * 2000 / 100 = 100.
double TpdPrimaryDocDetailRep::Peni()
{
    const double delive = DeliveDayRate();
    const double rate = delive != 0 ? delive : RecipeDayRate();
    return rate * m_pretenzSum / 100;
}

namespace {

// Compared with FormulaOrg letter by letter, case included, so these texts must match the stored
// values exactly.
const QString Buyer = QStringLiteral("Покупатель");
const QString Supplier = QStringLiteral("Поставщик");

} // namespace

// The formula comes from the parent contract, not from the enclosure. A line of 500 with a
// receiver set and the formula "Покупатель" gives 500. Without a parent the formula is empty,
// matches neither text, and the result is 0.
double TpdPrimaryDocDetailRep::SumDelive()
{
    TpdPrimaryDoc *doc = PrimaryDoc();
    TpdContract *contract = EnclosureParent();
    const QString formula = contract ? contract->FormulaOrg() : QString();
    if (!doc->OrgRecID().isNull() && formula == Buyer)
        return PSum();
    if (!doc->OrgSupID().isNull() && formula == Supplier)
        return PSum();
    return 0;
}

// The tests of SumDelive with the comparison turned round. When just one of the two organisations
// is set, exactly one of the methods returns the line's sum and the other 0. Without a parent
// contract the empty formula differs from both texts, so the sum counts here.
double TpdPrimaryDocDetailRep::SumPay()
{
    TpdPrimaryDoc *doc = PrimaryDoc();
    TpdContract *contract = EnclosureParent();
    const QString formula = contract ? contract->FormulaOrg() : QString();
    if (!doc->OrgRecID().isNull() && formula != Buyer)
        return PSum();
    if (!doc->OrgSupID().isNull() && formula != Supplier)
        return PSum();
    return 0;
}

QString TpdPrimaryDocDetailRep::FlowProcessName()
{
    return PrimaryDoc()->FlowProcessName();
}

// Both the process and its type may be missing; either gap gives an empty text.
QString TpdPrimaryDocDetailRep::TypeDoc()
{
    TpdProcessIn *process = PrimaryDoc()->FlowProcessIn();
    TpdFlowType *type = process ? process->FlowType() : nullptr;
    return type ? type->Name() : QString();
}

QString TpdPrimaryDocDetailRep::OrgName()
{
    return PrimaryDoc()->OrgKontrName();
}

// Describes the parent only. For a document bound to a root contract it is empty, and that
// contract shows up in WholeInfoEnclosure instead.
QString TpdPrimaryDocDetailRep::WholeInfoContract()
{
    TpdContract *c = EnclosureParent();
    if (!c)
        return QString();
    return c->Name() + QStringLiteral(" № ") + c->NumContract() + QStringLiteral(" от ") + FinDateTimeText(c->Dat());
}

QString TpdPrimaryDocDetailRep::WholeInfoEnclosure()
{
    TpdContract *e = Enclosure();
    if (!e)
        return QString();
    return e->Name() + QStringLiteral(" № ") + e->NumContract() + QStringLiteral(" от ") + FinDateTimeText(e->Dat())
        + QStringLiteral(" в валюте: ") + e->CurrencyKod() + QStringLiteral(" на сумму: ") + primaryNumberText(e->PSum());
}

// Lines of documents that have a contract and were registered up to the date, that day's value
// included. An empty side means no filter by side.
TpdPrimaryDocDetailRepList *TpdPrimaryDocDetailRepList::CreateByContractDate(TFWObject *owner, const QString &side,
                                                                             TDateTime date)
{
    // Only the line's own columns are selected: the mapper reads by column name, and the joined
    // tables have columns of the same names, such as contract_id or primary_doc_id, that could be
    // mistaken for them.
    QString sql = QStringLiteral("select d.* from fin_primary_doc_detail d"
                                 " join fin_primary_doc p on p.primary_doc_id = d.primary_doc_id");
    TBoundValues values {{QStringLiteral("DAT"), QVariant::fromValue(date)}};
    // The join has to be added before the where part and the condition after it, hence the same
    // test twice. Join, value and condition belong together: leave one out and the statement no
    // longer fits its values.
    if (!side.isEmpty()) {
        sql += QStringLiteral(" join fin_contract c on c.contract_id = p.contract_id");
        // Upper case here and upper() in the condition make the comparison ignore case.
        values.append({QStringLiteral("SIDE"), side.toUpper()});
    }
    sql += QStringLiteral(" where p.contract_id is not null and p.dat_reg <= :DAT");
    if (!side.isEmpty())
        sql += QStringLiteral(" and upper(c.formula_org) = :SIDE");
    return filled<TpdPrimaryDocDetailRepList>(owner, &TpdPrimaryDocDetailRep::staticMetaObject, sql, values);
}

// --- operation types -----------------------------------------------------------------------------

QVariant TpdPrimaryDocArticle::GetKodValue() const
{
    // The key is the code as text without trailing zeros, so 12.5 becomes "12.5", a form that
    // LoadByKodValue reads back.
    return primaryNumberText(m_kod);
}

// Accepts a decimal comma and surrounding spaces: " 12,5 " is looked up as 12.5. Text that is no
// number is looked up as code 0. The result is false when no row has the code; with several, the
// first one fetched is loaded.
bool TpdPrimaryDocArticle::LoadByKodValue(const QVariant &key)
{
    bool ok = false;
    double code = key.toString().trimmed().replace(u',', u'.').toDouble(&ok);
    if (!ok)
        code = 0;
    auto *mapper = static_cast<TSQLPrimaryDocArticle *>(GetDMObjectOf(GetSession(), this));
    mapper->OpenByKod(code);
    return mapper->FetchNext(this);
}

// --- mappers -------------------------------------------------------------------------------------

void TSQLpdPrimaryDoc::LoadFields(TPDObject *object)
{
    // The cast is unchecked, so this mapper may only be given primary documents. The process
    // column is named by ProcessFieldName() here and in SaveFields, which keeps reading and
    // writing on the same column.
    auto *d = static_cast<TpdPrimaryDoc *>(object);
    d->SetProcessStatusID(GetObjectID(QStringLiteral("status")));
    d->SetFlowProcessInID(GetObjectID(ProcessFieldName()));
    d->SetDocID(GetObjectID(QStringLiteral("doc_id")));
    d->SetDatReg(GetDateTime(QStringLiteral("dat_reg")));
    d->SetNumReg(GetFloat(QStringLiteral("num_reg")));
    d->SetDat(GetDateTime(QStringLiteral("dat")));
    d->SetNum(GetFloat(QStringLiteral("num")));
    d->SetOrgRecID(GetObjectID(QStringLiteral("org_rec_id")));
    d->SetOrgSupID(GetObjectID(QStringLiteral("org_sup_id")));
    d->SetRem(GetString(QStringLiteral("rem")));
    d->SetTypeDoc(GetInteger(QStringLiteral("type_doc")));
    d->SetContractID(GetObjectID(QStringLiteral("contract_id")));
    d->SetMolTgtID(GetObjectID(QStringLiteral("mol_tgt_id")));
    d->SetMolSrcID(GetObjectID(QStringLiteral("mol_src_id")));
}

// Writes the columns that LoadFields reads, plus changetime and owner, which are not read back
// there. A new field has to be added to both methods, or it is lost on saving or loading.
void TSQLpdPrimaryDoc::SaveFields(TPDObject *object)
{
    auto *d = static_cast<TpdPrimaryDoc *>(object);
    SetObjectID(QStringLiteral("doc_id"), d->DocID());
    SetObjectID(ProcessFieldName(), d->FlowProcessInID());
    SetDateTime(QStringLiteral("dat_reg"), d->DatReg());
    SetFloat(QStringLiteral("num_reg"), d->NumReg());
    SetDateTime(QStringLiteral("dat"), d->Dat());
    SetFloat(QStringLiteral("num"), d->Num());
    SetObjectID(QStringLiteral("org_rec_id"), d->OrgRecID());
    SetObjectID(QStringLiteral("org_sup_id"), d->OrgSupID());
    SetString(QStringLiteral("rem"), d->Rem());
    SetInteger(QStringLiteral("type_doc"), d->TypeDoc());
    SetObjectID(QStringLiteral("contract_id"), d->ContractID());
    SetObjectID(QStringLiteral("status"), d->ProcessStatusID());
    SetDateTime(QStringLiteral("changetime"), d->ChangeTime());
    SetString(QStringLiteral("owner"), d->Owner());
    SetObjectID(QStringLiteral("mol_tgt_id"), d->MolTgtID());
    SetObjectID(QStringLiteral("mol_src_id"), d->MolSrcID());
}

namespace {

// Ties a column to its getter and setter through member pointers, so that loading and saving walk
// one table and cannot treat different sets of sums.
struct TSumColumn
{
    const char *column;
    double (TpdPrimaryDocDetail::*get)() const;
    void (TpdPrimaryDocDetail::*set)(double);
};

// A further sum of the line needs one row here and no change in LoadFields or SaveFields. The
// columns nalog1 to nalog4 belong to the properties Tax1 to Tax4, with the same numbers.
const TSumColumn PrimarySumColumns[] = {
    {"psum", &TpdPrimaryDocDetail::PSum, &TpdPrimaryDocDetail::SetPSum},
    {"psum_uch", &TpdPrimaryDocDetail::PSumUch, &TpdPrimaryDocDetail::SetPSumUch},
    {"psum_nds", &TpdPrimaryDocDetail::PSumNDS, &TpdPrimaryDocDetail::SetPSumNDS},
    {"nalog1", &TpdPrimaryDocDetail::Tax1, &TpdPrimaryDocDetail::SetTax1},
    {"nalog2", &TpdPrimaryDocDetail::Tax2, &TpdPrimaryDocDetail::SetTax2},
    {"nalog3", &TpdPrimaryDocDetail::Tax3, &TpdPrimaryDocDetail::SetTax3},
    {"nalog4", &TpdPrimaryDocDetail::Tax4, &TpdPrimaryDocDetail::SetTax4},
    {"psum_nde", &TpdPrimaryDocDetail::PSumNDE, &TpdPrimaryDocDetail::SetPSumNDE},
    {"psum_uch_nde", &TpdPrimaryDocDetail::PSumUchNDE, &TpdPrimaryDocDetail::SetPSumUchNDE},
    {"psum_nds_nde", &TpdPrimaryDocDetail::PSumNDSNDE, &TpdPrimaryDocDetail::SetPSumNDSNDE},
    {"nalog1_nde", &TpdPrimaryDocDetail::Tax1NDE, &TpdPrimaryDocDetail::SetTax1NDE},
    {"nalog2_nde", &TpdPrimaryDocDetail::Tax2NDE, &TpdPrimaryDocDetail::SetTax2NDE},
    {"nalog3_nde", &TpdPrimaryDocDetail::Tax3NDE, &TpdPrimaryDocDetail::SetTax3NDE},
    {"nalog4_nde", &TpdPrimaryDocDetail::Tax4NDE, &TpdPrimaryDocDetail::SetTax4NDE},
    {"psum2", &TpdPrimaryDocDetail::Psum2, &TpdPrimaryDocDetail::SetPsum2},
    {"psum2_nde", &TpdPrimaryDocDetail::Psum2Nde, &TpdPrimaryDocDetail::SetPsum2Nde},
    {"psum3", &TpdPrimaryDocDetail::Psum3, &TpdPrimaryDocDetail::SetPsum3},
    {"psum3_nde", &TpdPrimaryDocDetail::Psum3Nde, &TpdPrimaryDocDetail::SetPsum3Nde},
};

} // namespace

void TSQLPrimaryDocDetail::LoadFields(TPDObject *object)
{
    auto *l = static_cast<TpdPrimaryDocDetail *>(object);
    l->SetPrimaryDocID(GetObjectID(QStringLiteral("primary_doc_id")));
    l->SetPrimaryDocArticleID(GetObjectID(QStringLiteral("primary_doc_article_id")));
    l->SetBalanceArticleSrID(GetObjectID(QStringLiteral("balance_article_sr_id")));
    l->SetBalanceArticleObID(GetObjectID(QStringLiteral("balance_article_ob_id")));
    l->SetCurrencyID(GetObjectID(QStringLiteral("currency_id")));
    l->SetFinArticleID(GetObjectID(QStringLiteral("fin_article_id")));
    l->SetFinAnaliticaId(GetObjectID(QStringLiteral("fin_analitica_id")));
    // For the first row this calls SetPSum with the value of column psum, and so on down the
    // table.
    for (const TSumColumn &c : PrimarySumColumns)
        (l->*c.set)(GetFloat(QLatin1String(c.column)));
    l->SetInfo(GetString(QStringLiteral("info")));
    l->SetTypeDKValue(GetInteger(QStringLiteral("type_dk")));
}

// PrimaryDocID() takes the current id of the owning document, so the document must have its id
// before its lines are written.
void TSQLPrimaryDocDetail::SaveFields(TPDObject *object)
{
    auto *l = static_cast<TpdPrimaryDocDetail *>(object);
    SetObjectID(QStringLiteral("primary_doc_id"), l->PrimaryDocID());
    SetObjectID(QStringLiteral("primary_doc_article_id"), l->PrimaryDocArticleID());
    SetObjectID(QStringLiteral("balance_article_sr_id"), l->BalanceArticleSrID());
    SetObjectID(QStringLiteral("balance_article_ob_id"), l->BalanceArticleObID());
    SetObjectID(QStringLiteral("currency_id"), l->CurrencyID());
    SetObjectID(QStringLiteral("fin_article_id"), l->FinArticleID());
    SetObjectID(QStringLiteral("fin_analitica_id"), l->FinAnaliticaId());
    // All sums go through SetMoneyParam, not through SetFloat as the numbers of the document do; a
    // sum added to the table is treated the same way.
    for (const TSumColumn &c : PrimarySumColumns)
        SetMoneyParam(this, QLatin1String(c.column), (l->*c.get)());
    SetString(QStringLiteral("info"), l->Info());
    SetInteger(QStringLiteral("type_dk"), l->TypeDKValue());
    SetString(QStringLiteral("owner"), l->Owner());
    SetDateTime(QStringLiteral("changetime"), l->ChangeTime());
}

// Only starts the query; the rows are read afterwards, as CreateByPrimaryDoc does with Fill.
void TSQLPrimaryDocDetail::OpenByDocID(TObjectID docId)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("primary_doc_id = :PRIMARY_DOC_ID")),
              {{QStringLiteral("PRIMARY_DOC_ID"), QVariant::fromValue(docId)}});
}

void TSQLPrimaryDocArticle::LoadFields(TPDObject *object)
{
    auto *a = static_cast<TpdPrimaryDocArticle *>(object);
    a->SetKod(GetFloat(QStringLiteral("kod")));
    a->SetShortName(GetString(QStringLiteral("short_name")));
    a->SetName(GetString(QStringLiteral("name")));
    a->SetParentId(GetObjectID(QStringLiteral("parent_id")));
    a->SetTypeZap(GetInteger(QStringLiteral("type_zap")));
}

// The parent and type_zap written here are what OpenFolders and the tree of operation types select
// by.
void TSQLPrimaryDocArticle::SaveFields(TPDObject *object)
{
    auto *a = static_cast<TpdPrimaryDocArticle *>(object);
    SetFloat(QStringLiteral("kod"), a->Kod());
    SetString(QStringLiteral("short_name"), a->ShortName());
    SetString(QStringLiteral("name"), a->Name());
    SetObjectID(QStringLiteral("parent_id"), a->GetParentId());
    SetInteger(QStringLiteral("type_zap"), a->TypeZap());
    SetString(QStringLiteral("owner"), a->Owner());
    SetDateTime(QStringLiteral("changetime"), a->ChangeTime());
}

// The filter becomes part of the SQL text and is not bound as a value, so it must be a valid
// condition on this table.
void TSQLPrimaryDocArticle::OpenChildren(const QString &where, TObjectID parentId)
{
    ExecSQL(SelectSQL() + FinChildrenWhere(where, parentId), nullptr);
}

void TSQLPrimaryDocArticle::OpenFolders(const QString &where)
{
    // Folders are the rows with type_zap 1. Since the helper's text follows "and", it has to yield
    // a condition even for an empty filter.
    ExecSQL(SelectSQL() + QStringLiteral(" where type_zap = 1 and ") + FinWhereOrAll(where), nullptr);
}

// The code is bound as a number and compared for equality, so the form in which the user typed it
// plays no part.
void TSQLPrimaryDocArticle::OpenByKod(double kod)
{
    OpenBound(this, SelectWhere(this, QStringLiteral("kod = :KOD")), {{QStringLiteral("KOD"), kod}});
}
