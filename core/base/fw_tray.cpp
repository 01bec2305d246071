// Balloon notices of the program's tray icon.
#include "fw_tray.h"

namespace {
TTrayHintNotifier &notifier()
{
    static TTrayHintNotifier n;
    return n;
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
