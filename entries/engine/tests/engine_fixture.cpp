// The entry engine's test database.
#include "engine_fixture.h"

#include <entries/engine/entries_engine.h>
#include <entries/engine/export_process.h>
#include <entries/engine/fin_type_calc_new.h>

#include <core/base/fw_decimal.h>
#include <core/model/dmsession.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_factory.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_routines.h>
#include <refbooks/sprstd_constants.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <memory>

namespace zelmar::testing {

namespace {

// Gives the entry engine tests their tables, their reference rows and short helpers to fill and
// read them. SetUpTestSuite passes the table script to the base fixture; SetUp then registers the
// classes, inserts the rows and writes the field file before each test. A test saves documents,
// lines, operations and templates, calls post(), and reads the outcome through entries(), stored()
// or query(), which share one reader and return plain strings to compare. The operations vector
// owns what addOperation() creates, so the pointers handed out stay valid until TearDown clears
// it.
const char *const EngineDdl = R"(
CREATE TABLE test_engine_doc (id NUMERIC(18,0) NOT NULL PRIMARY KEY, changetime TIMESTAMP,
  owner VARCHAR(32), status NUMERIC(18,0), flow_process_in_id NUMERIC(18,0), condition_id NUMERIC(18,0),
  dat TIMESTAMP, num DOUBLE PRECISION, currency_id NUMERIC(18,0), course DOUBLE PRECISION,
  org_id NUMERIC(18,0), psum DOUBLE PRECISION);
CREATE TABLE test_engine_line (id NUMERIC(18,0) NOT NULL PRIMARY KEY, changetime TIMESTAMP,
  owner VARCHAR(32), doc_id NUMERIC(18,0), line_condition_id NUMERIC(18,0),
  service_id NUMERIC(18,0), psum DOUBLE PRECISION, rem VARCHAR(250));
)";

// Dictionary rows come before their items. An item stands for an object through table_name and
// id_in together: service 501 of SERVICE is item 121. An account names the dictionary of its first
// analytic in an1_id, so 303 takes items of 120 and 304 items of 100. Dictionary 100 is not
// inserted here and has to be in the base rows. Statements are separated by ";" with none after
// the last.
const char *const EngineRows = R"(
insert into flow_process_in (id, kod, name, pd_class) values (7201, 'ENG', 'Продажа услуг', 'TpdEngineTestDoc');
insert into wire_nsi (wire_nsi_id, parent_id, kod, name) values (120, null, 'SV', 'Услуги');
insert into wire_nsi (wire_nsi_id, parent_id, kod, name, id_in, table_name) values (121, 120, 'A', 'Услуга A', 501, 'SERVICE');
insert into wire_nsi (wire_nsi_id, parent_id, kod, name, id_in, table_name) values (122, 120, 'B', 'Услуга B', 502, 'SERVICE');
insert into wire_nsi (wire_nsi_id, parent_id, kod, name, id_in, table_name) values (103, 100, '3', 'ООО Гамма', 601, 'ORG');
insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap) values (301, 'Покупатели', '62.1', 0, 0);
insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap) values (302, 'Выручка', '90.1', 2, 0);
insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, an1_id) values (303, 'Покупатели по услугам', '62.2', 0, 0, 120);
insert into fin_balance_article (balance_article_id, name, kod, type_bal, type_zap, an1_id) values (304, 'Покупатели по договорам', '62.3', 0, 0, 100)
)";

} // namespace

void EngineTest::SetUpTestSuite()
{
    // Assigned before the base set-up, so the list already holds both tables when that runs.
    // Assigning instead of appending keeps it at one script however many suites pass through here.
    extraDdl() = QStringList {QString::fromUtf8(EngineDdl)};
    EntriesTest::SetUpTestSuite();
}

