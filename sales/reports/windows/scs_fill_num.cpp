// The blank-number entry dialog.
#include "scs_fill_num.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_service.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline.h>

#include <blanks/bso_type.h>
#include <finance/model/fin_pd_services.h>
#include <flow/flow_cancel.h>
#include <flow/flow_operations.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_org.h>

#include <forms/base/localization_res.h>
#include <forms/base/slot_edge.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>
#include <core/sql/sql_object.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// The book numbers the dialog chooses from.
constexpr int BookOrg = 6001;
// Used twice: as the tree the blank type edit selects from and as the list its button opens in
// edpBsoTypeButtonClick.
constexpr int BookBsoType = 6025;
// The operation index of "Refund-возврат".
constexpr int RefundIndex = 2;

// A caption by its resource name for the English interface, else the Russian text.
QString captionText(const char *name, const char *english, const QString &russian)
{
    // 1033 is the Windows locale id of US English. Under another locale the Russian text comes
    // back untouched and the resource table is not asked.
    if (CurrentLocale() != 1033)
        return russian;
    // The fallback goes in steps: the loaded resource table first, then the built-in English text.
    // The test is for a null string, so a translation that is empty but not null is shown as it
    // is.
    if (Localizer().Active) {
        const QString text = Localizer().Translation(QLatin1String(name));
        if (!text.isNull())
            return text;
    }
    return QString::fromUtf8(english);
}

// Makes an edit bound to one field of the head dataset, with its caption above it. The parent owns
// the edit, but the edit is not put into a layout here: the caller has to add it.
template <typename Edit>
Edit *boundEdit(TPDListDataset *head, QWidget *parent, const char *name, const char *field, const QString &caption)
{
    auto *edit = new Edit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->SetDataSource(head);
    edit->SetDataField(QLatin1String(field));
    edit->EditLabel()->setText(caption);
    edit->SetLabelPosition(TEditLabelLink::lpAbove);
    return edit;
}

// The layout is installed on the box itself, so callers reach it through box->layout() and must
// not give the box a second one.
QGroupBox *group(QWidget *parent, const char *name, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    new QHBoxLayout(box);
    return box;
}

// The handler runs after the edit's own exit step (which writes the value); a failure is shown.
void onExit(QWidget *edit, std::function<void()> handler)
{
    // Assigning OnExit replaces the handler held there, which is why the lambda runs ExitStep
    // itself. The order matters: edNumExit, for example, computes the check digit from the sale's
    // number, which must already hold the text just typed.
    TbrxDBSupport *support = TbrxDBSupport::Of(edit);
    support->OnExit = [support, handler](QWidget *) {
        support->ExitStep();
        RunGuarded(handler);
    };
}

// Runs the handler when the focus leaves the box for a control outside it.
void onGroupExit(QWidget *box, std::function<void()> handler)
{
    // The signal covers the whole application, so both ends of the move are tested: going from
    // edNum to edCh stays inside grNum and does nothing, going from edCh to a button runs the
    // handler. A null new widget, as when the window loses the focus, counts as leaving. With the
    // box as context the connection ends when the box is destroyed.
    QObject::connect(qApp, &QApplication::focusChanged, box, [box, handler](QWidget *old, QWidget *now) {
        if (old && (old == box || box->isAncestorOf(old)) && (!now || (now != box && !box->isAncestorOf(now))))
            RunGuarded(handler);
    });
}

// A key other than Backspace typed at the last position moves the focus to the next control.
void moveOnAtLastPosition(QLineEdit *edit, int positions)
{
    // textEdited comes from the user's editing and not from setText, so values shown by the
    // program do not move the focus. With 10 positions, the tenth digit leaves the cursor at 10
    // and a Tab is sent; Backspace from there leaves it at 9 and nothing happens.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, positions] {
        if (edit->hasFocus() && edit->cursorPosition() >= positions)
            {
            // The event may live on the stack because sendEvent delivers it before returning;
            // postEvent would need one on the heap.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(edit, &tab);
        }
    });
}

// Coupons are numbered from 1 and each is stored at once under the sale's ID. A negative type
// leaves the type that AddNew gave; a count of 0 adds nothing.
void saveNewCoupons(TpdSale *sale, int count, int type)
{
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (int i = 1; i <= count; ++i) {
        auto *coupon = static_cast<TpdSaleDetail *>(coupons->AddNew());
        coupon->SetNumCoup(i);
        if (type >= 0)
            coupon->SetTypeCoup(type);
        coupon->SetScsSaleID(sale->GetID());
        coupon->Save();
    }
}

// A sale without a blank type has no known coupon count, so 0 is returned and saveNewCoupons adds
// none.
int couponCount(TpdSale *sale)
{
    return sale->BsoType() ? sale->BsoType()->CountCoupon() : 0;
}

// The cashier of the sale's report when that report is a cashier report.
void takeReportCashier(TpdSale *sale)
{
    // The report's class is not tested by a cast but by whether it declares a MolID property.
    // Without a report, without that property or with a null value, the sale keeps the cashier it
    // has.
    TPDObject *report = sale->GetReport();
    if (report && report->metaObject()->indexOfProperty("MolID") >= 0) {
        const TObjectID mol = report->property("MolID").value<TObjectID>();
        if (!mol.isNull())
            sale->SetMolID(mol);
    }
}

// The same property test as in takeReportCashier, but it changes nothing; it serves the choice of
// the ticket status in prepareFromRefunded.
bool inCashierReport(TpdSale *sale)
{
    TPDObject *report = sale->GetReport();
    return report && report->metaObject()->indexOfProperty("MolID") >= 0
           && !report->property("MolID").value<TObjectID>().isNull();
}

