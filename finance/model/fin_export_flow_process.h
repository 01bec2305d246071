// The posting bases: procedures that turn the lines of documents into primary documents.
#pragma once

#include <core/base/fw_types.h>

#include <QList>
#include <QString>

#include <memory>

class TDMSession;
class TPDList;
class TPDObject;
class TpdPrimaryDoc;
class TpdPrimaryDocDetail;

// Groups the lines by a document key (one primary document each, made by the create procedure
// of the target process) and the lines of a document by a detail key (one detail set each);
// descendants fill the header and the details from the group's copies of the lines.
class TExportFlowProcess
{
public:
    TExportFlowProcess() = default;
    virtual ~TExportFlowProcess();
    TExportFlowProcess(const TExportFlowProcess &) = delete;
    TExportFlowProcess &operator=(const TExportFlowProcess &) = delete;

    TPDList *Lines = nullptr;
    QString DocKeyFields;
    QString DetailKeyFields;
    TObjectID ProcessInID;
    bool WithSecondDetail = false;
    TDMSession *Session = nullptr;

    // One primary document of a group; false aborts the posting.
    virtual bool ExportGroup(TPDList *group);
    // The detail (and the second detail when asked for) of one sub-group.
    virtual void AddDetails(TPDList *subGroup, TObjectID primaryDocId);
    virtual void FillHeader(TpdPrimaryDoc *doc, TPDList *group) = 0;
    virtual void FillDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) = 0;
    virtual void FillSecondDetail(TpdPrimaryDocDetail *detail, TPDList *subGroup) = 0;
    virtual void SetDetail(TpdPrimaryDocDetail *detail, TObjectID currencyId, TObjectID finArticleId, double psum,
                           double psumNds, TObjectID primaryDocArticleId, double psumUch,
                           TObjectID balanceArticleObId, TObjectID balanceArticleSrId);
    // Run once per primary document after its details are stored.
    virtual void AfterExport(TpdPrimaryDoc *doc);

    // Posts the lines with a new exporter of the class: sorts the caller's list by the document
    // key and makes one primary document per group in the process. Writes in the session's open
    // transaction and never commits; a failure undoes what the call stored and comes back as
    // "Ошибка создания первичного документа. " + " " + its text. A group whose source document
    // the process already holds a primary document of (not made by this call) is not posted
    // again; the user is told so by a warning user message (a balloon where the program keeps
    // no second session). Answers the ids of the primary documents made.
    template<class TExporter>
    static QList<TObjectID> CreatePrimaryDocs(TDMSession *session, TPDList *lines, const QString &docKeyFields,
                                              const QString &detailKeyFields, TObjectID processInId,
                                              bool withSecondDetail)
    {
        TExporter exporter;
        return exporter.Run(session, lines, docKeyFields, detailKeyFields, processInId, withSecondDetail);
    }
    // The same with an exporter the caller made (and may look into afterwards).
    QList<TObjectID> Run(TDMSession *session, TPDList *lines, const QString &docKeyFields,
                         const QString &detailKeyFields, TObjectID processInId, bool withSecondDetail);

    // The new primary document of the target process (status 2 in memory), none when the
    // process is missing or its create procedure cancels.
    TpdPrimaryDoc *CreateTargetDoc();
    static void SetHeader(TpdPrimaryDoc *doc, TDateTime dat, TDateTime datReg, double num, double numReg,
                          TObjectID orgSupId, TObjectID orgRecId, TObjectID contractId, TObjectID docId,
                          const QString &rem);

private:
    // Cuts the sorted list into runs of equal key, each given as a fresh list of copies.
    template<class TEach>
    void forEachRun(TPDList *sorted, const QString &key, TEach each);
    TPDList *newCopyList(TPDList *like) const;
    bool postedBefore(TpdPrimaryDoc *doc) const;

    // The keys as the line class spells them.
    QString m_docKey;
    QString m_detailKey;
    // The primary documents this call made, in the order made.
    QList<TObjectID> m_made;
};

// The base of the exporters of documents that also go on a balance.
class TExportWithBalance : public TExportFlowProcess
{
public:
    void AfterExport(TpdPrimaryDoc *doc) override;
};
