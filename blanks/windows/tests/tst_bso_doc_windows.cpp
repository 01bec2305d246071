// The old-model blank document windows on a real database, driven through their widgets: the
// incoming and outgoing lists and dialogs, the write-off by numbers, the pack chooser and the
// document kinds list.
#include <blanks/windows/bso_doc_in_forms.h>
#include <blanks/windows/bso_doc_out_forms.h>
#include <blanks/windows/bso_range_forms.h>
#include <blanks/windows/bso_woff_num_forms.h>
#include <blanks/windows/bso_windows.h>

#include <blanks/bso_doc_in.h>
#include <blanks/bso_doc_out.h>
#include <blanks/bso_nsi.h>
#include <blanks/bso_obj.h>

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow.h>
#include <flow/windows/flow_dlg_registry.h>
#include <flow/windows/flow_windows.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/controls/brx_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>

#include <QAction>
#include <QDate>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

// Named, so that its helpers hide those of the other tests built with it.
namespace bso_doc_windows_test {

namespace {

// The constants repeat the literal ids of Rows as numbers, so a change to a key there has to be
// made here and in the checks that spell the id out in their SQL, such as "mol_id = 9831" for
// Ivanov.
constexpr qint64 Airline = 9801, OwnOrg = 9802, OtherOrg = 9803;
constexpr qint64 Desk1 = 9811, Desk2 = 9812;
// These are keys of employes, not of people: 9831 points to the person 9821 and 9832 to 9822.
// Ivanov and Sidorov both sit at Desk1 while Petrov is at Desk2, which lets the tests swap a
// person inside a sub-division or move to another one.
constexpr qint64 Ivanov = 9831, Petrov = 9832, Sidorov = 9833;
constexpr qint64 Byn = 9842, Usd = 9843;
// TypeTkt has the airline code 555 in its row and TypeMco an empty one. A pack of the second type
// therefore stays without a code, which is what the refusal of an incomplete line is tested with.
constexpr qint64 TypeTkt = 9851, TypeMco = 9852;
// The process row whose sequences_id is 9872. Two documents given this process share one
// numerator, which is the condition for the duplicate number check.
constexpr qint64 OutProcess = 9702;

// Executed one by one in this order, so a row comes after the rows it refers to. The pack 9911 is
// the stock that most checks count from: 4212345000 to 4212345099 is 99 + 1 = 100 blanks, and a
// sum of 200 makes 2 per blank. The numerators stand at 41 and 7, so new documents are expected to
// get 42 and 8.
const char *const Rows[] = {
    "INSERT INTO org (org_id, name) VALUES (9801, 'АВИАКОМПАНИЯ 555')",
    "INSERT INTO org (org_id, name) VALUES (9802, 'АГЕНТСТВО')",
    "INSERT INTO org (org_id, name) VALUES (9803, 'СУБАГЕНТ')",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9811, 'Касса 1', 9802)",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9812, 'Касса 2', 9802)",
    "INSERT INTO people (id, name) VALUES (9821, 'Иванов И.И.')",
    "INSERT INTO people (id, name) VALUES (9822, 'Петров П.П.')",
    "INSERT INTO people (id, name) VALUES (9823, 'Сидоров С.С.')",
    "INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (9831, 9821, 9811, 1)",
    "INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (9832, 9822, 9812, 1)",
    "INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (9833, 9823, 9811, 1)",
    "INSERT INTO currency (currency_id, kod, name) VALUES (9842, 'BYN', 'Белорусский рубль')",
    "INSERT INTO currency (currency_id, kod, name) VALUES (9843, 'USD', 'Доллар США')",
    "INSERT INTO currency_kurs (id, dat, currency_id, kurs_type_kod, kurs, kurs_base, koef)"
    " VALUES (9844, '2026-03-01', 9843, 1, 3.25, 3.25, 1)",
    "INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет')",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, count_coupon, kod_avia, org_id)"
    " VALUES (9851, 'TKT/555', 12, 'TKT', 'Билет 555', 1, 4, '555', 9801)",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, count_coupon, kod_avia, org_id)"
    " VALUES (9852, 'MCO/', 13, 'MCO', 'MCO', 1, 1, '', NULL)",
    "INSERT INTO bso_reason_woff (ID, kod, name) VALUES (9861, '1', 'Порча')",
    "INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9871, 'BSO_IN_1', 41, 0)",
    "INSERT INTO sequences (id, name, fvalue, ftype) VALUES (9872, 'BSO_OUT', 7, 0)",
    "UPDATE bso_doc_type SET sequences_id = 9871 WHERE ID > 0",
    "UPDATE bso_doc_type SET sequences_id = 9872 WHERE ID < 0",
    "INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close, is_mark_delete, is_auto)"
    " VALUES (9702, 'TFormOutDetailsPdr', 9872, 'BSOOUT', 'Выбытие БСО', 'TpdBSODocOutPdr', 0, 0, 0, 0)",
    // a closed arrival with a pack of Ivanov at Desk1
    "INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pdr_tgt_id, mol_tgt_id, doc_type_id)"
    " VALUES (9901, 2, 1, '2026-03-01', 9801, 9811, 9831, 1)",
    "INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id, dat_in,"
    " doc_in_id, org_id, pdr_id, mol_id, currency_id, kurs, psum_cur, psum_nde) VALUES (9911, '555', 4212345000,"
    " 4212345099, 100, 9851, '2026-03-01', 9901, '2026-03-01', 9901, 9802, 9811, 9831, 9842, 1, 200, 200)",
};

TObjectID id(qint64 whole) { return TObjectID::fromInt(whole); }
// The day comes first, then the month, and the year is 2026 unless given: day(10, 3) is 10 March
// 2026, the working date of the tests.
TDateTime day(int d, int m, int y = 2026) { return TDateTime::fromDate(QDate(y, m, d)); }

// Stands in for the reference-book choosers: a chooser asks by node number and gets the value
// stored under it without a window opening. Tests set answers before they click a chooser and read
// calls afterwards to see what was asked.
struct TChoices
{
    QList<TNsiChoice> calls;
    QHash<int, QVariant> answers;
    // The handler keeps a pointer to this object, so the object has to stay at its address until
    // the handler is removed. The member choices of the test class meets this: init assigns into
    // it before installing, and cleanup takes the handler away.
    void install()
    {
        SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
            // Recorded before the answer is looked up, so a cancelled choice is counted too.
            // Checks that no chooser opened can therefore compare the size of calls.
            calls << choice;
            // Without an answer the value is left untouched and false reports a cancelled choice.
            if (!answers.contains(choice.NodeNum))
                return false;
            value = answers.value(choice.NodeNum);
            return true;
        });
    }
};

// Builds an answer with the text first and the key second, the order of the key fields "name;id".
// Choosers that ask for "id;name", such as the one for numerators, need the reverse order and get
// their list written out in the test.
QVariant pair(const QString &text, qint64 key)
{
    return QVariantList {text, QVariant::fromValue(id(key))};
}

// The text of the box the step shows, answered with OK (only for a step that shows one: the answer
// waits for a box a while).
QString boxOf(const std::function<void()> &step)
{
    QString text;
    // The answer has to be arranged before the step runs: a modal box holds step() until somebody
    // closes it, so code placed after the call would come too late.
    answerModal([&text](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            // Title and text are joined with a bar, so an expected value reads "Ошибка|..." and
            // checks the kind of box together with its message. If no message box was answered the
            // result stays empty and the comparison fails.
            text = box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(QMessageBox::Ok)->click();
        }
    }, 1500);
    step();
    // Lets pending events run before the text is handed back.
    QTest::qWait(50);
    return text;
}

} // namespace

// Qt Test runs init before and cleanup after each test slot, so a slot starts from a new database
// holding Rows and may change or delete what it likes. Dialogs work in the transaction of
// env->session(), while plain() and count() read committed data; a test commits the session before
// it counts what a dialog stored.
class TestBsoDocWindows : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestBsoDocWindows() : ListFormFixture(QStringLiteral("bso-doc-windows")) {}

private Q_SLOTS:
    // These two names are special to Qt Test and are not run as tests. Cleanup is also called when
    // a check has ended a slot early, so handlers and documents are released on that path as well.
    void init();
    void cleanup();
    void registrations();
    void incomingList();
    void incomingListChangesThroughTheDialogs();
    void incomingDefaults();
    void incomingNumbersAndLines();
    void incomingHeadLockAndSides();
    void incomingCurrencyColumns();
    void incomingSaveChecks();
    void outgoingListAndKinds();
    void outgoingChooserOffersTheSourcesPacks();
    void outgoingSaveChecks();
    void outgoingDeleteKeepsTheOtherLine();
    void chooserIssuesAtOnce();
    void chooserEditRefusals();
    void chooserIssuesALongTypedListWhole();
    void docTypesNumerator();
    void writeOffByNumbers();
    void betweenOrganisations();
    void printSavesFirst();
    void skriptRepairsPackDates();
    void sidesTypedTextAndPersonDefaults();
    void outgoingInfoColourStopsChoosers();
    void outgoingPrintSavesFirst();
    void viewModeSwallowsKeys();
    void docTypesWithoutNumerators();

private:
    // The caller owns the returned form, while its parameters stay in the member params until the
    // next call or cleanup. Modes are those of TParamsEdit, for instance mdInsert for a new
    // document.
    std::unique_ptr<TFormBaseDBGrid> openDialog(TFormClass cls, TPDObject *doc, int mode);
    // The document belongs to keep and lives until cleanup, so the returned pointer must not be
    // deleted. It is new and unsaved, bound to the working session.
    template<typename Doc>
    Doc *newDoc()
    {
        auto *doc = new Doc(env->session());
        keep.emplace_back(doc);
        return doc;
    }
    // A pack line typed into the incoming dialog.
    void typePack(TFormInDetails *dlg, qint64 type, const QString &start, int count);
    // Takes the first value of the query as a number, which also serves to read a single id. The
    // reading goes past the working session's open transaction: in printSavesFirst the same query
    // gives 0 before the commit and 1 after it.
    int count(const QString &sql) { return plain(sql).toInt(); }
    // The issued ranges of the pack as the working session sees them.
    QString rangeOf(qint64 packId);

    // A pack chooser over Ivanov's packs for the document, shown.
    std::unique_ptr<TFormBaseDBGrid> openChooser(TpdBSODoc *doc, TParamsDBGrid &listParams);
    TpdBSODocOut *outDoc(TpdBSODocOut *doc, int num);
    // A stored internal move of the numerator with the number, and a new one of that numerator.
    TpdBSODocOut *newDocAfterTaken(int num);
    // Desk2 and Petrov chosen as the receiving side.
    void chooseReceiver(TFormOutDetails *dlg);
    // The pack chooser answered by issuing the first ten blanks of Ivanov's pack.
    void issueTenOnChoosing();

    // Owns the parameters of the dialog opened last; the form itself receives the bare pointer.
    std::unique_ptr<TParamsEdit> params;
    // Holds pointers rather than objects, so documents keep their addresses when the list grows
    // and the pointers given out by newDoc stay valid.
    std::vector<std::unique_ptr<TPDObject>> keep;
    TChoices choices;
};

// Builds the state a test starts from: registered classes and windows, named queries, the rows,
// the working date, the current person and organisation, and the tree nodes of the reference
// books. A failed environment ends init at once, and Qt Test then skips the test slot.
void TestBsoDocWindows::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    RegisterBsoWindows();
    // The windows read their queries by name, so the texts of the three folders are loaded before
    // a test opens a window.
    SetupNamedSQL();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/flow/sql/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/blanks/sql/"));
    for (const char *row : Rows)
        exec(QString::fromUtf8(row));
    // The rows are committed so that readings outside the session see them and a later Rollback in
    // a test does not take them away.
    env->session()->Commit();
    // The working date supplies the default registration and arrival dates of new documents. It
    // lies nine days after the arrival and the dollar rate of 1 March, so both are in force.
    SetDateWork(env->session(), day(10, 3));
    // With the rouble as national currency a new document gets the rate 1, and the columns with
    // national amounts are hidden until another currency is chosen.
    SetNdeCurrencyID(env->session(), id(Byn));
    // Ivanov and the own organisation become the user's side. New documents take them as defaults:
    // the receiver of an arrival, the surrendering side of an internal move.
    std::unique_ptr<TpdMol> mol(static_cast<TpdMol *>(TPDObject::CreateById(&TpdMol::staticMetaObject, env->session(), id(Ivanov))));
    SetCurrentMol(env->session(), mol.get());
    std::unique_ptr<TpdOrg> org(static_cast<TpdOrg *>(TPDObject::CreateById(&TpdOrg::staticMetaObject, env->session(), id(OwnOrg))));
    SetCurrentOrg(env->session(), org.get());
    env->session()->Commit();
    // The choosers are found through tree nodes with these numbers. As the tests use them, 6001
    // gives organisations, 6002 sub-divisions, 6003 persons, 6024 currencies, 6025 blank types,
    // 6040 numerators and 6043 write-off reasons. docTypesWithoutNumerators deletes 6040 to see
    // what happens when a node is absent.
    for (int num : {6001, 6002, 6003, 6024, 6025, 6040, 6043})
        env->addNode(env->testFolderId(), QStringLiteral("Книга %1").arg(num), num);
    env->reloadTree();
    // Assigning an empty object drops the answers and calls of the previous test while the member
    // keeps its address for the handler installed next.
    choices = TChoices();
    choices.install();
}

