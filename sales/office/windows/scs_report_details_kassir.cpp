// The cashier's money-operation dialogs.
#include "scs_report_details_kassir.h"
#include "scs_ticket_dlg_common.h"
#include "scs_office_books.h"

#include <sales/office/scs_office_payment.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <flow/windows/flow_dlg_registry.h>

#include <forms/base/localization_res.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>

#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_staff.h>
#include <finance/model/fin_settings.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {
namespace kassir_dlg {

// The English caption of a resource entry: the language file's text when it gives one.
// The process settings of the money operations, in the order they are checked.
const char *const MoneyProcessKeys[] = {"FLOW_FR_MONEY_SALE_CA",   "FLOW_FR_MONEY_SALE_CC",   "FLOW_FR_MONEY_SALE_IN",
                                        "FLOW_FR_MONEY_REFUND_CA", "FLOW_FR_MONEY_REFUND_CC", "FLOW_FR_MONEY_REFUND_IN"};

// Shown both as the tooltip and as the placeholder of the person edit; the typed text goes to the
// chooser in edMolPayButtonClick.
const QString PersonHint = QStringLiteral("Введите шаблон для быстрого поиска");

// One entry of the registration table. The class name serves as the key for finding the dialog,
// and the description is UTF-8 text, decoded when the entry is registered.
struct TRegistered
{
    const QMetaObject *cls;
    const char *description;
};

// Drives both registering and unregistering, so a further dialog needs just one entry here.
// Descriptions repeat among the entries; the class tells them apart.
const TRegistered Registered[] = {
    {&TFormReportDetailsBaseKassir::staticMetaObject, "Операции кассира"},
    {&TFormReportDetailsBaseKassirMol::staticMetaObject, "Операции кассира"},
    {&TFormReportDetailsBaseKassirMolPay::staticMetaObject, "Прием/передача между кассирами"},
    {&TFormReportDetailsBaseKassirMoney::staticMetaObject, "Денежные операции кассира"},
    {&TFormReportDetailsBaseKassirMoneyMol::staticMetaObject, "Денежные операции кассира"},
};

} // namespace kassir_dlg
} // namespace

// --- the base dialog --------------------------------------------------------------------------------

TFormReportDetailsBaseKassir::TFormReportDetailsBaseKassir(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBaseKassir"));
    setWindowTitle(QStringLiteral("Операции кассира"));
    // Has to run in this constructor: the derived ones call addPerson straight afterwards, which
    // needs the grid made here.
    buildControls();
}

TFormReportDetailsBaseKassir::~TFormReportDetailsBaseKassir()
{
    // the focus leaves the edits while the dialog's parts are still there
    hide();
}

