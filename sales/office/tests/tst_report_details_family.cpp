// The shared layers of the ticket dialog family on a real database, driven through their widgets:
// the route check of saving, the coupon checks, the numbering of the coupons the dialog adds, the
// payments of a ticket sent for payment or tied to a closed invoice, the breakdown rebuilt from
// the taxes, the box "PD", the original fare, the source window and the sold ticket of a refund.
// The layers are not registered; small dialogs of this test give them coupon-type choices.
// Screenshots go to the build folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_frame_oplata.h>
#include <sales/office/windows/scs_frame_tax.h>
#include <sales/office/windows/scs_report_details_base5.h>

#include <sales/office/sales_office.h>

#include <finance/model/fin_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <flow/flow.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <forms/base/form_base_message.h>
#include <forms/base/localization_res.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/tests/forms_testing.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/tests/db_fixture.h>
#include <sales/model/scs_pd_common.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>

#include <QAction>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// These ids have to match the rows init() inserts: 9902 is the currency of the sales, payments and
// taxes the helpers write, and the 960x values are rows of scs_type_pay. A changed number has to
// be changed in both places.
constexpr int Usd = 9902;
constexpr int PayCash = 9601, PayInvoice = 9604, PayExchange = 9603, PayCard = 9605;
constexpr int ProcSale = 7005;
constexpr int OpSale = 9701, OpRefund = 9702, OpAnnul = 9703;
constexpr int Msq = 9101, Fra = 9102, Lon = 9103;
constexpr int TaxYq = 9501, TaxYr = 9502;

// Every coupon type is a choice of the test dialogs.
void offerAllCouponTypes(TFormReportDetailsBase2 *dialog)
{
    // column() hands out a copy here, so the new choices take effect only when setColumn() puts
    // the edited column back.
    TbrxDBGrid *grid = dialog->DBGrid();
    GridColumn type = grid->column(dialog->TypeColumn());
    // The position in this list equals the type stored in type_coup: 0 is V-Void, 1 F-Flight, 2
    // S-Arnk, 4 R-Refund, 5 N-No. The tests lean on that order, since one reads item 1 as F-Flight
    // and another expects the Right key to store type 1.
    type.editor.items = QStringList {QStringLiteral("V-Void"), QStringLiteral("F-Flight"), QStringLiteral("S-Arnk"),
                                     QStringLiteral("O-Pay"), QStringLiteral("R-Refund"), QStringLiteral("N-No")};
    grid->setColumn(dialog->TypeColumn(), type);
}

} // namespace

// The least members of the family: the coupon-type choices, as a registered member gives them.
class TFormTestTicket2 : public TFormReportDetailsBase2
{
    Q_OBJECT
public:
    // open() passes on only the meta-object of the class. Qt can build an object from a
    // meta-object only through a constructor marked Q_INVOKABLE, so this mark and the parameter
    // list have to stay.
    Q_INVOKABLE explicit TFormTestTicket2(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormReportDetailsBase2(owner, keySuffix)
    {
    }
    // No test calls this itself, yet theLayersAreShown finds the choices in the column after
    // opening, so the base class asks for them while the dialog is being set up.
    void FillCouponTypes() override { offerAllCouponTypes(this); }
};

// The same choices on the layer with payments and fare calculation. The class is used only by the
// row of theLayersAreShown that checks this layer by itself.
class TFormTestTicket3 : public TFormReportDetailsBase3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormTestTicket3(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormReportDetailsBase3(owner, keySuffix)
    {
    }
    void FillCouponTypes() override { offerAllCouponTypes(this); }
};

// The same choices on the layer with the passenger data. As it builds on the layer of payments,
// tests of payments, card and source open this class through open5() and keep a pointer to
// TFormReportDetailsBase3.
class TFormTestTicket5 : public TFormReportDetailsBase5
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TFormTestTicket5(QWidget *owner = nullptr, const QString &keySuffix = QString())
        : TFormReportDetailsBase5(owner, keySuffix)
    {
    }
    void FillCouponTypes() override { offerAllCouponTypes(this); }
};

