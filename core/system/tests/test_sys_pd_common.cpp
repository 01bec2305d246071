// The system tables and classes: both schema scripts agree, the structure check finds the
// tables as the mappers declare them, registration, and the program-wide state.
#include "sys_fixture.h"

#include <core/model/fw_registry.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_dm_sql_condition.h>
#include <core/system/sys_dm_sql_tree.h>
#include <core/system/sys_dm_sql_tree_rights.h>
#include <core/system/sys_dm_sql_user_group.h>
#include <core/system/sys_pd_common.h>

#include <QFile>
#include <QMap>
#include <QRegularExpression>

using zelmar::testing::SysDbTest;

namespace {

// table -> its column names in order, from the CREATE TABLE statements of one script.
QMap<QString, QStringList> tablesOf(const QString &fileName)
{
    QFile f(zelmar::testing::sourceDir() + QStringLiteral("/core/system/schema/") + fileName);
    // An unreadable script gives an empty map, which then fails the comparison with the fixed list
    // of tables.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // Comments go first, because a semicolon, comma or bracket inside one would upset the
    // splitting below. The lazy .*? stops at the nearest end mark, and the dot has to match line
    // breaks for comments of several lines.
    text.remove(QRegularExpression(
        QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption));
    QMap<QString, QStringList> tables;
    for (const QString &statement : text.split(QLatin1Char(';'))) {
        // Statements of other kinds do not match and are passed over. The greedy group runs to the
        // last bracket of the statement, so brackets inside the column list stay in the body.
        static const QRegularExpression head(
            QStringLiteral("^\\s*CREATE\\s+TABLE\\s+(\\w+)\\s*\\((.*)\\)\\s*$"),
            QRegularExpression::CaseInsensitiveOption
                | QRegularExpression::DotMatchesEverythingOption);
        const auto m = head.match(statement);
        if (!m.hasMatch())
            continue;
        QStringList columns;
        // Tells commas between columns from commas inside brackets. In "ID NUMERIC(18, 0), NAME
        // VARCHAR(50)" the first comma is met at depth 1 and kept in the item; the second is met
        // at depth 0 and ends it, which gives id and then name.
        int depth = 0;
        QString item;
        // The added comma ends the last column, so it needs no handling after the loop.
        const QString body = m.captured(2) + QLatin1Char(',');
        for (const QChar c : body) {
            depth += c == QLatin1Char('(') ? 1 : c == QLatin1Char(')') ? -1 : 0;
            if (c != QLatin1Char(',') || depth > 0) {
                item += c;
                continue;
            }
            // The first word of an item is the column name, unless the item is a foreign or
            // primary key clause.
            const QString word = item.trimmed().section(QLatin1Char(' '), 0, 0).toLower();
            if (word != QLatin1String("foreign") && word != QLatin1String("primary")
                && !word.isEmpty())
                columns << word;
            item.clear();
        }
        tables.insert(m.captured(1).toLower(), columns);
    }
    return tables;
}

// Puts the ID field first and then the mapper's parameters, in lower case so that they compare
// with the names tablesOf gives.
QStringList declaredColumns(TSQLObjectBase *mapper)
{
    QStringList columns {mapper->IdFieldName().toLower()};
    for (int i = 0; i < mapper->Params().Count(); ++i)
        columns << mapper->Params().Item(i)->Name.toLower();
    return columns;
}

} // namespace

TEST(SysSchema, FirebirdAndOracleScriptsDeclareTheSameTablesAndColumns)
{
    const auto ib = tablesOf(QStringLiteral("sys.ib.sql"));
    const auto ora = tablesOf(QStringLiteral("sys.ora.sql"));
    // QMap returns its keys sorted, so this list has to stay in alphabetical order, and a table
    // added to the scripts needs its place here.
    EXPECT_EQ(ib.keys(),
        (QStringList {QStringLiteral("flow_condition"), QStringLiteral("icon"),
            QStringLiteral("tree"), QStringLiteral("tree_rights"),
            QStringLiteral("tree_rights_add"), QStringLiteral("user_group_members"),
            QStringLiteral("user_groups")}));
    // The column lists are compared in order, so the same columns in a different order fail too.
    // Types are not compared, since tablesOf keeps only names.
    EXPECT_EQ(ib, ora);
    for (auto t = ib.cbegin(); t != ib.cend(); ++t) {
        EXPECT_TRUE(t.value().contains(QLatin1String("owner"))) << t.key().toStdString();
        EXPECT_TRUE(t.value().contains(QLatin1String("changetime"))) << t.key().toStdString();
    }
}

class SysCommonTest : public SysDbTest
{
};

