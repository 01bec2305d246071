// The new blank model on Firebird: line and pack setters, the fitting of packs by incoming,
// outgoing and move documents, the documents' totals and deletes, the close procedures, and two
// desks at one blank.
#include <core/base/tests/core_test_util.h>
#include "blanks_fixture.h"

#include <blanks/bso_doc_new.h>
#include <blanks/bso_obj_new.h>

#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <functional>

using namespace zelmar::testing;

namespace {

// Most tests follow one path: an incoming line is fitted into a stored pack, an outgoing or move
// document takes part of that pack, and the rows left in bso_obj_new are compared as text. The
// helpers save what they build, but they do not commit, so tests with rollbacks or a second
// session commit by themselves.
class BsoNewTest : public BlanksTest
{
protected:
    // The documents go before their session.
    void TearDown() override
    {
        // Members of a fixture are destroyed after TearDown has run, which would be after the base
        // class has ended the session. Clearing here keeps the order right.
        m_incoming.clear();
        BlanksTest::TearDown();
    }
    // A document of the class from Ivanov (Desk1 of the own organisation) to Petrov (Desk2),
    // with the number, date and process; saved.
    template<typename T>
    std::unique_ptr<T> doc(int numReg, TDateTime date = day(5, 3), TDMSession *on = nullptr,
                           TObjectID process = TObjectID())
    {
        // A null session means the fixture's own; the tests with two desks pass the second one.
        // Sub-divisions and organisations of the two persons are not set here, because the
        // document derives them from the persons.
        auto d = std::make_unique<T>(on ? on : session);
        d->SetStatus(1);
        d->SetNumReg(numReg);
        d->SetDatReg(date);
        d->SetOrgSrcID(id(Airline));
        d->SetMolSrcID(id(Ivanov));
        d->SetMolTgtID(id(Petrov));
        // With an empty process the document has no close procedure to run, so tests that leave it
        // out call FitPacks directly instead of CloseDoc.
        d->SetFlowProcessInID(process);
        d->Save();
        return d;
    }
    // An incoming document that brings blanks to Ivanov.
    std::unique_ptr<TpdBSODocNew> incoming(int numReg, TDateTime date = day(1, 3), TDMSession *on = nullptr)
    {
        auto d = std::make_unique<TpdBSODocNew>(on ? on : session);
        d->SetStatus(1);
        d->SetNumReg(numReg);
        d->SetDatReg(date);
        d->SetOrgSrcID(id(Airline));
        d->SetMolTgtID(id(Ivanov));
        d->Save();
        return d;
    }
    // A new line of the document with the type and range (by numbers), saved.
    TpdBSODocLine *line(TpdBSODocNew *d, double start, double end, qint64 type = TypeTkt)
    {
        auto *l = static_cast<TpdBSODocLine *>(d->GetLines()->AddNew());
        l->SetDocTypeID(id(type));
        // The start must be set before the end: on a new line the start setter also moves the end,
        // so in the opposite order the range would not come out as given.
        l->SetStartNum(start);
        l->SetEndNum(end);
        l->Save();
        return l;
    }
    // Ivanov's pack start..end, brought by an incoming line and fitted; the line is returned.
    TpdBSODocLine *receive(double start, double end, qint64 type = TypeTkt)
    {
        // Numbers start at 100 to stay apart from the small ones the tests give their own
        // documents. The document is kept in m_incoming so that a test can change the line and fit
        // it again through m_incoming.back(), which holds as long as no further receive() has come
        // between.
        m_incoming.push_back(incoming(int(m_incoming.size()) + 100));
        TpdBSODocLine *l = line(m_incoming.back().get(), start, end, type);
        m_incoming.back()->FitPacks(l);
        return l;
    }
    std::unique_ptr<TpdBSOObjNew> packOf(TpdBSODocLine *l)
    {
        std::unique_ptr<TpdBSOObjNewList> packs(TpdBSOObjNewList::CreateByLine(session, l->GetID()));
        // A line without packs gives a new pack with no id, not a null pointer, so callers test
        // HasID. Of several packs just the first is returned, so after a cut this is one piece and
        // not the whole range.
        auto pack = std::make_unique<TpdBSOObjNew>(session);
        if (packs->Count() > 0)
            pack.reset(loadNew(packs->Items(0)->GetID()).release());
        return pack;
    }
    std::unique_ptr<TpdBSOObjNew> loadNew(TObjectID packId, TDMSession *on = nullptr)
    {
        TDMSession *s = on ? on : session;
        // The object may still be cached from an earlier read. Dropping it first makes the test
        // see what is stored and not what an object in memory holds.
        GetDMObject(s, &TpdBSOObjNew::staticMetaObject, false)->RemoveFromCache(packId);
        return std::unique_ptr<TpdBSOObjNew>(
            static_cast<TpdBSOObjNew *>(TPDObject::CreateById(&TpdBSOObjNew::staticMetaObject, s, packId)));
    }
    // "start-end" of the stored packs matching the condition, by start; "free"/"bound" marks.
    QStringList stored(const QString &condition = QStringLiteral("1 = 1"))
    {
        std::unique_ptr<TSDQuery> q(session->NewQuery());
        // The number texts are selected, not the numbers, so that leading zeros show in the
        // comparison. Sorting goes by the number, which keeps the order right where texts have
        // different lengths.
        q->SetSQL(QStringLiteral("select start_num_str, end_num_str, coalesce(doc_out_id, 0) from bso_obj_new where ")
                  + condition + QStringLiteral(" order by start_num"));
        q->Open();
        QStringList rows;
        while (!q->Eof()) {
            // A row gives "150-160 bound" when a document holds it and "161-199" when it is free;
            // a null doc_out_id was already turned into 0 by the query.
            rows << q->FieldValue(0).toString() + QLatin1Char('-') + q->FieldValue(1).toString()
                    + (q->FieldValue(2).toDouble() != 0 ? QStringLiteral(" bound") : QString());
            q->Next();
        }
        q->Close();
        return rows;
    }
    int packCount() { return value(QStringLiteral("select count(*) from bso_obj_new")).toInt(); }
    // A process of the class whose close list names the procedure.
    std::unique_ptr<TpdProcessIn> process(const QString &name, const QString &cls, const QString &closeProc)
    {
        auto p = std::make_unique<TpdProcessIn>(session);
        p->SetKod(name);
        p->SetName(name);
        p->SetPDSClass(cls);
        p->SetModified(true);
        p->Save();
        // The process must be saved before this row, which refers to it by id. The row's kind
        // makes it a close entry and ProcExport names the procedure that closing a document of the
        // process is to run.
        TpdProcessOut row(session);
        row.SetProcessInID(p->GetID());
        row.TypeObject()->SetValueIndex(TpdProcessOut::KindClose);
        row.SetName(closeProc);
        row.SetProcExport(closeProc);
        row.Save();
        return p;
    }
    // An outgoing line of the document that takes the pack, then is narrowed to start..end.
    TpdBSODocLine *take(TpdBSODocNew *d, TObjectID packId, double start, double end)
    {
        auto *l = static_cast<TpdBSODocLine *>(d->GetLines()->AddNew());
        // Taking the pack comes first because it sets the line's range from the pack, and the two
        // setters after it then narrow that range. It also binds the pack right away, before any
        // FitPacks.
        l->SetBSOObjID(packId);
        l->SetStartNum(start);
        l->SetEndNum(end);
        l->Save();
        return l;
    }

