// The ticket dialog base.
#include "scs_report_details_base1.h"
#include "scs_office_books.h"
#include "scs_ticket_dlg_common.h"

#include "scs_sp_sale_sabre_add_org.h"

#include <sales/office/scs_office_hooks.h>
#include <sales/office/scs_office_pay_sales.h>
#include <sales/office/scs_office_payment.h>
#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_pd_report_to_airline_kassir_base.h>
#include <sales/reports/windows/scs_fill_num.h>

#include <flow/windows/flow_dlg_registry.h>

#include <forms/base/localization_res.h>
#include <forms/base/slot_edge.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <sales/model/scs_pd_validator.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <finance/model/fin_pd_services.h>
#include <finance/model/fin_settings.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {


// Indexed by the ticket status 0 to 6, so the order of the entries is fixed and a new status needs
// an entry here, one in the English table and a wider range check in StatusSuffix. Statuses 0 and
// 1 share a text, as do 2 and 3. The leading blank separates the text from the operation name it
// is appended to in the window title.
const char *const StatusRu[] = {" (Загружен)", " (Загружен)", " (Распечатан)", " (Распечатан)", " (Ручной)",
                                " (Отправленный на оплату)", " (Оплаченный)"};
// Same order as the Russian table: entry N is the built-in text handed to ResourceText together
// with the name sScsTicketStatusN.
const char *const StatusEn[] = {" (Loaded)", " (Loaded)", " (Printed)", " (Printed)", " (Manual)", " (To pay)", " (Payed)"};


using ScsTicketDlg::Group;

// Shortens the calls in buildHead; the edit's type cannot be deduced from the arguments and has to
// be named at each call.
template <typename Edit>
Edit *boundEdit(TPDListDataset *head, QWidget *parent, const char *name, const char *field, const QString &caption)
{
    return ScsTicketDlg::BoundEdit<Edit>(head, parent, name, field, caption);
}

using ScsTicketDlg::KeepLoadedReports;

} // namespace

bool TFormReportDetailsBase1::IsEnglish()
{
    return ScsTicketDlg::IsEnglish();
}

QString TFormReportDetailsBase1::ResourceText(const char *name, const char *builtIn)
{
    return ScsTicketDlg::ResourceText(name, builtIn);
}

void TFormReportDetailsBase1::OnEditExit(QWidget *edit, std::function<void()> handler)
{
    ScsTicketDlg::OnExit(edit, std::move(handler));
}

void TFormReportDetailsBase1::OnAreaExit(QWidget *area, std::function<void()> handler)
{
    ScsTicketDlg::OnGroupExit(area, std::move(handler));
}

// Builds the controls without reading a sale: the values and the read-only states that depend on
// the sale come in LoadDetails, the e-ticket layout in FormShow.
TFormReportDetailsBase1::TFormReportDetailsBase1(QWidget *owner, const QString &keySuffix)
    : TFormBaseGridDetailsDB(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase1"));
    buildHead();
    buildButtons();
    // the detail grid serves the descendants' coupons
    DBGrid()->hide();
}

TFormReportDetailsBase1::~TFormReportDetailsBase1()
{
    // the focus leaves the edits while the dialog's parts are still there
    hide();
}

