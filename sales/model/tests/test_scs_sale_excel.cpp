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
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_xlsx.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <limits>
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

// Writes the coupons in list order as number:from-to:type, joined by spaces, so one string compare
// covers count, numbering, airports and type together. An airport without an id prints as 0: an
// empty coupon reads 2:0-0:V-Void, and an unknown destination reads 1:9941-0:F-Flight.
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

// Takes one value per coupon through the given function and joins them with a bar. A coupon with
// an empty value still keeps its place, so a gap would show as Y||C and could not pass for a
// shorter list.
QString excelCouponValues(TpdSale *sale, const std::function<QString(TpdSaleDetail *)> &value)
{
    QStringList out;
    for (int i = 0; i < sale->GetDetailList()->Count(); ++i)
        out << value(sale->GetDetailList()->GetItem(i));
    return out.join(QLatin1Char('|'));
}

// The fixture replaces process-wide state: the ticket lookups, the notice handler and, in one
// test, the decimal separator. The replacements capture this fixture, so TearDown has to put the
// old ones back before the object goes.
class ScsSaleExcel : public SalesTest
{
protected:
    // The base set-up runs first because the statements below need its session and refer to rows
    // it has inserted, such as blank type 9852 and process 9871.
    void SetUp() override
    {
        SalesTest::SetUp();
        // Each statement has to stand on one line of ExcelRows, since the text is split at line
        // ends. The trim takes off stray blanks and chopped(1) drops the closing semicolon; a line
        // without one would lose its last real character.
        for (const QString &sql : QString::fromUtf8(ExcelRows).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            exec(sql.trimmed().chopped(1));
        // The tests roll back between cases, so the rows above must be committed first or the
        // first rollback would take them away.
        session->Commit();
        // This is a copy by value, taken before the assignments below go through the reference;
        // without it TearDown would have nothing to restore.
        m_oldLookups = ScsTicketLookups();
        // the importers' lookups, reduced to finding the code in the book
        TScsTicketLookups &lookups = ScsTicketLookups();
        // An empty code returns the id of a currency that was never loaded and asks nothing. A
        // code that isn't in the book is put to the chooser with book 6009, but the answer is
        // dropped and an empty id returned, so the row has to deal with a missing currency itself.
        lookups.FindCurrencyByCode = [this](TDMSession *s, const QString &code, const TScsChooseFunction &choose) {
            ++lookedUp;
            TpdCurrency currency(s);
            if (code.isEmpty() || currency.LoadByKod(code))
                return currency.GetID();
            if (choose)
                choose(QStringLiteral("Валюта ") + code + QStringLiteral(" не найдена"), 6009);
            return TObjectID();
        };
        // A tax type that isn't found raises no question here: the result of the load is not
        // looked at, and the caller gets whatever id the object then has.
        lookups.FindTypeTaxByCode = [this](TDMSession *s, const QString &code, bool, const TScsChooseFunction &) {
            ++lookedUp;
            TpdTypeTax type(s);
            type.LoadByKodValue(code);
            return type.GetID();
        };
        // The chooser's answer is ignored here as well, so an unknown airport leaves its coupon
        // without one. The case with XXX relies on this and expects both the question and a coupon
        // ending in 0.
        lookups.FindAirportByCode = [this](TDMSession *s, const QString &code, const TScsChooseFunction &choose) {
            ++lookedUp;
            std::unique_ptr<TpdAirport> airport(TpdAirport::CreateByCode(s, code));
            if (!airport->HasID() && choose)
                choose(QStringLiteral("Аэропорт ") + code + QStringLiteral(" не найден"), 6029);
            return airport->GetID();
        };
        // Unlike the other three lookups, this one throws when the code is not found, so a payment
        // of an unknown type ends the cell with an error and no chooser is involved.
        lookups.FindTypePayByCode = [this](TDMSession *s, const QString &code) {
            ++lookedUp;
            std::unique_ptr<TpdTypePay> type(TpdTypePay::CreateByShortName(s, code));
            if (!type->HasID())
                throw EFWError(QStringLiteral("\r\nНеобходимо выбрать из справочника тип платежа"));
            return type->GetID();
        };
        // The setter hands back the handler it replaces, and that is what TearDown gives back.
        m_oldInfo = SetShowInfoHandler([this](const QString &text) { notices << text; });
        // Records the question as text/book, for example "Валюта XYZ не найдена/6009", and returns
        // 0 in place of a chosen id.
        chooser.Choose = [this](const QString &text, int book) {
            asked << text + QLatin1Char('/') + QString::number(book);
            return 0;
        };
    }
    void TearDown() override
    {
        // The lookups and the notice handler are replaced while the fixture is still whole,
        // because the lambdas installed in SetUp write to its members. The null character
        // withdraws the comma that the cell table sets as separator, and the base class closes
        // down last.
        ScsTicketLookups() = m_oldLookups;
        SetShowInfoHandler(m_oldInfo);
        fwSetDecimalSeparator(QChar());
        SalesTest::TearDown();
    }

    // A row as the import starts it: the chooser given, marked modified and saved.
    std::unique_ptr<TpdSaleExcel> newRow()
    {
        // The row is handed the address of the fixture's chooser, so it must not outlive the
        // fixture; the tests keep it in a local pointer.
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
        // The number is that of the first row read, not a count of rows skipped: the workbooks
        // have one heading row, and with 2 here their first ticket, in row 2, is still imported.
        def->SetIgnoreFirst(2);
        def->SetModified(true);
        // The definition is saved ahead of its lines because each line stores the definition's id.
        def->Save();
        for (int i = 0; i < props.size(); ++i) {
            TpdExcelImportLine line(session);
            line.SetExcelImportId(def->GetID());
            line.SetPropName(props[i]);
            // Columns count from 1 here, while props counts from 0: props[0] is column 1, which is
            // the spreadsheet's column A.
            line.SetNumColumn(i + 1);
            line.SetModified(true);
            line.Save();
        }
        return def;
    }
    // A workbook of one sheet: a heading row with the property names, then the rows.
    QString workbook(const QStringList &props, const QList<QStringList> &rows)
    {
        // The path is the same on each call, so a second workbook overwrites the first. A test
        // that needs two has to import one before it writes the next.
        const QString path = dir.path() + QStringLiteral("/tickets.xlsx");
        const XlsxApi &x = xlsxApi();
        EXPECT_TRUE(x.loaded()) << x.error.toStdString();
        lxw_workbook *book = x.workbookNew(QFile::encodeName(path).constData());
        lxw_worksheet *sheet = x.addWorksheet(book, nullptr);
        // The heading becomes row 0 for the library, which is row 1 of the sheet, and the tickets
        // follow from row 2. Amounts are written as strings too, so the import has to read numbers
        // such as 245.00 from text.
        QList<QStringList> all {props};
        all << rows;
        for (int r = 0; r < all.size(); ++r)
            for (int c = 0; c < all[r].size(); ++c)
                x.writeString(sheet, lxw_row_t(r), lxw_col_t(c), all[r][c].toUtf8().constData(), nullptr);
        // libxlsxwriter writes the file and frees the workbook on close, so nothing can be read
        // from the path before this call, and the book and sheet pointers are dead after it. Zero
        // means success.
        EXPECT_EQ(int(x.close(book)), 0);
        return path;
    }

    // Runs an import with every row question answered so and no error file; the questions go
    // to `questions`, and the handlers are given back however the import ends.
    void answering(TImportAnswer answer, QStringList &questions, const std::function<void()> &run)
    {
        // Each setter returns the handler it replaces, and the braces call them in member order,
        // so the struct is filled with the old handlers at the moment the new ones go in. Its
        // destructor also runs when the import throws, which the tests with the answer No depend
        // on.
        struct Restore
        {
            TImportQuestionHandler question;
            TImportErrorFileHandler errorFile;
            ~Restore()
            {
                SetImportQuestionHandler(question);
                SetImportErrorFileHandler(errorFile);
            }
        } restore {SetImportQuestionHandler([&questions, answer](const QString &text, bool) {
                        questions << text;
                        return answer;
                    }),
                    SetImportErrorFileHandler([] { return QString(); })};
        run();
    }

    TChooseObject chooser;
    // One entry per question, as text/book. Tests that run several cases clear it at the start of
    // each.
    QStringList asked;
    // every code the importers' lookups were asked for
    int lookedUp = 0;
    // the notices shown
    QStringList notices;
    // The folder and all the workbooks in it are deleted when the fixture is destroyed.
    QTemporaryDir dir;

private:
    TScsTicketLookups m_oldLookups;
    TShowInfoHandler m_oldInfo;
};

// Table-driven: each case gets a fresh row, sets its cells in order as the import would, and
// compares the error text and then the sale. Operation codes seen in these tests are 1 for a sale,
// 2 for a refund, 3 for an annulment and 4 for a conjunction.
TEST_F(ScsSaleExcel, CellsBecomeTheSaleAndItsLines)
{
    const struct
    {
        const char *what;
        // An ordered list and not a map, for two reasons: a later cell can depend on an earlier
        // one, as Com does on PSumFare, and one case sets FareBasisCode twice.
        QList<QPair<const char *, QString>> cells;
        bool complete;      // AfterImport after the cells
        QString failure;    // the message of the last step; empty when it succeeds
        // Null where the message alone matters. When given, it runs after a failure too, which is
        // how a refused tax cell is shown to leave the tax list empty.
        ExcelCheck check;
    } cases[] = {
        {"a negative fare is a refund of its amount", {{"PSumFare", "-150.00"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(s->OperationCode(), 2);
             // The sign decides the operation and is then dropped: -150.00 gives code 2 and 150 in
             // both the fare and the declared fare.
             EXPECT_DOUBLE_EQ(s->PsumFare(), 150);
             EXPECT_DOUBLE_EQ(s->PsumFareDecl(), 150);
         }},
        {"a percent above 100 is refused", {{"Com", "150"}}, false,
         QStringLiteral("Проценты не могут быть больше суммы от сделки"), nullptr},
        {"a negative percent is kept without its sign", {{"PSumFare", "200"}, {"Com", "-10"}}, false, {},
         [](TpdSale *s) {
             EXPECT_DOUBLE_EQ(s->Com(), 10);
             // The commission follows from the percent without its sign: 200 at 10 percent is 20.
             EXPECT_DOUBLE_EQ(s->PsumCom(), 20);
         }},
        {"numbers are read with a point under a comma separator", {{"PSumFare", "200"}, {"Com", "12.5"}}, false, {},
         [](TpdSale *s) {
             // The loop below sets a comma as decimal separator, yet the cell is written 12.5.
             // Read properly it gives 200 * 12.5 / 100 = 25.
             EXPECT_DOUBLE_EQ(s->Com(), 12.5);
             EXPECT_DOUBLE_EQ(s->PsumCom(), 25);
         }},
        {"a commission sum stays as written beside its rounded percent", {{"PSumFare", "300"}, {"PSumCom", "10"}}, false,
         {},
         [](TpdSale *s) {
             // 10 of 300 is 3.333 percent, kept as 3.33. Working the sum out again from that
             // percent would give 9.99, so the 10 from the cell must stay as it is.
             EXPECT_DOUBLE_EQ(s->Com(), 3.33);
             EXPECT_DOUBLE_EQ(s->PsumCom(), 10);
         }},
        {"route void only annuls", {{"Route", "void"}}, false, {},
         [](TpdSale *s) {
             // The word is accepted in lower case here and in capitals in a later case. It sets
             // the operation and leaves neither coupons nor a route text.
             EXPECT_EQ(s->OperationCode(), 3);
             EXPECT_EQ(s->GetDetailList()->Count(), 0);
             EXPECT_EQ(s->OrigDist(), QString());
         }},
        {"a route of one word: a coupon per leg", {{"Route", "MSQ-MOW-LED"}}, false, {},
         [](TpdSale *s) {
             // Three airports make two legs, and the airport in the middle ends the first coupon
             // and starts the second.
             EXPECT_EQ(excelCoupons(s), QStringLiteral("1:9941-9942:F-Flight 2:9942-9943:F-Flight"));
             EXPECT_EQ(s->OrigDist(), QStringLiteral("MSQ-MOW-LED"));
             // The coupons must carry the id of their sale already when the cell is set, with no
             // AfterImport in between.
             EXPECT_EQ(s->GetDetailList()->GetItem(1)->ScsSaleID(), s->GetID());
         }},
        {"two words: an empty coupon between them", {{"Route", "MSQ-MOW LED-MSQ"}}, false, {},
         [](TpdSale *s) {
             // A space marks a break in the journey. MSQ-MOW and LED-MSQ give one leg each, the
             // break between MOW and LED becomes a void coupon, and the numbering runs on through
             // it: 1, 2, 3.
             EXPECT_EQ(excelCoupons(s), QStringLiteral("1:9941-9942:F-Flight 2:0-0:V-Void 3:9943-9941:F-Flight"));
         }},
        {"a refund's route has refund coupons", {{"PSumFare", "-100"}, {"Route", "MSQ-FRA"}}, false, {},
         [](TpdSale *s) { EXPECT_EQ(excelCoupons(s), QStringLiteral("1:9941-9944:R-Refund")); }},
        {"an unknown airport goes to the chooser", {{"Route", "MSQ-XXX"}}, false, {},
         [this](TpdSale *s) {
             // One question for the one unknown code. The coupon is still made, with its second
             // airport empty.
             EXPECT_EQ(asked, QStringList {QStringLiteral("Аэропорт XXX не найден/6029")});
             EXPECT_EQ(excelCoupons(s), QStringLiteral("1:9941-0:F-Flight"));
         }},
        {"one fare basis serves every coupon", {{"Route", "MSQ-MOW-LED-FRA"}, {"FareBasisCode", "y"}}, false, {},
         [](TpdSale *s) {
             // The single value is put in capitals and repeated on all three coupons. Two values
             // on three coupons are refused in a case below, so just one value is spread like
             // this.
             EXPECT_EQ(excelCouponValues(s, [](TpdSaleDetail *c) { return c->FareBasisCode(); }), QStringLiteral("Y|Y|Y"));
         }},
        {"an underscore leaves its coupon",
         {{"Route", "MSQ-MOW-LED-FRA"}, {"FareBasisCode", "B"}, {"FareBasisCode", "Y-_-C"}}, false, {},
         [](TpdSale *s) {
             // The first cell puts B on all three coupons, the second has one part per coupon. Y
             // and C replace the outer two, and the underscore keeps the B in the middle, which is
             // why the case needs both cells.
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
             // Setting flight numbers must fill the coupons that the route made and not build them
             // anew, or the airports would be lost.
             EXPECT_EQ(excelCoupons(s), QStringLiteral("1:9941-9942:F-Flight 2:9942-9943:F-Flight"));
         }},
        {"coupon dates", {{"Route", "MSQ-MOW-LED"}, {"DetailDat", "10.03.2026-x"}}, false, {},
         [](TpdSale *s) {
             EXPECT_EQ(s->GetDetailList()->GetItem(0)->DateOrig(), day(10, 3, 2026));
             // A part that is no date leaves its coupon without one and does not fail the cell.
             EXPECT_TRUE(s->GetDetailList()->GetItem(1)->DateOrig().isNull());
         }},
        {"a tax of a type and one without", {{"Tax", "12.5(YQ), 5()"}}, false, {},
         [](TpdSale *s) {
             // ASSERT and not EXPECT, since the lines below fetch items 0 and 1 and must not run
             // on a shorter list.
             ASSERT_EQ(s->GetTaxList()->Count(), 2);
             EXPECT_DOUBLE_EQ(s->GetTaxList()->GetItem(0)->PSum(), 12.5);
             EXPECT_EQ(s->GetTaxList()->GetItem(0)->TypeTaxID(), id(9801));
             EXPECT_DOUBLE_EQ(s->GetTaxList()->GetItem(1)->PSum(), 5);
             // Empty brackets mean a tax without a type: the sum 5 is kept and the type id stays
             // empty.
             EXPECT_TRUE(s->GetTaxList()->GetItem(1)->TypeTaxID().isNull());
         }},
        {"a tax without brackets", {{"Tax", "12.5YQ"}}, false, QStringLiteral("Невозможно загрузить таксы 12.5YQ"),
         [](TpdSale *s) { EXPECT_EQ(s->GetTaxList()->Count(), 0); }},
        {"a payment in the payment currency", {{"CurFare", "USD"}, {"Pay", "CA(100)"}}, false, {},
         [](TpdSale *s) {
             // The CurFare cell also sets the declared currency, and the payment, whose cell names
             // no currency, takes USD from there. The currency cell therefore has to come before
             // the payment cell.
             EXPECT_EQ(s->CurFareDeclID(), id(Usd));
             // The text of the cell is kept on the sale beside the payment line that is made from
             // it.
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
             // These values come from AfterImport, as no cell states them: the blank type and the
             // process are found from the ticket number, and the total is the fare of 100 plus the
             // tax of 10.
             EXPECT_EQ(s->OperationCode(), 1);
             EXPECT_EQ(s->BsoTypeID(), id(Type628E));
             EXPECT_EQ(s->FlowProcessInID(), id(ProcSabreE));
             EXPECT_EQ(s->Status(), 1);
             EXPECT_DOUBLE_EQ(s->PsumTotalReadOnly(), 110);
             // MSQ-FRA uses one coupon of a blank that holds four, so three void ones are added,
             // numbered 2 to 4.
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
    // The comma stays set for the whole table, so each amount written with a point is read under
    // it. The check after the loop makes sure that no setter has left another separator behind.
    fwSetDecimalSeparator(QLatin1Char(','));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        const TScsTicketLookups kept = ScsTicketLookups();
        // The case is recognised by its expected message: a failure text that starts with
        // TScsTicketLookups has the currency lookup taken away for that one run. Another case with
        // such a message would lose the lookup as well.
        if (c.failure.startsWith(QLatin1String("TScsTicketLookups")))
            ScsTicketLookups().FindCurrencyByCode = nullptr;
        std::unique_ptr<TpdSaleExcel> row = newRow();
        // The cells and AfterImport share one call, so the first one that throws ends the case,
        // and its message is the one compared.
        QString message = failure([&] {
            for (const auto &cell : c.cells)
                row->setProperty(cell.first, cell.second);
            if (c.complete)
                row->AfterImport(0);
        });
        // Put back at once, outside the call that may fail, so the cases after this one find the
        // currency lookup again.
        ScsTicketLookups() = kept;
        EXPECT_EQ(message, c.failure);
        if (c.check)
            c.check(row->Sale());
        // Removes the row that newRow saved and the lines its cells added. The reference rows
        // stay, as SetUp committed them.
        session->Rollback();
    }
    EXPECT_EQ(fwDecimalSeparator(), QLatin1Char(','));
}

TEST_F(ScsSaleExcel, AMainNumberMakesAConjunction)
{
    // The main ticket has airline code 220 while the row below says 628, so finding it shows that
    // the number is enough and the codes need not agree.
    exec(QStringLiteral("INSERT INTO scs_sale (scs_sale_id, kod_avia, num, sabre_num, type_operation_id) "
                        "VALUES (9952, '220', 4412, '4412', 9861)"));
    std::unique_ptr<TpdSaleExcel> row = newRow();
    row->setProperty("KodAvia", QStringLiteral("628"));
    row->setProperty("MainNum", QStringLiteral("4412"));
    EXPECT_EQ(row->Sale()->MainParentID(), id(9952));
    EXPECT_EQ(row->Sale()->OperationCode(), 4);
    // Nothing here saves the main ticket, so the flag read from the table must have been written
    // while the MainNum cell was being set.
    EXPECT_EQ(value(QStringLiteral("select is_conj from scs_sale where scs_sale_id = 9952")).toInt(), 1);
}

TEST_F(ScsSaleExcel, AWorkbookOfThreeTicketsBecomesThreeSales)
{
    // The order of the columns matters: Route stands before Class1, Carrier and NumFlight, which
    // fill the coupons a route makes, and CurFare stands before Pay.
    const QStringList props {QStringLiteral("KodAvia"), QStringLiteral("SabreNum"), QStringLiteral("CurFare"),
                             QStringLiteral("PSumFare"), QStringLiteral("Route"), QStringLiteral("Class1"),
                             QStringLiteral("Carrier"), QStringLiteral("NumFlight"), QStringLiteral("Tax"),
                             QStringLiteral("Pay"), QStringLiteral("FioPass")};
    // The figures belong together: a fare of 245.00 with taxes of 60.00 and 8.30 comes to 313.30,
    // the amount in the payment cell and the total checked below.
    auto ticket = [](const char *number, const char *tax) {
        return QStringList {QStringLiteral("628"), QString::fromLatin1(number), QStringLiteral("EUR"),
                            QStringLiteral("245.00"), QStringLiteral("MSQ-FRA-MSQ"), QStringLiteral("Y"),
                            QStringLiteral("B2"), QStringLiteral("891-892"), QString::fromLatin1(tax),
                            QStringLiteral("CA(313.30)"), QStringLiteral("Ivanov/Ivan")};
    };
    std::unique_ptr<TpdExcelImport> def = definition("TpdSaleExcel", props);
    // The definition has to survive the rollbacks further down, because it is used for a second
    // import.
    session->Commit();

    def->ImportFromExcel(workbook(props, {ticket("2105551234", "60.00(YQ),8.30(DE)"),
                                          ticket("2105551235", "60.00(YQ),8.30(DE)"),
                                          ticket("2105551236", "60.00(YQ),8.30(DE)")}),
                         nullptr, &chooser);
    // The number prefix takes in the three tickets. The other conditions check what the import
    // derived: blank type, process, currency, total and status, and the passenger's name in
    // capitals.
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale where sabre_num starting with '210555123' and "
                                   "bso_type_id = 9852 and flow_process_in_id = 9871 and cur_fare_id = 9882 and "
                                   "psum_total_readonly = 313.30 and fio_pass = 'IVANOV/IVAN' and status = 1"))
                  .toInt(),
              3);
    const QString one = QStringLiteral(" where scs_sale_id = (select scs_sale_id from scs_sale where sabre_num = '2105551235')");
    // Two legs and two void coupons that fill the blank up to four.
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale_detail") + one).toInt(), 4);
    // The condition num_flight > 0 leaves out the two void coupons. The ordering sits in the inner
    // select because list() joins the rows in the order it receives them.
    EXPECT_EQ(value(QStringLiteral("select list(carrier || ' ' || cast(num_flight as integer) || ' ' || \"CLASS\", ',') "
                                   "from (select * from scs_sale_detail") + one + QStringLiteral(" and num_flight > 0 order by num_coup)"))
                  .toString(),
              QStringLiteral("B2 891 Y,B2 892 Y"));
    EXPECT_EQ(value(QStringLiteral("select sum(psum) from scs_tax") + one).toDouble(), 68.30);
    EXPECT_EQ(value(QStringLiteral("select sum(psum) from scs_pay") + one).toDouble(), 313.30);
    // One log entry per sale. They are written because ExcelRows switches logging on for process
    // 9871, and the count covers the whole table.
    EXPECT_EQ(value(QStringLiteral("select count(*) from flow_doc_log where change_type = 8")).toInt(), 3);
    // Takes the three sales away, so the snapshot that follows is a clean starting point for the
    // failing import.
    session->Rollback();

    // a row that fails stops the import; the caller's rollback leaves the tables as they were
    const QString before = saleTablesSnapshot();
    QStringList questions;
    // The first ticket is good and the second has a tax without brackets. The question is answered
    // No, which makes the import throw EAbort after a sale has already been loaded; the rollback
    // below has to remove that one too.
    EXPECT_THROW(answering(TImportAnswer::No, questions,
                           [&] {
                               def->ImportFromExcel(workbook(props, {ticket("2105551234", "60.00(YQ)"),
                                                                     ticket("2105551235", "12.5YQ"),
                                                                     ticket("2105551236", "60.00(YQ)")}),
                                                    nullptr, &chooser);
                           }),
                 EAbort);
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("Невозможно загрузить таксы 12.5YQ"))) << questions[0].toStdString();
    session->Rollback();
    EXPECT_EQ(saleTablesSnapshot(), before);
}

