// The short ticket dialogs.
#include "scs_sp_sale_dlg_shot.h"

#include "scs_office_books.h"
#include "scs_ticket_dlg_common.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>

#include <flow/windows/flow_dlg_registry.h>

#include <forms/base/form_base_message.h>
#include <forms/base/params_edit.h>
#include <forms/base/slot_edge.h>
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
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

// The blank-type book of the refund's chooser.
constexpr int BsoTypeBook = 6025;
// An annulment entered without a reservation-system number carries this one, whose check digit
// with coupon 0 is 3: the sale model reads it as no ticket number.
const char AnnulmentTicketNum[] = "2460000000";
// Set together with AnnulmentTicketNum in ApplyChanges, before CheckNumbers runs, so number and
// digit have to be changed as a pair.
constexpr int AnnulmentTicketCh = 3;

// The operation code the shadow payment gives the sale (annulment 3, else sale 1 for a sum that
// is not negative outside the refund dialog, else refund 2).
int shortPayOperationCode(TpdSale *sale, bool annulment, bool refund)
{
    if (annulment)
        return 3;
    // The && binds tighter than the ?:, so both conditions must hold for code 1. A sum of 0 counts
    // as a sale, -150 outside the refund dialog gives 2, and in the refund dialog even +150 gives
    // 2.
    return sale->SPsum() >= 0 && !refund ? 1 : 2;
}

} // namespace

// The plain entry is the base dialog with both flags off; the two variants reach the same
// protected constructor with one flag set.
TFormScsSpSaleDlgShot::TFormScsSpSaleDlgShot(QWidget *owner, const QString &keySuffix)
    : TFormScsSpSaleDlgShot(owner, keySuffix, false, false)
{
}

// The flags are set in the initialiser list because build() already reads them to hide or unlock
// controls.
TFormScsSpSaleDlgShot::TFormScsSpSaleDlgShot(QWidget *owner, const QString &keySuffix, bool annulment, bool refund)
    : TFormBaseDBGridDlg(owner, keySuffix)
    , m_annulment(annulment)
    , m_refund(refund)
{
    setObjectName(QStringLiteral("FormScsSpSaleDlgShot"));
    setWindowTitle(QStringLiteral("Упрощённый ввод бланка"));
    build();
    // a short dialog has no lines
    DBGrid()->hide();
    resize(560, 260);
}

// The child controls are deleted later, by the QWidget destructor, while the group-exit callbacks
// registered in build() capture this and call its methods.
TFormScsSpSaleDlgShot::~TFormScsSpSaleDlgShot()
{
    // the focus leaves the edits while the dialog's parts are still there
    hide();
}

