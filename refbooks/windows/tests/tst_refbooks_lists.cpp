// The list windows of currencies, countries, cities and units and the unit dialog on a real
// database, driven through their widgets and actions.
#include <refbooks/windows/refbooks_windows.h>
#include <refbooks/windows/sprstd_city_dlg.h>
#include <refbooks/windows/sprstd_currency_dlg.h>
#include <refbooks/windows/sprstd_currency_form.h>
#include <refbooks/windows/sprstd_ediz_forms.h>
#include <refbooks/windows/sprstd_geo_forms.h>

#include "refbooks_windows_testing.h"

#include <forms/tests/list_form_fixture.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_cx_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_ediz.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>

#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>
#include <type_traits>
#include <vector>

using namespace zelmar::testing;

namespace {

// Seed rows run by init in this order for each test and each of its data rows. Parents stand
// before the rows that point at them: small lists before countries, countries before cities,
// Беларусь before the entry linked to it, units before their ratio. The tests repeat these ids,
// names and row counts as literals, so an added or renamed row changes their expected lists.
const char *const ListSeed[] = {
    // ISO 4217
    "insert into currency (currency_id, kod, kod_digital, name, round_to, owner) values (9001, 'USD', 840, 'Доллар США', 2, 'ADMIN')",
    "insert into currency (currency_id, kod, kod_digital, name, round_to, owner) values (9002, 'EUR', 978, 'Евро', 2, 'ADMIN')",
    "insert into currency (currency_id, kod, kod_digital, name, round_to, owner) values (9003, 'RUB', 643, 'Российский рубль', 2, 'ADMIN')",
    "insert into currency (currency_id, kod, kod_digital, name, round_to, owner) values (9004, 'BYN', 933, 'Белорусский рубль', 2, 'ADMIN')",
    // the small lists of the country columns
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9301, 'SPRSTD_PART_OF_WORLD', 'EU', 'Европа')",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9302, 'SPRSTD_PART_OF_WORLD', 'AS', 'Азия')",
    "insert into base_nsi (base_nsi_id, table_name, kod, name) values (9303, 'SPRSTD_LOCATION', 'IN', 'Внутренняя')",
    // ISO 3166-1; Белоруссия is linked to Беларусь
    "insert into country (country_id, kod, kod_digital, kod_alpha3, name, base_nsi_part_world_id, owner) values (9101, 'BY', '112', 'BLR', 'Беларусь', 9301, 'ADMIN')",
    "insert into country (country_id, kod, kod_digital, kod_alpha3, name, owner) values (9102, 'RU', '643', 'RUS', 'Россия', 'ADMIN')",
    "insert into country (country_id, kod, kod_digital, kod_alpha3, name, owner) values (9103, 'DE', '276', 'DEU', 'Германия', 'ADMIN')",
    "insert into country (country_id, kod, kod_digital, kod_alpha3, name, link_id, owner) values (9104, 'BY2', '112', 'BLR', 'Белоруссия', 9101, 'ADMIN')",
    // IATA city codes
    "insert into city (city_id, kod, code_sim, name, name_lat, country_id, owner) values (9201, 'MSQ', 'MSQ', 'Минск', 'Minsk', 9101, 'ADMIN')",
    "insert into city (city_id, kod, code_sim, name, name_lat, country_id, owner) values (9202, 'GME', 'GME', 'Гомель', 'Gomel', 9101, 'ADMIN')",
    "insert into city (city_id, kod, code_sim, name, name_lat, country_id, owner) values (9203, 'MOW', 'MOW', 'Москва', 'Moscow', 9102, 'ADMIN')",
    "insert into city (city_id, kod, code_sim, name, name_lat, country_id, owner) values (9204, 'BER', 'BER', 'Берлин', 'Berlin', 9103, 'ADMIN')",
    // units: kilogram (divisible), gram, piece; 1 kg is 1000 g
    "insert into ediz (ediz_id, kod, name_short, name_full, flag_del, round_to, owner) values (9401, 'кг', 'кг', 'Килограмм', '1', 3, 'ADMIN')",
    "insert into ediz (ediz_id, kod, name_short, name_full, flag_del, round_to, owner) values (9402, 'г', 'г', 'Грамм', '1', 0, 'ADMIN')",
    "insert into ediz (ediz_id, kod, name_short, name_full, flag_del, round_to, owner) values (9403, 'шт', 'шт', 'Штука', '0', 0, 'ADMIN')",
    "insert into ediz_recalc (ed_iz_recalc_id, numerator, denominator, nominator_id, denominator_id, owner) values (9501, 1, 1000, 9401, 9402, 'ADMIN')",
};

// Ids of the seeded units, chosen for how they differ. Kg is divisible and is the nominator of the
// only ratio, Gram is divisible but stands only on the denominator side, and Piece is not
// divisible and has no ratio.
constexpr qint64 Kg = 9401;
constexpr qint64 Gram = 9402;
constexpr qint64 Piece = 9403;