    std::vector<std::unique_ptr<TpdBSODocNew>> m_incoming;
};

} // namespace

// --- setters ------------------------------------------------------------------------------------

TEST_F(BsoNewTest, LineSettersKeepTheRangeWhole)
{
    struct Case
    {
        const char *name;
        std::function<void(TpdBSODocLine *)> act;
        double start, end, count;
        QString startText, endText;
        int length;
    };
    // A start beyond the end pulls the end along, and a count below 1 becomes 1, so these calls
    // cannot leave an empty range. Fractions are rounded before counting: 99.6 to 109.4 becomes
    // 100-109, which is 10. The length is filled when a text with leading zeros is given, 5 for
    // "00012", and otherwise stays 0.
    const QList<Case> cases {
        {"start alone", [](TpdBSODocLine *l) { l->SetStartNum(1001); }, 1001, 1001, 1, "1001", "1001", 0},
        {"then the end", [](TpdBSODocLine *l) { l->SetStartNum(1001); l->SetEndNum(1100); }, 1001, 1100, 100, "1001",
         "1100", 0},
        {"start inside", [](TpdBSODocLine *l) { l->SetStartNum(3); l->SetEndNum(6); l->SetStartNum(5); }, 5, 6, 2, "5",
         "6", 0},
        {"start after the end", [](TpdBSODocLine *l) { l->SetStartNum(3); l->SetEndNum(6); l->SetStartNum(7); }, 7, 7, 1,
         "7", "7", 0},
        {"count 0", [](TpdBSODocLine *l) { l->SetStartNum(10); l->SetEndNum(19); l->SetPCount(0); }, 10, 10, 1, "10",
         "10", 0},
        {"count -3", [](TpdBSODocLine *l) { l->SetStartNum(10); l->SetEndNum(19); l->SetPCount(-3); }, 10, 10, 1, "10",
         "10", 0},
        {"leading zeros", [](TpdBSODocLine *l) { l->SetStartNumStr(QStringLiteral("00012")); }, 12, 12, 1, "00012",
         "00012", 5},
        {"rounded", [](TpdBSODocLine *l) { l->SetStartNum(99.6); l->SetEndNum(109.4); }, 100, 109, 10, "100", "109", 0},
    };
    for (const Case &c : cases) {
        TpdBSODocLine l(session);
        c.act(&l);
        EXPECT_EQ(l.StartNum(), c.start) << c.name;
        EXPECT_EQ(l.EndNum(), c.end) << c.name;
        EXPECT_EQ(l.PCount(), c.count) << c.name;
        EXPECT_EQ(l.StartNumStr(), c.startText) << c.name;
        EXPECT_EQ(l.EndNumStr(), c.endText) << c.name;
        EXPECT_EQ(l.LengthNum(), c.length) << c.name;
    }
    // Characters that are not digits become zeros and are not removed, so the text keeps its
    // length: "0-1a9" has five characters and gives "00109".
    EXPECT_EQ(TpdBSODocLine::NormalizeNumText(QStringLiteral("0-1a9")), QStringLiteral("00109"));
    TpdBSODocLine typed(session);
    typed.SetDocTypeID(id(Type777));
    EXPECT_EQ(typed.Series(), QStringLiteral("777"));
    // Only the sub-division is set; the organisation has to follow from it.
    typed.SetPdrID(id(Desk2));
    EXPECT_EQ(typed.OrgID(), id(OwnOrg));
}

TEST_F(BsoNewTest, PackSettersRoundAndPadToTheLine)
{
    TpdBSOObjNew text(session);
    text.SetStartNumStr(QStringLiteral("12A4"));
    EXPECT_EQ(text.StartNumStr(), QStringLiteral("1204"));
    EXPECT_EQ(text.StartNum(), 1204);

    TpdBSOObjNew pack(session);
    // The padding width belongs to the line, so it is set before the numbers. With 7, the start
    // 100.4 is rounded to 100 and written "0000100", and 100 to 149 counts 50.
    pack.BSOLine()->SetLengthNum(7);
    pack.SetStartNum(100.4);
    pack.SetEndNum(149);
    EXPECT_EQ(pack.StartNum(), 100);
    EXPECT_EQ(pack.PCount(), 50);
    EXPECT_EQ(pack.StartNumStr(), QStringLiteral("0000100"));
    EXPECT_EQ(pack.EndNumStr(), QStringLiteral("0000149"));
    EXPECT_EQ(pack.DocOutDescription(), QString());
}

