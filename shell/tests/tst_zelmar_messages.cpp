// The message journal, the delivery history and the message board (screenshots in the build folder).
#include "../zelmar_messages.h"

#include <core/base/fw_ids.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_session.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_user_group_member.h>
#include <core/system/sys_pd_zelmar_message.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/tests/forms_testing.h>
#include <testing/widget_test.h>

#include <QPushButton>
#include <QToolButton>
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

using namespace zelmar::testing;
using zelmar::operations::IdOf;

// Drives the journal, the delivery history, the board and the edit dialog through their forms,
// with a new test environment for each test. A test saves its users and messages through the
// persistent classes, opens a form by its class with open(), and compares what the form or the
// database then holds. Notices and chooser windows are replaced by handlers that record into infos
// and askedBooks, and answerModal() serves the modal dialog, so nothing waits for a person. QtTest
// calls init() before and cleanup() after a test, so the order of the tests does not matter.
class TestZelmarMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void sendingDeliversOneRowPerMemberEveryTime();
    void historyListsTheDeliveredRows();
    void boardShowsMarkupAndOpensThePageOnALeftClick();
    void dialogEditsTheMessage();
    void journalShowsTheNewestFirstWithTypePicturesAndPreview();
    void chooseButtonsTakeTheChosenRecord();

private:
    TFormBaseDBGrid *open(TFormClass cls);
    TpdUserGroup *addUser(const QString &name);
    TObjectID addMessage(TpdUserGroup *addressee, const QString &content);
    int rowsOf(TObjectID messageId);
    void exec(const QString &sql);
    // Answers every chooser with the id and records the books asked for.
    void answerChoosers(TObjectID id);

    // Book numbers in the order they were asked for. It fills only while the handler of
    // answerChoosers() is installed, and a test clears it before each part it wants to count
    // alone.
    QList<int> askedBooks;
    // The handler found at the start of the test, put back by cleanup().
    TSelectFromNsiHandler oldChooser;

    std::unique_ptr<FormsTestEnv> env;
    // Each entry belongs to the form at the same index in forms. The unique_ptr keeps its address
    // fixed when the vector grows, which the raw pointer given to the form relies on.
    std::vector<std::unique_ptr<TParamsDBGrid>> params;
    std::vector<std::unique_ptr<TFormBaseDBGrid>> forms;
    // Texts of the notices shown since init(), in order.
    QStringList infos;
    TShowInfoHandler oldInfo;
};

void TestZelmarMessages::init()
{
    env = std::make_unique<FormsTestEnv>();
    // A failed check leaves init() at once, and QtTest then does not run the test function, so no
    // test starts without a working session.
    QVERIFY2(env->isValid(), qPrintable(env->errorString()));
    RegisterCommonClasses();
    RegisterZelmarMessageForms();
    infos.clear();
    oldInfo = SetShowInfoHandler([this](const QString &text) { infos << text; });
    askedBooks.clear();
    // Setting an empty handler also returns the previous one. A test that presses a choose button
    // has to install its answer first.
    oldChooser = SetSelectFromNsiHandler({});
}

void TestZelmarMessages::cleanup()
{
    // The test's handlers capture this object, so they are taken out of the global hooks before
    // anything else is torn down.
    SetShowInfoHandler(oldInfo);
    SetSelectFromNsiHandler(oldChooser);
    // The order matters: forms were created with pointers to their params, and both work on the
    // session that env provides, so env goes last.
    forms.clear();
    params.clear();
    env.reset();
}

// Returns null when the window is not exposed in time, hence the QVERIFY after each call. The form
// stays owned by forms, so the pointer holds until cleanup().
TFormBaseDBGrid *TestZelmarMessages::open(TFormClass cls)
{
    params.push_back(std::make_unique<TParamsDBGrid>());
    params.back()->UseTransactions = true;
    forms.emplace_back(TFormBaseDBGrid::CreateWithParams(cls, params.back().get(), QStringLiteral("DEF")));
    forms.back()->resize(900, 300);
    forms.back()->show();
    if (!QTest::qWaitForWindowExposed(forms.back().get()))
        return nullptr;
    return forms.back().get();
}

