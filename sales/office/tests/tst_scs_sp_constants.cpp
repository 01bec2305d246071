// The ticket-loading settings and the ticket printing settings on a real database, driven
// through their widgets: what each field stores and where, the numerator's write rules, the
// read-only rule, and the fiscal panel against the registrar program FiscalServer on 127.0.0.1
// (screenshots in the build folder).
#include <sales/office/windows/scs_sabre_constants.h>
#include <sales/office/windows/scs_sp_constants.h>

#include "scs_office_widget_testing.h"

#include <sales/office/sales_office.h>

#include <fiscal/fiscal_server_process.h>
#include <fiscal/simulator/fiscal_simulator.h>

#include <finance/model/fin_check_fiscal.h>
#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_pd_sequences.h>
#include <refbooks/windows/sprstd_constants_forms.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_pd_common.h>

#include <forms/base/form_base_mdi.h>
#include <forms/controls/brx_controls.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_user_group.h>

#include <testing/widget_test.h>

#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QToolButton>

#include <csignal>

using namespace zelmar::testing;

namespace {

// The ids of the rows that init() inserts. The SQL there and the queries for 9801 in the tests
// repeat these numbers as literals, so a change here has to be made in those strings as well.
constexpr int BlankSequence = 9801, KassirSequence = 9802, KassirProcess = 9811, RefundProcess = 9812;

// One tray hint caught by the notifier that init() installs. The title is not kept because the
// notifier compares it on the spot.
struct TNotice
{
    QString text;
    TBalloonIcon icon;
};

// Has to be called before the click that opens the box, because that click returns only after the
// box is closed. The lambda copies the pointer and not the string, so the caller's QString must
// live until the box has been answered.
void answerBox(QMessageBox::StandardButton button, QString *text = nullptr)
{
    answerModal([=](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        // The text is taken before the click below, which closes the box.
        if (text)
            *text = box->text();
        box->button(button)->click();
    });
}

// A port no one listens on just now.
quint16 freePort()
{
    // Port 0 lets the system pick a free port. The number is read before close(), since a closed
    // QTcpServer reports port 0.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

// Polls by really connecting. Each round waits up to 200 ms for the connection and then sleeps 50
// ms, so the call may overrun waitMs by about one round. The do-while gives at least one attempt,
// even with waitMs 0.
bool listening(quint16 port, int waitMs)
{
    QDeadlineTimer deadline(waitMs);
    do {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, port);
        if (socket.waitForConnected(200))
            return true;
        QThread::msleep(50);
    } while (!deadline.hasExpired());
    return false;
}

} // namespace

