// Business processes and their procedure rows on Firebird.
#include "flow_fixture.h"

#include <flow/flow_pd_address.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <flow/flow_pd_process_status.h>
#include <flow/flow_pd_task.h>
#include <flow/scheduled/flow_pd_process_update.h>
#include <flow/scheduled/flow_pd_update.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>

#include <memory>

using zelmar::testing::FlowTest;

namespace {

// Exercises how a TpdProcessIn is stored, looked up, bound to a tree node and deleted, together
// with its TpdProcessOut rows, its task and its update bindings. The helpers write through the
// session inherited from FlowTest and hand back either an object the caller must own or only an
// id. Several tests then load a second object by id, or read the table with plain SQL, so that the
// checks see stored data and not values still held by the object that wrote them. Parents must be
// saved before their rows, because a row refers to its process by id.
class FlowProcessTest : public FlowTest
{
protected:
    // Returns a saved process that the caller must delete; the tests wrap it in a unique_ptr.
    // Loading has to be back to false before the object is used further, because a tree number set
    // while it is true skips the node lookup that
    // BindingToATreeNodeTakesClassAndNameFromTheNodesForm relies on.
    TpdProcessIn *addProcess(const QString &kod, const QString &pdClass = QString(), int treeNum = 0)
    {
        auto *p = new TpdProcessIn(session);
        p->SetKod(kod);
        p->SetPDSClass(pdClass);
        p->Loading = true; // no node lookup: the number is stored as it stands
        p->SetTreeNum(treeNum);
        p->Loading = false;
        p->SetModified(true);
        p->Save();
        return p;
    }
    // Saves one row and returns only its id, as the row object dies with this call. The process
    // must already have an id. The kind is stored as the value index of the row's type and also
    // goes into the export name, so kind 4 gives "Proc4".
    TObjectID addRow(TpdProcessIn *process, int kind, int disable = 0)
    {
        std::unique_ptr<TpdProcessOut> row(new TpdProcessOut(session));
        row->SetProcessInID(process->GetID());
        row->TypeObject()->SetValueIndex(kind);
        row->SetDisable(disable);
        row->SetProcExport(QStringLiteral("Proc") + QString::number(kind));
        row->Save();
        return row->GetID();
    }
    // Keeps the order of the list, so comparing the result with an expected list checks the order
    // as well as the contents.
    static QList<qint64> ids(TPDList *list)
    {
        QList<qint64> out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->Item(i)->GetID().toInt();
        return out;
    }
    // Turns an expected EFWError into its message so that the text can be compared. An empty
    // result means that nothing was thrown; an exception of another type passes through and fails
    // the test.
    QString failure(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const EFWError &e) {
            return e.message();
        }
        return QString();
    }
};

TEST_F(FlowProcessTest, EachListHoldsItsKindInIdOrderSwitchedOffRowsIncluded)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1")));
    // This row goes in by SQL because addRow always sets a kind. Its id is fixed, since there is
    // no object to ask for a generated one.
    exec(QStringLiteral("insert into flow_process_out (id, process_in_id, proc_export) values (900001, ")
        + QString::number(p->GetID().toInt()) + QStringLiteral(", 'NoKind')"));
    const qint64 none = 900001;
    const qint64 exp = addRow(p.get(), 0).toInt();
    const qint64 open = addRow(p.get(), 3, 1).toInt();
    const qint64 close = addRow(p.get(), 4).toInt();
    const qint64 print = addRow(p.get(), 8).toInt();
    const qint64 check = addRow(p.get(), 9, 1).toInt();
    const qint64 update = addRow(p.get(), 10).toInt();

    // The rows were saved on their own, not through p, so the lists are taken from a fresh object
    // read by id.
    std::unique_ptr<TpdProcessIn> loaded(
        static_cast<TpdProcessIn *>(TPDObject::CreateById(&TpdProcessIn::staticMetaObject, session, p->GetID())));
    struct Case
    {
        TpdProcessOutList *list;
        QList<qint64> rows;
    };
    // Sorted because the generated ids may fall on either side of the fixed 900001.
    QList<qint64> all {exp, open, close, print, check, update, none};
    std::sort(all.begin(), all.end());
    // The row without a kind is expected next to the row of kind 0: a missing kind counts as
    // export.
    QList<qint64> out {exp, none};
    std::sort(out.begin(), out.end());
    const Case cases[] = {{loaded->ProcessList(), all}, {loaded->ProcessOutList(), out},
        {loaded->ProcessOpenList(), {open}}, {loaded->ProcessCloseList(), {close}},
        {loaded->ProcessPrintList(), {print}}, {loaded->ProcessCheckList(), {check}},
        {loaded->ProcessUpdateList(), {update}}};
    for (const Case &c : cases)
        EXPECT_EQ(ids(c.list), c.rows);
    // The row's process is the one whose list holds it.
    EXPECT_EQ(loaded->ProcessCloseList()->ItemAt(0)->GetProcessIn(), loaded.get());

    // Kind -1 selects rows of all kinds, and true leaves out the switched off ones. Of the seven
    // rows, open and check were saved with disable 1, so five remain; the row inserted by SQL
    // without a disable value counts as enabled.
    std::unique_ptr<TpdProcessOutList> enabled(
        TpdProcessOutList::CreateByProcessIn(session, -1, true, p->GetID()));
    EXPECT_FALSE(ids(enabled.get()).contains(open));
    EXPECT_EQ(enabled->Count(), all.size() - 2);
}