// Creates the edits over the head dataset, so what the user types reaches the sale through its
// fields, then adapts the form to the variant. The edits stay created in each variant and are at
// most hidden, so the public control pointers remain usable.
void TFormScsSpSaleDlgShot::build()
{
    QFrame *head = PanelHead();
    head->setFixedHeight(170);
    TPDListDataset *ds = DatasetHead();
    auto *grid = new QGridLayout(head);
    grid->setContentsMargins(6, 6, 6, 6);

    grBsoType = ScsTicketDlg::Group(head, "grBsoType", QStringLiteral("Тип бланка"));
    edpBsoType = ScsTicketDlg::BoundEdit<TbrxDBButtonEditLabeled>(ds, grBsoType, "edpBsoType", "BsoType.CodeSim", QString());
    // The edit shows the code of the linked blank type, while the link itself is BsoTypeID; typing
    // here would not choose a record. The refund unlocks the button further down.
    edpBsoType->SetReadOnly(true);
    edpBsoType->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edpBsoTypeButtonClick(); }); };
    grBsoType->layout()->addWidget(edpBsoType);

    grBso = ScsTicketDlg::Group(head, "grBso", QStringLiteral("№ БСО"));
    edNum = ScsTicketDlg::BoundEdit<TbrxDBMaskEditLabeled>(ds, grBso, "edNum", "Num", QStringLiteral("Номер"));
    edNum->SetEditMask(QStringLiteral("9999999999;0;_"));
    edCh = ScsTicketDlg::BoundEdit<TbrxDBMaskEditLabeled>(ds, grBso, "edCh", "Ch", QStringLiteral("К/р"));
    edCh->SetEditMask(QStringLiteral("!9;0;_"));
    grBso->layout()->addWidget(edNum);
    grBso->layout()->addWidget(edCh);

    grTicket = ScsTicketDlg::Group(head, "grTicket", QStringLiteral("Номер билета"));
    edCpn = ScsTicketDlg::BoundEdit<TbrxDBEditLabeled>(ds, grTicket, "edCpn", "Cpn", QStringLiteral("Куп"));
    edKodAvia = ScsTicketDlg::BoundEdit<TbrxDBEditLabeled>(ds, grTicket, "edKodAvia", "KodAvia", QStringLiteral("Код а/к"));
    edKodAvia->setMaxLength(3);
    // The code is not typed by the user: LoadDetails gives it to a new ticket.
    edKodAvia->SetReadOnly(true);
    edSabreNum = ScsTicketDlg::BoundEdit<TbrxDBMaskEditLabeled>(ds, grTicket, "edSabreNum", "SabreNum", QStringLiteral("Номер"));
    edSabreNum->SetEditMask(QStringLiteral("9999999999;0;_"));
    edSabreCh = ScsTicketDlg::BoundEdit<TbrxDBMaskEditLabeled>(ds, grTicket, "edSabreCh", "SabreCh", QStringLiteral("К/р"));
    edSabreCh->SetEditMask(QStringLiteral("!9;0;_"));
    for (QWidget *w : std::initializer_list<QWidget *> {edCpn, edKodAvia, edSabreNum, edSabreCh})
        grTicket->layout()->addWidget(w);

    edpCurrency = ScsTicketDlg::BoundEdit<TbrxDBButtonEditLabeled>(ds, head, "edpCurrency", "SCurrency.Kod", QStringLiteral("Валюта"));
    edpCurrency->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edpCurrencyButtonClick(); }); };
    edSum = ScsTicketDlg::BoundEdit<TbrxDBCurrencyEditLabeled>(ds, head, "edSum", "SPsum", QStringLiteral("Сумма"));
    edpPay = ScsTicketDlg::BoundEdit<TbrxDBButtonEditLabeled>(ds, head, "edpPay", "SPay.ShortName", QStringLiteral("Тип оплаты"));
    // No click handler is attached here, unlike the currency: the edit is told which id field to
    // fill and which book to open.
    edpPay->SetSelectFieldID(QStringLiteral("SPayID"));
    edpPay->SelectTreeNum = ScsOfficeBooks::TypePay;
    edpPay->SetSelectFieldRefresh(QStringLiteral("1"));

    grid->addWidget(grBsoType, 0, 0);
    grid->addWidget(grBso, 0, 1, 1, 2);
    grid->addWidget(grTicket, 1, 0, 1, 3);
    grid->addWidget(edpCurrency, 2, 0);
    grid->addWidget(edSum, 2, 1);
    grid->addWidget(edpPay, 2, 2);

    ScsTicketDlg::RefuseNumberWithBlanks(edNum);
    ScsTicketDlg::RefuseNumberWithBlanks(edSabreNum);
    // The check hangs on the whole group and not on the number edit, so number and check digit can
    // both be entered before they are compared.
    ScsTicketDlg::OnGroupExit(grBso, [this] { grBsoExit(); });
    ScsTicketDlg::OnGroupExit(grTicket, [this] { grTicketExit(); });

    aShowMask = AddDocumentAction(this, "aShowMask", QStringLiteral("Исходный файл"), QKeySequence(Qt::CTRL | Qt::Key_M));
    pmMainMenu()->addAction(aShowMask);
    connect(aShowMask, &QAction::triggered, this, [this] { RunGuarded([this] { aShowMaskExecute(); }); });
    // the short dialog's head is its whole content: nothing to read again
    SetActionHandler(QStringLiteral("aRefresh"), [] {});

    // The payment fields are only hidden; ApplyChanges still calls ApplySimplePayment, with its
    // annulment argument set to 1.
    if (m_annulment) {
        setWindowTitle(QStringLiteral("Аннулирование"));
        edSum->hide();
        edpPay->hide();
    }
    if (m_refund) {
        setWindowTitle(QStringLiteral("Возврат"));
        // Two locks are involved: the control is unlocked so that its button works, then the inner
        // line edit is locked again, so a type can be picked but not typed.
        edpBsoType->SetReadOnly(false);
        edpBsoType->lineEdit()->setReadOnly(true);
    } else {
        edpBsoType->button(0)->setVisible(false);
    }
}

