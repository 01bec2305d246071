// The aviation reference windows on a real database, driven through their widgets.
#include <avia/windows/avia_airport_dlg.h>
#include <avia/windows/avia_direction_forms.h>
#include <avia/windows/avia_reference_forms.h>
#include <avia/windows/avia_windows.h>

#include <forms/tests/list_form_fixture.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/form_operations_dlg.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <avia/avia.h>
#include <avia/avia_aircraft.h>
#include <avia/avia_airport.h>
#include <avia/avia_direction.h>
#include <refbooks/refbooks.h>

#include <core/base/fw_ids.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QDate>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <vector>

using namespace zelmar::testing;

namespace {

// Rows come after the rows they refer to: countries, cities, airports, then directions. Four
// entries have a link_id: airport 6009 to 6001, flight number 5003 to 5001, type 4003 to 4001 and
// direction 9002 to 9001. They are the ones an ordinary user must not see. The expected lists in
// the tests are worked out from this table, so a new row can change several of them.
const char *const AviaSeed[] = {
    "insert into country (country_id, kod, name) values (8001, 'RU', 'Россия')",
    "insert into country (country_id, kod, name) values (8002, 'DE', 'Германия')",
    "insert into city (city_id, kod, code_sim, name, country_id) values (7001, 'MOW', 'MOW', 'Москва', 8001)",
    "insert into city (city_id, kod, code_sim, name, country_id) values (7002, 'LED', 'LED', 'Санкт-Петербург', 8001)",
    "insert into city (city_id, kod, code_sim, name, country_id) values (7003, 'FRA', 'FRA', 'Франкфурт-на-Майне', 8002)",
    "insert into airport (airport_id, kod, code_sim, code_rus, name, name_lat, city_id) values (6001, 'SVO', 'SVO', 'ШРМ', 'ШЕРЕМЕТЬЕВО', 'SHEREMETYEVO', 7001)",
    "insert into airport (airport_id, kod, code_sim, code_rus, name, name_lat, city_id) values (6003, 'LED', 'LED', 'ПЛК', 'ПУЛКОВО', 'PULKOVO', 7002)",
    "insert into airport (airport_id, kod, code_sim, code_rus, name, name_lat, city_id) values (6004, 'FRA', 'FRA', 'ФРФ', 'ФРАНКФУРТ', 'FRANKFURT', 7003)",
    // an old entry standing for Sheremetyevo
    "insert into airport (airport_id, kod, code_sim, code_rus, name, city_id, link_id) values (6009, 'SVX', 'SVX', '', 'ШЕРЕМЕТЬЕВО-1', 7001, 6001)",
    "insert into route (route_id, num_route, info) values (5001, 'SU100', 'Москва - Франкфурт')",
    "insert into route (route_id, num_route, info) values (5002, 'SU101', 'Франкфурт - Москва')",
    "insert into route (route_id, num_route, info, link_id) values (5003, 'SU0100', 'Москва - Франкфурт', 5001)",
    "insert into type_vs (type_vs_id, code_sim, name) values (4001, 'A320', 'AIRBUS A320')",
    "insert into type_vs (type_vs_id, code_sim, name) values (4002, 'B738', 'BOEING 737-800')",
    "insert into type_vs (type_vs_id, code_sim, name, link_id) values (4003, '320', 'A-320', 4001)",
    "insert into num_bort (num_bort_id, num_bort, type_vs_id, dat_end) values (4101, 'EW-455PA', 4002, '3000-01-01')",
    "insert into scs_class (id, code_sim, name) values (3001, 'Y', 'ЭКОНОМ')",
    "insert into scs_class (id, code_sim, name) values (3002, 'C', 'БИЗНЕС')",
    "insert into napr_route (napr_route_id, num, info, airport_out_id, airport_in1_id, airport_in2_id) values (9001, '1', 'ШЕРЕМЕТЬЕВО-ПУЛКОВО-ФРАНКФУРТ', 6001, 6003, 6004)",
    // an old entry standing for direction 1
    "insert into napr_route (napr_route_id, num, info, airport_out_id, airport_in1_id, link_id) values (9002, '1A', 'ПУЛКОВО-ФРАНКФУРТ', 6003, 6004, 9001)",
};

// Collects one column over all rows as a sorted list, so the tests do not depend on the order of
// the grid. Empty values are left out, so the length of the result is not the row count. The order
// is that of character codes: SU0100 comes before SU100, and 320 before A320.
QStringList fieldValues(TFormBaseDBGrid *form, const QString &field)
{
    QStringList out;
    TPDListDataset *ds = form->Dataset();
    const int column = ds->FieldIndex(field);
    for (int row = 0; row < ds->RecordCount(); ++row)
        if (const QString value = ds->Value(row, column).toString(); !value.isEmpty())
            out << value;
    out.sort();
    return out;
}

} // namespace

// Every test gets a freshly seeded database and opens the real windows on it. Two global handlers
// stand in for the user: the yes/no handler set in init() records each question and returns the
// member answer, and a test that needs a chooser sets its own selection handler. Messages gather
// in env. A test therefore sets its answers first, acts on a form or dataset, and then compares
// questions, messages and rows read by plain SQL.
class TestAviaWindows : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestAviaWindows() : ListFormFixture(QStringLiteral("avia-windows")) {}

