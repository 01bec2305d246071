// Packs of the old blank model: the setters, the text views, the stock queries and deletion.
#include <core/base/tests/core_test_util.h>
#include "blanks_fixture.h"

#include <blanks/bso_obj.h>
#include <blanks/bso_obj_sql.h>
#include <flow/flow_sql.h>

#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <cmath>
#include <functional>

using namespace zelmar::testing;

namespace {

// Checks packs of blanks: how the number, count, sum and rate setters recompute one another, how a
// stored row is read and shown as text, and which packs the stock, history and presence queries
// return. The recurring family is Root, 4212345000-4212345099, split by a closed move into
// RemainderLow, Issued and RemainderHigh, and many expected lists follow from that split. opened()
// runs a mapper query and collects the ids through a list, while pack() builds an unsaved pack for
// range checks. Tests that alter rows by SQL load the packs again before checking them.
class BsoObjTest : public BlanksTest
{
protected:
    TSQLpdBSOObj *mapper() { return static_cast<TSQLpdBSOObj *>(GetDMObject(session, &TpdBSOObj::staticMetaObject, false)); }
    // The ids of the packs a mapper query opens.
    QList<qint64> opened(const std::function<void(TSQLpdBSOObj *)> &open)
    {
        // mapper() is called twice and must give the same object, because open leaves its query
        // there and Fill reads the rows from it.
        TpdBSOObjList list(session);
        open(mapper());
        list.Fill(&TpdBSOObj::staticMetaObject, mapper());
        return idsOf(&list);
    }
    static std::unique_ptr<TpdBSOObj> pack(TDMSession *s, const QString &kod, double start, double end)
    {
        // The pack is not saved, so it has no stored row of its own. The start goes in before the
        // end because the end setter derives the count from a start already set: 1000 and then
        // 1099 give 100 blanks.
        auto p = std::make_unique<TpdBSOObj>(s);
        p->SetKodAvia(kod);
        p->SetStartNum(start);
        p->SetEndNum(end);
        return p;
    }
};

} // namespace

// The count is end - start + 1, and a new count moves the end, not the start: 40 blanks from 1000
// end at 1039. The unit cost is the sum divided by the count, 100 / 40 = 2.50, and setting the
// cost works backwards, 1.00 * 40 = 40. Without a start the end leaves the count alone, so 5 stays
// 5 at an end of 1099.
TEST_F(BsoObjTest, NumberAndSumSettersKeepThePackConsistent)
{
    using Step = std::function<void(TpdBSOObj &)>;
    // Each case lists the numbers, the count, the sum and the cost together, so a setter that
    // disturbs a neighbouring value fails too. A count of 3 without a start gives the range 0 to
    // 2, and 10.004 becomes 10.00, which divided by 3 gives 3.33.
    const struct
    {
        const char *name;
        Step steps;
        double start, end;
        int count;
        double sum, cost;
    } cases[] = {
        {"the unit cost of a sum", [](TpdBSOObj &p) { p.SetStartNum(1000); p.SetEndNum(1099); p.SetPSumCur(100); },
         1000, 1099, 100, 100, 1.00},
        {"a new count keeps the sum",
         [](TpdBSOObj &p) { p.SetStartNum(1000); p.SetEndNum(1099); p.SetPSumCur(100); p.SetPCount(40); },
         1000, 1039, 40, 100, 2.50},
        {"a unit cost sets the sum",
         [](TpdBSOObj &p) {
             p.SetStartNum(1000); p.SetEndNum(1099); p.SetPSumCur(100); p.SetPCount(40); p.SetPCostCur(1.00);
         },
         1000, 1039, 40, 40, 1.00},
        {"an end without a start keeps the count", [](TpdBSOObj &p) { p.SetPCount(5); p.SetEndNum(1099); },
         0, 1099, 5, 0, 0},
        {"a start with a count moves the end", [](TpdBSOObj &p) { p.SetPCount(10); p.SetStartNum(4212345000); },
         4212345000, 4212345009, 10, 0, 0},
        {"a negative sum rounds away from zero", [](TpdBSOObj &p) { p.SetPCount(1); p.SetPSumCur(-2.675); },
         0, 0, 1, -2.68, -2.68},
        {"a sum rounds to cents", [](TpdBSOObj &p) { p.SetPCount(3); p.SetPSumCur(10.004); }, 0, 2, 3, 10.00, 3.33},
    };
    for (const auto &c : cases) {
        TpdBSOObj p(session);
        c.steps(p);
        EXPECT_DOUBLE_EQ(p.StartNum(), c.start) << c.name;
        EXPECT_DOUBLE_EQ(p.EndNum(), c.end) << c.name;
        EXPECT_EQ(p.PCount(), c.count) << c.name;
        EXPECT_DOUBLE_EQ(p.PSumCur(), c.sum) << c.name;
        EXPECT_DOUBLE_EQ(p.PCostCur(), c.cost) << c.name;
    }
}

