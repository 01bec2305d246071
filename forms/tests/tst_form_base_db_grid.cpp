// The first-family list form on a real database: the where text and the pairs of the list SQL,
// loading in both modes, the list type, load permission with a filter frame, refresh, the
// chooser's answers and the ".ini" limits.
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/vertical_grid.h>
#include <forms/lists/list_settings.h>
#include <forms/base/localization_res.h>

#include <core/base/fw_ids.h>
#include <core/model/zelmar_bin.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree_rights.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <limits>

using namespace zelmar::testing;

// The list of the tests over the table "edit_rows": a designed name column, stand-ins for the
// bookmarks and the tree script, and the pairs its descendants would add.
class TFormTestList : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    // Q_INVOKABLE lets the meta-object create the form; the tests pass the class as a
    // staticMetaObject, not as a constructor call.
    Q_INVOKABLE explicit TFormTestList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Тестовый список"));
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        DBGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
        ClientArea()->setMinimumSize(560, 320);
    }
    void GetTreeSQL(QString &text) override { text = treeSql; }
    // A flat list of name, value, name, value, so the test's own macros must come in pairs as
    // well.
    void AddMacros(QStringList &pairs) override { pairs << macros; }
    // Counts its calls and then loads by the filter, so a test can tell which of the two loading
    // paths the form took and still gets rows.
    void CreateListByType() override
    {
        ++byType;
        TFormBaseDBGrid::CreateListByFilter();
    }
    // The flag can just take the right away; when it is off, the base class decides.
    bool HasInsertRight() override { return !denyInsert && TFormBaseDBGrid::HasInsertRight(); }
    // Reads a static flag because the chooser calls create the form themselves, leaving a test no
    // instance to set up first. A test that turns it on has to turn it off again for the ones
    // after it.
    bool IsInplaceEdit() override { return inplace; }
    // Goes into the where text as it stands, with no "and" put before it.
    QString treeSql;
    QStringList macros;
    int byType = 0;
    bool denyInsert = false;
    // the list is edited in place, as the users' book is
    static inline bool inplace = false;
};

// A list whose own list type is 5.
class TFormTypedList : public TFormTestList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormTypedList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormTestList(owner, keySuffix)
    {
        // Set in the constructor, so it is the class's own value before the caller's parameters
        // are considered.
        ListType = 5;
    }
};

namespace {

// Returns fixed texts in place of a real filter panel. The default "F" is easy to find in a joined
// where text; a test may change it through the public fields.
class StandInFrame : public TListFilterFrame
{
public:
    QString GetWhereStr() const override { return where; }
    QString GetDescription() const override { return description; }
    QString where = QStringLiteral("F");
    QString description;
};

class StandInBookmarks : public TListBookmarks
{
public:
    // Reads nothing, so the condition "B" does not depend on what the bookmark file holds.
    void Load(TFormBaseDBGrid *) override {}
    QString GetFilterStr() const override { return QStringLiteral("B"); }
};

// The bookmark class of a list with a ".bookmark" file.
class TFormBookmarkedList : public TFormTestList
{
public:
    using TFormTestList::TFormTestList;
    TListBookmarks *GetBookmarkClass() override { return new StandInBookmarks; }
};

// Takes the even positions of a flat pair list: from "A", "1", "B", "2" it returns "A", "B".
QStringList names(const QStringList &pairs)
{
    QStringList out;
    for (int i = 0; i < pairs.size(); i += 2)
        out << pairs.at(i);
    return out;
}

// GetFilterStr is one of the names in PairList(), and the form's where text takes its place. The
// upper-case aliases are the field names that putColumns() writes, and the order by name puts
// "Альфа" first.
const QString ListSql = QStringLiteral(
    "Result = 'select edit_row_id as ID, name as NAME, kod as KOD, amount as AMOUNT, owner as OWNER"
    " from edit_rows where ' + GetFilterStr + ' order by name';");

} // namespace

// Every test starts with three rows, ids 1 to 3, and a settings folder named after TFormTestList.
// The files a test puts there choose how the list works: with none it shows objects and its
// designed columns, with a ".column" file and a list script it runs SQL. Tests that loop over both
// ways run the object way first, because files written for the second pass stay until the test
// ends. Forms are made by make() or by the chooser calls, which block until an armed answer closes
// them.
class TestFormBaseDBGrid : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        // The ids follow this order: "Бета" is 1, "Альфа" is 2 and "Гамма" is 3. Sorted by name
        // they come as 2, 1, 3.
        MakeEditRows(env->session(), {{QStringLiteral("Бета"), QStringLiteral("usd")},
                                      {QStringLiteral("Альфа"), QStringLiteral("eur")},
                                      {QStringLiteral("Гамма"), QStringLiteral("rub")}});
        SetBundleMode(false);
        folder = env->reportsFolder() + QStringLiteral("/FormSettings/TFormTestList");
        QDir().mkpath(folder);
    }
    void cleanup()
    {
        // The maker is global and may hold a lambda with references to a finished test's locals,
        // so it is cleared after each test.
        ListFilterFrameMaker() = nullptr;
        env.reset();
    }

    void whereTextJoinsEveryStepInOrder();
    void ownRecordsOnlyWithoutANode();
    void pairListComesInOrder();
    void verticalGridFileOfTheLocale();
    void toolButtonsShowTheirWholeCaptions();
    void textsFollowTheLanguage();
    void interBaseSessionPrefersTheIbListFile();
    void columnFileWithoutListFileStaysInObjectMode();
    void chooserListType();
    void filterFrameHoldsTheFirstLoadForAnAdministrator();
    void refreshReturnsToTheRememberedRow();
    void chooserAnswers();
    void enteringAnEmptyListStoresNoBlankRow();
    void iniLimitsKeepTheListClosed();
    void openingFiftyThousandRows();

