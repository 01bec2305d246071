// The settings windows on a real database with a Const.list of their own: task groups, names and
// order, reading and writing by indication, the closing question, Ctrl+Enter, the exports and the
// base of the hand-made windows.
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/params/form_base_constants.h>
#include <forms/grid/param_strip.h>
#include <forms/grid/vertical_grid.h>
#include <forms/params/param_objects.h>

#include <core/model/dmsession.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_kinds.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_tree.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_pd_constants.h>
#include <reports/form_pd_report_params.h>
#include <reports/reports.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// id, kind, key, caption, setting, IsGlobal, task, weight
struct ConstLine
{
    // Second column of a Const.list line. The table uses 0 for settings edited as plain text and 2
    // for ROW_B, whose setting names the class TpdEditRow and its field Name, so the value is a
    // record id shown as a name.
    int kind;
    const char *key;
    const char *caption;
    const char *setting;
    // 1 is a common value, kept with indication 0. 0 is a personal one, kept with indication 1. 2
    // also reads and writes indication 1 and is captioned as personal, which GLOB2 shows in the
    // tests below.
    int isGlobal;
    const char *task;
    // Kept as text so that 0.5 goes into the file exactly as written here.
    const char *weight;
};

// The weights (3, 1, 2, 4, 0.5) deliberately disagree with the order of the lines, so an editor
// that kept the file order would fail the order checks. Changing a weight, a task or an isGlobal
// here changes the expected lists in several tests.
const ConstLine constLines[] = {
    {0, "NAME_A", "Имя организации", "", 1, "A", "3"},
    {0, "USER_A", "Рабочая папка", "", 0, "A", "1"},
    {2, "ROW_B", "Запись", "12,TpdEditRow,Name", 0, "B", "2"},
    {0, "GLOB2", "Вторая", "", 2, "B", "4"},
    {0, "C_ONLY", "Прочее", "", 1, "C", "0.5"},
};

// Builds the list file: 13 tab-separated fields a line, CRLF after each line, ids counted from 1
// by position. The first entry becomes 1, 0, NAME_A, its caption, the hint, an empty setting,
// False, an empty field, 1, A, 0, 3, False.
QByteArray constListText()
{
    QByteArray text;
    int id = 1;
    for (const ConstLine &l : constLines) {
        // Keys and tasks are plain Latin, but captions are Cyrillic in UTF-8 and would be garbled
        // if read through QLatin1String.
        const QStringList fields{QString::number(id++), QString::number(l.kind), QLatin1String(l.key),
                                 QString::fromUtf8(l.caption), QStringLiteral("Подсказка"), QString::fromUtf8(l.setting),
                                 QStringLiteral("False"), QString(), QString::number(l.isGlobal),
                                 QLatin1String(l.task), QStringLiteral("0"), QLatin1String(l.weight),
                                 QStringLiteral("False")};
        text += fields.join(QLatin1Char('\t')).toUtf8() + "\r\n";
    }
    return text;
}

// Arranges the answer to a message box before the box exists. Call it ahead of the click that
// opens the box, because that click does not return until the box is closed. The two optional
// strings receive the box's text and title.
void answerBox(QMessageBox::StandardButton button, QString *text = nullptr, QString *title = nullptr)
{
    // The lambda copies the pointers, not the strings, so text and title must still be alive when
    // the box appears. A failed QVERIFY in here leaves the lambda, not the test function.
    answerModal([=](QWidget *w) {
        auto *box = qobject_cast<QMessageBox *>(w);
        QVERIFY(box);
        if (text)
            *text = box->text();
        if (title)
            *title = box->windowTitle();
        // The button has to be one the box offers, since QMessageBox::button gives null for a
        // missing one. The text and title are read first because the click closes the box.
        box->button(button)->click();
    });
}

// Keys in the order the editor holds its parameters, which is the order the tests compare.
QStringList keysOf(const TParamSet *set)
{
    QStringList keys;
    for (const TpdReportInfoBase *p : set->Params)
        keys << p->NameEng();
    return keys;
}

