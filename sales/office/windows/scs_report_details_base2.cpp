// The coupons and taxes of the ticket dialogs.
#include "scs_report_details_base2.h"
#include "scs_frame_tax.h"
#include "scs_office_books.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <blanks/bso_type.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/sprstd_currency.h>

#include <forms/base/slot_edge.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// TypeColumn finds the type column by this path and LoadList adds the same path to the dataset's
// fields, so the constructor, the lookup and the load must keep using one string.
const char *const TypeField = "TypeCoupon.Name";

double roundTo(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

// Fixed two decimals without group separators, whatever the currency's own precision: 1234.5 gives
// "1234.50". It serves the tab hints, not the edits.
QString sumText(double sum)
{
    return QString::number(sum, 'f', 2);
}

} // namespace

// The base constructor has to finish first, because buildBody places its controls into the head
// panel and hooks grCurrency and edpCurrency, which exist by then. The hooks of the derived
// dialogs are not called here, since a constructor cannot reach their overrides; FormShow calls
// them.
TFormReportDetailsBase2::TFormReportDetailsBase2(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase1(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase2"));
    buildBody();
    // the coupon grid: the blank kind's dialog adds its columns after the type
    TbrxDBGrid *grid = DBGrid();
    GridColumn type;
    type.name = QStringLiteral("Type");
    type.fieldName = QLatin1String(TypeField);
    type.caption = QStringLiteral("Type");
    // The pick list gets no items here. couponGridKey later reads them from this column's editor
    // to find the type that the Right key chooses.
    type.editor.kind = GridColumnKind::PickList;
    type.width = 70;
    grid->addColumn(type);
    grid->show();
    // Without this filter eventFilter would not see the key presses of the grid's view and
    // couponGridKey would never run.
    grid->view()->installEventFilter(this);
    grid->setMinimumHeight(110);
    // Which columns can be edited depends on the type of the current coupon, so the state is
    // worked out again with each change of row.
    connect(grid, &DataGrid::currentRowChanged, this, [this](int, int) { applyCouponRowState(); });
    connect(grid, &DataGrid::currentColumnChanged, this, [this](int column, int previous) {
        // leaving the type column to the right on a closed coupon goes to the next coupon's type
        TpdSaleDetail *coupon = CurrentCoupon();
        // The move is queued so that the grid finishes this column change before the row and the
        // column change again. The move puts the cursor back on the type column, where previous is
        // no longer the type column, so it does not start another move.
        if (coupon && previous == TypeColumn() && column != previous && (coupon->TypeCoup() == ctVoid || coupon->TypeCoup() == ctNo))
            QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { moveToNextCouponType(); }); }, Qt::QueuedConnection);
        applyCouponRowState();
    });
    resize(820, 700);
}

TFormReportDetailsBase2::~TFormReportDetailsBase2()
{
    // This body runs before the base destructors, so the dataset is closed and has let go of the
    // sale's coupon list by the time they take down the rest.
    hide();
    Dataset()->Close();
    Dataset()->SetPDList(nullptr);
}

// Binds a new edit to a field of the head dataset. The parent owns the edit, and the edit joins
// the parent's layout only if there is one already, so a group box must be given its layout before
// this is called.
TbrxDBCurrencyEditLabeled *TFormReportDetailsBase2::currencyEdit(QWidget *parent, const char *name, const char *field,
                                                                  const QString &caption)
{
    auto *edit = new TbrxDBCurrencyEditLabeled(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(DatasetHead());
    edit->SetDataField(QLatin1String(field));
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpAbove);
    if (parent->layout())
        parent->layout()->addWidget(edit);
    return edit;
}

TbrxDBEditLabeled *TFormReportDetailsBase2::textEdit(QWidget *parent, const char *name, const char *field,
                                                      const QString &caption)
{
    auto *edit = new TbrxDBEditLabeled(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(DatasetHead());
    edit->SetDataField(QLatin1String(field));
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpAbove);
    if (parent->layout())
        parent->layout()->addWidget(edit);
    return edit;
}