// The values of a field over the rows of a list form, sorted.
QStringList fieldValues(TFormBaseDBGrid *form, const QString &field)
{
    // Duplicates are kept while empty values are dropped, so the size of the result is the number
    // of rows with a value and can be less than RecordCount.
    QStringList out;
    TPDListDataset *ds = form->Dataset();
    const int column = ds->FieldIndex(field);
    // an in-place list starts a row of its own on an empty list: it is no row of the book
    for (int row = 0; row < ds->RecordCount(); ++row)
        if (const QString value = ds->Value(row, column).toString(); !value.isEmpty())
            out << value;
    // The dataset's own order is lost here, so callers check content and not sorting. Expected
    // lists must be written in QString's order: "Беларусь" comes before "Белоруссия" because а
    // precedes о.
    out.sort();
    return out;
}

// Makes the first row whose field reads exactly as the value the current one, which is the row a
// following aEdit works on. QFAIL leaves only this helper: the calling test is marked failed but
// runs on with the current row unchanged.
void goToValue(TFormBaseDBGrid *form, const QString &field, const QString &value)
{
    TPDListDataset *ds = form->Dataset();
    const int column = ds->FieldIndex(field);
    for (int row = 0; row < ds->RecordCount(); ++row)
        if (ds->Value(row, column).toString() == value) {
            ds->SetCurrentRow(row);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no row with ") + value));
}

// The text of the next message box, which is accepted.
void catchBox(QString &shown)
{
    // The answer is set up before the action that raises the box, because the action does not
    // return while the box is open. The text is written through a reference, so the caller's
    // string must live until then. A modal window of another kind is closed so that the action can
    // return, and its class name lands in the text, where the caller's comparison reports it.
    answerModal([&shown](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        shown = box ? box->text() : QStringLiteral("not a message box: ") + QLatin1String(modal->metaObject()->className());
        if (box)
            box->accept();
        else
            modal->close();
    });
}

} // namespace

// Each test runs on a freshly seeded database: QtTest calls init and cleanup around every data
// row, so a test may commit, lock or change the login without affecting the next. A test opens a
// list or the unit dialog, sets up the answer to the modal window it expects, triggers the action
// and then compares the database with what the window shows. Checks read either through plain,
// which sees committed rows only, or through a query of the session, which also sees its own open
// transaction.
class TestRefbooksLists : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestRefbooksLists() : ListFormFixture(QStringLiteral("refbooks-lists")) {}

private Q_SLOTS:
    void init()
    {
        // The environment comes first because the session, the messages and the tree used below
        // belong to it. A failure ends init, and QtTest then does not run the test function.
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/core/system/texts/"));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/forms/texts/"));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
        // saving a reference book also saves its record state and the small-list rows it holds
        RegisterSysClasses();
        RegisterCommonClasses();
        RegisterRefbooksClasses();
        RegisterRefbooksWindows();
        for (const char *sql : ListSeed)
            exec(QString::fromUtf8(sql));
        // The commit makes the seed visible to other attachments, such as second(), and puts it
        // out of reach of the rollbacks some tests provoke.
        session()->Commit();
        // the unit book is left out of the tree where a test needs it missing
        if (qstrcmp(QTest::currentTestFunction(), "baseUnitNeedsTheBook") != 0) {
            // The unit choosers look for a tree node numbered 7011. The tree is reloaded after the
            // node is added so that the lookup finds it.
            env->addNode(env->testFolderId(), QStringLiteral("Единицы измерения"), 7011, QStringLiteral("TFormEDIZ"));
            env->reloadTree();
        }
    }
    void cleanup()
    {
        // Handlers set by the tests capture locals by reference, and those are gone once the test
        // function has returned. Clearing the handler keeps a later test from calling into them.
        SetSelectFromNsiHandler({});
        dropEnv();
        opened.clear();
    }

    void currencyListTypes_data();
    void currencyListTypes();
    void currencyEditedThroughItsDialog();
    void countryListHidesLinkedEntriesFromUsers_data();
    void countryListHidesLinkedEntriesFromUsers();
    void countryListTypesAndLookupColumns_data();
    void countryListTypesAndLookupColumns();
    void cityListTypes_data();
    void cityListTypes();
    void cityAddedThroughItsDialog();
    void unitAddCancelledLeavesNoUnit();
    void unitAddedThroughItsDialog();
    void unitEditLockedElsewhere();
    void ratioListByNominator_data();
    void ratioListByNominator();
    void divisibleSwitchesTheRatioGrid_data();
    void divisibleSwitchesTheRatioGrid();
    void ratioRowsAreAddedInTheDialog();
    void baseUnitChooserLeavesTheUnitOut();
    void baseUnitNeedsTheBook();
    void listWindowsAreRegistered();

