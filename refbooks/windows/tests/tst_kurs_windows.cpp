// The rate windows on a real database, driven through their widgets: the bank-file import,
// the rates browser with a fake converter and with the real one against a local National
// Bank page.
#include <refbooks/windows/refbooks_windows.h>
#include <refbooks/windows/sprstd_kurs_forms.h>
#include <refbooks/windows/sprstd_kurs_import_forms.h>

#include "refbooks_windows_testing.h"

#include <forms/tests/list_form_fixture.h>
#include <rateconv/tests/fake_http_server.h>

#include <forms/lists/brx_db_grid.h>
#include <forms/lists/form_base_db_grid_dlg.h>
#include <forms/base/form_browser.h>
#include <forms/base/params_edit.h>
#include <forms/lists/nsi_select.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_kurs.h>
#include <refbooks/sprstd_kurs_import.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/fw_txt.h>
#include <core/model/pd_list_dataset.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_tree.h>

#include <testing/fake_http.h>
#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTcpServer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace zelmar::testing;

namespace {

// Every test starts from these rows. Only USD and EUR have is_model = 1, which is why the day
// dialog opens with two rows. PLN has no row, so its line in the bank file is the unknown
// currency. The single rate type has id 9601 but number (kod) 1, and the tests use both, so keep
// the two apart.
const char *const KursSeed[] = {
    // ISO 4217; USD is the base currency, BYN the national one
    "insert into currency (currency_id, kod, kod_digital, name, round_to, koef, is_model, owner) values (9001, 'USD', 840, 'Доллар США', 2, 1, 1, 'ADMIN')",
    "insert into currency (currency_id, kod, kod_digital, name, round_to, koef, is_model, owner) values (9002, 'EUR', 978, 'Евро', 2, 1, 1, 'ADMIN')",
    "insert into currency (currency_id, kod, kod_digital, name, round_to, koef, is_model, owner) values (9003, 'RUB', 643, 'Российский рубль', 2, 1000, 0, 'ADMIN')",
    "insert into currency (currency_id, kod, kod_digital, name, round_to, koef, is_model, nde, owner) values (9004, 'BYN', 933, 'Белорусский рубль', 2, 1, 0, 'Н', 'ADMIN')",
    "insert into kurs_types (id, name, currency_id, kod, owner) values (9601, 'Официальный', null, 1, 'ADMIN')",
};

// These must equal the currency_id values in KursSeed. Some checks below repeat the same ids as
// plain numbers in their SQL, so a change here has to be carried there as well.
constexpr qint64 Usd = 9001;
constexpr qint64 Eur = 9002;
constexpr qint64 Rub = 9003;

// One day ties the test data together: the bank file, the converter text, the rates page and the
// work date set in init() all mean 12 May 2010, and storedRate() looks at no other day.
QDate may12() { return QDate(2010, 5, 12); }

// A code-layout bank file of 12 May 2010, with TABs in one line.
QString bankFile()
{
    // The lines differ on purpose of coverage: "2 965,00" has a blank between thousands and a
    // decimal comma, "3775.43" has a dot, and the rouble is quoted per 1000, the koef of its seed
    // row. Three of the four currencies are known, so an import that skips PLN stores three rates.
    return QStringLiteral("          Октябрьская БПСБ\r\n"
                          "       Курсы иностранных валют\r\n"
                          " 12 Мая 2010 г.\r\n"
                          "Шкала Наименование валюты     Код  Курс\r\n"
                          "     1Доллар США  USD 2 965,00\r\n"
                          "     1Евро\tEUR\t3775.43\r\n"
                          "  1000Российский рубль  RUB 99 250,00\r\n"
                          "     1Злотый  PLN 950,00\r\n"
                          "\r\n");
}

// The converter's text of 12 May 2010 with the rates written with the separator.
QString converterText(const QString &separator, const QString &usdCode = QStringLiteral("USD"))
{
    // The placeholders let one text serve several cases. With "," the dollar line ends in 2965,00
    // and with "." in 2965.00, while usdCode can put the numeric code 840, the kod_digital of the
    // seed row, in place of the letters.
    return QStringLiteral("\r\nКурсы валют, установленные Нацбанком РБ.\r\nc 12 Мая 2010 года\r\n"
                          "  Шкала       Название валюты         Код   Официальн\r\n"
                          "     1Доллар США                    {usd}    2965{sep}00\r\n"
                          "     1Евро                          EUR    3775{sep}43\r\n"
                          "  1000Российский рубль              RUB   99 250{sep}00\r\n")
        .replace(QStringLiteral("{usd}"), usdCode)
        .replace(QStringLiteral("{sep}"), separator);
}

// The National Bank's rates page of 12 May 2010 in windows-1251.
QByteArray ratesPage()
{
    // Scale and currency name share one cell, as in "1000 Российский рубль", and the second
    // heading row leaves its cells unclosed, so a reader of this page has to cope with both. The
    // rates are the ones the bank file gives, which lets the tests expect the same stored values.
    const QString html = QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n"
        "<html><head><title>Курсы</title></head>\r\n"
        "<body><p class=title>Официальные курсы иностранных валют на 12.05.2010</p>\r\n"
        "<table class=\"stexttbl\" width=100%>\r\n"
        "<tr><th>Код</th><th>Валюта</th><th>Курс</th></tr>\r\n"
        "<tr><td>Код<td>Шкала<td>Курс\r\n"
        "<tr><td>840</td><td>1 Доллар США</td><td>2965,00</td></tr>\r\n"
        "<tr><td>978</td><td>1 Евро</td><td>3775,43</td></tr>\r\n"
        "<tr><td>643</td><td>1000 Российский рубль</td><td>99250,00</td></tr>\r\n"
        "</table></body></html>\r\n");
    QByteArray bytes;
    EncodeWindows1251(html, bytes, nullptr);
    return bytes;
}

// Every value of the columns shows whole in the list's default layout (a button column keeps the
// button's room beside its text).
void checkValuesShowWhole(TFormBaseDBGrid *form, const QStringList &fields)
{
    // A failed check in here returns from this helper only. The calling test is marked as failed
    // but carries on with its next statement.
    DataGrid *grid = form->DBGrid();
    QAbstractItemModel *model = grid->view()->model();
    const QFontMetrics fm = grid->view()->fontMetrics();
    QVERIFY(model->rowCount() > 0);
    for (const QString &field : fields) {
        const int c = grid->columnByField(field);
        QVERIFY2(c >= 0, qPrintable(field));
        // A text 60 pixels wide needs a column of at least 68 pixels, or 86 when the column has a
        // button. An empty value fails too, so the fields passed in must be filled in every row.
        const int button = grid->column(c).kind() == GridColumnKind::Button ? 18 : 0;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QString text = model->index(r, c).data().toString();
            QVERIFY2(!text.isEmpty() && fm.horizontalAdvance(text) + 8 + button <= grid->columnWidth(c),
                     qPrintable(QStringLiteral("%1: \"%2\" in %3 px").arg(field, text).arg(grid->columnWidth(c))));
        }
    }
}

} // namespace

