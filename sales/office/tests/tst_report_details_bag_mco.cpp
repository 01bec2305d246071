// The registered dialogs of excess baggage, cargo waybills, ticket blanks and MCOs on a real
// database, driven through their widgets: each member's coupon-type choices and the type of the
// coupons it adds, the arrow keys on the type column, the baggage's coupon check without class,
// the fare from rate and weight or places, the cargo waybill's weight-or-places rule, the
// refunds' "Продажа", the MCO's English form and the registry. Screenshots go to the build folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_report_details_bag_mco.h>

#include <sales/office/scs_office_hooks.h>
#include "scs_office_test_fixture.h"

#include <flow/windows/flow_dlg_registry.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <forms/base/localization_res.h>
#include <forms/controls/brx_controls.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/tests/forms_testing.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>

#include <QApplication>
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

// These ids repeat the literals in the insert statements of OwnRows and of the shared rows, which
// spell them as plain digits. Changing a number here without changing its row leaves the sales
// pointing at a record that does not exist.
constexpr int Usd = 9902;
constexpr int PayCash = 9601;
// The process goes into flow_process_in_id of a sale. OwnRows ties 7005 to the form
// TFormReportDetailsBase4 and 7006 to TFormReportDetailsBase6, so a refund's "Продажа" button is
// expected to open the dialog that matches the process given to addSale.
constexpr int ProcBaggage = 7005, ProcMco = 7006;
constexpr int OpSale = 9701, OpRefund = 9702;
// blank types of four coupons: baggage, MCO, cargo waybill
constexpr int BagBlank = 9201, McoBlank = 9203, CargoBlank = 9204;
// A coupon flies from Msq to Fra in most tests. Zero is not an airport id here: addCoupon turns it
// into null.
constexpr int Msq = 9101, Fra = 9102;
constexpr int TaxYq = 9501;

// Finds a registered dialog class by its exact class name and returns null when no such class is
// registered. It depends on init() having registered the windows, and the result must not reach
// CreateWithParams as null, which is why the first test verifies it before use.
const QMetaObject *classNamed(const QString &name)
{
    for (TFormClass cls : FlowDlgFormClasses())
        if (QLatin1String(cls->className()) == name)
            return cls;
    return nullptr;
}

} // namespace

// Drives one dialog at a time over one sale. A test writes its rows with addSale and addCoupon,
// opens the dialog through open or openNew, types and clicks as a user would, then reads the
// database back. The sale, the edit parameters and the dialog are members because each is built
// over the previous one and has to outlive it.
class TestReportDetailsBagMco : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestReportDetailsBagMco() : ListFormFixture(QStringLiteral("report_details_bag_mco")) { }

private Q_SLOTS:
    // Qt Test runs init() before and cleanup() after each test function, and again for each row of
    // its data table. Every row therefore starts with a new database, and the fixed sale ids such
    // as 9003 can be used by more than one test.
    void init();
    void cleanup();
    void membersOfferTheirCouponTypes_data();
    void membersOfferTheirCouponTypes();
    void arrowKeysOnTheTypeColumn_data();
    void arrowKeysOnTheTypeColumn();
    void baggageTakesAFlightCouponWithoutClass();
    void baggageAirportsAreTypedByTheirCode();
    void theCouponChoosersFillTheCoupon();
    void theBaggageFareComesFromRateAndWeightOrPlaces_data();
    void theBaggageFareComesFromRateAndWeightOrPlaces();
    void aCargoWaybillTakesWeightOrPlacesOnly_data();
    void aCargoWaybillTakesWeightOrPlacesOnly();
    void theRefundsShowTheSoldTicket_data();
    void theRefundsShowTheSoldTicket();
    void theMcoInItsEnglishForm();
    void englishCaptionsOfTheMembers();

private:
    void addSale(int id, int blank, int operation, double total, int process = ProcBaggage);
    void addCoupon(int sale, int number, int type, int from, int to, const QString &carrier = QString());
    // The returned pointer belongs to the member dialog and is valid until the next open, openNew
    // or cleanup(). A test that opens a second dialog must fetch its widgets again.
    TFormReportDetailsBase2 *open(const QMetaObject *cls, int id, int mode = TParamsEdit::mdEdit);
    // A new sale of the blank type and operation, opened in insert mode.
    TFormReportDetailsBase2 *openNew(const QMetaObject *cls, int blank, int operation);
    // The dialog of the class over the test's sale, loaded and shown.
    TFormReportDetailsBase2 *showSale(const QMetaObject *cls, int mode);
    // For plain edits of the dialog. Cells of the grid have to open an editor first and are typed
    // into by other means.
    void typeInto(QLineEdit *edit, const QString &text);

    // Must stay declared before messages, which is a reference into it and is bound while the
    // members are initialised in order of declaration.
    ScsOfficeDialogAnswers answers;
    QStringList &messages = answers.messages;
    // The last id handed out for payments and coupons. It is incremented before use, so the first
    // row after init() gets 9801.
    int nextId = 9800;
    // The order of these three matters: members are destroyed in reverse, so the dialog goes
    // first, then the parameters it was created with, then the sale they point to.
    std::unique_ptr<TpdSale> sale;
    std::unique_ptr<TParamsEditFlow> params;
    std::unique_ptr<TFormReportDetailsBase2> dialog;
};

