// The cashier's daily report.
#include "scs_pd_report_to_airline_kassir_base.h"

#include "scs_pd_money_kassir.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <finance/model/fin_bound.h>
#include <finance/model/fin_pd_services.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>
#include <sales/model/scs_sp_spravka.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_type.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_export.h>
#include <core/system/sys_pd_routines.h>

#include <cmath>
#include <memory>

namespace {

// Finds a cashier's daily reports, recounts their cash, closes, reopens and deletes them, and
// builds the SQL behind those steps. A lookup goes through firstReport, which creates an object of
// the requested class and fills it from the first row opened by that class's mapper. Cash rows and
// accounts are read on first use and cached on the report, so steps that rewrite the rows
// elsewhere have to drop the cache. Opening balances must be filled before the turnover is
// counted, because filling deletes the cash rows; RecountRests keeps this order report by report.
TSQLScsReportKassirBase *kassirMapperOf(TDMSession *session, TPDClass cls)
{
    auto *mapper = qobject_cast<TSQLScsReportKassirBase *>(static_cast<QObject *>(GetDMObject(session, cls, false)));
    if (!mapper)
        throw EFWError(QStringLiteral("Для класса ") + QString::fromLatin1(cls->className())
                       + QStringLiteral(" не зарегистрирован отображатель отчётов кассира"));
    return mapper;
}

// A report of the class filled from the first row the mapper opened; id 0 when none.
TpdScsReportKassirBase *firstReport(TFWObject *owner, TPDClass cls,
                                    const std::function<void(TSQLScsReportKassirBase *)> &open)
{
    // The smart pointer holds the new object until its type is confirmed, so a class that is not a
    // cashier report is destroyed before the error leaves.
    std::unique_ptr<TFWObject> object(TFWObject::CreateInstance(cls, owner));
    auto *report = qobject_cast<TpdScsReportKassirBase *>(object.get());
    if (!report)
        throw EFWError(QStringLiteral("Класс ") + QString::fromLatin1(cls->className())
                       + QStringLiteral(" не является отчётом кассира"));
    // From here the report belongs to its owner; keeping it in the smart pointer would destroy it
    // on return.
    object.release();
    TSQLScsReportKassirBase *mapper = kassirMapperOf(report->GetSession(), cls);
    open(mapper);
    // One row is read, so the query's order by decides which report wins when several match. The
    // dataset is closed because further rows may be waiting. Without a row the id is cleared, and
    // callers test HasID() instead of a null pointer.
    if (mapper->FetchNext(report))
        mapper->Dataset()->Close();
    else
        report->SetID(TObjectID());
    return report;
}


// Trims and upper-cases the code so that " ca " and "CA" compare equal; the comparisons with EX,
// PT and CA below rely on it.
QString payCode(TpdPay *pay)
{
    return pay->KreditType().trimmed().toUpper();
}


} // namespace

TpdScsReportKassirBase::~TpdScsReportKassirBase() = default;

TSQLScsReportKassirBase *TpdScsReportKassirBase::kassirMapper()
{
    // The run-time class is passed, so a derived report gets the mapper registered for its own
    // class.
    return kassirMapperOf(GetSession(), metaObject());
}

TObjectID TpdScsReportKassirBase::MolID() const
{
    // ReferenceID takes the id by non-const reference, hence the cast in a const getter.
    return ReferenceID(const_cast<TObjectID &>(m_molId), m_mol);
}

void TpdScsReportKassirBase::SetMolID(TObjectID v)
{
    // The sub-division follows the cashier just when the reference was really set and the report
    // is idle; in other states the stored PdrID stays untouched.
    if (!SetReference(m_molId, m_mol, v) || !IsIdle())
        return;
    TpdMol *mol = v.isNull() ? nullptr : Mol();
    // A null cashier, or one without an id, clears the sub-division instead of leaving that of the
    // previous cashier.
    SetPdrID(mol && mol->HasID() ? mol->GetPdrID() : TObjectID());
}

TpdMol *TpdScsReportKassirBase::Mol()
{
    return GetReference(m_mol, m_molId);
}

QString TpdScsReportKassirBase::MolName()
{
    TpdMol *mol = MolID().isNull() ? nullptr : Mol();
    return mol ? mol->GetName() : QString();
}

