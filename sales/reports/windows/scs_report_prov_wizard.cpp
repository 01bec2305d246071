// The inspector's blank-by-blank entry.
#include "scs_report_prov_wizard.h"

#include "scs_reestr_forms.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_reestr_proverka.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_sale_prov_work.h>
#include <sales/model/scs_pd_type_operation.h>
#include <sales/model/scs_sale.h>

#include <flow/flow_operations.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/sprstd_currency.h>

#include <forms/base/form_base_mdi.h>
#include <forms/base/params_edit.h>
#include <forms/lists/nsi_select.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_routines.h>

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

// Takes the inspector through one blank after another in three steps: the numbers, the payment,
// and a confirmation that saves. What has been entered lives in m_work, which FormShow creates.
// The edits mirror it through refresh(), and eventFilter calls the numLeft, sabreLeft,
// currencyLeft and sumLeft methods to pass typed text into it when an edit loses the focus.
// NextClick checks the current step and moves on through setStep, which decides what can be
// edited. A payment that matches the sale gets check status 1, and a sum difference the inspector
// accepts gets 0. save() writes the result into the matched sale and starts again at step 1.
bool ScsProvSumsEqual(TpdCurrency *currency, double entered, double total)
{
    // Without a currency there are no digits to round to, so 105.004 and 105 count as different
    // here.
    if (!currency)
        return entered == total;
    // Rounding both sides keeps binary fractions and surplus digits from showing as a difference:
    // with two digits, 105.004 and 105 both become 105.00.
    return currency->RoundSum(entered) == currency->RoundSum(total);
}

TpdSale *ScsProvPayingSale(TpdSale *sale)
{
    return sale->MainParentID().isNull() ? sale : sale->MainParent();
}

// The ids follow the order of the pay list and repeats are kept, so two payments of type 2 give
// "2, 2". The sale must not be null.
QString ScsProvPayTypeIds(TpdSale *sale)
{
    QStringList ids;
    TpdPayList *pays = ScsProvPayingSale(sale)->GetPayList();
    for (int i = 0; i < pays->Count(); ++i)
        ids << IDToStr(static_cast<TpdPay *>(pays->Item(i))->ScsTypePayID());
    return ids.join(QStringLiteral(", "));
}

namespace {

double numberOf(const QLineEdit *edit)
{
    QString text = edit->text().trimmed();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    text.remove(QLatin1Char(' '));
    return text.toDouble();
}

// The 'f' format with no decimals writes a long blank number such as 5554212345678 in full instead
// of in exponent form. Zero becomes an empty edit, the counterpart of numberOf reading empty text
// as 0.
QString numberText(double v)
{
    return v == 0 ? QString() : QString::number(v, 'f', 0);
}

} // namespace

// Builds the widgets and connections only. m_work is still null until FormShow, so the click
// handlers and refresh() have to cope with its absence.
TFormScsReportDlgProvDlg::TFormScsReportDlgProvDlg(QWidget *owner, const QString &keySuffix)
    : TFormBaseDB(owner, keySuffix)
{
    setWindowTitle(QStringLiteral("Работа проверяющего"));
    auto *layout = new QVBoxLayout(ClientArea());
    auto *fields = new QFormLayout;
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(ClientArea());
        e->setObjectName(QLatin1String(name));
        // The filter is how the form learns that an edit was entered or left; an edit created
        // without it would never pass its text to m_work.
        e->installEventFilter(this);
        return e;
    };
    edNum = edit("edNum");
    edSabreNum = edit("edSabreNum");
    edOperation = edit("edOperation");
    edCurrency = edit("edCurrency");
    edSum = edit("edSum");
    edReestr = edit("edReestr");
    edReestr->setReadOnly(true);
    btReestr = new QToolButton(ClientArea());
    btReestr->setObjectName(QStringLiteral("btReestr"));
    btReestr->setText(QStringLiteral("..."));
    auto *reestrRow = new QHBoxLayout;
    reestrRow->addWidget(edReestr);
    reestrRow->addWidget(btReestr);
    lbRoute = new QLabel(ClientArea());
    lbRoute->setObjectName(QStringLiteral("lbRoute"));
    fields->addRow(QStringLiteral("№ бланка"), edNum);
    fields->addRow(QStringLiteral("№ в системе бронирования"), edSabreNum);
    fields->addRow(QStringLiteral("Операция"), edOperation);
    fields->addRow(QStringLiteral("Реестр"), reestrRow);
    fields->addRow(QStringLiteral("Маршрут"), lbRoute);
    fields->addRow(QStringLiteral("Валюта"), edCurrency);
    fields->addRow(QStringLiteral("Сумма"), edSum);
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, ClientArea());
        b->setObjectName(QLatin1String(name));
        // Otherwise Enter pressed in an edit of a dialog could click one of these buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btBack = button("btBack", QStringLiteral("<<Назад"));
    btNext = button("btNext", QStringLiteral("Вперед>>"));
    btView = button("btView", QStringLiteral("Просмотр бланка"));
    btClose = button("btClose", QStringLiteral("Закрыть"));
    layout->addLayout(buttons);
    connect(btNext, &QPushButton::clicked, this, [this] { RunGuarded([this] { NextClick(); }); });
    connect(btBack, &QPushButton::clicked, this, [this] { RunGuarded([this] { BackClick(); }); });
    connect(btView, &QPushButton::clicked, this, [this] { RunGuarded([this] { ViewClick(); }); });
    connect(btReestr, &QToolButton::clicked, this, [this] { RunGuarded([this] { ReestrButtonClick(); }); });
    connect(btClose, &QPushButton::clicked, this, [this] {
        if (m_work)
            m_work->SetModified(false);
        reject();
    });
    // The shortcuts serve while the focus is outside the edits; inside them eventFilter catches
    // the same keys.
    auto *forward = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Right), this);
    connect(forward, &QShortcut::activated, this, [this] { RunGuarded([this] { NextClick(); }); });
    auto *backward = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Left), this);
    connect(backward, &QShortcut::activated, this, [this] { RunGuarded([this] { BackClick(); }); });
    if (QWidget *bottom = BottomPanel())
        bottom->hide();
}

