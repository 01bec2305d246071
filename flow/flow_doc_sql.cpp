// Mapper bases of flow documents and their lines.
#include "flow_doc_sql.h"

#include "flow_doc.h"
#include "flow_doc_datnum.h"
#include "flow_sql.h"

#include <core/model/dmsession.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <refbooks/sprstd_constants.h>

#include <memory>

namespace {

// A work-period bound counts only when it lies after the zero date.
QString periodBound(TDMSession *session, TDateTime value)
{
    // The empty string is the signal for "no bound", which both callers that build conditions test
    // before adding a comparison.
    if (value.value <= 0)
        return QString();
    // The session's date literal comes quoted; the conditions put their own quotes around it.
    QString text = session->DateToSQL(value.toDate());
    // Turns '2024-03-05' with its quotes into 2024-03-05. The length test keeps a lone quote from
    // counting as both the opening and the closing one, and text without quotes at both ends
    // passes through unchanged.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('\'')) && text.endsWith(QLatin1Char('\'')))
        text = text.mid(1, text.size() - 2);
    return text;
}

// The end bound of a work period: the start of the day after its last day, compared with "<",
// so that rows of the last day stored after midnight (dates are timestamps) stay in the period.
QString periodEndBound(TDMSession *session, TDateTime value)
{
    if (value.value <= 0)
        return QString();
    // A period ending on 31 January gives the bound 1 February, so a row stamped 31 January 15:30
    // still passes "<" while one at midnight on 1 February does not. The zero test has to come
    // before this step, because adding a day to an empty date could make it look like a real
    // bound.
    return periodBound(session, TDateTime::fromDate(value.toDate().addDays(1)));
}

} // namespace

// Returns a complete where clause that callers extend with " and ...". The column name goes into
// the SQL as it is, so it must come from code and not from user input.
QString MakePeriodWhere(TDMSession *session, const QString &column)
{
    // The condition that is true for every row keeps the clause valid when neither bound is set,
    // and lets each later part start with "and".
    QString where = QStringLiteral(" where 0 = 0 ");
    const QString start = periodBound(session, GetDateWPeriodBegin(session));
    const QString end = periodEndBound(session, GetDateWPeriodEnd(session));
    if (!start.isEmpty())
        where += QStringLiteral(" and ") + column + QStringLiteral(" >= '") + start + QStringLiteral("'");
    if (!end.isEmpty())
        where += QStringLiteral(" and ") + column + QStringLiteral(" < '") + end + QStringLiteral("'");
    return where;
}

// Gives the same period as MakePeriodWhere but without the word "where", for use inside a larger
// condition. For March 2024 and the field dat the result has the form dat >= '2024-03-01' and dat
// < '2024-04-01'; with one bound only that half remains, and with none it is 0=0. The extra
// condition is joined without parentheses, so one with an "or" at its top level must bring its
// own, or it would let in rows outside the period.
QString TpdFlowDoc::MakePeriodCondition(TDMSession *session, const QString &fieldName, const QString &extra)
{
    const QString start = periodBound(session, GetDateWPeriodBegin(session));
    const QString end = periodEndBound(session, GetDateWPeriodEnd(session));
    QString condition;
    if (!start.isEmpty() && !end.isEmpty())
        condition = fieldName + QStringLiteral(" >= '") + start + QStringLiteral("'") + QStringLiteral(" and  ")
            + fieldName + QStringLiteral(" < '") + end + QStringLiteral("'");
    else if (!start.isEmpty())
        condition = fieldName + QStringLiteral(" >= '") + start + QStringLiteral("'");
    else if (!end.isEmpty())
        condition = fieldName + QStringLiteral(" < '") + end + QStringLiteral("'");
    else
        condition = QStringLiteral("0=0");
    // An empty extra condition would leave a dangling "and".
    if (!extra.isEmpty())
        condition += QStringLiteral(" and ") + extra;
    return condition;
}

// The numerator is found through the document's process, so all processes with the same
// sequences_id share one run of numbers. The inner join leaves out documents that have no process.
// Table and column names come from the virtual methods, which is how a concrete mapper adapts the
// query without rewriting it. The document's own id is excluded, so saving it again does not clash
// with itself.
template<class Base>
QString TFlowDocMapperOf<Base>::NumberUniqueSQL(bool asText, bool withPeriod) const
{
    const QString num = QStringLiteral("d.") + NumberFieldName();
    QString sql = QStringLiteral("select d.") + this->IdFieldName() + QStringLiteral(" from ") + this->TableName()
        + QStringLiteral(" d join flow_process_in p on p.id = d.") + ProcessFieldName()
        + QStringLiteral(" where p.sequences_id = :NUMERATOR_ID and d.") + this->IdFieldName()
        + QStringLiteral(" <> :DOC_ID");
    // "between" includes both ends, so a document dated exactly at DAT_END counts.
    if (withPeriod)
        sql += QStringLiteral(" and d.") + DateFieldName() + QStringLiteral(" between :DAT_BEG and :DAT_END");
    // Casting the column lets a numeric column be compared with text as well. The text has to
    // match exactly: '007' does not find a stored '7', while in the numeric branch both would be
    // bound as 7.
    sql += asText ? QStringLiteral(" and cast(") + num + QStringLiteral(" as varchar(60)) = :NUM_TEXT")
                  : QStringLiteral(" and ") + num + QStringLiteral(" = :NUM_VALUE");
    return sql;
}

