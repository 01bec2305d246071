// Bookmark tabs of list forms: the tab bar below the grid becomes a row of fixed tabs, each
// showing one subset of the list (its SQL condition appended to the list's where text). The
// captions come from the list's ".bookmark" file (the locale's ".bookmark<locale>" first), the
// conditions from its ".bookmark_sql" script, which gets the tab number as "TabIndex"; a subclass
// may give both in code instead. The list loaded for each visited tab stays in memory, so going
// back to a tab shows its rows again without a query.
#pragma once

#include "form_base_db_grid.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QTabBar;
class QWidget;
class TDMSession;
class TPDList;
class TPDListDataset;
class TPDObject;

// What a list form of either family gives its bookmark tabs.
struct TBookmarkHost
{
    QWidget *Form = nullptr;
    QWidget *Grid = nullptr;
    QTabBar *Tabs = nullptr;
    // The dataset the form shows its list in; its list is the form's own (none in column-file
    // mode, when nothing is cached and every switch reloads).
    TPDListDataset *Dataset = nullptr;
    // The dataset as bound at the moment (the form binds it after the tabs are made).
    std::function<TPDListDataset *()> BoundDataset;
    QAction *RefreshAction = nullptr;
    TDMSession *Session = nullptr;
    // The default base of the file names: the settings folder + "/" + the settings name.
    QString SettingsBase;
};

// The one implementation of the bookmark tabs, over what the host form gives.
class TBookmarkTabs
{
public:
    TBookmarkTabs();
    virtual ~TBookmarkTabs();
    TBookmarkTabs(const TBookmarkTabs &) = delete;
    TBookmarkTabs &operator=(const TBookmarkTabs &) = delete;

    // Takes the host's parts, installs the Alt+digit key handler before the form's own and
    // follows the tab bar's changes. Called before Load.
    void AttachHost(const TBookmarkHost &host);
    // Reads the captions and builds the tabs.
    void Load();
    // Shows the rows of the tab: its cached list, or the list the refresh action rebuilds.
    void TabChanged(int index);
    // The current tab's condition: the script's result, or GetTabCondition without a script.
    void GetCondition(QString &text) const;
    void GetBaseName(QString &text) const;
    // The captions file for the locale, else the plain one; the list stays as it was without
    // either.
    void LoadCaptions(QStringList &list) const;
    // Runs the condition script for CurrentTab; a script that does not compile fails with the
    // engine's message.
    void RunScript(QString &text) const;
    // The list cached for a tab (none while the tab is shown or not yet visited).
    TPDList *TabList(int index) const;

    // --- virtual operations, in slot order ----------------------------------------------------
    // The tab that shows all rows (-1: none).
    virtual int GetAllTabIndex();
    // The captions when no script exists.
    virtual void FillCaptions(QStringList &captions);
    // The tab an object belongs to.
    virtual int GetObjectTab(TPDObject *object);
    // The condition of CurrentTab when no script exists.
    virtual void GetTabCondition(QString &text);
    // A new list for CurrentTab when the form has no refresh action (owned by the caller of
    // the dataset: the bookmark tabs keep it as that tab's list).
    virtual TPDList *CreateTabList();

    QWidget *Grid = nullptr;
    QTabBar *Tabs = nullptr;
    // The numbered tab captions.
    QStringList Captions;
    TPDListDataset *Dataset = nullptr;
    QAction *RefreshAction = nullptr;
    QWidget *ListForm = nullptr;
    // Replaces the default base of the file names when set.
    QString BaseName;
    // The tab shown; -1 after a switch that matched no caption.
    int CurrentTab = 0;
    // The condition script exists.
    bool UsesScript = false;

protected:
    // Takes the item with the current row's id out of the cached lists (the all-rows tab's
    // when another tab is shown, else the first other tab's list holding it) and frees it.
    void ForgetCurrent();

private:
    void takeDataset();
    bool keyDown(int key, Qt::KeyboardModifiers modifiers);
    struct Private;
    std::unique_ptr<Private> d;
};

// The bookmark tabs of a first-family list form (TFormBaseDBGrid::GetBookmarkClass answers
// one). Forms with captions and conditions in code derive from it.
class TFormBaseBookmark : public TListBookmarks, public TBookmarkTabs
{
public:
    TFormBaseBookmark();
    ~TFormBaseBookmark() override;

    void Attach(TFormBaseDBGrid *form);
    using TBookmarkTabs::Load;
    // The list form's entry: Attach, then Load.
    void Load(TFormBaseDBGrid *form) override;
    QString GetFilterStr() const override;
    // Drops the current row's object from the cached lists of the other tabs (a document just
    // deleted or marked deleted leaves them with the shown list).
    void ForgetCurrentObject();
};
