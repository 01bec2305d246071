// The mapper of the sale row and the id lists of the sale templates.
#include "scs_dm_sql_sale.h"

#include "scs_invoice_common.h"
#include "scs_sale.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/script/fw_script.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <refbooks/sprstd_constants.h>

#include <QRegularExpression>

#include <memory>

namespace {

// Maps sales to the rows of scs_sale, opens them by many conditions and checks the id lists that
// other SQL is built from. The Open methods put together a select, bind texts and days as
// parameters, write ids into the text and pass it to open, which leaves the rows in the mapper's
// dataset; LoadFields and SaveFields carry a row to and from a TpdSale. Save and Delete also drop
// the sale from the caches of the session's other sale mappers. Commit and Rollback first finish
// the list reads that are still under way.
const QString AirlineColumn = QStringLiteral("SCS_REPORT_TO_AIRLINE_ID");
const QString KassirColumn = QStringLiteral("SCS_REPORT_TO_KASSIR_ID");

QString idText(TObjectID id)
{
    return IDToStr(id);
}

// Fifteen significant digits keep a long number whole in the SQL text: 1234567890 stays as it is,
// where the default of six digits would give 1.23457e+09. QString::number ignores the user's
// locale, so the decimal sign is a point, as SQL expects.
QString numberText(double v)
{
    return QString::number(v, 'g', 15);
}

// The text travels as a parameter and not inside the statement, so a quote in a name or number
// cannot end an SQL literal.
TSQLParam *bindText(TSQLParams &params, const QString &name, const QString &value)
{
    return AddParam(params, name, TFieldType::String, value);
}

// The date column within whole days, from the start of the first day up to the start of the day
// after the last (a stored time of day keeps a row in its day), both bounds bound as values; a
// null bound leaves its side open. Empty when both are null.
QString dayRange(TSQLParams &params, const QString &column, TDateTime first, TDateTime last)
{
    // For 3 to 5 March the result is column >= 3 March 00:00 and column < 6 March 00:00, so a sale
    // of 5 March at 23:30 is kept. The parameter names are fixed, so one statement has room for
    // one such range.
    QStringList parts;
    if (first.value > 0) {
        AddParam(params, QStringLiteral("DAY_FROM"), TFieldType::DateTime, ScsDayStart(first));
        parts << column + QStringLiteral(" >= :DAY_FROM");
    }
    // The upper bound is strict because it is already the start of the following day; with <= a
    // sale stamped exactly at that midnight would be counted in both periods.
    if (last.value > 0) {
        AddParam(params, QStringLiteral("DAY_AFTER"), TFieldType::DateTime, ScsNextDayStart(last));
        parts << column + QStringLiteral(" < :DAY_AFTER");
    }
    return parts.join(QStringLiteral(" and "));
}

// The rows of the one day; a null day binds nulls and matches none.
QString oneDay(TSQLParams &params, const QString &column, TDateTime day)
{
    // Both bounds are added whatever the day is, unlike in dayRange, where a null bound widens the
    // result. The names are the same as there, so the two helpers cannot serve one statement
    // together.
    AddParam(params, QStringLiteral("DAY_FROM"), TFieldType::DateTime, ScsDayStart(day));
    AddParam(params, QStringLiteral("DAY_AFTER"), TFieldType::DateTime, ScsNextDayStart(day));
    return column + QStringLiteral(" >= :DAY_FROM and ") + column + QStringLiteral(" < :DAY_AFTER");
}

// The where clause of the sales in the user's work period, its last day whole.
QString workPeriodWhere(TDMSession *session, TSQLParams &params)
{
    const QString period =
        dayRange(params, QStringLiteral("dat"), GetDateWPeriodBegin(session), GetDateWPeriodEnd(session));
    // With no period set, 0 = 0 keeps the clause complete, so a caller can append " and ..."
    // without asking whether a condition is already there, as OpenInWorkPeriodByPay does.
    return QStringLiteral(" where ") + (period.isEmpty() ? QStringLiteral("0 = 0") : period);
}

} // namespace

TSQLpdSale::TSQLpdSale(TDMSession *session)
    : TSQLpdFlowDoc2(session)
{ }

// Runs a statement that yields no rows through the same call as the reads, on the mapper's own
// dataset, and closes it at once. Rows opened earlier in this mapper should therefore be used up
// before exec is called.
void TSQLpdSale::exec(const QString &sql, const TSQLParams &params)
{
    OpenSQLWithParams(sql, QString(), params);
    Dataset()->Close();
}

void TSQLpdSale::open(const QString &sql, const TSQLParams &params)
{
    OpenSQLWithParams(sql, QString(), params);
}