// The rows of this program beside the shared ones: the processes of the baggage and MCO sales,
// the refund, the blank types of four coupons with their ticket numbers, two airports, the tax.
const QList<const char *> OwnRows {
    "INSERT INTO currency (currency_id, kod, name, round_to, koef) VALUES (9901, 'BYN', 'Бел. рубль', 2, 1)",
    "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
    "VALUES (7005, 'BAG', 'Продажа багажа', 9801, 'TpdSale', 1, 'TFormReportDetailsBase4')",
    "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
    "VALUES (7006, 'MCO', 'Продажа МСО', 9801, 'TpdSale', 1, 'TFormReportDetailsBase6')",
    "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9702, 'R', 2, 'Возврат')",
    "INSERT INTO scs_type_tax (id, kod, name, short_name, analitic) VALUES (9501, 'YQ', 'Топливный сбор', 'YQ', '1')",
    "INSERT INTO bso_form (id, name) VALUES (2, 'Багажный')",
    "INSERT INTO bso_form (id, name) VALUES (3, 'МСО')",
    "INSERT INTO bso_form (id, name) VALUES (4, 'Грузовой')",
    "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon, form_bso_id) "
    "VALUES (9201, 'BAG4', 'EBT', 'Багаж', '555', 4, 2)",
    "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon, form_bso_id) "
    "VALUES (9203, 'MCO4', 'MCO', 'МСО', '555', 4, 3)",
    "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon, form_bso_id) "
    "VALUES (9204, 'AWB4', 'AWB', 'Грузовая', '555', 4, 4)",
    // the ticket numbers of each blank type: 12…, 13…, 14…, ten digits
    "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
    "VALUES (9211, 9201, '12', 10, 0, 1, 1, 0)",
    "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
    "VALUES (9213, 9203, '13', 10, 0, 1, 1, 0)",
    "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
    "VALUES (9214, 9204, '14', 10, 0, 1, 1, 0)",
    "INSERT INTO airport (airport_id, kod, name, name_lat, code_sim) VALUES (9101, 'MSQ', 'Минск', 'MSQ', 'MSQ')",
    "INSERT INTO airport (airport_id, kod, name, name_lat, code_sim) VALUES (9102, 'FRA', 'Франкфурт', 'FRA', 'FRA')",
    "INSERT INTO scs_validator_org (scs_validator_org_id, org_id, validator, kod, name) VALUES (9301, 9401, 'MSQ123', 1234, 'Минск')",
};

// Builds everything a dialog needs before it is created: the database with its rows, the
// registered windows, the cashier, and the capture of messages. A test function does not run when
// a check in here fails.
void TestReportDetailsBagMco::init()
{
    // The shared rows of the agency, the dollar, the cash payment and the sale operation come
    // first, then this program's own. If a script or a row fails, the text of the database error
    // becomes the message of the failed check.
    QVERIFY2(MakeScsOfficeEnv(*this, ScsOfficeSqlFolders,
                              QList<const char *>(ScsOfficeRows::Agency)
                                  << ScsOfficeRows::Usd << ScsOfficeRows::PayCash << ScsOfficeRows::OpSale << OwnRows),
             qPrintable(env->errorString()));
    answers.registerDialogWindows();
    TDMSession *s = env->session();
    // The cashier is set up through the session and committed at once, so the tests start without
    // an open change of their own.
    SetScsCashierOfToday(s);
    s->Commit();
    // A process-wide switch reached by reference. It is set here and again in cleanup(), so that a
    // value changed during a test does not reach the next one.
    FiscalMode() = false;
    nextId = 9800;
    answers.captureAnswers();
}

// Takes things down in the reverse order of their use. The dialog must go before the parameters
// and the sale it works on, and the database is dropped last because the sale was created on its
// session.
void TestReportDetailsBagMco::cleanup()
{
    dialog.reset();
    params.reset();
    sale.reset();
    answers.releaseAnswers();
    FiscalMode() = false;
    // Assigning an empty value clears all the hooks at once, so nothing installed for one test is
    // called in the next.
    ScsOfficeHooks() = {};
    UnregisterSalesOfficeWindows();
    dropEnv();
}

// Writes a sale together with one cash payment of the same amount. The total also goes into the
// fare and the declared fare, so a test with a tax starts with a fare that is wrong on purpose:
// with a total of 99.90 the stored fare is 99.90 until the dialog works out 89.90.
void TestReportDetailsBagMco::addSale(int id, int blank, int operation, double total, int process)
{
    // Placeholder 7, the ticket number, is used twice, as a number and as text. It follows the
    // blank: 1234567890 for baggage, 1334567890 for the MCO, 1434567890 otherwise. The first two
    // digits and the length of ten agree with the scs_typebso_num rows above. Two sales of one
    // blank therefore carry the same ticket number, which the refund test needs.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, flow_process_in_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, dat, "
                        "ticket_status, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_total, "
                        "kurs_fare, e_ticket, alien, bso_type_id, validator, org_id, status) values "
                        "(%1, %2, %7, 4, 555, '555', '%7', 4, CURRENT_DATE, 2, %3, %3, %4, %5, %5, %5, 1, 0, 1, "
                        "%6, 'MSQ123', 9401, 1)")
             .arg(id)
             .arg(process)
             .arg(Usd)
             .arg(operation)
             .arg(total)
             .arg(blank)
             .arg(blank == BagBlank ? QStringLiteral("1234567890") : blank == McoBlank ? QStringLiteral("1334567890")
                                                                                     : QStringLiteral("1434567890")));
    // The payment equals the total, in the sale's own currency and at a course of 1, so payments
    // and total agree without conversion. For a refund the total is negative and so is the
    // payment.
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                        "course, kurs, num_check) values (%1, %2, %3, %4, %4, %5, %5, 1, 1, 0)")
             .arg(++nextId)
             .arg(id)
             .arg(PayCash)
             .arg(Usd)
             .arg(total));
    env->session()->Commit();
}

// Adds one coupon to a sale already written by addSale. The types used in this program are 0 for
// V-Void, 1 for F-Flight, 3 for O-Pay and 5 for N-No. An airport of 0 and an empty carrier are
// stored as null, which is how a test makes a coupon with something left to fill in.
void TestReportDetailsBagMco::addCoupon(int saleId, int number, int type, int from, int to, const QString &carrier)
{
    const auto idOrNull = [](int id) { return id ? QString::number(id) : QStringLiteral("null"); };
    exec(QStringLiteral("insert into scs_sale_detail (id, scs_sale_id, num_coup, type_coup, airport_id, airport_to_id, carrier) "
                        "values (%1, %2, %3, %4, %5, %6, %7)")
             .arg(++nextId)
             .arg(saleId)
             .arg(number)
             .arg(type)
             .arg(idOrNull(from), idOrNull(to),
                  carrier.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + carrier + QLatin1Char('\'')));
    env->session()->Commit();
}

