// The ticket office's receipt and check windows on a real database and the simulator: the "Чек"
// window of a ticket payment, the check lists with their printing and the import loop that loads
// tickets, the check and report dialogs, and the fiscal operations frame of a sale.
#include <fiscal/windows/fiscal_windows.h>
#include <fiscal/windows/fin_check_dlg.h>
#include <fiscal/windows/fin_check_dlg_short.h>
#include <fiscal/windows/scs_check.h>
#include <fiscal/windows/scs_check_dlg.h>
#include <fiscal/windows/scs_check_report_dlg.h>
#include <fiscal/windows/scs_frame_fiscal_operations.h>
#include <fiscal/windows/scs_sales_register.h>

#include <sales/office/scs_office_check_folder.h>
#include <sales/office/scs_office_checks.h>

#include <fiscal/fin_check_xml.h>
#include <fiscal/form_base_sales_register.h>
#include <fiscal/simulator/fiscal_simulator.h>

#include <finance/model/fin_check.h>
#include <finance/model/fin_check_fiscal.h>
#include <finance/model/finance_model.h>
#include <flow/flow.h>
#include <flow/flow_operations.h>
#include <flow/windows/flow_dlg_registry.h>
#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/sales_reports.h>

#include <fiscal/windows/tests/fiscal_windows_fixture.h>

#include <forms/base/params_edit.h>
#include <forms/lists/brx_db_grid.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_messages.h>
#include <core/model/dmsession.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>

#include <testing/widget_test.h>

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>

using namespace zelmar::testing;