// Saves a user, marked by GType "0" where the groups in these tests have "1". It does not commit:
// the row waits in the session for addMessage() or for the test's own commit.
TpdUserGroup *TestZelmarMessages::addUser(const QString &name)
{
    auto *u = new TpdUserGroup(env->session());
    u->SetName(name);
    u->SetGType(QStringLiteral("0"));
    u->Save();
    return u;
}

// The addressee may be a user or a group, but must be saved already, because only its ID goes into
// the message. The commit also covers whatever users, groups and links were saved before it in
// this session.
TObjectID TestZelmarMessages::addMessage(TpdUserGroup *addressee, const QString &content)
{
    TpdZelmarMessage m(env->session());
    m.SetContent(content);
    m.SetInfo(QStringLiteral("Внимание"));
    m.SetUserGetId(addressee->GetID());
    m.Save();
    env->session()->Commit();
    return m.GetID();
}

// Counts by SQL and not through a form, so the tests see the stored rows even if a grid would show
// them differently.
int TestZelmarMessages::rowsOf(TObjectID messageId)
{
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    q->SetSQL(QStringLiteral("select count(*) from zelmar_message_recipient where zelmar_message_id = ")
        + IDToStr(messageId));
    q->Open();
    return q->FieldValue(0).toInt();
}

// Changes rows directly, past the persistent objects, and commits. An object loaded earlier keeps
// its old values.
void TestZelmarMessages::exec(const QString &sql)
{
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    env->session()->BeforeExecute();
    env->session()->ExecSQL(q.get(), sql, nullptr, nullptr);
    env->session()->Commit();
}

// The id is captured by value and serves every book alike, so a test calls this again before a
// button that needs another kind of record. Returning true counts as a choice made.
void TestZelmarMessages::answerChoosers(TObjectID id)
{
    SetSelectFromNsiHandler([this, id](const TNsiChoice &choice, QVariant &value) {
        askedBooks << choice.NodeNum;
        value = QVariant::fromValue(id);
        return true;
    });
}

// A group message becomes one row for each member, and sending again adds a full set: three
// members give 3 rows, then 6. An empty group gives none but still reports success.
void TestZelmarMessages::sendingDeliversOneRowPerMemberEveryTime()
{
    auto *group = new TpdUserGroup(env->session());
    group->SetName(QStringLiteral("КАССИРЫ"));
    group->SetGType(QStringLiteral("1"));
    group->Save();
    for (const char *name : {"ИВАНОВ", "ПЕТРОВ", "СИДОРОВ"}) {
        TpdUserGroup *u = addUser(QString::fromUtf8(name));
        // Membership is a row of its own holding two IDs, so the group and the user are both saved
        // before it.
        auto *link = new TpdUserGroupMember(env->session());
        link->SetGroupID(group->GetID());
        link->SetMemberID(u->GetID());
        link->Save();
    }
    auto *empty = new TpdUserGroup(env->session());
    empty->SetName(QStringLiteral("ПУСТАЯ"));
    empty->SetGType(QStringLiteral("1"));
    empty->Save();
    const TObjectID toGroup = addMessage(group, QStringLiteral("Касса закрыта"));
    const TObjectID toNobody = addMessage(empty, QStringLiteral("Никому"));

    auto *form = static_cast<TFormZelmarMessage *>(open(&TFormZelmarMessage::staticMetaObject));
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Журнал сообщений"));
    QCOMPARE(form->aExport()->text(), QStringLiteral("Отправить сообщение"));
    // The action sends the current record, and the journal holds two messages, so the wanted one
    // is located first.
    QVERIFY(form->LocateValue(QStringLiteral("ID"), QVariant::fromValue(toGroup)));
    form->aExport()->trigger();
    QCOMPARE(rowsOf(toGroup), 3);
    QCOMPARE(infos, QStringList {QStringLiteral("Сообщение отправлено.")});
    form->aExport()->trigger();
    QCOMPARE(rowsOf(toGroup), 6);
    saveScreenshot(form, QStringLiteral("zelmar_message_journal"));

    QVERIFY(form->LocateValue(QStringLiteral("ID"), QVariant::fromValue(toNobody)));
    form->aExport()->trigger();
    QCOMPARE(rowsOf(toNobody), 0);
    // Three sends so far, two to the group and one to the empty group, each with its own notice.
    QCOMPARE(infos.size(), 3);
    QCOMPARE(infos.last(), QStringLiteral("Сообщение отправлено."));
}