// Each test replaces the questions a window would ask with handlers, opens the window through one
// of the open helpers, works its widgets and then reads the outcome back from the database with
// plain(). Messages are gathered in m_messages or in the environment's own list, depending on who
// reports them. Handlers must be in place before the click that needs them, since the windows do
// their work inside that click.
class TestKursWindows : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestKursWindows() : ListFormFixture(QStringLiteral("kurs-windows")) {}

private Q_SLOTS:
    // Runs before every test function and again before every data row, so each starts on a fresh
    // environment. makeEnv() has to come first, because everything after it needs the environment
    // or its session.
    void init()
    {
        QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/core/system/texts/"));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/forms/texts/"));
        LoadNamedTextFolder(sourceDir() + QStringLiteral("/refbooks/sql/"));
        RegisterSysClasses();
        RegisterCommonClasses();
        RegisterRefbooksClasses();
        RegisterRefbooksWindows();
        for (const char *sql : KursSeed)
            exec(QString::fromUtf8(sql));
        // storeRate() draws its ids from this sequence. The restart moves them into the 9700
        // range, away from the seed ids 9001 to 9004 and 9601.
        exec(QStringLiteral("create sequence seq_kurs_test"));
        session()->Commit();
        exec(QStringLiteral("alter sequence seq_kurs_test restart with 9700"));
        // With USD as the base currency its rate to itself is 1, which is what the tests expect in
        // kurs_base. 9004 is the BYN row of the seed.
        SetBaseCurrencyID(session(), TObjectID::fromInt(Usd));
        SetNdeCurrencyID(session(), TObjectID::fromInt(9004));
        // The browser and the day dialog open on the work date, and the daily list leaves out
        // rates later than it.
        SetDateWork(session(), TDateTime::fromDate(may12()));
        session()->Commit();
        QVERIFY(m_dir.isValid());
        // The test object lives through all the tests, so texts left by the previous one have to
        // go. The tests compare this list as a whole, and one stray message would fail them.
        m_messages.clear();
        SetKursMessageHandler([this](const QString &text) { m_messages << text; });
        m_fakeArgs = m_dir.filePath(QStringLiteral("args.txt"));
        // The converter is a separate process and inherits the environment, so these variables
        // steer the fake one. They also survive from test to test: the delay and the exit code of
        // an earlier row must be unset here, and the old arguments file removed so that its
        // absence proves the converter was not started.
        qputenv("FAKE_RATECONV_ARGS", QFile::encodeName(m_fakeArgs));
        qunsetenv("FAKE_RATECONV_SLEEP");
        qunsetenv("FAKE_RATECONV_EXIT");
        QFile::remove(m_fakeArgs);
    }
    void cleanup()
    {
        // The handlers are set through free functions and outlive the test that set them. Many
        // capture that test's local variables by reference, so leaving one installed would let a
        // later call write to variables that no longer exist.
        SetKursMessageHandler({});
        SetKursChoiceAsker({});
        SetKursUpdateAsker({});
        SetKursFileChooser({});
        SetSelectFromNsiHandler({});
        SetSystemBrowserOpener({});
        SetKursReplaceAsker({});
        dropEnv();
        m_params.clear();
    }

    void importReadsTheFileAndStoresItsRates();
    void importRefusals_data();
    void importRefusals();
    void importCancelInTheQuestionWindowStoresNothing();
    void importKeepsLayoutAndRateTypePerUser();
    void importChoosesAnUnknownCurrencyFromTheBook();
    void dailyLoadRunsTheConverterBesideTheProgram();
    void dailyLoadReadsBothSeparatorsAndNumericCodes();
    void loadFailures_data();
    void loadFailures();
    void missingConverterIsReportedAndNothingElseHappens();
    void monthlyLoad();
    void rateconvEndToEnd();
    void browserShowsTheDaysPage();
    void browserGivesUpATricklingPage();
    void browserSaysTheServiceIsNotReachable();
    void dayDialogStoresTheFilledRows();
    void dayDialogReplacesOnlyAfterYes_data();
    void dayDialogReplacesOnlyAfterYes();
    void dayDialogWithoutTemplateOrDate();
    void currencyDetailsInsertsChecksAndRefuses();
    void currencyDetailsWithoutListTypeOneIsReadOnly();
    void dailyRatesListAndItsPopup();
    void rateTypeWindowsChooseTheirReferences();