TpdScsMoneyKassirList *TpdScsReportKassirBase::MoneyKassirList()
{
    // The list is built for the id the report has at this moment. Row pointers taken from it
    // become invalid after FreeMoneyKassirList().
    if (!m_money)
        m_money = TpdScsMoneyKassirList::CreateByReport(this, GetID());
    return m_money;
}

void TpdScsReportKassirBase::FreeMoneyKassirList()
{
    delete m_money;
    m_money = nullptr;
}

TpdScsSpAccountList *TpdScsReportKassirBase::ScsSpAccountList()
{
    if (!m_accounts)
        m_accounts = TpdScsSpAccountList::CreateByKassirReport(this, GetID());
    return m_accounts;
}

void TpdScsReportKassirBase::Load(TObjectID id)
{
    // Both cached lists were read for the id held before, so they are dropped once the new one is
    // loaded; the next access reads them again.
    TpdScsReport::Load(id);
    FreeMoneyKassirList();
    delete m_accounts;
    m_accounts = nullptr;
}

TpdSaleList *TpdScsReportKassirBase::loadLines(TFWObject *owner)
{
    return TpdSaleSpList::CreateByReportKassirID(owner, GetID());
}

TPDClass TpdScsReportKassirBase::GetLineClass()
{
    return &TpdSaleSP::staticMetaObject;
}

void TpdScsReportKassirBase::SetDatBegin(TDateTime v)
{
    const TDateTime before = DatBegin();
    TpdScsReport::SetDatBegin(v);
    // Compares with the value the parent stored rather than with v, so the end day moves just when
    // the begin day really changed. Moving the begin from 1 to 2 March while idle also sets the
    // end to 2 March.
    if (DatBegin() != before && IsIdle())
        SetDatEnd(DatBegin());
}

QString TpdScsReportKassirBase::GetDescription()
{
    return GetExportDescription() + QStringLiteral(", кассир ") + MolName();
}

void TpdScsReportKassirBase::AfterOwnerChange(const QString &owner)
{
    const QVariantList values {IDToStr(GetID()), owner};
    const QStringList names {QStringLiteral("ID"), QStringLiteral("Owner")};
    // The same named query is run for two classes with the same values, once for the report's
    // class and once for the cash rows. The answers are ignored because the calls are made for
    // their updates.
    ScsNamedQueryHasRows(GetSession(), metaObject(), QStringLiteral("UpdateOwner"), values, names);
    ScsNamedQueryHasRows(GetSession(), &TpdScsMoneyKassir::staticMetaObject, QStringLiteral("UpdateOwner"), values, names);
    // Cached cash rows still carry the old owner, so the next access must read them again.
    FreeMoneyKassirList();
}

bool TpdScsReportKassirBase::CheckNotIncluded()
{
    if (IsIncludedInReport())
        throw EFWError(QString::fromUtf8(ScsKassirIncludedText));
    // Refusal is by exception, so a normal return is false and means the report may go on.
    return false;
}

// --- closing -----------------------------------------------------------------------------------