private Q_SLOTS:
    // The named texts and classes are in place before a window opens, and the seed is committed
    // before a test begins. The session is an administrator's unless a test logs in as somebody
    // else, so linked entries are visible by default.
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/core/system/texts/"));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/forms/texts/"));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/avia/sql/"));
        RegisterSysClasses();
        RegisterCommonClasses();
        RegisterRefbooksClasses();
        RegisterAviaClasses();
        RegisterAviaWindows();
        for (const char *sql : AviaSeed)
            exec(QString::fromUtf8(sql));
        session()->Commit();
        // The tree is reloaded after the node is added so that it takes in the new entry.
        env->addNode(env->testFolderId(), QStringLiteral("№ рейсов"), 7010, QStringLiteral("TFormRoute"));
        env->reloadTree();
        questions.clear();
        // The former handler comes back as the result and is kept for cleanup(). The lambda reads
        // answer at the time of the question, so a test can change it between two posts. Only
        // questions is cleared here; answer keeps its value from the test before, so a test that
        // expects a question sets it itself.
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            questions << text;
            return answer;
        });
    }
    // Both handlers go first, since they are global and the lambdas capture the test object or
    // locals of a finished test. The list params are freed last; the forms built on them were
    // locals of the test and no longer exist.
    void cleanup()
    {
        SetAskYesNoHandler(keptAsk);
        SetSelectFromNsiHandler({});
        dropEnv();
        opened.clear();
    }

    void airportCodeChecks_data();
    void airportCodeChecks();
    void airportDuplicateQuestion_data();
    void airportDuplicateQuestion();
    void airportLikeName();
    void linkedEntriesForAdministratorsOnly_data();
    void linkedEntriesForAdministratorsOnly();
    void airportListTypes_data();
    void airportListTypes();
    void newBoardLeavesIn3000();
    void boardDuplicateNumberAsked_data();
    void boardDuplicateNumberAsked();
    void classCodeChecks_data();
    void classCodeChecks();
    void correspondenceTypedNumber();
    void windowsRegistered();
    void revisionWithoutMarkers();
    void correspondenceNumberTypedIntoCell();
    void directionGapCheck_data();
    void directionGapCheck();
    void directionBackspaceEmptiesOnePosition();
    void directionSameAirportsAsked_data();
    void directionSameAirportsAsked();
    void directionListTypes_data();
    void directionListTypes();
    void countriesMovedAndWritten();
    void countriesDistanceColumn_data();
    void countriesDistanceColumn();

private:
    // Opens a list of the given form class and shows it. The static_cast relies on the class being
    // created from the meta object of Form itself. The params are kept in opened because the form
    // gets their address.
    template <typename Form>
    std::unique_ptr<Form> open(int listType = 0, const QVariant &listParam = QVariant())
    {
        TParamsDBGrid &params = *opened.emplace_back(std::make_unique<TParamsDBGrid>());
        params.ListType = listType;
        params.ListParam = listParam;
        std::unique_ptr<Form> form(static_cast<Form *>(
            TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"))));
        form->ListType = listType;
        form->show();
        // A return value rules out QVERIFY here, so a list that does not appear only leaves a
        // warning in the log.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
        return form;
    }
    // The airport dialog over the object, shown without a modal loop.
    std::unique_ptr<TFormAviaAirportDlg> openAirport(TParamsEdit &params)
    {
        // The params belong to the caller, who must declare them before the dialog so that they
        // outlive it. The same goes for the airport object behind them.
        std::unique_ptr<TFormAviaAirportDlg> form(static_cast<TFormAviaAirportDlg *>(
            TFormBaseDB::CreateWithParams(&TFormAviaAirportDlg::staticMetaObject, &params, QStringLiteral("DEF"))));
        form->LoadDetails();
        form->show();
        // The dialog has to be the active window because type() works through keyboard focus:
        // leaving a field with Tab is part of what the tests check.
        form->activateWindow();
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the dialog was not activated");
        return form;
    }
    // Replaces the content of a field as a user would: select all, delete, type, leave with Tab.
    // An empty text only clears the field. Tab moves the focus away, so whatever the field does on
    // being left has run before the next step.
    static void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // QTest::keyClicks() turns each character into Latin-1, which has no Cyrillic letters. The
        // character is therefore sent as the text of a key event with an unknown key.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    // Holds pointers and not the params themselves, so their addresses stay the same when the
    // vector grows; linkedEntriesForAdministratorsOnly() has four lists open at once.
    std::vector<std::unique_ptr<TParamsDBGrid>> opened;
    QStringList questions;
    // The reply to every yes/no question: false for No, true for Yes.
    bool answer = false;
    TAskYesNoHandler keptAsk;
};

// An empty message means the airport must be stored. Digits are accepted along with Latin letters,
// so the zero in SV0 passes, although the message for the Cyrillic row speaks of letters only.
void TestAviaWindows::airportCodeChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("digits and Latin") << "SV0" << "";
    QTest::newRow("Latin") << "KGD" << "";
    QTest::newRow("empty") << "" << "Код ИАТА не заполнен!";
    // the last letter is the Cyrillic О
    QTest::newRow("Cyrillic capital") << QStringLiteral("SVО") << "Код ИАТА должен содержать только латинские буквы!";
}

// Enters a new airport through the dialog and presses OK. The code is typed in lower case and must
// show in upper case: sv0 becomes SV0. The name does the same with Cyrillic letters.
void TestAviaWindows::airportCodeChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    std::unique_ptr<TpdAirport> airport(new TpdAirport(session()));
    TParamsEdit params(airport.get(), TParamsEdit::mdInsert, session());
    auto dlg = openAirport(params);
    type(dlg->edCodeSim, code.toLower());
    type(dlg->edName, QStringLiteral("храброво"));
    QCOMPARE(dlg->edCodeSim->text(), code);
    QCOMPARE(dlg->edName->text(), QStringLiteral("ХРАБРОВО"));
    // The row name goes into the file name, so each data row keeps a picture of its own.
    saveScreenshot(dlg.get(), QStringLiteral("avia_airport_dlg_") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
    dlg->btnOk()->click();
    // Searched by name, because the name is the same in all data rows while the code varies. An
    // invalid result means that no such row was stored.
    const QVariant stored = plain(QStringLiteral("select code_sim from airport where name = 'ХРАБРОВО'"));
    if (message.isEmpty()) {
        QCOMPARE(env->messages(), QStringList());
        QCOMPARE(stored.toString(), code);
    } else {
        // Looks for the text within the joined messages, so further messages beside it do not fail
        // the test.
        QVERIFY2(env->messages().join(QLatin1Char('\n')).contains(message), qPrintable(env->messages().join(QLatin1Char('\n'))));
        QVERIFY(!stored.isValid());
        QVERIFY(dlg->isVisible());
    }
}

