// Property paths, comparison by paths, the small text routines and the tray notice hook.
#include <core/base/tests/core_test_util.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/base/fw_exceptions.h>
#include <core/model/fw_path.h>
#include <core/base/fw_strings.h>
#include <core/base/fw_tray.h>
#include <testing/zelmar_test.h>

namespace {

// The far end of the test paths. It has Kod but no Name, so a path such as Currency.Name fails at
// the second step and not at the first.
class TpdPathCurrency : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Kod READ Kod WRITE SetKod)
public:
    Q_INVOKABLE explicit TpdPathCurrency(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Kod() const { return m_kod; }
    void SetKod(const QString &v) { SetStringField(m_kod, v); }

private:
    QString m_kod;
};

// Text, number and date give the comparison different types, and the link gives paths a second
// step.
class TpdPathDoc : public TPDObject
{
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(double Sum READ Sum WRITE SetSum)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TpdPathCurrency *Currency READ Currency)
public:
    Q_INVOKABLE explicit TpdPathDoc(TFWObject *owner = nullptr) : TPDObject(owner) {}
    QString Name() const { return m_name; }
    void SetName(const QString &v) { SetStringField(m_name, v); }
    double Sum() const { return m_sum; }
    void SetSum(double v) { SetFloatField(m_sum, v); }
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    // Returns null until MakeCurrency has been called. The case of a link without an object
    // depends on this.
    TpdPathCurrency *Currency() const { return m_currency; }
    void MakeCurrency(const QString &kod)
    {
        // The document is the parent, so the currency is destroyed together with it.
        m_currency = new TpdPathCurrency(this);
        m_currency->SetKod(kod);
    }

private:
    QString m_name;
    double m_sum = 0;
    TDateTime m_dat;
    TpdPathCurrency *m_currency = nullptr;
};

using zelmar::testing::failureText;

} // namespace