// Delivers without the journal: a message to a single user has to give exactly one history row.
// The key fields and the linked name and content are both compared, so a broken link between the
// tables would show as well.
void TestZelmarMessages::historyListsTheDeliveredRows()
{
    TpdUserGroup *u = addUser(QStringLiteral("ИВАНОВ"));
    const TObjectID id = addMessage(u, QStringLiteral("Привет"));
    std::unique_ptr<TpdZelmarMessage> m(new TpdZelmarMessage(env->session()));
    m->Load(id);
    DeliverZelmarMessage(m.get());
    // The delivery is committed here by the caller, before the history form is opened.
    env->session()->Commit();
    TFormBaseDBGrid *form = open(&TFormMessageRecipient::staticMetaObject);
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("История сообщений"));
    QCOMPARE(form->RowCount(), 1);
    QCOMPARE(IdOf(form->CurrentFieldValue(QStringLiteral("ZelmarMessageId"))), id);
    QCOMPARE(IdOf(form->CurrentFieldValue(QStringLiteral("UserRecipientId"))), u->GetID());
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("UserRecipient.Name")).toString(), QStringLiteral("ИВАНОВ"));
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("ZelmarMessage.Content")).toString(), QStringLiteral("Привет"));
    QVERIFY(FormClassDescriptions().contains(QStringLiteral("TFormMessageRecipient=Сообщения пользователей")));
    QVERIFY(FormClassDescriptions().contains(QStringLiteral("TFormZelmarMessage=Сообщения")));
    // These numbers tie the forms to the tree. 6126 is also the book that the history's message
    // button asks for in chooseButtonsTakeTheChosenRecord().
    QCOMPARE(TFormBase::GetTreeNum(&TFormMessageRecipient::staticMetaObject), 6127);
    QCOMPARE(TFormBase::GetTreeNum(&TFormZelmarMessage::staticMetaObject), 6126);
    saveScreenshot(form, QStringLiteral("zelmar_message_history"));
}

void TestZelmarMessages::boardShowsMarkupAndOpensThePageOnALeftClick()
{
    TZelmarWebMessage board;
    QStringList opened;
    // Collects the query a click asks for, so the test can check both its text and how often it
    // was sent.
    board.OnOpenPage = [&opened](const QString &query) { opened << query; };
    QCOMPARE(board.size(), QSize(634, 33));
    QVERIFY(board.windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(board.windowFlags() & Qt::FramelessWindowHint);
    board.ShowBoardText(QStringLiteral("<b>Скидки</b> <img src=\"http://127.0.0.1:1/x.png\"><script>x()</script>"),
        QStringLiteral("#000000"), 3);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    // Markup is markup: the tags do not show as text.
    QVERIFY2(board.BoardPlainText().startsWith(QStringLiteral("Скидки")), qPrintable(board.BoardPlainText()));
    QVERIFY(!board.BoardPlainText().contains(QStringLiteral("<b>")));
    const int before = board.Offset();
    board.Step();
    // The third argument of ShowBoardText() is the distance of one step, and the text moves left:
    // from an offset of 100 it would go to 97.
    QCOMPARE(board.Offset(), before - 3);
    for (int i = 0; i < 200; ++i)
        board.Step();
    saveScreenshot(&board, QStringLiteral("zelmar_message_board"));

    // A right click opens no menu and keeps the board.
    QTest::mouseClick(&board, Qt::RightButton, {}, QPoint(20, 15));
    // QTest::mouseClick() sends only the press and the release to a widget, so the context menu
    // event is sent by hand to cover that path too.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(20, 15));
    QApplication::sendEvent(&board, &menu);
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(board.isVisible());
    QVERIFY(opened.isEmpty());

    QTest::mouseClick(&board, Qt::LeftButton, {}, QPoint(20, 15));
    QVERIFY(!board.isVisible());
    // Comparing the whole list also proves that the page was asked for once, and not by the right
    // click before.
    QCOMPARE(opened, QStringList {QStringLiteral("?AUTOLOG=TRUE&AUTOLOGPG=BOARD")});
}

// Checks that the dialog shows the stored addressee, that OK writes the new text into the object,
// and that the untouched addressee survives.
void TestZelmarMessages::dialogEditsTheMessage()
{
    TpdUserGroup *first = addUser(QStringLiteral("ИВАНОВ"));
    const TObjectID id = addMessage(first, QStringLiteral("Старый текст"));
    TpdZelmarMessage message(env->session());
    message.Load(id);
    QString shownAddressee;
    // Must be set before ExecuteParams(), which returns only when the dialog is closed. The
    // reference captures hold for the same reason: the locals outlive the modal run. A QVERIFY in
    // here leaves only the lambda.
    answerModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TFormZelmarMessageDlg *>(w);
        QVERIFY(dlg);
        shownAddressee = dlg->edUserGet->text();
        dlg->mmContent->setPlainText(QStringLiteral("Новый текст"));
        saveScreenshot(dlg, QStringLiteral("zelmar_message_dialog"));
        dlg->btnOk()->click();
    });
    TParamsEdit params(&message, TParamsEdit::mdEdit, env->session());
    QCOMPARE(TFormBaseDB::ExecuteParams(&TFormZelmarMessageDlg::staticMetaObject, &params), 1);
    QCOMPARE(shownAddressee, QStringLiteral("ИВАНОВ"));
    // Read from the object given to the dialog, without loading it again.
    QCOMPARE(message.Content(), QStringLiteral("Новый текст"));
    QCOMPARE(message.UserGetId(), first->GetID());
}

