// The main window's news pages, web pages, help, message board and tray balloons on the demo
// database, with news pages from a local HTTP server and a recording system browser.
#include "admin_test_db.h"
#include "shell_test_folder.h"

#include <shell/main_form.h>
#include <shell/shell_news.h>
#include <shell/shell_procs.h>
#include <shell/shell_tray.h>
#include <shell/task_tree.h>
#include <shell/zelmar_messages.h>
#include <shell/zelmar_startup.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_zelmar_message.h>
#include <core/system/sys_pd_zelmar_message_recipient.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/form_browser.h>
#include <refbooks/sprstd_constants.h>
#include <testing/fake_http.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using zelmar::testing::FakeHttpReply;
using zelmar::testing::FakeHttpRequest;
using zelmar::testing::FakeHttpServer;
using zelmar::testing::saveScreenshot;

// A list window for the help of node 6040.
class THelpTestList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdCondition")
public:
    // Q_INVOKABLE makes the constructor callable through the meta-object. RegisterFormClass
    // receives just that meta-object, and the tree rows name the class as text in their form
    // column.
    Q_INVOKABLE explicit THelpTestList(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBaseDBGrid(owner, key)
    { }
};

namespace {

// Clicks the link whose text the browser shows.
void clickLink(QTextBrowser *browser, const QString &text)
{
    // The find returns a null cursor when the page does not show the text, so a page that has not
    // loaded yet fails here with the searched text as the message. Callers wait for the page
    // first.
    QTextCursor found = browser->document()->find(text);
    QVERIFY2(!found.isNull(), qPrintable(text));
    QTextCursor inside(browser->document());
    // One character into the link, so the caret rectangle lies between two of its letters. For
    // "Вторая" that is between "В" and "т", and the two pixels added below move the click onto the
    // "т". cursorRect answers in viewport coordinates, hence the click on the viewport.
    inside.setPosition(found.selectionStart() + 1);
    const QRect at = browser->cursorRect(inside);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at.center() + QPoint(2, 0));
}

QList<TFormBrowser *> browserWindows(TMainForm &main)
{
    // Walks the MDI windows and keeps those whose widget casts to TFormBrowser. Derived browsers
    // such as TFormBrowserAutoLog pass the cast too, while list windows drop out.
    QList<TFormBrowser *> found;
    for (QMdiSubWindow *sub : main.Area()->subWindowList())
        if (auto *browser = qobject_cast<TFormBrowser *>(sub->widget()))
            found << browser;
    return found;
}

