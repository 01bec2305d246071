// The movement and write-off summaries over pack trees made by issuing: the folding of the rows,
// the process types of the settings, the settings question and the bound airline codes.
#include "blanks_fixture.h"

#include <blanks/bso_doc_in.h>
#include <blanks/bso_doc_out.h>
#include <blanks/bso_obj.h>
#include <blanks/bso_results.h>
#include <blanks/bso_settings.h>
#include <blanks/bso_type.h>

#include <core/model/dmobject.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_pd_routines.h>

#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>

using namespace zelmar::testing;

namespace {

// Process types: external arrival (BSO1), move in, move out, write-off (BSO4), other disposal
// (BSO5); the processes 9711 (external arrival), 9712 (move in) and 9714 (write-off).
constexpr qint64 ExtIn = 9701, MoveIn = 9702, MoveOut = 9703, WOff = 9704, OtherOut = 9705;
// The settings below name flow types while a document row carries a process, and flow_process_in
// links the two: a document of process 9712 counts as a move in because that process points to
// flow type 9702. Move out and other disposal get a flow type here but no process of their own.
constexpr qint64 ExtInProcess = 9711, MoveInProcess = 9712, WOffProcess = 9714;
// Blank types of their own airline codes, one per case, and the letter codes of the write-off
// counters.
constexpr qint64 TypeA = 9871, TypeB = 9872, TypeC = 9873, TypeD = 9874;
// These three share the airline code 905, so the letter code (AWB, tkt 4к, XYZ) is what sets them
// apart in the write-off counters. XYZ belongs to no counter on purpose.
constexpr qint64 TypeAwb = 9875, TypeTkt4 = 9876, TypeOdd = 9877;

// Builds small pack trees through real arrival and write-off documents, runs a summary over them
// and compares its rows as short strings. Arrivals made in March form the opening stock, and
// documents of April fall inside the reported period. The yes/no question of the summaries is
// caught by a handler that logs its text and gives a preset answer, so a test can check both that
// it was asked and what follows.
class BsoResultsTest : public BlanksTest
{
protected:
    void SetUp() override
    {
        BlanksTest::SetUp();
        // Flow types go in before the processes that name them by id. The literals hold Cyrillic
        // text, hence the conversion from UTF-8 when they are run.
        for (const char *sql : {
                 "INSERT INTO flow_type (flow_type_id, name) VALUES (9701, 'Внешнее поступление')",
                 "INSERT INTO flow_type (flow_type_id, name) VALUES (9702, 'Поступление от перемещения')",
                 "INSERT INTO flow_type (flow_type_id, name) VALUES (9703, 'Выбытие на перемещение')",
                 "INSERT INTO flow_type (flow_type_id, name) VALUES (9704, 'Списание')",
                 "INSERT INTO flow_type (flow_type_id, name) VALUES (9705, 'Прочее выбытие')",
                 "INSERT INTO flow_process_in (id, name, flow_type_id) VALUES (9711, 'Поступление', 9701)",
                 "INSERT INTO flow_process_in (id, name, flow_type_id) VALUES (9712, 'Перемещение', 9702)",
                 "INSERT INTO flow_process_in (id, name, flow_type_id) VALUES (9714, 'Списание', 9704)",
                 "INSERT INTO bso_type (type_id, kod, code_sim, name, form_bso_id, kod_avia)"
                 " VALUES (9871, 'TKT/901', 'TKT', 'A', 1, '901')",
                 "INSERT INTO bso_type (type_id, kod, code_sim, name, form_bso_id, kod_avia)"
                 " VALUES (9872, 'TKT/902', 'TKT', 'B', 1, '902')",
                 "INSERT INTO bso_type (type_id, kod, code_sim, name, form_bso_id, kod_avia)"
                 " VALUES (9873, 'TKT/903', 'TKT', 'C', 1, '903')",
                 "INSERT INTO bso_type (type_id, kod, code_sim, name, form_bso_id, kod_avia)"
                 " VALUES (9874, 'TKT/904', 'TKT', 'D', 1, '904')",
                 "INSERT INTO bso_type (type_id, kod, code_sim, name, form_bso_id, kod_avia)"
                 " VALUES (9875, 'AWB/905', 'AWB', 'Накладная', 1, '905')",
                 "INSERT INTO bso_type (type_id, kod, code_sim, name, form_bso_id, kod_avia)"
                 " VALUES (9876, 'tkt 4к/905', 'tkt 4к', 'Билет 4к', 1, '905')",
                 "INSERT INTO bso_type (type_id, kod, code_sim, name, form_bso_id, kod_avia)"
                 " VALUES (9877, 'XYZ/905', 'XYZ', 'Иное', 1, '905')",
             })
            exec(QString::fromUtf8(sql));
        // All five flow types are set here, so a summary runs without asking anything. A test that
        // wants the question clears one of them again.
        SetBsoExtInFlowTypeID(session, id(ExtIn));
        SetBsoMoveInFlowTypeID(session, id(MoveIn));
        SetBsoMoveOutFlowTypeID(session, id(MoveOut));
        SetBsoWOffFlowTypeID(session, id(WOff));
        SetBsoOtherOutFlowTypeID(session, id(OtherOut));
        // The handler captures this fixture, and the one it replaces is kept so that TearDown can
        // put it back.
        m_oldQuestion = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
            questions << text;
            return answer;
        });
    }
    void TearDown() override
    {
        // The installed handler points into this object and must be gone before the object is. The
        // record lists were created on the session, so they are released before the base class
        // tears down.
        SetAskYesNoHandler(m_oldQuestion);
        m_lists.clear();
        BlanksTest::TearDown();
    }

    // A closed arrival document of the date under the process; its root pack start..end of the
    // type, held by Ivanov at Desk1.
    std::unique_ptr<TpdBSOObj> arrived(qint64 type, double start, double end, TDateTime date,
                                       qint64 process = ExtInProcess)
    {
        // The document comes first because the root pack stores its id as the arrival document.
        // Numbers are pre-incremented from 100, so the first document of a test is 101 and no two
        // made by these helpers share a number.
        auto doc = document<TpdBSODocInOrg>(++m_num, date, 2);
        setProcess(doc->GetID(), process);
        return rootPack(start, end, 0, type, doc->GetID().toInt(), date);
    }
    // Writes the ranges off the pack with a closed write-off document of the date.
    void writeOff(TpdBSOObj *pack, const QString &ranges, TDateTime date)
    {
        auto doc = document<TpdBSODocOutWOffPdr>(++m_num, date, 2);
        // The source is read from the pack at the moment of the call, so a test that wants another
        // holder must change the pack before writing off. The target stays empty because
        // written-off blanks go to nobody.
        doc->SetPdrSrcID(pack->PdrID());
        doc->SetMolSrcID(pack->MolID());
        doc->SetPdrTgtID(TObjectID());
        doc->SetMolTgtID(TObjectID());
        doc->Save();
        setProcess(doc->GetID(), WOffProcess);
        // Issuing splits the pack into children: after 100-104 leaves 100-199, the remainder is a
        // child starting at 105. Several ranges may be given in one string, separated by commas.
        pack->IssueRanges(doc.get(), ranges, id(OwnOrg));
    }
    // The child of the pack starting at the number.
    std::unique_ptr<TpdBSOObj> child(TpdBSOObj *pack, double start)
    {
        // The children are read afresh from the database, and the match is loaded once more as an
        // object of its own, because the list and its items are destroyed on return. The start
        // must match exactly; blank numbers are whole, so comparing doubles is exact here.
        std::unique_ptr<TpdBSOObjList> children(TpdBSOObjList::CreateChildren(session, pack->GetID()));
        for (int i = 0; i < children->Count(); ++i)
            if (children->Items(i)->StartNum() == start)
                return load<TpdBSOObj>(children->Items(i)->GetID().toInt());
        ADD_FAILURE() << "no child at " << start;
        return nullptr;
    }
    // Writes the process straight into the document row, so a document object already in memory
    // doesn't learn of it. The document must have its id by then.
    void setProcess(TObjectID doc, qint64 process)
    {
        exec(QStringLiteral("UPDATE bso_doc SET flow_process_in_id = %1 WHERE doc_id = %2")
                 .arg(process)
                 .arg(doc.toInt()));
    }
    // A list of records of the class by id, owned by the test.
    TPDList *records(const QMetaObject *cls, std::initializer_list<qint64> ids)
    {
        // The caller gets a plain pointer that stays valid until TearDown, since m_lists keeps the
        // ownership. No ids give an empty list, which the airline test uses as a filter distinct
        // from null.
        auto *list = new TPDList(session);
        list->SetPDClass(cls);
        for (qint64 i : ids)
            TPDObject::CreateById(cls, list, id(i));
        m_lists.emplace_back(list);
        return list;
    }
    // Each movement row as "opening|arrival|write-off|closing", each "start-end(count)" or "-".
    QStringList moveRows(qint64 type, TDateTime from = day(1, 4), TDateTime to = day(30, 4))
    {
        // Restricting the summary to one blank type keeps other packs of the fixture out of the
        // rows. The default period is the whole of April, so an arrival dated 1 March counts as
        // opening stock.
        std::unique_ptr<TpdBsoObjMoveResultList> list(TpdBsoObjMoveResultList::CreateMoveResult(
            session, nullptr, from, to, nullptr, records(&TpdBSOType::staticMetaObject, {type}), nullptr, QString()));
        QStringList texts;
        // A zero count marks an empty cell, whatever its start and end hold. The numbers are cast
        // to integers because a large double would otherwise print with an exponent.
        const auto range = [](double s, double e, int c) {
            return c == 0 ? QStringLiteral("-") : QStringLiteral("%1-%2(%3)").arg(qint64(s)).arg(qint64(e)).arg(c);
        };
        for (int i = 0; i < list->Count(); ++i) {
            TpdBsoObjMoveResult *r = list->Items(i);
            texts << range(r->StartNum(), r->EndNum(), r->Pcount()) + QLatin1Char('|')
                    + range(r->StartNumIn(), r->EndNumIn(), r->PcountIn()) + QLatin1Char('|')
                    + range(r->StartNumOut(), r->EndNumOut(), r->PcountOut()) + QLatin1Char('|')
                    + range(r->StartNumEnd(), r->EndNumEnd(), r->PcountEnd());
        }
        return texts;
    }
    // Each write-off row as "mol:org EXB MCO TKT2 TKT4 TKT4a TKT4h AWB".
    QStringList outRows(TPDList *mols = nullptr)
    {
        // Holder and organisation are printed as raw ids, followed by the seven counters in index
        // order 0 to 6. A row ending in "0 0 5" therefore has 5 in the last counter, AWB.
        std::unique_ptr<TpdBsoObjOutResultList> list(TpdBsoObjOutResultList::CreateOutResult(
            session, nullptr, day(1, 4), day(30, 4), nullptr, mols, nullptr));
        QStringList texts;
        for (int i = 0; i < list->Count(); ++i) {
            TpdBsoObjOutResult *r = list->Items(i);
            QString text = QStringLiteral("%1:%2").arg(r->MolID().toInt()).arg(r->OrgID().toInt());
            for (int c = 0; c < 7; ++c)
                text += QLatin1Char(' ') + QString::number(r->Counter(c));
            texts << text;
        }
        return texts;
    }

    QStringList questions;
    // Agreeing is the default, so a summary that asks still runs unless the test says otherwise.
    bool answer = true;
    int m_num = 100;
    std::vector<std::unique_ptr<TPDList>> m_lists;
    TAskYesNoHandler m_oldQuestion;
};