void EngineTest::SetUp()
{
    // The base goes first because the rows, the session settings and the folder below all use what
    // it provides.
    EntriesTest::SetUp();
    RegisterEntriesEngineClasses();
    // Pairs the document class with the mapper that knows its table. SetUp runs for each test, so
    // this registration is repeated within one process.
    RegisterClassOnce(&TpdEngineTestDoc::staticMetaObject, QStringLiteral("Тестовый документ проводок"),
                      &TdmEngineTestDoc::staticMetaObject);
    RegisterClassOnce(&TpdEngineTestLine::staticMetaObject, QStringLiteral("Строка тестового документа проводок"),
                      &TdmEngineTestLine::staticMetaObject);
    exec(QString::fromUtf8(EngineRows));
    SetUseReverseCourse(session, false);
    // Same path as writeReportFile() uses, so the field file written next lies where this
    // session's reports folder points.
    SetReportsFolder(session, reportsFolder());
    writeFieldFile(defaultFieldFile());
    // Collects the texts for the test to compare. The handler holds this fixture's address, so
    // TearDown has to remove it before the fixture goes away.
    SetShowInfoHandler([this](const QString &text) { messages << text; });
}

void EngineTest::TearDown()
{
    // The operations were created on the session, so they are released before the base tears it
    // down.
    operations.clear();
    SetShowInfoHandler(nullptr);
    // This and the resets below undo settings a test may have changed outside the fixture object;
    // left as they were, they would carry over into the next test.
    BrxAdminMode() = false;
    fwSetDecimalSeparator(QChar());
    QLocale::setDefault(QLocale::c());
    session->OnProgress = nullptr;
    SetSecondSession(nullptr);
    EntriesTest::TearDown();
}

QString EngineTest::reportsFolder() const
{
    return programFolder() + QStringLiteral("/Reports/");
}

void EngineTest::writeReportFile(const QString &relativePath, const QByteArray &bytes)
{
    const QString path = reportsFolder() + relativePath;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // ASSERT_TRUE leaves this helper only: the calling test is marked as failed but carries on. It
    // also requires the helper to return void. Truncate makes a second write replace the first
    // file whole.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void EngineTest::writeFieldFile(const QByteArray &xml)
{
    // The file name is "Wire" followed by the document class name, in the Wire subfolder; a field
    // file for another class has to follow the same pattern.
    writeReportFile(QStringLiteral("Wire/WireTpdEngineTestDoc.xml"), xml);
}

QByteArray EngineTest::defaultFieldFile()
{
    // For object fields TableName must equal the table_name of the dictionary items, ORG or
    // SERVICE here, since the pair of table and id leads to the item. Plain values leave it empty.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<root><wire PDSClass="TpdEngineTestDoc"><doc>
<field NamePD="Dat" IsObject="false" TableName="" PropType="TDateTime"/>
<field NamePD="Num" IsObject="false" TableName="" PropType="Double"/>
<field NamePD="CurrencyId" IsObject="false" TableName="" PropType="TObjectID"/>
<field NamePD="OrgId" IsObject="true" TableName="ORG" PropType="TObjectID"/>
<field NamePD="Psum" IsObject="false" TableName="" PropType="Double"/>
</doc><lines>
<field NamePD="ServiceId" IsObject="true" TableName="SERVICE" PropType="TObjectID"/>
<field NamePD="Psum" IsObject="false" TableName="" PropType="Double"/>
<field NamePD="Rem" IsObject="false" TableName="" PropType="String"/>
</lines></wire></root>
)";
}

// Saves the document with status 2, the state before posting; the tests expect 6 afterwards. The
// object is dropped on return and only its id goes out, so tests work on the stored row.
TObjectID EngineTest::addDoc(double psum, qint64 currency, double num, qint64 org)
{
    std::unique_ptr<TpdEngineTestDoc> doc(new TpdEngineTestDoc(session));
    doc->SetFlowProcessInID(id(Process));
    doc->SetStatus(2);
    doc->SetDat(day(10, 3, 2024));
    doc->SetNum(num);
    doc->SetCurrencyId(id(currency));
    doc->SetPsum(psum);
    // Zero means no organisation: the property keeps its default instead of being given an id of
    // 0.
    if (org)
        doc->SetOrgId(id(org));
    doc->Save();
    return doc->GetID();
}

// The service is the object id, 501 or 502, not the item ids 121 and 122 held by ServiceA and
// ServiceB.
void EngineTest::addLine(TObjectID doc, qint64 service, double psum, const QString &rem)
{
    std::unique_ptr<TpdEngineTestLine> line(new TpdEngineTestLine(session));
    line->SetDocId(doc);
    if (service)
        line->SetServiceId(id(service));
    line->SetPsum(psum);
    line->SetRem(rem);
    line->Save();
}