// The position of a key in the parameter set, or -1 when the node's filter left it out. The same
// number addresses a strip line, a ParamIDs entry and the argument of ParamText.
int indexOf(const TFormBaseConstantsEditor *form, const QString &key)
{
    return int(keysOf(form->ParamSet()).indexOf(key));
}

// A hand-made settings window over one per-user key, with an edit of its own.
class TFormTestConstants : public TFormBaseConstants
{
public:
    // The base is fully built before the members, so ClientPanel() can already serve as the parent
    // of the edit, which then owns it.
    explicit TFormTestConstants(bool withSave)
        : TFormBaseConstants(nullptr, QStringLiteral("DEF"))
        , m_withSave(withSave)
        , edit(new QLineEdit(ClientPanel()))
    {
        // textEdited reports the user's typing and stays silent on setText. With textChanged,
        // filling the edit in LoadConstants would already mark the window as modified.
        connect(edit, &QLineEdit::textEdited, this, [this] { SetModified(true); });
    }
    // Reads the active user's value with indication 1, the same pair SaveConstants writes. The
    // created list belongs to the caller, hence the scoped pointer.
    void LoadConstants(TDMSession *session) override
    {
        QScopedPointer<TpdConstantsList> list(TpdConstantsList::CreateForUser(session, ActiveUser()->GetID()));
        edit->setText(list->ReadValue(QStringLiteral("HAND"), 1));
    }
    void SaveConstants(TDMSession *session) override
    {
        // Without a save of its own the call goes on to the base, which reports that SaveConstants
        // is not defined. The handMadeWindowBase test uses this to see that a failed save keeps
        // the window modified.
        if (!m_withSave) {
            TFormBaseConstants::SaveConstants(session);
            return;
        }
        QScopedPointer<TpdConstantsList> list(TpdConstantsList::CreateForUser(session, ActiveUser()->GetID()));
        list->WriteValue(QStringLiteral("HAND"), edit->text(), 1);
    }
    bool m_withSave;
    QLineEdit *edit;
};

} // namespace

// Each test function, and each data row of one, runs between its own init() and cleanup(), so it
// starts with a new environment, the two edit_rows records and a freshly written Const.list.
// Values a test needs are put in with store(), the editor is opened with open() or openEditor(),
// and results are checked with stored() through another connection.
class TestFormBaseConstants : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        RegisterReportClasses();
        // The records get the ids 1 and 2 in this order. The tests rely on it: ROW_B stored as 2
        // shows "Гамма", stored as 1 it shows "Бета".
        MakeEditRows(env->session(), {{QStringLiteral("Бета"), QStringLiteral("usd")},
                                      {QStringLiteral("Гамма"), QStringLiteral("eur")}});
        SetBundleMode(false);
        writeFile(env->reportsFolder() + QStringLiteral("/Const.list"), constListText());
        // A copy of the global dialog hooks. gridExports replaces the save hook with lambdas, one
        // of which refers to its local variables, so cleanup() has to put the old ones back.
        savedDialogs = FileDialogs();
    }
    void cleanup()
    {
        FileDialogs() = savedDialogs;
        // Closes the second connection that stored() opens under this name, while the environment
        // with its database still exists.
        DropPlainConnection(QStringLiteral("other"));
        env.reset();
    }

    void taskGroupsOfTheNode_data();
    void taskGroupsOfTheNode();
    void stripNamesAndWeightOrder();
    void readAndWriteByIndication_data();
    void readAndWriteByIndication();
    void untouchedSettingsAreNotRewritten();
    void cancelAsksOnlyAfterAChange_data();
    void cancelAsksOnlyAfterAChange();
    void ctrlEnterSavesAndCloses();
    void gridExports_data();
    void gridExports();
    void handMadeWindowBase();
    void registeredForTheTree();
    void screenshots();

