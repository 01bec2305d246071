// A document through the exchange database: its export copy and its import on the other side.
#include "doc_fixture.h"

#include <flow/exchange/flow_print.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_address.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <reports/report_registry.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_common.h>

#include <QFile>

#include <memory>

using namespace zelmar::testing;

namespace {

// Sends test documents through the export, import and print procedures and checks what they leave
// behind. The fixture works with two databases: the base's session, and exchange, a connection to
// a fresh copy that is also published through ExchangeSession() so that procedures can reach it
// without an argument. The transfer test finds its procedures by name in the factories and commits
// between steps, since the work crosses two connections. The print tests either replace
// FlowPrintHooks() or register a report class with recording operations, then compare the recorded
// calls.
class ExchangeDocTest : public DocTest
{
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        RegisterFlowStdProcs();
        exchange = static_cast<TSDIBSession *>(TSDIBObjectFactory::Instance()->CreateSession());
        exchange->ConnectParams = QStringList {QStringLiteral("SQL Dialect=3"), QStringLiteral("LOCAL CHARSET=WIN1251"),
            QStringLiteral("USER NAME=SYSDBA"), QStringLiteral("PASSWORD=masterkey"),
            QStringLiteral("REMOTE DATABASE=") + s_db->freshCopy()};
        exchange->UserName = QStringLiteral("TESTER");
        exchange->Connect();
        ExchangeSession() = exchange;
    }
    void TearDown() override
    {
        ExchangeSession() = nullptr;
        // The hooks set by the tests capture locals by reference, so they must not stay installed
        // once the test body has ended.
        FlowPrintHooks() = {};
        TFlowCreateFactory::AccessInstance(2);
        TFlowImportFactory::AccessInstance(2);
        TFlowUpdateDocFactory::AccessInstance(2);
        DocTest::TearDown();
    }
    // Answers 1 or 0 for presence, not a row count: the id is loaded through the exchange
    // connection, and an empty change time is taken to mean that nothing was found there.
    int exchangeRows(TObjectID id)
    {
        std::unique_ptr<TpdTestDoc> copy(new TpdTestDoc(exchange));
        copy->Load(id);
        return copy->ChangeTime().isNull() ? 0 : 1;
    }

    TSDIBSession *exchange = nullptr;
    TempFolder address;
};

TEST_F(ExchangeDocTest, ExportCopyThenImportInStatusFive)
{
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа"), 0, QString(),
        QStringLiteral("TpdTestDoc")));
    // The info text is the export condition: the document numbered 5 satisfies it, the one
    // numbered 6 does not.
    const TObjectID outId = addRow(p.get(), {.kind = TpdProcessOut::KindExport,
        .proc = QStringLiteral("ExportToExpImpSession"), .info = QStringLiteral("[Num]=5")});
    std::unique_ptr<TpdFlowAddress> a(new TpdFlowAddress(session));
    a->SetAdres(address.path());
    a->Save();
    // addRow gives back only an id, so the row is loaded again to receive the address and file
    // name. The same object is later handed to the export.
    std::unique_ptr<TpdProcessOut> out(new TpdProcessOut(session));
    out->Load(outId);
    out->SetPDAddressID(a->GetID());
    out->SetFileName(QStringLiteral("pack"));
    out->Save();
    std::unique_ptr<TpdTestDoc> met(addDoc(p.get(), 2, 5));
    std::unique_ptr<TpdTestDoc> unmet(addDoc(p.get(), 2, 6));
    session->Commit();
    const auto exportDoc = [&](TObjectID id) {
        return TFlowExportFactory::Instance()->Execute(
            QStringLiteral("ExportToExpImpSession"), exchange, id, outId, QString(), nullptr, out.get());
    };

    // An unmet condition exports nothing and keeps the status.
    EXPECT_TRUE(exportDoc(unmet->GetID()).isNull());
    EXPECT_EQ(value(QStringLiteral("select status from test_flow_doc where id = ") + QString::number(unmet->GetID().toInt()))
                  .toInt(),
        2);
    // A met one gives the copy under the same id and status 4.
    EXPECT_EQ(exportDoc(met->GetID()), met->GetID());
    // The copy is written on one connection and the status on the other, so both are committed
    // before the results are read.
    exchange->Commit();
    session->Commit();
    EXPECT_EQ(exchangeRows(met->GetID()), 1);
    EXPECT_EQ(value(QStringLiteral("select status from test_flow_doc where id = ") + QString::number(met->GetID().toInt()))
                  .toInt(),
        4);
    EXPECT_TRUE(QFile::exists(address.path() + QStringLiteral("/pack.log")));
    EXPECT_EQ(failure([&] { exportDoc(TObjectID()); }),
        QStringLiteral("Ошибка в процедуре экспорта ExportToExpImpSession\r\n"
                       "Неверные параметры в процедуре экспорта ExportToExpImpSession"));

    // On the receiving side a copy in another status blocks the import ...
    const auto importDoc = [&] {
        TFlowImportFactory::Instance()->Execute(QStringLiteral("ImportFromExpImpSession"), met->GetID(), p->GetID());
    };
    // The sender's own document is still in this database with status 4, and the import refuses to
    // replace a document that is not marked as imported.
    EXPECT_EQ(failure(importDoc),
        QStringLiteral("Найден ранее импортированный документ со статусом  отличающимся от \"Импортирован\""));
    // ... while without it the document arrives under its id in status 5, and again replaces it.
    exec(QStringLiteral("delete from test_flow_doc where id = ") + QString::number(met->GetID().toInt()));
    session->Commit();
    // Round 0 inserts into a table without the row; round 1 meets the status 5 copy left by round
    // 0 and must replace it instead of refusing.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        importDoc();
        session->Commit();
        // Joins status, process id and number into one text. The cast keeps num free of decimals,
        // so a process with id 8 would give 5:8:5.
        EXPECT_EQ(value(QStringLiteral("select status || ':' || flow_process_in_id || ':' || cast(num as integer) from test_flow_doc "
                                       "where id = ")
                      + QString::number(met->GetID().toInt()))
                      .toString(),
            QStringLiteral("5:%1:5").arg(p->GetID().toInt()));
    }
}

