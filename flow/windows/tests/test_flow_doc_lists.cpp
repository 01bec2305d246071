// The document lists of both grid families on Firebird, driven through their actions, buttons
// and grids on the offscreen platform, with a screenshot of each list: the node filter, close and
// reopen, the status button, double click, the change of state (rights and the other attachment's
// row lock), the entries, the administrator runs, the logs, the status bookmarks and the list print.
#include <flow/tests/ops_fixture.h>

#include <flow/windows/flow_doc_bookmark.h>
#include <flow/windows/flow_doc_lists.h>

#include <flow/flow_doc_list_logic.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/window_host.h>

#include <core/base/fw_messages.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/fw_registry.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>

#include <testing/widget_test.h>

#include <QAction>
#include <QTabBar>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <cstdio>
#include <utility>

using zelmar::testing::OpsTest;

// The lists of the test documents, one per family.
class TFormTestFlowDocBase : public TFormFlowDoc
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdTestDoc")
public:
    // The constructor has to be invokable, because open() passes nothing but the meta-object of
    // the form class to the functions that create a list.
    Q_INVOKABLE explicit TFormTestFlowDocBase(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormFlowDoc(owner, keySuffix)
    {
    }
};

class TFormTestFlowDocList : public TFormFlowDocNumDat
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdTestDoc")
public:
    Q_INVOKABLE explicit TFormTestFlowDocList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormFlowDocNumDat(owner, keySuffix)
    {
    }
};

class TFormTestFlowCxDocList : public TFormFlowcxDoc2
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdTestDoc")
public:
    Q_INVOKABLE explicit TFormTestFlowCxDocList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormFlowcxDoc2(owner, keySuffix)
    {
    }
};

// The accounting operations of a process, standing in for the finance module's class.
class TpdFinTypeCalcNew : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(TObjectID ProcessId READ ProcessId WRITE SetProcessId)
public:
    Q_INVOKABLE explicit TpdFinTypeCalcNew(TFWObject *owner = nullptr) : TPDObject(owner) { }
    TObjectID ProcessId() const { return m_processId; }
    void SetProcessId(TObjectID v) { SetIDField(m_processId, v); }

private:
    TObjectID m_processId;
};

// Maps the ProcessId property to the column process_id. The table behind it does not come with the
// fixture: the test of the entries creates it.
class TdmFinTypeCalcNew : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmFinTypeCalcNew(TDMSession *session) : TSQLObject3(session)
    {
        // The first name must match the Q_PROPERTY of the object class, the second the column of
        // the table.
        AddField(&TpdFinTypeCalcNew::staticMetaObject, QStringLiteral("ProcessId"), QStringLiteral("process_id"));
    }
    QString TableName() const override { return QStringLiteral("test_fin_type"); }
};

