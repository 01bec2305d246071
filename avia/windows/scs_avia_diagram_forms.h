// The report-receipt schedule: its list, edited in the grid, and the window that fills it for a
// period.
#pragma once

#include <forms/base/form_base.h>
#include <forms/lists/form_base_eqgrid.h>

#include <core/base/fw_types.h>

#include <QList>

class QAction;
class QDateEdit;
class QPushButton;
class QTreeWidget;
class TDMSession;

// "График поступления отчетов о продаже": the agent and contract columns choose through their
// buttons, Backspace while editing clears them, "Добавить списком" fills a period.
class TFormScsAviaDiagramReport : public TFormBaseEQGrid
{
    Q_OBJECT
    Q_CLASSINFO("TreeNum", "13052")
    Q_CLASSINFO("ModuleName", "scs_avia_.bpl")
    Q_CLASSINFO("PDClass", "TpdScsAviaDiagramReport")
    Q_CLASSINFO("PDListClass", "TpdScsAviaDiagramReportList")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsAviaDiagramReport(QWidget *owner = nullptr, const QString &keySuffix = QString());

    bool IsInplaceEdit() override { return true; }
    void LoadList() override;

    void AgentButtonClick();
    void ContractButtonClick();
    // Backspace in the agent or contract column of an edited row clears that reference; true
    // when the key was taken here (the base's handling follows in any case).
    bool DBGridKeyBackspace();
    void InsertMultiClick();
    QAction *InsertMulti() const { return m_insertMulti; }

protected:
    bool FormKeyDown(QKeyEvent *event) override;

private:
    QAction *m_insertMulti = nullptr;
};

// The chosen organisations of the fill window: ids with their names as nodes of a tree, and
// an optional condition of its own that the chooser adds.
class TScsAviaOrgChoice
{
public:
    QList<TObjectID> Ids;
    QString Condition;
};

// "Добавление графиков поступления отчетов о продаже": the period, the organisations to fill
// for (all with agreements when none is chosen) and "Заполнить".
class TFormScsAviaDiagramReportAdd : public TFormBase
{
    Q_OBJECT
    Q_CLASSINFO("ModuleName", "scs_avia_.bpl")
    Q_CLASSINFO("Revision", "$Revision:1.0$")
public:
    Q_INVOKABLE explicit TFormScsAviaDiagramReportAdd(QWidget *owner = nullptr, const QString &keySuffix = QString());

    void SetSession(TDMSession *session) { m_session = session; }
    // Fills the schedule and closes with OK.
    void btnFillClick();
    // The frame's add command: the organisations book as a chooser over the organisations with
    // an agreement not chosen yet.
    void FrameOrgFilter1pmInsertClick();
    // The chooser's condition for the organisations chosen so far.
    QString ChooserCondition() const;
    void AddOrg(TObjectID id);

    QDateEdit *edtFrom = nullptr;
    QDateEdit *edtTill = nullptr;
    QTreeWidget *FrameOrgFilter1 = nullptr;
    QPushButton *btnFill = nullptr;
    QAction *pmInsert = nullptr;
    TScsAviaOrgChoice Orgs;
    // The rows the last fill added.
    int Added = 0;

private:
    TDMSession *m_session = nullptr;
};
