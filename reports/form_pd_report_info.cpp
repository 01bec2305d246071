// Report definitions: the lines of Reports.list.
#include "form_pd_report_info.h"

#include "report_fields.h"

using namespace reportfields;

TpdReportInfo::TpdReportInfo(TFWObject *owner)
    : TpdObjectTxt(owner)
{
}

TPickObject *TpdReportInfo::TypeSession() const
{
    if (!m_typeSession) {
        m_typeSession = new TPickObject(const_cast<TpdReportInfo *>(this),
                                        {QStringLiteral("DefaultSession"), QStringLiteral("ReportsSession")});
    }
    return m_typeSession;
}

void TpdReportInfo::GetTextLine(QString &line) const
{
    line = JoinFields({m_formName, m_name, m_info, IntText(m_isGrid), IntText(m_isReport), m_pdClass, m_folderName,
                       IntText(m_isWeb), m_kod, m_frfPath, IntText(m_isBin), IntText(m_isPivotGrid),
                       IntText(m_isChart), IntText(TypeSession()->ValueIndex())});
}

void TpdReportInfo::LoadFromFields(const QStringList &f)
{
    if (Has(f, 1))
        SetFormName(f.at(1));
    if (Has(f, 2))
        SetName(f.at(2));
    if (Has(f, 3))
        SetInfo(f.at(3));
    if (Has(f, 4))
        SetIsGrid(IntOr(f.at(4), 0));
    if (Has(f, 5))
        SetIsReport(IntOr(f.at(5), 0));
    if (Has(f, 6))
        SetPDClass(f.at(6));
    if (Has(f, 7))
        SetFolderName(f.at(7));
    if (Has(f, 8))
        SetIsWeb(IntOr(f.at(8), 0));
    if (Has(f, 9))
        SetKod(f.at(9));
    if (Has(f, 10))
        SetFrfPath(f.at(10));
    if (Has(f, 11))
        SetIsBin(IntOr(f.at(11), 0));
    if (Has(f, 12))
        SetIsPivotGrid(IntOr(f.at(12), 0));
    if (Has(f, 13))
        SetIsChart(IntOr(f.at(13), 0));
    if (Has(f, 14))
        TypeSession()->SetValueIndex(StrictInt(f.at(14)));
}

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