private:
    int rateCount() { return plain(QStringLiteral("select count(*) from currency_kurs")).toInt(); }
    // Only a row dated 12 May 2010 at midnight is found. An empty result converts to 0, so a
    // missing rate shows up in a comparison as 0 and not as an error of its own.
    double storedRate(qint64 currency)
    {
        return plain(QStringLiteral("select kurs from currency_kurs where currency_id = ? and dat = ?"),
                     {currency, QDateTime(may12(), QTime(0, 0))})
            .toDouble();
    }
    // QVERIFY cannot be used in a function that returns a value, because it expands to a plain
    // return; the helpers that return something therefore only warn. A file that could not be
    // written shows up later as a failed check in the test. An existing file of that name is
    // overwritten, and the data is on disk once the local QFile is destroyed on return.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qWarning("cannot write %s", qPrintable(path));
        return path;
    }
    // The window is shown and waited for before it is handed over, since tests send it key presses
    // and take screenshots. The caller owns it and closes it by letting the pointer go.
    std::unique_ptr<TFormKursImport> openImport()
    {
        auto form = std::make_unique<TFormKursImport>(nullptr, QStringLiteral("DEF"));
        form->SetSession(session());
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the import window was not shown");
        return form;
    }
    // Chooses the file and the rate type number 1 through the window's buttons.
    void chooseFileAndType(TFormKursImport *form, const QString &path)
    {
        SetKursFileChooser([path](QWidget *) { return path; });
        // Returning false leaves a request for any other book unanswered. The value for node 6065
        // is the rate type's number 1, not its id 9601. This call replaces whatever selection
        // handler was set before, so a test with its own handler must install it after calling
        // this method.
        SetSelectFromNsiHandler([](const TNsiChoice &choice, QVariant &value) {
            if (choice.NodeNum != 6065)
                return false;
            value = 1;
            return true;
        });
        form->btFile->click();
        form->btKod->click();
    }
    // The node's filter name holds the start of the page address and the window adds the date:
    // ".../kurs/" becomes ".../kurs/2010-05-12". Without an address it is a path in the temporary
    // folder, so tests of the converter need no server.
    std::unique_ptr<TFormBrowserKurs> openBrowser(const QString &address = QString())
    {
        TpdTree *node = env->addNode(env->testFolderId(), QStringLiteral("Курсы валют"), 6066,
                                     QStringLiteral("TFormBrowserKurs"));
        node->SetFilterName(address.isEmpty() ? m_dir.filePath(QStringLiteral("page_")) : address);
        auto form = std::make_unique<TFormBrowserKurs>(nullptr, QStringLiteral("DEF"));
        // The node and the time-outs have to be set before show(), because the first page has
        // already been tried by the time this function returns. Both time-outs are in seconds,
        // kept short so that a hanging converter or server costs a test about two seconds.
        form->SetTreeNode(node);
        form->SetConverterTimeout(2);
        form->SetPageTimeout(2);
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the browser was not shown");
        return form;
    }
    // The variable names the file whose content the fake converter prints. It must be set before
    // the load button is clicked, since the process takes its environment at the start. A second
    // call rewrites the same file.
    void setConverterOutput(const QByteArray &bytes)
    {
        qputenv("FAKE_RATECONV_OUTPUT", QFile::encodeName(writeFile(QStringLiteral("out.txt"), bytes)));
    }
    // A load ends with a line that gives its verdict, either the success text or "Ошибка
    // загрузки". If the log ended in a line break this would return an empty string.
    QString lastLogLine(TFormBrowserKurs *form) { return form->Memo->toPlainText().split(u'\n').last(); }
    // The daily load finds the converter in this folder beside the test program without any
    // setting. The tests that want another program, or none, set LoaderKursDailyPath; the monthly
    // load has to be pointed here explicitly.
    QString fakeConverter() const
    {
        return QCoreApplication::applicationDirPath() + QStringLiteral("/DuvOvud/rateconv");
    }

    // The caller keeps ownership of the rate and has to declare it before the form, so that the
    // form is destroyed first. The details are loaded before the window is shown, and the rows can
    // be edited as soon as this returns.
    std::unique_ptr<TFormCurrencyKursDayAdd> openDayDialog(TpdCurrencyKurs &rate)
    {
        auto &params = *m_edit.emplace_back(
            std::make_unique<TParamsEdit>(&rate, TParamsEdit::mdInsert, session()));
        std::unique_ptr<TFormCurrencyKursDayAdd> form(static_cast<TFormCurrencyKursDayAdd *>(
            TFormBaseDBGridDlg::CreateWithParams(&TFormCurrencyKursDayAdd::staticMetaObject, &params,
                                                 QStringLiteral("DEF"))));
        form->LoadDetails();
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the dialog was not shown");
        return form;
    }
    // Form picks both the class that is created, through its staticMetaObject, and the type of the
    // cast, so the unchecked static_cast holds. The list type goes into the parameters and into
    // the form itself before show(). For the currency details, listParam is a pair: currency id,
    // then rate type number.
    template <typename Form>
    std::unique_ptr<Form> openList(int listType = 0, const QVariant &listParam = QVariant())
    {
        TParamsDBGrid &params = *m_params.emplace_back(std::make_unique<TParamsDBGrid>());
        params.ListType = listType;
        params.ListParam = listParam;
        std::unique_ptr<Form> form(static_cast<Form *>(
            TFormBaseDBGrid::CreateWithParams(&Form::staticMetaObject, &params, QStringLiteral("DEF"))));
        form->ListType = listType;
        form->show();
        if (!QTest::qWaitForWindowExposed(form.get()))
            qWarning("the list was not shown");
        return form;
    }
    // Types a rate into the dialog's row of the currency.
    void enterRate(TFormCurrencyKursDayAdd *form, const QString &kod, double kurs)
    {
        TPDListDataset *ds = form->Dataset();
        for (int row = 0; row < ds->RecordCount(); ++row) {
            if (ds->Value(row, ds->FieldIndex(QStringLiteral("CurrencyKod"))).toString() != kod)
                continue;
            ds->SetCurrentRow(row);
            ds->Edit();
            ds->SetFieldValue(QStringLiteral("Kurs"), kurs);
            ds->Post();
            return;
        }
        QFAIL(qPrintable(QStringLiteral("no row of ") + kod));
    }
    // The date goes in as ISO text, for example '2010-05-11', always with rate type 1 and koef 1.
    // arg() writes a double with six significant digits: 2960 or 3775.43 come through exactly, a
    // longer rate would be rounded. The commit makes the row permanent before a window reads it.
    void storeRate(qint64 currency, const QDate &date, double kurs)
    {
        exec(QStringLiteral("insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs_type_id, kurs, "
                            "koef) values (gen_id(seq_kurs_test, 1), '%1', %2, 1, 9601, %3, 1)")
                 .arg(date.toString(Qt::ISODate))
                 .arg(currency)
                 .arg(kurs));
        session()->Commit();
    }

    // Own the parameter objects given to the lists. Each sits behind its own pointer, so its
    // address stays the same when the vector grows. cleanup() empties the vector after the test's
    // forms are gone.
    std::vector<std::unique_ptr<TParamsDBGrid>> m_params;
    std::vector<std::unique_ptr<TParamsEdit>> m_edit;
    QTemporaryDir m_dir;
    QStringList m_messages;
    QString m_fakeArgs;
};

void TestKursWindows::importReadsTheFileAndStoresItsRates()
{
    const QString path = writeFile(QStringLiteral("kurs.txt"), TextToCp866(bankFile()));
    auto form = openImport();
    // There is nothing to import yet. After the file and the rate type are chosen the button comes
    // alive, while ComboBoxFun, the choice of file layout, is locked because the file has been
    // read with it.
    QVERIFY(!form->btImport->isEnabled());
    chooseFileAndType(form.get(), path);
    QCOMPARE(form->edDate->date(), may12());
    QCOMPARE(form->edKod->text(), QStringLiteral("1"));
    QVERIFY(form->btImport->isEnabled());
    QVERIFY(!form->ComboBoxFun->isEnabled());
    // decoded from CP866, TABs as two blanks
    QVERIFY(form->Memo->toPlainText().contains(QStringLiteral("     1Евро  EUR  3775.43")));
    // the unknown PLN is skipped in the question window
    QStringList questions;
    // Without this handler the unknown currency would open a modal window. Skip drops just that
    // one line: of the four lines USD, EUR and RUB are stored, hence the three rows counted at the
    // end.
    SetKursChoiceAsker([&](QWidget *, const QString &message) {
        questions << message;
        return TKursChoice::Skip;
    });
    form->cbNew->setChecked(true);
    saveScreenshot(form.get(), QStringLiteral("kurs_import"));
    // F9 has to do the same as the import button, which the other tests click.
    QTest::keyClick(form.get(), Qt::Key_F9);
    QCOMPARE(questions, QStringList{QStringLiteral("В справочнике валют не найдена валюта с кодом PLN")});
    QCOMPARE(m_messages, QStringList{QStringLiteral("Импорт курсов завершён успешно")});
    QCOMPARE(storedRate(Usd), 2965.0);
    QCOMPARE(storedRate(Eur), 3775.43);
    QCOMPARE(storedRate(Rub), 99250.0);
    QCOMPARE(plain(QStringLiteral("select kurs_base from currency_kurs where currency_id = 9001")).toDouble(), 1.0);
    QCOMPARE(rateCount(), 3);
}