namespace {

constexpr int PayCash = 9601, PayCard = 9602, PayNone = 9603;
constexpr int Sale = 9651, SaleNoTicket = 9652;
constexpr int Kassir = 9661;
constexpr int ProcCheck = 7001, ProcShort = 7004, ProcSale = 7005;

// A check file of the process CHK in USD, one line per ticket "kind:text" (an empty kind: a
// line without a ticket).
QByteArray checkFile(const QStringList &tickets, const QString &numCheck = QStringLiteral("5"))
{
    QByteArray pays;
    for (const QString &t : tickets) {
        const QString kind = t.section(QLatin1Char(':'), 0, 0);
        const QString text = t.section(QLatin1Char(':'), 1);
        pays += "<pay doc_name=\"Билет\" doc_num=\"" + text.toUtf8() + "\" type_file=\"" + kind.toUtf8() + "\">10<ticket>"
                + text.toUtf8() + "</ticket></pay>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><export><root><document type=\"check\"><type_oper>CHK</type_oper>"
           "<type_opl>CA</type_opl><num_check>" + numCheck.toUtf8() + "</num_check><currency>USD</currency><course>1</course>"
           "<pays>" + pays + "</pays></document></root></export>";
}

} // namespace

class TestScsOfficeWindows : public QObject, public FiscalWindowsFixture
{
    Q_OBJECT
public:
    TestScsOfficeWindows() : FiscalWindowsFixture(QStringLiteral("scs_office_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    // "Чек"
    void aPaymentWithoutReceiptSendsNothing();
    void aTicketPaymentIsPaidAndStampedOnlyByThePayment();
    void aPaymentWithoutTicketNumberUsesTheRemark();
    void aCardPaymentHasAReadOnlyCash();
    void aRefusedPaymentClosesAsCancelAndLeavesThePayment();
    // Lists
    void threeSelectedChecksPrintBeforeAnyAnswer();
    void aPrintedCheckPaysItsTicket();
    void aShortCheckGoesThroughTheCashOperation();
    void theNotFiscalListPaysWithoutReceipt();
    void theReportDialogOpensTheCheckDialogOfTheProcess();
    void aDoubleClickOnASaleLineShowsTheSale();
    void theCheckDialogPrintsAndAnswers();
    // Ticket-office loop
    void aFailedTicketMarksTheFileAndTheNextOneFollows();
    void aDeadRegistrarDoesNotStopTheLoop();
    void anEmptyFolderSettingStopsTheTimer();
    void aHeldMessageDoesNotStartTheLoopAgain();
    void autoPrintRefusesAFolderOthersMayWrite();
    void theTicketReaderRefusesBadInput();
    // Frame
    void theFrameReadsTheListOfTheSetting();

private:
    TObjectID newCheck(int process, const QString &xmlName = QString(), int saleId = 0);
    int payNumCheck(int payId);
    void installTicketReader();

    QTemporaryDir in, out;
    int nextSale = 9700;
};

void TestScsOfficeWindows::init()
{
    QVERIFY2(makeFiscalEnv({QStringLiteral("/refbooks/sql/"), QStringLiteral("/flow/sql/"), QStringLiteral("/finance/model/sql/"),
                            QStringLiteral("/sales/model/sql/"), QStringLiteral("/fiscal/sql/"), QStringLiteral("/sales/office/sql/")},
                           {
                               "INSERT INTO employes (id, kod) VALUES (9501, 'KASSIR')",
                               "INSERT INTO flow_type (flow_type_id, name, kod) VALUES (9801, 'Приход', 1)",
                               "INSERT INTO flow_process_in (id, kod, name, flow_type_id, form, pd_class) VALUES (7001, 'CHK', 'Чеки', 9801, 'TFormScsCheckDlg', 'TpdFinCheck')",
                               "INSERT INTO flow_process_in (id, kod, name, pd_class) VALUES (7003, 'REP', 'Кассовые отчеты', 'TpdFinCheckReport')",
                               "INSERT INTO flow_process_in (id, kod, name, flow_type_id, form, pd_class) VALUES (7004, 'DEP', 'Внесение', 9801, 'TFormFinCheckShortDlg', 'TpdFinCheck')",
                               "INSERT INTO flow_process_in (id, kod, name, form, pd_class) VALUES (7005, 'SALE', 'Продажа', 'TFormScsSaleDlg', 'TpdSale')",
                               "INSERT INTO base_nsi (base_nsi_id, kod, name) VALUES (7101, 'CHK', 'Оплата билетов')",
                               "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9601, 'CA', 'CA', 1, 'Наличные', 1)",
                               "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9602, 'CC', 'CC', 2, 'Карта', 2)",
                               "INSERT INTO scs_type_pay (scs_type_pay_id, kod, short_name, code, name, type_kassa_check) VALUES (9603, 'EX', 'EX', 4, 'Обмен', 0)",
                               "INSERT INTO scs_report_to_airline (scs_report_to_airline_id, mol_id, in_report, kol_bso, dat_begin, dat_end, status) "
                               "VALUES (9661, 9501, 0, 0, CURRENT_DATE, CURRENT_DATE, 1)",
                               "INSERT INTO scs_sale (scs_sale_id, flow_process_in_id, num, kod_avia, sabre_num, rem, fio_pass, dat, ticket_status, "
                               "scs_report_to_kassir_id, cur_fare_id) VALUES (9651, 7005, 2105551234, 'B2', '2105551234', 'Сбор', 'IVANOV/IVAN', CURRENT_DATE, 5, 9661, 9902)",
                               "INSERT INTO scs_sale (scs_sale_id, flow_process_in_id, num, kod_avia, rem, dat, ticket_status, cur_fare_id) "
                               "VALUES (9652, 7005, 0, 'B2', 'Сервисный сбор', CURRENT_DATE, 5, 9902)",
                           },
                           [] {
                               RegisterSalesModelClasses();
                               RegisterSalesReportsClasses();
                           }),
             qPrintable(env->errorString()));
    setCashierOfToday();
    TDMSession *s = env->session();
    SetConstValue(s, QLatin1String(FinCheckXmlPathKey), in.path() + QLatin1Char('/'));
    SetConstValue(s, QLatin1String(FinCheckXmlPathOutKey), out.path());
    QFile::setPermissions(in.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    s->Commit();
    QVERIFY(startRegistrar());
    initialiseRegistrar();
    captureMessages();
}

void TestScsOfficeWindows::cleanup()
{
    releaseMessages();
    stopRegistrar();
    FlowDialogRunner() = nullptr;
    WebTicketReader(QStringLiteral("1")) = nullptr;
    for (const QString &f : QDir(in.path()).entryList(QDir::Files))
        QFile::remove(in.filePath(f));
    for (const QString &f : QDir(out.path()).entryList(QDir::Files))
        QFile::remove(out.filePath(f));
    dropEnv();
}

int TestScsOfficeWindows::payNumCheck(int payId)
{
    return plain(QStringLiteral("select coalesce(num_check, 0) from scs_pay where scs_pay_id = ?"), {payId}).toInt();
}

TObjectID TestScsOfficeWindows::newCheck(int process, const QString &xmlName, int saleId)
{
    TpdFinCheck check(env->session());
    check.SetFlowProcessInID(TObjectID::fromInt(process));
    check.SetDat(TDateTime::fromDate(QDate::currentDate()));
    check.SetNum(15);
    check.SetCurrencyId(TObjectID::fromInt(9902));
    check.SetCurrencyPayId(TObjectID::fromInt(9902));
    check.SetCoursePay(1);
    check.SetCheckXmlName(xmlName);
    auto *line = static_cast<TpdFinCheckLine *>(check.Lines()->AddNew());
    line->SetName(QStringLiteral("Билет"));
    line->SetNum(QStringLiteral("2105551234"));
    line->SetPsum(40);
    line->SetPsumPay(40);
    if (saleId != 0) {
        line->SetSaleID(TObjectID::fromInt(saleId));
        line->SetSaleTable(QStringLiteral("SCS_SALE"));
    }
    check.Save();
    env->session()->Commit();
    return check.GetID();
}

// The fake ticket reader: "OK<n>" is the ticket B2 <n>, saved as a sale; anything else is refused.
void TestScsOfficeWindows::installTicketReader()
{
    WebTicketReader(QStringLiteral("1")) = [this](TDMSession *, const QString &text) {
        if (!text.startsWith(QLatin1String("OK")))
            throw EFWError(QStringLiteral("Билет поврежден: ") + text);
        const int id = ++nextSale;
        exec(QStringLiteral("insert into scs_sale (scs_sale_id, num, kod_avia, sabre_num, dat) values (%1, %2, 'B2', '%2', '2024-03-05')")
                 .arg(id)
                 .arg(text.mid(2).toInt()));
        return TObjectID::fromInt(id);
    };
}

// --- "Чек" -------------------------------------------------------------------------------------

void TestScsOfficeWindows::aPaymentWithoutReceiptSendsNothing()
{
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, course, num_check) "
                        "values (9681, 9651, 9603, 9902, 40, 1, 0)"));
    env->session()->Commit();
    TFormScsSalesRegister window(env->session());
    window.SetServer(QStringLiteral("127.0.0.1"), sim->Port());
    window.CurrencyCode = QStringLiteral("USD");
    window.GetRegisterNum();
    window.LoadPayment(TObjectID::fromInt(Kassir), TObjectID::fromInt(9681));
    window.show();
    QTest::qWaitForWindowExposed(&window);
    saveScreenshot(&window, QStringLiteral("scs_sales_register_no_receipt"));
    QVERIFY(commandsOf(12).isEmpty());
    QVERIFY(commandsOf(9).isEmpty());
    QCOMPARE(window.ReportId(), TObjectID::fromInt(Kassir));
    QCOMPARE(window.TicketTitle(), QStringLiteral("B2 2105551234"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Чек - Билет №B2 2105551234"));
    QCOMPARE(payNumCheck(9681), 0);
}

void TestScsOfficeWindows::aTicketPaymentIsPaidAndStampedOnlyByThePayment()
{
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, course, num_check) "
                        "values (9682, 9651, 9601, 9902, 40, 1, 0)"));
    env->session()->Commit();
    const int expected = sim->NextCheck();
    QString caption, cash, payKind;
    int stampedWhileOpen = -1;
    answerModal([&](QWidget *modal) {
        auto *window = qobject_cast<TFormScsSalesRegister *>(modal);
        QVERIFY(window);
        caption = window->windowTitle();
        cash = window->CashEdit()->text();
        payKind = window->PayKindLabel()->text();
        // Read in the printing's own transaction, which sees what it wrote.
        TpdPay seen(env->session());
        seen.Load(TObjectID::fromInt(9682));
        stampedWhileOpen = seen.NumCheck();
        window->CashEdit()->clear();
        QTest::keyClicks(window->CashEdit(), QStringLiteral("50"));
        QTest::keyClick(window->CashEdit(), Qt::Key_Tab);
        QCOMPARE(window->ChangeLabel()->text(), QStringLiteral("10.00"));
        saveScreenshot(window, QStringLiteral("scs_sales_register_ticket"));
        QTest::mouseClick(window->OkButton(), Qt::LeftButton);
    });
    TFormScsSalesRegister::PrintPayment(env->session(), nullptr, TObjectID::fromInt(Kassir), TObjectID::fromInt(9682));
    QCOMPARE(caption, QStringLiteral("Чек - Билет №B2 2105551234"));
    QCOMPARE(cash, QStringLiteral("40.00"));
    QCOMPARE(payKind, QStringLiteral("CA (Наличные)"));
    // Until the payment the payment is as it was (the window used to stamp it on loading).
    QCOMPARE(stampedWhileOpen, 0);
    QCOMPARE(commandsOf(12), (QStringList {QStringLiteral("SALE|Валюта USD"), QStringLiteral("PASS|Пассажир IVANOV/IVAN")}));
    const QStringList items = commandsOf(9);
    QCOMPARE(items.size(), 1);
    QVERIFY2(items[0].contains(QStringLiteral("|Билет B2 2105551234|")), qPrintable(items[0]));
    const QStringList pays = commandsOf(21);
    QCOMPARE(pays.size(), 1);
    QVERIFY2(pays[0].startsWith(QStringLiteral("50|0|")), qPrintable(pays[0]));
    QCOMPARE(payNumCheck(9682), expected);
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations where num_check = ?"), {expected}).toInt(), 1);
}

