// The coded reference-book lists of both families on a real database: codes that default to the
// id and stay unique, rows in a deleted state hidden, the node's states for new and copied rows,
// the bulk state change, the refusals by state, the merge run and the list of linked records.
#include "list_form_fixture.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/nsi/form_base_cx_grid_nsi.h>
#include <forms/nsi/form_base_nsi.h>
#include <forms/nsi/nsi_form_logic.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/form_dm_nsi.h>
#include <core/system/form_pd_nsi.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_tree_rights.h>
#include <core/model/zelmar_bin.h>
#include <forms/lists/list_settings.h>
#include <refbooks/sprstd_constants.h>

#include <QAction>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <type_traits>
#include <vector>

using namespace zelmar::testing;

// A coded reference-book row of the tests.
class TpdNsiTestRow : public TpdBaseNsi
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    // Invokable, so that an object can be created from the meta-object alone, which is what the
    // registration in init() passes on.
    Q_INVOKABLE explicit TpdNsiTestRow(TFWObject *owner = nullptr) : TpdBaseNsi(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }

private:
    QString m_name;
};

// Maps the test row to its table. The table and key names have to agree with the CREATE TABLE in
// init().
class TdmNsiTestRow : public TdmBaseNsi
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmNsiTestRow(TDMSession *s) : TdmBaseNsi(s)
    {
        // Name is the property that the test row adds to its base class, so it is the one mapped
        // here.
        AddField(&TpdNsiTestRow::staticMetaObject, QStringLiteral("Name"), QStringLiteral("name"));
    }
    QString TableName() const override { return QStringLiteral("nsi_rows"); }
    QString IdFieldName() const override { return QStringLiteral("nsi_row_id"); }
};

class TFormNsiTestList : public TFormBaseNSI
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdNsiTestRow")
public:
    // Invokable because open() creates the lists through their meta-objects. The PDClass entry
    // above names the row class the list works with.
    Q_INVOKABLE explicit TFormNsiTestList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseNSI(owner, keySuffix)
    {
        // The code, state and link columns that the tests look up are not added here; they come
        // with the base form.
        DBGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        ClientArea()->setMinimumSize(560, 320);
    }
};

// The second family's list over the same row class and with the same extra column, so a difference
// in behaviour between the two lists comes from their base forms.
class TFormCxNsiTestList : public TFormBaseCxGridNSI
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdNsiTestRow")
public:
    Q_INVOKABLE explicit TFormCxNsiTestList(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseCxGridNSI(owner, keySuffix)
    {
        cxGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 160);
        ClientArea()->setMinimumSize(560, 320);
    }
};

namespace {

// The numbers tie three things together: the tree nodes added in init(), the tree_num of the
// states, and the node that open() looks up.
constexpr int NsiNode = 1007;
constexpr int NsiCxNode = 1008;

// States of the node's books: (id, name, kind of object, role, blocked, forbids deleting).
struct NsiState
{
    int id;
    const char *name;
    // typeObject is 2 for states of the book's own rows and 0 for a state of documents.
    // typeCondition gives the role: 1 deleted, 2 for new rows, 3 for copies, 0 none. A canDel of 1
    // forbids deleting, contrary to what the name suggests.
    int typeObject, typeCondition, blocked, canDel;
};
// The tests lean on these ids: 105 is given to new rows, 104 to copies, 102 and 106 hide a row,
// 103 refuses editing and copying, and 107 refuses deleting.
const NsiState NsiStates[] = {
    {101, "Действующая", 2, 0, 0, 0}, {102, "Удален", 2, 1, 0, 0},    {103, "Заблокирована", 2, 0, 1, 0},
    {104, "Копия", 2, 3, 0, 0},       {105, "Новая", 2, 2, 0, 0},     {106, "Документ удален", 0, 1, 0, 0},
    {107, "Неудаляемая", 2, 0, 0, 1},
};

} // namespace

