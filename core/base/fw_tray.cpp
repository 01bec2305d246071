// Balloon notices of the program's tray icon.
#include "fw_tray.h"

namespace {
TTrayHintNotifier &notifier()
{
    static TTrayHintNotifier n;
    return n;
}

TTrayHintClickHandler &clickHandler()
{
    static TTrayHintClickHandler h;
    return h;
}
} // namespace

TTrayHintNotifier SetTrayHintNotifier(TTrayHintNotifier n)
{
    TTrayHintNotifier old = std::move(notifier());
    notifier() = std::move(n);
    return old;
}

void ShowTrayHint(const QString &title, const QString &text, TBalloonIcon icon)
{
    if (notifier())
        notifier()(title, text, icon, 20000);
}

TTrayHintClickHandler SetTrayHintClickHandler(TTrayHintClickHandler handler)
{
    TTrayHintClickHandler old = std::move(clickHandler());
    clickHandler() = std::move(handler);
    return old;
}

void TrayHintClicked()
{
    // a copy: the handler may install another one while it runs
    const TTrayHintClickHandler handler = clickHandler();
    if (handler)
        handler();
}