// Undoes init from the outside in: handlers first, then parameters and documents, and the
// environment with its session last, because the documents were created on that session.
void TestBsoDocWindows::cleanup()
{
    // The handlers of a finished test may refer to its local variables, so all three are replaced
    // with empty ones before anything else can call them.
    SetSelectFromNsiHandler({});
    SetAskYesNoHandler({});
    SetBsoChoosePacksHandler({});
    params.reset();
    keep.clear();
    dropEnv();
}

// Opens a dialog the way its caller in the program would, but without a modal loop: the form is
// created from the parameters, loaded by hand and shown, and the test goes on driving its widgets.
std::unique_ptr<TFormBaseDBGrid> TestBsoDocWindows::openDialog(TFormClass cls, TPDObject *doc, int mode)
{
    params = std::make_unique<TParamsEdit>(doc, mode, env->session());
    std::unique_ptr<TFormBaseDBGrid> form(
        qobject_cast<TFormBaseDBGrid *>(TFormBaseDB::CreateWithParams(cls, params.get(), QStringLiteral("DEF"))));
    // QVERIFY leaves the function with a plain return, which does not compile in a function that
    // has a result. Wrapped in a lambda it records the failure, and the return leaves the lambda
    // alone.
    [&] { QVERIFY(form); }();
    // The two loading steps keep this order. An error raised in them is caught as text, so the
    // test reports the message instead of breaking off.
    const QString failure = failureText([&] {
        form->LoadDetails();
        form->AfterLoadDetails();
    });
    [&] { QVERIFY2(failure.isEmpty(), qPrintable(failure)); }();
    form->show();
    // Tests that type or move the focus need the dialog to be the active window, since focus
    // changes take effect there.
    form->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(form.get())); }();
    return form;
}

// Goes through the insert action, the type chooser and the dataset, so the dialog's own handling
// of a new line is at work. A type of 0 skips the chooser and leaves the type the new line took
// over from the line before it.
void TestBsoDocWindows::typePack(TFormInDetails *dlg, qint64 type, const QString &start, int count)
{
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    TPDListDataset *lines = dlg->Dataset();
    if (type) {
        // This chooser's answer has the key first and the text second, the reverse of pair().
        choices.answers.insert(6025, QVariantList {QVariant::fromValue(id(type)), QStringLiteral("TKT")});
        dlg->ChooseLineType();
    }
    // The start is given as text but set as a number: "77" arrives as 77, and the dialog pads it
    // to ten digits.
    lines->SetFieldValue(QStringLiteral("StartNum"), start.toDouble());
    lines->SetFieldValue(QStringLiteral("PCount"), count);
    // Posting may raise an error; guarded, it ends as a message that the test can compare through
    // env->messages().
    RunGuarded([&] { lines->Post(); });
}

QString TestBsoDocWindows::rangeOf(qint64 packId)
{
    // The pack is loaded anew for each reading, so the answer cannot come from an older copy held
    // by a dialog. Loaded through the working session, it includes changes that are not committed
    // yet, which plain() would not show.
    std::unique_ptr<TpdBSOObj> pack(
        static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, env->session(), id(packId))));
    return pack->Range();
}

// The classes are looked up by the names under which the tree and the process rows store them.
// Renaming a class or changing its tree number would leave such stored rows without their window.
void TestBsoDocWindows::registrations()
{
    TFormClass list = LookupFormClass(QStringLiteral("TFormBsoDocIn"));
    QVERIFY(list);
    QCOMPARE(TFormBase::GetTreeNum(list), 6033);
    QCOMPARE(TFormBase::GetModuleName(list), QStringLiteral("bso_.bpl"));
    QCOMPARE(TFormBase::GetRevision(list), QStringLiteral("1"));
    for (const char *name : {"TFormInDetailsOrg", "TFormInDetailsPdr", "TFormInDetailsLievePdr", "TFormInDetailsLieveOrg",
                             "TFormInDetailsComOrg", "TFormInDetailsComPdr"}) {
        TFormClass cls = FindFlowDlgForm(QLatin1String(name), true);
        QVERIFY2(cls, name);
        QCOMPARE(TFormBase::GetRevision(cls), QStringLiteral("$Revision:1.0$$Revision:1.0$"));
    }
    // The common base of the six dialogs must not be found as a dialog of its own. In the list of
    // descriptions an entry begins with the class name and an equals sign, and that form is
    // checked next.
    QVERIFY(!FindFlowDlgForm(QStringLiteral("TFormInDetails"), true));
    QVERIFY(FlowDlgFormDescriptions().contains(QStringLiteral("TFormInDetailsOrg=")));
}

// Opens the list without a tree node and checks the period filter, the read-only grid and the
// visible columns.
void TestBsoDocWindows::incomingList()
{
    // A second document dated 1 January 2025. With the period set to March 2026 the list has to
    // leave it out, so a count of 1 shows that the filter is applied.
    exec(QStringLiteral("INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, doc_type_id) VALUES (9902, 1, 2, "
                        "'2025-01-01', 2)"));
    env->session()->Commit();
    SetDateWPeriod(env->session(), day(1, 3), day(31, 3));
    env->session()->Commit();
    TParamsDBGrid listParams;
    listParams.UseTransactions = false;
    std::unique_ptr<TFormBaseDBGrid> form(
        TFormBaseDBGrid::CreateWithParams(&TFormBsoDocIn::staticMetaObject, &listParams, QStringLiteral("DEF")));
    QCOMPARE(form->ListType, TFormBsoDocIn::PeriodListType);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(form->windowTitle(), QStringLiteral("Поступление БСО"));
    // the arrival of March only
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    QCOMPARE(form->Dataset()->FieldValue(QStringLiteral("SrcName")).toString(), QStringLiteral("АВИАКОМПАНИЯ 555"));
    // not editable in place, and changed through the document actions
    DataGrid *grid = form->DBGrid();
    QVERIFY(grid->isReadOnly());
    // The form reports that it can be changed although its grid is read-only; the two settings are
    // separate, and the document actions depend on the form.
    QVERIFY(!form->IsReadOnly());
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("PCount"))).caption, QStringLiteral("Кол-во БСО"));
    // the id once, under its caption; no column without a caption
    QStringList ids, uncaptioned;
    // Collected into lists instead of checked one by one: a doubled id column would show up as two
    // captions, and a column without a caption is reported by its field name.
    for (int column : grid->visibleColumns()) {
        const GridColumn c = grid->column(column);
        if (c.fieldName == QLatin1String("ID"))
            ids << c.caption;
        if (c.caption.trimmed().isEmpty())
            uncaptioned << c.fieldName;
    }
    QCOMPARE(ids, QStringList {QStringLiteral("Идентификатор")});
    QCOMPARE(uncaptioned, QStringList());
    saveScreenshot(form.get(), QStringLiteral("bso_doc_in_list"));
}

// Takes one document through insert, edit and delete by the list's actions. The dialogs are modal
// here, so their part is done in callbacks arranged before the action is triggered.
void TestBsoDocWindows::incomingListChangesThroughTheDialogs()
{
    RegisterFlowStdProcs();
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Поступление БСО"), 6033,
                                 QStringLiteral("TFormBsoDocIn"), QStringLiteral("bso_.bpl"));
    // The process is tied to the node by its id and its number. This link is what lets the list
    // opened on the node insert documents and tell which documents are its own.
    exec(QStringLiteral("INSERT INTO flow_process_in (id, form, sequences_id, kod, name, pd_class, is_loged, not_close,"
                        " is_mark_delete, is_auto, tree_id, tree_num, owner) VALUES (9703, 'TFormInDetailsOrg', 9871,"
                        " 'BSOINORG', 'Поступление от организаций', 'TpdBSODocInOrg', 0, 0, 0, 0, %1, 6033, 'ADMIN')")
             .arg(IDToStr(node->GetID())));
    SetDateWPeriod(env->session(), day(1, 3), day(31, 3));
    env->session()->Commit();
    env->reloadTree();
    TFormBaseDBGrid *list = TFormBaseDBGrid::CreateMDI(&TFormBsoDocIn::staticMetaObject, env->mdiArea(), node);
    QVERIFY(list);
    env->mainWindow()->show();
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(env->mainWindow()));
    QCoreApplication::processEvents();
    // Empty although the arrival 9901 falls into March: that document has no process, and the list
    // opened on a node shows the documents of the node's process. The same class opened without a
    // node in incomingList does show it.
    QCOMPARE(list->RowCount(), 0);
    QVERIFY(list->Action(QStringLiteral("aInsert"))->isEnabled());
    QVERIFY(list->DBGrid()->isReadOnly());
    QStringList asked;
    // Agrees to the deletion and declines everything else. Declining to finish the work keeps the
    // new document open, so the later edit and delete can still act on it.
    SetAskYesNoHandler([&asked](const QString &text, TQuestionKind) {
        asked << text;
        return text == QStringLiteral("Удалить запись?");
    });
    const QString ours = QStringLiteral("select count(*) from bso_doc where flow_process_in_id = 9703");
    // a new document from the airline, kept in work
    QString failure;
    // A failed check must not simply return from here, because the dialog would stay open and
    // trigger() would not come back. Failures are written to a string, the window is closed, and
    // the string is checked after the action.
    answerModal([&](QWidget *modal) {
        auto *dlg = qobject_cast<TFormInDetails *>(modal);
        if (!dlg) {
            failure = QStringLiteral("no incoming dialog");
            modal->close();
            return;
        }
        choices.answers.insert(6001, pair(QStringLiteral("АВИАКОМПАНИЯ 555"), Airline));
        dlg->edpNameIn->click(0);
        QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
        // OK closes the dialog when the save succeeds. If it is still visible the save was
        // refused, so the messages are kept for the report and the dialog is cancelled to end its
        // modal loop.
        if (dlg->isVisible()) {
            failure = QStringLiteral("the dialog stayed open: ") + env->messages().join(QLatin1Char('|'));
            dlg->done(TFormBase::mrCancel);
        }
    });
    list->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(asked, QStringList {QStringLiteral("Завершить работу с документом?")});
    QCOMPARE(count(ours), 1);
    QCOMPARE(plain(QStringLiteral("select o.name from bso_doc d join org o on o.org_id = d.org_id"
                                  " where d.flow_process_in_id = 9703"))
                 .toString(),
             QStringLiteral("АВИАКОМПАНИЯ 555"));
    QCOMPARE(list->RowCount(), 1);
    // The document is still in work, so all four actions have to be open for it.
    for (const char *action : {"aInsert", "aEdit", "aCopy", "aDelete"})
        QVERIFY2(list->Action(QLatin1String(action))->isEnabled(), action);
    saveScreenshot(list, QStringLiteral("bso_doc_in_list_node"));
    // edited: the incoming number typed and saved
    const TObjectID added = TObjectID::fromInt(plain(QStringLiteral("select doc_id from bso_doc where flow_process_in_id = 9703")).toLongLong());
    // The action works on the current row, so the cursor is put on the added document first.
    QVERIFY(list->LocateValue(QStringLiteral("ID"), QVariant::fromValue(added)));
    asked.clear();
    answerModal([&](QWidget *modal) {
        auto *dlg = qobject_cast<TFormInDetails *>(modal);
        if (!dlg) {
            failure = QStringLiteral("no incoming dialog to edit");
            modal->close();
            return;
        }
        // Typed keys and the focus need an active window; without the wait the number could go
        // nowhere and the failure would look like a saving error.
        dlg->activateWindow();
        if (!QTest::qWaitForWindowActive(dlg)) {
            failure = QStringLiteral("the dialog is not active");
            dlg->done(TFormBase::mrCancel);
            return;
        }
        dlg->EdNumIn->setFocus();
        QTest::keyClicks(dlg->EdNumIn, QStringLiteral("77/2"));
        // Tab leaves the edit as a user would, so the typed number is taken over before OK is
        // pressed.
        QTest::keyClick(dlg->EdNumIn, Qt::Key_Tab);
        QTest::mouseClick(dlg->btnOk(), Qt::LeftButton);
        if (dlg->isVisible()) {
            failure = QStringLiteral("the edited dialog stayed open: ") + env->messages().join(QLatin1Char('|'));
            dlg->done(TFormBase::mrCancel);
        }
    });
    list->Action(QStringLiteral("aEdit"))->trigger();
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    QCOMPARE(plain(QStringLiteral("select num_in from bso_doc where flow_process_in_id = 9703")).toString(),
             QStringLiteral("77/2"));
    // deleted through the document operation
    QVERIFY(list->LocateValue(QStringLiteral("ID"), QVariant::fromValue(added)));
    asked.clear();
    // The question goes to the handler set above, which agrees to this text. Both the table and
    // the list must then be empty.
    list->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(asked, QStringList {QStringLiteral("Удалить запись?")});
    QCOMPARE(count(ours), 0);
    QCOMPARE(list->RowCount(), 0);
    QCOMPARE(env->messages(), QStringList());
    list->close();
}