// Turns the sale into the refund of the ticket found: the ticket's data is copied over, then what
// belongs to the refund itself is put back or emptied, the payments are cleaned and the coupons
// are built anew. It must run inside the savepoint of PrepareScsRefund, since payments and coupons
// are stored one by one and a later failure has to undo the earlier ones.
void prepareFromRefunded(TpdSale *sale, TpdSale *refunded, TObjectID reportId, TDateTime date)
{
    // The refund's check digit and blank type are put on the refunded object in memory before the
    // copy, so the copy starts from them and not from the ticket's own. Save is not called here on
    // the refunded object.
    refunded->SetCh(sale->Ch());
    refunded->SetBsoTypeID(sale->BsoTypeID());
    // Remembered before the copy and set again after it; otherwise the sale could end up with the
    // operation of the ticket instead of the refund.
    const TObjectID refundType = sale->TypeOperationID();
    sale->CopyAsNextBlank(refunded);
    // The refund takes its own date and report, and the links to the registry, the check registry
    // and the condition are emptied, so it does not stay tied to those of the refunded ticket.
    sale->SetDat(date);
    sale->SetReportID(reportId);
    sale->SetReestrEID(TObjectID());
    sale->SetScsReestrProverkaID(TObjectID());
    sale->SetConditionID(TObjectID());
    takeReportCashier(sale);
    // Set after the copy, so that the refund carries the number of the ticket being refunded
    // whatever number the copy gave.
    sale->SetNum(refunded->Num());
    sale->SetProreitInfo(refunded->ProreitInfo());
    sale->SetInfo1(refunded->Info1());
    sale->SetInfo2(refunded->Info2());
    sale->SetInfo3(refunded->Info3());
    sale->SetTypeOperationID(refundType);
    // Only a status index above 4 on the refunded ticket is replaced: with 6 the refund gets 4 if
    // the ticket has a cashier report ID or lies in a report with a cashier, otherwise 3. With 4
    // or less the refund's status is left as it stands after the copy.
    if (refunded->TicketStatus()->ValueIndex() > 4)
        sale->TicketStatus()->SetValueIndex(!refunded->ReportKassirID().isNull() || inCashierReport(refunded) ? 4 : 3);
    // Three cases: an IN payment loses its additional information, number, date and cheque number;
    // another type with a non-zero TypeKassaCheck loses the information and cheque number but
    // keeps the additional number and date; the rest, including a payment without a type, keep all
    // four. The credit cheque link is dropped in each case.
    TpdPayList *pays = sale->GetPayList();
    for (int i = 0; i < pays->Count(); ++i) {
        TpdPay *pay = pays->GetItem(i);
        TpdTypePay *type = pay->ScsTypePay();
        if (type && type->ShortName() == QLatin1String("IN")) {
            pay->SetAddInf(QString());
            pay->SetAddNum(QString());
            pay->SetAddDat(TDateTime());
            pay->SetNumCheck(0);
        } else if (type && type->TypeKassaCheck() != 0) {
            pay->SetAddInf(QString());
            pay->SetNumCheck(0);
        }
        pay->SetScsCreditCheckID(TObjectID());
        pay->Save();
    }
    // the coupons anew from the refunded ticket's: flown ones refunded, unused ones void
    // (the copied coupons are new rows not stored yet: dropped, never deleted)
    TpdSaleDetailList *coupons = sale->GetDetailList();
    coupons->Clear();
    TpdSaleDetailList *from = refunded->GetDetailList();
    for (int i = 0; i < from->Count(); ++i) {
        auto *old = static_cast<TpdSaleDetail *>(from->Item(i));
        // A negative result means that this coupon type has no refund counterpart. The exception
        // leaves the savepoint, so the payments and coupons stored before it are undone along with
        // the rest.
        const int type = TpdSaleDetail::RefundTypeOf(old->TypeCoup());
        if (type < 0)
            throw EFWError(QStringLiteral("Нет соответствующего типа купонов в возвратных билетах."));
        auto *coupon = static_cast<TpdSaleDetail *>(coupons->AddNew());
        coupon->SetTypeCoup(type);
        coupon->SetNumFlight(old->NumFlight());
        coupon->SetNumFlight2(old->NumFlight());
        coupon->SetAirportID(old->AirportID());
        coupon->SetAirportToID(old->AirportToID());
        // The number is taken from the old coupon and not counted anew, so a refund coupon can be
        // matched to the coupon it refunds.
        coupon->SetNumCoup(old->NumCoup());
        coupon->SetFareBasistID(old->FareBasistID());
        coupon->SetFareBasisCode(old->FareBasisCode());
        coupon->SetStopoverCode(old->StopoverCode());
        coupon->SetClass1(old->Class1());
        coupon->SetDateOrig(old->DateOrig());
        coupon->SetCarrier(old->Carrier());
        coupon->SetTimeOrig(old->TimeOrig());
        coupon->SetStatus(old->Status());
        coupon->SetNotValidBefore(old->NotValidBefore());
        coupon->SetNotValidAfter(old->NotValidAfter());
        coupon->SetAllow(old->Allow());
        // The new coupon has to point at the refund, not at the ticket it was copied from.
        coupon->SetScsSaleID(sale->GetID());
        coupon->Save();
    }
    // The sale is stored last, after its payments and coupons went through without an exception.
    sale->Save();
}

