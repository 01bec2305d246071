// The inspector's report list.
#include "scs_report_prov_forms.h"

#include "scs_bsp_forms.h"
#include "scs_office_widgets.h"
#include "scs_report_prov_wizard.h"

#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_prov_work.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/reports/scs_pd_report_prov.h>

#include <flow/flow_operations.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/frame_base_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QMenu>
#include <QMessageBox>

// Builds the inspector's report list and the dialog that works one report through three tabs of
// sales. The list adds position numbering and its own export settings to the base list. In the
// dialog the head editors and the three sale frames work on one working copy, the report, which
// also hands out the sale lists the frames show. Commands change sales or registers and then call
// reloadActive, which detaches the frames, has the report free its lists and reads again those in
// use. Lists must leave the frames before they are freed, and sale pointers taken from them must
// not be used after a reload.
TFormScsReportProv::TFormScsReportProv(QWidget *owner, const QString &keySuffix)
    : TFormScsReport(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Отчёт проверяющего"));
    pmMakeNums = new QAction(QStringLiteral("Сформировать номера"), this);
    pmMakeNums->setObjectName(QStringLiteral("pmMakeNums"));
    pmMainMenu()->addAction(pmMakeNums);
    // MakeNumsExecute reports a refusal by throwing EFWError, so the slot runs it inside
    // RunGuarded and does not call it bare.
    connect(pmMakeNums, &QAction::triggered, this, [this] { RunGuarded([this] { MakeNumsExecute(); }); });
}

TFormScsReportProv::~TFormScsReportProv() = default;

// Works on a copy of the current report loaded for this call, not on the row shown, which is why
// the list is refreshed at the end.
void TFormScsReportProv::MakeNumsExecute()
{
    std::unique_ptr<TpdScsReport> loaded = LoadCurrentReport();
    // The cast gives null both for an empty list and for a report of another class, and either way
    // the command ends quietly. The unique pointer keeps ownership; report only borrows it.
    auto *report = qobject_cast<TpdScsReportProv *>(loaded.get());
    if (!report)
        return;
    // Checked before anything is asked or numbered, since the positions are counted inside
    // registers and a sale without one has no place to be counted in.
    if (report->HasSalesWithoutReestr())
        throw EFWError(QString::fromUtf8(ScsProvNoReestrText));
    // The question comes up only when no sale is left unnumbered. With nine sales numbered and one
    // not, the numbering runs at once and no confirmation is asked.
    if (!report->HasUnnumberedSales()) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Вопрос"), QString::fromUtf8(ScsProvRenumberQuestion),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
        box.setObjectName(QStringLiteral("RenumberQuestion"));
        // No, Cancel and closing the box all count as a refusal, and the existing numbers stay as
        // they are.
        if (box.exec() != QMessageBox::Yes)
            return;
    }
    report->UpdateNumPz();
    RefreshExecute(false);
}

// Replaces the base form setup with the inspector's flags. The form borrows the report, which is
// enough because exec() returns before the caller lets the report go.
void TFormScsReportProv::showBspExport(TpdScsReport *report)
{
    TFormBspExport form(this);
    form.Report = report;
    form.IsAsia = GetScsIsAsiaSaveBsp(GetSession());
    form.InspectorList = true;
    form.InspectorOrder = true;
    form.exec();
}

// --- the report dialog -----------------------------------------------------------------------------