// Loads a stored sale and shows it in the dialog of the class. The old dialog is destroyed before
// the sale is replaced, because it still works on the old one. Commit test rows first: addSale and
// addCoupon do this themselves.
TFormReportDetailsBase2 *TestReportDetailsBagMco::open(const QMetaObject *cls, int id, int mode)
{
    dialog.reset();
    sale = std::make_unique<TpdSale>(env->session());
    sale->Load(TObjectID::fromInt(id));
    return showSale(cls, mode);
}

// Nothing is written to the database here. The blank type, the operation and the currency are set
// before the dialog exists, because the coupons of a new sale depend on them: a blank with
// count_coupon 4 is expected to give four coupons.
TFormReportDetailsBase2 *TestReportDetailsBagMco::openNew(const QMetaObject *cls, int blank, int operation)
{
    dialog.reset();
    sale = std::make_unique<TpdSale>(env->session());
    sale->SetBsoTypeID(TObjectID::fromInt(blank));
    sale->SetTypeOperationID(TObjectID::fromInt(operation));
    sale->SetCurFareID(TObjectID::fromInt(Usd));
    return showSale(cls, TParamsEdit::mdInsert);
}

// The common end of open and openNew, both of which have already destroyed the old dialog and put
// the new sale in place. The class must derive from TFormReportDetailsBase2, since the cast is not
// checked. The details are loaded before the window is shown, so tests find the grid filled.
TFormReportDetailsBase2 *TestReportDetailsBagMco::showSale(const QMetaObject *cls, int mode)
{
    params = std::make_unique<TParamsEditFlow>(sale.get(), mode, env->session());
    dialog.reset(static_cast<TFormReportDetailsBase2 *>(TFormBaseDBGridDlg::CreateWithParams(cls, params.get(), QStringLiteral("DEF"))));
    dialog->LoadDetails();
    ShowScsDialog(dialog.get());
    return dialog.get();
}

// Replaces the text of an edit through real key presses. The events are processed after the focus
// change so that whatever the edit does on entry is over before its text is selected. The focus
// stays in the edit at the end, which lets a test press OK while the last value is still being
// typed.
void TestReportDetailsBagMco::typeInto(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    QCoreApplication::processEvents();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// --- the members ---------------------------------------------------------------------------------

void TestReportDetailsBagMco::membersOfferTheirCouponTypes_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("blank");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<int>("added");     // the type of the coupons a new sale gets
    QTest::addColumn<int>("revisions"); // the marks of the revision text
    // The order inside each list is part of the expectation, since the lists are compared whole
    // and the Right key takes the second entry. Baggage and cargo offer the same two types in
    // opposite order.
    const QStringList flightVoid {QStringLiteral("F-Flight"), QStringLiteral("V-Void")};
    const QStringList voidFlight {QStringLiteral("V-Void"), QStringLiteral("F-Flight")};
    const QStringList refundNo {QStringLiteral("R-Refund"), QStringLiteral("N-No")};
    const QStringList payVoid {QStringLiteral("O-Pay"), QStringLiteral("V-Void")};
    QTest::newRow("baggage sale") << "TFormReportDetailsBase4" << "Продажа багажа" << BagBlank << OpSale << flightVoid << 0 << 4;
    QTest::newRow("baggage refund") << "TFormReportDetailsBase9" << "Возврат багажа" << BagBlank << OpRefund << refundNo << 5 << 5;
    QTest::newRow("cargo waybill") << "TFormReportDetailsBase15" << "Грузовая накладная" << CargoBlank << OpSale << voidFlight << 0 << 6;
    // The ticket blank has no blank type of its own here and uses that of the cargo waybill. With
    // the refund operation it offers the refund choices and adds N-No coupons, unlike the waybill
    // on the same blank.
    QTest::newRow("ticket blank") << "TFormReportDetailsBase16" << "Бланк билета" << CargoBlank << OpRefund << refundNo << 5 << 7;
    QTest::newRow("MCO sale") << "TFormReportDetailsBase6" << "Продажа МСО" << McoBlank << OpSale << payVoid << 0 << 5;
    // the English MCO keeps the choices and the revision of its parent
    QTest::newRow("MCO sale, English form") << "TFormReportDetailsBaseMCO" << "Продажа МСО" << McoBlank << OpSale << payVoid << 0 << 5;
    QTest::newRow("MCO refund") << "TFormReportDetailsBase7" << "Возврат МСО" << McoBlank << OpRefund << refundNo << 5 << 6;
}