// The refunded ticket: the other sale of the blank number and airline code, of the sale's own
// class; none when there is none.
std::unique_ptr<TpdSale> findRefunded(TpdSale *sale)
{
    // The search goes by the sale's current airline code and number, so both must be set before
    // the call.
    TDMSession *session = sale->GetSession();
    std::unique_ptr<TpdSaleList> found(TpdSaleList::CreateByKodAviaNum(session, sale->KodAvia(), sale->Num()));
    for (int i = 0; i < found->Count(); ++i) {
        // The sale has normally been stored under the same number by now and is then in the list
        // too; without the ID test it could be taken for its own refunded ticket. The first other
        // entry wins.
        const TObjectID id = found->Item(i)->GetID();
        if (id == sale->GetID())
            continue;
        // The list entry gives only the ID. A full object of the sale's run-time class is created
        // and loaded, so the fields of a derived sale class are there for the copy; the caller
        // owns it.
        std::unique_ptr<TpdSale> refunded(qobject_cast<TpdSale *>(TPDObject::Create(sale->metaObject(), session)));
        refunded->Load(id);
        return refunded;
    }
    return nullptr;
}

// Used when no other sale has this number: there is nothing to copy, so the passenger, the file,
// the sums and the remark are emptied for the user to fill in. The coupons come from the blank
// type's count, each with type 5; a blank for 4 coupons gives numbers 1 to 4.
void prepareWithoutRefunded(TpdSale *sale, TObjectID reportId, TDateTime date)
{
    sale->SetReportID(reportId);
    takeReportCashier(sale);
    sale->SetDat(date);
    sale->SetFioPass(QString());
    sale->SetFileSabre(QString());
    sale->SetPsumFare(0);
    sale->SetPsumFareDecl(0);
    sale->SetPsumTotal(0);
    sale->SetPsumTotalReadOnly(0);
    sale->SetRem(QString());
    sale->SetTax4(0);
    saveNewCoupons(sale, couponCount(sale), 5);
    sale->Save();
}

} // namespace

// --- parameters ------------------------------------------------------------------------------------

QVariantList TFillNumParams::OpeningValues() const
{
    // The position of each value is the contract with SetOpeningValues, which reads them back by
    // index. A new value needs a place in both methods and a new count in the size test.
    return {KodAvia,
            TreeNum,
            QVariant::fromValue(OrgID),
            QVariant::fromValue(ReportID),
            QVariant::fromValue(RelatedSaleID),
            Kind,
            IsKassir,
            QVariant::fromValue(SaleDate),
            ETicket};
}

// Session, PDObject, Mode and PassFlag are not in the list: they travel in TParamsEdit itself, and
// LoadDetails takes them from there.
void TFillNumParams::SetOpeningValues(const QVariantList &values)
{
    // A list of another length, such as the empty one of a dialog opened without these values, is
    // ignored as a whole, so the fields keep their defaults rather than being half filled.
    if (values.size() != 9)
        return;
    KodAvia = values.at(0).toString();
    TreeNum = values.at(1).toInt();
    OrgID = values.at(2).value<TObjectID>();
    ReportID = values.at(3).value<TObjectID>();
    RelatedSaleID = values.at(4).value<TObjectID>();
    Kind = values.at(5).toInt();
    IsKassir = values.at(6).toInt();
    SaleDate = values.at(7).value<TDateTime>();
    ETicket = values.at(8).toInt();
}

// --- refund preparation ----------------------------------------------------------------------------

void PrepareScsRefund(TpdSale *sale, TObjectID reportId, TDateTime date)
{
    // Both kinds of refund run in one savepoint, and whether a refunded ticket exists decides
    // between them. On failure the stored rows and the object in memory are both brought back, and
    // the caller still gets the exception.
    TDMSession *session = sale->GetSession();
    // Kept before the preparation starts, because the copy works on the sale itself and the reload
    // after a failure needs the ID the sale had at the start.
    const TObjectID saleId = sale->GetID();
    try {
        ScsInSavepoint(session, QStringLiteral("SCS_FILL_NUM_REFUND"), [&] {
            if (std::unique_ptr<TpdSale> refunded = findRefunded(sale))
                prepareFromRefunded(sale, refunded.get(), reportId, date);
            else
                prepareWithoutRefunded(sale, reportId, date);
            return true;
        });
    } catch (...) {
        // the rows are back as they were: so is the sale
        sale->FreeDetailList();
        // The detail lists are emptied as well, because they may hold coupons or payments whose
        // rows no longer exist after the rollback.
        sale->FreeTaxList();
        sale->GetPayList()->Clear();
        sale->GetTaxDetailList()->Clear();
        // A sale that had no ID has no stored row to read back.
        if (!saleId.isNull())
            sale->Load(saleId);
        // Rethrown unchanged, so the caller stops and the user sees the first cause.
        throw;
    }
    // the session's cached copies of sales were read before these rows changed: a later load
    // reads the stored rows
    session->ClearCaches();
}

// --- dialog ----------------------------------------------------------------------------------------

TFormFillNum::TFormFillNum(QWidget *owner, const QString &keySuffix)
    : TdlgBaseDetailsDB(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormFillNum"));
    setWindowTitle(QStringLiteral("Ввод номера бланка"));
    buildControls();
}

TFormFillNum::~TFormFillNum()
{
    // the focus leaves the edits while the dialog's parts are still there
    hide();
}

