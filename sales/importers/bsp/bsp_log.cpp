// The settlement-file log.
#include "bsp_log.h"

#include <core/base/fw_exceptions.h>

#include <cmath>

// Composes the log lines of a settlement file and sends each to its own record, the caller's list
// and the file. BspLog builds the text and passes it to Write; BspLogFatal logs the same way
// before throwing, so the reason is recorded first. The list is held by pointer and must outlive
// the log.
TLogStream::TLogStream(const QString &fileName, bool silent, QStringList *lines)
    : m_file(fileName), m_silent(silent), m_lines(lines)
{
    if (!fileName.isEmpty() && !m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFWError(QStringLiteral("Не удалось создать файл лога ") + fileName + QStringLiteral(": ")
                       + m_file.errorString());
}

TLogStream::~TLogStream() = default;

void TLogStream::Write(const QString &line)
{
    ++m_count;
    m_written << line;
    if (m_lines)
        *m_lines << line;
    if (m_file.isOpen()) {
        m_file.write((line + QStringLiteral("\r\n")).toUtf8());
        // Flushed line by line, so what was logged before a failure is already handed to the
        // system.
        m_file.flush();
    }
}

namespace {

QString plainNumber(double v)
{
    // The default double format keeps six digits: 1234567890 would print as 1.23457e+09, hence the
    // integer.
    return QString::number(qint64(std::llround(v)));
}

} // namespace

void BspLog(TLogStream *log, const QString &text, const QString &ticketNumber, qint64 transaction, double blankNumber)
{
    QString line = text;
    if (blankNumber != 0)
        line += QStringLiteral(" В бланке № ") + plainNumber(blankNumber) + u'.';
    if (!ticketNumber.isEmpty())
        line += QStringLiteral(" В билете № ") + ticketNumber + u'.';
    if (transaction != 0)
        line += QStringLiteral(" В транзакции № ") + QString::number(transaction) + u'.';
    if (log)
        log->Write(line);
}

QString BspBadFormatText()
{
    return QStringLiteral("Неверный формат.");
}

void BspLogFatal(TLogStream *log, const QString &text, const QString &ticketNumber, qint64 transaction,
                 double blankNumber)
{
    BspLog(log, text, ticketNumber, transaction, blankNumber);
    throw EFWError(BspBadFormatText());
}
