// The numerators list: the rows and actions by the user's rights, the period pick column and the
// refusal of an id generator's name.
#include <refbooks/windows/sprstd_sequences_form.h>

#include <forms/tests/list_form_fixture.h>

#include "refbooks_org_testing.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_messages.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace zelmar::testing;

namespace {

// Beside the generators the environment's sessions keep: a row of id 0, a monthly numerator and
// the generator of one table.
const char *const SequencesSeed[] = {
    "insert into sequences (id, name, fvalue, ftype) values (0, 'ZERO', 1, 0)",
    "insert into sequences (id, name, fvalue, ftype, dat_beg, dat_end) "
    "values (5, 'KASSA', 12, 2, '2009-02-14 00:00:00', '2009-02-28 00:00:00')",
    "insert into sequences (id, name, fvalue, ftype) values (6, 'OBJECTID_ORG', 40, 0)",
};

} // namespace

// QObject has to stay the first base, as moc requires. Messages that would open a window are
// caught in shown, so a refused save can be checked without a modal box.
class TestSequencesForm : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestSequencesForm() : ListFormFixture(QStringLiteral("sequences-form")) {}

private Q_SLOTS:
    void init()
    {
        // The environment may not exist at all after a failure, hence the null check before its
        // error text is read.
        QVERIFY2(MakeRefbooksEnv(*this, SequencesSeed), qPrintable(env ? env->errorString() : QString()));
        shown.clear();
        // The previous handler is kept for cleanup(). The lambda captures this, so it must not
        // remain installed beyond the test.
        kept = SetShowMessageHandler([this](const QString &text) { shown << text; });
    }
    void cleanup()
    {
        // Puts the earlier handler back before the environment goes. The list window is a local of
        // the test and is already destroyed here, so its parameters can be dropped last.
        SetShowMessageHandler(kept);
        dropEnv();
        opened.clear();
    }

    void administratorSeesEveryNumerator();
    void userWithoutRightsSeesNoGenerators();
    void generatorNameIsRefused();

private:
    // The window parameters gather in opened, which outlives the form returned to the test.
    std::unique_ptr<TFormSequences> open() { return OpenListForm<TFormSequences>(opened, 0, QVariant()); }
    static QStringList names(TFormSequences *form)
    {
        QStringList out;
        TPDListDataset *ds = form->Dataset();
        for (int r = 0; r < ds->RecordCount(); ++r)
            out << ds->Value(r, ds->FieldIndex(QStringLiteral("Name"))).toString();
        // Sorted, so that comparisons do not depend on the order of the list.
        out.sort();
        return out;
    }
    // The button's place on the toolbar is an action named after it, brxInsert giving
    // brxInsertPlace, and its visibility is what counts. A missing action is reported as not
    // shown.
    static bool toolButtonShown(TFormSequences *form, const char *name)
    {
        const QAction *place = form->ToolButtonsPanel()->findChild<QAction *>(QLatin1String(name) + QStringLiteral("Place"));
        return place && place->isVisible();
    }

    std::vector<std::unique_ptr<TParamsCxGrid>> opened;
    // Texts of the caught messages in the order they came, emptied before each test.
    QStringList shown;
    TShowMessageHandler kept;
};