private:
    // Makes a tree node whose FilterName carries the task groups to show, separated by commas. An
    // empty one means no filter.
    TpdTree *node(const QString &filterName)
    {
        auto *n = new TpdTree(env->session());
        n->SetName(QStringLiteral("Константы"));
        n->SetFilterName(filterName);
        return n;
    }
    template <class Form>
    std::unique_ptr<Form> open(const QString &filterName = QString())
    {
        auto form = std::make_unique<Form>(nullptr, QStringLiteral("DEF"));
        form->SetTreeNode(node(filterName));
        form->show();
        form->activateWindow();
        // QVERIFY leaves its function with a bare return, which a function returning a value
        // cannot compile, so it sits in a lambda. If the window does not become active the failure
        // is recorded and the form is still returned.
        [&] { QVERIFY(QTest::qWaitForWindowActive(form.get())); }();
        return form;
    }
    // Opens the grid or the strip editor behind their common base. Callers that need the concrete
    // window cast it back by the same flag, so the flag passed here and the cast must agree.
    std::unique_ptr<TFormBaseConstantsEditor> openEditor(bool grid, const QString &filterName = QString())
    {
        if (grid)
            return open<TFormBaseConstants3>(filterName);
        return open<TFormBaseConstants2>(filterName);
    }
    // Puts a value into the database ahead of the form. Indication 1 addresses the given user's
    // own value, 0 the common one. The commit is needed because stored() looks from another
    // connection, which does not see uncommitted rows.
    void store(const QString &key, const QString &value, int indication, TpdUserGroup *user)
    {
        QScopedPointer<TpdConstantsList> list(TpdConstantsList::CreateForUser(env->session(), user->GetID()));
        list->WriteValue(key, value, indication);
        env->session()->Commit();
    }
    // What another attachment sees in the table.
    QString stored(const QString &key, int indication, TpdUserGroup *user = nullptr)
    {
        // max() makes the query return one row even when nothing matches; the value is then null
        // and comes out as an empty string. That is how the tests recognise a deleted or never
        // written setting.
        QString sql = QStringLiteral("select max(fvalue) from constants where kod = '%1' and indication = %2")
                          .arg(key).arg(indication);
        // Without a user the query covers the rows of all users, which is what the checks of
        // indication 0 want.
        if (user)
            sql += QStringLiteral(" and user_id = ") + QString::number(user->GetID().toInt());
        return PlainValue(env->session(), QStringLiteral("other"), sql).toString();
    }
    // Replaces the text of a strip cell the way a user would. Select all and Backspace empty the
    // field by themselves, so an empty text works too, as when NAME_A is cleared.
    static void typeInto(QWidget *cell, const QString &text)
    {
        auto *edit = qobject_cast<QLineEdit *>(cell);
        QVERIFY(edit);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        // typed as the input method puts text in (key clicks carry Latin letters only)
        edit->insert(text);
    }
    // Changes one setting by its key. In the grid the value is set on the row named after the key;
    // in the strip it is typed into the cell at the key's index.
    void setValue(TFormBaseConstantsEditor *form, bool grid, const QString &key, const QString &text)
    {
        const int i = indexOf(form, key);
        // Stops before -1 could be used as the index of a strip cell when the filter hid the key.
        QVERIFY(i >= 0);
        if (grid) {
            auto *g = static_cast<TFormBaseConstants3 *>(form)->cxVerticalGrid1();
            g->setRowValue(g->rowByName(key), text);
        } else {
            typeInto(static_cast<TFormBaseConstants2 *>(form)->ListOpt()->ValueCell(i), text);
        }
    }
    // The text the editor displays, which for ROW_B is the record's name and not the stored id.
    QString shown(TFormBaseConstantsEditor *form, const QString &key)
    {
        return ParamText(*form->Editor(), indexOf(form, key));
    }

    std::unique_ptr<FormsTestEnv> env;
    TFileDialogs savedDialogs;
};

