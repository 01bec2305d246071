// The import and export id maps on Firebird: the check before deleting imported records, the
// named queries, and tables that agree with their mappers.
#include "common_fixture.h"

#include <core/model/dmobject.h>
#include <core/system/form_pd_base_nsi.h>
#include <core/model/fw_list.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/system/sys_dm_sql_export.h>
#include <core/system/sys_pd_export.h>
#include <core/system/sys_pd_user_message.h>
#include <core/system/sys_pd_zelmar_message.h>
#include <core/system/sys_pd_zelmar_message_recipient.h>

#include <memory>

using zelmar::testing::CommonDbTest;

namespace {

// Checks ConfirmDeleteImported, the Sync query, a save and reload of TpdSysExportTo, and the
// stored tables against their mappers. The fixture writes five import rows around two objects, so
// a test can tell the rows of one object, table and record type from near misses. Nobody is
// prompted: a test sets answer beforehand and reads the texts that were asked from questions.
// Steps within a test build on one another, since rows deleted by an earlier call stay gone.
const TObjectID Doc = TObjectID::fromInt(501);
const TObjectID Other = TObjectID::fromInt(502);

class ExportMapTest : public CommonDbTest
{
protected:
    void SetUp() override
    {
        CommonDbTest::SetUp();
        // The first two rows share object, table and type 1. The other three differ from them in
        // type, table or object, and the counts of 2, 3 and 5 below rest on that.
        addImported(Doc, QStringLiteral("orgs"), 1, 9001);
        addImported(Doc, QStringLiteral("orgs"), 1, 9002, QStringLiteral("OF2"));
        addImported(Doc, QStringLiteral("orgs"), 0, 9003);
        addImported(Doc, QStringLiteral("sales"), 1, 9004);
        addImported(Other, QStringLiteral("orgs"), 1, 9005);
        session->Commit();
    }
    int rowsOfDoc(int recType)
    {
        // The 501 here is the value of Doc written out, so changing Doc means changing this text
        // too.
        return mapRows(
            QStringLiteral("id_to = 501 and table_name = 'orgs' and rec_type = %1").arg(recType));
    }
};

} // namespace

TEST_F(ExportMapTest, NoMapRowsAsksNothing)
{
    // With a refusal prepared, a question asked by mistake would turn these results to false.
    answer = false;
    EXPECT_TRUE(ConfirmDeleteImported(QStringLiteral("orgs"), 1, false, TObjectID::fromInt(777)));
    EXPECT_TRUE(ConfirmDeleteImported(QStringLiteral("people"), 1, false, Doc));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(mapRows(QStringLiteral("0=0")), 5);
}

TEST_F(ExportMapTest, TheQuestionDecides)
{
    answer = false;
    EXPECT_FALSE(ConfirmDeleteImported(QStringLiteral("orgs"), 1, false, Doc));
    EXPECT_EQ(questions, QStringList {QStringLiteral("Запись используется при импорте. Удалить?")});
    // A refusal must leave both matching rows in place, or the second attempt below would have
    // nothing to ask about.
    EXPECT_EQ(rowsOfDoc(1), 2);

    answer = true;
    EXPECT_TRUE(ConfirmDeleteImported(QStringLiteral("orgs"), 1, false, Doc));
    EXPECT_EQ(rowsOfDoc(1), 0);
    // Only the rows of that object, table and record type go.
    EXPECT_EQ(mapRows(QStringLiteral("0=0")), 3);

    // The texts pile up over the calls, so the list is emptied before type 0, which has a question
    // of its own.
    questions.clear();
    EXPECT_TRUE(ConfirmDeleteImported(QStringLiteral("orgs"), 0, false, Doc));
    EXPECT_EQ(questions, QStringList {QStringLiteral("Документ был загружен. Удалить?")});
    EXPECT_EQ(rowsOfDoc(0), 0);
}

TEST_F(ExportMapTest, SilentDeletesWithoutAQuestion)
{
    EXPECT_TRUE(ConfirmDeleteImported(QStringLiteral("orgs"), 1, true, Doc));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(rowsOfDoc(1), 0);
    // 5 rows less the two of type 1 leave 3, the same end state as after a yes.
    EXPECT_EQ(mapRows(QStringLiteral("0=0")), 3);
}

