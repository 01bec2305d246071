// The posting classes of the money documents.
#include "fin_desk_export.h"

#include "fin_desk_procs.h"

#include <finance/model/fin_avans_report.h>
#include <finance/model/fin_bank.h>
#include <finance/model/fin_kassa.h>
#include <finance/model/fin_kurs_razn.h>
#include <finance/model/fin_money_control.h>
#include <finance/model/fin_money_doc.h>
#include <finance/model/fin_money_fine.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_analytics.h>
#include <finance/model/fin_pd_money_doc.h>
#include <finance/model/fin_primary_doc.h>
#include <finance/model/fin_settings.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_org.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>

#include <memory>

namespace {

TObjectID idOf(TPDObject *object)
{
    // A null object gives a null id, so callers can pass on the answer of a lookup without
    // checking it.
    return object ? object->GetID() : TObjectID();
}

TObjectID ownOrgId(TDMSession *session)
{
    // The own organisation is the constant ORG. When the lookup gives no object, idOf turns that
    // into a null id and the posting goes on without it.
    return idOf(static_cast<TPDObject *>(GetConstObject(session, QStringLiteral("ORG"), &TpdOrg::staticMetaObject)));
}

// The statement that owns the line; the posting cannot go on without it.
TpdFinMoneyDoc *statementOf(TpdFinMoneyDocContract *line)
{
    TpdFinMoneyDoc *statement = line->GetMoneyDoc();
    if (!statement)
        throw EFWError(QStringLiteral("Не найден документ линии ") + QString::number(line->GetID().toInt()));
    return statement;
}

// The balance articles of a statement kind and of its line, 0 for the kinds without them.
TObjectID statementBalanceArticle(TpdFinMoneyDoc *statement)
{
    // A new statement kind with a balance article has to be added both here and in
    // lineBalanceArticle, or its detail gets a null article with no error to show for it.
    if (auto *bank = qobject_cast<TpdBankDK *>(statement))
        return bank->BalanceArticleId();
    if (auto *kassa = qobject_cast<TpdKassaDK *>(statement))
        return kassa->BalanceArticleId();
    if (auto *avans = qobject_cast<TpdAvansReportNew *>(statement))
        return avans->BalanceArticleID();
    return TObjectID();
}

TObjectID lineBalanceArticle(TpdFinMoneyDocContract *line)
{
    if (auto *bank = qobject_cast<TpdBankDKContract *>(line))
        return bank->BalanceArticleId();
    if (auto *kassa = qobject_cast<TpdKassaDKContract *>(line))
        return kassa->BalanceArticleId();
    if (auto *avans = qobject_cast<TpdAvansReportNewContract *>(line))
        return avans->BalanceArticleId();
    return TObjectID();
}

// Says which of the two balance articles becomes the source. Incoming bank and cash statements put
// their own there; outgoing ones and advance reports put the line's.
enum class TBalanceSide { StatementIsSource, LineIsSource };

// The statement family's detail with the two balance articles: the statement's on the source
// side and the line's on the other, or the other way round.
void fillDetailWithBalance(TExportFin *exporter, TpdPrimaryDocDetail *detail, TPDList *subGroup,
                           TBalanceSide side)
{
    // The qualified name calls the base version directly. A plain exporter->FillDetail would be
    // dispatched to the New class's override, which calls this function again, without end.
    exporter->TExportFin::FillDetail(detail, subGroup);
    auto *line = static_cast<TpdFinMoneyDocContract *>(subGroup->Item(0));
    const TObjectID ofStatement = statementBalanceArticle(statementOf(line));
    const TObjectID ofLine = lineBalanceArticle(line);
    if (side == TBalanceSide::StatementIsSource) {
        detail->SetBalanceArticleSrID(ofStatement);
        detail->SetBalanceArticleObID(ofLine);
    } else {
        detail->SetBalanceArticleSrID(ofLine);
        detail->SetBalanceArticleObID(ofStatement);
    }
}

// The second detail of the New kinds: their own detail as a VAT line.
template<class TExporter>
void fillDetailAsVatLine(TExporter *exporter, TpdPrimaryDocDetail *detail, TPDList *subGroup, TDMSession *session)
{
    // This call does go to the New class's own FillDetail, so the second detail repeats the first,
    // sums and balance articles included, and differs in its type alone.
    // TExportFin::FillSecondDetail, in contrast, posts a zero sum with just the VAT.
    exporter->FillDetail(detail, subGroup);
    detail->SetPrimaryDocArticleID(GetNdsTypeLinePd(session));
}

// The allocation document of the first line as stored.
std::unique_ptr<TpdFinMoneyDoc2> storedAllocationDocOf(TDMSession *session, TPDList *lines)
{
    auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(0));
    std::unique_ptr<TpdFinMoneyDoc2> stored(new TpdFinMoneyDoc2(session));
    // Loads an object of its own by the line's document id, so the caller owns the answer and
    // reads the values as they are stored.
    stored->Load(line->GetDocId());
    if (!stored->HasID())
        throw EFWError(QStringLiteral("Не найден документ линии ") + QString::number(line->GetID().toInt()));
    return stored;
}

