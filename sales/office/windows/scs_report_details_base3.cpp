// The payments and the fare calculation of the ticket dialogs.
#include "scs_report_details_base3.h"
#include "scs_frame_fare_calc.h"
#include "scs_frame_oplata.h"
#include "scs_frame_tax.h"
#include "scs_sp_credit_card_dlg.h"

#include <sales/importers/scs_ticket_functions.h>
#include <finance/model/fin_settings.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_currency.h>

#include <forms/base/form_base_message.h>
#include <forms/base/slot_edge.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/brx_db_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPalette>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

// A payment without a type matches nothing. The short name is trimmed but compared with case, so "
// CC " counts as "CC" and "cc" does not.
bool payTypeIs(TpdPay *pay, const char *shortName)
{
    TpdTypePay *type = pay->ScsTypePay();
    return type && type->ShortName().trimmed() == QLatin1String(shortName);
}

// Copies the pointers, not the payments, so a loop over the result keeps its own sequence even
// when a dialog opened inside it touches the list.
QList<TpdPay *> paysOf(TpdSale *sale)
{
    QList<TpdPay *> pays;
    TpdPayList *list = sale->GetPayList();
    for (int i = 0; i < list->Count(); ++i)
        pays << static_cast<TpdPay *>(list->Item(i));
    return pays;
}

} // namespace

TFormReportDetailsBase3::TFormReportDetailsBase3(QWidget *owner, const QString &keySuffix)
    : TFormReportDetailsBase2(owner, keySuffix)
{
    setObjectName(QStringLiteral("FormReportDetailsBase3"));
    buildPayments();
}

TFormReportDetailsBase3::~TFormReportDetailsBase3()
{
    // Hiding here, while this layer's members still exist and virtual calls still resolve to this
    // class, keeps hide-time handlers from running in a half-destroyed dialog.
    hide();
}

