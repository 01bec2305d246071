// The filter frames of the first-family list form on a real database: the frame chosen by the
// definition files, its where text through the filter script, OK and the required values, the
// positioned controls, and the reference-book choice frame.
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/zelmar_bin.h>
#include <forms/grid/param_strip.h>
#include <QRegularExpression>
#include <forms/lists/brx_db_grid.h>
#include <forms/params/filter_frames.h>
#include <forms/base/form_base.h>
#include <forms/grid/grid_editors.h>
#include <forms/lists/list_settings.h>
#include <forms/lists/nsi_select.h>
#include <forms/params/param_controls.h>
#include <reports/form_pd_report_params.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>

using namespace zelmar::testing;

// List form under test, with two text columns over the TpdEditRow records. Its class name is also
// the folder name under FormSettings and the stem of each definition file the tests write, so
// renaming the class means changing those paths too.
class TFormFilteredList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    // make() passes only the meta-object of the class, and Qt can construct an object from a
    // meta-object only through a constructor marked Q_INVOKABLE.
    Q_INVOKABLE explicit TFormFilteredList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Список с фильтром"));
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        DBGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
        ClientArea()->setMinimumSize(640, 360);
    }
};

namespace {

// The choice frame over the test rows.
class TFrameEditRows : public TFrameBaseFilter
{
public:
    using TFrameBaseFilter::TFrameBaseFilter;
    TPDClass ListClass() const override { return &TPDList::staticMetaObject; }
    TPDClass RecordClass() const override { return &TpdEditRow::staticMetaObject; }
    // The positioned book control names the same node in its setting "6001,Name", so both ways of
    // choosing a record are checked against one number.
    int NodeNum() const override { return 6001; }
    // The column name goes into the chooser's condition exactly as spelt here, for example "id not
    // in (3,9)", and it is also the key field asked for.
    QString IdColumn() const override { return QStringLiteral("id"); }
    // Supplies the tree text of a chosen record. The chooser answers with an id alone, so the name
    // has to come from the record itself: id 4 shows as "Дельта".
    QString DisplayText(TPDObject *record) const override { return record->property("Name").toString(); }
};

// A definition line: kind, name, caption, setting, required, then the coordinates.
QString line(int id, int kind, const QString &name, const QString &caption, const QString &setting = {},
    bool required = false, int left = 0, int top = 0, int leftLabel = 0, int width = 0)
{
    // The fields are told apart by position only, so all fourteen are written even when empty. The
    // coordinates are fields ten to thirteen (left, top, label left, width), and the last field is
    // the hint that the test later finds as the control's tooltip.
    return QStringList{QString::number(id), QString::number(kind), name, caption, QStringLiteral("Подсказка"), setting,
        required ? QStringLiteral("True") : QStringLiteral("False"), QString(), QStringLiteral("0"),
        QString::number(left), QString::number(top), QString::number(leftLabel), QString::number(width),
        caption + QStringLiteral(": подсказка")}
        .join(u'\t');
}

// The name filter; the script splices the typed text by the safety rule, and counts with "*".
const QString NameScript = QStringLiteral(
    "Result = '';\n"
    "if (NAME != '') Result = ' and name like ' + SQLQuote(NAME) + ' and (select count(*) from edit_rows) > 0';\n");

} // namespace

