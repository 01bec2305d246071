// Scheduled imports of card (BPS), ERIP and WebPay statements into card-receipt allocation
// documents, and the readers of the statement files that the card dialog loads.
#pragma once

#include <core/base/fw_types.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The statement files' size cap in bytes (global setting, default 16 MB).
inline constexpr const char *FinImportMaxSizeKey = "FIN_MONEY_DOC_IMP_MAX_SIZE";
inline constexpr qint64 FinImportDefaultMaxSize = 16 * 1024 * 1024;
// No line of a text statement is longer.
inline constexpr qint64 FinImportMaxLineLength = 64 * 1024;

// An amount written with blanks anywhere and "." or "," as decimal separator; 0 when none.
double FinImportNumber(const QString &text, bool *ok = nullptr);
// A full card number (13 to 19 digits) keeps its first 6 and last 4 digits, the rest "*";
// any other text stays as it is.
QString MaskCardNumber(const QString &text);
// The lines of a text file, each at most FinImportMaxLineLength long, the file at most maxSize;
// a longer line or file raises EFWError.
QStringList ReadStatementLines(const QString &path, qint64 maxSize);

// A fixed-width card statement (.bps): the header date and the payments.
struct TBpsStatementRow
{
    QString info;
    double psumIn = 0;
    QString currencyKod;
    QString authCode;
};
struct TBpsStatement
{
    QDate date;
    // Every payment line of the file.
    int lineCount = 0;
    // The lines in the currency asked for (all when none was asked for).
    QList<TBpsStatementRow> rows;
};
// Reads the file; currencyKod (ignoring case) selects the loadable rows. An empty file gives
// an empty statement; a header date that does not read raises EFWError.
TBpsStatement ReadBpsStatement(const QString &path, const QString &currencyKod = QString(),
    qint64 maxSize = FinImportDefaultMaxSize);

// The header date of a .bps statement must be the document's date, else the refusal names the
// statement's date as DD.MM.YYYY.
void CheckBpsStatementDate(QDate statementDate, QDate documentDate);

// An ERIP statement (.210): the fields of every line split at "^", empty fields kept; the
// header is the first line.
struct TEripStatement
{
    QStringList header;
    QList<QStringList> lines;
    // Field n (counted from 1) of a split line, trimmed; empty beyond its end.
    static QString Field(const QStringList &fields, int n);
};
TEripStatement ReadEripStatement(const QString &path, qint64 maxSize = FinImportDefaultMaxSize);

// The scheduled procedures (registered in the update factory).
int ImportMoneyDocFromBPS(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
int ImportMoneyDocFromErip(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);
int ImportMoneyDocFromWebPay(const QString &url, const QString &path, const QString &params, TObjectID userId,
    TObjectID mailExportId, int onlyErrors);

void RegisterFinDeskImports();
