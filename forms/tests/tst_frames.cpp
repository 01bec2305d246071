// Grid frames and master-detail adapters on a real database: the frame's actions, selection,
// read-only switch, commits and stored layout; a frame adapter and a form adapter following the
// rows of a list form. The frame and frame-adapter cases run on both grid families.
#include "edit_test_dialog.h"
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_adapters.h>
#include <forms/base/form_base.h>
#include <forms/lists/form_base_cx_grid.h>
#include <forms/lists/form_base_db_grid.h>
#include <forms/lists/frame_base_cx_grid.h>
#include <forms/lists/frame_base_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_routines.h>

#include <QAbstractItemView>
#include <QAction>
#include <QMenu>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTest>

using namespace zelmar::testing;

namespace {

// plain() reads under this connection name and cleanup() drops it by the same name, so both must
// go on using the one constant.
const QString FramesPlain = QStringLiteral("frames-plain");

} // namespace

// A line of a master row ("edit_lines").
class TpdEditLine : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(double ParentID READ ParentID WRITE SetParentID)
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    Q_INVOKABLE explicit TpdEditLine(TFWObject *owner = nullptr) : TPDObject(owner) {}
    double ParentID() const { return m_parent; }
    void SetParentID(double v) { SetFloatField(m_parent, v); }
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    // Stays 0 until a master is set. The test lines belong to rows 1 to 3, so an unset parent
    // matches none of them.
    double m_parent = 0;
    QString m_name;
};

// Ties the properties of TpdEditLine to the columns of edit_lines. The table itself is created by
// hand in init(), so a column renamed here has to be renamed there too.
class TdmEditLine : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmEditLine(TDMSession *session)
        : TSQLObject3(session)
    {
        // The first string must be spelled like the Q_PROPERTY of TpdEditLine, the second like the
        // column in the CREATE TABLE of init().
        AddField(&TpdEditLine::staticMetaObject, QStringLiteral("ParentID"), QStringLiteral("parent_id"));
        AddField(&TpdEditLine::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("edit_lines"); }
    QString IdFieldName() const override { return QStringLiteral("edit_line_id"); }
};

// The owner of the frames whose class names their stored settings.
class TFramesOwner : public QWidget
{
    Q_OBJECT
};

// A frame of the rows with their name and kod.
class TFrameRows : public TFrameBaseGrid
{
    Q_OBJECT
public:
    // The owner and the name both go to the base, since the storage key is built from them: an
    // owner of class TFramesOwner and the name "FrameRows" give a key ending in
    // "TFramesOwner_FrameRows".
    Q_INVOKABLE explicit TFrameRows(QWidget *owner = nullptr, const QString &name = QString())
        : TFrameBaseGrid(owner, name)
    {
        // The first argument is the field name, and the layout test finds its columns again by it
        // through columnByField().
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        DBGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
    }
};

// The same rows on the second family.
class TFrameCxRows : public TFrameBasecxGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameCxRows(QWidget *owner = nullptr, const QString &name = QString())
        : TFrameBasecxGrid(owner, name)
    {
        cxGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        cxGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
    }
};

// The lines under the list form.
class TFrameLines : public TFrameBaseGrid
{
    Q_OBJECT
public:
    // The lines adapter is given only this class's meta-object, and Qt can construct an object
    // from a meta-object only through a Q_INVOKABLE constructor.
    Q_INVOKABLE explicit TFrameLines(QWidget *owner = nullptr, const QString &name = QString())
        : TFrameBaseGrid(owner, name)
    {
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Строка"), GridColumnKind::Text, 200);
    }
};

// The master list of the first family. The class of its rows is named by a string in Q_CLASSINFO,
// so the compiler does not notice if TpdEditRow is renamed.
class TFormFramesMaster : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    Q_INVOKABLE explicit TFormFramesMaster(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseDBGrid(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Записи со строками"));
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        DBGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
        ClientArea()->setMinimumSize(520, 420);
    }
};

// The lines under the second-family list form.
class TFrameCxLines : public TFrameBasecxGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameCxLines(QWidget *owner = nullptr, const QString &name = QString())
        : TFrameBasecxGrid(owner, name)
    {
        cxGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Строка"), GridColumnKind::Text, 200);
    }
};

// Twin of TFormFramesMaster with the same two columns, so one test body can drive either form
// through the shared TFormBaseDBGrid interface.
class TFormFramesCxMaster : public TFormBaseCxGrid
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    Q_INVOKABLE explicit TFormFramesCxMaster(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseCxGrid(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Записи со строками (вторая сетка)"));
        cxGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        cxGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 60);
        ClientArea()->setMinimumSize(520, 420);
    }
};

