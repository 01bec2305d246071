// The sum dialog of a payment.
#include "scs_sp_parameter.h"

#include <sales/office/scs_office_payment.h>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

// Asks how much to pay, showing the cost beside it as read-only. AskSum is the whole path: it
// builds the dialog, fills both fields through FormatSum, runs it modally and hands back the
// edited text with the result. The text is returned unparsed, and after a cancel too, so callers
// have to test the result before using the sum.
TFormScsSpParameter::TFormScsSpParameter(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint)
    , m_cost(new QLineEdit(this))
    , m_sum(new QLineEdit(this))
    , m_costCurrency(new QLabel(this))
    , m_sumCurrency(new QLabel(this))
    , m_pay(new QPushButton(QStringLiteral("Оплатить"), this))
    , m_cancel(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("FormScsSpParameter"));
    m_cost->setObjectName(QStringLiteral("edCost"));
    m_sum->setObjectName(QStringLiteral("edSum"));
    m_cost->setReadOnly(true);
    m_cost->setAlignment(Qt::AlignRight);
    m_sum->setAlignment(Qt::AlignRight);
    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Стоимость"), this), 0, 0);
    grid->addWidget(m_cost, 0, 1);
    grid->addWidget(m_costCurrency, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("К оплате"), this), 1, 0);
    grid->addWidget(m_sum, 1, 1);
    grid->addWidget(m_sumCurrency, 1, 2);
    auto *buttons = new QDialogButtonBox(this);
    m_pay->setDefault(true);
    buttons->addButton(m_pay, QDialogButtonBox::AcceptRole);
    buttons->addButton(m_cancel, QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // The window follows its layout's size hint, so it refits itself when AskSum sets the currency
    // labels after construction.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QString TFormScsSpParameter::FormatSum(double value)
{
    QLocale c = QLocale::c();
    // The C locale leaves out group separators by default; resetting the options brings the commas
    // back, so 1234567.5 becomes "1,234,567.50".
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    QString text = c.toString(value, 'f', 2);
    // Two decimals are always present here, so a whole sum drops ".00" and any other sum has at
    // most one zero to lose: 12.00 gives "12" and 12.50 gives "12.5".
    if (text.endsWith(QLatin1String(".00")))
        text.chop(3);
    else if (text.contains(QLatin1Char('.')) && text.endsWith(QLatin1Char('0')))
        text.chop(1);
    // The decimal sign is a point, so every comma left is a group separator: "1,234.5" becomes "1
    // 234.5".
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    return text;
}

int TFormScsSpParameter::AskSum(const QString &caption, const QString &currency, QString &sum, double cost,
                                const QString &remark, QWidget *owner)
{
    TFormScsSpParameter dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Билет №") + (caption.isEmpty() ? remark : caption));
    dialog.m_cost->setText(FormatSum(cost));
    double value = 0;
    // Text that cannot be read as a sum is shown unchanged, so the user can correct it.
    dialog.m_sum->setText(ScsReadSum(sum, &value) ? FormatSum(value) : sum);
    dialog.m_costCurrency->setText(currency);
    dialog.m_sumCurrency->setText(currency);
    dialog.m_sum->selectAll();
    dialog.m_sum->setFocus();
    const int result = dialog.exec();
    sum = dialog.m_sum->text();
    return result;
}
