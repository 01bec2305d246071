// The exception hierarchy of the system.
#include "fw_exceptions.h"
#include "fw_messages.h"

// Builds the failures and turns them back into text at the edge of a slot. The message is kept as
// QString and as UTF-8 bytes, so the pointer from what() stays valid while the exception lives.
// RunGuarded passes what a step threw through ExceptionMessage to ShowMessage.
EFWError::EFWError(const QString &message)
    : m_message(message)
    , m_utf8(message.toUtf8())
{
}

EAbort::EAbort()
    : EFWError(QStringLiteral("Operation aborted"))
{
}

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

QString ExceptionMessage(const std::exception &e)
{
    // An EFWError gives its QString directly: its what() is UTF-8, which fromLocal8Bit would
    // garble under another local encoding.
    if (const auto *f = dynamic_cast<const EFWError *>(&e))
        return f->message();
    return QString::fromLocal8Bit(e.what());
}

bool RunGuarded(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const EAbort &) {
        // EAbort is a std::exception too, so it has to be caught first or the user would see it.
        return false;
    } catch (const std::exception &e) {
        ShowMessage(ExceptionMessage(e));
        return false;
    } catch (...) {
        ShowMessage(QStringLiteral("Unknown error"));
        return false;
    }
}