// What a lines adapter counts: the reloads and the master ids they were for.
struct TLinesCount
{
    virtual ~TLinesCount() = default;
    // Goes up by one on every GetDetailList() call. The tests compare it before and after a step
    // to find out whether the detail was loaded once, twice or not at all.
    int reloads = 0;
    // Master ids in the order of the reloads, so last() is the row the detail was loaded for most
    // recently.
    QStringList shownFor;
    // Owns the list that the detail dataset only points to; each reload replaces it.
    std::unique_ptr<TPDList> lines;
};

// The lines of the master's current row, on the frame adapter of either family.
template <class Adapter, class Form, class Frame>
class TLinesAdapterOf : public Adapter, public TLinesCount
{
public:
    // Passes the meta-object of Frame on to the adapter, which is how one template serves both
    // grid families.
    TLinesAdapterOf(Form *form, TDMSession *session)
        : Adapter(form, false, &Frame::staticMetaObject)
        , m_form(form)
        , m_session(session)
    {
    }
    // Builds a new list for the master's current row at each call. With row 3 current the
    // condition reads "parent_id = 3 order by edit_line_id" and gives three lines. The caller gets
    // a plain pointer; the list stays owned by the lines member until the next call replaces it.
    TPDList *GetDetailList() override
    {
        ++reloads;
        // The id goes through StrToID and back so that its text has one form. The test builds the
        // value it compares with shownFor in the same way.
        const QString id = IDToStr(StrToID(m_form->CurrentFieldValue(QStringLiteral("ID")).toString()));
        shownFor << id;
        // The dataset has to let go of the old list first: the reset below deletes it, and the
        // dataset would be left pointing to freed objects.
        this->GridFrame()->FDataset()->SetPDList(nullptr);
        lines.reset(TPDList::CreateWhere(m_session, QStringLiteral("parent_id = %1 order by edit_line_id").arg(id),
                                         &TpdEditLine::staticMetaObject));
        return lines.get();
    }

private:
    Form *m_form;
    TDMSession *m_session;
};
using TLinesAdapter = TLinesAdapterOf<TFormFrameAdapter, TFormBaseDBGrid, TFrameLines>;
using TCxLinesAdapter = TLinesAdapterOf<TFormCxFrameAdapter, TFormBaseCxGrid, TFrameCxLines>;

// Qt Test calls init() before and cleanup() after every data row, so each family starts from the
// same four rows and six lines, and no test sees the changes of another.
class TestFrames : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the environment gives the session, the session creates the tables and
    // rows, and the commit closes the setup before a test begins.
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        // The rows get the ids 1 to 4 in this order. The tests count on it: in a list ordered by
        // id, row index 2 is id 3, "Гамма".
        MakeEditRows(env->session(), {{QStringLiteral("Альфа"), QStringLiteral("a")},
                                      {QStringLiteral("Бета"), QStringLiteral("b")},
                                      {QStringLiteral("Гамма"), QStringLiteral("c")},
                                      {QStringLiteral("Дельта"), QStringLiteral("d")}});
        RegisterClassOnce(&TpdEditLine::staticMetaObject, QStringLiteral("Строка записи"),
                          &TdmEditLine::staticMetaObject);
        // The columns owner and changetime have no field in TdmEditLine, and the inserts below
        // leave them null.
        env->session()->ExecDDL(QStringLiteral("CREATE TABLE edit_lines (edit_line_id NUMERIC(18,0) NOT NULL PRIMARY KEY,"
                                               " parent_id NUMERIC(18,0), name VARCHAR(100), owner VARCHAR(30),"
                                               " changetime TIMESTAMP)"));
        int id = 100;
        for (int parent : {1, 1, 2, 3, 3, 3})
            exec(QStringLiteral("insert into edit_lines (edit_line_id, parent_id, name) values (%1, %2, 'Строка %1')")
                     .arg(++id)
                     .arg(parent));
        // Without this commit the rollback that commitAfterChange() provokes could take the setup
        // back as well.
        env->session()->Commit();
        asked = 0;
        // Answers every question with yes, so a delete goes on without waiting for a user, and
        // keeps the count and the last text for the checks. The handler set before is kept for
        // cleanup().
        keptAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            ++asked;
            question = text;
            return true;
        });
    }
    void cleanup()
    {
        // The test's handler captures this object, so the former one is put back before anything
        // else is torn down.
        SetAskYesNoHandler(keptAsk);
        // The flag is shared by the whole process, and a failed check leaves the layout test early
        // with it still set. Resetting it here keeps the following tests reading their settings.
        IgnoreStoredSettings() = false;
        // The list was created on the session of env, so it goes before env does; the parameters
        // and the plain connection follow the same order.
        rows.reset();
        params.reset();
        DropPlainConnection(FramesPlain);
        env.reset();
    }

    // Qt Test finds the data of a test by its name with "_data" added. The tests without such a
    // slot run once, on the first family.
    void editGoesBrowseEditPost_data() { bothFamilies(); }
    void destroyedWithTheFocusInItsGrid_data() { bothFamilies(); }
    void destroyedWithTheFocusInItsGrid();
    void editGoesBrowseEditPost();
    void copyGivesTheSourceValuesAndANewId_data() { bothFamilies(); }
    void copyGivesTheSourceValuesAndANewId();
    void multiSelectDelete_data() { bothFamilies(); }
    void multiSelectDelete();
    void readOnlyDisablesTheMenu_data() { bothFamilies(); }
    void readOnlyDisablesTheMenu();
    void commitAfterChange_data() { bothFamilies(); }
    void commitAfterChange();
    void refreshKeepsTheRowOrTakesTheFirst_data() { bothFamilies(); }
    void refreshKeepsTheRowOrTakesTheFirst();
    void storedLayoutComesBackAndIsErased();
    void showPDIsForAdministrators();
    void frameAdapterFollowsTheList_data() { bothFamilies(); }
    void frameAdapterFollowsTheList();
    void showItemIsKeptPerSheet_data() { bothFamilies(); }
    void showItemIsKeptPerSheet();
    void formAdapterShowsTheCurrentObject();