// Builds what all the cashier dialogs share. The controls take grid rows 0 to 3, rows 4 and 5 stay
// free for addPerson, and the stretch on row 6 takes up spare height so the edits keep together at
// the top.
void TFormReportDetailsBaseKassir::buildControls()
{
    QWidget *client = ClientArea();
    TPDListDataset *ds = DatasetHead();
    auto *grid = new QGridLayout(client);
    grid->setContentsMargins(8, 8, 8, 8);

    edpCurrency = new TbrxDBButtonEditLabeled(client);
    edpCurrency->setObjectName(QStringLiteral("edpCurrency"));
    edpCurrency->SetDataSource(ds);
    // The edit shows the currency's code, while the field named for selection is the ID, which
    // ApplyChanges and btnPrintChkClick read from the document.
    edpCurrency->SetDataField(QStringLiteral("CurFare.Kod"));
    edpCurrency->SetSelectFieldID(QStringLiteral("CurFareID"));
    edpCurrency->SelectTreeNum = ScsOfficeBooks::Currency;
    edpCurrency->SetSelectFieldRefresh(QStringLiteral("1"));
    edpCurrency->EditLabel()->setText(QStringLiteral("Валюта"));
    edpCurrency->SetLabelPosition(TEditLabelLink::lpAbove);
    TbrxDBSupport *currency = TbrxDBSupport::Of(edpCurrency);
    // The handler calls the edit's own exit step itself and only then reformats the sum, because
    // formatSum reads the currency from the document.
    currency->OnExit = [this, currency](QWidget *) {
        currency->ExitStep();
        RunGuarded([this] { edpCurrencyExit(); });
    };

    edPsumTotal = new TbrxDBCurrencyEditLabeled(client);
    edPsumTotal->setObjectName(QStringLiteral("edPsumTotal"));
    edPsumTotal->SetDataSource(ds);
    edPsumTotal->SetDataField(QStringLiteral("PsumTotal"));
    edPsumTotal->EditLabel()->setText(QStringLiteral("Сумма"));
    edPsumTotal->SetLabelPosition(TEditLabelLink::lpAbove);

    lbRemPay1 = new QLabel(QStringLiteral("Описание"), client);
    lbRemPay1->setObjectName(QStringLiteral("lbRemPay1"));
    edRemPay1 = new TbrxButtonEdit(client);
    edRemPay1->setObjectName(QStringLiteral("edRemPay1"));
    lbRemPay1->setBuddy(edRemPay1->lineEdit());
    connect(edRemPay1, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { edRemPay1ButtonClick(); }); });
    // textEdited is emitted for typing only, not for setText, so filling the edit in LoadDetails
    // does not mark the document as modified.
    connect(edRemPay1->lineEdit(), &QLineEdit::textEdited, this, [this] { RunGuarded([this] { edRemPay1Change(); }); });

    lbNumCheck = new QLabel(QStringLiteral("№"), client);
    lbNumCheck->setObjectName(QStringLiteral("lbNumCheck"));
    edNumCheck = new QLineEdit(client);
    edNumCheck->setObjectName(QStringLiteral("edNumCheck"));
    edNumCheck->setReadOnly(true);
    // stays read-only whatever the dialog's state
    edNumCheck->setProperty("Tag", 1);
    lbNumCheck->setBuddy(edNumCheck);

    // row 0 holds the captions the currency and sum edits carry above themselves
    grid->setRowMinimumHeight(0, 14);
    grid->addWidget(edpCurrency, 1, 0);
    grid->addWidget(edPsumTotal, 1, 1);
    auto *number = new QHBoxLayout;
    number->addWidget(lbNumCheck);
    number->addWidget(edNumCheck, 1);
    grid->addLayout(number, 1, 2);
    grid->addWidget(lbRemPay1, 2, 0, 1, 3);
    grid->addWidget(edRemPay1, 3, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);
    setMinimumWidth(460);

    // "Копия" and "Чек" before OK and "Отмена", hidden until the loading shows them
    auto *buttons = static_cast<QHBoxLayout *>(ButtonPanel()->layout());
    btnChkCopy = new QPushButton(QStringLiteral("Копия"), ButtonPanel());
    btnChkCopy->setObjectName(QStringLiteral("btnChkCopy"));
    // Push buttons in a dialog are auto-default, so without this Enter in an edit could press the
    // button.
    btnChkCopy->setAutoDefault(false);
    btnChkCopy->hide();
    btnPrintChk = new QPushButton(QStringLiteral("Чек"), ButtonPanel());
    btnPrintChk->setObjectName(QStringLiteral("btnPrintChk"));
    btnPrintChk->setAutoDefault(false);
    btnPrintChk->hide();
    // Both go in at position 0, so the one inserted last stands first: the copy button, then the
    // check button, then those already in the panel.
    buttons->insertWidget(0, btnPrintChk);
    buttons->insertWidget(0, btnChkCopy);
    connect(btnPrintChk, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnPrintChkClick(); }); });
    connect(btnChkCopy, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnChkCopyClick(); }); });
}

