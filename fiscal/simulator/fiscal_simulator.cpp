// The fiscal registrar simulator: one connection at a time, served with blocking reads on the
// simulator's thread; a connection left unanswered on purpose is held open beside it.
#include "fiscal_simulator.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <atomic>
#include <future>
#include <cmath>
#include <map>
#include <vector>

namespace {

// Plays a fiscal registrar over TCP. Start launches a thread that runs TImpl::run, which accepts a
// connection and hands it to serve; serve reads a command number and its arguments through
// TReader, consults the fault list, lets apply change the registrar state, saves that state and
// writes the reply. A receipt travels through apply as the open document doc: opened, filled with
// items, made fiscal by payment, then closed into the journal. The state belongs to TImpl and is
// guarded by its mutex, which the public methods and serve take; the TImpl helpers expect it to be
// held already. The stop and dead flags are atomics, read by the thread without the lock.
const QString ReceiptCode = QStringLiteral("4082957");
const QString ShiftCode = QStringLiteral("6193048");
const QString ProgramCode = QStringLiteral("7305186");
// Lines longer than this end the connection (a client that never sends LF).
constexpr int MaxLine = 64 * 1024;

// The argument kinds of each command after its number: I an integer, L a line.
const QHash<int, QByteArray> &argumentKinds()
{
    // The protocol sends no argument count, so this table alone tells serve how many bytes belong
    // to a command. Command 6, "LIL", is a line, an integer and another line. A number not listed
    // here yields an empty string: no arguments are read for it and apply answers -30.
    static const QHash<int, QByteArray> kinds {
        {1, ""},     {2, "L"},       {3, ""},     {6, "LIL"},    {7, ""},  {8, "IILL"},
        {9, "IILLLL"}, {12, "LL"},   {14, "L"},   {15, "L"},     {17, "I"}, {18, ""},
        {19, ""},    {21, "LLLLL"},  {22, "I"},   {24, "IIILLLL"}, {25, ""}, {26, ""},
        {27, ""},    {28, "IIIIII"}, {29, ""},    {30, ""},
    };
    // A reference to the static table can be returned because it is built once and lives until the
    // program ends.
    return kinds;
}

// A number in the protocol's form: digits with ',' before the fraction.
bool wireNumber(const QString &text, double *value)
{
    static const QRegularExpression form(QStringLiteral("^-?\\d+(,\\d+)?$"));
    if (!form.match(text).hasMatch())
        return false;
    *value = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return true;
}

// The sign is dropped, since the two counters only grow. Rounding matters: 0.29 * 100 is
// 28.999999999999996 in a double, which llround makes 29 where a plain cast would give 28.
qint64 hundredths(double v)
{
    return qint64(std::llround(std::fabs(v) * 100));
}

// Four bytes, most significant first: 258 goes out as 00 00 01 02 and -6 as FF FF FF FA.
// TReader::integer is the inverse.
void putInt(QByteArray &out, qint32 v)
{
    const quint32 u = quint32(v);
    out.append(char(u >> 24)).append(char(u >> 16)).append(char(u >> 8)).append(char(u));
}

// Text travels in windows-1251 and ends with CR LF; TReader::line decodes the same form.
void putLine(QByteArray &out, const QString &text)
{
    QStringEncoder encode("windows-1251");
    out.append(QByteArray(encode(text))).append("\r\n");
}

// Six integers, 24 bytes, in the order day, month, year, hour, minute, second. Command 28 takes
// its arguments in the same order.
void putTime(QByteArray &out, const QDateTime &t)
{
    const QDate d = t.date();
    const QTime tm = t.time();
    for (int v : {d.day(), d.month(), d.year(), tm.hour(), tm.minute(), tm.second()})
        putInt(out, v);
}

// The reply of a command that failed: its fields blank, so that the client reads its result.
QByteArray blankReply(int command)
{
    QByteArray out;
    // Each shape has to list the same fields in the same order as apply writes for that command,
    // or the client would take a field for the result code. For 19, "LI", a failure gives CR LF
    // and four zero bytes, and serve appends the code after them. Commands without an entry get no
    // fields.
    const QHash<int, QByteArray> shapes {{9, "L"}, {18, "LIIIIIIIIIIIILLIIIII"}, {19, "LI"}, {26, "L"},
                                         {27, "IIIIII"}, {29, "II"}, {30, "LIL"}};
    for (char kind : shapes.value(command)) {
        if (kind == 'I')
            putInt(out, 0);
        else
            out.append("\r\n");
    }
    return out;
}

// What a command does to the state: its reply before the result code, and the code.
struct TReply
{
    QByteArray body;
    // Zero means success; the refusals in apply are negative.
    qint32 code = 0;
    // Leaves the result code out of the reply; apply sets it for command 29, whose answer is just
    // its two counters.
    bool noCode = false;
};

// A planned misbehaviour for one command. Refuse works with times and code, while the other kinds
// wait for countdown to run out and then fire once. The public methods fill the fields by
// position, so their order here must not change without changing those calls.
struct TFault
{
    enum Kind { Refuse, DropBefore, DropAfter, Silent, LongLine } kind;
    int command = 0;
    int countdown = 1; // the coming that triggers it (1: the next)
    int times = 1;     // refusals left
    qint32 code = 0;
};

} // namespace