// Creates the head's controls bound to the head dataset, places them in the grid and hooks the
// exit handlers last, when the edits and groups they are given exist. A control shows a change
// made straight in the sale after reloadHead or its own ShowValue, so the handlers below end with
// one of the two.
void TFormReportDetailsBase1::buildHead()
{
    QFrame *head = PanelHead();
    head->setMinimumHeight(190);
    TPDListDataset *ds = DatasetHead();
    auto *grid = new QGridLayout(head);
    grid->setContentsMargins(6, 6, 6, 6);

    edOper = ScsTicketDlg::BoundEdit<TbrxDBEditLabeled>(ds, head, "edOper", "TypeOperationName", QStringLiteral("Тип операции"));
    edOper->SetReadOnly(true);
    // Bound but hidden and not placed in the grid, like edCpn; the operation name is visible to
    // the user through the window title.
    edOper->hide();
    edDate = ScsTicketDlg::BoundEdit<TbrxDBDateEditLabeled>(ds, head, "edDate", "Dat", QStringLiteral("Дата"));
    edDate->setToolTip(QStringLiteral("Дата продажи билета"));
    edCpn = ScsTicketDlg::BoundEdit<TbrxDBEditLabeled>(ds, head, "edCpn", "Cpn", QStringLiteral("Куп"));
    edCpn->SetReadOnly(true);
    edCpn->hide();
    edKodAvia = ScsTicketDlg::BoundEdit<TbrxDBButtonEditLabeled>(ds, head, "edKodAvia", "KodAvia", QStringLiteral("Код а/к"));
    edKodAvia->lineEdit()->setMaxLength(3);
    edKodAvia->SetReadOnly(true);
    // The handlers run inside RunGuarded because they may throw, and an exception must not travel
    // through Qt's event code.
    edKodAvia->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edKodAviaButtonClick(); }); };

    grNum = Group(head, "grNum", QString());
    edSabreNum = boundEdit<TbrxDBMaskEditLabeled>(ds, grNum, "edSabreNum", "SabreNum", QStringLiteral("Номер билета"));
    // Ten digit positions, the same length as the mask of the blank number in edNum; an e-ticket
    // copies this number into the blank number on OK.
    edSabreNum->SetEditMask(QStringLiteral("9999999999;0;_"));
    edSabreCH = ScsTicketDlg::BoundEdit<TbrxDBMaskEditLabeled>(ds, grNum, "edSabreCH", "SabreCh", QStringLiteral("К/р"));
    edSabreCH->SetEditMask(QStringLiteral("!9;0;_"));
    grNum->layout()->addWidget(edSabreNum);
    grNum->layout()->addWidget(edSabreCH);

    grBsoType = Group(head, "grBsoType", QStringLiteral("Тип бланка"));
    // Read-only because the blank type is not typed: detectFromTicketNumber has the sale determine
    // it when the number group is left.
    edpBsoType = boundEdit<TbrxDBEditLabeled>(ds, grBsoType, "edpBsoType", "BsoType.CodeSim", QString());
    edpBsoType->SetReadOnly(true);
    grBsoType->layout()->addWidget(edpBsoType);
    cbEticket = new QCheckBox(QStringLiteral("Эл."), head);
    cbEticket->setObjectName(QStringLiteral("cbEticket"));
    cbEticket->setToolTip(QStringLiteral("Признак электронного билета"));
    // The clicked signal comes from the user's press and not from setChecked, so FormShow can set
    // the box from the sale without starting a new detection of the blank type.
    connect(cbEticket, &QCheckBox::clicked, this, SlotEdge([this](bool) { cbEticketClick(); }));
    ceAlien = ScsTicketDlg::BoundEdit<TbrxDBCheckEdit>(ds, head, "ceAlien", "Alien", QString());
    ceAlien->setText(QStringLiteral("Нейтр."));
    ceAlien->setToolTip(QStringLiteral("Нейтральный бланк"));

    // Makes an edit that shows one field, such as the currency code CurFare.Kod, while the choice
    // from the given book goes to the matching id field, here CurFareID. Both field names have to
    // refer to the same object.
    const auto chooser = [this, ds](QGroupBox *box, const char *name, const char *field, const char *idField, int book) {
        auto *edit = ScsTicketDlg::BoundEdit<TbrxDBButtonEditLabeled>(ds, box, name, field, QString());
        edit->SetSelectFieldID(QLatin1String(idField));
        edit->SelectTreeNum = book;
        edit->SetSelectFieldRefresh(QStringLiteral("1"));
        box->layout()->addWidget(edit);
        Q_UNUSED(ds);
        return edit;
    };
    grReestr = Group(head, "grReestr", QStringLiteral("Реестр"));
    edpReestr = chooser(grReestr, "edpReestr", "ReestrE.Kod", "ReestrEID", ScsOfficeBooks::Reestr);
    grCurrency = Group(head, "grCurrency", QStringLiteral("Вал. оплаты"));
    edpCurrency = chooser(grCurrency, "edpCurrency", "CurFare.Kod", "CurFareID", ScsOfficeBooks::Currency);
    grValidator = Group(head, "grValidator", QStringLiteral("Валидатор"));
    grValidator->setToolTip(QStringLiteral("Place Of Issue"));
    edpValidator = chooser(grValidator, "edpValidator", "ValidatorName", "ValidatorID", ScsOfficeBooks::Validator);
    // The validator has its own choice handler because the sale keeps the validator's id and its
    // name as two values, and both have to change together.
    edpValidator->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edpValidatorButtonClick(); }); };
    // textEdited reports the user's typing and not setText, so edpValidatorChange can cut the text
    // without calling itself again.
    connect(edpValidator->lineEdit(), &QLineEdit::textEdited, this, [this] { RunGuarded([this] { edpValidatorChange(); }); });
    grOrg = Group(head, "grOrg", QStringLiteral("Организация"));
    edpOrg = chooser(grOrg, "edpOrg", "Org.Name", "OrgID", ScsOfficeBooks::Org);
    edpOrg->SetReadOnly(true);
    grOrg->hide();
    grKassir = Group(head, "grKassir", QStringLiteral("Кассир"));
    edpKassir = chooser(grKassir, "edpKassir", "Mol.Name", "MolID", ScsOfficeBooks::Kassir);

    gbSabre = Group(head, "gbSabre", QString());
    edNum = boundEdit<TbrxDBMaskEditLabeled>(ds, gbSabre, "edNum", "Num", QStringLiteral("Номер бланка"));
    edNum->SetEditMask(QStringLiteral("9999999999;0;_"));
    edCh = ScsTicketDlg::BoundEdit<TbrxDBMaskEditLabeled>(ds, gbSabre, "edCh", "Ch", QStringLiteral("К/р"));
    edCh->SetEditMask(QStringLiteral("!9;0;_"));
    gbSabre->layout()->addWidget(edNum);
    gbSabre->layout()->addWidget(edCh);
    grRem = Group(head, "grRem", QString());
    edRem = boundEdit<TbrxDBButtonEditLabeled>(ds, grRem, "edRem", "Rem", QStringLiteral("Примечание"));
    edRem->setToolTip(QStringLiteral("ENDORSMENTS/RESTRICTIONS (CARBON)"));
    edRem->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edRemButtonClick(); }); };
    grRem->layout()->addWidget(edRem);

    // Seven columns. In row 2 the blank number takes columns 0 and 1 and the remark columns 2 to
    // 6; LayoutRemark moves the remark when the blank number is hidden.
    grid->addWidget(edDate, 0, 0);
    grid->addWidget(edKodAvia, 0, 1);
    grid->addWidget(grNum, 0, 2, 1, 2);
    grid->addWidget(grBsoType, 0, 4);
    grid->addWidget(cbEticket, 0, 5);
    grid->addWidget(ceAlien, 0, 6);
    grid->addWidget(grReestr, 1, 0);
    grid->addWidget(grCurrency, 1, 1);
    grid->addWidget(grValidator, 1, 2);
    grid->addWidget(grKassir, 1, 3, 1, 2);
    grid->addWidget(grOrg, 1, 5, 1, 2);
    grid->addWidget(gbSabre, 2, 0, 1, 2);
    grid->addWidget(grRem, 2, 2, 1, 5);

    // Leaving a single edit recalculates or checks its own value; leaving a whole group, hooked
    // further down, runs the checks that need the number and its check digit together.
    ScsTicketDlg::OnExit(edSabreNum, [this] { edSabreNumExit(); });
    ScsTicketDlg::OnExit(edNum, [this] { edNumExit(); });
    ScsTicketDlg::OnExit(edCh, [this] { edChExit(); });
    ScsTicketDlg::OnExit(edKodAvia, [this] { edKodAviaExit(); });
    ScsTicketDlg::OnExit(edpValidator, [this] { edpValidatorExit(); });
    ScsTicketDlg::RefuseNumberWithBlanks(edSabreNum);
    ScsTicketDlg::RefuseNumberWithBlanks(edNum);
    // Guards the currency at the moment of the change, in addition to the read-only state set in
    // LoadDetails: a receipt may have been printed since the dialog was loaded.
    TbrxDBSupport::Of(edpCurrency)->validate = [this] {
        if (Sale() && Sale()->IsCheckPrinted(false))
            throw EFWError(QStringLiteral("Изменение невозможно. Напечатан чек!"));
        return true;
    };
    ScsTicketDlg::OnGroupExit(grNum, [this] { grNumExit(); });
    ScsTicketDlg::OnGroupExit(gbSabre, [this] { gbSabreExit(); });
    ScsTicketDlg::OnGroupExit(grValidator, [this] { grValidatorExit(); });
}

