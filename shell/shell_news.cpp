// The news pages, the web pages of the browser nodes and the main window's help.
#include "shell_news.h"

#include "task_tree.h"
#include "zelmar_messages.h"
#include "zelmar_startup.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_group.h>
#include <flow/scheduled/flow_update_procs.h>
#include <forms/base/form_base.h>
#include <forms/base/form_browser.h>
#include <forms/base/window_host.h>

#include <QLayout>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QVBoxLayout>

#include <utility>

namespace {

// A news page gets this long to arrive.
constexpr int NewsFetchMsecs = 15000;

// ShowWebPage looks its nodes up by these numbers, so a task tree without them opens no web page.
constexpr int BrowserNode = 220012;
constexpr int AutoLogBrowserNode = 22006;

bool isWebAddress(const QUrl &url)
{
    // An address without a scheme gives an empty string here and so does not count as a web
    // address.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// The tab page that holds the browser when it is the active one.
QWidget *newsTab(const QString &name)
{
    auto *tab = new QWidget;
    tab->setObjectName(name);
    auto *layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    return tab;
}

// The open browser window of a node, if any (the task tree names its windows after the node).
TFormBrowser *openBrowserOf(TpdTree *node)
{
    QMdiArea *area = WindowHostArea();
    if (!area)
        return nullptr;
    // The name is built from the node's ID, not from its Num; a window whose object name differs
    // is passed over even when it is a browser.
    const QString name = QStringLiteral("Form") + IDToStr(node->GetID());
    for (QMdiSubWindow *sub : area->subWindowList()) {
        auto *browser = qobject_cast<TFormBrowser *>(sub->widget());
        if (browser && browser->objectName() == name)
            return browser;
    }
    return nullptr;
}

// Gives a node its FilterName back when it goes out of scope.
struct TKeptFilter
{
    // May be null, and then the destructor does nothing. The node has to outlive this guard.
    TpdTree *node;
    QString filter;
    ~TKeptFilter()
    {
        if (node)
            node->SetFilterName(filter);
    }
};

} // namespace

// --- the news browser -------------------------------------------------------------------------

TNewsBrowser::TNewsBrowser(QWidget *parent)
    : QTextBrowser(parent)
    , m_net(new QNetworkAccessManager(this))
{
    // With its own link handling off, QTextBrowser still emits anchorClicked, so a click reaches
    // followLink and nothing is loaded before OnBeforeNavigate has been asked.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this,
        [this](const QUrl &link) { RunGuarded([this, link] { followLink(link); }); });
}