QStringList texts(std::initializer_list<const char *> items)
{
    QStringList made;
    for (const char *item : items)
        made << QString::fromUtf8(item);
    return made;
}

} // namespace

// The four columns are filled independently and then laid side by side, so cells of one row need
// not concern the same pack, and shorter columns end in "-". The second write-off is taken from
// the child at 105, yet 100-104 and 105-110 fold into 100-110, 5 + 6 = 11 blanks. The totals
// balance: 100 opening + 100 arrived - 11 written off = 89 + 100 closing.
TEST_F(BsoResultsTest, MovementRowsLieSideBySidePerType)
{
    // opening 100-199; in April an arrival 200-299, write-offs 100-104 and 105-110 of that root
    auto opening = arrived(TypeA, 100, 199, day(1, 3));
    arrived(TypeA, 200, 299, day(3, 4));
    writeOff(opening.get(), QStringLiteral("100-104"), day(10, 4));
    auto rest = child(opening.get(), 105);
    writeOff(rest.get(), QStringLiteral("105-110"), day(12, 4));
    EXPECT_EQ(moveRows(TypeA), texts({"100-199(100)|200-299(100)|100-110(11)|111-199(89)", "-|-|-|200-299(100)"}));
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'\n').toStdString();
}

// In the first half, number 305 stays in stock between the two ranges, so neither the write-offs
// nor the remainders can fold: 5 + 5 written off and 1 + 89 left make up the 100. In the second
// half the numbers run on from 504 to 505, but the differing roots keep the rows apart.
TEST_F(BsoResultsTest, WriteOffsJoinOnlyWhenAdjacentAndOfOneRoot)
{
    // 300-304 and 306-310 of one root are not adjacent
    auto gapped = arrived(TypeB, 300, 399, day(1, 3));
    writeOff(gapped.get(), QStringLiteral("300-304, 306-310"), day(10, 4));
    EXPECT_EQ(moveRows(TypeB), texts({"300-399(100)|-|300-304(5)|305-305(1)", "-|-|306-310(5)|311-399(89)"}));
    // 500-504 and 505-509 touch, but of two root packs
    auto first = arrived(TypeC, 500, 504, day(1, 3));
    auto second = arrived(TypeC, 505, 509, day(1, 3));
    writeOff(first.get(), QStringLiteral("500-504"), day(10, 4));
    writeOff(second.get(), QStringLiteral("505-509"), day(10, 4));
    EXPECT_EQ(moveRows(TypeC), texts({"500-504(5)|-|500-504(5)|-", "505-509(5)|-|505-509(5)|-"}));
}

