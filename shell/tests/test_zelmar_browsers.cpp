// The registry browsers on the demo database: the lists of every registry, the "not used"
// filters, fetched captions, list type 2, the row commands and the bare showing of a form.
#include "admin_test_db.h"
#include "shell_test_folder.h"

#include <shell/zelmar_class_browser.h>
#include <shell/zelmar_monitor.h>
#include <shell/zelmar_object_base.h>
#include <shell/zelmar_pd_object.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/fw_registry.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <refbooks/sprstd_constants.h>
#include <flow/flow_doc.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/windows/flow_dlg_registry.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_db.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/tree_list.h>
#include <testing/widget_test.h>

#include <QAction>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeWidget>
#include <QTest>

#include <memory>
#include <vector>

using zelmar::testing::answerModal;
using zelmar::testing::saveScreenshot;

// A document class of the test; the second one comes before its parent into the registry.
class TpdBrowserTestDoc : public TpdFlowDoc
{
    Q_OBJECT
public:
    // Q_INVOKABLE puts the constructor into the meta-object, so code that holds just the
    // QMetaObject can build an instance. The registrations below pass nothing but such
    // meta-objects.
    Q_INVOKABLE explicit TpdBrowserTestDoc(TFWObject *owner = nullptr) : TpdFlowDoc(owner) {}
};

// A class registered before its registered parent.
class TpdBrowserTestMid : public TpdFlowDoc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBrowserTestMid(TFWObject *owner = nullptr) : TpdFlowDoc(owner) {}
};

// Derives from TpdBrowserTestMid but is registered before it in initTestCase, so a class tree
// built in registry order meets the child first. theClassTree relies on that order.
class TpdBrowserTestLeaf : public TpdBrowserTestMid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdBrowserTestLeaf(TFWObject *owner = nullptr) : TpdBrowserTestMid(owner) {}
};

// A form without a description: the listing fetches its caption; counts its constructions
// and its show steps.
class TFormBrowserTestPlain : public TFormBase
{
    Q_OBJECT
public:
    // The title is set during construction, so a caption can be read from an instance without
    // showing it. The counter shows how often that happened.
    Q_INVOKABLE explicit TFormBrowserTestPlain(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBase(owner, key)
    {
        ++made;
        setWindowTitle(QStringLiteral("Проба без описания"));
    }
    // Grows for the whole run and is not reset, so a test takes the value beforehand and compares
    // the difference.
    static inline int made = 0;
    static inline int shown = 0;

protected:
    void FormShow() override
    {
        ++shown;
        TFormBase::FormShow();
    }
};

// A form that declares a node the demo tree lacks.
class TFormBrowserTestNoNode : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "77001")
public:
    // The declared number 77001 has no node in the demo tree. The form can therefore be listed and
    // shown bare, but opening it through the tree has to fail.
    Q_INVOKABLE explicit TFormBrowserTestNoNode(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBase(owner, key)
    {
        setWindowTitle(QStringLiteral("Без узла"));
    }
    static inline int shown = 0;

protected:
    // Counts before calling the base step, so a run is noticed even if the base step then throws.
    // theFormTree expects the count to stay unchanged.
    void FormShow() override
    {
        ++shown;
        TFormBase::FormShow();
    }
};

// Document dialogs: one a business process names, one that nobody uses; the second one's show
// step would load data.
class TFormBrowserTestDlgUsed : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdBrowserTestDoc")
public:
    // The flow_process_in row inserted in initTestCase names this class as its form. That row is
    // what makes the dialog count as used.
    Q_INVOKABLE explicit TFormBrowserTestDlgUsed(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBaseDB(owner, key)
    {
        setWindowTitle(QStringLiteral("Диалог процесса"));
    }
};

class TFormBrowserTestDlgFree : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdBrowserTestDoc")
public:
    // This dialog is registered with an empty description, so the title set here is its one source
    // of a caption. aDialogIsShownBare also recognises the modal window by it.
    Q_INVOKABLE explicit TFormBrowserTestDlgFree(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBaseDB(owner, key)
    {
        setWindowTitle(QStringLiteral("Свободный диалог"));
    }
    static inline int shown = 0;

protected:
    // Raises the counter first and then runs the inherited show step. aDialogIsShownBare compares
    // the counter before and after showing the dialog to prove that this step was skipped.
    void FormShow() override
    {
        ++shown;
        TFormBaseDB::FormShow();
    }
};

