// The passenger-ticket dialogs of the ticket office.
#include "scs_report_details_ticket.h"
#include "scs_coupon_typing.h"
#include "scs_office_books.h"
#include "scs_ticket_dlg_common.h"

#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/windows/scs_fill_num.h>

#include <avia/avia_airport.h>
#include <avia/avia_flight.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/sprstd_org.h>

#include <forms/base/slot_edge.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>

#include <memory>

namespace {

// Drives a base ticket dialog with an editable coupon grid and three dialogs derived from it: a
// sale with joined blanks, a refund and a single joined blank. Input reaches the base dialog by
// three ways: grid buttons open choosers, typed values come through the dataset's fieldChanged
// signal, and keys come through an event filter on the grid's view. The handlers write to the
// current coupon object and then refresh its row, or reopen the whole list when the cursor must
// move as well. The flag m_jumpToClass links typing a flight number with the later move of the
// cursor. The joined-blank sale adds its own state for a question asked while the focus is leaving
// a check box. The register function at the end enters the classes in the flow dialog registry.
const char *const FieldFlight = "NumFlight";
const char *const FieldFrom = "Airport.CodeSim";
const char *const FieldTo = "AirportTo.CodeSim";
const char *const FieldCarrier = "Carrier";
const char *const FieldClass = "Class1";
const char *const FieldFareBasis = "FareBasisCode";
const char *const FieldFare = "PSumFare";

// A coupon column bound to the field, named by it.
GridColumn couponColumn(const char *field, const QString &caption, GridColumnKind kind, int width)
{
    GridColumn column;
    column.name = QLatin1String(field);
    column.fieldName = QLatin1String(field);
    column.caption = caption;
    column.editor.kind = kind;
    column.width = width;
    return column;
}

void setTypeChoices(TFormReportDetailsBase2 *dialog, const QStringList &choices)
{
    // The grid's column is copied, changed and stored back with setColumn; changing the copy alone
    // would leave the grid as it was.
    TbrxDBGrid *grid = dialog->DBGrid();
    GridColumn type = grid->column(dialog->TypeColumn());
    type.editor.items = choices;
    grid->setColumn(dialog->TypeColumn(), type);
}

// Runs the handler when the focus comes into the widget (or one of its children) from outside it.
void onAreaEnter(QWidget *area, QObject *context, std::function<void()> handler)
{
    // The signal is application-wide, so moves in other windows arrive here too and are sorted out
    // by the two tests. A move between two children of the area has both ends inside and does not
    // count. The context object limits the connection's life: when it is destroyed, the handler is
    // no longer called.
    QObject::connect(qApp, &QApplication::focusChanged, context, [area, handler](QWidget *old, QWidget *now) {
        const auto inside = [area](QWidget *w) { return w && (w == area || area->isAncestorOf(w)); };
        if (inside(now) && !inside(old))
            RunGuarded(handler);
    });
}

// Takes the mouse press and release of a button that the question of another control answered
// already.
class TSwallowClick : public QObject
{
public:
    // The button is the parent, so a filter still waiting for its release goes away together with
    // the button.
    explicit TSwallowClick(QWidget *button) : QObject(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        // Returning true keeps the press from the button, so it never goes down and emits no
        // clicked signal of its own.
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        // One click is enough: the filter removes itself after the release. It uses deleteLater
        // because its own method is still running at this point.
        case QEvent::MouseButtonRelease:
            deleteLater();
            return true;
        // Other events, such as painting, focus and keys, pass on to the button, so only the mouse
        // click is held back.
        default:
            return false;
        }
    }
};

} // namespace

// --- the passenger ticket ---------------------------------------------------------------------------

