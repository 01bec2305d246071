// The airline-side windows on Firebird, driven through their widgets on the offscreen platform,
// with a screenshot of each: the agreements and their dialog, the report schedule and its fill
// window, the invoice dialogs, the certificate dialog and the printed certificate.
#include <avia/agreements/tests/agreements_fixture.h>

#include <avia/windows/avia_windows.h>
#include <avia/windows/scs_avia_buch_spr_forms.h>
#include <avia/windows/scs_avia_contract_forms.h>
#include <avia/windows/scs_avia_diagram_forms.h>
#include <avia/windows/scs_avia_invoice_forms.h>

#include <avia/agreements/scs_avia_pd_buch_spr_doc.h>
#include <avia/agreements/scs_avia_pd_buch_spr_line.h>
#include <avia/agreements/scs_avia_pd_contract_doc.h>
#include <avia/agreements/scs_avia_pd_diagram_report.h>
#include <avia/agreements/scs_avia_pd_invoice_doc.h>

#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_preview.h>
#include <reports/report_registry.h>
#include <reports/windows/reports_windows.h>

#include <flow/flow_pd_process_in.h>
#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_header.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/grid_view.h>
#include <forms/controls/labeled_edits.h>
#include <forms/base/module_loader.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>
#include <forms/base/window_host.h>

#include <core/base/fw_messages.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/sql/sd_query.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace zelmar::testing;

