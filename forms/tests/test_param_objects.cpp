// Typed parameters: settings, chooser conditions, the values file and the script variables.
#include "forms_testing.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/script/fw_script.h>
#include <core/system/sys_pd_tree.h>
#include <forms/params/param_objects.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_org.h>
#include <reports/form_pd_report_params.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

using namespace zelmar::testing;

namespace {

// The definitions of a test: each line "kind<TAB>NameEng<TAB>Name<TAB>Setting<TAB>NotNull<TAB>Filter".
class Params
{
public:
    // Builds one definition per line and keeps it twice: items owns the object, list holds the
    // plain pointer that TParamSet takes. The tests declare Params ahead of the set, so the
    // definitions outlive it. The order of the members matters too: session comes first and is
    // therefore destroyed after the items created with it.
    explicit Params(const QList<QStringList> &lines)
    {
        for (const QStringList &l : lines) {
            auto *p = new TpdReportInfoBase(&session);
            // The leading "0" fills the field ahead of the kind, which makes eight fields with the
            // seven from line().
            p->LoadFromFields(QStringList{QStringLiteral("0")} + l);
            items.emplace_back(p);
            list << p;
        }
    }
    TDMSession session;
    std::vector<std::unique_ptr<TpdReportInfoBase>> items;
    QList<TpdReportInfoBase *> list;
};

// Gives the fields in the order LoadFromFields reads them, so a value moved here lands in another
// property. Without a caption the name serves as one, and the empty string after the caption only
// holds its place.
QStringList line(int kind, const QString &name, const QString &setting = {}, bool notNull = false,
    const QString &filter = {}, const QString &caption = {})
{
    return {QString::number(kind), name, caption.isEmpty() ? name : caption, QString(), setting,
        notNull ? QStringLiteral("True") : QStringLiteral("False"), filter};
}

// An editor holding values by position, in the style given.
class MemoryEditor : public TParamEditor
{
public:
    explicit MemoryEditor(TParamStyle style) : style(style) {}
    TParamStyle Style() const override { return style; }
    // Looks the row up without creating it, so an untouched editor keeps an empty map, and a row
    // never set gives an invalid QVariant.
    QVariant Value(int i) const override { return values.count(i) ? values.at(i) : QVariant(); }
    void SetValue(int i, const QVariant &v) override { values[i] = v; }
    bool Tick(int i) const override { return ticks.count(i) && ticks.at(i); }
    void SetTick(int i, bool v) override { ticks[i] = v; }
    // Rows count from 0 and captions from 1, so row 1 with "Дата*" gives "2. Дата*". A row without
    // a caption yields the number alone.
    QString RowCaption(int i) const override { return QString::number(i + 1) + QStringLiteral(". ") + captions.value(i); }
    // Stores false as well as true, which lets a test tell a row that was checked and found good
    // from one that was never checked.
    void SetRowError(int i, bool e) override { errors[i] = e; }
    void FocusRow(int i) override { focused = i; }

    TParamStyle style;
    std::map<int, QVariant> values;
    std::map<int, bool> ticks;
    std::map<int, bool> errors;
    QStringList captions;
    int focused = -1;
};

} // namespace