private:
    // Gives each test two runs. The column name must match the QFETCH in the tests and in
    // rowsFrameOf(), and multiSelectDelete() also compares the tag "second family" to name its
    // screenshot.
    static void bothFamilies()
    {
        QTest::addColumn<bool>("cx");
        QTest::newRow("first family") << false;
        QTest::newRow("second family") << true;
    }
    // Runs a statement on the tests' own session and does not commit; a caller that wants the
    // change kept commits it itself.
    void exec(const QString &sql)
    {
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        env->session()->ExecSQL(q.get(), sql, nullptr, nullptr);
    }
    // Asks the database under a connection name of its own instead of looking at a dataset, so a
    // test checks what was stored and not what the grid holds in memory.
    QVariant plain(const QString &sql) { return PlainValue(env->session(), FramesPlain, sql); }
    // A first-family frame over every row of the table, ordered by id.
    std::unique_ptr<TFrameRows> rowsFrame(QWidget *owner = nullptr, const QString &name = QString())
    {
        // The downcast holds because familyFrame() makes a TFrameRows whenever its first argument
        // is false.
        std::unique_ptr<TFrameRows> frame(static_cast<TFrameRows *>(familyFrame(false, owner, name).release()));
        return frame;
    }
    // A frame of the family the test row names over every row of the table.
    std::unique_ptr<TFrameGridCommon> rowsFrameOf(QWidget *owner = nullptr, const QString &name = QString())
    {
        // QFETCH needs the "cx" column, so only tests whose data comes from bothFamilies() may
        // call this; the others use rowsFrame().
        QFETCH(bool, cx);
        return familyFrame(cx, owner, name);
    }
    // The one rows member backs whichever frame was made last. A second call deletes the list of
    // the first frame, so that frame must be gone by then; the layout test keeps each of its
    // frames in a block of its own for this.
    std::unique_ptr<TFrameGridCommon> familyFrame(bool cx, QWidget *owner, const QString &name)
    {
        std::unique_ptr<TFrameGridCommon> frame;
        if (cx)
            frame = std::make_unique<TFrameCxRows>(owner, name);
        else
            frame = std::make_unique<TFrameRows>(owner, name);
        // The order by id fixes the link between index and id that the tests use: index n holds id
        // n + 1.
        rows.reset(TPDList::CreateWhere(env->session(), QStringLiteral("1=1 order by edit_row_id"),
                                        &TpdEditRow::staticMetaObject));
        // The dataset gets a plain pointer and ownership stays with rows. The list is set before
        // Open() so that there is something to open.
        frame->FDataset()->SetPDList(rows.get());
        frame->FDataset()->Open();
        frame->resize(400, 240);
        return frame;
    }
    // Opens the list form of the chosen family and hands it over as the common base class. The
    // form receives only a pointer to its parameters; they belong to the params member until the
    // next call or cleanup() replaces them.
    std::unique_ptr<TFormBaseDBGrid> openMaster(bool cx = false)
    {
        std::unique_ptr<TFormBaseDBGrid> form;
        if (cx) {
            params = std::make_unique<TParamsCxGrid>();
            form.reset(TFormBaseCxGrid::CreateWithParams(&TFormFramesCxMaster::staticMetaObject, params.get(),
                                                         QStringLiteral("DEF")));
        } else {
            params = std::make_unique<TParamsDBGrid>();
            form.reset(TFormBaseDBGrid::CreateWithParams(&TFormFramesMaster::staticMetaObject, params.get(),
                                                         QStringLiteral("DEF")));
        }
        form->show();
        // Only a warning, since QVERIFY leaves by a plain return and cannot be used in a function
        // that returns a value.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
        return form;
    }
    // The lines adapter of the test row's family under its list form.
    std::unique_ptr<TFormFrameAdapter> linesAdapter(TFormBaseDBGrid *form, bool cx)
    {
        // The cast is right only if the form came from openMaster(true), so cx must be the same
        // value in both calls.
        if (cx)
            return std::make_unique<TCxLinesAdapter>(static_cast<TFormBaseCxGrid *>(form), env->session());
        return std::make_unique<TLinesAdapter>(form, env->session());
    }
    // A cast across to the second base class of TLinesAdapterOf. It gives null for an adapter not
    // built from that template.
    static TLinesCount *counted(TFormFrameAdapter *adapter) { return dynamic_cast<TLinesCount *>(adapter); }
    // A missing value turns into 0, which is the id the empty-list case of the refresh test
    // expects.
    int currentId(TPDListDataset *ds) { return ds->FieldValue(QStringLiteral("ID")).toInt(); }

    std::unique_ptr<FormsTestEnv> env;
    std::unique_ptr<TPDList> rows;
    std::unique_ptr<TParamsDBGrid> params;
    TAskYesNoHandler keptAsk;
    int asked = 0;
    QString question;
};

