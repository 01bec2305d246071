// The dialog of a finance check report.
#include "fin_check_report_dlg.h"

#include "fin_check_report.h"

#include <fiscal/fin_check_xml.h>
#include <fiscal/form_base_sales_register.h>
#include <fiscal/proc_oper_check.h>

#include <finance/model/fin_check.h>
#include <flow/exchange/flow_print.h>
#include <flow/flow_doc_dialog_logic.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/base/form_base_message.h>
#include <forms/base/param_dialogs.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/list_settings.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QBoxLayout>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolBox>
#include <QToolButton>

namespace {

// Runs the report of a cashier's shift: lists its checks, adds, opens and deletes them, prints the
// shift reports and closes the shift. LoadDetails prepares a new report, fills the side bar, loads
// the list and then sets fields and buttons. AddCheck and OpenCheck leave the check's dialog to
// TProcOperCheck and load the list again afterwards. A filled FrDat means a closed shift: it
// disables the shift buttons, bars deletion and turns opening into viewing. Commands that change
// data commit or roll back the session themselves, so the report is committed before a check's
// dialog may be rolled back.
const char *const CloseFrCaption = "Аварийное закрытие";

// A null date gives an empty string, so an open shift shows a blank closing time.
QString dateTimeText(TDateTime value)
{
    return value.isNull() ? QString() : QLocale().toString(value.toDateTime(), QLocale::ShortFormat);
}

} // namespace

