// The browser windows with a recording system-browser opener: the node's address, local pages
// in the page view with back and forward, the new-window rule, the edit address, the auto-login
// address that only the opener sees, and the missing auto-login node.
#include "forms_testing.h"

#include <forms/base/form_base_mdi.h>
#include <forms/base/form_browser.h>

#include <core/sql/sd_kinds.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMainWindow>
#include <QPixmap>
#include <QTest>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QTextDocument>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace zelmar::testing;

class TestFormBrowser : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        env->mainWindow()->show();
        opened.clear();
        kept = SetSystemBrowserOpener([this](const QUrl &url) {
            opened << url.toString(QUrl::FullyEncoded);
            return true;
        });
        pages = QDir(env->programFolder()).filePath(QStringLiteral("pages"));
        QDir().mkpath(pages);
        writeFile(pages + QStringLiteral("/a.html"),
                  QByteArray("<html><body><p>Страница А</p><a href=\"b.html\">дальше</a></body></html>"));
        writeFile(pages + QStringLiteral("/b.html"), QByteArray("<html><body><p>Страница Б</p></body></html>"));
    }
    void cleanup()
    {
        SetSystemBrowserOpener(kept);
        env.reset();
    }

    void editAddress_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("address");
        QTest::newRow("http") << "http://www.site.com/docs/a.aspx"
                              << "http://www.site.com/Default.aspx?=site=com&docs&a=aspx&AUTOLOG=TRUE&AUTOLOGPG=DOC_EDIT";
        QTest::newRow("https kept")
            << "https://www.site.com/docs/a.aspx"
            << "https://www.site.com/Default.aspx?=site=com&docs&a=aspx&AUTOLOG=TRUE&AUTOLOGPG=DOC_EDIT";
        QTest::newRow("upper-case scheme, no www")
            << "HTTP://site.com/a.aspx" << "http://site.com/Default.aspx?site=com&a=aspx&AUTOLOG=TRUE&AUTOLOGPG=DOC_EDIT";
        QTest::newRow("no scheme") << "www.site.com/x"
                                   << "http://www.site.com/Default.aspx?=site=com&x&AUTOLOG=TRUE&AUTOLOGPG=DOC_EDIT";
    }
    void editAddress()
    {
        QFETCH(QString, location);
        QFETCH(QString, address);
        QCOMPARE(TFormBrowser::EditAddress(location), address);
    }

    void nodeAddressOpensInTheViewWithHistory()
    {
        TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Страницы"), 5001, QStringLiteral("TFormBrowser"));
        node->SetFilterName(QUrl::fromLocalFile(pages + QStringLiteral("/a.html")).toString());
        auto *form = static_cast<TFormBrowser *>(
            TFormBase::CreateMDI(&TFormBrowser::staticMetaObject, env->mainWindow(), node));
        form->show();
        QCOMPARE(form->windowTitle(), QStringLiteral("Web-браузер"));
        QCOMPARE(form->edUrl()->text(), node->FilterName());
        QVERIFY(form->edBrowser()->PlainText().contains(QStringLiteral("Страница А")));
        QVERIFY(!form->btBack()->isEnabled());
        QVERIFY(!form->btForward()->isEnabled());
        // the administrator may edit the page
        QVERIFY(form->bEdit()->isVisible());
        // a link followed in the view
        form->edBrowser()->TextBrowser()->anchorClicked(QUrl(QStringLiteral("b.html")));
        QVERIFY(form->edBrowser()->PlainText().contains(QStringLiteral("Страница Б")));
        QVERIFY(form->edUrl()->text().endsWith(QStringLiteral("/b.html")));
        QVERIFY(form->btBack()->isEnabled());
        saveScreenshot(form, QStringLiteral("form_browser"));
        form->btBack()->trigger();
        QVERIFY(form->edBrowser()->PlainText().contains(QStringLiteral("Страница А")));
        QVERIFY(form->btForward()->isEnabled());
        form->btForward()->trigger();
        QVERIFY(form->edBrowser()->PlainText().contains(QStringLiteral("Страница Б")));
        QVERIFY(!form->btForward()->isEnabled());
        QVERIFY(opened.isEmpty());

        // a new window away from the start page: a second browser of the node in the MDI area
        TFormBrowser *second = form->RequestNewWindow(QUrl::fromLocalFile(pages + QStringLiteral("/a.html")));
        QVERIFY(second != form);
        QCOMPARE(second->TreeNode(), node);
        QVERIFY(second->edBrowser()->PlainText().contains(QStringLiteral("Страница А")));
        QCOMPARE(env->mdiArea()->subWindowList().size(), 2);
        // on the start page the view follows the link itself
        TFormBrowser *same = second->RequestNewWindow(QUrl::fromLocalFile(pages + QStringLiteral("/b.html")));
        QCOMPARE(same, second);
        QCOMPARE(env->mdiArea()->subWindowList().size(), 2);
        env->mdiArea()->closeAllSubWindows();
    }

    void emptyAndNetworkAddresses()
    {
        // an empty node address: an empty page, nothing opened outside
        TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Пустая"), 5002, QStringLiteral("TFormBrowser"));
        std::unique_ptr<TFormBase> made(
            TFormBase::CreateWithKey(&TFormBrowser::staticMetaObject, env->mainWindow(), QString()));
        auto *form = static_cast<TFormBrowser *>(made.get());
        form->SetTreeNode(node);
        form->show();
        QCOMPARE(form->edBrowser()->PlainText(), QString());
        QVERIFY(form->edBrowser()->Location().isEmpty());
        QVERIFY(opened.isEmpty());
        // a network page goes to the system browser; the view shows a note
        form->edBrowser()->Navigate(QUrl(QStringLiteral("http://www.site.com/docs/a.aspx")));
        QCOMPARE(opened, QStringList{QStringLiteral("http://www.site.com/docs/a.aspx")});
        QVERIFY(form->edBrowser()->PlainText().contains(QStringLiteral("системном браузере")));
        QCOMPARE(form->edUrl()->text(), QStringLiteral("http://www.site.com/docs/a.aspx"));
        // a page never loads images from the network
        form->edBrowser()->SetHtml(QStringLiteral("<img src=\"http://evil.example/x.png\">"));
        QCOMPARE(opened.size(), 1);
    }

    void autoLogAddressReachesOnlyTheOpener()
    {
        TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Сайт"), 22006,
                                     QStringLiteral("TFormBrowserAutoLog"));
        node->SetFilterName(QStringLiteral("https://www.site.com/Default.aspx?page=1"));
        TpdUserGroup *user = ActiveUser();
        user->SetServerLogin(QStringLiteral("ivan ov"));
        user->SetServerPass(QStringLiteral("p&w=1"));
        user->SetDescription(QStringLiteral("A&B"));
        std::unique_ptr<TFormBase> made(
            TFormBase::CreateWithKey(&TFormBrowserAutoLog::staticMetaObject, env->mainWindow(), QString()));
        auto *form = static_cast<TFormBrowserAutoLog *>(made.get());
        form->SetTreeNode(node);
        form->show();
        QCOMPARE(form->windowTitle(), QStringLiteral("Браузер"));
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first(), QStringLiteral("https://www.site.com/Default.aspx?page=1&autolognm=ivan%20ov"
                                                "&autologpw=p%26w%3D1&user=ADMIN&info=A%26B"));
        // never in the view nor in the address field
        QVERIFY(form->edBrowser()->Location().isEmpty());
        QVERIFY(!form->edBrowser()->PlainText().contains(QStringLiteral("autologpw")));
        QVERIFY(form->edUrl()->text().isEmpty());
        QVERIFY(form->edUrl()->isHidden());
        QCOMPARE(form->edBrowser()->TextBrowser()->contextMenuPolicy(), Qt::NoContextMenu);
        // the help page: the root's help address, the node's number and the page after AUTOLOGPG
        node->SetFilterName(QStringLiteral("http://www.site.com/Default.aspx?x&AUTOLOG=TRUE&AUTOLOGPG=DOC_EDIT"));
        QCOMPARE(form->GetHelpURL(), QStringLiteral("http://help.local/22006\\DOC_EDIT.html"));
    }

    void editOpensTheAutoLogBrowserAtTheEditAddress()
    {
        TpdTree *added = env->addNode(env->testFolderId(), QStringLiteral("Сайт"), 22006,
                                      QStringLiteral("TFormBrowserAutoLog"));
        added->SetFilterName(QStringLiteral("http://kept"));
        added->Save();
        env->session()->Commit();
        env->addNode(env->testFolderId(), QStringLiteral("Документ"), 5003, QStringLiteral("TFormBrowser"));
        env->reloadTree();
        TpdTree *node = FindTreeNodeByNum(5003, QString());
        QVERIFY(node);
        node->SetFilterName(QStringLiteral("http://www.site.com/docs/a.aspx"));
        std::unique_ptr<TFormBase> made(
            TFormBase::CreateWithKey(&TFormBrowser::staticMetaObject, env->mainWindow(), QString()));
        auto *form = static_cast<TFormBrowser *>(made.get());
        form->SetTreeNode(node);
        form->show();
        QCOMPARE(opened.size(), 1);
        QString editorCaption;
        QString editorNodeAddress;
        answerModal([&](QWidget *w) {
            editorCaption = w->windowTitle();
            if (auto *editor = qobject_cast<TFormBrowserAutoLog *>(w))
                editorNodeAddress = editor->TreeNode()->FilterName();
            w->close();
        });
        form->bEdit()->trigger();
        QCOMPARE(editorCaption, QStringLiteral("[Редактирование] - Web-браузер"));
        QCOMPARE(editorNodeAddress, TFormBrowser::EditAddress(QStringLiteral("http://www.site.com/docs/a.aspx")));
        // the editor opened its address once (the refresh-once rule is for pages in the view)
        QCOMPARE(opened.size(), 2);
        QVERIFY(opened.last().startsWith(QStringLiteral("http://www.site.com/Default.aspx?=site=com&docs&a=aspx"
                                                        "&AUTOLOG=TRUE&AUTOLOGPG=DOC_EDIT&autolognm=")));
        // the auto-login node's own address is back
        QCOMPARE(FindTreeNodeByNum(22006, QString())->FilterName(), QStringLiteral("http://kept"));
        QVERIFY(env->messages().isEmpty());
    }

    void missingAutoLogNode()
    {
        TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Документ"), 5004, QStringLiteral("TFormBrowser"));
        env->reloadTree();
        std::unique_ptr<TFormBase> made(
            TFormBase::CreateWithKey(&TFormBrowser::staticMetaObject, env->mainWindow(), QString()));
        auto *form = static_cast<TFormBrowser *>(made.get());
        form->SetTreeNode(node);
        form->show();
        form->bEdit()->trigger();
        QCOMPARE(env->messages(), QStringList{QStringLiteral("Не могу найти WebBrowserAutoLog")});
    }

    // A page of a network address reads no local file; a local page reads regular files only
    // (a device such as /dev/zero would never end).
    // What a page may read from the machine, as the document lays it out (not by asking the
    // loader directly): a page from a network address opens no local file (an inotify watch on
    // the folder sees every open), not even after a local page left its base behind; a local
    // page shows its small picture; a device and a pipe are refused at once; a refused picture
    // leaves a transparent point, so the text around it stays.
    void localResourcesOfPages()
    {
        const QString folder = QDir(env->programFolder()).filePath(QStringLiteral("resources"));
        QVERIFY(QDir().mkpath(folder));
        const QString picture = folder + QStringLiteral("/picture.png");
        QImage red(24, 16, QImage::Format_RGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(picture));
        const QString secret = folder + QStringLiteral("/secret.css");
        writeFile(secret, QByteArray("p { color: red }"));
        const QString pipe = folder + QStringLiteral("/pipe");
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        // whoever opens the pipe to read is let go at once (a writer opens and closes it), so a
        // view that waits on it fails the test instead of hanging it
        std::atomic<bool> stop{false};
        std::thread releaser([&] {
            while (!stop) {
                const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0)
                    ::close(fd);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
        const auto stopReleaser = qScopeGuard([&] {
            stop = true;
            releaser.join();
        });
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        QVERIFY(watch >= 0);
        const auto closeWatch = qScopeGuard([&] { ::close(watch); });
        QVERIFY(::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_OPEN) >= 0);
        const auto openedNames = [&] {
            QStringList names;
            alignas(inotify_event) char buffer[4096];
            ssize_t n;
            while ((n = ::read(watch, buffer, sizeof buffer)) > 0)
                for (ssize_t at = 0; at < n;) {
                    const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                    if (event->len)
                        names << QFile::decodeName(event->name);
                    at += ssize_t(sizeof(inotify_event) + event->len);
                }
            return names;
        };
        const auto fileUrl = [](const QString &path) { return QUrl::fromLocalFile(path).toString(); };

        TPageView view;
        view.resize(420, 200);
        view.setVisible(true);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTextDocument *document = view.TextBrowser()->document();
        // lays the page out and paints it: answers how long that took
        const auto layOut = [&] {
            QElapsedTimer timer;
            timer.start();
            document->documentLayout()->documentSize();
            view.grab();
            return timer.elapsed();
        };
        const auto pictureSize = [&](const QString &name) {
            const QVariant shown = document->resource(QTextDocument::ImageResource, QUrl(name));
            // the document keeps a picture it showed as an image or a pixmap
            if (shown.userType() == QMetaType::QImage)
                return shown.value<QImage>().size();
            if (shown.userType() == QMetaType::QPixmap)
                return shown.value<QPixmap>().size();
            return QImage::fromData(shown.toByteArray()).size();
        };

        // a local page first, whose base a later network page must not inherit
        view.Navigate(QUrl::fromLocalFile(pages + QStringLiteral("/a.html")));
        layOut();
        openedNames();
        const QString networkPage = QStringLiteral("<p>страница из сети</p><img src=\"%1\"><img src=\"%2\">"
                                                   "<img src=\"picture.png\"><link rel=\"stylesheet\" href=\"%3\">")
                                        .arg(fileUrl(picture), fileUrl(pipe), fileUrl(secret));
        view.SetHtml(networkPage, QUrl(QStringLiteral("http://127.0.0.1/rates/")));
        QVERIFY(layOut() < 2000);
        QCOMPARE(openedNames(), QStringList());
        QCOMPARE(pictureSize(fileUrl(picture)), QSize(1, 1));
        QVERIFY(view.PlainText().contains(QStringLiteral("страница из сети")));
        // a device on a network page: refused before anything is read
        view.SetHtml(QStringLiteral("<p>ноль</p><img src=\"file:///dev/zero\">"), QUrl(QStringLiteral("https://127.0.0.1/")));
        QVERIFY(layOut() < 2000);
        QCOMPARE(pictureSize(QStringLiteral("file:///dev/zero")), QSize(1, 1));

        // a local page: its picture, the pipe and the device refused at once, a data: picture
        QByteArray dot;
        {
            QBuffer buffer(&dot);
            buffer.open(QIODevice::WriteOnly);
            QImage green(8, 8, QImage::Format_RGB32);
            green.fill(Qt::green);
            QVERIFY(green.save(&buffer, "PNG"));
        }
        const QString dataUrl = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(dot.toBase64());
        const QString localPage = folder + QStringLiteral("/page.html");
        writeFile(localPage, (QStringLiteral("<html><body><p>страница с диска</p><img src=\"picture.png\"> "
                                             "<img src=\"pipe\"> <img src=\"file:///dev/zero\"> <img src=\"")
                              + dataUrl + QStringLiteral("\"></body></html>"))
                                 .toUtf8());
        openedNames();
        view.Navigate(QUrl::fromLocalFile(localPage));
        QVERIFY(layOut() < 2000);
        const QStringList opened = openedNames();
        QVERIFY2(opened.contains(QStringLiteral("picture.png")), qPrintable(opened.join(u',')));
        QVERIFY2(!opened.contains(QStringLiteral("pipe")), qPrintable(opened.join(u',')));
        QCOMPARE(pictureSize(fileUrl(picture)), QSize(24, 16));
        QCOMPARE(pictureSize(fileUrl(pipe)), QSize(1, 1));
        QCOMPARE(pictureSize(QStringLiteral("file:///dev/zero")), QSize(1, 1));
        QCOMPARE(pictureSize(dataUrl), QSize(8, 8));
        QVERIFY(view.PlainText().contains(QStringLiteral("страница с диска")));
        saveScreenshot(&view, QStringLiteral("form_browser_page_resources"));
    }

    void htmlTextInABrowserWindow()
    {
        QString shown;
        answerModal([&](QWidget *w) {
            if (auto *browser = qobject_cast<TFormBrowser *>(w)) {
                shown = w->windowTitle() + u'|' + browser->edBrowser()->PlainText();
                saveScreenshot(w, QStringLiteral("form_browser_html"));
            }
            w->close();
        });
        ShowHtmlInBrowser(QStringLiteral("<h3>Журнал</h3><p>Записано 3 строки</p>"), QStringLiteral("Подробно"));
        QCOMPARE(shown, QStringLiteral("Подробно|Журнал\nЗаписано 3 строки"));
        QVERIFY(opened.isEmpty());
        // both browsers are registered
        QVERIFY(LookupFormClass(QStringLiteral("TFormBrowser")));
        QVERIFY(LookupFormClass(QStringLiteral("TFormBrowserAutoLog")));
        QCOMPARE(TFormBase::GetTreeNum(&TFormBrowser::staticMetaObject), 220012);
        QCOMPARE(TFormBase::GetTreeNum(&TFormBrowserAutoLog::staticMetaObject), 22006);
    }

private:
    std::unique_ptr<FormsTestEnv> env;
    QStringList opened;
    TUrlOpener kept;
    QString pages;
};

QTEST_MAIN(TestFormBrowser)
#include "tst_form_browser.moc"
