// A Firebird database with the ticket sale model's classes and its books filled from public
// codes: airlines 555 SU, 628 B2 and 220 LH (IATA prefixes), the e-ticket prefix "2" of 628 and
// its paper blanks "44", tax codes as printed on tickets (YQ, YR, US, XF, AY, XT), validators,
// registers and inspector-register rules.
#pragma once

#include <flow/tests/flow_fixture.h>

#include <core/base/fw_types.h>
#include <core/model/fw.h>

#include <QList>

#include <memory>

class TPDList;

namespace zelmar::testing {

// Blank forms and types (the type's airline code in brackets).
constexpr qint64 FormTicket = 1, FormMco = 3;
constexpr qint64 Type555 = 9851, Type628E = 9852, Type628 = 9853, Type220 = 9854;
// Operation types by code 1 to 4.
constexpr qint64 OpSale = 9861, OpRefund = 9862, OpAnnul = 9863, OpSubSale = 9864;
// Processes the sale-process rules name; no rule names ProcessFree.
constexpr qint64 ProcSabreE = 9871, ProcAmadeus = 9872, ProcSabreRefund = 9873, ProcNotFound = 9874, ProcFree = 9875;
// Currencies, the payment type "CA" and the own organisation.
constexpr qint64 Usd = 9881, Eur = 9882, PayCash = 9883, Agency = 9884;
// Validators: BY12345 for 2024, BY77777 open and loading automatically, BY12345 from 2025 on.
constexpr qint64 Val2024 = 9891, ValAuto = 9892, Val2025 = 9893;
// Sales registers 12 and 0; inspector registers 1 to 3 and the rules that name them.
constexpr qint64 Reestr12 = 9901, Reestr0 = 9902;
constexpr qint64 Prov1 = 9911, Prov2 = 9912, Prov3 = 9913;
constexpr qint64 RuleSale = 9921, RuleSaleAgent = 9922, RuleSaleCash = 9923;

class SalesTest : public FlowTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    static TObjectID id(qint64 whole) { return TObjectID::fromInt(whole); }
    static TDateTime day(int d, int m, int y) { return TDateTime::fromDate(QDate(y, m, d)); }
    template<typename T>
    std::unique_ptr<T> load(qint64 whole)
    {
        return std::unique_ptr<T>(static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, session, id(whole))));
    }
    // The whole ids of a list's items in list order.
    static QList<qint64> idsOf(TPDList *list);
    // Every row of the six sale tables, the sales-report rows and the change log, as text.
    QString saleTablesSnapshot();

    // The logged-in user of the per-user settings.
    static constexpr qint64 UserId = 77;
};

} // namespace zelmar::testing
