// The document dialogs' steps on a real Firebird database: a new document's date, number and
// state, the checked save with its number question, the procedures of save and print, the print
// form by name, and the named text that clears a document's log.
#include <flow/tests/doc_fixture.h>

#include <flow/flow_doc_dialog_logic.h>
#include <flow/flow_doc_log.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>

#include <memory>

// A dated test document whose class refuses automatic numbers.
class TpdTestDocNoNumber : public TpdTestDoc
{
    Q_OBJECT
public:
    // Q_INVOKABLE exposes the constructor to the meta-object. The tests need that, because they
    // create the document from a class pointer held in a table of cases.
    Q_INVOKABLE explicit TpdTestDocNoNumber(TFWObject *owner = nullptr) : TpdTestDoc(owner) { }
    // The one difference from TpdTestDoc. With it a new document keeps the number 0, and a number
    // already taken is stored without a question.
    bool NoAutoNumber() const override { return true; }
};

namespace {

using zelmar::testing::DocTest;

// Gives each test a fixed work date, one process "P1" and a recorder in place of the yes/no
// question. A test sets the reply in advance, calls the dialog step, then compares the recorded
// questions and the stored row.
class FlowDocDialogLogicTest : public DocTest
{
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        // Registered with the same data class as the base test document, so its rows land in
        // test_flow_doc too and the tests read both classes with the same queries.
        RegisterClassOnce(&TpdTestDocNoNumber::staticMetaObject, QStringLiteral("Тестовый документ без номеров"),
                          &TdmTestDoc::staticMetaObject);
        // The handler captures the fixture, so TearDown has to put the old one back before the
        // fixture is gone. It reads the reply at the moment of the question, which lets a loop
        // change it from case to case.
        m_oldAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            questions << text;
            return answer;
        });
        // A fixed work date lets the test tell the work date from the current day of the machine.
        SetDateWork(session, TDateTime::fromDate(QDate(2026, 3, 10)));
        process.reset(addProcess(QStringLiteral("P1"), QStringLiteral("Продажа"), 0, QStringLiteral("N")));
        session->Commit(); // the numerator row is read by the sequence call's own connection
    }
    void TearDown() override
    {
        SetAskYesNoHandler(m_oldAsk);
        TFlowUpdateDocFactory::AccessInstance(2);
        // The process object was made for this session, so it is released before the base class
        // takes down what it set up.
        process.reset();
        DocTest::TearDown();
    }
    // Stores a state and returns its id. The object itself is freed on return, so the caller holds
    // nothing but the key of the row.
    TObjectID addState(const QString &name)
    {
        std::unique_ptr<TpdCondition> c(new TpdCondition(session));
        c->SetName(name);
        c->SetTreeNum(7001);
        c->Save();
        return c->GetID();
    }
    // Reads the number from the table and not from the object. After a refused save the two
    // differ: the object still holds the typed 5, the row the earlier 3.
    double storedNum(TObjectID id)
    {
        return value(QStringLiteral("select num from test_flow_doc where id = ") + IDToStr(id)).toDouble();
    }

    std::unique_ptr<TpdProcessIn> process;
    QStringList questions;
    bool answer = true;

private:
    TAskYesNoHandler m_oldAsk;
};