void TestScsOfficeWindows::aPaymentWithoutTicketNumberUsesTheRemark()
{
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, course, num_check) "
                        "values (9683, 9652, 9601, 9902, 12.5, 1, 0)"));
    env->session()->Commit();
    TFormScsSalesRegister window(env->session());
    window.SetServer(QStringLiteral("127.0.0.1"), sim->Port());
    window.CurrencyCode = QStringLiteral("USD");
    window.GetRegisterNum();
    window.OpenReceipt(QStringLiteral("KASSIR"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt"));
    window.LoadPayment(TObjectID::fromInt(Kassir), TObjectID::fromInt(9683));
    window.show();
    QTest::qWaitForWindowExposed(&window);
    saveScreenshot(&window, QStringLiteral("scs_sales_register_remark"));
    QCOMPARE(window.windowTitle(), QStringLiteral("Чек - Сервисный сбор"));
    const QStringList items = commandsOf(9);
    QCOMPARE(items.size(), 1);
    QVERIFY2(items[0].contains(QStringLiteral("|Сервисный сбор|")), qPrintable(items[0]));
    // No passenger: only the currency tag.
    QCOMPARE(commandsOf(12), QStringList {QStringLiteral("SALE|Валюта USD")});
    QCOMPARE(window.DueLabel()->text(), QStringLiteral("12.50"));
}

void TestScsOfficeWindows::aCardPaymentHasAReadOnlyCash()
{
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, course, num_check) "
                        "values (9684, 9651, 9602, 9902, 40, 1, 0)"));
    env->session()->Commit();
    bool readOnly = false, changeShown = true;
    answerModal([&](QWidget *modal) {
        auto *window = qobject_cast<TFormScsSalesRegister *>(modal);
        QVERIFY(window);
        readOnly = window->CashEdit()->isReadOnly();
        changeShown = window->ChangeLabel()->isVisible();
        saveScreenshot(window, QStringLiteral("scs_sales_register_card"));
        QTest::mouseClick(window->OkButton(), Qt::LeftButton);
    });
    TFormScsSalesRegister::PrintPayment(env->session(), nullptr, TObjectID::fromInt(Kassir), TObjectID::fromInt(9684));
    QVERIFY(readOnly);
    QVERIFY(!changeShown);
    const QStringList pays = commandsOf(21);
    QCOMPARE(pays.size(), 1);
    QVERIFY2(pays[0].startsWith(QStringLiteral("0|40|")), qPrintable(pays[0]));
}

