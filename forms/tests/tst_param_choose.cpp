// Choosing the values of reference-book parameters on a real database: the single and multi
// choice through the reference-book chooser, the chosen-values form "Выбор значений", the keys of
// the vertical grid, the file pick and the lookup row of kind 13.
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/grid/param_strip.h>
#include <forms/grid/vertical_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/params/param_grid.h>
#include <forms/params/param_values_form.h>
#include <reports/form_pd_report_params.h>

#include <core/model/fw_list.h>
#include <core/sql/sd_kinds.h>
#include <core/model/pd_list_dataset.h>

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QTemporaryDir>
#include <core/base/fw_types.h>
#include <core/script/fw_script.h>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTest>
#include <QTreeView>

using namespace zelmar::testing;

namespace {

// Builds a parameter from a field list read by position: kind second, setting sixth, filter
// eighth. The empty fifth entry and the "False" must stay, or setting and filter would slide into
// the wrong places. The object is created with new and belongs to the caller; add() keeps it until
// cleanup().
TpdReportInfoBase *chooserParam(TDMSession *session, int kind, const QString &name, const QString &caption,
                                const QString &setting = {}, const QString &filter = {})
{
    auto *p = new TpdReportInfoBase(session);
    p->LoadFromFields({QStringLiteral("0"), QString::number(kind), name, caption, QString(), setting,
                       QStringLiteral("False"), filter});
    return p;
}

// A vertical grid over a parameter set, with the choosers as its handlers.
struct GridHolder
{
    // Takes its steps in a fixed order: the grid must exist before BuildParamGrid fills it, and
    // the editor needs the row numbers that BuildParamGrid returns. The parameters stay the
    // property of the test, so they must outlive the holder.
    explicit GridHolder(const QList<TpdReportInfoBase *> &params)
        : set(params)
    {
        grid = new VerticalGrid;
        grid->resize(520, 220);
        // At this point editor is still null, so the handler gets a function that looks it up when
        // a button is pressed. Passing editor.get() directly would freeze the null pointer into
        // the handlers.
        const QList<int> rows = BuildParamGrid(set, grid, ParamChoiceHandlers(set, [this] { return editor.get(); }));
        editor = std::make_unique<TParamGridEditor>(grid, rows);
        InstallParamGridKeys(set, grid, [this] { return editor.get(); });
    }
    // The destructor body runs before the members are destroyed, so the grid goes while the set
    // and the editor that its handlers reach still exist.
    ~GridHolder() { delete grid; }
    TParamSet set;
    VerticalGrid *grid = nullptr;
    std::unique_ptr<TParamGridEditor> editor;
};

} // namespace

// Drives the choice code against a real test database, with the record chooser replaced by a queue
// of prepared answers. A test adds parameters, builds a grid or strip over them, triggers a choice
// by call, signal or key, and then compares three places: the request recorded in calls, the ids
// kept in the TParamSet and the text shown by the editor. Nothing carries over between tests,
// because init() builds the environment and cleanup() takes down the handler, the parameters and
// the session in that order.
class TestParamChoose : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        // The tests count on these rows having ids 1, 2 and 3 in this order. The second has an
        // empty name on purpose, for the choice whose field has nothing to show.
        MakeEditRows(env->session(), {{QStringLiteral("Бета"), QStringLiteral("usd")},
                                      {QString(), QStringLiteral("eur")},
                                      {QStringLiteral("Гамма"), QStringLiteral("rub")}});
        calls.clear();
    }
    // The handler goes first because it captures this test object and lives outside it. The
    // parameters were made with the session of env, so they are deleted before env is reset.
    void cleanup()
    {
        SetSelectFromNsiHandler({});
        for (TpdReportInfoBase *p : std::as_const(owned))
            delete p;
        owned.clear();
        env.reset();
    }

    void singleChoiceStoresTheIdAndShowsTheField();
    void singleChoiceSettingPartsByStyle_data();
    void singleChoiceSettingPartsByStyle();
    void deleteResetsTheChoice();
    void stripButtonChoosesAndDeleteClears();
    void multiChoiceAddsOnlyRecordsNotListed();
    void chosenValuesForm();
    void enterPressesTheButtonOfAFileRow();
    void lookupRowListsTheBook();
    void dateAndTimeRowsKeepOneTextForm();

