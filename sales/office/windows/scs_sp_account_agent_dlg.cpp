// The payment dialog and the payment lists of agent invoices and proformas.
#include "scs_sp_account_agent_dlg.h"

#include "scs_sp_account_agent_pay.h"

#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_account_line_oplata.h>
#include <sales/model/scs_sp_proforma.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <forms/base/localization_res.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/frame_base_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <memory>

namespace {

// The edit is created without a parent; the row it is later added to takes ownership. Its object
// name matters, because addRow derives the row name from it and ShownFields picks edits by their
// "ed" prefix.
template<typename Edit>
Edit *agentDlgBound(TPDListDataset *head, const char *name, const QString &field)
{
    auto *edit = new Edit;
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(head);
    edit->SetDataField(field);
    return edit;
}

// Reads the text as it stands in the control, which may not have reached the bound field yet. For
// a control of another kind the result is empty, and the three "typed" handlers treat that as
// nothing entered.
QString agentTextOf(QWidget *edit)
{
    if (auto *button = qobject_cast<GridButtonEdit *>(edit))
        return button->text().trimmed();
    if (auto *line = qobject_cast<QLineEdit *>(edit))
        return line->text().trimmed();
    return QString();
}

// The heights of the dialog by its rows: the client's card payments and the other codes.
constexpr int HeightFF = 207;
constexpr int HeightOther = 134;
constexpr int HeightOtherWithPayer = 170;

} // namespace

// --- "Платеж" ------------------------------------------------------------------------------------

