// The DBF export on a real database: the period check, the table names, the scripts' rows read
// back through shapelib, a missing script, a script that does not compile, and a template table.
#include "forms_testing.h"

#include <forms/exports/dbf_table.h>
#include <forms/exports/form_base_exp_dbf.h>
#include <forms/base/form_base_mdi.h>

#include <core/base/fw_types.h>
#include <core/system/sys_common.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringDecoder>
#include <QMainWindow>
#include <QTest>

#include <shapefil.h>

#include <csignal>

#include <sys/resource.h>

using namespace zelmar::testing;

namespace {

// A table read back: field names, then one line per row of its values joined by "|".
QStringList readDbf(const QString &path)
{
    // A table that cannot be opened gives the single line "<no table>", so a caller that compares
    // the number of lines sees a mismatch and no null handle reaches the DBF calls.
    DBFHandle dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
    if (!dbf)
        return {QStringLiteral("<no table>")};
    QStringList lines;
    QStringList names;
    for (int i = 0; i < DBFGetFieldCount(dbf); ++i) {
        // One byte more than the library's longest field name, for the closing zero.
        char name[XBASE_FLDNAME_LEN_READ + 1] = {};
        int width = 0;
        int decimals = 0;
        DBFGetFieldInfo(dbf, i, name, &width, &decimals);
        // The heading joins name and type letter: a numeric NUM becomes "NUM:N", a text NAME
        // becomes "NAME:C".
        names << QString::fromLatin1(name) + u':' + QChar::fromLatin1(DBFGetNativeFieldType(dbf, i));
    }
    lines << names.join(u'|');
    for (int row = 0; row < DBFGetRecordCount(dbf); ++row) {
        QStringList values;
        // NULL is asked for before the text is read, so that an empty field and a NULL field stay
        // distinguishable. The bytes are decoded in the locale's encoding, which is why Cyrillic
        // values are compared through cp1251Text() instead.
        for (int i = 0; i < DBFGetFieldCount(dbf); ++i)
            values << (DBFIsAttributeNULL(dbf, row, i)
                           ? QStringLiteral("<null>")
                           : QString::fromLocal8Bit(DBFReadStringAttribute(dbf, row, i)).trimmed());
        lines << values.join(u'|');
    }
    // The code page is copied while the handle is open, because the string belongs to it. A table
    // without one gives an empty text, and the line is appended all the same, so the result has
    // two lines more than the table has rows.
    const QString codePage = QString::fromLatin1(DBFGetCodePage(dbf) ? DBFGetCodePage(dbf) : "");
    DBFClose(dbf);
    lines << codePage;
    return lines;
}

// The script of the tests: the nodes of the test folder with a date-time, a date and the
// period's begin as a day number (so the script's variable is seen to arrive).
const QByteArray NodesScript =
    "Result = \"select num, name, cast('2024-01-31 10:20:30' as timestamp) as dt, \" +\n"
    "  \"cast('2024-02-01' as date) as d, \" + SQLNumber(BegDat) + \" as begdays, \" +\n"
    "  SQLNumber(EndDat) + \" as enddays from tree where num in (1000, 1001) order by num\";\n";

} // namespace