// An editedId of 0 stands for a new airport; 6003 is Pulkovo, whose Russian code is ПЛК.
void TestAviaWindows::airportDuplicateQuestion_data()
{
    QTest::addColumn<qint64>("editedId");
    QTest::addColumn<QString>("codeRus");
    QTest::addColumn<bool>("asked");
    // a new airport whose Russian code Pulkovo has, its IATA code its own
    QTest::newRow("shared Russian code") << qint64(0) << QStringLiteral("ПЛК") << true;
    QTest::newRow("codes of its own") << qint64(0) << QStringLiteral("КГД") << false;
    // Pulkovo saved over itself
    QTest::newRow("against itself") << qint64(6003) << QStringLiteral("ПЛК") << false;
}

// Checks when OK asks about a duplicate, and what No and Yes lead to. One shared code is enough
// for the question, but the edited airport must not count as its own duplicate.
void TestAviaWindows::airportDuplicateQuestion()
{
    QFETCH(qint64, editedId);
    QFETCH(QString, codeRus);
    QFETCH(bool, asked);
    // The stored airport is loaded by id, a new one starts blank. In both cases the unique_ptr
    // owns it, and the edit mode below has to match.
    std::unique_ptr<TpdAirport> airport(editedId ? static_cast<TpdAirport *>(TPDObject::CreateById(
                                                       &TpdAirport::staticMetaObject, session(), TObjectID::fromInt(editedId)))
                                                 : new TpdAirport(session()));
    TParamsEdit params(airport.get(), editedId ? TParamsEdit::mdEdit : TParamsEdit::mdInsert, session());
    auto dlg = openAirport(params);
    // a stored airport shows its id, a new one none
    QCOMPARE(dlg->edID->text(), editedId ? QString::number(editedId) : QString());
    // KGD and ХРАБРОВО do not occur in the seed, so for a new airport only the Russian code can
    // clash.
    if (!editedId) {
        type(dlg->edCodeSim, QStringLiteral("KGD"));
        type(dlg->edName, QStringLiteral("ХРАБРОВО"));
    }
    type(dlg->edCodeRus, codeRus);
    answer = false;
    dlg->btnOk()->click();
    const QString question = QStringLiteral("Данная запись уже содержится в справочнике. Сохранить её?");
    QCOMPARE(questions, asked ? QStringList{question} : QStringList());
    QCOMPARE(env->messages(), QStringList());
    // A new airport has no id known to the test, so it is found by its code; Pulkovo is found by
    // its id.
    const QString where = editedId ? QStringLiteral("airport_id = 6003") : QStringLiteral("code_sim = 'KGD'");
    const QVariant stored = plain(QStringLiteral("select code_rus from airport where ") + where);
    if (asked) {
        // No keeps the dialog open and stores nothing
        QVERIFY(dlg->isVisible());
        QVERIFY(!stored.isValid());
        // The first question is removed so that the comparison shows the second OK asking again.
        // The earlier No is not remembered as an answer, and this time Yes lets the save go
        // through.
        questions.clear();
        answer = true;
        dlg->btnOk()->click();
        QCOMPARE(questions, QStringList{question});
    }
    // Queried again and not taken from stored, which was read before the second OK.
    QCOMPARE(plain(QStringLiteral("select code_rus from airport where ") + where).toString(), codeRus);
}

// List type 15 searches by name without regard to case: пулково finds the row named ПУЛКОВО. The
// same text then prefills the dialog when an airport is added from this list.
void TestAviaWindows::airportLikeName()
{
    auto form = open<TFormAirport>(15, QStringLiteral("пулково"));
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(fieldValues(form.get(), QStringLiteral("CodeSim")), QStringList{"LED"});
    saveScreenshot(form.get(), QStringLiteral("avia_airport_like_name"));
    // the list parameter becomes both names of an airport added from the chooser
    QString nameSeen, latSeen, linkSeen, idSeen;
    // Prepared before the action is triggered, because the trigger does not return until the modal
    // dialog has closed. The values are copied into strings outside the lambda, so they can be
    // compared once the dialog is gone.
    answerModal([&](QWidget *modal) {
        if (auto *dlg = qobject_cast<TFormAviaAirportDlg *>(modal)) {
            nameSeen = dlg->edName->text();
            latSeen = dlg->edNameLat->text();
            linkSeen = dlg->edLink->text();
            idSeen = dlg->edID->text();
            saveScreenshot(dlg, QStringLiteral("avia_airport_dlg_prefilled"));
            // the question about the unsaved names is answered No
            answerModal([](QWidget *box) {
                if (auto *question = qobject_cast<QMessageBox *>(box))
                    question->button(QMessageBox::No)->click();
                else
                    box->close();
            });
            // Cancel brings up the question about unsaved changes as another modal box. The inner
            // answerModal() therefore has to be set up before this click.
            dlg->btnCancel()->click();
            return;
        }
        // A modal window other than the airport dialog is closed, so the test does not hang on it;
        // the names then stay empty and the comparisons below fail.
        modal->close();
    });
    form->Action(QStringLiteral("aInsert"))->trigger();
    // the names are upper-case fields, and a new airport has no link and no id to show
    QCOMPARE(nameSeen, QStringLiteral("ПУЛКОВО"));
    // The parameter is copied as it is, without transliteration: the Latin name also holds the
    // Cyrillic text.
    QCOMPARE(latSeen, QStringLiteral("ПУЛКОВО"));
    QCOMPARE(linkSeen, QString());
    QCOMPARE(idSeen, QString());
}

void TestAviaWindows::linkedEntriesForAdministratorsOnly_data()
{
    QTest::addColumn<bool>("admin");
    QTest::newRow("administrator") << true;
    QTest::newRow("user") << false;
}

