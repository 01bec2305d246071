// The agency agreements: their list and their edit dialog.
#include "scs_avia_contract_forms.h"

#include "scs_avia_forms_support.h"

#include <avia/agreements/scs_avia_pd_contract_doc.h>

#include <flow/flow_doc_dialog_logic.h>

#include <refbooks/sprstd_org.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/grid/data_grid.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_common.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QList>

#include <utility>

namespace {

// The organisations book lists the organisations whose name is like the text.
constexpr int OrgByNameListType = 9;

// Shared by the three number checks, which show it through warnNegative.
const QString NegativeWarning = QStringLiteral("\r\nЗначение данного поля не должно быть отрицательным.");

} // namespace

// --- list ------------------------------------------------------------------------------------------

TFormScsAviaContract::TFormScsAviaContract(QWidget *owner, const QString &keySuffix)
    : TFormFlowDocCur(owner, keySuffix)
{
    DataGrid *grid = DBGrid();
    const int contract = grid->addBand(QStringLiteral("Договор"));
    const int term = grid->addBand(QStringLiteral("Действ"));
    const int fine = grid->addBand(QStringLiteral("Пеня"));
    const int other = grid->addBand(QStringLiteral("Прочее"));
    // Num, Dat, Currency.Kod and Course are not created here; they are expected from the base list
    // and only put into the band.
    PutColumnsInBand(grid, contract, {QStringLiteral("Num"), QStringLiteral("Dat")});
    AddScsColumn(grid, QStringLiteral("Org.Name"), QStringLiteral("Организация"), GridColumnKind::Text, 200, contract);
    PutColumnsInBand(grid, contract, {QStringLiteral("Currency.Kod"), QStringLiteral("Course")});
    AddScsColumn(grid, QStringLiteral("DatBeg"), QStringLiteral("с"), GridColumnKind::Date, 80, term);
    AddScsColumn(grid, QStringLiteral("DatEnd"), QStringLiteral("по"), GridColumnKind::Date, 80, term);
    AddScsColumn(grid, QStringLiteral("Fine"), QStringLiteral("%"), GridColumnKind::Number, 60, fine);
    AddScsColumn(grid, QStringLiteral("FineMax"), QStringLiteral("ограничение %"), GridColumnKind::Number, 90, fine);
    // This has to follow the other placements, because the rest means the columns that have no
    // band by then.
    PutRestInBand(grid, other);
    grid->setBandsVisible(true);
}

void TFormScsAviaContract::CreateListByType()
{
    // List type 1 narrows the list to one organisation; all other types are left to the base.
    if (ListType != 1) {
        TFormFlowDocCur::CreateListByType();
        return;
    }
    const QVariant param = GetListParam();
    // A missing parameter becomes a null id and still goes to CreateByOrg; it does not fall back
    // to the base list.
    const TObjectID orgId = param.isValid() ? VariantToObjectID(param) : TObjectID();
    SetList(TpdScsAviaContractDocList::CreateByOrg(GetSession(), orgId));
}

void TFormScsAviaContract::LoadList()
{
    TFormFlowDocCur::LoadList();
    // The organisation and currency columns read through references, so their paths must be among
    // the dataset's fields.
    Dataset()->ExtendDefaultFields(GetPDClass(), {QStringLiteral("Org.Name"), QStringLiteral("Currency.Kod")});
}

// --- dialog ----------------------------------------------------------------------------------------

void StoreNewScsAviaDocument(TFormBaseDB *form)
{
    // The cast is to the general dated and numbered document, so the function does not depend on
    // the agreement class. Any other working copy gives null and is left alone.
    auto *doc = qobject_cast<TpdFlowDocDatNum *>(form->WorkingCopy());
    const int mode = form->GetEditMode();
    // Only a new or copied document is handled; opening an existing one changes nothing here.
    if (!doc || (mode != TParamsEdit::mdInsert && mode != TParamsEdit::mdCopy))
        return;
    PrepareNewFlowDoc(doc, true, TObjectID());
    if (mode != TParamsEdit::mdView)
        doc->Load(doc->GetID());
    // The document has just been loaded again behind the dataset, so the head is refreshed first
    // and only then put into editing, ready for input.
    TPDListDataset *head = form->DatasetHead();
    head->Refresh();
    head->Edit();
}