namespace {

// The id has to match the row that SetUp inserts with a literal 9303; AgentA and AgentB stand for
// 9301 and 9302 in the SQL literals below.
constexpr qint64 AgentC = 9303;

// Both texts are compared whole against the recorded messages, so the leading line break counts as
// part of the warning.
const QString NegativeWarning = QStringLiteral("\r\nЗначение данного поля не должно быть отрицательным.");
const QString MissingOrgBook = QStringLiteral("Не могу найти справочник организаций - 6001");

// A labelled edit can be a compound widget whose inner line edit takes the keyboard focus, so a
// focused descendant counts as well as the widget itself.
bool holdsFocus(QWidget *edit)
{
    QWidget *focus = QApplication::focusWidget();
    return focus && (focus == edit || edit->isAncestorOf(focus));
}

// Reads the text the user sees rather than the bound value. The edit may be a line edit itself or
// only contain one; with neither, the result is an empty string, which a comparison can't tell
// from an empty field.
QString shown(QWidget *edit)
{
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        return line->text();
    auto *inner = edit->findChild<QLineEdit *>();
    return inner ? inner->text() : QString();
}

// Each test gets a fresh fixture with its own database data, main window and temporary layout
// folder. The three global handlers for messages, book choices and yes/no questions are replaced
// by recorders, so nothing modal blocks a test and every recorded text can be compared exactly.
// Forms opened through openDialog and openList are owned here together with the parameter objects
// they were created over.
class ScsAviaWindowsTest : public AgreementTest
{
protected:
    void SetUp() override
    {
        AgreementTest::SetUp();
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/forms/texts/"));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/reports/windows/texts/"));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/avia/windows/texts/"));
        RegisterReportsWindows();
        RegisterAviaWindows();
        RegisterAviaWindowsModule();
        // An organisation without any agreement. It gives the fill window's condition something to
        // leave out: the query in that test must return AgentB and not this row.
        exec(QStringLiteral("insert into org (org_id, name) values (9303, 'БЕЗ СОГЛАШЕНИЯ')"));
        session->Commit();
        // The work date becomes 5 February 2010, which a new agreement is expected to take as its
        // own date.
        SetDateWork(session, day(5, 2));
        // The folder settings are global and handed out by reference, so the old values are kept
        // and put back in TearDown. Pointing both at an empty temporary folder keeps layouts saved
        // by earlier runs from changing column widths or the printed form.
        oldForms = FormFolder();
        oldReports = ReportsFolder();
        FormFolder() = folder.path();
        ReportsFolder() = folder.path();
        window = std::make_unique<QMainWindow>();
        area = new QMdiArea(window.get());
        window->setCentralWidget(area);
        window->resize(1100, 650);
        // Forms that open inside the application need a host, so the window and its MDI area are
        // registered even in tests that never show the window.
        SetWindowHost(window.get(), area);
        // This handler and the two below capture the fixture, so they must be taken out again
        // before it is destroyed.
        oldMessage = SetShowMessageHandler([this](const QString &text) { messages << text; });
        // An invalid nsiAnswer plays a cancelled choice: the request is still recorded, false is
        // returned and the value stays untouched. A valid answer is given to each later request
        // until the test changes it.
        oldNsi = SetSelectFromNsiHandler([this](const TNsiChoice &choice, QVariant &value) {
            choices << choice;
            if (!nsiAnswer.isValid())
                return false;
            value = nsiAnswer;
            return true;
        });
        // The reply is whatever the test last put in answer, which starts as false, so an
        // unexpected question is declined and still leaves its text in questions.
        oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            questions << text;
            return answer;
        });
    }

    // Undoes SetUp roughly backwards. The forms go first, while the handlers, the window and the
    // session they may use still exist, and the base class goes last.
    void TearDown() override
    {
        dialogs.clear();
        lists.clear();
        // Only after the dialogs, because each of them was created over one of these objects.
        params.clear();
        SetAskYesNoHandler(oldAsk);
        SetSelectFromNsiHandler(oldNsi);
        SetShowMessageHandler(oldMessage);
        // The host is cleared before the window is deleted, so no global pointer to a destroyed
        // window remains.
        SetWindowHost(nullptr, nullptr);
        window.reset();
        FormFolder() = oldForms;
        ReportsFolder() = oldReports;
        AgreementTest::TearDown();
    }

    // The organisations book in the navigation tree.
    void addOrgBook()
    {
        // 6001 is the node number under which the windows look the book up; the tests expect the
        // same number back in TNsiChoice::NodeNum.
        TpdTree *n = addNode(rootId(), QStringLiteral("Контрагенты"), 0, 6001);
        n->SetForm(QStringLiteral("TFormOrg"));
        n->Save();
        session->Commit();
        delete n;
        // The node was added to the database only, so the tree is read again for it to be found.
        // One test relies on this to see the same button fail before the call and work after it.
        LoadTreeRoot(session);
    }

    // The dialog of the class over the document, loaded and shown as the dialog execution does.
    template <class Form>
    Form *openDialog(TPDObject *doc, int mode)
    {
        // The vector holds pointers, so the parameter object stays at its address when further
        // dialogs make the vector grow; the form can keep using it until TearDown.
        auto &p = params.emplace_back(std::make_unique<TParamsEdit>(doc, mode, session));
        auto *form = qobject_cast<Form *>(TFormBaseDB::CreateWithParams(&Form::staticMetaObject, p.get(), QStringLiteral("DEF")));
        EXPECT_TRUE(form);
        dialogs.emplace_back(form);
        form->LoadDetails();
        form->AfterLoadDetails();
        // Filling the controls must not count as a user's edit of a stored document. In insert
        // mode the flag is left as loading set it.
        if (mode == TParamsEdit::mdEdit || mode == TParamsEdit::mdView)
            form->WorkingCopy()->SetModified(false);
        form->show();
        form->activateWindow();
        // Qt reports a focus widget only for an active window, so the focus and key tests would be
        // unreliable without this wait.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form));
        // Messages shown while opening are dropped, which lets a test compare the whole list with
        // just what its own action caused. Questions and choices are not cleared here.
        messages.clear();
        return form;
    }

    // A list form shown on its own, loaded with the list kind and parameter.
    template <class Form>
    Form *openList(int listType = TFormBaseDBGrid::KeepListType, const QVariant &listParam = QVariant())
    {
        // With the default arguments the form is asked to keep its own list type and gets a null
        // parameter.
        auto grid = std::make_unique<TParamsDBGrid>();
        grid->KeyField = QStringLiteral("ID");
        grid->ListType = listType;
        grid->ListParam = listParam;
        auto *form = static_cast<Form *>(TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, grid.get(), QString()));
        lists.emplace_back(form);
        // Moving the unique_ptr does not move the object it owns, so the pointer given to the form
        // above stays valid.
        gridParams.push_back(std::move(grid));
        form->resize(1100, 500);
        form->show();
        QApplication::processEvents();
        messages.clear();
        return form;
    }

    // Takes the values from the dataset, not from the painted cells, so number formats of the grid
    // do not show: 800 comes back as "800". The result is sorted, so tests do not depend on the
    // list's row order.
    static QStringList column(TFormBaseDBGrid *form, const QString &field)
    {
        QStringList out;
        TPDListDataset *ds = form->Dataset();
        const int f = ds->FieldIndex(field);
        for (int row = 0; row < ds->RecordCount(); ++row)
            out << ds->Value(row, f).toString();
        out.sort();
        return out;
    }

    // Pending layout and paint events are run first, so the picture shows the state the test has
    // just reached.
    void shot(QWidget *form, const QString &name)
    {
        QApplication::processEvents();
        saveScreenshot(form, name);
    }

    // Saves a certificate but does not commit it; callers commit before they open a form on it. A
    // null report leaves the certificate without one.
    TpdScsAviaBuchSprDoc *addCertificate(qint64 orgId, TObjectID report, TDateTime dat)
    {
        // The process is created by the first certificate of a test and shared by the later ones,
        // which are numbered 1, 2 and so on.
        if (!certificates)
            certificates = addProcess(QStringLiteral("BS"), QStringLiteral("Бухгалтерские справки"));
        auto *doc = new TpdScsAviaBuchSprDoc(session);
        doc->SetFlowProcessInID(certificates->GetID());
        doc->SetStatus(1);
        doc->SetNum(++certificateNum);
        doc->SetDat(dat);
        doc->SetOrgId(id(orgId));
        if (!report.isNull())
            doc->SetScsReportId(report);
        doc->Save();
        return doc;
    }

    // An invoice in work, in euros, of 800 by the report with 80 of commission; not yet saved.
    TpdScsAviaInvoiceDoc *newInvoice(TpdProcessIn *process, qint64 orgId, TObjectID report)
    {
        auto *doc = new TpdScsAviaInvoiceDoc(session);
        doc->SetFlowProcessInID(process->GetID());
        doc->SetStatus(1);
        doc->SetNum(3);
        doc->SetDat(day(3, 2));
        doc->SetOrgId(id(orgId));
        doc->SetScsReportToAirlineId(report);
        doc->SetCurrencyId(id(EurId));
        // The sum to transfer follows from these two: 800 - 80 = 720, the figure the invoice
        // dialog is expected to show.
        doc->SetPsumReport(800);
        doc->SetPsumKomis(80);
        return doc;
    }

    // The document must be saved already, since the line refers to it by id. Each line belongs to
    // AgentB, whatever organisation the certificate itself is for, which lets a test tell the
    // line's carrier from the certificate's agent.
    void addLine(TpdScsAviaBuchSprDoc *doc, qint64 currency, double tarif, double komis)
    {
        TpdScsAviaBuchSprLine line(session);
        line.SetDocId(doc->GetID());
        line.SetOrgId(id(AgentB));
        line.SetCurrencyId(id(currency));
        line.SetPsumTarif(tarif);
        line.SetPsumKomis(komis);
        line.Save();
    }

    // Deleter for the dialogs and lists. Events left by the deletion are run at once, so that they
    // do not reach into the next form a loop opens.
    struct Closer
    {
        // freed without closing: a modified dialog would ask whether to save
        void operator()(QWidget *w) const
        {
            delete w;
            QApplication::processEvents();
        }
    };
    TpdProcessIn *certificates = nullptr;
    int certificateNum = 0;
    // Members are destroyed in reverse order of declaration, so both parameter vectors must stay
    // above dialogs and lists: the forms then go before the objects they were created over, even
    // where TearDown has not cleared a vector.
    std::vector<std::unique_ptr<TParamsEdit>> params;
    std::vector<std::unique_ptr<TParamsDBGrid>> gridParams;
    std::vector<std::unique_ptr<QWidget, Closer>> dialogs;
    std::vector<std::unique_ptr<QWidget, Closer>> lists;
    std::unique_ptr<QMainWindow> window;
    // Owned by the main window as its central widget, so it is not deleted separately.
    QMdiArea *area = nullptr;
    // The directory is removed together with the fixture, along with any layouts written into it.
    QTemporaryDir folder;
    QString oldForms, oldReports;
    QStringList messages;
    QStringList questions;
    bool answer = false;
    QList<TNsiChoice> choices;
    QVariant nsiAnswer;
    TShowMessageHandler oldMessage;
    TSelectFromNsiHandler oldNsi;
    TAskYesNoHandler oldAsk;
};

} // namespace