private:
    // Installs a chooser that records the request and hands out the next prepared answer. A single
    // choice expects a pair of id and field value, a multi choice a list of ids or one bare id. It
    // has to be called before the choice it is to answer.
    void answer(const QList<QVariant> &answers)
    {
        // The queue is shared because the handler may be copied when it is stored; copies with
        // queues of their own would hand out the same answer again.
        auto queue = std::make_shared<QList<QVariant>>(answers);
        SetSelectFromNsiHandler([this, queue](const TNsiChoice &choice, QVariant &value) {
            calls << choice;
            // Running out of answers plays the user cancelling the chooser. The request has
            // already been recorded by then, so calls counts cancelled choices too.
            if (queue->isEmpty())
                return false;
            value = queue->takeFirst();
            return true;
        });
    }
    // Creates a parameter and keeps it for cleanup(). When a holder is built from owned, the order
    // of the add() calls gives the parameter indexes used in the test.
    TpdReportInfoBase *add(int kind, const QString &name, const QString &caption, const QString &setting = {},
                           const QString &filter = {})
    {
        owned << chooserParam(env->session(), kind, name, caption, setting, filter);
        return owned.last();
    }

    std::unique_ptr<FormsTestEnv> env;
    QList<TpdReportInfoBase *> owned;
    QList<TNsiChoice> calls;
};

// Follows one book parameter through two choices and a cancel. The setting "12,Name" must turn
// into node 12 and key fields "ID;Name", and the filter's placeholders into the current texts of
// the rows.
void TestParamChoose::singleChoiceStoresTheIdAndShowsTheField()
{
    add(0, QStringLiteral("CODE"), QStringLiteral("Код"));
    add(2, QStringLiteral("ROW"), QStringLiteral("Запись"), QStringLiteral("12,Name"),
        QStringLiteral("kod = '{value}' and name <> '{CODE}'"));
    GridHolder h(owned);
    h.editor->SetValue(0, QStringLiteral("x"));
    // The apostrophe checks the quoting: {value} takes this row's own text and must arrive as
    // 'O''Neil', while {CODE} takes the text of the other parameter, giving 'x'.
    h.editor->SetValue(1, QStringLiteral("O'Neil"));
    // Two answers for three choices: record 3 with a name, record 2 with an empty one, and then an
    // empty queue, which acts as a cancel.
    answer({QVariantList{3, QStringLiteral("Гамма")}, QVariantList{2, QString()}});
    QVERIFY(ChooseParamRecord(*h.editor, h.set, 1));
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).KeyFields, QStringLiteral("ID;Name"));
    QCOMPARE(calls.at(0).NodeNum, 12);
    QCOMPARE(calls.at(0).MultiChoice, false);
    QCOMPARE(calls.at(0).ReadOnly, true);
    QCOMPARE(calls.at(0).ListType, 0);
    QCOMPARE(calls.at(0).Condition, QStringLiteral("kod = 'O''Neil' and name <> 'x'"));
    // The id is kept as text in the set, apart from the shown name in the editor. Both have to
    // change together, or the parameter would show one record and pass on another.
    QCOMPARE(h.set.ParamIDs.at(1), QStringLiteral("3"));
    QCOMPARE(h.editor->Value(1).toString(), QStringLiteral("Гамма"));
    QCOMPARE(h.set.BusyParam, -1);
    // a record with an empty field shows "ПУСТО"
    QVERIFY(ChooseParamRecord(*h.editor, h.set, 1));
    QCOMPARE(h.set.ParamIDs.at(1), QStringLiteral("2"));
    QCOMPARE(h.editor->Value(1).toString(), QStringLiteral("ПУСТО"));
    // a cancelled chooser leaves the parameter as it was
    QVERIFY(!ChooseParamRecord(*h.editor, h.set, 1));
    QCOMPARE(h.set.ParamIDs.at(1), QStringLiteral("2"));
    QCOMPARE(h.editor->Value(1).toString(), QStringLiteral("ПУСТО"));
}

