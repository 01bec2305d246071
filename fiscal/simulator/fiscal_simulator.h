// A fiscal registrar behind a fiscal server, for tests and for working without the device: it
// answers the server's TCP protocol on 127.0.0.1, keeps the registrar's numbers, shift, open
// document, cash and counters, and writes a journal of what it printed. Faults can be asked
// for, command by command, to see how the client copes with a failing server.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

// One command as it arrived: its connection (counted from 1), number, arguments (integers in
// decimal, lines as text), the time between the number and its first argument, and its bytes.
struct TFiscalCommandRecord
{
    int connection = 0;
    int command = 0;
    QStringList args;
    qint64 gapMs = 0;
    QByteArray raw;
};

class TFiscalSimulator
{
public:
    TFiscalSimulator();
    ~TFiscalSimulator();
    TFiscalSimulator(const TFiscalSimulator &) = delete;
    TFiscalSimulator &operator=(const TFiscalSimulator &) = delete;

    // The registrar's number and whether it is fiscalised (a new state only; a state file
    // read at the start keeps its own).
    void SetNumber(const QString &number);
    void SetFiscal(bool fiscal);
    // The file the state is kept in: read at the start when it exists, written after every
    // command that changed it.
    void SetStateFile(const QString &path);

    // Listens on the address (loopback only; port 0 picks a free one) on a thread of its own.
    // False with the reason when the address is not a loopback one or the port is taken.
    bool Start(const QHostAddress &address = QHostAddress(QHostAddress::LocalHost), quint16 port = 0,
               QString *error = nullptr);
    void Stop();
    quint16 Port() const;

    // Faults. Each counts the times the command arrives from now on.
    // Dead: connections are refused (nothing listens) until it is switched off.
    void SetDead(bool dead);
    // A pause before every reply (of one command only when command is not 0).
    void SetReplyDelay(int ms, int command = 0);
    // The command answers the code, without being applied, the next times times.
    void Refuse(int command, int code, int times = 1);
    // The connection is dropped when the command's nth coming has been read: before it is
    // applied, or after it is applied and before its reply.
    void DropBefore(int command, int nth = 1);
    void DropAfter(int command, int nth = 1);
    // The command is applied and never answered; the connection stays open.
    void SilentAfter(int command, int nth = 1);
    // The command's reply starts with a line of 1 MB without its end.
    void LongLineFor(int command, int nth = 1);
    // A Z report leaves the shift open.
    void SetZLeavesShiftOpen(bool on);
    void ClearFaults();

    // The registrar's state, the journal and the commands received (copies).
    QJsonObject State() const;
    QJsonArray Journal() const;
    QList<TFiscalCommandRecord> Commands() const;
    void ClearCommands();
    int NextCheck() const;
    QString Number() const;
    qint64 Counter1() const;
    qint64 Counter2() const;
    bool ShiftOpen() const;
    // Cash in the drawer over all sections.
    double Drawer() const;
    // Moves the opening time of the open shift (a shift held open too long).
    void SetShiftOpenedAt(const QDateTime &registrarTime);

    // Called for every new journal entry, on the simulator's thread.
    std::function<void(const QJsonObject &entry)> OnJournal;

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};