// The same loaded as the class its business process names, which gives its direction.
std::unique_ptr<TpdFinMoneyDoc2> allocationDocOf(TDMSession *session, TPDList *lines)
{
    std::unique_ptr<TpdFinMoneyDoc2> stored(storedAllocationDocOf(session, lines));
    // Two steps are needed because the process id that picks the class is itself read from the
    // stored document.
    return FinDeskReloadAsProcessClass(stored.get(), stored->FlowProcessInID());
}

// The allocation's detail: the line's sums and article; incoming, the line's balance article is
// the object and the document's the source; outgoing, the line's is the source and the
// document's person account the object.
void fillAllocationDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup,
                          TpdFinMoneyDoc2 *doc, bool outgoing)
{
    auto *line = static_cast<TpdFinMoneyLine2Org *>(subGroup->Item(0));
    const TObjectID sr = outgoing ? line->FinBalanceID() : doc->FinBalanceID();
    const TObjectID ob = outgoing ? doc->FinBalanceMolID() : line->FinBalanceID();
    detail->SetCurrencyID(line->CurrencyId());
    // A line filled on one side only, as the mutual offset makes it, gives its amount here
    // whatever the direction: 100 out and 0 in post as 100.
    detail->SetPSum(line->PsumOut() + line->PsumIn());
    detail->SetPSumUch(line->PSumOst());
    detail->SetTax1(line->PsumBankPercent());
    detail->SetFinArticleID(line->FinArticleID());
    detail->SetBalanceArticleSrID(sr);
    detail->SetBalanceArticleObID(ob);
}

} // namespace

// ---- the statement family --------------------------------------------------------------------------

TpdFinMoneyDocContract *TExportFin::firstLine(TPDList *lines)
{
    // Casts without a check: the list must hold at least one item, and its items must be lines of
    // the statement family.
    return static_cast<TpdFinMoneyDocContract *>(lines->Item(0));
}

double TExportFin::sumOf(TPDList *lines, double (TpdFinMoneyDocContract::*sum)() const)
{
    // The amount to add is chosen by a pointer to a getter, so each kind names its own column:
    // lines with PsumIn 100 and 50.5 give 150.5. An empty list gives 0.
    double total = 0;
    for (int i = 0; i < lines->Count(); ++i)
        total += (static_cast<TpdFinMoneyDocContract *>(lines->Item(i))->*sum)();
    return total;
}

TPrimaryParties TExportFin::GetParties(TpdFinMoneyDocContract *, TpdFinMoneyDoc *statement)
{
    return {TObjectID(), TObjectID(), statement->DatWire()};
}

double TExportFin::GetLinesSum(TPDList *)
{
    return 0;
}