TEST(FilterObjectTest, SettingsOfTwoToFiveParts)
{
    // Has to come before the settings that name a class, because TpdOrg must turn into its
    // meta-object.
    RegisterRefbooksClasses();
    // Two parts are the book number and the field; class, filter name and search type stay null,
    // empty and 0.
    TFilterObject two(QStringLiteral("12,Name"));
    EXPECT_EQ(two.BookNo, 12);
    EXPECT_EQ(two.FieldName, QStringLiteral("Name"));
    EXPECT_EQ(two.PDClass, nullptr);
    EXPECT_TRUE(two.FilterName.isEmpty());
    EXPECT_EQ(two.SearchListType, 0);

    // With five parts the class moves in between book and field, and the filter name and the
    // search type follow the field.
    TFilterObject five(QStringLiteral("12,TpdOrg,Name,Поставщики,3"));
    EXPECT_EQ(five.BookNo, 12);
    EXPECT_EQ(five.PDClass, &TpdOrg::staticMetaObject);
    EXPECT_EQ(five.FieldName, QStringLiteral("Name"));
    EXPECT_EQ(five.FilterName, QStringLiteral("Поставщики"));
    EXPECT_EQ(five.SearchListType, 3);

    // A book that is no number reads as 0 and an unknown class as null; neither raises. Only a
    // wrong count of parts does, as the loop below shows with one part and with six.
    TFilterObject unknown(QStringLiteral("x,TpdNoSuchClass,Name"));
    EXPECT_EQ(unknown.BookNo, 0);
    EXPECT_EQ(unknown.PDClass, nullptr);

    for (const QString &setting : {QStringLiteral("12"), QStringLiteral("1,2,3,4,5,6")}) {
        EXPECT_EQ(failureText([&] { TFilterObject bad(setting); }), QStringLiteral("Неверная настройка ") + setting);
        // the set fails the same way while it is built
        Params p({line(2, QStringLiteral("ORG"), setting)});
        EXPECT_EQ(failureText([&] { TParamSet set(p.list); }), QStringLiteral("Неверная настройка ") + setting);
    }
}

TEST(ParamLookupTest, IndexInSettingAndPickID)
{
    const QString setting = QStringLiteral("Авиа,Ж/д");
    EXPECT_EQ(ParamIndexInSetting(setting, QStringLiteral("Ж/д")), 1);
    EXPECT_EQ(ParamIndexInSetting(setting, QStringLiteral("Авиа")), 0);
    // A text that is not in the setting gives 0, the same answer as the first item, so the result
    // alone does not tell the two apart.
    EXPECT_EQ(ParamIndexInSetting(setting, QStringLiteral("Морем")), 0);
    EXPECT_EQ(ParamIndexInSetting(setting, QString()), 0);
    EXPECT_EQ(ParamIndexInSetting(setting, QStringLiteral("ж/д")), 0); // exact comparison

    const QStringList ids{QStringLiteral("10"), QStringLiteral("20")};
    const QStringList items{QStringLiteral("Минск"), QStringLiteral("Гомель")};
    // The position found in items selects the id from ids, so both lists must run in step:
    // "Гомель" is item 1 and gives "20". Letter case is ignored here, unlike in
    // ParamIndexInSetting.
    EXPECT_EQ(ParamPickID(QStringLiteral("гОМЕЛЬ"), ids, items), QStringLiteral("20"));
    EXPECT_EQ(ParamPickID(QStringLiteral("Брест"), ids, items), QStringLiteral("0"));
}

