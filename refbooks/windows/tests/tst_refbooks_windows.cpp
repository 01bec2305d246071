// The lookup presets and the currency and city dialogs on a real database, driven through their
// widgets.
#include <refbooks/windows/refbooks_windows.h>
#include <refbooks/windows/sprstd_city_dlg.h>
#include <refbooks/windows/sprstd_currency_dlg.h>
#include <refbooks/windows/sprstd_lookups.h>

#include "refbooks_windows_testing.h"

#include <forms/tests/forms_testing.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/base/form_base_mdi.h>
#include <forms/controls/lookup_edit.h>
#include <forms/base/module_loader.h>
#include <forms/base/params_edit.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_city.h>
#include <refbooks/sprstd_currency.h>

#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>

#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// These ids repeat the literals in the country rows of the seed below, so a change here has to be
// made there as well.
constexpr qint64 Belarus = 9101;
constexpr qint64 Russia = 9102;

// init() runs these statements in this order, countries ahead of the cities that point to them
// through country_id. The tests lean on the exact rows: the code USD is taken, and two cities
// belong to 9101 against one to 9102.
const char *const RefbooksSeed[] = {
    "insert into currency (currency_id, kod, kod_digital, name, tobase, round_to, round_d1, round_d2, round_bound,"
    " koef, is_model) values (9001, 'USD', 840, 'Доллар США', 0, 2, 0, 0, 0, 1, 1)",
    "insert into currency (currency_id, kod, kod_digital, name, tobase, round_to, round_d1, round_d2, round_bound,"
    " koef, is_model) values (9002, 'EUR', 978, 'Евро', 1, 2, 0, 0, 0, 1, 0)",
    "insert into country (country_id, kod, kod_digital, kod_alpha3, name) values (9101, 'BY', '112', 'BLR', 'Беларусь')",
    "insert into country (country_id, kod, kod_digital, kod_alpha3, name) values (9102, 'RU', '643', 'RUS', 'Россия')",
    "insert into city (city_id, kod, code_sim, name, name_lat, country_id) values (9201, 'MSQ', 'MSQ', 'Минск', 'Minsk', 9101)",
    "insert into city (city_id, kod, code_sim, name, name_lat, country_id) values (9202, 'GME', 'GME', 'Гомель', 'Gomel', 9101)",
    "insert into city (city_id, kod, code_sim, name, name_lat, country_id) values (9203, 'MOW', 'MOW', 'Москва', 'Moscow', 9102)",
};

// The table name is pasted into the statement as it stands, so callers pass a plain name such as
// currency. Column 0 of the single result row holds the count.
int countRows(TSDIBSession *session, const QString &table)
{
    // The unique_ptr takes over the new query and releases it on return.
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(QStringLiteral("select count(*) from ") + table);
    q->Open();
    return q->FieldValue(0).toInt();
}

// The text column of the list rows as read into the lookup edit.
QStringList listTexts(TbrxDBLookupEdit *edit, int column = 1)
{
    // Column 0 of the list model is the ID, so the default column 1 is the first field of the
    // preset, which is Name for cities.
    QStringList texts;
    for (int r = 0; r < edit->ListModel()->rowCount(); ++r)
        texts << edit->ListModel()->index(r, column).data().toString();
    // The texts keep the order of the model. A comparison with a fixed list therefore checks the
    // sorting of the list too.
    return texts;
}

// Has to be called before the click that opens the question: the box is modal, and the statement
// after that click runs once the box is closed.
void answerNo()
{
    // A failed check inside this lambda leaves the lambda alone and not the test function that
    // called answerNo().
    answerModal([](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        box->button(QMessageBox::No)->click();
    });
}

// Makes the dialog the active window, so that the focus moves from edit to edit as the user's
// does and each edit writes its value when it is left.
void activate(QWidget *form)
{
    // activateWindow() is a mere request to the window system; the wait below runs the event loop
    // until the window is active or the time runs out.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form));
}

} // namespace

