// The fuel norm and speed document windows on a real database, driven through their widgets:
// the type checks, the new-line rules, the head lock and the lists.
#include <avia/windows/avia_norm_forms.h>
#include <avia/windows/avia_windows.h>

#include <avia/avia.h>
#include <avia/avia_pd_gsm_norma_doc.h>
#include <avia/avia_pd_speed_doc.h>

#include <flow/flow.h>
#include <flow/flow_pd_process_in.h>
#include <flow/windows/flow_dlg_registry.h>
#include <flow/windows/flow_windows.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <testing/widget_test.h>

#include <QDate>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// These ids repeat the type_vs_id values in Rows. The tests pass them to addDoc() and
// chooserAnswers(), so the constants and the rows have to change together.
constexpr qint64 A320 = 4001, B738 = 4002;

// The name column is what the tests expect back: the type editor and the TypeVs.Name column of the
// lists show AIRBUS A320 for 4001 and BOEING 737-800 for 4002.
const char *const Rows[] = {
    "INSERT INTO type_vs (type_vs_id, code_sim, name) VALUES (4001, 'A320', 'AIRBUS A320')",
    "INSERT INTO type_vs (type_vs_id, code_sim, name) VALUES (4002, 'B738', 'BOEING 737-800')",
};

} // namespace

// Every test starts from its own database: init() builds it with two aircraft types and two flow
// processes, and cleanup() drops it again. A test stores the documents it needs with addDoc(),
// sets the answer of the type chooser, opens a dialog or a list and works its widgets. It then
// compares the recorded messages and, for the fuel dialogs, the stored rows. The opened form is a
// local of the test, so it is gone before cleanup() frees the params and documents it was built
// on.
class TestAviaNormWindows : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestAviaNormWindows() : ListFormFixture(QStringLiteral("avia-norm-windows")) {}

private Q_SLOTS:
    void init();
    void cleanup();
    void registrations();
    void fuelLinesNeedATypeAndFollowTheCurrentOne();
    void aSecondFuelDocumentForATypeIsRefused();
    void aTypeWithASpeedDocumentIsPutBack();
    void listsShowTheDocumentsWithTheirType();

private:
    template<typename Doc>
    Doc *addDoc(TpdProcessIn *process, qint64 type);
    TpdProcessIn *addProcess(const QString &kod, const QString &form);
    std::unique_ptr<TFormBaseDBGrid> open(TFormClass cls, TPDObject *doc, int mode);
    // The type chooser answers the id.
    void chooserAnswers(qint64 type);

    // Belongs to the dialog made by open(), which receives only a pointer to it. A second open()
    // replaces it, so a test keeps one dialog at a time.
    std::unique_ptr<TParamsEdit> params;
    std::unique_ptr<TpdProcessIn> fuelProcess;
    std::unique_ptr<TpdProcessIn> speedProcess;
    // Owns the documents, both those from addDoc() and those a test creates itself, until
    // cleanup(). Its size also supplies the next document number.
    std::vector<std::unique_ptr<TPDObject>> keep;
};

// The classes are registered and the named SQL texts loaded before the processes are created. The
// processes come last because they are objects saved through the session, unlike the type rows,
// which are plain SQL.
void TestAviaNormWindows::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterFlowWindows();
    RegisterAviaClasses();
    RegisterAviaWindows();
    SetupNamedSQL();
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
    LoadNamedTextFolder(sourceDir() + QStringLiteral("/flow/sql/"));
    for (const char *row : Rows)
        exec(QString::fromUtf8(row));
    env->session()->Commit();
    // The working date is fixed, so the tests do not depend on the day they run. addDoc() dates
    // its documents five days earlier, on 5 March.
    SetDateWork(env->session(), TDateTime::fromDate(QDate(2026, 3, 10)));
    // addProcess() returns a raw pointer and the unique_ptr takes it over here. The form name
    // given to the process is the class name of the dialog, the same one registrations() looks for
    // among the flow dialogs.
    fuelProcess.reset(addProcess(QStringLiteral("GSM"), QStringLiteral("TFormAviaGsmNormaDocDlg")));
    speedProcess.reset(addProcess(QStringLiteral("SPD"), QStringLiteral("TFormAviaSpeedDocDlg")));
}