// QtTest calls init() before and cleanup() after each test function and each data row, so a test
// starts with a new environment, an empty server folder and fiscal mode off. The tests put
// constants, Settings.ini and the server address in place first and then call openWindow(),
// because the window reads them while opening. Results are checked through stored(), which queries
// the table directly, and through the notices and choices caught by the handlers.
class TestScsSpConstants : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsSpConstants() : ListFormFixture(QStringLiteral("scs_sp_constants_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void sabreSettingsAreStoredByKindAndScope();
    void sabreExitOnAChangedWindowAsks();
    // QtTest pairs a slot with the one of the same name ending in _data and runs it once per row,
    // so the two have to be renamed together.
    void theNumeratorIsStoredForTheUserOrGlobally_data();
    void theNumeratorIsStoredForTheUserOrGlobally();
    void editingTheStartNumberWritesTheCounterUnderALock();
    void aGlobalNumeratorIsReadOnlyForAPlainUser();
    void printersAreChosenAndClearedAtOnce();
    void outsideTheFiscalModeThePanelIsHiddenAndSilent();
    void aSilentServerAndAMissingProgramAreReported();
    void thePanelChecksStartsAndRestartsTheRunningServer();
    void aFailingRegistrarBecomesANotice_data();
    void aFailingRegistrarBecomesANotice();

private:
    template <class Form>
    Form *openWindow(int num, const char *formName, bool treeAdmin = false);
    QString stored(const QString &key, TpdUserGroup *user = nullptr);
    void setGlobal(const QString &key, const QString &value);
    // A copy of the registrar program named FiscalServer in the test folder, started on the
    // port with the registrar number; its pid.
    qint64 runServer(quint16 port);
    void writeServerPath(const QString &path);

    // The handlers in force before the test. init() saves them when it installs its own, and
    // cleanup() puts them back.
    TTrayHintNotifier m_previousNotifier;
    TSelectFromNsiHandler m_previousChooser;
    QList<TNotice> m_notices;
    // The selections the windows asked for, in order. Tests use NodeNum to check which list a
    // field's button opens.
    QList<TNsiChoice> m_choices;
    // The answer the chooser handler gives; an invalid value acts as a cancelled choice. init()
    // does not reset it, so a test sets it before it clicks a chooser button.
    QVariant m_chosen;
    // Holds the test's own copy of the server program. Resetting the pointer deletes the folder
    // from disk, which is why cleanup() ends the servers first.
    std::unique_ptr<QTemporaryDir> m_serverDir;
    QString m_serverPath;
    TFinFiscalServer m_previousServer;
};

// The environment comes first because the inserts and the session need it. Classes and named SQL
// are registered before a test can open a window, and the handlers are in place by then too, so no
// choice or notice of a window goes past them.
void TestScsSpConstants::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesModelClasses();
    RegisterSalesOfficeClasses();
    SetupNamedSQL();
    for (const char *folder : {"/core/system/texts/SQL/", "/refbooks/sql/", "/flow/sql/", "/finance/model/sql/",
                               "/sales/model/sql/", "/sales/office/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    // The counters start at 5000 and 10, and the tests count from there. The names matter as well,
    // since the windows are expected to show a sequence or process by its name while its id is
    // stored.
    for (const char *row : {
             "INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9801, 'NBLANK141', 5000, 0)",
             "INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9802, 'NKASSIR141', 10, 0)",
             "INSERT INTO flow_process_in (id, kod, name) VALUES (9811, 'KASSIR141', 'Отчёт кассира')",
             "INSERT INTO flow_process_in (id, kod, name) VALUES (9812, 'REFUND141', 'Возврат билета')",
         })
        exec(QString::fromUtf8(row));
    // Committed so that the second session of the lock test can see the sequences too.
    env->session()->Commit();
    m_notices.clear();
    m_choices.clear();
    // A QCOMPARE in a lambda leaves only the lambda. A notice with another title therefore marks
    // the test as failed and is not added to m_notices.
    m_previousNotifier = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon icon, int) {
        QCOMPARE(title, QStringLiteral("Внимание!"));
        m_notices << TNotice {text, icon};
    });
    m_previousChooser = SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
        m_choices << choice;
        value = m_chosen;
        return m_chosen.isValid();
    });
    m_serverDir = std::make_unique<QTemporaryDir>();
    // The search folder is the one runServer() copies the program into, so the tests and cleanup()
    // look for servers there.
    FiscalServerSearchFolder() = m_serverDir->path();
    m_serverPath = m_serverDir->filePath(QStringLiteral("FiscalServer"));
    // Saved before a test overwrites the address; cleanup() restores it.
    m_previousServer = FinFiscalServer();
    FiscalMode() = false;
}

// The order matters: servers are ended before their folder is deleted, windows are closed while
// the session and the handlers still exist, and the environment goes last. It also runs after a
// test that stopped half way, so it relies on nothing the test would have done at its end.
void TestScsSpConstants::cleanup()
{
    // every server this program started, also those the window restarted
    for (qint64 pid = FindFiscalServer(); pid; pid = FindFiscalServer()) {
        kill(pid_t(pid), SIGKILL);
        // A killed process may still be found for a moment. The wait of up to 2 s keeps the loop
        // from killing the same pid again and again.
        QDeadlineTimer gone(2000);
        while (FindFiscalServer() == pid && !gone.hasExpired())
            QThread::msleep(20);
        // A pid that outlives the wait ends the loop, which would otherwise never finish.
        if (FindFiscalServer() == pid)
            break;
    }
    FiscalServerSearchFolder().clear();
    m_serverDir.reset();
    FinFiscalServer() = m_previousServer;
    FiscalMode() = false;
    // Individual tests set this handler and the printer hook below. They are cleared here so that
    // a test that failed early does not leave them to the next one.
    SetChooseFolderHandler({});
    TScsSpConstants::ChoosePrinterHook() = nullptr;
    if (env) {
        // a window a failed test left changed closes without its question
        for (QMdiSubWindow *sub : env->mdiArea()->subWindowList())
            if (auto *form = qobject_cast<TFormBaseConstants *>(sub->widget()))
                form->SetModified(false);
        env->mdiArea()->closeAllSubWindows();
    }
    SetTrayHintNotifier(m_previousNotifier);
    SetSelectFromNsiHandler(m_previousChooser);
    dropEnv();
}

