// The ticket office's refund certificates on Firebird: the line sums taken from the refunded
// and the receipt sale, the amount in words, the look-up by sale and the stored round trip.
#include "sales_fixture.h"

#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_spravka.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <refbooks/sprstd_currency.h>

#include <functional>
#include <memory>

using namespace zelmar::testing;

namespace {

// SprRefunded sales: 9701 with fare 100, 9702 with fare -100, both with total 130; 9703 the receipt
// of the refund with total 15. A cashier 9705.
constexpr qint64 SprRefunded = 9701, RefundedNegative = 9702, SprReceipt = 9703, SprCashier = 9705;

// Each test builds a certificate in memory with newSpravka and addLine, then sets sale ids or
// amounts on the line, so that the line's setters do the computing under test. Tests that need
// stored data save the certificate, change or read the rows by SQL, and load fresh objects through
// the same session.
class ScsSpSpravkaTest : public SalesTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to come first: the statements below update currency 9881 and use
        // operation types 9861 and 9862, none of which are inserted here.
        SalesTest::SetUp();
        // The order counts where one row names another: person 9704 goes in before employee 9705.
        // The currency gets the word forms for one, a few and many, both for dollars and cents;
        // the test of the amount in words depends on them.
        for (const char *sql : {
                 "UPDATE currency SET round_to = 2, inword1 = 'доллар США', inword3 = 'доллара США', "
                 "inword5 = 'долларов США', inword1_100 = 'цент', inword3_100 = 'цента', inword5_100 = 'центов' "
                 "WHERE currency_id = 9881",
                 "INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, type_operation_id, cur_fare_id, psum_fare, psum_total) "
                 "VALUES (9701, 1, '628', 2105551234, 9862, 9881, 100, 130)",
                 "INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, type_operation_id, cur_fare_id, psum_fare, psum_total) "
                 "VALUES (9702, 1, '628', 2105551235, 9862, 9881, -100, 130)",
                 "INSERT INTO scs_sale (scs_sale_id, status, kod_avia, num, type_operation_id, cur_fare_id, psum_fare, psum_total) "
                 "VALUES (9703, 1, '628', 2105551236, 9861, 9881, 15, 15)",
                 "INSERT INTO people (id, name) VALUES (9704, 'Иванов И.И.')",
                 "INSERT INTO employes (id, people_id, is_mol) VALUES (9705, 9704, 1)",
             })
            exec(QString::fromUtf8(sql));
    }

    // The certificate is returned unsaved and without lines. Its currency is set here because a
    // line takes the words for its amount from the certificate's currency.
    std::unique_ptr<TpdScsSpSpravka> newSpravka()
    {
        auto s = std::make_unique<TpdScsSpSpravka>(session);
        s->SetDat(day(5, 3, 2024));
        s->SetNum(7);
        s->SetCurrencyId(id(Usd));
        return s;
    }
    // The pointer is not the caller's to delete; the tests use it only while the certificate is
    // alive. The cast relies on the certificate's list creating lines of exactly this class.
    static TpdScsSpSpravkaLine *addLine(TpdScsSpSpravka *s)
    {
        return static_cast<TpdScsSpSpravkaLine *>(s->Lines()->AddNew());
    }
};

} // namespace

TEST_F(ScsSpSpravkaTest, TheRefundedSaleGivesFareAndTaxesAndTheReceiptTheWithheldAmount)
{
    // Sale 9702 has the fare -100 and the total 130, yet must give the same split as 9701: fare
    // 100 and taxes 130 - 100 = 30. Subtracting the signed fare would give 230.
    const struct
    {
        qint64 sale;
        double withheld;
    } cases[] = {{SprRefunded, 0}, {SprRefunded, 5}, {RefundedNegative, 5}};
    for (const auto &c : cases) {
        auto s = newSpravka();
        TpdScsSpSpravkaLine *line = addLine(s.get());
        // The withheld amount is entered before the sale is chosen, so the case also shows that
        // choosing the sale keeps it: 130 - 5 = 125 is paid back.
        line->SetPsumUderg(c.withheld);
        line->SetScsSaleBsoId(id(c.sale));
        EXPECT_EQ(line->PsumTarif(), 100) << c.sale;
        EXPECT_EQ(line->PsumTax(), 30) << c.sale;
        EXPECT_EQ(line->PsumVozvrat(), 130 - c.withheld) << c.sale;
    }
    auto s = newSpravka();
    TpdScsSpSpravkaLine *line = addLine(s.get());
    line->SetScsSaleBsoId(id(SprRefunded));
    line->SetScsSaleKvitId(id(SprReceipt));
    // Nothing was typed as withheld here; the 15 is the total of receipt 9703, which leaves 100 +
    // 30 - 15 = 115.
    EXPECT_EQ(line->PsumUderg(), 15);
    EXPECT_EQ(line->PsumVozvrat(), 115);
    // Typed amounts recompute the same way.
    line->SetPsumTax(40);
    // The new tax enters the same sum, with the receipt's 15 still withheld: 100 + 40 - 15 = 125.
    EXPECT_EQ(line->PsumVozvrat(), 125);
}