void TFormReportDetailsBase1::buildButtons()
{
    QFrame *panel = ButtonPanel();
    // The cast is unchecked and relies on the base class giving the button panel a QHBoxLayout.
    auto *layout = static_cast<QHBoxLayout *>(panel->layout());
    const auto button = [panel](const char *name, const QString &text) {
        auto *b = new QPushButton(text, panel);
        b->setObjectName(QLatin1String(name));
        // In a QDialog, Enter can press an auto-default button; without this line Enter in an edit
        // could start a new blank or a receipt.
        b->setAutoDefault(false);
        return b;
    };
    btnNew = button("btnNew", QStringLiteral("Новый"));
    btnNew->setToolTip(QStringLiteral("Ctrl+Ins"));
    btnChkCopy = button("btnChkCopy", QStringLiteral("Копия"));
    btnChkCopy->hide();
    btnPrintChk = button("btnPrintChk", QStringLiteral("Чек"));
    btOpl = button("btOpl", QStringLiteral("Опл."));
    // a layout row: hidden buttons take no place, the row keeps to the right
    int at = 0;
    // Positions 0 to 3 put these buttons, in this order, before those the base class has already
    // placed in the row.
    for (QPushButton *b : {btnNew, btnChkCopy, btnPrintChk, btOpl})
        layout->insertWidget(at++, b);
    connect(btnNew, &QPushButton::clicked, this, SlotEdge([this](bool) { btnNewClick(); }));
    connect(btnPrintChk, &QPushButton::clicked, this, SlotEdge([this](bool) { btnPrintChkClick(); }));
    connect(btnChkCopy, &QPushButton::clicked, this, SlotEdge([this](bool) { btnChkCopyClick(); }));
    connect(btOpl, &QPushButton::clicked, this, SlotEdge([this](bool) { btOplClick(); }));
}

TpdSale *TFormReportDetailsBase1::Sale() const
{
    // Null when the dialog has no working copy or the copy is not a TpdSale; the handlers test for
    // it before they use the sale.
    return qobject_cast<TpdSale *>(WorkingCopy());
}

int TFormReportDetailsBase1::OperationCode() const
{
    TpdSale *sale = Sale();
    // Without a sale the code is 0, which equals none of the codes tested in this class: 2 for a
    // refund, 3 and 4.
    return sale ? sale->OperationCode() : 0;
}

QString TFormReportDetailsBase1::StatusSuffix(int status)
{
    // The range check protects the array access below: -1 or 7 gives an empty suffix. Status 4
    // gives " (Ручной)", or in English the resource sScsTicketStatus4 with the built-in "
    // (Manual)".
    if (status < 0 || status > 6)
        return QString();
    if (IsEnglish())
        return ResourceText(qPrintable(QStringLiteral("sScsTicketStatus%1").arg(status)), StatusEn[status]);
    return QString::fromUtf8(StatusRu[status]);
}

// Makes the controls show what was set straight in the sale. It may leave the dataset in browse
// state, which is why LoadDetails calls Edit after it.
void TFormReportDetailsBase1::reloadHead()
{
    TPDListDataset *ds = DatasetHead();
    if (!ds->Active())
        return;
    // a new sale has no stored row for the refresh's cancel to read back: the head, which never
    // saves on post, is posted instead, so the sale keeps what the opener and the dialog set
    if (ds->State() != TPDListDataset::dsBrowse && Sale() && !Sale()->HasID())
        ds->Post();
    ds->Refresh();
}

// Fills the dialog from the working copy and is run again by btnNewClick when the dialog moves to
// another blank. The sale is completed first (validator, status, cashier), then the head is
// reread, then the locks and buttons that depend on the result are set.
void TFormReportDetailsBase1::LoadDetails()
{
    TpdSale *sale = Sale();
    const int mode = GetEditMode();
    // The working copy is the first argument here and the opener's object the second; ApplyChanges
    // calls it the other way round after saving.
    if (TParamsEdit *edit = EditParams())
        KeepLoadedReports(sale, qobject_cast<TpdSale *>(edit->PDObject));
    if (sale) {
        // The title is set anew at each load, so the "[добавление]" that btnNewClick appends does
        // not pile up over several blanks.
        m_baseCaption = sale->TypeOperationName() + StatusSuffix(sale->TicketStatus()->ValueIndex());
        setWindowTitle(m_baseCaption);
        edpCurrency->SetReadOnly(sale->IsCheckPrinted(false));
    }
    TFormBaseGridDetailsDB::LoadDetails();
    if (!sale)
        return;
    TDMSession *session = GetSession();
    // Applies to new and copied sales opened under a master object. The flow process and status
    // are read before ClearForNewSale and put back after it, so that clearing cannot lose the
    // place in the flow the opener chose.
    if ((mode == TParamsEdit::mdInsert || mode == TParamsEdit::mdCopy) && GetMasterObject()) {
        const TObjectID process = sale->FlowProcessInID();
        const TObjectID status = sale->ProcessStatusID();
        if (mode == TParamsEdit::mdInsert)
            sale->ClearForNewSale();
        sale->SetFlowProcessInID(process);
        sale->SetProcessStatusID(status);
        // The validator is searched by the text in the edit, the sale's organization and date. One
        // match is taken with id and name; with none or several the id is cleared, so an ambiguous
        // name does not pick a validator by chance.
        std::unique_ptr<TpdScsValidatorList> found(TpdScsValidatorList::CreateByFilter(
            session, edpValidator->text().trimmed(), QString(), sale->OrgID(), sale->Dat(), 0));
        if (found->Count() == 1) {
            auto *v = static_cast<TpdScsValidator *>(found->Item(0));
            sale->SetValidatorID(v->GetID());
            sale->SetValidatorName(v->Validator());
        } else {
            sale->SetValidatorID(TObjectID());
        }
    }
    if (mode == TParamsEdit::mdInsert) {
        // Status 4 is " (Ручной)" in the status table: a sale entered by hand in this dialog.
        sale->TicketStatus()->SetValueIndex(4);
        sale->SetTypeOperationByService();
        // The cashier of the report comes first; the current user's cashier is the fallback when
        // the report is of another kind or the sale still has none.
        if (auto *kassir = qobject_cast<TpdScsReportKassirBase *>(sale->GetReport()))
            sale->SetMolID(kassir->MolID());
        if (sale->MolID().isNull())
            if (TpdMol *mol = GetCurrentMol(session))
                sale->SetMolID(mol->GetID());
    }
    // The airline code starts read-only from buildHead and is opened while the ticket number or
    // the blank type is missing, for then the code is still needed to identify the blank.
    if (mode != TParamsEdit::mdView && (sale->SabreNum().isEmpty() || sale->BsoTypeID().isNull()))
        edKodAvia->SetReadOnly(false);
    btnNew->setVisible(mode != TParamsEdit::mdView);
    // Reread after the assignments above, which went past the dataset; Edit follows because the
    // reread can end in browse state, where typing would have no record to go to.
    reloadHead();
    if (mode != TParamsEdit::mdView && DatasetHead()->Active())
        DatasetHead()->Edit();
    // For a refund the validator cannot be picked from the book; its name can still be typed and
    // is looked up in edpValidatorExit.
    const bool refund = OperationCode() == 2;
    edpValidator->button(0)->setVisible(!refund);
    // While the sale is in no ReportBuch report, a date or cashier that is already filled is
    // locked; an empty one stays open so that it can be entered.
    if (sale->ReportBuchID().isNull()) {
        if (sale->Dat().value != 0)
            edDate->SetReadOnly(true);
        if (!sale->MolID().isNull())
            edpKassir->SetReadOnly(true);
    }
    // A sale tied to a document keeps its blank number.
    if (!sale->DocID().isNull())
        edNum->SetReadOnly(true);
    TbrxDBSupport::Of(edpCurrency)->ShowValue();
    UpdatePayButtons();
    Localize();
}

