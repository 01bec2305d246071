// The receipt window of a finance check.
#include "fin_sales_register.h"

#include <fiscal/form_base_sales_register.h>

#include <finance/model/fin_check.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_decimal.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Two decimals and a point whatever the locale, so 1234.5 becomes "1234.50". The same form fills
// the cash field, from which showChange parses it back.
QString amountText(double v)
{
    return QString::number(v, 'f', 2);
}

} // namespace

// Builds the window around a client that the unique_ptr owns, since it is not a child widget.
// Amounts, currency and payment kind stay blank until LoadCheck fills them.
TFormFinCheckRegister::TFormFinCheckRegister(TDMSession *session, QWidget *owner)
    : QDialog(owner)
    , m_client(new TFormBaseSalesRegister(session))
    , m_due(new QLabel(this))
    , m_currency(new QLabel(this))
    , m_payKind(new QLabel(this))
    , m_cash(new QLineEdit(this))
    , m_changeCaption(new QLabel(QStringLiteral("Сдача"), this))
    , m_change(new QLabel(this))
    , m_ok(new QPushButton(QStringLiteral("ОК"), this))
    , m_annul(new QPushButton(QStringLiteral("Аннулирование"), this))
{
    setObjectName(QStringLiteral("FormFinCheckRegister"));
    setWindowTitle(QStringLiteral("Фискальный чек"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    m_due->setObjectName(QStringLiteral("lbSum"));
    m_due->setStyleSheet(QStringLiteral("color: red; font-size: 20pt; font-weight: bold"));
    m_currency->setObjectName(QStringLiteral("lbCurrency"));
    m_payKind->setObjectName(QStringLiteral("lbPayKind"));
    m_cash->setObjectName(QStringLiteral("edCash"));
    m_change->setObjectName(QStringLiteral("lbChange"));
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_ok->setToolTip(QStringLiteral("Подтвердить оплату"));
    m_annul->setObjectName(QStringLiteral("btnAnnul"));
    auto *layout = new QVBoxLayout(this);
    auto *due = new QHBoxLayout;
    due->addWidget(new QLabel(QStringLiteral("К оплате"), this));
    due->addWidget(m_due, 1);
    due->addWidget(m_currency);
    layout->addLayout(due);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("Вид оплаты"), m_payKind);
    fields->addRow(QStringLiteral("Получено"), m_cash);
    fields->addRow(m_changeCaption, m_change);
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_annul);
    layout->addLayout(buttons);
    m_ok->setDefault(true);
    // The change follows both finished and typed input. textEdited does not fire on setText, which
    // is why LoadCheck calls showChange itself.
    connect(m_cash, &QLineEdit::editingFinished, this, &TFormFinCheckRegister::showChange);
    connect(m_cash, &QLineEdit::textEdited, this, &TFormFinCheckRegister::showChange);
    // Cash takes the field's text before accept ends the modal loop, so it already holds the
    // received amount when ShowModal returns true.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        showChange();
        Cash = m_cash->text().trimmed();
        accept();
    });
    // Ends like Esc or closing the window: ShowModal returns false, and Cash keeps the value it
    // had.
    connect(m_annul, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
}

// Defined here because the header only forward-declares the client's class, and the unique_ptr
// needs the complete type to delete it.
TFormFinCheckRegister::~TFormFinCheckRegister() = default;

void TFormFinCheckRegister::SetServer(const QString &host, int port)
{
    m_client->SetServer(host, port);
}

// Copies the client's answer into the window's own fields. OpenReceipt and PayAndCloseReceipt hand
// them back to the client, so a value changed in between is the one it gets.
void TFormFinCheckRegister::GetRegisterNum()
{
    m_client->GetRegisterNum();
    FrNumber = m_client->FrNumber;
    NextCheckNum = m_client->NextCheckNum;
}

// The client works from its own copies, so currency and registrar number are pushed to it before
// the receipt is opened.
void TFormFinCheckRegister::OpenReceipt(const QString &operatorName, const QString &firstTemplate, int kind,
                                        const QString &secondTemplate)
{
    m_client->CurrencyCode = CurrencyCode;
    m_client->FrNumber = FrNumber;
    m_client->OpenReceipt(operatorName, firstTemplate, kind, secondTemplate);
}