// The whole state behind the public class. Its methods do not lock, so a caller must hold the
// mutex around apply, save, toJson and the helpers they use.
struct TFiscalSimulator::TImpl
{
    // Mutable so that const getters can lock it. QMutex is not recursive: a method that already
    // holds it must not call another one that locks.
    mutable QMutex mutex;
    // registrar state
    QString number = QStringLiteral("FR-000001");
    bool fiscal = true;
    QString registrationNumber = QStringLiteral("РН 0001");
    QString unn = QStringLiteral("190000001");
    // Indexed by user type minus 2: the first entry signs in type 2, the second type 3, the third
    // type 4.
    QString codes[3] = {ReceiptCode, ShiftCode, ProgramCode};
    // 0 when nobody is signed in. Type 2 may work with documents, 3 may take reports, 4 may set
    // the clock.
    int userType = 0;
    QString userName;
    bool shiftOpen = false;
    // In the registrar's own time, as clock() gives it, so that the shift's age is measured on one
    // clock.
    QDateTime shiftOpened;
    int closedShifts = 0;
    // The number the next fiscal document will take; the last one used is this minus 1.
    int nextCheck = 1;
    // Kept in hundredths as integers, so that long sums gather no rounding error. This one grows
    // with documents of kinds 1 and 9, counter2 with kinds 3 and 10. A Z report resets neither.
    qint64 counter1 = 0;
    qint64 counter2 = 0;
    qint64 clockOffset = 0; // seconds the registrar's clock is ahead
    // Cash by section number. Documents of kinds 9 and 10 move the money of section 1.
    std::map<int, double> cash;
    QJsonObject doc; // the open document; empty when none
    // Keyed by document kind in decimal, each value holding a count and a sum; a Z report empties
    // it.
    QJsonObject shiftTotals;
    QJsonArray journal;
    // simulator state
    QString stateFile;
    std::vector<TFault> faults;
    bool zLeavesOpen = false;
    int replyDelay = 0;
    // 0 applies the delay to every command.
    int replyDelayCommand = 0;
    std::atomic<bool> dead {false};
    std::atomic<bool> stop {false};
    QList<TFiscalCommandRecord> commands;
    int connections = 0;
    // Holds the requested port until the first successful listen, then the real one, so that
    // listening again after a dead spell returns to the same port.
    quint16 port = 0;
    QHostAddress address;
    // Not null from Start until Stop; this is how both tell whether the simulator is running.
    QThread *thread = nullptr;
    // Points at the public OnJournal member rather than copying it, so a function assigned after
    // construction is still the one called.
    std::function<void(const QJsonObject &)> *onJournal = nullptr;

    QDateTime clock() const { return QDateTime::currentDateTime().addSecs(clockOffset); }
    double drawer() const
    {
        double sum = 0;
        for (const auto &c : cash)
            sum += c.second;
        return sum;
    }

    // Stamps the entry with the registrar's time and appends it before the callback runs. During a
    // command the callback runs with the mutex held, so it must not call the simulator's locking
    // methods such as State or Journal.
    void addJournal(QJsonObject entry)
    {
        entry[QStringLiteral("time")] = clock().toString(Qt::ISODate);
        journal.append(entry);
        if (onJournal && *onJournal)
            (*onJournal)(entry);
    }
    // The open document leaves: a fiscal one stays in the journal as it is, closed; a copy
    // goes to the journal; any other is annulled.
    void closeDocument(bool byClose)
    {
        if (doc.isEmpty())
            return;
        if (doc.value(QStringLiteral("fiscal")).toBool()) {
            // makeFiscal has already journaled this receipt, so its entry is updated in place
            // instead of adding a second one. The search runs from the end, where the newest
            // entries are, and compares the type too, because a copy carries the number of its
            // original. The update does not reach the onJournal callback.
            for (qsizetype i = journal.size() - 1; i >= 0; --i) {
                QJsonObject e = journal.at(i).toObject();
                if (e.value(QStringLiteral("type")) == QLatin1String("receipt")
                    && e.value(QStringLiteral("number")).toInt() == doc.value(QStringLiteral("number")).toInt()) {
                    e[QStringLiteral("closed")] = true;
                    // Command 2 may have added lines after the payment; the entry written at
                    // payment time lacks them.
                    e[QStringLiteral("lines")] = doc.value(QStringLiteral("lines"));
                    journal[i] = e;
                    break;
                }
            }
        } else {
            QJsonObject e = doc;
            e.remove(QStringLiteral("fiscal"));
            // A copy counts as printed only when command 3 closes it. Signing out with command 1
            // passes byClose as false, and then a copy is annulled as well.
            e[QStringLiteral("type")] = doc.value(QStringLiteral("copy")).toBool() && byClose
                                           ? QStringLiteral("copy")
                                           : QStringLiteral("annulled");
            e.remove(QStringLiteral("copy"));
            addJournal(e);
        }
        // An empty object is what the rest of the code takes for "no open document".
        doc = QJsonObject();
    }
    // The open document takes its number and counts (its payment or sum was accepted).
    void makeFiscal(double cashPaid, double cardPaid)
    {
        // The caller has checked rights, sums and state beforehand; nothing is refused from here
        // on. Example: kind 1, total 10, card 4 adds 1000 to counter1 and puts 6 in the drawer.
        const int kind = doc.value(QStringLiteral("kind")).toInt();
        const double total = doc.value(QStringLiteral("total")).toDouble();
        doc[QStringLiteral("fiscal")] = true;
        doc[QStringLiteral("number")] = nextCheck++;
        doc[QStringLiteral("cash")] = cashPaid;
        doc[QStringLiteral("card")] = cardPaid;
        if (kind == 1 || kind == 9)
            counter1 += hundredths(total);
        if (kind == 3 || kind == 10)
            counter2 += hundredths(total);
        // Kinds 3 and 10 take money out of the drawer, the others put it in.
        const double sign = (kind == 3 || kind == 10) ? -1 : 1;
        if (kind == 9 || kind == 10) {
            cash[1] += sign * total;
        } else {
            // Reckoned from the total, not from the cash handed over, so change does not stay in
            // the drawer: total 10 paid with 20 in cash adds 10.
            const double inCash = std::max(0.0, total - cardPaid);
            const QJsonArray items = doc.value(QStringLiteral("items")).toArray();
            // Paid without a card, each item's amount goes to its own section.
            if (cardPaid == 0) {
                for (const QJsonValue &v : items)
                    cash[v[QStringLiteral("section")].toInt()] += sign * v[QStringLiteral("amount")].toDouble();
            } else if (!items.isEmpty()) {
                // With a card involved the cash part is not split: it all goes to the first item's
                // section. Items of 6 in section 1 and 4 in section 2, with 3 by card, put 7 in
                // section 1.
                cash[items.at(0)[QStringLiteral("section")].toInt()] += sign * inCash;
            }
        }
        const QString key = QString::number(kind);
        // QJson values are copies, so the object is taken out, changed and put back.
        QJsonObject k = shiftTotals.value(key).toObject();
        k[QStringLiteral("count")] = k.value(QStringLiteral("count")).toInt() + 1;
        k[QStringLiteral("sum")] = k.value(QStringLiteral("sum")).toDouble() + total;
        shiftTotals[key] = k;
        QJsonObject e = doc;
        e.remove(QStringLiteral("fiscal"));
        e.remove(QStringLiteral("copy"));
        e[QStringLiteral("type")] = QStringLiteral("receipt");
        // The journal shows the receipt from the moment it becomes fiscal; closeDocument later
        // turns this to true.
        e[QStringLiteral("closed")] = false;
        addJournal(e);
    }

