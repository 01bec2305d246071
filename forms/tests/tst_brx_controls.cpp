// The data-aware brx edits, the labelled editors, the lookup edit and the lookup lists on a
// real database.
#include "edit_test_dialog.h"
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/db_binding.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/grid/lookup_editor.h>
#include <forms/grid/vertical_grid.h>
#include <forms/controls/keyboard_layout.h>
#include <forms/controls/labeled_edits.h>
#include <forms/controls/lookup_edit.h>
#include <forms/base/nsi_lists.h>
#include <forms/base/params_edit.h>

#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// Records every layout call.
class RecordingLayouts : public KeyboardLayoutService
{
public:
    // The layout in force before any edit switches it, and the one englishLayout expects back on
    // exit.
    QString active = QStringLiteral("00000419");
    QStringList calls;
    QString ActiveLayout() const override { return active; }
    // Changes the active layout as well as recording the call, so a control that asks afterwards
    // sees its own switch.
    void ActivateLayout(const QString &layout) override
    {
        calls << layout;
        active = layout;
    }
};

} // namespace

// Every test function works on three rows shown through a dataset, built in init() and taken down
// in cleanup(). Hooks shared by the whole process are reset in cleanup(), which Qt Test also calls
// after a failed test. The layouts member is not renewed: its recorded calls stay for the life of
// the object, so englishLayout, which compares the whole list, needs the tests before it to leave
// none.
class TestBrxControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order counts: the environment gives the session, the rows must exist before LoadAll
    // reads them, and the log starts last.
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        // Rows 1 and 3 share a name and differ in the letter case of the code. The grouping,
        // filter and count checks further down depend on this, and on the ids 2 for "Евро" and 3
        // for the second "Доллар".
        MakeEditRows(env->session(), {{QStringLiteral("Доллар"), QStringLiteral("usd")},
                                      {QStringLiteral("Евро"), QStringLiteral("eur")},
                                      {QStringLiteral("Доллар"), QStringLiteral("USD")}});
        list = new TPDList(env->session());
        list->LoadAll(&TpdEditRow::staticMetaObject);
        dataset = std::make_unique<TPDListDataset>();
        dataset->SetPDList(list);
        dataset->SetSaveOnPost(false);
        dataset->Open();
        SetKeyboardLayoutService(&layouts);
        // Created last, so the statements of the set-up are not in it and a test can compare the
        // log with its own queries exactly.
        log = std::make_unique<StatementLog>();
    }
    void cleanup()
    {
        // Takes things down roughly in reverse: the dataset goes before the list it shows, and the
        // environment with its session goes last.
        log.reset();
        SetKeyboardLayoutService(nullptr);
        SavedKeyboardLayout().clear();
        dataset.reset();
        delete list;
        list = nullptr;
        DBButtonEditChooser() = nullptr;
        LookupEditHooks() = TLookupEditHooks();
        SetAskYesNoHandler(nullptr);
        env.reset();
    }

    void readOnlyLook_data();
    void readOnlyLook();
    void tabStopFreeze();
    void exitStep();
    void englishLayout();
    void nsiEdit();
    void buttonEditChooser();
    void clearedDateIsZero();
    void immediatePost();
    void labels();
    void lookupEdit();
    void lookupEditAddCancelled();
    void nsiEditListText_data();
    void nsiEditListText();
    void lookupLists();
    void pickEditKeepsTheCondition();
    void currencyFormats();
    void textHelpers();

private:
    // The cast relies on init() having loaded the list with TpdEditRow objects only.
    TpdEditRow *current() const { return static_cast<TpdEditRow *>(dataset->GetCurrentObject()); }

    std::unique_ptr<FormsTestEnv> env;
    // A plain owning pointer, created in init() and deleted in cleanup() after the dataset.
    TPDList *list = nullptr;
    std::unique_ptr<TPDListDataset> dataset;
    RecordingLayouts layouts;
    std::unique_ptr<StatementLog> log;
};