private:
    // Replaces the whole file, since opening with WriteOnly truncates it. The file closes when the
    // function returns, so the text is on disk for the form that reads it next.
    void put(const QString &name, const QString &text)
    {
        QFile f(folder + u'/' + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    void putColumns()
    {
        // Builds one line of 22 fields separated by tabs. The parameters fill the places that
        // differ between columns, the id going into both the first and the seventh; the rest is
        // the same for each column.
        auto line = [](const QString &id, const QString &name, const QString &field, const QString &width,
                       const QString &band, const QString &group, const QString &sumFormat, const QString &sumGroup) {
            return QStringList{id, name, field, width, band, group, id, QStringLiteral("0"), QStringLiteral("0"),
                               QStringLiteral("0"), QString(), sumFormat, sumGroup, QStringLiteral("0"),
                               QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"),
                               QStringLiteral("0"), QString(), QStringLiteral("0"), QStringLiteral("0")}
                .join(u'\t');
        };
        // "Сумма" alone has a group, a sum format and a sum group, which gives it the footer total
        // that the column file test checks.
        put(QStringLiteral("TFormTestList.column"),
            QStringList{line("1", "Код записи", "ID", "60", "Запись", "0", "", "0"),
                        line("2", "Наименование", "NAME", "140", "Запись", "0", "", "0"),
                        line("3", "Валюта", "KOD", "70", "Деньги", "0", "", "0"),
                        line("4", "Сумма", "AMOUNT", "90", "Деньги", "1", ",0.######", "1")}
                .join(QStringLiteral("\r\n")));
    }
    // The class must derive from TFormTestList, because the cast is not checked. The form keeps
    // using the caller's parameters after it is made, so they must be declared before it and
    // outlive it.
    std::unique_ptr<TFormTestList> make(TParamsDBGrid *params, TFormClass cls = &TFormTestList::staticMetaObject)
    {
        return std::unique_ptr<TFormTestList>(
            static_cast<TFormTestList *>(TFormBaseDBGrid::CreateWithParams(cls, params, QStringLiteral("DEF"))));
    }
    // Field names differ by mode: the SQL result has the upper-case alias, the object list the
    // property name.
    QVariant nameOfCurrent(TFormBaseDBGrid *form) const
    {
        return form->CurrentFieldValue(form->UsesColumnFile() ? QStringLiteral("NAME") : QStringLiteral("Name"));
    }

    std::unique_ptr<FormsTestEnv> env;
    QString folder;
};

void TestFormBaseDBGrid::whereTextJoinsEveryStepInOrder()
{
    TParamsDBGrid params;
    auto form = make(&params);
    form->show();
    // Set after the form was made and still found in the where text, so the form reads its
    // parameters at the time of use.
    params.Condition = QStringLiteral("C");
    form->WhereHook = [](TFormBaseDBGrid *) { return QStringLiteral("W"); };
    form->SetFilterFrame(new StandInFrame);
    form->treeSql = QStringLiteral("T");
    form->LikeFilter = QStringLiteral("L");
    // Condition, hook and like text are each joined with "and" and put in brackets. The tree text
    // T and the frame text F are appended bare, so real ones have to bring their own "and".
    QCOMPARE(form->FilterStr(), QStringLiteral("0=0 and (C) and (W) and ( L ) TF"));
    // the like condition goes once
    QCOMPARE(form->FilterStr(), QStringLiteral("0=0 and (C) and (W)TF"));
    // an empty hook text adds nothing
    form->WhereHook = [](TFormBaseDBGrid *) { return QString(); };
    QCOMPARE(form->FilterStr(), QStringLiteral("0=0 and (C)TF"));

    // the bookmark tab's condition comes between the like condition and the tree text
    put(QStringLiteral("TFormTestList.bookmark"), QStringLiteral("1\tЛист"));
    TParamsDBGrid again;
    // The class has no Q_OBJECT, so its staticMetaObject is the one of TFormTestList, and make()
    // would build the plain list from it. It is therefore created directly and given its
    // parameters through InitParams().
    TFormBookmarkedList marked;
    marked.InitParams(&again);
    marked.show();
    QVERIFY(marked.Bookmarks());
    again.Condition = QStringLiteral("C");
    marked.WhereHook = [](TFormBaseDBGrid *) { return QStringLiteral("W"); };
    marked.SetFilterFrame(new StandInFrame);
    marked.treeSql = QStringLiteral("T");
    marked.LikeFilter = QStringLiteral("L");
    QCOMPARE(marked.FilterStr(), QStringLiteral("0=0 and (C) and (W) and ( L ) BTF"));
}

// A list opened without a tree node has no rights granted on it: a user who is no administrator
// sees only his own records there, as a user limited to them does on the node, in object mode
// and through the list SQL; an administrator sees every owner's.
void TestFormBaseDBGrid::ownRecordsOnlyWithoutANode()
{
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    // One row for each owner: "Бета" belongs to the user who logs in later, "Альфа" to another
    // user and "Гамма" to the administrator. A where text that lets too much through shows at once
    // as a second name.
    for (const char *sql : {"update edit_rows set owner = 'IVANOV' where name = 'Бета'",
                            "update edit_rows set owner = 'PETROV' where name = 'Альфа'",
                            "update edit_rows set owner = 'ADMIN' where name = 'Гамма'"})
        env->session()->ExecSQL(q.get(), QString::fromUtf8(sql), nullptr, nullptr);
    TpdTree *node = FindTreeNodeByNum(1001, QString());
    QVERIFY(node);
    auto *own = new TpdTreeRights(env->session());
    own->SetTreeId(node->GetID());
    // The right is tied to the user's own id, set in the place of a group.
    own->SetGroupId(env->user()->GetID());
    own->SetEnabled(QStringLiteral("1"));
    own->SetTreeAdmin(QStringLiteral("0"));
    // Enabled but limited to own records. On the node this right makes the limit; without a node
    // the same limit must hold with no right to read.
    own->SetOnlyOwn(QStringLiteral("1"));
    own->Save();
    // Committed before the login below, so that the new right is in the database when the user's
    // rights are read.
    env->session()->Commit();
    delete own;
    // Makes each row current in turn and reads its name, which works the same in both modes. The
    // names are sorted, so the result does not depend on the list's order.
    auto shownNames = [this](TFormTestList *form) {
        QStringList out;
        for (int r = 0; r < form->RowCount(); ++r) {
            form->DBGrid()->setCurrentSourceRow(r);
            out << nameOfCurrent(form).toString();
        }
        out.sort();
        return out;
    };
    {
        // The first pass runs before loginAs(), still as the administrator: no owner condition and
        // all three rows.
        TParamsDBGrid params;
        auto form = make(&params);
        form->show();
        QCOMPARE(form->FilterStr(), QStringLiteral("0=0"));
        QCOMPARE(shownNames(form.get()).size(), 3);
    }
    env->loginAs(env->user());
    // The node is looked up again after the login instead of using the pointer found before it.
    node = FindTreeNodeByNum(1001, QString());
    QVERIFY(node);
    for (bool columnFile : {false, true}) {
        if (columnFile) {
            putColumns();
            put(QStringLiteral("0.sql"), ListSql);
        }
        // The cast gives the braced list a single pointer type; a bare nullptr would stop the type
        // from being deduced.
        for (TpdTree *opened : {node, static_cast<TpdTree *>(nullptr)}) {
            const QString name = QStringLiteral("%1, %2").arg(QLatin1String(columnFile ? "column file" : "objects"),
                                                               QLatin1String(opened ? "node" : "no node"));
            TParamsDBGrid params;
            params.TreeNode = opened;
            auto form = make(&params);
            form->show();
            QVERIFY2(form->FilterStr() == QStringLiteral("owner in ('IVANOV')"), qPrintable(name));
            const QStringList pairs = form->PairList();
            // The value follows its name in the flat list. If the name were missing, indexOf()
            // would give -1 and this would read entry 0, a name that cannot equal the condition,
            // so the check would fail.
            QVERIFY2(pairs.value(pairs.indexOf(QStringLiteral("GetFilterStrForTree")) + 1)
                         == QStringLiteral("owner in ('IVANOV')"),
                     qPrintable(name));
            QVERIFY2(shownNames(form.get()) == QStringList{QStringLiteral("Бета")}, qPrintable(name));
        }
    }
}

void TestFormBaseDBGrid::verticalGridFileOfTheLocale()
{
    TParamsDBGrid plain;
    QVERIFY(!make(&plain)->HasVerticalGrid());
    // The file name ends in the number of the current locale, so it is put together at run time.
    // The form made above, before this file existed, has no vertical grid.
    put(QStringLiteral("TFormTestList.vcolumn") + QString::number(CurrentLocale()),
        QStringLiteral("1\tКод\tID\t0\t1\t0\t0\t0\r\n"));
    TParamsDBGrid params;
    auto form = make(&params);
    QVERIFY(form->HasVerticalGrid());
    form->show();
    QVERIFY(form->VGrid()->isVisible());
}

void TestFormBaseDBGrid::toolButtonsShowTheirWholeCaptions()
{
    TParamsDBGrid params;
    auto form = make(&params);
    form->show();
    // Sizes are final only after the window has been shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // the action changes (as every refresh of the actions does): the short caption stays
    form->Action(QStringLiteral("aEdit"))->setEnabled(false);
    form->Action(QStringLiteral("aEdit"))->setEnabled(true);
    auto *edit = form->ToolButtonsPanel()->findChild<QToolButton *>(QStringLiteral("brxEdit"));
    QVERIFY(edit);
    QCOMPARE(edit->text(), QStringLiteral("Редактир."));
    QStringList cut;
    for (QToolButton *b : form->ToolButtonsPanel()->findChildren<QToolButton *>()) {
        // Buttons without a name or not on screen are not the list's own captions to measure.
        if (b->objectName().isEmpty() || !b->isVisible())
            continue;
        QCOMPARE(b->height(), 43);
        QVERIFY(b->width() >= 63);
        // Text plus 8 pixels must fit. At the least width of 63 a caption of 55 pixels just
        // passes, and one of 56 is listed as cut.
        if (b->width() < b->fontMetrics().horizontalAdvance(b->text()) + 8)
            cut << b->text();
    }
    // The captions are collected first and compared as a list, so the loop looks at every button
    // before the test fails.
    QCOMPARE(cut, QStringList());
    saveScreenshot(form->ToolButtonsPanel(), QStringLiteral("list_tool_bar"));
}

void TestFormBaseDBGrid::textsFollowTheLanguage()
{
    FrameworkTexts().sMs_Form_Base_No_Right_Add_Record = QStringLiteral("No permissions for insert");
    // The text has the form name|mask|name|mask. The export filter turns it into Qt's form, with
    // brackets around the masks, a space for each semicolon and ";;" between the entries; "*.xls"
    // comes out as "*.xlsx".
    FrameworkTexts().sExport_Filter = QStringLiteral("Excel file|*.xls|HTML file|*.htm;*.html");
    QString shown;
    answerModal([&shown](QWidget *w) {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            shown = box->text();
            // The box has to be closed here, since CheckInsertRight() waits for it before it
            // returns false.
            box->accept();
        }
    });
    TParamsDBGrid params;
    auto form = make(&params);
    form->denyInsert = true;
    const bool allowed = form->CheckInsertRight();
    const QString filter = ListExportFilter();
    // Both results are taken before the reset and checked after it, so a failing check leaves no
    // changed texts behind. The last comparison reads the filter again and expects the default
    // texts.
    ResetFrameworkTexts();
    QVERIFY(!allowed);
    QCOMPARE(shown, QStringLiteral("No permissions for insert"));
    QCOMPARE(filter, QStringLiteral("Excel file (*.xlsx);;HTML file (*.htm *.html)"));
    QCOMPARE(ListExportFilter(), QStringLiteral("Файл Microsoft Excel (*.xlsx);;Файл HTML (*.htm *.html);;"
                                                "Текстовый файл (*.txt);;Файл XML (*.xml)"));
}