// Builds the controls and binds the edits to the head dataset; their values come later, in
// LoadDetails. The focus handlers are attached at the end, when the edits and groups they refer to
// exist.
void TFormFillNum::buildControls()
{
    QWidget *area = ClientArea();
    TPDListDataset *ds = DatasetHead();
    auto *layout = new QVBoxLayout(area);
    layout->setContentsMargins(6, 6, 6, 6);

    gbTypeOperation = group(area, "gbTypeOperation", QStringLiteral("Тип операции"));
    cbTypeOperation = new QComboBox(gbTypeOperation);
    cbTypeOperation->setObjectName(QStringLiteral("cbTypeOperation"));
    // The order is fixed: the index of an entry is the operation code, from 0 for the empty entry
    // to 3 for the cancellation. LoadDetails, cbTypeOperationChange and RefundIndex rely on it.
    cbTypeOperation->addItems({QString(), QStringLiteral("Sale-продажа"), QStringLiteral("Refund-возврат"),
                               QStringLiteral("Cancel-аннулирование")});
    gbTypeOperation->layout()->addWidget(cbTypeOperation);
    // activated is sent only for a choice by the user, so setting the index in LoadDetails does
    // not write an operation into the sale.
    connect(cbTypeOperation, &QComboBox::activated, this, SlotEdge([this](int index) { cbTypeOperationChange(index); }));

    gbOper = new QGroupBox(QStringLiteral("Операция                   Билет"), area);
    gbOper->setObjectName(QStringLiteral("gbOper"));
    auto *operRow = new QHBoxLayout(gbOper);
    edDate = boundEdit<TbrxDBDateEditLabeled>(ds, gbOper, "edDate", "Dat", QStringLiteral("Дата"));
    gbSabre = group(gbOper, "gbSabre", QString());
    edSabreNum = boundEdit<TbrxDBMaskEditLabeled>(ds, gbSabre, "edSabreNum", "SabreNum", QStringLiteral("Номер"));
    edSabreNum->SetEditMask(QStringLiteral("9999999999;0;_"));
    edSabreCh = boundEdit<TbrxDBMaskEditLabeled>(ds, gbSabre, "edSabreCh", "SabreCh", QStringLiteral("К/р"));
    edSabreCh->SetEditMask(QStringLiteral("9;0;_"));
    edCpn = boundEdit<TbrxDBEditLabeled>(ds, gbSabre, "edCpn", "Cpn", QStringLiteral("Куп"));
    edCpn->setMaxLength(1);
    edCpn->hide();
    edKodAvia = boundEdit<TbrxDBButtonEditLabeled>(ds, gbSabre, "edKodAvia", "KodAvia", QStringLiteral("Код а/к"));
    edKodAvia->lineEdit()->setMaxLength(3);
    // Zero to three Latin letters or digits are accepted, so the code may be cleared while it is
    // being typed over.
    edKodAvia->lineEdit()->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Za-z]{0,3}")), edKodAvia->lineEdit()));
    edKodAvia->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edKodAviaButtonClick(); }); };
    for (QWidget *w : std::initializer_list<QWidget *> {edSabreNum, edSabreCh, edCpn, edKodAvia})
        gbSabre->layout()->addWidget(w);
    operRow->addWidget(edDate);
    operRow->addWidget(gbSabre);

    auto *flags = new QHBoxLayout;
    cbAlien = new TbrxDBCheckEdit(area);
    cbAlien->setObjectName(QStringLiteral("cbAlien"));
    cbAlien->SetDataSource(ds);
    cbAlien->SetDataField(QStringLiteral("Alien"));
    cbAlien->setText(QStringLiteral("Нейтральный бланк"));
    connect(cbAlien, &QCheckBox::clicked, this, SlotEdge([this](bool) { cbAlienClick(); }));
    cbEticket = new QCheckBox(QStringLiteral("Электронный билет"), area);
    cbEticket->setObjectName(QStringLiteral("cbEticket"));
    // clicked, unlike toggled, is not sent by setChecked, so LoadDetails can set the box without
    // starting a new detection of the blank type.
    connect(cbEticket, &QCheckBox::clicked, this, SlotEdge([this](bool) { cbEticketClick(); }));
    flags->addWidget(cbAlien);
    flags->addWidget(cbEticket);

    auto *lower = new QHBoxLayout;
    grNum = group(area, "grNum", QStringLiteral("Бланк"));
    edNum = boundEdit<TbrxDBMaskEditLabeled>(ds, grNum, "edNum", "Num", QStringLiteral("Номер"));
    edNum->SetEditMask(QStringLiteral("9999999999;0;_"));
    edCh = boundEdit<TbrxDBMaskEditLabeled>(ds, grNum, "edCh", "Ch", QStringLiteral("К/р"));
    edCh->SetEditMask(QStringLiteral("9;0;_"));
    grNum->layout()->addWidget(edNum);
    grNum->layout()->addWidget(edCh);
    grBsoType = group(area, "grBsoType", QStringLiteral("Тип Бланка"));
    edpBsoType = boundEdit<TbrxDBButtonEditLabeled>(ds, grBsoType, "edpBsoType", "BsoType.CodeSim", QString());
    // The edit shows the code of the linked blank type, while a selection works on the sale's
    // BsoTypeID, named just below.
    edpBsoType->EditLabel()->hide();
    edpBsoType->lineEdit()->setAlignment(Qt::AlignCenter);
    edpBsoType->SetSelectFieldID(QStringLiteral("BsoTypeID"));
    edpBsoType->SelectTreeNum = BookBsoType;
    edpBsoType->OnButtonClick = [this](TbrxDBButtonEdit *) { RunGuarded([this] { edpBsoTypeButtonClick(); }); };
    grBsoType->layout()->addWidget(edpBsoType);
    lower->addWidget(grNum);
    lower->addWidget(grBsoType);

    layout->addWidget(gbTypeOperation);
    layout->addWidget(gbOper);
    layout->addLayout(flags);
    layout->addLayout(lower);
    layout->addStretch();

    // The positions repeat the lengths of the edits: one character, one digit, a code of three and
    // a number of ten. Changing a mask or a maximum length means changing the position here too.
    moveOnAtLastPosition(edCpn, 1);
    moveOnAtLastPosition(edCh, 1);
    moveOnAtLastPosition(edKodAvia->lineEdit(), 3);
    moveOnAtLastPosition(edNum, 10);
    onExit(edNum, [this] { edNumExit(); });
    onExit(edSabreCh, [this] { edSabreChExit(); });
    // The group checks run when the focus leaves the whole group, not on the way from the number
    // to the check digit, when the pair may still be incomplete.
    onGroupExit(grNum, [this] { CheckBlank(true); });
    onGroupExit(gbSabre, [this] { gbSabreExit(); });
}

