// The fiscal client against the simulator on Firebird: what goes on the wire, the result codes,
// the checks before a receipt, the records and rests, shift reports and the rests text.
#include "fiscal_client_fixture.h"

#include <fiscal/fiscal_wire.h>

#include <finance/model/fin_pd_fiscal_operations.h>
#include <finance/model/fin_pd_fiscal_rest.h>
#include <finance/model/fin_settings.h>
#include <refbooks/sprstd_constants.h>

#include <core/base/fw_decimal.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

using zelmar::testing::FiscalClientTest;

namespace {

const char *const Reg = "4082957";

// The error text of a call, empty when it succeeded.
template<class F>
QString errorOf(F call)
{
    try {
        call();
    } catch (const std::exception &e) {
        return ExceptionMessage(e);
    }
    return QString();
}

class FiscalWireTest : public FiscalClientTest
{ };

} // namespace

TEST(FiscalNumberTest, TheWireFormWhateverTheLocale)
{
    const QLocale before;
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::Russian, QLocale::Belarus), QLocale(QLocale::English)}) {
        QLocale::setDefault(locale);
        SCOPED_TRACE(locale.name().toStdString());
        const struct
        {
            double value;
            const char *text;
        } cases[] = {{1234.5, "1234,5"}, {100, "100"}, {0.1 + 0.2, "0,3"}, {-40, "-40"},
                     {1234567.89, "1234567,89"}, {0, "0"}, {-0.0, "0"}, {12.50, "12,5"}};
        for (const auto &c : cases)
            EXPECT_EQ(FiscalNumberText(c.value), QLatin1String(c.text)) << c.value;
    }
    QLocale::setDefault(before);
    double v = 0;
    EXPECT_TRUE(FiscalNumberValue(QStringLiteral("12345000"), &v));
    EXPECT_DOUBLE_EQ(v, 12345000);
    EXPECT_TRUE(FiscalNumberValue(QStringLiteral("12,5"), &v));
    EXPECT_DOUBLE_EQ(v, 12.5);
    EXPECT_FALSE(FiscalNumberValue(QStringLiteral("12 345"), &v));
    EXPECT_FALSE(FiscalNumberValue(QString(), &v));
}

TEST(FiscalResultTest, TheCodesAndTheirTexts)
{
    EXPECT_EQ(FiscalResultText(-308), QStringLiteral("Закончилась бумага. Код ошибки -308"));
    EXPECT_EQ(FiscalResultText(5), QStringLiteral("Ошибка. Код ошибки 5"));
    EXPECT_EQ(FiscalResultText(-25), QStringLiteral("Неверный пароль. Код ошибки -25"));
    EXPECT_EQ(FiscalResultText(-27), QStringLiteral("Смена не откыта. Код ошибки -27"));
    EXPECT_EQ(FiscalResultText(-400), QStringLiteral("Ошибка. Код ошибки -400"));
}

TEST_F(FiscalWireTest, ASaleOnTheWireAndInTheJournal)
{
    sale(1234.5, QStringLiteral("USD"), 2);
    EXPECT_EQ(commands(),
              (QStringList {"19", "1", "7", QStringLiteral("6 %1|2|Иванов").arg(QLatin1String(Reg)),
                            "8 1|0|Shablon.txt|Shablon1.txt", "12 SALE|USD", "9 2|1|1234,5|1|Билет|",
                            "21 1234,5|0|0|0|0", "3", "7"}));
    // The bytes: big-endian integers, windows-1251 lines with CR LF.
    sale(100, QStringLiteral("USD"), 2);
    const QList<TFiscalCommandRecord> records = sim.Commands();
    ASSERT_GE(records.size(), 7);
    EXPECT_EQ(records[3].raw, QByteArray("\x00\x00\x00\x06" "4082957\r\n" "\x00\x00\x00\x02"
                                         "\xC8\xE2\xE0\xED\xEE\xE2\r\n", 4 + 9 + 4 + 8));
    EXPECT_EQ(records[4].raw, QByteArray("\x00\x00\x00\x08\x00\x00\x00\x01\x00\x00\x00\x00Shablon.txt\r\nShablon1.txt\r\n",
                                         12 + 13 + 14));
    EXPECT_EQ(records[6].args.value(2), QStringLiteral("100"));
    commands();

    const QJsonArray journal = sim.Journal();
    ASSERT_EQ(journal.size(), 2);
    const QJsonObject first = journal.at(0).toObject();
    EXPECT_EQ(first[QStringLiteral("number")].toInt(), 1);
    EXPECT_EQ(first[QStringLiteral("kind")].toInt(), 1);
    EXPECT_EQ(first[QStringLiteral("user")].toString(), QStringLiteral("Иванов"));
    EXPECT_EQ(first[QStringLiteral("tags")][QStringLiteral("SALE")].toString(), QStringLiteral("USD"));
    EXPECT_EQ(first[QStringLiteral("items")][0][QStringLiteral("name")].toString(), QStringLiteral("Билет"));
    EXPECT_DOUBLE_EQ(first[QStringLiteral("cash")].toDouble(), 1234.5);
    EXPECT_DOUBLE_EQ(first[QStringLiteral("card")].toDouble(), 0);
    EXPECT_TRUE(first[QStringLiteral("closed")].toBool());
    EXPECT_EQ(client->NextCheckNum, 2);
    EXPECT_EQ(client->ReceiptTotal, 0);
}

