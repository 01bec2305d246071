// Documents of the old blank model: the kind, the pack lists and totals, the numbering by the
// kind's numerator, the number check, reopening and deletion.
#include <core/base/tests/core_test_util.h>
#include "blanks_fixture.h"

#include <blanks/bso_doc.h>
#include <blanks/bso_obj.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sql_factory.h>
#include <core/system/sys_pd_routines.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_pd_sequences.h>

using namespace zelmar::testing;

// A document kind as the kind classes make it: kind 1, listed by a mapper of the incoming kinds.
class TpdTestBsoDocIn : public TpdBSODoc
{
    Q_OBJECT
public:
    // InitDocKind is called here, in the derived constructor, because a virtual call made while
    // the base part is still being built would reach the base's GetDocKind and not the 1 returned
    // below.
    Q_INVOKABLE explicit TpdTestBsoDocIn(TFWObject *owner = nullptr) : TpdBSODoc(owner) { InitDocKind(); }
    int GetDocKind() const override { return 1; }
};

class TSQLTestBsoDocIn : public TSQLpdBSODoc
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TSQLTestBsoDocIn(TDMSession *session) : TSQLpdBSODoc(session) {}

protected:
    // The text opens the where clause itself, so whatever the number check adds must follow with
    // "and". Its trailing blank is why the statement expected in
    // TheNumberCheckKeepsTheKindCondition has two spaces before "and".
    QString KindCondition() const override { return QStringLiteral(" where doc_type_id > 0 "); }
};

namespace {

class BsoDocTest : public BlanksTest
{
protected:
    void SetUp() override
    {
        BlanksTest::SetUp();
        // SetUp runs before each test of this class, so the registration has to bear being
        // repeated. It ties the document class to its shown name and to the mapper whose
        // KindCondition narrows the number check.
        RegisterClassOnce(&TpdTestBsoDocIn::staticMetaObject, QStringLiteral("Тест поступление"),
                          &TSQLTestBsoDocIn::staticMetaObject);
    }
    // A stored document of the class with its number and date.
    template<typename T>
    std::unique_ptr<T> stored(int numReg, TDateTime datReg = TDateTime(), TObjectID process = TObjectID())
    {
        auto doc = std::make_unique<T>(session);
        doc->SetStatus(1);
        doc->SetNumReg(numReg);
        doc->SetDatReg(datReg);
        doc->SetFlowProcessInID(process);
        doc->Save();
        return doc;
    }
    // Row 9861 is the numerator that kind 1 draws from: the NextNumReg and Delete calls on
    // TpdTestBsoDocIn below move it.
    double numerator() { return value(QStringLiteral("select fvalue from sequences where id = 9861")).toDouble(); }
};

} // namespace

TEST_F(BsoDocTest, ANewDocumentHasTheKindOfItsClass)
{
    std::unique_ptr<TPDObject> kind(TPDObject::Create(&TpdTestBsoDocIn::staticMetaObject, session));
    EXPECT_EQ(static_cast<TpdBSODoc *>(kind.get())->DocTypeID(), id(1));
    EXPECT_EQ(static_cast<TpdBSODoc *>(kind.get())->GetDocKind(), 1);
    // Setting the kind in the constructor must not count as a user's change, so a new document
    // starts unmodified.
    EXPECT_FALSE(kind->GetModified());
    TpdBSODoc base(session);
    EXPECT_EQ(base.DocTypeID(), TObjectID());
    EXPECT_EQ(base.GetDocKind(), 0);
    // a stored document reads its own kind
    auto move = load<TpdTestBsoDocIn>(MoveClosed);
    // The row is a move loaded through the class of kind 1. The stored -1 must win over the 1 that
    // the constructor has put in before the row is read.
    EXPECT_EQ(move->DocTypeID(), id(-1));
    EXPECT_EQ(move->DocTypeName(), QStringLiteral("Выбытие БСО с подразделения"));
}