// Opens lists of both families over one small table and checks them from two sides: through the
// form's dataset and actions, and by queries straight to the database. Refusals are gathered in
// notices when they come as balloons and in the environment when they come as messages.
class TestFormBaseNsi : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestFormBaseNsi() : ListFormFixture(QStringLiteral("nsi-plain")) {}

private Q_SLOTS:
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/forms/texts/"));
        // Pairs the row class with its mapper. init() runs before each test in one process, so the
        // call is repeated for the same pair.
        RegisterClassOnce(&TpdNsiTestRow::staticMetaObject, QStringLiteral("Тестовый справочник"),
                          &TdmNsiTestRow::staticMetaObject);
        // condition_id holds the row's state and link_id the id of its main row; both may be NULL.
        session()->ExecDDL(QStringLiteral(
            "CREATE TABLE nsi_rows (nsi_row_id NUMERIC(18,0) NOT NULL PRIMARY KEY, owner VARCHAR(30),"
            " changetime TIMESTAMP, kod VARCHAR(50), fguid VARCHAR(50), condition_id NUMERIC(18,0),"
            " link_id NUMERIC(18,0), name VARCHAR(100))"));
        // Both nodes get the seven states. The ids of the second node are shifted by 100 to stay
        // unique, so state 105 becomes 205 there.
        for (const int node : {NsiNode, NsiCxNode})
            for (const NsiState &s : NsiStates)
                exec(QStringLiteral("insert into flow_condition (flow_condition_id, tree_num, name, type_object,"
                                    " type_condition, is_blocked, is_can_del, is_can_open, icon_index) values"
                                    " (%1, %2, '%3', %4, %5, %6, %7, 0, %8)")
                         .arg(node == NsiNode ? s.id : s.id + 100)
                         .arg(node)
                         .arg(QString::fromUtf8(s.name))
                         .arg(s.typeObject)
                         .arg(s.typeCondition)
                         .arg(s.blocked)
                         .arg(s.canDel)
                         .arg(s.id - 101));
        // (id, name, code, state, link)
        const QList<std::tuple<int, QString, QString, QString, QString>> rows{
            {1, QStringLiteral("Альфа"), QStringLiteral("A"), QStringLiteral("null"), QStringLiteral("null")},
            {2, QStringLiteral("Бета"), QStringLiteral("B"), QStringLiteral("101"), QStringLiteral("null")},
            {3, QStringLiteral("Гамма"), QStringLiteral("C"), QStringLiteral("102"), QStringLiteral("null")},
            {4, QStringLiteral("Дельта"), QStringLiteral("D"), QStringLiteral("103"), QStringLiteral("null")},
            {5, QStringLiteral("Эпсилон"), QStringLiteral("E"), QStringLiteral("106"), QStringLiteral("null")},
            {6, QStringLiteral("Бета-дубль"), QStringLiteral("b"), QStringLiteral("null"), QStringLiteral("2")},
            {7, QStringLiteral("Зета"), QStringLiteral("Z"), QStringLiteral("107"), QStringLiteral("null")},
        };
        // State and link go into the statement without quotes, so the text "null" becomes a real
        // NULL. Row 6 carries the code "b" beside the "B" of row 2, to which it is linked; the
        // direct insert bypasses the form's check of codes.
        for (const auto &[id, name, kod, state, link] : rows)
            exec(QStringLiteral("insert into nsi_rows (nsi_row_id, name, kod, condition_id, link_id, owner)"
                                " values (%1, '%2', '%3', %4, %5, 'ADMIN')")
                     .arg(id)
                     .arg(name, kod, state, link));
        session()->Commit();
        // The node carries the name of the form class along with its number.
        env->addNode(env->testFolderId(), QStringLiteral("Коды"), NsiNode, QStringLiteral("TFormNsiTestList"));
        env->addNode(env->testFolderId(), QStringLiteral("Коды второго вида"), NsiCxNode,
                     QStringLiteral("TFormCxNsiTestList"));
        // The tree is read again after the nodes are added, since open() finds them by number in
        // the loaded tree.
        env->reloadTree();
        notices.clear();
        // Balloons are collected as "title/text" instead of being shown. The former notifier is
        // kept for cleanup(), because this one captures the test object.
        keptTray = SetTrayHintNotifier(
            [this](const QString &title, const QString &text, TBalloonIcon, int) { notices << title + u'/' + text; });
    }
    void cleanup()
    {
        SetTrayHintNotifier(keptTray);
        // The handlers set by the tests capture local variables by reference, so none may stay
        // installed after its test has ended.
        SetSelectFromNsiHandler(nullptr);
        dropEnv();
        // Cleared last: the forms were given pointers to these parameters.
        openedParams.clear();
    }

    void deletedStatesAreHiddenUnlessAllShown();
    void emptyCodeBecomesTheId();
    void duplicateCodeIsRefused();
    void copyTakesTheNodeStateOrIsRefused();
    void bulkStateChange_data();
    void bulkStateChange();
    void secondFamilyRefusesByState();
    void mergeRunShowsTheAnswer();
    void linkedRecordsList();
    void linkNodeDetailFile();
    void codedBookScreenshot();