// Runs the export form against a script folder made anew for each test. The tests set a period,
// select scripts in the form's list, press the export button, and then judge the run by the
// messages collected in env and by the tables found in the folder.
class TestFormBaseExpDbf : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each test function and each data row, so the tables of one
        // case cannot satisfy the file-list checks of the next.
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        // the mapper of the form's domain class
        RegisterCommonClasses();
        folder = QDir(env->programFolder()).filePath(QStringLiteral("dbf"));
        QDir().mkpath(folder);
        // The script has to be on disk before makeForm() hands the folder to the form, since the
        // tests take item(0) of the list right after that.
        writeFile(folder + QStringLiteral("/sales.sql"), NodesScript);
    }
    void cleanup()
    {
        // Released here because the assignment in init() would build the new environment before
        // destroying the old one.
        env.reset();
    }

    void fileSuffix_data()
    {
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<bool>("addPeriod");
        QTest::addColumn<QString>("table");
        // A period of one day puts a single date into the name; two different dates put both,
        // joined by an underscore.
        QTest::newRow("one day") << QDate(2024, 1, 1) << QDate(2024, 1, 1) << true << "sales_2024.01.01.dbf";
        QTest::newRow("a month") << QDate(2024, 1, 1) << QDate(2024, 1, 31) << true
                                 << "sales_2024.01.01_2024.01.31.dbf";
        QTest::newRow("box not ticked") << QDate(2024, 1, 1) << QDate(2024, 1, 31) << false << "sales.dbf";
    }
    void fileSuffix()
    {
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QFETCH(bool, addPeriod);
        QFETCH(QString, table);
        // The main window is the form's parent, yet the pointer owns the form: it is destroyed at
        // the end of the test, before cleanup() takes the environment away.
        std::unique_ptr<TFormBaseExpDbf> form(makeForm());
        // The dates go in as keystrokes, digits alone: 31 January 2024 is typed as 31012024. The
        // compare of BeginDate() below shows that the typed text became a date.
        typeDate(form->edpDatBegin(), begin.toString(QStringLiteral("ddMMyyyy")));
        typeDate(form->edpDatEnd(), end.toString(QStringLiteral("ddMMyyyy")));
        QCOMPARE(form->BeginDate(), begin);
        form->cbAddDatToName()->setChecked(addPeriod);
        form->fileExp()->item(0)->setSelected(true);
        QTest::mouseClick(form->btnExport(), Qt::LeftButton);
        // The whole list is compared, so a further message beside the closing one fails the test
        // as well.
        QCOMPARE(env->messages(), QStringList{QStringLiteral("Экспорт закончен")});
        // Comparing the complete list of tables also catches a second table written under another
        // name.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.dbf")}, QDir::Files), QStringList{table});
    }

    void rowsReadBackThroughShapelib()
    {
        std::unique_ptr<TFormBaseExpDbf> form(makeForm());
        // The period is set directly here, and the box that adds dates to the name is left as the
        // form created it; the table is then expected as plain sales.dbf.
        form->SetPeriod(QDate(2024, 1, 1), QDate(2024, 1, 31));
        form->fileExp()->item(0)->setSelected(true);
        form->show();
        saveScreenshot(form.get(), QStringLiteral("form_base_exp_dbf"));
        QTest::mouseClick(form->btnExport(), Qt::LeftButton);
        QCOMPARE(env->messages(), QStringList{QStringLiteral("Экспорт закончен")});
        // The expected day numbers are calculated with fwDateToDays() and compared with what the
        // script wrote through SQLNumber(BegDat) and SQLNumber(EndDat).
        const QString begin = QString::number(fwDateToDays(QDate(2024, 1, 1)));
        const QString end = QString::number(fwDateToDays(QDate(2024, 1, 31)));
        const QStringList table = readDbf(folder + QStringLiteral("/sales.dbf"));
        // Four lines: the heading, the two nodes 1000 and 1001, and the code page.
        QCOMPARE(table.size(), 4);
        QCOMPARE(table.at(0).section(u'|', 0, 0), QStringLiteral("NUM:N"));
        QCOMPARE(table.at(0).section(u'|', 1, 1), QStringLiteral("NAME:C"));
        // The timestamp and the date arrive as character fields, with the values written day
        // first, as the row check below shows.
        QCOMPARE(table.at(0).section(u'|', 2, 3), QStringLiteral("DT:C|D:C"));
        // Eight characters cover "BEGDAYS:" with its colon, so the field's name is fixed but its
        // type letter is left open.
        QCOMPARE(table.at(0).section(u'|', 4, 4).left(8), QStringLiteral("BEGDAYS:"));
        // the names are Cyrillic: read back in the table's code page
        QCOMPARE(table.at(1).section(u'|', 0, 0), QStringLiteral("1000"));
        QCOMPARE(table.at(2).section(u'|', 0, 0), QStringLiteral("1001"));
        QCOMPARE(table.at(1).section(u'|', 2, 3), QStringLiteral("31.01.2024 10:20:30|01.02.2024"));
        // The day numbers may carry six or four zero decimals. The longer tail has to go first:
        // taking ".0000" out of "5.000000" would leave "500" instead of "5".
        QCOMPARE(table.at(2).section(u'|', 4, 5).remove(QStringLiteral(".000000")).remove(QStringLiteral(".0000")),
                 begin + u'|' + end);
        QCOMPARE(table.at(3), QStringLiteral("LDID/201"));
        // Field 1 is NAME in the script's column order; rows and fields count from 0.
        QCOMPARE(cp1251Text(folder + QStringLiteral("/sales.dbf"), 0, 1), QStringLiteral("Тестовые формы"));
        QCOMPARE(cp1251Text(folder + QStringLiteral("/sales.dbf"), 1, 1), QStringLiteral("Тестовая форма"));
    }

    void badPeriods_data()
    {
        // The columns are texts and not dates, so that a day the calendar lacks can be typed too.
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        // An empty text types nothing and leaves that edit as the form created it.
        QTest::newRow("no begin") << QString() << "31012024";
        QTest::newRow("no end") << "01012024" << QString();
        QTest::newRow("reversed") << "01022024" << "31012024";
        // 29.12.1899 is the day before 30.12.1899, from which the day numbers count.
        QTest::newRow("before the zero date") << "29121899" << "31012024";
        QTest::newRow("no such day") << "31022024" << "31032024";
    }
    void badPeriods()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        std::unique_ptr<TFormBaseExpDbf> form(makeForm());
        form->show();
        typeDate(form->edpDatBegin(), begin);
        typeDate(form->edpDatEnd(), end);
        form->fileExp()->item(0)->setSelected(true);
        // The focus is put on the end date first, so that finding it on the begin date afterwards
        // proves that the refused export moved it.
        form->edpDatEnd()->setFocus();
        QTest::mouseClick(form->btnExport(), Qt::LeftButton);
        QCOMPARE(env->messages(), QStringList{QStringLiteral("Неверный период!")});
        // The refusal has to come before any writing: no table may appear.
        QVERIFY(QDir(folder).entryList({QStringLiteral("*.dbf")}, QDir::Files).isEmpty());
        QCOMPARE(form->focusWidget(), form->edpDatBegin());
    }

    void missingAndFailingScripts()
    {
        // With sales.sql from init() the folder now holds three scripts: a_first, sales and x.
        writeFile(folder + QStringLiteral("/a_first.sql"), NodesScript);
        writeFile(folder + QStringLiteral("/x.sql"), NodesScript);
        std::unique_ptr<TFormBaseExpDbf> form(makeForm());
        form->SetPeriod(QDate(2024, 1, 1), QDate(2024, 1, 1));
        for (int i = 0; i < form->fileExp()->count(); ++i)
            form->fileExp()->item(i)->setSelected(true);
        // The file is removed after the list was filled and selected, so the list still offers a
        // script that is no longer on disk.
        QFile::remove(folder + QStringLiteral("/x.sql"));
        QTest::mouseClick(form->btnExport(), Qt::LeftButton);
        // A missing script adds its own message but does not turn the run into a failure: the
        // closing message still comes and the two other tables are written.
        QCOMPARE(env->messages(),
                 (QStringList{QStringLiteral("File: x.sql not found"), QStringLiteral("Экспорт закончен")}));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.dbf")}, QDir::Files),
                 (QStringList{QStringLiteral("a_first.dbf"), QStringLiteral("sales.dbf")}));

        // a script that does not compile ends the export; what was written stays
        env->clearMessages();
        // By name the broken script falls between a_first.sql and sales.sql, so there is one
        // script to run before it and one after it.
        writeFile(folder + QStringLiteral("/b_broken.sql"), QByteArray("Result = (;\n"));
        // Removed so that its absence after the run shows that the export did not get as far as
        // sales.sql.
        QFile::remove(folder + QStringLiteral("/sales.dbf"));
        // The list does not yet know b_broken.sql and still holds x.sql, hence the refresh before
        // the selection.
        form->RefreshFileList();
        for (int i = 0; i < form->fileExp()->count(); ++i)
            form->fileExp()->item(i)->setSelected(true);
        QTest::mouseClick(form->btnExport(), Qt::LeftButton);
        // The compile error is the single message and takes the place of the closing one; its
        // wording is not fixed here.
        QCOMPARE(env->messages().size(), 1);
        QVERIFY(env->messages().first() != QStringLiteral("Экспорт закончен"));
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.dbf")}, QDir::Files), QStringList{QStringLiteral("a_first.dbf")});
    }

    void templateTableGetsTheRows()
    {
        // the template: NAME and NUM of its own widths, a column the script has not, no DT
        TDbfExportData structure;
        // The lists run in parallel, one entry per column, and a row holds its values in the same
        // order.
        structure.names = {QStringLiteral("NAME"), QStringLiteral("EXTRA"), QStringLiteral("NUM")};
        structure.types = {QMetaType::fromType<QString>(), QMetaType::fromType<QString>(), QMetaType::fromType<int>()};
        structure.lengths = {30, 5, 0};
        structure.decimals = {0, 0, 0};
        structure.rows = {{QStringLiteral("шаблон"), QStringLiteral("x"), 1}};
        // The template of a script's table is found by the prefix "ini": inisales.dbf serves
        // sales.sql.
        WriteDbfTable(folder + QStringLiteral("/inisales.dbf"), structure);
        // an old output table is made anew
        WriteDbfTable(folder + QStringLiteral("/sales.dbf"), structure);

        std::unique_ptr<TFormBaseExpDbf> form(makeForm());
        form->SetPeriod(QDate(2024, 1, 1), QDate(2024, 1, 1));
        form->fileExp()->findItems(QStringLiteral("sales.sql"), Qt::MatchExactly).first()->setSelected(true);
        QTest::mouseClick(form->btnExport(), Qt::LeftButton);
        QCOMPARE(env->messages(), QStringList{QStringLiteral("Экспорт закончен")});
        const QStringList table = readDbf(folder + QStringLiteral("/sales.dbf"));
        // The result has the template's columns in the template's order: the script's DT, D,
        // BEGDAYS and ENDDAYS are dropped, and EXTRA stays.
        QCOMPARE(table.at(0), QStringLiteral("NAME:C|EXTRA:C|NUM:N"));
        // Two data rows are left, so neither the template's own row nor the row of the old
        // sales.dbf was carried over.
        QCOMPARE(table.size(), 4);
        // EXTRA has no source in the script and is NULL, while NUM is matched by name although it
        // stands in another position.
        QCOMPARE(table.at(1).section(u'|', 1, 2), QStringLiteral("<null>|1000"));
        QCOMPARE(table.at(2).section(u'|', 1, 2), QStringLiteral("<null>|1001"));
        QCOMPARE(cp1251Text(folder + QStringLiteral("/sales.dbf"), 0, 0), QStringLiteral("Тестовые формы"));
        // the template itself is untouched
        QCOMPARE(readDbf(folder + QStringLiteral("/inisales.dbf")).size(), 3);
    }

    // A disk that fills amid the writing (files may not grow past a few kilobytes): the old
    // table stays whole and readable, for a new table and for rows appended, and no part is left.
    void aFullDiskKeepsTheOldTable()
    {
        TDbfExportData old;
        old.names = {QStringLiteral("NAME")};
        old.types = {QMetaType::fromType<QString>()};
        // The six letters of this value matter for the append below: the longest new value,
        // "н1999", has five and fits the same field.
        old.rows = {{QStringLiteral("старое")}};
        const QString path = folder + QStringLiteral("/full.dbf");
        WriteDbfTable(path, old);
        TDbfExportData big = old;
        big.rows.clear();
        // A record takes a deletion mark and the name's bytes. At six bytes or more, 2,000 records
        // need at least 12,000 bytes, well past the limit of 4,096 set below.
        for (int i = 0; i < 2000; ++i)
            big.rows.append({QStringLiteral("н%1").arg(i)}); // within the old table's width
        // Both ways of writing get the same checks. The append pass starts from the table that the
        // failed rewrite must have left whole.
        for (const bool append : {false, true}) {
            rlimit kept {};
            QVERIFY(::getrlimit(RLIMIT_FSIZE, &kept) == 0);
            // The default action of SIGXFSZ ends the process. With the signal ignored, the write
            // past the limit fails with an error that the writer can report.
            const auto keptSignal = ::signal(SIGXFSZ, SIG_IGN);
            rlimit small = kept;
            // Lowering the soft limit alone lets an ordinary process raise it again afterwards;
            // the hard limit could not be regained.
            small.rlim_cur = 4096;
            QVERIFY(::setrlimit(RLIMIT_FSIZE, &small) == 0);
            QString failure;
            try {
                if (append)
                    AppendDbfRows(path, big);
                else
                    WriteDbfTable(path, big);
            } catch (const EFWError &e) {
                // The text is kept and compared after the restore, because the limit holds for the
                // whole process and a failed check would leave the function with it still in
                // force.
                failure = e.message();
            }
            ::setrlimit(RLIMIT_FSIZE, &kept);
            ::signal(SIGXFSZ, keptSignal);
            QCOMPARE(failure, QStringLiteral("Не удалось записать таблицу ") + path);
            // The heading, the one old row and the code page.
            QCOMPARE(readDbf(path).size(), 3);
            QCOMPARE(cp1251Text(path, 0, 0), QStringLiteral("старое"));
            // The pattern has no extension, so a partly written file that begins with the table's
            // name would show up here.
            QCOMPARE(QDir(folder).entryList({QStringLiteral("full*")}, QDir::Files), QStringList{QStringLiteral("full.dbf")});
        }
        // without the limit the rows go in
        AppendDbfRows(path, big);
        QCOMPARE(readDbf(path).size(), 2003); // the fields, 2,001 rows, the code page
        // Row 0 is the old one and row 1 is "н0", so the last value "н1999" stands in row 2000.
        QCOMPARE(cp1251Text(path, 2000, 0), QStringLiteral("н1999"));
    }

    // Number, module and domain class are read from the static meta-object, so no form has to be
    // created for these checks.
    void registration()
    {
        QVERIFY(LookupFormClass(QStringLiteral("TFormBaseExpDbf")));
        QCOMPARE(TFormBase::GetTreeNum(&TFormBaseExpDbf::staticMetaObject), 6118);
        QCOMPARE(TFormBase::GetModuleName(&TFormBaseExpDbf::staticMetaObject), QStringLiteral("form_base_.bpl"));
        QCOMPARE(QLatin1String(TFormBase::GetPDClass(&TFormBaseExpDbf::staticMetaObject)->className()),
                 QLatin1String("TpdFormBaseNsi"));
    }