void TestKursWindows::importRefusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("chooseType");
    QTest::addColumn<bool>("clearMemo");
    QTest::addColumn<QString>("message");
    // A small first letter in the month is enough to make the date unreadable, so the month's name
    // is matched with regard to case. The next row has only two lines, while the date stands in
    // the third line of a good file.
    QTest::newRow("unreadable date") << bankFile().replace(QStringLiteral("Мая"), QStringLiteral("мая")) << true
                                     << false << "Плохой формат даты в файле";
    QTest::newRow("two lines") << "Октябрьская БПСБ\r\nКурсы\r\n" << true << false << "Плохой формат даты в файле";
    QTest::newRow("no rate type") << bankFile() << false << false << "Не указан тип курсов";
    // The file itself is good here. The refusal after clearing the memo shows that the import
    // takes its data from the text in the window and does not read the file again.
    QTest::newRow("empty memo") << bankFile() << true << true << "Для импорта курсов нет информации";
}

void TestKursWindows::importRefusals()
{
    QFETCH(QString, text);
    QFETCH(bool, chooseType);
    QFETCH(bool, clearMemo);
    QFETCH(QString, message);
    const QString path = writeFile(QStringLiteral("kurs.txt"), TextToCp866(text));
    auto form = openImport();
    SetKursFileChooser([path](QWidget *) { return path; });
    form->btFile->click();
    if (chooseType) {
        SetSelectFromNsiHandler([](const TNsiChoice &, QVariant &value) {
            value = 1;
            return true;
        });
        form->btKod->click();
    }
    if (clearMemo)
        form->Memo->clear();
    // For the two bad dates the message already came when the file was chosen, and the button
    // stays disabled. For the other rows the click brings it. In both cases exactly one message is
    // expected.
    if (form->btImport->isEnabled())
        form->btImport->click();
    QCOMPARE(m_messages, QStringList{message});
    // After a file with a bad date the window goes back to its empty state: no text, no import,
    // and the layout choice open, so that the user can try the other layout.
    if (message == QStringLiteral("Плохой формат даты в файле")) {
        QVERIFY(!form->btImport->isEnabled());
        QVERIFY(form->ComboBoxFun->isEnabled());
        QVERIFY(form->Memo->toPlainText().isEmpty());
    }
    QCOMPARE(rateCount(), 0);
}

void TestKursWindows::importCancelInTheQuestionWindowStoresNothing()
{
    // This rate lies on the same day and type as the EUR line of the file, and the update question
    // is answered with Yes. PLN comes last in the file, after USD, EUR and RUB, so the cancel has
    // to undo work on the earlier lines: one row must remain, still at 3500 and not 3775.43.
    exec(QStringLiteral("insert into currency_kurs (id, dat, currency_id, kurs_type_kod, kurs_type_id, kurs, koef) "
                        "values (9701, '2010-05-12', 9002, 1, 9601, 3500, 1)"));
    session()->Commit();
    const QString path = writeFile(QStringLiteral("kurs.txt"), TextToCp866(bankFile()));
    auto form = openImport();
    chooseFileAndType(form.get(), path);
    form->cbNew->setChecked(true);
    SetKursUpdateAsker([](QWidget *, const QString &, bool) { return TKursUpdateAnswer::Yes; });
    // the question window itself: "Отменить импорт"
    QString shown;
    // No choice handler is set here, so the real window opens. The answer has to be arranged
    // before the click, which does not return while the modal window is open. Any other modal
    // window is simply closed, which keeps the test from hanging on it.
    answerModal([&shown](QWidget *modal) {
        auto *choose = qobject_cast<TFormKursImportChoose *>(modal);
        if (!choose) {
            modal->close();
            return;
        }
        shown = choose->lbMessage->text();
        saveScreenshot(choose, QStringLiteral("kurs_import_choose"));
        choose->btCancel->click();
    });
    form->btImport->click();
    QCOMPARE(shown, QStringLiteral("В справочнике валют не найдена валюта с кодом PLN"));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(rateCount(), 1);
    QCOMPARE(storedRate(Eur), 3500.0);
}

void TestKursWindows::importKeepsLayoutAndRateTypePerUser()
{
    // The block destroys the first window before the second one opens, so the layout and the rate
    // type seen there can come only from what was saved.
    const QString path = writeFile(QStringLiteral("kurs.txt"), TextToCp866(bankFile()));
    {
        auto form = openImport();
        QCOMPARE(form->ComboBoxFun->currentIndex(), 0);
        chooseFileAndType(form.get(), path);
        // Reading the file has locked the layout choice, so it is opened again before the second
        // layout is selected.
        form->ComboBoxFun->setEnabled(true);
        form->ComboBoxFun->setCurrentIndex(1);
        form->close();
    }
    auto form = openImport();
    QCOMPARE(form->ComboBoxFun->currentIndex(), 1);
    QCOMPARE(form->edKod->text(), QStringLiteral("1"));
}

void TestKursWindows::importChoosesAnUnknownCurrencyFromTheBook()
{
    const QString path = writeFile(QStringLiteral("kurs.txt"), TextToCp866(bankFile()));
    SetKursChoiceAsker([](QWidget *, const QString &) { return TKursChoice::FromBook; });
    // without the currency book in the tree the line is skipped with a message
    {
        auto form = openImport();
        chooseFileAndType(form.get(), path);
        form->cbNew->setChecked(true);
        // This message goes to the environment's list and not to m_messages. The list is cleared
        // first because it is compared as a whole.
        env->clearMessages();
        form->btImport->click();
        QCOMPARE(env->messages(), QStringList{QStringLiteral("Не могу найти справочник Валюты - 6009")});
        QCOMPARE(rateCount(), 3);
    }
    // Without the three rates of the first part the second import starts from an empty table. It
    // then meets no existing rates to ask about, and the final count of four is its own work
    // alone.
    exec(QStringLiteral("delete from currency_kurs"));
    session()->Commit();
    // The currency book is looked up in the tree by its number 6009, so the new node has to be
    // loaded into the tree before the import can find it.
    env->addNode(env->testFolderId(), QStringLiteral("Валюты"), 6009, QStringLiteral("TFormCurrency"));
    env->reloadTree();
    auto form = openImport();
    chooseFileAndType(form.get(), path);
    form->cbNew->setChecked(true);
    int asked = 0;
    // Installed after chooseFileAndType(), which sets a selection handler of its own and would
    // replace this one. The currency is answered with an object id, unlike the rate type, which is
    // answered with its number.
    SetSelectFromNsiHandler([&asked](const TNsiChoice &choice, QVariant &value) {
        if (choice.NodeNum != 6009)
            return false;
        ++asked;
        value = QVariant::fromValue(TObjectID::fromInt(9004));
        return true;
    });
    form->btImport->click();
    QCOMPARE(asked, 1);
    // PLN's rate went to the currency chosen for it
    QCOMPARE(plain(QStringLiteral("select kurs from currency_kurs where currency_id = 9004")).toDouble(), 950.0);
    QCOMPARE(rateCount(), 4);
}