TEST_F(ScsSpSpravkaTest, AmountsSetWhileLoadingLeaveTheAmountPaidBackAsLoaded)
{
    auto s = newSpravka();
    TpdScsSpSpravkaLine *line = addLine(s.get());
    line->SetScsSaleBsoId(id(SprRefunded));
    s->Save();
    // The stored amount paid back disagrees with the other three: it is read as stored.
    exec(QStringLiteral("UPDATE scs_sp_spravka_line SET psum_vozvrat = 99, psum_uderg = 7 WHERE scs_sp_spravka_line_id = ")
         + IDToStr(line->GetID()));
    // The SQL update went past the objects, so the class's cache is emptied before the line is
    // created again; a cached copy would still carry the amounts from before the update.
    GetDMObject(session, &TpdScsSpSpravkaLine::staticMetaObject, false)->ClearCache();
    std::unique_ptr<TpdScsSpSpravkaLine> read(static_cast<TpdScsSpSpravkaLine *>(
        TPDObject::CreateById(&TpdScsSpSpravkaLine::staticMetaObject, session, line->GetID())));
    EXPECT_EQ(read->PsumUderg(), 7);
    // Recomputing on read would give 100 + 30 - 7 = 123 instead of the stored 99.
    EXPECT_EQ(read->PsumVozvrat(), 99);
    // While the loading flag is set, the setters store their value and compute nothing from it.
    // Otherwise the three amounts below would turn 99 into 1 + 2 - 3 = 0.
    read->SetLoading(true);
    read->SetPsumTarif(1);
    read->SetPsumTax(2);
    read->SetPsumUderg(3);
    // Outside loading, this receipt would set the withheld amount to its total of 15; the 3 set
    // just before has to survive.
    read->SetScsSaleKvitId(id(SprReceipt));
    read->SetLoading(false);
    // Checked after the flag is cleared, so it also shows that the end of loading does not start a
    // late recomputation.
    EXPECT_EQ(read->PsumVozvrat(), 99);
    EXPECT_EQ(read->PsumUderg(), 3);
}

TEST_F(ScsSpSpravkaTest, TheAmountPaidBackInWordsIsTheCurrencysWords)
{
    auto s = newSpravka();
    TpdScsSpSpravkaLine *line = addLine(s.get());
    line->SetPsumTax(15);
    line->SetPsumTarif(100);
    ASSERT_EQ(line->PsumVozvrat(), 115);
    // The expected text comes from the currency itself, which ties the line to that method but
    // would not notice wrong words; the literal fragment checked below does. 115 ends in a teen,
    // so it takes the form for many, "долларов".
    const QString words = s->Currency()->SumToPropis(false, 115);
    EXPECT_EQ(line->PSumVozvratPropis(), words);
    EXPECT_TRUE(words.contains(QStringLiteral("пятнадцать долларов США"))) << words.toStdString();
    // A line outside a certificate has no currency to take words from, and the result is an empty
    // string, not an error.
    TpdScsSpSpravkaLine alone(session);
    EXPECT_TRUE(alone.PSumVozvratPropis().isEmpty());
}

TEST_F(ScsSpSpravkaTest, TheLineOfASaleIsFoundAndTheSalesOwnDeleteIsRefused)
{
    auto s = newSpravka();
    addLine(s.get())->SetScsSaleBsoId(id(SprRefunded));
    // A second line on the same certificate makes the count of 1 below prove that the look-up
    // filters by sale and does not return the whole document.
    addLine(s.get())->SetScsSaleBsoId(id(RefundedNegative));
    s->Save();
    std::unique_ptr<TpdScsSpSpravkaLineList> lines(TpdScsSpSpravkaLineList::CreateBySaleID(session, id(SprRefunded)));
    ASSERT_EQ(lines->Count(), 1);
    lines->First();
    EXPECT_EQ(lines->GetCurrent()->DocId(), s->GetID());
    EXPECT_EQ(lines->GetCurrent()->ScsSaleBsoId(), id(SprRefunded));
    // At this point no line names sale 9703; it becomes a line's receipt only further down.
    std::unique_ptr<TpdScsSpSpravkaLineList> none(TpdScsSpSpravkaLineList::CreateBySaleID(session, id(SprReceipt)));
    EXPECT_EQ(none->Count(), 0);

    // The refunded ticket and the receipt a line names cannot go, by their own delete or with
    // their cashier report, and the refusal comes before anything is deleted.
    lines->GetCurrent()->SetScsSaleKvitId(id(SprReceipt));
    lines->GetCurrent()->Save();
    exec(QStringLiteral("INSERT INTO scs_report_to_airline (scs_report_to_airline_id, status) VALUES (9706, 1)"));
    exec(QStringLiteral("UPDATE scs_sale SET scs_report_to_kassir_id = 9706 WHERE scs_sale_id = 9703"));
    // The detail row gives the receipt a dependent record, so a delete that removed dependents
    // before refusing would have something to lose.
    exec(QStringLiteral("INSERT INTO scs_sale_detail (id, scs_sale_id, num_coup) VALUES (9707, 9703, 1)"));
    const std::function<void()> deletes[] = {
        [&] { load<TpdSale>(SprRefunded)->Delete(); },
        [&] { load<TpdSale>(SprReceipt)->Delete(); },
        [&] { TpdSaleSP::DeleteByKassirReport(session, id(9706)); },
    };
    // Taken once before the loop, so every refusal is compared with the same untouched state.
    const QString before = saleTablesSnapshot();
    for (const auto &call : deletes) {
        try {
            call();
            // This records the failure without leaving the test, so the remaining ways of deleting
            // are still tried.
            ADD_FAILURE() << "no error";
        } catch (const EFWError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("По билету софрмирована справка на возврат. Удаление невозможно.\r\n"
                                                  "Сначала удалите документ справка на возврат."));
        }
        EXPECT_EQ(saleTablesSnapshot(), before);
    }
}