void TestFrames::editGoesBrowseEditPost()
{
    auto frame = rowsFrameOf();
    TPDListDataset *ds = frame->FDataset();
    ds->SetCurrentRow(1);
    // The same action works both ways: the first trigger opens the row for editing, the second
    // posts it and returns to browsing.
    frame->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(ds->State(), TPDListDataset::dsEdit);
    ds->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Бета-2"));
    frame->Action(QStringLiteral("aEdit"))->trigger();
    QCOMPARE(ds->State(), TPDListDataset::dsBrowse);
    // CommitAfterChange is not switched on here, so the test commits by itself before it reads the
    // row back.
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select name from edit_rows where edit_row_id = 2")).toString(),
             QStringLiteral("Бета-2"));
}

// A frame that is a window of its own goes while its grid has the focus: the grid's leaving signal
// must not reach the frame half torn down.
void TestFrames::destroyedWithTheFocusInItsGrid()
{
    auto frame = rowsFrameOf();
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    // A widget has the focus only while its window is the active one.
    frame->activateWindow();
    QAbstractItemView *view = frame->findChild<QAbstractItemView *>();
    QVERIFY(view);
    view->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    // If the focus never arrived, destroying the frame would raise no leaving signal and the test
    // would prove nothing.
    QVERIFY(view->hasFocus());
    frame.reset();
    // Lets events still queued at the destruction run now, so that a late call into the dead frame
    // shows up inside this test.
    QApplication::processEvents();
}

void TestFrames::copyGivesTheSourceValuesAndANewId()
{
    auto frame = rowsFrameOf();
    TPDListDataset *ds = frame->FDataset();
    ds->SetCurrentRow(2);
    // trigger() does nothing on a disabled action, so the action is enabled by hand first.
    frame->Action(QStringLiteral("aCopy"))->setEnabled(true);
    frame->Action(QStringLiteral("aCopy"))->trigger();
    // The copy is so far only an open insert holding the values of row 3; the aEdit trigger
    // further down posts it.
    QCOMPARE(ds->State(), TPDListDataset::dsInsert);
    QCOMPARE(ds->FieldValue(QStringLiteral("Name")).toString(), QStringLiteral("Гамма"));
    QCOMPARE(ds->FieldValue(QStringLiteral("Kod")).toString(), QStringLiteral("c"));
    frame->Action(QStringLiteral("aEdit"))->trigger();
    env->session()->Commit();
    QCOMPARE(ds->RecordCount(), 5);
    const int id = currentId(ds);
    // The ids 1 to 4 are taken by the setup, so anything above 4 proves that the copy did not keep
    // its source's id.
    QVERIFY(id > 4);
    // Two matches: the source row and its copy.
    QCOMPARE(plain(QStringLiteral("select count(*) from edit_rows where name = 'Гамма' and kod = 'c'")).toInt(), 2);
}

