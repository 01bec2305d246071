// Ticket rows of a spreadsheet on Firebird: the cells as the import sets them, one row at a time
// and through a workbook written here, and the referrers of internet sales by booking reference.
#include "sales_fixture.h"

#include <sales/model/scs_pd_sale_excel.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_pd_type_tax.h>
#include <sales/model/scs_sale.h>

#include <avia/avia_airport.h>
#include <finance/model/fin_pd_services.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_excel_import.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/system/sys_xlsx.h>

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace zelmar::testing;

namespace {

// Airports, classes of service, the carrier B2, the tax type DE; the e-ticket blanks of 628 hold
// four coupons, and their sale process keeps a change log.
const char *const ExcelRows = R"(
INSERT INTO airport (airport_id, code_sim, name) VALUES (9941, 'MSQ', 'Минск');
INSERT INTO airport (airport_id, code_sim, name) VALUES (9942, 'MOW', 'Москва');
INSERT INTO airport (airport_id, code_sim, name) VALUES (9943, 'LED', 'Санкт-Петербург');
INSERT INTO airport (airport_id, code_sim, name) VALUES (9944, 'FRA', 'Франкфурт');
INSERT INTO scs_class (id, code_sim, name) VALUES (9945, 'Y', 'Эконом');
INSERT INTO scs_class (id, code_sim, name) VALUES (9946, 'C', 'Бизнес');
INSERT INTO org (org_id, name) VALUES (9947, 'БЕЛАВИА');
INSERT INTO org_params (org_params_id, kod) VALUES (9948, 'KOD');
INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9949, 9948, 9947, 'B2');
INSERT INTO scs_type_tax (ID, kod, short_name, code, name) VALUES (9950, 'DE', 'DE', 20, 'Сбор Германии');
INSERT INTO pdr (pdr_id, name, org_id) VALUES (9951, 'Интернет-продажи', 9884);
UPDATE bso_type SET count_coupon = 4 WHERE type_id = 9852;
UPDATE flow_process_in SET is_loged = 1 WHERE id = 9871;
UPDATE currency SET round_to = 2 WHERE currency_id IN (9881, 9882);
)";

using ExcelCheck = std::function<void(TpdSale *)>;

QString excelCoupons(TpdSale *sale)
{
    QStringList out;
    TpdSaleDetailList *coupons = sale->GetDetailList();
    for (int i = 0; i < coupons->Count(); ++i) {
        TpdSaleDetail *c = coupons->GetItem(i);
        out << QStringLiteral("%1:%2-%3:%4").arg(c->NumCoup()).arg(c->AirportID().toInt()).arg(c->AirportToID().toInt())
                   .arg(c->TypeCoupon()->Name());
    }
    return out.join(QLatin1Char(' '));
}

QString excelCouponValues(TpdSale *sale, const std::function<QString(TpdSaleDetail *)> &value)
{
    QStringList out;
    for (int i = 0; i < sale->GetDetailList()->Count(); ++i)
        out << value(sale->GetDetailList()->GetItem(i));
    return out.join(QLatin1Char('|'));
}