TFormScsAviaContractDlg::TFormScsAviaContractDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Агентское соглашение"));
    QWidget *area = ClientArea();
    area->setMinimumSize(560, 330);
    // The common left edge of the edits; the date beside the number starts at 170 + 200 = 370.
    constexpr int left = 170;
    edNum = PlaceScsEdit<TbrxDBEditLabeled>(this, area, "edNum", QStringLiteral("№"), QStringLiteral("Num"), left, 8, 120);
    edDat = PlaceScsEdit<TbrxDBDateEditLabeled>(this, area, "edDat", QStringLiteral("Дата"), QStringLiteral("Dat"),
                                                left + 200, 8, 110);
    edOrg = PlaceScsEdit<TbrxDBButtonEditLabeled>(this, area, "edOrg", QStringLiteral("Организация"),
                                                  QStringLiteral("Org.Name"), left, 36, 310);
    edOrg->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { OrgButtonClick(); }); };
    // The edit is bound to a name behind a reference, so typed text cannot simply be stored; it is
    // handed on to be turned into an organisation id.
    edOrg->DBSupport()->OnExit = [this](QWidget *) {
        RunGuarded([this] { DatasetHeadOrgNameSetText(edOrg->text()); });
    };
    edCurrency = PlaceScsEdit<TbrxDBButtonEditLabeled>(this, area, "edCurrency", QStringLiteral("Вал. комиссионных"),
                                                       QStringLiteral("Currency.Kod"), left, 64, 100);
    edCurrency->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { CurrencyButtonClick(); }); };
    edTypeReport = PlaceScsEdit<TbrxDBPickEditLabeled>(this, area, "edTypeReport", QStringLiteral("Тип отчета"),
                                                       QStringLiteral("TypeReport.Name"), left, 92, 140);
    // The activated signal comes only from a user's choice, so filling the list or showing a value
    // from code does not write to the document.
    connect(edTypeReport, &QComboBox::activated, this, [this](int index) {
        RunGuarded([this, index] {
            TPDListDataset *head = DatasetHead();
            if (head->Active() && index >= 0) {
                head->Edit();
                // The position in the list is the stored value, so the items set in FormShow must
                // keep their order: 0 is "месячный", 1 is "декадный".
                head->SetFieldValue(QStringLiteral("TypeReportInt"), index);
            }
        });
    });

    gbWorkPeriod = new QGroupBox(QStringLiteral("Срок действия"), area);
    gbWorkPeriod->setObjectName(QStringLiteral("gbWorkPeriod"));
    gbWorkPeriod->setGeometry(10, 122, 480, 56);
    edDatBeg = PlaceScsEdit<TbrxDBDateEditLabeled>(this, gbWorkPeriod, "edDatBeg", QStringLiteral("с"),
                                                   QStringLiteral("DatBeg"), 40, 22, 110);
    edDatEnd = PlaceScsEdit<TbrxDBDateEditLabeled>(this, gbWorkPeriod, "edDatEnd", QStringLiteral("по"),
                                                   QStringLiteral("DatEnd"), 200, 22, 110);
    for (TbrxDBDateEditLabeled *edit : {edDatBeg, edDatEnd}) {
        edit->DBSupport()->OnExit = [this, edit](QWidget *) {
            RunGuarded([this, edit] {
                // The edit's own exit step goes first, because the period check reads the dates
                // from the document and not from the edits.
                edit->DBSupport()->ExitStep();
                // the group is left only when the focus goes outside it
                QWidget *next = QApplication::focusWidget();
                // Moving from one date to the other stays inside the group and checks nothing, so
                // a period can be half changed without a warning. Having no focus widget counts as
                // leaving.
                if (!next || !gbWorkPeriod->isAncestorOf(next))
                    gbWorkPeriodExit();
            });
        };
    }

    edtProc = PlaceScsEdit<TbrxDBCurrencyEditLabeled>(this, area, "edtProc", QStringLiteral("Пеня за 1 день"),
                                                      QStringLiteral("Fine"), left, 188, 100);
    edtProcMax = PlaceScsEdit<TbrxDBCurrencyEditLabeled>(this, area, "edtProcMax", QStringLiteral("% ограничения"),
                                                         QStringLiteral("FineMax"), left, 216, 100);
    edtMaxDays = PlaceScsEdit<TbrxDBCurrencyEditLabeled>(this, area, "edtMaxDays",
                                                         QStringLiteral("Предоставить в течение"),
                                                         QStringLiteral("DayReport"), left, 244, 60);
    edtOplDay = PlaceScsEdit<TbrxDBCurrencyEditLabeled>(this, area, "edtOplDay", QStringLiteral("Оплатить в течение"),
                                                        QStringLiteral("OplDay"), left, 272, 60);
    // The tops repeat those of edtMaxDays and edtOplDay and must move with them. Both edits end at
    // 170 + 60 = 230, and the text starts at 170 + 66 = 236.
    for (int top : {244, 272}) {
        auto *after = new QLabel(QStringLiteral("дней после срока отчета"), area);
        after->setGeometry(left + 66, top + 2, 200, 18);
    }
    // Each edit is paired with the member function to run when it is left, so one loop can install
    // all the handlers.
    const QList<std::pair<TbrxDBCurrencyEditLabeled *, void (TFormScsAviaContractDlg::*)()>> checks {
        {edtProc, &TFormScsAviaContractDlg::edtProcExit},
        {edtProcMax, &TFormScsAviaContractDlg::edtProcMaxExit},
        {edtMaxDays, &TFormScsAviaContractDlg::edtMaxDaysExit}};
    for (const auto &[edit, check] : checks) {
        // The edit and the check are captured by value, since the list they come from is gone when
        // the constructor ends.
        edit->DBSupport()->OnExit = [this, edit, check](QWidget *) {
            RunGuarded([this, edit, check] {
                edit->DBSupport()->ExitStep();
                (this->*check)();
            });
        };
    }
}

