// The settings windows: the checks of their dates, who may change the installation-wide
// settings, what they store, and the closing question.
#include <refbooks/windows/sprstd_constants_forms.h>

#include <forms/tests/list_form_fixture.h>

#include "refbooks_org_testing.h"

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <forms/controls/brx_controls.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/system/sys_pd_user_group.h>

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace zelmar::testing;

namespace {

TDateTime day(int y, int m, int d)
{
    return TDateTime::fromDate(QDate(y, m, d));
}

} // namespace

// The cases share one test object, so whatever init() sets must be undone or reset between them.
// Messages the windows would show land in `shown`, which the cases compare as a whole list: an
// unexpected extra message fails them too. Two ways of reading the database matter here: plain()
// shows what was committed, while SessionValue() also sees the session's pending changes.
class TestConstantsForms : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestConstantsForms() : ListFormFixture(QStringLiteral("constants-forms")) {}

private Q_SLOTS:
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        PrepareRefbooksWindows();
        exec(QStringLiteral("insert into org (org_id, name) values (100, 'СВОЯ')"));
        // the administrators' group belongs to the group of the settings' keepers
        exec(QStringLiteral("insert into user_groups (group_id, name, ftype) values (-2, 'НАСТРОЙКИ', '1')"));
        // The membership goes to the administrator's first group and not to the administrator, so
        // the windows must find the right to save through a nested group.
        exec(QStringLiteral("insert into user_group_members (id, group_id, member_id) values (-20, -2, %1)")
                 .arg(IDToStr(env->admin()->Groups()->Item(0)->GetID())));
        // Seed rows are committed before the login and before any case starts, so a later
        // Rollback() in a case cannot take them away.
        session()->Commit();
        // a fresh copy of the administrator, who reads his groups anew
        auto *admin = new TpdUserGroup(session());
        admin->Load(env->admin()->GetID());
        // The login uses the copy loaded after the membership row was stored; the object made with
        // the environment may have read its groups before that.
        env->loginAs(admin);
        // `shown` outlives a single case, so messages of the previous one are dropped here.
        shown.clear();
        // The handler replaces the message window, which would otherwise wait for a click. The
        // previous handler is kept for cleanup().
        kept = SetShowMessageHandler([this](const QString &text) { shown << text; });
    }
    void cleanup()
    {
        // Handlers installed by the cases capture `this` or local variables by reference, so they
        // are taken out before the next case runs. This also covers a case that ended early on a
        // failed check.
        SetShowMessageHandler(kept);
        SetAskSaveChangesHandler({});
        SetChooseFolderHandler({});
        SetSelectFromNsiHandler({});
        dropEnv();
    }

    void closingDateAfterWorkDateIsRefused();
    void clearedOrganisationIsUnset();
    void userOutsideTheGroupCannotSave();
    void idStepAndKind();
    void folderGetsItsSeparator();
    void userPeriodChecks_data();
    void userPeriodChecks();
    void fontSizeAloneIsCommitted();
    void noOnClosingKeepsOtherPendingWork();

private:
    // Shows the window and hands it to the caller, who closes it by letting the pointer go. A
    // window that is not exposed gives a warning and no failed check, because QVERIFY returns
    // without a value and cannot stand in a function that returns one.
    template <typename Form>
    std::unique_ptr<Form> open()
    {
        auto form = std::make_unique<Form>();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the form was not shown");
        return form;
    }
    // Goes through SetDateEditValue() and sends no key events, so the cases test the windows'
    // checks and not the typing of a date.
    static void typeDate(TbrxDateEdit *edit, TDateTime value) { SetDateEditValue(edit, value); }

    QStringList shown;
    TShowMessageHandler kept;
};

// The border is the work date itself: with a work date of 10 March, closing on the 11th is refused
// and closing on the 10th is stored.
void TestConstantsForms::closingDateAfterWorkDateIsRefused()
{
    SetDateWork(session(), day(2024, 3, 10));
    // An empty TDateTime means that no closing date is set, which the check after the refused save
    // relies on.
    SetDateClose(session(), TDateTime());
    session()->Commit();
    auto form = open<TFormConstantsGlobal>();
    QVERIFY(form->CanChange());
    // Save stays disabled until something is edited, so the click below proves that the edit was
    // noticed.
    QVERIFY(!form->btSave->isEnabled());
    typeDate(form->deClose, day(2024, 3, 11));
    QVERIFY(form->btSave->isEnabled());
    form->btSave->click();
    QCOMPARE(shown, QStringList{QStringLiteral("Дата закрытия операций в базе не может быть больше рабочей даты!")});
    // The refused date must not reach the stored settings, even though the field still shows it.
    QVERIFY(!GetDateClose(session()).value);
    saveScreenshot(form.get(), QStringLiteral("constants_global"));
    // a closing date up to the work date is stored
    shown.clear();
    typeDate(form->deClose, day(2024, 3, 10));
    form->btSave->click();
    QVERIFY(shown.isEmpty());
    QCOMPARE(GetDateClose(session()).toDate(), QDate(2024, 3, 10));
    // A successful save leaves nothing to store, which disables the button again.
    QVERIFY(!form->btSave->isEnabled());
}

