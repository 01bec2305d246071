// The invoices to agents: their list and the two invoice dialogs.
#include "scs_avia_invoice_forms.h"

#include "scs_avia_contract_forms.h"
#include "scs_avia_forms_support.h"

#include <avia/agreements/scs_avia_pd_contract_doc.h>
#include <avia/agreements/scs_avia_pd_invoice_doc.h>

#include <refbooks/sprstd_org.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/controls/labeled_edits.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_routines.h>

#include <QPushButton>

#include <utility>

// Lists the invoices and edits one in a dialog whose fields are bound to the head dataset, with a
// second dialog that reuses the first without its check button. Opening the dialog loads the
// details and then passes the form to StoreNewScsAviaDocument. Leaving either of the two report
// sums reopens the head, and saving checks the number before the document is stored. The check
// button shows the mismatches the document reports and, on a yes, goes on through the same path as
// OK.
TFormScsAviaInvoiceReport::TFormScsAviaInvoiceReport(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocCur(owner, keySuffix)
{
    DataGrid *grid = DBGrid();
    AddScsColumn(grid, QStringLiteral("Org.Name"), QStringLiteral("Организация"), GridColumnKind::Text, 180);
    AddScsColumn(grid, QStringLiteral("Contract.Num"), QStringLiteral("Договор"), GridColumnKind::Number, 70);
    AddScsColumn(grid, QStringLiteral("Info"), QStringLiteral("Примечание"), GridColumnKind::Text, 140);
    AddScsColumn(grid, QStringLiteral("PSum"), QStringLiteral("Сумма"), GridColumnKind::Currency, 90);
    AddScsColumn(grid, QStringLiteral("FineDat"), QStringLiteral("Дата начисления пени"), GridColumnKind::Date, 90);
    AddScsColumn(grid, QStringLiteral("PsumReport"), QStringLiteral("Сумма по отчету"), GridColumnKind::Currency, 90);
    AddScsColumn(grid, QStringLiteral("PsumKomis"), QStringLiteral("Сумма комиссионных"), GridColumnKind::Currency, 90);
    AddScsColumn(grid, QStringLiteral("ScsReport"), QStringLiteral("Отчет"), GridColumnKind::Text, 160);
    AddScsColumn(grid, QStringLiteral("DatReport"), QStringLiteral("Дата предоставления отчета"), GridColumnKind::Date,
                 90);
}

void TFormScsAviaInvoiceReport::LoadList()
{
    TFormFlowDocCur::LoadList();
    // These paths lead through the invoice's references to the organisation, agreement and
    // currency, and are added once the base has loaded the list.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Org.Name"), QStringLiteral("Contract.Num"),
                                                  QStringLiteral("Currency.Kod")});
}

// --- dialog ----------------------------------------------------------------------------------------

