// The change log of one document as a grid frame.
#pragma once

#include <forms/lists/frame_base_grid.h>

#include <core/base/fw_ids.h>

#include <memory>

class TPDList;

// The change-log rows of the document whose id it is given, read on the main session.
class TFrameFlowLog : public TFrameBaseGrid
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFrameFlowLog(QWidget *owner = nullptr, const QString &name = QString());
    ~TFrameFlowLog() override;

    // Shows the log of that document; the id shown already changes nothing.
    void SetDocID(TObjectID docId);
    TObjectID DocID() const { return m_docId; }
    // Reads the rows of the document again.
    void RefreshLog();

private:
    TObjectID m_docId;
    std::unique_ptr<TPDList> m_list;
};
