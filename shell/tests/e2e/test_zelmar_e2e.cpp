// The client as shipped, in-process on the offscreen platform: its own start-up on a fresh
// program folder, the first start that makes the demo database, every window of the demo tree
// opened from the tree, a reference book and the rights of a second user driven through their
// windows, and the close question. The only answers given are clicks on the real boxes.
#include <shell/client_hooks.h>
#include <shell/form_internal_login.h>
#include <shell/main_form.h>
#include <shell/task_tree.h>
#include <shell/zelmar_class_browser.h>
#include <shell/zelmar_init.h>
#include <shell/zelmar_main.h>
#include <shell/zelmar_object_base.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/fbsql/fbdriver.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_password.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_group.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/base/form_base.h>
#include <forms/base/form_base_db.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/base/form_browser.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/controls/labeled_edits.h>
#include <refbooks/sprstd_constants.h>
#include <avia/windows/avia_norm_forms.h>
#include <refbooks/windows/sprstd_currency_dlg.h>
#include <refbooks/windows/tests/refbooks_windows_testing.h>
#include <testing/widget_test.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProgressBar>
#include <QLabel>
#include <QMenuBar>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>

using zelmar::testing::saveScreenshot;
using zelmar::testing::typeKeys;

namespace {

const char *const AdminPassword = "Demo-Admin1";
const char *const KassirPassword = "Kassir-2";

// Clicks a button once the event loop runs again, so that the watcher is never the one that
// waits in the box's or dialog's own loop.
void clickLater(QAbstractButton *button)
{
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
}

QAbstractButton *boxButton(QMessageBox *box, const QString &text)
{
    for (QAbstractButton *button : box->buttons()) {
        if (button->text().remove(u'&') == text)
            return button;
    }
    return nullptr;
}

// The shown main window of the client (none before it shows and after it closed).
TMainForm *shownMainForm()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<TMainForm *>(w); main && main->isVisible())
            return main;
    }
    return nullptr;
}

bool waitFor(const std::function<bool()> &ready, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!ready()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(10);
    }
    return true;
}

// Answers the modal windows of the run: the expected ones by the handlers in their order, every
// other one is noted as a failure and closed.
class TModalWatcher : public QObject
{
public:
    // A handler answers true when it took the window (and queued its answer).
    using THandler = std::function<bool(QWidget *modal)>;

    TModalWatcher()
    {
        m_timer.setInterval(20);
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start();
    }

    void Expect(THandler handler) { m_handlers.push_back(std::move(handler)); }
    // The next box whose text starts so is answered with the button of that text.
    void ExpectBox(const QString &text, const QString &button)
    {
        Expect([this, text, button](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            if (!box || !box->text().startsWith(text))
                return false;
            QAbstractButton *answer = boxButton(box, button);
            if (!answer)
                return false;
            Answered << box->text() + QStringLiteral(" -> ") + button;
            clickLater(answer);
            return true;
        });
    }
    bool Pending() const { return !m_handlers.empty(); }
    void Clear() { m_handlers.clear(); }

    // Windows that nobody expected: "class: title: text".
    QStringList Unexpected;
    QStringList Answered;

private:
    void look()
    {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || m_seen.contains(modal))
            return;
        m_seen.removeAll(nullptr);
        m_seen << modal;
        for (auto it = m_handlers.begin(); it != m_handlers.end(); ++it) {
            if ((*it)(modal)) {
                m_handlers.erase(it);
                return;
            }
        }
        auto *box = qobject_cast<QMessageBox *>(modal);
        Unexpected << QString::fromLatin1(modal->metaObject()->className()) + QStringLiteral(": ")
                + modal->windowTitle() + (box ? QStringLiteral(": ") + box->text() : QString());
        if (box) {
            QAbstractButton *out = box->escapeButton() ? box->escapeButton() : box->buttons().value(0);
            if (out)
                clickLater(out);
        } else if (auto *dialog = qobject_cast<QDialog *>(modal)) {
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(modal, "close", Qt::QueuedConnection);
        }
    }

    QTimer m_timer;
    std::deque<THandler> m_handlers;
    // the windows met already (a dialog is active again once the one it opened closed)
    QList<QPointer<QWidget>> m_seen;
};

// The lists a fresh installation has empty by their nature, which the walk lets show no row, and
// why: the journals, queues and logs that work fills, the report-setting editors opened without
// a report, and the scheduler, whose rows would run on the timer.
const struct
{
    const char *form;
    const char *why;
} NaturallyEmptyLists[] = {
    {"TFormFlowMonitor", "the workflow monitor: lines of running workflows"},
    {"TFormAviaMadedRoutePDO", "performed flights: entered as flights are made"},
    {"TFormFlowExport", "the export queue: documents closed for another installation"},
    {"TFormSysExportTo", "the export register: exchange files sent"},
    {"TFormSysExportFrom", "the import register: exchange files received"},
    {"TFormFlowImport", "the import queue: exchange files waiting"},
    {"TFormExportLog", "the export log: written by the exports"},
    {"TFormImportLog", "the import log: written by the imports"},
    {"TFormFlowDocLog", "the documents' change log: written as documents change"},
    {"TFormFlowReports", "the printed-forms archive: kept as forms are printed"},
    {"TFormZelmarMessage", "user messages: sent by the users and the procedures"},
    {"TFormMessageRecipient", "the recipients of user messages"},
    {"TFormZelmarDBUpdate", "database updates: fetched from the update server"},
    {"TFormBaseReportColumn", "report columns: opened without a report"},
    {"TFormBaseReportInfoConst", "report constants: opened without a report"},
    {"TFormBaseReportVColumn", "vertical-grid columns: opened without a report"},
    {"TFormZelmarUpdate", "the scheduler: its rows would run on the timer"},
    {"TFormBaseSalesRegisterParams", "the registrar's parameters: read from the fiscal registrar, none in the test"},
    {"TFormSaleFilter", "the blank search: lists nothing until a blank or cashier is searched"},
    {"TFormSaleFilter2", "the ticket search of the accountant: lists nothing until searched"},
    {"TFormScsSaleSearch", "the ticket search: lists nothing until \"Найти\""},
};

// Why the list of the form opens empty in a fresh installation; null when it should not.
const char *naturallyEmpty(const QString &form)
{
    for (const auto &list : NaturallyEmptyLists) {
        if (form == QLatin1String(list.form))
            return list.why;
    }
    return nullptr;
}

bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    for (const QFileInfo &entry : QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString target = to + u'/' + entry.fileName();
        if (entry.isDir() ? !copyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
            return false;
    }
    return true;
}

// The visible items of a menu in its order: a sub-menu with its items in brackets, a
// separator as "|".
QString menuItems(const QMenu *menu)
{
    QStringList items;
    for (QAction *action : menu->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator())
            items << QStringLiteral("|");
        else if (action->menu())
            items << action->text() + u'(' + menuItems(action->menu()) + u')';
        else
            items << action->text();
    }
    return items.join(u", ");
}

// The captions of the window bar's buttons.
QStringList windowBarButtons(TMainForm *main)
{
    QStringList captions;
    for (QToolButton *button : main->WindowBar()->findChildren<QToolButton *>()) {
        if (button->property("window").isValid())
            captions << button->text();
    }
    return captions;
}

// Lets the window that was closed go: its deferred deletion and the events it queued.
void letClosedWindowGo()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// One window of the walk.
struct TNodeRun
{
    int num = 0;
    QString caption;
    QString form;
    qint64 ms = 0;
    int rows = -1;
    QString failure;
    bool opened = false;
    // the screenshot saved of the window (empty when none was)
    QString shot;
};

} // namespace