    TReply apply(int command, const QStringList &a);
    QJsonObject toJson() const;
    void fromJson(const QJsonObject &o);
    void save() const;
    // Listens, tells start whether it could (the error text, empty when it listens), serves.
    void run(std::promise<QString> *listening);
    void serve(QTcpSocket *socket, std::vector<std::unique_ptr<QTcpSocket>> &held);
};

// Carries out one command against the state. Each case checks rights first, then the document,
// then the values, and changes the state only after its last check, so a refused command leaves
// everything as it was. The order of checks also decides which code is returned when several would
// fit. The caller holds the mutex and saves afterwards.
TReply TFiscalSimulator::TImpl::apply(int command, const QStringList &a)
{
    TReply r;
    // Integers arrive here as decimal text; an index past the end gives an empty string and so 0.
    auto num = [&](int i) { return a.value(i).toInt(); };
    const bool cashier = userType == 2;
    const bool hasDoc = !doc.isEmpty();
    switch (command) {
    case 1:
        // Signing out also ends the open document: a fiscal one is closed, any other is annulled.
        closeDocument(false);
        userType = 0;
        userName.clear();
        break;
    // Accepted with code 0 and no effect on the state.
    case 7:
    case 22:
    case 25:
        break;
    case 6: {
        const int type = num(1);
        // The const reference keeps the temporary returned by value() alive to the end of the
        // block.
        const QString &code = a.value(0);
        // The code has to fit the requested type; a code that belongs to another type is refused.
        // A failed sign-in leaves the current user signed in.
        const bool ok = (type == 2 && code == codes[0]) || (type == 3 && code == codes[1])
                        || (type == 4 && code == codes[2]);
        if (!ok) {
            r.code = -25;
            break;
        }
        userType = type;
        userName = a.value(2);
        break;
    }
    case 2:
        // Text within a document waits in its lines and reaches the journal with it; outside one
        // it becomes a journal entry of its own.
        if (hasDoc) {
            QJsonArray lines = doc.value(QStringLiteral("lines")).toArray();
            lines.append(a.value(0));
            doc[QStringLiteral("lines")] = lines;
        } else {
            addJournal(QJsonObject {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), a.value(0)}});
        }
        break;
    case 3:
        closeDocument(true);
        break;
    case 8:
    // Commands 8 and 24 both open a document; 24 opens a copy of an earlier receipt.
    case 24: {
        if (!cashier) {
            r.code = -6;
            break;
        }
        if (hasDoc) {
            r.code = -5;
            break;
        }
        // Measured on the registrar's clock: exactly 86400 seconds still passes, 86401 is refused
        // until a Z report closes the shift.
        if (shiftOpen && shiftOpened.secsTo(clock()) > 24 * 3600) {
            r.code = -9;
            break;
        }
        QJsonObject d {{QStringLiteral("kind"), num(0)}, {QStringLiteral("user"), userName},
                       {QStringLiteral("total"), 0.0}, {QStringLiteral("fiscal"), false},
                       {QStringLiteral("items"), QJsonArray()}, {QStringLiteral("tags"), QJsonObject()},
                       {QStringLiteral("lines"), QJsonArray()}};
        if (command == 24) {
            bool known = false;
            // The journal is not cut at the end of a shift, so receipts of earlier shifts can be
            // copied too.
            for (const QJsonValue &e : journal)
                known = known
                        || (e[QStringLiteral("type")] == QLatin1String("receipt")
                            && e[QStringLiteral("number")].toInt() == num(2));
            if (!known) {
                r.code = -12;
                break;
            }
            d[QStringLiteral("copy")] = true;
            d[QStringLiteral("number")] = num(2);
            // The two templates are the last two arguments in both commands; 24 has three more
            // arguments before them than 8.
            d[QStringLiteral("templates")] = QJsonArray {a.value(5), a.value(6)};
        } else {
            d[QStringLiteral("templates")] = QJsonArray {a.value(2), a.value(3)};
        }
        // The first document opens the shift. This comes after the last refusal, so a rejected
        // command does not open one.
        if (!shiftOpen) {
            shiftOpen = true;
            shiftOpened = clock();
        }
        doc = d;
        break;
    }
    case 9: {
        if (!cashier) {
            r.code = -6;
            break;
        }
        if (!hasDoc) {
            r.code = -11;
            break;
        }
        double price = 0;
        double count = 0;
        // Both numbers are checked before the document is touched, so a bad one adds no item.
        if (!wireNumber(a.value(2), &price) || !wireNumber(a.value(3), &count)) {
            r.code = -3;
            break;
        }
        const double amount = price * count;
        QJsonArray items = doc.value(QStringLiteral("items")).toArray();
        // Price and count are kept as the client sent them, in text; the amount is the computed
        // number that makeFiscal later adds to the section.
        items.append(QJsonObject {{QStringLiteral("section"), num(0)}, {QStringLiteral("price"), a.value(2)},
                                  {QStringLiteral("count"), a.value(3)}, {QStringLiteral("name"), a.value(4)},
                                  {QStringLiteral("amount"), amount}});
        doc[QStringLiteral("items")] = items;
        doc[QStringLiteral("total")] = doc.value(QStringLiteral("total")).toDouble() + amount;
        // The reply gives the amount in ten-thousandths: "2,50" times "3" is 7.5 and is sent as
        // 75000.
        putLine(r.body, QString::number(std::llround(amount * 10000)));
        break;
    }
    case 12: {
        if (!cashier) {
            r.code = -6;
            break;
        }
        if (!hasDoc) {
            r.code = -11;
            break;
        }
        QJsonObject tags = doc.value(QStringLiteral("tags")).toObject();
        // A tag sent twice keeps its last value.
        tags[a.value(0)] = a.value(1);
        doc[QStringLiteral("tags")] = tags;
        break;
    }
    case 14:
    case 15: {
        if (!cashier) {
            r.code = -6;
            break;
        }
        // Command 14 completes a document of kind 9 and 15 one of kind 10, each opened beforehand
        // by command 8. One that is already fiscal is refused, so that its sum is not counted
        // twice.
        const int kind = command == 14 ? 9 : 10;
        if (!hasDoc || doc.value(QStringLiteral("kind")).toInt() != kind || doc.value(QStringLiteral("fiscal")).toBool()) {
            r.code = -11;
            break;
        }
        double sum = 0;
        if (!wireNumber(a.value(0), &sum)) {
            r.code = -3;
            break;
        }
        if (sum == 0) {
            r.code = -14;
            break;
        }
        // Only taking money out is limited by the drawer. The tolerance covers binary fractions:
        // 0.7 + 0.1 gives 0.7999999999999999, and taking out 0.8 must still pass.
        if (command == 15 && sum > drawer() + 1e-9) {
            r.code = -17;
            break;
        }
        // makeFiscal reads the sum from the document, so it has to be set first. The payments
        // passed are 0 because these two kinds do not use them.
        doc[QStringLiteral("total")] = sum;
        makeFiscal(0, 0);
        break;
    }
    case 21: {
        if (!cashier) {
            r.code = -6;
            break;
        }
        if (!hasDoc) {
            r.code = -11;
            break;
        }
        double values[5] = {};
        bool form = true;
        // The first malformed sum ends the parsing of the rest. All five must be well formed,
        // though only the first two, cash and card, count towards the payment.
        for (int i = 0; i < 5; ++i)
            form = form && wireNumber(a.value(i), &values[i]);
        if (!form) {
            r.code = -3;
            break;
        }
        // A copy moves no money and takes no new number. It stays non-fiscal, which lets
        // closeDocument journal it as a copy.
        if (doc.value(QStringLiteral("copy")).toBool()) {
            doc[QStringLiteral("paid")] = true;
            break;
        }
        if (doc.value(QStringLiteral("fiscal")).toBool()) {
            r.code = -5;
            break;
        }
        const double total = doc.value(QStringLiteral("total")).toDouble();
        if (total == 0) {
            r.code = -14;
            break;
        }
        // Paying more than the total is accepted, paying less is not. The tolerance lets 0.3
        // settle a total of 0.1 + 0.2, which is 0.30000000000000004 in a double.
        if (values[0] + values[1] + 1e-9 < total) {
            r.code = -16;
            break;
        }
        makeFiscal(values[0], values[1]);
        break;
    }
    case 17: {
        if (userType != 3) {
            r.code = -6;
            break;
        }
        // An argument of 1 makes a Z report, any other value an X report, which changes no totals.
        const bool z = num(0) == 1;
        // Journaled before the reset below, so that a Z report shows the totals of the shift it
        // ends.
        addJournal(QJsonObject {{QStringLiteral("type"), z ? QStringLiteral("Z") : QStringLiteral("X")},
                                {QStringLiteral("totals"), shiftTotals},
                                {QStringLiteral("counter1"), counter1},
                                {QStringLiteral("counter2"), counter2},
                                {QStringLiteral("drawer"), drawer()}});
        if (z) {
            shiftTotals = QJsonObject();
            // With the fault switched on the totals are still cleared, but the shift stays open
            // and keeps its opening time.
            if (!zLeavesOpen) {
                // A Z report without an open shift does not count as a closed one.
                if (shiftOpen)
                    ++closedShifts;
                shiftOpen = false;
            }
        }
        break;
    }
    case 18: {
        // The client reads these fields by position. A change here must be made in the shape of
        // command 18 in blankReply too.
        putLine(r.body, number);
        putInt(r.body, nextCheck);
        putInt(r.body, 0);
        putInt(r.body, 1);
        putInt(r.body, userType);
        putInt(r.body, shiftOpen ? 1 : 0);
        // The six time fields are sent even without a shift, filled with a fixed date, so that the
        // later fields keep their places.
        putTime(r.body, shiftOpen ? shiftOpened : QDateTime(QDate(2000, 1, 1), QTime(0, 0)));
        putInt(r.body, fiscal ? 1 : 0);
        putLine(r.body, fiscal ? registrationNumber : QString());
        putLine(r.body, unn);
        putInt(r.body, closedShifts);
        // The last number used: 0 on a new registrar, where nextCheck is 1.
        putInt(r.body, nextCheck - 1);
        putInt(r.body, hasDoc ? doc.value(QStringLiteral("kind")).toInt() : 0);
        putInt(r.body, int(journal.size()));
        putInt(r.body, 0);
        break;
    }
    case 19:
        putLine(r.body, number);
        putInt(r.body, nextCheck);
        break;
    case 26:
        putLine(r.body, QStringLiteral("Симулятор ФР 1.0"));
        break;
    case 27:
        putTime(r.body, clock());
        break;
    case 28: {
        if (userType != 4) {
            r.code = -6;
            break;
        }
        // The arguments come as day, month, year, while QDate takes year, month, day. An
        // impossible date such as 31 February makes the value invalid and gives -21.
        const QDateTime t(QDate(num(2), num(1), num(0)), QTime(num(3), num(4), num(5)));
        if (!t.isValid()) {
            r.code = -21;
            break;
        }
        // The host's clock is left alone; only the difference is kept. A time 90 seconds ahead
        // stores 90, and clock() adds it from then on.
        clockOffset = QDateTime::currentDateTime().secsTo(t);
        break;
    }
    case 29:
        putInt(r.body, qint32(counter1));
        putInt(r.body, qint32(counter2));
        r.noCode = true;
        break;
    case 30:
        putLine(r.body, number);
        putInt(r.body, 0);
        putLine(r.body, fiscal ? QStringLiteral("ФИСКАЛЬНЫЙ РЕЖИМ") : QString());
        break;
    default:
        r.code = -30;
        break;
    }
    return r;
}