private:
    // Opens a list on a node the way the program does. The list type and its parameter default to
    // an ordinary list; linkedRecordsList() passes others.
    template <typename Form>
    std::unique_ptr<Form> open(int node, int listType = 0, const QVariant &listParam = QVariant())
    {
        // the opener keeps the parameters while the form lives
        TParamsCxGrid &params = *openedParams.emplace_back(std::make_unique<TParamsCxGrid>());
        params.TreeNode = FindTreeNodeByNum(node, QString());
        params.ListType = listType;
        params.ListParam = listParam;
        TFormBaseDBGrid *made = nullptr;
        // The choice is made at compile time, because the two families have creators of their own
        // and Form decides which one applies.
        if constexpr (std::is_base_of_v<TFormBaseCxGrid, Form>)
            made = TFormBaseCxGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"));
        else
            made = TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"));
        // The cast is sound because the form was made from the meta-object of Form itself.
        std::unique_ptr<Form> form(static_cast<Form *>(made));
        // as the chooser does
        form->ListType = listType;
        form->show();
        // A warning is enough here: the tests work on the dataset and the actions even if the
        // window system never exposes the window.
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
        return form;
    }
    // The names as the dataset holds them, sorted, so that the checks do not depend on the list's
    // order. Expected lists therefore have to be written in sorted order.
    static QStringList names(TFormBaseDBGrid *form)
    {
        QStringList out;
        TPDListDataset *ds = form->Dataset();
        for (int row = 0; row < ds->RecordCount(); ++row)
            out << ds->Value(row, ds->FieldIndex(QStringLiteral("Name"))).toString();
        out.sort();
        return out;
    }
    // Asks the database and not the open list, so it shows what was really stored. The column name
    // becomes part of the statement's text.
    QString rowValue(const QString &column, int id)
    {
        return plain(QStringLiteral("select %1 from nsi_rows where nsi_row_id = %2").arg(column).arg(id)).toString();
    }
    QStringList notices;
    TTrayHintNotifier keptTray;
    // Pointers are stored so that the parameters keep their address when the vector grows;
    // linkedRecordsList() has two lists open at once.
    std::vector<std::unique_ptr<TParamsCxGrid>> openedParams;
};

