// The root form on the offscreen platform: stored properties, edit styles, keys, help, the MDI
// host, modal results and the slot edge.
#include "forms_testing.h"

#include <forms/controls/button_edit_keys.h>
#include <forms/base/form_browser.h>
#include <forms/base/form_base_mdi.h>
#include <forms/base/localization_res.h>
#include <forms/base/slot_edge.h>
#include <forms/base/window_host.h>

#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_constants.h>

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>
#include <stdexcept>

using zelmar::testing::FormsTestEnv;
using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

// A button edit: Ctrl+Enter presses its button, Delete goes to its own handler.
class TestButtonEdit : public QLineEdit, public IButtonEditKeys
{
public:
    using QLineEdit::QLineEdit;
    // Declares that there is a button to press; ButtonShortCut() then names the key for it.
    bool HasEditButtons() const override { return true; }
    // Key_Return is the main Enter key; Qt reports the keypad one as Key_Enter, which this
    // shortcut does not include.
    QKeySequence ButtonShortCut() const override { return QKeySequence(Qt::ControlModifier | Qt::Key_Return); }
    void PressEditButton() override { ++presses; }
    // Only counts and does not pass the key on to QLineEdit, so the text stays intact when the
    // form sends Delete here and nowhere else.
    void EditKeyDown(QKeyEvent *) override { ++deletes; }
    int presses = 0;
    int deletes = 0;
};

// A form with the usual controls; its option box is a kept property.
class TFormTestSettings : public TFormBaseMDI
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision: 1.7 $")
public:
    // The Revision class info above gives 1.7 as the form's revision. The form writes that number
    // as Version with its stored layout and drops a layout saved under another one.
    Q_INVOKABLE explicit TFormTestSettings(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseMDI(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Тестовая форма"));
        auto *layout = new QVBoxLayout(this);
        option = new QCheckBox(QStringLiteral("Множественный выбор"), this);
        // Stored properties are addressed as object name, dot, property, so "cbOption.checked"
        // finds nothing without this name.
        option->setObjectName(QStringLiteral("cbOption"));
        other = new QCheckBox(QStringLiteral("Обновлять по активизации"), this);
        other->setObjectName(QStringLiteral("cbOther"));
        // Qt's tab chain follows the order in which the widgets are created, and the key tests
        // depend on it: first leads to second, and the button edit leads to the grid. Moving a
        // constructor call changes where Enter goes.
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        button = new QPushButton(QStringLiteral("Кнопка"), this);
        // In a dialog an auto-default button is clicked by Enter, which would mix its own reaction
        // with the key handling under test.
        button->setAutoDefault(false);
        buttonEdit = new TestButtonEdit(this);
        grid = new QTableView(this);
        // Two rows by two columns are enough to edit one cell. The grid owns the model, so both go
        // with the form.
        auto *model = new QStandardItemModel(2, 2, grid);
        grid->setModel(model);
        last = new QLineEdit(this);
        for (QWidget *w : std::initializer_list<QWidget *>{option, other, first, second, memo, button, buttonEdit, grid, last})
            layout->addWidget(w);
        // the second name keeps the settings' spelling of the property
        StoredProperties() << QStringLiteral("cbOption.checked") << QStringLiteral("cbOther.Checked");
    }
    // Counts the calls, so a test can tell whether a show ran the localization and how often.
    void Localize() override { ++localized; }
    bool NoEnterAsTab() const override { return noEnterAsTab; }
    // Records the sheet name instead of saving anything, so a test can see when the form asks for
    // a save and for which sheet.
    void SaveSettings(const QString &sheet) override { savedSheets << sheet; }
    QString GetSheetName() const override { return sheet; }

    QCheckBox *option;
    QCheckBox *other;
    QLineEdit *first;
    QLineEdit *second;
    QPlainTextEdit *memo;
    QPushButton *button;
    TestButtonEdit *buttonEdit;
    QTableView *grid;
    QLineEdit *last;
    int localized = 0;
    bool noEnterAsTab = false;
    QString sheet;
    QStringList savedSheets;
};

// Each test gets its own environment, and most create one or more TFormTestSettings and drive them
// with real key events, shows and closes. What a form stored is checked from outside through
// stored(), not by asking the form.
class TestFormBase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
    }
    void cleanup() { env.reset(); }

    void storedSettingsFollowTheRevision();
    void ignoreStoredSettingsErasesEveryShow();
    void aFormForItsCaptionKeepsNothing();
    void editStyles_data();
    void editStyles();
    void enterMovesLikeTab();
    void enterAsTabCanBeSwitchedOff();
    void buttonEditKeys();
    void helpWithoutTheBrowserNode();
    void helpOpensTheBrowserForm();
    void localizeRunsOnlyWithTheLanguageFile();
    void mdiFormsLiveInTheHostsArea();
    void modalResults();
    void slotEdge();

