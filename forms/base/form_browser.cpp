// The embedded browser windows and the page view they share.
#include "form_browser.h"

#include "form_base_mdi.h"
#include "window_host.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

#include <optional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Shows local pages and ready HTML inside the program and passes network addresses to the system
// browser. TPageView holds the history and the current location, and the text browser inside it
// decides, by the address of the page, which resources may be read. TFormBrowser adds the toolbar
// and follows the view through its signals. An address goes from OpenAddress through Navigate to
// show, which records the page address before it sets the content. TFormBrowserAutoLog overrides
// the address methods, so its address goes straight to the system browser and the view holds just
// a note.
TUrlOpener &browserOpenerSlot()
{
    static TUrlOpener opener;
    return opener;
}

// The most a local resource of a page may hold (a picture, a style sheet, the page itself).
constexpr qint64 kMaxResourceBytes = 16 * 1024 * 1024;

// What a refused resource is replaced with, so that the page keeps its layout: a transparent
// point for a picture, an empty text for the rest. (An invalid answer would make the document
// read the file itself, whole.)
QVariant refusedResource(int type)
{
    if (type == QTextDocument::ImageResource) {
        QImage point(1, 1, QImage::Format_ARGB32);
        point.fill(Qt::transparent);
        return point;
    }
    // A QVariant holding an empty QString still counts as valid, which a plain QVariant() would
    // not.
    return QString();
}

// The bytes of a data: address ("data:[type][;base64],payload"); empty when it is malformed.
QByteArray dataUrlBytes(const QUrl &url)
{
    // For "data:text/plain;base64,SGk=" this leaves "text/plain;base64,SGk=". The comma is at 17,
    // the part before it ends with ";base64", and the payload decodes to "Hi".
    const QByteArray text = url.toEncoded(QUrl::RemoveScheme);
    const qsizetype comma = text.indexOf(',');
    if (comma < 0)
        return QByteArray();
    // Percent escapes are undone before the base64 step, so a padding sign written as %3D is '='
    // again by then.
    const QByteArray payload = QByteArray::fromPercentEncoding(text.mid(comma + 1));
    if (text.left(comma).toLower().endsWith(";base64"))
        return QByteArray::fromBase64(payload);
    return payload;
}

