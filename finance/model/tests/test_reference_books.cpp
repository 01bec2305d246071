// The finance reference books on Firebird: every declared mapper stores and reads its row, the
// redefined columns, the cut texts, and the named queries of the nine books.
#include "finance_fixture.h"

#include <finance/model/fin_contract.h>
#include <finance/model/fin_dm_sql_raboty.h>
#include <finance/model/fin_dm_sql_type_calc.h>
#include <finance/model/fin_dm_sql_type_cost.h>
#include <finance/model/fin_dm_sql_uslugi.h>
#include <finance/model/fin_pd_analytics.h>
#include <finance/model/fin_pd_balance_accounts.h>
#include <finance/model/fin_pd_balance_settings.h>
#include <finance/model/fin_pd_services.h>
#include <finance/model/fin_pd_small_books.h>
#include <finance/model/fin_pd_spravka.h>
#include <finance/model/scs_dm_sql_sp_uslugi.h>
#include <finance/model/scs_dm_sql_type_pay.h>
#include <finance/model/sprstd_fin_dm_sql_analytics.h>
#include <finance/model/sprstd_fin_dm_sql_bank_serv.h>
#include <finance/model/sprstd_fin_dm_sql_main_org.h>
#include <finance/model/sprstd_fin_dm_sql_tmc.h>

#include <core/sql/sql_object.h>
#include <core/system/form_dm_nsi.h>

#include <QMetaProperty>

#include <memory>

using zelmar::testing::FinanceTest;

// The list of classes is written by hand, so a new mapper is covered only after its class is added
// here. The round trip itself is the same for all of them and takes nothing but the meta-object,
// which is why the classes can share one loop.
TEST_F(FinanceTest, EveryDeclaredMapperSavesLoadsAndDeletesItsRow)
{
    const QMetaObject *classes[] = {&TpdRaboty::staticMetaObject,         &TpdFinUslugi::staticMetaObject,
                                    &TpdScsSpUslugi::staticMetaObject,    &TpdTypePay::staticMetaObject,
                                    &TpdFinAnalytics::staticMetaObject,   &TpdBankServ::staticMetaObject,
                                    &TpdMainOrg::staticMetaObject,        &TpdTmc::staticMetaObject,
                                    &TpdWireNsi::staticMetaObject,        &TpdContract::staticMetaObject,
                                    &TpdFinTypeCalc::staticMetaObject,    &TpdFinTypeCost::staticMetaObject,
                                    &TpdFinSpravkaDoc::staticMetaObject,  &TpdFinSpravkaLine::staticMetaObject};
    // Called once and before the loop, so what it sets up is shared by every class below, and the
    // round trip of one class must leave it usable for the next.
    addRoundTripReferences();
    for (const QMetaObject *cls : classes) {
        // The checks sit inside a shared helper, so a failure there would not tell which class was
        // being tried. The trace adds the class name to each message raised in this pass.
        SCOPED_TRACE(cls->className());
        expectSavesLoadsAndDeletes(cls);
    }
}

TEST_F(FinanceTest, ARedefinedColumnKeepsItsPlaceAndTakesTheNewNameAndWidth)
{
    // Each case ties a column to its zero-based place in the mapper's parameter list. A
    // redefinition that added a column at the end instead of replacing the inherited one would
    // leave the old name or width at this place and fail here. For example, Kod of TpdScsSpUslugi
    // must stand at index 2 with a size of 250.
    const struct
    {
        const QMetaObject *cls;
        int position;
        const char *column;
        // The declared width, with 0 expected for Changetime, which carries no text length.
        int size;
    } cases[] = {
        {&TpdScsSpUslugi::staticMetaObject, 0, "owner", 32},
        {&TpdScsSpUslugi::staticMetaObject, 1, "Changetime", 0},
        {&TpdScsSpUslugi::staticMetaObject, 2, "Kod", 250},
        {&TpdTypePay::staticMetaObject, 0, "owner", 32},
        {&TpdTypePay::staticMetaObject, 1, "Changetime", 0},
        {&TpdTypePay::staticMetaObject, 2, "Kod", 250},
        {&TpdFinUslugi::staticMetaObject, 0, "Owner", 250},
    };
    for (const auto &c : cases) {
        const TSQLParams &params = mapper<TSQLObject3>(c.cls)->Params();
        const TSQLParam *p = params.Item(c.position);
        // The comparison respects letter case, so "owner" and "Owner" are different expectations:
        // the first two classes declare the name in lower case, TpdFinUslugi with a capital.
        EXPECT_EQ(p->Name, QLatin1String(c.column)) << c.cls->className();
        EXPECT_EQ(p->Size, c.size) << c.cls->className() << " " << c.column;
    }
    // Each redefinition replaces its column: no name is declared twice.
    for (const QMetaObject *cls : {&TpdScsSpUslugi::staticMetaObject, &TpdTypePay::staticMetaObject}) {
        const TSQLParams &params = mapper<TSQLObject3>(cls)->Params();
        QStringList names;
        // Names are lowered before they are compared because SQL treats unquoted "Owner" and
        // "owner" as one column, while QStringList would count them as two.
        for (int i = 0; i < params.Count(); ++i)
            names << params.Item(i)->Name.toLower();
        // removeDuplicates returns how many entries it took out, so 0 means that all the names
        // differ.
        EXPECT_EQ(names.removeDuplicates(), 0) << cls->className();
    }
}