void TestKursWindows::dailyLoadRunsTheConverterBesideTheProgram()
{
    QVERIFY2(QFileInfo(fakeConverter()).isExecutable(), qPrintable(fakeConverter()));
    setConverterOutput(converterText(QStringLiteral(",")).toUtf8());
    auto form = openBrowser();
    QCOMPARE(form->edDate->date(), may12());
    QCOMPARE(form->cbKursType->currentText(), QStringLiteral("Ежедневные"));
    QCOMPARE(form->cbCurrencies->currentText(), QStringLiteral("Не создавать"));
    // The click returns only when the converter has ended and its rates are imported, so the
    // arguments file, the log and the table can be checked straight away. The date is passed with
    // a two-digit year, 12.05.10.
    form->btLoad->click();
    QFile args(m_fakeArgs);
    QVERIFY(args.open(QIODevice::ReadOnly));
    QCOMPARE(args.readAll(), QByteArray("-date=12.05.10\n"));
    // the test's locale is UTF-8, so is the converter's console text
    QVERIFY(form->Memo->toPlainText().contains(QStringLiteral("Доллар США")));
    QCOMPARE(lastLogLine(form.get()), QStringLiteral("Курсы успешно загружены!"));
    QCOMPARE(m_messages, QStringList{QStringLiteral("Импорт курсов завершён успешно")});
    QCOMPARE(storedRate(Usd), 2965.0);
    QCOMPARE(storedRate(Rub), 99250.0);
    saveScreenshot(form.get(), QStringLiteral("kurs_browser_loaded"));

    // a second load replaces the log
    setConverterOutput(converterText(QStringLiteral(",")).toUtf8());
    // The rates of the first load are already stored, so this run comes to the update question.
    // The answer No keeps them, and the load still ends as a success.
    SetKursUpdateAsker([](QWidget *, const QString &, bool) { return TKursUpdateAnswer::No; });
    form->btLoad->click();
    const QStringList log = form->Memo->toPlainText().split(u'\n');
    QCOMPARE(log.count(QStringLiteral("Курсы успешно загружены!")), 1);
    QVERIFY(form->Memo->toPlainText().contains(QStringLiteral("Курсы валют, установленные Нацбанком РБ.")));
}

void TestKursWindows::dailyLoadReadsBothSeparatorsAndNumericCodes()
{
    auto form = openBrowser();
    // One text mixes both kinds of code: USD is given as 840, EUR and RUB by letters. Together
    // with the comma version of the previous test this covers both decimal separators.
    setConverterOutput(converterText(QStringLiteral("."), QStringLiteral("840")).toUtf8());
    form->btLoad->click();
    QCOMPARE(lastLogLine(form.get()), QStringLiteral("Курсы успешно загружены!"));
    QCOMPARE(storedRate(Usd), 2965.0);
    QCOMPARE(storedRate(Eur), 3775.43);
    QCOMPARE(storedRate(Rub), 99250.0);
}

void TestKursWindows::loadFailures_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("exitCode");
    QTest::addColumn<QString>("sleep");
    QTest::addColumn<QString>("logLine");
    // The printed text is a good one, so only the exit code can make this load fail. In the next
    // two rows it is the reverse: the code is 0 and the text has no rates, and the log must show
    // what the converter printed.
    QTest::newRow("exit code 1") << converterText(QStringLiteral(",")) << "1" << ""
                                 << "Программа загрузки курсов завершилась с кодом 1";
    QTest::newRow("two lines") << "\r\nКурсы валют\r\n" << "0" << "" << "Курсы валют";
    QTest::newRow("no data line") << "\r\nКурсы валют\r\nКурсы валют на 12.05.2010 отсутствуют\r\n" << "0" << ""
                                  << "Курсы валют на 12.05.2010 отсутствуют";
    // The converter sleeps for 30 seconds against a limit of 1, the number that the expected
    // message repeats. SetConverterTimeout(1) in the test replaces the 2 seconds set by
    // openBrowser().
    QTest::newRow("hang") << converterText(QStringLiteral(",")) << "0" << "30"
                          << "Программа загрузки курсов не ответила за 1 с";
}

void TestKursWindows::loadFailures()
{
    QFETCH(QString, output);
    QFETCH(QString, exitCode);
    QFETCH(QString, sleep);
    QFETCH(QString, logLine);
    setConverterOutput(output.toUtf8());
    qputenv("FAKE_RATECONV_EXIT", exitCode.toLatin1());
    // An empty value leaves the variable unset, as init() made it, and does not set it to an empty
    // string.
    if (!sleep.isEmpty())
        qputenv("FAKE_RATECONV_SLEEP", sleep.toLatin1());
    auto form = openBrowser();
    form->SetConverterTimeout(1);
    form->btLoad->click();
    QCOMPARE(lastLogLine(form.get()), QStringLiteral("Ошибка загрузки"));
    QVERIFY2(form->Memo->toPlainText().contains(logLine), qPrintable(form->Memo->toPlainText()));
    QCOMPARE(rateCount(), 0);
}

void TestKursWindows::missingConverterIsReportedAndNothingElseHappens()
{
    auto form = openBrowser();
    // The setting is changed after the window was opened and still counts, so the path is read at
    // the moment of the load. The old log must survive, because a converter that cannot be started
    // fails before the log is replaced.
    SetConstValue(session(), QStringLiteral("LoaderKursDailyPath"), m_dir.filePath(QStringLiteral("none/rateconv")));
    form->Memo->setPlainText(QStringLiteral("прежний лог"));
    env->clearMessages();
    form->btLoad->click();
    QCOMPARE(env->messages(), QStringList{QStringLiteral("Could not execute command line!")});
    QCOMPARE(form->Memo->toPlainText(), QStringLiteral("прежний лог"));
    QCOMPARE(rateCount(), 0);
}