namespace {

// Opens real lists in an offscreen main window and replaces what would stop for a user: messages
// are collected, and the chooser of reference lists is recorded and answered from nsiAnswer. A
// test stores documents, opens a list, triggers its actions or buttons, and then checks the rows
// in the database and what was recorded.
class FlowDocListsTest : public OpsTest
{
protected:
    void SetUp() override
    {
        OpsTest::SetUp();
        // The folder functions return references, so the old paths are copied before the next
        // lines overwrite them. From here on forms and reports use a temporary folder instead of
        // the configured ones.
        oldForms = FormFolder();
        oldReports = ReportsFolder();
        FormFolder() = folder.path();
        ReportsFolder() = folder.path();
        window = std::make_unique<QMainWindow>();
        area = new QMdiArea(window.get());
        window->setCentralWidget(area);
        window->resize(1000, 600);
        // The lists find their main window and MDI area through this global setting, which
        // TearDown clears before the window is destroyed.
        SetWindowHost(window.get(), area);
        oldMessage = SetShowMessageHandler([this](const QString &text) { messages << text; });
        // Plays the user in the chooser. Each request is recorded first, also when it is then
        // cancelled. An invalid nsiAnswer, which is the initial one, means cancel: the value stays
        // untouched and the result is false.
        oldNsi = SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
            choices << choice;
            if (!nsiAnswer.isValid())
                return false;
            value = nsiAnswer;
            return true;
        });
        RegisterClassOnce(&TpdFinTypeCalcNew::staticMetaObject, QStringLiteral("Учетная операция"),
                          &TdmFinTypeCalcNew::staticMetaObject);
        ZelmarBin().Put(QStringLiteral("SQL\\test_fin_type\\CreateByProcessID.sqlib"),
                        QStringLiteral("Result = 'select * from test_fin_type where process_id = :ProcessId order by id';"));
    }

    void TearDown() override
    {
        // The order matters here. The lists close while their window, area and parameters still
        // exist; the parameters go next, because the lists were created from raw pointers to them;
        // then the host setting is cleared, and only after that is the window deleted.
        forms.clear();
        openParams.clear();
        SetWindowHost(nullptr, nullptr);
        window.reset();
        SetShowMessageHandler(oldMessage);
        SetSelectFromNsiHandler(oldNsi);
        // Tests put in printers that capture their own local variables, so the printer from before
        // the test has to come back.
        FlowDocListPrinter() = savedPrinter;
        FormFolder() = oldForms;
        ReportsFolder() = oldReports;
        OpsTest::TearDown();
    }

    // Stores a document in the given status and returns its id. The commit makes the row visible
    // to the second attachment, which can lock only what it can see. The object stays owned by the
    // fixture, so callers work with the id alone.
    TObjectID doc(TpdProcessIn *p, int st)
    {
        TpdTestDoc *d = addDoc(p, st);
        session->Commit();
        keep.emplace_back(d);
        return d->GetID();
    }

    // The list of the node, shown and loaded: an MDI child, or a window of its own (as a chooser
    // is).
    template <class Form>
    Form *open(TpdTree *on = nullptr, bool mdi = false)
    {
        Form *form = nullptr;
        if (mdi) {
            form = static_cast<Form *>(TFormBaseDBGrid::CreateMDI(&Form::staticMetaObject, window.get(), on ? on : node));
            window->show();
            form->MdiSubWindow()->show();
            QApplication::processEvents();
            // the offscreen area may show the child before the list can load
            if (!form->Dataset()->Active())
                form->Action(QStringLiteral("aRefresh"))->trigger();
            // The flag tells OpenForm that an MDI list frees itself on close and must not be
            // deleted by hand.
            forms.emplace_back(form, true);
        } else {
            // The parameters are passed as a raw pointer, so they are kept in openParams and
            // outlive the list.
            auto params = std::make_unique<TParamsDBGrid>();
            params->KeyField = QStringLiteral("ID");
            params->TreeNode = on ? on : node;
            params->ListType = TFormBaseDBGrid::KeepListType;
            form = static_cast<Form *>(TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, params.get(), QString()));
            form->resize(1000, 500);
            form->show();
            QApplication::processEvents();
            forms.emplace_back(form, false);
            openParams.push_back(std::move(params));
        }
        // Drops whatever was reported while opening, so a test sees only the messages of its own
        // actions. The recorded choices are not cleared here.
        messages.clear();
        return form;
    }

    // Finds the row of a document by its ID field with a plain scan of the loaded rows. The result
    // is -1 when the list does not show the document, which the bookmark test uses to prove that
    // it is absent.
    static int rowOf(TFormBaseDBGrid *form, TObjectID id)
    {
        TPDListDataset *ds = form->Dataset();
        for (int row = 0; row < ds->RecordCount(); ++row)
            if (ds->Value(row, ds->FieldIndex(QStringLiteral("ID"))).value<TObjectID>() == id)
                return row;
        return -1;
    }
    // Selects the given documents and makes the first one current. The list of ids must not be
    // empty, and each document must be shown by the list, since the row numbers are used without a
    // check.
    static void select(TFormBaseDBGrid *form, const QList<TObjectID> &ids)
    {
        form->SetMultiSelect(true);
        QList<int> rows;
        for (TObjectID id : ids)
            rows << rowOf(form, id);
        form->DBGrid()->setCurrentSourceRow(rows.first());
        form->DBGrid()->selectSourceRows(rows);
    }
    static void goTo(TFormBaseDBGrid *form, TObjectID id)
    {
        form->DBGrid()->setCurrentSourceRow(rowOf(form, id));
    }
    // Looks up a button of the tool panel by object name; the result is null when there is no such
    // button.
    static QToolButton *button(TFormBaseDBGrid *form, const QString &name)
    {
        return form->ToolButtonsPanel()->findChild<QToolButton *>(name);
    }
    // Finds a menu action by object name anywhere below the form, so a test can trigger it without
    // opening the menu.
    static QAction *item(TFormBaseDBGrid *form, const QString &name)
    {
        return form->findChild<QAction *>(name);
    }
    void shot(QWidget *form, const QString &name)
    {
        // Pending layout and paint events run first, so that the picture shows the present state
        // of the list.
        QApplication::processEvents();
        zelmar::testing::saveScreenshot(form, name);
    }
    // A second attachment holds the row lock of the document until released.
    void holdRow(TObjectID id)
    {
        held.reset(second->NewQuery());
        second->BeforeExecute();
        // Setting num to itself changes no data, yet the update takes the row lock and keeps it
        // until the transaction of the second attachment ends.
        second->ExecSQL(held.get(), QStringLiteral("update test_flow_doc set num = num where id = ") + IDToStr(id),
                        nullptr, nullptr);
    }
    void releaseRow()
    {
        // The rollback is what frees the row; the query object is dropped after it.
        second->Rollback();
        held.reset();
    }
    // Adds a node below the test node, lets the caller set its special properties and reloads the
    // tree. Each call replaces the tree in memory, so node pointers from earlier calls are stale
    // afterwards and must be looked up again by number.
    TpdTree *childNode(const QString &name, int num, const std::function<void(TpdTree *)> &setup)
    {
        TpdTree *n = addNode(node->GetID(), name, 0, num);
        setup(n);
        n->Save();
        session->Commit();
        keep.emplace_back(n);
        LoadTreeRoot(session);
        // the reload made the nodes afresh
        node = FindTreeNodeByNum(7001, QString());
        // The lookup takes the filter name as well as the number. It is read from the object kept
        // by the fixture, which the reload does not replace.
        return FindTreeNodeByNum(num, n->FilterName());
    }

    std::unique_ptr<QMainWindow> window;
    QMdiArea *area = nullptr;
    // An open list: closed (and freed) when the test drops it.
    struct OpenForm
    {
        // Takes over one open list. The second argument tells whether closing the widget also
        // frees it.
        OpenForm(QWidget *w, bool mdi) : widget(w), deletesItself(mdi) { }
        // Moving empties the source. Without that, a vector that grows would close and delete the
        // list while destroying the moved-from element.
        OpenForm(OpenForm &&o) noexcept : widget(std::exchange(o.widget, nullptr)), deletesItself(o.deletesItself) { }
        ~OpenForm()
        {
            if (!widget)
                return;
            widget->close();
            if (!deletesItself)
                delete widget;
            // Deferred deletions are not carried out by processEvents in every situation, so they
            // are sent explicitly. The list is then really gone before the test opens the next one
            // or deletes its rows.
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QWidget *widget;
        bool deletesItself;
    };
    std::vector<OpenForm> forms;
    // Must outlive the entries of forms, hence the order of the two clear calls in TearDown.
    std::vector<std::unique_ptr<TParamsDBGrid>> openParams;
    QStringList messages;
    QList<TNsiChoice> choices;
    QVariant nsiAnswer;
    std::unique_ptr<TSDQuery> held;
    TShowMessageHandler oldMessage;
    TSelectFromNsiHandler oldNsi;
    QTemporaryDir folder;
    QString oldForms, oldReports;
    // Taken when the fixture is constructed, before a test can put its own printer in place.
    std::function<void(DataGrid *, const QString &)> savedPrinter = FlowDocListPrinter();
};

