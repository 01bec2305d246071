// Certificates of entries on Firebird: the certificate's own columns, and the lines of a
// correction made from the balances that hold linked analytic items.
#include "entries_fixture.h"

#include <entries/model/wire.h>
#include <entries/model/wire_spravka_doc.h>

#include <core/base/fw_exceptions.h>
#include <core/model/zelmar_bin.h>

#include <memory>

using zelmar::testing::EntriesTest;

namespace {

// Certificate 7101 of 10.03.2024; "ООО Альфа" (101) is linked to "ООО Бета" (102), "Гамма" (103)
// to nothing. On 62 in USD: Альфа 300 (960 national), Гамма 100 (320), and after the date 50 of
// Альфа.
class WireSpravkaDocTest : public EntriesTest
{
protected:
    // The base SetUp comes first because the inserts and the certificate rely on the base
    // fixture's session. The rows go in by plain SQL with both sums given at the rate 3.2: 300
    // gives 960, 100 gives 320 and 50 gives 160.
    void SetUp() override
    {
        EntriesTest::SetUp();
        exec(QStringLiteral(
            "insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (103, 100, '3', 'Гамма');\n"
            "update wire_nsi set link_id = 102 where wire_nsi_id = 101;\n"
            "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, ad1)"
            " values (951, '2024-03-01', 204, 202, 2, 3.2, 300, 960, 101);\n"
            "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, ad1)"
            " values (952, '2024-03-02', 204, 202, 2, 3.2, 100, 320, 103);\n"
            "insert into wire (wire_id, dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, ad1)"
            " values (953, '2024-03-11', 204, 202, 2, 3.2, 50, 160, 101)"));
        doc.reset(new TpdWireSpravkaDoc(session));
        doc->Load(id(7101));
    }
    void TearDown() override
    {
        // The certificate was built on the session, so it is released before the base fixture is
        // torn down.
        doc.reset();
        EntriesTest::TearDown();
    }
    qint64 lineCount() { return value(QStringLiteral("select count(*) from wire where spravka_doc_id = 7101")).toLongLong(); }
    // Sets what the checks ask for besides the date, which the certificate already has from its
    // row; the info text ends up as the Overview of the formed lines.
    void correctionOf62()
    {
        doc->SetCurrencyId(id(2));
        doc->SetBalanceArticleID(id(204));
        doc->SetInfo(QStringLiteral("Перенос"));
    }
    std::unique_ptr<TpdWireSpravkaDoc> doc;
};

TEST_F(WireSpravkaDocTest, TheCertificatesOwnColumnsAndLines)
{
    EXPECT_FALSE(doc->UsePrimaryDoc());
    EXPECT_EQ(doc->LineClass(), &TpdWire::staticMetaObject);
    doc->SetJournalOrder(QStringLiteral("ЖО-1"));
    correctionOf62();
    doc->Save();
    // A second object is loaded so that the values come from the saved row and not from the fields
    // just set.
    std::unique_ptr<TpdWireSpravkaDoc> again(new TpdWireSpravkaDoc(session));
    again->Load(id(7101));
    EXPECT_EQ(again->JournalOrder(), QStringLiteral("ЖО-1"));
    EXPECT_EQ(again->BalanceArticleID(), id(204));
    EXPECT_EQ(again->CurrencyId(), id(2));
    EXPECT_TRUE(again->MolId().isNull());
}

TEST_F(WireSpravkaDocTest, TheChecksComeInOrderAndChangeNothing)
{
    // A line that is already there makes an early delete visible: if the old lines were removed
    // before a check failed, the count at the end would be 0.
    exec(QStringLiteral("insert into wire (wire_id, dat, debet_id, credit_id, currency_id, psum_cur, psum_nde, spravka_doc_id)"
                        " values (960, '2024-03-10', 201, 202, 1, 5, 5, 7101)"));
    // Gives the text of the exception, or an empty string when none comes. Each step below fills
    // in only the value just complained of, so the next message shows the next check: currency,
    // then account, then date.
    const auto message = [this] {
        try {
            doc->FormCorrectionLines();
        } catch (const EFWError &e) {
            return e.message();
        }
        return QString();
    };
    EXPECT_EQ(message(), QStringLiteral("Не указана валюта!"));
    doc->SetCurrencyId(id(2));
    EXPECT_EQ(message(), QStringLiteral("Не указан счет!"));
    doc->SetBalanceArticleID(id(204));
    // The certificate was loaded with a date, so it has to be emptied to reach the last check.
    doc->SetDat(TDateTime());
    EXPECT_EQ(message(), QStringLiteral("Не указана дата!"));
    EXPECT_EQ(lineCount(), 1);
}

TEST_F(WireSpravkaDocTest, ALinkedBalanceMovesToItsLinkedItem)
{
    exec(QStringLiteral("insert into wire (wire_id, dat, debet_id, credit_id, currency_id, psum_cur, psum_nde, spravka_doc_id)"
                        " values (960, '2024-03-10', 201, 202, 1, 5, 5, 7101)"));
    correctionOf62();
    // This run credits Альфа with 300 on the same account, so a second run that counted the
    // certificate's own lines would find 300 − 300 = 0 and have nothing to move.
    doc->FormCorrectionLines();
    // pressed twice, the lines of the second run only
    doc->FormCorrectionLines();
    EXPECT_TRUE(doc->Modified());
    std::unique_ptr<TPDList> lines(TPDList::CreateBySQLFile(&TpdWireList::staticMetaObject, session,
                                                            &TpdWire::staticMetaObject, QVariant::fromValue(id(7101)),
                                                            QStringLiteral("SpravkaDocId"),
                                                            QStringLiteral("CreateBySpravkaDoc")));
    // Гамма's 100 has no linked item to go to, so one line is expected; stopping here also keeps
    // Item(0) from being read on an empty list.
    ASSERT_EQ(lines->Count(), 1);
    auto *w = static_cast<TpdWire *>(lines->Item(0));
    // Альфа's 300 USD up to 10.03 (not the 50 of 11.03): debit Бета, credit Альфа, at 3.2
    EXPECT_EQ(w->dtID(), id(204));
    // The same account stands on both sides, so its total stays as it was and only the split by
    // analytic item changes.
    EXPECT_EQ(w->ktID(), id(204));
    EXPECT_EQ(w->ad1(), id(102));
    EXPECT_EQ(w->ak1(), id(101));
    EXPECT_TRUE(w->ad2().isNull());
    EXPECT_TRUE(w->ak2().isNull());
    EXPECT_EQ(w->CurrencyId(), id(2));
    EXPECT_DOUBLE_EQ(w->Kurs(), 3.2);
    EXPECT_DOUBLE_EQ(w->PsummCurr(), 300);
    EXPECT_DOUBLE_EQ(w->PSumNde(), 960);
    EXPECT_EQ(w->Overview(), QStringLiteral("Перенос"));
    EXPECT_EQ(w->FlowProcessInID(), id(7001));
    EXPECT_EQ(w->Dat().toDate(), QDate(2024, 3, 10));
}

TEST_F(WireSpravkaDocTest, TheQueryGetsTheAccountsDictionaries)
{
    // a text that returns the sum of the dictionary parameters as the sum
    ZelmarBin().Put(QStringLiteral("SQL\\fin_spravka_doc\\CreateLinesCorrect.sqlib"),
                    QStringLiteral("Result = 'select cast(null as numeric(18,0)) as wire_id, 0 as psum_nde,"
                                   " coalesce(cast(:BalanceArticleAn1ID as numeric(18,0)), 0) + coalesce(cast(:BalanceArticleAn2ID as numeric(18,0)), 0)"
                                   " + coalesce(cast(:BalanceArticleAn3ID as numeric(18,0)), 0) + coalesce(cast(:BalanceArticleAn4ID as numeric(18,0)), 0)"
                                   " + coalesce(cast(:BalanceArticleAn5ID as numeric(18,0)), 0) as psum_cur from rdb$database';"));
    doc->SetCurrencyId(id(2));
    struct Case
    {
        qint64 account;
        double sum;
    };
    // 62 has R (100) and S (110); 50 has none
    for (const Case &c : {Case {204, 210}, Case {201, 0}}) {
        SCOPED_TRACE(c.account);
        doc->SetBalanceArticleID(id(c.account));
        // Each run replaces the line of the one before, which lets the select below do without a
        // line ID. Account 204 gives 100 + 110 = 210; account 201 has no dictionaries, so the sum
        // is 0.
        doc->FormCorrectionLines();
        EXPECT_DOUBLE_EQ(value(QStringLiteral("select psum_cur from wire where spravka_doc_id = 7101")).toDouble(), c.sum);
    }
}

TEST_F(WireSpravkaDocTest, AFailedQueryKeepsTheOldLines)
{
    correctionOf62();
    doc->FormCorrectionLines();
    // The ID is kept as well as the count, because a line deleted and written anew would also
    // count as 1 but have another ID.
    const qint64 made = value(QStringLiteral("select wire_id from wire where spravka_doc_id = 7101")).toLongLong();
    ZelmarBin().Put(QStringLiteral("SQL\\fin_spravka_doc\\CreateLinesCorrect.sqlib"),
                    QStringLiteral("Result = 'select no_such_column from wire';"));
    EXPECT_ANY_THROW(doc->FormCorrectionLines());
    EXPECT_EQ(lineCount(), 1);
    EXPECT_EQ(value(QStringLiteral("select wire_id from wire where spravka_doc_id = 7101")).toLongLong(), made);
}

} // namespace