// Copies the current row into the sale through its setters, with Loading raised meanwhile so that
// the object can tell a load from an edit. The object must be a TpdSale or a descendant, as the
// cast is not checked. A new column needs a line here and its counterpart in SaveFields.
void TSQLpdSale::LoadFields(TPDObject *object)
{
    auto *s = static_cast<TpdSale *>(object);
    // The former value is kept instead of assuming false, so that a load started inside another
    // load does not lower the flag too early.
    const bool wasLoading = s->Loading;
    s->Loading = true;
    // The destructor puts the flag back on every way out, including an exception from a field read
    // or a setter; otherwise the sale would stay marked as loading.
    struct Restore
    {
        TpdSale *s;
        bool was;
        ~Restore() { s->Loading = was; }
    } restore{s, wasLoading};
    TSQLpdFlowDoc2::LoadFields(object);
    s->SetPercentNds(GetFloat(QStringLiteral("percent_nds")));
    s->SetReestrEID(GetObjectID(QStringLiteral("reestr_id")));
    s->SetRD(GetFloat(QStringLiteral("rd")));
    s->SetDocID(GetObjectID(QStringLiteral("doc_id")));
    s->SetBsoTypeID(GetObjectID(QStringLiteral("bso_type_id")));
    s->SetTypeOperationID(GetObjectID(QStringLiteral("type_operation_id")));
    s->SetCurFareDeclID(GetObjectID(QStringLiteral("cur_fare_decl_id")));
    s->SetCurFareID(GetObjectID(QStringLiteral("cur_fare_id")));
    s->SetOrgID(GetObjectID(QStringLiteral("org_id")));
    s->SetPdrID(GetObjectID(QStringLiteral("pdr_id")));
    s->SetMolID(GetObjectID(QStringLiteral("mol_id")));
    s->SetDat(GetDateTime(QStringLiteral("dat")));
    s->SetKodAvia(GetString(QStringLiteral("kod_avia")));
    s->SetCpn(GetFloat(QStringLiteral("cpn")));
    s->SetNum(GetFloat(QStringLiteral("num")));
    s->SetCh(GetInteger(QStringLiteral("ch")));
    s->SetAirlTicketExchConj(GetString(QStringLiteral("airl_ticket_exch_conj")));
    s->SetNumTicketExchConj(GetFloat(QStringLiteral("num_ticket_exch_conj")));
    s->SetPsumFareDecl(GetFloat(QStringLiteral("psum_fare_decl")));
    s->SetKursFare(GetFloat(QStringLiteral("kurs_fare")));
    s->SetPsumFare(GetFloat(QStringLiteral("psum_fare")));
    s->SetPsumFareReadonly(GetFloat(QStringLiteral("psum_fare_readonly")));
    s->SetPsumTax(GetFloat(QStringLiteral("psum_tax")));
    s->SetPsumTotal(GetFloat(QStringLiteral("psum_total")));
    s->SetCom(GetFloat(QStringLiteral("com")));
    s->SetPsumCom(GetFloat(QStringLiteral("psum_com")));
    s->SetRem(GetString(QStringLiteral("rem")));
    s->SetFioPass(GetString(QStringLiteral("fio_pass")));
    s->SetAirlPassTicket(GetString(QStringLiteral("airl_pass_ticket")));
    s->SetNumPassTicket(GetFloat(QStringLiteral("num_pass_ticket")));
    s->SetExcessPiece(GetFloat(QStringLiteral("excess_piece")));
    s->SetExcessWeight(GetFloat(QStringLiteral("excess_weight")));
    s->SetOrigDist(GetString(QStringLiteral("orig_dist")));
    s->SetRate(GetFloat(QStringLiteral("rate")));
    s->SetTypeService(GetString(QStringLiteral("type_service")));
    s->SetMainParentID(GetObjectID(QStringLiteral("main_id")));
    s->SetIsConj(GetInteger(QStringLiteral("is_conj")));
    s->SetTax1(GetFloat(QStringLiteral("tax_1")));
    s->SetTax2(GetFloat(QStringLiteral("tax_2")));
    s->SetTaxOther(GetFloat(QStringLiteral("tax_3")));
    s->SetTax4(GetFloat(QStringLiteral("tax_4")));
    s->SetTarifLevelGr(GetString(QStringLiteral("tarif")));
    // Read into a local variable and not set at once: whether it becomes the sale's report id is
    // decided at the end, by ReportColumn and the class of the object. The same goes for the
    // kassir id below.
    const TObjectID airline = GetObjectID(AirlineColumn);
    s->SetAlien(GetInteger(QStringLiteral("Alien")));
    s->SetPsumTotalReadOnly(GetFloat(QStringLiteral("Psum_Total_ReadOnly")));
    s->SetCourse(GetFloat(QStringLiteral("course")));
    s->SetNumBrone(GetString(QStringLiteral("NUM_BRON")));
    s->SetKodOper(GetString(QStringLiteral("KOD_OPER")));
    s->SetProreitInfo(GetString(QStringLiteral("PROREYT_INFO")));
    s->SetPrPrint(GetString(QStringLiteral("PR_PRINT")));
    s->SetFileSabre(GetString(QStringLiteral("FILE_SABRE")));
    s->SetSabreCh(GetInteger(QStringLiteral("SABRE_CH")));
    s->SetSabreNum(GetString(QStringLiteral("SABRE_NUM")));
    s->SetISI(GetString(QStringLiteral("ISI")));
    s->SetNumIATA(GetString(QStringLiteral("NUM_IATA")));
    // The status is stored as the index of the value within TicketStatus, so changing the order of
    // its values would change the meaning of the rows already stored.
    s->TicketStatus()->SetValueIndex(GetInteger(QStringLiteral("TICKET_STATUS")));
    s->SetIT(GetString(QStringLiteral("IT")));
    s->SetEIT(GetString(QStringLiteral("EIT")));
    s->SetPIT(GetString(QStringLiteral("PIT")));
    s->SetConjTicket(GetString(QStringLiteral("CONJ_TICKET")));
    s->SetOrDest(GetString(QStringLiteral("or_dest")));
    s->SetTourCode(GetString(QStringLiteral("tour_code")));
    s->SetExchIssue(GetString(QStringLiteral("EX_ISSUE")));
    s->SetOriginalIssue(GetString(QStringLiteral("ORIGINAL_ISSUE")));
    s->SetTypePay(GetString(QStringLiteral("type_pay")));
    s->SetNumOld(GetString(QStringLiteral("num_old")));
    s->SetCityName(GetString(QStringLiteral("city_name")));
    s->SetRem2(GetString(QStringLiteral("rem2")));
    s->SetTypeOplTxt(GetString(QStringLiteral("TYPE_OPL_TXT")));
    s->SetScsReestrProverkaID(GetObjectID(QStringLiteral("scs_reestr_proverka_id")));
    s->SetNumPzInReestr(GetFloat(QStringLiteral("num_pz_in_reestr")));
    s->SetPSumSpKomis(GetFloat(QStringLiteral("psum_spkomis")));
    const TObjectID kassir = GetObjectID(KassirColumn);
    s->SetValidatorName(GetString(QStringLiteral("VALIDATOR")));
    s->SetValidatorID(GetObjectID(QStringLiteral("VALIDATOR_ID")));
    s->SetETicket(GetInteger(QStringLiteral("E_TICKET")));
    s->SetSabreRem(GetString(QStringLiteral("SABRE_REM")));
    s->SetProvStatus(GetInteger(QStringLiteral("PROV_STATUS")));
    s->SetROE(GetString(QStringLiteral("ROE")));
    s->SetTotalFC(GetString(QStringLiteral("total_fc")));
    s->SetIssuedInConWith(GetString(QStringLiteral("issued_in_con_with")));
    s->SetPSumTaxOnMCO(GetFloat(QStringLiteral("psum_tax_on_mco")));
    s->SetPSumOtherCharges(GetFloat(QStringLiteral("psum_other_charges")));
    s->SetInfo1(GetString(QStringLiteral("info1")));
    s->SetInfo2(GetString(QStringLiteral("info2")));
    s->SetInfo3(GetString(QStringLiteral("info3")));
    // A sale row has two report columns but the object has one report id, and ReportColumn says
    // which column feeds it. A mapper that names neither of the two known columns has its own
    // column read directly.
    const QString column = ReportColumn();
    if (column == AirlineColumn) {
        // The exact class is compared, so an object of a class derived from TpdSale does not get
        // the airline column as its report id. SaveFields makes the same test, which keeps reading
        // and writing in step.
        if (object->metaObject() == &TpdSale::staticMetaObject)
            s->SetReportID(airline);
    } else if (column == KassirColumn) {
        s->SetReportID(kassir);
    } else {
        s->SetReportID(GetObjectID(column));
    }
    // Both ids are handed over whichever one became the report id, so the sale still knows the
    // column its mapper does not use. The order of the arguments matters: kassir first, airline
    // second.
    s->SetLoadedReports(kassir, airline);
}

