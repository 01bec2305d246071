// The reader of a settlement file: the file's lines into the record tree.
#pragma once

#include <QString>
#include <QStringList>

#include <core/model/dmsession.h>

#include <functional>

class TBSP;
class TBspTransaction;
class TDMSession;
class TLogStream;

// The session's progress callback, taken over for the parse and handed back at the end, and the
// wait window around it.
class TBspProgress
{
public:
    explicit TBspProgress(TDMSession *session);
    ~TBspProgress();
    TBspProgress(const TBspProgress &) = delete;
    TBspProgress &operator=(const TBspProgress &) = delete;
    // The taken-over callback with the caption, the percentage and the counter.
    void Report(const QString &text, int percent, int position);

private:
    TDMSession *m_session;
    TProgressEvent m_callback;
};

class TBspParser
{
public:
    // The largest file read; a bigger one is refused.
    static constexpr qint64 MaxFileSize = qint64(1) << 30;
    // The longest line read; a longer one is refused.
    static constexpr int MaxLineLength = 1024;

    // Reads the lines (CR LF or LF) and drops those the reader does not read: empty lines, the
    // totals BOT93, BOT94, BCT95, BFT99 and a BCH02 from the fourth line on. A file that cannot
    // be read, is too big, holds a line of more than MaxLineLength characters or has fewer than two lines fails naming it. The session's progress
    // callback is taken over while parsing (none: no progress).
    TBspParser(const QString &fileName, TLogStream *log, TDMSession *session = nullptr, bool noProgress = false);
    // The same over lines already in memory (named by fileName in messages).
    TBspParser(const QStringList &lines, const QString &fileName, TLogStream *log, TDMSession *session = nullptr,
               bool noProgress = false);

    // Fills the file with BFH01, BCH02 and the office blocks; fails on a missing BKS30 or BKS39
    // (outside "ASR" files) and when lines are left unread.
    void Parse(TBSP *bsp);

    const QStringList &Lines() const { return m_lines; }

private:
    void dropUnread();
    static bool kept(const QString &line, int index);
    bool at(const char *recordId) const;
    void readTransaction(TBSP *bsp, TBspTransaction *t);
    void progress();

    QStringList m_lines;
    int m_index = 0;
    QString m_fileName;
    TLogStream *m_log;
    TDMSession *m_session;
    bool m_noProgress;
    TBSP *m_bsp = nullptr;
    std::function<void(const QString &, int, int)> m_report;
};
