// The cut of a MIR file (no database): the header, the multi-line sections, the keyed look-ups,
// the times of both clocks and the refusal of a file that is no MIR file.
#include <sales/importers/galileo/scs_mir_ticket.h>

#include <core/base/fw_exceptions.h>

#include <testing/zelmar_test.h>

#include <QFile>

#include <gtest/gtest.h>

namespace mir_records_test {

// Checks how TMirBlank cuts the text of a MIR file into a header and typed sections, with no
// database behind it. The helpers read a sample file as CRLF lines, take its five header lines,
// and run ParseSections, turning a refusal into its message. The tests feed whole samples, or a
// real header followed by section lines written in the test, and compare the cut fields. The last
// test calls the free functions for times, dates and implied decimals, which need no blank.
QStringList fileLines(const char *name)
{
    QFile f(zelmar::testing::sourceDir() + QStringLiteral("/sales/importers/galileo/tests/files/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    QStringList lines = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    // The CRLF that ends the file leaves one empty piece after the split. Just that piece goes, so
    // blank lines before it still reach the parser.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList headerOf(const char *name)
{
    // A file of fewer than five lines gives what it has, since mid does not fail past the end.
    return fileLines(name).mid(0, 5);
}

// Puts Current at the first line before the cut. An empty answer means success; an exception other
// than EFWError is not caught here.
QString parse(TMirBlank &blank, const QStringList &lines)
{
    blank.Lines = lines;
    blank.Current = 0;
    try {
        blank.ParseSections();
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

TEST(MirRecords, aFileWithoutItsHeaderIsRefusedWithTheMirText)
{
    const QString refused = QStringLiteral("Файл не явлется MIR-файлом!");
    QStringList notT5 = headerOf("one.mir");
    // The first two characters alone change, so nothing but this mark can cause the refusal.
    notT5[0] = QStringLiteral("T6") + notT5[0].mid(2);
    const QList<QStringList> cases {fileLines("short.mir"), notT5, {}};
    for (const QStringList &lines : cases) {
        TMirBlank blank;
        EXPECT_EQ(parse(blank, lines), refused) << lines.size();
    }
    // a header alone gives empty sections
    TMirBlank empty;
    EXPECT_EQ(parse(empty, headerOf("one.mir")), QString());
    EXPECT_EQ(empty.A02.Count() + empty.A04.Count() + empty.A07.Count() + empty.A14.Count(), 0);
    EXPECT_FALSE(empty.A11.Found);
}

TEST(MirRecords, theHeaderAndTheSectionsOfAFile)
{
    TMirBlank b;
    ASSERT_EQ(parse(b, fileLines("one.mir")), QString());
    EXPECT_EQ(b.Header1.AirlineCode, QStringLiteral("555"));
    EXPECT_EQ(b.Header2.RecordLocator + b.Header2.IssueDate, QStringLiteral("XYZ78910MAR26"));
    EXPECT_EQ(MirImpliedAmount(b.Header3.FareAmount, TicketFieldInteger(b.Header3.FareDecimals)), 100.0);
    EXPECT_EQ(b.Header4.ETicketMark, QStringLiteral("5"));
    ASSERT_EQ(b.A02.Count(), 1);
    EXPECT_EQ(b.A02.Items(0)->TicketNumber + b.A02.Items(0)->FareKey, QStringLiteral("210555125001"));
    ASSERT_EQ(b.A04.Count(), 2);
    const TA04 *s = b.A04.Items(1);
    // The fields are joined untrimmed, so a cut that is one column off changes the text. The blank
    // before 535P and the two at the end are padding that the cut keeps.
    EXPECT_EQ(s->SegmentNo + s->Carrier + s->FlightNo + s->ServiceClass + s->SegmentStatus + s->DepartureDate + s->DepartureTime
                  + s->OriginCode + s->DestinationCode + s->StopoverMark + s->BaggageAllowance + s->DepartureTerminal,
              QStringLiteral("02SU0012Y KK20MAR 535PLEDMSQO1PC2  "));
    ASSERT_EQ(b.A07.Count(), 1);
    const TA07 *f = b.A07.Items(0);
    EXPECT_EQ(f->BaseCurrency + f->BaseAmount.trimmed() + f->TotalCurrency + f->TotalAmount.trimmed() + f->EquivAmount.trimmed()
                  + f->TaxCurrency + f->TaxAmount[2].trimmed() + f->TaxCode[2],
              QStringLiteral("EUR100.00USD140.00110.00USD10.00XT"));
    // three pairs of the IT line, the other seventeen empty
    EXPECT_TRUE(f->HasIt);
    EXPECT_EQ(f->ItCode[0] + f->ItCode[1] + f->ItCode[2] + f->ItAmount[2].trimmed(), QStringLiteral("USXFAY2.00"));
    for (int k = 3; k < 20; ++k)
        EXPECT_TRUE(f->ItCode[k].trimmed().isEmpty()) << k;
    ASSERT_EQ(b.A08.Count(), 2);
    EXPECT_EQ(b.A08.Items(1)->FareBasis.trimmed() + b.A08.Items(1)->NotValidAfter + b.A08.Items(1)->Endorsement1.trimmed(),
              QStringLiteral("BOW20MAR26NONREF"));
    EXPECT_TRUE(b.A11.Found);
    EXPECT_EQ(b.A11.PaymentCode + b.A11.PaymentAmount.trimmed(), QStringLiteral("S 150.00"));
    ASSERT_EQ(b.A14VL.Count(), 2);
    EXPECT_EQ(b.A14VL.Items(1)->VendorCode + b.A14VL.Items(1)->VendorLocator.trimmed(), QStringLiteral("1A1AXYZW"));
}

TEST(MirRecords, multiLineSectionsTakeTheirFollowingLines)
{
    // two A02 lines: two passengers without second lines; an A04 after an A02 is its second line
    TMirBlank a;
    ASSERT_EQ(parse(a, headerOf("one.mir")
                           << QStringLiteral("A02FIRST/PAX") << QStringLiteral("A02SECOND/PAX")
                           << QStringLiteral("A0401SU   AEROFLOT    0164") << QStringLiteral("A0402SU   AEROFLOT    0165")),
              QString());
    ASSERT_EQ(a.A02.Count(), 2);
    EXPECT_EQ(a.A02.Items(0)->SecondLine, QString());
    // The A0401 line has gone into the second passenger's record, which is why one A04 record is
    // left below and it is segment 02.
    EXPECT_TRUE(a.A02.Items(1)->SecondLine.startsWith(QLatin1String("A0401")));
    ASSERT_EQ(a.A04.Count(), 1);
    EXPECT_EQ(a.A04.Items(0)->SegmentNo, QStringLiteral("02"));

    // an A09 whose fourth line begins A09: three texts
    TMirBlank c;
    // The line beginning A09 closes the first record after three texts, so FareCalc[3] and
    // FareCalc[4] stay empty.
    ASSERT_EQ(parse(c, headerOf("one.mir") << QStringLiteral("A0901 MSQ SU MOW") << QStringLiteral("SU LED") << QStringLiteral("NUC110.00END")
                           << QStringLiteral("A0902 LED SU MSQ") << QStringLiteral("")),
              QString());
    ASSERT_EQ(c.A09.Count(), 2);
    EXPECT_EQ(c.A09.Items(0)->FareCalc[0] + u'|' + c.A09.Items(0)->FareCalc[1] + u'|' + c.A09.Items(0)->FareCalc[2] + u'|'
                  + c.A09.Items(0)->FareCalc[3] + c.A09.Items(0)->FareCalc[4],
              QStringLiteral("MSQ SU MOW|SU LED|NUC110.00END|"));

    // the keyed records: the last of the key, else the first, else an empty one
    TMirBlank k;
    ASSERT_EQ(parse(k, headerOf("one.mir") << QStringLiteral("A0701EUR      100.00") << QStringLiteral("A0702EUR      200.00")
                           << QStringLiteral("A0701EUR      300.00")),
              QString());
    // Key 01 stands on the records of 100.00 and 300.00, and the later one wins. Key 09 stands on
    // none, so the first record, 100.00, answers.
    EXPECT_EQ(k.FindFare(QStringLiteral("01"))->BaseAmount.trimmed(), QStringLiteral("300.00"));
    EXPECT_EQ(k.FindFare(QStringLiteral("09"))->BaseAmount.trimmed(), QStringLiteral("100.00"));
    // With no A09 line at all the look-up still gives a record that can be dereferenced, with an
    // empty key.
    EXPECT_EQ(k.FindFareCalc(QStringLiteral("01"))->FareKey, QString());
}

TEST(MirRecords, timesOfBothClocksAndDates)
{
    const TDateTime day = TDateTime::fromDate(QDate(2026, 3, 15));
    // A trailing A or P marks the 12-hour clock: 900P is 21:00, 1200P is noon and 1200A is
    // midnight. Hour 25 and an empty text both give 0:00.
    const struct
    {
        const char *text;
        QTime time;
    } cases[] = {{"1040 ", QTime(10, 40)}, {" 535A", QTime(5, 35)}, {" 900P", QTime(21, 0)}, {"1200P", QTime(12, 0)},
                 {"1200A", QTime(0, 0)},   {"2540 ", QTime(0, 0)},  {"", QTime(0, 0)}};
    for (const auto &c : cases)
        EXPECT_EQ(MirTime(QLatin1String(c.text), day).toDateTime().time(), c.time) << c.text;
    EXPECT_EQ(MirDate(QStringLiteral("05MAR24")).toDate(), QDate(2024, 3, 5));
    // A day that the month does not have gives a null date and does not roll over into March.
    EXPECT_TRUE(MirDate(QStringLiteral("31FEB24")).isNull());
    // The amount has no point of its own: 12345 with 2 decimals is 123.45.
    EXPECT_EQ(MirImpliedAmount(QStringLiteral("000000012345"), 2), 123.45);
}

} // namespace mir_records_test