// A local file's bytes when it is a regular file of at most kMaxResourceBytes; nothing for a
// device, a pipe, a folder or a larger file. The kind is checked on the opened file, so a file
// swapped for a pipe after a look at its name is not waited on.
std::optional<QByteArray> readRegularFile(const QString &path)
{
#ifdef Q_OS_UNIX
    // a look at the name first, so that no device or pipe is even opened
    struct stat named = {};
    if (::stat(QFile::encodeName(path).constData(), &named) != 0 || !S_ISREG(named.st_mode))
        return std::nullopt;
    // O_NONBLOCK keeps open from waiting for a writer if the name has become a pipe since the
    // stat. O_CLOEXEC keeps the descriptor from being inherited by programs started meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxResourceBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QByteArray bytes;
    // The buffer takes its size from fstat, so a file that grows while it is read still cannot
    // exceed the cap.
    bytes.resize(qsizetype(info.st_size));
    qsizetype got = 0;
    while (got < bytes.size()) {
        // read may deliver less than was asked for, so the loop goes on from got. A signal (EINTR)
        // only repeats the call, while end of file or another error ends the loop.
        const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    // If the file became shorter after fstat, the rest of the buffer was never filled; the cut
    // leaves only the bytes really read.
    bytes.truncate(got);
    return bytes;
#else
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxResourceBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The limit is given again here, so a file that grew after the size check is still read only
    // up to the cap.
    return file.read(kMaxResourceBytes);
#endif
}

// The text browser of the view: local resources only, links handled by the view.
class TPageTextBrowser : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    // Called only for a middle click or a Ctrl click on a link, with newWindow true. Plain clicks
    // reach the view through the anchorClicked signal.
    std::function<void(const QUrl &url, bool newWindow)> onLink;
    // The address the shown page came from (empty for a text of the program's own); the view
    // sets it before it shows a page.
    QUrl page;

    // Every resource of a page, the page itself included, is read here: nothing from the
    // network; a page from a network address gets no local resource either; a page of the
    // machine (or a text without an address) gets regular local files of a sensible size.
    QVariant loadResource(int type, const QUrl &name) override
    {
        // A data: address carries its content in itself and reads no file, so it is answered
        // before the page's origin is looked at.
        if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0)
            return dataUrlBytes(name);
        if (!page.isEmpty() && !TPageView::IsLocalAddress(page))
            return refusedResource(type);
        // A relative name is resolved against the page: "img/p.png" on a page /docs/a.html becomes
        // /docs/img/p.png. The result is checked again below, because a local page may name a
        // network picture.
        const QUrl target = page.isEmpty() ? name : page.resolved(name);
        if (!TPageView::IsLocalAddress(target))
            return refusedResource(type);
        // Turns the accepted forms of address into one path. A qrc address with the path
        // /img/a.png becomes ":/img/a.png", Qt's own notation for compiled-in files, and that
        // leading colon selects the reader below.
        QString path;
        if (target.isLocalFile())
            path = target.toLocalFile();
        else if (target.scheme().compare(QLatin1String("qrc"), Qt::CaseInsensitive) == 0)
            path = u':' + target.path();
        else if (target.scheme().isEmpty() && QDir::isAbsolutePath(target.path()))
            path = target.path();
        else if (target.scheme().size() == 1)
            path = target.toString(); // "C:/..."
        if (path.isEmpty())
            return refusedResource(type); // a relative name with nothing to resolve it against
        const std::optional<QByteArray> bytes = path.startsWith(u':') ? readResourceFile(path) : readRegularFile(path);
        if (!bytes)
            return refusedResource(type);
        return *bytes;
    }

private:
    // A file compiled into the program (":/..."), within the same cap.
    static std::optional<QByteArray> readResourceFile(const QString &path)
    {
        QFile file(path);
        // A missing file has size 0 and passes the size test; open then fails and the answer is
        // still nothing.
        if (file.size() > kMaxResourceBytes || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        return file.readAll();
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        const QString anchor = anchorAt(event->position().toPoint());
        const bool newWindow = event->button() == Qt::MiddleButton
            || (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier));
        // The base handler is skipped for these clicks. Otherwise a Ctrl click would also raise
        // anchorClicked, and one click would ask for two windows.
        if (!anchor.isEmpty() && newWindow && onLink) {
            onLink(source().resolved(QUrl(anchor)), true);
            event->accept();
            return;
        }
        QTextBrowser::mouseReleaseEvent(event);
    }
};

QString browserNoteHtml(const QString &address)
{
    QString html = QStringLiteral("<html><body><p>Страница открыта в системном браузере.</p>");
    // Escaping keeps characters such as '&' and '<' in the address from being read as markup.
    if (!address.isEmpty())
        html += QStringLiteral("<p>") + address.toHtmlEscaped() + QStringLiteral("</p>");
    return html + QStringLiteral("</body></html>");
}

// Removes every occurrence of a text, ignoring letter case.
void browserRemoveAllNoCase(QString &text, const QString &what)
{
    text.remove(what, Qt::CaseInsensitive);
}

} // namespace

TUrlOpener SetSystemBrowserOpener(TUrlOpener opener)
{
    // The earlier opener is returned so that the caller can put it back later. Setting an empty
    // one brings back QDesktopServices.
    TUrlOpener previous = browserOpenerSlot();
    browserOpenerSlot() = std::move(opener);
    return previous;
}

bool OpenInSystemBrowser(const QUrl &url)
{
    if (browserOpenerSlot())
        return browserOpenerSlot()(url);
    return QDesktopServices::openUrl(url);
}