void TFormReportDetailsBase2::buildBody()
{
    QFrame *head = PanelHead();
    // The minimum height grows by 230 to make room for the body, and the upper limit is lifted so
    // that the panel can stretch beyond it.
    head->setMinimumHeight(head->minimumHeight() + 230);
    head->setMaximumHeight(QWIDGETSIZE_MAX);
    // The cast is unchecked: the base must have given the head panel a QGridLayout, or this
    // pointer is invalid.
    auto *headGrid = static_cast<QGridLayout *>(head->layout());
    auto *body = new QWidget(head);
    body->setObjectName(QStringLiteral("pnBody"));
    m_body = new QGridLayout(body);
    m_body->setContentsMargins(0, 0, 0, 0);
    headGrid->addWidget(body, 3, 0, 1, 7);
    // the rows of the base keep their height; the body takes what is left
    headGrid->setRowStretch(3, 1);

    pcTax = new QTabWidget(body);
    pcTax->setObjectName(QStringLiteral("pcTax"));
    tsTax = new QWidget(pcTax);
    tsTax->setObjectName(QStringLiteral("tsTax"));
    // A layout created with a widget as its parent installs itself on that widget, which is why
    // tsTax->layout() can be used right after. The group boxes below rely on the same.
    new QVBoxLayout(tsTax);
    frTax = new TFrameScsTax(tsTax, QStringLiteral("frTax"));
    tsTax->layout()->addWidget(frTax);
    tsTaxDetail = new QWidget(pcTax);
    tsTaxDetail->setObjectName(QStringLiteral("tsTaxDetail"));
    new QVBoxLayout(tsTaxDetail);
    frTaxDetail = new TFrameScsTaxDetail(tsTaxDetail, QStringLiteral("frTaxDetail"));
    tsTaxDetail->layout()->addWidget(frTaxDetail);
    pcTax->addTab(tsTax, QStringLiteral("Сборы"));
    pcTax->addTab(tsTaxDetail, QStringLiteral("Подробно"));
    // The comparison of taxes and tax details runs when the user opens the detail tab, and only
    // then, as currentChanged is not sent for a tab that is already current.
    connect(pcTax, &QTabWidget::currentChanged, this, [this](int index) {
        if (pcTax->widget(index) == tsTaxDetail)
            RunGuarded([this] { tsTaxDetailShow(); });
    });
    cbPD = new QCheckBox(QStringLiteral("PD"), body);
    cbPD->setObjectName(QStringLiteral("cbPD"));
    cbPD->setToolTip(QStringLiteral("Таксы оплаченные ранее"));
    // Connected to clicked and not to toggled, so that setChecked in LoadDetails shows the state
    // without rewriting and saving the taxes.
    connect(cbPD, &QCheckBox::clicked, this, SlotEdge([this](bool) { cbPDClick(); }));

    grFareDecl = new QGroupBox(body);
    grFareDecl->setObjectName(QStringLiteral("grFareDecl"));
    grFareDecl->setToolTip(QStringLiteral("Тариф опубликованный"));
    new QHBoxLayout(grFareDecl);
    edpCurFareDecl = new TbrxDBButtonEditLabeled(grFareDecl);
    edpCurFareDecl->setObjectName(QStringLiteral("edpCurFareDecl"));
    edpCurFareDecl->SetDataSource(DatasetHead());
    edpCurFareDecl->SetDataField(QStringLiteral("CurFareDecl.Kod"));
    edpCurFareDecl->SetSelectFieldID(QStringLiteral("CurFareDeclID"));
    edpCurFareDecl->SelectTreeNum = ScsOfficeBooks::Currency;
    edpCurFareDecl->SetSelectFieldRefresh(QStringLiteral("1"));
    edpCurFareDecl->EditLabel()->setText(QStringLiteral("Валюта"));
    edpCurFareDecl->SetLabelPosition(TEditLabelLink::lpAbove);
    grFareDecl->layout()->addWidget(edpCurFareDecl);

    grFare = new QGroupBox(body);
    grFare->setObjectName(QStringLiteral("grFare"));
    grFare->setToolTip(QStringLiteral("Тариф"));
    new QHBoxLayout(grFare);
    edKursFare = currencyEdit(grFare, "edKursFare", "KursFare", QStringLiteral("Курс"));
    edKursFare->SetDisplayFormat(QStringLiteral(",0.######"));
    edPSumFare = currencyEdit(grFare, "edPSumFare", "PsumFare", QStringLiteral("Тариф"));

    grTotal = new QGroupBox(body);
    grTotal->setObjectName(QStringLiteral("grTotal"));
    new QHBoxLayout(grTotal);
    edPsumTotalReadOnly = currencyEdit(grTotal, "edPsumTotalReadOnly", "PsumTotalReadOnly", QStringLiteral("Итого к оплате"));
    edPsumTotalReadOnly->SetReadOnly(true);
    edPsumTotal = currencyEdit(grTotal, "edPsumTotal", "PsumTotal", QStringLiteral("Сумма"));
    // PsumTotal keeps its edit but stays hidden; the visible total is PsumTotalReadOnly, which
    // cbPDClick fills from PsumTotal after a recalculation.
    edPsumTotal->hide();

    pcTax->setMinimumHeight(170);
    for (QGroupBox *box : {grFareDecl, grFare, grTotal})
        box->setMinimumHeight(58);
    // The tax tabs take columns 0 to 2 over all four rows and the boxes stand in column 3, so
    // spare width is shared 3 to 2 between them.
    m_body->setColumnStretch(0, 3);
    m_body->setColumnStretch(3, 2);
    m_body->addWidget(pcTax, 0, 0, 4, 3);
    m_body->addWidget(cbPD, 0, 3);
    m_body->addWidget(grFareDecl, 1, 3);
    m_body->addWidget(grFare, 2, 3);
    m_body->addWidget(grTotal, 3, 3);

    // The sale is recalculated when the focus leaves the whole tax frame, not after each cell, so
    // moving between the cells of the frame costs nothing.
    OnAreaExit(frTax, [this] { frTaxExit(); });
    OnAreaExit(grCurrency, [this] { grCurrencyExit(); });
    OnEditExit(edKursFare, [this] { edKursFareExit(); });
    OnEditExit(edpCurrency, [this] { currencyEditExit(); });
    OnEditExit(edpCurFareDecl, [this] { currencyEditExit(); });
    // the fourth column of the last tax row hands the focus on
    connect(frTax->DBGrid(), &DataGrid::currentColumnChanged, this, [this](int column, int) {
        TPDListDataset *ds = frTax->FDataset();
        // The position is the one on screen, counted from 0, so 3 is the fourth column even if the
        // columns were moved. The focus change is queued to let the grid finish its own column
        // change first.
        if (frTax->DBGrid()->visualPosition(column) == 3 && ds->Active() && ds->CurrentRow() == ds->RecordCount() - 1)
            QMetaObject::invokeMethod(this, [this] { focusNextChild(); }, Qt::QueuedConnection);
    });
}