// Checks the filter text for each kind of node first, then the rows that lists with such a filter
// show.
TEST_F(FlowDocListsTest, TheNodeFilterByKindOfNode)
{
    TpdCondition *state = addState(QStringLiteral("Новый"), 0);
    TpdTree *withState = childNode(QStringLiteral("С состоянием"), 7002,
                                   [state](TpdTree *n) { n->SetConditionID(state->GetID()); });
    TpdTree *clone = childNode(QStringLiteral("Клон"), 7003, [](TpdTree *n) { n->SetIsClone(1); });
    TpdTree *filtered = childNode(QStringLiteral("С фильтром"), 7004,
                                  [](TpdTree *n) { n->SetFilterName(QStringLiteral("F1")); });
    // every reload made the nodes afresh: take them from the last one
    withState = FindTreeNodeByNum(7002, QString());
    clone = FindTreeNodeByNum(7003, QString());
    filtered = FindTreeNodeByNum(7004, QStringLiteral("F1"));
    ASSERT_TRUE(withState && clone && filtered);
    const QString treeIds = FlowTreeIdList(clone);
    // The list of a clone starts with its own id and goes on with the ids of the path above it, up
    // to the root.
    EXPECT_EQ(treeIds, QString(IDToStr(clone->GetID()) + QStringLiteral(", ") + FlowTreeIdList(node)));
    EXPECT_TRUE(treeIds.endsWith(QStringLiteral(", ") + IDToStr(rootId()))) << treeIds.toStdString();
    struct Case
    {
        TpdTree *node;
        bool byProcess;
        QString expected;
    };
    // Builds the expected text for nodes that look at processes along the whole path, in contrast
    // to a plain node, which compares tree_id with its own id alone.
    const auto in = [](TpdTree *n) -> QString {
        return QStringLiteral(" and FLOW_PROCESS_IN_ID in (select ID from FLOW_PROCESS_IN where tree_id in (")
            + FlowTreeIdList(n) + QStringLiteral("))");
    };
    // A plain node filters only when asked to go by process. A node with a state filters by that
    // state instead, even with the process flag set. A clone takes the path form with the flag on,
    // and a node with a filter name takes it even with the flag off.
    const QList<Case> cases {
        {node, true,
         QString(QStringLiteral(" and FLOW_PROCESS_IN_ID in (select ID from FLOW_PROCESS_IN where tree_id = ")
                 + IDToStr(node->GetID()) + QLatin1Char(')'))},
        {node, false, QString()},
        {withState, true, QString(QStringLiteral(" and condition_id=") + IDToStr(state->GetID()))},
        {clone, true, in(clone)},
        {filtered, false, in(filtered)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node->Name().toStdString());
        EXPECT_EQ(FlowDocTreeFilter(session, c.node, c.byProcess), c.expected);
    }

    // the lists of both families run the filter: the clone shows the documents of its ancestor's
    // processes, the plain node those of its own
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    const TObjectID d1 = doc(p, 1);
    TpdProcessIn *other = addProcess(QStringLiteral("P2"), QStringLiteral("Чужой"), 0, QString(), QStringLiteral("TpdTestDoc"));
    keep.emplace_back(other);
    // This document belongs to a process that is not tied to the node, so it must stay out of both
    // lists: each shows one row although the table holds two.
    doc(other, 1);
    auto *older = open<TFormTestFlowDocList>(clone);
    ASSERT_EQ(older->RowCount(), 1);
    EXPECT_EQ(older->CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>(), d1);
    shot(older, QStringLiteral("flow_doc_list_clone"));
    auto *cx = open<TFormTestFlowCxDocList>();
    EXPECT_EQ(cx->RowCount(), 1);
    shot(cx, QStringLiteral("flow_cx_doc_list"));
}

// One document that is already closed makes the whole selection fail. The first one could be
// closed by itself, yet it must be back in status 1 afterwards, which shows that the selection is
// handled as one unit.
TEST_F(FlowDocListsTest, BaseListCloseRollsBackTheSelectionAndRefusesWithoutRights)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    const TObjectID a = doc(p, 1), closed = doc(p, 2), c = doc(p, 1);
    auto *form = open<TFormTestFlowDocBase>();
    ASSERT_EQ(form->RowCount(), 3);
    select(form, {a, closed, c});
    // the menu names the keypad keys as "Ctrl+Num +" and "Ctrl+Num -"
    EXPECT_EQ(item(form, QStringLiteral("ActCloseDoc"))->text(), QStringLiteral("Завершить работу с документом\tCtrl+Num +"));
    EXPECT_EQ(item(form, QStringLiteral("ActOpenDoc"))->text(), QStringLiteral("Возобновить работу с документом\tCtrl+Num -"));
    // The keypad modifier is part of the shortcut, so it differs from Ctrl with the plus of the
    // main keys.
    EXPECT_EQ(item(form, QStringLiteral("ActCloseDoc"))->shortcut(),
              QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Plus)));
    item(form, QStringLiteral("ActCloseDoc"))->trigger();
    EXPECT_EQ(messages, QStringList {QStringLiteral("Ошибка при попытке завершить работу с документом")});
    EXPECT_EQ(status(a), 1);
    EXPECT_EQ(status(closed), 2);
    EXPECT_EQ(status(c), 1);
    // After the failed run the list stands on the first selected document again.
    EXPECT_EQ(form->CurrentFieldValue(QStringLiteral("ID")).value<TObjectID>(), a);
    shot(form, QStringLiteral("flow_doc_base_close"));

    // with no selected rows only the current row closes
    form->DBGrid()->clearSelection();
    // The earlier error has to be dropped, as the next check expects no message at all.
    messages.clear();
    goTo(form, c);
    item(form, QStringLiteral("ActCloseDoc"))->trigger();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(status(c), 2);
    EXPECT_EQ(status(a), 1);

    // deleting a closed row
    goTo(form, c);
    form->Action(QStringLiteral("aDelete"))->trigger();
    EXPECT_EQ(messages, QStringList {QStringLiteral("Документ закрыт. Удаление документа невозможно.")});
    // All three rows are still there, so the refusal came before anything was deleted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), 3);

    // a plain user without the right on the node's records
    actAs({}, QStringLiteral("IVAN"));
    keep.emplace_back(addRights(node, ActiveUser(), QStringLiteral("1")));
    session->Commit();
    // The rights row is stored and committed first, then the rights are loaded again so that the
    // next action is checked against them.
    LoadUserRights(session);
    messages.clear();
    goTo(form, a);
    item(form, QStringLiteral("ActCloseDoc"))->trigger();
    // The reason comes first and the general failure of the closing second; the document keeps its
    // status.
    EXPECT_EQ(messages, (QStringList {QStringLiteral("Нет прав на операцию"),
                                      QStringLiteral("Ошибка при попытке завершить работу с документом")}));
    EXPECT_EQ(status(a), 1);
}