TEST_F(BsoDocTest, TheFieldsAreStoredAndReadBack)
{
    auto doc = std::make_unique<TpdBSODoc>(session);
    doc->SetStatus(1);
    doc->SetNumIn(QStringLiteral("ТТН-15"));
    doc->SetDatIn(day(28, 2));
    doc->SetNumReg(15);
    doc->SetDatReg(day(1, 3));
    doc->SetOrgID(id(OwnOrg));
    doc->SetOrgDopID(id(OtherOrg));
    doc->SetPdrSrcID(id(Desk1));
    doc->SetPdrTgtID(id(Desk2));
    doc->SetMolSrcID(id(Ivanov));
    doc->SetMolTgtID(id(Petrov));
    doc->SetPCount(20);
    doc->SetPSumCur(12.5);
    doc->SetPSumNde(37.5);
    doc->SetPSumNdsCur(2.5);
    doc->SetPSumNdsNde(7.5);
    doc->SetCurrencyID(id(Usd));
    doc->SetKurs(3);
    // The plain base class brings no kind of its own, so the kind is set by hand.
    doc->SetDocTypeID(id(-2));
    doc->Save();
    // The commit lets the other attachment see the row. Reading it there compares stored values,
    // not the state of the object that wrote them.
    session->Commit();
    TSDIBSession *other = newSession(QStringLiteral("OTHER"));
    std::unique_ptr<TpdBSODoc> read(
        static_cast<TpdBSODoc *>(TPDObject::CreateById(&TpdBSODoc::staticMetaObject, other, doc->GetID())));
    for (const char *name : {"ProcessStatusID", "NumIn", "DatIn", "NumReg", "DatReg", "OrgID", "OrgDopID", "PdrSrcID",
                             "PdrTgtID", "MolSrcID", "MolTgtID", "PCount", "PSumCur", "PSumNde", "PSumNdsCur",
                             "PSumNdsNde", "CurrencyID", "Kurs", "DocTypeID", "Owner"})
        EXPECT_EQ(read->property(name), doc->property(name)) << name;
    EXPECT_EQ(read->Owner(), QStringLiteral("TESTER"));
    EXPECT_EQ(read->CurrencyKod(), QStringLiteral("USD"));
    // The sum with tax is derived from two stored fields: 12.5 + 2.5 = 15.
    EXPECT_DOUBLE_EQ(read->PSumWithNdsCur(), 15);
    // NameIn is built from the source side (Desk1 and Ivanov), NameOut from the target side (Desk2
    // and Petrov).
    EXPECT_EQ(read->NameIn(), QStringLiteral("АГЕНТСТВО Касса 1(Иванов И.И.)"));
    EXPECT_EQ(read->NameOut(), QStringLiteral("АГЕНТСТВО Касса 2(Петров П.П.)"));
}

// A loaded document keeps the totals of its row until GetVisibleObjects is called; from then on
// they are counted from that list, and the next Save writes them. Building the list on a plain
// TpdBSODoc therefore changes what is stored.
TEST_F(BsoDocTest, TotalsAreTheStoredOnesUntilTheVisibleLinesAreBuilt)
{
    auto doc = load<TpdBSODoc>(ArrivalClosed);
    // The incoming number is changed just to give Save something to write; the totals must survive
    // that update untouched.
    doc->SetNumIn(QStringLiteral("A-1"));
    doc->Save();
    const QString totals = QStringLiteral("select pcount || '/' || cast(psum_cur as integer) || '/' ||"
                                          " cast(psum_nde as integer) from bso_doc where doc_id = 9901");
    EXPECT_EQ(value(totals).toString(), QStringLiteral("100/100/300"));
    // the base shows no lines: once built, the totals are those of its empty list
    TpdBSOObjList *visible = doc->GetVisibleObjects();
    // GetObjects still finds five packs of this document, so the visible list is empty because the
    // base class shows none, not because the rows are absent.
    EXPECT_EQ(visible->Count(), 0);
    EXPECT_EQ(doc->GetObjects()->Count(), 5);
    EXPECT_EQ(doc->PCount(), 0);
    doc->SetNumIn(QStringLiteral("A-2"));
    doc->Save();
    EXPECT_EQ(value(totals).toString(), QStringLiteral("0/0/0"));
}