TFormFinCheckReportDlg::TFormFinCheckReportDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocNumDatDlg(owner, keySuffix)
    , m_fiscalBox(new QGroupBox(QStringLiteral("Фискальные отчеты"), PanelHead()))
    , btFiscalRest(new QPushButton(QStringLiteral("Остатки"), m_fiscalBox))
    , btCheckPrintX(new QPushButton(QStringLiteral("X - отчет"), m_fiscalBox))
    , btCheckPrint(new QPushButton(QStringLiteral("Z- отчет"), m_fiscalBox))
    , btCloseFr(new QPushButton(QString::fromUtf8(CloseFrCaption), m_fiscalBox))
    , btExport1S(new QAction(QStringLiteral("Экспорт в 1С"), this))
    , m_side(new QToolBox(ClientArea()))
    , edMol(new QLineEdit(PanelHead()))
    , edPdr(new QLineEdit(PanelHead()))
    , edFrNum(new QLineEdit(PanelHead()))
    , edFrOpenDat(new QLineEdit(PanelHead()))
    , edFrDat(new QLineEdit(PanelHead()))
{
    setWindowTitle(QStringLiteral("Фискальный отчет"));
    ClientArea()->setMinimumWidth(1060);
    const struct
    {
        QLineEdit *edit;
        const char *name, *caption;
        int top, width;
    } fields[] = {{edMol, "edMol", "Кассир (менеджер)", 8, 220},   {edPdr, "edPdr", "Подразделение", 34, 220},
                  {edFrNum, "edFrNum", "Регистратор №", 60, 120},  {edFrOpenDat, "edFrOpenDat", "Смена открыта", 86, 140},
                  {edFrDat, "edFrDat", "Смена закрыта", 112, 140}};
    for (const auto &f : fields) {
        f.edit->setObjectName(QLatin1String(f.name));
        f.edit->setReadOnly(true);
        f.edit->setGeometry(530, f.top, f.width, 22);
        auto *label = new QLabel(QString::fromUtf8(f.caption), PanelHead());
        label->setGeometry(405, f.top, 120, 22);
    }

    m_fiscalBox->setObjectName(QStringLiteral("gbFiscal"));
    m_fiscalBox->setGeometry(820, 2, 220, 138);
    auto *box = new QVBoxLayout(m_fiscalBox);
    const struct
    {
        QPushButton *button;
        const char *name;
    } buttons[] = {{btFiscalRest, "btFiscalRest"}, {btCheckPrintX, "btCheckPrintX"}, {btCheckPrint, "btCheckPrint"},
                   {btCloseFr, "btCloseFr"}};
    for (const auto &b : buttons) {
        b.button->setObjectName(QLatin1String(b.name));
        b.button->setAutoDefault(false);
        box->addWidget(b.button);
    }
    btCloseFr->setToolTip(QStringLiteral("Аварийное закрытие смены (правый клик для активации)"));
    // With this policy a right click emits customContextMenuRequested, which is connected to
    // ActivateCloseFr below; without it the button could not be armed.
    btCloseFr->setContextMenuPolicy(Qt::CustomContextMenu);
    btExport1S->setObjectName(QStringLiteral("btExport1S"));
    pmMainMenu()->addAction(btExport1S);

    // the side bar at the left of the checks
    m_side->setObjectName(QStringLiteral("SideBar"));
    m_side->setFixedWidth(190);
    for (const char *caption : {"Денежные операции", "Операции без чека", "Печатные формы"}) {
        auto *group = new QWidget;
        auto *layout = new QVBoxLayout(group);
        // The stretch keeps the buttons at the top of the page. addSideItem inserts before it, so
        // it must stay the last item of the layout.
        layout->addStretch();
        m_side->addItem(group, QString::fromUtf8(caption));
        m_groups << group;
    }
    if (auto *area = qobject_cast<QVBoxLayout *>(ClientArea()->layout())) {
        auto *row = new QHBoxLayout;
        auto *right = new QVBoxLayout;
        // Index 1 is taken each time because the remaining items move up. With items A, B and C, A
        // stays on top while B and C go to the right column, which is then placed beside the side
        // bar under A.
        while (area->count() > 1)
            right->addItem(area->takeAt(1));
        row->addWidget(m_side);
        row->addLayout(right, 1);
        area->addLayout(row, 1);
    }

    AddFinReportColumns(DBGrid(), {{"Num", "Номер", GridColumnKind::Text, 70},
                                   {"Dat", "Дата", GridColumnKind::Date, 90},
                                   {"FlowProcessName", "Операция", GridColumnKind::Text, 200},
                                   {"Currency.Kod", "Валюта", GridColumnKind::Text, 60},
                                   {"PeopleClientName", "Клиент", GridColumnKind::Text, 200}});

    // Checks are added from the side bar instead, where each button already knows its operation.
    SetActionHandler(QStringLiteral("aInsert"), {});
    SetActionHandler(QStringLiteral("aEdit"), [this] { OpenCheck(); });
    SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteCheck(); });
    connect(btFiscalRest, &QPushButton::clicked, this, [this] { RunGuarded([this] { FiscalRest(); }); });
    connect(btCheckPrintX, &QPushButton::clicked, this, [this] { RunGuarded([this] { CheckPrintX(); }); });
    connect(btCheckPrint, &QPushButton::clicked, this, [this] { RunGuarded([this] { CheckPrint(); }); });
    connect(btCloseFr, &QPushButton::clicked, this, [this] { RunGuarded([this] { CloseFr(); }); });
    connect(btCloseFr, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &) { RunGuarded([this] { ActivateCloseFr(); }); });
    connect(btExport1S, &QAction::triggered, this, [this] { RunGuarded([this] { Export1S(); }); });
}

TFormFinCheckReportDlg::~TFormFinCheckReportDlg()
{
    // Members of this class are destroyed before the base class, so the dataset has to let go of
    // the list before m_lines frees it.
    Dataset()->Close();
    Dataset()->SetPDList(nullptr);
}

TpdFinCheckReport *TFormFinCheckReportDlg::report() const
{
    return qobject_cast<TpdFinCheckReport *>(WorkingCopy());
}

// Null when the dataset is closed or has no check at its current row; callers have to test for it.
TpdFinCheck *TFormFinCheckReportDlg::currentCheck() const
{
    return Dataset()->Active() ? qobject_cast<TpdFinCheck *>(Dataset()->GetCurrentObject()) : nullptr;
}

// An unknown group gives an empty list. Only direct children of the page count, which is where
// addSideItem puts its buttons.
QList<QToolButton *> TFormFinCheckReportDlg::SideItems(int group) const
{
    return m_groups.value(group) ? m_groups.value(group)->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly)
                                 : QList<QToolButton *>();
}

