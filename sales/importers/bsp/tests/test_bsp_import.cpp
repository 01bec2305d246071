// The settlement-file import on Firebird: hand-written files into a sales report, the sales with
// their numbers, amounts, coupons and payments read back from the database, the questions, the
// rolled-back transactions and the second import of the same file.
#include "bsp_fixture_lines.h"

#include <sales/importers/bsp/bsp.h>
#include <sales/importers/bsp/bsp_import.h>
#include <sales/importers/bsp/bsp_log.h>
#include <sales/importers/bsp/bsp_writer.h>
#include <sales/importers/sales_importers.h>

#include <sales/model/tests/sales_fixture.h>

#include <sales/importers/ticket_blank.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_settings.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/scs_report.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/system/sys_pd_routines.h>

#include <QFile>
#include <QTemporaryDir>

using namespace zelmar::testing;
using bsp_fixture::Line;
using bsp_fixture::Transaction;

namespace {

// Runs the whole settlement import against the test database and compares the stored rows and log
// lines with literal strings. A Tx describes one transaction, transactionLines turns it into
// records, and blocksFile or fileLines puts the file and office headers before them. The BspImport
// fixture adds these rows to the base data, replaces the interactive questions with queued
// answers, and its import() writes the file and loads it into the fixture's report. The defaults
// of Tx form a consistent sale that loads, so a test changes just the fields it is about. Expected
// strings refer to the ids inserted here.
const char *const ImportRows[] = {
    "UPDATE currency SET round_to = 2",
    "UPDATE bso_type SET count_coupon = 4",
    "UPDATE org SET kod = 'BY77777' WHERE org_id = 9884",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9931, 'RO', 'RO', 11, 'Округление')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_add_inf) VALUES (9932, 'EX', 'EX', 12, 'Обмен', 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9933, 'VD', 'VD', 13, 'Аннулирование')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_add_inf) VALUES (9934, 'CC', 'CC', 14, 'Карта', 3)",
    "INSERT INTO airport (airport_id, code_sim, code_rus, name) VALUES (9941, 'MSQ', 'МНК', 'Минск')",
    "INSERT INTO airport (airport_id, code_sim, code_rus, name) VALUES (9942, 'FRA', 'ФРФ', 'Франкфурт')",
    "INSERT INTO flow_condition (flow_condition_id, name, tree_num, type_object, type_condition) VALUES (9962, 'Новый', 0, 2, 2)",
    "INSERT INTO org_tree (id, name, code) VALUES (9964, 'Авиакомпании', 79)",
    "INSERT INTO org_params (org_params_id, name_rus, kod, fl_close) VALUES (9965, 'Код перевозчика', 'KOD', 0)",
    "INSERT INTO org (org_id, name, kod) VALUES (9970, 'АЭРОФЛОТ', '555')",
    "INSERT INTO org_tree_ref (id, org_id, tree_id) VALUES (9971, 9970, 9964)",
    "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9972, 9965, 9970, 'SU')",
};

// One transaction of a hand-written file.
struct Tx
{
    int number = 1;
    QString code = QStringLiteral("TKTA");
    // Three digits of carrier code, then the ten-digit ticket number that ends up in sabre_num:
    // 555 and 4212345678.
    QString document = QStringLiteral("5554212345678");
    // Year, month, day: 20.12.2024, inside the report that ends on 31.12.2024.
    QString date = QStringLiteral("241220");
    // One character per coupon: F counts as used, S as not used. Two F's agree with the two
    // entries of couponDates; changing one without the other brings coupon findings into the log.
    QString indicator = QStringLiteral("FF  ");
    // Minor units with a sign character at the end: 10000, 500 and 10500 cents. Fare plus tax
    // equals the total, and the single payment below equals it too, so the default ticket logs no
    // difference in sums.
    QString fare = QStringLiteral("0000001000{"), tax = QStringLiteral("0000000050{"),
            total = QStringLiteral("0000001050{");
    QString taxCode = QStringLiteral("YQ");
    // The currency code and its number of decimals. The digit decides how the amounts of the
    // transaction are scaled.
    QString currency = QStringLiteral("EUR2");
    // 9.50 percent and -950 cents, which is 9.5 percent of the fare of 100.00. A sale carries its
    // commission negative in the file and is stored with 9.50; a refund carries it positive.
    QString commissionRate = QStringLiteral("00950"), commission = QStringLiteral("0000000095}");
    // Each date makes one BKI63 record, so the length of the list is the number of coupons in the
    // file.
    QStringList couponDates {QStringLiteral("25DEC"), QStringLiteral("05JAN")};
    // Used for every coupon after the first, which stays with SU.
    QString carrier2 = QStringLiteral("SU");
    // Payment type and amount. A card type can be followed by the first digits of the card number,
    // as in CC411111.
    QList<QPair<QString, QString>> pays {{QStringLiteral("CA"), QStringLiteral("0000001050{")}};
    // Goes into each payment record: the rest of a card number, or the document given in exchange.
    QString account;
    QString blank;             // BRU25 columns 42-57 when set
    QStringList extraCoupons;  // dates of further BKI63 records
    // Written to every coupon; ET makes the sale electronic.
    QString status = QStringLiteral("OK");
    QStringList conjunction;   // lines after the passenger record
};

// Emits the records in the order the import takes them: transaction header, ticket, optional blank
// number, amounts, commission, coupons, passenger, conjunction lines, payments. A test that needs
// a broken file edits the finished lines instead.
QStringList transactionLines(const Tx &t)
{
    const auto tr = [&](QList<QPair<int, QString>> more) {
        // Transaction() puts its own date 240330 at the front of the list and Line() applies texts
        // in list order, so a second text for column 14 at the end overwrites the first.
        // Prepending it here would have the default date win.
        more.append({14, t.date});
        return Transaction(t.number, t.document, more);
    };
    QStringList lines;
    lines << Line("BKT06", {{20, QString::number(t.number).rightJustified(6, u'0')}});
    lines << Line("BKS24", tr({{41, QStringLiteral("3")}, {58, t.indicator}, {65, QStringLiteral("12345678")},
                               {93, t.code}, {97, QStringLiteral("MSQFRA")}, {115, QStringLiteral("ABC123")}}));
    // Without this record the import takes the ticket number as the blank number too.
    if (!t.blank.isEmpty())
        lines << Line("BRU25", tr({{41, QStringLiteral("3")}, {42, t.blank}}));
    lines << Line("BKS30", tr({{42, t.fare}, {65, t.taxCode}, {73, t.tax}, {103, t.total}, {130, t.currency}}));
    lines << Line("BKS39", tr({{51, t.commissionRate}, {56, t.commission}}));
    // Coupons are numbered from 1 through both lists, so an extra date after the default two
    // becomes coupon 3.
    const QStringList dates = t.couponDates + t.extraCoupons;
    // The first coupon flies MSQ to FRA, each later one FRA to MSQ. The date is written twice, at
    // columns 83 and 89.
    for (int i = 0; i < dates.size(); ++i)
        lines << Line("BKI63", tr({{42, QString::number(i + 1)}, {61, i ? QStringLiteral("FRA") : QStringLiteral("MSQ")},
                                   {66, i ? QStringLiteral("MSQ") : QStringLiteral("FRA")},
                                   {71, i ? t.carrier2 : QStringLiteral("SU")}, {76, QStringLiteral("00101")},
                                   {81, QStringLiteral("Y")}, {83, dates[i]}, {89, dates[i]},
                                   {97, t.status}, {103, QStringLiteral("Y/OW")}}));
    lines << Line("BAR65", tr({{42, QStringLiteral("IVANOV/IVAN MR")}}));
    lines << t.conjunction;
    // Built without Transaction(), because column 26 holds the payment type in this record and not
    // the document number.
    for (const auto &p : t.pays)
        lines << Line("BKP84", {{14, t.date}, {20, QString::number(t.number).rightJustified(6, u'0')}, {26, p.first},
                                {36, p.second}, {47, t.account}, {130, t.currency}});
    return lines;
}