TFormScsSpAccountDlgAgentDlgDlg::TFormScsSpAccountDlgAgentDlgDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormScsSpAccountDlgAgentDlgDlg"));
    setWindowTitle(QStringLiteral("Платеж"));
    TPDListDataset *head = DatasetHead();
    edTypePay = agentDlgBound<TbrxDBButtonEdit>(head, "edTypePay", QStringLiteral("ScsTypePay.Kod"));
    edTypePay->OnButtonClick = [this](TbrxDBButtonEdit *) {
        RunGuarded([this] {
            // The chosen pay type also supplies the name shown in the neighbouring edit and
            // decides which rows are visible, so the bound controls are refreshed first and the
            // rows rearranged after that.
            SelectNsiIntoField(DatasetHead(), PayTypeBook, QStringLiteral("ScsTypePayId"), false, QString(), QString(),
                               -100, QStringLiteral("ScsTypePay.Kod"));
            refreshHead();
            ApplyPayTypeFields();
        });
    };
    edTypePayName = agentDlgBound<TbrxDBEdit>(head, "edTypePayName", QStringLiteral("ScsTypePay.Name"));
    edTypePayName->SetReadOnly(true);
    edTypePayName->setProperty("KeepReadOnly", true);
    edCurFare = agentDlgBound<TbrxDBEdit>(head, "edCurFare", QStringLiteral("CurFare.Kod"));
    edCurFare->SetReadOnly(true);
    edCurFare->setProperty("KeepReadOnly", true);
    edCurrency = agentDlgBound<TbrxDBButtonEdit>(head, "edCurrency", QStringLiteral("Currency.Kod"));
    edCurrency->OnButtonClick = [this](TbrxDBButtonEdit *) {
        RunGuarded([this] {
            SelectNsiIntoField(DatasetHead(), CurrencyBook, QStringLiteral("CurrencyId"), false, QString(), QString(),
                               -100, QStringLiteral("Currency.Kod"));
            refreshHead();
        });
    };
    edPsum = agentDlgBound<TbrxDBCurrencyEdit>(head, "edPsum", QStringLiteral("Psum"));
    edPsumCurrOpl = agentDlgBound<TbrxDBCurrencyEdit>(head, "edPsumCurrOpl", QStringLiteral("PsumCurrOpl"));
    edKurs = agentDlgBound<TbrxDBCurrencyEdit>(head, "edKurs", QStringLiteral("Kurs"));
    edAddNum = agentDlgBound<TbrxDBEdit>(head, "edAddNum", QStringLiteral("AddNum"));
    edOrg = agentDlgBound<TbrxDBButtonEdit>(head, "edOrg", QStringLiteral("Org.Name"));
    edOrg->OnButtonClick = [this](TbrxDBButtonEdit *) {
        RunGuarded([this] {
            SelectNsiIntoField(DatasetHead(), OrgBook, QStringLiteral("OrgId"), false, QString(), QString(), -100,
                               QStringLiteral("Org.Name"));
            refreshHead();
        });
    };
    edBankDoc = agentDlgBound<TbrxDBEdit>(head, "edBankDoc", QStringLiteral("BankDoc"));
    edAddDat = agentDlgBound<TbrxDBDateEdit>(head, "edAddDat", QStringLiteral("AddDat"));
    edNumDoc = agentDlgBound<TbrxDBEdit>(head, "edNumDoc", QStringLiteral("NumDoc"));
    // Not bound to the dataset: LoadDetails fills it from the line's AddInf, and ApplyChanges
    // hands the text to ScsConfirmAgentPayment. It is editable so that a payer outside the
    // passenger list can be entered.
    cbPayer = new QComboBox;
    cbPayer->setObjectName(QStringLiteral("cbPayer"));
    cbPayer->setEditable(true);

    // the typed codes and names are looked up when the edit is left
    TbrxDBSupport::Of(edTypePay)->OnExit = [this](QWidget *) { RunGuarded([this] { TypePayTyped(); }); };
    TbrxDBSupport::Of(edCurrency)->OnExit = [this](QWidget *) { RunGuarded([this] { CurrencyTyped(); }); };
    TbrxDBSupport::Of(edOrg)->OnExit = [this](QWidget *) { RunGuarded([this] { OrgTyped(); }); };

    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(6, 6, 6, 6);
    // Built by hand because it holds two edits, the code and its name. It gets no "Tag" property,
    // which then reads as 0, so ApplyPayTypeFields leaves this row visible; it still joins m_rows
    // so that ShownFields reports it.
    auto *typeRow = new QWidget;
    typeRow->setObjectName(QStringLiteral("pnlTypePay"));
    auto *typeLayout = new QHBoxLayout(typeRow);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    auto *typeLabel = new QLabel(QStringLiteral("Тип оплаты"));
    typeLabel->setMinimumWidth(120);
    typeLayout->addWidget(typeLabel);
    typeLayout->addWidget(edTypePay);
    auto *codeLabel = new QLabel(QStringLiteral("Код"));
    typeLayout->addWidget(codeLabel);
    typeLayout->addWidget(edTypePayName, 1);
    layout->addWidget(typeRow);
    m_rows << typeRow;
    layout->addWidget(addRow(QStringLiteral("Дата"), edAddDat, true));
    layout->addWidget(addRow(QStringLiteral("Вал. счета"), edCurFare, true));
    layout->addWidget(addRow(QStringLiteral("Вал. оплаты"), edCurrency, false));
    layout->addWidget(addRow(QStringLiteral("Сумма счета"), edPsum, true));
    layout->addWidget(addRow(QStringLiteral("Сумма оплаты"), edPsumCurrOpl, false));
    layout->addWidget(addRow(QStringLiteral("Кросскурс"), edKurs, true));
    layout->addWidget(addRow(QStringLiteral("№ плат. док-та"), edAddNum, true));
    layout->addWidget(addRow(QStringLiteral("Плательщик"), edOrg, true));
    layout->addWidget(addRow(QStringLiteral("Банк эмитент"), edBankDoc, true));
    layout->addWidget(addRow(QStringLiteral("Номер"), edNumDoc, true));
    layout->addWidget(addRow(QStringLiteral("Плательщик"), cbPayer, true));
    layout->addStretch(1);
    resize(420, HeightOtherWithPayer);
}

// Wraps one edit and its label in a row named after the edit without its two-letter prefix:
// "edKurs" gives "pnlKurs", "cbPayer" gives "pnlPayer". The edit becomes a direct child of the
// row, which showRow and ShownFields both depend on.
QWidget *TFormScsSpAccountDlgAgentDlgDlg::addRow(const QString &caption, QWidget *edit, bool optional)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("pnl") + edit->objectName().mid(2));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(caption);
    label->setMinimumWidth(120);
    label->setBuddy(edit);
    layout->addWidget(label);
    layout->addWidget(edit, 1);
    // the optional rows are hidden on show and then follow the pay type
    row->setProperty("Tag", optional ? 1 : 0);
    edit->setProperty("RowTag", optional ? 1 : 0);
    m_rows << row;
    return row;
}