namespace {

// Scans the list in order and returns the first entry whose name matches exactly. The result is
// null when there is none, and the filter tests use that to check that an entry has dropped out.
TpdZelmarObject *entry(TpdZelmarObjectList *list, const QString &name)
{
    for (int i = 0; i < list->Count(); ++i)
        if (list->ItemAt(i)->Name() == name)
            return list->ItemAt(i);
    return nullptr;
}

// Runs the step and turns a std::exception into its message text, so a test can compare the whole
// message. An empty result means that nothing was thrown; an exception of a type outside
// std::exception passes through.
QString failureOf(const std::function<void()> &step)
{
    try {
        step();
    } catch (const std::exception &e) {
        return ExceptionMessage(e);
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with initTestCase first and
// cleanupTestCase last. The registries are global, so a class registered in one test stays visible
// to the tests after it; aFetchedCaptionIsKept depends on this order.
class ZelmarBrowsersTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Sets up what the tests share: the open database, the text bundle, the registered test
    // classes and procedures, one process row, the message handler and the tree root. If a QVERIFY
    // fails here, Qt Test does not run the test functions.
    void initTestCase()
    {
        QVERIFY(m_db.Open());
        m_db.LoginAs(-3);
        // the lists read their named texts from the program's bundle
        QVERIFY(UseProgramBundle(m_db.Folder()));
        ZelmarBin().Clear();
        ZelmarBin().LoadFromFile(m_db.Folder() + QStringLiteral("zelmar.bin"));
        // the list forms keep their settings below the program folder, as after a login
        SetFormFolder(m_db.session, m_db.Folder());
        m_db.session->Commit();
        FormFolder() = m_db.Folder();
        RegisterPDClassOnce(&TpdBrowserTestDoc::staticMetaObject, QStringLiteral("Проба документа"));
        // Leaf goes in before Mid, its parent. Swapping these two lines would leave theClassTree
        // passing without testing the case of a child that comes first.
        RegisterPDClassOnce(&TpdBrowserTestLeaf::staticMetaObject, QStringLiteral("Лист"));
        RegisterPDClassOnce(&TpdBrowserTestMid::staticMetaObject, QStringLiteral("Середина"));
        RegisterFormClass(&TFormBrowserTestNoNode::staticMetaObject, QStringLiteral("Без узла"));
        RegisterFlowDlgForm(&TFormBrowserTestDlgUsed::staticMetaObject, QStringLiteral("Диалог процесса"));
        // The empty description makes the listing take the caption from the form itself, while the
        // other dialog and the form without a node bring theirs along.
        RegisterFlowDlgForm(&TFormBrowserTestDlgFree::staticMetaObject, QString());
        // Registered with a null class, so a class filter has nothing to match it by. The version
        // goes in as "$Revision:1.7$" and is expected back as "1.7".
        TFlowExportFactory::Instance()->RegisterProc(QStringLiteral("BrowserTestNoClass"), {}, QStringLiteral("Без класса"),
                                                     nullptr, QStringLiteral("$Revision:1.7$"));
        TFlowExportFactory::Instance()->RegisterProc(QStringLiteral("BrowserTestDoc"), {}, QStringLiteral("С классом"),
                                                     &TpdBrowserTestDoc::staticMetaObject, QStringLiteral("$Revision:1.8$"));
        // a business process names the first dialog and the test document class
        m_db.Exec(QStringLiteral("INSERT INTO flow_process_in (id, kod, name, form, pd_class) "
                                 "VALUES (-77001, 'BT', 'Проба', 'TFormBrowserTestDlgUsed', 'TpdBrowserTestDoc')"));
        // Messages are gathered in m_messages instead of being shown, so an error reported while a
        // form opens can be asserted on. The lambda captures this, so the old handler is kept and
        // put back in cleanupTestCase before the test object goes away.
        m_oldMessage = SetShowMessageHandler([this](const QString &text) { m_messages << text; });
        // The shared tree root is the node with id -1, loaded through the session of the test
        // database. The cast is unchecked and relies on CreateById building the class whose
        // meta-object it was given.
        TreeRoot() = static_cast<TpdTree *>(TPDObject::CreateById(&TpdTree::staticMetaObject, m_db.session, TObjectID::fromInt(-1)));
    }

    void cleanupTestCase()
    {
        // The handler goes back before the database closes, so a message raised by the closing
        // reaches the old handler and not this object.
        SetShowMessageHandler(m_oldMessage);
        m_db.Close();
    }

    // A dialog a process names, a form a node names and a document class a process names drop
    // out with "only not used"; the class list then holds document classes only.
    void onlyNotUsedDropsWhatIsUsed()
    {
        // The last argument is the "only not used" switch. Each registry is listed once without
        // it, to prove that the entry exists at all, and once with it, to prove that the entry
        // drops out; absence alone would also pass if the entry had not been registered.
        std::unique_ptr<TpdZelmarObjectList> dialogs(TpdZelmarObjectList::CreateDialogObjects(m_db.session, nullptr, false));
        QVERIFY(entry(dialogs.get(), QStringLiteral("TFormBrowserTestDlgUsed")));
        QCOMPARE(entry(dialogs.get(), QStringLiteral("TFormBrowserTestDlgUsed"))->TypeObject()->Name(),
                 QStringLiteral("Диалоговая форма"));
        QCOMPARE(entry(dialogs.get(), QStringLiteral("TFormBrowserTestDlgFree"))->TypeObject()->Name(),
                 QStringLiteral("Диалоговая форма"));
        // The class comes from the PDClass class info that the dialog declares.
        QCOMPARE(entry(dialogs.get(), QStringLiteral("TFormBrowserTestDlgUsed"))->PDClass(), QStringLiteral("TpdBrowserTestDoc"));
        dialogs.reset(TpdZelmarObjectList::CreateDialogObjects(m_db.session, nullptr, true));
        QVERIFY(!entry(dialogs.get(), QStringLiteral("TFormBrowserTestDlgUsed")));
        // The free dialog declares the same PDClass as the used one, so its staying in the list
        // shows that the process row's form name decides here, not the document class.
        QVERIFY(entry(dialogs.get(), QStringLiteral("TFormBrowserTestDlgFree")));

        std::unique_ptr<TpdZelmarObjectList> forms(TpdZelmarObjectList::CreateFormObjects(m_db.session, false, false));
        QVERIFY(entry(forms.get(), QStringLiteral("TFormFlowDocLog")));
        // The number 1022 returns in openingARowsForm, where the opened window carries the object
        // name "Form-1022".
        QCOMPARE(entry(forms.get(), QStringLiteral("TFormFlowDocLog"))->TreeNum(), 1022);
        forms.reset(TpdZelmarObjectList::CreateFormObjects(m_db.session, false, true));
        QVERIFY(!entry(forms.get(), QStringLiteral("TFormFlowDocLog")));
        // Declaring a tree number does not count as use: no node names this form, so it stays in
        // the filtered list although its class info says 77001.
        QVERIFY(entry(forms.get(), QStringLiteral("TFormBrowserTestNoNode")));

        std::unique_ptr<TpdZelmarObjectList> classes(TpdZelmarObjectList::CreatePDClassObjects(m_db.session, nullptr, false));
        QVERIFY(entry(classes.get(), QStringLiteral("TpdBrowserTestDoc")));
        // TpdTree is not a document class, so its presence here shows that the unfiltered list is
        // wider than the filtered one checked below.
        QVERIFY(entry(classes.get(), QStringLiteral("TpdTree")));
        QCOMPARE(entry(classes.get(), QStringLiteral("TpdBrowserTestDoc"))->Info(), QStringLiteral("Проба документа"));
        classes.reset(TpdZelmarObjectList::CreatePDClassObjects(m_db.session, nullptr, true));
        QVERIFY(!entry(classes.get(), QStringLiteral("TpdBrowserTestDoc")));
        // Without this check an empty list would pass the loop below without testing a single
        // class.
        QVERIFY(classes->Count() > 0);
        for (int i = 0; i < classes->Count(); ++i)
            QVERIFY2(classes->ItemAt(i)->ObjectClass->inherits(&TpdFlowDoc::staticMetaObject),
                     qPrintable(classes->ItemAt(i)->Name()));
    }

    // The caption of a form without description is fetched once: the second listing reads it.
    void aFetchedCaptionIsKept()
    {
        // Registered here and not in initTestCase, because the test before this one already lists
        // the forms. That listing would have fetched the caption, and the difference measured
        // below would be 0 instead of 1.
        RegisterFormClass(&TFormBrowserTestPlain::staticMetaObject, QString());
        const int before = TFormBrowserTestPlain::made;
        // The first round builds the form to read its title and raises the counter by one. The
        // second round has to find the same text without building it again.
        for (int round = 0; round < 2; ++round) {
            std::unique_ptr<TpdZelmarObjectList> forms(TpdZelmarObjectList::CreateFormObjects(m_db.session, false, false));
            QCOMPARE(entry(forms.get(), QStringLiteral("TFormBrowserTestPlain"))->Info(), QStringLiteral("Проба без описания"));
        }
        QCOMPARE(TFormBrowserTestPlain::made - before, 1);
        // The fetched title has become the description of the class in the registry, which is
        // where the second listing finds it.
        QCOMPARE(FormClassDescription(QStringLiteral("TFormBrowserTestPlain")), QStringLiteral("Проба без описания"));
        QCOMPARE(GetFormCaption(QStringLiteral("TFormBrowserTestNoNode")), QStringLiteral("Без узла"));
        // An unknown form class gives an empty caption and no exception.
        QCOMPARE(GetFormCaption(QStringLiteral("TFormNoSuchForm")), QString());
    }

    // A procedure without class goes with no filter only; versions lose their markers; the
    // objects list numbers its rows 0, 1, 2 ... across kinds.
    void proceduresAndTheCombinedList()
    {
        // With -1 and no class the list is unfiltered, so the procedure without a class is in it.
        std::unique_ptr<TpdZelmarObjectList> all(TpdZelmarObjectList::CreateProcObjects(m_db.session, -1, false, nullptr));
        QVERIFY(entry(all.get(), QStringLiteral("BrowserTestNoClass")));
        QCOMPARE(entry(all.get(), QStringLiteral("BrowserTestNoClass"))->Version(), QStringLiteral("1.7"));
        QCOMPARE(entry(all.get(), QStringLiteral("BrowserTestNoClass"))->TypeObject()->Name(), QStringLiteral("Процедура экспорта"));
        // The filter names TpdFlowDoc while the procedure was registered with TpdBrowserTestDoc,
        // so a descendant of the filter class has to pass.
        std::unique_ptr<TpdZelmarObjectList> filtered(
            TpdZelmarObjectList::CreateProcObjects(m_db.session, 0, false, &TpdFlowDoc::staticMetaObject));
        QVERIFY(!entry(filtered.get(), QStringLiteral("BrowserTestNoClass")));
        QVERIFY(entry(filtered.get(), QStringLiteral("BrowserTestDoc")));
        // The class is the same and just the second argument changes from 0 to 4, so it is this
        // argument that takes BrowserTestDoc out.
        filtered.reset(TpdZelmarObjectList::CreateProcObjects(m_db.session, 4, false, &TpdFlowDoc::staticMetaObject));
        QVERIFY(!entry(filtered.get(), QStringLiteral("BrowserTestDoc")));

        std::unique_ptr<TpdZelmarObjectList> everything(TpdZelmarObjectList::CreateAllObjects(m_db.session, false));
        QVERIFY(everything->Count() > 10);
        QSet<int> kinds;
        for (int i = 0; i < everything->Count(); ++i) {
            // The id of an entry is its row number in the joined list. If each kind started again
            // at 0, the first row of the second kind would fail here.
            QCOMPARE(everything->ItemAt(i)->GetID(), TObjectID::fromInt(i));
            kinds << everything->ItemAt(i)->TypeObject()->ValueIndex();
        }
        // One entry of each of these four kinds is enough; the set merely proves that the joined
        // list did not leave out a whole registry.
        QVERIFY(kinds.contains(TpdZelmarObject::PDClassKind) && kinds.contains(TpdZelmarObject::Form)
                && kinds.contains(TpdZelmarObject::DialogForm) && kinds.contains(TpdZelmarObject::ExportProc));
        // An entry is incomplete when its class is empty, when its class is the bare root
        // TPDObject, or when the second text is empty. The fourth case has a real class and a
        // text, and so counts as complete.
        QVERIFY(TFormZelmarObject::IsIncomplete(QString(), QStringLiteral("x")));
        QVERIFY(TFormZelmarObject::IsIncomplete(QStringLiteral("TPDObject"), QStringLiteral("x")));
        QVERIFY(TFormZelmarObject::IsIncomplete(QStringLiteral("TpdTree"), QString()));
        QVERIFY(!TFormZelmarObject::IsIncomplete(QStringLiteral("TpdTree"), QStringLiteral("x")));
    }

    // List type 2 with an unknown class: an error in three browsers, every class in the fourth.
    void listTypeTwoWithAnUnknownClass()
    {
        for (const QMetaObject *cls : {&TFormZelmarFormDlg::staticMetaObject, &TFormZelmarReport::staticMetaObject,
                                       &TFormZelmarProcs::staticMetaObject}) {
            // Declared before the form in each round, so the parameters are destroyed after the
            // form that was created with them.
            TParamsDBGrid params;
            params.Session = m_db.session;
            // The procedures browser takes its class as the second element of a list, after a
            // number; the other two take the plain name.
            if (cls == &TFormZelmarProcs::staticMetaObject)
                params.ListParam = QVariantList {0, QStringLiteral("TpdNoSuchClass")};
            else
                params.ListParam = QStringLiteral("TpdNoSuchClass");
            std::unique_ptr<TFormBaseDBGrid> form(TFormBaseDBGrid::CreateWithParams(cls, &params, QStringLiteral("DEF")));
            // The type is set on the form after its creation, and the list is then built by a
            // direct call. The form is not shown, so the exception reaches failureOf and not the
            // message handler.
            form->ListType = 2;
            QCOMPARE(failureOf([&] { form->CreateListByType(); }), QStringLiteral("ПД объект TpdNoSuchClass не найден."));
        }
        TParamsDBGrid params;
        params.Session = m_db.session;
        params.ListParam = QStringLiteral("TpdNoSuchClass");
        std::unique_ptr<TFormBaseDBGrid> pds(
            TFormBaseDBGrid::CreateWithParams(&TFormZelmarPDs::staticMetaObject, &params, QStringLiteral("DEF")));
        pds->ListType = 2;
        pds->CreateListByType();
        std::unique_ptr<TpdZelmarObjectList> all(TpdZelmarObjectList::CreatePDClassObjects(m_db.session, nullptr, false));
        // The unknown class must not narrow the list, so its size is compared with that of a list
        // made without a class.
        QCOMPARE(pds->List()->Count(), all->Count());
    }

    // Each browser opens with its columns; "Только неиспользуемые" refreshes the list.
    void theBrowsersShowTheirLists_data()
    {
        // The column names and types must match the QFETCH calls in the test function, which runs
        // once for each row added here.
        QTest::addColumn<const QMetaObject *>("cls");
        QTest::addColumn<QString>("shot");
        QTest::newRow("dialogs") << &TFormZelmarFormDlg::staticMetaObject << QStringLiteral("zelmar_form_dlg");
        QTest::newRow("mdi") << &TFormZelmarMdi::staticMetaObject << QStringLiteral("zelmar_form_mdi");
        QTest::newRow("reports") << &TFormZelmarReport::staticMetaObject << QStringLiteral("zelmar_form_report");
        QTest::newRow("classes") << &TFormZelmarPDs::staticMetaObject << QStringLiteral("zelmar_pds");
        QTest::newRow("procedures") << &TFormZelmarProcs::staticMetaObject << QStringLiteral("zelmar_procs");
        QTest::newRow("objects") << &TFormZelmarObject::staticMetaObject << QStringLiteral("zelmar_object");
    }

    void theBrowsersShowTheirLists()
    {
        QFETCH(const QMetaObject *, cls);
        QFETCH(QString, shot);
        // Messages left by an earlier row or test would otherwise make the checks below fail.
        m_messages.clear();
        std::unique_ptr<TFormZelmarObjectBase> form(open(cls));
        form->resize(900, 500);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // An error while the list loads can end up in the message handler without stopping the
        // test, so the gathered texts are checked and, if there are any, printed.
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'|')));
        // The test does not set the type on the form, so this shows that the value 1 given by
        // open() in the parameters has reached it.
        QCOMPARE(form->ListType, 1);
        QVERIFY(form->RowCount() > 0);
        QVERIFY(!form->MenuItem(QStringLiteral("miEdit"))->isVisible());
        TbrxDBGrid *grid = form->DBGrid();
        // The type column is expected in the procedures and objects browsers and hidden in the
        // other four. It exists in all six, so its editor items can be counted either way.
        const bool typeShown = cls == &TFormZelmarProcs::staticMetaObject || cls == &TFormZelmarObject::staticMetaObject;
        QCOMPARE(grid->isColumnVisible(grid->columnByName(QStringLiteral("DBGridTypeObjectName"))), typeShown);
        QCOMPARE(grid->column(grid->columnByName(QStringLiteral("DBGridTypeObjectName"))).editor.items.size(), 11);
        saveScreenshot(form.get(), shot);
        const int all = form->RowCount();
        form->NotUsedItem()->trigger();
        QVERIFY(form->OnlyNotUsed());
        // The comparison allows equality, because a list in which nothing is used keeps all its
        // rows. What matters is that the filter adds none and reports no error.
        QVERIFY(form->RowCount() <= all);
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'|')));
    }

    // A form that declares a node the tree lacks cannot open; one of a demo node opens there.
    void openingARowsForm()
    {
        std::unique_ptr<TFormZelmarMdi> form(static_cast<TFormZelmarMdi *>(open(&TFormZelmarMdi::staticMetaObject)));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->LocateValue(QStringLiteral("Name"), QStringLiteral("TFormBrowserTestNoNode")));
        // OpenForm takes no argument and works on the current row, so the row is checked before
        // the call.
        QCOMPARE(form->CurrentEntry()->Name(), QStringLiteral("TFormBrowserTestNoNode"));
        QCOMPARE(failureOf([&] { form->OpenForm(); }), QStringLiteral("Данной формы нет в дереве."));
        QVERIFY(form->LocateValue(QStringLiteral("Name"), QStringLiteral("TFormFlowDocLog")));
        form->OpenForm();
        // Lets pending events run before the windows are searched.
        QCoreApplication::processEvents();
        bool opened = false;
        // The new window is found among the top-level widgets by its object name, which is "Form"
        // followed by the negated tree number: 1022 gives "Form-1022". It is closed at once so
        // that it does not stay open during the later tests.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("Form") + QStringLiteral("-1022") && w->isVisible()) {
                opened = true;
                w->close();
            }
        QVERIFY(opened);
    }

    // "show the dialog" shows the class bare: its show step does not run.
    void aDialogIsShownBare()
    {
        std::unique_ptr<TFormZelmarFormDlg> form(static_cast<TFormZelmarFormDlg *>(open(&TFormZelmarFormDlg::staticMetaObject)));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->LocateValue(QStringLiteral("Name"), QStringLiteral("TFormBrowserTestDlgFree")));
        const int before = TFormBrowserTestDlgFree::shown;
        bool seen = false;
        // The answer has to be in place before ShowDialog, because a modal dialog holds up the
        // test until it is closed. The callback notes whether the title is the expected one and
        // then rejects the dialog; if no dialog appears, seen stays false.
        answerModal([&](QWidget *modal) {
            seen = modal->windowTitle() == QStringLiteral("Свободный диалог");
            static_cast<QDialog *>(modal)->reject();
        });
        form->ShowDialog();
        QVERIFY(seen);
        QCOMPARE(TFormBrowserTestDlgFree::shown, before);
    }

    // A class registered before its parent stands once under it; a second refresh gives the
    // same tree and keeps the focused class.
    void theClassTree()
    {
        TFormClassBrowser form(nullptr, QStringLiteral("DEF"));
        form.resize(800, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Each line reads "class<parent". The root has no parent, so its line ends at the bracket:
        // "TPDObject<".
        const QStringList lines = form.TreeLines();
        QCOMPARE(lines.first(), QStringLiteral("TPDObject<"));
        // The pattern is anchored and includes the bracket, so it matches the line of the class
        // itself and not lines that name it as a parent. Comparing with a list of one line also
        // rules out a duplicate left by the early registration.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^TpdBrowserTestLeaf<"))),
                 QStringList {QStringLiteral("TpdBrowserTestLeaf<TpdBrowserTestMid")});
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^TpdBrowserTestMid<"))),
                 QStringList {QStringLiteral("TpdBrowserTestMid<TpdFlowDoc")});
        QVERIFY(lines.contains(QStringLiteral("TpdTree<TPDObject")));
        form.FocusClass(QStringLiteral("TpdBrowserTestLeaf"));
        // The refresh builds the tree anew, so the focus has to be found again by class; the lines
        // must come out in the same order too.
        form.pmRefresh()->trigger();
        QCOMPARE(form.TreeLines(), lines);
        QCOMPARE(QString::fromLatin1(form.FocusedClass()->className()), QStringLiteral("TpdBrowserTestLeaf"));
        saveScreenshot(&form, QStringLiteral("zelmar_class_browser"));
    }

    // Every class of the client is registered with a caption (the objects list shows a class
    // without one in red); the fiscal operations are registered by the fiscal module's factory.
    void everyClassHasACaption()
    {
        // The names are gathered first, so a failure shows all the classes without a caption at
        // once and not just the first.
        QStringList bare;
        for (TPDClass cls : PDClassList()) {
            const QString name = QLatin1String(cls->className());
            if (!name.startsWith(QLatin1String("TpdBrowserTest")) && name != QLatin1String("TpdFiscalOperations")
                && PDClassCaption(name).isEmpty())
                bare << name;
        }
        QVERIFY2(bare.isEmpty(), qPrintable(QStringLiteral("without a caption: ") + bare.join(u' ')));
        QCOMPARE(PDClassCaption(QStringLiteral("TpdTree")), QStringLiteral("Дерево задач"));
    }

    // The form tree holds the forms and the document dialogs; "Показать" shows a form bare.
    void theFormTree()
    {
        TFormFormBrowser form(nullptr, QStringLiteral("DEF"));
        form.resize(800, 600);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QStringList lines = form.TreeLines();
        QCOMPARE(lines.first(), QStringLiteral("TForm<"));
        QVERIFY(lines.contains(QStringLiteral("TFormBase<TForm")));
        QVERIFY(lines.contains(QStringLiteral("TFormBrowserTestDlgFree<TFormBaseDB")));
        QVERIFY(lines.contains(QStringLiteral("TFormFlowDocLog<TFormBaseDBGrid")));
        // Both test dialogs derive from TFormBaseDB, yet this shared parent must stand in the tree
        // once.
        QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^TFormBaseDB<"))).size(), 1);
        saveScreenshot(&form, QStringLiteral("zelmar_form_browser"));
        form.FocusClass(QStringLiteral("TFormBrowserTestNoNode"));
        const int before = TFormBrowserTestNoNode::shown;
        bool seen = false;
        // Set before the action is triggered, for the modal form has to be answered while the
        // trigger is still running.
        answerModal([&](QWidget *modal) {
            seen = modal->windowTitle() == QStringLiteral("Без узла");
            static_cast<QDialog *>(modal)->reject();
        });
        form.N1()->trigger();
        QVERIFY(seen);
        // The form appeared, since seen is true, but its show step did not run.
        QCOMPARE(TFormBrowserTestNoNode::shown, before);
        form.FocusClass(QStringLiteral("TForm"));
        // The root TForm is focused now and no answer is prepared, so the step passes when the
        // call simply returns; a modal dialog would hold it up.
        form.N1()->trigger();
    }

    // The numbered nodes, and those of one number.
    void theTreeNumbers()
    {
        std::unique_ptr<TFormBaseDBGrid> form(openList(&TFormDictionaryNum::staticMetaObject, 1, QVariant()));
        form->resize(900, 500);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY(form->RowCount() > 5);
        // A node without a number has Num 0 and must not be in the list.
        for (int i = 0; i < form->List()->Count(); ++i)
            QVERIFY(form->List()->Item(i)->property("Num").toInt() != 0);
        QCOMPARE(form->GetRevision(), QStringLiteral("1.01.0"));
        saveScreenshot(form.get(), QStringLiteral("zelmar_dictionary_num"));
        // The new form is built before reset destroys the old one. List type 2 with the parameter
        // 6009 narrows the list to the single node of that number.
        form.reset(openList(&TFormDictionaryNum::staticMetaObject, 2, 6009));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->RowCount(), 1);
        QCOMPARE(form->List()->Item(0)->property("Form").toString(), QStringLiteral("TFormCurrency"));
    }

    // The class description lists only with list type 1 and a class name.
    void theClassDescription()
    {
        // The class name is valid here, so the error below comes from the list type alone.
        std::unique_ptr<TFormBaseDBGrid> form(openList(&TFormZelmarPdInfo::staticMetaObject, 2, QStringLiteral("TpdTree")));
        QCOMPARE(failureOf([&] { form->CreateListByType(); }), QStringLiteral("Пд класс не выбран."));
        form.reset(openList(&TFormZelmarPdInfo::staticMetaObject, 1, QStringLiteral("TpdTree")));
        form->resize(900, 500);
        m_messages.clear();
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'|')));
        QCOMPARE(form->windowTitle(), QStringLiteral("Зелмар3 - описание пд-объекта: TpdTree (tree)"));
        QVERIFY(form->RowCount() > 5);
        QVERIFY(form->List()->Locate(QStringLiteral("Name"), QStringLiteral("FilterName"), false));
        saveScreenshot(form.get(), QStringLiteral("zelmar_info_pd"));
        // The parameter may also be a list of class, form name and number. The title then has the
        // form and the number added after the class.
        form.reset(openList(&TFormZelmarPdInfo::staticMetaObject, 1,
                            QVariantList {QStringLiteral("TpdTree"), QStringLiteral("TFormDictionaryNum"), 1002}));
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        QCOMPARE(form->windowTitle(), QStringLiteral("Зелмар3 - описание пд-объекта: TpdTree (tree) Форма: TFormDictionaryNum 1002"));
    }

    // The monitor lists what is reported while it is shown: positions of sessions, the plain
    // parameters only, the lines of a domain object; closing empties it and stops the reports,
    // and another listener goes on hearing them.
    void theMonitor()
    {
        TFWObject owner;
        // Exists so that the second child has position 1 under its owner; the monitor is expected
        // to show that position after the class name, as "TFWObject 1".
        auto *first = new TFWObject(&owner);
        auto *second = new TFWObject(&owner);
        Q_UNUSED(first);
        // Has no owner and therefore no position among siblings, and is expected as "TFWObject 0".
        TFWObject orphan;
        int heardElsewhere = 0;
        // A second listener beside the form. It is there to show that closing the monitor takes
        // away the form's own listening and not that of others.
        TSQLMonitorListener debugLine([&](QObject *, const QString &, const QString &, const TSQLParams *, TPDObject *) {
            ++heardElsewhere;
        });
        std::unique_ptr<TpdTree> node(static_cast<TpdTree *>(
            TPDObject::CreateById(&TpdTree::staticMetaObject, m_db.session, TObjectID::fromInt(-6100))));
        TFormMonitor form(nullptr, QStringLiteral("DEF"));
        // The form exists but has not been shown yet, so this report must leave its log empty.
        NotifySQLMonitor(second, QStringLiteral("before"));
        QCOMPARE(form.Log()->topLevelItemCount(), 0);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(form.Listening());
        // what the show itself read goes
        form.SpeedButton1()->click();
        QCOMPARE(form.Log()->topLevelItemCount(), 0);
        // Four parameters of different types: the text and the integer are expected in the
        // details, while the memo and the blob are left out.
        TSQLParams params;
        AddParam(params, QStringLiteral("NAME"), TFieldType::String, QStringLiteral("Иванов"));
        AddParam(params, QStringLiteral("QTY"), TFieldType::Integer, 5);
        AddParam(params, QStringLiteral("NOTES"), TFieldType::Memo, QStringLiteral("long text"));
        AddParam(params, QStringLiteral("PHOTO"), TFieldType::Blob, QByteArray("xx"));
        NotifySQLMonitor(second, QStringLiteral("UPDATE tree SET name = ?"), QStringLiteral("tree.sql"), &params, node.get());
        NotifySQLMonitor(&orphan, QStringLiteral("COMMIT"));
        QCOMPARE(form.Log()->topLevelItemCount(), 2);
        QTreeWidgetItem *update = form.Log()->topLevelItem(0);
        QCOMPARE(update->text(1), QStringLiteral("TFWObject 1"));
        QCOMPARE(form.Log()->topLevelItem(1)->text(1), QStringLiteral("TFWObject 0"));
        const QStringList lines = TFormMonitor::DetailLines(update);
        // Three lines for the domain object (ID, Changetime, Owner), one for the file name and two
        // for the plain parameters make six.
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines.at(0), QStringLiteral("ID =-6100"));
        QVERIFY(lines.at(1).startsWith(QStringLiteral("Changetime =")));
        QVERIFY(lines.at(2).startsWith(QStringLiteral("Owner =")));
        QCOMPARE(lines.at(3), QStringLiteral("FileName =tree.sql"));
        QCOMPARE(lines.mid(4), (QStringList {QStringLiteral("NAME = Иванов"), QStringLiteral("QTY = 5")}));
        form.Log()->setCurrentItem(update);
        // Selecting a row fills the detail box with the statement, an empty line and then the
        // detail lines.
        QVERIFY(form.LogDetail()->toPlainText().startsWith(QStringLiteral("UPDATE tree SET name = ?\n\nID =-6100")));
        saveScreenshot(&form, QStringLiteral("zelmar_monitor"));
        // monitoring off: nothing is added, the listener stays
        form.sbMonitor()->click();
        NotifySQLMonitor(second, QStringLiteral("off"));
        QCOMPARE(form.Log()->topLevelItemCount(), 2);
        // Switched on again before closing, so that the silence checked below comes from the
        // closing and not from the button.
        form.sbMonitor()->click();
        form.close();
        QCOMPARE(form.Log()->topLevelItemCount(), 0);
        QVERIFY(!form.Listening());
        const int before = heardElsewhere;
        NotifySQLMonitor(second, QStringLiteral("after"));
        QCOMPARE(form.Log()->topLevelItemCount(), 0);
        // The other listener heard the same report that the closed form ignored.
        QCOMPARE(heardElsewhere, before + 1);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Showing the form may itself read the database and add rows, so the log is not required
        // to be empty. It just must not hold texts from before the closing or from the time
        // monitoring was off.
        for (int i = 0; i < form.Log()->topLevelItemCount(); ++i)
            QVERIFY(!QStringList({QStringLiteral("COMMIT"), QStringLiteral("after"), QStringLiteral("off")})
                         .contains(form.Log()->topLevelItem(i)->text(0)));
        NotifySQLMonitor(second, QStringLiteral("again"));
        // The newest report becomes the current row.
        QCOMPARE(form.Log()->currentItem()->text(0), QStringLiteral("again"));
        // the column widths stay with the form's settings
        form.Log()->header()->resizeSection(0, 321);
        // Closed before the second form is made, so the width is already stored when that form,
        // which has the same key "DEF", reads its settings.
        form.close();
        TFormMonitor again(nullptr, QStringLiteral("DEF"));
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.Log()->header()->sectionSize(0), 321);
        again.close();
    }