TEST_F(FinanceTest, ATextLongerThanItsColumnIsCut)
{
    // Each text is longer than its column, in most cases by a single character, so that a limit
    // wrong by one shows up: 21 characters into kod must leave 20, and 2001 into text must leave
    // 2000. The property name is used for writing, the column name for reading back, and they can
    // differ, as with ShortName and short_name.
    const struct
    {
        const QMetaObject *cls;
        const char *property;
        const char *column;
        int length;
        int stored;
    } cases[] = {
        {&TpdScsSpUslugi::staticMetaObject, "Name", "name", 300, 250},
        {&TpdRaboty::staticMetaObject, "Kod", "kod", 21, 20},
        {&TpdTypePay::staticMetaObject, "ShortName", "short_name", 11, 10},
        {&TpdContract::staticMetaObject, "Text", "text", 2001, 2000},
        {&TpdFinUslugi::staticMetaObject, "Name", "name", 501, 500},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TPDObject> row(TPDObject::Create(c.cls, session));
        // U+0416 is a Cyrillic letter that takes two bytes in UTF-8. With Latin letters a cut
        // counted in bytes would look the same as one counted in characters; here it would leave
        // about half the expected length.
        row->setProperty(c.property, QString(c.length, QChar(0x0416)));
        row->Save();
        auto *m = mapper<TSQLObject3>(c.cls);
        // The length is asked of the database rather than of a loaded object, so it is the stored
        // text that is measured. The first arg call fills %1 to %3 with names, and the second puts
        // the new row's id into %4, which is why the row has to be saved first.
        EXPECT_EQ(value(QStringLiteral("select char_length(%1) from %2 where %3 = %4")
                            .arg(QLatin1String(c.column), m->TableName(), m->IdFieldName())
                            .arg(row->GetID().toInt()))
                      .toInt(),
                  c.stored)
            << c.cls->className();
    }
}

TEST_F(FinanceTest, BankServicesAndGoodsWriteNoOwnerOrChangeTime)
{
    for (const QMetaObject *cls : {&TpdBankServ::staticMetaObject, &TpdTmc::staticMetaObject}) {
        std::unique_ptr<TPDObject> row(TPDObject::Create(cls, session));
        // No property is set on the new row, so it is marked as modified by hand before Save is
        // called.
        row->SetModified(true);
        QString insert;
        // Save may send other statements besides the insert, so the captured list is searched for
        // the text that starts with INSERT. If there were several, the last would be kept.
        for (const auto &s : statementsDuring([&] { row->Save(); })) {
            if (s.text.startsWith(QLatin1String("INSERT")))
                insert = s.text;
        }
        // An empty text contains neither column name, so without this stop the two checks below
        // would pass with no insert sent at all.
        ASSERT_FALSE(insert.isEmpty()) << cls->className();
        EXPECT_FALSE(insert.contains(QLatin1String("owner"), Qt::CaseInsensitive)) << insert.toStdString();
        EXPECT_FALSE(insert.contains(QLatin1String("changetime"), Qt::CaseInsensitive)) << insert.toStdString();
        // The reading side: the row must load by its id although it has no owner column, and its
        // owner then comes back empty.
        std::unique_ptr<TPDObject> loaded(TPDObject::CreateById(cls, session, row->GetID()));
        EXPECT_TRUE(loaded->HasID());
        EXPECT_TRUE(loaded->Owner().isEmpty());
    }
}

