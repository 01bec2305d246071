// Annulling a ticket of a cashier's report on Firebird: the refusals before anything changes, the
// annulment sale of an unpaid and of a paid ticket, and a refusal at the last step leaving,
// after the caller's rollback, the report, the sales, the fiscal rows and the check lines as they
// were.
#include "importers_fixture.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/model/scs_dm_sql_sale.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <core/base/fw_ids.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>

using namespace zelmar::testing;

namespace annul_sale_test {

// Runs AnnulSale on tickets stored in the test database and compares the tables before and after.
// A test stores a ticket with reported(), picks the path through FiscalMode, powerUser() and the
// SCS_USE_KASSA setting, then checks the result by direct queries, where operation 9863 marks an
// annulment. AnnulSale leaves the transaction to its caller, so tests that roll back commit their
// preparation first. FiscalMode, ActiveUser and the reason hook are shared beyond one test and are
// reset in TearDown.
constexpr qint64 Kassir = 9771;
// The SQL texts below repeat this id and 9771 as literals, so a change here has to be made there
// too.
constexpr qint64 PayFiscal = 9888;

class Annulment : public ImportersTest
{
protected:
    void SetUp() override
    {
        ImportersTest::SetUp();
        exec(QStringLiteral("INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) "
                            "VALUES (9888, 'CA', 'CA', 6, 'Наличные по чеку', 1)"));
        // The report starts without a fiscal date; the refusal test sets fr_dat to make the shift
        // count as closed.
        exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, org_id, in_report, kol_bso, "
                            "dat_begin, status) VALUES (9771, 9884, 0, 0, '2026-03-10', 1)"));
        // The first two settings come back in the annulment sale: 9902 as its reestr_id and 9872
        // as its flow_process_in_id, as annulments() shows.
        ScsWriteText(session, {"SCS_REESTR_ANN", ScsScope::Global}, QStringLiteral("9902"));
        ScsWriteText(session, {"FLOW_AN", ScsScope::Global}, QStringLiteral("9872"));
        ScsWriteText(session, {"SCS_CURRENCY_ANN", ScsScope::Global}, QStringLiteral("9881"));
        // Stands in for the reason dialog: it records the prompt and answers with reasonGiven. An
        // empty reason returns false, which AnnulSale reports as a cancelled action.
        ScsAnnulReason() = [this](const QString &prompt, QString &reason) {
            reasonAsked << prompt;
            reason = reasonGiven;
            return !reasonGiven.isEmpty();
        };
        FiscalMode() = false;
    }
    void TearDown() override
    {
        ScsAnnulReason() = {};
        FiscalMode() = false;
        // The active user is a bare pointer to an object owned by keep, so it is cleared before
        // keep frees that object.
        ActiveUser() = nullptr;
        keep.clear();
        ImportersTest::TearDown();
    }

    // A sale of blank 2105551234 in the cashier's report, its source text beside it; paid: with a
    // fiscal check number 5.
    std::unique_ptr<TpdSale> reported(bool paid, qint64 operation = OpSale)
    {
        auto s = newSale();
        s->SetTypeOperationID(id(operation));
        s->SetETicket(1);
        s->SetSabreNum(QStringLiteral("2105551234"));
        s->SetNum(2105551234);
        s->SetFioPass(QStringLiteral("IVANOV/IVAN MR"));
        s->SetNumBrone(QStringLiteral("ABC123"));
        TpdPay *p = pay(s.get(), paid ? PayFiscal : PayCash, 100);
        s->Save();
        // The check number is added to the payment after the sale was saved, so the payment is
        // marked modified and saved once more. The last test reads this 5 back from num_check.
        p->SetLoading(true);
        p->SetNumCheck(paid ? 5 : 0);
        p->SetLoading(false);
        p->SetModified(true);
        p->Save();
        auto *source = static_cast<TpdSaleAdvanced *>(s->GetSaleAdvancedList()->AddNew());
        // The source text refers to the sale by id, which is why it is added after the sale's
        // Save.
        source->SetScsSaleID(s->GetID());
        source->SetFileIn(QStringLiteral("RAW TICKET"));
        source->SetModified(true);
        source->Save();
        // The report and the ticket status are written by SQL, past the object in memory. The sale
        // is therefore loaded again below, and the commit makes this state the one a later
        // Rollback returns to.
        exec(QStringLiteral("update scs_sale set scs_report_to_kassir_id = 9771, ticket_status = 6 where scs_sale_id = ")
             + IDToStr(s->GetID()));
        session->Commit();
        std::unique_ptr<TpdSale> fresh(load<TpdSale>(s->GetID().toInt()));
        return fresh;
    }
    void powerUser(bool power)
    {
        // The user is created in both cases; what makes a senior cashier is membership of the
        // FRPOWERUSERS group. A further call makes a new user and leaves the earlier ones in keep
        // until TearDown.
        TpdUserGroup *user = addUser(QStringLiteral("KASSIR"));
        keep.emplace_back(user);
        if (power) {
            TpdUserGroup *group = addGroup(QStringLiteral("FRPOWERUSERS"));
            keep.emplace_back(group);
            addMembership(group, user);
        }
        ActiveUser() = user;
    }
    QString annulments()
    {
        // Gives one text for each annulment, and LIST joins several with commas, so a second
        // annulment would break the comparison. A null column makes its whole text null, and LIST
        // skips it.
        return value(QStringLiteral("select list(sabre_num || '/' || cast(num as bigint) || '/' || fio_pass || '/' || num_bron || '/' "
                                    "|| reestr_id || '/' || flow_process_in_id || '/' || scs_report_to_kassir_id) from scs_sale "
                                    "where type_operation_id = 9863"))
            .toString();
    }

    QStringList reasonAsked;
    QString reasonGiven;
    std::vector<std::unique_ptr<TPDObject>> keep;
};

