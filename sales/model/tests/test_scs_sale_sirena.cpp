// Sirena sale records on Firebird (every column stored and read back, texts cut to their
// columns, unchanged values leave the record clean) and the report rows of sales.
#include "sales_fixture.h"

#include <sales/model/scs_dm_sql_sale_sirena.h>
#include <sales/model/scs_mapper.h>
#include <sales/model/scs_sale.h>

#include <core/sql/sql_object.h>

using namespace zelmar::testing;

namespace {

// The same number stands as a literal in the INSERT of SetUp, so the two have to change together.
constexpr qint64 Condition = 9731;

// Each test starts from the base fixture plus one condition row. soldTicket gives a filled record
// that is not yet saved, and the tests save it, change it and compare it with the table.
class ScsSaleSirenaTest : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        // The condition that soldTicket refers to through ConditionID.
        exec(QStringLiteral("INSERT INTO flow_condition (flow_condition_id, name, type_condition) "
                            "VALUES (9731, 'Загружен', 0)"));
    }
    TdmScsSaleSirena *mapper()
    {
        // The tests need the mapper for ClearCache, which makes the next load read the table.
        return ScsMapperOf<TdmScsSaleSirena>(session, &TpdScsSaleSirena::staticMetaObject);
    }
    // A record of one sold ticket, written by hand with the Sirena record's fields.
    std::unique_ptr<TpdScsSaleSirena> soldTicket()
    {
        // The caller owns the record, and nothing is stored until Save. The texts all differ from
        // one another, as do the dates, so two swapped columns of either kind would fail the
        // comparison after loading.
        std::unique_ptr<TpdScsSaleSirena> r(new TpdScsSaleSirena(session));
        r->SetFlowProcessInID(id(9871));
        r->SetProcessStatusID(id(1));
        r->SetConditionID(id(Condition));
        r->SetCoupSer(QStringLiteral("A"));
        r->SetCoupNum(QStringLiteral("2105551234"));
        r->SetTransNum(1);
        r->SetRecType(2);
        r->SetAvsCode(QStringLiteral("MSQ001"));
        r->SetKass(QStringLiteral("Иванова"));
        // The one date here with a time of day; a column that kept only the day would lose 14:30
        // and fail the read-back.
        r->SetSaleDat(TDateTime::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30))));
        r->SetPartNum(1);
        r->SetPackNum(3);
        r->SetPendAvs(day(6, 3, 2024));
        r->SetAkCode(QStringLiteral("B2"));
        r->SetReis(891);
        r->SetKlass(QStringLiteral("Y"));
        r->SetFlDate(day(10, 3, 2024));
        r->SetPorti(QStringLiteral("MSQ"));
        r->SetPorto(QStringLiteral("FRA"));
        r->SetPrivCode(QStringLiteral("CHD"));
        r->SetPrivPerc(50);
        r->SetPassKol(1);
        r->SetRavsCode(QStringLiteral("R-AVS"));
        r->SetRKass(QStringLiteral("Петрова"));
        r->SetRSaleDate(day(7, 3, 2024));
        r->SetSCoupSer(QStringLiteral("SS"));
        r->SetSCoupNum(QStringLiteral("SN-1"));
        r->SetStransNum(QStringLiteral("ST-1"));
        r->SetPavsCode(QStringLiteral("P-AVS"));
        r->SetPcoupSer(QStringLiteral("PS"));
        r->SetPcoupNum(QStringLiteral("PN-1"));
        r->SetPSaleDate(day(4, 3, 2024));
        r->SetTar(245.5);
        r->SetSumOrg(313.3);
        r->SetCks(12.25);
        r->SetCurrCode(QStringLiteral("EUR"));
        r->SetOrgCode(QStringLiteral("ORG-7"));
        r->SetPenPerc(10);
        // Agrees with the two values above: 10 percent of the fare 245.5 is 24.55.
        r->SetPen(24.55);
        r->SetAgs(5.125);
        r->SetCodePs(QStringLiteral("PS-1"));
        r->SetTaxTch(68.3);
        r->SetSakCode(QStringLiteral("SAK"));
        r->SetRefusType(0);
        r->SetTakCode(QStringLiteral("628"));
        r->SetTCoupSer(QStringLiteral("TCS"));
        r->SetTCoupNum(QStringLiteral("4412345678"));
        r->SetTTransNum(QStringLiteral("2"));
        r->SetCoam(15.5);
        r->SetCoamOrg(16);
        r->SetCoamPerc(6.25);
        r->SetCoamDok(QStringLiteral("Д-15"));
        r->SetServType(1);
        r->SetKCoupSer(QStringLiteral("KCS"));
        // Ten characters, the full width of the column: the cut test stores twelve and gets these
        // ten back.
        r->SetKCoupNum(QStringLiteral("1234567890"));
        r->SetPrintCode(QStringLiteral("PR-1"));
        r->SetServCode(QStringLiteral("SV-1"));
        return r;
    }
};