TNewsBrowser::~TNewsBrowser()
{
    if (QNetworkReply *reply = std::exchange(m_reply, nullptr)) {
        // abort() emits finished at once, so the connection is cut first; otherwise fetched would
        // run on an object that is being destroyed.
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

// QTextBrowser reads through this method both a page opened by setSource and the pictures and
// style sheets a page names, so the test on m_remote governs all of them.
QVariant TNewsBrowser::loadResource(int type, const QUrl &name)
{
    // a page from the network fetches nothing more; a local page reads only local files
    if (m_remote || !TPageView::IsLocalAddress(name))
        return QVariant();
    return QTextBrowser::loadResource(type, name);
}

void TNewsBrowser::followLink(const QUrl &link)
{
    // A link such as "#part" scrolls within the shown page; OnBeforeNavigate is not asked and
    // nothing is loaded again.
    if (link.isRelative() && link.path().isEmpty() && link.hasFragment()) {
        scrollToAnchor(link.fragment());
        return;
    }
    // Relative links are completed from the current location: on a page ending in /a/b.html the
    // link c.html leads to /a/c.html. After a note the location is empty and the link is taken as
    // it stands.
    const QUrl url = m_location.isEmpty() ? link : m_location.resolved(link);
    if (OnBeforeNavigate && !OnBeforeNavigate(url))
        return;
    Navigate(url);
}

void TNewsBrowser::Navigate(const QUrl &url)
{
    // A fetch still running is dropped first, whatever kind of address follows, so that its late
    // answer cannot replace the newer page.
    if (QNetworkReply *old = std::exchange(m_reply, nullptr)) {
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    if (isWebAddress(url)) {
        m_location = url;
        m_remote = true;
        QNetworkRequest request(url);
        // The limit counts the time in which no bytes move, so a slow page that keeps arriving is
        // not cut off. When it is reached, the reply finishes with an error and fetched shows the
        // note.
        request.setTransferTimeout(NewsFetchMsecs);
        m_reply = m_net->get(request);
        QNetworkReply *reply = m_reply;
        connect(reply, &QNetworkReply::finished, this, [this, reply] { fetched(reply); });
        return;
    }
    if (url.isEmpty() || TPageView::IsLocalAddress(url)) {
        // Must be cleared before setSource, which reads the page through loadResource; while the
        // flag is set, that method returns nothing.
        m_remote = false;
        m_location = url;
        if (url.isEmpty())
            clear();
        else
            setSource(url.scheme().isEmpty() ? QUrl::fromLocalFile(url.toString()) : url);
        Q_EMIT PageShown(url);
        return;
    }
    OpenInSystemBrowser(url);
}

void TNewsBrowser::fetched(QNetworkReply *reply)
{
    // The deletion waits for the event loop, so the reply can still be read below, and every
    // return path is covered.
    reply->deleteLater();
    // Only the answer to the latest request may change the page.
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        ShowNote(QStringLiteral("Страница недоступна: ") + m_location.toString(QUrl::RemoveUserInfo));
        // ShowNote has emptied m_location, so the failed address is put back from the reply. The
        // note's text was put together before that call, while m_location still held the address.
        m_location = reply->url();
        Q_EMIT PageShown(m_location);
        return;
    }
    const QByteArray body = reply->readAll();
    // The encoding comes from a byte order mark or the charset named in the page. The decoder is
    // invalid when that encoding is not supported, and the bytes are then read as UTF-8.
    QStringDecoder decoder = QStringDecoder::decoderForHtml(body);
    const QString html = decoder.isValid() ? decoder.decode(body) : QString::fromUtf8(body);
    document()->setBaseUrl(m_location);
    setHtml(html);
    Q_EMIT PageShown(m_location);
}

void TNewsBrowser::ShowNote(const QString &text)
{
    m_location = QUrl();
    m_remote = false;
    // Escaping makes characters such as "<" and "&" in an address or message appear as text
    // instead of being read as markup.
    setHtml(QStringLiteral("<html><body><p>") + text.toHtmlEscaped() + QStringLiteral("</p></body></html>"));
}

// --- the news tabs ----------------------------------------------------------------------------

TNewsPages::TNewsPages(QWidget *parent)
    : QTabWidget(parent)
    , m_browser(new TNewsBrowser)
{
    setObjectName(QStringLiteral("pcWeb"));
    setTabPosition(QTabWidget::South);
    QWidget *first = newsTab(QStringLiteral("tsTab1"));
    addTab(first, QStringLiteral("Новости"));
    m_browser->setObjectName(QStringLiteral("WebBrowserNews"));
    first->layout()->addWidget(m_browser);
    // This list runs parallel to the tabs, one mark for each tab index; code that adds or removes
    // tabs has to change both.
    m_autoLogin = {false};
    m_browser->OnBeforeNavigate = [this](const QUrl &url) { return WebBrowserNewsBeforeNavigate(url); };
    // Connected last, because adding the first tab already changes the current index and would
    // call pcWebChange during construction.
    connect(this, &QTabWidget::currentChanged, this,
        [this](int index) { RunGuarded([this, index] { pcWebChange(index); }); });
}

bool TNewsPages::IsAutoLoginTab(int index) const
{
    return index >= 0 && index < m_autoLogin.size() && m_autoLogin.at(index);
}

void TNewsPages::ShowNews(const QString &folder)
{
    {
        // Removing and adding tabs can change the current index; with the signals blocked,
        // pcWebChange does not run on a half-built set of tabs.
        const QSignalBlocker quiet(this);
        // The browser goes back to the first tab before the others are deleted, since a deleted
        // tab takes its child widgets with it.
        widget(0)->layout()->addWidget(m_browser);
        setCurrentIndex(0);
        while (count() > 1) {
            QWidget *tab = widget(count() - 1);
            // removeTab only takes the page out of the control; the widget itself has to be
            // deleted separately.
            removeTab(count() - 1);
            delete tab;
        }
        m_autoLogin = {false};
        const QList<TNewsUrl> &pages = NewsUrlList();
        setTabText(0, pages.isEmpty() || pages.first().caption.isEmpty() ? QStringLiteral("Новости")
                                                                         : pages.first().caption);
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i == 0) {
                m_autoLogin[0] = pages.at(0).autoLogin;
                continue;
            }
            // Names count from 1 and indexes from 0, so the second page (i = 1) gets "tsTab2".
            addTab(newsTab(QStringLiteral("tsTab") + QString::number(i + 1)), pages.at(i).caption);
            m_autoLogin << pages.at(i).autoLogin;
        }
        if (pages.isEmpty()) {
            ShowBuiltInNewsPage(folder, [this](const QString &file) { m_browser->Navigate(QUrl::fromLocalFile(file)); });
            return;
        }
    }
    // Called by hand, because the index change above was silent. It stands outside the block so
    // that signals work again by then.
    pcWebChange(0);
}

