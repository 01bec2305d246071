// The parts of the list form without its window: template matching, ".ini" limits, export
// names, ".grid" records and their round trip, settings folders and files, columns built from
// the column files, and the tree script, on a real Firebird database.
#include "forms_testing.h"

#include <forms/lists/grid_layout_file.h>
#include <forms/lists/list_search.h>
#include <forms/lists/list_settings.h>
#include <forms/base/localization_res.h>

#include <core/model/zelmar_bin.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/system/sys_common_rights.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>
#include <forms/grid/data_grid.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/tests/grid_test_support.h>
#include <forms/grid/vertical_grid.h>
#include <reports/form_pd_report_columns.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QStandardItemModel>
#include <QtEndian>

using zelmar::testing::FormsDbTest;
using zelmar::testing::failureText;

namespace {

// A table of value, template and the two switches; the stream text after the check tells which row
// failed.
TEST(MatchTemplateTest, TemplatesCaseAndLineEnds)
{
    // With templates on, % stands for any run of characters, even an empty one, and _ for exactly
    // one, and the template must cover the value: a_c fits abc but not abbc, and %_ needs at least
    // one character. With templates off the text is sought anywhere, so abc is found in xxabcxx.
    const struct
    {
        const char *value;
        const char *templ;
        // When this is false, letters beyond ASCII must be folded too: %ИНС% has to match Минск.
        bool caseSensitive;
        bool templates;
        // The rows with line ends are easy to break: %abc matches abc followed by \n or \r\n, but
        // the template abc without a wildcard does not match abc followed by \n.
        bool matches;
    } cases[] = {
        {"xabcabc", "%abc", true, true, true},
        {"abc", "%abc", true, true, true},
        {"abc", "a_c", true, true, true},
        {"abbc", "a_c", true, true, false},
        {"x", "%_", true, true, true},
        {"", "%_", true, true, false},
        {"xxabcxx", "abc", true, false, true},
        {"xxabcxx", "abc", true, true, false},
        {"abc\n", "%abc", true, true, true},
        {"abc\r\n", "%abc", true, true, true},
        {"abc\n", "abc", true, true, false},
        {"", "%", true, true, true},
        {"", "abc", false, false, false},
        {"xAbc", "ABC", false, false, true},
        {"xAbc", "ABC", true, false, false},
        {"Минск", "%ИНС%", false, true, true},
        {"a%c", "a%c", true, true, true},
        {"abcd", "a%c", true, true, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MatchTemplate(QString::fromUtf8(c.value), QString::fromUtf8(c.templ), c.caseSensitive, c.templates),
                  c.matches)
            << c.value << " / " << c.templ << " case " << c.caseSensitive << " templates " << c.templates;
}

TEST(ListIniTest, AccessLimitsAndFullCollapse)
{
    // An administrator passes both limits, even a list of users without his name. Anyone else is
    // stopped by IsAdmin=1 or by a list that lacks him. Section and key names are read without
    // regard to case, and FullCollapse takes 1 as well as true.
    const struct
    {
        const char *ini;
        const char *user;
        bool admin;
        // Empty when the call must not raise, which is what failureText returns in that case.
        const char *failure;
        bool collapse;
    } cases[] = {
        {"", "IVANOV", false, "", false},
        {"[Init]\nIsAdmin=1\n", "IVANOV", false, "Отчет доступен только администратору", false},
        {"[Init]\nIsAdmin=1\n", "ADMIN", true, "", false},
        {"[Init]\nIsAdmin=0\nAllowUsers=PETROV,SIDOROV\n", "IVANOV", false, "Отчет для пользователя IVANOV не доступен", false},
        {"[Init]\nAllowUsers=PETROV,IVANOV\n", "IVANOV", false, "", false},
        {"[Init]\nAllowUsers=PETROV\n", "ADMIN", true, "", false},
        {"[Grid]\r\nFullCollapse=1\r\n", "IVANOV", false, "", true},
        {"[grid]\nfullcollapse=true\n[Init]\nIsAdmin=0\n", "IVANOV", false, "", true},
    };
    for (const auto &c : cases) {
        // Keeps its false when the check raises, so refused rows expect no collapse.
        bool collapse = false;
        const QString failure = failureText([&] {
            collapse = CheckListIni(QString::fromUtf8(c.ini), QString::fromUtf8(c.user), c.admin);
        });
        EXPECT_EQ(failure, QString::fromUtf8(c.failure)) << c.ini;
        EXPECT_EQ(collapse, c.collapse) << c.ini;
    }
}

TEST(ListExportTest, FileNameByFilter)
{
    // The filter number counts from 1: xlsx, htm, txt, xml. Filters 1 and 4 replace another
    // extension, so x.xls becomes x.xlsx and x.dat becomes x.xml. Filter 2 keeps .htm and .HTML
    // but appends to anything else, so x.txt becomes x.txt.htm. The dot in the folder a.b must not
    // be taken for the start of an extension.
    const struct
    {
        const char *chosen;
        int filter;
        const char *written;
    } cases[] = {
        {"/tmp/x", 1, "/tmp/x.xlsx"},       {"/tmp/x.xls", 1, "/tmp/x.xlsx"},
        {"/tmp/a.b/x", 1, "/tmp/a.b/x.xlsx"}, {"/tmp/x.htm", 2, "/tmp/x.htm"},
        {"/tmp/x.HTML", 2, "/tmp/x.HTML"},  {"/tmp/x", 2, "/tmp/x.htm"},
        {"/tmp/x.txt", 2, "/tmp/x.txt.htm"}, {"/tmp/x", 3, "/tmp/x.txt"},
        {"/tmp/x.dat", 4, "/tmp/x.xml"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ListExportFileName(QString::fromUtf8(c.chosen), c.filter), QString::fromUtf8(c.written)) << c.chosen;
    EXPECT_TRUE(ListExportFilter().startsWith(QStringLiteral("Файл Microsoft Excel (*.xlsx)")));
}

// --- .grid records --------------------------------------------------------------------------

qint32 intAt(const QByteArray &b, int record, int offset)
{
    // Records lie one after another without separators, so offset 56 of record 1 is byte 344 + 56
    // = 400. Reading as little-endian gives the same number on every host.
    return qFromLittleEndian<qint32>(b.constData() + record * GridLayoutFile::RecordSize + offset);
}
int byteAt(const QByteArray &b, int record, int offset)
{
    // The cast keeps bytes above 127 positive; a plain char may be signed.
    return quint8(b.at(record * GridLayoutFile::RecordSize + offset));
}

TEST(GridLayoutFileTest, RecordsHoldTheirFieldsAtTheirOffsets)
{
    // The values are mostly different from each other and from zero, so that a field written at
    // the wrong offset shows up in the checks.
    GridLayout layout;
    layout.filterActive = true;
    layout.bandsShown = true;
    layout.groupPanelShown = true;
    layout.footerShown = true;
    GridLayoutColumn c;
    c.name = QStringLiteral("NAME");
    c.band = 1;
    c.position = 3;
    c.rowIndex = 0;
    c.sortState = 2;
    c.width = 123;
    c.footerKind = 1;
    c.hasFilter = true;
    c.filterText = QStringLiteral("Минск");
    layout.columns << c;
    GridLayoutColumn longName;
    // Longer than the 50 bytes the record has for a name, to show the cut.
    longName.name = QString(60, u'Ж');
    longName.visible = false;
    layout.columns << longName;
    layout.bands << GridLayoutBand{0, QStringLiteral("Город"), false, false};

    const QByteArray b = GridLayoutFile::toRecords(layout);
    // One header, two columns and one band make four records of 344 bytes, 1376 in all.
    ASSERT_EQ(b.size(), 4 * 344);
    // header
    EXPECT_EQ(byteAt(b, 0, 0), 1);
    EXPECT_EQ(byteAt(b, 0, 1), 1);
    // The number at offset 56 tells the kind of record: 0 for the header, 1 for a column, 2 for a
    // band.
    EXPECT_EQ(intAt(b, 0, 56), 0);
    EXPECT_EQ(byteAt(b, 0, 60), 1);
    EXPECT_EQ(byteAt(b, 0, 341), 1);
    EXPECT_EQ(intAt(b, 0, 72), -1); // every record starts cleared with group index -1
    // a column
    EXPECT_EQ(byteAt(b, 1, 2), 4);
    // The name is stored as a length byte at offset 2 with the text from offset 3. Fifty bytes of
    // text end just before offset 53, where the visible flag stands.
    EXPECT_EQ(b.mid(344 + 3, 4), QByteArray("NAME"));
    EXPECT_EQ(byteAt(b, 1, 53), 1);
    EXPECT_EQ(intAt(b, 1, 56), 1);
    EXPECT_EQ(intAt(b, 1, 64), 1);
    EXPECT_EQ(intAt(b, 1, 68), 3);
    EXPECT_EQ(intAt(b, 1, 72), -1);
    EXPECT_EQ(byteAt(b, 1, 80), 2);
    EXPECT_EQ(intAt(b, 1, 84), 123);
    EXPECT_EQ(byteAt(b, 1, 88), 1);
    EXPECT_EQ(byteAt(b, 1, 89), 1);
    // The filter text is laid out like the name: its length at offset 90, the letters from 91.
    EXPECT_EQ(byteAt(b, 1, 90), 5); // windows-1251: one byte a letter
    EXPECT_EQ(quint8(b.at(344 + 91)), 0xCC); // "М"
    // a long name is cut at 50
    EXPECT_EQ(byteAt(b, 2, 2), 50);
    EXPECT_EQ(byteAt(b, 2, 53), 0);
    // a band
    EXPECT_EQ(intAt(b, 3, 56), 2);
    EXPECT_EQ(byteAt(b, 3, 53), 0);

    GridLayout back;
    ASSERT_TRUE(GridLayoutFile::fromRecords(b, &back));
    // Comparing the whole column covers its fields at once, including those not checked byte by
    // byte above.
    EXPECT_EQ(back.columns.at(0), c);
    // A name over 50 letters does not survive the round trip: what comes back is the cut one.
    EXPECT_EQ(back.columns.at(1).name, QString(50, u'Ж'));
    EXPECT_EQ(back.bands.at(0).caption, QStringLiteral("Город"));
    EXPECT_TRUE(back.footerShown && back.groupPanelShown && back.bandsShown && back.filterActive);
    // 500 bytes are one record and 156 bytes of the next; data that ends inside a record is
    // refused.
    EXPECT_FALSE(GridLayoutFile::fromRecords(b.left(500), &back));
}

class GridFileTest : public ::testing::Test
{
protected:
    // The model gets no parent, so the fixture owns it and deletes it in TearDown. By then the
    // grids, which are locals of the test bodies, are gone.
    void SetUp() override
    {
        model = GridTest::makeModel(nullptr, {"ID", "NAME", "CITY", "SUMMA"},
                                    {{1, "Иванов", "Минск", 10.5}, {2, "Петров", "Брест", 20.0},
                                     {3, "Сидоров", "Минск", 5.0}});
    }
    void TearDown() override { delete model; }
    // The designed grid of the tests: two bands, four columns.
    void design(DataGrid &g)
    {
        // The order of adding gives the column numbers the tests use: 0 is ID, 1 NAME, 2 CITY and
        // 3 SUMMA. Bands are added first because the columns refer to them by number.
        g.setModel(model);
        g.addBand(QStringLiteral("Основное"));
        g.addBand(QStringLiteral("Суммы"));
        for (const char *f : {"ID", "NAME", "CITY"}) {
            GridColumn c;
            c.fieldName = QString::fromLatin1(f);
            c.caption = c.fieldName;
            c.band = 0;
            g.addColumn(c);
        }
        GridColumn s;
        s.fieldName = QStringLiteral("SUMMA");
        s.editor.kind = GridColumnKind::Number;
        s.band = 1;
        g.addColumn(s);
    }
    QStandardItemModel *model = nullptr;
    QTemporaryDir dir;
};

TEST_F(GridFileTest, SaveThenLoadRoundTripsFlagsAndColumnsByFieldName)
{
    DataGrid a;
    design(a);
    // Changes each kind of setting the file holds at least once, so that a property lost in saving
    // or loading makes one of the comparisons below fail.
    a.setBandsVisible(true);
    a.setGroupPanelVisible(true);
    a.setFooterVisible(true);
    a.setColumnWidth(1, 140);
    a.setColumnBand(2, 1);
    a.moveColumn(3, 0);
    a.groupBy(2, 0);
    a.sortBy(1, Qt::DescendingOrder);
    a.setFooterSummary(3, GridSummaryKind::Sum);
    a.setColumnFilter(1, QStringLiteral("Иванов"));
    a.setColumnVisible(0, false);
    a.setBandVisible(1, false);
    const QString file = dir.filePath(QStringLiteral("Лист 1.grid"));
    ASSERT_TRUE(GridLayoutFile::save(&a, file));
    const QByteArray bytes = [&] { QFile f(file); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    // The header, four columns and two bands: 7 * 344 = 2408 bytes.
    ASSERT_EQ(bytes.size(), (1 + 4 + 2) * 344);
    EXPECT_EQ(intAt(bytes, 1, 56), 1);
    // The header is record 0, so column 1 is record 2, and its width of 140 stands there at offset
    // 84.
    EXPECT_EQ(intAt(bytes, 2, 84), 140);

    DataGrid b;
    // The second grid needs the same columns beforehand, because loading sets up existing columns
    // and adds none.
    design(b);
    ASSERT_TRUE(GridLayoutFile::load(&b, file));
    const GridLayout want = a.saveLayout();
    const GridLayout got = b.saveLayout();
    EXPECT_EQ(got.bandsShown, true);
    EXPECT_EQ(got.groupPanelShown, true);
    EXPECT_EQ(got.footerShown, true);
    EXPECT_EQ(got.bands.at(1).visible, false);
    // Compared column by column and field by field, with the column number in the trace, so a
    // failure names the property that was lost.
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(got.columns.at(c).visible, want.columns.at(c).visible);
        EXPECT_EQ(got.columns.at(c).band, want.columns.at(c).band);
        EXPECT_EQ(got.columns.at(c).position, want.columns.at(c).position);
        EXPECT_EQ(got.columns.at(c).groupIndex, want.columns.at(c).groupIndex);
        EXPECT_EQ(got.columns.at(c).sortState, want.columns.at(c).sortState);
        EXPECT_EQ(got.columns.at(c).width, want.columns.at(c).width);
        EXPECT_EQ(got.columns.at(c).footerKind, want.columns.at(c).footerKind);
        EXPECT_EQ(got.columns.at(c).filterText, want.columns.at(c).filterText);
    }
    EXPECT_EQ(b.groupColumns(), QList<int>{2});
    // The stored filter Иванов lets one of the three rows through.
    EXPECT_EQ(b.proxy()->positionCount(), 1); // the filter holds
}

TEST_F(GridFileTest, RecordsWithoutAMatchAreSkipped)
{
    GridLayout stored;
    GridLayoutColumn gone;
    // A field the grid does not have, as when a layout outlives a column. It must neither stop the
    // loading nor add a column.
    gone.name = QStringLiteral("NO_SUCH_FIELD");
    gone.width = 300;
    GridLayoutColumn name;
    name.name = QStringLiteral("name"); // matched without regard to case
    name.width = 77;
    name.position = 1;
    stored.columns << gone << name;
    const QString file = dir.filePath(QStringLiteral("x.grid"));
    {
        // The block closes the file, so the records are on disk before the grid loads them.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GridLayoutFile::toRecords(stored));
    }
    DataGrid g;
    design(g);
    ASSERT_TRUE(GridLayoutFile::load(&g, file));
    EXPECT_EQ(g.columnWidth(1), 77);
    // Still the designed four: the unknown record added nothing, and the columns without a record
    // were not removed.
    EXPECT_EQ(g.columnCount(), 4);
    // A missing file is reported by false, not by an exception.
    EXPECT_FALSE(GridLayoutFile::load(&g, dir.filePath(QStringLiteral("missing.grid"))));
}

// --- settings on the database ---------------------------------------------------------------

QString columnLine(int id, const QString &name, const QString &field, int width, const QString &band, int group,
                   int num, int type = 0, int onlyAdmin = 0, const QString &sumColumn = QString(),
                   const QString &sumFormat = QString(), int sumGroup = 0, int hide = 0)
{
    // A line has 22 fields separated by tabs and read by position, so an empty value still needs
    // its place. columnLine(1, "Код", "ID", 40, "Документ", 0, 1) begins with 1, Код, ID, 40,
    // Документ, 0, 1.
    return QStringList{QString::number(id), name, field, QString::number(width), band, QString::number(group),
                       QString::number(num), QString::number(type), QString::number(onlyAdmin), QStringLiteral("0"),
                       sumColumn, sumFormat, QString::number(sumGroup), QString::number(hide), QStringLiteral("0"),
                       QStringLiteral("2"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QString(),
                       QStringLiteral("0"), QStringLiteral("0")}
        .join(u'\t');
}

class ListSettingsTest : public FormsDbTest
{
protected:
    void SetUp() override
    {
        // The base comes first: it makes env, which supplies the reports folder below.
        FormsDbTest::SetUp();
        // The bundle mode is a setting of the whole program, and FoldersOnDiskAndInTheBundle
        // leaves it on, so each test starts by turning it off.
        SetBundleMode(false);
        folder = env->reportsFolder() + QStringLiteral("/FormSettings/TFormTestList");
        QDir().mkpath(folder);
    }
    void put(const QString &name, const QString &text)
    {
        // Opening for writing empties an existing file, so a second put under the same name
        // replaces the text. The file is closed on return, before the settings read it.
        QFile f(folder + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // The columns of the tests: two bands, an administrator's column, sums and a hidden band.
    void putColumns()
    {
        // CITY has a sum column and a sum group, which makes it the grouping column. SUMMA has the
        // sum group without a sum column, which gives a footer sum, and Group 1, which adds a
        // group sum. NAME is for administrators. The types 1 and 3 become currency and check
        // columns.
        put(QStringLiteral("TFormTestList.column"),
            QStringList{columnLine(1, "Код", "ID", 40, "Документ", 0, 1),
                        columnLine(2, "Город", "CITY", 0, "Документ", 0, 2, 0, 0, "SUMMA", ",0.00", 1),
                        columnLine(3, "Сумма", "SUMMA", 90, "Деньги", 1, 3, 1, 0, "", ",0.######", 1),
                        columnLine(4, "Секрет", "NAME", 0, "Деньги", 0, 4, 0, 1),
                        columnLine(5, "Служебное", "FLAG", 0, "Служебное", 0, 5, 3)}
                .join(QStringLiteral("\r\n")));
        // Each line holds a number, a caption and a hidden flag. The numbers do not order the
        // bands of the grid: Деньги comes before Служебное there, as in the column file.
        put(QStringLiteral("TFormTestList.band"), QStringLiteral("1\tСлужебное\t1\r\n2\tДеньги\t0\r\n"));
    }
    QString folder;
};

TEST_F(ListSettingsTest, FoldersOnDiskAndInTheBundle)
{
    TListSettings s(QStringLiteral("TFormTestList"), QString(), nullptr, env->session());
    EXPECT_EQ(s.GetSettingsFolder(), folder);
    EXPECT_EQ(s.SettingsBase(), folder + QStringLiteral("/TFormTestList"));
    EXPECT_EQ(s.KindSuffix(), QStringLiteral("ib"));
    put(QStringLiteral("0.sql"), QStringLiteral("Result = 'select 1';"));
    // The plain script serves while there is no other. Once 0.sqlib exists, with the suffix of
    // this database kind, it wins, and the same settings object finds it because the file is
    // looked up on each call.
    EXPECT_EQ(s.ListSqlFile(0), folder + QStringLiteral("/0.sql"));
    put(QStringLiteral("0.sqlib"), QStringLiteral("Result = 'select 2';"));
    EXPECT_EQ(s.ListSqlFile(0), folder + QStringLiteral("/0.sqlib"));
    // A number without a script gives an empty name and no error.
    EXPECT_EQ(s.ListSqlFile(1), QString());

    const QString layout = s.GetUserLayoutFolder();
    EXPECT_EQ(layout, env->formFolder() + QStringLiteral("/Form/ADMIN/TFormTestList"));
    // Asking for the layout folder also creates it, with the user's name as one of its levels.
    EXPECT_TRUE(QDir(layout).exists());
    EXPECT_EQ(s.GetUserLayoutFile(QStringLiteral("Лист 1")), layout + QStringLiteral("/Лист 1.grid"));

    SetBundleMode(true);
    ZelmarBin().Put(QStringLiteral("FormSettings\\TFormTestList\\TFormTestList.column1049"),
                    columnLine(1, "Из пакета", "ID", 0, "", 0, 1));
    // In bundle mode the folder is a key with backslashes and not a path on disk. No column file
    // was written to disk in this test, so the caption below can come only from the bundle.
    TListSettings bundled(QStringLiteral("TFormTestList"), QString(), nullptr, env->session());
    EXPECT_EQ(bundled.GetSettingsFolder(), QStringLiteral("FormSettings\\TFormTestList"));
    ASSERT_TRUE(bundled.GetColumnSettings());
    EXPECT_EQ(bundled.GetColumnSettings()->Item(0)->Name(), QStringLiteral("Из пакета"));
}

TEST_F(ListSettingsTest, LayoutFolderFailures)
{
    TListSettings s(QStringLiteral("TFormTestList"), QString(), nullptr, env->session());
    // FormFolder() returns a reference to a value shared by the program, so the test can redirect
    // it and has to put it back. The checks in between are EXPECTs, which do not leave the test,
    // so the restoring line is reached.
    const QString kept = FormFolder();
    FormFolder() = env->formFolder() + QStringLiteral("/missing");
    env->clearMessages();
    const QString failure = failureText([&] { s.GetUserLayoutFolder(); });
    // Two things are expected of one call: a message naming the missing root folder, and then an
    // error naming the subfolder that could not be made in it.
    EXPECT_EQ(env->messages(), QStringList{QStringLiteral("Не задана директория ") + FormFolder()});
    EXPECT_EQ(failure, QStringLiteral("Невозможно создать директорию ") + FormFolder() + QStringLiteral("\\Form"));
    FormFolder() = kept;
}

TEST_F(ListSettingsTest, ColumnLookupPrefersTheNodeAndTheLocale)
{
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Узел"), 1002, QStringLiteral("TFormTestList"));
    // Set on the object in memory and not saved; the settings below get this same node.
    node->SetFilterName(QStringLiteral("Особый"));
    // The node's filter name outranks the form's name, even when only the form's file carries the
    // locale number. Under the same name, the file with 1049 outranks the plain one.
    const struct
    {
        QStringList files;
        QString read;
    } cases[] = {
        {{"TFormTestList.column"}, "TFormTestList.column"},
        {{"TFormTestList.column", "TFormTestList.column1049"}, "TFormTestList.column1049"},
        {{"TFormTestList.column1049", "Особый.column"}, "Особый.column"},
        {{"Особый.column", "Особый.column1049"}, "Особый.column1049"},
    };
    for (const auto &c : cases) {
        // Files of the previous case would otherwise take part in the choice.
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        // The caption of the column is the file's own name, so the first item tells which file was
        // read.
        for (const QString &f : c.files)
            put(f, columnLine(1, f, "ID", 0, "", 0, 1));
        TListSettings s(QStringLiteral("TFormTestList"), QString(), node, env->session());
        ASSERT_TRUE(s.GetColumnSettings());
        EXPECT_EQ(s.GetColumnSettings()->Item(0)->Name(), c.read);
        EXPECT_EQ(s.ColumnSettingsFile(), folder + u'/' + c.read);
    }
}

TEST_F(ListSettingsTest, SheetLayoutsAndTabCaptions)
{
    TListSettings s(QStringLiteral("TFormTestList"), QString(), nullptr, env->session());
    auto *model = GridTest::makeModel(nullptr, {"ID", "NAME"}, {{1, "Очень длинное имя клиента"}});
    DataGrid grid;
    grid.setModel(model);
    // The two widths are wrong on purpose: 300 is too wide for a short number and 20 too narrow
    // for the long name. A best fit must therefore shrink the first column and widen the second.
    grid.addColumn(QStringLiteral("ID"), QStringLiteral("Код"), GridColumnKind::Number, 300);
    grid.addColumn(QStringLiteral("NAME"), QStringLiteral("Имя"), GridColumnKind::Text, 20);
    // Taken before the width is changed, so the design still holds 300 and differs from the stored
    // 111.
    const GridLayout design = grid.saveLayout();
    grid.setColumnWidth(0, 111);
    s.SaveGridLayout(&grid, QStringLiteral("Лист 1"));
    EXPECT_TRUE(QFile::exists(s.GetUserLayoutFile(QStringLiteral("Лист 1"))));

    DataGrid again;
    again.setModel(model);
    again.addColumn(QStringLiteral("ID"), QStringLiteral("Код"), GridColumnKind::Number, 300);
    again.addColumn(QStringLiteral("NAME"), QStringLiteral("Имя"), GridColumnKind::Text, 20);
    s.LoadGridLayout(&again, QStringLiteral("Лист 1"), &design);
    // The stored layout wins over the design that is passed along with it.
    EXPECT_EQ(again.columnWidth(0), 111);
    // a renamed sheet starts from the design, best-fitted
    s.LoadGridLayout(&again, QStringLiteral("Итоги"), &design);
    EXPECT_LT(again.columnWidth(0), 300);
    EXPECT_GT(again.columnWidth(1), 20);

    QStringList captions;
    int current = -1;
    // Without a file of captions the answer is false, and the caller has to name the sheets
    // itself.
    EXPECT_FALSE(s.ReadTabCaptions(&captions, &current));
    {
        QFile f(s.GetUserLayoutFile(QStringLiteral("tab_captions")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One sheet to a line, a caption and a flag; the flag 1 marks the current sheet, so the
        // second line gives the index 1.
        f.write(QStringLiteral("Лист 1\t0\r\nИтоги\t1\r\n").toUtf8());
    }
    ASSERT_TRUE(s.ReadTabCaptions(&captions, &current));
    EXPECT_EQ(captions, (QStringList{"Лист 1", "Итоги"}));
    EXPECT_EQ(current, 1);
    // Writing replaces the earlier list: three captions come back, not five.
    s.WriteTabCaptions({"А", "Б", "В"}, 2);
    ASSERT_TRUE(s.ReadTabCaptions(&captions, &current));
    EXPECT_EQ(captions, (QStringList{"А", "Б", "В"}));
    EXPECT_EQ(current, 2);
    delete model;
}

TEST_F(ListSettingsTest, PropertyStoreAndGridViews)
{
    TListSettings s(QStringLiteral("TFormTestList"), QString(), nullptr, env->session());
    QObject holder;
    holder.setObjectName(QStringLiteral("pmMainMenu"));
    holder.setProperty("MultiSelect", true);
    TListPropStore store;
    store.Add(&holder, {QStringLiteral("MultiSelect")});
    store.Save(s.PropStoreFile());
    EXPECT_TRUE(s.PropStoreFile().endsWith(QStringLiteral("/cxPropStore.grid")));
    // Changed after saving, so the true found below must come from the file.
    holder.setProperty("MultiSelect", false);
    store.Restore(s.PropStoreFile());
    EXPECT_TRUE(holder.property("MultiSelect").toBool());

    auto *model = GridTest::makeModel(nullptr, {"ID", "NAME"}, {{1, "a"}});
    DataGrid grid;
    grid.setObjectName(QStringLiteral("cxGrid1"));
    grid.setModel(model);
    grid.addColumn(QStringLiteral("ID"), QStringLiteral("Код"), GridColumnKind::Number, 300);
    // The detail level is a grid with columns and widths of its own, which must be stored and
    // restored together with the main one.
    DataGrid *detail = grid.addDetailLevel(QStringLiteral("Level2"), model, QStringLiteral("ID"));
    detail->addColumn(QStringLiteral("NAME"), QStringLiteral("Имя"), GridColumnKind::Text, 250);
    grid.setColumnWidth(0, 123);
    detail->setColumnWidth(0, 66);
    const QString file = s.GetUserLayoutFile(QStringLiteral("Views"));
    SaveCxGridViews(file, &grid);
    // Both widths are moved away from the saved 123 and 66, so that loading has something to bring
    // back.
    grid.setColumnWidth(0, 300);
    detail->setColumnWidth(0, 250);
    LoadCxGridViews(file, &grid);
    EXPECT_EQ(grid.columnWidth(0), 123);
    EXPECT_EQ(detail->columnWidth(0), 66);
    LoadCxGridViews(file, &grid, true); // no stored layout: best fit
    // The file still holds 123 for this column, so a smaller width shows that it was not applied.
    EXPECT_LT(grid.columnWidth(0), 123);
    delete model;
}

TEST_F(ListSettingsTest, BuildColumnsBandsSumsAndAdministratorColumns)
{
    putColumns();
    auto *model = GridTest::makeModel(nullptr, {"ID", "CITY", "SUMMA", "NAME", "FLAG"},
                                      {{1, "Минск", 10.5, "a", 1}, {2, "Минск", 2.25, "b", 0}, {3, "Брест", 7.0, "c", 1}});
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Узел"), 1003, QStringLiteral("TFormTestList"));
    // Pass 0 runs as the administrator, pass 1 as an ordinary user, and pass 2 as the same user
    // with the administrator's right on this node. The column for administrators must appear in
    // passes 0 and 2, and the rest must be the same in all three.
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        if (pass == 1)
            env->loginAs(env->user());
        if (pass == 2) {
            auto *r = new TpdTreeRights(env->session());
            r->SetTreeId(node->GetID());
            // The right is given to the user directly: the group field takes the user's own id.
            r->SetGroupId(env->user()->GetID());
            r->SetEnabled(QStringLiteral("1"));
            r->SetTreeAdmin(QStringLiteral("1"));
            r->SetOnlyOwn(QStringLiteral("0"));
            r->Save();
            env->session()->Commit();
            // Logging in again is what loads the right just committed; without it the pass would
            // run with the rights of pass 1.
            env->loginAs(env->user());
        }
        TListSettings s(QStringLiteral("TFormTestList"), QString(), node, env->session());
        DataGrid grid;
        grid.setModel(model);
        BuildColumns(&grid, s.GetColumnSettings(), node, {}, s.GetBands());
        // Three bands come from the five columns, numbered in the order in which the column file
        // first names them.
        ASSERT_EQ(grid.bandCount(), 3);
        EXPECT_EQ(grid.band(0).caption, QStringLiteral("Документ"));
        EXPECT_EQ(grid.band(1).caption, QStringLiteral("Деньги"));
        EXPECT_FALSE(grid.band(2).visible);
        EXPECT_TRUE(grid.band(1).visible);
        EXPECT_TRUE(grid.bandsVisible());
        const bool adminColumn = pass != 1;
        EXPECT_EQ(grid.columnByField(QStringLiteral("NAME")) >= 0, adminColumn);
        EXPECT_EQ(grid.columnCount(), adminColumn ? 5 : 4);
        const int id = grid.columnByField(QStringLiteral("ID"));
        const int city = grid.columnByField(QStringLiteral("CITY"));
        const int sum = grid.columnByField(QStringLiteral("SUMMA"));
        EXPECT_EQ(grid.column(id).band, 0);
        EXPECT_EQ(grid.column(city).band, 0);
        EXPECT_EQ(grid.column(sum).band, 1);
        EXPECT_EQ(grid.column(id).width, 40);
        // A width given in the file is also the least width of the column.
        EXPECT_EQ(grid.column(id).minWidth, 40);
        EXPECT_EQ(grid.column(sum).kind(), GridColumnKind::Currency);
        EXPECT_EQ(grid.column(sum).displayFormat, QStringLiteral(",0.######"));
        EXPECT_EQ(grid.column(grid.columnByField(QStringLiteral("FLAG"))).kind(), GridColumnKind::Check);
        EXPECT_EQ(grid.column(sum).caption, QStringLiteral("Сумма"));
        // SumGroup with a SumColumn groups by the column; Group 1 adds a group sum
        EXPECT_EQ(grid.groupColumns(), QList<int>{city});
        const QList<GridSummaryItem> groups = grid.groupSummaries();
        // The first sum comes from the CITY line, which names SUMMA as its sum column, and the
        // second from Group 1 of the SUMMA line. Each keeps the format of its own line.
        ASSERT_EQ(groups.size(), 2);
        EXPECT_EQ(groups.at(0).fieldName, QStringLiteral("SUMMA"));
        EXPECT_EQ(groups.at(0).format, QStringLiteral(",0.00"));
        EXPECT_EQ(groups.at(1).column, sum);
        EXPECT_EQ(groups.at(1).format, QStringLiteral(",0.######"));
        // SumGroup without a SumColumn: the footer sum over the column itself
        EXPECT_TRUE(grid.isFooterVisible());
        // 10.5 + 2.25 + 7.0 = 19.75, the sum over the three rows.
        EXPECT_EQ(grid.footerValue(sum).toDouble(), 19.75);
        EXPECT_EQ(grid.footerText(sum), QLocale().toString(19.75));
        // One picture is enough, and pass 0 shows all five columns. The events are processed first
        // so that the grid is laid out and painted.
        if (pass == 0) {
            grid.resize(700, 300);
            grid.expandAll();
            grid.show();
            QCoreApplication::processEvents();
            EXPECT_FALSE(zelmar::testing::saveScreenshot(&grid, QStringLiteral("list_columns_bands_groups_footer")).isEmpty());
        }
    }
    delete model;
}

TEST_F(ListSettingsTest, RenameColumnsAndVerticalGrid)
{
    putColumns();
    TListSettings s(QStringLiteral("TFormTestList"), QString(), nullptr, env->session());
    auto *model = GridTest::makeModel(nullptr, {"ID", "NAME"}, {{1, "a"}});
    DataGrid grid;
    grid.setModel(model);
    // Written in lower case to show that fields are matched without regard to case. OTHER has no
    // line in the file and must keep its caption.
    grid.addColumn(QStringLiteral("id"), QStringLiteral("x"));
    grid.addColumn(QStringLiteral("OTHER"), QStringLiteral("Другое"));
    RenameColumns(&grid, s.GetColumnSettings());
    EXPECT_EQ(grid.column(0).caption, QStringLiteral("Код"));
    EXPECT_EQ(grid.column(1).caption, QStringLiteral("Другое"));

    // The first line has no field, which makes it a category; the two lines after it become rows
    // under it.
    put(QStringLiteral("TFormTestList.vcolumn"),
        QStringLiteral("1\tРеквизиты\t\t1\t1\t0\t0\t0\r\n2\tКод\tID\t0\t2\t0\t0\t0\r\n3\tИмя\tNAME\t0\t3\t0\t0\t0\r\n"));
    VerticalGrid v;
    BuildVerticalGrid(&v, s.GetVColumnSettings());
    // Three lines give four rows, because the builder puts a collapsed row Описание in front. The
    // rows from the file therefore start at 1.
    ASSERT_EQ(v.rowCount(), 4);
    EXPECT_EQ(v.rowCaption(0), QStringLiteral("Описание"));
    EXPECT_FALSE(v.isRowExpanded(0));
    EXPECT_TRUE(v.isCategory(1));
    EXPECT_TRUE(v.isRowExpanded(1));
    EXPECT_EQ(v.parentCategory(2), 1);
    EXPECT_EQ(v.rowName(3), QStringLiteral("NAME"));
    delete model;
}

TEST_F(ListSettingsTest, TreeScriptGivesTheConditionOrItsCompileError)
{
    TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Узел"), 1004, QStringLiteral("TFormTestList"));
    TListSettings none(QStringLiteral("TFormTestList"), QString(), node, env->session());
    EXPECT_EQ(none.GetTreeSQL(), QString()); // no FilterName
    // The node is set after the settings object was made, and the next call must work with the new
    // name; the result is still empty because no script exists yet.
    node->SetFilterName(QStringLiteral("KASSA"));
    EXPECT_EQ(none.GetTreeSQL(), QString()); // no script
    // Both scripts are present, so an answer other than plain shows that the one with the suffix
    // of the database kind is preferred.
    put(QStringLiteral("TFormTestList.tree_sql"), QStringLiteral("Result = 'plain';"));
    put(QStringLiteral("TFormTestList.tree_sqlib"),
        QStringLiteral("Result = ' kind = ' + SQLQuote(FilterName) + ' and dat < ' + DateWorkTomorrow;"));
    TListSettings s(QStringLiteral("TFormTestList"), QString(), node, env->session());
    const QString sql = s.GetTreeSQL();
    // The text after the sign is a date that changes with the day, so the test fixes the beginning
    // and below asks just that something follows it.
    EXPECT_TRUE(sql.startsWith(QStringLiteral(" kind = 'KASSA' and dat < "))) << sql.toStdString();
    EXPECT_GT(sql.size(), QStringLiteral(" kind = 'KASSA' and dat < ").size());

    // Not a complete expression, so it cannot compile. The test asks for an error but does not fix
    // its text.
    put(QStringLiteral("TFormTestList.tree_sqlib"), QStringLiteral("Result = 'x' +;"));
    TListSettings broken(QStringLiteral("TFormTestList"), QString(), node, env->session());
    const QString failure = failureText([&] { broken.GetTreeSQL(); });
    EXPECT_FALSE(failure.isEmpty());
}

TEST_F(ListSettingsTest, ColumnFileRowsInTheGridAndTheSearchOverThem)
{
    put(QStringLiteral("TFormTestList.column"),
        QStringList{columnLine(1, "Код", "ID", 60, "", 0, 1), columnLine(2, "Имя", "NAME", 120, "", 0, 2)}
            .join(QStringLiteral("\r\n")));
    TListSettings s(QStringLiteral("TFormTestList"), QString(), nullptr, env->session());
    TSDQuery query(env->session()->MainConnectionName());
    // The aliases give the fields the names used in the column file, and the sorting puts IVANOV
    // before PETROV, which the search below relies on.
    query.SetSQL(QStringLiteral("select GROUP_ID as ID, NAME from USER_GROUPS order by NAME"));
    TSDQueryModel rows;
    rows.Open(&query);
    // The fixture's three users and two groups are the least that must be there.
    ASSERT_GE(rows.RecordCount(), 5);
    DataGrid grid;
    grid.setModel(&rows);
    BuildColumns(&grid, s.GetColumnSettings(), nullptr);
    ASSERT_EQ(grid.columnCount(), 2);
    EXPECT_EQ(grid.proxy()->positionCount(), rows.RecordCount());
    EXPECT_EQ(grid.column(1).caption, QStringLiteral("Имя"));

    grid.setCurrentSourceRow(0);
    TFormBaseListSearch search;
    search.SetGrid(&grid);
    // Index 1 is the NAME column, the second line of the column file.
    search.cbColumns()->setCurrentIndex(1);
    // Ends with OV: this fits IVANOV and PETROV, so there is one match to find and one to continue
    // to.
    search.Edit()->setText(QStringLiteral("%OV"));
    ASSERT_TRUE(search.Find(true));
    EXPECT_EQ(rows.Value(grid.currentSourceRow(), QStringLiteral("NAME")).toString(), QStringLiteral("IVANOV"));
    ASSERT_TRUE(search.ContinueFind(true));
    EXPECT_EQ(rows.Value(grid.currentSourceRow(), QStringLiteral("NAME")).toString(), QStringLiteral("PETROV"));
    EXPECT_FALSE(search.ContinueFind(true));
    // A search without a result must leave the current row where it was.
    EXPECT_EQ(rows.Value(grid.currentSourceRow(), QStringLiteral("NAME")).toString(), QStringLiteral("PETROV"));
    // the button goes off only when the search steps past the last row
    grid.setCurrentSourceRow(grid.proxy()->sourceRowAt(grid.proxy()->positionCount() - 1));
    EXPECT_FALSE(search.ContinueFind(true));
    EXPECT_FALSE(search.btnFindNext()->isEnabled());
}

TEST_F(ListSettingsTest, IniOfTheListForTheCurrentUser)
{
    TListSettings s(QStringLiteral("TFormTestList"), QString(), nullptr, env->session());
    // Without a file there is no limit and nothing to collapse.
    EXPECT_FALSE(s.CheckIni());
    put(QStringLiteral("TFormTestList.ini"), QStringLiteral("[Init]\r\nIsAdmin=1\r\n[Grid]\r\nFullCollapse=1\r\n"));
    // The administrator passes IsAdmin=1, so the true here is the FullCollapse of the grid
    // section.
    EXPECT_TRUE(s.CheckIni());
    env->loginAs(env->user());
    // The same settings object now refuses, so the user is taken at the time of the call and not
    // when the object is made.
    EXPECT_EQ(failureText([&] { s.CheckIni(); }), QStringLiteral("Отчет доступен только администратору"));
    // Replaces the file under the same object; the different message below shows that the file is
    // read again on each check.
    put(QStringLiteral("TFormTestList.ini"), QStringLiteral("[Init]\r\nAllowUsers=PETROV\r\n"));
    EXPECT_EQ(failureText([&] { s.CheckIni(); }), QStringLiteral("Отчет для пользователя IVANOV не доступен"));
}

} // namespace
