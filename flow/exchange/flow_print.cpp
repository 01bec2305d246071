// The print procedures of a document.
#include "flow_print.h"

#include <flow/flow_doc.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <reports/report_registry.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>

TFlowPrintHooks &FlowPrintHooks()
{
    // One set of hooks serves the whole program, created at the first call and returned by
    // reference so that it can be filled. An empty std::function raises when called, so users of a
    // hook test it first, as the functions below do.
    static TFlowPrintHooks hooks;
    return hooks;
}

namespace {

// The print form to use, or none.
TpdProcessOut *choosePrintForm(TpdFlowDoc *doc, TObjectID procOutId)
{
    // A null document, process or list ends here with no form. The callers rely on this: once they
    // have a form, they use the document without testing it again.
    TpdProcessIn *process = doc ? doc->FlowProcessIn() : nullptr;
    TpdProcessOutList *forms = process ? process->ProcessPrintList() : nullptr;
    if (!forms || forms->Count() == 0)
        return nullptr;
    // A given id is binding. When no form of the process has it, nothing is chosen, and neither
    // the only form nor the user's choice takes its place.
    if (!procOutId.isNull()) {
        for (int i = 0; i < forms->Count(); ++i)
            if (forms->ItemAt(i)->GetID() == procOutId)
                return forms->ItemAt(i);
        return nullptr;
    }
    if (forms->Count() == 1)
        return forms->ItemAt(0);
    // Without a chooser the id stays null, so a process with several forms prints nothing. The
    // chosen id is looked up in the list again, and an id from elsewhere also gives no form.
    const TObjectID chosen = FlowPrintHooks().chooseForm ? FlowPrintHooks().chooseForm(doc, forms) : TObjectID();
    for (int i = 0; !chosen.isNull() && i < forms->Count(); ++i)
        if (forms->ItemAt(i)->GetID() == chosen)
            return forms->ItemAt(i);
    return nullptr;
}

QString notRegistered(const QString &name)
{
    return QStringLiteral("ReportFormClass ") + name + QStringLiteral(" not registered");
}

bool reportClassExists(const QString &name)
{
    if (FlowPrintHooks().reportClassExists)
        return FlowPrintHooks().reportClassExists(name);
    return bool(LookupReportClass(name));
}

// A report class's own class operation: the first shows the report, the second prints it with
// Extra as the output kind. The report's name (the print form's FilePath) is its code, the
// extra parameters its added data, the print variant its template suffix and Info its filter name.
void showReportClass(const TFlowPrintCall &call)
{
    // The registry is asked again although printByForm has tested the name, because a
    // reportClassExists hook may accept a class the registry does not hold.
    const TReportClass cls = LookupReportClass(call.className);
    if (!cls)
        throw EFWError(notRegistered(call.className));
    if (call.operation == 2)
        cls.PrintReport(call.params, call.modal, nullptr, call.reportName, 1, call.extraParams, call.extra,
            call.printVariant, call.info, QString(), call.reportPath);
    else
        cls.ShowReport(call.params, call.modal, nullptr, call.reportName, 1, call.extraParams, call.printVariant,
            call.info, QString(), call.reportPath);
}

void showPrint(const TFlowPrintCall &call)
{
    // The hook takes calls of both kinds. Without it only report classes can be shown, through the
    // registry, and a form call fails below.
    if (FlowPrintHooks().show) {
        FlowPrintHooks().show(call);
        return;
    }
    if (call.byForm)
        throw EFWError(notRegistered(call.className));
    showReportClass(call);
}

void printByForm(TpdFlowDoc *doc, TpdProcessOut *form, bool flag1, bool flag2, const QVariant &params,
    const QVariant &extraParams, bool withDisplayText, int extra)
{
    TFlowPrintCall call;
    // flag2 selects the second operation, and only then is extra passed on. flag1 makes a report
    // class non-modal, while a form is modal whatever flag1 says.
    call.operation = flag2 ? 2 : 1;
    call.extra = flag2 ? extra : 0;
    call.params = params;
    call.info = form->Info();
    call.printVariant = doc->GetPrintVariant();
    call.extraParams = extraParams;
    QString text;
    if (withDisplayText)
        doc->GetDisplayText(text);
    const QString name = form->ProcExport();
    // "-TFormX" names the form class TFormX. If that class is not known, TFormBaseReportPattern is
    // opened in its place, and reportName still carries "TFormX" to tell it which form was meant.
    if (name.startsWith(QLatin1Char('-'))) {
        const QString formClass = name.mid(1);
        const bool known = FlowPrintHooks().formClassExists && FlowPrintHooks().formClassExists(formClass);
        call.byForm = true;
        call.className = known ? formClass : QStringLiteral("TFormBaseReportPattern");
        call.modal = true;
        call.reportPath = form->FilePath();
        call.displayText = text;
        call.reportName = formClass;
    } else {
        if (!reportClassExists(name))
            throw EFWError(notRegistered(name));
        call.className = name;
        call.modal = !flag1;
        // FilePath is the report's name for a report class, but the report's path in the form
        // branch above.
        call.reportName = form->FilePath();
    }
    showPrint(call);
}

} // namespace

