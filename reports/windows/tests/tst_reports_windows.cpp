// The report forms on a real database, driven through their widgets.
#include <reports/windows/flow_reports_forms.h>
#include <reports/windows/form_base_report.h>
#include <reports/windows/form_base_report_fast.h>
#include <reports/windows/form_base_report_period.h>
#include <reports/windows/report_template_page.h>
#include <reports/windows/reports_windows.h>

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_prepared.h>
#include <reports/engine/rpt_preview.h>
#include <reports/report_registry.h>

#include <forms/tests/forms_testing.h>

#include <forms/controls/brx_db_controls.h>
#include <forms/base/form_base_mdi.h>
#include <forms/grid/data_grid.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/params_edit.h>

#include <flow/flow_doc_datnum.h>
#include <flow/flow_doc_sql.h>
#include <flow/flow_reports.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>

#include <core/base/fw_ids.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/pd_list_dataset.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_factory.h>
#include <core/sql/tests/db_fixture.h>

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zelmar::testing;

// --- the report classes of the tests ------------------------------------------------------------

// A template report over the currencies that counts its builds and macro questions.
class TFormRepTestCurrency : public TFormBaseReport
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdCurrency")
    Q_CLASSINFO("PDListClass", "TPDList")
public:
    // Q_INVOKABLE lets the form be created from its meta-object, which is all that ShowReport()
    // and the registry are given.
    Q_INVOKABLE explicit TFormRepTestCurrency(
        QWidget *owner = nullptr, const QString &key = QString())
        : TFormBaseReport(owner, key)
    { }
    // Read from a static, so a test can choose the pages before the form exists, even for a form
    // it doesn't construct itself.
    int GetPageFlags() const override { return flags; }
    // There is nothing on the settings page to check, so a click on a result page goes straight on
    // to building.
    bool CheckParams() override { return true; }
    // Counts first and then builds as usual, so the data is real and a test can still see how
    // often a page change caused a build.
    void BuildData() override
    {
        ++builds;
        TFormBaseReport::BuildData();
    }
    // Every question is logged, known or not. "period" matches in any case, "Bracket" only as
    // written, and any other name gives an empty text. The value of Bracket looks like a macro
    // itself, to show that replaced text isn't scanned again.
    void GetMacroValue(const QString &name, QString &value) override
    {
        asked << name;
        value.clear();
        if (name.compare(QLatin1String("period"), Qt::CaseInsensitive) == 0)
            value = QStringLiteral("май");
        else if (name == QLatin1String("Bracket"))
            value = QStringLiteral("[Period]");
    }
    // The text may carry more than a condition: the grid test passes "0=0 order by kod" to fix the
    // row order.
    void GetWhereText(QString &text) override { text = where; }
    // Static, so a change outlasts the form and the test. Whoever sets flags or where has to put
    // the former value back.
    static inline int flags = FlagGrid | FlagTemplate;
    static inline QString where;
    int builds = 0;
    QStringList asked;
};

// Has no script or template of its own in code. Both names are derived from the class name, such
// as TFormRepTestFast.sql, so renaming the class means renaming the texts its test stores.
class TFormRepTestFast : public TFormBaseReportFast
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdCurrency")
public:
    Q_INVOKABLE explicit TFormRepTestFast(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBaseReportFast(owner, key)
    { }
};

// A fast report whose script takes a value from the settings page.
class TFormRepTestFastVars : public TFormBaseReportFast
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdCurrency")
public:
    Q_INVOKABLE explicit TFormRepTestFastVars(QWidget *owner = nullptr, const QString &key = QString())
        : TFormBaseReportFast(owner, key)
    { }
    // Offers kod to the script as the variable Kod. A ":Kod" in the SQL takes its value from
    // there, and the member is read on each run, so a test only has to set it before RunQuery().
    void AddScriptVariables(TFWScript &script) override
    {
        script.AddVariable(QStringLiteral("Kod"), QStringLiteral("String"), kod);
    }
    QString kod;
};

// Adds nothing to its base, so the test sees the period check and the focus handling of
// TFormBaseReportPeriodDat as they are.
class TFormRepTestPeriod : public TFormBaseReportPeriodDat
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdCurrency")
    Q_CLASSINFO("PDListClass", "TPDList")
public:
    Q_INVOKABLE explicit TFormRepTestPeriod(
        QWidget *owner = nullptr, const QString &key = QString())
        : TFormBaseReportPeriodDat(owner, key)
    { }
};

// A dated, numbered document with text lines, on tables of the test.
class TpdRepTestLine;

class TpdRepTestDoc : public TpdFlowDocDatNum
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdRepTestDoc(TFWObject *owner = nullptr)
        : TpdFlowDocDatNum(owner)
    { }
    // Only declared here: the document and its line name each other, and the body needs the
    // complete line class, which follows below.
    const QMetaObject *LineClass() const override;
};

class TpdRepTestLine : public TpdFlowLineDatNum
{
    Q_OBJECT
    Q_PROPERTY(QString Info READ Info WRITE SetInfo)
public:
    Q_INVOKABLE explicit TpdRepTestLine(TFWObject *owner = nullptr)
        : TpdFlowLineDatNum(owner)
    { }
    // Can stay in the class, since the document class is already complete at this point.
    const QMetaObject *DocClass() const override { return &TpdRepTestDoc::staticMetaObject; }
    QString Info() const { return m_info; }
    void SetInfo(const QString &v) { SetStringField(m_info, v); }

private:
    QString m_info;
};

const QMetaObject *TpdRepTestDoc::LineClass() const
{
    return &TpdRepTestLine::staticMetaObject;
}

// Only the table name is its own; the columns come from the base class, and the table is created
// in Seed to fit them.
class TdmRepTestDoc : public TdmFlowDocDatNum3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmRepTestDoc(TDMSession *session)
        : TdmFlowDocDatNum3(session)
    { }
    QString TableName() const override { return QStringLiteral("rep_test_doc"); }
};