void TestScsOfficeWindows::aRefusedPaymentClosesAsCancelAndLeavesThePayment()
{
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, course, num_check) "
                        "values (9685, 9651, 9601, 9902, 40, 1, 0)"));
    env->session()->Commit();
    sim->Refuse(21, -16);
    int result = -1;
    QPointer<TFormScsSalesRegister> shown;
    answerModal([&](QWidget *modal) {
        shown = qobject_cast<TFormScsSalesRegister *>(modal);
        QVERIFY(shown);
        saveScreenshot(shown, QStringLiteral("scs_sales_register_refused"));
        connect(shown.data(), &QDialog::finished, this, [&](int r) { result = r; });
        QTest::mouseClick(shown->OkButton(), Qt::LeftButton);
    });
    const QString failure = failureText([&] {
        TFormScsSalesRegister::PrintPayment(env->session(), nullptr, TObjectID::fromInt(Kassir), TObjectID::fromInt(9685));
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains(QStringLiteral("-16")), qPrintable(messages.first()));
    QCOMPARE(failure, QStringLiteral("Операция печати чека прекращена.\r\nОтмена"));
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations")).toInt(), 0);
    QCOMPARE(payNumCheck(9685), 0);
    TpdPay pay(env->session());
    pay.Load(TObjectID::fromInt(9685));
    QCOMPARE(pay.NumCheck(), 0);
}

// --- Lists ------------------------------------------------------------------------------------

void TestScsOfficeWindows::threeSelectedChecksPrintBeforeAnyAnswer()
{
    SetConstValue(env->session(), QStringLiteral("AUTO_LOAD_PRINT_CHECK"), QStringLiteral("1"));
    env->session()->Commit();
    const QList<TObjectID> ids {newCheck(ProcCheck, QStringLiteral("a.xml")), newCheck(ProcCheck, QStringLiteral("b.xml")),
                                newCheck(ProcCheck, QStringLiteral("c.xml"))};
    QList<int> answersAtReceipt;
    sim->OnJournal = [&](const QJsonObject &entry) {
        if (entry.value(QStringLiteral("type")) == QLatin1String("receipt"))
            answersAtReceipt << QDir(out.path()).entryList({QStringLiteral("*.txt")}, QDir::Files).size();
    };
    std::unique_ptr<TParamsDBGrid> params;
    auto form = showList<TFormScsCheck>(params);
    QVERIFY(form);
    QVERIFY(form->AutoPrint());
    QCOMPARE(form->RowCount(), 3);
    form->SetMultiSelect(true);
    form->DBGrid()->selectSourceRows({0, 1, 2});
    for (int i = 0; i < 3; ++i)
        answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormFinCheckRegister *>(modal)->OkButton(), Qt::LeftButton); });
    saveScreenshot(form.get(), QStringLiteral("scs_check_list"));
    form->PrintChecks();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(answersAtReceipt, (QList<int> {0, 0, 0}));
    for (const char *name : {"a.txt", "b.txt", "c.txt"})
        QVERIFY2(QFile::exists(out.filePath(QLatin1String(name))), name);
    for (TObjectID id : ids)
        QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations where fin_check_id = ?"), {id.toInt()}).toInt(), 1);
}