// Goes by class name, as the registries do, so it catches both a window left out of the
// registration and a node number that differs from its class info.
TEST_F(ScsAviaWindowsTest, WindowsAreRegisteredWithTheirNodesAndModule)
{
    const struct
    {
        const char *name;
        int node;
    } forms[] = {{"TFormScsAviaContract", 13051}, {"TFormScsAviaDiagramReport", 13052},
                 {"TFormScsAviaInvoiceReport", 13053}, {"TFormScsAviaBuchSpr", 13054},
                 {"TFormScsAviaBuchSprReport", 13056}};
    for (const auto &f : forms) {
        const TFormClass cls = LookupFormClass(QLatin1String(f.name));
        // Stops the test here, because the two checks below need a class to read the class info
        // from.
        ASSERT_TRUE(cls) << f.name;
        EXPECT_EQ(TFormBase::GetTreeNum(cls), f.node) << f.name;
        EXPECT_EQ(TFormBase::GetModuleName(cls), QStringLiteral("scs_avia_.bpl")) << f.name;
    }
    // The dialogs are opened for a document and not from the tree, so they are looked up in the
    // dialog registry and have no node number to compare.
    for (const char *dialog : {"TFormScsAviaContractDlg", "TFormScsAviaInvoiceDlg", "TFormScsAviaInvoiceDlgPretenzie",
                               "TFormScsAviaBuchSprDlg"})
        EXPECT_TRUE(FindFlowDlgForm(QLatin1String(dialog), true)) << dialog;
    EXPECT_TRUE(LookupReportClass(QStringLiteral("TFormScsAviaBuchSprReport")));
    EXPECT_TRUE(IsModuleRegistered(QStringLiteral("scs_avia_.bpl")));
    // a second registration registers nothing twice
    RegisterAviaWindows();
}

// Opens the dialog on an unsaved document and never presses a button, so whatever is found in the
// table was stored by the opening itself.
TEST_F(ScsAviaWindowsTest, ANewAgreementIsStoredOnOpenWithTheNextNumberAndTheWorkDate)
{
    addOrgBook();
    const int before = count(QStringLiteral("select count(*) from scs_contract_doc"));
    std::unique_ptr<TpdScsAviaContractDoc> doc(new TpdScsAviaContractDoc(session));
    doc->SetFlowProcessInID(agreementProcess->GetID());
    doc->SetStatus(1);
    auto *form = openDialog<TFormScsAviaContractDlg>(doc.get(), TParamsEdit::mdInsert);
    // The dialog edits its own working copy. The id and number are therefore read from the copy,
    // not from the document passed in.
    TpdScsAviaContractDoc *copy = form->Agreement();
    ASSERT_FALSE(copy->GetID().isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from scs_contract_doc")), before + 1);
    // Compares the stored number with the one in the dialog, which would differ if the number were
    // given to the copy only after the row was written.
    EXPECT_EQ(value(QStringLiteral("select num from scs_contract_doc where scs_contract_doc_id = ")
                    + QString::number(copy->GetID().toInt()))
                  .toDouble(),
              copy->Num());
    EXPECT_GT(copy->Num(), 0);
    EXPECT_EQ(copy->Dat(), day(5, 2));
    EXPECT_EQ(shown(form->edDat), QStringLiteral("05.02.2010"));
    EXPECT_EQ(shown(form->edNum), copy->NumText());

    // the organisations book chooses the agent
    nsiAnswer = QVariant::fromValue(id(AgentA));
    // Stands for a press of the button inside the edit. The recorder then answers with AgentA's
    // id, and the edit must turn that id into the organisation's name.
    form->edOrg->OnButtonClick(form->edOrg);
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices.first().NodeNum, 6001);
    EXPECT_EQ(copy->OrgId(), id(AgentA));
    EXPECT_EQ(shown(form->edOrg), QStringLiteral("АГЕНТ ПЕРВЫЙ"));
    EXPECT_EQ(form->edTypeReport->Items(), (QStringList {QStringLiteral("месячный"), QStringLiteral("декадный")}));
    shot(form, QStringLiteral("scs_avia_contract_dlg"));
}