void TestConstantsForms::clearedOrganisationIsUnset()
{
    {
        TpdOrg own(session());
        own.Load(TObjectID::fromInt(100));
        SetCurrentOrg(session(), &own);
    }
    session()->Commit();
    auto form = open<TFormConstantsGlobal>();
    QCOMPARE(form->edOrg->text(), QStringLiteral("СВОЯ"));
    // The key must go to the inner line edit, which is the widget that handles Delete; the focus
    // is put there first.
    form->edOrg->lineEdit()->setFocus();
    QTest::keyClick(form->edOrg->lineEdit(), Qt::Key_Delete);
    QCOMPARE(form->edOrg->text(), QString());
    form->btSave->click();
    QVERIFY(shown.isEmpty());
    // Both forms of "no organisation" are accepted: no object at all, or an object without an id.
    QVERIFY(!GetCurrentOrg(session()) || GetCurrentOrg(session())->GetID().isNull());
    // The condition leaves out an empty value and '0', so the check passes whether the row was
    // removed or blanked.
    QVERIFY(plain(QStringLiteral("select fvalue from constants where kod = 'ORG' and fvalue <> '' and fvalue <> '0'")).isNull());
}

void TestConstantsForms::userOutsideTheGroupCannotSave()
{
    // A known step is stored first, so that the comparison at the end can tell a refused save from
    // a changed value.
    SetIncObjectID(session(), 10);
    session()->Commit();
    env->loginAs(env->user());
    auto form = open<TFormConstantsGlobal>();
    QVERIFY(!form->CanChange());
    QVERIFY(form->edIncId->isReadOnly());
    QVERIFY(!form->cmbIdKind->isEnabled());
    // the choosers and Delete do nothing
    bool asked = false;
    // The chooser is replaced by a flag: if a click or a key still opened it, `asked` would become
    // true.
    SetSelectFromNsiHandler([&](const TNsiChoice &, QVariant &) {
        asked = true;
        return false;
    });
    form->edOrg->click(0);
    QTest::keyClick(form->edOrg->lineEdit(), Qt::Key_Delete);
    QVERIFY(!asked);
    QVERIFY(!form->btSave->isEnabled());
    // Save() is called directly, past the disabled button, to show that the method itself refuses
    // the user.
    QVERIFY(!form->Save());
    QCOMPARE(GetIncObjectID(session()), 10);
    saveScreenshot(form.get(), QStringLiteral("constants_global_user"));
}

void TestConstantsForms::idStepAndKind()
{
    auto form = open<TFormConstantsGlobal>();
    QVERIFY(!form->edCurrentId->text().isEmpty());
    form->edIncId->clear();
    // Letters go into a number field that was just cleared. The window may drop them or fail to
    // convert them; either way the step stored below is 10.
    QTest::keyClicks(form->edIncId, QStringLiteral("abc"));
    form->cmbIdKind->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt sends for a choice by the user, so the
    // signal is emitted by hand.
    Q_EMIT form->cmbIdKind->activated(1);
    QVERIFY(form->btSave->isEnabled());
    form->btSave->click();
    QCOMPARE(plain(QStringLiteral("select fvalue from constants where kod = 'INC_OBJECT_ID'")).toString(), QStringLiteral("10"));
    QCOMPARE(plain(QStringLiteral("select fvalue from constants where kod = 'USE_SEPARETE_ID'")).toString(), QStringLiteral("1"));
    // Besides the stored row, the value that id generation reads in the running program must
    // follow.
    QCOMPARE(fwids::UseSeparateId(), 1);
    // fwids::UseSeparateId() takes no session, so its value could outlive this database; it is set
    // back to 0 for the cases that follow.
    SetUseSeparateID(session(), 0);
    session()->Commit();
}

void TestConstantsForms::folderGetsItsSeparator()
{
    SetChooseFolderHandler([](QWidget *, const QString &) { return QStringLiteral("/srv/reports"); });
    auto form = open<TFormConstantsGlobal>();
    form->edReportsFolder->click(0);
    // A separator is added to a folder without one; the second window shows that "/srv/forms/"
    // does not get a second one.
    QCOMPARE(form->edReportsFolder->text(), QStringLiteral("/srv/reports") + QDir::separator());
    auto user = open<TFormConstantsBso>();
    SetChooseFolderHandler([](QWidget *, const QString &) { return QStringLiteral("/srv/forms/"); });
    user->edFormFolder->click(0);
    QCOMPARE(user->edFormFolder->text(), QStringLiteral("/srv/forms/"));
    QVERIFY(user->btSave->isEnabled());
}