TFormReportDetailsBase10::TFormReportDetailsBase10(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase5(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase10"));
    setWindowTitle(QStringLiteral("Билет"));
    buildCoupons();
    edRD = currencyEdit(grFare, "edRD", "RD", QStringLiteral("Скидка RD"));
    // The handler runs on entry from outside the group; moving between the edits within the group
    // does not reload the head again.
    onAreaEnter(grFareDecl, this, [this] { grFareDeclEnter(); });
}

TFormReportDetailsBase10::~TFormReportDetailsBase10()
{
    // Hides the window while this class's part of the object still exists. Once the base
    // destructors run, virtual calls no longer reach the overrides here and the members of this
    // class are gone.
    hide();
}

void TFormReportDetailsBase10::buildCoupons()
{
    TbrxDBGrid *grid = DBGrid();
    // The order of the rows is the order of the columns in the grid. From stands directly after
    // Flight, and couponColumnEntered relies on this: going forward from a typed flight number
    // enters From first.
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"StopoverCode", "Х/О", GridColumnKind::PickList, 36},
                   {FieldFlight, "Flight", GridColumnKind::Button, 60},
                   {FieldFrom, "From", GridColumnKind::Button, 50},
                   {FieldTo, "To", GridColumnKind::Button, 50},
                   {FieldCarrier, "Carrier", GridColumnKind::Button, 56},
                   {FieldClass, "Class", GridColumnKind::Button, 44},
                   {"DateOrig", "Date", GridColumnKind::Date, 76},
                   {"PTime", "Time", GridColumnKind::Time, 50},
                   {FieldFareBasis, "Fare Basis", GridColumnKind::Button, 90},
                   {FieldFare, "Fare", GridColumnKind::Currency, 70},
                   {"Status", "Status", GridColumnKind::Text, 44},
                   {"NotValidBefore", "Nvb", GridColumnKind::Date, 76},
                   {"NotValidAfter", "Nva", GridColumnKind::Date, 76},
                   {"Allow", "Allow", GridColumnKind::Text, 44}};
    for (const auto &c : columns) {
        GridColumn column = couponColumn(c.field, QString::fromUtf8(c.caption), c.kind, c.width);
        // The empty first item lets the user take the mark off again.
        if (column.fieldName == QLatin1String("StopoverCode"))
            column.editor.items = QStringList {QString(), QStringLiteral("X"), QStringLiteral("O")};
        // The column exists but stays hidden here. TFormReportDetailsBase11 finds it by its field,
        // gives it another caption and shows it, so it must not be dropped from the table as
        // unused.
        if (column.fieldName == QLatin1String(FieldFare))
            column.visible = false;
        grid->addColumn(column);
    }
    connect(grid, &DataGrid::buttonClicked, this, [this](int column, int, int) {
        RunGuarded([this, column] { couponButtonClick(column); });
    });
    // Column moves are watched for the jump from From to Class after a flight number was typed.
    connect(grid, &DataGrid::currentColumnChanged, this, [this](int column, int) { couponColumnEntered(column); });
    // The jump belongs to the coupon whose number was typed; going to another row cancels it, or
    // that other coupon would send the cursor to Class without reason.
    connect(grid, &DataGrid::currentRowChanged, this, [this](int, int) { m_jumpToClass = false; });
    connect(Dataset(), &TPDListDataset::fieldChanged, this, [this](const QString &field) {
        RunGuarded([this, field] { couponFieldChanged(field); });
    });
    // The keys are watched on the view, since eventFilter compares the watched object with the
    // view and not with the grid around it.
    grid->view()->installEventFilter(this);
}

int TFormReportDetailsBase10::CouponColumn(const char *field) const
{
    return DBGrid()->columnByField(QLatin1String(field));
}

void TFormReportDetailsBase10::LoadList()
{
    TFormReportDetailsBase5::LoadList();
    TPDListDataset *lines = Dataset();
    // the airports are typed by their code; what is typed goes to the coupon's airport
    // reference (couponEditorClosed), never into the airport read before
    if (lines->Active() && lines->FieldIndex(QLatin1String(FieldFrom)) < 0) {
        const QStringList paths {QLatin1String(FieldFrom), QLatin1String(FieldTo)};
        lines->ExtendDefaultFields(&TpdSaleDetail::staticMetaObject, paths, paths);
    }
}

void TFormReportDetailsBase10::FillCouponTypes()
{
    // The choices of a sale; the refund dialog overrides this method with its own two.
    setTypeChoices(this, {QStringLiteral("V-Void"), QStringLiteral("F-Flight"), QStringLiteral("S-Arnk")});
}

void TFormReportDetailsBase10::ApplyCurrencyFormats()
{
    TFormReportDetailsBase5::ApplyCurrencyFormats();
    edRD->SetDisplayFormat(QStringLiteral(",0.##"));
}

void TFormReportDetailsBase10::SetupCouponColumns()
{
    TbrxDBGrid *grid = DBGrid();
    // Limits typing to the length of the codes: three characters for an airport, one for a class.
    // The column is read, changed and stored back, as the grid works on its own copy.
    for (const auto &[field, length] : {std::pair {FieldFrom, 3}, std::pair {FieldTo, 3}, std::pair {FieldClass, 1}}) {
        const int c = CouponColumn(field);
        GridColumn column = grid->column(c);
        column.editor.maxLength = length;
        grid->setColumn(c, column);
    }
}

void TFormReportDetailsBase10::HookCouponColumns()
{
    // Made once per dialog, so calling this again does not hook the same grid twice. The current
    // coupon is passed as a function and not as a pointer, because it changes with the row. The
    // dialog owns the helper.
    if (!m_typing)
        m_typing = new TScsCouponTyping(DBGrid(), Dataset(), [this] { return CurrentCoupon(); },
                                        QLatin1String(FieldFrom), QLatin1String(FieldTo), this);
}

void TFormReportDetailsBase10::couponFieldChanged(const QString &field)
{
    TpdSaleDetail *coupon = CurrentCoupon();
    if (!coupon)
        return;
    // The name is compared without regard to case, so a different spelling from the dataset still
    // finds the flight field. Changes of other fields need nothing here.
    if (field.compare(QLatin1String(FieldFlight), Qt::CaseInsensitive) == 0)
        flightNumberTyped(coupon);
}

