// The registered ticket dialogs of excess baggage, cargo waybills, ticket blanks and MCOs.
#include "scs_report_details_bag_mco.h"
#include "scs_coupon_typing.h"
#include "scs_office_books.h"
#include "scs_ticket_dlg_common.h"

#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <avia/avia_flight.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_org.h>

#include <forms/base/slot_edge.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/pd_list_dataset.h>

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace {


// Builds the ticket dialogs for baggage, waybills, blanks and MCOs on shared base dialogs, adding
// coupon columns, head edits and a set of coupon types for each. Grid buttons open reference-book
// choosers; the pending row is posted, the chosen values are written straight to the coupon
// object, and the dataset is reopened so that the grid shows them. Derived dialogs vary by
// overriding coupon types, validation or loading, and by showing or hiding inherited controls. One
// table of classes drives both registration and unregistration.
const char *const FromField = "Airport.CodeSim";
const char *const ToField = "AirportTo.CodeSim";

// The coupon-type choices of a member, in the member's order.
void setCouponTypeChoices(TFormReportDetailsBase2 *dialog, const QStringList &choices)
{
    TbrxDBGrid *grid = dialog->DBGrid();
    // This is a local copy of the column, so the new choices take effect through the setColumn
    // call below.
    GridColumn type = grid->column(dialog->TypeColumn());
    type.editor.items = choices;
    grid->setColumn(dialog->TypeColumn(), type);
}

QString WeightOrPlacesText()
{
    return QStringLiteral("Должен быть введён только вес или только места!");
}

// FlightVoid and VoidFlight hold the same two entries in opposite order: the baggage sale uses the
// first, the cargo waybill the second.
const QStringList FlightVoid {QStringLiteral("F-Flight"), QStringLiteral("V-Void")};
const QStringList VoidFlight {QStringLiteral("V-Void"), QStringLiteral("F-Flight")};
const QStringList RefundNo {QStringLiteral("R-Refund"), QStringLiteral("N-No")};
const QStringList PayVoid {QStringLiteral("O-Pay"), QStringLiteral("V-Void")};

// A coupon column after the type; a chooser column's text is taken from its chooser only.
int addCouponColumn(TbrxDBGrid *grid, const char *field, const QString &caption, GridColumnKind kind, int width)
{
    GridColumn column;
    // Name and field are set alike, so the column can be found by either.
    column.name = QLatin1String(field);
    column.fieldName = QLatin1String(field);
    column.caption = caption;
    column.editor.kind = kind;
    column.width = width;
    return grid->addColumn(column);
}

// "Продажа" of a refund dialog, first in the button row: the sold ticket of the same number.
QPushButton *addSaleButton(TFormReportDetailsBase2 *dialog)
{
    QFrame *panel = dialog->ButtonPanel();
    auto *button = new QPushButton(QStringLiteral("Продажа"), panel);
    button->setObjectName(QStringLiteral("btnSale"));
    // Without this, Qt makes a push button in a dialog an auto-default one, which Enter could
    // press.
    button->setAutoDefault(false);
    // The cast relies on the button panel having a horizontal box layout.
    static_cast<QHBoxLayout *>(panel->layout())->insertWidget(0, button);
    QObject::connect(button, &QPushButton::clicked, dialog, SlotEdge([dialog](bool) { dialog->ShowSoldTicket(); }));
    // Created hidden in every dialog that asks for it; the refund dialogs show it in their own
    // constructors.
    button->hide();
    return button;
}

// The carrier chooser: an organisation of the carriers, whose parameter "KOD" becomes the
// coupon's carrier.
void chooseCarrier(TDMSession *session, TpdSaleDetail *coupon)
{
    QVariant id;
    // A cancelled choice returns before anything is written, so the coupon keeps its carrier.
    if (!SelectFromNsi(QStringLiteral("id"), id, ScsOfficeBooks::Org, QStringLiteral("Перевозчики")))
        return;
    // A temporary organisation on the stack, loaded just to read one parameter; nothing of it
    // outlives the call.
    TpdOrg org(session);
    org.Load(id.value<TObjectID>());
    coupon->SetCarrier(org.GetParamValue(QStringLiteral("KOD")));
}

// The coupon grid's current row changed in code: post it and show the row again.
void postCoupon(TPDListDataset *lines)
{
    // Typed values are posted before code writes to the same coupon, so the two kinds of change do
    // not mix. In browse state nothing is pending.
    if (lines->State() != TPDListDataset::dsBrowse)
        lines->Post();
}

void refreshCoupons(TPDListDataset *lines)
{
    // The setters change the coupon object behind the dataset's back, hence the reopening. The row
    // number is saved first and restored afterwards, so the user stays on the same coupon.
    const int row = lines->CurrentRow();
    lines->Close();
    lines->Open();
    lines->SetCurrentRow(row);
}

struct TRegistered
{
    // Points to a static meta-object that lives as long as the program, so the table owns nothing.
    const QMetaObject *cls;
    const char *description;
};

// Two classes share "Продажа МСО": the registry keys the dialogs by class, so both stand in it.
const TRegistered Registered[] = {
    {&TFormReportDetailsBase4::staticMetaObject, "Продажа багажа"},
    {&TFormReportDetailsBase9::staticMetaObject, "Возврат багажа"},
    {&TFormReportDetailsBase15::staticMetaObject, "Грузовая накладная"},
    {&TFormReportDetailsBase16::staticMetaObject, "Бланк билета"},
    {&TFormReportDetailsBase6::staticMetaObject, "Продажа МСО"},
    {&TFormReportDetailsBaseMCO::staticMetaObject, "Продажа МСО"},
    {&TFormReportDetailsBase7::staticMetaObject, "Возврат МСО"},
};

} // namespace