class TdmRepTestLine : public TdmFlowLineDatNum3
{
    Q_OBJECT
public:
    // Gives the base the column that links a line to its document and the document's table, both
    // as created in Seed.
    Q_INVOKABLE explicit TdmRepTestLine(TDMSession *session)
        : TdmFlowLineDatNum3(session, QStringLiteral("doc_id"), QStringLiteral("rep_test_doc"))
    {
        // Ties the Info property to its column. Without this entry the text of a line would be
        // neither saved nor loaded, and the print form test would find no lines to print.
        AddField(&TpdRepTestLine::staticMetaObject, QStringLiteral("Info"), QStringLiteral("info"));
    }
    QString TableName() const override { return QStringLiteral("rep_test_line"); }
};

// PDClass names the document class as a string, so it can be resolved only after init() has
// registered TpdRepTestDoc.
class TFormRepTestDocPrint : public TFormFlowReportNumDat
{
    Q_OBJECT
    Q_CLASSINFO("PDClass", "TpdRepTestDoc")
    Q_CLASSINFO("PDListClass", "TPDList")
public:
    Q_INVOKABLE explicit TFormRepTestDocPrint(
        QWidget *owner = nullptr, const QString &key = QString())
        : TFormFlowReportNumDat(owner, key)
    { }
};

namespace {

// Run one by one in this order for each test. BYN (9002) has its words for amounts, USD (9003) has
// none. Tests count on exactly these two currencies, for instance in "Всего: 2", so another row
// here changes their results.
const char *const Seed[] = {
    "insert into currency (currency_id, kod, name, round_to, koef, inword1, inword3, inword5, "
    "inword1_100,"
    " inword3_100, inword5_100) values (9002, 'BYN', 'Белорусский рубль', 2, 1, 'рубль', 'рубля', "
    "'рублей',"
    " 'копейка', 'копейки', 'копеек')",
    "insert into currency (currency_id, kod, name, round_to, koef) values (9003, 'USD', 'Доллар "
    "США', 2, 1)",
    "create table rep_test_doc (id numeric(18,0) not null primary key, changetime timestamp, owner "
    "varchar(32),"
    " status numeric(18,0), flow_process_in_id numeric(18,0), condition_id numeric(18,0), dat "
    "timestamp,"
    " num double precision)",
    "create table rep_test_line (id numeric(18,0) not null primary key, changetime timestamp, "
    "owner varchar(32),"
    " doc_id numeric(18,0), line_condition_id numeric(18,0), info varchar(100))",
};

// The text of the next message box, which is closed; the caption and icon when asked.
struct ShownBox
{
    QString text;
    QString caption;
    // Keeps NoIcon until a box has been caught, so an untouched structure can be told from a real
    // message.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// The structure is captured by reference and filled when the box opens, so it has to outlive that
// moment. Call this before the action that shows the box.
void catchBox(ShownBox &shown)
{
    answerModal([&shown](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        // Another kind of modal is closed and its class name put into the text, so the caller's
        // comparison fails with a readable reason instead of hanging.
        if (!box) {
            shown.text = QStringLiteral("not a message box: ")
                + QLatin1String(modal->metaObject()->className());
            modal->close();
            return;
        }
        shown.text = box->text();
        shown.caption = box->windowTitle();
        shown.icon = box->icon();
        box->accept();
    });
}

// Answers the next input dialogs one after the other with the given texts; a message box in
// between is recorded and closed.
void answerInputs(QStringList answers, QStringList *boxes)
{
    // Ends the chain: after the last text no further answer is armed.
    if (answers.isEmpty())
        return;
    // The lambda is mutable because it takes the first text out of its own copy of the list. boxes
    // is a plain pointer to the caller's list, which must live until the last dialog is closed.
    answerModal([answers, boxes](QWidget *modal) mutable {
        if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            *boxes << box->text();
            // The next answer is armed before this box is closed, since closing it lets the form
            // open its next dialog at once. A message box uses up no text: the list is passed on
            // whole.
            answerInputs(answers, boxes);
            box->accept();
            return;
        }
        auto *input = qobject_cast<QInputDialog *>(modal);
        if (!input) {
            modal->close();
            return;
        }
        const QString text = answers.takeFirst();
        // Passes on the remaining texts before accepting. With "   ", "Все" and "Итоги" three
        // input dialogs are answered in turn, and the refusal shown after the second is handled by
        // the branch above.
        answerInputs(answers, boxes);
        input->setTextValue(text);
        input->accept();
    });
}

// Hidden pages stay in the tab widget, so the indexes keep matching the Page constants; only the
// visible ones are listed here.
QStringList visibleTabs(QTabWidget *pages)
{
    QStringList tabs;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i))
            tabs << pages->tabText(i);
    return tabs;
}

// Clicks like a user, so the form's own handling of a page change runs. The index counts hidden
// tabs too.
void clickTab(QTabWidget *pages, int index)
{
    QTabBar *bar = pages->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
}

} // namespace

class TestReportsWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        env = std::make_unique<FormsTestEnv>();
        QVERIFY2(env->isValid(), qPrintable(env->errorString()));
        RegisterRefbooksClasses();
        RegisterReportsWindows();
        // init() runs before every test while the class registry belongs to the process, hence the
        // variant that registers once.
        RegisterClassOnce(&TpdRepTestDoc::staticMetaObject, QStringLiteral("Документ"),
            &TdmRepTestDoc::staticMetaObject);
        RegisterClassOnce(&TpdRepTestLine::staticMetaObject, QStringLiteral("Строка"),
            &TdmRepTestLine::staticMetaObject);
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/reports/windows/texts/"));
        std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
        // Committed statement by statement, because in Firebird a new table can be used only after
        // the transaction that created it is committed.
        for (const char *sql : Seed) {
            env->session()->ExecSQL(q.get(), QString::fromUtf8(sql), nullptr, nullptr);
            env->session()->Commit();
        }
    }
    void cleanup() { env.reset(); }

    void checkPeriod_data();
    void checkPeriod();
    void sharedValuesOfTheOwnOrganisation();
    void engineAsksTheSharedValues();
    void pagesFollowThePageFlags();
    void gridPageBuildsOnceAndRefreshKeepsTheRow();
    void titleMacrosAreAskedOnce();
    void sheetNamesAreChecked();
    void showReportWithoutTemplateShowsAnEmptyPreview();
    void showReportPrintsTheShippedTemplate();
    void fastReportFallsBackToFlatNames();
    void periodFormFocusesTheWrongDate();
    void archiveFileButtonAndPreview();
    void archiveDialogSavesAnUnchangedRecord();
    void printFormLoadsTheDocumentAndItsLines();