TEST_F(BsoResultsTest, ArrivalsAreOfTheExternalArrivalProcessWhenItIsSet)
{
    // This pack came by a move, so it's missing from the arrival column but still counts in the
    // closing stock. That is why the first row pairs arrival 800-899 with closing 700-799.
    arrived(TypeD, 700, 799, day(5, 4), MoveInProcess);
    arrived(TypeD, 800, 899, day(6, 4));
    EXPECT_EQ(moveRows(TypeD), texts({"-|800-899(100)|-|700-799(100)", "-|-|-|800-899(100)"}));
    // without the setting every arrival of the period counts (after the question)
    SetBsoExtInFlowTypeID(session, TObjectID());
    EXPECT_EQ(moveRows(TypeD),
              texts({"-|700-799(100)|-|700-799(100)", "-|800-899(100)|-|800-899(100)"}));
    // One question over both calls: the first ran with complete settings and asked nothing.
    EXPECT_EQ(questions.size(), 1);
}

// Writing off one number at a time builds a chain: 100-199 is the root, 101-199 its child and
// 102-199 the grandchild. A row given the grandchild as parent must climb two steps to find the
// root, while its own parent id stays as set. A row without a parent has an empty root.
TEST_F(BsoResultsTest, RootIdClimbsToThePackWithoutAParentAndKeepsTheDirectParent)
{
    auto root = arrived(TypeA, 100, 199, day(1, 3));
    writeOff(root.get(), QStringLiteral("100"), day(2, 4));
    auto level1 = child(root.get(), 101);
    writeOff(level1.get(), QStringLiteral("101"), day(3, 4));
    auto level2 = child(level1.get(), 102);
    TpdBsoObjMoveResult row(session);
    row.SetParentId(level2->GetID());
    EXPECT_EQ(row.RootID(), root->GetID());
    EXPECT_EQ(row.ParentId(), level2->GetID());
    TpdBsoObjMoveResult orphan(session);
    EXPECT_EQ(orphan.RootID(), TObjectID());
    // the batched climb reads each level once
    TBsoPackRoots roots(session);
    roots.Prefetch({level2->GetID(), level1->GetID()});
    EXPECT_EQ(roots.Root(level2->GetID()), root->GetID());
    EXPECT_EQ(roots.Root(level1->GetID()), root->GetID());
    // The count is taken after both Root calls, so it also shows that they were answered from what
    // Prefetch had gathered. Climbing separately for each pack would need more than two.
    EXPECT_EQ(roots.Queries(), 2);
}

