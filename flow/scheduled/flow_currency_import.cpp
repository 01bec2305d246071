// Currency book and rates from the National Bank's rates service.
#include "flow_currency_import.h"

#include "flow_update_procs.h"
#include "../exchange/flow_std_procs.h"
#include "../exchange/flow_web_xml.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/system/sys_common.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_kurs.h>

#include <QList>
#include <QStringList>

#include <memory>

namespace {

// Fetches XML from a rates service and stores new currencies and exchange rates. The daily and
// monthly routines read their settings, build one request per day or month since the last import,
// and hand the list to a shared runner, which stores the rates and moves the last-import date. The
// currency book has its own routine, and rates are stored only for currencies already in that
// book. The work goes through the routines' second session, while progress is shown through the
// main one.
QString settingOr(TDMSession *session, const char *key, const char *fallback)
{
    const QString value = GetUserOrGlobalConstValue(session, QString::fromLatin1(key));
    return value.isEmpty() ? QString::fromLatin1(fallback) : value;
}

// Text that is missing or not a whole number gives the fallback; a stored "0" is a number and
// stays 0.
int intSettingOr(TDMSession *session, const char *key, int fallback)
{
    bool ok = false;
    const int value = GetUserOrGlobalConstValue(session, QString::fromLatin1(key)).trimmed().toInt(&ok);
    return ok ? value : fallback;
}

// What the rates routines read of the settings.
struct TRatesSettings
{
    int kursKod = 1;
    // Also part of the key by which an already stored rate is found, so changing the setting makes
    // the same dates count as not yet imported.
    TObjectID kursType;
    // Joined between the service address and the date text, so it must carry its own "?" and "=".
    QString tagOnDate;
    QString tagRoot;
    QString tagRate;
    QString tagScale;
    QString separator;
    // Reads the Date attribute of the answer, while longDateFormat below writes the date into the
    // request; the two may differ, but share one separator.
    QString dateFormat;
    QString longDateFormat;
};

TRatesSettings readRatesSettings(TDMSession *session, bool monthly)
{
    TRatesSettings s;
    s.kursKod = intSettingOr(session, "KursKod", 1);
    s.kursType = TObjectID::fromInt(intSettingOr(session, "KursType", 1));
    s.tagOnDate = settingOr(session, "SPRSTD_CURRENCY_KURS_TAG_ON_DATE", "?ondate=");
    // Only the root path depends on the kind of run; the other settings serve both.
    s.tagRoot = monthly ? settingOr(session, "SPRSTD_CURRENCY_KURS_MONTHLY_TAG_ROOT", "/MonthlyExRates")
                        : settingOr(session, "SPRSTD_CURRENCY_KURS_TAG_ROOT", "/DailyExRates");
    s.tagRate = settingOr(session, "SPRSTD_CURRENCY_KURS_TAG_RATE", "Rate");
    s.tagScale = settingOr(session, "SPRSTD_CURRENCY_KURS_TAG_SCALE", "Scale");
    // Cut to one character because the date parser splits at a single character.
    s.separator = settingOr(session, "SPRSTD_CURRENCY_KURS_DATE_SEPARATOR", "/").left(1);
    s.dateFormat = settingOr(session, "SPRSTD_CURRENCY_KURS_DATE_FORMAT", "m/d/y");
    s.longDateFormat = settingOr(session, "SPRSTD_CURRENCY_KURS_LONG_DATE_FORMAT", "mm/dd/yyyy");
    return s;
}

// What one run has done so far.
struct TRatesProgress
{
    // Set once a rate has really been saved. The two dates below move on for each element read,
    // even when all its rates were already stored.
    bool imported = false;
    QDate lastDate;
    QString lastDateText;
};

// Loads the rates document of one request and stores the rates it brings; false when the
// document could not be loaded at all.
bool importRatesDocument(TDMSession *session, const TRatesSettings &s, const QString &request,
    const QString &requestDateText, TRoutineProgressFrame &frame, TRatesProgress &progress)
{
    const TWebReply reply = WebGet(request);
    if (!reply.Ok())
        return false;
    // The nodes used below belong to this document, so it has to outlive the loops.
    const XmlDocumentPtr doc = XmlLoadReply(reply.Body);
    for (xmlNodePtr element : XmlSelectNodes(doc.get(), s.tagRoot)) {
        const QString dateText = XmlGetAttribute(element, QStringLiteral("Date"));
        const QDate date = ParseServiceDate(dateText, s.dateFormat, s.separator);
        // A date that does not fit the format ends the whole run, since rates filed under a
        // guessed date could not be told from right ones.
        if (!date.isValid())
            throw EFWError(QStringLiteral("Неверная дата курсов \"") + dateText + u'"');
        const QList<xmlNodePtr> currencies = XmlChildElements(element);
        // An element without currencies is an error, not an empty day. The message names the date
        // asked for, which may differ from the one in the answer.
        if (currencies.isEmpty())
            throw EFWError(QStringLiteral("Курсы на дату ") + requestDateText + QStringLiteral(" не найдены"));
        const TDateTime dat = TDateTime::fromDate(date);
        for (int i = 0; i < currencies.size(); ++i) {
            xmlNodePtr item = currencies.at(i);
            const QString code = XmlGetChildText(item, QStringLiteral("CharCode"));
            std::unique_ptr<TpdCurrency> currency(TpdCurrency::CreateByKod(session, code));
            // A currency missing from the book is passed over, not added; RunCurrencyImport is
            // what adds currencies.
            if (!currency->HasID())
                continue;
            std::unique_ptr<TpdCurrencyKursList> existing(
                TpdCurrencyKursList::CreateByTypeOnDate(session, dat, currency->GetID(), s.kursType));
            // A rate already stored for this date, currency and type is never overwritten. This
            // lets a run ask again for the last imported day without making duplicates.
            if (existing->Count() > 0)
                continue;
            const QString rateText = XmlGetChildText(item, s.tagRate);
            // The percentage is the position within this element: item 5 of 20 shows 25. The call
            // throws when the user cancels, which here happens before the new rate is built.
            frame.Report(QStringLiteral("Импорт курсов валют на ") + dateText + QStringLiteral(". ") + code
                    + QStringLiteral(" Курс ") + rateText,
                qRound(i * 100.0 / currencies.size()), i);
            // A rate 0 would make every cross rate against the currency 0 for good.
            double rate = 0;
            // A missing or unreadable rate stops the run, so it is not saved as the 0 set above.
            if (!ParseServiceNumber(rateText, rate))
                throw EFWError(QStringLiteral("Неверный курс валюты ") + code + QStringLiteral(" на дату ") + dateText
                    + QStringLiteral(": \"") + rateText + u'"');
            std::unique_ptr<TpdCurrencyKurs> kurs(new TpdCurrencyKurs(session));
            // Filled as the service gives it: no rate type is looked up from the number.
            kurs->Importing = true;
            // The currency's id comes from the book entry found by the code, not from the answer.
            kurs->SetCurrencyID(currency->GetID());
            kurs->SetKursTypeKod(s.kursKod);
            kurs->SetKursTypeID(s.kursType);
            kurs->SetDat(dat);
            kurs->SetKurs(rate);
            kurs->SetKoef(int(XmlGetChildInt64(item, s.tagScale)));
            // The flag covers the setters only; Save runs with it off.
            kurs->Importing = false;
            kurs->Save();
            progress.imported = true;
        }
        // Set after the element's last currency, so the final element in document order decides
        // the date, even if an earlier one was later in time.
        progress.lastDate = date;
        progress.lastDateText = dateText;
    }
    return true;
}

// Rolls the run back and tells the recipient; the message is kept.
int ratesFailed(TDMSession *session, const std::exception &e, TObjectID userId, const QString &title,
    const QString &prefix, TDateTime messageDate)
{
    // The rollback comes first so that it drops only the failed run. Whatever the message writes
    // through this session comes after it and is kept by the commit below.
    session->Rollback();
    if (!userId.isNull())
        SendUserMessage(title, prefix + RoutineErrorText(e), 1, messageDate, userId);
    session->Commit();
    // The callers return this value as their own result, so a failed run answers 0.
    return false;
}

// Turns 17 March into 1 March, so dates of monthly rates can be compared and stepped month by
// month.
QDate firstOfMonth(const QDate &date)
{
    return QDate(date.year(), date.month(), 1);
}

// One request of a run: its address and the date text it asks for.
struct TRatesRequest
{
    QString url;
    // Used for the message when the answer holds no rates; the address already contains the same
    // text.
    QString dateText;
};

// Runs the requests in order and stores their rates; on success the date of the last element
// (the first of its month for monthly rates) becomes the last import, the recipient hears of
// it and the run is committed. Any error rolls the run back and is told to the recipient.
int runRatesImport(TDMSession *session, const TRatesSettings &s, const QList<TRatesRequest> &requests,
    TObjectID userId, const QString &lastKey, bool monthly, TDateTime errorDate)
{
    const QString title = monthly ? QStringLiteral("Импорт ежемесячных курсов валют")
                                  : QStringLiteral("Импорт ежедневных курсов валют");
    // Stands outside the try, so the wait form and the muted progress handler last through the
    // error handling too and are put back on each way out.
    TRoutineProgressFrame frame;
    TRatesProgress progress;
    try {
        for (const TRatesRequest &request : requests)
            if (!importRatesDocument(session, s, request.url, request.dateText, frame, progress))
                return false;
        // The last-import date moves only if something was saved. When all rates were already
        // there it stays, and the next run asks for the same days again. The test for a value
        // above 0 keeps an empty or zero date out of the setting.
        if (progress.imported && progress.lastDate.isValid() && TDateTime::fromDate(progress.lastDate).value > 0) {
            // A monthly run stores the first of the month, the same form in which the next run
            // starts.
            const QDate last = monthly ? firstOfMonth(progress.lastDate) : progress.lastDate;
            SetConstValue(session, lastKey, ConstDateText(TDateTime::fromDate(last)));
        }
        if (progress.imported && !userId.isNull())
            ShowTrayHint(title,
                QStringLiteral("Курсы на дату ") + progress.lastDateText + QStringLiteral(" успешно загружены."),
                TBalloonIcon::Info);
        // Saved rates and the new last-import date are committed together, so the date cannot run
        // ahead of the rates.
        session->Commit();
        return true;
    } catch (const std::exception &e) {
        return ratesFailed(session, e, userId, title, QStringLiteral("Ошибка импорта курсов валют. "), errorDate);
    }
}

} // namespace