// Looked up at each call and not stored, because derived dialogs add columns of their own.
int TFormReportDetailsBase2::TypeColumn() const
{
    return DBGrid()->columnByField(QLatin1String(TypeField));
}

// --- the family's operations ---------------------------------------------------------------------

void TFormReportDetailsBase2::FillCouponTypes()
{
}

// A missing currency counts as one with two decimals, so callers may pass null.
int TFormReportDetailsBase2::CurrencyDigits(TpdCurrency *currency)
{
    return currency ? currency->RoundTo() : 2;
}

// Follows the payment currency, CurFare, and not the currency of the published fare. Without a
// sale or a currency the answer is 2.
int TFormReportDetailsBase2::PaymentDigits()
{
    return CurrencyDigits(Sale() ? Sale()->CurFare() : nullptr);
}

void TFormReportDetailsBase2::ApplyCurrencyFormats()
{
    // The rate keeps six decimals in every currency; only the three sums below follow the payment
    // currency.
    edKursFare->SetDecimalPlaces(6);
    const int digits = PaymentDigits();
    for (TbrxDBCurrencyEdit *edit : {static_cast<TbrxDBCurrencyEdit *>(edPSumFare), static_cast<TbrxDBCurrencyEdit *>(edPsumTotal),
                                     static_cast<TbrxDBCurrencyEdit *>(edPsumTotalReadOnly)})
        edit->SetDecimalPlaces(digits);
}

// Empty at this level. FormShow calls it after FillCouponTypes and ApplyCurrencyFormats, and
// before HookCouponColumns, so a column set up here can be hooked there.
void TFormReportDetailsBase2::SetupCouponColumns()
{
}

