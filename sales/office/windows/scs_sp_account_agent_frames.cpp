// The service and payment frames of agent invoices.
#include "scs_sp_account_agent_frames.h"

#include "scs_sp_account_agent_pay.h"

#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_account_line_oplata.h>

#include <forms/base/nsi_lists.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Two grid frames edit the service lines and the payment lines of one agent invoice. Each
// constructor describes its columns as a table, and a shared helper turns that table into grid
// columns and dataset fields, so the two cannot drift apart. SetInvoice then swaps the invoice's
// own line list into the frame's dataset, through which the grid and the bound edits work.
// Services are edited in the grid with a chooser for the service, while payments have a read-only
// grid and an edit panel. The invoice is held as a plain pointer, so it must outlive its binding.
struct TColumn
{
    const char *field, *caption;
    GridColumnKind kind;
    int width;
    int band;
};

// The columns into the grid and their fields into the frame's dataset.
void agentAddColumns(TFrameBaseGrid *frame, const QMetaObject *cls, const QList<TColumn> &columns, const QStringList &extra,
                const QStringList &bands = {})
{
    DataGrid *grid = frame->FrameGrid();
    // The grid hands out its own band ids, so a column's band number is only an index into this
    // list.
    QList<int> bandIds;
    for (const QString &band : bands)
        bandIds << grid->addBand(band);
    // ID is loaded for both frames although no column shows it; extra adds further fields that
    // code or panel edits need without a column.
    QStringList fields {QStringLiteral("ID")};
    fields << extra;
    for (const TColumn &c : columns) {
        GridColumn column;
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.editor.kind = c.kind;
        column.width = c.width;
        // The text of a button column cannot be typed over, so its value changes only through the
        // button's handler.
        if (c.kind == GridColumnKind::Button)
            column.editor.textReadOnly = true;
        // A band of -1, or one past the list, leaves the column without a band. With four bands, 3
        // picks the last one and 4 would be ignored.
        if (c.band >= 0 && c.band < bandIds.size())
            column.band = bandIds[c.band];
        grid->addColumn(column);
        fields << column.fieldName;
    }
    frame->FDataset()->ClearFields();
    frame->FDataset()->AddPathFields(cls, fields);
}

// The edit starts without a parent; the panel's layout adopts it later. The object name is passed
// separately from the field because the two differ for the pick edits.
template<typename Edit>
Edit *agentFrameBound(TPDListDataset *ds, const char *name, const QString &field)
{
    auto *edit = new Edit;
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(ds);
    edit->SetDataField(field);
    return edit;
}

} // namespace

// --- services ------------------------------------------------------------------------------------

TFrameScsSpAccountLineDopUslugi::TFrameScsSpAccountLineDopUslugi(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name.isEmpty() ? QStringLiteral("FrameScsSpAccountLineDopUslugi") : name)
{
    // The captions "%" and "Сумма" repeat, and only the band tells them apart: TaxPercent has band
    // 1, "Налог", and NdsPercent has band 2, "НДС".
    agentAddColumns(this, &TpdScsSpAccountLineDopUslugi::staticMetaObject,
               {{"ScsSpUslugi.Name", "Услуга", GridColumnKind::Button, 160, 0},
                {"SumObject.Kol", "Кол-во", GridColumnKind::Number, 60, 0},
                {"SumObject.PCost", "Цена", GridColumnKind::Currency, 80, 0},
                {"SumObject.TaxPercent", "%", GridColumnKind::Number, 45, 1},
                {"SumObject.PSumTax", "Сумма", GridColumnKind::Currency, 80, 1},
                {"SumObject.NdsPercent", "%", GridColumnKind::Number, 45, 2},
                {"SumObject.PSumNds", "Сумма", GridColumnKind::Currency, 80, 2},
                {"SumObject.PSum", "Сумма", GridColumnKind::Currency, 90, 3},
                {"Info", "Описание", GridColumnKind::Text, 200, 3}},
               {QStringLiteral("ScsSpUslugiId"), QStringLiteral("ScsSpAccountId")},
               {QStringLiteral("Стоимость услуги"), QStringLiteral("Налог"), QStringLiteral("НДС"),
                QStringLiteral("Итог")});
    DataGrid *grid = FrameGrid();
    // Quantity, price and both percents stay open for typing; these three sums are display only.
    for (const char *sum : {"SumObject.PSumTax", "SumObject.PSumNds", "SumObject.PSum"})
        grid->setColumnReadOnly(grid->columnByField(QLatin1String(sum)), true);
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int row, int) {
        if (column != ColumnOf(QStringLiteral("ScsSpUslugi.Name")))
            return;
        // ChooseService works on the dataset's current row, so the clicked row must become current
        // first. Without this step the service could land in the row that was selected before the
        // click.
        RunGuarded([this, row] {
            TPDListDataset *ds = FDataset();
            if (ds->Active() && row >= 0 && row != ds->CurrentRow())
                ds->SetCurrentRow(row);
            ChooseService();
        });
    });
    // a new row names the invoice
    connect(FDataset(), &TPDListDataset::newRecord, this, [this] {
        if (m_invoice)
            FDataset()->SetFieldValue(QStringLiteral("ScsSpAccountId"), QVariant::fromValue(m_invoice->GetID()));
    });
}

