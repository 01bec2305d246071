// The posting bases.
#include "fin_export_flow_process.h"

#include "fin_bound.h"
#include "fin_pd_balance_settings.h"
#include "fin_primary_doc.h"
#include "fin_sql.h"

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_doc.h>
#include <flow/flow_factory.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_tray.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/dmsession.h>
#include <core/model/fw_path.h>
#include <core/sql/sql_session.h>
#include <refbooks/sprstd_constants.h>

#include <exception>
#include <memory>

namespace {

// Both texts are UTF-8 bytes and are converted with QString::fromUtf8 where used; a Latin-1
// conversion would garble the Cyrillic.
const char *const PostingFailed = "Ошибка создания первичного документа. ";
const char *const NotPostedAgainTitle = "Создание первичного документа";

// A warning to the logged-in user: a user message on the second session, committed at once, or
// a balloon where the program keeps no second session.
void tellUser(TDMSession *session, const QString &title, const QString &text)
{
    TDMSession *second = SecondSession();
    if (!second) {
        ShowTrayHint(title, text, TBalloonIcon::Warning);
        return;
    }
    SendUserMessage(title, text, 2, GetDateWork(session), ConstantsCurrentUserID());
    // The commit touches only the second session, so the warning survives even if the caller later
    // rolls the posting back.
    second->Commit();
}

QString notPostedAgainText(TpdPrimaryDoc *doc)
{
    // The number is a double. Fifteen significant digits keep 1234567 readable, where the default
    // six would print 1.23457e+06.
    return QStringLiteral("Документ № ") + QString::number(doc->Num(), 'g', 15) + QStringLiteral(" от ")
        + doc->Dat().toDate().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" уже проведен в процессе \"")
        + doc->FlowProcessName() + QStringLiteral("\". Первичный документ повторно не создан.");
}

// The key with each property name spelt as the line class declares it: names match whatever
// their case ("DocID" names DocId); a name the class lacks stays as written and fails on use.
QString declaredKey(const QMetaObject *cls, const QString &key)
{
    QStringList paths;
    for (const QString &path : SplitFieldNames(key)) {
        // Empty parts are dropped, so a key such as "docid;;num" on a class declaring DocId and
        // Num becomes "DocId;Num".
        if (path.isEmpty())
            continue;
        QStringList names;
        const QMetaObject *at = cls;
        for (const QString &name : path.split(QLatin1Char('.'))) {
            QString spelt = name;
            const QMetaObject *next = nullptr;
            // Once a step leads to no known class, at is null, the search is skipped and the
            // remaining names of the path stay as written.
            for (int i = 0; at && i < at->propertyCount(); ++i) {
                const QMetaProperty p = at->property(i);
                if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) == 0) {
                    spelt = QString::fromLatin1(p.name());
                    // The next name of a dotted path is looked up in the class of the object this
                    // property holds: for "org.name", "org" is sought in the line class and "name"
                    // in the class behind it.
                    next = PropertyObjectClass(p);
                    break;
                }
            }
            names << spelt;
            at = next;
        }
        paths << names.join(QLatin1Char('.'));
    }
    return paths.join(QLatin1Char(';'));
}

} // namespace

TExportFlowProcess::~TExportFlowProcess() = default;

// Despite the name no items are copied: the list starts empty and takes over only the object
// class. The caller owns it.
TPDList *TExportFlowProcess::newCopyList(TPDList *like) const
{
    auto *list = new TPDList(Session);
    list->SetPDClass(like->PDClass());
    return list;
}

// Calls each once for every stretch of neighbours with equal keys: keys A, A, B give the runs {A,
// A} and {B}. The list must be non-empty and already sorted by the same key, otherwise one key
// would be split over several runs. The run list is reused, so a callback must not keep the
// pointer.
template<class TEach>
void TExportFlowProcess::forEachRun(TPDList *sorted, const QString &key, TEach each)
{
    std::unique_ptr<TPDList> run(newCopyList(sorted));
    sorted->First();
    run->AddOrUpdate(sorted->Item(0));
    for (int i = 1; i < sorted->Count(); ++i) {
        if (ComparePDObjects(sorted->Item(i), sorted->Item(i - 1), key) != 0) {
            each(run.get());
            run->Clear();
        }
        run->AddOrUpdate(sorted->Item(i));
    }
    // The loop hands over a run only when the key changes, so the last one is still waiting here.
    each(run.get());
}