// Switches the whole row through the edit's parent, so the label goes with it. This holds only
// while addRow's row widget stays the direct parent of the edit.
void TFormScsSpAccountDlgAgentDlgDlg::showRow(QWidget *edit, bool on)
{
    if (QWidget *row = edit->parentWidget())
        row->setVisible(on);
}

// The line under edit is the dialog's working copy. The result is null when there is none or it is
// of another class, so callers test it before use.
TpdScsAgentSpAccountLineOplata *TFormScsSpAccountDlgAgentDlgDlg::Line() const
{
    return qobject_cast<TpdScsAgentSpAccountLineOplata *>(WorkingCopy());
}

// Trimmed and upper-cased so that ApplyPayTypeFields can compare with plain literals: a stored "ff
// " is treated as "FF". An empty result means that no pay type has been chosen.
QString TFormScsSpAccountDlgAgentDlgDlg::PayTypeCode() const
{
    TpdScsAgentSpAccountLineOplata *line = Line();
    if (!line || line->ScsTypePayId().isNull() || !line->ScsTypePay())
        return QString();
    return line->ScsTypePay()->Kod().trimmed().toUpper();
}

// Needed after a field changes in code or through a linked record: it reports the row as changed
// and then makes each bound control show its value again. The Control() test skips widgets whose
// support object belongs to another control.
void TFormScsSpAccountDlgAgentDlgDlg::refreshHead()
{
    TPDListDataset *head = DatasetHead();
    if (head->Active())
        head->RowChanged(head->CurrentRow());
    for (QWidget *edit : findChildren<QWidget *>())
        if (TbrxDBSupport *db = TbrxDBSupport::Of(edit); db && db->Control() == edit)
            db->ShowValue();
}

// Hides all optional rows and then shows those of the current pay type, so rows of a previous type
// cannot linger. With "FF" the date, document number, paying organisation and issuing bank appear
// at height 207; with "CA" the date, document number, cross rate, invoice amount and passenger box
// appear at height 134.
void TFormScsSpAccountDlgAgentDlgDlg::ApplyPayTypeFields()
{
    for (QWidget *row : m_rows)
        if (row->property("Tag").toInt() == 1)
            row->setVisible(false);
    const QString code = PayTypeCode();
    const bool coded = !code.isEmpty();
    showRow(edAddDat, coded);
    showRow(edAddNum, coded);
    bool payer = false;
    // Restored to the normal state before the branches, because "CC" and "CD" lock the currency.
    // Without this, changing the type from "CC" to "CA" would leave the edit locked.
    edCurrency->SetReadOnly(IsReadOnly());
    edCurrency->setFocusPolicy(Qt::StrongFocus);
    int height = HeightOther;
    if (code == QLatin1String("CA")) {
        showRow(edKurs, true);
        showRow(edPsum, true);
        showRow(cbPayer, true);
    } else if (code == QLatin1String("CC") || code == QLatin1String("CD")) {
        edCurrency->SetReadOnly(true);
        edCurrency->setFocusPolicy(Qt::NoFocus);
    } else if (code == QLatin1String("FF")) {
        showRow(edOrg, true);
        showRow(edBankDoc, true);
        payer = true;
        height = HeightFF;
    } else if (coded) {
        // Every other non-empty code lands here and names an organisation as payer, as "FF" does,
        // but with the cross rate and invoice amount in place of the issuing bank.
        showRow(edOrg, true);
        showRow(edKurs, true);
        showRow(edPsum, true);
        payer = true;
        height = HeightOtherWithPayer;
    }
    TpdScsAgentSpAccountLineOplata *line = Line();
    // Proposes the invoice's organisation as payer only while the line has none, so a payer
    // already chosen survives a change of pay type. Lines without an invoice are left alone.
    if (payer && line && line->OrgId().isNull() && !line->ScsSpAccountId().isNull() && line->ScsSpAccount()) {
        TPDListDataset *head = DatasetHead();
        if (head->Active() && head->State() == TPDListDataset::dsBrowse)
            head->Edit();
        // The value is set on the line itself, past the dataset, so refreshHead must follow for
        // the edit to show it.
        line->SetOrgId(line->ScsSpAccount()->OrgId());
        refreshHead();
    }
    // a proforma's payer is the proforma's client
    if (line && !line->ScsSpProformaId().isNull())
        edOrg->SetReadOnly(true);
    resize(width(), height);
    // While the dialog is not yet visible no focus is set here; FormShow does it then.
    if (coded && isVisible() && edAddDat->isVisible())
        edAddDat->setFocus();
}