bool TpdScsReportKassirBase::checkSalesBeforeClose()
{
    TpdSaleList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        TpdSale *sale = lines->GetItem(i);
        // A sale with number 0 has no blank and is not held to the report's day. The first
        // numbered sale with another date ends the close with a message and false, not with an
        // exception.
        if (sale->Num() != 0 && sale->Dat() != DatBegin()) {
            ShowInfo(QStringLiteral("Билет №%1 имеет дату отличную от даты отчета. Проверьте данные.")
                         .arg(ScsBlankText(sale->Num())));
            return false;
        }
    }
    CheckDivergence(nullptr);
    // Rows coming back from this query mean refusal: one is enough to stop the close.
    if (ScsNamedQueryHasRows(GetSession(), &TpdSale::staticMetaObject, QStringLiteral("CheckStatusForReportKassir"),
                             {QVariant::fromValue(ScsIdOrZero(GetID())), Owner()},
                             {QStringLiteral("ReportID"), QStringLiteral("Owner")}))
        throw EFWError(QString::fromUtf8(ScsKassirNotAllText));
    for (int i = 0; i < lines->Count(); ++i) {
        TpdSale *sale = lines->GetItem(i);
        if (sale->Num() == 0)
            continue;
        const QString num = ScsBlankText(sale->Num());
        TpdPayList *pays = sale->GetPayList();
        bool invoiceSeen = false;
        bool settled = false;
        // The search ends at the first payment linked to an account line. A ticket with two
        // invoice payments, one of them linked, therefore passes; one with invoice payments and no
        // link is refused after the loop.
        for (int p = 0; p < pays->Count() && !settled; ++p) {
            TpdPay *pay = pays->GetItem(p);
            const QString code = payCode(pay);
            if (code == QLatin1String("EX") || code == QLatin1String("PT")) {
                if (pay->AddNum().isEmpty())
                    throw EFWError(QStringLiteral("Не заполнена доп. информация для типа %1 в билете %2").arg(code, num));
                bool number = false;
                // The test is a conversion to a number after trimming: " 123 " passes and "A12" is
                // refused. A value of spaces gets past the empty check above but fails here.
                pay->AddNum().trimmed().toDouble(&number);
                if (!number)
                    throw EFWError(QStringLiteral("Доп. информация не может содержать символов. Ошибка в в билете %1 с типом %2.")
                                       .arg(num, code));
            }
            TpdTypePay *type = pay->ScsTypePayID().isNull() ? nullptr : pay->ScsTypePay();
            if (type && type->IsCreateInvoice() == 1) {
                invoiceSeen = true;
                // The line object is created even if the payment has no account line; its id tells
                // the two cases apart.
                std::unique_ptr<TpdScsSpAccountLine> line(TpdScsSpAccountLine::CreateByPayID(GetSession(), pay->GetID()));
                settled = line->HasID();
            }
        }
        if (invoiceSeen && !settled)
            throw EFWError(QStringLiteral("Ошибка закрытия отчета. Билет %1 не подвязан к счету").arg(num));
    }
    const TObjectID base = GetBaseCurrencyID(GetSession());
    for (int i = 0; i < lines->Count(); ++i) {
        TpdSale *sale = lines->GetItem(i);
        // Sales that already have a fare currency are left alone. A null or zero one becomes the
        // base currency with a total of 0, so turnoverWithoutBlank, which skips sales without a
        // currency, can later take such a sale but adds nothing for it.
        if (!sale->CurFareID().isNull() && sale->CurFareID() != TObjectID::fromInt(0))
            continue;
        sale->SetCurFareID(base);
        sale->SetPsumTotal(0);
        sale->Save();
    }
    return true;
}

bool TpdScsReportKassirBase::CloseDoc()
{
    try {
        return ScsInSavepoint(GetSession(), QStringLiteral("SCS_KASSIR_CLOSE"), [this] {
            // Cached lines are dropped first so that the checks run on sales read inside the
            // savepoint.
            FreeLines();
            // The parent's close runs last and is not reached when the checks answer false.
            return checkSalesBeforeClose() && TpdScsReport::CloseDoc();
        });
    } catch (...) {
        // The savepoint undoes the database but not the objects: sales in memory may already hold
        // the base currency and zero total, so they are thrown away before the error goes on.
        FreeLines();
        throw;
    }
}

void TpdScsReportKassirBase::OpenDoc()
{
    // Both refusals come before the parent's reopen, so a refused report has not changed state.
    CheckNotIncluded();
    if (TpdScsMoneyKassirList::HasBookedRows(GetSession(), GetID()))
        throw EFWError(QString::fromUtf8(ScsKassirBookedText));
    TpdScsReport::OpenDoc();
}

// --- deletion ----------------------------------------------------------------------------------

