// The settlement-file reader and its grammar.
#include "bsp_parser.h"

#include "bsp.h"
#include "bsp_log.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common.h>

#include <QFile>

#include <cmath>


// Reads a settlement file into lines, drops the records the grammar does not use, and builds the
// tree of blocks, runs and transactions by recursive descent. The constructors fill the line list;
// Parse then walks it with one shared index, which at() tests and take() advances. A line that
// fits nowhere stops the walk and makes Parse throw. Progress goes through a guard that borrows
// the session's callback for the length of the parse.
TBspProgress::TBspProgress(TDMSession *session) : m_session(session)
{
    if (!m_session)
        return;
    ShowWaitForm();
    // The callback is taken out of the session while the guard lives, so only Report reaches it;
    // the destructor puts it back, also when the parse throws.
    m_callback = std::move(m_session->OnProgress);
    m_session->OnProgress = nullptr;
}

TBspProgress::~TBspProgress()
{
    if (!m_session)
        return;
    m_session->OnProgress = std::move(m_callback);
    HideWaitForm();
}

void TBspProgress::Report(const QString &text, int percent, int position)
{
    bool cancel = false;
    if (m_callback)
        m_callback(nullptr, text, cancel, percent, position);
}

TBspParser::TBspParser(const QString &fileName, TLogStream *log, TDMSession *session, bool noProgress)
    : m_fileName(fileName), m_log(log), m_session(session), m_noProgress(noProgress)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не удалось прочитать файл BSP ") + fileName + QStringLiteral(": ")
                       + file.errorString());
    if (file.size() > MaxFileSize)
        throw EFWError(QStringLiteral("Файл BSP ") + fileName + QStringLiteral(" слишком велик: ")
                       + QString::number(file.size()) + QStringLiteral(" байт"));
    // Only a size estimate: the line width plus CR LF, and one for a remainder.
    m_lines.reserve(int(file.size() / (BspLineWidth + 2)) + 1);
    // The file as a stream of lines, each at most MaxLineLength characters before its end.
    char buffer[MaxLineLength + 3];
    qint64 total = 0;
    int index = 0;
    while (!file.atEnd()) {
        // readLine stores at most one byte less than the buffer and adds a null, so MaxLineLength
        // characters still fit together with CR LF.
        const qint64 got = file.readLine(buffer, sizeof buffer);
        if (got < 0)
            throw EFWError(QStringLiteral("Не удалось прочитать файл BSP ") + fileName + QStringLiteral(": ")
                           + file.errorString());
        total += got;
        qint64 size = got;
        const bool ended = size > 0 && buffer[size - 1] == '\n';
        if (ended)
            --size;
        if (size > 0 && buffer[size - 1] == '\r')
            --size;
        // A piece without a line feed is accepted only as the last line of the file; elsewhere it
        // means the line did not fit the buffer.
        if (!ended && !file.atEnd())
            throw EFWError(QStringLiteral("Файл BSP ") + fileName + QStringLiteral(": строка ") + QString::number(index + 1)
                           + QStringLiteral(" длиннее ") + QString::number(MaxLineLength) + QStringLiteral(" символов"));
        // Counts the bytes really read, since the size checked above was taken before reading
        // began.
        if (total > MaxFileSize)
            throw EFWError(QStringLiteral("Файл BSP ") + fileName + QStringLiteral(" слишком велик"));
        const QString line = QString::fromLatin1(buffer, size);
        // The index advances for dropped lines too, because the BCH02 rule depends on the position
        // in the file.
        if (kept(line, index++))
            m_lines << line;
    }
}

TBspParser::TBspParser(const QStringList &lines, const QString &fileName, TLogStream *log, TDMSession *session,
                       bool noProgress)
    : m_lines(lines), m_fileName(fileName), m_log(log), m_session(session), m_noProgress(noProgress)
{
    dropUnread();
}

// A line's record id is one of the five given ones.
static bool isRecord(const QString &line, std::initializer_list<const char *> ids)
{
    // The id is split: "BKS24" matches a line starting with "BKS" that has "24" at offsets 11 and
    // 12, so 13 characters are the least that can match.
    if (line.size() < 13)
        return false;
    for (const char *id : ids)
        if (line[0] == QLatin1Char(id[0]) && line[1] == QLatin1Char(id[1]) && line[2] == QLatin1Char(id[2])
            && line[11] == QLatin1Char(id[3]) && line[12] == QLatin1Char(id[4]))
            return true;
    return false;
}

// A BCH02 at index 1 stays as the header, one at index 3 or later goes. A non-empty line too short
// to carry an id is kept, so the grammar meets it instead of losing it silently.
bool TBspParser::kept(const QString &line, int index)
{
    return !line.isEmpty() && !(index >= 3 && isRecord(line, {"BCH02"}))
        && !isRecord(line, {"BFT99", "BCT95", "BOT94", "BOT93"});
}

void TBspParser::dropUnread()
{
    // A BCH02 counts from the fourth line of the file as loaded.
    QStringList kept;
    kept.reserve(m_lines.size());
    // The local list hides the method of the same name, hence the qualified call.
    for (int i = 0; i < m_lines.size(); ++i)
        if (TBspParser::kept(m_lines[i], i))
            kept << m_lines[i];
    m_lines = std::move(kept);
}

// False past the last line, so the loops of the grammar end without their own bounds check.
bool TBspParser::at(const char *recordId) const
{
    return m_index < m_lines.size() && isRecord(m_lines[m_index], {recordId});
}

