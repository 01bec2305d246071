// The editor registry: which factory makes the in-place editor of a column kind or of a named
// editor, shared by the data grid, the vertical grid and the tree list.
#pragma once

#include <forms/grid/grid_types.h>

#include <functional>
#include <memory>

class QAbstractItemView;
class QModelIndex;
class QStyleOptionViewItem;

// Makes, fills and reads the in-place editor of one kind, and may change how a cell of that
// kind looks when it is not edited.
class GridEditorFactory
{
public:
    virtual ~GridEditorFactory();
    // None for kinds that are not edited in a widget.
    virtual QWidget *create(const GridEditorSpec &spec, QWidget *parent) const = 0;
    virtual void setValue(QWidget *editor, const GridEditorSpec &spec, const QVariant &value,
                          const QString &text) const = 0;
    // The value to store; `previous` tells the stored type.
    virtual QVariant value(QWidget *editor, const GridEditorSpec &spec, const QVariant &previous) const = 0;
    // The text a cell shows for its value; `shown` is the text the model gives.
    virtual QString displayText(const GridEditorSpec &spec, const QVariant &value, const QString &shown) const;
    // Font and colours of a cell that is not edited.
    virtual void initCellStyle(const GridEditorSpec &spec, QStyleOptionViewItem *option) const;
    // The link a Ctrl+click on the cell opens; empty when the kind has none.
    virtual QString link(const GridEditorSpec &spec, const QVariant &value, const QString &shown) const;
    // True when the cell shows another value than it stores (a name for a key): the grid then
    // sorts, filters, searches, sums and exports the shown text.
    virtual bool showsOtherValue() const;
};

// Factories by column kind and by editor name. A registry asks the one it falls back to
// (the global registry) for what it does not hold itself, so a widget's own registry only
// adds or replaces kinds.
class GridEditorRegistry
{
public:
    using LinkHook = std::function<void(const QString &link, const QModelIndex &index)>;

    explicit GridEditorRegistry(const GridEditorRegistry *fallback);
    ~GridEditorRegistry();
    GridEditorRegistry(const GridEditorRegistry &) = delete;
    GridEditorRegistry &operator=(const GridEditorRegistry &) = delete;

    // The built-in editor of every column kind and the named editors "Calculator" and
    // "Hyperlink".
    static GridEditorRegistry &global();
    // The registry of a view's editor delegate (the global one when the view has none).
    static GridEditorRegistry &of(QAbstractItemView *view);

    void add(GridColumnKind kind, std::shared_ptr<const GridEditorFactory> factory);
    void add(const QString &name, std::shared_ptr<const GridEditorFactory> factory);
    void remove(const QString &name);
    bool contains(const QString &name) const;
    // The factory of a spec: its named editor when it has one, else the one of its kind; null
    // when the name is not registered anywhere.
    const GridEditorFactory *factory(const GridEditorSpec &spec) const;

    // Called on a Ctrl+click of a link cell (and of its editor); errors of the hook are shown
    // through the message hook.
    void setLinkHook(const LinkHook &hook);
    void activateLink(const QString &link, const QModelIndex &index) const;

    static constexpr const char *CalculatorName = "Calculator";
    static constexpr const char *HyperlinkName = "Hyperlink";

private:
    struct Private;
    std::unique_ptr<Private> d;
};