void TestReportDetailsBagMco::membersOfferTheirCouponTypes()
{
    QFETCH(QString, member);
    QFETCH(QString, description);
    QFETCH(int, blank);
    QFETCH(int, operation);
    QFETCH(QStringList, choices);
    QFETCH(int, added);
    QFETCH(int, revisions);
    // registered under its description, found by a process naming it
    const QMetaObject *cls = classNamed(member);
    QVERIFY(cls);
    QCOMPARE(FindFlowDlgForm(member, true), cls);
    QVERIFY(FlowDlgFormDescriptions().contains(member + QLatin1Char('=') + description));
    // a new sale of a blank of four coupons
    TFormReportDetailsBase2 *d = openNew(cls, blank, operation);
    // The choices are read from the cell editor of the type column, which is what the user is
    // offered when editing the cell.
    QCOMPARE(d->DBGrid()->column(d->TypeColumn()).editor.items, choices);
    QCOMPARE(d->DefaultCouponType(), added);
    TpdSaleDetailList *coupons = d->Sale()->GetDetailList();
    QList<int> types;
    QList<double> numbers;
    for (int i = 0; i < coupons->Count(); ++i) {
        types << coupons->GetItem(i)->TypeCoup();
        numbers << coupons->GetItem(i)->NumCoup();
    }
    // Four comes from count_coupon of the three blank types in OwnRows. All the coupons of a new
    // sale get the member's default type and are numbered from 1 without gaps.
    QCOMPARE(types, QList<int>(4, added));
    QCOMPARE(numbers, (QList<double> {1, 2, 3, 4}));
    // The grid's dataset has to show as many rows as the sale has coupons, so a coupon added to
    // the sale but missing from the grid is caught here.
    QCOMPARE(d->Dataset()->RecordCount(), 4);
    QCOMPARE(d->GetRevision().count(QStringLiteral("$Revision:1.0$")), revisions);
    QCOMPARE(QLatin1String(d->GetPDClass()->className()), QLatin1String("TpdSale"));
    // The common prefix is cut from the class name for the picture's name: TFormReportDetailsBase4
    // is saved as report_details_base4, and the English MCO as report_details_basemco.
    saveScreenshot(d, QStringLiteral("report_details_") + member.mid(int(qstrlen("TFormReportDetails"))).toLower());
}

// Each row gives the coupon's type before the key press and the type expected in the database
// after it. Where both are equal, the key must leave the coupon as it was.
void TestReportDetailsBagMco::arrowKeysOnTheTypeColumn_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("blank");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("expected");
    // Right takes the member's second choice: "N-No" itself in the refunds
    QTest::newRow("baggage refund, Right on N-No") << "TFormReportDetailsBase9" << BagBlank << 5 << int(Qt::Key_Right) << 5;
    QTest::newRow("ticket blank, Right on N-No") << "TFormReportDetailsBase16" << CargoBlank << 5 << int(Qt::Key_Right) << 5;
    QTest::newRow("MCO refund, Right on N-No") << "TFormReportDetailsBase7" << McoBlank << 5 << int(Qt::Key_Right) << 5;
    // The choices of the waybill are V-Void, F-Flight, so the second one turns 0 into 1. The
    // baggage sale lists them the other way round, and in the next row the same key on the same
    // type leaves 0.
    QTest::newRow("cargo waybill, Right on V-Void") << "TFormReportDetailsBase15" << CargoBlank << 0 << int(Qt::Key_Right) << 1;
    QTest::newRow("baggage sale, Right on V-Void") << "TFormReportDetailsBase4" << BagBlank << 0 << int(Qt::Key_Right) << 0;
    // Left does not simply take the first choice. F-Flight is the first entry of the baggage sale,
    // yet Left turns it into V-Void, as it does in the waybill where V-Void comes first. O-Pay,
    // the first entry of the MCO sale, stays.
    QTest::newRow("baggage sale, Left on F-Flight") << "TFormReportDetailsBase4" << BagBlank << 1 << int(Qt::Key_Left) << 0;
    QTest::newRow("cargo waybill, Left on F-Flight") << "TFormReportDetailsBase15" << CargoBlank << 1 << int(Qt::Key_Left) << 0;
    QTest::newRow("MCO sale, Left on O-Pay") << "TFormReportDetailsBase6" << McoBlank << 3 << int(Qt::Key_Left) << 3;
}

void TestReportDetailsBagMco::arrowKeysOnTheTypeColumn()
{
    QFETCH(QString, member);
    QFETCH(int, blank);
    QFETCH(int, type);
    QFETCH(int, key);
    QFETCH(int, expected);
    addSale(9001, blank, OpSale, 100);
    addCoupon(9001, 1, type, Msq, Fra, QStringLiteral("555"));
    TFormReportDetailsBase2 *d = open(classNamed(member), 9001);
    TbrxDBGrid *grid = d->DBGrid();
    grid->setFocus();
    // The key acts on the current cell, so the type column has to be current before the key is
    // sent, and it is sent to the inner view rather than to the grid itself.
    grid->setCurrentSourceRow(0, d->TypeColumn());
    QTest::keyClick(grid->view(), Qt::Key(key));
    // OK is not pressed in this test. The new type is expected in the database right after the
    // key, and the commit comes before the reading.
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select type_coup from scs_sale_detail where scs_sale_id = 9001 and num_coup = 1")).toInt(), expected);
}

// --- baggage ---------------------------------------------------------------------------------------

void TestReportDetailsBagMco::baggageAirportsAreTypedByTheirCode()
{
    addSale(9003, BagBlank, OpSale, 100);
    addCoupon(9003, 1, 1, Msq, Fra, QStringLiteral("555"));
    TFormReportDetailsBase2 *d = open(&TFormReportDetailsBase4::staticMetaObject, 9003);
    auto *coupon = static_cast<TpdSaleDetail *>(d->Sale()->GetDetailList()->Item(0));
    TbrxDBGrid *grid = d->DBGrid();
    // Hides the member function of the same name and works on a grid cell: it makes the cell
    // current, opens its editor and types over the old text. A failed check in here leaves only
    // the lambda, and the test goes on with the checks that follow.
    const auto typeInto = [&](const char *field, const QString &text) {
        grid->setFocus();
        grid->setCurrentSourceRow(0, grid->columnByField(QLatin1String(field)));
        QVERIFY(grid->editCurrentCell());
        QWidget *editor = grid->currentEditor();
        QVERIFY(editor);
        // The editor of a cell may be a line edit itself or a widget that contains one; both are
        // accepted.
        auto *line = qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor) : editor->findChild<QLineEdit *>();
        QVERIFY(line);
        line->selectAll();
        QTest::keyClicks(line, text);
    };
    // three letters fill "To": looked up by name, written, and the cursor goes on to the carrier
    typeInto("AirportTo.CodeSim", QStringLiteral("msq"));
    // No Enter or Tab is sent: the third letter alone has to close the editor. The wait allows for
    // a close that comes after the key event. The coupon went to Fra before, so finding Msq proves
    // the code was looked up, in lower case too.
    QTRY_VERIFY(!grid->currentEditor());
    QCOMPARE(coupon->AirportToID(), TObjectID::fromInt(Msq));
    QCOMPARE(grid->currentColumn(), grid->columnByField(QStringLiteral("Carrier")));
    // no airport of that name: the code is cleared without a message
    typeInto("Airport.CodeSim", QStringLiteral("XXQ"));
    QTRY_VERIFY(!grid->currentEditor());
    // The departure was Msq before, so a null id shows that an unknown code removes the old
    // airport instead of keeping it.
    QVERIFY(coupon->AirportID().isNull());
    QCOMPARE(messages, QStringList());
    saveScreenshot(d, QStringLiteral("report_details_bag_airports"));
}