// Null when there is no working copy or it is not a sale; the handlers test for this before they
// use it.
TpdSale *TFormFillNum::Sale() const
{
    return qobject_cast<TpdSale *>(WorkingCopy());
}

QLineEdit *TFormFillNum::KodAviaEdit() const
{
    return edKodAvia->lineEdit();
}

QLineEdit *TFormFillNum::NumEdit() const
{
    return edNum;
}

QLineEdit *TFormFillNum::ChEdit() const
{
    return edCh;
}

int TFormFillNum::ExecuteFillNum(TFillNumParams &params)
{
    // The same code that FormCloseQuery gives for a cancelled dialog, so a caller need not tell
    // the two apart.
    if (!params.PDObject)
        return 2;
    // The opening values go in as one list and PassFlag as the Tag; LoadDetails unpacks both. On
    // the way back only CancelAsNine is copied into the caller's parameters, where runSaleDialog
    // may have set it.
    TParamsEdit edit(params.PDObject, params.Mode, params.Session, params.OpeningValues());
    edit.Tag = params.PassFlag;
    edit.TreeNode = nullptr;
    const int result = TFormBaseDB::ExecuteParams(&TFormFillNum::staticMetaObject, &edit);
    params.CancelAsNine = edit.CancelAsNine;
    return result;
}

void TFormFillNum::refreshHead()
{
    TPDListDataset *ds = DatasetHead();
    if (!ds->Active())
        return;
    // A sale that has no ID yet is posted before the refresh, so that its pending edits are not
    // left hanging in the dataset.
    if (ds->State() != TPDListDataset::dsBrowse && Sale() && !Sale()->HasID())
        ds->Post();
    ds->Refresh();
    // The refresh leaves the editing state, so the dataset is put back into it, except in view
    // mode.
    if (GetEditMode() != TParamsEdit::mdView)
        ds->Edit();
}

void TFormFillNum::LoadDetails()
{
    // Reset first, so nothing of an earlier opening remains if there are no edit parameters or the
    // list has the wrong length.
    m_fill = TFillNumParams();
    if (TParamsEdit *edit = EditParams()) {
        m_fill.Session = edit->Session;
        m_fill.PDObject = edit->PDObject;
        m_fill.Mode = edit->Mode;
        m_fill.PassFlag = edit->Tag;
    }
    m_fill.SetOpeningValues(GetExtraValue().toList());
    TpdSale *sale = Sale();
    const int kind = m_fill.Kind;
    // With these kinds the operation is not chosen by the user; with kind 0 the group stays
    // visible, and ApplyChanges insists on a choice.
    if (kind == 1 || kind == 2 || kind == 3)
        gbTypeOperation->hide();
    // Tested before the sale is touched: a copy of a refund is refused with the working copy still
    // as it was given.
    if ((kind == 2 || kind == 3) && sale && sale->OperationCode() == 2)
        throw EFWError(QStringLiteral("Возврат нельзя копировать"));
    edDate->SetReadOnly(m_fill.IsKassir == 1);
    if (sale) {
        sale->SetDat(m_fill.SaleDate);
        sale->SetKodAvia(m_fill.KodAvia);
        // The next blank is proposed: a sale with number 1234567 opens with 1234568. This must
        // come before the check digit is computed, which is taken from the number now in the sale.
        sale->SetNum(sale->Num() + 1);
        // the check digit of the new number: the copied one belongs to the number before
        sale->SetCh(sale->CalcCheckDigit());
        // The ticket number, its check digit and its file belong to the sale copied from, so they
        // start empty.
        sale->SetSabreNum(QString());
        sale->SetFileSabre(QString());
        sale->SetSabreCh(0);
        sale->SetOrgID(m_fill.OrgID);
        sale->SetReportID(m_fill.ReportID);
        sale->SetETicket(m_fill.ETicket);
    }
    cbEticket->setChecked(m_fill.ETicket == 1);
    grNum->setVisible(m_fill.ETicket != 1);
    TdlgBaseDetailsDB::LoadDetails();
    // the head shows the values just given (a refresh would read the stored row back)
    if (DatasetHead()->Active() && GetEditMode() != TParamsEdit::mdView)
        DatasetHead()->Edit();
    // Marks that CheckBlank has not run yet. It later sets -10000 for a missing number or 0 for a
    // number that passed.
    m_blankCheck = -20000;
    // Kinds 2 and 3 may not change the blank type; ApplyChanges compares the sale with this value.
    m_bsoTypeAtOpening = sale ? sale->BsoTypeID() : TObjectID();
    // The clamp keeps the index within the four entries of the list; a dialog without a sale shows
    // the empty one.
    cbTypeOperation->setCurrentIndex(sale ? std::clamp(sale->OperationCode(), 0, 3) : 0);
    // Click focus takes both check digits out of the Tab order: they are computed, but can still
    // be corrected by a click.
    edSabreCh->setFocusPolicy(Qt::ClickFocus);
    edCh->setFocusPolicy(Qt::ClickFocus);
    cbAlien->setEnabled(IsAdministrator());
    setBsoTypeLocked(true);
    Localize();
}

void TFormFillNum::FormShow()
{
    TdlgBaseDetailsDB::FormShow();
    // For a copy made in cashier operation the blank is checked at once, as the number is already
    // proposed. An error is shown by RunGuarded and the dialog stays open, with the focus ready
    // for the ticket number.
    if ((m_fill.Kind == 2 || m_fill.Kind == 3) && GetScsIsKassirOperation(GetSession())) {
        RunGuarded([this] { CheckBlank(false); });
        edSabreNum->setFocus();
    }
}