// The button acts on the selection as a whole. Documents in 1 and 5 are closed and become 2, those
// in 2, 3 and 4 are reopened and become 1. A selection that mixes the groups gets one message and
// changes nothing.
TEST_F(FlowDocListsTest, TheStatusButtonClosesReopensOrRefusesAMix)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    struct Case
    {
        QList<int> statuses;
        QList<int> after;
        QString message;
    };
    const QList<Case> cases {
        {{1, 5}, {2, 2}, {}},
        {{2, 3, 4}, {1, 1, 1}, {}},
        {{1, 2}, {1, 2}, QStringLiteral("Разные статусы")},
        {{5, 6}, {5, 6}, QStringLiteral("Разные статусы")},
    };
    // Status 6 is asked for alone because no case of the table shows it by itself. Status 5 goes
    // together with 1, so 5 beside 6 is a mix, as the last case expects.
    EXPECT_EQ(FlowStatusButtonClass({6}), 2);
    for (const Case &c : cases) {
        // Two cases have an empty message, so the number of documents is added to tell them apart
        // in the output.
        SCOPED_TRACE(c.message.toStdString() + std::to_string(c.statuses.size()));
        // Each case starts from an empty table, because the list would otherwise show the
        // documents of the case before.
        exec(QStringLiteral("delete from flow_doc_log"));
        exec(QStringLiteral("delete from test_flow_doc"));
        session->Commit();
        QList<TObjectID> ids;
        for (int st : c.statuses)
            ids << doc(p, st);
        auto *form = open<TFormTestFlowDocList>();
        select(form, ids);
        messages.clear();
        QTest::mouseClick(button(form, QStringLiteral("brxSave")), Qt::LeftButton);
        EXPECT_EQ(messages, c.message.isEmpty() ? QStringList {} : QStringList {c.message});
        for (int i = 0; i < ids.size(); ++i)
            EXPECT_EQ(status(ids.at(i)), c.after.at(i));
        // The class worked out for the click must not stay behind in the commands object, where it
        // could affect the next selection.
        EXPECT_EQ(form->Commands()->StatusClass, 0);
        forms.clear();
    }
}

// Both families must take an imported document, status 5, into work when it is opened by a double
// click, and must leave a closed one in status 2 as it is.
TEST_F(FlowDocListsTest, DoubleClickOnAnImportedDocumentPutsItInWorkAndEdits)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    const TObjectID imported = doc(p, 5), closed = doc(p, 2);
    // no close after the edit
    answer = false;
    for (int family = 0; family < 2; ++family) {
        SCOPED_TRACE(family);
        // The first family has already moved the document to status 1, so it is set back to 5 for
        // the second.
        exec(QStringLiteral("update test_flow_doc set status = 5 where id = ") + IDToStr(imported));
        session->Commit();
        dialogs.clear();
        // Opened as an MDI child, unlike the window of its own that open() makes by default and
        // that resembles a chooser.
        TFormBaseDBGrid *form = family == 0 ? static_cast<TFormBaseDBGrid *>(open<TFormTestFlowDocList>(nullptr, true))
                                            : open<TFormTestFlowCxDocList>(nullptr, true);
        goTo(form, imported);
        form->DBGridDblClick();
        EXPECT_EQ(status(imported), 1);
        goTo(form, closed);
        form->DBGridDblClick();
        // One entry for each double click, in the order of the clicks: the closed document opens
        // its dialog too.
        EXPECT_EQ(dialogs, (QStringList {QStringLiteral("1"), QStringLiteral("2")}));
        forms.clear();
    }
}

// Four documents cover the ways a change of state can end: one is changed, one is kept by its
// blocked state, one is kept by a row lock of another attachment, and one is refused because it
// has another owner.
TEST_F(FlowDocListsTest, StateChangeKeepsBlockedForeignAndHeldDocuments)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    TpdCondition *blocked = addState(QStringLiteral("Закрыт"), 0);
    blocked->SetIsBlocked(1);
    blocked->Save();
    TpdCondition *target = addState(QStringLiteral("Проверен"), 0);
    session->Commit();
    const TObjectID free1 = doc(p, 1), locked = doc(p, 1), held = doc(p, 1), foreign = doc(p, 1);
    // This document already has the blocked state, so it must keep it whatever state is chosen.
    exec(QStringLiteral("update test_flow_doc set condition_id = ") + IDToStr(blocked->GetID())
         + QStringLiteral(" where id = ") + IDToStr(locked));
    exec(QStringLiteral("update test_flow_doc set owner = 'IVAN'"));
    exec(QStringLiteral("update test_flow_doc set owner = 'PETR' where id = ") + IDToStr(foreign));
    // The owners must be committed before the lock is taken, otherwise the update of the second
    // attachment would run into this session's own uncommitted changes.
    session->Commit();
    // a user who may change only his own records
    actAs({}, QStringLiteral("IVAN"));
    keep.emplace_back(addRights(node, ActiveUser(), QStringLiteral("1")));
    session->Commit();
    LoadUserRights(session);
    // another owner's document, as a list that shows it hands it over
    {
        std::unique_ptr<TpdTestDoc> other(new TpdTestDoc(session));
        other->Load(foreign);
        QStringList refused;
        // Called directly and not through the list. The refusal shows as a false result and one
        // entry in the list of refused documents.
        EXPECT_FALSE(FlowChangeCondition(other.get(), target->GetID(), node, refused));
        EXPECT_EQ(refused.size(), 1);
        session->Rollback();
    }
    auto *form = open<TFormTestFlowDocList>();
    select(form, {free1, locked, held});
    // The lock is taken after the list is loaded and the rows are selected, so it meets only the
    // change of state itself.
    holdRow(held);
    nsiAnswer = QVariant::fromValue(target->GetID());
    QTest::mouseClick(button(form, QStringLiteral("brxCondition")), Qt::LeftButton);
    // Released right after the click, since the results are read from the table from here on.
    releaseRow();
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices.first().NodeNum, 1030);
    EXPECT_EQ(choices.first().KeyFields, QStringLiteral("ID"));
    EXPECT_EQ(choices.first().ListType, 1);
    // The first value of the parameter is the number of the node whose states are offered; the
    // test expects zeros for the other two.
    EXPECT_EQ(choices.first().ListParam.toList(), (QVariantList {7001, 0, 0}));
    // The blocked document is reported by a balloon, while the locked row is reported in the
    // message checked next.
    EXPECT_EQ(balloons, QStringList {QStringLiteral("Изменение состояния|Изменение состояния запрещено")});
    ASSERT_EQ(messages.size(), 1);
    // The message must name the document that was held and not the one that was changed, so one
    // failure does not undo its neighbour.
    EXPECT_TRUE(messages.first().contains(IDToStr(held))) << messages.first().toStdString();
    EXPECT_FALSE(messages.first().contains(IDToStr(free1))) << messages.first().toStdString();
    auto stateOf = [this](TObjectID id) {
        return value(QStringLiteral("select condition_id from test_flow_doc where id = ") + IDToStr(id)).toString();
    };
    EXPECT_EQ(stateOf(free1), IDToStr(target->GetID()));
    EXPECT_EQ(stateOf(locked), IDToStr(blocked->GetID()));
    // A document without a state may hold null or 0 in the column, and either counts as unchanged.
    EXPECT_TRUE(stateOf(held).isEmpty() || stateOf(held) == QStringLiteral("0"));
    EXPECT_TRUE(stateOf(foreign).isEmpty() || stateOf(foreign) == QStringLiteral("0"));
    shot(form, QStringLiteral("flow_doc_state_change"));
}