bool OpenSavedFile(const QString &path)
{
    // The file is on disk already at this point, so a failure here concerns only the viewer, and
    // the message tells the user where the file is.
    if (OpenInSystemBrowser(QUrl::fromLocalFile(path)))
        return true;
    ShowMessage(QStringLiteral("Не найдена программа для просмотра этого файла. Файл сохранён: ")
                + QDir::toNativeSeparators(path));
    return false;
}

// --- TPageView ---------------------------------------------------------------------------------

struct TPageView::Private
{
    TPageTextBrowser *browser = nullptr;
    // Addresses run from oldest to newest, and index is the current entry, -1 until the first one
    // is recorded. The location is kept apart because SetHtml and an empty address clear it
    // without touching the history.
    QList<QUrl> history;
    int index = -1;
    QUrl location;
};

TPageView::TPageView(QWidget *parent)
    : QWidget(parent)
    , d(std::make_unique<Private>())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    d->browser = new TPageTextBrowser(this);
    d->browser->setObjectName(QStringLiteral("PageText"));
    // With links left to QTextBrowser, a click would load the target directly and bypass Navigate,
    // so neither the history nor the location would follow.
    d->browser->setOpenLinks(false);
    d->browser->setOpenExternalLinks(false);
    layout->addWidget(d->browser);
    d->browser->onLink = [this](const QUrl &url, bool newWindow) {
        if (newWindow)
            Q_EMIT NewWindowRequested(url);
        else
            Navigate(url);
    };
    connect(d->browser, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        // After SetHtml the location is empty, so the browser's own source is the fallback base. A
        // link "b.html" on a page /docs/a.html leads to /docs/b.html.
        const QUrl base = d->location.isEmpty() ? d->browser->source() : d->location;
        const QUrl url = base.isEmpty() ? link : base.resolved(link);
        if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier)
            Q_EMIT NewWindowRequested(url);
        else
            Navigate(url);
    });
}

TPageView::~TPageView() = default;

bool TPageView::IsLocalAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A path such as "C:/a.txt" parses with the scheme "c". The length test leaves out a bare
    // "c:", which has only two characters.
    return scheme.isEmpty() || scheme == QLatin1String("file") || scheme == QLatin1String("qrc")
        || (scheme.size() == 1 && url.toString().size() > 2); // "C:/..." read as a scheme
}

// Displays an address without changing the history. Navigate, Back and Forward set index first and
// then call this, so the Back and Forward signals sent at the end describe the new position.
void TPageView::show(const QUrl &url)
{
    // Sent before the location is replaced, so receivers get the address being left;
    // LocationChanged below carries the new one.
    Q_EMIT LocationChanging(d->location);
    d->location = url;
    // the page's own address decides what it may load; no base of an earlier page stays
    d->browser->document()->setBaseUrl(QUrl());
    if (url.isEmpty()) {
        d->browser->page = QUrl();
        d->browser->clear();
    } else if (IsLocalAddress(url)) {
        // An address without a scheme is taken as a file path and given the file scheme, so that
        // isLocalFile and the existence check work on it.
        const QUrl local = url.scheme().isEmpty() ? QUrl::fromLocalFile(url.toString()) : url;
        // Must be set before setSource or setHtml: loading calls loadResource, which judges each
        // resource by this address.
        d->browser->page = local;
        if (local.isLocalFile() && !QFileInfo::exists(local.toLocalFile()))
            d->browser->setHtml(QStringLiteral("<html><body><p>Страница не найдена: ")
                                + local.toLocalFile().toHtmlEscaped() + QStringLiteral("</p></body></html>"));
        else
            d->browser->setSource(local);
    } else {
        d->browser->page = url;
        OpenInSystemBrowser(url);
        d->browser->setHtml(browserNoteHtml(url.toString()));
    }
    Q_EMIT LocationChanged(d->location);
    Q_EMIT BackAvailable(CanGoBack());
    Q_EMIT ForwardAvailable(CanGoForward());
    // Sent last because a receiver may call Reload at once, as TFormBrowser does, and Reload works
    // from the location set above.
    Q_EMIT NavigationFinished(d->location);
}