bool TFormFillNum::IsModified()
{
    // the dialog exists to take a number: OK always goes on
    return GetEditMode() != TParamsEdit::mdView;
}

bool TFormFillNum::FormCloseQuery(int &result)
{
    // A result other than 1 becomes 2 and closes without a question, so unsaved entries are
    // dropped. Only 1 goes on to the base class.
    if (result != 1) {
        result = 2;
        return true;
    }
    return TdlgBaseDetailsDB::FormCloseQuery(result);
}

void TFormFillNum::setBsoTypeLocked(bool locked)
{
    // The edit is read-only in both states, since a type is chosen only through the button.
    // Locking hides the buttons and takes the edit out of the focus order.
    edpBsoType->SetReadOnly(true);
    edpBsoType->setFocusPolicy(locked ? Qt::NoFocus : Qt::StrongFocus);
    for (int i = 0; i < edpBsoType->buttonCount(); ++i)
        edpBsoType->button(i)->setVisible(!locked);
}

// Checks the control digit, fills the sale from its report and records in m_blankCheck whether
// there is a number. With fromGroup it acts for the user leaving the group: pending edits are
// written first, the focus goes back on an error and the blank type lock is set. ApplyChanges and
// FormShow pass false and get the check alone.
void TFormFillNum::CheckBlank(bool fromGroup)
{
    // The user who goes to Cancel must be able to leave with a wrong number, without an error in
    // the way.
    if (QApplication::focusWidget() == btnCancel())
        return;
    TpdSale *sale = Sale();
    if (!sale)
        return;
    if (fromGroup)
        commitPendingEdits();
    // The digit is compared only for airline code 628, a number other than 0 and a blank that is
    // not neutral; other sales pass with the digit they have.
    if (sale->KodAvia().trimmed() == QLatin1String("628") && sale->Num() != 0 && sale->Alien() != 1) {
        const int expected = sale->CalcCheckDigit();
        if (sale->Ch() != expected) {
            if (fromGroup)
                edNum->setFocus();
            throw EFWError(QStringLiteral("Ошибка в контрольном разряде\r\nОжидается: ") + QString::number(expected));
        }
    }
    sale->FillFromReport();
    m_blankCheck = sale->Num() == 0 ? -10000 : 0;
    // For a neutral blank the lock is left as cbAlienClick set it.
    if (!fromGroup || sale->Alien() == 1)
        return;
    // A blank type can be chosen once there is a number; with number 0 the button disappears
    // again.
    setBsoTypeLocked(sale->Num() != 0);
}

void TFormFillNum::edNumExit()
{
    if (TpdSale *sale = Sale()) {
        // The digit is written into the sale past the edit, so the edit has to be told to show it.
        sale->SetCh(sale->CalcCheckDigit());
        TbrxDBSupport::Of(edCh)->ShowValue();
    }
}

void TFormFillNum::edSabreChExit()
{
    TpdSale *sale = Sale();
    // 0 and 6 are still accepted; 7 brings the focus back and raises the error.
    if (!sale || (sale->SabreCh() >= 0 && sale->SabreCh() <= 6))
        return;
    edSabreCh->setFocus();
    throw EFWError(QStringLiteral("Контрольный разряд должен быть равен от 0 до 6."));
}

void TFormFillNum::gbSabreExit()
{
    TpdSale *sale = Sale();
    if (!sale || QApplication::focusWidget() == btnCancel())
        return;
    // the group's edits write what they hold before their values are used
    commitPendingEdits();
    // A neutral blank takes its number from the ticket: 0012345678 becomes 12345678 and an empty
    // text becomes 0. A double holds ten digits exactly. For other blanks the type is detected and
    // the ticket's check digit computed, replacing what was typed.
    if (sale->Alien() == 1) {
        sale->SetNum(sale->SabreNum().trimmed().toDouble());
        sale->SetCh(sale->SabreCh());
    } else {
        sale->DetectBsoType(false);
        sale->SetSabreCh(sale->CalcSabreCheckDigit());
    }
    // The values were changed in the sale directly, so the edits that may be affected are redrawn
    // from it.
    for (QWidget *w : std::initializer_list<QWidget *> {edNum, edCh, edSabreCh, edpBsoType, edKodAvia})
        TbrxDBSupport::Of(w)->ShowValue();
}

void TFormFillNum::cbAlienClick()
{
    // While the last check found no number, the click leaves the lock alone.
    if (m_blankCheck == -10000)
        return;
    setBsoTypeLocked(!cbAlien->isChecked());
}

void TFormFillNum::cbEticketClick()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    const bool eticket = cbEticket->isChecked();
    sale->SetETicket(eticket ? 1 : 0);
    grNum->setVisible(!eticket);
    // The e-ticket flag is set before the detection, and the argument tells it whether a paper
    // blank is meant.
    sale->DetectBsoType(!eticket);
    TbrxDBSupport::Of(edpBsoType)->ShowValue();
}

void TFormFillNum::edKodAviaButtonClick()
{
    TpdSale *sale = Sale();
    QVariant id;
    if (!sale || !SelectFromNsi(QStringLiteral("id"), id, BookOrg, QStringLiteral("Авиакомпании")))
        return;
    TpdOrg org(GetSession());
    // The selection may return one ID or a list of them; of a list the first is taken. The
    // organisation is loaded only to read its digital code.
    org.Load(VariantToObjectID(id.toList().isEmpty() ? id : id.toList().first()));
    sale->SetKodAvia(org.GetParamValue(QStringLiteral("KODDIGITAL")));
    TbrxDBSupport::Of(edKodAvia)->ShowValue();
}