// Works in layers, later ones overriding earlier: the enabled states, then hiding by report, then
// the choice between payment and receipt buttons. The order matters, as the last step must be able
// to hide what the first has shown. Example: status 4, edit mode, a cashier report, no ReportBuch,
// no receipt, cash desk in use: btOpl is visible and enabled, both receipt buttons are hidden.
void TFormReportDetailsBase1::UpdatePayButtons()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    const bool view = GetEditMode() == TParamsEdit::mdView;
    const int status = sale->TicketStatus()->ValueIndex();
    const bool kassa = GetScsUseKassa(GetSession());
    const bool lenient = sale->IsCheckPrinted(true);
    const bool strict = sale->IsCheckPrinted(false);
    // Excluded are status 0 (loaded), 5 (already sent for payment) and 6 (paid), besides view mode
    // and a sale with a printed receipt.
    btOpl->setEnabled(kassa && !lenient && !view && status != 0 && status != 5 && status != 6);
    // A receipt needs at least one payment line; an empty payment list keeps the button hidden.
    const bool check = FiscalMode() && !lenient && !view && status != 0 && sale->GetPayList()->Count() > 0;
    btnPrintChk->setEnabled(check);
    btnPrintChk->setVisible(check);
    // The copy asks for the strict form of the receipt test, while the two buttons above are
    // blocked by the lenient one.
    const bool copy = FiscalMode() && strict && !view && status != 0;
    btnChkCopy->setEnabled(copy);
    btnChkCopy->setVisible(copy);
    // Payment and receipts belong to a sale that is in a cashier report and not yet in a
    // ReportBuch report; otherwise the three buttons go, whatever was set above.
    if (!sale->ReportBuchID().isNull() || sale->ReportKassirID().isNull()) {
        btOpl->hide();
        btnPrintChk->hide();
        btnChkCopy->hide();
    } else {
        btOpl->setVisible(kassa);
    }
    // The cash desk setting decides between two ways of paying: with it the ticket is sent for
    // payment, without it the receipt is printed from this dialog.
    if (kassa) {
        btnPrintChk->hide();
        btnChkCopy->hide();
    } else {
        btOpl->hide();
    }
}

void TFormReportDetailsBase1::FormShow()
{
    TFormBaseGridDetailsDB::FormShow();
    TpdSale *sale = Sale();
    edSabreNum->setFocus();
    // A new or copied sale counts as modified from the start, even if the user presses OK without
    // typing anything.
    if (sale && (GetEditMode() == TParamsEdit::mdInsert || GetEditMode() == TParamsEdit::mdCopy))
        sale->SetModified(true);
    // cbEticket is a plain check box and not bound to the dataset, so its state is carried by
    // hand: from the sale here, back to it in cbEticketClick. The paper blank's number is hidden
    // for an e-ticket.
    if (sale)
        cbEticket->setChecked(sale->ETicket() == 1);
    gbSabre->setVisible(!cbEticket->isChecked());
    LayoutRemark();
}

bool TFormReportDetailsBase1::FormKeyDown(QKeyEvent *event)
{
    // Ctrl+Ins follows the button's visibility, so it does nothing in view mode, where LoadDetails
    // hides btnNew. True tells the caller that the key is used up.
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ControlModifier && btnNew->isVisible()) {
        RunGuarded([this] { btnNewClick(); });
        return true;
    }
    return TFormBaseGridDetailsDB::FormKeyDown(event);
}

void TFormReportDetailsBase1::LayoutRemark()
{
    // For an e-ticket the blank number group is hidden and the remark takes the full row, columns
    // 0 to 6; otherwise it starts at column 2, right of that group. It is taken out of the grid
    // first because it is to have one cell range, not two.
    const bool eticket = Sale() && Sale()->ETicket() == 1;
    auto *grid = static_cast<QGridLayout *>(PanelHead()->layout());
    grid->removeWidget(grRem);
    if (eticket)
        grid->addWidget(grRem, 2, 0, 1, 7);
    else
        grid->addWidget(grRem, 2, 2, 1, 5);
}

// --- numbers -------------------------------------------------------------------------------------

void TFormReportDetailsBase1::edSabreNumExit()
{
    // The check digit is calculated from the number and overwrites a typed one. It goes straight
    // to the sale, so the edit has to be told to show it.
    if (TpdSale *sale = Sale()) {
        sale->SetSabreCh(sale->CalcSabreCheckDigit());
        TbrxDBSupport::Of(edSabreCH)->ShowValue();
    }
}

void TFormReportDetailsBase1::edNumExit()
{
    // The same for the paper blank's number and its own check digit; a digit typed after this is
    // tested in edChExit and again when the group is left.
    if (TpdSale *sale = Sale()) {
        sale->SetCh(sale->CalcCheckDigit());
        TbrxDBSupport::Of(edCh)->ShowValue();
    }
}

