// The exception hierarchy of the system: every failure carries the system's own text.
#pragma once

#include <QString>
#include <QByteArray>
#include <exception>
#include <functional>

// Base of every failure of the system. Framework integrity errors carry English texts that
// begin with the class name; user-facing errors carry Russian texts.
class EFWError : public std::exception
{
public:
    explicit EFWError(const QString &message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// The silent abort: ends the current operation without any message. Handlers let it pass
// and the edge of every slot swallows it.
class EAbort : public EFWError
{
public:
    EAbort();
    // The text of the failure that ended in the abort (for logs and the SQL monitor).
    explicit EAbort(const QString &cause);
};

// A user's cancel of a long operation ("Операция прервана пользователем").
class TIgnorExportException : public EFWError
{
public:
    TIgnorExportException();
    explicit TIgnorExportException(const QString &message);
};

// A failed database statement with the server's native code (InterBase SQLCODE or GDS
// code, Oracle error number).
class EDatabaseError : public EFWError
{
public:
    EDatabaseError(const QString &message, int nativeCode, qint64 gdsCode = 0, bool connectionLost = false);
    int nativeCode() const { return m_nativeCode; }
    qint64 gdsCode() const { return m_gdsCode; }
    // The connection to the server is lost or was shut down.
    bool connectionLost() const { return m_connectionLost; }

private:
    int m_nativeCode;
    qint64 m_gdsCode;
    bool m_connectionLost;
};

// Raises the silent abort.
[[noreturn]] void Abort();
[[noreturn]] void Abort(const QString &cause);

// The text of any failure: the system's own message, or the standard exception's text.
QString ExceptionMessage(const std::exception &e);

// Runs a step at the edge of a slot, an event handler or a model entry point, where no
// exception may leave: the silent abort ends it quietly, any other failure goes to the
// program's message hook (ShowMessage). Answers whether the step completed.
bool RunGuarded(const std::function<void()> &step);
