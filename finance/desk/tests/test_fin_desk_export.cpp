// The posting classes of the money documents on Firebird: the statement family with its
// parties and sums, the balance articles of the newer statements, cash on a person, exchange-
// rate differences, penalties and allocations, posted into primary documents of a process.
#include "fin_desk_fixture.h"

#include <finance/desk/fin_desk_export.h>
#include <finance/model/fin_avans_report.h>
#include <finance/model/fin_bank.h>
#include <finance/model/fin_kassa.h>
#include <finance/model/fin_kurs_razn.h>
#include <finance/model/fin_money_doc.h>
#include <finance/model/fin_money_fine.h>
#include <finance/model/fin_money_line2.h>
#include <finance/model/fin_pd_article.h>
#include <finance/model/fin_settings.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_tray.h>
#include <core/model/fw_list.h>

#include <QLocale>

#include <memory>

using zelmar::testing::FinDeskTest;

namespace {

// Base of the posting tests. A test writes statement rows with SQL, loads their lines as objects,
// posts them with one exporter class into the target process and reads the made rows back. The
// reads go through the session that posted, so they see rows which have not been committed.
class FinDeskExportTest : public FinDeskTest
{
public:
    // The base fixture has to run first, because the processes and rows below are made in the
    // session it prepares. The rows give the tests two contracts of one organisation, two ordinary
    // articles, a VAT article and three balance articles, whose ids the expected values repeat.
    void SetUp() override
    {
        FinDeskTest::SetUp();
        target = addProcess(QStringLiteral("PD"), QStringLiteral("TpdPrimaryDoc"));
        source = addProcess(QStringLiteral("BANK"), QStringLiteral("TpdFinMoneyDoc"));
        // One batch of statements separated by semicolons. The single arg(Byn) fills both contract
        // rows, since QString::arg replaces every occurrence of the lowest-numbered marker in the
        // text.
        exec(QStringLiteral("insert into fin_contract (contract_id, org_kontr_id, currency_id) values (101, 9302, %1);\n"
                            "insert into fin_contract (contract_id, org_kontr_id, currency_id) values (102, 9302, %1);\n"
                            "insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (701, 0, "
                            "'1', 'Выручка', 'ВЫР');\n"
                            "insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (702, 0, "
                            "'2', 'Услуги', 'УСЛ');\n"
                            "insert into fin_article (fin_article_id, type_zap, kod, name, short_name) values (709, 0, "
                            "'9', 'НДС', 'НДС');\n"
                            "insert into fin_primary_doc_article (primary_doc_article_id, kod, name) values (801, 1, "
                            "'НДС');\n"
                            "insert into fin_balance_article (balance_article_id, kod, name) values (901, '50', "
                            "'Касса');\n"
                            "insert into fin_balance_article (balance_article_id, kod, name) values (902, '51', "
                            "'Расчётный счёт');\n"
                            "insert into fin_balance_article (balance_article_id, kod, name) values (903, '62', "
                            "'Расчёты с покупателями')")
                 .arg(Byn));
        auto *nds = new TpdArticle(session);
        nds->Load(id(709));
        // Article 709 becomes the session's VAT article and 801 its VAT line type. The tests that
        // ask for a second detail expect exactly these two ids in it, so changing either row above
        // changes those expectations too.
        SetFinArticleNds(session, nds);
        SetNdsTypeLinePd(session, id(801));
    }

