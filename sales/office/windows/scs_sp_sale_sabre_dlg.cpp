// The dialog of a loaded ticket.
#include "scs_sp_sale_sabre_dlg.h"

#include "scs_frame_fare_calc.h"
#include "scs_frame_oplata.h"
#include "scs_frame_tax.h"
#include "scs_office_books.h"
#include "scs_sp_sale_sabre_add_org.h"
#include "scs_ticket_dlg_common.h"

#include <sales/importers/scs_ticket_functions.h>
#include <sales/office/scs_office_pay_sales.h>
#include <sales/office/scs_office_payment.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <blanks/bso_type.h>
#include <finance/model/fin_pd_services.h>
#include <finance/model/fin_settings.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_currency.h>

#include <forms/base/slot_edge.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

using ScsTicketDlg::BoundEdit;

// The two books that the fare basis button of the coupon grid opens one after the other: the
// choice from this one goes to FareBasistID, the choice from the next to DiscountID.
constexpr int FareBasisBook = 6035;
constexpr int DiscountBook = 6034;

// The coupon types a coupon of a loaded ticket may take.
const QStringList &couponTypes()
{
    // Built once, on the first call, and shared by all dialogs. LoadDetails hands it to the pick
    // list of the TypeCoupon.Name column.
    static const QStringList types {QStringLiteral("V-Void"), QStringLiteral("F-Flight"), QStringLiteral("S-Arnk")};
    return types;
}

// The controls a printed ticket keeps editable.
bool editableWhenPrinted(const QString &name)
{
    // Matched by exact object name, so a control renamed in buildHead or buildPages drops out of
    // this list without an error and gets locked with the rest of a printed ticket.
    static const QStringList names {QStringLiteral("edNum"), QStringLiteral("edRem"),
                                    QStringLiteral("frOplata"), QStringLiteral("frTaxes"), QStringLiteral("frDetails")};
    return names.contains(name);
}

// A line written by a save and what it was before, so that a refused save can be tried again:
// the rows inserted go back to having no id, every line written is modified again.
struct TLineState
{
    // Becomes null when the line is destroyed, so a stale entry cannot be mistaken for a new line
    // created at the same address.
    QPointer<TPDObject> line;
    bool stored = false;
    bool modified = false;
};

// A snapshot of all lines of all the lists in one flat sequence. It has to be taken before the
// first write, because an id given by the save would otherwise look like an old one.
QList<TLineState> lineStates(const QList<TPDList *> &lists)
{
    QList<TLineState> states;
    for (TPDList *list : lists)
        for (int i = 0; i < list->Count(); ++i) {
            TPDObject *line = list->Item(i);
            states.append({line, line->HasID(), line->GetModified()});
        }
    return states;
}

// Walks the lists as they are now, not the snapshot, so lines added during the failed save are
// covered too. Example: payment A was stored and B was new; the save gives B an id and then fails.
// Afterwards A keeps its id, B has none again, and both are marked modified.
void restoreLines(const QList<TLineState> &before, const QList<TPDList *> &lists)
{
    for (TPDList *list : lists)
        for (int i = 0; i < list->Count(); ++i) {
            TPDObject *line = list->Item(i);
            const auto known = std::find_if(before.begin(), before.end(), [line](const TLineState &s) { return s.line == line; });
            // The insert that gave this id was rolled back with the savepoint. A line that kept
            // the id would pass for a stored row on the next attempt although the database has no
            // such row.
            if (known == before.end() || !known->stored)
                line->SetID(TObjectID());
            // A save may already have cleared the flag although its work was undone; without
            // setting it again the next attempt could skip the line.
            line->SetModified(true);
        }
}

} // namespace

// Builds the controls without any ticket; the data comes in LoadDetails, which relies on all four
// parts being there. The handlers connected in buildHead use frOplata, created later in
// buildPages, which works because they run on focus changes and not during construction.
TFormScsSpSaleSabreDlg::TFormScsSpSaleSabreDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseGridDetails(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormScsSpSaleSabreDlg"));
    setWindowTitle(QStringLiteral("Билет"));
    resize(900, 720);
    buildHead();
    buildCoupons();
    buildPages();
    buildButtons();
}

TFormScsSpSaleSabreDlg::~TFormScsSpSaleSabreDlg()
{
    // the focus leaves the edits while the dialog's parts are still there
    hide();
    // The frames are child widgets, deleted by the QWidget base after this class's own part is
    // gone. Detaching them here keeps them from holding on to the ticket during that time.
    frOplata->SetSale(nullptr);
    frTaxes->SetSale(nullptr);
    frDetails->SetSale(nullptr);
    frFareCalc->SetSale(nullptr);
}

// Null when there is no working copy or it is of another class. Handlers can run in that state, so
// they test the result before using it.
TpdSaleSP *TFormScsSpSaleSabreDlg::Sale() const
{
    return qobject_cast<TpdSaleSP *>(WorkingCopy());
}

bool TFormScsSpSaleSabreDlg::viewMode() const
{
    return GetEditMode() == TParamsEdit::mdView;
}