void TFormFillNum::edpBsoTypeButtonClick()
{
    TpdSale *sale = Sale();
    QVariant id;
    if (!sale || !SelectFromNsi(QStringLiteral("id"), id, BookBsoType))
        return;
    // A list of IDs is reduced to its first here too, and the edit then shows the code of the new
    // type.
    sale->SetBsoTypeID(VariantToObjectID(id.toList().isEmpty() ? id : id.toList().first()));
    TbrxDBSupport::Of(edpBsoType)->ShowValue();
}

void TFormFillNum::cbTypeOperationChange(int index)
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    std::unique_ptr<TpdScsTypeOperation> type(TpdScsTypeOperation::CreateByCode(GetSession(), index));
    // An index without a stored operation, such as the empty entry, clears the operation;
    // ApplyChanges then refuses kinds 0 and 3.
    sale->SetTypeOperationID(type->HasID() ? type->GetID() : TObjectID());
}

bool TFormFillNum::Validate()
{
    // every edit typed into writes its value, not only the one with the focus (a text set
    // without typing is not taken)
    commitPendingEdits();
    TpdSale *sale = Sale();
    if (sale) {
        if (sale->Num() == 0)
            throw EFWError(QStringLiteral("Номер не введён!"));
        if (sale->BsoTypeID().isNull())
            throw EFWError(QStringLiteral("Тип БСО не введён!"));
    }
    return TdlgBaseDetailsDB::Validate();
}

// First the pending edits and the dataset are written into the sale, then the numbers and
// duplicates are checked, and only then does the kind decide what is stored. The checks raise an
// exception before the first Save in this method, so a refused entry leaves the dialog open for
// correction.
bool TFormFillNum::ApplyChanges()
{
    commitPendingEdits();
    TpdSale *sale = Sale();
    if (!sale)
        return TdlgBaseDetailsDB::ApplyChanges();
    TPDListDataset *ds = DatasetHead();
    if (ds->Active() && ds->State() != TPDListDataset::dsBrowse)
        ds->Post();
    const int kind = m_fill.Kind;
    if (kind == 1) {
        // Checked again, because the number may have changed since the focus last left the group;
        // m_blankCheck is current afterwards.
        CheckBlank(false);
        if (m_blankCheck == -10000)
            throw EFWError(QStringLiteral("Бланк не найден либо уже выписан."));
    }
    // the numbers are checked against the airline's prefixes once a ticket number is given (a blank
    // entered without one has nothing to compare)
    const bool ticketGiven = !sale->SabreNum().trimmed().isEmpty();
    if (sale->Alien() != 1 && ticketGiven)
        sale->CheckNumbers();
    // An e-ticket has no paper blank that could be used twice, so only the ticket number is tested
    // for it, just below.
    if (!cbEticket->isChecked() && sale->ExistsDuplicate())
        throw EFWError(QStringLiteral("Над бланком уже проведена данная операция"));
    if (gbSabre->isEnabled() && !sale->SabreNum().trimmed().isEmpty() && sale->ExistsSabreNum()) {
        edSabreNum->setFocus();
        if (sale->OperationCode() == 3)
            throw EFWError(QStringLiteral("Билет №") + sale->SabreNum() + QStringLiteral(" уже существует."));
        throw EFWError(QStringLiteral("Билет с номером %1 и операцией %2 уже существует")
                           .arg(sale->SabreNum(), sale->TypeOperationName()));
    }
    // Without a paper blank the sale carries the ticket's number and check digit as its own. This
    // comes before CheckSabreNum, which therefore sees the final numbers.
    if (cbEticket->isChecked()) {
        sale->SetNum(sale->SabreNum().trimmed().toDouble());
        sale->SetCh(sale->SabreCh());
    }
    if (sale->Alien() != 1 && ticketGiven)
        sale->CheckSabreNum();
    switch (kind) {
    case 1: {
        // The -1 keeps the coupon type given by AddNew, unlike the 5 used for a refund without its
        // ticket.
        saveNewCoupons(sale, couponCount(sale), -1);
        std::unique_ptr<TpdScsTypeOperation> joined(TpdScsTypeOperation::CreateByCode(GetSession(), 4));
        const TObjectID form = sale->BsoType() ? sale->BsoType()->GetBSOFormID() : TObjectID();
        std::unique_ptr<TpdScsService> service(TpdScsService::CreateByFormOperation(
            GetSession(), false, form, joined->GetID(), sale->ETicket() == 1, false, false, false, false, false));
        // If no service matches the blank form and the operation with code 4, the sale keeps the
        // process it had.
        if (service->HasID())
            sale->SetFlowProcessInID(service->FlowProcessInId());
        sale->SetProcessStatusID(TObjectID::fromInt(1));
        sale->SetTypeOperationByService();
        sale->Save();
        break;
    }
    case 2:
        if (sale->BsoTypeID() != m_bsoTypeAtOpening)
            throw EFWError(QStringLiteral("Копирование на другой тип бланка невозможно"));
        sale->Save();
        break;
    case 0:
    case 3:
        if (kind == 3 && sale->BsoTypeID() != m_bsoTypeAtOpening)
            throw EFWError(QStringLiteral("Копирование на другой тип бланка невозможно"));
        if (sale->TypeOperationID().isNull())
            throw EFWError(QStringLiteral("Операция не выбрана"));
        sale->SetProcessStatusID(TObjectID::fromInt(1));
        // Stored before the refund is prepared: findRefunded can then tell the sale from the
        // ticket by its ID, and a failed preparation has a row to load again.
        sale->Save();
        if (cbTypeOperation->currentIndex() == RefundIndex) {
            // The mode decides the operation in runSaleDialog: mdCopy gives Copy, other modes give
            // Add.
            SetEditMode(TParamsEdit::mdCopy);
            PrepareScsRefund(sale, m_fill.ReportID, sale->Dat());
            refreshHead();
        }
        // When the sale's own dialog is not completed, false is returned and the steps below are
        // skipped; runSaleDialog has by then set the sale's state.
        if (!runSaleDialog())
            return false;
        break;
    default:
        break;
    }
    sale->Save();
    // Set after the Save, so the base class still treats the sale as changed when it applies.
    sale->SetModified(true);
    return TdlgBaseDetailsDB::ApplyChanges();
}

