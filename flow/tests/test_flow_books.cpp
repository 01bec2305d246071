// Tasks, programs, process types and addresses on Firebird.
#include "flow_fixture.h"

#include <flow/flow_pd_address.h>
#include <flow/flow_pd_program.h>
#include <flow/flow_pd_task.h>
#include <flow/flow_pd_type.h>

#include <core/base/fw_exceptions.h>

#include <memory>

using zelmar::testing::FlowTest;

namespace {

// Stores tasks, programs, types and addresses through their classes and checks what is read back.
// addTask hands out only the id of the stored row, so a test goes back to the database for the
// task, by id or through a list. names() reduces a list to sorted text that can be compared in one
// step. The link between a contact and a task is written straight into its table by SQL.
class FlowBooksTest : public FlowTest
{
protected:
    // Without a program id the task is stored with a null one. An exception on the way leaves
    // through here, and unique_ptr still frees the task.
    TObjectID addTask(const QString &kod, const QString &name, TObjectID programId = {})
    {
        std::unique_ptr<TpdTask> t(new TpdTask(session));
        t->SetKod(kod);
        t->SetName(name);
        t->SetFlowProgramId(programId);
        t->Save();
        return t->GetID();
    }
    QStringList names(TPDList *list)
    {
        QStringList out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->Item(i)->property("Name").toString();
        // Sorting makes the comparison independent of the row order.
        out.sort();
        return out;
    }
};

TEST_F(FlowBooksTest, AContactSeesItsOwnTasksOrEveryTaskWhenItHasNone)
{
    const TObjectID a = addTask(QStringLiteral("1"), QStringLiteral("Авиабилеты"));
    addTask(QStringLiteral("2"), QStringLiteral("Туры"));
    exec(QStringLiteral("insert into modsys_employes_zelmar (task_id, modsys_employes_fio_contact_id) values (")
        + QString::number(a.toInt()) + QStringLiteral(", 501)"));
    struct Case
    {
        int contact;
        QStringList tasks;
    };
    // Contact 501 has a link row and gets just that task; 502 has none and gets both. The expected
    // names stand in sorted order, as names() returns them.
    for (const Case &c : {Case {501, {QStringLiteral("Авиабилеты")}},
             Case {502, {QStringLiteral("Авиабилеты"), QStringLiteral("Туры")}}}) {
        std::unique_ptr<TpdTaskList> list(TpdTaskList::CreateByEmployeeContact(session, TObjectID::fromInt(c.contact)));
        EXPECT_EQ(names(list.get()), c.tasks) << c.contact;
    }
}

TEST_F(FlowBooksTest, ATaskRefersToAProgramRow)
{
    std::unique_ptr<TpdFlowProgram> p(new TpdFlowProgram(session));
    p->SetKod(QStringLiteral("Z3"));
    p->SetName(QStringLiteral("Зелмар 3"));
    p->Save();
    const TObjectID id = addTask(QStringLiteral("7"), QStringLiteral("Касса"), p->GetID());
    std::unique_ptr<TpdTask> t(static_cast<TpdTask *>(TPDObject::CreateById(&TpdTask::staticMetaObject, session, id)));
    EXPECT_EQ(t->FlowProgram()->Name(), QStringLiteral("Зелмар 3"));
    // No program has this id, so storing the task throws and no task id comes back.
    EXPECT_THROW(addTask(QStringLiteral("8"), QStringLiteral("Без программы"), TObjectID::fromInt(999999)),
        EFWError);
}

TEST_F(FlowBooksTest, KeysFindATypeByItsNumberAndAnAddressInOtherLetterCase)
{
    std::unique_ptr<TpdFlowType> type(new TpdFlowType(session));
    type->SetKod(7);
    type->SetName(QStringLiteral("Продажа"));
    type->Save();
    std::unique_ptr<TpdFlowAddress> address(new TpdFlowAddress(session));
    address->SetAdres(QStringLiteral("Office@Zelmar.by"));
    address->Save();

    struct Case
    {
        TPDClass cls;
        const char *key;
        TObjectID id;
    };
    for (const Case &c : {Case {&TpdFlowType::staticMetaObject, "7", type->GetID()},
             Case {&TpdFlowType::staticMetaObject, "8", {}}, Case {&TpdFlowType::staticMetaObject, "семь", {}},
             Case {&TpdFlowAddress::staticMetaObject, "OFFICE@zelmar.BY", address->GetID()},
             Case {&TpdFlowAddress::staticMetaObject, "other@zelmar.by", {}}}) {
        // A miss also has to return an object, since found is used without a null test. Its null
        // id tells the miss, for the absent number 8 as for a text that is no number.
        std::unique_ptr<TPDObject> found(TPDObject::CreateByKodValue(c.cls, session, QString::fromUtf8(c.key)));
        EXPECT_EQ(found->GetID(), c.id) << c.key;
    }
    EXPECT_EQ(type->GetKodValue().toString(), QStringLiteral("7"));
}

} // namespace