// Gives null when there is no working copy or it is of another class, so the result has to be
// tested before it is dereferenced.
TpdSale *TFormScsSpSaleDlgShot::Sale() const
{
    return qobject_cast<TpdSale *>(WorkingCopy());
}

// Needed after code has changed the sale object directly: the bound edits show the dataset's
// values and would otherwise keep the old ones. An inactive dataset is left alone.
void TFormScsSpSaleDlgShot::reloadHead()
{
    TPDListDataset *ds = DatasetHead();
    if (!ds->Active())
        return;
    ds->Refresh();
    // After the refresh the dataset may be in browse state; it is put back into edit so that the
    // user can go on typing. View mode stays in browse.
    if (GetEditMode() != TParamsEdit::mdView && ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
}

// Prepares the sale in a fixed order: defaults of a new ticket, payment fields, blank number,
// title, first save, sign of the sum, and at the end the reload that brings all of it into the
// edits.
void TFormScsSpSaleDlgShot::LoadDetails()
{
    TFormBaseDBGridDlg::LoadDetails();
    TpdSale *sale = Sale();
    if (!sale)
        return;
    const int mode = GetEditMode();
    if (mode == TParamsEdit::mdInsert) {
        sale->SetKodAvia(QStringLiteral("628"));
        sale->TicketStatus()->SetValueIndex(4);
        // A new ticket takes the first day of its report as its date; without a report the date is
        // not touched.
        if (TPDObject *report = sale->GetReport())
            sale->setProperty("Dat", report->property("DatBegin"));
    }
    FillSimplePayment(sale, m_annulment);
    // A ticket entered over a master sale continues its numbering: master blank 1000041 proposes
    // 1000042.
    if (mode == TParamsEdit::mdInsert)
        if (auto *master = qobject_cast<TpdSale *>(GetMasterObject()))
            sale->SetNum(master->Num() + 1);
    // A named flow process replaces the window title set in build().
    const QString process = sale->FlowProcessName();
    if (!process.isEmpty())
        setWindowTitle(process);
    // A sale without an ID is saved at once, so the record exists before the user edits it. View
    // mode writes nothing.
    if (mode != TParamsEdit::mdView && (sale->GetModified() || !sale->HasID()))
        sale->Save();
    // Refund sums are kept negative: 1500 and -1500 both become -1500, so reopening does not flip
    // the sign. The negative sum also makes shortPayOperationCode return 2 again on OK. This runs
    // after the save above, so the change waits in the working copy.
    if (!m_annulment && sale->OperationCode() == 2)
        sale->SetSPsum(-std::fabs(sale->SPsum()));
    reloadHead();
}

void TFormScsSpSaleDlgShot::FormShow()
{
    TFormBaseDBGridDlg::FormShow();
    edNum->setFocus();
}

// --- field checks --------------------------------------------------------------------------------

void TFormScsSpSaleDlgShot::grBsoExit()
{
    ScsTicketDlg::CheckBlankCheckDigit(Sale(), edNum);
}

// Checks the number first, then completes the sale from its report, and for an annulment derives
// the blank type. An exception at any step skips the rest, including the final reload.
void TFormScsSpSaleDlgShot::grTicketExit()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    ScsTicketDlg::CheckTicketCheckDigit(sale, edSabreNum);
    if (!m_refund) {
        try {
            // EAbort has its own handler ahead of the general one, so it passes through unchanged;
            // other errors move the focus to the blank number and go on as EFWError with the same
            // text.
            sale->FillFromReport();
        } catch (const EAbort &) {
            throw;
        } catch (const std::exception &e) {
            edNum->setFocus();
            throw EFWError(ExceptionMessage(e));
        }
    }
    if (m_annulment) {
        // The type is detected from the ticket number, so this comes after the number has been
        // checked and the report applied; the check digit is then tested again on the updated
        // sale.
        sale->DetectBsoType(false);
        reloadHead();
        ScsTicketDlg::CheckTicketCheckDigit(sale, edSabreNum);
    }
    reloadHead();
}

