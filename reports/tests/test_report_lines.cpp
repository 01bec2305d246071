// Lines of the report-definition text lists: fields, defaults, strict fields, booleans, reals.
#include "report_test_util.h"

#include <core/base/tests/core_test_util.h>
#include <core/model/dmsession.h>
#include <core/model/fw_registry.h>
#include <core/model/zelmar_bin.h>
#include <reports/form_pd_nsi_info.h>
#include <reports/form_pd_report_columns.h>
#include <reports/form_pd_report_info.h>
#include <reports/form_pd_report_params.h>
#include <reports/reports.h>

#include <QLocale>

#include <memory>

namespace zelmar::testing {
// Checks how one line of a report-definition list turns into an item and back: field order,
// defaults for missing fields, errors for bad ones, and the written form of booleans and reals.
// The reading tests go through readLine, which writes a one-line file and loads it as a list of
// the given class, and first, which takes out its item with the right type. Writing is checked by
// lineOf or by the saved bytes. The last test covers the class registry. The cp1251 helper here
// also serves the file tests.
QByteArray cp1251(const QString &text)
{
    QByteArray out;
    EncodeWindows1251(text, out);
    return out;
}
} // namespace zelmar::testing

namespace {

using zelmar::testing::cp1251;
using zelmar::testing::failureText;
using zelmar::testing::readBytes;
using zelmar::testing::TempFolder;
using zelmar::testing::writeBytes;

// Every list of a test uses the same path, so a second readLine overwrites the file of the first.
// Items already read stay usable, but saving an item of the earlier list would then meet the later
// file.
class ReportLinesTest : public ::testing::Test
{
protected:
    void SetUp() override { SetBundleMode(false); }
    void TearDown() override
    {
        SetBundleMode(true);
        // The weight test changes the default locale of the whole process, so it is put back after
        // each test.
        QLocale::setDefault(QLocale::c());
    }
    // A list of the class read from a windows-1251 file of one line.
    std::unique_ptr<TpdListTxt> readLine(TPDClass cls, const QString &line)
    {
        writeBytes(path(), cp1251(line + QStringLiteral("\r\n")));
        return std::unique_ptr<TpdListTxt>(TpdListTxt::CreateFromFile(&session, cls, path()));
    }
    // The line an item writes (id, tab, fields).
    static QString lineOf(TpdObjectTxt *item)
    {
        // GetTextLine gives the fields without the id, so the id and its tab are put in front to
        // get the line as it stands in a file.
        QString fields;
        item->GetTextLine(fields);
        return IDToStr(item->GetID()) + QLatin1Char('\t') + fields;
    }
    QString path() const { return folder.filePath(QStringLiteral("Test.list")); }
    TempFolder folder;
    TDMSession session;
};

// Gives null when the item is of another class. The list keeps ownership, so the pointer is valid
// only as long as the list lives.
template<typename T>
T *first(const std::unique_ptr<TpdListTxt> &list)
{
    return qobject_cast<T *>(list->GetItem(0));
}

} // namespace

