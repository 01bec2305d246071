// The fare-calculation lines of a ticket dialog.
#pragma once

#include <QWidget>

class QTreeWidget;
class TpdSale;

// A fixed number of rows of "FROMTO", "CARRIER" and "FARECALC". "Обновить" fills them from the
// named query "LoadDetailFareCalc" of the sale table (parameter "ScsSaleId"), one record a row
// from the first, the records past the last row left out. Save writes the filled rows into the
// "root/document/farecalculations" element of the ticket's first source record as "fc"
// elements (text: the row's position; attributes "fromto", "carrier", "farecalc"), keeping
// the other elements of that text; an empty first row writes nothing. Editing a cell marks the
// ticket modified.
class TFrameScsSaleDetailFareCalc : public QWidget
{
    Q_OBJECT
public:
    static constexpr int RowCount = 16;

    Q_INVOKABLE explicit TFrameScsSaleDetailFareCalc(QWidget *owner = nullptr);

    void SetSale(TpdSale *sale);
    TpdSale *Sale() const { return m_sale; }
    void RefreshExecute();
    void Save();

    QTreeWidget *TreeList() const { return m_tree; }

private:
    TpdSale *m_sale = nullptr;
    QTreeWidget *m_tree = nullptr;
    bool m_loading = false;
};