// The dialog tests share one pattern. A handler is handed to answerModal() first, then
// ExecuteParams() opens the dialog and returns when the handler has closed it. The expected
// results are 1 after OK with a new record, and 2 after Cancel or after OK with nothing changed.
class TestRefbooksWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each row of a data-driven one, so
    // the nine preset rows get nine fresh environments. When a check fails here, the test function
    // is skipped.
    void init()
    {
        // The environment comes first because the seed below goes through its session.
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        RegisterRefbooksClasses();
        RegisterRefbooksWindows();
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        // The seed holds Cyrillic text as UTF-8 bytes, hence the explicit conversion.
        for (const char *sql : RefbooksSeed)
            env->session()->ExecSQL(q.get(), QString::fromUtf8(sql), nullptr, nullptr);
        // Once committed, the seed rows survive a rollback made during a test.
        env->session()->Commit();
    }
    // Runs after the locals of the test are destroyed, so records and queries that hold the
    // session pointer are gone before the environment is.
    void cleanup() { env.reset(); }

    // Qt Test pairs this with presetsSetTheirRow() by the _data suffix, so the two names have to
    // change together.
    void presetsSetTheirRow_data();
    void presetsSetTheirRow();
    void presetTwiceGivesOneSetOfColumns();
    void cityListFollowsTheCallersFilter();
    void touristPresetOverwritesTheFilter();
    void currencyDuplicateCodeIsRefused();
    void currencyNewCodeInUpperCase();
    void cityDialogPresetsTheCountry();
    void cityDialogHidesIdsFromUsers();
    void moduleRegistersTheDialogs();

private:
    // Owns the session that the tests pass on as a plain pointer; it is replaced for each test.
    std::unique_ptr<FormsTestEnv> env;
};

using Preset = std::function<void(TbrxDBLookupEdit *)>;
// Test data columns travel through the Qt meta type system, which has to know the std::function
// type before addColumn() and QFETCH can use it.
Q_DECLARE_METATYPE(Preset)

void TestRefbooksWindows::presetsSetTheirRow_data()
{
    // Each row below streams its values in the order of these columns. Qt Test checks the types
    // alone, so two swapped QString values would show up as a wrong comparison and not as a
    // malformed row.
    QTest::addColumn<Preset>("preset");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QString>("names");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("editShown");
    QTest::addColumn<bool>("addShown");
    QTest::addColumn<QVariant>("value");
    // An invalid QVariant is the expected ExtraValue of the presets that take no value.
    const QVariant none;
    const QVariant seven(7);
    // Presets with further arguments are wrapped in a lambda, and the 7 passed here is expected
    // back as ExtraValue. The three lists run in parallel: Name has the heading Название and width
    // 150, Kod has Код and 80.
    QTest::newRow("org") << Preset([](TbrxDBLookupEdit *e) { SetLookupOrg(e, 7); }) << "TpdOrg" << "Name,Kod"
                         << "Название,Код" << "150,80" << "TFormOrgDlg" << true << true << seven;
    // The one preset where the two buttons differ: edit is offered and add is not.
    QTest::newRow("currency") << Preset(SetLookupCurrency) << "TpdCurrency" << "Kod,Name" << "Код,Название" << "30,150"
                              << "TFormCurrencyDlg" << true << false << none;
    QTest::newRow("contract") << Preset(SetLookupContract) << "TpdContract" << "Num_Contract,Dat,Rem,Name"
                              << "№,Дата,Тип,Название" << "30,65,50,150" << "TFormFinContractParentedDlg" << true
                              << true << none;
    // An empty dialog name goes with both buttons hidden, here and in the flight type and type pay
    // rows.
    QTest::newRow("country") << Preset(SetLookupCountry) << "TpdCountry" << "Name,Kod" << "Название,Код" << "150,30"
                             << "" << false << false << none;
    QTest::newRow("mail export") << Preset(SetLookupMailExport) << "TpdFlowMailExport" << "Address" << "Адрес"
                                 << "150" << "TFlowMailExportDlg" << true << true << none;
    QTest::newRow("flight type") << Preset(SetLookupFlightType) << "TpdFlightType" << "short_name,name,kod"
                                 << "Сокр.,Название,Код" << "70,150,50" << "" << false << false << none;
    QTest::newRow("type pay") << Preset(SetLookupTypePay) << "TpdTypePay" << "short_name,name" << "Код,Название"
                              << "30,150" << "" << false << false << none;
    QTest::newRow("city") << Preset([](TbrxDBLookupEdit *e) { SetLookupCity(e, 7); }) << "TpdCity"
                          << "Name,Name_lat,Kod" << "Название,Межд. название,Код симв." << "150,150,30"
                          << "TFormCityDlg" << true << true << seven;
    // The empty third argument is the filter of the tourist preset, which is why this row is left
    // out of the filter check at the end of the test.
    QTest::newRow("tourist") << Preset([](TbrxDBLookupEdit *e) { SetLookupTourist(e, 7, QString()); })
                             << "TpdTourTourist" << "name_last,name_first,birth_dat,passport"
                             << "Фамилия,имя Отчество,Дата рожд.,Паспорт" << "120,150,85,100"
                             << "TFormTourTouristDlg" << true << true << seven;
}