void TestBrxControls::readOnlyLook_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("coloured");
    QTest::addColumn<int>("buttons");
    // The check edits keep their colour when read-only, hence false. The last figure is the number
    // of buttons visible while the edit can be changed; read-only hides them all.
    const struct
    {
        const char *kind;
        bool coloured;
        int buttons;
    } rows[] = {{"TbrxDBEdit", true, 0},          {"TbrxDBCurrencyEdit", true, 0},  {"TbrxDBMemo", true, 0},
                {"TbrxDBMaskEdit", true, 0},      {"TbrxDBPickEdit", true, 0},      {"TbrxDBCheckEdit", false, 0},
                {"TbrxDBTimeEdit", true, 0},      {"TbrxDBDateEdit", true, 0},      {"TbrxDBNsiEdit", true, 0},
                {"TbrxDBButtonEdit", true, 1},    {"TbrxcxDBEdit", true, 0},        {"TbrxcxDBCheckEdit", false, 0},
                {"TbrxcxDBButtonEdit", true, 1},  {"TbrxcxDBLookupComboBox", true, 1}, {"TbrxDBLookupEdit", true, 3},
                {"TbrxDBEditLabeled", true, 0},   {"TbrxDBButtonEditLabeled", true, 1}};
    for (const auto &r : rows)
        QTest::newRow(r.kind) << QString::fromLatin1(r.kind) << r.coloured << r.buttons;
}

namespace {

// The parent owns the widget returned. A kind missing from the table yields an empty function, and
// calling that throws, so a new row in readOnlyLook_data needs a maker here as well.
QWidget *makeEdit(const QString &kind, QWidget *parent)
{
    static const QMap<QString, std::function<QWidget *(QWidget *)>> makers{
        {QStringLiteral("TbrxDBEdit"), [](QWidget *p) { return new TbrxDBEdit(p); }},
        {QStringLiteral("TbrxDBCurrencyEdit"), [](QWidget *p) { return new TbrxDBCurrencyEdit(p); }},
        {QStringLiteral("TbrxDBMemo"), [](QWidget *p) { return new TbrxDBMemo(p); }},
        {QStringLiteral("TbrxDBMaskEdit"), [](QWidget *p) { return new TbrxDBMaskEdit(p); }},
        {QStringLiteral("TbrxDBPickEdit"), [](QWidget *p) { return new TbrxDBPickEdit(p); }},
        {QStringLiteral("TbrxDBCheckEdit"), [](QWidget *p) { return new TbrxDBCheckEdit(p); }},
        {QStringLiteral("TbrxDBTimeEdit"), [](QWidget *p) { return new TbrxDBTimeEdit(p); }},
        {QStringLiteral("TbrxDBDateEdit"), [](QWidget *p) { return new TbrxDBDateEdit(p); }},
        {QStringLiteral("TbrxDBNsiEdit"), [](QWidget *p) { return new TbrxDBNsiEdit(p); }},
        {QStringLiteral("TbrxDBButtonEdit"), [](QWidget *p) { return new TbrxDBButtonEdit(p); }},
        {QStringLiteral("TbrxcxDBEdit"), [](QWidget *p) { return new TbrxcxDBEdit(p); }},
        {QStringLiteral("TbrxcxDBCheckEdit"), [](QWidget *p) { return new TbrxcxDBCheckEdit(p); }},
        {QStringLiteral("TbrxcxDBButtonEdit"), [](QWidget *p) { return new TbrxcxDBButtonEdit(p); }},
        {QStringLiteral("TbrxcxDBLookupComboBox"), [](QWidget *p) { return new TbrxcxDBLookupComboBox(p); }},
        {QStringLiteral("TbrxDBLookupEdit"), [](QWidget *p) { return new TbrxDBLookupEdit(p); }},
        {QStringLiteral("TbrxDBEditLabeled"), [](QWidget *p) { return new TbrxDBEditLabeled(p); }},
        {QStringLiteral("TbrxDBButtonEditLabeled"), [](QWidget *p) { return new TbrxDBButtonEditLabeled(p); }},
    };
    return makers.value(kind)(parent);
}

int visibleButtons(QWidget *edit)
{
    int n = 0;
    // isVisibleTo asks whether the button would show if the edit did, so the count also works for
    // an edit whose window was never shown.
    for (QToolButton *b : edit->findChildren<QToolButton *>())
        n += b->isVisibleTo(edit) ? 1 : 0;
    return n;
}

} // namespace