// The two flags decide both the SQL text and which parameters are bound, so a placeholder added to
// NumberUniqueSQL needs its binding here under the same condition.
template<class Base>
bool TFlowDocMapperOf<Base>::IsNumberUsed(const QVariant &number, TObjectID numeratorId, TObjectID docId,
                                          TDateTime start, TDateTime end)
{
    // The type of the variant decides, not its content: a string "15" is compared as text, a
    // number 15 as a number.
    const bool asText = number.typeId() == QMetaType::QString;
    // Only the end is tested. With a null end the start is ignored too and the number must be
    // unique over all dates; with an end given, the start is bound as it is and should be set.
    const bool withPeriod = !end.isNull();
    TSQLParams params;
    BindID(params, QStringLiteral("NUMERATOR_ID"), numeratorId);
    BindID(params, QStringLiteral("DOC_ID"), docId);
    if (withPeriod) {
        BindDateTime(params, QStringLiteral("DAT_BEG"), start);
        BindDateTime(params, QStringLiteral("DAT_END"), end);
    }
    if (asText)
        BindText(params, QStringLiteral("NUM_TEXT"), number.toString());
    else
        BindFloat(params, QStringLiteral("NUM_VALUE"), number.toDouble());
    // A query of its own, freed on return or when opening throws.
    std::unique_ptr<TSDQuery> query(this->SQLSession()->NewQuery());
    this->OpenSQLWithParams(NumberUniqueSQL(asText, withPeriod), QString(), params, query.get());
    // At the end straight after opening means no row was found. This must be read before Close.
    const bool used = !query->Eof();
    query->Close();
    return used;
}

// Expects the id of the source document, not of the document to open, and leaves the mapper on
// those rows.
template<class Base>
void TFlowDocMapperOf<Base>::OpenByDocID(TObjectID docId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("SOURCE_DOC_ID"), docId);
    // The members are reached through "this->" because names from a base that depends on a
    // template parameter are not found otherwise.
    this->OpenSQLWithParams(this->SelectSQL() + QStringLiteral(" where ") + SourceDocFieldName()
                                + QStringLiteral(" = :SOURCE_DOC_ID"),
                            QString(), params);
}

// The method bodies are in this source file, so only the bases listed here can be linked from
// elsewhere; a further mapper family needs its own line.
template class TFlowDocMapperOf<TSQLObject>;
template class TFlowDocMapperOf<TSQLObject2>;
template class TFlowDocMapperOf<TSQLObject3>;

// --- the older families: status and process (and state) by hand -------------------------------

TSQLpdFlowDoc::TSQLpdFlowDoc(TDMSession *session)
    : TFlowDocMapperOf(session)
{ }

// A mapper that overrides this to load its own columns has to call this version as well, or status
// and process stay unset. The object must be a TpdFlowDoc, as the cast is not checked.
void TSQLpdFlowDoc::LoadFields(TPDObject *object)
{
    auto *doc = static_cast<TpdFlowDoc *>(object);
    doc->SetProcessStatusID(GetObjectID(QStringLiteral("status")));
    doc->SetFlowProcessInID(GetObjectID(ProcessFieldName()));
}

// The mirror of LoadFields: a column added to one belongs in the other, or its value is lost
// between saving and loading.
void TSQLpdFlowDoc::SaveFields(TPDObject *object)
{
    auto *doc = static_cast<TpdFlowDoc *>(object);
    SetObjectID(QStringLiteral("status"), doc->ProcessStatusID());
    SetObjectID(ProcessFieldName(), doc->FlowProcessInID());
}

TSQLpdFlowDoc2::TSQLpdFlowDoc2(TDMSession *session)
    : TFlowDocMapperOf(session)
{ }

void TSQLpdFlowDoc2::LoadFields(TPDObject *object)
{
    auto *doc = static_cast<TpdFlowDoc *>(object);
    doc->SetProcessStatusID(GetObjectID(QStringLiteral("status")));
    doc->SetFlowProcessInID(GetObjectID(ProcessFieldName()));
    // The state is the one column this family has beyond the oldest one; SaveFields below writes
    // it back.
    doc->SetConditionID(GetObjectID(QStringLiteral("condition_id")));
}

void TSQLpdFlowDoc2::SaveFields(TPDObject *object)
{
    auto *doc = static_cast<TpdFlowDoc *>(object);
    SetObjectID(QStringLiteral("status"), doc->ProcessStatusID());
    SetObjectID(ProcessFieldName(), doc->FlowProcessInID());
    SetObjectID(QStringLiteral("condition_id"), doc->ConditionID());
}

// --- the declarative family --------------------------------------------------------------------