void TestScsOfficeWindows::aPrintedCheckPaysItsTicket()
{
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, course, num_check) "
                        "values (9688, 9651, 9601, 9902, 40, 1, 0)"));
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, course, num_check) "
                        "values (9689, 9651, 9603, 9902, 5, 1, 0)"));
    exec(QStringLiteral("update flow_process_in set is_loged = 1 where id = 7005"));
    env->session()->Commit();
    const TObjectID id = newCheck(ProcCheck, QString(), Sale);
    // Annulled in the window: the ticket stays as it was.
    answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormFinCheckRegister *>(modal)->AnnulButton(), Qt::LeftButton); });
    QCOMPARE(failureText([&] { PrintFinCheck(env->session(), nullptr, false, id); }),
             QStringLiteral("Операция печати чека прекращена.\r\nОтмена"));
    QCOMPARE(payNumCheck(9688), 0);
    QCOMPARE(plain(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 9651")).toInt(), 5);
    QVERIFY(plain(QStringLiteral("select fr_num from scs_report_to_airline where scs_report_to_airline_id = 9661")).isNull());
    // Paid: the fiscal payment takes the receipt's number, the exchange none; the ticket is paid
    // and logged, its cashier report takes the registrar, the check is closed.
    const int expected = sim->NextCheck();
    answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormFinCheckRegister *>(modal)->OkButton(), Qt::LeftButton); });
    PrintFinCheck(env->session(), nullptr, false, id);
    QCOMPARE(payNumCheck(9688), expected);
    QCOMPARE(payNumCheck(9689), 0);
    QCOMPARE(plain(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 9651")).toInt(), 6);
    QCOMPARE(plain(QStringLiteral("select count(*) from flow_doc_log where doc_id = 9651 and info = 'Печать чека'")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select fr_num from scs_report_to_airline where scs_report_to_airline_id = 9661")).toString(),
             QStringLiteral("SIM0001"));
    QCOMPARE(plain(QStringLiteral("select num_check from fiscal_operations where fin_check_id = ?"), {id.toInt()}).toInt(), expected);
    QCOMPARE(plain(QStringLiteral("select status from fin_check where fin_check_id = ?"), {id.toInt()}).toInt(), 2);
}

void TestScsOfficeWindows::aShortCheckGoesThroughTheCashOperation()
{
    const TObjectID id = newCheck(ProcShort);
    std::unique_ptr<TParamsDBGrid> params;
    auto form = showList<TFormScsCheck>(params);
    QVERIFY(form);
    form->PrintChecks();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // A deposit (14) with an empty remark, no receipt items.
    QCOMPARE(commandsOf(14).size(), 1);
    QVERIFY(commandsOf(9).isEmpty());
    QVERIFY(commandsOf(12).contains(QStringLiteral("REM|")));
    QCOMPARE(plain(QStringLiteral("select type_oper from fiscal_operations where fin_check_id = ?"), {id.toInt()}).toInt(), 9);
}

void TestScsOfficeWindows::theNotFiscalListPaysWithoutReceipt()
{
    FiscalMode() = false;
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, course, num_check) "
                        "values (9686, 9651, 9601, 9902, 40, 1, 0)"));
    env->session()->Commit();
    const TObjectID first = newCheck(ProcCheck, QString(), Sale);
    const TObjectID second = newCheck(ProcCheck);
    std::unique_ptr<TParamsDBGrid> params;
    auto form = showList<TFormScsCheck>(params, &TFormScsCheckNotFiscal::staticMetaObject);
    QVERIFY(form);
    form->SetMultiSelect(true);
    form->DBGrid()->selectSourceRows({0, 1});
    saveScreenshot(form.get(), QStringLiteral("scs_check_list_not_fiscal"));
    qobject_cast<TFormScsCheckNotFiscal *>(form.get())->PayChecks();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QVERIFY(sim->Commands().isEmpty());
    // The ticket takes the check's number 15 and is paid (status 6).
    QCOMPARE(payNumCheck(9686), 15);
    QCOMPARE(plain(QStringLiteral("select ticket_status from scs_sale where scs_sale_id = 9651")).toInt(), 6);
    const QVariant report = plain(QStringLiteral("select fin_check_report_id from fin_check where fin_check_id = ?"), {first.toInt()});
    QVERIFY(!report.isNull());
    QCOMPARE(plain(QStringLiteral("select fin_check_report_id from fin_check where fin_check_id = ?"), {second.toInt()}), report);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check_report")).toInt(), 1);
}

void TestScsOfficeWindows::theReportDialogOpensTheCheckDialogOfTheProcess()
{
    const struct
    {
        const char *form;
        const QMetaObject *dialog;
    } cases[] = {{"TFormScsCheckDlg", &TFormScsCheckDlg::staticMetaObject},
                 {"", &TFormScsCheckDlg::staticMetaObject},
                 {"TFormFinCheckDlg", &TFormFinCheckDlg::staticMetaObject},
                 {"TFormFinCheckShortDlg", &TFormFinCheckShortDlg::staticMetaObject},
                 {"TFormFinCheckShortNotCheckDlg", &TFormFinCheckShortNotCheckDlg::staticMetaObject}};
    for (const auto &c : cases)
        QCOMPARE(TFormScsCheckReportDlg::CheckDialogClass(QLatin1String(c.form)), c.dialog);
    // Through the grid: a check of the ticket office's process in its dialog, for editing.
    exec(QStringLiteral("insert into fin_check_report (fin_check_report_id, fr_num, flow_process_in_id, status) values (7201, 'SIM0001', 7003, 1)"));
    env->session()->Commit();
    const TObjectID check = newCheck(ProcCheck);
    // a check in work, as the list makes it (the dialog is opened for editing)
    exec(QStringLiteral("update fin_check set fin_check_report_id = 7201, status = 1 where fin_check_id = ") + IDToStr(check));
    env->session()->Commit();
    TpdFinCheckReport report(env->session());
    report.Load(TObjectID::fromInt(7201));
    auto params = std::make_unique<TParamsEdit>(&report, TParamsEdit::mdEdit, env->session());
    auto form = showDialog<TFormScsCheckReportDlg>(params.get());
    QVERIFY(form);
    QCOMPARE(form->windowTitle().startsWith(QStringLiteral("Фискальный отчет")), true);
    QCOMPARE(form->Dataset()->RecordCount(), 1);
    saveScreenshot(form.get(), QStringLiteral("scs_check_report_dlg"));
    // the document operations open a process's dialog through the flow's dialog runner
    RegisterFlowOperationHooks();
    QString opened;
    answerModal([&](QWidget *modal) {
        opened = QLatin1String(modal->metaObject()->className());
        saveScreenshot(modal, QStringLiteral("scs_check_dlg"));
        QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection);
    });
    form->DBGridDblClick();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(opened, QStringLiteral("TFormScsCheckDlg"));
}