// The steps build on one pack, so their order matters. PSumNdeErr is what the rate gives less what
// was entered: 10.00 * 3 is 30.00, so entering 29.50 leaves 0.50.
TEST_F(BsoObjTest, NationalAndVatSumsFollowTheRate)
{
    TpdBSOObj p(session);
    p.SetPCount(10);
    p.SetPSumCur(10.00);
    // a rate change while the national sum is 0 changes no national sum
    p.SetKurs(3);
    EXPECT_DOUBLE_EQ(p.PSumNde(), 0);
    // The entered sum is rounded to cents, 30.00, so no difference of 0.004 remains; the unit cost
    // is 30.00 / 10.
    p.SetPSumNde(29.996);
    EXPECT_DOUBLE_EQ(p.PSumNde(), 30.00);
    EXPECT_DOUBLE_EQ(p.PSumNdeErr(), 0.00);
    EXPECT_DOUBLE_EQ(p.PCostNde(), 3.00);
    p.SetPSumNde(29.50);
    EXPECT_DOUBLE_EQ(p.PSumNdeErr(), 0.50);
    // Now that the national sum is not 0, a new rate recomputes it: 10.00 * 2.5 = 25.00 replaces
    // the entered 29.50 and clears the difference.
    p.SetKurs(2.5);
    EXPECT_DOUBLE_EQ(p.PSumNde(), 25.00);
    EXPECT_DOUBLE_EQ(p.PSumNdeErr(), 0.00);
    // VAT in the currency follows the rate of VAT, in national currency the rate
    p.SetNds(20);
    EXPECT_DOUBLE_EQ(p.PSumNdsCur(), 2.00);
    EXPECT_DOUBLE_EQ(p.PSumNdsNde(), 5.00);
    EXPECT_DOUBLE_EQ(p.PSumWithNdsCur(), 12.00);
    EXPECT_DOUBLE_EQ(p.PSumWithNdsNde(), 30.00);
    p.SetKurs(3);
    EXPECT_DOUBLE_EQ(p.PSumNde(), 30.00);
    EXPECT_DOUBLE_EQ(p.PSumNdsNde(), 6.00);
    // The cost sets the national sum through the count, 2.00 * 10 = 20.00, although the rate would
    // give 30.00.
    p.SetPCostNde(2.00);
    EXPECT_DOUBLE_EQ(p.PSumNde(), 20.00);
}

