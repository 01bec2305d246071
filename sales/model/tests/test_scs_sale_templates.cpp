// The named SQL templates of the sale and payment tables on Firebird: each with its
// parameters on a fixture, the checked id lists, and the parameters of both kinds.
#include "sales_fixture.h"

#include <sales/model/scs_sale.h>

#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/sql/sql_session.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <memory>

using namespace zelmar::testing;

namespace {

// Sales 1 to 4 of B2 (628): 1 an e-ticket sale in cashier report 20 and airline report 10, paid in
// cash (fiscal check, no number yet) and by invoice; 2 a paper sale in cashier report 20 with a
// printed checks; 3 a refund of the same Sabre number in report 10 only; 4 a sale of LH (220) in
// no report. Pay types: 9883 cash (fiscal check 1), 9884 invoice, 9885 card (fiscal check 2).
const char *const Fixture = R"(
UPDATE scs_type_pay SET type_kassa_check = 1, is_create_invoice = 0 WHERE scs_type_pay_id = 9883;
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, is_create_invoice) VALUES (9886, 'IN', 'IN', 5, 'Счёт', 0, 1);
INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, is_create_invoice) VALUES (9885, 'CC', 'CC', 2, 'Карта', 2, 0);
INSERT INTO employes (id) VALUES (55);
INSERT INTO employes (id) VALUES (56);
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report, mol_id) VALUES (10, 0, NULL);
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report, mol_id, fr_dat) VALUES (20, 1, 55, '2026-03-11');
INSERT INTO scs_report_to_airline (scs_report_to_airline_id, in_report, mol_id) VALUES (30, 0, 56);
INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, sabre_num, type_operation_id, cur_fare_id, dat, pdr_id, org_id, e_ticket, scs_report_to_kassir_id, scs_report_to_airline_id, owner, ticket_status, num_bron, flow_process_in_id) VALUES (1, 1, '628', 2105551234, '2105551234', 9861, 9881, '2026-03-10 10:15:00', 7, 9884, 1, 20, 10, 'KASSA1', 1, 'K7Q2LM', 9871);
INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, sabre_num, type_operation_id, cur_fare_id, dat, pdr_id, org_id, e_ticket, scs_report_to_kassir_id, owner, ticket_status, flow_process_in_id) VALUES (2, 2, '628', 4412345678, '4412345678', 9861, 9882, '2026-03-11 09:00:00', 7, 9884, 0, 20, 'KASSA1', 2, 9871);
INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, sabre_num, type_operation_id, cur_fare_id, dat, pdr_id, org_id, e_ticket, scs_report_to_airline_id, owner, ticket_status) VALUES (3, 1, '628', 2105551234, '2105551234', 9862, 9881, '2026-03-12', 8, 9884, 1, 10, 'KASSA2', 0);
INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, sabre_num, type_operation_id, cur_fare_id, dat, pdr_id, org_id, e_ticket, owner, ticket_status) VALUES (4, 1, '220', 7012345678, '7012345678', 9861, 9881, '2026-03-31', 7, 9884, 1, 'KASSA1', 0);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, psum) VALUES (101, 1, 9883, 100);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, psum) VALUES (102, 1, 9886, 50);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, psum, num_check) VALUES (103, 2, 9883, 70, 4711);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, psum, num_check) VALUES (104, 2, 9885, 10, 4712);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, psum) VALUES (105, 3, 9883, 30);
INSERT INTO scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, psum) VALUES (106, 3, 9883, 5);
INSERT INTO scs_sp_spravka_line (scs_sp_spravka_line_id, scs_sale_bso_id) VALUES (1, 3);
INSERT INTO scs_sp_credit_check (scs_sp_credit_check_id, status, scs_report_to_kassir_id) VALUES (1, 6, 20);
)";