// The file of office blocks of transactions.
QStringList blocksFile(const QList<QList<Tx>> &blocks, const QString &bspId = QStringLiteral("MSQ"))
{
    QStringList lines;
    // Column 14 takes the settlement area, which changes how the blank numbers are stored when it
    // is ASR; column 17 takes the carrier code of the fixture's report.
    lines << Line("BFH01", {{14, bspId}, {17, QStringLiteral("555")}});
    // The date at column 18 becomes the end date of the report and the reference for coupon dates,
    // which have no year.
    lines << Line("BCH02", {{17, QStringLiteral("1")}, {18, QStringLiteral("241231")}});
    // Each block opens with its own office header, and that header is what gives its sales a new
    // load number. The office code is padded to eight characters and equals the code that
    // ImportRows gives to organisation 9884.
    for (const QList<Tx> &block : blocks) {
        lines << Line("BOH03", {{14, QStringLiteral("BY77777 ")}, {51, QStringLiteral("EUR2")}});
        for (const Tx &t : block)
            lines << transactionLines(t);
    }
    return lines;
}

QStringList fileLines(const QList<Tx> &txs, const QString &bspId = QStringLiteral("MSQ"))
{
    // With a single block the line indexes are fixed: 0 is BFH01, 1 is BCH02, 2 is BOH03 and 3
    // starts the first transaction. A test that patches the office header relies on index 2.
    return blocksFile({txs}, bspId);
}

// For further tickets in one database: the number of a ticket already loaded is refused, so each
// needs its own document number.
Tx ticket(int number, const QString &document)
{
    Tx t;
    t.number = number;
    t.document = document;
    return t;
}

// Stands in for the user during an import. Questions and choosers are recorded as text and
// answered from queues, so a test fills the queue before calling import() and afterwards checks
// both what was asked and what was stored. The hooks are global, hence the restoring in TearDown.
class BspImport : public SalesTest
{
protected:
    void SetUp() override
    {
        // The base data has to be there first: some of the rows below are updates of it, and they
        // would change nothing in empty tables.
        SalesTest::SetUp();
        RegisterSalesImportersClasses();
        RegisterSalesReportsClasses();
        for (const char *row : ImportRows)
            exec(QString::fromUtf8(row));
        // The answers as the tests use them: 0 leaves the value unknown, 1 skips this and later
        // unknown values, 2 takes chosenId, 3 makes a new record, 4 cancels the transaction.
        BspAskHook() = [this](const QString &text, int book, TObjectID &chosen) {
            asked << text + u'|' + QString::number(book);
            // With an empty queue the answer is 0, so a test that expects an unknown value to stay
            // unknown need not queue anything.
            const int a = answers.isEmpty() ? 0 : answers.takeFirst();
            if (a == 2)
                chosen = chosenId;
            return a;
        };
        // Setting the handler returns the previous one, which is kept for TearDown; the chooser
        // hook has to be copied by hand before it is replaced.
        m_info = SetShowInfoHandler([this](const QString &text) { shown << text; });
        m_choose = ScsChooseFromNsi();
        ScsChooseFromNsi() = [this](const TScsNsiChoice &c, QVariant &chosen) {
            choosers << QString::number(c.Book) + u'|' + c.KeyField + u'|' + c.Caption;
            // Running out of answers means that the user closed the chooser, which the import
            // treats as a cancel.
            if (chooserAnswers.isEmpty())
                return false;
            chosen = chooserAnswers.takeFirst();
            return true;
        };
        report = std::make_unique<TpdScsReport>(session);
        report->SetKodAvia(QStringLiteral("555"));
        // Saved before the import, so that the report has an id for the sales to refer to.
        report->Save();
    }
    void TearDown() override
    {
        // The lambdas capture this fixture. Left installed, they would be called on a destroyed
        // object by the next test.
        BspAskHook() = nullptr;
        ScsChooseFromNsi() = m_choose;
        SetShowInfoHandler(m_info);
        // The report was built on the session, so it goes before the base class takes its part
        // down.
        report.reset();
        SalesTest::TearDown();
    }

    // Writes the lines and imports them; the log lines.
    QStringList import(const QStringList &lines, bool silent = true)
    {
        // The same name is used for every call, and Truncate below drops the previous file, so a
        // second import in one test reads only its own lines.
        const QString path = dir.filePath(QStringLiteral("hot.555"));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // CR LF also follows the last line. Latin-1 gives one byte per character, which keeps the
        // columns in place; texts put into a Tx must therefore stay within it.
        f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
        // Closed here so that the content is on disk before the import opens the file.
        f.close();
        // When the import throws, these lines do not reach the caller; tests of a refused file
        // check the exception and the tables instead.
        QStringList logLines;
        ImportReportFromBsp(session, path, true, silent, report.get(), &logLines, dir.filePath(QStringLiteral("hot.log")));
        return logLines;
    }
    // The first value of the query as text. Tests join columns with || to compare a row in one go;
    // in SQL a null part makes the whole string null, which reads as empty here, so columns that
    // may be null are wrapped in coalesce.
    QString one(const QString &sql) { return value(sql).toString(); }
    int count(const QString &table)
    {
        return value(QStringLiteral("select count(*) from ") + table).toInt();
    }

    std::unique_ptr<TpdScsReport> report;
    QTemporaryDir dir;
    // Entries of asked have the form text|book number; shown holds the plain information messages.
    QStringList asked, shown;
    QList<int> answers;
    // Read only when the queued answer is 2.
    TObjectID chosenId;
    // Book number, key field and caption, separated by bars.
    QStringList choosers;
    QVariantList chooserAnswers;

private:
    TShowInfoHandler m_info;
    TScsChooseFromNsiHook m_choose;
};

TEST_F(BspImport, aMissingBasePayTypeOrAutoLoadValidatorRefusesTheImport)
{
    struct Case
    {
        const char *sql;
        QString message;
    };
    const QList<Case> cases {
        {"UPDATE scs_type_pay SET short_name = 'XD' WHERE short_name = 'VD'", QStringLiteral("Тип оплаты VD не найден.\r\n")},
        {"UPDATE scs_type_pay SET short_name = 'XA' WHERE short_name = 'CA'", QStringLiteral("Тип оплаты СА не найден.\r\n")},
        {"UPDATE scs_validator_org SET is_auto_load = 0",
         QStringLiteral("Не указан валидатор для автозагрузки в справочнике валидаторов.\r\n")},
    };
    for (const Case &c : cases) {
        // Each case spoils one piece of reference data, and the savepoint takes that back, so that
        // the next case fails for its own reason and not for the previous one.
        exec(QStringLiteral("SAVEPOINT CASE_START"));
        exec(QString::fromUtf8(c.sql));
        try {
            import(fileLines({Tx()}));
            ADD_FAILURE() << c.sql;
        } catch (const EFWError &e) {
            EXPECT_EQ(e.message(), c.message) << c.sql;
        }
        // Counted before the rollback, so the zero comes from the import itself.
        EXPECT_EQ(count(QStringLiteral("scs_sale")), 0) << c.sql;
        exec(QStringLiteral("ROLLBACK TO SAVEPOINT CASE_START"));
    }
}