// Types each value into a fresh dialog and leaves the field, since the checks run on exit. The "1"
// case is the control: the same field with a valid value must stay silent.
TEST_F(ScsAviaWindowsTest, NegativePenaltyValuesAndAnInvertedTermWarnAndKeepTheFocus)
{
    // The term starts on 1 January 2010, so an end typed as 01.12.2009 lies before it and makes
    // the period inverted.
    TpdScsAviaContractDoc *stored = addAgreement(AgentA, 3, day(1, 1), day(31, 12));
    session->Commit();
    const struct
    {
        const char *field;
        const char *typed;
        QString warning;
        bool warns;
    } cases[] = {
        {"edtProc", "-1", NegativeWarning, true},
        {"edtProcMax", "-5", NegativeWarning, true},
        {"edtMaxDays", "-2", NegativeWarning, true},
        {"edtProc", "1", QString(), false},
        {"edDatEnd", "01.12.2009", QStringLiteral("\r\nПериод задан не правильно."), true},
    };
    for (const auto &c : cases) {
        // One stored agreement serves all the cases: nothing is saved, and each dialog starts
        // again from a new working copy.
        auto *form = openDialog<TFormScsAviaContractDlg>(stored, TParamsEdit::mdEdit);
        auto *edit = form->findChild<QWidget *>(QLatin1String(c.field));
        ASSERT_TRUE(edit) << c.field;
        edit->setFocus();
        QApplication::processEvents();
        QLineEdit *line = qobject_cast<QLineEdit *>(edit) ? static_cast<QLineEdit *>(edit) : edit->findChild<QLineEdit *>();
        ASSERT_TRUE(line) << c.field;
        // Selecting the old text first makes the typed characters replace it instead of being
        // added to it.
        line->selectAll();
        QTest::keyClicks(line, QLatin1String(c.typed));
        // Moving the focus to the number is what triggers the exit check of the edited field.
        form->edNum->setFocus();
        QApplication::processEvents();
        if (c.warns) {
            // The list must hold exactly one entry, so a warning repeated while the focus is sent
            // back would fail too.
            EXPECT_EQ(messages, QStringList {c.warning}) << c.field << " " << c.typed;
            // the focus goes back: to the field, or to the term group's first date
            QWidget *back = QLatin1String(c.field) == QLatin1String("edDatEnd") ? form->edDatBeg : edit;
            EXPECT_TRUE(holdsFocus(back)) << c.field;
            shot(form, QStringLiteral("scs_avia_contract_dlg_warning_") + QLatin1String(c.field));
        } else {
            EXPECT_TRUE(messages.isEmpty()) << c.field << " " << messages.join(QLatin1Char('|')).toStdString();
        }
        // Removes the dialog without closing it, so its modified copy raises no question and the
        // next case finds no other dialog open.
        dialogs.clear();
    }
}

TEST_F(ScsAviaWindowsTest, TheAgreementListOfAnOrganisation)
{
    addAgreement(AgentA, 1, day(1, 1), day(31, 12));
    addAgreement(AgentB, 2, day(1, 1), day(31, 12));
    session->Commit();
    // List type 1 takes the organisation as its parameter, so only the agreement of AgentA may
    // remain.
    auto *byOrg = openList<TFormScsAviaContract>(1, QVariant::fromValue(id(AgentA)));
    EXPECT_EQ(column(byOrg, QStringLiteral("Org.Name")), QStringList {QStringLiteral("АГЕНТ ПЕРВЫЙ")});
    // The same list type with a null parameter does not filter. The expected names are in sorted
    // order, not in order of insertion.
    auto *all = openList<TFormScsAviaContract>(1, QVariant());
    EXPECT_EQ(column(all, QStringLiteral("Org.Name")),
              (QStringList {QStringLiteral("АГЕНТ ВТОРОЙ"), QStringLiteral("АГЕНТ ПЕРВЫЙ")}));
    EXPECT_EQ(all->DBGrid()->band(0).caption, QStringLiteral("Договор"));
    shot(all, QStringLiteral("scs_avia_contract_list"));
}