TFormScsAviaContractDlg::~TFormScsAviaContractDlg()
{
    // The handlers capture this and the edits live on into the base destructors, so they are
    // detached while the dialog is still whole.
    ClearExitHandlers(this);
}

TpdScsAviaContractDoc *TFormScsAviaContractDlg::Agreement() const
{
    // Null for a missing working copy or one of another class; the handlers below test for it
    // before reading the agreement.
    return qobject_cast<TpdScsAviaContractDoc *>(WorkingCopy());
}

void TFormScsAviaContractDlg::FormShow()
{
    TFormBaseDB::FormShow();
    edTypeReport->SetItems({QStringLiteral("месячный"), QStringLiteral("декадный")});
    // The list gets its items only after the base has shown the form, so the value is shown once
    // more to match one of them.
    edTypeReport->DBSupport()->ShowValue();
}

void TFormScsAviaContractDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    // The working copy is needed here, so the base loads first. In insert and copy modes the head
    // is then already in editing when the user starts.
    StoreNewScsAviaDocument(this);
}

bool TFormScsAviaContractDlg::ApplyChanges()
{
    // The number may still be in the focused edit, and the uniqueness check reads it from the
    // document.
    commitPendingEdits();
    TpdScsAviaContractDoc *doc = Agreement();
    if (doc && GetEditMode() != TParamsEdit::mdView) {
        // The check stands before the save, so a number it refuses with an exception is not
        // stored.
        TpdScsAviaContractDoc::CheckNumUnique(doc);
        doc->SaveKeepModified();
    }
    // The base runs in every mode, view included, and its result is what the caller gets.
    return TFormBaseDB::ApplyChanges();
}