TEST_F(BsoResultsTest, WriteOffsAreCountedPerHolderAndBlankKind)
{
    // Ivanov writes off AWB only; Petrov "tkt 4к" and a kind of no counter; the other
    // organisation only a kind of no counter
    auto awb = arrived(TypeAwb, 600, 699, day(1, 3));
    writeOff(awb.get(), QStringLiteral("600-604"), day(10, 4));
    auto tkt = arrived(TypeTkt4, 700, 799, day(1, 3));
    auto odd = arrived(TypeOdd, 800, 899, day(1, 3));
    // Root packs start out with Ivanov. Both must move to Petrov before the write-offs below,
    // because writeOff copies the current holder into the document.
    for (TpdBSOObj *p : {tkt.get(), odd.get()}) {
        p->SetPdrID(id(Desk2));
        p->SetMolID(id(Petrov));
        p->Save();
    }
    writeOff(tkt.get(), QStringLiteral("700-702"), day(11, 4));
    writeOff(odd.get(), QStringLiteral("800-801"), day(11, 4));
    auto other = arrived(TypeOdd, 900, 999, day(1, 3));
    other->SetPdrID(TObjectID());
    other->SetMolID(TObjectID());
    other->SetOrgID(id(OtherOrg));
    other->Save();
    writeOff(other.get(), QStringLiteral("900-901"), day(12, 4));
    // Three blanks of "tkt 4к" land in the fourth counter. The XYZ write-offs add nothing to
    // Petrov's row, and the other organisation gets no row at all because it wrote off nothing
    // that is counted.
    EXPECT_EQ(outRows(), texts({"9831:9802 0 0 0 0 0 0 5", "9832:9802 0 0 0 3 0 0 0"}));
    EXPECT_EQ(outRows(records(&TpdMol::staticMetaObject, {Petrov})), texts({"9832:9802 0 0 0 3 0 0 0"}));
    // the sixth code is of Cyrillic letters
    TpdBsoObjOutResult row(session);
    // Latin TKT in front of the Cyrillic suffix is refused, though it looks alike, while the
    // all-Cyrillic code is accepted in mixed case. The counter ends at 2, not 3, so the refused
    // call left it alone.
    EXPECT_FALSE(row.AddToCounter(QStringLiteral("TKT 4к(н)"), 1));
    EXPECT_TRUE(row.AddToCounter(QStringLiteral("ткт 4К(Н)"), 2));
    EXPECT_EQ(row.TKT4h(), 2);
}