void TestFormBaseConstants::taskGroupsOfTheNode_data()
{
    QTest::addColumn<bool>("grid");
    QTest::addColumn<QString>("filterName");
    QTest::addColumn<QStringList>("keys");
    // The strip sorts by weight alone: USER_A 1, ROW_B 2, NAME_A 3, GLOB2 4. ROW_B of group B
    // therefore stands between two settings of group A.
    const QStringList ab{QStringLiteral("USER_A"), QStringLiteral("ROW_B"), QStringLiteral("NAME_A"), QStringLiteral("GLOB2")};
    QTest::newRow("strip, two groups") << false << QStringLiteral("A,B") << ab;
    QTest::newRow("strip, letter case ignored") << false << QStringLiteral("c") << QStringList{QStringLiteral("C_ONLY")};
    // No filter lets all five settings through, and the weight 0.5 puts C_ONLY ahead of the rest.
    QTest::newRow("strip, no filter") << false << QString()
                                      << QStringList{QStringLiteral("C_ONLY")} + ab;
    // the grid orders by group, then personal before common, then weight
    QTest::newRow("grid, two groups") << true << QStringLiteral("A,B")
                                      << QStringList{QStringLiteral("USER_A"), QStringLiteral("NAME_A"),
                                                     QStringLiteral("ROW_B"), QStringLiteral("GLOB2")};
    // The groups are named in reverse here and the expected keys stay the same, so the order comes
    // from the group's own name and not from its place in the filter.
    QTest::newRow("grid, parts trimmed") << true << QStringLiteral("B,\nA")
                                         << QStringList{QStringLiteral("USER_A"), QStringLiteral("NAME_A"),
                                                        QStringLiteral("ROW_B"), QStringLiteral("GLOB2")};
    QTest::newRow("strip, parts trimmed") << false << QStringLiteral(" A ,\nB") << ab;
}