TEST_F(BspImport, aSaleWithItsHeaderNumbersAmountsCouponsAndPayment)
{
    const QStringList log = import(fileLines({Tx()}));
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 1 из 1"));
    EXPECT_EQ(report->OrgID(), id(Agency));
    EXPECT_EQ(report->KodAvia(), QStringLiteral("555"));
    EXPECT_EQ(report->DatEnd().toDate(), QDate(2024, 12, 31));
    EXPECT_EQ(report->ProcessStatusID(), TObjectID::fromInt(1));
    // The import changes the report object and leaves it marked as modified.
    EXPECT_TRUE(report->Modified());
    EXPECT_EQ(report->KolBso(), 1);
    const QString rid = IDToStr(report->GetID());
    // Without a blank record num and sabre_num are the same ten digits, and both check digits are
    // the 3 of column 41. The 1 after the carrier code is the load number of the first office
    // block, and the 0 marks a paper ticket.
    EXPECT_EQ(one(QStringLiteral("select cast(num as bigint) || '|' || ch || '|' || sabre_num || '|' || sabre_ch || '|' || kod_avia || "
                                 "'|' || rem || '|' || e_ticket || '|' || bso_type_id || '|' || validator || '|' || validator_id "
                                 "from scs_sale where scs_report_to_airline_id = ") + rid),
              QStringLiteral("4212345678|3|4212345678|3|555|1|0|9851|BY77777|9892"));
    // Fare 10000 cents, tax 500, total 10500; commission 9.5 % of 100.00, 950 cents.
    EXPECT_EQ(one(QStringLiteral("select cast(psum_fare as numeric(18,2)) || '|' || cast(psum_total as numeric(18,2)) "
                                 "|| '|' || cast(com as numeric(18,2)) || '|' || cast(psum_com as numeric(18,2)) "
                                 "from scs_sale")),
              QStringLiteral("100.00|105.00|9.50|9.50"));
    // The code YQ of the file is resolved to tax type 9801.
    EXPECT_EQ(one(QStringLiteral("select cast(psum_fare as numeric(18,2)) || '|' || type_tax_id from scs_tax")),
              QStringLiteral("5.00|9801"));
    EXPECT_EQ(one(QStringLiteral("select count(*) || '|' || cast(max(psum_fare) as numeric(18,2)) || '|' || "
                                 "max(scs_type_pay_id) from scs_pay")),
              QStringLiteral("1|105.00|9883"));
    // Report end 31.12.2024, sale 20.12.2024: 25DEC stays in 2024, 05JAN moves to 2025; the
    // blank type holds 4 coupons, so 3 and 4 are added unused.
    EXPECT_EQ(one(QStringLiteral("select list(cast(num_coup as integer) || ':' || coalesce(cast(date_orig as date), '-') "
                                 "|| ':' || coalesce(carrier, '') || ':' || coalesce(farebasis_code, '') || ':' || "
                                 "type_coup, ',') from (select * from scs_sale_detail order by num_coup)")),
              QStringLiteral("1:2024-12-25:SU:YOW:1,2:2025-01-05:SU:YOW:1,3:-:::0,4:-:::0"));
    // The sums agree, 100.00 and 5.00 against a payment of 105.00, so no line about a difference
    // may appear.
    for (const QString &line : log)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Сумма по билету"))) << line.toStdString();
}

TEST_F(BspImport, aRefundHasNegativeAmountsAndAPositiveCommission)
{
    Tx t;
    t.code = QStringLiteral("RFND");
    // An empty text leaves the indicator columns blank.
    t.indicator = QString();
    // Positive, unlike in a sale, yet stored as the same 9.50: the commission keeps its file sign
    // for a refund and is turned round for a sale.
    t.commission = QStringLiteral("0000000095{");
    const QStringList log = import(fileLines({t}));
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 1 из 1"));
    // The file holds the refund's fare, tax, total and payment as positive numbers; the import
    // negates them.
    EXPECT_EQ(one(QStringLiteral("select cast(psum_fare as numeric(18,2)) || '|' || cast(psum_total as numeric(18,2)) "
                                 "|| '|' || cast(psum_com as numeric(18,2)) || '|' || type_operation_id from scs_sale")),
              QStringLiteral("-100.00|-105.00|9.50|9862"));
    EXPECT_EQ(one(QStringLiteral("select cast(psum_fare as numeric(18,2)) from scs_tax")), QStringLiteral("-5.00"));
    EXPECT_EQ(one(QStringLiteral("select cast(psum_fare as numeric(18,2)) from scs_pay")), QStringLiteral("-105.00"));
    // The check of 9.5 percent has to hold although the stored fare is -100.00 and the commission
    // +9.50.
    for (const QString &line : log)
        EXPECT_FALSE(line.startsWith(QStringLiteral("Сумма коммисионных"))) << line.toStdString();
}

TEST_F(BspImport, aFailedTransactionLeavesNoRowAndASecondImportAddsNothing)
{
    Tx first, bad, third;
    bad.number = 2;
    bad.document = QStringLiteral("5554212345679");
    // Letters in the month make the date unreadable when the ticket record is processed, after the
    // first transaction has been loaded.
    bad.date = QStringLiteral("24AB20");
    third.number = 3;
    third.document = QStringLiteral("5554212345680");
    const QStringList lines = fileLines({first, bad, third});
    const QStringList log = import(lines);
    // One error gives two lines: the field that could not be read, then the general message with
    // the ticket and transaction. The blank number in it is the ticket number, as there is no
    // blank record.
    EXPECT_TRUE(log.contains(QStringLiteral("Неверный формат даты в BKS24.DAIS")));
    EXPECT_TRUE(log.contains(QStringLiteral("Неверный формат. В бланке № 4212345679. В билете № 4212345679. В транзакции № 2.")))
        << log.join(u'\n').toStdString();
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 2 из 3"));
    EXPECT_EQ(one(QStringLiteral("select list(sabre_num, ',') from (select sabre_num from scs_sale order by sabre_num)")),
              QStringLiteral("4212345678,4212345680"));
    // Two coupons of the file and two added for each of the two sales; one tax and payment each.
    EXPECT_EQ(count(QStringLiteral("scs_sale_detail")), 8);
    EXPECT_EQ(count(QStringLiteral("scs_tax")), 2);
    EXPECT_EQ(count(QStringLiteral("scs_pay")), 2);
    EXPECT_EQ(report->KolBso(), 2);
    // The load number belongs to the office block, so the failed transaction in between does not
    // raise it.
    EXPECT_EQ(one(QStringLiteral("select list(distinct rem) from scs_sale")), QStringLiteral("1"));

    const QString before = saleTablesSnapshot();
    const QStringList again = import(lines);
    // The tickets found in the database are refused one by one with a log line, and the broken
    // transaction fails again, so none of the three is loaded.
    EXPECT_EQ(again.last(), QStringLiteral("Всего загружено билетов 0 из 3"));
    EXPECT_TRUE(again.contains(QStringLiteral("Билет 555 4212345678 Продажа уже загружен!")))
        << again.join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("scs_sale")), 2);
    EXPECT_EQ(count(QStringLiteral("scs_sale_detail")), 8);
    EXPECT_EQ(count(QStringLiteral("scs_pay")), 2);
}

