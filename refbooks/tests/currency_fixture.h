// A Firebird database seeded with a small ISO 4217 sample of currencies, for the currency
// and rate tests.
#pragma once

#include "refbooks_fixture.h"

#include <refbooks/sprstd_currency.h>

#include <core/base/fw_types.h>

#include <QDate>
#include <memory>

namespace zelmar::testing {

// Ids of the seeded currencies: BYN is the national currency, USD the base one.
constexpr qint64 UsdId = 9001;
constexpr qint64 EurId = 9002;
constexpr qint64 RubId = 9003;
constexpr qint64 BynId = 9004;
constexpr qint64 JpyId = 9005;
constexpr qint64 KwdId = 9006;

// The seed of the currency sample (and the cashier-report table of the sales reports).
QString CurrencySeedDdl();

class CurrencyTest : public RefbooksTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    std::unique_ptr<TpdCurrency> currency(qint64 id);
    static TDateTime day(int d, int m = 3, int y = 2026) { return TDateTime::fromDate(QDate(y, m, d)); }
};

} // namespace zelmar::testing
