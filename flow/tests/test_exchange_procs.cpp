// The standard flow procedures: user messages, creating by process, the XML and DBF exports and
// the check procedure.
#include "exchange_fixture.h"

#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_address.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_export.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>

#include <QDir>
#include <QFile>

#include <shapefil.h>

#include <memory>

using namespace zelmar::testing;

namespace {

// Runs the flow procedures against a test database and compares the rows, files and error texts
// they leave with exact expected values. The base fixture is set up before the procedures are
// registered and taken down after the factories. In the export and check tests the path runs from
// a template stored with putText, through an out-procedure from addOut, to Execute on a factory,
// which finds the procedure by its name. The message and creation tests call their functions
// directly. Test data is committed before the procedures run.
class FlowProcsTest : public ExchangeTest
{
protected:
    void SetUp() override
    {
        ExchangeTest::SetUp();
        RegisterFlowStdProcs();
    }
    void TearDown() override
    {
        TFlowCreateFactory::AccessInstance(2);
        TFlowExportFactory::AccessInstance(2);
        TFlowCheckFactory::AccessInstance(2);
        TFlowUpdateDocFactory::AccessInstance(2);
        ExchangeTest::TearDown();
    }
    // An out-procedure with its address folder below the test's folder.
    std::unique_ptr<TpdProcessOut> addOut(const QString &templatePath, const QString &fileName = QStringLiteral("rows"),
        const QString &orgKod = QStringLiteral("ORG1"))
    {
        // The in-process and the address are saved first, because the out-procedure stores their
        // ids. Calling GetID before Save would leave nothing dependable to refer to.
        std::unique_ptr<TpdProcessIn> p(new TpdProcessIn(session));
        p->SetKod(QStringLiteral("P") + QString::number(++made));
        p->Save();
        std::unique_ptr<TpdFlowAddress> a(new TpdFlowAddress(session));
        a->SetAdres(files.path());
        a->Save();
        std::unique_ptr<TpdProcessOut> out(new TpdProcessOut(session));
        out->SetProcessInID(p->GetID());
        out->SetFilePath(templatePath);
        out->SetFileName(fileName);
        out->SetOrgKod(orgKod);
        // The export test passes this text on through out->Info(), and its Org value 5 is what
        // ends up in the ORG element of the exported file.
        out->SetInfo(QStringLiteral("[Org]=5"));
        out->SetPDAddressID(a->GetID());
        out->Save();
        // Ends the transaction, so the three rows can also be read through another connection. The
        // caller owns the returned object.
        session->Commit();
        return out;
    }
    // Counts the in-processes of one test to give each a code of its own: the first addOut makes
    // P1, a second one P2.
    int made = 0;
};

TEST_F(FlowProcsTest, SendUserMessageReachesTheUsersOfTheGroup)
{
    // The group gets three members: a live user, a user marked as deleted and a nested group. The
    // message may reach only the first of them.
    std::unique_ptr<TpdUserGroup> group(addGroup(QStringLiteral("КАССИРЫ")));
    std::unique_ptr<TpdUserGroup> user(addUser(QStringLiteral("IVANOV")));
    std::unique_ptr<TpdUserGroup> gone(addUser(QStringLiteral("PETROV")));
    gone->SetGType(QLatin1String(TpdUserGroup::TypeDeleted));
    gone->Save();
    std::unique_ptr<TpdUserGroup> inner(addGroup(QStringLiteral("СТАРШИЕ")));
    addMembership(group.get(), user.get());
    addMembership(group.get(), gone.get());
    addMembership(group.get(), inner.get());
    // Written as plain SQL because the row needs the fixed id -1, the one the message to an
    // unknown group is expected to carry.
    exec(QStringLiteral("insert into user_groups (group_id, name, ftype) values (-1, 'EVERYONE', '1')"));
    session->Commit();

    SendUserMessage(QStringLiteral("Заголовок"), QStringLiteral("Текст"), 2, TDateTime(46000), group->GetID());
    // No group has the id 987654. The message must still be stored, addressed to -1 instead of
    // being lost.
    SendUserMessage(QStringLiteral("Никому"), QString(), 0, TDateTime(46000), TObjectID::fromInt(987654));
    second->Commit();
    // list() joins the ids with commas, so the comparison checks the count as well: two recipients
    // would give a text that toLongLong turns into 0, not into the user's id.
    EXPECT_EQ(scalar(QStringLiteral("select list(r.user_recipient_id) from zelmar_message_recipient r "
                                    "join zelmar_message m on m.zelmar_message_id = r.zelmar_message_id "
                                    "where m.info = 'Заголовок'"))
                  .toLongLong(),
        user->GetID().toInt());
    // Count and addressee are read in one text. "1:-1" means one message for id -1; a NULL
    // addressee would show as "1:0".
    EXPECT_EQ(scalar(QStringLiteral("select count(*) || ':' || coalesce(max(user_get_id), 0) from zelmar_message where info = 'Никому'")).toString(), QStringLiteral("1:-1"));
}

TEST_F(FlowProcsTest, DefaultProcCreateRefusesAClassThatIsNoFlowDocument)
{
    std::unique_ptr<TpdProcessIn> p(new TpdProcessIn(session));
    p->SetKod(QStringLiteral("FOO"));
    p->SetPDSClass(QStringLiteral("TpdFoo"));
    p->Save();
    session->Commit();
    TPDObject *doc = nullptr;
    // Document id 0 and document id 5 are refused with different texts, and each is compared
    // whole, so a change of wording in either shows here.
    for (const auto &[docId, message] : {std::pair {0, "Некорректный ПД класс - TpdFoo"},
             std::pair {5, "Некорретный ПД класс TpdFoo"}}) {
        try {
            CreateDocByProcess(doc, p.get(), false, TObjectID::fromInt(docId));
            ADD_FAILURE() << "created";
        } catch (const EFWError &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(message));
        }
        // The document pointer is passed in by reference and must still be null after the refusal,
        // so a caller is not left holding a half-made object.
        EXPECT_EQ(doc, nullptr);
    }
}

