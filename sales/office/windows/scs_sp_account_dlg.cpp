// The dialogs of executive accounts.
#include "scs_sp_account_dlg.h"

#include "scs_sp_account_adapter.h"
#include "scs_ticket_dlg_common.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_account.h>

#include <flow/flow_pd_process_in.h>
#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_cx_grid_dlg.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>

#include <memory>

namespace {

// The edits a closed account keeps for the accountant's entries.
const char *const EntryEditNames[] = {"edBalanceArticle", "edBalanceArticleKt", "edDatWire"};

// Creates an edit bound to a field of the head dataset and places it in its parent's coordinates,
// so the positions of edits inside a group count from the group's corner. The height is fixed at
// 22.
template<typename Edit>
Edit *accountEdit(TPDListDataset *head, QWidget *parent, const char *name, const char *field, const QString &caption,
                int left, int top, int width)
{
    auto *edit = ScsTicketDlg::BoundEdit<Edit>(head, parent, name, field, caption);
    edit->setGeometry(left, top, width, 22);
    return edit;
}

// The box is owned by its parent widget; the dialog's pointers to the groups must not be deleted
// separately.
QGroupBox *accountGroup(QWidget *parent, const char *name, const QString &title, int left, int top, int width, int height)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(left, top, width, height);
    return box;
}

// The id a chooser answered (the first of an array).
TObjectID accountChosenId(const QVariant &value)
{
    // Taking the first element with value(0) gives an invalid variant for an empty array instead
    // of reading past its end.
    const QVariantList list = value.toList();
    return VariantToObjectID(value.typeId() == QMetaType::QVariantList ? list.value(0) : value);
}

// Makes the edit read-only at once and also leaves the KeepReadOnly mark on the widget. A widget
// without database support gets the mark alone.
void accountKeepReadOnly(QWidget *edit)
{
    edit->setProperty("KeepReadOnly", true);
    if (TbrxDBSupport *db = TbrxDBSupport::Of(edit))
        db->SetReadOnly(true);
}

} // namespace

// Only lays out the controls and connects the handlers. The handlers ask Account() at the moment
// they run, so nothing here depends on a loaded account; what depends on its status and on the
// edit mode is settled in LoadDetails and FormShow.
TFormScsSpAccountDlg::TFormScsSpAccountDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocSumNdeDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Исполнительный счёт"));
    buildHead();
    buildLines();
    resize(1000, 700);
}

