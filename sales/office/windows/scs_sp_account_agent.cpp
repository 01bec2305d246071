// The agent invoices' list, lower panel and dialog.
#include "scs_sp_account_agent.h"

#include "scs_sp_account_agent_dlg.h"
#include "scs_sp_account_agent_frames.h"
#include "scs_sp_account_agent_lists.h"
#include "scs_sp_account_agent_pay.h"

#include <sales/model/scs_sp_account_agent.h>
#include <sales/model/scs_sp_account_line_oplata.h>

#include <flow/windows/flow_dlg_registry.h>

#include <refbooks/sprstd_constants.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/localization_res.h>
#include <forms/base/params_edit.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_adapters.h>
#include <forms/lists/list_bookmarks.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QBoxLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>

#include <memory>
#include <tuple>

namespace {

// A column of the list re-captioned (and shown) for the agent desk.
void recaptionAgentColumn(DataGrid *grid, const QString &name, const QString &caption, bool visible = true)
{
    const int i = grid->columnByName(name);
    // An unknown column name is passed over, so the caller need not know which columns the base
    // list made.
    if (i < 0)
        return;
    // Working on a copy of the column keeps its field, width, band and format; only the caption
    // and visibility change.
    GridColumn column = grid->column(i);
    column.caption = caption;
    column.visible = visible;
    grid->setColumn(i, column);
}

} // namespace

// --- the list ------------------------------------------------------------------------------------

TFormScsSpAccountAgent::TFormScsSpAccountAgent(QWidget *owner, const QString &keySuffix)
    : TFormScsSpAccount(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Инвойс агента/Agent invoice"));
    // The base constructor has already made these columns, so they are only renamed here. The
    // fields stay the same: PrPsumCurr, for one, goes from "Пред." to "За билеты".
    DataGrid *grid = DBGrid();
    recaptionAgentColumn(grid, QStringLiteral("PrPsumCurr"), QStringLiteral("За билеты"));
    recaptionAgentColumn(grid, QStringLiteral("Psum"), QStringLiteral("За услуги"));
    recaptionAgentColumn(grid, QStringLiteral("PsumWithNds"), QStringLiteral("Стоимость"));
    recaptionAgentColumn(grid, QStringLiteral("OplPsumCurr"), QStringLiteral("Оплачено"));
    // The base list adds this column hidden; the default visible argument of the helper brings it
    // up here.
    recaptionAgentColumn(grid, QStringLiteral("NumBso"), QStringLiteral("№ бланка"));
    GridColumn rest;
    rest.name = QStringLiteral("PSumRent");
    rest.fieldName = QStringLiteral("PSumRent");
    rest.caption = QStringLiteral("Сальдо");
    rest.editor.kind = GridColumnKind::Currency;
    rest.displayFormat = QStringLiteral(",0.##");
    rest.width = 100;
    rest.readOnly = true;
    // The balance column joins the band of the paid sum. If that column is not found, the band
    // keeps the default of GridColumn.
    const int oplata = grid->columnByName(QStringLiteral("OplPsumCurr"));
    if (oplata >= 0)
        rest.band = grid->column(oplata).band;
    grid->addColumn(rest);
    btOplata = new QAction(QStringLiteral("Оплата"), this);
    btOplata->setObjectName(QStringLiteral("btOplata"));
    pmMainMenu()->addAction(btOplata);
    connect(btOplata, &QAction::triggered, this, [this] { RunGuarded([this] { btOplataClick(); }); });
}

// The base FormShow makes the panel from this class. FormShow below casts the panel to
// TFormScsSpAccountAdapterAgent, so a replacement has to derive from it for the row refresh to
// work.
TFormClass TFormScsSpAccountAgent::LinesPanelClass() const
{
    return &TFormScsSpAccountAdapterAgent::staticMetaObject;
}

TListBookmarks *TFormScsSpAccountAgent::GetBookmarkClass()
{
    return new TSabreSpAccountBookmark;
}