// Checks what a new incoming document of each kind is filled with and which parts of the dialog
// the kind shows.
void TestBsoDocWindows::incomingDefaults()
{
    auto *doc = newDoc<TpdBSODocInOrg>();
    auto form = openDialog(&TFormInDetailsOrg::staticMetaObject, doc, TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormInDetails *>(form.get());
    QVERIFY(dlg->windowTitle().startsWith(QStringLiteral("Поступление от организаций")));
    TpdBSODocIn *working = dlg->Doc();
    QCOMPARE(working->DatIn(), day(10, 3));
    QCOMPARE(working->DatReg(), day(10, 3));
    // The numerator BSO_IN_1 stands at 41, so the next number is 41 + 1 = 42.
    QCOMPARE(working->NumReg(), 42);
    QCOMPARE(working->CurrencyID(), id(Byn));
    QCOMPARE(working->Kurs(), 1.0);
    // An arrival goes to the current user: Ivanov as the person and Desk1, his sub-division in
    // employes.
    QCOMPARE(working->PdrTgtID(), id(Desk1));
    QCOMPARE(working->MolTgtID(), id(Ivanov));
    QCOMPARE(dlg->edDatReg->text(), QStringLiteral("10.03.2026"));
    QCOMPARE(dlg->edNumReg->text(), QStringLiteral("42"));
    QCOMPARE(dlg->edpCurrencyKod->text(), QStringLiteral("BYN"));
    QCOMPARE(dlg->edKurs->text(), QStringLiteral("1"));
    QCOMPARE(dlg->Sides()->edpMolTgtName->text(), QStringLiteral("Иванов И.И."));
    QVERIFY(dlg->btPrint->isVisible());
    QVERIFY(!dlg->Sides()->gbSrc->isVisible());
    DataGrid *grid = dlg->DBGrid();
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("PSumNde"))).caption, QStringLiteral("Сумма в НДE "));
    saveScreenshot(dlg, QStringLiteral("bso_in_details_org"));
    form.reset();
    params.reset();
    // opening balances and capitalisation of organisations: no receiver
    const struct
    {
        TFormClass cls;
        TPDObject *doc;
        const char *caption;
        // Whether documents of the kind have a receiving sub-division and person. Those entered
        // for an organisation have none and must leave both empty.
        bool receiver;
    } kinds[] = {
        {&TFormInDetailsPdr::staticMetaObject, newDoc<TpdBSODocInPdr>(), "Поступление БСО от подразделений", true},
        {&TFormInDetailsLievePdr::staticMetaObject, newDoc<TpdBSODocInLievePdr>(), "Начальные остатки по подразделениям", true},
        {&TFormInDetailsLieveOrg::staticMetaObject, newDoc<TpdBSODocInLieveOrg>(), "Начальные остатки по организациям", false},
        {&TFormInDetailsComOrg::staticMetaObject, newDoc<TpdBSODocInComOrg>(), "Оприходование на организацию", false},
        {&TFormInDetailsComPdr::staticMetaObject, newDoc<TpdBSODocInComPdr>(), "Оприходование на внутреннее подразделение", true},
    };
    for (const auto &k : kinds) {
        auto kindForm = openDialog(k.cls, k.doc, TParamsEdit::mdInsert);
        auto *kind = static_cast<TFormInDetails *>(kindForm.get());
        QVERIFY2(kind->windowTitle().startsWith(QString::fromUtf8(k.caption)), qPrintable(kind->windowTitle()));
        // The expectation is turned round: receiver true demands a filled person, so isNull() has
        // to be false.
        QCOMPARE(kind->Doc()->MolTgtID().isNull(), !k.receiver);
        QCOMPARE(kind->Doc()->PdrTgtID().isNull(), !k.receiver);
        QVERIFY(!kind->btPrint->isVisible());
        // True for the last four kinds and false for the move between sub-divisions. Opening
        // balances and capitalisation are kept in national currency, so the currency box and the
        // currency cost disappear.
        const bool balances = k.cls != &TFormInDetailsPdr::staticMetaObject;
        QCOMPARE(kind->gbCurrency->isVisible(), !balances);
        DataGrid *g = kind->DBGrid();
        QCOMPARE(g->isColumnVisible(g->columnByField(QStringLiteral("PCostCur"))), !balances);
        // The national sum is shown here although a usual document in roubles hides it: with the
        // currency columns gone it is the amount column left to fill.
        if (balances)
            QVERIFY(g->isColumnVisible(g->columnByField(QStringLiteral("PSumNde"))));
        if (!k.receiver)
            QCOMPARE(kind->lbNameIn->text(), QStringLiteral("Организация"));
        saveScreenshot(kind, QString::fromLatin1(k.cls->className()).toLower());
        // The form goes before the parameters it was created with, and both before the next round
        // opens another dialog.
        kindForm.reset();
        params.reset();
    }
}