void TPageView::Navigate(const QUrl &url)
{
    if (!url.isEmpty()) {
        // Going to a new address drops the entries ahead of the current one. With A, B, C and
        // index 0, navigating to D leaves A, D and index 1. An empty address only blanks the view
        // and adds no entry.
        while (d->history.size() > d->index + 1)
            d->history.removeLast();
        d->history.append(url);
        d->index = int(d->history.size()) - 1;
    }
    show(url);
}

// Shows a ready text in place of an address. The location becomes empty, so Reload then does
// nothing, while the history and its index stay as they were.
void TPageView::SetHtml(const QString &html, const QUrl &baseUrl)
{
    Q_EMIT LocationChanging(d->location);
    d->location = QUrl();
    // Decides what the text may load: with a network base it gets no local files, and without a
    // base a relative name has nothing to resolve against and is refused.
    d->browser->page = baseUrl;
    d->browser->document()->setBaseUrl(baseUrl);
    d->browser->setHtml(html);
    Q_EMIT LocationChanged(d->location);
    Q_EMIT NavigationFinished(d->location);
}

QUrl TPageView::Location() const { return d->location; }
bool TPageView::CanGoBack() const { return d->index > 0; }
// With three entries and index 2 this tests 3 < 3 and answers false. The check for index >= 0
// covers a view with no history yet.
bool TPageView::CanGoForward() const { return d->index >= 0 && d->index + 1 < d->history.size(); }

void TPageView::Back()
{
    if (!CanGoBack())
        return;
    --d->index;
    show(d->history.at(d->index));
}

void TPageView::Forward()
{
    if (!CanGoForward())
        return;
    ++d->index;
    show(d->history.at(d->index));
}

void TPageView::Reload()
{
    if (d->location.isEmpty())
        return;
    // A network page was never loaded into the view, so reloading it means opening it in the
    // system browser again. The note in the view stays.
    if (IsLocalAddress(d->location))
        d->browser->reload();
    else
        OpenInSystemBrowser(d->location);
    Q_EMIT NavigationFinished(d->location);
}

void TPageView::Print(QPrinter *printer) const
{
    d->browser->document()->print(printer);
}

QString TPageView::PlainText() const { return d->browser->toPlainText(); }
QTextBrowser *TPageView::TextBrowser() const { return d->browser; }

// --- TFormBrowser ------------------------------------------------------------------------------

struct TFormBrowser::Private
{
    TPageView *view = nullptr;
    QToolBar *bar = nullptr;
    QLineEdit *url = nullptr;
    // The toolbar's action for the address field, kept because the field is hidden through it.
    QAction *urlAction = nullptr;
    QAction *back = nullptr;
    QAction *forward = nullptr;
    QAction *refresh = nullptr;
    QAction *preview = nullptr;
    QAction *print = nullptr;
    QAction *edit = nullptr;
    bool refreshOnce = false;
    // Set by the first FormShow, so that showing the window again does not load the start page a
    // second time.
    bool started = false;
    QUrl startUrl;
    QString startHtml;
    // A flag of its own, so that an empty HTML text still counts as content that was given.
    bool hasStartHtml = false;
};