class ZelmarE2eTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void firstStartMakesTheDemoDatabaseAndOpensEveryWindow();
    void laterStartReusesTheDatabaseAndReopensTheWindows();
    void aUserWithoutTheRightOnANodeCannotOpenIt();
    // Blanks: a demo arrival closed through its list makes its pack, which the card then lists.
    void closingADemoBlankArrivalMakesItsPack();
    // Ticket office: the demo AIR file dropped into the demo's AIR folder is loaded by the feed
    // of "Билеты загруженные" while the window is open, archived, and listed.
    void theDemoAirFileLoadsThroughTheLoadedTicketsWindow();
    void cleanupTestCase();

private:
    // Runs the client's start-up on the program folder; drive runs once the main window shows
    // in the message loop, and ends by closing the main window through its question.
    int runClient(const QString &user, const QString &password, const std::function<void(TMainForm *)> &drive,
        qint64 *toMainWindow);
    void expectLogin(const QString &user, const QString &password);
    void closeThroughTheQuestion(TMainForm *main);
    void quitWhenClosed();

    void checkHooks();
    void checkMainMenu(TMainForm *main);
    void walkTheTree(TMainForm *main);
    TFormBase *openNode(TMainForm *main, QTreeWidgetItem *item, qint64 *ms);
    void currenciesThroughTheirDialog(TMainForm *main);
    // The demo rows as an office keeps them: no column of a row left as if broken.
    void demoRowsAreFilled(TMainForm *main);
    void documentsThroughTheirList(TMainForm *main);
    TFormBaseDBGrid *openList(TMainForm *main, int number);
    // Runs a command of the list as a user: its tool button when it has one, else its menu item;
    // it returns once the windows it opened are answered.
    void pressListCommand(TFormBaseDBGrid *list, const QString &name);
    void writeContactSheet();
    // The status bar at a width of the main window: the user and the database shown whole,
    // no item cut; a screenshot of the window at that width.
    void checkStatusBar(TMainForm *main, int width, const QString &shot);
    // A window that closes by its own button (Escape's) leaves the window bar with its button.
    void aClosedWindowLeavesTheWindowBar(TMainForm *main);

    QVariant dbValue(const QString &sql, const QVariantList &values = {});
    void dbExec(const QString &sql, const QVariantList &values);

    QString m_folder;
    QString m_db;
    TModalWatcher *m_watcher = nullptr;
    QObject *m_scope = nullptr;
    QList<TNodeRun> m_runs;
    QList<QUrl> m_systemBrowser;
    qint64 m_firstStart = 0;
    qint64 m_laterStart = 0;
};

void ZelmarE2eTest::initTestCase()
{
    // A fresh program folder as the build stages it beside the client.
    const QString build = QStringLiteral(ZELMAR_BUILD_DIR "/");
    m_folder = build + QStringLiteral("e2e-home/");
    QDir(m_folder).removeRecursively();
    QVERIFY(QDir().mkpath(m_folder));
    for (const char *name : {"zelmar.bin", "settings.bin", "empty_db.zip", "LangResource.ini"}) {
        QVERIFY2(QFile::copy(build + QLatin1String(name), m_folder + QLatin1String(name)), name);
    }
    // the schema folder whole: its lists name the scripts beside them
    QVERIFY(copyFolder(build + QStringLiteral("schema"), m_folder + QStringLiteral("schema")));
    m_db = m_folder + QStringLiteral("DB/demo.fdb");
    // the user's stored values of this run stay in the folder
    qputenv("XDG_CONFIG_HOME", (m_folder + QStringLiteral("config")).toUtf8());
    qunsetenv("ZELMAR_HOME");
    qunsetenv("ZELMAR_ADMIN_PASSWORD");
    qunsetenv("ZELMAR_PASSWORD");
    // Pages that would go to the system browser stay in the test (an outside program).
    SetSystemBrowserOpener([this](const QUrl &url) {
        m_systemBrowser << url;
        return true;
    });
    m_watcher = new TModalWatcher;
}

void ZelmarE2eTest::cleanupTestCase()
{
    delete m_watcher;
    SetSystemBrowserOpener({});
    QSqlDatabase::removeDatabase(QStringLiteral("e2e-check"));
}

int ZelmarE2eTest::runClient(const QString &user, const QString &password,
    const std::function<void(TMainForm *)> &drive, qint64 *toMainWindow)
{
    m_watcher->Unexpected.clear();
    m_watcher->Answered.clear();
    expectLogin(user, password);
    // the timers of this run end with it
    QObject scope;
    m_scope = &scope;
    QElapsedTimer clock;
    clock.start();
    bool driven = false;
    // The driver starts once the main window shows and the program's own message loop runs.
    std::function<void()> poll;
    poll = [&] {
        TMainForm *main = shownMainForm();
        if (!main || QThread::currentThread()->loopLevel() != 1) {
            if (!driven && clock.elapsed() < 240000)
                QTimer::singleShot(20, &scope, poll);
            return;
        }
        driven = true;
        if (toMainWindow)
            *toMainWindow = clock.elapsed();
        drive(main);
        if (QTest::currentTestFailed())
            main->ForceClose();
        else
            closeThroughTheQuestion(main);
        quitWhenClosed();
    };
    QTimer::singleShot(0, &scope, poll);
    // a start that never reaches the main window ends the loops it is in
    QTimer giveUp;
    giveUp.setSingleShot(true);
    connect(&giveUp, &QTimer::timeout, qApp, [&driven] {
        if (!driven)
            QCoreApplication::exit(2);
    });
    giveUp.start(240000);
    int rc = -1;
    try {
        rc = Zelmar3xMain({QStringLiteral("zelmar3x"), QStringLiteral("--home"), m_folder});
    } catch (const std::exception &e) {
        QTest::qFail(qPrintable(QStringLiteral("an exception reached the message loop: ") + ExceptionMessage(e)),
            __FILE__, __LINE__);
    }
    if (!driven)
        QTest::qFail("the main window never showed", __FILE__, __LINE__);
    m_watcher->Clear();
    m_scope = nullptr;
    return rc;
}

void ZelmarE2eTest::expectLogin(const QString &user, const QString &password)
{
    m_watcher->Expect([user, password](QWidget *modal) {
        auto *login = qobject_cast<TFormInternalLogin *>(modal);
        if (!login)
            return false;
        login->UserEdit()->clear();
        QTest::keyClicks(login->UserEdit(), user);
        login->PasswordEdit()->clear();
        QTest::keyClicks(login->PasswordEdit(), password);
        saveScreenshot(login, QStringLiteral("e2e_login_") + user);
        clickLater(login->OkButton());
        return true;
    });
}

void ZelmarE2eTest::quitWhenClosed()
{
    // the program's loop ends with its last window; a window left over would keep it running
    QObject *scope = m_scope;
    auto check = std::make_shared<std::function<void()>>();
    *check = [check, scope] {
        if (shownMainForm())
            QTimer::singleShot(100, scope, *check);
        else
            QTimer::singleShot(2000, scope, [] { QCoreApplication::quit(); });
    };
    QTimer::singleShot(100, scope, *check);
}

void ZelmarE2eTest::closeThroughTheQuestion(TMainForm *main)
{
    // the question as the user sees it: its caption and its Russian buttons
    m_watcher->Expect([this](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box || box->text() != QStringLiteral("Выйти из программы?"))
            return false;
        QStringList buttons;
        for (QAbstractButton *button : box->buttons())
            buttons << button->text().remove(u'&');
        buttons.sort();
        m_watcher->Answered << box->windowTitle() + QStringLiteral(": ") + buttons.join(u'/');
        saveScreenshot(box, QStringLiteral("e2e_close_question"));
        QAbstractButton *yes = boxButton(box, QStringLiteral("Да"));
        if (!yes)
            return false;
        m_watcher->Answered << box->text() + QStringLiteral(" -> Да");
        clickLater(yes);
        return true;
    });
    QMetaObject::invokeMethod(main, "close", Qt::QueuedConnection);
}

