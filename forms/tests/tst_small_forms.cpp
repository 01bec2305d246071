// The small framework forms driven through their widgets: the progress window behind the wait
// hooks, the import question with its five answers, the long-text window and the style window.
#include "forms_testing.h"

#include <forms/controls/brx_controls.h>
#include <forms/base/form_base.h>
#include <forms/base/form_base_choose.h>
#include <forms/base/form_base_message.h>
#include <forms/base/form_progress.h>
#include <forms/base/form_style_controller.h>

#include <core/base/fw_exceptions.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_constants.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QMainWindow>
#include <QTest>
#include <QToolButton>

using namespace zelmar::testing;

namespace {

// Counts hidden windows too, because topLevelWidgets lists top-level widgets whether shown or not.
// A second progress window, or an old one still waiting for deletion, therefore raises the count.
int progressWindowCount()
{
    int count = 0;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TFormProgress *>(w))
            ++count;
    return count;
}

} // namespace

// Qt Test runs init and cleanup around every test function and around every row of a _data table,
// so each case gets its own environment and freshly installed wait hooks. Tests of a modal
// question register their answer with answerModal before calling Execute, and record what they saw
// in locals that are checked once Execute has returned.
class TestSmallForms : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        // The hooks have to be installed for each test, since cleanup replaces them with empty
        // ones.
        InstallProgressWindow();
    }
    void cleanup()
    {
        // A failed check leaves the test function at once, possibly with shows still open. Shows
        // nest, so hiding is repeated until none is left.
        while (WaitFormShown())
            HideWaitForm();
        // The hooks and the selector live outside the test object. The selector set in
        // choiceFromTheBook captures that function's locals by reference, so it must not stay
        // installed after the function returns.
        WaitWindowHooks() = TWaitWindowHooks();
        BaseChooseSelector() = nullptr;
        env.reset();
    }

    void nestedShowsOnlyCount()
    {
        ShowWaitForm();
        ShowWaitForm();
        QVERIFY(ProgressWindow());
        QCOMPARE(progressWindowCount(), 1);
        QCOMPARE(ProgressWindow()->windowTitle(), QStringLiteral("Подождите идет выполнение операции"));
        // Two shows need two hides: this one takes the count from 2 to 1 and must leave the window
        // visible.
        HideWaitForm();
        QVERIFY(ProgressWindow() && ProgressWindow()->isVisible());
        HideWaitForm();
        // An object released with deleteLater lives until its DeferredDelete event is delivered.
        // No event loop runs between these lines, so the event is delivered by hand before the
        // window is expected to be gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!ProgressWindow());
        QCOMPARE(progressWindowCount(), 0);
    }

    void stepsFillTheWindowAndCancelRaisesAtTheNextStep()
    {
        ShowWaitForm();
        TFormProgress *window = ProgressWindow();
        QVERIFY(window);
        // the session's progress event: percent to the bar, text to the name, position to the count
        bool cancel = false;
        const auto event = ProgressWindowEvent();
        event(nullptr, QStringLiteral("Выгрузка справочника"), cancel, 40, 12);
        QCOMPARE(window->cxProgressBar()->value(), 40);
        QCOMPARE(window->cxLabelName()->text(), QStringLiteral("Выгрузка справочника"));
        QCOMPARE(window->cxLabelCount()->text(), QStringLiteral("12"));
        // Position 0 must empty the count label, which still shows 12 from the step before.
        ProgressWindowStep(70, QStringLiteral("Запись"), 0);
        QCOMPARE(window->cxLabelCount()->text(), QString());
        QVERIFY(!cancel);
        saveScreenshot(window, QStringLiteral("form_progress"));

        // The click alone only marks the window as cancelled. The exception comes from the next
        // step, inside the code doing the work.
        QTest::mouseClick(window->cxButtonCancel(), Qt::LeftButton);
        QVERIFY(window->Cancelled());
        QString text;
        // If nothing is thrown, text stays empty and the comparison below fails. An exception of
        // another type is not caught here and fails the test as well.
        try {
            event(nullptr, QStringLiteral("Запись"), cancel, 80, 13);
        } catch (const TIgnorExportException &e) {
            text = e.message();
        }
        QCOMPARE(text, QStringLiteral("Операция прервана пользователем"));
        // The caller's flag is set even though the call left by an exception, so it must be
        // written before the throw.
        QVERIFY(cancel);
        // Cancelling is not used up by the first exception: a direct step without the session
        // event raises it again.
        QCOMPARE(failureText([] { ProgressWindowStep(90, QString(), 1); }),
                 QStringLiteral("Операция прервана пользователем"));
    }

    // The digit in the button's name is also the expected answer. Button 2 has its own test,
    // choiceFromTheBook, because it opens a chooser. An empty button name stands for closing the
    // window, which answers -1.
    void choiceAnswers_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("choice");
        QTest::newRow("Пропустить") << "btnN0" << 0;
        QTest::newRow("Пропустить все") << "btnN1" << 1;
        QTest::newRow("Завести новый") << "btnN3" << 3;
        QTest::newRow("Отменить импорт") << "btnN4" << 4;
        QTest::newRow("close box") << QString() << -1;
    }
    void choiceAnswers()
    {
        QFETCH(QString, button);
        QFETCH(int, choice);
        // the progress window steps aside for the question and comes back after it
        ShowWaitForm();
        // Visibility has to be sampled while the question is open, since the progress window is
        // back by the time Execute returns. The false start value also makes the test fail if the
        // question never appears.
        bool progressHidden = false;
        answerModal([&](QWidget *w) {
            auto *form = qobject_cast<TFormBaseChoose *>(w);
            QVERIFY(form);
            progressHidden = !ProgressWindow()->isVisible();
            QCOMPARE(form->lbMessage()->text(), QStringLiteral("Не найден город Минск"));
            if (button.isEmpty())
                form->close();
            else
                QTest::mouseClick(form->findChild<QPushButton *>(button), Qt::LeftButton);
        });
        // Execute takes the id by reference. None of these answers picks a record, so 15 must come
        // back unchanged.
        TObjectID id = TObjectID::fromInt(15);
        QCOMPARE(TFormBaseChoose::Execute(&TFormBaseChoose::staticMetaObject, QStringLiteral("Не найден город Минск"),
                                          1001, id),
                 choice);
        QCOMPARE(id, TObjectID::fromInt(15));
        QVERIFY(progressHidden);
        QVERIFY(ProgressWindow()->isVisible());
    }

    // Only the first row picks a record: the answer is 2 and the id goes from 15 to 77. In the
    // other rows the window stays open after the click, is closed by hand, and gives -1 with the
    // id still 15.
    void choiceFromTheBook_data()
    {
        QTest::addColumn<int>("book");
        QTest::addColumn<int>("answer"); // what the chooser picks; 0: nothing
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("choice");
        QTest::addColumn<int>("id");
        QTest::newRow("chosen") << 1001 << 77 << QString() << 2 << 77;
        QTest::newRow("nothing chosen") << 1001 << 0 << QString() << -1 << 15;
        QTest::newRow("unknown book") << 999 << 77 << QStringLiteral("Недоступен справочник №999") << -1 << 15;
        QTest::newRow("no book") << 0 << 77 << QString() << -1 << 15;
    }
    void choiceFromTheBook()
    {
        QFETCH(int, book);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(int, choice);
        QFETCH(int, id);
        // Stays 0 unless the selector is called, which is how the rows without a usable book are
        // told apart.
        int askedNode = 0;
        QVariant askedValue;
        // Stands in for the chooser window. Returning false means nothing was picked, and value is
        // then left as it came.
        BaseChooseSelector() = [&](TpdTree *node, QVariant &value) {
            askedNode = node->Num();
            askedValue = value;
            if (answer == 0)
                return false;
            value = QVariant::fromValue(TObjectID::fromInt(answer));
            return true;
        };
        bool stayedOpen = false;
        answerModal([&](QWidget *w) {
            auto *form = qobject_cast<TFormBaseChoose *>(w);
            QVERIFY(form);
            QTest::mouseClick(form->btnN(2), Qt::LeftButton);
            // The click is handled synchronously, so visibility right after it tells whether the
            // answer was accepted. A window still open must be closed here, or Execute would go on
            // waiting.
            stayedOpen = form->isVisible();
            saveScreenshot(form, QStringLiteral("form_base_choose"));
            if (stayedOpen)
                form->close();
        });
        TObjectID recordId = TObjectID::fromInt(15);
        // A null meta object still opens TFormBaseChoose, as the cast in the answer checks.
        QCOMPARE(TFormBaseChoose::Execute(nullptr, QStringLiteral("Не найдена валюта"), book, recordId), choice);
        QCOMPARE(recordId, TObjectID::fromInt(id));
        QCOMPARE(stayedOpen, choice == -1);
        // Book 999 is reported to the user by number, while book 0 is refused silently.
        QCOMPARE(env->messages(), message.isEmpty() ? QStringList() : QStringList{message});
        if (book == 1001) {
            QCOMPARE(askedNode, 1001);
            // The chooser receives the caller's current id, 15, as its starting value.
            QCOMPARE(askedValue.value<TObjectID>(), TObjectID::fromInt(15));
        } else {
            QCOMPARE(askedNode, 0);
        }
    }

    void messageWindowSavesItsText()
    {
        const QString path = QDir(env->programFolder()).filePath(QStringLiteral("message.txt"));
        // The old content is longer than the new text, so a save that failed to truncate the file
        // would leave a visible tail.
        writeFile(path, QByteArray("старое содержимое, которое длиннее нового\n"));
        FileDialogs().save = [&](const QString &, const QString &, const QString &, const QString &) { return path; };
        // The static_cast below relies on the meta object passed here, which decides the class
        // that is created.
        std::unique_ptr<TFormBase> made(
            TFormBase::CreateWithKey(&TFormBaseMessage::staticMetaObject, env->mainWindow(), QString()));
        auto *form = static_cast<TFormBaseMessage *>(made.get());
        form->mText()->setPlainText(QStringLiteral("Строка 1\nСтрока 2"));
        form->show();
        QCOMPARE(form->windowTitle(), QStringLiteral("Сообщение"));
        QCOMPARE(form->btnSave()->toolTip(), QStringLiteral("Сохранить в файл"));
        QTest::mouseClick(form->btnSave(), Qt::LeftButton);
        // The edit holds two lines without a final line break; the saved file ends with one.
        QCOMPARE(QString::fromUtf8(readFile(path)), QStringLiteral("Строка 1\nСтрока 2\n"));
        saveScreenshot(form, QStringLiteral("form_base_message"));
        // no file chosen: nothing is written
        FileDialogs().save = [](const QString &, const QString &, const QString &, const QString &) {
            return QString();
        };
        // The text is changed first, so that an unwanted write would show up in the file.
        form->mText()->setPlainText(QStringLiteral("другое"));
        QTest::mouseClick(form->btnSave(), Qt::LeftButton);
        QCOMPARE(QString::fromUtf8(readFile(path)), QStringLiteral("Строка 1\nСтрока 2\n"));
        QTest::mouseClick(form->btnOk(), Qt::LeftButton);
        QCOMPARE(form->result(), int(TFormBase::mrOk));
        FileDialogs() = TFileDialogs();
        QVERIFY(env->messages().isEmpty());
    }

    // An accepted window stores the combo index as text, even -1, which reads back as the standard
    // style. A cancelled one stores no row, and the missing setting gives the standard style too.
    void styleWindowWritesTheSetting_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("kind");
        QTest::newRow("nothing chosen") << -1 << true << "-1" << int(TEditStyleController::scStandart);
        QTest::newRow("Градиент") << 2 << true << "2" << int(TEditStyleController::scGradient);
        QTest::newRow("Веб") << 4 << true << "4" << int(TEditStyleController::scWeb);
        QTest::newRow("cancelled") << 3 << false << QString() << int(TEditStyleController::scStandart);
    }
    void styleWindowWritesTheSetting()
    {
        QFETCH(int, index);
        QFETCH(bool, ok);
        QFETCH(QString, stored);
        QFETCH(int, kind);
        TFormStyleConroller form(env->mainWindow());
        form.show();
        QCOMPARE(form.cbStyleController()->currentIndex(), -1);
        QCOMPARE(form.cbStyleController()->count(), 5);
        form.cbStyleController()->setCurrentIndex(index);
        if (index == 2)
            saveScreenshot(&form, QStringLiteral("form_style_controller"));
        QTest::mouseClick(ok ? form.BitBtn1() : form.btnCancel(), Qt::LeftButton);
        QCOMPARE(form.result(), ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
        // the stored row itself
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        q->SetSQL(QStringLiteral("select fvalue from constants where kod = 'STYLE_CONTROLLER' and indication = 0"));
        q->Open();
        // A missing row is read as a null string, which compares equal to the empty value expected
        // for the cancelled case.
        QCOMPARE(q->Eof() ? QString() : q->FieldValue(0).toString(), stored);
        q->Close();
        QCOMPARE(int(EditStyleForSetting(StyleControllerSetting()).kind), kind);
    }

private:
    std::unique_ptr<FormsTestEnv> env;
};

QTEST_MAIN(TestSmallForms)
#include "tst_small_forms.moc"