TEST_F(BsoNewTest, DocumentHoldersFollowPersonAndSubDivisionAlsoWhenLoaded)
{
    auto d = doc<TpdBSODocOutNew>(1);
    EXPECT_EQ(d->PdrSrcID(), id(Desk1));
    EXPECT_EQ(d->OrgSrcID(), id(OwnOrg));
    EXPECT_EQ(d->PdrTgtID(), id(Desk2));
    EXPECT_EQ(d->Src(), QStringLiteral("Касса 1"));
    // Clearing the sub-division also clears the organisation that came from it. An organisation
    // can then be set by itself, and it becomes the target text.
    d->SetPdrTgtID(TObjectID());
    EXPECT_EQ(d->OrgTgtID(), TObjectID());
    d->SetDatReg(day(9, 3));
    EXPECT_EQ(d->DatWire(), day(9, 3));
    d->SetOrgTgtID(id(OtherOrg));
    EXPECT_EQ(d->Tgt(), QStringLiteral("ДРУГАЯ ОРГАНИЗАЦИЯ"));
    d->Save();
    // a stored organisation that differs from the sub-division's gives way on loading
    exec(QStringLiteral("update bso_doc_new set org_src_id = 9803, dat_wire = '2024-03-20' where bso_doc_id = ")
         + IDToStr(d->GetID()));
    // The update went past the objects, so without clearing the cache the load could return the
    // old document. On loading, the organisation is derived again from the sub-division, while the
    // wire date keeps its stored value and does not jump back to the registration date.
    GetDMObject(session, &TpdBSODocOutNew::staticMetaObject, false)->ClearCache();
    auto loaded = load<TpdBSODocOutNew>(d->GetID().toInt());
    EXPECT_EQ(loaded->OrgSrcID(), id(OwnOrg));
    EXPECT_EQ(loaded->DatWire(), day(20, 3));
    EXPECT_EQ(loaded->DatReg(), day(9, 3));
    EXPECT_EQ(GetBsoDocTreeFilter(session, id(77)),
              QStringLiteral(" FLOW_PROCESS_IN_ID in (select id from FLOW_PROCESS_IN where tree_id = 77) "));
}

// --- fitting --------------------------------------------------------------------------------------

TEST_F(BsoNewTest, IncomingCloseCreatesOnePackPerLineAndAgainNothing)
{
    // Closing finds its procedure through the process, so the document must carry the process id
    // and be saved with it before CloseDoc.
    auto p = process(QStringLiteral("Приход БСО"), QStringLiteral("TpdBSODocNew"), QStringLiteral("CreateBsoObj"));
    auto d = incoming(1);
    d->SetFlowProcessInID(p->GetID());
    d->Save();
    line(d.get(), 1, 100);
    line(d.get(), 201, 300);
    EXPECT_TRUE(d->CloseDoc());
    EXPECT_EQ(stored(), (QStringList {QStringLiteral("1-100"), QStringLiteral("201-300")}));
    // The test set no holder on the lines; closing copies the target person, sub-division and
    // organisation of the document to them.
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_doc_line where mol_id = 9831 and pdr_id = 9811"
                                   " and org_id = 9802")).toInt(), 2);
    EXPECT_EQ(value(QStringLiteral("select status from bso_doc_new where bso_doc_id = ") + IDToStr(d->GetID())).toInt(),
              2);
    // The ids are compared and not just the ranges: deleting the packs and making equal ones would
    // leave the ranges the same but change the ids.
    const QString before = value(QStringLiteral("select list(obj_id) from bso_obj_new")).toString();
    // A closed document is not closed again, whatever its copy in memory says.
    d->SetStatus(1);
    EXPECT_EQ(zelmar::testing::failureText([&] { d->CloseDoc(); }),
              QStringLiteral("Документ закрыт. Редактирование или удаление невозможно."));
    EXPECT_EQ(value(QStringLiteral("select list(obj_id) from bso_obj_new")).toString(), before);
    // The close procedure run once more on the closed document makes nothing either.
    bool cancel = false;
    // The procedure is called through the factory, which goes round the check in CloseDoc. It has
    // to leave fitted lines alone by itself, and it must not raise the cancel flag.
    TFlowCloseFactory::Instance()->Execute(QStringLiteral("CreateBsoObj"), d.get(), p->GetID(), cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(value(QStringLiteral("select list(obj_id) from bso_obj_new")).toString(), before);
    EXPECT_EQ(stored(), (QStringList {QStringLiteral("1-100"), QStringLiteral("201-300")}));
}

TEST_F(BsoNewTest, IncomingFittingFollowsTheLineAndStopsAtABoundPack)
{
    TpdBSODocLine *in = receive(100, 199);
    // widened at both ends, then narrowed back
    in->SetStartNum(90);
    in->SetEndNum(209);
    m_incoming.back()->FitPacks(in);
    EXPECT_EQ(stored(), QStringList {QStringLiteral("90-209")});
    in->SetStartNum(100);
    in->SetEndNum(199);
    m_incoming.back()->FitPacks(in);
    EXPECT_EQ(stored(), QStringList {QStringLiteral("100-199")});

    auto out = doc<TpdBSODocOutNew>(2);
    TpdBSODocLine *taken = take(out.get(), packOf(in)->GetID(), 150, 160);
    out->FitPacks(taken);
    EXPECT_EQ(stored(), (QStringList {QStringLiteral("100-149"), QStringLiteral("150-160 bound"),
                                      QStringLiteral("161-199")}));
    // Ending at 149 would cut off 150-160, which the outgoing document holds. Fitting refuses and
    // names the bound numbers, since shrinking would leave that document without its pack.
    in->SetEndNum(149);
    EXPECT_EQ(failureText([&] { m_incoming.back()->FitPacks(in); }),
              QStringLiteral("неправильный диапазон, существует движение по №№150-160"));
}