// Decides what follows a typed number by how many flights carry it. With none, the coupon stays as
// typed; with one, the cursor is prepared to skip to Class; with several, the flight chooser
// opens. For example, a number found on three flights gives Count() 3 and opens the chooser, while
// m_jumpToClass stays false.
void TFormReportDetailsBase10::flightNumberTyped(TpdSaleDetail *coupon)
{
    // the coupon took the first flight's airports and carrier with the number
    const qint64 number = qint64(coupon->NumFlight());
    // Cleared before anything else, so a jump prepared by an earlier number cannot outlive a new
    // one, even when the new number is zero or unknown.
    m_jumpToClass = false;
    // Zero means a cleared number: there is nothing to look up.
    if (number == 0)
        return;
    std::unique_ptr<TpdFlightList> flights(TpdFlightList::CreateByNum(coupon, QVariant(number)));
    // The coupon object has changed beyond the one typed field, so the whole row is refreshed to
    // show it.
    Dataset()->RowChanged(Dataset()->CurrentRow());
    // The chooser is queued, not called directly: this code runs inside the dataset's fieldChanged
    // signal, and chooseFlight posts the dataset, then closes and reopens it. Queued, it starts
    // after the signal has returned.
    if (flights->Count() > 1)
        QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { chooseFlight(); }); }, Qt::QueuedConnection);
    else if (flights->Count() == 1)
        m_jumpToClass = true;
}

void TFormReportDetailsBase10::couponColumnEntered(int column)
{
    // Only entering From uses up the jump. Entering another column in the same row leaves it
    // prepared, until From is entered, the row changes or another flight number is typed.
    if (!m_jumpToClass || column != CouponColumn(FieldFrom))
        return;
    // Cleared before the queued call, so the column moves that reopenCoupons makes cannot start a
    // second jump.
    m_jumpToClass = false;
    // one flight of the number: its airports are known, the cursor goes on to the class
    QMetaObject::invokeMethod(this, [this] { RunGuarded([this] { reopenCoupons(CouponColumn(FieldClass)); }); },
                              Qt::QueuedConnection);
}

// Rebuilds the coupon list from the dataset and puts the cursor back on the same row. A column of
// zero or more becomes the current one; a negative column keeps the present one. The order
// matters: close the editor, post, remember the position, and only then close the dataset.
void TFormReportDetailsBase10::reopenCoupons(int column)
{
    TbrxDBGrid *grid = DBGrid();
    TPDListDataset *lines = Dataset();
    // the editor the move opened holds nothing typed
    if (grid->currentEditor())
        grid->closeCurrentEditor(false);
    // An edit still open on the row is posted before Close, so that what was entered in it goes to
    // the coupon first.
    if (lines->Active() && lines->State() != TPDListDataset::dsBrowse)
        lines->Post();
    // Row and column are read before Close, since reopening starts the list afresh and the old
    // position has to be set again afterwards.
    const int row = lines->CurrentRow();
    const int at = column >= 0 ? column : grid->currentColumn();
    lines->Close();
    lines->Open();
    lines->SetCurrentRow(row);
    grid->setCurrentSourceRow(row, at);
}

// --- choosers ----------------------------------------------------------------------------------------

void TFormReportDetailsBase10::couponButtonClick(int column)
{
    // This one test covers the choosers below, which do not check the edit mode themselves. A new
    // caller of a chooser must make sure that the dialog is not in view mode.
    if (GetEditMode() == TParamsEdit::mdView)
        return;
    const QString field = DBGrid()->column(column).fieldName;
    if (field == QLatin1String(FieldFlight))
        chooseFlight();
    else if (field == QLatin1String(FieldFrom))
        chooseAirport(false);
    else if (field == QLatin1String(FieldTo))
        chooseAirport(true);
    else if (field == QLatin1String(FieldCarrier))
        chooseCarrier();
    else if (field == QLatin1String(FieldClass))
        chooseClass();
    else if (field == QLatin1String(FieldFareBasis))
        chooseFareBasis();
}

// Lets the user pick one flight and writes its number and both airports to the coupon, then goes
// on to Class. It is reached from the column's button and, queued, from flightNumberTyped. Leaving
// the list without a choice changes nothing.
void TFormReportDetailsBase10::chooseFlight()
{
    TpdSaleDetail *coupon = CurrentCoupon();
    if (!coupon)
        return;
    TNsiChoice choice;
    // The answer comes back as a list in this same order: index 0 is the number, 1 the arrival
    // airport, 2 the departure airport. Changing the order here means changing the indexes below.
    choice.KeyFields = QStringLiteral("num;airportdestid;airportorigid");
    choice.NodeNum = ScsOfficeBooks::Flight;
    choice.ListParam = QVariant::fromValue(coupon->FilterAirportToID());
    QVariant value;
    if (!SelectFromNsi(choice, value))
        return;
    const QVariantList chosen = value.toList();
    // A shorter answer cannot fill the three values, and the coupon is left untouched rather than
    // half changed.
    if (chosen.size() < 3)
        return;
    // An open edit is posted before the choice is written, so that the chosen values come last and
    // an earlier typed one does not overwrite them.
    if (Dataset()->State() != TPDListDataset::dsBrowse)
        Dataset()->Post();
    coupon->SetNumFlight2(chosen.at(0).toDouble());
    coupon->SetAirportToID(chosen.at(1).value<TObjectID>());
    coupon->SetAirportID(chosen.at(2).value<TObjectID>());
    reopenCoupons(CouponColumn(FieldClass));
}

