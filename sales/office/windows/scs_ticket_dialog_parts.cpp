// What the ticket dialogs share.
#include "scs_ticket_dialog_parts.h"

#include <sales/model/scs_sale.h>

#include <forms/base/slot_edge.h>
#include <forms/controls/brx_db_controls.h>

#include <core/base/fw_exceptions.h>

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>

namespace {

// Runs the handler when the focus leaves the group for a control outside it.
class TGroupExitFilter : public QObject
{
public:
    // The box is the parent of the filter, so the filter and its connection end together with the
    // box.
    TGroupExitFilter(QGroupBox *box, std::function<void()> handler) : QObject(box), m_box(box), m_handler(std::move(handler))
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *old, QWidget *now) {
            // Moves between controls inside the group do not count. Losing the focus altogether,
            // as when another application is activated, does count as leaving.
            if (old && m_box->isAncestorOf(old) && (!now || !m_box->isAncestorOf(now)))
                RunGuarded(m_handler);
        });
    }

private:
    QGroupBox *m_box;
    std::function<void()> m_handler;
};

void refuseWrongDigit(int typed, int expected, QWidget *numberEdit)
{
    if (typed == expected)
        return;
    // The focus is moved before the throw, so the user is already in the number edit when the
    // message is dealt with.
    if (numberEdit)
        numberEdit->setFocus();
    throw EFWError(QStringLiteral("Ошибка в контрольном разряде\r\nОжидается: ") + QString::number(expected));
}

} // namespace

QGroupBox *ScsGroup(QWidget *parent, const char *name, const QString &title)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(QLatin1String(name));
    new QHBoxLayout(box);
    return box;
}

void RefuseNumberWithBlanks(QLineEdit *edit)
{
    // Blanks at the ends are tolerated: " 1234 " passes, "12 34" is refused. An empty number
    // passes too.
    TbrxDBSupport::Of(edit)->validate = [edit] {
        if (edit->text().trimmed().contains(QLatin1Char(' ')))
            throw EFWError(QStringLiteral("Неверно заполнен номер!"));
        return true;
    };
}

void OnEditExit(QWidget *edit, std::function<void()> handler)
{
    TbrxDBSupport *support = TbrxDBSupport::Of(edit);
    // The handler takes the place of the edit's OnExit, so the edit's own ExitStep is called here
    // first; a second call for the same edit replaces the first handler.
    support->OnExit = [support, handler](QWidget *) {
        support->ExitStep();
        RunGuarded(handler);
    };
}

void OnGroupExit(QGroupBox *box, std::function<void()> handler)
{
    new TGroupExitFilter(box, std::move(handler));
}

void CheckBlankCheckDigit(TpdSale *sale, QWidget *numberEdit)
{
    // A missing sale or a number of 0 is not checked, as there is no number yet to compute the
    // digit from.
    if (sale && sale->Num() != 0)
        refuseWrongDigit(sale->Ch(), sale->CalcCheckDigit(), numberEdit);
}

void CheckTicketCheckDigit(TpdSale *sale, QWidget *numberEdit)
{
    // Same rule for the ticket number, which is text: empty or blank means unchecked.
    if (sale && !sale->SabreNum().trimmed().isEmpty())
        refuseWrongDigit(sale->SabreCh(), sale->CalcSabreCheckDigit(), numberEdit);
}

QString DuplicateOperationText()
{
    return QStringLiteral("Над бланком уже проведена данная операция");
}
