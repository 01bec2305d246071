// The language switch on the demo database: the stored locale, the captions and message texts
// of the language, and the language bundle's SQL entries on a second session (screenshot in
// the build folder).
#include "admin_test_db.h"
#include "shell_test_folder.h"

#include <shell/main_bars.h>
#include <shell/main_form.h>
#include <shell/shell_language.h>
#include <shell/task_tree.h>
#include <shell/zelmar_start_menus.h>

#include <core/base/fw_folders.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <forms/base/form_base.h>
#include <forms/grid/data_grid.h>
#include <forms/base/localization_res.h>
#include <testing/widget_test.h>

#include <QAbstractButton>
#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using zelmar::testing::saveScreenshot;

// Drives the language switch through a real main window, on one demo database that the slots
// share. initTestCase opens that database and a second session on it; init puts the settings file,
// the two bundles, the locale and the localizer back to a Russian start before each slot. What
// init does not cover, a slot undoes itself: the copied LangResource.ini, the committed name in
// the tree table, the tray notifier and a registered text step.
class ShellLanguageTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, in dependent steps: the folder comes from the opened database, the bundle is
    // loaded from that folder, and the second session needs the folder's database path and keys. A
    // failed QVERIFY returns from the function, so later steps do not run on a half-made start.
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        QVERIFY(UseProgramBundle(m_db.Folder()));
        ZelmarBin().Clear();
        ZelmarBin().LoadFromFile(m_db.Folder() + QStringLiteral("zelmar.bin"));
        // Folder() ends in a separator, since file names are appended to it directly; chopped(1)
        // drops that character, so "/tmp/t/" is handed over as "/tmp/t".
        SetProgramFolder(m_db.Folder().chopped(1));
        const QString folder = m_db.Folder();
        // A separate session on the same demo database: the bundle's SQL runs here while
        // treeName() reads through m_db.session, so the checks see what was committed and not
        // merely executed.
        m_second = TZelmarInit::OpenSession(TZelmarInit::DemoDatabasePath(folder), TZelmarInit::ReadKeys(folder));
        QVERIFY(m_second);
        SetSecondSession(m_second);
    }

    void cleanupTestCase()
    {
        // The global pointer is cleared first, so that it does not refer to a released session;
        // the database closes last because this session was opened on it.
        SetSecondSession(nullptr);
        TZelmarInit::ReleaseSession(m_second);
        m_db.Close();
    }

    // Locale and localizer are process-wide and outlive a slot, also one that failed halfway, so
    // they are set back by hand. QFile::remove answers false for a file that was not there, which
    // does not matter here.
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
        // SetLocale changes and stores the locale; ApplyLanguage puts the texts of the current
        // locale on the window and can also be called by itself, as further down. Here 1033 is
        // English and 1049 Russian.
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
        // This second pass under the same locale walks a menu that now holds a caption given at
        // run time, which has to come through unchanged.
        ApplyLanguage(&main);
        QCOMPARE(report->text(), QStringLiteral("Справочник"));
        QVERIFY(main.DoConnect(login(-3), nullptr));
        QCOMPARE(main.menuBar()->actions().at(0)->text(), QStringLiteral("File"));
        // the toggle of a bar still works by its designed caption
        bars->SetBarShown(QStringLiteral("Фильтр"), true);
        // isHidden() tells whether the bar itself was hidden; isVisible() would also depend on its
        // parents being on screen.
        QVERIFY(!bars->Bar(QStringLiteral("Фильтр"))->isHidden());
        saveScreenshot(&main, QStringLiteral("shell_language_english"));

        // Going back on the same window shows that the designed Russian captions were not lost
        // when English replaced them.
        SetLocale(&main, 1049, false);
        ApplyLanguage(&main);
        QCOMPARE(main.menuBar()->actions().at(0)->text(), QStringLiteral("Файл"));
        QCOMPARE(bars->Bar(QStringLiteral("Фильтр"))->windowTitle(), QStringLiteral("Фильтр"));
        QCOMPARE(ShellMessageTexts().CloseQuestion, QStringLiteral("Выйти из программы?"));
        QCOMPARE(FrameworkTexts().sMs_Question, QStringLiteral("Вопрос"));
        // Qt's own buttons follow the captions' language
        QCOMPARE(standardYes(), QStringLiteral("Да"));
    }

    // The table shipped beside the program names every resource text in Russian (a name it
    // lacked would show the built-in English text under Russian) and in English.
    void shippedTableNamesEveryText()
    {
        // A table of its own, so that loading it leaves the process-wide Localizer() and the later
        // slots alone.
        TcxLocalizer table;
        QVERIFY2(table.LoadFromFile(shippedTable()), qPrintable(shippedTable()));
        // The registry is process-wide and may already hold the product, so it is registered here
        // just when it is not there yet.
        if (!IsResourceStringProductRegistered(QLatin1String(CustomResourceStringsProduct)))
            RegisterCustomResourceStrings();
        const QStringList names = ResourceStringProductNames(QLatin1String(CustomResourceStringsProduct));
        // A floor for the count: with an empty list the loop below would find nothing wrong and
        // the slot would pass without testing.
        QVERIFY(names.size() > 400);
        // Ё and ё are listed apart because they lie outside the А-я range: U+0401 and U+0451
        // against U+0410 to U+044F.
        static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
        // texts that are the same in both languages
        const QStringList same {QStringLiteral("OK"), QStringLiteral("Show PD"), QStringLiteral("BRX Admin"),
            QStringLiteral("BSP"), QString()};
        // Names are collected instead of checked one by one, so that a failure reports the whole
        // set at once.
        QStringList missing, english;
        // Translation() answers for the table's Locale, hence the switch before each lookup. A
        // null result means no entry and goes to `missing`; a text without Cyrillic letters goes
        // to `english` unless `same` has it. An empty entry is not null and passes, because Qt
        // compares an empty string as equal to the QString() in `same`.
        for (const QString &name : names) {
            table.Locale = 1049;
            const QString russian = table.Translation(name);
            table.Locale = 1033;
            if (russian.isNull() || table.Translation(name).isNull())
                missing << name;
            else if (!russian.contains(cyrillic) && !same.contains(russian))
                english << name + u'=' + russian;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("without an entry: ") + missing.join(u", ")));
        QVERIFY2(english.isEmpty(), qPrintable(QStringLiteral("not Russian: ") + english.join(u", ")));
        // The loop leaves the table at 1033, so Russian has to be chosen again.
        table.Locale = 1049;
        QVERIFY(table.Translation(QStringLiteral("sScsTicketOrDest")).isEmpty());
        // The leading blank is part of the text: a reader of the table that trimmed its values
        // would fail here.
        QCOMPARE(table.Translation(QStringLiteral("sfmEditCaption")), QStringLiteral(" [изменение]"));
    }

    // With the shipped table "Настройки" offers "Язык"; under Russian no caption of the main
    // window or of a list window differs from those without the table, English changes them and
    // Russian brings them back.
    void shippedTableKeepsTheRussianCaptions()
    {
        TMainForm main;
        main.resize(1100, 600);
        QVERIFY(main.DoConnect(login(-3), nullptr));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // LangResource.ini is not in the folder yet, so the start step answers false and adds no
        // language menu.
        QVERIFY(!StartLanguage(&main));
        QVERIFY(!main.findChild<QMenu *>(QStringLiteral("mnLanguage")));
        // Both baselines must be taken before the table is copied in; the later Russian checks
        // compare against them.
        const QStringList mainBefore = mainCaptions(main);
        const QStringList listBefore = listCaptions(main);
        // Makes sure that a list window was really opened: listCaptions() answers a missing node
        // or window with a one-line note, and two equal notes would otherwise pass as equal
        // captions.
        QVERIFY2(listBefore.contains(QStringLiteral("aEdit=Редактировать|Редактировать")), qPrintable(listBefore.join(u'\n')));

        // QFile::copy does not overwrite, so the target must not exist yet; the removal at the end
        // of the slot keeps that so for a later user of the folder.
        QVERIFY(QFile::copy(shippedTable(), m_db.Folder() + QStringLiteral("LangResource.ini")));
        QVERIFY(StartLanguage(&main));
        QMenu *language = main.findChild<QMenu *>(QStringLiteral("mnLanguage"));
        QVERIFY(language);
        QCOMPARE(language->title(), QStringLiteral("Язык"));
        QVERIFY(main.findChild<QAction *>(QStringLiteral("actRussian"))->isChecked());
        saveScreenshot(&main, QStringLiteral("shell_language_table_russian"));
        QVERIFY2(captionsDiffer(mainCaptions(main), mainBefore).isEmpty(), qPrintable(captionsDiffer(mainCaptions(main), mainBefore)));
        QCOMPARE(listCaptions(main), listBefore);
        QCOMPARE(FrameworkTexts().sMs_Save_Changes_Question, QStringLiteral("Сохранить изменения?"));
        QCOMPARE(LockTexts().Locked, QStringLiteral("Запись заблокирована другим пользователем"));

        // Triggers the menu's own action, so the whole path from the menu item to the captions is
        // tested and not just the functions behind it.
        main.findChild<QAction *>(QStringLiteral("actEnglish"))->trigger();
        QCOMPARE(main.menuBar()->actions().at(0)->text(), QStringLiteral("File"));
        QCOMPARE(language->title(), QStringLiteral("Language"));
        QCOMPARE(main.findChild<QAction *>(QStringLiteral("actRussian"))->text(), QStringLiteral("Russian"));
        // The list is opened anew here, so these are the texts a window gets when it is created
        // under English.
        const QStringList listEnglish = listCaptions(main);
        QVERIFY2(listEnglish.contains(QStringLiteral("aEdit=Edit|Edit current record")), qPrintable(listEnglish.join(u'\n')));
        QVERIFY(listEnglish.contains(QStringLiteral("brxCopy=Copy|Copy current record to new")));
        QCOMPARE(FrameworkTexts().sMs_Save_Changes_Question, QStringLiteral("Save changes?"));
        saveScreenshot(&main, QStringLiteral("shell_language_table_english"));

        main.findChild<QAction *>(QStringLiteral("actRussian"))->trigger();
        QVERIFY2(captionsDiffer(mainCaptions(main), mainBefore).isEmpty(), qPrintable(captionsDiffer(mainCaptions(main), mainBefore)));
        QCOMPARE(listCaptions(main), listBefore);
        QCOMPARE(FrameworkTexts().sMs_Save_Changes_Question, QStringLiteral("Сохранить изменения?"));
        // init() removes neither the table file nor the entries read from it, nor the framework
        // texts taken from them; left behind, they would change the captions seen by the slots
        // that follow.
        QFile::remove(m_db.Folder() + QStringLiteral("LangResource.ini"));
        Localizer().Clear();
        ResetFrameworkTexts();
    }

    // Qt's translation: Russian unless the captions are English, for the standard boxes too.
    void qtTranslationFollowsTheLocale()
    {
        // English stands between two Russian cases, so the translation is both taken out and put
        // back; locale 0 counts as Russian.
        const struct
        {
            int locale;
            bool russian;
            const char *yes;
            const char *cancel;
        } cases[] = {{1049, true, "Да", "Отмена"}, {1033, false, "Yes", "Cancel"}, {0, true, "Да", "Отмена"}};
        // The box is built inside the loop, after the switch, so its buttons take their texts from
        // the translation just installed. The ampersand removed from them is Qt's shortcut mark.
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
        // The statement names a table that does not exist, so running this bundle would raise an
        // error balloon; an empty m_balloons therefore proves that it was not run.
        WriteZelmarBinFile(bundle(1049), {{QStringLiteral("TREE.SQL"), "Result = \"update nothing_here set x = 1\";"}});
        SetLocale(&main, 1049, false);
        // Put back before the checks, since a failed QVERIFY leaves the slot at once and the
        // notifier that captures this object would stay installed.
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
        // README.TXT carries a statement that would fail. No balloon together with the new name
        // shows that the ".SQL" entry ran and the other was passed over.
        WriteZelmarBinFile(bundle(1033),
            {{QStringLiteral("TREE.SQL"),
                 "Result = \"update tree set name = 'Administration' where tree_id = -6100\";"},
                {QStringLiteral("README.TXT"), "Result = \"update nothing_here set x = 1\";"}});
        // Kept for comparing addresses only: once the tree is rebuilt the old item may be gone, so
        // it must not be dereferenced.
        QTreeWidgetItem *before = main.TaskTree()->topLevelItem(0);
        SetLocale(&main, 1033, false);
        QVERIFY2(m_balloons.isEmpty(), qPrintable(m_balloons.join(u' ')));
        QCOMPARE(treeName(), QStringLiteral("Administration"));
        QVERIFY(main.TaskTree()->topLevelItem(0) != before);

        // A.SQL succeeds and B.SQL fails after it. The name must still read "Administration"
        // below, so the update of A.SQL has to be undone along with the failure.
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
        // The first bundle's name was committed to the database the slots share, and init() does
        // not touch it, so the Russian name is written and committed here.
        m_db.Exec(QStringLiteral("update tree set name = 'Администрирование' where tree_id = -6100"));
        m_db.session->Commit();
    }

    // Other modules register their text sets; a name registered again replaces its step.
    void registeredTextSetsFollow()
    {
        QStringList applied;
        RegisterLanguageTexts(QStringLiteral("test"), [&applied] { applied << QStringLiteral("first"); });
        // Registered under the same name; if the earlier step were still there, "first" would turn
        // up in the list.
        RegisterLanguageTexts(QStringLiteral("test"), [&applied] { applied << ShellResourceText(QStringLiteral("Sale"), QStringLiteral("Продажа")); });
        CurrentLocale() = 1033;
        // With no window given, the registered text steps still run. ShellResourceText takes the
        // English and the Russian text and picks by CurrentLocale(): "Sale" under 1033, "Продажа"
        // under 1049.
        ApplyLanguage(nullptr);
        CurrentLocale() = 1049;
        ApplyLanguage(nullptr);
        // The registry outlives this slot while the step refers to the local list, so an empty
        // step replaces it before the list goes away, and before a check that could return early.
        RegisterLanguageTexts(QStringLiteral("test"), [] { });
        QCOMPARE(applied, (QStringList {QStringLiteral("Sale"), QStringLiteral("Продажа")}));
    }

