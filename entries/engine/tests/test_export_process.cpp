// The entry engine on Firebird: a document of the test class posted by its templates, with
// the stored values, line groups, analytics, national sums, warnings and refusals.
#include "engine_fixture.h"

#include <entries/engine/export_process.h>
#include <entries/engine/fin_type_calc_new.h>
#include <entries/engine/wire_doc_detail.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>

#include <QFile>
#include <QLocale>

#include <algorithm>

#include <memory>

using zelmar::testing::EngineTest;

namespace {

// Each test lays out a document with addDoc and addLine, describes the posting with addOperation
// and addTemplate, runs post, and reads the outcome back through entries, stored, status and
// messages. A template changed by setters after addTemplate is saved again before the posting. A
// document has status 2 before a successful posting and 6 after it, so a refusal is checked by
// status 2 and an empty list of entries. An entry reads as sum in currency, national sum, rate,
// text, analytic of the account and line id, parted by "|". Rounds within one test share the
// session, so dropOperations clears the setup between them.
class ExportProcessTest : public EngineTest
{
protected:
    // The lines' ids in id order.
    QList<qint64> lineIds(TObjectID doc)
    {
        // The fixture's value gives one value per query, so the loop asks for a single row at a
        // time. Firebird counts rows from 1, hence i + 1, and the null that comes back past the
        // last row ends the loop. A document without lines gives an empty list.
        QList<qint64> ids;
        for (int i = 0;; ++i) {
            const QVariant v = value(QStringLiteral("select id from test_engine_line where doc_id = %1 order by id "
                                                    "rows %2 to %2")
                                         .arg(doc.toInt())
                                         .arg(i + 1));
            if (v.isNull())
                return ids;
            ids << v.toLongLong();
        }
    }
    void dropOperations()
    {
        // The list in memory and the two tables are emptied together, or the next addOperation
        // would work beside leftovers of the last round. Templates go before the operations they
        // belong to. Documents, entries and stored values stay, so a loop takes a new document for
        // each round.
        operations.clear();
        exec(QStringLiteral("delete from fin_balance_setting;\ndelete from fin_type_calc"));
    }
    // Counts the whole table, not the entries of one document, so a loss of entries anywhere shows
    // as a changed number.
    int wireCount() { return value(QStringLiteral("select count(*) from wire")).toInt(); }
};

TEST_F(ExportProcessTest, TwoTemplatesOfOneKeyMakeOneEntryConvertedAtTheRateOfTheDay)
{
    const TObjectID doc = addDoc(100.5);
    TpdFinTypeCalcNew *op = addOperation();
    // The two templates differ in the formula alone. With the same accounts and the same text they
    // share one key, so their sums are added before the entry is written, and the text appears
    // once, not twice.
    for (const char *formula : {"[Psum]*2", "[Psum]"}) {
        TpdBalanceSettingNew *t = addTemplate(op, QStringLiteral("62.1"), QStringLiteral("90.1"), QString::fromLatin1(formula));
        t->SetInfo(QStringLiteral("Док [Num]"));
        t->Save();
    }
    post(doc);
    // 100.5 × 2 + 100.5 = 301.5 USD; × 3.2 = 964.8 national.
    EXPECT_EQ(entries(doc), (QStringList {QStringLiteral("301.5|964.8|3.2|Док 15||")}));
    EXPECT_EQ(status(doc), 6);
    // 10.03.2024 is day 45361; the document's id and line fields are stored as texts.
    EXPECT_EQ(stored(doc), (QStringList {"Dat=45361", "Num=15", "CurrencyId=2", "Psum=100.5"}));
}

// The last argument of addTemplate makes the template work per line, and "[.Psum]" with the dot
// reads a value of the line where "[Psum]" reads one of the document. The document's own sum is 0,
// so the sums expected here can come from the lines alone.
TEST_F(ExportProcessTest, APerLineTemplatePostsOneEntryPerGroupOfLinesOfOneService)
{
    const TObjectID doc = addDoc(0);
    addLine(doc, 501, 10, QStringLiteral("a"));
    addLine(doc, 501, 5.5, QStringLiteral("b"));
    addLine(doc, 502, 7);
    const QList<qint64> lines = lineIds(doc);
    ASSERT_EQ(lines.size(), 3);
    TpdBalanceSettingNew *t = addTemplate(addOperation(), QStringLiteral("62.2"), QStringLiteral("90.1"), QStringLiteral("[.Psum]"), true);
    // The analytic of the entry is named by the line's service: row 501 leads to item 121 and row
    // 502 to item 122, the fifth part of the expected texts.
    t->Setad1(QStringLiteral("[.ServiceId]"));
    t->Save();
    BrxAdminMode() = true;
    post(doc);
    // A: 10 + 5.5 = 15.5 (× 3.2 = 49.6) on its first line; B: 7 (× 3.2 = 22.4).
    EXPECT_EQ(entries(doc), (QStringList {QStringLiteral("7|22.4|3.2||122|%1").arg(lines[2]),
                                          QStringLiteral("15.5|49.6|3.2||121|%1").arg(lines[0])}));
    // Merging a group adds its numbers but joins its texts, here with the later line first: "a"
    // and "b" become "b - a". The result is kept under the id of the group's first line.
    EXPECT_EQ(value(QStringLiteral("select fvalue from wire_doc_detail where name_pd = 'Rem' and doc_line_in_id = %1")
                        .arg(lines[0]))
                  .toString(),
              QStringLiteral("b - a"));
    // The second line was merged into the first, so nothing may be stored under its own id. Values
    // left there would let its 5.5 count twice.
    EXPECT_EQ(value(QStringLiteral("select count(*) from wire_doc_detail where doc_line_in_id = %1").arg(lines[1])).toInt(), 0);
    EXPECT_TRUE(messages.contains(QStringLiteral("function SettingStrToWireId\r\n[.ServiceId] WireNSIID=121 TableName=SERVICE")));
    EXPECT_TRUE(messages.contains(QStringLiteral("function ArrayToBalanceArticle\r\nWireNSIID=122 TableName=SERVICE")));
}

// No Setad1 call is made, so the engine has to look through the document's stored values for an
// item that fits the account. The national sum is 20 × 3.2 = 64.
TEST_F(ExportProcessTest, AnAnalyticNotNamedByTheTemplateIsTakenFromTheDocumentValues)
{
    const TObjectID doc = addDoc(20, 2, 15, 601);
    addTemplate(addOperation(), QStringLiteral("62.3"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    BrxAdminMode() = true;
    post(doc);
    // The organisation 601 stands for "ООО Гамма" 103 of dictionary R, the account's first.
    EXPECT_EQ(entries(doc), (QStringList {QStringLiteral("20|64|3.2||103|")}));
    EXPECT_TRUE(messages.contains(QStringLiteral("function DetailListToBalanceArticle\r\nWireNSIID=103")));
}

TEST_F(ExportProcessTest, AMissingAccountOrAnalyticIsAWarningAndASilentStop)
{
    const struct
    {
        const char *dt;
        const char *kt;
        const char *warning;
    } cases[] = {
        {"60.1", "90.1", "Не заполнен счет дебета"},
        {"62.1", "99.9", "Не заполнен счет кредита"},
        {"62.2", "90.1", "Нет аналитики Услуги"},
    };
    // Each round needs a clean start: a faulty template left from the round before could stop the
    // posting with its own warning, and old messages would spoil the comparison with a list of
    // exactly one text.
    for (const auto &c : cases) {
        dropOperations();
        messages.clear();
        const TObjectID doc = addDoc(10);
        addTemplate(addOperation(), QString::fromLatin1(c.dt), QString::fromLatin1(c.kt), QStringLiteral("[Psum]"));
        // EAbort is the silent kind of exception: the user has already been told by the one
        // warning in messages. The stop must also leave no entry, keep the document unposted and
        // take the wait window down.
        EXPECT_THROW(post(doc), EAbort) << c.warning;
        EXPECT_EQ(messages, QStringList {QString::fromUtf8(c.warning)});
        EXPECT_TRUE(entries(doc).isEmpty());
        EXPECT_EQ(status(doc), 2);
        EXPECT_FALSE(WaitFormShown());
    }
}

// Each row sets one side of a template and leaves the rest empty. In the first row "10" > "9"
// fails, though it would hold for numbers. "=>" posts nothing even for equal texts, so it does not
// work as "greater or equal". A sign of "+" turns -5 into 5 and "-" turns 5 into -5, while an
// empty sign leaves the formula's result alone. A text of "0" is written as empty, and so is
// "[Nothing]", since an unknown reference reads as "0".
TEST_F(ExportProcessTest, FormulasSignsConditionsAndTextsOfOneTemplate)
{
    const struct
    {
        const char *formula;
        const char *sign;
        const char *info;
        const char *columns;
        const char *symbol;
        const char *values;
        QStringList expected;
    } cases[] = {
        // Texts compare as texts: "10" is less than "9".
        {"[Psum]", "", "", "10", ">", "9", {}},
        {"[Psum]", "", "", "[Num]", "=", "15", {"10|32|3.2|||"}},
        {"[Psum]", "", "", "[Num]", "<>", "15", {}},
        {"[Psum]", "", "", "a", "<", "b", {"10|32|3.2|||"}},
        {"[Psum]", "", "", "[Num]", "=>", "15", {}},
        {"-5", "+", "", "", "", "", {"5|16|3.2|||"}},
        {"5", "-", "", "", "", "", {"-5|-16|3.2|||"}},
        {"-5", "", "", "", "", "", {"-5|-16|3.2|||"}},
        {"1", "", "0", "", "", "", {"1|3.2|3.2|||"}},
        {"1", "", "[Nothing]", "", "", "", {"1|3.2|3.2|||"}},
        {"1", "", "[Num] от [Psum]", "", "", "", {"1|3.2|3.2|15 от 10||"}},
        // Sums that round to nothing make no entry.
        {"0.1+0.2-0.3", "", "", "", "", "", {}},
        {"0.001", "", "", "", "", "", {}},
    };
    for (const auto &c : cases) {
        dropOperations();
        const TObjectID doc = addDoc(10);
        TpdBalanceSettingNew *t = addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"),
                                              QString::fromLatin1(c.formula));
        t->SetZnak(QString::fromLatin1(c.sign));
        t->SetInfo(QString::fromUtf8(c.info));
        t->SetConditionColumns(QString::fromLatin1(c.columns));
        t->SetConditionSymbol(QString::fromLatin1(c.symbol));
        t->SetConditionValues(QString::fromLatin1(c.values));
        t->Save();
        post(doc);
        EXPECT_EQ(entries(doc), c.expected) << c.formula << " " << c.columns << c.symbol << c.values;
        // Holds for the rows without an entry too: a condition that fails or a sum rounded away is
        // a finished posting, not an error. In doubles 0.1+0.2-0.3 leaves about 5.6e-17 instead of
        // zero, which is why the check needs the rounded sum.
        EXPECT_EQ(status(doc), 6);
    }
}

TEST_F(ExportProcessTest, ANationalSumFormulaIsAddedAndARateOfZeroGivesZeroUnderReverseRates)
{
    TObjectID doc = addDoc(100.5);
    TpdBalanceSettingNew *t = addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    // With a formula of its own the national sum is 100.5 × 3 = 301.5 and is not worked out from a
    // rate: the day's 3.2 would give 321.6, and the template's 15 would give 1507.5. The rate
    // "[Num]" is only written into the entry beside it.
    t->SetPSumNde(QStringLiteral("[Psum]*3"));
    t->SetKurs(QStringLiteral("[Num]"));
    t->Save();
    post(doc);
    // The formula's 301.5, and the rate its reference reads.
    EXPECT_EQ(entries(doc), (QStringList {QStringLiteral("100.5|301.5|15|||")}));

    dropOperations();
    // The first template is dropped beforehand, so its "[Num]" rate cannot stand in for the
    // missing one. The sum in currency stays 100.5 while the national sum and the rate are plain
    // zeros, where a division by the rate would have no finite result.
    SetUseReverseCourse(session, true);
    doc = addDoc(100.5, 3);
    addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    post(doc);
    // EUR has no rate on the day.
    EXPECT_EQ(entries(doc), (QStringList {QStringLiteral("100.5|0|0|||")}));
}

TEST_F(ExportProcessTest, AnOperationIdOfNoOperationPostsNothingAndMarksTheDocumentPosted)
{
    const TObjectID doc = addDoc(10);
    addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    // An operation exists but the id asked for matches none. That counts as a posting with nothing
    // to do and is not refused, unlike a process that has no operations at all.
    post(doc, id(987654));
    EXPECT_TRUE(entries(doc).isEmpty());
    EXPECT_EQ(status(doc), 6);
}

TEST_F(ExportProcessTest, AProcessWithoutOperationsIsRefusedWithItsName)
{
    const TObjectID doc = addDoc(10);
    try {
        // No operation has been added, so post has to throw before it changes the status. If it
        // does not, FAIL leaves the test at once and the status check below is not reached.
        post(doc);
        FAIL() << "posted";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Продажа услуг не настроены учетные операции. "));
    }
    EXPECT_EQ(status(doc), 2);
}

TEST_F(ExportProcessTest, ADocumentPostedOnceIsRefusedAndKeepsItsSums)
{
    const TObjectID doc = addDoc(100.5);
    addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    post(doc);
    const QStringList entriesBefore = entries(doc);
    const QStringList storedBefore = stored(doc);
    ASSERT_EQ(entriesBefore, (QStringList {QStringLiteral("100.5|321.6|3.2|||")}));
    const QString refusal = QStringLiteral("Проводки по документу уже сформированы. Сначала удалите проводки");
    TExportProcess engine;
    // The first way goes through the fixture's post, the second calls ExportByStoredValues
    // directly on the values already stored, so the refusal has to hold in both. ADD_FAILURE does
    // not leave the test, so the second way is tried even if the first wrongly succeeds.
    for (int way = 0; way < 2; ++way) {
        try {
            if (way == 0)
                post(doc);
            else
                engine.ExportByStoredValues(session, QStringLiteral("TpdEngineTestDoc"), TObjectID(), doc);
            ADD_FAILURE() << "posted twice";
        } catch (const EFWError &e) {
            EXPECT_EQ(e.message(), refusal);
        }
        EXPECT_EQ(entries(doc), entriesBefore);
        // The stored values are compared as well as the entries, because a refusal that came after
        // they had been rewritten or doubled would leave the entries looking right.
        EXPECT_EQ(stored(doc), storedBefore);
    }
    // Entries of the document without the posted status refuse as well.
    exec(QStringLiteral("update test_engine_doc set status = 2 where id = %1").arg(doc.toInt()));
    EXPECT_THROW(post(doc), EFWError);
    EXPECT_EQ(entries(doc), entriesBefore);
}

TEST_F(ExportProcessTest, ADocumentWithoutLinesPostsItsDocumentTemplates)
{
    const TObjectID doc = addDoc(100.5);
    addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    post(doc);
    EXPECT_EQ(entries(doc), (QStringList {QStringLiteral("100.5|321.6|3.2|||")}));
}

TEST_F(ExportProcessTest, ValuesAreStoredInOneNumberFormatWhateverTheDesksLocale)
{
    // Under these settings a number written by the desk's rules would read "1234,5". The stored
    // text is also what the formula takes in, so it has to keep the point for "[Psum]*2" to be
    // worked out.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    fwSetDecimalSeparator(u',');
    const TObjectID doc = addDoc(1234.5);
    addLine(doc, 501, 0.1 + 0.2, QStringLiteral("x"));
    TpdBalanceSettingNew *t = addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]*2"));
    // The template names a rate but no national formula, and the entry keeps the day's 3.2, not
    // 1234.5. Compare the test with SetPSumNde, where the template's rate is the one written.
    t->SetKurs(QStringLiteral("[Psum]"));
    t->Save();
    post(doc);
    const QStringList values = stored(doc);
    EXPECT_TRUE(values.contains(QStringLiteral("Psum=1234.5")));
    EXPECT_TRUE(values.contains(QStringLiteral("Dat=45361")));
    // The query names no document. It gives the right value because a single line exists in this
    // test. The double 0.1 + 0.2 is slightly above 0.3, and the extra digits must not reach the
    // stored text.
    EXPECT_EQ(value(QStringLiteral("select fvalue from wire_doc_detail where name_pd = 'Psum' and doc_line_in_id is not null")).toString(),
              QStringLiteral("0.3"));
    // 1234.5 × 2 = 2469; × 3.2 = 7900.8.
    EXPECT_EQ(entries(doc), (QStringList {QStringLiteral("2469|7900.8|3.2|||")}));
}

TEST_F(ExportProcessTest, APostingOnTheSecondSessionKeepsEverythingInItsTransaction)
{
    const TObjectID doc = addDoc(100.5);
    addLine(doc, 501, 10, QStringLiteral("a"));
    addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    // The second session has a transaction of its own and sees only committed rows, so the
    // document, its line and the template are committed before the posting.
    session->Commit();
    TSDIBSession *second = newSession(QStringLiteral("SECOND"));
    SetSecondSession(second);
    post(doc, TObjectID(), second);
    EXPECT_EQ(entries(doc, second), (QStringList {QStringLiteral("100.5|321.6|3.2|||")}));
    // Four values belong to the document, namely Dat, Num, CurrencyId and Psum, and three to its
    // line: ServiceId, Psum and Rem. The first session still sees none of them, because the second
    // has not committed.
    EXPECT_EQ(stored(doc, second).size(), 7);
    EXPECT_TRUE(entries(doc).isEmpty());
    EXPECT_TRUE(stored(doc).isEmpty());
}

TEST_F(ExportProcessTest, SubstitutionReadsEachReferenceOnceAndEnds)
{
    const TObjectID doc = addDoc(10);
    // The line's text itself looks like a reference. Put in for "[.Rem]", it must stay "[Num]" and
    // not turn into 15: text already put in is not searched again, or a value that names itself
    // would never come to an end.
    addLine(doc, 501, 4, QStringLiteral("[Num]"));
    TpdBalanceSettingNew *t = addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[.Psum]"), true);
    t->SetInfo(QStringLiteral("[.Rem]"));
    t->Save();
    post(doc);
    ASSERT_EQ(entries(doc).size(), 1);
    EXPECT_TRUE(entries(doc).first().startsWith(QStringLiteral("4|12.8|3.2|[Num]|")));

    std::unique_ptr<TpdWireDocDetailList> values(new TpdWireDocDetailList(session));
    values->SetPDClass(&TpdWireDocDetail::staticMetaObject);
    auto *num = static_cast<TpdWireDocDetail *>(values->AddNew());
    num->SetNamePd(QStringLiteral("Num"));
    num->SetFValue(QStringLiteral("15"));
    TExportProcess engine;
    const struct
    {
        const char *text;
        const char *expected;
    } cases[] = {
        {"a]b[c", "a]b[c"}, {"[Num]]x[", "15]x["}, {"[Num", "[Num"}, {"[a[b]", "0"},
        {"[Num][.Num]", "1515"}, {"[]", "0"}, {"", ""},
    };
    // The same list serves as document values and line values, so "[Num][.Num]" gives 15 twice. A
    // reference runs from "[" to the next "]": "[a[b]" is one unknown name "a[b" and gives "0", as
    // the empty name in "[]" does. Brackets without a partner stay as they are.
    for (const auto &c : cases)
        EXPECT_EQ(engine.Substitute(QString::fromLatin1(c.text), values.get(), values.get()),
                  QString::fromLatin1(c.expected)) << c.text;
}

TEST_F(ExportProcessTest, ACancelFromTheProgressEndsThePostingAndHidesTheWaitWindow)
{
    const TObjectID doc = addDoc(10);
    addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    TSDIBSession *second = newSession(QStringLiteral("SECOND"));
    SetSecondSession(second);
    QStringList calls;
    session->OnProgress = [&](QObject *, const QString &text, bool &cancel, int percent, int position) {
        calls << QStringLiteral("%1 %2 %3").arg(text).arg(percent).arg(position);
        // Cancel is asked for only when the call carries a text. The closing call comes with an
        // empty one, so calls ends up with exactly two items: the start of the posting and the end
        // that follows the cancel.
        if (!text.isEmpty())
            cancel = true;
    };
    EXPECT_THROW(post(doc), TIgnorExportException);
    EXPECT_FALSE(WaitFormShown());
    EXPECT_EQ(calls, (QStringList {QStringLiteral("Формирование проводок по документу 0 0"), QStringLiteral(" 0 0")}));
    // The test never sets this handler itself, yet the second session must still have one after
    // the cancelled posting.
    EXPECT_TRUE(bool(second->OnProgress));
    EXPECT_TRUE(entries(doc).isEmpty());
    EXPECT_EQ(status(doc), 2);
}

TEST_F(ExportProcessTest, ALineFilterKeepsTheGroupsItSelectsAndAStatementIsRefused)
{
    const TObjectID doc = addDoc(0);
    addLine(doc, 501, 10, QStringLiteral("a"));
    addLine(doc, 502, 7);
    TpdBalanceSettingNew *t = addTemplate(addOperation(), QStringLiteral("62.2"), QStringLiteral("90.1"), QStringLiteral("[.Psum]"), true);
    t->Setad1(QStringLiteral("[.ServiceId]"));
    // The condition runs over the stored value rows and matches just the ServiceId row of the
    // first group. The whole group is kept all the same, as its sum comes from another row, Psum.
    // The group of 502 has item 122 and drops out.
    t->SetFilterSql(QStringLiteral("name_pd = 'ServiceId' and wire_nsi_id = 121"));
    t->Save();
    post(doc);
    ASSERT_EQ(entries(doc).size(), 1);
    EXPECT_TRUE(entries(doc).first().startsWith(QStringLiteral("10|32|3.2||121|")));

    // The filter has to be a single bare condition. A ";" could begin a second statement, and a
    // comment mark could hide whatever SQL comes after the condition.
    for (const char *filter : {"1=1; delete from wire", "1=1 -- x", "1=1 /* x */"}) {
        dropOperations();
        const TObjectID other = addDoc(0);
        addLine(other, 501, 10);
        // Makes sure the table holds an entry unrelated to the document being posted, so a "delete
        // from wire" that got through would lower the count taken on the next step.
        addEntry(QDate(2024, 3, 10), 201, 202, 5);
        const int before = wireCount();
        TpdBalanceSettingNew *bad = addTemplate(addOperation(), QStringLiteral("62.2"), QStringLiteral("90.1"), QStringLiteral("[.Psum]"), true);
        bad->SetFilterSql(QString::fromLatin1(filter));
        bad->Save();
        try {
            post(other);
            ADD_FAILURE() << filter;
        } catch (const EFWError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Условие отбора строк шаблона проводки"))) << filter;
        }
        EXPECT_EQ(wireCount(), before) << filter;
    }
}

// A row id means something only together with its table: 502 is found in SERVICE but not in ORG.
// The case of the table's name does not matter. Whatever is not found, such as row "0" or the
// value "C", gives an empty id and no exception.
TEST_F(ExportProcessTest, AnalyticItemsAreFoundByRowIdOrByValueOfTheirTable)
{
    TExportProcess engine;
    EXPECT_EQ(engine.FindAnalyticById(session, QStringLiteral("501"), QStringLiteral("service")), id(ServiceA));
    EXPECT_EQ(engine.FindAnalyticById(session, QStringLiteral("502"), QStringLiteral("SERVICE")), id(ServiceB));
    EXPECT_EQ(engine.FindAnalyticById(session, QStringLiteral("502"), QStringLiteral("ORG")), TObjectID());
    EXPECT_EQ(engine.FindAnalyticById(session, QStringLiteral("0"), QStringLiteral("SERVICE")), TObjectID());
    EXPECT_EQ(engine.FindAnalyticByValue(session, QStringLiteral("B"), QStringLiteral("Service")), id(ServiceB));
    EXPECT_EQ(engine.FindAnalyticByValue(session, QString(), QStringLiteral("SERVICE")), TObjectID());
    EXPECT_EQ(engine.FindAnalyticByValue(session, QStringLiteral("C"), QStringLiteral("SERVICE")), TObjectID());
}

// The form has a point, no exponent and no minus on zero. 1e20 is written out in full, 1.5e-7
// becomes "0.00000015", and 0.1 + 0.2 loses the tail that a full 17 digits would show.
TEST_F(ExportProcessTest, NumbersAreWrittenInOneShortForm)
{
    const struct
    {
        double value;
        const char *text;
    } cases[] = {{0.1 + 0.2, "0.3"}, {1234.5, "1234.5"}, {-5, "-5"}, {0, "0"}, {-0.0, "0"},
                 {1e20, "100000000000000000000"}, {1.5e-7, "0.00000015"}, {45361, "45361"}};
    for (const auto &c : cases)
        EXPECT_EQ(TExportProcess::NumberText(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(ExportProcessTest, AClassNameNoRegisteredClassBearsStoresNothing)
{
    const TObjectID doc = addDoc(10);
    TExportProcess engine;
    try {
        // The class is looked up by its name before anything is written, so an unknown name leaves
        // no values behind for the document.
        engine.StoreFieldValues(session, QStringLiteral("TpdNoSuchDoc"), id(Process), doc);
        ADD_FAILURE() << "stored";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Не найден класс документа TpdNoSuchDoc"));
    }
    EXPECT_TRUE(stored(doc).isEmpty());
}

TEST_F(ExportProcessTest, ALineFieldThatCannotBeSummedStopsThePostingWithAWarning)
{
    // Two lines of service 501 fall into one group, so each of their fields has to be merged, and
    // Fixed cannot be. The template's formula is the constant 1, which keeps it independent of
    // fields this description does not name.
    writeFieldFile(R"(<?xml version="1.0" encoding="UTF-8"?><root><wire><doc/><lines>
<field NamePD="ServiceId" IsObject="true" TableName="SERVICE" PropType="TObjectID"/>
<field NamePD="Fixed" IsObject="false" TableName="" PropType="Double"/>
</lines></wire></root>)");
    const TObjectID doc = addDoc(10);
    addLine(doc, 501, 1);
    addLine(doc, 501, 2);
    addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("1"));
    EXPECT_THROW(post(doc), EAbort);
    EXPECT_EQ(messages, QStringList {QStringLiteral("Нет группировки по полю Fixed")});
    EXPECT_TRUE(stored(doc).isEmpty());
    // Lines of different services are not merged: nothing to sum. The file names no document
    // field, so the entry takes the posted document's id, no currency and no rate.
    const TObjectID other = addDoc(10);
    addLine(other, 501, 1);
    addLine(other, 502, 2);
    post(other);
    EXPECT_EQ(entries(other), (QStringList {QStringLiteral("1|0|0|||")}));
}

TEST_F(ExportProcessTest, TheStoredValuesOfADocumentAndProcessAreDeletedAlone)
{
    const TObjectID doc = addDoc(100.5);
    const TObjectID other = addDoc(20);
    addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    post(doc);
    post(other);
    // A value of the document under another process stays too.
    exec(QStringLiteral("insert into flow_process_in (id, kod, name, pd_class) values (7202, 'ENG2', 'Другой', 'TpdEngineTestDoc');\n"
                        "insert into wire_doc_detail (wire_doc_detail_id, doc_in_id, name_pd, fvalue, flow_process_in_id) "
                        "values (-5, %1, 'Num', '15', 7202)")
             .arg(doc.toInt()));
    // Values and parameter names are matched by position, so the document and the process must
    // stand in the same order in both lists. After the delete the document keeps only the row of
    // process 7202, and the other document keeps its four.
    OpenSQLFile(session, &TpdWireDocDetail::staticMetaObject, nullptr,
                QVariantList {QVariant::fromValue(doc), QVariant::fromValue(id(Process))},
                QStringList {QStringLiteral("DocInId"), QStringLiteral("FlowProcID")}, QStringLiteral("DeleteByDocInId"));
    EXPECT_EQ(stored(doc), QStringList {QStringLiteral("Num=15")});
    EXPECT_EQ(stored(other).size(), 4);
}

TEST_F(ExportProcessTest, TheDemoInvoiceIsPostedAsTheDemoShowsIt)
{
    // The demo's accounts are found by their codes, which the fixture's accounts also bear.
    exec(QStringLiteral("delete from fin_balance_article where balance_article_id in (301, 302)"));
    QFile demo(zelmar::testing::sourceDir() + QStringLiteral("/entries/engine/schema/demo.ib.sql"));
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    // The statements after the opening comment, without the last ";".
    QString script = QString::fromUtf8(demo.readAll());
    script = script.mid(script.indexOf(QStringLiteral("*/")) + 2).trimmed();
    script.chop(1);
    exec(script);
    const QString entrySql = QStringLiteral("select dat, debet_id, credit_id, currency_id, kurs, psum_cur, psum_nde, overview, "
                                            "doc_line_in_id, flow_process_in_id from wire where doc_in_id = -951801");
    const QString valueSql = QStringLiteral("select doc_line_in_id, name_pd, fvalue, flow_process_in_id from wire_doc_detail "
                                            "where doc_in_id = -951801 order by wire_doc_detail_id desc");
    const QStringList shownEntries = query(entrySql);
    const QStringList shownValues = query(valueSql);
    // These rows are the expected result, so they must exist: with none, the comparisons below
    // would hold for a posting that wrote nothing.
    ASSERT_EQ(shownEntries.size(), 1);
    ASSERT_EQ(shownValues.size(), 5);
    // The demo's document comes already posted, and the engine refuses such a document. Its entry
    // and values are removed and its status is set back to 2 so that the engine can write them
    // anew.
    exec(QStringLiteral("delete from wire where doc_in_id = -951801;\n"
                        "delete from wire_doc_detail where doc_in_id = -951801;\n"
                        "update fin_ent_accounts_doc set status = 2 where fin_ent_accounts_doc_id = -951801"));
    SetReportsFolder(session, zelmar::testing::sourceDir() + QStringLiteral("/entries/engine/reports/"));
    TExportProcess engine;
    // The values must be stored first, since ExportByStoredValues works from them. The process is
    // given here, while the empty operation id in the next call leaves the choice of operations
    // open.
    engine.StoreFieldValues(session, QStringLiteral("TpdFinEntAccountsDoc"), id(-951301), id(-951801));
    engine.ExportByStoredValues(session, QStringLiteral("TpdFinEntAccountsDoc"), TObjectID(), id(-951801));
    EXPECT_EQ(query(entrySql), shownEntries);
    // The demo's ids count down, the engine's up.
    QStringList posted = query(valueSql);
    std::reverse(posted.begin(), posted.end());
    EXPECT_EQ(posted, shownValues);
    EXPECT_EQ(value(QStringLiteral("select status from fin_ent_accounts_doc where fin_ent_accounts_doc_id = -951801")).toInt(), 6);
}

} // namespace