TEST_F(ExchangeDocTest, PrintFlowDocOpensItsPrintForms)
{
    QList<TFlowPrintCall> shown;
    int asked = 0;
    // Only TRepSale counts as a known report class and no form class is known, so TRepNone and
    // TFormSlip below take the unregistered paths.
    FlowPrintHooks().reportClassExists = [](const QString &name) { return name == QLatin1String("TRepSale"); };
    FlowPrintHooks().formClassExists = [](const QString &) { return false; };
    FlowPrintHooks().show = [&](const TFlowPrintCall &call) { shown << call; };
    FlowPrintHooks().chooseForm = [&](TPDObject *, TpdProcessOutList *) {
        ++asked;
        return TObjectID();
    };
    std::unique_ptr<TpdProcessIn> one(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа"), 0, QString(),
        QStringLiteral("TpdTestDoc")));
    addRow(one.get(), {.kind = TpdProcessOut::KindPrint, .proc = QStringLiteral("TRepSale"), .info = QStringLiteral("i")});
    std::unique_ptr<TpdTestDoc> doc(addDoc(one.get(), 1));
    session->Commit();

    // One print form: no question; a report class is shown not modal with the first flag.
    PrintFlowDoc(doc.get(), true, false, QStringLiteral("extra"), TObjectID(), 7);
    // Asserted, not expected, because the checks below index shown[0].
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(shown[0].className, QStringLiteral("TRepSale"));
    EXPECT_FALSE(shown[0].byForm);
    EXPECT_FALSE(shown[0].modal);
    EXPECT_EQ(shown[0].operation, 1);
    EXPECT_EQ(shown[0].params.toString(), QString::number(doc->GetID().toInt()));
    EXPECT_EQ(shown[0].info, QStringLiteral("i"));
    EXPECT_EQ(shown[0].extraParams.toString(), QStringLiteral("extra"));

    // Two print forms ask; no choice prints nothing. A named unregistered class fails.
    std::unique_ptr<TpdProcessIn> two(addProcess(QStringLiteral("P2"), QStringLiteral("Возврат"), 0, QString(),
        QStringLiteral("TpdTestDoc")));
    const TObjectID missing = addRow(two.get(), {.kind = TpdProcessOut::KindPrint, .proc = QStringLiteral("TRepNone")});
    // The leading dash marks a form name rather than a report class; it is dropped before the name
    // is used.
    const TObjectID byForm = addRow(two.get(), {.kind = TpdProcessOut::KindPrint, .proc = QStringLiteral("-TFormSlip")});
    std::unique_ptr<TpdTestDoc> other(addDoc(two.get(), 1));
    session->Commit();
    shown.clear();
    PrintFlowDoc(other.get(), false, false, QVariant(), TObjectID(), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(shown.isEmpty());
    // A given row id skips the question and goes straight to that print form.
    EXPECT_EQ(failure([&] { PrintFlowDoc(other.get(), false, false, QVariant(), missing, 0); }),
        QStringLiteral("ReportFormClass TRepNone not registered"));
    // A form name without a registered form shows the report pattern, modal, with the second operation.
    PrintFlowDoc(other.get(), false, true, QVariant(), byForm, 3);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].byForm);
    EXPECT_EQ(shown[0].className, QStringLiteral("TFormBaseReportPattern"));
    EXPECT_EQ(shown[0].reportName, QStringLiteral("TFormSlip"));
    // Here the first flag is false and the second true, giving operation 2 where the earlier call
    // gave 1.
    EXPECT_EQ(shown[0].operation, 2);
    EXPECT_EQ(shown[0].extra, 3);
    EXPECT_TRUE(shown[0].modal);
}