// Lists how many setting parts the styles accept: five for the grid, four for the strip, three for
// the controls. One part more than the strip or the controls accept must fail with the whole
// setting quoted in the message. An empty failure means that the choice has to succeed.
void TestParamChoose::singleChoiceSettingPartsByStyle_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("filterName");
    // The fourth part is the one expected back as FilterName; the three-part row below therefore
    // expects an empty name.
    const QString five = QStringLiteral("12,TpdEditRow,Name,Поставщики,3");
    QTest::newRow("grid, five parts") << int(TParamStyle::Grid) << five << QString() << QStringLiteral("Поставщики");
    QTest::newRow("strip, five parts") << int(TParamStyle::Strip) << five
                                       << (QStringLiteral("Неверная настройка ") + five) << QString();
    QTest::newRow("strip, four parts") << int(TParamStyle::Strip) << QStringLiteral("12,TpdEditRow,Name,Поставщики")
                                       << QString() << QStringLiteral("Поставщики");
    QTest::newRow("controls, four parts") << int(TParamStyle::Controls) << QStringLiteral("12,TpdEditRow,Name,Поставщики")
                                          << QStringLiteral("Неверная настройка 12,TpdEditRow,Name,Поставщики") << QString();
    QTest::newRow("controls, three parts") << int(TParamStyle::Controls) << QStringLiteral("12,TpdEditRow,Name")
                                           << QString() << QString();
}

// Runs the choice against an editor with no widget behind it, so that the style is the one thing
// that differs between rows. The request, the text and the id are compared just for rows that
// should succeed, since after a refused setting there may be no recorded call to read.
void TestParamChoose::singleChoiceSettingPartsByStyle()
{
    QFETCH(int, style);
    QFETCH(QString, setting);
    QFETCH(QString, failure);
    QFETCH(QString, filterName);
    // an editor of the given style holding texts in memory
    struct Memory : TParamEditor
    {
        TParamStyle style;
        // One null entry for the single parameter. SetValue writes through values[i], which needs
        // an existing index, while Value() returns a null variant for an index outside the list.
        QVariantList values{QVariant()};
        TParamStyle Style() const override { return style; }
        QVariant Value(int i) const override { return values.value(i); }
        void SetValue(int i, const QVariant &v) override { values[i] = v; }
        QString RowCaption(int) const override { return QStringLiteral("1. Запись"); }
    } editor;
    // style has no initial value, so it must be set before the editor is handed to
    // ChooseParamRecord.
    editor.style = TParamStyle(style);
    add(2, QStringLiteral("ROW"), QStringLiteral("Запись"), setting);
    TParamSet set(owned);
    // The explicit QVariant keeps the pair together as one answer. A lone QVariantList in braces
    // has the same type as the queue, so it could be taken for the queue itself and split into the
    // answers 1 and "Бета".
    answer({QVariant(QVariantList{1, QStringLiteral("Бета")})});
    QCOMPARE(failureText([&] { ChooseParamRecord(editor, set, 0); }), failure);
    if (failure.isEmpty()) {
        QCOMPARE(calls.at(0).FilterName, filterName);
        QCOMPARE(editor.values.at(0).toString(), QStringLiteral("Бета"));
        QCOMPARE(set.ParamIDs.at(0), QStringLiteral("1"));
    }
}