void TFormScsSpAccountAgent::FormShow()
{
    // The base call comes first because it makes the lines panel that the rest of this method sets
    // up.
    TFormScsSpAccount::FormShow();
    // Payment is hidden only for read-only parameters; a window opened without parameters keeps
    // it.
    btOplata->setVisible(!GetParams() || !GetParams()->ReadOnly);
    // the list opens on "Все" the first time it shows
    if (!m_shown) {
        // Set once, so later shows leave the tab the user has chosen.
        m_shown = true;
        auto *tabs = dynamic_cast<TFormBaseBookmark *>(Bookmarks());
        // -1 stands for no bookmarks; the range test below then leaves the tabs alone.
        const int all = tabs ? tabs->GetAllTabIndex() : -1;
        if (tabs && tabs->Tabs && all >= 0 && all < tabs->Tabs->count() && tabs->Tabs->currentIndex() != all)
            tabs->Tabs->setCurrentIndex(all);
    }
    // the lower panel is on whenever the list shows
    if (LinesPanel() && LinesPanel()->ShowItem() && !LinesPanel()->ShowItem()->isChecked())
        LinesPanel()->ShowItem()->trigger();
    // the paid sum and the balance of the row follow the panel's saved payments
    if (auto *panel = LinesPanel() ? qobject_cast<TFormScsSpAccountAdapterAgent *>(LinesPanel()->Dialog()) : nullptr)
        panel->OnInvoiceChanged = [this] { refreshCurrentRow(); };
}

// Reloads only the object of the current row and repaints that row. The list is not queried again,
// so the cursor stays where it is while the panel below reports a change.
void TFormScsSpAccountAgent::refreshCurrentRow()
{
    TPDListDataset *rows = Dataset();
    if (!rows || !rows->Active() || rows->IsEmpty())
        return;
    TPDObject *row = rows->GetCurrentObject();
    if (!row || !row->HasID())
        return;
    // The panel writes and commits through its own path, so the row's object takes the new sums
    // from the database.
    row->Load(row->GetID());
    rows->RowChanged(rows->CurrentRow());
}

void TFormScsSpAccountAgent::btOplataClick()
{
    // With the dataset closed, no current row or an object of another class, the command ends
    // silently.
    auto *invoice = qobject_cast<TpdScsSpAccountAgent *>(Dataset() && Dataset()->Active() ? Dataset()->GetCurrentObject() : nullptr);
    if (!invoice)
        return;
    TDMSession *session = GetSession();
    // the panel below may have saved payments and the invoice's totals since the row was read
    invoice->Load(invoice->GetID());
    // The dialog works in this form's session, so the commit or rollback below decides over what
    // it wrote there.
    const int result = TFormBaseDB::Execute(&TFormScsSpAccountDlgAgentAccountDlg::staticMetaObject, invoice,
                                            TParamsEdit::mdEdit, session);
    // Any result but OK undoes the dialog's work, and the panel is not reloaded.
    if (result != mrOk) {
        session->Rollback();
        return;
    }
    invoice->SetModified(true);
    // The payment lines the invoice holds are freed before the panel reload below, so that
    // outdated ones are not shown.
    invoice->FreeLinesOplata();
    session->Commit();
    if (LinesPanel())
        LinesPanel()->ReloadDetail();
}

// --- the lower panel -----------------------------------------------------------------------------