bool TpdScsReportKassirBase::deleteInTransaction()
{
    // The lines are read afresh, so the refund check below covers the sales as they are stored
    // now.
    FreeLines();
    TpdSaleList *lines = GetLines();
    for (int i = 0; i < lines->Count(); ++i) {
        const TObjectID saleId = lines->GetItem(i)->GetID();
        // A sale can be named by a refund statement line in either of two columns, so each sale is
        // looked up twice. The first hit stops the whole deletion before anything is removed.
        for (const char *column : {"scs_sale_bso_id", "scs_sale_kvit_id"}) {
            const QVariant spravkaId = BoundScalar(
                GetSession(), &TpdScsSpSpravkaLine::staticMetaObject,
                QStringLiteral("select first 1 scs_sp_spravka_id from scs_sp_spravka_line where ") + QString::fromLatin1(column)
                    + QStringLiteral(" = :SALE order by scs_sp_spravka_line_id"),
                {{QStringLiteral("SALE"), QVariant::fromValue(saleId)}});
            if (spravkaId.isNull())
                continue;
            // The statement is loaded just to put its number and date into the message; the smart
            // pointer frees it when the exception is thrown.
            std::unique_ptr<TpdScsSpSpravka> spravka(static_cast<TpdScsSpSpravka *>(TPDObject::CreateById(
                &TpdScsSpSpravka::staticMetaObject, GetSession(), VariantToObjectID(spravkaId))));
            throw EFWError(QStringLiteral("Нельзя удалить. Существует справка на возврат № ") + ScsBlankText(spravka->Num())
                           + QStringLiteral(" от ") + spravka->Dat().toDate().toString(QStringLiteral("dd.MM.yyyy")));
        }
    }
    // Cash rows refer to the report by its id, so they are deleted before the parent deletes the
    // report itself.
    TpdScsMoneyKassirList::DeleteByReport(GetSession(), GetID());
    FreeMoneyKassirList();
    return TpdScsReport::deleteInTransaction();
}

bool TpdScsReportKassirBase::ReleaseSales()
{
    const QVariantList values {IDToStr(GetID())};
    const QStringList names {QStringLiteral("ReportId")};
    // Both queries answer with rows when there is an obstacle. They run before the parent's
    // release, so a refusal leaves the sales attached to the report.
    if (ScsNamedQueryHasRows(GetSession(), &TpdSale::staticMetaObject, QStringLiteral("CheckIsNumCheckFilled"), values, names))
        throw EFWError(QString::fromUtf8(ScsKassirChecksPrintedText));
    if (ScsNamedQueryHasRows(GetSession(), &TpdSale::staticMetaObject, QStringLiteral("CheckWireScsSpCreditCheck"), values,
                             names))
        throw EFWError(QString::fromUtf8(ScsKassirWiredText));
    return TpdScsReport::ReleaseSales();
}

void TpdScsReportKassirBase::releaseLinkedSales()
{
    TpdSaleSP::DeleteByKassirReport(GetSession(), GetID());
}

// --- the cash rows -----------------------------------------------------------------------------

void TpdScsReportKassirBase::refuseWhenBooked(const char *text)
{
    if (TpdScsMoneyKassirList::HasBookedRows(GetSession(), GetID()))
        throw EFWError(QString::fromUtf8(text));
}

void TpdScsReportKassirBase::CalcKolBso()
{
    SetKolBso(CountBlanks(GetSession(), GetID()));
}

int TpdScsReportKassirBase::RecountRests(const std::function<bool(int, int)> &step)
{
    TDMSession *session = GetSession();
    refuseWhenBooked(ScsKassirRecountBookedText);
    // The query gets this report's end day and cashier, and its order matters: each opening
    // balance is copied from the preceding report's closing sum, so earlier reports have to be
    // recounted first.
    std::unique_ptr<TPDList> reports(TPDList::CreateBySQLFile(
        &TPDList::staticMetaObject, session, metaObject(),
        QVariantList {QVariant::fromValue(DatEnd()), QVariant::fromValue(MolID())},
        QStringList {QStringLiteral("DatEnd"), QStringLiteral("Mol")}, QStringLiteral("RecalcMoneyRest")));
    const int count = reports->Count();
    int done = 0;
    for (int i = 0; i < count; ++i) {
        // Positions start at 0. With 5 reports and a step that answers false at position 2, two
        // reports are recounted and the method returns 2.
        if (step && !step(i, count))
            break;
        auto *each = static_cast<TpdScsReportKassirBase *>(reports->GetItem(i));
        try {
            // Opening first, turnover second: filling the opening balances deletes the cash rows,
            // and with them any turnover counted before.
            each->FillOpeningBalances();
            each->CalcCashTurnover();
            // Committing per report keeps the finished ones if a later one fails. It also ends the
            // session's transaction, so this method must not be called inside a savepoint or with
            // work the caller may still want to undo.
            session->Commit();
        } catch (...) {
            session->Rollback();
            // Cached objects may hold sums that the rollback has just undone, so they must not be
            // reused.
            session->ClearCaches();
            throw;
        }
        ++done;
    }
    // The rows were rewritten through the report objects of the list, so the rows cached here may
    // be out of date.
    FreeMoneyKassirList();
    return done;
}