TEST_F(FiscalWireTest, SumsGoInTheCommaFormAndACardPaysTheSecondLine)
{
    client->GetRegisterNum();
    client->CurrencyCode = QStringLiteral("USD");
    client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt"));
    client->AddItem(2, 0.1 + 0.2, QStringLiteral("Сбор"), 1);
    EXPECT_DOUBLE_EQ(client->ReceiptTotal, 0.3);
    client->PayKind = 2;
    client->PayAndCloseReceipt(QString(), false, TObjectID(), TObjectID(), TObjectID(), 0.3);
    const QStringList sent = commands();
    EXPECT_TRUE(sent.contains(QStringLiteral("9 2|1|0,3|1|Сбор|")));
    EXPECT_TRUE(sent.contains(QStringLiteral("21 0|0,3|0|0|0")));
    EXPECT_EQ(count(QStringLiteral("select type_opl from fiscal_operations")), 2);
}

TEST_F(FiscalWireTest, ACopyWaitsBeforeItsArgumentsAndRecordsNothing)
{
    sale(50);
    const int printed = client->NextCheckNum;
    commands();
    const qint64 before = count(QStringLiteral("select count(*) from fiscal_operations"));
    client->GetRegisterNum();
    client->NextCheckNum = printed;
    client->OpenDocumentDirect(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, printed,
                               QStringLiteral("Shablon1.txt"));
    client->PayAndCloseReceipt(QString(), true, TObjectID(), TObjectID(), TObjectID(), 0);
    const QList<TFiscalCommandRecord> records = sim.Commands();
    QStringList sent = commands();
    ASSERT_EQ(sent.size(), 9);
    EXPECT_EQ(sent.mid(0, 4), (QStringList {"19", "1", "7", QStringLiteral("6 %1|2|Иванов").arg(QLatin1String(Reg))}));
    EXPECT_EQ(sent[4], QStringLiteral("24 1|0|%1|Иванов|FR-000001|Shablon.txt|Shablon1.txt").arg(printed));
    EXPECT_GE(records[4].gapMs, 990);
    EXPECT_EQ(sent[5], QStringLiteral("21 0|0|0|0|0"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2 \\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d КОПИЯ ЧЕКА$"))
                    .match(sent[6])
                    .hasMatch())
        << sent[6].toStdString();
    EXPECT_EQ(sent.mid(7), (QStringList {"3", "7"}));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_operations")), before);
    EXPECT_EQ(sim.NextCheck(), printed + 1);
    EXPECT_EQ(sim.Journal().last()[QStringLiteral("type")].toString(), QStringLiteral("copy"));
}

TEST_F(FiscalWireTest, CountersThenStatusBothReadRight)
{
    sale(1234.5);
    client->GetCounters();
    client->GetStatus();
    EXPECT_EQ(client->Counter1, 123450);
    EXPECT_EQ(client->Counter2, 0);
    EXPECT_EQ(client->FrNumber, QStringLiteral("FR-000001"));
    EXPECT_EQ(client->NextCheckNum, 2);
    EXPECT_EQ(client->ShiftOpen, 1);
    EXPECT_EQ(client->UserType, 2);
    EXPECT_EQ(client->CheckNumber, 1);
    EXPECT_EQ(client->ClosedShifts, 0);
    EXPECT_EQ(client->RegistrationNumber, QStringLiteral("РН 0001"));
    EXPECT_EQ(client->TaxpayerNumber, QStringLiteral("190000001"));
    EXPECT_EQ(client->ShiftOpenTime.toDate(), QDate::currentDate());
    client->GetFirmwareVersion();
    EXPECT_EQ(client->FirmwareVersion, QStringLiteral("Симулятор ФР 1.0"));
    client->SetFrDateTime(TDateTime::fromDateTime(QDateTime(QDate(2030, 3, 5), QTime(12, 30, 0))));
    client->GetFrDateTime();
    EXPECT_EQ(client->FrDateTime.toDate(), QDate(2030, 3, 5));
    EXPECT_NO_THROW(client->Ping());
}

TEST_F(FiscalWireTest, ResultCodesBecomeTheirTexts)
{
    client->GetRegisterNum();
    client->CurrencyCode = QStringLiteral("USD");
    sim.Refuse(8, -308);
    EXPECT_EQ(errorOf([&] { client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt")); }),
              QStringLiteral("Закончилась бумага. Код ошибки -308"));
    sim.Refuse(25, 5);
    EXPECT_EQ(errorOf([&] { client->Ping(); }), QStringLiteral("Ошибка. Код ошибки 5"));
    // The refusal of a command with a reply leaves the next command's reply in its place.
    sim.Refuse(19, -301);
    EXPECT_EQ(errorOf([&] { client->GetRegisterNum(); }), QStringLiteral("Нет ответа от ФР. Код ошибки -301"));
    EXPECT_NO_THROW(client->GetRegisterNum());
    EXPECT_EQ(client->FrNumber, QStringLiteral("FR-000001"));
}

TEST_F(FiscalWireTest, AccessCodesComeFromTheSecretsStoreAndNoTextShowsThem)
{
    SetFrAccessCode(session, FrReceiptCodeKey, QStringLiteral("1234567"));
    session->Commit();
    const QString stored = value(QStringLiteral("select fvalue from constants where kod = 'FR_CODE_RECEIPT'")).toString();
    EXPECT_FALSE(stored.isEmpty());
    EXPECT_FALSE(stored.contains(QStringLiteral("1234567")));
    client->GetRegisterNum();
    client->CurrencyCode = QStringLiteral("USD");
    const QString error = errorOf([&] { client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt")); });
    EXPECT_EQ(error, QStringLiteral("Неверный пароль. Код ошибки -25"));
    EXPECT_EQ(sim.Commands().last().args.value(0), QStringLiteral("1234567"));
    // Back to the registrar's code: receipts go through again.
    SetFrAccessCode(session, FrReceiptCodeKey, QStringLiteral("4082957"));
    EXPECT_NO_THROW(client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt")));
}

TEST_F(FiscalWireTest, TheChecksBeforeAReceipt)
{
    client->GetRegisterNum();
    commands();
    client->CurrencyCode.clear();
    EXPECT_EQ(errorOf([&] { client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt")); }),
              QStringLiteral("Не заполнена валюта"));
    client->CurrencyCode = QStringLiteral("CHF");
    EXPECT_EQ(errorOf([&] { client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt")); }),
              QStringLiteral("База данных СКС не настроена на работу фискального регистратора № FR-000001\r\n"
                             "В валюте:  CHF\r\nОбратитесь к поставщику!"));
    exec(QStringLiteral("insert into fiscal_Rest (fiscal_Rest_id, register_num, currency_kod, Section) values (9990, 'FR-000001', 'USD', 2)"));
    client->CurrencyCode = QStringLiteral("USD");
    EXPECT_EQ(errorOf([&] { client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt")); }),
              QStringLiteral("База данных СКС настроена не верно для работы фискального регистратора №FR-000001\r\n"
                             "С валютой: USD\r\nОбратитесь к поставщику!"));
    // None of them reached the server.
    EXPECT_TRUE(commands().isEmpty());
}

TEST_F(FiscalWireTest, AWholeSumIsNeededForCashWhenTheSettingSaysSo)
{
    SetConstValue(session, QStringLiteral("sum_is_integer"), QStringLiteral("True"));
    client->GetRegisterNum();
    client->CurrencyCode = QStringLiteral("USD");
    client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt"));
    client->AddItem(2, 10.5, QStringLiteral("Билет"), 1);
    commands();
    EXPECT_EQ(errorOf([&] { client->PayAndCloseReceipt(QString(), false, TObjectID(), TObjectID(), TObjectID(), 10.5); }),
              QStringLiteral("Сумма должна быть целой"));
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_EQ(errorOf([&] { client->RecordWithoutCheck(TObjectID(), TObjectID(), 1, 10.5); }), QStringLiteral("Сумма должна быть целой"));
    client->PayKind = 2;
    EXPECT_NO_THROW(client->PayAndCloseReceipt(QString(), false, TObjectID(), TObjectID(), TObjectID(), 10.5));
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_operations")), 1);
    // Only the exact text "True" asks for it.
    SetConstValue(session, QStringLiteral("sum_is_integer"), QStringLiteral("true"));
    client->PayKind = 1;
    EXPECT_NO_THROW(client->RecordWithoutCheck(TObjectID(), TObjectID(), 1, 10.5));
}

TEST_F(FiscalWireTest, ARefundIsNegativeAndItsNationalSumRoundsAwayFromZero)
{
    client->GetRegisterNum();
    client->CurrencyCode = QStringLiteral("USD");
    client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 3, QStringLiteral("Shablon1.txt"));
    client->AddItem(2, 5, QStringLiteral("Возврат"), 2.5);
    // 5 at 2.5 is 12.5, whole units away from zero: 13.
    EXPECT_DOUBLE_EQ(client->ReceiptTotal, -5);
    EXPECT_DOUBLE_EQ(client->ReceiptTotalNde, -13);
    client->PayAndCloseReceipt(QString(), false, TObjectID(), TObjectID(), TObjectID(), 5);
    EXPECT_EQ(count(QStringLiteral("select type_oper from fiscal_operations")), 3);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm from fiscal_operations")), -5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm_NDE from fiscal_operations")), -13);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Course from fiscal_operations")), 2.5);
    EXPECT_EQ(count(QStringLiteral("select num_check from fiscal_operations")), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm from fiscal_Rest where currency_kod = 'USD'")), -5);
}

TEST_F(FiscalWireTest, OperationsAddToTheRestOfTheirCurrency)
{
    sale(10, QStringLiteral("USD"), 2);
    sale(20, QStringLiteral("USD"), 2);
    sale(7, QStringLiteral("EUR"), 3);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm from fiscal_Rest where currency_kod = 'USD'")), 30);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm_Nde from fiscal_Rest where currency_kod = 'USD'")), 60);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm from fiscal_Rest where currency_kod = 'EUR'")), 7);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm_Nde from fiscal_Rest where currency_kod = 'EUR'")), 21);
    EXPECT_EQ(count(QStringLiteral("select count(distinct fiscal_rest_id) from fiscal_operations where currency_kod = 'USD'")), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_operations o join fiscal_Rest r on r.fiscal_Rest_id = "
                                   "o.fiscal_rest_id and r.currency_kod = o.currency_kod")),
              3);
    // Sections: USD 2, EUR 3 as the items went.
    QStringList sections;
    for (const TFiscalCommandRecord &r : sim.Commands())
        if (r.command == 9)
            sections << r.args.value(0);
    EXPECT_EQ(sections, (QStringList {"2", "2", "3"}));
}

TEST_F(FiscalWireTest, ADepositAndAWithdrawal)
{
    client->GetRegisterNum();
    client->CurrencyCode = QStringLiteral("BYR");
    client->CashInOut(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), TObjectID(), TObjectID(), QStringLiteral("Размен"), 1, 100,
                      QStringLiteral("Shablon1.txt"));
    client->GetRegisterNum();
    client->CashInOut(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), TObjectID(), TObjectID(), QStringLiteral("Инкассация"), 0, -30,
                      QStringLiteral("Shablon1.txt"));
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm from fiscal_Rest where currency_kod = 'BYR'")), 70);
    // The withdrawal at rate 0: rate 1 stored, no national sum.
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm_Nde from fiscal_Rest where currency_kod = 'BYR'")), 100);
    EXPECT_EQ(count(QStringLiteral("select type_oper from fiscal_operations where PSumm < 0")), 10);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Course from fiscal_operations where PSumm < 0")), 1);
    EXPECT_EQ(count(QStringLiteral("select num_check from fiscal_operations where PSumm < 0")), 2);
    const QStringList sent = commands();
    const QStringList tail = sent.mid(sent.lastIndexOf(QStringLiteral("8 10|0|Shablon.txt|Shablon1.txt")));
    EXPECT_EQ(tail, (QStringList {"8 10|0|Shablon.txt|Shablon1.txt", "12 SALE|BYR", "12 REM|Инкассация", "15 30", "3"}));
    EXPECT_DOUBLE_EQ(sim.Drawer(), 70);
}