void ZelmarE2eTest::firstStartMakesTheDemoDatabaseAndOpensEveryWindow()
{
    QVERIFY(!QFileInfo::exists(m_db));
    // While the demo database is made the login dialog shows the step being run.
    QStringList steps;
    QTimer progress;
    progress.setInterval(5);
    connect(&progress, &QTimer::timeout, this, [&steps] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *login = qobject_cast<TFormInternalLogin *>(w);
            if (!login || !login->isVisible() || !login->ProgressBar()->isVisible())
                continue;
            const QString text = login->ProgressLabel()->text();
            if (!steps.contains(text)) {
                if (steps.isEmpty())
                    saveScreenshot(login, QStringLiteral("e2e_first_start_progress"));
                steps << text;
            }
        }
    });
    progress.start();
    // The first start asks the administrator's password once, typed twice.
    bool asked = false;
    QString why;
    m_watcher->Expect([&asked, &why](QWidget *modal) {
        auto *ask = qobject_cast<TFormAdminPassword *>(modal);
        if (!ask)
            return false;
        asked = true;
        // the dialog says in a line of its own why it asks
        if (auto *label = ask->findChild<QLabel *>(QStringLiteral("lbWhy")); label && label->isVisible())
            why = label->text();
        QTest::keyClicks(ask->FirstEdit(), QString::fromLatin1(AdminPassword));
        QTest::keyClicks(ask->SecondEdit(), QString::fromLatin1(AdminPassword));
        saveScreenshot(ask, QStringLiteral("e2e_admin_password"));
        clickLater(ask->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
        return true;
    });
    const int rc = runClient(QStringLiteral("administrator"), QString::fromLatin1(AdminPassword),
        [this](TMainForm *main) {
            checkHooks();
            if (QTest::currentTestFailed())
                return;
            checkMainMenu(main);
            if (QTest::currentTestFailed())
                return;
            // the administrator lets the windows open at the close come back at the next start
            SetOpenForms(MainSession(), true);
            MainSession()->Commit();
            walkTheTree(main);
            if (QTest::currentTestFailed())
                return;
            demoRowsAreFilled(main);
            if (QTest::currentTestFailed())
                return;
            currenciesThroughTheirDialog(main);
            if (QTest::currentTestFailed())
                return;
            documentsThroughTheirList(main);
            if (QTest::currentTestFailed())
                return;
            aClosedWindowLeavesTheWindowBar(main);
            if (QTest::currentTestFailed())
                return;
            // two windows stay open for the next start
            for (int number : {6024, 6009}) {
                for (QTreeWidgetItemIterator it(main->TaskTree()); *it; ++it) {
                    TpdTree *node = main->TaskTree()->NodeOf(*it);
                    if (node && node->Num() == number) {
                        qint64 ms = 0;
                        QVERIFY(openNode(main, *it, &ms));
                        break;
                    }
                }
            }
            saveScreenshot(main, QStringLiteral("e2e_main_window"));
            checkStatusBar(main, 1280, QStringLiteral("e2e_main_window_1280"));
        },
        &m_firstStart);
    progress.stop();
    QCOMPARE(rc, 0);
    QVERIFY(asked);
    QCOMPARE(why, QStringLiteral("У пользователя ADMINISTRATOR новой базы данных ещё нет пароля. "
                                 "Задайте его: с ним администратор будет входить в программу."));
    QVERIFY(QFileInfo(m_db).size() > 0);
    QVERIFY2(steps.size() >= 3 && steps.first().startsWith(QStringLiteral("Создание базы данных: ")),
        qPrintable(steps.join(u'\n')));
    // the Qt boxes speak Russian, under the shell's caption
    QVERIFY2(m_watcher->Answered.contains(QStringLiteral("Вопрос: Да/Нет")), qPrintable(m_watcher->Answered.join(u'\n')));
    QVERIFY2(m_watcher->Unexpected.isEmpty(), qPrintable(m_watcher->Unexpected.join(u'\n')));
    QVERIFY2(m_watcher->Answered.contains(QStringLiteral("Выйти из программы? -> Да")),
        qPrintable(m_watcher->Answered.join(u'\n')));
    // the windows open at the close are stored for the next start, the front one last
    const QStringList saved = dbValue(QStringLiteral("select fvalue from constants where kod = ? and user_id = ?"),
        {QStringLiteral("OPEN_FORM_ARRAY"), qint64(-3)})
                                  .toString()
                                  .split(u',');
    QCOMPARE(saved, (QStringList {QStringLiteral("6024"), QStringLiteral("6009")}));
    // what the windows wrote lies in folders: no name in the program folder holds a "\"
    QStringList misplaced;
    for (QDirIterator it(m_folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
        it.next();
        if (it.fileName().contains(u'\\'))
            misplaced << it.filePath();
    }
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.join(u'\n')));
    writeContactSheet();
}

void ZelmarE2eTest::checkHooks()
{
    QStringList unset;
    const QList<TClientHook> hooks = ClientHooks();
    for (const TClientHook &hook : hooks) {
        if (!hook.isSet())
            unset << hook.name;
    }
    QVERIFY(hooks.size() >= 20);
    QVERIFY2(unset.isEmpty(), qPrintable(QStringLiteral("hooks left unset by the start-up: ") + unset.join(u", ")));
}

