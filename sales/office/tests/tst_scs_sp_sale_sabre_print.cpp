// Ticket printing of the loaded-tickets window on a real database, its buttons driven on a small
// host widget with rows of tickets (the question boxes answered, a recording printer behind the
// plain-text print hook), and pushing loaded tickets into the cashier's report from a flight
// list in a file or on a local HTTP fake on 127.0.0.1. Screenshots go to the build folder.
#include <sales/office/windows/sales_office_windows.h>
#include <sales/office/windows/scs_sp_sale_sabre_add_org.h>
#include <sales/office/windows/scs_sp_sale_sabre_print.h>

#include <sales/office/sales_office.h>
#include <sales/office/scs_office_hooks.h>
#include <sales/office/scs_office_print_confirm.h>

#include <fiscal/windows/tests/fiscal_windows_fixture.h>

#include "scs_office_test_fixture.h"

#include <flow/exchange/flow_print.h>
#include <forms/base/localization_res.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_pd_sequences.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>

#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>

#include <testing/fake_http.h>
#include <testing/widget_test.h>

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace zelmar::testing;

namespace {

using ScsOfficeIds::Kassir;
using ScsOfficeIds::Mol;
using ScsOfficeIds::OpSale;
using ScsOfficeIds::PayCash;
using ScsOfficeIds::Usd;
// Repeated as a literal in the rows of init(): the process itself and the receipt form attached to
// it. Change them together.
constexpr int ProcSale = 7005;
// The numerator that init() creates with the value 4000 and names in the settings as the source of
// blank numbers. numerator() reads its current value.
constexpr int BlankNumerator = 8010;

// The date is written in ISO form, so it can be placed straight into an SQL literal. It is the
// date of the machine running the test.
QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// The loaded-tickets window as far as printing needs it: rows of tickets (id, status, blank
// number) with multi-selection, and the button row the printing part installs into.
class THostWindow : public QWidget
{
public:
    // The printing part gets two callbacks, one that reads the selection when asked and one that
    // reports a needed refresh. Both capture this window. The printing object is a member, so it
    // is destroyed while the grid, a child of the widget, still exists.
    explicit THostWindow(TDMSession *session) : m_session(session)
    {
        auto *layout = new QVBoxLayout(this);
        buttons = new QHBoxLayout;
        layout->addLayout(buttons);
        grid = new QTableWidget(0, 3, this);
        grid->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("Статус"), QStringLiteral("№ бланка")});
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        // Extended selection is what lets the Ctrl+clicks of selectRows() add rows to the first
        // one.
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        layout->addWidget(grid);
        printing = std::make_unique<TScsSpSaleSabrePrinting>(
            session, this,
            [this] {
                TScsSpSaleSabrePrinting::TSelection s;
                // Without a current row Current keeps its default value, and Selected is then
                // empty as well unless rows are selected.
                if (grid->currentRow() >= 0)
                    s.Current = StrToID(grid->item(grid->currentRow(), 0)->text());
                QList<int> rows;
                for (const QModelIndex &index : grid->selectionModel()->selectedRows())
                    rows << index.row();
                // The selection model gives no promise about the order of its rows. Sorting makes
                // the tickets run from top to bottom, however they were clicked.
                std::sort(rows.begin(), rows.end());
                for (int row : rows)
                    s.Selected << StrToID(grid->item(row, 0)->text());
                return s;
            },
            [this] { ++refreshes; });
        printing->InstallButtons(buttons);
        resize(520, 240);
    }

    // The rows of the ids as the database holds them.
    void load(const QList<int> &ids, std::function<QVariant(const QString &, const QVariantList &)> read)
    {
        // Dropping all rows also deletes their items, so load() can be called again for other
        // tickets, as anUnknownPrinterIsNamed does. The grid is a snapshot: a print does not
        // change it, and the tests read the results from the database.
        grid->setRowCount(0);
        for (int id : ids) {
            const int row = grid->rowCount();
            grid->insertRow(row);
            grid->setItem(row, 0, new QTableWidgetItem(QString::number(id)));
            grid->setItem(row, 1, new QTableWidgetItem(
                                      read(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = ?"), {id}).toString()));
            grid->setItem(row, 2, new QTableWidgetItem(
                                      read(QStringLiteral("select num from scs_sale where scs_sale_id = ?"), {id}).toString()));
        }
    }
    // Selects the rows as the user does: a click on the first, Ctrl+click on the others.
    void selectRows(const QList<int> &rows)
    {
        // The plain click on the first row drops any earlier selection, and the Ctrl+clicks extend
        // the new one. With an empty list nothing is clicked and the old selection stays.
        for (int i = 0; i < rows.size(); ++i) {
            // The rectangle is in viewport coordinates, so the click has to go to the viewport and
            // not to the table.
            const QRect cell = grid->visualItemRect(grid->item(rows[i], 0));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, i == 0 ? Qt::NoModifier : Qt::ControlModifier,
                              cell.center());
        }
    }

    // The two plain pointers belong to Qt: the layout and the table are owned by this widget.
    QHBoxLayout *buttons;
    QTableWidget *grid;
    std::unique_ptr<TScsSpSaleSabrePrinting> printing;
    // How often the printing part asked for a refresh; the host only counts and does not reload.
    int refreshes = 0;

private:
    TDMSession *m_session;
};

} // namespace