TFormScsReportDlgProv::TFormScsReportDlgProv(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Отчет проверяющего"));
    resize(1000, 560);
    auto *layout = new QVBoxLayout(ClientArea());
    auto *head = new QWidget(ClientArea());
    auto *row = new QHBoxLayout(head);
    // Boxes join the row in the order of the calls, so the order of the calls below is the
    // left-to-right order of the head.
    const auto group = [head, row](const char *name, const QString &caption) {
        auto *box = new QGroupBox(caption, head);
        box->setObjectName(QLatin1String(name));
        row->addWidget(box);
        return box;
    };
    // Ties an editor to a field of the one-row head dataset and returns it with its own type, so
    // one helper serves the date, button and plain editors.
    const auto bind = [this](auto *edit, const char *name, const QString &field) {
        edit->setObjectName(QLatin1String(name));
        edit->SetDataSource(DatasetHead());
        edit->SetDataField(field);
        return edit;
    };
    QGroupBox *dates = group("gbDates", QStringLiteral("Дата отчёта"));
    auto *datesRow = new QHBoxLayout(dates);
    edDatBegin = bind(new TbrxDBDateEditLabeled(dates), "edDatBegin", QStringLiteral("DatBegin"));
    edDatBegin->EditLabel()->setText(QStringLiteral("с"));
    edDatEnd = bind(new TbrxDBDateEditLabeled(dates), "edDatEnd", QStringLiteral("DatEnd"));
    edDatEnd->EditLabel()->setText(QStringLiteral("по"));
    datesRow->addWidget(edDatBegin);
    datesRow->addWidget(edDatEnd);
    QGroupBox *code = group("gbKodAvia", QStringLiteral("Код А/К"));
    auto *codeRow = new QHBoxLayout(code);
    edpKodAvia = bind(new TbrxDBButtonEdit(code), "edpKodAvia", QStringLiteral("KodAvia"));
    codeRow->addWidget(edpKodAvia);
    edpKodAvia->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edpKodAviaButtonClick(); }); };
    // The handler calls ExitStep itself and only then checks the code. The check reads the report
    // and not the editor's text, so the order matters: the typed value has to be handed on first.
    edpKodAvia->DBSupport()->OnExit = [this](QWidget *) {
        RunGuarded([this] {
            edpKodAvia->DBSupport()->ExitStep();
            edpKodAviaExit();
        });
    };
    QGroupBox *pdr = group("gbPdr", QStringLiteral("Подразделение"));
    auto *pdrRow = new QHBoxLayout(pdr);
    // A dotted field reaches through the report to its department's name. It is for display only,
    // hence read-only.
    edPdr = bind(new TbrxDBEdit(pdr), "edPdr", QStringLiteral("Pdr.Name"));
    edPdr->setReadOnly(true);
    pdrRow->addWidget(edPdr);
    QGroupBox *org = group("gbOrg", QStringLiteral("Организация"));
    auto *orgRow = new QHBoxLayout(org);
    edOrg = bind(new TbrxDBEdit(org), "edOrg", QStringLiteral("OrgName"));
    edOrg->setReadOnly(true);
    orgRow->addWidget(edOrg);
    btLoad = new QPushButton(QStringLiteral("Загрузить"), head);
    btLoad->setObjectName(QStringLiteral("btLoad"));
    btSaveDoc = new QPushButton(QStringLiteral("Сохранить"), head);
    btSaveDoc->setObjectName(QStringLiteral("btSaveDoc"));
    row->addWidget(btLoad);
    row->addWidget(btSaveDoc);
    layout->addWidget(head);
    connect(btLoad, &QPushButton::clicked, this, [this] { RunGuarded([this] { btLoadClick(); }); });
    connect(btSaveDoc, &QPushButton::clicked, this, [this] { RunGuarded([this] { btSaveDocClick(); }); });

    pcSale = new QTabWidget(ClientArea());
    pcSale->setObjectName(QStringLiteral("pcSale"));
    layout->addWidget(pcSale, 1);
    // Makes a page with its sale frame and the commands common to the three tabs. Pages get their
    // index from the order of the calls, and tabChanged and reloadActive rely on it: 0
    // differences, 1 work, 2 processed.
    const auto tab = [this](const char *tabName, const QString &caption, const char *frameName) -> TFrameGridCommon * {
        auto *page = new QWidget(pcSale);
        page->setObjectName(QLatin1String(tabName));
        auto *pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pcSale->addTab(page, caption);
        // The frame comes from a factory set elsewhere, so it must be assigned before this dialog
        // is constructed; otherwise the constructor throws.
        const auto &make = ScsOfficeWidgets().SaleFrame;
        if (!make)
            throw EFWError(QStringLiteral("TScsOfficeWidgets.SaleFrame: no frame assigned!"));
        TFrameGridCommon *frame = make(page, QLatin1String(frameName));
        pageLayout->addWidget(frame);
        for (const char *hidden : {"aRefresh", "aCopy"})
            if (QAction *a = frame->Action(QLatin1String(hidden)))
                a->setVisible(false);
        // the sales are changed through the commands of this dialog only: the grid stays
        // read-only while its insert, delete and view items work
        frame->ReadOnly = false;
        // "Просмотр": the sale's own dialog in view mode (a double click, F3)
        frame->Action(QStringLiteral("aForm"))->setText(QStringLiteral("Просмотр"));
        QAction *view = frame->MenuItem(QStringLiteral("pmForm"));
        view->setText(QStringLiteral("Просмотр"));
        view->setVisible(true);
        // The frame is captured by value, so each tab opens the sale from its own rows.
        frame->SetActionHandler(QStringLiteral("aForm"), [this, frame] { ViewSale(frame); });
        return frame;
    };
    // Keep this order: the indexes 1 and 2 are compared literally when tabs are switched and lists
    // reloaded.
    FrameScsSaleDiff = tab("tbDiff", QStringLiteral("Расхождение"), "FrameScsSaleDiff");
    FrameScsSaleWork = tab("tbWork", QStringLiteral("К обработке"), "FrameScsSaleWork");
    FrameScsSaleClosed = tab("tbClosed", QStringLiteral("Обработанные"), "FrameScsSaleClosed");
    for (TFrameGridCommon *frame : {FrameScsSaleDiff, FrameScsSaleWork, FrameScsSaleClosed})
        frame->SetActionHandler(QStringLiteral("aInsert"), [this] { RunWizard(); });
    // edit is the wizard on the current sale, in the work tab only
    for (TFrameGridCommon *frame : {FrameScsSaleDiff, FrameScsSaleClosed}) {
        frame->Action(QStringLiteral("aEdit"))->setVisible(false);
        frame->MenuItem(QStringLiteral("pmEdit"))->setVisible(false);
        // Hiding the action and its menu item does not remove what it does, so the handler is
        // replaced by an empty one as well.
        frame->SetActionHandler(QStringLiteral("aEdit"), {});
    }
    FrameScsSaleWork->SetActionHandler(QStringLiteral("aEdit"), [this] {
        // With no current sale the wizard is not started at all; it would otherwise open as for an
        // insert, with number 0.
        if (TpdSaleProv *sale = currentSale(FrameScsSaleWork))
            RunWizard(sale->Num());
    });
    // Delete means something different in each tab: the first clears the sale's register, the
    // second detaches the sale from the report, and the third has the report take back a processed
    // sale.
    FrameScsSaleDiff->SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteDiff(); });
    FrameScsSaleWork->SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteWork(); });
    FrameScsSaleClosed->SetActionHandler(QStringLiteral("aDelete"), [this] { DeleteClosed(); });

    // Adds a guarded command to a frame's menu. The handler is a member pointer captured by value,
    // so it stays valid after this constructor returns.
    const auto item = [this](TFrameGridCommon *frame, const char *name, const QString &caption, void (TFormScsReportDlgProv::*handler)()) {
        auto *a = new QAction(caption, frame);
        a->setObjectName(QLatin1String(name));
        frame->pmMainMenu()->addAction(a);
        connect(a, &QAction::triggered, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
        return a;
    };
    pmCheckSale = item(FrameScsSaleWork, "pmCheckSale", QStringLiteral("Обработать TKT(CH)"), &TFormScsReportDlgProv::pmCheckSaleClick);
    CheckEtkt = item(FrameScsSaleWork, "CheckEtkt", QStringLiteral("Обработать E-TKT"), &TFormScsReportDlgProv::CheckEtktClick);
    pmSelectAll = new QAction(QStringLiteral("Выделить все"), FrameScsSaleWork);
    pmSelectAll->setObjectName(QStringLiteral("pmSelectAll"));
    pmSelectAll->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    // The shortcut answers only while the focus is inside the work frame, so Ctrl+A keeps its
    // usual meaning in the head editors.
    pmSelectAll->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    FrameScsSaleWork->pmMainMenu()->addAction(pmSelectAll);
    // Qt matches a shortcut's context against the widgets the action was added to. Being in the
    // menu is not enough, so the frame gets the action too.
    FrameScsSaleWork->addAction(pmSelectAll);
    connect(pmSelectAll, &QAction::triggered, this, [this] { FrameScsSaleWork->FrameGrid()->selectAll(); });
    pmChangeReestr = item(FrameScsSaleClosed, "pmChangeReestr", QStringLiteral("Изменить реестр"),
                          &TFormScsReportDlgProv::pmChangeReestrClick);
    // Connected after the pages exist. Adding the first page to a QTabWidget already emits
    // currentChanged, and there is nothing to load at that moment.
    connect(pcSale, &QTabWidget::currentChanged, this, [this](int index) { RunGuarded([this, index] { tabChanged(index); }); });
}

