// Small helpers shared by the tests of the object model.
#pragma once

#include <core/base/fw_exceptions.h>

#include <QString>
#include <functional>

namespace zelmar::testing {

// The text of the failure a call raises: the message, "<abort> " + the cause for the silent
// abort, an empty text when the call succeeds.
inline QString failureText(const std::function<void()> &f)
{
    try {
        f();
    } catch (const EAbort &e) {
        return QStringLiteral("<abort> ") + e.message();
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

} // namespace zelmar::testing