// A row is hidden by the deleted role of its state, whatever kind of object the state is meant
// for. Rows that are blocked, undeletable or without a state stay visible.
void TestFormBaseNsi::deletedStatesAreHiddenUnlessAllShown()
{
    auto form = open<TFormNsiTestList>(NsiNode);
    const QStringList visible{QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Бета-дубль"),
                              QStringLiteral("Дельта"), QStringLiteral("Зета")};
    // "Гамма" is in the book's deleted state, "Эпсилон" in a state of documents
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'\n')));
    QCOMPARE(names(form.get()), visible);
    QAction *all = form->Nsi()->ShowAllRecords();
    QCOMPARE(all->text(), QStringLiteral("Показать все"));
    QVERIFY(!all->isChecked());
    // The action is a switch: the first trigger brings all seven rows, the second restores the
    // filtered list.
    all->trigger();
    QCOMPARE(form->RowCount(), 7);
    all->trigger();
    QCOMPARE(names(form.get()), visible);

    // the second family also keeps to the node's own state when it names one
    TpdTree *cxNode = FindTreeNodeByNum(NsiCxNode, QString());
    // The state is set on the node in memory, without saving, and is in force while the list is
    // opened.
    cxNode->SetConditionID(TObjectID::fromInt(101));
    auto cx = open<TFormCxNsiTestList>(NsiCxNode);
    // Taken back before the compare, because a failed QCOMPARE leaves the function at once.
    cxNode->SetConditionID(TObjectID());
    // Of the seven rows, "Бета" is the one in state 101.
    QCOMPARE(names(cx.get()), QStringList{QStringLiteral("Бета")});
}

// Both cases go through the same insert: a code left empty is replaced by the row's id, while the
// entered "K-1" is kept.
void TestFormBaseNsi::emptyCodeBecomesTheId()
{
    auto form = open<TFormNsiTestList>(NsiNode);
    const struct
    {
        QString name, kod;
    } cases[] = {{QStringLiteral("Без кода"), QString()}, {QStringLiteral("С кодом"), QStringLiteral("K-1")}};
    for (const auto &c : cases) {
        form->Action(QStringLiteral("aInsert"))->trigger();
        QCOMPARE(form->Dataset()->State(), TPDListDataset::dsInsert);
        auto *made = qobject_cast<TpdNsiTestRow *>(form->Dataset()->GetCurrentObject());
        // The insert action must yield an object of the test's row class; a null here would break
        // the checks that follow.
        QVERIFY(made);
        // the node's state for new records
        QCOMPARE(IDToStr(made->ConditionID()), QStringLiteral("105"));
        form->Dataset()->SetFieldValue(QStringLiteral("Name"), c.name);
        form->Dataset()->SetFieldValue(QStringLiteral("Kod"), c.kod);
        form->Dataset()->Post();
        // The id is read after the post, then compared with the code in the database and with the
        // code shown in the list.
        const QString id = IDToStr(made->GetID());
        QCOMPARE(plain(QStringLiteral("select kod from nsi_rows where name = ?"), {c.name}).toString(),
                 c.kod.isEmpty() ? id : c.kod);
        QCOMPARE(form->CurrentFieldValue(QStringLiteral("Kod")).toString(), c.kod.isEmpty() ? id : c.kod);
        QCOMPARE(plain(QStringLiteral("select condition_id from nsi_rows where name = ?"), {c.name}).toInt(), 105);
    }
}

// The check of codes ignores case: row 2 is given "a" while row 1 has "A". A row linked to the
// owner of the code is exempt.
void TestFormBaseNsi::duplicateCodeIsRefused()
{
    auto form = open<TFormNsiTestList>(NsiNode);
    goTo(form.get(), QStringLiteral("Бета"));
    env->clearMessages();
    form->Dataset()->Edit();
    form->Dataset()->SetFieldValue(QStringLiteral("Kod"), QStringLiteral("a"));
    // The outcome is judged by the message and the dataset's state below, so the abort itself
    // needs no check.
    try {
        form->Dataset()->Post();
    } catch (const EAbort &) {
        // the refusal ends the post quietly after its message
    }
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Код не уникален.")});
    // After the refusal the row stays in editing, so the entry could be corrected; the test has to
    // cancel it before moving to another row.
    QCOMPARE(form->Dataset()->State(), TPDListDataset::dsEdit);
    form->Dataset()->Cancel();
    QCOMPARE(rowValue(QStringLiteral("kod"), 2), QStringLiteral("B"));
    // a linked row may carry its main record's code
    goTo(form.get(), QStringLiteral("Бета-дубль"));
    // Row 6 is linked to row 2, so it may take exactly that row's "B".
    form->Dataset()->Edit();
    form->Dataset()->SetFieldValue(QStringLiteral("Kod"), QStringLiteral("B"));
    form->Dataset()->Post();
    QCOMPARE(rowValue(QStringLiteral("kod"), 6), QStringLiteral("B"));
}

