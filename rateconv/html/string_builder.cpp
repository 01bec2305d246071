// A growable buffer of 16-bit characters that collects formatted text.
#include <rateconv/html/string_builder.h>

#include <algorithm>

// Collects text in a buffer larger than its contents, so an append that fits only copies. The
// capacity is at least 1 because doubling 0 would never end.
TStringBuilder::TStringBuilder(qsizetype capacity)
    : m_capacity(std::max<qsizetype>(capacity, 1))
{
    m_buffer.resize(m_capacity);
}

qsizetype TStringBuilder::Append(const QString &text)
{
    const qsizetype count = text.size();
    if (m_length + count > m_capacity) {
        // With capacity 4, 3 characters held and 6 more to add, this goes to 8, then 16, before
        // one resize.
        while (m_length + count > m_capacity)
            m_capacity *= 2;
        m_buffer.resize(m_capacity);
    }
    std::copy(text.cbegin(), text.cend(), m_buffer.begin() + m_length);
    m_length += count;
    return count;
}

QString TStringBuilder::GetText() const
{
    // Past m_length the buffer is spare room, not text.
    return m_buffer.left(m_length);
}
