// The embedded browser windows: the page view every window shares, the system-browser opener,
// TFormBrowser for the address of a navigation-tree node, and its auto-login variant.
#pragma once

#include "form_base_db.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLineEdit;
class QPrinter;
class QTextBrowser;
class QToolBar;

// Opens an address outside the program (the system browser); answers whether it could. The
// default is QDesktopServices::openUrl; tests put a recorder in its place. Answers the opener
// it replaced; an empty opener restores the default.
using TUrlOpener = std::function<bool(const QUrl &url)>;
TUrlOpener SetSystemBrowserOpener(TUrlOpener opener);
bool OpenInSystemBrowser(const QUrl &url);
// Opens a file the program has just written in the system's viewer; when none is found, says so
// and where the file lies. Answers whether it was opened.
bool OpenSavedFile(const QString &path);

// The page view: shows local pages (files, resources) and HTML texts, runs no scripts and
// loads nothing from outside the machine. An address on the network (http, https, ...) goes
// to the system browser, and the view shows a note with the address instead. It keeps its own
// history of addresses for back and forward. A page's pictures and style sheets are read by the
// view itself: for a page from a network address none from the machine either; otherwise only
// regular files of at most 16 MB (no devices or pipes). A refused one shows as nothing.
class TPageView : public QWidget
{
    Q_OBJECT
public:
    explicit TPageView(QWidget *parent = nullptr);
    ~TPageView() override;

    // An empty address shows an empty page.
    void Navigate(const QUrl &url);
    // Shows an HTML text; the base address is where the text came from (it resolves the text's
    // relative links and decides what it may load), empty for a text of the program's own.
    void SetHtml(const QString &html, const QUrl &baseUrl = QUrl());
    // The address last navigated to; empty for an HTML text or an empty page.
    QUrl Location() const;
    // Whether the address is shown in the view (local) rather than handed to the system browser.
    static bool IsLocalAddress(const QUrl &url);

    bool CanGoBack() const;
    bool CanGoForward() const;
    void Back();
    void Forward();
    // Loads the current page again; a network page goes to the system browser again.
    void Reload();
    void Print(QPrinter *printer) const;
    QString PlainText() const;
    QTextBrowser *TextBrowser() const;

Q_SIGNALS:
    // Before and after each navigation, with the view's location.
    void LocationChanging(const QUrl &url);
    void LocationChanged(const QUrl &url);
    void NavigationFinished(const QUrl &url);
    void BackAvailable(bool available);
    void ForwardAvailable(bool available);
    // A link opened with Ctrl or the middle button asks for a new window.
    void NewWindowRequested(const QUrl &url);

private:
    void show(const QUrl &url);
    struct Private;
    std::unique_ptr<Private> d;
};

// The browser window for a navigation-tree node: the address is the node's FilterName.
class TFormBrowser : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "220012")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
public:
    Q_INVOKABLE explicit TFormBrowser(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormBrowser() override;

    // The address to open: the FilterName of the form's node (empty without one).
    virtual QString GetURL() const;

    // Instead of GetURL, the first show opens this address, or shows this HTML text.
    void SetStartAddress(const QUrl &url);
    void SetStartHtml(const QString &html);
    // Opens the node's address again (GetURL): the task tree does so when its node is picked
    // while the window is open.
    void NavigateToNode();

    TPageView *edBrowser() const;
    QLineEdit *edUrl() const;
    QToolBar *AddressBar() const;
    QAction *btBack() const;
    QAction *btForward() const;
    QAction *btRefresh() const;
    QAction *btPreview() const;
    QAction *btPrint() const;
    QAction *bEdit() const;
    bool RefreshOnce() const;
    void SetRefreshOnce(bool once);

    // A link asks for a new window: on the form's own start page the view follows it; otherwise
    // a new form of the same class for the same node opens it as an MDI child (answered).
    TFormBrowser *RequestNewWindow(const QUrl &url);
    // "Редактировать": the page's edit address in a modal auto-login browser of node 22006.
    void EditPage();
    // The address the page is edited at, made from a location (the scheme of the location is
    // kept; "http" when it has none).
    static QString EditAddress(const QString &location);

protected:
    void FormShow() override;
    // Opens an address: in the view, or through the system browser for network pages.
    virtual void OpenAddress(const QString &address);
    // The location the edit address is made from.
    virtual QString CurrentLocation() const;
    // Whether the address field shows the location.
    virtual bool ShowsAddress() const;
    void updateAddressField(const QUrl &url);
    // Hides and disables the address field.
    void HideAddressField();

private:
    void openAddressOrEmpty(const QString &address);
    struct Private;
    std::unique_ptr<Private> d;
};

// The browser that logs the user in to the operator's site: the node's address with the
// login keys of the current user. Such a page needs scripts and a login, so it always opens
// in the system browser; the address with the password is never shown, logged or kept.
class TFormBrowserAutoLog : public TFormBrowser
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "22006")
    Q_CLASSINFO("ModuleName", "form_base_.bpl")
public:
    Q_INVOKABLE explicit TFormBrowserAutoLog(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The node's address, then "&autolognm=", "&autologpw=", "&user=" and "&info=" with the
    // current user's ServerLogin, ServerPass, Name and Description, each percent-encoded.
    QString GetURL() const override;
    // The tree root's HelpURL, the node's number, "\", the page after "&AUTOLOGPG=", ".html".
    QString GetHelpURL() const override;

protected:
    void OpenAddress(const QString &address) override;
    QString CurrentLocation() const override;
    bool ShowsAddress() const override;
};

// Shows an HTML text, or opens an address, in a modal browser window under the owner (the
// main window when none) with the caption.
void ShowHtmlInBrowser(const QString &html, const QString &caption, QWidget *owner = nullptr);
void ShowAddressInBrowser(const QUrl &url, const QString &caption, QWidget *owner = nullptr);

// Registers both browsers ("Браузер") in the form registry; a second call registers nothing.
void RegisterBrowserForms();
