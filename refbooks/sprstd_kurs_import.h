// Rates from bank files and from the rates converter: the text reader of both layouts and the
// one step that matches the currencies, asks, and stores the rates in one transaction.
#pragma once

#include <core/base/fw_types.h>

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class TDMSession;

// The two layouts: currencies named by code ("Октябрьская БПСБ", the daily converter text)
// or by name ("Октябрьская БПСБМ", the monthly converter text).
enum class TKursLayout { ByCode = 0, ByName = 1 };

// Where the currency lines end: at the first line empty after trimming, or (the daily
// converter text) at the first line shorter than 7 characters after trimming.
enum class TKursDataEnd { EmptyLine, ShortLine };

// One currency line of a rates text, as it stands there.
struct TKursTextLine
{
    QString Name;
    QString Kod; // the code layout only
    double Rate = 0;
};

// Bank files and the converter's console text are OEM (code page 866).
QString Cp866ToText(const QByteArray &bytes);
// Characters outside the code page become "?".
QByteArray TextToCp866(const QString &text);
// The converter's standard output, read by the console's character set: code page 866 or
// windows-1251 where the locale names one, UTF-8 otherwise.
QString DecodeConsoleText(const QByteArray &bytes);
QString DecodeConsoleText(const QByteArray &bytes, const QByteArray &codeset);

// The lines of a rates text, each TAB read as two blanks.
QStringList KursTextLines(const QString &text);
// The lines of a bank file: CP866 bytes, TABs as two blanks.
QStringList KursFileLines(const QByteArray &bytes);
// A rate as written: "," and "." are the decimal separator and blanks are ignored; text that
// is no number reads 0.
double ParseKursRate(const QString &text);
// The date written in the text (line 3 of the code layout, characters 3 to 12 of line 6 of
// the name layout); an invalid date when it cannot be read.
QDate ParseKursTextDate(const QStringList &lines, TKursLayout layout);
// The currency lines: from line 5 (code layout) or line 9 (name layout) to the end rule.
QList<TKursTextLine> ParseKursTextLines(const QStringList &lines, TKursLayout layout, TKursDataEnd end);

// A currency of the text remembered for the rest of a run: the text (code or name) and the
// id of the currency chosen for it ("0": skipped).
struct TZap
{
    QString Text;
    QString ID;
};

// The choice state of the question window.
enum class TKursChoice { None = -1, Skip = 0, SkipAll = 1, FromBook = 2, AddNew = 3, Cancel = 4 };

// Answers to "… уже есть в базе, обновить?".
enum class TKursUpdateAnswer { Yes, No, Cancel, YesToAll };

// How one run of the apply step ends.
enum class TKursApplyResult { Done, Cancelled };

// What the apply step asks of the window that runs it.
struct TKursApplyHooks
{
    // The question window over an unknown currency: answers the choice it set.
    std::function<TKursChoice(const QString &message)> AskCurrency;
    // The update question; YesToAll is offered when the flag is set.
    std::function<TKursUpdateAnswer(const QString &message, bool offerYesToAll)> AskUpdate;
    // The currency book as a chooser; an empty function means the book is not opened.
    std::function<TObjectID()> ChooseCurrency;
    // "Импорт курсов завершён успешно".
    std::function<void(const QString &message)> Inform;
};

// The apply step of the rates import and the converter loads. It keeps the remembered
// currencies and the choice state between runs until Reset (a new file, a new text).
class TKursImporter
{
public:
    void Reset();

    // Stores the rates of the lines for the date as rates of the number, and commits. Cancel
    // (in the question window or the update question) rolls the session back; so does an
    // error, which is passed on.
    TKursApplyResult Apply(TDMSession *session, const QList<TKursTextLine> &lines, TKursLayout layout,
                           int kursTypeKod, TDateTime date, bool createCurrencies, const TKursApplyHooks &hooks);

    TKursChoice State() const { return m_state; }
    const QList<TZap> &Remembered() const { return m_zap; }

    static QString UnknownCodeMessage(const QString &kod);
    static QString UnknownNameMessage(const QString &name);
    static QString UpdateMessage(const QString &name, TDateTime date);

private:
    const TZap *remembered(const QString &text) const;
    void remember(const QString &text, TObjectID id);

    QList<TZap> m_zap;
    TKursChoice m_state = TKursChoice::None;
};

// The currency of a code: its letter code, else its numeric code; 0 when none.
TObjectID FindCurrencyByCode(TDMSession *session, const QString &kod);
TObjectID FindCurrencyByName(TDMSession *session, const QString &name);

// The text loader of the rates converter's output. Its state lives for the whole run: the
// lines last given, the choice state and the remembered currencies, and the hooks the window
// that shows the questions fills (the currency book is never opened by the loader).
TKursApplyHooks &RatesLoaderHooks();
// Where the loader's warnings go ("Плохой формат даты в файле").
std::function<void(const QString &message)> &RatesLoaderWarning();
const QStringList &RatesLoaderLines();
// Takes the text (TABs as two blanks) and resets the choice state and remembered currencies.
// Layout 0 needs a third line: without one the warning is shown and no line is kept.
void ParseRatesText(const QString &text, int layout);
// Stores the rates of the loader's lines for the date as rates of the number (daily: code
// layout from line 5 to the first line shorter than 7 characters; monthly: name layout from
// line 9 to the first empty line) and commits. False, with nothing stored, when there is no
// currency line or the load was cancelled.
bool LoadDailyRates(TDMSession *session, int kursTypeKod, TDateTime date, bool createCurrencies);
bool LoadMonthlyRates(TDMSession *session, int kursTypeKod, TDateTime date, bool createCurrencies);
