// The fiscal operations of one ticket sale.
#include "scs_frame_fiscal_operations.h"

#include <finance/model/fin_pd_fiscal_operations.h>
#include <finance/model/fin_settings.h>

#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/model/pd_list_dataset.h>

TFrameScsFiscalOperations::TFrameScsFiscalOperations(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    TbrxDBGrid *grid = DBGrid();
    const struct
    {
        const char *field, *caption;
        GridColumnKind kind;
        int width;
    } columns[] = {{"NumCheck", "№ чека", GridColumnKind::Number, 70},
                   {"PSumm", "Сумма", GridColumnKind::Currency, 90},
                   {"CurrencyKod", "Валюта", GridColumnKind::Text, 60},
                   {"RegisterNum", "№ ФР", GridColumnKind::Text, 90},
                   {"TypeOper.Name", "Тип операции", GridColumnKind::Text, 120},
                   {"FrDat", "Дата", GridColumnKind::DateTime, 130},
                   {"Owner", "Owner", GridColumnKind::Text, 90},
                   {"ChangeTime", "ChangeTime", GridColumnKind::DateTime, 130}};
    // The ID is read along with the columns but has no column of its own. Building both from one
    // table keeps each grid column backed by a dataset field of the same path.
    QStringList fields {QStringLiteral("ID")};
    for (const auto &c : columns) {
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), c.kind, c.width);
        fields << QLatin1String(c.field);
    }
    // Clears the dataset's fields first, so that it holds just the paths listed here.
    FDataset()->ClearFields();
    FDataset()->AddPathFields(&TpdFiscalOperations::staticMetaObject, fields);
    SetReadOnly(true);
    SetActionHandler(QStringLiteral("aRefresh"), [this] { RefreshOperations(); });
}

// The dataset holds a bare pointer to m_list, which is destroyed before the base class part of the
// frame. Detaching it here keeps the dataset from pointing at a deleted list.
TFrameScsFiscalOperations::~TFrameScsFiscalOperations()
{
    FDataset()->SetPDList(nullptr);
}

void TFrameScsFiscalOperations::SetSaleId(TObjectID saleId)
{
    // The list is tested as well as the id: m_saleId starts out null, so a first call with a null
    // id must still read.
    if (saleId == m_saleId && m_list)
        return;
    m_saleId = saleId;
    // Detach before the reset, which deletes the list the dataset is using.
    FDataset()->SetPDList(nullptr);
    m_list.reset();
    RefreshOperations();
}

void TFrameScsFiscalOperations::RefreshOperations()
{
    TDMSession *session = MainSession();
    FDataset()->SetPDList(nullptr);
    // The setting is read again on each refresh, so a change of it takes effect without a new
    // frame.
    m_listName = GetScsUseKassa(session) ? QStringLiteral("CreateBySaleIDFinCheck") : QStringLiteral("CreateBySaleID");
    // The new list is created before reset deletes the old one. If creating it throws, the old
    // list stays owned here but the dataset stays detached and the count below does not move.
    m_list.reset(TPDList::CreateBySQLFile(&TpdFiscalOperationsList::staticMetaObject, session,
                                          &TpdFiscalOperations::staticMetaObject, QVariantList {IDToStr(m_saleId)},
                                          QStringList {QStringLiteral("SaleID")}, m_listName));
    ++m_refreshes;
    FDataset()->SetPDList(m_list.get());
    FDataset()->Open();
}
