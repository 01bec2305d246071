// Generic reference books: the lines of Nsi.list.
#include "form_pd_nsi_info.h"

#include "report_fields.h"

using namespace reportfields;

TpdNsiInfo::TpdNsiInfo(TFWObject *owner)
    : TpdObjectTxt(owner)
{
}

void TpdNsiInfo::GetTextLine(QString &line) const
{
    line = JoinFields({m_filterName, m_name, m_info, IntText(m_treeNum), m_settings});
}

void TpdNsiInfo::LoadFromFields(const QStringList &f)
{
    if (Has(f, 1))
        SetFilterName(f.at(1));
    if (Has(f, 2))
        SetName(f.at(2));
    if (Has(f, 3))
        SetInfo(f.at(3));
    if (Has(f, 4))
        SetTreeNum(IntOr(f.at(4), 0));
    if (Has(f, 5))
        SetSettings(f.at(5));
}

ZELMAR_TXT_LIST_ACCESSORS(TpdNsiInfoList, TpdNsiInfo)

TpdNsiInfo *TpdNsiInfoList::FindNode(const QString &filterName, int treeNum) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Item(i)->FilterName() == filterName && Item(i)->TreeNum() == treeNum)
            return Item(i);
    }
    return nullptr;
}