TEST_F(FlowDocListsTest, EntriesForAccountantsOnly)
{
    // Firebird makes a new table usable for other statements once its creation is committed, hence
    // the commit before the first row is stored.
    exec(QStringLiteral("CREATE TABLE test_fin_type (id NUMERIC(18,0) NOT NULL PRIMARY KEY, "
                        "changetime TIMESTAMP, owner VARCHAR(32), process_id NUMERIC(18,0))"));
    session->Commit();
    TpdProcessIn *p1 = nodeProcess(QStringLiteral("P1"));
    TpdProcessIn *p2 = nodeProcess(QStringLiteral("P2"));
    // Stores one accounting operation for a process and returns its id.
    auto fin = [this](TpdProcessIn *p) {
        auto *f = new TpdFinTypeCalcNew(session);
        f->SetProcessId(p->GetID());
        f->Save();
        session->Commit();
        keep.emplace_back(f);
        return f->GetID();
    };
    // P1 gets two operations and P2 one. That gives the three situations tested below: different
    // operations in one selection, a single operation that needs no choice, and two that do.
    fin(p1);
    const TObjectID second1 = fin(p1);
    fin(p2);
    // Two closed documents on different processes and one still in work on P2.
    const TObjectID a = doc(p1, 2), b = doc(p2, 2), inWork = doc(p2, 1);
    exec(QStringLiteral("update test_flow_doc set owner = 'BUH'"));
    session->Commit();

    // others do not see the items
    actAs({}, QStringLiteral("IVAN"));
    auto *plain = open<TFormTestFlowDocList>();
    // The three items exist for a plain user as well, they are only hidden; item() would return
    // null if they were missing.
    for (const char *name : {"pmRunWire", "pmDeleteWire", "pmShowWire"})
        EXPECT_FALSE(item(plain, QLatin1String(name))->isVisible()) << name;
    forms.clear();

    actAs({QStringLiteral("ADMINISTRATORS"), QStringLiteral("ACCOUNTANT")}, QStringLiteral("BUH"));
    auto *form = open<TFormTestFlowDocList>();
    EXPECT_TRUE(item(form, QStringLiteral("pmRunWire"))->isVisible());
    select(form, {a, b});
    item(form, QStringLiteral("pmRunWire"))->trigger();
    // The two documents have processes with different sets of operations, so the run stops before
    // any chooser opens.
    EXPECT_EQ(messages, QStringList {QStringLiteral("На процессы есть разные учетные операции")});
    EXPECT_TRUE(choices.isEmpty());

    // one process with one operation: no chooser, operation "0"; a document in work is skipped
    // the entries procedures of the finance module, standing in
    static QStringList runs;
    // Static, so that the registered procedure can use it without a capture and it outlives the
    // test. It is cleared because its content would survive a repeated run.
    runs.clear();
    TFlowExportFactory::Instance()->RegisterProc(
        QStringLiteral("ExportNew"),
        [](TDMSession *, const QString &params, TPDObject *, TObjectID documentId, TObjectID, TpdProcessOut *) {
            runs << IDToStr(documentId) + QLatin1Char('|') + params;
            return TObjectID();
        },
        QStringLiteral("Проводки"), nullptr, QString());
    // Does nothing and leaves its flag parameter as it came; it is there so that the procedure
    // name is known during the run.
    TFlowOpenFactory::Instance()->RegisterProc(
        QStringLiteral("OpenForWire"), [](TPDObject *, TObjectID, bool &) {}, QStringLiteral("Открытие"), nullptr,
        QString());
    messages.clear();
    select(form, {inWork, b});
    item(form, QStringLiteral("pmRunWire"))->trigger();
    EXPECT_TRUE(choices.isEmpty());
    EXPECT_EQ(infos, QStringList {QStringLiteral("Работа с документом не завершена. Формировать проводки нельзя.")});
    // Only the closed document reaches the export. With a single operation the parameter is the
    // text "0" and not the id of that operation.
    EXPECT_EQ(runs, QStringList {IDToStr(b) + QStringLiteral("|0")}) << messages.join(QLatin1Char('|')).toStdString();
    // one process with two operations: the chooser of 12019 picks one
    runs.clear();
    nsiAnswer = QVariant::fromValue(second1);
    // With the selection cleared, the run takes the current row alone.
    form->DBGrid()->clearSelection();
    goTo(form, a);
    item(form, QStringLiteral("pmRunWire"))->trigger();
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices.first().NodeNum, 12019);
    EXPECT_EQ(choices.first().KeyFields, QStringLiteral("id"));
    EXPECT_EQ(choices.first().ListType, 2);
    // The chooser is limited to the operations of the document's process by that process's id.
    EXPECT_EQ(choices.first().ListParam.value<TObjectID>(), p1->GetID());
    // The id picked in the chooser arrives as the parameter of the export, after the id of the
    // document.
    EXPECT_EQ(runs, QStringList {IDToStr(a) + QLatin1Char('|') + IDToStr(second1)});
    shot(form, QStringLiteral("flow_doc_entries"));
}