void TFormScsSpSaleSabreDlg::buildHead()
{
    QFrame *head = PanelHead();
    head->setFixedHeight(300);
    TPDListDataset *ds = DatasetHead();
    auto *grid = new QGridLayout(head);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    // Fields start read-only, and the ones open for typing, such as edRem, are unlocked one by one
    // after creation. LoadDetails then changes this again by the state of the ticket.
    const auto text = [ds, head](const char *name, const char *field, const char *caption) {
        auto *edit = BoundEdit<TbrxDBEditLabeled>(ds, head, name, field, QString::fromUtf8(caption));
        edit->SetReadOnly(true);
        return edit;
    };
    const auto money = [ds, head](const char *name, const char *field, const char *caption) {
        auto *edit = BoundEdit<TbrxDBCurrencyEditLabeled>(ds, head, name, field, QString::fromUtf8(caption));
        edit->SetReadOnly(true);
        return edit;
    };
    lbKodAvia = new QLabel(QStringLiteral("ROVEROD"), head);
    lbKodAvia->setObjectName(QStringLiteral("lbKodAvia"));
    QFont bold = lbKodAvia->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 4);
    lbKodAvia->setFont(bold);
    edKodAvia = text("edKodAvia", "KodAvia", "Airline");
    edSabreNum = text("edSabreNum", "SabreNum", "Ticket num");
    edSabreCh = text("edSabreCh", "SabreCh", "ch");
    edNum = BoundEdit<TbrxDBMaskEditLabeled>(ds, head, "edNum", "Num", QStringLiteral("Blank num"));
    // Ten optional digits; the 0 keeps mask literals out of the value and the underscore marks an
    // empty position.
    edNum->SetEditMask(QStringLiteral("9999999999;0;_"));
    edNum->SetReadOnly(true);
    edPrPrint = text("edPrPrint", "PrPrint", "PrPrint");
    edISI = text("edISI", "ISI", "ISI");
    edNumIATA = text("edNumIATA", "NumIATA", "IATA");
    edDat = BoundEdit<TbrxDBDateEditLabeled>(ds, head, "edDat", "Dat", QStringLiteral("Date"));
    edDat->SetReadOnly(true);
    edNumBrone = text("edNumBrone", "NumBrone", "PNR");
    edKodOper = text("edKodOper", "KodOper", "Agent");
    edFioPass = text("edFioPass", "FioPass", "Passenger");
    edRem = text("edRem", "Rem", "Endorsements/Restrictions");
    edRem->SetReadOnly(false);
    edConjTicket = text("edConjTicket", "ConjTicket", "Conj. ticket");
    edOrDest = text("edOrDest", "OrDest", "Origin/Destination");
    edTourCode = text("edTourCode", "TourCode", "Tour code");
    edExchIssue = text("edExchIssue", "ExchIssue", "Issued in exchange");
    edCityName = text("edCityName", "CityName", "Place of issue");
    edRem2 = text("edRem2", "Rem2", "Remark 2");
    edSabreRem = text("edSabreRem", "SabreRem", "Remark");
    edTypePay = text("edTypePay", "TypePay", "Form of payment");
    edNumPlatf = text("edNumPlatf", "NumPlatf", "Terminal");
    edProreitInfo = text("edProreitInfo", "ProreitInfo", "Fare calculation");
    edCurFareDecl = text("edCurFareDecl", "CurFareDecl.Kod", "Fare cur");
    edPsumFareDecl = money("edPsumFareDecl", "PSumFareDecl2", "Fare");
    edPsumFareDecl->SetReadOnly(false);
    edCurFare = BoundEdit<TbrxDBButtonEditLabeled>(ds, head, "edCurFare", "CurFare.Kod", QStringLiteral("Cur"));
    // The edit shows the currency code, but the choice from the book is written to CurFareID; the
    // code follows from that reference.
    edCurFare->SetSelectFieldID(QStringLiteral("CurFareID"));
    edCurFare->SelectTreeNum = ScsOfficeBooks::Currency;
    edCurFare->SetSelectFieldRefresh(QStringLiteral("1"));
    edPsumFare = money("edPsumFare", "PsumFare", "Equiv. fare");
    edPsumTotal = money("edPsumTotal", "PsumTotal", "Total");
    edPsumTotal->SetReadOnly(false);
    gbCommission = ScsTicketDlg::Group(head, "gbCommission", QStringLiteral("Commission"));
    edCom = BoundEdit<TbrxDBCurrencyEditLabeled>(ds, gbCommission, "edCom", "Com", QStringLiteral("%"));
    edPsumCom = BoundEdit<TbrxDBCurrencyEditLabeled>(ds, gbCommission, "edPsumCom", "PsumCom", QStringLiteral("Sum"));
    gbCommission->layout()->addWidget(edCom);
    gbCommission->layout()->addWidget(edPsumCom);
    // Hidden until LoadDetails has a ticket and asks ShowsCommission; the same goes for
    // edPSumSPKomis below.
    gbCommission->hide();
    edPSumSPKomis = money("edPSumSPKomis", "PSumSpKomis", "Super comission");
    edPSumSPKomis->SetReadOnly(false);
    edPSumSPKomis->hide();

    // Row, column and width of each control in a grid of eight columns; each row fills all eight.
    // In row 1, for example, edFioPass starts at column 3 and spans 3, so edTypePay has to start
    // at column 6. Widening one control means moving or narrowing its neighbours.
    const struct
    {
        QWidget *control;
        int row, column, columnSpan;
    } places[] = {{lbKodAvia, 0, 0, 1},     {edKodAvia, 0, 1, 1},      {edSabreNum, 0, 2, 1},   {edSabreCh, 0, 3, 1},
                  {edNum, 0, 4, 1},         {edPrPrint, 0, 5, 1},      {edISI, 0, 6, 1},        {edNumIATA, 0, 7, 1},
                  {edDat, 1, 0, 1},         {edNumBrone, 1, 1, 1},     {edKodOper, 1, 2, 1},    {edFioPass, 1, 3, 3},
                  {edTypePay, 1, 6, 2},     {edRem, 2, 0, 4},          {edConjTicket, 2, 4, 1}, {edOrDest, 2, 5, 1},
                  {edTourCode, 2, 6, 1},    {edExchIssue, 2, 7, 1},    {edCityName, 3, 0, 2},   {edRem2, 3, 2, 2},
                  {edSabreRem, 3, 4, 2},    {edNumPlatf, 3, 6, 2},     {edProreitInfo, 4, 0, 8}, {edCurFareDecl, 5, 0, 1},
                  {edPsumFareDecl, 5, 1, 1}, {edCurFare, 5, 2, 1},     {edPsumFare, 5, 3, 1},   {edPsumTotal, 5, 4, 1},
                  {gbCommission, 5, 5, 2},  {edPSumSPKomis, 5, 7, 1}};
    for (const auto &p : places)
        grid->addWidget(p.control, p.row, p.column, 1, p.columnSpan);

    ScsTicketDlg::OnExit(edNum, [this] { edNumExit(); });
    // the money fields: the administrator guard on entering and leaving
    for (QWidget *field : std::initializer_list<QWidget *> {edPsumFare, edPsumTotal, edCurFare, edPsumFareDecl}) {
        // The two fare fields rebuild the total on entering and leaving. The total itself does
        // not, or a sum typed there would be overwritten at once by fare plus taxes.
        const bool fare = field == edPsumFare || field == edPsumFareDecl;
        ScsTicketDlg::OnEnter(field, [this, field, fare] {
            if (!GuardField(field) && fare)
                rebuildTotal();
        });
        // When the guard has just locked the field, nothing is recalculated. A field that was
        // read-only before passes the guard and goes on to the recalculation below.
        ScsTicketDlg::OnExit(field, [this, field, fare] {
            if (GuardField(field))
                return;
            if (fare)
                rebuildTotal();
            if (field == edCurFare)
                currencyExit();
        });
    }
}