// Adds a tree node for the form, reloads the tree and opens the window through the node, returning
// null if the result is not a Form. With treeAdmin the active user also gets administrator rights
// on that node. Log in before calling it, because both the rights row and the window depend on the
// active user.
template <class Form>
Form *TestScsSpConstants::openWindow(int num, const char *formName, bool treeAdmin)
{
    TpdTree *node = env->addNode(env->testFolderId(), QString::fromUtf8(formName), num, QLatin1String(formName),
                                 QStringLiteral("scs_sp_.bpl"));
    if (treeAdmin) {
        // the logged-in user administers the node
        exec(QStringLiteral("insert into tree_rights (id, group_id, tree_id, enabled, fadmin, only_own) "
                            "values (%1, %2, %3, '1', '1', '0')")
                 .arg(9960 + num % 100)
                 .arg(ActiveUser()->GetID().toInt())
                 .arg(node->GetID().toInt()));
        env->session()->Commit();
        // The same user logs in again after the commit, so the new rights row already exists when
        // the login runs.
        env->loginAs(ActiveUser());
    }
    env->reloadTree();
    // The node is looked up again by its number after the reload; the pointer from addNode() is
    // used only when the lookup finds nothing. This is why a test that opens a second window gives
    // it another number, 51096 after 51095.
    TpdTree *reloaded = FindTreeNodeByNum(num, QString());
    auto *form = qobject_cast<Form *>(TFormBase::CreateMDI(&Form::staticMetaObject, env->mdiArea(), reloaded ? reloaded : node));
    if (!form)
        return nullptr;
    env->mainWindow()->resize(900, 760);
    // The main window has to be shown as well: isVisible() is true only when every ancestor is
    // visible, and tests ask it of the form and of the fiscal panel.
    env->mainWindow()->show();
    form->show();
    if (!QTest::qWaitForWindowExposed(env->mainWindow()))
        qWarning("the main window was not shown");
    QCoreApplication::processEvents();
    return form;
}

// Reads the table and not the form. Without a user it looks for the global row (indication 0),
// with a user for that user's row (indication 1). "<absent>" tells a missing row from one that
// holds an empty value.
QString TestScsSpConstants::stored(const QString &key, TpdUserGroup *user)
{
    const QVariant v = user ? plain(QStringLiteral("select fvalue from constants where kod = ? and indication = 1 and user_id = ?"),
                                    {key, user->GetID().toInt()})
                            : plain(QStringLiteral("select fvalue from constants where kod = ? and indication = 0"), {key});
    return v.isValid() ? v.toString() : QStringLiteral("<absent>");
}

void TestScsSpConstants::setGlobal(const QString &key, const QString &value)
{
    // The counter is static and is not reset between tests, so the ids run on from 9901 for the
    // whole program. The printer test inserts 9950 by itself, which these ids must not reach.
    static int id = 9900;
    exec(QStringLiteral("insert into constants (id, kod, indication, fvalue, is_encoded) values (%1, '%2', 0, '%3', 0)")
             .arg(++id)
             .arg(key, value));
    env->session()->Commit();
}

// Copies the program on the first call, starts it and returns its pid once the port accepts
// connections. A failed copy, a failed start or 5 s without an answer gives 0.
qint64 TestScsSpConstants::runServer(quint16 port)
{
    if (!QFile::exists(m_serverPath) && !QFile::copy(QStringLiteral(SCS_FISCAL_SERVER_BIN), m_serverPath))
        return 0;
    QFile::setPermissions(m_serverPath, QFile::permissions(m_serverPath) | QFileDevice::ExeOwner);
    qint64 pid = 0;
    QProcess p;
    p.setProgram(m_serverPath);
    p.setArguments({QStringLiteral("--port"), QString::number(port), QStringLiteral("--number"),
                    QStringLiteral("SIM0141")});
    p.setStandardOutputFile(QProcess::nullDevice());
    // Detached, so the server outlives the local QProcess and this function. Nothing here stops it
    // again; cleanup() does.
    if (!p.startDetached(&pid))
        return 0;
    return listening(port, 5000) ? pid : 0;
}

// The slash makes this the key FrServ in the group Fr. It has to be called before openWindow(),
// since the window is expected to show the path as soon as it opens.
void TestScsSpConstants::writeServerPath(const QString &path)
{
    QSettings ini(QDir(env->programFolder()).filePath(QStringLiteral("Settings.ini")), QSettings::IniFormat);
    ini.setValue(QStringLiteral("Fr/FrServ"), path);
    ini.sync();
}

// --- the ticket-loading settings ---------------------------------------------------------------------