// The list comes from the invoice, so it is detached here, while the frame and its dataset still
// exist.
TFrameScsSpAccountLineDopUslugi::~TFrameScsSpAccountLineDopUslugi()
{
    FDataset()->SetPDList(nullptr);
}

int TFrameScsSpAccountLineDopUslugi::ColumnOf(const QString &field) const
{
    return FrameGrid()->columnByField(field);
}

// The old list is detached before the new one is attached, so passing null simply leaves the frame
// empty. The pointer is stored first because the new-record handler reads it at the time a row is
// added, and so follows a later change of invoice.
void TFrameScsSpAccountLineDopUslugi::SetInvoice(TpdScsSpAccountAgent *invoice)
{
    m_invoice = invoice;
    FDataset()->SetPDList(nullptr);
    if (!invoice)
        return;
    FDataset()->SetPDList(invoice->LinesDop());
    FDataset()->Open();
}

void TFrameScsSpAccountLineDopUslugi::ChooseService()
{
    if (ReadOnly || !m_invoice)
        return;
    TPDListDataset *ds = FDataset();
    // Only a browsing dataset is switched to editing; a row being inserted keeps its insert state.
    if (ds->State() == TPDListDataset::dsBrowse)
        ds->Edit();
    // limited to the invoice's currency
    SelectBaseNsiIntoField(ds, ServiceBook, QStringLiteral("ScsSpUslugiId"), false, QString(),
                           QVariant::fromValue(m_invoice->CurrencyId()), -100, QStringLiteral("ScsSpUslugi.Name"));
    // The chooser fills the row from outside the grid, so the row is announced as changed to bring
    // its other cells up to date.
    ds->RowChanged(ds->CurrentRow());
}

// --- payments ------------------------------------------------------------------------------------