// The cases share one process and so one numerator, which makes their order part of the
// expectation: the first document gets 1, the second 2. Moving a numbered row of the table changes
// the expected numbers.
TEST_F(FlowDocDialogLogicTest, ANewDocumentGetsTheWorkDateTheNextNumberAndTheStateAndIsStored)
{
    const TObjectID state = addState(QStringLiteral("Черновик"));
    struct Case
    {
        const char *name;
        const QMetaObject *cls;
        bool usesNumbering;
        bool withState;
        double num;
    };
    // the numerator gives 1, 2, ... only to the documents that take a number
    const Case cases[] = {
        {"numbered, with a state", &TpdTestDoc::staticMetaObject, true, true, 1},
        {"numbered, no state", &TpdTestDoc::staticMetaObject, true, false, 2},
        {"the dialog does not number", &TpdTestDoc::staticMetaObject, false, true, 0},
        {"the class refuses numbers", &TpdTestDocNoNumber::staticMetaObject, true, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TpdTestDoc> doc(static_cast<TpdTestDoc *>(TPDObject::Create(c.cls, session)));
        doc->SetFlowProcessInID(process->GetID());
        // An empty TObjectID means that the dialog gives no state. The test never calls Save
        // itself, so the id checked next shows that the preparation has stored the document.
        PrepareNewFlowDoc(doc.get(), c.usesNumbering, c.withState ? state : TObjectID());
        ASSERT_TRUE(doc->HasID());
        const QString where = QStringLiteral(" from test_flow_doc where id = ") + IDToStr(doc->GetID());
        EXPECT_EQ(value(QStringLiteral("select num") + where).toDouble(), c.num);
        // The cast drops the time of day, so the comparison covers the day alone.
        EXPECT_EQ(value(QStringLiteral("select cast(dat as date)") + where).toDate(), GetDateWork(session).toDate());
        EXPECT_EQ(VariantToObjectID(value(QStringLiteral("select condition_id") + where)),
                  c.withState ? state : TObjectID());
    }
    EXPECT_TRUE(questions.isEmpty());
}

// Number 5 belongs to another document, and each case first stores its own document with 3. A
// refused save must leave that 3 in the row, an agreed one must store a fresh number, and a class
// that refuses numbers may store 5 a second time.
TEST_F(FlowDocDialogLogicTest, ATakenNumberAsksForTheNextOneAndNoStoresNothing)
{
    std::unique_ptr<TpdTestDoc> other(addDoc(process.get(), 1, 5));
    struct Case
    {
        const char *name;
        const QMetaObject *cls;
        double typed;
        bool answer;
        bool saved;
        bool asked;
        double stored; // 0: the numerator's next value
    };
    const Case cases[] = {
        {"a free number", &TpdTestDoc::staticMetaObject, 6, true, true, false, 6},
        {"taken, No", &TpdTestDoc::staticMetaObject, 5, false, false, true, 3},
        {"taken, Yes", &TpdTestDoc::staticMetaObject, 5, true, true, true, 0},
        {"taken, the class refuses numbers", &TpdTestDocNoNumber::staticMetaObject, 5, true, true, false, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        questions.clear();
        answer = c.answer;
        std::unique_ptr<TpdTestDoc> doc(static_cast<TpdTestDoc *>(TPDObject::Create(c.cls, session)));
        doc->SetFlowProcessInID(process->GetID());
        doc->SetStatus(1);
        doc->SetNum(3);
        // This plain Save asks nothing, even when an earlier case has left a row with the same 3
        // behind. The comparison of the questions below therefore counts those of the checked save
        // alone.
        doc->Save();
        doc->SetNum(c.typed);
        // GetNextNum itself uses up a value, so the next draw is one higher: if it returns 7 here,
        // a Yes stores 8. It has to stay right before the checked save, as another draw in between
        // would shift the expected number.
        const double next = doc->GetNextNum() + 1; // the value the question's Yes draws
        EXPECT_EQ(SaveFlowDocChecked(doc.get(), true), c.saved);
        // Comparing the whole list checks the text and also that the question came just once.
        EXPECT_EQ(questions, c.asked ? QStringList {QStringLiteral("Номер документа не уникален. Подобрать следующий?")}
                                     : QStringList());
        EXPECT_EQ(storedNum(doc->GetID()), c.stored == 0 ? next : c.stored);
        if (c.saved)
            EXPECT_TRUE(doc->GetModified()) << "the framework's own save step still follows";
    }
    // The document that owned the number first keeps it in every case.
    EXPECT_EQ(storedNum(other->GetID()), 5.0);
}

// The two registered procedures only write down that they ran and with what text. Each row of the
// process carries the word "save" or "print" as its info, so the list of calls shows which rows
// were picked and in what order.
TEST_F(FlowDocDialogLogicTest, SaveRunsTheProceduresOfKindOneAndPrintThoseOfKindTwo)
{
    QStringList calls;
    TFlowCheckFactory::Instance()->RegisterProc(
        QStringLiteral("CHK"),
        [&calls](TDMSession *, const QString &params, TPDObject *, TObjectID, TpdProcessOut *, bool) {
            calls << QStringLiteral("check ") + params;
            return true;
        },
        QStringLiteral("CHK"), nullptr, QString());
    TFlowUpdateDocFactory::Instance()->RegisterProc(
        QStringLiteral("UPD"),
        [&calls](TDMSession *, const QVariant &value, const QString &params, TPDObject *, TpdProcessOut *) {
            // The value handed to an update procedure is expected to hold the id of the document,
            // hence the id at the end of the recorded text.
            calls << QStringLiteral("update ") + params + QStringLiteral(" ") + IDToStr(value.value<TObjectID>());
            return true;
        },
        QStringLiteral("UPD"), nullptr, QString());
    for (int kind : {1, 2}) {
        const QString text = kind == 1 ? QStringLiteral("save") : QStringLiteral("print");
        addRow(process.get(), {.kind = TpdProcessOut::KindCheck, .proc = QStringLiteral("CHK"), .info = text, .typeCheck = kind});
        addRow(process.get(), {.kind = TpdProcessOut::KindUpdate, .proc = QStringLiteral("UPD"), .info = text, .typeCheck = kind});
    }
    // A disabled row of the save kind. If it were run, "check off" would appear among the calls of
    // the save below.
    addRow(process.get(), {.kind = TpdProcessOut::KindCheck, .proc = QStringLiteral("CHK"), .info = QStringLiteral("off"),
                           .typeCheck = 1, .disable = 1});
    std::unique_ptr<TpdTestDoc> doc(addDoc(process.get(), 1, 9));
    const QString id = IDToStr(doc->GetID());

    ASSERT_TRUE(SaveFlowDocChecked(doc.get(), true));
    // The check comes before the update, and neither print row runs during a save.
    EXPECT_EQ(calls, (QStringList {QStringLiteral("check save"), QStringLiteral("update save ") + id}));
    calls.clear();
    RunFlowDocPrintProcs(doc.get());
    EXPECT_EQ(calls, (QStringList {QStringLiteral("check print"), QStringLiteral("update print ") + id}));

    // a document without a process runs none
    calls.clear();
    std::unique_ptr<TpdTestDoc> loose(addDoc(nullptr, 1, 10));
    EXPECT_TRUE(SaveFlowDocChecked(loose.get(), false));
    RunFlowDocPrintProcs(loose.get());
    EXPECT_TRUE(calls.isEmpty());
}

// The lookup ignores case, so "repb" finds the row of RepB. An empty name and an unknown name both
// give an empty id.
TEST_F(FlowDocDialogLogicTest, ThePrintFormIsTheOneOfTheProcedureName)
{
    const TObjectID a = addRow(process.get(), {.kind = TpdProcessOut::KindPrint, .proc = QStringLiteral("RepA")});
    const TObjectID b = addRow(process.get(), {.kind = TpdProcessOut::KindPrint, .proc = QStringLiteral("RepB")});
    std::unique_ptr<TpdTestDoc> doc(addDoc(process.get(), 1, 1));
    const std::pair<QString, TObjectID> cases[] = {
        {QStringLiteral("RepA"), a}, {QStringLiteral("repb"), b}, {QString(), TObjectID()}, {QStringLiteral("RepC"), TObjectID()}};
    for (const auto &[name, id] : cases)
        EXPECT_EQ(FlowDocPrintFormId(doc.get(), name), id) << qPrintable(name);
}

// The four inserted rows get the ids 101 to 104, since the counter is raised before use. Rows 101
// and 104 match both the document 7 and the table and must go; 102 differs in the table and 103 in
// the document, so these two stay.
TEST_F(FlowDocDialogLogicTest, ClearLogDeletesTheRowsOfOneDocumentOfOneTable)
{
    int id = 100;
    for (const auto &[doc, table] : {std::pair {7, "TEST_FLOW_DOC"}, {7, "OTHER_DOC"}, {8, "TEST_FLOW_DOC"}, {7, "TEST_FLOW_DOC"}})
        exec(QStringLiteral("insert into flow_doc_log (flow_doc_log_id, doc_id, table_name, change_type) values (%1, %2, '%3', 1)")
                 .arg(++id)
                 .arg(doc)
                 .arg(QLatin1String(table)));
    // Values and names are parallel lists: 7 belongs to DocID and the table name to TableName, so
    // both lists must keep the same order.
    OpenSQLFile(session, &TpdFlowDocLog::staticMetaObject, nullptr, QVariantList {7, QStringLiteral("TEST_FLOW_DOC")},
                QVariantList {QStringLiteral("DocID"), QStringLiteral("TableName")}, QStringLiteral("ClearLog"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from flow_doc_log")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select count(*) from flow_doc_log where flow_doc_log_id in (102, 103)")).toInt(), 2);
    // the Oracle text is the same statement with the same bound names
    const QString ibName = SQLFilePath(session, &TpdFlowDocLog::staticMetaObject, QStringLiteral("ClearLog"));
    ASSERT_TRUE(ibName.endsWith(QLatin1String(".sqlib"))) << qPrintable(ibName);
    // Cutting the last two letters turns ".sqlib" into ".sql", to which "ib" or "ora" is added to
    // name the text of each database.
    const QString base = ibName.chopped(2);
    QString ib;
    QString ora;
    const QVariantList values {7, QStringLiteral("TEST_FLOW_DOC")};
    const QVariantList names {QStringLiteral("DocID"), QStringLiteral("TableName")};
    EvalSQLFileTemplate(base + QStringLiteral("ib"), ib, {}, values, names);
    EvalSQLFileTemplate(base + QStringLiteral("ora"), ora, {}, values, names);
    EXPECT_EQ(ora, ib);
    // The names must still stand in the text as bound parameters; values written into it would
    // make this fail even if both texts were equal.
    EXPECT_TRUE(ib.contains(QStringLiteral(":DocID")) && ib.contains(QStringLiteral(":TableName"))) << qPrintable(ib);
}

} // namespace

#include "test_flow_doc_dialog_logic.moc"
