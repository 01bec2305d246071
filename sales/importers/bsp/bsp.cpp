// The settlement file in memory: its lines, their numbers, the bytes of the file and the save.
#include "bsp.h"

#include "bsp_log.h"

#include <sales/model/scs_pd_common.h>

#include <finance/model/fin_pd_services.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/fw_list.h>
#include <core/system/sys_pd_routines.h>

#include <QStringEncoder>

namespace {

// An optional record that was never created is a null pointer and adds no line, so callers can
// pass any member untested.
template<class R>
void add(QStringList &lines, const std::unique_ptr<R> &record)
{
    if (record)
        lines << record->Render();
}

// The collected pointers are borrowed: they stay valid only while the transaction keeps its
// records.
template<class R>
void note(std::vector<const TBSPLine *> &records, const std::unique_ptr<R> &record)
{
    if (record)
        records.push_back(record.get());
}

// Latin letters a to z upper-cased, every other character kept.
QString latinUpper(QString line)
{
    // Subtracting 32 turns "a" (97) into "A" (65); Cyrillic letters fall outside the tested range
    // and keep their case.
    for (QChar &c : line)
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    return line;
}

} // namespace

void TBspTransaction::AppendLines(QStringList &lines) const
{
    add(lines, bkt06);
    add(lines, bks24);
    add(lines, bru25);
    for (const auto &r : bks30)
        add(lines, r);
    add(lines, bks39);
    add(lines, bks45);
    add(lines, bks46);
    for (const auto &r : bki63)
        add(lines, r);
    add(lines, bar65);
    for (const auto &r : bar66)
        add(lines, r);
    // The three conjunction vectors are matched by index, one entry per ticket. The blanks and the
    // coupon lists may be shorter than the tickets, hence the size tests before each access.
    for (size_t i = 0; i < conjBks24.size(); ++i) {
        add(lines, conjBks24[i]);
        if (i < conjBru25.size() && conjBru25[i].written)
            add(lines, conjBru25[i].record);
        if (i < conjCouponsByTicket.size())
            for (const auto &r : conjCouponsByTicket[i])
                add(lines, r);
    }
    for (const auto &r : bkf81)
        add(lines, r);
    for (const auto &r : bkp84)
        add(lines, r);
    add(lines, bru86);
}

// Unlike the rendering, this takes in the conjunction blanks that are not marked as written and
// the reader's single coupon list, so a check over the result sees them too.
std::vector<const TBSPLine *> TBspTransaction::Records() const
{
    std::vector<const TBSPLine *> records;
    note(records, bkt06);
    note(records, bks24);
    note(records, bru25);
    for (const auto &r : bks30)
        note(records, r);
    note(records, bks39);
    note(records, bks45);
    note(records, bks46);
    for (const auto &r : bki63)
        note(records, r);
    note(records, bar64);
    note(records, bar65);
    for (const auto &r : bar66)
        note(records, r);
    for (const auto &r : conjBks24)
        note(records, r);
    for (const auto &r : conjBru25)
        note(records, r.record);
    for (const auto &r : conjCoupons)
        note(records, r);
    for (const auto &list : conjCouponsByTicket)
        for (const auto &r : list)
            note(records, r);
    for (const auto &r : bkf81)
        note(records, r);
    for (const auto &r : bkp84)
        note(records, r);
    note(records, bru86);
    return records;
}

// The reference lets a caller install the hook by assignment; one static object serves the whole
// program.
TBspSaveFileHook &BspSaveFileHook()
{
    static TBspSaveFileHook hook;
    return hook;
}

TBSP::TBSP() = default;
TBSP::~TBSP() = default;

QString &TBSP::AutoLoadValidator()
{
    static QString code;
    return code;
}

QString &TBSP::HiddenFareBasis()
{
    static QString fareBasis;
    return fareBasis;
}

// The first call walks the tree and caches the result. This function only ever sets the flag, so a
// record changed after that call does not show in the lines.
const QStringList &TBSP::GetLines()
{
    if (m_rendered)
        return m_lines;
    m_lines.clear();
    add(m_lines, bfh01);
    add(m_lines, bch02);
    for (const auto &block : cycles.blocks) {
        add(m_lines, block->boh03);
        // Each run is closed by its own subtotal, and the block's total follows the last run.
        for (const auto &run : block->runs) {
            for (const auto &t : run->transactions)
                t->AppendLines(m_lines);
            add(m_lines, run->bot93);
        }
        add(m_lines, block->bot94);
    }
    for (const auto &r : bct95)
        add(m_lines, r);
    for (const auto &r : bft99)
        add(m_lines, r);
    // Numbering has to wait until every line is in place, because the number is the position in
    // the whole file. The records in the tree do not receive it.
    NumberLines(m_lines);
    m_rendered = true;
    return m_lines;
}

void TBSP::NumberLines(QStringList &lines)
{
    // Each line is wrapped in a temporary record to set its number: index 0 gets "00000001" in
    // columns 4-11.
    for (int i = 0; i < lines.size(); ++i) {
        TBSPLine line(lines[i]);
        line.SetSequence(i + 1);
        lines[i] = line.Render();
    }
}

QByteArray TBSP::FileBytes()
{
    const bool oem = Session && GetScsBspFormat(Session) == 2;
    QStringEncoder encoder(oem ? "IBM866" : "windows-1251");
    QByteArray bytes;
    const QStringList &lines = GetLines();
    // Both code pages use one byte per character, so a line takes 136 bytes plus two for CR LF.
    bytes.reserve(lines.size() * (BspLineWidth + 2));
    for (const QString &line : lines) {
        // Upper-casing works on a copy, so the cached lines keep their original case.
        bytes += encoder.encode(latinUpper(line));
        bytes += "\r\n";
    }
    return bytes;
}

QString TBSP::ProposedFileName() const
{
    // With an ending date of 15 March 2024 and the code "555" the name is "bs240315.555".
    return QStringLiteral("bs") + DatEnd.toDate().toString(QStringLiteral("yyMMdd")) + u'.' + KodAvia;
}

bool TBSP::SaveToFile()
{
    // This test comes before the hook, so the user is not asked for a path when the save cannot go
    // ahead.
    if (!Refused.isEmpty())
        throw EFWError(QStringLiteral("Файл BSP не сохранён: значения не помещаются в свои поля (")
                       + Refused.join(QStringLiteral(", ")) + u')');
    if (!BspSaveFileHook())
        return false;
    const QString path = BspSaveFileHook()(ProposedFileName(),
                                           QStringLiteral("(*.") + KodAvia + QStringLiteral(")|*.") + KodAvia
                                               + QStringLiteral("|(*.*)|*.*"),
                                           KodAvia);
    if (path.isEmpty())
        return false;
    WriteFileWhole(path, FileBytes());
    ShowInfo(QStringLiteral("BSP сохранён в файле ") + path);
    return true;
}
