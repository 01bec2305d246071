// Export registers of finance documents.
#include "fin_doc_reestr.h"

#include <core/base/fw_exceptions.h>
#include <core/system/sys_pd_routines.h>
#include <flow/flow_doc_log.h>

#include <memory>

// Derives the register's month, year and export title from its own dates and number, refuses to
// open while the export queue holds anything, and maps the five stored fields. Month and year are
// computed from DatBegin on each read, so they have no columns.
QString TpdFinDocReestr::Month() const
{
    if (m_datBegin.isNull() || m_datBegin.value == 0)
        return QString();
    return MonthNames().value(m_datBegin.toDate().month());
}

int TpdFinDocReestr::Year() const
{
    // Without a DatBegin the year is 0, the counterpart of the empty month name.
    return m_datBegin.isNull() || m_datBegin.value == 0 ? 0 : m_datBegin.toDate().year();
}

bool TpdFinDocReestr::CanOpen()
{
    std::unique_ptr<TPDList> queue(TPDList::CreateAll(GetSession(), &TpdExport::staticMetaObject));
    if (queue->Count() > 0)
        throw EFWError(QStringLiteral("Очередь на экспорт не пуста. Возобновление работы невозможно."));
    return true;
}

QString TpdFinDocReestr::GetExportDescription()
{
    // Up to 15 significant digits without trailing zeros: number 12 gives "№ 12 от 05.03.2024".
    return QStringLiteral("№ ") + QString::number(m_num, 'g', 15) + QStringLiteral(" от ")
        + m_dat.toDate().toString(QStringLiteral("dd.MM.yyyy"));
}

TdmFinDocReestr::TdmFinDocReestr(TDMSession *session)
    : TSQLpdFlowDoc3(session)
{
    const QMetaObject *c = &TpdFinDocReestr::staticMetaObject;
    AddField(c, QStringLiteral("Num"), QStringLiteral("Num"));
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
    AddField(c, QStringLiteral("DatBegin"), QStringLiteral("dat_begin"));
    AddField(c, QStringLiteral("DatEnd"), QStringLiteral("dat_end"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 500);
}
