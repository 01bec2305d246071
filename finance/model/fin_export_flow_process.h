// The posting bases: procedures that turn the lines of a document into primary documents.
#pragma once

#include <core/base/fw_types.h>

#include <QList>
#include <QString>

class TDMSession;
class TPDList;
class TPDObject;
class TpdPrimaryDoc;
class TpdPrimaryDocDetail;

// Groups the lines by a document key (one primary document each) and by a detail key (one
// detail each); subclasses fill the header and the details from the lines.
class TExportFlowProcess
{
public:
    TExportFlowProcess(TDMSession *session, TObjectID processId);
    virtual ~TExportFlowProcess();
    TExportFlowProcess(const TExportFlowProcess &) = delete;
    TExportFlowProcess &operator=(const TExportFlowProcess &) = delete;

    TDMSession *Session() const { return m_session; }
    TObjectID ProcessId() const { return m_processId; }

    // One primary document of the lines sharing a document key; answers its id.
    virtual TObjectID ExportGroup(const QList<TPDObject *> &lines);
    // One detail of the lines sharing a detail key (the first line fills it).
    virtual void AddDetails(TpdPrimaryDoc *doc, const QList<TPDObject *> &lines);
    virtual void FillDoc(TpdPrimaryDoc *doc, TPDObject *firstLine) = 0;
    virtual void FillDetail(TpdPrimaryDocDetail *detail, TPDObject *line) = 0;
    // The second detail, made only when asked for.
    virtual void FillDetail2(TpdPrimaryDocDetail *detail, TPDObject *line);
    // Run on every detail after it is filled.
    virtual void SetDetailFields(TpdPrimaryDocDetail *detail, TPDObject *line);
    virtual void AfterExport(TpdPrimaryDoc *doc);

    // Sorts the lines by the document key and makes the primary documents in the exporter's
    // process; every error comes back as "Ошибка создания первичного документа. " and its
    // message, with nothing of the failed call left in the database. Answers the documents' ids.
    static QList<TObjectID> CreatePrimaryDocs(TExportFlowProcess &exporter, TPDList *lines, bool secondDetail,
                                              const QString &docKey, const QString &detailKey);

private:
    TDMSession *m_session;
    TObjectID m_processId;
    bool m_secondDetail = false;
    QString m_detailKey;
};

// The posting base of documents that also go on a balance.
class TExportWithBalance : public TExportFlowProcess
{
public:
    using TExportFlowProcess::TExportFlowProcess;
};