void TFormReportDetailsBase1::edChExit()
{
    TpdSale *sale = Sale();
    // 0 and 6 pass, -1 and 7 raise the error.
    if (sale && (sale->Ch() < 0 || sale->Ch() > 6))
        throw EFWError(QStringLiteral("Контрольный разряд должен быть равен от 0 до 6."));
}

// Run when the number group is left and when the e-ticket box is clicked. Neutral blanks (Alien is
// 1) are left as entered. The type is determined first, then the check digit, and the head is
// shown before the test, so the user sees the detected type beside the message. A mismatch is
// logged and reported but not thrown: editing can go on.
void TFormReportDetailsBase1::detectFromTicketNumber()
{
    TpdSale *sale = Sale();
    if (!sale || sale->Alien() == 1)
        return;
    sale->DetectBsoType(false);
    sale->SetSabreCh(sale->CalcSabreCheckDigit());
    reloadHead();
    if (!sale->CheckBlankNumberType()) {
        const QString text = QStringLiteral("Номер бланка не соответствует типу БСО или длине номера.");
        sale->WriteLog(1, text, QStringLiteral("Редактирование билета"), 4);
        ShowMessage(text);
    }
}

void TFormReportDetailsBase1::grNumExit()
{
    detectFromTicketNumber();
}

// Shared by leaving the blank group and by ApplyChanges, so a number is also tested when the user
// presses OK without having visited the group. An e-ticket has no separate blank, so its blank
// check digit is skipped; neutral blanks skip both tests.
void TFormReportDetailsBase1::checkBlankNumbers()
{
    TpdSale *sale = Sale();
    if (!sale || sale->Alien() == 1)
        return;
    sale->CheckSabreNum();
    if (sale->ETicket() != 1)
        ScsTicketDlg::CheckBlankCheckDigit(sale, edNum);
}

void TFormReportDetailsBase1::gbSabreExit()
{
    checkBlankNumbers();
}

void TFormReportDetailsBase1::cbEticketClick()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // The flag goes into the sale before the detection and the layout, because both work from the
    // sale and not from the check box.
    sale->SetETicket(cbEticket->isChecked() ? 1 : 0);
    if (sale->Alien() != 1)
        detectFromTicketNumber();
    gbSabre->setVisible(!cbEticket->isChecked());
    LayoutRemark();
}

// --- airline, validator, choosers ----------------------------------------------------------------

void TFormReportDetailsBase1::edKodAviaButtonClick()
{
    TpdSale *sale = Sale();
    QVariant id;
    if (!sale || !SelectFromNsi(QStringLiteral("id"), id, ScsOfficeBooks::Org, QStringLiteral("Авиакомпании")))
        return;
    // The book returns the organization's id, while the sale stores the airline's code; the
    // organization is loaded to read its KODDIGITAL parameter. A cancelled choice leaves the sale
    // as it was.
    TpdOrg org(GetSession());
    org.Load(id.value<TObjectID>());
    sale->SetKodAvia(org.GetParamValue(QStringLiteral("KODDIGITAL")));
    reloadHead();
}

void TFormReportDetailsBase1::edKodAviaExit()
{
    // Exactly three blanks, the full length of the edit, send the focus back; any other text lets
    // the user leave.
    if (edKodAvia->text() == QStringLiteral("   "))
        edKodAvia->lineEdit()->setFocus();
}

void TFormReportDetailsBase1::edpValidatorChange()
{
    QLineEdit *line = edpValidator->lineEdit();
    // The text is cut before the error is raised, so the edit already holds an accepted value when
    // the message appears: "123456789" becomes "12345678".
    if (line->text().size() > 8) {
        line->setText(line->text().left(8));
        throw EFWError(QStringLiteral("Не более 8 символов"));
    }
}

void TFormReportDetailsBase1::edpValidatorButtonClick()
{
    TpdSale *sale = Sale();
    QVariant id;
    if (!sale || !SelectFromNsi(QStringLiteral("id"), id, ScsOfficeBooks::Validator))
        return;
    const TObjectID chosen = id.value<TObjectID>();
    // Choosing the same validator again changes nothing and saves rereading the head.
    if (chosen == sale->ValidatorID())
        return;
    sale->SetValidatorID(chosen);
    if (TpdScsValidator *v = sale->Validator())
        sale->SetValidatorName(v->Validator());
    reloadHead();
}

// Two ways of accepting a typed validator. For a refund the text is a name, searched with the
// organization and date, and the first match is taken. Otherwise it must be a number, which is
// searched by code without organization or date, and an unknown one sends the focus back with the
// sale unchanged.
void TFormReportDetailsBase1::edpValidatorExit()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    const QString typed = edpValidator->lineEdit()->text().trimmed();
    TDMSession *session = GetSession();
    if (OperationCode() == 2) {
        std::unique_ptr<TpdScsValidatorList> found(
            TpdScsValidatorList::CreateByFilter(session, typed, QString(), sale->OrgID(), sale->Dat(), 0));
        // No match for a refund clears the id but does not hold the user in the edit.
        if (found->Count() == 0) {
            sale->SetValidatorID(TObjectID());
        } else {
            auto *v = static_cast<TpdScsValidator *>(found->Item(0));
            sale->SetValidatorID(v->GetID());
            sale->SetValidatorName(v->Validator());
        }
        return;
    }
    const QString current = sale->Validator() ? sale->Validator()->Validator() : QString();
    // An untouched name ends here. Without this test a validator whose name has letters could not
    // be left, as the digit test below would return the focus each time.
    if (typed == current.trimmed())
        return;
    static const QRegularExpression digitsAndBlanks(QStringLiteral("^[0-9 ]*$"));
    if (!digitsAndBlanks.match(typed).hasMatch()) {
        edpValidator->lineEdit()->setFocus();
        return;
    }
    // Blanks are allowed as separators and dropped for the search: "12 34 567" looks for
    // "1234567".
    QString code = typed;
    code.remove(QLatin1Char(' '));
    std::unique_ptr<TpdScsValidatorList> found(
        TpdScsValidatorList::CreateByFilter(session, QString(), code, TObjectID(), TDateTime(), 0));
    // An empty code is refused whatever the search found: it names no validator, and taking the
    // first row would set an arbitrary one.
    if (code.isEmpty() || found->Count() == 0) {
        edpValidator->lineEdit()->setFocus();
        return;
    }
    auto *v = static_cast<TpdScsValidator *>(found->Item(0));
    sale->SetValidatorID(v->GetID());
    sale->SetValidatorName(v->Validator());
    TbrxDBSupport::Of(edpValidator)->ShowValue();
}