// Each test runs on a fresh environment with recorders in place of the printers, the print forms,
// the tray notices and the message boxes. A test stores tickets with addTicket(), shows them in a
// host window, presses the real buttons and compares the recorded output, the questions, the
// ticket's status and number, and the numerator. The pushing tests need no window and call push()
// instead.
class TestScsSpSaleSabrePrint : public QObject, public FiscalWindowsFixture
{
    Q_OBJECT
public:
    TestScsSpSaleSabrePrint() : FiscalWindowsFixture(QStringLiteral("scs_sp_sale_sabre_print_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    // Printing
    void aPaperTicketWithImagePrintsAtOnceAndTakesTheNextBlank();
    void noBlanksLeftLeaveNumeratorAndTicketAsTheyWere();
    void answeringNoLeavesTheTicketLoaded();
    void yesToAllAsksOnceForThreeETickets();
    void anUnknownPrinterIsNamed();
    void confirmingAPrintedTicketKeepsItPrinted_data();
    void confirmingAPrintedTicketKeepsItPrinted();
    void itineraryActionsRefuseAPaperTicket();
    void thePreviewActionPrintsThePrintForm();
    void twoReceiptsGoByMailInOneCall();
    void aNamelessNumeratorGivesNoNumber();
    void aFailedSaveGivesTheBlankBack();
    void thePreviewActionIsSavedPerUser();
    void englishCaptions();
    // Pushing
    void pushing_data();
    void pushing();
    void theWebFlightListIsBounded_data();
    void theWebFlightListIsBounded();

private:
    // A ticket of today in USD with one cash payment of 40, loaded (status 0 unless given).
    void addTicket(int id, int eTicket, const QString &image, int status = 0, double num = 0,
                   const QString &typeOpl = QStringLiteral("CA"));
    // Stores coupon number 1 of the sale with carrier B2. Type 1 is a flight coupon that a flight
    // list can match; type 0 is the void one, which must not match.
    void addCoupon(int saleId, double flight, const QString &date, int type = 1);
    int status(int id) { return plain(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = ?"), {id}).toInt(); }
    double num(int id) { return plain(QStringLiteral("select num from scs_sale where scs_sale_id = ?"), {id}).toDouble(); }
    // A ticket in no report has null in this column, which is read as 0.
    int kassir(int id)
    {
        return plain(QStringLiteral("select coalesce(scs_report_to_kassir_id, 0) from scs_sale where scs_sale_id = ?"), {id}).toInt();
    }
    double numerator() { return plain(QStringLiteral("select fvalue from sequences where id = ?"), {BlankNumerator}).toDouble(); }
    std::unique_ptr<THostWindow> host(const QList<int> &ids);
    // Answers every question box from the queue (No when it is empty), noting its text.
    void answerBoxes(const QList<QMessageBox::StandardButton> &answers);
    // Loads the ticket from the database and hands it to PushLoadedToReport(). The result tells
    // whether the ticket was pushed and paid; done is set by the call.
    bool push(int id, bool &done);

    QStringList printed;   // printer + "|" + text of each plain-text print
    // Filled together with formPrinters: entry i of one belongs to entry i of the other.
    QList<TFlowPrintCall> formPrints;
    QStringList formPrinters;
    QStringList questions;
    // Answers still to be given, the first one next. A question that finds the queue empty gets
    // No.
    QList<QMessageBox::StandardButton> boxAnswers;
    std::unique_ptr<QTimer> boxTimer;
    // One entry for each tray notice, as title, text and icon number joined with "|".
    QStringList notices;
    // What was installed before init() put its recorders in; cleanup() puts it back.
    TTrayHintNotifier previousNotifier;
    TPlainTextPrintHandler previousPrinter;
    std::function<QStringList()> previousNames;
    // The last ids given out for payments and coupons; both are incremented before use, so the
    // first ones are 9801 and 9901.
    int nextPay = 9800;
    int nextCoupon = 9900;
};

void TestScsSpSaleSabrePrint::init()
{
    // Rows may refer only to rows above them. The numerator 8002 serves the cashier's reports and
    // 8010 the blanks, and the process_out row gives the sale process the receipt form that the
    // e-ticket tests print.
    QVERIFY2(MakeScsOfficeFiscalEnv(*this,
                                    ScsOfficeRows::Agency
                                        + QList<const char *> {
                                            "INSERT INTO sequences (id, name, fvalue) VALUES (8002, 'KASSIRNUM', 70)",
                                            "INSERT INTO sequences (id, name, fvalue) VALUES (8010, 'SABREBLANK', 4000)",
                                            "INSERT INTO flow_process_in (id, kod, name, flow_type_id, pd_class, is_loged) VALUES (7005, 'SALE', 'Продажа', 9801, 'TpdSaleSP', 1)",
                                            "INSERT INTO flow_process_in (id, kod, name) VALUES (7010, 'KAS', 'Отчет кассира')",
                                            "INSERT INTO flow_process_out (id, type_object, process_in_id, name, proc_export, disable) "
                                            "VALUES (7501, 8, 7005, 'Маршрут-квитанция', 'TReportEtkt', 0)",
                                            ScsOfficeRows::OpSale,
                                            ScsOfficeRows::PayCash,
                                            ScsOfficeRows::CashierReportOfToday,
                                        }),
             qPrintable(env->errorString()));
    RegisterSalesOfficeWindows();
    // Pushing asks for the organisation dialog. The hook answers in its place without showing a
    // window, and accepts only when exactly that dialog class is asked for.
    ScsOfficeHooks().EditSaleDialog = [](const QMetaObject *cls, TDMSession *, TObjectID, const QVariantList &, QObject *) {
        return cls == &TFormScsSpSaleSabreAddOrg::staticMetaObject;
    };
    setCashierOfToday(Mol);
    TDMSession *s = env->session();
    SetConstValue(s, QStringLiteral("FLOW_KASSIR"), QStringLiteral("7010"));
    {
        // The sequence objects are needed only while the settings are written, so the block lets
        // them go before the tests start.
        TpdSequences kassirNum(s);
        kassirNum.Load(TObjectID::fromInt(8002));
        SetScsKassirNumSequence(s, &kassirNum);
        TpdSequences blanks(s);
        blanks.Load(TObjectID::fromInt(BlankNumerator));
        SetScsSabreSequence(s, &blanks);
    }
    SetScsAgencyAsCurrentOrg(s);
    SetScsSabrePrinter(s, QStringLiteral("Blank"));
    // Written "Etkt" although the printer list below has "ETKT": the lookup must ignore case and
    // use the name as the list spells it, which yesToAllAsksOnceForThreeETickets checks.
    SetScsSabreEtktPrinter(s, QStringLiteral("Etkt"));
    SetScsTicketPrinter(s, QStringLiteral("Ticket"));
    // The left and right margins differ, 3 and 2, so mixing them up would show in the printed
    // text.
    SetScsLeftSabre(s, 3);
    SetScsRightSabre(s, 2);
    // The numerator starts at 4000, so the printer holds plenty of blanks unless a test lowers
    // this limit.
    SetScsSabreNumEnd(s, 5000);
    s->Commit();
    FiscalMode() = false;

    // Qt Test runs all functions on the same object, so the records and counters of the previous
    // test would still be here.
    printed.clear();
    formPrints.clear();
    formPrinters.clear();
    questions.clear();
    boxAnswers.clear();
    notices.clear();
    nextPay = 9800;
    nextCoupon = 9900;
    // The printers of the workstation; a recording printer behind the plain-text print hook; the
    // print forms recorded with the printer they go to.
    previousNames = TScsSpSaleSabrePrinting::PrinterNames();
    // The names are the ones the settings above refer to; a setting that is not in this list gives
    // the "printer not found" message.
    TScsSpSaleSabrePrinting::PrinterNames() = [] {
        return QStringList {QStringLiteral("Blank"), QStringLiteral("ETKT"), QStringLiteral("Ticket")};
    };
    previousPrinter = SetPlainTextPrintHandler([this](const QString &printer, const QString &text) {
        printed << printer + QLatin1Char('|') + text;
    });
    // Every report class counts as present, so the print goes on to the show hook, which records
    // it instead of drawing a form.
    FlowPrintHooks().reportClassExists = [](const QString &) { return true; };
    // FormPrinter() is read while the print is running, because it tells the printer chosen for
    // this form; a reading after the command might give another one.
    FlowPrintHooks().show = [this](const TFlowPrintCall &call) {
        formPrints << call;
        formPrinters << TScsSpSaleSabrePrinting::FormPrinter();
    };
    previousNotifier = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon icon, int) {
        notices << title + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(int(icon));
    });
    captureMessages();
}

void TestScsSpSaleSabrePrint::cleanup()
{
    // The timer goes first, so that no box is answered while the rest is being taken down.
    boxTimer.reset();
    releaseMessages();
    // The handlers installed by init() capture this object and write into its lists, so they must
    // not stay behind after the test.
    SetTrayHintNotifier(previousNotifier);
    SetPlainTextPrintHandler(previousPrinter);
    TScsSpSaleSabrePrinting::PrinterNames() = previousNames;
    FlowPrintHooks() = {};
    ScsOfficeHooks() = {};
    // englishCaptions switches the locale to 1033; 1049 brings the Russian captions back for the
    // tests that compare texts.
    CurrentLocale() = 1049;
    // theWebFlightListIsBounded lowers both limits, which are shared by the whole program. These
    // values, 30 seconds and 8 MiB, are put back after every test.
    ScsFlightListTimeoutSeconds() = 30;
    ScsFlightListMaxBytes() = 8 * 1024 * 1024;
    // The database is dropped last, when nothing of the test uses it any more.
    dropEnv();
}

void TestScsSpSaleSabrePrint::addTicket(int id, int eTicket, const QString &image, int ticketStatus, double blank,
                                        const QString &typeOpl)
{
    // The ticket number is made from the id, 2105550000 + 9101 = 2105559101, so the tests can work
    // out the number and the notice text from the id alone. The sum fits an int for these
    // four-digit ids. The image goes in either as null or as a quoted literal, so its marker %10
    // has no quotes of its own and the text must not contain an apostrophe.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, flow_process_in_id, cpn, num, kod_avia, sabre_num, fio_pass, dat, "
                        "ticket_status, cur_fare_id, cur_fare_decl_id, type_operation_id, psum_fare, psum_fare_decl, psum_total, "
                        "kurs_fare, e_ticket, status, file_sabre, type_opl_txt) values (%1, %2, 555, %3, 'B2', '%4', "
                        "'IVANOV/IVAN', '%5', %6, %7, %7, %8, 40, 40, 40, 1, %9, 1, %10, '%11')")
             .arg(id)
             .arg(ProcSale)
             .arg(QString::number(blank, 'f', 0))
             .arg(QString::number(2105550000 + id))
             .arg(today())
             .arg(ticketStatus)
             .arg(Usd)
             .arg(OpSale)
             .arg(eTicket)
             .arg(image.isEmpty() ? QStringLiteral("null") : QLatin1Char('\'') + image + QLatin1Char('\''))
             .arg(typeOpl));
    // One payment of 40 covers the whole ticket, in the ticket's own currency at rate 1 and
    // without a check.
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, cur_fare_id, psum, psum_fare, "
                        "course, kurs, num_check) values (%1, %2, %3, %4, %4, 40, 40, 1, 1, 0)")
             .arg(++nextPay)
             .arg(id)
             .arg(PayCash)
             .arg(Usd));
    // Committed, so that a print that rolls back falls back to this state.
    env->session()->Commit();
}