void TestFrames::multiSelectDelete()
{
    auto frame = rowsFrameOf();
    // Lets the final count be read from the database without a Commit() in the test.
    frame->CommitAfterChange = true;
    frame->SetMultiSelect(true);
    TPDListDataset *ds = frame->FDataset();
    // The cursor stands on id 4, which is left out of the selection below, so the test can tell
    // the selected rows from the current one.
    ds->SetCurrentRow(3);
    // nothing selected: nothing goes and the cursor stays
    frame->Action(QStringLiteral("aDelete"))->trigger();
    QCOMPARE(ds->RecordCount(), 4);
    QCOMPARE(currentId(ds), 4);
    // The count starts again here, so only the question of the real delete is checked.
    asked = 0;
    frame->FrameGrid()->selectSourceRows({0, 1, 2});
    QCOMPARE(frame->FrameGrid()->selectedCount(), 3);
    frame->Action(QStringLiteral("aDelete"))->trigger();
    // One question covers all three selected rows.
    QCOMPARE(asked, 1);
    QCOMPARE(question, QStringLiteral("Удалить строку?"));
    QCOMPARE(ds->RecordCount(), 1);
    // The cursor holds on to the row and not to the index: id 4 was at index 3 and is now the only
    // row, at index 0.
    QCOMPARE(currentId(ds), 4);
    QCOMPARE(plain(QStringLiteral("select count(*) from edit_rows")).toInt(), 1);
    saveScreenshot(frame.get(), QTest::currentDataTag() == QByteArray("second family") ? QStringLiteral("frame_base_cx_grid_after_delete") : QStringLiteral("frame_base_grid_after_delete"));
}

void TestFrames::readOnlyDisablesTheMenu()
{
    auto frame = rowsFrameOf();
    // The names of menu items, not of actions: read-only is checked on the items, while the
    // aInsert action still has its handler.
    const QStringList items{QStringLiteral("pmInsert"), QStringLiteral("pmEdit"), QStringLiteral("pmDelete")};
    frame->UpdateMenu();
    for (const QString &item : items)
        QVERIFY2(frame->MenuItem(item)->isEnabled(), qPrintable(item));
    frame->SetReadOnly(true);
    frame->UpdateMenu();
    for (const QString &item : items)
        QVERIFY2(!frame->MenuItem(item)->isEnabled(), qPrintable(item));
    QVERIFY(frame->HasActionHandler(QStringLiteral("aInsert")));
    // the Delete key goes through the menu item: nothing is deleted
    frame->show();
    frame->FrameGrid()->view()->setFocus();
    // The question handler would answer yes, so a delete that got past the disabled item would
    // really lower the count to 3.
    QTest::keyClick(frame->FrameGrid()->view(), Qt::Key_Delete);
    QCOMPARE(frame->FDataset()->RecordCount(), 4);
    // No UpdateMenu() follows: switching read-only off has to enable the items by itself.
    frame->SetReadOnly(false);
    for (const QString &item : items)
        QVERIFY2(frame->MenuItem(item)->isEnabled(), qPrintable(item));
}

void TestFrames::commitAfterChange()
{
    auto frame = rowsFrameOf();
    frame->CommitAfterChange = true;
    TPDListDataset *ds = frame->FDataset();
    ds->SetCurrentRow(0);
    frame->Action(QStringLiteral("aEdit"))->trigger();
    ds->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Альфа-2"));
    frame->Action(QStringLiteral("aEdit"))->trigger();
    // The test has not called Commit(), so finding the new name here shows that the post committed
    // it.
    QCOMPARE(plain(QStringLiteral("select name from edit_rows where edit_row_id = 1")).toString(),
             QStringLiteral("Альфа-2"));
    // a change nobody kept, then a cancelled edit: the rollback takes both back
    env->session()->BeforeExecute();
    exec(QStringLiteral("update edit_rows set kod = 'zz' where edit_row_id = 4"));
    ds->SetCurrentRow(1);
    frame->Action(QStringLiteral("aEdit"))->trigger();
    ds->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Бета-2"));
    // Besides closing the edit, the cancel has to roll the session back, which also drops the 'zz'
    // written to row 4.
    ds->Cancel();
    // Makes the check strict: if the cancel had not rolled back, this commit would store 'zz' and
    // the next comparison would fail.
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select kod from edit_rows where edit_row_id = 4")).toString(), QStringLiteral("d"));
    QCOMPARE(plain(QStringLiteral("select name from edit_rows where edit_row_id = 2")).toString(),
             QStringLiteral("Бета"));
}