void TFormFinCheckReportDlg::LoadDetails()
{
    TpdFinCheckReport *r = report();
    TDMSession *session = GetSession();
    const bool adding = GetEditMode() == TParamsEdit::mdInsert;
    // a new report is refused before anything of it is stored
    QString frNumber;
    // The registrar is asked only for a new report in fiscal mode. Its number is kept, so the
    // number that passed the check here is the one written into the report below.
    if (r && adding && FiscalMode()) {
        TFormBaseSalesRegister client(session);
        client.GetRegisterNum();
        frNumber = client.FrNumber;
        const QString refusal = FinCheckReportOpenRefusal(
            session, frNumber, StrToID(GetConstValue(session, QLatin1String(FinCheckReportProcKey)).trimmed()));
        if (!refusal.isEmpty())
            throw EFWError(refusal);
    }
    TFormFlowDocNumDatDlg::LoadDetails();
    if (!r)
        return;
    if (adding) {
        // Without a current cashier both the cashier and the department of the new report stay
        // unset.
        TpdMol *mol = GetCurrentMol(session);
        if (mol && mol->HasID()) {
            r->SetMolId(mol->GetID());
            r->SetPdrId(mol->GetPdrID());
        }
        if (FiscalMode())
            r->SetFrNum(frNumber);
    }
    m_fiscalBox->setVisible(FiscalMode());
    btCloseFr->setVisible(FiscalMode() && IsFRAdministrator());
    // Export is offered for an existing report opened for editing, not for a new or a viewed one.
    btExport1S->setVisible(GetEditMode() == TParamsEdit::mdEdit
                           && FinCheckReportFlag(session, AutoLoadPrintCheckUserKey, true));
    fillSideBar();
    LoadList();
    showFields();
    // Comes after LoadList, because the state of aDelete depends on the grid having a current
    // check.
    updateCommands();
}

// Has two sources: with an SQL file in the settings the window builds and owns its list in
// m_lines; without one it drops that list and falls back to RefreshLines. The current check is
// found again by its ID in both cases.
void TFormFinCheckReportDlg::LoadList()
{
    TpdFinCheckReport *r = report();
    TPDListDataset *lines = Dataset();
    TpdFinCheck *current = currentCheck();
    // The ID is copied now because the check object may go away with the old list below.
    const TObjectID currentId = current ? current->GetID() : TObjectID();
    const QString file = Settings()->ListSqlFile(0);
    if (!r || file.isEmpty()) {
        lines->Close();
        lines->SetPDList(nullptr);
        m_lines.reset();
        if (r)
            r->FreeLines();
        RefreshLines();
    } else {
        // The dataset is closed and detached first, since resetting m_lines frees the list it was
        // reading from.
        lines->Close();
        lines->SetPDList(nullptr);
        m_lines.reset(TPDList::CreateBySQLFileByPath(&TpdFinCheckList::staticMetaObject, GetSession(),
                                                     &TpdFinCheck::staticMetaObject,
                                                     QVariantList {r->GetID().toDouble()},
                                                     QVariantList {QStringLiteral("DocID")}, file));
        // The grid's columns, with paths such as Currency.Kod among them, are handed over while
        // the dataset is still closed.
        DeclareGridPathFields(lines, &TpdFinCheck::staticMetaObject, DBGrid());
        lines->SetPDList(m_lines.get());
        if (DBGrid()->dataset() != lines)
            DBGrid()->setDataset(lines);
        lines->Open();
    }
    if (!currentId.isNull() && lines->Active())
        lines->Locate(QStringLiteral("ID"), QVariant::fromValue(currentId));
}

void TFormFinCheckReportDlg::showFields()
{
    TpdFinCheckReport *r = report();
    if (!r)
        return;
    edMol->setText(FinCheckReportCashier(r));
    // The department is looked up only when its ID is set; otherwise the field is cleared.
    edPdr->setText(!r->PdrId().isNull() && r->Pdr() ? r->Pdr()->Name() : QString());
    edFrNum->setText(r->FrNum());
    edFrOpenDat->setText(dateTimeText(r->FrOpenDat()));
    edFrDat->setText(dateTimeText(r->FrDat()));
}