// Each test writes its definition files first and then creates the form through make(), because
// the form picks its filter frame from the files present at that time. A test that changes the
// definition therefore makes a new form, while a changed script is seen by the existing frame.
class TestFilterFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        // The order of the rows matters, because the tests address them by ids that follow it: the
        // fourth row is id 4, "Дельта", and the fifth is id 5, "Эпсилон". Just the first two names
        // contain "abc", so that filter must reduce nine rows to two.
        MakeEditRows(env->session(), {{QStringLiteral("abc один"), QStringLiteral("usd")},
                                      {QStringLiteral("два abc"), QStringLiteral("eur")},
                                      {QStringLiteral("Гамма"), QStringLiteral("rub")},
                                      {QStringLiteral("Дельта"), QStringLiteral("usd")},
                                      {QStringLiteral("Эпсилон"), QStringLiteral("usd")},
                                      {QStringLiteral("Дзета"), QStringLiteral("usd")},
                                      {QStringLiteral("Эта"), QStringLiteral("usd")},
                                      {QStringLiteral("Тета"), QStringLiteral("usd")},
                                      {QStringLiteral("Йота"), QStringLiteral("usd")}});
        SetBundleMode(false);
        folder = env->reportsFolder() + QStringLiteral("/FormSettings/TFormFilteredList");
        // QFile does not create missing folders, so without this put() could not open its files.
        QDir().mkpath(folder);
        // Repeated before each test because cleanup() empties the frame maker.
        RegisterFilterFrames();
    }
    void cleanup()
    {
        // These hooks are global, and the lambdas the tests install capture local variables by
        // reference. Left in place after the test function returns, they would refer to variables
        // that no longer exist.
        ListFilterFrameMaker() = nullptr;
        SetSelectFromNsiHandler(nullptr);
        SetShowMessageHandler(nullptr);
        env.reset();
    }

    void bothDefinitionsGiveThePositionedControls();
    void noDefinitionMeansNoSearch();
    void typedWildcardsReachTheWhereText();
    void okWithAMissingRequiredValueDoesNothing();
    void positionedControlsStyle();
    void baseFilterChoosesOutsideTheListedRecords();

