// The credit-card dialog.
#include "scs_sp_credit_card_dlg.h"

#include "scs_ticket_dlg_common.h"

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <refbooks/sprstd_constants.h>

#include <reports/report_registry.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>

#include <QCheckBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Fills a dialog from one payment and writes the fields back through one shared path, takeValues,
// which both OK and printing use, so both refuse an empty card number and both store only its
// reduced form. SetPay has to run first: it supplies the payment and the mode that accept and
// PrintExecute test. In mode 2 the fields are read-only and nothing is written back. OK changes
// the payment object only in memory, while printing also saves it, because the report is handed
// the sale's id and not the payment.
const QString CardReportKey = QStringLiteral("SCS_CREDIT_CARD_REPORT");
// The report pattern family that prints a report by its code.
const QString PatternReportClass = QStringLiteral("TFormBaseReportPatternInt");
// Its output kind "the default printer, without a dialog".
constexpr int OutputDefaultPrinter = 0;

// A payment that is null or has no session of its own reads its settings through the main session.
TDMSession *sessionOf(TpdPay *pay)
{
    return pay && pay->GetSession() ? pay->GetSession() : MainSession();
}

QLineEdit *lineEdit(QWidget *parent, const char *name, const char *hint = nullptr)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (hint)
        edit->setToolTip(QString::fromUtf8(hint));
    return edit;
}

} // namespace

TFormScsSpCreditCardDlg::TFormScsSpCreditCardDlg(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormScsSpCreditCardDlg"));
    setWindowTitle(QStringLiteral("Кредитная карта"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_num = lineEdit(this, "edNum", "Номер кредитной карты");
    m_dat = lineEdit(this, "edDat");
    m_dat->setInputMask(QStringLiteral("99.9999;_"));
    m_reason = lineEdit(this, "edReason");
    m_code = lineEdit(this, "edCode", "Код подтверждения");
    form->addRow(QStringLiteral("Номер"), m_num);
    form->addRow(QStringLiteral("Действует до"), m_dat);
    form->addRow(QStringLiteral("Примечание"), m_reason);
    form->addRow(QStringLiteral("Код"), m_code);
    m_slip = new QCheckBox(QStringLiteral("Card Charge Slip"), this);
    m_slip->setObjectName(QStringLiteral("cbSlip"));
    form->addRow(QString(), m_slip);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    m_print = new QPushButton(QStringLiteral("Печать"), this);
    m_print->setObjectName(QStringLiteral("btnPrint"));
    // Qt makes buttons in a dialog auto-default, so without this Enter could start printing
    // instead of confirming.
    m_print->setAutoDefault(false);
    buttons->addWidget(m_print);
    const ScsTicketDlg::TOkCancelButtons ok = ScsTicketDlg::AddOkCancelButtons(this, buttons, [this] { accept(); });
    m_ok = ok.Ok;
    m_cancel = ok.Cancel;
    layout->addLayout(buttons);
    connect(m_print, &QPushButton::clicked, this, [this] { RunGuarded([this] { PrintExecute(); }); });
}

// With a null payment the fields stay as they were, and accept later closes the dialog without
// writing.
void TFormScsSpCreditCardDlg::SetPay(TpdPay *pay, int mode)
{
    m_pay = pay;
    m_mode = mode;
    if (!pay)
        return;
    m_num->setText(pay->AddNum());
    // A missing or unusable date becomes an invalid QDate and is shown as empty text. A valid one
    // loses its day: 15 March 2027 is shown as "03.2027".
    const QDate until = pay->AddDat().isNull() ? QDate() : pay->AddDat().toDate();
    m_dat->setText(until.isValid() ? until.toString(QStringLiteral("MM.yyyy")) : QString());
    m_reason->setText(pay->Reason());
    m_code->setText(pay->DocNum());
    m_slip->setChecked(pay->TypeOpl() == 1);
    // Without the slip's report template there is nothing to print.
    const bool slip = !GetUserOrGlobalConstValue(sessionOf(pay), CardReportKey).isEmpty();
    // A hidden check box still keeps the state set from TypeOpl above, and takeValues writes that
    // state back.
    m_slip->setVisible(slip);
    m_print->setVisible(slip);
    for (QLineEdit *edit : {m_num, m_dat, m_reason, m_code})
        edit->setReadOnly(mode == 2);
    m_slip->setEnabled(mode != 2);
}

QString TFormScsSpCreditCardDlg::StoredCardNumber(TpdPay *pay, const QString &typed)
{
    const bool cut = ScsFlag::Read(ScsReadText(sessionOf(pay), {ScsKeyCutCreditCardNum, ScsScope::Global}));
    return TpdPay::CardNumberForStorage(typed.trimmed(), cut);
}

void TFormScsSpCreditCardDlg::ApplyCardNumberRule(TpdPay *pay)
{
    if (!pay)
        return;
    // AddNum is replaced first, because the AddInf text below is built from the value read back
    // from the payment.
    pay->SetAddNum(StoredCardNumber(pay, pay->AddNum()));
    pay->SetAddInf(QStringLiteral(" № ") + pay->AddNum());
}

// The number is checked before the first setter runs, so a refusal leaves the payment unchanged.
bool TFormScsSpCreditCardDlg::takeValues()
{
    const QString number = StoredCardNumber(m_pay, m_num->text());
    if (number.isEmpty()) {
        ShowMessage(QStringLiteral("Не заполнен номер кредитной карточки!"));
        m_num->setFocus();
        return false;
    }
    // The typed text leaves the editor: only the stored form stays on screen.
    m_num->setText(number);
    m_pay->SetAddNum(number);
    m_pay->SetAddInf(QStringLiteral(" № ") + m_pay->AddNum());
    // The field holds only month and year, so the first day is put in front: "03.2027" is read as
    // 01.03.2027. Blank text or month 13 does not parse, and an empty date is stored.
    const QDate until = QDate::fromString(QStringLiteral("01.") + m_dat->text(), QStringLiteral("dd.MM.yyyy"));
    m_pay->SetAddDat(until.isValid() ? TDateTime::fromDate(until) : TDateTime());
    m_pay->SetReason(m_reason->text());
    m_pay->SetDocNum(m_code->text());
    m_pay->SetTypeOpl(m_slip->isChecked() ? 1 : 0);
    return true;
}

void TFormScsSpCreditCardDlg::accept()
{
    // On refusal the base accept is not reached, so the dialog stays open with the focus on the
    // number.
    if (m_pay && m_mode != 2 && !takeValues())
        return;
    QDialog::accept();
}

void TFormScsSpCreditCardDlg::PrintExecute()
{
    if (!m_pay)
        return;
    const QString report = GetUserOrGlobalConstValue(sessionOf(m_pay), CardReportKey);
    if (report.isEmpty())
        return;
    // In view mode the stored payment is printed as it is, with no write and no save.
    if (m_mode != 2) {
        if (!takeValues())
            return;
        m_pay->Save();
    }
    TpdSale *sale = m_pay->GetScsSale();
    // The id comes from the loaded sale when it has one, otherwise from the link kept in the
    // payment. Without a sale object the airline code is passed empty.
    const TObjectID saleId = sale && sale->HasID() ? sale->GetID() : m_pay->ScsSaleID();
    FindReportClass(PatternReportClass)
        .PrintReport(QVariant::fromValue(saleId), false, nullptr, report, 0, sale ? sale->KodAvia() : QString(),
                     OutputDefaultPrinter, QString(), QString(), QString(), QString());
}