// Applies one preset to a bare edit and compares the properties it leaves behind; no list is read
// here.
void TestRefbooksWindows::presetsSetTheirRow()
{
    QFETCH(Preset, preset);
    QFETCH(QString, cls);
    QFETCH(QString, fields);
    QFETCH(QString, names);
    QFETCH(QString, widths);
    QFETCH(QString, dialog);
    QFETCH(bool, editShown);
    QFETCH(bool, addShown);
    QFETCH(QVariant, value);
    TbrxDBLookupEdit edit;
    // Set before the preset runs, to show below whether the preset keeps a filter that its caller
    // has already chosen.
    edit.SelectFilter = QStringLiteral(" kod is not null");
    preset(&edit);
    QCOMPARE(edit.SelectPDClass, cls);
    QCOMPARE(edit.SelectFieldList, fields);
    QCOMPARE(edit.SelectNameList, names);
    QCOMPARE(edit.SelectWithList, widths);
    // Expected from every preset alike, so it has no column in the data.
    QCOMPARE(edit.SelectFieldRefresh(), QStringLiteral("1"));
    QCOMPARE(edit.SelectDlgFormName, dialog);
    QCOMPARE(edit.ExtraValue, value);
    // The edit is not shown in this test, so isVisible() would be false for each button;
    // isHidden() tells the button's own state. Button 0 has to stay available in all presets, 1 is
    // edit and 2 is add.
    QVERIFY(!edit.button(0)->isHidden());
    QCOMPARE(!edit.button(1)->isHidden(), editShown);
    QCOMPARE(!edit.button(2)->isHidden(), addShown);
    if (cls != QLatin1String("TpdTourTourist"))
        QCOMPARE(edit.SelectFilter, QStringLiteral(" kod is not null"));
}

// Applying a preset again has to replace the columns. If the second call added its fields to the
// first, the model would have 1 + 3 + 3 = 7 columns and not 4.
void TestRefbooksWindows::presetTwiceGivesOneSetOfColumns()
{
    TbrxDBLookupEdit edit;
    SetLookupCity(&edit, QVariant());
    LookupEditHooks().LoadList(&edit);
    QCOMPARE(edit.ListModel()->columnCount(), 4); // ID and the three listed fields
    SetLookupCity(&edit, QVariant());
    LookupEditHooks().LoadList(&edit);
    QCOMPARE(edit.ListModel()->columnCount(), 4);
    // All three seed cities, since there is neither a filter nor a country. A second load that
    // appended its rows would give 6.
    QCOMPARE(edit.ListModel()->rowCount(), 3);
}

// The filter is set ahead of the preset, which leaves it in place, and it narrows the three seed
// cities to the two of country 9101.
void TestRefbooksWindows::cityListFollowsTheCallersFilter()
{
    TbrxDBLookupEdit edit;
    edit.SelectFilter = QStringLiteral(" country_id=") + QString::number(Belarus);
    SetLookupCity(&edit, Belarus);
    LookupEditHooks().LoadList(&edit);
    // Гомель comes first although its id 9202 is the higher one, so the list is in name order and
    // not in id order.
    QCOMPARE(listTexts(&edit), (QStringList{QStringLiteral("Гомель"), QStringLiteral("Минск")}));
    QCOMPARE(edit.ExtraValue.toLongLong(), Belarus);
}

// The tourist preset takes its filter as an argument and assigns it even when it is empty: the
// first call clears the caller's text, the second puts its own there. Only the property is
// checked, so the conditions need not fit a real table.
void TestRefbooksWindows::touristPresetOverwritesTheFilter()
{
    TbrxDBLookupEdit edit;
    edit.SelectFilter = QStringLiteral(" country_id=1");
    SetLookupTourist(&edit, QVariant(), QString());
    QCOMPARE(edit.SelectFilter, QString());
    SetLookupTourist(&edit, QVariant(), QStringLiteral(" tour_id=3"));
    QCOMPARE(edit.SelectFilter, QStringLiteral(" tour_id=3"));
}