// Builds the head group by group. Reference edits are bound to a field of the referenced record,
// such as Org.Name, while their choosers set the id on the account and then call ShowHead to
// redraw what hangs on it.
void TFormScsSpAccountDlg::buildHead()
{
    QFrame *head = PanelHead();
    head->setFixedHeight(400);
    TPDListDataset *ds = DatasetHead();

    gbBuyer = accountGroup(head, "gbBuyer", QStringLiteral("Реквизиты покупателя"), 8, 116, 560, 112);
    edOrg = accountEdit<TbrxDBButtonEditLabeled>(ds, gbBuyer, "edOrg", "Org.Name", QStringLiteral("Название организации"),
                                               10, 36, 330);
    // The added button has number 1, the value by which OrgButtonClick tells the organisation's
    // card from the chooser.
    edOrg->addButton(QStringLiteral("О"), QStringLiteral("Карточка организации"));
    // This callback does not say which button was pressed, so it is left empty and the
    // buttonClicked signal, which carries the number, does the work.
    edOrg->OnButtonClick = [](TbrxDBButtonEdit *) {};
    connect(edOrg, &GridButtonEdit::buttonClicked, this, [this](int b) { RunGuarded([this, b] { OrgButtonClick(b); }); });
    // the typed name is looked up, not written into the organisation's record
    edOrg->DBSupport()->OnExit = [this](QWidget *) {
        RunGuarded([this] { OrgNameTyped(edOrg->lineEdit()->text()); });
    };
    edContract = accountEdit<TbrxDBButtonEditLabeled>(ds, gbBuyer, "edContract", "Contract.ContractName",
                                                    QStringLiteral("договор"), 350, 36, 200);
    edContract->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ContractButtonClick(); }); };
    edBankAccOut = accountEdit<TbrxDBButtonEditLabeled>(ds, gbBuyer, "edBankAccOut", "BankAccOut.BankAcc",
                                                      QStringLiteral("Расчетный счет"), 10, 80, 330);
    edBankAccOut->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { BankAccOutButtonClick(); }); };
    edBankKod = accountEdit<TbrxDBEditLabeled>(ds, gbBuyer, "edBankKod", "BankAccOut.Bank.Kod", QStringLiteral("Код банка"),
                                             350, 80, 200);
    // The bank code belongs to the record of the chosen account and changes with edBankAccOut, so
    // it is not typed.
    accountKeepReadOnly(edBankKod);

    gbBankAccIn = accountGroup(head, "gbBankAccIn", QStringLiteral("на расчетный счет"), 578, 116, 400, 52);
    edBankAccIn = accountEdit<TbrxDBButtonEditLabeled>(ds, gbBankAccIn, "edBankAccIn", "BankAccIn.BankAcc", QString(), 10,
                                                     22, 380);
    edBankAccIn->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { BankAccInButtonClick(); }); };

    gbProforma = accountGroup(head, "gbProforma", QStringLiteral("по проформе"), 578, 172, 400, 56);
    edProforma = accountEdit<TbrxDBButtonEditLabeled>(ds, gbProforma, "edProforma", "ProformaInfo", QString(), 10, 24, 380);
    edProforma->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { ProformaButtonClick(); }); };
    // the emptied field drops the proforma; a typed text is not a proforma
    edProforma->DBSupport()->OnExit = [this](QWidget *) {
        RunGuarded([this] {
            // A text of spaces counts as emptied too; with other text ShowValue puts the stored
            // proforma back on screen.
            if (edProforma->lineEdit()->text().trimmed().isEmpty())
                ProformaCleared();
            else
                edProforma->DBSupport()->ShowValue();
        });
    };

    gbSum = accountGroup(head, "gbSum", QStringLiteral("Сумма"), 8, 232, 400, 64);
    edPSum = accountEdit<TbrxDBCurrencyEditLabeled>(ds, gbSum, "edPSum", "PSum", QStringLiteral("без НДС"), 10, 34, 120);
    edPSumNds = accountEdit<TbrxDBCurrencyEditLabeled>(ds, gbSum, "edPSumNds", "PSumNds", QStringLiteral("НДС"), 140, 34,
                                                     120);
    edPSumWithNds = accountEdit<TbrxDBCurrencyEditLabeled>(ds, gbSum, "edPSumWithNds", "PSumWithNds",
                                                         QStringLiteral("с НДС"), 270, 34, 120);
    // The sums are not typed in the head; ShowHead redraws them after the lines have changed.
    for (QWidget *edit : std::initializer_list<QWidget *> {edPSum, edPSumNds, edPSumWithNds})
        accountKeepReadOnly(edit);

    gbPay = accountGroup(head, "gbPay", QStringLiteral("Платежное поручение"), 418, 232, 280, 64);
    edDatPay = accountEdit<TbrxDBDateEditLabeled>(ds, gbPay, "edDatPay", "DatPay", QStringLiteral("Дата"), 10, 34, 120);
    edNumPay = accountEdit<TbrxDBEditLabeled>(ds, gbPay, "edNumPay", "NumPay", QStringLiteral("Номер"), 140, 34, 130);

    gbOther = accountGroup(head, "gbOther", QStringLiteral("Прочее"), 8, 300, 690, 64);
    edInfo = accountEdit<TbrxDBEditLabeled>(ds, gbOther, "edInfo", "Info", QStringLiteral("Примечание"), 10, 34, 330);
    edNumBso = accountEdit<TbrxDBEditLabeled>(ds, gbOther, "edNumBso", "NumBso", QStringLiteral("№ БСО"), 350, 34, 150);
    edEmployee = accountEdit<TbrxDBEditLabeled>(ds, gbOther, "edEmployee", "Employee.Name", QStringLiteral("Сотрудник"), 510,
                                              34, 170);
    accountKeepReadOnly(edEmployee);

    // The three edits of this group carry the names listed in EntryEditNames. Renaming one here
    // without changing that list would leave it locked on a closed account.
    gbWire = accountGroup(head, "gbWire", QStringLiteral("Проводки"), 708, 232, 270, 132);
    edBalanceArticle = accountEdit<TbrxDBButtonEditLabeled>(ds, gbWire, "edBalanceArticle", "BalanceArticle.Kod",
                                                          QStringLiteral("Д-т"), 10, 34, 120);
    edBalanceArticleKt = accountEdit<TbrxDBButtonEditLabeled>(ds, gbWire, "edBalanceArticleKt", "BalanceArticleKt.Kod",
                                                            QStringLiteral("К-т"), 140, 34, 120);
    for (TbrxDBButtonEditLabeled *edit : {edBalanceArticle, edBalanceArticleKt}) {
        // The two buttons share one handler and differ only in the name of the account's property,
        // which the lambda captures by value because it outlives this loop.
        const QString idField = edit == edBalanceArticle ? QStringLiteral("BalanceArticleID")
                                                         : QStringLiteral("BalanceArticleKtID");
        edit->OnButtonClick = [this, idField](TbrxDBButtonEdit *) {
            RunGuarded([this, idField] { BalanceArticleButtonClick(idField); });
        };
    }
    edDatWire = accountEdit<TbrxDBDateEditLabeled>(ds, gbWire, "edDatWire", "DatWire", QStringLiteral("Дата"), 10, 82, 120);
    // the edits of references show a field of the referenced record: only their choosers change
    // them, and a typed text is dropped rather than written into that record
    for (TbrxDBButtonEditLabeled *edit : {edContract, edBankAccOut, edBankAccIn, edBalanceArticle, edBalanceArticleKt})
        edit->DBSupport()->OnExit = [edit](QWidget *) { edit->DBSupport()->ShowValue(); };
}