void TestScsSpConstants::sabreSettingsAreStoredByKindAndScope()
{
    env->loginAs(env->user());
    setGlobal(QStringLiteral("CAN_DELETE_SALE"), QStringLiteral("-1"));
    setGlobal(QStringLiteral("FLOW_REFUND"), QString::number(RefundProcess));
    auto *form = openWindow<TFormSabreConstants>(51094, "TFormSabreConstants");
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Настройка печати и загрузки билетов из систем бронирования"));
    // stored "-1" reads ticked, absent unticked; a process shows by name
    QVERIFY(form->cbCanDeleteSale->isChecked());
    QVERIFY(!form->cbFillValidator->isChecked());
    QVERIFY(!form->cbDisableEdit->isChecked());
    QCOMPARE(form->ProcessEdit(TFormSabreConstants::FlowRefund)->text(), QStringLiteral("Возврат билета"));
    QVERIFY(!form->BtnSave()->isEnabled());

    // The click goes 6 pixels from the left edge, onto the tick box. The centre of a wide check
    // box can lie beyond its label, where a click does nothing.
    QTest::mouseClick(form->cbFillValidator, Qt::LeftButton, {}, QPoint(6, form->cbFillValidator->height() / 2));
    QVERIFY(form->cbFillValidator->isChecked());
    QVERIFY(form->BtnSave()->isEnabled());
    // the folder chosen gets its separator, a folder with one keeps it
    SetChooseFolderHandler([](QWidget *, const QString &) { return QStringLiteral("/data/sabre"); });
    form->edDirectory->button(0)->click();
    QCOMPARE(form->edDirectory->text(), QStringLiteral("/data/sabre") + QDir::separator());
    // This path ends in a backslash although QDir::separator() is a slash on Unix. The field has
    // to recognise either one and add nothing.
    SetChooseFolderHandler([](QWidget *, const QString &) { return QStringLiteral("C:\\Sabre\\"); });
    form->edDirectory->button(0)->click();
    QCOMPARE(form->edDirectory->text(), QStringLiteral("C:\\Sabre\\"));
    // the process chooser opens the business processes
    m_chosen = QVariant::fromValue(TObjectID::fromInt(KassirProcess));
    form->ProcessEdit(TFormSabreConstants::FlowKassir)->button(0)->click();
    QCOMPARE(m_choices.size(), 1);
    QCOMPARE(m_choices.first().NodeNum, 6032);
    QCOMPARE(form->ProcessEdit(TFormSabreConstants::FlowKassir)->text(), QStringLiteral("Отчёт кассира"));
    TypeAndLeave(form->edSabreKassir, QStringLiteral("KS7"), form->edKodAgenta);
    TypeAndLeave(form->edKodAgenta, QStringLiteral("12345678"), form->edMaxIsp);
    // A comma is accepted as the decimal sign and stored as a point: "12,5" becomes "12.5". In the
    // fields below "3.0" is stored as "3", and "abc", which is no number, as "0".
    TypeAndLeave(form->edMaxIsp, QStringLiteral("12,5"), form->edNumShift);
    TypeAndLeave(form->edNumShift, QStringLiteral("3.0"), form->edSumSpCom);
    TypeAndLeave(form->edSumSpCom, QStringLiteral("abc"), form->edSabreKassir);
    saveScreenshot(env->mainWindow(), QStringLiteral("scs_sabre_constants"));
    form->BtnSave()->click();
    QVERIFY(!form->Modified());

    QCOMPARE(stored(QStringLiteral("IS_FILL_VALIDATOR")), QStringLiteral("-1"));
    // A box nobody touched is written too: this key had no row before the save and now holds "0",
    // as does IS_OLD_BLANK.
    QCOMPARE(stored(QStringLiteral("IS_DISABLE_EDIT")), QStringLiteral("0"));
    QCOMPARE(stored(QStringLiteral("CAN_DELETE_SALE")), QStringLiteral("-1"));
    QCOMPARE(stored(QStringLiteral("IS_OLD_BLANK")), QStringLiteral("0"));
    QCOMPARE(stored(QStringLiteral("SABRE_DIRECTORY")), QStringLiteral("C:\\Sabre\\"));
    QCOMPARE(stored(QStringLiteral("FLOW_KASSIR")), QString::number(KassirProcess));
    // The field shows the process by name, yet saving it untouched has to write back the same id.
    QCOMPARE(stored(QStringLiteral("FLOW_REFUND")), QString::number(RefundProcess));
    QCOMPARE(stored(QStringLiteral("KOD_AGENTA")), QStringLiteral("12345678"));
    QCOMPARE(stored(QStringLiteral("MAX_ISP")), QStringLiteral("12.5"));
    QCOMPARE(stored(QStringLiteral("SABRE_NUM_SHIFT")), QStringLiteral("3"));
    QCOMPARE(stored(QStringLiteral("SABRE_SUM_SP_COM")), QStringLiteral("0"));
    // the cashier's Sabre code is the user's own
    QCOMPARE(stored(QStringLiteral("SABRE_KASSIR"), env->user()), QStringLiteral("KS7"));
    QCOMPARE(stored(QStringLiteral("SABRE_KASSIR")), QStringLiteral("<absent>"));
}

void TestScsSpConstants::sabreExitOnAChangedWindowAsks()
{
    auto *form = openWindow<TFormSabreConstants>(51094, "TFormSabreConstants");
    QVERIFY(form);
    TypeAndLeave(form->edKodAgenta, QStringLiteral("777"), form->edMaxIsp);
    QString question;
    // The answer is prepared first, because the click on exit does not return while the question
    // is open. It is prepared again for the second exit below.
    answerBox(QMessageBox::Cancel, &question);
    form->BtnExit()->click();
    QCOMPARE(question, QStringLiteral("Сохранить изменения?"));
    QVERIFY(form->isVisible());
    // Cancel neither closes the window nor stores anything, so the typed value is still there for
    // the second attempt, where Yes saves and closes in one step.
    QCOMPARE(stored(QStringLiteral("KOD_AGENTA")), QStringLiteral("<absent>"));
    answerBox(QMessageBox::Yes);
    form->BtnExit()->click();
    QVERIFY(!form->isVisible());
    QCOMPARE(stored(QStringLiteral("KOD_AGENTA")), QStringLiteral("777"));
}

