// The importers' test database.
#include "importers_fixture.h"

#include <sales/importers/sales_importers.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>

#include <fiscal/fiscal.h>

#include <core/sql/tests/db_fixture.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_folders.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

namespace zelmar::testing {

namespace {

// Sets up the database and the hooks that the importer tests run on. SetUp adds these rows to the
// base fixture's data, fixes the working date at 10 March 2026 and replaces the notice, balloon
// and chooser hooks with lambdas that write into the fixture's lists; TearDown puts the former
// hooks back. The remaining helpers build a sale and its parts without saving them, or handle feed
// files and the error log. The rows run in array order, so payment types 9886 and 9885 stand above
// the codes that refer to them.
const char *const ImporterRows[] = {
    "UPDATE currency SET round_to = 2 WHERE currency_id IN (9881, 9882)",
    "UPDATE bso_type SET count_coupon = 4 WHERE type_id = 9851",
    "INSERT INTO scs_currency_code (scs_currency_code_id, cod, currency_id) VALUES (9951, 'D', 9881)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_add_inf) VALUES (9886, 'CC', 'CC', 2, 'Кредитная карта', 3)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9885, 'IN', 'IN', 3, 'Инвойс')",
    "INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9971, 'CA', 9883)",
    "INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9972, 'CCVI', 9886)",
    "INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9973, 'INV_A', 9885)",
    "INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9974, 'INVXA', 9883)",
    "INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9975, 'MC5', 9886)",
    "INSERT INTO airport (airport_id, code_sim, code_rus, name, name_lat) VALUES (9941, 'MSQ', 'МНК', 'Минск', 'MINSK NATIONAL')",
    "INSERT INTO airport (airport_id, code_sim, code_rus, name, name_lat) VALUES (9942, 'SVO', 'ШРМ', 'Шереметьево', 'SHEREMETYEVO')",
    "INSERT INTO airport (airport_id, code_sim, code_rus, name, name_lat) VALUES (9943, 'LED', 'ПЛК', 'Пулково', 'PULKOVO')",
    "INSERT INTO airport (airport_id, code_sim, name, name_lat) VALUES (9944, 'MHP', 'Минск-1', 'MINSK')",
    "INSERT INTO airport (airport_id, code_sim, name, name_lat) VALUES (9945, 'MSA', 'Минск (США)', 'MINSK')",
    "INSERT INTO scs_class (id, code_sim, name) VALUES (9961, 'Y', 'Эконом')",
    "INSERT INTO flow_condition (flow_condition_id, name, tree_num, type_object, type_condition) VALUES (9962, 'Новый', 0, 2, 2)",
    "INSERT INTO org_tree (id, name, code) VALUES (9963, 'Контрагенты', 1)",
    "INSERT INTO org_tree (id, name, code) VALUES (9964, 'Авиакомпании', 79)",
    "INSERT INTO org_params (org_params_id, name_rus, kod, fl_close) VALUES (9965, 'Код перевозчика', 'KOD', 0)",
};

} // namespace

void ImportersTest::SetUp()
{
    SalesTest::SetUp();
    RegisterSalesImportersClasses();
    RegisterSalesReportsClasses();
    RegisterFiscalClasses();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/avia/sql/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/finance/model/sql/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/fiscal/sql/"));
    // The rows hold Cyrillic text as UTF-8 bytes, hence fromUtf8. The two UPDATE rows rely on
    // records that the base fixture has already made.
    for (const char *sql : ImporterRows)
        exec(QString::fromUtf8(sql));
    SetDateWork(session, day(10, 3, 2026));
    // Each setter hands back the handler it replaces, kept for TearDown. The lambdas capture this,
    // so they must not stay installed once the fixture is gone.
    m_info = SetShowInfoHandler([this](const QString &text) { shown << text; });
    m_tray = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
        balloons << title + u'|' + text;
    });
    // This hook is a plain reference, so its former value has to be copied before the assignment
    // below overwrites it.
    m_choose = ScsChooseFromNsi();
    ScsChooseFromNsi() = [this](const TScsNsiChoice &c, QVariant &chosen) {
        asked << QString::number(c.Book) + u'|' + c.KeyField + u'|' + c.Caption + u'|' + c.Initial.toString() + u'|'
                     + c.Condition;
        // Answers are used up from the front, one per question. With the list empty, or an invalid
        // QVariant queued, the chooser returns false, as when the user picks nothing.
        chosen = answers.isEmpty() ? QVariant() : answers.takeFirst();
        return chosen.isValid();
    };
}

