// The fiscal operations of one ticket sale as a grid frame.
#pragma once

#include <forms/lists/frame_base_grid.h>

#include <core/base/fw_ids.h>

#include <memory>

class TPDList;

// The receipts recorded for the sale it is given: through payment checks (named list
// "CreateBySaleIDFinCheck") when the setting SCS_USE_KASSA is on, else by the check numbers of
// the sale's payments ("CreateBySaleID"); read on the main session.
class TFrameScsFiscalOperations : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameScsFiscalOperations(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameScsFiscalOperations() override;

    // Shows the operations of that sale; the id shown already changes nothing.
    void SetSaleId(TObjectID saleId);
    TObjectID SaleId() const { return m_saleId; }
    void RefreshOperations();
    // The named list the last refresh read.
    QString ListName() const { return m_listName; }
    int Refreshes() const { return m_refreshes; }

private:
    TObjectID m_saleId;
    std::unique_ptr<TPDList> m_list;
    QString m_listName;
    int m_refreshes = 0;
};
