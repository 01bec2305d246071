// Document and record states on Firebird: pick values, flags and the first-state queries.
#include "sys_fixture.h"

#include <core/sql/fw_sql_file.h>
#include <core/system/sys_pd_condition.h>

#include <memory>

using zelmar::testing::SysDbTest;

namespace {

class ConditionTest : public SysDbTest
{
protected:
    // Role and kind are set by index through the two pick values. The default kind is the
    // reference book, which is the kind the first-state queries below look for.
    TpdCondition *addState(
        int treeNum, const QString &name, int role, int kind = TpdCondition::KindRefBook)
    {
        auto *state = new TpdCondition(session);
        state->SetTreeNum(treeNum);
        state->SetName(name);
        state->TypeCondition()->SetValueIndex(role);
        state->TypeObject()->SetValueIndex(kind);
        state->Save();
        return state;
    }
};

} // namespace

TEST_F(ConditionTest, ANewStateHasTheFirstPickValues)
{
    TpdCondition state(session);
    EXPECT_EQ(state.TypeCondition()->ValueIndex(), 0);
    EXPECT_EQ(state.TypeCondition()->Name(), QString());
    EXPECT_EQ(state.TypeObject()->ValueIndex(), 0);
    EXPECT_EQ(state.TypeObject()->Name(), QStringLiteral("Документ"));
    // The position in this list is the number stored in the table, so reordering it would change
    // the meaning of saved rows: the last name has index 4, and another test here reads 4 from
    // type_condition.
    EXPECT_EQ(state.TypeCondition()->Names(),
        (QStringList {QString(), QStringLiteral("Удален"), QStringLiteral("Добавление"),
            QStringLiteral("Копирование"), QStringLiteral("Импортирован")}));
    EXPECT_EQ(state.TypeObject()->Names(),
        (QStringList {QStringLiteral("Документ"), QStringLiteral("Линия документа"),
            QStringLiteral("Справочник")}));
    // Reading the pick values must not mark the state as modified, while setting one by name has
    // to mark the state that holds it.
    EXPECT_FALSE(state.GetModified());
    state.TypeObject()->SetName(QStringLiteral("Справочник"));
    EXPECT_TRUE(state.GetModified());
}

TEST_F(ConditionTest, FlagsForbidOnlyWhenOne)
{
    // Only exactly 1 counts as set. The row with 2 would fail if a flag were tested as merely
    // non-zero.
    const struct
    {
        int value;
        bool forbids;
    } cases[] = {{1, true}, {0, false}, {2, false}};
    for (const auto &c : cases) {
        TpdCondition state(session);
        // A 1 in these two fields forbids, although their names read like permissions. Copying
        // does not depend on them, so it has to be checked before IsBlocked is set further down.
        state.SetIsCanDel(c.value);
        state.SetIsCanOpen(c.value);
        EXPECT_EQ(state.ForbidsDelete(), c.forbids) << c.value;
        EXPECT_EQ(state.ForbidsEdit(), c.forbids) << c.value;
        EXPECT_EQ(state.ForbidsReopen(), c.forbids) << c.value;
        EXPECT_FALSE(state.ForbidsCopy());
        state.SetIsBlocked(c.value);
        EXPECT_EQ(state.ForbidsCopy(), c.forbids) << c.value;
        EXPECT_EQ(state.ForbidsStateChange(), c.forbids) << c.value;
        EXPECT_EQ(state.ForbidsDragging(), c.forbids) << c.value;
    }
    TpdCondition automatic(session);
    // The automatic flag alone stops dragging but leaves editing open.
    automatic.SetIsAuto(1);
    EXPECT_TRUE(automatic.ForbidsDragging());
    EXPECT_FALSE(automatic.ForbidsEdit());
}