void TpdScsReportKassirBase::FillOpeningBalances()
{
    ScsInSavepoint(GetSession(), QStringLiteral("SCS_KASSIR_OPENING"), [this] {
        refuseWhenBooked(ScsKassirRecountBookedText);
        // The stored rows go first and then the cached list; otherwise MoneyKassirList() below
        // would hand back rows that no longer exist in the database.
        TpdScsMoneyKassirList::DeleteByReport(GetSession(), GetID());
        FreeMoneyKassirList();
        // The base class is requested, not the run-time class, so the previous report is searched
        // with the base mapper whatever kind this report is. The smart pointer frees it at the
        // end, although the session is its owner.
        std::unique_ptr<TpdScsReportKassirBase> previous(
            CreatePrevious(GetSession(), DatBegin(), GetID(), MolID(), &TpdScsReportKassirBase::staticMetaObject));
        // The cashier's first report has nothing to carry over. It is left without cash rows, and
        // the turnover count creates those it needs.
        if (!previous->HasID())
            return true;
        TpdScsMoneyKassirList *from = previous->MoneyKassirList();
        TpdScsMoneyKassirList *rows = MoneyKassirList();
        for (int i = 0; i < from->Count(); ++i) {
            TpdScsMoneyKassir *old = from->GetItem(i);
            TpdScsMoneyKassir *row = rows->FindByCurrency(old->CurrencyId());
            if (!row) {
                row = static_cast<TpdScsMoneyKassir *>(rows->AddNew());
                row->SetScsReportToAirlineId(GetID());
                row->SetMolID(MolID());
                row->SetCurrencyId(old->CurrencyId());
            }
            // A closing sum of 1500 in the previous report becomes an opening sum of 1500 here.
            // The turnover sums are not copied; CalcCashTurnover supplies them.
            row->SetPSumCurrIn(old->PSumCurrOut());
            row->Save();
        }
        return true;
    });
}

namespace {

// Finds the row of the currency or adds a new one tied to the report. A new row is not saved here,
// so the caller must save it after adding its sum.
TpdScsMoneyKassir *cashRowOf(TpdScsMoneyKassirList *rows, TObjectID currencyId, TObjectID reportId)
{
    TpdScsMoneyKassir *row = rows->FindByCurrency(currencyId);
    if (!row) {
        row = static_cast<TpdScsMoneyKassir *>(rows->AddNew());
        row->SetCurrencyId(currencyId);
        row->SetScsReportToAirlineId(reportId);
    }
    return row;
}

} // namespace

void TpdScsReportKassirBase::turnoverOfTicket(TpdSale *sale)
{
    if (ExcludesTicketCash())
        return;
    TpdPayList *pays = sale->GetPayList();
    for (int p = 0; p < pays->Count(); ++p) {
        TpdPay *pay = pays->GetItem(p);
        // Just cash payments with a currency count, as the currency selects the row. A ticket paid
        // partly by card adds its cash part alone.
        if (payCode(pay) != QLatin1String("CA") || pay->CurrencyID().isNull())
            continue;
        TpdScsMoneyKassir *row = cashRowOf(MoneyKassirList(), pay->CurrencyID(), GetID());
        // Operation code 2 goes to the outflow and any other code to the inflow, the sum being
        // added as it stands. A payment of 300 adds 300 to the outflow under code 2 and 300 to the
        // inflow under code 1.
        if (sale->OperationCode() == 2)
            row->SetPSumCurrOborotOut(row->PSumCurrOborotOut() + pay->Psum());
        else
            row->SetPSumCurrOborotIn(row->PSumCurrOborotIn() + pay->Psum());
        row->Save();
    }
}

