// The news pages under the task tree, the web pages of the two browser nodes, and the help of
// the main window.
#pragma once

#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class TFormBase;

// The news browser: shows local pages, and news pages fetched over HTTP, as Qt rich text (no
// scripts run; a page from the network loads no pictures or style sheets at all, a local page
// only local ones). Every link it is asked to follow passes OnBeforeNavigate first, which may
// cancel it.
class TNewsBrowser : public QTextBrowser
{
    Q_OBJECT
public:
    explicit TNewsBrowser(QWidget *parent = nullptr);
    ~TNewsBrowser() override;

    // Shows the address: a local page at once, a network page when its text has come; any
    // other kind of address (mailto:, ...) goes to the system's program for it.
    void Navigate(const QUrl &url);
    // Shows a short note in place of a page.
    void ShowNote(const QString &text);
    // The address shown or being fetched; empty for a note.
    QUrl Location() const { return m_location; }
    // Whether a page is still being fetched.
    bool Loading() const { return m_reply != nullptr; }

    // Answers whether the browser follows a link to the address.
    std::function<bool(const QUrl &url)> OnBeforeNavigate;

    QVariant loadResource(int type, const QUrl &name) override;

Q_SIGNALS:
    // A page (or the note of a page that could not be fetched) is shown.
    void PageShown(const QUrl &url);

private:
    void followLink(const QUrl &link);
    void fetched(QNetworkReply *reply);

    QNetworkAccessManager *m_net;
    QNetworkReply *m_reply = nullptr;
    QUrl m_location;
    bool m_remote = false;
};

// The page control of the news (pcWeb): one tab per address of NewsUrlList, the first tab
// (tsTab1) always there. The one browser moves onto the active tab and opens its address; an
// auto-login tab hands its address with the user's server login to the system browser.
class TNewsPages : public QTabWidget
{
    Q_OBJECT
public:
    explicit TNewsPages(QWidget *parent = nullptr);

    // Tabs for the pages of NewsUrlList: the first tab takes the first page's caption and
    // mark, a new tab each further page; the first page opens. Without pages the built-in news
    // page shows (written into the folder, shown and deleted again).
    void ShowNews(const QString &folder);
    TNewsBrowser *WebBrowserNews() const { return m_browser; }
    bool IsAutoLoginTab(int index) const;

    // The tab change.
    void pcWebChange(int index);
    // The browser's before-navigate event: true when the browser follows the link. A link to an
    // address of NewsUrlList stays, as does every link of an auto-login tab or while there are
    // no news addresses; any other link opens in the web-browser node 220012 instead.
    bool WebBrowserNewsBeforeNavigate(const QUrl &url);

private:
    TNewsBrowser *m_browser;
    QList<bool> m_autoLogin;
};

// The address of a news tab that logs the user in: the address, "&autolognm=" and the user's
// server login, "&autologpw=" and the server password, both values percent-encoded.
QString NewsAutoLoginAddress(const QString &address);

// Opens an address in a browser node: 22006 (the auto-login browser) with autoLogNode, else
// 220012. The message board hides first; the node's FilterName holds the address while its
// window opens with the caption (the node's name when empty) and gets its own back. Without
// the node "Не могу найти WebBrowser" shows when the owner is visible. flag is kept for the
// callers; the opening has no use for it. Answers the window.
TFormBase *ShowWebPage(QWidget *owner, const QString &address, bool autoLogNode, bool flag, const QString &caption);

// The help page for a window: the tree root's HelpURL followed by the window's node number
// (its form class when it has none) and ".html"; the auto-login browser names its own address;
// a node's own HelpURL is the address. The caption is "Справка - " and the window's caption
// without "Справка - ". Without a window of the form framework: HelpURL + "default.html" and
// no caption.
QString HelpAddress(QWidget *activeForm, QString *caption);
// "Справка" (F1): the help of the active window in the web-browser node 220012.
TFormBase *ShowMainHelp(QWidget *owner, QWidget *activeForm);

// Whether a news address answers, for the first address of settings.bin (5 seconds).
bool NewsAddressAnswers(const QString &url);