void TestScsOfficeWindows::aDoubleClickOnASaleLineShowsTheSale()
{
    const TObjectID id = newCheck(ProcCheck, QString(), Sale);
    QStringList requests;
    FlowDialogRunner() = [&](TFlowDialogRequest &request) {
        requests << QString::number(request.Mode) + QLatin1Char('|')
                        + QLatin1String(request.Document ? request.Document->metaObject()->className() : "")
                        + QLatin1Char('|') + (request.Document ? IDToStr(request.Document->GetID()) : QString());
        return 2;
    };
    TpdFinCheck check(env->session());
    check.Load(id);
    std::unique_ptr<TParamsEdit> params;
    auto form = showDialog<TFormScsCheckDlg>(params, &check, TParamsEdit::mdEdit);
    QVERIFY(form);
    QCOMPARE(form->DBGrid()->toolTip(), QStringLiteral("Двойной клик (F3) - показать билет"));
    saveScreenshot(form.get(), QStringLiteral("scs_check_dlg_sale_line"));
    form->DBGridDblClick();
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    // The sale for viewing (mode 2) through the document operations.
    QCOMPARE(requests, QStringList {QStringLiteral("2|TpdSale|9651")});
}

void TestScsOfficeWindows::theCheckDialogPrintsAndAnswers()
{
    SetConstValue(env->session(), QStringLiteral("AUTO_LOAD_PRINT_CHECK"), QStringLiteral("1"));
    env->session()->Commit();
    const TObjectID id = newCheck(ProcCheck, QStringLiteral("d.xml"));
    TpdFinCheck check(env->session());
    check.Load(id);
    std::unique_ptr<TParamsEdit> params;
    auto form = showDialog<TFormScsCheckDlg>(params, &check, TParamsEdit::mdEdit);
    QVERIFY(form);
    // A type the finance dialog refuses by hand is taken here.
    SetConstValue(env->session(), QStringLiteral("FIN_CHECK_SALE_TYPE"), QStringLiteral("7101"));
    form->SetOperationType(TObjectID::fromInt(7101));
    QCOMPARE(form->OperationTypeEdit()->text(), QStringLiteral("Оплата билетов"));
    QVERIFY(form->CheckButton()->isEnabled());
    saveScreenshot(form.get(), QStringLiteral("scs_check_dlg_print"));
    answerModal([](QWidget *modal) { QTest::mouseClick(qobject_cast<TFormFinCheckRegister *>(modal)->OkButton(), Qt::LeftButton); });
    QTest::mouseClick(form->CheckButton(), Qt::LeftButton);
    QVERIFY2(messages.isEmpty(), qPrintable(messages.join(QLatin1Char('|'))));
    QCOMPARE(form->result(), int(QDialog::Accepted));
    // The dialog's check is printed with the type chosen: its working copy stands for the check.
    const int printed = form->WorkingCopy()->GetID().toInt();
    QCOMPARE(printed, id.toInt());
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations where fin_check_id = ?"), {printed}).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select fin_check_type_id from fin_check where fin_check_id = ?"), {printed}).toInt(), 7101);
    QVERIFY(QFile::exists(out.filePath(QStringLiteral("d.txt"))));
}

// --- the ticket office's import loop ------------------------------------------------------------

void TestScsOfficeWindows::aFailedTicketMarksTheFileAndTheNextOneFollows()
{
    installTicketReader();
    writeFile(in.filePath(QStringLiteral("2024_01_01.xml")),
              checkFile({QStringLiteral("1:OK111"), QStringLiteral("1:BROKEN"), QStringLiteral("1:OK333"), QStringLiteral(":")}));
    writeFile(in.filePath(QStringLiteral("2024_01_02.xml")), checkFile({QStringLiteral("1:OK444")}, QStringLiteral("6")));
    std::unique_ptr<TParamsDBGrid> params;
    auto form = showList<TFormScsCheck>(params);
    QVERIFY(form);
    QTest::mouseClick(form->LoadButton(), Qt::LeftButton);
    saveScreenshot(form.get(), QStringLiteral("scs_check_list_loaded"));
    QCOMPARE(messages, QStringList {QStringLiteral("Билет поврежден: BROKEN\r\nБилет не загружен.")});
    QVERIFY(QFile::exists(in.filePath(QStringLiteral("2024_01_01.bad_tkt"))));
    QVERIFY(!QFile::exists(in.filePath(QStringLiteral("2024_01_01.loaded"))));
    QVERIFY(QFile::exists(in.filePath(QStringLiteral("2024_01_02.loaded"))));
    // The first and third tickets and the next file's one are attached to their lines.
    for (const char *num : {"OK111", "OK333", "OK444"})
        QCOMPARE(plain(QStringLiteral("select upper(l.sale_table) || ':' || s.sabre_num from fin_check_line l join scs_sale s "
                                      "on s.scs_sale_id = l.sale_id where l.num = ?"), {QLatin1String(num)}).toString(),
                 QStringLiteral("SCS_SALE:") + QString::fromLatin1(num).mid(2));
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check_line where num = 'BROKEN' and sale_id is null")).toInt(), 1);
    QCOMPARE(form->RowCount(), 2);
}