void TestKursWindows::monthlyLoad()
{
    // The monthly layout differs from the daily one: the date is in the third line, the rates
    // begin in the ninth, and the lines carry no currency code, so the currency has to be found by
    // its name.
    const QString monthly = QStringLiteral("a\r\nb\r\nc 12 Мая 2010\r\nd\r\ne\r\nf\r\ng\r\nh\r\n"
                                           "1 Доллар США  2965,00\r\n"
                                           "1 Евро  3775,43\r\n"
                                           "\r\n");
    auto form = openBrowser();
    form->cbKursType->setCurrentIndex(1);
    // Counts the rows of the constant that holds the date of the last load: 0 as long as no load
    // has succeeded.
    const auto lastDat = [this] {
        return plain(QStringLiteral("select count(*) from constants where upper(kod) = "
                                    "'SPRSTD_CURRENCY_KURS_LAST_DAT'"))
            .toInt();
    };
    // without the setting, or with a setting naming no file: the message names the setting
    for (const QString &setting : {QString(), m_dir.filePath(QStringLiteral("rateconv_month"))}) {
        SetConstValue(session(), QStringLiteral("LoaderKursMonthPath"), setting);
        form->btLoad->click();
        QVERIFY2(form->Memo->toPlainText().contains(QStringLiteral("LoaderKursMonthPath")),
                 qPrintable(form->Memo->toPlainText()));
        QCOMPARE(lastLogLine(form.get()), QStringLiteral("Ошибка загрузки"));
    }
    // The fake converter writes this file whenever it runs, so its absence proves that neither of
    // the two attempts started a program.
    QVERIFY(!QFile::exists(m_fakeArgs));
    SetConstValue(session(), QStringLiteral("LoaderKursMonthPath"), fakeConverter());
    session()->Commit();
    // a failed run writes no date
    setConverterOutput(monthly.toUtf8());
    // The text is already good, so this run fails by its exit code alone. The same text with code
    // 0 then stores the rates and the date, which shows that the date depends on the success of
    // the run.
    qputenv("FAKE_RATECONV_EXIT", "1");
    form->btLoad->click();
    QCOMPARE(lastLogLine(form.get()), QStringLiteral("Ошибка загрузки"));
    QCOMPARE(lastDat(), 0);
    qputenv("FAKE_RATECONV_EXIT", "0");
    form->btLoad->click();
    QCOMPARE(lastLogLine(form.get()), QStringLiteral("Курсы успешно загружены!"));
    QCOMPARE(storedRate(Usd), 2965.0);
    QCOMPARE(storedRate(Eur), 3775.43);
    QCOMPARE(plain(QStringLiteral("select fvalue from constants where upper(kod) = 'SPRSTD_CURRENCY_KURS_LAST_DAT'"))
                 .toString(),
             QStringLiteral("12.05.2010"));
}

void TestKursWindows::rateconvEndToEnd()
{
#ifndef RATECONV_EXE_PATH
    QSKIP("the rates converter is not part of this build");
#else
    TFakeHttpServer bank;
    bank.setPage("/statistics/rates/RatesDaily.asp?fromDate=2010-05-12", ratesPage());
    // The real converter inherits this variable and asks the local server in place of the bank. It
    // is removed right after the load, so that no later process is sent to a server that has gone.
    qputenv("RATECONV_HOST", bank.hostAndPort().toLatin1());
    SetConstValue(session(), QStringLiteral("LoaderKursDailyPath"), QStringLiteral(RATECONV_EXE_PATH));
    session()->Commit();
    auto form = openBrowser();
    // The real program makes a request and parses the page, so it gets 30 seconds and not the 2
    // that suffice for the fake one.
    form->SetConverterTimeout(30);
    form->btLoad->click();
    qunsetenv("RATECONV_HOST");
    QCOMPARE(bank.requests(), QList<QByteArray>{"/statistics/rates/RatesDaily.asp?fromDate=2010-05-12"});
    QVERIFY2(lastLogLine(form.get()) == QStringLiteral("Курсы успешно загружены!"),
             qPrintable(form->Memo->toPlainText()));
    QVERIFY(form->Memo->toPlainText().contains(QStringLiteral("Доллар США")));
    QCOMPARE(storedRate(Usd), 2965.0);
    QCOMPARE(storedRate(Eur), 3775.43);
    QCOMPARE(storedRate(Rub), 99250.0);
    // the converter leaves its text beside itself
    QFile::remove(QFileInfo(QStringLiteral(RATECONV_EXE_PATH)).absolutePath() + QStringLiteral("/12.05.2010.txt"));
#endif
}

void TestKursWindows::browserShowsTheDaysPage()
{
    TFakeHttpServer bank;
    // The server answers by path and query together, so each date is a page of its own. The
    // request of the first date comes from openBrowser(), the second from changing the date.
    const QByteArray path = "/statistics/rates/RatesDaily.asp?fromDate=";
    bank.setPage(path + "2010-05-12", ratesPage());
    bank.setPage(path + "2010-05-13", "<html><body><script>go()</script></body></html>");
    QList<QUrl> outside;
    // Must be set before the window opens, since the first page loads during openBrowser().
    // Returning true reports that the page was opened; the addresses are only collected, and no
    // real browser starts.
    SetSystemBrowserOpener([&outside](const QUrl &url) {
        outside << url;
        return true;
    });
    const QString base = QStringLiteral("http://") + bank.hostAndPort() + QString::fromLatin1(path);
    auto form = openBrowser(base);
    QCOMPARE(form->edUrl()->text(), base + QStringLiteral("2010-05-12"));
    QVERIFY(form->edBrowser()->PlainText().contains(QStringLiteral("Доллар США")));
    QVERIFY(!form->btBack()->isEnabled());
    saveScreenshot(form.get(), QStringLiteral("kurs_browser"));
    // a page that needs scripts opens in the system browser
    form->edDate->setDate(QDate(2010, 5, 13));
    QCOMPARE(outside, QList<QUrl>{QUrl(base + QStringLiteral("2010-05-13"))});
    QCOMPARE(form->edUrl()->text(), base + QStringLiteral("2010-05-13"));
    QVERIFY(form->btBack()->isEnabled());
    form->btBack()->trigger();
    QCOMPARE(form->edUrl()->text(), base + QStringLiteral("2010-05-12"));
    QVERIFY(form->btForward()->isEnabled());
    QVERIFY(form->edBrowser()->PlainText().contains(QStringLiteral("Доллар США")));
}

// A server that sends its page a byte at a time holds the window no longer than the page's total
// time-out: the page then opens in the system browser.
void TestKursWindows::browserGivesUpATricklingPage()
{
    // Something arrives every 50 ms, so a limit on silence alone would never run out. The window
    // has to limit the whole transfer, here to the 2 seconds that openBrowser() sets.
    zelmar::testing::FakeHttpServer slow([](const zelmar::testing::FakeHttpRequest &) {
        zelmar::testing::FakeHttpReply reply;
        reply.body = QByteArray(100000, 'x');
        reply.trickleMs = 50;
        return reply;
    });
    QList<QUrl> outside;
    SetSystemBrowserOpener([&outside](const QUrl &url) {
        outside << url;
        return true;
    });
    const QString base = slow.url(QStringLiteral("/kurs/"));
    // The page would take 5000 s: only the time-out ends it, and its page goes outside.
    auto form = openBrowser(base);
    QVERIFY(!slow.requests.isEmpty());
    QCOMPARE(outside, QList<QUrl>{QUrl(base + QStringLiteral("2010-05-12"))});
    QVERIFY(form->edBrowser()->PlainText().startsWith(QStringLiteral("Страница открыта в браузере")));
}