namespace {

// A text of n items made by item(i), joined by the separator.
QString repeatedItems(int n, const QString &separator, const std::function<QString(int)> &item)
{
    QStringList items;
    // Reserved up front because some texts here have up to 300,000 items.
    items.reserve(n);
    for (int i = 0; i < n; ++i)
        items << item(i);
    return items.join(separator);
}

// Builds the refusal a cell is expected to give. A value of up to 100 characters is quoted whole,
// a longer one is cut to 100 and followed by the ellipsis character, so a surname of 30,000
// letters still gives a short message.
QString field(const char *name, const QString &value, const QString &reason)
{
    const QString quoted = value.size() > 100 ? value.left(100) + QChar(0x2026) : value;
    return QStringLiteral("Поле ") + QLatin1String(name) + QStringLiteral(": значение \"") + quoted + QStringLiteral("\" ")
        + reason;
}

} // namespace

// Each case ends in a cell that must be refused by its form, size or range alone: no lookup
// called, no question asked, and no tax or payment left on the sale.
TEST_F(ScsSaleExcel, HostileCellsAreRefusedBeforeAnythingIsLookedUp)
{
    const QString surname(30000, QLatin1Char('A'));
    const QString airline(30000, QLatin1Char('7'));
    // Both codes are in the airport table, so this route can be refused for its length and for
    // nothing else. 3000 airports make 2999 legs.
    const QString longRoute = repeatedItems(3000, QStringLiteral("-"), [](int i) { return i % 2 ? QStringLiteral("MOW") : QStringLiteral("MSQ"); });
    // None of these codes exists. If the length were checked after the airports, this cell would
    // cause 300,000 lookups and as many questions.
    const QString unknownCodes = repeatedItems(300000, QStringLiteral("-"), [](int) { return QStringLiteral("ZZZ"); });
    const QString taxes = repeatedItems(100000, QStringLiteral(","), [](int) { return QStringLiteral("1(YQ)"); });
    const QString pays = repeatedItems(100000, QStringLiteral(","), [](int) { return QStringLiteral("CA(1)"); });
    // One more than the 30 taxes a ticket takes; the next line is likewise one over the limit of
    // 10 payments.
    const QString thirtyOne = repeatedItems(31, QStringLiteral(","), [](int) { return QStringLiteral("1(YQ)"); });
    const QString eleven = repeatedItems(11, QStringLiteral(","), [](int) { return QStringLiteral("CA(1)"); });
    // Ten payments are within the count, but the text is too long for its field: ten items of 11
    // characters and nine commas make 119, against a limit of 100.
    const QString longPay = repeatedItems(10, QStringLiteral(","), [](int) { return QStringLiteral("CA(1000.00)"); });
    const QString tooLong = QStringLiteral("длиннее %1 символов");
    const QString notFinite = QStringLiteral("не является конечным числом");
    const QString outOfRange = QStringLiteral("вне допустимого диапазона");
    // Void coupons count towards the limit: nine words of one airport each need 9 coupons and 8
    // voids between them, 17 in all. The limit is 16 until a ticket number tells the blank, and 4
    // once 2105551234 has done so. In the commission case, 100000 on a fare of 0.000001 would be
    // 10^13 percent.
    const struct
    {
        const char *what;
        QList<QPair<const char *, QString>> cells; // the last one is refused
        QString failure;
    } cases[] = {
        {"a surname of 30,000 characters", {{"FioPass", surname}}, field("FioPass", surname, tooLong.arg(100))},
        {"an airline code of 30,000 characters", {{"KodAvia", airline}}, field("KodAvia", airline, tooLong.arg(10))},
        {"a ticket number past its column", {{"SabreNum", QString(31, QLatin1Char('2'))}},
         field("SabreNum", QString(31, QLatin1Char('2')), tooLong.arg(30))},
        {"a fare of 10^20", {{"PSumFare", QStringLiteral("100000000000000000000")}},
         field("PSumFare", QStringLiteral("100000000000000000000"), outOfRange)},
        {"a fare of 1e400", {{"PSumFare", QStringLiteral("1e400")}}, field("PSumFare", QStringLiteral("1e400"), notFinite)},
        {"a total of nan", {{"PSumTotal", QStringLiteral("nan")}}, field("PSumTotal", QStringLiteral("nan"), notFinite)},
        {"a change of -inf", {{"Tax4", QStringLiteral("-inf")}}, field("Tax4", QStringLiteral("-inf"), notFinite)},
        {"a declared fare of inf", {{"PSumFareDecl", QStringLiteral("inf")}}, field("PSumFareDecl", QStringLiteral("inf"), notFinite)},
        {"a percent from a fare near zero",
         {{"PSumFare", QStringLiteral("0.000001")}, {"PSumCom", QStringLiteral("100000")}},
         field("PSumCom", QStringLiteral("100000"), QStringLiteral("даёт процент комиссии вне допустимого диапазона"))},
        {"a main number of inf", {{"MainNum", QStringLiteral("inf")}}, field("MainNum", QStringLiteral("inf"), notFinite)},
        {"a currency E'R", {{"CurFare", QStringLiteral("E'R")}}, field("CurFare", QStringLiteral("E'R"), QStringLiteral("не является кодом валюты"))},
        {"a fare currency of 30,000 characters", {{"CurFareDecl", surname}}, field("CurFareDecl", surname, tooLong.arg(3))},
        {"a route of 3,000 airports", {{"Route", longRoute}},
         field("Route", longRoute, QStringLiteral("даёт 2999 купонов (3000 аэропортов), а бланк вмещает не более 16 купонов"))},
        {"a route of 300,000 unknown codes", {{"Route", unknownCodes}},
         field("Route", unknownCodes, QStringLiteral("даёт 299999 купонов (300000 аэропортов), а бланк вмещает не более 16 купонов"))},
        {"seventeen words of one airport each",
         {{"Route", repeatedItems(9, QStringLiteral(" "), [](int) { return QStringLiteral("MSQ"); })}},
         field("Route", repeatedItems(9, QStringLiteral(" "), [](int) { return QStringLiteral("MSQ"); }),
               QStringLiteral("даёт 17 купонов (9 аэропортов), а бланк вмещает не более 16 купонов"))},
        {"a route past the four coupons of the ticket's blank",
         {{"SabreNum", QStringLiteral("2105551234")}, {"Route", QStringLiteral("MSQ-MOW-LED-FRA-MSQ-MOW")}},
         field("Route", QStringLiteral("MSQ-MOW-LED-FRA-MSQ-MOW"),
               QStringLiteral("даёт 5 купонов (6 аэропортов), а бланк вмещает не более 4 купонов"))},
        {"an airport code past its column", {{"Route", QStringLiteral("MSQ-") + surname}}, field("Route", surname, tooLong.arg(250))},
        {"31 taxes", {{"Tax", thirtyOne}}, field("Tax", thirtyOne, QStringLiteral("содержит 31 позиций, а билет вмещает не более 30"))},
        {"100,000 taxes", {{"Tax", taxes}}, field("Tax", taxes, QStringLiteral("содержит 100000 позиций, а билет вмещает не более 30"))},
        {"a tax of 1e400", {{"Tax", QStringLiteral("10(YQ),1e400(YR)")}}, field("Tax", QStringLiteral("1e400"), notFinite)},
        {"a tax type code past its column", {{"Tax", QStringLiteral("10(") + surname + QStringLiteral(")")}},
         field("Tax", surname, tooLong.arg(10))},
        {"11 payments", {{"Pay", eleven}}, field("Pay", eleven, QStringLiteral("содержит 11 позиций, а билет вмещает не более 10"))},
        {"100,000 payments", {{"Pay", pays}}, field("Pay", pays, QStringLiteral("содержит 100000 позиций, а билет вмещает не более 10"))},
        {"ten payments past the payment text's column", {{"Pay", longPay}}, field("Pay", longPay, tooLong.arg(100))},
        {"a payment of nan", {{"Pay", QStringLiteral("CA(nan)")}}, field("Pay", QStringLiteral("nan"), notFinite)},
        {"a carrier past its column", {{"Route", QStringLiteral("MSQ-FRA")}, {"Carrier", QStringLiteral("B2B2")}},
         field("Carrier", QStringLiteral("B2B2"), tooLong.arg(3))},
        {"a class past its column", {{"Route", QStringLiteral("MSQ-FRA-MSQ")}, {"Class1", QStringLiteral("Y-CC")}},
         field("Class1", QStringLiteral("CC"), tooLong.arg(1))},
        {"a flight number of inf", {{"Route", QStringLiteral("MSQ-FRA")}, {"NumFlight", QStringLiteral("inf")}},
         field("NumFlight", QStringLiteral("inf"), notFinite)},
        {"a date of 30,000 characters", {{"Dat", surname}}, QStringLiteral("Неверная дата ") + surname.left(100) + QChar(0x2026)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        asked.clear();
        std::unique_ptr<TpdSaleExcel> row = newRow();
        // The cells before the last one prepare the row and must be accepted: they run outside the
        // call that catches the failure.
        for (int i = 0; i + 1 < c.cells.size(); ++i)
            row->setProperty(c.cells[i].first, c.cells[i].second);
        // Read after the preparing cells, since a route among them looks up its airports. The
        // comparison then covers the refused cell alone.
        const int before = lookedUp;
        QElapsedTimer timer;
        timer.start();
        const QString message = failure([&] { row->setProperty(c.cells.last().first, c.cells.last().second); });
        // The time is printed for information and not checked, so a slow machine does not fail the
        // test.
        std::printf("[ figures ] %s: refused in %lld ms\n", c.what, timer.elapsed());
        EXPECT_EQ(message, c.failure);
        EXPECT_EQ(lookedUp, before);
        EXPECT_TRUE(asked.isEmpty());
        TpdSale *sale = row->Sale();
        // A cell is taken whole or not at all. In "10(YQ),1e400(YR)" the first tax is good, yet it
        // must not be on the sale once the second is refused.
        EXPECT_EQ(sale->GetTaxList()->Count(), 0);
        EXPECT_EQ(sale->GetPayList()->Count(), 0);
        EXPECT_TRUE(sale->TypeOplTxt().isEmpty());
        // With more than one cell an accepted route may have made coupons already, so an empty
        // coupon list can be asked for in the single-cell cases alone.
        if (c.cells.size() == 1) {
            EXPECT_EQ(sale->GetDetailList()->Count(), 0);
            EXPECT_TRUE(sale->OrigDist().isEmpty());
        }
        session->Rollback();
    }
    EXPECT_TRUE(notices.isEmpty());

    // a blank number that is no finite number, set as the import sets a number
    std::unique_ptr<TpdSaleExcel> row = newRow();
    // SetNum takes a number and not text, so it is called directly. The message shows the number
    // as it was formatted, hence 1e+20 where a text cell would be quoted as typed.
    EXPECT_EQ(failure([&] { row->SetNum(std::numeric_limits<double>::quiet_NaN()); }), field("Num", QStringLiteral("nan"), notFinite));
    EXPECT_EQ(failure([&] { row->SetNum(1e20); }), field("Num", QStringLiteral("1e+20"), outOfRange));

    // what a row may hold still goes in: a known currency not in the book is asked about and
    // refused, 30 taxes and 10 payments are taken, a route fills the blank's four coupons
    row = newRow();
    // XYZ has the form of a currency code, so unlike E'R it gets as far as the lookup. The chooser
    // returns 0, nothing is found, and the cell is then refused.
    EXPECT_EQ(failure([&] { row->setProperty("CurFare", QStringLiteral("XYZ")); }),
              field("CurFare", QStringLiteral("XYZ"), QStringLiteral("- валюта не найдена")));
    // The list was cleared and found empty in the last case above, so this is the one question the
    // cell has raised.
    EXPECT_EQ(asked, QStringList {QStringLiteral("Валюта XYZ не найдена/6009")});
    row->setProperty("Tax", repeatedItems(30, QStringLiteral(","), [](int) { return QStringLiteral("1(YQ)"); }));
    EXPECT_EQ(row->Sale()->GetTaxList()->Count(), 30);
    row->setProperty("Pay", repeatedItems(10, QStringLiteral(","), [](int) { return QStringLiteral("CA(1)"); }));
    EXPECT_EQ(row->Sale()->GetPayList()->Count(), 10);
    // The number goes in first, so the route is measured against the four coupons of its blank:
    // five airports make four legs, which just fits.
    row->setProperty("SabreNum", QStringLiteral("2105551234"));
    row->setProperty("Route", QStringLiteral("MSQ-MOW-LED-FRA-MSQ"));
    EXPECT_EQ(row->Sale()->GetDetailList()->Count(), 4);
    session->Rollback();

    // a route measured before the ticket number told the blank is refused once it does
    row = newRow();
    // With no ticket number yet the limit is 16, so five legs are accepted, and the number that
    // follows is accepted as well. AfterImport is where both are known, and there 5 coupons
    // against 4 are refused.
    row->setProperty("Route", QStringLiteral("MSQ-MOW-LED-FRA-MSQ-MOW"));
    row->setProperty("SabreNum", QStringLiteral("2105551234"));
    // This message speaks of the finished route, so it names no field, quotes no value and gives
    // no count of airports.
    EXPECT_EQ(failure([&] { row->AfterImport(0); }), QStringLiteral("Маршрут даёт 5 купонов, а бланк вмещает не более 4 купонов"));
    session->Rollback();
}

// Here the same kinds of refusal go through the whole import: answered Yes, it skips the bad row
// and carries on; answered No, it stops.
TEST_F(ScsSaleExcel, HostileRowsOfAWorkbookAreAskedAboutOneByOneAndLeaveTheSaleTablesAsTheyWere)
{
    // The column numbers in the hostile list below are positions in this list counted from 0: 4 is
    // Route, 7 is FioPass. SabreNum comes before Route, so the route is measured against four
    // coupons and not 16.
    const QStringList props {QStringLiteral("KodAvia"), QStringLiteral("SabreNum"), QStringLiteral("CurFare"),
                             QStringLiteral("PSumFare"), QStringLiteral("Route"), QStringLiteral("Tax"),
                             QStringLiteral("Pay"), QStringLiteral("FioPass")};
    // A ticket that loads without questions: 245.00 and a tax of 60.00 are paid with 305.00. The
    // hostile rows differ from it in one cell each, apart from the number.
    auto ticket = [](const QString &number) {
        return QStringList {QStringLiteral("628"), number, QStringLiteral("EUR"), QStringLiteral("245.00"),
                            QStringLiteral("MSQ-FRA-MSQ"), QStringLiteral("60.00(YQ)"), QStringLiteral("CA(305.00)"),
                            QStringLiteral("Ivanov/Ivan")};
    };
    const QString surname(30000, QLatin1Char('A'));
    const QString route = repeatedItems(3000, QStringLiteral("-"), [](int) { return QStringLiteral("MSQ"); });
    struct Hostile
    {
        int column;
        QString cell;
        QString refusal;
    };
    const QList<Hostile> hostile {
        {4, route, field("Route", route, QStringLiteral("даёт 2999 купонов (3000 аэропортов), а бланк вмещает не более 4 купонов"))},
        {7, surname, field("FioPass", surname, QStringLiteral("длиннее 100 символов"))},
        {0, surname, field("KodAvia", surname, QStringLiteral("длиннее 10 символов"))},
        {3, QStringLiteral("100000000000000000000"), field("PSumFare", QStringLiteral("100000000000000000000"), QStringLiteral("вне допустимого диапазона"))},
        {3, QStringLiteral("1e400"), field("PSumFare", QStringLiteral("1e400"), QStringLiteral("не является конечным числом"))},
        {3, QStringLiteral("nan"), field("PSumFare", QStringLiteral("nan"), QStringLiteral("не является конечным числом"))},
        {3, QStringLiteral("inf"), field("PSumFare", QStringLiteral("inf"), QStringLiteral("не является конечным числом"))},
        {2, QStringLiteral("E'R"), field("CurFare", QStringLiteral("E'R"), QStringLiteral("не является кодом валюты"))},
        {5, repeatedItems(31, QStringLiteral(","), [](int) { return QStringLiteral("1(YQ)"); }),
         field("Tax", repeatedItems(31, QStringLiteral(","), [](int) { return QStringLiteral("1(YQ)"); }),
               QStringLiteral("содержит 31 позиций, а билет вмещает не более 30"))},
        {6, repeatedItems(11, QStringLiteral(","), [](int) { return QStringLiteral("CA(1)"); }),
         field("Pay", repeatedItems(11, QStringLiteral(","), [](int) { return QStringLiteral("CA(1)"); }),
               QStringLiteral("содержит 11 позиций, а билет вмещает не более 10"))},
    };
    QList<QStringList> rows {ticket(QStringLiteral("2105551234"))};
    for (int i = 0; i < hostile.size(); ++i) {
        // The ten hostile rows get the numbers 2105551240 to 2105551249, so none repeats another
        // or the good ticket's 2105551234.
        QStringList row = ticket(QStringLiteral("21055512%1").arg(40 + i));
        row[hostile[i].column] = hostile[i].cell;
        rows << row;
    }
    std::unique_ptr<TpdExcelImport> def = definition("TpdSaleExcel", props);
    session->Commit();
    // Taken after the commit, so it holds the state that a rollback returns to.
    const QString before = saleTablesSnapshot();
    QStringList questions;
    answering(TImportAnswer::Yes, questions, [&] { def->ImportFromExcel(workbook(props, rows), nullptr, &chooser); });
    // the good row is a sale; every hostile row was asked about, naming its field and quoting
    // at most 100 characters of each cell
    EXPECT_EQ(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 1);
    // The loop below reads questions by the index of the hostile row, so the counts have to agree
    // before it starts.
    ASSERT_EQ(questions.size(), hostile.size());
    for (int i = 0; i < hostile.size(); ++i) {
        // The start and the end are compared separately, because the part between them quotes the
        // cells of the row.
        EXPECT_TRUE(questions[i].startsWith(QStringLiteral("Запись \r\n"))) << i;
        EXPECT_TRUE(questions[i].endsWith(QStringLiteral("\r\n") + hostile[i].refusal
                                          + QStringLiteral("\r\n не может быть загружена. Продолжить?")))
            << questions[i].left(2000).toStdString();
        // Eight cells of at most 100 characters, plus a refusal that quotes 100 more, stay below
        // this bound, while a single cell quoted whole at 30,000 would break it.
        EXPECT_LT(questions[i].size(), 1200) << i;
    }
    // answered No, the import stops and the caller's rollback leaves the tables as they were
    session->Rollback();
    EXPECT_EQ(saleTablesSnapshot(), before);
    questions.clear();
    EXPECT_THROW(answering(TImportAnswer::No, questions,
                           [&] {
                               // The good ticket comes first, so a sale has been loaded by the
                               // time the second row, the one with the long route, stops the
                               // import.
                               def->ImportFromExcel(workbook(props, {ticket(QStringLiteral("2105551234")), rows[1]}),
                                                    nullptr, &chooser);
                           }),
                 EAbort);
    EXPECT_EQ(questions.size(), 1);
    session->Rollback();
    EXPECT_EQ(saleTablesSnapshot(), before);
}

// A spreadsheet cell holds at most 32767 characters and libxlsxwriter refuses to write more, so
// workbook() cannot make these files. Their XML is written by hand and zipped.
TEST_F(ScsSaleExcel, WorkbooksWithCellsPastASheetAreRefusedAndChangeNothing)
{
    const QStringList props {QStringLiteral("SabreNum"), QStringLiteral("Route"), QStringLiteral("Tax"), QStringLiteral("Pay")};
    std::unique_ptr<TpdExcelImport> def = definition("TpdSaleExcel", props);
    session->Commit();
    const QString before = saleTablesSnapshot();
    // raw sheets: a heading row, a good ticket, then the crafted one
    auto sheet = [&](const QString &name, const std::function<void(QFile &)> &cell) {
        // The parts are laid out in a folder named after the workbook, zipped into the file and
        // then removed.
        const QString parts = dir.filePath(name + QStringLiteral(".parts"));
        QDir().mkpath(parts + QStringLiteral("/xl/worksheets"));
        QFile book(parts + QStringLiteral("/xl/workbook.xml"));
        EXPECT_TRUE(book.open(QIODevice::WriteOnly));
        // The sheet refers to rId1, but no relationships part is written, so the test depends on
        // the reader reaching sheet1.xml without one.
        book.write("<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                   "<sheet name=\"1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
        book.close();
        QFile data(parts + QStringLiteral("/xl/worksheets/sheet1.xml"));
        EXPECT_TRUE(data.open(QIODevice::WriteOnly));
        data.write("<worksheet><sheetData><row r=\"1\">");
        // These cells carry no reference, so their columns follow from their order.
        for (int c = 0; c < props.size(); ++c)
            data.write("<c t=\"inlineStr\"><is><t>" + props[c].toUtf8() + "</t></is></c>");
        // Row 2 is a valid ticket, there to show that not even the rows before the oversized cell
        // are loaded. Row 3 is left open for the crafted cell.
        data.write("</row><row r=\"2\"><c t=\"inlineStr\"><is><t>2105551234</t></is></c>"
                   "<c t=\"inlineStr\"><is><t>MSQ-FRA</t></is></c></row><row r=\"3\">"
                   "<c t=\"inlineStr\"><is><t>2105551235</t></is></c>");
        cell(data);
        data.write("</row></sheetData></worksheet>");
        // Closed before zipping, so that the buffered end of the sheet is on disk.
        data.close();
        const QString path = dir.filePath(name);
        ZipFiles(path, parts, QStringLiteral("*"), QString(), true);
        QDir(parts).removeRecursively();
        return path;
    };
    auto inlineCell = [](const QByteArray &ref, const QString &text) {
        // The reference and the text are captured by value, because the returned function is
        // called long after the arguments are gone. The reference is written out since C3 and D3
        // skip columns of their row.
        return [ref, text](QFile &f) {
            f.write("<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text.toUtf8() + "</t></is></c>");
        };
    };
    // The texts are far past the limit: 300,000 codes with their hyphens make 1,199,999
    // characters, and 100,000 taxes or payments with their commas make 599,999 each.
    const struct
    {
        const char *name;
        std::function<void(QFile &)> cell;
        const char *ref;
    } cases[] = {
        {"codes.xlsx", inlineCell("B3", repeatedItems(300000, QStringLiteral("-"), [](int) { return QStringLiteral("ZZZ"); })), "B3"},
        {"taxes.xlsx", inlineCell("C3", repeatedItems(100000, QStringLiteral(","), [](int) { return QStringLiteral("1(YQ)"); })), "C3"},
        {"pays.xlsx", inlineCell("D3", repeatedItems(100000, QStringLiteral(","), [](int) { return QStringLiteral("CA(1)"); })), "D3"},
        {"inline.xlsx",
         [](QFile &f) {
             // 200 MB of one inline string, written in pieces
             f.write("<c r=\"B3\" t=\"inlineStr\"><is><t>");
             // One piece of 1,048,576 letters is written 200 times, so the test itself never holds
             // the whole cell. A repeated letter packs well, so the workbook stays far smaller
             // than what it unpacks to.
             const QByteArray piece(1 << 20, 'x');
             for (int i = 0; i < 200; ++i)
                 f.write(piece);
             f.write("</t></is></c>");
         },
         "B3"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = sheet(QString::fromLatin1(c.name), c.cell);
        QElapsedTimer timer;
        timer.start();
        const int looked = lookedUp;
        // The refusal names the file and the cell but quotes nothing of its content, unlike the
        // refusals of single fields.
        EXPECT_EQ(failure([&] { def->ImportFromExcel(path, nullptr, &chooser); }),
                  QStringLiteral("Не удалось прочитать файл ") + path + QStringLiteral(": ячейка ") + QLatin1String(c.ref)
                      + QStringLiteral(" длиннее 32767 символов"));
        std::printf("[ figures ] %s: %lld KB, refused in %lld ms\n", c.name, QFileInfo(path).size() / 1024, timer.elapsed());
        EXPECT_EQ(lookedUp, looked);
        // There is no rollback before this check: the file must be refused before the good ticket
        // in row 2 has reached the tables.
        EXPECT_EQ(saleTablesSnapshot(), before);
    }
}

TEST_F(ScsSaleExcel, TheErrorFileIsWrittenWholeOrTheOldOneStays)
{
    const QStringList props {QStringLiteral("SabreNum"), QStringLiteral("FioPass")};
    std::unique_ptr<TpdExcelImport> def = definition("TpdSaleExcel", props);
    session->Commit();
    const QString surname(300, QLatin1Char('A'));
    // Written once and imported twice, first with an error file that can be written and then with
    // one that cannot.
    const QString book = workbook(props, {{QStringLiteral("2105551234"), surname}});
    const QString errors = dir.filePath(QStringLiteral("errors.txt"));
    // The handler below captures this variable by reference, so changing it later sends the second
    // import to another file.
    QString target = errors;
    // With Yes the import goes on past the refused row and gets to writing the error file, instead
    // of stopping with an exception.
    const TImportQuestionHandler kept = SetImportQuestionHandler([](const QString &, bool) { return TImportAnswer::Yes; });
    const TImportErrorFileHandler keptFile = SetImportErrorFileHandler([&] { return target; });
    const TAskYesNoHandler keptAsk = SetAskYesNoHandler([](const QString &, TQuestionKind) { return true; });
    {
        // The old text must be gone afterwards: the comparison below is with the whole file, so a
        // new line added after OLD would fail it. The block closes the file before the import
        // writes to it.
        QFile old(errors);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("OLD\n");
    }
    def->ImportFromExcel(book, nullptr, &chooser);
    QFile written(errors);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // the error line keeps the cells whole; the message quotes the start of the value
    EXPECT_EQ(QString::fromUtf8(written.readAll()),
              QStringLiteral("\t2105551234\t") + surname + QLatin1Char('\t') + field("FioPass", surname, QStringLiteral("длиннее 100 символов"))
                  + QLatin1Char('\n'));
    written.close();
    // a file that cannot be written fails with the system's reason and leaves nothing beside it
    target = dir.filePath(QStringLiteral("folder"));
    // A folder with the name of the error file: it exists, but it cannot be replaced by or written
    // as a file.
    ASSERT_TRUE(QDir().mkpath(target));
    const QString message = failure([&] { def->ImportFromExcel(book, nullptr, &chooser); });
    EXPECT_TRUE(message.startsWith(QStringLiteral("Не удалось записать файл ") + target + QStringLiteral(": ")))
        << message.toStdString();
    // The wording of the reason depends on the system, so the test asks just that something
    // follows the prefix.
    EXPECT_GT(message.size(), (QStringLiteral("Не удалось записать файл ") + target + QStringLiteral(": ")).size());
    // Hidden files are listed too, so a temporary file left behind would show up. The filter
    // leaves out folders, and the target folder is checked by itself in the next step.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList {QStringLiteral("errors.txt"), QStringLiteral("tickets.xlsx")}));
    EXPECT_TRUE(QDir(target).isEmpty());
    SetImportQuestionHandler(kept);
    SetImportErrorFileHandler(keptFile);
    SetAskYesNoHandler(keptAsk);
    session->Rollback();
}

TEST_F(ScsSaleExcel, WebRowsGiveTheirSalesTheReferrer)
{
    // This sale and the next one meet all three conditions: booking ABC123, sub-division 9951 and
    // ticket status 1. Each of the three after them misses exactly one.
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
    // The list is told its class before the import fills it. The rows are gathered there and touch
    // no sale until ScsApplyWebReferrers is called.
    rows.SetPDClass(&TpdScsSaleExcelWeb::staticMetaObject);
    def->ImportFromExcel(workbook(props, {{QStringLiteral("ABC123"), QStringLiteral("77")}}), &rows);
    ASSERT_EQ(rows.Count(), 1);

    // The report has a heading with the booking and its referrer, then the number of each ticket
    // that was given it, with line breaks between the lines and none at the end.
    EXPECT_EQ(ScsApplyWebReferrers(session, id(9951), &rows),
              QStringLiteral("PNR ABC123 ReferrerID 77\r\n2105550001\r\n2105550002"));
    // The referrer ends up in info1. The coalesce is needed because joining a null gives null and
    // list() skips nulls, so an untouched sale would drop out of the text instead of showing a
    // dash.
    EXPECT_EQ(value(QStringLiteral("select list(scs_sale_id || '=' || coalesce(info1, '-'), ',') from "
                                   "(select * from scs_sale where scs_sale_id between 9961 and 9965 order by scs_sale_id)"))
                  .toString(),
              QStringLiteral("9961=77,9962=77,9963=-,9964=-,9965=-"));
}

} // namespace