// Every named query of the nine books, on one set of hand-written rows.
TEST_F(FinanceTest, TheNamedQueriesOfTheBooksFindTheirRows)
{
    // The ids are spaced by table, so a wrong id in a failure points to its source. The values are
    // picked to tell queries apart: folder 1 and element 2 share the code AB1, and the children of
    // folder 1 have codes that run against their ids (4 is 01, 3 is 03, 2 is AB1), so ordering by
    // code cannot be confused with ordering by id. In the fin_raboty and tmc rows type_zap is 1
    // for a folder and 0 for an element.
    exec(QStringLiteral(
        // Services received: a root folder AB1 with its children, and a root element.
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id, short_name) values (1, 'AB1', 1, null, 'F');\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id, short_name) values (2, 'AB1', 0, 1, 'АБВ-XY');\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id, short_name) values (3, '03', 0, 1, 'абв-XY');\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id) values (4, '01', 1, 1);\n"
        "insert into fin_raboty (fin_raboty_id, kod, type_zap, parent_id) values (5, '02', 0, null);\n"
        // Goods: a folder with two items.
        "insert into tmc (tmc_id, num, type_zap, parent_id) values (11, 'G', 1, null);\n"
        "insert into tmc (tmc_id, num, type_zap, parent_id) values (12, 'N-1', 0, 11);\n"
        "insert into tmc (tmc_id, num, type_zap, parent_id) values (13, 'N-2', 0, 11);\n"
        // Payment types.
        "insert into scs_type_pay (scs_type_pay_id, short_name, name, code) values (21, 'CA', 'Наличные', 1);\n"
        "insert into scs_type_pay (scs_type_pay_id, short_name, name, code) values (22, 'IN', 'Инвойс', 5);\n"
        // Ticket-office services, services rendered, analytics items and price types.
        "insert into scs_sp_uslugi (scs_sp_uslugi_id, kod, name) values (31, 'K1', 'Услуга сбора');\n"
        "insert into scs_sp_uslugi (scs_sp_uslugi_id, kod, name) values (32, 'K2', 'Другая');\n"
        "insert into fin_uslugi (fin_uslugi_id, kod, name) values (36, 'U1', 'Печать');\n"
        "insert into fin_analytics (fin_analytics_id, kod, name) values (41, 'AN-1', 'Аналитика');\n"
        "insert into fin_type_cost (fin_type_cost_id, kod, name) values (46, 'T', 'Опт');\n"
        // Bank and cash services, of a bank account and of a cashier in two currencies.
        "insert into currency (currency_id, kod) values (9101, 'USD');\n"
        "insert into currency (currency_id, kod) values (9102, 'EUR');\n"
        "insert into org (org_id, kod) values (9301, 'ALFA');\n"
        "insert into org_bank_acc (bank_acc_id, org_id, currency_id) values (7, 9301, 9101);\n"
        "insert into bank_service (bank_service_id, bank_acc_id, currency_id, type_zap) values (51, 7, 9101, 0);\n"
        "insert into bank_service (bank_service_id, mol_id, currency_id, type_zap) values (52, 55, 9101, 1);\n"
        "insert into bank_service (bank_service_id, mol_id, currency_id, type_zap) values (53, 55, 9102, 1);\n"
        // Own organisations and types of calculation.
        "insert into main_org (main_org_id, org_id) values (61, 9301);\n"
        "insert into fin_type_calc (type_calc_id, kod, name) values (71, 7, 'Семь');\n"
        "insert into fin_type_calc (type_calc_id, kod, name) values (72, 0, 'Ноль');\n"));
    // OpenByKod must pass over folders: "ab1" matches the code of both row 1 and row 2, and only
    // element 2 is expected. An empty parent id given to OpenChildren means the top level, rows 1
    // and 5, not every row.
    auto *raboty = mapper<TSQLRaboty>(&TpdRaboty::staticMetaObject);
    // Unlike the other codes looked up here, the goods number is matched with its letter case:
    // "N-1" finds row 12 and "n-1" finds nothing.
    auto *tmc = mapper<TdmTmc>(&TpdTmc::staticMetaObject);
    // OpenByShortName and OpenByText ignore letter case, while OpenByShortNameExact and OpenByKod
    // do not: "ca" finds row 21 through the first two and nothing through the others. OpenByText
    // also looks at the name and the numeric code, so "5" leads to row 22.
    auto *pay = mapper<TSQLpdTypePay>(&TpdTypePay::staticMetaObject);
    // Here case is ignored for Cyrillic as well, unlike the short name of TSQLRaboty: "услуга
    // СБОРА" must find the stored "Услуга сбора".
    auto *services = mapper<TdmScsSpUslugi>(&TpdScsSpUslugi::staticMetaObject);
    auto *analytics = mapper<TdmFinAnalytics>(&TpdFinAnalytics::staticMetaObject);
    // OpenByKeyValue takes the id as text. Blanks around it are accepted, so " 53 " finds row 53,
    // but the whole text must be an integer: "51.5" must not be shortened to the existing id 51.
    auto *bank = mapper<TdmBankServ>(&TpdBankServ::staticMetaObject);
    const QString longText(300, QLatin1Char('x'));
    // Filling the table runs no query. Each lambda is called only in the loop below, because many
    // cases share one mapper and its result has to be read before the next query is opened on it.
    // The lambdas capture the pointers and longText by reference, so these must be declared above
    // and outlive the loop.
    const struct
    {
        // Printed on failure, but also read by the loop: a label that begins with "children
        // ordered" makes the order of the rows count. Rewording that label would silently turn the
        // order check off.
        const char *what;
        std::function<void()> open;
        TDMObject *mapper;
        const QMetaObject *cls;
        // The ids expected, where an empty list means that the query must find nothing. With the
        // where text "type_zap = 0 or 1 = 0", elements 2 and 3 remain and folder 4 drops out. Row
        // 5 meets the text too but lies outside folder 1, so the parent condition must hold for
        // the whole text and not just for one side of its "or".
        QList<qint64> ids;
    } cases[] = {
        {"children ordered by kod", [&] { raboty->OpenChildren(QString(), id(1)); }, raboty,
         &TpdRaboty::staticMetaObject, {4, 3, 2}},
        {"children under a where text", [&] { raboty->OpenChildren(QStringLiteral("type_zap = 0 or 1 = 0"), id(1)); },
         raboty, &TpdRaboty::staticMetaObject, {3, 2}},
        {"children of the root", [&] { raboty->OpenChildren(QString(), TObjectID()); }, raboty,
         &TpdRaboty::staticMetaObject, {5, 1}},
        {"folders", [&] { raboty->OpenFolders(QString()); }, raboty, &TpdRaboty::staticMetaObject, {1, 4}},
        {"roots", [&] { raboty->OpenRoots(); }, raboty, &TpdRaboty::staticMetaObject, {1, 5}},
        {"element by code in other letters", [&] { raboty->OpenByKod(QStringLiteral("ab1")); }, raboty,
         &TpdRaboty::staticMetaObject, {2}},
        // The Latin letters of the text are raised, its Cyrillic ones and the column stay as
        // they are: lower-case Cyrillic finds only its own row.
        {"short name, Latin letters raised", [&] { raboty->OpenByShortName(QStringLiteral("АБВ-xy")); }, raboty,
         &TpdRaboty::staticMetaObject, {2}},
        {"short name in lower-case Cyrillic", [&] { raboty->OpenByShortName(QStringLiteral("абв-xy")); }, raboty,
         &TpdRaboty::staticMetaObject, {3}},
        {"goods children", [&] { tmc->OpenChildren(QString(), id(11)); }, tmc, &TpdTmc::staticMetaObject, {12, 13}},
        {"goods folders", [&] { tmc->OpenFolders(QString()); }, tmc, &TpdTmc::staticMetaObject, {11}},
        {"goods by number", [&] { tmc->OpenByNum(QStringLiteral("N-1")); }, tmc, &TpdTmc::staticMetaObject, {12}},
        {"goods by number in other letters", [&] { tmc->OpenByNum(QStringLiteral("n-1")); }, tmc,
         &TpdTmc::staticMetaObject, {}},
        {"pay type by short name", [&] { pay->OpenByShortName(QStringLiteral("ca")); }, pay,
         &TpdTypePay::staticMetaObject, {21}},
        {"pay type by text", [&] { pay->OpenByText(QStringLiteral("ca")); }, pay, &TpdTypePay::staticMetaObject, {21}},
        {"pay type by exact short name", [&] { pay->OpenByShortNameExact(QStringLiteral("ca")); }, pay,
         &TpdTypePay::staticMetaObject, {}},
        {"pay type by exact short name as stored", [&] { pay->OpenByShortNameExact(QStringLiteral("CA")); }, pay,
         &TpdTypePay::staticMetaObject, {21}},
        {"pay type by code: the short name exactly", [&] { pay->OpenByKod(QStringLiteral("ca")); }, pay,
         &TpdTypePay::staticMetaObject, {}},
        {"pay type by name", [&] { pay->OpenByText(QStringLiteral("наличные")); }, pay, &TpdTypePay::staticMetaObject,
         {21}},
        {"pay type by a number", [&] { pay->OpenByText(QStringLiteral("5")); }, pay, &TpdTypePay::staticMetaObject,
         {22}},
        {"pay type by neither", [&] { pay->OpenByText(QStringLiteral("xyz")); }, pay, &TpdTypePay::staticMetaObject,
         {}},
        {"pay type by a text longer than any column", [&] { pay->OpenByText(longText); }, pay,
         &TpdTypePay::staticMetaObject, {}},
        {"service by name", [&] { services->OpenByName(QStringLiteral("услуга СБОРА")); }, services,
         &TpdScsSpUslugi::staticMetaObject, {31}},
        {"service by code", [&] { services->OpenByKod(QStringLiteral("k2")); }, services,
         &TpdScsSpUslugi::staticMetaObject, {32}},
        {"services rendered", [&] { mapperOf(&TpdFinUslugi::staticMetaObject)->OpenAll(); },
         mapperOf(&TpdFinUslugi::staticMetaObject), &TpdFinUslugi::staticMetaObject, {36}},
        {"analytics by name", [&] { analytics->OpenByName(QStringLiteral("АНАЛИТИКА")); }, analytics,
         &TpdFinAnalytics::staticMetaObject, {41}},
        {"analytics by code", [&] { analytics->OpenByKod(QStringLiteral("an-1")); }, analytics,
         &TpdFinAnalytics::staticMetaObject, {41}},
        {"price types", [&] { mapper<TdmFinTypeCost>(&TpdFinTypeCost::staticMetaObject)->OpenAll(); },
         mapperOf(&TpdFinTypeCost::staticMetaObject), &TpdFinTypeCost::staticMetaObject, {46}},
        {"bank services of an account", [&] { bank->OpenByBankAcc(id(7)); }, bank, &TpdBankServ::staticMetaObject,
         {51}},
        {"cash services of a person in a currency", [&] { bank->OpenByCurrencyAndMol(id(9101), id(55)); }, bank,
         &TpdBankServ::staticMetaObject, {52}},
        {"bank service by its id", [&] { bank->OpenByKeyValue(QStringLiteral(" 53 ")); }, bank,
         &TpdBankServ::staticMetaObject, {53}},
        {"bank service by a key that is no id", [&] { bank->OpenByKeyValue(QStringLiteral("53' or 1=1")); }, bank,
         &TpdBankServ::staticMetaObject, {}},
        {"bank service by a fraction", [&] { bank->OpenByKeyValue(QStringLiteral("51.5")); }, bank,
         &TpdBankServ::staticMetaObject, {}},
        {"type of calculation by code", [&] { mapper<TdmFinTypeCalc>(&TpdFinTypeCalc::staticMetaObject)->OpenByKod(7); },
         mapperOf(&TpdFinTypeCalc::staticMetaObject), &TpdFinTypeCalc::staticMetaObject, {71}},
    };
    for (const auto &c : cases) {
        // The query leaves its result on the mapper, and fetchIds then reads it from c.mapper, so
        // both must be the same object. The cases that call mapperOf or mapper inside the lambda
        // count on getting the same mapper for the same class each time.
        c.open();
        QList<qint64> found = fetchIds(c.mapper, c.cls);
        QList<qint64> expected = c.ids;
        // The goods, the folders and the roots come in the database's order.
        if (!QByteArray(c.what).startsWith("children ordered")) {
            // Sorting both sides drops the order but keeps repeats, so a row returned twice still
            // fails the comparison.
            std::sort(found.begin(), found.end());
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(found, expected) << c.what;
    }

    // The Latin letters of the short name are raised, the Cyrillic ones sent as typed.
    const auto bound = statementsDuring([&] { raboty->OpenByShortName(QStringLiteral("абв-xy")); });
    // Exactly one statement is expected, and the test stops otherwise, since first() must not be
    // called on an empty list.
    ASSERT_EQ(bound.size(), 1);
    // The recorded parameter shows that the letters were raised before the value was sent, not by
    // the SQL text: "xy" has already become "XY".
    EXPECT_EQ(bound.first().values, QStringList {QStringLiteral("SHORT_NAME=абв-XY")});

    // The loads by key value of the classes.
    const struct
    {
        const QMetaObject *cls;
        const char *key;
        // The id expected after the load, with 0 for a key that finds nothing. A key that is not a
        // number behaves differently by class: "abc" finds no bank service, while "x" for a type
        // of calculation lands on row 72, the one whose code is 0.
        qint64 found;
    } keys[] = {
        {&TpdRaboty::staticMetaObject, "ab1", 2},   {&TpdTypePay::staticMetaObject, "5", 22},
        {&TpdTypePay::staticMetaObject, "in", 22},  {&TpdTmc::staticMetaObject, "N-2", 13},
        {&TpdBankServ::staticMetaObject, "52", 52}, {&TpdBankServ::staticMetaObject, "abc", 0},
        {&TpdFinTypeCalc::staticMetaObject, "7", 71}, {&TpdFinTypeCalc::staticMetaObject, "x", 72},
    };
    for (const auto &k : keys) {
        // A new object for each key keeps an id loaded by one key from being taken for the result
        // of the next.
        std::unique_ptr<TPDObject> row(TPDObject::Create(k.cls, session));
        EXPECT_EQ(row->LoadByKodValue(QString::fromUtf8(k.key)), k.found != 0) << k.cls->className() << " " << k.key;
        // The id is checked along with the returned flag: after a failed load it must still read
        // as 0.
        EXPECT_EQ(row->GetID().toInt(), k.found) << k.cls->className() << " " << k.key;
    }
    std::unique_ptr<TpdTypePay> cash(TpdTypePay::CreateByShortName(session, QStringLiteral("ca")));
    EXPECT_EQ(cash->GetID().toInt(), 21);
    // An unknown short name still gives an object, not a null pointer, so a caller has to ask
    // HasID to learn whether anything was found.
    std::unique_ptr<TpdTypePay> none(TpdTypePay::CreateByShortName(session, QStringLiteral("zz")));
    EXPECT_FALSE(none->HasID());

    // The existence questions.
    EXPECT_TRUE(services->KodExists(QStringLiteral("k1"), TObjectID()));
    // The second argument is the row to leave out of the search, so that a record being edited
    // does not clash with itself. K1 belongs to row 31: asked for 31 it is not a duplicate, asked
    // for 32 or for an empty id it is. Letter case is ignored.
    EXPECT_FALSE(services->KodExists(QStringLiteral("k1"), id(31)));
    EXPECT_TRUE(services->KodExists(QStringLiteral("k1"), id(32)));
    EXPECT_FALSE(services->KodExists(QStringLiteral("k3"), TObjectID()));
    auto *orgs = mapper<TdmMainOrg>(&TpdMainOrg::staticMetaObject);
    // The answer has the opposite sense to KodExists, with true meaning that the organisation may
    // be used. Organisation 9301 is held by row 61, so it is free for 61 itself but not for a new
    // row, whose id is empty.
    EXPECT_TRUE(orgs->OrgIsFree(id(9301), id(61)));
    EXPECT_FALSE(orgs->OrgIsFree(id(9301), TObjectID()));
    // No main_org row refers to 9302, so it is free even with nothing left out of the search.
    EXPECT_TRUE(orgs->OrgIsFree(id(9302), TObjectID()));
}
