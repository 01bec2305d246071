// The accounting entries' test database.
#include "entries_fixture.h"

#include <entries/model/entries_model.h>
#include <entries/model/wire.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>

#include <core/sql/sd_query.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>

#include <memory>

namespace zelmar::testing {

namespace {

// Prepares the database that the entry tests share and gives them short ways to write and read it.
// SetUp registers the classes, loads the named texts, inserts these rows and sets the national
// currency; tests then add entries through addEntry or exec and check columns through value. The
// tests name these ids literally, so changing one breaks their expectations. Each statement must
// end with a semicolon right before the line break, as exec splits there.
const char *const BaseRows = R"(
insert into currency (currency_id, kod, name, nde, round_to, koef) values (1, 'BYN', 'Белорусский рубль', 'Н', 2, 1);
insert into currency (currency_id, kod, name, round_to, koef) values (2, 'USD', 'Доллар США', 2, 1);
insert into currency (currency_id, kod, name, round_to, koef) values (3, 'EUR', 'Евро', 2, 1);
insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, koef) values (11, '2024-03-10', 2, 2, 3.2, 1);
insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (100, null, 'R', 'Контрагенты');
insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (101, 100, '1', 'ООО Альфа');
insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (102, 100, '2', 'ООО Бета');
insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (110, null, 'S', 'Договоры');
insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap) values (201, 'Касса', '50', 1, 0);
insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap) values (202, 'Расчётный счёт', '51', 1, 0);
insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap) values (203, 'Поставщики', '60', 0, 0);
insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, an1_id, an2_id) values (204, 'Покупатели', '62', 0, 0, 100, 110);
insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, an1_id) values (205, 'Продажи', '90', 2, 0, 100);
insert into flow_process_in (id, kod, name, pd_class) values (7001, 'SPR', 'Справка', 'TpdFinSpravkaDoc');
insert into fin_spravka_doc (spravka_doc_id, status, flow_process_in_id, dat, num) values (7101, 1, 7001, '2024-03-10', 1)
)";

} // namespace

void EntriesTest::SetUp()
{
    // Must come first: the steps below, from exec on, work on the session of the base fixture.
    SysDbTest::SetUp();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterEntriesModelClasses();
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/entries/model/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    exec(QString::fromUtf8(BaseRows));
    // Follows the rows because currency 1 is inserted by them.
    SetNdeCurrencyID(session, TObjectID::fromInt(1));
}

void EntriesTest::exec(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    // Splits only at a semicolon followed by a line break, so one inside a line stays in its
    // statement. A piece of nothing but white space is skipped.
    for (const QString &statement : sql.split(QStringLiteral(";\n"), Qt::SkipEmptyParts)) {
        if (!statement.trimmed().isEmpty())
            session->ExecSQL(q.get(), statement, nullptr, nullptr);
    }
}

QVariant EntriesTest::value(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(sql);
    q->Open();
    // No row gives an invalid QVariant, whose isNull is true just as for a null column, so a test
    // for null also passes when the row is absent.
    return q->Eof() ? QVariant() : q->FieldValue(0);
}

TObjectID EntriesTest::addEntry(const QDate &dat, qint64 debit, qint64 credit, double sum, qint64 ad1, qint64 ak1)
{
    // Made without a certificate, so the entry fills in neither analytics nor the national sum by
    // itself.
    std::unique_ptr<TpdWire> w(new TpdWire(session));
    w->SetDat(TDateTime::fromDate(dat));
    w->SetdtID(id(debit));
    w->SetktID(id(credit));
    w->SetCurrencyId(id(1));
    w->SetKurs(1);
    w->SetPsummCurr(sum);
    // Set by hand for that reason; it equals the currency sum because the rate is 1.
    w->SetPSumNde(sum);
    // 0 means no analytic: the field stays unset and its column null. For a credit analytic alone,
    // pass 0 here, as in (…, 202, 204, 30, 0, 101).
    if (ad1)
        w->Setad1(id(ad1));
    if (ak1)
        w->Setak1(id(ak1));
    w->Save();
    return w->GetID();
}

} // namespace zelmar::testing