// Relies on controls the base constructors have already made (pcTax, grFare, btnPrintChk, the body
// layout), so it can run only from this constructor's body. The texts set here are the Russian
// ones; Localize replaces them for English.
void TFormReportDetailsBase3::buildPayments()
{
    // The new groups share the parent of the tax pages because they are placed in the same grid
    // further down.
    QWidget *body = pcTax->parentWidget();
    grOplata = new QGroupBox(body);
    grOplata->setObjectName(QStringLiteral("grOplata"));
    grOplata->setToolTip(QStringLiteral("Оплаты"));
    new QVBoxLayout(grOplata);
    frOplata = new TFrameOplata(grOplata, QStringLiteral("frOplata"));
    grOplata->layout()->addWidget(frOplata);

    tsFareCalc = new QWidget(pcTax);
    tsFareCalc->setObjectName(QStringLiteral("tsFareCalc"));
    new QVBoxLayout(tsFareCalc);
    frFareCalc = new TFrameScsSaleDetailFareCalc(tsFareCalc);
    frFareCalc->setObjectName(QStringLiteral("frFareCalc"));
    tsFareCalc->layout()->addWidget(frFareCalc);
    pcTax->addTab(tsFareCalc, QStringLiteral("FC"));
    // The tab's index exists only after addTab; asked earlier, indexOf would give -1 and the
    // tooltip would be lost.
    pcTax->setTabToolTip(pcTax->indexOf(tsFareCalc), QStringLiteral("Fare Calculation"));

    auto *sums = new QWidget(body);
    sums->setObjectName(QStringLiteral("pnSums"));
    new QHBoxLayout(sums);
    sums->layout()->setContentsMargins(0, 0, 0, 0);
    edTax4 = currencyEdit(sums, "edTax4", "Tax4", QStringLiteral("Откл."));
    edTax4->setToolTip(QStringLiteral("Отклонение"));
    edSumToPay = currencyEdit(sums, "edSumToPay", "SumToPay", QStringLiteral("К перечислению"));
    edSumToPay->SetReadOnly(true);

    grCom = new QGroupBox(QStringLiteral("Комиссионные    NETTO"), body);
    grCom->setObjectName(QStringLiteral("grCom"));
    new QHBoxLayout(grCom);
    edCom = currencyEdit(grCom, "edCom", "Com", QStringLiteral("%"));
    edPSumCom = currencyEdit(grCom, "edPSumCom", "PsumCom", QString());
    edPSumSpKomis = currencyEdit(grCom, "edPSumSpKomis", "PSumSpKomis", QString());

    grFee = new QGroupBox(QStringLiteral("Fee"), body);
    grFee->setObjectName(QStringLiteral("grFee"));
    grFee->setToolTip(QStringLiteral("SERVICE FEE"));
    new QHBoxLayout(grFee);
    edPSumOtherCharges = currencyEdit(grFee, "edPSumOtherCharges", "PSumOtherCharges", QString());

    edProreitInfo = new TbrxDBMemo(body);
    edProreitInfo->setObjectName(QStringLiteral("edProreitInfo"));
    edProreitInfo->SetDataSource(DatasetHead());
    edProreitInfo->SetDataField(QStringLiteral("ProreitInfo"));
    edProreitInfo->SetReadOnly(true);
    edProreitInfo->setMaximumHeight(60);

    auto *commands = new QWidget(body);
    new QHBoxLayout(commands);
    commands->layout()->setContentsMargins(0, 0, 0, 0);
    btnFcOptimize = new QPushButton(QStringLiteral("fc optimize"), commands);
    btnFcOptimize->setObjectName(QStringLiteral("btnFcOptimize"));
    // Without this, Enter in a QDialog could press the button instead of serving the field being
    // edited.
    btnFcOptimize->setAutoDefault(false);
    // Stays hidden until LoadDetails has a sale to work on; the same goes for the card button,
    // which also needs a card payment.
    btnFcOptimize->hide();
    btnCC = new QPushButton(QStringLiteral("CC"), commands);
    btnCC->setObjectName(QStringLiteral("btnCC"));
    btnCC->setToolTip(QStringLiteral("Кредитная карта"));
    btnCC->setAutoDefault(false);
    btnCC->hide();
    commands->layout()->addWidget(btnFcOptimize);
    commands->layout()->addWidget(btnCC);
    aShowSource = new QAction(QStringLiteral("Исходный файл системы бронирования"), this);
    aShowSource->setObjectName(QStringLiteral("aShowSource"));
    addAction(aShowSource);
    connect(aShowSource, &QAction::triggered, this, SlotEdge([this](bool) { ShowSource(); }));
    connect(btnFcOptimize, &QPushButton::clicked, this, SlotEdge([this](bool) { btnFcOptimizeClick(); }));
    connect(btnCC, &QPushButton::clicked, this, SlotEdge([this](bool) { btnCCClick(); }));
    // after the base's own handlers of the two buttons
    connect(btnPrintChk, &QPushButton::clicked, this, SlotEdge([this](bool) { afterPrintCheck(); }));
    connect(btOpl, &QPushButton::clicked, this, SlotEdge([this](bool) { afterPay(); }));

    edPsumTotalReadOnly->EditLabel()->setText(QStringLiteral("Итоговая сумма"));
    // F9 anywhere in the dialog recalculates the payment (the list form's print gives it up)
    if (QAction *print = Action(QStringLiteral("aPrint")))
        print->setShortcuts({});
    // F9 was taken from the print action above because Qt treats one key on two active actions as
    // ambiguous and triggers neither.
    auto *recalc = new QAction(this);
    recalc->setObjectName(QStringLiteral("aRecalcPay"));
    recalc->setShortcut(QKeySequence(Qt::Key_F9));
    recalc->setShortcutContext(Qt::WindowShortcut);
    addAction(recalc);
    connect(recalc, &QAction::triggered, this, SlotEdge([this](bool) {
        // F9 obeys the same switch as the frame's own command, so code that locks the payments
        // only has to disable RecalcAction.
        if (frOplata->RecalcAction()->isEnabled())
            frOplata->RecalcExecute();
    }));

    grOplata->setMinimumHeight(130);
    for (QWidget *part : std::initializer_list<QWidget *> {sums, grCom, grFee})
        part->setMinimumHeight(58);
    // Makes room for the three rows added below: the payments need at least 130 and the row of
    // commission and fee at least 58, together 188, which leaves 52 of the 240 for the memo and
    // the gaps.
    PanelHead()->setMinimumHeight(PanelHead()->minimumHeight() + 240);
    resize(width() + 40, height() + 240);
    QGridLayout *grid = BodyLayout();
    // The rows share four columns: payments 3 + sums 1, then commission 2 + fee 1 + commands 1,
    // then the memo across all 4. A new control has to fit this split or take a further row.
    grid->addWidget(grOplata, 4, 0, 1, 3);
    grid->addWidget(sums, 4, 3);
    grid->addWidget(grCom, 5, 0, 1, 2);
    grid->addWidget(grFee, 5, 2);
    grid->addWidget(commands, 5, 3);
    grid->addWidget(edProreitInfo, 6, 0, 1, 4);

    // The "before" signals come while the operation can still be aborted, which is where the
    // invoice lock is tested; newRecord comes once there is a record to fill with defaults.
    TPDListDataset *pays = frOplata->FDataset();
    connect(pays, &TPDListDataset::beforeEdit, this, [this] { beforePayEdit(); });
    connect(pays, &TPDListDataset::beforeInsert, this, [this] { beforePayInsert(); });
    connect(pays, &TPDListDataset::newRecord, this, [this] { newPayRecord(); });
    // Only a change of the payment type matters here, since it can turn a payment into a card
    // payment or back. The other fields wait until the focus leaves the frame.
    connect(pays, &TPDListDataset::fieldChanged, this, [this](const QString &field) {
        if (field.compare(QLatin1String("ScsTypePayID"), Qt::CaseInsensitive) == 0)
            RunGuarded([this] {
                UpdateCheckButtons();
                btnCC->setVisible(Sale() && Sale()->HasCardPayment());
            });
    });
    OnAreaExit(frOplata, [this] { frOplataExit(); });
    // Leaving the currency, the declared fare, the fare or the taxes recalculates the payments, as
    // their sums depend on these. Leaving the payments themselves only refreshes the head, so sums
    // typed there are not recalculated at once.
    OnAreaExit(grCurrency, [this] { RecalcPay(); });
    OnAreaExit(grFareDecl, [this] { RecalcPay(); });
    OnAreaExit(grFare, [this] { RecalcPay(); });
    OnAreaExit(frTax, [this] { RecalcPay(); });
}