void TestReportDetailsBagMco::baggageTakesAFlightCouponWithoutClass()
{
    // a flown coupon with airports and carrier, without class and fare basis
    addSale(9002, BagBlank, OpSale, 100);
    addCoupon(9002, 1, 1, Msq, Fra, QStringLiteral("555"));
    TFormReportDetailsBase2 *d = open(&TFormReportDetailsBase4::staticMetaObject, 9002);
    // The remark is typed and the focus is left in it, so the text must be taken over by the OK
    // button rather than by leaving the field.
    d->edRem->lineEdit()->setFocus();
    QTest::keyClicks(d->edRem->lineEdit(), QStringLiteral("BAG"));
    QString warning;
    // Armed before the click, because a modal window would block the click until it is closed. Any
    // window that appears leaves its title and text in the warning, so an unexpected one is named
    // in the failed comparison; with none the string stays empty.
    answerModal([&](QWidget *modal) {
        warning = modal->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            warning += QLatin1Char('|') + box->text();
        modal->close();
    }, 1500);
    // OK with the remark still being typed
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QTest::qWait(50);
    QCOMPARE(warning, QString());
    QCOMPARE(messages.join(QLatin1Char('|')), QString());
    QVERIFY(!d->isVisible());
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select rem from scs_sale where scs_sale_id = 9002")).toString(), QStringLiteral("BAG"));

    // the carrier is still needed
    addSale(9012, BagBlank, OpSale, 100);
    // The carrier is left out and stored as null, while type and airports are the same as in the
    // coupon that was just accepted. The warning can therefore only be about the carrier.
    addCoupon(9012, 1, 1, Msq, Fra);
    d = open(&TFormReportDetailsBase4::staticMetaObject, 9012);
    answerModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        warning = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(QMessageBox::Ok)->click();
    });
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(warning, QStringLiteral("Предупреждение|Не заполнен перевозчик"));
    // After the warning is confirmed the dialog must remain open, so that the user can fill in the
    // carrier.
    QVERIFY(d->isVisible());
}