// The coupon number is fixed at 1, so the helper is meant for one coupon per sale.
void TestScsSpSaleSabrePrint::addCoupon(int saleId, double flight, const QString &date, int type)
{
    exec(QStringLiteral("insert into scs_sale_detail (id, scs_sale_id, carrier, num_flight, date_orig, num_coup, type_coup) "
                        "values (%1, %2, 'B2', %3, '%4', 1, %5)")
             .arg(++nextCoupon)
             .arg(saleId)
             .arg(flight)
             .arg(date)
             .arg(type));
    env->session()->Commit();
}

// Gives null when the window does not come up in time; each caller checks for it, because clicks
// need a window that is shown.
std::unique_ptr<THostWindow> TestScsSpSaleSabrePrint::host(const QList<int> &ids)
{
    auto window = std::make_unique<THostWindow>(env->session());
    window->load(ids, [this](const QString &sql, const QVariantList &values) { return plain(sql, values); });
    window->show();
    // The clicks of selectRows() are aimed at cell positions, which are settled only once the
    // window is on the screen.
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    return window;
}

// A question box blocks the click that caused it, so the answer has to come from a timer that
// keeps running inside the box's own event loop. The timer goes on until cleanup(), so a test can
// refill boxAnswers later without calling this again.
void TestScsSpSaleSabrePrint::answerBoxes(const QList<QMessageBox::StandardButton> &answers)
{
    boxAnswers = answers;
    boxTimer = std::make_unique<QTimer>();
    boxTimer->setInterval(10);
    connect(boxTimer.get(), &QTimer::timeout, this, [this] {
        // Only message boxes are answered; any other modal window is left alone.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        questions << box->text();
        // An unexpected question gets No, so it cannot confirm a print by accident, and its text
        // in questions still gives it away.
        const QMessageBox::StandardButton answer = boxAnswers.isEmpty() ? QMessageBox::No : boxAnswers.takeFirst();
        QAbstractButton *button = box->button(answer);
        // When the box does not have the wanted button, No is tried and after that the box is
        // rejected, so that a wrong expectation fails the test instead of leaving it hanging.
        if (!button)
            button = box->button(QMessageBox::No);
        if (button)
            button->click();
        else
            box->reject();
    });
    boxTimer->start();
}