void TestFormBaseConstants::taskGroupsOfTheNode()
{
    QFETCH(bool, grid);
    QFETCH(QString, filterName);
    QFETCH(QStringList, keys);
    auto form = openEditor(grid, filterName);
    QCOMPARE(keysOf(form->ParamSet()), keys);
    // ParamIDs runs parallel to Params, one entry for each shown setting, and is indexed with the
    // same number.
    QCOMPARE(form->ParamSet()->ParamIDs.size(), keys.size());
    if (grid) {
        auto *g = static_cast<TFormBaseConstants3 *>(form.get());
        // The heading repeats the node's filter and is hidden when there is none. A line break in
        // the filter turns into a space, so "B,\nA" is shown as "B, A".
        QCOMPARE(g->TaskHeading()->isVisible(), !filterName.isEmpty());
        QCOMPARE(g->TaskHeading()->text(), QString(filterName).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    }
}

void TestFormBaseConstants::stripNamesAndWeightOrder()
{
    auto form = open<TFormBaseConstants2>();
    TParamStrip *strip = form->ListOpt();
    QStringList captions;
    for (int i = 0; i < strip->LineCount(); ++i)
        captions << strip->Caption(i);
    // Each caption carries a prefix telling common from personal. "Вторая" has IsGlobal 2 and
    // still gets the personal prefix.
    QCOMPARE(captions, (QStringList{QStringLiteral("Общие:   Прочее"), QStringLiteral("Личные: Рабочая папка"),
                                    QStringLiteral("Личные: Запись"), QStringLiteral("Общие:   Имя организации"),
                                    QStringLiteral("Личные: Вторая")}));
    // the first value cell has the focus
    QTRY_COMPARE(strip->CurrentLine(), 0);
    QCOMPARE(form->HintLabel()->text(), QStringLiteral("Подсказка"));
}

void TestFormBaseConstants::readAndWriteByIndication_data()
{
    QTest::addColumn<bool>("grid");
    QTest::newRow("column strip") << false;
    QTest::newRow("vertical grid") << true;
}

void TestFormBaseConstants::readAndWriteByIndication()
{
    QFETCH(bool, grid);
    // The values are chosen so that a mix-up shows: USER_A differs between two users, and GLOB2
    // differs between its common and its personal row.
    store(QStringLiteral("NAME_A"), QStringLiteral("Зелмар"), 0, env->admin());
    store(QStringLiteral("USER_A"), QStringLiteral("/home/admin"), 1, env->admin());
    store(QStringLiteral("USER_A"), QStringLiteral("/home/ivanov"), 1, env->user());
    store(QStringLiteral("GLOB2"), QStringLiteral("общее"), 0, env->admin());
    store(QStringLiteral("GLOB2"), QStringLiteral("своё"), 1, env->admin());
    store(QStringLiteral("ROW_B"), QStringLiteral("2"), 1, env->admin());
    // A stale cached value. The form must show "/home/admin" from the table instead of this one,
    // and the save must leave the cache empty, which the last check confirms.
    env->session()->ConstantsCache().Put(QStringLiteral("USER_A"), QStringLiteral("old"));

    auto form = openEditor(grid);
    QCOMPARE(shown(form.get(), QStringLiteral("NAME_A")), QStringLiteral("Зелмар"));
    QCOMPARE(shown(form.get(), QStringLiteral("USER_A")), QStringLiteral("/home/admin"));
    // IsGlobal 2 is a per-user setting when read as when written
    QCOMPARE(shown(form.get(), QStringLiteral("GLOB2")), QStringLiteral("своё"));
    QCOMPARE(shown(form.get(), QStringLiteral("ROW_B")), QStringLiteral("Гамма"));
    // The parameter's text is the record's name, while its id stays in ParamIDs. The id is what
    // belongs in the table.
    QCOMPARE(form->ParamSet()->ParamIDs.at(indexOf(form.get(), QStringLiteral("ROW_B"))), QStringLiteral("2"));
    // Filling in the values on opening must not count as a change, or closing would ask a needless
    // question.
    QVERIFY(!form->Modified());

    // An empty value is the request to delete the row, not to store an empty text.
    setValue(form.get(), grid, QStringLiteral("NAME_A"), QString());
    setValue(form.get(), grid, QStringLiteral("USER_A"), QStringLiteral("/srv/new"));
    setValue(form.get(), grid, QStringLiteral("GLOB2"), QStringLiteral("новое"));
    QVERIFY(form->Modified());
    form->BtnOk()->click();
    QVERIFY(!form->isVisible());

    // the cleared global value's row is gone
    QCOMPARE(stored(QStringLiteral("NAME_A"), 0), QString());
    // a per-user save writes the current user's row only
    QCOMPARE(stored(QStringLiteral("USER_A"), 1, env->admin()), QStringLiteral("/srv/new"));
    QCOMPARE(stored(QStringLiteral("USER_A"), 1, env->user()), QStringLiteral("/home/ivanov"));
    // The personal setting must not leave a common row behind, and the common row of GLOB2 must
    // survive the change of the personal one.
    QCOMPARE(stored(QStringLiteral("USER_A"), 0), QString());
    QCOMPARE(stored(QStringLiteral("GLOB2"), 1, env->admin()), QStringLiteral("новое"));
    QCOMPARE(stored(QStringLiteral("GLOB2"), 0), QStringLiteral("общее"));
    // the reference-book setting keeps its id
    QCOMPARE(stored(QStringLiteral("ROW_B"), 1, env->admin()), QStringLiteral("2"));
    QCOMPARE(env->session()->ConstantsCache().Count(), 0);
}

void TestFormBaseConstants::untouchedSettingsAreNotRewritten()
{
    // a stored value the editor cannot show (a record that is gone) survives saving another
    store(QStringLiteral("ROW_B"), QStringLiteral("999"), 1, env->admin());
    store(QStringLiteral("USER_A"), QStringLiteral("/home/admin"), 1, env->admin());
    auto form = openEditor(true);
    // No edit_rows record has the id 999, so the editor has nothing to show. A save that wrote all
    // the shown values would replace 999 with an empty one.
    QCOMPARE(shown(form.get(), QStringLiteral("ROW_B")), QString());
    setValue(form.get(), true, QStringLiteral("USER_A"), QStringLiteral("/srv/new"));
    form->BtnOk()->click();
    QCOMPARE(stored(QStringLiteral("USER_A"), 1, env->admin()), QStringLiteral("/srv/new"));
    QCOMPARE(stored(QStringLiteral("ROW_B"), 1, env->admin()), QStringLiteral("999"));
}

void TestFormBaseConstants::cancelAsksOnlyAfterAChange_data()
{
    QTest::addColumn<bool>("grid");
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("kept");
    // The answer 0 stands for no question at all; it also leads to the result 2 expected of a
    // window closed without saving.
    QTest::newRow("strip, unchanged") << false << false << 0 << QStringLiteral("/home/admin");
    QTest::newRow("strip, no") << false << true << int(QMessageBox::No) << QStringLiteral("/home/admin");
    QTest::newRow("strip, yes") << false << true << int(QMessageBox::Yes) << QStringLiteral("/x");
    QTest::newRow("grid, unchanged") << true << false << 0 << QStringLiteral("/home/admin");
    QTest::newRow("grid, yes") << true << true << int(QMessageBox::Yes) << QStringLiteral("/x");
}

void TestFormBaseConstants::cancelAsksOnlyAfterAChange()
{
    QFETCH(bool, grid);
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(QString, kept);
    store(QStringLiteral("USER_A"), QStringLiteral("/home/admin"), 1, env->admin());
    auto form = openEditor(grid);
    if (change) {
        setValue(form.get(), grid, QStringLiteral("USER_A"), QStringLiteral("/x"));
        // "Отмена" keeps the window open
        QString question, title;
        // First round: the question is answered with "Отмена", its wording is checked and the
        // window has to stay. The second round arms the answer of the data row for the click
        // below.
        answerBox(QMessageBox::Cancel, &question, &title);
        form->BtnCancel()->click();
        QCOMPARE(question, QStringLiteral("Сохранить изменения?"));
        QCOMPARE(title, QStringLiteral("Вопрос"));
        QVERIFY(form->isVisible());
        answerBox(QMessageBox::StandardButton(answer));
    }
    // Without a change no answer was arranged, because no box is expected to open here.
    form->BtnCancel()->click();
    QVERIFY(!form->isVisible());
    // A saved window ends with 1, an abandoned one with 2, which is not QDialog's Rejected (0).
    QCOMPARE(form->result(), answer == QMessageBox::Yes ? 1 : 2);
    QCOMPARE(stored(QStringLiteral("USER_A"), 1, env->admin()), kept);
}

void TestFormBaseConstants::ctrlEnterSavesAndCloses()
{
    auto form = open<TFormBaseConstants2>(QStringLiteral("A"));
    QWidget *cell = form->ListOpt()->ValueCell(indexOf(form.get(), QStringLiteral("USER_A")));
    typeInto(cell, QStringLiteral("/ctrl"));
    // The key goes to the value cell, not to the window, so this also checks that the combination
    // works while a value is being edited.
    QTest::keyClick(cell, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->result(), 1);
    QCOMPARE(stored(QStringLiteral("USER_A"), 1, env->admin()), QStringLiteral("/ctrl"));
}

void TestFormBaseConstants::gridExports_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("excel") << QStringLiteral("btExportExcel") << QStringLiteral("Файлы Excel|*.xlsx") << QStringLiteral("c.xlsx");
    // The chosen name has no extension, so the file is expected as c.xml. The other two rows give
    // a full name that is used as it is.
    QTest::newRow("xml, extension added") << QStringLiteral("cxButton1") << QStringLiteral("Файлы Xml|*.xml") << QStringLiteral("c");
    QTest::newRow("html") << QStringLiteral("btExportHtml") << QStringLiteral("Файлы HTML|*.html") << QStringLiteral("c.html");
}