void TFormReportDetailsBase10::chooseAirport(bool arrival)
{
    TpdSaleDetail *coupon = CurrentCoupon();
    if (!coupon)
        return;
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("id");
    choice.NodeNum = ScsOfficeBooks::Airport;
    // The departure list gets the filter made from the coupon's arrival side; the arrival list
    // opens without a parameter.
    if (!arrival)
        choice.ListParam = QVariant::fromValue(coupon->FilterAirportToID());
    QVariant value;
    if (!SelectFromNsi(choice, value))
        return;
    if (arrival)
        coupon->SetAirportToID(value.value<TObjectID>());
    else
        coupon->SetAirportID(value.value<TObjectID>());
    // The setter worked on the coupon object, past the dataset, so the grid has to be told that
    // the row changed.
    Dataset()->RowChanged(Dataset()->CurrentRow());
}

void TFormReportDetailsBase10::chooseCarrier()
{
    TpdSaleDetail *coupon = CurrentCoupon();
    QVariant value;
    if (!coupon || !SelectFromNsi(QStringLiteral("id"), value, ScsOfficeBooks::Org, QStringLiteral("Перевозчики")))
        return;
    // The chooser returns the organisation's id, while the coupon keeps a carrier code. The
    // organisation is therefore loaded and its KOD parameter stored.
    TpdOrg org(GetSession());
    org.Load(value.value<TObjectID>());
    coupon->SetCarrier(org.GetParamValue(QStringLiteral("KOD")));
    Dataset()->RowChanged(Dataset()->CurrentRow());
}

void TFormReportDetailsBase10::chooseClass()
{
    TpdSaleDetail *coupon = CurrentCoupon();
    QVariant value;
    // The key field here is the code itself, not an id, so the answer goes to the coupon without
    // loading anything.
    if (!coupon || !SelectFromNsi(QStringLiteral("codesim"), value, ScsOfficeBooks::ServiceClass))
        return;
    coupon->SetClass1(value.toString());
    Dataset()->RowChanged(Dataset()->CurrentRow());
}

void TFormReportDetailsBase10::chooseFareBasis()
{
    // Two lists follow one another, the fare basis and then the discount. They fill different id
    // fields of the coupon, and both name the same Fare Basis column. The second call does not
    // depend on the outcome of the first.
    SelectNsiIntoField(Dataset(), ScsOfficeBooks::FareBasis, QStringLiteral("FareBasistID"), false, QString(), QString(), -100,
                       QLatin1String(FieldFareBasis));
    SelectNsiIntoField(Dataset(), ScsOfficeBooks::Discount, QStringLiteral("DiscountID"), false, QString(), QString(), -100,
                       QLatin1String(FieldFareBasis));
}

// The order is needed: posting keeps what was entered in the head before it is reloaded, and
// EditHead opens it for input again.
void TFormReportDetailsBase10::grFareDeclEnter()
{
    // the sale's published fare needs no refresh of its own: the head shows what the sale holds
    PostHead();
    reloadHead();
    EditHead();
}

// --- keys of the coupon grid ------------------------------------------------------------------------------