TEST_F(BspImport, silentModeDropsTheSaleOfAnUnknownTaxTypeWithOneLogLine)
{
    Tx t;
    t.taxCode = QStringLiteral("ZZ");
    const QStringList log = import(fileLines({t}), true);
    // Silent mode asks nothing and takes the value as not found.
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(log.filter(QStringLiteral("ZZ")),
              QStringList {QStringLiteral("Тип такс ZZ не найден В бланке № 4212345678. В билете № 4212345678. В транзакции № 1.")});
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 0 из 1"));
    // An unknown tax type costs the whole sale, including coupons, not just the tax row.
    EXPECT_EQ(count(QStringLiteral("scs_sale")), 0);
    EXPECT_EQ(count(QStringLiteral("scs_sale_detail")), 0);
}

TEST_F(BspImport, anUnknownCurrencyLeftUnknownLeavesTheTransactionOut)
{
    Tx t;
    t.currency = QStringLiteral("GBP2");
    const QStringList log = import(fileLines({t}), false);
    // No answer is queued, so the hook returns 0 and the currency stays unknown; without a
    // currency the transaction cannot be stored.
    EXPECT_EQ(asked, QStringList {QStringLiteral("Валюта GBP не найдена|6009")});
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 0 из 1"));
    EXPECT_EQ(count(QStringLiteral("scs_sale")), 0);
    EXPECT_EQ(count(QStringLiteral("scs_tax")), 0);
}

TEST_F(BspImport, aNewCurrencyIsMadeFromTheCurrencyType)
{
    struct Case
    {
        QString type, kod, shown;
        int roundTo;
    };
    // The last character of the type gives the decimals of the new currency: GBP2 makes round_to
    // 2. In CHFX it is no digit, so the user is told of the wrong format and the currency is made
    // with 0.
    const QList<Case> cases {
        {QStringLiteral("GBP2"), QStringLiteral("GBP"), QString(), 2},
        {QStringLiteral("CHFX"), QStringLiteral("CHF"), QStringLiteral("Неправильный формат типа Currency."), 0},
    };
    int n = 0;
    for (const Case &c : cases) {
        shown.clear();
        // A different ticket for each case, as the sale of the first one stays in the database.
        Tx t = ticket(1, QStringLiteral("555421234580") + QString::number(n++));
        t.currency = c.type;
        answers = {3};
        const QStringList log = import(fileLines({t}), false);
        EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 1 из 1")) << c.type.toStdString();
        EXPECT_EQ(one(QStringLiteral("select count(*) || '|' || max(round_to) from currency where kod = '") + c.kod
                      + u'\''),
                  QStringLiteral("1|") + QString::number(c.roundTo));
        EXPECT_EQ(shown, c.shown.isEmpty() ? QStringList() : QStringList {c.shown}) << c.type.toStdString();
        // The stored ticket number is the document without its three-digit carrier code.
        EXPECT_EQ(one(QStringLiteral("select c.kod from scs_sale s join currency c on c.currency_id = s.cur_fare_id "
                                     "where s.sabre_num = '") + t.document.mid(3) + u'\''),
                  c.kod);
    }
}

TEST_F(BspImport, aBlankNumberEqualToTheTicketNumberIsLogged)
{
    Tx t;
    // Ten digits of blank number and a check digit: 4212345678 and 3. That is the ticket number
    // itself, which is worth a log line.
    t.blank = QStringLiteral("42123456783");
    const QStringList log = import(fileLines({t}));
    EXPECT_EQ(log.filter(QStringLiteral("Номер бланка равен номеру билета. Номера должны различаться")).size(), 1);
}

TEST_F(BspImport, aCurrencyRoundedOtherwiseThanTheBookIsLogged)
{
    Tx t;
    // The book rounds to 2 decimals and the file says 3. The amounts follow the file, and the
    // disagreement is only logged.
    t.currency = QStringLiteral("EUR3");
    const QStringList log = import(fileLines({t}));
    EXPECT_EQ(log.filter(QStringLiteral("правила округления")).size(), 1);
    EXPECT_TRUE(log.filter(QStringLiteral("правила округления"))[0].startsWith(
        QStringLiteral("Примененные правила округления валюты EUR3 не совпадают с указанными в справочнике")));
    // 10000 thousandths are 10.000.
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 1 из 1")) << log.join(u'\n').toStdString();
    EXPECT_EQ(one(QStringLiteral("select cast(psum_fare as numeric(18,2)) from scs_sale")), QStringLiteral("10.00"));
}

TEST_F(BspImport, skipAllDropsALaterUnknownCarrierWithoutALogLine)
{
    Tx first, second;
    first.carrier2 = QStringLiteral("7R");
    second.number = 2;
    second.document = QStringLiteral("5554212345679");
    second.carrier2 = QStringLiteral("9U");
    // One answer is enough for two unknown carriers: after "skip all" 9U is neither asked about
    // nor logged.
    answers = {1};
    const QStringList log = import(fileLines({first, second}), false);
    EXPECT_EQ(asked, QStringList {QStringLiteral("Перевозчик 7R не найден|6001")});
    EXPECT_EQ(log.filter(QStringLiteral("Перевозчик")).size(), 1);
    EXPECT_TRUE(log.filter(QStringLiteral("9U")).isEmpty());
    // Both sales are loaded: an unknown carrier costs a coupon, while an unknown tax type costs
    // the sale.
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 2 из 2"));
    // Each sale lost its second coupon from the file; coupon 2 is added back unused.
    EXPECT_EQ(one(QStringLiteral("select count(*) from scs_sale_detail where carrier = 'SU'")), QStringLiteral("2"));
}

TEST_F(BspImport, aNewCarrierIsAnOrganisationCodedByItsOwnId)
{
    Tx t;
    t.carrier2 = QStringLiteral("7R");
    answers = {3};
    const QStringList log = import(fileLines({t}), false);
    EXPECT_EQ(asked, QStringList {QStringLiteral("Перевозчик 7R не найден|6001")}) << log.join(u'\n').toStdString();
    const QString org = one(QStringLiteral("select org_id from org where name = '7R'"));
    ASSERT_FALSE(org.isEmpty()) << log.join(u'\n').toStdString();
    // The carrier code of the file is not used as the organisation's kod. It goes into the name
    // and into parameter 9965, and the organisation is put under tree node 9964.
    EXPECT_EQ(one(QStringLiteral("select kod from org where org_id = ") + org), org);
    EXPECT_EQ(one(QStringLiteral("select fvalue from org_params_values where org_params_id = 9965 and org_id = ") + org),
              QStringLiteral("7R"));
    EXPECT_EQ(one(QStringLiteral("select tree_id from org_tree_ref where org_id = ") + org), QStringLiteral("9964"));
    EXPECT_EQ(one(QStringLiteral("select carrier from scs_sale_detail where num_coup = 2")), QStringLiteral("7R"));
}