void TestFormBaseConstants::gridExports()
{
    QFETCH(QString, button);
    QFETCH(QString, filter);
    QFETCH(QString, fileName);
    store(QStringLiteral("NAME_A"), QStringLiteral("Зелмар"), 0, env->admin());
    auto form = open<TFormBaseConstants3>(QStringLiteral("A"));
    QString askedFilter;
    const QString target = env->programFolder() + QLatin1Char('/') + fileName;
    // Stands in for the save dialog: notes the filter it was offered and returns the prepared
    // path. It refers to local variables, so it is usable only while this function runs.
    FileDialogs().save = [&](const QString &, const QString &, const QString &f, const QString &) {
        askedFilter = f;
        return target;
    };
    auto *b = form->findChild<QPushButton *>(button);
    QVERIFY(b);
    QCOMPARE(b->text(), QStringLiteral("Сохранить"));
    b->click();
    QCOMPARE(askedFilter, filter);
    const QString written = fileName.contains(QLatin1Char('.')) ? target : target + QStringLiteral(".xml");
    QVERIFY2(QFileInfo::exists(written), qPrintable(written));
    QVERIFY(QFileInfo(written).size() > 0);
    // An .xlsx file is a compressed archive, so its text cannot be searched directly; for it the
    // check stops at a non-empty file.
    if (!written.endsWith(QLatin1String(".xlsx"))) {
        const QString text = QString::fromUtf8(readFile(written));
        QVERIFY(text.contains(QStringLiteral("Зелмар")));
        // The caption of USER_A has to be exported although that setting has no stored value.
        QVERIFY(text.contains(QStringLiteral("Рабочая папка")));
    }
    // a cancelled dialog writes nothing
    FileDialogs().save = [](const QString &, const QString &, const QString &, const QString &) { return QString(); };
    // The first export's file is removed so that a file found after the second click could come
    // only from the cancelled dialog.
    QFile::remove(written);
    b->click();
    QVERIFY(!QFileInfo::exists(written));
}