bool TFormReportDetailsBase10::couponKey(QKeyEvent *event)
{
    TpdSaleDetail *coupon = CurrentCoupon();
    if (!coupon || event->modifiers() != Qt::NoModifier || GetEditMode() == TParamsEdit::mdView)
        return false;
    TbrxDBGrid *grid = DBGrid();
    const QString field = grid->column(grid->currentColumn()).fieldName;
    TPDListDataset *lines = Dataset();
    const int row = lines->CurrentRow();
    // Clears one value of the coupon according to the column. The columns named here must match
    // the list in eventFilter, which keeps the list's own delete key away from them. In other
    // columns the key is passed on.
    if (event->key() == Qt::Key_Delete) {
        if (field == QLatin1String(FieldFareBasis))
            coupon->SetFareBasisAll(QString(), TObjectID(), TObjectID());
        else if (field == QLatin1String(FieldFlight))
            coupon->SetNumFlight2(0);
        else if (field == QLatin1String(FieldFrom))
            coupon->SetAirportID(TObjectID());
        else if (field == QLatin1String(FieldTo))
            coupon->SetAirportToID(TObjectID());
        else if (field == QLatin1String(FieldCarrier))
            coupon->SetCarrier(QString());
        else if (field == QLatin1String(FieldClass))
            coupon->SetClass1(QString());
        else
            return false;
        lines->RowChanged(row);
        return true;
    }
    // Down on Fare Basis or Class copies the value to other coupons before the cursor moves.
    // Standing on Class with "Y", for example, the key calls PropagateClass and not
    // PropagateFareBasis.
    if (event->key() == Qt::Key_Down && (field == QLatin1String(FieldFareBasis) || field == QLatin1String(FieldClass))) {
        // A value still in an open edit is posted first, so that the coupon holds it before it is
        // passed on.
        if (lines->State() != TPDListDataset::dsBrowse)
            lines->Post();
        if (field == QLatin1String(FieldFareBasis))
            coupon->PropagateFareBasis();
        else
            coupon->PropagateClass();
        // The coupon objects were changed directly and it is not known here which ones, so each
        // row is refreshed.
        for (int i = 0; i < lines->RecordCount(); ++i)
            lines->RowChanged(i);
        // the cursor moves down as the key asks
        return false;
    }
    return false;
}

bool TFormReportDetailsBase10::eventFilter(QObject *watched, QEvent *event)
{
    // Delete clears a value of the coupon's column here, not the coupon (the list's delete key)
    if (watched == DBGrid()->view() && event->type() == QEvent::ShortcutOverride && !DBGrid()->currentEditor()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QString field = DBGrid()->column(DBGrid()->currentColumn()).fieldName;
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier &&
            QStringList {QLatin1String(FieldFareBasis), QLatin1String(FieldFlight), QLatin1String(FieldFrom), QLatin1String(FieldTo),
                         QLatin1String(FieldCarrier), QLatin1String(FieldClass)}
                .contains(field)) {
            event->accept();
            return true;
        }
    }
    if (watched == DBGrid()->view() && event->type() == QEvent::KeyPress && !DBGrid()->currentEditor()) {
        bool taken = false;
        RunGuarded([&] { taken = couponKey(static_cast<QKeyEvent *>(event)); });
        if (taken)
            return true;
    }
    return TFormReportDetailsBase5::eventFilter(watched, event);
}

// --- validation, layout, captions --------------------------------------------------------------------

bool TFormReportDetailsBase10::Validate()
{
    if (!TFormReportDetailsBase5::Validate())
        return false;
    // The base checks come first, then the dates, then the coupons; the first one that fails ends
    // the validation.
    return CheckCouponDates() && CheckCoupons(true);
}

void TFormReportDetailsBase10::LayoutRemark()
{
    TFormReportDetailsBase5::LayoutRemark();
    // Without a sale the narrow layout is used, as for a paper blank.
    const bool eticket = Sale() && Sale()->ETicket() == 1;
    // beside the blank number the remark keeps its narrow width; over the whole row it is wider
    grRem->setMinimumWidth(eticket ? 300 : 192);
    edRem->setMinimumWidth(eticket ? 290 : 184);
}

void TFormReportDetailsBase10::LayoutFare()
{
    TFormReportDetailsBase5::LayoutFare();
    // the discount stands after the fare
    auto *row = static_cast<QHBoxLayout *>(grFare->layout());
    // Taking the edit out and adding it again puts it at the end of the row, whatever order the
    // base layout has just made. Repeating the call therefore does no harm.
    row->removeWidget(edRD);
    row->addWidget(edRD);
}

void TFormReportDetailsBase10::Localize()
{
    TFormReportDetailsBase5::Localize();
    if (!IsEnglish())
        return;
    edRD->EditLabel()->setText(ResourceText("sScsTicketRD", "Discount RD"));
}

// --- the TKT sale with its joined blanks --------------------------------------------------------------------