TEST_F(FlowProcsTest, ExportDocToXmlCountsTheExportAndReportsFailures)
{
    // DocID is filled from the document id and Org from the info text. The casts are needed
    // because Firebird cannot derive a type for a bare parameter in a select list.
    putText(QStringLiteral("exchange\\doc.sql"),
        QStringLiteral("Result = \"select 'EX_DOC' as TABLENAME, cast(:DocID as integer) as ID, "
                       "cast(:Org as varchar(5)) as ORG from rdb$database\";"));
    std::unique_ptr<TpdProcessOut> out(addOut(QStringLiteral("exchange\\doc.sql")));
    // Without the register row nothing is written and the user hears why.
    EXPECT_THROW(TFlowExportFactory::Instance()->Execute(QStringLiteral("ExportDocToXml"), session,
                     TObjectID::fromInt(77), out->GetID(), out->Info(), nullptr, out.get()),
        EFWError);
    // Looks for any xml file, not for one name, since without the register row there is no number
    // to build the name from.
    EXPECT_TRUE(QDir(files.path()).entryList({QStringLiteral("*.xml")}).isEmpty());
    EXPECT_EQ(scalar(QStringLiteral("select content from zelmar_message where info = 'Экспорт документов в xml'"))
                  .toString(),
        QStringLiteral("Ошибка экспорт документов. Нет настройки экспорта для организации ORG1"));

    // The register row supplies the running number. With 12 and ORG1 the file becomes
    // ExportDocToXml_12_ORG1.xml, and a successful export moves the number on to 13 for the next
    // file.
    std::unique_ptr<TpdSysExportTo> reg(new TpdSysExportTo(session));
    reg->SetOrgKod(QStringLiteral("ORG1"));
    reg->SetNum(12);
    reg->Save();
    session->Commit();
    TFlowExportFactory::Instance()->Execute(QStringLiteral("ExportDocToXml"), session, TObjectID::fromInt(77),
        out->GetID(), out->Info(), nullptr, out.get());
    QFile file(files.filePath(QStringLiteral("ExportDocToXml_12_ORG1.xml")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QLatin1String("<EX_DOC><ID>77</ID><ORG>5</ORG></EX_DOC>")));
    EXPECT_EQ(scalar(QStringLiteral("select num from sys_export_to where org_kod = 'ORG1'")).toInt(), 13);
}

