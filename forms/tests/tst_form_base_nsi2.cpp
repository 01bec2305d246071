// The base reference books on a real database: rows of BASE_NSI told apart by the filter name
// of the window's node, captions from "Nsi.list", the icon column, the link setting, and the
// setup list that edits "Nsi.list".
#include "list_form_fixture.h"

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_list.h>
#include <forms/list_forms_registration.h>
#include <forms/base/form_base_mdi.h>
#include <forms/nsi/form_base_nsi2.h>
#include <forms/nsi/form_base_nsi_info.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_editor_registry.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_ids.h>
#include <core/model/fw_txt.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_kinds.h>
#include <core/system/form_pd_base_nsi.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_tree.h>
#include <reports/form_pd_nsi_info.h>
#include <reports/reports.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPixmap>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// A solid 16x16 icon. The fill matters: a new QPixmap has undefined pixels, and the icon column
// test needs icons that are not null to tell image entries from the empty one.
QIcon nsiTestIcon(Qt::GlobalColor color)
{
    QPixmap p(16, 16);
    p.fill(color);
    return QIcon(p);
}

} // namespace

// Each test gets its own environment with four rows in three books and two tree nodes. A test
// opens the window through open(), works through its actions, dataset or grid signals, and then
// compares what the window shows with what plain() reads over another connection. A value that
// lives only in the window or in an open transaction therefore does not pass.
class TestFormBaseNsi2 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and before each data row, so rows, nodes and
    // files of one case do not reach the next.
    void init()
    {
        // A failed QVERIFY leaves init at once, so env is taken from the fixture only after the
        // environment was made.
        QVERIFY(fixture.makeEnv({{QStringLiteral("Связь"), QStringLiteral("L1")}}));
        env = fixture.env.get();
        RegisterCommonClasses();
        RegisterReportClasses();
        RegisterListForms();
        SetBundleMode(false);
        // Only the path is built here. A test that needs the file writes it with writeNsiList
        // before it opens a form.
        nsiList = env->reportsFolder() + QStringLiteral("/Nsi.list");
        // Books share codes on purpose: "01" occurs in PAY_KIND, REASON and O'HARA, so only the
        // table name can tell the rows apart.
        addRow(QStringLiteral("PAY_KIND"), QStringLiteral("Наличные"), QStringLiteral("01"));
        addRow(QStringLiteral("PAY_KIND"), QStringLiteral("Карта"), QStringLiteral("02"));
        addRow(QStringLiteral("REASON"), QStringLiteral("Возврат"), QStringLiteral("01"));
        // The apostrophe would end an SQL text literal early if it were not doubled;
        // tableNameWithAQuoteFindsItsRows depends on this row.
        addRow(QStringLiteral("O'HARA"), QStringLiteral("Ирландский"), QStringLiteral("01"));
        env->session()->Commit();
        // The number 1010 and the filter PAY_KIND are what the lines of "Nsi.list" in the tests
        // are matched against; 1011 and REASON serve the second node in the same way.
        payNode = node(QStringLiteral("Виды оплат"), 1010, QStringLiteral("PAY_KIND"));
        reasonNode = node(QStringLiteral("Причины"), 1011, QStringLiteral("REASON"));
    }
    // Runs after a failed test too. The handler goes first because tests install lambdas that hold
    // references to their local variables, which are gone by now. env only borrows the fixture's
    // object, so it is nulled before the fixture drops it.
    void cleanup()
    {
        SetSelectFromNsiHandler(nullptr);
        env = nullptr;
        fixture.dropEnv();
    }

    void nodesWithOtherFilterNamesShowDisjointRows();
    void captionFromTheBookLineElseTheNodeName_data();
    void captionFromTheBookLineElseTheNodeName();
    void codeColumnOnlyForAdministrators();
    void iconColumnOffersNoImageAndEachImage();
    void tableNameWithAQuoteFindsItsRows();
    void linkSettingMustHaveThreeParts_data();
    void linkSettingMustHaveThreeParts();
    void linkButtonChoosesFromTheLinkedBook();
    void setupListEditsTheTextList();
    void bothFormsAreRegistered();
    void fieldChooserOpensTheBookOfTheFilterName();