TEST_F(FlowProcessTest, CodesAreFoundAndComparedWithoutRegardToLetterCase)
{
    std::unique_ptr<TpdProcessIn> abc(addProcess(QStringLiteral("ABC")));
    std::unique_ptr<TpdProcessIn> found(TpdProcessIn::CreateByKod(session, QStringLiteral("abc")));
    EXPECT_EQ(found->GetID(), abc->GetID());
    std::unique_ptr<TpdProcessIn> missing(TpdProcessIn::CreateByKod(session, QStringLiteral("xyz")));
    // A code that is not found still gives an object, one without an id, so callers have to test
    // HasID and not the pointer.
    EXPECT_FALSE(missing->HasID());

    // A saved process does not count as a duplicate of itself, whereas a new one with the same
    // letters in another case does.
    EXPECT_FALSE(abc->KodExists());
    std::unique_ptr<TpdProcessIn> other(new TpdProcessIn(session));
    other->SetKod(QStringLiteral("aBc"));
    EXPECT_TRUE(other->KodExists());
}

TEST_F(FlowProcessTest, BindingToATreeNodeTakesClassAndNameFromTheNodesForm)
{
    // Stands in for the form registry: one form is known and yields a class and a caption, and
    // false for any other name leads to the "not found" error checked at the end. It must be set
    // before a process is bound to a node.
    ProcessFormLookup() = [](const QString &form, QString &cls, QString &caption) {
        if (form != QLatin1String("TFormTestDoc"))
            return false;
        cls = QStringLiteral("TpdTestDoc");
        caption = QStringLiteral("Тестовые документы");
        return true;
    };
    std::unique_ptr<TpdTree> node(addNode(rootId(), QStringLiteral("Документы"), 0, 123));
    node->SetForm(QStringLiteral("TFormTestDoc"));
    node->Save();
    std::unique_ptr<TpdTree> plain(addNode(rootId(), QStringLiteral("Простая"), 1, 125));
    plain->SetForm(QStringLiteral("TFormPlain"));
    plain->Save();
    // The nodes and their forms are saved first, so that the tree loaded here contains them when
    // the processes look them up.
    LoadTreeRoot(session);

    std::unique_ptr<TpdProcessIn> p(new TpdProcessIn(session));
    p->SetTreeID(node->GetID());
    EXPECT_EQ(p->TreeNum(), 123);
    EXPECT_EQ(p->PDSClass(), QStringLiteral("TpdTestDoc"));
    EXPECT_EQ(p->Name(), QStringLiteral("Тестовые документы"));
    // The number was new to this process, so the code stays empty; q below already holds 123 and
    // gets it as its code.
    EXPECT_EQ(p->Kod(), QString());
    EXPECT_EQ(p->TreeID(), node->GetID());

    // The number already held and nothing else set: the code becomes the number.
    std::unique_ptr<TpdProcessIn> q(new TpdProcessIn(session));
    q->Loading = true;
    q->SetTreeNum(123);
    q->Loading = false;
    q->SetTreeID(node->GetID());
    EXPECT_EQ(q->Kod(), QStringLiteral("123"));

    std::unique_ptr<TpdProcessIn> r(new TpdProcessIn(session));
    // The number is stored before the node is looked up: after the error TreeNum is 124, while the
    // class is still empty.
    EXPECT_EQ(failure([&] { r->SetTreeNum(124); }), QStringLiteral("Узел дерева 124не найден"));
    EXPECT_EQ(r->TreeNum(), 124);
    EXPECT_TRUE(r->PDSClass().isEmpty());
    // Node 125 exists, so this call gets past the node lookup and fails on the form, which the
    // lookup above refuses.
    EXPECT_EQ(failure([&] { r->SetTreeNum(125); }), QStringLiteral("Форма TFormPlainне найдена"));
}