// Runs from the dependent objects to what they depend on: the params point to a document, and the
// documents and processes were created on the session of env, so dropEnv() comes last. The chooser
// handler is emptied first so that an answer set by one test does not reach the next.
void TestAviaNormWindows::cleanup()
{
    SetSelectFromNsiHandler({});
    params.reset();
    keep.clear();
    fuelProcess.reset();
    speedProcess.reset();
    dropEnv();
}

// Creates a process with a number sequence of its own: the code GSM gives a sequence named NGSM.
// The caller owns the returned object.
TpdProcessIn *TestAviaNormWindows::addProcess(const QString &kod, const QString &form)
{
    auto *p = new TpdProcessIn(env->session());
    p->SetKod(kod);
    p->SetName(QStringLiteral("Процесс ") + kod);
    p->SetForm(form);
    auto *seq = new TpdSequences(p);
    seq->SetName(QStringLiteral("N") + kod);
    seq->Save();
    // The sequence is saved before its id is taken, and the process row that refers to it is saved
    // after it.
    p->SetSequenceID(seq->GetID());
    p->Save();
    env->session()->Commit();
    return p;
}

// Stores a document directly, without a dialog, as the existing data a test starts from. A type of
// 0 leaves the document without a type. The document goes into keep, so the returned pointer stays
// valid until cleanup() and the caller must not delete it.
template<typename Doc>
Doc *TestAviaNormWindows::addDoc(TpdProcessIn *process, qint64 type)
{
    auto *doc = new Doc(env->session());
    doc->SetFlowProcessInID(process->GetID());
    doc->SetStatus(1);
    // Numbers follow the count of kept documents: the first gets 1, the second 2.
    doc->SetNum(double(keep.size() + 1));
    doc->SetDat(TDateTime::fromDate(QDate(2026, 3, 5)));
    if (type)
        doc->SetTypeVsId(TObjectID::fromInt(type));
    doc->Save();
    env->session()->Commit();
    keep.emplace_back(doc);
    return doc;
}

// Builds the dialog the way the tests need it: created from its class, details loaded, shown and
// active, but without a modal loop, so the test goes on driving it. The caller owns the form; the
// params stay in the member because the form was given their address.
std::unique_ptr<TFormBaseDBGrid> TestAviaNormWindows::open(TFormClass cls, TPDObject *doc, int mode)
{
    params = std::make_unique<TParamsEdit>(doc, mode, env->session());
    // The cast gives null if the class does not create a TFormBaseDBGrid, which the check below
    // reports.
    std::unique_ptr<TFormBaseDBGrid> form(
        qobject_cast<TFormBaseDBGrid *>(TFormBaseDB::CreateWithParams(cls, params.get(), QStringLiteral("DEF"))));
    // QVERIFY leaves the enclosing function with a plain return, which does not compile where a
    // value must be returned. Inside a void lambda it does; a failure is recorded and ends the
    // lambda only.
    [&] { QVERIFY(form); }();
    form->LoadDetails();
    form->AfterLoadDetails();
    form->show();
    form->activateWindow();
    [&] { QVERIFY(QTest::qWaitForWindowActive(form.get())); }();
    return form;
}

// Replaces the chooser window with a fixed answer, a single TObjectID. Only choices for node 7001
// are answered; for another node the handler returns false and leaves the value alone. The answer
// holds until the next call or cleanup().
void TestAviaNormWindows::chooserAnswers(qint64 type)
{
    SetSelectFromNsiHandler([type](const TNsiChoice &choice, QVariant &value) {
        if (choice.NodeNum != 7001)
            return false;
        value = QVariant::fromValue(TObjectID::fromInt(type));
        return true;
    });
}