// --- excess baggage --------------------------------------------------------------------------------

TFormReportDetailsBase4::TFormReportDetailsBase4(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase3(owner, keySuffix)
{
    // Each constructor down the chain sets the object name again, so the most derived class has
    // the last word.
    setObjectName(QStringLiteral("FormReportDetailsBase4"));
    TbrxDBGrid *grid = DBGrid();
    // the coupons are typed into the grid (view mode and closed coupons keep their columns read-only)
    grid->setEditing(true);
    addCouponColumn(grid, "NumFlight", QStringLiteral("Flight"), GridColumnKind::Button, 70);
    // The caption is chosen by comparing pointers, not text. That works because the loop runs over
    // the very same two constants.
    for (const char *field : {FromField, ToField})
        addCouponColumn(grid, field, QString::fromLatin1(field == FromField ? "From" : "To"), GridColumnKind::Button, 60);
    addCouponColumn(grid, "Carrier", QStringLiteral("Перевозчик"), GridColumnKind::Button, 80);
    connect(grid, &DataGrid::buttonClicked, this,
            [this](int column, int, int) { RunGuarded([this, column] { couponButtonClicked(column); }); });
    // The look-up is queued so that it runs after the dataset has finished handling the change, as
    // it may open a chooser and reopen the dataset. The flag is tested when the signal arrives,
    // not when the queued call runs: by then chooseFlight has already cleared it.
    connect(Dataset(), &TPDListDataset::fieldChanged, this, [this](const QString &field) {
        if (field.compare(QLatin1String("NumFlight"), Qt::CaseInsensitive) == 0 && !m_choosingFlight)
            QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { numFlightChanged(); }); }, Qt::QueuedConnection);
    });

    // the rate by kilogram or place, the weight and the places beside the published currency
    edRate = currencyEdit(grFareDecl, "edRate", "Rate", QStringLiteral("Тариф за кг (место)"));
    edExcessWeight = currencyEdit(grFareDecl, "edExcessWeight", "ExcessWeight", QStringLiteral("Вес (кг)"));
    edExcessPiece = currencyEdit(grFareDecl, "edExcessPiece", "ExcessPiece", QStringLiteral("Места"));
    // room for the captions above the edits
    edRate->setMinimumWidth(120);
    edExcessWeight->setMinimumWidth(70);
    ScsTicketDlg::OnEnter(edpCurFareDecl, [this] { grFareDeclEnter(); });

    QWidget *body = pcTax->parentWidget();
    grPassTicket = new QGroupBox(QStringLiteral("Билет пассажирский"), body);
    grPassTicket->setObjectName(QStringLiteral("grPassTicket"));
    // The layout installs itself on the group box, which then owns it, so no pointer is kept. It
    // has to exist before the edits are created in the box.
    new QHBoxLayout(grPassTicket);
    edAirlPassTicket = textEdit(grPassTicket, "edAirlPassTicket", "AirlPassTicket", QStringLiteral("Код А/к"));
    edNumPassTicket = currencyEdit(grPassTicket, "edNumPassTicket", "NumPassTicket", QStringLiteral("Номер"));
    edNumPassTicket->SetDecimalPlaces(0);
    // A ticket number is shown as plain digits, without the grouping that the format of the places
    // edit asks for.
    edNumPassTicket->SetDisplayFormat(QStringLiteral("0"));
    grPassTicket->setMinimumHeight(58);
    BodyLayout()->addWidget(grPassTicket, 7, 0, 1, 2);
    // Head panel and window both grow by 60 to make room for the passenger ticket box, whose
    // minimum height is 58. A change to one figure needs the others checked.
    PanelHead()->setMinimumHeight(PanelHead()->minimumHeight() + 60);
    resize(width() + 120, height() + 60);

    btnSale = addSaleButton(this);
}