// Rebuilds the grid that the sum dialog has prepared, then adds the actions and the dataset
// handlers. Old money columns are removed from the last to the first, because each removal shifts
// the indexes of the columns after it.
void TFormScsSpAccountDlg::buildLines()
{
    DataGrid *grid = DBGrid();
    const auto addColumn = [grid](const char *name, const char *field, const QString &caption, GridColumnKind kind,
                                  int width, int band, int tag, bool) {
        return AddScsAccountColumn(grid, name, field, caption, kind, width, band, tag);
    };
    // the sum dialog's money columns give way to the account's own, under the same bands
    for (int i = grid->columnCount() - 1; i >= 0; --i)
        if (grid->column(i).fieldName.startsWith(QLatin1String("Sum.")))
            grid->removeColumn(i);
    // Bands are looked up by caption, with -1 for "not found". One is added only when missing, so
    // the new columns share the existing bands instead of doubling them; a changed caption in the
    // sum dialog would produce a second band.
    int cur = -1, nde = -1;
    for (int b = 0; b < grid->bandCount(); ++b) {
        if (grid->band(b).caption == QLatin1String("Сумма в валюте"))
            cur = b;
        else if (grid->band(b).caption == QLatin1String("Сумма в НДЕ"))
            nde = b;
    }
    if (cur < 0)
        cur = grid->addBand(QStringLiteral("Сумма в валюте"));
    if (nde < 0)
        nde = grid->addBand(QStringLiteral("Сумма в НДЕ"));
    const int ticket = grid->addBand(QStringLiteral("Авиабилет"));
    // The ticket number is shown in a button editor with read-only text, so a line's ticket is
    // changed through the chooser and not by typing a number.
    GridColumn number;
    number.name = QStringLiteral("LinesAccounts");
    number.fieldName = QStringLiteral("LinesAccounts");
    number.caption = QStringLiteral("Номер");
    number.editor.kind = GridColumnKind::Button;
    number.editor.textReadOnly = true;
    number.editor.buttons = {QStringLiteral("...")};
    number.width = 120;
    number.band = ticket;
    // The index is kept because the grid reports button clicks by column.
    m_ticketColumn = grid->addColumn(number);
    addColumn("FioPass", "ScsPay.ScsSale.FioPass", QStringLiteral("Пассажир"), GridColumnKind::Text, 160, ticket, 0, true);
    addColumn("OrigDist", "ScsPay.ScsSale.OrigDist", QStringLiteral("Маршрут"), GridColumnKind::Text, 140, ticket, 0, true);
    addColumn("AccPSum", "Sum.PSum", QStringLiteral("обл. НДС"), GridColumnKind::Currency, 90, cur, 2, true);
    addColumn("AccPSumNds", "Sum.PSumNds", QStringLiteral("НДС"), GridColumnKind::Currency, 90, cur, 2, true);
    addColumn("AccPSumWithNds", "Sum.PSumWithNds", QStringLiteral("Итого"), GridColumnKind::Currency, 90, cur, 2, true);
    addColumn("AccScsPSum", "Sum.ScsPSum", QStringLiteral("не обл. НДС"), GridColumnKind::Currency, 90, cur, 2, true);
    addColumn("AccPSumWithNdsNde", "Sum.PSumWithNdsNde", QStringLiteral("Итого НДЕ"), GridColumnKind::Currency, 100, nde,
              3, true);
    // The band is hidden by its index, and this is done before the move below rearranges the
    // bands.
    grid->setBandVisible(nde, false);
    grid->setBandsVisible(true);
    // the ticket first
    grid->moveBand(ticket, cur);
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int row, int) {
        if (column != m_ticketColumn)
            return;
        RunGuarded([this, row] {
            TPDListDataset *lines = Dataset();
            // The button may be pressed in a row that is not current, while ChooseLineTicket works
            // on the current line. Without this step the chosen ticket would go to another line.
            if (lines->Active() && row >= 0 && row != lines->CurrentRow())
                lines->SetCurrentRow(row);
            ChooseLineTicket();
        });
    });

    aAddList = AddDocumentAction(this, "aAddList", QStringLiteral("Добавить списком"),
                                 QKeySequence(Qt::CTRL | Qt::Key_Insert));
    pmMainMenu()->addAction(aAddList);
    connect(aAddList, &QAction::triggered, this, [this] { RunGuarded([this] { aAddListExecute(); }); });
    aShowTicket = AddDocumentAction(this, "aShowTicket", QStringLiteral("Двойной клик (F3) - показать билет"),
                                    QKeySequence(Qt::Key_F3));
    pmMainMenu()->addAction(aShowTicket);
    connect(aShowTicket, &QAction::triggered, this, [this] { RunGuarded([this] { ShowLineTicket(); }); });

    // the limit of lines before the standard insert
    SetActionHandler(QStringLiteral("aInsert"), [this] {
        // The check raises an error when the limit is reached, so the insert is not started and no
        // empty line is left behind.
        CheckLineLimit();
        InsertExecute();
    });
    TPDListDataset *lines = Dataset();
    // a deleted line has brought the stored account up to date: the dialog's copy follows
    connect(lines, &TPDListDataset::afterDelete, this, [this] {
        RunGuarded([this] {
            if (TpdScsSpAccount *account = Account()) {
                account->Recalc();
                ShowHead();
            }
        });
    });
    // Whatever these events do to the read-only state of the head, the accountant's edits of a
    // closed account are opened again afterwards. For a deletion Qt calls the handlers in the
    // order they were connected, so the recount above comes first.
    for (auto signal : {&TPDListDataset::afterDelete, &TPDListDataset::afterOpen, &TPDListDataset::afterCancel,
                        &TPDListDataset::afterPost, &TPDListDataset::newRecord})
        connect(lines, signal, this, [this] { RunGuarded([this] { keepEntriesEditable(); }); });
}

