// The reference-book choosers on a real database: choosing by node number, writing the choice
// into an edited dataset, finding a record by a typed name, loading by a field value, opening
// one record, the import questions and the registration of the hooks.
#include "edit_test_dialog.h"
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/base/ask_type.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/forms_list_registration.h>
#include <forms/lists/nsi_select.h>
#include <forms/params/param_grid.h>
#include <forms/grid/vertical_grid.h>
#include <reports/form_pd_report_params.h>

#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

using namespace zelmar::testing;

// The book of the tests over "edit_rows": its list for a typed name holds the rows of that
// name; a record added by name takes the extra value (the default value) as its code.
class TFormNsiBook : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    // Q_INVOKABLE makes the constructor callable through the meta-object, which is all that
    // RegisterFormClass is given.
    Q_INVOKABLE explicit TFormNsiBook(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        DBGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
        // the edit command reports the record it was run on
        QAction *edit = Action(QStringLiteral("aEdit"));
        // Null for receiver and slot removes every connection of this signal, the base form's too,
        // so the command opens no window and only reports.
        QObject::disconnect(edit, &QAction::triggered, nullptr, nullptr);
        connect(edit, &QAction::triggered, this, [this] { editedId() = CurrentFieldValue(QStringLiteral("ID")); });
    }
    // The base runs first so that its own setting of aEdit cannot replace this one. On an empty
    // book there is no record to edit.
    void UpdateActions(TPDListDataset *dataset) override
    {
        TFormBaseDBGrid::UpdateActions(dataset);
        Action(QStringLiteral("aEdit"))->setEnabled(RowCount() > 0);
    }
    // The list parameter is the value looked for in Name: with "Дубль" the list holds records 5
    // and 6.
    TPDList *NewList() override
    {
        return TPDList::CreateByFilter(GetSession(), {GetListParam()}, {QStringLiteral("Name")},
                                       &TpdEditRow::staticMetaObject);
    }
    // Saved and committed at once, so the caller can work with the id alone. The id is taken
    // before the object is deleted.
    TObjectID CreateByName(const QString &name) override
    {
        auto *row = new TpdEditRow(GetSession());
        row->SetName(name);
        row->SetKod(GetDefaultValue().toString());
        row->Save();
        GetSession()->Commit();
        const TObjectID id = row->GetID();
        delete row;
        return id;
    }
    // Static because the tests get no pointer to the book that ShowNsiRecord opens. It keeps its
    // value between calls, so a test has to reset it before reading it.
    static QVariant &editedId()
    {
        static QVariant id;
        return id;
    }
};

