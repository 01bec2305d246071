// "Билеты загруженные": the cashier's list of the tickets that arrived from the reservation
// systems, with the blank-number insert and copy, the waiting user messages on activation and
// the checks of the central web service's ticket folder. The feeds, the printing and the
// pushing to the cashier's report attach themselves to the places this window leaves for them.
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <core/base/fw_types.h>

#include <functional>

class QAction;
class QMenu;
class TScsSpSaleFeeds;
class TScsSpSaleSabrePrinting;

class TFormScsSpSaleSabre : public TFormFlowcxDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ModuleName", "scs_sp_.bpl")
    Q_CLASSINFO("PDClass", "TpdSaleSP")
    Q_CLASSINFO("PDListClass", "TpdSaleSpList")
public:
    // The modes of AddSaleWithBlankNumber.
    static constexpr int ModeInsert = 0;
    static constexpr int ModeCopy = 3;

    Q_INVOKABLE explicit TFormScsSpSaleSabre(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormScsSpSaleSabre() override;

    // The loaded tickets (ticket status 0 or 1) of the owners the user sees on the node, in the
    // node's state (none or 0 when the node has none).
    void GetFilterStr(QString &text) override;
    void LoadList() override;

    // The sub-menu of pmMainMenu that holds the feeds' items ("Загрузка из …", "Повторная
    // загрузка").
    QMenu *FeedsMenu() const;
    // The tool-bar action after which the print buttons ("Печать", "Просмотр") stand.
    QAction *PrintButtonsPlace() const;
    // "Обновлять по активизации" and "Загрузить билеты".
    QAction *RefreshOnActivateItem() const;
    QAction *LoadTicketsItem() const;
    // The seven ticket feeds and the printing of the window, made when the window is first
    // shown (they need its session): the feeds' timers and folders follow the print buttons'
    // caption in showing the window.
    TScsSpSaleFeeds *Feeds() const { return m_feedRunner; }
    TScsSpSaleSabrePrinting *Printing() const { return m_printing; }
    // The load from the central web service of "Загрузить билеты": (folder, address); the
    // command checks its settings first and refreshes after it.
    std::function<void(const QString &folder, const QString &url)> LoadTicketsFromGds;

    // --- what the feeds and the printing read and call ----------------------------------------
    // The sale of the current row (0 without one) and the sales of the selected rows (the
    // current one when none is selected).
    TObjectID CurrentSaleID() const;
    QList<TObjectID> SelectedSaleIDs();
    // Refreshes the list and puts the grid on the sale when one is given and listed.
    void RefreshSales(TObjectID saleId = TObjectID());

    // --- the window's own operations -----------------------------------------------------------
    // "Загрузить билеты" is shown with SCS_FILES_WEBSERVICE and a server login of the user;
    // then the folder and the address of the service must be set and the folder must exist.
    bool FilesWebServiceOn();
    void CheckFilesWebService();
    void pmLoadTicketsClick();
    // "Загрузить" (btLoad, shown with LOAD_FROM_WEBSERVICE): the Sabre tickets of the web service
    // loaded into the web-ticket inbox (the feeds' choosers), then the list refreshed.
    void LoadWebTicketsClick();
    // Activation: refresh (when ticked), focus the grid, "Загрузить билеты" (when on), the
    // waiting messages (SCS_CHECK_MESSAGES outside silent mode); windows built on this one
    // activate in their own way.
    virtual void FormActivate();
    // The current user's waiting messages on the second session: one tray notice with every
    // message's text, the messages deleted, the second session committed, the list refreshed.
    void ShowUserMessages();
    // A new sale with the blank number entered in "Ввод номера бланка": mode 0 an empty one,
    // mode 3 a copy of the current row's sale without taxes and payments. Confirmed, it is
    // saved as a loaded ticket of the node's state and committed; cancelled, it is deleted and
    // the session rolls back.
    void AddSaleWithBlankNumber(int mode);

protected:
    void FormShow() override;
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QMenu *m_feeds = nullptr;
    QAction *m_printPlace = nullptr;
    QAction *m_refreshOnActivate = nullptr;
    QAction *m_loadTickets = nullptr;
    QAction *m_loadWeb = nullptr;
    TScsSpSaleFeeds *m_feedRunner = nullptr;
    TScsSpSaleSabrePrinting *m_printing = nullptr;

    // Makes the printing and the feeds and attaches them to the window's menu and tool bar.
    void attachFeedsAndPrinting();
};

// Registers the window in the form registry (once).
void RegisterScsSpSaleSabreForms();
void UnregisterScsSpSaleSabreForms();
