// The sale frames: the printable grid of sales of the inspector's report dialog and the filter
// of operation types of the printed sales reports.
#pragma once

#include <forms/lists/frame_base_grid.h>
#include <forms/params/filter_frames.h>

#include <core/base/fw_ids.h>

#include <QList>

class QAction;
class TPDList;

// The sales of a list the owner gives, with "Печать" of the grid.
class TFrameScsSale : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameScsSale(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameScsSale() override;

    // Shows the sales of the list (not owned); none empties the grid.
    void SetSales(TPDList *sales);
    // "Печать": the grid through the list printer, under the title.
    void pmPrintClick();
    QString PrintTitle;
    QAction *pmPrint = nullptr;
};

// "Тип операции": operation types chosen from book 6030.
class TFrameTypeOperationFilter : public TFrameBaseFilter
{
    Q_OBJECT
public:
    explicit TFrameTypeOperationFilter(QWidget *parent = nullptr);

    TPDClass ListClass() const override;
    TPDClass RecordClass() const override;
    int NodeNum() const override;
    QString IdColumn() const override;
    // A type already chosen is not added twice.
    void AddRecord(TObjectID id) override;
    // The ids of the chosen types, in the order they were added.
    QList<TObjectID> ChosenIds();
};
