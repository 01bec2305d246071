// The refund certificates' list window and dialog.
#include "scs_sp_spravka.h"

#include "scs_office_books.h"
#include "scs_ticket_dlg_common.h"

#include <sales/model/scs_sale.h>
#include <sales/model/scs_sp_spravka.h>

#include <flow/flow_operations.h>
#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/form_base_cx_grid_dlg.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QMenu>
#include <QToolButton>

#include <memory>

// --- the list ------------------------------------------------------------------------------------

TFormScsSpSpravka::TFormScsSpSpravka(QWidget *owner, const QString &keySuffix)
    : TFormFlowcxDoc2(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Справка на возврат"));
    miRefreshOnActivate = new QAction(QStringLiteral("Обновлять по активации"), this);
    miRefreshOnActivate->setObjectName(QStringLiteral("miRefreshOnActivate"));
    miRefreshOnActivate->setCheckable(true);
    pmMainMenu()->addAction(miRefreshOnActivate);
    DataGrid *grid = cxGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"Dat", "Дата", GridColumnKind::Date, 90},
                   {"Num", "Номер", GridColumnKind::Number, 70},
                   {"Fio", "Ф.И.О.", GridColumnKind::Text, 200},
                   {"Passport", "Паспорт", GridColumnKind::Text, 110},
                   {"PsumTarif", "Тариф", GridColumnKind::Currency, 90},
                   {"PsumTax", "Таксы", GridColumnKind::Currency, 90},
                   {"PsumUderg", "Сумма", GridColumnKind::Currency, 90},
                   {"PsumVozvrat", "К возврату", GridColumnKind::Currency, 100}};
    // Field names are plain Latin text, but the captions are Cyrillic held in char arrays, so they
    // have to go through fromUtf8 to come out readable.
    for (const auto &c : columns) {
        const int column = grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        // The list only shows certificates, so each of its columns is closed for typing in the
        // grid.
        grid->setColumnReadOnly(column, true);
    }
}

// Reloads the list before the base class handles the activation. A hidden window or one without a
// list object is skipped, and RunGuarded keeps a failing reload from throwing out of Qt's event
// delivery.
bool TFormScsSpSpravka::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate && miRefreshOnActivate->isChecked() && isVisible() && List())
        RunGuarded([this] { RefreshExecute(); });
    return TFormFlowcxDoc2::event(event);
}

// --- the dialog ----------------------------------------------------------------------------------

namespace {

// The edits that a closed certificate still takes.
const char *const CorrectionEdits[] = {"edPassport", "edFio", "edAddress", "edInfo", "edNum"};

// Creates an edit bound to a field of the head dataset and places it by absolute coordinates. The
// control name matters beyond lookup: CorrectionEdits, KeepEditable and keepCorrectionsEditable
// find the edits by it, so renaming one here means renaming it there.
template<typename Edit>
Edit *headEdit(QWidget *head, TPDListDataset *ds, const char *name, const char *field, const QString &caption, int left,
               int top, int width)
{
    auto *edit = ScsTicketDlg::BoundEdit<Edit>(ds, head, name, field, caption);
    edit->setGeometry(left, top, width, 22);
    // the controls of tag 1 follow the lock of the head while the certificate has lines
    edit->setProperty("Tag", 1);
    return edit;
}

} // namespace

TFormScsSpravkaDlg::TFormScsSpravkaDlg(QWidget *owner, const QString &keySuffix)
    : TFormFlowCxDocCurDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Справка на возврат"));
    buildHead();
    buildLines();
    resize(980, 520);
}

