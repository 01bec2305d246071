// The log of one settlement-file import or export: every line goes to the caller's string list
// (the window's log memo) and to the log file.
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

class TLogStream
{
public:
    // The log file is created anew (an existing one is overwritten); an empty name keeps the log
    // in the string list only. The list may be nil.
    TLogStream(const QString &fileName, bool silent, QStringList *lines);
    ~TLogStream();
    TLogStream(const TLogStream &) = delete;
    TLogStream &operator=(const TLogStream &) = delete;

    // The import asks nothing of the user when this is set.
    bool Silent() const { return m_silent; }
    // Adds the line to the list and writes it to the file with CR LF.
    void Write(const QString &line);
    // The lines written so far.
    int Count() const { return m_count; }
    const QStringList &Lines() const { return m_written; }

private:
    QFile m_file;
    bool m_silent;
    QStringList *m_lines;
    QStringList m_written;
    int m_count = 0;
};

// One log line: the text, then " В бланке № <blank>." when the blank number is not 0,
// " В билете № <ticket>." when the ticket number is not empty and " В транзакции № <n>." when
// the transaction number is not 0.
void BspLog(TLogStream *log, const QString &text, const QString &ticketNumber = QString(), qint64 transaction = 0,
            double blankNumber = 0);
// The log line, then the failure "Неверный формат.".
[[noreturn]] void BspLogFatal(TLogStream *log, const QString &text, const QString &ticketNumber = QString(),
                              qint64 transaction = 0, double blankNumber = 0);
// "Неверный формат."
QString BspBadFormatText();