// Opens four lists as an administrator or as a user and compares the rows. The entries with a
// link_id (SVX, SU0100, 320 and 1A) appear for the administrator only.
void TestAviaWindows::linkedEntriesForAdministratorsOnly()
{
    QFETCH(bool, admin);
    // Without ownership the user's lists would lack the ordinary rows too, and the absence of the
    // linked ones would prove nothing. So all rows of the four tables are given to him and
    // committed before the login changes.
    if (!admin) {
        // a list opened without a node shows a user the rows he owns
        for (const char *table : {"airport", "route", "type_vs", "napr_route"})
            exec(QStringLiteral("update %1 set owner = '%2'").arg(QLatin1String(table), env->user()->Name()));
        session()->Commit();
        env->loginAs(env->user());
    }
    QCOMPARE(IsAdministrator(), admin);
    auto airports = open<TFormAirport>();
    QCOMPARE(fieldValues(airports.get(), QStringLiteral("CodeSim")),
             admin ? (QStringList{"FRA", "LED", "SVO", "SVX"}) : (QStringList{"FRA", "LED", "SVO"}));
    auto routes = open<TFormRoute>();
    QCOMPARE(fieldValues(routes.get(), QStringLiteral("NumRoute")),
             admin ? (QStringList{"SU0100", "SU100", "SU101"}) : (QStringList{"SU100", "SU101"}));
    auto types = open<TFormTypeVS>();
    QCOMPARE(fieldValues(types.get(), QStringLiteral("CodeSim")),
             admin ? (QStringList{"320", "A320", "B738"}) : (QStringList{"A320", "B738"}));
    auto directions = open<TFormNaprRoute>();
    QCOMPARE(fieldValues(directions.get(), QStringLiteral("Num")), admin ? (QStringList{"1", "1A"}) : (QStringList{"1"}));
    // The casts give the three form types a common base for the loop. ID and LinkID must be hidden
    // from a user and also be skipped by Tab, so that the cursor cannot stop in a column he does
    // not see.
    for (TFormBaseDBGrid *form : {static_cast<TFormBaseDBGrid *>(routes.get()), static_cast<TFormBaseDBGrid *>(types.get()),
                                  static_cast<TFormBaseDBGrid *>(directions.get())})
        for (const char *field : {"ID", "LinkID"}) {
            const GridColumn column = form->DBGrid()->column(form->DBGrid()->columnByField(QLatin1String(field)));
            QCOMPARE(column.visible, admin);
            QCOMPARE(column.tabStop, admin);
        }
    saveScreenshot(routes.get(), admin ? QStringLiteral("avia_routes_admin") : QStringLiteral("avia_routes_user"));
    saveScreenshot(types.get(), admin ? QStringLiteral("avia_types_admin") : QStringLiteral("avia_types_user"));
}

// The parameter is text whose meaning depends on the list type: an id for 1, a condition for 12,
// bracketed city ids for 13 and bracketed airport ids for 14.
void TestAviaWindows::airportListTypes_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("message");
    QTest::newRow("1 by id") << 1 << "6003" << QStringList{"LED"} << "";
    // Without a condition type 12 shows nothing, and not the whole table.
    QTest::newRow("12 without a where text") << 12 << "" << QStringList() << "";
    QTest::newRow("12 with one") << 12 << "code_sim = 'FRA'" << QStringList{"FRA"} << "";
    // City 7001 has two airports, SVO and the linked SVX, and city 7003 has FRA. SVX is in the
    // result because the test runs as an administrator.
    QTest::newRow("13 cities") << 13 << "(7001, 7003)" << QStringList{"FRA", "SVO", "SVX"} << "";
    QTest::newRow("14 ids") << 14 << "(6003,6004)" << QStringList{"FRA", "LED"} << "";
    // The text must be refused as a whole. Were it put into the query, the condition 1=1 would
    // list every airport, and the expected list is empty.
    QTest::newRow("14 not an id list") << 14 << "(6003) or 1=1" << QStringList()
                                       << "Неверный список идентификаторов: (6003) or 1=1";
}

// Rows and messages are both checked, so an empty list that is a proper result can be told from
// one caused by an error.
void TestAviaWindows::airportListTypes()
{
    QFETCH(int, listType);
    QFETCH(QString, param);
    QFETCH(QStringList, codes);
    QFETCH(QString, message);
    auto form = open<TFormAirport>(listType, param);
    QCOMPARE(fieldValues(form.get(), QStringLiteral("CodeSim")), codes);
    if (message.isEmpty())
        QCOMPARE(env->messages(), QStringList());
    else
        QVERIFY2(env->messages().join(QLatin1Char('\n')).contains(message), qPrintable(env->messages().join(QLatin1Char('\n'))));
}

void TestAviaWindows::boardDuplicateNumberAsked_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No aborts the post") << false;
    QTest::newRow("Yes stores it") << true;
}

// The number differs from the seeded EW-455PA only in case and must still count as a duplicate. It
// is stored as typed, so the count for the lower-case spelling covers the new row alone: 0 after
// No, 1 after Yes.
void TestAviaWindows::boardDuplicateNumberAsked()
{
    QFETCH(bool, yes);
    auto form = open<TFormNumBort>();
    TPDListDataset *ds = form->Dataset();
    ds->Append();
    ds->SetFieldValue(QStringLiteral("NumBort"), QStringLiteral("ew-455pa"));
    answer = yes;
    // No aborts the post; RunGuarded() keeps that from ending the test before the checks below.
    RunGuarded([ds] { ds->Post(); });
    QCOMPARE(questions, QStringList{QStringLiteral("Данная запись уже сожержится в справочнике. Сохранить её?")});
    QCOMPARE(plain(QStringLiteral("select count(*) from num_bort where num_bort = 'ew-455pa'")).toInt(), yes ? 1 : 0);
}

// A new board starts with an end date of 1 January 3000, the same date the seeded board 4101 has.
// The row is not posted; the test is about the value filled in by the insert action.
void TestAviaWindows::newBoardLeavesIn3000()
{
    auto form = open<TFormNumBort>();
    form->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(form->Dataset()->FieldValue(QStringLiteral("DatEnd")).value<TDate>(), TDate::fromDate(QDate(3000, 1, 1)));
    saveScreenshot(form.get(), QStringLiteral("avia_boards_new"));
}

// The seed has the codes Y and C. A lower-case y must clash with Y, so uniqueness ignores case,
// while F is free.
void TestAviaWindows::classCodeChecks_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::newRow("Cyrillic capital") << QStringLiteral("Й") << "Код должен содержать только латинские буквы!";
    QTest::newRow("lower case of a used letter") << "y" << "Код не уникален.";
    QTest::newRow("a letter of its own") << "F" << "";
}