private:
    // Opens the settings anew for each read, so it sees what the form has written. A missing key
    // gives an invalid value, which the tests use to tell "erased" from "false".
    QVariant stored(const QString &key)
    {
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marvint"), QStringLiteral("Зелмар 3"));
        return s.value(key);
    }
    // The application has no focus widget until one of its windows is active, so the tests that
    // follow the focus must wait for the activation first.
    void showAndActivate(QWidget *w)
    {
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    std::unique_ptr<FormsTestEnv> env;
};

void TestFormBase::storedSettingsFollowTheRevision()
{
    // The path is made of the login, the class name with the key suffix, and the Config group.
    // Changing any of the first three parts leads to a separate layout.
    const QString root = QStringLiteral("ADMIN/TFormTestSettingsDEF/Config/");
    {
        // a layout stored under an older revision
        QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marvint"), QStringLiteral("Зелмар 3"));
        // 1.6 differs from the form's 1.7, so the ticked option stored next to it must be thrown
        // away and not loaded.
        s.setValue(root + QStringLiteral("Version"), QStringLiteral("1.6"));
        s.setValue(root + QStringLiteral("cbOption.checked"), true);
    }
    {
        TFormTestSettings form(nullptr, QStringLiteral("DEF"));
        QCOMPARE(form.StorageKey(), QStringLiteral("Software\\Marvint\\Зелмар 3\\ADMIN\\TFormTestSettingsDEF"));
        form.sheet = QStringLiteral("Лист1");
        // The stored layout is handled by the show and not by the constructor, so the old values
        // are still there until this call.
        form.show();
        QVERIFY(!form.option->isChecked()); // erased, nothing loaded
        QCOMPARE(stored(root + QStringLiteral("Version")).toString(), QStringLiteral("1.7"));
        // The show writes only the new Version; the properties themselves are stored when the form
        // closes.
        QVERIFY(!stored(root + QStringLiteral("cbOption.checked")).isValid());
        form.option->setChecked(true);
        form.other->setChecked(true);
        saveScreenshot(&form, QStringLiteral("form_base_settings"));
        // Closing through done() stores both parts: the sheet goes to SaveSettings() and the
        // listed properties go to the settings.
        form.done(TFormBase::mrOk);
        QCOMPARE(form.savedSheets, QStringList{QStringLiteral("Лист1")});
        QCOMPARE(stored(root + QStringLiteral("cbOther.Checked")).toBool(), true);
    }
    // A new object with the same suffix reaches the same key, and this time the versions agree, so
    // the values are loaded.
    TFormTestSettings again(nullptr, QStringLiteral("DEF"));
    again.show();
    QVERIFY(again.option->isChecked()); // the second show loads
    QVERIFY(again.other->isChecked()); // also under the name spelt with a capital
    again.done(TFormBase::mrCancel);
    // another user keeps his own layout
    env->loginAs(env->user());
    // The login is the first part of the path, so this form finds no layout and starts unticked,
    // with its own Version written.
    TFormTestSettings other(nullptr, QStringLiteral("DEF"));
    other.show();
    QVERIFY(!other.option->isChecked());
    QCOMPARE(stored(QStringLiteral("IVANOV/TFormTestSettingsDEF/Config/Version")).toString(), QStringLiteral("1.7"));
}

void TestFormBase::ignoreStoredSettingsErasesEveryShow()
{
    IgnoreStoredSettings() = true;
    // Two rounds are needed: the second begins with the tick that the first one stored, and must
    // still open without it.
    for (int round = 0; round < 2; ++round) {
        TFormTestSettings form(nullptr, QStringLiteral("DEF"));
        form.show();
        QVERIFY(!form.option->isChecked());
        form.option->setChecked(true);
        form.close();
        // every close stores the layout again
        QCOMPARE(stored(QStringLiteral("ADMIN/TFormTestSettingsDEF/Config/cbOption.checked")).toBool(), true);
    }
    IgnoreStoredSettings() = false;
    TFormTestSettings form(nullptr, QStringLiteral("DEF"));
    form.show();
    // The layout stored by the second round survived, so with the flag lowered the next show loads
    // it.
    QVERIFY(form.option->isChecked());
}