// A test first writes its sale with the add helpers, then calls open(), then works the widgets and
// reads the result back with plain(). One object of this class serves all test functions, so
// init() resets the members that a former test may have changed, and cleanup() gives back the
// global handlers and the database.
class TestReportDetailsFamily : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestReportDetailsFamily() : ListFormFixture(QStringLiteral("report_details_family_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theLayersAreShown_data();
    void theLayersAreShown();
    void theRouteIsChainedOnSaving_data();
    void theRouteIsChainedOnSaving();
    void couponsNeedTheFieldsOfTheirType_data();
    void couponsNeedTheFieldsOfTheirType();
    void departuresAreInOrderExceptForAnAnnulment();
    void addedCouponsAreNumberedOnFromTheHighest();
    void aTicketSentForPaymentKeepsItsPayments();
    void aClosedInvoiceLocksPaymentsAndCurrency();
    void theBreakdownIsRebuiltOnRequest();
    void thePdBoxMarksEveryTaxAndDetail();
    void anExchangeShowsTheOriginalFare();
    void theSourceWindowShowsTheSourceText();
    void theSoldTicketOpensInItsOwnDialog();
    void arrowKeysSwitchTheCouponType();
    void aMissingCardNumberIsAskedAbout();
    void englishCaptionsOfTheLayers();

private:
    // The default num is the same for each sale, so two sales of one test share a blank number
    // unless told otherwise; theSoldTicketOpensInItsOwnDialog depends on it. A countCoupon of 4
    // takes the four-coupon blank type 9201, and any other value takes the one-coupon type 9202.
    void addSale(int id, int status, const QList<std::pair<int, double>> &pays, int operation = OpSale,
                 double num = 1234567890, int countCoupon = 4);
    // A coupon: number, type, departure and arrival airports (0 none), flight date (none when
    // invalid), carrier, class and fare basis.
    void addCoupon(int sale, int number, int type, int from, int to, const QDate &date = QDate(),
                   const QString &carrier = QString(), const QString &cls = QString(), const QString &fareBasis = QString());
    // A pd of 1 marks the tax as paid earlier, which keeps it out of the total of the sale.
    void addTax(int sale, int type, double sum, int pd = 0);
    void addTaxDetail(int sale, int type, double sum, int pd = 0);
    // The returned pointer belongs to the member dialog. The next call of open() destroys that
    // dialog and its sale, so a test has to take the new pointer and fetch its lists again.
    TFormReportDetailsBase2 *open(const QMetaObject *cls, int id, int mode = TParamsEdit::mdEdit);
    TFormReportDetailsBase5 *open5(int id, int mode = TParamsEdit::mdEdit)
    {
        // The cast is unchecked and holds because the class passed to open() is TFormTestTicket5,
        // which derives from TFormReportDetailsBase5.
        return static_cast<TFormReportDetailsBase5 *>(open(&TFormTestTicket5::staticMetaObject, id, mode));
    }
    // The text of the warning box a step shows (answered with its default button).
    QString warningOf(const std::function<void()> &step);

    // Takes both the plain messages and the yes/no questions, in the order they come. Boxes shown
    // directly as a QMessageBox do not land here; those are read through warningOf() or
    // answerModal().
    QStringList messages;
    // The answer the question handler returns; a test sets it before the step that asks.
    bool yes = true;
    int asked = 0;
    // The handlers in place before init(), given back by cleanup().
    TShowMessageHandler previousMessages;
    TAskYesNoHandler previousAsk;
    // The last id given out. The helpers increase it before use, so the first payment, coupon or
    // tax of a test gets 9801, and the tables share one sequence.
    int nextId = 9800;
    // The order of these three members matters: params is built on a raw pointer to the sale, and
    // the dialog on a raw pointer to params. Members are destroyed in reverse, so the dialog goes
    // first and the sale last.
    std::unique_ptr<TpdSale> sale;
    std::unique_ptr<TParamsEditFlow> params;
    std::unique_ptr<TFormReportDetailsBase2> dialog;
};

void TestReportDetailsFamily::init()
{
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    RegisterSysClasses();
    RegisterCommonClasses();
    RegisterRefbooksClasses();
    RegisterFlowClasses();
    RegisterSalesModelClasses();
    RegisterSalesOfficeClasses();
    FinCheckRegisterFactory() = nullptr;
    // init() runs before each test function and each data row, so what is registered here is taken
    // back in cleanup().
    RegisterSalesOfficeWindows();
    SetupNamedSQL();
    // The named statements are read from the source tree at run time. A test that reaches a
    // statement of another module needs the folder of that module in this list.
    for (const char *folder : {"/refbooks/sql/", "/flow/sql/", "/finance/model/sql/", "/sales/model/sql/", "/sales/reports/sql/",
                               "/fiscal/sql/", "/sales/office/sql/"})
        LoadNamedTextFolder(sourceDir() + QLatin1String(folder));
    // Rows that others refer to come first, so that references hold at each insert: org before
    // pdr, people and pdr before employes, flow_type before flow_process_in, bso_type before
    // scs_typebso_num. The row of process 7005 ties the sales to the class TpdSale and to the form
    // TFormReportDetailsBase1.
    for (const char *row : {
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9901, 'BYN', 'Бел. рубль', 2, 1)",
             "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9902, 'USD', 'Доллар США', 2, 1)",
             "INSERT INTO org (org_id, name) VALUES (9401, 'Агентство')",
             "INSERT INTO pdr (pdr_id, name, org_id) VALUES (9451, 'Касса', 9401)",
             "INSERT INTO people (id, name) VALUES (9551, 'Петрова')",
             "INSERT INTO employes (id, kod, people_id, pdr_id, is_mol) VALUES (9511, 'KASSA', 9551, 9451, 1)",
             "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
             "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
             "VALUES (7005, 'SALE', 'Продажа', 9801, 'TpdSale', 1, 'TFormReportDetailsBase1')",
             "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9701, 'S', 1, 'Продажа')",
             "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9702, 'R', 2, 'Возврат')",
             "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9703, 'V', 3, 'Аннулирование')",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9601, 'CA', 'CA', 1, 'Наличные', 1)",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9603, 'EX', 'EX', 4, 'Обмен', 0)",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, type_add_inf, is_create_invoice) "
             "VALUES (9604, 'IN', 'IN', 3, 'Счет', 0, 2, 1)",
             "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check, type_add_inf) "
             "VALUES (9605, 'CC', 'CC', 2, 'Карта', 2, 3)",
             "INSERT INTO scs_type_tax (id, kod, name, short_name, analitic) VALUES (9501, 'YQ', 'Топливный сбор', 'YQ', '1')",
             "INSERT INTO scs_type_tax (id, kod, name, short_name, analitic) VALUES (9502, 'YR', 'Сбор перевозчика', 'YR', '2')",
             "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon) VALUES (9201, 'TKT4', 'TKT', 'Билет', '555', 4)",
             "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon) VALUES (9202, 'TKT1', 'TKT', 'Билет', '555', 1)",
             "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
             "VALUES (9211, 9201, '12', 10, 0, 1, 1, 0)",
             "INSERT INTO airport (airport_id, kod, name, code_sim) VALUES (9101, 'MSQ', 'Минск', 'MSQ')",
             "INSERT INTO airport (airport_id, kod, name, code_sim) VALUES (9102, 'FRA', 'Франкфурт', 'FRA')",
             "INSERT INTO airport (airport_id, kod, name, code_sim) VALUES (9103, 'LHR', 'Лондон', 'LHR')",
             "INSERT INTO scs_validator_org (scs_validator_org_id, org_id, validator, kod, name) VALUES (9301, 9401, 'MSQ123', 1234, 'Минск')",
         })
        exec(QString::fromUtf8(row));
    TDMSession *s = env->session();
    s->Commit();
    // The session gets currency 9901, while the sales, payments and taxes of the helpers are in
    // 9902 with a rate of 1, so their sums need no conversion between fare and payment.
    SetNdeCurrencyID(s, TObjectID::fromInt(9901));
    SetDateWork(s, TDateTime::fromDate(QDate::currentDate()));
    // Loads the employee inserted above, so it has to come after the rows are in place.
    std::unique_ptr<TpdMol> mol(new TpdMol(s));
    mol->Load(TObjectID::fromInt(9511));
    SetCurrentMol(s, mol.get());
    s->Commit();
    // FiscalMode() is a global switch; it is set off here and again in cleanup(), so that a test
    // that turns it on cannot affect the next one.
    FiscalMode() = false;
    messages.clear();
    yes = true;
    asked = 0;
    // Starting again at 9800 is possible because each test gets its own environment from
    // makeEnv().
    nextId = 9800;
    // With this handler a message is recorded and the code goes on at once, where a real box would
    // wait for a click.
    previousMessages = SetShowMessageHandler([this](const QString &text) { messages << text; });
    // Records the question, counts it and answers with the value of yes at that moment. As the
    // count and the text are kept apart, a test may clear messages and still compare the running
    // count.
    previousAsk = SetAskYesNoHandler([this](const QString &text, TQuestionKind) {
        messages << text;
        ++asked;
        return yes;
    });
}