TFormScsAviaInvoiceDlg::TFormScsAviaInvoiceDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Инвойс"));
    QWidget *area = ClientArea();
    area->setMinimumSize(600, 420);
    // Edits start at one of two x positions, with their labels to the left. The widest run from
    // 160 to 560 and the right-hand ones from 450 to 560, inside the minimum width of 600. Rows
    // are 28 apart: 8, 36, 64 and so on.
    constexpr int left = 160;
    constexpr int right = 450;
    edNum = PlaceScsEdit<TbrxDBEditLabeled>(this, area, "edNum", QStringLiteral("№"), QStringLiteral("Num"), left, 8, 100);
    edDat = PlaceScsEdit<TbrxDBDateEditLabeled>(this, area, "edDat", QStringLiteral("Дата"), QStringLiteral("Dat"), right,
                                                8, 110);
    edOrg = PlaceScsEdit<TbrxDBEditLabeled>(this, area, "edOrg", QStringLiteral("Организация"),
                                            QStringLiteral("Org.Name"), left, 36, 400);
    edContract = PlaceScsEdit<TbrxDBEditLabeled>(this, area, "edContract", QStringLiteral("Договор"),
                                                 QStringLiteral("Contract.Num"), left, 64, 100);
    edReport = PlaceScsEdit<TbrxDBEditLabeled>(this, area, "edReport", QStringLiteral("Отчет по продаже"),
                                               QStringLiteral("ScsReport"), left, 92, 400);
    edCurrency = PlaceScsEdit<TbrxDBEditLabeled>(this, area, "edCurrency", QStringLiteral("Валюта"),
                                                 QStringLiteral("Currency.Kod"), left, 120, 100);
    edFineDat = PlaceScsEdit<TbrxDBDateEditLabeled>(this, area, "edFineDat", QStringLiteral("Дата оплаты"),
                                                    QStringLiteral("FineDat"), right, 120, 110);
    edFine = PlaceScsEdit<TbrxDBCurrencyEditLabeled>(this, area, "edFine", QStringLiteral("% пени за день"),
                                                     QStringLiteral("Fine"), left, 148, 100);
    edFineMax = PlaceScsEdit<TbrxDBCurrencyEditLabeled>(this, area, "edFineMax", QStringLiteral("% ограничения пени"),
                                                        QStringLiteral("FineMax"), right, 148, 110);
    edtPSumReport = PlaceScsEdit<TbrxDBCurrencyEditLabeled>(this, area, "edtPSumReport",
                                                            QStringLiteral("Сумма по отчету"),
                                                            QStringLiteral("PsumReport"), left, 176, 120);
    edtPsumKomis = PlaceScsEdit<TbrxDBCurrencyEditLabeled>(this, area, "edtPsumKomis", QStringLiteral("Комиссионные"),
                                                           QStringLiteral("PsumKomis"), left, 204, 120);
    edPSum = PlaceScsEdit<TbrxDBCurrencyEditLabeled>(this, area, "edPSum", QStringLiteral("К перечислению"),
                                                     QStringLiteral("PSum"), left, 232, 120);
    edInfo = PlaceScsEdit<TbrxDBEditLabeled>(this, area, "edInfo", QStringLiteral("Примечание"), QStringLiteral("Info"),
                                             left, 260, 400);
    edDatProv = PlaceScsEdit<TbrxDBDateEditLabeled>(this, area, "edDatProv", QStringLiteral("Дата проведения"),
                                                    QStringLiteral("DatProv"), left, 288, 110);
    // These four show the organisation, agreement, report and currency for information; they can't
    // be changed by typing.
    for (TbrxDBEditLabeled *edit : {edOrg, edContract, edReport, edCurrency})
        edit->SetReadOnly(true);
    // Pairs each sum with the method to run when the focus leaves it, so both get the same handler
    // below.
    const QList<std::pair<TbrxDBCurrencyEditLabeled *, void (TFormScsAviaInvoiceDlg::*)()>> sums {
        {edtPSumReport, &TFormScsAviaInvoiceDlg::edtPSumReportExit},
        {edtPsumKomis, &TFormScsAviaInvoiceDlg::edtPsumKomisExit}};
    for (const auto &[edit, step] : sums) {
        // The handler calls the edit's ExitStep itself and then the paired method. That order
        // matters because the method closes and reopens the dataset the edit is bound to. The edit
        // and method pointer are captured by value, as the list ends with the constructor.
        edit->DBSupport()->OnExit = [this, edit, step](QWidget *) {
            RunGuarded([this, edit, step] {
                edit->DBSupport()->ExitStep();
                (this->*step)();
            });
        };
    }
    btnCheck = new QPushButton(QStringLiteral("Проверка документа"), area);
    btnCheck->setObjectName(QStringLiteral("btnCheck"));
    btnCheck->setGeometry(left, 324, 160, 26);
    // Without this, a push button in a dialog can become the default one and react to Enter
    // pressed in a field.
    btnCheck->setAutoDefault(false);
    connect(btnCheck, &QPushButton::clicked, this, [this] { RunGuarded([this] { btnCheckClick(); }); });
}