// Called from the constructors of the person variants. Creating edMolPay is what makes hasPerson()
// true, and with it loading, choosing and the check on printing take the person into account.
void TFormReportDetailsBaseKassir::addPerson(const QString &caption, bool setsRemark)
{
    m_personSetsRemark = setsRemark;
    auto *grid = static_cast<QGridLayout *>(ClientArea()->layout());
    lbMolPay = new QLabel(caption, ClientArea());
    lbMolPay->setObjectName(QStringLiteral("lbMolPay"));
    edMolPay = new TbrxButtonEdit(ClientArea());
    edMolPay->setObjectName(QStringLiteral("edMolPay"));
    edMolPay->setToolTip(kassir_dlg::PersonHint);
    edMolPay->lineEdit()->setPlaceholderText(kassir_dlg::PersonHint);
    lbMolPay->setBuddy(edMolPay->lineEdit());
    grid->addWidget(lbMolPay, 4, 0, 1, 3);
    grid->addWidget(edMolPay, 5, 0, 1, 3);
    connect(edMolPay, &GridButtonEdit::buttonClicked, this, [this](int) { RunGuarded([this] { edMolPayButtonClick(); }); });
}

// Null when there is no working copy or it is not a sale, so callers test the result before using
// it.
TpdSale *TFormReportDetailsBaseKassir::Document() const
{
    return qobject_cast<TpdSale *>(WorkingCopy());
}

QString TFormReportDetailsBaseKassir::GetPayTypeCode()
{
    return QStringLiteral("CA");
}

QString TFormReportDetailsBaseKassir::GetCheckRemark()
{
    TpdSale *doc = Document();
    return doc ? doc->MolName() : QString();
}

// Without a document or a currency the sum gets two decimals; otherwise the currency's RoundTo
// decides, so a currency with 0 shows whole sums.
void TFormReportDetailsBaseKassir::formatSum()
{
    TpdSale *doc = Document();
    TpdCurrency *currency = doc ? doc->CurFare() : nullptr;
    SetDecimalPlaces(edPsumTotal, currency ? currency->RoundTo() : 2);
}

void TFormReportDetailsBaseKassir::lockSums(bool readOnly)
{
    edpCurrency->SetReadOnly(readOnly);
    edPsumTotal->SetReadOnly(readOnly);
}

// --- loading ---------------------------------------------------------------------------------------

void TFormReportDetailsBaseKassir::LoadDetails()
{
    TpdSale *doc = Document();
    if (doc && hasPerson()) {
        // the person of the first payment line
        TpdPayList *pays = doc->GetPayList();
        TpdPay *pay = pays->Count() > 0 ? pays->GetItem(0) : nullptr;
        // Reset to an empty ID when there is no payment line, so that a second load does not keep
        // the person of the document before.
        m_molPayId = pay ? pay->MolID() : TObjectID();
        edMolPay->setText(pay && pay->Mol() ? pay->Mol()->GetName() : QString());
    }
    TFormBaseDB::LoadDetails();
    // Without a sale only the base loading takes place; everything below reads the document.
    if (!doc)
        return;
    TDMSession *session = GetSession();
    const bool view = GetEditMode() == TParamsEdit::mdView;
    const bool fiscal = FiscalMode();
    // Replaces the title given in the constructor with the name of the document's process.
    setWindowTitle(doc->FlowProcessName());
    formatSum();
    // Whatever touched the document up to here is part of loading and must not count as a change
    // by the user.
    doc->SetModified(false);

    btnPrintChk->setVisible(fiscal && !view);
    // Button and edits are first put back to their open state, because an earlier load may have
    // left them locked.
    btnPrintChk->setEnabled(true);
    lockSums(false);
    // Once the check is printed in fiscal mode, currency and sum must go on matching it, so both
    // are locked. The description is not covered by this lock.
    if (doc->IsCheckPrinted(true) && fiscal) {
        btnPrintChk->setEnabled(false);
        lockSums(true);
    }
    TpdPayList *pays = doc->GetPayList();
    // A new document has no payment line yet; ApplyChanges creates it on the first save.
    if (pays->Count() > 0) {
        TpdPay *pay = pays->GetItem(0);
        edRemPay1->setText(pay->Reason());
        edNumCheck->setText(QString::number(pay->NumCheck()));
    }
    lbNumCheck->setVisible(fiscal);
    edNumCheck->setVisible(fiscal);
    // Stands after the setVisible above so that it wins: with a ReportBuchID or the GetScsUseKassa
    // setting the check button is hidden even in fiscal mode.
    if (!doc->ReportBuchID().isNull() || GetScsUseKassa(session))
        btnPrintChk->hide();
    // A copy is offered only when all four conditions hold: fiscal mode, a printed check, a dialog
    // not opened for viewing, and a ticket status other than index 0.
    const bool copy = fiscal && doc->IsCheckPrinted(false) && !view && doc->TicketStatus()->ValueIndex() != 0;
    btnChkCopy->setEnabled(copy);
    btnChkCopy->setVisible(copy);
    Localize();
}