TEST_F(FiscalWireTest, AnOperationWithoutAReceiptSendsNothing)
{
    client->CurrencyCode = QStringLiteral("USD");
    client->NextCheckNum = 17;
    client->RecordWithoutCheck(TObjectID(), TObjectID(), 0, -40);
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_EQ(count(QStringLiteral("select num_check from fiscal_operations")), -17);
    EXPECT_EQ(count(QStringLiteral("select type_oper from fiscal_operations")), 12);
    EXPECT_EQ(count(QStringLiteral("select ftype from fiscal_operations")), 2);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select Course from fiscal_operations")), 1);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm_NDE from fiscal_operations")), 0);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm from fiscal_Rest where currency_kod = 'USD'")), -40);
    client->RecordWithoutCheck(TObjectID(), TObjectID(), 2, 0);
    EXPECT_EQ(count(QStringLiteral("select type_oper from fiscal_operations where PSumm = 0")), 11);

    // No rest for the currency: the text, and nothing written.
    client->CurrencyCode = QStringLiteral("CHF");
    EXPECT_EQ(errorOf([&] { client->RecordWithoutCheck(TObjectID(), TObjectID(), 1, 5); }),
              QStringLiteral("База данных СКС не настроена на работу фискального регистратора № FR-000001\r\n"
                             "В валюте:  CHF\r\nОбратитесь к поставщику!"));
    session->Rollback();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_operations")), 2);
}

