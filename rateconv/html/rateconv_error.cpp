// The failure of the rates converter.
#include <rateconv/html/rateconv_error.h>

ERateconvError::ERateconvError(const QString &message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}