TEST_F(ConditionTest, StatesAreStoredWithTheirPickValues)
{
    TpdCondition *state = addState(
        210, QStringLiteral("Закрыт"), TpdCondition::RoleImported, TpdCondition::KindDocumentLine);
    state->SetCode(QStringLiteral("C"));
    state->SetIsBlocked(1);
    state->SetIconIndex(7);
    state->Save();
    session->Commit();
    // Reads the bare number behind the role, without a condition, since this test stores a single
    // state.
    EXPECT_EQ(scalar(QStringLiteral("select type_condition from flow_condition")).toInt(), 4);

    // A second object is filled from the stored row, and loading it must leave it unmodified even
    // though the pick values were set on the way.
    auto *again = new TpdCondition(session);
    again->Load(state->GetID());
    EXPECT_EQ(again->Name(), QStringLiteral("Закрыт"));
    EXPECT_EQ(again->TreeNum(), 210);
    EXPECT_EQ(again->Code(), QStringLiteral("C"));
    EXPECT_EQ(again->TypeCondition()->Name(), QStringLiteral("Импортирован"));
    EXPECT_EQ(again->TypeObject()->Name(), QStringLiteral("Линия документа"));
    EXPECT_EQ(again->IsBlocked(), 1);
    EXPECT_EQ(again->IconIndex(), 7);
    EXPECT_FALSE(again->GetModified());
}

TEST_F(ConditionTest, FirstStatesComeFromTheNamedQueries)
{
    // The expected states stand among near misses: an ordinary state, a second one for insertion,
    // one of the document kind and one of another list. A query that forgot the list number, the
    // role or the kind could pick one of those, and of two that fit, the one saved first has to
    // win.
    addState(100, QStringLiteral("Обычное"), TpdCondition::RoleOrdinary);
    TpdCondition *inserted = addState(100, QStringLiteral("Новая"), TpdCondition::RoleInsert);
    addState(100, QStringLiteral("Вторая новая"), TpdCondition::RoleInsert);
    TpdCondition *copied = addState(100, QStringLiteral("Копия"), TpdCondition::RoleCopy);
    TpdCondition *imported = addState(100, QStringLiteral("Загружена"), TpdCondition::RoleImported);
    addState(100, QStringLiteral("Документ новый"), TpdCondition::RoleInsert,
        TpdCondition::KindDocument);
    addState(200, QStringLiteral("Чужая"), TpdCondition::RoleInsert);
    session->Commit();

    TFWObject owner(session);
    TpdCondition *first = TpdCondition::CreateForNsiInsert(&owner, 100);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetID(), inserted->GetID());
    EXPECT_EQ(first->Name(), QStringLiteral("Новая"));
    EXPECT_EQ(TpdCondition::CreateForNsiCopy(&owner, 100)->GetID(), copied->GetID());
    EXPECT_EQ(TpdCondition::CreateForNsiImport(&owner, 100)->GetID(), imported->GetID());
    EXPECT_EQ(TpdCondition::CreateForNsiInsert(&owner, 300), nullptr);
    // List 200 has a state, but only for insertion, so the import query finds nothing there and
    // gives null.
    EXPECT_EQ(TpdCondition::CreateForNsiImport(&owner, 200), nullptr);
    // The five calls above leave five lists, the two that returned null included, so an empty
    // result also stays under the owner. The states returned are valid only as long as that owner
    // lives.
    EXPECT_EQ(owner.ChildCount(), 5); // each result lives in its list under the owner
}

TEST_F(ConditionTest, TheTemplatesBindTheListNumber)
{
    for (const char *name : {"CreateForNsiInsert", "CreateForNsiImport", "CreateForNsiCopy"}) {
        const QString path
            = SQLFilePath(session, &TpdCondition::staticMetaObject, QLatin1String(name));
        QString sql;
        // The number 5 is handed over as the value, yet the resulting text has to keep the
        // placeholder :TreeNum. The second check fails if the number is pasted into the text
        // instead of being left to binding.
        EvalSQLFileTemplate(path, sql, {}, 5, QStringLiteral("TreeNum"));
        EXPECT_TRUE(sql.contains(QLatin1String(":TreeNum"))) << name;
        EXPECT_FALSE(sql.contains(QLatin1String("= 5"))) << name;
    }
}