// --- the ticket printing settings -------------------------------------------------------------------

void TestScsSpConstants::theNumeratorIsStoredForTheUserOrGlobally_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<bool>("perUser");
    // A null QString, not an empty one: the test checks isNull() and then inserts no constant at
    // all. An absent setting has to act like "-1", with the numerator kept per user.
    QTest::newRow("IS_SABRE_LOCAL absent") << QString() << true;
    QTest::newRow("IS_SABRE_LOCAL -1") << QStringLiteral("-1") << true;
    QTest::newRow("IS_SABRE_LOCAL 0") << QStringLiteral("0") << false;
}

void TestScsSpConstants::theNumeratorIsStoredForTheUserOrGlobally()
{
    QFETCH(QString, local);
    QFETCH(bool, perUser);
    if (!local.isNull())
        setGlobal(QStringLiteral("IS_SABRE_LOCAL"), local);
    // the node's administrator may change a global numerator
    env->loginAs(env->admin());
    auto *form = openWindow<TScsSpConstants>(51095, "TScsSpConstants", true);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Настройка билетопечати"));
    QVERIFY(!form->FieldsReadOnly());
    QVERIFY(form->gbFiscal->isHidden());
    m_chosen = QVariant::fromValue(TObjectID::fromInt(BlankSequence));
    form->edSequence->button(0)->click();
    QCOMPARE(m_choices.last().NodeNum, 6040);
    QCOMPARE(form->edSequence->text(), QStringLiteral("NBLANK141"));
    // Choosing a numerator fills both the start and the end number with its current counter, 5000.
    QCOMPARE(form->edNumStart->text(), QStringLiteral("5000"));
    QCOMPARE(form->edNumEnd->text(), QStringLiteral("5000"));
    // blanks drawn meanwhile are not undone by the save
    exec(QStringLiteral("update sequences set fvalue = 5003 where id = 9801"));
    env->session()->Commit();
    m_chosen = QVariant::fromValue(TObjectID::fromInt(KassirSequence));
    form->edKassirNum->button(0)->click();
    QCOMPARE(form->edKassirNum->text(), QStringLiteral("NKASSIR141"));
    TypeAndLeave(form->edLeft, QStringLiteral("2,5"), form->edTop);
    TypeAndLeave(form->edKodOperator, QStringLiteral("OP1"), form->edTop);
    form->BtnSave()->click();
    QVERIFY(!form->Modified());

    // For stored() a null user means the global row, so exactly one of the two is null in each
    // data row. The numerator has to be found with the owner and be absent with the other, which
    // also catches a save that writes both places.
    TpdUserGroup *owner = perUser ? env->admin() : nullptr;
    TpdUserGroup *other = perUser ? nullptr : env->admin();
    QCOMPARE(stored(QStringLiteral("SABRE_SEQUENCE"), owner), QString::number(BlankSequence));
    QCOMPARE(stored(QStringLiteral("SABRE_NUM_END"), owner), QStringLiteral("5000"));
    QCOMPARE(stored(QStringLiteral("KASSIR_NUM"), owner), QString::number(KassirSequence));
    QCOMPARE(stored(QStringLiteral("SABRE_SEQUENCE"), other), QStringLiteral("<absent>"));
    QCOMPARE(stored(QStringLiteral("SABRE_NUM_END"), other), QStringLiteral("<absent>"));
    // The margin and the operator code belong to the user in every data row, whatever
    // IS_SABRE_LOCAL says.
    QCOMPARE(stored(QStringLiteral("LEFT_SABRE"), env->admin()), QStringLiteral("2.5"));
    QCOMPARE(stored(QStringLiteral("RIGHT_SABRE"), env->admin()), QStringLiteral("0"));
    QCOMPARE(stored(QStringLiteral("SCS_KOD_OPERATOR"), env->admin()), QStringLiteral("OP1"));
    QCOMPARE(plain(QStringLiteral("select fvalue from sequences where id = 9801")).toInt(), 5003);
}