void TFormFinCheckReportDlg::updateCommands()
{
    TpdFinCheckReport *r = report();
    const bool view = GetEditMode() == TParamsEdit::mdView;
    const bool closed = r && !r->FrDat().isNull();
    // btFiscalRest is left out on purpose of this loop: balances can still be asked for in a
    // viewed or closed report.
    for (QPushButton *b : {btCheckPrintX, btCheckPrint, btCloseFr})
        b->setEnabled(!view && !closed);
    // Works one way: this method makes the list read-only but never editable again.
    if (closed)
        SetListReadOnly(true);
    // A printed check does not disable the command; DeleteCheck refuses it with a message instead.
    Action(QStringLiteral("aDelete"))->setEnabled(!view && !closed && currentCheck());
}

// The group must be an existing page, as at() does not accept other indexes. The command is copied
// into the connection, so it may outlive the caller's variables.
QToolButton *TFormFinCheckReportDlg::addSideItem(int group, const QString &caption, const std::function<void()> &run)
{
    QWidget *page = m_groups.at(group);
    auto *item = new QToolButton(page);
    item->setText(caption);
    item->setToolButtonStyle(Qt::ToolButtonTextOnly);
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    // Inserts just before the stretch: with two buttons and the stretch the count is 3, so the new
    // button goes to position 2.
    layout->insertWidget(layout->count() - 1, item);
    connect(item, &QToolButton::clicked, this, [run] { RunGuarded(run); });
    return item;
}

void TFormFinCheckReportDlg::fillGroup(int group, const QString &key, bool withoutReceipt)
{
    QString missing;
    const QList<TFinCheckOperItem> items = FinCheckReportOperations(GetSession(), key, &missing);
    for (const TFinCheckOperItem &item : items) {
        // Copied into the command by value, because the items are gone when the button is clicked.
        const TObjectID id = item.ProcessId;
        addSideItem(group, item.Name, [this, id, withoutReceipt] { AddCheck(id, withoutReceipt); });
    }
    // Told after the loop, so the operations that were found are usable despite the message.
    if (!missing.isEmpty())
        ShowMessage(missing);
}

void TFormFinCheckReportDlg::fillSideBar()
{
    // Old buttons are deleted first, so a repeated call does not double them. Deleting a widget
    // also takes it out of its layout, which leaves the stretch in place.
    for (int group = 0; group < m_groups.size(); ++group)
        qDeleteAll(SideItems(group));
    fillGroup(0, QLatin1String(FinCheckOperKey), false);
    fillGroup(1, QLatin1String(FinCheckOperNotCheckKey), true);
    TpdFinCheckReport *r = report();
    // Print forms hang on the report's operation; without one the third group stays empty.
    TpdProcessIn *process = r && !r->FlowProcessInID().isNull() ? r->FlowProcessIn() : nullptr;
    if (!process || !process->HasID())
        return;
    TpdProcessOutList *forms = process->ProcessPrintList();
    for (int i = 0; forms && i < forms->Count(); ++i) {
        TpdProcessOut *form = forms->ItemAt(i);
        // Disabled forms get no button.
        if (form->Disable() == 1)
            continue;
        const TObjectID id = form->GetID();
        addSideItem(2, form->Name(), [this, id] { PrintByForm(id); });
    }
}

void TFormFinCheckReportDlg::AddCheck(TObjectID processId, bool withoutReceipt)
{
    TpdFinCheckReport *r = report();
    if (!FinCheckReportMayAdd(r, withoutReceipt, IsAdministrator()))
        throw EFWError(QStringLiteral("Смена закрыта. Добавление невозможно."));
    TDMSession *session = GetSession();
    // The report and its pending lines are stored and committed first. The new check then refers
    // to a stored report, and a rollback after a cancelled dialog does not undo the report.
    commitPendingLines();
    r->Save();
    session->Commit();
    TObjectID added;
    {
        TProcOperCheck ops;
        ops.Session = session;
        ops.Operation = FlowOp::Add;
        ops.ExplicitIds = true;
        ops.ProcessInID = processId;
        ops.ReportID = r->GetID();
        ops.DialogForm = [this](const QString &form) { return CheckDialogForm(form); };
        ops.NoCloseAfterEdit = true;
        try {
            // a cancelled dialog still ends the run normally, with Cancelled set
            if (ops.Execute() && !ops.Cancelled && ops.CurrentDoc())
                added = ops.CurrentDoc()->GetID();
        } catch (...) {
            session->Rollback();
            throw;
        }
    }
    if (added.isNull()) {
        session->Rollback();
        return;
    }
    session->Commit();
    // Loaded again before saving, so that Save does not write back values held since before the
    // dialog.
    r->Load(r->GetID());
    r->Save();
    session->Commit();
    LoadList();
    // Moves from the row restored by LoadList to the new check.
    Dataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(added));
    showFields();
    updateCommands();
}