// Serves both the state file and State(). The keys must match those in fromJson. Faults, recorded
// commands and connection counts are not part of it, so they do not survive in the file.
QJsonObject TFiscalSimulator::TImpl::toJson() const
{
    // JSON object keys are strings, so section numbers are written as text and fromJson turns them
    // back.
    QJsonObject cashObject;
    for (const auto &c : cash)
        cashObject[QString::number(c.first)] = c.second;
    return QJsonObject {
        {QStringLiteral("number"), number},
        {QStringLiteral("fiscal"), fiscal},
        {QStringLiteral("registrationNumber"), registrationNumber},
        {QStringLiteral("unn"), unn},
        {QStringLiteral("codes"), QJsonArray {codes[0], codes[1], codes[2]}},
        {QStringLiteral("userType"), userType},
        {QStringLiteral("userName"), userName},
        {QStringLiteral("shiftOpen"), shiftOpen},
        {QStringLiteral("shiftOpened"), shiftOpened.toString(Qt::ISODate)},
        {QStringLiteral("closedShifts"), closedShifts},
        {QStringLiteral("nextCheck"), nextCheck},
        {QStringLiteral("counter1"), counter1},
        {QStringLiteral("counter2"), counter2},
        {QStringLiteral("clockOffset"), clockOffset},
        {QStringLiteral("cash"), cashObject},
        {QStringLiteral("document"), doc},
        {QStringLiteral("shiftTotals"), shiftTotals},
        {QStringLiteral("journal"), journal},
    };
}