// Saves twice: first while a second session holds the numerator's row, then after it is released.
// The first attempt must leave no trace and keep the window changed, so that the second can
// succeed without retyping.
void TestScsSpConstants::editingTheStartNumberWritesTheCounterUnderALock()
{
    env->loginAs(env->user());
    auto *form = openWindow<TScsSpConstants>(51095, "TScsSpConstants");
    QVERIFY(form);
    m_chosen = QVariant::fromValue(TObjectID::fromInt(BlankSequence));
    form->edSequence->button(0)->click();
    TypeAndLeave(form->edNumStart, QStringLiteral("6000"), form->edNumEnd);
    TypeAndLeave(form->edNumEnd, QStringLiteral("6499"), form->edLeft);
    // A field that has nothing to do with the numerator. It shows whether a save stopped by the
    // lock still leaves its other values behind.
    TypeAndLeave(form->edKodOperator, QStringLiteral("OP2"), form->edLeft);
    // another workstation holds the numerator's row: nothing of the save is kept
    QVERIFY(second());
    // The object belongs to the second session, so its lock stands against the window's session.
    // Lock() returning 0 means the row is held.
    std::unique_ptr<TpdSequences> held(static_cast<TpdSequences *>(
        TPDObject::CreateById(&TpdSequences::staticMetaObject, second(), TObjectID::fromInt(BlankSequence))));
    QCOMPARE(held->Lock(), 0);
    // Cleared so that the single message counted below comes from the refused save.
    env->clearMessages();
    form->BtnSave()->click();
    QCOMPARE(env->messages().size(), 1);
    QVERIFY(form->Modified());
    // Releases the row; without this the second save would meet the lock again.
    second()->Rollback();
    // what the save had written before the lock is not committed by the session's next commit
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select fvalue from sequences where id = 9801")).toInt(), 5000);
    // No SABRE_SEQUENCE was kept for the user, so there is no numerator to read and the value is
    // 0.
    QCOMPARE(GetScsSabreSequenceValue(env->session()), 0.0);
    QCOMPARE(stored(QStringLiteral("SCS_KOD_OPERATOR"), env->user()), QStringLiteral("<absent>"));
    QCOMPARE(stored(QStringLiteral("SABRE_SEQUENCE"), env->user()), QStringLiteral("<absent>"));
    // free again: the counter, the numerator and the end number are written
    form->BtnSave()->click();
    QVERIFY(!form->Modified());
    QCOMPARE(plain(QStringLiteral("select fvalue from sequences where id = 9801")).toInt(), 6000);
    QCOMPARE(stored(QStringLiteral("SABRE_SEQUENCE"), env->user()), QString::number(BlankSequence));
    QCOMPARE(stored(QStringLiteral("SABRE_NUM_END"), env->user()), QStringLiteral("6499"));
    QCOMPARE(stored(QStringLiteral("SCS_KOD_OPERATOR"), env->user()), QStringLiteral("OP2"));
    // a window opened again shows the counter without drawing from it
    env->mdiArea()->closeAllSubWindows();
    auto *again = openWindow<TScsSpConstants>(51096, "TScsSpConstants");
    QVERIFY(again);
    QCOMPARE(again->edSequence->text(), QStringLiteral("NBLANK141"));
    QCOMPARE(again->edNumStart->text(), QStringLiteral("6000"));
    QCOMPARE(again->edNumEnd->text(), QStringLiteral("6499"));
    // The counter is still 6000 after the window showed it. Taking a number just to display it
    // would lose a blank on every opening.
    QCOMPARE(plain(QStringLiteral("select fvalue from sequences where id = 9801")).toInt(), 6000);
}

void TestScsSpConstants::aGlobalNumeratorIsReadOnlyForAPlainUser()
{
    // "0" makes the numerator global. openWindow() is then called without treeAdmin, so the user
    // has no administrator rights on the node; the two together make the fields read-only.
    setGlobal(QStringLiteral("IS_SABRE_LOCAL"), QStringLiteral("0"));
    env->loginAs(env->user());
    auto *form = openWindow<TScsSpConstants>(51095, "TScsSpConstants");
    QVERIFY(form);
    QVERIFY(form->FieldsReadOnly());
    for (QLineEdit *edit : {form->edNumStart, form->edNumEnd, form->edLeft, form->edTop})
        QVERIFY2(edit->isReadOnly(), qPrintable(edit->objectName()));
    QVERIFY(form->edSequence->button(0)->isHidden());
    QVERIFY(form->PrinterEdit(TScsSpConstants::BlankPrinter)->button(0)->isHidden());
    QVERIFY(form->BtnSave()->isHidden());
    QVERIFY(form->ClearButton(TScsSpConstants::BlankPrinter)->isHidden());
    QVERIFY(form->ClearButton(TScsSpConstants::EtktPrinter)->isHidden());
    QVERIFY(!form->ClearButton(TScsSpConstants::AdditionalPrinter)->isHidden());
    // the cashier's own fields stay editable
    QVERIFY(!form->edKodOperator->isReadOnly());
    saveScreenshot(env->mainWindow(), QStringLiteral("scs_sp_constants_read_only"));
}

