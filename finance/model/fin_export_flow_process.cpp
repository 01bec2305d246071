// The posting bases.
#include "fin_export_flow_process.h"

#include "fin_primary_doc.h"

#include <flow/flow_doc.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>

#include <QHash>
#include <QMetaProperty>

#include <algorithm>
#include <exception>
#include <memory>

namespace {

// A key value read by property name, case aside ("DocID" names DocId), as comparable text.
QString lineKey(TPDObject *line, const QString &name)
{
    const QMetaObject *meta = line->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        if (QString::fromLatin1(p.name()).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant v = p.read(line);
        if (v.metaType() == QMetaType::fromType<TObjectID>())
            return IDToStr(v.value<TObjectID>());
        return v.toString();
    }
    throw EFWError(QString::fromLatin1(meta->className()) + QStringLiteral(": нет свойства ") + name);
}

// Consecutive runs of equal keys.
QList<QList<TPDObject *>> keyGroups(const QList<TPDObject *> &lines, const QString &key)
{
    QList<QList<TPDObject *>> groups;
    QString last;
    for (TPDObject *line : lines) {
        const QString k = lineKey(line, key);
        if (groups.isEmpty() || k != last)
            groups.append(QList<TPDObject *>());
        groups.last().append(line);
        last = k;
    }
    return groups;
}

} // namespace

TExportFlowProcess::TExportFlowProcess(TDMSession *session, TObjectID processId)
    : m_session(session)
    , m_processId(processId)
{ }

TExportFlowProcess::~TExportFlowProcess() = default;

TObjectID TExportFlowProcess::ExportGroup(const QList<TPDObject *> &lines)
{
    std::unique_ptr<TpdPrimaryDoc> doc(new TpdPrimaryDoc(m_session));
    doc->SetFlowProcessInID(m_processId);
    doc->SetStatus(FlowStatus::Imported);
    FillDoc(doc.get(), lines.first());
    doc->Save();
    for (const QList<TPDObject *> &sub : keyGroups(lines, m_detailKey))
        AddDetails(doc.get(), sub);
    AfterExport(doc.get());
    return doc->GetID();
}

void TExportFlowProcess::AddDetails(TpdPrimaryDoc *doc, const QList<TPDObject *> &lines)
{
    const auto make = [&](bool second) {
        std::unique_ptr<TpdPrimaryDocDetail> detail(new TpdPrimaryDocDetail(m_session));
        detail->SetPrimaryDocID(doc->GetID());
        if (second)
            FillDetail2(detail.get(), lines.first());
        else
            FillDetail(detail.get(), lines.first());
        SetDetailFields(detail.get(), lines.first());
        detail->Save();
    };
    make(false);
    if (m_secondDetail)
        make(true);
}

void TExportFlowProcess::FillDetail2(TpdPrimaryDocDetail *, TPDObject *) { }

void TExportFlowProcess::SetDetailFields(TpdPrimaryDocDetail *, TPDObject *) { }

void TExportFlowProcess::AfterExport(TpdPrimaryDoc *) { }

QList<TObjectID> TExportFlowProcess::CreatePrimaryDocs(TExportFlowProcess &exporter, TPDList *lines,
                                                       bool secondDetail, const QString &docKey,
                                                       const QString &detailKey)
{
    exporter.m_secondDetail = secondDetail;
    exporter.m_detailKey = detailKey;
    TDMSession *session = exporter.m_session;
    // A savepoint undoes the documents of a failed call and keeps the caller's own work.
    ExecInTransaction(session, QStringLiteral("SAVEPOINT FIN_PRIMARY_DOCS"));
    QList<TObjectID> ids;
    try {
        QList<TPDObject *> sorted;
        for (int i = 0; i < lines->Count(); ++i)
            sorted.append(lines->Item(i));
        QHash<TPDObject *, QString> keys;
        for (TPDObject *line : sorted)
            keys.insert(line, lineKey(line, docKey));
        std::stable_sort(sorted.begin(), sorted.end(),
                         [&keys](TPDObject *a, TPDObject *b) { return keys.value(a) < keys.value(b); });
        for (const QList<TPDObject *> &group : keyGroups(sorted, docKey))
            ids.append(exporter.ExportGroup(group));
    } catch (const std::exception &e) {
        const auto *fw = dynamic_cast<const EFWError *>(&e);
        const QString message = fw ? fw->message() : QString::fromLocal8Bit(e.what());
        ExecInTransaction(session, QStringLiteral("ROLLBACK TO SAVEPOINT FIN_PRIMARY_DOCS"));
        throw EFWError(QStringLiteral("Ошибка создания первичного документа. ") + message);
    }
    return ids;
}