void TestReportDetailsFamily::cleanup()
{
    // The dialog uses params, and params uses the sale, so they go in this order. All three were
    // made on the session of the environment and have to be gone before dropEnv().
    dialog.reset();
    params.reset();
    sale.reset();
    SetShowMessageHandler(previousMessages);
    SetAskYesNoHandler(previousAsk);
    FiscalMode() = false;
    UnregisterSalesOfficeWindows();
    dropEnv();
}

void TestReportDetailsFamily::addSale(int id, int status, const QList<std::pair<int, double>> &pays, int operation, double num,
                                      int countCoupon)
{
    // The total is the sum of the payments, and the insert below uses it for the fare, the
    // declared fare and the total alike. Payments of 60 and 40 give 100 in all three, so a test
    // with taxes that needs a true fare has to correct it afterwards.
    double total = 0;
    for (const auto &p : pays)
        total += p.second;
    // The argument status goes to the column ticket_status; the separate column status is fixed at
    // 1, in work. Marker %3 is filled twice, as the number num and as the text sabre_num, and the
    // format 'f' with no decimals writes 1234567890 without an exponent.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, flow_process_in_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, dat, "
                        "ticket_status, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_total, "
                        "kurs_fare, e_ticket, alien, bso_type_id, validator, org_id, status) values "
                        "(%1, %2, %3, 4, 555, '555', '%3', 4, CURRENT_DATE, %4, %5, %5, %6, %7, %7, %7, 1, 0, 1, %8, 'MSQ123', "
                        "9401, 1)")
             .arg(id)
             .arg(ProcSale)
             .arg(QString::number(num, 'f', 0))
             .arg(status)
             .arg(Usd)
             .arg(operation)
             .arg(total)
             .arg(countCoupon == 4 ? 9201 : 9202));
    // With course and kurs of 1 the payment has the same sum in its own currency and in that of
    // the fare. The add_num column is left out, which is what makes a card payment count as one
    // without a card number.
    for (const auto &p : pays)
        exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                            "course, kurs, num_check) values (%1, %2, %3, %4, %4, %5, %5, 1, 1, 0)")
                 .arg(++nextId)
                 .arg(id)
                 .arg(p.first)
                 .arg(Usd)
                 .arg(p.second));
    env->session()->Commit();
}

void TestReportDetailsFamily::addCoupon(int saleId, int number, int type, int from, int to, const QDate &date,
                                        const QString &carrier, const QString &cls, const QString &fareBasis)
{
    // An id of 0 becomes null and not the number 0, so the coupon is stored with no airport at
    // all.
    const auto idOrNull = [](int id) { return id ? QString::number(id) : QStringLiteral("null"); };
    // The last six values are filled by one call of arg(), which replaces its markers in a single
    // pass, so a percent sign in a value would not be taken for a marker. Qt reads %10 as marker
    // ten, not as marker one followed by a zero.
    exec(QStringLiteral("insert into scs_sale_detail (id, scs_sale_id, num_coup, type_coup, airport_id, airport_to_id, date_orig, "
                        "carrier, class, farebasis_code) values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
             .arg(++nextId)
             .arg(saleId)
             .arg(number)
             .arg(type)
             .arg(idOrNull(from), idOrNull(to),
                  date.isValid() ? QLatin1Char('\'') + date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'')
                                 : QStringLiteral("null"),
                  carrier.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + carrier + QLatin1Char('\''),
                  cls.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + cls + QLatin1Char('\''),
                  fareBasis.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + fareBasis + QLatin1Char('\'')));
    env->session()->Commit();
}

void TestReportDetailsFamily::addTax(int saleId, int type, double sum, int pd)
{
    // One sum fills both psum and psum_fare, which agree because the currencies are the same and
    // the rate is 1.
    exec(QStringLiteral("insert into scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd) "
                        "values (%1, %2, %3, %4, %4, 1, %5, %5, %6)")
             .arg(++nextId)
             .arg(saleId)
             .arg(type)
             .arg(Usd)
             .arg(sum)
             .arg(pd));
    env->session()->Commit();
}

void TestReportDetailsFamily::addTaxDetail(int saleId, int type, double sum, int pd)
{
    // The breakdown is a table of its own with no link to a line of scs_tax, so a test can store
    // sums that do not match the taxes.
    exec(QStringLiteral("insert into scs_tax_detail (scs_tax_detail_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, "
                        "psum, psum_fare, pd) values (%1, %2, %3, %4, %4, 1, %5, %5, %6)")
             .arg(++nextId)
             .arg(saleId)
             .arg(type)
             .arg(Usd)
             .arg(sum)
             .arg(pd));
    env->session()->Commit();
}

TFormReportDetailsBase2 *TestReportDetailsFamily::open(const QMetaObject *cls, int id, int mode)
{
    // The old dialog has to go before the sale and params it works on are replaced in the next
    // lines.
    dialog.reset();
    sale = std::make_unique<TpdSale>(env->session());
    sale->Load(TObjectID::fromInt(id));
    params = std::make_unique<TParamsEditFlow>(sale.get(), mode, env->session());
    // The cast is unchecked, so cls has to be a class derived from TFormReportDetailsBase2.
    dialog.reset(static_cast<TFormReportDetailsBase2 *>(TFormBaseDBGridDlg::CreateWithParams(cls, params.get(), QStringLiteral("DEF"))));
    // The details are loaded before the window is shown, and by the time open() returns, the
    // dialog has already added missing coupons and set its locks.
    dialog->LoadDetails();
    dialog->show();
    // The tests that type or press keys need the window to have the focus.
    dialog->activateWindow();
    // A window that is not exposed only gives a warning and the dialog is returned all the same,
    // so a later failure on focus or keys may have its cause here.
    if (!QTest::qWaitForWindowExposed(dialog.get()))
        qWarning("dialog not exposed");
    return dialog.get();
}

QString TestReportDetailsFamily::warningOf(const std::function<void()> &step)
{
    QString text;
    // The answer has to be prepared before the step runs, because a modal box keeps step() from
    // returning until something closes it.
    answerModal([&](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            // Title and text are joined with a bar, so one comparison covers both. If no message
            // box comes, the result stays empty, which the callers take as "no warning".
            text = box->windowTitle() + QLatin1Char('|') + box->text();
            // Falls back to reject() for a box without an OK button, since the step could not go
            // on with the box still open.
            box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
        } else {
            modal->close();
        }
    });
    step();
    return text;
}

// --- the layers shown ------------------------------------------------------------------------------