void TestReportDetailsBagMco::theCouponChoosersFillTheCoupon()
{
    // the carrier B2 (organisation 9402 with its parameter "KOD") and two flights numbered 301
    for (const char *row : {"INSERT INTO org (org_id, name) VALUES (9402, 'Белавиа')",
                            "INSERT INTO org_params (org_params_id, kod, name_rus) VALUES (9421, 'KOD', 'Код')",
                            "INSERT INTO org_params_values (org_params_values_id, org_params_id, org_id, fvalue) VALUES (9431, 9421, 9402, 'B2')",
                            "INSERT INTO flight (id, num, airport_orig_id, airport_dest_id, carrier) VALUES (9441, 301, 9101, 9102, 'B2')",
                            "INSERT INTO flight (id, num, airport_orig_id, airport_dest_id, carrier) VALUES (9442, 301, 9102, 9101, 'B2')"})
        exec(QString::fromUtf8(row));
    addSale(9010, BagBlank, OpSale, 100);
    // The coupon is flown but has no airports and no carrier, so every value found later was put
    // there by a chooser.
    addCoupon(9010, 1, 1, 0, 0);
    auto *d = open(&TFormReportDetailsBase4::staticMetaObject, 9010);
    QStringList asked;
    QVariant answer;
    // Stands in for the selection window: it notes which book was asked for and with which key
    // fields, then hands back the value prepared in answer. Returning true means a choice was
    // made. Set answer before each press, as the handler gives whatever it holds at that moment.
    const TSelectFromNsiHandler previous = SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked << QStringLiteral("%1 %2 %3").arg(choice.NodeNum).arg(choice.KeyFields, choice.FilterName).trimmed();
        value = answer;
        return true;
    });
    // Puts the previous handler back when the test function ends, also when a failed comparison
    // returns early. Without it the global handler would keep references to local variables that
    // no longer exist.
    struct TRestore
    {
        TSelectFromNsiHandler handler;
        ~TRestore() { SetSelectFromNsiHandler(handler); }
    } restore {previous};
    TbrxDBGrid *grid = d->DBGrid();
    // Emits the signal of the cell's button directly instead of clicking at a position. The cell
    // is made current first, so that the chooser fills the right coupon and column.
    const auto press = [&](const char *field) {
        const int column = grid->columnByField(QLatin1String(field));
        grid->setCurrentSourceRow(0, column);
        Q_EMIT grid->buttonClicked(column, 0, 0);
    };
    // A function instead of a stored pointer: the first coupon is fetched from the sale anew for
    // each check, so a list rebuilt by a chooser cannot leave an old pointer behind.
    const auto coupon = [&] { return static_cast<TpdSaleDetail *>(d->Sale()->GetDetailList()->Item(0)); };
    // the flight: its number, arrival, departure and carrier
    answer = QVariantList {301, QVariant::fromValue(TObjectID::fromInt(Fra)), QVariant::fromValue(TObjectID::fromInt(Msq)),
                           QStringLiteral("B2")};
    // The answer lists its values in the order of the requested key fields, with the destination
    // before the origin. Fra, given second, must land in AirportToID and Msq, given third, in
    // AirportID.
    press("NumFlight");
    QCOMPARE(asked.value(0), QStringLiteral("6031 num;airportdestid;airportorigid;carrier"));
    QCOMPARE(coupon()->NumFlight(), 301.0);
    QCOMPARE(coupon()->AirportID(), TObjectID::fromInt(Msq));
    QCOMPARE(coupon()->AirportToID(), TObjectID::fromInt(Fra));
    QCOMPARE(coupon()->Carrier(), QStringLiteral("B2"));
    // the arrival airport from the airports' book
    answer = QVariant::fromValue(TObjectID::fromInt(Msq));
    press("AirportTo.CodeSim");
    QCOMPARE(asked.value(1), QStringLiteral("6029 id"));
    QCOMPARE(coupon()->AirportToID(), TObjectID::fromInt(Msq));
    // the carrier: the chosen carrier's parameter "KOD"
    coupon()->SetCarrier(QString());
    answer = QVariant::fromValue(TObjectID::fromInt(9402));
    // The carrier was emptied just before, since the flight had already set it to B2. The chooser
    // returns the organisation id 9402, and the code B2 has to be found through that
    // organisation's "KOD" parameter.
    press("Carrier");
    QCOMPARE(asked.value(2), QStringLiteral("6001 id Перевозчики"));
    QCOMPARE(coupon()->Carrier(), QStringLiteral("B2"));
    // a typed number of which two flights exist opens the flight chooser
    answer = QVariantList {301, QVariant::fromValue(TObjectID::fromInt(Msq)), QVariant::fromValue(TObjectID::fromInt(Fra)),
                           QStringLiteral("B2")};
    // The number is cleared so that typing 301 is a change. The prepared answer is now the flight
    // in the opposite direction, from Fra to Msq, which can be told from the first choice by its
    // departure.
    coupon()->SetNumFlight2(0);
    grid->setFocus();
    // onto the flown coupon first (its columns open), then onto its flight number
    grid->setCurrentSourceRow(0, d->TypeColumn());
    grid->setCurrentSourceRow(0, grid->columnByField(QStringLiteral("NumFlight")));
    // the first digit opens the cell's editor, the others go into it; Tab leaves the cell
    QTest::keyClick(grid->view(), Qt::Key_3);
    // The remaining digits go to the widget that has the focus, since the first one has moved it
    // from the grid into the cell's editor.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("01"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTRY_COMPARE_WITH_TIMEOUT(coupon()->NumFlight(), 301.0, 1000);
    // Three choices were asked before, so a fourth entry shows that the typed number opened the
    // chooser. Both waits are needed because leaving the cell may be handled after the key event.
    QTRY_COMPARE_WITH_TIMEOUT(asked.size(), 4, 1000);
    QCOMPARE(asked.value(3), QStringLiteral("6031 num;airportdestid;airportorigid;carrier"));
    QCOMPARE(coupon()->AirportToID(), TObjectID::fromInt(Msq));
    // saved as chosen
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages.join(QLatin1Char('|')), QString());
    env->session()->Commit();
    // One string checks all four values. The departure 9102 comes only from the last flight
    // choice, as the arrival was Msq already. The cast makes the flight number read as 301 without
    // a fraction.
    QCOMPARE(plain(QStringLiteral("select cast(num_flight as integer) || ' ' || airport_id || ' ' || airport_to_id || ' ' || carrier from scs_sale_detail "
                                  "where scs_sale_id = 9010 and num_coup = 1"))
                 .toString(),
             QStringLiteral("301 9102 9101 B2"));
}

void TestReportDetailsBagMco::theBaggageFareComesFromRateAndWeightOrPlaces_data()
{
    // The quantities are texts because they are typed into the edits; the amounts are numbers
    // because they are compared with the database.
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("weight");
    QTest::addColumn<QString>("places");
    QTest::addColumn<double>("fare");
    QTest::addColumn<double>("total");
    // 12.40 a kilogram × 7.25 kg = 89.90; with the tax of 10: 99.90
    QTest::newRow("by weight") << "12.4" << "7.25" << "0" << 89.90 << 99.90;
    // 35 a place × 3 places = 105; with the tax: 115
    QTest::newRow("by places") << "35" << "0" << "3" << 105.0 << 115.0;
    // the baggage sale takes both; the places count: 20 × 2 = 40; with the tax: 50
    QTest::newRow("both, the places count") << "20" << "7.25" << "2" << 40.0 << 50.0;
}

void TestReportDetailsBagMco::theBaggageFareComesFromRateAndWeightOrPlaces()
{
    QFETCH(QString, rate);
    QFETCH(QString, weight);
    QFETCH(QString, places);
    QFETCH(double, fare);
    QFETCH(double, total);
    // the payment already holds the total worked out by hand: the save refuses any other
    addSale(9003, BagBlank, OpSale, total);
    // A complete flown coupon, so that the coupon check on OK has nothing to object to and only
    // the amounts are tested.
    addCoupon(9003, 1, 1, Msq, Fra, QStringLiteral("555"));
    // A tax of 10 in the sale's currency at a course of 1. The total is the fare plus this tax, so
    // the payment written by addSale covers both: 89.90 + 10 = 99.90.
    exec(QStringLiteral("insert into scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd) "
                        "values (9990, 9003, %1, %2, %2, 1, 10, 10, 0)")
             .arg(TaxYq)
             .arg(Usd));
    env->session()->Commit();
    auto *d = static_cast<TFormReportDetailsBase4 *>(open(&TFormReportDetailsBase4::staticMetaObject, 9003));
    // Rate and weight take two decimals and places are whole, which is why 12.4 and 7.25 can be
    // typed in full and the places in the table are integers.
    QCOMPARE(d->edRate->DecimalPlaces(), 2);
    QCOMPARE(d->edExcessWeight->DecimalPlaces(), 2);
    QCOMPARE(d->edExcessPiece->DecimalPlaces(), 0);
    typeInto(d->edRate, rate);
    typeInto(d->edExcessWeight, weight);
    typeInto(d->edExcessPiece, places);
    // OK with the places still being typed
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages.join(QLatin1Char('|')), QString());
    QVERIFY(!d->isVisible());
    env->session()->Commit();
    // The row held the total as its fare until now, for example 115 in the case by places. Reading
    // 105 proves that the fare was worked out from rate and quantity and then saved.
    QCOMPARE(plain(QStringLiteral("select psum_fare from scs_sale where scs_sale_id = 9003")).toDouble(), fare);
    QCOMPARE(plain(QStringLiteral("select psum_total from scs_sale where scs_sale_id = 9003")).toDouble(), total);
    // The three typed values are stored as entered, including the weight of 7.25 in the case where
    // only the places count for the fare.
    QCOMPARE(plain(QStringLiteral("select rate from scs_sale where scs_sale_id = 9003")).toDouble(), rate.toDouble());
    QCOMPARE(plain(QStringLiteral("select excess_weight from scs_sale where scs_sale_id = 9003")).toDouble(), weight.toDouble());
    QCOMPARE(plain(QStringLiteral("select excess_piece from scs_sale where scs_sale_id = 9003")).toDouble(), places.toDouble());
}