// --- description and person ------------------------------------------------------------------------

void TFormReportDetailsBaseKassir::edRemPay1ButtonClick()
{
    QVariant value;
    if (!SelectFromNsi(QStringLiteral("name"), value, 12014))
        return;
    QLineEdit *line = edRemPay1->lineEdit();
    // The chosen name goes in front of what is already there, so "май" with the choice "Аванс"
    // becomes "Аванс май". The cursor then moves to the end for further typing.
    line->setText(value.toString() + QLatin1Char(' ') + line->text());
    line->setCursorPosition(int(line->text().size()));
    // setText does not emit textEdited, so edRemPay1Change is not called and the change has to be
    // marked here.
    if (TpdSale *doc = Document())
        doc->SetModified(true);
}

// The description is not bound to the dataset. Typing only marks the document as modified; the
// text itself reaches the payment line's reason in ApplyChanges.
void TFormReportDetailsBaseKassir::edRemPay1Change()
{
    if (TpdSale *doc = Document())
        doc->SetModified(true);
}

void TFormReportDetailsBaseKassir::edMolPayButtonClick()
{
    TpdSale *doc = Document();
    // The chooser does nothing in a dialog opened for viewing, so the person cannot be changed
    // there.
    if (!doc || !hasPerson() || GetEditMode() == TParamsEdit::mdView)
        return;
    // the cursor on the current person; the typed text goes along as the search template
    TNsiChoice choice;
    // The order of these fields is the order of the value list in both directions: element 0 is
    // the ID, element 1 the name. Changing it means changing the list passed in and both reads
    // after the choice.
    choice.KeyFields = QStringLiteral("id;name");
    choice.NodeNum = ScsOfficeBooks::Kassir;
    QVariant value = QVariantList {QVariant::fromValue(m_molPayId), edMolPay->text()};
    if (!SelectFromNsi(choice, value))
        return;
    const QVariantList chosen = value.toList();
    m_molPayId = VariantToObjectID(chosen.value(0));
    const QString name = chosen.value(1).toString();
    // ID and shown name are set together from one choice; ApplyChanges stores the ID, not the
    // text.
    edMolPay->setText(name);
    // TFormReportDetailsBaseKassirMolPay passes false to addPerson and sets the remark in its own
    // ApplyChanges.
    if (m_personSetsRemark)
        doc->SetRem(name);
    doc->SetModified(true);
    FocusNextControl();
}

// The currency may have changed while the edit had the focus, and with it the number of decimals
// of the sum.
void TFormReportDetailsBaseKassir::edpCurrencyExit()
{
    formatSum();
}

// --- saving ----------------------------------------------------------------------------------------