TFormScsReportDlgProv::~TFormScsReportDlgProv()
{
    // the focus leaving the code while the dialog goes checks nothing
    edpKodAvia->DBSupport()->OnExit = nullptr;
    // the frames show the report's lists: they let go of them before the report goes
    for (TFrameGridCommon *frame : {FrameScsSaleDiff, FrameScsSaleWork, FrameScsSaleClosed})
        if (frame)
            showList(frame, nullptr);
}

// Null when there is no working copy or it is of another class; callers that may run in that state
// test for it.
TpdScsReportProv *TFormScsReportDlgProv::Report() const
{
    return qobject_cast<TpdScsReportProv *>(WorkingCopy());
}

// Switches a frame to another list, or to none when sales is null. The dataset is closed before
// the list is swapped, and with null it stays closed, so nothing in the frame reads a list about
// to be freed.
void TFormScsReportDlgProv::showList(TFrameGridCommon *frame, TPDList *sales)
{
    TPDListDataset *ds = frame->FDataset();
    ds->Close();
    ds->SetPDList(sales);
    if (sales)
        ds->Open();
    // The available commands depend on the rows, so the menu is brought up to date after an
    // emptying as well as after a filling.
    frame->UpdateMenu();
}

void TFormScsReportDlgProv::FormShow()
{
    TFormBaseDB::FormShow();
    TpdScsReportProv *report = Report();
    if (!report)
        return;
    // Only a new report without an organisation gets the current one. An organisation already set
    // is kept, and without a current organisation the field stays empty.
    if (GetEditMode() == TParamsEdit::mdInsert && report->OrgID().isNull())
        if (TpdOrg *own = GetCurrentOrg(GetSession()))
            report->SetOrgID(own->GetID());
    // One setting governs the work and processed grids. It also decides whether the register
    // change can run, since that command does nothing in a single-selection grid.
    const bool multi = GetScsCanMultiSelect(GetSession());
    FrameScsSaleWork->FrameGrid()->setMultiSelect(multi);
    FrameScsSaleClosed->FrameGrid()->setMultiSelect(multi);
    WorkLoaded = false;
    ClosedLoaded = false;
    // Tab 0 is filled directly below, because tabChanged does nothing for index 0 and no signal
    // comes when that tab is already current.
    pcSale->setCurrentIndex(0);
    showList(FrameScsSaleDiff, report->GetUncheckedSales());
}