TEST_F(BsoResultsTest, TheSettingsQuestionIsAskedOnceAndNoRunsNoQuery)
{
    auto pack = arrived(TypeA, 100, 199, day(1, 3));
    EXPECT_FALSE(moveRows(TypeA).isEmpty());
    EXPECT_TRUE(questions.isEmpty());
    // One missing setting out of the five is enough to raise the question.
    SetBsoMoveInFlowTypeID(session, TObjectID());
    answer = false;
    // Refusing yields an empty list rather than null, for both summaries. Each asks on its own,
    // hence the two identical texts expected below.
    const QStringList none = statementsDuring([&] {
        std::unique_ptr<TpdBsoObjMoveResultList> move(TpdBsoObjMoveResultList::CreateMoveResult(
            session, nullptr, day(1, 4), day(30, 4), nullptr, nullptr, nullptr, QString()));
        EXPECT_EQ(move->Count(), 0);
        std::unique_ptr<TpdBsoObjOutResultList> out(TpdBsoObjOutResultList::CreateOutResult(
            session, nullptr, day(1, 4), day(30, 4), nullptr, nullptr, nullptr));
        EXPECT_EQ(out->Count(), 0);
    });
    // no statement of the summaries (reading the settings may run its own)
    EXPECT_FALSE(none.join(u'\n').contains(QStringLiteral("bso_obj"), Qt::CaseInsensitive))
        << none.join(u'\n').toStdString();
    EXPECT_EQ(questions, QStringList(2, QStringLiteral("\nНе выполнена настройка для БСО (константы).\n"
                                                       "   Отчет будет неверным. Продолжить?")));
    answer = true;
    questions.clear();
    // Agreeing runs the summary despite the missing setting. With no movement in April, the
    // opening and closing stock are the same 100 blanks.
    const QStringList run = statementsDuring([&] { EXPECT_EQ(moveRows(TypeA), texts({"100-199(100)|-|-|100-199(100)"})); });
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(run.join(u'\n').contains(QStringLiteral("union all"))) << run.join(u'\n').toStdString();
}