void TFormReportDetailsBase2::HookCouponColumns()
{
}

// The type given to coupons that LoadDetails adds. A void coupon counts as closed, so its other
// columns stay locked until a type is chosen.
int TFormReportDetailsBase2::DefaultCouponType() const
{
    return ctVoid;
}

// --- loading -----------------------------------------------------------------------------------

void TFormReportDetailsBase2::LoadList()
{
    TpdSale *sale = Sale();
    TPDListDataset *lines = Dataset();
    // The dataset is closed before its list is swapped, and without a sale it gets a null list, so
    // it cannot go on showing the coupons of an earlier one. Repeated calls are fine: the grid is
    // attached once and the type field is added only when it is missing.
    lines->Close();
    lines->SetPDList(sale ? sale->GetDetailList() : nullptr);
    if (!sale)
        return;
    if (DBGrid()->dataset() != lines)
        DBGrid()->setDataset(lines);
    lines->Open();
    // the type is shown and chosen by its name
    if (lines->FieldIndex(QLatin1String(TypeField)) < 0)
        lines->ExtendDefaultFields(&TpdSaleDetail::staticMetaObject, {QLatin1String(TypeField)}, {QLatin1String(TypeField)});
}

// Returns a sorted copy of the pointers; the coupons still belong to the sale, and the sale's own
// list keeps its order. An empty list comes back when there is no sale.
QList<TpdSaleDetail *> TFormReportDetailsBase2::OrderedCoupons()
{
    QList<TpdSaleDetail *> coupons;
    TpdSale *sale = Sale();
    if (!sale)
        return coupons;
    TpdSaleDetailList *list = sale->GetDetailList();
    for (int i = 0; i < list->Count(); ++i)
        coupons << list->GetItem(i);
    // Orders by sale, then by coupon number: sale 7 number 2, sale 7 number 1 and sale 5 number 3
    // come out as 5/3, 7/1, 7/2. Coupons equal in both keep their order in the list.
    std::stable_sort(coupons.begin(), coupons.end(), [](TpdSaleDetail *a, TpdSaleDetail *b) {
        const qint64 sa = a->GetScsSaleID().toInt(), sb = b->GetScsSaleID().toInt();
        return sa != sb ? sa < sb : a->NumCoup() < b->NumCoup();
    });
    return coupons;
}

void TFormReportDetailsBase2::LoadDetails()
{
    TFormReportDetailsBase1::LoadDetails();
    TpdSale *sale = Sale();
    if (!sale)
        return;
    const int mode = GetEditMode();
    // the coupons as stored, by sale and number
    Dataset()->Close();
    // The dataset must let go of the list before it is reloaded, sorted and extended below;
    // LoadList attaches it again afterwards.
    Dataset()->SetPDList(nullptr);
    // A sale without an ID has nothing stored to read back, so the coupons it holds in memory are
    // used.
    TpdSaleDetailList *coupons = sale->HasID() ? sale->ReloadDetailList() : sale->GetDetailList();
    coupons->Sort(QStringLiteral("ScsSaleID;NumCoup"), false);
    if (mode == TParamsEdit::mdInsert || mode == TParamsEdit::mdEdit) {
        // The blank type sets how many coupons the ticket should have; with no blank type nothing
        // is added. Coupons beyond that number are kept. View mode skips the block, so looking at
        // a ticket adds nothing to it.
        const int wanted = sale->BsoType() ? sale->BsoType()->CountCoupon() : 0;
        // the added coupons go on after the highest number the sale holds, never from 1 again
        double last = 0;
        for (int i = 0; i < coupons->Count(); ++i)
            last = std::max(last, coupons->GetItem(i)->NumCoup());
        // With 4 wanted and coupons 1 and 2 present, last is 2 and the loop adds 3 and 4. It ends
        // only because AddNew raises Count.
        while (coupons->Count() < wanted) {
            auto *coupon = static_cast<TpdSaleDetail *>(coupons->AddNew());
            coupon->SetScsSaleID(sale->GetID());
            coupon->SetNumCoup(++last);
            coupon->SetTypeCoup(DefaultCouponType());
        }
    }
    LoadList();

    frTax->SetSale(sale);
    frTax->DBGrid()->setColumnReadOnly(frTax->ColumnOf(QStringLiteral("PSumFare")), true);
    frTaxDetail->SetSale(sale);
    frTaxDetail->DBGrid()->setColumnReadOnly(frTaxDetail->ColumnOf(QStringLiteral("PSumFare")), true);
    frTaxDetail->DBGrid()->setColumnReadOnly(frTaxDetail->ColumnOf(QStringLiteral("Kurs")), false);
    UpdateTaxHints();

    pcTax->blockSignals(true);
    // Going back to the tax tab on each load also means that the next click on the detail tab is a
    // real change and runs tsTaxDetailShow.
    pcTax->setCurrentWidget(tsTax);
    pcTax->blockSignals(false);
    // One tax with PD 1 is enough to tick the box. With values 0, 1, 0 it shows ticked, and a
    // click that clears it writes 0 to all three.
    bool paidEarlier = false;
    TpdTaxList *taxes = sale->GetTaxList();
    for (int i = 0; i < taxes->Count(); ++i)
        paidEarlier = paidEarlier || taxes->GetItem(i)->PD() == 1;
    // set without its click
    cbPD->setChecked(paidEarlier);
    cbPD->setEnabled(mode != TParamsEdit::mdView);
}

