// Messages of the object model to the user.
#include "fw_messages.h"

#include <cstdio>

namespace {
// Passes a text to the installed handler or else to standard error; the handler is one static for
// the whole program, empty until SetShowMessageHandler fills it.
TShowMessageHandler &handler()
{
    static TShowMessageHandler h;
    return h;
}
} // namespace

void ShowMessage(const QString &text)
{
    if (handler()) {
        handler()(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

TShowMessageHandler SetShowMessageHandler(TShowMessageHandler h)
{
    TShowMessageHandler old = std::move(handler());
    handler() = std::move(h);
    return old;
}