void TFormScsSpravkaDlg::buildHead()
{
    QWidget *head = PanelHead();
    // The lowest row of edits starts at 164 and is 22 high, so it ends at 186 and fits into the
    // 200. Another row needs a larger height.
    head->setFixedHeight(200);
    TPDListDataset *ds = DatasetHead();
    // The currency and rate edits are not made by headEdit, so they get the tag here to follow the
    // lock of the head like the others.
    edCurrency->setProperty("Tag", 1);
    edCourse->setProperty("Tag", 1);
    // The cashier is never typed: LoadDetails fills it for a new certificate, and the edit only
    // shows the name through the Mol link.
    edpMol = headEdit<TbrxDBEditLabeled>(head, ds, "edpMol", "Mol.Name", QStringLiteral("Кассир"), 460, 24, 220);
    edpMol->SetReadOnly(true);
    edpMol->setProperty("KeepReadOnly", true);
    edFio = headEdit<TbrxDBEditLabeled>(head, ds, "edFio", "Fio", QStringLiteral("Ф.И.О."), 700, 24, 260);
    edPassport = headEdit<TbrxDBEditLabeled>(head, ds, "edPassport", "Passport", QStringLiteral("Паспорт"), 460, 70, 220);
    edAddress = headEdit<TbrxDBEditLabeled>(head, ds, "edAddress", "Address", QStringLiteral("Адрес"), 700, 70, 260);
    edInfo = headEdit<TbrxDBEditLabeled>(head, ds, "edInfo", "Info", QStringLiteral("Примечание"), 80, 116, 880);
    edPsumVozvrat = headEdit<TbrxDBCurrencyEditLabeled>(head, ds, "edPsumVozvrat", "PsumVozvrat",
                                                        QStringLiteral("К возврату"), 80, 164, 120);
    edPsumUderg = headEdit<TbrxDBCurrencyEditLabeled>(head, ds, "edPsumUderg", "PsumUderg", QStringLiteral("Сумма"), 220,
                                                      164, 120);
    edPsumTax = headEdit<TbrxDBCurrencyEditLabeled>(head, ds, "edPsumTax", "PsumTax", QStringLiteral("Таксы"), 360, 164,
                                                    120);
    edPsumTarif = headEdit<TbrxDBCurrencyEditLabeled>(head, ds, "edPsumTarif", "PsumTarif", QStringLiteral("Тариф"), 500,
                                                      164, 120);
}

void TFormScsSpravkaDlg::buildLines()
{
    DataGrid *grid = cxGrid();
    // Adds a sum column of the lines; the four sums carry the same field names as the sums of the
    // head.
    const auto money = [grid](const char *field, const QString &caption) {
        GridColumn column;
        column.fieldName = QLatin1String(field);
        column.caption = caption;
        column.editor.kind = GridColumnKind::Currency;
        column.width = 100;
        // in the certificate's currency
        column.tag = 2;
        grid->addColumn(column);
    };
    money("PsumVozvrat", QStringLiteral("К возврату"));
    money("PsumUderg", QStringLiteral("Сумма"));
    money("PsumTax", QStringLiteral("Таксы"));
    money("PsumTarif", QStringLiteral("Тариф"));
    // Adds a column showing the number of a linked sale. The text is read-only, so the link
    // changes only through the buttons: index 0 "..." chooses a sale and index 1 ">" shows the
    // linked one. The buttonClicked handler relies on this order.
    const auto link = [grid](const char *name, const char *field, const QString &caption) {
        GridColumn column;
        column.name = QLatin1String(name);
        column.fieldName = QLatin1String(field);
        column.caption = caption;
        column.editor.kind = GridColumnKind::Button;
        column.editor.textReadOnly = true;
        column.editor.buttons = {QStringLiteral("..."), QStringLiteral(">")};
        column.width = 120;
        return grid->addColumn(column);
    };
    // The column indexes are kept because buttonClicked reports the column by index, and the
    // handler tells ticket from receipt by comparing with them.
    m_ticketColumn = link("TableView1ScsSaleBso", "ScsSaleBso.Num", QStringLiteral("№ билета"));
    m_mcoColumn = link("TableView1ScsSaleKvit", "ScsSaleKvit.Num", QStringLiteral("№ квит. MCO"));
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int row, int button) {
        if (column != m_ticketColumn && column != m_mcoColumn)
            return;
        RunGuarded([this, column, row, button] {
            TPDListDataset *lines = Dataset();
            // The button may be pressed on a row that is not the current one. The dataset is moved
            // there first, because CurrentLine and setLineValue work on the current row and would
            // otherwise show or change another line.
            if (lines->Active() && row >= 0 && row != lines->CurrentRow())
                lines->SetCurrentRow(row);
            TpdScsSpSpravkaLine *line = CurrentLine();
            if (!line)
                return;
            const bool ticket = column == m_ticketColumn;
            // Showing is handled before the check of the edit mode, so a linked sale can be opened
            // in view mode too, while choosing one is refused there.
            if (button == 1) {
                ShowSale(ticket ? line->ScsSaleBsoId() : line->ScsSaleKvitId());
                return;
            }
            if (GetEditMode() == TParamsEdit::mdView)
                return;
            // The ticket link is chosen from the list of refunds (type 2) and the receipt link
            // from the list of receipts (type 3); each goes into its own id field.
            if (ticket)
                ChooseSaleInto(QStringLiteral("ScsSaleBsoId"), RefundsListType);
            else
                ChooseSaleInto(QStringLiteral("ScsSaleKvitId"), ReceiptsListType);
        });
    });

    aDetails = AddDocumentAction(this, "aDetails", QStringLiteral("Подробнее"), QKeySequence(Qt::Key_F3 | Qt::SHIFT));
    pmMainMenu()->addAction(aDetails);
    connect(aDetails, &QAction::triggered, this, [this] { RunGuarded([this] { aDetailsExecute(); }); });
    pmShow = new QMenu(this);
    pmShow->setObjectName(QStringLiteral("pmShow"));
    miShowTicket = pmShow->addAction(QStringLiteral("Показать билет"));
    miShowTicket->setObjectName(QStringLiteral("miShowTicket"));
    miShowMco = pmShow->addAction(QStringLiteral("Показать МСО"));
    miShowMco->setObjectName(QStringLiteral("miShowMco"));
    connect(miShowTicket, &QAction::triggered, this, [this] { RunGuarded([this] { miShowTicketClick(); }); });
    connect(miShowMco, &QAction::triggered, this, [this] { RunGuarded([this] { miShowMcoClick(); }); });

    // the corrections of a closed certificate come back after each lock of the head
    TPDListDataset *lines = Dataset();
    for (auto signal : {&TPDListDataset::afterDelete, &TPDListDataset::afterOpen, &TPDListDataset::afterCancel,
                        &TPDListDataset::afterPost, &TPDListDataset::newRecord})
        connect(lines, signal, this, [this] { RunGuarded([this] { keepCorrectionsEditable(); }); });
}

