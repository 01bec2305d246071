// The second-family document dialog on a real database: Ctrl+S only for an edited head, Ctrl+D
// between the grid and the head, the head's read-only switch, the double click on the lines.
#include "edit_test_domain.h"
#include "forms_testing.h"

#include <forms/lists/form_base_cx_grid_dlg.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/controls/labeled_edits.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_tray.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sd_kinds.h>

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

using namespace zelmar::testing;

// A document of the tests: the head shows one row of "edit_rows", the lines are the others.
class TFormCxTestDocument : public TFormBaseCxGridDlg
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdEditRow")
public:
    // QMetaObject::newInstance can reach a constructor only if it is Q_INVOKABLE, and open()
    // passes nothing but the meta-object to CreateWithParams.
    Q_INVOKABLE explicit TFormCxTestDocument(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormBaseCxGridDlg(owner, keySuffix)
    {
        setWindowTitle(QStringLiteral("Документ"));
        edName = place("edName", QStringLiteral("Наименование"), QStringLiteral("Name"), 20);
        edKod = place("edKod", QStringLiteral("Код"), QStringLiteral("Kod"), 50);
        cxGrid()->addColumn(QStringLiteral("Name"), QStringLiteral("Наименование"), GridColumnKind::Text, 200);
        cxGrid()->addColumn(QStringLiteral("Kod"), QStringLiteral("Код"), GridColumnKind::Text, 80);
        // Captures this rather than a copy of the text, so a filter assigned to lines after
        // construction is still the one returned at the next call.
        WhereHook = [this](TFormBaseDBGrid *) { return lines; };
        ClientArea()->setMinimumSize(560, 380);
    }
    TbrxDBEditLabeled *edName;
    TbrxDBEditLabeled *edKod;
    // Leaves out row 1, which init() loads as the head. Of the three rows made there, two remain
    // as lines.
    QString lines = QStringLiteral("edit_row_id <> 1");

private:
    // Parents the edit to PanelHead(), which then owns it and counts as its ancestor in the Ctrl+D
    // check. The left offset of 130 leaves room for the caption on the left.
    TbrxDBEditLabeled *place(const char *name, const QString &caption, const QString &field, int top)
    {
        auto *edit = new TbrxDBEditLabeled(PanelHead());
        edit->setObjectName(QLatin1String(name));
        edit->setGeometry(130, top, 260, 22);
        edit->EditLabel()->setText(caption);
        edit->SetLabelPosition(TEditLabelLink::lpLeft);
        edit->SetDataSource(DatasetHead());
        edit->SetDataField(field);
        return edit;
    }
};

class TestFormBaseCxGridDlg : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so every test starts from the same three rows. The
    // environment comes first because the rows and the head object are made through its session.
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        MakeEditRows(env->session(), {{QStringLiteral("Первая"), QStringLiteral("usd")},
                                      {QStringLiteral("Строка 1"), QStringLiteral("eur")},
                                      {QStringLiteral("Строка 2"), QStringLiteral("rub")}});
        row.reset(LoadEditRow(env->session(), 1));
        log = std::make_unique<StatementLog>();
        SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
            notices << title + u':' + text;
        });
    }
    // Undoes init() in reverse. The notifier goes first because its lambda writes to notices
    // through this, and the environment goes last because row was loaded through its session.
    void cleanup()
    {
        SetTrayHintNotifier(nullptr);
        notices.clear();
        log.reset();
        row.reset();
        env.reset();
    }

    void ctrlSSavesOnlyAnEditedHead();
    void ctrlDGoesBetweenGridAndHead();
    void headReadOnlyAppliesOnce();
    void doubleClickNeedsALine();

private:
    // The dialog gets params by pointer, so callers declare params before the form and it outlives
    // the form. An empty lines argument keeps the form's default filter.
    std::unique_ptr<TFormCxTestDocument> open(TParamsEdit &params, const QString &lines = QString())
    {
        // The downcast holds because the meta-object passed in is that of TFormCxTestDocument
        // itself.
        std::unique_ptr<TFormCxTestDocument> form(static_cast<TFormCxTestDocument *>(
            TFormBaseCxGridDlg::CreateWithParams(&TFormCxTestDocument::staticMetaObject, &params, QStringLiteral("DEF"))));
        if (!lines.isEmpty())
            form->lines = lines;
        // Comes after the filter is assigned, so that the lines are loaded with it.
        form->LoadDetails();
        form->show();
        form->activateWindow();
        // QVERIFY expands to a plain return, which does not compile in a function returning a
        // value, hence the void lambda. A failure is recorded, but open() itself goes on.
        [&] { QVERIFY(QTest::qWaitForWindowActive(form.get())); }();
        return form;
    }

    std::unique_ptr<FormsTestEnv> env;
    std::unique_ptr<TpdEditRow> row;
    std::unique_ptr<StatementLog> log;
    QStringList notices;
};