// Writes through the dataset and not through a cell editor, so the checks must come from the post
// itself. The fixed name ПРОБА finds the row whatever its code, and an invalid result shows that a
// refused post stored nothing.
void TestAviaWindows::classCodeChecks()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    auto form = open<TFormScsClass>();
    TPDListDataset *ds = form->Dataset();
    ds->Append();
    ds->SetFieldValue(QStringLiteral("CodeSim"), code);
    ds->SetFieldValue(QStringLiteral("Name"), QStringLiteral("ПРОБА"));
    RunGuarded([ds] { ds->Post(); });
    const QVariant stored = plain(QStringLiteral("select code_sim from scs_class where name = 'ПРОБА'"));
    if (message.isEmpty()) {
        QCOMPARE(env->messages(), QStringList());
        QCOMPARE(stored.toString(), code);
    } else {
        QCOMPARE(env->messages(), QStringList{message});
        QVERIFY(!stored.isValid());
    }
    saveScreenshot(form.get(), QStringLiteral("avia_classes"));
}

// Calls ValidateNumber() directly. Its first argument picks the band: true fills the RouteTo
// fields, false the RouteFrom fields. A number found in the table is taken as it is, an unknown
// one goes through the chooser, and an empty one clears the band.
void TestAviaWindows::correspondenceTypedNumber()
{
    auto form = open<TFormRouteSootv>();
    TPDListDataset *ds = form->Dataset();
    ds->Append();
    int chooserCalls = 0;
    SetSelectFromNsiHandler([&](const TNsiChoice &, QVariant &value) {
        ++chooserCalls;
        // The answer for a flight number is a list that begins with the id and the number, unlike
        // the single id used for airports and aircraft types.
        value = QVariantList{QVariant::fromValue(TObjectID::fromInt(5002)), QStringLiteral("SU101"), QString()};
        return true;
    });
    form->ValidateNumber(true, QStringLiteral("SU100"));
    // SU100 is in the seed, so the chooser must not have been opened.
    QCOMPARE(chooserCalls, 0);
    QCOMPARE(ds->FieldValue(QStringLiteral("RouteToName")).toString(), QStringLiteral("SU100"));
    // an unknown number opens the chooser
    form->ValidateNumber(false, QStringLiteral("XX999"));
    QCOMPARE(chooserCalls, 1);
    QCOMPARE(ds->FieldValue(QStringLiteral("RouteFromName")).toString(), QStringLiteral("SU101"));
    // This is the info of route 5002 in the seed, so the band describes the chosen route and not
    // the number that was typed.
    QCOMPARE(ds->FieldValue(QStringLiteral("RouteFromInfo")).toString(), QStringLiteral("Франкфурт - Москва"));
    saveScreenshot(form.get(), QStringLiteral("avia_route_sootv"));
    // clearing the number clears the band
    form->ValidateNumber(true, QString());
    QCOMPARE(ds->FieldValue(QStringLiteral("RouteToName")).toString(), QString());
    QCOMPARE(ds->FieldValue(QStringLiteral("RouteToInfo")).toString(), QString());
    QCOMPARE(env->messages(), QStringList());
}

// The caption and the node are checked along with the class name. The caption alone would not do:
// TFormTypeVS and TFormOpzParamsVS share one and differ in their nodes, 7001 and 7037. The chooser
// handlers in the tests compare with these same node numbers, 6029 for airports and 7010 for
// flight numbers.
void TestAviaWindows::windowsRegistered()
{
    const struct
    {
        const char *form, *caption;
        int node;
    } expected[] = {{"TFormAirport", "Аэропорта", 6029},           {"TFormScsClass", "", 6027},
                    {"TFormRegions", "Регионы", 7143},             {"TFormDirectionType", "Тип направления", 7009},
                    {"TFormFlightType", "Типы рейсов", 7008},      {"TFormFlight", "Рейсы", 6031},
                    {"TFormRoute", "№ рейсов", 7010},              {"TFormTypeVS", "Типы ВС", 7001},
                    {"TFormNumBort", "№ бортов", 7002},            {"TFormOpzParamsVS", "Типы ВС", 7037},
                    {"TFormAviaMadedRoutePDO", "Совершенные рейсы ПДО", 6022},
                    {"TFormRouteSootv", "Соответствие рейсов", 7013}};
    for (const auto &e : expected) {
        TFormClass cls = LookupFormClass(QLatin1String(e.form));
        QVERIFY2(cls, e.form);
        QVERIFY2(FormClassDescriptions().contains(QLatin1String(e.form) + QLatin1Char('=') + QString::fromUtf8(e.caption)), e.form);
        QCOMPARE(TFormBase::GetTreeNum(cls), e.node);
        QCOMPARE(TFormBase::GetModuleName(cls), QStringLiteral("avia_.bpl"));
    }
}

// The revision text comes in two forms, depending on the window. The first two classes must give
// the bare version without the dollar signs and the word revision; the last two must keep the
// marker text unchanged.
void TestAviaWindows::revisionWithoutMarkers()
{
    for (TFormClass cls : {&TFormDirectionType::staticMetaObject, &TFormRoute::staticMetaObject}) {
        const QString text = TFormBase::GetRevision(cls);
        QVERIFY2(!text.contains(QLatin1Char('$')) && !text.contains(QStringLiteral("revision:"), Qt::CaseInsensitive),
                 qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("1.0")), qPrintable(text));
    }
    QCOMPARE(TFormBase::GetRevision(&TFormAirport::staticMetaObject), QStringLiteral("$Revision:1.0$"));
    QCOMPARE(TFormBase::GetRevision(&TFormNaprRoute::staticMetaObject), QStringLiteral("$Revision:1.0$"));
}