// --- loading and showing -----------------------------------------------------------------------

void TFormReportDetailsBase3::LoadDetails()
{
    // The base loads first, since everything below reads the sale. Without a sale the method
    // stops, and both command buttons stay hidden.
    TFormReportDetailsBase2::LoadDetails();
    TpdSale *sale = Sale();
    if (!sale)
        return;
    const bool view = GetEditMode() == TParamsEdit::mdView;
    frOplata->SetSale(sale);
    frOplata->DBGrid()->setColumnReadOnly(frOplata->ColumnOf(QStringLiteral("PSumFare")), true);
    frOplata->DBGrid()->setFooterVisible(false);
    UpdatePayHint();
    // Sets the switch afresh from the printed checks and the mode, without looking at status or
    // invoices, so those locks have to be applied after loading; FormShow does that.
    frOplata->RecalcAction()->setEnabled(!sale->IsCheckPrinted(false) && !view);
    frFareCalc->SetSale(sale);
    frFareCalc->RefreshExecute();
    btnFcOptimize->show();
    btnCC->setVisible(sale->HasCardPayment());
    TDMSession *session = GetSession();
    // a ticket template: its fare calculation is typed in
    const QString templateCondition = ScsReadText(session, {"SCS_SALE_TEMPLATE_COND_ID", ScsScope::Global}).trimmed();
    // An empty setting or "0" means that no template condition is configured. The explicit tests
    // keep a sale with a zero condition from passing as a template: with "0" the memo stays
    // read-only for every sale.
    const bool isTemplate = !templateCondition.isEmpty() && templateCondition != QLatin1String("0") &&
                            sale->ConditionID() == StrToID(templateCondition);
    edProreitInfo->SetReadOnly(!isTemplate);
    // The flag only locks the service fee; the edit and its group stay visible.
    edPSumOtherCharges->SetReadOnly(ScsFlag::Read(ScsReadText(session, {"SCS_HIDE_SERVICE_FEE", ScsScope::Global})));
}

// Adds up PSumFare, not Psum, and always shows two decimals: payments of 100 and 50.5 give "кол-во
// 2, Сумма 150.50".
void TFormReportDetailsBase3::UpdatePayHint()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    double sum = 0;
    const QList<TpdPay *> pays = paysOf(sale);
    for (TpdPay *pay : pays)
        sum += pay->PSumFare();
    grOplata->setToolTip(QStringLiteral("Оплата(кол-во %1, Сумма %2)").arg(pays.size()).arg(QString::number(sum, 'f', 2)));
}