// Loads the four sales for each test anew, so the changes one test makes do not reach the next.
// Within a test the changes stay and later steps may build on them.
class ScsSaleTemplates : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // One line of the fixture is one statement, so a statement must not be broken over lines.
        // The line is trimmed first so that its last character is the semicolon, which chopped(1)
        // then removes; a line without one would lose a character of its SQL.
        for (const QString &statement : QString::fromUtf8(Fixture).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            exec(statement.trimmed().chopped(1));
    }

    // The rows a template gives, as the values of their first column.
    QList<qint64> run(TPDClass cls, const QString &name, const QVariantList &values, const QStringList &names)
    {
        // The templates belong to the class, and its mapper supplies the SQL session on which the
        // query is made. The cast holds only for classes whose mapper derives from TSQLObjectBase.
        auto *mapper = static_cast<TSQLObjectBase *>(GetDMObject(session, cls, false));
        std::unique_ptr<TSDQuery> query(mapper->SQLSession()->NewQuery());
        // Values and names are paired by position, so both lists must have the same length and
        // order.
        OpenSQLFile(session, cls, query.get(), values, names, name);
        QList<qint64> ids;
        // A template that makes a change opens no result set, so the query is not active and the
        // list stays empty. That is why the change cases expect no rows.
        if (query->Active()) {
            for (; !query->Eof(); query->Next())
                ids << query->FieldValue(0).toLongLong();
            query->Close();
        }
        // Sorted here, so expected lists must be written in ascending order and the order a
        // template itself gives is not tested.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // For queries that give one number. The text is read as UTF-8 because some of the checks
    // contain Russian words.
    qint64 cell(const char *sql) { return value(QString::fromUtf8(sql)).toLongLong(); }
};

QVariant oid(qint64 v)
{
    // Template parameters travel as QVariant, so an id is wrapped as a TObjectID and not passed as
    // a plain number.
    return QVariant::fromValue(TObjectID::fromInt(v));
}

QVariant date(int d, int m)
{
    // The year is fixed to that of the fixture's sales, so date(10, 3) is the day of sale 1.
    return QVariant::fromValue(TDateTime::fromDate(QDate(2026, m, d)));
}