TEST_F(ReportLinesTest, ItemsWriteTheirFieldsInTableOrder)
{
    TpdReportBand band(&session);
    band.SetID(TObjectID::fromInt(3));
    band.SetName(QStringLiteral("Итого"));
    EXPECT_EQ(lineOf(&band), QStringLiteral("3\tИтого\t0"));

    TpdReportInfoBase base(&session);
    base.SetID(TObjectID::fromInt(1));
    // The blanks around the name are gone in the expected line, and true is written as -1.
    base.SetNameEng(QStringLiteral("  DATE_FROM "));
    base.SetNotNull(true);
    EXPECT_EQ(lineOf(&base), QStringLiteral("1\t0\tDATE_FROM\t\t\t\t-1\t"));
    // The split keeps empty parts, so the empty last field counts: the id and 7 fields make 8.
    EXPECT_EQ(lineOf(&base).split(QLatin1Char('\t')).size(), 8);

    TpdReportColumn column(&session);
    // The counts in this test include the id, so 22 means the id and 21 fields. A field added to a
    // class changes its count here and the layout of existing files.
    EXPECT_EQ(lineOf(&column).split(QLatin1Char('\t')).size(), 22);
    // The view type is the last field of a column line, so its index 10 must close the line.
    column.ColumnViewType()->SetValueIndex(10);
    EXPECT_EQ(column.ColumnViewType()->Name(), QStringLiteral("Detail View 10"));
    EXPECT_TRUE(lineOf(&column).endsWith(QLatin1String("\t10")));

    TpdReportInfo info(&session);
    EXPECT_EQ(lineOf(&info).split(QLatin1Char('\t')).size(), 15);
    TpdReportInfoLine param(&session);
    EXPECT_EQ(param.IconIndex(), -1);
    EXPECT_EQ(lineOf(&param).split(QLatin1Char('\t')).size(), 15);
    TpdReportInfoConst setting(&session);
    EXPECT_EQ(lineOf(&setting).split(QLatin1Char('\t')).size(), 13);
    TpdNsiInfo nsi(&session);
    nsi.SetTreeNum(6009);
    // The item was given no id, so its line starts with 0.
    EXPECT_EQ(lineOf(&nsi), QStringLiteral("0\t\t\t\t6009\t"));
    TpdReportVColumn row(&session);
    EXPECT_EQ(lineOf(&row).split(QLatin1Char('\t')).size(), 8);
}

TEST_F(ReportLinesTest, ShortLinesTakeDefaultsAndStrictFieldsRaiseWithFileAndLine)
{
    // One part short of the 15 a report line has. The missing one is TypeSession, which then reads
    // as 0 and so selects the main session.
    const QString fourteen = QStringLiteral("9\tSales\tПродажи\t\t1\t0\t\tFin\t0\tSALES\t\t0\t0\t0");
    auto reports = readLine(&TpdReportInfo::staticMetaObject, fourteen);
    EXPECT_EQ(first<TpdReportInfo>(reports)->TypeSession()->ValueIndex(), 0);
    EXPECT_EQ(first<TpdReportInfo>(reports)->Name(), QStringLiteral("Продажи"));

    // One part short of the 13 a constant has: InMainForm is missing and reads as false, while the
    // eleventh part, EncodeType, is still read as 1.
    const QString twelve = QStringLiteral("2\t0\tKEY\tКлюч\t\t\t0\t\t1\tЗадача\t1\t3");
    auto consts = readLine(&TpdReportInfoConst::staticMetaObject, twelve);
    EXPECT_FALSE(first<TpdReportInfoConst>(consts)->InMainForm());
    EXPECT_EQ(first<TpdReportInfoConst>(consts)->EncodeType(), 1);

    // A field that is present but empty is not the same as a missing one. The first two lines are
    // the short lines from above plus one tab, and that tab alone turns the default into an error.
    const struct
    {
        TPDClass cls;
        QString line;
        QString error;
    } strict[] = {
        {&TpdReportInfo::staticMetaObject, fourteen + QStringLiteral("\t"), QStringLiteral("'' is not a valid integer value")},
        {&TpdReportInfoConst::staticMetaObject, twelve + QStringLiteral("\t"), QStringLiteral("'' is not a valid boolean value")},
        {&TpdReportInfoBase::staticMetaObject, QStringLiteral("1\tx"), QStringLiteral("'x' is not a valid integer value")},
        {&TpdReportColumn::staticMetaObject, QStringLiteral("1\tИмя\tNAME\t0\t\tда"), QStringLiteral("'да' is not a valid integer value")},
        {&TpdReportVColumn::staticMetaObject, QStringLiteral("1\tИмя\tNAME\t1\t2\t"), QStringLiteral("'' is not a valid integer value")},
    };
    for (const auto &c : strict) {
        const QByteArray before = cp1251(QStringLiteral("; заголовок\r\n") + c.line + QStringLiteral("\r\n"));
        writeBytes(path(), before);
        // Creating the list is expected to throw; the delete only frees the list should it
        // succeed, so that a failing test does not leak.
        const QString failure = failureText([&] { delete TpdListTxt::CreateFromFile(&session, c.cls, path()); });
        EXPECT_EQ(failure, c.error + QStringLiteral(" (файл ") + path() + QStringLiteral(", строка 2: ") + c.line
                               + QLatin1Char(')'))
            << c.cls->className();
        EXPECT_EQ(readBytes(path()), before);
    }
}