// Gives the copy the dialog is editing, not the stored record, and null when there is none or it
// is of another class. The dialog keeps it; callers test it for null and must not delete it.
TpdScsSpAccount *TFormScsSpAccountDlg::Account() const
{
    return qobject_cast<TpdScsSpAccount *>(WorkingCopy());
}

// A closed or empty dataset gives null as well, so callers need only the one test before they use
// the line.
TpdScsSpAccountLine *TFormScsSpAccountDlg::CurrentLine() const
{
    TPDListDataset *lines = Dataset();
    return lines->Active() && !lines->IsEmpty() ? qobject_cast<TpdScsSpAccountLine *>(lines->GetCurrentObject())
                                                : nullptr;
}

// KeepEditable and keepEntriesEditable both take the names from here, so they agree on which edits
// stay open.
QStringList TFormScsSpAccountDlg::EntryEdits() const
{
    QStringList names;
    for (const char *name : EntryEditNames)
        names << QLatin1String(name);
    return names;
}

// Sets what depends on the account, the edit mode and the user. Lines can be locked alone, by the
// extra value or in view mode, or together with the head when a stored account has a status other
// than 1. The account is asked for only after the base class has loaded.
void TFormScsSpAccountDlg::LoadDetails()
{
    TFormFlowDocSumNdeDlg::LoadDetails();
    TpdScsSpAccount *account = Account();
    if (!account)
        return;
    const int mode = GetEditMode();
    if (mode == TParamsEdit::mdInsert) {
        // A new account takes the PdrId of the current TpdMol; when there is none with an id, the
        // field keeps its value. The head is redrawn because the account was changed directly.
        TpdMol *mol = GetCurrentMol(GetSession());
        if (mol && mol->HasID())
            account->SetPdrId(mol->GetPdrID());
        ShowHead();
    }
    if (GetExtraValue().toInt() == LockLinesValue || mode == TParamsEdit::mdView)
        SetListReadOnly(true);
    gbWire->setVisible(IsAccountant());
    // An account being inserted is left out whatever its status, so it can still be filled in.
    if (mode != TParamsEdit::mdInsert && account->HasID() && account->Status() != 1) {
        // The order matters: the whole form is locked first and then the entry edits are opened.
        // Reversed, SetReadOnly would close them again.
        SetListReadOnly(true);
        SetReadOnly(true);
        keepEntriesEditable();
    }
}

// Repeats the visibility and the opening of the entry edits after the base class has shown the
// form, so that nothing done there can undo what LoadDetails has set.
void TFormScsSpAccountDlg::FormShow()
{
    TFormFlowDocSumNdeDlg::FormShow();
    gbWire->setVisible(IsAccountant());
    keepEntriesEditable();
}