// Covers the header edits with good and bad input, then the filling of typed pack lines.
void TestBsoDocWindows::incomingNumbersAndLines()
{
    auto *doc = newDoc<TpdBSODocInOrg>();
    auto form = openDialog(&TFormInDetailsOrg::staticMetaObject, doc, TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormInDetails *>(form.get());
    TpdBSODocIn *working = dlg->Doc();
    // the registration number
    dlg->edNumReg->setText(QString());
    // setText does not emit editingFinished, so the signal that makes the dialog take over the
    // text is sent by hand.
    Q_EMIT dlg->edNumReg->editingFinished();
    // An emptied number is accepted and stored as 0, whereas text with a letter is refused.
    QCOMPARE(working->NumReg(), 0);
    dlg->edNumReg->setText(QStringLiteral("15"));
    Q_EMIT dlg->edNumReg->editingFinished();
    dlg->edNumReg->setText(QStringLiteral("12a"));
    Q_EMIT dlg->edNumReg->editingFinished();
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Номер должен состоять только из цифр.")});
    // The refused "12a" leaves the last good number, 15, in the document.
    QCOMPARE(working->NumReg(), 15);
    env->clearMessages();
    // a bad date
    dlg->edDatReg->setText(QStringLiteral("32.13.2026"));
    Q_EMIT dlg->edDatReg->editingFinished();
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Неверная дата")});
    // Day 32 of month 13 is no date: the message appears and the document keeps 10 March.
    QCOMPARE(working->DatReg(), day(10, 3));
    env->clearMessages();
    // no supplier: no line
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    // Lines may be added once the header is complete, and for this kind a supplier is part of it.
    // The refusal comes before a line is created, so the dataset stays empty.
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнена шапка документа!")});
    QCOMPARE(dlg->Dataset()->RecordCount(), 0);
    env->clearMessages();
    choices.answers.insert(6001, pair(QStringLiteral("АВИАКОМПАНИЯ 555"), Airline));
    dlg->edpNameIn->click(0);
    QCOMPARE(choices.calls.last().KeyFields, QStringLiteral("name;id"));
    QCOMPARE(dlg->edpNameIn->text(), QStringLiteral("АВИАКОМПАНИЯ 555"));
    // "77" is padded to ten digits; the next line repeats the type and airline code
    typePack(dlg, TypeTkt, QStringLiteral("77"), 10);
    QCOMPARE(env->messages(), QStringList());
    TpdBSOObj *first = dlg->CurrentPack();
    // The two digits are filled up with eight zeros on the right: 77 becomes 7700000000. The end
    // follows from start and count, 7700000000 + 10 - 1 = 7700000009.
    QCOMPARE(first->StartNum(), 7700000000.0);
    QCOMPARE(first->EndNum(), 7700000009.0);
    // typePack sets no airline code; it comes with the chosen type, whose row has 555.
    QCOMPARE(first->KodAvia(), QStringLiteral("555"));
    QCOMPARE(first->CurrencyID(), id(Byn));
    // A type of 0 means that no chooser is used, so the type and the code checked below can come
    // from the previous line alone.
    typePack(dlg, 0, QStringLiteral("7800000000"), 5);
    TpdBSOObj *second = dlg->CurrentPack();
    QVERIFY(second != first);
    QCOMPARE(second->BSOTypeID(), id(TypeTkt));
    QCOMPARE(second->KodAvia(), QStringLiteral("555"));
    // The footer adds up the counts of both lines, 10 + 5 = 15.
    QCOMPARE(dlg->DBGrid()->footerValue(dlg->DBGrid()->columnByField(QStringLiteral("PCount"))).toInt(), 15);
    saveScreenshot(dlg, QStringLiteral("bso_in_details_lines"));
}

// Follows the two sides of a move: a person belongs to the chosen sub-division, one person cannot
// stand on both sides, and the header is frozen while the document has packs.
void TestBsoDocWindows::incomingHeadLockAndSides()
{
    auto *doc = newDoc<TpdBSODocInPdr>();
    auto form = openDialog(&TFormInDetailsPdr::staticMetaObject, doc, TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormInDetails *>(form.get());
    TpdBSODocIn *working = dlg->Doc();
    TBsoSides *sides = dlg->Sides();
    // the surrendering side: Desk1, then its person; the receiver's person is refused there
    choices.answers.insert(6002, pair(QStringLiteral("Касса 1"), Desk1));
    sides->edpPdrSrcName->click(0);
    QCOMPARE(working->PdrSrcID(), id(Desk1));
    choices.answers.insert(6003, pair(QStringLiteral("Иванов И.И."), Ivanov));
    sides->edpMolSrcName->click(0);
    QCOMPARE(choices.calls.last().NodeNum, 6003);
    // The chooser is limited to the people of the side's sub-division. The condition begins with a
    // space, and the comparison is exact.
    QCOMPARE(choices.calls.last().Condition, QStringLiteral(" pdr_id = ") + IDToStr(id(Desk1)));
    // Ivanov is already the receiver by default, so choosing him as the surrendering person is
    // refused and that side stays empty.
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Мол сдатчик и Мол получатель\n\rсовпадать не могут!")});
    QVERIFY(working->MolSrcID().isNull());
    env->clearMessages();
    // with the receiver's person cleared, the same person is accepted
    sides->edpMolTgtName->lineEdit()->setFocus();
    // Delete in the edit clears the choice itself and not just the text; the document's person
    // becomes null.
    QTest::keyClick(sides->edpMolTgtName->lineEdit(), Qt::Key_Delete);
    QVERIFY(working->MolTgtID().isNull());
    QCOMPARE(sides->edpMolTgtName->text(), QString());
    sides->edpMolSrcName->click(0);
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(working->MolSrcID(), id(Ivanov));
    choices.answers.insert(6003, pair(QStringLiteral("Сидоров С.С."), Sidorov));
    sides->edpMolTgtName->click(0);
    QCOMPARE(working->MolTgtID(), id(Sidorov));
    // a new sub-division clears the side's person
    choices.answers.insert(6002, pair(QStringLiteral("Касса 2"), Desk2));
    sides->edpPdrTgtName->click(0);
    QCOMPARE(working->PdrTgtID(), id(Desk2));
    // Sidorov works at Desk1. Had he been kept after the change to Desk2, the side would name a
    // person of another sub-division.
    QVERIFY(working->MolTgtID().isNull());
    choices.answers.insert(6003, pair(QStringLiteral("Петров П.П."), Petrov));
    sides->edpMolTgtName->click(0);
    QCOMPARE(working->MolTgtID(), id(Petrov));
    // the first pack locks the head: no chooser reacts
    typePack(dlg, TypeTkt, QStringLiteral("5000000000"), 10);
    QCOMPARE(env->messages(), QStringList());
    QVERIFY(dlg->HeadReadOnly());
    // The number of calls is kept to show that the clicks on the locked header open no chooser at
    // all, which is stricter than checking that the values stay the same.
    const int calls = choices.calls.size();
    sides->edpPdrTgtName->click(0);
    sides->edpMolSrcName->click(0);
    QCOMPARE(choices.calls.size(), calls);
    QCOMPARE(working->PdrTgtID(), id(Desk2));
    // deleting it unlocks the head
    SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
    dlg->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(dlg->Dataset()->RecordCount(), 0);
    QVERIFY(!dlg->HeadReadOnly());
    sides->edpPdrTgtName->click(0);
    // One more call than before: after the deletion the chooser reacts again.
    QCOMPARE(choices.calls.size(), calls + 1);
    saveScreenshot(dlg, QStringLiteral("bso_in_details_pdr"));
}

// National amounts are shown when the document is in another currency and hidden when both would
// be the same. The test goes from roubles to dollars and back.
void TestBsoDocWindows::incomingCurrencyColumns()
{
    auto *doc = newDoc<TpdBSODocInOrg>();
    auto form = openDialog(&TFormInDetailsOrg::staticMetaObject, doc, TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormInDetails *>(form.get());
    DataGrid *grid = dlg->DBGrid();
    const auto visible = [grid](const char *field) { return grid->isColumnVisible(grid->columnByField(QLatin1String(field))); };
    for (const char *field : {"PSumNde", "PSumNdsNde", "PSumWithNdsNde", "PCostNde"})
        QVERIFY2(!visible(field), field);
    // a typed foreign code takes its rate of the registration date
    dlg->edpCurrencyKod->setText(QStringLiteral("USD"));
    Q_EMIT dlg->edpCurrencyKod->lineEdit()->editingFinished();
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(dlg->Doc()->CurrencyID(), id(Usd));
    QCOMPARE(dlg->edKurs->text(), QStringLiteral("3.25"));
    // The rate comes from the single dollar row, dated 1 March, and holds for the registration
    // date of 10 March. No later rate exists in the rows.
    QCOMPARE(dlg->Doc()->Kurs(), 3.25);
    for (const char *field : {"PSumNde", "PSumNdsNde", "PSumWithNdsNde", "PCostNde"})
        QVERIFY2(visible(field), field);
    saveScreenshot(dlg, QStringLiteral("bso_in_details_usd"));
    // back to the national one by the chooser
    choices.answers.insert(6024, QVariantList {QStringLiteral("BYN"), QVariant::fromValue(id(Byn))});
    // This chooser returns the code first and the key second, and it must bring back the rate 1
    // together with the currency.
    dlg->edpCurrencyKod->click(0);
    QCOMPARE(choices.calls.last().KeyFields, QStringLiteral("kod; id"));
    QCOMPARE(dlg->Doc()->CurrencyID(), id(Byn));
    QCOMPARE(dlg->edKurs->text(), QStringLiteral("1"));
    for (const char *field : {"PSumNde", "PSumNdsNde", "PSumWithNdsNde", "PCostNde"})
        QVERIFY2(!visible(field), field);
}

// Runs through the reasons for which an incoming document is refused on saving, and ends with one
// that is stored. After a refusal nothing may remain in the tables or in the ids of the objects.
void TestBsoDocWindows::incomingSaveChecks()
{
    // Opens a fresh dialog with the supplier already chosen, so a refusal has the cause under
    // test. The dialog belongs to the form passed in: the next call replaces it, and the pointer
    // returned before is then no longer valid.
    const auto opened = [this](std::unique_ptr<TFormBaseDBGrid> &form) {
        auto *doc = newDoc<TpdBSODocInOrg>();
        params.reset();
        form = openDialog(&TFormInDetailsOrg::staticMetaObject, doc, TParamsEdit::mdInsert);
        auto *dlg = static_cast<TFormInDetails *>(form.get());
        choices.answers.insert(6001, pair(QStringLiteral("АВИАКОМПАНИЯ 555"), Airline));
        dlg->edpNameIn->click(0);
        return dlg;
    };
    // Counts the packs other than the one from Rows; 0 means that the refused save left nothing.
    const QString stored = QStringLiteral("select count(*) from bso_obj where obj_id <> 9911");
    std::unique_ptr<TFormBaseDBGrid> form;
    // the second pack overlaps the stock
    TFormInDetails *dlg = opened(form);
    typePack(dlg, TypeTkt, QStringLiteral("4212346000"), 10);
    typePack(dlg, TypeTkt, QStringLiteral("4212345050"), 100);
    // Overlapping numbers can be typed without a message; they are compared with the stock when
    // the document is saved.
    QCOMPARE(env->messages(), QStringList());
    // The second pack runs from 4212345050 to 4212345050 + 100 - 1 = 4212345149 and meets the
    // stock in the numbers up to 4212345099. The first pack, 4212346000 to 4212346009, is free, so
    // the message has to name the second.
    QCOMPARE(boxOf([&] { QVERIFY(!dlg->ApplyChanges()); }),
             QStringLiteral("Ошибка|Номера бланков в пачке  \"555   4212345050-4212345149\" пересекаются с существующими в базе."));
    // The document must not keep an id from the refused save, otherwise a second try would treat
    // it as already stored.
    QVERIFY(!dlg->Doc()->HasID());
    // Committed on purpose: anything the refused save had left in the transaction would now become
    // visible to the count.
    env->session()->Commit();
    QCOMPARE(count(stored), 0);
    // two packs of the document overlap
    dlg = opened(form);
    typePack(dlg, TypeTkt, QStringLiteral("4212347000"), 100);
    typePack(dlg, TypeTkt, QStringLiteral("4212347050"), 100);
    // The packs 4212347000-4212347099 and 4212347050-4212347149 share fifty numbers. Neither is in
    // the stock, so the overlap is found between the document's own lines, with the same message.
    QCOMPARE(boxOf([&] { QVERIFY(!dlg->ApplyChanges()); }),
             QStringLiteral("Ошибка|Номера бланков в пачке  \"555   4212347050-4212347149\" пересекаются с существующими в базе."));
    // the registration date before the closing date
    dlg = opened(form);
    typePack(dlg, TypeTkt, QStringLiteral("4212348000"), 10);
    // The closing date of 15 March lies after the registration date of 10 March. An empty date
    // removes the closing again, so the next cases are not refused for this reason.
    SetDateClose(env->session(), day(15, 3));
    QCOMPARE(boxOf([&] { QVERIFY(!dlg->ApplyChanges()); }),
             QStringLiteral("Ошибка|Дата регистрации в документе меньше даты закрытия операций в базе!"));
    SetDateClose(env->session(), TDateTime());
    // a pack without an airline code: nothing stored, the dialog can try again
    dlg = opened(form);
    typePack(dlg, TypeTkt, QStringLiteral("4212349000"), 10);
    typePack(dlg, TypeMco, QStringLiteral("4212350000"), 10);
    // The MCO type has an empty airline code, which leaves the second line incomplete.
    QCOMPARE(boxOf([&] { QVERIFY(!dlg->ApplyChanges()); }), QStringLiteral("Ошибка|Не заполнены линии документа"));
    QVERIFY(!dlg->Doc()->HasID());
    // The first line is complete by itself. It too must be without an id after the refusal, so
    // that the next save inserts it.
    QVERIFY(!dlg->Doc()->GetVisibleObjects()->Items(0)->HasID());
    env->session()->Commit();
    QCOMPARE(count(stored), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from bso_doc where doc_id <> 9901")), 0);
    // the header check
    dlg = opened(form);
    dlg->edpNameIn->lineEdit()->setFocus();
    QTest::keyClick(dlg->edpNameIn->lineEdit(), Qt::Key_Delete);
    QCOMPARE(boxOf([&] { QVERIFY(!dlg->ApplyChanges()); }), QStringLiteral("Ошибка|Не заполнена шапка документа!"));
    // a sound document: packs bound to it and the receiver
    dlg = opened(form);
    typePack(dlg, TypeTkt, QStringLiteral("4212351000"), 10);
    QVERIFY(dlg->ApplyChanges());
    env->session()->Commit();
    const TObjectID docId = dlg->Doc()->GetID();
    QVERIFY(!docId.isNull());
    // The pack has to name the document both as its creator and as its arrival; both markers %1
    // are replaced by the one arg call. Person 9831 and organisation 9802 are the receiver filled
    // in by default.
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where doc_create_id = %1 and doc_in_id = %1 and mol_id = 9831 "
                                  "and org_id = 9802 and start_num = 4212351000")
                       .arg(IDToStr(docId))),
             1);
}

// Fills the document as a move from Ivanov at Desk1 to Petrov at Desk2 on 10 March, then saves and
// commits it. It therefore has an id, which packs need to be issued to it.
TpdBSODocOut *TestBsoDocWindows::outDoc(TpdBSODocOut *doc, int num)
{
    doc->SetNumReg(num);
    doc->SetDatReg(day(10, 3));
    doc->SetPdrSrcID(id(Desk1));
    doc->SetMolSrcID(id(Ivanov));
    doc->SetPdrTgtID(id(Desk2));
    doc->SetMolTgtID(id(Petrov));
    doc->Save();
    env->session()->Commit();
    return doc;
}

// outDoc has already saved the first document, so the process is set afterwards and saved again.
// The second document gets the same process but neither a number nor a save; the dialog under test
// does that.
TpdBSODocOut *TestBsoDocWindows::newDocAfterTaken(int num)
{
    TpdBSODocOut *taken = outDoc(newDoc<TpdBSODocOutPdr>(), num);
    taken->SetFlowProcessInID(id(OutProcess));
    taken->Save();
    env->session()->Commit();
    auto *doc = newDoc<TpdBSODocOutPdr>();
    doc->SetFlowProcessInID(id(OutProcess));
    return doc;
}

// The sub-division goes first, because choosing one clears the person of its side.
void TestBsoDocWindows::chooseReceiver(TFormOutDetails *dlg)
{
    choices.answers.insert(6002, pair(QStringLiteral("Касса 2"), Desk2));
    dlg->Sides()->edpPdrTgtName->click(0);
    choices.answers.insert(6003, pair(QStringLiteral("Петров П.П."), Petrov));
    dlg->Sides()->edpMolTgtName->click(0);
}

// Replaces the pack chooser window. The pack is loaded afresh at the call and its first ten
// blanks, 4212345000 to 4212345009, are issued to the document; true tells the dialog that
// something was chosen. The source offered by the dialog is not looked at.
void TestBsoDocWindows::issueTenOnChoosing()
{
    SetBsoChoosePacksHandler([this](TpdBSODoc *d, const TBsoPackSource *, const QVariant &) {
        std::unique_ptr<TpdBSOObj> pack(
            static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, env->session(), id(9911))));
        pack->IssueCount(d, 10, id(OwnOrg));
        return true;
    });
}

// Document and source are set before the window is shown, so they are in place when its list is
// read. The list parameters belong to the caller and have to outlive the call.
std::unique_ptr<TFormBaseDBGrid> TestBsoDocWindows::openChooser(TpdBSODoc *doc, TParamsDBGrid &listParams)
{
    std::unique_ptr<TFormBaseDBGrid> form(
        TFormBaseDBGrid::CreateWithParams(&TFormBsoRange::staticMetaObject, &listParams, QStringLiteral("DEF")));
    auto *chooser = static_cast<TFormBsoRange *>(form.get());
    chooser->SetDocument(doc);
    // Packs of Ivanov at Desk1 as of 10 March; byOrg keeps its default, so the choice goes by
    // sub-division and person.
    TBsoPackSource source;
    source.pdrId = id(Desk1);
    source.molId = id(Ivanov);
    source.date = day(10, 3);
    chooser->SetSource(source);
    form->show();
    [&] { QVERIFY(QTest::qWaitForWindowExposed(form.get())); }();
    return form;
}