void TestFormBaseNsi::copyTakesTheNodeStateOrIsRefused()
{
    auto form = open<TFormNsiTestList>(NsiNode);
    // "Дельта" is in the blocked state 103, so the copy is refused with a balloon, and neither a
    // row nor an edit is started.
    goTo(form.get(), QStringLiteral("Дельта"));
    const int rows = form->RowCount();
    form->Action(QStringLiteral("aCopy"))->trigger();
    QCOMPARE(notices, QStringList{QStringLiteral("Копирование/Копирование запрещено")});
    QCOMPARE(form->RowCount(), rows);
    QVERIFY(!form->IsEditing());

    goTo(form.get(), QStringLiteral("Бета"));
    form->Action(QStringLiteral("aCopy"))->trigger();
    QVERIFY(form->IsEditing());
    auto *copy = qobject_cast<TpdNsiTestRow *>(form->Dataset()->GetCurrentObject());
    QCOMPARE(copy->Name(), QStringLiteral("Бета"));
    // The name is copied but the code is not, since a copied code would clash with that of its
    // source.
    QCOMPARE(copy->Kod(), QString());
    // State 104 has the copy role; the 101 of the source is not taken over.
    QCOMPARE(IDToStr(copy->ConditionID()), QStringLiteral("104"));
    form->Dataset()->Post();
    QCOMPARE(plain(QStringLiteral("select count(*) from nsi_rows where name = 'Бета'")).toInt(), 2);
    // The source row must keep its code and state after the copy is posted.
    QCOMPARE(rowValue(QStringLiteral("kod"), 2), QStringLiteral("B"));
    QCOMPARE(rowValue(QStringLiteral("condition_id"), 2), QStringLiteral("101"));
    // The empty code of the copy is filled with its new id on posting, as for an inserted row.
    QCOMPARE(plain(QStringLiteral("select kod from nsi_rows where nsi_row_id = ?"), {copy->GetID().toInt()}).toString(),
             IDToStr(copy->GetID()));
}

void TestFormBaseNsi::bulkStateChange_data()
{
    QTest::addColumn<bool>("second");
    QTest::addColumn<int>("book");
    QTest::addColumn<QString>("blockedAfter");
    QTest::addColumn<QStringList>("balloons");
    // One choice is applied to "Бета" and the blocked "Дельта". The first family changes both and
    // stays quiet; the second leaves "Дельта" at 103 and shows one balloon.
    QTest::newRow("first family changes every row") << false << 1031 << QStringLiteral("105") << QStringList{};
    QTest::newRow("second family skips the blocked row")
        << true << 1030 << QStringLiteral("103")
        << QStringList{QStringLiteral("Изменение состояния/Изменение состояния запрещено")};
}