// The same rules as in correspondenceTypedNumber(), but reached by typing into the grid, so the
// way from the cell editor to the number check is covered as well.
void TestAviaWindows::correspondenceNumberTypedIntoCell()
{
    auto form = open<TFormRouteSootv>();
    TPDListDataset *ds = form->Dataset();
    ds->Append();
    int chooserCalls = 0;
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        // Counted before the node is tested, so a chooser opened for a wrong node shows up in the
        // count too.
        ++chooserCalls;
        if (choice.NodeNum != 7010)
            return false;
        value = QVariantList{QVariant::fromValue(TObjectID::fromInt(5002)), QStringLiteral("SU101"), QString()};
        return true;
    });
    DataGrid *grid = form->DBGrid();
    // Opens the editor of the cell in the current row, replaces its text and closes it. A failed
    // QVERIFY in here ends only the lambda; the comparison after the call then shows the missing
    // value.
    auto typeIntoCell = [&](const char *field, const QString &text) {
        grid->setCurrentSourceRow(ds->CurrentRow(), grid->columnByField(QLatin1String(field)));
        QVERIFY(grid->editCurrentCell());
        QWidget *editor = grid->currentEditor();
        QVERIFY(editor);
        auto *line = qobject_cast<QLineEdit *>(editor);
        // The cell editor may be the line edit itself or a composite widget with one inside.
        if (!line)
            line = editor->findChild<QLineEdit *>();
        QVERIFY(line);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClicks(line, text);
        grid->closeCurrentEditor(true);
    };
    typeIntoCell("RouteToName", QStringLiteral("su100"));
    // QTRY_COMPARE keeps events running until the value arrives or the time is up, so the check
    // may take place after the editor has closed. The typed su100 becomes the spelling of the
    // table, SU100.
    QTRY_COMPARE(ds->FieldValue(QStringLiteral("RouteToName")).toString(), QStringLiteral("SU100"));
    QCOMPARE(chooserCalls, 0);
    // an unknown number opens the chooser
    typeIntoCell("RouteFromName", QStringLiteral("XX999"));
    // The call is awaited first, since the band is filled from its answer.
    QTRY_COMPARE(chooserCalls, 1);
    QCOMPARE(ds->FieldValue(QStringLiteral("RouteFromName")).toString(), QStringLiteral("SU101"));
    // clearing the number clears the band
    typeIntoCell("RouteToName", QString());
    QTRY_COMPARE(ds->FieldValue(QStringLiteral("RouteToInfo")).toString(), QString());
    QCOMPARE(ds->FieldValue(QStringLiteral("RouteToName")).toString(), QString());
    QCOMPARE(env->messages(), QStringList());
}

// Position 0 is the departure, and 1 and up are the landings in order. A direction may be posted
// only if it has a departure and no empty place before its last landing.
void TestAviaWindows::directionGapCheck_data()
{
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<bool>("posted");
    QTest::newRow("1 and 3 without 2") << QList<int>{0, 1, 3} << false;
    QTest::newRow("1 and 2") << QList<int>{0, 1, 2} << true;
    QTest::newRow("no departure") << QList<int>{1} << false;
}

// Fills the listed positions through the chooser and posts. For 0, 1 and 2 the airports are FRA,
// LED and SVO, and the post writes their names into info joined by hyphens, in the order of
// flight.
void TestAviaWindows::directionGapCheck()
{
    QFETCH(QList<int>, positions);
    QFETCH(bool, posted);
    auto form = open<TFormNaprRoute>();
    TPDListDataset *ds = form->Dataset();
    ds->Append();
    ds->SetFieldValue(QStringLiteral("Num"), QStringLiteral("77"));
    // the chooser answers FRA, LED, SVO in turn
    const qint64 airports[] = {6004, 6003, 6001, 6004};
    // Counts the answers given, not the positions: with positions 0, 1 and 3 the third position
    // gets the third airport, SVO.
    int next = 0;
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        if (choice.NodeNum != 6029)
            return false;
        value = QVariant::fromValue(TObjectID::fromInt(airports[next++ % 4]));
        return true;
    });
    for (int p : positions)
        form->ChooseAirport(p);
    // The cell shows the IATA and the Russian code together. If only position 1 was filled, the
    // departure must stay empty.
    QCOMPARE(ds->FieldValue(QStringLiteral("AirportOutName")).toString(),
             positions.first() == 0 ? QStringLiteral("FRA/ФРФ") : QString());
    RunGuarded([ds] { ds->Post(); });
    const QVariant info = plain(QStringLiteral("select info from napr_route where num = '77'"));
    if (posted) {
        QCOMPARE(env->messages(), QStringList());
        QCOMPARE(info.toString(), QStringLiteral("ФРАНКФУРТ-ПУЛКОВО-ШЕРЕМЕТЬЕВО"));
    } else {
        QCOMPARE(env->messages(), QStringList{QStringLiteral("Аэропорта заполнены некоректно.")});
        QVERIFY(!info.isValid());
        // After the refusal the row is still being edited, so the user can fill the gap and post
        // again.
        QVERIFY(form->IsEditing());
    }
    saveScreenshot(form.get(), QStringLiteral("avia_directions_") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));
}

// Direction 1 goes from SVO through LED to FRA. Backspace on the last landing must empty that one
// alone, and since no gap arises the row can then be posted.
void TestAviaWindows::directionBackspaceEmptiesOnePosition()
{
    auto form = open<TFormNaprRoute>();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    TPDListDataset *ds = form->Dataset();
    QVERIFY(form->LocateValue(QStringLiteral("ID"), zelmar::operations::IdValue(TObjectID::fromInt(9001))));
    DataGrid *grid = form->DBGrid();
    // the row number column passes the cursor on
    grid->setCurrentSourceRow(ds->CurrentRow(), grid->visibleColumns().first());
    // Asking for the first visible column must not leave the cursor on the row number column,
    // which has no field; the current column has to be one with a field.
    QVERIFY(!grid->column(grid->currentColumn()).fieldName.isEmpty());
    grid->setCurrentSourceRow(ds->CurrentRow(), grid->columnByField(QStringLiteral("AirportIn2Name")));
    grid->view()->setFocus();
    // The key goes to whichever widget really holds the focus after setFocus(), which need not be
    // the view itself. This is why the window had to become active first.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(ds->FieldValue(QStringLiteral("AirportIn2Name")).toString(), QString());
    QCOMPARE(ds->FieldValue(QStringLiteral("AirportIn1Name")).toString(), QStringLiteral("LED/ПЛК"));
    QCOMPARE(ds->FieldValue(QStringLiteral("AirportOutName")).toString(), QStringLiteral("SVO/ШРМ"));
    RunGuarded([ds] { ds->Post(); });
    QCOMPARE(env->messages(), QStringList());
    // The column must be empty in the database. Both forms are accepted, since plain() may give an
    // invalid value or a null one.
    QVERIFY(!plain(QStringLiteral("select airport_in2_id from napr_route where napr_route_id = 9001")).isValid()
            || plain(QStringLiteral("select airport_in2_id from napr_route where napr_route_id = 9001")).isNull());
    QCOMPARE(plain(QStringLiteral("select airport_in1_id from napr_route where napr_route_id = 9001")).toLongLong(), 6003);
}