QList<TObjectID> TExportFlowProcess::Run(TDMSession *session, TPDList *lines, const QString &docKeyFields,
                                         const QString &detailKeyFields, TObjectID processInId,
                                         bool withSecondDetail)
{
    // The arguments are kept in members because the methods called for each group read them from
    // there; they are set before the early return, so nothing from a previous call remains.
    Session = session;
    Lines = lines;
    DocKeyFields = docKeyFields;
    DetailKeyFields = detailKeyFields;
    ProcessInID = processInId;
    WithSecondDetail = withSecondDetail;
    m_made.clear();
    if (!lines || lines->Count() == 0)
        return {};
    // A savepoint undoes what a failed call stored and keeps the caller's own work; the commit
    // or the rollback of the whole stays with the caller.
    ExecInTransaction(session, QStringLiteral("SAVEPOINT FIN_PRIMARY_DOCS"));
    m_docKey = declaredKey(lines->PDClass(), DocKeyFields);
    m_detailKey = declaredKey(lines->PDClass(), DetailKeyFields);
    try {
        // Sorts the caller's own list in place, so its order is changed after the call. Equal
        // document keys must be adjacent for forEachRun.
        lines->Sort(m_docKey, false);
        forEachRun(lines, m_docKey, [this](TPDList *group) {
            if (!ExportGroup(group))
                Abort();
        });
    } catch (const std::exception &e) {
        const QString cause = ExceptionMessage(e);
        // One failing group undoes the documents of the earlier groups too: the call stores
        // everything or nothing. The collected ids are cleared because their rows are gone.
        ExecInTransaction(session, QStringLiteral("ROLLBACK TO SAVEPOINT FIN_PRIMARY_DOCS"));
        m_made.clear();
        throw EFWError(QString::fromUtf8(PostingFailed) + QLatin1Char(' ') + cause);
    }
    return m_made;
}

bool TExportFlowProcess::postedBefore(TpdPrimaryDoc *doc) const
{
    // Without a source document there is nothing to compare, so such a document is never treated
    // as posted before.
    if (doc->DocID().isNull())
        return false;
    // The ids this call made are its own whole numbers; the rest is bound.
    QString sql = QStringLiteral("select count(*) from fin_primary_doc where flow_process_in_id = :PROC"
                                 " and doc_id = :DOC and primary_doc_id <> :SELF");
    // One source document may fall into several groups of the same call. If document 101 was just
    // made for it, the second group would find 101 and be refused unless the ids made here were
    // excluded.
    if (!m_made.isEmpty()) {
        QStringList ids;
        for (const TObjectID &id : m_made)
            ids << QString::number(id.toInt());
        sql += QStringLiteral(" and not ") + FinIdInCondition(QStringLiteral("primary_doc_id"), ids.join(QLatin1Char(',')));
    }
    const QVariant others = BoundScalar(Session, &TpdPrimaryDoc::staticMetaObject, sql,
                                        {{QStringLiteral("PROC"), QVariant::fromValue(ProcessInID)},
                                         {QStringLiteral("DOC"), QVariant::fromValue(doc->DocID())},
                                         {QStringLiteral("SELF"), QVariant::fromValue(doc->GetID())}});
    return others.toLongLong() > 0;
}

bool TExportFlowProcess::ExportGroup(TPDList *group)
{
    if (!group || group->Count() == 0)
        return true;
    try {
        std::unique_ptr<TpdPrimaryDoc> doc(CreateTargetDoc());
        if (!doc)
            Abort();
        // The header comes first because postedBefore needs the source document id that it sets.
        FillHeader(doc.get(), group);
        if (postedBefore(doc.get())) {
            // The source document was posted by an earlier call: drop this call's copy, and say so.
            const QString text = notPostedAgainText(doc.get());
            // The message text is built before this, while the document's number, date and process
            // name are still there. Returning true lets the remaining groups go on, and the
            // dropped document is not among the returned ids.
            doc->Delete();
            tellUser(Session, QString::fromUtf8(NotPostedAgainTitle), text);
            return true;
        }
        doc->SetStatus(FlowStatus::Imported);
        // The document is stored before its details, which refer to it by id.
        doc->Save();
        m_made.append(doc->GetID());
        // This reorders only the run list of this group, not the list that the outer forEachRun is
        // walking.
        group->Sort(m_detailKey, false);
        const TObjectID docId = doc->GetID();
        forEachRun(group, m_detailKey, [this, docId](TPDList *subGroup) { AddDetails(subGroup, docId); });
        AfterExport(doc.get());
    } catch (const std::exception &e) {
        // Whatever was thrown goes on as EFWError with its message; Run then rolls back and puts
        // its own text in front.
        throw EFWError(ExceptionMessage(e));
    }
    return true;
}

