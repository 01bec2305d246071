// The list of the new-model blank documents ("Движение БСО") with its repair command, and the
// frame of the packs a document's lines created.
#pragma once

#include <flow/windows/flow_doc_lists.h>

#include <forms/lists/frame_base_cx_grid.h>

#include <core/base/fw_types.h>

class TDMSession;
class TSQLParams;
class TpdTree;

// "Движение БСО": the documents of the node's processes in the user's work period.
class TFormBsoDocNew : public TFormFlowcxDoc2
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("TreeNum", "6018")
    Q_CLASSINFO("ModuleName", "bso_new_.bpl")
    Q_CLASSINFO("PDClass", "TpdBSODocNew")
    Q_CLASSINFO("PDListClass", "TpdBSODocNewList")
public:
    Q_INVOKABLE explicit TFormBsoDocNew(QWidget *owner = nullptr, const QString &keySuffix = QString());

    // The inherited filter and the documents of the node's processes, joined with " and ".
    void GetFilterStr(QString &text) override;
    // The documents of the filter in the work period on dat_reg, its dates bound.
    void CreateListByFilter() override;
    void LoadList() override;
    // "Запустить чинилку по периоду".
    void pmRepairByPeriodClick();
};

// The condition on dat_reg of the work period: each bound only when set, its date added to the
// parameters (WPERIOD_BEGIN, WPERIOD_END); empty without either.
QString BsoWorkPeriodCondition(TDMSession *session, TSQLParams &params);

// Re-fits every document "CreateForRepair" gives for the start of the work period: each is
// marked 3 and committed, its lines take their packs again and are fitted, then it is marked 1.
// The session commits after the last one; a failure stops the run with the documents before it
// committed.
void RepairBsoDocsByPeriod(TDMSession *session);

// The packs of a document's lines: read-only.
class TFrameBSOObj : public TFrameBasecxGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameBSOObj(QWidget *owner = nullptr, const QString &name = QString());
};