// Names the edits in visible rows, in row order. For "CC" that is edTypePay, edTypePayName,
// edAddDat, edCurrency, edPsumCurrOpl, edAddNum.
QStringList TFormScsSpAccountDlgAgentDlgDlg::ShownFields() const
{
    QStringList names;
    for (QWidget *row : m_rows) {
        // isVisibleTo asks whether the row would be visible if the dialog were, so the answer is
        // also right before the dialog is shown; isVisible would be false for every row then.
        if (!row->isVisibleTo(const_cast<TFormScsSpAccountDlgAgentDlgDlg *>(this)))
            continue;
        // Only direct children count, which keeps inner widgets of a composite edit out of the
        // list.
        for (QWidget *child : row->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            if (!qobject_cast<QLabel *>(child) && child->objectName().startsWith(QLatin1String("ed")))
                names << child->objectName();
            else if (child == cbPayer)
                names << child->objectName();
    }
    return names;
}

void TFormScsSpAccountDlgAgentDlgDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    TpdScsAgentSpAccountLineOplata *line = Line();
    cbPayer->clear();
    if (!line)
        return;
    // The tickets handed over by the caller as the extra value come first; the passengers of the
    // whole invoice are used only when these give no names.
    QStringList passengers = ScsPassengersOfTickets(GetSession(), GetExtraValue());
    if (passengers.isEmpty() && !line->ScsSpAccountId().isNull())
        passengers = ScsInvoicePassengers(line->ScsSpAccount());
    cbPayer->addItems(passengers);
    // Must follow addItems, since filling an empty combo box selects its first item. In an
    // editable box the stored payer is shown even if it is not among the passengers.
    cbPayer->setCurrentText(line->AddInf());
    ApplyPayTypeFields();
}

void TFormScsSpAccountDlgAgentDlgDlg::FormShow()
{
    TFormBaseDB::FormShow();
    ApplyPayTypeFields();
    // With a type already set, entry starts at the date; without one the date row is hidden and
    // the focus stays where the form put it.
    if (!PayTypeCode().isEmpty())
        edAddDat->setFocus();
}

// A new payment opens with proposed values already filled in, so it counts as modified even when
// the user changes nothing before OK.
bool TFormScsSpAccountDlgAgentDlgDlg::IsModified()
{
    return GetEditMode() == TParamsEdit::mdInsert || TFormBaseDB::IsModified();
}

// The date check runs before the base validation. Its result is not looked at, so it can stop the
// saving only by throwing.
bool TFormScsSpAccountDlgAgentDlgDlg::Validate()
{
    if (TpdScsAgentSpAccountLineOplata *line = Line())
        ScsCheckAgentPayDate(line);
    return TFormBaseDB::Validate();
}

bool TFormScsSpAccountDlgAgentDlgDlg::ApplyChanges()
{
    if (!TFormBaseDB::ApplyChanges())
        return false;
    // Confirmation works on the caller's object from the edit parameters, not on the working copy
    // that Line() returns, and only after the base class has applied the changes.
    auto *line = qobject_cast<TpdScsAgentSpAccountLineOplata *>(EditParams() ? EditParams()->PDObject : nullptr);
    if (line)
        ScsConfirmAgentPayment(line, cbPayer->currentText().trimmed());
    return true;
}