TEST(PropertyPaths, SplitReadWriteAndFind)
{
    // Blanks around names are cut off and an empty name in the middle is kept, but a separator at
    // the end adds no further name. An empty text gives no names at all.
    EXPECT_EQ(SplitFieldNames(QStringLiteral("A; B;;C;")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B"), QString(), QStringLiteral("C")}));
    EXPECT_EQ(SplitFieldNames(QString()), QStringList());

    TDMSession session;
    // Declared after the session, so it is destroyed first, while its parent still exists.
    TpdPathDoc doc(&session);
    doc.MakeCurrency(QStringLiteral("USD"));
    doc.SetSum(5.5);
    EXPECT_EQ(GetPDPropValue(&doc, QStringLiteral("Currency.Kod")).toString(), QStringLiteral("USD"));
    // The path is followed to the last object and the value is written there, so the change shows
    // in the currency and not in the document.
    EXPECT_TRUE(SetPropValueByPath(&doc, QStringLiteral("Currency.Kod"), QStringLiteral("EUR")));
    EXPECT_EQ(doc.Currency()->Kod(), QStringLiteral("EUR"));
    EXPECT_DOUBLE_EQ(GetPDPropValue(&doc, QStringLiteral("Sum")).toDouble(), 5.5);

    // The text holds the whole path and the class in which the search stopped: the currency for a
    // bad second step, the document for a bad first one.
    EXPECT_EQ(failureText([&] { GetPDPropValue(&doc, QStringLiteral("Currency.Name")); }),
              QStringLiteral("Свойство Currency.Name для TpdPathCurrency не найдено."));
    EXPECT_EQ(failureText([&] { GetPDPropValue(&doc, QStringLiteral("Bank.Kod")); }),
              QStringLiteral("Свойство Bank.Kod для TpdPathDoc не найдено."));
    // This search goes through classes and needs no object. When the last step is missing, its
    // text has another form, the class joined with the property name.
    EXPECT_EQ(failureText([] { FindPropInfoByPath(&TpdPathDoc::staticMetaObject, QStringLiteral("Bank.Kod")); }),
              QStringLiteral("Свойство Bank.Kod для TpdPathDoc не найдено."));
    EXPECT_EQ(failureText([] { FindPropInfoByPath(&TpdPathDoc::staticMetaObject, QStringLiteral("Currency.X")); }),
              QStringLiteral("Не могу получить PropInfo для TpdPathCurrency.X"));
    // The result describes the last property alone, so its name is Kod and not the whole path.
    EXPECT_EQ(QString::fromLatin1(
                  FindPropInfoByPath(&TpdPathDoc::staticMetaObject, QStringLiteral("Currency.Kod")).name()),
              QStringLiteral("Kod"));

    // A link that holds no object reads as empty and cannot be written.
    TpdPathDoc bare(&session);
    // Reading gives an invalid value without an exception, but writing throws, and the text names
    // the document because the link there is empty.
    EXPECT_FALSE(GetPDPropValue(&bare, QStringLiteral("Currency.Kod")).isValid());
    EXPECT_EQ(failureText([&] { SetPropValueByPath(&bare, QStringLiteral("Currency.Kod"), QStringLiteral("X")); }),
              QStringLiteral("Свойство Currency.Kod для TpdPathDoc не найдено."));
}

TEST(PropertyPaths, CompareDecidesByTheFirstDifference)
{
    TDMSession session;
    TpdPathDoc a(&session);
    TpdPathDoc b(&session);
    // The names are equal, so the first comparison gives 0 and the second goes on to Sum. There 2
    // against 10 gives -1, which shows that numbers are compared by value: as text, 10 would come
    // first.
    a.SetName(QStringLiteral("Б"));
    b.SetName(QStringLiteral("Б"));
    a.SetSum(2);
    b.SetSum(10);
    EXPECT_EQ(ComparePDObjects(&a, &b, QStringLiteral("Name")), 0);
    EXPECT_EQ(ComparePDObjects(&a, &b, QStringLiteral("Name; Sum")), -1);
    // Now a has the greater name and the result is 1, although Sum still points the other way.
    b.SetName(QStringLiteral("А"));
    EXPECT_EQ(ComparePDObjects(&a, &b, QStringLiteral("Name;Sum")), 1);
    // The two dates differ only in the fraction, so the time of day counts too.
    a.SetDat(TDateTime(45000));
    b.SetDat(TDateTime(45000.5));
    EXPECT_EQ(ComparePDObjects(&a, &b, QStringLiteral("Dat")), -1);

    // An empty value comes before any number tried here. The next checks mix types: int with
    // double, and an object id with a plain number.
    EXPECT_EQ(fwVariantCompare(QVariant(), QVariant(1)), -1);
    EXPECT_EQ(fwVariantCompare(QVariant(2), QVariant(10.0)), -1);
    EXPECT_EQ(fwVariantCompare(QVariant::fromValue(TObjectID::fromInt(5)), QVariant(5)), 0);
    EXPECT_EQ(fwVariantCompare(QVariant(QStringLiteral("b")), QVariant(QStringLiteral("a"))), 1);
}

TEST(TextRoutines, Cases)
{
    const QStringList texts{QStringLiteral("Alpha"), QStringLiteral("Бета"), QStringLiteral("gamma")};
    EXPECT_EQ(IndexOfText(QStringLiteral("ALPHA"), texts), 0);
    EXPECT_EQ(IndexOfText(QStringLiteral("GAMMA"), texts), 2);
    EXPECT_EQ(IndexOfText(QStringLiteral("бета"), texts), -1); // only ASCII letters ignore case
    EXPECT_EQ(IndexOfText(QStringLiteral("Бета"), texts), 1);

    EXPECT_EQ(IfThenStr(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_DOUBLE_EQ(IfThenFloat(false, 1, 2), 2);

    // The prefix must match in case. An empty result covers both a text that is just the prefix
    // and a text without it, so a caller cannot tell these apart.
    EXPECT_EQ(TextAfterPrefix(QStringLiteral("ORG:123"), QStringLiteral("ORG:")), QStringLiteral("123"));
    EXPECT_EQ(TextAfterPrefix(QStringLiteral("ORG:"), QStringLiteral("ORG:")), QString());
    EXPECT_EQ(TextAfterPrefix(QStringLiteral("OR"), QStringLiteral("ORG:")), QString());
    EXPECT_EQ(TextAfterPrefix(QStringLiteral("org:1"), QStringLiteral("ORG:")), QString());

    QStringList pieces{QStringLiteral("old")};
    // The former content of the list is replaced, not extended. Unlike SplitFieldNames, a
    // separator at the end yields one more empty piece, and an empty text yields one empty piece
    // instead of none.
    SplitString(QStringLiteral("a\tb\t"), QLatin1Char('\t'), pieces);
    EXPECT_EQ(pieces, (QStringList{QStringLiteral("a"), QStringLiteral("b"), QString()}));
    SplitString(QString(), QLatin1Char('\t'), pieces);
    EXPECT_EQ(pieces, QStringList{QString()});
}

TEST(TrayHint, GoesToTheNotifierOnlyWhenOneIsSet)
{
    // Without a notifier the call simply does nothing. Its text must not turn up in the list
    // checked at the end.
    ShowTrayHint(QStringLiteral("t"), QStringLiteral("nobody"), TBalloonIcon::Info);
    QStringList shown;
    // The call returns the previous notifier. It has to be put back before the test ends, because
    // the new one refers to the local list.
    auto old = SetTrayHintNotifier([&](const QString &title, const QString &text, TBalloonIcon icon, int msecs) {
        shown << title + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(int(icon)) + QLatin1Char('|')
                + QString::number(msecs);
    });
    ShowTrayHint(QStringLiteral("Редактирование"), QStringLiteral("Документ закрыт"), TBalloonIcon::Warning);
    SetTrayHintNotifier(old);
    ShowTrayHint(QStringLiteral("t"), QStringLiteral("after"), TBalloonIcon::Info);
    // Only the middle notice arrives. The icon is shown by its number, 2 for Warning, and 20000 is
    // the duration used when the caller gives none.
    EXPECT_EQ(shown, QStringList{QStringLiteral("Редактирование|Документ закрыт|2|20000")});
}

#include "test_fw_path.moc"