void TExportFin::FillHeader(TpdPrimaryDoc *doc, TPDList *group)
{
    TpdFinMoneyDocContract *line = firstLine(group);
    TpdFinMoneyDoc *statement = statementOf(line);
    // The steps of the header are shared by the family. GetParties is virtual and lets a kind say
    // who stands on which side and which date is the registration date; the rest comes from the
    // statement and the group's first line.
    const TPrimaryParties parties = GetParties(line, statement);
    SetHeader(doc, statement->Dat(), parties.datReg, statement->Num(), statement->Num(), parties.supplier,
              parties.recipient, line->ContractId(), line->MoneyDocId(), statement->Rem());
}

void TExportFin::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    TpdFinMoneyDocContract *line = firstLine(subGroup);
    // Currency and article are read from the first line while the sums are added over all of them,
    // so the lines of a subgroup must share both. GetLinesSum is virtual and picks the amount the
    // kind posts.
    SetDetail(detail, line->CurrencyID(), line->FinArticleId(), GetLinesSum(subGroup),
              sumOf(subGroup, &TpdFinMoneyDocContract::PSumNDS), TObjectID(), 0, TObjectID(), TObjectID());
}

void TExportFin::FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    // Posts the VAT alone: the main sum is 0 and the article is the VAT one. For lines with VAT of
    // 20 and 10 this detail gets 30, the same VAT sum the first detail carries next to its main
    // sum.
    SetDetail(detail, firstLine(subGroup)->CurrencyID(), idOf(GetFinArticleNds(Session)), 0,
              sumOf(subGroup, &TpdFinMoneyDocContract::PSumNDS), GetNdsTypeLinePd(Session), 0, TObjectID(),
              TObjectID());
}

TPrimaryParties TExportBankIn::GetParties(TpdFinMoneyDocContract *, TpdFinMoneyDoc *statement)
{
    // The organisation stands on both sides, in TExportBankOut too; the two classes differ in the
    // column they add up, PsumIn here and PsumOut there.
    return {statement->OrgId(), statement->OrgId(), statement->DatWire()};
}

double TExportBankIn::GetLinesSum(TPDList *subGroup)
{
    return sumOf(subGroup, &TpdFinMoneyDocContract::PsumIn);
}

TPrimaryParties TExportBankOut::GetParties(TpdFinMoneyDocContract *, TpdFinMoneyDoc *statement)
{
    return {statement->OrgId(), statement->OrgId(), statement->DatWire()};
}

double TExportBankOut::GetLinesSum(TPDList *subGroup)
{
    return sumOf(subGroup, &TpdFinMoneyDocContract::PsumOut);
}

TPrimaryParties TExportPayAccount::GetParties(TpdFinMoneyDocContract *, TpdFinMoneyDoc *statement)
{
    // The recipient is the statement's OrgAfterId, not its OrgId, and there is no supplier.
    return {TObjectID(), statement->OrgAfterId(), statement->DatWire()};
}

double TExportPayAccount::GetLinesSum(TPDList *subGroup)
{
    return sumOf(subGroup, &TpdFinMoneyDocContract::PsumOut);
}

TPrimaryParties TExportAvansReport::GetParties(TpdFinMoneyDocContract *line, TpdFinMoneyDoc *statement)
{
    // The organisation comes from the line here, not from the statement. The header is filled from
    // the group's first line, so lines of several organisations in one group would post under that
    // of the first.
    return {TObjectID(), line->OrgID(), statement->Dat()};
}

double TExportAvansReport::GetLinesSum(TPDList *subGroup)
{
    return sumOf(subGroup, &TpdFinMoneyDocContract::PSumCur);
}

TPrimaryParties TExportKassaOrgIn::GetParties(TpdFinMoneyDocContract *, TpdFinMoneyDoc *statement)
{
    // Cash coming in has a supplier and no recipient; TExportKassaOrgOut is the reverse. Both
    // register by the document's own date, where the bank kinds use the wire date.
    return {statement->OrgId(), TObjectID(), statement->Dat()};
}