// Checks the sorting by change time, the picture column for the type and the visible preview.
void TestZelmarMessages::journalShowsTheNewestFirstWithTypePicturesAndPreview()
{
    TpdUserGroup *u = addUser(QStringLiteral("ИВАНОВ"));
    const TObjectID older = addMessage(u, QStringLiteral("Старое сообщение"));
    const TObjectID newer = addMessage(u, QStringLiteral("Новое сообщение"));
    const TObjectID middle = addMessage(u, QStringLiteral("Среднее"));
    // The times disagree with the order of creation on purpose. The rows were added as older,
    // newer, middle, but their dates are January, March and February, so a list sorted by ID in
    // either direction would fail.
    const struct
    {
        TObjectID id;
        const char *time;
        int type;
    } rows[] = {{older, "2012-01-01 10:00:00", 0}, {newer, "2012-03-01 10:00:00", 1}, {middle, "2012-02-01 10:00:00", 3}};
    for (const auto &row : rows)
        exec(QStringLiteral("update zelmar_message set changetime = '%1', gtype = %2 where zelmar_message_id = %3")
                 .arg(QLatin1String(row.time))
                 .arg(row.type)
                 .arg(IDToStr(row.id)));
    auto *form = static_cast<TFormZelmarMessage *>(open(&TFormZelmarMessage::staticMetaObject));
    QVERIFY(form);
    TbrxDBGrid *grid = form->DBGrid();
    const int type = grid->columnByField(QStringLiteral("Gtype"));
    const int content = grid->columnByField(QStringLiteral("Content"));
    const GridColumn typeColumn = grid->column(type);
    QCOMPARE(typeColumn.kind(), GridColumnKind::ImagePick);
    QCOMPARE(typeColumn.editor.imageTexts,
        (QStringList {QStringLiteral("Info"), QStringLiteral("Error"), QStringLiteral("Warning"), QStringLiteral("OK")}));
    QCOMPARE(typeColumn.editor.images.size(), 4);
    QCOMPARE(grid->column(content).rowIndex, 1);
    QVERIFY(grid->isPreviewVisible());
    // newest change first, whatever the order of the ids
    QStringList shown;
    // A position counts rows as shown. The proxy turns it into a source row before the text is
    // read, so the loop sees the sorted order and not the loading order.
    for (int position = 0; position < 3; ++position)
        shown << grid->proxy()->cellText(grid->proxy()->sourceRowAt(position), content);
    QCOMPARE(shown, (QStringList {QStringLiteral("Новое сообщение"), QStringLiteral("Среднее"),
                        QStringLiteral("Старое сообщение")}));
    form->resize(1100, 600);
    grid->setCurrentSourceRow(grid->proxy()->sourceRowAt(0));
    // Lets pending events run, so the new size and current row reach the screen before the picture
    // is taken.
    QTest::qWait(20);
    saveScreenshot(form, QStringLiteral("zelmar_message_journal_types"));
}