// Nothing listens at the address: the window says so in its own words, with the reason and the
// setting that holds the address, and hands nothing to the system browser.
void TestKursWindows::browserSaysTheServiceIsNotReachable()
{
    // Listening without a port number makes the system pick a free one. After close() nobody
    // answers on it, so a connection to that port is refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    QList<QUrl> outside;
    SetSystemBrowserOpener([&outside](const QUrl &url) {
        outside << url;
        return true;
    });
    const QString base = QStringLiteral("http://127.0.0.1:%1/kurs/").arg(port);
    auto form = openBrowser(base);
    SetSystemBrowserOpener({});
    QVERIFY(outside.isEmpty());
    const QString text = form->edBrowser()->PlainText();
    QVERIFY2(text.startsWith(QStringLiteral("Сервис курсов валют недоступен.")), qPrintable(text));
    QVERIFY2(text.contains(base + QStringLiteral("2010-05-12")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Причина: ")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("«Фильтр» свойств узла «Курсы валют»")), qPrintable(text));
    QVERIFY(!text.contains(QStringLiteral("Страница открыта в браузере")));
    QVERIFY2(text.contains(QStringLiteral("Причина: соединение с сервером не установлено")), qPrintable(text));
    // each choice of the bar shows its longest item whole beside its drop-down button
    for (QComboBox *box : {form->cbKursType, form->cbCurrencies}) {
        // The arrow's width is taken from the current style, so the check follows the platform's
        // look. With a text of 100 pixels and an arrow of 20 the box must be at least 140 pixels
        // wide.
        QStyleOptionComboBox option;
        option.initFrom(box);
        const int arrow = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).width();
        for (int i = 0; i < box->count(); ++i) {
            const int text = box->fontMetrics().horizontalAdvance(box->itemText(i));
            QVERIFY2(box->width() >= text + arrow + 20,
                qPrintable(QStringLiteral("%1: %2 < %3 + %4 + 20").arg(box->itemText(i)).arg(box->width()).arg(text).arg(arrow)));
        }
    }
    saveScreenshot(form.get(), QStringLiteral("kurs_browser_unreachable"));
}

void TestKursWindows::dayDialogStoresTheFilledRows()
{
    TpdCurrencyKurs rate(session());
    auto form = openDayDialog(rate);
    QVERIFY(form->windowTitle().startsWith(QStringLiteral("Ежедневные курсы валют")));
    QCOMPARE(form->edDate->date(), may12());
    // the only rate type is taken
    QCOMPARE(form->edKursType->text(), QStringLiteral("Официальный"));
    // One row for each currency with is_model = 1, which are USD and EUR in the seed.
    QCOMPARE(form->Dataset()->RecordCount(), 2);
    enterRate(form.get(), QStringLiteral("USD"), 2965);
    // The star at the front of the title marks changes that are not saved yet. It has to appear as
    // soon as the first rate is entered.
    QVERIFY(form->windowTitle().startsWith(QStringLiteral("*Ежедневные курсы валют")));
    saveScreenshot(form.get(), QStringLiteral("kurs_day_add"));
    form->btnOk()->click();
    session()->Commit();
    QVERIFY(m_messages.isEmpty());
    // the EUR row left at 0 is not stored
    QCOMPARE(rateCount(), 1);
    QCOMPARE(storedRate(Usd), 2965.0);
    QCOMPARE(plain(QStringLiteral("select kurs_type_kod from currency_kurs")).toInt(), 1);
}

void TestKursWindows::dayDialogReplacesOnlyAfterYes_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<double>("expected");
    QTest::newRow("no keeps the stored rate") << false << 2900.0;
    QTest::newRow("yes replaces it") << true << 3000.0;
}

void TestKursWindows::dayDialogReplacesOnlyAfterYes()
{
    QFETCH(bool, yes);
    QFETCH(double, expected);
    // A rate of 2900 already stands on the day and type for which the dialog will offer 3000.
    // Whatever the answer, one row must remain: Yes changes the stored rate and does not add a
    // second one.
    storeRate(Usd, may12(), 2900);
    QStringList questions;
    SetKursReplaceAsker([&](QWidget *, const QString &message) {
        questions << message;
        return yes;
    });
    TpdCurrencyKurs rate(session());
    auto form = openDayDialog(rate);
    enterRate(form.get(), QStringLiteral("USD"), 3000);
    form->btnOk()->click();
    session()->Commit();
    QCOMPARE(questions, QStringList{QStringLiteral("По валюте Доллар США\n найден курс на указанную дату. Заменить?")});
    QCOMPARE(rateCount(), 1);
    QCOMPARE(storedRate(Usd), expected);
}

void TestKursWindows::dayDialogWithoutTemplateOrDate()
{
    {
        TpdCurrencyKurs rate(session());
        auto form = openDayDialog(rate);
        // The smallest date of the field counts as no date. OK then has to report it and leave the
        // dialog open, so that what was typed is not lost.
        form->edDate->setDate(form->edDate->minimumDate());
        enterRate(form.get(), QStringLiteral("USD"), 2965);
        form->btnOk()->click();
        QCOMPARE(m_messages, QStringList{QStringLiteral("Не введена дата!")});
        QVERIFY(form->isVisible());
    }
    // Discards whatever the refused dialog left in the transaction before the seed is changed.
    // With no currency marked as a model the second dialog opens without rows, and OK has nothing
    // to store.
    session()->Rollback();
    exec(QStringLiteral("update currency set is_model = 0"));
    session()->Commit();
    TpdCurrencyKurs rate(session());
    auto form = openDayDialog(rate);
    QCOMPARE(form->Dataset()->RecordCount(), 0);
    form->btnOk()->click();
    session()->Commit();
    QCOMPARE(rateCount(), 0);
}