private:
    // Creates a list window the way the program does, from its meta-object and a parameter record,
    // and hands its ownership to the caller. The window is shown and waited for, but trouble here
    // only prints a warning; the test's own comparisons decide the result.
    template <typename Form>
    std::unique_ptr<Form> open(int listType = 0, const QVariant &listParam = QVariant(), TpdTree *node = nullptr)
    {
        // The record is stored in the fixture and not on the stack, as its address goes to the
        // window, which lives on after this function returns.
        TParamsCxGrid &params = *opened.emplace_back(std::make_unique<TParamsCxGrid>());
        params.TreeNode = node;
        params.ListType = listType;
        params.ListParam = listParam;
        TFormBaseDBGrid *made = nullptr;
        // Decided at compile time from the base class, because the two families of list windows
        // are created by different static functions. Both branches give a TFormBaseDBGrid pointer,
        // the common type for the cast below.
        if constexpr (std::is_base_of_v<TFormBaseCxGrid, Form>)
            made = TFormBaseCxGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"));
        else
            made = TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"));
        // The cast is unchecked and relies on the factory having built the class whose meta-object
        // it was given.
        std::unique_ptr<Form> form(static_cast<Form *>(made));
        // as the chooser does
        form->ListType = listType;
        form->show();
        // Messages gathered while opening are printed, so that the log shows the likely cause when
        // a later comparison fails.
        if (!env->messages().isEmpty())
            qWarning("%s", qPrintable(env->messages().join(QLatin1Char('\n'))));
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
        return form;
    }
    // The unit dialog opened without a modal loop over the unit in the mode.
    std::unique_ptr<TFormEDIZDlg> openUnit(TParamsEdit &params)
    {
        // The parameters, and the object they point to, must outlive the dialog. Callers declare
        // object, params and form in that order, so that destruction runs the other way round.
        std::unique_ptr<TFormEDIZDlg> form(static_cast<TFormEDIZDlg *>(
            TFormBaseDBGridDlg::CreateWithParams(&TFormEDIZDlg::staticMetaObject, &params, QStringLiteral("DEF"))));
        // The details are loaded before the dialog is shown, as the tests compare RowCount
        // straight after this function.
        form->LoadDetails();
        form->show();
        form->activateWindow();
        // Being exposed is not enough here: key presses and focus changes in the tests need the
        // active window.
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the dialog was not activated");
        return form;
    }
    // Counts through plain, so rows of a transaction still open in the session are not included.
    // Both arguments are pasted into the statement as they are, and the default condition is true
    // for every row.
    int count(const QString &table, const QString &where = QStringLiteral("0=0"))
    {
        return plain(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") + where).toInt();
    }

    // Held through pointers so that growth of the vector does not move a record whose address a
    // window was given. Cleared in cleanup, after the windows, which are locals of the tests, are
    // destroyed.
    std::vector<std::unique_ptr<TParamsCxGrid>> opened;
};

void TestRefbooksLists::currencyListTypes_data()
{
    // Column names and types must match the QFETCH calls of the test function; QtTest ties them
    // together by name at run time.
    QTest::addColumn<int>("listType");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QStringList>("codes");
    // The parameter is a ready SQL set of ids: leaving out 9001 and 9002 removes USD and EUR, so
    // BYN and RUB remain.
    QTest::newRow("type 1 leaves the set out") << 1 << "(9001,9002)" << QStringList{"BYN", "RUB"};
    QTest::newRow("type 1 with a blank set") << 1 << "" << QStringList{"BYN", "EUR", "RUB", "USD"};
    // A set is passed here as well, to show that this type ignores it: USD, which is 9001, stays
    // in the list.
    QTest::newRow("type 2 lists all") << 2 << "(9001)" << QStringList{"BYN", "EUR", "RUB", "USD"};
    QTest::newRow("the framework's list") << 0 << "" << QStringList{"BYN", "EUR", "RUB", "USD"};
}

void TestRefbooksLists::currencyListTypes()
{
    QFETCH(int, listType);
    QFETCH(QString, param);
    QFETCH(QStringList, codes);
    auto form = open<TFormCurrency>(listType, param);
    QCOMPARE(fieldValues(form.get(), QStringLiteral("Kod")), codes);
    QCOMPARE(form->windowTitle(), QStringLiteral("Валюты"));
    // Holds for one data row only, so the picture is not overwritten by the other rows.
    if (listType == 1 && !param.isEmpty())
        saveScreenshot(form.get(), QStringLiteral("currency_list_except"));
}