void TestReportDetailsFamily::theLayersAreShown_data()
{
    // The number is that of the base class: 2, 3 or 5.
    QTest::addColumn<int>("layer");
    QTest::newRow("coupons and taxes") << 2;
    QTest::newRow("payments and fare calculation") << 3;
    QTest::newRow("passenger data") << 5;
}

void TestReportDetailsFamily::theLayersAreShown()
{
    QFETCH(int, layer);
    addSale(9001, 2, {{PayCash, 130}});
    addCoupon(9001, 1, 1, Msq, Fra, QDate(2026, 3, 10), QStringLiteral("555"), QStringLiteral("Y"), QStringLiteral("YOW"));
    addTax(9001, TaxYq, 10);
    addTax(9001, TaxYr, 20);
    // One body serves the three layers. The pointer stays that of the lowest one, and the checks
    // that need a higher layer cast it further down.
    const QMetaObject *cls = layer == 2 ? &TFormTestTicket2::staticMetaObject
                             : layer == 3 ? &TFormTestTicket3::staticMetaObject
                                          : &TFormTestTicket5::staticMetaObject;
    TFormReportDetailsBase2 *d = open(cls, 9001);
    QCOMPARE(d->pcTax->tabText(0), QStringLiteral("Сборы"));
    QCOMPARE(d->pcTax->tabText(1), QStringLiteral("Подробно"));
    // two taxes of 10 and 20
    QCOMPARE(d->pcTax->tabToolTip(0), QStringLiteral("Сборы(кол-во 2, Сумма 30.00)"));
    // the type choices of the member reach the column
    QCOMPARE(d->DBGrid()->column(d->TypeColumn()).editor.items.value(1), QStringLiteral("F-Flight"));
    // The rate shows six decimals, the sum of money two.
    QCOMPARE(d->edKursFare->DecimalPlaces(), 6);
    QCOMPARE(d->edPSumFare->DecimalPlaces(), 2);
    // the revision grows by one mark a layer
    QCOMPARE(d->GetRevision().count(QStringLiteral("$Revision:1.0$")), layer == 2 ? 2 : layer == 3 ? 3 : 4);
    // Only layers 3 and 5 get here, and both derive from TFormReportDetailsBase3, so the cast
    // holds.
    if (layer >= 3) {
        auto *d3 = static_cast<TFormReportDetailsBase3 *>(d);
        QCOMPARE(d3->pcTax->tabText(2), QStringLiteral("FC"));
        QCOMPARE(d3->edPsumTotalReadOnly->EditLabel()->text(), QStringLiteral("Итоговая сумма"));
        QCOMPARE(d3->grOplata->toolTip(), QStringLiteral("Оплата(кол-во 1, Сумма 130.00)"));
        // The card button stays hidden because the only payment is in cash;
        // aMissingCardNumberIsAskedAbout opens a card payment and finds it visible.
        QVERIFY(d3->btnFcOptimize->isVisible());
        QVERIFY(!d3->btnCC->isVisible());
    }
    saveScreenshot(d, QStringLiteral("report_details_base%1").arg(layer));
}

// --- coupons ---------------------------------------------------------------------------------------

void TestReportDetailsFamily::theRouteIsChainedOnSaving_data()
{
    // Two entries make one coupon, and 0 stands for no airport. In {Fra, Msq, Fra, Lon} coupon 1
    // arrives at Msq and coupon 2 departs from Fra, so the pair does not join.
    QTest::addColumn<QList<int>>("airports"); // departure, arrival of each coupon in turn
    QTest::addColumn<QString>("error");
    QTest::newRow("arrives MSQ, departs FRA") << QList<int> {Fra, Msq, Fra, Lon} << QStringLiteral("Введен некорректный маршрут!");
    QTest::newRow("arrives MSQ, departs MSQ") << QList<int> {Fra, Msq, Msq, Lon} << QString();
    // the neighbours of a coupon without airports are not compared with each other
    QTest::newRow("a coupon without airports") << QList<int> {Fra, Msq, 0, 0, Lon, Fra} << QString();
    // Coupon 2 has an arrival but no departure, so there is nothing to compare with the arrival of
    // coupon 1 and the route passes.
    QTest::newRow("departure only missing") << QList<int> {Fra, Msq, 0, Lon} << QString();
    // Coupons 1 and 2 join at Msq, but coupon 2 arrives at Lon and coupon 3 departs from Fra, so
    // the check may not stop after the first good pair.
    QTest::newRow("broken after a good pair") << QList<int> {Fra, Msq, Msq, Lon, Fra, Msq}
                                              << QStringLiteral("Введен некорректный маршрут!");
}

void TestReportDetailsFamily::theRouteIsChainedOnSaving()
{
    QFETCH(QList<int>, airports);
    QFETCH(QString, error);
    // The blank has four coupons, so the dialog fills up the missing ones with void coupons that
    // have no airports. A coupon listed here without a departure is stored as void too, type 0.
    addSale(9002, 2, {{PayCash, 100}});
    // stored out of order: the check takes the coupons by number
    for (int i = airports.size() / 2 - 1; i >= 0; --i)
        addCoupon(9002, i + 1, airports.at(2 * i) ? 1 : 0, airports.at(2 * i), airports.at(2 * i + 1));
    TFormReportDetailsBase3 *d = open5(9002);
    // The remark serves as the trace of saving: it reaches the database only if OK went through.
    d->edRem->lineEdit()->setFocus();
    QTest::keyClicks(d->edRem->lineEdit(), QStringLiteral("route"));
    // OK with the remark still being typed
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    // The route error comes through the message handler, not as a QMessageBox. Comparing the
    // joined list also fails if a second message comes, or any message on a good route.
    QCOMPARE(messages.join(QLatin1Char('|')), error);
    // refused: the dialog stays open; then closed without saving
    QCOMPARE(d->isVisible(), !error.isEmpty());
    if (d->isVisible()) {
        // The typed remark counts as a change, so Cancel asks whether to save; No discards it. The
        // answer is prepared first because the click does not return while the box is open.
        answerModal([](QWidget *modal) { qobject_cast<QMessageBox *>(modal)->button(QMessageBox::No)->click(); });
        d->btnCancel()->click();
    }
    QVERIFY(!d->isVisible());
    // the opener commits what the dialog saved
    env->session()->Commit();
    // A refused save leaves rem null, which reads as an empty text.
    QCOMPARE(plain(QStringLiteral("select rem from scs_sale where scs_sale_id = 9002")).toString(),
             error.isEmpty() ? QStringLiteral("route") : QString());
}

