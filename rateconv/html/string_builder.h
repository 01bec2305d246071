// A growable buffer of 16-bit characters that collects formatted text.
#pragma once

#include <QString>

// Appends text into a buffer that doubles its capacity until the text fits.
class TStringBuilder
{
public:
    static constexpr qsizetype DefaultCapacity = 65530;

    explicit TStringBuilder(qsizetype capacity = DefaultCapacity);

    // Returns the number of characters appended.
    qsizetype Append(const QString &text);
    // The characters appended so far.
    QString GetText() const;
    qsizetype Length() const { return m_length; }
    qsizetype Capacity() const { return m_capacity; }

private:
    qsizetype m_capacity;
    QString m_buffer;
    qsizetype m_length = 0;
};