// The present id goes into the chooser, and the choice is written through the dataset, not
// straight into the sale, so the head must be in edit state first. View mode and a cancelled
// choice change nothing.
void TFormScsSpSaleDlgShot::chooseInto(const char *idField, int book)
{
    TpdSale *sale = Sale();
    if (!sale || GetEditMode() == TParamsEdit::mdView)
        return;
    QVariant value = sale->property(idField);
    if (!SelectFromNsi(QStringLiteral("ID"), value, book))
        return;
    // The chooser may hand back a list of keys or a single one. A list of 7 and 9 yields 7; a
    // plain 7 converts to an empty list, and the value itself is used.
    const QVariantList keys = value.toList();
    TPDListDataset *ds = DatasetHead();
    if (ds->Active() && ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    ds->SetFieldValue(QLatin1String(idField), QVariant::fromValue(VariantToObjectID(keys.isEmpty() ? value : keys.first())));
    // the head is read again with the names of the chosen records
    reloadHead();
}

void TFormScsSpSaleDlgShot::edpCurrencyButtonClick()
{
    chooseInto("SCurrencyID", ScsOfficeBooks::Currency);
}

void TFormScsSpSaleDlgShot::edpBsoTypeButtonClick()
{
    // The button is hidden outside the refund, but the handler is public, so the variant is tested
    // here as well.
    if (m_refund)
        chooseInto("BsoTypeID", BsoTypeBook);
}

void TFormScsSpSaleDlgShot::aShowMaskExecute()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // The text stored with the sale comes first; if it is empty, the input file of the first
    // additional record is shown. With neither, the window opens empty.
    QString text = sale->FileSabre();
    if (text.isEmpty()) {
        TpdSaleAdvancedList *sources = sale->GetSaleAdvancedList();
        if (sources && sources->Count() > 0)
            text = static_cast<TpdSaleAdvanced *>(sources->Item(0))->FileIn();
    }
    TFormBaseMessage window(this);
    window.setObjectName(QStringLiteral("FormShowMask"));
    window.setWindowTitle(QStringLiteral("Исходный файл системы бронирования"));
    window.mText()->setPlainText(text);
    window.mText()->setReadOnly(true);
    window.resize(800, 400);
    window.exec();
}

// --- OK --------------------------------------------------------------------------------------------

bool TFormScsSpSaleDlgShot::Validate()
{
    // Pending input must be written to the sale first, or the checks below would read the values
    // from before the last edit.
    commitPendingEdits();
    TpdSale *sale = Sale();
    if (!sale)
        return TFormBaseDBGridDlg::Validate();
    // An annulment may leave the ticket number empty, since ApplyChanges fills in the placeholder
    // afterwards; the old-blank setting waives it too. Blank number and blank type are required in
    // each variant.
    const bool ticketNeeded = !m_annulment && !GetScsIsOldBlank(GetSession());
    if ((ticketNeeded && sale->SabreNum().trimmed().isEmpty()) || sale->Num() == 0 || sale->BsoTypeID().isNull())
        throw EFWError(QStringLiteral("Бланк не заполнен."));
    return TFormBaseDBGridDlg::Validate();
}