void TestFormBaseDBGrid::pairListComesInOrder()
{
    TParamsDBGrid params;
    auto form = make(&params);
    form->macros = QStringList{QStringLiteral("Extra"), QStringLiteral("1")};
    form->LikeFilter = QStringLiteral("name = 'x'");
    form->DocIdsFilter = QStringLiteral("edit_row_id=1 or edit_row_id=2");
    const QStringList pairs = form->PairList();
    // Some names come twice, among them the dates, CurrentMol and the test's own "Extra". The list
    // is compared with its repeats, so code that looks a name up by indexOf() gets the first of
    // them.
    const QStringList expected{"FilterName", "LikeFilter", "GetFilterStr", "ExternalFilter", "GetFilterStrForTree",
                               "GetFilterStrDocIds", "DateWPeriodBegin", "DateWPeriodEnd", "DateWork", "CurrentMol",
                               "CurrentMolOrg", "CurrentPdr", "CurrentOrg", "BaseCurrencyID", "Extra",
                               "DateWPeriodBegin", "DateWPeriodEnd", "DateWork", "CurrentMol", "CurrentPdr",
                               "CurrentOrg", "BaseCurrencyID", "CurrentUser", "Extra"};
    QCOMPARE(names(pairs), expected);
    // the like pair is taken before the where text clears it
    QCOMPARE(pairs.at(3), QStringLiteral("name = 'x'"));
    // The value of pair n is at 2n + 1, counting from 0: GetFilterStr is pair 2, so its value is
    // at 5, and GetFilterStrDocIds is pair 5, with its value at 11.
    QCOMPARE(pairs.at(5), QStringLiteral("0=0 and ( name = 'x' ) "));
    // The like and document filters serve one building of the pairs and are then empty; a caller
    // that wants them again must set them again.
    QVERIFY(form->LikeFilter.isEmpty());
    QCOMPARE(pairs.at(11), QStringLiteral(" or ( edit_row_id=1 or edit_row_id=2 ) "));
    QVERIFY(form->DocIdsFilter.isEmpty());
    QCOMPARE(pairs.at(pairs.indexOf(QStringLiteral("CurrentUser")) + 1), IDToStr(ActiveUser()->GetID()));

    // with bookmarks the tab's condition comes after the frame's text
    CurrentMolOrgHook() = [](TDMSession *) { return TObjectID::fromInt(77); };
    TFormBookmarkedList marked;
    marked.InitParams(&params);
    marked.macros = form->macros;
    // Written after the form was created and still found, so HasBookmarks() must not be asked
    // before the file is in place.
    put(QStringLiteral("TFormTestList.bookmark"), QStringLiteral("1\tЛист"));
    QVERIFY(marked.HasBookmarks());
    marked.show();
    const QStringList withMarks = marked.PairList();
    // The hook is global. It is cleared as soon as the pairs are built, ahead of the checks that
    // could leave the test.
    CurrentMolOrgHook() = nullptr;
    // Index 8 is the fifth name, right after ExternalFilter. The bookmark pair pushes
    // GetFilterStrForTree and the rest two places on, which makes one name more than before.
    QCOMPARE(withMarks.at(8), QStringLiteral("GetBookmarkFilterStr"));
    QCOMPARE(withMarks.at(9), QStringLiteral("B"));
    QCOMPARE(withMarks.at(withMarks.indexOf(QStringLiteral("CurrentMolOrg")) + 1), QStringLiteral("77"));
    QCOMPARE(names(withMarks).size(), expected.size() + 1);
}