double TExportKassaOrgIn::GetLinesSum(TPDList *subGroup)
{
    return sumOf(subGroup, &TpdFinMoneyDocContract::PsumIn);
}

TPrimaryParties TExportKassaOrgOut::GetParties(TpdFinMoneyDocContract *, TpdFinMoneyDoc *statement)
{
    return {TObjectID(), statement->OrgId(), statement->Dat()};
}

double TExportKassaOrgOut::GetLinesSum(TPDList *subGroup)
{
    return sumOf(subGroup, &TpdFinMoneyDocContract::PsumOut);
}

// ---- the statements with balance articles -------------------------------------------------------

void TExportBankInNew::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    fillDetailWithBalance(this, detail, subGroup, TBalanceSide::StatementIsSource);
}

void TExportBankInNew::FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    fillDetailAsVatLine(this, detail, subGroup, Session);
}

void TExportBankOutNew::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    // Money going out exchanges the two articles: with article 10 on the statement and 20 on the
    // line, the source is 20 and the object 10, while TExportBankInNew posts 10 as the source and
    // 20 as the object.
    fillDetailWithBalance(this, detail, subGroup, TBalanceSide::LineIsSource);
}

void TExportBankOutNew::FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    fillDetailAsVatLine(this, detail, subGroup, Session);
}

void TExportKassaOrgInNew::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    fillDetailWithBalance(this, detail, subGroup, TBalanceSide::StatementIsSource);
}

void TExportKassaOrgInNew::FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    fillDetailAsVatLine(this, detail, subGroup, Session);
}

void TExportKassaOrgOutNew::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    fillDetailWithBalance(this, detail, subGroup, TBalanceSide::LineIsSource);
}

void TExportKassaOrgOutNew::FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    fillDetailAsVatLine(this, detail, subGroup, Session);
}

void TExportAvansReportNew::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    // An advance report is posted like an outgoing statement, with the line's article as the
    // source.
    fillDetailWithBalance(this, detail, subGroup, TBalanceSide::LineIsSource);
}

// ---- cash on a person ----------------------------------------------------------------------------

void TExportKassaOnMol::FillHeader(TpdPrimaryDoc *doc, TPDList *group)
{
    // The items of this group are the cash documents themselves, not their lines, so firstLine
    // cannot be used and the source document's id is the item's own.
    auto *kassa = static_cast<TpdFinMoneyDoc *>(group->Item(0));
    SetHeader(doc, kassa->Dat(), kassa->Dat(), kassa->Num(), kassa->Num(), TObjectID(), TObjectID(), TObjectID(),
              kassa->GetID(), kassa->Rem());
}

void TExportKassaOnMol::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    auto *kassa = static_cast<TpdFinMoneyDoc *>(subGroup->Item(0));
    SetDetail(detail, kassa->CurrencyId(), TObjectID(), kassa->Psum(), kassa->PsumNds(), TObjectID(), 0,
              TObjectID(), TObjectID());
}

// A cash document has no VAT detail of its own: the second detail stays as created.
void TExportKassaOnMol::FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) { }

void TExportKassaOnMolNew::FillHeader(TpdPrimaryDoc *doc, TPDList *group)
{
    TExportKassaOnMol::FillHeader(doc, group);
    auto *kassa = static_cast<TpdFinMoneyDoc *>(group->Item(0));
    doc->SetMolTgtID(kassa->MolTgtId());
    doc->SetMolSrcID(kassa->MolSrcId());
}

void TExportKassaOnMolNew::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    TExportKassaOnMol::FillDetail(detail, subGroup);
    // For a class other than TpdKassaDK the cast gives null and the balance articles stay as the
    // base version left them. The person's article is the source and the document's own the
    // object.
    if (auto *kassa = qobject_cast<TpdKassaDK *>(subGroup->Item(0))) {
        detail->SetBalanceArticleSrID(kassa->BalanceArticleMolId());
        detail->SetBalanceArticleObID(kassa->BalanceArticleId());
    }
}