// Null when there is no working copy or it is of another class, so callers have to check the
// result.
TpdScsSpSpravka *TFormScsSpravkaDlg::Doc() const
{
    return qobject_cast<TpdScsSpSpravka *>(WorkingCopy());
}

// Null while the lines are not open or no line is current; the handlers treat that as nothing to
// do.
TpdScsSpSpravkaLine *TFormScsSpravkaDlg::CurrentLine() const
{
    TPDListDataset *lines = Dataset();
    return lines->Active() ? qobject_cast<TpdScsSpSpravkaLine *>(lines->GetCurrentObject()) : nullptr;
}

// The base class loads the document first, since the steps below use its working copy and datasets
// and then adjust the state it leaves.
void TFormScsSpravkaDlg::LoadDetails()
{
    TFormFlowCxDocCurDlg::LoadDetails();
    // Hides the third button of the currency edit (index 2); the count is checked first because
    // the edit may have fewer buttons.
    if (edCurrency->buttonCount() > 2)
        edCurrency->button(2)->hide();
    TpdScsSpSpravka *doc = Doc();
    // A new certificate gets the session's current cashier, or an empty id when there is none. An
    // existing one keeps the cashier it was saved with.
    if (doc && GetEditMode() == TParamsEdit::mdInsert) {
        TpdMol *mol = GetCurrentMol(GetSession());
        doc->SetMolID(mol ? mol->GetID() : TObjectID());
        TPDListDataset *head = DatasetHead();
        // The cashier was set on the object directly, past the dataset, so the dataset is told
        // that its row changed and the cashier edit is made to show the value again.
        if (head->Active())
            head->RowChanged(head->CurrentRow());
        TbrxDBSupport::Of(edpMol)->ShowValue();
    }
    keepCorrectionsEditable();
}

void TFormScsSpravkaDlg::FormShow()
{
    TFormFlowCxDocCurDlg::FormShow();
    keepCorrectionsEditable();
}

// Answers true for the correction edits in any mode but view, comparing the names exactly; all
// other controls are left to the base class.
bool TFormScsSpravkaDlg::KeepEditable(const QString &controlName)
{
    if (GetEditMode() != TParamsEdit::mdView)
        for (const char *name : CorrectionEdits)
            if (controlName == QLatin1String(name))
                return true;
    return TFormFlowCxDocCurDlg::KeepEditable(controlName);
}

void TFormScsSpravkaDlg::keepCorrectionsEditable()
{
    // The edits are opened again only when the dialog was started read-only and yet is not in view
    // mode. Without edit parameters nothing is touched.
    const TParamsEdit *edit = EditParams();
    // only a dialog made read-only for a closed certificate: an open one follows its lines
    if (!edit || !edit->ReadOnly || GetEditMode() == TParamsEdit::mdView)
        return;
    for (const char *name : CorrectionEdits)
        if (auto *control = PanelHead()->findChild<QWidget *>(QLatin1String(name)))
            if (TbrxDBSupport *db = TbrxDBSupport::Of(control))
                db->SetReadOnly(false);
}