// The two loaded report ids are carried over separately after the inherited copy. When either
// object is not a sale, or is null, qobject_cast gives null and only the inherited copy takes
// place.
void TSQLpdSale::CopyObject(TPDObject *target, TPDObject *source, const QMetaObject *typeInfo)
{
    TSQLpdFlowDoc2::CopyObject(target, source, typeInfo);
    auto *to = qobject_cast<TpdSale *>(target);
    auto *from = qobject_cast<TpdSale *>(source);
    if (to && from)
        to->SetLoadedReports(from->ReportKassirID(), from->ReportBuchID());
}

// Writes the sale into the current row, the mirror of LoadFields. The report id goes only to the
// column ReportColumn names, so saving through a kassir mapper does not assign the airline column
// here, and the other way round. Pairs whose names differ need care: TaxOther is kept in tax_3,
// and MainParentID in main_id.
void TSQLpdSale::SaveFields(TPDObject *object)
{
    auto *s = static_cast<TpdSale *>(object);
    TSQLpdFlowDoc2::SaveFields(object);
    SetFloat(QStringLiteral("percent_nds"), s->PercentNds());
    SetObjectID(QStringLiteral("reestr_id"), s->ReestrEID());
    SetFloat(QStringLiteral("rd"), s->RD());
    SetObjectID(QStringLiteral("doc_id"), s->DocID());
    SetObjectID(QStringLiteral("bso_type_id"), s->BsoTypeID());
    SetObjectID(QStringLiteral("type_operation_id"), s->TypeOperationID());
    SetObjectID(QStringLiteral("cur_fare_decl_id"), s->CurFareDeclID());
    SetObjectID(QStringLiteral("cur_fare_id"), s->CurFareID());
    SetObjectID(QStringLiteral("org_id"), s->OrgID());
    SetObjectID(QStringLiteral("pdr_id"), s->PdrID());
    SetObjectID(QStringLiteral("mol_id"), s->MolID());
    SetDateTime(QStringLiteral("dat"), s->Dat());
    SetString(QStringLiteral("kod_avia"), s->KodAvia());
    SetFloat(QStringLiteral("cpn"), s->Cpn());
    SetFloat(QStringLiteral("num"), s->Num());
    SetInteger(QStringLiteral("ch"), s->Ch());
    SetString(QStringLiteral("airl_ticket_exch_conj"), s->AirlTicketExchConj());
    SetFloat(QStringLiteral("num_ticket_exch_conj"), s->NumTicketExchConj());
    SetFloat(QStringLiteral("psum_fare_decl"), s->PsumFareDecl());
    SetFloat(QStringLiteral("kurs_fare"), s->KursFare());
    SetFloat(QStringLiteral("psum_fare"), s->PsumFare());
    SetFloat(QStringLiteral("psum_fare_readonly"), s->PsumFareReadonly());
    SetFloat(QStringLiteral("psum_tax"), s->PsumTax());
    SetFloat(QStringLiteral("psum_total"), s->PsumTotal());
    SetFloat(QStringLiteral("com"), s->Com());
    SetFloat(QStringLiteral("psum_com"), s->PsumCom());
    SetString(QStringLiteral("rem"), s->Rem());
    SetString(QStringLiteral("fio_pass"), s->FioPass());
    SetString(QStringLiteral("airl_pass_ticket"), s->AirlPassTicket());
    SetFloat(QStringLiteral("num_pass_ticket"), s->NumPassTicket());
    SetFloat(QStringLiteral("excess_piece"), s->ExcessPiece());
    SetFloat(QStringLiteral("excess_weight"), s->ExcessWeight());
    SetString(QStringLiteral("orig_dist"), s->OrigDist());
    SetFloat(QStringLiteral("rate"), s->Rate());
    SetString(QStringLiteral("type_service"), s->TypeService());
    SetObjectID(QStringLiteral("main_id"), s->MainParentID());
    SetInteger(QStringLiteral("is_conj"), s->IsConj());
    SetDateTime(QStringLiteral("changetime"), s->ChangeTime());
    SetString(QStringLiteral("owner"), s->Owner());
    SetFloat(QStringLiteral("tax_1"), s->Tax1());
    SetFloat(QStringLiteral("tax_2"), s->Tax2());
    SetFloat(QStringLiteral("tax_3"), s->TaxOther());
    SetFloat(QStringLiteral("tax_4"), s->Tax4());
    SetString(QStringLiteral("tarif"), s->TarifLevelGr());
    // Asked once and used for the three cases below, which exclude each other: at most one of them
    // writes the report id. An object of a derived class under the airline column gets none of
    // them.
    const QString column = ReportColumn();
    if (column == AirlineColumn && object->metaObject() == &TpdSale::staticMetaObject)
        SetObjectID(AirlineColumn, s->GetReportID());
    SetInteger(QStringLiteral("Alien"), s->Alien());
    SetFloat(QStringLiteral("Psum_Total_ReadOnly"), s->PsumTotalReadOnly());
    SetFloat(QStringLiteral("course"), s->Course());
    SetString(QStringLiteral("NUM_BRON"), s->NumBrone());
    SetString(QStringLiteral("KOD_OPER"), s->KodOper());
    SetString(QStringLiteral("PROREYT_INFO"), s->ProreitInfo());
    SetString(QStringLiteral("PR_PRINT"), s->PrPrint());
    SetString(QStringLiteral("FILE_SABRE"), s->FileSabre());
    SetInteger(QStringLiteral("SABRE_CH"), s->SabreCh());
    SetString(QStringLiteral("SABRE_NUM"), s->SabreNum());
    SetString(QStringLiteral("ISI"), s->ISI());
    SetString(QStringLiteral("NUM_IATA"), s->NumIATA());
    SetInteger(QStringLiteral("TICKET_STATUS"), s->TicketStatus()->ValueIndex());
    SetString(QStringLiteral("IT"), s->IT());
    SetString(QStringLiteral("EIT"), s->EIT());
    SetString(QStringLiteral("PIT"), s->PIT());
    SetString(QStringLiteral("CONJ_TICKET"), s->ConjTicket());
    SetString(QStringLiteral("or_dest"), s->OrDest());
    SetString(QStringLiteral("tour_code"), s->TourCode());
    SetString(QStringLiteral("EX_ISSUE"), s->ExchIssue());
    SetString(QStringLiteral("ORIGINAL_ISSUE"), s->OriginalIssue());
    SetString(QStringLiteral("type_pay"), s->TypePay());
    SetString(QStringLiteral("num_old"), s->NumOld());
    SetString(QStringLiteral("city_name"), s->CityName());
    SetString(QStringLiteral("rem2"), s->Rem2());
    SetString(QStringLiteral("TYPE_OPL_TXT"), s->TypeOplTxt());
    SetObjectID(QStringLiteral("scs_reestr_proverka_id"), s->ScsReestrProverkaID());
    SetFloat(QStringLiteral("num_pz_in_reestr"), s->NumPzInReestr());
    SetFloat(QStringLiteral("psum_spkomis"), s->PSumSpKomis());
    if (column == KassirColumn)
        SetObjectID(KassirColumn, s->GetReportID());
    SetString(QStringLiteral("VALIDATOR"), s->ValidatorName());
    SetObjectID(QStringLiteral("VALIDATOR_ID"), s->ValidatorID());
    SetInteger(QStringLiteral("E_TICKET"), s->ETicket());
    SetString(QStringLiteral("SABRE_REM"), s->SabreRem());
    SetInteger(QStringLiteral("PROV_STATUS"), s->ProvStatus());
    SetString(QStringLiteral("ROE"), s->ROE());
    SetString(QStringLiteral("total_fc"), s->TotalFC());
    SetString(QStringLiteral("issued_in_con_with"), s->IssuedInConWith());
    SetFloat(QStringLiteral("psum_tax_on_mco"), s->PSumTaxOnMCO());
    SetFloat(QStringLiteral("psum_other_charges"), s->PSumOtherCharges());
    SetString(QStringLiteral("info1"), s->Info1());
    SetString(QStringLiteral("info2"), s->Info2());
    SetString(QStringLiteral("info3"), s->Info3());
    // Reached by a mapper with a report column of its own; the two known columns were dealt with
    // above, in their places among the other fields.
    if (column != AirlineColumn && column != KassirColumn)
        SetObjectID(column, s->GetReportID());
}