TEST_F(BsoDocTest, ThePackListsAreBuiltOnceUntilDropped)
{
    auto move = load<TpdBSODoc>(MoveClosed);
    TpdBSOObjList *objects = move->GetObjects();
    EXPECT_EQ(idsOf(objects), (QList<qint64> {RemainderLow, Issued, RemainderHigh}));
    // The row is inserted by SQL, behind the back of the loaded document, so the list already
    // built cannot know of it. It carries doc_create_id 9903 and thus belongs to the move.
    exec(QStringLiteral("insert into bso_obj (obj_id, kod_avia, start_num, end_num, pcount, doc_create_id, doc_in_id)"
                        " values (9920, '555', 4212345100, 4212345100, 1, 9903, 9903)"));
    EXPECT_EQ(move->GetObjects(), objects);
    EXPECT_EQ(move->GetObjects()->Count(), 3);
    // Dropping the lists makes the next GetObjects read the table again: the three packs of the
    // move plus the inserted one make 4. The pointer taken earlier is not used after this.
    move->DropObjectLists();
    EXPECT_EQ(move->GetObjects()->Count(), 4);
}

TEST_F(BsoDocTest, TheKindsNumeratorNumbersTheDocuments)
{
    // two attachments drawing at once get two numbers
    TpdTestBsoDocIn first(session);
    // The second document lives in another attachment. Neither side commits between the draws, so
    // the number drawn by one must be taken for the other at once.
    TpdTestBsoDocIn other(second);
    const int a = first.NextNumReg();
    const int b = other.NextNumReg();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    // the last number of the kind goes back to the numerator, an older one leaves a gap
    auto older = stored<TpdTestBsoDocIn>(first.NextNumReg());
    auto last = stored<TpdTestBsoDocIn>(first.NextNumReg());
    EXPECT_EQ(older->NumReg(), 3);
    EXPECT_EQ(last->NumReg(), 4);
    // Number 4 equals the numerator, so deleting its document steps the numerator back to 3 and
    // the next draw gives 4 again.
    last->Delete();
    EXPECT_EQ(numerator(), 3);
    EXPECT_EQ(first.NextNumReg(), 4);
    // Now the numerator stands at 4 and the deleted document has number 3. Stepping back would
    // hand out 4 a second time, so the numerator stays and the gap remains.
    older->Delete();
    EXPECT_EQ(numerator(), 4);
    EXPECT_EQ(first.NextNumReg(), 5);
    // the number goes to the kind's numerator, not to the process's
    auto process = std::make_unique<TpdProcessIn>(session);
    auto *seq = new TpdSequences(process.get());
    seq->SetName(QStringLiteral("SEQ_PROCESS"));
    // The process numerator starts at 9, far from the kind's 5, so a return that went to the wrong
    // one would show in either value.
    seq->SetVal(9);
    seq->Save();
    process->SetSequenceID(seq->GetID());
    process->SetName(QStringLiteral("Поступление БСО"));
    process->Save();
    // Number 5 is the last one drawn for the kind, so deleting the document must bring the kind's
    // numerator to 4 while the process keeps its 9.
    auto inProcess = stored<TpdTestBsoDocIn>(5, day(1, 3), process->GetID());
    inProcess->Delete();
    EXPECT_EQ(numerator(), 4);
    EXPECT_EQ(value(QStringLiteral("select fvalue from sequences where name = 'SEQ_PROCESS'")).toInt(), 9);
}