TEST_F(FiscalWireTest, TheReportIsTheOperationsOnlyWhileTheCashDeskSettingIsOff)
{
    exec(QStringLiteral("insert into scs_report_to_airline (scs_report_to_airline_id) values (9801)"));
    client->CurrencyCode = QStringLiteral("USD");
    client->RecordWithoutCheck(TObjectID(), id(9801), 1, 5);
    SetConstValue(session, QStringLiteral("SCS_USE_KASSA"), QStringLiteral("true"));
    client->RecordWithoutCheck(TObjectID(), id(9801), 1, 6);
    EXPECT_EQ(count(QStringLiteral("select report_id from fiscal_operations where PSumm = 5")), 9801);
    EXPECT_TRUE(value(QStringLiteral("select report_id from fiscal_operations where PSumm = 6")).isNull());
}

TEST_F(FiscalWireTest, ThePaidDocumentIsMarkedByAFixedTableOnly)
{
    exec(QStringLiteral(
        "insert into scs_type_pay (scs_type_pay_id, kod, type_kassa_check) values (9701, 'CA', 1);\n"
        "insert into scs_type_pay (scs_type_pay_id, kod, type_kassa_check) values (9702, 'INV', 0);\n"
        "insert into scs_sale (scs_sale_id) values (9601);\n"
        "insert into scs_sale (scs_sale_id) values (9602);\n"
        "insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id) values (9611, 9601, 9701);\n"
        "insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id) values (9612, 9601, 9702);\n"
        "insert into scs_pay (scs_pay_id, scs_sale_id, scs_type_pay_id) values (9613, 9602, 9701);\n"
        "insert into fin_pay (fin_pay_id) values (9621)"));
    session->Commit();
    sale(10, QStringLiteral("USD"), 1, 1, QStringLiteral("SCS_SALE"), 9601);
    EXPECT_EQ(count(QStringLiteral("select num_check from scs_pay where scs_pay_id = 9611")), 1);
    EXPECT_TRUE(value(QStringLiteral("select num_check from scs_pay where scs_pay_id = 9612")).isNull());
    EXPECT_TRUE(value(QStringLiteral("select num_check from scs_pay where scs_pay_id = 9613")).isNull());
    sale(10, QStringLiteral("USD"), 1, 1, QStringLiteral("fin_pay"), 9621);
    EXPECT_EQ(value(QStringLiteral("select add_num from fin_pay where fin_pay_id = 9621")).toString(), QStringLiteral("2"));

    // Any other name: refused before the payment, nothing printed or written.
    commands();
    client->GetRegisterNum();
    client->CurrencyCode = QStringLiteral("USD");
    client->OpenReceipt(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), 1, QStringLiteral("Shablon1.txt"));
    client->AddItem(2, 10, QStringLiteral("Билет"), 1);
    EXPECT_EQ(errorOf([&] { client->PayAndCloseReceipt(QStringLiteral("scs_sale; drop"), false, id(9602), TObjectID(), TObjectID(), 10); }),
              QStringLiteral("Неизвестная таблица оплачиваемого документа: scs_sale; drop"));
    EXPECT_FALSE(commands().contains(QStringLiteral("21 10|0|0|0|0")));
    session->Rollback();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_operations")), 2);
    EXPECT_TRUE(value(QStringLiteral("select num_check from scs_pay where scs_pay_id = 9613")).isNull());
    EXPECT_EQ(errorOf([&] { client->RecordOperation(QStringLiteral("CONSTANTS"), 0, id(1), TObjectID(), TObjectID(), 1, 1); }),
              QStringLiteral("Неизвестная таблица оплачиваемого документа: CONSTANTS"));
}