private:
    // Saves a document with its lines and returns the ID under which a print form can load it.
    TObjectID addDoc(double num, const QStringList &lines);
    std::unique_ptr<FormsTestEnv> env;
};

void TestReportsWindows::checkPeriod_data()
{
    QTest::addColumn<double>("begin");
    QTest::addColumn<double>("end");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("message");
    const double may1 = TDateTime::fromDate(QDate(2024, 5, 1)).value;
    const double may9 = TDateTime::fromDate(QDate(2024, 5, 9)).value;
    // A period of a single day is valid although the error text asks for a start less than the
    // end: only a start after the end gives -3.
    QTest::newRow("equal") << may1 << may1 << true << 10 << QString();
    // -700000 is the value of a date that hasn't been entered, the same that an unfilled editor
    // gives in periodFormFocusesTheWrongDate. With both dates empty the start is reported, so the
    // start is checked first.
    QTest::newRow("both empty") << -700000.0 << -700000.0 << false << -1
                                << "Не введена начальная дата";
    QTest::newRow("end empty") << may1 << -700000.0 << false << -2 << "Не введена конечная дата";
    QTest::newRow("reversed") << may9 << may1 << false << -3
                              << "Начальная дата должна быть меньше конечной";
}

void TestReportsWindows::checkPeriod()
{
    QFETCH(double, begin);
    QFETCH(double, end);
    QFETCH(bool, valid);
    QFETCH(int, state);
    QFETCH(QString, message);
    TFormBaseReportBase form;
    ShownBox shown;
    // A valid period opens no box, so an answer is armed only for the failing rows; in the valid
    // row shown.text stays empty, as its expected message is.
    if (!valid)
        catchBox(shown);
    QCOMPARE(form.CheckPeriod(TDateTime(begin), TDateTime(end)), valid);
    QCOMPARE(form.PeriodState, state);
    QCOMPARE(shown.text, message);
    if (!valid) {
        QCOMPARE(shown.caption, QStringLiteral("Ошибка"));
        QCOMPARE(shown.icon, QMessageBox::Critical);
    }
}

void TestReportsWindows::sharedValuesOfTheOwnOrganisation()
{
    TDMSession *session = env->session();
    // Creates a parameter whose code also serves as its name and returns its ID, which the value
    // records below refer to.
    auto param = [session](const QString &kod) {
        TpdOrgParams p(session);
        p.SetKod(kod);
        p.SetNameRus(kod);
        p.Save();
        return p.GetID();
    };
    TpdOrg org(session);
    org.SetName(QStringLiteral("Своя фирма"));
    org.Save();
    // ORGNAME differs from the organisation's own name and NN from UNN, so each result shows which
    // parameter it was taken from.
    const QList<std::pair<QString, QString>> values {
        {QStringLiteral("ORGNAME"), QStringLiteral("ООО \"Своя фирма\"")},
        {QStringLiteral("NN"), QStringLiteral("нн-параметр")},
        {QStringLiteral("UNN"), QStringLiteral("190000001")}};
    for (const auto &[kod, text] : values) {
        TpdOrgParamsValues v(session);
        v.SetOrgId(org.GetID());
        v.SetOrgParamsId(param(kod));
        v.SetFvalue(text);
        v.Save();
    }
    session->Commit();
    TpdOrg own(session);
    // Loads the organisation afresh after its parameter values are committed, and makes this copy
    // the current one.
    own.Load(org.GetID());
    SetCurrentOrg(session, &own);

    TFormBaseReportBase form;
    // "CurrentOrg" gives the ORGNAME parameter, while "CURRENTORG" is known but empty.
    // "CurrentOrgUNN" reads NN; the spelling with a dot and "CurrentUNN" read UNN.
    const struct
    {
        const char *name;
        const char *value;
    } cases[] = {
        {"CurrentOrg", "ООО \"Своя фирма\""},
        {"CURRENTORG", ""},
        {"CurrentOrgUNN", "нн-параметр"},
        {"CurrentOrg.UNN", "190000001"},
        {"CurrentUNN", "190000001"},
        {"CurrentUser", "ADMIN"},
    };
    for (const auto &c : cases) {
        // Starts with a marker text, so a name that is answered with an empty value can be told
        // from one that leaves the value alone.
        QVariant value = QStringLiteral("unchanged");
        QVERIFY(form.GetCommonValue(QLatin1String(c.name), value));
        QCOMPARE(value.toString(), QString::fromUtf8(c.value));
    }
    QVariant untouched = QStringLiteral("unchanged");
    // Names are matched with their case: "currentuser" isn't known, the call returns false and the
    // marker stays.
    QVERIFY(!form.GetCommonValue(QStringLiteral("currentuser"), untouched));
    QCOMPARE(untouched.toString(), QStringLiteral("unchanged"));
    // Whatever the opener puts into AddData reaches a template under the name AddDataReport.
    form.AddData = 42;
    QVariant added;
    QVERIFY(form.GetCommonValue(QStringLiteral("AddDataReport"), added));
    QCOMPARE(added.toInt(), 42);

    // Function names, unlike the value names, ignore case, and MONTH takes a date as text or as
    // QDate. An unknown currency gives an empty text, as does a zero amount in a known one.
    // IntToText drops the fraction, 21.9 giving the words for 21, and ends with a space.
    const struct
    {
        const char *function;
        QVariant p1, p2;
        const char *value;
    } calls[] = {
        {"MONTH", QStringLiteral("15.05.2024"), QVariant(), "мая"},
        {"month", QDate(2024, 12, 1), QVariant(), "декабря"},
        {"ToText", 21.5, 777777, ""},
        {"ToText", 21.5, 0, ""},
        {"ToText", 0.0, 9002, ""},
        {"PSumToPSumName", 5.0, 777777, ""},
        {"IntToText", 21.9, 9002, "двадцать один "},
    };
    for (const auto &c : calls) {
        QVariant value = QStringLiteral("unchanged");
        // The result says only that the function is known; it is true even where the text comes
        // back empty.
        QVERIFY(form.CallCommonFunction(QLatin1String(c.function), c.p1, c.p2, QVariant(), value));
        QCOMPARE(value.toString(), QString::fromUtf8(c.value));
    }
    QVariant words;
    // 21 takes the singular word in Russian, so the INWORD1 text "рубль" of currency 9002 has to
    // appear, not "рубля" or "рублей".
    QVERIFY(form.CallCommonFunction(QStringLiteral("ToText"), 21.5, 9002, QVariant(), words));
    QVERIFY2(words.toString().contains(QStringLiteral("рубль")), qPrintable(words.toString()));
    QVariant unknown = QStringLiteral("unchanged");
    // An unknown function returns false and leaves the result untouched, which lets the caller
    // tell it from an empty answer.
    QVERIFY(!form.CallCommonFunction(QStringLiteral("NoSuch"), 1, 2, 3, unknown));
    QCOMPARE(unknown.toString(), QStringLiteral("unchanged"));
}