void TestSequencesForm::administratorSeesEveryNumerator()
{
    auto form = open();
    // the rows of an id of 0 or less stay out of sight for everyone
    const QStringList all = names(form.get());
    // Checked by membership and not by an exact list, because the table also holds the generators
    // of the environment's own sessions.
    QVERIFY(all.contains(QStringLiteral("KASSA")) && all.contains(QStringLiteral("OBJECTID_ORG")));
    QVERIFY(!all.contains(QStringLiteral("ZERO")));
    TPDList *rows = form->Dataset()->PDList();
    // Goes through the records themselves, so that other rows with an id of 0 or less would be
    // caught too and not just the seeded ZERO.
    for (int i = 0; i < rows->Count(); ++i)
        QVERIFY(rows->Item(i)->GetID().toInt() > 0);
    QVERIFY(form->MenuItem(QStringLiteral("miInsert"))->isVisible());
    QVERIFY(toolButtonShown(form.get(), "brxInsert"));
    // "На срок" offers the five types in their order; the period is read from the start
    DataGrid *grid = form->DBGrid();
    // Looked up by field name, so the check does not depend on where the column stands.
    const GridColumn type = grid->column(grid->columnByField(QStringLiteral("TypeObject.Name")));
    QCOMPARE(type.caption, QStringLiteral("На срок"));
    QCOMPARE(type.editor.items, (QStringList{QStringLiteral("нет"), QStringLiteral("день"), QStringLiteral("месяц"),
                                            QStringLiteral("квартал"), QStringLiteral("год")}));
    TPDListDataset *ds = form->Dataset();
    // Makes KASSA the current row; the reads and the edit below all work on that row.
    QVERIFY(ds->Locate(QStringLiteral("ID"), QStringLiteral("5")));
    // The stored ftype is the position in the pick list counted from 0: 2 gives месяц here, and
    // год, chosen below, is stored as 4.
    QCOMPARE(ds->FieldValue(QStringLiteral("TypeObject.Name")).toString(), QStringLiteral("месяц"));
    // The seeded period runs from 14 to 28 February 2009, which is named by its month.
    QCOMPARE(ds->FieldValue(QStringLiteral("Period")).toString(), QStringLiteral("Февраль"));
    // choosing "год" in the pick column moves the end of the period
    QVERIFY(ds->setData(ds->index(ds->CurrentRow(), ds->FieldIndex(QStringLiteral("TypeObject.Name"))),
                        QStringLiteral("год"), Qt::EditRole));
    // The values are read back from the table below, so the edit has to be posted first.
    ds->Post();
    QCOMPARE(SessionValue(session(), QStringLiteral("select ftype from sequences where id = 5")).toInt(), 4);
    // The end moves from 28 February to the last day of 2009, the year the period is in. The cast
    // drops the time of day.
    QCOMPARE(SessionValue(session(), QStringLiteral("select cast(dat_end as date) from sequences where id = 5")).toDate(),
             QDate(2009, 12, 31));
    saveScreenshot(form.get(), QStringLiteral("sequences_admin"));
}

// Rights are tested at three levels: the rows in the list, the visible commands, and the actions
// when they are triggered directly.
void TestSequencesForm::userWithoutRightsSeesNoGenerators()
{
    env->loginAs(env->user());
    auto form = open();
    QVERIFY(!form->HasFullRights());
    // KASSA alone is left: ZERO falls out by its id and OBJECTID_ORG because generators are kept
    // from this user.
    QCOMPARE(names(form.get()), QStringList{QStringLiteral("KASSA")});
    for (const char *item : {"miInsert", "miDelete", "miCopy"})
        QVERIFY2(!form->MenuItem(QLatin1String(item))->isVisible(), item);
    for (const char *button : {"brxInsert", "brxDelete", "brxCopy"})
        QVERIFY2(!toolButtonShown(form.get(), button), button);
    // Refresh stays, which also shows that the toolbar is there and that the buttons above are
    // hidden by rights.
    QVERIFY(toolButtonShown(form.get(), "brxRefresh"));
    // the actions themselves do nothing
    form->Dataset()->Cancel();
    // Triggering the action goes around the hidden menu items and buttons, so this checks the
    // refusal in the command itself.
    form->Action(QStringLiteral("aInsert"))->trigger();
    form->Action(QStringLiteral("aCopy"))->trigger();
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    QVERIFY(form->Dataset()->State() != TPDListDataset::dsInsert);
    form->Action(QStringLiteral("aDelete"))->trigger();
    // Read from the table, since a row that is still on screen would not prove that it is still
    // stored.
    QCOMPARE(SessionValue(session(), QStringLiteral("select count(*) from sequences where id = 5")).toInt(), 1);
    saveScreenshot(form.get(), QStringLiteral("sequences_user"));
}

void TestSequencesForm::generatorNameIsRefused()
{
    auto form = open();
    TPDListDataset *ds = form->Dataset();
    ds->Cancel();
    // The pending state was cancelled just before, so the insert starts from a settled dataset.
    form->Action(QStringLiteral("aInsert"))->trigger();
    QCOMPARE(ds->State(), TPDListDataset::dsInsert);
    // The cell accepts the name, in lower case here; the refusal comes later, when the row is
    // posted.
    QVERIFY(ds->setData(ds->index(ds->CurrentRow(), ds->FieldIndex(QStringLiteral("Name"))), QStringLiteral("objectid_x"),
                        Qt::EditRole));
    // the save button posts the row: the numerators refuse the name and nothing is stored
    form->ToolButtonsPanel()->findChild<QToolButton *>(QStringLiteral("brxSave"))->click();
    // One message for one attempt, and its text has to name the reserved word in upper case
    // whatever case was typed.
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().contains(QLatin1String("OBJECTID")), qPrintable(shown.first()));
    // Compares in upper case, so the row would be found whether it was stored as typed or
    // converted.
    QCOMPARE(SessionValue(session(), QStringLiteral("select count(*) from sequences where upper(name) = 'OBJECTID_X'"))
                 .toInt(),
             0);
}

QTEST_MAIN(TestSequencesForm)
#include "tst_sequences_form.moc"