TEST_F(ScsSpSpravkaTest, ACertificateAndItsLinesAreStoredAndReadBack)
{
    auto s = newSpravka();
    s->SetMolID(id(SprCashier));
    // The certificate's own sums are set by hand and before the line exists; they match what the
    // line will compute, 100 + 30 - 15 = 115.
    s->SetPsumVozvrat(115);
    s->SetPsumUderg(15);
    s->SetPsumTax(30);
    s->SetPsumTarif(100);
    s->SetInfo(QStringLiteral("Возврат по отчёту 12"));
    s->SetAddress(QStringLiteral("Минск, пр. Независимости, 1"));
    s->SetPassport(QStringLiteral("MP1234567"));
    s->SetFio(QStringLiteral("Петров П.П."));
    TpdScsSpSpravkaLine *line = addLine(s.get());
    line->SetScsSaleBsoId(id(SprRefunded));
    line->SetScsSaleKvitId(id(SprReceipt));
    s->Save();
    ASSERT_TRUE(s->HasID());
    // Counted by SQL, independently of the object model, to show that saving the certificate also
    // wrote its line under the certificate's id.
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sp_spravka_line where scs_sp_spravka_id = ")
                    + IDToStr(s->GetID()))
                  .toInt(),
              1);

    // Both classes' caches are emptied, since the saved objects are still alive and the comparison
    // below must be with what the database returned.
    GetDMObject(session, &TpdScsSpSpravka::staticMetaObject, false)->ClearCache();
    GetDMObject(session, &TpdScsSpSpravkaLine::staticMetaObject, false)->ClearCache();
    auto read = load<TpdScsSpSpravka>(s->GetID().toInt());
    EXPECT_EQ(read->Dat(), day(5, 3, 2024));
    EXPECT_EQ(read->Num(), 7);
    EXPECT_EQ(read->CurrencyId(), id(Usd));
    EXPECT_EQ(read->MolID(), id(SprCashier));
    EXPECT_EQ(read->PsumVozvrat(), 115);
    EXPECT_EQ(read->PsumUderg(), 15);
    EXPECT_EQ(read->PsumTax(), 30);
    EXPECT_EQ(read->PsumTarif(), 100);
    EXPECT_EQ(read->Info(), QStringLiteral("Возврат по отчёту 12"));
    EXPECT_EQ(read->Address(), QStringLiteral("Минск, пр. Независимости, 1"));
    EXPECT_EQ(read->Passport(), QStringLiteral("MP1234567"));
    EXPECT_EQ(read->Fio(), QStringLiteral("Петров П.П."));
    ASSERT_EQ(read->Lines()->Count(), 1);
    auto *readLine = static_cast<TpdScsSpSpravkaLine *>(read->Lines()->GetItem(0));
    EXPECT_EQ(readLine->ScsSaleBsoId(), id(SprRefunded));
    EXPECT_EQ(readLine->ScsSaleKvitId(), id(SprReceipt));
    EXPECT_EQ(readLine->PsumTarif(), 100);
    EXPECT_EQ(readLine->PsumTax(), 30);
    EXPECT_EQ(readLine->PsumUderg(), 15);
    EXPECT_EQ(readLine->PsumVozvrat(), 115);
    // Compares pointers: the line must refer back to the very certificate it was reached through,
    // not to a second copy with the same id.
    EXPECT_EQ(readLine->Spravka(), read.get());
    // Checked last, after the lines have been fetched, so neither loading the certificate nor
    // reaching its lines may mark it as changed.
    EXPECT_FALSE(read->GetModified());
}