bool TFormReportDetailsBaseKassir::ApplyChanges()
{
    // Brings a value still being typed into the document before anything below reads it.
    commitPendingEdits();
    TpdSale *doc = Document();
    if (!doc)
        return TFormBaseDB::ApplyChanges();
    TDMSession *session = GetSession();
    // Only a dataset in an editing state is posted; in browse state there is nothing pending.
    if (DatasetHead()->Active() && DatasetHead()->State() != TPDListDataset::dsBrowse)
        DatasetHead()->Post();
    // A virtual call: the money variants derive the code from the document's process, and throw if
    // a setting is missing. That happens before the document or its payment line is saved.
    const QString code = GetPayTypeCode();
    std::unique_ptr<TpdTypePay> type(TpdTypePay::CreateByShortName(session, code));
    // a payment line without a pay type would count as needing no check, that is as printed
    if (!type->HasID())
        throw EFWError(QStringLiteral("Тип оплаты ") + code + QStringLiteral(" не найден."));
    // the payment line refers to the stored document
    if (!doc->HasID())
        doc->Save();
    TpdPayList *pays = doc->GetPayList();
    TpdPay *pay = nullptr;
    if (pays->Count() == 0) {
        pay = static_cast<TpdPay *>(pays->AddNew());
        pay->SetScsSaleID(doc->GetID());
    } else {
        pay = pays->GetItem(0);
    }
    doc->SetPsumTotalReadOnly(doc->PsumTotal());
    doc->SetTax4(0);
    // A TpdSaleSP inside a report takes the report's first day as its date, otherwise the
    // session's working date. Entered on the 5th into a report that begins on the 1st, the
    // operation is dated the 1st.
    if (qobject_cast<TpdSaleSP *>(doc)) {
        auto *report = qobject_cast<TpdScsReport *>(doc->GetReport());
        if (!doc->GetReportID().isNull() && report)
            doc->SetDat(report->DatBegin());
        else
            doc->SetDat(GetDateWork(session));
    }
    pay->SetScsTypePayID(type->GetID());
    pay->SetCurrencyID(doc->CurFareID());
    pay->SetPsum(doc->PsumTotal());
    // The payment is in the document's own currency, so the rate is 1 and both sums equal the
    // total: a total of 1500 gives Psum 1500 and PSumFare 1500.
    pay->SetKurs(1);
    // Stays an empty ID in the dialogs without a person edit.
    pay->SetMolID(m_molPayId);
    pay->SetReason(edRemPay1->text());
    pay->SetPSumFare(doc->PsumTotal());
    pay->Save();
    // The document's remark is made anew from the person's name, a space and the description,
    // replacing what was set before. It needs the person and reason just given to the payment
    // line.
    doc->SetRem((pay->Mol() ? pay->Mol()->GetName() : QString()) + QLatin1Char(' ') + pay->Reason());
    doc->SetTypeOplTxt(type->ShortName());
    doc->Save();
    // The base step comes last, when the document and its payment line are both stored, and its
    // result is the result of the save.
    return TFormBaseDB::ApplyChanges();
}

// --- "Чек", "Копия" and closing --------------------------------------------------------------------

void TFormReportDetailsBaseKassir::PrintCheck()
{
    TpdSale *doc = Document();
    TDMSession *session = GetSession();
    // The check's text is the document's remark followed by what GetCheckRemark adds, so
    // ApplyChanges must have built the remark first, as btnPrintChkClick sees to.
    PrintCashOperationCheck(session, this, doc, doc->Rem() + QLatin1Char(' ') + GetCheckRemark());
    // Commits once the printing call has returned, so what it changed in the session is kept.
    session->Commit();
}