void TestBrxControls::readOnlyLook()
{
    QFETCH(QString, kind);
    QFETCH(bool, coloured);
    QFETCH(int, buttons);
    QWidget parent;
    QWidget *edit = makeEdit(kind, &parent);
    parent.show();
    TbrxDBSupport *db = TbrxDBSupport::Of(edit);
    QVERIFY(db);
    // The colour for comparison where the row says that read-only must not change it.
    const QColor before = ContentColor(edit);
    QCOMPARE(visibleButtons(edit), buttons);
    QVERIFY(HasTabStop(edit));

    // Set by property name, because makeEdit gives a plain QWidget and the kinds are handled
    // alike.
    edit->setProperty("ReadOnly", true);
    QVERIFY(edit->property("ReadOnly").toBool());
    QCOMPARE(ContentColor(edit), coloured ? ReadOnlyColor(true) : before);
    QVERIFY(!HasTabStop(edit));
    QCOMPARE(visibleButtons(edit), 0);

    // Back to editable: colour, Tab stop and buttons must all return, not just the read-only flag.
    edit->setProperty("ReadOnly", false);
    QCOMPARE(ContentColor(edit), coloured ? ReadOnlyColor(false) : before);
    QVERIFY(HasTabStop(edit));
    QCOMPARE(visibleButtons(edit), buttons);
}

void TestBrxControls::tabStopFreeze()
{
    TbrxDBEdit frozen;
    frozen.SetTabStopFreeze(true);
    frozen.SetReadOnly(true);
    frozen.SetReadOnly(false);
    // Leaving read-only normally gives the Tab stop back, as readOnlyLook checks; the freeze holds
    // it off, while the colour still returns.
    QVERIFY(!HasTabStop(&frozen));
    QCOMPARE(ContentColor(&frozen), ReadOnlyColor(false));
    // the memo does not publish the freeze: it is back in the Tab order
    TbrxDBMemo memo;
    // The flag is set on the support object directly, which shows that the memo ignores it even
    // when it is on.
    memo.DBSupport()->TabStopFreeze = true;
    memo.SetReadOnly(true);
    memo.SetReadOnly(false);
    QVERIFY(HasTabStop(&memo));
}

void TestBrxControls::exitStep()
{
    int reopened = 0;
    QStringList changed;
    // A reopened dataset and a single refreshed field are counted apart, since the refresh setting
    // chooses between them.
    connect(dataset.get(), &TPDListDataset::afterOpen, this, [&] { ++reopened; });
    connect(dataset.get(), &TPDListDataset::fieldChanged, this, [&](const QString &f) { changed << f; });
    TbrxDBEdit edit;
    edit.SetDataSource(dataset.get());
    edit.SetDataField(QStringLiteral("Name"));

    // browsing: nothing changes, nothing is reopened, the layouts are not touched
    edit.SetSelectFieldRefresh(QStringLiteral("1"));
    edit.SetIsEnglish(true);
    edit.DBSupport()->ExitStep();
    QCOMPARE(reopened, 0);
    QVERIFY(changed.isEmpty());
    QVERIFY(layouts.calls.isEmpty());

    // The exit step acts only while the dataset is being edited, so the same call that did nothing
    // above now reopens it.
    dataset->Edit();
    edit.SetIsEnglish(false);
    edit.DBSupport()->ExitStep();
    QCOMPARE(reopened, 1);
    // The reopening must not end the edit the user is in.
    QCOMPARE(dataset->State(), TPDListDataset::dsEdit);

    edit.SetSelectFieldRefresh(QStringLiteral("Kod"));
    edit.DBSupport()->ExitStep();
    QCOMPARE(changed, QStringList{QStringLiteral("Kod")});
    // Still 1: naming a field refreshes that field without reopening the dataset.
    QCOMPARE(reopened, 1);
}

void TestBrxControls::englishLayout()
{
    TbrxDBEdit edit;
    edit.SetDataSource(dataset.get());
    edit.SetDataField(QStringLiteral("Kod"));
    edit.SetIsEnglish(true);
    // The hint is set together with the flag, before the edit is ever entered.
    QVERIFY(edit.inputMethodHints() & Qt::ImhLatinOnly);
    dataset->Edit();
    // Entering switches to the English layout and keeps the previous one, which the exit step
    // brings back as the second call.
    edit.DBSupport()->EnterStep();
    QCOMPARE(layouts.calls, QStringList{QStringLiteral("00000409")});
    edit.DBSupport()->ExitStep();
    QCOMPARE(layouts.calls, (QStringList{QStringLiteral("00000409"), QStringLiteral("00000419")}));
    // the pick edit has no enter step
    TbrxDBPickEdit pick;
    pick.SetDataSource(dataset.get());
    pick.DBSupport()->SetIsEnglish(true);
    pick.DBSupport()->EnterStep();
    // Still the two calls made by the first edit.
    QCOMPARE(layouts.calls.size(), 2);
}