void TestFrames::refreshKeepsTheRowOrTakesTheFirst()
{
    struct Case
    {
        const char *name;
        const char *where;
        // Index to move to before the refresh; -1 means the cursor is left alone, as an empty list
        // has no row to go to.
        int row;
        int expectedId;
    };
    const Case cases[] = {
        {"a row in the middle", "1=1 order by edit_row_id", 2, 3},
        {"an empty list", "1=0", -1, 0},
    };
    QFETCH(bool, cx);
    for (const Case &c : cases) {
        // The frame is made here and not by rowsFrameOf(), because each case needs a list with its
        // own condition.
        std::unique_ptr<TFrameGridCommon> made;
        if (cx)
            made = std::make_unique<TFrameCxRows>();
        else
            made = std::make_unique<TFrameRows>();
        TFrameGridCommon &frame = *made;
        std::unique_ptr<TPDList> list(
            TPDList::CreateWhere(env->session(), QString::fromLatin1(c.where), &TpdEditRow::staticMetaObject));
        frame.FDataset()->SetPDList(list.get());
        frame.FDataset()->Open();
        if (c.row >= 0)
            frame.FDataset()->SetCurrentRow(c.row);
        frame.Action(QStringLiteral("aRefresh"))->trigger();
        QVERIFY2(frame.FDataset()->Active(), c.name);
        // For the empty list qMax(-1, 0) gives 0, so both 0 and -1 pass as its current row; the
        // middle case may not end below index 2.
        QVERIFY2(frame.FDataset()->CurrentRow() <= qMax(c.row, 0), c.name);
        QVERIFY2(currentId(frame.FDataset()) == c.expectedId, c.name);
        // The list is declared after the frame and is therefore deleted before it, so the frame's
        // dataset has to let go of it first.
        frame.FDataset()->SetPDList(nullptr);
    }
}

void TestFrames::storedLayoutComesBackAndIsErased()
{
    TFramesOwner owner;
    QString key;
    {
        auto frame = rowsFrame(&owner, QStringLiteral("FrameRows"));
        // Kept outside the block, as the last part opens the store under this key on its own.
        key = frame->StorageKey();
        QVERIFY(key.endsWith(QStringLiteral("\\TFramesOwner_FrameRows")));
        frame->LoadSettings();
        // Nothing here saves explicitly. The next block can see the hidden column only if the
        // layout was stored by the time this frame is gone.
        frame->DBGrid()->setColumnVisible(frame->DBGrid()->columnByField(QStringLiteral("Kod")), false);
        frame->DBGrid()->setColumnWidth(frame->DBGrid()->columnByField(QStringLiteral("Name")), 211);
    }
    {
        auto frame = rowsFrame(&owner, QStringLiteral("FrameRows"));
        frame->LoadSettings();
        QVERIFY(!frame->DBGrid()->isColumnVisible(frame->DBGrid()->columnByField(QStringLiteral("Kod"))));
        // the stored width gives way to the width of the column's content
        const int name = frame->DBGrid()->columnByField(QStringLiteral("Name"));
        // The width 211 was set on purpose in the first block. Getting another width after
        // loading, and the same one again after bestFit(), shows that the content decides it.
        const int fitted = frame->DBGrid()->columnWidth(name);
        QVERIFY(fitted != 211);
        frame->DBGrid()->bestFit(name);
        QCOMPARE(frame->DBGrid()->columnWidth(name), fitted);
    }
    // another frame name keeps settings of its own
    {
        auto frame = rowsFrame(&owner, QStringLiteral("FrameOther"));
        frame->LoadSettings();
        QVERIFY(frame->DBGrid()->isColumnVisible(frame->DBGrid()->columnByField(QStringLiteral("Kod"))));
    }
    // From here on loading has to pass over the stored layout and also empty it: "Kod" is visible
    // again, and the stored "/Config/DBGrid" value reads as empty.
    IgnoreStoredSettings() = true;
    {
        auto frame = rowsFrame(&owner, QStringLiteral("FrameRows"));
        frame->LoadSettings();
        QVERIFY(frame->DBGrid()->isColumnVisible(frame->DBGrid()->columnByField(QStringLiteral("Kod"))));
        QString group;
        std::unique_ptr<QSettings> store = OpenRegistryStore(key, &group);
        QVERIFY(store->value(group + QStringLiteral("/Config/DBGrid")).toString().isEmpty());
    }
}

void TestFrames::showPDIsForAdministrators()
{
    env->loginAs(env->user());
    auto frame = rowsFrame();
    // Drops whatever the login and the frame may have reported, so the list compared below holds
    // just the message of the menu item.
    env->clearMessages();
    frame->MenuItem(QStringLiteral("btShowPD"))->trigger();
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Данная функция доступно только для администратора.")});
}