// Answers by control name. The exception holds only for the entry edits of an account whose status
// is not 1, and not in view mode; for other controls the base class decides.
bool TFormScsSpAccountDlg::KeepEditable(const QString &controlName)
{
    TpdScsSpAccount *account = Account();
    if (GetEditMode() != TParamsEdit::mdView && account && account->Status() != 1 && EntryEdits().contains(controlName))
        return true;
    return TFormFlowDocSumNdeDlg::KeepEditable(controlName);
}

// Can be called any number of times, since it only lifts the read-only state. For an account that
// is not stored, has status 1 or is being viewed it changes nothing, so those cases keep what the
// base dialog has set.
void TFormScsSpAccountDlg::keepEntriesEditable()
{
    TpdScsSpAccount *account = Account();
    if (!account || !account->HasID() || account->Status() == 1 || GetEditMode() == TParamsEdit::mdView)
        return;
    for (const QString &name : EntryEdits())
        if (auto *control = PanelHead()->findChild<QWidget *>(name))
            if (TbrxDBSupport *db = TbrxDBSupport::Of(control))
                db->SetReadOnly(false);
}

bool TFormScsSpAccountDlg::Validate()
{
    TpdScsSpAccount *account = Account();
    // Currency, organisation and date are required, a date value of 0 meaning an empty one. The
    // error leaves the method at once, so the base checks run only for a complete head.
    if (account && (account->CurrencyId().isNull() || account->OrgId().isNull() || account->Dat().value == 0))
        throw EFWError(QStringLiteral("Не заполнена шапка документа"));
    return TFormFlowDocSumNdeDlg::Validate();
}

// Brings the head on screen in line with the account after code has changed the object directly.
// Setters alone do not redraw the edits here, which is why the choosers end with this call.
void TFormScsSpAccountDlg::ShowHead()
{
    TPDListDataset *head = DatasetHead();
    if (head->Active())
        head->RowChanged(head->CurrentRow());
    // The search also returns the inner widgets of compound edits. Comparing with Control()
    // refreshes an edit through its own widget only, so an inner widget that leads to the same
    // support does not refresh it again.
    for (QWidget *edit : PanelHead()->findChildren<QWidget *>())
        if (TbrxDBSupport *db = TbrxDBSupport::Of(edit); db && db->Control() == edit)
            db->ShowValue();
}

// The currency formats are applied after the refresh, so they are set for the reloaded lines.
void TFormScsSpAccountDlg::ReopenLines()
{
    RefreshLines();
    ApplyCurrencyFormats();
}

// --- lines -----------------------------------------------------------------------------------------

void TFormScsSpAccountDlg::CheckLineLimit()
{
    TpdScsSpAccount *account = Account();
    // A limit of 0 means no limit. The check runs before a line is added, hence ">=": with a limit
    // of 50, an account of 49 lines may take one more and an account of 50 may not.
    const double limit = GetScsMaxIsp(GetSession());
    if (account && limit != 0 && account->Lines()->Count() >= limit)
        throw EFWError(QStringLiteral("Кол-во линий больше чем в константах."));
}

namespace {

// The chooser receives its conditions by position: the caller's first value, the currency, the
// date and the type name of the incoming process. An account without such a process passes an
// empty name, so the array still has four elements.
QVariantList ticketChooserParam(TpdScsSpAccount *account, const QVariant &first)
{
    TpdProcessIn *process = account->FlowProcessInID().isNull() ? nullptr : account->FlowProcessIn();
    return QVariantList {first, QVariant::fromValue(account->CurrencyId()), QVariant::fromValue(account->Dat()),
                         process ? process->FlowTypeName() : QString()};
}

} // namespace

void TFormScsSpAccountDlg::aAddListExecute()
{
    TpdScsSpAccount *account = Account();
    if (!account || ListReadOnly())
        return;
    // The book is looked up before anything is written, so a missing one raises the error with the
    // account and its lines untouched.
    if (!FindTreeNodeByNum(TicketBook, QString()))
        throw EFWError(QStringLiteral("Не найден справочник № ") + QString::number(TicketBook));
    commitPendingLines();
    // The new lines are saved below with the account's id, so an account without one must be
    // stored first. This happens before the chooser opens, and cancelling there does not take the
    // save back.
    if (!account->HasID())
        account->SaveKeepModified();
    QVariant value;
    if (!chooseFrom(TicketBook, value, ticketChooserParam(account, QVariant()), TicketListType(), QString(), true))
        return;
    // The chooser may answer an array or a single value; a single one is wrapped so that the loop
    // serves both.
    const QVariantList chosen = value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList {value};
    for (const QVariant &v : chosen) {
        const TObjectID saleId = VariantToObjectID(v);
        if (saleId.isNull())
            continue;
        // The account's own line list creates the line, and each line is saved by itself. The
        // dataset is bypassed, which is why the lines are reopened after the loop.
        auto *line = static_cast<TpdScsSpAccountLine *>(account->Lines()->AddNew());
        line->SetDocId(account->GetID());
        line->SetScsSaleID(saleId);
        line->Save();
    }
    ReopenLines();
    ShowHead();
}