TEST_F(FiscalWireTest, AnXReportLeavesTheRestsAndAZReportClosesThem)
{
    exec(QStringLiteral("insert into scs_report_to_airline (scs_report_to_airline_id) values (9801)"));
    sale(10, QStringLiteral("USD"), 2);
    commands();
    client->ShiftReport(QStringLiteral("Петров"), id(9801), false);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(client->ShiftCloseTime.isNull());
    EXPECT_EQ(commands(), (QStringList {"1", "7", "6 6193048|3|Петров", "17 0", "18"}));
    session->Commit();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm from fiscal_Rest where currency_kod = 'USD'")), 10);

    client->ShiftReport(QStringLiteral("Петров"), id(9801), true);
    session->Commit();
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(sim.ShiftOpen());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_Rest where PSumm = 0 and PSumm_Nde = 0 and fr_dat is not null "
                                   "and scs_report_id = 9801")),
              5);
    EXPECT_EQ(sim.Journal().last()[QStringLiteral("type")].toString(), QStringLiteral("Z"));

    // With the cash-desk setting on, a Z report keeps the rests' report.
    exec(QStringLiteral("insert into scs_report_to_airline (scs_report_to_airline_id) values (9802)"));
    SetConstValue(session, QStringLiteral("SCS_USE_KASSA"), QStringLiteral("true"));
    sale(3, QStringLiteral("USD"), 2);
    client->ShiftReport(QStringLiteral("Петров"), id(9802), true);
    session->Commit();
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_Rest where PSumm = 0 and scs_report_id = 9801")), 5);
}