// Sets the organisation on every sale that names the report in either of its two report columns,
// with a single statement and without loading the sales as objects.
void TSQLpdSale::SetOrgByReport(TObjectID orgId, TObjectID reportId)
{
    exec(QStringLiteral("update scs_sale set org_id = ") + idText(orgId) + QStringLiteral(" where ")
         + QStringLiteral(" SCS_REPORT_TO_KASSIR_ID = ") + idText(reportId)
         + QStringLiteral(" or SCS_REPORT_TO_AIRLINE_ID = ") + idText(reportId));
}

void TSQLpdSale::OpenByNumInKassirReport(double num, TObjectID typeOperationId, TObjectID reportKassirId)
{
    open(SelectSQL() + QStringLiteral(" where num = ") + numberText(num) + QStringLiteral(" and ")
         + QStringLiteral(" type_operation_id = ") + idText(typeOperationId)
         + QStringLiteral(" and SCS_REPORT_TO_KASSIR_ID = ") + idText(reportKassirId));
}

void TSQLpdSale::OpenByRem2(const QString &text)
{
    TSQLParams p;
    bindText(p, QStringLiteral("REM2"), text);
    open(SelectSQL() + QStringLiteral(" where rem2 = :REM2"), p);
}

// The list has to be whole numbers separated by commas, such as "1, 3", which becomes in (1,3).
// ScsParseIdList throws on anything else, an empty list included, so the statement is never sent
// with empty brackets. A blank condition is replaced by 0=0 to complete the text after "and".
void TSQLpdSale::OpenByTicketStatus(const QString &statusList, const QString &condition)
{
    const QStringList statuses = ScsParseIdList(statusList);
    open(SelectSQL() + QStringLiteral(" where TICKET_STATUS in (") + statuses.join(QLatin1Char(','))
         + QStringLiteral(") and ") + (condition.trimmed().isEmpty() ? QStringLiteral("0=0") : condition));
}