TEST_F(FlowProcessTest, SaleSettingsSelectProcessesByKind)
{
    std::unique_ptr<TpdProcessIn> plain(addProcess(QStringLiteral("S1")));
    std::unique_ptr<TpdProcessIn> amadeus(addProcess(QStringLiteral("S2")));
    std::unique_ptr<TpdProcessIn> notFound(addProcess(QStringLiteral("S3")));
    std::unique_ptr<TpdProcessIn> ruled(addProcess(QStringLiteral("S4")));
    const auto id = [](TpdProcessIn *p) { return QString::number(p->GetID().toInt()); };
    // Ids and codes differ on purpose: the settings and the cases below refer to operations by id,
    // such as 10, while CreateByOperationCode takes the code, such as 77.
    exec(QStringLiteral("insert into scs_type_operation (id, code) values (10, 77)"));
    exec(QStringLiteral("insert into scs_type_operation (id, code) values (11, 78)"));
    exec(QStringLiteral("insert into scs_type_operation (id, code) values (12, 79)"));
    exec(QStringLiteral("insert into bso_form (id, name) values (5, 'Бланк')"));
    exec(QStringLiteral("insert into bso_form (id, name) values (6, 'Квитанция')"));
    exec(QStringLiteral("insert into scs_service (scs_service_id, flow_process_in_id, bso_form_id, scs_type_operation_id) "
                        "values (1, ") + id(plain.get()) + QStringLiteral(", 5, 10)"));
    // Same form and operation as the plain setting, so only the is_for_amadeus flag tells the two
    // apart.
    exec(QStringLiteral("insert into scs_service (scs_service_id, flow_process_in_id, bso_form_id, scs_type_operation_id, "
                        "is_for_amadeus) values (2, ") + id(amadeus.get()) + QStringLiteral(", 5, 10, 1)"));
    exec(QStringLiteral("insert into scs_service (scs_service_id, flow_process_in_id, bso_form_id, is_not_found) values (3, ")
        + id(notFound.get()) + QStringLiteral(", 5, 1)"));
    exec(QStringLiteral("insert into scs_service (scs_service_id, flow_process_in_id, bso_form_id, scs_type_operation_id) "
                        "values (4, ") + id(ruled.get()) + QStringLiteral(", 6, 11)"));
    // Pairs incoming operation 11 with outgoing operation 12, the pair that the fourth case asks
    // for.
    exec(QStringLiteral("insert into scs_type_operation_rule (id, scs_type_operation_in_id, "
                        "scs_type_operation_out_id) values (1, 11, 12)"));

    const TObjectID five = TObjectID::fromInt(5);
    struct Case
    {
        int kind;
        TObjectID bso;
        TObjectID out;
        TObjectID op;
        QList<qint64> processes;
    };
    // With form 5 and operation 10, kind 0 finds plain but not amadeus. Kind 1 finds the
    // is_not_found setting, which has no operation, so it matches when the operation is null and
    // gives nothing when operation 10 is passed. Kind 2 finds neither of the two settings for
    // operation 10.
    const Case cases[] = {
        {0, five, {}, TObjectID::fromInt(10), {plain->GetID().toInt()}},
        {1, five, {}, {}, {notFound->GetID().toInt()}},
        {1, five, {}, TObjectID::fromInt(10), {}},
        {0, TObjectID::fromInt(6), TObjectID::fromInt(12), TObjectID::fromInt(11), {ruled->GetID().toInt()}},
        {2, five, {}, TObjectID::fromInt(10), {}},
    };
    for (const Case &c : cases) {
        // The argument order is form, kind, outgoing operation, operation, which differs from the
        // order of the fields in Case.
        std::unique_ptr<TpdProcessInList> list(TpdProcessInList::CreateForSale(session, c.bso, c.kind, c.out, c.op));
        EXPECT_EQ(ids(list.get()), c.processes) << "kind " << c.kind;
    }
    // Code 77 leads to operation 10, which both plain and amadeus use with form 5; the plain one
    // must win.
    std::unique_ptr<TpdProcessIn> byCode(TpdProcessIn::CreateByOperationCode(session, five, 77));
    EXPECT_EQ(byCode->GetID(), plain->GetID());
}