void ZelmarE2eTest::checkMainMenu(TMainForm *main)
{
    // The administrator's main menu as laid out, each menu also as a picture.
    QStringList shown;
    for (QAction *top : main->menuBar()->actions()) {
        if (!top->isVisible())
            continue;
        shown << (top->menu() ? top->text() + u'(' + menuItems(top->menu()) + u')' : top->text());
        if (QMenu *menu = top->menu()) {
            menu->popup(main->mapToGlobal(QPoint(0, 0)));
            QCoreApplication::processEvents();
            saveScreenshot(menu, QStringLiteral("e2e_menu_") + QString::number(shown.size()));
            menu->hide();
        }
    }
    const QStringList expected {
        QStringLiteral("Файл(Сменить пользователя, Подключить базу данных, Изменить пароль, Настройка модуля, |, Выход)"),
        // "Для документов" shows with the settings descriptions of the program's bundle
        QStringLiteral("Настройки(Для документов(Печать), Панель инструментов(Дерево задач, База, Таблица, Управление окнами, "
                       "Фильтр), Язык(Русский, Английский), Загружать по умолчанию)"),
        QStringLiteral("Окна(Скрыть / показать каталог, |, Каскадом, Упорядочить вертикально, Упорядочить горизонтально, "
                       "Свернуть, Закрыть все)"),
        QStringLiteral("Почта"),
        QStringLiteral("Администратор(Отладка(Монитор, Счетчик объектов, Список объектов), Обновления(Базы руч., BRX Admin), "
                       "Настройка(Загрузить настройки, Сохранить настройки, Стили, Таймер, Настройка модуля))"),
        QStringLiteral("Помощь(Справка, Обновления(Программы, Отчетов, Базы), О программе)"),
    };
    for (const QString &menu : std::as_const(shown))
        std::printf("e2e: menu %s\n", qPrintable(menu));
    std::fflush(stdout);
    QCOMPARE(shown, expected);
    // Qt's own boxes speak Russian from the start
    QMessageBox standard(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::Cancel);
    QCOMPARE(standard.button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Да"));
    QCOMPARE(standard.button(QMessageBox::Cancel)->text().remove(u'&'), QStringLiteral("Отмена"));
    // "Просмотр" is hidden and its keys work; the tree shows every node's picture
    QVERIFY(main->findChild<QMenu *>(QStringLiteral("ViewMenu")));
    QVERIFY(!main->findChild<QMenu *>(QStringLiteral("ViewMenu"))->menuAction()->isVisible());
    QStringList bare;
    for (QTreeWidgetItemIterator it(main->TaskTree()); *it; ++it) {
        if ((*it)->icon(0).isNull())
            bare << (*it)->text(0);
    }
    QVERIFY2(bare.isEmpty(), qPrintable(QStringLiteral("nodes without a picture: ") + bare.join(u", ")));
}

TFormBase *ZelmarE2eTest::openNode(TMainForm *main, QTreeWidgetItem *item, qint64 *ms)
{
    TTaskTree *tree = main->TaskTree();
    TpdTree *node = tree->NodeOf(item);
    const QString name = QStringLiteral("Form") + IDToStr(node->GetID());
    tree->clearSelection();
    tree->setCurrentItem(item);
    item->setSelected(true);
    tree->setFocus();
    QElapsedTimer clock;
    clock.start();
    // as a user: Enter on the selected node
    QTest::keyClick(tree, Qt::Key_Return);
    QPointer<TFormBase> form;
    const bool shown = waitFor([&] {
        for (QMdiSubWindow *sub : main->Area()->subWindowList()) {
            if (sub->widget() && sub->widget()->objectName() == name && sub->isVisible()) {
                form = qobject_cast<TFormBase *>(sub->widget());
                return true;
            }
        }
        return false;
    }, 20000);
    QCoreApplication::processEvents();
    *ms = clock.elapsed();
    return shown ? form.data() : nullptr;
}

void ZelmarE2eTest::walkTheTree(TMainForm *main)
{
    main->resize(1280, 800);
    TTaskTree *tree = main->TaskTree();
    tree->expandAll();
    QList<QTreeWidgetItem *> items;
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        TpdTree *node = tree->NodeOf(*it);
        // folders name no window; report nodes (negative numbers) open the report form
        if (!node || (node->Form().isEmpty() && node->Num() >= 0))
            continue;
        // the National Bank's page comes from a closed local port, not from the network
        if (node->Form() == QLatin1String("TFormBrowserKurs"))
            node->SetFilterName(QStringLiteral("http://127.0.0.1:9/rates?ondate="));
        items << *it;
    }
    QVERIFY(items.size() >= 50);
    const auto line = [](const QString &num, const QString &caption, const QString &form, const QString &ms,
                          const QString &rows, const QString &failure) {
        std::printf("e2e: %s\n",
            qPrintable(num.leftJustified(7) + caption.leftJustified(44) + u' ' + form.leftJustified(32) + u' '
                + ms.rightJustified(8) + u' ' + rows.rightJustified(5) + failure));
    };
    line(QStringLiteral("node"), QStringLiteral("caption"), QStringLiteral("class"), QStringLiteral("show ms"),
        QStringLiteral("rows"), QString());
    for (QTreeWidgetItem *item : std::as_const(items)) {
        TpdTree *node = tree->NodeOf(item);
        TNodeRun run;
        run.num = node->Num();
        run.caption = node->Name();
        run.form = node->Form().isEmpty() ? QStringLiteral("TFormBaseReportPattern") : node->Form();
        m_watcher->Unexpected.clear();
        TFormBase *form = openNode(main, item, &run.ms);
        if (!form)
            run.failure = QStringLiteral("no window");
        if (!m_watcher->Unexpected.isEmpty())
            run.failure += (run.failure.isEmpty() ? QString() : QStringLiteral("; ")) + m_watcher->Unexpected.join(u"; ");
        if (form) {
            if (auto *list = qobject_cast<TFormBaseDBGrid *>(form))
                run.rows = list->RowCount();
            // the demo data give every reference book and document list rows to show
            if (run.rows == 0 && !naturallyEmpty(run.form))
                run.failure = QStringLiteral("no rows");
            QMdiSubWindow *sub = form->MdiSubWindow();
            // a window opens maximized or at a usable size
            const QSize usable = QSize(760, 480).boundedTo(main->Area()->viewport()->size());
            if (sub && !sub->isMaximized() && (sub->width() < usable.width() || sub->height() < usable.height()))
                run.failure += QStringLiteral(" too small: %1 x %2").arg(sub->width()).arg(sub->height());
            QWidget *shot = sub ? static_cast<QWidget *>(sub) : form;
            run.opened = true;
            run.shot = saveScreenshot(shot, QStringLiteral("e2e_node_") + QString::number(run.num));
            QPointer<QWidget> closing(shot);
            shot->close();
            waitFor([&] { return !closing || !closing->isVisible(); }, 5000);
            QCoreApplication::processEvents();
        }
        if (!m_watcher->Unexpected.isEmpty() && run.failure.isEmpty())
            run.failure = m_watcher->Unexpected.join(u"; ");
        line(QString::number(run.num), run.caption, run.form, QString::number(run.ms),
            run.rows < 0 ? QStringLiteral("-") : QString::number(run.rows),
            run.failure.isEmpty() ? QString() : QStringLiteral("  FAILED: ") + run.failure);
        std::fflush(stdout);
        m_runs << run;
    }
    m_watcher->Unexpected.clear();
    int opened = 0;
    int empty = 0;
    QStringList failures;
    QStringList emptyLists;
    for (const TNodeRun &run : std::as_const(m_runs)) {
        if (run.opened)
            ++opened;
        if (run.rows == 0) {
            ++empty;
            emptyLists << QString::number(run.num);
            const char *why = naturallyEmpty(run.form);
            std::printf("e2e: empty %d %s: %s\n", run.num, qPrintable(run.caption), why ? why : "no reason known");
        }
        if (!run.failure.isEmpty())
            failures << QString::number(run.num) + QStringLiteral(" ") + run.caption + QStringLiteral(": ") + run.failure;
    }
    std::printf("e2e: nodes %d, windows opened %d, failures %d, journals without rows %d (%s)\n", int(m_runs.size()),
        opened, int(failures.size()), empty, qPrintable(emptyLists.join(u' ')));
    QList<TNodeRun> slowest = m_runs;
    std::sort(slowest.begin(), slowest.end(), [](const TNodeRun &a, const TNodeRun &b) { return a.ms > b.ms; });
    std::printf("e2e: slowest windows to show:");
    for (int i = 0; i < std::min<int>(5, int(slowest.size())); ++i)
        std::printf(" %d %s %lld ms;", slowest.at(i).num, qPrintable(slowest.at(i).caption),
            static_cast<long long>(slowest.at(i).ms));
    std::printf("\n");
    std::fflush(stdout);
    QVERIFY2(failures.isEmpty(), qPrintable(failures.join(u'\n')));
}