void TestRefbooksLists::currencyEditedThroughItsDialog()
{
    auto form = open<TFormCurrency>();
    goToValue(form.get(), QStringLiteral("Kod"), QStringLiteral("EUR"));
    QString dialogClass;
    // The answer runs while trigger() below is still waiting for the dialog. It therefore stores
    // the class name in a local of the test, which is compared once the action has returned.
    answerModal([&](QWidget *modal) {
        dialogClass = QLatin1String(modal->metaObject()->className());
        auto *dlg = qobject_cast<TFormCurrencyDlg *>(modal);
        // An unexpected window is closed so that the action can end; the comparison of dialogClass
        // then reports what was opened.
        if (!dlg) {
            modal->close();
            return;
        }
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        dlg->edName->setFocus();
        // End drops any selection and puts the cursor behind the text, so the typing appends:
        // "Евро" becomes "Евро ЕС" and is not replaced.
        QTest::keyClick(dlg->edName, Qt::Key_End);
        typeKeys(dlg->edName, QStringLiteral(" ЕС"));
        // Leaving the edit is what writes its text to the object, so the focus moves on before OK
        // is clicked.
        QTest::keyClick(dlg->edName, Qt::Key_Tab);
        dlg->btnOk()->click();
    });
    form->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(dialogClass, QStringLiteral("TFormCurrencyDlg"));
    // The first comparison proves that the change reached the database, the second that the list
    // refreshed its current row without being reopened.
    QCOMPARE(plain(QStringLiteral("select name from currency where currency_id = 9002")).toString(),
             QStringLiteral("Евро ЕС"));
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Евро ЕС"));
}

void TestRefbooksLists::countryListHidesLinkedEntriesFromUsers_data()
{
    QTest::addColumn<bool>("administrator");
    QTest::addColumn<QStringList>("names");
    // Белоруссия is the only seeded country with a link_id, so it is the one name by which the two
    // lists differ.
    QTest::newRow("administrator") << true << QStringList{"Беларусь", "Белоруссия", "Германия", "Россия"};
    QTest::newRow("user") << false << QStringList{"Беларусь", "Германия", "Россия"};
}

void TestRefbooksLists::countryListHidesLinkedEntriesFromUsers()
{
    QFETCH(bool, administrator);
    QFETCH(QStringList, names);
    if (!administrator) {
        // a list opened without a node shows a user his own entries
        exec(QStringLiteral("update country set owner = 'IVANOV'"));
        session()->Commit();
        // The login changes after the owner update is committed and before the list is created, so
        // the list is built for the plain user from the start.
        env->loginAs(env->user());
    }
    auto form = open<TFormCountry>();
    QCOMPARE(fieldValues(form.get(), QStringLiteral("Name")), names);
    // The rows alone would not show why the entry is missing. This ties its absence to the link
    // condition, which must be in the filter for a user and must not be there for an
    // administrator.
    QCOMPARE(form->FilterStr().contains(QStringLiteral(" and link_id is null")), !administrator);
    saveScreenshot(form.get(), administrator ? QStringLiteral("country_list_admin") : QStringLiteral("country_list_user"));
}

void TestRefbooksLists::countryListTypesAndLookupColumns_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("type 1: no rows for the document lists all")
        << 1 << "77" << QStringList{"Беларусь", "Белоруссия", "Германия", "Россия"};
    // The pattern is in lower case while the stored names start with a capital, so a match needs
    // both sides in one case.
    QTest::newRow("type 2: like the name, in upper case") << 2 << "бел%" << QStringList{"Беларусь", "Белоруссия"};
    // Pasted into the statement, this text would make the condition true for every country. The
    // empty result shows that it is compared as a plain value.
    QTest::newRow("type 2: a quote is only text") << 2 << "%' or '1'='1" << QStringList{};
    // Here the parameter does become part of the statement, in contrast to type 2, so it has to be
    // a valid condition on the country table.
    QTest::newRow("type 10: the opener's where text") << 10 << "kod_alpha3 = 'DEU'" << QStringList{"Германия"};
}

void TestRefbooksLists::countryListTypesAndLookupColumns()
{
    QFETCH(int, listType);
    QFETCH(QString, param);
    QFETCH(QStringList, names);
    // Created for every data row and left empty, so document 77 of the type 1 row has no countries
    // of its own and the list falls back to all four.
    session()->ExecDDL(QStringLiteral("CREATE TABLE tae_calc_ano (tae_calc_ano_id NUMERIC(18,0) NOT NULL PRIMARY KEY,"
                                      " tae_calc_doc_id NUMERIC(18,0), country_id NUMERIC(18,0))"));
    auto form = open<TFormCountry>(listType, param);
    QCOMPARE(fieldValues(form.get(), QStringLiteral("Name")), names);
    // fieldValues drops empty values but keeps duplicates, so equal sizes mean that each listed
    // country has a code.
    QCOMPARE(fieldValues(form.get(), QStringLiteral("Kod")).size(), names.size());
    QVERIFY(form->IsInplaceEdit());
    // the two small-list columns list their own table and bind to their ids
    DataGrid *grid = form->cxGrid();
    // For each lookup column: its name in the grid, the id field it must edit, the model behind it
    // and the sorted names that model may offer. Both models are filled from base_nsi, so a mix-up
    // of table_name would show Внутренняя among the parts of the world.
    const struct
    {
        const char *column, *field;
        QStandardItemModel *list;
        QStringList names;
    } lookups[] = {
        {"ColumnPartOfWorld", "BaseNsiPartOfWorldId", form->PartOfWorldList(), {"Азия", "Европа"}},
        {"ColumnLocation", "BaseNsiLocationId", form->LocationList(), {"Внутренняя"}},
    };
    for (const auto &l : lookups) {
        const GridColumn column = grid->column(grid->columnByName(QLatin1String(l.column)));
        QCOMPARE(column.fieldName, QLatin1String(l.field));
        QVERIFY(!column.editor.editorKind.isEmpty());
        QStringList listed;
        // The visible name is in column 2 of the lookup model. The rows are sorted afterwards, so
        // the order of the model is not tested.
        for (int r = 0; r < l.list->rowCount(); ++r)
            listed << l.list->index(r, 2).data().toString();
        listed.sort();
        QCOMPARE(listed, l.names);
    }
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("Kod"))).caption, QStringLiteral("Код Alpha2*"));
}

