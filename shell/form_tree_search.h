// The search "Поиск" over every node of the task tree.
#pragma once

#include <core/base/fw_types.h>
#include <forms/base/form_base_db.h>

#include <memory>

class DataGrid;
class QStandardItemModel;

// A grid of every node of the tree (name and number) with a filter row; OK or a double click
// closes it with OK. The id of the current row is read in any case.
class TFormZelmarTreeSearchDlg : public TFormBaseDB
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormZelmarTreeSearchDlg(QWidget *owner = nullptr, const QString &keySuffix = QString());
    ~TFormZelmarTreeSearchDlg() override;

    DataGrid *Grid;
    QStandardItemModel *Model;

    // Reads every node of the session's tree.
    void LoadNodes(TDMSession *session);
    // The id of the current row; none without rows.
    TObjectID CurrentID() const;
    // Puts the cursor on the node's row.
    void SetCurrentID(TObjectID id);
};

// Shows the search under the caption over the main session. Answers the modal result (1 OK,
// 2 Cancel); id is the current row's id in both cases.
int ExecuteTreeSearch(const QString &caption, TObjectID &id, QWidget *parent = nullptr);
