// The entry engine: turns a document of a business process into accounting entries by the
// templates of the process's accounting operations.
#pragma once

#include <core/base/fw_types.h>

#include <QString>

#include <utility>

class TDMSession;
class TFWObject;
class TPDList;
class TPDObject;
class TpdBalanceSettingNew;
class TpdClassWire;
class TpdWireDocDetailList;

// The refusal of a second posting of a document under one process.
inline const char *const WirePostedTwiceText = "Проводки по документу уже сформированы. Сначала удалите проводки";

// Stateless: a procedure creates it, calls one operation and frees it. Every operation takes
// the owner through which objects are loaded and saved (a session or an object under one),
// saves into the owner's open transaction and neither commits nor rolls back; a stop leaves
// what was saved so far to the caller's rollback. Warnings are message boxes followed by the
// silent abort.
class TExportProcess
{
public:
    // Stores the values of the document's fields and of its grouped lines that the field file
    // of the process names, in wire_doc_detail, under the document's own process. Refuses a
    // document whose entries are already made.
    void StoreFieldValues(TFWObject *owner, const QString &className, TObjectID processId, TObjectID docId);
    // Stores one value per description for the object (a line when lineId is not 0): the value
    // of the property the description names, as text, with its analytic item when the field has
    // a table. A value empty or "0", or one that cannot be read or stored, is left out.
    void StoreValues(TFWObject *owner, TpdWireDocDetailList *descriptions, TPDObject *object, TObjectID docId,
                     TObjectID lineId, TObjectID processId);
    // Merges the lines that agree in every line field with a table: numbers are summed, texts
    // joined (the later line's text, " - ", this one's), other values kept from the group's first
    // line, which stays in the list. Lines are taken in id order, so groups are reproducible.
    void GroupLines(TPDList *lines, TpdWireDocDetailList *lineDescriptions);
    // Applies the templates of the operation (0: of every operation of the document's process)
    // to the stored values and marks the document posted (status 6). Refuses a document whose
    // entries are already made.
    void ExportByStoredValues(TFWObject *owner, const QString &className, TObjectID operationId, TObjectID docId);
    // Applies one template to the document values and the line values (the document values
    // again for a template per document); conditionChecked skips the template's condition.
    // docId stands for the document when its values are empty.
    void MakeEntry(TFWObject *owner, TpdBalanceSettingNew *setting, TObjectID processId,
                   TpdWireDocDetailList *docValues, TpdWireDocDetailList *lineValues, bool conditionChecked,
                   TObjectID docId = TObjectID());

    // The analytic item that stands for the row of the table with that id (0 for "0" or none).
    TObjectID FindAnalyticById(TFWObject *owner, const QString &value, const QString &tableName);
    // The analytic item that stands for that value of the table (0 for an empty value or none).
    TObjectID FindAnalyticByValue(TFWObject *owner, const QString &value, const QString &tableName);

    // The readers of the template fields over the two value lists: "[Name]" is a document
    // field, "[.Name]" a line field.
    TObjectID ReadId(const QString &reference, TpdWireDocDetailList *docValues, TpdWireDocDetailList *lineValues);
    double ReadNumber(const QString &reference, TpdWireDocDetailList *docValues, TpdWireDocDetailList *lineValues);
    QString ReadText(const QString &reference, TpdWireDocDetailList *docValues, TpdWireDocDetailList *lineValues);
    // The analytic item and table of the value.
    std::pair<TObjectID, QString> ReadAnalytic(const QString &reference, TpdWireDocDetailList *docValues,
                                               TpdWireDocDetailList *lineValues);
    // Every reference of the text replaced by its value ("0" when not found), scanning once from
    // left to right: a replaced value is not read again, an unmatched bracket stays as it is.
    QString Substitute(const QString &text, TpdWireDocDetailList *docValues, TpdWireDocDetailList *lineValues);
    // The formula evaluated with the references as its variables, then the sign rule: "+" the
    // absolute value, "-" its negative, empty the value as it is.
    double Evaluate(const QString &formula, const QString &sign, TpdWireDocDetailList *docValues,
                    TpdWireDocDetailList *lineValues);
    // The template's condition: both texts substituted and upper-cased, compared as texts by
    // "=", ">", "<" or "<>"; any other symbol is false; no condition is true.
    bool ConditionHolds(TpdBalanceSettingNew *setting, TpdWireDocDetailList *docValues,
                        TpdWireDocDetailList *lineValues);

    // Posts an in-memory carrier with its lines by every operation of its process, reading the
    // values straight from the objects (nothing is stored but entries; the carrier's status is
    // left alone). Refuses a carrier whose source document has entries of the process.
    void ExportByObjects(TFWObject *owner, TpdClassWire *document, TPDList *lines);
    // Fill the values (copies of the descriptions) from the carrier or from one of its lines:
    // plain fields by name, "Analitic…" fields by their id and table; a value empty or "0" is
    // removed, one that cannot be read stays as the description was.
    void FillFromClassWire(TFWObject *owner, TPDObject *document, TpdWireDocDetailList *values, TObjectID processId);
    void FillFromClassWireLine(TFWObject *owner, TPDObject *line, TpdWireDocDetailList *values, TObjectID processId);
    // The template's condition on the objects: "[Name]" a property of the document, "[.Name]"
    // one of the line; compared as ConditionHolds compares.
    bool CheckCondition(TpdBalanceSettingNew *setting, TPDObject *document, TPDObject *line);

    // A number as stored values and formulas read it: "." before the fraction, at most 15
    // significant digits, the shortest such text, never an exponent.
    static QString NumberText(double value);
    // A stored number text read back; false when it is none.
    static bool ReadNumberText(const QString &text, double &value);
    // Refuses a line filter of a template that holds a statement separator or a comment.
    static void CheckLineFilter(const QString &filter);
};