void TSQLpdSale::OpenInWorkPeriod()
{
    TSQLParams p;
    open(SelectSQL() + workPeriodWhere(Session(), p), p);
}

// Opens the sales whose main_id points to the given one. With no sale the default id is bound, so
// the pointer may be null.
void TSQLpdSale::OpenByMainSale(TpdSale *sale)
{
    TSQLParams p;
    AddIdParam(p, QStringLiteral("id"), sale ? sale->GetID() : TObjectID());
    open(SelectSQL() + QStringLiteral(" where main_id=:id"), p);
}

void TSQLpdSale::OpenByKodAviaNum(const QString &kodAvia, double num)
{
    TSQLParams p;
    bindText(p, QStringLiteral("KOD_AVIA"), kodAvia);
    open(SelectSQL() + QStringLiteral(" where kod_avia = :KOD_AVIA and num = ") + numberText(num), p);
}

void TSQLpdSale::OpenWithoutDocument(TDateTime dateFrom, TDateTime dateTo)
{
    TSQLParams p;
    const QString period = dayRange(p, QStringLiteral("dat"), dateFrom, dateTo);
    // A missing document is stored either as null or as 0, and both count. The brackets are needed
    // because "and" binds tighter than "or": without them the rows with doc_id = 0 would come from
    // every period.
    open(SelectSQL() + QStringLiteral(" where ") + (period.isEmpty() ? QString() : period + QStringLiteral(" and "))
             + QStringLiteral("(doc_id is null or doc_id=0)"),
         p);
}

void TSQLpdSale::OpenByReportID(TObjectID reportId)
{
    open(SelectSQL() + QStringLiteral(" where ") + QStringLiteral(" scs_report_to_airline_id = ") + idText(reportId));
}

void TSQLpdSale::OpenByKassirReport(TObjectID reportKassirId)
{
    open(SelectSQL() + QStringLiteral(" where ") + QStringLiteral(" scs_report_to_kassir_id = ")
         + idText(reportKassirId));
}

// The operation types are picked by their code, 1 or 2, and not by id. Ordering by currency and
// then by operation type puts the rows of one currency together, so a reader can total them group
// by group in a single pass.
void TSQLpdSale::OpenReportSalesAndRefunds(TObjectID reportId)
{
    open(QStringLiteral("select * from scs_sale a  where a.scs_report_to_airline_id = ") + idText(reportId)
         + QStringLiteral(" and type_operation_id in (select b.id from scs_type_operation b where b.code in (1,2))")
         + QStringLiteral(" order by cur_fare_id, type_operation_id"));
}

// Gives the same rows as OpenByReportID; the two conditions differ only in the case of the column
// name, which SQL ignores.
void TSQLpdSale::OpenByAirlineReport(TObjectID reportId)
{
    open(SelectSQL() + QStringLiteral(" where SCS_REPORT_TO_AIRLINE_ID = ") + idText(reportId));
}

void TSQLpdSale::OpenInWorkPeriodByPay(TObjectID curFareId, TObjectID typePayId)
{
    TSQLParams p;
    // The payments are tested in a subquery and not joined, so a sale paid in two parts of the
    // same payment type comes back once. With a join it would appear twice and be totalled twice.
    open(SelectSQL() + workPeriodWhere(Session(), p) + QStringLiteral(" and cur_fare_id  = ") + idText(curFareId)
             + QStringLiteral(" and ") + QStringLiteral("scs_sale_id") + QStringLiteral(" in (select ")
             + QStringLiteral("scs_sale_id") + QStringLiteral(" from scs_pay where scs_type_pay_id = ") + idText(typePayId)
             + QStringLiteral(")"),
         p);
}

// Like OpenInWorkPeriodByPay, but for one day in place of the work period. A null day gives no
// rows here, while a work period with no bounds there gives all days.
void TSQLpdSale::OpenByPayOnDate(TObjectID typePayId, TObjectID curFareId, TDateTime dat)
{
    TSQLParams p;
    open(SelectSQL() + QStringLiteral(" where cur_fare_id  = ") + idText(curFareId) + QStringLiteral(" and ")
             + QStringLiteral("scs_sale_id") + QStringLiteral(" in (select ") + QStringLiteral("scs_sale_id")
             + QStringLiteral(" from scs_pay where scs_type_pay_id = ") + idText(typePayId) + QStringLiteral(")")
             + QStringLiteral(" and ") + oneDay(p, QStringLiteral("dat"), dat),
         p);
}

void TSQLpdSale::OpenByInvoicePayOnDate(bool onlyNumbered, TObjectID curFareId, TDateTime dat)
{
    TSQLParams p;
    // The join with the payment types stays inside the subquery, so a sale with several payments
    // that call for an invoice is still returned once. IS_CREATE_INVOICE on the payment type
    // decides, not a particular payment type id.
    QString sql = SelectSQL() + QStringLiteral(" where cur_fare_id  = ") + idText(curFareId) + QStringLiteral(" and ")
        + QStringLiteral("scs_sale_id") + QStringLiteral(" in (select a.") + QStringLiteral("scs_sale_id")
        + QStringLiteral(" from scs_pay a, scs_type_pay b where ")
        + QStringLiteral(" a.scs_type_pay_id = b.scs_type_pay_id and b.IS_CREATE_INVOICE = 1)")
        + QStringLiteral(" and ") + oneDay(p, QStringLiteral("dat"), dat);
    // Drops the sales whose number is 0, and with them those whose number is null, since null <> 0
    // is not true in SQL.
    if (onlyNumbered)
        sql += QStringLiteral(" and num <> 0 ");
    open(sql, p);
}

void TSQLpdSale::OpenRefundsOfMol(TDateTime dat, TObjectID molId, TObjectID curFareId)
{
    // Only the sale's columns, so that the joined book's columns of the same names stay out.
    TSQLParams p;
    open(QStringLiteral("SELECT a.* FROM ") + TableName() + QStringLiteral(" a, scs_type_operation b where a.type_operation_id = b.id and ")
             + QStringLiteral(" a.mol_id = ") + idText(molId) + QStringLiteral(" and ") + oneDay(p, QStringLiteral("a.dat"), dat)
             + QStringLiteral(" and b.code = 2 and a.cur_fare_id = ") + idText(curFareId),
         p);
}