// Leaving the edit with the same code, in any letter case, does nothing, so merely tabbing through
// does not put the dataset into edit state. A code that finds no pay type leaves the line's type
// as it was.
void TFormScsSpAccountDlgAgentDlgDlg::TypePayTyped()
{
    TpdScsAgentSpAccountLineOplata *line = Line();
    const QString code = agentTextOf(edTypePay);
    if (!line || code.isEmpty() || code.compare(PayTypeCode(), Qt::CaseInsensitive) == 0)
        return;
    std::unique_ptr<TpdTypePay> type(TpdTypePay::CreateByShortName(GetSession(), code));
    if (!type->HasID())
        return;
    TPDListDataset *head = DatasetHead();
    if (head->State() == TPDListDataset::dsBrowse)
        head->Edit();
    head->SetFieldValue(QStringLiteral("ScsTypePayId"), QVariant::fromValue(type->GetID()));
    refreshHead();
    ApplyPayTypeFields();
}

void TFormScsSpAccountDlgAgentDlgDlg::CurrencyTyped()
{
    TpdScsAgentSpAccountLineOplata *line = Line();
    const QString code = agentTextOf(edCurrency);
    if (!line || code.isEmpty() || (line->Currency() && code.compare(line->Currency()->Kod(), Qt::CaseInsensitive) == 0))
        return;
    std::unique_ptr<TpdCurrency> currency(TpdCurrency::CreateByKod(GetSession(), code));
    if (!currency->HasID())
        return;
    TPDListDataset *head = DatasetHead();
    if (head->State() == TPDListDataset::dsBrowse)
        head->Edit();
    // the invoice amount stays; the payment sum follows the new cross rate
    const double psum = line->Psum();
    head->SetFieldValue(QStringLiteral("CurrencyId"), QVariant::fromValue(currency->GetID()));
    // The amount was read before the currency was set and is written back here, so that
    // ScsPaymentSumAtRate starts from the same invoice amount whatever the field change did to it.
    line->SetPsum(psum);
    ScsPaymentSumAtRate(line);
    refreshHead();
}

// Unlike the codes, the name is compared exactly, so a change of letter case alone triggers a new
// search.
void TFormScsSpAccountDlgAgentDlgDlg::OrgTyped()
{
    TpdScsAgentSpAccountLineOplata *line = Line();
    const QString name = agentTextOf(edOrg);
    if (!line || name.isEmpty() || (line->Org() && name == line->Org()->Name()))
        return;
    // the typed text is only ever a bound value
    std::unique_ptr<TPDList> found(TPDList::CreateBySQLFile(&TpdOrgList::staticMetaObject, GetSession(),
                                                            &TpdOrg::staticMetaObject, name.toUpper(),
                                                            QStringLiteral("aName"), QStringLiteral("CreateLikeName")));
    // Only a single match is accepted. With none, or with two organisations of similar name, the
    // payer stays unchanged rather than being picked at random.
    if (found->Count() != 1)
        return;
    TPDListDataset *head = DatasetHead();
    if (head->State() == TPDListDataset::dsBrowse)
        head->Edit();
    head->SetFieldValue(QStringLiteral("OrgId"), QVariant::fromValue(found->GetItem(0)->GetID()));
    refreshHead();
}

// --- "Список платежей" ---------------------------------------------------------------------------