void TestFormBaseNsi::bulkStateChange()
{
    QFETCH(bool, second);
    QFETCH(int, book);
    QFETCH(QString, blockedAfter);
    QFETCH(QStringList, balloons);
    TNsiChoice asked;
    // The handler answers in place of the chooser window: it records what was asked, picks state
    // 105 and returns true for "chosen".
    SetSelectFromNsiHandler([&asked](const TNsiChoice &choice, QVariant &value) {
        asked = choice;
        value = 105;
        return true;
    });
    // Held by the common base so that one body serves both families; the casts below go back to
    // the type that was opened.
    std::unique_ptr<TFormBaseDBGrid> form;
    if (second)
        form = open<TFormCxNsiTestList>(NsiCxNode);
    else
        form = open<TFormNsiTestList>(NsiNode);
    // Multiple selection has to be on before two rows can be selected together.
    form->SetMultiSelect(true);
    form->DBGrid()->selectSourceRows({rowOf(form.get(), QStringLiteral("Бета")), rowOf(form.get(), QStringLiteral("Дельта"))});
    QAction *change = second ? static_cast<TFormCxNsiTestList *>(form.get())->Nsi()->ConditionChange()
                             : static_cast<TFormNsiTestList *>(form.get())->Nsi()->ConditionChange();
    change->trigger();
    // The two families ask for the state in different reference books, 1031 and 1030.
    QCOMPARE(asked.NodeNum, book);
    QCOMPARE(asked.KeyFields, QStringLiteral("ID"));
    // The second family also narrows the choice, by a list type and a parameter list whose first
    // two values are checked.
    if (second) {
        QCOMPARE(asked.ListType, 3);
        QCOMPARE(asked.ListParam.toList().mid(0, 2), (QVariantList{2, 0}));
    }
    QCOMPARE(rowValue(QStringLiteral("condition_id"), 2), QStringLiteral("105"));
    QCOMPARE(rowValue(QStringLiteral("condition_id"), 4), blockedAfter);
    QCOMPARE(notices, balloons);
}

// Each case pairs a row with the action its state forbids: 103 blocks editing and copying, 107
// blocks deleting.
void TestFormBaseNsi::secondFamilyRefusesByState()
{
    auto form = open<TFormCxNsiTestList>(NsiCxNode);
    // (row, action, balloon)
    const QList<std::tuple<QString, QString, QString>> cases{
        {QStringLiteral("Дельта"), QStringLiteral("aEdit"), QStringLiteral("Редактирование/Редактирование запрещено")},
        {QStringLiteral("Зета"), QStringLiteral("aDelete"), QStringLiteral("Удаление/Удаление запрещено")},
        {QStringLiteral("Дельта"), QStringLiteral("aCopy"), QStringLiteral("Копирование/Копирование запрещено")},
    };
    for (const auto &[row, action, balloon] : cases) {
        notices.clear();
        goTo(form.get(), row);
        // The row count is taken before the action, so that a copy added or a row removed despite
        // the balloon would be noticed.
        const int rows = form->RowCount();
        form->Action(action)->trigger();
        QCOMPARE(notices, QStringList{balloon});
        QVERIFY(!form->IsEditing());
        QCOMPARE(form->RowCount(), rows);
    }
    // The list could still show a row that is gone from the table, so the count is also taken from
    // the database.
    QCOMPARE(plain(QStringLiteral("select count(*) from nsi_rows")).toInt(), 7);
    // a row whose state forbids nothing is edited
    notices.clear();
    // "Альфа" has no state at all, and a missing state forbids nothing.
    goTo(form.get(), QStringLiteral("Альфа"));
    form->Action(QStringLiteral("aEdit"))->trigger();
    QVERIFY(notices.isEmpty());
    QVERIFY(form->IsEditing());
    form->Dataset()->Cancel();
}