void TFormScsAviaContractDlg::DatasetHeadOrgNameSetText(const QString &text)
{
    TpdScsAviaContractDoc *doc = Agreement();
    if (!doc || GetEditMode() == TParamsEdit::mdView)
        return;
    // A missing organisation counts as empty text, so Org() is followed only when there is an id,
    // and an empty field left empty changes nothing.
    const QString shown = doc->OrgId().isNull() ? QString() : doc->Org()->Name();
    // Unchanged text ends here; merely passing through the field starts no search and does not
    // mark the agreement as modified.
    if (text == shown)
        return;
    // The text is looked up in the organisations book by name, with the present organisation's id
    // handed along.
    const TObjectID found = FindNsiID(scs_avia_books::Org, OrgByNameListType, text, false, text, QVariant(), doc->OrgId());
    TPDListDataset *head = DatasetHead();
    head->Edit();
    head->SetFieldValue(QStringLiteral("OrgId"), QVariant::fromValue(found));
    doc->SetModified(true);
    // Showing the value again replaces what was typed, perhaps only part of a name, by the name of
    // the organisation now referred to.
    edOrg->DBSupport()->ShowValue();
}

void TFormScsAviaContractDlg::OrgButtonClick()
{
    TpdScsAviaContractDoc *doc = Agreement();
    if (!doc || GetEditMode() == TParamsEdit::mdView)
        return;
    RequireOrgBook();
    // The present organisation goes in and the chosen one comes back in the same variant; when the
    // selection returns false, the agreement stays as it was.
    QVariant value = QVariant::fromValue(doc->OrgId());
    if (!SelectFromNsi(QStringLiteral("ID"), value, scs_avia_books::Org))
        return;
    TPDListDataset *head = DatasetHead();
    head->Edit();
    head->SetFieldValue(QStringLiteral("OrgId"), QVariant::fromValue(VariantToObjectID(value)));
    // The edit now holds the stored name, so leaving it afterwards finds the text equal and does
    // not search again.
    edOrg->DBSupport()->ShowValue();
}

void TFormScsAviaContractDlg::CurrencyButtonClick()
{
    // The chooser writes CurrencyId through the head dataset, while the edit shows the code behind
    // that reference.
    if (GetEditMode() != TParamsEdit::mdView)
        SelectNsiIntoField(DatasetHead(), scs_avia_books::Currency, QStringLiteral("CurrencyId"), false, QString(),
                           QString(), -100, QStringLiteral("1"));
}

void TFormScsAviaContractDlg::gbWorkPeriodExit()
{
    TpdScsAviaContractDoc *doc = Agreement();
    // A period with either date missing is accepted, and so is one of a single day: from 10 to 10
    // passes, from 10 to 9 is reported.
    if (!doc || doc->DatBeg().isNull() || doc->DatEnd().isNull() || !(doc->DatEnd() < doc->DatBeg()))
        return;
    ShowMessage(QStringLiteral("\r\nПериод задан не правильно."));
    // The dates stay as entered; the user is only taken back to the first of them.
    edDatBeg->setFocus();
}

void TFormScsAviaContractDlg::warnNegative(double value, QWidget *field)
{
    // Zero is allowed: 0 passes and -1 is reported.
    if (value >= 0)
        return;
    ShowMessage(NegativeWarning);
    // The value is not corrected here, only the focus returns to its field.
    field->setFocus();
}

void TFormScsAviaContractDlg::edtProcExit()
{
    // The figure comes from the document, which is why the handler set in the constructor runs the
    // edit's exit step before this check.
    if (TpdScsAviaContractDoc *doc = Agreement())
        warnNegative(doc->Fine(), edtProc);
}

void TFormScsAviaContractDlg::edtProcMaxExit()
{
    if (TpdScsAviaContractDoc *doc = Agreement())
        warnNegative(doc->FineMax(), edtProcMax);
}

void TFormScsAviaContractDlg::edtMaxDaysExit()
{
    // The number of days goes through the same check as the percentages, being passed as a double.
    if (TpdScsAviaContractDoc *doc = Agreement())
        warnNegative(doc->DayReport(), edtMaxDays);
}
