// The status bookmarks of the older document lists.
#include "flow_doc_bookmark.h"

#include <flow/flow_doc.h>
#include <flow/flow_doc_list_logic.h>

// Turns a document's status into one of the shared status tabs, anything but a flow document
// counting as status 0, and turns the current tab into the list's filter text.
int TFlowDocBookmark::GetAllTabIndex()
{
    return UsesScript ? -1 : FlowBookmarkTab::All;
}

void TFlowDocBookmark::FillCaptions(QStringList &captions)
{
    captions << FlowBookmarkTabNames();
}

int TFlowDocBookmark::GetObjectTab(TPDObject *object)
{
    auto *doc = qobject_cast<TpdFlowDoc *>(object);
    return FlowBookmarkTabOfStatus(doc ? doc->Status() : 0);
}

void TFlowDocBookmark::GetTabCondition(QString &text)
{
    text = FlowBookmarkTabFilter(CurrentTab);
}