// Loads the work and processed lists only when their tab is opened, so a report can be shown
// without reading them. The flags then tell reloadActive which lists to keep up to date.
void TFormScsReportDlgProv::tabChanged(int index)
{
    TpdScsReportProv *report = Report();
    if (!report)
        return;
    if (index == 1) {
        showList(FrameScsSaleWork, report->GetUnconfirmedSales());
        WorkLoaded = true;
    } else if (index == 2) {
        showList(FrameScsSaleClosed, report->GetCheckedSales());
        ClosedLoaded = true;
    }
}

// Reads the sale lists again after a change. For example, on tab 0 with the work tab visited and
// the processed tab not, the differences and work lists are read now, and the processed list waits
// until its tab is opened. The caller must make sure there is a report.
void TFormScsReportDlgProv::reloadActive()
{
    TpdScsReportProv *report = Report();
    // All three frames let go first, because the next calls free the lists they point to.
    for (TFrameGridCommon *frame : {FrameScsSaleDiff, FrameScsSaleWork, FrameScsSaleClosed})
        showList(frame, nullptr);
    report->FreeCheckedSales();
    report->FreeUncheckedSales();
    report->FreeUnconfirmedSales();
    showList(FrameScsSaleDiff, report->GetUncheckedSales());
    // The index test covers a caller that has cleared the flags: the tab in front must be filled
    // now, as no tab change will come to fill it.
    if (WorkLoaded || pcSale->currentIndex() == 1) {
        showList(FrameScsSaleWork, report->GetUnconfirmedSales());
        WorkLoaded = true;
    }
    if (ClosedLoaded || pcSale->currentIndex() == 2) {
        showList(FrameScsSaleClosed, report->GetCheckedSales());
        ClosedLoaded = true;
    }
}

