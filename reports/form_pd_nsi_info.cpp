// Generic reference books: the lines of Nsi.list.
#include "form_pd_nsi_info.h"

#include "report_fields.h"


// Implements the reference book record and its list; macros fill in the text-line and list
// accessor code, and FindNode scans for an exact match.
TpdNsiInfo::TpdNsiInfo(TFWObject *owner)
    : TpdObjectTxt(owner)
{
}

ZELMAR_TXT_FIELDS(TpdNsiInfo)

ZELMAR_TXT_LIST_ACCESSORS(TpdNsiInfoList, TpdNsiInfo)

TpdNsiInfo *TpdNsiInfoList::FindNode(const QString &filterName, int treeNum) const
{
    for (int i = 0; i < Count(); ++i) {
        if (Item(i)->FilterName() == filterName && Item(i)->TreeNum() == treeNum)
            return Item(i);
    }
    return nullptr;
}