// Checks that the list forms can be found by class name and carry the right caption, tree node and
// module name, and that the dialogs are known to the flow registry. The captions are compared
// literally: the speed list has a trailing space in its caption, the dialog has none.
void TestAviaNormWindows::registrations()
{
    const struct
    {
        const char *form, *caption;
        int node;
    } lists[] = {{"TFormAviaGsmNormaDoc", "Нормы расхода топлива", 7005},
                 {"TFormAviaSpeedDoc", "Технические скорости для порейсовой оплаты ", 6063}};
    for (const auto &l : lists) {
        TFormClass cls = LookupFormClass(QLatin1String(l.form));
        QVERIFY2(cls, l.form);
        QVERIFY2(FormClassDescriptions().contains(QLatin1String(l.form) + QLatin1Char('=') + QString::fromUtf8(l.caption)),
                 l.form);
        QCOMPARE(TFormBase::GetTreeNum(cls), l.node);
        QCOMPARE(TFormBase::GetModuleName(cls), QStringLiteral("avia_.bpl"));
    }
    const QStringList dialogs = FlowDlgFormDescriptions();
    QVERIFY(dialogs.contains(QStringLiteral("TFormAviaGsmNormaDocDlg=Документ нормы расхода топлива")));
    QVERIFY(dialogs.contains(QStringLiteral("TFormAviaSpeedDocDlg=Технические скорости для порейсовой оплаты")));
}

// Follows a new fuel document from the empty dialog to the stored rows: an insert refused without
// a type, a first line, a second line prefilled from the first, the locked head, and OK.
void TestAviaNormWindows::fuelLinesNeedATypeAndFollowTheCurrentOne()
{
    auto *doc = new TpdAviaGsmNormaDoc(env->session());
    // Handed to keep at once, because a failed check returns from the test early and the document
    // must still be freed.
    keep.emplace_back(doc);
    doc->SetFlowProcessInID(fuelProcess->GetID());
    auto form = open(&TFormAviaGsmNormaDocDlg::staticMetaObject, doc, TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormAviaGsmNormaDocDlg *>(form.get());
    QVERIFY2(dlg->windowTitle().startsWith(QStringLiteral("Нормы расхода топлива")), qPrintable(dlg->windowTitle()));
    DataGrid *grid = dlg->DBGrid();
    // The column is found by its field, and its band number then leads to the band caption. Hr
    // stands under the hours band and M55 under the minutes band, where its own caption is just
    // 55.
    QCOMPARE(grid->band(grid->column(grid->columnByField(QStringLiteral("Hr"))).band).caption, QStringLiteral("Часы"));
    QCOMPARE(grid->band(grid->column(grid->columnByField(QStringLiteral("M55"))).band).caption, QStringLiteral("Минуты"));
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("M55"))).caption, QStringLiteral("55"));
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("WS.Name"))).editor.items,
             (QStringList{QString(), QStringLiteral("Л"), QStringLiteral("З")}));
    // no type: no line
    RunGuarded([dlg] { dlg->InsertExecute(); });
    // The whole message list is compared, so a second message would fail the test too. That is
    // also why the messages are cleared before the next step.
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Не указан тип ВС!")});
    QCOMPARE(dlg->Dataset()->RecordCount(), 0);
    env->clearMessages();
    chooserAnswers(A320);
    dlg->edTypeVs->PressEditButton();
    QCOMPARE(dlg->edTypeVs->text(), QStringLiteral("AIRBUS A320"));
    dlg->InsertExecute();
    QCOMPARE(env->messages(), QStringList());
    TPDListDataset *lines = dlg->Dataset();
    QCOMPARE(lines->FieldValue(QStringLiteral("Hr")).toInt(), 0);
    // Hour 5 replaces the proposed 0. The test expects an empty failure text, so a refused value
    // or post shows its reason in the output.
    QCOMPARE(failureText([&] {
                 lines->SetFieldValue(QStringLiteral("Hr"), 5);
                 lines->SetFieldValue(QStringLiteral("WS.Name"), QStringLiteral("Л"));
                 lines->SetFieldValue(QStringLiteral("M0"), 1500.0);
                 lines->Post();
             }),
             QString());
    // the next line: the hour after and the same season
    dlg->InsertExecute();
    // The proposal is the hour of the line before plus one: 5 + 1 = 6.
    QCOMPARE(lines->FieldValue(QStringLiteral("Hr")).toInt(), 6);
    QCOMPARE(lines->FieldValue(QStringLiteral("WS.Name")).toString(), QStringLiteral("Л"));
    lines->Post();
    // the head is locked while there are lines
    QVERIFY(dlg->HeadLocked());
    QVERIFY(dlg->edTypeVs->ReadOnly());
    // every column, the season at the right too, shows whole at the dialog's size
    QHeaderView *header = grid->view()->header();
    // The section at the last visual place is not always the one with the highest logical index,
    // so the index is looked up from the place. Its left edge plus its width must not pass the
    // viewport: 700 + 60 fits into 760 but not into 759.
    const int last = header->logicalIndex(header->count() - 1);
    QVERIFY2(header->sectionViewportPosition(last) + header->sectionSize(last) <= grid->view()->viewport()->width(),
             qPrintable(QStringLiteral("%1 + %2 > %3")
                            .arg(header->sectionViewportPosition(last))
                            .arg(header->sectionSize(last))
                            .arg(grid->view()->viewport()->width())));
    saveScreenshot(dlg, QStringLiteral("avia_gsm_norma_doc_dlg"));
    dlg->btnOk()->click();
    QCOMPARE(env->messages(), QStringList());
    // Committed before the tables are read back. The two lines expected are those for hours 5 and
    // 6.
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select count(*) from avia_gsm_norma_doc_line where avia_gsm_norma_doc_id = %1")
                       .arg(IDToStr(doc->GetID())))
                 .toInt(),
             2);
    QCOMPARE(plain(QStringLiteral("select type_vs_id from avia_gsm_norma_doc where avia_gsm_norma_doc_id = %1")
                       .arg(IDToStr(doc->GetID())))
                 .toLongLong(),
             A320);
}