void TestBrxControls::nsiEdit()
{
    TbrxDBNsiEdit edit;
    edit.SelectPDClass = QStringLiteral("TpdEditRow");
    edit.SelectFieldName = QStringLiteral("name");
    edit.SetSelectFieldID(QStringLiteral("RefID"));
    // Set before the fill, so that the fill itself has to select the matching row.
    current()->SetRefID(2);
    LoadNsiEditList(env->session(), &edit, dataset.get());
    QCOMPARE(edit.count(), 2); // "Доллар" once, under id 3
    // Grouping by name keeps the highest id: "Доллар" has 1 and 3 and stays as 3. Ids and item
    // texts share their positions.
    QCOMPARE(edit.IDList(), (QStringList{QStringLiteral("3"), QStringLiteral("2")}));
    QCOMPARE(edit.itemText(0), QStringLiteral("Доллар"));
    QCOMPARE(edit.currentText(), QStringLiteral("Евро"));
    // a second fill from another result keeps names and ids in step
    edit.SelectFilter = QStringLiteral("a.kod = 'eur'");
    LoadNsiEditList(env->session(), &edit, dataset.get());
    QCOMPARE(edit.count(), 1);
    QCOMPARE(edit.IDList(), QStringList{QStringLiteral("2")});
    QCOMPARE(edit.currentIndex(), 0);
    // an id not in the list shows no selection
    dataset->Edit();
    // After the filter the list holds id 2 alone, so 3 has no row to select.
    dataset->SetFieldValue(QStringLiteral("RefID"), 3);
    QCOMPARE(edit.currentIndex(), -1);
    // choosing writes the id
    edit.setCurrentIndex(0);
    QCOMPARE(current()->RefID(), 2.0);
    // Delete: nothing when read-only, 0 when editable
    edit.SetReadOnly(true);
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(current()->RefID(), 2.0);
    edit.SetReadOnly(false);
    // An empty choice is stored as 0, and as no item has that id the selection goes too.
    QTest::keyClick(&edit, Qt::Key_Delete);
    QCOMPARE(current()->RefID(), 0.0);
    QCOMPARE(edit.currentIndex(), -1);
}

void TestBrxControls::buttonEditChooser()
{
    TbrxDBButtonEdit edit;
    edit.SetDataSource(dataset.get());
    edit.SetDataField(QStringLiteral("Name"));
    edit.click(0); // an empty slot: nothing happens
    QCOMPARE(dataset->State(), TPDListDataset::dsBrowse);
    QVariantList got;
    DBButtonEditChooser() = [&](TPDListDataset *ds, int treeNum, const QString &idField, bool readOnly,
                                const QString &title, const QString &listValue, int listNum, const QString &refresh) {
        // The dataset is kept as a void pointer so that the whole argument list can be compared in
        // one QVariantList.
        got = {QVariant::fromValue<void *>(ds), treeNum, idField, readOnly, title, listValue, listNum, refresh};
    };
    // Each value is different and goes to a chooser argument of its own, so two swapped arguments
    // would show up in the comparison.
    edit.SelectTreeNum = 6113;
    edit.SetSelectFieldID(QStringLiteral("RefID"));
    edit.SelectReadOnly = true;
    edit.SelectTitle = QStringLiteral("Валюты");
    edit.SelectPDListValue = QStringLiteral("Kod");
    edit.SelectPDListNum = 4;
    edit.SetSelectFieldRefresh(QStringLiteral("Name"));
    QCOMPARE(edit.ButtonShortCut(), QKeySequence(Qt::AltModifier | Qt::Key_Down));
    edit.PressEditButton();
    QCOMPARE(got, (QVariantList{QVariant::fromValue<void *>(dataset.get()), 6113, QStringLiteral("RefID"), true,
                                QStringLiteral("Валюты"), QStringLiteral("Kod"), 4, QStringLiteral("Name")}));
}