TFormScsSpAccountAdapterAgent::TFormScsSpAccountAdapterAgent(QWidget *owner, const QString &keySuffix)
    : TFormScsSpAccountAdapter(owner, keySuffix)
{
    // Wraps a frame in a new page. The frames are created with the panel as parent and move to the
    // page here, which then owns them as Qt children.
    const auto page = [this](const char *name, const QString &caption, QWidget *frame) {
        auto *sheet = new QWidget(pcPages);
        sheet->setObjectName(QLatin1String(name));
        auto *layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        frame->setParent(sheet);
        layout->addWidget(frame);
        pcPages->addTab(sheet, caption);
        return sheet;
    };
    FrameServices = new TFrameScsSpAccountLineDopUslugi(this);
    FrameServices->setObjectName(QStringLiteral("FrameServices"));
    FramePayments = new TFrameScsSpAccountLineOplata(this);
    FramePayments->setObjectName(QStringLiteral("FramePayments"));
    // Posting a payment row only closes the edit; the saving is left to btSaveClick, which hands
    // the line to ScsConfirmAgentPayment together with the payer.
    FramePayments->FDataset()->SetSaveOnPost(false);
    tsServices = page("tsServices", QStringLiteral("Услуги"), FrameServices);
    tsPayments = page("tsPayments", QStringLiteral("Платежи"), FramePayments);
    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        // In a dialog an auto-default button would react to Enter, so a key meant for a cell
        // editor could press it.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btAdd = button("btAdd", QStringLiteral("Добавить"), QString());
    btEdit = button("btEdit", QStringLiteral("Изменить"), QString());
    btDelete = button("btDelete", QStringLiteral("Удалить"), QString());
    btSave = button("btSave", QStringLiteral("Сохранить"), QStringLiteral("Сохранить текущую запись"));
    btCancelRow = button("btCancelRow", QStringLiteral("Отмена"), QStringLiteral("Отменить изменения"));
    buttons->addStretch(1);
    // The base constructor gave the client area a vertical box, so the button row lands below the
    // pages and is shared by them.
    if (auto *box = qobject_cast<QBoxLayout *>(ClientArea()->layout()))
        box->addLayout(buttons);
    connect(btAdd, &QPushButton::clicked, this, [this] { RunGuarded([this] { btAddClick(); }); });
    connect(btEdit, &QPushButton::clicked, this, [this] { RunGuarded([this] { btEditClick(); }); });
    connect(btDelete, &QPushButton::clicked, this, [this] { RunGuarded([this] { btDeleteClick(); }); });
    connect(btSave, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSaveClick(); }); });
    connect(btCancelRow, &QPushButton::clicked, this, [this] { RunGuarded([this] { btCancelClick(); }); });
    // Connected after the five buttons exist, because pageChanged touches each of them. The direct
    // call that follows sets their first state, as no signal comes for a page that is already
    // current.
    connect(pcPages, &QTabWidget::currentChanged, this, [this] { pageChanged(); });
    pageChanged();
}

TFormScsSpAccountAdapterAgent::~TFormScsSpAccountAdapterAgent()
{
    // Both frames let go of the invoice before the base destructor does the same for the ticket
    // lines.
    FrameServices->SetInvoice(nullptr);
    FramePayments->SetInvoice(nullptr);
}

TpdScsSpAccountAgent *TFormScsSpAccountAdapterAgent::Invoice() const
{
    // the current invoice of the list, as the form adapter hands it over
    return qobject_cast<TpdScsSpAccountAgent *>(Account());
}

void TFormScsSpAccountAdapterAgent::LoadDetails()
{
    TFormScsSpAccountAdapter::LoadDetails();
    // An empty id means that no particular row is looked for; btSaveClick passes the saved row's
    // id instead.
    reloadFrames(TObjectID());
}

// Brings both frames back to the stored state of the current invoice. It is the common end of
// loading, saving, cancelling and deleting; without an invoice the frames are emptied.
void TFormScsSpAccountAdapterAgent::reloadFrames(TObjectID locateId)
{
    TpdScsSpAccountAgent *invoice = Invoice();
    // Freed before the frames attach, so that they do not pick up payment lines read earlier.
    if (invoice)
        invoice->FreeLinesOplata();
    FrameServices->SetInvoice(invoice);
    FramePayments->SetInvoice(invoice);
    // the panel's own buttons edit the rows, whatever the panel's mode
    FrameServices->SetReadOnly(false);
    // The payment fields stay locked after each reload until btEditClick or a new payment opens
    // them.
    FramePayments->SetPanelEditable(false);
    // The id belongs to a row of one page, but the caller does not say which, so both open
    // datasets are searched.
    if (!locateId.isNull())
        for (TFrameBaseGrid *frame : {static_cast<TFrameBaseGrid *>(FrameServices), static_cast<TFrameBaseGrid *>(FramePayments)})
            if (frame->FDataset()->Active())
                frame->FDataset()->Locate(QStringLiteral("ID"), QVariant::fromValue(locateId));
    // A reload ends any edit in progress; after it btSaveClick and btCancelClick do nothing until
    // the next add or edit.
    m_editing = false;
}

void TFormScsSpAccountAdapterAgent::pageChanged()
{
    // The ticket lines are read-only here, so all five buttons disappear on their page.
    const bool lines = pcPages->currentWidget() == tsTickets;
    for (QPushButton *b : {btAdd, btEdit, btDelete, btSave, btCancelRow})
        b->setVisible(!lines);
}