void TestFormBase::aFormForItsCaptionKeepsNothing()
{
    // This special suffix marks a form created only to learn its caption, so it has no storage at
    // all.
    TFormTestSettings form(nullptr, QLatin1String(TFormBase::TempForCaption));
    QVERIFY(!form.HasStorage());
    form.show();
    form.option->setChecked(true);
    form.done(TFormBase::mrOk);
    QSettings s(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Marvint"), QStringLiteral("Зелмар 3"));
    // Looks at all keys and not just the form's own, so even a lone Version entry written by the
    // show would fail the test.
    QVERIFY(s.allKeys().isEmpty());
}

void TestFormBase::editStyles_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("color");
    // Read before a form applies its style, so it is the platform's own colour, which the styles
    // without a colour of their own must keep.
    const QColor face = QApplication::palette().color(QPalette::Button);
    // A null string means that the setting is never written, which differs from writing an empty
    // one. Unset, 0 and the values outside 1 to 4 tried here all end in the standard style.
    QTest::newRow("unset") << QString() << int(TEditStyleController::scStandart) << face;
    QTest::newRow("0") << QStringLiteral("0") << int(TEditStyleController::scStandart) << face;
    QTest::newRow("-1") << QStringLiteral("-1") << int(TEditStyleController::scStandart) << face;
    QTest::newRow("7") << QStringLiteral("7") << int(TEditStyleController::scStandart) << face;
    QTest::newRow("1 flat") << QStringLiteral("1") << int(TEditStyleController::scFlat) << face;
    QTest::newRow("2 gradient") << QStringLiteral("2") << int(TEditStyleController::scGradient) << face;
    QTest::newRow("3 real") << QStringLiteral("3") << int(TEditStyleController::scReal) << QColor(Qt::white);
    QTest::newRow("4 web") << QStringLiteral("4") << int(TEditStyleController::scWeb) << QColor(0xD9, 0xE8, 0xF0);
}

void TestFormBase::editStyles()
{
    QFETCH(QString, setting);
    QFETCH(int, kind);
    QFETCH(QColor, color);
    if (!setting.isNull())
        SetConstStr(QStringLiteral("STYLE_CONTROLLER"), setting);
    TFormTestSettings form;
    form.show();
    QVERIFY(form.EditStyleController());
    // The enumeration is compared as a number because the data table stores its kinds as plain
    // int.
    QCOMPARE(int(form.EditStyleController()->kind), kind);
    QCOMPARE(form.palette().color(QPalette::Window), color);
    QCOMPARE(GlobalFormColor(), color);
    QCOMPARE(form.first->styleSheet(), form.EditStyleController()->styleSheet);
    // The number is 0xF0E8D9 with blue in the highest byte, so the lowest byte, D9, becomes red,
    // E8 stays green and F0 becomes blue. Read as ordinary RGB it would swap red and blue.
    QCOMPARE(ColorFromBGR(15788249), QColor(0xD9, 0xE8, 0xF0));
    saveScreenshot(&form, QStringLiteral("form_base_style_") + QString::number(kind));
}

void TestFormBase::enterMovesLikeTab()
{
    TFormTestSettings form;
    showAndActivate(&form);
    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.second);
    // Shift reverses the direction, and the keypad Enter is used here so that both Enter keys are
    // covered.
    QTest::keyClick(form.second, Qt::Key_Enter, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), form.first);
    // a memo takes the Enter as a new line
    form.memo->setFocus();
    QTest::keyClicks(form.memo, QStringLiteral("a"));
    QTest::keyClick(form.memo, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.memo);
    QCOMPARE(form.memo->toPlainText(), QStringLiteral("a\n"));
    // a button keeps the focus
    form.button->setFocus();
    // Enter on the focused button must neither move the focus nor close the dialog.
    QTest::keyClick(form.button, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.button);
    // a grid cell being edited keeps the key for the grid
    const QModelIndex cell = form.grid->model()->index(0, 0);
    form.grid->setFocus();
    form.grid->setCurrentIndex(cell);
    form.grid->edit(cell);
    QWidget *editor = QApplication::focusWidget();
    // Makes sure that the focus is in the cell's editor, a child of the grid. Otherwise the keys
    // below would test the grid itself.
    QVERIFY(editor && editor != form.grid && form.grid->isAncestorOf(editor));
    QTest::keyClicks(editor, QStringLiteral("12"));
    QTest::keyClick(editor, Qt::Key_Return);
    // the delegate commits the cell after the key, from the event loop
    QTRY_COMPARE(form.grid->model()->data(cell).toString(), QStringLiteral("12"));
    // The focus may rest on the grid or on a next editor inside it. Had the form treated the key
    // as Tab, it could have left the grid for the last field.
    QVERIFY(QApplication::focusWidget() == form.grid || form.grid->isAncestorOf(QApplication::focusWidget()));
    saveScreenshot(&form, QStringLiteral("form_base_keys"));
    QVERIFY(form.isVisible()); // Enter never closed the dialog
}

