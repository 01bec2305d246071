// The shared steps of the XML ticket readers and the ticket XML export on Firebird.
#include <sales/importers/tests/importers_fixture.h>

#include <sales/importers/xml/ticket_xml_export.h>
#include <sales/importers/xml/ticket_xml_steps.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <flow/flow_factory.h>
#include <flow/flow_pd_process_out.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_xml.h>
#include <core/model/fw_pick_object.h>

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

using namespace zelmar::testing;

namespace ticket_xml_steps_test {

class TicketXmlSteps : public ImportersTest
{
protected:
    void SetUp() override
    {
        ImportersTest::SetUp();
        TicketLoadLog().clear();
    }
    static QString text(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(TicketXmlSteps, datesAndTimesAsText)
{
    EXPECT_EQ(FormatTicketDate(day(5, 3, 2024)), QStringLiteral("05MAR"));
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(FormatTicketDate(day(5, 3, 2024)), QStringLiteral("05MAR"));
    QLocale::setDefault(saved);
    EXPECT_EQ(FormatTicketDate(TDateTime()), QStringLiteral("     "));
    EXPECT_EQ(FormatTicketTime(TDateTime()), QStringLiteral("    "));
    EXPECT_EQ(FormatTicketTime(TDateTime::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 30)))), QStringLiteral("1430"));
}

TEST_F(TicketXmlSteps, dayAndMonthInTheReferenceYear)
{
    const struct
    {
        const char *text;
        QDate expected;
        bool message;
    } cases[] = {
        {"05JAN", QDate(2024, 1, 5), false}, // no rollover into 2025
        {"29FEB", QDate(2024, 2, 29), false},
        {"05jan", QDate(), true},
        {"32JAN", QDate(), true},
        {"", QDate(), false},
    };
    for (const auto &c : cases) {
        shown.clear();
        const TDateTime got = ParseDayMonth(QString::fromLatin1(c.text), day(20, 12, 2024));
        EXPECT_EQ(got.isNull() ? QDate() : got.toDate(), c.expected) << c.text;
        EXPECT_EQ(shown, c.message ? QStringList {QStringLiteral("Неверный формат для поля дата ddmmm.")} : QStringList())
            << c.text;
    }
}