void TestReportDetailsBagMco::aCargoWaybillTakesWeightOrPlacesOnly_data()
{
    QTest::addColumn<QString>("member");
    QTest::newRow("cargo waybill") << "TFormReportDetailsBase15";
    QTest::newRow("ticket blank") << "TFormReportDetailsBase16";
}

void TestReportDetailsBagMco::aCargoWaybillTakesWeightOrPlacesOnly()
{
    QFETCH(QString, member);
    // 15 a kilogram × 4 kg = 60
    addSale(9004, CargoBlank, OpSale, 60);
    // A void coupon without airports or carrier, so that the weight-or-places rule is what decides
    // whether OK succeeds.
    addCoupon(9004, 1, 0, 0, 0);
    // Both members are used through TFormReportDetailsBase4, from which the cast expects them to
    // derive; the edits for rate, weight and places are its members.
    auto *d = static_cast<TFormReportDetailsBase4 *>(open(classNamed(member), 9004));
    QVERIFY(!d->grPassTicket->isVisible());
    QVERIFY(!d->btnSale->isVisible());
    typeInto(d->edRate, QStringLiteral("15"));
    typeInto(d->edExcessWeight, QStringLiteral("4"));
    typeInto(d->edExcessPiece, QStringLiteral("2"));
    // OK with the places still being typed: refused
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    // Looks for the rule's message among those collected and does not require it to be the only
    // one. The same two quantities together are accepted by the baggage sale, where the places
    // decide.
    QVERIFY(messages.contains(QStringLiteral("Должен быть введён только вес или только места!")));
    QVERIFY(d->isVisible());
    env->session()->Commit();
    // The refused places must not have reached the database. Null and zero both count as no
    // places, hence the coalesce.
    QCOMPARE(plain(QStringLiteral("select coalesce(excess_piece, 0) from scs_sale where scs_sale_id = 9004")).toDouble(), 0.0);
    // the places taken back: saved by weight
    messages.clear();
    // Zero counts as not entered for the rule, so weight 4 with places 0 passes and the fare is 15
    // × 4 = 60, equal to the payment.
    typeInto(d->edExcessPiece, QStringLiteral("0"));
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    QCOMPARE(messages.join(QLatin1Char('|')), QString());
    QVERIFY(!d->isVisible());
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select excess_weight from scs_sale where scs_sale_id = 9004")).toDouble(), 4.0);
    QCOMPARE(plain(QStringLiteral("select psum_fare from scs_sale where scs_sale_id = 9004")).toDouble(), 60.0);
}

// --- refunds ---------------------------------------------------------------------------------------

void TestReportDetailsBagMco::theRefundsShowTheSoldTicket_data()
{
    QTest::addColumn<QString>("refund");
    QTest::addColumn<int>("blank");
    QTest::addColumn<int>("process");
    QTest::addColumn<QString>("sold");
    // Each row pairs a refund dialog with the sale dialog its button must open. The process links
    // the two, because its row in OwnRows names the form of the sale.
    QTest::newRow("baggage") << "TFormReportDetailsBase9" << BagBlank << ProcBaggage << "TFormReportDetailsBase4";
    QTest::newRow("MCO") << "TFormReportDetailsBase7" << McoBlank << ProcMco << "TFormReportDetailsBase6";
}