void TpdScsReportKassirBase::turnoverWithoutBlank(TpdSale *sale)
{
    // The fare currency selects the cash row here, so a sale without one cannot be counted.
    if (sale->CurFareID().isNull() || sale->CurFareID() == TObjectID::fromInt(0))
        return;
    TpdPayList *pays = sale->GetPayList();
    bool cash = false;
    // One cash payment is enough for the whole sale to count: the amount taken below is the sale's
    // total, not the sum of that payment.
    for (int p = 0; p < pays->Count() && !cash; ++p)
        cash = payCode(pays->GetItem(p)) == QLatin1String("CA");
    if (!cash)
        return;
    TpdScsMoneyKassir *row = cashRowOf(MoneyKassirList(), sale->CurFareID(), GetID());
    const double total = sale->PsumTotal();
    TpdProcessIn *round = GetScsRoundProcess(GetSession());
    // For the rounding process the sign gives the direction: 0.30 adds 0.30 to the inflow, while
    // -0.30 adds 0.30 to the outflow, which is why the absolute value is taken.
    if (round && round->HasID() && round->GetID() == sale->FlowProcessInID()) {
        if (total > 0)
            row->SetPSumCurrOborotIn(row->PSumCurrOborotIn() + total);
        else
            row->SetPSumCurrOborotOut(row->PSumCurrOborotOut() + std::fabs(total));
    } else {
        // For other processes the flow type gives the direction and the total keeps its sign. A
        // total of 200 is inflow when the type has the incoming code; without a process or a type
        // it is outflow.
        TpdProcessIn *process = sale->FlowProcessInID().isNull() ? nullptr : sale->FlowProcessIn();
        TpdFlowType *type = process && process->HasID() ? process->FlowType() : nullptr;
        if (type && type->HasID() && type->Kod() == GetScsKodInType(GetSession()))
            row->SetPSumCurrOborotIn(row->PSumCurrOborotIn() + total);
        else
            row->SetPSumCurrOborotOut(row->PSumCurrOborotOut() + total);
    }
    row->Save();
}

void TpdScsReportKassirBase::CalcCashTurnover()
{
    ScsInSavepoint(GetSession(), QStringLiteral("SCS_KASSIR_TURNOVER"), [this] {
        refuseWhenBooked(ScsKassirRecountBookedText);
        TpdScsMoneyKassirList *rows = MoneyKassirList();
        // The sums are built up by addition, so they start from zero; otherwise a second run would
        // double them. Opening sums are not touched.
        for (int i = 0; i < rows->Count(); ++i) {
            rows->GetItem(i)->SetPSumCurrOborotIn(0);
            rows->GetItem(i)->SetPSumCurrOborotOut(0);
        }
        TpdSaleList *lines = GetLines();
        for (int i = 0; i < lines->Count(); ++i) {
            TpdSale *sale = lines->GetItem(i);
            // The number decides the route: tickets are counted payment by payment in the payment
            // currency, sales without a blank by their total in the fare currency.
            if (sale->Num() != 0)
                turnoverOfTicket(sale);
            else
                turnoverWithoutBlank(sale);
        }
        // The rows only reset go with the report; saved here so that the rows and the report
        // never disagree.
        for (int i = 0; i < rows->Count(); ++i)
            if (rows->GetItem(i)->Modified())
                rows->GetItem(i)->Save();
        return true;
    });
}

// --- class-level constructors ------------------------------------------------------------------

int TpdScsReportKassirBase::CountBlanks(TDMSession *session, TObjectID reportId)
{
    // Needs a session and an id but no loaded report, and goes through the mapper of the base
    // class.
    return kassirMapperOf(session, &TpdScsReportKassirBase::staticMetaObject)->CountBlanks(reportId);
}

TpdScsReportKassirBase *TpdScsReportKassirBase::CreateByMolDat(TFWObject *owner, TObjectID molId, TDateTime date,
                                                               TObjectID excludeId, TPDClass cls)
{
    // Capturing by reference is fine because firstReport calls the function before it returns.
    return firstReport(owner, cls, [&](TSQLScsReportKassirBase *m) { m->OpenByMolDat(molId, date, excludeId); });
}

TpdScsReportKassirBase *TpdScsReportKassirBase::CreateByFrNum(TFWObject *owner, const QString &frNum,
                                                              TObjectID excludeId, TPDClass cls)
{
    return firstReport(owner, cls, [&](TSQLScsReportKassirBase *m) { m->OpenByFrNum(frNum, excludeId); });
}