// An administrator picks one export row of a process and it runs for each selected document. This
// makes sense only when they share the process, so a mixed selection is refused before the chooser
// opens.
TEST_F(FlowDocListsTest, AdministratorRunsNeedOneProcessAndRunTheChosenExport)
{
    TpdProcessIn *p1 = nodeProcess(QStringLiteral("P1"));
    TpdProcessIn *p2 = nodeProcess(QStringLiteral("P2"));
    const TObjectID a = doc(p1, 1), b = doc(p2, 1), c = doc(p1, 1);
    QStringList runs;
    TFlowExportFactory::Instance()->RegisterProc(
        QStringLiteral("TestListExport"),
        [&runs](TDMSession *, const QString &params, TPDObject *document, TObjectID documentId, TObjectID secondId,
                TpdProcessOut *) {
            // Writes document, next process and parameter into one text. The mark at the end
            // appears when no document object was passed in, so the comparison below also proves
            // that one was.
            runs << IDToStr(documentId) + QLatin1Char('>') + IDToStr(secondId) + QLatin1Char('|') + params
                    + (document ? QString() : QStringLiteral("!"));
            return TObjectID();
        },
        QStringLiteral("Тест"), nullptr, QString());
    Row row;
    row.kind = TpdProcessOut::KindExport;
    row.proc = QStringLiteral("TestListExport");
    // The row names the next process by its code; the procedure receives the id of P2 in its
    // place.
    row.kodNext = QStringLiteral("P2");
    row.info = QStringLiteral("инфо");
    const TObjectID out = addRow(p1, row);
    session->Commit();
    auto *form = open<TFormTestFlowDocList>();
    EXPECT_TRUE(item(form, QStringLiteral("pmRunExport"))->isVisible());
    select(form, {a, b});
    item(form, QStringLiteral("pmRunExport"))->trigger();
    EXPECT_EQ(messages, QStringList {QStringLiteral("Выберите документы с одинаковым процессом")});
    EXPECT_TRUE(runs.isEmpty());
    select(form, {a, c});
    nsiAnswer = QVariant::fromValue(out);
    item(form, QStringLiteral("pmRunExport"))->trigger();
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices.first().NodeNum, 6110);
    // The parameter is a pair: the id of the common process, then 0.
    EXPECT_EQ(choices.first().ListParam.toList().value(1).toInt(), 0);
    EXPECT_EQ(choices.first().ListParam.toList().value(0).value<TObjectID>(), p1->GetID());
    // The part that both calls share. Only the document id in front differs, and the calls follow
    // the order of the rows a and c.
    const QString next = QLatin1Char('>') + IDToStr(p2->GetID()) + QStringLiteral("|инфо");
    EXPECT_EQ(runs, (QStringList {IDToStr(a) + next, IDToStr(c) + next}));
}

// Two processes differ in the second argument: with 1 the documents of the process have a log,
// with 0 the list reports that none is kept.
TEST_F(FlowDocListsTest, LogsForAdministratorsOnly)
{
    TpdProcessIn *logged = nodeProcess(QStringLiteral("P1"), 1);
    TpdProcessIn *silent = nodeProcess(QStringLiteral("P2"), 0);
    const TObjectID a = doc(logged, 1), b = doc(silent, 1);
    // The documents are given to the acting user before each list is opened, so that ownership
    // does not get in the way of what is tested.
    exec(QStringLiteral("update test_flow_doc set owner = 'IVAN'"));
    session->Commit();
    actAs({}, QStringLiteral("IVAN"));
    auto *plain = open<TFormTestFlowDocList>();
    EXPECT_FALSE(item(plain, QStringLiteral("btLog"))->isVisible());
    EXPECT_FALSE(item(plain, QStringLiteral("btLogPrint"))->isVisible());
    goTo(plain, a);
    // Both ways round the hidden menu item are tried, the key and the action itself. Neither may
    // open the chooser.
    QTest::keyClick(plain->DBGrid(), Qt::Key_L, Qt::ShiftModifier);
    item(plain, QStringLiteral("btLog"))->trigger();
    EXPECT_TRUE(choices.isEmpty());
    forms.clear();

    exec(QStringLiteral("update test_flow_doc set owner = 'ADM'"));
    session->Commit();
    actAs({QStringLiteral("ADMINISTRATORS")}, QStringLiteral("ADM"));
    for (int family = 0; family < 2; ++family) {
        SCOPED_TRACE(family);
        choices.clear();
        messages.clear();
        TFormBaseDBGrid *form = family == 0 ? static_cast<TFormBaseDBGrid *>(open<TFormTestFlowDocList>())
                                            : open<TFormTestFlowCxDocList>();
        EXPECT_TRUE(item(form, QStringLiteral("btLog"))->isVisible());
        goTo(form, a);
        item(form, QStringLiteral("btLog"))->trigger();
        ASSERT_EQ(choices.size(), 1);
        EXPECT_EQ(choices.first().NodeNum, 1022);
        EXPECT_EQ(choices.first().KeyFields, QStringLiteral("ID;TableName"));
        EXPECT_TRUE(choices.first().ReadOnly);
        EXPECT_EQ(choices.first().ListType, 1);
        // A log row is found by document id and table name together, as ids of different tables
        // may coincide. The order of the values follows the key fields.
        EXPECT_EQ(choices.first().ListParam.toList(), (QVariantList {QVariant::fromValue(a), QStringLiteral("TEST_FLOW_DOC")}));
        goTo(form, b);
        item(form, QStringLiteral("btLog"))->trigger();
        // No log is kept for the process of this document, so there is a message instead of the
        // chooser.
        EXPECT_EQ(messages, QStringList {QStringLiteral("По данной б/о лог не ведется")});
        item(form, QStringLiteral("btLogPrint"))->trigger();
        EXPECT_EQ(choices.last().NodeNum, 1025);
        // The print log needs the document id alone, and it opens even for a document whose
        // process keeps no log.
        EXPECT_EQ(choices.last().ListParam.value<TObjectID>(), b);
        forms.clear();
    }
}