// Checks the input, saves and commits the operation, asks for confirmation, and prints with the
// dialog locked. Afterwards the controls are set from the document's new state. The order matters:
// the check must describe an operation that is already stored, and nothing may be edited while it
// is printed.
void TFormReportDetailsBaseKassir::btnPrintChkClick()
{
    TpdSale *doc = Document();
    if (!doc)
        return;
    commitPendingEdits();
    // Only the variants with a person edit ask for a person; in the others m_molPayId is empty by
    // design.
    if (hasPerson() && m_molPayId.isNull())
        throw EFWError(QStringLiteral("Не заполнен кассир"));
    if (doc->CurFareID().isNull())
        throw EFWError(QStringLiteral("Не заполнена валюта"));
    if (doc->PsumTotal() == 0)
        throw EFWError(QStringLiteral("Не заполнена сумма"));
    TDMSession *session = GetSession();
    // Calls the override of the actual dialog, so the rules a variant has for saving apply to
    // printing too.
    ApplyChanges();
    DatasetHead()->Refresh();
    // the operation is stored before the registrar is asked
    session->Commit();
    // Answering no only gives up the check: the operation has been committed above and the dialog
    // stays open for editing.
    if (!AskYesNo(QStringLiteral("После печать чека изменения будут невозможны. Продолжить?"), TQuestionKind::QuestionNoDefault))
        return;
    DatasetHead()->Refresh();
    SetReadOnly(true);
    btnPrintChk->setEnabled(false);
    // FormCloseQuery reads the disabled OK button as the sign of a print that did not finish.
    btnOk()->setEnabled(false);
    // a failure leaves the dialog read-only: only "Отмена" closes it
    PrintCheck();
    // Reached only when PrintCheck returns without an exception.
    SetReadOnly(false);
    TpdPayList *pays = doc->GetPayList();
    if (pays->Count() > 0)
        edNumCheck->setText(QString::number(pays->GetItem(0)->NumCheck()));
    // Asks the document rather than assuming success: if the check does not count as printed, the
    // button comes back and the sums below stay editable.
    btnPrintChk->setEnabled(!doc->IsCheckPrinted(true));
    // After printing the operation can no longer be called off, so only OK is left.
    btnCancel()->setEnabled(false);
    // The lock follows the button: a disabled button means a printed check, and then currency and
    // sum are read-only.
    lockSums(!btnPrintChk->isEnabled());
    btnOk()->setEnabled(true);
}

void TFormReportDetailsBaseKassir::btnChkCopyClick()
{
    ScsTicketDlg::PrintCheckCopy(GetSession(), this, Document(), btnPrintChk);
}

// Decides the dialog's result in three steps. A printed check turns any way of closing into OK; a
// disabled OK button turns everything but OK into cancel and closes without the base class being
// asked; in the remaining cases the base class decides. The printed check is tested first because
// it outweighs the state of the button.
bool TFormReportDetailsBaseKassir::FormCloseQuery(int &result)
{
    TpdSale *doc = Document();
    if (doc && doc->IsCheckPrinted(true)) {
        // the check is printed: whatever closed the window, the operation stands
        result = mrOk;
        return true;
    }
    if (!btnOk()->isEnabled()) {
        if (result != mrOk)
            result = mrCancel;
        return true;
    }
    return TFormBaseDB::FormCloseQuery(result);
}

// --- captions --------------------------------------------------------------------------------------

void TFormReportDetailsBaseKassir::Localize()
{
    TFormBaseDB::Localize();
    // For any other locale the Russian captions from the constructors stay in place.
    if (CurrentLocale() != 1033)
        return;
    edpCurrency->EditLabel()->setText(ScsTicketDlg::ResourceText("sScsTicketCurrency", "Currency"));
    edPsumTotal->EditLabel()->setText(ScsTicketDlg::ResourceText("sScsTicketPSumTotal", "Sum"));
    lbRemPay1->setText(ScsTicketDlg::ResourceText("sScsTicketFrameOplataDBGridReason", "Description"));
    lbNumCheck->setText(ScsTicketDlg::ResourceText("sScsTicketFrameOplataDBGridNumCheck", "No."));
    btnPrintChk->setText(ScsTicketDlg::ResourceText("sScsTicketPrintChk", "Receipt"));
    btnChkCopy->setText(ScsTicketDlg::ResourceText("sScsTicketChkCopy", "Copy"));
    // The label exists only in the person variants. Both of its Russian captions, "Кассир" and
    // "МОЛ", get the same English text.
    if (lbMolPay)
        lbMolPay->setText(ScsTicketDlg::ResourceText("sScsTicketKassir", "Cashier"));
}

// --- the person variants ---------------------------------------------------------------------------