void TestFormBaseNsi::mergeRunShowsTheAnswer()
{
    const QString fakes = sourceDir() + QStringLiteral("/forms/tests/data/nsi_merge");
    // The folder of the merge program is a stored setting, pointed here at the test data. It is
    // committed before the list is opened.
    SetConstStr(QStringLiteral("LinkerPath"), fakes);
    session()->Commit();
    auto form = open<TFormNsiTestList>(NsiNode);
    QPlainTextEdit *memo = form->Nsi()->LinkResult();
    // Visibility is meaningful because open() has shown the form; a widget of a form that is not
    // shown would report false in any case.
    QVERIFY(!memo->isVisible());
    form->Nsi()->ExecuteLink()->trigger();
    // The memo is checked right after the trigger, with no waiting, so the run has to deliver its
    // answer before the trigger returns.
    QVERIFY(memo->isVisible());
    const QString database = session()->ConnectParam(QStringLiteral("REMOTE DATABASE"));
    QVERIFY(!database.isEmpty());
    // The first line of the answer holds the arguments of the run: the session's database in
    // quotes, and at the end the table name in upper case.
    QCOMPARE(memo->toPlainText().split(u'\n').first(),
             QStringLiteral(" -\"database=") + database + QStringLiteral("\" -USERNAME=SYSDBA -PASSWORD=masterkey -TABLES=NSI_ROWS"));

    // A fresh directory holds no program, so the run must fail with a message naming the full path
    // it looked for. The directory is removed when the test ends.
    QTemporaryDir empty;
    SetConstStr(QStringLiteral("LinkerPath"), empty.path());
    session()->Commit();
    QCOMPARE(failureText([&] { form->pmExecuteLinkClick(); }),
             QStringLiteral("Файл ") + empty.path() + QStringLiteral("/ic.exe не найден!"));
}

void TestFormBaseNsi::linkedRecordsList()
{
    // With the link list type the parameter is the id of the main row: 2 is "Бета", and row 6 is
    // the one linked to it.
    auto form = open<TFormCxNsiTestList>(NsiCxNode, TFormBaseCxGridNSI::LinkListType, 2);
    QCOMPARE(names(form.get()), QStringList{QStringLiteral("Бета-дубль")});
    // the detail menu of linked records
    QMenu *menu = form->PopupMenuLink();
    QStringList items;
    // Hidden entries are marked in the text, so one compare covers the order, the wording and the
    // visibility of the menu.
    for (QAction *a : menu->actions())
        items << a->text() + (a->isVisible() ? QString() : QStringLiteral(" (hidden)"));
    QCOMPARE(items, (QStringList{QStringLiteral("Добавить"), QStringLiteral("Исключить"),
                                 QStringLiteral("Редактирование (F4)") + QStringLiteral(" (hidden)")}));
    // "Добавить" links the chosen record to the current main record
    auto main = open<TFormCxNsiTestList>(NsiCxNode);
    // The current row is the main record of the new link, so the list has to stand on "Альфа", id
    // 1, before the click.
    goTo(main.get(), QStringLiteral("Альфа"));
    TNsiChoice asked;
    // Picks row 4, "Дельта", as the record to be linked.
    SetSelectFromNsiHandler([&asked](const TNsiChoice &choice, QVariant &value) {
        asked = choice;
        value = 4;
        return true;
    });
    main->pmAddLinkClick();
    // The chooser is asked for a link list with the current row's id as its parameter.
    QCOMPARE(asked.ListType, TFormBaseCxGridNSI::LinkListType);
    QCOMPARE(asked.ListParam.toString(), QStringLiteral("1"));
    QCOMPARE(rowValue(QStringLiteral("link_id"), 4), QStringLiteral("1"));
    main->Nsi()->DeleteLink(TObjectID::fromInt(4));
    // 0 stands for "not linked"
    QCOMPARE(rowValue(QStringLiteral("link_id"), 4), QStringLiteral("0"));
}