// ---- exchange-rate differences -------------------------------------------------------------------

namespace {

std::unique_ptr<TpdFinKursRaznDoc> kursRaznDocOf(TDMSession *session, TpdFinKursRaznLine *line)
{
    std::unique_ptr<TpdFinKursRaznDoc> doc(new TpdFinKursRaznDoc(session));
    doc->Load(line->FinKursRaznDocId());
    return doc;
}

} // namespace

TPrimaryParties TExportKursRazn::GetParties(TPDList *group)
{
    auto *line = static_cast<TpdFinKursRaznLine *>(group->Item(0));
    std::unique_ptr<TpdFinKursRaznDoc> doc(kursRaznDocOf(Session, line));
    return {line->OrgId(), line->OrgId(), doc->DatAccount()};
}

double TExportKursRazn::GetLinesSum(TPDList *subGroup)
{
    double total = 0;
    // Differences are added with their signs, so gains and losses within one subgroup cancel: 30
    // and -12 post as 18.
    for (int i = 0; i < subGroup->Count(); ++i)
        total += static_cast<TpdFinKursRaznLine *>(subGroup->Item(i))->PsumNdeKursRazn();
    return total;
}

void TExportKursRazn::FillHeader(TpdPrimaryDoc *doc, TPDList *group)
{
    auto *line = static_cast<TpdFinKursRaznLine *>(group->Item(0));
    std::unique_ptr<TpdFinKursRaznDoc> source(kursRaznDocOf(Session, line));
    const TPrimaryParties parties = GetParties(group);
    // The same person goes in as target and as source, just as GetParties gives the same
    // organisation twice.
    doc->SetMolTgtID(line->MolId());
    doc->SetMolSrcID(line->MolId());
    SetHeader(doc, source->Dat(), parties.datReg, source->Num(), source->Num(), parties.supplier, parties.recipient,
              line->EnclosureId(), line->FinKursRaznDocId(), QStringLiteral("Документ курсовой разницы"));
}

void TExportKursRazn::SetRateDiffFields(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    auto *line = static_cast<TpdFinKursRaznLine *>(subGroup->Item(0));
    detail->SetCurrencyID(line->CurrencyId());
    detail->SetBalanceArticleSrID(line->BalanceArticleSrId());
    detail->SetBalanceArticleObID(line->BalanceArticleObId());
    detail->SetFinAnaliticaId(line->FinAnaliticaId());
    // The difference goes into PSumNDE, and PSum is not set here. It is the total of the subgroup,
    // while the fields above come from its first line.
    detail->SetPSumNDE(GetLinesSum(subGroup));
}

void TExportKursRazn::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    SetRateDiffFields(detail, subGroup);
}

void TExportKursRazn::FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) { }

// ---- penalties -------------------------------------------------------------------------------------

void TExportFinMoneyFine::FillHeader(TpdPrimaryDoc *doc, TPDList *group)
{
    auto *line = static_cast<TpdFinMoneyFineLine *>(group->Item(0));
    TpdFinMoneyFineDoc *fine = line->DocFine();
    if (!fine)
        throw EFWError(QStringLiteral("Не найден документ линии ") + QString::number(line->GetID().toInt()));
    // The text names the invoice the penalty is for. Fifteen significant digits keep a sum such as
    // 1234567.89 whole, where the default six of QString::number would give 1.23457e+06.
    const QString dateFormat = QStringLiteral("dd.MM.yyyy");
    // The sum as a plain number with a point, whatever the user's number format.
    const QString rem = QStringLiteral("Пеня по счету (") + fine->FlowProcessName() + QStringLiteral(") №")
        + fine->NumInvoice() + QStringLiteral(" от ") + fine->DatInvoice().toDate().toString(dateFormat)
        + QStringLiteral(" на сумму ") + QString::number(fine->PsumInvoice(), 'g', 15)
        + QStringLiteral(". Дата начала пени ") + fine->FineDat().toDate().toString(dateFormat);
    SetHeader(doc, fine->DatInvoice(), fine->Dat(), fine->Num(), fine->Num(), fine->OrgId(), fine->OrgId(),
              fine->ContractId(), fine->GetID(), rem);
}