TFormReportDetailsBase4::~TFormReportDetailsBase4()
{
    // Hides the window while the members of this class still exist, so that whatever hiding sets
    // off does not meet a half-destroyed dialog.
    hide();
}

void TFormReportDetailsBase4::LoadList()
{
    // The base load comes first because the two airport fields are added to the dataset it leaves
    // active. The field index test keeps a repeated load from adding them a second time.
    TFormReportDetailsBase3::LoadList();
    TPDListDataset *lines = Dataset();
    // the airports are typed by their code; what is typed goes to the coupon's airport reference
    // (the coupon typing), never into the airport read before
    if (lines->Active() && lines->FieldIndex(QLatin1String(FromField)) < 0) {
        const QStringList paths {QLatin1String(FromField), QLatin1String(ToField)};
        lines->ExtendDefaultFields(&TpdSaleDetail::staticMetaObject, paths, paths);
    }
}

void TFormReportDetailsBase4::FillCouponTypes()
{
    setCouponTypeChoices(this, FlightVoid);
}

int TFormReportDetailsBase4::DefaultCouponType() const
{
    return ctVoid;
}

void TFormReportDetailsBase4::ApplyCurrencyFormats()
{
    TFormReportDetailsBase3::ApplyCurrencyFormats();
    // Without a sale the digits are asked for a null currency, so this can run before a ticket is
    // loaded.
    edRate->SetDecimalPlaces(CurrencyDigits(Sale() ? Sale()->CurFareDecl() : nullptr));
    edExcessWeight->SetDecimalPlaces(2);
    // Up to two decimals are shown and trailing zeros are dropped: 12.50 reads as 12.5 and 12.00
    // as 12.
    edExcessWeight->SetDisplayFormat(QStringLiteral(",0.##"));
    edExcessPiece->SetDecimalPlaces(0);
    edExcessPiece->SetDisplayFormat(QStringLiteral(",0"));
}

void TFormReportDetailsBase4::SetupCouponColumns()
{
    // "From" and "To" hold an airport code of three letters
    TbrxDBGrid *grid = DBGrid();
    for (const char *field : {FromField, ToField}) {
        // The columns are those added in the constructor; the limit is set on a copy that
        // setColumn puts back.
        const int column = grid->columnByField(QLatin1String(field));
        GridColumn spec = grid->column(column);
        spec.editor.maxLength = 3;
        grid->setColumn(column, spec);
    }
}

void TFormReportDetailsBase4::HookCouponColumns()
{
    // Created once however often the hook is called, so typing is not handled twice. It takes a
    // function instead of a coupon because the current row changes, and the dialog owns it as its
    // Qt parent.
    if (!m_typing)
        m_typing = new TScsCouponTyping(DBGrid(), Dataset(), [this] { return CurrentCoupon(); },
                                        QLatin1String(FromField), QLatin1String(ToField), this);
}