void TestReportsWindows::engineAsksTheSharedValues()
{
    // a template's variables and functions reach the report form through the engine's handlers
    TFormRepTestCurrency form;
    // The engine is taken from the form and not made here, because the form's engine carries the
    // handlers under test.
    TREngine *engine = form.Engine();
    engine->setReportTemplate(TRTemplate::loadXml(
        QByteArrayLiteral("<zelmarReport version=\"1\" name=\"t\"><band type=\"reportTitle\" "
                          "name=\"T\" height=\"10\">"
                          "<text left=\"0\" top=\"0\" width=\"150\" height=\"8\">[CurrentUser] "
                          "[MONTH('15.05.2024')]</text>"
                          "</band></zelmarReport>"),
        QStringLiteral("t.frf")));
    // Both expressions stand in one text element, so they come out as one string: the user's name,
    // the space between them and the name of May in the genitive.
    QVERIFY2(engine->prepare().dump().contains(QStringLiteral("\"ADMIN мая\"")),
        qPrintable(engine->prepare().dump()));
}

void TestReportsWindows::pagesFollowThePageFlags()
{
    // Has to precede the constructor of the form, which may already ask for the flags.
    TFormRepTestCurrency::flags = TFormBaseReport::FlagTemplate;
    TFormRepTestCurrency form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    saveScreenshot(&form, QStringLiteral("report_template_only"));
    // The settings page is shown although no flag asks for it; the grid and chart tabs are hidden.
    QCOMPARE(visibleTabs(form.PageControl()),
        QStringList({QStringLiteral("Настройка"), QStringLiteral("Типовой отчет")}));
    TFormRepTestCurrency::flags
        = TFormBaseReport::FlagGrid | TFormBaseReport::FlagTemplate | TFormBaseReport::FlagChart;
    TFormRepTestCurrency all;
    all.show();
    QCOMPARE(visibleTabs(all.PageControl()),
        QStringList({QStringLiteral("Настройка"), QStringLiteral("Отчет"),
            QStringLiteral("Типовой отчет"), QStringLiteral("График")}));
    all.SelectPage(TFormBaseReport::PageChart, true);
    QCOMPARE(all.ChartLabel()->text(), QStringLiteral("  Страница 1 из 1 "));
    saveScreenshot(&all, QStringLiteral("report_chart_page"));
    // Restores the default, as the static would otherwise change the pages of every later test.
    TFormRepTestCurrency::flags = TFormBaseReport::FlagGrid | TFormBaseReport::FlagTemplate;
}

void TestReportsWindows::gridPageBuildsOnceAndRefreshKeepsTheRow()
{
    TFormRepTestCurrency::where = QStringLiteral("0=0 order by kod");
    TFormRepTestCurrency form;
    form.resize(800, 500);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Showing the form builds nothing; the data is fetched only when a result page is opened.
    QCOMPARE(form.builds, 0);
    clickTab(form.PageControl(), TFormBaseReport::PageGrid);
    QCOMPARE(form.ActivePage(), int(TFormBaseReport::PageGrid));
    QCOMPARE(form.builds, 1);
    QVERIFY(!form.NeedsRefresh);
    // Goes from the grid to the settings and back, then to the template. While NeedsRefresh is
    // false all result pages share the data already built, so the count stays at 1.
    clickTab(form.PageControl(), TFormBaseReport::PageSettings);
    clickTab(form.PageControl(), TFormBaseReport::PageGrid);
    clickTab(form.PageControl(), TFormBaseReport::PageTemplate);
    QCOMPARE(form.builds, 1);
    // Only marks the data as out of date. The build happens at the next click on a result page,
    // which takes the count from 1 to 2.
    form.RequestRefresh();
    clickTab(form.PageControl(), TFormBaseReport::PageGrid);
    QCOMPARE(form.builds, 2);

    // the row of USD stays current when a row comes in before it
    TPDListDataset *rows = form.Dataset();
    QVERIFY(rows->Locate(QStringLiteral("Kod"), QStringLiteral("USD")));
    // With the order by code the rows are BYN, USD. AUD sorts before both, so USD must move down
    // by exactly one.
    const int before = rows->CurrentRow();
    std::unique_ptr<TSDQuery> q(env->session()->NewQuery());
    // Written past the form with a query of its own, so the form can learn of the row only by
    // building again.
    env->session()->ExecSQL(q.get(),
        QStringLiteral("insert into currency (currency_id, kod, name, round_to, koef) values "
                       "(9001, 'AUD', 'Австралийский доллар', 2, 1)"),
        nullptr, nullptr);
    env->session()->Commit();
    QTest::keyClick(form.Grid(), Qt::Key_R, Qt::ControlModifier);
    QCOMPARE(form.builds, 3);
    // Checks the record and then its position: a refresh that kept only the row number would now
    // stand on BYN.
    QCOMPARE(qobject_cast<TpdCurrency *>(rows->GetCurrentObject())->Kod(), QStringLiteral("USD"));
    QCOMPARE(rows->CurrentRow(), before + 1);
    saveScreenshot(&form, QStringLiteral("report_grid_page"));
    // Back to empty, since the static would also filter and sort the lists of later tests.
    TFormRepTestCurrency::where.clear();

    // each sheet keeps its own title
    form.SetTitleTemplate(QStringLiteral("Первый лист"));
    QStringList boxes;
    answerInputs({QStringLiteral("Второй")}, &boxes);
    // The new sheet becomes the current one, so the title set next belongs to it and not to the
    // first.
    form.NewSheetExecute();
    form.SetTitleTemplate(QStringLiteral("Второй лист"));
    form.ListSet()->setCurrentIndex(0);
    QCOMPARE(form.TitlePanel()->text(), QStringLiteral("Первый лист"));
    form.ListSet()->setCurrentIndex(1);
    QCOMPARE(form.TitlePanel()->text(), QStringLiteral("Второй лист"));

    // "Сохранить" as text: every row between "|" and "|", the cells separated by tabs
    QTemporaryDir folder;
    const QString text = folder.filePath(QStringLiteral("grid.txt"));
    // The format follows from the extension: here text, further down the same call writes a
    // workbook.
    form.SaveGridToFile(text);
    QFile file(text);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file ends its rows with CR LF; empty parts are skipped, so a line end after the last row
    // doesn't count as a row.
    const QStringList lines
        = QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QVERIFY2(lines.value(0).startsWith(QStringLiteral("|№пп\t"))
            && lines.value(0).endsWith(QLatin1Char('|')),
        qPrintable(lines.value(0)));
    // With a tab on both sides only a whole cell matches, and the currency must appear in exactly
    // one row.
    QVERIFY2(lines.filter(QStringLiteral("\tUSD\t")).size() == 1,
        qPrintable(lines.join(QLatin1Char('\n'))));
    const QString xlsx = folder.filePath(QStringLiteral("grid.xlsx"));
    form.SaveGridToFile(xlsx);
    QVERIFY(QFileInfo(xlsx).size() > 0);

    // "Показать ПД" opens the class book with the report's classes, for administrators only
    TNsiChoice asked;
    // Replaces the book's window with a recorder that returns false, so nothing is chosen. The
    // former handler is put back right after the call, because the recorder refers to the local
    // asked.
    const TSelectFromNsiHandler kept
        = SetSelectFromNsiHandler([&asked](const TNsiChoice &choice, QVariant &) {
              asked = choice;
              return false;
          });
    form.ShowPDExecute();
    SetSelectFromNsiHandler(kept);
    QCOMPARE(asked.NodeNum, 6113);
    QCOMPARE(asked.ListParam.toList(),
        QVariantList({QStringLiteral("TpdCurrency"), QStringLiteral("TFormRepTestCurrency")}));
    // The same call is repeated as an ordinary user and must now fail with the message instead of
    // opening the book.
    env->loginAs(env->user());
    QCOMPARE(failureText([&] { form.ShowPDExecute(); }),
        QStringLiteral("Данная функция доступно только для администратора."));
}