void TFormScsSpSaleSabreDlg::buildCoupons()
{
    TbrxDBGrid *grid = DBGrid();
    grid->setFooterVisible(false);
    // One table drives both the grid columns and the dataset fields, so the two cannot drift
    // apart. Other methods look columns up by these field names, among them LoadDetails for
    // TypeCoupon.Name and couponButtonClicked for FareBasisCode.
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"NumCoup", "№", GridColumnKind::Number, 30},
                   {"TypeCoupon.Name", "Type", GridColumnKind::PickList, 80},
                   {"StopoverCode", "Х/О", GridColumnKind::PickList, 36},
                   {"Airport.CodeSim", "Code", GridColumnKind::Text, 44},
                   {"Airport.Name", "Airport", GridColumnKind::Text, 110},
                   {"NumPlatfFrom", "№", GridColumnKind::Text, 30},
                   {"Carrier", "Carrier", GridColumnKind::Text, 50},
                   {"NumFlight", "Flight", GridColumnKind::Number, 50},
                   {"Class1", "Class", GridColumnKind::Text, 40},
                   {"DateOrig", "Date", GridColumnKind::Date, 76},
                   {"PTime", "Time", GridColumnKind::Time, 50},
                   {"Status", "Status", GridColumnKind::Text, 44},
                   {"FareBasisCode", "Fare basis", GridColumnKind::Button, 90},
                   {"NotValidBefore", "Not valid before", GridColumnKind::Date, 76},
                   {"NotValidAfter", "Not valid after", GridColumnKind::Date, 76},
                   {"Allow", "Allow", GridColumnKind::Text, 44}};
    // Fields without a column of their own. FareBasistID and DiscountID must be in the dataset
    // because the book choices of couponButtonClicked are written to them.
    QStringList fields {QStringLiteral("ID"), QStringLiteral("ScsSaleID"), QStringLiteral("FareBasistID"),
                        QStringLiteral("DiscountID"), QStringLiteral("AirportID")};
    for (const auto &c : columns) {
        GridColumn column;
        column.fieldName = QLatin1String(c.field);
        column.caption = QString::fromUtf8(c.caption);
        column.editor.kind = c.kind;
        column.width = c.width;
        // The code is taken from the books behind the button, not typed, so that the text and the
        // stored ids come from the same choice.
        if (c.kind == GridColumnKind::Button)
            column.editor.textReadOnly = true;
        if (column.fieldName == QLatin1String("StopoverCode"))
            column.editor.items = QStringList {QString(), QStringLiteral("X"), QStringLiteral("O")};
        // These values belong to the airport the coupon refers to, not to the coupon, so they are
        // shown but not edited here.
        if (column.fieldName.startsWith(QLatin1String("Airport.")))
            column.readOnly = true;
        grid->addColumn(column);
        fields << column.fieldName;
    }
    // The default fields are dropped first, which leaves the dataset with exactly the ids above
    // and the columns of the table.
    Dataset()->ClearFields();
    Dataset()->AddPathFields(&TpdSaleDetail::staticMetaObject, fields);
    // Qt does not support exceptions that leave a slot, so the handler runs inside RunGuarded.
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) { RunGuarded([this, column] { couponButtonClicked(column); }); });
}