void TestScsSpConstants::printersAreChosenAndClearedAtOnce()
{
    env->loginAs(env->admin());
    // Inserted before the window opens, so there is a printer to show and then to clear.
    exec(QStringLiteral("insert into constants (id, kod, indication, user_id, fvalue, is_encoded) values (9950, "
                        "'TICKET_PRINTER', 1, %1, 'Старый', 0)")
             .arg(env->admin()->GetID().toInt()));
    env->session()->Commit();
    auto *form = openWindow<TScsSpConstants>(51095, "TScsSpConstants");
    QVERIFY(form);
    QCOMPARE(form->PrinterEdit(TScsSpConstants::AdditionalPrinter)->text(), QStringLiteral("Старый"));
    // The hook replaces the printer dialog, so the result does not depend on the printers of the
    // machine.
    TScsSpConstants::ChoosePrinterHook() = [](QWidget *, const QString &) { return QStringLiteral("Бланки-1"); };
    form->PrinterEdit(TScsSpConstants::BlankPrinter)->button(0)->click();
    QCOMPARE(form->PrinterEdit(TScsSpConstants::BlankPrinter)->text(), QStringLiteral("Бланки-1"));
    QVERIFY(form->Modified());
    // "Очистить" writes the empty printer without "Сохранить"
    form->ClearButton(TScsSpConstants::AdditionalPrinter)->click();
    QCOMPARE(form->PrinterEdit(TScsSpConstants::AdditionalPrinter)->text(), QString());
    // The test accepts a deleted row as well as one holding an empty value.
    QVERIFY(QStringList({QString(), QStringLiteral("<absent>")}).contains(stored(QStringLiteral("TICKET_PRINTER"), env->admin())));
    // Clearing one printer must not save the rest of the window: the blank printer chosen above is
    // still unsaved and gets its row only after the click on save.
    QCOMPARE(stored(QStringLiteral("SABRE_PRINTER"), env->admin()), QStringLiteral("<absent>"));
    form->BtnSave()->click();
    QCOMPARE(stored(QStringLiteral("SABRE_PRINTER"), env->admin()), QStringLiteral("Бланки-1"));
}

// --- the fiscal panel ---------------------------------------------------------------------------------

void TestScsSpConstants::outsideTheFiscalModeThePanelIsHiddenAndSilent()
{
    // A listener on the configured address takes the place of the server. A window that tried to
    // reach it while opening would show up as a connection within the 300 ms waited below.
    QTcpServer watch;
    QVERIFY(watch.listen(QHostAddress::LocalHost, 0));
    FinFiscalServer() = {QStringLiteral("127.0.0.1"), int(watch.serverPort())};
    auto *form = openWindow<TScsSpConstants>(51095, "TScsSpConstants");
    QVERIFY(form);
    QVERIFY(form->gbFiscal->isHidden());
    QVERIFY(!watch.waitForNewConnection(300));
    QVERIFY(m_notices.isEmpty());
}

void TestScsSpConstants::aSilentServerAndAMissingProgramAreReported()
{
    FiscalMode() = true;
    FinFiscalServer() = {QStringLiteral("127.0.0.1"), int(freePort())};
    // The folder "nothing" is never created, so the program file cannot exist. The path still has
    // to appear in the field and later in the error notice.
    const QString missing = m_serverDir->filePath(QStringLiteral("nothing/FiscalServer"));
    writeServerPath(missing);
    auto *form = openWindow<TScsSpConstants>(51095, "TScsSpConstants");
    QVERIFY(form);
    QVERIFY(form->gbFiscal->isVisible());
    QCOMPARE(form->edFrServ->text(), missing);
    // Opening the window in fiscal mode makes one check by itself, before a button is pressed. The
    // list is cleared after it so that the next count covers just the click.
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().text, QStringLiteral("Нет ответа от сервера печати!"));
    QCOMPARE(m_notices.first().icon, TBalloonIcon::Error);
    m_notices.clear();
    form->btCheck->click();
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().text, QStringLiteral("Нет ответа от сервера печати!"));
    m_notices.clear();
    form->btStart->click();
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().text, QStringLiteral("Ошибка запуска сервера\r\nФайл ") + missing + QStringLiteral(" не найден"));
    QCOMPARE(FindFiscalServer(), 0);
    // nothing running: "Перезапуск" does nothing
    m_notices.clear();
    form->btRestart->click();
    QVERIFY(m_notices.isEmpty());
    QCOMPARE(FindFiscalServer(), 0);
    saveScreenshot(env->mainWindow(), QStringLiteral("scs_sp_constants_no_server"));
}

