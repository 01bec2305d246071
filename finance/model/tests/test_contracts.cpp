// Contracts and enclosures on Firebird: numbering, the number test, the selections, the
// enclosure test and the parent setter that numbers through the mapper.
#include "finance_fixture.h"

#include <finance/model/fin_contract.h>
#include <finance/model/sprstd_fin_dm_sql_contract.h>

#include <core/base/tests/core_test_util.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// Three contracts of the own organisation 9001: 101 with counterparty 9301 and enclosures 111
// and 112, 102 with counterparty 9302 and enclosure 121, and 103 of 9303 without enclosures.
// Enclosure 112 and 121 bear the latest date.
const char *const ContractRows = R"(
insert into org (org_id, kod) values (9001, 'OWN');
insert into org (org_id, kod) values (9301, 'A');
insert into org (org_id, kod) values (9302, 'B');
insert into org (org_id, kod) values (9303, 'C');
insert into currency (currency_id, kod) values (1, 'USD');
insert into currency (currency_id, kod) values (2, 'EUR');
insert into fin_contract (contract_id, type_zap, parent_id, num, org_id, org_kontr_id, num_contract, name) values (101, 1, null, 4, 9001, 9301, '12''A', 'Договор');
insert into fin_contract (contract_id, type_zap, parent_id, num, org_id, org_kontr_id, num_contract) values (102, 1, null, 7, 9001, 9302, 'B-7');
insert into fin_contract (contract_id, type_zap, parent_id, num, org_id, org_kontr_id) values (103, 1, null, 5, 9001, 9303);
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, org_kontr_id, currency_id, num_contract, name) values (111, 0, 101, 1, '2010-01-10', 9301, 1, '12''A', 'Приложение');
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, org_kontr_id, currency_id) values (112, 0, 101, 2, '2010-02-01', 9301, 2);
insert into fin_contract (contract_id, type_zap, parent_id, num, dat, org_kontr_id, currency_id) values (121, 0, 102, 1, '2010-02-01', 9302, 1);
insert into fin_contract_enclosure (contract_id, owner) values (101, null);
insert into fin_contract_enclosure (contract_id, owner) values (102, 'X');
)";

} // namespace

// Each number is the highest one in use on its level plus one: contracts count among contracts,
// enclosures among those of their parent. The first half asks the mapper directly, the second
// reaches the same numbering through SetParentId and InitNew.
TEST_F(FinanceTest, ContractsAreNumberedWithinTheirLevel)
{
    auto *m = mapper<TSQLContract>(&TpdContract::staticMetaObject);
    // With no contract stored every count begins at 1, also under parent 101, which has no row
    // yet.
    EXPECT_EQ(m->NextContractNum(), 1);
    EXPECT_EQ(m->NextNumUnderParent(id(101)), 1);
    EXPECT_EQ(m->NextRootNum(), 1);
    EXPECT_EQ(TpdContract::NextFolderNumber(session), 1);

    exec(QString::fromUtf8(ContractRows));
    // The contracts bear 4, 7 and 5, so the next is 8; counting rows instead would give 4. Under
    // 103 the count starts at 1, its own number 5 playing no part.
    EXPECT_EQ(m->NextContractNum(), 8);
    EXPECT_EQ(m->NextNumUnderParent(id(101)), 3);
    EXPECT_EQ(m->NextNumUnderParent(id(103)), 1);
    EXPECT_EQ(m->NextRootNum(), 8);

    // The parent setter numbers a new enclosure under its contract and a new contract among
    // the contracts.
    std::unique_ptr<TpdContract> enclosure(new TpdContract(session));
    // The number is there as soon as the parent is set, before InitNew and Save: 3 follows the 2
    // of enclosure 112.
    enclosure->SetParentId(id(101));
    EXPECT_EQ(enclosure->Num(), 3);
    enclosure->InitNew();
    EXPECT_EQ(enclosure->OrgKontrID().toInt(), 9301);
    enclosure->Save();
    EXPECT_EQ(value(QStringLiteral("select type_zap from fin_contract where contract_id = 101")).toInt(), 1);
    std::unique_ptr<TpdContract> contract(new TpdContract(session));
    contract->InitNew();
    EXPECT_EQ(contract->Num(), 8);

    // A stored enclosure moved under a contract of another counterparty keeps its parent.
    std::unique_ptr<TpdContract> moved(new TpdContract(session));
    moved->Load(id(111));
    // Enclosure 111 belongs to 9301 and contract 102 to 9302, so the setter throws and failureText
    // returns the message. Had it renumbered before that test, 111 would now bear 2, as 121
    // already holds 1 under 102.
    EXPECT_EQ(zelmar::testing::failureText([&] { moved->SetParentId(id(102)); }),
              QStringLiteral("Не совпадает организация."));
    EXPECT_EQ(moved->ParentId().toInt(), 101);
    EXPECT_EQ(moved->Num(), 1);
    EXPECT_EQ(moved->ContractEnclosureName(), QStringLiteral("Приложение. Договор"));
}