void TFormScsSpSaleSabreDlg::buildPages()
{
    // If the grid sits in a splitter, the lower part becomes one more pane of it; otherwise the
    // cast gives null and the client area is the parent.
    auto *splitter = qobject_cast<QSplitter *>(DBGrid()->parentWidget());
    auto *bottom = new QWidget(splitter ? static_cast<QWidget *>(splitter) : ClientArea());
    bottom->setObjectName(QStringLiteral("pnBottom"));
    auto *layout = new QHBoxLayout(bottom);
    layout->setContentsMargins(0, 0, 0, 0);
    pcDetails = new QTabWidget(bottom);
    pcDetails->setObjectName(QStringLiteral("pcDetails"));
    frTaxes = new TFrameScsTaxSabre(pcDetails, QStringLiteral("FrameScsTaxSabre"));
    frTaxes->setObjectName(QStringLiteral("frTaxes"));
    frDetails = new TFrameScsTaxDetailSabre(pcDetails, QStringLiteral("FrameScsTaxDetailSabre"));
    frDetails->setObjectName(QStringLiteral("frDetails"));
    frFareCalc = new TFrameScsSaleDetailFareCalc(pcDetails);
    frFareCalc->setObjectName(QStringLiteral("frFareCalc"));
    pcDetails->addTab(frTaxes, QStringLiteral("Taxes"));
    pcDetails->addTab(frDetails, QStringLiteral("Details"));
    pcDetails->addTab(frFareCalc, QStringLiteral("FC"));
    frOplata = new TFrameOplataKassir(bottom, QStringLiteral("FrameOplataKassir"));
    frOplata->setObjectName(QStringLiteral("frOplata"));
    TbrxDBGrid *pays = frOplata->DBGrid();
    const struct
    {
        const char *field, *caption;
    } captions[] = {{"ScsTypePay.ShortName", "Type"}, {"Currency.Kod", "Cur"}, {"PSum", "Sum"}, {"Kurs", "Course"},
                    {"PSumFare", "SumFare"},          {"AddInf", "Info"},     {"NumCheck", "Num"}};
    // Columns are found by field, not by position, and a field the payment grid does not have is
    // skipped, so a change in the frame's column order does no harm here.
    for (const auto &c : captions) {
        const int column = pays->columnByField(QLatin1String(c.field));
        if (column >= 0)
            pays->setColumnCaption(column, QString::fromUtf8(c.caption));
    }
    if (const int reason = pays->columnByField(QStringLiteral("Reason")); reason >= 0)
        pays->setColumnVisible(reason, false);
    // Stretch factors 3 and 2: the tabs get about 60 percent of the width and the payments about
    // 40.
    layout->addWidget(pcDetails, 3);
    layout->addWidget(frOplata, 2);
    if (splitter)
        splitter->addWidget(bottom);
    ScsTicketDlg::OnGroupExit(frTaxes, [this] { taxesExit(); });
    ScsTicketDlg::OnGroupExit(frOplata, [this] { paymentsExit(); });
    // A changed payment type may be reported under the id field or under the displayed name, so
    // both are accepted, in any letter case. Changes of other payment fields wait for
    // paymentsExit.
    connect(frOplata->FDataset(), &TPDListDataset::fieldChanged, this, [this](const QString &field) {
        if (field.compare(QLatin1String("ScsTypePayID"), Qt::CaseInsensitive) == 0
            || field.compare(QLatin1String("ScsTypePay.ShortName"), Qt::CaseInsensitive) == 0)
            RunGuarded([this] { payTypeChanged(); });
    });
    miDecimalSeparator = new QAction(QStringLiteral("Decimal separator"), this);
    miDecimalSeparator->setObjectName(QStringLiteral("miDecimalSeparator"));
    miDecimalSeparator->setVisible(false);
    pmMainMenu()->addAction(miDecimalSeparator);
    connect(miDecimalSeparator, &QAction::triggered, this,
            SlotEdge([](bool) { ShowMessage(QStringLiteral("Decimal separator: ") + QLocale().decimalPoint()); }));
}

void TFormScsSpSaleSabreDlg::buildButtons()
{
    QFrame *panel = ButtonPanel();
    // The cast is unchecked: the button panel of the base form must have a horizontal layout,
    // since insertWidget is called on it below.
    auto *layout = static_cast<QHBoxLayout *>(panel->layout());
    const auto button = [panel](const char *name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, panel);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a Qt dialog are auto-default unless told otherwise, so Enter could press
        // one of them. Here that could start printing or payment.
        b->setAutoDefault(false);
        b->setToolTip(hint);
        return b;
    };
    btFcOptimize = button("btFcOptimize", QStringLiteral("fc optimize"), QString());
    btFcOptimize->hide();
    btnChkCopy = button("btnChkCopy", QStringLiteral("Копия"), QStringLiteral("Печать копии чека"));
    btnPrintChk = button("btnPrintChk", QStringLiteral("Чек"), QStringLiteral("Печать чека"));
    btOpl = button("btOpl", QStringLiteral("Опл"), QStringLiteral("Печать чека"));
    btOpl->hide();
    // Inserting from index 0 puts these buttons in front of those the base form already placed, in
    // the order of the list.
    int at = 0;
    for (QPushButton *b : {btFcOptimize, btnChkCopy, btnPrintChk, btOpl})
        layout->insertWidget(at++, b);
    connect(btnPrintChk, &QPushButton::clicked, this, SlotEdge([this](bool) { btnPrintChkClick(); }));
    connect(btnChkCopy, &QPushButton::clicked, this, SlotEdge([this](bool) { btnChkCopyClick(); }));
    connect(btOpl, &QPushButton::clicked, this, SlotEdge([this](bool) { btOplClick(); }));
    connect(btFcOptimize, &QPushButton::clicked, this, SlotEdge([this](bool) { btFcOptimizeClick(); }));
}