// The invoice is built to agree with its report and agreement in every value the check compares;
// then one value is changed to get a mismatch.
TEST_F(ScsAviaWindowsTest, TheInvoiceCheckOfACorrectDebitSaysSoAndNoKeepsTheDialog)
{
    TpdProcessIn *invoices = addProcess(QStringLiteral("1"), QStringLiteral("Инвойсы агентам"), true);
    // The penalty of 0.1 a day, the limit of 10 and the payment day 10 are repeated in the invoice
    // as 0.1, 10 and 10 February, so the check has nothing to list.
    TpdScsAviaContractDoc *agreement = addAgreement(AgentA, 7, day(1, 1), day(31, 12), 0, EurId);
    agreement->SetFine(0.1);
    agreement->SetFineMax(10);
    agreement->SetOplDay(10);
    ASSERT_TRUE(agreement->CloseDoc());
    const TObjectID report = addReport(AgentA, agreement->ContractId(), 12, day(1, 1), day(31, 1), day(3, 2));
    // The invoice's figures are the difference of these two entries: 1000 - 200 = 800 for the sum
    // and 100 - 20 = 80 for the commission.
    addSale(report, EurId, 1, 1000, 100, day(5, 1));
    addSale(report, EurId, 2, 200, 20, day(6, 1));
    std::unique_ptr<TpdScsAviaInvoiceDoc> doc(newInvoice(invoices, AgentA, report));
    doc->SetFine(0.1);
    doc->SetFineMax(10);
    doc->SetFineDat(day(10, 2));
    doc->Save();
    session->Commit();

    auto *form = openDialog<TFormScsAviaInvoiceDlg>(doc.get(), TParamsEdit::mdEdit);
    EXPECT_TRUE(form->btnCheck->isVisible());
    EXPECT_TRUE(form->btnCheck->isEnabled());
    // The check asks whether to go on saving even when all values are right. Answering no must
    // leave the dialog open with its result still 0.
    answer = false;
    QTest::mouseClick(form->btnCheck, Qt::LeftButton);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_EQ(questions.first(),
              QStringLiteral("\r\nЗначения введены без ошибок.\r\nПродолжить сохранение?"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->result(), 0);
    // 800 by the report less 80 of commission.
    EXPECT_EQ(shown(form->edPSum), QStringLiteral("720.00"));
    shot(form, QStringLiteral("scs_avia_invoice_dlg"));

    // a typed penalty that differs from the agreement is listed
    form->edFine->setFocus();
    QLineEdit *fine = qobject_cast<QLineEdit *>(form->edFine) ? static_cast<QLineEdit *>(static_cast<QWidget *>(form->edFine))
                                                              : form->edFine->findChild<QLineEdit *>();
    ASSERT_TRUE(fine);
    fine->selectAll();
    // The penalty is only typed, not saved, so the check has to work on the dialog's current
    // values and not on the stored invoice.
    QTest::keyClicks(fine, QStringLiteral("0.2"));
    QTest::mouseClick(form->btnCheck, Qt::LeftButton);
    ASSERT_EQ(questions.size(), 2);
    // Only the start of the list is compared: it names the agreement's 0.1 as the expected value,
    // and further mismatches may follow it.
    EXPECT_TRUE(questions.last().startsWith(QStringLiteral("\r\nСписок несоответсвия:\r\n% пени в день должен быть 0.1")))
        << questions.last().toStdString();

    // The derived dialog over the same document, opened for viewing while the first dialog is
    // still there.
    auto *claim = openDialog<TFormScsAviaInvoiceDlgPretenzie>(doc.get(), TParamsEdit::mdView);
    // The expected heading is 20 characters long; whatever the title adds after it is ignored.
    EXPECT_EQ(claim->windowTitle().left(20), QStringLiteral("Претензии по продаже"));
    EXPECT_FALSE(claim->btnCheck->isVisible());
    shot(claim, QStringLiteral("scs_avia_invoice_dlg_pretenzie"));
}

TEST_F(ScsAviaWindowsTest, TheSubDivisionShowsOnlyForTheOwnOrganisation)
{
    std::unique_ptr<TpdOrg> own(new TpdOrg(session));
    own->Load(id(AgentB));
    // Makes AgentB the own organisation, so a certificate for AgentB shows the subdivision and one
    // for AgentA hides it.
    SetCurrentOrg(session, own.get());
    const struct
    {
        qint64 org;
        bool visible;
    } cases[] = {{AgentB, true}, {AgentA, false}};
    for (const auto &c : cases) {
        TpdScsAviaBuchSprDoc *doc = addCertificate(c.org, TObjectID(), day(5, 2));
        session->Commit();
        auto *form = openDialog<TFormScsAviaBuchSprDlg>(doc, TParamsEdit::mdEdit);
        EXPECT_EQ(form->OwnOrgId(), id(AgentB));
        EXPECT_EQ(form->edPdr->isVisible(), c.visible) << c.org;
        // The label is a widget of its own, so hiding the edit alone could leave its caption
        // standing on the form.
        EXPECT_EQ(form->edPdr->EditLabel()->isVisible(), c.visible) << c.org;
        EXPECT_FALSE(form->edpProcess->isVisible());
        shot(form, QStringLiteral("scs_avia_buch_spr_dlg_") + QString::number(c.org));
        dialogs.clear();
    }
}

// The report covers 1 to 31 January, and the certificate's date is compared with that last day. A
// later date (5 February) and an earlier one (20 January) each bring their own question; yes moves
// the date to 31 January and no leaves it. An equal date asks nothing.
TEST_F(ScsAviaWindowsTest, TheCertificatesDateAgainstTheReportsEnd)
{
    TpdScsAviaContractDoc *agreement = addAgreement(AgentA, 7, day(1, 1), day(31, 12));
    ASSERT_TRUE(agreement->CloseDoc());
    const TObjectID report = addReport(AgentA, agreement->ContractId(), 12, day(1, 1), day(31, 1), day(3, 2));
    const struct
    {
        TDateTime dat;
        bool yes;
        QString question;
        TDateTime after;
    } cases[] = {
        {day(5, 2), true, QStringLiteral("Дата справки больше даты отчета о продаже.\r\nИзменить дату отправки?"),
         day(31, 1)},
        {day(5, 2), false, QStringLiteral("Дата справки больше даты отчета о продаже.\r\nИзменить дату отправки?"),
         day(5, 2)},
        {day(20, 1), true, QStringLiteral("Дата справки меньше даты отчета о продаже.\r\nИзменить дату отправки?"),
         day(31, 1)},
        {day(31, 1), true, QString(), day(31, 1)},
    };
    for (const auto &c : cases) {
        TpdScsAviaBuchSprDoc *doc = addCertificate(AgentA, report, c.dat);
        session->Commit();
        auto *form = openDialog<TFormScsAviaBuchSprDlg>(doc, TParamsEdit::mdEdit);
        EXPECT_EQ(shown(form->edReport), QStringLiteral("№12 с 01.01.2010 по 31.01.2010"));
        // Drops whatever may have been asked while opening, so only the exit handler's question is
        // compared.
        questions.clear();
        answer = c.yes;
        // Calls the handler directly, so the result does not depend on how the focus moves between
        // the edits.
        form->edReportExit();
        EXPECT_EQ(questions, c.question.isEmpty() ? QStringList() : QStringList {c.question});
        EXPECT_EQ(form->Certificate()->Dat(), c.after);
        // The edit must follow the document: a date changed only in the working copy would leave
        // the old one on the screen.
        EXPECT_EQ(shown(form->edDat), c.after.toDate().toString(QStringLiteral("dd.MM.yyyy")));
        dialogs.clear();
    }
}

// Picks two agents one after the other and checks the condition passed to the book each time, then
// runs the second condition as SQL and fills the schedule for the chosen agents.
TEST_F(ScsAviaWindowsTest, TheFillWindowOffersOnlyOrganisationsWithAgreementsNotYetChosen)
{
    addOrgBook();
    addAgreement(AgentA, 1, day(1, 1), day(31, 12));
    addAgreement(AgentB, 2, day(1, 1), day(31, 12));
    session->Commit();
    // Lives on the stack and not in dialogs, so it is gone before TearDown starts.
    TFormScsAviaDiagramReportAdd add;
    add.SetSession(session);
    add.show();
    QApplication::processEvents();
    nsiAnswer = QVariant::fromValue(id(AgentA));
    add.pmInsert->trigger();
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices.last().NodeNum, 6001);
    // Nothing is chosen yet, so there is no "not in" part; an empty list there would not be valid
    // SQL.
    EXPECT_EQ(choices.last().Condition, QStringLiteral("org_id in (select org_id from scs_contract_doc)"));
    nsiAnswer = QVariant::fromValue(id(AgentB));
    add.pmInsert->trigger();
    ASSERT_EQ(choices.size(), 2);
    const QString condition = choices.last().Condition;
    // 9301 is AgentA, chosen by the first insert and therefore excluded from the second.
    EXPECT_EQ(condition, QStringLiteral("org_id not in (9301) and org_id in (select org_id from scs_contract_doc)"));
    // on the database the condition leaves the agent with an agreement not chosen yet
    std::unique_ptr<TSDQuery> q(session->NewQuery());
    q->SetSQL(QStringLiteral("select org_id from org where ") + condition + QStringLiteral(" order by org_id"));
    q->Open();
    QList<qint64> offered;
    for (; !q->Eof(); q->Next())
        offered << q->FieldValue(0).toLongLong();
    q->Close();
    // AgentA drops out as already chosen and 9303 because it has no agreement, which shows that
    // both halves of the condition work.
    EXPECT_EQ(offered, QList<qint64> {AgentB});
    ASSERT_EQ(add.FrameOrgFilter1->topLevelItemCount(), 2);
    EXPECT_EQ(add.FrameOrgFilter1->topLevelItem(1)->text(0), QStringLiteral("АГЕНТ ВТОРОЙ"));

    add.edtFrom->setDate(QDate(2010, 1, 1));
    add.edtTill->setDate(QDate(2010, 2, 28));
    shot(&add, QStringLiteral("scs_avia_diagram_report_add"));
    QTest::mouseClick(add.btnFill, Qt::LeftButton);
    EXPECT_EQ(add.result(), int(QDialog::Accepted));
    // Two agents with monthly periods over January and February give 2 x 2 = 4 rows.
    EXPECT_EQ(add.Added, 4);
    EXPECT_EQ(count(QStringLiteral("select count(*) from scs_diagram_report")), 4);
}