TFrameScsSpAccountLineOplata::TFrameScsSpAccountLineOplata(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name.isEmpty() ? QStringLiteral("FrameScsSpAccountLineOplata") : name)
{
    // The second list carries fields that have no column but are needed by the panel, such as
    // PsumCurrOpl, Kurs, AddNum and BankDoc. An edit added to the panel needs its field in one of
    // the two lists.
    agentAddColumns(this, &TpdScsAgentSpAccountLineOplata::staticMetaObject,
               {{"AddDat", "Дата", GridColumnKind::Date, 80, -1},
                {"ScsTypePay.Kod", "Тип", GridColumnKind::Text, 50, -1},
                {"ScsTypePay.Name", "Описание", GridColumnKind::Text, 140, -1},
                {"Currency.Kod", "Вал.", GridColumnKind::Text, 45, -1},
                {"Psum", "Сумма", GridColumnKind::Currency, 90, -1},
                {"Owner", "Владелец", GridColumnKind::Text, 90, -1},
                {"ChangeTime", "Изменено", GridColumnKind::DateTime, 120, -1}},
               {QStringLiteral("ScsTypePayId"), QStringLiteral("CurrencyId"), QStringLiteral("CurFareId"),
                QStringLiteral("PsumCurrOpl"), QStringLiteral("Kurs"), QStringLiteral("AddNum"), QStringLiteral("AddInf"),
                QStringLiteral("BankDoc"), QStringLiteral("ScsSpAccountId"), QStringLiteral("OrgId")});
    DataGrid *grid = FrameGrid();
    // Payments are changed through the panel below, never in the cells.
    for (int i = 0; i < grid->columnCount(); ++i)
        grid->setColumnReadOnly(i, true);

    TPDListDataset *ds = FDataset();
    pnlEdit = new QFrame(this);
    pnlEdit->setObjectName(QStringLiteral("pnlEdit"));
    edTypePay = agentFrameBound<TbrxDBNsiEdit>(ds, "edTypePay", QString());
    edTypePay->SelectPDClass = QStringLiteral("TpdTypePay");
    edTypePay->SelectFieldName = QStringLiteral("name");
    // The user picks by name, while the row's link is kept in ScsTypePayId; the currency edit
    // below pairs its code with CurrencyId in the same way.
    edTypePay->SetSelectFieldID(QStringLiteral("ScsTypePayId"));
    edCurrency = agentFrameBound<TbrxDBNsiEdit>(ds, "edCurrency", QString());
    edCurrency->SelectPDClass = QStringLiteral("TpdCurrency");
    edCurrency->SelectFieldName = QStringLiteral("kod");
    edCurrency->SetSelectFieldID(QStringLiteral("CurrencyId"));
    // the frame fills these lists on its own rows; a host form's load leaves them alone
    edTypePay->setProperty("Tag", 1);
    edCurrency->setProperty("Tag", 1);
    edPsum = agentFrameBound<TbrxDBCurrencyEdit>(ds, "edPsum", QStringLiteral("Psum"));
    edPsumCurrOpl = agentFrameBound<TbrxDBCurrencyEdit>(ds, "edPsumCurrOpl", QStringLiteral("PsumCurrOpl"));
    edKurs = agentFrameBound<TbrxDBCurrencyEdit>(ds, "edKurs", QStringLiteral("Kurs"));
    edAddNum = agentFrameBound<TbrxDBEdit>(ds, "edAddNum", QStringLiteral("AddNum"));
    edBankDoc = agentFrameBound<TbrxDBEdit>(ds, "edBankDoc", QStringLiteral("BankDoc"));
    edAddDat = agentFrameBound<TbrxDBDateEdit>(ds, "edAddDat", QStringLiteral("AddDat"));
    cbPayer = new QComboBox(pnlEdit);
    cbPayer->setObjectName(QStringLiteral("cbPayer"));
    cbPayer->setEditable(true);
    auto *form = new QGridLayout(pnlEdit);
    form->setContentsMargins(2, 2, 2, 2);
    const QList<std::pair<QString, QWidget *>> rows {
        {QStringLiteral("Тип оплаты"), edTypePay},     {QStringLiteral("Дата"), edAddDat},
        {QStringLiteral("Вал. оплаты"), edCurrency},   {QStringLiteral("Сумма оплаты"), edPsumCurrOpl},
        {QStringLiteral("Кросскурс"), edKurs},         {QStringLiteral("Сумма счета"), edPsum},
        {QStringLiteral("№ плат. док-та"), edAddNum}, {QStringLiteral("Банк эмитент"), edBankDoc},
        {QStringLiteral("Плательщик"), cbPayer}};
    // Two label and edit pairs share each grid row. Index 3, "Сумма оплаты", goes to row 1 with
    // its label in column 2 and its edit in column 3; index 8, the payer, stands alone in row 4.
    for (int i = 0; i < rows.size(); ++i) {
        form->addWidget(new QLabel(rows[i].first, pnlEdit), i / 2, (i % 2) * 2);
        form->addWidget(rows[i].second, i / 2, (i % 2) * 2 + 1);
    }
    layout()->addWidget(pnlEdit);
    // the payer text goes with the row
    connect(cbPayer, &QComboBox::currentTextChanged, this, [this](const QString &text) {
        TPDListDataset *d = FDataset();
        // The signal also fires when code changes the text, so the row is written only while the
        // panel is editable and the dataset is open and out of browse state.
        if (m_panelEditable && d->Active() && d->State() != TPDListDataset::dsBrowse)
            d->SetFieldValue(QStringLiteral("AddInf"), text);
    });
    connect(ds, &TPDListDataset::afterScroll, this, [this] { ShowPayer(); });
    connect(ds, &TPDListDataset::afterOpen, this, [this] { ShowPayer(); });
    // This must follow the layout code, because SetPanelEditable looks for the edits among the
    // panel's children and they become children only when added to the layout.
    SetPanelEditable(false);
}

