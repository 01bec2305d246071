// The status bookmarks of the older document lists: "В обработке", "Обработанные" and "Все".
#pragma once

#include <forms/lists/list_bookmarks.h>

// The three status tabs, their filters and the tab a document belongs to; with a bookmark script
// the file's tabs are used instead and there is no "all" tab.
class TFlowDocBookmark : public TFormBaseBookmark
{
public:
    int GetAllTabIndex() override;
    void FillCaptions(QStringList &captions) override;
    int GetObjectTab(TPDObject *object) override;
    void GetTabCondition(QString &text) override;
    // The names the document lists use for the same operations.
    int GetTabOfObject(TPDObject *object) { return GetObjectTab(object); }
};