class ScsSaleExcel : public SalesTest
{
protected:
    void SetUp() override
    {
        SalesTest::SetUp();
        for (const QString &sql : QString::fromUtf8(ExcelRows).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            exec(sql.trimmed().chopped(1));
        session->Commit();
        m_oldLookups = ScsTicketLookups();
        // the importers' lookups, reduced to finding the code in the book
        TScsTicketLookups &lookups = ScsTicketLookups();
        lookups.FindCurrencyByCode = [](TDMSession *s, const QString &code, const TScsChooseFunction &choose) {
            TpdCurrency currency(s);
            if (code.isEmpty() || currency.LoadByKod(code))
                return currency.GetID();
            if (choose)
                choose(QStringLiteral("Валюта ") + code + QStringLiteral(" не найдена"), 6009);
            return TObjectID();
        };
        lookups.FindTypeTaxByCode = [](TDMSession *s, const QString &code, bool, const TScsChooseFunction &) {
            TpdTypeTax type(s);
            type.LoadByKodValue(code);
            return type.GetID();
        };
        lookups.FindAirportByCode = [](TDMSession *s, const QString &code, const TScsChooseFunction &choose) {
            std::unique_ptr<TpdAirport> airport(TpdAirport::CreateByCode(s, code));
            if (!airport->HasID() && choose)
                choose(QStringLiteral("Аэропорт ") + code + QStringLiteral(" не найден"), 6029);
            return airport->GetID();
        };
        lookups.FindTypePayByCode = [](TDMSession *s, const QString &code) {
            std::unique_ptr<TpdTypePay> type(TpdTypePay::CreateByShortName(s, code));
            if (!type->HasID())
                throw EFWError(QStringLiteral("\r\nНеобходимо выбрать из справочника тип платежа"));
            return type->GetID();
        };
        chooser.Choose = [this](const QString &text, int book) {
            asked << text + QLatin1Char('/') + QString::number(book);
            return 0;
        };
    }
    void TearDown() override
    {
        ScsTicketLookups() = m_oldLookups;
        fwSetDecimalSeparator(QChar());
        SalesTest::TearDown();
    }

    // A row as the import starts it: the chooser given, marked modified and saved.
    std::unique_ptr<TpdSaleExcel> newRow()
    {
        auto row = std::make_unique<TpdSaleExcel>(session);
        row->BeforeImport(&chooser);
        row->SetModified(true);
        row->Save();
        return row;
    }
    // An import definition of ticket rows: one line per property, in column order.
    std::unique_ptr<TpdExcelImport> definition(const char *cls, const QStringList &props)
    {
        auto def = std::make_unique<TpdExcelImport>(session);
        def->SetName(QStringLiteral("БИЛЕТЫ"));
        def->SetPdName(QString::fromLatin1(cls));
        def->SetIgnoreFirst(2);
        def->SetModified(true);
        def->Save();
        for (int i = 0; i < props.size(); ++i) {
            TpdExcelImportLine line(session);
            line.SetExcelImportId(def->GetID());
            line.SetPropName(props[i]);
            line.SetNumColumn(i + 1);
            line.SetModified(true);
            line.Save();
        }
        return def;
    }
    // A workbook of one sheet: a heading row with the property names, then the rows.
    QString workbook(const QStringList &props, const QList<QStringList> &rows)
    {
        const QString path = dir.path() + QStringLiteral("/tickets.xlsx");
        const XlsxApi &x = xlsxApi();
        EXPECT_TRUE(x.loaded()) << x.error.toStdString();
        lxw_workbook *book = x.workbookNew(QFile::encodeName(path).constData());
        lxw_worksheet *sheet = x.addWorksheet(book, nullptr);
        QList<QStringList> all {props};
        all << rows;
        for (int r = 0; r < all.size(); ++r)
            for (int c = 0; c < all[r].size(); ++c)
                x.writeString(sheet, lxw_row_t(r), lxw_col_t(c), all[r][c].toUtf8().constData(), nullptr);
        EXPECT_EQ(int(x.close(book)), 0);
        return path;
    }

    TChooseObject chooser;
    QStringList asked;
    QTemporaryDir dir;

private:
    TScsTicketLookups m_oldLookups;
};

TEST_F(ScsSaleExcel, CellsBecomeTheSaleAndItsLines)
{
    const struct
    {
        const char *what;
        QList<QPair<const char *, QString>> cells;
        bool complete;      // AfterImport after the cells
        QString failure;    // the message of the last step; empty when it succeeds
        ExcelCheck check;
    } cases[] = {
        {"a negative fare is a refund of its amount", {{"PSumFare", "-150.00"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(s->OperationCode(), 2);
             EXPECT_DOUBLE_EQ(s->PsumFare(), 150);
             EXPECT_DOUBLE_EQ(s->PsumFareDecl(), 150);
         }},
        {"a percent above 100 is refused", {{"Com", "150"}}, false,
         QStringLiteral("Проценты не могут быть больше суммы от сделки"), nullptr},
        {"a negative percent is kept without its sign", {{"PSumFare", "200"}, {"Com", "-10"}}, false, {},
         [](TpdSale *s) {
             EXPECT_DOUBLE_EQ(s->Com(), 10);
             EXPECT_DOUBLE_EQ(s->PsumCom(), 20);
         }},
        {"numbers are read with a point under a comma separator", {{"PSumFare", "200"}, {"Com", "12.5"}}, false, {},
         [](TpdSale *s) {
             EXPECT_DOUBLE_EQ(s->Com(), 12.5);
             EXPECT_DOUBLE_EQ(s->PsumCom(), 25);
         }},
        {"a commission sum stays as written beside its rounded percent", {{"PSumFare", "300"}, {"PSumCom", "10"}}, false,
         {},
         [](TpdSale *s) {
             EXPECT_DOUBLE_EQ(s->Com(), 3.33);
             EXPECT_DOUBLE_EQ(s->PsumCom(), 10);
         }},
        {"route void only annuls", {{"Route", "void"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(s->OperationCode(), 3);
             EXPECT_EQ(s->GetDetailList()->Count(), 0);
             EXPECT_EQ(s->OrigDist(), QString());
         }},
        {"a route of one word: a coupon per leg", {{"Route", "MSQ-MOW-LED"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(excelCoupons(s), QStringLiteral("1:9941-9942:F-Flight 2:9942-9943:F-Flight"));
             EXPECT_EQ(s->OrigDist(), QStringLiteral("MSQ-MOW-LED"));
             EXPECT_EQ(s->GetDetailList()->GetItem(1)->ScsSaleID(), s->GetID());
         }},
        {"two words: an empty coupon between them", {{"Route", "MSQ-MOW LED-MSQ"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(excelCoupons(s), QStringLiteral("1:9941-9942:F-Flight 2:0-0:V-Void 3:9943-9941:F-Flight"));
         }},
        {"a refund's route has refund coupons", {{"PSumFare", "-100"}, {"Route", "MSQ-FRA"}}, false, {},
         [](TpdSale *s) { EXPECT_EQ(excelCoupons(s), QStringLiteral("1:9941-9944:R-Refund")); }},
        {"an unknown airport goes to the chooser", {{"Route", "MSQ-XXX"}}, false, {},
         [this](TpdSale *s) {
             EXPECT_EQ(asked, QStringList {QStringLiteral("Аэропорт XXX не найден/6029")});
             EXPECT_EQ(excelCoupons(s), QStringLiteral("1:9941-0:F-Flight"));
         }},
        {"one fare basis serves every coupon", {{"Route", "MSQ-MOW-LED-FRA"}, {"FareBasisCode", "y"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(excelCouponValues(s, [](TpdSaleDetail *c) { return c->FareBasisCode(); }), QStringLiteral("Y|Y|Y"));
         }},
        {"an underscore leaves its coupon",
         {{"Route", "MSQ-MOW-LED-FRA"}, {"FareBasisCode", "B"}, {"FareBasisCode", "Y-_-C"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(excelCouponValues(s, [](TpdSaleDetail *c) { return c->FareBasisCode(); }), QStringLiteral("Y|B|C"));
         }},
        {"two fare bases on three coupons", {{"Route", "MSQ-MOW-LED-FRA"}, {"FareBasisCode", "Y-C"}}, false,
         QStringLiteral("Кол-во тарифов не соответствует кол-ву купонов"), nullptr},
        {"classes per coupon", {{"Route", "MSQ-MOW-LED"}, {"Class1", "y-c"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(excelCouponValues(s, [](TpdSaleDetail *c) { return c->Class1(); }), QStringLiteral("Y|C"));
         }},
        {"one flight number on two coupons", {{"Route", "MSQ-MOW-LED"}, {"NumFlight", "891"}}, false,
         QStringLiteral("Кол-во номеров рейсов не соответствует кол-ву купонов"), nullptr},
        {"flight numbers per coupon, airports kept", {{"Route", "MSQ-MOW-LED"}, {"NumFlight", "891-892"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(excelCouponValues(s, [](TpdSaleDetail *c) { return QString::number(c->NumFlight()); }),
                       QStringLiteral("891|892"));
             EXPECT_EQ(excelCoupons(s), QStringLiteral("1:9941-9942:F-Flight 2:9942-9943:F-Flight"));
         }},
        {"coupon dates", {{"Route", "MSQ-MOW-LED"}, {"DetailDat", "10.03.2026-x"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(s->GetDetailList()->GetItem(0)->DateOrig(), day(10, 3, 2026));
             EXPECT_TRUE(s->GetDetailList()->GetItem(1)->DateOrig().isNull());
         }},
        {"a tax of a type and one without", {{"Tax", "12.5(YQ), 5()"}}, false, {},
         [](TpdSale *s) {
             ASSERT_EQ(s->GetTaxList()->Count(), 2);
             EXPECT_DOUBLE_EQ(s->GetTaxList()->GetItem(0)->PSum(), 12.5);
             EXPECT_EQ(s->GetTaxList()->GetItem(0)->TypeTaxID(), id(9801));
             EXPECT_DOUBLE_EQ(s->GetTaxList()->GetItem(1)->PSum(), 5);
             EXPECT_TRUE(s->GetTaxList()->GetItem(1)->TypeTaxID().isNull());
         }},
        {"a tax without brackets", {{"Tax", "12.5YQ"}}, false, QStringLiteral("Невозможно загрузить таксы 12.5YQ"),
         [](TpdSale *s) { EXPECT_EQ(s->GetTaxList()->Count(), 0); }},
        {"a payment in the payment currency", {{"CurFare", "USD"}, {"Pay", "CA(100)"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(s->CurFareDeclID(), id(Usd));
             EXPECT_EQ(s->TypeOplTxt(), QStringLiteral("CA(100)"));
             ASSERT_EQ(s->GetPayList()->Count(), 1);
             TpdPay *p = s->GetPayList()->GetItem(0);
             EXPECT_DOUBLE_EQ(p->Psum(), 100);
             EXPECT_EQ(p->ScsTypePayID(), id(PayCash));
             EXPECT_EQ(p->CurrencyID(), id(Usd));
         }},
        {"a payment without brackets", {{"Pay", "CA100"}}, false, QStringLiteral("Невозможно загрузить оплаты CA100"),
         nullptr},
        {"an unknown prefix", {{"SabreNum", "9912345678"}}, true, QStringLiteral("Тип БСО не найден."), nullptr},
        {"a sale completed and filled up to the blank's coupons",
         {{"SabreNum", "2105551234"}, {"Route", "MSQ-FRA"}, {"FareBasisCode", "YOW"}, {"PSumFare", "100"},
          {"Tax", "10(YQ)"}},
         true, {},
         [](TpdSale *s) {
             EXPECT_EQ(s->OperationCode(), 1);
             EXPECT_EQ(s->BsoTypeID(), id(Type628E));
             EXPECT_EQ(s->FlowProcessInID(), id(ProcSabreE));
             EXPECT_EQ(s->Status(), 1);
             EXPECT_DOUBLE_EQ(s->PsumTotalReadOnly(), 110);
             EXPECT_EQ(excelCoupons(s), QStringLiteral("1:9941-9944:F-Flight 2:0-0:V-Void 3:0-0:V-Void 4:0-0:V-Void"));
             EXPECT_EQ(s->TarifLevelGr(), QStringLiteral("YOW"));
         }},
        {"an annulment of a blank with no annulment process", {{"SabreNum", "2105551234"}, {"Route", "VOID"}}, true,
         QStringLiteral("Бизнес операция не найдена."), nullptr},
        {"a main number not found", {{"MainNum", "4412"}}, false,
         QStringLiteral("Главный билет № 4412 не найден по № 4412"), nullptr},
        {"a main number that is no number", {{"MainNum", "abc"}}, false,
         QStringLiteral("Главный билет № abc не найден по № abc"), nullptr},
        {"a lookup the importers have not set", {{"CurFare", "USD"}}, false,
         QStringLiteral("TScsTicketLookups.FindCurrencyByCode: no lookup assigned!"), nullptr},
    };
    fwSetDecimalSeparator(QLatin1Char(','));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        const TScsTicketLookups kept = ScsTicketLookups();
        if (c.failure.startsWith(QLatin1String("TScsTicketLookups")))
            ScsTicketLookups().FindCurrencyByCode = nullptr;
        std::unique_ptr<TpdSaleExcel> row = newRow();
        QString message = failure([&] {
            for (const auto &cell : c.cells)
                row->setProperty(cell.first, cell.second);
            if (c.complete)
                row->AfterImport(0);
        });
        ScsTicketLookups() = kept;
        EXPECT_EQ(message, c.failure);
        if (c.check)
            c.check(row->Sale());
        session->Rollback();
    }
    EXPECT_EQ(fwDecimalSeparator(), QLatin1Char(','));
}

TEST_F(ScsSaleExcel, AMainNumberMakesAConjunction)
{
    exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, kod_avia, num, sabre_num, type_operation_id) "
                        "VALUES (9952, '220', 4412, '4412', 9861)"));
    std::unique_ptr<TpdSaleExcel> row = newRow();
    row->setProperty("KodAvia", QStringLiteral("628"));
    row->setProperty("MainNum", QStringLiteral("4412"));
    EXPECT_EQ(row->Sale()->MainParentID(), id(9952));
    EXPECT_EQ(row->Sale()->OperationCode(), 4);
    EXPECT_EQ(value(QStringLiteral("select is_conj from scs_sale where scs_sale_id = 9952")).toInt(), 1);
}

TEST_F(ScsSaleExcel, AWorkbookOfThreeTicketsBecomesThreeSales)
{
    const QStringList props {QStringLiteral("KodAvia"), QStringLiteral("SabreNum"), QStringLiteral("CurFare"),
                             QStringLiteral("PSumFare"), QStringLiteral("Route"), QStringLiteral("Class1"),
                             QStringLiteral("Carrier"), QStringLiteral("NumFlight"), QStringLiteral("Tax"),
                             QStringLiteral("Pay"), QStringLiteral("FioPass")};
    auto ticket = [](const char *number, const char *tax) {
        return QStringList {QStringLiteral("628"), QString::fromLatin1(number), QStringLiteral("EUR"),
                            QStringLiteral("245.00"), QStringLiteral("MSQ-FRA-MSQ"), QStringLiteral("Y"),
                            QStringLiteral("B2"), QStringLiteral("891-892"), QString::fromLatin1(tax),
                            QStringLiteral("CA(313.30)"), QStringLiteral("Ivanov/Ivan")};
    };
    std::unique_ptr<TpdExcelImport> def = definition("TpdSaleExcel", props);
    session->Commit();

    def->ImportFromExcel(workbook(props, {ticket("2105551234", "60.00(YQ),8.30(DE)"),
                                          ticket("2105551235", "60.00(YQ),8.30(DE)"),
                                          ticket("2105551236", "60.00(YQ),8.30(DE)")}),
                         nullptr, &chooser);
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale where sabre_num starting with '210555123' and "
                                   "bso_type_id = 9852 and flow_process_in_id = 9871 and cur_fare_id = 9882 and "
                                   "psum_total_readonly = 313.30 and fio_pass = 'IVANOV/IVAN' and status = 1"))
                  .toInt(),
              3);
    const QString one = QStringLiteral(" where scs_sale_id = (select scs_sale_id from scs_sale where sabre_num = '2105551235')");
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_detail") + one).toInt(), 4);
    EXPECT_EQ(value(QStringLiteral("select list(carrier || ' ' || cast(num_flight as integer) || ' ' || \"CLASS\", ',') "
                                   "from (select * from scs_sale_detail") + one + QStringLiteral(" and num_flight > 0 order by num_coup)"))
                  .toString(),
              QStringLiteral("B2 891 Y,B2 892 Y"));
    EXPECT_EQ(value(QStringLiteral("select sum(psum) from scs_tax") + one).toDouble(), 68.30);
    EXPECT_EQ(value(QStringLiteral("select sum(psum) from scs_pay") + one).toDouble(), 313.30);
    EXPECT_EQ(value(QStringLiteral("select count(*) from flow_doc_log where change_type = 8")).toInt(), 3);
    session->Rollback();

    // a row that fails stops the import; the caller's rollback leaves the tables as they were
    const QString before = saleTablesSnapshot();
    QStringList questions;
    const TImportQuestionHandler kept = SetImportQuestionHandler([&](const QString &text, bool) {
        questions << text;
        return TImportAnswer::No;
    });
    const TImportErrorFileHandler keptFile = SetImportErrorFileHandler([] { return QString(); });
    EXPECT_THROW(def->ImportFromExcel(workbook(props, {ticket("2105551234", "60.00(YQ)"), ticket("2105551235", "12.5YQ"),
                                                       ticket("2105551236", "60.00(YQ)")}),
                                      nullptr, &chooser),
                 EAbort);
    SetImportQuestionHandler(kept);
    SetImportErrorFileHandler(keptFile);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("Невозможно загрузить таксы 12.5YQ"))) << questions[0].toStdString();
    session->Rollback();
    EXPECT_EQ(saleTablesSnapshot(), before);
}

TEST_F(ScsSaleExcel, WebRowsGiveTheirSalesTheReferrer)
{
    exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, sabre_num, num_bron, pdr_id, ticket_status) "
                        "VALUES (9961, '2105550001', 'ABC123', 9951, 1)"));
    exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, sabre_num, num_bron, pdr_id, ticket_status) "
                        "VALUES (9962, '2105550002', 'ABC123', 9951, 1)"));
    // printed already, another booking, another sub-division
    exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, sabre_num, num_bron, pdr_id, ticket_status) "
                        "VALUES (9963, '2105550003', 'ABC123', 9951, 2)"));
    exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, sabre_num, num_bron, pdr_id, ticket_status) "
                        "VALUES (9964, '2105550004', 'XYZ999', 9951, 1)"));
    exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, sabre_num, num_bron, pdr_id, ticket_status) "
                        "VALUES (9965, '2105550005', 'ABC123', 9884, 1)"));
    const QStringList props {QStringLiteral("PNR"), QStringLiteral("ReferrerID")};
    std::unique_ptr<TpdExcelImport> def = definition("TpdScsSaleExcelWeb", props);
    TPDList rows(session);
    rows.SetPDClass(&TpdScsSaleExcelWeb::staticMetaObject);
    def->ImportFromExcel(workbook(props, {{QStringLiteral("ABC123"), QStringLiteral("77")}}), &rows);
    ASSERT_EQ(rows.Count(), 1);

    EXPECT_EQ(ScsApplyWebReferrers(session, id(9951), &rows),
              QStringLiteral("PNR ABC123 ReferrerID 77\r\n2105550001\r\n2105550002"));
    EXPECT_EQ(value(QStringLiteral("select list(scs_sale_id || '=' || coalesce(info1, '-'), ',') from "
                                   "(select * from scs_sale where scs_sale_id between 9961 and 9965 order by scs_sale_id)"))
                  .toString(),
              QStringLiteral("9961=77,9962=77,9963=-,9964=-,9965=-"));
}

} // namespace
