// Typing into the coupon grid of the ticket dialogs: a column with a length limit writes its value
// and moves to the next column when full; an airport code typed into "From" or "To" is looked up
// by name when its editor closes (no match clears the coupon's airport silently); passing through
// a cell without typing keeps its airport.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class TbrxDBGrid;
class TPDListDataset;
class TpdSaleDetail;

class TScsCouponTyping : public QObject
{
public:
    // fromField and toField are the grid's fields of the departure and arrival codes; coupon
    // gives the current coupon.
    TScsCouponTyping(TbrxDBGrid *grid, TPDListDataset *lines, std::function<TpdSaleDetail *()> coupon,
                     const QString &fromField, const QString &toField, QObject *parent);

private:
    void opened(int column);
    void closed(int column, bool accepted);
    void airportTyped(TpdSaleDetail *coupon, bool arrival);

    TbrxDBGrid *m_grid;
    TPDListDataset *m_lines;
    std::function<TpdSaleDetail *()> m_coupon;
    QString m_fromField, m_toField;
    // What the cell editor of "From" or "To" holds while it is typed into.
    QString m_typed;
    bool m_edited = false;
};
