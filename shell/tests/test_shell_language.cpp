// The language switch on the demo database: the stored locale, the captions and message texts
// of the language, and the language bundle's SQL entries on a second session (screenshot in
// the build folder).
#include "admin_test_db.h"
#include "shell_test_folder.h"

#include <shell/main_bars.h>
#include <shell/main_form.h>
#include <shell/shell_language.h>
#include <shell/task_tree.h>

#include <core/base/fw_folders.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <forms/base/localization_res.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using zelmar::testing::saveScreenshot;

class ShellLanguageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        QVERIFY(UseProgramBundle(m_db.Folder()));
        ZelmarBin().Clear();
        ZelmarBin().LoadFromFile(m_db.Folder() + QStringLiteral("zelmar.bin"));
        SetProgramFolder(m_db.Folder().chopped(1));
        const QString folder = m_db.Folder();
        m_second = TZelmarInit::OpenSession(TZelmarInit::DemoDatabasePath(folder), TZelmarInit::ReadKeys(folder));
        QVERIFY(m_second);
        SetSecondSession(m_second);
    }

    void cleanupTestCase()
    {
        SetSecondSession(nullptr);
        TZelmarInit::ReleaseSession(m_second);
        m_db.Close();
    }

    void init()
    {
        QFile::remove(settingsFile());
        QFile::remove(bundle(1033));
        QFile::remove(bundle(1049));
        CurrentLocale() = 1049;
        Localizer().Active = false;
        Localizer().Locale = 1049;
        m_balloons.clear();
    }

    // Without a bundle the locale is still stored and every item takes the text of the
    // language; the shell finds its items by their designed captions all the same.
    void englishWithoutABundle()
    {
        TMainForm main;
        main.resize(1100, 500);
        QVERIFY(main.DoConnect(login(-3), nullptr));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        SetLocale(&main, 1033, false);
        ApplyLanguage(&main);
        QCOMPARE(QSettings(settingsFile(), QSettings::IniFormat).value(QStringLiteral("Main/Locale")).toInt(), 1033);
        QCOMPARE(CurrentLocale(), 1033);
        QCOMPARE(main.menuBar()->actions().at(0)->text(), QStringLiteral("File"));
        QCOMPARE(main.menuBar()->actions().at(1)->text(), QStringLiteral("Settings"));
        QCOMPARE(main.findChild<QAction *>(QStringLiteral("actConnect"))->text(), QStringLiteral("Log off"));
        QCOMPARE(main.TreePopupItem(QStringLiteral("Удалить"))->text(), QStringLiteral("Delete node"));
        QCOMPARE(main.TreeAction(QStringLiteral("Скрыть / показать каталог"))->text(), QStringLiteral("Show/Hide tree"));
        TMainBars *bars = main.Bars();
        QCOMPARE(bars->Bar(QStringLiteral("Фильтр"))->windowTitle(), QStringLiteral("Filter"));
        QCOMPARE(bars->BarToggle(QStringLiteral("Дерево задач"))->text(), QStringLiteral("DB Tree"));
        QCOMPARE(bars->Command(QStringLiteral("Каскадом"))->text(), QStringLiteral("Cascade"));
        QStringList status;
        for (QLabel *label : main.statusBar()->findChildren<QLabel *>())
            status << label->text();
        QVERIFY2(status.contains(QStringLiteral("From")) && status.contains(QStringLiteral("Today")),
            qPrintable(status.join(u',')));
        QCOMPARE(ShellMessageTexts().CloseQuestion, QStringLiteral("Close application?"));
        QCOMPARE(ShellMessageTexts().Rates, QStringLiteral("Currency Exchange Rates"));
        QCOMPARE(FrameworkTexts().sMs_Question, QStringLiteral("Question"));
        QCOMPARE(standardYes(), QStringLiteral("Yes"));
        // the names of the report settings stay as they were given; a new login keeps English
        QAction *report = main.DocumentsMenu()->addAction(QStringLiteral("Справочник"));
        ApplyLanguage(&main);
        QCOMPARE(report->text(), QStringLiteral("Справочник"));
        QVERIFY(main.DoConnect(login(-3), nullptr));
        QCOMPARE(main.menuBar()->actions().at(0)->text(), QStringLiteral("File"));
        // the toggle of a bar still works by its designed caption
        bars->SetBarShown(QStringLiteral("Фильтр"), true);
        QVERIFY(!bars->Bar(QStringLiteral("Фильтр"))->isHidden());
        saveScreenshot(&main, QStringLiteral("shell_language_english"));

        SetLocale(&main, 1049, false);
        ApplyLanguage(&main);
        QCOMPARE(main.menuBar()->actions().at(0)->text(), QStringLiteral("Файл"));
        QCOMPARE(bars->Bar(QStringLiteral("Фильтр"))->windowTitle(), QStringLiteral("Фильтр"));
        QCOMPARE(ShellMessageTexts().CloseQuestion, QStringLiteral("Выйти из программы?"));
        QCOMPARE(FrameworkTexts().sMs_Question, QStringLiteral("Вопрос"));
        // Qt's own buttons follow the captions' language
        QCOMPARE(standardYes(), QStringLiteral("Да"));
    }

    // Qt's translation: Russian unless the captions are English, for the standard boxes too.
    void qtTranslationFollowsTheLocale()
    {
        const struct
        {
            int locale;
            bool russian;
            const char *yes;
            const char *cancel;
        } cases[] = {{1049, true, "Да", "Отмена"}, {1033, false, "Yes", "Cancel"}, {0, true, "Да", "Отмена"}};
        for (const auto &c : cases) {
            QCOMPARE(InstallQtTranslation(c.locale), c.russian);
            QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::Cancel);
            QCOMPARE(box.button(QMessageBox::Yes)->text().remove(u'&'), QString::fromUtf8(c.yes));
            QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(u'&'), QString::fromUtf8(c.cancel));
        }
        InstallQtTranslation(1049);
    }

    // The language already current writes nothing and runs no bundle.
    void currentLanguageChangesNothing()
    {
        TMainForm main;
        QVERIFY(main.DoConnect(login(-3), nullptr));
        const TTrayHintNotifier old = catchBalloons();
        WriteZelmarBinFile(bundle(1049), {{QStringLiteral("TREE.SQL"), "Result = \"update nothing_here set x = 1\";"}});
        SetLocale(&main, 1049, false);
        SetTrayHintNotifier(old);
        QVERIFY(!QFile::exists(settingsFile()));
        QVERIFY(m_balloons.isEmpty());
    }

    // The bundle's ".SQL" entries run in order on the second session, which is committed, and
    // the tree is built again; a failing entry leaves nothing committed, shows the balloon and
    // keeps the tree.
    void bundleRunsOnTheSecondSession()
    {
        TMainForm main;
        QVERIFY(main.DoConnect(login(-3), nullptr));
        const TTrayHintNotifier old = catchBalloons();
        WriteZelmarBinFile(bundle(1033),
            {{QStringLiteral("TREE.SQL"),
                 "Result = \"update tree set name = 'Administration' where tree_id = -6100\";"},
                {QStringLiteral("README.TXT"), "Result = \"update nothing_here set x = 1\";"}});
        QTreeWidgetItem *before = main.TaskTree()->topLevelItem(0);
        SetLocale(&main, 1033, false);
        QVERIFY2(m_balloons.isEmpty(), qPrintable(m_balloons.join(u' ')));
        QCOMPARE(treeName(), QStringLiteral("Administration"));
        QVERIFY(main.TaskTree()->topLevelItem(0) != before);

        WriteZelmarBinFile(bundle(1049),
            {{QStringLiteral("A.SQL"), "Result = \"update tree set name = 'Администрирование' where tree_id = -6100\";"},
                {QStringLiteral("B.SQL"), "Result = \"update nothing_here set x = 1\";"}});
        before = main.TaskTree()->topLevelItem(0);
        SetLocale(&main, 1049, false);
        SetTrayHintNotifier(old);
        QCOMPARE(m_balloons.size(), 1);
        QVERIFY2(m_balloons.first().startsWith(QStringLiteral("Изменение языка|Ошибка. \r\n")), qPrintable(m_balloons.first()));
        QCOMPARE(treeName(), QStringLiteral("Administration"));
        QCOMPARE(main.TaskTree()->topLevelItem(0), before);
        // the locale is stored all the same
        QCOMPARE(CurrentLocale(), 1049);
        m_db.Exec(QStringLiteral("update tree set name = 'Администрирование' where tree_id = -6100"));
        m_db.session->Commit();
    }

    // Other modules register their text sets; a name registered again replaces its step.
    void registeredTextSetsFollow()
    {
        QStringList applied;
        RegisterLanguageTexts(QStringLiteral("test"), [&applied] { applied << QStringLiteral("first"); });
        RegisterLanguageTexts(QStringLiteral("test"), [&applied] { applied << ShellResourceText(QStringLiteral("Sale"), QStringLiteral("Продажа")); });
        CurrentLocale() = 1033;
        ApplyLanguage(nullptr);
        CurrentLocale() = 1049;
        ApplyLanguage(nullptr);
        RegisterLanguageTexts(QStringLiteral("test"), [] { });
        QCOMPARE(applied, (QStringList {QStringLiteral("Sale"), QStringLiteral("Продажа")}));
    }

private:
    static QString standardYes()
    {
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes);
        return box.button(QMessageBox::Yes)->text().remove(u'&');
    }

    std::function<bool()> login(qint64 id)
    {
        return [this, id] {
            m_db.LoginAs(id);
            return true;
        };
    }

    QString settingsFile() const { return m_db.Folder() + QStringLiteral("Settings.ini"); }
    QString bundle(int locale) const { return m_db.Folder() + QString::number(locale) + QStringLiteral(".bin"); }

    TTrayHintNotifier catchBalloons()
    {
        return SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon icon, int) {
            if (icon == TBalloonIcon::Error)
                m_balloons << title + u'|' + text;
        });
    }

    // The committed name of the administration folder, as another session sees it.
    QString treeName()
    {
        m_db.session->Rollback();
        return m_db.Rows(QStringLiteral("select name from tree where tree_id = -6100"));
    }

    TAdminTestDb m_db;
    TDMSession *m_second = nullptr;
    QStringList m_balloons;
};

QTEST_MAIN(ShellLanguageTest)
#include "test_shell_language.moc"