void TestRefbooksLists::cityListTypes_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("type 1: one city") << 1 << "9203" << QStringList{"Москва"};
    // Zero stands for no particular city and lifts the restriction, unlike 9203 above, which
    // narrows the list to Москва.
    QTest::newRow("type 1: 0 lists all") << 1 << "0" << QStringList{"Берлин", "Гомель", "Минск", "Москва"};
    // The pattern is anchored at the start: Гомель contains an м too but is not listed.
    QTest::newRow("type 2: like the name") << 2 << "м%" << QStringList{"Минск", "Москва"};
    QTest::newRow("type 3: the cities of a country") << 3 << "9101" << QStringList{"Гомель", "Минск"};
    // Country 9104 is linked to 9101, yet the cities of 9101 are not listed for it: the link is
    // not followed.
    QTest::newRow("type 3: a country without cities") << 3 << "9104" << QStringList{};
}

void TestRefbooksLists::cityListTypes()
{
    QFETCH(int, listType);
    QFETCH(QString, param);
    QFETCH(QStringList, names);
    auto form = open<TFormCity>(listType, param);
    QCOMPARE(fieldValues(form.get(), QStringLiteral("Name")), names);
    if (listType == 3 && !names.isEmpty()) {
        // Both cities belong to one country and fieldValues keeps duplicates, hence the name
        // twice.
        QCOMPARE(fieldValues(form.get(), QStringLiteral("CountryName")), (QStringList{"Беларусь", "Беларусь"}));
        saveScreenshot(form.get(), QStringLiteral("city_list_of_country"));
    }
}

void TestRefbooksLists::cityAddedThroughItsDialog()
{
    auto form = open<TFormCity>();
    QCOMPARE(form->RowCount(), 4);
    QString dialogClass;
    answerModal([&](QWidget *modal) {
        dialogClass = QLatin1String(modal->metaObject()->className());
        auto *dlg = qobject_cast<TFormCityDlg *>(modal);
        if (!dlg) {
            modal->close();
            return;
        }
        // the focus moves from edit to edit as the user's does, each writing its value when left
        dlg->activateWindow();
        // The edits write their values on focus changes, which need an active window.
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        typeKeys(dlg->edName, QStringLiteral("Brest"));
        typeKeys(dlg->edCodeSim, QStringLiteral("bqt"));
        // The code is the last edit filled, so it needs a Tab of its own to be left before OK. It
        // is typed as "bqt" and must be stored as "BQT".
        QTest::keyClick(dlg->edCodeSim, Qt::Key_Tab);
        dlg->btnOk()->click();
    });
    form->Action(QStringLiteral("aInsert"))->trigger();
    // Compared first, so that a refused save fails with the program's message and not with a bare
    // difference in row counts.
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(dialogClass, QStringLiteral("TFormCityDlg"));
    QCOMPARE(plain(QStringLiteral("select code_sim from city where name = 'Brest'")).toString(), QStringLiteral("BQT"));
    QCOMPARE(form->RowCount(), 5);
}

