// The variables that report scripts and report templates see at each evaluation.
#pragma once

#include <core/base/fw_types.h>

#include <QList>
#include <QString>
#include <QVariant>

#include <utility>

class TDMSession;
class TReportPattern;
class TpdTree;

// What a report form was opened with: its session, the task-tree node (none when opened by
// code), whether it has a report code with the document ids, its filter name and its period.
struct TReportVariableContext
{
    TDMSession *Session = nullptr;
    TpdTree *Node = nullptr;
    bool HasCode = false;
    QVariant DocIds;
    QString FilterName;
    TDateTime DateBegin;
    TDateTime DateEnd;
};

// The document ids as script text: one id, or the ids of an array joined by ", ".
QString DocIdsText(const QVariant &docIds);
bool DocIdsIsArray(const QVariant &docIds);

// The base script variables: MultiSelect and DocID only with a report code, TreeFilter only
// with a node, then IsAdmin, IsTreeAdmin, UserGroupID, UserID, DateWork, FilterName,
// CurrentOrgID and CurrencyID.
void AddReportScriptVariables(TReportPattern &pattern, const TReportVariableContext &context);

// The flight variables of an XML text: for flight k of "/flights/flight" each child element
// as its name + k; then "date" + k and "number" + k empty for k up to 30. A text that is no
// XML gives only the empty ones.
void AddFlightVariables(TReportPattern &pattern, const QByteArray &xml);

// The template variables in their order: names that begin with a blank are categories (" Zelmar",
// " CurrentOrg Params") with no value. Values are typed and never quoted: a text stays as it is.
using TReportVariableList = QList<std::pair<QString, QVariant>>;
TReportVariableList ReportTemplateVariables(const TReportVariableContext &context);