TEST_F(ScsSaleTemplates, EachTemplateGivesItsRowsOrMakesItsChange)
{
    const TPDClass Sale = &TpdSale::staticMetaObject, Pay = &TpdPay::staticMetaObject;
    const QString s1 = QStringLiteral("2105551234");
    // The cases run from top to bottom on one database. The reading ones come first because they
    // expect the fixture as it was loaded; the changes follow, and some rely on the change before
    // them. Many templates appear twice, once with parameters that find rows and once with one
    // value altered so that nothing is found.
    const struct
    {
        // Selects the template folder as well as the mapper: the payment templates are run through
        // TpdPay, the others through TpdSale.
        TPDClass cls;
        const char *name;
        // Id lists are passed as text, such as "1, 2, 3, 4", because they become part of the
        // statement; single values are passed typed.
        QVariantList values;
        QStringList names;
        // First column of the result in ascending order, empty for a change. For example
        // CheckDoublePayType gives payments 105 and 106 of sale 3, both in cash, and nothing for
        // sale 1, whose two payments are of different types.
        QList<qint64> rows;
        // Where more than one row is to change, the query turns the expected count into 1.
        // ConfirmGetTicketsWebService for sales 3 and 4 expects three rows with ticket_status 1,
        // since sale 1 has that status from the fixture and sale 2 keeps its 2.
        const char *check; // for a change: a count that must be 1 afterwards
    } cases[] = {
        {Sale, "CheckSabreNumKodAvia", {s1, oid(OpSale), QStringLiteral("628")}, {"SabreNum", "TypeOperationID", "KodAvia"}, {1}, nullptr},
        {Sale, "CheckSabreNumKodAvia", {s1, oid(OpAnnul), QStringLiteral("628")}, {"SabreNum", "TypeOperationID", "KodAvia"}, {}, nullptr},
        {Sale, "CheckExistenceSabre", {s1, oid(OpSale), QStringLiteral("628"), oid(1)}, {"SabreNum", "TypeOperationID", "KodAvia", "SaleID"}, {}, nullptr},
        {Sale, "CheckExistenceSabre", {s1, oid(OpRefund), QStringLiteral("628"), oid(1)}, {"SabreNum", "TypeOperationID", "KodAvia", "SaleID"}, {3}, nullptr},
        {Sale, "CheckSabreNumKodAviaReport", {s1, oid(OpSale), QStringLiteral("628"), oid(10), oid(9)}, {"SabreNum", "TypeOperationID", "KodAvia", "ReportID", "SaleID"}, {1}, nullptr},
        {Sale, "CheckSabreNumKodAviaReport", {s1, oid(OpSale), QStringLiteral("628"), oid(30), oid(9)}, {"SabreNum", "TypeOperationID", "KodAvia", "ReportID", "SaleID"}, {}, nullptr},
        {Sale, "CheckNumKodAviaReport", {4412345678.0, oid(OpSale), QStringLiteral("628"), oid(20), oid(9)}, {"Num", "TypeOperationID", "KodAvia", "ReportID", "SaleID"}, {2}, nullptr},
        {Sale, "CheckNumKodAviaReport", {4412345678.0, oid(OpSale), QStringLiteral("628"), oid(20), oid(2)}, {"Num", "TypeOperationID", "KodAvia", "ReportID", "SaleID"}, {}, nullptr},
        {Sale, "CreateCash", {QStringLiteral("1, 2, 3, 4")}, {"ScsFilterID"}, {1, 3}, nullptr},
        {Sale, "CreateCash", {QStringLiteral("2")}, {"ScsFilterID"}, {}, nullptr},
        {Sale, "CheckRefundSparavka", {oid(3)}, {"aSaleID"}, {1}, nullptr},
        {Sale, "CheckRefundSparavka", {oid(1)}, {"aSaleID"}, {}, nullptr},
        {Sale, "CheckZReport", {oid(2)}, {"SaleID"}, {2}, nullptr},
        {Sale, "CheckZReport", {oid(1)}, {"SaleID"}, {}, nullptr},
        {Sale, "CheckStatusForReportKassir", {oid(20), QStringLiteral("KASSA1")}, {"ReportID", "Owner"}, {1}, nullptr},
        {Sale, "CheckStatusForReportKassir", {oid(20), QStringLiteral("O'NEIL")}, {"ReportID", "Owner"}, {}, nullptr},
        {Sale, "CheckIsNumCheckFilled", {QStringLiteral("20")}, {"ReportId"}, {2}, nullptr},
        {Sale, "CheckIsNumCheckFilled", {QStringLiteral("30")}, {"ReportId"}, {}, nullptr},
        {Sale, "CheckWireScsSpCreditCheck", {QStringLiteral("20")}, {"ReportId"}, {1, 2}, nullptr},
        {Sale, "CheckWireScsSpCreditCheck", {QStringLiteral("10")}, {"ReportId"}, {}, nullptr},
        {Sale, "CheckInReport", {QStringLiteral("20")}, {"ReportId"}, {1, 2}, nullptr},
        {Sale, "CheckInReport", {QStringLiteral("30")}, {"ReportId"}, {}, nullptr},
        {Sale, "UpdateReestrID_check", {oid(Usd), QStringLiteral(" scs_sale_id in (1,2,3)")}, {"CurID", "FilterID"}, {2}, nullptr},
        {Sale, "UpdateReestrID_check", {oid(0), QStringLiteral(" scs_sale_id in (1,2,3)")}, {"CurID", "FilterID"}, {}, nullptr},
        {Sale, "CheckIsETicket", {QStringLiteral("1,2,3")}, {"ScsFilterID"}, {2}, nullptr},
        {Sale, "CheckIsETicket", {QStringLiteral("1,3")}, {"ScsFilterID"}, {}, nullptr},
        {Sale, "CheckTolvaneTicket", {oid(1)}, {"SaleID"}, {1}, nullptr},
        {Sale, "CheckTolvaneTicket", {oid(2)}, {"SaleID"}, {}, nullptr},
        {Sale, "GetWebSalesByPnr", {oid(7), QStringLiteral("K7Q2LM")}, {"PdrID", "PNR"}, {1}, nullptr},
        {Sale, "GetWebSalesByPnr", {oid(8), QStringLiteral("K7Q2LM")}, {"PdrID", "PNR"}, {}, nullptr},
        {Sale, "CreateCashByReport", {oid(20)}, {"ReportID"}, {1}, nullptr},
        {Sale, "CreateForFinCheck", {QStringLiteral("4, 2")}, {"SaleIDs"}, {2, 4}, nullptr},
        {Sale, "InExist", {QStringLiteral("1,2,3")}, {"ScsFilterID"}, {1}, nullptr},
        {Sale, "InExist", {QStringLiteral("2,3")}, {"ScsFilterID"}, {}, nullptr},
        {Sale, "GetCountDatesPay", {QStringLiteral("1,2"), date(10, 3)}, {"ScsFilterID", "aDat"}, {2}, nullptr},
        {Sale, "GetCountDatesPay", {QStringLiteral("1"), date(10, 3)}, {"ScsFilterID", "aDat"}, {}, nullptr},
        {Sale, "CreateByPayCurDate", {oid(9883), oid(Usd), date(10, 3), oid(ProcSabreE)}, {"PayID", "CurrencyID", "aDat", "aFlowProcessID"}, {1}, nullptr},
        {Sale, "CreateByPayCurDate", {oid(9885), oid(Usd), date(10, 3), oid(ProcSabreE)}, {"PayID", "CurrencyID", "aDat", "aFlowProcessID"}, {}, nullptr},
        {Sale, "InsertSalesToReportProv", {date(1, 3), date(31, 3), QStringLiteral("628"), oid(Agency), oid(7), oid(40)}, {"DatBeg", "DatEnd", "KodAvia", "OrgID", "PdrID", "ID"}, {1, 2}, nullptr},
        {Sale, "CheckReestrProv", {oid(OpSale), oid(Type555), oid(Usd), QStringLiteral("9883"), oid(Prov3)}, {"TypeOperation", "TypeBSO", "Cur", "PayIds", "ReestrID"}, {RuleSaleCash}, nullptr},
        {Sale, "CheckReestrProv", {oid(OpSale), oid(Type555), oid(Usd), QString(), oid(Prov3)}, {"TypeOperation", "TypeBSO", "Cur", "PayIds", "ReestrID"}, {}, nullptr},
        {Pay, "CheckDoublePayType", {oid(3)}, {"SaleID"}, {105, 106}, nullptr},
        {Pay, "CheckDoublePayType", {oid(1)}, {"SaleID"}, {}, nullptr},
        {Pay, "CheckDoubleTypeKassaCheck", {oid(2)}, {"SaleID"}, {103, 104}, nullptr},
        {Pay, "CheckDoubleTypeKassaCheck", {oid(1)}, {"SaleID"}, {}, nullptr},
        {Pay, "CheckInvoiceForClose", {oid(102)}, {"PayID"}, {}, nullptr},
        // the entry groups: 0 the card of a sale, 2 the cash of sales with a blank number; no
        // refunds (1, 3), no numberless sale (4), nothing outside 0 to 10, nothing of a report
        // that is no cashier's; the invoice payment 102 is in no group
        {Pay, "CreateForWire", {oid(20), 0}, {"ReportId", "TypeConst"}, {104}, nullptr},
        {Pay, "CreateForWire", {oid(20), 1}, {"ReportId", "TypeConst"}, {}, nullptr},
        {Pay, "CreateForWire", {oid(20), 2}, {"ReportId", "TypeConst"}, {101, 103}, nullptr},
        {Pay, "CreateForWire", {oid(20), 3}, {"ReportId", "TypeConst"}, {}, nullptr},
        {Pay, "CreateForWire", {oid(20), 4}, {"ReportId", "TypeConst"}, {}, nullptr},
        {Pay, "CreateForWire", {oid(20), 11}, {"ReportId", "TypeConst"}, {}, nullptr},
        {Pay, "CreateForWire", {oid(10), 2}, {"ReportId", "TypeConst"}, {}, nullptr},
        // changes, each checked by a count afterwards
        {Sale, "InsertIntoScsReport", {oid(30), oid(4)}, {"ReportID", "SaleID"}, {}, "select count(*) from scs_sale where scs_sale_id = 4 and scs_report_to_airline_id = 30"},
        {Sale, "InsertIntoScsKassirReport", {oid(30), oid(4)}, {"ReportID", "SaleID"}, {}, "select count(*) from scs_sale where scs_sale_id = 4 and scs_report_to_kassir_id = 30"},
        {Sale, "FillKassir", {oid(30)}, {"DocId"}, {}, "select count(*) from scs_sale where scs_sale_id = 4 and mol_id = 56"},
        {Sale, "CancelFiscalOper", {oid(2), QStringLiteral("Клиент отказался от \"рейса\" O'Neil")}, {"SaleID", "Info"}, {}, "select count(*) from scs_pay where scs_pay_id = 103 and reason = 'Клиент отказался от \"рейса\" O''Neil'"},
        {Sale, "CancelFiscalOperScs", {oid(2), QStringLiteral("x'); delete from scs_sale; --")}, {"SaleID", "Info"}, {}, "select count(*) from scs_sale where scs_sale_id = 2 and info3 = 'x''); delete from scs_sale; --'"},
        {Sale, "ClearCheck", {oid(2)}, {"SaleID"}, {}, "select count(*) from scs_pay where scs_pay_id = 103 and num_check is null"},
        {Sale, "LoadAllToScsReport", {QStringLiteral("220"), oid(30), date(1, 3), date(31, 3), oid(0)}, {"KodAvia", "ID", "DatBegin", "DatEnd", "PdrID"}, {}, "select count(*) from scs_sale where scs_report_to_airline_id = 30"},
        {Sale, "UnLoadAllToScsReport", {QStringLiteral("220"), oid(30)}, {"KodAvia", "ID"}, {}, "select count(*) from scs_sale where scs_sale_id = 4 and scs_report_to_airline_id is null"},
        {Sale, "InsertToScsReport", {QStringLiteral("628"), QStringLiteral("20, 30"), oid(30)}, {"KodAvia", "Report", "ID"}, {}, "select case when count(*) = 2 then 1 else 0 end from scs_sale where scs_report_to_airline_id = 30"},
        {Sale, "SetNullReportBuch", {oid(30), oid(20)}, {"aReportID", "aReportKassirID"}, {}, "select case when count(*) = 0 then 1 else 0 end from scs_sale where scs_report_to_airline_id = 30"},
        {Sale, "UpdateReestrID", {oid(Reestr12), QStringLiteral(" scs_sale_id in (1,3)")}, {"ReestrID", "FilterID"}, {}, "select case when count(*) = 2 then 1 else 0 end from scs_sale where reestr_id = 9901"},
        {Sale, "ConfirmGetTicketsWebService", {QStringLiteral("3,4")}, {"IDs"}, {}, "select case when count(*) = 3 then 1 else 0 end from scs_sale where ticket_status = 1"},
        {Sale, "UpdateReestrProvID", {oid(Prov1), oid(2)}, {"ReestrID", "SaleID"}, {}, "select count(*) from scs_sale where scs_sale_id = 2 and scs_reestr_proverka_id = 9911"},
    };
    // Moving a change case can break its neighbours. FillKassir finds sale 4 in report 30, and so
    // gives it mol_id 56, only because the cases before it put the sale there. InsertToScsReport
    // then places sales 1 and 2 in airline report 30, and SetNullReportBuch has to empty that
    // report again.
    for (const auto &c : cases) {
        // The case name is printed on failure, as one loop serves the whole table; EXPECT lets the
        // remaining cases run.
        EXPECT_EQ(run(c.cls, QString::fromLatin1(c.name), c.values, c.names), c.rows) << c.name;
        // Run after the template, so it sees the changed rows. Texts with quotes are compared as
        // stored, which shows that a quote in a parameter stays data and does not end the literal.
        if (c.check)
            EXPECT_EQ(cell(c.check), 1) << c.name;
    }
    // The inspector report 40: sales 1, 2 and 4 processed in register 9911, sale 3 processed in
    // register 9913; positions run within each register by id, so 1, 2 | 1 | 3.
    exec(QStringLiteral("update scs_sale set report_prov_id = 40 where scs_sale_id in (1, 2, 3, 4)"));
    const QStringList reportId {QStringLiteral("ReportID")};
    // Sale 2 is absent because the last case of the table, UpdateReestrProvID, has already put it
    // in register 9911. The other three have no register yet.
    EXPECT_EQ(run(Sale, QStringLiteral("CheckIsReestrProvAssigned"), {oid(40)}, reportId), (QList<qint64> {1, 3, 4}));
    // Register and processed status are set together, since a position is given only to processed
    // sales.
    exec(QStringLiteral("update scs_sale set scs_reestr_proverka_id = 9911, prov_status = 1 where scs_sale_id in (1, 2, 4)"));
    exec(QStringLiteral("update scs_sale set scs_reestr_proverka_id = 9913, prov_status = 1 where scs_sale_id = 3"));
    EXPECT_EQ(run(Sale, QStringLiteral("CheckIsReestrProvAssigned"), {oid(40)}, reportId), (QList<qint64> {}));
    // All four are in a register now but none has a position, so all are reported.
    EXPECT_EQ(run(Sale, QStringLiteral("CheckIsNumPzProvAssigned"), {oid(40)}, reportId), (QList<qint64> {1, 2, 3, 4}));
    // Called for its change; the empty list it returns is of no interest.
    run(Sale, QStringLiteral("UpdateNumPzForProv"), {oid(40)}, reportId);
    // The inner select orders by sale id, so the text reads sale by sale and not register by
    // register: the third value, 1, is the first position in register 9913, and the fourth, 3,
    // belongs to sale 4 in 9911. The six decimals come from the column's numeric type.
    EXPECT_EQ(value(QStringLiteral("select list(num_pz_in_reestr, ',') from (select num_pz_in_reestr from scs_sale "
                                   "where report_prov_id = 40 order by scs_sale_id)")).toString(),
              QStringLiteral("1.000000,2.000000,1.000000,3.000000"));
    EXPECT_EQ(run(Sale, QStringLiteral("CheckIsNumPzProvAssigned"), {oid(40)}, reportId), (QList<qint64> {}));
    // a sale in a register but not processed keeps its position and is not asked about
    exec(QStringLiteral("update scs_sale set prov_status = 0, num_pz_in_reestr = 0 where scs_sale_id = 2"));
    // Numbering again closes the gap: with sale 2 left out, sale 4 moves from position 3 to 2 in
    // register 9911, while sale 2 keeps the 0 it was just given.
    run(Sale, QStringLiteral("UpdateNumPzForProv"), {oid(40)}, reportId);
    EXPECT_EQ(value(QStringLiteral("select list(num_pz_in_reestr, ',') from (select num_pz_in_reestr from scs_sale "
                                   "where report_prov_id = 40 order by scs_sale_id)")).toString(),
              QStringLiteral("1.000000,0.000000,1.000000,2.000000"));
    // The 0 of sale 2 is not reported as a missing position, because that sale is no longer
    // processed.
    EXPECT_EQ(run(Sale, QStringLiteral("CheckIsNumPzProvAssigned"), {oid(40)}, reportId), (QList<qint64> {}));
    // The table above got no row for invoice payment 102 while its sale 1 had status 1; with
    // status 2 the same call returns the payment. It comes last so that no earlier step sees the
    // new status.
    exec(QStringLiteral("update scs_sale set status = 2 where scs_sale_id = 1"));
    EXPECT_EQ(run(Pay, QStringLiteral("CheckInvoiceForClose"), {oid(102)}, {QStringLiteral("PayID")}), (QList<qint64> {102}));
}