// Both steps are needed: the read-only frame stops typing, while RecalcPay and F9 look only at the
// action's state.
void TFormReportDetailsBase3::setPaymentsReadOnly()
{
    frOplata->SetReadOnly(true);
    frOplata->RecalcAction()->setEnabled(false);
}

// Runs when the dialog is shown and again after the pay command, which may have moved the ticket
// to this status.
void TFormReportDetailsBase3::LockPaymentsWhenSent()
{
    TpdSale *sale = Sale();
    if (sale && sale->TicketStatus()->ValueIndex() == 5)
        setPaymentsReadOnly();
}

// Asks anew at each call instead of keeping the answer, so an invoice closed while the dialog is
// open is noticed at the next edit or insert. The first hit ends the search, because one closed
// invoice locks all the payments.
bool TFormReportDetailsBase3::LockInvoicedPayments()
{
    TpdSale *sale = Sale();
    if (!sale)
        return false;
    for (TpdPay *pay : paysOf(sale)) {
        // The query looks the payment up by its ID, so one not yet stored has nothing to be found
        // by and is skipped.
        if (!payTypeIs(pay, "IN") || !pay->HasID())
            continue;
        if (ScsNamedQueryHasRows(GetSession(), &TpdPay::staticMetaObject, QStringLiteral("CheckInvoiceForClose"),
                                 {QVariant::fromValue(pay->GetID())}, {QStringLiteral("PayID")})) {
            setPaymentsReadOnly();
            edpCurrency->SetReadOnly(true);
            return true;
        }
    }
    return false;
}

void TFormReportDetailsBase3::FormShow()
{
    // The locks apply in every mode, before the base shows its part.
    LockPaymentsWhenSent();
    LockInvoicedPayments();
    if (GetEditMode() == TParamsEdit::mdView) {
        // LoadDetails shows this button whatever the mode, so view mode has to take it away here.
        btnFcOptimize->hide();
        QTreeWidget *tree = frFareCalc->TreeList();
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QPalette palette = tree->palette();
        // The fare lines can still be selected in view mode; the tooltip background marks them as
        // not editable.
        palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
        tree->setPalette(palette);
    }
    TFormReportDetailsBase2::FormShow();
}

void TFormReportDetailsBase3::ApplyCurrencyFormats()
{
    TFormReportDetailsBase2::ApplyCurrencyFormats();
    const int digits = PaymentDigits();
    for (TbrxDBCurrencyEdit *edit : {static_cast<TbrxDBCurrencyEdit *>(edPSumCom), static_cast<TbrxDBCurrencyEdit *>(edPSumSpKomis),
                                     static_cast<TbrxDBCurrencyEdit *>(edTax4), static_cast<TbrxDBCurrencyEdit *>(edPSumOtherCharges)})
        edit->SetDecimalPlaces(digits);
    // This edit holds a percentage, not a sum, so it does not follow the payment currency's
    // digits: 5 appears without decimals, 7.25 with two.
    edCom->SetDisplayFormat(QStringLiteral(",0.##"));
}

// --- payments ----------------------------------------------------------------------------------

void TFormReportDetailsBase3::RecalcPay()
{
    // Nothing may be recalculated in view mode, even though the area-exit handlers still call
    // this.
    if (GetEditMode() == TParamsEdit::mdView || !Sale())
        return;
    if (frOplata->RecalcAction()->isEnabled())
        frOplata->RecalcExecute();
    // Reopened even when recalculation is disabled: locked payments keep their sums, but the frame
    // shows the sale's present state.
    frOplata->SetSale(Sale());
}

void TFormReportDetailsBase3::beforePayEdit()
{
    // an executive invoice closed meanwhile locks the payments
    if (LockInvoicedPayments()) {
        frOplata->FDataset()->AbortOperation();
        return;
    }
    // A payment may hold a sale object other than the dialog's. It gets the dialog's current
    // values before the edit, so that the payment does not work with older sums; when both are the
    // same object there is nothing to copy.
    if (auto *pay = qobject_cast<TpdPay *>(frOplata->FDataset()->GetCurrentObject()))
        if (TpdSale *own = pay->GetScsSale(); own && own != Sale())
            own->Assign(Sale());
}

void TFormReportDetailsBase3::beforePayInsert()
{
    if (LockInvoicedPayments()) {
        frOplata->FDataset()->AbortOperation();
        return;
    }
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // the payment refers to a stored sale; the dialog still counts the sale as changed
    const bool modified = sale->Modified();
    // The order matters: typed values must reach the sale before it is stored, and the flag is put
    // back after Save, which may clear it. A sale that was changed before the insert thus still
    // counts as changed afterwards. Editing resumes last.
    PostHead();
    sale->Save();
    sale->SetModified(modified);
    EditHead();
}

