// Powers of attorney and business trips on Firebird: the employee's identity document copied
// when the employee is chosen, the exact number lookup, a business trip without lines, and the
// cut name of the goods' document.
#include "finance_fixture.h"

#include <finance/model/fin_dover.h>

#include <core/model/dmobject.h>
#include <core/model/fw_registry.h>
#include <core/sql/sql_object.h>
#include <refbooks/sprstd_staff.h>

#include <memory>

using zelmar::testing::FinanceTest;

namespace {

// Employee 11 has a person with a passport, employee 12 a person without any document data.
const char *const StaffRows = R"(insert into pdr (pdr_id, name) values (21, 'Отдел продаж');
insert into people (id, name, doctype, passport, docissue, docdat) values (1, 'Иванов И.И.', 'Паспорт', 'MP1234567', 'РОВД', '2020-03-05');
insert into people (id, name) values (2, 'Петров П.П.');
insert into post (post_id, name) values (31, 'Экономист');
insert into post (post_id, name) values (77, 'Инженер');
insert into employes (id, people_id, pdr_id, post_id) values (11, 1, 21, 31);
insert into employes (id, people_id) values (12, 2);
)";

class StaffDocsTest : public FinanceTest
{
protected:
    void SetUp() override
    {
        FinanceTest::SetUp();
        exec(QString::fromUtf8(StaffRows));
    }

    template<class Doc>
    std::unique_ptr<Doc> loaded(TObjectID docId)
    {
        GetDMObject(session, &Doc::staticMetaObject, false)->ClearCache();
        return std::unique_ptr<Doc>(static_cast<Doc *>(TPDObject::CreateById(&Doc::staticMetaObject, session, docId)));
    }

    QList<qint64> byNumber(const QMetaObject *cls, const QString &text)
    {
        auto *dm = qobject_cast<IDMFlowDocDatNum *>(mapperOf(cls));
        dm->OpenByNum(text);
        return fetchIds(mapperOf(cls), cls);
    }
};

} // namespace

TEST_F(StaffDocsTest, ChoosingAnEmployeeCopiesThePersonsDocumentIntoAPowerOfAttorney)
{
    TpdFinDoverDoc doc(session);
    doc.SetMolId(id(11));
    EXPECT_EQ(doc.PasportNum(), QStringLiteral("MP1234567"));
    EXPECT_EQ(doc.PasportSerie(), QStringLiteral("Паспорт"));
    EXPECT_EQ(doc.PasportDatVyd().toDate(), QDate(2020, 3, 5));
    EXPECT_EQ(doc.PasportVydan(), QStringLiteral("РОВД"));

    // Values typed by hand stay while the employee stays.
    doc.SetPasportNum(QStringLiteral("KH7654321"));
    doc.SetPasportVydan(QStringLiteral("Консульство"));
    doc.SetMolId(id(11));
    EXPECT_EQ(doc.PasportNum(), QStringLiteral("KH7654321"));
    EXPECT_EQ(doc.PasportVydan(), QStringLiteral("Консульство"));
    doc.Save();
    session->Commit();

    // Another employee overwrites all four, with empty values too.
    doc.SetMolId(id(12));
    EXPECT_EQ(doc.PasportNum(), QString());
    EXPECT_EQ(doc.PasportSerie(), QString());
    EXPECT_TRUE(doc.PasportDatVyd().isNull());
    EXPECT_EQ(doc.PasportVydan(), QString());

    // Loading touches none of them: the stored hand-made values come back.
    std::unique_ptr<TpdFinDoverDoc> back(loaded<TpdFinDoverDoc>(doc.GetID()));
    EXPECT_EQ(back->MolId().toInt(), 11);
    EXPECT_EQ(back->PasportNum(), QStringLiteral("KH7654321"));
    EXPECT_EQ(back->PasportVydan(), QStringLiteral("Консульство"));
    EXPECT_EQ(back->PasportSerie(), QStringLiteral("Паспорт"));
}

TEST_F(StaffDocsTest, ChoosingAnEmployeeWritesTheDocumentTextAndSubDivisionOfABusinessTrip)
{
    TpdFinKomandirovkaDoc trip(session);
    trip.SetPostId(id(77));
    trip.SetMolId(id(11));
    EXPECT_EQ(trip.InfoDoc(), QStringLiteral("Паспорт №MP1234567, выдан РОВД 05.03.2020"));
    EXPECT_EQ(trip.PdrId().toInt(), 21);
    // The post is the dialog's: the employee's post 31 is not taken.
    EXPECT_EQ(trip.PostId().toInt(), 77);
    trip.Save();
    session->Commit();

    // A stored trip whose texts differ from the employee's loads as it was stored.
    exec(QStringLiteral("insert into pdr (pdr_id, name) values (99, 'Склад');\n"
                        "update fin_komandirovka_doc set info_doc = 'вручную', pdr_id = 99"));
    std::unique_ptr<TpdFinKomandirovkaDoc> back(loaded<TpdFinKomandirovkaDoc>(trip.GetID()));
    EXPECT_EQ(back->MolId().toInt(), 11);
    EXPECT_EQ(back->InfoDoc(), QStringLiteral("вручную"));
    EXPECT_EQ(back->PdrId().toInt(), 99);
}