bool TFormScsSpSaleSabreDlg::IsInplaceEdit()
{
    // A printed ticket opened for editing counts as not editable in place, although some of its
    // controls stay open through KeepEditable.
    return !viewMode() && !m_printedEdit;
}

bool TFormScsSpSaleSabreDlg::KeepEditable(const QString &controlName)
{
    // Gives exceptions just while m_printedEdit is set; in every other mode the answer is false
    // and the usual rules of the form apply.
    return m_printedEdit && editableWhenPrinted(controlName);
}

// --- loading -------------------------------------------------------------------------------------

void TFormScsSpSaleSabreDlg::LoadDetails()
{
    TpdSaleSP *sale = Sale();
    // Runs before the base loads the details. ApplyChanges makes the same call with the two
    // tickets swapped, after a successful save.
    if (TParamsEdit *edit = EditParams())
        ScsTicketDlg::KeepLoadedReports(sale, qobject_cast<TpdSale *>(edit->PDObject));
    const int mode = GetEditMode();
    // 1. the base, the lists of the ticket, the pick list of the coupon types
    TFormBaseGridDetails::LoadDetails();
    if (!sale)
        return;
    TDMSession *session = GetSession();
    const int typeColumn = DBGrid()->columnByField(QStringLiteral("TypeCoupon.Name"));
    // A copy of the column: changing it has no effect on the grid until setColumn writes it back.
    GridColumn type = DBGrid()->column(typeColumn);
    type.editor.items = couponTypes();
    DBGrid()->setColumn(typeColumn, type);
    // Sorted before the list is given to the grid, so the coupons appear in the order of their
    // numbers.
    sale->GetDetailList()->Sort(QStringLiteral("ScsSaleID;NumCoup"), false);
    SetDetailList(sale->GetDetailList());
    // The frames get the same working copy that the head edits show. A tax or payment changed in a
    // frame is therefore seen at once by rebuildTotal and by the checks on OK.
    frTaxes->SetSale(sale);
    frDetails->SetSale(sale);
    frOplata->SetSale(sale);
    reloadHead();
    gbCommission->setVisible(ShowsCommission());
    edPSumSPKomis->setVisible(ShowsCommission());
    // Read once, before step 5 sets the status of a new ticket to 4. Steps 2 and 6 both judge by
    // this earlier value, so moving the line below step 5 would change which controls a new ticket
    // shows.
    const int status = sale->TicketStatus()->ValueIndex();
    // 2. a printed ticket: only the blank number, the remark, payments, taxes and breakdown
    if (mode == TParamsEdit::mdEdit && status > 1) {
        // Must be set before SetReadOnly, because KeepEditable and IsInplaceEdit answer by this
        // flag.
        m_printedEdit = true;
        SetReadOnly(true);
        edNum->SetReadOnly(false);
        // Lets the field take the focus by both Tab and mouse click, which it needs for its exit
        // handler to fill the ticket from the report.
        edNum->setFocusPolicy(Qt::StrongFocus);
        edRem->SetReadOnly(false);
        DBGrid()->setReadOnly(true);
    }
    // 3. a ticket of a report: the fare sum is typed, the total follows
    if (mode != TParamsEdit::mdView && !sale->GetReportID().isNull() && !m_printedEdit) {
        // The roles are exchanged: the fare becomes the input and the total is left to
        // rebuildTotal, so it is closed for typing. A printed ticket is excluded because step 2
        // has already fixed what is open.
        edPsumFare->SetReadOnly(false);
        edPsumTotal->SetReadOnly(true);
    }
    // 4. the payment buttons
    UpdatePayButtons(true);
    // 5. a manual ticket
    if (mode == TParamsEdit::mdInsert) {
        // Saved first because the coupons created below store the ticket's id in ScsSaleID.
        sale->SaveKeepModified();
        sale->TicketStatus()->SetValueIndex(4);
        // The blank type decides the number of coupons; without a type it is 0 and none are added.
        const int count = sale->BsoType() ? sale->BsoType()->CountCoupon() : 0;
        TpdSaleDetailList *coupons = sale->GetDetailList();
        // Starts at the number of existing coupons and adds just the missing ones. With one coupon
        // present and a type of four, n runs from 1 to 3 and coupons 2, 3 and 4 are created.
        for (int n = coupons->Count(); n < count; ++n) {
            auto *coupon = static_cast<TpdSaleDetail *>(coupons->AddNew());
            coupon->SetNumCoup(n + 1);
            coupon->SetScsSaleID(sale->GetID());
            coupon->Save();
        }
        LoadList();
        sale->SetKodOper(GetScsSabreKassir(session));
        // the report of a new ticket is the one it is made for
        if (auto *source = qobject_cast<TpdSale *>(EditParams() ? EditParams()->PDObject : nullptr);
            source && sale->GetReportID().isNull())
            sale->SetReportID(source->GetReportID());
        // Needs the report id set just above. A new ticket takes the first day of its report as
        // its date; without a report the date stays as it was.
        if (auto *report = qobject_cast<TpdScsReport *>(sale->GetReport()))
            sale->SetDat(report->DatBegin());
        sale->SetPrPrint(QStringLiteral("04"));
        sale->SetNumIATA(GetScsKodAgenta(session));
    }
    // 6. what a loaded ticket does not have yet
    if (status > 1) {
        // Above status 1 the payments frame takes the place of the form of payment text. Up to
        // status 1 the text stays, while the blank number and the payments are hidden.
        edTypePay->hide();
    } else {
        edNum->hide();
        frOplata->hide();
    }
    // 7. the caption, the ticket saved, no blank number for an e-ticket
    if (TpdProcessIn *process = sale->FlowProcessIn(); process && process->HasID())
        setWindowTitle(process->Name());
    if (sale->GetModified())
        sale->SaveKeepModified();
    // Comes after step 6 on purpose: it hides the blank number even where the status would have
    // shown it.
    if (sale->ETicket() == 1)
        edNum->hide();
    // 8. the fare calculation
    frFareCalc->SetSale(sale);
    frFareCalc->RefreshExecute();
    btFcOptimize->show();
    // The second refresh of the head. The steps above wrote the agent, date and other values
    // straight into the ticket, past the dataset, so the edits would still show the old ones.
    reloadHead();
}