TEST_F(TicketXmlSteps, airportsClassesAndCarriersAreAdded)
{
    const TObjectID xyz = FindOrAddAirport(session, QStringLiteral("XYZ"), QStringLiteral("NOWHERE"));
    EXPECT_FALSE(xyz.isNull());
    EXPECT_EQ(FindOrAddAirport(session, QStringLiteral("XYZ"), QStringLiteral("NOWHERE")), xyz);
    EXPECT_EQ(value(QStringLiteral("select count(*) from airport where code_sim = 'XYZ' and name = 'NOWHERE'")).toInt(), 1);
    EXPECT_EQ(FindOrAddAirport(session, QStringLiteral("MSQ"), QString()), id(Msq));
    EXPECT_TRUE(FindOrAddAirport(session, QString(), QStringLiteral("MINSK")).isNull());

    EXPECT_EQ(FindOrAddClass(session, QStringLiteral("Y"), nullptr), QStringLiteral("Y"));
    EXPECT_TRUE(TicketLoadLog().isEmpty());
    EXPECT_EQ(FindOrAddClass(session, QStringLiteral("Z"), nullptr), QStringLiteral("Z"));
    EXPECT_EQ(TicketLoadLog(), QStringLiteral("Добавлен класс Z"));

    TicketLoadLog().clear();
    exec(QStringLiteral("INSERT INTO flow_condition (flow_condition_id, name, tree_num, type_object, type_condition) "
                        "VALUES (96, 'Импортирован', 0, 2, 4)"));
    ScsWriteText(session, {"SCS_ORG_AVIA_GROUP", ScsScope::Global}, QStringLiteral("9963"));
    EXPECT_EQ(FindOrAddCarrier(session, QStringLiteral("7R"), nullptr), QStringLiteral("7R"));
    EXPECT_EQ(TicketLoadLog(), QStringLiteral("Добавлен перевозчик 7R"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from org where kod = '7R' and condition_id = 96")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("select count(*) from org_tree_ref")).toInt(), 2);
    // known now: nothing more, no message
    TicketLoadLog().clear();
    EXPECT_EQ(FindOrAddCarrier(session, QStringLiteral("7R"), nullptr), QStringLiteral("7R"));
    EXPECT_TRUE(TicketLoadLog().isEmpty());
    EXPECT_EQ(value(QStringLiteral("select count(*) from org")).toInt(), 2);
    EXPECT_TRUE(FindOrAddCarrier(session, QString(), nullptr).isEmpty());
}

TEST_F(TicketXmlSteps, loadLogGoesIntoTheChangeLog)
{
    exec(QStringLiteral("UPDATE flow_process_in SET is_loged = 1 WHERE id = 9872"));
    auto sale = newSale(Type555, &TpdSaleSP::staticMetaObject);
    sale->SetSabreNum(QStringLiteral("2105551234"));
    sale->SetFlowProcessInID(id(ProcAmadeus));
    sale->SetModified(true);
    sale->Save();
    TTicketFinish finish;
    finish.Steps = {TFinishStep::ChangeLog};
    FinishImportedSale(session, sale.get(), finish);
    EXPECT_EQ(sale->TicketStatus()->ValueIndex(), TicketLoaded);
    EXPECT_EQ(value(QStringLiteral("select count(*) from flow_doc_log")).toInt(), 0);

    AddLoadMessage(session, QStringLiteral("первое"), 0);
    AddLoadMessage(session, QStringLiteral("второе"), 1);
    EXPECT_EQ(TicketLoadLog(), QStringLiteral("первое\r\nвторое"));
    FinishImportedSale(session, sale.get(), finish);
    EXPECT_EQ(sale->TicketStatus()->ValueIndex(), TicketLoadedLogged);
    EXPECT_EQ(value(QStringLiteral("select change_type || '|' || condition from flow_doc_log where doc_id = ")
                    + QString::number(sale->GetID().toInt()))
                  .toString(),
              QStringLiteral("4|Импорт билета"));
}

TEST_F(TicketXmlSteps, processAndDuplicateSteps)
{
    auto sale = newSale(Type555, &TpdSaleSP::staticMetaObject);
    sale->SetSabreNum(QStringLiteral("2105551234"));
    TTicketFinish finish;
    finish.Steps = {TFinishStep::Operation, TFinishStep::Process, TFinishStep::Duplicate};
    finish.Gds = TTicketGds::Sirena;
    finish.ProcessDetail = QStringLiteral("Тип: пассажирский.");
    try {
        FinishImportedSale(session, sale.get(), finish);
        ADD_FAILURE() << "no process raises";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Бизнес процесс не найден АК 555\r\nТип: пассажирский."));
    }
    finish.ProcessReport = TFinishReport::LoadMessage;
    EXPECT_FALSE(FinishImportedSale(session, sale.get(), finish));
    EXPECT_EQ(TicketLoadLog(), QStringLiteral("Бизнес процесс не найден АК 555\r\nТип: пассажирский."));

    finish.Gds = TTicketGds::Amadeus;
    TicketLoadLog().clear();
    EXPECT_TRUE(FinishImportedSale(session, sale.get(), finish));
    EXPECT_EQ(sale->FlowProcessInID(), id(ProcAmadeus));
    sale->SetModified(true);
    sale->Save();
    auto second = newSale(Type555, &TpdSaleSP::staticMetaObject);
    second->SetSabreNum(QStringLiteral("2105551234"));
    finish.LogDuplicate = true;
    try {
        FinishImportedSale(session, second.get(), finish);
        ADD_FAILURE() << "a stored ticket raises";
    } catch (const EFWError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Билет 555 2105551234 Продажа уже загружен!"));
    }
    EXPECT_EQ(TicketLoadLog(), QStringLiteral("Билет 555 2105551234 Продажа уже загружен!"));
}

TEST_F(TicketXmlSteps, conjunctionTicketTakesTheCouponsBeyondTheBlank)
{
    exec(QStringLiteral("INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, "
                        "is_for_gabriel) VALUES (90, 9874, 9864, 1, 1)"));
    auto sale = newSale(Type555, &TpdSaleSP::staticMetaObject);
    sale->SetSabreNum(QStringLiteral("2105551234"));
    sale->SetConjTicket(QStringLiteral("2105551235"));
    sale->SetIsConj(1);
    sale->SetFioPass(QStringLiteral("IVANOV/IVAN MR"));
    sale->SetModified(true);
    sale->Save();
    const char *const carriers[] = {"SU", "SU", "", "SU", "", "B2"};
    for (int i = 0; i < 6; ++i) {
        TpdSaleDetail *c = coupon(sale.get(), i + 1, i == 2 || i == 4 ? 2 : CouponFlight, QString::fromLatin1(carriers[i]),
                                  QStringLiteral("FB%1").arg(i + 1));
        c->SetScsSaleID(sale->GetID());
        c->SetModified(true);
        c->Save();
    }
    SplitConjunctionTicket(session, sale.get());
    const QString conj = value(QStringLiteral("select scs_sale_id from scs_sale where main_id = ")
                               + QString::number(sale->GetID().toInt()))
                             .toString();
    ASSERT_FALSE(conj.isEmpty());
    EXPECT_EQ(value(QStringLiteral("select sabre_num || '|' || fio_pass from scs_sale where scs_sale_id = ") + conj).toString(),
              QStringLiteral("2105551235|IVANOV/IVAN MR"));
    EXPECT_EQ(value(QStringLiteral("select list(t, ',') from (select cast(num_coup as integer) || ':' || type_coup || ':' || "
                                   "coalesce(farebasis_code, '') t from scs_sale_detail where scs_sale_id = ")
                    + conj + QStringLiteral(" order by num_coup)"))
                  .toString(),
              QStringLiteral("1:2:FB5,2:1:FB6,3:0:,4:0:"));
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_detail where scs_sale_id = ")
                    + QString::number(sale->GetID().toInt()))
                  .toInt(),
              4);
}