void TFormReportDetailsBase1::grValidatorExit()
{
    TpdSale *sale = Sale();
    // On leaving the group the name is taken again from the validator the id points to, so a typed
    // text that was not accepted does not stay in the sale. Refunds keep the typed name.
    if (sale && OperationCode() != 2 && sale->Validator()) {
        sale->SetValidatorName(sale->Validator()->Validator());
        TbrxDBSupport::Of(edpValidator)->ShowValue();
    }
}

// Returns false without touching the text when there is no sale or the choice is cancelled; true
// therefore also tells the caller that Sale() is not null.
bool TFormReportDetailsBase1::PickAirlineText(const QString &list, const QString &caption, QString &text)
{
    TpdSale *sale = Sale();
    if (!sale)
        return false;
    // the airline code is a condition on the data, never part of the text
    TNsiChoice choice;
    // The key field is the name itself, so the value returned by the choice is the text and not an
    // id.
    choice.KeyFields = QStringLiteral("Name");
    choice.NodeNum = ScsOfficeBooks::Texts;
    choice.FilterName = list;
    choice.Caption = caption;
    choice.ListParam = QVariantList {list, sale->KodAvia()};
    QVariant value;
    if (!SelectFromNsi(choice, value))
        return false;
    text = value.toString();
    return true;
}

void TFormReportDetailsBase1::edRemButtonClick()
{
    QString text;
    if (!PickAirlineText(QStringLiteral("SCS_ENDORSMENTS"), QStringLiteral("ENDORSMENTS/RESTRICTIONS (CARBON)"), text))
        return;
    // No test of Sale() is needed here: PickAirlineText has returned true.
    Sale()->SetRem(text);
    TbrxDBSupport::Of(edRem)->ShowValue();
}

// --- OK --------------------------------------------------------------------------------------------

bool TFormReportDetailsBase1::Validate()
{
    // The edit that still has the focus has not passed its text on yet; without this the checks
    // would see the old value. ApplyChanges starts the same way, as it can be called on its own.
    commitPendingEdits();
    TpdSale *sale = Sale();
    if (!sale)
        return TFormBaseGridDetailsDB::Validate();
    // A refusal comes in two forms: an exception with the reason, or false after a message was
    // shown. Callers have to allow for both.
    sale->CheckPaySum();
    const QString validator = sale->ValidatorName();
    // Eight blanks count as empty too; eight is the longest validator edpValidatorChange lets
    // through.
    if (validator.isEmpty() || validator == QStringLiteral("        "))
        throw EFWError(QStringLiteral("Не заполнен валидатор"));
    if (!TFormBaseGridDetailsDB::Validate())
        return false;
    if (sale->CurFareID().isNull()) {
        QMessageBox::warning(this, QStringLiteral("Предупреждение"), QStringLiteral("Не введена валюта оплаты"));
        return false;
    }
    return true;
}

// Brings the sums up to date, tests the numbers, posts the head and saves the sale, then lets the
// base class finish. The checks come before Save, so an exception from one of them leaves the sale
// unsaved.
bool TFormReportDetailsBase1::ApplyChanges()
{
    commitPendingEdits();
    TpdSale *sale = Sale();
    if (!sale)
        return TFormBaseGridDetailsDB::ApplyChanges();
    // The unpaid tax sum is set first, ahead of the recalculation of the taxes and the text of the
    // payment types.
    sale->SetPsumTax(sale->GetTaxList()->GetSumPSumFareUnpaid());
    sale->RecalcTaxSums();
    sale->RefreshTypeOplTxt();
    if (sale->Alien() != 1)
        sale->CheckNumbers();
    // The duplicate test is for paper blanks; an e-ticket is covered by the ticket number test
    // that follows.
    if (!cbEticket->isChecked() && sale->ExistsDuplicate())
        throw EFWError(ScsTicketDlg::DuplicateOperationText());
    if (gbSabre->isEnabled() && sale->ExistsSabreNum()) {
        // The focus is moved before the throw, so that the user is in the number to be corrected
        // once the message is closed.
        edSabreNum->setFocus();
        if (OperationCode() == 3)
            throw EFWError(QStringLiteral("Билет №") + sale->SabreNum() + QStringLiteral(" уже существует."));
        throw EFWError(QStringLiteral("Билет с номером %1 и операцией %2 уже существует")
                           .arg(sale->SabreNum(), sale->TypeOperationName()));
    }
    // An e-ticket has no blank of its own, so the ticket number and its check digit serve as the
    // blank's. Ten digits fit a double exactly: "2412345678" becomes 2412345678.
    if (cbEticket->isChecked()) {
        sale->SetNum(sale->SabreNum().toDouble());
        sale->SetCh(sale->SabreCh());
    }
    checkBlankNumbers();
    sale->RunCheckProcs(1);
    // The head must be posted before Save, otherwise the record would still be open for editing
    // while the sale is stored.
    if (DatasetHead()->Active() && DatasetHead()->State() != TPDListDataset::dsBrowse)
        DatasetHead()->Post();
    sale->Save();
    // The opener's list of added documents gets the saved sale's id (once), so that the opening
    // list finds its row; the id is taken after the save, so a failed save adds nothing.
    if (TParamsEdit *edit = EditParams(); edit && edit->AddedDocs) {
        const QString id = IDToStr(sale->GetID());
        if (!edit->AddedDocs->contains(id))
            edit->AddedDocs->append(id);
    }
    const bool applied = TFormBaseGridDetailsDB::ApplyChanges();
    // After the save the roles are reversed compared with LoadDetails: the opener's object comes
    // first and the working copy second.
    if (TParamsEdit *edit = EditParams())
        KeepLoadedReports(qobject_cast<TpdSale *>(edit->PDObject), sale);
    return applied;
}

// --- commands ------------------------------------------------------------------------------------