// One fuel document per aircraft type: the test takes A320 with a stored document, has a second
// one refused for it, and then saves the same dialog with B738.
void TestAviaNormWindows::aSecondFuelDocumentForATypeIsRefused()
{
    addDoc<TpdAviaGsmNormaDoc>(fuelProcess.get(), A320);
    auto *doc = new TpdAviaGsmNormaDoc(env->session());
    keep.emplace_back(doc);
    doc->SetFlowProcessInID(fuelProcess->GetID());
    auto form = open(&TFormAviaGsmNormaDocDlg::staticMetaObject, doc, TParamsEdit::mdInsert);
    auto *dlg = static_cast<TFormAviaGsmNormaDocDlg *>(form.get());
    // without a type it cannot be saved either
    dlg->DatasetHead()->SetFieldValue(QStringLiteral("Num"), 7.0);
    // The number is filled in beforehand, so the missing type is the one complaint expected.
    dlg->btnOk()->click();
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Не указан тип ВС!")});
    env->clearMessages();
    chooserAnswers(A320);
    dlg->edTypeVs->PressEditButton();
    dlg->btnOk()->click();
    // Checked after both the choice and OK, so the test does not fix which of the two raises the
    // message. The speed dialog differs: there the message is expected right after the choice.
    QCOMPARE(env->messages(),
             QStringList{QStringLiteral("Для указанного типа ВС уже есть документ с нормами расхода топлива!")});
    // The refusal leaves the dialog open, and the rest of the test goes on in it with another
    // type.
    QVERIFY(dlg->isVisible());
    env->clearMessages();
    chooserAnswers(B738);
    dlg->edTypeVs->PressEditButton();
    dlg->btnOk()->click();
    QCOMPARE(env->messages(), QStringList());
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select count(*) from avia_gsm_norma_doc where type_vs_id = 4001")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select count(*) from avia_gsm_norma_doc where type_vs_id = 4002")).toInt(), 1);
}