// Proposes one payment for the whole ticket in the fare currency at rate 1, so both sums are
// equal: a total of 150 gives 150 and 150. Other payments of the sale are not taken into account.
void TFormReportDetailsBase3::newPayRecord()
{
    TpdSale *sale = Sale();
    auto *pay = qobject_cast<TpdPay *>(frOplata->FDataset()->GetCurrentObject());
    if (!sale || !pay)
        return;
    pay->SetCurrencyID(sale->CurFareID());
    pay->SetKurs(1);
    pay->SetPsum(sale->PsumTotal());
    pay->SetPSumFare(sale->PsumTotal());
}

void TFormReportDetailsBase3::UpdateCheckButtons()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    const bool view = GetEditMode() == TParamsEdit::mdView;
    const int status = sale->TicketStatus()->ValueIndex();
    // The two buttons are decided by separate calls with different arguments, so one is not simply
    // the opposite of the other. Both need the fiscal mode, an editable dialog and a status other
    // than 0.
    const bool check = FiscalMode() && !sale->IsCheckPrinted(true) && !view && status != 0;
    btnPrintChk->setVisible(check);
    btnPrintChk->setEnabled(check);
    const bool copy = FiscalMode() && sale->IsCheckPrinted(false) && !view && status != 0;
    btnChkCopy->setVisible(copy);
    btnChkCopy->setEnabled(copy);
}

void TFormReportDetailsBase3::frOplataExit()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    UpdatePayHint();
    // Posting comes before the reload, which would otherwise replace typed but unposted values
    // with those of the sale.
    PostHead();
    reloadHead();
    EditHead();
    UpdateCheckButtons();
    // "Опл." as the base has it; with the cash desk "Чек" and "Копия" stay hidden
    const bool check = btnPrintChk->isVisible(), copy = btnChkCopy->isVisible();
    UpdatePayButtons();
    const bool kassa = GetScsUseKassa(GetSession());
    // The cash desk can only take a button away: one that UpdateCheckButtons hid stays hidden
    // either way.
    btnPrintChk->setVisible(check && !kassa);
    btnChkCopy->setVisible(copy && !kassa);
    btnCC->setVisible(sale->HasCardPayment());
}

void TFormReportDetailsBase3::afterPrintCheck()
{
    TpdSale *sale = Sale();
    // The base's handler has run by now and may have closed the dialog; then there is nothing to
    // refresh.
    if (!sale || !isVisible())
        return;
    // Once a check is printed the payments must keep the sums it shows, so recalculation goes off.
    frOplata->RecalcAction()->setEnabled(!sale->IsCheckPrinted(false));
    frOplata->SetSale(sale);
}

void TFormReportDetailsBase3::afterPay()
{
    LockPaymentsWhenSent();
}

// Opens one modal dialog for each "CC" payment in turn. Their results are not examined, so
// cancelling one does not stop the next, and the frame is reopened once at the end.
void TFormReportDetailsBase3::btnCCClick()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    for (TpdPay *pay : paysOf(sale)) {
        if (!payTypeIs(pay, "CC"))
            continue;
        TFormScsSpCreditCardDlg dialog(this);
        dialog.SetPay(pay, TParamsEdit::mdEdit);
        dialog.exec();
    }
    frOplata->SetSale(sale);
}

// --- other commands ------------------------------------------------------------------------------

void TFormReportDetailsBase3::btnFcOptimizeClick()
{
    TpdSale *sale = Sale();
    if (!sale)
        return;
    // The parser reads the sale, so values still pending in the head are posted first. Afterwards
    // the lines are shown again, the sale is marked as changed because code and not an edit
    // altered it, and the head is reloaded.
    PostHead();
    ParseFareCalc(sale);
    frFareCalc->RefreshExecute();
    sale->SetModified(true);
    reloadHead();
    EditHead();
}