// Opens the sale's own dialog through the flow operation on a second object with the same ID. The
// working copy takes over the result only on success; after a cancellation it is read back from
// the database.
bool TFormFillNum::runSaleDialog()
{
    TpdSale *sale = Sale();
    TDMSession *session = GetSession();
    TProcOperationsDoc ops;
    ops.Session = session;
    ops.Operation = GetEditMode() == TParamsEdit::mdCopy ? FlowOp::Copy : FlowOp::Add;
    ops.TreeNode = FindTreeNode(GetTreeRoot(), m_fill.TreeNum, QString());
    ops.Dataset = DatasetHead();
    ops.Value = QVariant::fromValue(m_fill.RelatedSaleID);
    ops.ExplicitIds = true;
    ops.DocID = sale->GetID();
    ops.ProcessInID = sale->FlowProcessInID();
    ops.AssignProcess = true;
    ops.NoCloseAfterEdit = true;
    // Created by the sale's run-time class, so a derived sale brings its own fields and dialog.
    auto *doc = qobject_cast<TpdSale *>(TPDObject::Create(sale->metaObject(), session));
    ops.SetDoc(doc);
    bool done = false;
    try {
        // the sale takes the business process chosen for it before its own dialog opens (through
        // the working copy, which the operation's row lock compares with the stored row)
        if (TpdProcessIn *process = ops.GetProcessIn();
            process && process->HasID() && sale->FlowProcessInID() != process->GetID()) {
            sale->SetFlowProcessInID(process->GetID());
            sale->Save();
        }
        // Loaded after the process was stored above, so the second object already carries it.
        doc->Load(sale->GetID());
        // what the sale's dialog reads of the blank: its form, whether it had no number, the
        // check's result and the operation
        const TObjectID form = sale->BsoType() ? sale->BsoType()->GetBSOFormID() : TObjectID();
        // 1 only when the last check found number 0 and the blank is not neutral. The reader of
        // FillNumValues depends on the order of the four values below.
        const int noNumber = (m_blankCheck == -10000 && sale->Alien() != 1) ? 1 : 0;
        doc->setProperty("FillNumValues", QVariantList {QVariant::fromValue(form), noNumber, m_blankCheck,
                                                        QVariant::fromValue(sale->TypeOperationID())});
        // Both are required: an operation that ran but was marked as cancelled is not a success.
        // The two exceptions caught below count as a cancellation too, while others go on to the
        // caller.
        done = ops.Execute() && !ops.Cancelled;
    } catch (const TFlowCancelException &) {
        done = false;
    } catch (const EAbort &) {
        done = false;
    }
    // Without a business process the working copy is kept as it is and marked as changed, with no
    // reload, so the entered values survive.
    if (doc->FlowProcessInID().isNull()) {
        sale->SetModified(true);
        return false;
    }
    if (done) {
        sale->CopyFrom(doc, false, false);
        return true;
    }
    // ExecuteFillNum passes this flag on to the opener's parameters.
    if (ops.Cancelled)
        if (TParamsEdit *edit = EditParams())
            edit->CancelAsNine = true;
    // The caches go first; otherwise the Load below could be served an older copy of the sale.
    session->ClearCaches();
    const TObjectID id = sale->GetID();
    sale->Load(id);
    refreshHead();
    return false;
}

void TFormFillNum::Localize()
{
    TdlgBaseDetailsDB::Localize();
    // For other locales the Russian captions from buildControls stay. Past this line the locale is
    // 1033, so captionText does not return its Russian argument, and an empty string can be passed
    // for it.
    if (CurrentLocale() != 1033)
        return;
    setWindowTitle(captionText("sScsFillNumCaption", "Input serial number", QStringLiteral("Ввод номера бланка")));
    gbOper->setTitle(captionText("sScsFillNumOper", "Operation                   Ticket", gbOper->title()));
    edDate->EditLabel()->setText(captionText("sScsFillNumDate", "Date", QString()));
    edCpn->EditLabel()->setText(captionText("sScsFillNumCpn", "Coup", QString()));
    edKodAvia->EditLabel()->setText(captionText("sScsFillNumKodAvia", "Airline", QString()));
    edSabreNum->EditLabel()->setText(captionText("sScsFillNumSabreNum", "Number", QString()));
    edSabreCh->EditLabel()->setText(captionText("sScsFillNumSabreCh", "Ck", QString()));
    grNum->setTitle(captionText("sScsFillNumBlank", "Blank", QString()));
    edNum->EditLabel()->setText(captionText("sScsFillNumNum", "Number", QString()));
    edCh->EditLabel()->setText(captionText("sScsFillNumCh", "Ck", QString()));
    grBsoType->setTitle(captionText("sScsFillNumBsoType", "Blank type", QString()));
    gbTypeOperation->setTitle(captionText("sScsFillNumTypeOperation", "Type operation", QString()));
    cbAlien->setText(captionText("sScsFillNumAlien", "Neutral blank", QString()));
    cbEticket->setText(captionText("sScsFillNumEticket", "E-ticket", QString()));
}