void TestBrxControls::clearedDateIsZero()
{
    current()->SetDat(TDateTime(40000));
    dataset->RowChanged(0);
    TbrxDBDateEdit edit;
    edit.SetDataSource(dataset.get());
    edit.SetDataField(QStringLiteral("Dat"));
    // Day 40000 counted from 30.12.1899 is 06.07.2009.
    QCOMPARE(edit.text(), QStringLiteral("06.07.2009"));
    edit.setFocus();
    edit.selectAll();
    QTest::keyClick(&edit, Qt::Key_Backspace);
    edit.DBSupport()->Commit();
    // An emptied edit writes date 0, not a null value.
    QCOMPARE(current()->Dat(), TDateTime(0));
    // a text that is no date is refused and the field keeps its value
    current()->SetDat(TDateTime(40000));
    // SetDat changes the object behind the dataset's back; RowChanged makes the bound edit read it
    // again.
    dataset->RowChanged(0);
    edit.setText(QStringLiteral("31.02.2009"));
    // setText does not emit textEdited, so the signal is sent by hand to make the text count as
    // typed. Without it the edit would have nothing to commit.
    Q_EMIT edit.textEdited(edit.text());
    edit.DBSupport()->Commit();
    QCOMPARE(env->messages().value(0), QStringLiteral("Неверный формат даты!"));
    QCOMPARE(current()->Dat(), TDateTime(40000));
}

void TestBrxControls::immediatePost()
{
    TbrxDBEdit first;
    TbrxcxDBEdit second;
    // Both are handled as TbrxDBEdit, and both are bound to the same field, so a write by one must
    // appear in the other.
    for (TbrxDBEdit *e : {static_cast<TbrxDBEdit *>(&first), static_cast<TbrxDBEdit *>(&second)}) {
        e->SetDataSource(dataset.get());
        e->SetDataField(QStringLiteral("Kod"));
    }
    QTest::keyClicks(&first, QStringLiteral("x"));
    QCOMPARE(current()->Kod(), QStringLiteral("usd")); // written when left
    // This edit writes on each key: "usd" becomes "usdy" at once. The "x" typed into the first
    // edit was never written and gives way to the new value.
    QTest::keyClicks(&second, QStringLiteral("y"));
    QCOMPARE(current()->Kod(), QStringLiteral("usdy"));
    QCOMPARE(first.text(), QStringLiteral("usdy")); // the other edit shows it

    // the time edit bound through its published shortcuts writes each change at once
    TbrxcxDBTimeEdit time;
    // Binds by property name, the way a form description would, and not through the setters.
    QVERIFY(time.setProperty("DataSource", QVariant::fromValue(dataset.get())));
    QVERIFY(time.setProperty("DataField", QStringLiteral("Dat")));
    QCOMPARE(time.DataSource(), dataset.get());
    time.setFocus();
    time.setTime(QTime(10, 30));
    QCOMPARE(time.time(), QTime(10, 30));
    // The change of time put the dataset into the edit state by itself; the test does not call
    // Edit().
    QCOMPARE(dataset->State(), TPDListDataset::dsEdit);
    QCOMPARE(dataset->FieldValue(QStringLiteral("Dat")).toDateTime().time(), QTime(10, 30));
}

void TestBrxControls::labels()
{
    QWidget parent;
    parent.resize(400, 300);
    auto *edit = new TbrxDBEditLabeled(&parent);
    edit->EditLabel()->setText(QStringLiteral("Наименование"));
    edit->setGeometry(150, 100, 120, 22);
    parent.show();
    QLabel *label = edit->EditLabel();
    QCOMPARE(label->buddy(), edit);
    QCOMPARE(edit->LabelPosition(), TEditLabelLink::lpAbove);
    // Above means aligned with the left side of the edit, with the default gap of 3 between the
    // label's bottom and the edit.
    QCOMPARE(label->pos(), QPoint(150, 100 - label->height() - 3));
    edit->SetLabelPosition(TEditLabelLink::lpLeft);
    const int left = label->x();
    QCOMPARE(left, 150 - label->width() - 3);
    QCOMPARE(label->y(), 100 + (22 - label->height()) / 2);
    edit->SetLabelSpacing(10);
    // The gap grows from 3 to 10, which pushes a label on the left 7 further out.
    QCOMPARE(label->x(), left - 7);
    edit->move(160, 120);
    // The edit went from x 150 to 160, and the label follows by the same 10.
    QCOMPARE(label->x(), left - 7 + 10);
    // a size given to the label stays through every placement
    label->resize(200, 40);
    edit->SetLabelPosition(TEditLabelLink::lpRight);
    edit->setGeometry(100, 150, 80, 22);
    // On the right the label starts at 100 + 80 + 10 = 190. It is centred on the edit's height,
    // 150 + (22 - 40) / 2 = 141, so a label taller than the edit begins above it.
    QCOMPARE(label->geometry(), QRect(100 + 80 + 10, 150 + (22 - 40) / 2, 200, 40));
    edit->SetLabelPosition(TEditLabelLink::lpLeft);
    edit->move(160, 120);
    edit->setEnabled(false);
    QVERIFY(!label->isEnabled());
    edit->hide();
    QVERIFY(!label->isVisible());
    edit->show();
    QVERIFY(label->isVisible());
    // a caption that is the old name follows a rename, a changed one stays
    auto *other = new TbrxDBMemoLabeled(&parent);
    other->setObjectName(QStringLiteral("Memo1"));
    QCOMPARE(other->EditLabel()->text(), QStringLiteral("Memo1"));
    // The caption still equals the old name Memo1, so it counts as unchanged and takes the new
    // one.
    other->setObjectName(QStringLiteral("edNote"));
    QCOMPARE(other->EditLabel()->text(), QStringLiteral("edNote"));
    edit->setObjectName(QStringLiteral("edName"));
    QCOMPARE(label->text(), QStringLiteral("Наименование"));
}