TEST_F(StaffDocsTest, TheNumberIsLookedUpExactlyAsTyped)
{
    exec(QStringLiteral("insert into fin_dover_doc (fin_dover_doc_id, num) values (101, 12);\n"
                        "insert into fin_dover_doc (fin_dover_doc_id, num) values (102, 7);\n"
                        "insert into fin_komandirovka_doc (fin_komandirovka_doc_id, num) values (201, 12);\n"));
    const struct
    {
        const QMetaObject *cls;
        const char *text;
        QList<qint64> found;
    } cases[] = {
        {&TpdFinDoverDoc::staticMetaObject, "12", {101}},
        {&TpdFinDoverDoc::staticMetaObject, "7", {102}},
        {&TpdFinKomandirovkaDoc::staticMetaObject, "12", {201}},
        // The number column holds numbers: a text with letters finds nothing, in either case,
        // and raises nothing; nor does a number written with a comma.
        {&TpdFinDoverDoc::staticMetaObject, "ab-1", {}},
        {&TpdFinDoverDoc::staticMetaObject, "AB-1", {}},
        {&TpdFinKomandirovkaDoc::staticMetaObject, "ab-1", {}},
        {&TpdFinDoverDoc::staticMetaObject, "12,0", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(byNumber(c.cls, QString::fromUtf8(c.text)), c.found) << c.cls->className() << " " << c.text;

    // The text reaches the statement as a bound number, never upper-cased into its text.
    const auto statements = statementsDuring([&] { byNumber(&TpdFinDoverDoc::staticMetaObject, QStringLiteral("12")); });
    ASSERT_FALSE(statements.isEmpty());
    EXPECT_FALSE(statements.first().text.contains(QStringLiteral("upper"), Qt::CaseInsensitive));
    EXPECT_TRUE(statements.first().text.endsWith(QStringLiteral("where num = :NUM_VALUE")));
}

TEST_F(StaffDocsTest, DeletingABusinessTripLeavesLineRowsWhileAPowerOfAttorneyTakesItsLines)
{
    TpdFinKomandirovkaDoc trip(session);
    trip.SetNum(5);
    trip.Save();
    TpdFinDoverDoc doc(session);
    doc.SetNum(6);
    auto *line = static_cast<TpdFinDoverLine *>(doc.GetLines()->AddNew());
    line->SetNameTmc(QStringLiteral("Бумага"));
    line->SetKol(2.5);
    doc.Save();
    session->Commit();
    EXPECT_FALSE(trip.OwnsLines());
    // A line row that carries the trip's id as its document (of a power of attorney of that id).
    exec(QStringLiteral("insert into fin_dover_doc (fin_dover_doc_id, num) values (%1, 7);\n"
                        "insert into fin_dover_line (fin_dover_line_id, fin_dover_doc_id) values (9001, %1)")
             .arg(trip.GetID().toInt()));

    const int docId = doc.GetID().toInt();
    trip.Delete();
    doc.Delete();
    session->Commit();
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_komandirovka_doc")).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("select count(*) from fin_dover_doc where fin_dover_doc_id = %1")
                        .arg(docId))
                  .toInt(),
              0);
    EXPECT_EQ(value(QStringLiteral("select fin_dover_line_id from fin_dover_line")).toInt(), 9001);
}

TEST_F(StaffDocsTest, TheGoodsDocumentNameIsCutToItsColumn)
{
    TpdFinDoverDoc doc(session);
    doc.SetNameDoc(QString(501, QChar(u'Т')));
    doc.Save();
    session->Commit();
    EXPECT_EQ(value(QStringLiteral("select char_length(name_doc) from fin_dover_doc")).toInt(), 500);
    EXPECT_EQ(loaded<TpdFinDoverDoc>(doc.GetID())->NameDoc(), QString(500, QChar(u'Т')));
}

TEST_F(StaffDocsTest, TheClassesCarryTheirCaptionsAndRevisionsAndTheTripTableItsListedColumns)
{
    const struct
    {
        const QMetaObject *cls;
        const char *caption;
    } classes[] = {{&TpdFinDoverDoc::staticMetaObject, "Доверенность"},
                   {&TpdFinDoverLine::staticMetaObject, "Линия доверенности"},
                   {&TpdFinKomandirovkaDoc::staticMetaObject, "Командировка"}};
    for (const auto &c : classes) {
        EXPECT_EQ(PDClassCaption(QLatin1String(c.cls->className())), QString::fromUtf8(c.caption));
        const QString revision = TPDObject::GetRevision(c.cls);
        EXPECT_TRUE(revision.endsWith(QStringLiteral(".$Revision:1.0$"))) << revision.toStdString();
        EXPECT_GT(revision.size(), QStringLiteral(".$Revision:1.0$").size()) << c.cls->className();
    }

    QStringList columns;
    const TSQLParams &params = mapper<TSQLObject3>(&TpdFinKomandirovkaDoc::staticMetaObject)->Params();
    for (int i = 0; i < params.Count(); ++i)
        columns << params.Item(i)->Name.toLower();
    columns.sort();
    QStringList listed {"changetime", "owner", "flow_process_in_id", "status", "condition_id", "num", "dat",
                        "pdr_id", "post_id", "mol_id", "org_id", "city_id", "dat_beg", "dat_end", "info_kom",
                        "prikaz_num", "prikaz_dat", "info_doc", "country_id"};
    listed.sort();
    EXPECT_EQ(columns, listed);
    // The status is declared again without a reference.
    for (int i = 0; i < params.Count(); ++i) {
        if (params.Item(i)->Name == QLatin1String("status"))
            EXPECT_TRUE(params.Item(i)->RefTable.isEmpty());
    }
}