TFormReportDetailsBase11::TFormReportDetailsBase11(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase10(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase11"));
    // The tax tabs' parent serves as the parent of the new group, so it lies in the same body that
    // BodyLayout arranges.
    QWidget *body = pcTax->parentWidget();
    grConj = ScsTicketDlg::Group(body, "grConj", QString());
    ceIsConj = ScsTicketDlg::BoundEdit<TbrxDBCheckEdit>(DatasetHead(), grConj, "ceIsConj", "IsConj", QString());
    ceIsConj->setText(QStringLiteral("Составной бланк"));
    btnAddConj = new QPushButton(QStringLiteral("Добавить"), grConj);
    btnAddConj->setObjectName(QStringLiteral("btnAddConj"));
    btnAddConj->setAutoDefault(false);
    grConj->layout()->addWidget(ceIsConj);
    grConj->layout()->addWidget(btnAddConj);
    static_cast<QHBoxLayout *>(grConj->layout())->addStretch();
    BodyLayout()->addWidget(grConj, 9, 0, 1, 4);
    connect(btnAddConj, &QPushButton::clicked, this, SlotEdge([this](bool) { btnAddConjClick(); }));
    connect(ceIsConj, &QCheckBox::clicked, this, SlotEdge([this](bool) { UpdateConjGroup(); }));
    // Runs when the focus leaves the check box itself, not the group around it; going from the box
    // to the add button counts as leaving too.
    ScsTicketDlg::OnGroupExit(ceIsConj, [this] { ceIsConjExit(); });
    // Both buttons are watched for the reason of their focus, which ceIsConjExit needs to tell a
    // mouse press from a move by keyboard.
    btnOk()->installEventFilter(this);
    btnNew->installEventFilter(this);

    // the joined blanks' coupons show their blank number and fares
    TbrxDBGrid *grid = DBGrid();
    GridColumn saleNum = couponColumn("SaleNum", QStringLiteral("Номер бланка"), GridColumnKind::Number, 90);
    saleNum.readOnly = true;
    grid->addColumn(saleNum);
    // The base constructor has already built the fare column, so it is only changed here: it
    // becomes "Fare D." and visible, while a new PSum column takes the caption "Fare".
    const int fare = CouponColumn(FieldFare);
    GridColumn fareD = grid->column(fare);
    fareD.caption = QStringLiteral("Fare D.");
    fareD.visible = true;
    grid->setColumn(fare, fareD);
    grid->addColumn(couponColumn("PSum", QStringLiteral("Fare"), GridColumnKind::Currency, 70));
}

TFormReportDetailsBase11::~TFormReportDetailsBase11()
{
    hide();
}

void TFormReportDetailsBase11::LoadDetails()
{
    TFormReportDetailsBase10::LoadDetails();
    // Must follow the base loading, because it reads the check box, which shows the sale's value
    // only once the head is loaded.
    UpdateConjGroup();
}

// Brings the group in line with the check box and the edit mode. The blank number column is shown
// only while the box is checked; the add button also needs a mode other than view. It has to be
// called after every change of either.
void TFormReportDetailsBase11::UpdateConjGroup()
{
    const bool view = GetEditMode() == TParamsEdit::mdView;
    const bool conj = ceIsConj->isChecked();
    btnAddConj->setEnabled(conj && !view);
    DBGrid()->setColumnVisible(DBGrid()->columnByField(QStringLiteral("SaleNum")), conj);
    grConj->setEnabled(!view);
}

// Creates a joined blank for the current sale and has its number filled in. The blank is saved
// before the numbering dialog opens, so every outcome other than result 1, an exception included,
// must delete it again. On success the main sale is marked modified and its coupon list reloaded,
// to take in the new blank's coupons.
void TFormReportDetailsBase11::btnAddConjClick()
{
    TpdSale *sale = Sale();
    if (!sale || !Validate())
        return;
    // a joined blank refers to its main sale by id: a new sale is stored first
    if (!sale->HasID() && !ApplyChanges())
        return;
    PostHead();
    TDMSession *session = GetSession();
    // A sale with a cashier report gets a TpdSaleSP attached to that report; otherwise a plain
    // TpdSale goes to the ordinary report. The class and the report id must come from the same
    // test.
    const bool ofKassir = !sale->ReportKassirID().isNull();
    const TObjectID reportId = ofKassir ? sale->ReportKassirID() : sale->GetReportID();
    std::unique_ptr<TpdSale> joined(ofKassir ? new TpdSaleSP(session) : new TpdSale(session));
    joined->SetMainParentID(sale->GetID());
    joined->SetReportID(reportId);
    joined->SetNum(sale->Num());
    joined->SetCurFareID(sale->CurFareID());
    joined->SetValidatorID(sale->ValidatorID());
    joined->SetValidatorName(sale->ValidatorName());
    // an addition to the main sale, of its day, organisation and airline
    std::unique_ptr<TpdScsTypeOperation> addition(TpdScsTypeOperation::CreateByCode(session, TpdScsTypeOperation::CodeSubSale));
    // When no operation with this code is found, the type is left unset instead of being given an
    // empty id.
    if (addition->HasID())
        joined->SetTypeOperationID(addition->GetID());
    joined->SetDat(sale->Dat());
    joined->SetOrgID(sale->OrgID());
    joined->SetKodAvia(sale->KodAvia());
    joined->SetBsoTypeID(sale->BsoTypeID());
    joined->Save();

    TFillNumParams params;
    params.Session = session;
    params.PDObject = joined.get();
    params.Mode = 0;
    params.KodAvia = sale->KodAvia();
    params.TreeNum = ScsOfficeBooks::Tickets;
    params.OrgID = sale->OrgID();
    params.ReportID = joined->GetReportID();
    params.RelatedSaleID = sale->GetID();
    params.Kind = 1;
    params.SaleDate = sale->Dat();
    params.ETicket = sale->ETicket();
    int result = 0;
    try {
        result = TFormFillNum::ExecuteFillNum(params);
    } catch (...) {
        // The smart pointer frees only the object in memory; the saved record has to be deleted
        // explicitly before the exception goes on.
        joined->Delete();
        throw;
    }
    if (result == 1) {
        joined->SetReportID(reportId);
        joined->Save();
        sale->SetModified(true);
        sale->ReloadDetailList();
        LoadList();
    } else {
        joined->Delete();
    }
    // Reopens the head for input, which PostHead had closed before the blank was made.
    EditHead();
    UpdateConjGroup();
}

// Asks about the joined blanks when the focus leaves the unchecked box. Moving to the cancel
// button asks nothing. A mouse press on OK or on btnNew is remembered, held back during the
// question and carried out afterwards by a queued call.
void TFormReportDetailsBase11::ceIsConjExit()
{
    TpdSale *sale = Sale();
    QWidget *towards = QApplication::focusWidget();
    if (!sale || ceIsConj->isChecked() || towards == btnCancel())
        return;
    // a press of OK or "Новый" that moved the focus here waits for the question; it is carried
    // out afterwards
    QPointer<QPushButton> pending;
    // Only a mouse press counts as a command. Reaching a button with Tab merely moves the focus,
    // so nothing is carried out after the question in that case.
    if ((towards == btnOk() || towards == btnNew) && m_focusReason == Qt::MouseFocusReason)
        pending = static_cast<QPushButton *>(towards);
    askDeleteJoined();
    if (!pending)
        return;
    // the press itself is taken here, so that the button does not answer it a second time
    delete m_swallow;
    m_swallow = new TSwallowClick(pending);
    // Queued, so the button's action starts after the focus change and the press have been dealt
    // with. The filter is removed first: if the question took the mouse release, it would
    // otherwise still be waiting and eat the next real click.
    QMetaObject::invokeMethod(this, [this, pending] {
        delete m_swallow;
        // The guarded pointer becomes null if the button was destroyed in the meantime.
        if (!pending)
            return;
        if (pending == btnOk())
            RunGuarded([this] { btnOkClick(); });
        else
            RunGuarded([this] { btnNewClick(); });
    }, Qt::QueuedConnection);
}

// On yes the joined blanks are deleted; on no the box is checked again and the sale is set back to
// joined. Either way the sale is marked modified, the coupons are reloaded and the group is
// updated, so a later Validate finds either no blanks or a checked box and does not ask again.
void TFormReportDetailsBase11::askDeleteJoined()
{
    TpdSale *sale = Sale();
    if (AskYesNo(QStringLiteral("Присоединённые бланки будут удалены.\r\nПродолжить?"), TQuestionKind::Confirmation)) {
        std::unique_ptr<TpdSaleList> joined(TpdSaleList::CreateByMainSale(GetSession(), sale));
        // Counting down keeps the remaining indexes valid even if a deleted item leaves the list.
        for (int i = joined->Count() - 1; i >= 0; --i)
            static_cast<TpdSale *>(joined->Item(i))->Delete();
    } else {
        ceIsConj->setChecked(true);
        PostHead();
        sale->SetIsConj(1);
        EditHead();
    }
    sale->SetModified(true);
    sale->ReloadDetailList();
    LoadList();
    UpdateConjGroup();
}

bool TFormReportDetailsBase11::Validate()
{
    // the box left unchecked while joined blanks remain (OK by key, the focus still on the box):
    // the same question before the sale is saved
    TpdSale *sale = Sale();
    // A sale without an id cannot have joined blanks yet, since btnAddConjClick stores the main
    // sale before it makes one. After the question, whichever way it was answered, the usual
    // validation goes on.
    if (sale && sale->HasID() && !ceIsConj->isChecked()) {
        std::unique_ptr<TpdSaleList> joined(TpdSaleList::CreateByMainSale(GetSession(), sale));
        if (joined->Count() > 0)
            askDeleteJoined();
    }
    return TFormReportDetailsBase10::Validate();
}

bool TFormReportDetailsBase11::eventFilter(QObject *watched, QEvent *event)
{
    // The reason is only recorded; the event goes on to the base class and the button gets its
    // focus as usual.
    if (event->type() == QEvent::FocusIn && (watched == btnOk() || watched == btnNew))
        m_focusReason = static_cast<QFocusEvent *>(event)->reason();
    return TFormReportDetailsBase10::eventFilter(watched, event);
}

void TFormReportDetailsBase11::LayoutFare()
{
    TFormReportDetailsBase10::LayoutFare();
    TpdSale *sale = Sale();
    grFare->setMinimumWidth(sale && sale->HasExchangePayment() ? 255 : 190);
}

void TFormReportDetailsBase11::Localize()
{
    TFormReportDetailsBase10::Localize();
    if (!IsEnglish())
        return;
    ceIsConj->setText(ResourceText("sScsTicketIsConj", "Conjunction"));
    btnAddConj->setText(ResourceText("sScsTicketAddConj", "Add"));
}

// --- the TKT refund --------------------------------------------------------------------------------------

TFormReportDetailsBase12::TFormReportDetailsBase12(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase10(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase12"));
    btnSale = new QPushButton(QStringLiteral("Продажа"), ButtonPanel());
    btnSale->setObjectName(QStringLiteral("btnSale"));
    btnSale->setAutoDefault(false);
    // Position 0 puts the button before the others already in the panel.
    static_cast<QHBoxLayout *>(ButtonPanel()->layout())->insertWidget(0, btnSale);
    connect(btnSale, &QPushButton::clicked, this, SlotEdge([this](bool) { ShowSoldTicket(); }));
}

TFormReportDetailsBase12::~TFormReportDetailsBase12()
{
    hide();
}

void TFormReportDetailsBase12::FillCouponTypes()
{
    setTypeChoices(this, {QStringLiteral("N-No"), QStringLiteral("R-Refund")});
}

int TFormReportDetailsBase12::DefaultCouponType() const
{
    // A coupon of a refund starts as not refunded; the user marks the ones to be given back.
    return ctNo;
}

void TFormReportDetailsBase12::Localize()
{
    TFormReportDetailsBase10::Localize();
    if (!IsEnglish())
        return;
    btnSale->setText(ResourceText("sScsTicketSoldTicket", "Sale"));
}

// --- the joined blank ------------------------------------------------------------------------------------

TFormReportDetailsBase14::TFormReportDetailsBase14(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase10(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase14"));
    QWidget *body = pcTax->parentWidget();
    grMainParent = ScsTicketDlg::Group(body, "grMainParent", QString());
    grMainParent->setToolTip(QStringLiteral("Билет привязки"));
    // One helper makes the four fields alike: bound to the head and read-only, as they show data
    // of the main ticket that is not edited from the joined blank.
    const auto edit = [this](const char *name, const char *field, const char *caption) {
        auto *e = ScsTicketDlg::BoundEdit<TbrxDBEditLabeled>(DatasetHead(), grMainParent, name, field, QString::fromUtf8(caption));
        e->SetReadOnly(true);
        grMainParent->layout()->addWidget(e);
        return e;
    };
    edMainParentCpn = edit("edMainParentCpn", "MainParentCpn", "Куп");
    edMainParentKodAvia = edit("edMainParentKodAvia", "MainParentKodAvia", "Код а/к");
    edMainParentNum = edit("edMainParentNum", "MainParentNum", "Номер");
    edMainParentCh = edit("edMainParentCh", "MainParentCh", "К/р");
    BodyLayout()->addWidget(grMainParent, 9, 0, 1, 4);
}

TFormReportDetailsBase14::~TFormReportDetailsBase14()
{
    hide();
}

void TFormReportDetailsBase14::LoadDetails()
{
    // a joined blank is made from its main sale's dialog only
    if (GetEditMode() == TParamsEdit::mdInsert)
        throw EFWError(QStringLiteral("Добавление с помощью данной формы не проводится."));
    TFormReportDetailsBase10::LoadDetails();
    edFioPass->SetReadOnly(true);
    hideMoney();
}

void TFormReportDetailsBase14::FormShow()
{
    TFormReportDetailsBase10::FormShow();
    // Hidden again after the base class has shown the form, so that parts it may have made visible
    // do not stay on screen.
    hideMoney();
}

// Takes the money parts and the two tax tabs off the joined blank, and so is called after both
// loading and showing. A money control added to a base dialog has to be added to this list as
// well, or it will appear here.
void TFormReportDetailsBase14::hideMoney()
{
    for (QWidget *part : std::initializer_list<QWidget *> {grFareDecl, grFare, grOplata, grTotal, grCom, grFee, grOther, edTax4,
                                                          edSumToPay, btnPrintChk, btnChkCopy, btOpl, btnFcOptimize, cbPD})
        part->hide();
    pcTax->setTabVisible(pcTax->indexOf(tsTax), false);
    pcTax->setTabVisible(pcTax->indexOf(tsTaxDetail), false);
}

// --- registration ----------------------------------------------------------------------------------------

namespace {

const struct
{
    const QMetaObject *cls;
    const char *description;
} TicketForms[] = {{&TFormReportDetailsBase10::staticMetaObject, "Билет"},
                   {&TFormReportDetailsBase11::staticMetaObject, "Продажа ТКТ"},
                   {&TFormReportDetailsBase12::staticMetaObject, "Возврат ТКТ"},
                   {&TFormReportDetailsBase14::staticMetaObject, "Составной бланк"}};

} // namespace

void RegisterReportDetailsTicketForms()
{
    for (const auto &form : TicketForms)
        if (!FindFlowDlgForm(QLatin1String(form.cls->className()), true))
            RegisterFlowDlgForm(form.cls, QString::fromUtf8(form.description));
}

void UnregisterReportDetailsTicketForms()
{
    for (const auto &form : TicketForms)
        UnregisterFlowDlgForm(form.cls);
}