// The new process goes to the selected documents and to no others: b stands between a and c and
// must keep P1.
TEST_F(FlowDocListsTest, ChangeOfProcessAndTheNodesProcesses)
{
    TpdProcessIn *p1 = nodeProcess(QStringLiteral("P1"));
    TpdProcessIn *p2 = nodeProcess(QStringLiteral("P2"));
    const TObjectID a = doc(p1, 1), b = doc(p1, 1), c = doc(p1, 1);
    for (int family = 0; family < 2; ++family) {
        SCOPED_TRACE(family);
        // Puts all documents back on P1, as the first family has moved two of them.
        exec(QStringLiteral("update test_flow_doc set flow_process_in_id = ") + IDToStr(p1->GetID()));
        session->Commit();
        choices.clear();
        TFormBaseDBGrid *form = family == 0 ? static_cast<TFormBaseDBGrid *>(open<TFormTestFlowDocList>())
                                            : open<TFormTestFlowCxDocList>();
        select(form, {a, c});
        nsiAnswer = QVariant::fromValue(p2->GetID());
        item(form, QStringLiteral("pmChangeProcess"))->trigger();
        ASSERT_EQ(choices.size(), 1);
        EXPECT_EQ(choices.first().NodeNum, 6032);
        EXPECT_EQ(choices.first().KeyFields, QStringLiteral("ID"));
        EXPECT_EQ(choices.first().ListType, 19);
        // The chooser gets the class name of the list's documents, so that it can offer the
        // processes of that class.
        EXPECT_EQ(choices.first().ListParam.toString(), QStringLiteral("TpdTestDoc"));
        auto processOf = [this](TObjectID id) {
            return value(QStringLiteral("select flow_process_in_id from test_flow_doc where id = ") + IDToStr(id)).toString();
        };
        EXPECT_EQ(processOf(a), IDToStr(p2->GetID()));
        EXPECT_EQ(processOf(b), IDToStr(p1->GetID()));
        EXPECT_EQ(processOf(c), IDToStr(p2->GetID()));
        // the node's processes: no key field, list type 16, the node's id and name
        nsiAnswer = QVariant();
        item(form, QStringLiteral("aProcessEdit"))->trigger();
        ASSERT_EQ(choices.size(), 2);
        EXPECT_TRUE(choices.last().KeyFields.isEmpty());
        EXPECT_EQ(choices.last().ListType, 16);
        EXPECT_EQ(choices.last().ListParam.toList(),
                  (QVariantList {QVariant::fromValue(node->GetID()), node->Name()}));
        forms.clear();
    }
}

// The first two filters are exact opposites, so a document appears under one of the first two tabs
// and also under the third, which has no filter. The rest of the test follows this through an open
// list, first without a bookmark file, then with one, then with a script.
TEST_F(FlowDocListsTest, StatusBookmarksSplitTheDocuments)
{
    struct Case
    {
        int tab;
        QString filter;
    };
    for (const Case &c : QList<Case> {{0, QStringLiteral(" and (status = 1 or status = 5)")},
                                      {1, QStringLiteral(" and (status <> 1 and status <> 5)")},
                                      {2, QString()}})
        EXPECT_EQ(FlowBookmarkTabFilter(c.tab), c.filter) << c.tab;
    EXPECT_EQ(FlowBookmarkTabOfStatus(2), 1);
    EXPECT_EQ(FlowBookmarkTabOfStatus(5), 0);
    EXPECT_EQ(FlowBookmarkTabOfStatus(1), 0);

    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    // One document for each status of interest: 1 and 5 belong to the first tab, 2 to the second.
    const TObjectID inWork = doc(p, 1), imported = doc(p, 5), closed = doc(p, 2);
    // no bookmark file: no tabs and every status
    auto *none = open<TFormTestFlowDocList>();
    EXPECT_EQ(none->RowCount(), 3);
    EXPECT_EQ(dynamic_cast<TFlowDocBookmark *>(none->Bookmarks()), nullptr);
    forms.clear();

    const QString base = QStringLiteral("FormSettings\\TFormTestFlowDocList\\TFormTestFlowDocList");
    // The content does not show in the captions: without a script beside it, the mere presence of
    // the file brings the three built-in tabs.
    ZelmarBin().Put(base + QStringLiteral(".bookmark"), QStringLiteral("x"));
    auto *form = open<TFormTestFlowDocList>();
    auto *bookmark = dynamic_cast<TFlowDocBookmark *>(form->Bookmarks());
    ASSERT_NE(bookmark, nullptr);
    EXPECT_EQ(bookmark->Captions, (QStringList {QStringLiteral("1. В обработке"), QStringLiteral("2. Обработанные"),
                                                QStringLiteral("3. Все")}));
    EXPECT_EQ(bookmark->GetAllTabIndex(), 2);
    // The list opens on the first tab, so the documents in 1 and 5 are shown and the closed one is
    // not.
    EXPECT_EQ(form->RowCount(), 2);
    EXPECT_GE(rowOf(form, imported), 0);
    EXPECT_EQ(rowOf(form, closed), -1);
    form->ListSet()->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(form->RowCount(), 1);
    EXPECT_EQ(rowOf(form, closed), 0);
    // The tab of an object is worked out from its status: the closed document belongs to tab 1.
    EXPECT_EQ(bookmark->GetTabOfObject(form->Dataset()->GetCurrentObject()), 1);
    form->ListSet()->setCurrentIndex(2);
    QApplication::processEvents();
    // Visiting the third tab also loads its list, which the deletion below depends on.
    EXPECT_EQ(form->RowCount(), 3);
    shot(form, QStringLiteral("flow_doc_bookmarks"));
    // a document deleted under the first tab leaves the loaded "all" list too
    form->ListSet()->setCurrentIndex(0);
    QApplication::processEvents();
    goTo(form, inWork);
    form->Action(QStringLiteral("aDelete"))->trigger();
    EXPECT_EQ(count(QStringLiteral("select count(*) from test_flow_doc")), 2);
    // The list of the third tab must still be loaded, otherwise the loop after it would have
    // nothing to check.
    ASSERT_NE(bookmark->TabList(2), nullptr);
    for (int i = 0; i < bookmark->TabList(2)->Count(); ++i)
        EXPECT_NE(bookmark->TabList(2)->Item(i)->GetID(), inWork);
    forms.clear();

    // a script: the file's tabs only
    ZelmarBin().Put(base + QStringLiteral(".bookmark"), QStringLiteral("Первая\nВторая"));
    // With a script present the lines of the bookmark file become the tabs and are numbered in
    // order. There is then no tab for all documents, which the index -1 tells.
    ZelmarBin().Put(base + QStringLiteral(".bookmark_sql"), QStringLiteral("Result = '';"));
    auto *scripted = open<TFormTestFlowDocList>();
    auto *sb = dynamic_cast<TFlowDocBookmark *>(scripted->Bookmarks());
    ASSERT_NE(sb, nullptr);
    EXPECT_EQ(sb->Captions, (QStringList {QStringLiteral("1. Первая"), QStringLiteral("2. Вторая")}));
    EXPECT_EQ(sb->GetAllTabIndex(), -1);
}