TEST_F(Annulment, anUnpaidTicketBecomesAnAnnulmentInTheReport)
{
    auto sale = reported(false);
    // The id is kept as text because a successful AnnulSale deletes the old ticket's row.
    const QString old = IDToStr(sale->GetID());
    EXPECT_EQ(failure([&] { EXPECT_TRUE(::AnnulSale(session, sale.get(), id(Kassir))); }), QString());
    // The passenger name contains a slash itself, so IVANOV/IVAN MR is one field. The last three
    // numbers are the two settings from SetUp and the cashier's report.
    EXPECT_EQ(annulments(), QStringLiteral("2105551234/2105551234/IVANOV/IVAN MR/ABC123/9902/9872/9771"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale where scs_sale_id = ") + old).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select list(a.file_in) from scs_sale_advanced a join scs_sale s on s.scs_sale_id = a.scs_sale_id "
                                   "where s.type_operation_id = 9863"))
                  .toString(),
              QStringLiteral("RAW TICKET"));
    // An unpaid ticket is annulled without asking for a reason.
    EXPECT_TRUE(reasonAsked.isEmpty());
}

TEST_F(Annulment, refusalsChangeNothing)
{
    const QString closed = QStringLiteral("Аннулирование невозможно. Смена закрыта");
    const struct
    {
        const char *what;
        qint64 operation;
        bool paid, fiscal, power, kassa, zReport;
        const char *reason;
        QString failure;
        bool asked;
    } cases[] = {
        {"an addition", OpSubSale, false, false, false, false, false, "", 
         QStringLiteral("Аннулирование дополнения невозможно.\r\nАннулируйте главный билет."), false},
        {"paid, not a senior cashier", OpSale, true, true, false, false, false, "",
         QStringLiteral("Аннулирование оплаченных билетов доступно только старшему смены!"), false},
        {"paid, no reason given", OpSale, true, true, true, false, false, "", QStringLiteral("Отмена"), true},
        {"paid, the shift of the check closed", OpSale, true, true, true, true, true, "Сбой", closed, true},
        {"paid, the fiscal date of the report set", OpSale, true, true, true, false, true, "Сбой", closed, true},
    };
    // The cases share one report row, so each pass rewrites fr_dat in both directions. The last
    // two differ just in SCS_USE_KASSA and expect the same refusal.
    for (const auto &c : cases) {
        auto sale = reported(c.paid, c.operation);
        FiscalMode() = c.fiscal;
        powerUser(c.power);
        ScsWriteText(session, {"SCS_USE_KASSA", ScsScope::Global}, ScsFlag::Write(c.kassa));
        exec(QStringLiteral("update scs_report_to_airline set fr_dat = ") + (c.zReport ? QStringLiteral("'2026-03-10'") : QStringLiteral("null"))
             + QStringLiteral(" where scs_report_to_airline_id = 9771"));
        // Committing before the snapshot limits the later Rollback to what AnnulSale did.
        session->Commit();
        reasonAsked.clear();
        reasonGiven = QString::fromUtf8(c.reason);
        const QString before = saleTablesSnapshot();
        EXPECT_EQ(failure([&] { ::AnnulSale(session, sale.get(), id(Kassir)); }), c.failure) << c.what;
        // The prompt count shows how far the call got: the first two cases fail before the
        // question, the other three after it.
        EXPECT_EQ(reasonAsked.size(), c.asked ? 1 : 0) << c.what;
        session->Rollback();
        EXPECT_EQ(saleTablesSnapshot(), before) << c.what;
        // The next pass stores the same blank number again, so the ticket is removed, dependent
        // rows before the sale.
        exec(QStringLiteral("delete from scs_sale_advanced; delete from scs_pay; delete from scs_sale"));
        session->Commit();
    }
}

