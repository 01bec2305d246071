// The currency book and the daily and monthly rates from a fake rates service on 127.0.0.1, on
// a real Firebird database.
#include "web_fixture.h"

#include <flow/exchange/flow_web_xml.h>
#include <flow/scheduled/flow_currency_import.h>

#include <core/sql/sd_kinds.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>

#include <QSqlQuery>
#include <QUrlQuery>

#include <functional>

using namespace zelmar::testing;

namespace {

// Runs the currency imports against a local HTTP server and checks the stored rates, the saved
// last-import dates, the requests sent and the notices shown. The server's handler builds replies
// from fields of the fixture, so a test changes what the service answers by replacing a field,
// even between two runs. Settings are committed before a run, and results are read back through a
// separate connection, so only committed data counts. The formatting and parsing helpers are
// tested first, without a database.
const QDate Target(2026, 12, 14);

// Adds three known currencies and the rates service to the web fixture. Expected rows come from
// dayRates() and stored ones from rates(), and both must keep the same order and text format.
class RatesTest : public WebRoutinesTest
{
protected:
    void SetUp() override
    {
        WebRoutinesTest::SetUp();
        // The koef of 100 for JPY reappears as the scale in the expected rates, while USD and EUR
        // have 1. PLN, RUB and XYZ are left out on purpose: tests rely on their being unknown.
        run({QStringLiteral("insert into currency (currency_id, kod, name, koef) values (8101, 'USD', 'Доллар США', 1)"),
            QStringLiteral("insert into currency (currency_id, kod, name, koef) values (8102, 'EUR', 'Евро', 1)"),
            QStringLiteral("insert into currency (currency_id, kod, name, koef) values (8103, 'JPY', 'Иена', 100)")});
        // The default reply carries the requested date in place of {DATE}, so one data file serves
        // any day. A test can assign another function to return a spoilt document.
        document = [](const QString &date, bool monthly) {
            return dataFile(monthly ? QStringLiteral("rates_monthly.xml") : QStringLiteral("rates_daily.xml"))
                .replace("{DATE}", date.toUtf8());
        };
        // Reads document and currencyList through this at each request, so the handler need not be
        // set again when a test replaces them.
        http.setHandler([this](const FakeHttpRequest &r) {
            FakeHttpReply reply;
            // For "/rates?ondate=12/11/2026" this gives the date 12/11/2026 and no period, hence
            // the daily document; "&period=1" selects the monthly one. Other paths fall through to
            // 404.
            const QUrlQuery query(QUrl(QString::fromUtf8(r.target)).query());
            if (r.target.startsWith("/currencies")) {
                reply.body = currencyList;
            } else if (r.target.startsWith("/rates")) {
                reply.body = document(query.queryItemValue(QStringLiteral("ondate")),
                    query.queryItemValue(QStringLiteral("period")) == QLatin1String("1"));
            } else {
                reply.status = 404;
                reply.reason = "Not Found";
            }
            return reply;
        });
        // May follow setHandler(), because the handler reads the field only when a request comes
        // in.
        currencyList = dataFile(QStringLiteral("currencies.xml"));
    }
    void setting(const QString &key, const QString &value)
    {
        SetConstValue(second, key, value);
        // Committed at once, so the value is visible outside the second session before the import
        // starts.
        second->Commit();
    }
    QString storedSetting(const QString &key)
    {
        return scalar(QStringLiteral("select fvalue from constants where kod = '") + key + QLatin1Char('\'')).toString();
    }
    // The committed rates as "code|date|rate|scale|rate-type number|rate-type id".
    QStringList rates()
    {
        QStringList out;
        // A connection of its own does not see what an import left uncommitted, so an empty result
        // also proves a rollback.
        QSqlDatabase db = s_db->connect(database());
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("select c.kod, k.dat, k.kurs, k.koef, k.kurs_type_kod, k.kurs_type_id "
                                          "from currency_kurs k join currency c on c.currency_id = k.currency_id "
                                          "order by k.dat, c.kod")));
        while (q.next())
            out << QStringList {q.value(0).toString(), q.value(1).toDate().toString(QStringLiteral("yyyy-MM-dd")),
                       QString::number(q.value(2).toDouble(), 'g', 10), q.value(3).toString(), q.value(4).toString(),
                       q.value(5).toString()}
                       .join(QLatin1Char('|'));
        return out;
    }
    // Lists the codes as EUR, JPY, USD, because rates() sorts by code within a day. For 14
    // December 2026 the first line is "EUR|2026-12-14|3.4567|1|1|1": rate, scale, then the two
    // rate-type fields.
    static QStringList dayRates(const QDate &day, const QString &usd = QStringLiteral("2.9512"),
        const QString &eur = QStringLiteral("3.4567"), const QString &jpy = QStringLiteral("1.9034"),
        const QString &type = QStringLiteral("1|1"))
    {
        const QString d = day.toString(QStringLiteral("yyyy-MM-dd"));
        return {QStringLiteral("EUR|") + d + u'|' + eur + QStringLiteral("|1|") + type,
            QStringLiteral("JPY|") + d + u'|' + jpy + QStringLiteral("|100|") + type,
            QStringLiteral("USD|") + d + u'|' + usd + QStringLiteral("|1|") + type};
    }
    // Kept in order of arrival and with the query, so a comparison checks the number of requests,
    // their order and their dates at once.
    QList<QByteArray> targets() const
    {
        QList<QByteArray> out;
        for (const FakeHttpRequest &r : http.requests)
            out << r.target;
        return out;
    }
    QString ratesUrl() const { return http.url(QStringLiteral("/rates")); }

    std::function<QByteArray(const QString &date, bool monthly)> document;
    QByteArray currencyList;
};