void TestFormBaseDBGrid::interBaseSessionPrefersTheIbListFile()
{
    putColumns();
    // This script returns no rows by its 1=0, so the three rows found below can only come from the
    // ".sqlib" file.
    put(QStringLiteral("0.sql"), QStringLiteral("Result = 'select edit_row_id as ID from edit_rows where 1=0';"));
    put(QStringLiteral("0.sqlib"), ListSql);
    put(QStringLiteral("TFormTestList.band"), QStringLiteral("1\tЗапись\t0\r\n2\tДеньги\t0\r\n"));
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    // Gives 10.25, 20.5 and 30.75 for ids 1 to 3, which add up to the 61.5 expected in the footer.
    env->session()->ExecSQL(q.get(), QStringLiteral("update edit_rows set amount = edit_row_id * 10.25"), nullptr, nullptr);
    env->session()->Commit();
    TParamsDBGrid params;
    auto form = make(&params);
    QVERIFY(form->UsesColumnFile());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCOMPARE(form->RowCount(), 3);
    QVERIFY(form->SqlDataset());
    TbrxDBGrid *grid = form->DBGrid();
    // the footer sums the column file's amount
    QCOMPARE(grid->footerValue(grid->columnByField(QStringLiteral("AMOUNT"))).toDouble(), 61.5);
    // the designed columns went (the row number stays), the ".column" columns came
    QCOMPARE(grid->columnCount(), 5);
    const int kod = grid->columnByField(QStringLiteral("KOD"));
    QVERIFY(kod >= 0);
    QCOMPARE(grid->column(kod).caption, QStringLiteral("Валюта"));
    QCOMPARE(grid->proxy()->positionCount(), 3);
    QCOMPARE(form->SqlDataset()->Value(0, QStringLiteral("NAME")).toString(), QStringLiteral("Альфа"));
    // bands, a group and the footer sum of the picture
    grid->setBandsVisible(true);
    grid->groupBy(grid->columnByField(QStringLiteral("KOD")));
    grid->expandAll();
    saveScreenshot(form.get(), QStringLiteral("list_form_column_file"));
}

