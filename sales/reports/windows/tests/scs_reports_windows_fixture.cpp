// The shared set-up of the sales reports' window tests.
#include "scs_reports_windows_fixture.h"

#include <sales/importers/bsp/tests/bsp_fixture_lines.h>
#include <sales/importers/sales_importers.h>
#include <sales/model/sales_model.h>
#include <sales/reports/sales_reports.h>
#include <sales/reports/windows/sales_reports_windows.h>

#include <flow/flow.h>
#include <refbooks/refbooks.h>

#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <testing/zelmar_test.h>

#include <QFile>
#include <QTest>
#include <QWidget>

namespace zelmar::testing {

// Prepares the database for the window tests and supplies the input they type or import.
// MakeScsReportsEnv registers the classes, loads the named SQL and executes these rows;
// BspTestFileLines composes settlement-file lines that WriteBspTestFile stores. The rows run in
// list order, and a row stands after those it refers to: the services name process 9871, operation
// 9861 and blank form 1, all inserted earlier. The ids repeat the constants of ScsReportsIds, and
// the codes 555 and BY77777 return in the file lines, so each has to change in both places.
const QList<const char *> ScsReportsRows = {
    "INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9881, 'USD', 'Доллар США', 2)",
    "INSERT INTO currency (currency_id, kod, name, round_to) VALUES (9882, 'EUR', 'Евро', 2)",
    "INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет')",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia, count_coupon) "
    "VALUES (9851, 'TKT/555', 1, 'TKT', 'Аэрофлот (SU)', 1, '555', 4)",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia, count_coupon) "
    "VALUES (9853, 'TKT/628', 3, 'TKB', 'Белавиа (B2)', 1, '628', 4)",
    "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
    "VALUES (4, 9851, '4212', 10, 0, 1, 0, 0)",
    "INSERT INTO scs_type_tax (ID, kod, short_name, code, name, analitic) VALUES (9801, 'YQ', 'YQ', 1, 'Топливный сбор перевозчика', '6')",
    "INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9861, 1, 'S', 'Продажа')",
    "INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9862, 2, 'R', 'Возврат')",
    "INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9863, 3, 'A', 'Аннулирование')",
    "INSERT INTO scs_type_operation (ID, code, code_sim, name) VALUES (9864, 4, 'P', 'Продажа с основной продажей')",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9871, 'SABRE_E', 'Продажа Sabre')",
    "INSERT INTO flow_process_in (id, kod, name) VALUES (9873, 'SABRE_R', 'Возврат Sabre')",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sabre, is_eticket) "
    "VALUES (1, 9871, 9861, 1, 1, 1)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sabre, is_eticket) "
    "VALUES (3, 9873, 9862, 1, 1, 0)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9883, 'CA', 'CA', 1, 'Наличные')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (2, 'CC', 'CC', 2, 'Карта')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (3, 'BT', 'BT', 3, 'Банк')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (5, 'IN', 'IN', 5, 'Интернет')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9931, 'RO', 'RO', 11, 'Округление')",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_add_inf) VALUES (9932, 'EX', 'EX', 12, 'Обмен', 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9933, 'VD', 'VD', 13, 'Аннулирование')",
    "INSERT INTO org (org_id, name, kod) VALUES (9884, 'АГЕНТСТВО', 'BY77777')",
    "INSERT INTO fin_contract (contract_id, name, num, org_id) VALUES (9890, 'Договор с Аэрофлотом', 1, 9884)",
    "INSERT INTO scs_validator_org (scs_validator_org_id, org_id, validator, kod, is_auto_load) VALUES (9892, 9884, 'BY77777', 2, 1)",
    "INSERT INTO airport (airport_id, code_sim, code_rus, name) VALUES (9941, 'MSQ', 'МНК', 'Минск')",
    "INSERT INTO airport (airport_id, code_sim, code_rus, name) VALUES (9942, 'FRA', 'ФРФ', 'Франкфурт')",
    "INSERT INTO flow_condition (flow_condition_id, name, tree_num, type_object, type_condition) VALUES (9962, 'Новый', 0, 2, 2)",
    "INSERT INTO org_tree (id, name, code) VALUES (9964, 'Авиакомпании', 79)",
    "INSERT INTO org_params (org_params_id, name_rus, kod, fl_close) VALUES (9965, 'Код перевозчика', 'KOD', 0)",
    "INSERT INTO org (org_id, name, kod) VALUES (9970, 'АЭРОФЛОТ', '555')",
    "INSERT INTO org_tree_ref (id, org_id, tree_id) VALUES (9971, 9970, 9964)",
    "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9972, 9965, 9970, 'SU')",
};