bool TFormReportDetailsBase4::Validate()
{
    // a baggage coupon names no class and no fare basis
    return TFormReportDetailsBase3::Validate() && CheckCoupons(false);
}

void TFormReportDetailsBase4::grFareDeclEnter()
{
    // the published fare of a baggage sale comes from its rate: nothing to fetch, the head shown
    // again as the sale holds it
    if (!Sale())
        return;
    // The order matters: pending edits are posted before the head is reloaded, otherwise the
    // reload would show the old values, and the head is then put back into edit mode.
    PostHead();
    reloadHead();
    EditHead();
}

void TFormReportDetailsBase4::chooseFlight()
{
    TpdSaleDetail *coupon = CurrentCoupon();
    if (!coupon)
        return;
    TNsiChoice choice;
    // The values come back in the order of these keys, and the indexes below depend on it: 0 is
    // the number, 1 the arrival airport, 2 the departure airport, 3 the carrier. The arrival comes
    // before the departure, so index 1 goes to SetAirportToID.
    choice.KeyFields = QStringLiteral("num;airportdestid;airportorigid;carrier");
    choice.NodeNum = ScsOfficeBooks::Flight;
    choice.ListParam = QVariant::fromValue(coupon->FilterAirportToID());
    QVariant chosen;
    if (!SelectFromNsi(choice, chosen))
        return;
    const QVariantList values = chosen.toList();
    // A result without all four values is dropped whole, so the coupon is not half filled.
    if (values.size() < 4)
        return;
    // Posted after the choice is made, so cancelling the chooser leaves the user's typing pending.
    postCoupon(Dataset());
    m_choosingFlight = true;
    // The destructor clears the flag on every way out, including an exception from a setter. It
    // stays set through the refresh at the end, so number changes signalled in between do not
    // queue another look-up.
    struct TReset
    {
        bool &flag;
        ~TReset() { flag = false; }
    } reset {m_choosingFlight};
    // the number without its own look-up: the chosen flight gives the rest
    coupon->SetNumFlight2(values.at(0).toDouble());
    coupon->SetAirportToID(values.at(1).value<TObjectID>());
    coupon->SetAirportID(values.at(2).value<TObjectID>());
    coupon->SetCarrier(values.at(3).toString());
    refreshCoupons(Dataset());
}

void TFormReportDetailsBase4::numFlightChanged()
{
    // The call was queued, so the current coupon is fetched again here; there may be none by now.
    // A number of 0 counts as not entered.
    TpdSaleDetail *coupon = CurrentCoupon();
    if (!coupon || coupon->NumFlight() == 0)
        return;
    // The list is owned here and freed on return. The chooser opens when the number is ambiguous:
    // two flights under one number open it, while one or none does not.
    std::unique_ptr<TpdFlightList> flights(TpdFlightList::CreateByNum(coupon, QVariant(qint64(coupon->NumFlight()))));
    if (flights->Count() > 1)
        chooseFlight();
}

void TFormReportDetailsBase4::couponButtonClicked(int column)
{
    TpdSaleDetail *coupon = CurrentCoupon();
    // In view mode the buttons do nothing, though the columns still have them.
    if (!coupon || GetEditMode() == TParamsEdit::mdView)
        return;
    const QString field = DBGrid()->column(column).fieldName;
    if (field == QLatin1String("NumFlight")) {
        chooseFlight();
        return;
    }
    TPDListDataset *lines = Dataset();
    if (field == QLatin1String(FromField) || field == QLatin1String(ToField)) {
        const bool from = field == QLatin1String(FromField);
        TNsiChoice choice;
        choice.KeyFields = QStringLiteral("id");
        choice.NodeNum = ScsOfficeBooks::Airport;
        // the departure follows the arrival of the coupon before
        if (from)
            choice.ListParam = QVariant::fromValue(coupon->FilterAirportToID());
        QVariant id;
        if (!SelectFromNsi(choice, id))
            return;
        postCoupon(lines);
        if (from)
            coupon->SetAirportID(id.value<TObjectID>());
        else
            coupon->SetAirportToID(id.value<TObjectID>());
        refreshCoupons(lines);
        return;
    }
    if (field == QLatin1String("Carrier")) {
        // Here the row is posted before the chooser opens, so even a cancelled choice leaves it
        // posted and refreshed, unlike the flight and airport branches.
        postCoupon(lines);
        chooseCarrier(GetSession(), coupon);
        refreshCoupons(lines);
    }
}