TEST_F(FlowProcsTest, ExportToDbfWritesTheRowsAndNothingOnFailure)
{
    // The doubled apostrophe is SQL escaping for O'Neil. The second row has Cyrillic text, so the
    // test also covers the encoding of the strings in the DBF file.
    exec(QStringLiteral("insert into ex_org (id, kod, name) values (900001, '7', 'O''Neil')"));
    exec(QStringLiteral("insert into ex_org (id, kod, name) values (900002, '8', 'Второй')"));
    session->Commit();
    // DocID serves as a lower bound here, so 900001 selects both rows. The fixed order makes the
    // record numbers in the file predictable.
    putText(QStringLiteral("exchange\\dbf.sql"),
        QStringLiteral("Result = 'select cast(id as integer) as ID, kod, name from ex_org where id >= :DocID order by id';"));
    std::unique_ptr<TpdProcessOut> out(addOut(QStringLiteral("exchange\\dbf.sql")));
    TFlowExportFactory::Instance()->Execute(QStringLiteral("ExportToDbf"), session, TObjectID::fromInt(900001),
        out->GetID(), QString(), nullptr, out.get());
    // The name is the procedure's file name, an underscore and the document id: rows and 900001
    // give rows_900001.dbf.
    const QString path = files.filePath(QStringLiteral("rows_900001.dbf"));
    DBFHandle dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
    ASSERT_NE(dbf, nullptr);
    QStringList rows;
    // Records count from 0. The string read returns a buffer that belongs to the library and is
    // reused by later reads, so fromUtf8 copies each value at once.
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r)
        rows << QStringLiteral("%1|%2|%3")
                    .arg(DBFReadIntegerAttribute(dbf, r, 0))
                    .arg(QString::fromUtf8(DBFReadStringAttribute(dbf, r, 1)))
                    .arg(QString::fromUtf8(DBFReadStringAttribute(dbf, r, 2)));
    DBFClose(dbf);
    EXPECT_EQ(rows, (QStringList {"900001|7|O'Neil", "900002|8|Второй"}));

    // The template itself is readable; the failure comes from the database, which does not know
    // the column.
    putText(QStringLiteral("exchange\\bad.sql"), QStringLiteral("Result = 'select no_such_column from ex_org';"));
    std::unique_ptr<TpdProcessOut> bad(addOut(QStringLiteral("exchange\\bad.sql"), QStringLiteral("bad")));
    EXPECT_THROW(TFlowExportFactory::Instance()->Execute(QStringLiteral("ExportToDbf"), session,
                     TObjectID::fromInt(1), bad->GetID(), QString(), nullptr, bad.get()),
        EFWError);
    // A failed export must not leave an empty or partial file under the name a receiver would pick
    // up.
    EXPECT_FALSE(QFile::exists(files.filePath(QStringLiteral("bad_1.dbf"))));
}

TEST_F(FlowProcsTest, CheckDocJoinsTheRowsOfItsTemplate)
{
    // With document id 3 the condition 3 > 0 holds, so the first select gives A and the second
    // adds B. The check is expected to find two rows.
    putText(QStringLiteral("exchange\\check.sql"),
        QStringLiteral("Result = \"select 'A' from rdb$database where :DocID > 0 union all select 'B' from rdb$database\";"));
    // For the check the template stands in the file name, while the file path stays empty; the
    // exports above have it the other way round.
    std::unique_ptr<TpdProcessOut> out(addOut(QString(), QStringLiteral("exchange\\check.sql")));
    // Set after addOut has saved the row and not saved again. It still counts, because Execute
    // gets this very object through out.get().
    out->SetInExt(1);
    // The last argument decides how the same two rows are reported: true gives a plain false as
    // the result, false raises an error with their texts.
    EXPECT_FALSE(TFlowCheckFactory::Instance()->Execute(
        QStringLiteral("CheckDoc"), session, TObjectID::fromInt(3), QString(), nullptr, out.get(), true));
    try {
        TFlowCheckFactory::Instance()->Execute(
            QStringLiteral("CheckDoc"), session, TObjectID::fromInt(3), QString(), nullptr, out.get(), false);
        ADD_FAILURE() << "no error";
    } catch (const EFWError &e) {
        // Each row is preceded by a line break, including the first, so the text starts with one.
        EXPECT_EQ(e.message(), QStringLiteral("\r\nA\r\nB"));
    }
}

} // namespace