void TExportFinMoneyFine::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    auto *line = static_cast<TpdFinMoneyFineLine *>(subGroup->Item(0));
    detail->SetCurrencyID(line->CurrencyId());
    detail->SetPSum(line->PsumFine());
}

void TExportFinMoneyFine::FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) { }

// ---- allocation documents --------------------------------------------------------------------------

void TExportBank::FillHeader(TpdPrimaryDoc *doc, TPDList *group)
{
    // Reloaded as its process class because the direction comes from that class; the plain stored
    // document would not be enough here.
    std::unique_ptr<TpdFinMoneyDoc2> source(allocationDocOf(Session, group));
    const TObjectID own = ownOrgId(Session);
    // Direction 2 is outgoing: the own organisation is the supplier, the other party the
    // recipient, and the two persons change places as well. Any other value is handled as
    // incoming.
    if (source->GetDirection() == 2) {
        doc->SetMolTgtID(source->MolSrcId());
        doc->SetMolSrcID(source->MolTgtId());
        doc->SetOrgSupID(own);
        doc->SetOrgRecID(source->OrgId());
    } else {
        doc->SetMolTgtID(source->MolTgtId());
        doc->SetMolSrcID(source->MolSrcId());
        doc->SetOrgRecID(own);
        doc->SetOrgSupID(source->OrgId());
    }
    doc->SetDatReg(source->DatWire());
    doc->SetNumReg(source->Num());
    doc->SetDocID(source->GetID());
}

void TExportBank::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    std::unique_ptr<TpdFinMoneyDoc2> source(allocationDocOf(Session, subGroup));
    // The direction is tested as in FillHeader, so the header and the detail agree on who is the
    // source.
    fillAllocationDetail(detail, subGroup, source.get(), source->GetDirection() == 2);
}

void TExportBank::FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) { }

void TExportCheck::FillHeader(TpdPrimaryDoc *doc, TPDList *group)
{
    // A check is always posted as incoming, with the own organisation as the recipient. No
    // direction is asked for, so the stored document is enough and is not reloaded as its process
    // class.
    std::unique_ptr<TpdFinMoneyDoc2> source(storedAllocationDocOf(Session, group));
    doc->SetOrgRecID(ownOrgId(Session));
    doc->SetOrgSupID(source->OrgId());
    doc->SetDatReg(source->DatWire());
    doc->SetNumReg(source->Num());
    doc->SetDocID(source->GetID());
}

void TExportCheck::FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup)
{
    auto *line = static_cast<TpdFinMoneyLine2Org *>(subGroup->Item(0));
    std::unique_ptr<TpdFinMoneyDoc2> source(storedAllocationDocOf(Session, subGroup));
    fillAllocationDetail(detail, subGroup, source.get(), false);
    // The analytics item is looked up by the document number of the line's debt-control record. It
    // stays null when the line has no record or the record is not found, and the detail is then
    // given that null.
    TObjectID analytics;
    if (!line->StoredMoneyControlId().isNull()) {
        std::unique_ptr<TpdMoneyControl> record(new TpdMoneyControl(Session));
        record->Load(line->StoredMoneyControlId());
        if (record->HasID()) {
            std::unique_ptr<TpdFinAnalitica> item(TpdFinAnalitica::CreateByKod(Session, record->NumDoc()));
            analytics = item->GetID();
        }
    }
    detail->SetFinAnaliticaId(analytics);
}

// A check posts one detail, with no separate VAT line.
void TExportCheck::FillSecondDetail(TpdPrimaryDocDetail *, TPDList *) { }