void TestFormBaseDBGrid::columnFileWithoutListFileStaysInObjectMode()
{
    // The field names here are written as the object's properties, "Name" and "Kod", since the
    // list ends up showing objects.
    put(QStringLiteral("TFormTestList.column"),
        QStringList{QStringList{"1", "Название", "Name", "100", "", "0", "1", "0", "0", "0", "", "", "0", "0", "0",
                                "2", "0", "0", "0", "", "0", "0"}
                        .join(u'\t'),
                    QStringList{"2", "Код", "Kod", "60", "", "0", "2", "0", "0", "0", "", "", "0", "1", "0", "2",
                                "0", "0", "0", "", "0", "0"}
                        .join(u'\t')}
            .join(QStringLiteral("\r\n")));
    TParamsDBGrid params;
    auto form = make(&params);
    QVERIFY(form->UsesColumnFile());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // True before show() and false after it: the column file first selects the SQL way, and
    // opening the list without a list script falls back to objects. The captions from the file are
    // kept all the same.
    QVERIFY(!form->UsesColumnFile());
    QVERIFY(!form->SqlDataset());
    QCOMPARE(form->RowCount(), 3);
    QVERIFY(form->List());
    TbrxDBGrid *grid = form->DBGrid();
    const int name = grid->columnByField(QStringLiteral("Name"));
    QVERIFY(name >= 0);
    QCOMPARE(grid->column(name).caption, QStringLiteral("Название"));
    saveScreenshot(form.get(), QStringLiteral("list_form_object_mode"));
}