// Keeps the main session's progress handler for Report and takes the second session's handler away
// while the frame lives, so the work there does not report over the routine's own texts.
TRoutineProgressFrame::TRoutineProgressFrame()
{
    ShowWaitForm();
    m_second = SecondSession();
    if (TDMSession *main = MainSession())
        m_main = main->OnProgress;
    if (m_second) {
        m_secondOwn = m_second->OnProgress;
        m_second->OnProgress = nullptr;
    }
}

// Gives the second session its handler back, clears the main display with an empty text and zeros,
// then hides the wait form. The cancel answer is ignored, as there is nothing left to stop. An
// exception leaving a destructor would end the program, hence the catch around the handler.
TRoutineProgressFrame::~TRoutineProgressFrame()
{
    if (m_second)
        m_second->OnProgress = m_secondOwn;
    if (m_main) {
        try {
            bool cancel = false;
            m_main(nullptr, QString(), cancel, 0, 0);
        } catch (...) {
            // Clearing the display must not end the way out.
        }
    }
    HideWaitForm();
}

void TRoutineProgressFrame::Report(const QString &text, int percent, int count)
{
    // Without a main session or handler nothing is shown, and the run cannot be cancelled this
    // way.
    if (!m_main)
        return;
    bool cancel = false;
    m_main(nullptr, text, cancel, percent, count);
    // Cancelling is an exception, so it leaves the nested import loops at once.
    if (cancel)
        throw TIgnorExportException();
}