// Count and sum are read at the moment of the call, so the handlers that change taxes call this
// after their changes.
void TFormReportDetailsBase2::UpdateTaxHints()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    TpdTaxList *taxes = sale->GetTaxList();
    if (taxes->Count() > 0)
        pcTax->setTabToolTip(pcTax->indexOf(tsTax), QStringLiteral("Сборы(кол-во %1, Сумма %2)")
                                                         .arg(taxes->Count())
                                                         .arg(sumText(taxes->GetSumPSumFare())));
    TpdTaxDetailList *details = sale->GetTaxDetailList();
    if (details->Count() > 0)
        pcTax->setTabToolTip(pcTax->indexOf(tsTaxDetail), QStringLiteral("Сборы подробно(кол-во %1, Сумма %2)")
                                                               .arg(details->Count())
                                                               .arg(sumText(details->GetSumPSumFare())));
}

// Writes the pending head edits into the sale. In browse state nothing is pending and Post is
// skipped. Handlers call it before they compute from the sale or save it, and call EditHead when
// they are done.
void TFormReportDetailsBase2::PostHead()
{
    if (DatasetHead()->Active() && DatasetHead()->State() != TPDListDataset::dsBrowse)
        DatasetHead()->Post();
}

// The counterpart of PostHead: puts the head back into edit state so that the user can go on
// typing. In view mode it does nothing, which keeps the head closed to input.
void TFormReportDetailsBase2::EditHead()
{
    if (DatasetHead()->Active() && GetEditMode() != TParamsEdit::mdView && DatasetHead()->State() == TPDListDataset::dsBrowse)
        DatasetHead()->Edit();
}

// Hands the same sale to both frames again to make them take up values that were changed on the
// sale and not through their grids.
void TFormReportDetailsBase2::ReopenTaxFrames()
{
    TpdSale *sale = Sale();
    frTax->SetSale(sale);
    frTaxDetail->SetSale(sale);
}

void TFormReportDetailsBase2::FormShow()
{
    // The order matters: the type names come before the column hooks, and the row state comes last
    // because it locks or opens the columns that the grid has by then.
    TFormReportDetailsBase1::FormShow();
    FillCouponTypes();
    ApplyCurrencyFormats();
    SetupCouponColumns();
    HookCouponColumns();
    applyCouponRowState();
}

// --- editing -------------------------------------------------------------------------------------

void TFormReportDetailsBase2::frTaxExit()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // The typed head values must be in the sale before Recalc uses them. The head is then reloaded
    // to show the results, and edit state is restored last.
    PostHead();
    sale->Recalc(false);
    reloadHead();
    EditHead();
    UpdateTaxHints();
}

void TFormReportDetailsBase2::grCurrencyExit()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    ReopenTaxFrames();
    // Only an empty published-fare currency is filled from the payment currency; one chosen
    // earlier is kept. The value goes straight to the sale, past the dataset, so the edit is told
    // to show it.
    if (sale->CurFareDeclID().isNull() && !sale->CurFareID().isNull()) {
        sale->SetCurFareDeclID(sale->CurFareID());
        TbrxDBSupport::Of(edpCurFareDecl)->ShowValue();
    }
    ApplyCurrencyFormats();
}