TpdFinTypeCalcNew *EngineTest::addOperation(double kod)
{
    operations.emplace_back(new TpdFinTypeCalcNew(session));
    TpdFinTypeCalcNew *op = operations.back().get();
    op->SetKod(kod);
    op->SetName(QStringLiteral("Реализация"));
    op->SetFinProcessInId(id(Process));
    op->Save();
    return op;
}

TpdBalanceSettingNew *EngineTest::addTemplate(TpdFinTypeCalcNew *op, const QString &dt, const QString &kt,
                                              const QString &psummCurr, bool perLine)
{
    // The list returns a base type, hence the cast. The operation must have been saved before,
    // because its id is written into the template next. The template is saved here as well, so a
    // caller that changes it afterwards has to save it again.
    auto *t = static_cast<TpdBalanceSettingNew *>(op->BalanceSettingNewList()->AddNew());
    t->SetTypeCalcNewID(op->GetID());
    t->SetDat(QStringLiteral("[Dat]"));
    t->Setdt(dt);
    t->Setkt(kt);
    t->SetCurrency(QStringLiteral("[CurrencyId]"));
    t->SetPsummCurr(psummCurr);
    if (perLine)
        t->SetLinesDoc(QStringLiteral("T"));
    t->Save();
    return t;
}

void EngineTest::post(TObjectID doc, TObjectID operationId, TDMSession *on)
{
    TExportProcess engine;
    TDMSession *owner = on ? on : session;
    // First copies the document's field values to wire_doc_detail, then builds entries from those
    // stored values; the second call depends on the first.
    engine.StoreFieldValues(owner, QStringLiteral("TpdEngineTestDoc"), id(Process), doc);
    engine.ExportByStoredValues(owner, QStringLiteral("TpdEngineTestDoc"), operationId, doc);
}

namespace {

QString cell(const QVariant &v)
{
    if (v.isNull())
        return QString();
    // Numeric columns come as decimal texts.
    bool ok = false;
    // Makes "30.00" and 30 both read "30", and 15 digits hide binary noise such as
    // 0.30000000000000004. Any text that parses as a number is reformatted too, so "007" comes out
    // as "7". Null gives an empty cell.
    const double d = v.toDouble(&ok);
    return ok ? QString::number(d, 'g', 15) : v.toString();
}

QStringList rows(TDMSession *on, const QString &sql, const QString &separator)
{
    // The session must be a TSQLSession, as the result of the cast is used directly.
    std::unique_ptr<TSDQuery> q(qobject_cast<TSQLSession *>(on)->NewQuery());
    q->SetSQL(sql);
    q->Open();
    QStringList out;
    for (; !q->Eof(); q->Next()) {
        QStringList cells;
        for (int i = 0; i < q->FieldCount(); ++i)
            cells << cell(q->FieldValue(i));
        out << cells.join(separator);
    }
    q->Close();
    return out;
}

} // namespace

QStringList EngineTest::entries(TObjectID doc, TDMSession *on)
{
    // Entries of equal sum fall back to wire_id, which keeps the order fixed for comparison.
    return rows(on ? on : session,
                QStringLiteral("select psum_cur, psum_nde, kurs, overview, ad1, doc_line_in_id from wire where doc_in_id = %1"
                               " order by psum_cur, wire_id")
                    .arg(doc.toInt()),
                QStringLiteral("|"));
}

QStringList EngineTest::stored(TObjectID doc, TDMSession *on)
{
    QStringList out;
    // Cells are joined by a tab here, so a value containing "|" survives the split below.
    for (const QString &row : rows(on ? on : session,
                                   QStringLiteral("select name_pd, fvalue, doc_line_in_id from wire_doc_detail where "
                                                  "doc_in_id = %1 order by wire_doc_detail_id")
                                       .arg(doc.toInt()),
                                   QStringLiteral("\t"))) {
        const QStringList c = row.split(u'\t');
        out << c.value(0) + u'=' + c.value(1) + (c.value(2).isEmpty() ? QString() : QStringLiteral("@") + c.value(2));
    }
    return out;
}

QStringList EngineTest::query(const QString &sql, TDMSession *on)
{
    return rows(on ? on : session, sql, QStringLiteral("|"));
}

// Reads the table row, not an object in memory, so it shows what posting has written.
int EngineTest::status(TObjectID doc)
{
    return value(QStringLiteral("select status from test_engine_doc where id = %1").arg(doc.toInt())).toInt();
}

} // namespace zelmar::testing