// Prints 120 rows, more than one page can hold, and then five rows. Growing and shrinking with the
// data shows that the print covers the loaded rows and not just the visible part of the grid.
TEST_F(FlowDocListsTest, PrintListWritesAPdfOfEveryRow)
{
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    for (int i = 0; i < 120; ++i)
        doc(p, 1 + i % 2);
    QTemporaryDir dir;
    int pages = 0;
    const QString file = dir.filePath(QStringLiteral("list.pdf"));
    // Takes the place of the real printer and writes to a file, so no dialog opens. It refers to
    // variables of this test and must not be called after it.
    FlowDocListPrinter() = [&](DataGrid *grid, const QString &) { ASSERT_TRUE(grid->printToPdf(file, &pages)); };
    auto *form = open<TFormTestFlowDocList>();
    item(form, QStringLiteral("pmPrintList"))->trigger();
    EXPECT_TRUE(QFile::exists(file));
    EXPECT_GE(pages, 2);
    int fewPages = 0;
    // Firebird deletes here from the sixth row on in the order of id, so the five oldest documents
    // remain.
    exec(QStringLiteral("delete from test_flow_doc order by id rows 6 to 1000"));
    session->Commit();
    // The rows were deleted behind the back of the list, so it has to be loaded again before it is
    // printed.
    form->Action(QStringLiteral("aRefresh"))->trigger();
    FlowDocListPrinter() = [&](DataGrid *grid, const QString &) { ASSERT_TRUE(grid->printToPdf(file, &fewPages)); };
    item(form, QStringLiteral("pmPrintList"))->trigger();
    EXPECT_EQ(fewPages, 1);
    shot(form, QStringLiteral("flow_doc_print_list"));
}

// The figures of the notes: 100,000 documents in a sum-list shape, both families. Runs only with
// ZELMAR_BENCH set, so that the suite stays fast.
TEST_F(FlowDocListsTest, BenchmarkOfAHundredThousandDocuments)
{
    if (qEnvironmentVariableIsEmpty("ZELMAR_BENCH"))
        GTEST_SKIP() << "set ZELMAR_BENCH to run";
    TpdProcessIn *p = nodeProcess(QStringLiteral("P1"));
    TpdProcessIn *other = addProcess(QStringLiteral("P2"), QStringLiteral("Чужой"), 0, QString(), QStringLiteral("TpdTestDoc"));
    keep.emplace_back(other);
    const QString other2 = IDToStr(other->GetID()), own = IDToStr(p->GetID());
    // The recursion counts just from 0 to 99 and the cross joins make the rest, as Firebird limits
    // the depth of recursion. The sum a * 1000 + b * 10 + c, with c below 10, gives each number
    // from 0 to 99,999 once. Ids start at 1,000,000. Every fourth document goes to the other
    // process, so 75,000 are left for the node.
    exec(QStringLiteral("insert into test_flow_doc (id, owner, status, flow_process_in_id, dat, num, numstr) "
                        "with recursive n (i) as (select 0 from rdb$database union all select i + 1 from n where i < 99), "
                        "k (i) as (select a.i * 1000 + b.i * 10 + c.i from n a cross join n b cross join n c where c.i < 10) "
                        "select k.i + 1000000, '")
         + session->UserName + QStringLiteral("', 1 + mod(k.i, 2), iif(mod(k.i, 4) = 0, ") + other2 + QStringLiteral(", ")
         + own + QStringLiteral("), current_timestamp, k.i, k.i from k"));
    session->Commit();
    for (int family = 0; family < 2; ++family) {
        QElapsedTimer t;
        t.start();
        TFormBaseDBGrid *form = family == 0 ? static_cast<TFormBaseDBGrid *>(open<TFormTestFlowDocList>())
                                            : open<TFormTestFlowCxDocList>();
        // restart() returns the time so far and sets the clock back to zero, so the time of
        // sorting does not contain the time of opening.
        const qint64 openMs = t.restart();
        // The documents of the other process are a quarter of 100,000 and must be filtered out.
        EXPECT_EQ(form->RowCount(), 75000);
        form->DBGrid()->sortBy(form->DBGrid()->columnByName(QStringLiteral("ID")), Qt::DescendingOrder);
        QApplication::processEvents();
        const qint64 sortMs = t.restart();
        // The times are only printed. No limit is checked, so a slow machine does not make the
        // test fail.
        std::printf("family %d: open and filter by the node %lld ms, re-sort %lld ms\n", family, openMs, sortMs);
        forms.clear();
    }
}

} // namespace

#include "test_flow_doc_lists.moc"
