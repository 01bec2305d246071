// The entry procedures on Firebird: registration in the flow's factories, posting a closed
// document, reopening it, the rollback of a failed posting, and in-memory carriers.
#include "engine_fixture.h"

#include <entries/engine/entries_engine.h>
#include <entries/engine/entry_procs.h>
#include <entries/engine/export_process.h>
#include <entries/engine/fin_type_calc_new.h>

#include <flow/flow_class_wire.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <flow/flow_tools.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw_registry.h>
#include <refbooks/sprstd_constants.h>

#include <QFile>

#include <memory>

using zelmar::testing::EngineTest;

namespace {

// Runs the entry procedures by name through the flow's factories and checks the entries, stored
// values, status and messages they leave. Tests save a document and an operation with the
// inherited helpers, execute a procedure, and then read the tables or a freshly loaded document.
// Tray hints are collected in place of being shown. CarrierTest further down reuses this set-up
// for carriers that exist only in memory and are posted by a direct call.
class EntryProcsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The call returns the notifier it replaces, which is kept for TearDown. The new one
        // writes to this fixture's hints and so must not outlive it.
        oldNotifier = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
            hints << title + u'/' + text;
        });
    }
    void TearDown() override
    {
        // Put back before the base tear-down, so nothing raised there reaches this fixture's list.
        SetTrayHintNotifier(oldNotifier);
        EngineTest::TearDown();
    }
    std::unique_ptr<TpdEngineTestDoc> load(TObjectID id)
    {
        // A new object for each call, so fields such as the status come from the table. The
        // parameter hides the fixture's id() helper inside this method.
        std::unique_ptr<TpdEngineTestDoc> doc(new TpdEngineTestDoc(session));
        doc->Load(id);
        return doc;
    }
    // Works for tables with a doc_in_id column, here wire and wire_doc_detail.
    int count(const QString &table, TObjectID doc)
    {
        return value(QStringLiteral("select count(*) from %1 where doc_in_id = %2").arg(table).arg(doc.toInt())).toInt();
    }
    QString exportNew(const QString &params, TObjectID doc)
    {
        // Turns the outcome into a string: empty for success, "error:" and the message for an
        // EFWError. Other exceptions pass through and fail the test.
        try {
            TFlowExportFactory::Instance()->Execute(QStringLiteral("ExportNew"), session, doc, id(Process), params,
                                                    nullptr, nullptr);
        } catch (const EFWError &e) {
            return QStringLiteral("error:") + e.message();
        }
        return QString();
    }

    QStringList hints;
    TTrayHintNotifier oldNotifier;
};

TEST_F(EntryProcsTest, TheProceduresAreRegisteredInTheirFactoriesInOrderWithTheirCaptions)
{
    // A second registration adds nothing.
    RegisterEntriesEngineClasses();
    // Writes each entry as name, caption, revision and class name, with an empty last part where
    // no class is set. Comparing whole lists catches a wrong order, a duplicate and an extra
    // procedure at once.
    const auto names = [](const TFlowProcFactory *f) {
        QStringList out;
        for (int i = 0; i < f->Count(); ++i)
            out << f->Name(i) + u'|' + f->Item(i)->Caption + u'|' + f->Item(i)->Revision + u'|'
                       + (f->Item(i)->PDClass ? QString::fromLatin1(f->Item(i)->PDClass->className()) : QString());
        return out;
    };
    EXPECT_EQ(names(TFlowExportFactory::Instance()), (QStringList {"ExportToWire|||", "ExportNew|||"}));
    EXPECT_EQ(names(TFlowCloseFactory::Instance()),
              (QStringList {"CloseToWire|Создавать проводки|$Revision:1.0$|TpdFlowDoc",
                            "CloseKursRaznToWire|Создавать проводки по курсовой разнице|$Revision:1.0$|TpdWireKursRaznDoc"}));
    EXPECT_EQ(names(TFlowWireFactory::Instance()), (QStringList {"CloseToWireClass|||"}));
    EXPECT_EQ(names(TFlowOpenFactory::Instance()), (QStringList {"OpenForWire|||TpdFlowDoc"}));
}