TEST_F(BspImport, anElectronicTicketAndACardPayment)
{
    Tx t;
    t.code = QStringLiteral("TKTT");
    // The number starts with 2 here and the carrier code is 628; the import finds blank type 9852
    // for it and marks the sale as electronic.
    t.document = QStringLiteral("6282123456789");
    t.pays = {{QStringLiteral("CC411111"), QStringLiteral("0000001050{")}};
    t.account = QStringLiteral("1111");
    const QStringList log = import(fileLines({t}));
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 1 из 1"));
    EXPECT_EQ(one(QStringLiteral("select e_ticket || '|' || cast(num as bigint) || '|' || sabre_num || '|' || bso_type_id from scs_sale")),
              QStringLiteral("1|2123456789|2123456789|9852"));
    // The card number is joined from two places: 411111 after the type CC, and 1111 from the
    // account columns.
    EXPECT_EQ(one(QStringLiteral("select add_num || '|' || scs_type_pay_id from scs_pay")), QStringLiteral("4111111111|9934"));
}

TEST_F(BspImport, paymentsShortOfTheTotalAreLogged)
{
    Tx t;
    t.pays = {{QStringLiteral("CA"), QStringLiteral("0000001000{")}};
    const QStringList log = import(fileLines({t}));
    // The two sums are printed in currency units and the difference in minor units: 105.00 less
    // 100.00 is 500.
    EXPECT_FALSE(log.filter(QStringLiteral("Сумма по билету не совпадает с суммой оплаты: По билету 105.00 EUR .Оплата 100.00 .Разница 500"))
                     .isEmpty())
        << log.join(u'\n').toStdString();
}

TEST_F(BspImport, fareCalculationAndExcessBaggage)
{
    Tx t;
    // These lines keep the default date of Transaction(), 240330, while the rest of the ticket
    // carries 241220; the ticket loads all the same.
    t.conjunction << Line("BKF81", Transaction(1, t.document, {{44, QStringLiteral("1")}, {45, QStringLiteral("MSQ SU FRA100.00")}}))
                  << Line("BKF81", Transaction(1, t.document, {{44, QStringLiteral("1")}, {45, QStringLiteral("NUC100.00END")}}));
    QStringList lines = fileLines({t});
    // Appended after the payment records, so the excess baggage closes the transaction.
    lines << Line("BRU86", Transaction(1, t.document, {{42, QStringLiteral("0000000020")}, {52, QStringLiteral("0000000150{")}}));
    const QStringList log = import(lines);
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 1 из 1")) << log.join(u'\n').toStdString();
    // The texts of columns 45-131 as read, joined by CR LF (the stored text ends at its last
    // character).
    EXPECT_EQ(one(QStringLiteral("select proreyt_info from scs_sale")),
              QString(QStringLiteral("MSQ SU FRA100.00").leftJustified(87, u' ') + QStringLiteral("\r\n")
                      + QStringLiteral("NUC100.00END")));
    // 20 kg at 1500 cents a unit.
    EXPECT_EQ(one(QStringLiteral("select cast(excess_weight as integer) || '|' || cast(rate as numeric(18,2)) from scs_sale")),
              QStringLiteral("20|15.00"));
}

TEST_F(BspImport, aVoidRecordLeavesNoPayment)
{
    Tx t;
    t.pays = {{QStringLiteral("CA"), QStringLiteral("0000001050{")}, {QStringLiteral("VD"), QStringLiteral("0000000000{")}};
    const QStringList log = import(fileLines({t}));
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 1 из 1"));
    // The VD record of zero makes no row of its own and does not disturb the cash payment before
    // it.
    EXPECT_EQ(one(QStringLiteral("select list(scs_type_pay_id) from scs_pay")), QStringLiteral("9883"));
}

TEST_F(BspImport, aDifferenceRecordSetsNoPayment)
{
    Tx t;
    // 100.00 in cash and 5.00 as RO make up the total of 105.00, so no difference is logged, but
    // only the cash becomes a payment row.
    t.pays = {{QStringLiteral("CA"), QStringLiteral("0000001000{")}, {QStringLiteral("RO"), QStringLiteral("0000000050{")}};
    const QStringList log = import(fileLines({t}));
    EXPECT_TRUE(log.filter(QStringLiteral("Сумма по билету")).isEmpty()) << log.join(u'\n').toStdString();
    EXPECT_EQ(count(QStringLiteral("scs_pay")), 1);
    // T22 recomputes Tax4 from the sale's own sums: total 105.00 less fare and taxes 105.00.
    EXPECT_EQ(one(QStringLiteral("select cast(tax_4 as numeric(18,2)) from scs_sale")), QStringLiteral("0.00"));
}

TEST_F(BspImport, eachOfficeBlockGetsTheNextLoadNumberAndItsRegister)
{
    import(fileLines({Tx()}));
    import(blocksFile({{ticket(1, QStringLiteral("5554212345681"))}, {ticket(2, QStringLiteral("5554212345682"))}}));
    // Numbering goes on from one import to the next within the report: the first file takes 1, the
    // two blocks of the second file take 2 and 3. Each number has its own register, whose kod and
    // short name equal it.
    EXPECT_EQ(one(QStringLiteral("select list(s.sabre_num || ':' || s.rem || ':' || cast(r.kod as integer) || ':' || "
                                 "r.short_name, ',') from (select * from scs_sale order by sabre_num) s "
                                 "join scs_reestr r on r.reestr_id = s.reestr_id")),
              QStringLiteral("4212345678:1:1:1,4212345681:2:2:2,4212345682:3:3:3"));
    EXPECT_EQ(report->KolBso(), 3);
}

TEST_F(BspImport, numbersFromTheBlankRecordAndOfASettlementFileWithoutBlanks)
{
    struct Case
    {
        const char *name;
        QString bspId, blank;
        QString expected; // num|ch|sabre_num|sabre_ch
    };
    // The last digit of the blank record is the check digit and leading zeros fall away:
    // 00441000014 is blank 44100001 with 4. A file of ASR without a blank record stores 0 for the
    // blank and both check digits, and keeps only the ticket number.
    const QList<Case> cases {
        {"a blank record", QStringLiteral("MSQ"), QStringLiteral("00441000014"), QStringLiteral("44100001|4|4212345678|3")},
        {"no blank record", QStringLiteral("MSQ"), QString(), QStringLiteral("4212345678|3|4212345678|3")},
        {"an ASR file", QStringLiteral("ASR"), QString(), QStringLiteral("0|0|4212345678|0")},
    };
    for (const Case &c : cases) {
        // The cases load the same ticket, which would be refused as already loaded. The rows of
        // the sale go first, then the sale.
        exec(QStringLiteral("delete from scs_pay"));
        exec(QStringLiteral("delete from scs_tax"));
        exec(QStringLiteral("delete from scs_sale_detail"));
        exec(QStringLiteral("delete from scs_sale"));
        Tx t;
        t.blank = c.blank;
        const QStringList log = import(fileLines({t}, c.bspId));
        EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 1 из 1")) << c.name << log.join(u'\n').toStdString();
        EXPECT_EQ(one(QStringLiteral("select cast(num as bigint) || '|' || ch || '|' || sabre_num || '|' || sabre_ch "
                                     "from scs_sale")),
                  c.expected)
            << c.name;
    }
}