void TSQLpdSale::OpenMcoOfMol(TDateTime dat, TObjectID molId, TObjectID curFareId)
{
    TSQLParams p;
    // As in OpenRefundsOfMol, only the columns of the sale are selected. The blank type decides
    // which rows qualify, by FORM_BSO_ID = 3, and a sale without a matching blank type is left out
    // by the join.
    open(QStringLiteral("SELECT a.* FROM ") + TableName()
             + QStringLiteral(" a, bso_type b where a.bso_type_id = b.type_id and ") + QStringLiteral(" a.mol_id = ")
             + idText(molId) + QStringLiteral(" and ") + oneDay(p, QStringLiteral("a.dat"), dat)
             + QStringLiteral(" and b.FORM_BSO_ID = 3 and a.cur_fare_id = ") + idText(curFareId),
         p);
}

// The id also chooses the column searched. With a sale id the text is sought in num_old of the
// other sales; without one it is sought in SABRE_NUM, and no sale is excluded.
void TSQLpdSale::OpenByNumOld(const QString &text, TObjectID saleId)
{
    TSQLParams p;
    bindText(p, QStringLiteral("TEXT"), text);
    if (!saleId.isNull())
        open(SelectSQL() + QStringLiteral(" where num_old = :TEXT and scs_sale_id <> ") + idText(saleId), p);
    else
        open(SelectSQL() + QStringLiteral(" where SABRE_NUM = :TEXT"), p);
}

void TSQLpdSale::OpenOtherByNum(const QString &numText, const QString &kodAvia, TObjectID saleId)
{
    TSQLParams p;
    bool ok = false;
    const double num = numText.trimmed().toDouble(&ok);
    // Text that is not a number is bound as 0, so it finds the sales whose num is 0 and does not
    // raise an error. Blanks around the digits are ignored: " 125 " is sought as 125.
    AddParam(p, QStringLiteral("NUM"), TFieldType::Float, ok ? num : 0.0);
    QString sql = SelectSQL() + QStringLiteral(" where num = :NUM and scs_sale_id <> ") + idText(saleId);
    // An empty kod_avia means the code is not compared at all, so the same number under another
    // code is found too. OpenOtherBySabreNum follows the same rule.
    if (!kodAvia.isEmpty()) {
        bindText(p, QStringLiteral("KOD_AVIA"), kodAvia);
        sql += QStringLiteral(" and kod_avia = :KOD_AVIA");
    }
    open(sql, p);
}

void TSQLpdSale::OpenOtherBySabreNum(const QString &sabreNum, const QString &kodAvia, TObjectID saleId)
{
    TSQLParams p;
    bindText(p, QStringLiteral("SABRE_NUM"), sabreNum);
    QString sql = SelectSQL() + QStringLiteral(" where sabre_num = :SABRE_NUM and scs_sale_id <> ") + idText(saleId);
    if (!kodAvia.isEmpty()) {
        bindText(p, QStringLiteral("KOD_AVIA"), kodAvia);
        sql += QStringLiteral(" and kod_avia = :KOD_AVIA");
    }
    open(sql, p);
}

// Each argument narrows the result only when it is filled in: a null date, a num of 0 or below, an
// empty sabreNum and a null molId add nothing. With all of them blank the whole table is opened.
// The starting 0=0 lets every filter begin with " and ".
void TSQLpdSale::OpenBySearch(const QString &sabreNum, double num, TDateTime dateFrom, TDateTime dateTo, TObjectID molId)
{
    TSQLParams p;
    QString sql = SelectSQL() + QStringLiteral(" where 0=0");
    if (const QString period = dayRange(p, QStringLiteral("dat"), dateFrom, dateTo); !period.isEmpty())
        sql += QStringLiteral(" and ") + period;
    if (num > 0)
        sql += QStringLiteral(" and num = ") + numberText(num);
    if (!sabreNum.isEmpty()) {
        bindText(p, QStringLiteral("SABRE_NUM"), sabreNum);
        sql += QStringLiteral(" and sabre_num = :SABRE_NUM");
    }
    if (!molId.isNull())
        sql += QStringLiteral(" and mol_id = ") + idText(molId);
    open(sql, p);
}

bool TSQLpdSale::HasDuplicate(const QString &kodAvia, double num, TObjectID typeOperationId, TObjectID saleId)
{
    // A number of 0 stands for no number here, so any count of such sales may exist side by side
    // without being duplicates.
    if (num == 0)
        return false;
    TSQLParams p;
    bindText(p, QStringLiteral("KOD_AVIA"), kodAvia);
    // The check runs on a query of its own, not on the mapper's dataset, so it can be made while
    // rows are open there. The unique_ptr frees the query also when the statement throws.
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(QStringLiteral("select scs_sale_id from scs_sale where kod_avia = :KOD_AVIA and num = ")
                          + numberText(num) + QStringLiteral(" and type_operation_id = ") + idText(typeOperationId)
                          + QStringLiteral(" and scs_sale_id <> ") + idText(saleId),
                      QString(), p, query.get());
    // One row is enough: the sale itself is excluded by its id, so whatever is left is another
    // sale with the same code, number and operation type.
    return !query->Eof();
}

// The document id is taken from the first sale and written to all of them, so the ids held by the
// other objects are not looked at. If the first has none, the link is cleared for the whole list.
// The list has to hold sales, as the cast is not checked.
void TSQLpdSale::UpdateDocID(TPDList *sales)
{
    if (!sales || sales->Count() == 0)
        return;
    QList<TObjectID> ids;
    for (int i = 0; i < sales->Count(); ++i)
        ids << sales->Item(i)->GetID();
    UpdateDocIDOf(ids, static_cast<TpdSale *>(sales->Item(0))->DocID());
}