TEST_F(BsoObjTest, TheNationalSumsTakeTheRateInTheDirectionOfTheSetting)
{
    // Ten blanks of 10.00 at 2.5 national per unit (0.4 units per national unit when the
    // reverse setting is on): 25.00 national, and 20 % VAT of 2.00 is 5.00 national.
    for (const bool reverse : {false, true}) {
        SetUseReverseCourse(session, reverse);
        TpdBSOObj p(session);
        p.SetPCount(10);
        // The rate goes in before the sum, so SetPSumCur fills the national sum itself: 10.00 *
        // 2.5, or 10.00 / 0.4 in reverse. In the test above the sum came first, and the national
        // sum stayed 0 until it was entered.
        p.SetKurs(reverse ? 0.4 : 2.5);
        p.SetPSumCur(10.00);
        EXPECT_DOUBLE_EQ(p.PSumNde(), 25.00) << reverse;
        EXPECT_DOUBLE_EQ(p.PSumNdeErr(), 0.00) << reverse;
        p.SetNds(20);
        EXPECT_DOUBLE_EQ(p.PSumNdsNde(), 5.00) << reverse;
        EXPECT_DOUBLE_EQ(p.PSumNdsNdeErr(), 0.00) << reverse;
        p.SetKurs(reverse ? 0.5 : 2.0);
        EXPECT_DOUBLE_EQ(p.PSumNde(), 20.00) << reverse;
        EXPECT_DOUBLE_EQ(p.PSumNdsNde(), 4.00) << reverse;
    }
    // The loop ends with the reverse direction on, so the direct one is put back.
    SetUseReverseCourse(session, false);
}

// The number is padded with zeros to ten digits and split after the fourth: 1234567 becomes
// 0001234567, so 0001 and 234567. Of a longer number only the first ten digits are shown:
// 12345678901 gives 1234 and 567890, and the last 1 is dropped.
TEST_F(BsoObjTest, NumberTextsAreSeriesAndNumber)
{
    const struct
    {
        double start, end;
        const char *serial, *startOnly, *endOnly;
    } cases[] = {{1234567, 1234599, "0001", "234567", "234599"},
                 {4212345678, 4212345699, "4212", "345678", "345699"},
                 {12345678901, 12345678999, "1234", "567890", "567899"}};
    for (const auto &c : cases) {
        TpdBSOObj p(session);
        p.SetStartNum(c.start);
        p.SetEndNum(c.end);
        EXPECT_EQ(p.Serial(), QString::fromLatin1(c.serial)) << c.start;
        EXPECT_EQ(p.StartNumOnly(), QString::fromLatin1(c.startOnly)) << c.start;
        EXPECT_EQ(p.EndNumOnly(), QString::fromLatin1(c.endOnly)) << c.start;
    }
    TpdBSOObj p(session);
    p.SetStartNum(4212345000);
    p.SetEndNum(4212345099);
    EXPECT_EQ(p.MovementMessage(), QStringLiteral("По бланкам 4212345000-4212345099 существует движение!"));
}

TEST_F(BsoObjTest, ARowIsReadWithItsTypesAirlineCodeAndItsStoredSums)
{
    auto stale = load<TpdBSOObj>(StaleKod);
    EXPECT_EQ(stale->KodAvia(), QStringLiteral("555"));
    // Taking the code from the type does not mark the pack as modified, so another field is
    // changed before Save. The row written then carries 555 too.
    EXPECT_FALSE(stale->GetModified());
    stale->SetControl(7);
    stale->Save();
    EXPECT_EQ(value(QStringLiteral("select kod_avia from bso_obj where obj_id = 9917")).toString(),
              QStringLiteral("555"));
    // the sums read are the stored ones, whatever the setters computed on the way
    exec(QStringLiteral("update bso_obj set psum_cur = 10.00, psum_cur_err = 0.01, psum_nde = 29.99,"
                        " psum_nds_cur = 1.5, psum_nds_nde = 4.4, nds = 20 where obj_id = 9912"));
    // The stored values differ on purpose from what the setters would give: at the pack's rate of
    // 3 the national sum would be 30.00, and VAT of 20 % would be 2.00 and 6.00.
    auto low = load<TpdBSOObj>(RemainderLow);
    EXPECT_EQ(low->PCount(), 10);
    EXPECT_DOUBLE_EQ(low->PSumCur(), 10.00);
    EXPECT_DOUBLE_EQ(low->PSumCurErr(), 0.01);
    EXPECT_DOUBLE_EQ(low->PSumNde(), 29.99);
    EXPECT_DOUBLE_EQ(low->PSumNdsCur(), 1.5);
    EXPECT_DOUBLE_EQ(low->PSumNdsNde(), 4.4);
    EXPECT_DOUBLE_EQ(low->PCostCur(), 1.00);
    // a long range text is kept whole and stored cut to 249 characters
    low->SetRange(QString(300, QLatin1Char('7')));
    // The setter does not cut the text; the limit of 249 applies to what Save writes.
    EXPECT_EQ(low->Range().size(), 300);
    low->Save();
    EXPECT_EQ(value(QStringLiteral("select char_length(range) from bso_obj where obj_id = 9912")).toInt(), 249);
}