void TFormScsSpSaleSabreDlg::reloadHead()
{
    // the edits show the ticket again; the edit state and what the ticket holds stay as they are
    TPDListDataset *ds = DatasetHead();
    // Announces the current row as changed, which makes the bound edits read it again without
    // reopening the dataset. A closed or empty dataset has no row to announce.
    if (ds->Active() && !ds->IsEmpty())
        ds->RowChanged(ds->CurrentRow());
}

// With false it changes just the enabled state, so buttons do not appear or vanish while the
// cashier works in the payments; with true it also decides which are shown. The order matters
// then: the general rule first, the report rule next, the cash desk rule last.
void TFormScsSpSaleSabreDlg::UpdatePayButtons(bool visibility)
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    const bool view = viewMode();
    const int status = sale->TicketStatus()->ValueIndex();
    const bool kassa = GetScsUseKassa(GetSession());
    const bool fiscal = FiscalMode();
    // with the flag a ticket whose payments need no check counts as printed
    const bool printed = sale->IsCheckPrinted(true);
    // The strict answer, for checks really printed. If the payments need no check, printed is true
    // and this is false: there is nothing to print and nothing to copy, so both check buttons stay
    // off.
    const bool checkPrinted = sale->IsCheckPrinted(false);
    // Statuses 0, 5 and 6 cannot be sent for payment. Status 1 can, although btnPrintChk below
    // needs a status above 1.
    btOpl->setEnabled(kassa && !printed && !view && status != 0 && status != 5 && status != 6);
    // a loaded ticket (status 0 or 1) shows no payments and prints no check
    const bool check = fiscal && !printed && !view && status > 1;
    btnPrintChk->setEnabled(check);
    const bool copy = fiscal && checkPrinted && !view && status != 0;
    btnChkCopy->setEnabled(copy);
    if (!visibility)
        return;
    btOpl->hide();
    btnPrintChk->setVisible(fiscal && check);
    btnChkCopy->setVisible(fiscal && copy);
    // Payment buttons are for a ticket that has a ReportKassirID and no ReportBuchID. In any other
    // case all three go, and the return keeps the cash desk rule below from showing btOpl again.
    if (!sale->ReportBuchID().isNull() || sale->ReportKassirID().isNull()) {
        btOpl->hide();
        btnPrintChk->hide();
        btnChkCopy->hide();
        return;
    }
    // With the cash desk one button replaces the other two. A ticket of status 2 in the fiscal
    // mode with no check yet first gets btnPrintChk, which is then hidden in favour of btOpl.
    if (kassa) {
        btnPrintChk->hide();
        btnChkCopy->hide();
        btOpl->show();
    }
}

void TFormScsSpSaleSabreDlg::SetDisplayFormats()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // Decimals follow the currency, or are 2 when none is set. The declared fare has a currency of
    // its own; the equivalent fare and the total share the payment currency.
    const int declared = sale->CurFareDecl() ? sale->CurFareDecl()->RoundTo() : 2;
    const int payment = sale->CurFare() ? sale->CurFare()->RoundTo() : 2;
    SetDecimalPlaces(edPsumFareDecl, declared);
    SetDecimalPlaces(edPsumFare, payment);
    SetDecimalPlaces(edPsumTotal, payment);
    // The edits still hold text made with the old number of decimals, so they are made to show the
    // value again.
    for (QWidget *edit : std::initializer_list<QWidget *> {edPsumFareDecl, edPsumFare, edPsumTotal})
        TbrxDBSupport::Of(edit)->ShowValue();
}

