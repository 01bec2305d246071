// The change log of one document as a grid frame.
#include "flow_flow_log_frame.h"

#include <flow/flow_doc_log.h>
#include <core/model/fw_pick_object.h>

#include <forms/lists/brx_db_grid.h>

#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>

// Shows the change log of one document in a read-only grid. SetDocID drops the rows of the
// previous document and calls RefreshLog, which builds a new list filtered by DocId and opens the
// dataset on it. The frame owns the list while the dataset only points to it, so the dataset is
// detached each time before the list is replaced or destroyed.
TFrameFlowLog::TFrameFlowLog(QWidget *owner, const QString &name)
    : TFrameBaseGrid(owner, name)
{
    TbrxDBGrid *grid = DBGrid();
    grid->addColumn(QStringLiteral("UserName"), QStringLiteral("Пользователь"), GridColumnKind::Text, 100);
    grid->addColumn(QStringLiteral("Dat"), QStringLiteral("Время изменения"), GridColumnKind::DateTime, 130);
    grid->addColumn(QStringLiteral("ChangeType.Name"), QStringLiteral("Тип изменения"), GridColumnKind::Text, 110);
    grid->addColumn(QStringLiteral("Info"), QStringLiteral("Описание"), GridColumnKind::Text, 300);
    FDataset()->ClearFields();
    FDataset()->AddPathFields(&TpdFlowDocLog::staticMetaObject,
        {QStringLiteral("ID"), QStringLiteral("UserName"), QStringLiteral("Dat"), QStringLiteral("ChangeType.Name"),
            QStringLiteral("Info"), QStringLiteral("DocId")});
    SetReadOnly(true);
    SetActionHandler(QStringLiteral("aRefresh"), [this] { RefreshLog(); });
}

TFrameFlowLog::~TFrameFlowLog()
{
    // Members are destroyed before the base class, so m_list would go while the base's dataset
    // still pointed to it.
    FDataset()->SetPDList(nullptr);
}

void TFrameFlowLog::SetDocID(TObjectID docId)
{
    // Testing m_list lets the first call through even when the id equals the default one.
    if (docId == m_docId && m_list)
        return;
    m_docId = docId;
    FDataset()->SetPDList(nullptr);
    m_list.reset();
    RefreshLog();
}

void TFrameFlowLog::RefreshLog()
{
    FDataset()->SetPDList(nullptr);
    m_list.reset(TPDList::CreateByFilter(MainSession(), QVariantList {QVariant::fromValue(m_docId)},
        QStringList {QStringLiteral("DocId")}, &TpdFlowDocLog::staticMetaObject,
        &TpdFlowDocLogList::staticMetaObject));
    FDataset()->SetPDList(m_list.get());
    FDataset()->Open();
}