private:
    // Saves without a commit; init commits once after the last row.
    void addRow(const QString &table, const QString &name, const QString &kod)
    {
        auto *row = new TpdFormBaseNsi(env->session());
        row->SetTableName(table);
        row->SetName(name);
        row->SetKod(kod);
        row->Save();
    }
    // Commits by itself, so a test may add a node and open it straight away. The filter name is
    // set after the node is created and needs the second Save to be stored.
    TpdTree *node(const QString &name, int num, const QString &filter)
    {
        TpdTree *n = env->addNode(env->testFolderId(), name, num, QStringLiteral("TFormBaseNSI2"));
        n->SetFilterName(filter);
        n->Save();
        env->session()->Commit();
        return n;
    }
    // Creates the form from its meta-object and shows it. The static_cast is sound because the
    // meta-object passed in is that of TFormBaseNSI2. Callers declare params before the form, so
    // that params outlive it.
    std::unique_ptr<TFormBaseNSI2> open(TpdTree *n, TParamsCxGrid *params)
    {
        params->TreeNode = n;
        std::unique_ptr<TFormBaseNSI2> form(static_cast<TFormBaseNSI2 *>(
            TFormBaseCxGrid::CreateWithParams(&TFormBaseNSI2::staticMetaObject, params, QStringLiteral("DEF"))));
        form->show();
        return form;
    }
    // Reads by row number, which leaves the current record where it is. The result is sorted, so
    // expected lists do not depend on the order in which the window shows its rows.
    static QStringList names(TFormBaseNSI2 *form)
    {
        QStringList out;
        TPDListDataset *ds = form->Dataset();
        for (int r = 0; r < ds->RecordCount(); ++r)
            out << ds->Value(r, ds->FieldIndex(QStringLiteral("Name"))).toString();
        out.sort();
        return out;
    }
    // what another connection sees: only committed rows
    QVariant plain(const QString &sql, const QVariantList &values)
    {
        return fixture.plain(sql, values);
    }
    // Writes UTF-8 with CRLF between the lines and replaces the whole file. The callers put the
    // tabs between the fields themselves.
    void writeNsiList(const QStringList &lines)
    {
        writeFile(nsiList, lines.join(QStringLiteral("\r\n")).toUtf8());
    }

    ListFormFixture fixture{QStringLiteral("nsi2_plain")};
    // Borrowed from the fixture, valid between init and cleanup.
    FormsTestEnv *env = nullptr;
    TpdTree *payNode = nullptr;
    TpdTree *reasonNode = nullptr;
    QString nsiList;
};