// Replaces the ticket of the current line. The line is changed in memory and not saved here,
// unlike the lines added by aAddListExecute.
void TFormScsSpAccountDlg::ChooseLineTicket()
{
    TpdScsSpAccount *account = Account();
    TpdScsSpAccountLine *line = CurrentLine();
    if (!account || !line || ListReadOnly())
        return;
    // The present ticket goes in as the chooser's value, and the chosen one comes back in the same
    // variable.
    QVariant value = QVariant::fromValue(line->ScsSaleID());
    if (!chooseFrom(TicketBook, value, ticketChooserParam(account, QVariant::fromValue(line->ScsPayID())),
                    TicketListType()))
        return;
    const TObjectID saleId = accountChosenId(value);
    // An empty answer or the same ticket ends here, so the line is not marked as changed for
    // nothing.
    if (saleId.isNull() || saleId == line->ScsSaleID())
        return;
    TPDListDataset *lines = Dataset();
    // A line still being inserted or edited is posted first, so its pending input is settled
    // before the object is changed from outside the dataset.
    if (lines->State() != TPDListDataset::dsBrowse)
        lines->Post();
    // A line that has no document yet is tied to the account before it gets the ticket.
    if (line->GetDocId().isNull())
        line->SetDocId(account->GetID());
    line->SetScsSaleID(saleId);
    // The object was changed directly, so the dataset has to be told that its row differs.
    lines->RowChanged(lines->CurrentRow());
    ShowHead();
}

// F3 and a double click both end here; without a current line nothing opens.
void TFormScsSpAccountDlg::ShowLineTicket()
{
    if (TpdScsSpAccountLine *line = CurrentLine())
        ShowScsSaleReadOnly(GetSession(), line->ScsSaleID());
}

void TFormScsSpAccountDlg::DBGridDblClick()
{
    ShowLineTicket();
}

// --- head ------------------------------------------------------------------------------------------

void TFormScsSpAccountDlg::OrgNameTyped(const QString &text)
{
    TpdScsSpAccount *account = Account();
    if (!account)
        return;
    const QString typed = text.trimmed();
    // The name is taken through the organisation only when the id is set and the record is there;
    // otherwise the shown name counts as empty.
    const QString shown = !account->OrgId().isNull() && account->Org() ? account->Org()->Name() : QString();
    // Leaving the field untouched starts no search. An emptied field does not clear the
    // organisation either: the stored name is drawn again.
    if (typed.isEmpty() || typed == shown) {
        ShowHead();
        return;
    }
    // the typed text is bound as the query's parameter
    std::unique_ptr<TPDList> found(TPDList::CreateBySQLFile(&TpdOrgList::staticMetaObject, GetSession(),
                                                            &TpdOrg::staticMetaObject, typed.toUpper(),
                                                            QStringLiteral("aName"), QStringLiteral("CreateLikeName")));
    // A null result is treated as no match.
    const int count = found ? found->Count() : 0;
    if (count == 0) {
        // The stored name is put back before the message opens, so the unknown text is no longer
        // in the field while the user reads it.
        ShowHead();
        ShowMessage(QStringLiteral("Организация ") + typed + QStringLiteral(" не найдена"));
        return;
    }
    // A single match is taken without asking, and several open the chooser with the typed text as
    // its condition. If that is cancelled the id stays null and the account keeps its
    // organisation.
    TObjectID id;
    if (count == 1) {
        id = found->Item(0)->GetID();
    } else {
        QVariant value = QVariant::fromValue(account->OrgId());
        if (chooseFrom(OrgBook, value, typed, OrgByNameListType))
            id = accountChosenId(value);
    }
    // The setter is called only for a real change, so choosing the same organisation again has no
    // effect on the account.
    if (!id.isNull() && id != account->OrgId())
        account->SetOrgId(id);
    ShowHead();
}

void TFormScsSpAccountDlg::OrgButtonClick(int button)
{
    TpdScsSpAccount *account = Account();
    if (!account || IsReadOnly())
        return;
    // Button 1 is the card button added in buildHead; other numbers open the chooser. Without an
    // organisation there is no card to show.
    if (button == 1) {
        if (account->OrgId().isNull())
            return;
        EditNsiRecordDlg(GetSession(), OrgBook, QStringLiteral("TFormOrgDlg"), account->OrgId());
        // The card may have changed the record, so the account's organisation object is loaded
        // again; otherwise the head would go on showing the old name.
        if (account->Org())
            account->Org()->Load(account->OrgId());
        ShowHead();
        return;
    }
    QVariant value = QVariant::fromValue(account->OrgId());
    if (!SelectFromNsi(QStringLiteral("ID"), value, OrgBook))
        return;
    const TObjectID id = accountChosenId(value);
    if (!id.isNull() && id != account->OrgId())
        account->SetOrgId(id);
    ShowHead();
}