void TestRefbooksWindows::currencyDuplicateCodeIsRefused()
{
    TpdCurrency currency(env->session());
    // Taken before the dialog opens, so that the check at the end does not depend on how many
    // currencies the seed has.
    const int before = countRows(env->session(), QStringLiteral("currency"));
    // The handler runs inside ExecuteParams(), so it notes what it sees in these locals and the
    // test compares them after the dialog is closed.
    QString shownWhileOpen;
    bool stayedOpen = false;
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormCurrencyDlg *>(w);
        QVERIFY(form);
        activate(form);
        // The title reads the same for an insert, which is the mode used here.
        QVERIFY(form->windowTitle().startsWith(QStringLiteral("Валюты-(редактирование)")));
        // Typed in lower case while the seed has USD: the message quotes the upper case code, so
        // case does not get a duplicate through.
        typeKeys(form->edKod, QStringLiteral("usd"));
        typeKeys(form->edName, QStringLiteral("Ещё доллар"));
        form->btnOk()->click();
        // Read before Cancel closes the form. Joining the messages makes an unexpected second one
        // fail the comparison.
        shownWhileOpen = env->messages().join(QLatin1Char('|'));
        stayedOpen = form->isVisible();
        saveScreenshot(form, QStringLiteral("currency_dlg_refused"));
        // Cancelling with typed values brings up a question, so its answer is prepared before the
        // click; No leaves without saving.
        answerNo();
        form->btnCancel()->click();
    });
    TParamsEdit params(&currency, TParamsEdit::mdInsert, env->session());
    // The meta object tells which dialog to create, and the handler's qobject_cast confirms that
    // this one came up.
    const int result = TFormBaseDB::ExecuteParams(&TFormCurrencyDlg::staticMetaObject, &params);
    QCOMPARE(shownWhileOpen, QStringLiteral("Валюта USD уже содержится в справочнике"));
    QVERIFY(stayedOpen);
    QCOMPARE(result, 2);
    // The typed code is gone from the record as well, not just kept out of the table.
    QCOMPARE(currency.Kod(), QString());
    QCOMPARE(countRows(env->session(), QStringLiteral("currency")), before);
}

// Fills a new currency and follows each value from its edit into the record, with OK closing the
// dialog without a message.
void TestRefbooksWindows::currencyNewCodeInUpperCase()
{
    TpdCurrency currency(env->session());
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormCurrencyDlg *>(w);
        QVERIFY(form);
        activate(form);
        QVERIFY(!form->edLink->isHidden()); // the administrator sees the link
        typeKeys(form->edKodDigital, QStringLiteral("826"));
        typeKeys(form->edKod, QStringLiteral("gbp"));
        // The edit itself turns the letters into upper case, before OK is pressed.
        QCOMPARE(form->edKod->text(), QStringLiteral("GBP"));
        typeKeys(form->edName, QStringLiteral("Фунт стерлингов"));
        // This cell ends up in Inword1 and the cell [2][1] in Inword5_100. Two cells that differ
        // in both indices would reveal a swapped row or column.
        typeKeys(form->edInword[0][0], QStringLiteral("фунт"));
        typeKeys(form->edInword[2][1], QStringLiteral("пенсов"));
        // Clicks near the left edge, on the box itself. The default target is the centre of the
        // widget, which in a wide check box can lie beyond the label, where a click does not
        // toggle it.
        QTest::mouseClick(form->chIsModel, Qt::LeftButton, {}, QPoint(8, form->chIsModel->height() / 2));
        saveScreenshot(form, QStringLiteral("currency_dlg"));
        form->btnOk()->click();
    });
    TParamsEdit params(&currency, TParamsEdit::mdInsert, env->session());
    QCOMPARE(TFormBaseDB::ExecuteParams(&TFormCurrencyDlg::staticMetaObject, &params), 1);
    QCOMPARE(currency.Kod(), QStringLiteral("GBP"));
    QCOMPARE(currency.KodDigital(), 826);
    QCOMPARE(currency.Name(), QStringLiteral("Фунт стерлингов"));
    QCOMPARE(currency.Inword1(), QStringLiteral("фунт"));
    QCOMPARE(currency.Inword5_100(), QStringLiteral("пенсов"));
    QCOMPARE(currency.IsModel(), 1);
    // Nothing in the handler touches this value, so a new currency is expected to have 0 here.
    QCOMPARE(currency.ToBase(), 0);
    QVERIFY(env->messages().isEmpty());
}