TFormScsSpAccountDlgAgentDlg::TFormScsSpAccountDlgAgentDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormScsSpAccountDlgAgentDlg"));
    setWindowTitle(QStringLiteral("Список платежей"));
    m_frame = new TFrameBaseGrid(this, QStringLiteral("FrameLines"));
    m_frame->setObjectName(QStringLiteral("FrameLines"));
    DataGrid *grid = m_frame->FrameGrid();
    // One table drives both the grid columns and the dataset fields, so the two cannot drift
    // apart. A dotted name such as "Currency.Kod" reads a field of the linked object, and a hidden
    // column is still loaded.
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
        bool visible;
    } columns[] = {{"AddDat", "Дата", GridColumnKind::Date, 80, true},
                   {"ScsTypePay.Kod", "Тип", GridColumnKind::Text, 50, true},
                   {"ScsTypePay.Name", "Описание", GridColumnKind::Text, 140, true},
                   {"NumDoc", "Номер", GridColumnKind::Text, 70, true},
                   {"DatDoc", "Дата док-та", GridColumnKind::Date, 80, true},
                   {"Currency.Kod", "Вал.", GridColumnKind::Text, 45, true},
                   {"Psum", "Сумма", GridColumnKind::Currency, 90, true},
                   {"Kurs", "Кросскурс (опл /счет)", GridColumnKind::Number, 80, false},
                   {"PsumCurrOpl", "Сумма оплаты", GridColumnKind::Currency, 90, true},
                   {"Owner", "Владелец", GridColumnKind::Text, 90, true},
                   {"ChangeTime", "Изменено", GridColumnKind::DateTime, 120, true}};
    // "ID" has no column but must be among the fields, because ReloadLines locates the row by it.
    QStringList fields {QStringLiteral("ID")};
    for (const auto &c : columns) {
        const int column = grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        grid->setColumnReadOnly(column, true);
        grid->setColumnVisible(column, c.visible);
        fields << QLatin1String(c.field);
    }
    m_frame->FDataset()->ClearFields();
    m_frame->FDataset()->AddPathFields(&TpdScsAgentSpAccountLineOplata::staticMetaObject, fields);
    m_frame->SetActionHandler(QStringLiteral("aInsert"), [this] { InsertLine(); });
    m_frame->SetActionHandler(QStringLiteral("aEdit"), [this] { EditLine(); });
    m_frame->SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteLine(); });
    // DeleteLine asks its own question.
    m_frame->AskDelete = false;
    connect(grid, &DataGrid::rowActivated, this, [this](int, int) { RunGuarded([this] { EditLine(); }); });
    auto *layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_frame);
    resize(760, 360);
}

TFormScsSpAccountDlgAgentDlg::~TFormScsSpAccountDlgAgentDlg()
{
    // m_lines is freed once this body ends, while the frame, a child widget, lives on until the
    // base destructor. Detaching the list here keeps the dataset from pointing at freed memory in
    // between.
    m_frame->FDataset()->SetPDList(nullptr);
}

// The line comes from the list held in m_lines, which ReloadLines replaces. Do not keep the
// pointer across a reload; keep its ID, as EditLine does.
TpdScsAgentSpAccountLineOplata *TFormScsSpAccountDlgAgentDlg::CurrentLine() const
{
    TPDListDataset *ds = m_frame->FDataset();
    return ds->Active() ? qobject_cast<TpdScsAgentSpAccountLineOplata *>(ds->GetCurrentObject()) : nullptr;
}

void TFormScsSpAccountDlgAgentDlg::LoadDetails()
{
    TFormBaseDB::LoadDetails();
    m_frame->SetReadOnly(GetEditMode() == TParamsEdit::mdView);
    // Passes false because opening the list changes nothing, so the head must not be reread and
    // marked modified.
    ReloadLines(TObjectID(), false);
}

// The caller owns the returned list; ReloadLines stores it in m_lines. Here the working copy's ID
// is taken as that of a proforma, whereas TFormScsSpAccountDlgAgentAccountDlg reads by invoice.
TpdScsAgentSpAccountLineOplataList *TFormScsSpAccountDlgAgentDlg::ReadLines()
{
    return TpdScsAgentSpAccountLineOplataList::CreateByProforma(GetSession(), WorkingCopy()->GetID());
}

// The proforma is read afresh by its ID and serves only to fill the new line; the object is
// dropped on return.
void TFormScsSpAccountDlgAgentDlg::ProposeLine(TpdScsAgentSpAccountLineOplata *line)
{
    std::unique_ptr<TpdScsSpProforma> proforma(static_cast<TpdScsSpProforma *>(
        TPDObject::CreateById(&TpdScsSpProforma::staticMetaObject, GetSession(), WorkingCopy()->GetID())));
    ScsProposeProformaPayment(line, proforma.get());
}

void TFormScsSpAccountDlgAgentDlg::ReloadLines(TObjectID locateId, bool reloadOwner)
{
    TPDListDataset *ds = m_frame->FDataset();
    // The dataset lets go of the old list before m_lines.reset destroys it.
    ds->SetPDList(nullptr);
    TPDObject *owner = WorkingCopy();
    if (!owner)
        return;
    // After a payment has changed, the head is read again from the database and marked modified.
    // The flag is set after the load, on the values just read. A head without an ID has nothing to
    // read and is skipped.
    if (reloadOwner && owner->HasID()) {
        owner->Load(owner->GetID());
        owner->SetModified(true);
    }
    m_lines.reset(ReadLines());
    ds->SetPDList(m_lines.get());
    ds->Open();
    // With a null ID, as after a delete or a cancelled insert, the cursor stays where Open put it.
    if (!locateId.isNull())
        ds->Locate(QStringLiteral("ID"), QVariant::fromValue(locateId));
}