// The first row repeats the airports of direction 1. The second shares only the departure: its
// first landing is FRA, where direction 1 has LED.
void TestAviaWindows::directionSameAirportsAsked_data()
{
    QTest::addColumn<QList<qint64>>("airports");
    QTest::addColumn<bool>("asked");
    QTest::newRow("same airports") << QList<qint64>{6001, 6003, 6004} << true;
    QTest::newRow("same departure only") << QList<qint64>{6001, 6004} << false;
}

// Builds a direction under the new number 78. The question must depend on the airports alone, as
// the number differs from the existing one in both data rows.
void TestAviaWindows::directionSameAirportsAsked()
{
    QFETCH(QList<qint64>, airports);
    QFETCH(bool, asked);
    auto form = open<TFormNaprRoute>();
    TPDListDataset *ds = form->Dataset();
    ds->Append();
    ds->SetFieldValue(QStringLiteral("Num"), QStringLiteral("78"));
    int next = 0;
    SetSelectFromNsiHandler([&](const TNsiChoice &, QVariant &value) {
        // Gives one airport per call in the order of the data row. at() does not allow an index
        // past the end, so the chooser may open only once for each position.
        value = QVariant::fromValue(TObjectID::fromInt(airports.at(next++)));
        return true;
    });
    for (int p = 0; p < airports.size(); ++p)
        form->ChooseAirport(p);
    answer = false;
    RunGuarded([ds] { ds->Post(); });
    const QStringList expected = asked ? QStringList{QStringLiteral("Такое направление уже существует. Сохранить?")} : QStringList();
    QCOMPARE(questions, expected);
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(plain(QStringLiteral("select count(*) from napr_route where num = '78'")).toInt(), asked ? 0 : 1);
    // After No the row stays in the dataset unposted, so the same Post() can be repeated with Yes
    // and stores it once.
    if (asked) {
        answer = true;
        RunGuarded([ds] { ds->Post(); });
        QCOMPARE(plain(QStringLiteral("select count(*) from napr_route where num = '78'")).toInt(), 1);
    }
}

// The seed decides the results: 1 is described as ШЕРЕМЕТЬЕВО-ПУЛКОВО-ФРАНКФУРТ and 1A as
// ПУЛКОВО-ФРАНКФУРТ. So пулково-ф occurs in both, also inside the longer text, and case is
// ignored.
void TestAviaWindows::directionListTypes_data()
{
    QTest::addColumn<int>("listType");
    QTest::addColumn<QString>("param");
    QTest::addColumn<QStringList>("numbers");
    QTest::newRow("2 like the description") << 2 << "шереметьево" << QStringList{"1"};
    QTest::newRow("2 like two descriptions") << 2 << "пулково-ф" << QStringList{"1", "1A"};
    QTest::newRow("2 nothing like it") << 2 << "ZZZ" << QStringList();
    // Id 9001 brings direction 1 and also 1A, whose link_id is 9001.
    QTest::newRow("3 by the report row") << 3 << "9001" << QStringList{"1", "1A"};
    // a flight number without directions: all of them
    QTest::newRow("1 by a flight number") << 1 << "5001" << QStringList{"1", "1A"};
}

// Runs as an administrator, as the linked direction 1A would be missing from a user's list.
void TestAviaWindows::directionListTypes()
{
    QFETCH(int, listType);
    QFETCH(QString, param);
    QFETCH(QStringList, numbers);
    auto form = open<TFormNaprRoute>(listType, param);
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(fieldValues(form.get(), QStringLiteral("Num")), numbers);
}

namespace {

// The countries dialog over the direction, shown without a modal loop.
std::unique_ptr<TFormCountryRoute> openCountries(TParamsEdit &params)
{
    // As with the airport dialog, the params are the caller's and must outlive the form. Here it
    // is enough that the window is exposed, since the tests using it send no keys.
    std::unique_ptr<TFormCountryRoute> form(static_cast<TFormCountryRoute *>(
        TFormBaseDB::CreateWithParams(&TFormCountryRoute::staticMetaObject, &params, QStringLiteral("DEF"))));
    form->LoadDetails();
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        qWarning("the dialog was not shown");
    return form;
}

// Selects the row by the country name, which MoveSelected() then works on. It returns false if the
// name is not in this frame, so callers wrap it in QVERIFY to notice a country that is on the
// other side.
bool selectCountry(TFrameCountry *frame, const QString &name)
{
    TPDListDataset *ds = frame->FDataset();
    for (int row = 0; row < ds->RecordCount(); ++row)
        if (ds->Value(row, ds->FieldIndex(QStringLiteral("Name"))).toString() == name) {
            frame->DBGrid()->selectSourceRows({row});
            return true;
        }
    return false;
}

// Goes through Edit() and Post() of the dataset, so it works even when the KM column is hidden. A
// name that is not found changes nothing and is not reported here; the distances checked
// afterwards would show it.
void setDistance(TFrameCountry *frame, const QString &name, double km)
{
    TPDListDataset *ds = frame->FDataset();
    for (int row = 0; row < ds->RecordCount(); ++row)
        if (ds->Value(row, ds->FieldIndex(QStringLiteral("Name"))).toString() == name) {
            ds->SetCurrentRow(row);
            ds->Edit();
            ds->SetFieldValue(QStringLiteral("KM"), km);
            ds->Post();
        }
}

} // namespace