void ImportersTest::TearDown()
{
    ScsChooseFromNsi() = m_choose;
    SetTrayHintNotifier(m_tray);
    SetShowInfoHandler(m_info);
    SalesTest::TearDown();
}

// The class passed must be TpdSale or derived from it, because the result is cast without a check;
// null stands for TpdSale itself. The caller owns the sale and saves it if the test needs stored
// rows.
std::unique_ptr<TpdSale> ImportersTest::newSale(qint64 type, TPDClass cls)
{
    std::unique_ptr<TpdSale> s(static_cast<TpdSale *>(TPDObject::Create(cls ? cls : &TpdSale::staticMetaObject, session)));
    s->SetKodAvia(QStringLiteral("555"));
    s->SetBsoTypeID(id(type));
    s->SetTypeOperationID(id(OpSale));
    s->SetDat(day(10, 3, 2026));
    s->SetCurFareDeclID(id(Usd));
    s->SetCurFareID(id(Usd));
    return s;
}

QString ImportersTest::copyToFeed(const QString &source, const QString &folder)
{
    const QString to = folder + u'/' + QFileInfo(source).fileName();
    QFile::copy(source, to);
    // Setting the time needs an open file. Two minutes back makes the copy look finished, since
    // the file step leaves a file written just now waiting.
    QFile f(to);
    if (f.open(QIODevice::ReadWrite))
        f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
    return to;
}

// Searches the raw bytes for the opening tag of the kind without parsing the XML. A log that
// cannot be opened gives false.
bool ImportersTest::errorLogHas(const QString &kind)
{
    QFile log(ProgramFolder() + QStringLiteral("/errors_log.xml"));
    const QByteArray tag = QByteArray("<") + kind.toUtf8() + QByteArray(">");
    return log.open(QIODevice::ReadOnly) && log.readAll().contains(tag);
}

TpdSaleDetail *ImportersTest::coupon(TpdSale *s, int num, int type, const QString &carrier, const QString &fareBasis)
{
    auto *c = static_cast<TpdSaleDetail *>(s->GetDetailList()->AddNew());
    // The setters run in loading mode, unlike those of box, detail and pay, and the mode is
    // switched off before the coupon is handed out.
    c->SetLoading(true);
    c->SetNumCoup(num);
    c->SetTypeCoup(type);
    c->SetCarrier(carrier);
    c->SetFareBasisCode(fareBasis);
    c->SetLoading(false);
    return c;
}

TpdTax *ImportersTest::box(TpdSale *s, qint64 type, double sum)
{
    auto *t = static_cast<TpdTax *>(s->GetTaxList()->AddNew());
    t->SetTypeTaxID(id(type));
    t->SetCurrencyID(id(Usd));
    t->SetPSum(sum);
    return t;
}

TpdTaxDetail *ImportersTest::detail(TpdSale *s, qint64 type, double sum, int pd)
{
    auto *d = static_cast<TpdTaxDetail *>(s->GetTaxDetailList()->AddNew());
    d->SetTypeTaxId(id(type));
    d->SetPD(pd);
    d->SetCurrencyId(id(Usd));
    d->SetPsum(sum);
    return d;
}

// The check number is left unset; a test that needs one sets it on the returned payment.
TpdPay *ImportersTest::pay(TpdSale *s, qint64 type, double sum)
{
    auto *p = static_cast<TpdPay *>(s->GetPayList()->AddNew());
    p->SetScsTypePayID(id(type));
    p->SetCurrencyID(id(Usd));
    p->SetPsum(sum);
    return p;
}

} // namespace zelmar::testing