// A window that is no edit dialog.
class TFormPlainBook : public TFormBase
{
    Q_OBJECT
public:
    // Derives from TFormBase and not from TFormBaseDBGrid, so a chooser can create it but cannot
    // take a record from it.
    Q_INVOKABLE explicit TFormPlainBook(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBase(owner, keySuffix)
    {
    }
};

namespace {

// The numbers under which init puts the two books into the tree. The tests use 999 for a node that
// does not exist.
constexpr int BookNode = 2001;
constexpr int PlainNode = 2002;

// Answers the next chooser: the row with the id (or the rows with the ids when it selects
// several) and OK.
void choose(const QList<int> &ids)
{
    // Must be set up before the call that opens the chooser, since that call returns only when the
    // window is closed. The ids are captured by value because the lambda runs after choose has
    // returned.
    answerModal([ids](QWidget *w) {
        auto *form = qobject_cast<TFormBaseDBGrid *>(w);
        QVERIFY(form);
        QList<int> rows;
        for (int id : ids) {
            // A missing record cancels the window instead of leaving it open, so the caller's
            // check fails and the test does not hang.
            if (!form->LocateValue(QStringLiteral("ID"), id)) {
                qWarning("chooser: no row %d among %d", id, form->RowCount());
                form->btnCancel()->click();
                return;
            }
            // LocateValue has made the found record current; its row number is noted before the
            // next id moves on.
            rows << form->DBGrid()->currentSourceRow();
        }
        // For a single choice nothing needs selecting: the row located last is still the current
        // one when OK is pressed.
        if (form->IsMultiSelect())
            form->DBGrid()->selectSourceRows(rows);
        form->btnOk()->click();
    });
}

} // namespace

class TestNsiSelect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests. The tree nodes and EditNsiRecordDlg name these classes by
    // string, so they have to be registered before a test uses them.
    void initTestCase()
    {
        RegisterFormClass(&TFormNsiBook::staticMetaObject, QStringLiteral("Справочник тестов"));
        RegisterFormClass(&TFormPlainBook::staticMetaObject, QStringLiteral("Не диалог"));
        RegisterDialogFormClass(&TFormEditRowDialog::staticMetaObject, QStringLiteral("Тестовая запись"));
    }
    void init()
    {
        // A new environment for each test, so a record added or changed by one test is not seen by
        // the next.
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        // The tests rely on the ids following this order: 1 is "Бета", 2 "Альфа", 3 "Гамма", 4 the
        // name with the quote, 5 and 6 the two "Дубль". The doubled quote is stored as a single
        // one, and loadNsiByFieldBindsTheValue looks for it in that form.
        MakeEditRows(env->session(), {{QStringLiteral("Бета"), QStringLiteral("usd")},
                                      {QStringLiteral("Альфа"), QStringLiteral("eur")},
                                      {QStringLiteral("Гамма"), QStringLiteral("rub")},
                                      {QStringLiteral("O''Neil"), QStringLiteral("irl")},
                                      {QStringLiteral("Дубль"), QStringLiteral("d1")},
                                      {QStringLiteral("Дубль"), QStringLiteral("d2")}});
        // the lists of a node show the rows of the logged-in owner
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        env->session()->ExecSQL(q.get(), QStringLiteral("update edit_rows set owner = 'ADMIN'"), nullptr, nullptr);
        env->session()->Commit();
        env->addNode(env->testFolderId(), QStringLiteral("Справочник"), BookNode, QStringLiteral("TFormNsiBook"));
        env->addNode(env->testFolderId(), QStringLiteral("Не диалог"), PlainNode, QStringLiteral("TFormPlainBook"));
        // The nodes have just been added, so the tree is read again before a test looks for a book
        // by its number.
        env->reloadTree();
    }
    // The hooks are global and the tests' lambdas capture locals by reference, so they are emptied
    // after every test, also after a failed one, and before the environment goes.
    void cleanup()
    {
        UnregisterFormsList();
        SetSelectFromNsiHandler(nullptr);
        SetAskYesNoHandler(nullptr);
        ImportConflictHandler() = nullptr;
        ImportMatcher() = nullptr;
        env.reset();
    }

    void selectFromNsiAnswers();
    void choiceDefaultsReachTheChooser();
    void fieldChoosersRefuseWrongNodes();
    void choiceGoesIntoTheEditedField();
    void choiceByKeyReturnsToTheRecord();
    void findNsiIdCases();
    void typeToFindParamOneMatchOrNone();
    void loadNsiByFieldBindsTheValue();
    void openingOneRecord();
    void missingRecordQuestion();
    void importQuestionsForTheTimeOfAnImport();
    void registrationFillsAndEmptiesTheHooks();

private:
    // An edited dataset over all rows, on the row with the id, in edit state.
    std::unique_ptr<TPDListDataset> editedDataset(int id)
    {
        list = new TPDList(env->session());
        list->LoadAll(&TpdEditRow::staticMetaObject);
        auto dataset = std::make_unique<TPDListDataset>();
        dataset->SetPDList(list);
        dataset->SetSaveOnPost(false);
        dataset->Open();
        // Edit works on the current record, so the record has to be found first.
        dataset->Locate(QStringLiteral("ID"), id);
        dataset->Edit();
        return dataset;
    }
    std::unique_ptr<FormsTestEnv> env;
    TPDList *list = nullptr;
};