void TestReportDetailsFamily::couponsNeedTheFieldsOfTheirType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("carrier");
    QTest::addColumn<QString>("cls");
    // The value handed to CheckCoupons(). With false neither the class nor the fare basis is asked
    // for: the row "left out" lacks both and still passes.
    QTest::addColumn<bool>("withClass");
    QTest::addColumn<QString>("warning");
    // Stands for a field stored as null in the columns carrier and cls, and for no warning in the
    // last column.
    const QString none;
    QTest::newRow("V-Void needs nothing") << 0 << 0 << 0 << none << none << true << none;
    QTest::newRow("N-No needs nothing") << 5 << 0 << 0 << none << none << true << none;
    QTest::newRow("S-Arnk: airports, no carrier") << 2 << Msq << Fra << none << none << true << none;
    QTest::newRow("S-Arnk without arrival") << 2 << Msq << 0 << none << none << true << QStringLiteral("Не заполнен аэропорт прибытия");
    QTest::newRow("S-Arnk without departure") << 2 << 0 << Fra << none << none << true
                                              << QStringLiteral("Не заполнен аэропорт отправления");
    // This coupon lacks the class and the fare basis as well, yet only the carrier is named.
    // Together with the rows below it fixes the order of the checks: carrier, class, fare basis,
    // with the first gap reported.
    QTest::newRow("F-Flight without carrier") << 1 << Msq << Fra << none << none << true << QStringLiteral("Не заполнен перевозчик");
    QTest::newRow("R-Refund without carrier") << 4 << Msq << Fra << none << none << true << QStringLiteral("Не заполнен перевозчик");
    QTest::newRow("F-Flight without class") << 1 << Msq << Fra << QStringLiteral("555") << none << true
                                            << QStringLiteral("Не заполнен класс обслуживания");
    QTest::newRow("F-Flight without class, left out") << 1 << Msq << Fra << QStringLiteral("555") << none << false << none;
    QTest::newRow("F-Flight without fare basis") << 1 << Msq << Fra << QStringLiteral("555") << QStringLiteral("Y") << true
                                                 << QStringLiteral("Не заполнен уровень тарифa");
}

void TestReportDetailsFamily::couponsNeedTheFieldsOfTheirType()
{
    QFETCH(int, type);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, carrier);
    QFETCH(QString, cls);
    QFETCH(bool, withClass);
    QFETCH(QString, warning);
    // A one-coupon blank, so that the dialog adds no coupons and the check deals with the stored
    // one alone.
    addSale(9003, 2, {{PayCash, 100}}, OpSale, 1234567890, 1);
    // The fare basis is not given, so it is null in each row.
    addCoupon(9003, 1, type, from, to, QDate(), carrier, cls);
    TFormReportDetailsBase2 *d = open(&TFormTestTicket2::staticMetaObject, 9003);
    bool passed = false;
    // The result is false beforehand, so a pass has to come from the call itself.
    const QString shown = warningOf([&] { passed = d->CheckCoupons(withClass); });
    QCOMPARE(shown, warning.isEmpty() ? QString() : QStringLiteral("Предупреждение|") + warning);
    QCOMPARE(passed, warning.isEmpty());
}

void TestReportDetailsFamily::departuresAreInOrderExceptForAnAnnulment()
{
    // coupon 2 flies on the 5th, before coupon 1 on the 10th
    addSale(9004, 2, {{PayCash, 100}});
    addCoupon(9004, 1, 1, Msq, Fra, QDate(2026, 3, 10));
    addCoupon(9004, 2, 1, Fra, Lon, QDate(2026, 3, 5));
    // A void coupon without a date; the dates of the others are still compared, and it does not
    // break their order.
    addCoupon(9004, 3, 0, 0, 0);
    TFormReportDetailsBase2 *d = open(&TFormTestTicket2::staticMetaObject, 9004);
    // Starts as true, so the refusal checked below can only come from the call.
    bool passed = true;
    QCOMPARE(warningOf([&] { passed = d->CheckCouponDates(); }),
             QStringLiteral("Предупреждение|Даты отправлений не стыкуются между собой"));
    QVERIFY(!passed);
    // in order (the 10th, then the 12th; coupon 3 has no date)
    exec(QStringLiteral("update scs_sale_detail set date_orig = '2026-03-12' where scs_sale_id = 9004 and num_coup = 2"));
    env->session()->Commit();
    // The open dialog still holds the dates it loaded, so the changed row is seen only after
    // opening again.
    d = open(&TFormTestTicket2::staticMetaObject, 9004);
    QCOMPARE(warningOf([&] { passed = d->CheckCouponDates(); }), QString());
    QVERIFY(passed);
    // an annulment passes whatever its dates
    exec(QStringLiteral("update scs_sale_detail set date_orig = '2026-03-01' where scs_sale_id = 9004 and num_coup = 2"));
    // The dates are out of order again, the 10th and then the 1st, so only the change of the
    // operation can explain that the check passes.
    exec(QStringLiteral("update scs_sale set type_operation_id = %1 where scs_sale_id = 9004").arg(OpAnnul));
    env->session()->Commit();
    d = open(&TFormTestTicket2::staticMetaObject, 9004);
    QCOMPARE(warningOf([&] { passed = d->CheckCouponDates(); }), QString());
    QVERIFY(passed);
}