bool TestScsSpSaleSabrePrint::push(int id, bool &done)
{
    // The document is loaded afresh for each push, so it holds what the test has just changed by
    // SQL.
    std::unique_ptr<TpdSaleSP> sale(new TpdSaleSP(env->session()));
    sale->Load(TObjectID::fromInt(id));
    return PushLoadedToReport(env->session(), sale.get(), &TFormScsSpSaleSabreAddOrg::staticMetaObject, nullptr, done);
}

// --- printing ------------------------------------------------------------------------------------

void TestScsSpSaleSabrePrint::aPaperTicketWithImagePrintsAtOnceAndTakesTheNextBlank()
{
    // The image has Windows line ends; the printed text compared below has plain ones.
    addTicket(9101, 0, QStringLiteral("B2 2105559101\r\nIVANOV/IVAN"));
    auto window = host({9101});
    QVERIFY(window);
    // No answers are queued: a question would be noted and answered No, and the check for an empty
    // list below would fail.
    answerBoxes({});
    window->selectRows({0});
    saveScreenshot(window.get(), QStringLiteral("scs_sp_sale_sabre_print_host"));
    QTest::mouseClick(window->printing->PrintButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // No question; the image went to SABRE_PRINTER behind RIGHT_SABRE (2) empty lines, each line
    // behind LEFT_SABRE (3) blanks.
    QCOMPARE(questions, QStringList());
    QCOMPARE(printed, QStringList {QStringLiteral("Blank|\n\n   B2 2105559101\n   IVANOV/IVAN")});
    // A ticket with an image goes out as plain text only, and its print form is not used.
    QVERIFY(formPrints.isEmpty());
    // Num is the numerator's value before it advanced (4000; it stands at 4001 now), and
    // Ch = (555 * 10^10 + 4000) mod 7: 10^10 mod 7 = 4, 555 mod 7 = 2, 4000 mod 7 = 3, so
    // (2 * 4 + 3) mod 7 = 4.
    QCOMPARE(num(9101), 4000.0);
    QCOMPARE(plain(QStringLiteral("select ch from scs_sale where scs_sale_id = 9101")).toInt(), 4);
    QCOMPARE(numerator(), 4001.0);
    QCOMPARE(status(9101), 2);
    // Exactly one change-log row of kind 9 is written for a confirmed print; tests in which the
    // confirmation fails look for none.
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_doc_log where doc_id = 9101 and change_type = 9")).toInt(), 1);
    // The button is free again and the printing state is over, so the next command can start.
    QVERIFY(window->printing->PrintButton()->isEnabled());
    QVERIFY(!window->printing->Printing());
    QVERIFY(window->refreshes > 0);
}

void TestScsSpSaleSabrePrint::noBlanksLeftLeaveNumeratorAndTicketAsTheyWere()
{
    // The next number is 4000, the last blank in the printer 3999.
    SetScsSabreNumEnd(env->session(), 3999);
    // Committed before printing, so the limit counts as a stored setting and not as part of the
    // print.
    env->session()->Commit();
    addTicket(9102, 0, QStringLiteral("B2 2105559102"));
    auto window = host({9102});
    QVERIFY(window);
    answerBoxes({});
    window->selectRows({0});
    QTest::mouseClick(window->printing->PrintButton(), Qt::LeftButton);
    QCOMPARE(messages,
             QStringList {QStringLiteral("Закончились бланки в принтере или неправильно указаны начальный и конечный номер бланка")});
    // The refusal must not use up a number: had the numerator moved to 4001, blank 4000 would be
    // lost.
    QCOMPARE(numerator(), 4000.0);
    QCOMPARE(status(9102), 0);
    QCOMPARE(num(9102), 0.0);
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_doc_log where doc_id = 9102")).toInt(), 0);
    QVERIFY(window->printing->PrintButton()->isEnabled());
    // The next blank is still 4000 once the printer holds more.
    SetScsSabreNumEnd(env->session(), 4000);
    env->session()->Commit();
    messages.clear();
    // The row is still selected from the first attempt, so the button alone repeats the print.
    QTest::mouseClick(window->printing->PrintButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(num(9102), 4000.0);
    QCOMPARE(numerator(), 4001.0);
}

void TestScsSpSaleSabrePrint::answeringNoLeavesTheTicketLoaded()
{
    // A paper ticket without an image: its print form on TICKET_PRINTER, then the question.
    addTicket(9103, 0, QString());
    auto window = host({9103});
    QVERIFY(window);
    // The form is printed first and the question comes after it, so No means that the paper did
    // not come out.
    answerBoxes({QMessageBox::No});
    window->selectRows({0});
    QTest::mouseClick(window->printing->PrintButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(questions, QStringList {QStringLiteral("Вы напечатали бланк билета?")});
    QCOMPARE(formPrints.size(), 1);
    // Operation 2 sends the form to the printer, while the preview test finds 1 here. The extra
    // value 0 means no special output, in contrast to the PDF and mail tests.
    QCOMPARE(formPrints[0].operation, 2);
    QCOMPARE(formPrints[0].extra, 0);
    QCOMPARE(formPrinters, QStringList {QStringLiteral("Ticket")});
    QVERIFY(printed.isEmpty());
    // The form was printed, yet nothing is recorded: the status, the number and the numerator
    // change only after Yes. Drawing the blank before the question would lose number 4000 here.
    QCOMPARE(status(9103), 0);
    QCOMPARE(num(9103), 0.0);
    QCOMPARE(numerator(), 4000.0);
}

void TestScsSpSaleSabrePrint::yesToAllAsksOnceForThreeETickets()
{
    addTicket(9111, 1, QString());
    addTicket(9112, 1, QString());
    addTicket(9113, 1, QString());
    auto window = host({9111, 9112, 9113});
    QVERIFY(window);
    // Only one answer is queued. If the second ticket asked again, it would get No and stay at
    // status 0, so the loop below would fail.
    answerBoxes({QMessageBox::YesToAll});
    window->selectRows({0, 1, 2});
    QTest::mouseClick(window->printing->PrintButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(questions, QStringList {QStringLiteral("Вы напечатали Маршрут/квитанцию E-TKT?")});
    // Each receipt on the E-TKT printer (its name as the printer list spells it).
    QCOMPARE(formPrinters, QStringList({QStringLiteral("ETKT"), QStringLiteral("ETKT"), QStringLiteral("ETKT")}));
    for (int id : {9111, 9112, 9113}) {
        QCOMPARE(status(id), 2);
        // An e-ticket's number is its ticket number; no blank is drawn.
        QCOMPARE(num(id), double(2105550000 + id));
    }
    // Three tickets were confirmed and the numerator has not moved.
    QCOMPARE(numerator(), 4000.0);
    // A new command asks again.
    questions.clear();
    // The answer "yes to all" lasts for one command only. The first question takes this No and the
    // other two find the queue empty, which is No as well, so each of the three tickets asks.
    boxAnswers = {QMessageBox::No};
    QTest::mouseClick(window->printing->PrintButton(), Qt::LeftButton);
    QCOMPARE(questions.size(), 3);
}

void TestScsSpSaleSabrePrint::anUnknownPrinterIsNamed()
{
    // A name missing from the list that init() supplies.
    SetScsSabrePrinter(env->session(), QStringLiteral("Nowhere"));
    env->session()->Commit();
    addTicket(9104, 0, QStringLiteral("B2 2105559104"));
    auto window = host({9104});
    QVERIFY(window);
    answerBoxes({});
    window->selectRows({0});
    QTest::mouseClick(window->printing->PrintButton(), Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("Ошибка печати. Не найден принтер Nowhere")});
    // The printer is looked up before anything is sent or numbered, so the ticket and the
    // numerator stay as they were.
    QVERIFY(printed.isEmpty());
    QCOMPARE(status(9104), 0);
    QCOMPARE(numerator(), 4000.0);
    // The same for the print form of an e-ticket.
    SetScsSabreEtktPrinter(env->session(), QStringLiteral("Gone"));
    env->session()->Commit();
    addTicket(9105, 1, QString());
    // The same window takes the other ticket; its settings are read again for the next command, so
    // the changed printer name counts.
    window->load({9105}, [this](const QString &sql, const QVariantList &values) { return plain(sql, values); });
    window->selectRows({0});
    messages.clear();
    QTest::mouseClick(window->printing->PrintButton(), Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("Ошибка печати. Не найден принтер Gone")});
    QVERIFY(formPrints.isEmpty());
    // Nothing was printed, so there is nothing to confirm.
    QVERIFY(questions.isEmpty());
    QCOMPARE(status(9105), 0);
}

void TestScsSpSaleSabrePrint::confirmingAPrintedTicketKeepsItPrinted_data()
{
    // The rows reach the same confirmation on two ways, by printing and by the action that only
    // marks, and from different starting statuses. All of them must end at status 2.
    QTest::addColumn<int>("startStatus");
    QTest::addColumn<bool>("throughPrint");
    QTest::newRow("Print, status 2") << 2 << true;
    QTest::newRow("Print, status 3") << 3 << true;
    QTest::newRow("PrintConfirm, status 2") << 2 << false;
    QTest::newRow("PrintConfirm, status 1") << 1 << false;
}

void TestScsSpSaleSabrePrint::confirmingAPrintedTicketKeepsItPrinted()
{
    QFETCH(int, startStatus);
    QFETCH(bool, throughPrint);
    addTicket(9120, 1, QString(), startStatus);
    auto window = host({9120});
    QVERIFY(window);
    // One Yes is enough, as either way asks one question for the single ticket.
    answerBoxes({QMessageBox::Yes});
    window->selectRows({0});
    if (throughPrint) {
        QTest::mouseClick(window->printing->PrintButton(), Qt::LeftButton);
    } else {
        // "В напечатанные", reached through the saved number: no output, then the question.
        window->printing->SetPreviewTag(3);
        QTest::mouseClick(window->printing->PreviewButton(), Qt::LeftButton);
        // This question speaks of saving or sending, not of printing, because the action itself
        // gives no output.
        QCOMPARE(questions, QStringList {QStringLiteral("Вы сохранили/отправили Маршрут/квитанцию E-TKT?")});
        QVERIFY(formPrints.isEmpty());
    }
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // Status 2 is the upper bound on both ways: a start at 2 or 3 does not move further. The
    // preview action has no such bound, see thePreviewActionPrintsThePrintForm.
    QCOMPARE(status(9120), 2);
    // 2105550000 + 9120, the number of the e-ticket itself.
    QCOMPARE(num(9120), 2105559120.0);
}

void TestScsSpSaleSabrePrint::itineraryActionsRefuseAPaperTicket()
{
    addTicket(9131, 1, QString());
    addTicket(9132, 0, QStringLiteral("B2 2105559132"));
    auto window = host({9131, 9132});
    QVERIFY(window);
    // The single Yes is meant for the last step. The two refusals before it ask nothing, so it is
    // still in the queue then.
    answerBoxes({QMessageBox::Yes});
    window->selectRows({0, 1});
    // Choosing "Сохранить в PDF" in the menu sets the button and runs the action at once.
    window->printing->EtktMenu()->actions().at(1)->trigger();
    // The choice stays on the button, and the later clicks on it repeat the PDF action.
    QCOMPARE(window->printing->PreviewButton()->text(), QStringLiteral("Сохранить в PDF"));
    QCOMPARE(messages, QStringList {QStringLiteral("Данная операция доступна только для эл. билетов")});
    QVERIFY(formPrints.isEmpty());
    QVERIFY(printed.isEmpty());
    QVERIFY(questions.isEmpty());
    // One paper ticket in the selection refuses the whole command, so the e-ticket beside it is
    // left untouched too.
    QCOMPARE(status(9131), 0);
    QCOMPARE(status(9132), 0);
    // A paper ticket alone is refused the same way.
    window->selectRows({1});
    messages.clear();
    QTest::mouseClick(window->printing->PreviewButton(), Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("Данная операция доступна только для эл. билетов")});
    QVERIFY(formPrints.isEmpty());
    // The e-ticket alone: its receipt as PDF, the question, confirmed.
    window->selectRows({0});
    messages.clear();
    QTest::mouseClick(window->printing->PreviewButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(formPrints.size(), 1);
    // The extra value 1 asks for a PDF; mail uses 3 and a normal print 0.
    QCOMPARE(formPrints[0].extra, 1);
    QCOMPARE(status(9131), 2);
    QCOMPARE(status(9132), 0);
}

void TestScsSpSaleSabrePrint::thePreviewActionPrintsThePrintForm()
{
    // Action 0: the print form previewed on TICKET_PRINTER, the question titled "Вопрос" with No
    // as its default; Yes moves the status two entries on without the bound (1 -> 3, still
    // "Распечатан") and draws the blank.
    addTicket(9141, 0, QString(), 1);
    // This second ticket differs in having an image, and the last part of the test shows that the
    // preview passes it over.
    addTicket(9142, 0, QStringLiteral("B2 2105559142"));
    auto window = host({9141, 9142});
    QVERIFY(window);
    QStringList titles;
    QList<QMessageBox::StandardButton> defaults;
    // The boxes answered as answerBoxes does, noting their titles and default buttons too.
    answerBoxes({QMessageBox::Yes});
    // Removes the handler that answerBoxes() connected but keeps its timer running. With both
    // handlers connected, a box would be noted twice.
    boxTimer->disconnect();
    connect(boxTimer.get(), &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        titles << box->windowTitle();
        // The default is what Enter would press, so No there keeps a careless key from confirming
        // a print.
        defaults << box->standardButton(box->defaultButton());
        questions << box->text();
        box->button(boxAnswers.isEmpty() ? QMessageBox::No : boxAnswers.takeFirst())->click();
    });
    window->selectRows({0});
    QCOMPARE(window->printing->PreviewButton()->text(), QStringLiteral("Просмотр"));
    QTest::mouseClick(window->printing->PreviewButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(formPrints.size(), 1);
    // Operation 1 is the preview; the Print button gives 2.
    QCOMPARE(formPrints[0].operation, 1);
    QCOMPARE(formPrinters, QStringList {QStringLiteral("Ticket")});
    QCOMPARE(questions, QStringList {QStringLiteral("Вы напечатали бланк билета?")});
    QCOMPARE(titles, QStringList {QStringLiteral("Вопрос")});
    QCOMPARE(defaults, QList<QMessageBox::StandardButton> {QMessageBox::No});
    // 1 + 2 = 3, while the Print button stops at 2.
    QCOMPARE(status(9141), 3);
    QCOMPARE(num(9141), 4000.0);
    QCOMPARE(numerator(), 4001.0);
    QVERIFY(!window->printing->Printing());
    // A paper ticket with an image: nothing is printed or asked here.
    window->selectRows({1});
    QTest::mouseClick(window->printing->PreviewButton(), Qt::LeftButton);
    // The counts are the same as before the click, so the second ticket caused neither a form nor
    // a question.
    QCOMPARE(formPrints.size(), 1);
    QCOMPARE(questions.size(), 1);
    QVERIFY(printed.isEmpty());
    QCOMPARE(status(9142), 0);
    // Outside a preview the hidden item does nothing.
    window->selectRows({0});
    // The ticket selected here has a print form, so only the missing preview keeps the item from
    // printing.
    window->printing->PrintReportAction()->trigger();
    QCOMPARE(formPrints.size(), 1);
}

void TestScsSpSaleSabrePrint::twoReceiptsGoByMailInOneCall()
{
    addTicket(9151, 1, QString());
    addTicket(9152, 1, QString());
    auto window = host({9151, 9152});
    QVERIFY(window);
    answerBoxes({QMessageBox::No});
    window->selectRows({0, 1});
    // Triggering the action runs it and also makes it the button's current one, as the tag checked
    // at the end shows.
    window->printing->PreviewAction(2)->trigger();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // One print of the selected documents with output kind 3 (e-mail), then the question; No
    // records nothing.
    QCOMPARE(formPrints.size(), 1);
    QCOMPARE(formPrints[0].operation, 2);
    QCOMPARE(formPrints[0].extra, 3);
    // Both tickets travel in the parameters of the one call, unlike the Print button, which prints
    // a receipt for each ticket.
    QCOMPARE(formPrints[0].params.toList().size(), 2);
    QCOMPARE(questions, QStringList {QStringLiteral("Вы сохранили/отправили Маршрут/квитанцию E-TKT?")});
    QCOMPARE(status(9151), 0);
    QCOMPARE(status(9152), 0);
    QCOMPARE(window->printing->PreviewTag(), 2);
}

void TestScsSpSaleSabrePrint::aNamelessNumeratorGivesNoNumber()
{
    exec(QStringLiteral("insert into sequences (id, name, fvalue) values (8011, '', 10)"));
    {
        TpdSequences nameless(env->session());
        nameless.Load(TObjectID::fromInt(8011));
        // The setting now points to numerator 8011 instead of 8010.
        SetScsSabreSequence(env->session(), &nameless);
    }
    env->session()->Commit();
    addTicket(9106, 0, QStringLiteral("B2 2105559106"));
    auto window = host({9106});
    QVERIFY(window);
    answerBoxes({});
    window->selectRows({0});
    QTest::mouseClick(window->printing->PrintButton(), Qt::LeftButton);
    QCOMPARE(messages, QStringList {QStringLiteral("Номер из нумератора не присвоился")});
    QCOMPARE(status(9106), 0);
    QCOMPARE(num(9106), 0.0);
    // numerator() reads 8010, so this shows that the usual numerator did not step in for the
    // nameless one.
    QCOMPARE(numerator(), 4000.0);
}

void TestScsSpSaleSabrePrint::aFailedSaveGivesTheBlankBack()
{
    // The database refuses the printed row; the window works without explicit transactions.
    env->session()->ExecDDL(QStringLiteral("CREATE EXCEPTION e_print_refused 'print refused by the test'"));
    // The trigger stops only the update that sets ticket 9107 to status 2. Inserting the ticket
    // and the other updates pass, so the print gets as far as recording its result.
    env->session()->ExecDDL(QStringLiteral("CREATE TRIGGER scs_sale_print_refused FOR scs_sale BEFORE UPDATE AS BEGIN "
                                           "IF (NEW.scs_sale_id = 9107 AND NEW.ticket_status = 2) THEN "
                                           "EXCEPTION e_print_refused; END"));
    // In Firebird the new exception and trigger take effect with the commit, so it has to come
    // before the ticket is printed.
    env->session()->Commit();
    addTicket(9107, 0, QStringLiteral("B2 2105559107"));
    auto window = host({9107});
    QVERIFY(window);
    // Without explicit transactions the printing part works inside the session's own one, so it
    // has to undo its changes itself when the save fails.
    window->printing->SetExplicitTransactions(false);
    answerBoxes({});
    window->selectRows({0});
    QTest::mouseClick(window->printing->PrintButton(), Qt::LeftButton);
    // The refusal ends the print (the database kind's error hook shows it in the program; the
    // test session has none, so it ends silently), and the ticket stays loaded.
    QVERIFY(window->printing->PrintButton()->isEnabled());
    // The blank drawn (4000) went back to the numerator and the row was rolled back: nothing of
    // the print waits in the session to be committed by the next command.
    QCOMPARE(numerator(), 4000.0);
    // Brings to light whatever the failed print might have left waiting; the checks after it read
    // what was really stored.
    env->session()->Commit();
    QCOMPARE(status(9107), 0);
    QCOMPARE(num(9107), 0.0);
    // The log row of the print was undone together with the ticket row.
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_doc_log where doc_id = 9107")).toInt(), 0);
}

void TestScsSpSaleSabrePrint::thePreviewActionIsSavedPerUser()
{
    TDMSession *s = env->session();
    // Stored for the current user, as FormClose() does it itself later.
    SetUserConstValue(s, QStringLiteral("ScsSpSaleSabre_Preview_Tag"), QStringLiteral("2"), ConstantsCurrentUserID());
    s->Commit();
    auto window = host({});
    QVERIFY(window);
    // Creating the window does not read the saved action; the button shows action 0 until
    // FormShow() is called.
    QCOMPARE(window->printing->PreviewButton()->text(), QStringLiteral("Просмотр"));
    window->printing->FormShow();
    QCOMPARE(window->printing->PreviewTag(), 2);
    QCOMPARE(window->printing->PreviewButton()->text(), QStringLiteral("Отправить по почте"));
    // Action 3 is not offered in the menu, but its number can still be set with SetPreviewTag(3).
    QVERIFY(!window->printing->PreviewAction(3)->isVisible());
    QVERIFY(!window->printing->PrintReportAction()->isVisible());
    QCOMPARE(window->printing->PrintButton()->toolTip(), QStringLiteral("Печать на принтер"));
    window->printing->SetPreviewTag(1);
    // Closing writes the current action back, so the stored 2 becomes 1.
    window->printing->FormClose();
    // The condition on user_id looks at users' own rows only, so a value stored for everybody
    // would not pass.
    QCOMPARE(plain(QStringLiteral("select fvalue from constants where kod = 'ScsSpSaleSabre_Preview_Tag' and user_id is not null")).toString(),
             QStringLiteral("1"));
}

void TestScsSpSaleSabrePrint::englishCaptions()
{
    // Set before the window is created, because the captions are taken when the buttons are
    // installed.
    CurrentLocale() = 1033;
    auto window = host({});
    QVERIFY(window);
    QCOMPARE(window->printing->PrintButton()->text(), QStringLiteral("Print"));
    QCOMPARE(window->printing->PrintButton()->toolTip(), QStringLiteral("Send to printer"));
    QCOMPARE(window->printing->PreviewButton()->text(), QStringLiteral("Preview"));
    // The blank at the end belongs to the caption and is compared too.
    QCOMPARE(window->printing->PreviewButton()->toolTip(), QStringLiteral("Preview printform/Itinerary receipt "));
    QStringList items;
    // Includes action 3, whose caption is set although the menu does not show it.
    for (int tag = 0; tag < 4; ++tag)
        items << window->printing->PreviewAction(tag)->text();
    QCOMPARE(items, QStringList({QStringLiteral("Preview"), QStringLiteral("Save as PDF"), QStringLiteral("Sent by email"),
                                 QStringLiteral("Sent to printed")}));
    saveScreenshot(window.get(), QStringLiteral("scs_sp_sale_sabre_print_english"));
}

// --- pushing -------------------------------------------------------------------------------------

void TestScsSpSaleSabrePrint::pushing_data()
{
    // The setup word steers every branch of pushing(): its beginning chooses the source of the
    // flights, the rest the one thing that differs. An empty notice means that the push ends
    // without a word.
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("paid");
    QTest::addColumn<QString>("notice");
    // The text is built from the ticket number 2105559201, so the tests must use ticket 9201. The
    // 3 at the end is the icon number.
    const QString failed = QStringLiteral("Зелмар|Билет чартер №B2 2105559201 ошибка авт. загрузки в отчет|3");
    QTest::newRow("flight list file, matching coupon") << "file" << true << QString();
    // A ticket that merely does not qualify is left out silently. Only a source that cannot be
    // read or a payment that fails gives a notice.
    QTest::newRow("flight list file, other date") << "file-other-date" << false << QString();
    QTest::newRow("flight list file, void coupon") << "file-void" << false << QString();
    QTest::newRow("other pay type") << "file-other-type" << false << QString();
    QTest::newRow("paper ticket") << "file-paper" << false << QString();
    QTest::newRow("empty file setting") << "no-path" << false << failed;
    QTest::newRow("file that is no XML") << "bad-file" << false << failed;
    QTest::newRow("web list on 127.0.0.1") << "web" << true << QString();
    QTest::newRow("web without address") << "web-no-url" << false << failed;
    QTest::newRow("tolvane check in the database") << "base" << true << QString();
    // Here the flight matches and only the payment fails, so the notice has another text than the
    // failed lookup.
    QTest::newRow("payment refused") << "pay-fails" << false
                                     << QStringLiteral("Зелмар|Билет чартер №B2 2105559201 Ошибка оплаты|3");
    QTest::newRow("web shop pay type") << "inet" << true << QString();
    QTest::newRow("web shop pay type, conjunction") << "inet-conj" << true << QString();
}

void TestScsSpSaleSabrePrint::pushing()
{
    QFETCH(QString, setup);
    QFETCH(bool, paid);
    QFETCH(QString, notice);
    TDMSession *s = env->session();
    const QDate day = QDate::currentDate();
    // The rows for the paper ticket and the other pay type change only the ticket; the flight list
    // would match it.
    addTicket(9201, setup == QLatin1String("file-paper") ? 0 : 1, QString(), 0, 0,
              setup == QLatin1String("file-other-type") ? QStringLiteral("CC") : QStringLiteral("CA"));
    // One day off, or the void type, is enough to keep the coupon from matching flight 735 in the
    // list.
    addCoupon(9201, 735, (setup == QLatin1String("file-other-date") ? day.addDays(1) : day).toString(QStringLiteral("yyyy-MM-dd")),
              setup == QLatin1String("file-void") ? 0 : 1);
    // The first flight has the same carrier and date but number 734, so a match that ignored the
    // number would not stand out, while the second one, B2 735, fits the coupon on carrier, number
    // and day.
    const QByteArray list = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Flights>"
                            "<Flight Number=\"B2 734\" From=\"IST\" To=\"MSQ\" Date=\""
                            + day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1()
                            + "T08:00:00\"/><Flight Number=\"B2 735\" From=\"MSQ\" To=\"IST\" Date=\""
                            + day.toString(QStringLiteral("yyyy-MM-dd")).toLatin1() + "T10:30:00\"/></Flights>";
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("flights.xml"));
    {
        // The block closes the file, so its contents are on disk before the push reads it. The
        // broken variant ends in the middle of a tag.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(setup == QLatin1String("bad-file") ? QByteArray("<Flights><Flight") : list);
    }
    // Runs in every row, though only the "web" setup stores its address.
    FakeHttpServer server([&](const FakeHttpRequest &) {
        FakeHttpReply reply;
        reply.headers << qMakePair(QByteArray("Content-Type"), QByteArray("text/xml"));
        reply.body = list;
        return reply;
    });
    // The sale that is expected to end up paid; the conjunction row makes it another one than the
    // ticket pushed.
    int paidId = 9201;
    if (setup == QLatin1String("inet-conj")) {
        // The loaded ticket is the second blank of a conjunction: its main sale is paid.
        addTicket(9200, 1, QString());
        // Ticket 9201 now belongs to 9200. The test still pushes 9201, and the checks below look
        // at 9200.
        exec(QStringLiteral("update scs_sale set main_id = 9200 where scs_sale_id = 9201"));
        paidId = 9200;
    }
    // The web shop way has settings of its own, stored for the user. It pays by the payment type
    // alone and gets no flight source here.
    if (setup.startsWith(QLatin1String("inet"))) {
        SetUserConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_INET"), QStringLiteral("-1"), ConstantsCurrentUserID());
        SetUserConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_TYPE_INET2"), QString::number(PayCash), ConstantsCurrentUserID());
    } else {
        SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT"), QStringLiteral("-1"));
        SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_TYPE"), QStringLiteral("CA"));
        // The path of the elements in the XML that describe one flight each.
        SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_PARAM"), QStringLiteral("/Flights/Flight"));
        if (setup == QLatin1String("base")) {
            SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_FROM_BASE"), QStringLiteral("-1"));
        } else if (setup.startsWith(QLatin1String("web"))) {
            SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_WEB"), QStringLiteral("-1"));
            // Without this line the "web-no-url" row has the web source switched on but no address
            // to ask.
            if (setup == QLatin1String("web"))
                SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_URL"), server.url(QStringLiteral("/flights")));
        } else if (setup != QLatin1String("no-path")) {
            // Also used by the rows that should find no match, so their refusal comes from the
            // ticket or its coupon and not from a missing file.
            SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_PATH"), path);
        }
    }
    if (setup == QLatin1String("pay-fails")) {
        // The ticket is of another day than the work date: the payment refuses it.
        exec(QStringLiteral("update scs_sale set dat = '2001-01-10' where scs_sale_id = 9201"));
    }
    s->Commit();
    bool done = false;
    QCOMPARE(push(9201, done), paid);
    QCOMPARE(notices, notice.isEmpty() ? QStringList() : QStringList {notice});
    // One push asks the server exactly once.
    if (setup == QLatin1String("web"))
        QCOMPARE(server.requests.size(), 1);
    if (paid) {
        // Confirmed as printed (the print's change-log row, Num = the ticket number; status 2), then
        // stored into the cashier's report of the day, which sends it for payment (status 5).
        QVERIFY(done);
        QCOMPARE(status(paidId), 5);
        QCOMPARE(num(paidId), 2105550000.0 + paidId);
        QCOMPARE(kassir(paidId), Kassir);
        QCOMPARE(plain(QStringLiteral("select count(*) from flow_doc_log where doc_id = ? and change_type = 9"), {paidId}).toInt(), 1);
    } else if (setup == QLatin1String("pay-fails")) {
        // The confirmation stays committed; the payment left nothing.
        QVERIFY(!done);
        // Confirming and paying are two steps with a commit between them: the first one stays at
        // status 2 and only the second is undone.
        QCOMPARE(status(9201), 2);
        QCOMPARE(kassir(9201), 0);
    } else {
        QVERIFY(!done);
        // No match or no list: the ticket is not even confirmed and can be pushed again later.
        QCOMPARE(status(9201), 0);
        QCOMPARE(kassir(9201), 0);
    }
}

void TestScsSpSaleSabrePrint::theWebFlightListIsBounded_data()
{
    // The first two peers run into the time limit and the size limit, the third answers at once
    // with an error.
    QTest::addColumn<QString>("peer");
    QTest::newRow("no answer") << "stall";
    QTest::newRow("body past the cap") << "large";
    QTest::newRow("error status") << "404";
}

void TestScsSpSaleSabrePrint::theWebFlightListIsBounded()
{
    QFETCH(QString, peer);
    TDMSession *s = env->session();
    // An e-ticket paid in cash with a flight coupon of today: it qualifies in every respect, so
    // only the failed download can stop it.
    addTicket(9202, 1, QString());
    addCoupon(9202, 735, today());
    // One second instead of 30 keeps the silent peer from holding up the run, and a cap of 4096
    // bytes is reached quickly. cleanup() restores both.
    ScsFlightListTimeoutSeconds() = 1;
    ScsFlightListMaxBytes() = 4096;
    FakeHttpServer server([&](const FakeHttpRequest &) {
        FakeHttpReply reply;
        if (peer == QLatin1String("stall"))
            reply.stall = true;
        else if (peer == QLatin1String("large"))
            reply.stream = -1;
        else {
            reply.status = 404;
            reply.reason = "Not Found";
        }
        return reply;
    });
    SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT"), QStringLiteral("-1"));
    SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_TYPE"), QStringLiteral("CA"));
    SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_PARAM"), QStringLiteral("/Flights/Flight"));
    SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_WEB"), QStringLiteral("-1"));
    SetConstValue(s, QStringLiteral("SCS_PAY_TO_REPORT_URL"), server.url(QStringLiteral("/flights")));
    s->Commit();
    // Starts as true on purpose: the call has to set it to false itself.
    bool done = true;
    QVERIFY(!push(9202, done));
    QVERIFY(!done);
    // All three failures give the same single notice, the one for a flight list that cannot be
    // read.
    QCOMPARE(notices, QStringList {QStringLiteral("Зелмар|Билет чартер №B2 2105559202 ошибка авт. загрузки в отчет|3")});
    // The download fails before the confirmation, so the ticket is still loaded and in no report.
    QCOMPARE(status(9202), 0);
    QCOMPARE(kassir(9202), 0);
}

QTEST_MAIN(TestScsSpSaleSabrePrint)
#include "tst_scs_sp_sale_sabre_print.moc"