private:
    // Builds a list form for a given type and parameter. The caller owns the form, while the
    // parameters go to m_params and live as long as the test object, and so outlast the forms that
    // the tests create with them.
    TFormBaseDBGrid *openList(const QMetaObject *cls, int listType, const QVariant &param)
    {
        auto *params = new TParamsDBGrid;
        params->Session = m_db.session;
        params->ListType = listType;
        params->ListParam = param;
        m_params.emplace_back(params);
        TFormBaseDBGrid *form = TFormBaseDBGrid::CreateWithParams(cls, params, QStringLiteral("DEF"));
        // The type is also set on the form itself, so a direct CreateListByType call uses it even
        // when the form has not been shown.
        form->ListType = listType;
        return form;
    }

    // A browser as the task tree makes it: with opening parameters of its own.
    TFormZelmarObjectBase *open(const QMetaObject *cls)
    {
        auto *params = new TParamsDBGrid;
        params->Session = m_db.session;
        params->ListType = 1;
        m_params.emplace_back(params);
        // The cast is unchecked, so cls has to be a descendant of TFormZelmarObjectBase. The
        // caller takes ownership of the form.
        return static_cast<TFormZelmarObjectBase *>(TFormBaseDBGrid::CreateWithParams(cls, params, QStringLiteral("DEF")));
    }

    // Grows by one entry with each openList or open call. A vector that grows moves the
    // unique_ptrs and not the parameter objects, so pointers already handed to forms stay valid.
    std::vector<std::unique_ptr<TParamsDBGrid>> m_params;
    TAdminTestDb m_db;
    QStringList m_messages;
    TShowMessageHandler m_oldMessage;
};

QTEST_MAIN(ZelmarBrowsersTest)
#include "test_zelmar_browsers.moc"