void TestScsOfficeWindows::aDeadRegistrarDoesNotStopTheLoop()
{
    SetConstValue(env->session(), QStringLiteral("AUTO_LOAD_PRINT_CHECK"), QStringLiteral("true"));
    env->session()->Commit();
    writeFile(in.filePath(QStringLiteral("a.xml")), checkFile({QStringLiteral(":")}));
    writeFile(in.filePath(QStringLiteral("b.xml")), checkFile({QStringLiteral(":")}, QStringLiteral("6")));
    sim->SetDead(true);
    std::unique_ptr<TParamsDBGrid> params;
    auto form = showList<TFormScsCheck>(params);
    QVERIFY(form);
    QVERIFY(form->AutoPrint());
    form->LoadCheckFiles();
    // Each check: its printing and then its answer fail, one message each; both files loaded.
    QCOMPARE(messages.size(), 4);
    QVERIFY2(messages[0].endsWith(QStringLiteral("\r\nЧек не напечатан.")), qPrintable(messages[0]));
    QVERIFY2(messages[1].endsWith(QStringLiteral("\r\nЧек не выгружен в 1С.")), qPrintable(messages[1]));
    QVERIFY2(messages[2].endsWith(QStringLiteral("\r\nЧек не напечатан.")), qPrintable(messages[2]));
    QVERIFY(QFile::exists(in.filePath(QStringLiteral("a.loaded"))));
    QVERIFY(QFile::exists(in.filePath(QStringLiteral("b.loaded"))));
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 2);
    QCOMPARE(plain(QStringLiteral("select count(*) from fiscal_operations")).toInt(), 0);
}

