// The document dialogs' steps on their document.
#include "flow_doc_dialog_logic.h"

#include "flow_doc_cur.h"
#include "flow_doc_datnum.h"
#include "flow_pd_process_in.h"
#include "flow_pd_process_out.h"

#include <core/system/sys_pd_routines.h>
#include <core/model/dmsession.h>
#include <refbooks/sprstd_constants.h>

namespace {

// Documents without a process run no procedures.
bool flowDocHasProcess(TpdFlowDoc *doc)
{
    // The id is tested first, so a document without one does not ask for its process object.
    return !doc->FlowProcessInID().isNull() && doc->FlowProcessIn();
}

} // namespace

bool FlowDocNumbered(TpdFlowDocDatNum *doc, bool usesNumbering)
{
    return usesNumbering && !doc->NoAutoNumber();
}

void TakeNextFlowDocNumber(TpdFlowDocDatNum *doc)
{
    doc->SetNum(doc->GetNextNum());
}

void PrepareNewFlowDoc(TpdFlowDocDatNum *doc, bool usesNumbering, TObjectID stateId)
{
    doc->SetDat(GetDateWork(doc->GetSession()));
    if (FlowDocNumbered(doc, usesNumbering))
        TakeNextFlowDocNumber(doc);
    if (!stateId.isNull())
        doc->SetConditionID(stateId);
    // Saved last, so the date, number and state set above go into the first stored row.
    doc->Save();
}

bool SaveFlowDocChecked(TpdFlowDocDatNum *doc, bool usesNumbering, QObject *sender)
{
    // The number is checked before anything is stored, so that No leaves the database as it was.
    if (FlowDocNumbered(doc, usesNumbering) && doc->IsNumberUsed(doc->Num(), doc->Dat())) {
        // Answering No returns before BeforeSave and Recalc, so the totals are left untouched too.
        if (!AskYesNo(QStringLiteral("Номер документа не уникален. Подобрать следующий?"), TQuestionKind::Confirmation))
            return false;
        TakeNextFlowDocNumber(doc);
    }
    // the document's own step before a save: its totals over the lines
    doc->BeforeSave(sender);
    // Recalculation follows BeforeSave and precedes the store, so its results are part of what is
    // saved.
    if (auto *cur = qobject_cast<TpdFlowDocCur *>(doc))
        cur->Recalc();
    doc->SaveKeepModified();
    // The procedures run after the store because the update procedures take the document's id. An
    // exception from the check procedures keeps the update procedures from running, but the
    // document is already stored by then.
    if (flowDocHasProcess(doc)) {
        doc->RunCheckProcs(FlowCheckKind::Save);
        doc->RunUpdateDocProcs(FlowCheckKind::Save, QVariant::fromValue(doc->GetID()));
    }
    return true;
}

void RunFlowDocPrintProcs(TpdFlowDoc *doc)
{
    if (!flowDocHasProcess(doc))
        return;
    doc->RunCheckProcs(FlowCheckKind::Print);
    doc->RunUpdateDocProcs(FlowCheckKind::Print, QVariant::fromValue(doc->GetID()));
}

TObjectID FlowDocPrintFormId(TpdFlowDoc *doc, const QString &procName)
{
    // A null id means that no form was found, whether for lack of a name, a process or a match.
    if (procName.isEmpty() || !flowDocHasProcess(doc))
        return TObjectID();
    TpdProcessOutList *forms = doc->FlowProcessIn()->ProcessPrintList();
    // A null list simply ends the loop. The first form whose procedure matches wins, and case is
    // ignored, so "PrintAct" finds "PRINTACT".
    for (int i = 0; forms && i < forms->Count(); ++i)
        if (forms->ItemAt(i)->ProcExport().compare(procName, Qt::CaseInsensitive) == 0)
            return forms->ItemAt(i)->GetID();
    return TObjectID();
}