TpdScsReportKassirBase *TpdScsReportKassirBase::CreatePrevious(TFWObject *owner, TDateTime date, TObjectID excludeId,
                                                               TObjectID molId, TPDClass cls)
{
    // The mapper takes the cashier first and the date last, unlike this method. Both ids have the
    // same type, so swapping them would still compile.
    return firstReport(owner, cls, [&](TSQLScsReportKassirBase *m) { m->OpenPrevious(molId, excludeId, date); });
}

bool IsReportFiscal(TpdScsReport *report)
{
    // A null report answers false, and outside fiscal mode the report is not looked at.
    return FiscalMode() && report && report->FrDat().value != 0;
}

// --- the mapper --------------------------------------------------------------------------------

TSQLScsReportKassirBase::TSQLScsReportKassirBase(TDMSession *session)
    : TSQLScsReport(session)
{
    // The columns are registered for the base report class; the mapper derived for the ordinary
    // report adds none of its own.
    const QMetaObject *c = &TpdScsReportKassirBase::staticMetaObject;
    AddField(c, QStringLiteral("MolID"), QStringLiteral("mol_id"), QStringLiteral("EMPLOYES"));
    AddField(c, QStringLiteral("InReport"), QStringLiteral("in_report"), QString(), 1);
}

QString TSQLScsReportKassirBase::codeCondition(TSQLParams &params, const QString &kodAvia)
{
    // A comparison with '' does not match null in SQL, so both forms of "no code" are named.
    // Reports with a code and reports without one thus form separate chains. The text starts with
    // "and", so it must follow a where condition.
    if (kodAvia.isEmpty())
        return QStringLiteral(" and (kod_avia = '' or kod_avia is null)");
    AddParam(params, QStringLiteral("KOD_AVIA"), TFieldType::String, kodAvia);
    return QStringLiteral(" and kod_avia = :KOD_AVIA");
}

namespace {

// The cashier of the report, bound; a report without one matches nothing.
QString molCondition(TSQLParams &params, TObjectID molId)
{
    AddIdParam(params, QStringLiteral("MOL"), ScsIdOrZero(molId));
    return QStringLiteral(" where mol_id = :MOL");
}

TObjectID reportMol(TpdScsReport *report)
{
    auto *kassir = qobject_cast<TpdScsReportKassirBase *>(report);
    // A report of another kind gives a null id, which molCondition binds as zero.
    return kassir ? kassir->MolID() : TObjectID();
}

} // namespace

bool TSQLScsReportKassirBase::NoOverlap(TpdScsReport *report)
{
    TSQLParams params;
    QString sql = QStringLiteral("select scs_report_to_airline_id from scs_report_to_airline")
        + molCondition(params, reportMol(report)) + codeCondition(params, report->KodAvia());
    AddParam(params, QStringLiteral("BEG"), TFieldType::DateTime, ScsReportDay(report->DatBegin()));
    AddParam(params, QStringLiteral("FIN"), TFieldType::DateTime, ScsReportDay(report->DatEnd()));
    AddIdParam(params, QStringLiteral("SELF"), ScsIdOrZero(report->GetID()));
    // Two periods are apart when one ends before the other begins; everything else overlaps,
    // shared end days included. For a report of 10 to 12 March, a stored one of 12 to 14 March is
    // found and one of 13 to 14 March is not. The report's own row is left out so that it does not
    // clash with itself.
    sql += QStringLiteral(" and not (dat_end < :BEG or dat_begin > :FIN) and scs_report_to_airline_id <> :SELF");
    return noRows(sql, params);
}

bool TSQLScsReportKassirBase::NoEarlierOpen(TpdScsReport *report)
{
    TSQLParams params;
    QString sql = QStringLiteral("select scs_report_to_airline_id from scs_report_to_airline")
        + molCondition(params, reportMol(report)) + codeCondition(params, report->KodAvia());
    AddParam(params, QStringLiteral("BEG"), TFieldType::DateTime, ScsReportDay(report->DatBegin()));
    // Looks for reports of the same cashier and code that end before this one begins and have
    // status 1 or 5. True means none was found.
    sql += QStringLiteral(" and dat_end < :BEG and status in (1, 5)");
    return noRows(sql, params);
}