// Covers the shapes of the answer: several key fields give a list in the order of the names, and
// multi-choice gives a list in any case. An unknown node raises an error.
void TestNsiSelect::selectFromNsiAnswers()
{
    QVariant value;
    choose({2});
    QVERIFY(SelectFromNsi(QStringLiteral("ID;Name"), value, BookNode));
    const QVariantList pair = value.toList();
    QCOMPARE(pair.size(), 2);
    QCOMPARE(pair.at(0).toInt(), 2);
    QCOMPARE(pair.at(1).toString(), QStringLiteral("Альфа"));

    // with multi-choice an array even for one record
    value = QVariant();
    choose({3});
    QVERIFY(SelectFromNsi(QStringLiteral("ID"), value, BookNode, QString(), QString(), nullptr, false, QString(), true));
    // The type itself is checked, so that a caller with multi-choice can treat one record and
    // several in the same way.
    QCOMPARE(value.metaType().id(), int(QMetaType::QVariantList));
    QCOMPARE(value.toList().size(), 1);
    QCOMPARE(value.toList().first().toInt(), 3);

    // The value is not looked at here: failureText returns the text of the error raised by the
    // call.
    QCOMPARE(failureText([&] { SelectFromNsi(QStringLiteral("ID"), value, 999); }),
             QStringLiteral("Не доступен справочник № 999"));
    // a node whose form is no list answers false
    QVERIFY(!SelectFromNsi(QStringLiteral("ID"), value, PlainNode));
}

// Runs the same choice twice: with "ID" the answer is the plain value 3, with "ID;Name" it is a
// list of 3 and "Гамма". Both ways must hand the defaults on to the chooser.
void TestNsiSelect::choiceDefaultsReachTheChooser()
{
    // the defaults of a record added in the chooser, with one key field and with several
    for (const QString &keys : {QStringLiteral("ID"), QStringLiteral("ID;Name")}) {
        QString field;
        QVariant defaults;
        // The defaults are read from inside the window, while the chooser is open, and compared
        // after it has closed.
        answerModal([&](QWidget *w) {
            auto *form = qobject_cast<TFormBaseDBGrid *>(w);
            QVERIFY(form);
            field = form->GetDefaultField();
            defaults = form->GetDefaultValue();
            QVERIFY(form->LocateValue(QStringLiteral("ID"), 3));
            form->btnOk()->click();
        });
        TNsiChoice choice;
        choice.KeyFields = keys;
        choice.NodeNum = BookNode;
        // Field names and values run in parallel: Kod gets "new" and Name gets "Новая".
        choice.DefaultField = QStringLiteral("Kod;Name");
        choice.DefaultValue = QVariantList {QStringLiteral("new"), QStringLiteral("Новая")};
        QVariant value;
        QVERIFY(SelectFromNsi(choice, value));
        QCOMPARE(field, QStringLiteral("Kod;Name"));
        QCOMPARE(defaults.toList(), choice.DefaultValue.toList());
        if (keys == QLatin1String("ID")) {
            QCOMPARE(value.toInt(), 3);
        } else {
            QCOMPARE(value.toList().size(), 2);
            QCOMPARE(value.toList().at(1).toString(), QStringLiteral("Гамма"));
        }
    }
}

// These functions are stricter than SelectFromNsi: a form that is no list raises an error here,
// where SelectFromNsi answers false. The wording for an unknown node differs as well, and the
// texts are compared exactly.
void TestNsiSelect::fieldChoosersRefuseWrongNodes()
{
    auto dataset = editedDataset(1);
    const QString field = QStringLiteral("RefID");
    QCOMPARE(failureText([&] { SelectNsiIntoField(dataset.get(), 999, field); }),
             QStringLiteral("Недоступен справочник №999"));
    QCOMPARE(failureText([&] { SelectNsiIntoField(dataset.get(), PlainNode, field); }),
             QStringLiteral("Некорректная форма справочника TFormPlainBook"));
    QCOMPARE(failureText([&] {
                 SelectNsiIntoFieldByKey(dataset.get(), 999, QStringLiteral("ID"), false, QString(), QString(), -100,
                                         QString(), field);
             }),
             QStringLiteral("Недоступен справочник №999"));
    // node 0 does nothing
    SelectNsiIntoField(dataset.get(), 0, field);
    QVERIFY(!SelectNsiIntoFieldByKey(dataset.get(), 0, QStringLiteral("ID"), false, QString(), QString(), -100,
                                     QString(), field));
    // Node 0 has opened no chooser, so the field still reads as 0.
    QCOMPARE(dataset->FieldValue(field).toInt(), 0);
}

