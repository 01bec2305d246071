// Rates texts of both layouts, and the apply step that stores them, on Firebird.
#include <core/base/tests/core_test_util.h>
#include "currency_fixture.h"

#include <refbooks/sprstd_kurs.h>
#include <refbooks/sprstd_kurs_import.h>

#include <core/model/dmsession.h>

#include <memory>

using namespace zelmar::testing;

namespace {

// A code-layout bank file of 12 May 2010 (National Bank rates of that day, typed in).
QString codeLayoutFile(const QString &dateLine = QStringLiteral(" 12 Мая 2010 г."))
{
    // The currency lines differ on purpose: blanks between thousands with a decimal comma, TABs
    // with a decimal point, and a scale of 100 units. The empty line ends the data, so the text
    // after it must not be read as a currency.
    return QStringLiteral("          Октябрьская БПСБ\r\n"
                          "       Курсы иностранных валют\r\n")
        + dateLine
        + QStringLiteral("\r\n"
                         "Шкала Наименование валюты     Код  Курс\r\n"
                         "     1Доллар США  USD 2 965,00\r\n"
                         "     1Евро\tEUR\t3775.43\r\n"
                         "   100Российский рубль  RUB 9 925,00\r\n"
                         "\r\n"
                         "Справочно\r\n");
}

// The name layout: the date in characters 3 to 12 of line 6, currencies from line 9.
QString nameLayoutFile()
{
    // The dollar rate is written without a blank between the thousands and the euro rate with one,
    // so a blank inside the number must not be taken for the end of the name.
    return QStringLiteral("Октябрьская БПСБМ\r\n\r\nКурсы\r\n\r\n\r\n"
                          "  12.05.2010 г.\r\n\r\n"
                          "Вал Наименование  Курс\r\n"
                          "1 Доллар США  2965,00\r\n"
                          "1 Евро  3 775,43\r\n"
                          "\r\n");
}

} // namespace

TEST(KursText, DatesOfBothLayouts)
{
    struct Case
    {
        QString text;
        TKursLayout layout;
        QDate expected;
    };
    const Case cases[] = {
        {codeLayoutFile(), TKursLayout::ByCode, QDate(2010, 5, 12)},
        {codeLayoutFile(QStringLiteral(" 12 Май 2010 г.")), TKursLayout::ByCode, QDate(2010, 5, 12)},
        {codeLayoutFile(QStringLiteral("  3 Ноября 2004 года")), TKursLayout::ByCode, QDate(2004, 11, 3)},
        // the year must be followed by a blank; months are compared case-sensitively
        {codeLayoutFile(QStringLiteral(" 12 Мая 2010")), TKursLayout::ByCode, QDate()},
        {codeLayoutFile(QStringLiteral(" 12 мая 2010 г.")), TKursLayout::ByCode, QDate()},
        {codeLayoutFile(QStringLiteral("Курсы на 12.05.2010")), TKursLayout::ByCode, QDate()},
        {QStringLiteral("один\r\nдва\r\n"), TKursLayout::ByCode, QDate()},
        {nameLayoutFile(), TKursLayout::ByName, QDate(2010, 5, 12)},
        {QStringLiteral("a\nb\nc\nd\ne\n12.05.2010\n"), TKursLayout::ByName, QDate()},
    };
    // KursFileLines takes the raw bytes of a file, so each text is encoded to CP866 first, as it
    // would be on disk.
    for (const Case &c : cases)
        EXPECT_EQ(ParseKursTextDate(KursFileLines(TextToCp866(c.text)), c.layout), c.expected) << c.text.toStdString();
}

