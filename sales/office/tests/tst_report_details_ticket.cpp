// The passenger-ticket dialogs on a real database, driven through their widgets: the coupon-type
// choices and default type of each member, the coupon checks of saving, typed airports and
// flight numbers, the fare basis copied down the flown coupons, the joined blanks of a TKT sale
// added and deleted, and the joined blank refusing the insert mode. Screenshots go to the build
// folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_report_details_ticket.h>

#include <sales/office/sales_office.h>
#include <sales/office/scs_office_hooks.h>
#include <sales/reports/windows/scs_fill_num.h>

#include "scs_office_test_fixture.h"

#include <fiscal/simulator/fiscal_simulator.h>
#include <flow/windows/flow_dlg_registry.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>

#include <forms/base/localization_res.h>
#include <forms/controls/labeled_edits.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_view.h>
#include <forms/lists/brx_db_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/forms_testing.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <testing/widget_test.h>

#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// These ids repeat the literals in the rows that init() inserts, for instance 7005 for the sale
// process and 9704 for the joining operation. A value changed here must be changed in that SQL
// too, or the inserts of addSale() and addCoupon() refer to rows that do not exist.
constexpr int Usd = 9902;
constexpr int PayCash = 9601;
constexpr int ProcSale = 7005;
constexpr int OpSale = 9701, OpRefund = 9702, OpAdd = 9704;
constexpr int Msq = 9101, Fra = 9102, Lon = 9103;

// Flight dates are counted from the current day, so the expectations do not age. The ISO form is
// what addCoupon() puts between quotes in its insert.
QString dateIn(int days)
{
    return QDate::currentDate().addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
}

// The blank number typed into the blank-number dialog as a cashier types it, then OK. A refused OK
// leaves the dialog open: it is cancelled, so that the caller's check of the messages reports the
// refusal instead of waiting.
void typeBlankNumberAndPressOk(TFormFillNum *fill, const QString &number)
{
    // the dialog's OK is taken with the focus in it: the window answered is the active one
    fill->activateWindow();
    QApplication::setActiveWindow(fill);
    // A window that does not become active only leaves a warning in the log. The typing goes on,
    // and the caller's checks decide whether the test fails.
    if (!QTest::qWaitForWindowActive(fill))
        qWarning("the blank-number dialog did not become active");
    QLineEdit *edit = fill->NumEdit();
    edit->setFocus();
    // The typed digits replace whatever number the dialog proposed instead of being added to it.
    edit->selectAll();
    QTest::keyClicks(edit, number);
    QTest::mouseClick(fill->OkButton(), Qt::LeftButton);
    if (fill->isVisible())
        fill->reject();
}

} // namespace