// Keeps both windows open at the same time, so a filter or a default value shared between them
// would show up as a row in the wrong book.
void TestFormBaseNsi2::nodesWithOtherFilterNamesShowDisjointRows()
{
    TParamsCxGrid payParams, reasonParams;
    auto pay = open(payNode, &payParams);
    auto reason = open(reasonNode, &reasonParams);
    QCOMPARE(names(pay.get()), (QStringList{QStringLiteral("Карта"), QStringLiteral("Наличные")}));
    QCOMPARE(names(reason.get()), QStringList{QStringLiteral("Возврат")});

    // a row added in each window belongs to that window's book; an empty code becomes the id
    const struct
    {
        TFormBaseNSI2 *form;
        const char *name;
        const char *table;
    } added[] = {{pay.get(), "Чек", "PAY_KIND"}, {reason.get(), "Обмен", "REASON"}};
    // The same steps run in both windows: insert, type a name, save, and look the row up by that
    // name. "Чек" has to end in PAY_KIND and "Обмен" in REASON, though neither table name is typed
    // anywhere.
    for (const auto &a : added) {
        a.form->Action(QStringLiteral("aInsert"))->trigger();
        TPDListDataset *ds = a.form->Dataset();
        QCOMPARE(ds->State(), TPDListDataset::dsInsert);
        // The table name is there as soon as the insert starts, before the save.
        QCOMPARE(ds->FieldValue(QStringLiteral("TableName")).toString(), QLatin1String(a.table));
        // the name typed into the grid's cell editor
        DataGrid *grid = a.form->cxGrid();
        grid->setCurrentSourceRow(ds->CurrentRow(), a.form->ColumnOf("TableView1Name"));
        grid->editCurrentCell();
        QWidget *cell = grid->currentEditor();
        // The cell editor may be a line edit itself or a widget that holds one, so both are tried.
        auto *editor = qobject_cast<QLineEdit *>(cell);
        if (!editor && cell)
            editor = cell->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QString::fromUtf8(a.name));
        // Return has to close the editor and pass the text to the dataset, which is where the next
        // comparison reads the name. Saving before that would lose the typed text.
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(ds->FieldValue(QStringLiteral("Name")).toString(), QString::fromUtf8(a.name));
        a.form->SaveExecute();
        QCOMPARE(ds->State(), TPDListDataset::dsBrowse);
        // Read over the other connection, so SaveExecute must have committed the row and not only
        // written it.
        const QVariant id = plain(QStringLiteral("select base_nsi_id from base_nsi where name = ?"), {QString::fromUtf8(a.name)});
        QVERIFY(id.isValid());
        QCOMPARE(plain(QStringLiteral("select table_name from base_nsi where name = ?"), {QString::fromUtf8(a.name)}).toString(),
                 QLatin1String(a.table));
        // No code was typed, so the id stands in its place. Both sides go through StrToID and
        // IDToStr to have the same text form.
        QCOMPARE(plain(QStringLiteral("select kod from base_nsi where name = ?"), {QString::fromUtf8(a.name)}).toString(),
                 IDToStr(StrToID(id.toString())));
        // The window must show the generated code too, without a refresh.
        QCOMPARE(ds->FieldValue(QStringLiteral("Kod")).toString(), IDToStr(StrToID(id.toString())));
    }
    // a given code stays as typed
    pay->Action(QStringLiteral("aInsert"))->trigger();
    // These values go straight into the dataset; the grid editor was already covered by the loop
    // above.
    pay->Dataset()->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Перевод"));
    pay->Dataset()->SetFieldValue(QStringLiteral("Kod"), QStringLiteral("77"));
    pay->SaveExecute();
    QCOMPARE(plain(QStringLiteral("select kod from base_nsi where name = ?"), {QStringLiteral("Перевод")}).toString(),
             QStringLiteral("77"));

    // Both windows reload, so the lists below come from the database: two first rows and two added
    // ones in PAY_KIND, one and one in REASON.
    pay->Action(QStringLiteral("aRefresh"))->trigger();
    reason->Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(names(pay.get()), (QStringList{QStringLiteral("Карта"), QStringLiteral("Наличные"),
                                            QStringLiteral("Перевод"), QStringLiteral("Чек")}));
    QCOMPARE(names(reason.get()), (QStringList{QStringLiteral("Возврат"), QStringLiteral("Обмен")}));
    pay->resize(900, 360);
    // Lets the event loop handle the resize and the repaint before the picture is taken.
    QTest::qWait(30);
    saveScreenshot(pay.get(), QStringLiteral("base_nsi_book"));
}