// A report class of the registry whose class operations record their calls.
class TRepFlowPrintTest : public QObject
{
    Q_OBJECT
};

// Turns each call into one line of text, so a single list comparison checks which operation ran,
// in what order and with which arguments. Unnamed parameters are left out of the text, so a change
// in them goes unnoticed here.
struct RecordingOps : TReportClassOps
{
    QStringList calls;
    void ShowReport(const QMetaObject *cls, const QVariant &docIds, bool modal, TpdTree *tree, const QString &code,
        int mode, const QVariant &addData, const QString &, const QString &filterName, const QString &,
        const QString &) override
    {
        // The two-argument arg() fills %1 and %2 in one pass, and each later arg() takes the
        // lowest marker left. A bool becomes 0 or 1. The last field joins filterName and code, so
        // it cannot tell which of them held the text.
        calls << QStringLiteral("show %1 %2 %3 %4 %5 %6 %7")
                     .arg(QLatin1String(cls->className()), docIds.toString())
                     .arg(modal)
                     .arg(tree ? 1 : 0)
                     .arg(mode)
                     .arg(addData.toString(), filterName + code);
    }
    void PrintReport(const QMetaObject *, const QVariant &docIds, bool flag, TpdTree *, const QString &, int mode,
        const QVariant &, int outputKind, const QString &, const QString &, const QString &, const QString &) override
    {
        calls << QStringLiteral("print %1 %2 %3 %4").arg(docIds.toString()).arg(flag).arg(mode).arg(outputKind);
    }
    void ExportReportPdf(const QMetaObject *, const QVariant &docIds, const QString &fileName, TpdTree *,
        const QString &code, int mode, const QVariant &, int, const QString &, const QString &filterName,
        const QString &, const QString &, bool showDialog, const QString &folder) override
    {
        calls << QStringLiteral("pdf %1 %2 %3 %4 %5 %6 %7")
                     .arg(docIds.toString(), fileName, code)
                     .arg(mode)
                     .arg(filterName)
                     .arg(showDialog)
                     .arg(folder);
    }
};

// Goes through the report registry instead of the hooks: the class is registered with recording
// operations, printed twice, then unregistered to see the same form fail.
TEST_F(ExchangeDocTest, PrintFlowDocShowsRegisteredReportClasses)
{
    // Shared with the registry, so the recorded calls stay readable after the class is
    // unregistered.
    auto ops = std::make_shared<RecordingOps>();
    RegisterReportForm(&TRepFlowPrintTest::staticMetaObject, QString(), ops);
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа"), 0, QString(),
        QStringLiteral("TpdTestDoc")));
    // the registry finds the class whatever the letter case of the print form's name
    const TObjectID form = addRow(p.get(), {.kind = TpdProcessOut::KindPrint, .proc = QStringLiteral("TREPFLOWPRINTTEST"),
        .info = QStringLiteral("i")});
    const TObjectID missing = addRow(p.get(), {.kind = TpdProcessOut::KindPrint, .proc = QStringLiteral("TRepNone")});
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    session->Commit();
    const QString id = QString::number(doc->GetID().toInt());

    PrintFlowDoc(doc.get(), true, false, QStringLiteral("extra"), form, 7);
    PrintFlowDoc(doc.get(), false, true, QVariant(), form, 3);
    UnregisterReportForm(&TRepFlowPrintTest::staticMetaObject);
    // The first call has its first flag set, so it shows: modal 0, tree 0, mode 1, then the extra
    // text and the info i. The second has only the other flag set, so it prints, and its last
    // argument 3 arrives as the output kind.
    EXPECT_EQ(ops->calls, QStringList({QStringLiteral("show TRepFlowPrintTest %1 0 0 1 extra i").arg(id),
                              QStringLiteral("print %1 1 1 3").arg(id)}));
    EXPECT_EQ(failure([&] { PrintFlowDoc(doc.get(), false, false, QVariant(), missing, 0); }),
        QStringLiteral("ReportFormClass TRepNone not registered"));
    // This row printed above and now fails, because the class is looked up at each print. The
    // message keeps the row's spelling, not the class's.
    EXPECT_EQ(failure([&] { PrintFlowDoc(doc.get(), false, false, QVariant(), form, 0); }),
        QStringLiteral("ReportFormClass TREPFLOWPRINTTEST not registered"));
}

