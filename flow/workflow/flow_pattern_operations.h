// The document operations applied to monitor lines: add, edit and view run the step's document
// dialog, close moves the line forward through the automatic steps, reopen moves it back,
// delete undoes a business operation, the own operation starts an instance of a pattern.
#pragma once

#include <flow/flow_operations.h>

#include <QList>

class TPDListDataset;
class TpdFlowMonitorLine;
class TpdFlowPatternObject;

class TProcOperationsPattern : public TProcOperationsDoc
{
public:
    TProcOperationsPattern();
    ~TProcOperationsPattern() override;

    // The pattern an instance start uses; 0 lets the user choose.
    TObjectID PatternID;
    // The organisation written on the start lines.
    TObjectID OrgID;
    // The views of the sibling lists of a window with several lists: the lines in work first,
    // the closed lines second.
    QList<TPDListDataset *> Datasets;

    TpdProcessIn *GetProcessIn() override;
    void RefreshGrid() override;
    TObjectID GetDocID() override;
    QString GetFormName() override;
    bool CanEdit() override;
    bool CloseOp() override;
    bool ReopenOp() override;
    bool DeleteOp() override;
    bool CanEditDoc() override;
    bool CanDelete() override;
    bool EditOp() override;
    bool CustomOp() override;
    void AfterOperation() override;
    void BeforeExecute() override;

    // The current line, loaded on first use by the id of the dataset view's current item.
    TpdFlowMonitorLine *CurrentLine();
    void SetDatasets(const QList<TPDListDataset *> &datasets) { Datasets = datasets; }
    // A line after the current one at the target; status -1 takes it from the target's kind.
    TObjectID AddNextLine(TpdFlowPatternObject *target, int status, TObjectID documentId);
    // Deletes the current line and reopens the line it came from.
    void StepBack();

    const TRefreshList &RefreshItems() const { return m_refresh; }

private:
    void setCurrentLine(TObjectID id);
    void dropLine();

    TpdFlowMonitorLine *m_line = nullptr;
    TRefreshList m_refresh;
};