void TFormScsSpAccountDlgAgentDlg::InsertLine()
{
    if (GetEditMode() == TParamsEdit::mdView)
        return;
    TDMSession *session = GetSession();
    std::unique_ptr<TpdScsAgentSpAccountLineOplata> line(new TpdScsAgentSpAccountLineOplata(session));
    TObjectID made;
    // the new line lives only while its dialog is confirmed
    ScsInSavepoint(session, QStringLiteral("SCS_AGENT_PAY_INSERT"), [&] {
        // The line is filled and saved before its dialog opens, so the dialog works on a stored
        // row with an ID. Any result other than OK returns false to the savepoint.
        ProposeLine(line.get());
        line->Save();
        const int result = TFormBaseDB::Execute(&TFormScsSpAccountDlgAgentDlgDlg::staticMetaObject, line.get(),
                                                TParamsEdit::mdInsert, session, GetExtraValue());
        if (result != mrOk)
            return false;
        // Set only on OK, so after a cancel it stays null and the reload below looks for no row.
        made = line->GetID();
        return true;
    });
    ReloadLines(made);
}

// In view mode the payment can still be opened, but its dialog is then in view mode too. The list
// is reread only after OK.
void TFormScsSpAccountDlgAgentDlg::EditLine()
{
    TpdScsAgentSpAccountLineOplata *line = CurrentLine();
    if (!line)
        return;
    const int mode = GetEditMode() == TParamsEdit::mdView ? TParamsEdit::mdView : TParamsEdit::mdEdit;
    // Taken before the dialog runs, since the reload replaces the list the line came from.
    const TObjectID id = line->GetID();
    if (TFormBaseDB::Execute(&TFormScsSpAccountDlgAgentDlgDlg::staticMetaObject, line, mode, GetSession(),
                             GetExtraValue())
        == mrOk)
        ReloadLines(id);
}

void TFormScsSpAccountDlgAgentDlg::DeleteLine()
{
    TpdScsAgentSpAccountLineOplata *line = CurrentLine();
    if (!line || GetEditMode() == TParamsEdit::mdView)
        return;
    if (!AskYesNo(FrameworkTexts().sMs_Del_Question, TQuestionKind::Confirmation))
        return;
    // The line must not be used after this call, so the reload gets a null ID and locates nothing.
    ScsDeleteAgentPayment(line);
    ReloadLines(TObjectID());
}

// --- the invoice's payment list --------------------------------------------------------------------

TFormScsSpAccountDlgAgentAccountDlg::TFormScsSpAccountDlgAgentAccountDlg(QWidget *owner, const QString &keySuffix)
    : TFormScsSpAccountDlgAgentDlg(owner, keySuffix)
{
    // Replaces the object name set by the base constructor; the title, columns and actions are
    // taken over unchanged. This class differs in where the lines are read from and how a new one
    // is proposed.
    setObjectName(QStringLiteral("FormScsSpAccountDlgAgentAccountDlg"));
}

// The working copy is an invoice here, so its ID selects the payments by account.
TpdScsAgentSpAccountLineOplataList *TFormScsSpAccountDlgAgentAccountDlg::ReadLines()
{
    return TpdScsAgentSpAccountLineOplataList::CreateByAccount(GetSession(), WorkingCopy()->GetID());
}

// Counterpart of the base version for invoices: the agent invoice is loaded by ID, gives the new
// line its proposed values and is released on return.
void TFormScsSpAccountDlgAgentAccountDlg::ProposeLine(TpdScsAgentSpAccountLineOplata *line)
{
    std::unique_ptr<TpdScsSpAccountAgent> invoice(static_cast<TpdScsSpAccountAgent *>(
        TPDObject::CreateById(&TpdScsSpAccountAgent::staticMetaObject, GetSession(), WorkingCopy()->GetID())));
    ScsProposeInvoicePayment(line, invoice.get());
}