// The country comes from the opening value of the parameters alone; the handler types a name and a
// code and leaves the country edit as it is.
void TestRefbooksWindows::cityDialogPresetsTheCountry()
{
    TpdCity city(env->session());
    QString countryText;
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormCityDlg *>(w);
        QVERIFY(form);
        activate(form);
        // Noted before anything is typed, so the text is the one the dialog opened with.
        countryText = form->edCountry->lineEdit()->text();
        // Inside this dialog the country edit has neither edit nor add, in line with the country
        // row of the preset data.
        QVERIFY(form->edCountry->button(1)->isHidden());
        QVERIFY(form->edCountry->button(2)->isHidden());
        typeKeys(form->edName, QStringLiteral("Брест"));
        typeKeys(form->edCodeSim, QStringLiteral("bqt"));
        QCOMPARE(form->edCodeSim->text(), QStringLiteral("BQT"));
        saveScreenshot(form, QStringLiteral("city_dlg"));
        form->btnOk()->click();
    });
    // The last argument is the opening value, which this dialog takes as the country of a new
    // city.
    TParamsEdit params(&city, TParamsEdit::mdInsert, env->session(), QVariant(Belarus));
    QCOMPARE(TFormBaseDB::ExecuteParams(&TFormCityDlg::staticMetaObject, &params), 1);
    QCOMPARE(countryText, QStringLiteral("Беларусь"));
    QCOMPARE(city.CountryID(), TObjectID::fromInt(Belarus));
    QCOMPARE(city.Name(), QStringLiteral("Брест"));
    QCOMPARE(city.CodeSim(), QStringLiteral("BQT"));
}

void TestRefbooksWindows::cityDialogHidesIdsFromUsers()
{
    // The login changes before the city is loaded and the dialog is created, so both work under
    // the plain user's rights.
    env->loginAs(env->user());
    // CreateById() returns the base type; the cast holds because the meta object passed is that of
    // TpdCity. City 9203 is Москва, in country 9102.
    std::unique_ptr<TpdCity> city(static_cast<TpdCity *>(
        TPDObject::CreateById(&TpdCity::staticMetaObject, env->session(), TObjectID::fromInt(9203))));
    bool idHidden = false;
    bool linkHidden = false;
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormCityDlg *>(w);
        QVERIFY(form);
        activate(form);
        // Edit and label are checked together, since a label left without its edit would also
        // count as a failure.
        idHidden = form->edID->isHidden() && form->lbID->isHidden();
        linkHidden = form->edLinkID->isHidden() && form->lbLinkID->isHidden();
        QCOMPARE(form->edName->text(), QStringLiteral("Москва"));
        QCOMPARE(form->edCountry->lineEdit()->text(), QStringLiteral("Россия"));
        saveScreenshot(form, QStringLiteral("city_dlg_user"));
        form->btnOk()->click();
    });
    // an opening value is the country of new cities only
    TParamsEdit params(city.get(), TParamsEdit::mdEdit, env->session(), QVariant(Belarus));
    // OK was pressed, yet the result is 2 because nothing was changed. The opening value 9101 must
    // not count as a change, and the city stays in 9102.
    QCOMPARE(TFormBaseDB::ExecuteParams(&TFormCityDlg::staticMetaObject, &params), 2);
    QVERIFY(idHidden);
    QVERIFY(linkHidden);
    QCOMPARE(city->CountryID(), TObjectID::fromInt(Russia));
}

// Checks that loading the module by name brings the dialogs in, without help from the registration
// that init() has already done.
void TestRefbooksWindows::moduleRegistersTheDialogs()
{
    // Both dialogs have to be taken out first, otherwise the lookups at the end would succeed
    // whatever the module does.
    UnregisterDialogFormClass(&TFormCurrencyDlg::staticMetaObject);
    UnregisterDialogFormClass(&TFormCityDlg::staticMetaObject);
    QVERIFY(!FindDialogFormClass(QStringLiteral("TFormCurrencyDlg"), true));
    RegisterRefbooksWindowsModule();
    // A result other than 0 means the module was found under this name, which requires the
    // registration on the line before.
    QVERIFY(LoadModuleList(QStringLiteral("sprstd_.bpl")) != 0);
    // The name is given in lower case on purpose: dialog classes are found regardless of case.
    QCOMPARE(FindDialogFormClass(QStringLiteral("tformcurrencydlg"), true), &TFormCurrencyDlg::staticMetaObject);
    QCOMPARE(FindDialogFormClass(QStringLiteral("TFormCityDlg"), true), &TFormCityDlg::staticMetaObject);
}

// Creates the application object that widgets need and runs the private slots. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRefbooksWindows)
#include "tst_refbooks_windows.moc"