void TestFormBaseCxGridDlg::ctrlSSavesOnlyAnEditedHead()
{
    TParamsEdit params(row.get(), TParamsEdit::mdEdit, env->session());
    auto form = open(params);
    QCOMPARE(form->PanelHead()->height(), 123);
    QVERIFY(!form->ToolButtonsPanel()->isVisible());
    QCOMPARE(form->RowCount(), 2);
    saveScreenshot(form.get(), QStringLiteral("cx_document_dialog"));
    // nothing typed: the head is not edited, nothing is saved and nothing said
    log->clear();
    form->edName->setFocus();
    QTest::keyClick(form->edName, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(log->count(QStringLiteral("update")), 0);
    QVERIFY(notices.isEmpty());
    // typed into the head: saved, committed, the head edited again, and the notice
    QTest::keyClicks(form->edName, QStringLiteral(" two"));
    QTest::keyClick(form->edName, Qt::Key_S, Qt::ControlModifier);
    // The log has not been cleared since before the first Ctrl+S, so this total covers both key
    // presses.
    QCOMPARE(log->count(QStringLiteral("update")), 1);
    QCOMPARE(notices, QStringList{QStringLiteral("Сохранение документа:Документ сохранен")});
    // Checks the object handed to the dialog; the stored row is checked separately at the end
    // through a second load.
    QCOMPARE(row->Name(), QStringLiteral("Первая two"));
    QVERIFY(form->isVisible());
    QCOMPARE(form->DatasetHead()->State(), TPDListDataset::dsEdit);
    // saved once: the same keys again find nothing to save
    QTest::keyClick(form->edName, Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(log->count(QStringLiteral("update")), 1);
    std::unique_ptr<TpdEditRow> stored(LoadEditRow(env->session(), 1));
    QCOMPARE(stored->Name(), QStringLiteral("Первая two"));
}

void TestFormBaseCxGridDlg::ctrlDGoesBetweenGridAndHead()
{
    TParamsEdit params(row.get(), TParamsEdit::mdEdit, env->session());
    auto form = open(params);
    form->cxGrid()->view()->setFocus();
    QVERIFY(form->cxGrid()->view()->hasFocus());
    // Keys go to whichever widget has focus. focusWidget() is null while no window of the
    // application is active, which is why open() waits for activation.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(form->PanelHead()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::ControlModifier);
    QVERIFY(form->cxGrid()->view()->hasFocus());
}

void TestFormBaseCxGridDlg::headReadOnlyAppliesOnce()
{
    TParamsEdit params(row.get(), TParamsEdit::mdEdit, env->session());
    auto form = open(params);
    QVERIFY(!form->HeadReadOnly());
    // the current value again touches no control: one made read-only meanwhile stays so
    form->edKod->SetReadOnly(true);
    form->SetHeadReadOnly(false);
    QVERIFY(form->edKod->ReadOnly());
    QVERIFY(!form->edName->ReadOnly());
    form->SetHeadReadOnly(true);
    QVERIFY(form->HeadReadOnly());
    QVERIFY(form->edName->ReadOnly());
    // A real change from true to false reaches both edits, so it also clears the flag set on edKod
    // by hand.
    form->SetHeadReadOnly(false);
    QVERIFY(!form->edName->ReadOnly());
    QVERIFY(!form->edKod->ReadOnly());
}

void TestFormBaseCxGridDlg::doubleClickNeedsALine()
{
    // "0=1" matches no row, so the grid is empty and the handler must not run; the other filter
    // leaves two lines and expects one call.
    const struct
    {
        const char *lines;
        int views;
    } cases[] = {{"0=1", 0}, {"edit_row_id <> 1", 1}};
    for (const auto &c : cases) {
        TParamsEdit params(row.get(), TParamsEdit::mdEdit, env->session());
        auto form = open(params, QLatin1String(c.lines));
        int views = 0;
        form->SetActionHandler(QStringLiteral("aForm"), [&views] { ++views; });
        // Enabled explicitly, so a count of 0 cannot come from a disabled action.
        form->Action(QStringLiteral("aForm"))->setEnabled(true);
        form->TableView1DblClick();
        QCOMPARE(views, c.views);
    }
}

// Supplies main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT classes are defined in a .cpp.
QTEST_MAIN(TestFormBaseCxGridDlg)
#include "tst_form_base_cx_grid_dlg.moc"