private:
    // Opening with WriteOnly truncates, so a second call with the same name replaces the whole
    // file. The file is closed when the function returns, so the form or the script reader finds
    // the complete text.
    void put(const QString &name, const QString &text)
    {
        QFile f(folder + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The caller owns the returned form but also keeps the parameters, which should be declared
    // before the form so that they outlive it. The cast holds because the class handed over is
    // TFormFilteredList itself.
    std::unique_ptr<TFormFilteredList> make(TParamsDBGrid *params)
    {
        return std::unique_ptr<TFormFilteredList>(static_cast<TFormFilteredList *>(
            TFormBaseDBGrid::CreateWithParams(&TFormFilteredList::staticMetaObject, params, QStringLiteral("DEF"))));
    }
    // Gives null for a control that is not a line edit, and the callers use the result unchecked.
    // It is meant for the text and date controls, not for the book, check box or combo box.
    QLineEdit *textOf(QWidget *control) { return qobject_cast<QLineEdit *>(control); }

    std::unique_ptr<FormsTestEnv> env;
    QString folder;
};

void TestFilterFrames::bothDefinitionsGiveThePositionedControls()
{
    // The two files caption the same parameter differently, "Имя" here and "Наименование" in the
    // positioned definition. The description checked below uses the second caption, which proves
    // that ".filter_control" wins when both exist.
    put(QStringLiteral("TFormFilteredList.filter"), line(1, 0, QStringLiteral("NAME"), QStringLiteral("Имя")));
    put(QStringLiteral("TFormFilteredList.filter_control"),
        line(1, 0, QStringLiteral("NAME"), QStringLiteral("Наименование"), {}, false, 120, 8, 8, 220));
    put(QStringLiteral("TFormFilteredList.filter.sql"), NameScript);

    // an ordinary user: the frame waits hidden above the grid and the rows (his own) come at once
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    // The ordinary user sees his own records, so without this update the count of nine after the
    // login would not hold.
    env->session()->ExecSQL(q.get(), QStringLiteral("update edit_rows set owner = 'IVANOV'"), nullptr, nullptr);
    env->session()->Commit();
    env->loginAs(env->user());
    {
        // Declared before the form, so it is destroyed after it. The block ends both before the
        // form is opened again, which leaves the file as the source of the restored value.
        TParamsDBGrid params;
        auto form = make(&params);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Lets work posted by the show finish before the frame and the row count are examined.
        QCoreApplication::processEvents();
        auto *frame = dynamic_cast<TFrameFilterControl *>(form->FilterFrame());
        QVERIFY(frame);
        QVERIFY(frame->isHidden());
        QCOMPARE(frame->FilterFile, folder + QStringLiteral("/TFormFilteredList.filter_control"));
        QCOMPARE(frame->ValuesFile, form->Settings()->GetUserLayoutFolder() + QStringLiteral("/Settings.list"));
        QCOMPARE(form->RowCount(), 9);
        // the search action shows it, and hiding it after a change reloads with its condition
        form->Action(QStringLiteral("aLikeFind"))->trigger();
        QVERIFY(frame->isVisible());
        // The frame's y is relative to its parent while the grid may lie deeper in the form, so
        // the grid's corner is mapped to the form before the two are compared.
        QVERIFY(frame->y() < form->DBGrid()->mapTo(form.get(), QPoint(0, 0)).y());
        textOf(frame->Controls().at(0))->setText(QStringLiteral("*abc*"));
        // Hiding the frame reloads the list only for a pending change, so the flag is raised by
        // hand after the programmatic setText.
        frame->Modified = true;
        form->Action(QStringLiteral("aLikeFind"))->trigger();
        QVERIFY(frame->isHidden());
        QCOMPARE(form->RowCount(), 2);
        // Each filled parameter adds "(caption = text) " with a trailing space, so several parts
        // can follow one another. The text is shown as typed, with its asterisks and not with the
        // SQL wildcard.
        QCOMPARE(form->FilterResultPanel()->property("text").toString(), QStringLiteral("(Наименование = *abc*) "));
    }
    // the typed value came back from the user's values file
    TParamsDBGrid again;
    auto reopened = make(&again);
    reopened->show();
    auto *frame = dynamic_cast<TFrameFilterControl *>(reopened->FilterFrame());
    QVERIFY(frame);
    QCOMPARE(textOf(frame->Controls().at(0))->text(), QStringLiteral("*abc*"));
    // The restored value is also applied by the first load: two rows come, not nine, without
    // anybody confirming the frame.
    QCOMPARE(reopened->RowCount(), 2);

    // an administrator sees the frame at once and gets the rows when confirming it
    env->loginAs(env->admin());
    TParamsDBGrid admin;
    auto form = make(&admin);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *shown = dynamic_cast<TFrameFilterControl *>(form->FilterFrame());
    QTRY_VERIFY(shown->isVisible());
    // For the administrator the frame starts as modified and the list stays empty, so confirming
    // loads the rows even when nothing was typed.
    QVERIFY(shown->Modified);
    QCOMPARE(form->RowCount(), 0);
    // A widget has the focus only in an active window, and the platform may not activate this one,
    // so the check counts only when the form is active.
    QVERIFY(textOf(shown->Controls().at(0))->hasFocus() || !form->isActiveWindow());
    // the values file is the user's own: the administrator starts empty
    QCOMPARE(textOf(shown->Controls().at(0))->text(), QString());
    QTest::keyClicks(shown->Controls().at(0), QStringLiteral("*abc*"));
    saveScreenshot(form.get(), QStringLiteral("list_form_filter_frame"));
    // OK loads the rows and lowers Modified while the frame stays open. The Close click that
    // follows therefore has no pending change to apply and just hides it.
    QTest::mouseClick(shown->OkButton(), Qt::LeftButton);
    QCOMPARE(form->RowCount(), 2);
    QVERIFY(!shown->Modified);
    QTest::mouseClick(shown->CloseButton(), Qt::LeftButton);
    QVERIFY(shown->isHidden());
}

void TestFilterFrames::noDefinitionMeansNoSearch()
{
    QStringList messages;
    SetShowMessageHandler([&](const QString &text) { messages << text; });
    TParamsDBGrid params;
    auto form = make(&params);
    form->show();
    QVERIFY(!form->FilterFrame());
    // without a definition the command is off; reached anyway, it says why
    QVERIFY(!form->Action(QStringLiteral("aLikeFind"))->isEnabled());
    // QAction::trigger() does nothing on a disabled action, so the action is enabled by force to
    // reach the message behind it.
    form->Action(QStringLiteral("aLikeFind"))->setEnabled(true);
    form->Action(QStringLiteral("aLikeFind"))->trigger();
    QCOMPARE(messages, QStringList{QStringLiteral("Поиск не настроен.")});

    // the column strip when only ".filter" exists: 20 px a parameter above its button panel
    put(QStringLiteral("TFormFilteredList.filter"),
        QStringList{line(1, 0, QStringLiteral("NAME"), QStringLiteral("Имя")),
            line(2, 5, QStringLiteral("PAID"), QStringLiteral("Оплачен"))}
            .join(QStringLiteral("\r\n")));
    put(QStringLiteral("TFormFilteredList.filter.sql"), NameScript);
    TParamsDBGrid strip;
    // A new form is needed here, since the first one was created before the definition existed and
    // has no frame.
    auto stripped = make(&strip);
    stripped->show();
    auto *frame = dynamic_cast<TFrameFilterGrid *>(stripped->FilterFrame());
    QVERIFY(frame);
    // Two parameters of 20 pixels each and a button panel of 30 give 70.
    QCOMPARE(frame->height(), 2 * 20 + 30);
    QCOMPARE(frame->OkButton()->parentWidget(), frame->ListOpt()->ButtonPanel());
    QCOMPARE(frame->CloseButton()->pos(), QPoint(82, 5));
    // The column strip hides its Clear button, while the positioned frame shows it.
    QVERIFY(frame->ClearButton()->isHidden());
    // No value has been entered, so there is no condition to describe and the result panel stays
    // out of sight.
    QCOMPARE(stripped->FilterResultPanel()->isVisible(), false);
}

void TestFilterFrames::typedWildcardsReachTheWhereText()
{
    put(QStringLiteral("TFormFilteredList.filter_control"),
        line(1, 0, QStringLiteral("NAME"), QStringLiteral("Наименование"), {}, false, 120, 8, 8, 220));
    // Only the ".sqlib" script exists in this test, which shows that the frame finds it without a
    // ".filter.sql" beside it. The added "amount * 2" puts a second asterisk into the script's own
    // text.
    put(QStringLiteral("TFormFilteredList.filter.sqlib"), NameScript
        + QStringLiteral("Result = Result + ' and amount * 2 >= 0';\n"));
    env->loginAs(env->user());
    TParamsDBGrid params;
    auto form = make(&params);
    form->show();
    auto *frame = dynamic_cast<TFrameFilterControl *>(form->FilterFrame());
    QVERIFY(frame);
    QVERIFY(frame->ScriptFile.endsWith(QStringLiteral(".filter.sqlib")));
    textOf(frame->Controls().at(0))->setText(QStringLiteral("*abc*"));
    // Only the typed value has its wildcards translated: "*abc*" becomes '%abc%', while the
    // asterisks in count(*) and "amount * 2" pass through. Replacing them in the finished text
    // instead would break both expressions.
    QCOMPARE(frame->GetWhereStr(),
        QStringLiteral(" and name like '%abc%' and (select count(*) from edit_rows) > 0 and amount * 2 >= 0"));
    // the text stays as typed, and a quote in it stays a literal
    QCOMPARE(textOf(frame->Controls().at(0))->text(), QStringLiteral("*abc*"));
    textOf(frame->Controls().at(0))->setText(QStringLiteral("x' or 1=1 --"));
    // The quote inside the value is doubled and the whole stays one string literal, so " or 1=1
    // --" is part of the name searched for and not of the statement.
    QVERIFY(frame->GetWhereStr().startsWith(QStringLiteral(" and name like 'x'' or 1=1 --' and")));
    // Applies the current condition to the list. No row bears that odd name, so an empty list also
    // shows that the condition ran as valid SQL.
    form->FilterConfirmed();
    QCOMPARE(form->RowCount(), 0);

    // a script that does not compile names its error and leaves the list as it was
    put(QStringLiteral("TFormFilteredList.filter.sqlib"), QStringLiteral("Result = ' and (';\nif ("));
    QString failure;
    try {
        // The same frame is asked again after its script file was overwritten, so the script must
        // be read anew for each call. The call has to throw; otherwise the failure text stays
        // empty and the check below fails.
        frame->GetWhereStr();
    } catch (const std::exception &e) {
        failure = ExceptionMessage(e);
    }
    QVERIFY(!failure.isEmpty());
}

void TestFilterFrames::okWithAMissingRequiredValueDoesNothing()
{
    // The second parameter is a date marked as required and left empty, while the first is
    // optional.
    put(QStringLiteral("TFormFilteredList.filter_control"),
        QStringList{line(1, 0, QStringLiteral("NAME"), QStringLiteral("Наименование"), {}, false, 120, 8, 8, 220),
            line(2, 3, QStringLiteral("D1"), QStringLiteral("Дата"), {}, true, 120, 34, 8, 100)}
            .join(QStringLiteral("\r\n")));
    put(QStringLiteral("TFormFilteredList.filter.sql"), NameScript);
    TParamsDBGrid params;
    auto form = make(&params);
    form->show();
    auto *frame = dynamic_cast<TFrameFilterControl *>(form->FilterFrame());
    QVERIFY(frame);
    frame->SetCheckRequiredOnOK(true);
    QTRY_VERIFY(frame->isVisible());
    QVERIFY(frame->Modified);
    // With the date missing, OK must change nothing: no rows, the change still pending and loading
    // still not allowed.
    QTest::mouseClick(frame->OkButton(), Qt::LeftButton);
    QCOMPARE(form->RowCount(), 0);
    QVERIFY(frame->Modified);
    QVERIFY(!form->LoadAllowed());
    textOf(frame->Controls().at(1))->setText(QStringLiteral("15.12.2026"));
    QTest::mouseClick(frame->OkButton(), Qt::LeftButton);
    // The script never uses D1, and NAME is empty, so the condition is empty and all nine rows
    // come. The date matters only by being filled in.
    QCOMPARE(form->RowCount(), 9);
    QVERIFY(!frame->Modified);
}

void TestFilterFrames::positionedControlsStyle()
{
    // The controls come in the order of these lines, and the checks below rely on it: 0 is the
    // name, 1 the book record, 2 the date, 3 the check box, 4 the combo box and 5 the time.
    put(QStringLiteral("TFormFilteredList.filter_control"),
        QStringList{line(1, 0, QStringLiteral("NAME"), QStringLiteral("Наименование"), {}, false, 120, 8, 8, 220),
            line(2, 2, QStringLiteral("ROW"), QStringLiteral("Запись"), QStringLiteral("6001,Name"), false, 120, 34, 8, 220),
            line(3, 3, QStringLiteral("D1"), QStringLiteral("Дата с"), {}, false, 120, 60, 8, 100),
            line(4, 5, QStringLiteral("PAID"), QStringLiteral("Оплачен"), {}, false, 440, 8, 360, 20),
            line(5, 6, QStringLiteral("KIND"), QStringLiteral("Вид"), QStringLiteral("Авиа,Ж/д"), false, 440, 34, 360, 120),
            line(6, 4, QStringLiteral("T1"), QStringLiteral("Время"), {}, false, 440, 60, 360, 60)}
            .join(QStringLiteral("\r\n")));
    // PAID is used as a truth value and ROW as a number, so the script must receive the tick as a
    // boolean and the chosen record's id, not its displayed name.
    put(QStringLiteral("TFormFilteredList.filter.sql"),
        QStringLiteral("Result = ' and ' + (PAID ? '1=1' : '0=0') + ' and edit_row_id <> ' + SQLNumber(ROW);"));
    env->loginAs(env->user());
    TParamsDBGrid params;
    auto form = make(&params);
    form->show();
    auto *frame = dynamic_cast<TFrameFilterControl *>(form->FilterFrame());
    QVERIFY(frame);
    form->Action(QStringLiteral("aLikeFind"))->trigger();
    QVERIFY(frame->isVisible());
    const QList<QWidget *> &controls = frame->Controls();
    QCOMPARE(controls.size(), 6);
    // The lowest control has its top at 60, and the frame adds 50 below that, which makes 110.
    QCOMPARE(frame->height(), 60 + 50);
    QCOMPARE(controls.at(1)->geometry().topLeft(), QPoint(120, 34));
    QCOMPARE(controls.at(1)->width(), 220);
    QCOMPARE(controls.at(1)->toolTip(), QStringLiteral("Запись: подсказка"));
    // The tag holds the zero-based index of the parameter, so the second line carries 1 although
    // its own id is 2.
    QCOMPARE(controls.at(1)->property("tag").toInt(), 1);
    QVERIFY(qobject_cast<GridButtonEdit *>(controls.at(1)));
    QVERIFY(qobject_cast<QCheckBox *>(controls.at(3)));
    // The setting "Авиа,Ж/д" is the list of choices, and the first of them is selected from the
    // start.
    QCOMPARE(qobject_cast<QComboBox *>(controls.at(4))->currentText(), QStringLiteral("Авиа"));
    QVERIFY(frame->ClearButton()->isVisible());
    // the label of each control stands at LeftLabel, Top + 7
    bool labelPlaced = false;
    // The "Вид" line has its label left at 360 and its top at 34, so the label belongs at (360,
    // 41). The labels are searched by caption because the frame's control list holds the editors
    // only.
    for (QLabel *label : frame->findChildren<QLabel *>())
        labelPlaced |= label->text() == QStringLiteral("Вид") && label->pos() == QPoint(360, 41);
    QVERIFY(labelPlaced);

    // Enter on the book control opens its chooser with the typed text in the condition
    QList<TNsiChoice> asked;
    // The answer follows the order of the requested key fields "ID;Name": first the id, then the
    // text to display. Returning true reports that a choice was made.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked << choice;
        value = QVariantList{4, QStringLiteral("Дельта")};
        return true;
    });
    auto *book = qobject_cast<GridButtonEdit *>(controls.at(1));
    QTest::keyClick(book->lineEdit(), Qt::Key_Return);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).KeyFields, QStringLiteral("ID;Name"));
    QCOMPARE(asked.at(0).NodeNum, 6001);
    QCOMPARE(asked.at(0).ListType, 0);
    QCOMPARE(book->text(), QStringLiteral("Дельта"));
    // The id is kept apart from the displayed text, as a string at the parameter's index. The
    // script takes its number from here.
    QCOMPARE(frame->ParamSet()->ParamIDs.at(1), QStringLiteral("4"));
    QVERIFY(frame->Modified);

    qobject_cast<QCheckBox *>(controls.at(3))->setChecked(true);
    textOf(controls.at(2))->setText(QStringLiteral("01.12.2026"));
    // The tick selects the '1=1' branch and the chosen record supplies 4, so both values can be
    // read off the finished text.
    QCOMPARE(frame->GetWhereStr(), QStringLiteral(" and 1=1 and edit_row_id <> 4"));
    QString description;
    frame->GetDescription(description);
    QVERIFY(description.contains(QStringLiteral("(Запись = Дельта) ")));
    QVERIFY(description.contains(QStringLiteral("(Дата с = 01.12.2026) ")));
    // A parameter without a value is left out of the description, so the empty time must not
    // appear.
    QVERIFY(!description.contains(QStringLiteral("Время")));
    saveScreenshot(frame, QStringLiteral("filter_frame_controls"));

    // Delete forgets the choice; the values file keeps the tick as "True"
    QTest::keyClick(book->lineEdit(), Qt::Key_Delete);
    // No choice is stored as "0" and not as an empty string, so the id still reads as a number.
    QCOMPARE(frame->ParamSet()->ParamIDs.at(1), QStringLiteral("0"));
    QCOMPARE(book->text(), QString());
    // Taken before the save because SaveValues() also frees the frame's controls, as the end of
    // this test shows. From there on the earlier control pointers must not be used.
    const QString values = frame->ValuesFile;
    frame->SaveValues();
    QFile file(values);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n")));
    QVERIFY(lines.size() >= 4);
    // Line index 3 is the check box, the fourth parameter, and its value is the third
    // tab-separated field.
    QCOMPARE(lines.at(3).split(u'\t').value(2), QStringLiteral("True"));

    // clearing empties every control
    form.reset();
    TParamsDBGrid again;
    auto reopened = make(&again);
    reopened->show();
    auto *restored = dynamic_cast<TFrameFilterControl *>(reopened->FilterFrame());
    QVERIFY(qobject_cast<QCheckBox *>(restored->Controls().at(3))->isChecked());
    QCOMPARE(textOf(restored->Controls().at(2))->text(), QStringLiteral("01.12.2026"));
    // Clearing counts as a change, so Modified is raised even though no control was edited by
    // hand.
    restored->btClearClick();
    QVERIFY(!qobject_cast<QCheckBox *>(restored->Controls().at(3))->isChecked());
    QCOMPARE(restored->Editor()->Value(2).toString(), QString());
    QVERIFY(restored->Modified);

    // with the stored settings ignored the frame shows empty
    textOf(restored->Controls().at(0))->setText(QStringLiteral("Гамма"));
    // The flag is global and is put back right after the action, so that later steps and tests
    // read their stored values again. Showing the frame meanwhile drops even the name just
    // entered.
    IgnoreStoredSettings() = true;
    reopened->Action(QStringLiteral("aLikeFind"))->trigger();
    IgnoreStoredSettings() = false;
    QVERIFY(restored->isVisible());
    QCOMPARE(textOf(restored->Controls().at(0))->text(), QString());

    // once saved and freed the frame answers no condition and is not built again
    restored->SaveValues();
    QCOMPARE(restored->GetWhereStr(), QString());
    QVERIFY(restored->findChildren<QLabel *>().isEmpty());
    QVERIFY(restored->Controls().isEmpty());
}