void TFormScsSpAccountAdapterAgent::btAddClick()
{
    if (pcPages->currentWidget() == tsPayments) {
        // A new payment is prepared by the frame itself, while a service is a plain appended row
        // and needs an invoice to belong to.
        FramePayments->AppendPayment();
        m_editing = true;
    } else if (pcPages->currentWidget() == tsServices && Invoice()) {
        FrameServices->FDataset()->Append();
        // This flag arms Save and Cancel; it is set only when a row has really been started.
        m_editing = true;
    }
}

void TFormScsSpAccountAdapterAgent::btEditClick()
{
    // The ticket page gives null, and the test below then ends the command, as it does for a
    // closed or empty dataset.
    TFrameBaseGrid *frame = pcPages->currentWidget() == tsPayments ? static_cast<TFrameBaseGrid *>(FramePayments)
        : pcPages->currentWidget() == tsServices                   ? static_cast<TFrameBaseGrid *>(FrameServices)
                                                                   : nullptr;
    if (!frame || !frame->FDataset()->Active() || frame->FDataset()->IsEmpty())
        return;
    frame->FDataset()->Edit();
    // Payments have controls of their own, locked by reloadFrames, and these are opened here. The
    // services frame was already left writable there.
    if (frame == FramePayments)
        FramePayments->SetPanelEditable(true);
    m_editing = true;
}

void TFormScsSpAccountAdapterAgent::btSaveClick()
{
    if (!m_editing)
        return;
    TDMSession *session = GetSession();
    TObjectID id;
    try {
        if (pcPages->currentWidget() == tsPayments) {
            TPDListDataset *ds = FramePayments->FDataset();
            auto *line = qobject_cast<TpdScsAgentSpAccountLineOplata *>(ds->GetCurrentObject());
            // The line and the payer text are both taken before Post, so that nothing the post
            // does to the cursor or the controls can change them.
            const QString payer = FramePayments->cbPayer->currentText().trimmed();
            // Post belongs only to an open edit or insert. If the grid has already posted the row,
            // the state is browse and the line is saved as it stands.
            if (ds->State() != TPDListDataset::dsBrowse)
                ds->Post();
            if (line) {
                ScsConfirmAgentPayment(line, payer);
                // Read after the confirmation, since a new payment may get its id only there; the
                // reload uses it to return to the row.
                id = line->GetID();
            }
        } else if (pcPages->currentWidget() == tsServices) {
            TPDListDataset *ds = FrameServices->FDataset();
            auto *service = ds->GetCurrentObject();
            if (ds->State() != TPDListDataset::dsBrowse)
                ds->Post();
            if (service) {
                // Saved before the recalculation below, so that the invoice's totals are made with
                // the service already stored.
                service->Save();
                id = service->GetID();
            }
            // the invoice's totals take the service
            if (TpdScsSpAccountAgent *invoice = Invoice()) {
                invoice->Recalc();
                invoice->SaveKeepModified();
            }
        }
        // A single commit covers the row and the invoice's totals, so they cannot be stored apart.
        session->Commit();
    } catch (...) {
        // After the rollback the frames are read again, which drops the failed row from view and
        // ends the edit; then the exception goes on to the caller.
        session->Rollback();
        reloadFrames(TObjectID());
        throw;
    }
    if (TpdScsSpAccountAgent *invoice = Invoice())
        invoice->Load(invoice->GetID());
    // Comes after the invoice was loaded anew, so the frames and the totals show the same
    // committed state, with the cursor on the saved row.
    reloadFrames(id);
    // Set by the list when it shows, to refresh its current row; a panel used without that list
    // simply has no listener.
    if (OnInvoiceChanged)
        OnInvoiceChanged();
}

void TFormScsSpAccountAdapterAgent::btCancelClick()
{
    if (!m_editing)
        return;
    // Both frames are looked at, not just the current page, because the user may have switched
    // pages since starting the edit.
    for (TFrameBaseGrid *frame : {static_cast<TFrameBaseGrid *>(FrameServices), static_cast<TFrameBaseGrid *>(FramePayments)})
        if (frame->FDataset()->Active() && frame->FDataset()->State() != TPDListDataset::dsBrowse)
            frame->FDataset()->Cancel();
    // Undoes whatever reached the session without a commit, before the frames are read again.
    GetSession()->Rollback();
    reloadFrames(TObjectID());
}

