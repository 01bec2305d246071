// The seeded currencies: letter code, numeric code and minor unit as ISO 4217 gives them,
// with their Russian word forms.
#include "currency_fixture.h"

#include <refbooks/sprstd_constants.h>

#include <core/model/fw.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>

namespace zelmar::testing {

namespace {

// The ids repeat the constants in currency_fixture.h, so both places must change together. The
// rows differ on purpose in what rounding and rate code reads: round_to is 2 for most, 0 for JPY
// and 3 for KWD, while koef is 100 for RUB and JPY and 1 for the others. The cashier-report rows
// cover type_report 1, 2, NULL and 0, and refer to the first four currencies.
const char *const CurrencyDdl = R"(
INSERT INTO currency (currency_id, kod, kod_digital, name, inword1, inword3, inword5, inword1_100, inword3_100,
  inword5_100, nde, base, tobase, round_to, round_d1, round_d2, round_bound, koef, is_model)
  VALUES (9001, 'USD', 840, 'Доллар США', 'доллар', 'доллара', 'долларов', 'цент', 'цента', 'центов',
  NULL, 'Б', 0, 2, 0, 0, 0, 1, 1);
INSERT INTO currency (currency_id, kod, kod_digital, name, inword1, inword3, inword5, inword1_100, inword3_100,
  inword5_100, nde, base, tobase, round_to, round_d1, round_d2, round_bound, koef, is_model)
  VALUES (9002, 'EUR', 978, 'Евро', 'евро', 'евро', 'евро', 'евроцент', 'евроцента', 'евроцентов',
  NULL, NULL, 1, 2, 0, 0, 0, 1, 1);
INSERT INTO currency (currency_id, kod, kod_digital, name, inword1, inword3, inword5, inword1_100, inword3_100,
  inword5_100, nde, base, tobase, round_to, round_d1, round_d2, round_bound, koef, is_model)
  VALUES (9003, 'RUB', 643, 'Российский рубль', 'российский рубль', 'российских рубля', 'российских рублей',
  'копейка', 'копейки', 'копеек', NULL, NULL, 0, 2, 0, 0, 0, 100, 0);
INSERT INTO currency (currency_id, kod, kod_digital, name, inword1, inword3, inword5, inword1_100, inword3_100,
  inword5_100, nde, base, tobase, round_to, round_d1, round_d2, round_bound, koef, is_model)
  VALUES (9004, 'BYN', 933, 'Белорусский рубль', 'рубль', 'рубля', 'рублей', 'копейка', 'копейки', 'копеек',
  'Н', NULL, 0, 2, 0, 0, 0, 1, 0);
INSERT INTO currency (currency_id, kod, kod_digital, name, inword1, inword3, inword5, inword1_100, inword3_100,
  inword5_100, nde, base, tobase, round_to, round_d1, round_d2, round_bound, koef, is_model)
  VALUES (9005, 'JPY', 392, 'Иена', 'иена', 'иены', 'иен', 'сен', 'сена', 'сен',
  NULL, NULL, 0, 0, 0, 0, 0, 100, 0);
INSERT INTO currency (currency_id, kod, kod_digital, name, inword1, inword3, inword5, inword1_100, inword3_100,
  inword5_100, nde, base, tobase, round_to, round_d1, round_d2, round_bound, koef, is_model)
  VALUES (9006, 'KWD', 414, 'Кувейтский динар', 'кувейтский динар', 'кувейтских динара', 'кувейтских динаров',
  'филс', 'филса', 'филсов', NULL, NULL, 0, 3, 0, 0, 0, 1, 0);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (1, 9001, 1);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (2, 9002, 2);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (3, 9003, NULL);
INSERT INTO scs_report_kassir_currency (scs_report_kassir_currency_id, currency_id, type_report) VALUES (4, 9004, 0);
)";

} // namespace

QString CurrencySeedDdl()
{
    // The word forms are Cyrillic in a narrow literal, so they have to be decoded as UTF-8; a
    // Latin-1 conversion would garble them.
    return QString::fromUtf8(CurrencyDdl);
}

void CurrencyTest::SetUpTestSuite()
{
    // Assigned before the base suite setup, so that the seed is already listed when that setup
    // runs. Assigning instead of appending also drops statements left by another suite.
    extraDdl() = QStringList{CurrencySeedDdl()};
    RefbooksTest::SetUpTestSuite();
}

void CurrencyTest::SetUp()
{
    // Comes first because it provides the session used for the two currency constants below.
    RefbooksTest::SetUp();
    // Saving a reference book also saves its record state and the small-list rows it holds;
    // deleting one asks the exchange tables.
    RegisterSysClasses();
    // Both class registrations precede the tests, since saving or deleting a currency reaches
    // classes outside the reference books.
    RegisterCommonClasses();
    // Adds the system's texts to those of the reference books, which the base setup has loaded.
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/core/system/texts/"));
    // The ids must be those of seeded rows: BYN becomes the national currency and USD the base
    // one, for each test anew.
    SetNdeCurrencyID(session, TObjectID::fromInt(BynId));
    SetBaseCurrencyID(session, TObjectID::fromInt(UsdId));
}

std::unique_ptr<TpdCurrency> CurrencyTest::currency(qint64 id)
{
    // The cast is unchecked and holds because the meta-object passed in is that of TpdCurrency
    // itself. The caller owns the object, and it must not outlive the session it was created on.
    return std::unique_ptr<TpdCurrency>(static_cast<TpdCurrency *>(
        TPDObject::CreateById(&TpdCurrency::staticMetaObject, session, TObjectID::fromInt(id))));
}

} // namespace zelmar::testing