private:
    // Gives back an owning raw pointer, which the tests put into a unique_ptr at once. The cast
    // holds because the object is created from this very class's meta-object.
    TFormBaseExpDbf *makeForm()
    {
        auto *form = static_cast<TFormBaseExpDbf *>(
            TFormBase::CreateWithKey(&TFormBaseExpDbf::staticMetaObject, env->mainWindow(), QString()));
        form->SetExportFolder(folder);
        return form;
    }
    // Typed characters go in at the cursor, so it is moved to the start first. Empty digits leave
    // the edit unchanged.
    static void typeDate(QLineEdit *edit, const QString &digits)
    {
        edit->setCursorPosition(0);
        QTest::keyClicks(edit, digits);
    }
    // Reads one value and decodes it as windows-1251 whatever the locale is. A table that cannot
    // be opened gives an empty text.
    static QString cp1251Text(const QString &path, int row, int field)
    {
        DBFHandle dbf = DBFOpen(QFile::encodeName(path).constData(), "rb");
        // Copied into a byte array before the table is closed, since the returned text lives in
        // the handle's buffer.
        const QByteArray raw = dbf ? QByteArray(DBFReadStringAttribute(dbf, row, field)) : QByteArray();
        if (dbf)
            DBFClose(dbf);
        QStringDecoder decoder("windows-1251");
        // Trimmed because DBF text fields are of fixed width and may be padded with blanks.
        return QString(decoder.decode(raw)).trimmed();
    }

    std::unique_ptr<FormsTestEnv> env;
    QString folder;
};

QTEST_MAIN(TestFormBaseExpDbf)
#include "tst_form_base_exp_dbf.moc"