void TestBrxControls::lookupEdit()
{
    RegisterNsiLists();
    current()->SetRefID(2);
    // The text differs from the name in the table, so the test can tell whether the edit shows the
    // record's own text or a looked-up one.
    current()->SetNote(QStringLiteral("Евро (из записи)"));
    dataset->RowChanged(0);
    TbrxDBLookupEdit edit;
    edit.SelectPDClass = QStringLiteral("TpdEditRow");
    edit.SelectFieldList = QStringLiteral("name,kod");
    edit.SelectNameList = QStringLiteral("Наименование,Код");
    edit.SelectWithList = QStringLiteral("120,40");
    edit.DataFieldName = QStringLiteral("Note");
    edit.SetDataSource(dataset.get());
    edit.SetDataField(QStringLiteral("RefID"));
    edit.Loaded();
    QCOMPARE(edit.text(), QStringLiteral("Евро (из записи)"));
    // Until the list is needed the text comes from DataFieldName, and no query is sent.
    QVERIFY(log->about(QStringLiteral("edit_rows")).isEmpty());
    QVERIFY(edit.IsPlaceholder());

    edit.showPopup();
    edit.hidePopup();
    // The second opening must use the rows already loaded; the log below holds one statement for
    // both.
    edit.showPopup();
    edit.hidePopup();
    const QStringList sent = log->about(QStringLiteral("edit_rows"));
    QCOMPARE(sent, QStringList{QStringLiteral("select edit_row_id ID, name,kod from edit_rows order by 2")});
    QCOMPARE(edit.ListModel()->rowCount(), 3);
    // Once the list is loaded its row for id 2 replaces the text from the record.
    QCOMPARE(edit.text(), QStringLiteral("Евро"));
    // The columns take 120 + 40 = 160 and the popup is 10 wider.
    QCOMPARE(edit.popupWidth(), 170);
    QCOMPARE(edit.columnWidths(), (QList<int>{120, 40}));

    edit.SetReadOnly(true);
    QCOMPARE(visibleButtons(&edit), 0);
    edit.SetReadOnly(false);
    QCOMPARE(visibleButtons(&edit), 3);
}

void TestBrxControls::lookupEditAddCancelled()
{
    RegisterNsiLists();
    RegisterDialogFormClass(&TFormEditRowDialog::staticMetaObject, QStringLiteral("Тестовая запись"));
    QStringList asked;
    // Answers Yes to the question whether to add a record, and keeps its text for the check below.
    SetAskYesNoHandler([&](const QString &text, TQuestionKind) {
        asked << text;
        return true;
    });
    TParamsEdit params(current(), TParamsEdit::mdEdit, env->session());
    std::unique_ptr<TFormBaseDB> form(
        TFormBaseDB::CreateWithParams(&TFormEditRowDialog::staticMetaObject, &params, QStringLiteral("DEF")));
    auto *edit = new TbrxDBLookupEdit(form->ClientArea());
    edit->SelectPDClass = QStringLiteral("TpdEditRow");
    edit->SelectFieldList = QStringLiteral("name");
    edit->SelectDlgFormName = QStringLiteral("TFormEditRowDialog");
    edit->SetDataSource(form->DatasetHead());
    edit->SetDataField(QStringLiteral("RefID"));
    form->LoadDetails();
    // Cleared so that the modified flag checked at the end is the work of the lookup edit.
    form->WorkingCopy()->SetModified(false);
    const int rows = CountEditRows(env->session());
    QString caption;
    int rowsWhileOpen = 0;
    // Has to be asked for before the click, because click(2) does not return until the modal
    // dialog is closed.
    answerModal([&](QWidget *w) {
        caption = w->windowTitle();
        rowsWhileOpen = CountEditRows(env->session());
        // a new record counts as modified: the question is answered No
        answerModal([](QWidget *box) {
            if (auto *question = qobject_cast<QMessageBox *>(box))
                question->button(QMessageBox::No)->click();
        });
        // Any other window is closed, so an unexpected one ends in a failed check and not in a
        // test that hangs.
        if (auto *dialog = qobject_cast<TFormEditRowDialog *>(w))
            dialog->btnCancel()->click();
        else
            w->close();
    });
    edit->click(2);
    QCOMPARE(asked, QStringList{QStringLiteral("Добавить новую запись?")});
    QVERIFY2(caption.endsWith(QStringLiteral(" [добавление]")), qPrintable(caption));
    QCOMPARE(rowsWhileOpen, rows + 1); // saved before the dialog opened
    // The record is inserted before the dialog opens, and cancelling deletes it again: one insert,
    // one delete and the old number of rows.
    QCOMPARE(CountEditRows(env->session()), rows);
    QCOMPARE(log->count(QStringLiteral("insert")), 1);
    QCOMPARE(log->count(QStringLiteral("delete")), 1);
    // The id of the cancelled record must not stay in the field, yet the record counts as
    // modified.
    QCOMPARE(static_cast<TpdEditRow *>(form->WorkingCopy())->RefID(), 0.0);
    QVERIFY(form->WorkingCopy()->GetModified());
    UnregisterDialogFormClass(&TFormEditRowDialog::staticMetaObject);
}