void TNewsPages::pcWebChange(int index)
{
    QWidget *tab = widget(index);
    if (!tab)
        return;
    if (m_browser->parentWidget() != tab)
        tab->layout()->addWidget(m_browser);
    const QList<TNewsUrl> &pages = NewsUrlList();
    // Without news addresses even index 0 ends here, which leaves the built-in page in place.
    if (index >= pages.size())
        return;
    const TNewsUrl &page = pages.at(index);
    if (IsAutoLoginTab(index)) {
        // the site needs its scripts and the login: the system browser shows it, and the address
        // with the password is shown nowhere
        OpenInSystemBrowser(QUrl(NewsAutoLoginAddress(page.url)));
        m_browser->ShowNote(QStringLiteral("Страница открыта в системном браузере."));
        return;
    }
    // Navigate is called directly, so the tab's own page does not pass OnBeforeNavigate;
    // followLink is what asks it.
    m_browser->Navigate(QUrl(page.url));
}

bool TNewsPages::WebBrowserNewsBeforeNavigate(const QUrl &url)
{
    const QList<TNewsUrl> &pages = NewsUrlList();
    for (const TNewsUrl &page : pages) {
        // The second comparison also matches spellings that QUrl treats as equal, such as a scheme
        // in capitals.
        if (page.url == url.toString() || QUrl(page.url) == url)
            return true;
    }
    if (IsAutoLoginTab(currentIndex()) || pages.isEmpty())
        return true;
    ShowWebPage(window(), url.toString(), false, false, QString());
    return false;
}

QString NewsAutoLoginAddress(const QString &address)
{
    const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    TpdUserGroup *user = ActiveUser();
    // Both parts begin with "&", so the address must already carry its "?". Encoding keeps a value
    // in one piece: "a&b" becomes "a%26b". Without an active user both values are empty.
    return address + QStringLiteral("&autolognm=") + encoded(user ? user->ServerLogin() : QString())
        + QStringLiteral("&autologpw=") + encoded(user ? user->ServerPass() : QString());
}

bool NewsAddressAnswers(const QString &url)
{
    return IsUrlAvailable(url, 5);
}

// --- the browser nodes ------------------------------------------------------------------------

TFormBase *ShowWebPage(QWidget *owner, const QString &address, bool autoLogNode, bool, const QString &caption)
{
    if (QMainWindow *main = WindowHostMainWindow()) {
        for (TZelmarWebMessage *board : main->findChildren<TZelmarWebMessage *>())
            board->hide();
    }
    TpdTree *node = FindTreeNodeByNum(autoLogNode ? AutoLogBrowserNode : BrowserNode, QString());
    if (!node) {
        if (owner && owner->isVisible())
            ShowMessage(QStringLiteral("Не могу найти WebBrowser"));
        return nullptr;
    }
    // Both guards read their filter before either node is changed, so the right value returns even
    // if the two pointers name one node, and also when opening the window throws.
    const TKeptFilter kept{node, node->FilterName()};
    // An open window of the node has a copy of the node of its own: it takes the address too.
    TFormBrowser *open = openBrowserOf(node);
    TpdTree *openNode = open ? open->TreeNode() : nullptr;
    const TKeptFilter keptOpen{openNode, openNode ? openNode->FilterName() : QString()};
    if (openNode)
        openNode->SetFilterName(address);
    node->SetFilterName(address);
    TFormBase *form = OpenTreeForm(owner, node, caption);
    // The tree sends only the plain browser back to its address.
    if (open && form == open && open->metaObject() != &TFormBrowser::staticMetaObject)
        open->NavigateToNode();
    // The guards put the filters back on this return, after the window has been opened or sent to
    // the address.
    return form;
}

// --- help -------------------------------------------------------------------------------------

QString HelpAddress(QWidget *activeForm, QString *caption)
{
    TpdTree *root = TreeRoot();
    QString address = root ? root->HelpURL() : QString();
    auto *form = qobject_cast<TFormBase *>(activeForm);
    if (!form) {
        if (caption)
            caption->clear();
        return address + QStringLiteral("default.html");
    }
    TpdTree *node = form->TreeNode();
    const int number = node ? node->Num() : form->GetTreeNum();
    // With a root HelpURL of "help/", node number 22012 gives "help/22012.html"; number 0 on a
    // node whose Form is "TFormOrgDlg" gives "help/TFormOrgDlg.html".
    if (number > 0)
        address += QString::number(number);
    else
        address += node ? node->Form() : QLatin1String(form->metaObject()->className());
    address += QStringLiteral(".html");
    if (qobject_cast<TFormBrowserAutoLog *>(form))
        address = form->GetHelpURL();
    // Tested last, so a node's own HelpURL wins over both the built address and that of the
    // auto-login browser.
    if (node && !node->HelpURL().isEmpty())
        address = node->HelpURL();
    if (caption) {
        // Removing the prefix first keeps it from doubling when help is asked for on a help
        // window: "Справка - X" stays as it is.
        const QString help = QStringLiteral("Справка - ");
        *caption = help + QString(form->windowTitle()).remove(help);
    }
    return address;
}

TFormBase *ShowMainHelp(QWidget *owner, QWidget *activeForm)
{
    QString caption;
    const QString address = HelpAddress(activeForm, &caption);
    return ShowWebPage(owner, address, false, false, caption);
}