// Moves countries from the reference on the left to the direction on the right, sets distances and
// presses OK. It then opens the dialog a second time to check that the stored rows come back and
// that one can be removed.
void TestAviaWindows::countriesMovedAndWritten()
{
    std::unique_ptr<TpdNaprRoute> direction(static_cast<TpdNaprRoute *>(
        TPDObject::CreateById(&TpdNaprRoute::staticMetaObject, session(), TObjectID::fromInt(9001))));
    TParamsEdit params(direction.get(), TParamsEdit::mdEdit, session(), QVariant::fromValue(direction->GetID()));
    auto dlg = openCountries(params);
    QCOMPARE(dlg->LeftFrame->FDataset()->RecordCount(), 2);
    QCOMPARE(dlg->RightFrame->FDataset()->RecordCount(), 0);
    // Russia first, then the rest
    QVERIFY(selectCountry(dlg->LeftFrame, QStringLiteral("Россия")));
    // true moves from left to right, false moves back. Russia is moved by itself first, so it
    // stands before Germany in the text compared below.
    dlg->MoveSelected(true);
    QCOMPARE(dlg->LeftFrame->FDataset()->RecordCount(), 1);
    dlg->MoveAll(true);
    QCOMPARE(dlg->LeftFrame->FDataset()->RecordCount(), 0);
    QCOMPARE(dlg->RightFrame->FDataset()->RecordCount(), 2);
    setDistance(dlg->RightFrame, QStringLiteral("Россия"), 500);
    setDistance(dlg->RightFrame, QStringLiteral("Германия"), 1200);
    saveScreenshot(dlg.get(), QStringLiteral("avia_country_route"));
    dlg->btnOk()->click();
    QCOMPARE(env->messages(), QStringList());
    // One part for each country, made of the name and its distance and joined by slashes, in the
    // order in which they were moved.
    QCOMPARE(direction->Country(), QStringLiteral("Россия-500/Германия-1200"));
    // the list's post commits
    session()->Commit();
    QCOMPARE(plain(QStringLiteral("select count(*) from country_of_route where napr_route_id = 9001")).toInt(), 2);
    QCOMPARE(plain(QStringLiteral("select km from country_of_route where napr_route_id = 9001 and country_id = 8002")).toDouble(), 1200.0);
    // opened again, the right grid shows the stored rows with their distances
    direction->DropCountryList();
    // The direction has just dropped its country list, so the second dialog cannot simply show the
    // objects left over from the first one.
    TParamsEdit again(direction.get(), TParamsEdit::mdEdit, session(), QVariant::fromValue(direction->GetID()));
    auto second = openCountries(again);
    // Both countries already belong to the direction, so none is left to offer on the left.
    QCOMPARE(second->LeftFrame->FDataset()->RecordCount(), 0);
    QCOMPARE(second->RightFrame->FDataset()->RecordCount(), 2);
    // moving one back and applying leaves one row
    QVERIFY(selectCountry(second->RightFrame, QStringLiteral("Германия")));
    second->MoveSelected(false);
    second->btnOk()->click();
    QCOMPARE(direction->Country(), QStringLiteral("Россия-500"));
    session()->Commit();
    // Besides the text, the row of the removed country must be gone from the table: of the two
    // rows stored before, one remains.
    QCOMPARE(plain(QStringLiteral("select count(*) from country_of_route where napr_route_id = 9001")).toInt(), 1);
}

void TestAviaWindows::countriesDistanceColumn_data()
{
    QTest::addColumn<bool>("anokm");
    QTest::newRow("ANOKM off") << false;
    QTest::newRow("ANOKM on") << true;
}

// The ANOKM constant decides whether distances can be seen on the right; on the left the column
// stays hidden either way. The rest checks that countries can be moved and applied in both cases.
void TestAviaWindows::countriesDistanceColumn()
{
    QFETCH(bool, anokm);
    if (anokm) {
        // Inserted and committed before the dialog opens, because the test looks at the columns
        // right after opening.
        exec(QStringLiteral("insert into constants (id, kod, indication, fvalue) values (99001, 'ANOKM', 0, '1')"));
        session()->Commit();
    }
    std::unique_ptr<TpdNaprRoute> direction(static_cast<TpdNaprRoute *>(
        TPDObject::CreateById(&TpdNaprRoute::staticMetaObject, session(), TObjectID::fromInt(9001))));
    TParamsEdit params(direction.get(), TParamsEdit::mdEdit, session(), QVariant::fromValue(direction->GetID()));
    auto dlg = openCountries(params);
    DataGrid *right = dlg->RightFrame->DBGrid();
    QCOMPARE(right->isColumnVisible(right->columnByField(QStringLiteral("KM"))), anokm);
    DataGrid *left = dlg->LeftFrame->DBGrid();
    QVERIFY(!left->isColumnVisible(left->columnByField(QStringLiteral("KM"))));
    QCOMPARE(dlg->LeftGroup->title(), QStringLiteral("Справочник стран"));
    QCOMPARE(dlg->RightGroup->title(), QStringLiteral("Страны по участку"));
    // a double click moves the row over, and back
    QVERIFY(selectCountry(dlg->LeftFrame, QStringLiteral("Россия")));
    // The signal is emitted directly in place of a mouse double click, with the source row
    // selected just before.
    Q_EMIT dlg->LeftFrame->DBGrid()->rowActivated(dlg->LeftFrame->DBGrid()->selectedSourceRows().value(0), 0);
    QCOMPARE(dlg->RightFrame->FDataset()->RecordCount(), 1);
    QVERIFY(selectCountry(dlg->RightFrame, QStringLiteral("Россия")));
    // The right grid holds a single row at this point, so its index is 0.
    Q_EMIT dlg->RightFrame->DBGrid()->rowActivated(0, 0);
    QCOMPARE(dlg->RightFrame->FDataset()->RecordCount(), 0);
    QCOMPARE(dlg->LeftFrame->FDataset()->RecordCount(), 2);
    // Both countries go over in one step and Germany comes first. In countriesMovedAndWritten()
    // Russia leads because it was moved separately beforehand.
    dlg->MoveAll(true);
    dlg->btnOk()->click();
    // without distances the rows carry 0
    QCOMPARE(direction->Country(), QStringLiteral("Германия-0/Россия-0"));
}

// Provides main() with an application object, which the widgets need. The moc include has to
// follow the class, since its Q_OBJECT declaration is in this source file.
QTEST_MAIN(TestAviaWindows)
#include "tst_avia_windows.moc"