TEST(ChooserConditionTest, SubstitutionTable)
{
    Params p({line(0, QStringLiteral("CODE"), {}, false, QStringLiteral("code = '{value}' and org_id = {ORG}")),
        line(2, QStringLiteral("ORG"), QStringLiteral("12,Name")),
        line(0, QStringLiteral("NOTE"), {}, false, QStringLiteral("a = {NOPE} and b } c and n = '{CODE}'")),
        line(2, QStringLiteral("BAD"), QStringLiteral("12,Name"), false, QStringLiteral("org_id = {ORG}"))});
    TParamSet set(p.list);
    // Ids are held by position in the definition list, and ORG stands at 1. A reference parameter
    // puts this id into the condition, not the text shown in its row.
    set.ParamIDs[1] = QStringLiteral("42");
    MemoryEditor editor(TParamStyle::Grid);
    // The quote shows that a value taken from another row is doubled just like the typed text.
    editor.values[0] = QStringLiteral("x'y");

    struct Case { int param; QString text; QString expected; };
    const Case cases[] = {
        {0, QStringLiteral("A1"), QStringLiteral("code = 'A1' and org_id = 42")},
        {0, QStringLiteral("O'Neil"), QStringLiteral("code = 'O''Neil' and org_id = 42")},
        // an unknown name loses its braces, a lone "}" stays, a text parameter's quotes double
        {2, QString(), QStringLiteral("a = NOPE and b } c and n = 'x''y'")},
    };
    // For the first case {value} takes the typed A1 and {ORG} takes the id at position 1, which
    // gives code = 'A1' and org_id = 42.
    for (const Case &c : cases)
        EXPECT_EQ(BuildChooserCondition(set, c.param, c.text, &editor), c.expected) << c.text.toStdString();
    // a substituted value is not searched for tokens again
    EXPECT_EQ(BuildChooserCondition(set, 0, QStringLiteral("{ORG}"), &editor),
        QStringLiteral("code = '{ORG}' and org_id = 42"));

    // a bare token stands for a number: typed text that is not one never reaches the SQL
    Params bare({line(0, QStringLiteral("GROUP"), {}, false, QStringLiteral("group_id = {value}")),
        line(1, QStringLiteral("SUM"), {}, false, QStringLiteral("sum > {SUM} and note = '{SUM}'"))});
    TParamSet bareSet(bare.list);
    MemoryEditor bareEditor(TParamStyle::Grid);
    // An empty expected text stands for a case that must fail; the loop checks both the text and
    // the failure.
    const struct { int param; QString text; QString expected; } bareCases[] = {
        {0, QStringLiteral("-1 or 1=1"), QString()},
        {0, QStringLiteral("-1"), QStringLiteral("group_id = -1")},
        {1, QStringLiteral("1 or 1=1"), QString()},
        {1, QStringLiteral("2.5"), QStringLiteral("sum > 2.5 and note = '2.5'")},
    };
    for (const auto &c : bareCases) {
        // The text goes both into the row and into the call, since {value} is taken from the
        // argument and {SUM} from the editor.
        bareEditor.values[c.param] = c.text;
        QString got;
        // If the call raises, the assignment does not happen and got stays empty, which matches
        // the empty expected text.
        const QString failure = failureText([&] { got = BuildChooserCondition(bareSet, c.param, c.text, &bareEditor); });
        EXPECT_EQ(got, c.expected) << c.text.toStdString();
        EXPECT_EQ(failure.isEmpty(), !c.expected.isEmpty()) << c.text.toStdString();
    }

    // an id that is not a number fails instead of reaching the SQL text
    set.ParamIDs[1] = QStringLiteral("1 or 1=1");
    // Parameter 3 refers to {ORG} without quotes, so the id set above has to be a number. The
    // check applies to stored ids as well as to typed text.
    EXPECT_FALSE(failureText([&] { BuildChooserCondition(set, 3, QString(), &editor); }).isEmpty());

    // the positioned controls replace "{value}" in any letter case and nothing else
    Params c({line(2, QStringLiteral("ORG"), QStringLiteral("12,Name"), false,
        QStringLiteral("name = '{VALUE}' or code = '{value}' and x = {ORG}"))});
    TParamSet controls(c.list);
    // Unlike BuildChooserCondition, this one leaves {ORG} in the text as it stands.
    EXPECT_EQ(BuildControlChooserCondition(controls, 0, QStringLiteral("O'N")),
        QStringLiteral("name = 'O''N' or code = 'O''N' and x = {ORG}"));
    Params g({line(2, QStringLiteral("ORG"), QStringLiteral("12,Name"), false, QStringLiteral("group_id = {Value}"))});
    TParamSet bareControls(g.list);
    // The token has no quotes around it here, so the text must be a number: 7 passes and the
    // longer text below fails.
    EXPECT_EQ(BuildControlChooserCondition(bareControls, 0, QStringLiteral("7")), QStringLiteral("group_id = 7"));
    EXPECT_FALSE(failureText([&] { BuildControlChooserCondition(bareControls, 0, QStringLiteral("-1 or 1=1")); })
                     .isEmpty());
}