void TestReportDetailsBagMco::theRefundsShowTheSoldTicket()
{
    QFETCH(QString, refund);
    QFETCH(int, blank);
    QFETCH(int, process);
    QFETCH(QString, sold);
    // a sale and the refund of the same blank
    addSale(9005, blank, OpSale, 100, process);
    // The refund row holds no reference to sale 9005. What the two share is the ticket data, above
    // all the number that addSale derives from the blank, and the button has to find the sale by
    // such data.
    addSale(9006, blank, OpRefund, -100, process);
    auto *d = open(classNamed(refund), 9006);
    QPushButton *button = d->findChild<QPushButton *>(QStringLiteral("btnSale"));
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QCOMPARE(button->text(), QStringLiteral("Продажа"));
    QString shownClass;
    // Minus one is kept if the window that appears is not a ticket dialog, so the comparison with
    // the view mode fails instead of passing by chance.
    int mode = -1;
    TObjectID shownId;
    // Must be armed before the button is clicked, as the click returns only after the modal dialog
    // is closed. The values are copied out while the dialog is alive; cancelling it ends the
    // click. Any other window is closed too, so that the test cannot hang.
    answerModal([&](QWidget *modal) {
        shownClass = QLatin1String(modal->metaObject()->className());
        if (auto *shown = qobject_cast<TFormReportDetailsBase1 *>(modal)) {
            mode = shown->GetEditMode();
            shownId = shown->Sale()->GetID();
            saveScreenshot(shown, QStringLiteral("report_details_sold_") + sold.mid(int(qstrlen("TFormReportDetails"))).toLower());
            shown->btnCancel()->click();
        } else {
            modal->close();
        }
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(shownClass, sold);
    // The sold ticket is opened for viewing only, and the id below shows that it is the sale and
    // not the refund itself.
    QCOMPARE(mode, int(TParamsEdit::mdView));
    QCOMPARE(shownId, TObjectID::fromInt(9005));
    QCOMPARE(messages.join(QLatin1Char('|')), QString());
    // the sales have no such button
    d = open(classNamed(sold), 9005);
    // The former button went with the refund dialog that open has just destroyed, so it is looked
    // up again. The sale's dialog does contain a button of this name, but hidden.
    button = d->findChild<QPushButton *>(QStringLiteral("btnSale"));
    QVERIFY(button);
    QVERIFY(!button->isVisible());
}

// --- MCO and captions ------------------------------------------------------------------------------

void TestReportDetailsBagMco::theMcoInItsEnglishForm()
{
    addSale(9007, McoBlank, OpSale, 100, ProcMco);
    // The English form is used as a TFormReportDetailsBase6, the Russian MCO it derives from, so
    // the same members can be compared in both.
    auto *d = static_cast<TFormReportDetailsBase6 *>(open(&TFormReportDetailsBaseMCO::staticMetaObject, 9007));
    QCOMPARE(d->windowTitle(), QStringLiteral("MISCELLANEOUS CHARGES ORDER"));
    TbrxDBGrid *grid = d->DBGrid();
    QStringList captions;
    for (const char *field : {"Carrier", "Recipient", "Endorsement", "CouponValue", "CouponInfo"})
        captions << grid->column(grid->columnByField(QLatin1String(field))).caption;
    QCOMPARE(captions, (QStringList {QStringLiteral("To"), QStringLiteral("At"), QStringLiteral("Endorsment"),
                                     QStringLiteral("Coupon value"),
                                     QStringLiteral("Reservation data or residual value in letters")}));
    // An index of -1 means that the fare calculation page was taken out of the tabs. The page
    // object still exists, or it could not be asked for here.
    QCOMPARE(d->pcTax->indexOf(d->tsFareCalc), -1);
    QVERIFY(!d->btnFcOptimize->isVisible());
    // The element type is written out because the edits may be of different classes. The object
    // name in the message tells which of them is visible when the check fails.
    for (QWidget *hidden : std::initializer_list<QWidget *> {d->edConjTicket, d->edTourCode, d->edROE, d->edTotalFC})
        QVERIFY2(!hidden->isVisible(), qPrintable(hidden->objectName()));
    QCOMPARE(d->edRem2->EditLabel()->text(), QStringLiteral("Дополнительное примечание (Remarks)"));
    QVERIFY(d->edSumInWorld->isVisible());
    QCOMPARE(d->edIssuedInConWith->toolTip(), QStringLiteral("ISSUED IN CONNECTION WITH"));
    QCOMPARE(d->edTypeService->toolTip(), QStringLiteral("TYPE OF SERVICE"));
    saveScreenshot(d, QStringLiteral("report_details_mco_english"));
    // the Russian MCO keeps them
    d = static_cast<TFormReportDetailsBase6 *>(open(&TFormReportDetailsBase6::staticMetaObject, 9007));
    QVERIFY(d->pcTax->indexOf(d->tsFareCalc) >= 0);
    grid = d->DBGrid();
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("Recipient"))).caption, QStringLiteral("Выписан на"));
    QVERIFY(d->edTourCode->isVisible());
}

void TestReportDetailsBagMco::englishCaptionsOfTheMembers()
{
    // The locale is kept for the end of the test and changed before the dialogs are created, so
    // that they are built with the English captions.
    const int locale = CurrentLocale();
    CurrentLocale() = 1033;
    addSale(9008, BagBlank, OpSale, 100);
    auto *bag = static_cast<TFormReportDetailsBase4 *>(open(&TFormReportDetailsBase4::staticMetaObject, 9008));
    QCOMPARE(bag->edRate->EditLabel()->text(), QStringLiteral("Rate per kg (piece)"));
    QCOMPARE(bag->grPassTicket->title(), QStringLiteral("Passenger ticket"));
    // the layers' captions stay
    QCOMPARE(bag->grOplata->title(), QStringLiteral("Payments"));
    addSale(9009, McoBlank, OpSale, 100, ProcMco);
    // the language file replaces a text
    Localizer().LoadFromText(QStringLiteral("[1033]\nsScsMcoCouponValue=\"Value\"\n"));
    // The localizer needs the matching locale and the active flag as well as the text. Only one
    // key is loaded: the column caption becomes "Value", while "Type of service" still comes from
    // the built-in English texts.
    Localizer().Locale = 1033;
    Localizer().Active = true;
    auto *mco = static_cast<TFormReportDetailsBase6 *>(open(&TFormReportDetailsBase6::staticMetaObject, 9009));
    TbrxDBGrid *grid = mco->DBGrid();
    QCOMPARE(grid->column(grid->columnByField(QStringLiteral("CouponValue"))).caption, QStringLiteral("Value"));
    QCOMPARE(mco->edTypeService->EditLabel()->text(), QStringLiteral("Type of service"));
    // The localizer and the locale are shared by the whole process and cleanup() does not touch
    // them, so the test puts them back itself.
    Localizer().Clear();
    Localizer().Active = false;
    CurrentLocale() = locale;
}

// Supplies a main() that creates the application object and runs the test slots. The moc file is
// included below it because the class with Q_OBJECT is defined in a source file and not in a
// header.
QTEST_MAIN(TestReportDetailsBagMco)
#include "tst_report_details_bag_mco.moc"