TEST_F(BsoNewTest, OutgoingFittingBindsExactlyTheLinesPart)
{
    // The cases cover the places a part can have in a pack: the middle leaves two free remainders,
    // either end leaves one, and the full range leaves none.
    const struct
    {
        double start, end;
        QStringList packs;
    } cases[] = {
        {120, 130, {"100-119", "120-130 bound", "131-199"}},
        {100, 130, {"100-130 bound", "131-199"}},
        {100, 199, {"100-199 bound"}},
        {150, 199, {"100-149", "150-199 bound"}},
    };
    int n = 10;
    for (const auto &c : cases) {
        // The packs of the previous case would still hold 100-199, so they are removed before the
        // same range is received again.
        exec(QStringLiteral("delete from bso_obj_new"));
        TpdBSODocLine *in = receive(100, 199);
        auto out = doc<TpdBSODocOutNew>(++n);
        const TObjectID packId = packOf(in)->GetID();
        TpdBSODocLine *l = take(out.get(), packId, c.start, c.end);
        out->FitPacks(l);
        EXPECT_EQ(stored(), c.packs) << c.start << "-" << c.end;
        // However the pack was cut, the line goes on naming the row it took. Its holder is the
        // source person Ivanov, as an outgoing document hands the blanks to no one.
        EXPECT_EQ(l->BSOObjOutID(), packId) << c.start << "-" << c.end;
        EXPECT_EQ(l->MolID(), id(Ivanov));
        // fitting again changes nothing
        out->FitPacks(l);
        EXPECT_EQ(stored(), c.packs) << c.start << "-" << c.end;
    }
}

TEST_F(BsoNewTest, OutgoingFittingRefusesLinesWithoutTheirPack)
{
    receive(100, 199);
    auto out = doc<TpdBSODocOutNew>(2);
    // The range is typed and no pack is taken through SetBSOObjID. Although it lies inside the
    // received 100-199, fitting must not bind that pack by guesswork but reports it as not found.
    TpdBSODocLine *typed = line(out.get(), 100, 130);
    EXPECT_EQ(failureText([&] { out->FitPacks(typed); }), QStringLiteral("Пачка 555 100-130 не найдена"));
    auto fromPetrov = doc<TpdBSODocOutNew>(3);
    // Petrov holds no pack with these numbers, which leads to a different message. The final check
    // shows that neither refusal cut or bound the existing pack.
    fromPetrov->SetMolSrcID(id(Petrov));
    fromPetrov->Save();
    TpdBSODocLine *none = line(fromPetrov.get(), 100, 130);
    EXPECT_EQ(failureText([&] { fromPetrov->FitPacks(none); }), QStringLiteral("Неправильный диапазон №№100 - 130"));
    EXPECT_EQ(stored(), QStringList {QStringLiteral("100-199")});
}

TEST_F(BsoNewTest, LeadingZerosStayThroughCutsAndRejoins)
{
    auto in = incoming(1);
    auto *l = static_cast<TpdBSODocLine *>(in->GetLines()->AddNew());
    l->SetDocTypeID(id(TypeTkt));
    l->SetStartNumStr(QStringLiteral("0000001"));
    l->SetEndNumStr(QStringLiteral("0000100"));
    l->Save();
    in->FitPacks(l);
    EXPECT_EQ(stored(), QStringList {QStringLiteral("0000001-0000100")});

    auto out = doc<TpdBSODocOutNew>(2);
    auto *o = static_cast<TpdBSODocLine *>(out->GetLines()->AddNew());
    o->SetBSOObjID(packOf(l)->GetID());
    o->SetStartNumStr(QStringLiteral("0000020"));
    o->SetEndNumStr(QStringLiteral("0000030"));
    o->Save();
    out->FitPacks(o);
    // The ends of the remainders, 19 and 31, are computed from the line's range and must be padded
    // to seven digits again to match the texts that were typed.
    EXPECT_EQ(stored(), (QStringList {QStringLiteral("0000001-0000019"), QStringLiteral("0000020-0000030 bound"),
                                      QStringLiteral("0000031-0000100")}));
    // deleting the outgoing line rejoins the pack, still padded
    o->Delete();
    EXPECT_EQ(stored(), QStringList {QStringLiteral("0000001-0000100")});
}

TEST_F(BsoNewTest, MoveBindsTheSendersPackAndCreatesTheReceiversCopy)
{
    TpdBSODocLine *in = receive(10, 19);
    // The id is kept because the move makes a second pack with the same range, and the two must be
    // told apart afterwards.
    const TObjectID senders = packOf(in)->GetID();
    auto move = doc<TpdBSODocMoveNew>(2);
    TpdBSODocLine *l = take(move.get(), senders, 10, 19);
    move->FitPacks(l);
    auto sent = loadNew(senders);
    EXPECT_EQ(sent->DocOutID(), move->GetID());
    auto copy = packOf(l);
    // packOf returns an object even when it finds nothing, so the id is what proves that the
    // receiver's copy exists. The copy belongs to the move's line and points back to the sender's
    // pack through ChildID.
    ASSERT_TRUE(copy->HasID());
    EXPECT_EQ(copy->ChildID(), senders);
    EXPECT_EQ(copy->StartNum(), 10);
    EXPECT_EQ(copy->EndNum(), 19);
    EXPECT_EQ(l->MolID(), id(Petrov));
    EXPECT_EQ(l->PdrID(), id(Desk2));
    // closing again creates no second copy
    move->FitPacks(l);
    EXPECT_EQ(packCount(), 2);
    // rejoining the sender's pack deletes the copy
    sent->JoinFreeNeighbours();
    EXPECT_EQ(packCount(), 1);
}