void TestFrames::frameAdapterFollowsTheList()
{
    QFETCH(bool, cx);
    auto form = openMaster(cx);
    // "Окно режимов" starts shown on this list: its sheet's check is stored as shown
    form->SetStoredValue(QStringLiteral("Config/Лист 1/pmIsShow.Checked"), true);
    // Made after the stored value is set, so that it finds the check of the current sheet and
    // starts shown.
    std::unique_ptr<TFormFrameAdapter> adapter = linesAdapter(form.get(), cx);
    TLinesCount *count = counted(adapter.get());
    QVERIFY(adapter->DetailShown());
    // Creating the adapter loads nothing; the first reload comes with the first move of the
    // master.
    QCOMPARE(count->reloads, 0);
    TPDListDataset *master = form->Dataset();
    TPDListDataset *lines = adapter->GridFrame()->FDataset();

    // moving: once per row change
    master->SetCurrentRow(2);
    // Index 2 is row 3 with its three lines, and index 0 further down is row 1 with two, so the
    // counts show that the right lines came.
    QCOMPARE(count->reloads, 1);
    QCOMPARE(lines->RecordCount(), 3);
    master->SetCurrentRow(0);
    QCOMPARE(count->reloads, 2);
    QCOMPARE(lines->RecordCount(), 2);

    // refresh, edit (in and out), insert and delete: once afterwards each
    struct Step
    {
        const char *name;
        std::function<void()> run;
    };
    // The steps build on one another: "post" closes the edit opened by "edit", and "delete" starts
    // from the row left open by "insert".
    const QList<Step> steps = {
        {"refresh", [&] { form->Action(QStringLiteral("aRefresh"))->trigger(); }},
        {"edit", [&] { form->Action(QStringLiteral("aEdit"))->trigger(); }},
        {"post", [&] { form->Action(QStringLiteral("aEdit"))->trigger(); }},
        {"insert", [&] { form->Action(QStringLiteral("aInsert"))->trigger(); }},
        {"delete", [&] {
             // Saves the open insert so that there is a finished row to delete. The reload count
             // is taken before the step, so save and delete together may cause only one reload.
             form->SaveExecute();
             form->Action(QStringLiteral("aDelete"))->trigger();
         }},
    };
    for (const Step &s : steps) {
        const int before = count->reloads;
        s.run();
        QVERIFY2(count->reloads == before + 1, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(s.name)).arg(count->reloads - before)));
    }
    QVERIFY(adapter->GridFrame()->MasterRefresh);
    // Locate() brings the master back to row 3 after the inserts and deletes; if the row is not
    // found, -1 makes the next check fail.
    const int withLines = master->Locate(QStringLiteral("ID"), QStringLiteral("3")) ? count->reloads : -1;
    QVERIFY(withLines > 0);
    QCOMPARE(lines->RecordCount(), 3);
    saveScreenshot(form.get(), cx ? QStringLiteral("cx_frame_adapter_list") : QStringLiteral("frame_adapter_list"));

    // hidden: no reloading; shown again: at once
    adapter->ShowItem()->trigger();
    QVERIFY(!adapter->DetailShown());
    QVERIFY(adapter->Detail()->isHidden());
    // handle(1) is the bar between the first and the second widget; QSplitter keeps handle(0)
    // hidden in any case, so testing that one would say nothing.
    QVERIFY(adapter->Splitter()->handle(1)->isHidden());
    const int hidden = count->reloads;
    // A row move and a refresh would each reload a visible detail. Neither may do so now, and
    // showing it again makes up for both with a single reload.
    master->SetCurrentRow(1);
    form->Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(count->reloads, hidden);
    adapter->ShowItem()->trigger();
    QVERIFY(!adapter->Detail()->isHidden());
    QCOMPARE(count->reloads, hidden + 1);
    QCOMPARE(count->shownFor.last(), IDToStr(StrToID(form->CurrentFieldValue(QStringLiteral("ID")).toString())));
    // the menu item stands before "Отменить выделение"
    const QList<QAction *> items = form->pmMainMenu()->actions();
    const int at = items.indexOf(adapter->ShowItem());
    // Checks that another item follows before at + 1 is used as an index.
    QVERIFY(at >= 0 && at + 1 < items.size());
    QCOMPARE(items.at(at + 1)->text(), QStringLiteral("Отменить выделение"));
    adapter.reset();
}