// Writes a field of the current line through the dataset and reports the row as changed. The line
// is left in edit state, not posted.
void TFormScsSpravkaDlg::setLineValue(const QString &field, const QVariant &value)
{
    TPDListDataset *lines = Dataset();
    // Edit is called only from the browse state; a line already being edited or inserted just
    // takes the value.
    if (lines->State() == TPDListDataset::dsBrowse)
        lines->Edit();
    lines->SetFieldValue(field, value);
    lines->RowChanged(lines->CurrentRow());
}

void TFormScsSpravkaDlg::ChooseSaleInto(const QString &idField, int listType)
{
    TpdScsSpSpravka *doc = Doc();
    TpdScsSpSpravkaLine *line = CurrentLine();
    if (!doc || !line)
        return;
    // The present link is read by property name and passed in, and the same variable brings back
    // the choice, so idField must name a property of the line as well as a dataset field.
    QVariant value = line->property(idField.toLatin1().constData());
    // The parameters go by position: date, cashier, currency.
    const QVariantList param {QVariant::fromValue(doc->Dat()), QVariant::fromValue(doc->MolID()),
                              QVariant::fromValue(doc->CurrencyId())};
    if (!SelectFromNsi(QStringLiteral("ID"), value, ScsOfficeBooks::Tickets, QString(), QString(), nullptr, false,
                       QString(), false, false, param, listType))
        return;
    // The chooser may answer with a list or a single value. Of a list only the first id is taken,
    // so a choice of A and B links A; a single value gives an empty list here and is used as it
    // is.
    const QVariantList chosen = value.toList();
    setLineValue(idField, QVariant::fromValue(VariantToObjectID(chosen.isEmpty() ? value : chosen.first())));
}

void TFormScsSpravkaDlg::ShowSale(TObjectID saleId)
{
    if (saleId.isNull())
        return;
    auto *sale = new TpdSale(GetSession());
    // The guard frees the sale if Load or a later step throws; it lets go only when the sale is
    // handed to the operations by SetDoc.
    std::unique_ptr<TpdSale> guard(sale);
    sale->Load(saleId);
    TProcOperationsDoc ops;
    ops.Session = GetSession();
    ops.Operation = FlowOp::View;
    ops.ExplicitIds = true;
    ops.DocID = saleId;
    // The process is read from the sale itself, so the sale has to be loaded before this line.
    ops.ProcessInID = sale->FlowProcessInID();
    ops.SetDoc(guard.release());
    ops.ExecuteSelected();
}

void TFormScsSpravkaDlg::DBGridDblClick()
{
    aDetailsExecute();
}

void TFormScsSpravkaDlg::aDetailsExecute()
{
    TpdScsSpSpravkaLine *line = CurrentLine();
    if (!line)
        return;
    // With only a ticket or only a receipt linked, that sale opens at once. With both, the menu
    // offers both items; with none, it appears with both disabled.
    const bool ticket = !line->ScsSaleBsoId().isNull();
    const bool mco = !line->ScsSaleKvitId().isNull();
    if (ticket && !mco) {
        ShowSale(line->ScsSaleBsoId());
        return;
    }
    if (mco && !ticket) {
        ShowSale(line->ScsSaleKvitId());
        return;
    }
    miShowTicket->setEnabled(ticket);
    miShowMco->setEnabled(mco);
    // The menu runs until the user picks or leaves it; a picked item calls its own handler, which
    // reads the current line anew.
    pmShow->exec(QCursor::pos());
}

void TFormScsSpravkaDlg::miShowTicketClick()
{
    if (TpdScsSpSpravkaLine *line = CurrentLine())
        ShowSale(line->ScsSaleBsoId());
}

void TFormScsSpravkaDlg::miShowMcoClick()
{
    if (TpdScsSpSpravkaLine *line = CurrentLine())
        ShowSale(line->ScsSaleKvitId());
}

// --- registration --------------------------------------------------------------------------------

void RegisterScsSpSpravkaForms()
{
    // The lookup before each registration lets this function be called again without registering a
    // class twice.
    if (!LookupFormClass(QLatin1String(TFormScsSpSpravka::staticMetaObject.className())))
        RegisterFormClass(&TFormScsSpSpravka::staticMetaObject, QString());
    if (!FindFlowDlgForm(QLatin1String(TFormScsSpravkaDlg::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsSpravkaDlg::staticMetaObject, QStringLiteral("Справка на возврат"));
}

void UnregisterScsSpSpravkaForms()
{
    UnregisterFormClass(&TFormScsSpSpravka::staticMetaObject);
    UnregisterFlowDlgForm(&TFormScsSpravkaDlg::staticMetaObject);
}