// Passing other rows replaces the reference set rather than adding to it, so a test that needs
// both has to hand over a combined list.
bool MakeScsReportsEnv(ListFormFixture &fixture, const QList<const char *> &rows)
{
    // Nothing is registered or inserted when the database could not be made, so a caller has to
    // stop on false.
    if (!fixture.makeEnv({}))
        return false;
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesModelClasses();
    RegisterSalesReportsClasses();
    RegisterSalesImportersClasses();
    RegisterSalesReportsWindows();
    SetupNamedSQL();
    // The folders are found under the source directory, not beside the test program. A query kept
    // in a further module needs its folder added here.
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/sales/model/sql/", "/sales/reports/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    for (const char *row : rows)
        fixture.exec(QString::fromUtf8(row));
    // Committed so that a rollback made by the code under test cannot take the reference rows with
    // it.
    fixture.session()->Commit();
    // Messages gathered during the set-up are dropped, so a test that looks at them sees its own.
    fixture.env->clearMessages();
    return true;
}

void TypeScsText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        // The boundary is ASCII: those characters have a key code that keyClick can press, while
        // Cyrillic, and also a letter such as U+00E9, is sent as the text of a key event without a
        // known key.
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

namespace {

// A positive amount of cents in the file's form: eleven digits, the last one written as its
// sign character ("{" for 0, "A" to "I" for 1 to 9).
QString amount(int cents)
{
    // 10500 is padded to "00000010500"; the first ten digits stay and the final 0 picks "{",
    // giving "0000001050{". For 10507 the last character is "G". A negative value would put a
    // minus sign among the digits, so cents must be zero or more.
    const QString digits = QString::number(cents).rightJustified(11, u'0');
    return digits.left(10) + QLatin1Char("{ABCDEFGHI"[digits.back().digitValue()]);
}

} // namespace

// Three heading lines come first, then one block of seven lines for each sale, in the order of the
// list. An empty list leaves the headings alone. Each field is a pair of its position in the line
// and its text, so a changed text has to keep its width.
QStringList BspTestFileLines(const QList<TBspTestSale> &sales)
{
    using bsp_fixture::Line;
    QStringList lines;
    lines << Line("BFH01", {{14, QStringLiteral("MSQ")}, {17, QStringLiteral("555")}});
    lines << Line("BCH02", {{17, QStringLiteral("1")}, {18, QStringLiteral("240131")}});
    lines << Line("BOH03", {{14, QStringLiteral("BY77777 ")}, {51, QStringLiteral("EUR2")}});
    for (const TBspTestSale &s : sales) {
        // Transaction 1 is written as "000001"; the same text goes into the first and the last
        // line of the block and ties them together.
        const QString number = QString::number(s.number).rightJustified(6, u'0');
        // Adds the date of issue to the fields given, then lets bsp_fixture::Transaction combine
        // them with the sale's transaction and ticket numbers. The list is taken by value because
        // it is extended here.
        const auto tr = [&](QList<QPair<int, QString>> more) {
            more.append({14, s.date});
            return bsp_fixture::Transaction(s.number, s.document, more);
        };
        // Every sale carries the same tax, which is part of its total. A total below 500 cents
        // would make the remainder negative, which amount() cannot write.
        const int tax = 500;
        lines << Line("BKT06", {{20, number}});
        lines << Line("BKS24", tr({{41, QStringLiteral("3")}, {58, QStringLiteral("FF  ")}, {65, QStringLiteral("12345678")},
                                   {93, QStringLiteral("TKTA")}, {97, QStringLiteral("MSQFRA")}, {115, QStringLiteral("ABC123")}}));
        // For the default total of 10500 the amounts are 10000, 500 and 10500 cents, written as
        // "0000001000{", "0000000050{" and "0000001050{". The first two have to add up to the
        // third.
        lines << Line("BKS30", tr({{42, amount(s.totalCents - tax)}, {65, QStringLiteral("YQ")}, {73, amount(tax)},
                                   {103, amount(s.totalCents)}, {130, QStringLiteral("EUR2")}}));
        lines << Line("BKS39", tr({{51, QStringLiteral("00000")}, {56, amount(0)}}));
        lines << Line("BKI63", tr({{42, QStringLiteral("1")}, {61, QStringLiteral("MSQ")}, {66, QStringLiteral("FRA")},
                                   {71, QStringLiteral("SU")}, {76, QStringLiteral("00101")}, {81, QStringLiteral("Y")},
                                   {83, QStringLiteral("20JAN")}, {89, QStringLiteral("20JAN")}, {97, QStringLiteral("OK")},
                                   {103, QStringLiteral("Y/OW")}}));
        lines << Line("BAR65", tr({{42, QStringLiteral("IVANOV/IVAN MR")}}));
        // Built without tr, so the date and transaction number are given by hand and the ticket
        // number is left out. The payment equals the sale's total, and "CA" is the code of the
        // cash pay type among the reference rows.
        lines << Line("BKP84", {{14, s.date}, {20, number}, {26, QStringLiteral("CA")}, {36, amount(s.totalCents)},
                                {130, QStringLiteral("EUR2")}});
    }
    return lines;
}

bool WriteBspTestFile(const QString &path, const QStringList &lines)
{
    QFile f(path);
    // Truncating drops what an earlier test left under the same path. The file is not opened in
    // text mode, so the CR LF pairs are written as they are on every platform.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The last line gets its CR LF too. Latin-1 gives one byte for each character, which keeps the
    // field positions; characters outside it would be lost.
    f.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toLatin1());
    return true;
}

} // namespace zelmar::testing
