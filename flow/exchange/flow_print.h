// The print procedures of a document: its process's print forms opened through the report side.
#pragma once

#include <core/base/fw_types.h>

#include <QString>
#include <QVariant>

#include <functional>

class TPDObject;
class TpdProcessOutList;

// One show call of a report or form class, as the print procedures make it.
struct TFlowPrintCall
{
    QString className;   // the report class, or the form class ("TFormBaseReportPattern" when none)
    bool byForm = false; // a form class (the print form's name began with "-")
    int operation = 1;   // the first, second (the second flag) or third (PrintDocByForm) show operation
    QVariant params;     // the document's id, or the ids of the selected documents
    bool modal = true;
    QString reportPath;  // the report file of a form; empty for a report class
    QString displayText;
    QString info;
    QString printVariant;
    QVariant extraParams;
    int extra = 0;
    QString reportName;  // the report of a report class (the print form's FilePath), or the form name
};

// What the print procedures need of the form side, filled by the windows: whether a form class
// is registered, the show operation of the forms, and the chooser of the print forms (task-tree
// number 6110, "Печатные формы"): the chosen form's id, 0 for none. Report classes are found in
// the report registry and shown through their class operations; the two report parts of the
// hooks, when set, take the registry's place (tests).
struct TFlowPrintHooks
{
    std::function<bool(const QString &name)> reportClassExists;
    std::function<bool(const QString &name)> formClassExists;
    std::function<void(const TFlowPrintCall &call)> show;
    std::function<TObjectID(TPDObject *document, TpdProcessOutList *forms)> chooseForm;
};
TFlowPrintHooks &FlowPrintHooks();

// Prints a document by one of its process's print forms: the one of that id, the only one, or
// the one the user chooses; nothing without a document or print forms. An unregistered report
// class fails with "ReportFormClass <name> not registered".
void PrintFlowDoc(TPDObject *document, bool flag1, bool flag2, const QVariant &params, TObjectID procOutId, int extra);
// The print of several selected documents: their ids as the parameters, no display text.
void PrintFlowDocWithParams(TPDObject *document, bool flag1, bool flag2, const QVariantList &ids, int extra);
// Prints by the form named by the print form's name less its first character.
void PrintDocByForm(TPDObject *document, TObjectID procOutId);
// Prints a document by a print form of its process (the one of that id, else the first: an
// unattended print asks nobody) into the PDF file of that name (without ".pdf") in that folder;
// false when its process has no print form. Only report classes print to a file; a form print
// fails with "ReportFormClass <name> not registered".
bool PrintFlowDocToFile(TPDObject *document, const QString &fileName, const QString &folder,
    TObjectID procOutId = TObjectID());