TEST_F(BsoDocTest, TheNumberCheckKeepsTheKindCondition)
{
    auto process = std::make_unique<TpdProcessIn>(session);
    auto *seq = new TpdSequences(process.get());
    seq->SetName(QStringLiteral("SEQ_BSO"));
    seq->Save();
    process->SetSequenceID(seq->GetID());
    process->SetName(QStringLiteral("Движение БСО"));
    process->Save();
    auto incoming = stored<TpdTestBsoDocIn>(7, day(5, 3), process->GetID());
    auto outgoing = stored<TpdBSODoc>(9, day(5, 3), process->GetID());
    // The base class sets no kind, so -1 is given by hand; that keeps this document outside the
    // condition "doc_type_id > 0".
    outgoing->SetDocTypeID(id(-1));
    outgoing->Save();

    TpdTestBsoDocIn fresh(session);
    fresh.SetFlowProcessInID(process->GetID());
    TpdBSODoc any(session);
    any.SetFlowProcessInID(process->GetID());
    // All documents share one process. The check made through fresh sees 7 but not 9, whose
    // document is of kind -1; the base class has no kind condition and sees both. A stored
    // document does not collide with itself, so incoming may keep its own 7.
    const struct
    {
        TpdBSODoc *doc;
        int number;
        bool used;
    } cases[] = {{&fresh, 7, true}, {&fresh, 8, false}, {&fresh, 9, false}, {incoming.get(), 7, false},
                 {&any, 9, true}, {&any, 7, true}};
    for (const auto &c : cases)
        EXPECT_EQ(c.doc->IsNumberUsed(c.number, day(5, 3)), c.used) << c.doc->GetDocKind() << " " << c.number;
    // The statement text is checked as well, since the right answers alone would not show that the
    // kind condition and the process condition stand in one query. The last statement sent is
    // taken as the check's own.
    const QStringList sent = statementsDuring([&] { fresh.IsNumberUsed(7, day(5, 3)); });
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_TRUE(sent.last().contains(QStringLiteral(" where doc_type_id > 0  and flow_process_in_id in")))
        << sent.last().toStdString();
    EXPECT_EQ(failureText([&] { CheckNumberUnique(&fresh, 7, day(5, 3)); }),
              QStringLiteral("Номер документа должен быть уникален"));
}

TEST_F(BsoDocTest, TheExportDescriptionNamesTheKind)
{
    auto doc = stored<TpdTestBsoDocIn>(7, day(5, 3));
    // The description starts with the name of kind 1, not with the name under which SetUp
    // registered the class.
    EXPECT_EQ(doc->GetExportDescription(), QStringLiteral("Поступление на организацию номер 7 от 05.03.2024"));
}

TEST_F(BsoDocTest, TheAutomaticWriteOffsAreNotReopened)
{
    QStringList shown;
    // The handler writes into the local list shown, so the previous handler must be put back
    // before the test returns. The loop uses EXPECT and not ASSERT, which would leave the function
    // before that.
    TShowInfoHandler previous = SetShowInfoHandler([&](const QString &text) { shown << text; });
    const struct
    {
        int kind;
        bool opens;
    } cases[] = {{-5, false}, {-6, false}, {-3, true}, {-1, true}, {1, true}};
    for (const auto &c : cases) {
        shown.clear();
        TpdBSODoc doc(session);
        // The same class serves each case and just the kind differs: -5 and -6 refuse to open and
        // show a message, the other kinds open silently.
        doc.SetDocTypeID(id(c.kind));
        EXPECT_EQ(doc.CanOpen(), c.opens) << c.kind;
        EXPECT_EQ(shown, c.opens ? QStringList()
                                 : QStringList {QStringLiteral("Документ создан автоматически и не может быть открыт.")})
            << c.kind;
    }
    SetShowInfoHandler(previous);
}