// Both formatters get the separator as an argument, and the expected results hold whatever the
// system locale is.
TEST(ServiceFormats, DatesAndNumbersWithoutTheLocale)
{
    const QDate d(2026, 3, 7);
    EXPECT_EQ(FormatServiceDate(d, QStringLiteral("mm/dd/yyyy"), QStringLiteral("/")), QStringLiteral("03/07/2026"));
    EXPECT_EQ(FormatServiceDate(d, QStringLiteral("d.m.yy"), QStringLiteral("/")), QStringLiteral("7.3.26"));
    // The slash in a format stands for the separator, so "-" turns dd/mm/yyyy into 07-03-2026. The
    // dots of the format above are plain characters and stay as they are.
    EXPECT_EQ(FormatServiceDate(d, QStringLiteral("dd/mm/yyyy"), QStringLiteral("-")), QStringLiteral("07-03-2026"));
    const struct
    {
        // A failed parse is expected as an invalid QDate. "14/12/2026" fails under m/d/y because
        // there is no month 14, and "12/14" because the year is missing. The two-digit year 26 is
        // read as 2026.
        const char *text, *format, *separator;
        QDate date;
    } parsed[] = {{"12/14/2026", "m/d/y", "/", QDate(2026, 12, 14)}, {"3/7/26", "m/d/y", "/", d},
        {"07.03.2026", "dd.mm.yyyy", ".", d}, {"14/12/2026", "m/d/y", "/", QDate()}, {"12/14", "m/d/y", "/", QDate()},
        {"", "m/d/y", "/", QDate()}, {"a/b/c", "m/d/y", "/", QDate()}};
    for (const auto &p : parsed)
        EXPECT_EQ(ParseServiceDate(QString::fromLatin1(p.text), QString::fromLatin1(p.format),
                      QString::fromLatin1(p.separator)),
            p.date)
            << p.text;
    const struct
    {
        // Point and comma both work as the decimal sign and spaces are dropped, so " 1 234,5 "
        // gives 1234.5. A second point makes the text invalid.
        const char *text;
        bool ok;
        double value;
    } numbers[] = {{"2.9512", true, 2.9512}, {"3,4567", true, 3.4567}, {" 1 234,5 ", true, 1234.5}, {"", false, 0},
        {"abc", false, 0}, {"1.2.3", false, 0}};
    for (const auto &n : numbers) {
        double v = -1;
        EXPECT_EQ(ParseServiceNumber(QString::fromLatin1(n.text), v), n.ok) << n.text;
        // The value is compared only for accepted texts; what a refused text leaves in v is not
        // checked.
        if (n.ok) {
            EXPECT_DOUBLE_EQ(v, n.value) << n.text;
        }
    }
}