void TestRefbooksLists::unitAddCancelledLeavesNoUnit()
{
    auto form = open<TFormEDIZ>();
    QCOMPARE(fieldValues(form.get(), QStringLiteral("NameShort")), (QStringList{"г", "кг", "шт"}));
    QString dialogClass;
    // Filled while the dialog is open and compared after the action has returned, since the state
    // in between cannot be seen later.
    int storedWhileOpen = 0;
    answerModal([&](QWidget *modal) {
        dialogClass = QLatin1String(modal->metaObject()->className());
        // the new unit is stored (in the open transaction) before its dialog shows
        storedWhileOpen = count(QStringLiteral("ediz"));
        if (auto *dlg = qobject_cast<TFormEDIZDlg *>(modal))
            dlg->btnCancel()->click();
        else
            modal->close();
    });
    form->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(dialogClass, QStringLiteral("TFormEDIZDlg"));
    QCOMPARE(storedWhileOpen, 3); // another attachment does not see it yet
    QCOMPARE(count(QStringLiteral("ediz")), 3);
    // The count above cannot tell a rolled back insert from one left in the open transaction. This
    // query runs in the session itself, which would see such a leftover as a fourth row.
    std::unique_ptr<TSDQuery> q(session()->NewQuery());
    session()->ExecSQL(q.get(), QStringLiteral("select count(*) from ediz"), nullptr, nullptr);
    QCOMPARE(q->FieldValue(0).toInt(), 3);
    QCOMPARE(form->RowCount(), 3);
}

void TestRefbooksLists::unitAddedThroughItsDialog()
{
    auto form = open<TFormEDIZ>();
    answerModal([&](QWidget *modal) {
        auto *dlg = qobject_cast<TFormEDIZDlg *>(modal);
        if (!dlg) {
            modal->close();
            return;
        }
        typeKeys(dlg->edNameShort, QStringLiteral("т"));
        typeKeys(dlg->edNameFull, QStringLiteral("Тонна"));
        // Cleared first so that the typed 3 is the whole value, whatever the edit of a new unit
        // starts with.
        dlg->edRoundTo->clear();
        typeKeys(dlg->edRoundTo, QStringLiteral("3"));
        typeKeys(dlg->edInword1, QStringLiteral("тонна"));
        saveScreenshot(dlg, QStringLiteral("ediz_dlg_new"));
        dlg->btnOk()->click();
    });
    form->Action(QStringLiteral("aInsert"))->trigger();
    // All typed values are in one condition, so a result of 1 means that a single row holds them
    // all. As count sees committed rows only, it also proves that OK committed the insert.
    QCOMPARE(count(QStringLiteral("ediz"), QStringLiteral("name_short = 'т' and name_full = 'Тонна' and round_to = 3"
                                                          " and inword1 = 'тонна'")),
             1);
    QCOMPARE(fieldValues(form.get(), QStringLiteral("NameShort")), (QStringList{"г", "кг", "т", "шт"}));
    // The list must stand on the new unit after the dialog closes, not on the row that was current
    // before.
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("NameShort")).toString(), QStringLiteral("т"));
    saveScreenshot(form.get(), QStringLiteral("ediz_list"));
}

void TestRefbooksLists::unitEditLockedElsewhere()
{
    auto form = open<TFormEDIZ>();
    // The same unit is loaded through the second attachment, and Lock returning 0 means that this
    // attachment now holds the row. The lock lasts until that attachment's transaction ends.
    std::unique_ptr<TPDObject> theirs(
        TPDObject::CreateById(&TpdEDIZ::staticMetaObject, second(), TObjectID::fromInt(Kg)));
    QCOMPARE(theirs->Lock(), 0);
    // a change of this attachment that the refusal must roll back
    exec(QStringLiteral("update ediz set name_full = 'Штучка' where ediz_id = 9403"));
    goToValue(form.get(), QStringLiteral("NameShort"), QStringLiteral("кг"));
    QString shown;
    catchBox(shown);
    form->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(shown, QStringLiteral("Запись заблокирована другим пользователем"));
    // Read through the session, which would still see its own uncommitted "Штучка". Getting
    // "Штука" proves that the refusal rolled the transaction back.
    std::unique_ptr<TSDQuery> q(session()->NewQuery());
    session()->ExecSQL(q.get(), QStringLiteral("select name_full from ediz where ediz_id = 9403"), nullptr, nullptr);
    QCOMPARE(q->FieldValue(0).toString(), QStringLiteral("Штука"));

    // once the other attachment lets go, the dialog opens on the unit
    second()->Rollback();
    QString dialogClass, shownName;
    answerModal([&](QWidget *modal) {
        dialogClass = QLatin1String(modal->metaObject()->className());
        if (auto *dlg = qobject_cast<TFormEDIZDlg *>(modal)) {
            shownName = dlg->edNameFull->text();
            dlg->btnCancel()->click();
        } else {
            modal->close();
        }
    });
    // The row is not chosen again: the list still has to stand on кг after the refusal, which the
    // name read from the dialog confirms.
    form->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(dialogClass, QStringLiteral("TFormEDIZDlg"));
    QCOMPARE(shownName, QStringLiteral("Килограмм"));
}

void TestRefbooksLists::ratioListByNominator_data()
{
    QTest::addColumn<qint64>("unit");
    QTest::addColumn<int>("rows");
    // The seeded ratio has кг as nominator and г as denominator, so filtering by nominator gives
    // one row for Kg and none for Gram, although Gram takes part in it.
    QTest::newRow("the nominator") << Kg << 1;
    QTest::newRow("only the denominator") << Gram << 0;
}