// Checks the registration of the outgoing dialogs, their list, and the default side and visible
// parts of each kind.
void TestBsoDocWindows::outgoingListAndKinds()
{
    for (const char *name : {"TFormOutDetailsPdr", "TFormOutDetailsOrg", "TFormOutDetailsWOffPdr", "TFormOutDetailsWOffOrg",
                             "TFormOutDetailsPdrOrg"})
        QVERIFY2(FindFlowDlgForm(QLatin1String(name), true), name);
    TFormClass list = LookupFormClass(QStringLiteral("TFormBsoDocOut"));
    QCOMPARE(TFormBase::GetTreeNum(list), 10002);
    outDoc(newDoc<TpdBSODocOutPdr>(), 3);
    TParamsDBGrid listParams;
    listParams.UseTransactions = false;
    std::unique_ptr<TFormBaseDBGrid> form(TFormBaseDBGrid::CreateWithParams(list, &listParams, QStringLiteral("DEF")));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(env->messages(), QStringList());
    // The saved move is the single row: the arrival 9901 is an incoming document and does not
    // belong here.
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    QVERIFY(form->MenuItem(QStringLiteral("pmSkript")) || form->findChild<QAction *>(QStringLiteral("pmSkript")));
    saveScreenshot(form.get(), QStringLiteral("bso_doc_out_list"));
    form.reset();
    // a new internal move: the user surrenders; a move out of an organisation: the user receives
    auto move = openDialog(&TFormOutDetailsPdr::staticMetaObject, newDoc<TpdBSODocOutPdr>(), TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormOutDetails *>(move.get());
    QVERIFY(dlg->windowTitle().startsWith(QStringLiteral("Внутреннее перемещение БСО")));
    QCOMPARE(dlg->Doc()->PdrSrcID(), id(Desk1));
    QCOMPARE(dlg->Doc()->MolSrcID(), id(Ivanov));
    QVERIFY(dlg->Doc()->MolTgtID().isNull());
    // The numerator BSO_OUT stands at 7, so 8 is offered. The move saved above was numbered 3 by
    // hand.
    QCOMPARE(dlg->Doc()->NumReg(), 8);
    QCOMPARE(dlg->edDatReg->text(), QStringLiteral("10.03.2026"));
    QVERIFY(dlg->btPrint->isVisible());
    saveScreenshot(dlg, QStringLiteral("bso_out_details_pdr"));
    move.reset();
    params.reset();
    auto fromOrg = openDialog(&TFormOutDetailsPdrOrg::staticMetaObject, newDoc<TpdBSODocOutPdrOrg>(), TParamsEdit::mdInsert);
    dlg = static_cast<TFormOutDetails *>(fromOrg.get());
    // For a move out of an organisation the user stands on the receiving side, and the
    // surrendering person stays empty because the source is an organisation.
    QCOMPARE(dlg->Doc()->MolTgtID(), id(Ivanov));
    QVERIFY(dlg->Doc()->MolSrcID().isNull());
    QCOMPARE(dlg->lbOrgSrc->text(), QStringLiteral("Сдатчик Организация"));
    QVERIFY(dlg->edpOrgSrc->isVisible());
    saveScreenshot(dlg, QStringLiteral("bso_out_details_pdr_org"));
    fromOrg.reset();
    params.reset();
    const struct
    {
        TFormClass cls;
        TPDObject *doc;
        const char *caption;
        // Whether the kind asks for a write-off reason; the two write-offs do, the move to an
        // organisation does not.
        bool reason;
    } kinds[] = {
        {&TFormOutDetailsOrg::staticMetaObject, newDoc<TpdBSODocOutOrg>(), "Перемещение БСО на организацию", false},
        {&TFormOutDetailsWOffPdr::staticMetaObject, newDoc<TpdBSODocOutWOffPdr>(), "Списание БСО с подразделения", true},
        {&TFormOutDetailsWOffOrg::staticMetaObject, newDoc<TpdBSODocOutWOffOrg>(), "Списание БСО с организации", true},
    };
    for (const auto &k : kinds) {
        auto kindForm = openDialog(k.cls, k.doc, TParamsEdit::mdInsert);
        auto *kind = static_cast<TFormOutDetails *>(kindForm.get());
        QVERIFY2(kind->windowTitle().startsWith(QString::fromUtf8(k.caption)), qPrintable(kind->windowTitle()));
        QCOMPARE(kind->edpReason->isVisible(), k.reason);
        saveScreenshot(kind, QString::fromLatin1(k.cls->className()).toLower());
        kindForm.reset();
        params.reset();
    }
}

// Compares the packs found for the dialog's source with the stock, first for a new document and
// again after the document has split a pack.
void TestBsoDocWindows::outgoingChooserOffersTheSourcesPacks()
{
    // a pack of a document still in work and one that arrives after the registration date
    exec(QStringLiteral("INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, doc_type_id) VALUES (9902, 1, 2, '2026-03-01', 1)"));
    // Like 9911 this pack is Ivanov's at Desk1, so what keeps it out is the status 1 of its
    // arrival; the arrival of 9911 has status 2.
    exec(QStringLiteral("INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id,"
                        " dat_in, doc_in_id, pdr_id, mol_id) VALUES (9912, '555', 4212346000, 4212346009, 10, 9851,"
                        " '2026-03-01', 9902, '2026-03-01', 9902, 9811, 9831)"));
    // Its arrival document is closed, but the pack comes in on 11 March, a day after the
    // registration date.
    exec(QStringLiteral("INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id,"
                        " dat_in, doc_in_id, pdr_id, mol_id) VALUES (9913, '555', 4212347000, 4212347009, 10, 9851,"
                        " '2026-03-11', 9901, '2026-03-11', 9901, 9811, 9831)"));
    env->session()->Commit();
    auto form = openDialog(&TFormOutDetailsPdr::staticMetaObject, newDoc<TpdBSODocOutPdr>(), TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormOutDetails *>(form.get());
    // no receiver yet
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнена шапка документа!")});
    env->clearMessages();
    choices.answers.insert(6002, pair(QStringLiteral("Касса 2"), Desk2));
    dlg->Sides()->edpPdrTgtName->click(0);
    choices.answers.insert(6003, pair(QStringLiteral("Петров П.П."), Petrov));
    dlg->Sides()->edpMolTgtName->click(0);
    QList<QList<TObjectID>> offered;
    // Builds the list from the source the dialog passes and notes the ids. The first call also
    // issues ten numbers; later calls merely record, so the second list shows the stock as the
    // first issue left it.
    SetBsoChoosePacksHandler([&](TpdBSODoc *doc, const TBsoPackSource *source, const QVariant &) {
        [&] { QVERIFY(source && !source->byOrg); }();
        std::unique_ptr<TpdBSOObjList> packs(TpdBSOObjList::CreateForIssue(env->session(), false, TObjectID(), source->pdrId,
                                                                           source->molId, doc->GetID(), source->date));
        QList<TObjectID> ids;
        for (int i = 0; i < packs->Count(); ++i)
            ids << packs->Items(i)->GetID();
        offered << ids;
        if (offered.size() == 1)
            packs->Items(0)->IssueRanges(doc, QStringLiteral("4212345010-4212345019"), id(OwnOrg));
        return true;
    });
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(offered.size(), 1);
    QCOMPARE(offered.at(0), QList<TObjectID> {id(9911)});
    QCOMPARE(dlg->Dataset()->RecordCount(), 1);
    QCOMPARE(dlg->Dataset()->FieldValue(QStringLiteral("StartNum")).toDouble(), 4212345010.0);
    // One line is enough to lock the header: the packs were picked for this source, and another
    // source would no longer match them.
    QVERIFY(dlg->HeadReadOnly());
    // the parent this document split is offered again; its pieces are not
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(offered.size(), 2);
    QCOMPARE(offered.at(1), QList<TObjectID> {id(9911)});
    saveScreenshot(dlg, QStringLiteral("bso_out_details_lines"));
    // cancelling the new document leaves the stock as it was
    form.reset();
    params.reset();
    // The pieces were written in the session's open transaction. Rolling it back removes them and
    // restores the parent pack, which the two counts confirm.
    env->session()->Rollback();
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where parent_id = 9911")), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where obj_id = 9911 and doc_out_id is null")), 1);
}

// The refusals of the outgoing dialogs: an incomplete header, a number already taken, and a date
// before the closing date.
void TestBsoDocWindows::outgoingSaveChecks()
{
    // a write-off from an organisation keeps the source organisation
    auto form = openDialog(&TFormOutDetailsWOffOrg::staticMetaObject, newDoc<TpdBSODocOutWOffOrg>(), TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormOutDetails *>(form.get());
    QVERIFY(!dlg->ApplyChanges());
    // Refusals of this dialog are read from env->messages(), whereas the incoming dialog's save
    // shows a box that boxOf has to answer.
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнена шапка документа!")});
    env->clearMessages();
    choices.answers.insert(6001, pair(QStringLiteral("СУБАГЕНТ"), OtherOrg));
    dlg->edpOrgSrc->click(0);
    QCOMPARE(dlg->SourceOrgID(), id(OtherOrg));
    choices.answers.insert(6043, pair(QStringLiteral("Порча"), 9861));
    dlg->edpReason->click(0);
    QCOMPARE(dlg->edpReason->text(), QStringLiteral("Порча"));
    QVERIFY(dlg->ApplyChanges());
    QCOMPARE(env->messages(), QStringList());
    env->session()->Commit();
    // The organisation the blanks are written off from is stored in org_id, together with the
    // chosen reason.
    QCOMPARE(count(QStringLiteral("select count(*) from bso_doc where org_id = 9803 and doc_type_id = -4 and reason_woff_id = 9861")), 1);
    form.reset();
    params.reset();
    // a number taken in the same numerator
    form = openDialog(&TFormOutDetailsPdr::staticMetaObject, newDocAfterTaken(20), TParamsEdit::mdInsert);
    dlg = static_cast<TFormOutDetails *>(form.get());
    dlg->edNumReg->setText(QStringLiteral("20"));
    Q_EMIT dlg->edNumReg->editingFinished();
    // The receiver is still missing as well, yet the one message is about the number: it is
    // checked ahead of the header.
    QVERIFY(!dlg->ApplyChanges());
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Документ с таким номером уже существует!")});
    env->clearMessages();
    // the closing date
    dlg->edNumReg->setText(QStringLiteral("21"));
    Q_EMIT dlg->edNumReg->editingFinished();
    // The receiver is now chosen and the number is free, so the closing date is the remaining
    // cause for a refusal.
    chooseReceiver(dlg);
    SetDateClose(env->session(), day(15, 3));
    QVERIFY(!dlg->ApplyChanges());
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Дата регистрации в документе меньше даты закрытия операций в базе!")});
    SetDateClose(env->session(), TDateTime());
}

// Deleting one line of two has to reissue the parent pack with the other range. The second half
// refuses a deletion when the piece has already gone on to another document.
void TestBsoDocWindows::outgoingDeleteKeepsTheOtherLine()
{
    TpdBSODocOut *doc = outDoc(newDoc<TpdBSODocOutPdr>(), 30);
    std::unique_ptr<TpdBSOObj> pack(static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, env->session(), id(9911))));
    pack->IssueRanges(doc, QStringLiteral("4212345010-4212345019"), id(OwnOrg));
    // The first issue has changed the stored pack, so it is loaded again. The second call passes
    // the complete list of the document's ranges, the earlier one included; it is not an addition
    // to what was issued before.
    pack.reset(static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, env->session(), id(9911))));
    pack->IssueRanges(doc, QStringLiteral("4212345010-4212345019,4212345050-4212345059"), id(OwnOrg));
    env->session()->Commit();
    auto form = openDialog(&TFormOutDetailsPdr::staticMetaObject, doc, TParamsEdit::mdEdit);
    auto *dlg = static_cast<TFormOutDetails *>(form.get());
    TPDListDataset *lines = dlg->Dataset();
    QCOMPARE(lines->RecordCount(), 2);
    QVERIFY(lines->Locate(QStringLiteral("StartNum"), 4212345010.0));
    // Agrees to the question about a line and to no other, so an unexpected question would leave
    // the line in place and fail the count.
    SetAskYesNoHandler([](const QString &text, TQuestionKind) { return text == QStringLiteral("Удалить строку?"); });
    dlg->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(lines->RecordCount(), 1);
    QCOMPARE(lines->FieldValue(QStringLiteral("StartNum")).toDouble(), 4212345050.0);
    // The change is in the lines, but the document has to count as modified too.
    QVERIFY(dlg->Doc()->GetModified());
    // the others see the committed issue until the dialog's transaction commits
    QCOMPARE(plain(QStringLiteral("select range from bso_obj where obj_id = 9911")).toString(),
             QStringLiteral("4212345010-4212345019,4212345050-4212345059"));
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select range from bso_obj where obj_id = 9911")).toString(),
             QStringLiteral("4212345050-4212345059"));
    // a child moved on by another document: refused, nothing changes
    exec(QStringLiteral("INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, doc_type_id) VALUES (9903, 2, 9, '2026-03-10', -1)"));
    // Plays the part of a later document: the piece gets an outgoing document of its own, which is
    // what counts as movement.
    exec(QStringLiteral("update bso_obj set doc_out_id = 9903, range = '4212345050' where parent_id = 9911 and start_num = 4212345050"));
    env->session()->Commit();
    form.reset();
    params.reset();
    // The document still holds the lists read before the SQL update. Dropping them makes the
    // reopened dialog read the changed piece.
    doc->DropObjectLists();
    form = openDialog(&TFormOutDetailsPdr::staticMetaObject, doc, TParamsEdit::mdEdit);
    dlg = static_cast<TFormOutDetails *>(form.get());
    dlg->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(env->messages(), QStringList {QStringLiteral("По бланкам 4212345050-4212345059 существует движение!")});
    QCOMPARE(dlg->Dataset()->RecordCount(), 1);
    env->session()->Commit();
    // With 4212345050-4212345059 issued, the pack is cut into 4212345000-4212345049, the issued
    // ten, and 4212345060-4212345099. Still three pieces means that the refused deletion changed
    // nothing.
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where parent_id = 9911")), 3);
}