void TestBrxControls::nsiEditListText_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("sql");
    // The inner query takes the id and the name, and the outer one keeps one row per name with its
    // highest id.
    QTest::newRow("plain") << QString() << QString()
                           << "select MAX(ID) ID, name from ( select edit_row_id ID, name Name  from edit_rows a  ) "
                              "group by name order by name";
    QTest::newRow("filter") << "a.kod <> 'eur'" << QString()
                            << "select MAX(ID) ID, name from ( select edit_row_id ID, name Name  from edit_rows a  "
                               "where a.kod <> 'eur' ) group by name order by name";
    // The order field joins the selected fields and the grouping, so it changes which rows merge
    // and not just their order.
    QTest::newRow("order") << QString() << "kod"
                           << "select MAX(ID) ID, name, kod from ( select edit_row_id ID, name Name , kod from "
                              "edit_rows a  ) group by name, kod order by kod";
}

void TestBrxControls::nsiEditListText()
{
    QFETCH(QString, filter);
    QFETCH(QString, order);
    QFETCH(QString, sql);
    TbrxDBNsiEdit edit;
    edit.SelectPDClass = QStringLiteral("TpdEditRow");
    edit.SelectFieldName = QStringLiteral("name");
    edit.SetSelectFieldID(QStringLiteral("RefID"));
    edit.SelectFilter = filter;
    edit.SelectFilterOrder = order;
    LoadNsiEditList(env->session(), &edit, dataset.get());
    QCOMPARE(log->about(QStringLiteral("edit_rows")), QStringList{sql});
    // Three rows have two names, and the filter leaves one of them.
    if (order.isEmpty())
        QCOMPARE(edit.count(), filter.isEmpty() ? 2 : 1);
    else
        QCOMPARE(edit.count(), 3); // grouped by name and kod: "usd" and "USD" apart
}

