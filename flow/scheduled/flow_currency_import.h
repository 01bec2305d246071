// The scheduled routines that fill the currency book and the daily and monthly rates from the
// National Bank's rates service (HTTP GET, XML replies).
#pragma once

#include <core/base/fw_types.h>
#include <core/model/dmsession.h>

#include <QDate>
#include <QString>

// The frame of a long routine on the second session: the wait window, and progress told
// through the main session's callback while the second session's own reports are off. On the
// way out the second session gets its callback back, the display is cleared and the wait
// window closes.
class TRoutineProgressFrame
{
public:
    TRoutineProgressFrame();
    ~TRoutineProgressFrame();
    TRoutineProgressFrame(const TRoutineProgressFrame &) = delete;
    TRoutineProgressFrame &operator=(const TRoutineProgressFrame &) = delete;

    // A cancel asked through the callback raises the user's cancel.
    void Report(const QString &text, int percent, int count);

private:
    TDMSession *m_second = nullptr;
    TProgressEvent m_main;
    TProgressEvent m_secondOwn;
};

// Dates in the service's formats, independent of the program's locale: the format letters
// d, dd, m, mm, yy, yyyy, and "/" standing for the separator (first character of its text).
QString FormatServiceDate(const QDate &date, const QString &format, const QString &separator);
// A date written in the order of the format's letters (d, m, y), split at the separator; a
// two-digit year lies in 1950..2049. An invalid date for a text that is none.
QDate ParseServiceDate(const QString &text, const QString &format, const QString &separator);
// A rate text with "." or "," as decimal separator (blanks ignored); false for an empty text
// or one that is no number.
bool ParseServiceNumber(const QString &text, double &value);

// Daily rates from the day of the last import up to the target date, on the second session.
int ImportDailyRates(const QString &url, TObjectID userId, TDateTime targetDate);

// The routines of the update factory (update-factory contract; only the address and the
// recipient are used).
int RunCurrencyRatesImportDailyWorkDat(const QString &url, const QString &path, const QString &params,
    TObjectID userId, TObjectID mailExportId, int onlyErrors);
int RunCurrencyRatesImportDailySystemDat(const QString &url, const QString &path, const QString &params,
    TObjectID userId, TObjectID mailExportId, int onlyErrors);
int RunCurrencyRatesImportMonthly(const QString &url, const QString &path, const QString &params,
    TObjectID userId, TObjectID mailExportId, int onlyErrors);
int RunCurrencyImport(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