// Runs while the child edits still exist; they are destroyed later, by the base destructors, when
// a focus change could otherwise call the handlers set in the constructor.
TFormScsAviaInvoiceDlg::~TFormScsAviaInvoiceDlg()
{
    ClearExitHandlers(this);
}

// Answers null when there is no working copy or it is of another class, so callers test the
// result.
TpdScsAviaInvoiceDoc *TFormScsAviaInvoiceDlg::Invoice() const
{
    return qobject_cast<TpdScsAviaInvoiceDoc *>(WorkingCopy());
}

void TFormScsAviaInvoiceDlg::FormShow()
{
    TFormBaseDB::FormShow();
    // Set after the base has shown the form. The check can lead on to saving, so it is off for a
    // read-only form and in view mode.
    btnCheck->setEnabled(!IsReadOnly() && GetEditMode() != TParamsEdit::mdView);
}

void TFormScsAviaInvoiceDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    // The base load comes first, since this step works on the document the form has loaded.
    StoreNewScsAviaDocument(this);
}

// Pending edits are committed first, so that the check and the save work on what the user typed
// last. In view mode, or without an invoice, the number check and the save are skipped and the
// base alone decides the result.
bool TFormScsAviaInvoiceDlg::ApplyChanges()
{
    commitPendingEdits();
    TpdScsAviaInvoiceDoc *doc = Invoice();
    if (doc && GetEditMode() != TParamsEdit::mdView) {
        // No result is read from the check, so only an exception can stop the save that follows.
        TpdScsAviaInvoiceDoc::CheckNumUnique(doc);
        doc->SaveKeepModified();
    }
    return TFormBaseDB::ApplyChanges();
}

// Close and Open make the bound edits read the head afresh after a sum was left. Edit must come
// last: a newly opened dataset isn't in edit state, and the user is still in the middle of
// changing the invoice.
void TFormScsAviaInvoiceDlg::reopenHead()
{
    TPDListDataset *head = DatasetHead();
    head->Close();
    head->Open();
    head->Edit();
}

void TFormScsAviaInvoiceDlg::edtPSumReportExit()
{
    reopenHead();
}

void TFormScsAviaInvoiceDlg::edtPsumKomisExit()
{
    reopenHead();
}

// Builds the whole question from the mismatch text. An empty text gives the "no errors" sentence;
// otherwise the list follows the colon directly, so any line break between them has to be part of
// the list. Both forms end with the question whether to go on saving.
QString TFormScsAviaInvoiceDlg::CheckQuestion(const QString &mismatches)
{
    const QString found = mismatches.isEmpty() ? QStringLiteral("Значения введены без ошибок.")
                                               : QStringLiteral("Список несоответсвия:") + mismatches;
    return QStringLiteral("\r\n") + found + QStringLiteral("\r\n") + QStringLiteral("Продолжить сохранение?");
}

// Mismatches warn but don't block: the question is asked with or without them, and yes continues
// as if OK had been pressed. No leaves the dialog open with the values as they are.
void TFormScsAviaInvoiceDlg::btnCheckClick()
{
    commitPendingEdits();
    TpdScsAviaInvoiceDoc *doc = Invoice();
    if (!doc)
        return;
    if (AskYesNo(CheckQuestion(doc->GetMismatchList()), TQuestionKind::Warning))
        btnOkClick();
}

// The base constructor has already created and wired all the controls, so this one only changes
// the title and hides the button.
TFormScsAviaInvoiceDlgPretenzie::TFormScsAviaInvoiceDlgPretenzie(QWidget *owner, const QString &keySuffix)
    : TFormScsAviaInvoiceDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Претензии по продаже"));
    btnCheck->hide();
}

// Hides the button again after the base has shown the form, so it stays out of sight whatever the
// base steps did to it; the inherited step still sets its enabled state.
void TFormScsAviaInvoiceDlgPretenzie::FormShow()
{
    TFormScsAviaInvoiceDlg::FormShow();
    btnCheck->hide();
}