void TFormScsSpAccountDlg::BankAccInButtonClick()
{
    TpdScsSpAccount *account = Account();
    if (!account)
        return;
    // The receiving account is chosen among those of the current organisation, not of the buyer;
    // when there is no current organisation a null id is passed as the condition.
    TpdOrg *own = GetCurrentOrg(GetSession());
    TObjectID id = account->BankAccInId();
    if (chooseBankAccount(own ? own->GetID() : TObjectID(), id)) {
        account->SetBankAccInId(id);
        ShowHead();
    }
}

void TFormScsSpAccountDlg::BankAccOutButtonClick()
{
    TpdScsSpAccount *account = Account();
    if (!account)
        return;
    // Here the buyer's organisation is the condition, so the list depends on what is set in edOrg
    // at the moment of the click.
    TObjectID id = account->BankAccOutId();
    if (chooseBankAccount(account->OrgId(), id)) {
        account->SetBankAccOutId(id);
        ShowHead();
    }
}

// Callers must have checked that there is an account, because its currency is read here without a
// test. The id serves both ways: the present account goes in and the chosen one comes out.
bool TFormScsSpAccountDlg::chooseBankAccount(TObjectID orgId, TObjectID &id)
{
    QVariant value = QVariant::fromValue(id);
    const QVariantList param {QVariant::fromValue(orgId), QVariant::fromValue(Account()->CurrencyId())};
    if (!chooseFrom(BankAccBook, value, param, BankAccOwnListType))
        return false;
    // Reached only after the choice is confirmed; a cancelled chooser leaves the caller's id as it
    // was.
    id = accountChosenId(value);
    return true;
}

// The common call for choosers that need a condition and a list type. The value is both the
// starting selection and the answer, read from the ID field, and with multi the answer may be an
// array, which accountChosenId would cut to its first element.
bool TFormScsSpAccountDlg::chooseFrom(int book, QVariant &value, const QVariant &param, int listType,
                                      const QString &caption, bool multi)
{
    return SelectFromNsi(QStringLiteral("ID"), value, book, QString(), QString(), nullptr, false, caption, multi, false,
                         param, listType);
}

void TFormScsSpAccountDlg::ProformaButtonClick()
{
    TpdScsSpAccount *account = Account();
    if (!account)
        return;
    // The old id is kept because ProformaChanged needs both the new and the previous proforma.
    const TObjectID old = account->ProformaID();
    QVariant value = QVariant::fromValue(old);
    const QVariantList param {QVariant::fromValue(account->OrgId()), QVariant::fromValue(account->Dat()), QVariant()};
    if (!chooseFrom(ProformaBook, value, param, ProformaListType, QStringLiteral("Счета на предоплату")))
        return;
    const TObjectID chosen = accountChosenId(value);
    if (chosen == old)
        return;
    // The new id is set before ProformaChanged is called, so the account already names the new
    // proforma while that method runs.
    account->SetProformaID(chosen);
    account->ProformaChanged(chosen, old);
    ShowHead();
}

void TFormScsSpAccountDlg::ProformaCleared()
{
    TpdScsSpAccount *account = Account();
    // Leaving a field that was empty already ends here, so it causes no save.
    if (!account || account->ProformaID().isNull())
        return;
    account->SetProformaID(TObjectID());
    // The MoneyControlID is dropped together with the proforma, so the account does not keep one
    // without the other.
    account->SetMoneyControlID(TObjectID());
    account->SaveKeepModified();
    // The caches are cleared after the save and before the head is drawn, so that objects cached
    // before the change are not used for it.
    GetSession()->ClearCaches();
    ShowHead();
}

void TFormScsSpAccountDlg::ContractButtonClick()
{
    TpdScsSpAccount *account = Account();
    // The button checks the edit's own state, because on an account with a MoneyControlID the
    // credit dialog makes only the contract read-only, not the whole form.
    if (!account || edContract->ReadOnly())
        return;
    QVariant value = QVariant::fromValue(account->ContractId());
    if (!SelectFromNsi(QStringLiteral("ID"), value, ContractBook))
        return;
    account->SetContractId(accountChosenId(value));
    ShowHead();
}