// Each test writes its sales and coupons with SQL, opens one dialog over a loaded TpdSale with
// open(), acts on its widgets, and then checks three places: the widgets, the sale object in
// memory and the tables. The two fixture bases supply the database environment and the capture of
// messages and modal windows. Qt Test runs init() and cleanup() around every test and every data
// row, so nothing stored by one row reaches the next.
class TestReportDetailsTicket : public QObject, public ListFormFixture, public ScsOfficeDialogAnswers
{
    Q_OBJECT
public:
    TestReportDetailsTicket() : ListFormFixture(QStringLiteral("report_details_ticket")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void theMembers_data();
    void theMembers();
    void flownCouponsAreCheckedOnSaving_data();
    void flownCouponsAreCheckedOnSaving();
    void typedAirportsAreLookedUpByName();
    void downArrowCopiesTheFareBasisToLaterFlights();
    void oneFlightOfTheTypedNumberJumpsToTheClass();
    void joinedBlanksAreAddedAndDeleted();
    void theJoinedBlankRefusesTheInsertMode();
    void aJoinedBlankKeptWhenTheQuestionIsAnsweredNo();
    void theRefundShowsTheSoldTicket();
    void englishCaptionsOfTheTicketDialogs();
    void theAirportChoosersFollowTheRoute_data();
    void theAirportChoosersFollowTheRoute();

private:
    void addSale(int id, int operation = OpSale, double total = 100, int isConj = 0, TObjectID mainId = TObjectID());
    // A coupon: number, type, departure and arrival (0 none), days from today of the flight (none
    // below -100), carrier, class, fare basis.
    void addCoupon(int sale, int number, int type, int from = 0, int to = 0, int days = -1000, const QString &carrier = QString(),
                   const QString &cls = QString(), const QString &fareBasis = QString());
    // The returned pointer belongs to the dialog member. It stays valid until the next open(), a
    // dialog.reset() or cleanup().
    TFormReportDetailsBase10 *open(const QMetaObject *cls, int id, int mode = TParamsEdit::mdEdit);
    // The grid's cell editor of the coupon's column opened and typed into.
    void typeIntoCell(TFormReportDetailsBase10 *d, int row, const char *field, const QString &text);
    QList<int> couponTypes(TFormReportDetailsBase10 *d);
    // Reads one value as an integer, used for stored codes and flags as well as for counts. A null
    // reads as 0, so a comparison with 0 does not tell the two apart.
    int count(const QString &sql) { return plain(sql).toInt(); }

    TFiscalSimulator sim;
    // Shared by payments and coupons and raised before use, so the first row written after init()
    // gets 9801. Sales do not draw from it: the tests give them fixed ids from 9001 up.
    int nextId = 9800;
    // The dialog is built on params and params on the sale. Members are destroyed in reverse order
    // of declaration, so this order takes the dialog down first, as cleanup() does explicitly.
    std::unique_ptr<TpdSale> sale;
    std::unique_ptr<TParamsEditFlow> params;
    std::unique_ptr<TFormReportDetailsBase10> dialog;
};

// Builds a new database for the test: the currencies, the agency rows and the rows below, then the
// cashier and the current organisation. Tests rely on the exact ids, codes and names given here.
void TestReportDetailsTicket::init()
{
    const QList<const char *> own {
        "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged, form) "
        "VALUES (7005, 'SALE', 'Продажа', 9801, 'TpdSale', 1, 'TFormReportDetailsBase11')",
        "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9701, 'S', 1, 'Продажа')",
        "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9702, 'R', 2, 'Возврат')",
        "INSERT INTO scs_type_operation (id, kod, code, name) VALUES (9704, 'A', 4, 'Присоединение')",
        ScsOfficeRows::PayCash,
        "INSERT INTO bso_type (type_id, kod, code_sim, name, kod_avia, count_coupon) VALUES (9201, 'TKT', 'TKT', 'Билет', '555', 4)",
        "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) "
        "VALUES (9211, 9201, '12', 10, 0, 1, 1, 0)",
        "INSERT INTO scs_validator_org (scs_validator_org_id, org_id, validator, kod, name) VALUES (9301, 9401, 'MSQ123', 1234, 'Минск')",
        // the Latin names are those the cashier types into "From" and "To"
        "INSERT INTO airport (airport_id, kod, name, name_lat, code_sim) VALUES (9101, 'MSQ', 'Минск', 'MSQ', 'MSQ')",
        "INSERT INTO airport (airport_id, kod, name, name_lat, code_sim) VALUES (9102, 'FRA', 'Франкфурт', 'FRA', 'FRA')",
        "INSERT INTO airport (airport_id, kod, name, name_lat, code_sim) VALUES (9103, 'LHR', 'Лондон', 'LONDON', 'LHR')",
        // flight 101 once, flight 202 twice
        "INSERT INTO flight (id, num, airport_orig_id, airport_dest_id) VALUES (9121, 101, 9101, 9102)",
        "INSERT INTO flight (id, num, airport_orig_id, airport_dest_id) VALUES (9122, 202, 9101, 9103)",
        "INSERT INTO flight (id, num, airport_orig_id, airport_dest_id) VALUES (9123, 202, 9102, 9103)",
    };
    // The test's own rows come last, after the currencies and the agency: the validator row, for
    // example, names organisation 9401, which this list does not insert itself. A failure here
    // ends init(), and Qt Test then does not run the test function.
    QVERIFY2(MakeScsOfficeEnv(*this, ScsOfficeSqlFolders,
                              QList<const char *> {"INSERT INTO currency (currency_id, kod, name, round_to, koef) "
                                                   "VALUES (9901, 'BYR', 'Бел. рубль', 2, 1)",
                                                   ScsOfficeRows::Usd}
                                  + ScsOfficeRows::Agency + own),
             qPrintable(env->errorString()));
    // Has to precede the tests' lookups by class name: theMembers() expects each dialog in the
    // registry together with its description.
    registerDialogWindows();
    TDMSession *s = env->session();
    SetScsCashierOfToday(s);
    SetScsAgencyAsCurrentOrg(s);
    s->Commit();
    // The function hands out a reference to the setting itself, so this assignment holds for the
    // dialogs opened later in the test.
    FiscalMode() = false;
    // Starting again is possible because the tables are new for each test. It also keeps the
    // generated ids the same whichever tests ran before.
    nextId = 9800;
    // From here on messages are collected, so that tests can compare them with an empty list.
    // cleanup() ends the capture with releaseAnswers().
    captureAnswers();
}

// Takes things down from the user to the used: the dialog, its params, the sale, and last the
// environment whose session the sale was loaded through. It also runs after a failed check, which
// leaves the test function early with the dialog still open.
void TestReportDetailsTicket::cleanup()
{
    dialog.reset();
    params.reset();
    sale.reset();
    releaseAnswers();
    DropScsOfficeDialogEnv(*this, sim);
}

// Writes a ticket and one cash payment over its full amount. Every sale gets the same blank number
// 1234567890, which is how a refund and its sale come to share a blank. The defaults give a plain
// sale of 100 without joined blanks; a joined blank is written with OpAdd, a total of 0 and the id
// of its main sale.
void TestReportDetailsTicket::addSale(int id, int operation, double total, int isConj, TObjectID mainId)
{
    // Each arg() call replaces every occurrence of the lowest marker left, so the calls must
    // follow the numbering. For addSale(9008, OpAdd, 0, 0, 9007), %3 puts 9902 into both currency
    // columns, %4 becomes 9704, %5 puts 0 into the three sums and %7 becomes 9007.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, flow_process_in_id, num, ch, cpn, kod_avia, sabre_num, sabre_ch, dat, "
                        "ticket_status, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_total, "
                        "kurs_fare, e_ticket, alien, bso_type_id, validator, org_id, status, is_conj, main_id) values "
                        "(%1, %2, 1234567890, 4, 555, '555', '1234567890', 4, CURRENT_DATE, 4, %3, %3, %4, %5, %5, %5, 1, 0, 1, "
                        "9201, 'MSQ123', 9401, 1, %6, %7)")
             .arg(id)
             .arg(ProcSale)
             .arg(Usd)
             .arg(operation)
             .arg(total)
             .arg(isConj)
             .arg(mainId.isNull() ? QStringLiteral("null") : IDToStr(mainId)));
    // The payment is in the fare's currency at a rate of 1, so one amount serves both sums: %4
    // fills the two currency columns and %5 the two amounts.
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                        "course, kurs, num_check) values (%1, %2, %3, %4, %4, %5, %5, 1, 1, 0)")
             .arg(++nextId)
             .arg(id)
             .arg(PayCash)
             .arg(Usd)
             .arg(total));
    env->session()->Commit();
}

