// Currency and sum test documents and their fixture.
#include "cur_fixture.h"

#include <flow/flow_factory.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_registry.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <refbooks/sprstd_constants.h>

#include <memory>

namespace zelmar::testing {

namespace {

// A line's sum is never negative (a failing line insert for the save tests).
// Rates of USD: 3.0 from 1 March, 3.2 from 10 March; JPY 2.5 per 100 from 1 March; KWD 10.
const char *const CurDdl = R"(
CREATE TABLE test_sum_doc (id NUMERIC(18,0) NOT NULL PRIMARY KEY, changetime TIMESTAMP,
  owner VARCHAR(32), status NUMERIC(18,0), flow_process_in_id NUMERIC(18,0), condition_id NUMERIC(18,0),
  dat TIMESTAMP, num DOUBLE PRECISION, currency_id NUMERIC(18,0), course DOUBLE PRECISION,
  psum_curr DOUBLE PRECISION, psum_nds_curr DOUBLE PRECISION, psum_s_nds_curr DOUBLE PRECISION);
CREATE TABLE test_sum_line (id NUMERIC(18,0) NOT NULL PRIMARY KEY, changetime TIMESTAMP,
  owner VARCHAR(32), doc_id NUMERIC(18,0), line_condition_id NUMERIC(18,0),
  psum_curr DOUBLE PRECISION CHECK (psum_curr IS NULL OR psum_curr >= 0), percent_nds DOUBLE PRECISION,
  psum_nds_curr DOUBLE PRECISION, psum_s_nds_curr DOUBLE PRECISION, psum_nde DOUBLE PRECISION, psum_nds_nde DOUBLE PRECISION,
  psum_s_nds_nde DOUBLE PRECISION, kol DOUBLE PRECISION, cost_curr DOUBLE PRECISION);
INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9101, 'USD', 'Доллар США', NULL, 2, 1);
INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9102, 'EUR', 'Евро', NULL, 2, 1);
INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9104, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9105, 'JPY', 'Иена', NULL, 0, 100);
INSERT INTO currency (currency_id, kod, name, nde, round_to, koef) VALUES (9106, 'KWD', 'Кувейтский динар', NULL, 3, 1);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9201, '2026-03-01', 9101, 2, 3.0, 1);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9202, '2026-03-10', 9101, 2, 3.2, 1);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9203, '2026-03-01', 9105, 2, 2.5, 100);
INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) VALUES (9204, '2026-03-01', 9106, 2, 10.0, 1);
)";

} // namespace

void CurDocTest::SetUpTestSuite()
{
    // Set before the base set-up runs, so that the extra tables, currencies and rates are there
    // when the suite's database is prepared. The whole script is one list entry, and fromUtf8
    // keeps its Cyrillic names intact.
    moreDdl() = QStringList {QString::fromUtf8(CurDdl)};
    FlowTest::SetUpTestSuite();
}

void CurDocTest::SetUp()
{
    FlowTest::SetUp();
    // Runs before each test, hence the registration that tolerates repeats. Each document class is
    // paired with the mapper that names its table.
    RegisterClassOnce(&TpdTestSumDoc::staticMetaObject, QStringLiteral("Тестовый документ с суммами"),
                      &TdmTestSumDoc::staticMetaObject);
    RegisterClassOnce(&TpdTestSumLine::staticMetaObject, QStringLiteral("Строка тестового документа"),
                      &TdmTestSumLine::staticMetaObject);
    // The tests count on this setting: BYN is the national currency, USD the base one, and reverse
    // rates are off.
    SetNdeCurrencyID(session, id(BynId));
    SetBaseCurrencyID(session, id(UsdId));
    SetUseReverseCourse(session, false);
    // These are static members shared by all tests in the process. Without the reset, a test that
    // switches ownsLines off or loads lines would change the outcome of the next one.
    TpdTestSumDoc::ownsLines = true;
    TpdTestSumDoc::linesLoaded = 0;
}

void CurDocTest::TearDown()
{
    TFlowWireFactory::AccessInstance(2);
    FlowTest::TearDown();
}

// The document is created with the session as its owner and handed back as a plain pointer.
TpdTestSumDoc *CurDocTest::newDoc(qint64 currency, TDateTime dat)
{
    auto *doc = new TpdTestSumDoc(session);
    // The date goes in before the currency, so the rate can be looked up for the right day as soon
    // as the currency is set. In USD, 5 March falls under the rate 3.0 and 12 March under 3.2; EUR
    // has no rate in the test data.
    doc->SetDat(dat);
    doc->SetCurrencyId(id(currency));
    return doc;
}

} // namespace zelmar::testing