TEST_F(BsoNewTest, JoinFreeNeighboursMergesOnlyFreeRemaindersOfTheSameLine)
{
    const struct
    {
        const char *name;
        bool otherLine;
        bool lineUsesBefore;
        QStringList packs;
    } cases[] = {
        {"both merged", false, false, {"51-200"}},
        {"a neighbour of another line", true, false, {"51-150", "151-200"}},
        {"a range a line still names", false, true, {"51-100", "101-200"}},
    };
    for (const auto &c : cases) {
        exec(QStringLiteral("delete from bso_obj_new"));
        TpdBSODocLine *in = receive(51, 200);
        TpdBSODocLine *other = receive(1000, 1001);
        auto pack = packOf(in);
        // Makes a stored neighbour by copying the pack's row and then giving it its own line and
        // range. The source pack is narrowed only afterwards, to 101-150, so the pieces 51-100 and
        // 151-200 end up directly at its two sides.
        const auto piece = [&](double start, double end, TpdBSODocLine *of) {
            TpdBSOObjNew p(session);
            p.CopyStored(pack.get());
            p.SetBSOLineID(of->GetID());
            p.SetStartNum(start);
            p.SetEndNum(end);
            p.Save();
        };
        piece(51, 100, in);
        piece(151, 200, c.otherLine ? other : in);
        pack->SetStartNum(101);
        pack->SetEndNum(150);
        pack->Save();
        std::unique_ptr<TpdBSODocNew> user;
        // A line that names exactly 51-100 keeps that piece apart even though the pack is free.
        // The right-hand piece still joins, which gives 51-100 and 101-200.
        if (c.lineUsesBefore) {
            user = doc<TpdBSODocOutNew>(9);
            line(user.get(), 51, 100);
        }
        pack->JoinFreeNeighbours();
        pack->Save();
        // The second incoming line exists just to lend its id to a piece; its own pack 1000-1001
        // is kept out of the comparison.
        EXPECT_EQ(stored(QStringLiteral("start_num < 1000")), c.packs)
            << c.name;
        if (user) {
            // A document refuses to be deleted while it has lines, so they go first. Without this
            // the line naming 51-100 would remain in later cases.
            user->GetLines()->DeleteAllAndSave();
            user->Delete();
        }
    }
}

TEST_F(BsoNewTest, ListConstructorsFindTheirPacks)
{
    TpdBSODocLine *tkt = receive(100, 199);
    receive(150, 160, Type777);
    // Number 155 lies in both received packs, 100-199 and 150-160, and the series 555 singles out
    // the first. An empty type id accepts any type, while another type in the next call excludes
    // the pack.
    std::unique_ptr<TpdBSOObjNewList> any(TpdBSOObjNewList::CreateFreeByNumber(session, QStringLiteral("555"), 155, TObjectID()));
    EXPECT_EQ(any->Count(), 1);
    std::unique_ptr<TpdBSOObjNewList> mco(TpdBSOObjNewList::CreateFreeByNumber(session, QStringLiteral("555"), 155, id(TypeMco)));
    EXPECT_EQ(mco->Count(), 0);
    std::unique_ptr<TpdBSOObjNewList> all(TpdBSOObjNewList::CreateAllFree(session));
    EXPECT_EQ(all->Count(), 2);
    // the incoming documents are in work: no stock of the holder yet
    std::unique_ptr<TpdBSOObjNewList> held(TpdBSOObjNewList::CreateFreeByPdrMol(session, id(Ivanov), TObjectID(), TDateTime()));
    EXPECT_EQ(held->Count(), 0);
    // Writing the status directly makes the received packs count as stock without running the
    // close procedures. The same search for Ivanov then goes from 0 to 2.
    exec(QStringLiteral("update bso_doc_new set status = 2"));
    held.reset(TpdBSOObjNewList::CreateFreeByPdrMol(session, id(Ivanov), TObjectID(), day(1, 3)));
    EXPECT_EQ(held->Count(), 2);
    // The packs came on 1 March: asked for that very day they are found, a day earlier they are
    // not.
    held.reset(TpdBSOObjNewList::CreateFreeByOrg(session, id(OwnOrg), day(29, 2)));
    EXPECT_EQ(held->Count(), 0);
    std::unique_ptr<TpdBSOObjNew> found(TpdBSOObjNew::CreateFreeByRange(session, QStringLiteral("555"), 120, 130,
        id(OwnOrg), id(Desk1), id(Ivanov), id(TypeTkt), day(2, 3), false, TObjectID()));
    EXPECT_EQ(found->BSOLineID(), tkt->GetID());
    // The values are matched to the names by position, so both lists must keep the same order. For
    // type 777 and number 155 the pack 150-160 is the one found.
    std::unique_ptr<TPDList> tickets(TPDList::CreateBySQLFile(nullptr, session, &TpdBSOObjNew::staticMetaObject,
        QVariantList {id(Type777).toDouble(), 155.0}, QStringList {QStringLiteral("BSOTYPEID"), QStringLiteral("NUM")},
        QStringLiteral("CreateBSOObjForTickets")));
    EXPECT_EQ(tickets->Count(), 1);
}

// --- documents ----------------------------------------------------------------------------------

TEST_F(BsoNewTest, BeforeSaveTotalsTheLinesAndDropsEmptyOnes)
{
    auto d = incoming(1);
    const auto add = [&](double start, double end, double cost, double costOld) {
        auto *l = static_cast<TpdBSODocLine *>(d->GetLines()->AddNew());
        l->SetStartNum(start);
        l->SetEndNum(end);
        l->SetCost(cost);
        l->SetCostOld(costOld);
    };
    // The lines count 10 and 5, and 20-19 is empty. The total is 15 blanks, the sum 10 * 2.5 + 5 *
    // 4 = 45 and the old sum 10 * 0 + 5 * 3 = 15. The empty line is dropped, and its cost 7 enters
    // neither sum.
    add(1, 10, 2.5, 0);
    add(11, 15, 4, 3);
    add(20, 19, 7, 7);
    d->BeforeSave(nullptr);
    EXPECT_DOUBLE_EQ(d->PCount(), 15);
    EXPECT_DOUBLE_EQ(d->PSum(), 45);
    EXPECT_DOUBLE_EQ(d->PSumOld(), 15);
    EXPECT_EQ(d->GetLines()->Count(), 2);
    EXPECT_EQ(failureText([&] { d->Delete(); }), QStringLiteral("В документе существуют линии. Нельзя удалить."));
}