// The fields of a line are split by tabs: a number, the table name, the caption, the band caption,
// the node number and the link setting. The rows vary which of them match payNode, that is
// PAY_KIND with 1010.
void TestFormBaseNsi2::captionFromTheBookLineElseTheNodeName_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("band");
    QTest::addColumn<bool>("linkShown");
    QTest::addColumn<bool>("hasInfo");
    QTest::newRow("line with band and link")
        << QStringList{QStringLiteral("1\tPAY_KIND\tВиды оплаты\tОплата\t1010\t1001,TpdEditRow,Name")}
        << QStringLiteral("Виды оплаты") << QStringLiteral("Оплата") << true << true;
    // The line of REASON stands first with a caption of its own, so taking the first line without
    // looking at the table name would give "Чужая". The empty band field falls back to
    // "Справочник".
    QTest::newRow("line without band or link")
        << QStringList{QStringLiteral("1\tREASON\tЧужая\t\t1011"), QStringLiteral("2\tPAY_KIND\tВиды оплаты\t\t1010")}
        << QStringLiteral("Виды оплаты") << QStringLiteral("Справочник") << false << true;
    // The table name matches but 2020 is not the node's 1010. The caption is still used, while the
    // link setting in the same line has no effect and the form has no line object.
    QTest::newRow("line of another node number: caption only")
        << QStringList{QStringLiteral("1\tPAY_KIND\tВиды оплаты\t\t2020\t1001,TpdEditRow,Name")}
        << QStringLiteral("Виды оплаты") << QStringLiteral("Справочник") << false << false;
    // The fallback "Виды оплат" is the name of the node and differs from "Виды оплаты" in the file
    // by its last letter, which shows where a caption came from.
    QTest::newRow("no line") << QStringList{QStringLiteral("1\tREASON\tПричины возврата\t\t1011")}
                             << QStringLiteral("Виды оплат") << QStringLiteral("Справочник") << false << false;
    QTest::newRow("no file") << QStringList() << QStringLiteral("Виды оплат") << QStringLiteral("Справочник") << false
                             << false;
}

void TestFormBaseNsi2::captionFromTheBookLineElseTheNodeName()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, caption);
    QFETCH(QString, band);
    QFETCH(bool, linkShown);
    QFETCH(bool, hasInfo);
    // An empty list leaves the file unwritten, which is the "no file" case. Otherwise the file
    // must be in place before the form opens, as the caption is compared right after that.
    if (!lines.isEmpty())
        writeNsiList(lines);
    TParamsCxGrid params;
    auto form = open(payNode, &params);
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(form->cxGrid()->band(0).caption, band);
    QCOMPARE(form->cxGrid()->isColumnVisible(form->ColumnOf("TableView1NsiName")), linkShown);
    QCOMPARE(form->NsiInfo() != nullptr, hasInfo);
}

// Checks visibility and the read-only flag separately, since they are two settings of the column:
// the administrator sees and edits the code, the other user does neither.
void TestFormBaseNsi2::codeColumnOnlyForAdministrators()
{
    const struct
    {
        bool admin;
    } cases[] = {{true}, {false}};
    for (const auto &c : cases) {
        // The login comes before the form is made, and each user gets a new form, so nothing set
        // up for the administrator remains for the second case.
        env->loginAs(c.admin ? env->admin() : env->user());
        TParamsCxGrid params;
        auto form = open(payNode, &params);
        const int kod = form->ColumnOf("TableView1Kod");
        QCOMPARE(form->cxGrid()->isColumnVisible(kod), c.admin);
        QCOMPARE(form->cxGrid()->column(kod).readOnly, !c.admin);
    }
}

void TestFormBaseNsi2::iconColumnOffersNoImageAndEachImage()
{
    TParamsCxGrid params;
    auto form = open(payNode, &params);
    // the built-in image list: one value per image after -1
    const QList<int> builtIn = form->IconIndexValues();
    // The extra value is -1, which stands for no image. Three images, as set below, give four
    // values: -1, 0, 1 and 2.
    QCOMPARE(builtIn.size(), form->Images().size() + 1);
    QCOMPARE(builtIn.first(), -1);

    form->SetImages({nsiTestIcon(Qt::red), nsiTestIcon(Qt::green), nsiTestIcon(Qt::blue)});
    QCOMPARE(form->IconIndexValues(), (QList<int>{-1, 0, 1, 2}));
    // A copy of the column, so it has to be taken after SetImages for its editor description to
    // hold the three new icons.
    const GridColumn column = form->cxGrid()->column(form->ColumnOf("TableView1IconIndex"));
    const GridEditorFactory *factory = GridEditorRegistry::global().factory(column.editor);
    QVERIFY(factory);
    // Created without a parent, so the unique_ptr is the only owner.
    std::unique_ptr<QWidget> editor(factory->create(column.editor, nullptr));
    auto *box = qobject_cast<QComboBox *>(editor.get());
    QVERIFY(box);
    QCOMPARE(box->count(), 4);
    QCOMPARE(box->itemData(0).toInt(), -1);
    QVERIFY(box->itemIcon(0).isNull());
    // Entry numbers run one ahead of image numbers because entry 0 is the one without an image:
    // entry 1 carries 0, entry 3 carries 2.
    for (int i = 1; i < 4; ++i) {
        QCOMPARE(box->itemData(i).toInt(), i - 1);
        QVERIFY(!box->itemIcon(i).isNull());
    }
    // the editor shows and answers the stored value, -1 included
    factory->setValue(box, column.editor, 2, QString());
    QCOMPARE(box->currentIndex(), 3);
    factory->setValue(box, column.editor, -1, QString());
    QCOMPARE(box->currentIndex(), 0);
    // The 5 passed in differs from the -1 just set, so the answer must come from the box and not
    // from the argument.
    QCOMPARE(factory->value(box, column.editor, 5).toInt(), -1);

    // a stored icon index reaches the database
    form->Dataset()->First();
    form->Dataset()->Edit();
    form->Dataset()->SetFieldValue(QStringLiteral("IconIndex"), 1);
    form->SaveExecute();
    QCOMPARE(plain(QStringLiteral("select icon_index from base_nsi where name = ?"),
                   {form->Dataset()->FieldValue(QStringLiteral("Name"))}).toInt(), 1);
}

