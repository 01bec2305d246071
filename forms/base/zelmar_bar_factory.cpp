// The program-wide keeper of bar objects that add the modules' tool bars to the main window.
#include "zelmar_bar_factory.h"

#include <core/base/fw_exceptions.h>

#include <QMainWindow>
#include <QVariant>

#include <utility>
#include <vector>

namespace {

// Keeps one program-wide list of named bar objects and lets each add its tool bars to a window
// once. Instance goes through AccessInstance(1), which creates the factory on first use; modules
// then call RegisterBar, and ApplyBars walks the list for the window it is given. What has been
// applied is remembered on the window, so a second window gets its own full set.
TZelmarBarFactory *&zelmarBarInstance()
{
    static TZelmarBarFactory *instance = nullptr;
    return instance;
}

// The names of the bar objects applied to a window, kept on the window itself.
constexpr const char *AppliedBarsProperty = "zelmarAppliedBars";

} // namespace

TZelmarBar::~TZelmarBar() = default;

struct TZelmarBarFactory::Private
{
    std::vector<std::pair<QString, std::unique_ptr<TZelmarBar>>> bars;
};

TZelmarBarFactory::TZelmarBarFactory()
{
    throw EFWError(QStringLiteral("Access class %1 through Instance only").arg(QStringLiteral("TZelmarBarFactory")));
}

TZelmarBarFactory::TZelmarBarFactory(CreateTag)
    : d(std::make_unique<Private>())
{
}

TZelmarBarFactory::~TZelmarBarFactory()
{
    // Only the registered object may clear the shared pointer; destroying another one leaves it
    // alone.
    if (zelmarBarInstance() == this)
        AccessInstance(2);
}

TZelmarBarFactory *TZelmarBarFactory::AccessInstance(int request)
{
    switch (request) {
    case 0:
        break;
    case 1:
        if (!zelmarBarInstance())
            zelmarBarInstance() = new TZelmarBarFactory(CreateTag());
        break;
    case 2:
        // Forgets the pointer without deleting the object; the destructor relies on this.
        zelmarBarInstance() = nullptr;
        break;
    default:
        throw EFWError(QStringLiteral("Illegal request %1 in AccessInstance").arg(request));
    }
    return zelmarBarInstance();
}

TZelmarBarFactory *TZelmarBarFactory::Instance()
{
    return AccessInstance(1);
}

bool TZelmarBarFactory::RegisterBar(const QString &name, std::unique_ptr<TZelmarBar> bar)
{
    if (!bar)
        return false;
    // Names differ by more than case: after "Main", "main" is refused and its bar object is
    // destroyed on return.
    for (const auto &kept : d->bars)
        if (kept.first.compare(name, Qt::CaseInsensitive) == 0)
            return false;
    d->bars.emplace_back(name, std::move(bar));
    return true;
}

QStringList TZelmarBarFactory::BarNames() const
{
    QStringList names;
    for (const auto &kept : d->bars)
        names << kept.first;
    return names;
}

void TZelmarBarFactory::ApplyBars(QMainWindow *barManager)
{
    if (!barManager || d->bars.empty())
        return;
    QStringList applied = barManager->property(AppliedBarsProperty).toStringList();
    for (const auto &kept : d->bars) {
        if (applied.contains(kept.first, Qt::CaseInsensitive))
            continue;
        kept.second->AddBars(barManager);
        applied << kept.first;
        // Stored after each bar, so if a later AddBars throws, the bars already added are not
        // added again next time.
        barManager->setProperty(AppliedBarsProperty, applied);
    }
}