TEST_F(FiscalWireTest, AZReportThatLeavesTheShiftOpen)
{
    sale(10, QStringLiteral("USD"), 2);
    sim.SetZLeavesShiftOpen(true);
    commands();
    client->ShiftReport(QStringLiteral("Петров"), TObjectID(), true);
    EXPECT_EQ(shown, QStringList {QStringLiteral("Ошибка закрытия смены!")});
    EXPECT_TRUE(client->ShiftCloseTime.isNull());
    EXPECT_EQ(commands().mid(3), (QStringList {"17 1", "18", "3"}));
    session->Rollback();
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm from fiscal_Rest where currency_kod = 'USD'")), 10);
    // A refused report is shown too, and 3 follows on the same connection.
    sim.Refuse(17, -24);
    client->ShiftReport(QStringLiteral("Петров"), TObjectID(), false);
    EXPECT_EQ(shown.last(), QStringLiteral("Смена не закрыта. Код ошибки -24"));
    EXPECT_EQ(commands().mid(3), (QStringList {"17 0", "3"}));
}

TEST_F(FiscalWireTest, TheRestsText)
{
    exec(QStringLiteral("insert into scs_report_to_airline (scs_report_to_airline_id) values (9801)"));
    session->Commit();
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Belarus));
    client->GetRegisterNum();
    client->CurrencyCode = QStringLiteral("USD");
    for (double sum : {10.5, 20.0})
        client->RecordWithoutCheck(TObjectID(), id(9801), 2, sum);
    client->RecordWithoutCheck(TObjectID(), id(9801), 2, -4.25);
    client->CurrencyCode = QStringLiteral("EUR");
    client->RecordWithoutCheck(TObjectID(), id(9801), 3, 7);
    // Another report's operation does not count.
    client->RecordWithoutCheck(TObjectID(), TObjectID(), 3, 100);
    const QString text = client->BuildRestsText(client->FrNumber, QStringLiteral("Петров"), id(9801),
                                                TDateTime::fromDate(QDate(2026, 3, 5)));
    QLocale::setDefault(before);
    EXPECT_EQ(text, QStringLiteral("Остатки наличных денежных средств \r\nКСА FR-000001\r\nОтчет кассира Петров\r\n"
                                   "на дату 05.03.2026\r\n\r\n\r\n"
                                   "\r\nBYR\r\nОстаток на начало 0\r\nОстаток на конец 0\r\n"
                                   "\r\nUSD\r\nОстаток на начало 0\r\n"
                                   "Операция без чека (внесение)\r\nКол-во   2\r\nСумма    30,5\r\n"
                                   "Операция без чека ( изъятие)\r\nКол-во   1\r\nСумма    4,25\r\n"
                                   "Остаток на конец 26,25\r\n"
                                   "\r\nEUR\r\nОстаток на начало 0\r\n"
                                   "Операция без чека (внесение)\r\nКол-во   1\r\nСумма    7\r\n"
                                   "Остаток на конец 7\r\n"
                                   "\r\nRUB\r\nОстаток на начало 0\r\nОстаток на конец 0\r\n"
                                   "\r\nGBP\r\nОстаток на начало 0\r\nОстаток на конец 0\r\n\r\n"));
    Q_UNUSED(text);
}