void TFormScsReportDlgProv::btLoadClick()
{
    TpdScsReportProv *report = Report();
    if (!report)
        return;
    // The frames are emptied before the sales are taken in, so no grid shows a list while the
    // report is changing its sales.
    for (TFrameGridCommon *frame : {FrameScsSaleDiff, FrameScsSaleWork, FrameScsSaleClosed})
        showList(frame, nullptr);
    report->FillSales();
    reloadActive();
}

// Null when the dataset is closed, has no current row or holds another class. The sale belongs to
// the list, so the pointer is good only until the next reload.
TpdSaleProv *TFormScsReportDlgProv::currentSale(TFrameGridCommon *frame) const
{
    TPDListDataset *ds = frame->FDataset();
    return ds->Active() ? qobject_cast<TpdSaleProv *>(ds->GetCurrentObject()) : nullptr;
}

// Grid rows are used as positions in the list, and rows outside it are skipped: with 3 sales and
// rows 0, 2 and 5, the first and third sales are returned. The current sale is the fallback only
// when no row is selected.
QList<TpdSaleProv *> TFormScsReportDlgProv::selectedSales(TFrameGridCommon *frame) const
{
    QList<TpdSaleProv *> sales;
    DataGrid *grid = frame->FrameGrid();
    TPDList *list = frame->FDataset()->PDList();
    const QList<int> rows = grid->isMultiSelect() ? grid->selectedSourceRows() : QList<int>();
    if (list && !rows.isEmpty()) {
        for (int r : rows)
            if (r >= 0 && r < list->Count())
                if (auto *sale = qobject_cast<TpdSaleProv *>(list->GetItem(r)))
                    sales << sale;
    } else if (TpdSaleProv *sale = currentSale(frame)) {
        sales << sale;
    }
    return sales;
}

void TFormScsReportDlgProv::ViewSale(TFrameGridCommon *frame)
{
    TPDListDataset *ds = frame->FDataset();
    if (!ds->Active() || !ds->GetCurrentObject())
        return;
    TProcOperationsDoc view;
    view.Operation = FlowOp::View;
    view.Session = GetSession();
    // The operation gets the tab's own dataset, so it acts on the rows the user sees in that tab.
    view.Dataset = ds;
    view.ExecuteSelected();
}

void TFormScsReportDlgProv::RunWizard(double saleNum)
{
    TpdScsReportProv *report = Report();
    if (!report)
        return;
    // The wizard edits this same report object, not a copy. The number travels as an extra value,
    // 0 meaning that no blank is entered beforehand.
    TFormBaseDB::ExecuteInSession(&TFormScsReportDlgProvDlg::staticMetaObject, report, TParamsEdit::mdEdit, GetSession(),
                                  saleNum, nullptr);
    // Clearing the flags limits the reload to the differences and the tab in front. A hidden list
    // is read when its tab is next opened.
    WorkLoaded = false;
    ClosedLoaded = false;
    report->SetModified(true);
    reloadActive();
}