void TFormScsSpAccountAdapterAgent::btDeleteClick()
{
    TDMSession *session = GetSession();
    if (pcPages->currentWidget() == tsPayments) {
        TPDListDataset *ds = FramePayments->FDataset();
        // Without a current payment the line is null and the method returns before any question is
        // asked.
        auto *line = ds->Active() && !ds->IsEmpty() ? qobject_cast<TpdScsAgentSpAccountLineOplata *>(ds->GetCurrentObject()) : nullptr;
        if (!line || !AskYesNo(FrameworkTexts().sMs_Del_Question, TQuestionKind::Confirmation))
            return;
        ScsDeleteAgentPayment(line);
    } else if (pcPages->currentWidget() == tsServices) {
        TPDListDataset *ds = FrameServices->FDataset();
        TPDObject *service = ds->Active() && !ds->IsEmpty() ? ds->GetCurrentObject() : nullptr;
        if (!service || !AskYesNo(FrameworkTexts().sMs_Del_Question, TQuestionKind::Confirmation))
            return;
        service->Delete();
        // the invoice's totals without the service, from its lines read anew
        if (TpdScsSpAccountAgent *invoice = Invoice()) {
            // The frames let go first, because loading the invoice anew may replace the lines
            // their datasets point to. The reloadFrames call at the end attaches them again.
            FrameServices->SetInvoice(nullptr);
            FramePayments->SetInvoice(nullptr);
            invoice->Load(invoice->GetID());
            // The totals are worked out only after the load, so the deleted service no longer
            // counts.
            invoice->Recalc();
            invoice->SaveKeepModified();
        }
    } else {
        // On the ticket page nothing was deleted, so the commit and the reloads below are skipped.
        return;
    }
    session->Commit();
    if (TpdScsSpAccountAgent *invoice = Invoice())
        invoice->Load(invoice->GetID());
    reloadFrames(TObjectID());
    if (OnInvoiceChanged)
        OnInvoiceChanged();
}

// --- the dialog ----------------------------------------------------------------------------------

TFormScsSpAccountDlgAgent::TFormScsSpAccountDlgAgent(QWidget *owner, const QString &keySuffix)
    : TFormScsSpAccountDlg(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Инвойс агента/Agent invoice"));
    edPeopleClient = new TbrxDBEditLabeled(PanelHead());
    edPeopleClient->setObjectName(QStringLiteral("edPeopleClient"));
    // Bound to the head dataset through a path, so the employee's name follows the invoice shown;
    // the field is for display only.
    edPeopleClient->SetDataSource(DatasetHead());
    edPeopleClient->SetDataField(QStringLiteral("PeopleClient.Name"));
    edPeopleClient->EditLabel()->setText(QStringLiteral("Сотрудник"));
    edPeopleClient->SetLabelPosition(TEditLabelLink::lpAbove);
    edPeopleClient->SetReadOnly(true);
    // beside the payment order, clear of the buyer's fields
    edPeopleClient->setGeometry(718, 256, 260, 22);
    // the ticket grid: "Номер билета", the airline code and the hidden agent code
    DataGrid *grid = DBGrid();
    recaptionAgentColumn(grid, QStringLiteral("LinesAccounts"), QStringLiteral("Номер билета"));
    // Both added columns take the band of the ticket number; without that column they keep the
    // default band.
    const int number = grid->columnByName(QStringLiteral("LinesAccounts"));
    for (const auto &[name, field, caption, visible] :
         {std::tuple {"KodAvia", "ScsPay.ScsSale.KodAvia", "А/К", true},
          std::tuple {"KodAgent", "ScsPay.ScsSale.KodAgent", "Код агента", false}}) {
        GridColumn column;
        column.name = QLatin1String(name);
        column.fieldName = QLatin1String(field);
        column.caption = QString::fromUtf8(caption);
        column.editor.kind = GridColumnKind::Text;
        column.width = 50;
        column.readOnly = true;
        column.visible = visible;
        if (number >= 0)
            column.band = grid->column(number).band;
        grid->addColumn(column);
    }
    FrameServices = new TFrameScsSpAccountLineDopUslugi(this);
    FrameServices->setObjectName(QStringLiteral("FrameServices"));
    FrameServices->setMinimumHeight(140);
    // below the ticket lines: in the first splitter or box layout that holds the grid
    for (QWidget *w = DBGrid(); w && w->parentWidget() && w != this; w = w->parentWidget()) {
        // Climbs from the grid towards the dialog one parent at a time, because the grid may sit
        // several containers deep. The first splitter or box found takes the services, right after
        // the branch that holds the grid.
        QWidget *parent = w->parentWidget();
        if (auto *splitter = qobject_cast<QSplitter *>(parent)) {
            splitter->insertWidget(splitter->indexOf(w) + 1, FrameServices);
            // the tickets keep room of their own beside the services
            w->setMinimumHeight(140);
            break;
        }
        // A parent without a layout gives null here, and the climb goes on.
        if (auto *box = qobject_cast<QBoxLayout *>(parent->layout())) {
            box->insertWidget(box->indexOf(w) + 1, FrameServices);
            break;
        }
    }
    // The added height exceeds the 140 reserved for the services, so the ticket grid does not have
    // to give up its room.
    resize(width(), height() + 160);
    // every reopened head (a proforma changed) brings the services again
    connect(DatasetHead(), &TPDListDataset::afterOpen, this, [this] { RunGuarded([this] { reloadServices(); }); });
}