TEST_F(BsoNewTest, DeletesFreeAndRejoinPacksAndRefuseBoundOnes)
{
    TpdBSODocLine *in = receive(100, 199);
    auto out = doc<TpdBSODocOutNew>(2);
    TpdBSODocLine *l = take(out.get(), packOf(in)->GetID(), 120, 130);
    out->FitPacks(l);
    // One bound piece, 120-130, is enough to refuse deleting the whole incoming line, although the
    // rest of its range is free.
    EXPECT_EQ(failureText([&] { in->Delete(); }), QStringLiteral("Удаление невозможно"));
    // the outgoing document without lines frees its packs and rejoins them
    exec(QStringLiteral("delete from bso_doc_line where bso_line_id = ") + IDToStr(l->GetID()));
    // The row was removed by SQL, because deleting the line object would already rejoin the packs,
    // which is the document's task here. FreeLines drops the lines still in memory; otherwise
    // Delete would see them and refuse.
    out->FreeLines();
    out->Delete();
    EXPECT_EQ(stored(), QStringList {QStringLiteral("100-199")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_doc_new where bso_doc_id = ") + IDToStr(out->GetID())).toInt(),
              0);
    // a line whose packs are free goes with them
    in->Delete();
    EXPECT_EQ(packCount(), 0);
}

TEST_F(BsoNewTest, ReleaseUnmatchedPacksKeepsThePackGiven)
{
    receive(100, 199);
    receive(300, 399);
    auto out = doc<TpdBSODocOutNew>(2);
    std::unique_ptr<TpdBSOObjNewList> all(TpdBSOObjNewList::CreateAllFree(session));
    for (int i = 0; i < all->Count(); ++i) {
        // The packs are bound to the document without any line that names them, which is what
        // makes them unmatched.
        all->Items(i)->SetDocOutID(out->GetID());
        all->Items(i)->Save();
    }
    const TObjectID first = all->Items(0)->GetID();
    out->ReleaseUnmatchedPacks(first);
    EXPECT_EQ(stored(), (QStringList {QStringLiteral("100-199 bound"), QStringLiteral("300-399")}));
    // the incoming class releases every one
    exec(QStringLiteral("update bso_obj_new set doc_out_id = ") + IDToStr(out->GetID()));
    // The same stored document is loaded here as the incoming class, whose version pays no heed to
    // the pack it is given and frees both.
    auto asIncoming = load<TpdBSODocNew>(out->GetID().toInt());
    asIncoming->ReleaseUnmatchedPacks(first);
    EXPECT_EQ(stored(), (QStringList {QStringLiteral("100-199"), QStringLiteral("300-399")}));
}

TEST_F(BsoNewTest, DocOutDescriptionNamesTheBindingDocument)
{
    auto p = process(QStringLiteral("Выбытие БСО"), QStringLiteral("TpdBSODocOutNew"), QStringLiteral("CreateBsoObjOut"));
    TpdBSODocLine *in = receive(100, 199);
    auto out = doc<TpdBSODocOutNew>(7, day(5, 3), nullptr, p->GetID());
    // No fitting follows: taking the pack is enough to bind it. packOf then reads it anew, and the
    // text is built from the process name, the number and the date of the document.
    take(out.get(), packOf(in)->GetID(), 100, 199);
    EXPECT_EQ(packOf(in)->DocOutDescription(), QStringLiteral("Выбытие БСО №7 от 05.03.2024"));
}

TEST_F(BsoNewTest, OverlapTextListsOtherLinesOfTheTypeAndSeries)
{
    receive(150, 250);
    receive(50, 120);
    receive(120, 130, Type777);
    receive(300, 400);
    auto d = incoming(9);
    TpdBSODocLine *l = line(d.get(), 100, 200);
    // Two of the four packs qualify: 120-130 has another type and 300-400 lies outside 100-200.
    // The line's own range is left out, the order goes by number although 150-250 was received
    // first, and a carriage return ends each entry.
    EXPECT_EQ(l->GetOverlapText(), QStringLiteral("50-120\r150-250\r"));
    l->SetStartNum(500);
    l->SetEndNum(600);
    EXPECT_EQ(l->GetOverlapText(), QString());
}

// --- close procedures -----------------------------------------------------------------------------

TEST_F(BsoNewTest, CloseProceduresAreRegisteredWithTheirCaptions)
{
    const struct
    {
        const char *name, *caption;
        const QMetaObject *cls;
    } procs[] = {
        {"CreateBsoObj", "Создание пачек БСО приход", &TpdBSODocNew::staticMetaObject},
        {"CreateBsoObjOut", "Создание пачек БСО списание", &TpdBSODocOutNew::staticMetaObject},
        {"CreateBsoObjMove", "Создание пачек БСО перемещение", &TpdBSODocMoveNew::staticMetaObject},
    };
    // The names are what a process stores in its close row, so a renamed procedure would no longer
    // be found for processes already set up. The class says which documents a procedure is offered
    // for.
    for (const auto &p : procs) {
        const TFlowItem *item = TFlowCloseFactory::Instance()->FindItem(QString::fromUtf8(p.name));
        ASSERT_TRUE(item) << p.name;
        EXPECT_EQ(item->Caption, QString::fromUtf8(p.caption));
        EXPECT_EQ(item->PDClass, p.cls);
        EXPECT_EQ(item->Revision, QStringLiteral("$Revision:1.0$"));
    }
}

TEST_F(BsoNewTest, AnOutgoingProcessNamingTheIncomingProcedureStillFitsOutgoing)
{
    TpdBSODocLine *in = receive(100, 199);
    // The received pack is committed so that the rollback at the end of each pass undoes just the
    // outgoing document and its cut, and both procedures start from the same 100-199.
    session->Commit();
    for (const char *proc : {"CreateBsoObj", "CreateBsoObjOut"}) {
        auto p = process(QString::fromUtf8(proc), QStringLiteral("TpdBSODocOutNew"), QString::fromUtf8(proc));
        auto out = doc<TpdBSODocOutNew>(2, day(5, 3), nullptr, p->GetID());
        take(out.get(), packOf(in)->GetID(), 120, 130);
        // The first pass names the procedure registered for incoming documents, yet the result is
        // the same cut as in the second. What decides the fitting is the class of the document,
        // not the name of the procedure.
        EXPECT_TRUE(out->CloseDoc()) << proc;
        EXPECT_EQ(stored(), (QStringList {QStringLiteral("100-119"), QStringLiteral("120-130 bound"),
                                          QStringLiteral("131-199")}))
            << proc;
        session->Rollback();
    }
}

TEST_F(BsoNewTest, AFittingErrorLeavesTheDocumentInWorkAndTheRollbackWritesNothing)
{
    receive(100, 199);
    session->Commit();
    auto p = process(QStringLiteral("Выбытие"), QStringLiteral("TpdBSODocOutNew"), QStringLiteral("CreateBsoObjOut"));
    auto out = doc<TpdBSODocOutNew>(2, day(5, 3), nullptr, p->GetID());
    line(out.get(), 100, 130);
    EXPECT_EQ(failureText([&] { out->CloseDoc(); }), QStringLiteral("Пачка 555 100-130 не найдена"));
    // The status is read before the rollback, so it shows that the failed close had not yet marked
    // the document as closed. The rollback is still the caller's duty; it removes the document and
    // its line, leaving one line from receive().
    EXPECT_EQ(value(QStringLiteral("select status from bso_doc_new where bso_doc_id = ") + IDToStr(out->GetID())).toInt(),
              1);
    session->Rollback();
    EXPECT_EQ(stored(), QStringList {QStringLiteral("100-199")});
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_doc_line")).toInt(), 1);
}

TEST_F(BsoNewTest, NumbersNoPackCanHoldAreRefusedBeforeAnythingIsStored)
{
    // The limit of 18 digits counts characters, leading zeros included, so a 19-character text
    // with the value 1 is refused too. Where an end below the start is reported, it is padded to
    // the start's length: 99 becomes 000000000099 beside the twelve-digit start.
    const struct
    {
        const char *name, *start, *end, *message;
    } cases[] = {
        // the dash becomes a zero: 109999999999 to 99
        {"a start with a dash", "1-9999999999", "99", "Конечный номер 000000000099 меньше начального 109999999999"},
        {"a start of 23 digits", "10000000000000000000000", "", "В номере бланка больше 18 цифр: 10000000000000000000000"},
        {"an end of 19 digits", "1", "1000000000000000000", "В номере бланка больше 18 цифр: 1000000000000000000"},
        {"a start text of 19 digits", "0000000000000000001", "", "В номере бланка больше 18 цифр: 0000000000000000001"},
        {"an end below the start", "1100", "1001", "Конечный номер 1001 меньше начального 1100"},
    };
    auto d = incoming(1);
    session->Commit();
    for (const auto &c : cases) {
        auto *l = static_cast<TpdBSODocLine *>(d->GetLines()->AddNew());
        l->SetDocTypeID(id(TypeTkt));
        l->SetStartNumStr(QString::fromLatin1(c.start));
        // With no end given the setter is not called, and the end stays as the start setter left
        // it.
        if (*c.end)
            l->SetEndNumStr(QString::fromLatin1(c.end));
        EXPECT_EQ(failureText([&] { l->Save(); }), QString::fromUtf8(c.message)) << c.name;
        // Fitting repeats the check that saving makes, so a line that was never stored cannot
        // produce packs either.
        EXPECT_EQ(failureText([&] { d->FitPacks(l); }), QString::fromUtf8(c.message)) << c.name;
        EXPECT_EQ(value(QStringLiteral("select count(*) from bso_doc_line")).toInt(), 0) << c.name;
        EXPECT_EQ(packCount(), 0) << c.name;
        session->Rollback();
        delete l;
    }
    // 18 digits are a number
    TpdBSODocLine longest(session);
    // Eighteen digits is the longest number allowed. failureText returns an empty string when
    // nothing is thrown.
    longest.SetStartNumStr(QStringLiteral("100000000000000000"));
    EXPECT_EQ(failureText([&] { longest.CheckNumbers(); }), QString());
}

TEST_F(BsoNewTest, StoredLinesNoPackCanHoldAreNotClosed)
{
    // lines stored before their numbers were checked: neither closing fits them
    auto in = process(QStringLiteral("Приход БСО"), QStringLiteral("TpdBSODocNew"), QStringLiteral("CreateBsoObj"));
    auto out = process(QStringLiteral("Выбытие"), QStringLiteral("TpdBSODocOutNew"), QStringLiteral("CreateBsoObjOut"));
    auto incomingDoc = incoming(1);
    incomingDoc->SetFlowProcessInID(in->GetID());
    incomingDoc->Save();
    auto outgoingDoc = doc<TpdBSODocOutNew>(2, day(5, 3), nullptr, out->GetID());
    // The processes and documents are committed so that the rollback after each pass leaves them
    // in place for the next one.
    session->Commit();
    const auto storeLine = [&](qint64 lineId, TpdBSODocNew *d) {
        // The row is inserted by SQL because Save would refuse it. Its count follows the usual
        // formula, 99 - 109999999999 + 1 = -109999999899.
        exec(QStringLiteral("INSERT INTO bso_doc_line (bso_line_id, doc_id, type_id, series, start_num, end_num,"
                            " start_num_str, end_num_str, length_num, pcount) VALUES (%1, %2, 9851, '555',"
                            " 109999999999, 99, '109999999999', '000000000099', 12, -109999999899)")
                 .arg(lineId)
                 .arg(IDToStr(d->GetID())));
        session->Commit();
        // Both the mapper's cache and the document's loaded lines are dropped, so that closing
        // reads the inserted row from the database.
        GetDMObject(session, &TpdBSODocLine::staticMetaObject, false)->ClearCache();
        d->FreeLines();
    };
    const QString inverted = QStringLiteral("Конечный номер 000000000099 меньше начального 109999999999");
    for (auto [lineId, d] : {std::pair<qint64, TpdBSODocNew *> {9991, incomingDoc.get()}, {9992, outgoingDoc.get()}}) {
        storeLine(lineId, d);
        EXPECT_EQ(failureText([&] { d->CloseDoc(); }), inverted) << lineId;
        // nothing written before the refusal: no pack, the line's holder unset, the document in work
        EXPECT_EQ(packCount(), 0) << lineId;
        // The holder is written to the line during fitting, so an unset holder shows that the
        // check came before the first write. Rows of earlier passes stay in the table, and the
        // count covers them as well.
        EXPECT_EQ(value(QStringLiteral("select count(*) from bso_doc_line where org_id is not null"
                                       " or mol_id is not null or pdr_id is not null"))
                      .toInt(),
                  0)
            << lineId;
        EXPECT_EQ(value(QStringLiteral("select status from bso_doc_new where bso_doc_id = ") + IDToStr(d->GetID())).toInt(),
                  1)
            << lineId;
        session->Rollback();
    }
}

TEST_F(BsoNewTest, TakingAPackKeepsTheMergeTheCountSetterMade)
{
    // the line's pack 100-199 with a free remainder 200-249 of the same incoming line
    TpdBSODocLine *in = receive(100, 249);
    auto pack = packOf(in);
    TpdBSOObjNew rest(session);
    rest.CopyStored(pack.get());
    rest.SetStartNum(200);
    rest.Save();
    // The pack is cut back to 100-199 only after the remainder 200-249 has been copied from it,
    // leaving two adjoining free rows of one line.
    pack->SetEndNum(199);
    pack->Save();
    auto out = doc<TpdBSODocOutNew>(2);
    auto *l = static_cast<TpdBSODocLine *>(out->GetLines()->AddNew());
    l->SetStartNum(100);
    l->SetEndNum(149);
    l->Save();
    // the count 100 moves the line's end, which rejoins the pack before it is bound
    l->SetBSOObjID(pack->GetID());
    // The stored pack has grown to 100-249 while the line keeps the 100 numbers it took, 100-199.
    // A copy of the pack read before the merge and saved after it would write the old end 199 back
    // and lose the numbers 200-249.
    EXPECT_EQ(stored(), QStringList {QStringLiteral("100-249 bound")});
    EXPECT_EQ(l->EndNum(), 199);
}

// --- two desks ------------------------------------------------------------------------------------

TEST_F(BsoNewTest, TwoDesksBindingOneFreePack)
{
    TpdBSODocLine *in = receive(100, 199);
    const TObjectID packId = packOf(in)->GetID();
    // The second session cannot see the pack until it is committed. In the same way the second
    // desk's document is committed below, so that its rollbacks undo only the attempt to take the
    // pack.
    session->Commit();
    TSDIBSession *desk = newSession(QStringLiteral("DESK2"));
    auto mine = doc<TpdBSODocOutNew>(2);
    auto theirs = doc<TpdBSODocOutNew>(3, day(5, 3), desk);
    desk->Commit();
    auto *a = static_cast<TpdBSODocLine *>(mine->GetLines()->AddNew());
    // The binding is written as soon as the pack is taken and is not yet committed here, which is
    // why the other desk meets a locked record and not a bound pack.
    a->SetBSOObjID(packId);
    auto *b = static_cast<TpdBSODocLine *>(theirs->GetLines()->AddNew());
    EXPECT_EQ(failureText([&] { b->SetBSOObjID(packId); }), QStringLiteral("Запись заблокирована другим пользователем"));
    desk->Rollback();
    session->Commit();
    // once committed, the pack is bound to the first document and is not taken
    auto *again = static_cast<TpdBSODocLine *>(theirs->GetLines()->AddNew());
    EXPECT_EQ(failureText([&] { again->SetBSOObjID(packId); }),
              QStringLiteral("неправильный диапазон, существует движение по №№100-199"));
    desk->Rollback();
    EXPECT_EQ(value(QStringLiteral("select doc_out_id from bso_obj_new where obj_id = ") + IDToStr(packId)).toDouble(),
              mine->GetID().toDouble());
    // One line came from receive() and one from the first desk; taking the pack stored that line
    // without a call to Save. The two attempts of the second desk left nothing.
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_doc_line")).toInt(), 2);
}

TEST_F(BsoNewTest, TwoDesksReceivingOverlappingNumbers)
{
    session->Commit();
    TSDIBSession *desk = newSession(QStringLiteral("DESK2"));
    auto p = process(QStringLiteral("Приход"), QStringLiteral("TpdBSODocNew"), QStringLiteral("CreateBsoObj"));
    session->Commit();
    const auto prepare = [&](TDMSession *on, int numReg, double start) {
        auto d = incoming(numReg, day(1, 3), on);
        d->SetFlowProcessInID(p->GetID());
        d->Save();
        auto *l = static_cast<TpdBSODocLine *>(d->GetLines()->AddNew());
        l->SetDocTypeID(id(TypeTkt));
        l->SetStartNum(start);
        // The documents get 1000-1099 and 1050-1149, which share 1050-1099. Both are committed
        // while still in work, since the overlap is meant to come up at closing.
        l->SetEndNum(start + 99);
        l->Save();
        on->Commit();
        return d;
    };
    auto first = prepare(session, 1, 1000);
    auto second = prepare(desk, 2, 1050);
    EXPECT_TRUE(first->CloseDoc());
    // While the first close is uncommitted, the second desk cannot know its packs, so it is
    // stopped by a lock and does not create overlapping ones. After the commit the same close gets
    // past the lock and is refused for the overlap, with the existing range named.
    EXPECT_EQ(failureText([&] { second->CloseDoc(); }), QStringLiteral("Запись заблокирована другим пользователем"));
    desk->Rollback();
    session->Commit();
    EXPECT_EQ(failureText([&] { second->CloseDoc(); }),
              QStringLiteral("Номера в пачке пересекаются с существующими в базе \r1000-1099\r."));
    desk->Rollback();
    EXPECT_EQ(stored(), QStringList {QStringLiteral("1000-1099")});
}

TEST_F(BsoNewTest, AMoveWhoseSendersPackIsNotFoundAgainCreatesNothing)
{
    // Once the outgoing part cuts the pack 7000-7019, the fixture's trigger takes away the series of
    // its line that the move's second search asks for.
    TpdBSODocLine *in = receive(7000, 7019);
    auto move = doc<TpdBSODocMoveNew>(2);
    // The line takes 7000-7009 out of 7000-7019, so fitting has to cut the pack, and the cut is
    // what sets the trigger off.
    TpdBSODocLine *l = take(move.get(), packOf(in)->GetID(), 7000, 7009);
    EXPECT_EQ(failureText([&] { move->FitPacks(l); }), QStringLiteral("Пачка 555 7000-7009 не найдена"));
    // The count goes by the move's own line, to which the receiver's copy would belong. Zero shows
    // that the error came before that copy was stored.
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_obj_new where bso_line_id = ") + IDToStr(l->GetID())).toInt(),
              0);
}