// Writes one coupon row. Whatever the caller leaves out is stored as null rather than as 0 or an
// empty text, so the dialog meets a coupon that was not filled in.
void TestReportDetailsTicket::addCoupon(int saleId, int number, int type, int from, int to, int days, const QString &carrier,
                                        const QString &cls, const QString &fareBasis)
{
    // 0 can stand for "no airport" because the airports of init() have ids from 9101 up.
    const auto idOrNull = [](int id) { return id ? QString::number(id) : QStringLiteral("null"); };
    const auto textOrNull = [](const QString &t) { return t.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + t + QLatin1Char('\''); };
    exec(QStringLiteral("insert into scs_sale_detail (id, scs_sale_id, num_coup, type_coup, airport_id, airport_to_id, date_orig, "
                        "carrier, class, farebasis_code) values (%1, %2, %3, %4, %5, %6, %7, %8, %9, %10)")
             .arg(++nextId)
             .arg(saleId)
             .arg(number)
             .arg(type)
             .arg(idOrNull(from), idOrNull(to), days < -100 ? QStringLiteral("null") : QLatin1Char('\'') + dateIn(days) + QLatin1Char('\''),
                  textOrNull(carrier), textOrNull(cls), textOrNull(fareBasis)));
    env->session()->Commit();
}

// Loads the sale, wraps it in edit params and creates the dialog of the given class on them. The
// class must be TFormReportDetailsBase10 or derived from it, because the result is cast without a
// check. Tests cast the pointer further to the member they asked for.
TFormReportDetailsBase10 *TestReportDetailsTicket::open(const QMetaObject *cls, int id, int mode)
{
    // The old dialog has to go before the sale is replaced: assigning the new sale destroys the
    // old TpdSale on which that dialog was built.
    dialog.reset();
    sale = std::make_unique<TpdSale>(env->session());
    sale->Load(TObjectID::fromInt(id));
    params = std::make_unique<TParamsEditFlow>(sale.get(), mode, env->session());
    dialog.reset(static_cast<TFormReportDetailsBase10 *>(TFormBaseDBGridDlg::CreateWithParams(cls, params.get(), QStringLiteral("DEF"))));
    // The coupons are loaded by this explicit call before the dialog is shown, so tests find the
    // detail list ready.
    dialog->LoadDetails();
    ShowScsDialog(dialog.get());
    return dialog.get();
}

// Leaves the editor open with the text in it; writing the value is up to the caller, by Tab or by
// filling the column. An empty text opens the editor and types nothing, for the case of passing
// through a cell. A failed check here returns from this helper only, although the test is already
// marked as failed.
void TestReportDetailsTicket::typeIntoCell(TFormReportDetailsBase10 *d, int row, const char *field, const QString &text)
{
    TbrxDBGrid *grid = d->DBGrid();
    grid->setFocus();
    grid->setCurrentSourceRow(row, d->CouponColumn(field));
    QVERIFY(grid->editCurrentCell());
    QWidget *editor = grid->currentEditor();
    QVERIFY(editor);
    // The cell editor may be a line edit itself or a composite widget that holds one, so both are
    // tried.
    auto *line = qobject_cast<QLineEdit *>(editor) ? qobject_cast<QLineEdit *>(editor) : editor->findChild<QLineEdit *>();
    QVERIFY(line);
    if (text.isEmpty())
        return;
    line->selectAll();
    QTest::keyClicks(line, text);
}

// Reads the types from the sale object in coupon order, not from the grid's text. Coupons that the
// dialog added are therefore included before anything is saved.
QList<int> TestReportDetailsTicket::couponTypes(TFormReportDetailsBase10 *d)
{
    QList<int> types;
    TpdSaleDetailList *coupons = d->Sale()->GetDetailList();
    for (int i = 0; i < coupons->Count(); ++i)
        types << coupons->GetItem(i)->TypeCoup();
    return types;
}

// --- the members ------------------------------------------------------------------------------------------

void TestReportDetailsTicket::theMembers_data()
{
    QTest::addColumn<QString>("member");
    QTest::addColumn<int>("operation");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QStringList>("choices");
    QTest::addColumn<int>("storedType"); // coupon 1 as stored
    QTest::addColumn<int>("key");
    QTest::addColumn<QList<int>>("types"); // after the key on coupon 1's type
    // The choices stand in the order that the arrow keys walk through. Type 1 is F-Flight and type
    // 0 is V-Void, so Left takes a stored 1 to 0 and Right takes a stored 0 to 1. The added
    // coupons are 0 as well, which is why the Left rows expect four zeros.
    const QStringList ticket {QStringLiteral("V-Void"), QStringLiteral("F-Flight"), QStringLiteral("S-Arnk")};
    // the dialog adds coupons 2 to 4 of the four-coupon blank with its default type
    QTest::newRow("ticket, Left on F-Flight") << "TFormReportDetailsBase10" << OpSale << "Билет" << ticket << 1 << int(Qt::Key_Left)
                                              << QList<int> {0, 0, 0, 0};
    QTest::newRow("TKT sale, Left on F-Flight") << "TFormReportDetailsBase11" << OpSale << "Продажа ТКТ" << ticket << 1
                                                << int(Qt::Key_Left) << QList<int> {0, 0, 0, 0};
    QTest::newRow("joined blank, Left on F-Flight") << "TFormReportDetailsBase14" << OpSale << "Составной бланк" << ticket << 1
                                                    << int(Qt::Key_Left) << QList<int> {0, 0, 0, 0};
    // Right on a closed coupon takes the second choice
    QTest::newRow("ticket, Right on V-Void") << "TFormReportDetailsBase10" << OpSale << "Билет" << ticket << 0 << int(Qt::Key_Right)
                                             << QList<int> {1, 0, 0, 0};
    // In a refund the codes run against the order of the choices: N-No is the first choice with
    // code 5, R-Refund the second with code 4. Right therefore turns coupon 1 from 5 into 4, while
    // the three added coupons keep the default 5.
    QTest::newRow("TKT refund, Right on N-No") << "TFormReportDetailsBase12" << OpRefund << "Возврат ТКТ"
                                               << QStringList {QStringLiteral("N-No"), QStringLiteral("R-Refund")} << 5
                                               << int(Qt::Key_Right) << QList<int> {4, 5, 5, 5};
    // N-No is already the first choice, so Left has nowhere to go: the type stays 5 and does not
    // wrap round to R-Refund.
    QTest::newRow("TKT refund, Left on N-No") << "TFormReportDetailsBase12" << OpRefund << "Возврат ТКТ"
                                              << QStringList {QStringLiteral("N-No"), QStringLiteral("R-Refund")} << 5
                                              << int(Qt::Key_Left) << QList<int> {5, 5, 5, 5};
}