void TFormReportDetailsBase2::edKursFareExit()
{
    // OnEditExit runs this after the edit has written its value, so the frames are reopened with
    // the new rate already in place.
    ReopenTaxFrames();
}

void TFormReportDetailsBase2::currencyEditExit()
{
    ApplyCurrencyFormats();
}

void TFormReportDetailsBase2::tsTaxDetailShow()
{
    TpdSale *sale = Sale();
    // Nothing is offered in view mode, or when there are no taxes to build the details from.
    if (!sale || GetEditMode() == TParamsEdit::mdView || sale->GetTaxList()->Count() == 0)
        return;
    const int digits = PaymentDigits();
    // Both sums are rounded to the payment currency before the comparison, so that noise in the
    // last places raises no question. At 2 digits 100.004 and 100.00 match, while 100.01 and
    // 100.00 do not.
    if (roundTo(sale->GetTaxList()->GetSumPSumFare(), digits) == roundTo(sale->GetTaxDetailList()->GetSumPSumFare(), digits))
        return;
    if (!AskYesNo(QStringLiteral("Сумма сборов и сборов подробно не совпадают.\r\n Сформировать сборы подробно автоматически?"),
                  TQuestionKind::Warning))
        return;
    // Everything still being typed has to reach the sale, and the sale has to be saved, before the
    // details are built from it.
    commitPendingEdits();
    PostHead();
    sale->Save();
    // The frame is detached while the details are rebuilt and reloaded, so its grid does not point
    // at rows that are being replaced.
    frTaxDetail->SetSale(nullptr);
    BuildTaxDetails(GetSession(), sale, true);
    sale->ReloadTaxDetailList();
    frTaxDetail->SetSale(sale);
    UpdateTaxHints();
    EditHead();
}

void TFormReportDetailsBase2::cbPDClick()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // The box applies to the ticket as a whole: each tax and each detail row gets the same value,
    // whatever it had before.
    const int pd = cbPD->isChecked() ? 1 : 0;
    TpdTaxList *taxes = sale->GetTaxList();
    for (int i = 0; i < taxes->Count(); ++i)
        taxes->GetItem(i)->SetPD(pd);
    TpdTaxDetailList *details = sale->GetTaxDetailList();
    for (int i = 0; i < details->Count(); ++i)
        details->GetItem(i)->SetPD(pd);
    // The marks are stored at once and do not wait for the dialog to be applied.
    taxes->SaveAll();
    details->SaveAll();
    ReopenTaxFrames();
    PostHead();
    sale->Recalc(false);
    // The visible total is a field of its own, so it has to be copied after Recalc; otherwise it
    // would still show the sum from before the click.
    sale->SetPsumTotalReadOnly(sale->PsumTotal());
    reloadHead();
    EditHead();
    TbrxDBSupport::Of(edPsumTotal)->ShowValue();
    TbrxDBSupport::Of(edPsumTotalReadOnly)->ShowValue();
    UpdateTaxHints();
}

// --- the coupon grid -------------------------------------------------------------------------------

TpdSaleDetail *TFormReportDetailsBase2::CurrentCoupon() const
{
    TPDListDataset *lines = Dataset();
    // Null when the dataset is closed, has no current object, or the object is not a coupon; the
    // callers here all allow for that.
    return lines->Active() ? qobject_cast<TpdSaleDetail *>(lines->GetCurrentObject()) : nullptr;
}

void TFormReportDetailsBase2::applyCouponRowState()
{
    TpdSaleDetail *coupon = CurrentCoupon();
    // With no current coupon the row is treated as a flight, so the columns are locked only in
    // view mode.
    const int type = coupon ? coupon->TypeCoup() : ctFlight;
    const bool closed = type == ctVoid || type == ctNo;
    const bool view = GetEditMode() == TParamsEdit::mdView;
    DataGrid *grid = DBGrid();
    const int typeColumn = TypeColumn();
    // The type column is left out of the lock because choosing another type there is how a closed
    // coupon is opened again.
    for (int c = 0; c < grid->columnCount(); ++c)
        if (c != typeColumn)
            grid->setColumnReadOnly(c, closed || view);
    grid->setButtonsAlwaysShown(!closed);
}