// Three choices in a row on the same record: one with the refresh argument "1", one with a field
// name in its place, and one that is cancelled.
void TestNsiSelect::choiceGoesIntoTheEditedField()
{
    auto dataset = editedDataset(1);
    choose({3});
    SelectNsiIntoField(dataset.get(), BookNode, QStringLiteral("RefID"), false, QString(), QString(), -100,
                       QStringLiteral("1"));
    // After the refresh asked for with "1" the dataset must be open and in edit state again, with
    // the chosen value still in the field.
    QVERIFY(dataset->Active());
    QCOMPARE(dataset->State(), TPDListDataset::dsEdit);
    QCOMPARE(dataset->FieldValue(QStringLiteral("RefID")).toInt(), 3);

    // a named refresh field is re-assigned, the dataset stays as it is
    int changes = 0;
    connect(dataset.get(), &TPDListDataset::fieldChanged, this, [&] { ++changes; });
    choose({2});
    SelectNsiIntoField(dataset.get(), BookNode, QStringLiteral("RefID"), false, QString(), QString(), -100,
                       QStringLiteral("Name"));
    QCOMPARE(dataset->FieldValue(QStringLiteral("RefID")).toInt(), 2);
    QCOMPARE(dataset->State(), TPDListDataset::dsEdit);
    // Only a lower bound: the test does not fix how many change signals one choice gives.
    QVERIFY(changes >= 1);

    // cancelling the chooser changes nothing
    answerModal([](QWidget *w) { static_cast<TFormBaseDBGrid *>(w)->btnCancel()->click(); });
    SelectNsiIntoField(dataset.get(), BookNode, QStringLiteral("RefID"));
    // Still 2, the value of the choice before.
    QCOMPARE(dataset->FieldValue(QStringLiteral("RefID")).toInt(), 2);
}

// The condition leaves only the codes d1 and d2 in the book, records 5 and 6. After the refresh
// the dataset must be back on record 2, found by its key, with 5 in RefID and its own ID
// untouched.
void TestNsiSelect::choiceByKeyReturnsToTheRecord()
{
    auto dataset = editedDataset(2);
    choose({5});
    QVERIFY(SelectNsiIntoFieldWithCondition(dataset.get(), BookNode, QStringLiteral("ID"), false,
                                            QStringLiteral("kod like 'd%'"), QString(), QString(), -100,
                                            QStringLiteral("1"), QStringLiteral("RefID")));
    QCOMPARE(dataset->State(), TPDListDataset::dsEdit);
    QCOMPARE(dataset->FieldValue(QStringLiteral("ID")).toInt(), 2);
    QCOMPARE(dataset->FieldValue(QStringLiteral("RefID")).toInt(), 5);
}

void TestNsiSelect::findNsiIdCases()
{
    // None of the six records has the id 7, so where it comes back below, it is the argument that
    // was returned and not a found record.
    const TObjectID current = TObjectID::fromInt(7);
    // An empty text clears the choice: the answer is the null id, although a current one is given.
    QCOMPARE(FindNsiID(BookNode, -100, QString(), false, QString(), QVariant(), current), TObjectID());
    // A single match is taken without a window, so no chooser answer is set up.
    QCOMPARE(FindNsiID(BookNode, -100, QStringLiteral("Гамма"), false, QString(), QVariant(), current),
             TObjectID::fromInt(3));
    // Nothing found and adding not allowed: the current id is kept.
    QCOMPARE(FindNsiID(BookNode, -100, QStringLiteral("Нет такой"), false, QString(), QVariant(), current), current);
    // an array value searches the typed text: none given answers 0
    QCOMPARE(FindNsiID(BookNode, -100, QVariantList{1, 2}, false, QString(), QVariant(), current), TObjectID());
    // several matches: the user chooses among them
    choose({6});
    QCOMPARE(FindNsiID(BookNode, -100, QStringLiteral("Дубль"), false, QString(), QVariant(), current),
             TObjectID::fromInt(6));
    // none, adding allowed: a new record from the text and the extra value
    const int before = CountEditRows(env->session());
    // The text and the extra value end up in CreateByName of the book, which writes them to Name
    // and Kod.
    const TObjectID made = FindNsiID(BookNode, -100, QStringLiteral("Дельта"), true, QString(),
                                     QStringLiteral("new"), current);
    QVERIFY(!made.isNull() && made != current);
    QCOMPARE(CountEditRows(env->session()), before + 1);
    // Read from the database again, which proves that the record was really saved.
    std::unique_ptr<TpdEditRow> row(LoadEditRow(env->session(), int(made.toInt())));
    QCOMPARE(row->Name(), QStringLiteral("Дельта"));
    QCOMPARE(row->Kod(), QStringLiteral("new"));
}

