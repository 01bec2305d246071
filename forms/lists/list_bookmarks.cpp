// Bookmark tabs of list forms.
#include "list_bookmarks.h"

#include "brx_db_grid.h"
#include <forms/base/form_base.h>
#include "list_settings.h"
#include <forms/base/localization_res.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/script/fw_script.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTabBar>

#include <vector>

namespace {

// Moves every item of one list to the end of another, in order: no statement, no change mark.
void moveItems(TPDList *from, TPDList *to)
{
    while (from->Count() > 0)
        from->Item(0)->SetParent(to);
}

// The key handler that sees the host form's keys before the form's own handler.
class BookmarkKeys : public QObject
{
public:
    BookmarkKeys(QWidget *form, std::function<bool(int, Qt::KeyboardModifiers)> handler)
        : m_form(form)
        , m_handler(std::move(handler))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_form)
            return false;
        auto *w = static_cast<QWidget *>(watched);
        if (w != QApplication::focusWidget() && w != m_form)
            return false;
        // only the keys of this form: the nearest form up the chain
        QWidget *owner = nullptr;
        for (QWidget *p = w; p && !owner; p = p->parentWidget())
            if (qobject_cast<TFormBase *>(p))
                owner = p;
        if (owner != m_form)
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        return m_handler(key->key(), key->modifiers());
    }

private:
    QPointer<QWidget> m_form;
    std::function<bool(int, Qt::KeyboardModifiers)> m_handler;
};

} // namespace

struct TBookmarkTabs::Private
{
    TDMSession *session = nullptr;
    QString settingsBase;
    std::function<TPDListDataset *()> boundDataset;
    std::unique_ptr<BookmarkKeys> keys;
    // One entry per caption: the rows of a tab left since it was loaded.
    std::vector<QPointer<TPDList>> tabLists;
};

TBookmarkTabs::TBookmarkTabs()
    : d(std::make_unique<Private>())
{
}

TBookmarkTabs::~TBookmarkTabs()
{
    // the shown tab's list is the form's; the others are freed here
    for (QPointer<TPDList> &list : d->tabLists)
        delete list.data();
}

void TBookmarkTabs::AttachHost(const TBookmarkHost &host)
{
    ListForm = host.Form;
    Grid = host.Grid;
    Tabs = host.Tabs;
    Dataset = host.Dataset;
    RefreshAction = host.RefreshAction;
    d->session = host.Session;
    d->boundDataset = host.BoundDataset;
    d->settingsBase = host.SettingsBase;
    // filters installed later run first: these keys come before the form's own handler
    d->keys = std::make_unique<BookmarkKeys>(ListForm, [this](int key, Qt::KeyboardModifiers m) { return keyDown(key, m); });
    qApp->installEventFilter(d->keys.get());
}

void TBookmarkTabs::takeDataset()
{
    if (d->boundDataset)
        if (TPDListDataset *bound = d->boundDataset())
            Dataset = bound;
}

bool TBookmarkTabs::keyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Alt+1 selects the first tab, Alt+9 the ninth; other keys go on to the form
    if (!(modifiers & Qt::AltModifier) || key <= Qt::Key_0 || key - Qt::Key_1 >= Captions.size() || !Tabs)
        return false;
    Tabs->setCurrentIndex(key - Qt::Key_1);
    return true;
}

void TBookmarkTabs::GetBaseName(QString &text) const
{
    text = BaseName.isEmpty() ? d->settingsBase : BaseName;
}

void TBookmarkTabs::LoadCaptions(QStringList &list) const
{
    QString base;
    GetBaseName(base);
    QString file = base + QStringLiteral(".bookmark") + QString::number(CurrentLocale());
    if (!TListSettings::Exists(file))
        file = base + QStringLiteral(".bookmark");
    if (!TListSettings::Exists(file))
        return;
    QString text = TListSettings::ReadText(file);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    list = text.split(QLatin1Char('\n'));
    // a final line break makes no caption
    if (!list.isEmpty() && list.last().isEmpty())
        list.removeLast();
}

void TBookmarkTabs::Load()
{
    QString base;
    GetBaseName(base);
    UsesScript = TListSettings::Exists(base + QStringLiteral(".bookmark_sql"));
    if (UsesScript)
        LoadCaptions(Captions);
    else
        FillCaptions(Captions);
    for (int i = 0; i < Captions.size(); ++i)
        Captions[i] = QString::number(i + 1) + QStringLiteral(". ") + Captions.at(i);
    for (QPointer<TPDList> &list : d->tabLists)
        delete list.data();
    d->tabLists.assign(Captions.size(), nullptr);
    if (!Tabs)
        return;
    // the sheet commands are not offered while bookmarks are shown
    Tabs->setContextMenuPolicy(Qt::NoContextMenu);
    {
        const QSignalBlocker quiet(Tabs);
        while (Tabs->count() > 0)
            Tabs->removeTab(Tabs->count() - 1);
        for (const QString &caption : std::as_const(Captions))
            Tabs->addTab(caption);
        Tabs->setCurrentIndex(Captions.isEmpty() ? -1 : 0);
    }
    // a second load follows the tabs once
    QObject::disconnect(Tabs, &QTabBar::currentChanged, d->keys.get(), nullptr);
    QObject::connect(Tabs, &QTabBar::currentChanged, d->keys.get(), [this](int index) {
        RunGuarded([&] { TabChanged(index); });
    });
}

