// The record operations helper over any dataset with an "ID" field on a first-family list form.
#pragma once

#include <forms/base/form_base.h>

#include <QVariant>

class QAction;
class TFormBaseDBGrid;
class TSDQueryModel;
class TpdTree;

// Never uses a transaction; every object lives in the list form's session.
class TOperationsDlgExt
{
public:
    TOperationsDlgExt() = default;
    explicit TOperationsDlgExt(TSDQueryModel *dataset, QAction *refreshAction = nullptr);

    TSDQueryModel *Dataset = nullptr;
    TFormClass DialogClass = nullptr;
    TFormBaseDBGrid *ListForm = nullptr;
    QVariant ExtraValue;
    TPDClass PDClass = nullptr;
    TpdTree *TreeNode = nullptr;
    // Run after a successful insert or edit; may be none.
    QAction *RefreshAction = nullptr;

    bool EditRecord();
    bool InsertRecord();
    void ViewRecord();

private:
    // After OK: the refresh action run and the row of the id found.
    void refresh(const QVariant &id);
};