TEST_F(BsoResultsTest, AirlineCodesAreBoundValues)
{
    // The doubled quote is SQL escaping, so the stored code is 55'5. Such a value would show up
    // in, and break, a statement that had it pasted in as text.
    for (const char *sql : {
             "INSERT INTO org_params (org_params_id, name_rus, param, order_num, type_edit, fl_close, fl_readonly,"
             " fl_composite, kod) VALUES (9881, 'Цифровой код', 'KodDigital', 1, 0, 0, 0, 0, 'KODDIGITAL')",
             "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue)"
             " VALUES (9882, 9881, 9801, '55''5')",
             "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue)"
             " VALUES (9883, 9881, 9803, '905')",
         })
        exec(QString::fromUtf8(sql));
    auto *mapper = static_cast<TdmBsoObjOutResult *>(GetDMObject(session, &TpdBsoObjOutResult::staticMetaObject, false));
    TSQLParams params;
    // Neither a null nor an empty list restricts anything: the filter is empty and no parameter is
    // added. Otherwise the leading " and " lets the text be appended to an existing condition.
    EXPECT_EQ(mapper->GetAirlineFilter(nullptr, params), QString());
    EXPECT_EQ(mapper->GetAirlineFilter(records(&TpdOrg::staticMetaObject, {}), params), QString());
    EXPECT_EQ(params.Count(), 0);
    TPDList *airlines = records(&TpdOrg::staticMetaObject, {Airline, OtherOrg});
    EXPECT_EQ(mapper->GetAirlineFilter(airlines, params), QStringLiteral(" and a.kod_avia in (:AK0, :AK1) "));
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params.Item(0)->Value.toString(), QStringLiteral("55'5"));

    auto awb = arrived(TypeAwb, 600, 699, day(1, 3));
    writeOff(awb.get(), QStringLiteral("600-604"), day(10, 4));
    // Inside this test the local list hides the texts() helper.
    QStringList texts;
    QStringList values;
    {
        // The listener lives just for this block, so it sees the two summaries and not the
        // preparation above. The parameters may be null, hence the check in the loop.
        TSQLMonitorListener listener([&](QObject *, const QString &text, const QString &, const TSQLParams *p, TPDObject *) {
            texts << text;
            for (int i = 0; p && i < p->Count(); ++i)
                values << p->Item(i)->Value.toString();
        });
        std::unique_ptr<TpdBsoObjOutResultList> out(TpdBsoObjOutResultList::CreateOutResult(
            session, nullptr, day(1, 4), day(30, 4), nullptr, nullptr, airlines));
        // The written-off pack is of code 905, which the second airline of the filter carries, so
        // one holder row remains.
        EXPECT_EQ(out->Count(), 1);
        std::unique_ptr<TpdBsoObjMoveResultList> move(TpdBsoObjMoveResultList::CreateMoveResult(
            session, nullptr, day(1, 4), day(30, 4), nullptr, nullptr, airlines, QString()));
        EXPECT_GT(move->Count(), 0);
    }
    EXPECT_FALSE(texts.join(u'\n').contains(QStringLiteral("55'5"))) << texts.join(u'\n').toStdString();
    EXPECT_TRUE(values.contains(QStringLiteral("55'5")));
}

TEST_F(BsoResultsTest, TheHistoryAndTheRootsOfANumberAreOfTheAirlineCodeGiven)
{
    // 4212345000-4212345099 of "555" is in the stock; the same numbers arrive for "901"
    arrived(TypeA, 4212345000, 4212345099, day(1, 3));
    // The number lies in the middle of both packs, so the search must go by range and not by start
    // number. Without a code it finds both roots.
    std::unique_ptr<TpdBSOObjList> any(TpdBSOObjList::CreateRootsByNumber(session, 4212345050));
    EXPECT_EQ(any->Count(), 2);
    for (const char *code : {"555", "901"}) {
        std::unique_ptr<TpdBSOObjList> roots(TpdBSOObjList::CreateRootsByNumber(session, 4212345050, QLatin1String(code)));
        ASSERT_EQ(roots->Count(), 1) << code;
        EXPECT_EQ(roots->Items(0)->KodAvia(), QLatin1String(code));
        std::unique_ptr<TpdBSOObjList> history(TpdBSOObjList::CreateNumberHistory(session, 4212345050, QLatin1String(code)));
        // An empty history would let the loop below pass without checking anything.
        ASSERT_FALSE(history->Count() == 0) << code;
        for (int i = 0; i < history->Count(); ++i)
            EXPECT_EQ(history->Items(i)->KodAvia(), QLatin1String(code));
    }
    std::unique_ptr<TpdBSOObjList> none(TpdBSOObjList::CreateRootsByNumber(session, 4212345050, QStringLiteral("777")));
    EXPECT_EQ(none->Count(), 0);
}