// A node whose filter name is LINK gets its details from files of a special name, "0_link_detail".
// The plain extension and the one of the database kind are tried by adding the files one after the
// other.
void TestFormBaseNsi::linkNodeDetailFile()
{
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Связи"), 1009, QStringLiteral("TFormCxNsiTestList"));
    node->SetFilterName(QStringLiteral("LINK"));
    node->Save();
    // The new node has no rights yet. They are saved for the administrator, then the tree is
    // reloaded and the login repeated before the list is opened.
    auto *rights = new TpdTreeRights(session());
    rights->SetTreeId(node->GetID());
    rights->SetGroupId(env->admin()->GetID());
    rights->SetEnabled(QStringLiteral("1"));
    rights->SetTreeAdmin(QStringLiteral("1"));
    rights->SetOnlyOwn(QStringLiteral("0"));
    rights->Save();
    session()->Commit();
    env->reloadTree();
    env->loginAs(env->admin());
    auto form = open<TFormCxNsiTestList>(1009);
    const QString base = form->Settings()->SettingsBase();
    // The settings path ends with the name of the settings; cutting off that many characters
    // leaves the folder in which the detail files are looked up.
    const QString folder = base.left(base.size() - form->Settings()->SettingsName().size());
    const QString sql = QStringLiteral("Result = 'select nsi_row_id ID, link_id PARENT_ID from nsi_rows';");
    QString file;
    // without a file of the database kind the plain one serves; with one, that one
    ZelmarBin().Put(folder + QStringLiteral("0_link_detail.sql1"), sql);
    QVERIFY(form->GetDetailSQLFile(session(), 1, file));
    QCOMPARE(file, folder + QStringLiteral("0_link_detail.sql1"));
    // Now both files exist, and the one with the extension of the database kind must win.
    ZelmarBin().Put(folder + QStringLiteral("0_link_detail.sqlib1"), sql);
    QVERIFY(form->GetDetailSQLFile(session(), 1, file));
    QCOMPARE(file, folder + QStringLiteral("0_link_detail.sqlib1"));
    // The digit at the end of the extension is the number of the detail: files exist for 1, so 2
    // finds none.
    QVERIFY(!form->GetDetailSQLFile(session(), 2, file));
    // on an ordinary node the usual detail file is asked for
    auto plainList = open<TFormCxNsiTestList>(NsiCxNode);
    const QString plainBase = plainList->Settings()->SettingsBase();
    // The same file is put beside the settings of an ordinary node, where it must not be picked
    // up, because that node has no LINK filter.
    ZelmarBin().Put(plainBase.left(plainBase.size() - plainList->Settings()->SettingsName().size())
                        + QStringLiteral("0_link_detail.sql1"),
                    sql);
    QVERIFY(!plainList->GetDetailSQLFile(session(), 1, file));
}

// Compares the columns for an administrator and for a user without rights: the link column
// disappears for the user and the code becomes read-only.
void TestFormBaseNsi::codedBookScreenshot()
{
    auto form = open<TFormNsiTestList>(NsiNode);
    QCOMPARE(form->windowTitle().isEmpty(), false);
    // an administrator sees the link column and edits codes; the state column stays hidden
    DataGrid *grid = form->DBGrid();
    QVERIFY(grid->column(grid->columnByField(QStringLiteral("LinkID"))).visible);
    QVERIFY(!grid->column(grid->columnByField(QStringLiteral("Kod"))).readOnly);
    QVERIFY(!grid->column(grid->columnByField(QStringLiteral("ConditionID"))).visible);
    goTo(form.get(), QStringLiteral("Бета"));
    saveScreenshot(form.get(), QStringLiteral("coded_reference_book"));
    // The administrator's list is closed before the other user logs in, so no open form spans the
    // change of user.
    form.reset();
    // a user without rights on the node sees neither the link nor an editable code
    env->loginAs(env->user());
    // Opened anew after the login, so the columns are set up for the rights of the user now logged
    // in.
    auto user = open<TFormNsiTestList>(NsiNode);
    grid = user->DBGrid();
    QVERIFY(!grid->column(grid->columnByField(QStringLiteral("LinkID"))).visible);
    QVERIFY(grid->column(grid->columnByField(QStringLiteral("Kod"))).readOnly);
}

QTEST_MAIN(TestFormBaseNsi)
#include "tst_form_base_nsi.moc"