TFormScsSpAccountDlgAgent::~TFormScsSpAccountDlgAgent()
{
    // The frame is a child widget and outlives this body, so it releases the invoice here.
    FrameServices->SetInvoice(nullptr);
}

TpdScsSpAccountAgent *TFormScsSpAccountDlgAgent::Invoice() const
{
    return qobject_cast<TpdScsSpAccountAgent *>(WorkingCopy());
}

void TFormScsSpAccountDlgAgent::reloadServices()
{
    TpdScsSpAccountAgent *invoice = Invoice();
    FrameServices->SetInvoice(invoice);
    // Unlike the lower panel, where the services are always writable, the frame follows the
    // dialog's own mode.
    FrameServices->SetReadOnly(IsReadOnly());
}

void TFormScsSpAccountDlgAgent::LoadDetails()
{
    TFormScsSpAccountDlg::LoadDetails();
    TpdScsSpAccountAgent *invoice = Invoice();
    // a new invoice is in the national currency
    if (invoice && GetEditMode() == TParamsEdit::mdInsert && invoice->CurrencyId().isNull()) {
        // Only a new invoice with no currency gets the default; one that already has a currency
        // keeps it.
        invoice->SetCurrencyId(GetNdeCurrencyID(GetSession()));
        // The head was shown by the base load before the currency was set, so it is shown again.
        ShowHead();
    }
    reloadServices();
}

// Checks the stored payments against the invoice's date before the base checks. A changed invoice
// date can thus be refused even though no payment was touched.
bool TFormScsSpAccountDlgAgent::Validate()
{
    TpdScsSpAccountAgent *invoice = Invoice();
    // An invoice without an id has not been saved, so there are no stored payments to look up.
    if (invoice && invoice->HasID()) {
        std::unique_ptr<TpdScsAgentSpAccountLineOplataList> lines(
            TpdScsAgentSpAccountLineOplataList::CreateByAccount(GetSession(), invoice->GetID()));
        for (int i = 0; i < lines->Count(); ++i)
            if (!ScsAgentPayDateValid(GetSession(), lines->GetItem(i)->AddDat(), invoice->Dat())) {
                // The first payment that fails ends the check, so the message appears once and the
                // base validation is not reached.
                ShowMessage(ScsAgentPayDateText());
                return false;
            }
    }
    return TFormScsSpAccountDlg::Validate();
}

// --- registration --------------------------------------------------------------------------------

void RegisterScsSpAccountAgentWindows()
{
    if (!LookupFormClass(QLatin1String(TFormScsSpAccountAgent::staticMetaObject.className())))
        RegisterFormClass(&TFormScsSpAccountAgent::staticMetaObject, QStringLiteral("Инвойс агента/Agent invoice"));
    // Like the list above, the dialog is registered only if it is not found, so a second call adds
    // nothing.
    if (!FindFlowDlgForm(QLatin1String(TFormScsSpAccountDlgAgent::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsSpAccountDlgAgent::staticMetaObject, QString());
}

void UnregisterScsSpAccountAgentWindows()
{
    UnregisterFormClass(&TFormScsSpAccountAgent::staticMetaObject);
    UnregisterFlowDlgForm(&TFormScsSpAccountDlgAgent::staticMetaObject);
}