void TFormScsSpAccountDlg::BalanceArticleButtonClick(const QString &idField)
{
    TpdScsSpAccount *account = Account();
    if (!account)
        return;
    // The id is read and written through Qt's property system by name. The name must match a
    // declared property of the account: for an unknown one setProperty would only add a dynamic
    // property and leave the article unchanged.
    QVariant value = account->property(idField.toLatin1().constData());
    if (!SelectFromNsi(QStringLiteral("ID"), value, BalanceArticleBook))
        return;
    account->setProperty(idField.toLatin1().constData(), QVariant::fromValue(accountChosenId(value)));
    ShowHead();
}

// --- variants --------------------------------------------------------------------------------------

TFormScsSpAccountDlgKredit::TFormScsSpAccountDlgKredit(QWidget *owner, const QString &keySuffix)
    : TFormScsSpAccountDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Исполнительный счёт (кредит)"));
}

// Adds the contract's rule once the base class has loaded the account, since the rule depends on
// its MoneyControlID.
void TFormScsSpAccountDlgKredit::LoadDetails()
{
    TFormScsSpAccountDlg::LoadDetails();
    TpdScsSpAccount *account = Account();
    // an account on the balance keeps the contract of its record, and Tab passes it by
    const bool onBalance = account && !account->MoneyControlID().isNull();
    if (onBalance)
        accountKeepReadOnly(edContract);
    // The focus policy is set in both cases, so an account without a MoneyControlID gets the
    // normal Tab order.
    edContract->lineEdit()->setFocusPolicy(onBalance ? Qt::NoFocus : Qt::StrongFocus);
}

// Differs from the credit dialog in its title only, so the contract rule of that class applies
// here as well.
TFormScsSpAccountDlgVz::TFormScsSpAccountDlgVz(QWidget *owner, const QString &keySuffix)
    : TFormScsSpAccountDlgKredit(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Исполнительный счёт (взаимозачёт)"));
}

TFormScsSpAccountTransferDlg::TFormScsSpAccountTransferDlg(QWidget *owner, const QString &keySuffix)
    : TFormScsSpAccountDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Переброска"));
    // The extra edit is placed straight on the head panel, outside the groups, and shows the
    // information of the parent account. It is added after the base constructor has built the
    // head.
    edAccountParent = accountEdit<TbrxDBEditLabeled>(DatasetHead(), PanelHead(), "edAccountParent",
                                                   "AccountParent.DocInfoOrg", QStringLiteral("Анул-ный  инвойс"), 620,
                                                   70, 358);
    accountKeepReadOnly(edAccountParent);
}

// --- registration ----------------------------------------------------------------------------------

namespace {

// Registration and removal both walk this table, so a dialog added here is covered by both. The
// descriptions are plain char literals and are decoded as UTF-8 when registered.
const struct
{
    const QMetaObject *cls;
    const char *description;
} AccountDialogs[] = {
    {&TFormScsSpAccountDlg::staticMetaObject, "Исполнительный счет"},
    {&TFormScsSpAccountDlgKredit::staticMetaObject, "Исп. счет по кред. карте"},
    {&TFormScsSpAccountDlgVz::staticMetaObject, "Исп. счет (взаимозачет)"},
    {&TFormScsSpAccountTransferDlg::staticMetaObject, "Переброска"},
};

} // namespace

// A class that is already found in the registry is left as it is, so calling this again does not
// register it twice.
void RegisterScsSpAccountDialogs()
{
    for (const auto &d : AccountDialogs)
        if (!FindFlowDlgForm(QLatin1String(d.cls->className()), true))
            RegisterFlowDlgForm(d.cls, QString::fromUtf8(d.description));
}

void UnregisterScsSpAccountDialogs()
{
    for (const auto &d : AccountDialogs)
        UnregisterFlowDlgForm(d.cls);
}

// Returns true only when the dialog ends with result 1; any other result counts as not confirmed.
bool ExecuteScsSpAccountTransferDlg(TDMSession *session, TpdScsSpAccount *newAccount, TObjectID nextProcessId)
{
    // The parameters live on the stack and are used both to make the dialog and to run it, so they
    // must stay in scope until ExecuteMade returns. Insert mode makes LoadDetails treat the
    // account as new.
    TParamsEdit params(newAccount, TParamsEdit::mdInsert, session);
    // The given process is only a default: an account that already has an incoming process keeps
    // it. It is set before the dialog is made, so the dialog opens with it.
    if (!nextProcessId.isNull() && newAccount->FlowProcessInID().isNull())
        newAccount->SetFlowProcessInID(nextProcessId);
    TFormBaseDB *dialog = TFormBaseDBGridDlg::CreateWithParams(&TFormScsSpAccountTransferDlg::staticMetaObject, &params,
                                                               QStringLiteral("DEF"));
    return TFormBaseDB::ExecuteMade(dialog, &params) == 1;
}