void TFormScsSpSaleSabreDlg::FormShow()
{
    TFormBaseGridDetails::FormShow();
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // 1. the airline code, except for "628", whose label keeps its caption
    if (sale->KodAvia() != QLatin1String("628"))
        lbKodAvia->setText(sale->KodAvia());
    // 2. the display formats
    SetDisplayFormats();
    // 3. an invoice payment whose executive account may no longer change
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        if (!pay->ScsTypePay() || pay->ScsTypePay()->ShortName() != QLatin1String("IN"))
            continue;
        // A row returned for any one "IN" payment locks the whole payments frame. Recalculation is
        // switched off with it, as that would change payments without any typing.
        if (ScsNamedQueryHasRows(GetSession(), &TpdPay::staticMetaObject, QStringLiteral("CheckInvoiceForClose"),
                                 {QVariant::fromValue(pay->GetID())}, {QStringLiteral("PayID")})) {
            frOplata->SetReadOnly(true);
            frOplata->RecalcAction()->setEnabled(false);
        }
    }
    // 4. nothing to optimise or edit in the fare calculation of a view
    if (viewMode()) {
        btFcOptimize->hide();
        QTreeWidget *tree = frFareCalc->TreeList();
        // The tree is not a bound edit, so its editing is stopped here separately, and it gets the
        // read-only colour to match the other fields.
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QPalette palette = tree->palette();
        palette.setColor(QPalette::Base, ReadOnlyColor(true));
        tree->setPalette(palette);
    }
}

// --- field rules ---------------------------------------------------------------------------------

bool TFormScsSpSaleSabreDlg::GuardField(QWidget *field)
{
    TbrxDBSupport *support = TbrxDBSupport::Of(field);
    // True means that this call has just locked the field. View mode, an unknown control, a field
    // already locked and a user who may edit all give false, so callers must not read false as
    // "may be edited".
    if (viewMode() || !support || support->ReadOnly() || !ScsEditDisabledForUser())
        return false;
    // Locked before the message is shown: the message box takes the focus, which can fire the exit
    // handler and call this method again. That call then finds the field read-only and does not
    // show a second message.
    support->SetReadOnly(true);
    ShowMessage(QStringLiteral("Редактирование запрещено администратором"));
    return true;
}

void TFormScsSpSaleSabreDlg::rebuildTotal()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // Total is the equivalent fare plus all taxes: a fare of 100 with taxes of 20 and 5.5 gives
    // 125.5, and without taxes the total equals the fare. The declared fare takes no part.
    double total = sale->PsumFare();
    TpdTaxList *taxes = sale->GetTaxList();
    for (int i = 0; i < taxes->Count(); ++i)
        total += static_cast<TpdTax *>(taxes->Item(i))->PSumFare();
    sale->SetPsumTotalReadOnly(total);
    sale->SetPsumTotal(total);
    // The sum was set on the ticket and not through the edit, so the edit has to be told to show
    // it.
    TbrxDBSupport::Of(edPsumTotal)->ShowValue();
}

void TFormScsSpSaleSabreDlg::fareSumExit()
{
    rebuildTotal();
}

void TFormScsSpSaleSabreDlg::currencyExit()
{
    // The formats depend on the new currency and come first. The payments are then recalculated,
    // and the dataset is closed and opened so that the grid shows the new sums.
    SetDisplayFormats();
    frOplata->RecalcExecute();
    frOplata->FDataset()->Close();
    frOplata->FDataset()->Open();
}

void TFormScsSpSaleSabreDlg::paymentsExit()
{
    // False: leaving the payments may enable or disable buttons, but which of them are visible was
    // decided on loading.
    UpdatePayButtons(false);
}

void TFormScsSpSaleSabreDlg::edNumExit()
{
    if (TpdSale *sale = Sale())
        sale->FillFromReport();
}

void TFormScsSpSaleSabreDlg::taxesExit()
{
    rebuildTotal();
}

void TFormScsSpSaleSabreDlg::payTypeChanged()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // The same condition as for the check button in UpdatePayButtons; change both together.
    // IsCheckPrinted(true) counts payments that need no check as printed, so choosing such a type
    // can take the button away and choosing another can bring it back.
    const bool check = FiscalMode() && !sale->IsCheckPrinted(true) && !viewMode() && sale->TicketStatus()->ValueIndex() > 1;
    btnPrintChk->setVisible(check);
    btnPrintChk->setEnabled(check);
}

void TFormScsSpSaleSabreDlg::couponButtonClicked(int column)
{
    if (DBGrid()->column(column).fieldName != QLatin1String("FareBasisCode"))
        return;
    // Two choices in a row, first the fare basis and then the discount. Each stores its own id,
    // and both name FareBasisCode as the text field.
    SelectNsiIntoField(Dataset(), FareBasisBook, QStringLiteral("FareBasistID"), false, QString(), QString(), -100,
                       QStringLiteral("FareBasisCode"));
    SelectNsiIntoField(Dataset(), DiscountBook, QStringLiteral("DiscountID"), false, QString(), QString(), -100,
                       QStringLiteral("FareBasisCode"));
}

void TFormScsSpSaleSabreDlg::btFcOptimizeClick()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // The parser works on the ticket, so the tree has to be refreshed to show the result, and the
    // ticket is marked modified so that the change is saved.
    ParseFareCalc(sale);
    frFareCalc->RefreshExecute();
    sale->SetModified(true);
}

// --- commands ------------------------------------------------------------------------------------