TEST_F(Annulment, aPaidTicketOutsideFiscalModeIsLeftAsItWas)
{
    auto sale = reported(true);
    powerUser(true);
    const QString before = saleTablesSnapshot();
    // Starts as true so that the false expected below can come just from AnnulSale.
    bool done = true;
    EXPECT_EQ(failure([&] { done = ::AnnulSale(session, sale.get(), id(Kassir)); }), QString());
    EXPECT_FALSE(done);
    EXPECT_EQ(shown, QStringList {QStringLiteral("Аннулирование оплаченных билетов невозможно")});
    // This refusal is a notice and a false result, not an exception. The tables are compared
    // without a rollback, so even the open transaction must hold no change.
    EXPECT_EQ(saleTablesSnapshot(), before);
}

// The fiscal check moves to the annulment with its check line; the payment loses its number.
TEST_F(Annulment, aPaidTicketsCheckGoesToTheAnnulment)
{
    auto sale = reported(true);
    const QString old = IDToStr(sale->GetID());
    exec(QStringLiteral("insert into fin_check (fin_check_id) values (9501);\n"
                        "insert into fin_check_line (fin_check_line_id, fin_check_id, sale_table, sale_id) values (9502, 9501, 'SCS_SALE', ")
         + old + QStringLiteral(")"));
    FiscalMode() = true;
    powerUser(true);
    ScsWriteText(session, {"SCS_USE_KASSA", ScsScope::Global}, ScsFlag::Write(true));
    reasonGiven = QStringLiteral("Пассажир не явился");
    EXPECT_EQ(failure([&] { EXPECT_TRUE(::AnnulSale(session, sale.get(), id(Kassir))); }), QString());
    EXPECT_EQ(reasonAsked, QStringList {QStringLiteral("Укажите причину неиспользования")});
    const QString annul = value(QStringLiteral("select scs_sale_id from scs_sale where type_operation_id = 9863")).toString();
    // Without this check an absent annulment and an empty sale_id would compare as equal below.
    EXPECT_FALSE(annul.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select sale_id from fin_check_line where fin_check_line_id = 9502")).toString(), annul);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale where scs_sale_id = ") + old).toInt(), 0);
}

// A refusal at the last step, the delete of a ticket with a refund certificate: after the
// caller's rollback there is no annulment, and the fiscal check and its line are intact.
TEST_F(Annulment, aRefusalAtTheLastStepLeavesEverythingAfterTheRollback)
{
    auto sale = reported(true);
    const QString old = IDToStr(sale->GetID());
    exec(QStringLiteral("insert into fin_check (fin_check_id) values (9501);\n"
                        "insert into fin_check_line (fin_check_line_id, fin_check_id, sale_table, sale_id) values (9502, 9501, 'SCS_SALE', ")
         + old + QStringLiteral(");\ninsert into scs_sp_spravka_line (scs_sp_spravka_line_id, scs_sale_bso_id) values (9503, ") + old
         + QStringLiteral(")"));
    session->Commit();
    FiscalMode() = true;
    powerUser(true);
    ScsWriteText(session, {"SCS_USE_KASSA", ScsScope::Global}, ScsFlag::Write(true));
    session->Commit();
    reasonGiven = QStringLiteral("Пассажир не явился");
    const QString before = saleTablesSnapshot() + rowsText({QStringLiteral("fin_check_line")});
    EXPECT_EQ(failure([&] { ::AnnulSale(session, sale.get(), id(Kassir)); }), ScsRefundCertificateRefusal());
    // before the rollback the annulment and the moved check line were there
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale where type_operation_id = 9863")).toInt(), 1);
    session->Rollback();
    EXPECT_EQ(saleTablesSnapshot() + rowsText({QStringLiteral("fin_check_line")}), before);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale where type_operation_id = 9863")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select num_check from scs_pay where scs_sale_id = ") + old).toInt(), 5);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from scs_sale where type_operation_id = 9863")).toInt(), 0);
}

} // namespace annul_sale_test