// Loads into an object that belongs to another one, then into a free one, and ends with a value
// that has no row and a field name that is refused.
void TestNsiSelect::loadNsiByFieldBindsTheValue()
{
    TpdEditRow owner(env->session());
    auto *row = new TpdEditRow(&owner);
    // The starting point for the check after the load: only loading the inner object can have
    // marked its owner as modified.
    QVERIFY(!owner.Modified());
    // The quote is passed as it is, not doubled. The record is found because the value is bound
    // and does not become part of the statement's text.
    QVERIFY(LoadNsiByField(row, QStringLiteral("name"), QString(), QStringLiteral("O'Neil")));
    QCOMPARE(row->Kod(), QStringLiteral("irl"));
    QCOMPARE(row->GetID(), TObjectID::fromInt(4));
    QVERIFY(owner.Modified());

    // the condition narrows the search
    TpdEditRow second(env->session());
    // Two records have this name; the condition picks the one with code d2, record 6.
    QVERIFY(LoadNsiByField(&second, QStringLiteral("name"), QStringLiteral("a.kod = 'd2'"), QStringLiteral("Дубль")));
    QCOMPARE(second.GetID(), TObjectID::fromInt(6));

    // no row: the silent abort
    bool aborted = false;
    try {
        // As a bound value this is just a name that no record has. Put into the statement's text
        // it would match every row, and no abort would come.
        LoadNsiByField(&second, QStringLiteral("name"), QString(), QStringLiteral("x' or '1'='1"));
    } catch (const EAbort &) {
        aborted = true;
    }
    QVERIFY(aborted);
    // A field name cannot be bound like a value, so anything that is not a plain name is refused
    // before the search.
    QCOMPARE(failureText([&] { LoadNsiByField(&second, QStringLiteral("name = name or 1"), QString(), 1); }),
             QStringLiteral("Недопустимое имя поля \"name = name or 1\""));
}

// ShowNsiRecord runs the book's edit command on the record, which TFormNsiBook only reports;
// EditNsiRecordDlg opens the dialog class it is given by name.
void TestNsiSelect::openingOneRecord()
{
    TFormNsiBook::editedId() = QVariant();
    ShowNsiRecord(env->session(), BookNode, TObjectID::fromInt(3));
    QCOMPARE(TFormNsiBook::editedId().toInt(), 3);
    // id 0 opens nothing
    TFormNsiBook::editedId() = QVariant();
    ShowNsiRecord(env->session(), BookNode, TObjectID());
    QVERIFY(!TFormNsiBook::editedId().isValid());

    QString name;
    // A start value that tells a dialog never opened from one that reported its mode.
    int mode = -1;
    answerModal([&](QWidget *w) {
        auto *dialog = qobject_cast<TFormEditRowDialog *>(w);
        QVERIFY(dialog);
        // Read while the dialog is open: the working copy must be that of record 2.
        name = dialog->WorkingCopy()->property("Name").toString();
        mode = dialog->GetEditMode();
        dialog->btnCancel()->click();
    });
    EditNsiRecordDlg(env->session(), BookNode, QStringLiteral("TFormEditRowDialog"), TObjectID::fromInt(2));
    QCOMPARE(name, QStringLiteral("Альфа"));
    QCOMPARE(mode, 1);
}

