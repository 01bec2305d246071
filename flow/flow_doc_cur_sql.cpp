// Mappers of the currency and sum documents and of the lines with a currency and sums.
#include "flow_doc_cur_sql.h"

#include "flow_doc_cur.h"

// Binds the properties of currency documents, sum documents and their lines to table columns, one
// layer per class. The session-only constructors delegate to the full ones with default column
// switches or empty strings. A full constructor runs its base first and then adds its own fields,
// so a sum document has the dated document's fields, then the currency, then the totals. The line
// mappers hand docColumn and docTable unchanged down to TdmFlowLineDatNum3.
TdmFlowDocCur3::TdmFlowDocCur3(TDMSession *session)
    : TdmFlowDocCur3(session, TFlowDocColumns())
{ }

TdmFlowDocCur3::TdmFlowDocCur3(TDMSession *session, const TFlowDocColumns &columns)
    : TdmFlowDocDatNum3(session, columns)
{
    const QMetaObject *c = &TpdFlowDocCur::staticMetaObject;
    // Properties are named by strings, so the compiler does not notice when one is renamed in
    // TpdFlowDocCur.
    AddField(c, QStringLiteral("CurrencyId"), QStringLiteral("currency_id"), QStringLiteral("CURRENCY"));
    // With the switch off the mapper has no Course field at all, while CurrencyId is mapped either
    // way.
    if (m_columns.course)
        AddField(c, QStringLiteral("Course"), QStringLiteral("course"));
}

TdmFlowDocSum3::TdmFlowDocSum3(TDMSession *session)
    : TdmFlowDocSum3(session, TFlowDocColumns())
{ }

TdmFlowDocSum3::TdmFlowDocSum3(TDMSession *session, const TFlowDocColumns &columns)
    : TdmFlowDocCur3(session, columns)
{
    const QMetaObject *c = &TpdFlowDocSum::staticMetaObject;
    AddField(c, QStringLiteral("PSum"), QStringLiteral("psum_curr"));
    AddField(c, QStringLiteral("PSumNds"), QStringLiteral("psum_nds_curr"));
    AddField(c, QStringLiteral("PSumWithNds"), QStringLiteral("psum_s_nds_curr"));
}

TdmFlowLineCur3::TdmFlowLineCur3(TDMSession *session)
    : TdmFlowLineCur3(session, QString(), QString())
{ }

// Adds no fields; the sum line mappers below build on this layer.
TdmFlowLineCur3::TdmFlowLineCur3(TDMSession *session, const QString &docColumn, const QString &docTable)
    : TdmFlowLineDatNum3(session, docColumn, docTable)
{ }

TdmFlowLineSum3::TdmFlowLineSum3(TDMSession *session)
    : TdmFlowLineSum3(session, QString(), QString())
{ }

TdmFlowLineSum3::TdmFlowLineSum3(TDMSession *session, const QString &docColumn, const QString &docTable)
    : TdmFlowLineCur3(session, docColumn, docTable)
{
    const QMetaObject *c = &TpdFlowLineSum::staticMetaObject;
    // The dotted names go through the line's Sum, whereas documents name PSum directly; the three
    // sum columns are called the same in both.
    AddField(c, QStringLiteral("Sum.PSum"), QStringLiteral("psum_curr"));
    AddField(c, QStringLiteral("Sum.Nds"), QStringLiteral("percent_nds"));
    AddField(c, QStringLiteral("Sum.PSumNds"), QStringLiteral("psum_nds_curr"));
    AddField(c, QStringLiteral("Sum.PSumWithNds"), QStringLiteral("psum_s_nds_curr"));
}

TdmFlowLineSumNde3::TdmFlowLineSumNde3(TDMSession *session)
    : TdmFlowLineSumNde3(session, QString(), QString())
{ }

TdmFlowLineSumNde3::TdmFlowLineSumNde3(TDMSession *session, const QString &docColumn, const QString &docTable)
    : TdmFlowLineSum3(session, docColumn, docTable)
{
    const QMetaObject *c = &TpdFlowLineSumNDE::staticMetaObject;
    AddField(c, QStringLiteral("Sum.PSumNde"), QStringLiteral("psum_nde"));
    AddField(c, QStringLiteral("Sum.PSumNdsNde"), QStringLiteral("psum_nds_nde"));
    AddField(c, QStringLiteral("Sum.PSumWithNdsNde"), QStringLiteral("psum_s_nds_nde"));
}

TdmFlowLineSumNde3Kol::TdmFlowLineSumNde3Kol(TDMSession *session)
    : TdmFlowLineSumNde3Kol(session, QString(), QString())
{ }

TdmFlowLineSumNde3Kol::TdmFlowLineSumNde3Kol(TDMSession *session, const QString &docColumn,
                                             const QString &docTable)
    : TdmFlowLineSumNde3(session, docColumn, docTable)
{
    // Quantity and price are looked up in the same TpdFlowLineSumNDE class as the base mapper's
    // fields.
    const QMetaObject *c = &TpdFlowLineSumNDE::staticMetaObject;
    AddField(c, QStringLiteral("Sum.Kol"), QStringLiteral("kol"));
    AddField(c, QStringLiteral("Sum.PCost"), QStringLiteral("cost_curr"));
}
