// Typing into the coupon grid of the ticket dialogs.
#include "scs_coupon_typing.h"

#include <avia/avia_airport.h>
#include <sales/model/scs_pd_sale_lines.h>

#include <forms/base/slot_edge.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/brx_db_grid.h>

#include <core/model/pd_list_dataset.h>

#include <QLineEdit>

#include <memory>

namespace {

QLineEdit *lineOf(QWidget *editor)
{
    if (!editor)
        return nullptr;
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        return line;
    return editor->findChild<QLineEdit *>();
}

} // namespace

TScsCouponTyping::TScsCouponTyping(TbrxDBGrid *grid, TPDListDataset *lines, std::function<TpdSaleDetail *()> coupon,
                                   const QString &fromField, const QString &toField, QObject *parent)
    : QObject(parent), m_grid(grid), m_lines(lines), m_coupon(std::move(coupon)), m_fromField(fromField),
      m_toField(toField)
{
    connect(grid, &DataGrid::editingStarted, this, [this](int, int column) { opened(column); });
    connect(grid, &DataGrid::editingFinished, this, [this](int, int column, bool accepted) {
        RunGuarded([this, column, accepted] { closed(column, accepted); });
    });
}

void TScsCouponTyping::opened(int column)
{
    QLineEdit *line = lineOf(m_grid->currentEditor());
    if (!line)
        return;
    const QString field = m_grid->column(column).fieldName;
    m_edited = false;
    if (field == m_fromField || field == m_toField) {
        m_typed = line->text();
        connect(line, &QLineEdit::textEdited, this, [this](const QString &text) {
            m_typed = text;
            m_edited = true;
        });
    }
    const int length = m_grid->column(column).editor.maxLength;
    if (length <= 0)
        return;
    line->setMaxLength(length);
    // a full column acts as Enter: the value is written and the next column takes the cursor
    connect(line, &QLineEdit::textEdited, this, [this, length](const QString &text) {
        if (text.size() < length)
            return;
        QMetaObject::invokeMethod(this, [this] {
            RunGuarded([this] {
                if (!m_grid->currentEditor())
                    return;
                m_grid->closeCurrentEditor(true);
                m_grid->moveToNextEditableColumn();
            });
        }, Qt::QueuedConnection);
    });
}

void TScsCouponTyping::closed(int column, bool accepted)
{
    // an airport code is looked up only when it was typed: passing through the cell keeps it
    const bool edited = m_edited;
    m_edited = false;
    TpdSaleDetail *coupon = m_coupon();
    const QString field = m_grid->column(column).fieldName;
    if (!accepted || !edited || !coupon)
        return;
    if (field == m_fromField)
        airportTyped(coupon, false);
    else if (field == m_toField)
        airportTyped(coupon, true);
}

void TScsCouponTyping::airportTyped(TpdSaleDetail *coupon, bool arrival)
{
    const QString text = m_typed.trimmed();
    // the typed text never stays in the airport read before: the reference is let go first
    const auto setAirport = [coupon, arrival](TObjectID id) {
        if (arrival)
            coupon->SetAirportToID(id);
        else
            coupon->SetAirportID(id);
    };
    setAirport(TObjectID());
    if (!text.isEmpty()) {
        std::unique_ptr<TpdAirport> found(TpdAirport::CreateByName(coupon, text));
        // no airport of that name: the code stays empty, without a message
        if (found->HasID())
            setAirport(found->GetID());
    }
    m_lines->RowChanged(m_lines->CurrentRow());
}