void TestFormBaseDBGrid::chooserListType()
{
    TParamsDBGrid kept;
    // Asks the chooser to leave the type the form set for itself, 5 here, instead of putting its
    // own in its place.
    kept.ListType = TFormBaseDBGrid::KeepListType;
    int seen = -1;
    int built = 0;
    QSize shownSize;
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormTestList *>(w);
        QVERIFY(form);
        seen = form->ListType;
        built = form->byType;
        shownSize = form->size();
        form->btnCancel()->click();
    });
    QVERIFY(!TFormBaseDBGrid::ExecuteChoose(&TFormTypedList::staticMetaObject, &kept));
    QCOMPARE(seen, 5);
    // With a type of its own the form loads through CreateListByType(), and exactly once.
    QCOMPARE(built, 1);
    // a list without a size of its own opens as a chooser large enough to choose in
    QVERIFY2(shownSize.width() >= 640 && shownSize.height() >= 420,
        qPrintable(QStringLiteral("%1x%2").arg(shownSize.width()).arg(shownSize.height())));

    QVariant value;
    answerModal([&](QWidget *w) {
        auto *form = qobject_cast<TFormTestList *>(w);
        QVERIFY(form);
        seen = form->ListType;
        built = form->byType;
        form->btnOk()->click();
    });
    QVERIFY(TFormBaseDBGrid::Select(&TFormTypedList::staticMetaObject, QStringLiteral("ID"), value));
    // Select() passes no such request, so the type is 0 even for this class, and the list is
    // loaded without CreateListByType().
    QCOMPARE(seen, 0);
    QCOMPARE(built, 0);

}

void TestFormBaseDBGrid::filterFrameHoldsTheFirstLoadForAnAdministrator()
{
    put(QStringLiteral("TFormTestList.filter"), QStringLiteral("1\tИмя"));
    // Both files exist, and the check on ScriptFile below expects the script with the ".sqlib"
    // ending.
    put(QStringLiteral("TFormTestList.filter.sqlib"), QStringLiteral("Result = '';"));
    QString madeWith;
    ListFilterFrameMaker() = [&](TFormBaseDBGrid *, const QString &file, bool control) {
        // The flag is added to the name, so the single comparison below also proves that it was
        // false.
        madeWith = file + (control ? QStringLiteral(" control") : QString());
        auto *frame = new StandInFrame;
        // An empty where text leaves the rows unlimited: what keeps the list empty at first is the
        // wait for the filter, not a condition.
        frame->where = QString();
        frame->description = QStringLiteral("Имя: все");
        return frame;
    };
    {
        TParamsDBGrid params;
        auto form = make(&params);
        QVERIFY(form->Action(QStringLiteral("aLikeFind"))->isEnabled());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(madeWith, folder + QStringLiteral("/TFormTestList.filter"));
        QVERIFY(form->FilterFrame()->ScriptFile.endsWith(QStringLiteral(".filter.sqlib")));
        QVERIFY(!form->LoadAllowed());
        QCOMPARE(form->RowCount(), 0);
        QVERIFY(form->FilterFrame()->Modified);
        // A refresh does not get past the wait either. The rows come after FilterConfirmed().
        form->Action(QStringLiteral("aRefresh"))->trigger();
        QCOMPARE(form->RowCount(), 0);
        form->FilterConfirmed();
        QCOMPARE(form->RowCount(), 3);
        QVERIFY(form->FilterResultPanel()->isVisible());
    }
    // the rows are the user's own: a list without a node shows him no others
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    env->session()->ExecSQL(q.get(), QStringLiteral("update edit_rows set owner = 'IVANOV'"), nullptr, nullptr);
    env->session()->Commit();
    env->loginAs(env->user());
    TParamsDBGrid params;
    auto form = make(&params);
    form->show();
    // The hold applies to the administrator; this user's list loads at once, with the same filter
    // file in place.
    QVERIFY(form->LoadAllowed());
    QCOMPARE(form->RowCount(), 3);

    // without a filter file the template search is hidden and off
    QFile::remove(folder + QStringLiteral("/TFormTestList.filter"));
    TParamsDBGrid plain;
    auto bare = make(&plain);
    QVERIFY(!bare->MenuItem(QStringLiteral("Like1"))->isVisible());
    QVERIFY(!bare->Action(QStringLiteral("aLikeFind"))->isEnabled());
}

void TestFormBaseDBGrid::refreshReturnsToTheRememberedRow()
{
    // The row inserted in the first pass is committed and stays, so the second pass starts with 4
    // rows and ends with 5. It also needs a new key, 11 after 10.
    for (bool columnFile : {false, true}) {
        if (columnFile) {
            putColumns();
            put(QStringLiteral("0.sql"), ListSql);
        }
        TParamsDBGrid params;
        auto form = make(&params);
        form->show();
        QCOMPARE(form->RowCount(), 3 + (columnFile ? 1 : 0));
        // The remembered row is the last by name. The new "Аа" sorts before "Альфа" and moves it
        // down one place, so a refresh that kept the row number would land on another record.
        QVERIFY(form->LocateValue(QStringLiteral("ID"), 3));
        QCOMPARE(nameOfCurrent(form.get()).toString(), QStringLiteral("Гамма"));
        // a new row that sorts first moves the remembered one
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        env->session()->ExecSQL(q.get(),
                                QStringLiteral("insert into edit_rows (edit_row_id, name, kod) values (%1, 'Аа', 'x')")
                                    .arg(columnFile ? 11 : 10),
                                nullptr, nullptr);
        env->session()->Commit();
        form->Action(QStringLiteral("aRefresh"))->trigger();
        QCOMPARE(form->RowCount(), 4 + (columnFile ? 1 : 0));
        QCOMPARE(nameOfCurrent(form.get()).toString(), QStringLiteral("Гамма"));
        QCOMPARE(form->CurrentFieldValue(QStringLiteral("ID")).toInt(), 3);
    }
}

