// The importers' database with the Sabre test rows and tables.
#include "sabre_tables.h"

#include <sales/importers/sabre/scs_sabre_ticket.h>
#include <sales/model/scs_sale.h>

#include <refbooks/sprstd_constants.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>

#include <QDir>

namespace zelmar::testing {

namespace {

// Prepares the importers' test database for Sabre images and gives the tests short ways to parse
// an image and read back what it stored. SetUp adds these rows and writes the tables once the base
// fixture is ready; parse() then hands the lines of an image to a TSabreBlank and keeps the
// recognised code in the fixture. The readers join sales, coupons, taxes and payments into one
// text by SQL, so a test compares a single string.
const char *const SabreRows[] = {
    "INSERT INTO airport (airport_id, code_sim, code_rus, name, name_lat) VALUES (9946, 'FRA', 'ФРА', 'Франкфурт', 'FRANKFURT')",
    "INSERT INTO scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) VALUES (9977, 'CC', 9886)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_add_inf) VALUES (9887, 'EX', 'EX', 4, 'Обмен', 1)",
    "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name) VALUES (9888, 'CT', 'CT', 5, 'Обмен на ваучер')",
    // paper blanks of 628 whose ticket numbers begin 21055
    "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) VALUES (11, 9853, '21055', 10, 0, 1, 0, 0)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sabre, is_eticket) VALUES (40, 9871, 9861, 1, 1, 0)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sabre, is_eticket) VALUES (41, 9873, 9862, 1, 1, 1)",
    "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sabre, is_eticket) VALUES (42, 9871, 9864, 1, 1, 1)",
};

} // namespace

// --- the fixture ---------------------------------------------------------------------------------

void SabreTest::SetUp()
{
    // The base goes first, as the inserts and the constant below need its session.
    ImportersTest::SetUp();
    for (const char *sql : SabreRows)
        exec(QString::fromUtf8(sql));
    SetConstValue(session, QStringLiteral("SCS_SABRE_KOD_AVIA"), QStringLiteral("628"));
    // The folder has to be there before WriteSabreTables opens files in it.
    QDir().mkpath(tablesFolder());
    WriteSabreTables(tablesFolder());
}

QString SabreTest::tablesFolder()
{
    return ProgramFolder() + QStringLiteral("/tickets");
}

std::unique_ptr<TpdSaleSP> SabreTest::parse(const SabreImage &image, const QString &layout, bool skipLoaded)
{
    TSabreBlank blank;
    blank.Lines = image.lines();
    // Parse returns a bare pointer that the caller owns; it is null for a loaded ticket when
    // skipLoaded is set. The member code is passed in to be filled and can be read even after a
    // parse that throws.
    return std::unique_ptr<TpdSaleSP>(blank.Parse(TTicketNotFoundFunc(), session, layout, code, chosen, skipLoaded));
}

QString SabreTest::parseError(const SabreImage &image, const QString &layout)
{
    try {
        // An EFWError becomes its message; an exception of another type passes through and fails
        // the test.
        parse(image, layout);
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

void SabreTest::setNumerator(int current)
{
    // The row's id, 9790, is the value stored for the user below; the two must agree for the
    // numerator to be found.
    exec(QStringLiteral("insert into sequences (id, name, fvalue, ftype) values (9790, 'SABRE_TKT', %1, 0)").arg(current));
    SetUserConstValue(session, QStringLiteral("SABRE_SEQUENCE"), QStringLiteral("9790"), id(UserId));
    // the session reads numerators in a transaction of its own
    session->Commit();
}

QString SabreTest::saleOf(const QString &saleId, const QString &columns)
{
    // The columns are pasted in as SQL. A null makes the whole concatenation null, so wrap a
    // column that may be null in coalesce.
    return value(QStringLiteral("select ") + columns + QStringLiteral(" from scs_sale where scs_sale_id = ") + saleId).toString();
}

QString SabreTest::listOf(const QString &select)
{
    // The inner select must name its column c. LIST skips nulls and gives null for no rows, which
    // reads as an empty string; the inner order by sets the order of the items.
    return value(QStringLiteral("select list(c, ' ') from (") + select + QStringLiteral(")")).toString();
}

QString SabreTest::coupons(const QString &saleId, const QString &columns)
{
    return listOf(QStringLiteral("select ") + columns + QStringLiteral(" as c from scs_sale_detail where scs_sale_id = ") + saleId
                  + QStringLiteral(" order by num_coup, id"));
}

QString SabreTest::taxes(const QString &saleId)
{
    // Sorted by the text itself, so expected taxes are written in alphabetical order, DE before
    // YQ, whatever order they were stored in.
    return listOf(QStringLiteral("select trim(trim(t.short_name) || '=' || cast(x.psum as numeric(12,2)) || case when x.pd = 1 then "
                                 "'PD' else '' end) as c from scs_tax x join scs_type_tax t on t.id = x.type_tax_id where "
                                 "x.scs_sale_id = ")
                  + saleId + QStringLiteral(" order by 1"));
}

QString SabreTest::pays(const QString &saleId, const QString &extra)
{
    // Payments come in the order of their ids, and extra is SQL appended after the amount, so it
    // has to begin with a concatenation sign.
    return listOf(QStringLiteral("select trim(p.short_name) || '=' || cast(x.psum as numeric(12,2))") + extra
                  + QStringLiteral(" as c from scs_pay x join scs_type_pay p on p.scs_type_pay_id = x.scs_type_pay_id where "
                                   "x.scs_sale_id = ")
                  + saleId + QStringLiteral(" order by x.scs_pay_id"));
}

} // namespace zelmar::testing