void closeWindows(TMainForm &main)
{
    // subWindowList returns a copy, so closing windows does not disturb the loop.
    for (QMdiSubWindow *sub : main.Area()->subWindowList())
        sub->close();
    // Deferred deletions are not carried out by a plain processEvents call, so they are delivered
    // explicitly. Otherwise closed windows could still be counted by a later browserWindows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

// The tests share one database and two recorders: m_messages takes the texts of message boxes,
// m_opened the addresses meant for the system browser. Each test builds its own main window,
// connects it through login() and ends with ForceClose, which disconnects the shared session.
class ShellNewsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The database comes first because the program bundle and zelmar.bin are both taken from
        // its folder.
        QVERIFY(m_db.Open());
        QVERIFY(UseProgramBundle(m_db.Folder()));
        ZelmarBin().Clear();
        ZelmarBin().LoadFromFile(m_db.Folder() + QStringLiteral("zelmar.bin"));
        RegisterFormClass(&THelpTestList::staticMetaObject, QStringLiteral("Тест"));
        // This node has no help_url, so its help address must be put together from the root's
        // address and the number 6040.
        m_db.Exec(QStringLiteral("insert into tree (tree_id, parent_id, name, form, dll, num, forder) "
                                 "values (906040, -1, 'Нумераторы', 'THelpTestList', '', 6040, 99)"));
        // This node carries its own help_url, which must win over the address built from the root
        // and 6041.
        m_db.Exec(QStringLiteral("insert into tree (tree_id, parent_id, name, form, dll, num, forder, help_url) "
                                 "values (906041, -1, 'Своя справка', 'THelpTestList', '', 6041, 100, "
                                 "'http://127.0.0.1:1/own.html')"));
        m_db.Exec(QStringLiteral("update tree set help_url = 'http://127.0.0.1:1/help/' where tree_id = -1"));
        // Committed because the session is disconnected and connected again between tests, and the
        // added nodes have to outlast that.
        m_db.session->Commit();
        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
        // Records the address instead of starting a browser. Returning true reports the page as
        // opened, so the calling code takes its success path.
        m_oldOpener = SetSystemBrowserOpener([this](const QUrl &url) {
            m_opened << url;
            return true;
        });
    }

    void cleanupTestCase()
    {
        // Both replaced handlers capture this object, so the former ones go back before it is
        // destroyed.
        SetShowMessageHandler(m_oldMessage);
        SetSystemBrowserOpener(m_oldOpener);
        NewsUrlList().clear();
        m_db.Close();
    }

    void init()
    {
        // Tests compare the recorders with exact lists and sizes, so entries left by the previous
        // test would fail the next one.
        m_opened.clear();
        m_messages.clear();
    }

    // A link to another configured address stays in the news; any other link opens the
    // web-browser node; an auto-login tab hands its address to the system browser.
    void newsLinksStayOrOpenTheBrowserNode()
    {
        // Serves two small pages and answers 404 for the rest, including /other and /picture.png.
        // The links are relative, so they resolve to this server's own address and port.
        FakeHttpServer http([](const FakeHttpRequest &request) {
            FakeHttpReply reply;
            reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/html; charset=utf-8"));
            if (request.target == "/first")
                reply.body = QStringLiteral("<html><body><p>Первая страница</p><p><a href=\"/second\">Вторая</a> "
                                            "и <a href=\"/other\">Другая</a></p><img src=\"/picture.png\"></body></html>")
                                 .toUtf8();
            else if (request.target == "/second")
                reply.body = QStringLiteral("<html><body><p>Вторая страница</p></body></html>").toUtf8();
            else
                reply.status = 404;
            return reply;
        });
        // The pages come from settings.bin as at start-up; the first one is asked whether it answers.
        const QString cabinet = QStringLiteral("http://127.0.0.1:1/cab?a=1");
        // The file lies in the database folder under the name the program reads at start-up, so it
        // must be written before the main window connects.
        const QString settings = m_db.Folder() + QStringLiteral("settings.bin");
        // The three addresses go into one arg call, which replaces the markers in a single pass,
        // so a percent sign inside an address is not taken for another marker. The third address
        // is escaped because it lands in XML.
        WriteZelmarBinFile(settings, {{QStringLiteral("settings.xml"),
                                         (QStringLiteral("<root><news><url caption=\"Новости\">%1</url>"
                                                         "<url caption=\"Акции\">%2</url>"
                                                         "<url caption=\"Кабинет\" autolog=\"true\">%3</url></news>"
                                                         "<fr><frhost>127.0.0.1</frhost></fr></root>")
                                                .arg(http.url(QStringLiteral("/first")), http.url(QStringLiteral("/second")),
                                                    cabinet.toHtmlEscaped()))
                                             .toUtf8()}});
        // The guard also runs when a failed check leaves the test early. Otherwise the following
        // tests would start with these news addresses.
        const auto removeSettings = qScopeGuard([settings] { QFile::remove(settings); });
        TMainForm main;
        main.resize(1000, 700);
        QVERIFY(main.DoConnect(login(-3), nullptr));
        // The login and password hold Cyrillic letters, an ampersand and an equals sign, which
        // would break the query string if they were added unencoded.
        ActiveUser()->SetServerLogin(QStringLiteral("Иван&1"));
        ActiveUser()->SetServerPass(QStringLiteral("p=w"));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));

        TNewsPages *news = main.NewsPages();
        QVERIFY(news);
        QVERIFY(http.requests.size() >= 1);
        // The first request may be the check whether the address answers rather than the page
        // load; either way it must be for the first configured page.
        QCOMPARE(http.requests.first().target, QByteArray("/first"));
        QCOMPARE(NewsUrlList().size(), 3);
        // an address that does not answer is told at once
        QVERIFY(!NewsUrlCheck()(QStringLiteral("http://127.0.0.1:1/")));
        // One browser widget serves the tabs and moves between them; its parent is checked after
        // the switch to the third tab.
        TNewsBrowser *browser = news->WebBrowserNews();
        QCOMPARE(news->count(), 3);
        QCOMPARE(news->tabText(0), QStringLiteral("Новости"));
        QCOMPARE(news->tabText(2), QStringLiteral("Кабинет"));
        QVERIFY(news->IsAutoLoginTab(2) && !news->IsAutoLoginTab(0));
        // The page arrives through the event loop, so the check is repeated until the text shows
        // or the time runs out.
        QTRY_VERIFY(browser->toPlainText().contains(QStringLiteral("Первая страница")));
        // the page's picture is not fetched
        QTest::qWait(50);
        // The short wait above gives a late picture request time to reach the server; without it
        // this loop could pass too early.
        for (const FakeHttpRequest &request : std::as_const(http.requests))
            QVERIFY(request.target != "/picture.png");
        saveScreenshot(&main, QStringLiteral("shell_news_tab"));

        // /second is itself a configured address, so the news browser follows the link and no
        // browser window opens.
        clickLink(browser, QStringLiteral("Вторая"));
        QTRY_VERIFY(browser->toPlainText().contains(QStringLiteral("Вторая страница")));
        QCOMPARE(browser->Location(), QUrl(http.url(QStringLiteral("/second"))));
        QVERIFY(browserWindows(main).isEmpty());

        // Back on the first page, the other link leaves the news for the browser node.
        news->pcWebChange(0);
        // The first page must be back before the next click, since clickLink searches the text
        // shown at that moment.
        QTRY_VERIFY(browser->toPlainText().contains(QStringLiteral("Первая страница")));
        clickLink(browser, QStringLiteral("Другая"));
        // The news browser stays where it was: /other is not configured, so the click is handed
        // over to the browser node instead.
        QCOMPARE(browser->Location(), QUrl(http.url(QStringLiteral("/first"))));
        const QList<TFormBrowser *> windows = browserWindows(main);
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first()->GetTreeNum(), 220012);
        QCOMPARE(m_opened, QList<QUrl> {QUrl(http.url(QStringLiteral("/other")))});
        // the node keeps its own address
        QCOMPARE(FindTreeNodeByNum(220012, QString())->FilterName(), QString());

        // The auto-login tab: the address with the encoded login goes to the system browser only.
        m_opened.clear();
        // The address of /other was recorded above, so the list is cleared first to make the count
        // below belong to the tab click alone.
        QTabBar *tabs = news->tabBar();
        // A real click on the tab bar runs the tab-change handling as it does for a user.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
        QCOMPARE(news->currentIndex(), 2);
        QCOMPARE(browser->parentWidget(), news->widget(2));
        QCOMPARE(m_opened.size(), 1);
        // The address already has "?a=1", so the login is appended with "&". "Иван&1" becomes the
        // UTF-8 bytes D0 98, D0 B2, D0 B0, D0 BD, then %26 and 1; "p=w" becomes p%3Dw.
        // FullyEncoded keeps toString from showing the letters decoded.
        QCOMPARE(m_opened.first().toString(QUrl::FullyEncoded),
            cabinet + QStringLiteral("&autolognm=%D0%98%D0%B2%D0%B0%D0%BD%261&autologpw=p%3Dw"));
        // The tab shows a notice about the system browser, and the password must not appear in it.
        QVERIFY(!browser->toPlainText().contains(QStringLiteral("p=w")));
        QVERIFY(browser->toPlainText().contains(QStringLiteral("системном браузере")));
        // every link of an auto-login tab stays
        QVERIFY(news->WebBrowserNewsBeforeNavigate(QUrl(QStringLiteral("http://127.0.0.1:1/elsewhere"))));
        closeWindows(main);
        main.ForceClose();
        // The address list is global and outlives the window, so it is emptied for the tests that
        // follow.
        NewsUrlList().clear();
    }

    // Without news addresses the built-in page shows (its file is gone again) and links stay.
    void withoutAddressesTheBuiltInPageShows()
    {
        NewsUrlList().clear();
        TMainForm main;
        main.resize(900, 600);
        QVERIFY(main.DoConnect(login(-3), nullptr));
        main.show();
        TNewsPages *news = main.NewsPages();
        // An empty list still gives one tab, which holds the built-in page.
        QCOMPARE(news->count(), 1);
        QVERIFY2(news->WebBrowserNews()->toPlainText().contains(QStringLiteral("Зелмар 3")),
            qPrintable(news->WebBrowserNews()->toPlainText()));
        QVERIFY(!QFileInfo::exists(m_db.Folder() + QStringLiteral("zelmar_main.html")));
        // With no configured addresses there is nothing to compare a link with, so an address that
        // would leave the news in the test above is accepted here.
        QVERIFY(news->WebBrowserNewsBeforeNavigate(QUrl(QStringLiteral("http://127.0.0.1:1/any"))));
        QVERIFY(browserWindows(main).isEmpty());
        main.ForceClose();
    }

    // F1 asks for the page of the active window's node: the root's address and the number, or
    // the node's own address; without a window "default.html".
    void helpAsksForThePageOfTheActiveWindow()
    {
        TMainForm main;
        main.resize(1000, 700);
        QVERIFY(main.DoConnect(login(-3), nullptr));
        main.show();
        QAction *help = main.findChild<QAction *>(QStringLiteral("dxBarHelpMain"));
        QVERIFY(help);
        QCOMPARE(help->text(), QStringLiteral("Справка"));
        QCOMPARE(help->shortcut(), QKeySequence(Qt::Key_F1));

        TFormBase *list = OpenTreeForm(&main, FindTreeNodeByNum(6040, QString()));
        // The cast proves that the class name in the tree row led to the class registered in
        // initTestCase.
        QVERIFY(qobject_cast<THelpTestList *>(list));
        // The title already begins with the help prefix. The browser title expected below is the
        // same text, so the prefix must not be added twice; "Своя справка" further down does
        // receive it.
        list->setWindowTitle(QStringLiteral("Справка - Нумераторы"));
        help->trigger();
        QCOMPARE(m_opened, QList<QUrl> {QUrl(QStringLiteral("http://127.0.0.1:1/help/6040.html"))});
        QList<TFormBrowser *> windows = browserWindows(main);
        QCOMPARE(windows.size(), 1);
        QCOMPARE(windows.first()->windowTitle(), QStringLiteral("Справка - Нумераторы"));

        // The browser window already open shows the next help page too.
        m_opened.clear();
        // Activates the list again, so the next node is opened from a list window and not from the
        // help browser.
        main.Area()->setActiveSubWindow(list->MdiSubWindow());
        TFormBase *own = OpenTreeForm(&main, FindTreeNodeByNum(6041, QString()));
        QVERIFY(own);
        help->trigger();
        // The node's own address is used as it stands, with neither number nor ".html" added.
        QCOMPARE(m_opened, QList<QUrl> {QUrl(QStringLiteral("http://127.0.0.1:1/own.html"))});
        QCOMPARE(browserWindows(main).size(), 1);
        QCOMPARE(browserWindows(main).first()->windowTitle(), QStringLiteral("Справка - Своя справка"));

        closeWindows(main);
        m_opened.clear();
        // Starts with a non-empty text, so the check below shows that HelpAddress clears the
        // caption and does not merely leave it alone.
        QString caption = QStringLiteral("x");
        QCOMPARE(HelpAddress(nullptr, &caption), QStringLiteral("http://127.0.0.1:1/help/default.html"));
        QVERIFY(caption.isEmpty());
        help->trigger();
        QCOMPARE(m_opened, QList<QUrl> {QUrl(QStringLiteral("http://127.0.0.1:1/help/default.html"))});
        // With an empty caption the window falls back to the name of the browser node.
        QCOMPARE(browserWindows(main).first()->windowTitle(), FindTreeNodeByNum(220012, QString())->Name());
        closeWindows(main);

        // Without the browser node nothing opens and the user is told.
        TpdTree *browserNode = FindTreeNodeByNum(220012, QString());
        // Changes the number in the loaded tree, so a search for 220012 finds nothing. The pointer
        // is kept because the node cannot be found by number to undo this. The number is put back
        // before the checks, since a failing check leaves the test at once and the node would stay
        // hidden.
        browserNode->SetNum(0);
        m_opened.clear();
        help->trigger();
        browserNode->SetNum(220012);
        QCOMPARE(m_messages, QStringList {QStringLiteral("Не могу найти WebBrowser")});
        QVERIFY(m_opened.isEmpty());
        QVERIFY(browserWindows(main).isEmpty());
        main.ForceClose();
    }

    // The board exists hidden from the start; its left click opens node 22006 with the query.
    void boardOpensItsPageInTheAutoLoginBrowser()
    {
        TMainForm main;
        main.resize(1000, 700);
        QVERIFY(main.DoConnect(login(-3), nullptr));
        main.show();
        TZelmarWebMessage *board = main.WebMessage();
        QVERIFY(board);
        QVERIFY(!board->isVisible());
        board->ShowBoardText(QStringLiteral("<b>Новости</b>"), QStringLiteral("#000000"), 3);
        board->show();
        // The board must be on screen before the simulated click is sent to it.
        QVERIFY(QTest::qWaitForWindowExposed(board));
        QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!board->isVisible());
        QCOMPARE(m_opened.size(), 1);
        // Just the beginning is compared, as the encoded login data follow. The board's address
        // has no query of its own, so this one starts with "?".
        QVERIFY2(m_opened.first().toString().startsWith(
                     main.MessageBoardUrl() + QStringLiteral("?AUTOLOG=TRUE&AUTOLOGPG=BOARD&autolognm=")),
            qPrintable(m_opened.first().toString()));
        QList<TFormBrowser *> windows = browserWindows(main);
        QCOMPARE(windows.size(), 1);
        QVERIFY(qobject_cast<TFormBrowserAutoLog *>(windows.first()));

        // A second page for the open auto-login window goes to the system browser again; the
        // board, shown meanwhile, hides.
        board->show();
        m_opened.clear();
        QVERIFY(ShowWebPage(&main, QStringLiteral("http://127.0.0.1:1/page?x=1"), true, false, QString()));
        QVERIFY(!board->isVisible());
        QCOMPARE(m_opened.size(), 1);
        // This page already has "?x=1", so the login follows after "&". The window count below
        // stays at one because the open window is used again.
        QVERIFY(m_opened.first().toString().startsWith(QStringLiteral("http://127.0.0.1:1/page?x=1&autolognm=")));
        QCOMPARE(browserWindows(main).size(), 1);
        closeWindows(main);
        main.ForceClose();
    }

    // Where there is no tray the balloons show in the window; a click on one reads the message
    // and announces the next. The tray menu minimises and restores the window.
    void balloonsAndTheTrayMenu()
    {
        TMainForm main;
        main.resize(1000, 700);
        QVERIFY(main.DoConnect(login(-3), nullptr));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        TMainTray *tray = main.MainTray();
        QVERIFY(tray && TMainTray::Active() == tray);
        // The balloon checks read the panel inside the window, so this test needs a platform on
        // which the system tray is not used.
        QVERIFY(!tray->UsesSystemTray());
        QStringList items;
        // Separators carry no text of interest and are skipped. The end of the test triggers
        // entries 0 and 1 by index, so minimise and restore must stay first, with no separator
        // before them.
        for (QAction *action : tray->Menu()->actions())
            if (!action->isSeparator())
                items << action->text();
        QCOMPARE(items, (QStringList {QStringLiteral("Свернуть"), QStringLiteral("Развернуть"), QStringLiteral("Выход")}));
        QCOMPARE(tray->Menu()->actions().last()->toolTip(), QStringLiteral("Выйти из программы"));

        // The message check works with a second session; the test lends its own and takes it back
        // with nullptr before the window closes.
        SetSecondSession(m_db.session);
        // Received on the 9th against the 8th for the other message, so this one is announced
        // first. Type 1 must give the error balloon, type 3 the program's own kind.
        const TObjectID first = addUnread(QStringLiteral("Привет"), QStringLiteral("срочно"), 1, 9);
        const TObjectID second = addUnread(QStringLiteral("Второе"), QString(), 3, 8);
        // The work date differs from both receiving dates and from today, so the reading date
        // checked below can be told apart from them.
        SetDateWork(m_db.session, TDateTime::fromDate(QDate(2012, 3, 5)));
        m_db.session->Commit();
        QVERIFY(ShowMessageProc());
        QFrame *panel = tray->BalloonPanel();
        QVERIFY(panel->isVisible());
        QCOMPARE(tray->BalloonTitle(), QStringLiteral("Получено новое сообщение (всего 2):"));
        // The extra information stands in brackets after the content. The second message has none,
        // and its balloon shows no empty brackets.
        QCOMPARE(tray->BalloonText(), QStringLiteral("Привет (срочно)\n(нажмите для прочтения)"));
        QCOMPARE(tray->BalloonKind(), int(TMainTray::KindError));
        QCOMPARE(MessageBalloonRecipientID(), first);
        saveScreenshot(&main, QStringLiteral("shell_tray_balloon"));

        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 10));
        // The click must have stored the work date as the reading date; the cast drops any time of
        // day.
        QCOMPARE(m_db.Rows(QStringLiteral("select cast(dat as date) from zelmar_message_recipient where "
                                          "zelmar_message_recipient_id = ")
                     + IDToStr(first)),
            QStringLiteral("2012-03-05"));
        QVERIFY(panel->isVisible());
        QCOMPARE(tray->BalloonText(), QStringLiteral("Второе\n(нажмите для прочтения)"));
        QCOMPARE(tray->BalloonKind(), int(TMainTray::KindOwn));
        QCOMPARE(MessageBalloonRecipientID(), second);

        // The row went meanwhile: the click only looks for the next message.
        m_db.Exec(QStringLiteral("delete from zelmar_message_recipient where zelmar_message_recipient_id = ")
            + IDToStr(second));
        m_db.session->Commit();
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(!panel->isVisible());
        // With no message left the panel hides and the remembered recipient is reset to an empty
        // ID.
        QCOMPARE(MessageBalloonRecipientID(), TObjectID());
        SetSecondSession(nullptr);

        tray->Menu()->actions().at(0)->trigger();
        QVERIFY(main.isMinimized());
        tray->Menu()->actions().at(1)->trigger();
        QVERIFY(!main.isMinimized());
        QVERIFY(main.isVisible());
        main.ForceClose();
    }

