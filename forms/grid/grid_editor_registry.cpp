// The editor registry and the defaults of an editor factory.
#include <forms/grid/grid_editor_registry.h>

#include <forms/grid/calc_editor.h>
#include <forms/grid/grid_editors.h>
#include <forms/grid/hyperlink_editor.h>

#include <core/base/fw_exceptions.h>

#include <QAbstractItemView>
#include <QHash>

// Decides which editor factory serves a cell and where an activated link goes. A spec that names
// an editor is looked up by that name alone, any other spec by its column kind, and what a
// registry lacks is asked of its fallback until the chain ends. The global registry has no
// fallback and fills itself on first use. The factory defaults leave a cell's text and style as
// they are and offer no link.
GridEditorFactory::~GridEditorFactory() = default;

QString GridEditorFactory::displayText(const GridEditorSpec &, const QVariant &, const QString &shown) const
{
    return shown;
}

void GridEditorFactory::initCellStyle(const GridEditorSpec &, QStyleOptionViewItem *) const
{
}

QString GridEditorFactory::link(const GridEditorSpec &, const QVariant &, const QString &) const
{
    return QString();
}

bool GridEditorFactory::showsOtherValue() const
{
    return false;
}

struct GridEditorRegistry::Private
{
    // Not owned, so the fallback has to outlive this registry.
    const GridEditorRegistry *fallback = nullptr;
    QHash<int, std::shared_ptr<const GridEditorFactory>> kinds;
    // Keys are lower case. Adding, removing and looking up fold the name the same way, so
    // "Hyperlink" and "HYPERLINK" meet one entry.
    QHash<QString, std::shared_ptr<const GridEditorFactory>> names;
    LinkHook linkHook;
};

GridEditorRegistry::GridEditorRegistry(const GridEditorRegistry *fallback)
    : d(std::make_unique<Private>())
{
    d->fallback = fallback;
}

GridEditorRegistry::~GridEditorRegistry() = default;

GridEditorRegistry &GridEditorRegistry::global()
{
    static GridEditorRegistry registry(nullptr);
    // Runs once, on the first call. It fills `registry` directly, because calling global() from
    // here would re-enter the initialization.
    static const bool filled = [] {
        const std::shared_ptr<const GridEditorFactory> kinds = GridEditors::kindFactory();
        for (int k = int(GridColumnKind::Text); k <= int(GridColumnKind::RowNumber); ++k)
            registry.d->kinds.insert(k, kinds);
        registry.add(QLatin1String(CalculatorName), GridEditors::calculatorFactory());
        registry.add(QLatin1String(HyperlinkName), GridEditors::hyperlinkFactory());
        return true;
    }();
    Q_UNUSED(filled);
    return registry;
}

GridEditorRegistry &GridEditorRegistry::of(QAbstractItemView *view)
{
    if (auto *delegate = view ? qobject_cast<GridEditorDelegate *>(view->itemDelegate()) : nullptr)
        return delegate->editors();
    return global();
}

void GridEditorRegistry::add(GridColumnKind kind, std::shared_ptr<const GridEditorFactory> factory)
{
    d->kinds.insert(int(kind), std::move(factory));
}

void GridEditorRegistry::add(const QString &name, std::shared_ptr<const GridEditorFactory> factory)
{
    d->names.insert(name.toLower(), std::move(factory));
}

void GridEditorRegistry::remove(const QString &name)
{
    d->names.remove(name.toLower());
}

bool GridEditorRegistry::contains(const QString &name) const
{
    return d->names.contains(name.toLower()) || (d->fallback && d->fallback->contains(name));
}

const GridEditorFactory *GridEditorRegistry::factory(const GridEditorSpec &spec) const
{
    if (!spec.editorKind.isEmpty()) {
        if (const auto it = d->names.constFind(spec.editorKind.toLower()); it != d->names.cend())
            return it->get();
        // An unknown name does not drop back to the column kind; the result is null once the last
        // fallback misses it too.
        return d->fallback ? d->fallback->factory(spec) : nullptr;
    }
    if (const auto it = d->kinds.constFind(int(spec.kind)); it != d->kinds.cend())
        return it->get();
    return d->fallback ? d->fallback->factory(spec) : nullptr;
}

void GridEditorRegistry::setLinkHook(const LinkHook &hook)
{
    d->linkHook = hook;
}

void GridEditorRegistry::activateLink(const QString &link, const QModelIndex &index) const
{
    // The nearest hook wins: a registry with its own hook does not pass the link on to its
    // fallback.
    if (d->linkHook) {
        RunGuarded([&] { d->linkHook(link, index); });
        return;
    }
    if (d->fallback)
        d->fallback->activateLink(link, index);
}