TFormScsReportDlgProvDlg::~TFormScsReportDlgProvDlg() = default;

void TFormScsReportDlgProvDlg::FormShow()
{
    TFormBaseDB::FormShow();
    // Created on the first show only, so showing the form again keeps the entry in progress. The
    // dialog owns the object as its Qt parent.
    if (!m_work) {
        m_work = new TpdScsSaleProvWork(GetSession());
        m_work->setParent(this);
        if (TPDObject *report = WorkingCopy())
            m_work->SetReportProvID(report->GetID());
        // opened on a sale of the list: its blank number is entered already
        const double start = EditParams() ? EditParams()->Value.toDouble() : 0;
        if (start > 0)
            RunGuarded([this, start] { m_work->SetNum(start); });
    }
    // Comes after the opening number has been set, because setStep calls refresh(), which copies
    // the number into the edits.
    setStep(1);
}

bool TFormScsReportDlgProvDlg::hasSale() const
{
    return m_work && m_work->Sale()->HasID();
}

bool TFormScsReportDlgProvDlg::numbersAgree() const
{
    // With the two-number check switched off, the pair counts as agreeing whatever was typed.
    if (!m_work || !GetScsTwoNumbersCheck(GetSession()))
        return true;
    // An untouched form must not raise the disagreement warning.
    if (m_work->Num() == 0 && m_work->SabreNum() == 0)
        return true;
    // The sale keeps this number as text, so the entered one is formatted for the comparison; 15
    // significant digits keep numbers up to that length out of exponent form. Nothing entered
    // gives "0", which differs from an empty number in the sale.
    return m_work->Sale()->SabreNum().trimmed() == QString::number(m_work->SabreNum(), 'g', 15);
}

void TFormScsReportDlgProvDlg::setStep(int step)
{
    // Assigned before any widget is hidden or focused: those calls send focus events through
    // eventFilter, which picks its action by m_step. With the old step still set, leaving an edit
    // here would run that step's handler again.
    m_step = step;
    // A new blank may ask about the same currency again.
    if (step == 1)
        m_askedCurrency = TObjectID();
    const bool numbers = step == 1;
    const bool payment = step == 2;
    edNum->setReadOnly(!numbers);
    edOperation->setReadOnly(!numbers);
    edSabreNum->setReadOnly(!numbers || !GetScsTwoNumbersCheck(GetSession()));
    for (QWidget *w : std::initializer_list<QWidget *> {edReestr, btReestr, lbRoute, edCurrency, edSum})
        w->setVisible(!numbers);
    edCurrency->setReadOnly(!payment);
    edSum->setReadOnly(!payment);
    btView->setEnabled(!numbers);
    btBack->setEnabled(!numbers);
    refresh();
    if (numbers)
        edNum->setFocus();
    else if (payment)
        edCurrency->setFocus();
    else
        btNext->setFocus();
}