TFormBrowser::TFormBrowser(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
    , d(std::make_unique<Private>())
{
    setWindowTitle(QStringLiteral("Web-браузер"));
    BottomPanel()->hide();
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    d->bar = new QToolBar(QStringLiteral("Панель адреса"), ClientArea());
    d->bar->setObjectName(QStringLiteral("AddressBar"));
    d->bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    d->url = new QLineEdit(d->bar);
    d->url->setObjectName(QStringLiteral("edUrl"));
    // The field only displays the address; no signal of it is connected to navigation.
    d->url->setReadOnly(true);
    d->url->setPlaceholderText(QStringLiteral("Адрес"));
    d->url->setMinimumWidth(240);
    d->url->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    d->urlAction = d->bar->addWidget(d->url);
    const auto addAction = [this](const char *name, const QString &text, const QString &hint) {
        QAction *action = d->bar->addAction(text);
        action->setObjectName(QLatin1String(name));
        action->setToolTip(hint);
        return action;
    };
    d->back = addAction("btBack", QStringLiteral("Назад"), QStringLiteral("Назад"));
    d->forward = addAction("btForward", QStringLiteral("Вперед"), QStringLiteral("Вперед"));
    d->refresh = addAction("btRefresh", QStringLiteral("Обновить"), QStringLiteral("Обновить"));
    d->preview = addAction("btPreview", QStringLiteral("Просмотр"), QStringLiteral("Предварительный просмотр"));
    d->print = addAction("btPrint", QStringLiteral("Печать"), QStringLiteral("Печать"));
    d->edit = addAction("bEdit", QStringLiteral("Редактировать"), QStringLiteral("Редактировать"));
    // There is no history yet. From here on the two buttons follow the view's BackAvailable and
    // ForwardAvailable signals.
    d->back->setEnabled(false);
    d->forward->setEnabled(false);
    // Stays hidden until FormShow has checked the rights of the user.
    d->edit->setVisible(false);
    layout->addWidget(d->bar);
    d->view = new TPageView(ClientArea());
    d->view->setObjectName(QStringLiteral("edBrowser"));
    layout->addWidget(d->view, 1);

    connect(d->back, &QAction::triggered, this, [this] { RunGuarded([this] { d->view->Back(); }); });
    connect(d->forward, &QAction::triggered, this, [this] { RunGuarded([this] { d->view->Forward(); }); });
    connect(d->refresh, &QAction::triggered, this, [this] { RunGuarded([this] { d->view->Reload(); }); });
    connect(d->print, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            QPrinter printer;
            QPrintDialog dialog(&printer, this);
            if (dialog.exec() == QDialog::Accepted)
                d->view->Print(&printer);
        });
    });
    connect(d->preview, &QAction::triggered, this, [this] {
        RunGuarded([this] {
            QPrintPreviewDialog dialog(this);
            // The preview asks for the pages while it is open, and may ask again when its settings
            // change, so printing is handed over as a callback and not done once beforehand.
            connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
                    [this](QPrinter *printer) { d->view->Print(printer); });
            dialog.exec();
        });
    });
    connect(d->edit, &QAction::triggered, this, [this] { RunGuarded([this] { EditPage(); }); });
    connect(d->view, &TPageView::BackAvailable, d->back, &QAction::setEnabled);
    connect(d->view, &TPageView::ForwardAvailable, d->forward, &QAction::setEnabled);
    connect(d->view, &TPageView::LocationChanging, this, [this](const QUrl &url) { updateAddressField(url); });
    connect(d->view, &TPageView::LocationChanged, this, [this](const QUrl &url) { updateAddressField(url); });
    connect(d->view, &TPageView::NavigationFinished, this, [this](const QUrl &) {
        if (!d->refreshOnce)
            return;
        // Cleared before Reload, because Reload sends NavigationFinished again. With the flag
        // still set, the two would call each other without end.
        d->refreshOnce = false;
        d->view->Reload();
    });
    connect(d->view, &TPageView::NewWindowRequested, this,
            [this](const QUrl &url) { RunGuarded([this, url] { RequestNewWindow(url); }); });
    resize(800, 600);
}

TFormBrowser::~TFormBrowser() = default;

QString TFormBrowser::GetURL() const
{
    // The address of the form is the filter name of its tree node, and a form without a node has
    // none. AutoLog overrides this to add its parameters.
    return TreeNode() ? TreeNode()->FilterName() : QString();
}

