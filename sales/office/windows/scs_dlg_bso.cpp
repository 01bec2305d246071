// The blank-number dialog and the forced-choice dialog.
#include "scs_dlg_bso.h"

#include "scs_ticket_dlg_common.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// An empty pattern means that any character is accepted and only the length is limited.
QLineEdit *fieldEdit(QWidget *parent, const char *name, int length, const QString &allowed)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(length);
    if (!allowed.isEmpty())
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(allowed), edit));
    // The last character a field takes moves the focus on (a deletion shortens the text).
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, length](const QString &text) {
        // textEdited comes from typing and not from setText, so SetBlankText can fill all the
        // fields without moving the focus.
        if (text.size() >= length)
            edit->nextInFocusChain()->setFocus(Qt::TabFocusReason);
    });
    return edit;
}

} // namespace

TFormScsDlgBSO::TFormScsDlgBSO(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormScsDlgBSO"));
    setWindowTitle(QStringLiteral("Введите информацию"));
    auto *layout = new QVBoxLayout(this);
    auto *fields = new QGridLayout;
    // The creation order gives the default focus chain, which the jump from a full field follows,
    // so it has to match the order of the columns.
    m_kod = fieldEdit(this, "edKodAvia", 3, QString());
    m_num = fieldEdit(this, "edNum", 10, QStringLiteral("[0-9]{0,10}"));
    m_ch = fieldEdit(this, "edCh", 1, QString());
    m_coupons = fieldEdit(this, "edCoupons", 4, QStringLiteral("[0-9_ ]{0,4}"));
    const struct
    {
        const char *caption;
        QLineEdit *edit;
    } rows[] = {{"Код а/к", m_kod}, {"Номер", m_num}, {"Контр", m_ch}, {"Куп", m_coupons}};
    int column = 0;
    for (const auto &r : rows) {
        auto *label = new QLabel(QString::fromUtf8(r.caption), this);
        label->setBuddy(r.edit);
        fields->addWidget(label, 0, column);
        fields->addWidget(r.edit, 1, column++);
    }
    layout->addLayout(fields);
    auto *buttons = new QHBoxLayout;
    const ScsTicketDlg::TOkCancelButtons ok =
        ScsTicketDlg::AddOkCancelButtons(this, buttons, [this] { accept(); }, [this] { focusNextChild(); });
    m_ok = ok.Ok;
    m_cancel = ok.Cancel;
    layout->addLayout(buttons);
    m_kod->setFocus();
}

void TFormScsDlgBSO::SetBlankText(const QString &text)
{
    // A blank text has fixed positions: 3 characters of code, 10 of number, 1 of control and 4 of
    // coupons, 18 in all. A shorter one cannot be split and empties the fields.
    if (text.size() < 18) {
        for (QLineEdit *edit : {m_kod, m_num, m_ch, m_coupons})
            edit->clear();
        return;
    }
    m_kod->setText(text.mid(0, 3).trimmed());
    m_num->setText(text.mid(3, 10).trimmed());
    m_ch->setText(text.mid(13, 1).trimmed());
    // Coupons are not trimmed, because each position counts: "1 3 " is shown as "1_3_".
    m_coupons->setText(text.mid(14, 4).replace(QLatin1Char(' '), QLatin1Char('_')));
}

QString TFormScsDlgBSO::BlankText() const
{
    // Missing coupon positions are filled on the right, so "12" becomes "12__" and then "12" with
    // two spaces.
    QString coupons = m_coupons->text().leftJustified(4, QLatin1Char('_'), true);
    coupons.replace(QLatin1Char('_'), QLatin1Char(' '));
    // Padding with zeros on the left keeps the result at 18 characters: code "55" gives "055",
    // number "1234567" gives "0001234567" and an empty control gives "0".
    return m_kod->text().trimmed().rightJustified(3, QLatin1Char('0')) + m_num->text().trimmed().rightJustified(10, QLatin1Char('0'))
        + m_ch->text().trimmed().rightJustified(1, QLatin1Char('0')) + coupons;
}

int AskBsoNumber(QString &blankText, QWidget *parent)
{
    TFormScsDlgBSO dialog(parent);
    dialog.SetBlankText(blankText);
    const int result = dialog.exec() == QDialog::Accepted ? 1 : 0;
    // The text is written back after a cancel too, so callers must go by the returned 1 or 0.
    blankText = dialog.BlankText();
    return result;
}

TFormSabreSprstdChoose::TFormSabreSprstdChoose(QWidget *parent)
    : TFormBaseChoose(parent)
{
    setObjectName(QStringLiteral("FormSabreSprstdChoose"));
    for (int i : {chSkipAll, chNew, chCancelImport})
        btnN(i)->hide();
}

// Accepting, rejecting and closing a QDialog all end in done(), so returning early here keeps the
// dialog open until an operation is chosen.
void TFormSabreSprstdChoose::done(int result)
{
    if (result != QDialog::Accepted) {
        QMessageBox::warning(this, QStringLiteral("Предупреждение"), QStringLiteral("\r\nНеобходимо выбрать операцию."));
        return;
    }
    TFormBaseChoose::done(result);
}
