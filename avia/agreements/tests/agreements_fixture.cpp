// The agreements' test database.
#include "agreements_fixture.h"

#include <avia/agreements/avia_agreements.h>
#include <avia/agreements/scs_avia_pd_contract_doc.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <flow/flow_pd_task.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>
#include <sales/model/scs_sale.h>
#include <core/base/fw_ids.h>
#include <sales/reports/scs_report.h>

#include <core/base/fw_exceptions.h>
#include <core/sql/sd_query.h>

#include <memory>

namespace zelmar::testing {

namespace {

// The rows behind the id constants of the header. BYN has no rate rows, being the currency the
// other rates are counted in. In scs_type_operation the id equals the code for 1 and 2 but not in
// the last row (id 3, code 5), so addSale, which passes its code as the id, fits the first two
// rows.
const char *const AgreementRows = R"(
INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9101, 'USD', 'Доллар США', NULL, 2, 1);
INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9102, 'EUR', 'Евро', NULL, 2, 1);
INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9201, '2010-01-01', 9101, 2, 2.0, 1);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9202, '2010-01-01', 9102, 2, 4.0, 1);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9203, '2010-01-20', 9102, 2, 4.5, 1);
INSERT INTO org (org_id, name) VALUES (9301, 'АГЕНТ ПЕРВЫЙ');
INSERT INTO org (org_id, name) VALUES (9302, 'АГЕНТ ВТОРОЙ');
INSERT INTO scs_type_operation (id, code) VALUES (1, 1);
INSERT INTO scs_type_operation (id, code) VALUES (2, 2);
INSERT INTO scs_type_operation (id, code) VALUES (3, 5);
)";

} // namespace

void AgreementTest::SetUpTestSuite()
{
    // Set before the base set-up, so that the rows are in place when it runs. The text goes
    // through fromUtf8 because it holds Cyrillic names.
    moreDdl() = QStringList {QString::fromUtf8(AgreementRows)};
    FlowTest::SetUpTestSuite();
}

void AgreementTest::SetUp()
{
    // Goes first: the calls below work on the session of the base fixture.
    FlowTest::SetUp();
    RegisterAviaAgreements();
    // National amounts are in BYN and the base currency is USD, with rates read as national units
    // per unit of currency: 10 EUR at 4.0 are 40 BYN, which at 2.0 are 20 USD.
    SetNdeCurrencyID(session, id(BynId));
    SetBaseCurrencyID(session, id(UsdId));
    SetUseReverseCourse(session, false);
    agreementProcess = addProcess(QStringLiteral("AGR"), QStringLiteral("Агентские соглашения"));
}

// Saves in the order of the references: the numerator and the task before the process that keeps
// their ids, and the process before the procedure rows that point to it. The kod also names the
// numerator, so AGR gives SEQ_AGR.
TpdProcessIn *AgreementTest::addProcess(const QString &kod, const QString &name, bool invoiceProcs)
{
    auto *p = new TpdProcessIn(session);
    p->SetKod(kod);
    p->SetName(name);
    auto *seq = new TpdSequences(p);
    seq->SetName(QStringLiteral("SEQ_") + kod);
    seq->Save();
    p->SetSequenceID(seq->GetID());
    if (invoiceProcs) {
        auto *task = new TpdTask(p);
        task->SetKod(kod);
        task->SetName(name);
        task->Save();
        p->SetTaskID(task->GetID());
    }
    p->SetModified(true);
    p->Save();
    if (invoiceProcs) {
        const QList<QPair<int, QString>> rows {{TpdProcessOut::KindClose, QStringLiteral("CloseScsAviaInvoiceDoc")},
                                               {TpdProcessOut::KindOpen, QStringLiteral("OpenScsAviaInvoiceDoc")}};
        for (const auto &r : rows) {
            std::unique_ptr<TpdProcessOut> row(new TpdProcessOut(session));
            row->SetProcessInID(p->GetID());
            row->TypeObject()->SetValueIndex(r.first);
            row->SetName(r.second);
            row->SetProcExport(r.second);
            row->Save();
        }
    }
    return p;
}

// beg is also the document's date. The term is stored as given, so a test may pass an inverted one
// and meet the refusal later, in CloseDoc.
TpdScsAviaContractDoc *AgreementTest::addAgreement(qint64 orgId, double num, TDateTime beg, TDateTime end,
                                                   int typeReport, qint64 commissionCurrency)
{
    auto *doc = new TpdScsAviaContractDoc(session);
    doc->SetFlowProcessInID(agreementProcess->GetID());
    doc->SetStatus(1);
    doc->SetNum(num);
    doc->SetDat(beg);
    doc->SetOrgId(id(orgId));
    doc->SetDatBeg(beg);
    doc->SetDatEnd(end);
    doc->SetTypeReportInt(typeReport);
    // A commission currency of 0 means none and becomes a null id, not the id 0.
    doc->SetCurrencyId(commissionCurrency ? id(commissionCurrency) : TObjectID());
    doc->Save();
    return doc;
}

TObjectID AgreementTest::addReport(qint64 orgId, TObjectID contractId, double num, TDateTime beg, TDateTime end,
                                   TDateTime datReport)
{
    std::unique_ptr<TpdScsReport> r(new TpdScsReport(session));
    r->SetOrgID(id(orgId));
    // The id of the finance contract, which an agreement gets from CloseDoc, not the agreement's
    // own id.
    r->SetContractID(contractId);
    r->SetNum(num);
    r->SetDatBegin(beg);
    r->SetDatEnd(end);
    r->SetDatReport(datReport);
    r->Save();
    return r->GetID();
}

TObjectID AgreementTest::addSale(TObjectID reportId, qint64 currency, int code, double total, double com,
                                 TDateTime dat, const QString &blank)
{
    std::unique_ptr<TpdSale> s(new TpdSale(session));
    s->SetReportID(reportId);
    s->SetCurFareID(id(currency));
    s->SetTypeOperationID(id(code));
    s->SetPsumTotal(total);
    s->SetPsumCom(com);
    s->SetDat(dat);
    s->SetKodAvia(QStringLiteral("B2"));
    // The blank is kept as a number: "555" is stored as 555.
    s->SetNum(blank.toDouble());
    // Saved before the update below, which finds the row by its id.
    s->Save();
    // The cashier report is attached by the sales reports, not by the sale's own save.
    exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = ") + IDToStr(reportId)
         + QStringLiteral(" where scs_sale_id = ") + IDToStr(s->GetID()));
    return s->GetID();
}

} // namespace zelmar::testing