void TestFormBaseDBGrid::chooserAnswers()
{
    // a row added in the chooser takes the default values, of one field or of several
    TFormTestList::inplace = true;
    for (const QString &fields : {QStringLiteral("Name"), QStringLiteral("Name;Kod")}) {
        const bool several = fields.contains(u';');
        // One field takes a plain value; several fields, separated by semicolons, take a list in
        // the same order.
        const QVariant defaults = several ? QVariant(QVariantList {QStringLiteral("Новая"), QStringLiteral("new")})
                                          : QVariant(QStringLiteral("Новая"));
        QString name, kod;
        answerModal([&](QWidget *w) {
            auto *form = static_cast<TFormBaseDBGrid *>(w);
            form->Action(QStringLiteral("aInsert"))->trigger();
            name = form->Dataset()->FieldValue(QStringLiteral("Name")).toString();
            kod = form->Dataset()->FieldValue(QStringLiteral("Kod")).toString();
            // The inserted row is given up before the form is cancelled, so nothing is left to
            // store or to ask about.
            RunGuarded([form] { form->Dataset()->Cancel(); });
            form->btnCancel()->click();
        });
        QVariant value;
        QVERIFY(!TFormBaseDBGrid::SelectWithDefaults(&TFormTestList::staticMetaObject, QStringLiteral("ID"), value, fields,
                                                     defaults));
        QCOMPARE(name, QStringLiteral("Новая"));
        // With "Name" alone as the default field, the code must stay empty.
        QCOMPARE(kod, several ? QStringLiteral("new") : QString());
    }
    TFormTestList::inplace = false;
    for (bool columnFile : {false, true}) {
        if (columnFile) {
            putColumns();
            put(QStringLiteral("0.sql"), ListSql);
        }
        QVariant value;
        answerModal([&](QWidget *w) {
            auto *form = qobject_cast<TFormBaseDBGrid *>(w);
            QVERIFY(form);
            // The last argument, true, turns multiple selection on from the start and hides the
            // menu item that would switch it.
            QVERIFY(form->DBGrid()->isMultiSelect());
            QVERIFY(!form->MenuItem(QStringLiteral("pmMultiSelect"))->isVisible());
            form->DBGrid()->selectSourceRows({0, 1, 2});
            form->btnOk()->click();
        });
        QVERIFY(TFormBaseDBGrid::SelectWithDefaults(&TFormTestList::staticMetaObject, QStringLiteral("ID"), value,
                                                    QString(), QVariant(), true));
        // A multiple choice answers with a list of keys, one for each selected row.
        QCOMPARE(value.toList().size(), 3);

        answerModal([&](QWidget *w) { static_cast<TFormBaseDBGrid *>(w)->btnOk()->click(); });
        value = 2; // the start row
        // The incoming value is the key of the row to start on. OK without a further selection
        // answers a list with that one key.
        QVERIFY(TFormBaseDBGrid::SelectWithDefaults(&TFormTestList::staticMetaObject, QStringLiteral("ID"), value,
                                                    QString(), QVariant(), true));
        QCOMPARE(value.toList().size(), 1);
        QCOMPARE(value.toList().first().toInt(), 2);

        // a single choice answers the current row's key
        answerModal([&](QWidget *w) {
            auto *form = static_cast<TFormBaseDBGrid *>(w);
            QVERIFY(form->LocateValue(QStringLiteral("ID"), 3));
            form->btnOk()->click();
        });
        QVERIFY(TFormBaseDBGrid::Select(&TFormTestList::staticMetaObject, QStringLiteral("ID"), value));
        // The single choice replaces the list left in the variable by the step before with a plain
        // key.
        QCOMPARE(value.toInt(), 3);
    }
    // OK on an empty list answers nothing; entering the grid of an empty book edited in place
    // appends no blank row that OK would answer
    for (bool inplace : {false, true}) {
        TFormTestList::inplace = inplace;
        QVariant value = 5;
        // Starts at -1, so a lambda that never ran cannot pass for an empty list.
        int rows = -1;
        answerModal([&](QWidget *w) {
            auto *form = static_cast<TFormBaseDBGrid *>(w);
            form->DBGrid()->setFocus();
            // Lets the events of the focus change run, so a row appended on entering the grid
            // would be counted on the next line.
            QApplication::processEvents();
            rows = form->RowCount();
            form->btnOk()->click();
        });
        // The last argument is a condition that no row meets. OK then counts as no choice: the
        // call returns false and the value stays 5.
        QVERIFY(!TFormBaseDBGrid::SelectWithDefaults(&TFormTestList::staticMetaObject, QStringLiteral("ID"), value,
                                                     QString(), QVariant(), false, QStringLiteral("1=0")));
        TFormTestList::inplace = false;
        QCOMPARE(rows, 0);
        QCOMPARE(value.toInt(), 5);
    }
}