void TBookmarkTabs::TabChanged(int index)
{
    const QString text = Tabs && index >= 0 ? Tabs->tabText(index) : QString();
    int found = -1;
    for (int i = 0; i < Captions.size() && found < 0 && index >= 0; ++i)
        if (Captions.at(i).left(text.size()) == text)
            found = i;
    if (found < 0) {
        // nothing is cached: the rows shown stay the form's
        CurrentTab = -1;
        return;
    }
    takeDataset();
    if (Dataset)
        Dataset->Close();
    TPDList *own = Dataset ? Dataset->PDList() : nullptr;
    // the tab being left keeps its rows; the list object stays the form's
    if (CurrentTab >= 0 && CurrentTab < int(d->tabLists.size()) && own) {
        delete d->tabLists[CurrentTab].data();
        auto *kept = new TPDList(own->Session());
        kept->SetPDClass(own->PDClass());
        moveItems(own, kept);
        d->tabLists[CurrentTab] = kept;
    }
    CurrentTab = found;
    if (TPDList *cached = d->tabLists[found]) {
        if (own) {
            // the rows come back without a query
            moveItems(cached, own);
            delete cached;
            d->tabLists[found] = nullptr;
            Dataset->Open();
            return;
        }
        // a list of the tab's own (made by CreateTabList): the dataset shows it again
        Dataset->SetPDList(cached);
        d->tabLists[found] = nullptr;
        Dataset->Open();
        return;
    }
    if (RefreshAction) {
        RefreshAction->trigger();
    } else if (Dataset) {
        TPDList *made = CreateTabList();
        Dataset->SetPDList(made);
        if (made)
            Dataset->Open();
    }
}

void TBookmarkTabs::GetCondition(QString &text) const
{
    text.clear();
    if (CurrentTab < 0)
        return;
    if (UsesScript)
        RunScript(text);
    else
        const_cast<TBookmarkTabs *>(this)->GetTabCondition(text);
}

void TBookmarkTabs::RunScript(QString &text) const
{
    QString base;
    GetBaseName(base);
    const QString file = base + QStringLiteral(".bookmark_sql");
    TFWScript script;
    script.SetSourceName(file);
    script.SetText(TListSettings::ReadText(file));
    script.AddVariable(QStringLiteral("TabIndex"), QStringLiteral("Integer"), CurrentTab);
    if (!script.Compile())
        throw EFWError(script.ErrorMessage());
    script.Execute();
    text = script.ResultText();
}

TPDList *TBookmarkTabs::TabList(int index) const
{
    return index >= 0 && index < int(d->tabLists.size()) ? d->tabLists[index].data() : nullptr;
}

int TBookmarkTabs::GetAllTabIndex() { return -1; }
void TBookmarkTabs::FillCaptions(QStringList &) {}
int TBookmarkTabs::GetObjectTab(TPDObject *) { return 0; }
void TBookmarkTabs::GetTabCondition(QString &text) { text.clear(); }
TPDList *TBookmarkTabs::CreateTabList() { return nullptr; }

void TBookmarkTabs::ForgetCurrent()
{
    takeDataset();
    TPDObject *current = Dataset ? Dataset->GetCurrentObject() : nullptr;
    if (!current)
        return;
    const TObjectID id = current->GetID();
    auto takeOut = [id](TPDList *list) {
        for (int i = 0; list && i < list->Count(); ++i)
            if (TPDObject *item = list->Item(i); item->GetID() == id) {
                // nothing else holds the taken item
                item->SetParent(nullptr);
                delete item;
                return true;
            }
        return false;
    };
    const int all = GetAllTabIndex();
    if (all == CurrentTab) {
        for (int t = 0; t < int(d->tabLists.size()); ++t)
            if (t != CurrentTab && takeOut(d->tabLists[t]))
                return;
    } else if (all >= 0 && all < int(d->tabLists.size())) {
        takeOut(d->tabLists[all]);
    }
}

// --- the first family --------------------------------------------------------------------------------

TFormBaseBookmark::TFormBaseBookmark() = default;
TFormBaseBookmark::~TFormBaseBookmark() = default;

void TFormBaseBookmark::Attach(TFormBaseDBGrid *form)
{
    TBookmarkHost host;
    host.Form = form;
    host.Grid = form->DBGrid();
    host.Tabs = form->ListSet();
    host.Dataset = form->DBGrid()->dataset();
    host.BoundDataset = [form] { return form->UsesColumnFile() ? nullptr : form->DBGrid()->dataset(); };
    host.RefreshAction = form->Action(QStringLiteral("aRefresh"));
    host.Session = form->GetSession();
    host.SettingsBase = form->Settings()->SettingsBase();
    AttachHost(host);
}

void TFormBaseBookmark::Load(TFormBaseDBGrid *form)
{
    Attach(form);
    Load();
}

QString TFormBaseBookmark::GetFilterStr() const
{
    QString text;
    GetCondition(text);
    return text;
}

void TFormBaseBookmark::ForgetCurrentObject()
{
    ForgetCurrent();
}