void TFormReportDetailsBase2::setCouponType(TpdSaleDetail *coupon, int type)
{
    TPDListDataset *lines = Dataset();
    // An edit still pending in the row is posted first, since the dataset is closed and reopened
    // below.
    if (lines->State() != TPDListDataset::dsBrowse)
        lines->Post();
    // The index in the list of type names serves as the type code: couponGridKey passes a position
    // from Names in one case and ctVoid in the other.
    coupon->TypeCoupon()->SetValueIndex(type);
    // a chosen type is stored at once
    Sale()->GetDetailList()->SaveAll();
    // The type was changed on the coupon and not through the dataset, so reopening is what makes
    // the grid show it. The row is remembered because reopening does not promise to keep it.
    const int row = lines->CurrentRow();
    lines->Close();
    lines->Open();
    lines->SetCurrentRow(row);
    applyCouponRowState();
}

void TFormReportDetailsBase2::moveToNextCouponType()
{
    TPDListDataset *lines = Dataset();
    if (lines->State() != TPDListDataset::dsBrowse)
        lines->Post();
    // Rows count from 0: with three coupons, row 1 moves on to row 2, and from row 2 the test 3 <
    // 3 fails and the focus leaves the grid.
    if (lines->CurrentRow() + 1 < lines->RecordCount()) {
        lines->SetCurrentRow(lines->CurrentRow() + 1);
        DBGrid()->setCurrentSourceRow(lines->CurrentRow(), TypeColumn());
        applyCouponRowState();
    } else {
        // after the last coupon the focus leaves the grid
        focusNextChild();
    }
}

