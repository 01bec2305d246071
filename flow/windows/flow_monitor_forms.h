// The user's view of running workflow instances: the list frame of monitor lines, the plain list
// window (1015) and the two-level window with three frames on tabs (1016). Every command is a
// pattern operation on the current line.
#pragma once

#include <forms/lists/form_base_db_grid.h>
#include <forms/base/form_base_mdi.h>
#include <forms/lists/frame_base_grid.h>

#include <core/base/fw_ids.h>

#include <QList>

#include <memory>

class QTabWidget;
class TDMSession;
class TPDListDataset;
class TbrxDBGrid;
class TpdFlowMonitorLine;
class TpdFlowMonitorLineList;

// The operation codes the monitor commands run.
namespace MonitorOp {
constexpr int Edit = 1;
constexpr int Forward = 4;
constexpr int Back = 5;
constexpr int Delete = 6;
constexpr int Start = 7;
} // namespace MonitorOp

// A list of monitor lines that any window can hold: the lines of its organisation (the named
// query "CreateByOrg") without the lines of steps the user may not see. Its commands always run
// in their own transaction.
class TFrameFlowMonitor : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameFlowMonitor(
        QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameFlowMonitor() override;

    void SetSession(TDMSession *session) { m_session = session; }
    TDMSession *Session() const;
    // Given by the two-level window: 0 keeps the lines not closed, 1 the closed lines, 2 every
    // line; a frame without a kind (-1) lists every line.
    void SetKind(int kind) { m_kind = kind; }
    int Kind() const { return m_kind; }
    // The organisation whose lines are listed and written on new instances.
    TObjectID OrgID;
    // The views of every frame of the two-level window, or none.
    void SetDatasets(const QList<TPDListDataset *> &datasets) { m_datasets = datasets; }
    const QList<TPDListDataset *> &Datasets() const { return m_datasets; }

    TpdFlowMonitorLine *CurrentLine() const;
    // Reloads the list and filters it by rights.
    void Refresh();
    void RunOperation(int code);
    // "Вперед": a business operation or a condition moves forward; other steps do nothing.
    void ForwardExecute();
    // "Назад": on a business operation or a condition, a line not closed is deleted, a closed
    // one moves back.
    void BackExecute();
    void EditLineExecute();

private:
    void afterOperation();

    TDMSession *m_session = nullptr;
    int m_kind = -1;
    QList<TPDListDataset *> m_datasets;
    std::unique_ptr<TpdFlowMonitorLineList> m_list;
};

// "Монитор б/о": the lines as a list window; "Вперед" and "Назад" move any current line. List
// type 1 takes [flow object id, line id, status]: the other lines in that status at the steps
// that use the flow object.
class TFormFlowMonitor : public TFormBaseDBGrid
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1015")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
    Q_CLASSINFO("PDClass", "TpdFlowMonitorLine")
    Q_CLASSINFO("PDListClass", "TpdFlowMonitorLineList")
public:
    static constexpr int AtObjectListType = 1;

    Q_INVOKABLE explicit TFormFlowMonitor(
        QWidget *owner = nullptr, const QString &keySuffix = QString());

    void CreateListByType() override;
    void LoadList() override;

    void RunOperation(int code);

protected:
    void FormShow() override;

private:
    TpdFlowMonitorLine *currentLine();
};

// "Монитор бизнес процесов": the frames "В работе", "Обработанные" and "Все мои документы" on
// tabs, sharing one list of their views so that an operation on any tab keeps the first two
// lists in step.
class TFormFlowMonitor2 : public TFormBaseFMdi
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "1016")
    Q_CLASSINFO("ModuleName", "flow_.bpl")
public:
    Q_INVOKABLE explicit TFormFlowMonitor2(
        QWidget *owner = nullptr, const QString &keySuffix = QString());

    QTabWidget *pcMain;
    TFrameFlowMonitor *FrameWork;
    TFrameFlowMonitor *FrameClosed;
    TFrameFlowMonitor *FrameMy;

protected:
    void FormShow() override;

private:
    void tabChanged(int index);

    QList<TPDListDataset *> m_datasets;
    bool m_workShown = false;
    bool m_closedShown = false;
};

// Registers the monitor windows.
void RegisterFlowMonitorForms();