// Walks the format in runs of the same letter, in either case. With "/" as separator, 5 March 2024
// in "mm/dd/yyyy" gives "03/05/2024", and "m/d/y" gives "3/5/24".
QString FormatServiceDate(const QDate &date, const QString &format, const QString &separator)
{
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i).toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format.at(i + run).toLower() == c)
            ++run;
        if (c == u'd') {
            out += run >= 2 ? QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')) : QString::number(date.day());
        } else if (c == u'm') {
            out += run >= 2 ? QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'))
                            : QString::number(date.month());
        } else if (c == u'y') {
            // Three or more letters write the year with four digits; one or two write the last
            // two, so 2007 becomes "07".
            out += run >= 3 ? QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'))
                            : QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
        } else if (c == u'/') {
            // A slash in the format stands for the configured separator, of which only the first
            // character counts; an empty separator removes the slash.
            out += separator.left(1).repeated(run);
        } else {
            // Other characters are copied from the format itself, so their letter case is kept.
            out += format.mid(i, run);
        }
        i += run;
    }
    return out;
}

QDate ParseServiceDate(const QString &text, const QString &format, const QString &separator)
{
    // Only the order of the first d, m and y matters here, not how often each is repeated. "m/d/y"
    // gives "mdy", so "03/05/2024" reads as 5 March 2024.
    QString order;
    for (const QChar ch : format) {
        const QChar c = ch.toLower();
        if ((c == u'd' || c == u'm' || c == u'y') && !order.contains(c))
            order += c;
    }
    const QChar sep = separator.isEmpty() ? QLatin1Char('/') : separator.at(0);
    const QStringList parts = text.trimmed().split(sep);
    // Each of the three letters and exactly three parts are needed; an invalid date tells the
    // caller that the text does not fit.
    if (order.size() != 3 || parts.size() != 3)
        return QDate();
    int day = 0;
    int month = 0;
    int year = 0;
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        const QString part = parts.at(i).trimmed();
        const int v = part.toInt(&ok);
        if (!ok || part.isEmpty() || v < 0)
            return QDate();
        // A year of one or two digits gets its century here: 49 becomes 2049 and 50 becomes 1950.
        // The length of the text decides, so "0050" stays the year 50.
        if (order.at(i) == u'd')
            day = v;
        else if (order.at(i) == u'm')
            month = v;
        else
            year = part.size() <= 2 ? (v < 50 ? 2000 + v : 1900 + v) : v;
    }
    // Impossible values such as month 13 give an invalid QDate, which the caller tests for.
    return QDate(year, month, day);
}