void TFormScsReportDlgProv::DeleteDiff()
{
    TpdSaleProv *sale = currentSale(FrameScsSaleDiff);
    if (!sale)
        return;
    // An empty id takes the sale out of its register; the sale itself is saved, not deleted.
    sale->SetScsReestrProverkaID(TObjectID());
    sale->Save();
    reloadActive();
}

void TFormScsReportDlgProv::DeleteWork()
{
    TpdSaleProv *sale = currentSale(FrameScsSaleWork);
    if (!sale)
        return;
    // the inspector sale's report is its inspector report
    sale->SetReportID(TObjectID());
    sale->Save();
    reloadActive();
}

void TFormScsReportDlgProv::DeleteClosed()
{
    TpdSaleProv *sale = currentSale(FrameScsSaleClosed);
    if (!sale)
        return;
    // This is a notice and not a question: the sale is returned once the message is closed.
    ShowInfo(QString::fromUtf8(ScsProvRenumberText));
    Report()->ReturnCheckedSale(sale);
    reloadActive();
}

void TFormScsReportDlgProv::pmCheckSaleClick()
{
    // Only sales whose ETicket is 0 go to the register here; the others in the selection are left
    // for the E-TKT command. The reload waits until the loop is over, because it frees the list
    // these pointers come from.
    for (TpdSaleProv *sale : selectedSales(FrameScsSaleWork))
        if (sale->ETicket() == 0)
            PutIntoInspectorRegister(sale);
    Report()->SetModified(true);
    reloadActive();
}

void TFormScsReportDlgProv::CheckEtktClick()
{
    for (TpdSaleProv *sale : selectedSales(FrameScsSaleWork)) {
        if (sale->ETicket() == 0)
            continue;
        // Payment and currency are read from the paying sale, which may be another sale than the
        // selected one.
        TpdSale *paying = ScsProvPayingSale(sale);
        TpdPayList *pays = paying ? paying->GetPayList() : nullptr;
        // The register is assigned by a single payment type, so a sale with no payments or with
        // two or more is passed over and stays in the work tab.
        if (!pays || pays->Count() != 1)
            continue;
        auto *pay = static_cast<TpdPay *>(pays->Item(0));
        TpdScsSaleProvWork work(GetSession());
        // The payment type and the currency come from the paying sale, the blank type and the
        // operation type from the selected sale itself.
        work.AssignRegister(sale->GetID(), pay->ScsTypePayID(), paying->CurFareID(), sale->BsoTypeID(), sale->TypeOperationID());
    }
    Report()->SetModified(true);
    reloadActive();
}

void TFormScsReportDlgProv::pmChangeReestrClick()
{
    DataGrid *grid = FrameScsSaleClosed->FrameGrid();
    if (!grid->isMultiSelect())
        return;
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("ID");
    choice.NodeNum = 10111;
    choice.FilterName = QStringLiteral("Реестр проверяющего");
    QVariant chosen;
    if (!SelectFromNsi(choice, chosen))
        return;
    // The selection may come back as a list of key values or as a plain value. There is one key
    // field, so the first element is the id.
    const TObjectID reestr = VariantToObjectID(chosen.typeId() == QMetaType::QVariantList ? chosen.toList().value(0) : chosen);
    for (TpdSaleProv *sale : selectedSales(FrameScsSaleClosed)) {
        TpdSale *paying = ScsProvPayingSale(sale);
        // The register fits when the query finds a row for this operation, blank type, currency,
        // payment types and register. Values and names are paired by position, so both lists must
        // be changed together. The check comes before the sale is touched.
        if (!ScsNamedQueryHasRows(GetSession(), &TpdSaleProv::staticMetaObject, QStringLiteral("CheckReestrProv"),
                                  QVariantList {QVariant::fromValue(sale->TypeOperationID()), QVariant::fromValue(sale->BsoTypeID()),
                                                QVariant::fromValue(paying->CurFareID()), ScsProvPayTypeIds(sale),
                                                QVariant::fromValue(reestr)},
                                  QStringList {QStringLiteral("TypeOperation"), QStringLiteral("TypeBSO"), QStringLiteral("Cur"),
                                               QStringLiteral("PayIds"), QStringLiteral("ReestrID")}))
            throw EFWError(QString::fromUtf8(ScsProvWrongReestrText));
        sale->SetScsReestrProverkaID(reestr);
        sale->Save();
    }
    reloadActive();
}