TEST(ParamValuesTest, PositionedControlsStoreTheTickAndTheFileRoundTrips)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Settings.list"));
    Params p({line(0, QStringLiteral("CODE")), line(5, QStringLiteral("PAID")), line(5, QStringLiteral("SENT")),
        line(6, QStringLiteral("KIND"), QStringLiteral("Авиа,Ж/д")), line(2, QStringLiteral("ORG"), QStringLiteral("12,Name")),
        line(12, QStringLiteral("CAT"))});
    TParamSet set(p.list);
    MemoryEditor editor(TParamStyle::Controls);
    editor.values = {{0, QStringLiteral("A\"1")}, {3, QStringLiteral("Ж/д")}, {4, QStringLiteral("ООО Тест")}};
    // In the Controls style a yes/no parameter is read from its tick and not from its value, so
    // rows 1 and 2 have no entry in values.
    editor.ticks = {{1, true}, {2, false}};
    set.ParamIDs[4] = QStringLiteral("42");
    SaveParamValues(set, editor, file);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // SkipEmptyParts drops the empty piece after a closing line break, which would otherwise count
    // as a line.
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 6); // the category has a line outside the vertical grid
    // A line holds the name, the shown text and a third field that depends on the kind: the tick,
    // the index in the setting or the id.
    EXPECT_EQ(lines.at(1).split(QLatin1Char('\t')).value(2), QStringLiteral("True"));
    EXPECT_EQ(lines.at(2).split(QLatin1Char('\t')).value(2), QStringLiteral("False"));
    // "Ж/д" is the second item of "Авиа,Ж/д", hence index 1.
    EXPECT_EQ(lines.at(3), QStringLiteral("KIND\tЖ/д\t1"));
    EXPECT_EQ(lines.at(4), QStringLiteral("ORG\tООО Тест\t42"));

    // A new set and a new editor are used, so the values checked below can only have come from the
    // file.
    TParamSet again(p.list);
    MemoryEditor restored(TParamStyle::Controls);
    LoadParamValues(again, restored, file);
    EXPECT_EQ(restored.Value(0).toString(), QStringLiteral("A\"1"));
    EXPECT_TRUE(restored.Tick(1));
    EXPECT_FALSE(restored.Tick(2));
    EXPECT_EQ(restored.Value(3).toString(), QStringLiteral("Ж/д"));
    EXPECT_EQ(again.ParamIDs.at(4), QStringLiteral("42"));

    // the grid styles keep the tick as its text only; a missing file changes nothing
    MemoryEditor grid(TParamStyle::Strip);
    grid.values = {{1, QStringLiteral("True")}};
    SaveParamValues(set, grid, file);
    // An open QFile cannot be opened again. Closing it first also lets the second read start at
    // the beginning of the newly saved text.
    f.close();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The line ends after the text: outside the Controls style there is no third field for the
    // tick.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(QLatin1Char('\n')).value(1), QStringLiteral("PAID\tTrue"));
    MemoryEditor untouched(TParamStyle::Grid);
    LoadParamValues(again, untouched, dir.filePath(QStringLiteral("none.list")));
    EXPECT_TRUE(untouched.values.empty());
}