bool TSQLScsReportKassirBase::NoLaterClosed(TpdScsReport *report)
{
    TSQLParams params;
    QString sql = QStringLiteral("select scs_report_to_airline_id from scs_report_to_airline")
        + molCondition(params, reportMol(report)) + codeCondition(params, report->KodAvia());
    AddParam(params, QStringLiteral("FIN"), TFieldType::DateTime, ScsReportDay(report->DatEnd()));
    // Looks the other way, at reports beginning after this one ends. Any status but 1 counts, so
    // status 5 blocks here as well as in NoEarlierOpen.
    sql += QStringLiteral(" and dat_begin > :FIN and status <> 1");
    return noRows(sql, params);
}

void TSQLScsReportKassirBase::OpenByMolDat(TObjectID molId, TDateTime date, TObjectID excludeId)
{
    // A one-day report stored without its end is read as ending on its day.
    TSQLParams params;
    // The first comparison keeps one-day reports: one running from 1 to 3 March is not found for
    // any of its days.
    QString sql = SelectSQL() + molCondition(params, molId)
        + QStringLiteral(" and dat_begin = coalesce(dat_end, dat_begin) and coalesce(dat_end, dat_begin) = :DAY");
    AddParam(params, QStringLiteral("DAY"), TFieldType::DateTime, ScsReportDay(date));
    // A null or zero id adds neither the condition nor the parameter, so the two stay in step.
    if (!excludeId.isNull() && excludeId != TObjectID::fromInt(0)) {
        AddIdParam(params, QStringLiteral("EXCLUDE"), excludeId);
        sql += QStringLiteral(" and scs_report_to_airline_id <> :EXCLUDE");
    }
    OpenSQLWithParams(sql + QStringLiteral(" order by scs_report_to_airline_id"), QString(), params);
}

void TSQLScsReportKassirBase::OpenByFrNum(const QString &frNum, TObjectID excludeId)
{
    TSQLParams params;
    AddParam(params, QStringLiteral("FR_NUM"), TFieldType::String, frNum);
    // The condition is fixed here, so a missing id is bound as zero rather than null: a comparison
    // with null would match no row at all.
    AddIdParam(params, QStringLiteral("EXCLUDE"), ScsIdOrZero(excludeId));
    OpenSQLWithParams(SelectSQL()
                          + QStringLiteral(" where scs_report_to_airline_id <> :EXCLUDE and fr_num = :FR_NUM and fr_dat is null"
                                           " order by scs_report_to_airline_id"),
                      QString(), params);
}

void TSQLScsReportKassirBase::OpenPrevious(TObjectID molId, TObjectID excludeId, TDateTime date)
{
    TSQLParams params;
    AddIdParam(params, QStringLiteral("EXCLUDE"), ScsIdOrZero(excludeId));
    AddParam(params, QStringLiteral("DAY"), TFieldType::DateTime, ScsReportDay(date));
    // The inner query finds the latest end day before the given one: with ends on 3, 5 and 8 March
    // and the date 8 March, it is the 5th. The outer query repeats the cashier and the exclusion
    // because other reports may share that day; the lowest id comes first. The code is not
    // compared, so a report with another code can be the previous one.
    OpenSQLWithParams(SelectSQL() + molCondition(params, molId)
                          + QStringLiteral(" and dat_end = (select max(p.dat_end) from scs_report_to_airline p"
                                           " where p.mol_id = :MOL and p.dat_end < :DAY and p.scs_report_to_airline_id <> :EXCLUDE)"
                                           " and scs_report_to_airline_id <> :EXCLUDE order by scs_report_to_airline_id"),
                      QString(), params);
}

void TSQLScsReportKassirBase::OpenDocList(TObjectID molId)
{
    TSQLParams params;
    // Reports ending on the same day are ordered by number and then by id, which keeps the list
    // order stable.
    OpenSQLWithParams(SelectSQL() + molCondition(params, molId) + workPeriod(params, QStringLiteral("dat_end"))
                          + QStringLiteral(" order by dat_end, num, scs_report_to_airline_id"),
                      QString(), params);
}