TEST_F(ExportMapTest, AnotherRecordTypeAsksWithAnEmptyText)
{
    addImported(Doc, QStringLiteral("orgs"), 2);
    answer = true;
    EXPECT_TRUE(ConfirmDeleteImported(QStringLiteral("orgs"), 2, false, Doc));
    // A list holding one empty string differs from an empty list: the question was asked, but type
    // 2 has no text.
    EXPECT_EQ(questions, QStringList {QString()});
    EXPECT_EQ(rowsOfDoc(2), 0);
}

TEST_F(ExportMapTest, TheTableNameIsABoundValue)
{
    // Pasted into the SQL text, this name would close the quoted literal and add a condition that
    // is true for every row. With 6 rows before the call and 5 after it, just the added one went.
    addImported(Doc, QStringLiteral("x' or '1'='1"), 1);
    answer = true;
    EXPECT_TRUE(ConfirmDeleteImported(QStringLiteral("x' or '1'='1"), 1, false, Doc));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(mapRows(QStringLiteral("0=0")), 5);
}

TEST_F(ExportMapTest, SyncFindsTheLocalIdOfASendersObject)
{
    const TPDClass cls = &TpdSysExportFrom::staticMetaObject;
    // The values pair up with the parameter names by position. The table name is given in capitals
    // while the row holds "orgs", so the match ignores case.
    std::unique_ptr<TPDList> rows(TPDList::CreateBySQLFile(&TpdSysExportFromList::staticMetaObject,
        session, cls, QVariantList {QStringLiteral("OF2"), QStringLiteral("ORGS"), 9002},
        QStringList {
            QStringLiteral("OrgFrom"), QStringLiteral("TableName"), QStringLiteral("IdFrom")},
        QStringLiteral("Sync")));
    ASSERT_EQ(rows->Count(), 1);
    auto *row = static_cast<TpdSysExportFromList *>(rows.get())->Items(0);
    EXPECT_EQ(row->IdTo(), 501.0);
    EXPECT_EQ(row->OrgKod(), QStringLiteral("OF2"));
    EXPECT_EQ(row->RecType(), 1);
    EXPECT_EQ(row->Num(), 3.0);

    // The same table and foreign id under another organisation code find nothing: the code is part
    // of the key.
    std::unique_ptr<TPDList> none(TPDList::CreateBySQLFile(nullptr, session, cls,
        QVariantList {QStringLiteral("OF1"), QStringLiteral("orgs"), 9002},
        QStringList {
            QStringLiteral("OrgFrom"), QStringLiteral("TableName"), QStringLiteral("IdFrom")},
        QStringLiteral("Sync")));
    EXPECT_EQ(none->Count(), 0);
}

TEST_F(ExportMapTest, ExportStateRoundTrip)
{
    auto *to = new TpdSysExportTo(session);
    to->SetOrgKod(QStringLiteral("Минск-1"));
    to->SetNum(41);
    to->SetDat(TDateTime::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30))));
    to->Save();
    const TObjectID id = to->GetID();
    session->Commit();
    // Without this the load could be answered from a cache instead of the stored row.
    session->ClearCaches();
    std::unique_ptr<TpdSysExportTo> read(new TpdSysExportTo(session));
    read->Load(id);
    EXPECT_EQ(read->OrgKod(), QStringLiteral("Минск-1"));
    EXPECT_EQ(read->Num(), 41.0);
    // The value went in as local time and is expected back as UTC with the same clock reading,
    // 10:20:30, so no zone shift is applied on the way.
    EXPECT_EQ(read->Dat().toDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30), Qt::UTC));
    EXPECT_EQ(read->Owner(), QStringLiteral("TESTER"));
}

// The tables are what the mappers declare: the structure check changes nothing.
TEST_F(ExportMapTest, TablesAgreeWithTheirMappers)
{
    for (const TPDClass cls :
        {&TpdSysExportFrom::staticMetaObject, &TpdSysExportTo::staticMetaObject,
            &TpdZelmarMessage::staticMetaObject, &TpdZelmarMessageRecipient::staticMetaObject,
            &TpdUserMessage::staticMetaObject, &TpdFormBaseNsi::staticMetaObject}) {
        auto *mapper = qobject_cast<TSQLObject3 *>(GetDMObject(session, cls, false));
        // The cast gives null for a mapper of another kind, and the assert stops the test before
        // it is used.
        ASSERT_TRUE(mapper) << cls->className();
        mapper->CheckStructure();
    }
    EXPECT_EQ(readLog(QStringLiteral("alter.log")), QString());
}