void TFormFinCheckRegister::OpenDocumentDirect(const QString &operatorName, const QString &firstTemplate, int kind,
                                               int checkNum, const QString &secondTemplate)
{
    m_client->CurrencyCode = CurrencyCode;
    m_client->FrNumber = FrNumber;
    m_client->OpenDocumentDirect(operatorName, firstTemplate, kind, checkNum, secondTemplate);
}

// Sends the check to the client line by line, then sets up the window from the client's total.
// Currency and payment kind are set on the client before the first item.
void TFormFinCheckRegister::LoadCheck(TpdFinCheck *check)
{
    // The payment currency wins if it has an id, otherwise the check's own currency is used; with
    // neither, the code is empty.
    TpdCurrency *payCurrency = check->CurrencyPay();
    CurrencyCode = payCurrency && payCurrency->HasID() ? payCurrency->Kod()
                                                       : (check->Currency() ? check->Currency()->Kod() : QString());
    m_client->CurrencyCode = CurrencyCode;
    m_client->SendTag(QStringLiteral("SALE"), QStringLiteral("Валюта ") + CurrencyCode);
    const int kind = check->TypeOpl()->ValueIndex();
    m_payKind->setText(check->TypeOpl()->Name());
    // The client counts payment kinds from 1 and the check's value index from 0, so index 1 is
    // passed as 2.
    m_client->PayKind = kind + 1;
    // For index 1 the received amount is locked at the sum due and the change row is hidden, as
    // there is nothing to give back.
    const bool card = kind == 1;
    m_cash->setReadOnly(card);
    m_changeCaption->setVisible(!card);
    m_change->setVisible(!card);
    for (int i = 0; i < check->Lines()->Count(); ++i) {
        TpdFinCheckLine *line = check->Line(i);
        // Both tags go out ahead of the item they belong to, so keep this order within a line.
        m_client->SendTag(QStringLiteral("PASS"), line->Info1());
        m_client->SendTag(QStringLiteral("ORIGDIST"), line->Info2());
        m_client->AddItem(m_client->GetSection(), line->PsumPay(), line->Name() + QLatin1Char(' ') + line->Num(),
                          check->CoursePay());
    }
    setWindowTitle(QStringLiteral("Фискальный чек - ") + QString::number(check->Num(), 'g', 15) + QStringLiteral(" от ")
                   + check->Dat().toDateTime().toString(QStringLiteral("dd.MM.yyyy")));
    // Read after the loop, once the items are handed over. The sign is dropped: a total of -150.5
    // is shown as 150.50.
    const double due = std::fabs(m_client->ReceiptTotal);
    m_cash->setText(amountText(due));
    m_due->setText(amountText(due));
    m_currency->setText(CurrencyCode);
    // Presets the received amount to the sum due, so Cash is filled even if the window is never
    // confirmed.
    Cash = m_cash->text();
    showChange();
}

bool TFormFinCheckRegister::ShowModal()
{
    return exec() == QDialog::Accepted;
}

// The client numbers the receipt from its own NextCheckNum, so the window's value is passed first.
void TFormFinCheckRegister::PayAndCloseReceipt(const QString &tableName, bool copy, TObjectID recordId,
                                               TObjectID checkId, TObjectID, double sum)
{
    m_client->NextCheckNum = NextCheckNum;
    // The finance check report is no report of the sales side, to which the operation's report
    // refers: the operation reaches its finance report through the check.
    m_client->PayAndCloseReceipt(tableName, copy, recordId, checkId, TObjectID(), sum);
}

// Change is the cash minus the absolute total: with 150.50 due, 200 gives 49.50 and 100 gives
// -50.50. Empty or unreadable text counts as 0.
void TFormFinCheckRegister::showChange()
{
    double cash = 0;
    if (!fwTextToFloat(m_cash->text().trimmed(), &cash))
        cash = 0;
    m_change->setText(amountText(cash - std::fabs(m_client->ReceiptTotal)));
}

// The main session is looked up each time a window is made, not at installation. An owner that is
// not a widget leaves the window without a parent. The caller's unique_ptr owns the window, so it
// must be released before a parent widget is destroyed.
void TFormFinCheckRegister::Install()
{
    FinCheckRegisterFactory() = [](QObject *owner) {
        QWidget *parent = qobject_cast<QWidget *>(owner);
        return std::unique_ptr<TFinCheckRegister>(new TFormFinCheckRegister(MainSession(), parent));
    };
}