void TestFormBaseConstants::handMadeWindowBase()
{
    // a base without overrides is not opened
    QCOMPARE(failureText([] {
                 // Opening goes through LoadConstants, which the plain base lacks, so the failure
                 // text names it. Merely constructing the base, as in the next check, works.
                 TFormBase::CreateMDI(&TFormBaseConstants::staticMetaObject, nullptr, nullptr);
             }),
             QStringLiteral("Procedure LoadConstants is not defined!"));
    QCOMPARE(TFormBaseConstants(nullptr, QStringLiteral("DEF")).windowTitle(), QStringLiteral("Базовая форма для констант"));

    store(QStringLiteral("HAND"), QStringLiteral("было"), 1, env->admin());
    {
        // without SaveConstants the save fails and the window stays modified
        TFormTestConstants form(false);
        form.show();
        QCOMPARE(form.edit->text(), QStringLiteral("было"));
        // The save button is enabled along with the modified state: off after loading, on after
        // the first typed character.
        QVERIFY(!form.BtnSave()->isEnabled());
        QTest::keyClicks(form.edit, QStringLiteral("!"));
        QVERIFY(form.BtnSave()->isEnabled());
        // Clears what was collected so far, so that the comparison below sees just the message of
        // the save.
        env->clearMessages();
        form.BtnSave()->click();
        QCOMPARE(env->messages(), QStringList{QStringLiteral("Procedure SaveConstants is not defined!")});
        QVERIFY(form.Modified());
        // The failed save left the window modified, so leaving still asks; "No" closes it without
        // writing.
        answerBox(QMessageBox::No);
        form.BtnExit()->click();
        QVERIFY(!form.isVisible());
    }
    // The first window wrote nothing, so this one loads "было" again. Typing "!" at the end makes
    // it "было!", the value expected in the table after the answer "Yes".
    TFormTestConstants form(true);
    form.show();
    QTest::keyClicks(form.edit, QStringLiteral("!"));
    QString question, title;
    answerBox(QMessageBox::Cancel, &question, &title);
    form.BtnExit()->click();
    QCOMPARE(question, QStringLiteral("Сохранить изменения?"));
    // The hand-made windows title the question "Сообщение", the list-driven editors "Вопрос".
    QCOMPARE(title, QStringLiteral("Сообщение"));
    QVERIFY(form.isVisible());
    saveScreenshot(&form, QStringLiteral("form_base_constants"));
    answerBox(QMessageBox::Yes);
    form.BtnExit()->click();
    QVERIFY(!form.isVisible());
    QCOMPARE(stored(QStringLiteral("HAND"), 1, env->admin()), QStringLiteral("было!"));
    QVERIFY(!form.Modified());
}