void TestReportDetailsFamily::addedCouponsAreNumberedOnFromTheHighest()
{
    // a blank of four coupons that holds coupons 1 and 2: the dialog adds 3 and 4
    addSale(9005, 2, {{PayCash, 100}});
    addCoupon(9005, 1, 1, Msq, Fra);
    addCoupon(9005, 2, 1, Fra, Msq);
    TFormReportDetailsBase2 *d = open(&TFormTestTicket2::staticMetaObject, 9005);
    // The list belongs to the sale that open() loaded; after the next open() it has to be fetched
    // anew.
    TpdSaleDetailList *coupons = d->Sale()->GetDetailList();
    QList<double> numbers;
    QList<int> types;
    for (int i = 0; i < coupons->Count(); ++i) {
        numbers << coupons->GetItem(i)->NumCoup();
        types << coupons->GetItem(i)->TypeCoup();
    }
    QCOMPARE(numbers, (QList<double> {1, 2, 3, 4}));
    // the dialog's own coupons are of the default type "V-Void"
    QCOMPARE(types, (QList<int> {1, 1, 0, 0}));
    // The added coupons are rows of the grid too, not just entries of the list.
    QCOMPARE(d->Dataset()->RecordCount(), 4);
    // stored so, each number once
    QVERIFY(d->Validate());
    // An empty failure text means that ApplyChanges() threw nothing.
    QCOMPARE(failureText([&] { d->ApplyChanges(); }), QString());
    env->session()->Commit();
    // Four different numbers, with 4 as the highest below, rule out that an added coupon took a
    // number already in use.
    QCOMPARE(plain(QStringLiteral("select count(distinct num_coup) from scs_sale_detail where scs_sale_id = 9005")).toInt(), 4);
    QCOMPARE(plain(QStringLiteral("select max(num_coup) from scs_sale_detail where scs_sale_id = 9005")).toDouble(), 4.0);
    // opened again: nothing more to add
    d = open(&TFormTestTicket2::staticMetaObject, 9005);
    QCOMPARE(d->Sale()->GetDetailList()->Count(), 4);
    // a gap in the numbers: the added coupons go on after the highest
    exec(QStringLiteral("delete from scs_sale_detail where scs_sale_id = 9005 and num_coup in (2, 4)"));
    env->session()->Commit();
    d = open(&TFormTestTicket2::staticMetaObject, 9005);
    numbers.clear();
    coupons = d->Sale()->GetDetailList();
    for (int i = 0; i < coupons->Count(); ++i)
        numbers << coupons->GetItem(i)->NumCoup();
    // The number of coupons decides how many are added, not the gaps: coupons 1 and 3 are two of
    // four, so two more come, numbered 4 and 5 after the highest, 3. Number 2 stays free, and 5 is
    // above the size of the blank.
    QCOMPARE(numbers, (QList<double> {1, 3, 4, 5}));
    // in view mode nothing is added
    exec(QStringLiteral("delete from scs_sale_detail where scs_sale_id = 9005 and num_coup > 1"));
    env->session()->Commit();
    d = open(&TFormTestTicket2::staticMetaObject, 9005, TParamsEdit::mdView);
    QCOMPARE(d->Sale()->GetDetailList()->Count(), 1);
}

// --- payments ----------------------------------------------------------------------------------------

void TestReportDetailsFamily::aTicketSentForPaymentKeepsItsPayments()
{
    addSale(9006, 2, {{PayCash, 100}});
    TFormReportDetailsBase3 *d = open5(9006);
    // The counterpart for a ticket with status 2: payments are open, so the locks below come from
    // status 5.
    QVERIFY(!d->frOplata->ReadOnly);
    QVERIFY(d->frOplata->RecalcAction()->isEnabled());
    // status 5: sent for payment
    addSale(9007, 5, {{PayCash, 100}});
    d = open5(9007);
    QVERIFY(d->frOplata->ReadOnly);
    QVERIFY(!d->frOplata->RecalcAction()->isEnabled());
    // F9 changes nothing now
    exec(QStringLiteral("update scs_sale set psum_total = 120 where scs_sale_id = 9007"));
    // The key goes to the dialog itself, so this covers the shortcut as well as the disabled
    // action.
    QTest::keyClick(d, Qt::Key_F9);
    QCOMPARE(static_cast<TpdPay *>(d->Sale()->GetPayList()->Item(0))->Psum(), 100.0);
}

void TestReportDetailsFamily::aClosedInvoiceLocksPaymentsAndCurrency()
{
    // the sale of an invoice payment still in work (status 1): nothing locked (the cash part
    // waits for its check, so the currency may change)
    addSale(9008, 2, {{PayInvoice, 60}, {PayCash, 40}});
    TFormReportDetailsBase3 *d = open5(9008);
    QVERIFY(!d->frOplata->ReadOnly);
    QVERIFY(!d->edpCurrency->ReadOnly());
    QVERIFY(d->frOplata->RecalcAction()->isEnabled());
    // no longer in work: the payments and the currency are locked as soon as it is shown
    exec(QStringLiteral("update scs_sale set status = 2 where scs_sale_id = 9008"));
    // The update changed the column status and left ticket_status at 2, so the lock tested next
    // has nothing to do with a ticket sent for payment.
    env->session()->Commit();
    d = open5(9008);
    QVERIFY(d->frOplata->ReadOnly);
    QVERIFY(!d->frOplata->RecalcAction()->isEnabled());
    QVERIFY(d->edpCurrency->ReadOnly());
    // a cash payment of such a sale locks nothing
    addSale(9009, 2, {{PayCash, 100}});
    // The same status as for the sale above, but with no invoice payment, which shows that the
    // lock needs both.
    exec(QStringLiteral("update scs_sale set status = 2 where scs_sale_id = 9009"));
    env->session()->Commit();
    d = open5(9009);
    QVERIFY(!d->frOplata->ReadOnly);
    QVERIFY(!d->edpCurrency->ReadOnly());
}

// --- taxes -------------------------------------------------------------------------------------------

void TestReportDetailsFamily::theBreakdownIsRebuiltOnRequest()
{
    // taxes 10 + 20 = 30, one breakdown line of 10
    addSale(9010, 2, {{PayCash, 130}});
    addTax(9010, TaxYq, 10);
    addTax(9010, TaxYr, 20);
    // The breakdown adds up to 10 and the taxes to 30, which is the difference the dialog asks
    // about.
    addTaxDetail(9010, TaxYq, 10);
    // answered No: the breakdown stays
    yes = false;
    TFormReportDetailsBase2 *d = open(&TFormTestTicket2::staticMetaObject, 9010);
    // The check hangs on switching to the page of the breakdown; there is no button to press.
    d->pcTax->setCurrentWidget(d->tsTaxDetail);
    env->session()->Commit();
    QCOMPARE(asked, 1);
    QCOMPARE(messages.value(0),
             QStringLiteral("Сумма сборов и сборов подробно не совпадают.\r\n Сформировать сборы подробно автоматически?"));
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_tax_detail where scs_sale_id = 9010")).toInt(), 1);
    // answered Yes: one line a tax, 10 and 20
    yes = true;
    // Only the texts are cleared, the counter asked runs on, so the next question makes it 2.
    messages.clear();
    // Goes back to the first page, because setting the page that is already current changes
    // nothing in a QTabWidget and would not start the check.
    d->pcTax->setCurrentWidget(d->tsTax);
    d->pcTax->setCurrentWidget(d->tsTaxDetail);
    env->session()->Commit();
    QCOMPARE(asked, 2);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_tax_detail where scs_sale_id = 9010")).toInt(), 2);
    QCOMPARE(plain(QStringLiteral("select sum(psum_fare) from scs_tax_detail where scs_sale_id = 9010")).toDouble(), 30.0);
    // The grid on the page shows the rebuilt lines at once, without opening the dialog again.
    QCOMPARE(d->frTaxDetail->FDataset()->RecordCount(), 2);
    QCOMPARE(d->pcTax->tabToolTip(1), QStringLiteral("Сборы подробно(кол-во 2, Сумма 30.00)"));
    // equal sums now: no question
    d->pcTax->setCurrentWidget(d->tsTax);
    d->pcTax->setCurrentWidget(d->tsTaxDetail);
    QCOMPARE(asked, 2);
    // in view mode no question either
    exec(QStringLiteral("delete from scs_tax_detail where scs_sale_id = 9010"));
    env->session()->Commit();
    // Taxes of 30 against an empty breakdown would bring the question in edit mode, so the
    // unchanged count shows the effect of view mode.
    d = open(&TFormTestTicket2::staticMetaObject, 9010, TParamsEdit::mdView);
    d->pcTax->setCurrentWidget(d->tsTaxDetail);
    QCOMPARE(asked, 2);
}