void TestFormBaseNsi2::tableNameWithAQuoteFindsItsRows()
{
    TpdTree *quoted = node(QStringLiteral("Ирландия"), 1012, QStringLiteral("O'HARA"));
    TParamsCxGrid params;
    auto form = open(quoted, &params);
    QCOMPARE(names(form.get()), QStringList{QStringLiteral("Ирландский")});
    // The quote is doubled inside the literal, so O'HARA becomes 'O''HARA'. Only the end of the
    // filter is compared; other conditions may stand before it.
    QVERIFY(form->FilterStr().endsWith(QStringLiteral(" and table_name = 'O''HARA'")));
    // the same through the list parameter of a list type
    TParamsCxGrid typed;
    typed.ListType = 3;
    typed.ListParam = QStringLiteral("O'HARA");
    // The node belongs to PAY_KIND while the list parameter says O'HARA. Getting the Irish row
    // shows that with list type 3 the parameter wins over the filter name of the node.
    typed.TreeNode = payNode;
    std::unique_ptr<TFormBaseNSI2> byType(static_cast<TFormBaseNSI2 *>(
        TFormBaseCxGrid::CreateWithParams(&TFormBaseNSI2::staticMetaObject, &typed, QStringLiteral("DEF"))));
    // Set on the form as well as in the params, and before show, so the type is known when the
    // rows are looked at.
    byType->ListType = 3;
    byType->show();
    QCOMPARE(byType->NsiTableName(), QStringLiteral("O'HARA"));
    QCOMPARE(names(byType.get()), QStringList{QStringLiteral("Ирландский")});
}

// Each row pairs a setting with the expected error text, empty when the setting is accepted, and
// with the parts it should yield.
void TestFormBaseNsi2::linkSettingMustHaveThreeParts_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("num");
    QTest::addColumn<QString>("cls");
    QTest::addColumn<QString>("field");
    QTest::newRow("three parts") << QStringLiteral("1020,TpdCity,Name") << QString() << 1020 << QStringLiteral("TpdCity")
                                 << QStringLiteral("Name");
    // Only the number of parts is checked. A first part that is not a number gives 0 without an
    // error.
    QTest::newRow("no number") << QStringLiteral("x,TpdCity,Kod") << QString() << 0 << QStringLiteral("TpdCity")
                               << QStringLiteral("Kod");
    QTest::newRow("two parts") << QStringLiteral("1020,TpdCity") << QStringLiteral("Неверная настройка 1020,TpdCity") << 0
                               << QString() << QString();
    QTest::newRow("one part") << QStringLiteral("1020") << QStringLiteral("Неверная настройка 1020") << 0 << QString()
                              << QString();
    // Too many parts are refused like too few: the count must be exactly three.
    QTest::newRow("four parts") << QStringLiteral("1,a,b,c") << QStringLiteral("Неверная настройка 1,a,b,c") << 0
                                << QString() << QString();
}