// Entering the grid of an empty list edited in place appends a blank row to type into; leaving
// it untouched drops the row instead of storing an empty one.
void TestFormBaseDBGrid::enteringAnEmptyListStoresNoBlankRow()
{
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    env->session()->ExecSQL(q.get(), QStringLiteral("delete from edit_rows"), nullptr, nullptr);
    env->session()->Commit();
    TFormTestList::inplace = true;
    TParamsDBGrid params;
    auto form = make(&params);
    QLineEdit elsewhere;
    form->show();
    elsewhere.show();
    QApplication::setActiveWindow(form.get());
    form->DBGrid()->setFocus();
    QApplication::processEvents();
    // The blank row exists now, in edit state, though nothing has been typed.
    QVERIFY(form->IsEditing());
    QApplication::setActiveWindow(&elsewhere);
    // The focus goes to a window outside the form, which is what leaving the grid means here. The
    // events must run before the state is checked.
    elsewhere.setFocus();
    QApplication::processEvents();
    TFormTestList::inplace = false;
    QVERIFY(!form->IsEditing());
    // The table and the list are both checked, since a row dropped from the screen could still
    // have been stored.
    QCOMPARE(CountEditRows(env->session()), 0);
    QCOMPARE(form->RowCount(), 0);
}

void TestFormBaseDBGrid::iniLimitsKeepTheListClosed()
{
    putColumns();
    put(QStringLiteral("0.sql"), ListSql);
    put(QStringLiteral("TFormTestList.ini"), QStringLiteral("[Init]\r\nIsAdmin=1\r\n"));
    // The limit lets an administrator in, so the test has to run as the other user.
    env->loginAs(env->user());
    env->clearMessages();
    QVariant value;
    // No answer is armed, because the call must return false before it opens a window; the message
    // checked below is the sole output.
    QVERIFY(!TFormBaseDBGrid::Select(&TFormTestList::staticMetaObject, QStringLiteral("ID"), value));
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Отчет доступен только администратору")});
}

void TestFormBaseDBGrid::openingFiftyThousandRows()
{
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    // Five joined digits build the numbers: 10 * 10 * 10 * 10 * 5 gives 50000, from 0 to 49999.
    // The digits a to f of 7, 4, 3, 2, 1 make 12347, stored with id 12447 and amount 347. Starting
    // the ids at 100 keeps them clear of the three rows from init().
    env->session()->ExecSQL(q.get(), QStringLiteral(
        "insert into edit_rows (edit_row_id, name, kod, amount, flag, ref_id)"
        " with d(n) as (select 0 from rdb$database union all select 1 from rdb$database union all"
        " select 2 from rdb$database union all select 3 from rdb$database union all select 4 from rdb$database"
        " union all select 5 from rdb$database union all select 6 from rdb$database union all"
        " select 7 from rdb$database union all select 8 from rdb$database union all select 9 from rdb$database)"
        " select 100 + a.n + b.n * 10 + c.n * 100 + e.n * 1000 + f.n * 10000,"
        " 'Строка ' || (a.n + b.n * 10 + c.n * 100 + e.n * 1000 + f.n * 10000), 'k',"
        " a.n + b.n * 10 + c.n * 100, 0, 0 from d a, d b, d c, d e, d f where f.n < 5"),
        nullptr, nullptr);
    env->session()->Commit();
    for (bool columnFile : {false, true}) {
        if (columnFile) {
            putColumns();
            put(QStringLiteral("0.sql"), ListSql);
        }
        // A second opening is timed only when the first one ran slow, so a burst of load on a
        // shared machine does not decide the figure.
        qint64 ms = std::numeric_limits<qint64>::max();
        // Starting from the largest value makes the first pass certain; the second runs if the
        // first took 2000 ms or more, and the smaller time counts.
        for (int attempt = 0; attempt < 2 && ms >= 2000; ++attempt) {
            QElapsedTimer timer;
            timer.start();
            TParamsDBGrid params;
            auto form = make(&params);
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form.get()));
            // repaint() paints before it returns, so drawing the grid is part of the measured
            // time.
            form->DBGrid()->repaint();
            ms = qMin(ms, timer.elapsed());
            // The 50000 new rows and the three from init(): the time counts for a complete list.
            QCOMPARE(form->RowCount(), 50003);
        }
        qInfo("%s mode: %lld ms", columnFile ? "column-file" : "object", ms);
        QVERIFY2(ms < 2000, qPrintable(QString::number(ms)));
    }
}

// The macro writes a main() with a QApplication, which the forms need. The ".moc" file is included
// after it because the classes with Q_OBJECT are declared in this source and not in a header.
QTEST_MAIN(TestFormBaseDBGrid)
#include "tst_form_base_db_grid.moc"