void TestReportDetailsTicket::theMembers()
{
    QFETCH(QString, member);
    QFETCH(int, operation);
    QFETCH(QString, description);
    QFETCH(QStringList, choices);
    QFETCH(int, storedType);
    QFETCH(int, key);
    QFETCH(QList<int>, types);
    // registered under its description
    TFormClass cls = FindFlowDlgForm(member, true);
    QVERIFY(cls);
    QVERIFY(FlowDlgFormDescriptions().contains(member + QLatin1Char('=') + description));
    addSale(9001, operation);
    // Only coupon 1 is stored. The other three entries expected in types exist only if the dialog
    // adds them.
    addCoupon(9001, 1, storedType, Msq, Fra);
    TFormReportDetailsBase10 *d = open(cls, 9001);
    QCOMPARE(d->DBGrid()->column(d->TypeColumn()).editor.items, choices);
    // The revision text carries this marker five times in TFormReportDetailsBase10 and once more
    // in each of the other members tested. The class name's ending decides which count is
    // expected.
    QCOMPARE(d->GetRevision().count(QStringLiteral("$Revision:1.0$")), member.endsWith(QLatin1String("10")) ? 5 : 6);
    saveScreenshot(d, member + QLatin1Char('_') + QString::number(operation));
    TbrxDBGrid *grid = d->DBGrid();
    grid->setFocus();
    // The cursor is put on the type cell without opening an editor, and the key goes to the grid's
    // view. This tests the grid's own handling of the arrows, not that of a combo box.
    grid->setCurrentSourceRow(0, d->TypeColumn());
    QTest::keyClick(grid->view(), Qt::Key(key));
    QCOMPARE(couponTypes(d), types);
    // the chosen type is stored at once
    env->session()->Commit();
    // Nobody pressed OK, so a new type in the table shows that the key itself caused the write.
    // Only coupon 1 is compared, the first entry of types.
    QCOMPARE(count(QStringLiteral("select type_coup from scs_sale_detail where scs_sale_id = 9001 and num_coup = 1")), types.first());
}

// --- the passenger ticket --------------------------------------------------------------------------------

void TestReportDetailsTicket::flownCouponsAreCheckedOnSaving_data()
{
    QTest::addColumn<int>("days2"); // coupon 2's flight, days from today; coupon 1 flies in 10 days
    QTest::addColumn<QString>("class2");
    QTest::addColumn<QString>("warning");
    // Coupon 1 flies on day 10 and coupon 2 on day 9, so the dates run backwards and the save is
    // refused.
    QTest::newRow("coupon 2 a day before coupon 1") << 9 << QStringLiteral("Y") << QStringLiteral("Даты отправлений не стыкуются между собой");
    QTest::newRow("coupon 2 without class") << 11 << QString() << QStringLiteral("Не заполнен класс обслуживания");
    QTest::newRow("in order and complete") << 11 << QStringLiteral("Y") << QString();
    // The edge of the date check: day 10 after day 10 is accepted, so only an earlier date counts
    // as not fitting.
    QTest::newRow("the same day") << 10 << QStringLiteral("Y") << QString();
}

// Runs one save per row. A row with a warning must leave the dialog open and the remark unsaved; a
// row without one must close the dialog and store the remark.
void TestReportDetailsTicket::flownCouponsAreCheckedOnSaving()
{
    QFETCH(int, days2);
    QFETCH(QString, class2);
    QFETCH(QString, warning);
    addSale(9002);
    addCoupon(9002, 1, 1, Msq, Fra, 10, QStringLiteral("555"), QStringLiteral("Y"), QStringLiteral("YRT"));
    addCoupon(9002, 2, 1, Fra, Lon, days2, QStringLiteral("555"), class2, QStringLiteral("YRT"));
    // Coupons 3 and 4 are stored as void, without airports, date or class. The rows that expect no
    // warning show that such coupons are left out of the checks.
    addCoupon(9002, 3, 0);
    addCoupon(9002, 4, 0);
    TFormReportDetailsBase10 *d = open(&TFormReportDetailsBase10::staticMetaObject, 9002);
    QString shown;
    // Set up before the click, because a modal box keeps the click from returning until it is
    // answered. The title and text are joined with a bar so that one comparison covers both.
    // Without an expected warning the wait for a window is cut from 5000 to 500 ms.
    answerModal([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        shown = modal->windowTitle() + QLatin1Char('|') + (box ? box->text() : QString());
        // A window that is not a message box is closed all the same. Otherwise the test would hang
        // in it instead of failing at the comparison.
        box ? box->button(QMessageBox::Ok)->click() : void(modal->close());
    }, warning.isEmpty() ? 500 : 5000);
    d->edRem->lineEdit()->setFocus();
    QTest::keyClicks(d->edRem->lineEdit(), QStringLiteral("CHECKED"));
    // OK with the remark still being typed
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    // When no warning is expected, 600 ms outlast the 500 ms given to the modal answer, so a box
    // that appears late is still caught before shown is compared.
    QTest::qWait(warning.isEmpty() ? 600 : 0);
    QCOMPARE(shown, warning.isEmpty() ? QString() : QStringLiteral("Предупреждение|") + warning);
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->isVisible(), !warning.isEmpty());
    env->session()->Commit();
    // After a refused save the remark is still null and reads as an empty text, so nothing of the
    // edit reached the table.
    QCOMPARE(plain(QStringLiteral("select rem from scs_sale where scs_sale_id = 9002")).toString(),
             warning.isEmpty() ? QStringLiteral("CHECKED") : QString());
}