void TestReportDetailsFamily::thePdBoxMarksEveryTaxAndDetail()
{
    // fare 100, taxes 10 and 20 with their breakdown
    addSale(9011, 2, {{PayCash, 130}});
    // addSale() made the fare equal to the payment of 130. With a fare of 100 the taxes of 10 and
    // 20 complete the 130, and the total can show whether they are counted.
    exec(QStringLiteral("update scs_sale set psum_fare = 100, psum_fare_decl = 100 where scs_sale_id = 9011"));
    addTax(9011, TaxYq, 10);
    addTax(9011, TaxYr, 20);
    addTaxDetail(9011, TaxYq, 10);
    addTaxDetail(9011, TaxYr, 20);
    TFormReportDetailsBase2 *d = open(&TFormTestTicket2::staticMetaObject, 9011);
    QVERIFY(!d->cbPD->isChecked());
    QVERIFY(d->cbPD->isEnabled());
    // A check box takes clicks only on its mark and text, and the middle of a wide box may lie
    // beyond both. A point 6 pixels from the left at half height falls on the mark.
    QTest::mouseClick(d->cbPD, Qt::LeftButton, {}, QPoint(6, d->cbPD->height() / 2));
    QVERIFY(d->cbPD->isChecked());
    env->session()->Commit();
    // Nothing but the click and a commit came before, so the box writes the lines of both tables
    // by itself, without ApplyChanges().
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_tax where scs_sale_id = 9011 and pd = 1")).toInt(), 2);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_tax_detail where scs_sale_id = 9011 and pd = 1")).toInt(), 2);
    // taxes paid earlier stay out of the total: 100 + 0
    QCOMPARE(d->Sale()->PsumTotal(), 100.0);
    // The total shown read-only has to follow the same rule as the total of the sale.
    QCOMPARE(d->Sale()->PsumTotalReadOnly(), 100.0);
    // cleared again: every line 0, the total 100 + 10 + 20 = 130
    QTest::mouseClick(d->cbPD, Qt::LeftButton, {}, QPoint(6, d->cbPD->height() / 2));
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_tax where scs_sale_id = 9011 and pd = 0")).toInt(), 2);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_tax_detail where scs_sale_id = 9011 and pd = 0")).toInt(), 2);
    QCOMPARE(d->Sale()->PsumTotal(), 130.0);
    // a sale with a tax paid earlier opens with the box checked; in view mode it is off
    exec(QStringLiteral("update scs_tax set pd = 1 where scs_sale_id = 9011 and type_tax_id = %1").arg(TaxYr));
    env->session()->Commit();
    d = open(&TFormTestTicket2::staticMetaObject, 9011, TParamsEdit::mdView);
    // One marked tax of the two is enough to check the box; the other tax and the breakdown lines
    // still have pd 0.
    QVERIFY(d->cbPD->isChecked());
    QVERIFY(!d->cbPD->isEnabled());
}

// --- passenger layer, source, sold ticket --------------------------------------------------------------

void TestReportDetailsFamily::anExchangeShowsTheOriginalFare()
{
    // A sale with cash only keeps the field for the original fare hidden.
    addSale(9012, 2, {{PayCash, 100}});
    TFormReportDetailsBase5 *d = open5(9012);
    QVERIFY(!d->edPsumFareReadonly->isVisible());
    addSale(9013, 2, {{PayExchange, 60}, {PayCash, 40}});
    d = open5(9013);
    QVERIFY(d->edPsumFareReadonly->isVisible());
    // The field for the original fare stands to the left, so the usual fare field has to be to the
    // right of it and not underneath.
    QVERIFY(d->edPSumFare->x() > d->edPsumFareReadonly->x());
    saveScreenshot(d, QStringLiteral("report_details_base5_exchange"));
}

void TestReportDetailsFamily::theSourceWindowShowsTheSourceText()
{
    addSale(9014, 2, {{PayCash, 100}});
    TFormReportDetailsBase3 *d = open5(9014);
    // The text is set on the loaded sale in memory, and the window takes it from there.
    d->Sale()->SetFileSabre(QStringLiteral("1TKT 5551234567890\r\nMSQ FRA 555 Y 10MAR"));
    // The caller owns the window that CreateSourceWindow() returns, hence the unique_ptr.
    std::unique_ptr<TFormBaseMessage> window(d->CreateSourceWindow());
    QCOMPARE(window->windowTitle(), QStringLiteral("Исходный файл системы бронирования"));
    QCOMPARE(window->size(), QSize(800, 400));
    QVERIFY(window->mText()->isReadOnly());
    // The edit gives its lines back with a single line feed, so the text differs from the source
    // in its line ends only.
    QCOMPARE(window->mText()->toPlainText(), QStringLiteral("1TKT 5551234567890\nMSQ FRA 555 Y 10MAR"));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    saveScreenshot(window.get(), QStringLiteral("report_details_source"));
    // the action opens it
    bool shown = false;
    // Prepared before the trigger, because the window is modal and trigger() returns only once it
    // is closed.
    answerModal([&](QWidget *modal) {
        shown = modal->windowTitle() == QStringLiteral("Исходный файл системы бронирования");
        modal->close();
    });
    d->aShowSource->trigger();
    QVERIFY(shown);
}