// Takes plain and non-breaking spaces as digit grouping and a comma as the decimal sign, so "1
// 234,56" gives 1234.56. A text with both signs, such as "1.234,56", ends up with two points and
// fails.
bool ParseServiceNumber(const QString &text, double &value)
{
    QString t = text;
    t.remove(QLatin1Char(' '));
    t.remove(QChar(0xA0));
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    // Returns before value is touched; a failed conversion below sets it to 0 instead, so callers
    // must go by the result.
    if (t.isEmpty())
        return false;
    bool ok = false;
    value = t.toDouble(&ok);
    return ok;
}

int ImportDailyRates(const QString &url, TObjectID userId, TDateTime targetDate)
{
    if (url.isEmpty())
        return false;
    TDMSession *session = RoutineSecondSession();
    const TRatesSettings s = readRatesSettings(session, false);
    const QString lastKey = QStringLiteral("SPRSTD_CURRENCY_KURS_LAST_DAT");
    const QDate target = targetDate.toDate();
    // The target date is passed along as the default for a setting that holds no date, which makes
    // a first run ask for the target day alone.
    const QDate last = ConstTextToDate(GetConstValue(session, lastKey), TDateTime::fromDate(target)).toDate();
    // A target before the last import asks for nothing, so going back to an earlier date does not
    // move the setting backwards.
    if (target < last)
        return false;
    QList<TRatesRequest> requests;
    // Both ends are included: a last import on 1 March and a target of 3 March give three
    // requests. The first day is asked again on purpose of completeness, and its stored rates are
    // skipped.
    for (QDate day = last; day <= target; day = day.addDays(1)) {
        const QString dateText = FormatServiceDate(day, s.longDateFormat, s.separator);
        requests << TRatesRequest {url + s.tagOnDate + dateText, dateText};
    }
    return runRatesImport(session, s, requests, userId, lastKey, false, TDateTime::fromDate(target));
}