void TestFormBase::enterAsTabCanBeSwitchedOff()
{
    TFormTestSettings form;
    // NoEnterAsTab() returns this flag, so the same key press as in the previous test must now
    // leave the focus where it is.
    form.noEnterAsTab = true;
    showAndActivate(&form);
    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.first);
}

void TestFormBase::buttonEditKeys()
{
    TFormTestSettings form;
    showAndActivate(&form);
    form.buttonEdit->setText(QStringLiteral("абв"));
    form.buttonEdit->setFocus();
    // The shortcut presses the button once and is used up there; it must not also count as the
    // Enter that moves on.
    QTest::keyClick(form.buttonEdit, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(form.buttonEdit->presses, 1);
    QCOMPARE(QApplication::focusWidget(), form.buttonEdit);
    QTest::keyClick(form.buttonEdit, Qt::Key_Delete);
    QCOMPARE(form.buttonEdit->deletes, 1);
    QCOMPARE(form.buttonEdit->text(), QStringLiteral("абв")); // only the edit's own handler ran
    QTest::keyClick(form.buttonEdit, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), form.grid); // plain Enter still moves on
}

void TestFormBase::helpWithoutTheBrowserNode()
{
    TFormTestSettings form;
    showAndActivate(&form);
    form.first->setFocus();
    // No node with the browser's number has been added in this test, so the lookup finds nothing
    // and the user gets one message.
    QTest::keyClick(form.first, Qt::Key_F1);
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Не могу найти WebBrowser")});
}