TEST_F(RatesTest, DailyRunRequestsEachDayFromTheLastImportOnce)
{
    // The stored day itself is requested again: from 11 to 14 December makes four requests, not
    // three.
    setting(QStringLiteral("SPRSTD_CURRENCY_KURS_LAST_DAT"), QStringLiteral("11.12.2026"));
    EXPECT_TRUE(ImportDailyRates(ratesUrl(), TObjectID(), TDateTime::fromDate(Target)));
    EXPECT_EQ(targets(), (QList<QByteArray> {"/rates?ondate=12/11/2026", "/rates?ondate=12/12/2026",
                             "/rates?ondate=12/13/2026", "/rates?ondate=12/14/2026"}));
    QStringList expected;
    // Counts down from three days back to zero, so the expected rows run from the oldest day to
    // the newest, as rates() sorts them.
    for (int i = 3; i >= 0; --i)
        expected << dayRates(Target.addDays(-i));
    // The unknown XYZ adds nothing and is no error.
    EXPECT_EQ(rates(), expected);
    EXPECT_EQ(storedSetting(QStringLiteral("SPRSTD_CURRENCY_KURS_LAST_DAT")), QStringLiteral("14.12.2026"));
    EXPECT_TRUE(balloons.isEmpty()); // no recipient
    // The progress text shows the rate with a comma, as the service writes it, while the stored
    // value is the number 3.4567.
    EXPECT_TRUE(progress.contains(QStringLiteral("Импорт курсов валют на 12/13/2026. EUR Курс 3,4567|25|1")));
    EXPECT_EQ(progress.last(), QStringLiteral("|0|0"));
    EXPECT_EQ(waits, (QStringList {QStringLiteral("Подождите идет выполнение операции"), QStringLiteral("hide")}));

    // The second run asks for the last day again and adds nothing.
    http.requests.clear();
    // The first run saved 14 December as the last import, so only that day is requested. Unchanged
    // rows show that rates already stored are not added twice.
    EXPECT_TRUE(ImportDailyRates(ratesUrl(), TObjectID(), TDateTime::fromDate(Target)));
    EXPECT_EQ(targets(), (QList<QByteArray> {"/rates?ondate=12/14/2026"}));
    EXPECT_EQ(rates(), expected);
}

TEST_F(RatesTest, EveryValueIsStoredAsTheServiceGivesIt)
{
    const TObjectID recipient = addUser(QStringLiteral("RATES"))->GetID();
    // Commits the new user, so that other sessions can find the recipient.
    session->Commit();
    // The two settings end up in the last two fields of each row: KursKod 3 as kurs_type_kod and
    // KursType 7 as kurs_type_id, hence "3|7".
    setting(QStringLiteral("KursKod"), QStringLiteral("3"));
    setting(QStringLiteral("KursType"), QStringLiteral("7"));
    EXPECT_TRUE(ImportDailyRates(ratesUrl(), recipient, TDateTime::fromDate(Target)));
    EXPECT_EQ(rates(), dayRates(Target, QStringLiteral("2.9512"), QStringLiteral("3.4567"), QStringLiteral("1.9034"),
                           QStringLiteral("3|7")));
    // With a recipient the success is a balloon; no user message.
    EXPECT_EQ(balloons, (QList<QStringList> {{QStringLiteral("Импорт ежедневных курсов валют"),
                            QStringLiteral("Курсы на дату 12/14/2026 успешно загружены."), QStringLiteral("1")}}));
    EXPECT_TRUE(messagesOf(recipient).isEmpty());
}