// Setting a count or a range in the chooser issues the blanks right away, with no Post in between.
// The last part opens the overlap list with nothing to show.
void TestBsoDocWindows::chooserIssuesAtOnce()
{
    TpdBSODocOut *doc = outDoc(newDoc<TpdBSODocOutPdr>(), 40);
    TParamsDBGrid listParams;
    auto form = openChooser(doc, listParams);
    auto *chooser = static_cast<TFormBsoRange *>(form.get());
    QCOMPARE(chooser->windowTitle(), QStringLiteral("Выбор пачек"));
    TPDListDataset *ds = chooser->Dataset();
    QCOMPARE(ds->RecordCount(), 1);
    DataGrid *grid = chooser->DBGrid();
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("KodAvia"))).caption, QStringLiteral("Код а\\к"));
    // a count of 0 changes nothing
    ds->Edit();
    ds->SetFieldValue(QStringLiteral("ChouseCount"), 0);
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where parent_id = 9911")), 0);
    // a range outside the pack is refused by the issuing
    ds->SetFieldValue(QStringLiteral("Range"), QStringLiteral("4212346000-4212346005"));
    QCOMPARE(env->messages().size(), 1);
    // The numbers lie beyond the pack's end at 4212345099. The issuing reports this once, and the
    // pack's Range stays empty.
    QCOMPARE(chooser->CurrentPack()->Range(), QString());
    env->clearMessages();
    // a count issues the first blanks
    ds->SetFieldValue(QStringLiteral("ChouseCount"), 5);
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(chooser->CurrentPack()->DocOutID(), doc->GetID());
    // A count takes the blanks from the start of the pack: five of them are 4212345000 to
    // 4212345004.
    QCOMPARE(chooser->CurrentPack()->Range(), QStringLiteral("4212345000-4212345004"));
    saveScreenshot(chooser, QStringLiteral("bso_range"));
    // Ends the edit state before the form is destroyed.
    ds->Cancel();
    form.reset();
    // the overlap list: empty closes at once
    SetBsoChoosePacksHandler({});
    TParamsDBGrid overlap;
    overlap.ListType = TFormBsoRange::OverlapListType;
    // The four values are airline code, first number, last number and the document's id, the same
    // list the write-off by numbers hands to the chooser. No pack holds the numbers 1 to 2, so the
    // list is empty.
    overlap.ListParam = QVariantList {QStringLiteral("555"), 1.0, 2.0, QVariant::fromValue(doc->GetID())};
    std::unique_ptr<TFormBaseDBGrid> empty(
        TFormBaseDBGrid::CreateWithParams(&TFormBsoRange::staticMetaObject, &overlap, QStringLiteral("DEF")));
    empty->ListType = TFormBsoRange::OverlapListType;
    // exec() has to come back by itself with a cancel. No answer is arranged here, so a window
    // that stayed open would hang the test.
    QCOMPARE(empty->exec(), int(TFormBase::mrCancel));
}

// Two reasons why a pack cannot be taken into editing: another connection has locked it, or its
// pieces have moved on. In both cases the dataset must stay in browse state.
void TestBsoDocWindows::chooserEditRefusals()
{
    TpdBSODocOut *doc = outDoc(newDoc<TpdBSODocOutPdr>(), 50);
    // the other attachment holds the pack
    QVERIFY(second());
    std::unique_ptr<TpdBSOObj> held(static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, second(), id(9911))));
    // 0 reports that the lock was obtained. The second connection keeps it in its open
    // transaction, and the Rollback further down releases it.
    QCOMPARE(held->Lock(), 0);
    TParamsDBGrid listParams;
    auto form = openChooser(doc, listParams);
    auto *chooser = static_cast<TFormBsoRange *>(form.get());
    QCOMPARE(boxOf([&] { chooser->Action(QStringLiteral("aEdit"))->trigger(); }),
             QStringLiteral("Предупреждение|Запись заблокирована другим пользователем"));
    QCOMPARE(chooser->Dataset()->State(), TPDListDataset::dsBrowse);
    second()->Rollback();
    form.reset();
    // a pack with movement
    std::unique_ptr<TpdBSOObj> pack(static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, env->session(), id(9911))));
    pack->IssueRanges(doc, QStringLiteral("4212345010-4212345019"), id(OwnOrg));
    // The issued piece is given an outgoing document by SQL, so the parent now has movement behind
    // it and may not be split differently.
    exec(QStringLiteral("update bso_obj set doc_out_id = 9901 where parent_id = 9911 and start_num = 4212345010"));
    env->session()->Commit();
    form = openChooser(doc, listParams);
    chooser = static_cast<TFormBsoRange *>(form.get());
    QVERIFY(chooser->Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(id(9911))));
    chooser->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(env->messages(), QStringList {QStringLiteral("По линии существует движение.")});
    QCOMPARE(chooser->Dataset()->State(), TPDListDataset::dsBrowse);
}

// A typed list longer than the stored Range must still be issued in full. The text goes through
// the cell editor key by key, so a length limit in the editor would show up too.
void TestBsoDocWindows::chooserIssuesALongTypedListWhole()
{
    TpdBSODocOut *doc = outDoc(newDoc<TpdBSODocOutPdr>(), 45);
    // every other number of the pack, 50 of them, a space after eight of the commas: 557 characters
    QString typed;
    QStringList numbers;
    for (int i = 0; i < 50; ++i) {
        numbers << QString::number(4212345000LL + 2 * i);
        typed += (i == 0 ? QString() : i <= 8 ? QStringLiteral(", ") : QStringLiteral(",")) + numbers.last();
    }
    // Fifty numbers of ten digits, 49 commas and 8 spaces: 500 + 49 + 8 = 557, far beyond the 249
    // characters that are stored.
    QCOMPARE(typed.size(), 557);
    TParamsDBGrid listParams;
    auto form = openChooser(doc, listParams);
    auto *chooser = static_cast<TFormBsoRange *>(form.get());
    QVERIFY(chooser->Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(id(9911))));
    chooser->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(chooser->Dataset()->State(), TPDListDataset::dsEdit);
    // typed into the cell "Выбрать диапазон" and entered
    DataGrid *grid = chooser->DBGrid();
    const int column = grid->columnByField(QStringLiteral("Range"));
    QCOMPARE(grid->column(column).caption, QStringLiteral("Выбрать диапазон"));
    // The editor opens on the current cell, so the row and the Range column are selected first.
    grid->setCurrentSourceRow(chooser->Dataset()->CurrentRow(), column);
    GridView *view = grid->view();
    view->setFocus();
    view->edit(view->currentIndex());
    // Qt item views create their cell editor as a child of the viewport, which is where it can be
    // found once edit() has opened it.
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QTest::keyClicks(editor, typed);
    // Return closes the editor and passes the text on, which starts the issuing.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(env->messages(), QStringList());
    saveScreenshot(chooser, QStringLiteral("bso_range_long_list"));
    env->session()->Commit();
    // each of the 50 numbers went to the document, each of the 50 between stayed with Ivanov
    const QString docId = IDToStr(doc->GetID());
    // The pack starts at an even number and every second one was typed, so the issued numbers are
    // the even ones. They arrive with this document at Petrov, the receiver set by outDoc.
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where parent_id = 9911 and pcount = 1"
                                  " and doc_in_id = %1 and mol_id = 9832 and mod(cast(start_num as bigint), 2) = 0")
                       .arg(docId)),
             50);
    // The odd numbers between them keep the original arrival 9901 and Ivanov as their holder.
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where parent_id = 9911 and pcount = 1"
                                  " and doc_in_id = 9901 and mol_id = 9831 and mod(cast(start_num as bigint), 2) = 1")),
             50);
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where parent_id = 9911")), 100);
    // the stored Range keeps the first 249 characters of the issued ranges
    QCOMPARE(plain(QStringLiteral("select range from bso_obj where obj_id = 9911")).toString(),
             numbers.join(QLatin1Char(',')).left(249));
    QCOMPARE(plain(QStringLiteral("select doc_out_id from bso_obj where obj_id = 9911")).toString(), docId);
}

// Chooses a numerator for one document kind in the list of kinds and checks that it reaches the
// table.
void TestBsoDocWindows::docTypesNumerator()
{
    TFormClass cls = LookupFormClass(QStringLiteral("TFormBsoDocType"));
    QVERIFY(cls);
    QCOMPARE(TFormBase::GetTreeNum(cls), 6041);
    QCOMPARE(TFormBase::GetRevision(cls), QStringLiteral("1.0"));
    TParamsDBGrid listParams;
    std::unique_ptr<TFormBaseDBGrid> form(TFormBaseDBGrid::CreateWithParams(cls, &listParams, QStringLiteral("DEF")));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(QLatin1Char('|'))));
    auto *kinds = static_cast<TFormBsoDocType *>(form.get());
    TPDListDataset *ds = kinds->Dataset();
    QVERIFY(ds->RecordCount() >= 14);
    // The write-off by numbers. Its numerator was 9872 after init, so 9871 below shows a real
    // change.
    QVERIFY(ds->Locate(QStringLiteral("ID"), QVariant::fromValue(id(-7))));
    choices.answers.insert(6040, QVariantList {QVariant::fromValue(id(9871)), QStringLiteral("BSO_IN_1")});
    kinds->ChooseSequence();
    QCOMPARE(choices.calls.last().KeyFields, QStringLiteral("id;name"));
    QCOMPARE(ds->FieldValue(QStringLiteral("SequencesName")).toString(), QStringLiteral("BSO_IN_1"));
    // The test does not post the row itself: ChooseSequence has already written the choice to the
    // session, and the commit makes it visible to the count.
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select sequences_id from bso_doc_type where id = -7")), 9871);
    saveScreenshot(form.get(), QStringLiteral("bso_doc_type"));
}