// Presses the choose buttons of the journal, the history and the dialog in turn, and checks which
// book each asks for and that the chosen record lands in both the key field and the linked text.
void TestZelmarMessages::chooseButtonsTakeTheChosenRecord()
{
    TpdUserGroup *first = addUser(QStringLiteral("ИВАНОВ"));
    TpdUserGroup *second = addUser(QStringLiteral("ПЕТРОВ"));
    env->session()->Commit();
    const TObjectID message = addMessage(first, QStringLiteral("Первое"));
    const TObjectID other = addMessage(first, QStringLiteral("Другое"));

    // the journal's addressee
    auto *journal = static_cast<TFormZelmarMessage *>(open(&TFormZelmarMessage::staticMetaObject));
    QVERIFY(journal);
    QVERIFY(journal->LocateValue(QStringLiteral("ID"), QVariant::fromValue(message)));
    answerChoosers(second->GetID());
    TbrxDBGrid *grid = journal->DBGrid();
    // The grid's signal is emitted directly, so no pixel position of the button is needed. The
    // change is checked right after it, which works because the handler answers without opening a
    // window.
    Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("UserGet.Name")), grid->currentSourceRow(), 0);
    QCOMPARE(askedBooks, QList<int> {6060});
    QCOMPARE(IdOf(journal->CurrentFieldValue(QStringLiteral("UserGetId"))), second->GetID());
    QCOMPARE(journal->CurrentFieldValue(QStringLiteral("UserGet.Name")).toString(), QStringLiteral("ПЕТРОВ"));

    // the history's recipient and message
    std::unique_ptr<TpdZelmarMessage> m(new TpdZelmarMessage(env->session()));
    m->Load(message);
    // The journal part gave this message the second user as addressee. The first is set again, so
    // that the history row starts with ИВАНОВ and the change to ПЕТРОВ can be seen.
    m->SetUserGetId(first->GetID());
    DeliverZelmarMessage(m.get());
    env->session()->Commit();
    TFormBaseDBGrid *history = open(&TFormMessageRecipient::staticMetaObject);
    QVERIFY(history);
    // Forgets the journal's request. The handler still answers with the second user, which the
    // recipient button needs next.
    askedBooks.clear();
    TbrxDBGrid *rows = history->DBGrid();
    Q_EMIT rows->buttonClicked(rows->columnByField(QStringLiteral("UserRecipient.Name")), rows->currentSourceRow(), 0);
    QCOMPARE(history->CurrentFieldValue(QStringLiteral("UserRecipient.Name")).toString(), QStringLiteral("ПЕТРОВ"));
    // From here the answer is a message ID, because the next button picks a message.
    answerChoosers(other);
    Q_EMIT rows->buttonClicked(rows->columnByField(QStringLiteral("ZelmarMessage.Content")), rows->currentSourceRow(), 0);
    // Both history buttons are counted together: 6060 for the recipient, then 6126 for the
    // message.
    QCOMPARE(askedBooks, (QList<int> {6060, 6126}));
    QCOMPARE(IdOf(history->CurrentFieldValue(QStringLiteral("ZelmarMessageId"))), other);
    QCOMPARE(history->CurrentFieldValue(QStringLiteral("ZelmarMessage.Content")).toString(), QStringLiteral("Другое"));

    // the dialog's addressee button
    askedBooks.clear();
    answerChoosers(second->GetID());
    TpdZelmarMessage edited(env->session());
    // This message is still addressed to the first user, so ПЕТРОВ in the dialog can come only
    // from its button.
    edited.Load(other);
    QString shown;
    answerModal([&](QWidget *w) {
        auto *dlg = qobject_cast<TFormZelmarMessageDlg *>(w);
        QVERIFY(dlg);
        // A real click this time, made while the dialog is modal.
        QTest::mouseClick(dlg->edUserGet->button(0), Qt::LeftButton);
        shown = dlg->edUserGet->text();
        dlg->btnOk()->click();
    });
    TParamsEdit params(&edited, TParamsEdit::mdEdit, env->session());
    QCOMPARE(TFormBaseDB::ExecuteParams(&TFormZelmarMessageDlg::staticMetaObject, &params), 1);
    QCOMPARE(askedBooks, QList<int> {6060});
    QCOMPARE(shown, QStringLiteral("ПЕТРОВ"));
    QCOMPARE(edited.UserGetId(), second->GetID());
}

// Supplies main() with the application object. The moc output is included below because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestZelmarMessages)
#include "tst_zelmar_messages.moc"
