// The reader base on Firebird: ticket dates, the ticket file's lines, and the lookups of the
// books' records a ticket names (found, added, asked through the reader's function or chosen
// in the books), and the registration that hands them to the ticket sale model.
#include "importers_fixture.h"

#include <sales/importers/sales_importers.h>
#include <sales/importers/ticket_blank.h>
#include <sales/model/scs_settings.h>
#include <sales/model/scs_ticket_lookups.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>

#include <QDate>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <sys/file.h>

using namespace zelmar::testing;

namespace ticket_blank_test {

// The fixture adds nothing to ImportersTest. It gives the database cases below a suite of their
// own, while the date and file cases use plain TEST because they need no session.
class TicketBlank : public ImportersTest
{
};

// Turns a thrown EFWError into its message, so an error can be compared like any other value. An
// empty result means that no such error was thrown; an exception of another type passes through
// and fails the test.
QString errorOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

// Writes a null date as "0", which lets one string column in the case table cover both a real date
// and no date at all.
QString dateText(TDateTime d)
{
    return d.isNull() ? QStringLiteral("0") : d.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

TEST(TicketDate, readsDayMonthAndYearOrGivesNothing)
{
    // The year is taken at run time because a code without a readable year, such as "05MAR" or
    // "05MARXX", is expected to land in the current one.
    const QString thisYear = QString::number(QDate::currentDate().year());
    // This bound lies after both 5 March and 29 February 2024, so either code has to move to 2025.
    // The first becomes 05.03.2025, the second has no such day there and gives nothing.
    const TDateTime march10 = TDateTime::fromDate(QDate(2024, 3, 10));
    const struct
    {
        const char *text;
        // The earliest date allowed; a null value sets no bound. The bound is inclusive: "05MAR24"
        // with 05.03.2024 stays in 2024, and with 10.03.2024 it moves on a year.
        TDateTime notBefore;
        QString expected;
    } cases[] = {
        {"05MAR24", {}, QStringLiteral("05.03.2024")},
        {"05MAR24", march10, QStringLiteral("05.03.2025")},
        {"05MAR24", TDateTime::fromDate(QDate(2024, 3, 5)), QStringLiteral("05.03.2024")},
        {"05MAR5", {}, QStringLiteral("05.03.2005")},
        {"29FEB24", {}, QStringLiteral("29.02.2024")},
        {"05MAR", {}, QStringLiteral("05.03.") + thisYear},
        {"05MARXX", {}, QStringLiteral("05.03.") + thisYear},
        // a leap day moved into a year without one is no date
        {"29FEB24", march10, QStringLiteral("0")},
        {"29FEB23", {}, QStringLiteral("0")},
        {"5MAR", {}, QStringLiteral("0")},
        {"05XXX", {}, QStringLiteral("0")},
        {"05mar24", {}, QStringLiteral("0")},
        {"31FEB", {}, QStringLiteral("0")},
        {"", {}, QStringLiteral("0")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dateText(StrToTicketDate(QString::fromLatin1(c.text), c.notBefore)), c.expected)
            << c.text << " not before " << dateText(c.notBefore).toStdString();
}

TEST(TicketFile, readsTheLinesOfEitherEncodingAndRefusesBusyOrLargeFiles)
{
    QTemporaryDir dir;
    // The QFile is local to the lambda, so its destructor flushes and closes the file before the
    // caller loads it. What comes back is the full path inside the temporary directory, which is
    // removed with its files at the end of the test.
    const auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // "Москва" in windows-1251, lines ending in CR LF, LF and CR
    const QString ansi = write(QStringLiteral("oadp.001"), QByteArray("AIR-BLK207\r\n\xCC\xEE\xF1\xEA\xE2\xE0\nT-K555\rEND\r\n"));
    // One object serves several loads, so the exact comparison after the second load also shows
    // that Lines is replaced and not appended to.
    TTicketBlank blank;
    blank.LoadTicketFile(ansi);
    // Four entries are expected from the mixed endings: CR LF counts as one break, a lone CR also
    // breaks a line, and the break at the end of the file adds no empty entry.
    EXPECT_EQ(blank.Lines, (QStringList {"AIR-BLK207", QStringLiteral("Москва"), "T-K555", "END"}));
    // The search matches part of a line and returns the index of that line: "K555" lies inside
    // "T-K555", the third entry, hence 2.
    EXPECT_EQ(blank.IndexOfText(QStringLiteral("K555")), 2);
    EXPECT_EQ(blank.IndexOfText(QStringLiteral("ква")), 1);
    // Matching is case-sensitive: the file holds "END", so "end" gives -1, the answer for text
    // that is not there.
    EXPECT_EQ(blank.IndexOfText(QStringLiteral("end")), -1);
    // UTF-8 after a byte-order mark
    const QString utf8 = write(QStringLiteral("oadp.002"), QByteArray("\xEF\xBB\xBF") + QStringLiteral("Минск\n").toUtf8());
    blank.LoadTicketFile(utf8);
    // The three bytes of the mark must not show up in the first line, and the text after them is
    // read as UTF-8 instead of windows-1251.
    EXPECT_EQ(blank.Lines, QStringList {QStringLiteral("Минск")});
    // larger than allowed
    EXPECT_EQ(errorOf([&] { blank.LoadTicketFile(ansi, 10); }).left(5), QStringLiteral("Файл "));
    // held locked by another writer
    QFile holder(ansi);
    ASSERT_TRUE(holder.open(QIODevice::ReadWrite));
    // An flock lock belongs to the open file, not to the process, so the reader's own open of the
    // same path conflicts with it even inside this test. LOCK_NB makes a failed lock return at
    // once instead of hanging, and ASSERT stops here because the next check means nothing without
    // the lock.
    ASSERT_EQ(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(errorOf([&] { blank.LoadTicketFile(ansi); }).endsWith(QStringLiteral("файл занят")));
}

// The size limit of a ticket file: the setting in megabytes, 16 MB when unset.
TEST_F(TicketBlank, theLargestTicketFileIsASetting)
{
    EXPECT_EQ(TTicketBlank::MaxFileBytes(session), 16 * 1024 * 1024);
    // The setting is stored as text and may hold a fraction: 0.5 of 1048576 bytes is 524288, which
    // is 512 * 1024.
    ScsWriteText(session, {"SCS_TICKET_FILE_MAX_MB", ScsScope::Global}, QStringLiteral("0.5"));
    EXPECT_EQ(TTicketBlank::MaxFileBytes(session), 512 * 1024);
}

// What a lookup case answers: a stored row's id, or the row its query finds.
constexpr qint64 Added = -1;

// One row of the lookup table below. Rows are filled by position, so a field inserted or moved
// here shifts the values of the existing rows; the defaults let a short row stop after the columns
// it needs.
struct LookupCase
{
    const char *name;
    // The lookup with its code already bound. The loop supplies just the session and the not-found
    // function, so lookups with different parameters run through the same checks.
    std::function<TObjectID(TDMSession *, const TTicketNotFoundFunc &)> find;
    qint64 expected = 0;
    // The answer of the not-found function (-1: no function) and the id it leaves.
    int answer = -1;
    // Zero means that the function leaves the id as it received it; another value is written into
    // it before the answer is returned.
    qint64 leftId = 0;
    // What the function was asked ("text/book"), what the choosers were asked, balloons shown.
    QStringList notFound {};
    // An entry joins its parts with bars: the book, the field the answer is given in, the prompt,
    // the text searched for and a condition. The last two may be empty, as in "11013|ID|...||".
    QStringList choosers {};
    QStringList shownBalloons {};
    QString failure {};
    // The query of the row an added case stores.
    const char *stored = nullptr;
    // Answers prepared for the chooser, read in the field it asks for: a code for "Cod", an id for
    // "ID". An empty list plays a user who picks nothing.
    QList<QVariant> chooserAnswers {};
    // Expected state of the flag that the pay type lookup sets. In this table it is true in the
    // rows that end in a failure text and false where a record was found or picked.
    bool chosenFlag = false;
};

TEST_F(TicketBlank, findsAddsAsksOrRefusesEachCode)
{
    using S = TDMSession *;
    using F = const TTicketNotFoundFunc &;
    const auto currency = [](const char *code) {
        return [code](S s, F f) { return TTicketBlank::FindCurrencyId(s, QString::fromUtf8(code), f); };
    };
    // With add set, a missing tax type is stored without asking and a balloon reports it;
    // otherwise the not-found function decides.
    const auto tax = [](const char *code, bool add) {
        return [code, add](S s, F f) { return TTicketBlank::FindTypeTaxId(s, QString::fromUtf8(code), add, f); };
    };
    const auto airport = [](const char *code) {
        return [code](S s, F f) { return TTicketBlank::FindAirportIdByCode(s, QString::fromUtf8(code), f); };
    };
    // Shared by the pay type lambdas through a reference, so it must outlive the case table and be
    // reset before each row.
    bool chosen = false;
    // FindScsTypePayId takes no not-found function, so that parameter is left unnamed and unused.
    // A missing or ambiguous code goes to the chooser instead, unless silent is set.
    const auto payType = [&chosen](const char *code, bool silent = false) {
        return [code, silent, &chosen](S s, F) { return TTicketBlank::FindScsTypePayId(s, QString::fromUtf8(code), chosen, silent); };
    };
    const QString payNotFound = QStringLiteral("Тип платежа QQ не найден. Выберите в справочнике");
    const QString payChoose = QStringLiteral("\r\nНеобходимо выбрать из справочника тип платежа");
    // The function's answer selects the outcome: 3 stores a new record, 2 takes the id it left, 0
    // and 1 refuse. An empty code gives 0 without asking, even with answer 3 ready. Pay types try
    // the exact code first, then codes containing the text; "_" and "%" must match literally
    // there, because as SQL LIKE wildcards "V_A" or "5%" would hit other codes.
    const QList<LookupCase> cases {
        {"currency found, case ignored", currency("usd"), Usd},
        {"currency of an empty code", currency(""), 0, 3},
        {"currency added on answer 3", currency("GBP"), Added, 3, 0, {"Валюта GBP не найдена/6009"}, {}, {}, {},
         "select currency_id from currency where kod = 'GBP' and name = 'GBP'"},
        {"currency refused", currency("GBP"), 0, 1, 0, {"Валюта GBP не найдена/6009"}},
        {"currency chosen by the function", currency("GBP"), Eur, 2, Eur, {"Валюта GBP не найдена/6009"}},
        {"currency with no function", currency("GBP"), 0},
        {"tax type found", tax("YQ", false), 9801, 3},
        {"tax type added silently", tax("ZZ", true), Added, 0, 0, {}, {}, {"Загрузка билета|Добавлен тип таксы ZZ"}, {},
         "select id from scs_type_tax where short_name = 'ZZ' and kod = 'ZZ' and analitic = '1'"},
        {"tax type added on answer 3", tax("ZZ", false), Added, 3, 0, {"Тип такс ZZ не найден/6036"}, {}, {}, {},
         "select id from scs_type_tax where short_name = 'ZZ'"},
        {"tax type refused", tax("ZZ", false), 0, 0, 0, {"Тип такс ZZ не найден/6036"}},
        {"tax type of an empty code: nothing added", tax("", true), 0, 3},
        {"tax type chosen by the function", tax("ZZ", false), 9802, 2, 9802, {"Тип такс ZZ не найден/6036"}},
        {"airport found by its IATA code", airport("MSQ"), Msq},
        {"airport found by its Russian code", airport("ШРМ"), Svo},
        {"airport added on answer 3", airport("KRK"), Added, 3, 0, {"Аэропорт KRK не найден/6029"}, {}, {}, {},
         "select airport_id from airport where code_sim = 'KRK' and name_lat = 'KRK'"},
        {"a long airport code added as its Latin name only", airport("KRAKOW"), Added, 3, 0,
         {"Аэропорт KRAKOW не найден/6029"}, {}, {}, {},
         "select airport_id from airport where name_lat = 'KRAKOW' and code_sim is null"},
        {"airport refused", airport("KRK"), 0, 0, 0, {"Аэропорт KRK не найден/6029"}},
        {"airport of an empty code", airport(""), 0, 3},
        {"pay type of the exact code", payType("ca"), PayCash},
        {"pay type of the one code holding it", payType("VI"), PayCard},
        {"an underscore stands for itself", payType("V_A"), 9885},
        {"a per cent sign stands for itself", payType("5%"), 0, -1, 0, {},
         {"11013|Cod|Тип платежа 5% не найден. Выберите в справочнике|5%|"}, {}, payChoose, nullptr, {}, true},
        {"none holds it: a code chosen in the book", payType("QQ"), PayCard, -1, 0, {},
         {"11013|Cod|" + payNotFound + "|QQ|"}, {}, {}, nullptr, {QStringLiteral("ccvi")}},
        {"none holds it, none chosen", payType("QQ"), 0, -1, 0, {}, {"11013|Cod|" + payNotFound + "|QQ|"}, {}, payChoose,
         nullptr, {}, true},
        {"none holds it, a code that is none", payType("QQ"), 0, -1, 0, {}, {"11013|Cod|" + payNotFound + "|QQ|"}, {},
         payChoose, nullptr, {QStringLiteral("XX")}, true},
        {"none holds it, silent: no chooser", payType("QQ", true), 0, -1, 0, {}, {}, {}, payChoose, nullptr,
         {QStringLiteral("CCVI")}, true},
        {"several hold it: one chosen by id", payType("NV"), PayCash, -1, 0, {},
         {"11013|ID|Найдено 2 типов платежей с кодом NV выберите правильный||"}, {}, {}, nullptr, {QStringLiteral("9974")}},
        {"several hold it, none chosen", payType("nv"), 0, -1, 0, {},
         {"11013|ID|Найдено 2 типов платежей с кодом nv выберите правильный||"}, {},
         QStringLiteral("\r\nНеобходимо выбрать из справочника типов платежа"), nullptr, {}, true},
    };
    for (const LookupCase &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList notFound;
        // asked and balloons collect what is shown during a lookup, so they are emptied for each
        // row; otherwise an earlier row's prompts would be compared with this row's.
        asked.clear();
        balloons.clear();
        answers = c.chooserAnswers;
        chosen = false;
        // A negative answer passes an empty function object, the case of a caller that cannot ask.
        // The other rows pass one that records its question as "text/book", such as "Валюта GBP не
        // найдена/6009".
        const TTicketNotFoundFunc function =
            c.answer < 0 ? TTicketNotFoundFunc() : TTicketNotFoundFunc([&](const QString &text, int book, TObjectID &id) {
                notFound << text + u'/' + QString::number(book);
                if (c.leftId)
                    id = TObjectID::fromInt(c.leftId);
                return c.answer;
            });
        // Declared outside the lambda so that it can be checked after a failure too: if the lookup
        // does not return, it keeps its default, which reads as 0.
        TObjectID found;
        EXPECT_EQ(failure([&] { found = c.find(session, function); }), c.failure);
        // The id of a new record is not known beforehand, so it is queried after the call and
        // before the rollback, while the row still exists.
        const qint64 expected = c.stored ? value(QString::fromUtf8(c.stored)).toLongLong() : c.expected;
        // Without this check a lookup that stored nothing would pass, since a missing row and an
        // empty id both read as 0.
        if (c.stored) {
            EXPECT_GT(expected, 0);
        }
        EXPECT_EQ(found.toInt(), expected);
        EXPECT_EQ(notFound, c.notFound);
        EXPECT_EQ(asked, c.choosers);
        EXPECT_EQ(balloons, c.shownBalloons);
        EXPECT_EQ(chosen, c.chosenFlag);
        // Removes the row this case may have stored. The order of cases relies on it: GBP is added
        // in one row and must be missing again in the next, where it is refused.
        session->Rollback();
    }
    // nothing refused or unasked was stored
    EXPECT_EQ(value(QStringLiteral("select count(*) from currency")).toInt(), 2);
    // These totals are the rows the fixture starts with, so adding an airport or a currency there
    // means changing them here.
    EXPECT_EQ(value(QStringLiteral("select count(*) from airport")).toInt(), 5);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_type_tax where short_name = 'ZZ'")).toInt(), 0);
}

TEST_F(TicketBlank, serviceClassesAreFoundChosenOrAdded)
{
    const struct
    {
        const char *what, *code;
        int answer;
        // The id left by the function counts only with answer 2. The refused row also leaves 9961,
        // yet its result must be empty.
        qint64 leftId;
        const char *expected;
        int asked;
    } cases[] = {
        {"found", "Y", 0, 0, "Y", 0},
        {"empty", "", 3, 0, "", 0},
        {"chosen", "W", 2, 9961, "Y", 1},
        {"added", "W", 3, 0, "W", 1},
        {"refused", "W", 1, 9961, "", 1},
    };
    for (const auto &c : cases) {
        int calls = 0;
        // Starts with a leftover value to show that the result is overwritten in each outcome,
        // including the empty code and the refusal.
        QString result = QStringLiteral("stale");
        TTicketBlank::FindClassCode(session, QString::fromLatin1(c.code),
                                    [&](const QString &text, int book, TObjectID &id) {
                                        ++calls;
                                        EXPECT_EQ(text, QStringLiteral("Класс W не найден"));
                                        EXPECT_EQ(book, 6027);
                                        id = TObjectID::fromInt(c.leftId);
                                        return c.answer;
                                    },
                                    result);
        EXPECT_EQ(result, QString::fromLatin1(c.expected)) << c.what;
        EXPECT_EQ(calls, c.asked) << c.what;
        const int stored = value(QStringLiteral("select count(*) from scs_class where code_sim = 'W'")).toInt();
        // The label is compared by its text and decides the expected count, so renaming "added" in
        // the table breaks this check. It runs before the rollback, which would remove the new
        // class.
        EXPECT_EQ(stored, QLatin1String(c.what) == QLatin1String("added") ? 1 : 0) << c.what;
        session->Rollback();
    }
}

// A carrier no organisation has becomes one: its code, the first group of "CreateParent" (the
// airline groups first) and the setting's group, the "KOD" value; the second time it is found.
TEST_F(TicketBlank, aMissingCarrierBecomesAnOrganisationOnce)
{
    // Names group 9963 for new carriers; the organisation must be linked to it in addition to
    // group 9964.
    ScsWriteText(session, {"SCS_ORG_AVIA_GROUP", ScsScope::Global}, QStringLiteral("9963"));
    QString result;
    // No function is passed, and the carrier is still added: unlike a currency or an airport, a
    // missing carrier is stored without asking.
    TTicketBlank::FindCarrierCode(session, QStringLiteral("7R"), nullptr, result);
    EXPECT_EQ(result, QStringLiteral("7R"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from org where name = '7R' and kod = '7R' and condition_id = 9962")).toInt(), 1);
    const QString org = value(QStringLiteral("select org_id from org where name = '7R'")).toString();
    // The inner query sorts by id, so the list shows the order in which the links were made: 9964
    // first, then the setting's 9963.
    EXPECT_EQ(value(QStringLiteral("select list(tree_id) from (select tree_id from org_tree_ref where org_id = ") + org
                    + QStringLiteral(" order by id)"))
                  .toString(),
              QStringLiteral("9964,9963"));
    EXPECT_EQ(value(QStringLiteral("select fvalue from org_params_values where org_params_id = 9965 and org_id = ") + org).toString(),
              QStringLiteral("7R"));
    EXPECT_EQ(balloons, QStringList {QStringLiteral("Загрузка билета|Добавлен перевозчик 7R")});
    // found now: nothing more is added
    balloons.clear();
    TTicketBlank::FindCarrierCode(session, QStringLiteral("7R"), nullptr, result);
    EXPECT_EQ(result, QStringLiteral("7R"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from org")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from org_tree_ref")).toInt(), 2);
    EXPECT_TRUE(balloons.isEmpty());
    // result still holds "7R" from the call before, so an empty answer proves that an empty code
    // clears it.
    TTicketBlank::FindCarrierCode(session, QString(), nullptr, result);
    EXPECT_TRUE(result.isEmpty());
}

TEST_F(TicketBlank, airportsAreFoundByNameOrChosen)
{
    // The part shared by two prompts. When several airports bear exactly this name, a condition
    // with their ids is appended to limit the book; when the text is merely contained in names, as
    // with "МИН", the condition stays empty.
    const QString several = QStringLiteral("6029|ID|Найдено 2 аэропорта(ов) MINSK выберите правильный||");
    const QString failureText = QStringLiteral("\r\nНеобходимо выбрать из справочника аэропорт");
    const struct
    {
        const char *what;
        QString name;
        // A silent call must not open the chooser. Its row has the answer 9945 ready, yet nothing
        // is asked, no airport is returned and the failure text appears.
        bool silent;
        QList<QVariant> answers;
        qint64 expected;
        QStringList asked;
        QString failure;
    } cases[] = {
        {"two blanks read as one", QStringLiteral("MINSK  NATIONAL"), false, {}, Msq, {}, {}},
        {"by the name", QStringLiteral("Пулково"), false, {}, Led, {}, {}},
        {"the one name holding it", QStringLiteral("ШЕРЕМЕТ"), false, {}, Svo, {}, {}},
        {"two of the name: chosen", QStringLiteral("MINSK"), false, {QStringLiteral("9945")}, MinskUs,
         {several + QStringLiteral(" airport_id in (9944,9945)")}, {}},
        {"two of the name, none chosen", QStringLiteral("MINSK"), false, {}, 0,
         {several + QStringLiteral(" airport_id in (9944,9945)")}, failureText},
        {"two of the name, silent", QStringLiteral("MINSK"), true, {QStringLiteral("9945")}, 0, {}, failureText},
        {"several holding it: chosen", QStringLiteral("МИН"), false, {QStringLiteral("9944")}, MinskBy,
         {QStringLiteral("6029|ID|Найдено 3 аэропорта(ов) МИН выберите правильный||")}, {}},
        {"none: chosen by name", QStringLiteral("KRAKOW"), false, {QStringLiteral("Пулково")}, Led,
         {QStringLiteral("6029|Name|Аэропорт KRAKOW не найден выберите в справочнике|KRAKOW|")}, {}},
        {"none, none chosen", QStringLiteral("KRAKOW"), false, {}, 0,
         {QStringLiteral("6029|Name|Аэропорт KRAKOW не найден выберите в справочнике|KRAKOW|")}, failureText},
        {"empty", QString(), false, {}, 0, {}, {}},
    };
    for (const auto &c : cases) {
        asked.clear();
        answers = c.answers;
        bool chosen = false;
        TObjectID found;
        EXPECT_EQ(failure([&] { found = TTicketBlank::FindAirportIdByName(session, c.name, chosen, c.silent); }), c.failure)
            << c.what;
        EXPECT_EQ(found.toInt(), c.expected) << c.what;
        EXPECT_EQ(asked, c.asked) << c.what;
        // The flag goes with the failure: it is true when a choice was needed and not made, and
        // false after a successful pick or for an empty name.
        EXPECT_EQ(chosen, !c.failure.isEmpty()) << c.what;
    }
}

TEST_F(TicketBlank, registrationFillsTheSaleModelsLookupTable)
{
    // The table is shared by the whole process, so a copy is kept and put back at the end. EXPECT
    // checks do not leave the test, so a failed one still reaches that last line.
    const TScsTicketLookups kept = ScsTicketLookups();
    // Cleared first, so that the calls below can succeed only through what the registration puts
    // in. Registering twice must leave the table just as usable.
    ScsTicketLookups() = TScsTicketLookups();
    RegisterSalesImportersClasses();
    RegisterSalesImportersClasses();
    // the sale model's calls reach the lookups, its choice function answering for the reader's
    QStringList askedChoice;
    // The sale model's function receives only a text and a book and has no id to fill. It can ask
    // for a new record with 3, but cannot hand over a chosen one.
    const TScsChooseFunction add = [&](const QString &text, int book) {
        askedChoice << text + u'/' + QString::number(book);
        return 3;
    };
    EXPECT_EQ(ScsFindCurrencyByCode(session, QStringLiteral("USD"), {}).toInt(), Usd);
    EXPECT_GT(ScsFindCurrencyByCode(session, QStringLiteral("GBP"), add).toInt(), 0);
    EXPECT_EQ(ScsFindTypeTaxByCode(session, QStringLiteral("YQ"), false, {}).toInt(), 9801);
    EXPECT_EQ(ScsFindAirportByCode(session, QStringLiteral("MSQ"), {}).toInt(), Msq);
    EXPECT_EQ(ScsFindAirportByCode(session, QStringLiteral("KRK"), {}).toInt(), 0);
    EXPECT_EQ(ScsFindTypePayByCode(session, QStringLiteral("CA")).toInt(), PayCash);
    // Only the GBP call was given a function and missed its record, so exactly one question is
    // expected; USD was found and KRK had nobody to ask.
    EXPECT_EQ(askedChoice, QStringList {QStringLiteral("Валюта GBP не найдена/6009")});
    ScsTicketLookups() = kept;
}

} // namespace ticket_blank_test