// Clears a single and a multi choice by key. Both are filled first, so that the empty state
// afterwards can come from the key press alone.
void TestParamChoose::deleteResetsTheChoice()
{
    add(2, QStringLiteral("ROW"), QStringLiteral("Запись"), QStringLiteral("12,Name"));
    add(7, QStringLiteral("ROWS"), QStringLiteral("Записи"), QStringLiteral("12,TpdEditRow,Name"));
    GridHolder h(owned);
    h.grid->show();
    answer({QVariantList{3, QStringLiteral("Гамма")}, QVariantList{1, 3}});
    QVERIFY(ChooseParamRecord(*h.editor, h.set, 0));
    // The second argument is the number of the pressed button: 0 adds records through the chooser,
    // 1 opens the form with the chosen values. Here it puts the ids 1 and 3 into the list.
    ChooseParamRecords(*h.editor, 0, h.set, 1, env->session());
    QCOMPARE(h.set.Filter(1)->GetList()->Count(), 2);

    h.editor->FocusRow(0);
    QTest::keyClick(h.grid->view(), Qt::Key_Delete);
    // A cleared single choice goes back to the id "0", not to an empty string, so code that tests
    // for a missing choice has to compare with that.
    QCOMPARE(h.set.ParamIDs.at(0), QStringLiteral("0"));
    QVERIFY(h.editor->Value(0).toString().isEmpty());
    h.editor->FocusRow(1);
    QTest::keyClick(h.grid->view(), Qt::Key_Backspace);
    QCOMPARE(h.set.Filter(1)->GetList()->Count(), 0);
    QVERIFY(h.editor->Value(1).toString().isEmpty());
}

void TestParamChoose::stripButtonChoosesAndDeleteClears()
{
    add(2, QStringLiteral("ROW"), QStringLiteral("Запись"), QStringLiteral("12,Name"));
    TParamSet set(owned);
    TParamStrip strip;
    TParamStripEditor editor(&strip);
    int changes = 0;
    BuildParamColumns(set, &strip, ParamChoiceHandlers(set, [&editor] { return &editor; }, [&changes] { ++changes; }));
    InstallParamStripKeys(set, &strip, [&editor] { return &editor; });
    strip.show();
    answer({QVariant(QVariantList{2, QString()})});
    Q_EMIT strip.ButtonClicked(0, 0);
    QCOMPARE(set.ParamIDs.at(0), QStringLiteral("2"));
    // only the vertical grid shows "ПУСТО"
    QVERIFY(editor.Value(0).toString().isEmpty());
    QVERIFY(changes > 0);
    // The chosen record had an empty name, so the line is blank already. Without a text put back
    // here, the check after the Delete key would pass even if the key cleared nothing.
    editor.SetValue(0, QStringLiteral("Альфа"));
    QTest::keyClick(strip.ValueCell(0), Qt::Key_Delete);
    QCOMPARE(set.ParamIDs.at(0), QStringLiteral("0"));
    QVERIFY(editor.Value(0).toString().isEmpty());
}

