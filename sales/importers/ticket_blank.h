// The common ground of the ticket readers: the lines of one ticket file, its dates written as
// day and month letters, and the lookups with which a reader finds the books' records a loaded
// ticket names (currencies, tax types, airports, service classes, carriers, pay types), adding
// missing ones, asking the user or failing.
#pragma once

#include <sales/model/scs_ticket_lookups.h>

#include <core/base/fw_types.h>

#include <QString>
#include <QStringList>
#include <QVariant>

#include <QHash>

#include <functional>
#include <memory>

class TDMSession;
class TpdSaleDetail;
class TpdScsTypebsoNumList;

// The reader's answer for a record a book does not hold: given the message and the number of
// the book, answers 3 (add the record from the code), 2 (an existing record was chosen, its id
// in id) or anything else (nothing added; the lookup answers the id left in id).
using TTicketNotFoundFunc = std::function<int(const QString &text, int book, TObjectID &id)>;

// One opening of a reference book as a chooser: the book's number, the key field whose value
// is answered, the caption, the record to start on, and a where text restricting the rows.
struct TScsNsiChoice
{
    int Book = 0;
    QString KeyField;
    QString Caption;
    QVariant Initial;
    QString Condition;
};
// The chooser: true with the chosen record's key value in chosen. Set by the client; unset,
// nothing is ever chosen.
using TScsChooseFromNsiHook = std::function<bool(const TScsNsiChoice &choice, QVariant &chosen)>;
TScsChooseFromNsiHook &ScsChooseFromNsi();

// Reads a date written as ddMMM, ddMMMy or ddMMMyy ("05MAR24"); without a year, the current
// one. A date before notBefore (when it is set) moves to the same day of the following year.
// Any unreadable part gives 0 (a null date).
TDateTime StrToTicketDate(const QString &text, TDateTime notBefore);

// A field of a ticket file as an integer or a number written with "."; 0 when the trimmed text
// is empty or none.
int TicketFieldInteger(const QString &text);
double TicketFieldNumber(const QString &text);

// The lookups of one ticket file remembered by code: a file names the same currencies, tax types,
// airports and operation types again and again. Only found records are remembered, so a record
// the user declined is asked for again.
class TTicketLookupCache
{
public:
    TTicketLookupCache();
    ~TTicketLookupCache();
    // Every blank-number prefix row, read once.
    TpdScsTypebsoNumList *Prefixes(TDMSession *session);
    TObjectID Currency(TDMSession *session, const QString &code, const TTicketNotFoundFunc &onNotFound);
    TObjectID TaxType(TDMSession *session, const QString &code, const TTicketNotFoundFunc &onNotFound);
    TObjectID Airport(TDMSession *session, const QString &code, const TTicketNotFoundFunc &onNotFound);
    // The operation type of the code (its name in name); fails when the book has none.
    TObjectID OperationType(TDMSession *session, int code, QString *name = nullptr);

private:
    TObjectID remembered(const QString &key, const std::function<TObjectID()> &find);
    QHash<QString, TObjectID> m_ids;
    QHash<int, QString> m_operationNames;
    std::unique_ptr<TpdScsTypebsoNumList> m_prefixes;
};

class TTicketBlank
{
public:
    // The answers of the not-found function.
    static constexpr int AnswerChosen = 2;
    static constexpr int AnswerAdd = 3;
    // The largest ticket file read when no setting says otherwise.
    static constexpr qint64 DefaultMaxFileBytes = 16 * 1024 * 1024;

    explicit TTicketBlank(bool silent = false) : Silent(silent) { }
    virtual ~TTicketBlank() = default;

    // The lines of the file in file order (first line index 0).
    QStringList Lines;
    TTicketNotFoundFunc OnNotFound;
    // No chooser is opened: a needed choice fails.
    bool Silent = false;

    // Fills the lines from the file: opened for reading without sharing (a file another process
    // holds locked fails), refused above maxBytes; Windows-1251, UTF-8 after a byte-order mark.
    void LoadTicketFile(const QString &fileName, qint64 maxBytes = DefaultMaxFileBytes);
    // The index of the first line holding the text (case-sensitive), -1 when none does.
    int IndexOfText(const QString &text) const;

    // The largest ticket file of the setting SCS_TICKET_FILE_MAX_MB (megabytes, 16 when unset).
    static qint64 MaxFileBytes(TDMSession *session);

    // The payment type of the reservation system's code: the exact code, else the one code that
    // holds it, else the user's choice in the codes' book (11013); fails with chosen set when
    // nothing was chosen.
    static TObjectID FindScsTypePayId(TDMSession *session, const QString &code, bool &chosen, bool silent);
    // The currency of the code; 0 for an empty code.
    static TObjectID FindCurrencyId(TDMSession *session, const QString &code, const TTicketNotFoundFunc &onNotFound);
    // The tax type of the code; a missing one is added with addSilently (an empty code, sought
    // like any other, is never added).
    static TObjectID FindTypeTaxId(TDMSession *session, const QString &code, bool addSilently,
                                   const TTicketNotFoundFunc &onNotFound);
    // The airport of the Latin or Russian code; 0 for an empty code.
    static TObjectID FindAirportIdByCode(TDMSession *session, const QString &code, const TTicketNotFoundFunc &onNotFound);
    // The service class's letter as stored; empty for an empty code or none found.
    static void FindClassCode(TDMSession *session, const QString &code, const TTicketNotFoundFunc &onNotFound,
                              QString &result);
    // The carrier's organisation code; a missing carrier is added as an organisation.
    static void FindCarrierCode(TDMSession *session, const QString &code, TpdSaleDetail *coupon, QString &result);
    // The state a carrier added as an organisation gets: that of a new or of an imported record.
    enum TCarrierState { CarrierInserted, CarrierImported };
    // The carrier's organisation code, a missing one added in its groups with its parameter
    // "KOD" (added then true); empty for an empty code.
    static QString CarrierCode(TDMSession *session, const QString &code, TpdSaleDetail *coupon, TCarrierState state,
                               bool &added);
    // The airport of the name; several or none of it are chosen by the user.
    static TObjectID FindAirportIdByName(TDMSession *session, const QString &name, bool &chosen, bool silent);

    // Opens the numbered book as a chooser (never in silent mode); true with the chosen key value.
    static bool ChooseFromNsi(bool silent, const TScsNsiChoice &choice, QVariant &chosen);
};