void TestFormBaseNsi2::linkSettingMustHaveThreeParts()
{
    QFETCH(QString, setting);
    QFETCH(QString, failure);
    QFETCH(int, num);
    QFETCH(QString, cls);
    QFETCH(QString, field);
    TNsiLinkSetting link;
    // When parsing fails the assignment does not take place, so link keeps its initial state:
    // number 0 and two empty strings, as the data rows of the refused settings expect.
    QCOMPARE(failureText([&] { link = TFormBaseNSI2::ParseLinkSetting(setting); }), failure);
    QCOMPARE(link.TreeNum, num);
    QCOMPARE(link.PdClass, cls);
    QCOMPARE(link.Field, field);
}

// Uses both nodes: a complete setting on PAY_KIND fills the link, a broken one on REASON ends in a
// message.
void TestFormBaseNsi2::linkButtonChoosesFromTheLinkedBook()
{
    writeNsiList({QStringLiteral("1\tPAY_KIND\tВиды оплаты\t\t1010\t1001,TpdEditRow,Name"),
                  QStringLiteral("2\tREASON\tПричины\t\t1011\t1001,TpdEditRow")});
    QList<TNsiChoice> asked;
    QVariant offered;
    // Takes the place of the chooser window. It records the request and the value offered, then
    // answers with an id and a name in the order of the key fields "ID;Name".
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked << choice;
        offered = value;
        value = QVariantList{77, QStringLiteral("Связанная")};
        return true;
    });
    TParamsCxGrid params;
    auto form = open(payNode, &params);
    DataGrid *grid = form->cxGrid();
    const int link = form->ColumnOf("TableView1NsiName");
    QVERIFY(grid->isColumnVisible(link));
    form->Dataset()->First();
    // Emits the signal of the grid button directly, so the test does not depend on where the
    // button is painted.
    Q_EMIT grid->buttonClicked(link, 0, 0);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().KeyFields, QStringLiteral("ID;Name"));
    QCOMPARE(asked.first().NodeNum, 1001);
    QVERIFY(asked.first().ReadOnly);
    // The value offered has one element for each of the two key fields.
    QCOMPARE(offered.toList().size(), 2);
    form->SaveExecute();
    const QString name = form->Dataset()->FieldValue(QStringLiteral("Name")).toString();
    // The answer is split over two columns: the text goes to nsi_name and 77 to nsi_id.
    QCOMPARE(plain(QStringLiteral("select nsi_name from base_nsi where name = ?"), {name}).toString(),
             QStringLiteral("Связанная"));
    QCOMPARE(plain(QStringLiteral("select nsi_id from base_nsi where name = ?"), {name}).toInt(), 77);

    // a two-part setting is refused before any chooser opens, nothing changes
    TParamsCxGrid reasonParams;
    auto reason = open(reasonNode, &reasonParams);
    // Earlier messages are dropped so that the comparison below sees only the refusal.
    env->clearMessages();
    reason->Dataset()->First();
    Q_EMIT reason->cxGrid()->buttonClicked(reason->ColumnOf("TableView1NsiName"), 0, 0);
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Неверная настройка 1001,TpdEditRow")});
    // Still the one request of the first window, so the second click did not reach the handler.
    QCOMPARE(asked.size(), 1);
    QCOMPARE(reason->Dataset()->State(), TPDListDataset::dsBrowse);
}