void TestFormBase::helpOpensTheBrowserForm()
{
    env->addNode(env->testFolderId(), QStringLiteral("Браузер"), 220012, QStringLiteral("TFormBrowser"));
    // The node was added behind the loaded tree, so the tree is read again before the lookup by
    // number.
    env->reloadTree();
    TpdTree *node = FindTreeNodeByNum(220012, QString());
    QVERIFY(node);
    // Help puts the page address into the node's filter while the browser is open. This marker
    // value shows whether the original filter is put back afterwards.
    node->SetFilterName(QStringLiteral("start"));
    TFormTestSettings form;
    // The object name becomes the file name of the help page, which is why it is set explicitly.
    form.setObjectName(QStringLiteral("FormTestSettings"));
    showAndActivate(&form);
    // a browser that is not registered: the lookup's error, the node's filter restored
    UnregisterFormClass(&TFormBrowser::staticMetaObject);
    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_F1);
    QCOMPARE(env->messages().join(u'|'), QStringLiteral("Класс TFormBrowser не найден"));
    // The failure happens after the filter may already have been replaced, so the restoring must
    // also cover the error path.
    QCOMPARE(node->FilterName(), QStringLiteral("start"));

    // The class registration is global, so it has to be restored for the second half of the test
    // and for any test after it.
    RegisterFormClass(&TFormBrowser::staticMetaObject, QStringLiteral("Браузер"));
    // the help page is on the network: it goes to the system browser, here a recorder
    QStringList opened;
    // The previous opener is returned by the call and kept, so that it can be put back once the
    // help form has closed.
    const TUrlOpener keptOpener = SetSystemBrowserOpener([&opened](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    QString caption, filter, suffix;
    TpdTree *browserNode = nullptr;
    // Prepared before the key press, because F1 runs the browser modally and does not return until
    // the form has been closed.
    answerModal([&](QWidget *modal) {
        auto *browser = qobject_cast<TFormBase *>(modal);
        if (browser) {
            caption = browser->windowTitle();
            suffix = browser->KeySuffix();
            browserNode = browser->TreeNode();
            // Read while the browser is still open; after it closes the node has its old filter
            // again.
            filter = node->FilterName();
            saveScreenshot(browser, QStringLiteral("form_base_help"));
            browser->done(TFormBase::mrCancel);
        }
    });
    form.first->setFocus();
    QTest::keyClick(form.first, Qt::Key_F1);
    SetSystemBrowserOpener(keptOpener);
    QCOMPARE(opened, QStringList{QStringLiteral("http://help.local/FormTestSettings.html")});
    QCOMPARE(caption, QStringLiteral("Справка - Тестовая форма"));
    QCOMPARE(suffix, QStringLiteral("temp_for_caption"));
    QCOMPARE(browserNode, node);
    QCOMPARE(filter, QStringLiteral("http://help.local/FormTestSettings.html"));
    QCOMPARE(node->FilterName(), QStringLiteral("start"));
}

void TestFormBase::localizeRunsOnlyWithTheLanguageFile()
{
    {
        TFormTestSettings form;
        form.show();
        QCOMPARE(form.localized, 0);
    }
    QFile lang(LangResourceFile());
    QVERIFY(lang.open(QIODevice::WriteOnly));
    // A section header with no entries is enough: the check is whether the file exists, not
    // whether it translates anything.
    lang.write("[1049]\n");
    lang.close();
    TFormTestSettings form;
    form.show();
    QCOMPARE(form.localized, 1);
    form.hide();
    form.show();
    // Localization runs on each show and not once per form, so hiding and showing raises the count
    // to 2.
    QCOMPARE(form.localized, 2);
}

void TestFormBase::mdiFormsLiveInTheHostsArea()
{
    env->mainWindow()->show();
    TpdTree *node = FindTreeNodeByNum(1001, QString());
    QVERIFY(node);
    // A guarded pointer, since the form deletes itself after closing and a plain pointer could not
    // show that.
    QPointer<TFormBase> form = TFormBase::CreateMDI(&TFormTestSettings::staticMetaObject, nullptr, node);
    QVERIFY(form);
    QCOMPARE(form->KeySuffix(), QStringLiteral("MDI"));
    QCOMPARE(form->TreeNode(), node);
    QVERIFY(form->MdiSubWindow());
    QCOMPARE(env->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(form->MdiSubWindow()->mdiArea(), env->mdiArea());
    form->show();
    QTest::qWait(10);
    saveScreenshot(env->mainWindow(), QStringLiteral("form_base_mdi"));
    // The "MDI" suffix is part of the storage path, so a form hosted in the area keeps a layout
    // separate from its "DEF" one.
    QCOMPARE(stored(QStringLiteral("ADMIN/TFormTestSettingsMDI/Config/Version")).toString(), QStringLiteral("1.7"));
    form->MdiSubWindow()->close();
    QTRY_VERIFY(form.isNull()); // a closed child frees itself
    // The deletion is deferred to the event loop, so both the form and its subwindow are waited
    // for rather than checked at once.
    QTRY_COMPARE(env->mdiArea()->subWindowList().size(), 0);
}

void TestFormBase::modalResults()
{
    // Pairs a way of closing with the result exec() must return: accept() and reject() map to the
    // form's own codes, while done() passes its argument through unchanged.
    const struct
    {
        std::function<void(TFormBase *)> close;
        int result;
    } cases[] = {
        {[](TFormBase *f) { f->accept(); }, TFormBase::mrOk},
        {[](TFormBase *f) { f->reject(); }, TFormBase::mrCancel},
        {[](TFormBase *f) { f->done(TFormBase::mrCancelAsked); }, TFormBase::mrCancelAsked},
    };
    for (const auto &c : cases) {
        TFormTestSettings form(env->mainWindow());
        // Must be set up before exec(), which blocks in its own event loop until the closing
        // function has run.
        answerModal([&](QWidget *modal) { c.close(qobject_cast<TFormBase *>(modal)); });
        QCOMPARE(form.exec(), c.result);
    }
}

void TestFormBase::slotEdge()
{
    TFormTestSettings form;
    int after = 0;
    // An exception must not travel through Qt's signal delivery, so the wrapper catches it at the
    // slot and shows its text as a message.
    QObject::connect(form.button, &QPushButton::clicked, &form, SlotEdge([&](bool) {
        throw EFWError(QStringLiteral("Ошибка при сохранении"));
    }));
    // Covers three outcomes in one slot: Abort() ends it silently, a standard exception is
    // reported with its what() text, and a normal run reaches the counter.
    QObject::connect(form.first, &QLineEdit::textChanged, &form, SlotEdge([&](const QString &text) {
        if (text == QLatin1String("abort"))
            Abort();
        if (text == QLatin1String("std"))
            throw std::runtime_error("plain failure");
        ++after;
    }));
    form.button->click();
    form.first->setText(QStringLiteral("abort"));
    form.first->setText(QStringLiteral("std"));
    form.first->setText(QStringLiteral("ok"));
    // Four signals give only two messages, because "abort" leaves none and "ok" succeeds. The
    // counter of 1 shows that the slot still works after the failures before it.
    QCOMPARE(env->messages(), (QStringList{QStringLiteral("Ошибка при сохранении"), QStringLiteral("plain failure")}));
    QCOMPARE(after, 1);
}

QTEST_MAIN(TestFormBase)
#include "tst_form_base.moc"