void TestFormBaseConstants::registeredForTheTree()
{
    RegisterConstantsForms();
    // The second call is intended: registering again must do no harm.
    RegisterConstantsForms();
    for (TFormClass cls : {&TFormBaseConstants2::staticMetaObject, &TFormBaseConstants3::staticMetaObject}) {
        QCOMPARE(LookupFormClass(QLatin1String(cls->className())), cls);
        QVERIFY(FormClassDescriptions().contains(QLatin1String(cls->className()) + QStringLiteral("=Константы")));
        QCOMPARE(TFormBase::GetTreeNum(cls), 6122);
        QCOMPARE(TFormBase::GetModuleName(cls), QStringLiteral("form_base_.bpl"));
        QCOMPARE(TFormBase::GetPDClass(cls), &TpdReportInfoConst::staticMetaObject);
        // the list class is named only: text lists are not in the domain-class registry
        QCOMPARE(QByteArray(cls->classInfo(cls->indexOfClassInfo("PDListClass")).value()),
                 QByteArray("TpdReportInfoConstList"));
    }
    // opened from a node in the work area
    TpdTree *n = node(QStringLiteral("A"));
    // A guarded pointer, because the window is expected to be deleted after closing; it then turns
    // null instead of dangling.
    QPointer<TFormBase> form = TFormBase::CreateMDI(&TFormBaseConstants3::staticMetaObject, env->mainWindow(), n);
    QVERIFY(form->MdiSubWindow());
    env->mainWindow()->show();
    form->MdiSubWindow()->show();
    QVERIFY(static_cast<TFormBaseConstants3 *>(form.data())->ParamSet());
    // Group A has two settings, NAME_A and USER_A.
    QCOMPARE(static_cast<TFormBaseConstants3 *>(form.data())->ParamSet()->Count(), 2);
    // "Отмена" closes the window's frame in the work area too
    QPointer<QMdiSubWindow> frame = form->MdiSubWindow();
    static_cast<TFormBaseConstants3 *>(form.data())->BtnCancel()->click();
    // The frame and the form may be deleted later from the event loop, so both checks poll instead
    // of looking once.
    QTRY_VERIFY(!frame);
    QTRY_VERIFY(!form);
}

void TestFormBaseConstants::screenshots()
{
    store(QStringLiteral("NAME_A"), QStringLiteral("Зелмар"), 0, env->admin());
    store(QStringLiteral("ROW_B"), QStringLiteral("1"), 1, env->admin());
    auto strip = open<TFormBaseConstants2>();
    saveScreenshot(strip.get(), QStringLiteral("form_base_constants2"));
    auto grid = open<TFormBaseConstants3>(QStringLiteral("A,B"));
    grid->resize(620, 420);
    saveScreenshot(grid.get(), QStringLiteral("form_base_constants3"));
    QCOMPARE(shown(grid.get(), QStringLiteral("ROW_B")), QStringLiteral("Бета"));
}

QTEST_MAIN(TestFormBaseConstants)
#include "tst_form_base_constants.moc"