void TFormReportDetailsBase1::btnNewClick()
{
    // Saves the current sale, turns the working copy into a new record with the same data and asks
    // for the next number. If none is given, the new record is deleted and the dialog goes back to
    // the saved sale. Both outcomes commit, so no half-made copy stays in the open transaction.
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // Operation 4 is an attached blank, which cannot serve as the pattern for another.
    if (OperationCode() == 4)
        throw EFWError(QStringLiteral("Нельзя скопировать бланк с присоединённого"));
    if (auto *report = qobject_cast<TpdScsReport *>(sale->GetReport()); report && IsReportFiscal(report))
        return;
    TDMSession *session = GetSession();
    sale->SetModified(true);
    // The current blank has to be stored first: the copy is read back from the database, and the
    // working copy is about to lose its identity. A refusal leaves the dialog on the same sale.
    if (!Validate() || !ApplyChanges())
        return;
    // A second object of the same class holds the saved state. It is needed twice: as the source
    // of the copy and, if no number is given, to restore the lines.
    std::unique_ptr<TpdSale> saved(qobject_cast<TpdSale *>(TPDObject::Create(sale->metaObject(), session)));
    saved->Load(sale->GetID());
    session->Commit();
    // the next blank: a new record with the state of this one
    const TObjectID oldId = saved->GetID();
    // the lines read with the saved sale stay its own: the new record starts without any
    sale->FreeDetailList();
    sale->FreeTaxList();
    for (TPDList *lines : std::initializer_list<TPDList *> {sale->GetTaxDetailList(), sale->GetPayList(), sale->GetSaleAdvancedList()})
        lines->Clear();
    // With a null id the object stands for no stored row, so the save below creates a new one
    // instead of overwriting the sale just saved.
    sale->SetID(TObjectID());
    sale->Assign(saved.get());
    sale->SetModified(true);
    sale->Save();
    // the lines are new rows of the new sale; the saved sale keeps its own
    const TObjectID newId = sale->GetID();
    // The id is needed before the lines can be copied, hence the first Save above. Each line gets
    // the old values first, then loses its id and is pointed at the new sale; the other order
    // would let Assign put the old state over them.
    const auto copyLines = [newId](TPDList *from, TPDList *to) {
        for (int i = 0; i < from->Count(); ++i) {
            TPDObject *line = to->AddNew();
            line->Assign(from->Item(i));
            line->SetID(TObjectID());
            line->setProperty("ScsSaleID", QVariant::fromValue(newId));
        }
    };
    copyLines(saved->GetTaxList(), sale->GetTaxList());
    copyLines(saved->GetTaxDetailList(), sale->GetTaxDetailList());
    copyLines(saved->GetPayList(), sale->GetPayList());
    // The copied payments have not been on a receipt, so they must not carry the old receipt
    // number.
    for (int i = 0; i < sale->GetPayList()->Count(); ++i)
        static_cast<TpdPay *>(sale->GetPayList()->Item(i))->SetNumCheck(0);
    sale->Save();
    for (TPDList *lines : std::initializer_list<TPDList *> {sale->GetTaxList(), sale->GetTaxDetailList(), sale->GetPayList()})
        lines->SaveAll();
    TFillNumParams params;
    params.Session = session;
    params.PDObject = sale;
    params.Mode = 0;
    params.KodAvia = sale->KodAvia();
    params.TreeNum = ScsOfficeBooks::Tickets;
    params.OrgID = sale->OrgID();
    params.ReportID = sale->GetReportID();
    // The number dialog is told which sale the new one was made from; the date and e-ticket flag
    // also come from that saved sale.
    params.RelatedSaleID = oldId;
    params.Kind = 2;
    params.SaleDate = saved->Dat();
    params.ETicket = saved->ETicket();
    QString failure;
    int result = 0;
    // A cancel (EAbort) is silent. Any other error is kept as text and thrown only after the new
    // record has been removed; letting it out here would leave the copy behind.
    try {
        result = TFormFillNum::ExecuteFillNum(params);
    } catch (const EAbort &) {
    } catch (const std::exception &e) {
        failure = ExceptionMessage(e);
    }
    if (result == 1) {
        sale->Save();
        session->Commit();
    } else {
        // no next blank: the new record goes, the dialog shows the sale it was made from
        sale->Delete();
        session->Commit();
        sale->FreeDetailList();
        sale->FreeTaxList();
        for (TPDList *lines : std::initializer_list<TPDList *> {sale->GetTaxDetailList(), sale->GetPayList()})
            lines->Clear();
        // The working copy becomes the old sale again. Its lists were emptied just before, so that
        // the lines of the deleted copy do not mix with the ones put back below.
        sale->Load(oldId);
        // the saved sale's lines again, as they are stored
        const auto reload = [](TPDList *mine, TPDList *stored) {
            for (int i = 0; i < stored->Count(); ++i)
                mine->AddNew()->Assign(stored->Item(i));
        };
        reload(sale->GetTaxDetailList(), saved->GetTaxDetailList());
        reload(sale->GetPayList(), saved->GetPayList());
        if (TParamsEdit *edit = EditParams(); edit && edit->PDObject)
            edit->PDObject->Load(oldId);
        LoadDetails();
        // Raised last, when the dialog already shows the restored sale.
        if (!failure.isEmpty())
            throw EFWError(failure);
        return;
    }
    // Set before LoadDetails, which reads the mode: as mdInsert it would call ClearForNewSale and
    // wipe the data just copied.
    SetEditMode(TParamsEdit::mdCopy);
    LoadDetails();
    setWindowTitle(windowTitle() + QStringLiteral(" [добавление]"));
    // Tells the opener that its list has to be read again, since a sale was added while the dialog
    // stays open.
    if (TParamsEdit *edit = EditParams())
        edit->ListChanged = true;
    if (auto *flow = dynamic_cast<TParamsEditFlow *>(EditParams()))
        flow->FullRefresh = true;
    edSabreNum->setFocus();
}

