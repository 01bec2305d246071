// The rests report, built in memory from the allocation money documents.
#include "fin_rep_money_rest.h"

#include "fin_pd_money_doc.h"

#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/model/fw_pick_object.h>
#include <core/sql/sql_factory.h>

#include <algorithm>
#include <memory>
#include <tuple>

// Builds a report of money sums from the allocation documents up to a date, wholly in memory.
// CreateByDate sorts the documents by restKey, folds neighbours with equal keys into one row, then
// adds a total per currency and sorts the result. Sums go in through SetPSum, which rounds by the
// row's currency, so a row needs its currency before its sum. A row keeps the currency id, and the
// object behind it is obtained through GetReferenceObject on request.
TpdCurrency *TpdFinRepMoneyRest::Currency()
{
    return static_cast<TpdCurrency *>(GetReferenceObject(&TpdCurrency::staticMetaObject, m_currency, m_currencyId));
}

void TpdFinRepMoneyRest::SetPSum(double v)
{
    // The raw value is stored first, so a row without a currency, or one being loaded, keeps it
    // unrounded.
    SetFloatField(m_psum, v);
    if (IsIdle() && !m_currencyId.isNull())
        m_psum = Currency()->RoundSum(m_psum);
}

namespace {

// What makes the rows of the report: own organisation, holder, currency, settlement kind.
using TRestKey = std::tuple<qint64, qint64, qint64, int>;

TRestKey restKey(TpdFinMoneyDoc2 *doc)
{
    return {doc->OrgSobstvID().toInt(), doc->MolTgtId().toInt(), doc->CurrencyId().toInt(), doc->TypeOplIndex()};
}

// Either name may be empty, but the space between them stays in the text.
QString restOwnerText(TpdFinMoneyDoc2 *doc)
{
    TDMSession *session = doc->GetSession();
    QString org;
    if (!doc->OrgSobstvID().isNull()) {
        std::unique_ptr<TpdOrg> o(new TpdOrg(session));
        o->Load(doc->OrgSobstvID());
        org = o->Name();
    }
    QString holder;
    if (!doc->MolTgtId().isNull()) {
        std::unique_ptr<TpdEmployes> e(new TpdEmployes(session));
        e->Load(doc->MolTgtId());
        holder = e->GetName();
    }
    return org + QLatin1Char(' ') + holder;
}

} // namespace

TpdFinRepMoneyRestList *TpdFinRepMoneyRestList::CreateByDate(TFWObject *owner, TDateTime dat)
{
    std::unique_ptr<TpdFinRepMoneyRestList> report(new TpdFinRepMoneyRestList(owner));
    report->SetPDClass(&TpdFinRepMoneyRest::staticMetaObject);
    std::unique_ptr<TpdFinMoneyDoc2List> docs(TpdFinMoneyDoc2List::CreateByDatWireTo(report->Session(), dat));
    QList<TpdFinMoneyDoc2 *> sorted;
    for (int i = 0; i < docs->Count(); ++i)
        sorted << docs->GetItem(i);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](TpdFinMoneyDoc2 *a, TpdFinMoneyDoc2 *b) { return restKey(a) < restKey(b); });

    int number = 0;
    QList<TpdFinRepMoneyRest *> rows;
    TRestKey current;
    for (TpdFinMoneyDoc2 *doc : std::as_const(sorted)) {
        // A skipped document leaves current untouched, so one in the middle of a group does not
        // split its row.
        if (doc->TypeOplIndex() == 2 || doc->Status() == FlowStatus::InWork)
            continue;
        // Equal keys are neighbours after the sort, so comparing with the last row is enough. The
        // empty check comes first because current starts as zeros, which a first key could equal
        // with no row to add to.
        if (!rows.isEmpty() && restKey(doc) == current) {
            rows.last()->SetPSum(rows.last()->PSum() + doc->PsumDoc());
            continue;
        }
        auto *row = new TpdFinRepMoneyRest(report.get());
        row->SetID(TObjectID::fromInt(++number));
        row->SetCurrencyID(doc->CurrencyId());
        row->SetOrg(restOwnerText(doc));
        row->SetTypeOpl(doc->TypeOpl()->Name());
        row->SetPSum(doc->PsumDoc());
        rows << row;
        current = restKey(doc);
    }

    QList<TpdFinRepMoneyRest *> byCurrency = rows;
    std::stable_sort(byCurrency.begin(), byCurrency.end(), [](TpdFinRepMoneyRest *a, TpdFinRepMoneyRest *b) {
        return a->CurrencyID().toInt() < b->CurrencyID().toInt();
    });
    TpdFinRepMoneyRest *total = nullptr;
    for (TpdFinRepMoneyRest *row : std::as_const(byCurrency)) {
        // Equal currencies are adjacent here, so a change starts a new total. Numbering runs on:
        // three rows in two currencies get 1 to 3, their totals 4 and 5.
        if (!total || total->CurrencyID() != row->CurrencyID()) {
            total = new TpdFinRepMoneyRest(report.get());
            total->SetID(TObjectID::fromInt(++number));
            total->SetCurrencyID(row->CurrencyID());
            total->SetOrg(QStringLiteral(" ИТОГО"));
        }
        total->SetPSum(total->PSum() + row->PSum());
    }
    report->Sort(QStringLiteral("Org;CurrencyID"), false);
    return report.release();
}

void RegisterFinanceRestsReportClasses()
{
    RegisterClassOnce(&TpdFinRepMoneyRest::staticMetaObject, QStringLiteral("Отчет по остаткам"), nullptr);
}