TEST_F(FiscalWireTest, TheRestsArePrintedUnlessTheSettingSaysNot)
{
    commands();
    SetPrintFrOtherText(session, true);
    const QString text = client->PrintRests(client->FrNumber, QStringLiteral("Петров"), TObjectID(), TDateTime::now());
    EXPECT_TRUE(text.startsWith(QStringLiteral("Остатки наличных денежных средств ")));
    EXPECT_TRUE(commands().isEmpty());
    SetPrintFrOtherText(session, false);
    client->PrintRests(client->FrNumber, QStringLiteral("Петров"), TObjectID(), TDateTime::now());
    const QStringList sent = commands();
    const int lines = int(text.split(QStringLiteral("\r\n")).size());
    ASSERT_EQ(sent.size(), 2 * lines);
    EXPECT_EQ(sent[0], QStringLiteral("2 Остатки наличных денежных средств "));
    EXPECT_EQ(sent[1], QStringLiteral("22 1"));
}

TEST_F(FiscalWireTest, AnEmergencyCloseStampsTheRestsAndKeepsTheSums)
{
    exec(QStringLiteral("insert into scs_report_to_airline (scs_report_to_airline_id) values (9801)"));
    client->CurrencyCode = QStringLiteral("USD");
    client->RecordWithoutCheck(TObjectID(), TObjectID(), 2, 15);
    commands();
    client->EmergencyCloseRests(id(9801));
    session->Commit();
    EXPECT_TRUE(commands().isEmpty());
    EXPECT_FALSE(client->ShiftCloseTime.isNull());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_Rest where scs_report_id = 9801 and fr_dat is not null")), 5);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm from fiscal_Rest where currency_kod = 'USD'")), 15);
    EXPECT_DOUBLE_EQ(number(QStringLiteral("select PSumm_Nde from fiscal_Rest where currency_kod = 'USD'")), 30);
}

TEST_F(FiscalWireTest, RegistrarInitialisationAndFiscalModeOfTheDatabase)
{
    client->FrNumber = QStringLiteral("FR-2");
    EXPECT_FALSE(client->HasFrSettings());
    client->InitFiscalRests();
    EXPECT_TRUE(client->HasFrSettings());
    EXPECT_FALSE(client->IsDbFiscalMode());
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    client->MakeDbFiscal();
    EXPECT_TRUE(client->IsDbFiscalMode());
    const QDateTime stamped = value(QStringLiteral("select min(fiscal_dat) from fiscal_Rest where register_num = 'FR-2'")).toDateTime();
    EXPECT_GE(stamped, before.addSecs(-1));
    // Sections of the currencies, 1 for one the registrar lacks.
    client->CurrencyCode = QStringLiteral("RUB");
    EXPECT_EQ(client->GetSection(), 4);
    client->CurrencyCode = QStringLiteral("CHF");
    EXPECT_EQ(client->GetSection(), 1);
    // The other registrar is untouched.
    client->FrNumber = QStringLiteral("FR-000001");
    EXPECT_FALSE(client->IsDbFiscalMode());
    EXPECT_EQ(count(QStringLiteral("select count(*) from fiscal_Rest")), 10);
}

TEST_F(FiscalWireTest, TheRegistrarsCountersEqualTheDatabasesAfterAMixedShift)
{
    sale(10, QStringLiteral("USD"), 2);
    sale(7.35, QStringLiteral("EUR"), 3);
    sale(5, QStringLiteral("USD"), 2, 3);
    client->GetRegisterNum();
    client->CurrencyCode = QStringLiteral("BYR");
    client->CashInOut(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), TObjectID(), TObjectID(), QString(), 1, 100,
                      QStringLiteral("Shablon1.txt"));
    client->GetRegisterNum();
    client->CashInOut(QStringLiteral("Иванов"), QStringLiteral("Shablon.txt"), TObjectID(), TObjectID(), QString(), 1, -30,
                      QStringLiteral("Shablon1.txt"));
    client->RecordWithoutCheck(TObjectID(), TObjectID(), 1, 55);
    client->GetCounters();
    client->GetDbCounters();
    // Hundredths: 10 + 7.35 + 100 = 117.35; 5 + 30 = 35.
    EXPECT_EQ(client->Counter1, 11735);
    EXPECT_EQ(client->Counter2, 3500);
    EXPECT_EQ(client->DbCounter1, 11735);
    EXPECT_EQ(client->DbCounter2, 3500);
    client->FrNumber = QStringLiteral("FR-9");
    client->GetDbCounters();
    EXPECT_EQ(client->DbCounter1, 0);
}