void TestReportsWindows::titleMacrosAreAskedOnce()
{
    TFormRepTestCurrency form;
    // In the first case both spellings are replaced but only "Period" is asked, so answers are
    // kept without regard to case. Brackets in the wrong order, "a]b[c", form no macro and stay.
    // In the last case "[x]" is unknown and becomes empty, while the brackets in the value of
    // Bracket survive.
    const struct
    {
        const char *title;
        const char *shown;
        QStringList asked;
    } cases[] = {
        {"Продажи за [Period], итог [PERIOD]", "Продажи за май, итог май",
            {QStringLiteral("Period")}},
        {"a]b[c", "a]b[c", {}},
        // a value's own brackets are not scanned again
        {"[Bracket]![x]", "[Period]!", {QStringLiteral("Bracket"), QStringLiteral("x")}},
    };
    for (const auto &c : cases) {
        // The log grows with every question, so it is emptied to hold only those of the current
        // title.
        form.asked.clear();
        form.SetTitleTemplate(QString::fromUtf8(c.title));
        QCOMPARE(form.TitlePanel()->text(), QString::fromUtf8(c.shown));
        QCOMPARE(form.asked, c.asked);
    }
    // editing shows the raw title; leaving the editor takes its text
    form.Action(QStringLiteral("miEditTitle"))->trigger();
    QVERIFY(form.TitleEditing());
    QCOMPARE(form.TitleEditor()->text(), QStringLiteral("[Bracket]![x]"));
    form.TitleEditor()->setText(QStringLiteral("Итог [Period]"));
    // The same action ends the editing. The editor's text becomes the new template, and the panel
    // shows it with the macro replaced.
    form.Action(QStringLiteral("miEditTitle"))->trigger();
    QVERIFY(!form.TitleEditing());
    QCOMPARE(form.TitlePanel()->text(), QStringLiteral("Итог май"));
    form.Action(QStringLiteral("miDefaultTitle"))->trigger();
    QCOMPARE(form.TitleTemplate(), form.DefaultTitle());
}