void TFormReportDetailsBase4::Localize()
{
    TFormReportDetailsBase3::Localize();
    // Outside English the Russian captions given in the constructor stay as they are.
    if (!IsEnglish())
        return;
    edRate->EditLabel()->setText(ResourceText("sScsTicketRate", "Rate per kg (piece)"));
    edExcessWeight->EditLabel()->setText(ResourceText("sScsTicketExcessWeight", "Weight (kg)"));
    edExcessPiece->EditLabel()->setText(ResourceText("sScsTicketExcessPiece", "Pieces"));
    grPassTicket->setTitle(ResourceText("sScsTicketPassTicket", "Passenger ticket"));
    edAirlPassTicket->EditLabel()->setText(ResourceText("sScsTicketAirlPassTicket", "Airline"));
    edNumPassTicket->EditLabel()->setText(ResourceText("sScsTicketNumPassTicket", "Number"));
    btnSale->setText(ResourceText("sScsTicketSale", "Sale"));
    DBGrid()->setColumnCaption(DBGrid()->columnByField(QStringLiteral("Carrier")), ResourceText("sScsTicketCarrier", "Carrier"));
}

// --- baggage refund, cargo waybill, ticket blank -----------------------------------------------------

TFormReportDetailsBase9::TFormReportDetailsBase9(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase4(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase9"));
    // The button was created hidden by the baggage sale constructor, which has already run.
    btnSale->show();
}

void TFormReportDetailsBase9::FillCouponTypes()
{
    setCouponTypeChoices(this, RefundNo);
}

int TFormReportDetailsBase9::DefaultCouponType() const
{
    return ctNo;
}

TFormReportDetailsBase15::TFormReportDetailsBase15(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase9(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase15"));
    // Inherited from the baggage refund, whose constructor has just shown the button, so both
    // controls are hidden again here.
    grPassTicket->hide();
    btnSale->hide();
}

void TFormReportDetailsBase15::LoadDetails()
{
    // The sale is marked after the base load, when the loaded ticket can be reached. Validate
    // below tests this mark, so the rule of weight or places holds in this dialog and in the
    // ticket blank derived from it.
    TFormReportDetailsBase9::LoadDetails();
    if (TpdSale *sale = Sale())
        sale->SetExcessEntry(true);
}

bool TFormReportDetailsBase15::Validate()
{
    // A value still being typed is committed first, otherwise the test would look at the old one.
    // Weight 12.5 with 0 places passes, 12.5 with 2 places is refused, and 0 with 0 passes this
    // test and goes on to the base checks.
    commitPendingEdits();
    // the refused value stays in the sale: it is never saved with the other
    if (TpdSale *sale = Sale(); sale && sale->ExcessEntry() && sale->ExcessWeight() != 0 && sale->ExcessPiece() != 0)
        throw EFWError(WeightOrPlacesText());
    return TFormReportDetailsBase9::Validate();
}

void TFormReportDetailsBase15::FillCouponTypes()
{
    setCouponTypeChoices(this, VoidFlight);
}

int TFormReportDetailsBase15::DefaultCouponType() const
{
    return ctVoid;
}

TFormReportDetailsBase16::TFormReportDetailsBase16(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase15(owner, keySuffix)
{
    // The hidden controls and the check of weight against places come from the waybill dialog;
    // this class differs in its coupon types.
    setObjectName(QStringLiteral("FormReportDetailsBase16"));
}

void TFormReportDetailsBase16::FillCouponTypes()
{
    setCouponTypeChoices(this, RefundNo);
}

int TFormReportDetailsBase16::DefaultCouponType() const
{
    return ctNo;
}

// --- MCO -------------------------------------------------------------------------------------------

TFormReportDetailsBase6::TFormReportDetailsBase6(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase5(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase6"));
    TbrxDBGrid *grid = DBGrid();
    grid->setEditing(true);
    addCouponColumn(grid, "Carrier", QStringLiteral("Перевозчик"), GridColumnKind::Button, 80);
    addCouponColumn(grid, "Recipient", QStringLiteral("Выписан на"), GridColumnKind::Text, 120);
    addCouponColumn(grid, "Endorsement", QStringLiteral("Подтверждение"), GridColumnKind::Text, 120);
    addCouponColumn(grid, "CouponValue", QStringLiteral("Стоимость купона"), GridColumnKind::Currency, 90);
    addCouponColumn(grid, "CouponInfo", QStringLiteral("Инф о броне или остаточ стоим"), GridColumnKind::Text, 180);
    connect(grid, &DataGrid::buttonClicked, this,
            [this](int column, int, int) { RunGuarded([this, column] { couponButtonClicked(column); }); });

    edSumInWorld = textEdit(grFareDecl, "edSumInWorld", "SumInWorld", QStringLiteral("Сумма прописью"));
    // The amount in words is displayed from the sale and cannot be typed over.
    edSumInWorld->SetReadOnly(true);
    edIssuedInConWith = textEdit(grOther, "edIssuedInConWith", "IssuedInConWith", QStringLiteral("Выписан с"));
    edIssuedInConWith->setToolTip(QStringLiteral("ISSUED IN CONNECTION WITH"));
    edTypeService = ScsTicketDlg::BoundEdit<TbrxDBButtonEditLabeled>(DatasetHead(), grOther, "edTypeService", "TypeService",
                                                                    QStringLiteral("Вид обсл."));
    edTypeService->setToolTip(QStringLiteral("TYPE OF SERVICE"));
    // The handler is a member that holds one function, not a signal: assigning it again would
    // replace this one.
    edTypeService->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edTypeServiceButtonClick(); }); };
    auto *other = static_cast<QGridLayout *>(grOther->layout());
    // The two edits share row 2, each across two columns: 0 and 1 for the first, 2 and 3 for the
    // second. The cast above relies on the group having a grid layout.
    other->addWidget(edIssuedInConWith, 2, 0, 1, 2);
    other->addWidget(edTypeService, 2, 2, 1, 2);
    // Group, head panel and window each grow by the same 50, so the added row does not squeeze
    // what was there.
    grOther->setMinimumHeight(grOther->minimumHeight() + 50);
    PanelHead()->setMinimumHeight(PanelHead()->minimumHeight() + 50);
    resize(width() + 200, height() + 50);

    btnSale = addSaleButton(this);
}

TFormReportDetailsBase6::~TFormReportDetailsBase6()
{
    // As in the baggage dialog, the window is hidden before the members of this class go.
    hide();
}

void TFormReportDetailsBase6::FillCouponTypes()
{
    setCouponTypeChoices(this, PayVoid);
}

void TFormReportDetailsBase6::couponButtonClicked(int column)
{
    TpdSaleDetail *coupon = CurrentCoupon();
    // The null test stands first, and the field test limits the handler to the one chooser column
    // added here.
    if (!coupon || GetEditMode() == TParamsEdit::mdView || DBGrid()->column(column).fieldName != QLatin1String("Carrier"))
        return;
    // Posted before the chooser opens and refreshed after it, even when the choice is cancelled.
    postCoupon(Dataset());
    chooseCarrier(GetSession(), coupon);
    refreshCoupons(Dataset());
}

void TFormReportDetailsBase6::edTypeServiceButtonClick()
{
    QString text;
    if (!PickAirlineText(QStringLiteral("SCS_TYPE_OF_SERVICE"), QStringLiteral("TYPE OF SERVICE"), text))
        return;
    // The text is written to the sale directly, not through the edit, so the edit has to be told
    // to show the new value. A cancelled pick returns earlier and changes neither.
    Sale()->SetTypeService(text);
    TbrxDBSupport::Of(edTypeService)->ShowValue();
}

void TFormReportDetailsBase6::Localize()
{
    TFormReportDetailsBase5::Localize();
    if (!IsEnglish())
        return;
    TbrxDBGrid *grid = DBGrid();
    const struct
    {
        const char *field, *name, *text;
    } columns[] = {{"Carrier", "sScsTicketCarrier", "Carrier"},
                   {"Recipient", "sScsMcoRecipient", "Issued to"},
                   {"Endorsement", "sScsMcoEndorsement", "Endorsment"},
                   {"CouponValue", "sScsMcoCouponValue", "Coupon value"},
                   {"CouponInfo", "sScsMcoCouponInfo", "Reservation data or residual value in letters"}};
    // Columns are found by field, so the order of the table need not follow the grid.
    for (const auto &c : columns)
        grid->setColumnCaption(grid->columnByField(QLatin1String(c.field)), ResourceText(c.name, c.text));
    edSumInWorld->EditLabel()->setText(ResourceText("sScsMcoSumInWorld", "Amount in letters"));
    edIssuedInConWith->EditLabel()->setText(ResourceText("sScsMcoIssuedInConWith", "Issued in connection with"));
    edTypeService->EditLabel()->setText(ResourceText("sScsMcoTypeService", "Type of service"));
    btnSale->setText(ResourceText("sScsTicketSale", "Sale"));
}

TFormReportDetailsBaseMCO::TFormReportDetailsBaseMCO(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase6(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBaseMCO"));
}

void TFormReportDetailsBaseMCO::FormShow()
{
    // The base runs first, so the title and captions set below replace the ones it leaves. They
    // are English whatever the interface language.
    TFormReportDetailsBase6::FormShow();
    setWindowTitle(QStringLiteral("MISCELLANEOUS CHARGES ORDER"));
    TbrxDBGrid *grid = DBGrid();
    const struct
    {
        const char *field, *caption;
    } columns[] = {{"Carrier", "To"},
                   {"Recipient", "At"},
                   {"Endorsement", "Endorsment"},
                   {"CouponValue", "Coupon value"},
                   {"CouponInfo", "Reservation data or residual value in letters"}};
    for (const auto &c : columns)
        grid->setColumnCaption(grid->columnByField(QLatin1String(c.field)), QString::fromLatin1(c.caption));
    // Qt takes the page out of the tab widget without deleting it, so tsFareCalc stays valid for
    // inherited code. On a second showing indexOf gives -1 and nothing is removed.
    pcTax->removeTab(pcTax->indexOf(tsFareCalc));
    tsFareCalc->hide();
    btnFcOptimize->hide();
    // The edits are hidden, not destroyed, so inherited code can go on using them. The list type
    // is spelled out because the pointers may be of different edit classes.
    for (QWidget *edit : std::initializer_list<QWidget *> {edConjTicket, edTourCode, edROE, edTotalFC})
        edit->hide();
    edRem2->EditLabel()->setText(QStringLiteral("Дополнительное примечание (Remarks)"));
}

TFormReportDetailsBase7::TFormReportDetailsBase7(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase6(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase7"));
    // The MCO sale constructor creates the button hidden; a refund has a sale to go back to.
    btnSale->show();
}

void TFormReportDetailsBase7::FillCouponTypes()
{
    setCouponTypeChoices(this, RefundNo);
}

int TFormReportDetailsBase7::DefaultCouponType() const
{
    return ctNo;
}

// --- registration ------------------------------------------------------------------------------------

void RegisterReportDetailsBagMcoForms()
{
    for (const TRegistered &r : Registered)
        if (!FindFlowDlgForm(QLatin1String(r.cls->className()), true))
            RegisterFlowDlgForm(r.cls, QString::fromUtf8(r.description));
}

void UnregisterReportDetailsBagMcoForms()
{
    // Removal goes by class over the whole table, without asking which call registered the entry.
    for (const TRegistered &r : Registered)
        UnregisterFlowDlgForm(r.cls);
}