// --- the export ----------------------------------------------------------------------------------

class TicketXmlExport : public TicketXmlSteps
{
protected:
    QTemporaryDir dir;
    // The export of one sale read back.
    XmlDocumentPtr written(TpdSale *sale)
    {
        const QString path = dir.filePath(QStringLiteral("out.xml"));
        WriteTicketsXml(QList<TpdSale *> {sale}, path);
        return XmlLoadFromFile(path);
    }
    static QString at(xmlDocPtr doc, const QString &path)
    {
        const QList<xmlNodePtr> nodes = XmlSelectNodes(doc, path);
        if (nodes.isEmpty())
            return QStringLiteral("<none>");
        xmlChar *content = xmlNodeGetContent(nodes.first());
        const QString out = QString::fromUtf8(reinterpret_cast<const char *>(content));
        xmlFree(content);
        return out;
    }
};

TEST_F(TicketXmlExport, elementsOfOneSale)
{
    auto bare = newSale(Type555, &TpdSaleSP::staticMetaObject);
    bare->SetSabreNum(QStringLiteral("2105551234"));
    bare->SetROE(QStringLiteral("USD1.00000"));
    bare->SetProreitInfo(QStringLiteral("MSQ SU MOW100.00NUC100.00END"));
    bare->SetPsumFareDecl(100);
    bare->SetPsumTotal(12.5);
    bare->SetDat(TDateTime::fromDateTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0))));
    bare->SetModified(true);
    bare->Save();
    auto taxed = newSale(Type555, &TpdSaleSP::staticMetaObject);
    taxed->SetSabreNum(QStringLiteral("2105551235"));
    taxed->SetProreitInfo(QStringLiteral("MSQ SU MOW100.00END XT 3.00YQ2.00YR5"));
    taxed->SetModified(true);
    taxed->Save();
    TpdTax *t = box(taxed.get(), 9801, 7);
    t->SetScsSaleID(taxed->GetID());
    t->SetModified(true);
    t->Save();
    for (int i = 0; i < 4; ++i) {
        TpdSaleDetail *c = coupon(taxed.get(), i + 1, i < 3 ? CouponFlight : CouponVoid, QStringLiteral("SU"));
        c->SetAirportID(id(i % 2 ? Svo : Msq));
        c->SetScsSaleID(taxed->GetID());
        c->SetModified(true);
        c->Save();
    }

    // "." in the file whatever the user's separator, which is given back afterwards
    fwSetDecimalSeparator(u',');
    const XmlDocumentPtr a = written(bare.get());
    EXPECT_EQ(fwDecimalSeparator(), u',');
    fwSetDecimalSeparator(QChar());
    const XmlDocumentPtr b = written(taxed.get());
    const struct
    {
        xmlDocPtr doc;
        const char *path;
        QString expected;
    } cases[] = {
        {a.get(), "/export/root/document/main/firstsegmentdate", QString()},
        {a.get(), "/export/root/document/coupones", QString()},
        {a.get(), "/export/root/document/main/roe/@currency", QStringLiteral("USD")},
        {a.get(), "/export/root/document/main/roe", QStringLiteral("1.00000")},
        {a.get(), "/export/root/document/taxes/@xtpdxttaxstring", QString()},
        {a.get(), "/export/root/document/main/fare", QStringLiteral("100")},
        {a.get(), "/export/root/document/main/total", QStringLiteral("12.5")},
        {a.get(), "/export/root/document/main/@exchangedate", QStringLiteral("05.03.2024")},
        {a.get(), "/export/root/document/main/@type", QStringLiteral("tkt")},
        {a.get(), "/export/root/document/main/ticketnumber", QStringLiteral("555-2105551234")},
        {a.get(), "/export/root/document/main/typeoperation", QStringLiteral("S")},
        {a.get(), "/export/root/document/validator/@validationdate", QStringLiteral("45356.5")},
        {b.get(), "/export/root/document/main/tax1", QStringLiteral("YQ")},
        {b.get(), "/export/root/document/main/tax1/@amount", QStringLiteral("7")},
        {b.get(), "/export/root/document/main/tax1/@currency", QStringLiteral("USD")},
        {b.get(), "/export/root/document/main/tax2", QString()},
        {b.get(), "/export/root/document/main/tax3/@amount", QStringLiteral("<none>")},
        {b.get(), "/export/root/document/taxes/@xtpdxttaxstring", QStringLiteral("XT 3.00YQ2.00YR")},
        {b.get(), "/export/root/document/coupones/coupone[1]/@portcode", QStringLiteral("MSQ")},
        {b.get(), "/export/root/document/coupones/coupone[2]/@carrier", QStringLiteral("SU")},
        {b.get(), "/export/root/document/coupones/coupone[4]", QStringLiteral("4")},
        {b.get(), "/export/root/document/coupones/coupone[4]/@portcode", QStringLiteral("SVO")},
        {b.get(), "/export/root/document/coupones/coupone[4]/@carrier", QStringLiteral("<none>")},
        {b.get(), "/export/root/document/main/firstsegmentdate", QStringLiteral("     ")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(at(c.doc, QString::fromLatin1(c.path)), c.expected) << c.path;
    EXPECT_EQ(XmlSelectNodes(b.get(), QStringLiteral("/export/root/document/coupones/coupone")).size(), 4);
    EXPECT_EQ(XmlSelectNodes(a.get(), QStringLiteral("/export/root/document/coupones/coupone")).size(), 0);

    // the declaration, then the comment, then the document element
    const QString file = text(dir.filePath(QStringLiteral("out.xml")));
    EXPECT_TRUE(file.startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"))) << file.left(60).toStdString();
    const int comment = file.indexOf(QStringLiteral("<!-- Подготовлено с помощью программы Зелмар -->"));
    EXPECT_GT(comment, 0);
    EXPECT_LT(comment, file.indexOf(QStringLiteral("<export>")));
}

TEST_F(TicketXmlExport, theProcedureNamesItsFileSafely)
{
    const TFlowItem *item = TFlowExportFactory::Instance()->FindItem(QStringLiteral("ExportTicketXML"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Caption, QStringLiteral("Выгрузка билета в XML"));
    EXPECT_EQ(item->Revision, QStringLiteral("$Revision:1.0$"));
    EXPECT_EQ(item->PDClass, &TpdSale::staticMetaObject);

    auto sale = newSale(Type555, &TpdSaleSP::staticMetaObject);
    sale->SetSabreNum(QStringLiteral("2105551234"));
    sale->SetTypeOperationID(id(OpRefund));
    exec(QStringLiteral("INSERT INTO flow_address (flow_address_id, adres) VALUES (95, '") + dir.path()
         + QStringLiteral("/')"));
    TpdProcessOut out(session);
    out.SetAddress(dir.path() + u'/');
    TFlowExportFactory::Instance()->Execute(QStringLiteral("ExportTicketXML"), session, TObjectID(), TObjectID(), QString(),
                                            sale.get(), &out);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("555_2105551234_R.xml"))));

    sale->SetSabreNum(QStringLiteral("12/../x"));
    EXPECT_EQ(TicketXmlFileName(dir.path() + u'/', sale.get()), dir.path() + QStringLiteral("/555_12____x_R.xml"));
    sale->SetKodAvia(QStringLiteral("..\\.."));
    EXPECT_EQ(TicketXmlFileName(dir.path(), sale.get()), dir.path() + QStringLiteral("/______12____x_R.xml"));
}

} // namespace ticket_xml_steps_test