int RunCurrencyRatesImportDailyWorkDat(const QString &url, const QString &, const QString &, TObjectID userId,
    TObjectID, int)
{
    // Tested here as well, so that without an address the session is not asked for its working
    // date.
    if (url.isEmpty())
        return false;
    return ImportDailyRates(url, userId, GetDateWork(RoutineSecondSession()));
}

int RunCurrencyRatesImportDailySystemDat(const QString &url, const QString &, const QString &, TObjectID userId,
    TObjectID, int)
{
    // The computer's current date is the target; an empty address is turned away inside the call.
    return ImportDailyRates(url, userId, TDateTime::fromDate(QDate::currentDate()));
}

int RunCurrencyRatesImportMonthly(const QString &url, const QString &, const QString &, TObjectID userId, TObjectID,
    int)
{
    if (url.isEmpty())
        return false;
    TDMSession *session = RoutineSecondSession();
    const TRatesSettings s = readRatesSettings(session, true);
    const QString lastKey = QStringLiteral("SPRSTD_CURRENCY_KURS_MONTHLY_LAST_DAT");
    const QDate today = QDate::currentDate();
    // Brought to the first of the month even if the setting holds another day, since adding months
    // to the 31st would drift to shorter months' last days.
    const QDate start =
        firstOfMonth(ConstTextToDate(GetConstValue(session, lastKey), TDateTime::fromDate(today)).toDate());
    QList<TRatesRequest> requests;
    // The current month is included: a start of 1 January and a today of 10 March give requests
    // for January, February and March.
    for (QDate month = start; month <= firstOfMonth(today); month = month.addMonths(1)) {
        const QString dateText = FormatServiceDate(month, s.longDateFormat, s.separator);
        requests << TRatesRequest {url + s.tagOnDate + dateText + QStringLiteral("&period=1"), dateText};
    }
    return runRatesImport(session, s, requests, userId, lastKey, true, TDateTime::fromDate(today));
}

int RunCurrencyImport(const QString &url, const QString &, const QString &, TObjectID userId, TObjectID, int)
{
    if (url.isEmpty())
        return false;
    TDMSession *session = RoutineSecondSession();
    const QString title = QStringLiteral("Загрузка справочника валют");
    TRoutineProgressFrame frame;
    // The address is used as it stands, with no date added to it.
    const TWebReply reply = WebGet(url);
    if (!reply.Ok())
        return false;
    try {
        const XmlDocumentPtr doc = XmlLoadReply(reply.Body);
        bool added = false;
        // The root path is fixed here, while the rates routines take theirs from the settings.
        for (xmlNodePtr element : XmlSelectNodes(doc.get(), QStringLiteral("/DailyExRates"))) {
            const QList<xmlNodePtr> items = XmlChildElements(element);
            if (items.isEmpty())
                throw EFWError(QStringLiteral("Коды валют не найдены"));
            for (xmlNodePtr item : items) {
                const QString code = XmlGetChildText(item, QStringLiteral("CharCode"));
                std::unique_ptr<TpdCurrency> known(TpdCurrency::CreateByKod(session, code));
                // Known currencies are left as they are: a changed name or scale in the answer
                // does not reach the book.
                if (known->HasID())
                    continue;
                std::unique_ptr<TpdCurrency> currency(new TpdCurrency(session));
                currency->SetKod(code);
                // Read as a decimal number, so "036" becomes 36; text that is not a number gives
                // 0.
                currency->SetKodDigital(XmlGetChildText(item, QStringLiteral("NumCode")).trimmed().toInt());
                currency->SetKoef(int(XmlGetChildInt64(item, QStringLiteral("Scale"))));
                currency->SetName(XmlGetChildText(item, QStringLiteral("Name")));
                currency->Save();
                added = true;
            }
        }
        // The hint appears only if a currency was added and a recipient is given; a run that finds
        // nothing new still commits and answers true.
        if (added && !userId.isNull())
            ShowTrayHint(title, QStringLiteral("Справочник валют успешно загружен."), TBalloonIcon::Info);
        session->Commit();
        return true;
    } catch (const std::exception &e) {
        // One bad item undoes all currencies added in this run. The message carries the present
        // moment, where the rates routines pass the date of their target day.
        return ratesFailed(session, e, userId, title, QStringLiteral("Ошибка загрузки справочника валют. "),
            TDateTime::now());
    }
}