void TFormScsReportDlgProv::edpKodAviaButtonClick()
{
    QVariant id;
    if (!SelectFromNsi(QStringLiteral("ID"), id, 6001))
        return;
    TpdOrg org(GetSession());
    // The code is not a column of the chosen row: the organisation is loaded by its id and the
    // code read from its parameter.
    org.Load(VariantToObjectID(id.typeId() == QMetaType::QVariantList ? id.toList().value(0) : id));
    const QString code = org.GetParamValue(QStringLiteral("KODDIGITAL"));
    TPDListDataset *head = DatasetHead();
    // While the head is being edited the code goes through the dataset, so it joins the other
    // pending edits and a later Post keeps it. Otherwise it is set on the report directly.
    if (head->Active() && (head->State() == TPDListDataset::dsEdit || head->State() == TPDListDataset::dsInsert))
        head->SetFieldValue(QStringLiteral("KodAvia"), code);
    else if (TpdScsReportProv *report = Report())
        report->SetKodAvia(code);
    head->RowChanged(head->CurrentRow());
}

void TFormScsReportDlgProv::edpKodAviaExit()
{
    TpdScsReportProv *report = Report();
    if (report && TpdScsReport::KodAviaNotFound(report)) {
        // The focus is moved back before the throw, since nothing after the throw would run.
        edpKodAvia->setFocus();
        throw EFWError(QString::fromUtf8(ScsProvBadKodAviaText));
    }
}

bool TFormScsReportDlgProv::Validate()
{
    TpdScsReportProv *report = Report();
    if (!report)
        return false;
    TPDListDataset *head = DatasetHead();
    // Pending head edits are posted first, so the check below sees the code just typed and not the
    // previous one.
    if (head->Active() && (head->State() == TPDListDataset::dsEdit || head->State() == TPDListDataset::dsInsert))
        head->Post();
    // shown as the error message of the failed validation
    if (TpdScsReport::KodAviaNotFound(report))
        throw EFWError(QStringLiteral("\r\n") + QString::fromUtf8(ScsProvBadKodAviaText));
    return TFormBaseDB::Validate();
}

// Stores the number of processed sales in the report before the base class applies the changes, so
// the count goes in with them. It is taken from a list created for this purpose, as the processed
// tab may never have been opened.
bool TFormScsReportDlgProv::ApplyChanges()
{
    if (TpdScsReportProv *report = Report()) {
        std::unique_ptr<TpdSaleProvList> checked(TpdSaleProvList::CreateChecked(GetSession(), report->GetID()));
        report->SetKolBso(checked->Count());
    }
    return TFormBaseDB::ApplyChanges();
}

void TFormScsReportDlgProv::btSaveDocClick()
{
    // Validation comes first, and a failure of either step ends the command before the commit.
    if (!Validate() || !ApplyChanges())
        return;
    GetSession()->Commit();
}

// The list and the dialog live in two different registries. Each is looked up first, so calling
// this again does not register a form twice.
void RegisterScsReportProvForms()
{
    if (!LookupFormClass(QLatin1String(TFormScsReportProv::staticMetaObject.className())))
        RegisterFormClass(&TFormScsReportProv::staticMetaObject, QStringLiteral("Отчёт проверяющего"));
    if (!FindFlowDlgForm(QLatin1String(TFormScsReportDlgProv::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsReportDlgProv::staticMetaObject, QStringLiteral("Отчет проверяющего"));
}

void UnregisterScsReportProvForms()
{
    UnregisterFormClass(&TFormScsReportProv::staticMetaObject);
    UnregisterFlowDlgForm(&TFormScsReportDlgProv::staticMetaObject);
}