void ZelmarE2eTest::currenciesThroughTheirDialog(TMainForm *main)
{
    TFormBaseDBGrid *list = openList(main, 6009);
    QVERIFY(list);
    QVERIFY(list->RowCount() >= 4);
    const auto goToCode = [list](const QString &code) {
        TPDListDataset *ds = list->Dataset();
        const int column = ds->FieldIndex(QStringLiteral("Kod"));
        for (int row = 0; row < ds->RecordCount(); ++row) {
            if (ds->Value(row, column).toString() == code) {
                ds->SetCurrentRow(row);
                return true;
            }
        }
        return false;
    };
    const auto dialogAnswer = [](std::function<void(TFormCurrencyDlg *)> fill) {
        return [fill](QWidget *modal) {
            auto *dlg = qobject_cast<TFormCurrencyDlg *>(modal);
            if (!dlg)
                return false;
            dlg->activateWindow();
            if (!QTest::qWaitForWindowActive(dlg))
                QTest::qFail("the currency dialog is not active", __FILE__, __LINE__);
            fill(dlg);
            saveScreenshot(dlg, QStringLiteral("e2e_currency_dialog"));
            clickLater(dlg->btnOk());
            return true;
        };
    };

    // add
    m_watcher->Expect(dialogAnswer([](TFormCurrencyDlg *dlg) {
        typeKeys(dlg->edKodDigital, QStringLiteral("999"));
        typeKeys(dlg->edKod, QStringLiteral("xts"));
        typeKeys(dlg->edName, QStringLiteral("Тестовая валюта"));
        QTest::keyClick(dlg->edName, Qt::Key_Tab);
    }));
    pressListCommand(list, QStringLiteral("aInsert"));
    QCOMPARE(dbValue(QStringLiteral("select name from currency where kod = ?"), {QStringLiteral("XTS")}).toString(),
        QStringLiteral("Тестовая валюта"));
    QCOMPARE(dbValue(QStringLiteral("select kod_digital from currency where kod = ?"), {QStringLiteral("XTS")}).toInt(),
        999);

    // edit
    QVERIFY(goToCode(QStringLiteral("XTS")));
    m_watcher->Expect(dialogAnswer([](TFormCurrencyDlg *dlg) {
        dlg->edName->setFocus();
        QTest::keyClick(dlg->edName, Qt::Key_End);
        typeKeys(dlg->edName, QStringLiteral(" 2"));
        QTest::keyClick(dlg->edName, Qt::Key_Tab);
    }));
    pressListCommand(list, QStringLiteral("aEdit"));
    QCOMPARE(dbValue(QStringLiteral("select name from currency where kod = ?"), {QStringLiteral("XTS")}).toString(),
        QStringLiteral("Тестовая валюта 2"));
    saveScreenshot(list->MdiSubWindow(), QStringLiteral("e2e_currency_list_edited"));

    // delete, answering the real question
    QVERIFY(goToCode(QStringLiteral("XTS")));
    m_watcher->ExpectBox(QStringLiteral("Удалить запис(и)ь?"), QStringLiteral("Да"));
    pressListCommand(list, QStringLiteral("aDelete"));
    QVERIFY2(m_watcher->Answered.contains(QStringLiteral("Удалить запис(и)ь? -> Да")),
        qPrintable(m_watcher->Answered.join(u'\n')));
    QCOMPARE(dbValue(QStringLiteral("select count(*) from currency where kod = ?"), {QStringLiteral("XTS")}).toInt(), 0);
    QVERIFY(!goToCode(QStringLiteral("XTS")));
    list->MdiSubWindow()->close();
    QCoreApplication::processEvents();
}

void ZelmarE2eTest::demoRowsAreFilled(TMainForm *main)
{
    // the choosers of the windows find the nodes they ask for: the airlines of the blank types
    TpdTree *airlines = FindTreeNodeByNum(6001, QStringLiteral("Авиакомпании"));
    QVERIFY(airlines);
    QCOMPARE(airlines->FilterName(), QStringLiteral("Авиакомпании"));
    // the values of the list's rows in a field, as the list shows them
    const auto column = [](TFormBaseDBGrid *list, const QString &field) {
        QStringList values;
        TPDListDataset *ds = list->Dataset();
        const int index = ds->FieldIndex(field);
        for (int row = 0; row < ds->RecordCount(); ++row)
            values << (index < 0 ? QStringLiteral("<no field>") : ds->Value(row, index).toString());
        return values;
    };
    TFormBaseDBGrid *currencies = openList(main, 6009);
    QVERIFY(currencies);
    QCOMPARE(column(currencies, QStringLiteral("Kod")),
        (QStringList {QStringLiteral("BYN"), QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("RUB"),
            QStringLiteral("GBP")}));
    QCOMPARE(column(currencies, QStringLiteral("CurrencyType")),
        (QStringList {QStringLiteral("Н,Б"), QStringLiteral("Пересчёт к базовой"), QStringLiteral("Пересчёт к базовой"),
            QStringLiteral("Пересчёт к базовой"), QStringLiteral("Пересчёт к базовой")}));
    QCOMPARE(column(currencies, QStringLiteral("RoundTo")),
        (QStringList {QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("2")}));
    currencies->MdiSubWindow()->close();
    QCoreApplication::processEvents();
    // an airport linked to no other shows an empty "Связь", not the id 0
    TFormBaseDBGrid *airports = openList(main, 6029);
    QVERIFY(airports);
    DataGrid *grid = airports->DBGrid();
    const int link = grid->columnByField(QStringLiteral("LinkID"));
    QVERIFY(link >= 0);
    QCOMPARE(grid->column(link).caption, QStringLiteral("Связь"));
    QAbstractItemModel *shownRows = grid->view()->model();
    QStringList links;
    for (int row = 0; row < shownRows->rowCount(); ++row)
        links << shownRows->index(row, link).data(Qt::DisplayRole).toString();
    QVERIFY(!links.isEmpty());
    QCOMPARE(links, QStringList(links.size(), QString()));
    saveScreenshot(airports->MdiSubWindow(), QStringLiteral("e2e_airports_without_links"));
    airports->MdiSubWindow()->close();
    QCoreApplication::processEvents();
    TFormBaseDBGrid *schedule = openList(main, 13052);
    QVERIFY(schedule);
    const QStringList contracts = column(schedule, QStringLiteral("Contract.ContractEnclosureName"));
    QVERIFY2(!contracts.isEmpty() && !contracts.contains(QString()), qPrintable(contracts.join(u',')));
    QCOMPARE(contracts.first(), QStringLiteral("Агентский договор № 12/А от 01.01.2026"));
    saveScreenshot(schedule->MdiSubWindow(), QStringLiteral("e2e_schedule_with_contract"));
    schedule->MdiSubWindow()->close();
    QCoreApplication::processEvents();
}

TFormBaseDBGrid *ZelmarE2eTest::openList(TMainForm *main, int number)
{
    for (QTreeWidgetItemIterator it(main->TaskTree()); *it; ++it) {
        if (TpdTree *node = main->TaskTree()->NodeOf(*it); node && node->Num() == number) {
            qint64 ms = 0;
            return qobject_cast<TFormBaseDBGrid *>(openNode(main, *it, &ms));
        }
    }
    return nullptr;
}

void ZelmarE2eTest::pressListCommand(TFormBaseDBGrid *list, const QString &name)
{
    QAction *action = list->Action(name);
    if (!action)
        action = list->findChild<QAction *>(name);
    QVERIFY2(action, qPrintable(name));
    QWidget *button = list->ToolButtonsPanel() ? list->ToolButtonsPanel()->widgetForAction(action) : nullptr;
    if (auto *tool = qobject_cast<QToolButton *>(button))
        QTest::mouseClick(tool, Qt::LeftButton);
    else
        action->trigger();
    QVERIFY2(waitFor([this] { return !m_watcher->Pending(); }, 10000), qPrintable(name + QStringLiteral(": not asked")));
    QVERIFY2(m_watcher->Unexpected.isEmpty(), qPrintable(m_watcher->Unexpected.join(u'\n')));
}