// Makes three additions to one list: {1, 3} gives 1,3; {3} changes nothing; the bare id 2 gives
// 1,3,2. New ids go to the end, so the list keeps the order of choice and is not sorted.
void TestParamChoose::multiChoiceAddsOnlyRecordsNotListed()
{
    add(7, QStringLiteral("ROWS"), QStringLiteral("Записи"), QStringLiteral("12,TpdEditRow,Name"));
    GridHolder h(owned);
    answer({QVariantList{1, 3}, QVariantList{3}, QVariant(2)});
    ChooseParamRecords(*h.editor, 0, h.set, 0, env->session());
    QCOMPARE(calls.at(0).KeyFields, QStringLiteral("ID"));
    QCOMPARE(calls.at(0).MultiChoice, true);
    QCOMPARE(calls.at(0).ListType, TFormBaseDBGrid::KeepListType);
    QCOMPARE(h.set.Filter(0)->IDTexts(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    // The shown text joins the Name fields of the listed records with a comma and no space.
    QCOMPARE(h.editor->Value(0).toString(), QStringLiteral("Бета,Гамма"));
    // an already listed record adds nothing
    ChooseParamRecords(*h.editor, 0, h.set, 0, env->session());
    QCOMPARE(h.set.Filter(0)->IDTexts(), (QStringList{QStringLiteral("1"), QStringLiteral("3")}));
    // one id on its own
    ChooseParamRecords(*h.editor, 0, h.set, 0, env->session());
    QCOMPARE(h.set.Filter(0)->IDTexts(), (QStringList{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2")}));
}

// Starts with record 1 in the list and opens the form with button 1. The form's row count then
// goes from 1 to 2 on insert, since record 1 is already there, and back to 1 on delete, which
// leaves record 3.
void TestParamChoose::chosenValuesForm()
{
    add(7, QStringLiteral("ROWS"), QStringLiteral("Записи"), QStringLiteral("12,TpdEditRow,Name,Поставщики"),
        QStringLiteral("kod <> 'x'"));
    GridHolder h(owned);
    answer({QVariant(QVariantList{1})});
    ChooseParamRecords(*h.editor, 0, h.set, 0, env->session());
    calls.clear();
    // in the form: add records 1 (listed already) and 3, then delete the current one (record 1)
    answer({QVariant(QVariantList{1, 3})});
    // What the form shows is copied out and compared after it has closed. A failing check inside
    // the lambda returns from the lambda alone, so it would skip reject() and leave the form open.
    int shownRows = -1, afterInsert = -1, afterDelete = -1;
    QString caption, column;
    // Has to be set up before ChooseParamRecords below, which does not return until the form is
    // closed.
    answerModal([&](QWidget *modal) {
        auto *form = qobject_cast<TFormBaseFilter *>(modal);
        QVERIFY(form);
        caption = form->windowTitle();
        column = form->DBGrid()->column(form->DBGrid()->columnCount() - 1).caption;
        shownRows = form->RecordsDataset()->RecordCount();
        form->Action(QStringLiteral("aInsert"))->trigger();
        afterInsert = form->RecordsDataset()->RecordCount();
        // Makes record 1 the current one, so that the delete leaves the record just added.
        form->RecordsDataset()->SetCurrentRow(0);
        saveScreenshot(form, QStringLiteral("param_chosen_values"));
        // A second answer is prepared before DeleteExecute(), because the confirmation box holds
        // up that call until a button is clicked.
        answerModal([](QWidget *box) {
            auto *question = qobject_cast<QMessageBox *>(box);
            QVERIFY(question);
            QCOMPARE(question->text(), QStringLiteral("Удалить запис(и)ь?"));
            QCOMPARE(question->windowTitle(), QStringLiteral("Вопрос"));
            question->button(QMessageBox::Yes)->click();
        });
        form->DeleteExecute();
        afterDelete = form->RecordsDataset()->RecordCount();
        // The form is left by reject(), yet its records must still reach the parameter: rejecting
        // here does not undo the insert and the delete.
        form->reject();
    });
    ChooseParamRecords(*h.editor, 1, h.set, 0, env->session());
    QCOMPARE(caption, QStringLiteral("Выбор значений"));
    QCOMPARE(column, QStringLiteral("Значение"));
    QCOMPARE(shownRows, 1);
    QCOMPARE(afterInsert, 2);
    QCOMPARE(afterDelete, 1);
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).FilterName, QStringLiteral("Поставщики"));
    QCOMPARE(calls.at(0).Transaction, true);
    QCOMPARE(calls.at(0).MultiChoice, true);
    // closing hands the form's records to the parameter
    QCOMPARE(h.set.Filter(0)->IDTexts(), QStringList{QStringLiteral("3")});
    QCOMPARE(h.editor->Value(0).toString(), QStringLiteral("Гамма"));
}

// Compares a plain text row, where the Enter key is not taken and ParamGridEnterKey returns false,
// with a file row, where it runs the file dialog and stores the path.
void TestParamChoose::enterPressesTheButtonOfAFileRow()
{
    add(0, QStringLiteral("CODE"), QStringLiteral("Код"));
    add(8, QStringLiteral("FILE"), QStringLiteral("Файл"));
    GridHolder h(owned);
    h.grid->show();
    // ParamFileDialog() gives access to a replaceable function, so a fixed path stands in for a
    // real dialog. The former function goes back before the last comparison, so a failure there
    // cannot leave the replacement in place.
    const auto kept = ParamFileDialog();
    ParamFileDialog() = [](QWidget *) { return QStringLiteral("/tmp/rates.xls"); };
    h.editor->FocusRow(0);
    QVERIFY(!ParamGridEnterKey(Qt::Key_Return, h.grid));
    h.editor->FocusRow(1);
    QTest::keyClick(h.grid->view(), Qt::Key_Return);
    ParamFileDialog() = kept;
    QCOMPARE(h.editor->Value(1).toString(), QStringLiteral("/tmp/rates.xls"));
}

// The setting separates its parts with ^ and the items inside a part with semicolons. Of the three
// rows, the filter drops the one with code "eur", so the list must hold two.
void TestParamChoose::lookupRowListsTheBook()
{
    add(13, QStringLiteral("LOOK"), QStringLiteral("Запись"),
        QStringLiteral("TpdEditRow^a.name;a.kod^NAME;KOD^Наименование;Код^^ID"), QStringLiteral("a.kod <> 'eur'"));
    GridHolder h(owned);
    // Category rows take up grid rows as well, so a parameter index has to go through RowOf()
    // before it is used on the grid. The editor kind carries that grid row number, which keeps
    // lookup rows apart.
    const int row = h.editor->RowOf(0);
    QCOMPARE(h.grid->rowEditor(row).editorKind, QStringLiteral("LookupRow%1").arg(row));
    auto *list = h.grid->findChild<QStandardItemModel *>();
    QVERIFY(list);
    QCOMPARE(list->rowCount(), 2);
}

// Sends a date and a time through every output the parameters have here: row text, published
// variables, description and values file. All of them start from the same two committed values.
void TestParamChoose::dateAndTimeRowsKeepOneTextForm()
{
    GridHolder holder({add(3, QStringLiteral("DAT"), QStringLiteral("Дата")),
                       add(4, QStringLiteral("TM"), QStringLiteral("Время"))});
    // The values the rows' date and time editors commit.
    const QList<QVariant> entered{QDate(2024, 2, 1), QTime(10, 30)};
    for (int i = 0; i < 2; ++i)
        holder.grid->setRowValue(holder.editor->RowOf(i), entered.at(i));
    QCOMPARE(ParamText(*holder.editor, 0), QStringLiteral("01.02.2024"));
    QCOMPARE(ParamText(*holder.editor, 1), QStringLiteral("10:30:00"));

    QVariantMap published;
    PublishParamVariables(holder.set, *holder.editor,
                          [&](const QString &name, const QString &, const QVariant &v) { published[name] = v; });
    // Variables carry dates and times as numbers of days: 10:30 is 10.5 hours, so 10.5 / 24 =
    // 0.4375. The date is compared with the value that TDateTime gives for the same day.
    QCOMPARE(published.value(QStringLiteral("TM")).toDouble(), 10.5 / 24);
    QCOMPARE(published.value(QStringLiteral("DAT")).toDouble(), TDateTime::fromDate(QDate(2024, 2, 1)).value);
    QString described;
    DescribeParamValues(holder.set, *holder.editor, described);
    // One "(caption = value) " group follows another, and the last keeps its trailing space.
    QCOMPARE(described, QStringLiteral("(Дата = 01.02.2024) (Время = 10:30:00) "));

    // The values file keeps the same texts, and they come back into the editors.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("values.list"));
    SaveParamValues(holder.set, *holder.editor, file);
    // New parameters with the same names and a new grid, so the values found here can have come
    // from the file and not from the first holder.
    GridHolder again({add(3, QStringLiteral("DAT"), QStringLiteral("Дата")),
                      add(4, QStringLiteral("TM"), QStringLiteral("Время"))});
    LoadParamValues(again.set, *again.editor, file);
    // The rows must hold a date and a time again, equal to what was entered, although the file
    // keeps them as text.
    QCOMPARE(again.grid->rowValue(again.editor->RowOf(0)), entered.at(0));
    QCOMPARE(again.grid->rowValue(again.editor->RowOf(1)), entered.at(1));
    QCOMPARE(ParamText(*again.editor, 1), QStringLiteral("10:30:00"));
}

QTEST_MAIN(TestParamChoose)
#include "tst_param_choose.moc"