void TestReportDetailsFamily::theSoldTicketOpensInItsOwnDialog()
{
    // a refund of blank 1234567890 and the sale of the same blank
    addSale(9015, 2, {{PayCash, 100}});
    // The refund differs from the sale in operation, status and sign, a payment of -100 giving a
    // total of -100. The number is left at its default in both, which is what makes them the same
    // blank.
    addSale(9016, 5, {{PayCash, -100}}, OpRefund);
    TFormReportDetailsBase2 *d = open(&TFormTestTicket2::staticMetaObject, 9016);
    QString title;
    int mode = -1;
    answerModal([&](QWidget *modal) {
        title = modal->windowTitle();
        // The process row of init() names TFormReportDetailsBase1 as the form, and the cast
        // accepts that class and those derived from it. Any other window is just closed, which
        // leaves mode at -1 and fails the check below.
        if (auto *shown = qobject_cast<TFormReportDetailsBase1 *>(modal)) {
            mode = shown->GetEditMode();
            QCOMPARE(shown->Sale()->GetID(), TObjectID::fromInt(9015));
            shown->btnCancel()->click();
        } else {
            modal->close();
        }
    });
    // Returns once the handler has cancelled the dialog, so title and mode are filled in by then.
    d->ShowSoldTicket();
    QVERIFY2(title.startsWith(QStringLiteral("Продажа")), qPrintable(title));
    QCOMPARE(mode, int(TParamsEdit::mdView));
    // without such a sale nothing happens
    exec(QStringLiteral("delete from scs_pay where scs_sale_id = 9015"));
    // The sale goes after its payments, which refer to it.
    exec(QStringLiteral("delete from scs_sale where scs_sale_id = 9015"));
    env->session()->Commit();
    d = open(&TFormTestTicket2::staticMetaObject, 9016);
    bool any = false;
    answerModal([&](QWidget *modal) {
        any = true;
        modal->close();
    }, 300);
    d->ShowSoldTicket();
    // Waits longer than the 300 given to answerModal(), so that a window that opens late has time
    // to show up before the check.
    QTest::qWait(400);
    QVERIFY(!any);
    // No message or question came in either half of the test, so a missing sale is passed over in
    // silence.
    QCOMPARE(messages, QStringList());
}

void TestReportDetailsFamily::arrowKeysSwitchTheCouponType()
{
    // One coupon on a one-coupon blank, so row 0 of the grid is the coupon under test.
    addSale(9017, 2, {{PayCash, 100}}, OpSale, 1234567890, 1);
    addCoupon(9017, 1, 1, Msq, Fra);
    TFormReportDetailsBase2 *d = open(&TFormTestTicket2::staticMetaObject, 9017);
    TbrxDBGrid *grid = d->DBGrid();
    grid->setFocus();
    // The arrow keys change the type only from the type column, so the cursor is put there first.
    grid->setCurrentSourceRow(0, d->TypeColumn());
    // Left on a flown coupon voids it, and the type is stored
    QTest::keyClick(grid->view(), Qt::Key_Left);
    // Read before the commit, this checks the coupon in memory; the query after it checks the
    // stored row. No ApplyChanges() is needed for the change to be stored.
    QCOMPARE(static_cast<TpdSaleDetail *>(d->Sale()->GetDetailList()->Item(0))->TypeCoup(), 0);
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select type_coup from scs_sale_detail where scs_sale_id = 9017")).toInt(), 0);
    // Right on a void coupon takes the second choice, "F-Flight"
    grid->setCurrentSourceRow(0, d->TypeColumn());
    QTest::keyClick(grid->view(), Qt::Key_Right);
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select type_coup from scs_sale_detail where scs_sale_id = 9017")).toInt(), 1);
}

void TestReportDetailsFamily::aMissingCardNumberIsAskedAbout()
{
    addSale(9018, 2, {{PayCard, 100}});
    TFormReportDetailsBase3 *d = open5(9018);
    QVERIFY(d->btnCC->isVisible());
    // Runs Validate() and answers its box with the given button. The result joins title, text and
    // the text of an exception, so an unexpected failure spoils the comparison instead of passing
    // unseen.
    const auto answer = [&](QMessageBox::StandardButton button) {
        QString text;
        answerModal([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            text = box->windowTitle() + QLatin1Char('|') + box->text();
            box->button(button)->click();
        });
        bool valid = false;
        const QString failure = failureText([&] { valid = d->Validate(); });
        return std::make_pair(QString(text + failure), valid);
    };
    // This question comes as a real QMessageBox and not through the question handler of init(), so
    // yes and asked play no part here.
    const QString question = QStringLiteral("Сообщение|Номер кредитной карточки не заполнен.\r\nПродолжить сохранение?");
    // No makes Validate() return false without a further message, and Yes lets the same unchanged
    // payment pass.
    QCOMPARE(answer(QMessageBox::No), std::make_pair(question, false));
    QCOMPARE(answer(QMessageBox::Yes), std::make_pair(question, true));
    // a card number given: no question
    exec(QStringLiteral("update scs_pay set add_num = '1234' where scs_sale_id = 9018"));
    env->session()->Commit();
    d = open5(9018);
    bool any = false;
    answerModal([&](QWidget *modal) {
        any = true;
        modal->close();
    }, 300);
    QVERIFY(d->Validate());
    // Gives a late question time to appear before any is checked, as the 400 exceed the 300 of
    // answerModal().
    QTest::qWait(400);
    QVERIFY(!any);
}

void TestReportDetailsFamily::englishCaptionsOfTheLayers()
{
    // CurrentLocale() gives access to a global value that is overwritten in the next line, so the
    // old one is copied here to be put back at the end.
    const int locale = CurrentLocale();
    CurrentLocale() = 1033;
    addSale(9019, 2, {{PayCash, 100}});
    // Opened after the change of locale, so the captions checked next are already those the dialog
    // set while opening.
    TFormReportDetailsBase5 *d = open5(9019);
    QCOMPARE(d->pcTax->tabText(0), QStringLiteral("Taxes"));
    QCOMPARE(d->grOplata->title(), QStringLiteral("Payments"));
    QCOMPARE(d->edFioPass->EditLabel()->text(), QStringLiteral("Passenger"));
    // the base's captions stay
    QCOMPARE(d->btnNew->text(), QStringLiteral("New"));
    // the language file replaces a text
    Localizer().LoadFromText(QStringLiteral("[1033]\nsScsTicketTourCode=\"Tour\"\n"));
    // A loaded text takes effect only for the section of the chosen locale, here [1033], and with
    // the localizer switched on.
    Localizer().Locale = 1033;
    Localizer().Active = true;
    // The dialog is already open, so its captions have to be set once more to take the replaced
    // text.
    d->Localize();
    QCOMPARE(d->edTourCode->EditLabel()->text(), QStringLiteral("Tour"));
    // The localizer is global, so its texts are dropped and it is switched off for the sake of
    // other tests.
    Localizer().Clear();
    Localizer().Active = false;
    CurrentLocale() = locale;
}

// Supplies a main() with the application object that widgets need. The .moc include after it is
// required because the classes with Q_OBJECT are declared in this .cpp and not in a header.
QTEST_MAIN(TestReportDetailsFamily)
#include "tst_report_details_family.moc"