// Replaces the state with the one read. The first four fields keep their present values when a key
// is missing; most of the others fall back to zero or empty, and nextCheck to 1, the first valid
// number.
void TFiscalSimulator::TImpl::fromJson(const QJsonObject &o)
{
    number = o.value(QStringLiteral("number")).toString(number);
    fiscal = o.value(QStringLiteral("fiscal")).toBool(fiscal);
    registrationNumber = o.value(QStringLiteral("registrationNumber")).toString(registrationNumber);
    unn = o.value(QStringLiteral("unn")).toString(unn);
    const QJsonArray c = o.value(QStringLiteral("codes")).toArray();
    // A shorter array leaves the remaining codes as they were.
    for (int i = 0; i < 3 && i < c.size(); ++i)
        codes[i] = c.at(i).toString();
    userType = o.value(QStringLiteral("userType")).toInt();
    userName = o.value(QStringLiteral("userName")).toString();
    shiftOpen = o.value(QStringLiteral("shiftOpen")).toBool();
    shiftOpened = QDateTime::fromString(o.value(QStringLiteral("shiftOpened")).toString(), Qt::ISODate);
    closedShifts = o.value(QStringLiteral("closedShifts")).toInt();
    nextCheck = o.value(QStringLiteral("nextCheck")).toInt(1);
    // toInteger keeps the full 64 bits, which toInt would not.
    counter1 = o.value(QStringLiteral("counter1")).toInteger();
    counter2 = o.value(QStringLiteral("counter2")).toInteger();
    clockOffset = o.value(QStringLiteral("clockOffset")).toInteger();
    // Otherwise sections absent from the file would keep their old cash and distort the drawer.
    cash.clear();
    const QJsonObject cashObject = o.value(QStringLiteral("cash")).toObject();
    for (auto it = cashObject.begin(); it != cashObject.end(); ++it)
        cash[it.key().toInt()] = it.value().toDouble();
    doc = o.value(QStringLiteral("document")).toObject();
    shiftTotals = o.value(QStringLiteral("shiftTotals")).toObject();
    journal = o.value(QStringLiteral("journal")).toArray();
}