void TestReportsWindows::sheetNamesAreChecked()
{
    TFormRepTestCurrency form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTabBar *sheets = form.ListSet();
    QCOMPARE(sheets->tabText(0), QStringLiteral("Все"));
    QStringList boxes;
    // blanks are asked again silently, a taken name is refused with a message
    answerInputs({QStringLiteral("   "), QStringLiteral("Все"), QStringLiteral("Итоги")}, &boxes);
    // Keeps asking until a name is usable. Three texts are answered but only one box is recorded:
    // the blank name causes no message, the taken one does.
    form.NewSheetExecute();
    QCOMPARE(boxes, QStringList {QStringLiteral("Лист с таким названием уже существует")});
    QCOMPARE(sheets->count(), 2);
    QCOMPARE(form.GetSheetName(), QStringLiteral("Итоги"));
    boxes.clear();
    // A sheet may be renamed to the name it already has: the test for a taken name leaves out the
    // sheet itself, so no box appears.
    answerInputs({QStringLiteral("Итоги")}, &boxes);
    form.RenameSheetExecute();
    QVERIFY(boxes.isEmpty());
    QCOMPARE(form.GetSheetName(), QStringLiteral("Итоги"));
    // The name of another sheet is refused, and the dialog comes back for the second text.
    answerInputs({QStringLiteral("Все"), QStringLiteral("По валютам")}, &boxes);
    form.RenameSheetExecute();
    QCOMPARE(boxes, QStringList {QStringLiteral("Лист с таким названием уже существует")});
    QCOMPARE(form.GetSheetName(), QStringLiteral("По валютам"));
    saveScreenshot(&form, QStringLiteral("report_sheets"));

    // the tabs come back with the next form of the class
    form.close();
    // A second form of the same class reads the sheets stored by the first, including which one
    // was current.
    TFormRepTestCurrency again;
    again.show();
    QCOMPARE(again.ListSet()->count(), 2);
    QCOMPARE(again.GetSheetName(), QStringLiteral("По валютам"));

    // deleting asks first; the sheet's stored section goes with it
    again.SetStoredValue(QStringLiteral("Config/По валютам/DBGridTitle"), QStringLiteral("старый"));
    ShownBox question;
    // Needs an answer of its own, because catchBox() merely accepts the box while here the button
    // Yes has to be pressed.
    answerModal([&question](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        QVERIFY(box);
        question.text = box->text();
        question.caption = box->windowTitle();
        box->button(QMessageBox::Yes)->click();
    });
    again.DeleteSheetExecute();
    QCOMPARE(question.text, QStringLiteral("Удалить лист?"));
    QCOMPARE(question.caption, QStringLiteral("Вопрос"));
    QCOMPARE(again.ListSet()->count(), 1);
    QCOMPARE(again.GetSheetName(), QStringLiteral("Все"));
    // An invalid QVariant means that no value is stored at all, so the entry went away together
    // with its sheet.
    QVERIFY(!again.StoredValue(QStringLiteral("Config/По валютам/DBGridTitle")).isValid());

    // Alt+PgUp goes to the next shown page, Alt+PgDn back
    QTest::keyClick(&again, Qt::Key_PageUp, Qt::AltModifier);
    // The form was opened on the settings page, so the first step leads to the grid and the second
    // to the template.
    QCOMPARE(again.ActivePage(), int(TFormBaseReport::PageGrid));
    QTest::keyClick(&again, Qt::Key_PageUp, Qt::AltModifier);
    QCOMPARE(again.ActivePage(), int(TFormBaseReport::PageTemplate));
    QTest::keyClick(&again, Qt::Key_PageDown, Qt::AltModifier);
    QCOMPARE(again.ActivePage(), int(TFormBaseReport::PageGrid));
}

void TestReportsWindows::showReportWithoutTemplateShowsAnEmptyPreview()
{
    // The report opens as a subwindow of the main window, which is therefore shown first.
    env->mainWindow()->show();
    TFormBaseReport *form = TFormBaseReport::ShowReport(&TFormRepTestCurrency::staticMetaObject,
        QVariant(), false, nullptr, QStringLiteral("NoSuchTemplate.frf"), 0, QVariant(), QString(),
        QString(), QString(), QString());
    QVERIFY(form);
    QVERIFY(form->MdiSubWindow());
    // The class has a grid as well, but ShowReport() was asked for a template, so only that page
    // remains visible.
    QCOMPARE(visibleTabs(form->PageControl()), QStringList {QStringLiteral("Типовой отчет")});
    // The missing template gives an empty report instead of an error: the form exists, and its
    // dump has no text element.
    QVERIFY(!form->Preview()->report().dump().contains(QLatin1String("text ")));
    saveScreenshot(form, QStringLiteral("report_empty_preview"));
    form->close();
}

void TestReportsWindows::showReportPrintsTheShippedTemplate()
{
    env->mainWindow()->show();
    // through the registry, as other modules open it
    RegisterTemplateReport(&TFormRepTestCurrency::staticMetaObject, QStringLiteral("Валюты"));
    // From here on only the name is used, the way a module without access to the form class would
    // open the report.
    const TReportClass cls = FindReportClass(QStringLiteral("TFormRepTestCurrency"));
    cls.ShowReport(QVariant(), false, nullptr, QStringLiteral("CurrencyList.frf"), 0, QVariant(),
        QString(), QString(), QString(), QString());
    // The registry outlives the environment of a single test, so the entry is removed again before
    // any check can end the test.
    UnregisterReportForm(&TFormRepTestCurrency::staticMetaObject);
    // Takes the form from the newest subwindow. With no subwindow the cast gets a null pointer,
    // and the check below fails cleanly.
    auto *form = qobject_cast<TFormRepTestCurrency *>(env->mdiArea()->subWindowList().isEmpty()
            ? nullptr
            : env->mdiArea()->subWindowList().last()->widget());
    QVERIFY(form);
    const QString dump = form->Preview()->report().dump();
    // The texts come from the two seeded currencies, and the total shows that no further rows were
    // in the list.
    QVERIFY2(dump.contains(QStringLiteral("\"BYN\""))
            && dump.contains(QStringLiteral("\"Доллар США\""))
            && dump.contains(QStringLiteral("\"Всего: 2\"")),
        qPrintable(dump));
    saveScreenshot(form, QStringLiteral("report_currency_list"));

    // a template that cannot be read shows the engine's message and an empty report
    ZelmarBin().Put(
        QStringLiteral("Broken.frf"), QStringLiteral("<zelmarReport version=\"1\"><band"));
    // Empties the log, so the single message counted below can come only from the broken template.
    env->clearMessages();
    form->LoadTemplate(QStringLiteral("Broken.frf"));
    form->PrepareTemplate();
    QCOMPARE(env->messages().size(), 1);
    QVERIFY2(env->messages().constFirst().contains(QStringLiteral("Broken.frf")),
        qPrintable(env->messages().join('\n')));
    // The contents of the list shown before must be gone as well; a failed template doesn't leave
    // the old report standing.
    QVERIFY(!form->Preview()->report().dump().contains(QLatin1String("BYN")));
    form->close();
}