private:
    static QString shippedTable() { return QStringLiteral(ZELMAR_LANG_TABLE); }

    // The captions one list has and the other lacks ("+" new, "-" gone).
    static QString captionsDiffer(const QStringList &now, const QStringList &before)
    {
        // Compares membership, not order or repeats: now {a, b} against before {a, c} gives "+b,
        // -c", and an empty result means no difference.
        QStringList differ;
        for (const QString &c : now)
            if (!before.contains(c))
                differ << QStringLiteral("+") + c;
        for (const QString &c : before)
            if (!now.contains(c))
                differ << QStringLiteral("-") + c;
        return differ.join(u", ");
    }

    // The captions of the main window's menus and bars, the language menu aside.
    static QStringList mainCaptions(TMainForm &main)
    {
        QStringList out;
        for (QAction *a : main.findChildren<QAction *>()) {
            // The language menu exists only once the table is there, so its items, and below the
            // item that opens it, would show up as differences that are no change of caption.
            if (a->isSeparator() || (a->parent() && a->parent()->objectName() == QStringLiteral("mnLanguage")))
                continue;
            if (a->menu() && a->menu()->objectName() == QStringLiteral("mnLanguage"))
                continue;
            out << a->objectName() + u'=' + a->text();
        }
        // the count of live objects is a value, not a caption
        for (QLabel *label : main.statusBar()->findChildren<QLabel *>())
            if (label->objectName() != QStringLiteral("ObjectsCount"))
                out << label->objectName() + u'=' + label->text();
        // Sorted, so that the result does not depend on the order in which the objects were
        // created.
        out.sort();
        return out;
    }

    // The captions, hints and columns of the airports' list, opened anew.
    QStringList listCaptions(TMainForm &main)
    {
        TpdTree *node = nullptr;
        // Stops at the first node whose ID reads 6029 once the minus sign is dropped, so -6029
        // matches as well.
        for (QTreeWidgetItemIterator it(main.TaskTree()); *it && !node; ++it) {
            TpdTree *n = main.TaskTree()->NodeOf(*it);
            if (n && IDToStr(n->GetID()).remove(u'-') == QStringLiteral("6029"))
                node = n;
        }
        // QVERIFY cannot be used in a function that returns a value, so the failure travels as
        // text: the nodes that do exist, which the caller's check then prints.
        if (!node) {
            QStringList ids;
            for (QTreeWidgetItemIterator it(main.TaskTree()); *it; ++it)
                if (TpdTree *n = main.TaskTree()->NodeOf(*it))
                    ids << IDToStr(n->GetID()) + u':' + (*it)->text(0) + u':' + n->Form();
            return {QStringLiteral("no node 6029 ") + ids.join(u", ")};
        }
        TFormBase *form = OpenTreeForm(&main, node);
        if (!form)
            return {QStringLiteral("no window")};
        // Lets the work queued while the window opened finish before its captions are read.
        QCoreApplication::processEvents();
        QStringList out {form->windowTitle()};
        for (QAction *a : form->findChildren<QAction *>()) {
            if (!a->objectName().isEmpty())
                out << a->objectName() + u'=' + a->text() + u'|' + a->toolTip();
        }
        for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
            if (!b->objectName().isEmpty())
                out << b->objectName() + u'=' + b->text() + u'|' + b->toolTip();
        }
        // Columns are told apart by their position, so a moved column shows as a change too.
        for (DataGrid *grid : form->findChildren<DataGrid *>()) {
            for (int c = 0; c < grid->columnCount(); ++c)
                out << QStringLiteral("column ") + QString::number(c) + u'=' + grid->column(c).caption;
        }
        // subWindowList() returns a list of its own, so deleting a window inside the loop is
        // allowed. The delete does not wait for the event loop, so the next call opens a new
        // window; the form must not be used after it.
        for (QMdiSubWindow *sub : main.Area()->subWindowList()) {
            if (sub->widget() == form) {
                sub->close();
                delete sub;
            }
        }
        QCoreApplication::processEvents();
        out.sort();
        return out;
    }

    // Builds a real message box without showing it, since its "Yes" comes from Qt's translation
    // and not from the shell's own texts.
    static QString standardYes()
    {
        QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes);
        return box.button(QMessageBox::Yes)->text().remove(u'&');
    }

    // The callback DoConnect uses to log in. It captures this object and reports success without
    // looking at the outcome of LoginAs.
    std::function<bool()> login(qint64 id)
    {
        return [this, id] {
            m_db.LoginAs(id);
            return true;
        };
    }

    QString settingsFile() const { return m_db.Folder() + QStringLiteral("Settings.ini"); }
    // The bundle's file name is the locale number: bundle(1033) ends in "1033.bin".
    QString bundle(int locale) const { return m_db.Folder() + QString::number(locale) + QStringLiteral(".bin"); }

    // Records error balloons as "title|text" and ignores the other kinds. Returns the previous
    // notifier, which the caller must set again.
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
        // Rollback ends the session's transaction, so the select runs in a new one and sees what
        // the second session has committed since. Uncommitted work of m_db.session is lost by it.
        m_db.session->Rollback();
        return m_db.Rows(QStringLiteral("select name from tree where tree_id = -6100"));
    }

    TAdminTestDb m_db;
    // Released in cleanupTestCase; the global second-session pointer refers to the same object.
    TDMSession *m_second = nullptr;
    QStringList m_balloons;
};

QTEST_MAIN(ShellLanguageTest)
#include "test_shell_language.moc"