void TFormFinCheckReportDlg::PrintByForm(TObjectID printFormId)
{
    TpdFinCheckReport *r = report();
    // The report's print procedures run before the form is printed, so the form can show their
    // results.
    RunFlowDocPrintProcs(r);
    PrintFlowDoc(r, false, false, QVariant(), printFormId, 0);
}

QString TFormFinCheckReportDlg::CheckDialogForm(const QString &processForm) const
{
    return FinCheckDialogForm(processForm);
}

void TFormFinCheckReportDlg::OpenCheck()
{
    TpdFinCheck *check = currentCheck();
    TpdFinCheckReport *r = report();
    if (!check || !r)
        return;
    TDMSession *session = GetSession();
    // Any one of three reasons gives a view: the report itself is viewed, its shift is closed, or
    // the check is already printed.
    const bool view = GetEditMode() == TParamsEdit::mdView || !r->FrDat().isNull() || check->IsPrinted();
    // Committed before the dialog, so a later rollback undoes only what the dialog did. A view
    // neither saves, commits nor rolls back.
    if (!view) {
        r->Save();
        session->Commit();
    }
    bool ok = false;
    {
        TProcOperCheck ops;
        ops.Session = session;
        ops.Operation = view ? FlowOp::View : FlowOp::Edit;
        ops.ExplicitIds = true;
        ops.DocID = check->GetID();
        ops.ProcessInID = check->FlowProcessInID();
        ops.ReportID = r->GetID();
        ops.DialogForm = [this](const QString &form) { return CheckDialogForm(form); };
        ops.NoCloseAfterEdit = true;
        try {
            // A cancelled dialog can end normally, so Cancelled is tested as well; either way ok
            // stays false and the edit is rolled back.
            ok = ops.Execute() && !ops.Cancelled;
        } catch (...) {
            if (!view)
                session->Rollback();
            throw;
        }
    }
    if (!view) {
        if (ok)
            session->Commit();
        else
            session->Rollback();
    }
    // Runs after a view or a cancelled edit too. It replaces the list, so the check pointer must
    // not be used past this point.
    LoadList();
}

void TFormFinCheckReportDlg::DBGridDblClick()
{
    RunGuarded([this] { OpenCheck(); });
}

void TFormFinCheckReportDlg::DeleteCheck()
{
    TpdFinCheck *check = currentCheck();
    TpdFinCheckReport *r = report();
    // Tests the state again and leaves silently, whatever the state of the action is.
    if (!check || !r || !r->FrDat().isNull() || GetEditMode() == TParamsEdit::mdView)
        return;
    if (check->IsPrinted())
        throw EFWError(QStringLiteral("Удаление невозможно.\r\nПо документу напечатан чек."));
    if (!AskYesNo(QStringLiteral("Удалить документ?"), TQuestionKind::Confirmation))
        return;
    TDMSession *session = GetSession();
    try {
        // Deletes through a separately loaded object, so the one shown in the grid stays untouched
        // until LoadList replaces the list.
        TpdFinCheck doc(session);
        doc.Load(check->GetID());
        doc.Delete();
        session->Commit();
    } catch (...) {
        session->Rollback();
        throw;
    }
    LoadList();
    // The deleted check may have been the last one, and then aDelete has to be disabled.
    updateCommands();
}

