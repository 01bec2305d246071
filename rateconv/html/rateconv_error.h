// The failure of the rates converter: every error carries the text printed to the console.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

// Base of every error the converter raises; the top of the run prints its message as one line.
class ERateconvError : public std::exception
{
public:
    explicit ERateconvError(const QString &message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
