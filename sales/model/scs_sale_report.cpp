// Putting a sale into a cashier's or an airline report: the step that turns an edited or
// imported sale into an accounted one. Every change stays in the session's transaction; the
// caller commits, or rolls back after a refusal.
#include "scs_sale.h"

#include "scs_dm_sql_sale.h"
#include "scs_mapper.h"
#include "scs_pd_divergence.h"
#include "scs_report_hooks.h"
#include "scs_pd_common.h"

#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_registry.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_routines.h>

#include <cmath>
#include <memory>

namespace {

QString payKindCode(TpdPay *pay)
{
    return pay->ScsTypePay() ? pay->ScsTypePay()->ShortName() : QString();
}

void runSaleTemplate(TDMSession *session, const QString &name, TObjectID reportId, TObjectID saleId)
{
    auto *mapper = ScsMapperOf<TSQLObjectBase>(session, &TpdSale::staticMetaObject);
    std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
    OpenSQLFile(session, &TpdSale::staticMetaObject, query.get(),
                QVariantList {QVariant::fromValue(reportId), QVariant::fromValue(saleId)},
                QStringList {QStringLiteral("ReportID"), QStringLiteral("SaleID")}, name);
    query->Close();
}

} // namespace

void TpdSale::linkToReport(TPDObject *report, TObjectID saleId)
{
    const TObjectID reportId = report->GetID();
    const bool buch = ScsFlag::Read(ScsReadText(GetSession(), {ScsKeyTypePayInReport, ScsScope::Global}));
    runSaleTemplate(GetSession(), buch ? QStringLiteral("InsertIntoScsReport") : QStringLiteral("InsertIntoScsKassirReport"),
                reportId, saleId);
    if (saleId != GetID())
        return;
    // The sale's own columns follow, so that its next save keeps the link.
    const QString column = ScsMapperOf<TSQLpdSale>(this)->ReportColumn();
    if (buch) {
        m_reportBuchId = reportId;
        if (column.compare(QLatin1String("SCS_REPORT_TO_AIRLINE_ID"), Qt::CaseInsensitive) == 0
            && metaObject() == &TpdSale::staticMetaObject)
            SetReportID(reportId);
    } else {
        m_reportKassirId = reportId;
        if (column.compare(QLatin1String("SCS_REPORT_TO_KASSIR_ID"), Qt::CaseInsensitive) == 0)
            SetReportID(reportId);
    }
}