TEST_F(FlowProcessTest, DeletingAProcessDeletesItsRowsAndBindings)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("D1")));
    const TObjectID check = addRow(p.get(), 9);
    std::unique_ptr<TpdProcessOut> guarded(new TpdProcessOut(session));
    guarded->SetProcessInID(p->GetID());
    // Makes one row refer to another row of the same process, so the delete has to cope with
    // references among the rows it removes.
    guarded->SetCheckProcID(check);
    guarded->Save();
    std::unique_ptr<TpdZelmarUpdate> proc(new TpdZelmarUpdate(session));
    proc->SetNameRus(QStringLiteral("Отправка"));
    proc->Save();
    std::unique_ptr<TpdFlowProcessUpdate> binding(new TpdFlowProcessUpdate(session));
    binding->SetFlowProcessInId(p->GetID());
    binding->SetZelmarUpdateId(proc->GetID());
    binding->Save();
    session->Commit();

    std::unique_ptr<TpdProcessIn> loaded(
        static_cast<TpdProcessIn *>(TPDObject::CreateById(&TpdProcessIn::staticMetaObject, session, p->GetID())));
    ASSERT_EQ(loaded->FlowProcessUpdateList()->Count(), 1);
    EXPECT_EQ(loaded->FlowProcessUpdateList()->ItemAt(0)->ZelmarUpdate()->NameRus(), QStringLiteral("Отправка"));
    loaded->Delete();
    session->Commit();
    // The counts cover whole tables, so the test depends on no other processes, rows or bindings
    // being present.
    for (const char *table : {"flow_process_out", "flow_process_update", "flow_process_in"})
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from ") + QLatin1String(table)).toInt(), 0) << table;
    // Only the binding belongs to the process; the update procedure it pointed to stays.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from zelmar_update")).toInt(), 1);
}

TEST_F(FlowProcessTest, AnAddressIsSetByItsTextAndAnUnknownTextKeepsTheOldOne)
{
    std::unique_ptr<TpdFlowAddress> address(new TpdFlowAddress(session));
    address->SetAdres(QStringLiteral("Minsk@Zelmar.by"));
    address->Save();
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("A1")));
    std::unique_ptr<TpdProcessOut> row(new TpdProcessOut(session));
    row->SetProcessInID(p->GetID());
    // The text is matched without regard to case, and the row then shows the address as it was
    // stored, not as it was typed.
    row->SetAddress(QStringLiteral("minsk@zelmar.BY"));
    EXPECT_EQ(row->PDAddressID(), address->GetID());
    EXPECT_EQ(row->Address(), QStringLiteral("Minsk@Zelmar.by"));
    // The lookup fails before the id is changed, so the earlier address survives the exception. An
    // empty text is no failed lookup: it clears the id.
    EXPECT_THROW(row->SetAddress(QStringLiteral("nowhere")), EAbort);
    EXPECT_EQ(row->PDAddressID(), address->GetID());
    row->SetAddress(QString());
    EXPECT_TRUE(row->PDAddressID().isNull());
}