void TBspParser::Parse(TBSP *bsp)
{
    // The two headers are taken by position below, so both lines must exist.
    if (m_lines.size() < 2)
        throw EFWError(QStringLiteral("Файл BSP ") + m_fileName
                       + QStringLiteral(" не содержит заголовков BFH01 и BCH02: в нём меньше двух строк"));
    std::unique_ptr<TBspProgress> progressGuard;
    if (!m_noProgress)
        progressGuard = std::make_unique<TBspProgress>(m_session);
    // Holds a bare pointer to the guard, so it may be called only while Parse runs; with progress
    // off the pointer is null and nothing is reported.
    m_report = [p = progressGuard.get()](const QString &text, int percent, int position) {
        if (p)
            p->Report(text, percent, position);
    };

    m_bsp = bsp;
    m_index = 0;
    bsp->bfh01 = std::make_unique<TBFH01>(m_lines[m_index++]);
    bsp->bch02 = std::make_unique<TBCH02>(m_lines[m_index++]);
    bsp->Asr = bsp->bfh01->Text(TBFH01::BSPI) == QLatin1String("ASR");
    bsp->BspId = bsp->bfh01->Text(TBFH01::BSPI);
    bsp->KodAvia = bsp->bfh01->Trimmed(TBFH01::TACN);

    // Each BOH03 opens a block with exactly one run, which stays empty when no BKT06 follows.
    while (at("BOH03")) {
        auto block = std::make_unique<TBspCycCur>();
        block->boh03 = std::make_unique<TBOH03>(m_lines[m_index++]);
        auto run = std::make_unique<TBspCycTrCode>();
        while (at("BKT06")) {
            auto t = std::make_unique<TBspTransaction>();
            readTransaction(bsp, t.get());
            run->transactions.push_back(std::move(t));
        }
        block->runs.push_back(std::move(run));
        bsp->cycles.blocks.push_back(std::move(block));
    }
    // Both loops stop at the first line they cannot place, so the line quoted is the one that
    // broke the order.
    if (m_index < m_lines.size())
        throw EFWError(QStringLiteral("Не вся информация из файла может быть зачитана. \r\n"
                                      "Нарушение произошло из-за неправильной последовательности транзакций. \r\n")
                       + m_lines[m_index]);
}

void TBspParser::progress()
{
    if (m_report)
        m_report(QStringLiteral("Разбор файла БСП"), int(std::lround(m_index * 100.0 / m_lines.size())), m_index);
}

// Does not check the index: the caller must have tested the line with at().
template<class R>
static std::unique_ptr<R> take(const QStringList &lines, int &index)
{
    return std::make_unique<R>(lines[index++]);
}

// Records are expected in one fixed order. An absent optional one is passed over, while one out of
// order stays unread and surfaces as Parse's failure.
void TBspParser::readTransaction(TBSP *bsp, TBspTransaction *t)
{
    progress();
    ++m_index; // BKT06 is only stepped over
    // The transaction still joins the run, with bks24 null.
    if (!at("BKS24"))
        return;
    t->bks24 = take<TBKS24>(m_lines, m_index);
    const qint64 number = t->bks24->TransactionNumber();
    if (at("BRU25"))
        t->bru25 = take<TBRU25>(m_lines, m_index);
    while (at("BKS30"))
        t->bks30.push_back(take<TBKS30>(m_lines, m_index));
    // Only an ASR file may lack BKS30 or BKS39; for others BspLogFatal throws and ends the whole
    // parse.
    if (t->bks30.empty() && !bsp->Asr)
        BspLogFatal(m_log, QStringLiteral("Ошибка в формате BSP (заголовок BKS30 не найден) в транзакции № ")
                               + QString::number(number));
    if (at("BKS39"))
        t->bks39 = take<TBKS39>(m_lines, m_index);
    else if (!bsp->Asr)
        BspLogFatal(m_log, QStringLiteral("Ошибка в формате BSP (заголовок BKS39 не найден) в транзакции № ")
                               + QString::number(number));
    if (at("BKS45"))
        t->bks45 = take<TBKS45>(m_lines, m_index);
    if (at("BKS46"))
        t->bks46 = take<TBKS46>(m_lines, m_index);
    // Slots fill from the first and the rest stay null; a record beyond the last slot is left
    // unread.
    for (auto &slot : t->bki63)
        if (at("BKI63"))
            slot = take<TBKI63>(m_lines, m_index);
    if (at("BAR64"))
        t->bar64 = take<TBAR64>(m_lines, m_index);
    if (at("BAR65"))
        t->bar65 = take<TBAR65>(m_lines, m_index);
    for (auto &slot : t->bar66)
        if (at("BAR66"))
            slot = take<TBAR66>(m_lines, m_index);
    // Further BKS24 records belong to the same transaction. Their BRU25 and BKI63 lines may
    // alternate and go into flat lists shared by all of them.
    while (at("BKS24")) {
        t->conjBks24.push_back(take<TBKS24>(m_lines, m_index));
        while (at("BRU25") || at("BKI63")) {
            if (at("BRU25"))
                t->conjBru25.push_back({take<TBRU25>(m_lines, m_index), true});
            else
                t->conjCoupons.push_back(take<TBKI63>(m_lines, m_index));
        }
    }
    if (at("BMP70"))
        ++m_index;
    for (auto &slot : t->bkf81)
        if (at("BKF81"))
            slot = take<TBKF81>(m_lines, m_index);
    // A line with a blank FPTP is consumed but leaves its slot null, so gaps are possible: a blank
    // first line leaves slot 0 null and the next goes into slot 1. Test each slot instead of
    // stopping at the first null.
    for (auto &slot : t->bkp84) {
        if (!at("BKP84"))
            break;
        if (TBSPLine(m_lines[m_index]).Trimmed(TBKP84::FPTP).isEmpty())
            ++m_index;
        else
            slot = take<TBKP84>(m_lines, m_index);
    }
    if (at("BRU86"))
        t->bru86 = take<TBRU86>(m_lines, m_index);
}