    // A statement of 05.03.2024 (second date 06.03.2024), number 11, of organisation 9302 (the
    // organisation after it 9301), with its remark and balance article 901, and its lines, each
    // of organisation 9302 with balance article 903.
    struct TLine
    {
        qint64 contract;
        qint64 article;
        // The values end up in psum_in, psum_out, psum_cur and psum_nds. Lines are written as
        // brace lists in field order, so {101, 701, 100, 40, 70, 5} means contract 101, article
        // 701, in 100, out 40, line currency sum 70 and VAT 5.
        double in, out, cur, nds;
    };
    // Inserts the document with a sum of 0 and then its lines, without committing. The remark is
    // placed between SQL quotes as it stands, so it must not contain an apostrophe.
    void statement(qint64 docId, const QList<TLine> &lines, const QString &rem = QStringLiteral("Выписка 11"))
    {
        exec(QStringLiteral("insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, dat_wire, num, "
                            "currency_id, psum, org_id, org_after_id, rem, balance_article_id) values (%1, 2, %2, "
                            "'2024-03-05', '2024-03-06', 11, %3, 0, 9302, 9301, '%4', 901)")
                 .arg(docId)
                 .arg(source->GetID().toInt())
                 .arg(Byn)
                 .arg(rem));
        // Line ids count up from the document's id: statement 5000 with two lines gets 5001 and
        // 5002. Documents of one test therefore need ids further apart than their number of lines,
        // which is why the tests step by 10 or 100.
        qint64 lineId = docId;
        for (const TLine &l : lines) {
            exec(QStringLiteral("insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, "
                                "contract_id, fin_article_id, currency_id, psum_in, psum_out, psum_cur, psum_nds, "
                                "balance_article_id) values (%1, %2, 9302, %3, %4, %5, %6, %7, %8, %9, 903)")
                     .arg(++lineId)
                     .arg(docId)
                     .arg(l.contract)
                     .arg(l.article)
                     .arg(Byn)
                     .arg(l.in)
                     .arg(l.out)
                     .arg(l.cur)
                     .arg(l.nds));
        }
    }
    // Loads the rows that match the condition as objects of class Line. The exporters work on such
    // objects, so the class chosen here has to suit the exporter. The caller owns the list through
    // the returned pointer and must keep it until the posting is done.
    template<class Line = TpdFinMoneyDocContract>
    std::unique_ptr<TPDList> linesOf(const QString &where)
    {
        return std::unique_ptr<TPDList>(TPDList::CreateWhere(session, where, &Line::staticMetaObject));
    }
    // Posts the lines into the target process and returns the ids of the documents made. docKey
    // names the properties, separated by semicolons, whose equal values put lines into one
    // document. lineKey does the same for the details inside a document. With second set, a
    // further detail follows each main one.
    template<class Exporter>
    QList<TObjectID> post(TPDList *lines, const char *docKey, const char *lineKey, bool second = false)
    {
        return TExportFlowProcess::CreatePrimaryDocs<Exporter>(session, lines, QLatin1String(docKey),
                                                               QLatin1String(lineKey), target->GetID(), second);
    }
    // The column is put into the select as given. A null comes back as a null QVariant, which
    // toLongLong turns into 0, so an expected 0 for a party or a person below means that none was
    // set.
    QVariant doc(TObjectID docId, const char *column)
    {
        return value(QStringLiteral("select %1 from fin_primary_doc where primary_doc_id = %2")
                         .arg(QLatin1String(column))
                         .arg(docId.toInt()));
    }
    // A column of the details of the document, in the order of their ids, as text.
    QStringList details(TObjectID docId, const char *column)
    {
        QStringList result;
        // The number of details is read first, and each one is then fetched by its position. The
        // length of the result is therefore the number of details, and comparing whole lists also
        // checks that there is none too many.
        const qint64 n = count(QStringLiteral("select count(*) from fin_primary_doc_detail where primary_doc_id = %1")
                                   .arg(docId.toInt()));
        for (qint64 i = 0; i < n; ++i) {
            // Firebird counts the rows clause from 1, hence i + 1, and the one argument fills both
            // ends of the range. Ordering by id gives the order of creation that the expected
            // lists rely on, as long as ids are handed out in rising order.
            const QVariant v = value(QStringLiteral("select %1 from fin_primary_doc_detail where primary_doc_id = %2 "
                                                    "order by primary_doc_detail_id rows %3 to %3")
                                         .arg(QLatin1String(column))
                                         .arg(docId.toInt())
                                         .arg(i + 1));
            // Null is written as "0", so these lists do not tell an empty column from a zero.
            // QString::number keeps six significant digits: 12.34 stays "12.34", while a longer
            // value such as 1234567 would not come back in full.
            result << (v.isNull() ? QStringLiteral("0") : QString::number(v.toDouble()));
        }
        return result;
    }
    // Counts the whole table, whatever the process or document, so the expected numbers hold for
    // tests that start with no primary documents.
    qint64 docs() { return count(QStringLiteral("select count(*) from fin_primary_doc")); }
    qint64 allDetails() { return count(QStringLiteral("select count(*) from fin_primary_doc_detail")); }