TEST_F(FlowProcessTest, ClassListNamesAreBoundOneByOne)
{
    std::unique_ptr<TpdProcessIn> oneil(addProcess(QStringLiteral("N1"), QStringLiteral("O'Neil"), 7));
    std::unique_ptr<TpdProcessIn> other(addProcess(QStringLiteral("N2"), QStringLiteral("TpdOther"), 8));
    // Shares tree number 7 with the first process but has a class outside the list, so it would
    // show up in the result if the class filter were lost.
    addProcess(QStringLiteral("N3"), QStringLiteral("TpdThird"), 7);
    QStringList texts;
    std::unique_ptr<TpdProcessInList> list;
    // Collects the SQL text run during the call. A name passed as a parameter does not appear in
    // it, which is what the loop below checks.
    texts = statementsDuring([&] {
        list.reset(TpdProcessInList::CreateByPDClassList(session, QStringLiteral("'O''Neil', 'TpdOther'"), QString()));
    });
    EXPECT_EQ(ids(list.get()), (QList<qint64> {oneil->GetID().toInt(), other->GetID().toInt()}));
    for (const QString &t : texts)
        EXPECT_FALSE(t.contains(QLatin1String("Neil"))) << t.toStdString();
    // The last argument narrows the result by tree number: both classes match, but only the second
    // process has number 8. The missing space after the comma must make no difference to the
    // split.
    list.reset(TpdProcessInList::CreateByPDClassList(session, QStringLiteral("'O''Neil','TpdOther'"),
        QStringLiteral("8")));
    EXPECT_EQ(ids(list.get()), (QList<qint64> {other->GetID().toInt()}));
    // A doubled quote inside a name stands for one quote, so 'b''c' becomes b'c.
    EXPECT_EQ(SplitQuotedNames(QStringLiteral("'a', 'b''c'")), (QStringList {QStringLiteral("a"), QStringLiteral("b'c")}));
}

TEST_F(FlowProcessTest, SavingAProcessSavesItsLoadedTaskAndItsChangedRows)
{
    std::unique_ptr<TpdTask> task(new TpdTask(session));
    task->SetKod(QStringLiteral("11"));
    task->SetName(QStringLiteral("Старое"));
    task->Save();
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("V1")));
    p->SetTaskID(task->GetID());
    p->Save();
    const TObjectID row = addRow(p.get(), 4);
    session->Commit();

    std::unique_ptr<TpdProcessIn> loaded(
        static_cast<TpdProcessIn *>(TPDObject::CreateById(&TpdProcessIn::staticMetaObject, session, p->GetID())));
    EXPECT_EQ(loaded->TaskName(), QStringLiteral("Старое"));
    loaded->Task()->SetName(QStringLiteral("Новое"));
    loaded->ProcessList()->ItemAt(0)->SetName(QStringLiteral("Закрытие счёта"));
    // Neither edit touches a field of the process itself, so the flag has to reflect changes in
    // its task and rows.
    EXPECT_TRUE(loaded->GetModified());
    loaded->Save();
    session->Commit();
    // Read by SQL, so the new name must have reached the table through the save of the process
    // alone; the task is not saved separately.
    EXPECT_EQ(scalar(QStringLiteral("select name from task where task_id = ") + QString::number(task->GetID().toInt()))
                  .toString(),
        QStringLiteral("Новое"));
    EXPECT_EQ(scalar(QStringLiteral("select name from flow_process_out where id = ") + QString::number(row.toInt()))
                  .toString(),
        QStringLiteral("Закрытие счёта"));
    // A row read on its own finds its process by the stored id.
    std::unique_ptr<TPDObject> alone(TPDObject::CreateById(&TpdProcessOut::staticMetaObject, session, row));
    EXPECT_EQ(static_cast<TpdProcessOut *>(alone.get())->GetProcessIn()->Kod(), QStringLiteral("V1"));
}

TEST_F(FlowProcessTest, StatusesKeepTheirNameAndProcessesCaptionTheirProperties)
{
    // status 1 comes with the schema
    std::unique_ptr<TPDObject> status(
        TPDObject::CreateById(&TpdProcessStatus::staticMetaObject, session, TObjectID::fromInt(1)));
    EXPECT_EQ(static_cast<TpdProcessStatus *>(status.get())->Name(), QStringLiteral("В работе"));
    static_cast<TpdProcessStatus *>(status.get())->SetName(QStringLiteral("Обработан"));
    status->Save();
    session->Commit();
    EXPECT_EQ(scalar(QStringLiteral("select name from process_status where id = 1")).toString(),
        QStringLiteral("Обработан"));

    TpdProcessIn p(session);
    struct Case
    {
        const char *name;
        const char *caption;
    };
    for (const Case &c : {Case {"pdsclass", "PD-класс"}, Case {"FlowTypeName", "Тип бизнес-процесса"},
             Case {"Owner", "Владелец"}}) {
        QString caption;
        // Property names are matched without regard to case, as "pdsclass" shows. The object was
        // never saved, so captions need no stored process.
        EXPECT_TRUE(p.GetPropertyCaption(QLatin1String(c.name), caption));
        // The captions are Cyrillic in plain char literals and must be decoded as UTF-8, while the
        // ASCII property names can go through QLatin1String.
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    }
}

} // namespace
