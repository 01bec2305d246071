// The fixture of the workflow tests: processes of a test document that records its monitor
// line, fake procedures in the factories, the choosers answered through the hook, and helpers
// that build patterns, start instances and read lines as the second attachment sees them.
#pragma once

#include "ops_fixture.h"

#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/workflow/flow_monitor.h>
#include <flow/workflow/flow_pattern.h>
#include <flow/workflow/flow_pattern_operations.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_registry.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_session.h>
#include <core/sql/sql_factory.h>

#include <algorithm>

// A test document that records the monitor line it takes part in.
class TpdLineDoc : public TpdTestDoc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdLineDoc(TFWObject *owner = nullptr)
        : TpdTestDoc(owner)
    { }
};

class TdmLineDoc : public TdmTestDoc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmLineDoc(TDMSession *session)
        : TdmTestDoc(session)
    {
        AddField(&TpdLineDoc::staticMetaObject, QStringLiteral("MonitorLineID"),
            QStringLiteral("flow_monitor_line_id"));
    }
};

namespace zelmar::testing {

struct ChooserCall
{
    int book = 0;
    int listType = 0;
    QVariant param;
};

class WorkflowTest : public OpsTest
{
protected:
    void SetUp() override
    {
        OpsTest::SetUp();
        RegisterClassOnce(&TpdLineDoc::staticMetaObject, QStringLiteral("Документ линии"),
            &TdmLineDoc::staticMetaObject);
        FlowWorkflowChooser() = [this](int book, const QString &, int listType,
                                    const QVariant &param, QVariant &value) {
            chooser.append({book, listType, param});
            if (chosen.isNull())
                return false;
            value = QVariant::fromValue(chosen);
            return true;
        };
        pa = lineProcess(QStringLiteral("WA"));
        pb = lineProcess(QStringLiteral("WB"));
        TFlowCloseFactory::Instance()->RegisterProc(
            QStringLiteral("P1"),
            [this](TPDObject *d, TObjectID, bool &) {
                calls << QStringLiteral("P1:") + IDToStr(d->GetID());
                return true;
            },
            QStringLiteral("P1"), nullptr, QString());
        TFlowCloseFactory::Instance()->RegisterProc(
            QStringLiteral("BOOM"),
            [](TPDObject *, TObjectID, bool &) -> bool {
                throw EFWError(QStringLiteral("сбой процедуры"));
            },
            QStringLiteral("BOOM"), nullptr, QString());
        TFlowOpenFactory::Instance()->RegisterProc(
            QStringLiteral("O1"),
            [this](TPDObject *, TObjectID, bool &) { calls << QStringLiteral("O1"); },
            QStringLiteral("O1"), nullptr, QString());
        TFlowExportFactory::Instance()->RegisterProc(
            QStringLiteral("EXP"),
            [this](TDMSession *s, const QString &, TPDObject *, TObjectID docId, TObjectID next,
                TpdProcessOut *) {
                calls << QStringLiteral("EXP:") + IDToStr(docId) + QLatin1Char(':') + IDToStr(next);
                auto *made = new TpdLineDoc(s);
                made->SetFlowProcessInID(next);
                made->SetStatus(5);
                made->Save();
                const TObjectID id = made->GetID();
                delete made;
                return id;
            },
            QStringLiteral("EXP"), nullptr, QString());
    }
    void TearDown() override
    {
        lines.Close();
        closedView.Close();
        lineList.reset();
        closedList.reset();
        FlowWorkflowChooser() = {};
        OpsTest::TearDown();
    }