// The navigation tree has no organisations node until addOrgBook is called, so the two places that
// open the book are tried first without it and the grid button then once more with it.
TEST_F(ScsAviaWindowsTest, AMissingOrganisationsBookShowsItsMessage)
{
    addAgreement(AgentA, 1, day(1, 1), day(31, 12));
    // The empty organisation list does not restrict the fill: the one agreement gives one row for
    // January.
    ASSERT_EQ(FillDiagramReport(session, QDate(2010, 1, 1), QDate(2010, 1, 31), {}), 1);
    session->Commit();
    auto *schedule = openList<TFormScsAviaDiagramReport>();
    ASSERT_EQ(schedule->Dataset()->RecordCount(), 1);
    const int agent = schedule->DBGrid()->columnByField(QStringLiteral("Org.Name"));
    // Emits the grid's own signal, as a click on the cell's button would, without having to work
    // out where the button is painted.
    Q_EMIT schedule->DBGrid()->buttonClicked(agent, 0, 0);
    EXPECT_EQ(messages, QStringList {MissingOrgBook});
    // The missing node is noticed before any choice is requested.
    EXPECT_TRUE(choices.isEmpty());

    TFormScsAviaDiagramReportAdd add;
    add.SetSession(session);
    messages.clear();
    add.pmInsert->trigger();
    EXPECT_EQ(messages, QStringList {MissingOrgBook});

    // with the book the row's agent is chosen from it on its id and name
    addOrgBook();
    messages.clear();
    // A list and not a single id, because this request names two key fields, "ID;name"; the values
    // must stand in that order.
    nsiAnswer = QVariantList {QVariant::fromValue(id(AgentB)), QStringLiteral("АГЕНТ ВТОРОЙ")};
    Q_EMIT schedule->DBGrid()->buttonClicked(agent, 0, 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(choices.size(), 1);
    EXPECT_EQ(choices.first().KeyFields, QStringLiteral("ID;name"));
    EXPECT_EQ(schedule->Dataset()->FieldValue(QStringLiteral("Org.Name")).toString(), QStringLiteral("АГЕНТ ВТОРОЙ"));
    shot(schedule, QStringLiteral("scs_avia_diagram_report"));
}

// Prints a certificate with one line in euros and one in dollars and searches the text dump of the
// prepared report, so the check does not depend on positions or fonts.
TEST_F(ScsAviaWindowsTest, ThePrintedCertificateHoldsTheAgentTheReportAndBothLines)
{
    TpdScsAviaContractDoc *agreement = addAgreement(AgentA, 7, day(1, 1), day(31, 12));
    ASSERT_TRUE(agreement->CloseDoc());
    const TObjectID report = addReport(AgentA, agreement->ContractId(), 12, day(1, 1), day(31, 1), day(3, 2));
    TpdScsAviaBuchSprDoc *doc = addCertificate(AgentA, report, day(31, 1));
    addLine(doc, EurId, 100, 10);
    addLine(doc, UsdId, 50, 5);
    session->Commit();
    window->show();
    TFormBaseReport *form = TFormBaseReport::ShowReport(&TFormScsAviaBuchSprReport::staticMetaObject,
                                                        QVariant::fromValue(doc->GetID()), false, nullptr,
                                                        QStringLiteral("TFormScsAviaBuchSprReport.frf"), 1, QVariant(),
                                                        QString(), QString(), QString(), QString());
    ASSERT_TRUE(form);
    const QString dump = form->Preview()->report().dump();
    // The quotation marks around the currency codes belong to the searched text, so a code inside
    // a longer string does not match.
    for (const QString &part : {QStringLiteral("АГЕНТ ПЕРВЫЙ"), QStringLiteral("№12 с 01.01.2010 по 31.01.2010"),
                                QStringLiteral("\"EUR\""), QStringLiteral("\"USD\""), QStringLiteral("100.00"),
                                QStringLiteral("50.00")})
        EXPECT_TRUE(dump.contains(part)) << part.toStdString() << "\n" << dump.toStdString();
    shot(form, QStringLiteral("scs_avia_buch_spr_report"));
    form->close();
}

// Fills in the data that the windows reach through other tables and checks it in three places: the
// schedule's grid, the lines of the certificate dialog and the printed form.
TEST_F(ScsAviaWindowsTest, TheWindowsReadTheContractNameTheCarrierCodeAndTheAgentCode)
{
    // An enclosure under its contract, the airline code of the carrier and the agent's code.
    exec(QStringLiteral("insert into fin_contract (contract_id, type_zap, parent_id, name, num) "
                        "values (9601, 1, null, 'Договор 5', 5)"));
    // The enclosure points to contract 9601 as its parent. The schedule is expected to join both
    // names, the enclosure first: "Приложение 1. Договор 5".
    exec(QStringLiteral("insert into fin_contract (contract_id, type_zap, parent_id, name, num) "
                        "values (9602, 0, 9601, 'Приложение 1', 1)"));
    exec(QStringLiteral("insert into org_params (org_params_id, kod, name_rus, fl_close) values (9401, 'KOD', 'Код', 0)"));
    exec(QStringLiteral("insert into org_params (org_params_id, kod, name_rus, fl_close) "
                        "values (9402, 'KODAGENT', 'Код агента', 0)"));
    // This code goes to 9302, the organisation of the certificate's line, and the agent code below
    // to 9301, the certificate's own organisation. Swapped organisations would therefore show in
    // the results.
    exec(QStringLiteral("insert into org_params_values (org_params_values_id, org_params_id, org_id, fvalue) "
                        "values (9501, 9401, 9302, 'B2')"));
    exec(QStringLiteral("insert into org_params_values (org_params_values_id, org_params_id, org_id, fvalue) "
                        "values (9502, 9402, 9301, '12345678')"));
    TpdScsAviaContractDoc *agreement = addAgreement(AgentA, 7, day(1, 1), day(31, 12));
    ASSERT_EQ(FillDiagramReport(session, QDate(2010, 1, 1), QDate(2010, 1, 31), {}), 1);
    // No condition is needed, since the fill above has just been checked to have made a single
    // row.
    exec(QStringLiteral("update scs_diagram_report set contract_id = 9602"));
    const TObjectID report = addReport(AgentA, agreement->ContractId(), 12, day(1, 1), day(31, 1), day(3, 2));
    // Set in the table directly; the printed certificate must show it as "бланков 17".
    exec(QStringLiteral("update scs_report_to_airline set kol_bso = 17 where scs_report_to_airline_id = ")
        + IDToStr(report));
    TpdScsAviaBuchSprDoc *doc = addCertificate(AgentA, report, day(31, 1));
    addLine(doc, EurId, 100, 10);
    session->Commit();

    auto *schedule = openList<TFormScsAviaDiagramReport>();
    EXPECT_EQ(column(schedule, QStringLiteral("Contract.ContractEnclosureName")),
        QStringList {QStringLiteral("Приложение 1. Договор 5")});
    // in the default layout every value and band caption shows whole
    DataGrid *grid = schedule->DBGrid();
    const QFontMetrics fm = grid->view()->fontMetrics();
    for (const QString &field : {QStringLiteral("Org.Name"), QStringLiteral("Contract.ContractEnclosureName"),
             QStringLiteral("DatBeg"), QStringLiteral("DatEnd"), QStringLiteral("DatContract"),
             QStringLiteral("ChangeTime")}) {
        const int c = grid->columnByField(field);
        ASSERT_GE(c, 0) << field.toStdString();
        // The grid may sort its rows, so the first visible row is translated to its source row
        // before the text is read.
        const QString text = grid->proxy()->cellText(grid->proxy()->sourceRowAt(0), c);
        EXPECT_FALSE(text.isEmpty()) << field.toStdString();
        // Measured with the view's own font and strictly greater, because a column exactly as wide
        // as its text leaves no room for any margin.
        EXPECT_GT(grid->columnWidth(c), fm.horizontalAdvance(text)) << field.toStdString();
    }
    // A band is as wide as its columns together, so its caption can be cut off even when every
    // column fits its values.
    for (int b = 0; b < grid->bandCount(); ++b)
        EXPECT_GE(grid->header()->bandRect(b).width(),
            grid->header()->fontMetrics().horizontalAdvance(grid->band(b).caption)) << b;
    shot(schedule, QStringLiteral("scs_avia_diagram_report_contract"));

    auto *form = openDialog<TFormScsAviaBuchSprDlg>(doc, TParamsEdit::mdEdit);
    TPDListDataset *lines = form->Dataset();
    ASSERT_EQ(lines->RecordCount(), 1);
    EXPECT_EQ(lines->FieldValue(QStringLiteral("Org.KodParam")).toString(), QStringLiteral("B2"));
    shot(form, QStringLiteral("scs_avia_buch_spr_dlg_carrier"));

    window->show();
    TFormBaseReport *printed = TFormBaseReport::ShowReport(&TFormScsAviaBuchSprReport::staticMetaObject,
        QVariant::fromValue(doc->GetID()), false, nullptr, QStringLiteral("TFormScsAviaBuchSprReport.frf"), 1,
        QVariant(), QString(), QString(), QString(), QString());
    ASSERT_TRUE(printed);
    // Preparing the report must not have shown any message, such as one about a value it could not
    // read.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
    const QString dump = printed->Preview()->report().dump();
    for (const QString &part : {QStringLiteral("бланков 17"), QStringLiteral("Код агента: 12345678"),
             QStringLiteral("\"B2\"")})
        EXPECT_TRUE(dump.contains(part)) << part.toStdString() << "\n" << dump.toStdString();
    shot(printed, QStringLiteral("scs_avia_buch_spr_report_codes"));
    printed->close();
}

// The certificate belongs to AgentA and the invoice to AgentB, so a list that read the other kind
// of document would show the wrong name.
TEST_F(ScsAviaWindowsTest, TheInvoiceAndCertificateListsShowTheirDocuments)
{
    addCertificate(AgentA, TObjectID(), day(5, 2));
    TpdProcessIn *process = addProcess(QStringLiteral("1"), QStringLiteral("Инвойсы агентам"), true);
    TpdScsAviaContractDoc *agreement = addAgreement(AgentB, 7, day(1, 1), day(31, 12), 0, EurId);
    const TObjectID report = addReport(AgentB, agreement->ContractId(), 12, day(1, 1), day(31, 1), day(3, 2));
    std::unique_ptr<TpdScsAviaInvoiceDoc> invoice(newInvoice(process, AgentB, report));
    invoice->Save();
    session->Commit();
    auto *certificates = openList<TFormScsAviaBuchSpr>();
    EXPECT_EQ(column(certificates, QStringLiteral("Org.Name")), QStringList {QStringLiteral("АГЕНТ ПЕРВЫЙ")});
    shot(certificates, QStringLiteral("scs_avia_buch_spr_list"));
    auto *invoices = openList<TFormScsAviaInvoiceReport>();
    EXPECT_EQ(column(invoices, QStringLiteral("Org.Name")), QStringList {QStringLiteral("АГЕНТ ВТОРОЙ")});
    EXPECT_EQ(column(invoices, QStringLiteral("PsumReport")), QStringList {QStringLiteral("800")});
    shot(invoices, QStringLiteral("scs_avia_invoice_list"));
}

// The key must act only when the row is being edited and the agent column is current. The clearing
// case stands last because it leaves the row without an agent, which would spoil the expectation
// of the other two.
TEST_F(ScsAviaWindowsTest, BackspaceInTheScheduleClearsTheAgentOfTheEditedRow)
{
    addAgreement(AgentA, 1, day(1, 1), day(31, 12));
    ASSERT_EQ(FillDiagramReport(session, QDate(2010, 1, 1), QDate(2010, 1, 31), {}), 1);
    session->Commit();
    auto *schedule = openList<TFormScsAviaDiagramReport>();
    TPDListDataset *ds = schedule->Dataset();
    ASSERT_EQ(ds->RecordCount(), 1);
    DataGrid *grid = schedule->DBGrid();
    const struct
    {
        const char *column;
        bool editing;
        bool cleared;
    } cases[] = {{"Org.Name", false, false}, {"ViolationInfo", true, false}, {"Org.Name", true, true}};
    for (const auto &c : cases) {
        grid->setCurrentSourceRow(0, grid->columnByField(QLatin1String(c.column)));
        // Changes the state only when the case needs another one, so the third case goes on in the
        // edit begun by the second.
        if (c.editing && ds->State() == TPDListDataset::dsBrowse)
            ds->Edit();
        else if (!c.editing && ds->State() != TPDListDataset::dsBrowse)
            ds->Cancel();
        grid->setFocus();
        QApplication::processEvents();
        // The key goes to the widget that really holds the focus, which may be a child of the grid
        // and not the grid itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        auto *row = qobject_cast<TpdScsAviaDiagramReport *>(ds->GetCurrentObject());
        ASSERT_TRUE(row);
        EXPECT_EQ(row->OrgId().isNull(), c.cleared) << c.column << " " << c.editing;
    }
    // The displayed name must go along with the id, or the row would still seem to have an agent.
    EXPECT_EQ(ds->FieldValue(QStringLiteral("Org.Name")).toString(), QString());
}

TEST_F(ScsAviaWindowsTest, EnterInTheCurrencyColumnRecountsTheLinesNationalAmounts)
{
    TpdScsAviaBuchSprDoc *doc = addCertificate(AgentA, TObjectID(), day(25, 1));
    addLine(doc, EurId, 100, 10);
    // national amounts that no longer agree with the rate
    exec(QStringLiteral("update scs_buch_spr_line set psum_tarif_nde = 1, psum_komis_nde = 1"));
    session->Commit();
    auto *form = openDialog<TFormScsAviaBuchSprDlg>(doc, TParamsEdit::mdEdit);
    TPDListDataset *lines = form->Dataset();
    ASSERT_EQ(lines->RecordCount(), 1);
    // The recount is expected to change this same object, so the pointer is kept and read again
    // after the key press.
    auto *line = qobject_cast<TpdScsAviaBuchSprLine *>(lines->GetCurrentObject());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->PsumTarifNde(), 1);
    // the head is locked while there are lines
    EXPECT_TRUE(form->HeadLocked());
    DataGrid *grid = form->DBGrid();
    grid->setCurrentSourceRow(0, grid->columnByField(QStringLiteral("Currency.Kod")));
    grid->setFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The amounts imply a rate of 4.5 on the certificate's date: 100 x 4.5 = 450 for the tariff
    // and 10 x 4.5 = 45 for the commission.
    EXPECT_EQ(line->PsumTarifNde(), 450);
    EXPECT_EQ(line->PsumKomisNde(), 45);
    // Read through the dataset as well, since that is where the grid takes its values from.
    EXPECT_EQ(lines->FieldValue(QStringLiteral("PsumTarifNde")).toDouble(), 450);
    shot(form, QStringLiteral("scs_avia_buch_spr_dlg_lines"));
}