TEST_F(SysCommonTest, TheMappersFindTheirTablesAsDeclared)
{
    const auto ora = tablesOf(QStringLiteral("sys.ora.sql"));
    TSQLObjectBase *mappers[]
        = {TSQLpdUserGroup::Of(session), TSQLpdTree::Of(session), TSQLpdTreeRights::Of(session),
            static_cast<TSQLObjectBase *>(SysMapper(
                session, &TpdCondition::staticMetaObject, &TdmFlowCondition::staticMetaObject))};
    // Checks one direction only: what a mapper declares must be in the script, while the table may
    // have more. A table name the script lacks gives an empty list, so each of its columns is
    // reported.
    for (TSQLObjectBase *mapper : mappers) {
        const QStringList table = ora.value(mapper->TableName());
        for (const QString &column : declaredColumns(mapper))
            EXPECT_TRUE(table.contains(column))
                << mapper->TableName().toStdString() << "." << column.toStdString();
    }

    // Every mapper writes and reads a row; the structure check then has nothing to change.
    TpdUserGroup *group = addGroup(QStringLiteral("G"));
    TpdUserGroup *user = addUser(QStringLiteral("U"), QStringLiteral("p"));
    user->SetCanChangePass(1);
    user->SetServerLogin(QStringLiteral("login"));
    user->Save();
    addMembership(group, user);
    TpdTree *node = addNode(rootId(), QStringLiteral("N"), 1.5, 12);
    node->SetIsClone(1);
    node->SetDat(TDate::fromDate(QDate(2024, 3, 1)));
    node->Save();
    addRightsAdd(addRights(node, group, QStringLiteral("1")), user, QStringLiteral("1"),
        QStringLiteral("0"));
    auto *icon = new TpdIcon(session);
    icon->SetDescription(QStringLiteral("i"));
    icon->Save();
    auto *state = new TpdCondition(session);
    state->SetName(QStringLiteral("S"));
    state->Save();
    session->Commit();
    // The right above was granted to the group and not to this user, who is only its member; it is
    // still expected among the rights loaded for him.
    ActiveUser() = user;
    LoadUserDirectories(session);
    LoadUserRights(session);
    LoadTreeRoot(session);
    // Groups and users share one list, so G and U make 2. The other counts are the single
    // membership, right and added right saved above.
    EXPECT_EQ(AllUserGroups()->Count(), 2);
    EXPECT_EQ(AllMemberships()->Count(), 1);
    EXPECT_EQ(UserTreeRights()->Count(), 1);
    EXPECT_EQ(AllTreeRightsAdd()->Count(), 1);
    // A fatal check, because the next line takes the first child.
    ASSERT_EQ(TreeRoot()->Children()->Count(), 1);
    TpdTree *read = TreeRoot()->Children()->ItemAt(0);
    EXPECT_EQ(read->Num(), 12);
    EXPECT_EQ(read->Order(), 1.5);
    EXPECT_EQ(read->IsClone(), 1);
    EXPECT_EQ(read->Dat().toDate(), QDate(2024, 3, 1));
    EXPECT_EQ(TreeRoot()->Name(), QStringLiteral("Зелмар 3"));
    EXPECT_EQ(readLog(QStringLiteral("alter.log")), QString());
}

TEST_F(SysCommonTest, RegistrationIsIdempotent)
{
    RegisterSysClasses();
    RegisterSysClasses();
    int userGroupEntries = 0;
    // A class has one static meta-object, so comparing addresses identifies it. Each entry found
    // adds 1, and a repeated registration that appended would give 2.
    for (TPDClass cls : PDClassList())
        userGroupEntries += cls == &TpdUserGroup::staticMetaObject ? 1 : 0;
    EXPECT_EQ(userGroupEntries, 1);
    EXPECT_EQ(
        PDClassCaption(QStringLiteral("TpdUserGroup")), QStringLiteral("Пользователи и группы"));
    EXPECT_EQ(PDClassCaption(QStringLiteral("TpdCondition")), QStringLiteral("Состояния"));
    EXPECT_EQ(FindPDClass(QStringLiteral("TpdTree")), &TpdTree::staticMetaObject);
    EXPECT_EQ(TSQLObjectFactory::Instance()->GetDMClass(&TpdTreeRightsAdd::staticMetaObject),
        &TSQLpdTreeRightsAdd::staticMetaObject);
}

TEST_F(SysCommonTest, TheStateEmptiesWhenItsObjectsGo)
{
    auto *user = new TpdUserGroup(session);
    ActiveUser() = user;
    LoadTreeRoot(session);
    EXPECT_TRUE(TreeRoot());
    // The state has to notice the deletion by itself and read as null, or later code would follow
    // a pointer to a destroyed user.
    delete user;
    EXPECT_FALSE(ActiveUser());
    // The tree root does not depend on the deleted user and stays until this call drops it.
    FreeSysState();
    EXPECT_FALSE(TreeRoot());
    EXPECT_FALSE(UserTreeRights());
}