    TpdProcessIn *lineProcess(const QString &kod)
    {
        TpdProcessIn *p = addProcess(
            kod, QStringLiteral("Процесс ") + kod, 0, QString(), QStringLiteral("TpdLineDoc"));
        exec(QStringLiteral("update flow_process_in set form = 'TTestDocDlg' where id = ")
            + IDToStr(p->GetID()));
        p->Load(p->GetID());
        keep.emplace_back(p);
        return p;
    }
    TObjectID object(const QString &name, int kind, TpdProcessIn *process = nullptr,
        const QString &proc = QString(), const QString &back = QString(),
        const QString &classIn = QString())
    {
        TpdFlowObject o(session);
        o.SetName(name);
        o.SetObjectTypeInt(kind);
        if (process)
            o.SetProcessInID(process->GetID());
        o.SetProcString(proc);
        o.SetProcStringBack(back);
        o.SetFlowPdClassIn(classIn);
        o.SetModified(true);
        o.Save();
        return o.GetID();
    }
    TObjectID pattern(const QString &name, const QString &group = QString())
    {
        TpdFlowPattern p(session);
        p.SetName(name);
        p.SetUserGroup(group);
        p.SetModified(true);
        p.Save();
        return p.GetID();
    }
    TObjectID node(TObjectID patternId, TObjectID objectId, qint64 treeNum = 0)
    {
        TpdFlowPatternObject o(session);
        o.SetFlowPatternId(patternId);
        o.SetFlowObjectId(objectId);
        o.SetTreeNum(treeNum);
        o.SetModified(true);
        o.Save();
        return o.GetID();
    }
    TObjectID link(TObjectID patternId, TObjectID from, TObjectID to)
    {
        TpdFlowLink l(session);
        l.SetFlowPatternId(patternId);
        l.SetFlowObjectInId(from);
        l.SetFlowObjectOutId(to);
        l.SetModified(true);
        l.Save();
        return l.GetID();
    }
    TObjectID start(TObjectID patternId)
    {
        TpdFlowPattern p(session);
        p.Load(patternId);
        const TObjectID id = p.StartInstance(nullptr, TObjectID());
        session->Commit();
        return id;
    }
    // The lines in a dataset view, the cursor on the line.
    void showLines(TObjectID current, const QString &where = QStringLiteral("0=0"))
    {
        lines.Close();
        lineList.reset(static_cast<TpdFlowMonitorLineList *>(TPDList::CreateWhere(session, where,
            &TpdFlowMonitorLine::staticMetaObject, &TpdFlowMonitorLineList::staticMetaObject)));
        lines.SetPDList(lineList.get());
        lines.Open();
        for (int row = 0; row < lines.RecordCount(); ++row) {
            lines.SetCurrentRow(row);
            if (lines.GetCurrentObject()->GetID() == current)
                break;
        }
    }
    std::unique_ptr<TProcOperationsPattern> op(int operation, TObjectID lineId)
    {
        showLines(lineId);
        auto o = std::make_unique<TProcOperationsPattern>();
        o->Operation = operation;
        o->Session = session;
        o->Dataset = &lines;
        o->ExplicitIds = true;
        o->OwnTransaction = true;
        return o;
    }
    bool run(int operation, TObjectID lineId) { return op(operation, lineId)->ExecuteSelected(); }
    // A line as the second attachment sees it: status, IdDoc, ChildID, Name, Info; empty when gone.
    struct LineRow
    {
        int status = -1;
        double idDoc = 0;
        TObjectID child;
        QString name;
        QString info;
        TObjectID parent;
        TObjectID step;
    };
    LineRow row(TObjectID id)
    {
        TpdFlowMonitorLine l(second);
        l.Load(id);
        second->Commit();
        if (!l.HasID())
            return {};
        return {l.MonitorStatusInt(), l.IdDoc(), l.ChildID(), l.Name(), l.Info(), l.ParentId(),
            l.FlowPatternObjectId()};
    }
    // The lines of the instance after a line, as the second attachment sees them, in id order.
    QList<TObjectID> linesAfter(TObjectID id)
    {
        QList<TObjectID> ids;
        std::unique_ptr<TSDQuery> q(second->NewQuery());
        q->SetSQL(
            QStringLiteral(
                "select flow_monitor_line_id from flow_monitor_line where flow_monitor_line_id > ")
            + IDToStr(id) + QStringLiteral(" order by 1"));
        q->Open();
        for (; !q->Eof(); q->Next())
            ids << StrToID(q->FieldValue(0).toString());
        q->Close();
        second->Commit();
        return ids;
    }
    TObjectID docOfLine(TObjectID lineId) { return TObjectID::fromDouble(row(lineId).idDoc); }

    // Starts A -> ... and confirms the add dialog on the start line; answers the start line.
    TObjectID startedWithDocument(TObjectID patternId)
    {
        const TObjectID first = start(patternId);
        EXPECT_TRUE(run(FlowOp::Close, first));
        return first;
    }

    TpdProcessIn *pa = nullptr;
    TpdProcessIn *pb = nullptr;
    QList<ChooserCall> chooser;
    TObjectID chosen;
    TPDListDataset lines;
    TPDListDataset closedView;
    std::unique_ptr<TpdFlowMonitorLineList> lineList;
    std::unique_ptr<TpdFlowMonitorLineList> closedList;
};

} // namespace zelmar::testing
