// The blank-number range dialog.
#include "scs_sp_sale_dlg_copy.h"

#include "scs_ticket_dlg_common.h"

#include <core/base/fw_messages.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// A blank number: up to ten digits, read as 0 when it is not a number.
double readNumber(const QLineEdit *edit)
{
    // An empty field fails the conversion and so gives 0. Ten digits reach 9999999999, more than a
    // 32-bit integer holds, while a double keeps such whole numbers exact.
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    return ok ? value : 0;
}

} // namespace

TFormScsSpSaleDlgCopy::TFormScsSpSaleDlgCopy(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormScsSpSaleDlgCopy"));
    setWindowTitle(QStringLiteral("Копирование"));
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    const auto numberEdit = [this](const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setMaxLength(10);
        // The pattern also matches an empty text, so a field may be left blank. It restrains
        // typing only: setText() bypasses a validator, though the maximum length still cuts the
        // text to ten characters.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), edit));
        return edit;
    };
    m_start = numberEdit("edStartNum");
    m_end = numberEdit("edEndNum");
    int row = 0;
    for (const auto &[caption, edit] : {std::pair {"Начальный номер", m_start}, std::pair {"Конечный номер", m_end}}) {
        auto *label = new QLabel(QString::fromUtf8(caption), this);
        label->setBuddy(edit);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row++, 1);
    }
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    const ScsTicketDlg::TOkCancelButtons ok =
        ScsTicketDlg::AddOkCancelButtons(this, buttons, [this] { okClicked(); }, [this] { focusNextChild(); });
    m_ok = ok.Ok;
    m_cancel = ok.Cancel;
    layout->addLayout(buttons);
    m_start->setFocus();
}

double TFormScsSpSaleDlgCopy::StartNum() const
{
    return readNumber(m_start);
}

double TFormScsSpSaleDlgCopy::EndNum() const
{
    return readNumber(m_end);
}

void TFormScsSpSaleDlgCopy::SetRange(double startNum, double endNum)
{
    // Format 'f' with no decimals writes plain digits; the default format would turn 1234567 into
    // "1.23457e+06", which the field's pattern does not match.
    m_start->setText(QString::number(startNum, 'f', 0));
    m_end->setText(QString::number(endNum, 'f', 0));
}

void TFormScsSpSaleDlgCopy::okClicked()
{
    // Equal numbers pass, giving a range of one. A blank end counts as 0, so 5 to blank is
    // refused, while blank to 5 passes as 0 to 5.
    if (StartNum() > EndNum()) {
        ShowMessage(QStringLiteral("Неверный период номеров."));
        return;
    }
    accept();
}

bool TFormScsSpSaleDlgCopy::AskRange(double &startNum, double &endNum, QWidget *parent)
{
    TFormScsSpSaleDlgCopy dialog(parent);
    dialog.SetRange(startNum, endNum);
    // On cancel the caller's numbers stay untouched, since both are written only after acceptance.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    startNum = dialog.StartNum();
    endNum = dialog.EndNum();
    return true;
}