// The two agreements belong to different agents, so the refusal shows that a number has to be
// unique across agents and not only within one.
TEST_F(ScsAviaWindowsTest, SavingAnAgreementWithATakenNumberIsRefused)
{
    addAgreement(AgentA, 8, day(1, 1), day(31, 12));
    TpdScsAviaContractDoc *second = addAgreement(AgentB, 9, day(1, 1), day(31, 12));
    session->Commit();
    auto *form = openDialog<TFormScsAviaContractDlg>(second, TParamsEdit::mdEdit);
    QLineEdit *num = qobject_cast<QLineEdit *>(static_cast<QWidget *>(form->edNum));
    ASSERT_TRUE(num);
    num->setFocus();
    num->selectAll();
    QTest::keyClicks(num, QStringLiteral("8"));
    // Leaving the number field hands the typed 8 over to the working copy before the button is
    // pressed.
    form->edDat->setFocus();
    QApplication::processEvents();
    QTest::mouseClick(form->btnOk(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(messages, QStringList {QStringLiteral("Номер документа должен быть уникален")});
    EXPECT_TRUE(form->isVisible());
    // The refusal has to come before anything is written, so the row keeps its 9 while the dialog
    // stays open for a correction.
    EXPECT_EQ(value(QStringLiteral("select num from scs_contract_doc where scs_contract_doc_id = ")
                    + QString::number(second->GetID().toInt()))
                  .toDouble(),
              9);
}