// Checks and commits the sale, has the sum confirmed, writes it to the payments that belong on a
// receipt and prints. The commit comes before the printing, so the receipt is for a stored sale.
void TFormReportDetailsBase1::btnPrintChkClick()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    if (!AskYesNo(QStringLiteral("После печати чека изменения будут невозможны. Продолжить?"), TQuestionKind::QuestionNoDefault))
        return;
    TDMSession *session = GetSession();
    sale->SetModified(true);
    if (!Validate())
        return;
    ApplyChanges();
    sale->RunCheckProcs(4);
    session->Commit();
    // Stops a second press while the sum is being confirmed; the refusals below enable the button
    // again before they throw.
    btnPrintChk->setEnabled(false);
    double sum = 0;
    QString currency;
    QList<TpdPay *> fiscal;
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        auto *pay = static_cast<TpdPay *>(pays->Item(i));
        TpdTypePay *type = pay->ScsTypePay();
        // Payments without a type, or of a type with TypeKassaCheck 0, do not go on a receipt and
        // keep their sums.
        if (!type || type->TypeKassaCheck() == 0)
            continue;
        fiscal << pay;
        sum = pay->Psum();
        currency = pay->Currency() ? pay->Currency()->Kod() : QString();
        // Cash ("CA") is offered rounded by the cash rule of its currency; the dialog also gets
        // the unrounded sum for comparison.
        if (type->ShortName() == QStringLiteral("CA"))
            sum = ScsRoundCashSum(session, pay->CurrencyID(), sum);
    }
    QString text = QString::number(sum, 'f', 2);
    const double unrounded = fiscal.isEmpty() ? 0 : fiscal.last()->Psum();
    const auto &ask = ScsOfficeHooks().AskSum;
    // Without an installed sum dialog the printing is refused too: no receipt goes out with an
    // unconfirmed sum.
    if (!ask || ask(sale->SabreNum(), currency, text, unrounded, sale->Rem()) != 1) {
        btnPrintChk->setEnabled(true);
        throw EFWError(QStringLiteral("Операция печати чека прекращена"));
    }
    double confirmed = 0;
    // The text comes back from the dialog and may have been changed, so it is read as a number
    // again; an unreadable one ends the printing before a payment is altered.
    if (!ScsReadSum(text, &confirmed)) {
        btnPrintChk->setEnabled(true);
        throw EFWError(QStringLiteral("Операция печати чека прекращена"));
    }
    for (TpdPay *pay : fiscal) {
        pay->SetPsum(confirmed);
        pay->Save();
    }
    pays->RecalcAll();
    PrintSaleCheck(session, this, sale, sale->ReportKassirID());
    // Success is judged by the receipt itself. Once it is printed the dialog closes as with OK.
    // Otherwise printing can be tried again, but Cancel is blocked, as the sale is already
    // committed and could not be undone by it.
    if (sale->IsCheckPrinted(true)) {
        done(mrOk);
        return;
    }
    btnPrintChk->setEnabled(true);
    btnCancel()->setEnabled(false);
}

void TFormReportDetailsBase1::btnChkCopyClick()
{
    ScsTicketDlg::PrintCheckCopy(GetSession(), this, Sale(), btnPrintChk);
}

// The way of paying used with the cash desk: after the confirmation the sale is checked, saved and
// committed, and then handed over for payment, so what is sent is what is stored.
void TFormReportDetailsBase1::btOplClick()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    if (!AskYesNo(QStringLiteral("После отправки на оплату изменения будут невозможны. Продолжить?"),
                  TQuestionKind::QuestionNoDefault))
        return;
    TDMSession *session = GetSession();
    if (!Validate())
        return;
    ApplyChanges();
    sale->RunCheckProcs(4);
    session->Commit();
    btOpl->setEnabled(false);
    // The last argument is run by the sending routine and not here; it makes the receipt button
    // usable again.
    ScsTicketDlg::SendTicketForPayment(session, sale, this, [this] { btnPrintChk->setEnabled(true); });
}

// --- captions --------------------------------------------------------------------------------------

void TFormReportDetailsBase1::Localize()
{
    TFormBaseGridDetailsDB::Localize();
    // The Russian captions were already set when the controls were built, so there is nothing to
    // replace.
    if (!IsEnglish())
        return;
    // Each row gives a control, its resource name and the built-in English text. A new control
    // with a caption needs a row here, or it stays Russian in the English interface.
    const struct
    {
        QWidget *control;
        const char *name, *text;
    } captions[] = {{edDate, "sScsTicketDate", "Date"},
                    {edCpn, "sScsTicketCpn", "coupon"},
                    {edKodAvia, "sScsTicketKodAvia", "Airline"},
                    {edSabreNum, "sScsTicketSabreNum", "Number"},
                    {edSabreCH, "sScsTicketSabreCH", "c/p"},
                    {edCh, "sScsTicketCh", "c/p"},
                    {grBsoType, "sScsTicketBsoType", "Type"},
                    {cbEticket, "sScsTicketEticket", "Etkt"},
                    {ceAlien, "sScsTicketAlien", "Alien"},
                    {grKassir, "sScsTicketKassir", "Manager"},
                    {grOrg, "sScsTicketOrg", "Organization"},
                    {grValidator, "sScsTicketValidator", "Place of issue"},
                    {grCurrency, "sScsTicketCurrency", "Currency"},
                    {grReestr, "sScsTicketReestr", "Register"},
                    {edNum, "sScsTicketNum", "Blank"},
                    {edRem, "sScsTicketRem", "Endorsments/Restrictions"},
                    {btnNew, "sScsTicketNew", "New"},
                    {btOpl, "sScsTicketOpl", "Pay"},
                    {btnPrintChk, "sScsTicketPrintChk", "Receipt"},
                    {btnChkCopy, "sScsTicketChkCopy", "Copy"}};
    for (const auto &c : captions) {
        const QString text = ResourceText(c.name, c.text);
        // The caption is set differently for each kind of control, so the kinds are tried in turn;
        // QAbstractButton covers push buttons and check boxes alike. A control of a kind not
        // listed is passed over without a message, so a row with a new kind also needs a branch.
        if (auto *box = qobject_cast<QGroupBox *>(c.control))
            box->setTitle(text);
        else if (auto *button = qobject_cast<QAbstractButton *>(c.control))
            button->setText(text);
        else if (auto *labeled = qobject_cast<TbrxDBMaskEditLabeled *>(c.control))
            labeled->EditLabel()->setText(text);
        else if (auto *labeled = qobject_cast<TbrxDBEditLabeled *>(c.control))
            labeled->EditLabel()->setText(text);
        else if (auto *labeled = qobject_cast<TbrxDBButtonEditLabeled *>(c.control))
            labeled->EditLabel()->setText(text);
        else if (auto *labeled = qobject_cast<TbrxDBDateEditLabeled *>(c.control))
            labeled->EditLabel()->setText(text);
    }
}