void TSQLpdSale::UpdateDocIDOf(const QList<TObjectID> &saleIds, TObjectID docId)
{
    if (saleIds.isEmpty())
        return;
    // In chunks, so that a long list keeps the statement within the server's limits.
    constexpr int Chunk = 500;
    // A null id is written as the SQL word null, which OpenWithoutDocument recognises as no
    // document.
    const QString set = docId.isNull() ? QStringLiteral("update scs_sale set doc_id = null where scs_sale_id in (")
                                       : QStringLiteral("update scs_sale set doc_id = ") + idText(docId)
            + QStringLiteral(" where scs_sale_id in (");
    // For 1,200 ids the loop sends three updates, of 500, 500 and 200 ids; std::min stops the last
    // one at the end of the list.
    for (int from = 0; from < saleIds.size(); from += Chunk) {
        QStringList ids;
        for (int i = from; i < std::min<int>(from + Chunk, saleIds.size()); ++i)
            ids << idText(saleIds.at(i));
        exec(set + ids.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
}

// Registers a list that is still reading its rows in pages, so that Commit and Rollback can finish
// it. Adding the same list twice has no effect. The entries are QPointers: the mapper does not own
// the lists, and one destroyed early turns into null.
void TSQLpdSale::AddPagedRead(QObject *list)
{
    if (!m_pagedReads.contains(list))
        m_pagedReads << list;
}

void TSQLpdSale::RemovePagedRead(QObject *list)
{
    m_pagedReads.removeAll(list);
    // Also clears the entries of lists that were destroyed without taking themselves off.
    m_pagedReads.removeAll(nullptr);
}

void TSQLpdSale::finishPagedReads(bool rollingBack)
{
    // each finished read takes itself off the list
    const QList<QPointer<QObject>> reads = m_pagedReads;
    for (const QPointer<QObject> &read : reads) {
        // The cast gives null for a list that has been destroyed, even by an earlier step of this
        // loop, and for an object that is not a TpdSaleList; both are passed over.
        auto *list = qobject_cast<TpdSaleList *>(read.data());
        if (!list)
            continue;
        // Before a commit an error from FetchAll goes on to the caller, and the commit does not
        // take place.
        if (!rollingBack) {
            list->FetchAll();
            continue;
        }
        // Before a rollback a failed read must not get in the way: the error is dropped so that
        // the other lists are still finished and the transaction is rolled back.
        try {
            list->FetchAll();
        } catch (const std::exception &) {
            // FetchMore has ended the read as broken: the list says it is incomplete
        }
    }
    m_pagedReads.removeAll(nullptr);
}

// The open reads are finished first, while the transaction they were started in still exists; rows
// fetched after its end could fail or belong to another state of the data.
void TSQLpdSale::Commit()
{
    finishPagedReads(false);
    TSQLpdFlowDoc2::Commit();
}

void TSQLpdSale::Rollback()
{
    finishPagedReads(true);
    TSQLpdFlowDoc2::Rollback();
}

// The other mappers are told after the inherited save, so a failed save, which throws, leaves
// their caches alone. The id is also read after it, so an id assigned during the save is the one
// that gets used.
void TSQLpdSale::Save(TPDObject *object, bool insertWithGivenId)
{
    TSQLpdFlowDoc2::Save(object, insertWithGivenId);
    forgetInSaleMappers(object->GetID());
}

void TSQLpdSale::Delete(TPDObject *object)
{
    // The id is taken before the inherited delete, since the object may no longer carry it
    // afterwards. A sale without an id has nothing to look up in the other caches.
    const TObjectID id = object->GetID();
    TSQLpdFlowDoc2::Delete(object);
    if (!id.isNull())
        forgetInSaleMappers(id);
}

// Several mappers of one session can each hold their own object for the same sale row. Dropping it
// from the others makes their next read take the changed row and not a stale copy. Mappers of
// other kinds fail the dynamic_cast and are skipped, and this mapper is left out because its own
// cache is handled by the inherited methods.
void TSQLpdSale::forgetInSaleMappers(TObjectID id)
{
    TSparseStringArray &mappers = Session()->MapperCache();
    for (int i = 0; i < mappers.Count(); ++i)
        if (auto *sale = dynamic_cast<TSQLpdSale *>(mappers.Value(i)); sale && sale != this)
            sale->RemoveFromCache(id);
}

// Lets the server count and add up a report without loading its sales. The column name goes into
// the statement as it stands, so it must be a real column of scs_sale. All three pointers are
// written without a test and must not be null. For a report with no sales the count is 0, and the
// sums, null in SQL, turn into 0.
void TSQLpdSale::ReportTotals(const QString &column, TObjectID reportId, qint64 *count, double *psumFare,
                              double *psumTotal)
{
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    OpenSQLWithParams(QStringLiteral("select count(*), sum(psum_fare), sum(psum_total) from scs_sale where ") + column
                          + QStringLiteral(" = ") + idText(reportId),
                      QString(), TSQLParams(), query.get());
    *count = query->FieldValue(0).toLongLong();
    *psumFare = query->FieldValue(1).toDouble();
    *psumTotal = query->FieldValue(2).toDouble();
    query->Close();
}

// Removes an airline report's hold on its sales in steps whose order matters. Sales with a
// non-null SCS_REPORT_TO_KASSIR_ID are only detached; the remaining ones are deleted with their
// dependent rows. Of 10 sales, 7 of them with such an id, 7 stay with an empty airline column and
// 3 are deleted. The row of the report itself is not deleted here.
void TSQLpdSale::DeleteAirlineReport(TObjectID reportId)
{
    const QString r = idText(reportId);
    // Kept as text and evaluated anew in each delete, so after the detaching update it covers only
    // the sales that are to go.
    const QString ofReport = QStringLiteral(" (select scs_sale_id from scs_sale where SCS_REPORT_TO_AIRLINE_ID = ") + r
        + QStringLiteral(")");
    // Resets in_report on the reports named in the sales' SCS_REPORT_TO_KASSIR_ID. It has to come
    // before the next update, which clears the very column this subquery uses to find the sales.
    exec(QStringLiteral(" update SCS_REPORT_TO_AIRLINE set in_report = 0 where  scs_report_to_airline_id in (select "
                        "b.scs_report_to_kassir_id from SCS_REPORT_TO_AIRLINE a, scs_sale b where  "
                        "a.scs_report_to_airline_id = b.SCS_REPORT_TO_AIRLINE_ID and  b.SCS_REPORT_TO_AIRLINE_ID = ")
         + r + QStringLiteral(" and ")
         + QStringLiteral(" (b.SCS_REPORT_TO_KASSIR_ID is not null or b.SCS_REPORT_TO_KASSIR_ID <> 0))"));
    // From here on the detached sales no longer match the report id, which is what protects them
    // and their details from the deletes below.
    exec(QStringLiteral(" update scs_sale set SCS_REPORT_TO_AIRLINE_ID = null where  SCS_REPORT_TO_AIRLINE_ID = ") + r
         + QStringLiteral(" and ") + QStringLiteral(" (SCS_REPORT_TO_KASSIR_ID is not null or SCS_REPORT_TO_KASSIR_ID <> 0)"));
    // The dependent rows go before the sales, because ofReport finds them through scs_sale; once
    // the sales were gone it would select nothing and the details would be left behind.
    exec(QStringLiteral(" delete from scs_sale_detail where scs_sale_id in ") + ofReport);
    exec(QStringLiteral(" delete from scs_tax where scs_sale_id in ") + ofReport);
    exec(QStringLiteral(" delete from scs_tax_detail where scs_sale_id in ") + ofReport);
    exec(QStringLiteral(" delete from scs_pay where scs_sale_id in ") + ofReport);
    // The source records go as well, so that no row is left without its sale.
    exec(QStringLiteral(" delete from scs_sale_advanced where scs_sale_id in ") + ofReport);
    exec(QStringLiteral(" delete from scs_sale where SCS_REPORT_TO_AIRLINE_ID = ") + r);
}

void TSQLpdSale::OpenKassirSalesInPeriod(TObjectID flowProcessInId, TObjectID curFareId, TDateTime dateFrom,
                                         TDateTime dateTo)
{
    TSQLParams p;
    const QString period = dayRange(p, QStringLiteral("ss.DAT"), dateFrom, dateTo);
    // The condition on SCS_REPORT_TO_KASSIR_ID is always present, so the clause after "where" is
    // never empty, even with no period. A null process or currency id leaves that filter out.
    QString sql = QStringLiteral("SELECT ss.* FROM scs_sale ss") + QStringLiteral(" where ")
        + (period.isEmpty() ? QString() : period + QStringLiteral(" and "))
        + QStringLiteral("ss.SCS_REPORT_TO_KASSIR_ID is not null");
    if (!flowProcessInId.isNull())
        sql += QStringLiteral(" and ss.flow_process_in_id = ") + idText(flowProcessInId);
    if (!curFareId.isNull())
        sql += QStringLiteral(" and ss.Cur_Fare_ID = ") + idText(curFareId);
    open(sql, p);
}

// --- id lists ------------------------------------------------------------------------------

QStringList ScsParseIdList(const QString &text)
{
    // Up to 18 digits are allowed, so each id fits a signed 64-bit integer, whose largest value
    // has 19. A sign, a point, a quote or a word is refused, which lets callers put the result
    // straight into SQL text.
    static const QRegularExpression whole(QStringLiteral("^\\s*\\d{1,18}\\s*$"));
    QStringList ids;
    // Empty parts are kept by split, so "", "5," and "5,,8" each yield a part without digits and
    // are refused. " 5, 8" gives "5" and "8"; repeated ids are not merged.
    const QStringList parts = text.split(QLatin1Char(','));
    for (const QString &part : parts) {
        if (!whole.match(part).hasMatch())
            throw EFWError(QStringLiteral("Недопустимый список идентификаторов: \"") + text
                           + QStringLiteral("\". Ожидаются целые числа через запятую."));
        ids << part.trimmed();
    }
    return ids;
}

QStringList ScsParseSaleFilter(const QString &filter)
{
    // The whole filter must have this one form, in any letter case. The part between the brackets
    // may hold no further bracket, so a nested select does not match.
    static const QRegularExpression form(QStringLiteral("^\\s*scs_sale_id\\s+in\\s*\\(([^()]*)\\)\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(filter);
    if (!m.hasMatch())
        throw EFWError(QStringLiteral("Недопустимый фильтр продаж: \"") + filter
                       + QStringLiteral("\". Ожидается \" scs_sale_id in (…)\" с целыми числами."));
    // Only the inside of the brackets goes on: " scs_sale_id in (5, 8)" yields "5" and "8". An
    // empty pair of brackets passes the pattern above but is refused here.
    return ScsParseIdList(m.captured(1));
}

// Always throws, so a caller can use it as the last branch after trying the mapper types it knows.
// The message names the class of the mapper, or "(none)" for a null pointer.
void ScsRefuseVariantMapper(const char *queries, TDMObject *mapper)
{
    throw EFWError(QLatin1String(queries) + QStringLiteral(": the mapper ")
                   + (mapper ? QString::fromLatin1(mapper->metaObject()->className()) : QStringLiteral("(none)"))
                   + QStringLiteral(" does not answer its queries"));
}

// Only supplies the message that a ticket with a refund certificate cannot be deleted until that
// certificate is; the check and the refusal are up to the caller.
QString ScsRefundCertificateRefusal()
{
    return QStringLiteral("По билету софрмирована справка на возврат. Удаление невозможно.\r\n"
                          "Сначала удалите документ справка на возврат.");
}

// The outer brackets hold the condition together when the ids need more than one list, as 3,200
// ids do, so it can be combined with other conditions by "and".
QString ScsInCondition(const QString &column, const QStringList &ids)
{
    // Firebird takes at most 1,500 values in one list
    return QLatin1Char('(') + SQLInLists(column, ids, 1500) + QLatin1Char(')');
}