void ZelmarE2eTest::documentsThroughTheirList(TMainForm *main)
{
    TFormBaseDBGrid *list = openList(main, 6063);
    QVERIFY(list);
    // the documents of the demo's speed process; a new one has a positive id
    const auto count = [this] {
        return dbValue(QStringLiteral("select count(*) from avia_speed_doc where flow_process_in_id = ?"), {qint64(-6063)})
            .toInt();
    };
    const auto added = [this] {
        return dbValue(QStringLiteral("select max(avia_speed_doc_id) from avia_speed_doc where flow_process_in_id = ? "
                                      "and avia_speed_doc_id > 0"),
            {qint64(-6063)})
            .toLongLong();
    };
    const auto status = [this](qint64 id) {
        return dbValue(QStringLiteral("select status from avia_speed_doc where avia_speed_doc_id = ?"), {id}).toInt();
    };
    const auto goToDocument = [list](qint64 id) {
        TPDListDataset *ds = list->Dataset();
        for (int row = 0; row < ds->RecordCount(); ++row) {
            ds->SetCurrentRow(row);
            if (TPDObject *doc = ds->GetCurrentObject(); doc && doc->GetID() == TObjectID::fromInt(id))
                return true;
        }
        return false;
    };
    const int before = count();
    QVERIFY(before >= 1);
    QCOMPARE(list->RowCount(), before);
    // a new document of the process, kept by OK in its dialog
    m_watcher->Expect([](QWidget *modal) {
        auto *dlg = qobject_cast<TFormAviaSpeedDocDlg *>(modal);
        if (!dlg)
            return false;
        // the number typed anew: a dialog left as it came closes as cancelled
        dlg->activateWindow();
        if (!QTest::qWaitForWindowActive(dlg))
            QTest::qFail("the document dialog is not active", __FILE__, __LINE__);
        if (QLineEdit *number = dlg->edNum->findChild<QLineEdit *>()) {
            number->setFocus();
            number->selectAll();
            typeKeys(number, QStringLiteral("17"));
            QTest::keyClick(number, Qt::Key_Tab);
        }
        saveScreenshot(dlg, QStringLiteral("e2e_document_dialog"));
        // the caption names the process once
        QStringList parts = dlg->windowTitle().split(QStringLiteral(" - "));
        for (QString &part : parts)
            part = part.remove(QStringLiteral(" [добавление]")).remove(u'*').trimmed();
        std::printf("e2e: document dialog caption %s\n", qPrintable(dlg->windowTitle()));
        if (parts.removeDuplicates() != 0)
            QTest::qFail(qPrintable(QStringLiteral("the caption repeats itself: ") + dlg->windowTitle()), __FILE__, __LINE__);
        clickLater(dlg->btnOk());
        return true;
    });
    // the saved document is offered for closing at once: it stays in work for now
    m_watcher->ExpectBox(QStringLiteral("Завершить работу с документом?"), QStringLiteral("Нет"));
    pressListCommand(list, QStringLiteral("aInsert"));
    QCOMPARE(count(), before + 1);
    const qint64 id = added();
    QVERIFY(id > 0);
    QCOMPARE(status(id), 1);
    QCOMPARE(list->RowCount(), before + 1);
    saveScreenshot(list->MdiSubWindow(), QStringLiteral("e2e_document_list"));

    QVERIFY(goToDocument(id));
    m_watcher->ExpectBox(QStringLiteral("Завершить работу с документом?"), QStringLiteral("Да"));
    pressListCommand(list, QStringLiteral("ActCloseDoc"));
    QCOMPARE(status(id), 2);
    QVERIFY(goToDocument(id));
    m_watcher->ExpectBox(QStringLiteral("Возобновить работу с документом?"), QStringLiteral("Да"));
    pressListCommand(list, QStringLiteral("ActOpenDoc"));
    QCOMPARE(status(id), 1);
    QVERIFY(goToDocument(id));
    m_watcher->ExpectBox(QStringLiteral("Удалить запись?"), QStringLiteral("Да"));
    pressListCommand(list, QStringLiteral("aDelete"));
    QCOMPARE(count(), before);
    QCOMPARE(added(), qint64(0));
    QCOMPARE(list->RowCount(), before);
    QVERIFY2(m_watcher->Answered.contains(QStringLiteral("Удалить запись? -> Да")),
        qPrintable(m_watcher->Answered.join(u'\n')));
    list->MdiSubWindow()->close();
    QCoreApplication::processEvents();
}

void ZelmarE2eTest::laterStartReusesTheDatabaseAndReopensTheWindows()
{
    QStringList reopened;
    const int rc = runClient(QStringLiteral("administrator"), QString::fromLatin1(AdminPassword),
        [&reopened](TMainForm *main) {
            for (QMdiSubWindow *sub : main->Area()->subWindowList(QMdiArea::StackingOrder)) {
                if (auto *form = qobject_cast<TFormBase *>(sub->widget()))
                    reopened << QString::number(form->GetTreeNum());
            }
            saveScreenshot(main, QStringLiteral("e2e_main_window_later_start"));
        },
        &m_laterStart);
    QCOMPARE(rc, 0);
    // no first password is asked again: the watcher would have met its dialog unexpected
    QVERIFY2(m_watcher->Unexpected.isEmpty(), qPrintable(m_watcher->Unexpected.join(u'\n')));
    QCOMPARE(reopened, (QStringList {QStringLiteral("6024"), QStringLiteral("6009")}));
    std::printf("e2e: start-up to the main window: first start with the demo database made %lld ms, "
                "later start %lld ms\n",
        static_cast<long long>(m_firstStart), static_cast<long long>(m_laterStart));
    std::fflush(stdout);
}