TEST_F(ReportLinesTest, BooleansIntegersAndPicksReadAsTheRulesSay)
{
    // True and False are read in any of the letter cases shown, and a number is true when it is
    // not 0. So 2 reads as true, although true is written as -1.
    const struct
    {
        QString notNull;
        bool expected;
    } booleans[] = {
        {QStringLiteral("-1"), true}, {QStringLiteral("1"), true},     {QStringLiteral("True"), true},
        {QStringLiteral("true"), true}, {QStringLiteral("0"), false},  {QStringLiteral("FALSE"), false},
        {QStringLiteral("2"), true},
    };
    for (const auto &b : booleans) {
        // The value under test is the seventh part. The setting after it is missing, which is
        // allowed, and kind 3 shows its name.
        auto list = readLine(&TpdReportInfoBase::staticMetaObject, QStringLiteral("1\t3\tD\tДата\t\t\t") + b.notNull);
        EXPECT_EQ(first<TpdReportInfoBase>(list)->NotNull(), b.expected) << b.notNull.toStdString();
        EXPECT_EQ(first<TpdReportInfoBase>(list)->TypeObject()->Name(), QStringLiteral("Дата"));
    }

    // The line has 15 parts and the tail adds the sixteenth, the preview lines. This field is
    // lenient: missing or "x" both give the default 2, where the strict fields above would raise
    // an error.
    const struct
    {
        QString tail;
        int previewLines;
    } previews[] = {{QString(), 2}, {QStringLiteral("\tx"), 2}, {QStringLiteral("\t5"), 5}};
    for (const auto &p : previews) {
        auto list = readLine(&TpdReportColumn::staticMetaObject,
                             QStringLiteral("1\tИмя\tNAME\tw\t\t0\t1\t0\t1\t0\t\t\t0\t1\t0") + p.tail);
        TpdReportColumn *c = first<TpdReportColumn>(list);
        EXPECT_EQ(c->PreviewLines(), p.previewLines) << p.tail.toStdString();
        EXPECT_EQ(c->Width(), 0);
        EXPECT_EQ(c->HideColumn(), 1);
        EXPECT_EQ(c->Num(), 1);
    }

    // The icon index is the fifteenth part and lenient too: missing or "x" gives -1, the value of
    // an item without an icon. The other checks show that the parts before it keep their places.
    const struct
    {
        QString line;
        int iconIndex;
    } icons[] = {{QStringLiteral("1\t0\tA\tА\t\t\t0\t\t1\t10\t20\t5\t100\tподсказка"), -1},
                 {QStringLiteral("1\t0\tA\tА\t\t\t0\t\t1\t10\t20\t5\t100\tподсказка\tx"), -1},
                 {QStringLiteral("1\t0\tA\tА\t\t\t0\t\t1\t10\t20\t5\t100\tподсказка\t4"), 4}};
    for (const auto &i : icons) {
        auto list = readLine(&TpdReportInfoLine::staticMetaObject, i.line);
        TpdReportInfoLine *l = first<TpdReportInfoLine>(list);
        EXPECT_EQ(l->IconIndex(), i.iconIndex);
        EXPECT_EQ(l->InfoNum()->Name(), QStringLiteral("Поле1"));
        EXPECT_EQ(l->Top(), 20);
        EXPECT_EQ(l->Hint(), QStringLiteral("подсказка"));
    }
}

TEST_F(ReportLinesTest, WeightIsWrittenWithAPointAndReadWithEitherSeparatorInEveryLocale)
{
    // Russian writes a decimal comma and the C locale a point. Reading must accept both in both
    // locales, or a file written on one machine would read differently on another.
    for (const char *locale : {"C", "ru_RU"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const char *weight : {"1,5", "1.5"}) {
            auto list = readLine(&TpdReportInfoConst::staticMetaObject,
                                 QStringLiteral("1\t0\tK\tК\t\t\t0\t\t0\t\t0\t") + QLatin1String(weight) + QStringLiteral("\t0"));
            TpdReportInfoConst *c = first<TpdReportInfoConst>(list);
            EXPECT_DOUBLE_EQ(c->Weight(), 1.5) << locale << " " << weight;
            // Only EncodeType is changed, yet the saved line also holds the weight in its written
            // form: a file that had 1,5 now has 1.5, whatever the locale.
            c->SetEncodeType(1);
            c->Save();
            EXPECT_EQ(readBytes(path()), QByteArray("1\t0\tK\t\xCA\t\t\t0\t\t0\t\t1\t1.5\t0\r\n")) << locale;
        }
    }
}