void TFormScsReportDlgProvDlg::refresh()
{
    if (!m_work)
        return;
    // While this is set, eventFilter passes focus events on without acting on them.
    m_refreshing = true;
    edNum->setText(numberText(m_work->Num()));
    edSabreNum->setText(numberText(m_work->SabreNum()));
    // The objects looked up here serve only to get display texts and are freed on return. A null
    // id leaves the pointer empty, qobject_cast passes the null on, and the edit is cleared.
    std::unique_ptr<TPDObject> operation;
    if (!m_work->TypeOperationID().isNull())
        operation.reset(TPDObject::CreateById(&TpdScsTypeOperation::staticMetaObject, GetSession(), m_work->TypeOperationID()));
    auto *type = qobject_cast<TpdScsTypeOperation *>(operation.get());
    edOperation->setText(type && type->HasID() ? QString::number(type->Code()) : QString());
    std::unique_ptr<TPDObject> currency;
    if (!m_work->CurrencyID().isNull())
        currency.reset(TPDObject::CreateById(&TpdCurrency::staticMetaObject, GetSession(), m_work->CurrencyID()));
    auto *cur = qobject_cast<TpdCurrency *>(currency.get());
    // Text still being typed in step 2 is not overwritten. By the time an edit reports losing the
    // focus hasFocus() is already false, so currencyLeft does get its edit rewritten, and an
    // unknown code disappears.
    if (!edCurrency->hasFocus() || m_step != 2)
        edCurrency->setText(cur && cur->HasID() ? cur->Kod() : QString());
    if (!edSum->hasFocus() || m_step != 2)
        edSum->setText(m_work->PSum() == 0 ? QString() : QString::number(m_work->PSum(), 'f', 2));
    std::unique_ptr<TPDObject> reestr;
    if (!m_work->ReestrID().isNull())
        reestr.reset(TPDObject::CreateById(&TpdScsReestrProverka::staticMetaObject, GetSession(), m_work->ReestrID()));
    auto *r = qobject_cast<TpdScsReestrProverka *>(reestr.get());
    edReestr->setText(r && r->HasID() ? r->ShortName() : QString());
    lbRoute->setText(hasSale() ? m_work->OrigDist() : QString());
    m_refreshing = false;
}

bool TFormScsReportDlgProvDlg::ask(const char *question)
{
    return AskYesNo(QString::fromUtf8(question), TQuestionKind::Confirmation);
}

bool TFormScsReportDlgProvDlg::currencyDiffers()
{
    return hasSale() && m_work->CurrencyID() != m_work->Sale()->CurFareID();
}

// Without a matched sale there is nothing to differ from. Without a currency the pointer stays
// null and the sums are compared unrounded.
bool TFormScsReportDlgProvDlg::sumDiffers()
{
    if (!hasSale())
        return false;
    std::unique_ptr<TPDObject> currency;
    if (!m_work->CurrencyID().isNull())
        currency.reset(TPDObject::CreateById(&TpdCurrency::staticMetaObject, GetSession(), m_work->CurrencyID()));
    return !ScsProvSumsEqual(qobject_cast<TpdCurrency *>(currency.get()), m_work->PSum(), m_work->Sale()->PsumTotal());
}

void TFormScsReportDlgProvDlg::numLeft()
{
    const double num = numberOf(edNum);
    // If the number is refused, the edits are first put back to what m_work holds, then the
    // exception goes on to the caller's RunGuarded.
    try {
        m_work->SetNum(num);
    } catch (...) {
        refresh();
        throw;
    }
    refresh();
}

void TFormScsReportDlgProvDlg::sabreLeft()
{
    m_work->SetSabreNum(numberOf(edSabreNum));
    refresh();
}

void TFormScsReportDlgProvDlg::currencyLeft()
{
    const QString kod = edCurrency->text().trimmed();
    // An empty or unknown code stores a null id rather than keeping the previous currency.
    std::unique_ptr<TpdCurrency> currency(kod.isEmpty() ? nullptr : TpdCurrency::CreateByKod(GetSession(), kod));
    m_work->SetCurrencyID(currency && currency->HasID() ? currency->GetID() : TObjectID());
    refresh();
    const bool several = hasSale() && m_work->Sale()->GetPayList()->Count() >= 2;
    btReestr->setEnabled(several);
    if (several)
        btReestr->setFocus();
    // asked once for each currency typed
    if (currencyDiffers() && m_askedCurrency != m_work->CurrencyID()) {
        // Only the last currency asked about is remembered: with a EUR sale, USD left twice in a
        // row asks once, while USD, another foreign code and USD again ask three times. An empty
        // currency on a fresh blank asks nothing, as the remembered id is null too.
        m_askedCurrency = m_work->CurrencyID();
        if (!ask(ScsProvOtherCurrencyQuestion))
            btView->setFocus();
    }
}