void TestKursWindows::currencyDetailsInsertsChecksAndRefuses()
{
    storeRate(Usd, QDate(2010, 5, 11), 2960);
    // List type 1 is what allows editing here; the next test opens the same data with type 0 and
    // gets a read-only list. The parameters select the USD rates of rate type number 1, so exactly
    // the stored row is shown.
    auto form = openList<TFormCurrencyDetails>(1, QVariantList{Usd, 1});
    QCOMPARE(form->RowCount(), 1);
    // the day after the latest rate of that number, and the base currency's rate to itself
    form->Action(QStringLiteral("aInsert"))->trigger();
    TPDListDataset *ds = form->Dataset();
    auto *made = qobject_cast<TpdCurrencyKurs *>(ds->GetCurrentObject());
    QVERIFY(made);
    QCOMPARE(made->Dat().toDate(), may12());
    QCOMPARE(made->KursBase(), 1.0);
    QCOMPARE(made->Koef(), 1);
    ds->SetFieldValue(QStringLiteral("Kurs"), 2965.0);
    ds->Post();
    QCOMPARE(storedRate(Usd), 2965.0);
    QCOMPARE(plain(QStringLiteral("select kurs_base from currency_kurs where dat = '2010-05-12'")).toDouble(), 1.0);
    checkValuesShowWhole(form.get(), {QStringLiteral("Dat"), QStringLiteral("KursType.Name"),
                                      QStringLiteral("CurrencyName"), QStringLiteral("Kurs")});
    saveScreenshot(form.get(), QStringLiteral("kurs_currency_details"));
    // a second rate on a day that has one is refused
    ds->Edit();
    ds->SetFieldValue(QStringLiteral("Dat"), QVariant::fromValue(TDateTime::fromDate(QDate(2010, 5, 11))));
    RunGuarded([&] { ds->Post(); });
    QCOMPARE(m_messages, QStringList{QStringLiteral("На эту дату найден курс")});
    QVERIFY(form->IsEditing());
    ds->Cancel();
    QCOMPARE(plain(QStringLiteral("select count(*) from currency_kurs where dat = '2010-05-11'")).toInt(), 1);
}

void TestKursWindows::currencyDetailsWithoutListTypeOneIsReadOnly()
{
    storeRate(Usd, QDate(2010, 5, 11), 2960);
    auto form = openList<TFormCurrencyDetails>(0, QVariantList{Usd, 1});
    QVERIFY(form->ListReadOnly());
    const int before = rateCount();
    // The action is triggered although the list is read-only. It must neither start an edit nor
    // add a row.
    form->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY(!form->IsEditing());
    QCOMPARE(rateCount(), before);
}

void TestKursWindows::dailyRatesListAndItsPopup()
{
    storeRate(Usd, QDate(2010, 5, 11), 2960);
    storeRate(Eur, QDate(2010, 5, 13), 3800); // after the work date
    auto form = openList<TFormCurrencyKurs>();
    TPDListDataset *ds = form->Dataset();
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("CurrencyKod")).toString(), QStringLiteral("USD"));
    QCOMPARE(form->CurrentFieldValue(QStringLiteral("KursType.Name")).toString(), QStringLiteral("Официальный"));
    QVERIFY(!form->Action(QStringLiteral("aEdit"))->isEnabled());
    checkValuesShowWhole(form.get(), {QStringLiteral("Dat"), QStringLiteral("KursType.Name"),
                                      QStringLiteral("CurrencyName"), QStringLiteral("Kurs")});
    saveScreenshot(form.get(), QStringLiteral("kurs_daily_list"));
    // Returning false means that nothing was chosen, so only the request itself is examined. Its
    // list type 1 and its pair of currency id and rate type number are the same values with which
    // the currency details are opened above.
    TNsiChoice asked;
    SetSelectFromNsiHandler([&asked](const TNsiChoice &choice, QVariant &) {
        asked = choice;
        return false;
    });
    form->aCurrencyRates->trigger();
    QCOMPARE(asked.NodeNum, 6010);
    QCOMPARE(asked.ListType, 1);
    QCOMPARE(asked.ListParam.toList().value(1).toInt(), 1);
    QCOMPARE(asked.ListParam.toList().value(0).value<TObjectID>(), TObjectID::fromInt(Usd));
    // insert: the daily-rates dialog, committed on OK, and the list shows the new day
    SetDateWork(session(), TDateTime::fromDate(QDate(2010, 5, 12)));
    bool rateParams = false;
    answerModal([this, &rateParams](QWidget *modal) {
        auto *dialog = qobject_cast<TFormCurrencyKursDayAdd *>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        // opened with the rates entry's own parameters, in insert mode over a new rate
        auto *params = dynamic_cast<TParamsKurs *>(dialog->EditParams());
        rateParams = params && params->Mode == TParamsEdit::mdInsert;
        enterRate(dialog, QStringLiteral("EUR"), 3775.43);
        dialog->btnOk()->click();
    });
    // The answer above was arranged first, because this call does not return until the dialog is
    // closed. The list then shows two records, USD of 11 May and EUR of 12 May, while the table
    // holds three: the EUR rate of 13 May is still later than the work date.
    form->Action(QStringLiteral("aInsert"))->trigger();
    QVERIFY(rateParams);
    QCOMPARE(storedRate(Eur), 3775.43);
    QCOMPARE(ds->RecordCount(), 2);
    // "Импорт курсов" opens the import window modally
    QString opened;
    answerModal([&opened](QWidget *modal) {
        opened = QLatin1String(modal->metaObject()->className());
        modal->close();
    });
    form->aImport->trigger();
    QCOMPARE(opened, QStringLiteral("TFormKursImport"));
}

void TestKursWindows::rateTypeWindowsChooseTheirReferences()
{
    auto types = openList<TFormKursType>();
    QCOMPARE(types->RowCount(), 1);
    // One handler serves both windows. A request for the currency book 6009 gets the EUR id, and
    // any other one gets the rate type's id 9601. It stays installed for the second window below.
    SetSelectFromNsiHandler([](const TNsiChoice &choice, QVariant &value) {
        value = QVariant::fromValue(TObjectID::fromInt(choice.NodeNum == 6009 ? Eur : 9601));
        return true;
    });
    // The choice only fills the current row; Post() writes it. The seed leaves currency_id null,
    // so the EUR id found afterwards can come only from this choice.
    types->ChooseCurrency();
    types->Dataset()->Post();
    QCOMPARE(plain(QStringLiteral("select currency_id from kurs_types where id = 9601")).toLongLong(), Eur);
    QCOMPARE(types->CurrentFieldValue(QStringLiteral("Currency.Kod")).toString(), QStringLiteral("EUR"));
    saveScreenshot(types.get(), QStringLiteral("kurs_types"));

    auto tasks = openList<TFormCourseTypeTask>();
    tasks->Action(QStringLiteral("aInsert"))->trigger();
    TPDListDataset *ds = tasks->Dataset();
    ds->SetFieldValue(QStringLiteral("Task"), QStringLiteral("Касса"));
    // Has to happen between the insert and Post(), while the new row is still being edited. The
    // column stores the rate type's id 9601, not the number 1 that the import window works with.
    tasks->ChooseKursType();
    ds->Post();
    QCOMPARE(plain(QStringLiteral("select kurs_types_id from course_type_task")).toLongLong(), 9601);
    QCOMPARE(plain(QStringLiteral("select task from course_type_task")).toString(), QStringLiteral("Касса"));
    saveScreenshot(tasks.get(), QStringLiteral("kurs_course_type_task"));
}

// Supplies main() with an application object that the widgets need. The .moc include after it is
// required because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestKursWindows)
#include "tst_kurs_windows.moc"