// Fills and checks an annulment's number, tests for a duplicate, and only then writes payment,
// head and sale, before the base class finishes. Returning false after the box means the changes
// were not applied.
bool TFormScsSpSaleDlgShot::ApplyChanges()
{
    commitPendingEdits();
    TpdSale *sale = Sale();
    if (!sale)
        return TFormBaseDBGridDlg::ApplyChanges();
    if (m_annulment) {
        if (sale->SabreNum().trimmed().isEmpty()) {
            sale->SetSabreNum(QLatin1String(AnnulmentTicketNum));
            sale->SetSabreCh(AnnulmentTicketCh);
        }
        // Comes after the placeholder is filled in, so the check sees the number that will be
        // stored.
        sale->CheckNumbers();
    }
    sale->RefreshTypeOplTxt();
    // The blank is tested with the operation the payment will give it before anything is
    // written: a refused blank leaves its payments and totals as they were.
    const TObjectID operation = sale->TypeOperationID();
    // The created operation object belongs to this method and serves only to turn the code into an
    // ID.
    std::unique_ptr<TpdScsTypeOperation> target(
        TpdScsTypeOperation::CreateByCode(GetSession(), shortPayOperationCode(sale, m_annulment, m_refund)));
    // ExistsDuplicate looks at the sale as it stands, so the future operation is put in for the
    // length of the test and taken out again before the answer is used.
    sale->SetTypeOperationID(target->GetID());
    const bool duplicate = sale->ExistsDuplicate();
    sale->SetTypeOperationID(operation);
    if (duplicate) {
        QMessageBox::information(this, QStringLiteral("Информация"), ScsTicketDlg::DuplicateOperationText(), QMessageBox::Yes);
        return false;
    }
    ApplySimplePayment(sale, m_annulment ? 1 : 0, m_refund);
    TPDListDataset *ds = DatasetHead();
    // Post is meant for a dataset being edited or inserted, so a head in browse state is skipped.
    // It precedes Save so that the last field values are part of what is saved.
    if (ds->Active() && ds->State() != TPDListDataset::dsBrowse)
        ds->Post();
    sale->Save();
    return TFormBaseDBGridDlg::ApplyChanges();
}

// --- the variants ------------------------------------------------------------------------------------

TFormScsSpSaleDlgShotAnn::TFormScsSpSaleDlgShotAnn(QWidget *owner, const QString &keySuffix)
    : TFormScsSpSaleDlgShot(owner, keySuffix, true, false)
{
}

// Across the three constructors at most one flag is set, so annulment and refund do not combine.
TFormScsSpSaleDlgShotRefund::TFormScsSpSaleDlgShotRefund(QWidget *owner, const QString &keySuffix)
    : TFormScsSpSaleDlgShot(owner, keySuffix, false, true)
{
}

namespace {

// Pairs a dialog's meta-object, from which the registry key is taken, with its UTF-8 description.
struct TShotDialog
{
    TFormClass cls;
    const char *description;
};

const TShotDialog ShotDialogs[] = {
    {&TFormScsSpSaleDlgShot::staticMetaObject, "Упрощенный ввод бланка"},
    {&TFormScsSpSaleDlgShotAnn::staticMetaObject, "Аннулирование упрощенным вводом бланка"},
    {&TFormScsSpSaleDlgShotRefund::staticMetaObject, "Возврат упрощенным вводом бланка"},
};

} // namespace

// A class name that is already found is skipped, so a second call adds no second entry.
void RegisterScsSpSaleDlgShot()
{
    for (const TShotDialog &d : ShotDialogs)
        if (!FindFlowDlgForm(QLatin1String(d.cls->className()), true))
            RegisterFlowDlgForm(d.cls, QString::fromUtf8(d.description));
}

// Goes through the same table as the registration, so a dialog added there is covered by both.
void UnregisterScsSpSaleDlgShot()
{
    for (const TShotDialog &d : ShotDialogs)
        UnregisterFlowDlgForm(d.cls);
}