private:
    // Returns the login step as a function for DoConnect to call when it is ready. It captures
    // this object, so it must not outlive the test.
    std::function<bool()> login(qint64 id)
    {
        return [this, id] {
            // closing the previous test's main window disconnected the session
            if (!m_db.session->Connected())
                m_db.session->Connect();
            m_db.LoginAs(id);
            return true;
        };
    }

    // An unread message of the administrator; the order is the receiving date, newest first.
    TObjectID addUnread(const QString &content, const QString &info, int gtype, int day)
    {
        TpdZelmarMessage message(m_db.session);
        message.SetContent(content);
        // Without a text the field is left unset rather than filled with an empty string.
        if (!info.isEmpty())
            message.SetInfo(info);
        message.SetGtype(gtype);
        message.SetDatReceive(TDateTime::fromDate(QDate(2012, 3, day)));
        message.SetUserGetId(TObjectID::fromInt(-3));
        // Saved before the recipient row is built, because that row refers to the message by its
        // ID.
        message.Save();
        TpdZelmarMessageRecipient row(m_db.session);
        row.SetZelmarMessageId(message.GetID());
        row.SetUserRecipientId(TObjectID::fromInt(-3));
        // The reading date is not set, which is what makes the message count as unread.
        row.Save();
        m_db.session->Commit();
        // The ID of the recipient row, not of the message, since MessageBalloonRecipientID is
        // compared with it.
        return row.GetID();
    }

    TAdminTestDb m_db;
    QStringList m_messages;
    QList<QUrl> m_opened;
    // The handlers in force before the tests, kept so that cleanupTestCase can put them back.
    TShowMessageHandler m_oldMessage;
    TUrlOpener m_oldOpener;
};

// Creates the application object the widgets need and runs the slots in the order of their
// declaration. The moc file is included below because classes with Q_OBJECT are defined in this
// source file.
QTEST_MAIN(ShellNewsTest)
#include "test_shell_news.moc"