// Deleting the move removes the three children it made of the root pack 4212345000-4212345099 and
// clears the root's issue, so the whole range can be issued again.
TEST_F(BsoDocTest, DeletingAMovePutsTheSplitPacksBackInStock)
{
    auto move = load<TpdBSODoc>(MoveClosed);
    move->Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_obj where parent_id = 9911 or doc_create_id = 9903")).toInt(),
              0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_doc where doc_id = 9903")).toInt(), 0);
    // Joining a null with || gives null in SQL, so each field goes through coalesce; "||" then
    // means that range, document and date are all empty.
    EXPECT_EQ(value(QStringLiteral("select coalesce(range, '') || '|' || coalesce(cast(doc_out_id as varchar(20)), '')"
                                   " || '|' || coalesce(cast(dat_out as varchar(30)), '') from bso_obj where obj_id = 9911"))
                  .toString(),
              QStringLiteral("||"));
}

TEST_F(BsoDocTest, AMoveWhosePacksWereIssuedOnwardIsNotDeleted)
{
    // This makes the child 4212345010-4212345019 look partly issued by the document 9904, which is
    // what blocks the deletion.
    exec(QStringLiteral("update bso_obj set range = '4212345015', doc_out_id = 9904 where obj_id = 9913"));
    session->Commit();
    auto move = load<TpdBSODoc>(MoveClosed);
    EXPECT_EQ(failureText([&] { move->Delete(); }),
              QStringLiteral("По бланкам 4212345010-4212345019 существует движение!"));
    // The refusal must leave nothing half done: the three children, the range on the root and the
    // document row are still there. The message names the child that moved on, not the root.
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_obj where doc_create_id = 9903")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("select range from bso_obj where obj_id = 9911")).toString(),
              QStringLiteral("4212345010-4212345019"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_doc where doc_id = 9903")).toInt(), 1);
}

// Two desks hold one blank document: a state change saved from the copy read before the other
// desk's committed change is refused and the row keeps that change; read again, it is stored.
TEST_F(BsoDocTest, AStaleStateChangeIsRefusedAndKeepsTheOtherDesksChange)
{
    auto mine = load<TpdBSODoc>(ArrivalInWork);
    mine->SetNumIn(QStringLiteral("ТТН-1"));
    mine->Save();
    session->Commit();
    const auto loadIn = [&](TDMSession *s) {
        return std::unique_ptr<TpdBSODoc>(
            static_cast<TpdBSODoc *>(TPDObject::CreateById(&TpdBSODoc::staticMetaObject, s, id(ArrivalInWork))));
    };
    std::unique_ptr<TpdBSODoc> stale = loadIn(second);
    ASSERT_EQ(stale->Status(), FlowStatus::InWork);

    // The second save must get a later change time than the first. Within one clock tick the two
    // could be equal, and the stale copy would then not differ from the row.
    zelmar::testing::WaitForTheClockToPass(mine->ChangeTime());
    mine->SetNumIn(QStringLiteral("ТТН-A"));
    mine->Save();
    session->Commit();

    stale->SetStatus(FlowStatus::Closed);
    EXPECT_EQ(failure([&] { stale->Save(); }), QStringLiteral("Запись изменена другим пользователем"));
    // The rollback ends the refused transaction, so the copy loaded next in this attachment comes
    // from a new one that sees the other desk's commit.
    second->Rollback();
    const QString row = QStringLiteral("select num_in || '/' || status from bso_doc where doc_id = 9902");
    EXPECT_EQ(scalar(row).toString(), QStringLiteral("ТТН-A/1"));

    std::unique_ptr<TpdBSODoc> fresh = loadIn(second);
    fresh->SetStatus(FlowStatus::Closed);
    // An empty text means that Save raised nothing. The row then holds both changes, the number of
    // the first desk and the status 2 of the second.
    EXPECT_EQ(failure([&] { fresh->Save(); }), QString());
    second->Commit();
    EXPECT_EQ(scalar(row).toString(), QStringLiteral("ТТН-A/2"));
}

#include "test_bso_doc.moc"