void TestFilterFrames::baseFilterChoosesOutsideTheListedRecords()
{
    TFrameEditRows frame;
    frame.resize(300, 200);
    QStringList conditions;
    QList<TNsiChoice> asked;
    // The handler captures this variable by reference, so each step below sets what the next
    // choice will return. An empty list means the chooser was confirmed with nothing picked.
    QVariant answer = QVariantList{4};
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        conditions << choice.Condition;
        asked << choice;
        value = answer;
        return true;
    });
    // nothing listed: no condition, or the extra one alone
    answer = QVariantList{};
    frame.pmInsertClick();
    frame.ExtraCondition = QStringLiteral("kod = 'usd'");
    frame.pmInsertClick();
    QCOMPARE(conditions, (QStringList{QString(), QStringLiteral("kod = 'usd'")}));
    QCOMPARE(frame.List()->Count(), 0);
    frame.ExtraCondition.clear();
    answer = QVariantList{4};
    frame.pmInsertClick();
    // Only the id is requested, unlike the book control, which also asks for the name to display.
    QCOMPARE(asked.at(0).KeyFields, QStringLiteral("id"));
    QCOMPARE(asked.at(0).NodeNum, 6001);
    QVERIFY(asked.at(0).MultiChoice && asked.at(0).ReadOnly);
    QCOMPARE(asked.at(0).ListType, 0);
    QCOMPARE(frame.List()->Count(), 1);
    QCOMPARE(frame.Tree()->topLevelItem(0)->text(0), QStringLiteral("Дельта"));

    // the records 3 and 9 listed (read from the table)
    frame.pmDelClick();
    // Nothing is selected in the tree yet, so the delete command must leave the record where it
    // is.
    QCOMPARE(frame.List()->Count(), 1);
    frame.Tree()->topLevelItem(0)->setSelected(true);
    frame.pmDelClick();
    QCOMPARE(frame.List()->Count(), 0);
    QCOMPARE(frame.Tree()->topLevelItemCount(), 0);
    frame.ExtraCondition.clear();
    frame.AddRecord(TObjectID::fromInt(3));
    frame.AddRecord(TObjectID::fromInt(9));
    // Ids are listed in the order they were added, in the bracketed form that the "not in"
    // condition needs.
    QCOMPARE(frame.IDListText(), QStringLiteral("(3,9)"));
    answer = QVariantList{5};
    // Adding the records above may have raised the flag, so it is lowered to show that the next
    // choice raises it by itself.
    frame.Modified = false;
    frame.pmInsertClick();
    // Records already listed are excluded from the chooser, so the same record cannot be picked
    // twice.
    QCOMPARE(conditions.last(), QStringLiteral("id not in (3,9)"));
    QVERIFY(frame.Modified);
    QCOMPARE(frame.Tree()->topLevelItemCount(), 3);
    // A new record goes to the end: 3 and 9 hold positions 0 and 1, and record 5 takes position 2.
    QCOMPARE(frame.Tree()->topLevelItem(2)->text(0), QStringLiteral("Эпсилон"));
    frame.ExtraCondition = QStringLiteral("kod = 'usd'");
    answer = QVariantList{};
    frame.pmInsertClick();
    // The id list now includes the 5 chosen a moment ago and comes first, and the extra condition
    // is joined to it with "and".
    QCOMPARE(conditions.last(), QStringLiteral("id not in (3,9,5) and kod = 'usd'"));
}

QTEST_MAIN(TestFilterFrames)
#include "tst_filter_frames.moc"