TFormReportDetailsBaseKassirMol::TFormReportDetailsBaseKassirMol(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBaseKassir(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBaseKassirMol"));
    addPerson(QStringLiteral("Кассир"), true);
}

TFormReportDetailsBaseKassirMolPay::TFormReportDetailsBaseKassirMolPay(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBaseKassir(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBaseKassirMolPay"));
    setWindowTitle(QStringLiteral("Прием/передача между кассирами"));
    addPerson(QStringLiteral("МОЛ"), false);
    // Hidden rather than left out, because LoadDetails and ApplyChanges of the base dialog go on
    // using the description edit.
    lbRemPay1->hide();
    edRemPay1->hide();
}

QString TFormReportDetailsBaseKassirMolPay::GetCheckRemark()
{
    return QString();
}

bool TFormReportDetailsBaseKassirMolPay::ApplyChanges()
{
    // Checked before the base class stores anything, so a refused save leaves no half-written
    // operation. The focus goes to the person edit first, since the exception ends the method.
    if (MolPayID().isNull()) {
        edMolPay->lineEdit()->setFocus();
        throw EFWError(QStringLiteral("МОЛ не заполнен!"));
    }
    if (TpdSale *doc = Document())
        doc->SetRem(edMolPay->text());
    return TFormReportDetailsBaseKassir::ApplyChanges();
}

// --- the money variants ----------------------------------------------------------------------------

TFormReportDetailsBaseKassirMoney::TFormReportDetailsBaseKassirMoney(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBaseKassir(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBaseKassirMoney"));
    setWindowTitle(QStringLiteral("Денежные операции кассира"));
}

// Compares the document's process with the six configured ones. All six must be set, even those
// the document does not use, or saving stops with the name of the missing setting. The indexes
// follow MoneyProcessKeys: 2 and 5 give "IN", 1 and 4 give "CC", everything else "CA". A document
// whose process is FLOW_FR_MONEY_REFUND_CC matches index 4 and gets "CC". Reordering the keys
// would silently change the pay type.
QString TFormReportDetailsBaseKassirMoney::GetPayTypeCode()
{
    TDMSession *session = GetSession();
    TObjectID process[6];
    for (int i = 0; i < 6; ++i) {
        process[i] = ScsGet<ScsId>(session, {kassir_dlg::MoneyProcessKeys[i], ScsScope::Global});
        if (process[i].isNull())
            throw EFWError(QStringLiteral("Не настроена константа ") + QLatin1String(kassir_dlg::MoneyProcessKeys[i]));
    }
    TpdSale *doc = Document();
    const TObjectID own = doc ? doc->FlowProcessInID() : TObjectID();
    if (own == process[2] || own == process[5])
        return QStringLiteral("IN");
    if (own == process[1] || own == process[4])
        return QStringLiteral("CC");
    return QStringLiteral("CA");
}

// Prints a sale check in place of the cash operation check of the base dialog. It relies on
// btnPrintChkClick having made sure that there is a document.
void TFormReportDetailsBaseKassirMoney::PrintCheck()
{
    TpdSale *doc = Document();
    // a document made in this dialog was not read with its report: its own report is the
    // cashier report then
    TObjectID report = doc->ReportKassirID();
    if (report.isNull())
        report = doc->GetReportID();
    PrintSaleCheck(GetSession(), this, doc, report);
}

TFormReportDetailsBaseKassirMoneyMol::TFormReportDetailsBaseKassirMoneyMol(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBaseKassirMoney(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBaseKassirMoneyMol"));
    // The person edit is added on top of the money dialog, so pay type and check still come from
    // TFormReportDetailsBaseKassirMoney.
    addPerson(QStringLiteral("Кассир"), true);
}

// --- registration ----------------------------------------------------------------------------------

void RegisterReportDetailsKassirForms()
{
    // A class that is already in the registry is passed over, so calling this again adds no second
    // entry.
    for (const kassir_dlg::TRegistered &r : kassir_dlg::Registered)
        if (!FindFlowDlgForm(QLatin1String(r.cls->className()), true))
            RegisterFlowDlgForm(r.cls, QString::fromUtf8(r.description));
}

void UnregisterReportDetailsKassirForms()
{
    // Goes through the same table, so exactly the classes offered for registration are taken out.
    for (const kassir_dlg::TRegistered &r : kassir_dlg::Registered)
        UnregisterFlowDlgForm(r.cls);
}