TEST_F(ScsSaleTemplates, IdListsAreCheckedBeforeAnyStatementAndLongOnesAreSplit)
{
    const TPDClass Sale = &TpdSale::staticMetaObject;
    // Each value breaks the form its parameter must have: a plain list takes whole numbers parted
    // by commas, and a FilterID takes a condition of the form scs_sale_id in (...). Hence "1,2" is
    // right for the first kind and refused for the second.
    const struct
    {
        const char *name;
        // Only the parameter under test; the loop adds the others that a template needs.
        const char *param;
        // Besides foreign SQL, the values include an empty list, an empty place between commas, a
        // fraction and a negative number, each of which has to be refused too.
        const char *value;
    } bad[] = {
        {"CreateCash", "ScsFilterID", "1, 2; delete from scs_sale"},
        {"CreateCash", "ScsFilterID", "1.5"},
        {"CreateCash", "ScsFilterID", ""},
        {"CheckIsETicket", "ScsFilterID", "1) or (1=1"},
        {"CreateForFinCheck", "SaleIDs", "1,,2"},
        {"ConfirmGetTicketsWebService", "IDs", "-1"},
        {"UpdateReestrID_check", "FilterID", " scs_sale_id in (1) or 1=1"},
        {"UpdateReestrID", "FilterID", "1,2"},
        {"CheckReestrProv", "PayIds", "9883 union select 1"},
    };
    for (const auto &b : bad) {
        // Starts with the tested parameter alone, which is enough for the templates that take just
        // a list.
        QVariantList values {QString::fromUtf8(b.value)};
        QStringList names {QString::fromLatin1(b.param)};
        // These two also take an id ahead of the filter. It is put at the front of both lists,
        // because the pairing goes by position.
        if (QLatin1String(b.name) == QLatin1String("UpdateReestrID_check") || QLatin1String(b.name) == QLatin1String("UpdateReestrID")) {
            values.prepend(oid(Usd));
            names.prepend(QLatin1String(b.name) == QLatin1String("UpdateReestrID") ? QStringLiteral("ReestrID") : QStringLiteral("CurID"));
        } else if (QLatin1String(b.name) == QLatin1String("CheckReestrProv")) {
            // This template takes five parameters with the list in fourth place, so both lists are
            // replaced as a whole. The other four values are those of the case that finds a rule
            // in the test above.
            values = {oid(OpSale), oid(Type555), oid(Usd), QString::fromUtf8(b.value), oid(Prov3)};
            names = {QStringLiteral("TypeOperation"), QStringLiteral("TypeBSO"), QStringLiteral("Cur"), QStringLiteral("PayIds"), QStringLiteral("ReestrID")};
        }
        QStringList sent;
        // Gives the text of the error raised inside, or an empty text if nothing failed, so the
        // loop goes on to the next value.
        const QString error = failure([&] {
            sent = statementsDuring([&] { run(Sale, QString::fromLatin1(b.name), values, names); });
        });
        EXPECT_FALSE(error.isEmpty()) << b.name << " " << b.value;
        EXPECT_TRUE(sent.isEmpty()) << b.name << " " << b.value;
    }
    // Still the four sales of the fixture: the delete carried by the first value was not carried
    // out.
    EXPECT_EQ(cell("select count(*) from scs_sale"), 4);

    QStringList ids;
    // 2000 ids are more than the 1500 values Firebird has long allowed in one IN list, so the
    // template works only if the list is split. Ids that no sale has are harmless.
    for (int i = 1; i <= 2000; ++i)
        ids << QString::number(i);
    EXPECT_EQ(run(Sale, QStringLiteral("CreateForFinCheck"), {ids.join(QStringLiteral(", "))}, {QStringLiteral("SaleIDs")}),
              (QList<qint64> {1, 2, 3, 4}));
    ids.clear();
    // Gives 2 to 1994, then 0, 1 and 2 to 6. Sale 1 is named only in the 1995th place, so losing
    // the last part would lose it, while sales 2, 3 and 4 are named at both ends and must still
    // come back once each.
    for (int i = 1997; i <= 3996; ++i)
        ids << QString::number(i % 1995);
    // Joined without a space this time, so both ways of writing a list are covered.
    EXPECT_EQ(run(Sale, QStringLiteral("CreateForFinCheck"), {ids.join(QLatin1Char(','))}, {QStringLiteral("SaleIDs")}),
              (QList<qint64> {1, 2, 3, 4}));
}