// Names for QObject::property(), so the spelling must match the declared property exactly: an
// unknown name gives an invalid QVariant on both sides, and two of those compare equal. Owner and
// ChangeTime are listed although soldTicket does not set them, because the record stamps them
// itself.
const char *const SirenaFields[] = {
    "CoupSer",   "CoupNum",  "TransNum", "RecType",  "AvsCode",   "Kass",     "SaleDat",  "PartNum",   "PackNum",
    "PendAvs",   "AkCode",   "Reis",     "Klass",    "FlDate",    "Porti",    "Porto",    "PrivCode",  "PrivPerc",
    "PassKol",   "RavsCode", "RKass",    "RSaleDate", "SCoupSer", "SCoupNum", "StransNum", "PavsCode", "PcoupSer",
    "PcoupNum",  "PSaleDate", "Tar",     "SumOrg",   "Cks",       "CurrCode", "OrgCode",  "PenPerc",   "Pen",
    "Ags",       "CodePs",   "TaxTch",   "SakCode",  "RefusType", "TakCode",  "TCoupSer", "TCoupNum",  "TTransNum",
    "Coam",      "CoamOrg",  "CoamPerc", "CoamDok",  "ServType",  "KCoupSer", "KCoupNum", "PrintCode", "ServCode",
    "FlowProcessInID", "ProcessStatusID", "ConditionID", "Owner", "ChangeTime"};

TEST_F(ScsSaleSirenaTest, EveryColumnIsStoredAndReadBack)
{
    auto record = soldTicket();
    record->Save();
    // Without this the load could be answered from memory and the comparison would say nothing
    // about the columns.
    mapper()->ClearCache();
    auto loaded = load<TpdScsSaleSirena>(record->GetID().toInt());
    ASSERT_EQ(loaded->GetID(), record->GetID());
    for (const char *name : SirenaFields)
        EXPECT_EQ(loaded->property(name), record->property(name)) << name;
    // Read past the mapper, so a text garbled the same way on writing and reading would still
    // show. No WHERE is needed, as the table holds this one row.
    EXPECT_EQ(value(QStringLiteral("select KASS from scs_sale_sirena")).toString(), QStringLiteral("Иванова"));
    EXPECT_EQ(TPDObject::GetClassCaption(&TpdScsSaleSirena::staticMetaObject), QStringLiteral("Билет Сирена"));
    // A revision is the parent's text with the class's own part appended, so a change in
    // TpdFlowDoc carries through to here.
    EXPECT_EQ(TPDObject::GetRevision(&TpdScsSaleSirena::staticMetaObject),
              TPDObject::GetRevision(&TpdFlowDoc::staticMetaObject) + QStringLiteral("$Revision:1.0$"));

    // Changed, saved again and deleted one at a time.
    loaded->SetReis(892);
    // This Save must update the existing row; the count of 0 after Delete shows that no second row
    // was left behind.
    loaded->Save();
    EXPECT_EQ(value(QStringLiteral("select REIS from scs_sale_sirena")).toInt(), 892);
    loaded->Delete();
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_sirena")).toInt(), 0);
}

TEST_F(ScsSaleSirenaTest, TextsLongerThanTheirColumnsAreSavedCut)
{
    auto record = soldTicket();
    record->SetKCoupNum(QStringLiteral("123456789012"));
    record->SetAkCode(QStringLiteral("B2X"));
    // Firebird refuses a text longer than its column instead of trimming it, so the cut has to
    // happen before the value reaches the statement.
    record->Save();
    EXPECT_EQ(value(QStringLiteral("select KCOUP_NUM from scs_sale_sirena")).toString(), QStringLiteral("1234567890"));
    EXPECT_EQ(value(QStringLiteral("select AK_CODE from scs_sale_sirena")).toString(), QStringLiteral("B2"));
}