void TestNsiSelect::missingRecordQuestion()
{
    TpdEditRow target(env->session()), imported(env->session());
    QString asked;
    // Captured by reference, so one handler can answer No to the first call and Yes to the second.
    bool yes = false;
    SetAskYesNoHandler([&](const QString &text, TQuestionKind) {
        asked = text;
        return yes;
    });
    int opened = -1;
    bool transaction = false;
    // Stands in for the whole chooser, so no window opens. The 5 it gives back must become the
    // result of AskNsiForMissing.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        opened = choice.NodeNum;
        transaction = choice.Transaction;
        value = 5;
        return true;
    });
    // Answered No: the null id comes back, and opened staying at -1 shows that the chooser was not
    // called.
    QCOMPARE(AskNsiForMissing(&target, &imported), TObjectID());
    QCOMPARE(asked, QStringLiteral("Тестовая запись  не найдена. Выбрать из справочника?\nДа - открыть справочник?\n"
                                   "Нет - завести новую запись автоматически"));
    QCOMPARE(opened, -1);
    yes = true;
    QCOMPARE(AskNsiForMissing(&target, &imported), TObjectID::fromInt(5));
    // The book to open is not passed in; its number comes from the exchange code of the record's
    // class.
    QCOMPARE(opened, TPDObject::GetExchangeCode(&TpdEditRow::staticMetaObject));
    QVERIFY(transaction);
}

// The scope object installs its own import hooks and puts the earlier ones back at its end. The
// handler set first answers 2 and the scope's answers 1 here, so the number tells which one is in
// force.
void TestNsiSelect::importQuestionsForTheTimeOfAnImport()
{
    bool earlier = false;
    ImportConflictHandler() = [&](TPDObject *, TPDObject *, bool &) {
        earlier = true;
        return 2;
    };
    // The same record loaded twice gives two separate but equal objects.
    std::unique_ptr<TpdEditRow> a(LoadEditRow(env->session(), 1)), b(LoadEditRow(env->session(), 1));
    {
        TImportQuestionsScope scope;
        bool remember = false;
        // equal records: the conflict question answers "keep" without a window
        QCOMPARE(ImportConflictHandler()(a.get(), b.get(), remember), 1);
        QVERIFY(ImportMatcher());
        SetAskYesNoHandler([](const QString &, TQuestionKind) { return false; });
        // With the question answered No the matcher offers no record.
        QCOMPARE(ImportMatcher()(a.get(), b.get()), TObjectID());
    }
    QVERIFY(!ImportMatcher());
    bool remember = false;
    // Called after the scope has ended: the 2 and the flag show that the first handler is back.
    QCOMPARE(ImportConflictHandler()(a.get(), b.get(), remember), 2);
    QVERIFY(earlier);
}

void TestNsiSelect::registrationFillsAndEmptiesTheHooks()
{
    // An invalid colour to start from, so the check below can only pass if the registration sets
    // it.
    GlobalFormColor() = QColor();
    RegisterFormsList();
    // Registering a second time must do no harm: the one call of UnregisterFormsList at the end
    // still has to empty the hooks.
    RegisterFormsList();
    QCOMPARE(GlobalFormColor(), QApplication::palette().color(QPalette::Button));
    QVERIFY(DBButtonEditChooser());
    QVERIFY(CxDBButtonEditChooser());

    // the button edit's slot is the field chooser
    auto dataset = editedDataset(1);
    choose({4});
    // Called through the hook with the arguments of SelectNsiIntoField, and the chosen id must
    // land in the same field.
    DBButtonEditChooser()(dataset.get(), BookNode, QStringLiteral("RefID"), false, QString(), QString(), -100,
                          QString());
    QCOMPARE(dataset->FieldValue(QStringLiteral("RefID")).toInt(), 4);
    choose({2});
    CxDBButtonEditChooser()(dataset.get(), BookNode, QStringLiteral("RefID"), false, QString(), QString(), -100,
                            QString());
    QCOMPARE(dataset->FieldValue(QStringLiteral("RefID")).toInt(), 2);

    // the administration double click opens book 6113 with the object's and the dialog's classes
    TNsiChoice seen;
    // Answers false, as if nothing was chosen: only the request itself is of interest, so it is
    // copied and checked afterwards.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &) {
        seen = choice;
        return false;
    });
    TFormEditRowDialog dialog;
    std::unique_ptr<TpdEditRow> row(LoadEditRow(env->session(), 1));
    QVERIFY(FormBaseDBAdminChooser());
    FormBaseDBAdminChooser()(&dialog, row.get());
    QCOMPARE(seen.NodeNum, 6113);
    QCOMPARE(seen.KeyFields, QStringLiteral("ID"));
    // The first class comes from the record, the second from the dialog passed to the hook.
    QCOMPARE(seen.ListParam.toStringList(), (QStringList{QStringLiteral("TpdEditRow"), QStringLiteral("TFormEditRowDialog")}));

    // A single call is enough, although registration ran twice.
    UnregisterFormsList();
    QVERIFY(!DBButtonEditChooser());
    QVERIFY(!CxDBButtonEditChooser());
    QVERIFY(!FormBaseDBAdminChooser());
}