// In the speed dialog a type that is already taken is refused as soon as it is chosen, and the
// former type comes back. The edited document has B738, while A320 belongs to the other one.
void TestAviaNormWindows::aTypeWithASpeedDocumentIsPutBack()
{
    addDoc<TpdAviaSpeedDoc>(speedProcess.get(), A320);
    auto *doc = addDoc<TpdAviaSpeedDoc>(speedProcess.get(), B738);
    auto form = open(&TFormAviaSpeedDocDlg::staticMetaObject, doc, TParamsEdit::mdEdit);
    auto *dlg = static_cast<TFormAviaSpeedDocDlg *>(form.get());
    QVERIFY2(dlg->windowTitle().startsWith(QStringLiteral("Технические скорости для порейсовой оплаты  [")),
             qPrintable(dlg->windowTitle()));
    DataGrid *grid = dlg->DBGrid();
    QCOMPARE(grid->band(grid->column(grid->columnByField(QStringLiteral("Km"))).band).caption, QStringLiteral("Тыс. км. "));
    QCOMPARE(grid->band(grid->column(grid->columnByField(QStringLiteral("V900"))).band).caption,
             QStringLiteral("Расстояние "));
    chooserAnswers(A320);
    dlg->edTypeVs->PressEditButton();
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Документ с таким типом ВС уже сушествует")});
    // Read from the working copy the dialog edits, not from doc, and then from the editor text:
    // both must be back at B738.
    QCOMPARE(qobject_cast<TpdAviaSpeedDoc *>(dlg->WorkingCopy())->TypeVsId(), TObjectID::fromInt(B738));
    QCOMPARE(dlg->edTypeVs->text(), QStringLiteral("BOEING 737-800"));
    // its own type is no conflict
    env->clearMessages();
    // The document being edited has this type in the database itself, so the duplicate check must
    // leave it out of the search.
    chooserAnswers(B738);
    dlg->edTypeVs->PressEditButton();
    QCOMPARE(env->messages(), QStringList());
    // a new line takes the next thousand km
    dlg->InsertExecute();
    QCOMPARE(dlg->Dataset()->FieldValue(QStringLiteral("Km")).toDouble(), 0.0);
    dlg->Dataset()->SetFieldValue(QStringLiteral("Km"), 3.0);
    dlg->Dataset()->SetFieldValue(QStringLiteral("V0"), 520.0);
    dlg->Dataset()->Post();
    dlg->InsertExecute();
    // The proposal follows the last line, not the count of lines: after a line with 3 comes 4,
    // although it is only the second line.
    QCOMPARE(dlg->Dataset()->FieldValue(QStringLiteral("Km")).toDouble(), 4.0);
    dlg->Dataset()->Post();
    saveScreenshot(dlg, QStringLiteral("avia_speed_doc_dlg"));
    dlg->btnOk()->click();
    QCOMPARE(env->messages(), QStringList());
}

// One document of each kind is stored, so each list must show exactly one row, with the name of
// the aircraft type and not its id.
void TestAviaNormWindows::listsShowTheDocumentsWithTheirType()
{
    addDoc<TpdAviaGsmNormaDoc>(fuelProcess.get(), A320);
    addDoc<TpdAviaSpeedDoc>(speedProcess.get(), B738);
    const struct
    {
        TFormClass cls;
        const char *type;
        const char *shot;
    } lists[] = {{&TFormAviaGsmNormaDoc::staticMetaObject, "AIRBUS A320", "avia_gsm_norma_docs"},
                 {&TFormAviaSpeedDoc::staticMetaObject, "BOEING 737-800", "avia_speed_docs"}};
    for (const auto &l : lists) {
        // Declared before the form, so it is destroyed after the form that was given its address.
        TParamsDBGrid listParams;
        listParams.ListType = 1;
        std::unique_ptr<TFormBaseDBGrid> form(
            TFormBaseDBGrid::CreateWithParams(l.cls, &listParams, QStringLiteral("DEF")));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(env->messages(), QStringList());
        TPDListDataset *ds = form->Dataset();
        QCOMPARE(ds->RecordCount(), 1);
        QCOMPARE(ds->Value(0, ds->FieldIndex(QStringLiteral("TypeVs.Name"))).toString(), QString::fromUtf8(l.type));
        saveScreenshot(form.get(), QString::fromLatin1(l.shot));
    }
}

// Supplies main() with an application object for the widgets. The moc include below is needed
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAviaNormWindows)
#include "tst_avia_norm_windows.moc"
