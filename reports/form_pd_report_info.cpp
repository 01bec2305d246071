// Report definitions: the lines of Reports.list.
#include "form_pd_report_info.h"

#include "report_fields.h"


// Implements the report definition record and the lookups over its list, each a linear scan that
// returns a pointer to the list's own item or null.
TpdReportInfo::TpdReportInfo(TFWObject *owner)
    : TpdObjectTxt(owner)
{
}

TPickObject *TpdReportInfo::TypeSession() const
{
    if (!m_typeSession) {
        // The order must follow the SessionKind enum: index 0 is the main session, index 1 the
        // reports session.
        m_typeSession = new TPickObject(const_cast<TpdReportInfo *>(this),
                                        {QStringLiteral("DefaultSession"), QStringLiteral("ReportsSession")});
    }
    return m_typeSession;
}

ZELMAR_TXT_FIELDS(TpdReportInfo)

ZELMAR_TXT_LIST_ACCESSORS(TpdReportInfoList, TpdReportInfo)

TpdReportInfo *TpdReportInfoList::FindByID(TObjectID id) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Item(i)->GetID() == id)
            return Item(i);
    }
    return nullptr;
}

TpdReportInfo *TpdReportInfoList::FindByKod(const QString &kod) const
{
    for (int i = 0; i < Count(); ++i) {
        // An exact, case-sensitive comparison; an empty code would match the first definition
        // without one.
        if (Item(i)->Kod() == kod)
            return Item(i);
    }
    return nullptr;
}

TpdReportInfo *TpdReportInfoList::FindByFormName(const QString &formName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Item(i)->FormName() == formName)
            return Item(i);
    }
    return nullptr;
}