// Returns true when the key has been dealt with and must not reach the grid; false leaves the grid
// its usual behaviour.
bool TFormReportDetailsBase2::couponGridKey(QKeyEvent *event)
{
    TpdSaleDetail *coupon = CurrentCoupon();
    if (!coupon || event->modifiers() != Qt::NoModifier)
        return false;
    const int type = coupon->TypeCoup();
    const bool closed = type == ctVoid || type == ctNo;
    const bool onType = DBGrid()->currentColumn() == TypeColumn();
    const bool view = GetEditMode() == TParamsEdit::mdView;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (closed) {
            moveToNextCouponType();
            return true;
        }
        // On an open coupon the first Enter posts the pending edit and stays put; with nothing
        // pending Enter goes to the grid.
        if (Dataset()->State() != TPDListDataset::dsBrowse) {
            Dataset()->Post();
            return true;
        }
        return false;
    case Qt::Key_Right:
        if (!onType)
            return false;
        // Right on the type of a closed coupon picks the second entry of the pick list. The entry
        // is translated by its text, because a position in the pick list need not equal the type
        // code. With fewer than two entries, or in view mode, the cursor goes on to the next
        // coupon.
        if (!view && closed) {
            const QStringList choices = DBGrid()->column(TypeColumn()).editor.items;
            if (choices.size() > 1) {
                setCouponType(coupon, coupon->TypeCoupon()->Names().indexOf(choices.at(1)));
                return true;
            }
        }
        if (closed) {
            moveToNextCouponType();
            return true;
        }
        return false;
    case Qt::Key_Left:
        // The reverse of the Right key: a flight coupon becomes void again. Other types keep the
        // usual Left.
        if (onType && !view && type == ctFlight) {
            setCouponType(coupon, ctVoid);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TFormReportDetailsBase2::eventFilter(QObject *watched, QEvent *event)
{
    // While a cell editor is open the arrows and Enter belong to it, so the shortcuts work only on
    // a grid that is not being edited.
    if (watched == DBGrid()->view() && event->type() == QEvent::KeyPress && !DBGrid()->currentEditor()) {
        bool taken = false;
        RunGuarded([&] { taken = couponGridKey(static_cast<QKeyEvent *>(event)); });
        if (taken)
            return true;
    }
    return TFormReportDetailsBase1::eventFilter(watched, event);
}

// --- coupon checks ---------------------------------------------------------------------------------

bool TFormReportDetailsBase2::CheckCouponDates()
{
    TpdSale *sale = Sale();
    // Annulments, operation 3, are not checked for dates.
    if (!sale || OperationCode() == 3)
        return true;
    const QList<TpdSaleDetail *> coupons = OrderedCoupons();
    for (TpdSaleDetail *coupon : coupons) {
        // the coupon numbered before this one, of the same sale
        for (TpdSaleDetail *previous : coupons) {
            // Coupons are paired by number and not by place in the list: 2 is compared with 1, but
            // if 2 is missing, 3 is compared with nothing. Coupons of different sales are never
            // paired.
            if (previous->GetScsSaleID() != coupon->GetScsSaleID() || previous->NumCoup() != coupon->NumCoup() - 1)
                continue;
            // A date value of 0 counts as not filled in and is passed over. Equal dates are
            // accepted: the 10th followed by the 10th passes, the 10th followed by the 9th fails.
            if (previous->DateOrig().value != 0 && coupon->DateOrig().value != 0 &&
                previous->DateOrig().value > coupon->DateOrig().value) {
                QMessageBox::warning(this, QStringLiteral("Предупреждение"), QStringLiteral("Даты отправлений не стыкуются между собой"));
                return false;
            }
        }
    }
    return true;
}

// Stops at the first gap, in order of sale and coupon number, so the user gets one message at a
// time. Coupons other than flight, refund and ctArnk are not checked.
bool TFormReportDetailsBase2::CheckCoupons(bool withClassAndFareBasis)
{
    const auto fail = [this](const char *text) {
        QMessageBox::warning(this, QStringLiteral("Предупреждение"), QString::fromUtf8(text));
        return false;
    };
    for (TpdSaleDetail *coupon : OrderedCoupons()) {
        const int type = coupon->TypeCoup();
        if (type != ctFlight && type != ctRefund && type != ctArnk)
            continue;
        if (coupon->AirportToID().isNull())
            return fail("Не заполнен аэропорт прибытия");
        if (coupon->AirportID().isNull())
            return fail("Не заполнен аэропорт отправления");
        // The place of this test matters: a ctArnk coupon must have both airports, but no carrier,
        // class or fare basis.
        if (type == ctArnk)
            continue;
        if (coupon->Carrier().trimmed().isEmpty())
            return fail("Не заполнен перевозчик");
        if (!withClassAndFareBasis)
            continue;
        if (coupon->Class1().trimmed().isEmpty())
            return fail("Не заполнен класс обслуживания");
        if (coupon->FareBasisCode().trimmed().isEmpty())
            return fail("Не заполнен уровень тарифa");
    }
    return true;
}

// --- the sold ticket ---------------------------------------------------------------------------------

void TFormReportDetailsBase2::ShowSoldTicket()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    TpdSale *other = sale->GetOtherSaleByNum();
    if (!other)
        return;
    struct TDrop
    {
        // The destructor frees the other sale on every way out, also when the dialog throws. It is
        // set up only after the null check, so nothing is freed when no sale was found.
        TpdSale *sale;
        ~TDrop() { sale->FreeOtherSale(); }
    } drop {sale};
    ShowProcessDialog(other, TParamsEdit::mdView, GetSession());
}

// --- captions --------------------------------------------------------------------------------------

void TFormReportDetailsBase2::Localize()
{
    TFormReportDetailsBase1::Localize();
    // In any other language the captions given at construction stay as they are.
    if (!IsEnglish())
        return;
    // The tabs are found by their page and not by a fixed number, so the captions stay right if
    // tabs are added or reordered.
    pcTax->setTabText(pcTax->indexOf(tsTax), ResourceText("sScsTicketTaxes", "Taxes"));
    pcTax->setTabText(pcTax->indexOf(tsTaxDetail), ResourceText("sScsTicketTaxDetails", "Details"));
    edpCurFareDecl->EditLabel()->setText(ResourceText("sScsTicketCurFareDecl", "Currency"));
    edKursFare->EditLabel()->setText(ResourceText("sScsTicketKursFare", "Rate"));
    edPSumFare->EditLabel()->setText(ResourceText("sScsTicketPSumFare", "Fare"));
    edPsumTotalReadOnly->EditLabel()->setText(ResourceText("sScsTicketTotal", "Total"));
    edPsumTotal->EditLabel()->setText(ResourceText("sScsTicketSum", "Sum"));
}