// Each case imports a good 13 December and then a spoilt 14 December. No rate may remain, not even
// from the good day, and the last-import date must not move.
TEST_F(RatesTest, BadDocumentsRollTheWholeRunBack)
{
    const TObjectID recipient = addUser(QStringLiteral("RATES"))->GetID();
    session->Commit();
    const QByteArray daily = dataFile(QStringLiteral("rates_daily.xml"));
    // The error is the start of the expected message. The last two cases give only "Ошибка",
    // because the rest of the text comes from the XML parser.
    const struct
    {
        const char *name;
        QString error;
    } cases[] = {
        {"no currencies", QStringLiteral("Курсы на дату 12/14/2026 не найдены")},
        {"empty rate", QStringLiteral("Неверный курс валюты EUR на дату 12/14/2026: \"\"")},
        {"rate no number", QStringLiteral("Неверный курс валюты EUR на дату 12/14/2026: \"3,4x\"")},
        {"truncated", QStringLiteral("Ошибка")},
        {"other encoding", QStringLiteral("Ошибка")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the messages of the previous case, so that exactly one message can be expected
        // below.
        run({QStringLiteral("delete from zelmar_message_recipient"), QStringLiteral("delete from zelmar_message")});
        setting(QStringLiteral("SPRSTD_CURRENCY_KURS_LAST_DAT"), QStringLiteral("13.12.2026"));
        // As a QByteArray the name is compared by content; comparing the char pointers would
        // compare addresses. It is captured by value because the function is called later, from
        // the handler.
        const QByteArray name(c.name);
        // The first day of the run is good, the second is spoilt.
        document = [&daily, name](const QString &date, bool) {
            QByteArray doc = daily;
            doc.replace("{DATE}", date.toUtf8());
            // Days other than the target get the intact document, so the run has already processed
            // good rates when it fails.
            if (date != QLatin1String("12/14/2026"))
                return doc;
            if (name == "no currencies")
                return QByteArray("<?xml version=\"1.0\" encoding=\"utf-8\"?><DailyExRates Date=\"12/14/2026\">"
                                  "</DailyExRates>");
            if (name == "empty rate")
                return doc.replace("3,4567", "");
            if (name == "rate no number")
                return doc.replace("3,4567", "3,4x");
            // Cuts before the first closing Currency tag, which leaves the XML elements open.
            if (name == "truncated")
                return doc.left(doc.indexOf("</Currency>"));
            // Declared UTF-8, written in windows-1251.
            return doc.replace(QStringLiteral("Евро").toUtf8(), QByteArray("\xc5\xe2\xf0\xee"));
        };
        EXPECT_FALSE(ImportDailyRates(ratesUrl(), recipient, TDateTime::fromDate(Target)));
        EXPECT_TRUE(rates().isEmpty());
        EXPECT_EQ(storedSetting(QStringLiteral("SPRSTD_CURRENCY_KURS_LAST_DAT")), QStringLiteral("13.12.2026"));
        const QStringList messages = messagesOf(recipient);
        // Stops here when the count is wrong, because first() needs a message to exist.
        ASSERT_EQ(messages.size(), 1);
        const QString prefix = QStringLiteral("Импорт ежедневных курсов валют|Ошибка импорта курсов валют. ");
        EXPECT_TRUE(messages.first().startsWith(prefix + c.error)) << messages.first().toStdString();
        EXPECT_TRUE(messages.first().endsWith(QStringLiteral("|1")));
        if (c.error == QStringLiteral("Ошибка")) {
            // "Ошибка" and the closing "|1" take 8 characters after the prefix, so more than 12
            // means at least 5 further characters of explanation.
            EXPECT_GT(messages.first().size(), prefix.size() + 12); // the parser's reason follows
        }
    }
}

TEST_F(RatesTest, NothingIsAskedWithoutAddressOrBeforeTheLastImport)
{
    // An empty address is refused with false by the daily, the monthly and the currency list
    // import alike.
    EXPECT_FALSE(ImportDailyRates(QString(), TObjectID(), TDateTime::fromDate(Target)));
    EXPECT_FALSE(RunCurrencyRatesImportMonthly(QString(), QString(), QString(), TObjectID(), TObjectID(), 0));
    EXPECT_FALSE(RunCurrencyImport(QString(), QString(), QString(), TObjectID(), TObjectID(), 0));
    // A user without a work date has the target date 0, before the stored last import.
    webUser(false);
    setting(QStringLiteral("SPRSTD_CURRENCY_KURS_LAST_DAT"), QStringLiteral("11.12.2026"));
    EXPECT_FALSE(RunCurrencyRatesImportDailyWorkDat(ratesUrl(), QString(), QString(), TObjectID(), TObjectID(), 0));
    // Checked before the next call, which does send a request.
    EXPECT_TRUE(http.requests.isEmpty());
    // A page that cannot be loaded is false without any notice.
    const TObjectID recipient = addUser(QStringLiteral("RATES"))->GetID();
    session->Commit();
    // The stored date of 11 December lies before the target, so this time the page is requested
    // and the handler answers 404. Even with a recipient given, neither a message nor a balloon is
    // expected.
    EXPECT_FALSE(ImportDailyRates(http.url(QStringLiteral("/missing")), recipient, TDateTime::fromDate(Target)));
    EXPECT_TRUE(messagesOf(recipient).isEmpty());
    EXPECT_TRUE(balloons.isEmpty());
}

TEST_F(RatesTest, MonthlyRunAsksForTheFirstDayOfEachMonth)
{
    const QDate today = QDate::currentDate();
    const QDate thisMonth(today.year(), today.month(), 1);
    const QDate lastMonth = thisMonth.addMonths(-1);
    // Sets the 17th of last month as the last import. The run has to go back to the first of that
    // month: in December, a stored 17 November gives requests for 11/01 and 12/01.
    setting(QStringLiteral("SPRSTD_CURRENCY_KURS_MONTHLY_LAST_DAT"), lastMonth.addDays(16).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_TRUE(RunCurrencyRatesImportMonthly(ratesUrl(), QString(), QString(), TObjectID(), TObjectID(), 0));
    const auto target = [](const QDate &d) -> QByteArray {
        return QByteArray("/rates?ondate=") + d.toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + "&period=1";
    };
    EXPECT_EQ(targets(), (QList<QByteArray> {target(lastMonth), target(thisMonth)}));
    // The monthly figures differ from the daily defaults of dayRates(), so a run that used the
    // daily document would fail here.
    const QString usd = QStringLiteral("2.9444"), eur = QStringLiteral("3.4001"), jpy = QStringLiteral("1.8999");
    EXPECT_EQ(rates(), dayRates(lastMonth, usd, eur, jpy) + dayRates(thisMonth, usd, eur, jpy));
    // The saved date is the first of the current month, not the day of the run.
    EXPECT_EQ(storedSetting(QStringLiteral("SPRSTD_CURRENCY_KURS_MONTHLY_LAST_DAT")),
        thisMonth.toString(QStringLiteral("dd.MM.yyyy")));
}

// EUR, JPY and USD exist already and must keep their names, their koef and a kod_digital of 0. PLN
// and RUB are new and take their values from the list, such as 985 and 10 for PLN.
TEST_F(RatesTest, CurrencyListAddsOnlyUnknownCodes)
{
    const TObjectID recipient = addUser(QStringLiteral("RATES"))->GetID();
    session->Commit();
    EXPECT_TRUE(RunCurrencyImport(http.url(QStringLiteral("/currencies")), QString(), QString(), recipient, TObjectID(), 0));
    QStringList stored;
    QSqlDatabase db = s_db->connect(database());
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec(QStringLiteral("select kod, kod_digital, koef, name from currency order by kod")));
    while (q.next())
        stored << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString() + u'|'
                + q.value(3).toString();
    EXPECT_EQ(stored, (QStringList {QStringLiteral("EUR|0|1|Евро"), QStringLiteral("JPY|0|100|Иена"),
                          QStringLiteral("PLN|985|10|Злотых"), QStringLiteral("RUB|643|100|Российских рублей"),
                          QStringLiteral("USD|0|1|Доллар США")}));
    EXPECT_EQ(balloons, (QList<QStringList> {{QStringLiteral("Загрузка справочника валют"),
                            QStringLiteral("Справочник валют успешно загружен."), QStringLiteral("1")}}));

    // A well-formed list without currencies counts as a failure. It is reported as a user message,
    // whereas the success above was a balloon.
    currencyList = "<?xml version=\"1.0\"?><DailyExRates Date=\"12/14/2026\"></DailyExRates>";
    EXPECT_FALSE(RunCurrencyImport(http.url(QStringLiteral("/currencies")), QString(), QString(), recipient, TObjectID(), 0));
    EXPECT_EQ(messagesOf(recipient), (QStringList {QStringLiteral(
                                         "Загрузка справочника валют|Ошибка загрузки справочника валют. Коды валют не найдены|1")}));
}

} // namespace