// Follows one server through its pid: starting while it runs keeps the pid, while a restart by
// button or by a changed port must give a new one. The notices alone would not prove that a
// process was replaced.
void TestScsSpConstants::thePanelChecksStartsAndRestartsTheRunningServer()
{
    const quint16 port = freePort();
    const qint64 first = runServer(port);
    QVERIFY(first);
    QCOMPARE(FindFiscalServer(), first);
    writeServerPath(m_serverPath);
    FiscalMode() = true;
    FinFiscalServer() = {QStringLiteral("127.0.0.1"), int(port)};
    auto *form = openWindow<TScsSpConstants>(51095, "TScsSpConstants");
    QVERIFY(form);
    // This box is not the TCP port. The server goes on answering on the same TCP port after the
    // box changes from 1 to 3.
    QCOMPARE(form->cbPort->currentText(), QStringLiteral("1"));
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().text, QStringLiteral("Подключен фискальный регистратор № SIM0141"));
    QCOMPARE(m_notices.first().icon, TBalloonIcon::Info);
    QCOMPARE(form->lbConnectedFr->text(), QStringLiteral("SIM0141"));
    saveScreenshot(env->mainWindow(), QStringLiteral("scs_sp_constants_fiscal"));

    m_notices.clear();
    form->btStart->click();
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().text, QStringLiteral("Сервер фискального регистратора уже запущен"));
    QCOMPARE(FindFiscalServer(), first);

    m_notices.clear();
    form->btRestart->click();
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().text, QStringLiteral("Сервер фискального регистратора перезапущен"));
    // This local name hides the fixture's second(), the other database session, for the rest of
    // the function.
    const qint64 second = FindFiscalServer();
    QVERIFY(second);
    QVERIFY(second != first);
    // The notice may come before the new server accepts connections, so the test waits here before
    // it causes the next restart.
    QVERIFY(listening(port, 5000));

    // another port is stored with the window's properties and restarts the server
    form->cbPort->setFocus();
    // Real key presses change the box as a user would; two steps down lead from 1 to 3.
    QTest::keyClick(form->cbPort, Qt::Key_Down);
    QTest::keyClick(form->cbPort, Qt::Key_Down);
    QCOMPARE(form->cbPort->currentText(), QStringLiteral("3"));
    QVERIFY(form->Modified());
    m_notices.clear();
    form->BtnSave()->click();
    QVERIFY(!form->Modified());
    // Read through StoredValue() and not stored(), because the port lies with the window's
    // properties and not in the constants table.
    QCOMPARE(form->StoredValue(QStringLiteral("Port")).toInt(), 3);
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().text, QStringLiteral("Сервер фискального регистратора перезапущен"));
    const qint64 third = FindFiscalServer();
    QVERIFY(third);
    QVERIFY(third != second);
    // a window opened again takes the stored port
    env->mdiArea()->closeAllSubWindows();
    // The window checks the server as it opens, so the restarted one has to be listening by then.
    QVERIFY(listening(port, 5000));
    auto *again = openWindow<TScsSpConstants>(51096, "TScsSpConstants");
    QVERIFY(again);
    QCOMPARE(again->cbPort->currentText(), QStringLiteral("3"));
}

void TestScsSpConstants::aFailingRegistrarBecomesANotice_data()
{
    QTest::addColumn<int>("fault");
    // Holds only the beginning of the expected text. The test compares with startsWith(), so
    // details that follow the line break may vary.
    QTest::addColumn<QString>("notice");
    // 0 the connection dropped on the number's command, 1 the command refused, 2 nothing listens
    QTest::newRow("closed by the server") << 0 << QStringLiteral("Ошибка соединения. Перезапустите сервер\r\n");
    QTest::newRow("refused") << 1 << QStringLiteral("Ошибка соединения. \r\n");
    QTest::newRow("no server") << 2 << QStringLiteral("Нет ответа от сервера печати!");
}

void TestScsSpConstants::aFailingRegistrarBecomesANotice()
{
    QFETCH(int, fault);
    QFETCH(QString, notice);
    // The simulator runs inside this program, so no server process is started and a fault can be
    // switched on between two checks.
    TFiscalSimulator sim;
    sim.SetNumber(QStringLiteral("SIM0142"));
    QVERIFY(sim.Start());
    FinFiscalServer() = {QStringLiteral("127.0.0.1"), int(sim.Port())};
    FiscalMode() = true;
    auto *form = openWindow<TScsSpConstants>(51095, "TScsSpConstants");
    QVERIFY(form);
    // The first check, made on opening, has to succeed. The fault is set only afterwards, so it
    // strikes a window that has already connected once.
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().text, QStringLiteral("Подключен фискальный регистратор № SIM0142"));
    if (fault == 0)
        sim.DropBefore(19);
    else if (fault == 1)
        sim.Refuse(19, 2);
    else
        sim.SetDead(true);
    m_notices.clear();
    form->btCheck->click();
    QCOMPARE(m_notices.size(), 1);
    QVERIFY2(m_notices.first().text.startsWith(notice), qPrintable(m_notices.first().text));
    QCOMPARE(m_notices.first().icon, TBalloonIcon::Error);
    // the window stays usable: the next check connects again
    sim.SetDead(false);
    m_notices.clear();
    form->btCheck->click();
    QCOMPARE(m_notices.size(), 1);
    QCOMPARE(m_notices.first().text, QStringLiteral("Подключен фискальный регистратор № SIM0142"));
    sim.Stop();
}

// The class with Q_OBJECT is declared in this .cpp, so the moc output has to be included at the
// end, after the class is complete; without it the program would not link.
QTEST_MAIN(TestScsSpConstants)
#include "tst_scs_sp_constants.moc"