// To be called before the form is first shown: FormShow reads the start address once. HTML given
// through SetStartHtml takes precedence over it.
void TFormBrowser::SetStartAddress(const QUrl &url) { d->startUrl = url; }

void TFormBrowser::SetStartHtml(const QString &html)
{
    d->startHtml = html;
    d->hasStartHtml = true;
}

TPageView *TFormBrowser::edBrowser() const { return d->view; }
QLineEdit *TFormBrowser::edUrl() const { return d->url; }
QToolBar *TFormBrowser::AddressBar() const { return d->bar; }
QAction *TFormBrowser::btBack() const { return d->back; }
QAction *TFormBrowser::btForward() const { return d->forward; }
QAction *TFormBrowser::btRefresh() const { return d->refresh; }
QAction *TFormBrowser::btPreview() const { return d->preview; }
QAction *TFormBrowser::btPrint() const { return d->print; }
QAction *TFormBrowser::bEdit() const { return d->edit; }
bool TFormBrowser::RefreshOnce() const { return d->refreshOnce; }
void TFormBrowser::SetRefreshOnce(bool once) { d->refreshOnce = once; }

bool TFormBrowser::ShowsAddress() const { return true; }

void TFormBrowser::HideAddressField()
{
    // A widget placed on a QToolBar is shown and hidden through its action; hiding the line edit
    // itself would not work reliably.
    d->urlAction->setVisible(false);
    d->url->setEnabled(false);
}

void TFormBrowser::updateAddressField(const QUrl &url)
{
    // A form that answers false from ShowsAddress never has its address written into the field,
    // even though the view's signals still arrive here.
    if (ShowsAddress())
        d->url->setText(url.toString());
}

QString TFormBrowser::CurrentLocation() const
{
    return d->view->Location().toString();
}

void TFormBrowser::OpenAddress(const QString &address)
{
    // fromUserInput also accepts a host name without a scheme and completes it to a full address.
    d->view->Navigate(QUrl::fromUserInput(address));
}

void TFormBrowser::FormShow()
{
    TFormBaseDB::FormShow();
    if (d->started)
        return;
    // Set before anything is loaded, so a further FormShow during loading returns above.
    d->started = true;
    // Either right is enough: administrator of this tree node, or administrator in general.
    d->edit->setVisible(IsTreeAdmin(TreeNode()) || IsAdministrator());
    if (d->hasStartHtml) {
        d->view->SetHtml(d->startHtml);
        return;
    }
    // An address given by the caller goes before the one of the tree node.
    openAddressOrEmpty(d->startUrl.isEmpty() ? GetURL() : d->startUrl.toString());
}

void TFormBrowser::NavigateToNode()
{
    openAddressOrEmpty(GetURL());
}

void TFormBrowser::openAddressOrEmpty(const QString &address)
{
    updateAddressField(QUrl(address));
    // A blank address goes straight to the view, past the virtual OpenAddress. The AutoLog
    // override of OpenAddress would otherwise start the system browser with nothing to show.
    if (address.trimmed().isEmpty())
        d->view->Navigate(QUrl());
    else
        OpenAddress(address);
}

TFormBrowser *TFormBrowser::RequestNewWindow(const QUrl &url)
{
    // While the window still shows the address of its node, the link opens in this window; a
    // second one is made only after the user has moved on. A form with ready HTML and no node has
    // both texts empty, so it also reuses itself.
    if (CurrentLocation() == GetURL()) {
        OpenAddress(url.toString());
        return this;
    }
    // metaObject() is virtual, so the new window has the actual class of this one. That class
    // derives from TFormBrowser, which the cast relies on.
    auto *made = static_cast<TFormBrowser *>(CreateMDI(metaObject(), WindowHostOwner(), TreeNode()));
    // Must come before the window is shown, or its first FormShow would load the node's address
    // instead of the requested one.
    made->SetStartAddress(url);
    if (QMdiSubWindow *sub = made->MdiSubWindow())
        sub->show();
    made->show();
    return made;
}

