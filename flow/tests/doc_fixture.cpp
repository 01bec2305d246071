// Test documents and the fixture of the document tests.
#include "doc_fixture.h"

#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <core/base/fw_exceptions.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <memory>

namespace zelmar::testing {

namespace {

// Creates two document tables, registers the test document classes and stores processes, process
// rows and documents for the fixtures derived from DocTest. The DDL is handed over before the base
// suite set-up runs, and the classes are registered after the base per-test set-up. In a test the
// process comes first, because rows and documents are linked to it by its id. TearDown resets the
// flow factories before it hands over to the base fixture.
const char *const DocDdl = R"(
CREATE TABLE test_flow_doc (id NUMERIC(18,0) NOT NULL PRIMARY KEY, changetime TIMESTAMP,
  owner VARCHAR(32), status NUMERIC(18,0) REFERENCES process_status (id),
  flow_process_in_id NUMERIC(18,0) REFERENCES flow_process_in (id),
  condition_id NUMERIC(18,0) REFERENCES flow_condition (flow_condition_id),
  dat TIMESTAMP, num DOUBLE PRECISION, numstr VARCHAR(60), doc_id NUMERIC(18,0),
  flow_monitor_line_id NUMERIC(18,0));
CREATE TABLE test_flow_wf_doc (id NUMERIC(18,0) NOT NULL PRIMARY KEY, changetime TIMESTAMP,
  owner VARCHAR(32), flow_monitor_line_id NUMERIC(18,0), guid VARCHAR(50), dat TIMESTAMP,
  num DOUBLE PRECISION);
)";

} // namespace

void DocTest::SetUpTestSuite()
{
    // Must come before the base call, which copies this list into extraDdl(). The assignment
    // replaces whatever another suite left in the shared list.
    moreDdl() = QStringList {QString::fromUtf8(DocDdl)};
    FlowTest::SetUpTestSuite();
}

void DocTest::SetUp()
{
    FlowTest::SetUp();
    RegisterClassOnce(&TpdTestDoc::staticMetaObject, QStringLiteral("Тестовый документ"), &TdmTestDoc::staticMetaObject);
    RegisterClassOnce(&TpdTestWfDoc::staticMetaObject, QStringLiteral("Тестовый документ ходилки"),
                      &TdmTestWfDoc::staticMetaObject);
    RegisterClassOnce(&TpdFoo::staticMetaObject, QStringLiteral("Не документ"), &TdmTestDoc::staticMetaObject);
    // The flag is static, so a test that sets it to false would otherwise change the documents of
    // the next test.
    TpdTestDoc::canOpen = true;
}

void DocTest::TearDown()
{
    TFlowCloseFactory::AccessInstance(2);
    TFlowOpenFactory::AccessInstance(2);
    TFlowExportFactory::AccessInstance(2);
    TFlowCheckFactory::AccessInstance(2);
    // Drops the chooser a test installed, so that no callable holding a finished test's objects
    // stays behind.
    FlowExportChooser() = {};
    FlowTest::TearDown();
}

TpdProcessIn *DocTest::addProcess(const QString &kod, const QString &name, int isLoged, const QString &numerator,
                                  const QString &pdClass)
{
    auto *p = new TpdProcessIn(session);
    p->SetKod(kod);
    p->SetName(name);
    p->SetIsLoged(isLoged);
    p->SetPDSClass(pdClass);
    // The sequence is saved before its id is read, and the process is saved after it has taken
    // that id. An empty numerator leaves the process without a sequence.
    if (!numerator.isEmpty()) {
        auto *seq = new TpdSequences(p);
        seq->SetName(numerator);
        seq->Save();
        p->SetSequenceID(seq->GetID());
    }
    p->SetModified(true);
    p->Save();
    return p;
}

TObjectID DocTest::addRow(TpdProcessIn *process, const Row &r)
{
    // The object is needed only until it is saved; callers work with the returned id. The
    // procedure name fills both the row's name and its export procedure.
    std::unique_ptr<TpdProcessOut> row(new TpdProcessOut(session));
    row->SetProcessInID(process->GetID());
    row->TypeObject()->SetValueIndex(r.kind);
    row->TypeCheck()->SetValueIndex(r.typeCheck);
    row->SetName(r.proc);
    row->SetProcExport(r.proc);
    row->SetInExt(r.inExt);
    row->SetInfo(r.info);
    row->SetKodNextProcess(r.kodNext);
    row->SetCheckProcID(r.checkProc);
    row->SetDisable(r.disable);
    row->SetNotStartAntiExport(r.notAnti);
    row->Save();
    return row->GetID();
}

TpdTestDoc *DocTest::addDoc(TpdProcessIn *process, int status, double num, TDateTime dat)
{
    auto *doc = new TpdTestDoc(session);
    // A null process gives a document with a default id in place of a process.
    doc->SetFlowProcessInID(process ? process->GetID() : TObjectID());
    doc->SetStatus(status);
    doc->SetNum(num);
    doc->SetDat(dat);
    doc->Save();
    return doc;
}

} // namespace zelmar::testing