void ZelmarE2eTest::aUserWithoutTheRightOnANodeCannotOpenIt()
{
    // KASSIR, an operator, gets a password, and the administrator's last windows (the rates
    // among them, which only the administrators may see) as his own last windows.
    // KASSIR of the demo has no password yet: his first login asks him to set it.
    QCOMPARE(dbValue(QStringLiteral("select coalesce(fpassword, '') from user_groups where group_id = ?"), {qint64(-11)})
                 .toString(),
        QString());
    QString why;
    m_watcher->Expect([&why](QWidget *modal) {
        auto *ask = qobject_cast<TFormAdminPassword *>(modal);
        if (!ask)
            return false;
        if (auto *label = ask->findChild<QLabel *>(QStringLiteral("lbWhy")))
            why = label->text();
        // typed where the focus is, as a user does: the dialog opens in its first edit
        ask->activateWindow();
        const bool active = QTest::qWaitForWindowActive(ask) && waitFor([ask] { return QApplication::activeWindow() == ask; }, 2000);
        if (!active || QApplication::focusWidget() != ask->FirstEdit()) {
            QTest::qFail("the password dialog opened without the focus in its first edit", __FILE__, __LINE__);
            QMetaObject::invokeMethod(ask, "reject", Qt::QueuedConnection);
            return true;
        }
        QTest::keyClicks(QApplication::focusWidget(), QString::fromLatin1(KassirPassword));
        QTest::keyClicks(ask->SecondEdit(), QString::fromLatin1(KassirPassword));
        saveScreenshot(ask, QStringLiteral("e2e_kassir_first_password"));
        clickLater(ask->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok));
        return true;
    });
    dbExec(QStringLiteral("insert into constants (id, kod, indication, user_id, fvalue) select ?, kod, indication, ?, "
                          "fvalue from constants where kod = ? and user_id = ?"),
        {qint64(-900900), qint64(-11), QStringLiteral("OPEN_FORM_ARRAY"), qint64(-3)});
    {
        QSettings ini(m_folder + QStringLiteral("Settings.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Main/RestoreFormNum"), 6024);
    }
    QStringList shownNumbers;
    QStringList open;
    bool statusOpened = false;
    QString browserRefusal;
    int kassirCurrencies = -1;
    const int rc = runClient(QStringLiteral("kassir"), QString::fromLatin1(KassirPassword),
        [&](TMainForm *main) {
            for (QTreeWidgetItemIterator it(main->TaskTree()); *it; ++it) {
                if (TpdTree *node = main->TaskTree()->NodeOf(*it))
                    shownNumbers << QString::number(node->Num());
            }
            const auto openNumbers = [main] {
                QStringList numbers;
                for (QMdiSubWindow *sub : main->Area()->subWindowList())
                    if (auto *form = qobject_cast<TFormBase *>(sub->widget()))
                        numbers << QString::number(form->GetTreeNum());
                return numbers;
            };
            open = openNumbers();
            // the demo rows are the operators' to see as well
            for (QMdiSubWindow *sub : main->Area()->subWindowList()) {
                if (auto *list = qobject_cast<TFormBaseDBGrid *>(sub->widget()); list && list->GetTreeNum() == 6009)
                    kassirCurrencies = list->RowCount();
            }
            // the status bar's rates button opens its node for everyone; closed again, so that
            // the paths below are seen on their own
            auto *rates = main->findChild<QToolButton *>(QStringLiteral("RatesButton"));
            QVERIFY(rates);
            rates->click();
            waitFor([&] { return openNumbers().contains(QStringLiteral("6024")); }, 5000);
            statusOpened = openNumbers().contains(QStringLiteral("6024"));
            QVERIFY2(windowBarButtons(main).contains(QStringLiteral("Курсы валют")),
                qPrintable(windowBarButtons(main).join(u',')));
            for (QMdiSubWindow *sub : main->Area()->subWindowList()) {
                if (auto *form = qobject_cast<TFormBase *>(sub->widget()); form && form->GetTreeNum() == 6024)
                    sub->close();
            }
            // the closed window's button goes with it, not at a later tick of the window bar
            letClosedWindowGo();
            QVERIFY2(!windowBarButtons(main).contains(QStringLiteral("Курсы валют")),
                qPrintable(windowBarButtons(main).join(u',')));
            waitFor([&] { return !openNumbers().contains(QStringLiteral("6024")); }, 5000);
            // the class browser's form command
            auto *params = new TParamsDBGrid;
            params->Session = MainSession();
            params->ListType = 1;
            std::unique_ptr<TFormZelmarMdi> browser(static_cast<TFormZelmarMdi *>(
                TFormBaseDBGrid::CreateWithParams(&TFormZelmarMdi::staticMetaObject, params, QStringLiteral("DEF"))));
            browser->show();
            QVERIFY(browser->LocateValue(QStringLiteral("Name"), QStringLiteral("TFormCurrencyKurs")));
            try {
                browser->OpenForm();
            } catch (const EFWError &e) {
                browserRefusal = e.message();
            }
            browser.reset();
            delete params;
            open << openNumbers();
            saveScreenshot(main, QStringLiteral("e2e_main_window_kassir"));
            // the narrow window of an operator's first start
            checkStatusBar(main, 533, QStringLiteral("e2e_main_window_533"));
        },
        nullptr);
    QSettings(m_folder + QStringLiteral("Settings.ini"), QSettings::IniFormat).remove(QStringLiteral("Main/RestoreFormNum"));
    QCOMPARE(rc, 0);
    QCOMPARE(why, QStringLiteral("У пользователя KASSIR демонстрационной базы данных ещё нет пароля. "
                                 "Задайте его: с ним KASSIR будет входить в программу."));
    QVERIFY(VerifyPassword(QStringLiteral("KASSIR ") + QString::fromLatin1(KassirPassword),
        dbValue(QStringLiteral("select fpassword from user_groups where group_id = ?"), {qint64(-11)}).toString()));
    QVERIFY2(m_watcher->Unexpected.isEmpty(), qPrintable(m_watcher->Unexpected.join(u'\n')));
    QVERIFY(shownNumbers.contains(QStringLiteral("6009")));
    QVERIFY(!shownNumbers.contains(QStringLiteral("6024")));
    QVERIFY(!shownNumbers.contains(QStringLiteral("6119")));
    // the last windows and the restore number reopen only what the user may see
    QVERIFY2(!open.contains(QStringLiteral("6024")), qPrintable(open.join(u',')));
    QVERIFY2(open.contains(QStringLiteral("6009")), qPrintable(open.join(u',')));
    QVERIFY(kassirCurrencies >= 4);
    QVERIFY(statusOpened);
    QCOMPARE(browserRefusal, QStringLiteral("Нет прав на открытие окна \"Курсы валют\""));
}

void ZelmarE2eTest::theDemoAirFileLoadsThroughTheLoadedTicketsWindow()
{
    const QString air = m_folder + QStringLiteral("DB/feeds/AIR/");
    QVERIFY(QDir().mkpath(air + QStringLiteral("Archive")));
    QVERIFY(QFile::copy(QStringLiteral(ZELMAR_SOURCE_DIR "/sales/office/schema/demo_ticket.air"),
                        air + QStringLiteral("demo_ticket.air")));
    const QString loaded = QStringLiteral("select count(*) from scs_sale where ticket_status in (0, 1)");
    const int before = dbValue(loaded).toInt();
    const int rc = runClient(QStringLiteral("administrator"), QString::fromLatin1(AdminPassword), [&](TMainForm *main) {
        TFormBaseDBGrid *list = openList(main, 10120);
        QVERIFY(list);
        const int rows = list->Dataset()->RecordCount();
        // the AIR feed ticks every five seconds in the demo
        QVERIFY2(waitFor([&] { return list->Dataset()->RecordCount() == rows + 1; }, 20000),
                 qPrintable(m_watcher->Unexpected.join(u'\n')));
        QVERIFY(!QFile::exists(air + QStringLiteral("demo_ticket.air")));
        const QStringList archived = QDir(air + QStringLiteral("Archive")).entryList({QStringLiteral("*.loaded")}, QDir::Files);
        QCOMPARE(archived.size(), 1);
        saveScreenshot(list->MdiSubWindow(), QStringLiteral("e2e_loaded_tickets_after_air"));
        list->MdiSubWindow()->close();
        QCoreApplication::processEvents();
    }, nullptr);
    QCOMPARE(rc, 0);
    QVERIFY2(m_watcher->Unexpected.isEmpty(), qPrintable(m_watcher->Unexpected.join(u'\n')));
    QCOMPARE(dbValue(loaded).toInt(), before + 1);
}

void ZelmarE2eTest::closingADemoBlankArrivalMakesItsPack()
{
    // the demo's arrival of today, in work, with its line 6282000100-6282000149
    const qint64 arrival = -908002;
    const QString pack = QStringLiteral("select count(*) from bso_obj_new where start_num_str = '6282000100'"
                                        " and end_num_str = '6282000149'");
    QCOMPARE(dbValue(pack).toInt(), 0);
    const int rc = runClient(QStringLiteral("administrator"), QString::fromLatin1(AdminPassword), [&](TMainForm *main) {
        TFormBaseDBGrid *list = openList(main, 6018);
        QVERIFY(list);
        TPDListDataset *ds = list->Dataset();
        bool found = false;
        for (int row = 0; row < ds->RecordCount() && !found; ++row) {
            ds->SetCurrentRow(row);
            TPDObject *doc = ds->GetCurrentObject();
            found = doc && doc->GetID() == TObjectID::fromInt(arrival);
        }
        QVERIFY(found);
        m_watcher->ExpectBox(QStringLiteral("Завершить работу с документом?"), QStringLiteral("Да"));
        pressListCommand(list, QStringLiteral("ActCloseDoc"));
        QCOMPARE(dbValue(QStringLiteral("select status from bso_doc_new where bso_doc_id = ?"), {arrival}).toInt(), 2);
        QCOMPARE(dbValue(pack).toInt(), 1);
        saveScreenshot(list->MdiSubWindow(), QStringLiteral("e2e_bso_arrival_closed"));
        list->MdiSubWindow()->close();
        QCoreApplication::processEvents();
        // the card of the new model lists the free pack
        TFormBaseDBGrid *card = openList(main, 10003);
        QVERIFY(card);
        QStringList ranges;
        TPDListDataset *packs = card->Dataset();
        for (int row = 0; row < packs->RecordCount(); ++row) {
            packs->SetCurrentRow(row);
            ranges << packs->FieldValue(QStringLiteral("StartNumStr")).toString() + u'-'
                    + packs->FieldValue(QStringLiteral("EndNumStr")).toString();
        }
        QVERIFY2(ranges.contains(QStringLiteral("6282000100-6282000149")), qPrintable(ranges.join(u' ')));
        saveScreenshot(card->MdiSubWindow(), QStringLiteral("e2e_bso_card_after_close"));
        card->MdiSubWindow()->close();
        QCoreApplication::processEvents();
    }, nullptr);
    QCOMPARE(rc, 0);
    QVERIFY2(m_watcher->Unexpected.isEmpty(), qPrintable(m_watcher->Unexpected.join(u'\n')));
}

