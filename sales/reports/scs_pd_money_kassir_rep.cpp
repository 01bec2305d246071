// The rows of the printed cashier report.
#include "scs_pd_money_kassir_rep.h"

#include "scs_pd_money_kassir.h"

#include <refbooks/sprstd_currency.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_exceptions.h>

#include <cmath>
#include <memory>

namespace {

// Builds the printed table of one cashier report in memory. CreateForReport loads the report and
// calls build, which fixes the currency order, writes the opening balance row, then folds the
// payments in those currencies into rows that rowOf finds or creates. A currency's index in m_ids
// is also the index of its code and of its sum in a row, so the three must keep one order.
const QString OpeningCaption = QStringLiteral(" Остаток на начало дня");
const QString NotCounted = QStringLiteral("x");

} // namespace

TpdMoneyKassirRepDoc *TpdMoneyKassirRepDoc::CreateForReport(TFWObject *owner, TObjectID reportId)
{
    // The document stays in the unique_ptr until build succeeds, so an exception there frees it.
    std::unique_ptr<TpdMoneyKassirRepDoc> doc(new TpdMoneyKassirRepDoc(owner));
    doc->m_report = static_cast<TpdScsReportKassir *>(
        TPDObject::CreateById(&TpdScsReportKassir::staticMetaObject, doc.get(), reportId));
    doc->build();
    return doc.release();
}

TpdMoneyKassirRepList *TpdMoneyKassirRepDoc::GetRows()
{
    if (!m_rows)
        m_rows = new TpdMoneyKassirRepList(this);
    return m_rows;
}

TpdMoneyKassirRep *TpdMoneyKassirRepDoc::rowOf(const QString &caption, const QString &into, const QString &nal)
{
    TpdMoneyKassirRepList *rows = GetRows();
    for (int i = 0; i < rows->Count(); ++i) {
        TpdMoneyKassirRep *row = rows->GetItem(i);
        if (row->Caption() == caption && row->Into() == into && row->Nal() == nal)
            return row;
    }
    auto *row = static_cast<TpdMoneyKassirRep *>(rows->AddNew());
    row->SetCaption(caption);
    row->SetInto(into);
    row->SetNal(nal);
    return row;
}

void TpdMoneyKassirRepDoc::build()
{
    {
        std::unique_ptr<TpdCurrencyList> currencies(
            TpdCurrencyList::CreateForKassirReport(GetSession(), m_report->IsCargo() ? 1 : 0));
        // A row has five sum slots, which the loops below index 0 to 4 without a check.
        if (currencies->Count() != 5)
            throw EFWError(QString::fromUtf8(ScsRepFiveCurrenciesText));
        for (int i = 0; i < 5; ++i) {
            auto *currency = static_cast<TpdCurrency *>(currencies->Item(i));
            m_codes << currency->Kod();
            m_ids << currency->GetID();
        }
    }
    TpdMoneyKassirRep *first = rowOf(OpeningCaption, QStringLiteral("ПРИХОД"), QStringLiteral("1. НАЛИЧНЫЕ РАСЧЁТЫ"));
    first->SetKol(NotCounted);
    TpdScsMoneyKassirList *money = m_report->MoneyKassirList();
    for (int c = 0; c < 5; ++c)
        if (TpdScsMoneyKassir *row = money->FindByCurrency(m_ids.at(c)))
            first->AddSum(c, row->PSumCurrIn());
    std::unique_ptr<TpdPayList> pays(TpdPayList::CreateByKassirReport(GetSession(), m_report->GetID()));
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        // A currency outside the five gives -1, and the payment is dropped before rowOf could add
        // a row for it.
        const int c = m_ids.indexOf(pay->CurrencyID());
        if (c < 0)
            continue;
        TpdMoneyKassirRep *row = rowOf(pay->ProcessName(), pay->GetCashDirection(), pay->GetPayGroup());
        TpdSale *sale = pay->GetScsSale();
        const double num = sale ? sale->Num() : 0;
        // Kol counts distinct sale numbers: 5, 7, 5 give "1", "2", "2", the first from an empty
        // Kol that fails to parse and counts as 0. A row marked "x" is not counted, so a first
        // payment without a number keeps it at "x".
        if (row->Kol() != NotCounted && num != 0) {
            const QString text = QString::number(num, 'g', 15);
            if (!row->NumList().contains(text)) {
                bool ok = false;
                const double kol = row->Kol().toDouble(&ok);
                row->SetKol(QString::number((ok ? kol : 0) + 1, 'g', 15));
                row->NumList() << text;
            }
        }
        if (row->Kol().isEmpty())
            row->SetKol(num != 0 ? QStringLiteral("1") : NotCounted);
        // The amount loses its sign here; the direction is told by the row's Into.
        row->AddSum(c, std::fabs(pay->Psum()));
    }
    GetRows()->Sort(QStringLiteral("Nal;Into;Caption"), false);
}
