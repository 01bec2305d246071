// Master-detail adapters: a detail view under a list form that follows the list's current row,
// a grid frame (TFormFrameAdapter, TFormCxFrameAdapter on the second family) or a whole edit
// dialog without its border (TFormFormAdapter).
// The adapter rearranges the list form at run time, chains its refresh, delete, insert and edit
// actions and its after-scroll event, and adds the menu item "Окно режимов".
#pragma once

#include <forms/base/form_base.h>

#include <core/base/fw_types.h>

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QMenu;
class QSplitter;
class QTabBar;
class QWidget;
class TDMSession;
class TFormBaseDB;
class TFormBaseCxGrid;
class TFormBaseDBGrid;
class TFrameBaseGrid;
class TFrameBasecxGrid;
class TFrameGridCommon;
class TParamsEdit;
class TPDList;
class TPDListDataset;
class TpdTree;

// What an adapter needs of the list form above it; one implementation per list family.
class IAdapterListForm
{
public:
    virtual ~IAdapterListForm() = default;
    virtual QWidget *Form() const = 0;
    // The list grid and the sheet tabs, which move under the adapter's panels.
    virtual QWidget *Grid() const = 0;
    virtual QTabBar *Sheets() const = 0;
    virtual QMenu *PopupMenu() const = 0;
    virtual std::function<void()> ActionHandler(const QString &action) const = 0;
    virtual void SetActionHandler(const QString &action, const std::function<void()> &handler) = 0;
    // The handler the list runs after its cursor moved (none: nothing runs).
    virtual std::function<void()> AfterScroll() const = 0;
    virtual void SetAfterScroll(const std::function<void()> &handler) = 0;
    // The step the list form runs first when it saves its settings.
    virtual std::function<void(const QString &sheet)> SaveSettingsHook() const = 0;
    virtual void SetSaveSettingsHook(const std::function<void(const QString &sheet)> &hook) = 0;
    // Values of the list form's own settings storage ("Config/…").
    virtual QVariant StoredValue(const QString &key, const QVariant &defaultValue) const = 0;
    virtual void SetStoredValue(const QString &key, const QVariant &value) = 0;
    virtual int RowCount() const = 0;
    // The current row's "ID".
    virtual QVariant CurrentId() const = 0;
    virtual TDMSession *Session() const = 0;
    virtual TPDClass PDClass() const = 0;
    virtual TpdTree *TreeNode() const = 0;
    // The adapter kept in the list form (its FormAdapter slot), for module code.
    virtual void KeepAdapter(QObject *adapter) = 0;
};

// The first-family list form as the adapters see it.
std::unique_ptr<IAdapterListForm> AdapterListForm(TFormBaseDBGrid *form);
// The second-family list form as the adapters see it (its view and the view's dataset).
std::unique_ptr<IAdapterListForm> AdapterCxListForm(TFormBaseCxGrid *form);

// The part the adapters share: layout, chained actions and events, "Окно режимов".
class TFormDetailAdapter : public QObject
{
    Q_OBJECT
public:
    ~TFormDetailAdapter() override;

    IAdapterListForm *ListForm() const { return m_list.get(); }
    QWidget *Detail() const { return m_detail; }
    QFrame *OuterPanel() const { return m_outer; }
    QFrame *InnerPanel() const { return m_inner; }
    QSplitter *Splitter() const { return m_splitter; }
    // "Окно режимов" (pmIsShow) in the list form's popup menu.
    QAction *ShowItem() const { return m_showItem; }
    // Whether the detail shows (ShowItem exists and is checked).
    bool DetailShown() const;

    // Re-fills the detail for the master's current row.
    virtual void ReloadDetail() = 0;

protected:
    explicit TFormDetailAdapter(std::unique_ptr<IAdapterListForm> list);
    // The creation steps after the detail is made (layout, chaining, the menu item).
    void Attach(QWidget *detail);
    // Runs the step with the list's after-scroll event detached.
    void WithoutScroll(const std::function<void()> &step);
    virtual void AfterAttach() {}
    // The list refreshes through the adapter (the form adapter then reloads nothing).
    virtual void SetRefreshing(bool) {}

private:
    void chainAction(const QString &action);
    void setDetailVisible(bool on);
    QString sheetKey(bool firstWhenNone) const;

    std::unique_ptr<IAdapterListForm> m_list;
    QPointer<QWidget> m_detail;
    QFrame *m_outer = nullptr;
    QFrame *m_inner = nullptr;
    QSplitter *m_splitter = nullptr;
    QAction *m_showItem = nullptr;
    bool m_scrollAttached = true;
    std::function<void()> m_keptScroll;
    std::function<void(const QString &)> m_keptSave;
};

// A grid frame under a first-family list form; modules say which list belongs to the
// master's current row (GetDetailList).
class TFormFrameAdapter : public TFormDetailAdapter
{
    Q_OBJECT
public:
    // The frame class needs an invokable constructor (owner, name); readOnly is the frame's
    // read-only switch.
    TFormFrameAdapter(TFormBaseDBGrid *listForm, bool readOnly, const QMetaObject *frameClass);
    TFormFrameAdapter(std::unique_ptr<IAdapterListForm> listForm, bool readOnly, const QMetaObject *frameClass);
    ~TFormFrameAdapter() override;

    TFrameBaseGrid *Frame() const;
    // The frame of either family.
    TFrameGridCommon *GridFrame() const;
    // The list to show for the master's current row (not owned), or none.
    virtual TPDList *GetDetailList() = 0;
    // A dataset to show instead of a list; none in the base.
    virtual TPDListDataset *GetDetailDataSet() { return nullptr; }
    void ReloadDetail() override;

protected:
    // The frame class must derive from frameBase (the family's frame).
    TFormFrameAdapter(std::unique_ptr<IAdapterListForm> listForm, bool readOnly, const QMetaObject *frameClass,
                      const QMetaObject *frameBase);
    void AfterAttach() override;

private:
    void make(bool readOnly, const QMetaObject *frameClass, const QMetaObject *frameBase);
    std::unique_ptr<TPDListDataset> m_ownDataset;
};

// A second-family grid frame under a second-family list form.
class TFormCxFrameAdapter : public TFormFrameAdapter
{
    Q_OBJECT
public:
    // The frame class derives from TFrameBasecxGrid and has an invokable (owner, name) constructor.
    TFormCxFrameAdapter(TFormBaseCxGrid *listForm, bool readOnly, const QMetaObject *frameClass);
    ~TFormCxFrameAdapter() override;

    TFrameBasecxGrid *Frame() const;
};

// An edit dialog without border under a first-family list form, showing the master's current
// object in view (flag true) or edit mode.
class TFormFormAdapter : public TFormDetailAdapter
{
    Q_OBJECT
public:
    TFormFormAdapter(TFormBaseDBGrid *listForm, bool viewMode, TFormClass dialogClass);
    TFormFormAdapter(std::unique_ptr<IAdapterListForm> listForm, bool viewMode, TFormClass dialogClass);
    ~TFormFormAdapter() override;

    TFormBaseDB *Dialog() const;
    TParamsEdit *Params() const;
    bool Refreshing = false;
    void ReloadDetail() override;

protected:
    void AfterAttach() override;
    void SetRefreshing(bool on) override { Refreshing = on; }

private:
    void make(bool viewMode, TFormClass dialogClass);
    QPointer<TFormBaseDB> m_dialog;
    std::unique_ptr<TParamsEdit> m_params;
    std::unique_ptr<TPDList> m_head;
};