// Builds the address of the editing page from the address of the shown page. For "host/item.5" the
// scheme falls back to http, the part before "Default.aspx?" is "host/", and the query starts with
// "host&item=5", followed by the fixed AUTOLOG parameters.
QString TFormBrowser::EditAddress(const QString &location)
{
    QString rest = location;
    QString scheme = QStringLiteral("http");
    static const QRegularExpression schemeText(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
    const QRegularExpressionMatch match = schemeText.match(rest);
    if (match.hasMatch())
        scheme = match.captured(1).toLower();
    QString result = scheme + QStringLiteral("://");
    browserRemoveAllNoCase(rest, scheme + QStringLiteral("://"));
    if (rest.contains(QLatin1String("www"), Qt::CaseInsensitive)) {
        result += QStringLiteral("www");
        browserRemoveAllNoCase(rest, QStringLiteral("www"));
    }
    // The host part is cut out before the replacements below, since they turn the slash it is
    // found by into '&'.
    const int slash = rest.indexOf(QLatin1Char('/'));
    result += (slash < 0 ? rest : rest.left(slash + 1)) + QStringLiteral("Default.aspx?");
    rest.replace(QLatin1Char('.'), QLatin1Char('='));
    rest.replace(QLatin1Char('/'), QLatin1Char('&'));
    return result + rest + QStringLiteral("&AUTOLOG=TRUE&AUTOLOGPG=DOC_EDIT");
}

void TFormBrowser::EditPage()
{
    TpdTree *node = FindTreeNodeByNum(22006, QString());
    if (!node) {
        ShowMessage(QStringLiteral("Не могу найти WebBrowserAutoLog"));
        return;
    }
    // The node's filter is changed only for the time the editor is open. The destructor puts the
    // old value back on every way out, including an exception.
    struct RestoreFilter
    {
        TpdTree *node;
        QString filter;
        ~RestoreFilter() { node->SetFilterName(filter); }
    } restore{node, node->FilterName()};
    // This is how the address reaches the editor: its GetURL reads the filter name of the node it
    // is given below.
    node->SetFilterName(EditAddress(CurrentLocation()));
    // Declared after the guard and so destroyed before it, which means the filter is restored only
    // when the editor is gone.
    std::unique_ptr<TFormBase> made(
        CreateWithKey(&TFormBrowserAutoLog::staticMetaObject, this, QLatin1String(TempForCaption)));
    auto *editor = static_cast<TFormBrowserAutoLog *>(made.get());
    editor->SetTreeNode(node);
    editor->setWindowTitle(QStringLiteral("[Редактирование] - ") + windowTitle());
    editor->SetRefreshOnce(true);
    editor->exec();
}

// --- TFormBrowserAutoLog -----------------------------------------------------------------------

TFormBrowserAutoLog::TFormBrowserAutoLog(QWidget *owner, const QString &keySuffix)
    : TFormBrowser(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Браузер"));
    HideAddressField();
    // the view never shows the site's pages: no menu of its own (copying a link would copy
    // the address with the login)
    edBrowser()->TextBrowser()->setContextMenuPolicy(Qt::NoContextMenu);
}

QString TFormBrowserAutoLog::GetURL() const
{
    const QString base = TFormBrowser::GetURL();
    // Without an address there is nothing to add parameters to. The empty answer makes
    // openAddressOrEmpty blank the view.
    if (base.isEmpty())
        return QString();
    // Encoding keeps a '&' or '=' inside a value from starting another parameter: '&' becomes %26.
    // The result is plain ASCII, so fromLatin1 loses nothing.
    const auto encoded = [](const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); };
    TpdUserGroup *user = ActiveUser();
    // Without an active user the parameters are still present, with empty values.
    return base + QStringLiteral("&autolognm=") + encoded(user ? user->ServerLogin() : QString())
        + QStringLiteral("&autologpw=") + encoded(user ? user->ServerPass() : QString())
        + QStringLiteral("&user=") + encoded(user ? user->Name() : QString()) + QStringLiteral("&info=")
        + encoded(user ? user->Description() : QString());
}

