// The fiscal server's wire: one blocking TCP connection carrying 4-byte big-endian integers and
// windows-1251 text lines ended by CR LF, with the protocol's number form and result codes.
#pragma once

#include <core/base/fw_exceptions.h>

#include <QByteArray>
#include <QString>

#include <memory>

class QTcpSocket;

// A non-zero result code of the server, with the text shown for it.
class EFiscalResult : public EFWError
{
public:
    explicit EFiscalResult(int code);
    int Code() const { return m_code; }

private:
    int m_code;
};

// The message of a result code ("Ошибка" for a code the table does not know) and the full
// error text: the message, ". Код ошибки " and the code.
QString FiscalResultMessage(int code);
QString FiscalResultText(int code);

// A number as the wire writes it: up to 15 significant digits, shortest form, ',' before the
// fraction whatever the locale, no group separators or trailing zeros ("1234,5", "100").
QString FiscalNumberText(double value);
// A number of a reply line, ',' (or '.') before the fraction; false for anything else.
bool FiscalNumberValue(const QString &text, double *value);

// The longest reply line accepted; a longer one counts as a broken connection.
constexpr int FiscalMaxLine = 64 * 1024;

class TFiscalWire
{
public:
    // readLimitMs bounds every connect and every read; a read past it counts as a broken
    // connection.
    TFiscalWire(const QString &host, int port, int readLimitMs);
    ~TFiscalWire();
    TFiscalWire(const TFiscalWire &) = delete;
    TFiscalWire &operator=(const TFiscalWire &) = delete;

    // Fails with "Нет связи с фискальным сервером ..." when the server cannot be reached.
    void Open();
    void Close();
    bool IsOpen() const { return bool(m_socket); }

    void WriteInt(qint32 value);
    void WriteLine(const QString &text);
    void WriteNumber(double value) { WriteLine(FiscalNumberText(value)); }
    // Sends what was written and waits, the connection kept (the pause some commands need
    // between their number and their arguments).
    void Pause(int ms);

    // Reads raise EIdConnClosedGracefully when the server closed the connection, did not
    // answer within the limit or sent a line longer than FiscalMaxLine.
    qint32 ReadInt();
    QString ReadLine();
    // The result code of a command; a non-zero one raises EFiscalResult.
    void ReadResult();

private:
    void flush();
    void fill(qsizetype wanted);
    [[noreturn]] void broken(const QString &why);

    QString m_host;
    int m_port;
    int m_readLimitMs;
    std::unique_ptr<QTcpSocket> m_socket;
    QByteArray m_in;
};