void TestReportsWindows::fastReportFallsBackToFlatNames()
{
    // Stored under the flat name, the class name plus extension, which is used while there is no
    // script in a folder of its own.
    ZelmarBin().Put(QStringLiteral("TFormRepTestFast.sql"),
        QStringLiteral(
            "Result = \"select currency_id as id, kod, name from currency order by kod\";"));
    TFormRepTestFast form;
    QCOMPARE(form.ScriptName(), QStringLiteral("TFormRepTestFast.sql"));
    QCOMPARE(form.TemplateName(), QStringLiteral("TFormRepTestFast.frf"));
    form.RunQuery();
    QCOMPARE(form.Dataset()->Value(0, QStringLiteral("KOD")).toString(), QStringLiteral("BYN"));
    QCOMPARE(form.Dataset()->Value(1, QStringLiteral("KOD")).toString(), QStringLiteral("USD"));

    // the script of the session's kind and its template come first
    ZelmarBin().Put(QStringLiteral("TFormRepTestFast\\TFormRepTestFast.sqlib"),
        QStringLiteral("Result = \"select kod from currency where kod = 'USD'\";"));
    // The names are worked out on each call: the same form now prefers the script in the folder.
    // The template name moves along with it, although no template was stored in either place.
    QCOMPARE(form.ScriptName(), QStringLiteral("TFormRepTestFast\\TFormRepTestFast.sqlib"));
    QCOMPARE(form.TemplateName(), QStringLiteral("TFormRepTestFast\\TFormRepTestFast.frf"));
    form.RunQuery();
    // The new text is used on the next run without making the form again.
    QCOMPARE(form.LastSQL(), QStringLiteral("select kod from currency where kod = 'USD'"));
    QCOMPARE(form.Dataset()->Value(0, QStringLiteral("KOD")).toString(), QStringLiteral("USD"));

    ZelmarBin().Put(
        QStringLiteral("TFormRepTestFast\\TFormRepTestFast.sqlib"), QStringLiteral("Result = ;"));
    // The folder script was overwritten with one that doesn't parse. RunQuery() must raise an
    // error and not fall back to the flat script, which is still there.
    QVERIFY(!failureText([&] { form.RunQuery(); }).isEmpty());

    // A ":NAME" of the SQL takes the script variable's value as a parameter, quotes and all.
    ZelmarBin().Put(QStringLiteral("TFormRepTestFastVars.sql"),
        QStringLiteral("Result = \"select kod from currency where kod = :Kod or name = :Kod\";"));
    TFormRepTestFastVars withVars;
    // "USD" finds one row and "O'N" none. Pasted into the SQL, the apostrophe would end the
    // literal and break the statement; as a parameter it is plain data. The query uses :Kod twice,
    // and both places get the one variable.
    for (const auto &[kod, rows] : {std::pair {"USD", 1}, std::pair {"O'N", 0}}) {
        withVars.kod = QString::fromLatin1(kod);
        withVars.RunQuery();
        QCOMPARE(withVars.Dataset()->RecordCount(), rows);
    }
    withVars.kod = QStringLiteral("USD");
    withVars.RunQuery();
    QCOMPARE(withVars.Dataset()->Value(0, QStringLiteral("KOD")).toString(), QStringLiteral("USD"));
    form.show();
    saveScreenshot(&form, QStringLiteral("report_fast"));
}

void TestReportsWindows::periodFormFocusesTheWrongDate()
{
    TFormRepTestPeriod form;
    form.show();
    form.activateWindow();
    // Keyboard focus is checked below, and it can be given only in an active window.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(form.EdDatBeg->Date().value, -700000.0);
    // Only the end is filled in, so the start is the date at fault, and it is the one that must
    // get the focus.
    form.EdDatEnd->setText(QStringLiteral("31.05.2024"));
    ShownBox shown;
    catchBox(shown);
    clickTab(form.PageControl(), TFormBaseReport::PageGrid);
    QCOMPARE(shown.text, QStringLiteral("Не введена начальная дата"));
    // The click was refused: both the form's own page and the tab shown must be the settings
    // again, or the two would disagree.
    QCOMPARE(form.ActivePage(), int(TFormBaseReport::PageSettings));
    QCOMPARE(form.PageControl()->currentIndex(), int(TFormBaseReport::PageSettings));
    // The focus may move only after the click has been handled, so the check is repeated for a
    // while instead of made once.
    QTRY_COMPARE(form.focusWidget(), form.EdDatBeg);

    form.EdDatBeg->setText(QStringLiteral("01.06.2024"));
    // The start already has the focus from the last step. It is moved away first, or the next
    // focus check would pass without the form doing anything.
    form.EdDatEnd->setFocus();
    catchBox(shown);
    clickTab(form.PageControl(), TFormBaseReport::PageGrid);
    // 01.06.2024 lies after 31.05.2024, so this is the reversed period of checkPeriod, now reached
    // through the widgets.
    QCOMPARE(shown.text, QStringLiteral("Начальная дата должна быть меньше конечной"));
    QTRY_COMPARE(form.focusWidget(), form.EdDatBeg);
    saveScreenshot(&form, QStringLiteral("report_period"));

    form.EdDatBeg->setText(QStringLiteral("01.05.2024"));
    // No answer is armed this time: the period from 01.05 to 31.05 is valid and the page must open
    // without a message.
    clickTab(form.PageControl(), TFormBaseReport::PageGrid);
    QCOMPARE(form.ActivePage(), int(TFormBaseReport::PageGrid));
    QVERIFY(!form.NeedsRefresh);
    // Typing into a date is enough to mark the data as out of date, even while the result page is
    // showing.
    QTest::keyClicks(form.EdDatEnd, QStringLiteral("3"));
    QVERIFY(form.NeedsRefresh);
    QVariant from;
    // The start of the period is available to templates as DatFrom, in the form it was entered.
    QVERIFY(form.GetCommonValue(QStringLiteral("DatFrom"), from));
    QCOMPARE(from.toString(), QStringLiteral("01.05.2024"));
}

