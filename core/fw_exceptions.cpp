// The exception hierarchy of the system.
#include "fw_exceptions.h"

// Builds the system's exceptions: each passes its message to EFWError, which keeps it as a QString
// and as UTF-8, and Abort throws EAbort to leave an operation.
EFWError::EFWError(const QString &message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}

EAbort::EAbort()
    : EFWError(QStringLiteral("Operation aborted"))
{
}

// The cause becomes the whole message and replaces the default text.
EAbort::EAbort(const QString &cause)
    : EFWError(cause)
{
}

TIgnorExportException::TIgnorExportException()
    : EFWError(QStringLiteral("Операция прервана пользователем"))
{
}

TIgnorExportException::TIgnorExportException(const QString &message)
    : EFWError(message)
{
}

EDatabaseError::EDatabaseError(const QString &message, int nativeCode, qint64 gdsCode, bool connectionLost)
    : EFWError(message)
    , m_nativeCode(nativeCode)
    , m_gdsCode(gdsCode)
    , m_connectionLost(connectionLost)
{
}

void Abort()
{
    throw EAbort();
}

void Abort(const QString &cause)
{
    throw EAbort(cause);
}