// Goes through the outcomes of a typed line: refused as empty, issued from the pack holding it,
// added to an earlier issue, already written off, and found in no pack.
void TestBsoDocWindows::writeOffByNumbers()
{
    QVERIFY(FindFlowDlgForm(QStringLiteral("TFormOutWoffByNumDetails"), true));
    auto form = openDialog(&TFormOutWoffByNumDetails::staticMetaObject, newDoc<TpdBSODocOutWOffByNum>(), TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormOutWoffByNumDetails *>(form.get());
    QVERIFY(dlg->windowTitle().startsWith(QStringLiteral("Списание БСО по номерам")));
    QCOMPARE(dlg->edDatReg->text(), QStringLiteral("10.03.2026"));
    TPDListDataset *lines = dlg->Dataset();
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    // Here the missing part of the header is the reason; once it is chosen, lines are accepted.
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнена шапка документа!")});
    env->clearMessages();
    choices.answers.insert(6043, pair(QStringLiteral("Порча"), 9861));
    dlg->edpReason->click(0);
    // Types one line as the clerk would and posts it guarded, so a refusal becomes a message. The
    // short wait lets queued work of the dialog finish before the list is checked.
    const auto typeLine = [&](const QString &kod, double start, double end) {
        dlg->Action(QStringLiteral("aInsert"))->trigger();
        lines->SetFieldValue(QStringLiteral("KodAvia"), kod);
        lines->SetFieldValue(QStringLiteral("StartNum"), start);
        lines->SetFieldValue(QStringLiteral("EndNum"), end);
        RunGuarded([&] { lines->Post(); });
        QTest::qWait(20);
    };
    const auto parentRange = [this] { return rangeOf(9911); };
    // a line without numbers
    typeLine(QStringLiteral("555"), 0, 0);
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не заполнена линия документа!")});
    env->clearMessages();
    // The refused line is still being edited; it has to be cancelled before the next insert.
    lines->Cancel();
    // one number, from the root pack holding it
    typeLine(QStringLiteral("555"), 4212345010.0, 4212345010.0);
    QCOMPARE(env->messages(), QStringList());
    // A single number is written without a dash. The count of 1 below means that the typed line
    // has given way to the issued piece and not been added to it.
    QCOMPARE(parentRange(), QStringLiteral("4212345010"));
    QCOMPARE(lines->RecordCount(), 1);
    QCOMPARE(lines->State(), TPDListDataset::dsBrowse);
    QCOMPARE(lines->FieldValue(QStringLiteral("StartNum")).toDouble(), 4212345010.0);
    // a second line from the remainder adds to the ranges
    typeLine(QStringLiteral("555"), 4212345050.0, 4212345059.0);
    QCOMPARE(env->messages(), QStringList());
    // The numbers lie in the remainder 4212345011-4212345099 left by the first line. The remainder
    // is not split on its own; its parent 9911 is issued again with the old range and the new one,
    // so both appear in its Range.
    QCOMPARE(parentRange(), QStringLiteral("4212345010,4212345050-4212345059"));
    QCOMPARE(lines->RecordCount(), 2);
    // numbers already written off: nothing changes
    typeLine(QStringLiteral("555"), 4212345052.0, 4212345053.0);
    QCOMPARE(env->messages(), QStringList());
    // 4212345052 and 4212345053 are inside the range issued just before, so neither the parent nor
    // the number of lines changes.
    QCOMPARE(parentRange(), QStringLiteral("4212345010,4212345050-4212345059"));
    QCOMPARE(lines->RecordCount(), 2);
    saveScreenshot(dlg, QStringLiteral("bso_woff_by_num"));
    // numbers in no pack: the overlap chooser for this document
    TpdBSODoc *chooserDoc = nullptr;
    QVariant chooserParam;
    // No source is passed in this case; the chooser gets the typed code and numbers instead and is
    // to list what overlaps them. Returning false means that nothing was picked, and the line is
    // refused with the message below.
    SetBsoChoosePacksHandler([&](TpdBSODoc *doc, const TBsoPackSource *source, const QVariant &param) {
        chooserDoc = doc;
        chooserParam = param;
        [&] { QVERIFY(!source); }();
        return false;
    });
    typeLine(QStringLiteral("555"), 4299999000.0, 4299999001.0);
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не найдена пачка для данной линии документа!")});
    QCOMPARE(chooserDoc, static_cast<TpdBSODoc *>(dlg->Doc()));
    const QVariantList param = chooserParam.toList();
    QCOMPARE(param.size(), 4);
    QCOMPARE(param.at(0).toString(), QStringLiteral("555"));
    QCOMPARE(param.at(1).toDouble(), 4299999000.0);
    QCOMPARE(param.at(2).toDouble(), 4299999001.0);
    // The document has an id before it is saved through the dialog, because the earlier lines were
    // already issued to it.
    QCOMPARE(VariantToObjectID(param.at(3)), dlg->Doc()->GetID());
    env->clearMessages();
    lines->Cancel();
    // saved: the written-off pieces belong to no organisation's stock but the own one's
    QVERIFY(dlg->ApplyChanges());
    QCOMPARE(env->messages(), QStringList());
    env->session()->Commit();
    // Two pieces belong to the document: the single number 4212345010 and the ten from 4212345050.
    // The repeated numbers added none.
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where parent_id = 9911 and doc_in_id = %1")
                       .arg(IDToStr(dlg->Doc()->GetID()))),
             2);
    QCOMPARE(count(QStringLiteral("select count(*) from bso_doc where doc_type_id = -7 and reason_woff_id = 9861")), 1);
}

