// A settlement file in memory: the file (TBSP) owns its header records and its office blocks,
// a block its runs of one transaction code, a run its transactions, a transaction the records
// of one ticket. The parser fills the tree from a file, the writer from the sales of a report
// and renders it back into lines.
#pragma once

#include "bsp_format.h"

#include <core/base/fw_types.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class TDMSession;
class TLogStream;
class TpdSale;
class TpdSaleList;
class TpdScsReport;
class TpdTypePay;
class TpdCurrency;
class TpdScsTypebsoNumList;
class TPDList;

// A plain list of sales that owns none of them.
using TSaleList = QList<TpdSale *>;

// A conjunction ticket's blank, with whether it is written (it is counted either way).
struct TBspConjBru25
{
    std::unique_ptr<TBRU25> record;
    bool written = false;
};

class TBspTransaction
{
public:
    std::unique_ptr<TBKT06> bkt06; // writer only
    std::unique_ptr<TBKS24> bks24;
    std::unique_ptr<TBRU25> bru25;
    std::vector<std::unique_ptr<TBKS30>> bks30;
    std::unique_ptr<TBKS39> bks39;
    std::unique_ptr<TBKS45> bks45;
    std::unique_ptr<TBKS46> bks46;
    std::array<std::unique_ptr<TBKI63>, 4> bki63;
    std::unique_ptr<TBAR64> bar64;
    std::unique_ptr<TBAR65> bar65;
    std::array<std::unique_ptr<TBAR66>, 2> bar66;
    std::vector<std::unique_ptr<TBKS24>> conjBks24;
    std::vector<TBspConjBru25> conjBru25;
    // The reader keeps every conjunction coupon in one list; the writer one list per ticket.
    std::vector<std::unique_ptr<TBKI63>> conjCoupons;
    std::vector<std::vector<std::unique_ptr<TBKI63>>> conjCouponsByTicket;
    std::array<std::unique_ptr<TBKF81>, 4> bkf81;
    std::array<std::unique_ptr<TBKP84>, 3> bkp84;
    std::unique_ptr<TBRU86> bru86;

    // The records in file order (the writer's order).
    void AppendLines(QStringList &lines) const;
    // Every record of the transaction, for checks over all of them.
    std::vector<const TBSPLine *> Records() const;
};

// A run of consecutive transactions of one transaction code.
class TBspCycTrCode
{
public:
    std::vector<std::unique_ptr<TBspTransaction>> transactions;
    std::unique_ptr<TBOT93> bot93; // writer
};

// One office block.
class TBspCycCur
{
public:
    std::unique_ptr<TBOH03> boh03;
    std::unique_ptr<TBOT94> bot94; // writer
    std::vector<std::unique_ptr<TBspCycTrCode>> runs;
};

// The office blocks in file order.
class TBspCyclsCur
{
public:
    std::vector<std::unique_ptr<TBspCycCur>> blocks;
    int Count() const { return int(blocks.size()); }
};

// Where the writer saves: (proposed name, filter, default extension) -> the chosen path, empty
// when the user cancels. The windows set a save dialog; unset, nothing is saved.
using TBspSaveFileHook =
    std::function<QString(const QString &proposedName, const QString &filter, const QString &defaultExt)>;
TBspSaveFileHook &BspSaveFileHook();

class TBSP
{
public:
    TBSP();
    ~TBSP();
    TBSP(const TBSP &) = delete;
    TBSP &operator=(const TBSP &) = delete;

    // The base construction of the import and the writer: the pay types "CA", "RO", "EX" and
    // "VD" and the auto-load validator, failing with the collected messages when one is
    // missing; then the books read whole into the session's caches.
    void Create(TDMSession *session);

    // The writer: the tree of the report's sales (the list is sorted, its additions removed
    // and freed), every finding written to the log.
    static std::unique_ptr<TBSP> CreateForReport(TpdScsReport *report, TLogStream *log, bool inspector, bool asia,
                                                 TpdSaleList *sales);
    // The import (bsp_import.cpp): the report's organisation, airline code and ending date from
    // the headers, saved keeping its modified flag; then every transaction as a sale of it.
    void ImportHeader(TDMSession *session, TpdScsReport *report, TLogStream *log);
    void Import(TDMSession *session, TpdScsReport *report, TLogStream *log);

    // The rendered lines, built once.
    const QStringList &GetLines();
    // The line's position from 1, as 8 digits, after its first three characters.
    static void NumberLines(QStringList &lines);
    // The lines upper-cased, in the OEM code page when BSP_FORMAT is 2 (else Windows-1251),
    // each ended by CR LF.
    QByteArray FileBytes();
    // Asks for the file through the save-file hook and writes it whole under a temporary name;
    // false when the user cancels. Fails, writing nothing, when a value did not fit its field.
    bool SaveToFile();
    // "bs" + DatEnd as "yymmdd" + "." + KodAvia.
    QString ProposedFileName() const;

    // The auto-load validator code that BOT93 and BOT94 carry (kept until the next base
    // construction).
    static QString &AutoLoadValidator();
    // The fare basis whose sums are hidden; empty while the hide mode is off. Once on, it stays
    // on for the run of the program.
    static QString &HiddenFareBasis();

    // The reader's mark: the BSP identifier of BFH01 is "ASR".
    bool Asr = false;
    std::unique_ptr<TBFH01> bfh01;
    std::unique_ptr<TBCH02> bch02;
    TBspCyclsCur cycles;
    std::vector<std::unique_ptr<TBCT95>> bct95;
    std::vector<std::unique_ptr<TBFT99>> bft99;

    // Writer options and state.
    bool Inspector = false;
    bool AsiaFlag = false;
    QString BspId;
    QString KodAvia;
    TDateTime DatEnd;
    TDMSession *Session = nullptr;
    TLogStream *Log = nullptr;
    // "<record>.<field>" of every value that did not fit, with its ticket.
    QStringList Refused;
    // The base pay types.
    TpdTypePay *PayCA = nullptr, *PayRO = nullptr, *PayEX = nullptr, *PayVD = nullptr;

private:
    friend class TBspWriter;
    QStringList m_lines;
    bool m_rendered = false;
    std::vector<std::unique_ptr<TPDList>> m_books;
    std::vector<std::unique_ptr<TpdTypePay>> m_payTypes;
};