// Compares texts only and runs no statement, so it can cover the kind of template that is not for
// Firebird.
TEST_F(ScsSaleTemplates, EachKindNamesTheSameParameters)
{
    // A colon followed by a letter or underscore, so a time such as 10:15:00 is not taken for a
    // parameter.
    static const QRegularExpression bound(QStringLiteral(":([A-Za-z_]\\w*)"));
    // List parameters are not bound with a colon but named as the second argument of a helper
    // call, after a quoted first one: Scs...('scs_sale_id', SaleIDs) gives SaleIDs. Without this
    // pattern a list named differently in the two files would go unnoticed.
    static const QRegularExpression helper(QStringLiteral("Scs\\w+\\('[^']*', (\\w+)\\)"));
    const auto names = [](const QString &path) {
        QFile f(path);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has to
        // return a set.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        // A set, so the two files may use a parameter in a different order or a different number
        // of times.
        QSet<QString> found;
        for (const auto &re : {bound, helper})
            for (auto it = re.globalMatch(text); it.hasNext();)
                found << it.next().captured(1);
        return found;
    };
    int pairs = 0;
    for (const char *folder : {"scs_sale", "scs_pay"}) {
        // Reads the templates from the source tree, not from what was built into the program.
        const QDir dir(sourceDir() + QStringLiteral("/sales/model/sql/SQL/") + QLatin1String(folder));
        for (const QString &ib : dir.entryList({QStringLiteral("*.sqlib")})) {
            // Cuts the last two letters and adds three: CreateCash.sqlib becomes CreateCash.sql
            // and then CreateCash.sqlora.
            const QString ora = ib.chopped(2) + QStringLiteral("ora");
            // A template without its counterpart ends the test here, before the name comparison
            // would try to open it.
            ASSERT_TRUE(dir.exists(ora)) << ora.toStdString();
            EXPECT_EQ(names(dir.filePath(ib)), names(dir.filePath(ora))) << ib.toStdString();
            ++pairs;
        }
    }
    // Keeps the loop from passing on a wrong path, where no file is found and nothing is compared.
    // The number has to be raised or lowered whenever a pair of templates is added or removed.
    EXPECT_EQ(pairs, 42);
}

} // namespace