void TFormScsSpSaleSabreDlg::btnPrintChkClick()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    if (!AskYesNo(QStringLiteral("После печать чека изменения будут невозможны. Продолжить?"), TQuestionKind::QuestionNoDefault))
        return;
    // The check is made from the ticket's data, so values still being typed in the lines have to
    // be in it before printing starts.
    commitPendingLines();
    TDMSession *session = GetSession();
    // Disabled before printing, so a second click meanwhile cannot start another check. Afterwards
    // the button comes back just if the ticket still counts as having no check.
    btnPrintChk->setEnabled(false);
    if (GetScsUseKassa(session)) {
        bool done = false;
        // The group payment is used here for a list of one ticket. The done flag is not needed:
        // the state of the check is asked from the ticket afterwards.
        PaySales(session, {IDToStr(sale->GetID())}, &TFormScsSpSaleSabreAddOrg::staticMetaObject, false, this, done);
    } else {
        PrintSaleCheck(session, this, sale, sale->ReportKassirID());
    }
    btnPrintChk->setEnabled(!sale->IsCheckPrinted(true));
    // Once the printing call has returned, Cancel is no longer offered, whatever the outcome was.
    btnCancel()->setEnabled(false);
    // Uses the strict answer, unlike the button above: payments that need no check can still be
    // recalculated, while a really printed check fixes them.
    frOplata->RecalcAction()->setEnabled(!sale->IsCheckPrinted(false) && !viewMode());
}

void TFormScsSpSaleSabreDlg::btnChkCopyClick()
{
    ScsTicketDlg::PrintCheckCopy(GetSession(), this, Sale(), btnPrintChk);
}

void TFormScsSpSaleSabreDlg::btOplClick()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    if (!AskYesNo(QStringLiteral("После отправки на оплату изменения будут невозможны. Продолжить?"),
                  TQuestionKind::QuestionNoDefault))
        return;
    // Switched off before sending, so that the same ticket is not sent twice by a second click.
    btOpl->setEnabled(false);
    ScsTicketDlg::SendTicketForPayment(GetSession(), sale, this, [this] { btnPrintChk->setEnabled(true); });
}

// --- OK --------------------------------------------------------------------------------------------

bool TFormScsSpSaleSabreDlg::Validate()
{
    // Values still in the editors must reach the ticket first, or CheckPaySum would compare the
    // old sums. Its result is not used, so it can refuse just by throwing.
    commitPendingEdits();
    if (TpdSale *sale = Sale())
        sale->CheckPaySum();
    return TFormBaseGridDetails::Validate();
}

// Writes everything inside one savepoint. The database can undo a failed save, but the objects in
// memory cannot, so their state is recorded before and put back after a failure; the cashier can
// then correct the ticket and press OK again.
bool TFormScsSpSaleSabreDlg::ApplyChanges()
{
    commitPendingEdits();
    TpdSaleSP *sale = Sale();
    if (!sale)
        return TFormBaseGridDetails::ApplyChanges();
    TDMSession *session = GetSession();
    const QList<TPDList *> written {sale->GetPayList(), sale->GetSaleAdvancedList()};
    // Taken after the pending edits are committed, so that a line just typed is in the snapshot as
    // a line without an id.
    const QList<TLineState> before = lineStates(written);
    const bool stored = sale->HasID();
    bool applied = false;
    try {
        applied = ScsInSavepoint(session, QStringLiteral("SCS_SALE_SABRE_DLG"), [&] {
            TpdPayList *pays = sale->GetPayList();
            for (int i = 0; i < pays->Count(); ++i)
                pays->GetItem(i)->SetKurs(1);
            // Tax sums, payment text and airport are settled before anything is written, so the
            // checks below and the final save work with finished values.
            sale->RecalcTaxSums();
            sale->RefreshTypeOplTxt();
            sale->UpdateAirport();
            pays->SaveAll();
            // The checks run after the payments are written but still inside the savepoint, so a
            // refusal takes the written payments back as well.
            sale->CheckNumbers();
            // a check procedure refuses with its own message
            sale->RunCheckProcs(1);
            frFareCalc->Save();
            sale->CheckPaysAndCoupons();
            // Values still open in the head dataset must be posted before the ticket is saved, or
            // the save would miss them. Posting a dataset that is just browsing is avoided.
            if (DatasetHead()->Active() && DatasetHead()->State() != TPDListDataset::dsBrowse)
                DatasetHead()->Post();
            sale->Save();
            return TFormBaseGridDetails::ApplyChanges();
        });
    } catch (...) {
        restoreLines(before, written);
        if (!stored)
            sale->SetID(TObjectID());
        sale->SetModified(true);
        // Rethrown as it was, so the caller still sees the original message after the objects have
        // been put back.
        throw;
    }
    // The base form can also refuse without an exception. The lines are restored in the same way,
    // and false tells the caller that the ticket was not applied.
    if (!applied) {
        restoreLines(before, written);
        sale->SetModified(true);
        return false;
    }
    // Reached just after a successful save, so the ticket the dialog was opened for is left alone
    // when the save is refused.
    if (TParamsEdit *edit = EditParams())
        ScsTicketDlg::KeepLoadedReports(qobject_cast<TpdSale *>(edit->PDObject), sale);
    return true;
}

// --- the agent variant -------------------------------------------------------------------------

TFormScsSpSaleSabreDlgAgent::TFormScsSpSaleSabreDlgAgent(QWidget *owner, const QString &keySuffix)
    : TFormScsSpSaleSabreDlg(owner, keySuffix)
{
    // The variant changes nothing but the object name; loading, rules and saving are those of the
    // base dialog.
    setObjectName(QStringLiteral("FormScsSpSaleSabreDlgAgent"));
}