void TFormFinCheckReportDlg::FiscalRest()
{
    TpdFinCheckReport *r = report();
    // Returns quietly outside fiscal mode, so CheckPrintX and CheckPrint can call it without a
    // test of their own.
    if (!r || !FiscalMode())
        return;
    TFormBaseSalesRegister client(GetSession());
    const QString text = FinCheckReportRestsText(client, r);
    if (text.isEmpty())
        return;
    TFormBaseMessage window(this);
    window.setWindowTitle(QStringLiteral("Остатки наличных денежных средств"));
    window.mText()->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    window.exec();
}

// False prints the X report, true the Z report that closes the shift. Each call works with its own
// registrar client.
void TFormFinCheckReportDlg::runShiftReport(bool z)
{
    TFormBaseSalesRegister client(GetSession());
    FinCheckReportShiftReport(client, report(), z);
}

void TFormFinCheckReportDlg::CheckPrintX()
{
    // The balances window is modal, so the X report starts only after it is closed.
    FiscalRest();
    runShiftReport(false);
}

// A chain of gates before the shift is closed: check procedures, unprinted checks, balances, the
// optional check of money rests and the user's consent. Only when all are passed does the Z report
// run.
void TFormFinCheckReportDlg::CheckPrint()
{
    TpdFinCheckReport *r = report();
    if (!r)
        return;
    TDMSession *session = GetSession();
    try {
        r->RunCheckProcs(FlowCheckKind::Print);
        const QString unprinted = FinCheckReportUnprintedText(session, r->GetID());
        // Unprinted checks stop the closing with a plain message and no rollback, unlike the
        // errors handled below.
        if (!unprinted.isEmpty()) {
            ShowMessage(unprinted);
            return;
        }
        FiscalRest();
        if (FinCheckReportFlag(session, ScsCheckMoneyRestKey, false)) {
            const QString rests = FinCheckReportMoneyRestError(session, r->GetID());
            if (!rests.isEmpty())
                throw EFWError(rests);
        }
        if (!AskYesNo(QStringLiteral("Будет закрыта смена. Вы уверены?"), TQuestionKind::QuestionNoDefault))
            return;
        runShiftReport(true);
        updateCommands();
    } catch (const std::exception &e) {
        session->Rollback();
        // The fields are shown again after a failure too, as the attempt may have changed the
        // report's shift data before it broke off.
        showFields();
        throw EFWError(QStringLiteral("Ошибка печати!\r\n") + ExceptionMessage(e));
    }
    showFields();
}

void TFormFinCheckReportDlg::ActivateCloseFr()
{
    // The right click only arms the button. It does nothing when the button is disabled or already
    // armed, so the question is not repeated.
    if (!btCloseFr->isEnabled() || m_closeFrActive)
        return;
    if (!AskYesNo(QStringLiteral("Активировать кнопку аварийного закрытия смены?\rВы уверены?"), TQuestionKind::Warning))
        return;
    m_closeFrActive = true;
    btCloseFr->setText(QStringLiteral("Закрыть смену аварийно"));
}

void TFormFinCheckReportDlg::CloseFr()
{
    TpdFinCheckReport *r = report();
    // A left click has no effect until ActivateCloseFr has armed the button.
    if (!m_closeFrActive || !r)
        return;
    QString reason;
    // A reason is required: leaving the input or entering only spaces ends the command before the
    // registrar is touched.
    if (InputParameterValue(QStringLiteral("Укажите причину"), reason) != 1 || reason.trimmed().isEmpty())
        return;
    TDMSession *session = GetSession();
    TFormBaseSalesRegister client(session);
    try {
        FinCheckReportEmergencyClose(client, r, reason.trimmed());
    } catch (...) {
        // After the rollback the error goes on to the caller, and the buttons and fields below are
        // not refreshed.
        session->Rollback();
        throw;
    }
    updateCommands();
    showFields();
}

void TFormFinCheckReportDlg::Export1S()
{
    TpdFinCheck *check = currentCheck();
    if (!check)
        return;
    // The file is written from a freshly loaded check, so it reflects what is stored and not what
    // the grid holds.
    TpdFinCheck doc(GetSession());
    doc.Load(check->GetID());
    WriteCheckAnswerFile(GetSession(), &doc);
}
