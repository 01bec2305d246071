// A Firebird database with the blank classes and a small stock of 10-digit blank numbers of the
// airline code "555": a closed arrival 4212345000-4212345099 that a closed move split by
// 4212345010-4212345019, an arrival still in work, packs of other codes and of older rows.
#pragma once

#include <flow/tests/flow_fixture.h>

#include <blanks/bso_doc.h>

#include <core/base/fw_types.h>

#include <QList>
#include <QStringList>

#include <memory>

class TPDList;
class TpdBSOObj;

namespace zelmar::testing {

// Organisations, sub-divisions, persons, currencies and blank types.
constexpr qint64 Airline = 9801, OwnOrg = 9802, OtherOrg = 9803;
constexpr qint64 Desk1 = 9811, Desk2 = 9812;
constexpr qint64 Ivanov = 9831, Petrov = 9832;
constexpr qint64 Usd = 9841, Byn = 9842;
constexpr qint64 TypeTkt = 9851, TypeMco = 9852, Type777 = 9853;
// Documents: the closed arrival (kind 1, No 1 of 01.03.2024), the arrival in work (kind 1, No 2 of
// 02.03.2024), the closed move from Ivanov to Petrov (kind -1, No 3 of 05.03.2024) and a move in
// work (kind -1, No 4 of 10.03.2024).
constexpr qint64 ArrivalClosed = 9901, ArrivalInWork = 9902, MoveClosed = 9903, MoveInWork = 9904;
// Packs: the root 4212345000-4212345099 issued by the move, its remainders 4212345000-009 and
// 4212345020-099 (Ivanov) and the issued 4212345010-019 (Petrov); the root 4212346000-099 of the
// arrival in work; 4212347000-099 of code "777"; 4212348000-099 issued by the move in work without
// children; 4212349000-009 stored with the code "XXX" though of type TKT/555; a free pack of
// Ivanov of the MCO type with the old zero date as dat_out.
// A trigger refuses the insert of a pack with the control mark 13 starting at 1020 (a failure to
// inject halfway through an issue); another takes the series of the line of a new-model pack
// 7000-... away once a fitting cuts it while bound.
constexpr qint64 Root = 9911, RemainderLow = 9912, Issued = 9913, RemainderHigh = 9914, RootInWork = 9915,
                 Root777 = 9916, StaleKod = 9917, IssuedChildless = 9918, ZeroDateOut = 9919;

class BlanksTest : public FlowTest
{
protected:
    static void SetUpTestSuite();
    void SetUp() override;

    static TObjectID id(qint64 whole) { return TObjectID::fromInt(whole); }
    static TDateTime day(int d, int m, int y = 2024) { return TDateTime::fromDate(QDate(y, m, d)); }
    template<typename T>
    std::unique_ptr<T> load(qint64 whole)
    {
        return std::unique_ptr<T>(static_cast<T *>(TPDObject::CreateById(&T::staticMetaObject, session, id(whole))));
    }
    // The whole ids of a list's items in list order.
    static QList<qint64> idsOf(TPDList *list);
    // "start-end" of each pack of a list in list order, a single blank once.
    static QStringList rangesOf(TPDList *list);

    // A root pack start..end of the type, costing sum in the currency at rate 1, held by Ivanov
    // at Desk1 of the own organisation, arrived with the document on the date; saved.
    std::unique_ptr<TpdBSOObj> rootPack(double start, double end, double sum, qint64 type = TypeTkt,
                                        qint64 arrival = ArrivalClosed, TDateTime date = day(1, 3));
    // A document of the kind class, No numReg of the date, from Ivanov at Desk1 to Petrov at
    // Desk2 of the own organisation, with the status; saved.
    template<typename T>
    std::unique_ptr<T> document(int numReg, TDateTime date, int status = 1, TDMSession *on = nullptr)
    {
        auto doc = std::make_unique<T>(on ? on : session);
        fillDocument(doc.get(), numReg, date, status);
        doc->Save();
        return doc;
    }
    static void fillDocument(TpdBSODoc *doc, int numReg, TDateTime date, int status);
};

} // namespace zelmar::testing