void TestRefbooksLists::ratioListByNominator()
{
    QFETCH(qint64, unit);
    QFETCH(int, rows);
    auto form = open<TFormEdizRecalc>(1, QString::number(unit));
    QCOMPARE(form->RowCount(), rows);
    if (rows) {
        QCOMPARE(fieldValues(form.get(), QStringLiteral("NomName")), QStringList{"Килограмм"});
        QCOMPARE(fieldValues(form.get(), QStringLiteral("DeNomName")), QStringList{"Грамм"});
        // Nom and DeNom hold the numbers of the ratio, NomName and DeNomName the names of its
        // units. The single row is current, so its value can be read directly.
        QCOMPARE(form->Dataset()->FieldValue(QStringLiteral("DeNom")).toDouble(), 1000.0);
        saveScreenshot(form.get(), QStringLiteral("ediz_recalc_list"));
    }
}

void TestRefbooksLists::divisibleSwitchesTheRatioGrid_data()
{
    // stored is the flag_del expected after the click and OK, which is the opposite of the seeded
    // value.
    QTest::addColumn<qint64>("unit");
    QTest::addColumn<int>("ratios");
    QTest::addColumn<QString>("stored");
    QTest::newRow("clearing makes the grid read-only") << Kg << 1 << "0";
    // Gram shows one ratio here but none in the ratio list filtered by nominator: the dialog
    // gathers ratios from both sides.
    QTest::newRow("the denominator side is listed too") << Gram << 1 << "0";
    QTest::newRow("setting makes it editable") << Piece << 0 << "1";
}

void TestRefbooksLists::divisibleSwitchesTheRatioGrid()
{
    QFETCH(qint64, unit);
    QFETCH(int, ratios);
    QFETCH(QString, stored);
    session()->BeforeExecute();
    std::unique_ptr<TPDObject> object(
        TPDObject::CreateById(&TpdEDIZ::staticMetaObject, session(), TObjectID::fromInt(unit)));
    TParamsEdit params(object.get(), TParamsEdit::mdEdit, session());
    auto form = openUnit(params);
    QCOMPARE(form->RowCount(), ratios);
    // The starting state follows from the expected end state. For Piece stored is "1", so the unit
    // begins as not divisible, with the box unchecked and the grid read-only.
    const bool wasDivisible = stored == QLatin1String("0");
    QCOMPARE(form->cbFlagDel->isChecked(), wasDivisible);
    QCOMPARE(form->ListReadOnly(), !wasDivisible);
    // The click goes to the left edge at half height, where the indicator is drawn; the middle of
    // a wide check box may lie beyond its label and not toggle it.
    QTest::mouseClick(form->cbFlagDel, Qt::LeftButton, {}, QPoint(8, form->cbFlagDel->height() / 2));
    QCOMPARE(form->cbFlagDel->isChecked(), !wasDivisible);
    QCOMPARE(form->ListReadOnly(), wasDivisible);
    QCOMPARE(form->Action(QStringLiteral("aInsert"))->isEnabled(), !wasDivisible);
    if (unit == Kg)
        saveScreenshot(form.get(), QStringLiteral("ediz_dlg_not_divisible"));
    form->btnOk()->click();
    QCOMPARE(plain(QStringLiteral("select flag_del from ediz where ediz_id = ?"), {unit}).toString(), stored);
    // the ratios stay as they were
    QCOMPARE(count(QStringLiteral("ediz_recalc")), 1);
}

void TestRefbooksLists::ratioRowsAreAddedInTheDialog()
{
    std::unique_ptr<TPDObject> object(
        TPDObject::CreateById(&TpdEDIZ::staticMetaObject, session(), TObjectID::fromInt(Kg)));
    TParamsEdit params(object.get(), TParamsEdit::mdEdit, session());
    auto form = openUnit(params);
    QCOMPARE(form->RowCount(), 1);
    TNsiChoice seen;
    qint64 next = 0;
    // Stands in for the selection window. It captures next by reference, so each call returns the
    // unit set just before it, and true reports that a choice was made. The value is a list
    // because two key fields are asked for: the id first, the name second.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        seen = choice;
        value = QVariantList{QVariant::fromValue(TObjectID::fromInt(next)), QStringLiteral("name")};
        return true;
    });
    // the insert of the dialog adds a row to the unit's ratios
    form->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(form->RowCount(), 2);
    form->Dataset()->SetFieldValue(QStringLiteral("Nom"), 1.0);
    form->Dataset()->SetFieldValue(QStringLiteral("DeNom"), 4.0);
    // ChooseRatioUnit(0) fills the nominator and ChooseRatioUnit(1) the denominator. With Kg and
    // then Piece, the row saved below gets nominator_id 9401 and denominator_id 9403.
    next = Kg;
    form->ChooseRatioUnit(0);
    next = Piece;
    form->ChooseRatioUnit(1);
    // seen holds the latest request only, which is the one for the denominator.
    QCOMPARE(seen.NodeNum, 7011);
    QCOMPARE(seen.KeyFields, QStringLiteral("id;namefull"));
    // The handler returned the text "name", yet the row shows "Штука", so the shown name comes
    // from the unit with the chosen id and not from the handler.
    QCOMPARE(form->Dataset()->FieldValue(QStringLiteral("DeNomName")).toString(), QStringLiteral("Штука"));
    saveScreenshot(form.get(), QStringLiteral("ediz_dlg_ratios"));
    form->btnOk()->click();
    QCOMPARE(count(QStringLiteral("ediz_recalc"), QStringLiteral("nominator_id = 9401 and denominator_id = 9403"
                                                                 " and numerator = 1 and denominator = 4")),
             1);
    // The seeded ratio and the new one: saving adds the row and leaves the old one in place.
    QCOMPARE(count(QStringLiteral("ediz_recalc")), 2);
}