// Moves blanks from one organisation to another, with no sub-division or person on either side.
void TestBsoDocWindows::betweenOrganisations()
{
    QVERIFY(FindFlowDlgForm(QStringLiteral("TFormOutDetailsDop"), true));
    auto *doc = newDoc<TpdBSODocOut>();
    doc->SetNumReg(60);
    doc->SetDatReg(day(10, 3));
    // OrgID is the organisation giving the blanks and OrgDopID the one receiving them, as the two
    // labels show. Both are set beforehand, so the header is complete when the dialog opens.
    doc->SetOrgID(id(OwnOrg));
    doc->SetOrgDopID(id(OtherOrg));
    auto form = openDialog(&TFormOutDetailsDop::staticMetaObject, doc, TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormOutDetailsDop *>(form.get());
    QVERIFY(dlg->windowTitle().startsWith(QStringLiteral("Перемещение БСО между организациями")));
    QCOMPARE(dlg->OutOrg->text(), QStringLiteral("АГЕНТСТВО"));
    QCOMPARE(dlg->InOrg->text(), QStringLiteral("СУБАГЕНТ"));
    QVERIFY(!dlg->HeadReadOnly());
    TBsoPackSource asked;
    SetBsoChoosePacksHandler([&](TpdBSODoc *d, const TBsoPackSource *source, const QVariant &) {
        // Copied, because the checks on it run after the handler has returned.
        asked = *source;
        std::unique_ptr<TpdBSOObjList> packs(TpdBSOObjList::CreateForIssue(env->session(), true, source->orgId, TObjectID(),
                                                                           TObjectID(), d->GetID(), source->date));
        [&] { QCOMPARE(packs->Count(), 1); }();
        packs->Items(0)->IssueCount(d, 10, id(OwnOrg));
        return true;
    });
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(env->messages(), QStringList());
    QVERIFY(asked.byOrg);
    QCOMPARE(asked.orgId, id(OwnOrg));
    QCOMPARE(dlg->Dataset()->RecordCount(), 1);
    // the piece keeps the pack's unit cost
    QCOMPARE(dlg->Dataset()->FieldValue(QStringLiteral("PSumNde")).toDouble(), 20.0);
    QCOMPARE(dlg->Dataset()->FieldValue(QStringLiteral("PCostNde")).toDouble(), 2.0);
    QVERIFY(dlg->HeadReadOnly());
    saveScreenshot(dlg, QStringLiteral("bso_out_details_dop"));
    QVERIFY(dlg->ApplyChanges());
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from bso_doc where doc_type_id = -8 and num_reg = 60")), 1);
    // The issued piece now belongs to the receiving organisation, 9803.
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where parent_id = 9911 and org_id = 9803")), 1);
}

// Printing an unsaved document has to store it first, since the invoice is made from a stored
// document.
void TestBsoDocWindows::printSavesFirst()
{
    auto form = openDialog(&TFormInDetailsOrg::staticMetaObject, newDoc<TpdBSODocInOrg>(), TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormInDetails *>(form.get());
    choices.answers.insert(6001, pair(QStringLiteral("АВИАКОМПАНИЯ 555"), Airline));
    dlg->edpNameIn->click(0);
    typePack(dlg, TypeTkt, QStringLiteral("4212360000"), 10);
    QString shown;
    answerModal([&shown](QWidget *w) {
        // Notes the class of the window that opens, so a message box with an error cannot pass for
        // the invoice.
        shown = QString::fromLatin1(w->metaObject()->className());
        if (auto *box = qobject_cast<QMessageBox *>(w))
            box->button(QMessageBox::Ok)->click();
        else
            w->close();
    });
    dlg->btPrint->click();
    QTest::qWait(50);
    // the document was saved before its invoice opened
    QVERIFY(dlg->Doc()->HasID());
    QCOMPARE(shown, QStringLiteral("TFormRepInvoice"));
    // Printing saves but does not commit: the pack stays invisible outside the session until the
    // commit that follows.
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where start_num = 4212360000")), 0);
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where start_num = 4212360000")), 1);
}

// The pack is said to have gone out on 5 March, while the piece cut from it is dated 3 March. The
// menu action has to bring the pack's dates into line with the piece.
void TestBsoDocWindows::skriptRepairsPackDates()
{
    exec(QStringLiteral("update bso_obj set dat_out = '2026-03-05', range = '4212345000-4212345009', doc_out_id = 9901 where obj_id = 9911"));
    exec(QStringLiteral("INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create, doc_create_id,"
                        " dat_in, doc_in_id, parent_id) VALUES (9914, '555', 4212345000, 4212345009, 10, 9851,"
                        " '2026-03-03', 9901, '2026-03-03', 9901, 9911)"));
    env->session()->Commit();
    TParamsDBGrid listParams;
    std::unique_ptr<TFormBaseDBGrid> form(
        TFormBaseDBGrid::CreateWithParams(&TFormBsoDocOut::staticMetaObject, &listParams, QStringLiteral("DEF")));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->findChild<QAction *>(QStringLiteral("pmSkript"))->trigger();
    QCOMPARE(env->messages(), QStringList());
    // Read with no commit in the test, so the action has committed its own changes. Both the
    // outgoing date, 5 March before, and the creation date, 1 March before, become 3 March.
    QCOMPARE(plain(QStringLiteral("select cast(dat_out as date) from bso_obj where obj_id = 9911")).toDate(), QDate(2026, 3, 3));
    QCOMPARE(plain(QStringLiteral("select cast(dat_create as date) from bso_obj where obj_id = 9911")).toDate(), QDate(2026, 3, 3));
}

// Separates typing from choosing. A typed name does not change the document, while an emptied edit
// clears the choice: at once for a sub-division, on leaving the edit for a person or the supplier.
void TestBsoDocWindows::sidesTypedTextAndPersonDefaults()
{
    auto form = openDialog(&TFormInDetailsOrg::staticMetaObject, newDoc<TpdBSODocInOrg>(), TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormInDetails *>(form.get());
    TpdBSODocIn *working = dlg->Doc();
    TBsoSides *sides = dlg->Sides();
    QLineEdit *pdr = sides->edpPdrTgtName->lineEdit();
    QLineEdit *mol = sides->edpMolTgtName->lineEdit();
    // the person chooser: the side's sub-division's people, and that sub-division for a person added there
    choices.answers.insert(6003, pair(QStringLiteral("Сидоров С.С."), Sidorov));
    sides->edpMolTgtName->click(0);
    const TNsiChoice asked = choices.calls.last();
    QCOMPARE(asked.NodeNum, 6003);
    QCOMPARE(asked.KeyFields, QStringLiteral("name;id"));
    QCOMPARE(asked.Condition, QStringLiteral(" pdr_id = ") + IDToStr(id(Desk1)));
    // Two field names joined by a semicolon, with a list of two values in the same order: the key
    // of the sub-division, then its name. A person added in the chooser starts out in that
    // sub-division.
    QCOMPARE(asked.DefaultField, QStringLiteral("PdrID;PdrName"));
    QCOMPARE(asked.DefaultValue.toList().size(), 2);
    QCOMPARE(VariantToObjectID(asked.DefaultValue.toList().at(0)), id(Desk1));
    QCOMPARE(asked.DefaultValue.toList().at(1).toString(), QStringLiteral("Касса 1"));
    QCOMPARE(working->MolTgtID(), id(Sidorov));
    // a typed name is no choice: leaving the edit shows the chosen person again
    mol->setFocus();
    mol->selectAll();
    QTest::keyClicks(mol, QStringLiteral("Nobody"));
    QCOMPARE(mol->text(), QStringLiteral("Nobody"));
    QCOMPARE(working->MolTgtID(), id(Sidorov));
    // Moving the focus away is what restores the chosen name; until then the typed text stays
    // visible while the document keeps Sidorov.
    pdr->setFocus();
    QCOMPARE(mol->text(), QStringLiteral("Сидоров С.С."));
    QCOMPARE(working->MolTgtID(), id(Sidorov));
    // emptying the sub-division's text clears it and the side's person at once
    pdr->selectAll();
    QTest::keyClick(pdr, Qt::Key_Backspace);
    QVERIFY(working->PdrTgtID().isNull());
    // The person goes together with the sub-division he belongs to, without waiting for the edit
    // to be left.
    QVERIFY(working->MolTgtID().isNull());
    QCOMPARE(mol->text(), QString());
    QVERIFY(!dlg->Validate());
    // a person's emptied text clears the person as the edit is left
    choices.answers.insert(6002, pair(QStringLiteral("Касса 1"), Desk1));
    // The sub-division is chosen again before the person, since the one clears the other.
    sides->edpPdrTgtName->click(0);
    sides->edpMolTgtName->click(0);
    QCOMPARE(working->MolTgtID(), id(Sidorov));
    mol->setFocus();
    mol->selectAll();
    QTest::keyClick(mol, Qt::Key_Backspace);
    // Still set although the text is empty: the person is cleared when the focus leaves, as the
    // check after setFocus shows.
    QCOMPARE(working->MolTgtID(), id(Sidorov));
    pdr->setFocus();
    QVERIFY(working->MolTgtID().isNull());
    QCOMPARE(pdr->text(), QStringLiteral("Касса 1"));
    // the supplier's text counts for the header check: a typed one gives way to the chosen supplier
    QLineEdit *supplier = dlg->edpNameIn->lineEdit();
    choices.answers.insert(6001, pair(QStringLiteral("АВИАКОМПАНИЯ 555"), Airline));
    dlg->edpNameIn->click(0);
    supplier->setFocus();
    supplier->selectAll();
    QTest::keyClicks(supplier, QStringLiteral("Nobody"));
    pdr->setFocus();
    QCOMPARE(supplier->text(), QStringLiteral("АВИАКОМПАНИЯ 555"));
    // The typed text has changed neither the supplier nor, after the focus has moved, what the
    // edit shows.
    QCOMPARE(working->OrgID(), id(Airline));
    supplier->setFocus();
    supplier->selectAll();
    QTest::keyClick(supplier, Qt::Key_Backspace);
    pdr->setFocus();
    QVERIFY(working->OrgID().isNull());
    QCOMPARE(supplier->text(), QString());
    QCOMPARE(env->messages(), QStringList());
    saveScreenshot(dlg, QStringLiteral("bso_in_details_typed_sides"));
    // the dialog goes with the focus in an edit
    supplier->setFocus();
}

// Opens the same documents for viewing and for editing. In view mode the choosers and the Delete
// key must have no effect, although without lines the header counts as unlocked.
void TestBsoDocWindows::outgoingInfoColourStopsChoosers()
{
    // saved documents without lines: the head is not locked, but in view mode its edits are in the info colour
    auto *toOrg = newDoc<TpdBSODocOutOrg>();
    outDoc(toOrg, 70);
    // outDoc fills both sides and saves; the organisation is added afterwards and needs the second
    // save.
    toOrg->SetOrgID(id(OtherOrg));
    toOrg->Save();
    auto *woff = newDoc<TpdBSODocOutWOffOrg>();
    outDoc(woff, 71);
    woff->SetOrgID(id(OtherOrg));
    woff->SetReasonWOffID(id(9861));
    woff->Save();
    env->session()->Commit();
    // The answers differ from the stored organisation and person, so a chooser that did react
    // would be seen in the document's values as well as in the number of calls.
    choices.answers.insert(6001, pair(QStringLiteral("АГЕНТСТВО"), OwnOrg));
    choices.answers.insert(6003, pair(QStringLiteral("Сидоров С.С."), Sidorov));
    choices.answers.insert(6043, pair(QStringLiteral("Порча"), 9861));
    // Viewing comes first, while the documents still hold the stored values; the editing round
    // chooses others.
    for (const int mode : {int(TParamsEdit::mdView), int(TParamsEdit::mdEdit)}) {
        const bool view = mode == TParamsEdit::mdView;
        auto form = openDialog(&TFormOutDetailsOrg::staticMetaObject, toOrg, mode);
        auto *dlg = static_cast<TFormOutDetails *>(form.get());
        QVERIFY(!dlg->HeadReadOnly());
        QCOMPARE(BsoInfoColoured(dlg->edpOrg), view);
        // Emptied for each dialog, so the expected number is 0 or 2 and not a running total.
        choices.calls.clear();
        dlg->edpOrg->click(0);
        dlg->Sides()->edpMolSrcName->click(0);
        QCOMPARE(choices.calls.size(), view ? 0 : 2);
        QCOMPARE(dlg->Doc()->OrgID(), view ? id(OtherOrg) : id(OwnOrg));
        QCOMPARE(dlg->Doc()->MolSrcID(), view ? id(Ivanov) : id(Sidorov));
        // nor does Delete clear them
        dlg->edpOrg->lineEdit()->setFocus();
        QTest::keyClick(dlg->edpOrg->lineEdit(), Qt::Key_Delete);
        dlg->Sides()->edpMolSrcName->lineEdit()->setFocus();
        QTest::keyClick(dlg->Sides()->edpMolSrcName->lineEdit(), Qt::Key_Delete);
        QCOMPARE(dlg->Doc()->OrgID().isNull(), !view);
        QCOMPARE(dlg->Doc()->MolSrcID().isNull(), !view);
        if (view) {
            saveScreenshot(dlg, QStringLiteral("bso_out_details_org_view"));
        } else {
            // a line locks the head and its deletion unlocks it: the sides take typing again, the
            // organisation is still only chosen
            dlg->edpOrg->click(0);
            // Delete has just emptied the organisation and the person. Both are needed again, or
            // the insert below would be refused for its header.
            dlg->Sides()->edpMolSrcName->click(0);
            issueTenOnChoosing();
            dlg->Action(QStringLiteral("aInsert"))->trigger();
            QVERIFY(dlg->HeadReadOnly());
            SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
            dlg->Action(QStringLiteral("aDelete"))->trigger();
            QCOMPARE(dlg->Dataset()->RecordCount(), 0);
            QVERIFY(!dlg->HeadReadOnly());
            QVERIFY(!dlg->Sides()->edpPdrSrcName->lineEdit()->isReadOnly());
            QVERIFY(dlg->edpOrg->lineEdit()->isReadOnly());
            QVERIFY(!BsoInfoColoured(dlg->edpOrg));
        }
        form.reset();
        params.reset();
        auto wform = openDialog(&TFormOutDetailsWOffOrg::staticMetaObject, woff, mode);
        auto *wdlg = static_cast<TFormOutDetails *>(wform.get());
        choices.calls.clear();
        wdlg->edpOrgSrc->click(0);
        wdlg->edpReason->click(0);
        QCOMPARE(choices.calls.size(), view ? 0 : 2);
        QCOMPARE(wdlg->SourceOrgID(), view ? id(OtherOrg) : id(OwnOrg));
        wdlg->edpReason->lineEdit()->setFocus();
        QTest::keyClick(wdlg->edpReason->lineEdit(), Qt::Key_Delete);
        QCOMPARE(wdlg->Doc()->ReasonWOffID().isNull(), !view);
        wform.reset();
        params.reset();
    }
    // The clicks in view mode were ignored silently, without a message.
    QCOMPARE(env->messages(), QStringList());
}

// Presses print twice on the same document: with a taken number, which must stop before the
// invoice, and then with a free one.
void TestBsoDocWindows::outgoingPrintSavesFirst()
{
    // a number another document of the numerator has: refused, no invoice
    auto form = openDialog(&TFormOutDetailsPdr::staticMetaObject, newDocAfterTaken(80), TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormOutDetails *>(form.get());
    chooseReceiver(dlg);
    issueTenOnChoosing();
    dlg->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(dlg->Dataset()->RecordCount(), 1);
    saveScreenshot(dlg, QStringLiteral("bso_out_details_print"));
    dlg->edNumReg->setText(QStringLiteral("80"));
    Q_EMIT dlg->edNumReg->editingFinished();
    QString shown;
    // Clears the last result and arranges a new answer before each press, because an answer waits
    // for a limited time and the first press is expected to open nothing.
    const auto answer = [&shown] {
        shown.clear();
        answerModal([&shown](QWidget *w) {
            shown = QString::fromLatin1(w->metaObject()->className());
            if (auto *box = qobject_cast<QMessageBox *>(w))
                box->button(QMessageBox::Ok)->click();
            else
                w->close();
        }, 1500);
    };
    answer();
    dlg->btPrint->click();
    QTest::qWait(50);
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Документ с таким номером уже существует!")});
    // No window opened at all, so the refusal came before the invoice.
    QVERIFY(shown.isEmpty());
    env->clearMessages();
    // a free number: saved, then the invoice
    dlg->edNumReg->setText(QStringLiteral("81"));
    Q_EMIT dlg->edNumReg->editingFinished();
    answer();
    dlg->btPrint->click();
    QTest::qWait(50);
    QCOMPARE(env->messages(), QStringList());
    QCOMPARE(shown, QStringLiteral("TFormRepInvoice"));
    // The save has taken in the new number, so nothing is left to store.
    QVERIFY(!dlg->Doc()->GetModified());
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from bso_doc where num_reg = 81 and doc_type_id = -1 and mol_tgt_id = 9832")), 1);
    // An internal move: the piece goes to the receiver but stays with the own organisation, 9802.
    QCOMPARE(count(QStringLiteral("select count(*) from bso_obj where parent_id = 9911 and doc_in_id = %1 and org_id = 9802")
                       .arg(IDToStr(dlg->Doc()->GetID()))),
             1);
}

// In view mode the dialogs keep certain keys from the grid, the period and the minus among them,
// while letters and digits pass. The test reads the effect from the incremental search and then
// asks the event filters directly.
void TestBsoDocWindows::viewModeSwallowsKeys()
{
    // a unit cost of 2.05: the line's sum shows a decimal point
    exec(QStringLiteral("update bso_obj set psum_cur = 205, psum_nde = 205 where obj_id = 9911"));
    TpdBSODocOut *doc = outDoc(newDoc<TpdBSODocOutPdr>(), 90);
    std::unique_ptr<TpdBSOObj> pack(static_cast<TpdBSOObj *>(TPDObject::CreateById(&TpdBSOObj::staticMetaObject, env->session(), id(9911))));
    pack->IssueRanges(doc, QStringLiteral("4212345010-4212345019"), id(OwnOrg));
    env->session()->Commit();
    // the incremental search of the line's sum ("20.5") sees the keys that reach the grid
    const auto typed = [this, doc](int mode) {
        auto form = openDialog(&TFormOutDetailsPdr::staticMetaObject, doc, mode);
        auto *dlg = static_cast<TFormOutDetails *>(form.get());
        DataGrid *grid = dlg->DBGrid();
        // The search works in the current column, so the cursor is put on the sum of the first
        // line.
        grid->setCurrentSourceRow(0, grid->columnByField(QStringLiteral("PSumNde")));
        grid->view()->setFocus();
        QTest::keyClicks(grid->view(), QStringLiteral("20"));
        QTest::keyClick(grid->view(), Qt::Key_Period);
        const QString search = grid->incrementalSearchText();
        if (mode == TParamsEdit::mdView)
            saveScreenshot(dlg, QStringLiteral("bso_out_details_view"));
        form.reset();
        params.reset();
        return search;
    };
    // In edit mode the period reaches the grid and extends the search to "20.".
    QCOMPARE(typed(TParamsEdit::mdEdit), QStringLiteral("20."));
    // In view mode the period is swallowed and the search stops at "20"; the digits did get
    // through.
    QCOMPARE(typed(TParamsEdit::mdView), QStringLiteral("20"));
    // in the write-off by numbers and the incoming dialog as well
    QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, QStringLiteral("-"));
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    for (TFormClass cls : {&TFormOutWoffByNumDetails::staticMetaObject, &TFormInDetailsOrg::staticMetaObject}) {
        // The two document classes have different pointer types, so one branch is cast to the
        // common base for the conditional expression to have a type.
        TPDObject *d = cls == &TFormInDetailsOrg::staticMetaObject ? static_cast<TPDObject *>(newDoc<TpdBSODocInOrg>())
                                                                   : newDoc<TpdBSODocOutWOffByNum>();
        auto form = openDialog(cls, d, TParamsEdit::mdView);
        auto *grid = static_cast<TFormBaseGridDetails *>(form.get())->DBGrid();
        // The filter is protected in the write-off form but public in QObject. The call through
        // the base pointer compiles and, being virtual, still reaches the form's own filter; true
        // means that the key is swallowed.
        QVERIFY2(static_cast<QObject *>(form.get())->eventFilter(grid->view(), &minus), cls->className());
        QVERIFY2(!static_cast<QObject *>(form.get())->eventFilter(grid->view(), &letter), cls->className());
        form.reset();
        params.reset();
    }
}

// Without the numerators' node in the tree the button in the list of kinds must give a message,
// open no chooser and leave the stored numerator alone.
void TestBsoDocWindows::docTypesWithoutNumerators()
{
    TpdTree *numerators = FindTreeNodeByNum(6040, QString());
    QVERIFY(numerators);
    numerators->Delete();
    // The deletion is committed and the tree read again, since the lookup works on the loaded
    // tree; the next check makes sure that the node is really gone.
    env->session()->Commit();
    env->reloadTree();
    QVERIFY(!FindTreeNodeByNum(6040, QString()));
    TParamsDBGrid listParams;
    std::unique_ptr<TFormBaseDBGrid> form(
        TFormBaseDBGrid::CreateWithParams(&TFormBsoDocType::staticMetaObject, &listParams, QStringLiteral("DEF")));
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *kinds = static_cast<TFormBsoDocType *>(form.get());
    QVERIFY(kinds->Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(id(-7))));
    choices.calls.clear();
    DataGrid *grid = kinds->DBGrid();
    // The signal of the cell's button is sent directly, with the column it stands in, instead of
    // clicking at a position on the screen.
    Q_EMIT grid->buttonClicked(grid->columnByField(QStringLiteral("SequencesName")), 0, 0);
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не могу найти справочник нумераторов - 6040")});
    QVERIFY(choices.calls.isEmpty());
    env->session()->Commit();
    // Still the numerator given to the outgoing kinds by init.
    QCOMPARE(count(QStringLiteral("select sequences_id from bso_doc_type where id = -7")), 9872);
    saveScreenshot(form.get(), QStringLiteral("bso_doc_type_no_numerators"));
}

} // namespace bso_doc_windows_test

using bso_doc_windows_test::TestBsoDocWindows;
// Creates the application and runs the slots. The moc file is included after it because the class
// with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestBsoDocWindows)
#include "tst_bso_doc_windows.moc"