// Follows one line through the whole cycle: chosen setting, edited name, save to the text file,
// reading by a new list, and a refresh after the file was replaced.
void TestFormBaseNsi2::setupListEditsTheTextList()
{
    writeNsiList({QStringLiteral("1\tPAY_KIND\tВиды оплаты\tОплата\t1010\t"),
                  QStringLiteral("2\tREASON\tПричины\t\t1011\t")});
    TParamsDBGrid params;
    std::unique_ptr<TFormBaseNsiInfo> form(static_cast<TFormBaseNsiInfo *>(
        TFormBaseDBGrid::CreateWithParams(&TFormBaseNsiInfo::staticMetaObject, &params, QStringLiteral("DEF"))));
    // Nothing was set in params, so 1 is the type the form takes by itself.
    QCOMPARE(form->ListType, 1);
    form->show();
    QCOMPARE(form->windowTitle(), QStringLiteral("Настройка базовых справочников"));
    QCOMPARE(form->RowCount(), 2);
    QVERIFY(!form->MenuItem(QStringLiteral("miExportObjects"))->isVisible());
    QVERIFY(!form->MenuItem(QStringLiteral("miImportObjects"))->isVisible());

    // the link setting from two choosers: a book of the tree, then a field of its class
    QList<TNsiChoice> asked;
    bool cancelField = false;
    // One handler serves both choosers and tells them apart by node number: 6100 is the choice of
    // a book, anything else is taken as the choice of a field.
    SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked << choice;
        if (choice.NodeNum == 6100) {
            value = QVariantList{1020, QStringLiteral("TpdCity")};
            return true;
        }
        if (cancelField)
            return false;
        value = QStringLiteral("Name");
        return true;
    });
    TPDListDataset *ds = form->Dataset();
    ds->First();
    const int settings = form->DBGrid()->columnByName(QStringLiteral("DBGridSettings"));
    // The first round accepts the book and cancels the field. No half setting such as
    // "1020,TpdCity" may be left, and the row must not stay in edit state.
    cancelField = true;
    Q_EMIT form->DBGrid()->buttonClicked(settings, 0, 0);
    QCOMPARE(ds->State(), TPDListDataset::dsBrowse);
    QCOMPARE(ds->FieldValue(QStringLiteral("Settings")).toString(), QString());
    cancelField = false;
    // The cancelled round recorded its requests too, so the list is emptied before the two
    // requests of the full round are counted.
    asked.clear();
    Q_EMIT form->DBGrid()->buttonClicked(settings, 0, 0);
    QCOMPARE(asked.size(), 2);
    QCOMPARE(asked.at(0).KeyFields, QStringLiteral("TreeNum;PdClass"));
    QCOMPARE(asked.at(0).Caption, QStringLiteral("Справочник."));
    QCOMPARE(asked.at(0).ListType, 1);
    QCOMPARE(asked.at(1).NodeNum, 6113);
    QCOMPARE(asked.at(1).KeyFields, QStringLiteral("Name"));
    // The class from the first answer is handed to the second chooser as its parameter, so the
    // field is picked from the class just chosen.
    QCOMPARE(asked.at(1).ListParam.toList().value(0).toString(), QStringLiteral("TpdCity"));
    // The two answers joined by commas: 1020 and TpdCity from the first, Name from the second.
    // This is the three-part form that ParseLinkSetting accepts.
    QCOMPARE(ds->FieldValue(QStringLiteral("Settings")).toString(), QStringLiteral("1020,TpdCity,Name"));
    ds->SetFieldValue(QStringLiteral("Name"), QStringLiteral("Способы оплаты"));
    form->SaveExecute();
    QCOMPARE(ds->State(), TPDListDataset::dsBrowse);

    // the line went back into the file, and the base book reads it
    std::unique_ptr<TpdNsiInfoList> reread(TpdNsiInfoList::Create(env->session(), nsiList));
    TpdNsiInfo *line = reread->FindNode(QStringLiteral("PAY_KIND"), 1010);
    QVERIFY(line);
    QCOMPARE(line->Name(), QStringLiteral("Способы оплаты"));
    QCOMPARE(line->Settings(), QStringLiteral("1020,TpdCity,Name"));
    // The band caption was not edited and has to survive the rewriting of the line.
    QCOMPARE(line->Info(), QStringLiteral("Оплата"));

    // a refresh reads the file anew
    writeNsiList({QStringLiteral("5\tNEW\tНовый\t\t1020\t")});
    form->Action(QStringLiteral("aRefresh"))->trigger();
    QCOMPARE(form->RowCount(), 1);
    QTest::qWait(30);
    saveScreenshot(form.get(), QStringLiteral("base_nsi_setup"));
}