TEST_F(ReportLinesTest, ANewKindOnAnIdleItemEmptiesTheSettingButReadingKeepsIt)
{
    auto list = readLine(&TpdReportInfoBase::staticMetaObject, QStringLiteral("1\t2\tORG\tОрганизация\t\t6001,TpdOrg,Name\t0"));
    TpdReportInfoBase *p = first<TpdReportInfoBase>(list);
    EXPECT_EQ(p->Setting(), QStringLiteral("6001,TpdOrg,Name"));
    // Kind 2 is the one the item already has, so this is no change and the setting stays.
    p->TypeObject()->SetValueIndex(2);
    EXPECT_EQ(p->Setting(), QStringLiteral("6001,TpdOrg,Name"));
    // Choosing by name works like choosing by index. The kind really changes here, so the old
    // setting, which belonged to the former kind, is emptied.
    p->TypeObject()->SetName(QStringLiteral("Lookup"));
    EXPECT_EQ(p->TypeObject()->ValueIndex(), TpdReportInfoBase::KindLookup);
    EXPECT_EQ(p->Setting(), QString());
    EXPECT_TRUE(p->Modified());

    // Copying takes the kind and then the setting of the source.
    TpdReportInfoBase copy(&session);
    // The source list is a temporary that lives until the end of this statement, so its item is
    // valid during the copy and must not be kept afterwards.
    copy.AssignTyped(first<TpdReportInfoBase>(readLine(&TpdReportInfoBase::staticMetaObject,
                                                       QStringLiteral("1\t7\tM\tМного\t\t6001,TpdOrg,Name\t0"))),
                     nullptr);
    EXPECT_EQ(copy.TypeObject()->ValueIndex(), 7);
}

TEST_F(ReportLinesTest, ClassesAreRegisteredOnceWithTheirCaptionsAndRevisions)
{
    // Called twice on purpose; the count below must still be 1.
    RegisterReportClasses();
    RegisterReportClasses();
    const struct
    {
        TPDClass cls;
        const char *caption;
    } classes[] = {
        {&TpdReportInfo::staticMetaObject, "Настройка отчета."},
        {&TpdNsiInfo::staticMetaObject, "Настройка базоых справочников."},
        {&TpdReportInfoBase::staticMetaObject, "Параметры колонок."},
        {&TpdReportInfoLine::staticMetaObject, "Параметры отчета."},
        {&TpdReportInfoConst::staticMetaObject, "Параметры констант."},
        {&TpdReportColumn::staticMetaObject, "Настройка колонок"},
        {&TpdReportBand::staticMetaObject, "Группировки колонок"},
        {&TpdReportVColumn::staticMetaObject, "Настройка вертикальных колонок"},
    };
    int entries = 0;
    // Counts entries in the list itself, because a search by name would also succeed if the class
    // were registered twice.
    for (TPDClass c : PDClassList())
        entries += c == &TpdReportInfo::staticMetaObject ? 1 : 0;
    EXPECT_EQ(entries, 1);
    for (const auto &c : classes) {
        // The lookup goes by the C++ class name as text, so renaming a class changes the name it
        // is found under.
        EXPECT_EQ(FindPDClass(QString::fromLatin1(c.cls->className())), c.cls);
        EXPECT_EQ(PDClassCaption(QString::fromLatin1(c.cls->className())), QString::fromUtf8(c.caption));
    }
    EXPECT_EQ(TPDObject::GetRevision(&TpdReportInfoLine::staticMetaObject),
              QStringLiteral("$Revision:1.0$$Revision:1.0$$Revision:1.0$$Revision:1.0$"));
}