void PrintFlowDoc(TPDObject *document, bool flag1, bool flag2, const QVariant &params, TObjectID procOutId, int extra)
{
    auto *doc = qobject_cast<TpdFlowDoc *>(document);
    TpdProcessOut *form = choosePrintForm(doc, procOutId);
    if (!form)
        return;
    // The document's id becomes the main parameter, and the caller's params travel as the extra
    // parameters.
    printByForm(doc, form, flag1, flag2, IDToStr(doc->GetID()), params, true, extra);
}

void PrintFlowDocWithParams(TPDObject *document, bool flag1, bool flag2, const QVariantList &ids, int extra)
{
    // This document only supplies the process and its print forms. What gets printed is decided by
    // ids.
    auto *doc = qobject_cast<TpdFlowDoc *>(document);
    TpdProcessOut *form = choosePrintForm(doc, TObjectID());
    if (!form)
        return;
    printByForm(doc, form, flag1, flag2, ids, QVariant(), false, extra);
}

void PrintDocByForm(TPDObject *document, TObjectID procOutId)
{
    auto *doc = qobject_cast<TpdFlowDoc *>(document);
    TpdProcessOut *form = choosePrintForm(doc, procOutId);
    if (!form)
        return;
    TFlowPrintCall call;
    call.byForm = true;
    call.operation = 3;
    // The first character is dropped without looking at it, and the class is used as named, with
    // no test by formClassExists and no fallback class.
    call.className = form->ProcExport().mid(1);
    call.params = IDToStr(doc->GetID());
    doc->GetDisplayText(call.displayText);
    call.info = form->Info();
    call.printVariant = doc->GetPrintVariant();
    call.reportPath = form->FilePath();
    call.reportName = call.className;
    showPrint(call);
}

bool PrintFlowDocToFile(TPDObject *document, const QString &fileName, const QString &folder, TObjectID procOutId)
{
    auto *doc = qobject_cast<TpdFlowDoc *>(document);
    TpdProcessIn *process = doc ? doc->FlowProcessIn() : nullptr;
    TpdProcessOutList *forms = process ? process->ProcessPrintList() : nullptr;
    if (!forms || forms->Count() == 0)
        return false;
    // choosePrintForm is called only with an id here, so it never reaches the chooser and no
    // window can stop an unattended print.
    TpdProcessOut *form = procOutId.isNull() ? forms->ItemAt(0) : choosePrintForm(doc, procOutId);
    if (!form)
        return false;
    const QString name = form->ProcExport();
    // A name with "-" gets an empty class on purpose, which leads to the error below. The registry
    // is asked directly, past the reportClassExists hook, since the export needs the class itself.
    const TReportClass cls = name.startsWith(QLatin1Char('-')) ? TReportClass() : LookupReportClass(name);
    if (!cls)
        throw EFWError(notRegistered(name.startsWith(QLatin1Char('-')) ? name.mid(1) : name));
    cls.ExportReportPdf(IDToStr(doc->GetID()), fileName, nullptr, form->FilePath(), 1, QVariant(), 0,
        doc->GetPrintVariant(), form->Info(), QString(), QString(), false, folder);
    return true;
}