void ZelmarE2eTest::aClosedWindowLeavesTheWindowBar(TMainForm *main)
{
    TFormBase *form = nullptr;
    for (QTreeWidgetItemIterator it(main->TaskTree()); *it && !form; ++it) {
        if (TpdTree *node = main->TaskTree()->NodeOf(*it); node && node->Num() == 6050) {
            qint64 ms = 0;
            form = openNode(main, *it, &ms);
        }
    }
    QVERIFY(form);
    const QString caption = QStringLiteral("Настройки пользователя");
    QVERIFY2(windowBarButtons(main).contains(caption), qPrintable(windowBarButtons(main).join(u',')));
    QPointer<QMdiSubWindow> sub(form->MdiSubWindow());
    // its "Выход", the button that Escape presses
    auto *exit = form->findChild<QPushButton *>(QStringLiteral("btExit"));
    QVERIFY(exit);
    QCOMPARE(exit->shortcut(), QKeySequence(Qt::Key_Escape));
    QTest::mouseClick(exit, Qt::LeftButton);
    letClosedWindowGo();
    QVERIFY2(!sub || sub->isHidden(), "the window stayed open");
    QVERIFY2(!windowBarButtons(main).contains(caption), qPrintable(windowBarButtons(main).join(u',')));
}

void ZelmarE2eTest::checkStatusBar(TMainForm *main, int width, const QString &shot)
{
    main->resize(width, main->height());
    QCoreApplication::processEvents();
    // the counts change on the timer: their new texts laid out before the bar is looked at
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(main->width(), width);
    QStatusBar *bar = main->statusBar();
    auto *user = bar->findChild<QLabel *>(QStringLiteral("StatusUser"));
    QVERIFY(user);
    QVERIFY2(user->text().startsWith(LoggedUser()->Name() + QStringLiteral(" ")) && user->text().endsWith(m_db),
        qPrintable(user->text()));
    QVERIFY2(user->isVisible(), qPrintable(QStringLiteral("%1 px: the user item is hidden").arg(width)));
    QVERIFY2(user->width() >= user->fontMetrics().horizontalAdvance(user->text()),
        qPrintable(QStringLiteral("%1 px: the user item is %2 px wide").arg(width).arg(user->width())));
    // every caption whole and within the bar (the status message takes the rest of its row)
    QStringList cut;
    for (QWidget *item : bar->findChildren<QWidget *>()) {
        const bool caption = qobject_cast<QLabel *>(item) || qobject_cast<QAbstractButton *>(item);
        if (!caption || !item->isVisible() || item->objectName() == QLatin1String("StatusMessage"))
            continue;
        const QRect place(item->mapTo(bar, QPoint(0, 0)), item->size());
        const QString text = qobject_cast<QLabel *>(item) ? qobject_cast<QLabel *>(item)->text()
                                                          : qobject_cast<QAbstractButton *>(item)->text();
        if (item->width() < item->sizeHint().width() || !bar->rect().contains(place))
            cut << QStringLiteral("%1 \"%2\" %3 px of %4 at %5,%6")
                       .arg(item->objectName(), text)
                       .arg(item->width())
                       .arg(item->sizeHint().width())
                       .arg(place.x())
                       .arg(place.y());
    }
    saveScreenshot(main, shot);
    QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("%1 px: ").arg(width) + cut.join(u"; ")));
}

void ZelmarE2eTest::writeContactSheet()
{
    // the sheet shows the screenshots as saved: a window whose file is not there is counted
    const int columns = 8;
    const QSize cell(250, 190);
    const int head = 30;
    const int rows = (int(m_runs.size()) + columns - 1) / columns;
    QImage sheet(columns * cell.width(), head + std::max(1, rows) * cell.height(), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    QFont font = painter.font();
    font.setPixelSize(11);
    painter.setFont(font);
    QStringList missing;
    for (int i = 0; i < m_runs.size(); ++i) {
        const TNodeRun &run = m_runs.at(i);
        const QPoint at((i % columns) * cell.width() + 5, head + (i / columns) * cell.height() + 5);
        const QImage shot = run.shot.isEmpty() ? QImage() : QImage(run.shot);
        if (shot.isNull()) {
            missing << QString::number(run.num);
            painter.setPen(Qt::red);
            painter.drawText(QRect(at, QSize(240, 160)), Qt::AlignCenter, QStringLiteral("нет снимка"));
        } else {
            painter.drawImage(at, shot.scaled(240, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        painter.setPen(run.failure.isEmpty() ? Qt::black : Qt::red);
        painter.drawText(QRect(at.x(), at.y() + 162, cell.width() - 10, 20), Qt::AlignLeft | Qt::AlignVCenter,
            QString::number(run.num) + QStringLiteral(" ") + run.caption);
    }
    const QString summary = QStringLiteral("Окон: %1, снимков: %2, нет снимка: %3")
                                .arg(m_runs.size())
                                .arg(m_runs.size() - missing.size())
                                .arg(missing.size())
        + (missing.isEmpty() ? QString() : QStringLiteral(" (") + missing.join(u' ') + u')');
    font.setPixelSize(16);
    painter.setFont(font);
    painter.setPen(missing.isEmpty() ? Qt::black : Qt::red);
    painter.drawText(QRect(5, 0, sheet.width() - 10, head), Qt::AlignLeft | Qt::AlignVCenter, summary);
    painter.end();
    const QString root = qEnvironmentVariable("ZELMAR_BINARY_DIR", QStringLiteral(ZELMAR_BUILD_DIR));
    const QString path = root + QStringLiteral("/screenshots/e2e_contact_sheet.png");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(sheet.save(path));
    std::printf("e2e: contact sheet %s: %s\n", qPrintable(path), qPrintable(summary));
    QVERIFY2(missing.isEmpty(), qPrintable(summary));
}

QVariant ZelmarE2eTest::dbValue(const QString &sql, const QVariantList &values)
{
    QVariant answer;
    {
        const TZelmarKeys keys = TZelmarInit::ReadKeys(m_folder);
        FbDriver::registerDriver();
        QSqlDatabase db = QSqlDatabase::addDatabase(FbDriver::driverName(), QStringLiteral("e2e-check"));
        db.setDatabaseName(m_db);
        db.setUserName(keys.IBUserName);
        db.setPassword(keys.IBPassword);
        db.setConnectOptions(QStringLiteral("CHARSET=UTF8"));
        if (!db.open()) {
            QTest::qFail(qPrintable(db.lastError().text()), __FILE__, __LINE__);
            return answer;
        }
        QSqlQuery q(db);
        q.prepare(sql);
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec())
            QTest::qFail(qPrintable(q.lastError().text() + QStringLiteral(": ") + sql), __FILE__, __LINE__);
        else if (q.isSelect() && q.next())
            answer = q.value(0);
        else if (!q.isSelect())
            db.commit();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e-check"));
    return answer;
}

void ZelmarE2eTest::dbExec(const QString &sql, const QVariantList &values)
{
    dbValue(sql, values);
}

QTEST_MAIN(ZelmarE2eTest)
#include "test_zelmar_e2e.moc"