void TestScsOfficeWindows::anEmptyFolderSettingStopsTheTimer()
{
    SetConstValue(env->session(), QStringLiteral("LOAD_FILE_XML_CHECK"), QStringLiteral("1"));
    SetConstValue(env->session(), QLatin1String(FinCheckXmlPathKey), QString());
    env->session()->Commit();
    std::unique_ptr<TParamsDBGrid> params;
    auto form = showList<TFormScsCheck>(params);
    QVERIFY(form);
    QVERIFY(form->PollTimer()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(!messages.isEmpty(), 3000);
    QCOMPARE(messages, QStringList {QStringLiteral("Не настроен каталог загрузки чеков")});
    QVERIFY(!form->PollTimer()->isActive());
    QTest::qWait(1500);
    QCOMPARE(messages.size(), 1);
}

void TestScsOfficeWindows::aHeldMessageDoesNotStartTheLoopAgain()
{
    installTicketReader();
    SetConstValue(env->session(), QStringLiteral("LOAD_FILE_XML_CHECK"), QStringLiteral("1"));
    env->session()->Commit();
    writeFile(in.filePath(QStringLiteral("1.xml")), checkFile({QStringLiteral("1:BROKEN")}));
    writeFile(in.filePath(QStringLiteral("2.xml")), checkFile({QStringLiteral("1:OK2")}, QStringLiteral("6")));
    bool timerDuringHold = true, secondDuringHold = true;
    std::unique_ptr<TParamsDBGrid> params;
    auto form = showList<TFormScsCheck>(params);
    QVERIFY(form);
    // The message of the first file is held open for 3 s, pumping events as a message box does.
    SetShowMessageHandler([&](const QString &text) {
        messages << text;
        if (messages.size() == 1) {
            QTest::qWait(3000);
            timerDuringHold = form->PollTimer()->isActive();
            secondDuringHold = QFile::exists(in.filePath(QStringLiteral("2.loaded")));
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(in.filePath(QStringLiteral("2.loaded"))), 10000);
    QVERIFY(!timerDuringHold);
    QVERIFY(!secondDuringHold);
    QCOMPARE(messages, QStringList {QStringLiteral("Билет поврежден: BROKEN\r\nБилет не загружен.")});
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check where check_xml_name = '1.xml'")).toInt(), 1);
    QCOMPARE(plain(QStringLiteral("select count(*) from fin_check where check_xml_name = '2.xml'")).toInt(), 1);
    QVERIFY(form->PollTimer()->isActive());
}

void TestScsOfficeWindows::autoPrintRefusesAFolderOthersMayWrite()
{
    SetConstValue(env->session(), QStringLiteral("AUTO_LOAD_PRINT_CHECK"), QStringLiteral("1"));
    env->session()->Commit();
    writeFile(in.filePath(QStringLiteral("a.xml")), checkFile({QStringLiteral(":")}));
    const QFileDevice::Permissions owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
    for (QFileDevice::Permission open : {QFileDevice::WriteOther, QFileDevice::WriteGroup}) {
        QVERIFY(QFile::setPermissions(in.path(), owner | open | QFileDevice::ReadOther | QFileDevice::ExeOther));
        messages.clear();
        std::unique_ptr<TParamsDBGrid> params;
        auto form = showList<TFormScsCheck>(params);
        QVERIFY(form);
        form->LoadCheckFiles();
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages.first().contains(QStringLiteral("доступен на запись другим пользователям")), qPrintable(messages.first()));
        QVERIFY(QFile::exists(in.filePath(QStringLiteral("a.xml"))));
        QCOMPARE(plain(QStringLiteral("select count(*) from fin_check")).toInt(), 0);
    }
    // The owner's own folder is taken.
    QVERIFY(QFile::setPermissions(in.path(), owner));
    messages.clear();
    sim->SetDead(true);
    std::unique_ptr<TParamsDBGrid> params;
    auto form = showList<TFormScsCheck>(params);
    form->LoadCheckFiles();
    QVERIFY(QFile::exists(in.filePath(QStringLiteral("a.loaded"))));
}

void TestScsOfficeWindows::theTicketReaderRefusesBadInput()
{
    installTicketReader();
    const TObjectID check = newCheck(ProcCheck);
    const QString line = plain(QStringLiteral("select fin_check_line_id from fin_check_line where fin_check_id = ?"), {check.toInt()}).toString();
    const struct
    {
        const char *kind;
        QString text;
        QString line;
        const char *error;
    } cases[] = {
        {"1", QString(), line, "Нет данных билета"},
        {"1", QString(MaxWebTicketChars + 1, QLatin1Char('A')), line, "Данные билета больше допустимого размера"},
        {"1", QStringLiteral("OK1"), QStringLiteral("1 or 1=1"), "Неверный номер строки чека"},
        {"1", QStringLiteral("OK1"), QStringLiteral("999999"), "Не найдена строка чека"},
        {"2", QStringLiteral("AIR-BLK"), line, "Загрузка билетов вида 2 не подключена"},
        {"1", QStringLiteral("BROKEN"), line, "Билет поврежден"},
    };
    for (const auto &c : cases) {
        const QString failure = failureText([&] { LoadWebTicket(env->session(), QLatin1String(c.kind), c.text, c.line); });
        QVERIFY2(failure.startsWith(QString::fromUtf8(c.error)), qPrintable(failure));
        env->session()->Rollback();
    }
    // Another kind does nothing.
    LoadWebTicket(env->session(), QStringLiteral("AIR"), QStringLiteral("OK1"), line);
    env->session()->Commit();
    QVERIFY(plain(QStringLiteral("select sale_id from fin_check_line where fin_check_line_id = ?"), {line}).isNull());
    LoadWebTicket(env->session(), QStringLiteral("1"), QStringLiteral("OK77"), line);
    env->session()->Commit();
    QCOMPARE(plain(QStringLiteral("select s.sabre_num from fin_check_line l join scs_sale s on s.scs_sale_id = l.sale_id "
                                  "where l.fin_check_line_id = ?"), {line}).toString(), QStringLiteral("77"));
    QCOMPARE(plain(QStringLiteral("select cast(dat as date) from fin_check_line where fin_check_line_id = ?"), {line}).toDate(),
             QDate(2024, 3, 5));
}

// --- the frame ------------------------------------------------------------------------------------

void TestScsOfficeWindows::theFrameReadsTheListOfTheSetting()
{
    // A receipt of the sale's payment (check 31) and one through a payment check of the sale.
    exec(QStringLiteral("insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id, currency_id, psum, course, num_check) "
                        "values (9687, 9651, 9601, 9902, 40, 1, 31)"));
    const TObjectID check = newCheck(ProcCheck, QString(), Sale);
    exec(QStringLiteral("insert into fiscal_operations (fiscal_operations_id, num_check, psumm, currency_kod, register_num, type_oper) "
                        "values (9691, 31, 40, 'USD', 'SIM0001', 1)"));
    exec(QStringLiteral("insert into fiscal_operations (fiscal_operations_id, num_check, psumm, currency_kod, register_num, type_oper, fin_check_id) "
                        "values (9692, 32, 55, 'USD', 'SIM0001', 1, ") + IDToStr(check) + QStringLiteral(")"));
    env->session()->Commit();
    SetMainSession(env->session());
    const struct
    {
        const char *kassa;
        const char *list;
        double sum;
    } cases[] = {{"1", "CreateBySaleIDFinCheck", 55}, {"0", "CreateBySaleID", 40}};
    for (const auto &c : cases) {
        SetConstValue(env->session(), QStringLiteral("SCS_USE_KASSA"), QLatin1String(c.kassa));
        env->session()->Commit();
        TFrameScsFiscalOperations frame;
        frame.resize(800, 200);
        frame.show();
        QTest::qWaitForWindowExposed(&frame);
        frame.SetSaleId(TObjectID::fromInt(Sale));
        QCOMPARE(frame.ListName(), QLatin1String(c.list));
        QCOMPARE(frame.FDataset()->RecordCount(), 1);
        QCOMPARE(frame.FDataset()->FieldValue(QStringLiteral("PSumm")).toDouble(), c.sum);
        saveScreenshot(&frame, QStringLiteral("scs_frame_fiscal_operations_") + QLatin1String(c.kassa));
        const int refreshes = frame.Refreshes();
        frame.SetSaleId(TObjectID::fromInt(Sale));
        QCOMPARE(frame.Refreshes(), refreshes);
        frame.SetSaleId(TObjectID::fromInt(SaleNoTicket));
        QCOMPARE(frame.Refreshes(), refreshes + 1);
        QCOMPARE(frame.FDataset()->RecordCount(), 0);
    }
}

QTEST_MAIN(TestScsOfficeWindows)
#include "tst_scs_office_windows.moc"