TEST_F(FiscalWireTest, TheListsOfTheBooksOfASaleAndOfACheckReport)
{
    exec(QStringLiteral(
        "insert into fin_check_report (fin_check_report_id) values (9850);\n"
        "insert into fin_check (fin_check_id, fin_check_report_id) values (9860, 9850);\n"
        "insert into fin_check (fin_check_id) values (9861);\n"
        "insert into scs_sale (scs_sale_id) values (9601);\n"
        "insert into scs_pay (scs_pay_id, scs_sale_id, num_check) values (9611, 9601, 1);\n"
        "insert into fin_check_line (fin_check_line_id, fin_check_id, sale_id, sale_table) values (9870, 9861, 9601, 'SCS_SALE')"));
    client->FrNumber = QStringLiteral("FR-2");
    client->InitFiscalRests();
    client->FrNumber = QStringLiteral("FR-000001");
    client->CurrencyCode = QStringLiteral("USD");
    client->NextCheckNum = 1;
    client->RecordWithoutCheck(id(9860), TObjectID(), 1, 8);
    client->RecordWithoutCheck(id(9860), TObjectID(), 1, 2);
    client->RecordWithoutCheck(id(9861), TObjectID(), 1, -3);
    sale(4, QStringLiteral("USD"), 1);
    auto names = [&](const QMetaObject *listClass, const QMetaObject *cls, const QVariantList &values,
                     const QStringList &params, const QString &name, const char *property) {
        std::unique_ptr<TPDList> list(TPDList::CreateBySQLFile(listClass, session, cls, values, params, name));
        QStringList out;
        for (int i = 0; i < list->Count(); ++i)
            out << list->GetItem(i)->property(property).toString();
        return out;
    };
    const QMetaObject *rests = &TpdFiscalRest::staticMetaObject;
    const QMetaObject *ops = &TpdFiscalOperations::staticMetaObject;
    EXPECT_EQ(names(&TpdFiscalRestList::staticMetaObject, rests, {}, {}, QStringLiteral("CreateFRNumList"), "RegisterNum"),
              (QStringList {"FR-000001", "FR-2"}));
    EXPECT_EQ(names(&TpdFiscalRestList::staticMetaObject, rests, {}, {}, QStringLiteral("CreateFRCurList"), "CurrencyKod"),
              (QStringList {"BYR", "EUR", "GBP", "RUB", "USD"}));
    EXPECT_EQ(names(&TpdFiscalRestList::staticMetaObject, rests, {}, {}, QStringLiteral("CreateFRTypeOplList"), "CurrencyKod"),
              (QStringList {"1", "2"}));
    const double usdRest = number(QStringLiteral("select fiscal_Rest_id from fiscal_Rest where register_num = 'FR-000001' and currency_kod = 'USD'"));
    // Within the check report 9850: the two deposits of check 9860, counted and summed.
    EXPECT_EQ(names(&TpdFiscalOperationsList::staticMetaObject, ops, {usdRest, 9850.0},
                    {QStringLiteral("RestID"), QStringLiteral("ReportID")}, QStringLiteral("CreateInFinCheckReportByRestID"), "NumCheck"),
              QStringList {"2"});
    EXPECT_EQ(names(&TpdFiscalOperationsList::staticMetaObject, ops, {usdRest, 9850.0},
                    {QStringLiteral("RestID"), QStringLiteral("ReportID")}, QStringLiteral("CreateInFinCheckReportByRestID"), "PSumm"),
              QStringList {"10"});
    // The sale's operations: by its payments' check number, and through its payment checks.
    EXPECT_EQ(names(&TpdFiscalOperationsList::staticMetaObject, ops, {9601.0}, {QStringLiteral("SaleID")},
                    QStringLiteral("CreateBySaleID"), "PSumm"),
              QStringList {"4"});
    EXPECT_EQ(names(&TpdFiscalOperationsList::staticMetaObject, ops, {9601.0}, {QStringLiteral("SaleID")},
                    QStringLiteral("CreateBySaleIDFinCheck"), "PSumm"),
              QStringList {"-3"});
}