void TestBrxControls::lookupLists()
{
    VerticalGrid grid;
    GridEditorSpec spec;
    spec.kind = GridColumnKind::Lookup;
    const int row = grid.addRow(QStringLiteral("Валюта"), spec);
    QStandardItemModel model;
    // One caption against two fields: the lists must be of equal length, otherwise the call
    // raises.
    QCOMPARE(failureText([&] {
        LoadLookupRowList(env->session(), &grid, row, QStringLiteral("TpdEditRow"), &model, QString(), QString(),
                          QString(), QStringLiteral("Наименование"), QStringLiteral("NAME_;KOD_"),
                          QStringLiteral("a.name;a.kod"));
    }),
             QStringLiteral("Количество полей не совпадает"));
    LoadLookupRowList(env->session(), &grid, row, QStringLiteral("TpdEditRow"), &model, QStringLiteral("a.kod <> 'eur'"),
                      QString(), QString(), QStringLiteral("Наименование;Код"), QStringLiteral("NAME_;KOD_"),
                      QStringLiteral("a.name;a.kod"));
    // The first statement in the log is already the second call's, so the refused call sent none.
    QCOMPARE(log->about(QStringLiteral("edit_rows")).value(0),
             QStringLiteral("select ID , NAME_, KOD_ from ( select edit_row_id ID , a.name NAME_, a.kod KOD_ from "
                            "edit_rows a  where a.kod <> 'eur' ) order by 2"));
    QCOMPARE(model.rowCount(), 2);
    auto *editor = dynamic_cast<const GridLookupListEditor *>(grid.editorRegistry().factory(grid.rowEditor(row)));
    QVERIFY(editor);
    QCOMPARE(editor->keyField(), QStringLiteral("ID"));
    QCOMPARE(editor->listFields(), (QStringList{QStringLiteral("NAME_"), QStringLiteral("KOD_")}));
    // No widths were given, so each column gets 50.
    QCOMPARE(editor->columnWidths(), (QList<int>{50, 50}));
    QCOMPARE(editor->columnCaptions(), (QStringList{QStringLiteral("Наименование"), QStringLiteral("Код")}));
    QCOMPARE(editor->popupWidth(), 200);
    LoadLookupRowList(env->session(), &grid, row, QStringLiteral("TpdEditRow"), &model, QString(), QString(),
                      QStringLiteral("120;x"), QStringLiteral("Наименование;Код"), QStringLiteral("NAME_;KOD_"),
                      QStringLiteral("a.name;a.kod"));
    // Fetched again, because the second load sets up the row's editor anew and the earlier pointer
    // must not be relied on.
    editor = dynamic_cast<const GridLookupListEditor *>(grid.editorRegistry().factory(grid.rowEditor(row)));
    // A width that is no number falls back to 50 for its column alone.
    QCOMPARE(editor->columnWidths(), (QList<int>{120, 50}));
}

void TestBrxControls::pickEditKeepsTheCondition()
{
    TbrxDBPickEditLabeled edit;
    LoadPickEditItems(env->session(), &edit, QStringLiteral("name"), QStringLiteral("kod = 'usd'"),
                      QStringLiteral("TpdEditRow"));
    // The condition compares exactly, so the row with "USD" is left out.
    QCOMPARE(edit.Items(), QStringList{QStringLiteral("Доллар")});
    QCOMPARE(log->about(QStringLiteral("edit_rows")),
             QStringList{QStringLiteral("select a.name name from edit_rows a where kod = 'usd' order by a.name")});
}

void TestBrxControls::currencyFormats()
{
    TpdTestCurrency currency;
    // Rounding to -2 means two decimals, hence ",0.00". Without a currency the column gets six.
    currency.RoundTo = -2;
    GridColumn column;
    SetCurrencyColumnFormat(column, &currency);
    QCOMPARE(column.displayFormat, QStringLiteral(",0.00"));
    SetCurrencyColumnFormat(column, nullptr);
    QCOMPARE(column.displayFormat, QStringLiteral(",0.000000"));
    GridColumn text;
    // The Cx variant leaves a column alone unless its editor is of the Currency kind.
    SetCurrencyColumnFormatCx(text, &currency);
    QVERIFY(text.displayFormat.isEmpty());
    text.editor.kind = GridColumnKind::Currency;
    SetCurrencyColumnFormatCx(text, &currency);
    QCOMPARE(text.displayFormat, QStringLiteral(",0.00"));
}

void TestBrxControls::textHelpers()
{
    QCOMPARE(RemoveSpaces(QStringLiteral(" a b\tc ")), QStringLiteral("ab\tc"));
    // Each character is replaced on its own, so a "\r\n" pair becomes two blanks and a single "\n"
    // one.
    QCOMPARE(LineBreaksToBlanks(QStringLiteral("a\r\nb\nc")), QStringLiteral("a  b c"));
    QString file;
    QVERIFY(!OpenFileDialog(QStringLiteral("*.txt"), QString(), file));
    // Stands in for the dialog: mid(1) drops the star of "*.txt", which makes the path end in .txt
    // and shows that the filter arrived.
    FileDialogs().open = [](const QString &filter) -> QString { return QStringLiteral("/tmp/chosen") + filter.mid(1); };
    QVERIFY(OpenFileDialog(QStringLiteral("*.txt"), QString(), file));
    QCOMPARE(file, QStringLiteral("/tmp/chosen.txt"));
    // The hook is shared, and cleanup() does not reset it.
    FileDialogs().open = nullptr;
}

QTEST_MAIN(TestBrxControls)
#include "tst_brx_controls.moc"