// The lookup goes by the Latin name, not by the code shown in the cell. For MSQ and FRA the two
// are equal, but airport 9103 shows LHR and is named LONDON, so looking up its own displayed code
// would find nothing.
void TestReportDetailsTicket::typedAirportsAreLookedUpByName()
{
    addSale(9003);
    addCoupon(9003, 1, 1, Msq, Lon, 10, QStringLiteral("555"), QStringLiteral("Y"), QStringLiteral("YRT"));
    TFormReportDetailsBase10 *d = open(&TFormReportDetailsBase10::staticMetaObject, 9003);
    auto *coupon = static_cast<TpdSaleDetail *>(d->Sale()->GetDetailList()->Item(0));
    // passing through the cell without typing keeps the airport (its code names no airport)
    typeIntoCell(d, 0, "AirportTo.CodeSim", QString());
    // The editor was opened and nothing typed. If leaving the cell started a lookup of the
    // displayed LHR, the arrival would be lost; the coupon must keep airport 9103.
    QTest::keyClick(d->DBGrid()->currentEditor(), Qt::Key_Tab);
    // Leaving a cell may finish in later events, so the check is repeated until the editor has
    // closed or the cursor stands in another column.
    QTRY_VERIFY(!d->DBGrid()->currentEditor() || d->DBGrid()->currentColumn() != d->CouponColumn("AirportTo.CodeSim"));
    QCOMPARE(coupon->AirportToID(), TObjectID::fromInt(Lon));
    // three letters fill the column: written, and the cursor goes on to the carrier
    typeIntoCell(d, 0, "AirportTo.CodeSim", QStringLiteral("fra"));
    QTRY_VERIFY(!d->DBGrid()->currentEditor());
    QCOMPARE(coupon->AirportToID(), TObjectID::fromInt(Fra));
    QCOMPARE(d->DBGrid()->currentColumn(), d->CouponColumn("Carrier"));
    QCOMPARE(d->Dataset()->FieldValue(QStringLiteral("AirportTo.CodeSim")).toString(), QStringLiteral("FRA"));
    // no airport of that name: the code is cleared without a message
    typeIntoCell(d, 0, "AirportTo.CodeSim", QStringLiteral("XXQ"));
    QTRY_VERIFY(!d->DBGrid()->currentEditor());
    QVERIFY(coupon->AirportToID().isNull());
    QCOMPARE(d->Dataset()->FieldValue(QStringLiteral("AirportTo.CodeSim")).toString(), QString());
    QCOMPARE(messages, QStringList());
    // the airport read before keeps its code
    typeIntoCell(d, 0, "Airport.CodeSim", QStringLiteral("FRA"));
    QTRY_VERIFY(!d->DBGrid()->currentEditor());
    QCOMPARE(coupon->AirportID(), TObjectID::fromInt(Fra));
    // The column is a path through the coupon to its airport. Typing FRA must make the coupon
    // point to another airport, not write FRA into the code of the Minsk row, which would change
    // it for every ticket.
    QCOMPARE(plain(QStringLiteral("select code_sim from airport where airport_id = %1").arg(Msq)).toString(), QStringLiteral("MSQ"));
    saveScreenshot(d, QStringLiteral("report_details_ticket_airports"));
}

// Covers one coupon of each kind below the first: coupon 2 is flown without a fare basis, coupon 3
// is void, and coupon 4 is flown with a different basis, MOW.
void TestReportDetailsTicket::downArrowCopiesTheFareBasisToLaterFlights()
{
    addSale(9004);
    addCoupon(9004, 1, 1, Msq, Fra, 10, QStringLiteral("555"), QStringLiteral("Y"), QStringLiteral("YRT"));
    addCoupon(9004, 2, 1, Fra, Lon, 11, QStringLiteral("555"), QStringLiteral("Y"));
    addCoupon(9004, 3, 0);
    addCoupon(9004, 4, 1, Lon, Msq, 12, QStringLiteral("555"), QStringLiteral("Y"), QStringLiteral("MOW"));
    TFormReportDetailsBase10 *d = open(&TFormReportDetailsBase10::staticMetaObject, 9004);
    TbrxDBGrid *grid = d->DBGrid();
    grid->setFocus();
    grid->setCurrentSourceRow(0, d->CouponColumn("FareBasisCode"));
    QTest::keyClick(grid->view(), Qt::Key_Down);
    QStringList codes;
    TpdSaleDetailList *coupons = d->Sale()->GetDetailList();
    for (int i = 0; i < coupons->Count(); ++i)
        codes << coupons->GetItem(i)->FareBasisCode();
    // YRT fills the blank of coupon 2 and also overwrites MOW on coupon 4, while the void coupon 3
    // stays empty. The void coupon is skipped and does not stop the copying.
    QCOMPARE(codes, (QStringList {QStringLiteral("YRT"), QStringLiteral("YRT"), QString(), QStringLiteral("YRT")}));
    // the cursor went down as the key asks
    QCOMPARE(grid->currentSourceRow(), 1);
    // Delete clears the column's value of the coupon
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    // the coupon stays: the key is not the list's delete here
    QCOMPARE(coupons->Count(), 4);
    QCOMPARE(coupons->GetItem(1)->NumCoup(), 2.0);
    QCOMPARE(coupons->GetItem(1)->FareBasisCode(), QString());
    grid->setCurrentSourceRow(1, d->CouponColumn("Class1"));
    QTest::keyClick(grid->view(), Qt::Key_Delete);
    QCOMPARE(coupons->GetItem(1)->Class1(), QString());
    // Unlike the Down key, Delete acts on the current coupon alone: coupon 4 keeps the YRT copied
    // to it earlier.
    QCOMPARE(coupons->GetItem(3)->FareBasisCode(), QStringLiteral("YRT"));
}