QString TFormBrowserAutoLog::GetHelpURL() const
{
    TpdTree *root = TreeRoot();
    const QString filter = TreeNode() ? TreeNode()->FilterName() : QString();
    const QString key = QStringLiteral("&AUTOLOGPG=");
    const int at = filter.indexOf(key);
    // Takes everything after the key, which is 11 characters long. A filter ending in
    // "&AUTOLOGPG=DOC_EDIT" on node number 5 gives "5\DOC_EDIT.html" after the help address of the
    // root.
    const QString page = at < 0 ? QString() : filter.mid(at + key.size());
    const int num = TreeNode() ? TreeNode()->Num() : GetTreeNum();
    return (root ? root->HelpURL() : QString()) + QString::number(num) + u'\\' + page + QStringLiteral(".html");
}

void TFormBrowserAutoLog::OpenAddress(const QString &address)
{
    // A strict parse is tried first, so that a well-formed address is taken as written; only a
    // text that fails it goes through Qt's tolerant parse, which corrects common mistakes.
    OpenInSystemBrowser(QUrl(address, QUrl::StrictMode).isValid() ? QUrl(address, QUrl::StrictMode)
                                                                  : QUrl(address));
    // The note is made without the address, because that holds the login values. Navigate is not
    // used, so the address enters neither the history nor the location.
    edBrowser()->SetHtml(browserNoteHtml(QString()));
}

QString TFormBrowserAutoLog::CurrentLocation() const
{
    // Calls the base GetURL by name, so the answer is the node's address without the login
    // parameters. It therefore differs from this class's own GetURL whenever the node has an
    // address, and RequestNewWindow then makes a new window.
    return TFormBrowser::GetURL();
}

bool TFormBrowserAutoLog::ShowsAddress() const { return false; }

// --- opening ----------------------------------------------------------------------------------

namespace {

// Makes a browser form, lets prepare give it its start content, runs it modally and frees it on
// return. prepare has to run before exec, because the first FormShow reads the content. An empty
// caption keeps the form's own title.
void execBrowserWindow(const std::function<void(TFormBrowser *)> &prepare, const QString &caption, QWidget *owner)
{
    std::unique_ptr<TFormBase> made(TFormBase::CreateWithKey(&TFormBrowser::staticMetaObject,
                                                             WindowHostOwner(owner),
                                                             QLatin1String(TFormBase::TempForCaption)));
    auto *browser = static_cast<TFormBrowser *>(made.get());
    prepare(browser);
    if (!caption.isEmpty())
        browser->setWindowTitle(caption);
    browser->exec();
}

} // namespace

void ShowHtmlInBrowser(const QString &html, const QString &caption, QWidget *owner)
{
    // Capturing by reference is enough, as the lambda is called before execBrowserWindow returns.
    execBrowserWindow([&html](TFormBrowser *browser) { browser->SetStartHtml(html); }, caption, owner);
}

void ShowAddressInBrowser(const QUrl &url, const QString &caption, QWidget *owner)
{
    execBrowserWindow([&url](TFormBrowser *browser) { browser->SetStartAddress(url); }, caption, owner);
}

void RegisterBrowserForms()
{
    // RegisterFormClass raises an error for a name already present, so each class is looked up
    // first; calling this function again then does nothing.
    for (TFormClass cls : {&TFormBrowser::staticMetaObject, &TFormBrowserAutoLog::staticMetaObject})
        if (!LookupFormClass(QLatin1String(cls->className())))
            RegisterFormClass(cls, QStringLiteral("Браузер"));
}