void TestFrames::showItemIsKeptPerSheet()
{
    QFETCH(bool, cx);
    // no stored value: a current sheet starts hidden, a list without sheets shown
    {
        auto form = openMaster(cx);
        std::unique_ptr<TFormFrameAdapter> made = linesAdapter(form.get(), cx);
        TFormFrameAdapter &adapter = *made;
        QVERIFY(!adapter.DetailShown());
    }
    {
        auto form = openMaster(cx);
        // With no sheet left there is no current one to read a stored check for, and the detail
        // then starts shown.
        while (form->ListSet()->count() > 0)
            form->ListSet()->removeTab(0);
        std::unique_ptr<TFormFrameAdapter> made = linesAdapter(form.get(), cx);
        TFormFrameAdapter &adapter = *made;
        QVERIFY(adapter.DetailShown());
    }
    // shown on the first sheet, hidden on the second: both survive closing and reopening
    const struct
    {
        const char *sheet;
        bool shown;
    } sheets[] = {{"Лист 1", true}, {"Лист 2", false}};
    for (const auto &s : sheets) {
        auto form = openMaster(cx);
        // Adds the second sheet only when the list did not open with one, so the tab names stay
        // unique.
        if (form->ListSet()->count() < 2)
            form->ListSet()->addTab(QStringLiteral("Лист 2"));
        for (int i = 0; i < form->ListSet()->count(); ++i)
            if (form->ListSet()->tabText(i) == QString::fromUtf8(s.sheet))
                form->ListSet()->setCurrentIndex(i);
        // The sheet is made current before the adapter is created, since the adapter reads its
        // starting state for the current sheet.
        std::unique_ptr<TFormFrameAdapter> made = linesAdapter(form.get(), cx);
        TFormFrameAdapter &adapter = *made;
        // The item toggles, so it is triggered only when the state differs; triggering it always
        // would turn a right state into the wrong one.
        if (adapter.DetailShown() != s.shown)
            adapter.ShowItem()->trigger();
        form->close();
    }
    // Checking starts only after both sheets were written, so a state kept for the whole list
    // instead of for each sheet would fail on one of them.
    for (const auto &s : sheets) {
        auto form = openMaster(cx);
        if (form->ListSet()->count() < 2)
            form->ListSet()->addTab(QStringLiteral("Лист 2"));
        for (int i = 0; i < form->ListSet()->count(); ++i)
            if (form->ListSet()->tabText(i) == QString::fromUtf8(s.sheet))
                form->ListSet()->setCurrentIndex(i);
        std::unique_ptr<TFormFrameAdapter> made = linesAdapter(form.get(), cx);
        TFormFrameAdapter &adapter = *made;
        QVERIFY2(adapter.DetailShown() == s.shown, s.sheet);
    }
}

void TestFrames::formAdapterShowsTheCurrentObject()
{
    auto form = openMaster();
    form->SetStoredValue(QStringLiteral("Config/Лист 1/pmIsShow.Checked"), true);
    auto adapter = std::make_unique<TFormFormAdapter>(form.get(), true, &TFormEditRowDialog::staticMetaObject);
    // The form gets a plain pointer; the adapter still belongs to this test.
    form->FormAdapter = adapter.get();
    auto *dialog = qobject_cast<TFormEditRowDialog *>(adapter->Dialog());
    QVERIFY(dialog);
    QVERIFY(dialog->ButtonPanel()->isHidden());
    // The dialog only displays the row: it is in view mode and its button panel is hidden.
    QCOMPARE(adapter->Params()->Mode, int(TParamsEdit::mdView));
    form->Dataset()->SetCurrentRow(1);
    // Nothing is called between the move and this check, so the dialog has to follow the list by
    // itself.
    QCOMPARE(dialog->edName->text(), QStringLiteral("Бета"));
    form->Dataset()->SetCurrentRow(3);
    QCOMPARE(dialog->edName->text(), QStringLiteral("Дельта"));
    QCOMPARE(adapter->Params()->PDObject->GetID(), TObjectID::fromInt(4));
    form->resize(560, 760);
    // Gives the resized window a moment to lay itself out before the screenshot.
    QTest::qWait(20);
    saveScreenshot(form.get(), QStringLiteral("form_adapter_list"));
    adapter.reset();

    // an empty master list: the dialog shows no object
    exec(QStringLiteral("delete from edit_rows"));
    // Committed so that the list opened next starts without rows.
    env->session()->Commit();
    auto empty = openMaster();
    empty->SetStoredValue(QStringLiteral("Config/Лист 1/pmIsShow.Checked"), true);
    TFormFormAdapter second(empty.get(), true, &TFormEditRowDialog::staticMetaObject);
    QCOMPARE(empty->RowCount(), 0);
    // With no current row there is no object to hand over, and the dialog's own dataset has no
    // record either.
    QVERIFY(!second.Params()->PDObject);
    QCOMPARE(second.Dialog()->DatasetHead()->RecordCount(), 0);
}

// Creates the application object and runs the slots. The .moc include after it is needed because
// the Q_OBJECT classes are declared in a .cpp; without it their meta-objects would be missing at
// link time.
QTEST_MAIN(TestFrames)
#include "tst_frames.moc"