// Starts from a coupon with nothing but its number and type, so the airports found later can only
// come from the flight. Number 101 has one row in flight, from Minsk to Frankfurt; 202 has two,
// which leaves the choice to the user.
void TestReportDetailsTicket::oneFlightOfTheTypedNumberJumpsToTheClass()
{
    addSale(9005);
    addCoupon(9005, 1, 1);
    TFormReportDetailsBase10 *d = open(&TFormReportDetailsBase10::staticMetaObject, 9005);
    auto *coupon = static_cast<TpdSaleDetail *>(d->Sale()->GetDetailList()->Item(0));
    typeIntoCell(d, 0, "NumFlight", QStringLiteral("101"));
    QTest::keyClick(d->DBGrid()->currentEditor(), Qt::Key_Tab);
    // the flight's airports, and the cursor at the class instead of "From"
    QTRY_COMPARE(d->DBGrid()->currentColumn(), d->CouponColumn("Class1"));
    QCOMPARE(coupon->NumFlight(), 101.0);
    QCOMPARE(coupon->AirportID(), TObjectID::fromInt(Msq));
    QCOMPARE(coupon->AirportToID(), TObjectID::fromInt(Fra));
    QCOMPARE(d->DBGrid()->currentSourceRow(), 0);
    // two flights of the number: the flight chooser opens, filtered, and fills the coupon
    TNsiChoice asked;
    // Stands in for the chooser window: it records what was asked and answers at once. The earlier
    // handler is kept so that it can be put back.
    const TSelectFromNsiHandler previous = SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked = choice;
        // The values follow the order of KeyFields, with the arrival before the departure: flight
        // 202, to London, from Frankfurt. That matches flight row 9123, so the coupon must end
        // with Frankfurt as departure.
        value = QVariantList {202, QVariant::fromValue(TObjectID::fromInt(Lon)), QVariant::fromValue(TObjectID::fromInt(Fra))};
        return true;
    });
    typeIntoCell(d, 0, "NumFlight", QStringLiteral("202"));
    QTest::keyClick(d->DBGrid()->currentEditor(), Qt::Key_Tab);
    // The chooser is asked while the Tab is being worked off, possibly in a later event. The
    // recorded book number is therefore polled, and the handler may be put back only after that.
    QTRY_COMPARE(asked.NodeNum, 6031);
    SetSelectFromNsiHandler(previous);
    QCOMPARE(asked.KeyFields, QStringLiteral("num;airportdestid;airportorigid"));
    QCOMPARE(coupon->AirportID(), TObjectID::fromInt(Fra));
    QCOMPARE(coupon->AirportToID(), TObjectID::fromInt(Lon));
    QTRY_COMPARE(d->DBGrid()->currentColumn(), d->CouponColumn("Class1"));
}

// --- joined blanks ---------------------------------------------------------------------------------------------

void TestReportDetailsTicket::joinedBlanksAreAddedAndDeleted()
{
    // Stored with is_conj 1, so the dialog must open with the box checked and the adding button
    // enabled.
    addSale(9006, OpSale, 100, 1);
    TFormReportDetailsBase10 *opened = open(&TFormReportDetailsBase11::staticMetaObject, 9006);
    auto *d = static_cast<TFormReportDetailsBase11 *>(opened);
    QVERIFY(d->ceIsConj->isChecked());
    QVERIFY(d->btnAddConj->isEnabled());
    saveScreenshot(d, QStringLiteral("report_details_ticket_joined"));
    // "Добавить", then OK in the blank-number dialog
    TFillNumParams seen;
    answerModal([&](QWidget *modal) {
        auto *fill = qobject_cast<TFormFillNum *>(modal);
        QVERIFY(fill);
        // Copied out while the dialog still exists, because the checks below run after it has
        // closed.
        seen = fill->Params();
        typeBlankNumberAndPressOk(fill, QStringLiteral("1234567891"));
    });
    QTest::mouseClick(d->btnAddConj, Qt::LeftButton);
    // Checked first, so that a refused number is reported with its message text rather than as a
    // wrong row count.
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    QCOMPARE(seen.Kind, 1);
    QCOMPARE(seen.RelatedSaleID, TObjectID::fromInt(9006));
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where main_id = 9006")), 1);
    QCOMPARE(plain(QStringLiteral("select num from scs_sale where main_id = 9006")).toDouble(), 1234567891.0);
    // The new row must carry the joining operation, code 4 in the rows of init(), and not the
    // sale's code 1. Only then does the dialog's row match the joined blanks that other tests
    // write with OpAdd.
    QCOMPARE(count(QStringLiteral("select o.code from scs_sale s join scs_type_operation o on o.id = s.type_operation_id "
                                  "where s.main_id = 9006")),
             4);
    // Cancel: none more
    answerModal([&](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormFillNum *>(modal)->CancelButton(), Qt::LeftButton); });
    QTest::mouseClick(d->btnAddConj, Qt::LeftButton);
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where main_id = 9006")), 1);
    // a second one
    answerModal([&](QWidget *modal) {
        auto *fill = qobject_cast<TFormFillNum *>(modal);
        QVERIFY(fill);
        typeBlankNumberAndPressOk(fill, QStringLiteral("1234567892"));
    });
    QTest::mouseClick(d->btnAddConj, Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(u'\n')));
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where main_id = 9006")), 2);
    QCOMPARE(plain(QStringLiteral("select count(*) from scs_sale where main_id = 9006 and num in (1234567891, 1234567892)")).toInt(), 2);
    // unchecked, then OK pressed: the question, Yes, every joined blank deleted, then the OK
    d->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(d));
    d->ceIsConj->setFocus();
    // Clicks the check mark at the left end of the widget. A click in the middle could fall beside
    // the caption of a wide box and leave it unchanged.
    QTest::mouseClick(d->ceIsConj, Qt::LeftButton, {}, QPoint(6, d->ceIsConj->height() / 2));
    QVERIFY(!d->ceIsConj->isChecked());
    QVERIFY(!d->btnAddConj->isEnabled());
    QStringList questions;
    // Answers Yes without showing a window and notes each text. Comparing the whole list further
    // down also proves that the question was put once, not again by the OK that follows.
    const TAskYesNoHandler previous = SetAskYesNoHandler([&](const QString &text, TQuestionKind) {
        questions << text;
        return true;
    });
    // The focus is still in the check box, so this press both leaves the box, which raises the
    // question, and asks for the save.
    QTest::mouseClick(d->btnOk(), Qt::LeftButton);
    // the press waited for the question and is carried out after it, once
    QTRY_VERIFY(!d->isVisible());
    SetAskYesNoHandler(previous);
    QCOMPARE(questions, QStringList {QStringLiteral("Присоединённые бланки будут удалены.\r\nПродолжить?")});
    QCOMPARE(messages, QStringList());
    QCOMPARE(d->result(), int(QDialog::Accepted));
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where main_id = 9006")), 0);
    // The deletion must be matched by the main sale's own flag, which was stored as 1 at the
    // start.
    QCOMPARE(count(QStringLiteral("select is_conj from scs_sale where scs_sale_id = 9006")), 0);
}