TEST_F(FinanceTest, TheNumberTestIgnoresTheOwnRowAndTheOtherKind)
{
    exec(QString::fromUtf8(ContractRows));
    auto *m = mapper<TSQLContract>(&TpdContract::staticMetaObject);
    // Kind is compared with type_zap, and the row with the id own is left out; 0 leaves out none.
    // Number 1 still exists for 111 because 121 bears it too, so enclosures are tested across all
    // parents. Number 2 belongs to 112 alone and is free for it.
    const struct
    {
        int kind;
        double num;
        qint64 own;
        bool exists;
    } cases[] = {
        {1, 4, 0, true},  {1, 4, 101, false}, {0, 4, 0, false},  {0, 1, 0, true},
        {0, 1, 111, true}, {0, 2, 112, false}, {1, 1, 0, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m->NumExists(c.kind, c.num, id(c.own)), c.exists) << c.kind << " " << c.num << " " << c.own;

    // The answer follows the owner column of fin_contract_enclosure, not the child rows: 101 has
    // children 111 and 112 but a null owner and yields true, 102 has owner 'X' and yields false,
    // 103 has no row there and yields true.
    EXPECT_TRUE(m->HasNoEnclosures(id(101)));
    EXPECT_FALSE(m->HasNoEnclosures(id(102)));
    EXPECT_TRUE(m->HasNoEnclosures(id(103)));
}

TEST_F(FinanceTest, TheContractSelectionsReadTheirRowsAsEnclosures)
{
    exec(QString::fromUtf8(ContractRows));
    auto *m = mapper<TSQLContract>(&TpdContract::staticMetaObject);
    // An organisation matches on either side: 9301 as org_kontr_id, 9001 as org_id, which the
    // enclosures leave null. The latest enclosure is taken per contract, so 112 of 1 February
    // displaces 111 of 10 January. An empty list and 0=0 both mean no restriction. The number 12'a
    // finds 111 despite the case, and not contract 101, which bears the same number.
    const struct
    {
        const char *what;
        std::function<void()> open;
        QList<qint64> ids;
    } cases[] = {
        {"of a counterparty", [&] { m->OpenByOrg(id(9301)); }, {101, 111, 112}},
        {"of the own organisation", [&] { m->OpenByOrg(id(9001)); }, {101, 102, 103}},
        {"latest enclosures of the own organisation", [&] { m->OpenLatestEnclosuresOfOrg(id(9001)); }, {112, 121}},
        {"latest enclosures of a counterparty", [&] { m->OpenLatestEnclosuresOfOrg(id(9301)); }, {112}},
        {"latest enclosures without enclosures", [&] { m->OpenLatestEnclosuresOfOrg(id(9303)); }, {}},
        {"contracts of a counterparty", [&] { m->OpenContractsOfKontr(id(9302)); }, {102}},
        {"enclosures, no list", [&] { m->OpenEnclosuresIn(QString()); }, {111, 112, 121}},
        {"enclosures, 0=0", [&] { m->OpenEnclosuresIn(QStringLiteral("0=0")); }, {111, 112, 121}},
        {"enclosures, (0=0) with blanks", [&] { m->OpenEnclosuresIn(QStringLiteral(" (0=0) ")); }, {111, 112, 121}},
        {"enclosures of one contract", [&] { m->OpenEnclosuresIn(QStringLiteral("(101)")); }, {111, 112}},
        {"enclosures of two contracts", [&] { m->OpenEnclosuresIn(QStringLiteral("( 101, 102 )")); },
         {111, 112, 121}},
        {"enclosures of a sub-select",
         [&] { m->OpenEnclosuresIn(QStringLiteral("(select contract_id from fin_contract where org_kontr_id = 9302)")); },
         {121}},
        {"roots", [&] { m->OpenRoots(); }, {101, 102, 103}},
        {"enclosures of a counterparty in a currency", [&] { m->OpenEnclosuresOfKontrCurrency(id(9301), id(1)); },
         {111}},
        {"enclosure by a number with a quote", [&] { m->OpenByNumContract(QStringLiteral("12'a")); }, {111}},
        {"children of a contract", [&] { m->OpenChildren(QString(), id(101)); }, {111, 112}},
    };
    for (const auto &c : cases) {
        c.open();
        QList<qint64> found = fetchIds(m, &TpdContract::staticMetaObject);
        // The expected ids are listed ascending, so the order in which a selection returns its
        // rows is not tested here.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.ids) << c.what;
    }

    // An item of a list that is no number is refused before any statement runs.
    QString failure;
    // The failure is caught inside the observed call, so statementsDuring can still return its
    // list after the throw.
    const auto statements = statementsDuring(
        [&] { failure = zelmar::testing::failureText([&] { m->OpenEnclosuresIn(QStringLiteral("(101) or (1=1)")); }); });
    EXPECT_TRUE(statements.isEmpty());
    // The outer brackets are stripped first and the rest is split at commas; with no comma in it,
    // the whole remainder is the one faulty item named in the message.
    EXPECT_EQ(failure, QStringLiteral("В списке идентификаторов не число: «101) or (1=1»"));

    // The load by key value finds the enclosure, never the contract of the same number.
    TpdContract byKey(session);
    EXPECT_TRUE(byKey.LoadByKodValue(QStringLiteral("12'A")));
    EXPECT_EQ(byKey.GetID().toInt(), 111);
    EXPECT_EQ(byKey.ParentId().toInt(), 101);
}
