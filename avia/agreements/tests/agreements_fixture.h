// A Firebird database with the agreement, invoice, finance, sale and report classes, three
// currencies with hand-written rates, two agents and the sale operation kinds.
#pragma once

#include <flow/tests/flow_fixture.h>

#include <core/base/fw_types.h>

#include <functional>

class TpdProcessIn;
class TpdScsAviaContractDoc;

namespace zelmar::testing {

// USD 2.0 national units from 01.01.2010; EUR 4.0 from 01.01.2010 and 4.5 from 20.01.2010;
// BYN the national currency. So one EUR is 2.0 USD before 20.01.2010 and 2.25 after.
constexpr qint64 UsdId = 9101;
constexpr qint64 EurId = 9102;
constexpr qint64 BynId = 9104;
constexpr qint64 AgentA = 9301;
constexpr qint64 AgentB = 9302;

class AgreementTest : public FlowTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    static TDateTime day(int d, int m, int y = 2010) { return TDateTime::fromDate(QDate(y, m, d)); }
    static TObjectID id(qint64 v) { return TObjectID::fromInt(v); }

    // A stored process with a numerator of its own; with a task when asked; with the close and
    // reopen procedures of invoices when asked.
    TpdProcessIn *addProcess(const QString &kod, const QString &name, bool invoiceProcs = false);
    // A stored agreement in work of the agents' process (owned by the session).
    TpdScsAviaContractDoc *addAgreement(qint64 orgId, double num, TDateTime beg, TDateTime end, int typeReport = 0,
                                        qint64 commissionCurrency = 0);
    // A stored report to the airline (also read as the cashier report of the same id).
    TObjectID addReport(qint64 orgId, TObjectID contractId, double num, TDateTime beg, TDateTime end,
                        TDateTime datReport);
    // A stored sale (code 1) or refund (code 2) of the report; its cashier report is the same.
    TObjectID addSale(TObjectID reportId, qint64 currency, int code, double total, double com, TDateTime dat,
                      const QString &blank = QString());

    int count(const QString &sql) { return value(sql).toInt(); }

    TpdProcessIn *agreementProcess = nullptr;
};

} // namespace zelmar::testing