TEST(KursText, CurrencyLinesOfBothLayouts)
{
    // With EmptyLine as the end the parser stops at the blank line after the rouble, which leaves
    // three currencies.
    const QList<TKursTextLine> code =
        ParseKursTextLines(KursFileLines(TextToCp866(codeLayoutFile())), TKursLayout::ByCode, TKursDataEnd::EmptyLine);
    ASSERT_EQ(code.size(), 3);
    EXPECT_EQ(code[0].Name, QStringLiteral("Доллар США"));
    EXPECT_EQ(code[0].Kod, QStringLiteral("USD"));
    EXPECT_DOUBLE_EQ(code[0].Rate, 2965.00);
    // TABs read as two blanks
    EXPECT_EQ(code[1].Name, QStringLiteral("Евро"));
    EXPECT_EQ(code[1].Kod, QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(code[1].Rate, 3775.43);
    EXPECT_EQ(code[2].Kod, QStringLiteral("RUB"));
    EXPECT_DOUBLE_EQ(code[2].Rate, 9925.00);

    const QList<TKursTextLine> name =
        ParseKursTextLines(KursFileLines(TextToCp866(nameLayoutFile())), TKursLayout::ByName, TKursDataEnd::EmptyLine);
    ASSERT_EQ(name.size(), 2);
    EXPECT_EQ(name[1].Name, QStringLiteral("Евро"));
    // The text "3 775,43" must come out whole; cut at its blank it would give 775.43 and leave the
    // 3 in the name.
    EXPECT_DOUBLE_EQ(name[1].Rate, 3775.43);

    // the converter's text ends at the first short line
    const QString daily = QStringLiteral("\r\nКурсы\r\nc 12 Мая 2010 года\r\nШкала\r\n"
                                         "     1Доллар США                    840    2965,00\r\n"
                                         "   ...\r\n"
                                         "     1Евро                          978    3775,43\r\n");
    // This text is already decoded and goes through KursTextLines, without the CP866 step. The
    // line with the three dots is too short for a currency and ends the data, so the euro after it
    // is dropped. The code column may hold digits, here 840.
    const QList<TKursTextLine> converter =
        ParseKursTextLines(KursTextLines(daily), TKursLayout::ByCode, TKursDataEnd::ShortLine);
    ASSERT_EQ(converter.size(), 1);
    EXPECT_EQ(converter[0].Kod, QStringLiteral("840"));
}

TEST(KursText, RatesAndCodePages)
{
    // Blanks are dropped, and comma and point both serve as the decimal sign. Text that is no
    // number, an empty string and a second comma give 0 and not an error, so 0 cannot be told from
    // a real zero rate.
    const std::pair<QString, double> rates[] = {
        {QStringLiteral("1 234,5"), 1234.5}, {QStringLiteral("1234.5"), 1234.5}, {QStringLiteral("  0,0307 "), 0.0307},
        {QStringLiteral("курс"), 0},         {QString(), 0},                     {QStringLiteral("1,2,3"), 0},
    };
    for (const auto &[text, value] : rates)
        EXPECT_DOUBLE_EQ(ParseKursRate(text), value) << text.toStdString();

    // ё, Ё and № are included because CP866 keeps them apart from the alphabetical run of letters.
    const QString russian = QStringLiteral("Курсы валют на 12 Мая: ёЁ №");
    EXPECT_EQ(Cp866ToText(TextToCp866(russian)), russian);
    // A round trip would also pass if both directions shared one mistake, so one letter is pinned
    // to its actual byte.
    EXPECT_EQ(TextToCp866(QStringLiteral("А")), QByteArray("\x80"));
    EXPECT_EQ(DecodeConsoleText(TextToCp866(russian), "CP866"), russian);
    EXPECT_EQ(DecodeConsoleText(QByteArray("\xCA\xF3\xF0\xF1"), "CP1251"), QStringLiteral("Курс"));
    EXPECT_EQ(DecodeConsoleText(russian.toUtf8(), "UTF-8"), russian);
}

namespace {

// The questions an import puts to the user are answered from queues, and each message is recorded.
// The importer is a member, so what it remembers lasts over several apply calls in one test until
// Reset.
class KursImportTest : public CurrencyTest
{
protected:
    void SetUp() override
    {
        CurrencyTest::SetUp();
        // Answers are taken in the order in which the questions come. An empty queue answers None
        // here and No for updates, so a question nobody planned for does not stop a test but still
        // shows in the recorded messages.
        hooks.AskCurrency = [this](const QString &message) {
            questions << message;
            return choices.isEmpty() ? TKursChoice::None : choices.takeFirst();
        };
        hooks.AskUpdate = [this](const QString &message, bool yesToAll) {
            updateQuestions << message;
            // Only the offer of the latest question is kept; a run that asks nothing leaves the
            // old value.
            offeredYesToAll = yesToAll;
            return answers.isEmpty() ? TKursUpdateAnswer::No : answers.takeFirst();
        };
        // The chooser returns whatever the test put in chosen and counts its calls, which tells a
        // remembered currency from one chosen anew.
        hooks.ChooseCurrency = [this] {
            ++chooserOpened;
            return chosen;
        };
        hooks.Inform = [this](const QString &message) { informed << message; };
    }

    TKursApplyResult apply(const QList<TKursTextLine> &lines, TKursLayout layout = TKursLayout::ByCode,
                           bool create = true)
    {
        // The rate number 1 and the date are fixed here and repeated in the condition of
        // storedRate; change both together.
        return importer.Apply(session, lines, layout, 1, day(12, 5, 2010), create, hooks);
    }
    void storeRate(qint64 currencyId, TDateTime date, double kurs, int koef)
    {
        TpdCurrencyKurs rate(session);
        rate.SetDat(date);
        rate.SetCurrencyID(TObjectID::fromInt(currencyId));
        rate.SetKursTypeKod(1);
        rate.SetKurs(kurs);
        rate.SetKoef(koef);
        rate.Save();
        // The commit keeps this row out of reach of a cancelled import, which undoes only its own
        // changes. KursBase is not set, so such a row reads with a base rate of 0.00000.
        session->Commit();
    }
    // The committed rate of the currency on the import date as "kurs/kurs_base", or empty.
    QString storedRate(qint64 currencyId)
    {
        const QString where = QStringLiteral(" from currency_kurs where dat = '2010-05-12' and kurs_type_kod = 1 "
                                             "and currency_id = %1").arg(currencyId);
        // A count other than one comes back as text such as "0 rows" or "2 rows", so a missing or
        // doubled rate shows itself in the failed comparison.
        if (scalar(QStringLiteral("select count(*)") + where).toInt() != 1)
            return scalar(QStringLiteral("select count(*)") + where).toString() + QStringLiteral(" rows");
        // The rate is printed with the default six significant digits, just enough for 3775.43,
        // and the base rate with five fixed decimals, the precision the import rounds to.
        return QString::number(scalar(QStringLiteral("select kurs") + where).toDouble()) + u'/'
            + QString::number(scalar(QStringLiteral("select kurs_base") + where).toDouble(), 'f', 5);
    }
    QString rateCount() { return scalar(QStringLiteral("select count(*) from currency_kurs")).toString(); }

    TKursImporter importer;
    TKursApplyHooks hooks;
    QList<TKursChoice> choices;
    QList<TKursUpdateAnswer> answers;
    QStringList questions;
    QStringList updateQuestions;
    QStringList informed;
    bool offeredYesToAll = false;
    int chooserOpened = 0;
    TObjectID chosen;
};

TKursTextLine line(const QString &name, const QString &kod, double rate)
{
    return TKursTextLine{name, kod, rate};
}

} // namespace

TEST_F(KursImportTest, BaseCurrencyLineGivesTheBaseRates)
{
    // The base currency USD stands second on purpose: the euro before it still gets 3775.43 / 2965
    // = 1.27333, so the base rate has to be known before the first line is stored.
    EXPECT_EQ(apply({line(QStringLiteral("Евро"), QStringLiteral("EUR"), 3775.43),
                     line(QStringLiteral("Доллар США"), QStringLiteral("USD"), 2965.0),
                     line(QStringLiteral("Российский рубль"), QStringLiteral("RUB"), 9925.0)}),
              TKursApplyResult::Done);
    EXPECT_EQ(storedRate(UsdId), QStringLiteral("2965/1.00000"));
    EXPECT_EQ(storedRate(EurId), QStringLiteral("3775.43/1.27333"));
    // RUB is given for its Koef of 100 units
    EXPECT_EQ(storedRate(RubId), QStringLiteral("9925/0.03347"));
    EXPECT_EQ(informed, QStringList{QStringLiteral("Импорт курсов завершён успешно")});
    EXPECT_TRUE(questions.isEmpty());
}

TEST_F(KursImportTest, WithoutTheBaseLineTheStoredBaseRateServesRoundedHalfUp)
{
    // The latest base rate up to the import date is used: 4000 / 3200 = 1.25 for the euro. The yen
    // line is for 100 units, so 100 / 100 = 1 is divided by 3200.
    storeRate(UsdId, day(11, 5, 2010), 3200.0, 1);
    storeRate(UsdId, day(20, 5, 2010), 1.0, 1); // after the import date: not used
    // 1 / 3200 = 0.0003125 rounds up to 0.00031 at five places
    EXPECT_EQ(apply({line(QStringLiteral("Евро"), QStringLiteral("EUR"), 4000.0),
                     line(QStringLiteral("Иена"), QStringLiteral("JPY"), 100.0)}),
              TKursApplyResult::Done);
    EXPECT_EQ(storedRate(EurId), QStringLiteral("4000/1.25000"));
    EXPECT_EQ(storedRate(JpyId), QStringLiteral("100/0.00031"));
}

TEST_F(KursImportTest, BaseLineWithRateZeroTakesTheStoredBaseRate)
{
    // A zero in the file cannot serve as divisor, so the stored 2000 does: 3000 / 2000 = 1.5. The
    // dollar line itself is still stored with its zero and a base rate of 1.
    storeRate(UsdId, day(11, 5, 2010), 2000.0, 1);
    EXPECT_EQ(apply({line(QStringLiteral("Доллар США"), QStringLiteral("USD"), 0),
                     line(QStringLiteral("Евро"), QStringLiteral("EUR"), 3000.0)}),
              TKursApplyResult::Done);
    EXPECT_EQ(storedRate(EurId), QStringLiteral("3000/1.50000"));
    EXPECT_EQ(storedRate(UsdId), QStringLiteral("0/1.00000"));
}

TEST_F(KursImportTest, NumericCodeFindsTheCurrencyAndNamesFindTheirs)
{
    // 840 is the numeric ISO code of the dollar, so a line may name its currency by digits as well
    // as by letters.
    EXPECT_EQ(apply({line(QStringLiteral("Доллар США"), QStringLiteral("840"), 2965.0)}), TKursApplyResult::Done);
    EXPECT_EQ(storedRate(UsdId), QStringLiteral("2965/1.00000"));
    // The name layout has no code, and the currency is found by name. This run has no dollar line
    // either, so its base rate is the 2965 stored by the run before: 3775.43 / 2965 = 1.27333.
    EXPECT_EQ(apply({line(QStringLiteral("Евро"), QString(), 3775.43)}, TKursLayout::ByName),
              TKursApplyResult::Done);
    EXPECT_EQ(storedRate(EurId), QStringLiteral("3775.43/1.27333"));
}

TEST_F(KursImportTest, UnknownCurrencyChosenFromTheBookIsAskedOnce)
{
    // Just one answer is queued for two lines with the same unknown code. A second question would
    // add to the recorded messages and fail the check.
    choices = {TKursChoice::FromBook};
    chosen = TObjectID::fromInt(KwdId);
    EXPECT_EQ(apply({line(QStringLiteral("Кувейт"), QStringLiteral("KWX"), 9800.0),
                     line(QStringLiteral("Кувейт"), QStringLiteral("KWX"), 9800.0)}),
              TKursApplyResult::Done);
    EXPECT_EQ(questions, QStringList{QStringLiteral("В справочнике валют не найдена валюта с кодом KWX")});
    EXPECT_EQ(chooserOpened, 1);
    // the second line took the remembered currency: one rate of the day
    EXPECT_EQ(storedRate(KwdId), QStringLiteral("9800/0.00000"));
    // a later file meets the stored rate and asks to update it
    importer.Reset();
    choices = {TKursChoice::FromBook};
    apply({line(QStringLiteral("Кувейт"), QStringLiteral("KWX"), 9900.0)});
    EXPECT_EQ(updateQuestions,
              QStringList{QStringLiteral("Курс по валюте Кувейт на 12.05.2010 уже есть в базе, обновить?")});
    EXPECT_TRUE(offeredYesToAll);
}

TEST_F(KursImportTest, SkipAllAsksNoMoreUntilReset)
{
    // The first unknown code is answered with SkipAll and the second brings no question, so one
    // message is recorded for two unknown currencies.
    choices = {TKursChoice::SkipAll};
    const QList<TKursTextLine> lines{line(QStringLiteral("Один"), QStringLiteral("AAA"), 1),
                                     line(QStringLiteral("Два"), QStringLiteral("BBB"), 2),
                                     line(QStringLiteral("Евро"), QStringLiteral("EUR"), 3000.0)};
    EXPECT_EQ(apply(lines), TKursApplyResult::Done);
    EXPECT_EQ(questions.size(), 1);
    // a known currency is still stored under skip all, and a second run asks nothing either
    EXPECT_FALSE(storedRate(EurId).isEmpty());
    // The euro is stored by now and leads to an update question, but that goes to its own list and
    // does not change the count here.
    apply(lines);
    EXPECT_EQ(questions.size(), 1);
    importer.Reset();
    // Plain Skip covers one line only, so AAA and BBB are each asked about: 1 + 2 = 3 questions.
    choices = {TKursChoice::Skip, TKursChoice::Skip};
    apply(lines);
    EXPECT_EQ(questions.size(), 3);
    // without "Заводить новые" an unknown currency is skipped without a question
    importer.Reset();
    apply(lines, TKursLayout::ByCode, false);
    EXPECT_EQ(questions.size(), 3);
    EXPECT_EQ(chooserOpened, 0);
}

TEST_F(KursImportTest, AddNewCreatesTheCurrency)
{
    // The new currency takes its code and name from the line of the file, and the rate is stored
    // under its new id in the same run.
    choices = {TKursChoice::AddNew};
    EXPECT_EQ(apply({line(QStringLiteral("Злотый"), QStringLiteral("PLN"), 950.0)}), TKursApplyResult::Done);
    const QVariant id = scalar(QStringLiteral("select currency_id from currency where kod = 'PLN'"));
    // The id is needed to read the rate below, so the test stops here if the currency was not
    // created.
    ASSERT_FALSE(id.isNull());
    EXPECT_EQ(scalar(QStringLiteral("select name from currency where kod = 'PLN'")).toString(),
              QStringLiteral("Злотый"));
    EXPECT_EQ(storedRate(id.toLongLong()), QStringLiteral("950/0.00000"));
}

TEST_F(KursImportTest, CancelLeavesTheDatabaseAsItWas)
{
    storeRate(EurId, day(12, 5, 2010), 3500.0, 1);
    const QString before = rateCount();
    // The unknown PLN stands last, so the dollar rate has been added and the euro rate updated by
    // the time its question cancels the run. Both changes have to be undone.
    const QList<TKursTextLine> lines{line(QStringLiteral("Доллар США"), QStringLiteral("USD"), 2965.0),
                                     line(QStringLiteral("Евро"), QStringLiteral("EUR"), 3775.43),
                                     line(QStringLiteral("Злотый"), QStringLiteral("PLN"), 950.0)};
    // "Отменить импорт" in the question window, after a rate was updated
    answers = {TKursUpdateAnswer::Yes};
    choices = {TKursChoice::Cancel};
    EXPECT_EQ(apply(lines), TKursApplyResult::Cancelled);
    EXPECT_EQ(rateCount(), before);
    EXPECT_EQ(storedRate(EurId), QStringLiteral("3500/0.00000"));
    // The closing message belongs to a finished import only; a cancelled one reports through its
    // result.
    EXPECT_TRUE(informed.isEmpty());

    // Cancel in the update question: the rows answered Yes before go too
    storeRate(UsdId, day(12, 5, 2010), 2900.0, 1);
    // Both rates exist now, so each line asks in turn: the dollar is updated and the euro cancels.
    // PLN is not reached.
    answers = {TKursUpdateAnswer::Yes, TKursUpdateAnswer::Cancel};
    EXPECT_EQ(apply(lines), TKursApplyResult::Cancelled);
    // Changes left pending in the session would become permanent with this commit, so the old
    // values below show that the cancel has undone them and not merely stopped.
    session->Commit();
    EXPECT_EQ(storedRate(UsdId), QStringLiteral("2900/0.00000"));
    EXPECT_EQ(storedRate(EurId), QStringLiteral("3500/0.00000"));
    EXPECT_TRUE(scalar(QStringLiteral("select kod from currency where kod = 'PLN'")).isNull());
}

TEST_F(KursImportTest, UpdateAnswers)
{
    storeRate(UsdId, day(12, 5, 2010), 2900.0, 1);
    storeRate(EurId, day(12, 5, 2010), 3500.0, 1);
    const QList<TKursTextLine> lines{line(QStringLiteral("Доллар США"), QStringLiteral("USD"), 2965.0),
                                     line(QStringLiteral("Евро"), QStringLiteral("EUR"), 3775.43)};
    // The answers follow the order of the lines: No for the dollar, Yes for the euro.
    answers = {TKursUpdateAnswer::No, TKursUpdateAnswer::Yes};
    apply(lines);
    EXPECT_EQ(storedRate(UsdId), QStringLiteral("2900/0.00000"));
    // The base rate comes from the dollar line of the file even though its row was kept at 2900:
    // 3775.43 / 2965 = 1.27333, where 2900 would give 1.30187.
    EXPECT_EQ(storedRate(EurId), QStringLiteral("3775.43/1.27333"));
    // Yes to all: one question for both
    updateQuestions.clear();
    // The answer given for the dollar also covers the euro, and both are rewritten: 3600 / 3000 =
    // 1.2.
    answers = {TKursUpdateAnswer::YesToAll};
    apply({line(QStringLiteral("Доллар США"), QStringLiteral("USD"), 3000.0),
           line(QStringLiteral("Евро"), QStringLiteral("EUR"), 3600.0)});
    EXPECT_EQ(updateQuestions.size(), 1);
    EXPECT_EQ(storedRate(UsdId), QStringLiteral("3000/1.00000"));
    EXPECT_EQ(storedRate(EurId), QStringLiteral("3600/1.20000"));
    // the name layout offers no Yes to all
    apply({line(QStringLiteral("Евро"), QString(), 3700.0)}, TKursLayout::ByName);
    // The run before left this flag true, so false also proves that the question was asked again:
    // Yes to all holds only for the run in which it was given.
    EXPECT_FALSE(offeredYesToAll);
}