void TFormScsReportDlgProvDlg::sumLeft()
{
    // The sum is stored before the register is checked, so it survives the exception below.
    m_work->SetPSum(numberOf(edSum));
    if (m_work->ReestrID().isNull())
        throw EFWError(QString::fromUtf8(ScsProvNoReestrChosenText));
    if (sumDiffers()) {
        if (ask(ScsProvOtherSumQuestion)) {
            m_work->SetProvStatus(0);
            setStep(3);
        } else {
            btView->setFocus();
        }
        return;
    }
    // Raises a 0 left by an earlier accepted difference once the sum agrees; other statuses are
    // kept.
    if (m_work->ProvStatus() == 0)
        m_work->SetProvStatus(1);
    setStep(3);
}

void TFormScsReportDlgProvDlg::NextClick()
{
    if (!m_work)
        return;
    if (m_step == 1) {
        // Ctrl+Right gets here with the focus still in the number edit, so no leaving has been
        // handled yet. When numLeft has already run the values are equal and the number is not set
        // twice.
        if (numberOf(edNum) != m_work->Num())
            numLeft();
        if (m_work->TypeOperationID().isNull() || m_work->Num() == 0 || !numbersAgree())
            return;
        std::unique_ptr<TPDObject> operation(
            TPDObject::CreateById(&TpdScsTypeOperation::staticMetaObject, GetSession(), m_work->TypeOperationID()));
        auto *type = qobject_cast<TpdScsTypeOperation *>(operation.get());
        // An annulment has no payment to type: the sale's own currency and total are taken over,
        // so they cannot differ, and step 2 is skipped.
        if (type && type->Code() == TpdScsTypeOperation::CodeAnnul) {
            m_work->SetCurrencyID(m_work->Sale()->CurFareID());
            m_work->SetPSum(m_work->Sale()->PsumTotal());
            m_work->SetProvStatus(1);
            setStep(3);
        } else {
            setStep(2);
        }
        return;
    }
    if (m_step == 2) {
        // Sum and currency are asked about separately, and refusing either keeps the wizard at
        // step 2. Accepting either one is enough for status 0.
        if (sumDiffers()) {
            if (!ask(ScsProvOtherSumQuestion))
                return;
            m_work->SetProvStatus(0);
        }
        if (currencyDiffers()) {
            if (!ask(ScsProvOtherCurrencyQuestion))
                return;
            m_work->SetProvStatus(0);
        }
        setStep(3);
        return;
    }
    save();
}

void TFormScsReportDlgProvDlg::save()
{
    // Without a matched sale nothing is written and the form just returns to the numbers.
    if (hasSale()) {
        TpdSaleProv *sale = m_work->Sale();
        try {
            sale->SetScsReestrProverkaID(m_work->ReestrID());
            sale->SetProvStatus(m_work->ProvStatus());
            sale->Save();
            GetSession()->Commit();
        } catch (...) {
            // The rollback covers the database only. The sale in memory already carries the new
            // register and status, so the session's caches are cleared as well.
            GetSession()->Rollback();
            GetSession()->ClearCaches();
            QMessageBox::critical(this, QStringLiteral("Ошибка"), QStringLiteral("Ошибка при сохранении"));
        }
    }
    m_work->Clear();
    setStep(1);
}

// Step 3 returns to the payment, also after an annulment that skipped it; other steps go to the
// numbers. m_work is not cleared, so the values entered stay.
void TFormScsReportDlgProvDlg::BackClick()
{
    setStep(m_step == 3 ? 2 : 1);
}

void TFormScsReportDlgProvDlg::ViewClick()
{
    if (!hasSale()) {
        ShowInfo(QString::fromUtf8(ScsProvNoSaleText));
        return;
    }
    // the sale's own dialog in view mode, through the document operations
    TProcOperationsDoc view;
    view.Operation = FlowOp::View;
    view.Session = GetSession();
    view.DocID = m_work->Sale()->GetID();
    view.ProcessInID = m_work->Sale()->FlowProcessInID();
    view.ExplicitIds = true;
    view.Execute();
}