    TpdFinProcessIn *target = nullptr; // owned by the session
    TpdFinProcessIn *source = nullptr;
};

TEST_F(FinDeskExportTest, LinesOfOneContractMakeOneDocumentWithADetailPerArticle)
{
    // Both lines share organisation and contract, hence one document, and differ in article, hence
    // two details. The statement's date becomes dat and its second date dat_reg, while the number
    // 11 goes into both num and num_reg.
    statement(5000, {{101, 701, 100, 0, 100, 20}, {101, 702, 50, 0, 50, 0}});
    std::unique_ptr<TPDList> lines(linesOf(QStringLiteral("money_doc_id = 5000")));
    const QList<TObjectID> made = post<TExportBankIn>(lines.get(), "OrgID;ContractId", "FinArticleId");
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(doc(made[0], "dat").toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(doc(made[0], "dat_reg").toDate(), QDate(2024, 3, 6));
    EXPECT_EQ(doc(made[0], "num").toDouble(), 11);
    EXPECT_EQ(doc(made[0], "num_reg").toDouble(), 11);
    EXPECT_EQ(doc(made[0], "org_sup_id").toLongLong(), 9302);
    EXPECT_EQ(doc(made[0], "org_rec_id").toLongLong(), 9302);
    EXPECT_EQ(doc(made[0], "contract_id").toLongLong(), 101);
    EXPECT_EQ(doc(made[0], "doc_id").toLongLong(), 5000);
    EXPECT_EQ(doc(made[0], "rem").toString(), QStringLiteral("Выписка 11"));
    EXPECT_EQ(doc(made[0], "status").toInt(), 5);
    EXPECT_EQ(details(made[0], "fin_article_id"), (QStringList{QStringLiteral("701"), QStringLiteral("702")}));
    // The sums are those of the in column, 100 and 50, and the VAT of a line stays on its own
    // detail: 20 for article 701 and 0 for 702.
    EXPECT_EQ(details(made[0], "psum"), (QStringList{QStringLiteral("100"), QStringLiteral("50")}));
    EXPECT_EQ(details(made[0], "psum_nds"), (QStringList{QStringLiteral("20"), QStringLiteral("0")}));
    EXPECT_EQ(details(made[0], "currency_id"), (QStringList{QStringLiteral("9104"), QStringLiteral("9104")}));
}

TEST_F(FinDeskExportTest, AStatementIsPostedOnceInTheCallersTransaction)
{
    statement(5000, {{101, 701, 100, 0, 100, 0}});
    std::unique_ptr<TPDList> lines(linesOf(QStringLiteral("money_doc_id = 5000")));
    // The posting leaves the commit to its caller. The scalar below looks from another connection
    // and finds 0 documents, while docs() further down reads in the posting session and finds 1.
    ASSERT_EQ(post<TExportBankIn>(lines.get(), "OrgID;ContractId", "FinArticleId").size(), 1);
    // Nothing is committed: another connection sees no primary document.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from fin_primary_doc")).toLongLong(), 0);
    QStringList hints;
    // SetTrayHintNotifier hands back the notifier it replaces. It is put back right after the
    // second posting, because this lambda refers to the local list hints and must not be called
    // once the test has returned.
    const TTrayHintNotifier before =
        SetTrayHintNotifier([&](const QString &, const QString &text, TBalloonIcon, int) { hints << text; });
    // The repeated call gets a list of its own, loaded from the same rows, so nothing kept in the
    // first list can be what stops it.
    std::unique_ptr<TPDList> again(linesOf(QStringLiteral("money_doc_id = 5000")));
    const QList<TObjectID> second = post<TExportBankIn>(again.get(), "OrgID;ContractId", "FinArticleId");
    SetTrayHintNotifier(before);
    // A statement that is already posted is skipped and not treated as an error: the call returns
    // no ids, shows one hint and leaves the document and its detail as they were.
    EXPECT_TRUE(second.isEmpty());
    EXPECT_EQ(docs(), 1);
    EXPECT_EQ(allDetails(), 1);
    EXPECT_EQ(hints.size(), 1);
}

TEST_F(FinDeskExportTest, LinesOfTwoContractsMakeTwoDocuments)
{
    // The third line returns to contract 101 after a line of 102, so lines are grouped by key
    // value and not by being neighbours. The documents come in the order in which their contracts
    // first appear.
    statement(5000, {{101, 701, 0, 100, 100, 0}, {102, 701, 0, 30, 30, 0}, {101, 701, 0, 20, 20, 0}});
    std::unique_ptr<TPDList> lines(linesOf(QStringLiteral("money_doc_id = 5000")));
    const QList<TObjectID> made = post<TExportBankOut>(lines.get(), "OrgID;ContractId", "FinArticleId");
    ASSERT_EQ(made.size(), 2);
    // Contract 101 pays 100 + 20 out, contract 102 pays 30.
    EXPECT_EQ(doc(made[0], "contract_id").toLongLong(), 101);
    EXPECT_EQ(details(made[0], "psum"), QStringList{QStringLiteral("120")});
    EXPECT_EQ(doc(made[1], "contract_id").toLongLong(), 102);
    EXPECT_EQ(details(made[1], "psum"), QStringList{QStringLiteral("30")});
}

TEST_F(FinDeskExportTest, TheSecondDetailIsTheVatLineEvenWithoutVat)
{
    // The flag asks for a VAT detail after each main one, so two lines give four details. Article
    // 701 yields 100 with VAT 20 and then sum 0 with VAT 20. Article 702 has no VAT and still gets
    // its pair, 50 with 0 and then 0 with 0.
    statement(5000, {{101, 701, 100, 0, 100, 20}, {101, 702, 50, 0, 50, 0}});
    std::unique_ptr<TPDList> lines(linesOf(QStringLiteral("money_doc_id = 5000")));
    const QList<TObjectID> made = post<TExportKassaOrgIn>(lines.get(), "OrgID;ContractId", "FinArticleId", true);
    ASSERT_EQ(made.size(), 1);
    // Main and VAT detail of article 701, then of 702 (without VAT).
    EXPECT_EQ(details(made[0], "psum"),
              (QStringList{QStringLiteral("100"), QStringLiteral("0"), QStringLiteral("50"), QStringLiteral("0")}));
    // The VAT detail repeats the VAT of its main detail and has a sum of 0. It is recognised by
    // the VAT article 709 and the line type 801 that SetUp gave the session; the main details have
    // no line type.
    EXPECT_EQ(details(made[0], "psum_nds"),
              (QStringList{QStringLiteral("20"), QStringLiteral("20"), QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(details(made[0], "fin_article_id"),
              (QStringList{QStringLiteral("701"), QStringLiteral("709"), QStringLiteral("702"), QStringLiteral("709")}));
    EXPECT_EQ(details(made[0], "primary_doc_article_id"),
              (QStringList{QStringLiteral("0"), QStringLiteral("801"), QStringLiteral("0"), QStringLiteral("801")}));
    // The cash receipt of an organisation: the organisation supplies, the statement's own date.
    EXPECT_EQ(doc(made[0], "org_sup_id").toLongLong(), 9302);
    // Only the paying organisation is named, so the recipient stays empty. The exporters of bank
    // lines name 9302 on both sides instead, as the table in the next test shows.
    EXPECT_EQ(doc(made[0], "org_rec_id").toLongLong(), 0);
    EXPECT_EQ(doc(made[0], "dat_reg").toDate(), QDate(2024, 3, 5));
}

// Runs the same line through seven exporter classes. Its three sums differ, so the expected psum
// shows which column a class takes: 100 for in, 40 for out and 70 for the line's currency sum.
TEST_F(FinDeskExportTest, EachStatementClassNamesItsPartiesAndItsSum)
{
    // One line: in 100, out 40, in the line's currency 70.
    const struct
    {
        const char *name;
        // The exporter is a template argument and cannot be kept as a value, so each row wraps its
        // own call of post. The wrapper reaches post through a plain fixture pointer from inside a
        // derived test class, which C++ permits here because post is public.
        std::function<QList<TObjectID>(FinDeskExportTest *, TPDList *)> post;
        // 0 stands for a party that is left empty. TExportFin names neither party and takes no
        // sum, while TExportPayAccount names the organisation after the statement's, 9301, as the
        // recipient.
        qint64 supplier, recipient;
        QDate datReg;
        double psum;
    } cases[] = {
        {"TExportFin", [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportFin>(l, "OrgID", ""); }, 0, 0,
         QDate(2024, 3, 6), 0},
        {"TExportBankIn", [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportBankIn>(l, "OrgID", ""); },
         9302, 9302, QDate(2024, 3, 6), 100},
        {"TExportBankOut", [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportBankOut>(l, "OrgID", ""); },
         9302, 9302, QDate(2024, 3, 6), 40},
        {"TExportPayAccount",
         [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportPayAccount>(l, "OrgID", ""); }, 0, 9301,
         QDate(2024, 3, 6), 40},
        {"TExportAvansReport",
         [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportAvansReport>(l, "OrgID", ""); }, 0, 9302,
         QDate(2024, 3, 5), 70},
        {"TExportKassaOrgIn",
         [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportKassaOrgIn>(l, "OrgID", ""); }, 9302, 0,
         QDate(2024, 3, 5), 100},
        {"TExportKassaOrgOut",
         [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportKassaOrgOut>(l, "OrgID", ""); }, 0, 9302,
         QDate(2024, 3, 5), 40},
    };
    qint64 docId = 5000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        docId += 10;
        statement(docId, {{101, 701, 100, 40, 70, 0}});
        std::unique_ptr<TPDList> lines(linesOf(QStringLiteral("money_doc_id = %1").arg(docId)));
        const QList<TObjectID> made = c.post(this, lines.get());
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(doc(made[0], "org_sup_id").toLongLong(), c.supplier);
        EXPECT_EQ(doc(made[0], "org_rec_id").toLongLong(), c.recipient);
        EXPECT_EQ(doc(made[0], "dat_reg").toDate(), c.datReg);
        // The line key is empty in these cases and the statement has one line, so exactly one
        // detail is expected. The comparison of whole lists checks that too.
        EXPECT_EQ(details(made[0], "psum"), QStringList{QString::number(c.psum)});
    }
}

// Shows which side takes which balance article. For incoming money the statement's 901 goes to the
// sr column and the line's 903 to ob. For outgoing money and the advance report the two change
// places.
TEST_F(FinDeskExportTest, TheNewerStatementsNameTheirBalanceArticles)
{
    // The statement's balance article is 901, the line's 903.
    const struct
    {
        const char *name;
        std::function<QList<TObjectID>(FinDeskExportTest *, TPDList *)> post;
        // The class the lines are loaded as. The newer exporters are paired here with bank, cash
        // and advance report line classes instead of the default class of linesOf, although the
        // rows are written by the same helper.
        const QMetaObject *line;
        const char *sr, *ob;
        // The sum of the second detail. The bank and cash exporters copy the main detail and
        // repeat its sum, 100 in or 40 out. The advance report adds a VAT detail whose sum is 0.
        const char *secondPsum;
    } cases[] = {
        {"TExportBankInNew",
         [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportBankInNew>(l, "OrgID", "", true); },
         &TpdBankDKContract::staticMetaObject, "901", "903", "100"},
        {"TExportBankOutNew",
         [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportBankOutNew>(l, "OrgID", "", true); },
         &TpdBankDKContract::staticMetaObject, "903", "901", "40"},
        {"TExportKassaOrgInNew",
         [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportKassaOrgInNew>(l, "OrgID", "", true); },
         &TpdKassaDKContract::staticMetaObject, "901", "903", "100"},
        {"TExportKassaOrgOutNew",
         [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportKassaOrgOutNew>(l, "OrgID", "", true); },
         &TpdKassaDKContract::staticMetaObject, "903", "901", "40"},
        {"TExportAvansReportNew",
         [](FinDeskExportTest *t, TPDList *l) { return t->post<TExportAvansReportNew>(l, "OrgID", "", true); },
         &TpdAvansReportNewContract::staticMetaObject, "903", "901", "0"},
    };
    qint64 docId = 5000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        docId += 10;
        statement(docId, {{101, 701, 100, 40, 70, 5}});
        std::unique_ptr<TPDList> lines(
            TPDList::CreateWhere(session, QStringLiteral("money_doc_id = %1").arg(docId), c.line));
        const QList<TObjectID> made = c.post(this, lines.get());
        ASSERT_EQ(made.size(), 1);
        // The main detail, then the second one: a copy of it as a VAT line (the advance report
        // keeps the statements' VAT detail).
        const bool copy = QLatin1String(c.name) != QLatin1String("TExportAvansReportNew");
        EXPECT_EQ(details(made[0], "balance_article_sr_id"),
                  (QStringList{QLatin1String(c.sr), copy ? QLatin1String(c.sr) : QStringLiteral("0")}));
        EXPECT_EQ(details(made[0], "balance_article_ob_id"),
                  (QStringList{QLatin1String(c.ob), copy ? QLatin1String(c.ob) : QStringLiteral("0")}));
        // value(1) takes the second entry and gives an empty string when there is none, so a
        // missing second detail fails the comparison and does not read past the end of the list.
        EXPECT_EQ(details(made[0], "psum").value(1), QLatin1String(c.secondPsum));
        EXPECT_EQ(details(made[0], "psum_nds"), (QStringList{QStringLiteral("5"), QStringLiteral("5")}));
        // A copied detail keeps the line's own article 701, while the VAT detail of the advance
        // report gets 709. Both carry the VAT of 5 and the line type 801, so the article is what
        // tells the two forms apart.
        EXPECT_EQ(details(made[0], "fin_article_id").value(1), copy ? QStringLiteral("701") : QStringLiteral("709"));
        EXPECT_EQ(details(made[0], "primary_doc_article_id"), (QStringList{QStringLiteral("0"), QStringLiteral("801")}));
    }
}

TEST_F(FinDeskExportTest, CashOnAPersonPostsTheCashDocumentItself)
{
    // A cash document without lines: sum 250 with VAT 25, from person 3 to person 4. Balance
    // article 901 is the document's own and 902 the person's. The exporters below have to take
    // their sums from the document row itself.
    exec(QStringLiteral("insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, dat_wire, num, "
                        "currency_id, psum, psum_nds, mol_src_id, mol_tgt_id, rem, balance_article_id, "
                        "balance_article_mol_id) values (5000, 2, %1, '2024-03-05', '2024-03-06', 12, %2, 250, 25, 3, "
                        "4, 'Выдача под отчёт', 901, 902)")
             .arg(source->GetID().toInt())
             .arg(Byn));
    std::unique_ptr<TPDList> plain(TPDList::CreateWhere(session, QStringLiteral("money_doc_id = 5000"),
                                                        &TpdKassa::staticMetaObject));
    // The objects in the list are the documents, so the grouping key is their ID, and each cash
    // document gives one primary document with one detail. Here dat_reg is the document's own
    // date, not the second date of 06.03.
    const QList<TObjectID> made = post<TExportKassaOnMol>(plain.get(), "ID", "");
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(doc(made[0], "dat_reg").toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(doc(made[0], "num_reg").toDouble(), 12);
    EXPECT_EQ(doc(made[0], "doc_id").toLongLong(), 5000);
    EXPECT_EQ(doc(made[0], "rem").toString(), QStringLiteral("Выдача под отчёт"));
    // The plain class leaves the target person and the sr balance article empty. The newer class
    // further down fills both persons and both balance articles from the same row.
    EXPECT_EQ(doc(made[0], "mol_tgt_id").toLongLong(), 0);
    EXPECT_EQ(details(made[0], "psum"), QStringList{QStringLiteral("250")});
    EXPECT_EQ(details(made[0], "psum_nds"), QStringList{QStringLiteral("25")});
    EXPECT_EQ(details(made[0], "balance_article_sr_id"), QStringList{QStringLiteral("0")});
    // Removes what was posted so that the same cash document can be posted a second time with the
    // other class. The details go first because they refer to their document.
    exec(QStringLiteral("delete from fin_primary_doc_detail;\ndelete from fin_primary_doc"));

    std::unique_ptr<TPDList> dk(TPDList::CreateWhere(session, QStringLiteral("money_doc_id = 5000"),
                                                     &TpdKassaDK::staticMetaObject));
    const QList<TObjectID> madeNew = post<TExportKassaOnMolNew>(dk.get(), "ID", "");
    ASSERT_EQ(madeNew.size(), 1);
    EXPECT_EQ(doc(madeNew[0], "mol_tgt_id").toLongLong(), 4);
    EXPECT_EQ(doc(madeNew[0], "mol_src_id").toLongLong(), 3);
    // The person's article 902 goes to the sr column and the document's article 901 to ob.
    EXPECT_EQ(details(madeNew[0], "balance_article_sr_id"), QStringList{QStringLiteral("902")});
    EXPECT_EQ(details(madeNew[0], "balance_article_ob_id"), QStringList{QStringLiteral("901")});
}

TEST_F(FinDeskExportTest, AnExchangeRateDifferenceCarriesOnlyTheNationalCurrencySum)
{
    // Two lines that differ only in id and sum. Both the document key OrgId and the detail key
    // CurrencyId are equal, so they merge into one document with one main detail.
    exec(QStringLiteral("insert into fin_kurs_razn_doc (fin_kurs_razn_doc_id, status, dat, num, dat_pereshet) values "
                        "(5000, 2, '2024-03-31', 3, '2024-03-30');\n"
                        "insert into fin_kurs_razn_line (fin_kurs_razn_line_id, fin_kurs_razn_doc_id, currency_id, "
                        "org_id, enclosure_id, mol_id, balance_article_sr_id, balance_article_ob_id, "
                        "psum_nde_kurs_razn) values (5001, 5000, %1, 9302, 102, 3, 902, 903, 12.5);\n"
                        "insert into fin_kurs_razn_line (fin_kurs_razn_line_id, fin_kurs_razn_doc_id, currency_id, "
                        "org_id, enclosure_id, mol_id, balance_article_sr_id, balance_article_ob_id, "
                        "psum_nde_kurs_razn) values (5002, 5000, %1, 9302, 102, 3, 902, 903, 7.5)")
             .arg(Byn));
    std::unique_ptr<TPDList> lines(TPDList::CreateWhere(session, QStringLiteral("fin_kurs_razn_doc_id = 5000"),
                                                        &TpdFinKursRaznLine::staticMetaObject));
    const QList<TObjectID> made = post<TExportKursRazn>(lines.get(), "OrgId", "CurrencyId", true);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(doc(made[0], "rem").toString(), QStringLiteral("Документ курсовой разницы"));
    EXPECT_EQ(doc(made[0], "dat").toDate(), QDate(2024, 3, 31));
    // The registration date comes from dat_pereshet, 30.03, and not from the document's date of
    // 31.03. In the checks below the line's enclosure_id 102 arrives as the contract and its
    // mol_id 3 as the target person.
    EXPECT_EQ(doc(made[0], "dat_reg").toDate(), QDate(2024, 3, 30));
    EXPECT_EQ(doc(made[0], "org_sup_id").toLongLong(), 9302);
    EXPECT_EQ(doc(made[0], "contract_id").toLongLong(), 102);
    EXPECT_EQ(doc(made[0], "mol_tgt_id").toLongLong(), 3);
    EXPECT_EQ(doc(made[0], "doc_id").toLongLong(), 5000);
    // 12.5 + 7.5; the second detail is left as created.
    EXPECT_EQ(details(made[0], "psum_nde"), (QStringList{QStringLiteral("20"), QStringLiteral("0")}));
    // The ordinary sum stays 0 on both details, because the difference exists in psum_nde alone.
    // The second detail, asked for by the flag, is not even given the balance articles.
    EXPECT_EQ(details(made[0], "psum"), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(details(made[0], "balance_article_sr_id"), (QStringList{QStringLiteral("902"), QStringLiteral("0")}));
    EXPECT_EQ(details(made[0], "balance_article_ob_id"), (QStringList{QStringLiteral("903"), QStringLiteral("0")}));
}

TEST_F(FinDeskExportTest, APenaltyNamesItsInvoiceWithAPointWhateverTheLocale)
{
    TpdFinProcessIn *invoices = addProcess(QStringLiteral("FINE"), QStringLiteral("TpdFinMoneyFineDoc"));
    // The name of the penalty's process appears in brackets in the expected remark, so it is set
    // and saved before the posting.
    invoices->SetName(QStringLiteral("Счета"));
    invoices->Save();
    exec(QStringLiteral("insert into fin_money_fine_doc (fin_money_fine_doc_id, status, flow_process_in_id, dat, num, "
                        "currency_id, org_id, contract_id, num_invoice, dat_invoice, psum_invoice, fine_dat) values "
                        "(7000, 2, %1, '2024-03-20', 8, %2, 9302, 101, '15', '2024-03-05', 1234.5, '2024-03-01');\n"
                        "insert into fin_money_fine_line (fin_money_fine_line_id, fin_money_fine_doc_id, currency_id, "
                        "psum_fine) values (7001, 7000, %2, 12.34)")
             .arg(invoices->GetID().toInt())
             .arg(Byn));
    // A QLocale built without arguments is a copy of the current default, so this keeps the
    // setting that is put back after the posting.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Belarus));
    // Both the Qt locale and the program's own separator now ask for a comma. A remark built
    // through either of them would read 1234,5, while the expected text has 1234.5.
    fwSetDecimalSeparator(QLatin1Char(','));
    std::unique_ptr<TPDList> lines(TPDList::CreateWhere(session, QStringLiteral("fin_money_fine_doc_id = 7000"),
                                                        &TpdFinMoneyFineLine::staticMetaObject));
    const QList<TObjectID> made = post<TExportFinMoneyFine>(lines.get(), "DocId", "");
    // An empty QChar takes back the separator set above. Both settings are undone before the first
    // ASSERT, which leaves the test when it fails and would otherwise pass the comma on to later
    // tests.
    fwSetDecimalSeparator(QChar());
    QLocale::setDefault(before);
    ASSERT_EQ(made.size(), 1);
    EXPECT_EQ(doc(made[0], "rem").toString(),
              QStringLiteral("Пеня по счету (Счета) №15 от 05.03.2024 на сумму 1234.5. Дата начала пени 01.03.2024"));
    // The date is that of the invoice, 05.03, and the registration date that of the penalty
    // document, 20.03. The number 8 is the penalty document's, while the invoice's number 15
    // appears in the remark alone.
    EXPECT_EQ(doc(made[0], "dat").toDate(), QDate(2024, 3, 5));
    EXPECT_EQ(doc(made[0], "dat_reg").toDate(), QDate(2024, 3, 20));
    EXPECT_EQ(doc(made[0], "num").toDouble(), 8);
    EXPECT_EQ(doc(made[0], "org_sup_id").toLongLong(), 9302);
    EXPECT_EQ(doc(made[0], "org_rec_id").toLongLong(), 9302);
    EXPECT_EQ(doc(made[0], "contract_id").toLongLong(), 101);
    EXPECT_EQ(doc(made[0], "doc_id").toLongLong(), 7000);
    EXPECT_EQ(details(made[0], "psum"), QStringList{QStringLiteral("12.34")});
}

// Adds rows of the allocation kind, money documents with distrib 'T', to the posting fixture. The
// allocation tests make their own source processes, because the class of the process decides the
// direction of the money.
class FinDeskAllocationExportTest : public FinDeskExportTest
{
protected:
    // An allocation document of the process (in allocation mode) from person 3 to person 4 for
    // organisation 9302, its balance articles 901 (the document's) and 902 (the person's), and
    // one line of 100 with commission 2, article 701, balance article 903 and the record given.
    void allocation(qint64 docId, TpdFinProcessIn *process, qint64 recordId = 0)
    {
        // The line's 100 goes into psum_out when the process has the class TpdFinMoneyDoc2Out and
        // into psum_in otherwise, with 0 in the other column. The remainder of 60 and the
        // commission of 2 are the same in both cases. A record id of 0 is written as null, so the
        // line then has no control record.
        exec(QStringLiteral("insert into fin_money_doc (money_doc_id, status, flow_process_in_id, dat, dat_wire, num, "
                            "currency_id, psum, org_id, mol_src_id, mol_tgt_id, balance_article_id, "
                            "balance_article_mol_id, distrib) values (%1, 2, %2, '2024-03-05', '2024-03-07', 21, %3, "
                            "100, 9302, 3, 4, 901, 902, 'T');\n"
                            "insert into fin_money_doc_contract (money_doc_contract_id, money_doc_id, org_id, "
                            "currency_id, fin_article_id, balance_article_id, psum_in, psum_out, psum_ost, "
                            "summa_bank_percent, money_control_id) values (%4, %1, 9302, %3, 701, 903, %5, %6, 60, 2, "
                            "%7)")
                 .arg(docId)
                 .arg(process->GetID().toInt())
                 .arg(Byn)
                 .arg(docId + 1)
                 .arg(process->PDSClass() == QLatin1String("TpdFinMoneyDoc2Out") ? 0 : 100)
                 .arg(process->PDSClass() == QLatin1String("TpdFinMoneyDoc2Out") ? 100 : 0)
                 .arg(recordId ? QString::number(recordId) : QStringLiteral("null")));
    }
    std::unique_ptr<TPDList> allocationLines(qint64 docId)
    {
        // The exporters of allocations get their lines as TpdFinMoneyLine2Org, although these rows
        // come from the same table as the statement lines above.
        return linesOf<TpdFinMoneyLine2Org>(QStringLiteral("money_doc_id = %1").arg(docId));
    }
};

TEST_F(FinDeskAllocationExportTest, AnOutgoingAllocationSwapsThePersons)
{
    TpdFinProcessIn *out = addProcess(QStringLiteral("OUT"), QStringLiteral("TpdFinMoneyDoc2Out"));
    TpdFinProcessIn *in = addProcess(QStringLiteral("IN"), QStringLiteral("TpdFinMoneyDoc2"));
    // The two documents differ only in their process, so the differences between the two results
    // below come from the direction.
    allocation(5000, out);
    allocation(5100, in);
    std::unique_ptr<TPDList> outLines(allocationLines(5000));
    const QList<TObjectID> paid = post<TExportBank>(outLines.get(), "DocId", "");
    ASSERT_EQ(paid.size(), 1);
    // The document runs from person 3 to person 4, and the outgoing posting turns that round.
    // Organisation 9302 becomes the recipient and 9301 the supplier, and the incoming posting
    // below has both pairs the other way.
    EXPECT_EQ(doc(paid[0], "mol_tgt_id").toLongLong(), 3);
    EXPECT_EQ(doc(paid[0], "mol_src_id").toLongLong(), 4);
    EXPECT_EQ(doc(paid[0], "org_sup_id").toLongLong(), 9301);
    EXPECT_EQ(doc(paid[0], "org_rec_id").toLongLong(), 9302);
    EXPECT_EQ(doc(paid[0], "dat_reg").toDate(), QDate(2024, 3, 7));
    EXPECT_EQ(doc(paid[0], "num_reg").toDouble(), 21);
    EXPECT_EQ(doc(paid[0], "doc_id").toLongLong(), 5000);
    // The create procedure's number and date stay.
    EXPECT_EQ(doc(paid[0], "num").toDouble(), 0);
    EXPECT_EQ(details(paid[0], "psum"), QStringList{QStringLiteral("100")});
    // The line's remainder of 60 arrives as psum_uch and its commission of 2 as nalog1, next to
    // the full 100 in psum.
    EXPECT_EQ(details(paid[0], "psum_uch"), QStringList{QStringLiteral("60")});
    EXPECT_EQ(details(paid[0], "nalog1"), QStringList{QStringLiteral("2")});
    EXPECT_EQ(details(paid[0], "fin_article_id"), QStringList{QStringLiteral("701")});
    EXPECT_EQ(details(paid[0], "balance_article_sr_id"), QStringList{QStringLiteral("903")});
    // Outgoing money takes the line's article 903 for sr and the person's 902 for ob. The incoming
    // posting takes the document's 901 for sr and the line's 903 for ob, so the person's article
    // is not used there.
    EXPECT_EQ(details(paid[0], "balance_article_ob_id"), QStringList{QStringLiteral("902")});

    std::unique_ptr<TPDList> inLines(allocationLines(5100));
    const QList<TObjectID> received = post<TExportBank>(inLines.get(), "DocId", "");
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(doc(received[0], "mol_tgt_id").toLongLong(), 4);
    EXPECT_EQ(doc(received[0], "mol_src_id").toLongLong(), 3);
    EXPECT_EQ(doc(received[0], "org_sup_id").toLongLong(), 9302);
    EXPECT_EQ(doc(received[0], "org_rec_id").toLongLong(), 9301);
    EXPECT_EQ(details(received[0], "balance_article_sr_id"), QStringList{QStringLiteral("901")});
    EXPECT_EQ(details(received[0], "balance_article_ob_id"), QStringList{QStringLiteral("903")});
}

TEST_F(FinDeskAllocationExportTest, ACardReceiptTakesTheAnalyticsItemOfItsDebtNumber)
{
    TpdFinProcessIn *cards = addProcess(QStringLiteral("CARDS"), QStringLiteral("TpdFinMoneyDoc2CrCheck"));
    exec(QStringLiteral("insert into fin_analitica (fin_analitica_id, kod, name) values (9618, 'AB12', 'Терминал');\n"
                        "insert into money_control (money_control_id, org_id, currency_id, type_dk, num_doc, "
                        "psum_account, psum_ost) values (8001, 9302, %1, 1, 'ab12', 100, 0);\n"
                        "insert into money_control (money_control_id, org_id, currency_id, type_dk, num_doc, "
                        "psum_account, psum_ost) values (8002, 9302, %1, 1, 'zz', 100, 0)")
             .arg(Byn));
    const struct
    {
        // Record 8001 has the number 'ab12' and finds the item 'AB12', so case does not matter.
        // Record 8002 has 'zz', which matches no item, and 0 means a line without a record. The
        // last two expect an empty analytics column, read as 0, and the posting succeeds all the
        // same.
        qint64 record;
        qint64 analytics;
    } cases[] = {{8001, 9618}, {8002, 0}, {0, 0}};
    qint64 docId = 5000;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        docId += 10;
        allocation(docId, cards, c.record);
        std::unique_ptr<TPDList> lines(allocationLines(docId));
        const QList<TObjectID> made = post<TExportCheck>(lines.get(), "DocId", "");
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(details(made[0], "fin_analitica_id"), QStringList{QString::number(c.analytics)});
        EXPECT_EQ(doc(made[0], "org_sup_id").toLongLong(), 9302);
        EXPECT_EQ(doc(made[0], "org_rec_id").toLongLong(), 9301);
        EXPECT_EQ(doc(made[0], "doc_id").toLongLong(), docId);
        EXPECT_EQ(details(made[0], "balance_article_ob_id"), QStringList{QStringLiteral("903")});
        EXPECT_EQ(details(made[0], "balance_article_sr_id"), QStringList{QStringLiteral("901")});
    }
}

TEST_F(FinDeskExportTest, AFailedSaveLeavesNothingOfTheCall)
{
    // The second statement's remark is longer than a primary document holds.
    statement(5000, {{101, 701, 100, 0, 100, 0}});
    statement(5100, {{101, 701, 50, 0, 50, 0}}, QString(600, QLatin1Char('x')));
    std::unique_ptr<TPDList> lines(linesOf(QStringLiteral("money_doc_id in (5000, 5100)")));
    const QString text = zelmar::testing::failureText([&] { post<TExportBankIn>(lines.get(), "MoneyDocId", ""); });
    EXPECT_TRUE(text.startsWith(QStringLiteral("Ошибка создания первичного документа.  "))) << text.toStdString();
    // Something must follow the fixed beginning, so the reason for the failure reaches the user
    // and not just the heading.
    EXPECT_GT(text.length(), QStringLiteral("Ошибка создания первичного документа.  ").length());
    // The failure takes back the whole call, the document and details of the good statement
    // included.
    EXPECT_EQ(docs(), 0);
    EXPECT_EQ(allDetails(), 0);
}

} // namespace