void TFiscalSimulator::TImpl::save() const
{
    if (stateFile.isEmpty())
        return;
    // QSaveFile writes to a temporary file and replaces the target on commit, so an interrupted
    // write leaves the previous state readable. Without a file name the state lives in memory
    // only, and a failed write is not reported.
    QSaveFile file(stateFile);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(toJson()).toJson());
    file.commit();
}

namespace {

// Blocking reads of one connection; false once the peer is gone or the simulator stops.
class TReader
{
public:
    // Neither the socket nor the flag is owned; both must outlive the reader.
    TReader(QTcpSocket *socket, const std::atomic<bool> &stop) : m_socket(socket), m_stop(stop) { }
    bool bytes(qsizetype n, QByteArray &out)
    {
        // Buffered bytes are checked before the connection state, so data that arrived ahead of a
        // disconnect is still delivered. The wait goes in slices of 50 ms so that a stop is
        // noticed soon.
        while (m_socket->bytesAvailable() < n) {
            if (m_stop || m_socket->state() != QAbstractSocket::ConnectedState)
                return false;
            m_socket->waitForReadyRead(50);
        }
        out = m_socket->read(n);
        return true;
    }
    bool integer(qint32 &v, QByteArray &raw)
    {
        QByteArray b;
        if (!bytes(4, b))
            return false;
        // raw gathers the bytes exactly as received, for the command record.
        raw += b;
        // Read as unsigned, because a plain char of 0x80 or more could be sign-extended and spoil
        // the higher bytes.
        const auto *u = reinterpret_cast<const uchar *>(b.constData());
        v = qint32((quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]));
        return true;
    }
    bool line(QString &text, QByteArray &raw)
    {
        QByteArray b;
        for (;;) {
            // Reads one byte at a time and stops at LF, so that the bytes of the next argument
            // stay in the socket.
            if (m_socket->bytesAvailable() > 0 || m_socket->waitForReadyRead(50)) {
                QByteArray c = m_socket->read(1);
                if (c.isEmpty())
                    continue;
                raw += c;
                if (c.at(0) == '\n')
                    break;
                b += c;
                // A false return makes serve drop the connection, which keeps an endless line from
                // filling memory.
                if (b.size() > MaxLine)
                    return false;
            } else if (m_stop || m_socket->state() != QAbstractSocket::ConnectedState) {
                return false;
            }
        }
        // The CR is optional: a line ended by LF alone is accepted too.
        if (b.endsWith('\r'))
            b.chop(1);
        QStringDecoder decode("windows-1251");
        text = decode(b);
        return true;
    }
    // Waits for the first byte of what follows (the arguments).
    bool waitForMore()
    {
        while (m_socket->bytesAvailable() == 0) {
            if (m_stop || m_socket->state() != QAbstractSocket::ConnectedState)
                return false;
            m_socket->waitForReadyRead(20);
        }
        return true;
    }

private:
    QTcpSocket *m_socket;
    // A reference, so that a stop set by another thread is seen in the middle of a read.
    const std::atomic<bool> &m_stop;
};

} // namespace