TEST_F(ScsSaleSirenaTest, OnlyANewValueMarksTheRecordModifiedAndStampsIt)
{
    auto record = soldTicket();
    record->Save();
    mapper()->ClearCache();
    auto loaded = load<TpdScsSaleSirena>(record->GetID().toInt());
    // The checks below mean something only if loading itself leaves the record clean.
    ASSERT_FALSE(loaded->Modified());
    const QVariant stamped = loaded->property("ChangeTime");

    // The value each field already has, for one field of every type.
    loaded->SetKCoupNum(QStringLiteral("1234567890"));
    loaded->SetReis(891);
    // 245.5 has an exact binary form, so the comparison with the stored value does not depend on
    // rounding.
    loaded->SetTar(245.5);
    loaded->SetFlDate(day(10, 3, 2024));
    // A setter given the value already held must change neither the flag nor the time stamp.
    EXPECT_FALSE(loaded->Modified());
    EXPECT_EQ(loaded->property("ChangeTime"), stamped);

    // Switched after loading, so the new owner can only come from the change that follows.
    session->UserName = QStringLiteral("KASSIR2");
    loaded->SetPorto(QStringLiteral("LED"));
    EXPECT_TRUE(loaded->Modified());
    // The owner is stamped by the setter, before Save is called.
    EXPECT_EQ(loaded->Owner(), QStringLiteral("KASSIR2"));
    loaded->Save();
    EXPECT_EQ(value(QStringLiteral("select owner from scs_sale_sirena")).toString(), QStringLiteral("KASSIR2"));
    EXPECT_EQ(value(QStringLiteral("select PORTO from scs_sale_sirena")).toString(), QStringLiteral("LED"));
    EXPECT_FALSE(value(QStringLiteral("select changetime from scs_sale_sirena")).isNull());
}

TEST_F(ScsSaleSirenaTest, ListsReadTheRecordsThroughTheGenericOperations)
{
    auto first = soldTicket();
    first->Save();
    auto second = soldTicket();
    second->SetCoupNum(QStringLiteral("2105551235"));
    second->Save();
    std::unique_ptr<TPDList> all(TPDList::CreateAll(session, &TpdScsSaleSirena::staticMetaObject));
    ASSERT_EQ(all->Count(), 2);
    QStringList numbers;
    for (int i = 0; i < all->Count(); ++i)
        numbers << static_cast<TpdScsSaleSirena *>(all->GetItem(i))->CoupNum();
    // The order in which CreateAll lists the records is not part of the check.
    numbers.sort();
    EXPECT_EQ(numbers, QStringList({QStringLiteral("2105551234"), QStringLiteral("2105551235")}));
}

TEST_F(ScsSaleSirenaTest, ReportRowsKeepIdsWithoutBecomingModified)
{
    std::unique_ptr<TpdScsSaleExList> rows(new TpdScsSaleExList(session));
    // The list keeps the row: GetItem(0) returns the same pointer, and the test never deletes it.
    auto *row = static_cast<TpdScsSaleEx *>(rows->AddNew());
    ASSERT_EQ(rows->GetItem(0), row);
    // Cleared by hand so that the later checks see only what the id setters do.
    row->SetModified(false);

    row->SetCurrencyId(id(Eur));
    EXPECT_EQ(row->GetCurrencyId(), id(Eur));
    EXPECT_FALSE(row->Modified());
    row->SetCurrencyId(id(Eur));
    row->SetTypeOperationId(id(9801));
    EXPECT_EQ(row->property("TypeOperationId").value<TObjectID>(), id(9801));
    EXPECT_FALSE(row->Modified());
    // The same id written through the Qt property system, with the TObjectID wrapped in a
    // QVariant, must reach the public member and also leave the row clean.
    row->setProperty("CurrencyId", QVariant::fromValue(id(Usd)));
    EXPECT_EQ(row->CurrencyId, id(Usd));
    EXPECT_FALSE(row->Modified());

    EXPECT_EQ(TPDObject::GetClassCaption(&TpdScsSaleEx::staticMetaObject), QStringLiteral("Билеты для отчета"));
    // This class's own part begins with a dot and the part of TpdScsSaleEx below does not; the
    // texts are joined as they are, with no separator added.
    EXPECT_EQ(TPDObject::GetRevision(&TpdScsSale::staticMetaObject),
              TPDObject::GetRevision(&TPDObject::staticMetaObject) + QStringLiteral(".$Revision:1.0$"));
    EXPECT_EQ(TPDObject::GetRevision(&TpdScsSaleEx::staticMetaObject),
              TPDObject::GetRevision(&TpdScsSale::staticMetaObject) + QStringLiteral("$Revision:1.0$"));
}

} // namespace
