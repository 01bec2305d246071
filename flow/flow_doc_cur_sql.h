// Mappers of the currency and sum documents and of the lines with a currency and sums.
#pragma once

#include "flow_doc_sql.h"

// Currency documents: currency_id and (while the switch is on) course.
class TdmFlowDocCur3 : public TdmFlowDocDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFlowDocCur3(TDMSession *session);
    TdmFlowDocCur3(TDMSession *session, const TFlowDocColumns &columns);
};

// Sum documents: the three totals in the document's currency.
class TdmFlowDocSum3 : public TdmFlowDocCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowDoc IDMFlowDocDatNum)
public:
    Q_INVOKABLE explicit TdmFlowDocSum3(TDMSession *session);
    TdmFlowDocSum3(TDMSession *session, const TFlowDocColumns &columns);
};

// Lines of currency documents: the columns of every line.
class TdmFlowLineCur3 : public TdmFlowLineDatNum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFlowLineCur3(TDMSession *session);
    TdmFlowLineCur3(TDMSession *session, const QString &docColumn, const QString &docTable);
};

// Sum lines: sum, VAT rate, VAT and sum with VAT in the document's currency.
class TdmFlowLineSum3 : public TdmFlowLineCur3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFlowLineSum3(TDMSession *session);
    TdmFlowLineSum3(TDMSession *session, const QString &docColumn, const QString &docTable);
};

// Sum lines with the national-currency figures.
class TdmFlowLineSumNde3 : public TdmFlowLineSum3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFlowLineSumNde3(TDMSession *session);
    TdmFlowLineSumNde3(TDMSession *session, const QString &docColumn, const QString &docTable);
};

// ... and with quantity and price.
class TdmFlowLineSumNde3Kol : public TdmFlowLineSumNde3
{
    Q_OBJECT
    Q_INTERFACES(IDMFlowLine)
public:
    Q_INVOKABLE explicit TdmFlowLineSumNde3Kol(TDMSession *session);
    TdmFlowLineSumNde3Kol(TDMSession *session, const QString &docColumn, const QString &docTable);
};