// Serves one connection to its end, command after command; no other is accepted meanwhile.
// Returning destroys the socket and so closes the connection, unless it was moved to held.
void TFiscalSimulator::TImpl::serve(QTcpSocket *socket, std::vector<std::unique_ptr<QTcpSocket>> &held)
{
    std::unique_ptr<QTcpSocket> own(socket);
    int connection = 0;
    {
        QMutexLocker lock(&mutex);
        // Counts on across Stop and Start, so connection numbers do not repeat within one
        // simulator.
        connection = ++connections;
    }
    TReader read(socket, stop);
    for (;;) {
        TFiscalCommandRecord record;
        record.connection = connection;
        qint32 command = 0;
        // The one regular end of the loop: the client has gone or the simulator is stopping.
        if (!read.integer(command, record.raw))
            return;
        record.command = command;
        const QByteArray kinds = argumentKinds().value(command);
        // Only commands with arguments are waited on; after one without them the client is
        // expecting its reply, and waiting would block both sides.
        if (!kinds.isEmpty()) {
            QElapsedTimer gap;
            gap.start();
            if (!read.waitForMore())
                return;
            record.gapMs = gap.elapsed();
        }
        for (char kind : kinds) {
            if (kind == 'I') {
                qint32 v = 0;
                if (!read.integer(v, record.raw))
                    return;
                record.args << QString::number(v);
            } else {
                QString text;
                if (!read.line(text, record.raw))
                    return;
                record.args << text;
            }
        }
        // The faults are decided under the lock, but most of them act after it is released, so
        // that a delay or a slow write does not block the getters.
        TReply reply;
        bool dropBefore = false;
        bool dropAfter = false;
        bool silent = false;
        bool longLine = false;
        bool refused = false;
        int delay = 0;
        {
            QMutexLocker lock(&mutex);
            // Recorded before the faults are looked at, so refused and dropped commands are listed
            // as well.
            commands << record;
            for (auto it = faults.begin(); it != faults.end();) {
                if (it->command != command) {
                    ++it;
                    continue;
                }
                if (it->kind == TFault::Refuse) {
                    // Only one Refuse is used per coming. With two queued for a command, the
                    // second waits, its times untouched, until the first is spent and erased.
                    if (!refused) {
                        refused = true;
                        reply.code = it->code;
                        if (--it->times <= 0) {
                            it = faults.erase(it);
                            continue;
                        }
                    }
                    ++it;
                    continue;
                }
                // With nth 3 the countdown goes 2, 1, 0 and the fault fires on the third coming.
                // Refused comings are counted as well.
                if (--it->countdown > 0) {
                    ++it;
                    continue;
                }
                dropBefore = dropBefore || it->kind == TFault::DropBefore;
                dropAfter = dropAfter || it->kind == TFault::DropAfter;
                silent = silent || it->kind == TFault::Silent;
                longLine = longLine || it->kind == TFault::LongLine;
                it = faults.erase(it);
            }
            // Leaves before apply, so the state is as if the command had not come.
            if (dropBefore) {
                socket->abort();
                return;
            }
            if (!refused) {
                reply = apply(command, record.args);
                // Saved before the reply is sent, so a client that has its answer finds the change
                // already in the state file.
                save();
            }
            // Covers both a Refuse fault and a refusal by apply, whose body is still empty at that
            // point.
            if (reply.code != 0 && reply.body.isEmpty())
                reply.body = blankReply(command);
            delay = replyDelayCommand == 0 || replyDelayCommand == command ? replyDelay : 0;
        }
        // The command has been applied and saved by now unless it was refused; the client sees
        // just a broken connection and cannot tell.
        if (dropAfter) {
            socket->abort();
            return;
        }
        if (silent) {
            // Moving the socket out keeps it open after serve returns, and run goes on to accept
            // the next connection.
            held.push_back(std::move(own));
            return;
        }
        if (delay > 0)
            QThread::msleep(delay);
        QByteArray out;
        // The filler has no LF, so a client reading a line keeps on reading; the real reply
        // follows it.
        if (longLine)
            out = QByteArray(1024 * 1024, 'x');
        out += reply.body;
        if (!reply.noCode)
            putInt(out, reply.code);
        socket->write(out);
        socket->flush();
        // This thread runs no event loop, so the bytes leave only while they are waited for here.
        while (socket->bytesToWrite() > 0 && socket->state() == QAbstractSocket::ConnectedState && !stop)
            socket->waitForBytesWritten(50);
        if (longLine) {
            // Held open, so that the client is not helped out of its endless line by a disconnect.
            held.push_back(std::move(own));
            return;
        }
    }
}

// The body of the simulator's thread. The server and sockets are created and destroyed here
// because Qt network objects must be used on the thread they belong to.
void TFiscalSimulator::TImpl::run(std::promise<QString> *listening)
{
    std::unique_ptr<QTcpServer> server;
    std::vector<std::unique_ptr<QTcpSocket>> held;
    auto listen = [&] {
        server.reset(new QTcpServer);
        server->listen(address, port);
    };
    listen();
    const bool ok = server->isListening();
    // With port 0 the system picks one; it is stored before the promise is fulfilled, so Port() is
    // right once Start returns.
    if (ok)
        port = server->serverPort();
    // Start is blocked on this, so it has to be set on both outcomes. The promise lives on Start's
    // stack and must not be touched after this.
    listening->set_value(ok ? QString() : server->errorString());
    if (!ok)
        return;
    while (!stop) {
        if (dead) {
            // Destroying the server closes the listening port, so new connections are refused.
            // Held connections are left as they are.
            if (server)
                server.reset();
            QThread::msleep(20);
            continue;
        }
        if (!server)
            listen();
        // Connections held unanswered go when their peer does.
        for (auto it = held.begin(); it != held.end();) {
            (*it)->waitForReadyRead(0);
            (*it)->readAll();
            if ((*it)->state() != QAbstractSocket::ConnectedState)
                it = held.erase(it);
            else
                ++it;
        }
        if (!server->waitForNewConnection(50))
            continue;
        while (QTcpSocket *socket = server->nextPendingConnection()) {
            // Pending sockets are children of the server. Detached, a held one outlives the server
            // when SetDead destroys it, and only its unique_ptr deletes it.
            socket->setParent(nullptr);
            serve(socket, held);
        }
    }
}

TFiscalSimulator::TFiscalSimulator()
    : d(new TImpl)
{
    d->onJournal = &OnJournal;
}

TFiscalSimulator::~TFiscalSimulator()
{
    // The thread uses the state and OnJournal, so it must have ended before the members are
    // destroyed.
    Stop();
}

void TFiscalSimulator::SetNumber(const QString &number)
{
    QMutexLocker lock(&d->mutex);
    d->number = number;
}

void TFiscalSimulator::SetFiscal(bool fiscal)
{
    QMutexLocker lock(&d->mutex);
    d->fiscal = fiscal;
}

void TFiscalSimulator::SetStateFile(const QString &path)
{
    QMutexLocker lock(&d->mutex);
    d->stateFile = path;
}