TEST_F(BspImport, couponIndicatorFindingsAreLogLines)
{
    struct Case
    {
        QString indicator;
        QStringList expected;
    };
    // The ticket has two coupon records in every case. FFF claims three used coupons against two
    // described, which gives two findings; a single F leaves the second record without a used
    // coupon; FS accounts for both, so nothing is logged.
    const QList<Case> cases {
        {QStringLiteral("    "), {QStringLiteral("В билете нет информации по купонам")}},
        {QStringLiteral("SS  "), {QStringLiteral("В билете нет использованных купонов")}},
        {QStringLiteral("FFF "),
         {QStringLiteral("В билете указано больше купонов, чем есть в БСП"),
          QStringLiteral("В билете не хватает информации по всем использованным купонам")}},
        {QStringLiteral("F   "), {QStringLiteral("В билете описываются купоны, которые не были использованы")}},
        {QStringLiteral("FS  "), {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        Tx t = ticket(1, QStringLiteral("555421234570") + QString::number(n++));
        t.indicator = c.indicator;
        QStringList found;
        // Keeps only the findings and cuts off the blank, ticket and transaction that the log
        // appends to each.
        for (const QString &line : import(fileLines({t})))
            if (line.startsWith(QStringLiteral("В билете")))
                found << line.section(QStringLiteral(" В бланке"), 0, 0);
        EXPECT_EQ(found, c.expected) << c.indicator.toStdString();
    }
}

TEST_F(BspImport, aCommissionOffByACentIsLogged)
{
    Tx t;
    // 960 cents where 9.5 percent of 100.00 gives 950. The difference is logged, and the amount of
    // the file is stored, not the computed one.
    t.commission = QStringLiteral("0000000096}");
    const QStringList log = import(fileLines({t}));
    EXPECT_EQ(log.filter(QStringLiteral("Сумма коммисионных не совпадает с рассчитанной")).size(), 1);
    EXPECT_EQ(one(QStringLiteral("select cast(psum_com as numeric(18,2)) from scs_sale")), QStringLiteral("9.60"));
}

TEST_F(BspImport, exchangeAndCardPaymentsWithTheirAdditionalInformation)
{
    Tx exchange;
    exchange.pays = {{QStringLiteral("EX"), QStringLiteral("0000001050{")}};
    // Taken apart by position: carrier 555, number 4400000001, check digit 3, coupon 1. The raw
    // text goes to add_num and the readable form to add_inf.
    exchange.account = QStringLiteral("555440000000131");
    import(fileLines({exchange}));
    EXPECT_EQ(one(QStringLiteral("select add_num || '|' || add_inf from scs_pay")),
              QStringLiteral("555440000000131|БСО № 555 4400000001 3 купоны - 1"));

    Tx card = ticket(2, QStringLiteral("5554212345690"));
    // CC without card digits, and the account is empty too, so there is nothing to fill the
    // additional information with.
    card.pays = {{QStringLiteral("CC"), QStringLiteral("0000001050{")}};
    const QStringList log = import(fileLines({card}));
    EXPECT_EQ(log.filter(QStringLiteral("Не заполнена доп. информация по оплате.")).size(), 1);
}

TEST_F(BspImport, anAirportMissingFromTheBookIsAskedAboutInTheAirportsBook)
{
    Tx t;
    t.couponDates = {QStringLiteral("25DEC")};
    t.conjunction.clear();
    QStringList lines = fileLines({t});
    // Columns 66 to 70, where the coupon's second airport stands. The replacement has the same
    // five characters, so later columns do not move.
    for (QString &l : lines)
        if (l.startsWith(QStringLiteral("BKI")))
            l.replace(65, 5, QStringLiteral("XXX  "));
    answers = {0};
    const QStringList log = import(lines, false);
    // Only the coupon is lost when the airport stays unknown; the ticket still counts as loaded.
    EXPECT_EQ(asked, QStringList {QStringLiteral("Город XXX не найден|6029")});
    EXPECT_EQ(log.filter(QStringLiteral("Город XXXне найден")).size(), 1);
    // The coupon is dropped; the arrangement adds the four coupons of the blank unflown.
    EXPECT_EQ(one(QStringLiteral("select count(*) from scs_sale_detail where airport_id is not null")), QStringLiteral("0"));
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 1 из 1"));
}

TEST_F(BspImport, aTaxTypeChosenFromTheBookIsUsed)
{
    Tx first, second = ticket(2, QStringLiteral("5554212345679"));
    first.taxCode = second.taxCode = QStringLiteral("ZZ");
    // A single answer for two tickets with the same unknown code: a second question would get 0
    // and lose the second sale.
    answers = {2};
    chosenId = id(9802);
    import(fileLines({first, second}), false);
    // Asked once: the chosen record stands for the code for the rest of the import.
    EXPECT_EQ(asked, QStringList {QStringLiteral("Тип такс ZZне найден|6036")});
    EXPECT_EQ(one(QStringLiteral("select list(type_tax_id) from scs_tax")), QStringLiteral("9802,9802"));
}

TEST_F(BspImport, cancellingTheImportRollsBackTheTransactionOnly)
{
    Tx first;
    first.taxCode = QStringLiteral("ZZ");
    Tx second = ticket(2, QStringLiteral("5554212345679"));
    // A cancel ends the transaction in hand, not the import: the second ticket, with its known tax
    // type, is still loaded.
    answers = {4};
    const QStringList log = import(fileLines({first, second}), false);
    EXPECT_TRUE(log.contains(QStringLiteral("Операция прервана пользователем. В бланке № 4212345678. В билете № "
                                            "4212345678. В транзакции № 1.")))
        << log.join(u'\n').toStdString();
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 1 из 2"));
    EXPECT_EQ(one(QStringLiteral("select list(sabre_num) from scs_sale")), QStringLiteral("4212345679"));
}

TEST_F(BspImport, couponsFollowTheBlankTypeAndTheOperation)
{
    // With room for two coupons on the blank type, the third coupon of the file is left out
    // although the indicator names it as used.
    exec(QStringLiteral("update bso_type set count_coupon = 2 where type_id = 9851"));
    Tx sale;
    sale.indicator = QStringLiteral("FFF ");
    sale.extraCoupons = {QStringLiteral("10JAN")};
    import(fileLines({sale}));
    EXPECT_EQ(one(QStringLiteral("select list(cast(num_coup as integer) || ':' || type_coup) from "
                                 "(select * from scs_sale_detail order by num_coup)")),
              QStringLiteral("1:1,2:1"));

    exec(QStringLiteral("update bso_type set count_coupon = 4 where type_id = 9851"));
    Tx refund = ticket(2, QStringLiteral("5554212345679"));
    refund.code = QStringLiteral("RFND");
    refund.indicator = QString();
    refund.commission = QStringLiteral("0000000095{");
    import(fileLines({refund}));
    // The operation sets the coupon types: a refund gives 4 to the coupons of the file and 5 to
    // those added up to the blank's four, where a sale gives 1 and 0.
    EXPECT_EQ(one(QStringLiteral("select list(cast(d.num_coup as integer) || ':' || d.type_coup) from "
                                 "(select d.* from scs_sale_detail d join scs_sale s on s.scs_sale_id = d.scs_sale_id "
                                 "where s.sabre_num = '4212345679' order by d.num_coup) d")),
              QStringLiteral("1:4,2:4,3:5,4:5"));
}

TEST_F(BspImport, anElectronicCouponStatusMakesTheSaleElectronic)
{
    Tx t;
    // The transaction code and number are still those of a paper ticket; the coupon status alone
    // changes the flag.
    t.status = QStringLiteral("ET");
    import(fileLines({t}));
    EXPECT_EQ(one(QStringLiteral("select e_ticket || '|' || cast(num as bigint) from scs_sale")),
              QStringLiteral("1|4212345678"));
}

TEST_F(BspImport, aConjunctionTicketIsAnAdditionSaleOfItsMainSale)
{
    Tx t;
    const QString conjDoc = QStringLiteral("5554212345679");
    // A second ticket record inside transaction 1, marked CNJ at column 62 and with its own
    // document number. The date given for column 14 replaces the default one, as in
    // transactionLines.
    t.conjunction << Line("BKS24", Transaction(1, conjDoc, {{14, QStringLiteral("241220")}, {41, QStringLiteral("4")},
                                                         {58, QStringLiteral("F   ")}, {62, QStringLiteral("CNJ")},
                                                         {65, QStringLiteral("12345678")}, {93, QStringLiteral("TKTA")}}));
    t.conjunction << Line("BKI63", Transaction(1, conjDoc, {{14, QStringLiteral("241220")}, {42, QStringLiteral("1")},
                                                         {61, QStringLiteral("FRA")}, {66, QStringLiteral("MSQ")},
                                                         {71, QStringLiteral("SU")}, {83, QStringLiteral("28DEC")}}));
    const QStringList log = import(fileLines({t}));
    // The conjunction ticket gets a sale row but is not counted: the totals count transactions.
    EXPECT_EQ(log.last(), QStringLiteral("Всего загружено билетов 1 из 1")) << log.join(u'\n').toStdString();
    const QString main = one(QStringLiteral("select scs_sale_id from scs_sale where sabre_num = '4212345678'"));
    EXPECT_EQ(one(QStringLiteral("select is_conj from scs_sale where scs_sale_id = ") + main), QStringLiteral("1"));
    // The added row has an operation type of its own and points to the main sale through main_id,
    // while the main sale is flagged by is_conj.
    EXPECT_EQ(one(QStringLiteral("select type_operation_id || '|' || main_id || '|' || cast(num as bigint) from scs_sale "
                                 "where sabre_num = '4212345679'")),
              QStringLiteral("9864|") + main + QStringLiteral("|4212345679"));
    // The filter on the date leaves out the unused coupons that were added to fill the blank.
    EXPECT_EQ(one(QStringLiteral("select list(cast(d.num_coup as integer) || ':' || cast(d.date_orig as date) || ':' || "
                                 "d.type_coup) from scs_sale_detail d join scs_sale s on s.scs_sale_id = d.scs_sale_id "
                                 "where s.sabre_num = '4212345679' and d.date_orig is not null")),
              QStringLiteral("1:2024-12-28:1"));
}

TEST_F(BspImport, aBlankTypeIsChosenOutsideSilentModeAndACancelDropsTheTransaction)
{
    Tx unknown = ticket(1, QStringLiteral("5559912345678"));
    Tx cancelled = ticket(2, QStringLiteral("5559912345679"));
    // One answer for two tickets: the first gets type 9853, the second finds the queue empty,
    // which is a cancel, and is dropped.
    chooserAnswers = {QStringLiteral("9853")};
    const QStringList log = import(fileLines({unknown, cancelled}), false);
    const QString text = QStringLiteral("Для бланка БСО 555 № 9912345678 не найдено соответствие типа и номера.");
    EXPECT_EQ(choosers.first(), QStringLiteral("11121|BsoTypeID|") + text + QStringLiteral(" Выберите тип БСО "));
    // The choice is made per ticket; it is not remembered for the next number.
    EXPECT_EQ(choosers.size(), 2);
    EXPECT_TRUE(log.contains(text + QStringLiteral(" В бланке № 9912345678. В билете № 9912345678. В транзакции № 1.")));
    EXPECT_TRUE(log.contains(QStringLiteral("Операция прервана пользователем. В бланке № 9912345679. В билете № "
                                            "9912345679. В транзакции № 2.")))
        << log.join(u'\n').toStdString();
    EXPECT_EQ(one(QStringLiteral("select list(sabre_num || ':' || bso_type_id) from scs_sale")),
              QStringLiteral("9912345678:9853"));
}

TEST_F(BspImport, anUnknownValidatorIsChosenEvenInSilentMode)
{
    QStringList lines = fileLines({Tx()});
    // The office header, columns 14 to 21; the new code has the same eight characters, trailing
    // blank included.
    lines[2].replace(13, 8, QStringLiteral("BY99999 "));
    chooserAnswers = {QStringLiteral("9891")};
    import(lines, true);
    // The import cannot go on without a validator, so the chooser opens although silent is true.
    // The sale then takes the name of the chosen record, not the code of the file.
    EXPECT_EQ(choosers, QStringList {QStringLiteral("6020|id|Валидатор BY99999  не найден, выберите из справочника ")});
    EXPECT_EQ(one(QStringLiteral("select validator || '|' || validator_id from scs_sale")), QStringLiteral("BY12345|9891"));
}

TEST_F(BspImport, aCardNumberIsStoredMaskedWhenTheSettingSaysSo)
{
    // Written before the import, which reads the setting when it stores the payment.
    ScsWriteText(session, {ScsKeyCutCreditCardNum, ScsScope::Global}, ScsFlag::Write(true));
    Tx t;
    t.pays = {{QStringLiteral("CC411111"), QStringLiteral("0000001050{")}};
    t.account = QStringLiteral("1111");
    import(fileLines({t}));
    // The same payment is stored as 4111111111 without the setting; with it the digits from the
    // type columns are not kept.
    EXPECT_EQ(one(QStringLiteral("select add_num from scs_pay")), QStringLiteral("1111"));
}

TEST_F(BspImport, aFileTheParserRefusesEndsTheImportBeforeAnySale)
{
    QStringList lines = fileLines({Tx(), ticket(2, QStringLiteral("5554212345679"))});
    // The second transaction loses its amounts record.
    for (int i = lines.size() - 1; i >= 0; --i)
        if (lines[i].startsWith(QStringLiteral("BKS"))) {
            // The search runs from the end, so the first hit is the amounts record of the second
            // transaction, and the first transaction stays intact.
            if (TBSPLine::RecordIdOf(lines[i]) == QLatin1String("BKS30")) {
                lines.removeAt(i);
                break;
            }
        }
    const QString before = saleTablesSnapshot();
    try {
        import(lines);
        ADD_FAILURE() << "imported";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Неверный формат."));
    }
    // Even the good first transaction leaves no row: the file is parsed as a whole before the
    // first sale is stored. The end date of the report is not taken over either.
    EXPECT_EQ(saleTablesSnapshot(), before);
    EXPECT_EQ(count(QStringLiteral("scs_sale")), 0);
    EXPECT_TRUE(report->DatEnd().isNull());
}

TEST_F(BspImport, progressIsReportedPerTransactionAndHandedBack)
{
    QStringList seen;
    session->OnProgress = [&](QObject *, const QString &text, bool &, int percent, int position) {
        seen << text + u'|' + QString::number(percent) + u'|' + QString::number(position);
    };
    import(fileLines({Tx(), ticket(2, QStringLiteral("5554212345679"))}));
    // The session's own reading of the books reports too; the import's part starts at its caption.
    seen = seen.mid(seen.indexOf(QStringLiteral("Загрузка отчета из БСП|0|0")));
    // Progress is reported before each transaction: 0 percent at position 0, then 50 percent at
    // position 1 of two. The last call, with an empty caption and zeros, clears the display.
    EXPECT_EQ(seen, (QStringList {QStringLiteral("Загрузка отчета из БСП|0|0"), QStringLiteral("Загрузка отчета из БСП|50|1"),
                                  QStringLiteral("|0|0")}));
    // The import must leave the caller's handler in place.
    EXPECT_TRUE(bool(session->OnProgress));
    // The lambda refers to the local list, so it is removed before the list goes out of scope.
    session->OnProgress = nullptr;
}

// A round trip: sales built in memory are written as settlement lines, and these are imported into
// the fixture's empty report. A change of sign, scale or column on one side only shows up here as
// a difference.
TEST_F(BspImport, aWrittenReportImportsIntoAnEmptyReportAsTheSameSales)
{
    TpdScsReport source(session);
    source.SetKodAvia(QStringLiteral("555"));
    source.SetDatEnd(day(31, 3, 2024));
    source.SetOrgID(id(Agency));
    TpdSaleList sales(session);
    struct S
    {
        QString sabreNum;
        qint64 op;
        double fare, tax, total, com, commission;
    };
    // The sums must agree within each row, 100 and 20 make 120 and 9.5 percent of 100 is 9.5, or
    // the log of the import would report differences.
    const QList<S> rows {{QStringLiteral("4212345601"), OpSale, 100, 20, 120, 9.5, 9.5},
                         {QStringLiteral("4212345602"), OpRefund, 50, 10, 60, 0, 0}};
    for (const S &r : rows) {
        auto *sale = static_cast<TpdSale *>(sales.AddNew());
        sale->SetLoading(true);
        sale->SetKodAvia(QStringLiteral("555"));
        sale->SetSabreNum(r.sabreNum);
        sale->SetSabreCh(3);
        sale->SetNum(r.sabreNum.toDouble());
        sale->SetCh(3);
        sale->SetBsoTypeID(id(Type555));
        sale->SetTypeOperationID(id(r.op));
        sale->SetCurFareID(id(Eur));
        sale->SetDat(day(30, 3, 2024));
        sale->SetPsumFare(r.fare);
        sale->SetPsumTotal(r.total);
        sale->SetCom(r.com);
        sale->SetPsumCom(r.commission);
        sale->SetValidatorName(QStringLiteral("BY77777"));
        sale->SetFioPass(QStringLiteral("IVANOV/IVAN MR"));
        sale->SetLoading(false);
        for (int i = 0; i < 2; ++i) {
            auto *c = static_cast<TpdSaleDetail *>(sale->GetDetailList()->AddNew());
            c->SetLoading(true);
            c->SetNumCoup(i + 1);
            // The types the import gives back: 4 for a refunded coupon, 1 for a flown one.
            c->SetTypeCoup(r.op == OpRefund ? 4 : 1);
            // The airports added by ImportRows, there and back, so that their codes can be found
            // again on reading.
            c->SetAirportID(id(i ? 9942 : 9941));
            c->SetAirportToID(id(i ? 9941 : 9942));
            c->SetCarrier(QStringLiteral("SU"));
            c->SetNumFlight(100 + i);
            c->SetClass1(QStringLiteral("Y"));
            // 5 and 6 April 2024. The file holds day and month only, so the year has to be
            // restored from the report's end date of 31.03.2024.
            c->SetDateOrig(day(5 + i, 4, 2024));
            c->SetFareBasisCode(QStringLiteral("YOW"));
            c->SetLoading(false);
        }
        auto *tax = static_cast<TpdTax *>(sale->GetTaxList()->AddNew());
        tax->SetLoading(true);
        tax->SetTypeTaxID(id(9801));
        tax->SetPSumFare(r.tax);
        tax->SetLoading(false);
        auto *pay = static_cast<TpdPay *>(sale->GetPayList()->AddNew());
        pay->SetLoading(true);
        pay->SetScsTypePayID(id(PayCash));
        pay->SetPSumFare(r.total);
        pay->SetLoading(false);
    }
    QStringList writerLog;
    TLogStream log(QString(), false, &writerLog);
    const QStringList lines = TBSP::CreateForReport(&source, &log, false, false, &sales)->GetLines();

    const QStringList importLog = import(lines);
    EXPECT_EQ(importLog.last(), QStringLiteral("Всего загружено билетов 2 из 2")) << importLog.join(u'\n').toStdString();
    EXPECT_EQ(report->DatEnd().toDate(), QDate(2024, 3, 31));
    EXPECT_EQ(report->OrgID(), id(Agency));
    // The refund comes back with the 50.00 it started with. As the import negates the amounts of a
    // refund, the written lines must hold them with the opposite sign.
    EXPECT_EQ(one(QStringLiteral("select list(sabre_num || ':' || type_operation_id || ':' || cast(psum_fare as numeric(18,2)) "
                                 "|| ':' || cast(psum_total as numeric(18,2)) || ':' || cast(com as numeric(18,2)) || ':' "
                                 "|| cast(psum_com as numeric(18,2)) || ':' || cast(dat as date), ',') from "
                                 "(select * from scs_sale order by sabre_num)")),
              QStringLiteral("4212345601:9861:100.00:120.00:9.50:9.50:2024-03-30,"
                             "4212345602:9862:50.00:60.00:0.00:0.00:2024-03-30"));
    EXPECT_EQ(one(QStringLiteral("select list(x, ',') from (select s.sabre_num || ':' || t.type_tax_id || ':' || "
                                 "cast(t.psum_fare as numeric(18,2)) x from scs_tax t join scs_sale s on s.scs_sale_id = "
                                 "t.scs_sale_id order by s.sabre_num)")),
              QStringLiteral("4212345601:9801:20.00,4212345602:9801:10.00"));
    EXPECT_EQ(one(QStringLiteral("select list(x, ',') from (select s.sabre_num || ':' || p.scs_type_pay_id || ':' || "
                                 "cast(p.psum_fare as numeric(18,2)) x from scs_pay p join scs_sale s on s.scs_sale_id = "
                                 "p.scs_sale_id order by s.sabre_num)")),
              QStringLiteral("4212345601:9883:120.00,4212345602:9883:60.00"));
    // The sale's coupons flown, the refund's refunded, as written.
    EXPECT_EQ(one(QStringLiteral("select list(x, ',') from (select s.sabre_num || ':' || cast(d.num_coup as integer) || ':' "
                                 "|| d.type_coup || ':' || coalesce(cast(d.date_orig as date), '-') || ':' || d.carrier x "
                                 "from scs_sale_detail d join scs_sale s on s.scs_sale_id = d.scs_sale_id where "
                                 "d.num_coup <= 2 order by s.sabre_num, d.num_coup)")),
              QStringLiteral("4212345601:1:1:2024-04-05:SU,4212345601:2:1:2024-04-06:SU,"
                             "4212345602:1:4:2024-04-05:SU,4212345602:2:4:2024-04-06:SU"));
}

} // namespace