TEST_F(BsoObjTest, TheViewsDescribeTheDocumentsAndHolders)
{
    auto issued = load<TpdBSOObj>(Issued);
    auto low = load<TpdBSOObj>(RemainderLow);
    auto root = load<TpdBSOObj>(Root);
    // Some views change with the state of the pack. TgtSrcName is the target for Issued but the
    // source for RemainderLow, DocNameIn leaves out the brackets when there is no person, and the
    // Range of Root names the issued part 4212345010-4212345019, not its own numbers.
    const struct
    {
        TpdBSOObj *pack;
        const char *property;
        const char *text;
    } cases[] = {
        {issued.get(), "DocDatNum", "Документ № 3 от 05.03.2024"},
        {issued.get(), "DocNum", "Документ № 3"},
        {issued.get(), "SrcName", "Иванов И.И."},
        {issued.get(), "TgtName", "Петров П.П."},
        {issued.get(), "TgtSrcName", "Петров П.П."},
        {issued.get(), "DocNameIn", "АГЕНТСТВО Касса 1(Иванов И.И.)"},
        {issued.get(), "DocNameOut", "АГЕНТСТВО Касса 2(Петров П.П.)"},
        {issued.get(), "OwnerName", "Касса 1/Иванов И.И."},
        {issued.get(), "MolName", "Петров П.П."},
        {issued.get(), "BSOCodeSim", "TKT/555"},
        {issued.get(), "FlowHistory", "\nДок. №3 от 05.03.2024"},
        {low.get(), "DocDatNum", "Документ № 1 от 01.03.2024"},
        {low.get(), "SrcName", "АГЕНТСТВО"},
        {low.get(), "TgtName", "Иванов И.И."},
        {low.get(), "TgtSrcName", "АГЕНТСТВО"},
        {low.get(), "DocNameIn", "АГЕНТСТВО "},
        {low.get(), "DocNameForRep", ""},
        {root.get(), "OwnerName", ""},
        {root.get(), "Range", "4212345010-4212345019"},
    };
    // The views are read by name through the Qt meta-object. An unknown name reads as an empty
    // text, so a property renamed in the class must be renamed in the table as well.
    for (const auto &c : cases)
        EXPECT_EQ(c.pack->property(c.property).toString(), QString::fromUtf8(c.text)) << c.property;
    EXPECT_EQ(issued->DocTypeID(), id(-1));
    // The section text decides whether the report names the document: it does under this arrival
    // heading and stays empty under the closing balance or, as for RemainderLow above, when no
    // heading was set.
    issued->SetDocTypeForRep(QStringLiteral("2. Поступление"));
    EXPECT_EQ(issued->DocNameForRep(), QStringLiteral("Документ № 3 от 05.03.2024"));
    issued->SetDocTypeForRep(QStringLiteral("4. Остаток на конец периода"));
    EXPECT_EQ(issued->DocNameForRep(), QString());
}