void TestReportDetailsTicket::theJoinedBlankRefusesTheInsertMode()
{
    addSale(9007);
    // A joined blank as the tables hold it: the joining operation, no money, and main_id pointing
    // to sale 9007, whose number the dialog shows as the main ticket.
    addSale(9008, OpAdd, 0, 0, TObjectID::fromInt(9007));
    // in edit mode: the main ticket shown, none of the money
    TFormReportDetailsBase10 *opened = open(&TFormReportDetailsBase14::staticMetaObject, 9008);
    auto *d = static_cast<TFormReportDetailsBase14 *>(opened);
    QCOMPARE(d->grMainParent->toolTip(), QStringLiteral("Билет привязки"));
    QCOMPARE(d->edMainParentNum->text().trimmed(), QStringLiteral("1234567890"));
    QCOMPARE(d->edMainParentKodAvia->text().trimmed(), QStringLiteral("555"));
    QVERIFY(d->grMainParent->isVisible());
    QVERIFY(!d->grOplata->isVisible());
    QVERIFY(!d->grFare->isVisible());
    QVERIFY(!d->btnFcOptimize->isVisible());
    QVERIFY(d->edFioPass->ReadOnly());
    saveScreenshot(d, QStringLiteral("report_details_ticket_joined_blank"));
    // The edit dialog is closed first, so the watch for modal windows below sees nothing but the
    // insert attempt.
    dialog.reset();
    // in insert mode: refused while loading, no dialog shown
    bool shown = false;
    answerModal([&](QWidget *modal) {
        shown = true;
        modal->close();
    }, 500);
    // The helper open() is not used here, since the attempt must end in an exception. The sale is
    // declared before the params that point to it, so it outlives them.
    TpdSale fresh(env->session());
    fresh.Load(TObjectID::fromInt(9008));
    TParamsEditFlow insert(&fresh, TParamsEdit::mdInsert, env->session());
    // The refusal has to come as an exception out of ExecuteParams(); failureText() gives back its
    // text for the comparison.
    QCOMPARE(failureText([&] { TFormBaseDB::ExecuteParams(&TFormReportDetailsBase14::staticMetaObject, &insert); }),
             QStringLiteral("Добавление с помощью данной формы не проводится."));
    // Longer than the 500 ms during which a modal window would be caught, so shown is final when
    // it is checked.
    QTest::qWait(600);
    QVERIFY(!shown);
}

// The counterpart of the deletion test: the answer No must undo the unchecking, but it must not
// cancel the save.
void TestReportDetailsTicket::aJoinedBlankKeptWhenTheQuestionIsAnsweredNo()
{
    addSale(9009, OpSale, 100, 1);
    addSale(9010, OpAdd, 0, 0, TObjectID::fromInt(9009));
    auto *d = static_cast<TFormReportDetailsBase11 *>(open(&TFormReportDetailsBase11::staticMetaObject, 9009));
    QTest::mouseClick(d->ceIsConj, Qt::LeftButton, {}, QPoint(6, d->ceIsConj->height() / 2));
    QVERIFY(!d->ceIsConj->isChecked());
    // OK by key while the box still has the focus: the question comes before the save
    QStringList questions;
    const TAskYesNoHandler previous = SetAskYesNoHandler([&](const QString &text, TQuestionKind) {
        questions << text;
        return false;
    });
    QTest::keyClick(d->ceIsConj, Qt::Key_Return, Qt::ControlModifier);
    // If the key has not closed the dialog, the OK handler is called directly and must finish
    // without an exception. Either way the list below must hold one question, so the second route
    // may not ask again.
    if (d->isVisible())
        QCOMPARE(failureText([&] { d->btnOkClick(); }), QString());
    SetAskYesNoHandler(previous);
    QCOMPARE(questions, QStringList {QStringLiteral("Присоединённые бланки будут удалены.\r\nПродолжить?")});
    // No: the box checked again, the joined blank kept, the sale saved
    QVERIFY(d->ceIsConj->isChecked());
    QVERIFY(!d->isVisible());
    env->session()->Commit();
    QCOMPARE(count(QStringLiteral("select count(*) from scs_sale where main_id = 9009")), 1);
    // The flag is still 1 although the box was unchecked for a while: the save wrote the restored
    // state.
    QCOMPARE(count(QStringLiteral("select is_conj from scs_sale where scs_sale_id = 9009")), 1);
}

void TestReportDetailsTicket::theRefundShowsTheSoldTicket()
{
    // the sale and the refund of blank 1234567890
    addSale(9011);
    // Neither row names the other through main_id, so the button has to find the sale by what the
    // two tickets share, such as the blank number written by addSale().
    addSale(9012, OpRefund, -100);
    auto *d = static_cast<TFormReportDetailsBase12 *>(open(&TFormReportDetailsBase12::staticMetaObject, 9012));
    QVERIFY(d->btnSale->isVisible());
    QString shownClass;
    // Stays at -1 if the window opened is not a report dialog, so the mode comparison cannot pass
    // by chance.
    int mode = -1;
    answerModal([&](QWidget *modal) {
        shownClass = QLatin1String(modal->metaObject()->className());
        if (auto *shown = qobject_cast<TFormReportDetailsBase1 *>(modal)) {
            mode = shown->GetEditMode();
            saveScreenshot(shown, QStringLiteral("report_details_ticket_sold"));
            // The window is cancelled from inside the answer because the click on the sale button
            // returns only once this window has closed.
            shown->btnCancel()->click();
        } else {
            modal->close();
        }
    });
    QTest::mouseClick(d->btnSale, Qt::LeftButton);
    // the sale's process names the TKT sale's dialog; it opens for viewing
    QCOMPARE(shownClass, QStringLiteral("TFormReportDetailsBase11"));
    QCOMPARE(mode, int(TParamsEdit::mdView));
    QCOMPARE(messages, QStringList());
}

