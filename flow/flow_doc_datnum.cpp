// Dated and numbered documents and the base of document lines.
#include "flow_doc_datnum.h"

TpdFlowDocDatNum::TpdFlowDocDatNum(TFWObject *owner)
    : TpdFlowDoc(owner)
{ }

void TpdFlowDocDatNum::SetNum(double v)
{
    if (SetFloatField(m_num, v) && IsIdle())
        SetNumStr(QString::number(m_num, 'g', 15));
}

QString TpdFlowDocDatNum::GetDocInfo()
{
    if (!HasID() || !IsIdle())
        return QString();
    return QStringLiteral("№ ") + QString::number(m_num, 'g', 15) + QStringLiteral(" от ")
        + m_dat.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

TpdFlowLineDatNum::TpdFlowLineDatNum(TFWObject *owner)
    : TPDObject(owner)
{ }