void TestConstantsForms::userPeriodChecks_data()
{
    QTest::addColumn<TDateTime>("begin");
    QTest::addColumn<TDateTime>("end");
    QTest::addColumn<TDateTime>("work");
    // An empty `message` means that nothing may be shown, and `saved` tells whether the new work
    // date must be stored.
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("saved");
    // The work date of 7 March also lies outside a period that begins on the 10th, yet one message
    // is expected: the order of the period's dates is checked first and ends the save.
    QTest::newRow("begin after end") << day(2024, 3, 10) << day(2024, 3, 5) << day(2024, 3, 7)
                                     << QStringLiteral("Начальная дата периода не может быть больше конечной") << false;
    QTest::newRow("open end, work before the begin") << day(2024, 3, 10) << TDateTime() << day(2024, 3, 9)
                                                     << QStringLiteral("Рабочая дата должна попадать в рабочий период")
                                                     << false;
    QTest::newRow("open end, work after the begin") << day(2024, 3, 10) << TDateTime() << day(2025, 1, 1) << QString()
                                                    << true;
    // The closing date is 1 March and the new work date 1 February. The message appears, but the
    // save goes through.
    QTest::newRow("closing date after the work date only warns")
        << TDateTime() << TDateTime() << day(2024, 2, 1)
        << QStringLiteral("Дата закрытия операций в базе не может быть больше рабочей даты") << true;
}

void TestConstantsForms::userPeriodChecks()
{
    QFETCH(TDateTime, begin);
    QFETCH(TDateTime, end);
    QFETCH(TDateTime, work);
    QFETCH(QString, message);
    QFETCH(bool, saved);
    // Both dates start at 1 March, so a refused save is recognised by the work date still being 1
    // March.
    SetDateClose(session(), day(2024, 3, 1));
    SetDateWork(session(), day(2024, 3, 1));
    session()->Commit();
    auto form = open<TFormConstantsBso>();
    typeDate(form->deBegin, begin);
    typeDate(form->deEnd, end);
    typeDate(form->deWork, work);
    form->btSave->click();
    QCOMPARE(shown, message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(GetDateWork(session()).toDate(), saved ? work.toDate() : QDate(2024, 3, 1));
    saveScreenshot(form.get(), QStringLiteral("constants_user"));
}

// No other field is touched, so the commit cannot come as a side effect of saving another setting.
void TestConstantsForms::fontSizeAloneIsCommitted()
{
    auto form = open<TFormConstantsBso>();
    form->edFont->clear();
    QTest::keyClicks(form->edFont, QStringLiteral("12"));
    QVERIFY(form->btSave->isEnabled());
    form->btSave->click();
    QVERIFY(shown.isEmpty());
    QCOMPARE(GetDefaultFont(session()), 12);
    // another connection sees it: it was committed
    QCOMPARE(plain(QStringLiteral("select fvalue from constants where kod = 'DEFAULT_FONT'")).toString(), QStringLiteral("12"));
}

void TestConstantsForms::noOnClosingKeepsOtherPendingWork()
{
    auto form = open<TFormConstantsBso>();
    // another window's work, not yet committed
    exec(QStringLiteral("insert into org (org_id, name) values (101, 'НЕ ЗАПИСАНА')"));
    // One typed digit is enough to mark the form as changed, which makes closing ask the question.
    QTest::keyClicks(form->edFont, QStringLiteral("4"));
    QString question;
    SetAskSaveChangesHandler([&](QWidget *, const QString &text) {
        question = text;
        return int(QMessageBox::No);
    });
    QVERIFY(form->close());
    QCOMPARE(question, QStringLiteral("Документ был изменён.\r\nСохранить изменения?"));
    // Answering No must drop the form's own edit without rolling back the shared session, or the
    // other window's row would be lost. The row is read in the session because it is still
    // uncommitted.
    QCOMPARE(SessionValue(session(), QStringLiteral("select name from org where org_id = 101")).toString(),
             QStringLiteral("НЕ ЗАПИСАНА"));
    // Ends the pending insert before the second form opens.
    session()->Rollback();
    // Cancel keeps the form open
    auto other = open<TFormConstantsBso>();
    QTest::keyClicks(other->edFont, QStringLiteral("5"));
    SetAskSaveChangesHandler([](QWidget *, const QString &) { return int(QMessageBox::Cancel); });
    QVERIFY(!other->close());
    // The form is still open with its edit when the case ends, so a question asked while it goes
    // away gets No.
    SetAskSaveChangesHandler([](QWidget *, const QString &) { return int(QMessageBox::No); });
}

QTEST_MAIN(TestConstantsForms)
#include "tst_constants_forms.moc"