TEST(ParamVariablesTest, KindsPublishedByStyle)
{
    // Positions used below: 0 CODE, 1 SUM, 2 D1, 3 T1, 4 PAID, 5 KIND, 6 ORG, 7 CITY, 8 LK, 9 CAT,
    // 10 CALC. Inserting a line shifts every index after it.
    Params p({line(0, QStringLiteral("CODE")), line(1, QStringLiteral("SUM")), line(3, QStringLiteral("D1")),
        line(4, QStringLiteral("T1")), line(5, QStringLiteral("PAID")), line(6, QStringLiteral("KIND"), QStringLiteral("Авиа,Ж/д")),
        line(2, QStringLiteral("ORG"), QStringLiteral("12,Name")), line(9, QStringLiteral("CITY"), QStringLiteral("TpdCity,Name")),
        line(13, QStringLiteral("LK"), QStringLiteral("TpdOrg^a;b^A;B^Код;Имя^^")), line(12, QStringLiteral("CAT")),
        line(14, QStringLiteral("CALC"))});
    TParamSet set(p.list);
    // The drop-down's items and ids are filled by hand and paired by position, so no list has to
    // be loaded for CITY.
    set.ParamObjects[7].Items = {QStringLiteral("Минск"), QStringLiteral("Гомель")};
    set.ParamObjects[7].IDs = {QStringLiteral("10"), QStringLiteral("20")};
    set.ParamIDs[6] = QStringLiteral("42");
    MemoryEditor editor(TParamStyle::Grid);
    editor.values = {{0, QStringLiteral("*abc*")}, {1, QStringLiteral("12,5")}, {2, QStringLiteral("01.01.1900")},
        {3, QStringLiteral("06:00")}, {4, QStringLiteral("True")}, {5, QStringLiteral("Ж/д")}, {6, QStringLiteral("ООО")},
        {7, QStringLiteral("Брест")}, {8, QVariantList{QStringLiteral("7"), QStringLiteral("Семь")}},
        {10, QStringLiteral("x")}};
    TFWScript script;
    PublishParamVariables(set, editor, script);
    EXPECT_EQ(script.Variable(QStringLiteral("CODE")).toString(), QStringLiteral("*abc*"));
    // The decimal comma of "12,5" is accepted.
    EXPECT_DOUBLE_EQ(script.Variable(QStringLiteral("SUM")).toDouble(), 12.5);
    // Dates are published as day numbers counted from 30.12.1899, so 01.01.1900 is 2. A time is a
    // part of a day: 06:00 is 6 / 24 = 0.25.
    EXPECT_DOUBLE_EQ(script.Variable(QStringLiteral("D1")).toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(script.Variable(QStringLiteral("T1")).toDouble(), 0.25);
    EXPECT_EQ(script.Variable(QStringLiteral("PAID")).toBool(), true);
    EXPECT_EQ(script.Variable(QStringLiteral("KIND")).toInt(), 1);
    // A reference publishes its id under the name and its shown text under the name with _VAL.
    EXPECT_EQ(script.Variable(QStringLiteral("ORG")).toString(), QStringLiteral("42"));
    EXPECT_EQ(script.Variable(QStringLiteral("ORG_VAL")).toString(), QStringLiteral("ООО"));
    // a drop-down text that is no item empties the row
    EXPECT_EQ(script.Variable(QStringLiteral("CITY")).toString(), QStringLiteral("0"));
    EXPECT_EQ(script.Variable(QStringLiteral("CITY_VAL")).toString(), QString());
    // Publishing is not read-only: it writes the empty text back into the editor's row.
    EXPECT_EQ(editor.Value(7).toString(), QString());
    // a lookup array: element 0 under the name and every element by index
    EXPECT_EQ(script.Variable(QStringLiteral("LK")).toString(), QStringLiteral("7"));
    EXPECT_EQ(script.Variable(QStringLiteral("LK_VAL0")).toString(), QStringLiteral("7"));
    EXPECT_EQ(script.Variable(QStringLiteral("LK_VAL1")).toString(), QStringLiteral("Семь"));
    EXPECT_FALSE(script.Variable(QStringLiteral("CAT")).isValid());
    EXPECT_DOUBLE_EQ(script.Variable(QStringLiteral("CALC")).toDouble(), 0.0);

    // a found drop-down text gives its id, letter case ignored
    editor.values[7] = QStringLiteral("гомель");
    PublishParamVariables(set, editor, script);
    EXPECT_EQ(script.Variable(QStringLiteral("CITY")).toString(), QStringLiteral("20"));
    QVariant value;
    GetParamValue(set, editor, QStringLiteral("CITY"), value);
    EXPECT_EQ(value.toString(), QStringLiteral("20"));
    GetParamValue(set, editor, QStringLiteral("KIND"), value);
    EXPECT_EQ(value.toInt(), 1);
    // The value is an in-out argument, and an unknown name leaves what the caller had in it.
    value = QStringLiteral("kept");
    GetParamValue(set, editor, QStringLiteral("NOPE"), value);
    EXPECT_EQ(value.toString(), QStringLiteral("kept"));

    // an empty lookup publishes "0" and empty elements; the strip publishes neither kind 13 nor 14
    editor.values[8] = QVariantList{QString(), QString()};
    PublishParamVariables(set, editor, script);
    EXPECT_EQ(script.Variable(QStringLiteral("LK")).toString(), QStringLiteral("0"));
    EXPECT_EQ(script.Variable(QStringLiteral("LK_VAL1")).toString(), QString());
    // A new script is needed, because the first one still holds the LK and CALC published for the
    // grid.
    TFWScript stripScript;
    MemoryEditor strip(TParamStyle::Strip);
    strip.values = editor.values;
    PublishParamVariables(set, strip, stripScript);
    EXPECT_FALSE(stripScript.Variable(QStringLiteral("LK")).isValid());
    EXPECT_FALSE(stripScript.Variable(QStringLiteral("CALC")).isValid());
    EXPECT_EQ(stripScript.Variable(QStringLiteral("CITY")).toString(), QStringLiteral("20"));
}

TEST(ParamDescribeTest, SummaryByStyle)
{
    Params p({line(0, QStringLiteral("CODE"), {}, false, {}, QStringLiteral("Код")), line(3, QStringLiteral("D1"), {}, false, {}, QStringLiteral("Дата")),
        line(13, QStringLiteral("LK"), QStringLiteral("a^b^c^d^^"), false, {}, QStringLiteral("Тариф"))});
    TParamSet set(p.list);
    MemoryEditor grid(TParamStyle::Grid);
    // " A1" keeps its leading blank, so two blanks follow the equals sign. The row of blanks is
    // left out, and the lookup's elements are joined with a comma.
    grid.values = {{0, QStringLiteral(" A1")}, {1, QStringLiteral("  ")}, {2, QVariantList{7, QStringLiteral("Семь")}}};
    QString text;
    DescribeParamValues(set, grid, text);
    EXPECT_EQ(text, QStringLiteral("(Код =  A1) (Тариф = 7, Семь) "));
    MemoryEditor controls(TParamStyle::Controls);
    // The separators of an unfilled date mask count as empty, so the row is left out. The text of
    // the previous call is replaced, not added to.
    controls.values = {{1, QStringLiteral("  .  .    ")}};
    DescribeParamValues(set, controls, text);
    EXPECT_EQ(text, QString());
    MemoryEditor strip(TParamStyle::Strip);
    strip.values = grid.values;
    // The strip gives no summary, although its rows hold the same values as the grid.
    DescribeParamValues(set, strip, text);
    EXPECT_EQ(text, QString());
}

TEST(ParamRequiredTest, FirstMissingRowFocusedAndItsBalloonLeft)
{
    QStringList balloons;
    // The notifier is shared by the whole process and this one refers to a local list, so the
    // previous one is put back at the end.
    auto previous = SetTrayHintNotifier([&](const QString &title, const QString &text, TBalloonIcon icon, int) {
        EXPECT_EQ(icon, TBalloonIcon::Error);
        balloons << title + QLatin1Char('|') + text;
    });
    // CAT, D1 and NAME are required, at positions 0, 1 and 3; CODE and ORG may stay empty.
    Params p({line(12, QStringLiteral("CAT"), {}, true), line(3, QStringLiteral("D1"), {}, true),
        line(0, QStringLiteral("CODE")), line(0, QStringLiteral("NAME"), {}, true), line(2, QStringLiteral("ORG"), QStringLiteral("1,Name"))});
    TParamSet set(p.list);
    MemoryEditor editor(TParamStyle::Grid);
    editor.captions = {QStringLiteral("Раздел"), QStringLiteral("Дата*"), QStringLiteral("Код"), QStringLiteral("Имя*"), QStringLiteral("Орг")};
    EXPECT_FALSE(CheckRequiredParams(set, editor, true));
    EXPECT_EQ(editor.focused, 1);
    ASSERT_EQ(balloons.size(), 2);
    // Rows 1 and 3 each raise a balloon, and the one for row 1 comes last, so the balloon left
    // showing belongs to the focused row.
    EXPECT_EQ(balloons.last(), QStringLiteral("Заполните обязательные поля|Не заполнено поле \"2. Дата*\""));
    EXPECT_TRUE(editor.errors.at(1));
    EXPECT_TRUE(editor.errors.at(3));
    EXPECT_FALSE(editor.errors.at(2));
    EXPECT_EQ(editor.errors.count(0), 0u); // the category is no row to check

    editor.values = {{1, QStringLiteral("01.02.2026")}, {3, QStringLiteral("Иван")}};
    balloons.clear();
    EXPECT_TRUE(CheckRequiredParams(set, editor, true));
    EXPECT_TRUE(balloons.isEmpty());
    // A passing check also takes away the mark left by the earlier failure.
    EXPECT_FALSE(editor.errors.at(1));

    // clearing empties every row, resets the ids and marks the required rows
    set.ParamIDs[4] = QStringLiteral("9");
    editor.values[4] = QStringLiteral("ООО");
    // Reset so that the 1 expected below can only come from ClearParamValues.
    editor.focused = -1;
    ClearParamValues(set, editor);
    EXPECT_EQ(editor.Value(1).toString(), QString());
    EXPECT_EQ(editor.Value(4).toString(), QString());
    // "0" is the id of an empty choice, not an empty string.
    EXPECT_EQ(set.ParamIDs.at(4), QStringLiteral("0"));
    EXPECT_EQ(editor.focused, 1);
    EXPECT_TRUE(editor.errors.at(3));
    SetTrayHintNotifier(previous);
}

// Needs the database fixture, because the parameter refers to stored tree nodes.
class ParamListsTest : public FormsDbTest
{
};

TEST_F(ParamListsTest, ChosenRecordsTheirIdListAndPublishedLists)
{
    TpdTree *a = env->addNode(env->testFolderId(), QStringLiteral("Первый"), 2001);
    TpdTree *b = env->addNode(env->testFolderId(), QStringLiteral("Второй"), 2002);
    const QString idA = IDToStr(a->GetID());
    const QString idB = IDToStr(b->GetID());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Settings.list"));
    {
        // The block destroys the QFile, which flushes and closes it before LoadParamValues reads
        // the file.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The names share one field, while each id has a field of its own. OTHER names no
        // parameter of the set and must be passed over.
        f.write((QStringLiteral("NODES\tПервый,Второй\t") + idA + QLatin1Char('\t') + idB + QStringLiteral("\nOTHER\tx\n")).toUtf8());
    }
    Params p({line(7, QStringLiteral("NODES"), QStringLiteral("1000,TpdTree,Name"), false, QStringLiteral("id in {NODES}"))});
    TParamSet set(p.list);
    QString text;
    // With nothing chosen the text is empty and not a pair of brackets.
    set.Filter(0)->GetIDListText(text);
    EXPECT_EQ(text, QString());

    MemoryEditor editor(TParamStyle::Grid);
    LoadParamValues(set, editor, file);
    set.Filter(0)->GetIDListText(text);
    // The brackets belong to the text, so a condition writes "in {NODES}" without its own.
    EXPECT_EQ(text, QStringLiteral("( ") + idA + QLatin1Char(',') + idB + QStringLiteral(" )"));
    set.Filter(0)->GetValuesText(text);
    EXPECT_EQ(text, QStringLiteral("Первый,Второй"));
    EXPECT_EQ(BuildChooserCondition(set, 0, QString(), &editor),
        QStringLiteral("id in ( ") + idA + QLatin1Char(',') + idB + QStringLiteral(" )"));

    TFWScript script;
    PublishParamVariables(set, editor, script);
    ASSERT_EQ(set.ScriptLists.size(), 1u);
    // A weak pointer watches the list without keeping it alive. Once the variables are published
    // again it must have expired, which shows that the old list is replaced and not piled up.
    std::weak_ptr<const QStringList> first = set.ScriptLists.front();
    EXPECT_EQ(*first.lock(), (QStringList{idA, idB}));
    EXPECT_EQ(script.Variable(QStringLiteral("NODES_list")).toStringList(), (QStringList{idA, idB}));
    EXPECT_EQ(script.Variable(QStringLiteral("NODES_VAL")).toString(), QStringLiteral("Первый,Второй"));
    PublishParamVariables(set, editor, script);
    EXPECT_TRUE(first.expired());
    EXPECT_EQ(set.ScriptLists.size(), 1u);

    // the file keeps one field per chosen record
    SaveParamValues(set, editor, file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file is written anew from the set, so the line of OTHER is gone.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).trimmed(),
        QStringLiteral("NODES\tПервый,Второй\t") + idA + QLatin1Char('\t') + idB);

    ClearParamValues(set, editor);
    EXPECT_EQ(set.Filter(0)->GetList()->Count(), 0);
}