void TpdSale::SaveToReport(TPDObject *report, const QString &className, bool skipDateCheck)
{
    TDMSession *session = GetSession();
    // Blank number and working date.
    if (m_num == 0 && m_eTicket == 0)
        throw EFWError(QStringLiteral("Номер бланка не указан."));
    if (!skipDateCheck && GetDateWork(session).toDate() != m_dat.toDate())
        throw EFWError(QStringLiteral("Дата билета ") + m_sabreNum + QStringLiteral(" не совпадает с рабочей датой."));
    // The link.
    if (report)
        linkToReport(report, GetID());
    // An exchange, or a pair of an exchange and a terminal payment merged into one.
    TpdPayList *pays = GetPayList();
    bool exchange = false;
    if (pays->Count() == 1) {
        const QString code = payKindCode(pays->GetItem(0));
        exchange = code == QLatin1String("PT") || code == QLatin1String("EX");
    } else if (pays->Count() == 2) {
        const QString first = payKindCode(pays->GetItem(0));
        const QString second = payKindCode(pays->GetItem(1));
        int drop = -1;
        if (first == QLatin1String("PT") && second == QLatin1String("EX"))
            drop = 1;
        else if (first == QLatin1String("EX") && second == QLatin1String("PT"))
            drop = 0;
        if (drop >= 0) {
            exchange = true;
            pays->DeleteAt(drop);
            TpdPay *rest = pays->GetItem(0);
            const QString issue = m_exchIssue.left(14);
            rest->SetAddInf(issue);
            rest->SetAddNum(issue);
            // Saves the remaining payment and deletes the dropped one.
            pays->SaveAll();
            RefreshTypeOplTxt();
        }
    }
    // The base currency for a sale without payment currency.
    if (CurFareID().isNull()) {
        const TObjectID base = GetBaseCurrencyID(session);
        SetCurFareID(base);
        for (int i = 0; i < pays->Count(); ++i) {
            TpdPay *pay = pays->GetItem(i);
            pay->SetCurFareID(base);
            pay->SetCurrencyID(base);
            pay->Save();
        }
    }
    // An exchange has no sums of its own.
    TpdTaxList *taxes = GetTaxList();
    if (exchange) {
        SetPsumFare(0);
        SetPsumFareDecl(0);
        SetPsumCom(0);
        SetTax1(0);
        SetTax2(0);
        SetTax4(0);
        SetPsumTax(0);
        SetPsumTotalReadOnly(0);
        SetPsumTotal(0);
        TpdPay *first = pays->GetItem(0);
        first->SetPsum(0);
        first->SetPSumFare(0);
        first->Save();
        for (int i = 0; i < taxes->Count(); ++i) {
            TpdTax *tax = taxes->GetItem(i);
            tax->SetPSum(0);
            tax->SetPSumFare(0);
            tax->Save();
        }
    }
    // Cash rounded to the currency's cash digits (decimal rounding: 1.005 gives 1.01).
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        if (payKindCode(pay) != QLatin1String("CA") || m_psumTotal == std::trunc(m_psumTotal))
            continue;
        SetPsumTotalReadOnly(m_psumTotal);
        std::unique_ptr<TpdScsDivergence> row(TpdScsDivergence::CreateByCurrency(session, CurFareID()));
        if (row->HasID())
            pay->SetPsum(fwRoundTo(int(row->RoundTo()), pay->Psum()));
        pay->Save();
    }
    // The cashier, sub-division and organisation.
    TPDObject *own = GetReport();
    if (ScsIsOfClass(own, "TpdScsReportKassir")) {
        SetOrgID(own->property("OrgID").value<TObjectID>());
        SetPdrID(own->property("PdrID").value<TObjectID>());
        SetMolID(own->property("MolID").value<TObjectID>());
    }
    if (MolID().isNull()) {
        TpdMol *mol = GetCurrentMol(session);
        if (mol && mol->HasID()) {
            SetMolID(mol->GetID());
            SetPdrID(mol->GetPdrID());
            TpdPdr *pdr = Pdr();
            if (pdr)
                SetOrgID(pdr->property("OrgID").value<TObjectID>());
        }
    }
    // The currencies, the tax columns and the fare level.
    if (CurFareID().isNull())
        SetCurFareID(CurFareDeclID());
    if (CurFareDeclID() == CurFareID())
        SetKursFare(1);
    SetPsumTax(0);
    SetPsumTax(taxes->GetSumPSumFareUnpaid());
    if (CurFareDeclID() == CurFareID())
        SetFloatField(m_psumFareDecl, m_psumFare);
    RecalcTaxSums();
    SetTarifLevelGr(GetFareBasisSummary());
    for (int i = 0; i < taxes->Count(); ++i)
        taxes->GetItem(i)->SetCurFareID(taxes->GetItem(i)->CurrencyID());
    taxes->SaveAll();
    // A cash or card payment beside an exchange without additional collection.
    if (pays->Count() == 2
        && (payKindCode(pays->GetItem(0)) == QLatin1String("CA") || payKindCode(pays->GetItem(0)) == QLatin1String("CC"))
        && payKindCode(pays->GetItem(1)) == QLatin1String("EX") && m_pit == QLatin1String("NO ADC")) {
        SetPsumFare(0);
        SetPsumTotal(0);
    }
    // The coupons in order; the report must not hold the ticket or the blank yet.
    GetDetailList()->Sort(QStringLiteral("NumCoup"), false);
    const TObjectID reportId = report ? report->GetID() : GetReportID();
    const QStringList names {QStringLiteral("SabreNum"), QStringLiteral("TypeOperationID"), QStringLiteral("KodAvia"),
                             QStringLiteral("ReportID"), QStringLiteral("SaleID")};
    const QVariant operation = QVariant::fromValue(TypeOperationID());
    if (ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("CheckSabreNumKodAviaReport"),
                             {m_sabreNum, operation, m_kodAvia, QVariant::fromValue(reportId), QVariant::fromValue(GetID())},
                             names))
        throw EFWError(QStringLiteral("Билет с %1 %2 уже содержится в отчете кассира")
                           .arg(m_sabreNum, QStringLiteral("номером билета")));
    // A sale without blank number (an e-ticket) has no blank to be held twice: number 0 would
    // match every other such sale of the report.
    QStringList numNames = names;
    numNames[0] = QStringLiteral("Num");
    if (m_num != 0
        && ScsNamedQueryHasRows(session, &TpdSale::staticMetaObject, QStringLiteral("CheckNumKodAviaReport"),
                             {m_num, operation, m_kodAvia, QVariant::fromValue(reportId), QVariant::fromValue(GetID())},
                             numNames))
        throw EFWError(QStringLiteral("Билет с %1 %2 уже содержится в отчете кассира")
                           .arg(floatText(m_num), QStringLiteral("номером бланка")));
    // The refunds of the sale take its cashier, route and validator.
    FreeDetailList();
    const TPDClass childClass = FindPDClass(className);
    TpdSaleList *children = MainChildren();
    for (int i = 0; i < children->Count(); ++i) {
        TpdSale *listed = children->GetItem(i);
        if (listed->OperationCode() != 2)
            continue;
        std::unique_ptr<TPDObject> loaded(
            TPDObject::CreateById(childClass ? childClass : &TpdSale::staticMetaObject, session, listed->GetID()));
        auto *child = static_cast<TpdSale *>(loaded.get());
        child->SetMainParentID(TObjectID());
        child->SetMolID(MolID());
        child->SetPdrID(PdrID());
        child->SetKodAvia(m_kodAvia);
        child->SetOrgID(OrgID());
        child->SetOrigDist(m_origDist);
        child->SetValidatorName(m_validatorName);
        child->SetValidatorID(ValidatorID());
        child->Save();
        if (report)
            linkToReport(report, child->GetID());
    }
    SetMainChildren(nullptr);
    // The ticket status from the cash records still to print.
    if (report) {
        std::unique_ptr<TPDList> cash(TPDList::CreateBySQLFile(&TpdSaleList::staticMetaObject, session,
                                                               &TpdSale::staticMetaObject, QVariantList {IDToStr(GetID())},
                                                               QStringList {QStringLiteral("ScsFilterID")},
                                                               QStringLiteral("CreateCash")));
        m_ticketStatus->SetValueIndex(cash->Count() == 0 ? 6 : 5);
        SetModified(true);
    } else {
        ShowInfo(QStringLiteral("Отчет не создан!"));
    }
    // Closed through the business process, back in work, linked again, and the
    // cashier's report recounts its blanks.
    CloseDoc();
    SetStatus(1);
    Save();
    if (!report)
        return;
    linkToReport(report, GetID());
    if (ScsIsOfClass(report, "TpdScsReportKassir")) {
        if (ScsReportHooks().CalcKolBso)
            ScsReportHooks().CalcKolBso(report);
        report->Save();
    }
}
