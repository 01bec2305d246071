// The scheduler window and its dialog on the demo database: the kinds of the side bar, running
// chosen procedures, the choose buttons, the dialog per user, the test mail to a local SMTP sink
// and the scheduler restarted on closing (screenshots in the build folder).
#include "admin_test_db.h"
#include "shell_test_folder.h"

#include <shell/form_zelmar_update.h>
#include <shell/main_form.h>
#include <shell/shell_timers.h>
#include <shell/task_tree.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <flow/exchange/flow_mail_export.h>
#include <flow/flow_factory.h>
#include <flow/scheduled/flow_pd_update.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <testing/fake_smtp.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

namespace {


} // namespace

// Drives a real main window and its scheduler form over one demo database that stays open for the
// whole run. init() rewrites zelmar_update to the same four rows before each test, and open() then
// connects as a given user and returns the form. Work is observed in three ways: m_runs collects
// the urls passed to the registered routine, m_infos collects information messages, and SQL
// queries read what was stored. Modal dialogs are answered by callbacks that must be armed before
// the action that opens them.
class FormZelmarUpdateTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The database has to open first, because the bundle folder and the second session are both
    // taken from it.
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        QVERIFY(UseProgramBundle(m_db.Folder()));
        ZelmarBin().Clear();
        ZelmarBin().LoadFromFile(m_db.Folder() + QStringLiteral("zelmar.bin"));
        SetSecondSession(m_db.session);
        // The earlier handler is kept because this one captures the test object; cleanupTestCase()
        // puts it back.
        m_oldInfo = SetShowInfoHandler([this](const QString &text) { m_infos << text; });
        // All four rows name this routine, so the url is what tells their runs apart. It is
        // recorded before the "fail" check, so a failing run also appears in m_runs.
        TFlowUpdateFactory::Instance()->RegisterProc(QStringLiteral("TestUpdateRun"),
            [this](const QString &url, const QString &, const QString &, TObjectID, TObjectID, int) {
                m_runs << url;
                if (url == QStringLiteral("fail"))
                    throw EFWError(QStringLiteral("Ошибка процедуры"));
                return 1;
            },
            QStringLiteral("Проверочная процедура"), nullptr, QStringLiteral("$Revision:2.5$"));
    }

    // The handler and the second session are withdrawn before the database they refer to closes.
    void cleanupTestCase()
    {
        SetShowInfoHandler(m_oldInfo);
        SetSecondSession(nullptr);
        m_db.Close();
    }

    void init()
    {
        m_runs.clear();
        m_infos.clear();
        m_db.Exec(QStringLiteral("delete from zelmar_update"));
        // The side bar tests rest on the third value: type_proc 1 gives rows 2 and 4, type_proc 2
        // gives row 3. The second value goes to ftype and does not match that split. Sort order
        // equals the id, so source row 0 is id 1 and source row 3 is id 4.
        const struct
        {
            int id, kind, typeProc;
            const char *url;
        } rows[] = {{1, 0, 0, "one"}, {2, 1, 1, "two"}, {3, 1, 2, "three"}, {4, 0, 1, "four"}};
        for (const auto &r : rows) {
            // The id fills %1 in three places: the key, the Russian name and the sort index. Row 3
            // becomes (3, 'TestUpdateRun', 'Процедура 3', 1, 2, 5, 3, 0, 'three'). date_done is
            // left out, so a value found there later comes from a run.
            m_db.Exec(QStringLiteral("insert into zelmar_update (zelmar_update_id, name, name_rus, ftype, type_proc, "
                                     "minutes, sort_index, in_main_form, url) values (%1, 'TestUpdateRun', "
                                     "'Процедура %1', %2, %3, 5, %1, 0, '%4')")
                          .arg(r.id)
                          .arg(r.kind)
                          .arg(r.typeProc)
                          .arg(QLatin1String(r.url)));
        }
        m_db.session->Commit();
    }

    // "Прочие" lists every procedure; "Исходящие" and "Входящие" those of their kind.
    void sideBarChoosesTheKind()
    {
        TMainForm main;
        TFormZelmarUpdate *form = open(main, -3);
        QVERIFY(form);
        QCOMPARE(form->lbMessage()->text(), QStringLiteral("Прочие"));
        QCOMPARE(shownIds(form), QStringLiteral("1 2 3 4"));
        const struct
        {
            const char *item;
            const char *ids;
        } cases[] = {{"Исходящие", "2 4"}, {"Входящие", "3"}, {"Прочие", "1 2 3 4"}};
        for (const auto &c : cases) {
            // Exactly one match is required before first() is used, and it also proves that the
            // caption is not duplicated in the bar.
            const QList<QListWidgetItem *> found
                = form->SideBar()->findItems(QString::fromUtf8(c.item), Qt::MatchExactly);
            QCOMPARE(found.size(), 1);
            // visualItemRect() is in viewport coordinates, so the click goes to the viewport and
            // not to the list widget itself.
            QTest::mouseClick(form->SideBar()->viewport(), Qt::LeftButton, {},
                form->SideBar()->visualItemRect(found.first()).center());
            QCOMPARE(form->lbMessage()->text(), QString::fromUtf8(c.item));
            QCOMPARE(shownIds(form), QString::fromLatin1(c.ids));
        }
        // the name column offers the registered routines
        TbrxDBGrid *grid = form->DBGrid();
        QVERIFY(grid->column(grid->columnByField(QStringLiteral("Name")))
                    .editor.items.contains(QStringLiteral("TestUpdateRun")));
        QCOMPARE(grid->column(grid->columnByField(QStringLiteral("TypeObject.Name"))).editor.items.size(), 5);
        main.resize(1200, 500);
        saveScreenshot(&main, QStringLiteral("shell_zelmar_update"));
    }

    // "Выполнить" runs the selected rows in selection order, or the current one; a failing one
    // leaves those already run done.
    void executeRunsTheChosenRows()
    {
        TMainForm main;
        TFormZelmarUpdate *form = open(main, -3);
        QVERIFY(form);
        TbrxDBGrid *grid = form->DBGrid();
        // Source rows count from zero, so row 1 is id 2 with the url "two". Nothing is selected,
        // so the button falls back to the current row.
        grid->setCurrentSourceRow(1);
        QTest::mouseClick(form->bExecute(), Qt::LeftButton);
        QCOMPARE(m_runs, QStringList {QStringLiteral("two")});
        QCOMPARE(form->lbMessage()->text(), QStringLiteral("Выполнено"));
        QVERIFY(!m_db.Rows(QStringLiteral("select date_done from zelmar_update where zelmar_update_id = 2")).isEmpty());

        form->SetMultiSelect(true);
        grid->clearSelection();
        // Selected against the display order on purpose: running in grid order would give "one",
        // "four" and fail the comparison below.
        grid->selectSourceRows({3, 0});
        m_runs.clear();
        form->aExecuteScript()->trigger();
        QCOMPARE(m_runs, (QStringList {QStringLiteral("four"), QStringLiteral("one")}));

        // The url is changed behind the form's back, so RefreshExecute() is needed before the
        // grid's rows carry "fail". Id 3 is source row 2.
        m_db.Exec(QStringLiteral("update zelmar_update set url = 'fail' where zelmar_update_id = 3"));
        m_db.session->Commit();
        form->RefreshExecute(true);
        grid->clearSelection();
        grid->selectSourceRows({0, 2});
        m_runs.clear();
        QStringList shown;
        // The error text is caught here instead of being shown. The lambda refers to a local list,
        // so the old handler returns before the checks, as a failed check leaves the function at
        // once.
        const TShowMessageHandler old = SetShowMessageHandler([&shown](const QString &text) { shown << text; });
        form->aExecuteScript()->trigger();
        SetShowMessageHandler(old);
        QCOMPARE(m_runs, (QStringList {QStringLiteral("one"), QStringLiteral("fail")}));
        QVERIFY2(shown.join(u' ').contains(QStringLiteral("Ошибка процедуры")), qPrintable(shown.join(u' ')));
        QVERIFY(!m_db.Rows(QStringLiteral("select date_done from zelmar_update where zelmar_update_id = 1")).isEmpty());
    }

    // The grid's buttons: a folder with exactly one trailing "/", the users by name, the next
    // procedure by id from the scheduler itself.
    void gridButtonsStoreTheChoice()
    {
        QCOMPARE(ZelmarUpdateFolderPath(QStringLiteral("/data/in")), QStringLiteral("/data/in/"));
        QCOMPARE(ZelmarUpdateFolderPath(QStringLiteral("/data/in//")), QStringLiteral("/data/in/"));
        // A trailing backslash counts as a separator and is replaced, while the inner one stays.
        // An empty path stays empty and does not turn into "/".
        QCOMPARE(ZelmarUpdateFolderPath(QStringLiteral("C:\\in\\")), QStringLiteral("C:\\in/"));
        QCOMPARE(ZelmarUpdateFolderPath(QString()), QString());

        TMainForm main;
        TFormZelmarUpdate *form = open(main, -3);
        QVERIFY(form);
        const auto oldFolder = ZelmarUpdateFolderChooser();
        QString offered;
        // The doubled slash in the answer shows that the button normalises the folder: the row is
        // expected to hold "/var/zelmar/in/".
        ZelmarUpdateFolderChooser() = [&offered](QWidget *, const QString &current) {
            offered = current;
            return QStringLiteral("/var/zelmar/in//");
        };
        QList<int> books;
        // Stands in for the selection window: it notes which book was asked for, then answers with
        // a user name for 6060 and procedure id 3 for anything else. Returning true accepts the
        // value.
        const TSelectFromNsiHandler oldChooser
            = SetSelectFromNsiHandler([&books](const TNsiChoice &choice, QVariant &value) {
                  books << choice.NodeNum;
                  value = choice.NodeNum == 6060 ? QVariant(QStringLiteral("KASSIR")) : QVariant(QStringLiteral("3"));
                  return true;
              });
        form->DBGrid()->setCurrentSourceRow(0);
        form->DBGridPathButtonClick();
        form->DBGridUserButtonClick();
        form->DBGridUserMessageButtonClick();
        form->DBGridNextProcButtonClick();
        // The buttons change the current record only; Post() and Commit() come before the SQL
        // query that reads the row back.
        form->Dataset()->Post();
        m_db.session->Commit();
        // Both choosers are process-wide, so they are restored before the first check that could
        // end the test early.
        ZelmarUpdateFolderChooser() = oldFolder;
        SetSelectFromNsiHandler(oldChooser);
        // The folder button opens no book, so three entries are expected for four clicks: two for
        // users and one for the next procedure.
        QCOMPARE(books, (QList<int> {6060, 6060, 6112}));
        QCOMPARE(m_db.Rows(QStringLiteral("select path, fuser, user_message, next_proc_id from zelmar_update "
                                          "where zelmar_update_id = 1")),
            QStringLiteral("/var/zelmar/in/:KASSIR:KASSIR:3"));
    }

    // The administrator sees the start parameters (725 pixels); a user without the right on the
    // node gets the dialog 360 pixels wide without them.
    void dialogFollowsTheRight()
    {
        for (const qint64 user : {qint64(-3), qint64(-11)}) {
            TMainForm main;
            TFormZelmarUpdate *form = open(main, user);
            QVERIFY(form);
            form->DBGrid()->setCurrentSourceRow(1);
            // Filled while the dialog is alive and compared after it has closed. If the dialog
            // never appears, the zero width and empty texts fail the checks.
            int width = 0;
            bool start = false;
            QString name;
            QString path;
            // Armed before the action is triggered, because trigger() does not return until the
            // modal dialog is closed.
            answerModal([&](QWidget *modal) {
                auto *dlg = qobject_cast<TFormZelmarUpdateDlg *>(modal);
                if (!dlg)
                    return;
                width = dlg->width();
                start = dlg->gbStart->isVisible();
                name = dlg->edName->currentText();
                // "Адрес" takes the chosen file as it is
                const auto oldFile = ZelmarUpdateFileChooser();
                // Unlike the folder button of the grid, this path must arrive without an added
                // slash.
                ZelmarUpdateFileChooser() = [](QWidget *, const QString &) { return QStringLiteral("/srv/in/a.xml"); };
                dlg->edPathButtonClick();
                ZelmarUpdateFileChooser() = oldFile;
                path = dlg->edPath->text();
                saveScreenshot(dlg, user == -3 ? QStringLiteral("shell_zelmar_update_dlg")
                                               : QStringLiteral("shell_zelmar_update_dlg_user"));
                dlg->pages->setCurrentIndex(1);
                if (user == -3)
                    saveScreenshot(dlg, QStringLiteral("shell_zelmar_update_dlg_mail"));
                // the changed row is not kept
                answerModal([](QWidget *question) {
                    if (auto *box = qobject_cast<QMessageBox *>(question))
                        box->button(QMessageBox::No)->click();
                });
                // The path was changed, so cancelling raises a question; its answer has to be
                // armed before this click.
                dlg->btnCancel()->click();
            });
            form->Action(QStringLiteral("aEdit"))->trigger();
            QCOMPARE(name, QStringLiteral("TestUpdateRun"));
            QCOMPARE(path, QStringLiteral("/srv/in/a.xml"));
            QCOMPARE(width, user == -3 ? 725 : 360);
            QCOMPARE(start, user == -3);
        }
    }

    // The test mail goes through the procedure's mailing setting to the sink.
    void testMailReachesTheSink()
    {
        zelmar::testing::FakeSmtpServer smtp;
        // The setting is saved first so that its id can be written into procedure 2; the commit
        // then covers both. Host and port point at the sink, which supplies its own port number.
        TpdFlowMailExport mail(m_db.session);
        mail.SetAddress(QStringLiteral("admin@zelmar.test"));
        mail.SetSmtpHost(QStringLiteral("127.0.0.1"));
        mail.SetSmtpPort(smtp.port());
        mail.SetFromMail(QStringLiteral("robot@zelmar.test"));
        mail.SetSubject(QStringLiteral("Планировщик"));
        mail.SetTimeOut(10);
        mail.Save();
        m_db.Exec(QStringLiteral("update zelmar_update set mail_export_id = %1 where zelmar_update_id = 2")
                      .arg(IDToStr(mail.GetID())));
        m_db.session->Commit();

        TMainForm main;
        TFormZelmarUpdate *form = open(main, -3);
        QVERIFY(form);
        form->DBGrid()->setCurrentSourceRow(1);
        QString address;
        answerModal([&](QWidget *modal) {
            auto *dlg = qobject_cast<TFormZelmarUpdateDlg *>(modal);
            if (!dlg)
                return;
            address = dlg->edFlowMailExpAddress->text();
            // The page holding the button is brought to the front first, since a simulated click
            // needs a visible widget. Nothing is edited here, so no answer to a save question is
            // armed before cancelling.
            dlg->pages->setCurrentIndex(1);
            QTest::mouseClick(dlg->btSendTestMail, Qt::LeftButton);
            dlg->btnCancel()->click();
        });
        form->Action(QStringLiteral("aEdit"))->trigger();
        QCOMPARE(address, QStringLiteral("admin@zelmar.test"));
        // init() emptied the list, so this also proves that the success message came exactly once.
        QCOMPARE(m_infos, QStringList {QStringLiteral("Успешно отправлено")});
        const QString transcript = QString::fromStdString(smtp.transcript());
        QCOMPARE(smtp.messages(), 1);
        QVERIFY(transcript.contains(QLatin1String("RCPT TO:<admin@zelmar.test>")));
        const QString text = zelmar::testing::MailTextPart(transcript);
        // Only the beginning is compared, because the time that follows differs from run to run.
        // "Процедура 2" is the Russian name given to the row in init().
        QVERIFY2(text.startsWith(QStringLiteral("\r\nТестовое письмо\r\nПроцедура 2\r\nВремя: ")), qPrintable(text));
    }

    // Closing the window loads the user's procedures again and switches the scheduler on.
    void closingRestartsTheScheduler()
    {
        TMainForm main;
        TFormZelmarUpdate *form = open(main, -3);
        QVERIFY(form);
        // Timer and list are both reset first, so the state checked after closing can only come
        // from the closing itself.
        main.Timers()->StopTimerProcs();
        main.Timers()->Scheduler()->SetList(nullptr);
        QVERIFY(!main.Timers()->TimerProc()->isActive());
        form->MdiSubWindow()->close();
        // Lets work queued by the close run before the timer is examined.
        QCoreApplication::processEvents();
        QVERIFY(main.Timers()->TimerProc()->isActive());
        // The list was set to null above, so it is checked before Count() is called on it. All
        // four rows from init() are expected.
        QVERIFY(main.Timers()->Scheduler()->List());
        QCOMPARE(main.Timers()->Scheduler()->List()->Count(), 4);
    }