void TestRefbooksLists::baseUnitChooserLeavesTheUnitOut()
{
    std::unique_ptr<TPDObject> object(
        TPDObject::CreateById(&TpdEDIZ::staticMetaObject, session(), TObjectID::fromInt(Gram)));
    TParamsEdit params(object.get(), TParamsEdit::mdEdit, session());
    auto form = openUnit(params);
    // No seeded unit has a base unit, so the edit starts empty.
    QCOMPARE(form->edBase->text(), QString());
    TNsiChoice seen;
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        seen = choice;
        // A single id is returned here, not a list as for the ratio units, and the edit finds the
        // short name "кг" from it.
        value = QVariant::fromValue(TObjectID::fromInt(Kg));
        return true;
    });
    form->edBase->findChild<QAction *>(QStringLiteral("aChooseBase"))->trigger();
    QCOMPARE(seen.NodeNum, 7011);
    // A unit must not become its own base, so the chooser gets a condition that leaves out the
    // edited one, 9402.
    QCOMPARE(seen.Condition, QStringLiteral(" ediz_id <> 9402"));
    QCOMPARE(form->edBase->text(), QStringLiteral("кг"));
    // Delete clears the base unit
    form->edBase->setFocus();
    QTest::keyClick(form->edBase, Qt::Key_Delete);
    QCOMPARE(form->edBase->text(), QString());
    // Chosen again after the clearing, so that there is a base unit to save and the stored id can
    // be checked.
    form->edBase->findChild<QAction *>(QStringLiteral("aChooseBase"))->trigger();
    form->btnOk()->click();
    QCOMPARE(plain(QStringLiteral("select ed_iz_base_id from ediz where ediz_id = ?"), {Gram}).toLongLong(), Kg);
}

// init compares the running function's name with this one to leave out node 7011. Renaming the
// test means changing that string too, or the book will be found and no failure raised.
void TestRefbooksLists::baseUnitNeedsTheBook()
{
    std::unique_ptr<TPDObject> object(
        TPDObject::CreateById(&TpdEDIZ::staticMetaObject, session(), TObjectID::fromInt(Gram)));
    TParamsEdit params(object.get(), TParamsEdit::mdEdit, session());
    auto form = openUnit(params);
    // The chooser is called directly and must fail before any selection window is asked for; the
    // message names the number of the missing node.
    QCOMPARE(failureText([&] { form->ChooseBaseUnit(); }),
             QStringLiteral("Не могу найти справочник единиц измерения - 7011"));
}

void TestRefbooksLists::listWindowsAreRegistered()
{
    for (const char *name : {"TFormCurrency", "TFormCountry", "TFormCity", "TFormEDIZ", "TFormEdizRecalc"}) {
        // The class is looked up by name alone, as a tree node would name it, so this checks the
        // registration made by RegisterRefbooksWindows in init.
        TFormClass cls = FindFormClass(QLatin1String(name));
        QVERIFY2(cls, name);
        QCOMPARE(QLatin1String(cls->classInfo(cls->indexOfClassInfo("ModuleName")).value()), QLatin1String("sprstd_.bpl"));
    }
    const struct
    {
        const char *name;
        int num;
    } books[] = {{"TFormCurrency", 6009}, {"TFormCountry", 6026}, {"TFormCity", 6028}, {"TFormEDIZ", 7011},
                 {"TFormEdizRecalc", 7012}};
    // These numbers tie each window class to its tree node; 7011 is also the number the unit
    // choosers search for. A class without the entry would give 0 and fail the comparison.
    for (const auto &b : books) {
        TFormClass cls = FindFormClass(QLatin1String(b.name));
        QCOMPARE(QByteArray(cls->classInfo(cls->indexOfClassInfo("TreeNum")).value()).toInt(), b.num);
    }
}

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestRefbooksLists)
#include "tst_refbooks_lists.moc"