void TestFormBaseNsi2::bothFormsAreRegistered()
{
    // The name must lead to the very same meta-object, as the pointers are compared and not the
    // class names.
    QCOMPARE(LookupFormClass(QStringLiteral("TFormBaseNSI2")), &TFormBaseNSI2::staticMetaObject);
    QCOMPARE(LookupFormClass(QStringLiteral("TFormBaseNsiInfo")), &TFormBaseNsiInfo::staticMetaObject);
    QVERIFY(FormClassDescriptions().contains(QStringLiteral("TFormBaseNSI2=Базовый справочник")));
    QVERIFY(FormClassDescriptions().contains(QStringLiteral("TFormBaseNsiInfo=Настройка отчетов")));
    QCOMPARE(TFormBase::GetTreeNum(&TFormBaseNSI2::staticMetaObject), 1000);
    QCOMPARE(TFormBase::GetTreeNum(&TFormBaseNsiInfo::staticMetaObject), 6999);
    QCOMPARE(TFormBase::GetModuleName(&TFormBaseNSI2::staticMetaObject), QStringLiteral("form_base_.bpl"));
    QCOMPARE(TFormBase::GetPDClass(&TFormBaseNSI2::staticMetaObject), &TpdFormBaseNsi::staticMetaObject);
    QCOMPARE(TFormBase::GetPDClass(&TFormBaseNsiInfo::staticMetaObject), &TpdNsiInfo::staticMetaObject);
}

// The field chooser of the generic book: among the nodes of one number it opens the one of the
// filter name, and refuses a filter name that no node of the number has.
void TestFormBaseNsi2::fieldChooserOpensTheBookOfTheFilterName()
{
    // Both nodes carry the number 1020, so only the filter name can decide between them.
    node(QStringLiteral("Виды оплат 2"), 1020, QStringLiteral("PAY_KIND"));
    node(QStringLiteral("Причины 2"), 1020, QStringLiteral("REASON"));
    env->reloadTree();
    std::unique_ptr<TPDList> rows(TPDList::CreateWhere(env->session(), QStringLiteral("1=1 order by edit_row_id"),
                                                       &TpdEditRow::staticMetaObject));
    TPDListDataset edited;
    edited.SetPDList(rows.get());
    // Posting does not save here; the test looks only at the field value in the dataset.
    edited.SetSaveOnPost(false);
    edited.Open();
    edited.Edit();
    QStringList shown;
    // Has to be set up before the call below, which does not return until the modal window is
    // closed. The lambda notes the rows shown, moves to "Возврат" and presses OK.
    answerModal([&shown](QWidget *w) {
        auto *form = qobject_cast<TFormBaseNSI2 *>(w);
        QVERIFY(form);
        shown = names(form);
        ListFormFixture::goTo(form, QStringLiteral("Возврат"));
        form->btnOk()->click();
    });
    SelectBaseNsiIntoField(&edited, 1020, QStringLiteral("RefID"), false, QString(), QStringLiteral("REASON"));
    QCOMPARE(shown, QStringList{QStringLiteral("Возврат")});
    const QVariant returnId = plain(QStringLiteral("select base_nsi_id from base_nsi where name = ?"),
                                    {QStringLiteral("Возврат")});
    QCOMPARE(edited.FieldValue(QStringLiteral("RefID")).toLongLong(), returnId.toLongLong());

    // Here no answer is prepared for a window: the call has to fail with a message that names both
    // the number and the filter.
    QCOMPARE(failureText([&] {
                 SelectBaseNsiIntoField(&edited, 1020, QStringLiteral("RefID"), false, QString(),
                                        QStringLiteral("NOPE"));
             }),
             QStringLiteral("Недоступен справочник №1020 Фильтр NOPE"));
    // The refused call leaves the id chosen before in the field.
    QCOMPARE(edited.FieldValue(QStringLiteral("RefID")).toLongLong(), returnId.toLongLong());
}

QTEST_MAIN(TestFormBaseNsi2)
#include "tst_form_base_nsi2.moc"