TEST_F(ExchangeDocTest, PrintFlowDocToFileExportsTheFirstPrintFormWithoutAsking)
{
    auto ops = std::make_shared<RecordingOps>();
    RegisterReportForm(&TRepFlowPrintTest::staticMetaObject, QString(), ops);
    int asked = 0;
    FlowPrintHooks().chooseForm = [&](TPDObject *, TpdProcessOutList *) {
        ++asked;
        return TObjectID();
    };
    std::unique_ptr<TpdProcessIn> p(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа"), 0, QString(),
        QStringLiteral("TpdTestDoc")));
    // Added first, so this is the form expected in the file; TRepNone after it would fail if it
    // were tried.
    addRow(p.get(), {.kind = TpdProcessOut::KindPrint, .proc = QStringLiteral("TRepFlowPrintTest"),
        .info = QStringLiteral("i")});
    addRow(p.get(), {.kind = TpdProcessOut::KindPrint, .proc = QStringLiteral("TRepNone")});
    std::unique_ptr<TpdTestDoc> doc(addDoc(p.get(), 1));
    std::unique_ptr<TpdProcessIn> bare(addProcess(QStringLiteral("P2"), QStringLiteral("Возврат"), 0, QString(),
        QStringLiteral("TpdTestDoc")));
    std::unique_ptr<TpdTestDoc> unprinted(addDoc(bare.get(), 1));
    std::unique_ptr<TpdProcessIn> byForm(addProcess(QStringLiteral("P3"), QStringLiteral("Обмен"), 0, QString(),
        QStringLiteral("TpdTestDoc")));
    addRow(byForm.get(), {.kind = TpdProcessOut::KindPrint, .proc = QStringLiteral("-TFormSlip")});
    std::unique_ptr<TpdTestDoc> slip(addDoc(byForm.get(), 1));
    session->Commit();

    // Two print forms: the first prints, nobody is asked, no file dialog.
    EXPECT_TRUE(PrintFlowDocToFile(doc.get(), QStringLiteral("15_03_2024_891_IVANOV"), QStringLiteral("/tmp/pdf")));
    const QString id = QString::number(doc->GetID().toInt());
    // Two spaces stand where the code is empty; then come mode 1, filter i, dialog 0 and the
    // folder.
    EXPECT_EQ(ops->calls,
        QStringList({QStringLiteral("pdf %1 15_03_2024_891_IVANOV  1 i 0 /tmp/pdf").arg(id)}));
    EXPECT_EQ(asked, 0);
    // A process without print forms is reported by false, not by an exception.
    EXPECT_FALSE(PrintFlowDocToFile(unprinted.get(), QStringLiteral("x"), QStringLiteral("/tmp/pdf")));
    // Unlike the hooked PrintFlowDoc above, there is no fallback to the pattern form: the name
    // without its dash is looked up as a report class and fails.
    EXPECT_EQ(failure([&] { PrintFlowDocToFile(slip.get(), QStringLiteral("x"), QStringLiteral("/tmp/pdf")); }),
        QStringLiteral("ReportFormClass TFormSlip not registered"));
    UnregisterReportForm(&TRepFlowPrintTest::staticMetaObject);
    FlowPrintHooks() = {};
}

} // namespace

#include "test_exchange_doc.moc"
