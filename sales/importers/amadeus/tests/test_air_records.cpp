// The walk of an AIR file's records (no database): the mandatory records and their texts, what a
// refund and a miscellaneous document may leave out, and the fields cut from hand-written lines.
#include <sales/importers/amadeus/scs_air_ticket.h>

#include <core/base/fw_exceptions.h>

#include <testing/zelmar_test.h>

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace air_records_test {

// Runs TAirBlank::ReadRecords over lines held in memory and checks either the failure text or the
// fields it cut. fileLines turns a fixture file into lines, without drops the lines of one record,
// and walk hands the lines to a blank, runs the read and turns a failure into a text that can be
// compared. The tests alter copies of the fixture lines to reach a missing record or a limit, and
// give each walk a fresh blank. The last test calls the field functions directly on a short line.
QStringList fileLines(const char *name)
{
    QFile f(zelmar::testing::sourceDir() + QStringLiteral("/sales/importers/amadeus/tests/files/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    // Latin-1 maps one byte to one character, so the fixed positions of the records stay where
    // they are in the file. A file that did not open yields a single empty line, after the
    // recorded failure.
    return QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
}

// The prefix is compared literally and with its case, so "K-" leaves the KN and KFT lines and "A-"
// leaves AMD. The list is taken by value, which keeps the caller's copy whole for the next case.
QStringList without(QStringList lines, const char *prefix)
{
    lines.erase(std::remove_if(lines.begin(), lines.end(), [prefix](const QString &l) { return l.startsWith(QLatin1String(prefix)); }),
                lines.end());
    return lines;
}

// The failure text of the walk, empty when it read the lines.
QString walk(TAirBlank &blank, const QStringList &lines)
{
    blank.Lines = lines;
    // Only EFWError becomes a text; another exception fails the calling test. After a failure the
    // blank keeps what was read so far.
    try {
        blank.ReadRecords();
    } catch (const EFWError &e) {
        return e.message();
    }
    return QString();
}

TEST(AirRecords, eachMissingMandatoryRecordHasItsText)
{
    const QStringList issue = fileLines("issue_two.air");
    // The first line carries both the AIR mark and the BLK mark. The two copies break one mark
    // each, so the two texts can be told apart.
    QStringList noAir = issue;
    noAir[0] = QStringLiteral("XIR-BLK207;7A;;233");
    QStringList noBlk = issue;
    noBlk[0] = QStringLiteral("AIR-XXX207;7A;;233");
    // An empty error means the walk must succeed. Dropping the fare takes three nested calls,
    // since K, KFT and KN lines have different prefixes.
    const struct
    {
        QStringList lines;
        const char *error;
    } cases[] = {
        {noAir, "Файл не является AIR-файлом"},
        {noBlk, "Отсутствует сегмент BLK"},
        {without(issue, "AMD"), "Отсутствует сегмент AMD"},
        {without(issue, "A-"), "Отсутствует сегмент A"},
        {without(issue, "B-"), "Отсутствует сегмент B"},
        {without(issue, "C-"), "Отсутствует сегмент C"},
        {without(issue, "D-"), "Отсутствует сегмент D"},
        {without(issue, "G-"), "Отсутствует сегмент G"},
        {without(without(without(issue, "K-"), "KFT"), "KN"), "Отсутствует сегмент K - Fare"},
        {without(issue, "M-"), "Отсутствует сегмент M - Fare Basis Codes"},
        {without(issue, "O-"), "Отсутствует сегмент O - Validity Dates"},
        {without(issue, "Q-"), "Отсутствует сегмент Q - Fare Calculation"},
        {without(issue, "I-"), "Отсутствует сегмент I - Group Name"},
        // a refund needs no route, segments, fare, fare bases, validity or fare calculation
        {fileLines("refund.air"), ""},
        // a 7M document without an airline line is a miscellaneous document and needs its MCO line
        {fileLines("mco.air"), ""},
        {without(fileLines("mco.air"), "MCO"), "Отсутствует сегмент MCO"},
    };
    for (const auto &c : cases) {
        // A new blank for the case, so that no record found in an earlier one can hide a missing
        // record here.
        TAirBlank blank;
        EXPECT_EQ(walk(blank, c.lines), QString::fromUtf8(c.error)) << c.error;
    }
}

TEST(AirRecords, aTicketFileGivesItsFieldsAndEachPassengerItsOwnCharges)
{
    TAirBlank b;
    ASSERT_EQ(walk(b, fileLines("issue_two.air")), QString());
    EXPECT_EQ(b.Kind, 1);
    EXPECT_FALSE(b.IsMco);
    EXPECT_EQ(b.BLK.Version, QStringLiteral("207"));
    EXPECT_EQ(b.BLK.DocType, QStringLiteral("7A"));
    EXPECT_EQ(b.AMD.RecordLocator, QStringLiteral("ABC123"));
    EXPECT_EQ(b.C.AgentSign, QStringLiteral("0001AASU"));
    EXPECT_EQ(b.C.FareKind, QStringLiteral("I"));
    EXPECT_EQ(b.D.Date3, QStringLiteral("260310"));
    EXPECT_EQ(b.G.Isi, QStringLiteral("SITI"));
    EXPECT_EQ(b.G.OrDest, QStringLiteral("MSQLED"));
    ASSERT_EQ(b.H.size(), 3);
    const TH_SEG &h = b.H[0];
    // The fields are joined untrimmed, so the expected text also fixes their widths: the carrier
    // is "SU" padded to six characters and the flight number "0164" padded to five.
    EXPECT_EQ(h.Stopover + u'|' + h.FromCode + u'|' + h.ToCode + u'|' + h.Carrier + u'|' + h.FlightNo + u'|' + h.Class2 + u'|'
                  + h.DepDate + u'|' + h.DepTime + u'|' + h.Status + u'|' + h.Baggage + u'|' + h.Terminal + u'|' + h.Last,
              QStringLiteral("O|MSQ|SVO|SU    |0164 |Y |15MAR|1040 |HK01|1PC|2 |ET"));
    // the void segment is still a segment
    EXPECT_EQ(b.H[1].Carrier.trimmed(), QStringLiteral("VOID"));
    EXPECT_EQ(b.K.FareCur + u'|' + b.K.FareAmount.trimmed() + u'|' + b.K.EquivCur + u'|' + b.K.EquivAmount.trimmed() + u'|'
                  + b.K.TotalCur + u'|' + b.K.TotalAmount.trimmed() + u'|' + b.K.Rate.trimmed(),
              QStringLiteral("EUR|100.00|USD|110.00|USD|140.00|1.100000"));
    ASSERT_EQ(b.TAX.Items.size(), 2);
    EXPECT_EQ(b.TAX.Items[1].Currency + b.TAX.Items[1].Amount.trimmed() + b.TAX.Items[1].Code.trimmed(), QStringLiteral("USD10.00YR"));
    ASSERT_EQ(b.KFT.Items.size(), 2);
    EXPECT_EQ(b.KFT.Items[1].Currency + b.KFT.Items[1].Amount.trimmed() + b.KFT.Items[1].Code.trimmed() + b.KFT.Items[1].Nature.trimmed(),
              QStringLiteral("USD10.00YRAC"));
    // Two fare bases stand against three segments, because the void segment has none; an index
    // into H is therefore no index into M.
    ASSERT_EQ(b.M.Items.size(), 2);
    EXPECT_EQ(b.M.Items[1].B1, QStringLiteral("BOW"));
    ASSERT_EQ(b.O.Items.size(), 2);
    EXPECT_EQ(b.O.Items[0].NotBefore + b.O.Items[0].NotAfter, QStringLiteral("15MAR15MAR"));
    // An item without dates is still kept as an empty entry, so the second validity does not
    // disappear from the list.
    EXPECT_EQ(b.O.Items[1].NotBefore + b.O.Items[1].NotAfter, QString());
    ASSERT_EQ(b.I.size(), 2);
    EXPECT_EQ(b.I[1].Name, QStringLiteral("IVANOVA/MARIA MRS"));
    ASSERT_EQ(b.T.size(), 2);
    // The four parts join to K, 555 and 2105551235 with nothing after them, which shows that the
    // suffix is empty.
    EXPECT_EQ(b.T[1].Kind + b.T[1].Airline + b.T[1].Number + b.T[1].Suffix, QStringLiteral("K5552105551235"));
    ASSERT_EQ(b.TFD.size(), 2);
    EXPECT_EQ(b.TFD[0].Passenger, 0);
    EXPECT_EQ(b.TFD[0].Amount, QStringLiteral("15.00"));
    // The passenger index counts from 0, so the second passenger's charge has 1. The sign is held
    // apart from the amount and has to be put back before the number is used.
    EXPECT_EQ(b.TFD[1].Passenger, 1);
    EXPECT_EQ(b.TFD[1].Sign + b.TFD[1].Amount, QStringLiteral("-25.00"));
    EXPECT_EQ(b.FM.size(), 2);
    EXPECT_EQ(b.FM[1].Text, QStringLiteral("*A*150"));
    EXPECT_EQ(b.FP[0].Text, QStringLiteral("CASH"));
}

TEST(AirRecords, versionsRefundsDocumentsAndTheLimits)
{
    // version 205: the agent sign at 14, fare amounts 9 wide, one field less skipped in a segment
    TAirBlank v;
    ASSERT_EQ(walk(v, fileLines("version205.air")), QString());
    EXPECT_EQ(v.C.AgentSign, QStringLiteral("AASU"));
    // Compared untrimmed to prove the width: six characters of "100.00" and three blanks make
    // nine.
    EXPECT_EQ(v.K.FareAmount, QStringLiteral("100.00   "));
    EXPECT_EQ(v.K.TotalAmount.trimmed(), QStringLiteral("130.00"));
    EXPECT_EQ(v.H[0].Baggage + v.H[0].Last, QStringLiteral("1PCET"));

    TAirBlank r;
    ASSERT_EQ(walk(r, fileLines("refund.air")), QString());
    EXPECT_EQ(r.Kind, 2);
    // The total refund is the used fare less the penalty: 4000.00 - 50.00 = 3950.00.
    EXPECT_EQ(r.RFD.Currency + u'|' + r.RFD.FareUsed + u'|' + r.RFD.Penalty + u'|' + r.RFD.F13 + r.RFD.F14 + u'|' + r.RFD.TotalRefund,
              QStringLiteral("USD|4000.00|50.00|NR0.00|3950.00"));
    ASSERT_EQ(r.KRF.Items.size(), 2);
    EXPECT_EQ(r.KRF.Items[1].Currency.trimmed() + r.KRF.Items[1].Amount.trimmed() + r.KRF.Items[1].Code.trimmed(),
              QStringLiteral("PD10.00YR"));

    TAirBlank m;
    ASSERT_EQ(walk(m, fileLines("mco.air")), QString());
    EXPECT_TRUE(m.IsMco);
    EXPECT_EQ(m.MCO.Carrier.trimmed() + u'|' + m.MCO.Recipient + u'|' + m.MCO.IssueDate + u'|' + m.MCO.Remarks + u'|' + m.MCO.Itinerary
                  + u'|' + m.MCO.FareCur + m.MCO.FareAmount.trimmed() + u'|' + m.MCO.EquivCur + m.MCO.EquivAmount.trimmed() + u'|'
                  + m.MCO.TotalCur + m.MCO.TotalAmount.trimmed() + u'|' + m.MCO.Rate.trimmed(),
              QStringLiteral("SU|AEROFLOT MOSCOW|10MAR|CHANGE FEE|MSQ SU LED|USD50.00|USD50.00|USD55.00|1.000000"));
    ASSERT_EQ(m.TMC.size(), 1);
    EXPECT_EQ(m.TMC[0].Kind + m.TMC[0].Airline + m.TMC[0].Number, QStringLiteral("M5558105551234"));
    EXPECT_EQ(m.MFP[0].Text, QStringLiteral("CASH"));

    // with an airline line a 7M document is a ticket
    QStringList withA = fileLines("mco.air");
    withA.insert(4, QStringLiteral("A-AEROFLOT;SU 5551"));
    TAirBlank t;
    // The result is left unchecked, as only the kind of document matters here and the added line
    // may lead to a demand for other ticket records.
    walk(t, withA);
    EXPECT_FALSE(t.IsMco);

    // a ninth segment is not read
    QStringList nine = fileLines("six_segments.air");
    int at = -1;
    for (int i = 0; i < nine.size(); ++i)
        if (nine.at(i).startsWith(QLatin1String("H-006")))
            at = i;
    ASSERT_GE(at, 0);
    // A copy and not a reference, because the inserts below change the list it comes from.
    const QString sixth = nine.at(at);
    // Six segments and three copies make nine, one more than MaxSegments; the walk must still
    // succeed and keep eight.
    for (int i = 0; i < 3; ++i)
        nine.insert(at + 1, sixth);
    TAirBlank n;
    ASSERT_EQ(walk(n, nine), QString());
    EXPECT_EQ(n.H.size(), TAirBlank::MaxSegments);

    // a KNT line without a KN line is met by the KN search
    QStringList knt = fileLines("agent_fare.air");
    // The line is rewritten in place, so the order of the records stays the same and only its
    // prefix differs.
    for (QString &l : knt)
        if (l.startsWith(QLatin1String("KN-")))
            l = QStringLiteral("KNTF; USD30.00    YQ AC;");
    TAirBlank k;
    ASSERT_EQ(walk(k, knt), QString());
    EXPECT_TRUE(k.HasKN);
}

TEST(AirRecords, fieldsStopAtTheSeparatorAndConvertLeniently)
{
    // Positions count from 1: the separators are at 3, 7 and 8, and "F" at 9 is the last
    // character.
    const QString l = QStringLiteral("AB;CDE;;F");
    EXPECT_EQ(AirField(l, 1, 5), QStringLiteral("AB"));
    EXPECT_EQ(AirField(l, 4, 2), QStringLiteral("CD"));
    // A position past the end gives an empty text and no failure.
    EXPECT_EQ(AirField(l, 20, 2), QString());
    EXPECT_FALSE(HasField(l, 3));
    EXPECT_TRUE(HasField(l, 4));
    EXPECT_TRUE(HasField(l, 9));
    // From 4 the next separator is at 7, so the result is 8; from 9 there is none, so it is the
    // length 9 + 1 = 10.
    EXPECT_EQ(SkipField(l, 4), 8);
    EXPECT_EQ(SkipField(l, 9), 10);
    // AirDigitsNumber drops foreign characters and reads the rest, while TicketFieldNumber gives 0
    // for the whole text when a letter stands among the digits.
    EXPECT_EQ(AirDigitsNumber(QStringLiteral("*A*150.50")), 150.5);
    EXPECT_EQ(TicketFieldNumber(QStringLiteral("1O0")), 0);
    EXPECT_EQ(AirDateYmd(QStringLiteral("260310")).toDate(), QDate(2026, 3, 10));
    // Month 13 is no date, and the result is a null date, not an exception.
    EXPECT_TRUE(AirDateYmd(QStringLiteral("261310")).isNull());
    EXPECT_EQ(AirLetters(QStringLiteral("CCVI4111")), QStringLiteral("CCVI"));
}

} // namespace air_records_test