void TestReportsWindows::archiveFileButtonAndPreview()
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("отчет.fp3"));
    TREngine engine;
    engine.setReportTemplate(TRTemplate::loadXml(
        QByteArrayLiteral("<zelmarReport version=\"1\" name=\"t\"><band type=\"reportTitle\" "
                          "name=\"T\" height=\"10\">"
                          "<text left=\"0\" top=\"0\" width=\"150\" height=\"8\">Архивный "
                          "отчет</text></band></zelmarReport>"),
        QStringLiteral("t.frf")));
    // Writes a prepared report to disk, the kind of file the archive opens later. The name is in
    // Cyrillic on purpose of the test's path checks further down.
    engine.prepare().saveFile(file);
    {
        // The record must be committed before the form is created, so the form finds it on
        // loading. It points to a file that doesn't exist yet in the folder, for the failing case
        // first.
        TpdReports row(env->session());
        row.SetName(QStringLiteral("Касса за май"));
        row.SetFileName(QStringLiteral("missing.fp3"));
        row.SetReportDir(folder.path());
        row.Save();
        env->session()->Commit();
    }
    // Declared before the form and so destroyed after it, as the form is given only its address.
    TParamsDBGrid params;
    std::unique_ptr<TFormBaseDBGrid> made(TFormBaseDBGrid::CreateWithParams(
        &TFormFlowReports::staticMetaObject, &params, QStringLiteral("DEF")));
    // The cast holds because the form was created from this very class; made stays the owner.
    auto *form = static_cast<TFormFlowReports *>(made.get());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(QLatin1Char('\n'))));
    QCOMPARE(form->RowCount(), 1);
    // a missing file names its path and changes nothing
    const QString failure = failureText([&] { form->ShowPreparedReport(); });
    QVERIFY2(failure.contains(folder.path()) && failure.contains(QStringLiteral("missing.fp3")),
        qPrintable(failure));
    // After the failure there must be no preview window, not even an empty one.
    QVERIFY(!form->PreviewWindow());

    // Armed before ChooseFileExecute(), which opens the dialog and waits for it.
    answerModal([&file](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        QVERIFY(dialog);
        QCOMPARE(dialog->nameFilters(), QStringList {QStringLiteral("Отчеты (*.fp3)")});
        dialog->selectFile(file);
        // accept() is protected in QFileDialog but public in QDialog, so it is called through the
        // base class.
        static_cast<QDialog *>(dialog)->accept();
    });
    form->ChooseFileExecute();
    TPDObject *current = form->Dataset()->GetCurrentObject();
    // The chosen path is split over two properties: the folder with its closing slash, and the
    // bare file name.
    QCOMPARE(current->property("ReportDir").toString(), folder.path() + QLatin1Char('/'));
    QCOMPARE(current->property("FileName").toString(), QStringLiteral("отчет.fp3"));
    // The record now names a file that exists, so the same double click that users make opens the
    // preview.
    form->DBGridDblClick();
    QVERIFY(form->PreviewWindow() && form->PreviewWindow()->isVisible());
    const QString dump = form->PreviewWindow()->findChild<TRPreview *>()->report().dump();
    QVERIFY2(dump.contains(QStringLiteral("\"Архивный отчет\"")), qPrintable(dump));
    saveScreenshot(form, QStringLiteral("flow_reports_archive"));
    saveScreenshot(form->PreviewWindow(), QStringLiteral("flow_reports_preview"));
    form->close();
}

void TestReportsWindows::archiveDialogSavesAnUnchangedRecord()
{
    TpdReports row(env->session());
    row.SetName(QStringLiteral("Касса"));
    row.Save();
    env->session()->Commit();
    QString caption;
    // Presses OK without touching a field. The dialog must still close with mrOk and not treat the
    // missing change as a cancel.
    answerModal([&caption](QWidget *modal) {
        auto *dialog = qobject_cast<TFormFlowReportsDlg *>(modal);
        QVERIFY(dialog);
        caption = dialog->windowTitle();
        QCOMPARE(dialog->EdName->text(), QStringLiteral("Касса"));
        saveScreenshot(dialog, QStringLiteral("flow_reports_dialog"));
        dialog->btnOk()->click();
    });
    // Blocks until the dialog is closed. The record lives on this function's stack and is passed
    // by address, so the dialog works on it directly.
    QCOMPARE(TFormBaseDB::Execute(
                 &TFormFlowReportsDlg::staticMetaObject, &row, TParamsEdit::mdEdit, env->session()),
        int(TFormBase::mrOk));
    QVERIFY2(caption.contains(QStringLiteral("Отчет")), qPrintable(caption));
}

TObjectID TestReportsWindows::addDoc(double num, const QStringList &lines)
{
    TpdRepTestDoc doc(env->session());
    doc.SetNum(num);
    doc.SetDat(TDateTime::fromDate(QDate(2024, 5, 15)));
    // Saved before its lines, because each of them stores the ID of the document.
    doc.Save();
    for (const QString &info : lines) {
        TpdRepTestLine line(env->session());
        line.SetDocId(doc.GetID());
        line.SetInfo(info);
        line.Save();
    }
    // One commit for the document and all its lines, so the forms read the whole of it.
    env->session()->Commit();
    return doc.GetID();
}

void TestReportsWindows::printFormLoadsTheDocumentAndItsLines()
{
    const TObjectID first
        = addDoc(7, {QStringLiteral("Билет Минск - Москва"), QStringLiteral("Сбор за оформление")});
    // The second document is there only to show that its line stays out of the print of the first.
    const TObjectID second = addDoc(8, {QStringLiteral("Чужая строка")});
    env->mainWindow()->show();
    // The ID is passed as text, and with mode 1 only this one document is loaded together with its
    // lines.
    TFormBaseReport *form = TFormBaseReport::ShowReport(&TFormRepTestDocPrint::staticMetaObject,
        IDToStr(first), false, nullptr, QStringLiteral("FlowDocNumDat.frf"), 1, QVariant(),
        QString(), QString(), QString(), QString());
    QVERIFY(form);
    const QString dump = form->Preview()->report().dump();
    // Number and date come from addDoc(): 7 is stored as a double but printed without decimals.
    QVERIFY2(dump.contains(QStringLiteral("\"Документ № 7\""))
            && dump.contains(QStringLiteral("\"от 15.05.2024\"")),
        qPrintable(dump));
    QVERIFY2(dump.contains(QStringLiteral("\"Билет Минск - Москва\""))
            && dump.contains(QStringLiteral("\"Сбор за оформление\"")),
        qPrintable(dump));
    QVERIFY(!dump.contains(QStringLiteral("Чужая строка")));
    saveScreenshot(form, QStringLiteral("flow_report_numdat"));
    form->close();

    // mode 0 shows the default list of the class
    form = TFormBaseReport::ShowReport(&TFormRepTestDocPrint::staticMetaObject, IDToStr(first),
        false, nullptr, QStringLiteral("FlowDocNumDat.frf"), 0, QVariant(), QString(), QString(),
        QString(), QString());
    // In mode 0 the ID given doesn't restrict the list, so both documents are expected.
    QList<TObjectID> ids;
    for (int i = 0; i < form->DataList()->Count(); ++i)
        ids << form->DataList()->Item(i)->GetID();
    // The list's own order isn't checked. Sorting makes the comparison independent of it and
    // relies on the document saved second having the greater ID.
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, QList<TObjectID>({first, second}));
    form->close();
}

QTEST_MAIN(TestReportsWindows)
#include "tst_reports_windows.moc"