TSQLpdFlowDoc3::TSQLpdFlowDoc3(TDMSession *session)
    : TSQLpdFlowDoc3(session, TFlowDocColumns())
{ }

// The switches are copied into m_columns before the body runs, because they decide which fields
// are registered. A workflow document gets the monitor line and GUID, any other gets status,
// process and state, never both sets. The process column is written out here, as a virtual call in
// a constructor would not reach a subclass's ProcessFieldName.
TSQLpdFlowDoc3::TSQLpdFlowDoc3(TDMSession *session, const TFlowDocColumns &columns)
    : TFlowDocMapperOf(session)
    , m_columns(columns)
{
    const QMetaObject *c = &TpdFlowDoc::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"), QString(), 32);
    if (m_columns.workflow) {
        AddField(c, QStringLiteral("MonitorLineID"), QStringLiteral("flow_monitor_line_id"),
                 QStringLiteral("FLOW_MONITOR_LINE"));
        AddField(c, QStringLiteral("GUID"), QStringLiteral("guid"), QString(), 50);
    } else {
        AddField(c, QStringLiteral("ProcessStatusID"), QStringLiteral("status"), QStringLiteral("PROCESS_STATUS"));
        AddField(c, QStringLiteral("FlowProcessInID"), QStringLiteral("flow_process_in_id"),
                 QStringLiteral("FLOW_PROCESS_IN"));
        AddField(c, QStringLiteral("ConditionID"), QStringLiteral("condition_id"), QStringLiteral("FLOW_CONDITION"));
    }
}

TdmFlowDocDatNum3::TdmFlowDocDatNum3(TDMSession *session)
    : TdmFlowDocDatNum3(session, TFlowDocColumns())
{ }

// The base constructor has already added the common columns; this one adds the date and then the
// number columns that are switched on. With the default switches that is Dat and Num, without
// NumStr.
TdmFlowDocDatNum3::TdmFlowDocDatNum3(TDMSession *session, const TFlowDocColumns &columns)
    : TSQLpdFlowDoc3(session, columns)
{
    const QMetaObject *c = &TpdFlowDocDatNum::staticMetaObject;
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
    if (m_columns.num)
        AddField(c, QStringLiteral("Num"), QStringLiteral("Num"));
    if (m_columns.numStr)
        AddField(c, QStringLiteral("NumStr"), QStringLiteral("NumStr"), QString(), 60);
}

void TdmFlowDocDatNum3::OpenByNum(const QString &text)
{
    TSQLParams params;
    // NumStr wins when the mapper has both columns, whereas NumberFieldName picks it for the
    // uniqueness check only when Num is switched off.
    if (m_columns.numStr) {
        // Both sides are put in upper case, so "ab-12" finds "AB-12".
        BindText(params, QStringLiteral("NUM_TEXT"), text.toUpper());
        OpenSQLWithParams(SelectSQL() + QStringLiteral(" where upper(NumStr) = :NUM_TEXT"), QString(), params);
        return;
    }
    // A number column: the text is compared as the number it writes; no number, no rows.
    bool ok = false;
    const double number = QString(text).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    BindFloat(params, QStringLiteral("NUM_VALUE"), number);
    // Text that is no number still opens the mapper, with an empty result, so callers need no
    // separate error path.
    OpenSQLWithParams(SelectSQL() + (ok ? QStringLiteral(" where Num = :NUM_VALUE") : QStringLiteral(" where 1 = 0")),
                      QString(), params);
}

// The condition must not be empty, as it follows an "and", and one with a top-level "or" needs its
// own parentheses to stay within the period.
void TdmFlowDocDatNum3::OpenByPeriodWhere(const QString &where)
{
    OpenSQL(SelectSQL() + MakePeriodWhere(Session(), QStringLiteral("Dat")) + QStringLiteral(" and ") + where,
            QString());
}

// --- lines ---------------------------------------------------------------------------------------

TdmFlowLineDatNum3::TdmFlowLineDatNum3(TDMSession *session)
    : TdmFlowLineDatNum3(session, QString(), QString())
{ }

TdmFlowLineDatNum3::TdmFlowLineDatNum3(TDMSession *session, const QString &docColumn, const QString &docTable)
    : TSQLObject3(session)
    , m_docColumn(docColumn)
{
    const QMetaObject *c = &TpdFlowLineDatNum::staticMetaObject;
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    // Without a column name the owner document is not mapped at all, which is what the
    // one-argument constructor gives.
    if (!m_docColumn.isEmpty())
        AddField(c, QStringLiteral("DocId"), m_docColumn, docTable);
    AddField(c, QStringLiteral("ConditionID"), QStringLiteral("line_condition_id"), QStringLiteral("FLOW_CONDITION"));
}

// Needs a mapper built with a document column, since m_docColumn becomes the left side of the
// comparison.
void TdmFlowLineDatNum3::OpenByDocID(TObjectID docId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("DOC_ID"), docId);
    OpenSQLWithParams(SelectSQL() + QStringLiteral(" where ") + m_docColumn + QStringLiteral(" = :DOC_ID"), QString(),
                      params);
}