// The slots run in the order of their declaration in the class, so typeToFindParamOneMatchOrNone,
// defined below, still runs right after findNsiIdCases.
QTEST_MAIN(TestNsiSelect)
void TestNsiSelect::typeToFindParamOneMatchOrNone()
{
    // a kind-2 parameter on the book by its full five-part setting
    TpdReportInfoBase p(env->session());
    // The five parts of the setting are separated by commas and the fourth is empty. The caption
    // "Запись" comes back at the start of the question checked below.
    p.LoadFromFields({QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("ROW"), QStringLiteral("Запись"),
                      QString(), QString::number(BookNode) + QStringLiteral(",TpdEditRow,Name,,0"),
                      QStringLiteral("False"), QString()});
    TParamSet set({&p});
    VerticalGrid grid;
    const QList<int> rows = BuildParamGrid(set, &grid, TParamHandlers());
    TParamGridEditor editor(&grid, rows);
    // The search is for the parameter in the focused row, here the only one.
    grid.setFocusedRow(editor.RowOf(0));
    QStringList questions;
    bool yes = false;
    SetAskYesNoHandler([&](const QString &text, TQuestionKind) {
        questions << text;
        return yes;
    });
    QList<TNsiChoice> choosers;
    // Gives back an id and a name, in the order of the key fields "ID;Name" that the search asks
    // for.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        choosers << choice;
        value = QVariantList{2, QStringLiteral("Альфа")};
        return true;
    });

    // one match: its id, its name, no question
    editor.SetValue(0, QStringLiteral("Гамма"));
    TypeToFindParam(set, editor, &grid);
    QCOMPARE(set.ParamIDs.at(0), QStringLiteral("3"));
    QCOMPARE(editor.Value(0).toString(), QStringLiteral("Гамма"));
    QVERIFY(questions.isEmpty());
    // No choice is running any more once the search has returned.
    QCOMPARE(set.BusyParam, -1);

    // none with a chosen record: the search keeps that record
    editor.SetValue(0, QStringLiteral("Нет такой"));
    TypeToFindParam(set, editor, &grid);
    // The typed text matched nothing, so the id stays at 3 and the text goes back to the name of
    // that record.
    QCOMPARE(set.ParamIDs.at(0), QStringLiteral("3"));
    QCOMPARE(editor.Value(0).toString(), QStringLiteral("Гамма"));
    QVERIFY(questions.isEmpty());

    // none without one, answered No: the question, the text emptied
    set.ParamIDs[0] = QStringLiteral("0");
    editor.SetValue(0, QStringLiteral("Нет такой"));
    TypeToFindParam(set, editor, &grid);
    QCOMPARE(questions, QStringList{QStringLiteral("Запись Нет такой не найдена. Выбрать из справочника?")});
    QCOMPARE(editor.Value(0).toString(), QString());
    QCOMPARE(set.ParamIDs.at(0), QStringLiteral("0"));
    // After No the book must not have been opened.
    QVERIFY(choosers.isEmpty());

    // none, answered Yes: the book's chooser gives the record
    yes = true;
    editor.SetValue(0, QStringLiteral("Нет такой"));
    TypeToFindParam(set, editor, &grid);
    QCOMPARE(choosers.size(), 1);
    QCOMPARE(choosers.at(0).KeyFields, QStringLiteral("ID;Name"));
    QCOMPARE(choosers.at(0).NodeNum, BookNode);
    QCOMPARE(set.ParamIDs.at(0), QStringLiteral("2"));
    QCOMPARE(editor.Value(0).toString(), QStringLiteral("Альфа"));

    // a change made while a choice runs is no typed search
    set.BusyParam = 0;
    editor.SetValue(0, QStringLiteral("Бета"));
    TypeToFindParam(set, editor, &grid);
    QCOMPARE(set.ParamIDs.at(0), QStringLiteral("2"));
    // The handler refers to locals of this test, so it is taken out before they go.
    SetSelectFromNsiHandler({});
}

#include "tst_nsi_select.moc"