private:
    // Connects as the user, shows the main window and opens the scheduler node in it. Returns null
    // if connecting fails, the window is not exposed or another kind of form opens, so callers
    // check the result before using it.
    TFormZelmarUpdate *open(TMainForm &main, qint64 user)
    {
        if (!main.DoConnect(
                [this, user] {
                    m_db.LoginAs(user);
                    return true;
                },
                nullptr))
            return nullptr;
        main.resize(1100, 600);
        main.show();
        if (!QTest::qWaitForWindowExposed(&main))
            return nullptr;
        TpdTree *node = FindTreeNodeByNum(6112, QString());
        if (!node) {
            // a user who does not see the node opens it as the administrator's tree holds it
            node = new TpdTree(m_db.session);
            node->Load(TObjectID::fromInt(-6112));
        }
        // Messages raised while opening are collected and written to the test log, where they help
        // explain a null result. The handler is restored before the local list goes out of scope.
        QStringList shown;
        const TShowMessageHandler old = SetShowMessageHandler([&shown](const QString &text) { shown << text; });
        auto *form = qobject_cast<TFormZelmarUpdate *>(OpenTreeForm(&main, node));
        QCoreApplication::processEvents();
        SetShowMessageHandler(old);
        if (!shown.isEmpty())
            qWarning("%s", qPrintable(shown.join(u'|')));
        return form;
    }

    // Gives the ids in the grid as one text, independent of the display order. The sort is by
    // text, which suits the one-digit ids used here; an id of 10 would come before 2.
    QString shownIds(TFormZelmarUpdate *form)
    {
        QStringList ids;
        TPDListDataset *ds = form->Dataset();
        for (int r = 0; r < form->RowCount(); ++r)
            ids << IDToStr(qobject_cast<TPDObject *>(ds->data(ds->index(r, 0), TPDListDataset::ObjectRole).value<QObject *>())->GetID());
        ids.sort();
        return ids.join(u' ');
    }

    TAdminTestDb m_db;
    // Urls in the order the routine was called; tests that run procedures more than once clear it
    // between steps.
    QStringList m_runs;
    QStringList m_infos;
    TShowInfoHandler m_oldInfo;
};

// Q_OBJECT is used in a .cpp file, so the generated moc code has to be included after the class
// definition.
QTEST_MAIN(FormZelmarUpdateTest)
#include "test_form_zelmar_update.moc"