void TFormScsReportDlgProvDlg::ReestrButtonClick()
{
    if (!hasSale())
        return;
    TNsiChoice choice;
    choice.KeyFields = QStringLiteral("ID");
    choice.NodeNum = 10111;
    choice.ListType = ScsReestrProverkaForSale;
    // The values are positional: operation, blank type, currency, then the pay type ids as one
    // text.
    choice.ListParam = QVariantList {IDToStr(m_work->TypeOperationID()), IDToStr(m_work->Sale()->BsoTypeID()),
                                     IDToStr(m_work->CurrencyID()), ScsProvPayTypeIds(m_work->Sale())};
    QVariant chosen;
    if (!SelectFromNsi(choice, chosen))
        return;
    // The choice may arrive as a list of key values or as a single value; ID is the only key field
    // asked for, so the first element is enough.
    m_work->SetReestrID(VariantToObjectID(chosen.typeId() == QMetaType::QVariantList ? chosen.toList().value(0) : chosen));
    refresh();
    edSum->setFocus();
}

bool TFormScsReportDlgProvDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Ctrl+Right and Ctrl+Left step in the edits too, where they would move by words
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::ControlModifier && (key->key() == Qt::Key_Right || key->key() == Qt::Key_Left)) {
            const bool forward = key->key() == Qt::Key_Right;
            RunGuarded([this, forward] { forward ? NextClick() : BackClick(); });
            return true;
        }
    }
    if (m_refreshing || !m_work || (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut))
        return TFormBaseDB::eventFilter(watched, event);
    // the window losing or getting back the focus (a message box, another window) is no leaving
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return TFormBaseDB::eventFilter(watched, event);
    const bool in = event->type() == QEvent::FocusIn;
    // each visit of an edit is left once
    if (in) {
        m_left = nullptr;
    } else {
        if (m_left == watched)
            return TFormBaseDB::eventFilter(watched, event);
        m_left = watched;
    }
    // Visiting the reservation number arms the warning again for the next disagreement.
    if (in && watched == edSabreNum)
        m_warning = false;
    if (in && watched == edOperation && m_step == 1 && !m_warning && !numbersAgree()) {
        // shown after the focus has settled (once, until the number is visited again), then the
        // reservation-system number is corrected
        m_warning = true;
        QMetaObject::invokeMethod(this, [this] {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), QString::fromUtf8(ScsProvNumbersDisagreeText),
                            QMessageBox::Ok, this);
            box.exec();
            // after the window has its focus back from the box
            QMetaObject::invokeMethod(this, [this] { edSabreNum->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
        }, Qt::QueuedConnection);
        return TFormBaseDB::eventFilter(watched, event);
    }
    if (!in) {
        // At most one branch runs, chosen by the edit left and the step. The numbers are compared
        // with m_work, so merely passing through an edit does not look the sale up again.
        // focusWidget() already names the widget receiving the focus: going from the operation
        // back to a number, or from the sum back to the currency, is a correction and does not
        // advance the wizard.
        RunGuarded([this, watched] {
            if (watched == edNum && m_step == 1 && numberOf(edNum) != m_work->Num())
                numLeft();
            else if (watched == edSabreNum && m_step == 1 && numberOf(edSabreNum) != m_work->SabreNum())
                sabreLeft();
            else if (watched == edOperation && m_step == 1 && numbersAgree() && !m_work->TypeOperationID().isNull()
                     && focusWidget() != edNum && focusWidget() != edSabreNum)
                NextClick();
            else if (watched == edCurrency && m_step == 2)
                currencyLeft();
            else if (watched == edSum && m_step == 2 && focusWidget() != edCurrency)
                sumLeft();
        });
    }
    return TFormBaseDB::eventFilter(watched, event);
}

void RegisterScsReportProvWizardForms()
{
    // The lookup by class name makes a repeated call harmless to the registry: a form already
    // found there is not added twice.
    if (!FindFlowDlgForm(QLatin1String(TFormScsReportDlgProvDlg::staticMetaObject.className()), true))
        RegisterFlowDlgForm(&TFormScsReportDlgProvDlg::staticMetaObject,
                            QStringLiteral("Диалоговая форма для работы проверяющего"));
}

void UnregisterScsReportProvWizardForms()
{
    UnregisterFlowDlgForm(&TFormScsReportDlgProvDlg::staticMetaObject);
}