TFrameScsSpAccountLineOplata::~TFrameScsSpAccountLineOplata()
{
    FDataset()->SetPDList(nullptr);
}

int TFrameScsSpAccountLineOplata::ColumnOf(const QString &field) const
{
    return FrameGrid()->columnByField(field);
}

// SetInvoice calls this after storing the invoice, so the lists are read in the invoice's session;
// the main session is the fallback when there is none.
void TFrameScsSpAccountLineOplata::fillPickLists()
{
    TDMSession *session = m_invoice ? m_invoice->GetSession() : MainSession();
    LoadNsiEditList(session, edTypePay, FDataset());
    LoadNsiEditList(session, edCurrency, FDataset());
}

// The payer list is refilled while no payment list is attached. Adding names to an empty combo box
// selects the first one, so the final ShowPayer is needed to put back the payer of the current
// row.
void TFrameScsSpAccountLineOplata::SetInvoice(TpdScsSpAccountAgent *invoice)
{
    m_invoice = invoice;
    FDataset()->SetPDList(nullptr);
    cbPayer->clear();
    if (!invoice)
        return;
    cbPayer->addItems(ScsInvoicePassengers(invoice));
    FDataset()->SetPDList(invoice->LinesOplata());
    FDataset()->Open();
    fillPickLists();
    ShowPayer();
}

void TFrameScsSpAccountLineOplata::SetPanelEditable(bool on)
{
    m_panelEditable = on;
    // The search also returns labels and the inner widgets of compound edits. Comparing the
    // control with the widget found limits the switch to the bound edits themselves. The payer box
    // has no data binding and is enabled separately.
    for (QWidget *edit : pnlEdit->findChildren<QWidget *>())
        if (TbrxDBSupport *db = TbrxDBSupport::Of(edit); db && db->Control() == edit)
            db->SetReadOnly(!on);
    cbPayer->setEnabled(on);
}

void TFrameScsSpAccountLineOplata::AppendPayment()
{
    if (!m_invoice)
        return;
    TPDListDataset *ds = FDataset();
    // The row must exist before it can be filled: the proposals are written straight into the line
    // object, and RowChanged then makes the grid and edits show them. The panel opens last, on a
    // row that is already filled.
    ds->Append();
    auto *line = qobject_cast<TpdScsAgentSpAccountLineOplata *>(ds->GetCurrentObject());
    if (line)
        ScsProposeInvoicePayment(line, m_invoice);
    ds->RowChanged(ds->CurrentRow());
    SetPanelEditable(true);
}

void TFrameScsSpAccountLineOplata::ShowPayer()
{
    TPDListDataset *ds = FDataset();
    auto *line = ds->Active() ? qobject_cast<TpdScsAgentSpAccountLineOplata *>(ds->GetCurrentObject()) : nullptr;
    // Without the blocker, showing a row's payer would fire currentTextChanged and could write the
    // text back into AddInf as if the user had typed it. With no current line the box is emptied.
    const QSignalBlocker block(cbPayer);
    cbPayer->setCurrentText(line ? line->AddInf() : QString());
}