TEST_F(BsoObjTest, ARangeIsFreeUnlessAPackInStockOfItsCodeOverlapsIt)
{
    // Both ends of a range are inclusive: an end of 4212345000 meets the first number in stock,
    // while a start of 4212345100 just clears 4212345099. The airline code is part of the match,
    // so the same numbers are free under 777.
    const struct
    {
        const char *name;
        const char *kod;
        double start, end;
        bool free;
    } cases[] = {
        {"overlap at the start", "555", 4212344990, 4212345000, false},
        {"overlap at the end", "555", 4212345095, 4212345105, false},
        {"containing", "555", 4212344000, 4212345500, false},
        {"contained", "555", 4212345015, 4212345016, false},
        {"adjacent", "555", 4212345100, 4212345199, true},
        {"another airline code", "777", 4212345000, 4212345099, true},
        {"only an issued pack", "555", 4212348050, 4212348060, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pack(session, QString::fromLatin1(c.kod), c.start, c.end)->IsRangeFree(), c.free) << c.name;
    // A stored pack is left out of its own check; otherwise a loaded pack in stock would block
    // itself.
    EXPECT_TRUE(load<TpdBSOObj>(RemainderLow)->IsRangeFree()) << "the pack itself";
}

TEST_F(BsoObjTest, ThePacksOfARangeAreThoseInStockOfClosedOrTheGivenDocuments)
{
    // One pack must hold the whole range, so 4212345005-4212345015, split between RemainderLow and
    // Issued, finds none. A doc of 0 admits only closed documents; naming ArrivalInWork admits its
    // own pack as well.
    const struct
    {
        const char *name;
        double start, end;
        qint64 doc;
        qint64 found;
    } cases[] = {
        {"inside a remainder", 4212345001, 4212345005, 0, RemainderLow},
        {"a pack of a document in work", 4212346001, 4212346005, 0, 0},
        {"the given document's pack", 4212346001, 4212346005, ArrivalInWork, RootInWork},
        {"across two packs", 4212345005, 4212345015, 0, 0},
        {"an issued pack", 4212348001, 4212348002, 0, 0},
    };
    for (const auto &c : cases) {
        std::unique_ptr<TpdBSOObj> p(
            TpdBSOObj::CreateContaining(session, QStringLiteral("555"), c.start, c.end, id(c.doc)));
        // A search without a hit still returns an object, with the id 0, so the result is not
        // compared with null.
        EXPECT_EQ(p->GetID().toInt(), c.found) << c.name;
    }
    const auto overlapping = [&](double start, double end, qint64 doc) {
        std::unique_ptr<TpdBSOObjList> list(
            TpdBSOObjList::CreateOverlapping(session, QStringLiteral("555"), start, end, id(doc)));
        return idsOf(list.get());
    };
    // The range that CreateContaining cannot match gives two packs here, since one shared number
    // is enough. 4212346000 belongs to RootInWork, which appears only when its document is given.
    EXPECT_EQ(overlapping(4212345005, 4212345015, 0), (QList<qint64> {RemainderLow, Issued}));
    EXPECT_EQ(overlapping(4212345999, 4212346000, 0), QList<qint64>());
    EXPECT_EQ(overlapping(4212345999, 4212346000, ArrivalInWork), QList<qint64> {RootInWork});
}

TEST_F(BsoObjTest, ThePacksThatHeldANumber)
{
    // the history keeps one pack per arrival document, in arrival order
    const struct
    {
        // RemainderLow also holds 4212345005 but keeps the arrival document of Root, so it adds no
        // entry; Issued arrived by a document of its own and does.
        double number;
        QList<qint64> history;
    } histories[] = {{4212345005, {Root}}, {4212345015, {Root, Issued}}, {4212346005, {}}, {4212300000, {}}};
    for (const auto &h : histories) {
        std::unique_ptr<TpdBSOObjList> list(TpdBSOObjList::CreateNumberHistory(session, h.number));
        EXPECT_EQ(idsOf(list.get()), h.history) << qint64(h.number);
    }
    // the holder at the end of a day: the root until its issue, the issued child after it; a pack
    // issued by a document still in work holds its numbers still
    const struct
    {
        double number;
        TDateTime date;
        // 0 means that no pack held the number. On 5 March, the day of the issue, the holder is
        // already Issued, because the state at the end of the day counts; on 29 February nothing
        // had arrived yet.
        qint64 pack;
    } holders[] = {{4212345015, day(1, 3), Root},   {4212345015, day(4, 3), Root}, {4212345015, day(5, 3), Issued},
                   {4212345015, day(29, 2), 0},     {4212345005, day(6, 3), RemainderLow},
                   {4212346005, day(10, 3), 0},     {4212348005, day(9, 3), IssuedChildless},
                   {4212348005, day(10, 3), IssuedChildless}};
    for (const auto &h : holders) {
        std::unique_ptr<TpdBSOObj> p(TpdBSOObj::CreateByNumberAt(session, QStringLiteral("555"), h.number, h.date));
        EXPECT_EQ(p->GetID().toInt(), h.pack) << qint64(h.number) << " " << h.date.toDate().toString().toStdString();
        std::unique_ptr<TpdBSOObjList> list(
            TpdBSOObjList::CreateByNumberAt(session, QStringLiteral("555"), h.number, h.date));
        EXPECT_EQ(idsOf(list.get()), h.pack ? QList<qint64> {h.pack} : QList<qint64>());
    }
    // the pack found is whole: its sums and its holder
    std::unique_ptr<TpdBSOObj> p(TpdBSOObj::CreateByNumberAt(session, QStringLiteral("555"), 4212345015, day(5, 3)));
    EXPECT_EQ(p->MolID(), id(Petrov));
    EXPECT_DOUBLE_EQ(p->PSumNde(), 30);
    // This query takes no date and gives the pack of the latest arrival: Issued, although Root
    // held the number too.
    EXPECT_EQ(opened([](TSQLpdBSOObj *m) { m->OpenByNumberAtLastArrival(QStringLiteral("555"), 4212345015); }),
              QList<qint64> {Issued});
    EXPECT_EQ(opened([](TSQLpdBSOObj *m) { m->OpenByNumberAtLastArrival(QStringLiteral("555"), 1); }),
              QList<qint64>());
}

TEST_F(BsoObjTest, TheHolderOfANumberIsEveryPresentPackThatHoldsIt)
{
    // The look-up by number finds, for every number at the edges of the packs and every day
    // around their movements, exactly the packs of the presence condition that hold the number.
    QList<double> numbers;
    std::unique_ptr<TPDList> all(TPDList::CreateWhere(session, QStringLiteral("0=0"), &TpdBSOObj::staticMetaObject));
    ASSERT_GT(all->Count(), 5);
    for (int i = 0; i < all->Count(); ++i) {
        auto *p = static_cast<TpdBSOObj *>(all->Item(i));
        // These are the number just before the pack, its first, its last and the one just after,
        // where a bound that is off by one would show.
        numbers << p->StartNum() - 1 << p->StartNum() << p->EndNum() << p->EndNum() + 1;
    }
    int found = 0;
    for (TDateTime date = day(27, 2); date.value <= day(12, 3).value; date = TDateTime(date.value + 1)) {
        for (double number : numbers) {
            const QList<qint64> expected = opened([&](TSQLpdBSOObj *m) {
                TSQLParams params;
                // The presence condition is asked at the midnight that ends the day: any time on 5
                // March becomes 6 March 00:00, so the movements of that day count.
                BindDateTime(params, QStringLiteral("PRESENCE_DAT"), TDateTime(std::floor(date.value) + 1));
                BindText(params, QStringLiteral("KOD_AVIA"), QStringLiteral("555"));
                BindFloat(params, QStringLiteral("NUM"), number);
                // This is the plain form of the search: the presence condition with the code and
                // the number added. The lists are compared in order, so OpenByNumberAt must return
                // its rows by obj_id as well.
                m->OpenSQLWithParams(TSQLpdBSOObj::PresenceSQL(QStringLiteral("a.*"), QStringLiteral("PRESENCE_DAT"),
                                                               QStringLiteral("a.kod_avia = :KOD_AVIA and a.start_num"
                                                                              " <= :NUM and a.end_num >= :NUM"))
                                         + QStringLiteral(" order by a.obj_id"),
                                     QString(), params);
            });
            EXPECT_EQ(opened([&](TSQLpdBSOObj *m) { m->OpenByNumberAt(QStringLiteral("555"), number, date); }),
                      expected)
                << qint64(number) << " " << date.toDate().toString().toStdString();
            found += int(expected.size());
        }
    }
    // Without this floor the test could pass by comparing empty lists alone.
    EXPECT_GT(found, 20);
}

TEST_F(BsoObjTest, TheListConstructorsAndQueries)
{
    // The lambda takes ownership of the list it is given and frees it once the ids are copied out.
    const auto list = [](TpdBSOObjList *made) {
        std::unique_ptr<TpdBSOObjList> owned(made);
        return idsOf(owned.get());
    };
    const QList<qint64> children {RemainderLow, Issued, RemainderHigh};
    EXPECT_EQ(list(TpdBSOObjList::CreateByDoc(session, id(MoveClosed))), children);
    EXPECT_EQ(list(TpdBSOObjList::CreateChildren(session, id(Root))), children);
    EXPECT_EQ(idsOf(load<TpdBSOObj>(Root)->Childrens()), children);
    EXPECT_EQ(list(TpdBSOObjList::CreateRootsByNumber(session, 4212345050)), QList<qint64> {Root});
    EXPECT_EQ(list(TpdBSOObjList::CreateByParentIssuedElsewhere(session, id(Root), TObjectID())), QList<qint64>());
    EXPECT_TRUE(load<TpdBSOObj>(Root)->HasNoIssuedChildren());
    EXPECT_EQ(std::unique_ptr<TpdBSOObj>(TpdBSOObj::CreateFirstEarlierThanParent(session))->GetID(), TObjectID());
    // An empty type id means packs of every type; naming TypeMco leaves ZeroDateOut alone.
    EXPECT_EQ(opened([](TSQLpdBSOObj *m) { m->OpenFreeByMol(id(Ivanov), TObjectID()); }),
              (QList<qint64> {ZeroDateOut, RemainderLow, RemainderHigh}));
    EXPECT_EQ(opened([](TSQLpdBSOObj *m) { m->OpenFreeByMol(id(Ivanov), id(TypeMco)); }), QList<qint64> {ZeroDateOut});
    EXPECT_EQ(opened([](TSQLpdBSOObj *m) { m->OpenByKodAviaAndNumber(QStringLiteral("555"), 4212345015); }),
              (QList<qint64> {Root, Issued}));
    EXPECT_EQ(opened([](TSQLpdBSOObj *m) { m->OpenByNumber(4212347050); }), QList<qint64> {Root777});

    // the issued child is issued onward by the move in work and was created before its parent's issue
    exec(QStringLiteral("update bso_obj set doc_out_id = 9904, dat_out = '2024-03-10', dat_create = '2024-03-04'"
                        " where obj_id = 9913"));
    EXPECT_EQ(list(TpdBSOObjList::CreateByParentIssuedElsewhere(session, id(Root), TObjectID())),
              QList<qint64> {Issued});
    // The last argument names a document whose issues do not count. The child leaves by
    // MoveInWork, so excepting that document empties the list.
    EXPECT_EQ(list(TpdBSOObjList::CreateByParentIssuedElsewhere(session, id(Root), id(MoveInWork))), QList<qint64>());
    EXPECT_FALSE(load<TpdBSOObj>(Root)->HasNoIssuedChildren());
    // The child's creation on 4 March comes before its parent's issue on 5 March, which is what
    // this search looks for.
    std::unique_ptr<TpdBSOObj> early(TpdBSOObj::CreateFirstEarlierThanParent(session));
    EXPECT_EQ(early->GetID(), id(Issued));
}

TEST_F(BsoObjTest, ThePresenceOfAnAirlineCodeIsReportRows)
{
    TpdBSOObjList rows(session);
    mapper()->OpenPresenceByKodAvia(QStringLiteral("555"), day(6, 3));
    rows.Fill(&TpdBSOObj::staticMetaObject, mapper());
    QList<qint64> starts;
    for (int i = 0; i < rows.Count(); ++i) {
        // Rows of this report carry no pack id, so they are told apart by their start numbers.
        // 4212345000 comes once: by 6 March the three parts of the split have replaced Root.
        EXPECT_EQ(rows.Items(i)->GetID(), TObjectID());
        starts << qint64(rows.Items(i)->StartNum());
    }
    EXPECT_EQ(starts, (QList<qint64> {7770000, 4212345000, 4212345010, 4212345020, 4212348000}));
}

TEST_F(BsoObjTest, APackWithIssuedRangesIsNotDeleted)
{
    // a change made earlier in the transaction goes with the refusal
    auto low = load<TpdBSOObj>(RemainderLow);
    // The change is saved but not committed. The refused delete rolls the transaction back, so
    // control reads null again below.
    low->SetControl(5);
    low->Save();
    auto root = load<TpdBSOObj>(Root);
    EXPECT_EQ(failureText([&] { root->Delete(); }),
              QStringLiteral("По бланкам 4212345000-4212345099 существует движение!"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_obj where obj_id = 9911")).toInt(), 1);
    EXPECT_TRUE(value(QStringLiteral("select control from bso_obj where obj_id = 9912")).isNull());
    // a pack the database refuses to delete (its children refer to it) gives the same message
    exec(QStringLiteral("update bso_obj set range = null where obj_id = 9911"));
    // The pack is loaded again so that it carries the emptied range. Delete then gets as far as
    // the database, whose refusal is turned into the same message.
    auto bare = load<TpdBSOObj>(Root);
    EXPECT_EQ(failureText([&] { bare->Delete(); }),
              QStringLiteral("По бланкам 4212345000-4212345099 существует движение!"));
    // a pack in stock goes
    load<TpdBSOObj>(RootInWork)->Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*) from bso_obj where obj_id = 9915")).toInt(), 0);
}

TEST_F(BsoObjTest, CurrencyAndRateNeedAStoredCurrency)
{
    std::unique_ptr<TpdBSOObjList> packs(TpdBSOObjList::CreateByDoc(session, id(MoveClosed)));
    TpdCurrency unsaved(session);
    // The cast gives both elements of the braced list one type, which the loop needs. A null
    // currency and one never saved are refused alike.
    for (TpdCurrency *currency : {static_cast<TpdCurrency *>(nullptr), &unsaved}) {
        EXPECT_EQ(failureText([&] { packs->SetCurrencyAndKurs(currency, 2); }), QStringLiteral("Не задана валюта"));
        for (int i = 0; i < packs->Count(); ++i) {
            // The currency is checked before a pack is touched, so a refusal leaves the currency,
            // the rate and the modified flag as they were.
            EXPECT_EQ(packs->Items(i)->CurrencyID(), id(Usd));
            EXPECT_DOUBLE_EQ(packs->Items(i)->Kurs(), 3);
            EXPECT_FALSE(packs->Items(i)->GetModified());
        }
    }
    auto byn = load<TpdCurrency>(Byn);
    packs->SetCurrencyAndKurs(byn.get(), 2.5);
    // The currency sums 10, 10 and 80 at the rate 2.5; together they make the total of 250 checked
    // below.
    const double sums[] = {25, 25, 200};
    for (int i = 0; i < packs->Count(); ++i) {
        EXPECT_EQ(packs->Items(i)->CurrencyID(), id(Byn));
        EXPECT_DOUBLE_EQ(packs->Items(i)->Kurs(), 2.5);
        EXPECT_DOUBLE_EQ(packs->Items(i)->PSumNde(), sums[i]);
        EXPECT_DOUBLE_EQ(packs->Items(i)->PSumNdeErr(), 0);
    }
    EXPECT_EQ(packs->GetTotalPCount(), 100);
    EXPECT_DOUBLE_EQ(packs->GetTotalPSumCur(), 100);
    EXPECT_DOUBLE_EQ(packs->GetTotalPSumNde(), 250);
}