// Each subgroup gives one detail, or two when WithSecondDetail is set: three subgroups then make
// six. The document id is set before the fill method runs, and saving is done here.
void TExportFlowProcess::AddDetails(TPDList *subGroup, TObjectID primaryDocId)
{
    {
        std::unique_ptr<TpdPrimaryDocDetail> detail(new TpdPrimaryDocDetail(Session));
        detail->SetPrimaryDocID(primaryDocId);
        FillDetail(detail.get(), subGroup);
        detail->Save();
    }
    if (WithSecondDetail) {
        std::unique_ptr<TpdPrimaryDocDetail> detail(new TpdPrimaryDocDetail(Session));
        detail->SetPrimaryDocID(primaryDocId);
        FillSecondDetail(detail.get(), subGroup);
        detail->Save();
    }
}

// Only fills the fields; AddDetails saves. Ids and sums stand side by side with equal types, so
// swapped arguments compile without complaint.
void TExportFlowProcess::SetDetail(TpdPrimaryDocDetail *detail, TObjectID currencyId, TObjectID finArticleId,
                                   double psum, double psumNds, TObjectID primaryDocArticleId, double psumUch,
                                   TObjectID balanceArticleObId, TObjectID balanceArticleSrId)
{
    detail->SetCurrencyID(currencyId);
    detail->SetFinArticleID(finArticleId);
    detail->SetPSum(psum);
    detail->SetPSumNDS(psumNds);
    detail->SetPrimaryDocArticleID(primaryDocArticleId);
    detail->SetPSumUch(psumUch);
    detail->SetBalanceArticleObID(balanceArticleObId);
    detail->SetBalanceArticleSrID(balanceArticleSrId);
}

// An empty hook that ExportGroup calls once the details are saved. It runs inside Run's savepoint,
// so an exception from an override undoes the whole call.
void TExportFlowProcess::AfterExport(TpdPrimaryDoc *) { }

void TExportWithBalance::AfterExport(TpdPrimaryDoc *) { }

TpdPrimaryDoc *TExportFlowProcess::CreateTargetDoc()
{
    std::unique_ptr<TpdFinProcessIn> process(new TpdFinProcessIn(Session));
    process->Load(ProcessInID);
    // A null result, here or on cancel below, makes ExportGroup abort, which fails the whole Run
    // and not just this group.
    if (!process->HasID())
        return nullptr;
    const QString proc = process->ProcCreate().isEmpty() ? QStringLiteral("DefaultProcCreate") : process->ProcCreate();
    TPDObject *made = nullptr;
    bool cancel = false;
    TFlowCreateFactory::Instance()->Execute(proc, made, TObjectID(), process->GetID(), cancel);
    // Takes ownership at once, so the object is freed if the procedure cancelled or made something
    // other than a primary document.
    std::unique_ptr<TPDObject> owned(made);
    if (cancel)
        return nullptr;
    auto *doc = qobject_cast<TpdPrimaryDoc *>(owned.get());
    if (!doc)
        throw EFWError(QStringLiteral("Некорректный ПД класс - ")
                       + (owned ? QString::fromLatin1(owned->metaObject()->className()) : QString()));
    // Ownership is given up only after the class check; from here the caller must free the
    // document.
    owned.release();
    doc->SetStatus(FlowStatus::Closed);
    return doc;
}

void TExportFlowProcess::SetHeader(TpdPrimaryDoc *doc, TDateTime dat, TDateTime datReg, double num, double numReg,
                                   TObjectID orgSupId, TObjectID orgRecId, TObjectID contractId, TObjectID docId,
                                   const QString &rem)
{
    doc->SetDat(dat);
    doc->SetDatReg(datReg);
    doc->SetNum(num);
    doc->SetNumReg(numReg);
    doc->SetOrgSupID(orgSupId);
    doc->SetOrgRecID(orgRecId);
    doc->SetContractID(contractId);
    // Together with the process id this is what postedBefore searches for; a null id turns that
    // check off.
    doc->SetDocID(docId);
    doc->SetRem(rem);
}
