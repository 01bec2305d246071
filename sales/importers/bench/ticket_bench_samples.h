// What the ticket benches share: the classes a feed load registers, the reference rows it needs,
// a sample file read whole, and a Sirena ticket of its own number.
#pragma once

#include <sales/importers/sales_importers.h>
#include <sales/reports/sales_reports.h>

#include <finance/model/finance_model.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>

#include <core/base/fw_exceptions.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>

#include <QByteArray>
#include <QFile>
#include <QString>

// The common, reference book, flow, finance model, ticket reader, sales report and system
// classes (a bench of a higher layer adds its own).
inline void RegisterTicketBenchClasses()
{
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFinanceModelClasses();
    RegisterSalesImportersClasses();
    RegisterSalesReportsClasses();
    RegisterSysClasses();
}

// The currencies, airports, class, operations, blank type and numbers, the Amadeus process and
// service, the cash payment and its codes, the taxes, the airlines' tree, the state "Новый" and
// the carrier-code parameter (UTF-8, in the order they are to be inserted).
inline const char *const TicketBenchRows[] = {
    "insert into currency (currency_id, kod, name, round_to) values (501, 'USD', 'Доллар США', 2)",
    "insert into currency (currency_id, kod, name, round_to) values (502, 'EUR', 'Евро', 2)",
    "insert into airport (airport_id, code_sim, name) values (503, 'MSQ', 'Минск')",
    "insert into airport (airport_id, code_sim, name) values (504, 'SVO', 'Шереметьево')",
    "insert into airport (airport_id, code_sim, name) values (505, 'LED', 'Пулково')",
    "insert into scs_class (id, code_sim, name) values (506, 'Y', 'Эконом')",
    "insert into scs_type_operation (id, code, code_sim, name) values (511, 1, 'S', 'Продажа')",
    "insert into scs_type_operation (id, code, code_sim, name) values (512, 2, 'R', 'Возврат')",
    "insert into scs_type_operation (id, code, code_sim, name) values (514, 4, 'P', 'Продажа с основной продажей')",
    "insert into bso_form (id, name) values (1, 'Пассажирский билет')",
    "insert into bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia, count_coupon) values (520, 'ETK/555', 1, 'ETK', 'Аэрофлот', 1, '555', 4)",
    "insert into scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) values (521, 520, '2105', 10, 0, 1, 0, 1)",
    "insert into flow_process_in (id, kod, name) values (530, 'AMADEUS', 'Продажа Amadeus')",
    "insert into scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_amadeus, is_eticket) values (532, 530, 511, 1, 1, 1)",
    "insert into scs_type_pay (scs_type_pay_id, kod, short_name, code, name) values (540, 'CA', 'CA', 1, 'Наличные')",
    "insert into scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) values (541, 'CASH', 540)",
    "insert into scs_type_pay_code (scs_type_pay_code_id, cod, scs_type_pay_id) values (542, 'S', 540)",
    "insert into scs_type_tax (id, kod, short_name, code, name) values (550, 'YQ', 'YQ', 1, 'Топливный сбор')",
    "insert into scs_type_tax (id, kod, short_name, code, name) values (551, 'YR', 'YR', 2, 'Сбор перевозчика')",
    "insert into scs_type_tax (id, kod, short_name, code, name) values (552, 'XT', 'XT', 6, 'Сумма сборов')",
    "insert into scs_type_tax (id, kod, short_name, code, name) values (553, 'US', 'US', 3, 'Сбор США')",
    "insert into scs_type_tax (id, kod, short_name, code, name) values (554, 'XF', 'XF', 12, 'Сбор аэропорта США')",
    "insert into scs_type_tax (id, kod, short_name, code, name) values (555, 'AY', 'AY', 5, 'Сбор безопасности')",
    "insert into org_tree (id, name, code) values (560, 'Авиакомпании', 79)",
    "insert into flow_condition (flow_condition_id, name, tree_num, type_object, type_condition) values (562, 'Новый', 0, 2, 2)",
    "insert into org_params (org_params_id, name_rus, kod, fl_close) values (561, 'Код перевозчика', 'KOD', 0)",
};

// The whole file; EFWError when it cannot be read.
inline QByteArray ReadBenchSample(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Файл ") + f.fileName() + QStringLiteral(" не найден!"));
    return f.readAll();
}

// One Sirena ticket (version 1.3) of its own number: 555 22 and the number in eight digits, one
// segment MSQ-SVO, fare 100 USD, tax YQ 7, paid in cash 107.
inline QByteArray SirenaBenchTicket(int i)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TICKETS version=\"1.3\"><TICKET><TYPE>ETICKET</TYPE>"
               "<TRANS_TYPE>SALE</TRANS_TYPE><OCURRENCY>USD</OCURRENCY><CURRENCY>USD</CURRENCY><ORATE>1</ORATE>"
               "<DEALDATE>050324</DEALDATE><BSONUM>555 22%1</BSONUM><FIO>PASSENGER/NUMBER%1</FIO><SEGMENTS><SEGMENT>"
               "<PORT1CODE>MSQ</PORT1CODE><PORT2CODE>SVO</PORT2CODE><CARRIER>SU</CARRIER><REIS>101</REIS><CLASS>Y</CLASS>"
               "<FLYDATE>100324</FLYDATE><FLYTIME>1430</FLYTIME><NFARE>100</NFARE><FARE>100</FARE><SEGNO>1</SEGNO></SEGMENT>"
               "</SEGMENTS><TAXES><TAX><SEGNO>1</SEGNO><CODE>YQ</CODE><AMOUNT>7</AMOUNT><NAMOUNT>7</NAMOUNT><NRATE>1</NRATE>"
               "<NCURRENCY>USD</NCURRENCY></TAX></TAXES><FOPS><FOP><TYPE>CA</TYPE><AMOUNT>107</AMOUNT></FOP></FOPS>"
               "</TICKET></TICKETS>")
        .arg(i, 8, 10, QLatin1Char('0'))
        .toUtf8();
}