bool TFiscalSimulator::Start(const QHostAddress &address, quint16 port, QString *error)
{
    // A second Start while running succeeds and ignores its arguments.
    if (d->thread)
        return true;
    if (!address.isLoopback()) {
        if (error)
            *error = QStringLiteral("Симулятор слушает только 127.0.0.1: адрес %1 не принят").arg(address.toString());
        return false;
    }
    {
        // The state is loaded before the thread exists. A file that is missing or holds no JSON
        // object is passed over, and the state in memory stays.
        QMutexLocker lock(&d->mutex);
        QFile file(d->stateFile);
        if (!d->stateFile.isEmpty() && file.open(QIODevice::ReadOnly)) {
            const QJsonDocument json = QJsonDocument::fromJson(file.readAll());
            if (json.isObject())
                d->fromJson(json.object());
        }
    }
    d->address = address;
    d->port = port;
    // Cleared so that the simulator can be started again after Stop.
    d->stop = false;
    // Start returns once the port is listened on (or could not be).
    std::promise<QString> listening;
    std::future<QString> result = listening.get_future();
    d->thread = QThread::create([this, &listening] { d->run(&listening); });
    d->thread->start();
    const QString failure = result.get();
    if (!failure.isEmpty()) {
        // run has already returned here; Stop joins and deletes the thread, so that Start can be
        // tried again.
        Stop();
        if (error)
            *error = failure;
        return false;
    }
    return true;
}

// Waits until the thread has left its loop, which happens at its next look at the flag; a reply
// delay in progress is slept out first. The state stays in memory.
void TFiscalSimulator::Stop()
{
    if (!d->thread)
        return;
    d->stop = true;
    d->thread->wait();
    delete d->thread;
    d->thread = nullptr;
}

quint16 TFiscalSimulator::Port() const
{
    return d->port;
}

void TFiscalSimulator::SetDead(bool dead)
{
    d->dead = dead;
    // The listening socket goes (or comes back) within the loop's pause.
    QThread::msleep(60);
}

void TFiscalSimulator::SetReplyDelay(int ms, int command)
{
    QMutexLocker lock(&d->mutex);
    d->replyDelay = ms;
    d->replyDelayCommand = command;
}

// The code is sent as given; countdown is not used for this kind, and the refusals begin with the
// next coming.
void TFiscalSimulator::Refuse(int command, int code, int times)
{
    QMutexLocker lock(&d->mutex);
    TFault f {TFault::Refuse, command, 1, times, code};
    d->faults.push_back(f);
}

void TFiscalSimulator::DropBefore(int command, int nth)
{
    QMutexLocker lock(&d->mutex);
    d->faults.push_back(TFault {TFault::DropBefore, command, nth, 1, 0});
}

void TFiscalSimulator::DropAfter(int command, int nth)
{
    QMutexLocker lock(&d->mutex);
    d->faults.push_back(TFault {TFault::DropAfter, command, nth, 1, 0});
}

// Unlike DropAfter, the client gets no sign of failure and has to rely on its own timeout.
void TFiscalSimulator::SilentAfter(int command, int nth)
{
    QMutexLocker lock(&d->mutex);
    d->faults.push_back(TFault {TFault::Silent, command, nth, 1, 0});
}

void TFiscalSimulator::LongLineFor(int command, int nth)
{
    QMutexLocker lock(&d->mutex);
    d->faults.push_back(TFault {TFault::LongLine, command, nth, 1, 0});
}

void TFiscalSimulator::SetZLeavesShiftOpen(bool on)
{
    QMutexLocker lock(&d->mutex);
    d->zLeavesOpen = on;
}

// Does not bring a dead simulator back; that takes SetDead(false).
void TFiscalSimulator::ClearFaults()
{
    QMutexLocker lock(&d->mutex);
    d->faults.clear();
    d->zLeavesOpen = false;
    d->replyDelay = 0;
}

QJsonObject TFiscalSimulator::State() const
{
    QMutexLocker lock(&d->mutex);
    return d->toJson();
}

QJsonArray TFiscalSimulator::Journal() const
{
    QMutexLocker lock(&d->mutex);
    return d->journal;
}

QList<TFiscalCommandRecord> TFiscalSimulator::Commands() const
{
    QMutexLocker lock(&d->mutex);
    return d->commands;
}

void TFiscalSimulator::ClearCommands()
{
    QMutexLocker lock(&d->mutex);
    d->commands.clear();
}

int TFiscalSimulator::NextCheck() const
{
    QMutexLocker lock(&d->mutex);
    return d->nextCheck;
}

QString TFiscalSimulator::Number() const
{
    QMutexLocker lock(&d->mutex);
    return d->number;
}

// In hundredths: 1000 stands for 10,00.
qint64 TFiscalSimulator::Counter1() const
{
    QMutexLocker lock(&d->mutex);
    return d->counter1;
}

qint64 TFiscalSimulator::Counter2() const
{
    QMutexLocker lock(&d->mutex);
    return d->counter2;
}

bool TFiscalSimulator::ShiftOpen() const
{
    QMutexLocker lock(&d->mutex);
    return d->shiftOpen;
}

double TFiscalSimulator::Drawer() const
{
    QMutexLocker lock(&d->mutex);
    return d->drawer();
}

// Opens a shift if none is open. A time more than 24 hours back makes commands 8 and 24 answer -9
// to a cashier with no open document. Saved here because no command does it.
void TFiscalSimulator::SetShiftOpenedAt(const QDateTime &registrarTime)
{
    QMutexLocker lock(&d->mutex);
    d->shiftOpen = true;
    d->shiftOpened = registrarTime;
    d->save();
}