TEST_F(EntryProcsTest, ExportNewPostsTheOperationItsParameterNamesOrEveryOperation)
{
    const TObjectID one = addDoc(10);
    const TObjectID all = addDoc(10);
    TpdFinTypeCalcNew *first = addOperation(1);
    TpdFinTypeCalcNew *second = addOperation(2);
    // Both templates use the same accounts, date and currency. That is why posting every operation
    // gives one summed entry and not two.
    addTemplate(first, QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    addTemplate(second, QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]*3"));
    // The parameter is the operation's id as text, not its number. Naming the second operation
    // leaves out the 10 of the first.
    EXPECT_EQ(exportNew(IDToStr(second->GetID()), one), QString());
    // 10 × 3 = 30 USD at 3.2 = 96.00.
    EXPECT_EQ(entries(one), (QStringList {"30|96|3.2|||"}));
    // addDoc() saved the document with status 2, so 6 is the mark of a successful posting.
    EXPECT_EQ(status(one), 6);
    EXPECT_EQ(exportNew(QString(), all), QString());
    // 10 and 30 USD are one key: 40 USD = 128.00.
    EXPECT_EQ(entries(all), (QStringList {"40|128|3.2|||"}));
}

TEST_F(EntryProcsTest, AFailedExportNewRollsTheSessionBackAfterTheWarning)
{
    const TObjectID doc = addDoc(10);
    // Account 99.9 is not among the fixture's accounts, so the debit side cannot be resolved and
    // the run stops with a warning.
    addTemplate(addOperation(), QStringLiteral("99.9"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    // The failed run rolls the session back. Without this commit the document and the operation
    // would vanish too, and the status check below would have no row to read.
    session->Commit();
    // The message stops after the fixed text because the cause has already gone to the message
    // handler, as the next check shows.
    EXPECT_EQ(exportNew(QString(), doc), QStringLiteral("error:Проводки не сформированы. "));
    EXPECT_EQ(messages, QStringList {QStringLiteral("Не заполнен счет дебета")});
    EXPECT_EQ(count(QStringLiteral("wire"), doc), 0);
    // The stored values of the run are gone with it, the document keeps its status.
    EXPECT_EQ(count(QStringLiteral("wire_doc_detail"), doc), 0);
    EXPECT_EQ(status(doc), 2);
    // A cause that is no warning follows the text.
    const TObjectID lost = TObjectID::fromInt(999999);
    EXPECT_TRUE(exportNew(QString(), lost).startsWith(QStringLiteral("error:Проводки не сформированы. ")));
    // Checks only that something follows the fixed text, without tying the test to the wording of
    // the cause.
    EXPECT_GT(exportNew(QString(), lost).size(), QStringLiteral("error:Проводки не сформированы. ").size());
}

TEST_F(EntryProcsTest, CloseReopenAndCloseAgainGiveTheSameEntries)
{
    const TObjectID id0 = addDoc(10);
    addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    // The procedures take a loaded object, while the entries and the status are checked in the
    // tables.
    auto doc = load(id0);
    bool cancel = false;
    EXPECT_TRUE(TFlowCloseFactory::Instance()->Execute(QStringLiteral("CloseToWire"), doc.get(), id(Process), cancel));
    EXPECT_FALSE(cancel);
    // 10 USD at 3.2 = 32.00.
    EXPECT_EQ(entries(id0), (QStringList {"10|32|3.2|||"}));
    EXPECT_EQ(status(id0), 6);
    EXPECT_EQ(hints, (QStringList {"Формирование проводок/Проводки успешно сформированы"}));
    // Closed twice without reopening: refused (the failed run rolls the session back), the
    // entries once.
    session->Commit();
    // Only the commit just before keeps the first entries through this refusal, so the check after
    // it can tell a refused run from one that posted twice.
    EXPECT_THROW(TFlowCloseFactory::Instance()->Execute(QStringLiteral("CloseToWire"), doc.get(), id(Process), cancel),
                 EFWError);
    EXPECT_EQ(entries(id0), (QStringList {"10|32|3.2|||"}));

    // Loaded again so that the object starts from the stored state, status 6, and not from what it
    // held before posting.
    doc = load(id0);
    // Reopening has to remove both the entries and the stored values; entries left behind would
    // make the second close fail like the repeated one above.
    TFlowOpenFactory::Instance()->Execute(QStringLiteral("OpenForWire"), doc.get(), id(Process), cancel);
    EXPECT_EQ(count(QStringLiteral("wire"), id0), 0);
    EXPECT_EQ(count(QStringLiteral("wire_doc_detail"), id0), 0);
    // The test sets the status back itself, so the second close starts from the same state as the
    // first.
    doc->SetStatus(2);
    doc->Save();
    EXPECT_TRUE(TFlowCloseFactory::Instance()->Execute(QStringLiteral("CloseToWire"), doc.get(), id(Process), cancel));
    EXPECT_EQ(entries(id0), (QStringList {"10|32|3.2|||"}));
}

TEST_F(EntryProcsTest, RunWireOfAPostedDocumentMakesItsEntriesOnce)
{
    const TObjectID id0 = addDoc(10);
    addTemplate(addOperation(), QStringLiteral("62.1"), QStringLiteral("90.1"), QStringLiteral("[Psum]"));
    auto doc = load(id0);
    bool cancel = false;
    TFlowCloseFactory::Instance()->Execute(QStringLiteral("CloseToWire"), doc.get(), id(Process), cancel);
    auto again = load(id0);
    // A second CloseToWire is refused for a posted document, whereas this call succeeds. The
    // single row afterwards shows that the old entry was replaced and not doubled.
    TpdFlowTools::CreateWires(again.get(), QString());
    EXPECT_EQ(entries(id0), (QStringList {"10|32|3.2|||"}));
    EXPECT_EQ(status(id0), 6);
}

TEST_F(EntryProcsTest, TheDemoInvoiceGetsItsEntryAgainFromRunWire)
{
    // Takes away the fixture's 62.1 and 90.1, so the invoice can be posted only to accounts that
    // exist without them.
    exec(QStringLiteral("delete from fin_balance_article where balance_article_id in (301, 302)"));
    for (const char *name : {"demo.ib.sql", "demo_entry_procs.ib.sql"}) {
        QFile demo(zelmar::testing::sourceDir() + QStringLiteral("/entries/engine/schema/") + QLatin1String(name));
        ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
        // The statements after the opening comment, without the last ";".
        QString script = QString::fromUtf8(demo.readAll());
        // Relies on the file opening with a block comment: the text up to its end mark is cut, and
        // what remains is trimmed so that the last character is the final ";".
        script = script.mid(script.indexOf(QStringLiteral("*/")) + 2).trimmed();
        script.chop(1);
        exec(script);
    }
    // Switches from the test's own folder to the reports kept with the sources, so the field file
    // used for the demo document is the one found there.
    SetReportsFolder(session, zelmar::testing::sourceDir() + QStringLiteral("/entries/engine/reports/"));
    const QString entrySql = QStringLiteral("select dat, debet_id, credit_id, psum_cur, psum_nde, overview, flow_process_in_id "
                                            "from wire where doc_in_id = -951801");
    // Remembers the entry the scripts inserted, as the expected result. The query leaves out
    // wire_id, so an entry made anew under another id still counts as equal.
    const QStringList shown = query(entrySql);
    ASSERT_EQ(shown.size(), 1);
    // The class is looked up by its registered name and created through the base type; the cast
    // below then confirms that it is a flow document.
    std::unique_ptr<TPDObject> invoice(TPDObject::Create(FindPDClass(QStringLiteral("TpdFinEntAccountsDoc")), session));
    invoice->Load(id(-951801));
    auto *doc = qobject_cast<TpdFlowDoc *>(invoice.get());
    ASSERT_TRUE(doc);
    // The attached procedures are the registered ones.
    EXPECT_EQ(doc->FlowProcessIn()->ProcessCloseList()->Count(), 1);
    TpdFlowTools::CreateWires(doc, QString());
    // The new entry must match the scripted one in date, accounts, both sums, text and process.
    EXPECT_EQ(query(entrySql), shown);
    EXPECT_EQ(count(QStringLiteral("wire_doc_detail"), id(-951801)), 5);
}

// A process of in-memory carriers and its field file.
class CarrierTest : public EntryProcsTest
{
protected:
    static constexpr qint64 CarrierProcess = 7301;
    void SetUp() override
    {
        EntryProcsTest::SetUp();
        // Adds what a cashier's carrier needs: dictionary 130 with item 131 for employee 701, and
        // account 305 whose first analytic is that dictionary. Together they let a debit value of
        // 701 in table EMPLOYES end up as analytic 131.
        exec(QStringLiteral("insert into flow_process_in (id, kod, name, pd_class) values (7301, 'KASS', 'Отчёт кассира', "
                            "'TpdClassWire');\n"
                            "insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (130, null, 'E', 'Кассиры');\n"
                            "insert into wire_nsi (wire_nsi_id, parent_id, kod, name, id_in, table_name) values (131, 130, "
                            "'K', 'Кассир Петров', 701, 'EMPLOYES');\n"
                            "insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, an1_id) "
                            "values (305, 'Касса кассира', '50.2', 1, 0, 130)"));
        // Object fields have an empty TableName here, because a carrier names the table itself in
        // the field beside the value, such as AnaliticTable1 for Analitic1. AnaliticX is listed on
        // purpose as a name with no analytic behind it.
        writeReportFile(QStringLiteral("Wire/WireTpdClassWire.xml"), R"(<?xml version="1.0" encoding="UTF-8"?>
<root><wire PDSClass="TpdClassWire"><doc>
<field NamePD="Dat" IsObject="false" TableName="" PropType="TDateTime"/>
<field NamePD="CurrencyId" IsObject="false" TableName="" PropType="TObjectID"/>
<field NamePD="Analitic1" IsObject="true" TableName="" PropType="TObjectID"/>
<field NamePD="Analitic3" IsObject="true" TableName="" PropType="TObjectID"/>
<field NamePD="AnaliticX" IsObject="true" TableName="" PropType="TObjectID"/>
<field NamePD="PSum5" IsObject="false" TableName="" PropType="Double"/>
</doc><lines>
<field NamePD="Analitic1" IsObject="true" TableName="" PropType="TObjectID"/>
<field NamePD="AnaliticD1" IsObject="true" TableName="" PropType="TObjectID"/>
<field NamePD="AnaliticK1" IsObject="true" TableName="" PropType="TObjectID"/>
<field NamePD="Dt" IsObject="false" TableName="" PropType="TObjectID"/>
<field NamePD="Kt" IsObject="false" TableName="" PropType="TObjectID"/>
<field NamePD="PSum1" IsObject="false" TableName="" PropType="Double"/>
<field NamePD="Info1" IsObject="false" TableName="" PropType="String"/>
</lines></wire></root>
)");
        // The carrier and its lines are filled in memory and not saved. Entries are tied to them
        // only through the ids given by hand, such as 8801 for the document.
        carrier.reset(new TpdClassWire(session));
        carrier->SetFlowProcessInID(id(CarrierProcess));
        carrier->SetStatus(1);
        carrier->SetDat(day(10, 3, 2024));
        carrier->SetCurrencyId(id(2));
        carrier->DocInId = id(8801);
        lines.reset(new TpdClassWireLineList(session));
    }
    void TearDown() override
    {
        // Released before the base tear-down, since both were created on its session.
        lines.reset();
        carrier.reset();
        EntryProcsTest::TearDown();
    }
    TpdFinTypeCalcNew *carrierOperation()
    {
        // The inherited addOperation() always uses process 7201, so carriers need this variant for
        // 7301. Ownership stays with the same vector.
        operations.emplace_back(new TpdFinTypeCalcNew(session));
        TpdFinTypeCalcNew *op = operations.back().get();
        op->SetKod(1);
        op->SetName(QStringLiteral("Выручка кассира"));
        op->SetFinProcessInId(id(CarrierProcess));
        op->Save();
        return op;
    }
    // As the ticket office fills it: the organisation, the cashier on the debit side, the accounts.
    void addLine(double sum, qint64 org, const QString &info = QString())
    {
        auto *line = static_cast<TpdClassWireLine *>(lines->AddNew());
        line->DocInId = id(8801);
        // The count already includes the line just added, so the ids run 8901, 8902 and so on.
        line->DocLineInId = id(8900 + lines->Count());
        line->Analitic1 = id(org);
        // Value and table have to be set together. Organisation 601 of ORG leads to item 103,
        // which fits the dictionary of credit account 304; employee 701 of EMPLOYES does the same
        // for debit account 305.
        line->AnaliticTable1 = QStringLiteral("ORG");
        line->AnaliticD1 = id(701);
        line->AnaliticTableD1 = QStringLiteral("EMPLOYES");
        line->Dt = id(305);
        line->Kt = id(304);
        line->PSum1 = sum;
        line->Info1 = info;
    }
    QString post()
    {
        // Posts the current carrier and lines by direct call, not through a factory, and reports
        // the outcome in the same form as exportNew(). It hides the inherited post(), which
        // handles stored documents.
        try {
            CloseToWireClass(carrier.get(), lines.get());
        } catch (const EFWError &e) {
            return QStringLiteral("error:") + e.message();
        }
        return QString();
    }
    // "psum_cur|psum_nde|ad1|ak1|doc_line_in_id" of the carrier's entries.
    QStringList carrierEntries()
    {
        return query(QStringLiteral("select psum_cur, psum_nde, ad1, ak1, doc_line_in_id from wire where doc_in_id = 8801 "
                                    "order by psum_cur, wire_id"));
    }

    std::unique_ptr<TpdClassWire> carrier;
    std::unique_ptr<TpdClassWireLineList> lines;
};

TEST_F(CarrierTest, ACarrierOfTheTicketOfficeIsPostedOnceWithItsLinesOfOneKeySummed)
{
    // The accounts come from each line, as account ids 305 and 304 where other tests write codes
    // such as "62.1". Names with a dot are read from the line, those without from the document.
    TpdBalanceSettingNew *t = addTemplate(carrierOperation(), QStringLiteral("[.Dt]"), QStringLiteral("[.Kt]"),
                                          QStringLiteral("[.PSum1]"), true);
    t->SetCurrency(QStringLiteral("[CurrencyId]"));
    t->Save();
    addLine(10, 601);
    addLine(15.5, 601);
    EXPECT_EQ(post(), QString());
    // 10 + 15.5 = 25.5 USD at 3.2 = 81.60; the cashier 131 on the debit, "ООО Гамма" 103 on the
    // credit; the later line's id.
    EXPECT_EQ(carrierEntries(), (QStringList {"25.5|81.6|131|103|8902"}));
    // Unlike a stored document, which moves to 6, the carrier keeps the status it was given.
    EXPECT_EQ(carrier->Status(), 1);
    EXPECT_EQ(hints, (QStringList {"Формирование проводок/Проводки успешно сформированы"}));
    // The same carrier again is refused and the entries stay.
    EXPECT_EQ(post(), QStringLiteral("error:Проводки по документу уже сформированы. Сначала удалите проводки"));
    EXPECT_EQ(carrierEntries(), (QStringList {"25.5|81.6|131|103|8902"}));
    // Nothing is stored of the values.
    EXPECT_EQ(count(QStringLiteral("wire_doc_detail"), id(8801)), 0);
}

TEST_F(CarrierTest, FilledValuesLeaveOutZerosAndUnknownAnalyticsAndTakeTheItemsOfTheirTables)
{
    // Only these values are set beyond the date, currency and ids from SetUp, so the field
    // Analitic3 stays empty.
    carrier->Analitic1 = id(601);
    carrier->AnaliticTable1 = QStringLiteral("ORG");
    carrier->PSum5 = 7.25;
    TExportProcess engine;
    // The field file supplies the names and their order, and the values are then filled into this
    // list. The expected strings therefore follow the file, with unusable fields dropped.
    std::unique_ptr<TpdWireDocDetailList> fields(
        TpdWireDocDetailList::CreateFromFieldFile(session, TpdWireDocDetailList::DocFields, id(CarrierProcess)));
    engine.FillFromClassWire(session, carrier.get(), fields.get(), id(CarrierProcess));
    QStringList got;
    for (int i = 0; i < fields->Count(); ++i) {
        TpdWireDocDetail *v = fields->ItemAt(i);
        // Written as name=value|table|item|document. Item 103 for organisation 601 shows that the
        // object was matched to its dictionary; plain values show item 0.
        got << v->NamePd() + u'=' + v->FValue() + u'|' + v->TableName() + u'|' + IDToStr(v->WireNsiId()) + u'|'
                   + IDToStr(v->DocInID());
    }
    // Analitic3 is 0 and AnaliticX no analytic field: both left out. 10.03.2024 is day 45361.
    EXPECT_EQ(got, (QStringList {"Dat=45361||0|8801", "CurrencyId=2||0|8801", "Analitic1=601|ORG|103|8801",
                                 "PSum5=7.25||0|8801"}));
}

TEST_F(CarrierTest, ConditionsReadTheObjectsAndAnEmptyLineListFillsNothing)
{
    TpdBalanceSettingNew *t = addTemplate(carrierOperation(), QStringLiteral("[.Dt]"), QStringLiteral("[.Kt]"),
                                          QStringLiteral("[.PSum1]"), true);
    t->SetConditionColumns(QStringLiteral("[.Info1]"));
    t->SetConditionSymbol(QStringLiteral("="));
    t->SetConditionValues(QStringLiteral("НАЛ"));
    t->Save();
    // No lines: no entries, and no error from the document's values.
    EXPECT_EQ(post(), QString());
    EXPECT_TRUE(carrierEntries().isEmpty());
    addLine(10, 601, QStringLiteral("нал"));
    addLine(20, 601, QStringLiteral("безнал"));
    TExportProcess engine;
    // "нал" satisfies the condition "НАЛ", so case does not matter. The next check refuses
    // "безнал", so the whole text is compared and not a part of it.
    EXPECT_TRUE(engine.CheckCondition(t, carrier.get(), lines->Item(0)));
    EXPECT_FALSE(engine.CheckCondition(t, carrier.get(), lines->Item(1)));
    // A document property in the condition; an unknown name stops with the property error.
    t->SetConditionColumns(QStringLiteral("[PSum5]"));
    t->SetConditionValues(QStringLiteral("0"));
    // PSum5 was not set on the carrier and equals 0. The template has not been saved with this
    // condition, so the check works on the object in memory.
    EXPECT_TRUE(engine.CheckCondition(t, carrier.get(), lines->Item(0)));
    t->SetConditionColumns(QStringLiteral("[.NoSuchField]"));
    EXPECT_THROW(engine.CheckCondition(t, carrier.get(), lines->Item(0)), EFWError);
    t->SetConditionColumns(QStringLiteral("[.Info1]"));
    t->SetConditionValues(QStringLiteral("НАЛ"));
    // post() is given no template, only the carrier and its lines, so the condition has to be in
    // the database before it runs.
    t->Save();
    EXPECT_EQ(post(), QString());
    // Only the cash line: 10 USD = 32.00.
    EXPECT_EQ(carrierEntries(), (QStringList {"10|32|131|103|8901"}));
}

TEST_F(CarrierTest, AProcessWithoutOperationsIsRefusedBeforeTheWaitWindow)
{
    addLine(10, 601);
    // The message begins with the name of process 7301, which tells the user where operations are
    // missing.
    EXPECT_EQ(post(), QStringLiteral("error:Отчёт кассира не настроены учетные операции. "));
    // The refusal comes before any hint is raised, so no sign of a started run is shown.
    EXPECT_TRUE(hints.isEmpty());
    // An operation without templates contributes nothing.
    carrierOperation();
    // An operation now exists, so the refusal no longer applies; having no templates is not an
    // error and simply yields no entries.
    EXPECT_EQ(post(), QString());
    EXPECT_TRUE(carrierEntries().isEmpty());
}

} // namespace
