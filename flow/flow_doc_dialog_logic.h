// What the document dialogs do to their document, apart from any window: a new document's date,
// number and state, the checked save, the print's procedures and print form.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

class QObject;
class TpdFlowDoc;
class TpdFlowDocDatNum;

// The values of TypeCheck that the dialogs run.
namespace FlowCheckKind {
constexpr int Save = 1;
constexpr int Print = 2;
} // namespace FlowCheckKind

// Whether the document takes automatic numbers: the dialog numbers and the class does not refuse.
bool FlowDocNumbered(TpdFlowDocDatNum *doc, bool usesNumbering);
// The numerator's next value into the document.
void TakeNextFlowDocNumber(TpdFlowDocDatNum *doc);
// A new document: the user's work date, the next number when it is numbered, the state when one
// is given; then stored, so that its lines have an id to point to.
void PrepareNewFlowDoc(TpdFlowDocDatNum *doc, bool usesNumbering, TObjectID stateId);
// The save step the dialogs run before the framework's. A numbered document whose number is taken
// asks "Номер документа не уникален. Подобрать следующий?": No answers false with nothing stored,
// Yes takes the next number. Then the document's BeforeSave runs (its totals over the lines; the
// sender is the dialog), a currency document recalculates itself, the document is stored keeping
// its modified flag, and the process's check and update procedures of the save run.
bool SaveFlowDocChecked(TpdFlowDocDatNum *doc, bool usesNumbering, QObject *sender = nullptr);
// The process's check procedures of the print, then its update procedures of the print with the
// document id.
void RunFlowDocPrintProcs(TpdFlowDoc *doc);
// The print form of the document's process whose procedure is the name; none for an empty or an
// unknown name (the user then picks among the print forms).
TObjectID FlowDocPrintFormId(TpdFlowDoc *doc, const QString &procName);
// The head is locked exactly while the document has lines and the dialog locks it with them.
inline bool FlowDocHeadLocked(bool lockHeadWithLines, int lineCount)
{
    return lockHeadWithLines && lineCount > 0;
}