// Takes the sale's own text first. If that is empty, the first advanced record supplies its FileIn
// or, failing that, its XML lines joined by line feeds; further records are not looked at. Without
// a sale the window opens empty.
TFormBaseMessage *TFormReportDetailsBase3::CreateSourceWindow()
{
    TpdSale *sale = Sale();
    QString text = sale ? sale->FileSabre() : QString();
    if (sale && text.isEmpty() && sale->GetSaleAdvancedList()->Count() > 0) {
        auto *source = static_cast<TpdSaleAdvanced *>(sale->GetSaleAdvancedList()->Item(0));
        text = source->FileIn().isEmpty() ? source->FileXML().join(QLatin1Char('\n')) : source->FileIn();
    }
    auto *window = new TFormBaseMessage(this);
    window->setWindowTitle(QStringLiteral("Исходный файл системы бронирования"));
    window->resize(800, 400);
    window->mText()->setReadOnly(true);
    window->mText()->setPlainText(text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    return window;
}

void TFormReportDetailsBase3::ShowSource()
{
    // The window is a child of the dialog, so without this owner each one opened would stay in
    // memory until the dialog is destroyed.
    std::unique_ptr<TFormBaseMessage> window(CreateSourceWindow());
    window->exec();
}

// --- validation and saving -----------------------------------------------------------------------

bool TFormReportDetailsBase3::Validate()
{
    // Text still in an open editor has to reach the objects first, or the checks would judge the
    // old values.
    commitPendingEdits();
    TpdSale *sale = Sale();
    if (!sale)
        return TFormReportDetailsBase2::Validate();
    for (TpdPay *pay : paysOf(sale)) {
        TpdTypePay *type = pay->ScsTypePay();
        // Only types with TypeAddInf 3 need the number, and one made of blanks counts as missing.
        if (!type || type->TypeAddInf() != 3 || !pay->AddNum().trimmed().isEmpty())
            continue;
        if (QMessageBox::question(this, QStringLiteral("Сообщение"),
                                  QStringLiteral("Номер кредитной карточки не заполнен.") + QStringLiteral("\r\n") +
                                      QStringLiteral("Продолжить сохранение?"),
                                  QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
            return false;
        // One consent covers the rest: with two such payments lacking a number the question
        // appears once. Answering No ends the validation before the base's checks run.
        break;
    }
    if (!TFormReportDetailsBase2::Validate())
        return false;
    // Comes after the base's validation, so payments and coupons are compared only once the other
    // checks have passed.
    if (!sale->CheckPaysAndCoupons())
        return false;
    sale->CheckSabreNum();
    return true;
}

// Compares neighbours only, in coupon order, and reports by exception, not by a result. A–B then
// B–C passes; A–B then D–C throws. If a coupon without airports stands between A–B and D–C, both
// pairs are skipped and B is never compared with D. No coupons or a single one pass.
void TFormReportDetailsBase3::CheckRoute()
{
    const QList<TpdSaleDetail *> coupons = OrderedCoupons();
    for (int i = 1; i < coupons.size(); ++i) {
        const TObjectID arrival = coupons.at(i - 1)->AirportToID();
        const TObjectID departure = coupons.at(i)->AirportID();
        if (!arrival.isNull() && !departure.isNull() && arrival != departure)
            throw EFWError(QStringLiteral("Введен некорректный маршрут!"));
    }
}

bool TFormReportDetailsBase3::ApplyChanges()
{
    commitPendingEdits();
    if (Sale()) {
        // The route is checked before anything is stored: its exception leaves the method before
        // the fare lines and the base's changes are saved.
        CheckRoute();
        frFareCalc->Save();
    }
    return TFormReportDetailsBase2::ApplyChanges();
}

// --- captions --------------------------------------------------------------------------------------

void TFormReportDetailsBase3::Localize()
{
    // The base goes first, so that this layer's text for the total is the one that stays. In other
    // languages the captions from buildPayments remain; a caption added there needs its English
    // counterpart here.
    TFormReportDetailsBase2::Localize();
    if (!IsEnglish())
        return;
    grOplata->setTitle(ResourceText("sScsTicketPayments", "Payments"));
    edTax4->EditLabel()->setText(ResourceText("sScsTicketDivergence", "Div."));
    edSumToPay->EditLabel()->setText(ResourceText("sScsTicketSumToPay", "To pay"));
    grCom->setTitle(ResourceText("sScsTicketCommission", "Commission    NETTO"));
    edPsumTotalReadOnly->EditLabel()->setText(ResourceText("sScsTicketTotalSum", "Total"));
    btnCC->setToolTip(ResourceText("sScsTicketCreditCard", "Credit card"));
    aShowSource->setText(ResourceText("sScsTicketSource", "Reservation system source file"));
}