void TestReportDetailsTicket::englishCaptionsOfTheTicketDialogs()
{
    const int locale = CurrentLocale();
    // Switched before the dialog is created. The dialogs below are each built anew under the
    // wanted locale; none is expected to change its captions while open.
    CurrentLocale() = 1033;
    addSale(9013);
    auto *d = static_cast<TFormReportDetailsBase11 *>(open(&TFormReportDetailsBase11::staticMetaObject, 9013));
    QCOMPARE(d->edRD->EditLabel()->text(), QStringLiteral("Discount RD"));
    QCOMPARE(d->ceIsConj->text(), QStringLiteral("Conjunction"));
    QCOMPARE(d->btnAddConj->text(), QStringLiteral("Add"));
    // the layers' captions stay
    QCOMPARE(d->btnNew->text(), QStringLiteral("New"));
    dialog.reset();
    // Opened on an ordinary sale, not a refund. That is enough here, as only the caption of the
    // button is read.
    auto *r = static_cast<TFormReportDetailsBase12 *>(open(&TFormReportDetailsBase12::staticMetaObject, 9013));
    QCOMPARE(r->btnSale->text(), QStringLiteral("Sale"));
    dialog.reset();
    // Put back before the last dialog is built, which then shows that the English captions did not
    // stick for dialogs created later.
    CurrentLocale() = locale;
    // Russian again
    auto *ru = static_cast<TFormReportDetailsBase11 *>(open(&TFormReportDetailsBase11::staticMetaObject, 9013));
    QCOMPARE(ru->edRD->EditLabel()->text(), QStringLiteral("Скидка RD"));
    QCOMPARE(ru->ceIsConj->text(), QStringLiteral("Составной бланк"));
}

void TestReportDetailsTicket::theAirportChoosersFollowTheRoute_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("book");
    QTest::addColumn<int>("filter"); // the list parameter: the arrival of the coupon before (0 none)
    // Coupon 1 arrives in Frankfurt, so the departure of coupon 2 is looked for with Frankfurt as
    // the list parameter. The flight row expects the same, since a flight also has to start there.
    QTest::newRow("departure") << QStringLiteral("Airport.CodeSim") << 6029 << Fra;
    // The arrival can be anywhere, so the chooser is opened without a parameter; 0 stands for a
    // null id in the comparison.
    QTest::newRow("arrival") << QStringLiteral("AirportTo.CodeSim") << 6029 << 0;
    QTest::newRow("flight") << QStringLiteral("NumFlight") << 6031 << Fra;
}

void TestReportDetailsTicket::theAirportChoosersFollowTheRoute()
{
    QFETCH(QString, field);
    QFETCH(int, book);
    QFETCH(int, filter);
    addSale(9014);
    addCoupon(9014, 1, 1, Msq, Fra, 10, QStringLiteral("555"), QStringLiteral("Y"), QStringLiteral("YRT"));
    addCoupon(9014, 2, 1, 0, 0, 11);
    TFormReportDetailsBase10 *d = open(&TFormReportDetailsBase10::staticMetaObject, 9014);
    // Item 1 is coupon 2, the one without a route. Coupon 1 serves only as the source of the
    // filter.
    auto *coupon = static_cast<TpdSaleDetail *>(d->Sale()->GetDetailList()->Item(1));
    TNsiChoice asked;
    // The answer must have the shape that each book gives: book 6031 returns a list of number,
    // arrival and departure, while the airport book returns a single id.
    const TSelectFromNsiHandler previous = SetSelectFromNsiHandler([&](const TNsiChoice &choice, QVariant &value) {
        asked = choice;
        if (choice.NodeNum == 6031)
            value = QVariantList {202, QVariant::fromValue(TObjectID::fromInt(Lon)), QVariant::fromValue(TObjectID::fromInt(Fra))};
        else
            value = QVariant::fromValue(TObjectID::fromInt(Lon));
        return true;
    });
    d->DBGrid()->setFocus();
    d->DBGrid()->setCurrentSourceRow(1, d->CouponColumn(qPrintable(field)));
    // The button's handler is called directly with the column, so no cell editor has to be opened
    // and no button hit with the mouse.
    d->couponButtonClick(d->CouponColumn(qPrintable(field)));
    SetSelectFromNsiHandler(previous);
    QCOMPARE(asked.NodeNum, book);
    QCOMPARE(asked.ListParam.value<TObjectID>(), filter ? TObjectID::fromInt(filter) : TObjectID());
    if (field == QLatin1String("AirportTo.CodeSim")) {
        QCOMPARE(coupon->AirportToID(), TObjectID::fromInt(Lon));
    } else {
        // the flight fills the departure too, and the cursor goes to the class
        QCOMPARE(coupon->AirportID(), field == QLatin1String("NumFlight") ? TObjectID::fromInt(Fra) : TObjectID::fromInt(Lon));
        if (field == QLatin1String("NumFlight")) {
            QCOMPARE(coupon->NumFlight(), 202.0);
            QCOMPARE(coupon->AirportToID(), TObjectID::fromInt(Lon));
            QCOMPARE(d->DBGrid()->currentColumn(), d->CouponColumn("Class1"));
        }
    }
    QCOMPARE(messages, QStringList());
}

// Supplies a main() with a QApplication, which the dialogs need, and runs the private slots as
// tests.
QTEST_MAIN(TestReportDetailsTicket)
#include "tst_report_details_ticket.moc"
