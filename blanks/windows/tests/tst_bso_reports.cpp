// The blank reports on a real database, driven through their widgets: the invoice, the presence
// act, the presence list and the inventory of the old model, the selection lists, and the
// report-pattern forms with the blank-type frame and their shipped report folders. Printed
// reports are checked by the engine's text dump and the PDF's text.
#include <blanks/windows/bso_pattern_forms.h>
#include <blanks/windows/bso_report_forms.h>
#include <blanks/windows/bso_report_support.h>
#include <blanks/windows/bso_windows.h>
#include <blanks/windows/tests/bso_report_testing.h>

#include <blanks/bso_doc.h>
#include <blanks/bso_obj.h>

#include <reports/engine/rpt_engine.h>
#include <reports/engine/rpt_preview.h>
#include <reports/engine/rpt_renderer.h>
#include <reports/report_pattern.h>
#include <reports/windows/form_base_report_period.h>
#include <reports/windows/reports_windows.h>

#include <refbooks/refbooks.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/windows/sprstd_org_frames.h>
#include <refbooks/windows/sprstd_staff_forms.h>

#include <flow/flow.h>
#include <flow/windows/flow_windows.h>

#include <reports/report_registry.h>

#include <forms/base/form_base_mdi.h>
#include <forms/lists/nsi_select.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_ids.h>
#include <core/model/fw_list.h>
#include <core/model/zelmar_bin.h>
#include <core/script/fw_script.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sd_query_model.h>
#include <core/sql/sql_params.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_pd_common.h>

#include <forms/grid/data_grid.h>
#include <forms/grid/grid_export.h>
#include <forms/grid/grid_proxy_model.h>
#include <forms/grid/tests/grid_test_support.h>
#include <testing/widget_test.h>
#include <testing/zelmar_test.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace zelmar::testing;

namespace {

// March 2026. The own agency 20 with the desks 4 (Ivanov, 31) and 7 (Petrov, 32); the outside
// organisations 3, 9 and 11; the ticket type 5 of the airline code 421.
// Old model:
// - the closed arrival No 11 of 01.03 from organisation 3 to desk 4 (document 101): the packs
//   4212345000-4212345099 and 4212345200-4212345249;
// - the closed arrival of 01.03 (106): 1000-1099 and 6200-6299 of desk 4, 7000-7009 of desk 7;
//   6200-6299 was issued on 10.03 by the closed issue 104;
// - the closed arrival of 10.03 (103): 6100-6199 of desk 4;
// - the closed arrival of 01.03 to the organisations alone (102): 5000-5009 of organisation 3,
//   5100-5109 of 9 and 5200-5209 of 11.
// New model: the closed arrival of 01.03 (301) with 8000-8099 of desk 4, and that of 10.03 (302)
// with 8100-8149 of desk 7.
const char *const ReportRows[] = {
    "INSERT INTO org (org_id, name) VALUES (3, 'ОРГ А')",
    "INSERT INTO org (org_id, name) VALUES (9, 'ОРГ Б')",
    "INSERT INTO org (org_id, name) VALUES (11, 'ОРГ В')",
    "INSERT INTO org (org_id, name) VALUES (20, 'АГЕНТСТВО')",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (4, 'Касса 4', 20)",
    "INSERT INTO pdr (pdr_id, name, org_id) VALUES (7, 'Касса 7', 20)",
    "INSERT INTO people (id, name) VALUES (21, 'Иванов И.И.')",
    "INSERT INTO people (id, name) VALUES (22, 'Петров П.П.')",
    "INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (31, 21, 4, 1)",
    "INSERT INTO employes (id, people_id, pdr_id, is_mol) VALUES (32, 22, 7, 1)",
    "INSERT INTO currency (currency_id, kod, name) VALUES (42, 'BYN', 'Белорусский рубль')",
    "INSERT INTO bso_form (ID, name) VALUES (1, 'Пассажирский билет')",
    "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, count_coupon, kod_avia, org_id)"
    " VALUES (5, 'TKT/421', 12, 'TKT', 'Билет 421', 1, 4, '421', 3)",
    "INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pdr_tgt_id, mol_tgt_id, pcount, doc_type_id)"
    " VALUES (101, 2, 11, '2026-03-01', 3, 4, 31, 150, 1)",
    "INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pdr_tgt_id, mol_tgt_id, pcount, doc_type_id)"
    " VALUES (106, 2, 12, '2026-03-01', 3, 4, 31, 210, 1)",
    "INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pdr_tgt_id, mol_tgt_id, pcount, doc_type_id)"
    " VALUES (103, 2, 13, '2026-03-10', 3, 4, 31, 100, 1)",
    "INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pdr_src_id, mol_src_id, pcount, doc_type_id)"
    " VALUES (104, 2, 1, '2026-03-10', 9, 4, 31, 100, -1)",
    "INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pcount, doc_type_id)"
    " VALUES (102, 2, 2, '2026-03-01', 3, 30, 4)",
};

// One row of the old model's bso_obj table. init() turns each entry into an INSERT, and a zero or
// a null pointer in an optional field becomes NULL there, so a pack without a desk is found by
// "pdr_id is null".
struct TPack
{
    int id;
    // Both ends belong to the pack, so its size is end - start + 1: 1000-1099 is 100 blanks. The
    // ten-digit numbers such as 4212345000 do not fit a 32-bit int, hence qint64.
    qint64 start, end;
    // Written to both doc_create_id and doc_in_id, just as created below goes to both dat_create
    // and dat_in: a pack of this table is made and received by one document on one day.
    int doc;
    const char *created;
    // 0 stands for NULL. The packs of document 102 have an organisation but neither desk nor
    // accountable person, and that is how the reports tell them from the agency's own stock.
    int org, pdr, mol;
    // The issuing document, 0 while the pack is in stock. It goes together with out: set both or
    // neither, or the row has an issue without a date or a date without an issue.
    int docOut;
    const char *out;
};

// The doc and docOut values are ids from ReportRows, so a new pack needs its document there. Packs
// 207 and 206 mark the day border of 10.03: the first leaves on that day and the second arrives on
// it. A pack added here also changes the exact lists the tests expect.
const TPack Packs[] = {
    {201, 4212345000, 4212345099, 101, "2026-03-01", 20, 4, 31, 0, nullptr},
    {202, 4212345200, 4212345249, 101, "2026-03-01", 20, 4, 31, 0, nullptr},
    {209, 1000, 1099, 106, "2026-03-01", 20, 4, 31, 0, nullptr},
    {207, 6200, 6299, 106, "2026-03-01", 20, 4, 31, 104, "2026-03-10"},
    {208, 7000, 7009, 106, "2026-03-01", 20, 7, 32, 0, nullptr},
    {206, 6100, 6199, 103, "2026-03-10", 20, 4, 31, 0, nullptr},
    {203, 5000, 5009, 102, "2026-03-01", 3, 0, 0, 0, nullptr},
    {204, 5100, 5109, 102, "2026-03-01", 9, 0, 0, 0, nullptr},
    {205, 5200, 5209, 102, "2026-03-01", 11, 0, 0, 0, nullptr},
};

// Each arrival is a chain of document, line and pack, joined by doc_id and then bso_line_id, with
// the parent inserted before its child. The sums follow from the cost of 2 per blank: 100 blanks
// give psum 200 and 50 give 100. Keep the counts and sums in step when a range changes.
const char *const NewModelRows[] = {
    "INSERT INTO bso_doc_new (bso_doc_id, status, num_reg, dat_reg, org_src_id, pdr_tgt_id, mol_tgt_id, pcount, psum,"
    " currency_id, is_checked) VALUES (301, 2, 1, '2026-03-01', 3, 4, 31, 100, 200, 42, 0)",
    "INSERT INTO bso_doc_line (bso_line_id, doc_id, type_id, series, start_num, end_num, start_num_str, end_num_str,"
    " length_num, pcount, cost, cost_old, pdr_id, mol_id)"
    " VALUES (401, 301, 5, '421', 8000, 8099, '8000', '8099', 4, 100, 2, 0, 4, 31)",
    "INSERT INTO bso_obj_new (obj_id, bso_line_id, start_num, end_num, pcount, start_num_str, end_num_str)"
    " VALUES (501, 401, 8000, 8099, 100, '8000', '8099')",
    "INSERT INTO bso_doc_new (bso_doc_id, status, num_reg, dat_reg, org_src_id, pdr_tgt_id, mol_tgt_id, pcount, psum,"
    " currency_id, is_checked) VALUES (302, 2, 2, '2026-03-10', 3, 7, 32, 50, 100, 42, 0)",
    "INSERT INTO bso_doc_line (bso_line_id, doc_id, type_id, series, start_num, end_num, start_num_str, end_num_str,"
    " length_num, pcount, cost, cost_old, pdr_id, mol_id)"
    " VALUES (402, 302, 5, '421', 8100, 8149, '8100', '8149', 4, 50, 2, 0, 7, 32)",
    "INSERT INTO bso_obj_new (obj_id, bso_line_id, start_num, end_num, pcount, start_num_str, end_num_str)"
    " VALUES (502, 402, 8100, 8149, 50, '8100', '8149')",
};

TObjectID oid(qint64 whole) { return TObjectID::fromInt(whole); }
// The month defaults to March, the month of the test data, so day(10) is 10.03.2026.
TDateTime day(int d, int m = 3) { return TDateTime::fromDate(QDate(2026, m, d)); }

// The start numbers of the report list.
QList<qint64> starts(TPDList *list)
{
    QList<qint64> out;
    // A null list gives an empty result, so a test of a report without data fails on its
    // comparison and does not crash. The cast is unchecked: the list must hold TpdBSOObj items.
    for (int i = 0; list && i < list->Count(); ++i)
        out << qint64(static_cast<TpdBSOObj *>(list->Item(i))->StartNum());
    // Sorted so that the expected lists do not depend on the order in which a report arranges its
    // packs.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

// Qt Test calls init() before and cleanup() after every test function, and again for every data
// row, so a test may insert rows, change the answers and leave messages without caring for the
// next one. The tests open a form, fill its settings, change the page and then look at the data
// list, the condition text, the script variables or the dumped report.
class TestBsoReports : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestBsoReports() : ListFormFixture(QStringLiteral("bso-reports")) {}

private Q_SLOTS:
    void init();
    void cleanup();
    void registrations();
    // Qt Test pairs this slot with invoiceVariablesByKind() by the _data suffix; renaming one
    // means renaming both.
    void invoiceVariablesByKind_data();
    void invoiceVariablesByKind();
    void invoicePrintsBothRangesAndTheTotal();
    void actByOrganisations();
    void theSettingsPageSaysWhatToFill();
    void actBySubdivisionsAtADate();
    void presenceListOfSubdivisions();
    void presenceGridShowsNumbersAndDates();
    void inventoryFillsTheActualPresenceOnRequest();
    void selectionListsExcludeTheListed();
    void patternVariablesOfTheMovementReport();
    void patternFormsCheckTheirDates();
    void blankTypeFrameExcludesTheListed();
    void moveNumBindsTheSeries();
    void shippedPresenceFolderListsTheStock();

private:
    // With types false the tree has no blank-type book 6025, which
    // selectionListsExcludeTheListed() needs for its check of the error message.
    void addBooks(bool types);

    // Stands in for the user in the book selection windows: answers maps a book number to the ids
    // that are picked, and calls records what each window was asked for. It lives from init() to
    // cleanup().
    std::unique_ptr<TBsoNsiAnswers> nsi;
};

void TestBsoReports::init()
{
    // On failure the macro leaves init() at once, so nothing below works on an environment that
    // was not built.
    QVERIFY2(makeEnv({}), qPrintable(env->errorString()));
    PrepareBsoReportWindows();
    // The documents, desks and people come before the packs, whose rows refer to them by id.
    for (const char *row : ReportRows)
        exec(QString::fromUtf8(row));
    for (const TPack &p : Packs) {
        // Turns the 0 of TPack into SQL NULL. Written as a plain 0, the desk of packs 203-205
        // would not match the "a.pdr_id is null" of the act by organisations.
        const auto nullable = [](int v) { return v ? QString::number(v) : QStringLiteral("NULL"); };
        // %5 and %6 stand twice and arg() fills both places, which gives the creation and the
        // arrival the same day and document. The call with five strings fills %7 to %11 in one
        // step. For pack 201 the count %4 is 4212345099 - 4212345000 + 1 = 100 and the sum %12, at
        // 2 per blank, is 200.
        exec(QStringLiteral("INSERT INTO bso_obj (obj_id, kod_avia, start_num, end_num, pcount, type_id, dat_create,"
                            " doc_create_id, dat_in, doc_in_id, org_id, pdr_id, mol_id, doc_out_id, dat_out, psum_nde)"
                            " VALUES (%1, '421', %2, %3, %4, 5, '%5', %6, '%5', %6, %7, %8, %9, %10, %11, %12)")
                 .arg(p.id)
                 .arg(p.start)
                 .arg(p.end)
                 .arg(p.end - p.start + 1)
                 .arg(QLatin1String(p.created))
                 .arg(p.doc)
                 .arg(nullable(p.org), nullable(p.pdr), nullable(p.mol), nullable(p.docOut),
                     p.out ? QStringLiteral("'%1'").arg(QLatin1String(p.out)) : QStringLiteral("NULL"))
                 .arg((p.end - p.start + 1) * 2));
    }
    for (const char *row : NewModelRows)
        exec(QString::fromUtf8(row));
    // The rows are committed before the settings and the organisation are handled, so the set-up
    // is not left in an open transaction.
    env->session()->Commit();
    // The work date is 10.03, the day on which one pack arrives and another is issued. The
    // inventory form takes it as its starting date.
    SetDateWork(env->session(), day(10));
    SetNdeCurrencyID(env->session(), oid(42));
    // Organisation 20 becomes the current one. Its name is what the invoice prints for the
    // agency's side of a document.
    TpdOrg own(env->session());
    own.Load(oid(20));
    SetCurrentOrg(env->session(), &own);
    env->session()->Commit();
    nsi = std::make_unique<TBsoNsiAnswers>();
    // Several tests compare the whole message list, so whatever the set-up may have reported must
    // be gone before they start.
    env->clearMessages();
}

void TestBsoReports::cleanup()
{
    // Taken down in the reverse order of init(): the answers go first, while the environment they
    // were made in still exists.
    nsi.reset();
    dropEnv();
}

// Adds the reference books to the tree. The numbers 6001, 6002, 6003 and 6025 are also the keys of
// nsi->answers, so a number changed here must be changed in the tests too.
void TestBsoReports::addBooks(bool types)
{
    env->addNode(env->testFolderId(), QStringLiteral("Организации"), 6001, QStringLiteral("TFormOrg"));
    env->addNode(env->testFolderId(), QStringLiteral("Подразделения"), 6002, QStringLiteral("TFormPdr"));
    env->addNode(env->testFolderId(), QStringLiteral("МОЛы"), 6003, QStringLiteral("TFormMol"));
    if (types)
        env->addNode(env->testFolderId(), QStringLiteral("Типы БСО"), 6025, QStringLiteral("TFormBsoType"));
    // Read again once, after the last node, so that the new books are found.
    env->reloadTree();
}

void TestBsoReports::registrations()
{
    QVERIFY(LookupFormClass(QStringLiteral("TFormRepActPresence")));
    QVERIFY(LookupFormClass(QStringLiteral("TFormRepVedPresence")));
    QVERIFY(LookupFormClass(QStringLiteral("TFormInventarizationOpis")));
    QVERIFY(LookupFormClass(QStringLiteral("TFormBSORepMoveNumInt")));
    QVERIFY(LookupFormClass(QStringLiteral("TFormBSORepMoveTotalInt")));
    // The invoice is registered as a report and, as the next line checks, not as a form. The other
    // classes above are looked up as forms.
    QVERIFY(LookupReportClass(QStringLiteral("TFormRepInvoice")));
    QVERIFY(!LookupFormClass(QStringLiteral("TFormRepInvoice")));
    // The expected revision and module texts are compared whole, so a change in the text a class
    // declares shows up here. The five cases cover both modules.
    const struct
    {
        const QMetaObject *cls;
        const char *revision;
        const char *module;
    } cases[] = {
        {&TFormRepInvoice::staticMetaObject, "0$Revision:1.0$", "bso_.bpl"},
        {&TFormRepVedPresence::staticMetaObject, "3", "bso_.bpl"},
        {&TFormInventarizationOpis::staticMetaObject, "0", "bso_.bpl"},
        {&TFormBsoRepCardInt::staticMetaObject, "1.0$Revision:1.0$", "bso_new_.bpl"},
        {&TFormBsoRepBuckInt::staticMetaObject, "1.0$Revision:1.0$$Revision:1.0$", "bso_new_.bpl"},
    };
    for (const auto &c : cases) {
        QCOMPARE(TFormBase::GetRevision(c.cls), QString::fromLatin1(c.revision));
        QCOMPARE(TFormBase::GetModuleName(c.cls), QString::fromLatin1(c.module));
    }
}

void TestBsoReports::invoiceVariablesByKind_data()
{
    // The kind is the doc_type_id of the document; org1 and org2 are the names expected in the two
    // organisation fields of the invoice. The test document has organisation 9, "ОРГ Б", in every
    // row.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("org1");
    QTest::addColumn<QString>("org2");
    // For kind 1 the outside organisation gives and the agency receives; kind -2 below turns the
    // two around.
    QTest::newRow("arrival from an organisation") << 1 << QStringLiteral("ОРГ Б") << QStringLiteral("АГЕНТСТВО");
    QTest::newRow("issue to an organisation") << -2 << QStringLiteral("АГЕНТСТВО") << QStringLiteral("ОРГ Б");
    // Kinds 2 and -1 stay inside the agency: its name stands on both sides, although the document
    // row carries organisation 9.
    QTest::newRow("arrival of kind 2") << 2 << QStringLiteral("АГЕНТСТВО") << QStringLiteral("АГЕНТСТВО");
    QTest::newRow("move") << -1 << QStringLiteral("АГЕНТСТВО") << QStringLiteral("АГЕНТСТВО");
    // the shared variables know neither name: both stay empty
    QTest::newRow("write-off") << -3 << QString() << QString();
}

void TestBsoReports::invoiceVariablesByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, org1);
    QFETCH(QString, org2);
    // The same id 110 can be inserted for each data row, because init() builds the environment
    // anew between them. The document has no packs: the checks below concern its header fields
    // alone.
    exec(QStringLiteral("INSERT INTO bso_doc (doc_id, status, num_reg, dat_reg, org_id, pcount, doc_type_id)"
                        " VALUES (110, 2, 77, '2026-03-05', 9, 0, %1)")
             .arg(kind));
    env->session()->Commit();
    // The form is driven without being shown: the document id, then CheckParams(), then
    // BuildData(), and after that the variables can be asked for.
    TFormRepInvoice form;
    form.DocIds = QVariant::fromValue(oid(110));
    QVERIFY(form.CheckParams());
    QCOMPARE(form.ReportMode, 1);
    form.BuildData();
    QVariant value;
    // The return value counts as well: for the write-off the name must still be answered, with an
    // empty text.
    QVERIFY(form.frReportGetValue(QStringLiteral("Org1"), value));
    QCOMPARE(value.toString(), org1);
    QVERIFY(form.frReportGetValue(QStringLiteral("Org2"), value));
    QCOMPARE(value.toString(), org2);
    QVERIFY(form.frReportGetValue(QStringLiteral("Num1"), value));
    QCOMPARE(value.toInt(), 77);
    QVERIFY(form.frReportGetValue(QStringLiteral("Dat1"), value));
    QCOMPARE(value.toDate(), QDate(2026, 3, 5));
}

void TestBsoReports::invoicePrintsBothRangesAndTheTotal()
{
    env->mainWindow()->show();
    // Opens the invoice the way the program does, by class, document id and template name.
    // Document 101 has two packs, of 100 and 50 blanks, so the print needs two range rows and the
    // total 150.
    TFormBaseReport *form = TFormBaseReport::ShowReport(&TFormRepInvoice::staticMetaObject,
        QVariant::fromValue(oid(101)), false, nullptr, QStringLiteral("TFormRepInvoice.frf"), 1, QVariant(), QString(),
        QString(), QString(), QString());
    QVERIFY(form);
    // Checked before the dump, so that a report that ended in a message fails with its text and
    // not with a long difference in the dump.
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'\n')));
    const QString dump = form->Preview()->report().dump();
    // The expected dump lies in the source tree and is compared character by character, so any
    // intended change of the template or of the dump format needs this file renewed.
    QFile golden(sourceDir() + QStringLiteral("/blanks/windows/tests/data/TFormRepInvoice.dump"));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(golden.readAll());
    // Must come before QCOMPARE, which leaves the function on a difference. The dump that was
    // produced is saved beside the screenshot, where it can be compared with the expected one.
    if (dump != expected) {
        QFile made(saveScreenshot(form, QStringLiteral("bso_rep_invoice")) + QStringLiteral(".dump"));
        if (made.open(QIODevice::WriteOnly))
            made.write(dump.toUtf8());
    }
    QCOMPARE(dump, expected);
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("invoice.pdf"));
    TRRenderer::exportPdf(form->Preview()->report(), pdf);
    const QString text = BsoPdfText(pdf);
    // Each search starts just after the beginning of the previous match, so the parts must appear
    // in this order: the first range, the second range, then the total. The 150 is thereby looked
    // for after "Итого:" and not anywhere on the page.
    int at = 0;
    for (const char *part : {"4212345000", "4212345099", "4212345200", "4212345249", "Итого:", "150"}) {
        const int found = text.indexOf(QString::fromUtf8(part), at);
        QVERIFY2(found >= 0, qPrintable(QString::fromUtf8(part) + QLatin1Char('\n') + text));
        at = found + 1;
    }
    saveScreenshot(form, QStringLiteral("bso_rep_invoice"));
    form->close();
}

void TestBsoReports::theSettingsPageSaysWhatToFill()
{
    addBooks(false);
    TFormRepActPresence form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The label is found by its object name, so that name is part of what the test relies on.
    auto *hint = form.SettingsPage()->findChild<QLabel *>(QStringLiteral("lbSettingsHint"));
    QVERIFY(hint);
    QVERIFY(hint->isVisible());
    // opened on empty settings: the date and the cashiers are named (the organisations are off),
    // and the act's own page "Типовой отчет"
    QCOMPARE(hint->text(), QStringLiteral("Отчет строится по настройкам этой вкладки: заполните их и откройте вкладку "
                                          "«Типовой отчет». Не заполнено: Дата, МОЛы (Кассиры)."));
    saveScreenshot(&form, QStringLiteral("bso_rep_act_presence_settings_hint"));
    // the date typed: back on the page only the cashiers are named
    QTest::keyClicks(form.DateAt, QStringLiteral("10032026"));
    // An empty cashier list is named in the hint but does not stop the page from opening. An empty
    // date does, as actBySubdivisionsAtADate() shows. Leaving the page and coming back is what the
    // test uses to have the hint renewed.
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    QCOMPARE(hint->text(), QStringLiteral("Отчет строится по настройкам этой вкладки: заполните их и откройте вкладку "
                                          "«Типовой отчет». Не заполнено: МОЛы (Кассиры)."));
}

void TestBsoReports::actByOrganisations()
{
    addBooks(false);
    TFormRepActPresence form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Digits alone are typed: the editor places them as day, month and year, and 10032026 reads
    // back as 10.03.2026.
    QTest::keyClicks(form.DateAt, QStringLiteral("10032026"));
    QCOMPARE(form.DateAt->Date(), day(10));
    // Button 1 chooses the organisations and button 0 the sub-divisions. The choice enables one
    // list and disables the other, so only the matching condition can be filled.
    QTest::mouseClick(form.rgChoice->button(1), Qt::LeftButton);
    QVERIFY(form.lbOrg->isEnabled());
    QVERIFY(!form.lbMol->isEnabled());
    // none chosen: every organisation's stock without a sub-division
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    // Mode 14 is the act by organisations; by sub-divisions the same form reports mode 13.
    QCOMPARE(form.ReportMode, 14);
    QCOMPARE(starts(form.DataList()), (QList<qint64> {5000, 5100, 5200}));
    // two chosen: theirs only
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    // The answer has to be in place before Add(), which asks for the selection at once.
    nsi->answers.insert(6001, QVariantList {3, 9});
    form.lbOrg->Add();
    QCOMPARE(form.lbOrg->Tree()->topLevelItemCount(), 2);
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    // The text starts with " and " because it continues a WHERE clause. The part about pdr_id
    // keeps the stock held by desks out of the act by organisations.
    QCOMPARE(form.Condition(), QStringLiteral(" and a.org_id in (3,9) and a.pdr_id is null"));
    // 5200 belongs to organisation 11, which was not chosen, and drops out.
    QCOMPARE(starts(form.DataList()), (QList<qint64> {5000, 5100}));
    QVariant filter;
    QVERIFY(form.frReportGetValue(QStringLiteral("Filtr"), filter));
    // The organisations stand in the filter line by name, in the order in which they were picked.
    QCOMPARE(filter.toString(), QStringLiteral("орг.- ОРГ А, ОРГ Б"));
    const QString dump = form.Preview()->report().dump();
    // The quotes are part of the searched text: the number must fill a whole quoted value of the
    // dump, not be a piece of a longer number.
    QVERIFY2(dump.contains(QStringLiteral("орг.- ОРГ А, ОРГ Б")) && dump.contains(QStringLiteral("\"5100\"")),
        qPrintable(dump));
    saveScreenshot(&form, QStringLiteral("bso_rep_act_presence_orgs"));
    // switching to sub-divisions empties the organisations
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    QTest::mouseClick(form.rgChoice->button(0), Qt::LeftButton);
    QCOMPARE(form.lbOrg->Tree()->topLevelItemCount(), 0);
    // The tree shows the rows and List() holds the objects behind them. Both must be empty, or the
    // hidden choice would still shape the condition.
    QCOMPARE(form.lbOrg->List()->Count(), 0);
    QVERIFY(!form.lbOrg->isEnabled());
}

void TestBsoReports::actBySubdivisionsAtADate()
{
    TFormRepActPresence form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // no date: the settings page stays
    QVERIFY(!form.SelectPage(TFormBaseReport::PageTemplate, true));
    // The whole list is compared, so a second message for the same mistake would fail too.
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не верная дата!")});
    QCOMPARE(form.ActivePage(), int(TFormBaseReport::PageSettings));
    form.DateAt->SetDate(day(10));
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(form.ReportMode, 13);
    // issued on the day: still listed; arrived on the day: not yet
    const QList<qint64> listed = starts(form.DataList());
    // Pack 207 came on 01.03 and is issued by document 104 on 10.03 itself. The act states the
    // stock at the start of the day, so the issue does not count yet.
    QVERIFY(listed.contains(6200));
    QVERIFY(!listed.contains(6100));
    QVERIFY(!listed.contains(5000));
    // Five of the nine packs remain: 6100 arrives on the day itself, and 5000, 5100 and 5200
    // belong to organisations without a desk.
    QCOMPARE(listed, (QList<qint64> {1000, 6200, 7000, 4212345000, 4212345200}));
    QVariant date;
    QVERIFY(form.frReportGetValue(QStringLiteral("DateAt"), date));
    QCOMPARE(date.toDate(), QDate(2026, 3, 10));
    // the act's own print: a preview window of its own
    form.ToolButton9Click();
    // OwnPreview() belongs to this separate window, while Preview() used in the other tests is the
    // one on the form's template page.
    QVERIFY(form.PreviewWindow() && form.PreviewWindow()->isVisible());
    const QString dump = form.OwnPreview()->report().dump();
    QVERIFY2(dump.contains(QStringLiteral("\"6200\"")) && dump.contains(QStringLiteral("Фактически")), qPrintable(dump));
    saveScreenshot(form.PreviewWindow(), QStringLiteral("bso_rep_act_presence_preview"));
    saveScreenshot(&form, QStringLiteral("bso_rep_act_presence"));
}

void TestBsoReports::presenceListOfSubdivisions()
{
    TFormRepVedPresence form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The form opens with the choice on organisations. Each button of rgFilter enables its own
    // selection and disables the others.
    QVERIFY(form.lbOrg->isEnabled());
    QVERIFY(!form.FramePdr->isEnabled());
    QTest::mouseClick(form.rgFilter->button(1), Qt::LeftButton);
    QVERIFY(form.FramePdr->isEnabled());
    QVERIFY(!form.lbOrg->isEnabled() && !form.lbMol->isEnabled());
    nsi->answers.insert(6002, QVariantList {4, 7});
    // The frame takes the ids set for book 6002 just above and turns them into the condition
    // checked on the next line.
    form.FramePdr->pmInsertClick();
    QCOMPARE(form.Condition(), QStringLiteral(" and a.pdr_id in (4,7)"));
    // no date: "Неверная дата!" and the settings page stays
    QVERIFY(!form.SelectPage(TFormBaseReport::PageGrid, true));
    // This form words the message as "Неверная", the act and the inventory as "Не верная". The
    // texts are compared exactly, so the two must not be mixed up.
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Неверная дата!")});
    form.DateAt->SetDate(day(10));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(form.ReportMode, 10);
    // The same five packs as in the act by sub-divisions: desks 4 and 7 are the only desks in the
    // data, so choosing both takes nothing away.
    QCOMPARE(starts(form.DataList()), (QList<qint64> {1000, 6200, 7000, 4212345000, 4212345200}));
    QString macro;
    form.GetMacroValue(QStringLiteral("Дата"), macro);
    QCOMPARE(macro, QStringLiteral("10.03.2026"));
    QVERIFY(form.GetTitle().contains(QStringLiteral("10.03.2026")));
    // chosen by subdivisions: no organisation or accountable person to name, and no heading
    // left hanging
    form.GetMacroValue(QStringLiteral("Тип"), macro);
    // The variable still held 10.03.2026 from the call above, so an empty text here also shows
    // that the macro overwrites what it is given.
    QCOMPARE(macro, QString());
    QVERIFY2(!form.GetTitle().contains(QStringLiteral("По МОЛам")), qPrintable(form.GetTitle()));
    saveScreenshot(&form, QStringLiteral("bso_rep_ved_presence"));
}

void TestBsoReports::presenceGridShowsNumbersAndDates()
{
    TFormRepVedPresence form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.DateAt->SetDate(day(10));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    DataGrid *grid = form.Grid();
    TPDListDataset *ds = form.Dataset();
    // Stays -1 if the pack is not found, which the check after the loop catches. The dataset row
    // is then used as a row of the grid's proxy, so the grid must still be in the dataset's order.
    int row = -1;
    // The number passes through a double without loss: ten digits are far below 2^53, up to which
    // whole numbers are exact.
    for (int r = 0; r < ds->RecordCount() && row < 0; ++r)
        if (qint64(ds->Value(r, ds->FieldIndex(QStringLiteral("StartNum"))).toDouble()) == 4212345000)
            row = r;
    QVERIFY(row >= 0);
    // Reads the text as the grid displays it, with the column's format applied, and not the raw
    // value of the dataset.
    const auto shown = [grid, row](const char *field) {
        return grid->proxy()->cellText(row, grid->columnByField(QLatin1String(field)));
    };
    const auto columnOf = [grid](const char *field) { return grid->column(grid->columnByField(QLatin1String(field))); };
    // a blank number of ten digits: a whole number, no exponent
    QCOMPARE(columnOf("StartNum").kind(), GridColumnKind::Number);
    QCOMPARE(columnOf("StartNum").displayFormat, QStringLiteral("0"));
    QCOMPARE(shown("StartNum"), QStringLiteral("4212345000"));
    QCOMPARE(shown("EndNum"), QStringLiteral("4212345099"));
    QCOMPARE(shown("PCount"), QStringLiteral("100"));
    // money keeps its cents
    QCOMPARE(shown("PSumNde"), QStringLiteral("200.00"));
    // the arrival day
    QCOMPARE(columnOf("DatIn").kind(), GridColumnKind::Date);
    QCOMPARE(shown("DatIn"), QStringLiteral("01.03.2026"));
    saveScreenshot(&form, QStringLiteral("bso_rep_ved_presence_typed"));
    // the workbook: a number and a date, each with its number format
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("presence.xlsx"));
    QString error;
    QVERIFY2(GridExport::write(grid->exportTable(), file, GridExportFormat::Xlsx, &error), qPrintable(error));
    const QMap<int, QMap<int, QString>> cells = GridTest::sheetCells(file);
    int sheetRow = -1;
    int startColumn = -1, dateColumn = -1;
    // The header cells are searched for by their text over the whole sheet, so neither the number
    // of lines above the table nor the order of the columns is taken for granted.
    for (auto r = cells.cbegin(); r != cells.cend(); ++r)
        for (auto c = r->cbegin(); c != r->cend(); ++c) {
            if (c.value() == QStringLiteral("Начальный номер"))
                startColumn = c.key();
            if (c.value() == QStringLiteral("Дата прихода"))
                dateColumn = c.key();
            if (c.value() == QStringLiteral("4212345000"))
                sheetRow = r.key();
        }
    QVERIFY(sheetRow > 0 && startColumn >= 0 && dateColumn >= 0);
    // The same row is read again with its cell types: each text is the type, a colon and the
    // stored value. A cell without a type is a number in this format, hence the empty part before
    // the colon.
    const QMap<int, QString> typed = GridTest::sheetRows(file, {sheetRow}).value(sheetRow);
    // "" is a number cell; the date goes as its serial number (46082 is 01.03.2026)
    QCOMPARE(typed.value(startColumn), QStringLiteral(":4212345000"));
    // Day numbers in a workbook count 01.01.2026 as 46023; 31 days of January and 28 of February
    // later, 01.03.2026 is 46082.
    QCOMPARE(typed.value(dateColumn), QStringLiteral(":46082"));
    // The cells hold bare numbers, so it is the styles that make one show as a whole number and
    // the other as a date.
    const QByteArray styles = GridTest::zipEntry(file, QStringLiteral("xl/styles.xml"));
    QVERIFY2(styles.contains("formatCode=\"0\""), styles.constData());
    QVERIFY2(styles.contains("formatCode=\"dd.mm.yyyy\""), styles.constData());
}

void TestBsoReports::inventoryFillsTheActualPresenceOnRequest()
{
    // The type book is needed here, because lbType->Add() below looks for it in the tree.
    addBooks(true);
    TFormInventarizationOpis form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // the date starts as the work date
    QCOMPARE(form.DateAt->Date(), day(10));
    nsi->answers.insert(6025, QVariantList {5});
    form.lbType->Add();
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(form.ReportMode, 13);
    // The inventory covers stock that is held by desks, so the condition asks for a pdr_id even
    // when no desk or person is chosen. The chosen type is added after it.
    QCOMPARE(form.Condition(), QStringLiteral(" and a.pdr_id is not null and a.type_id in (5)"));
    TPDList *list = form.DataList();
    int row = -1;
    // Finds pack 209, 1000-1099. Its place in the list is also the row number that RowValue()
    // takes.
    for (int i = 0; i < list->Count(); ++i)
        if (static_cast<TpdBSOObj *>(list->Item(i))->StartNum() == 1000)
            row = i;
    QVERIFY(row >= 0);
    auto *pack = static_cast<TpdBSOObj *>(list->Item(row));
    // With the box off the actual-presence fields are left for filling in by hand: empty texts and
    // zero amounts. With it on they repeat what the books say, 100 blanks for this pack.
    const struct
    {
        bool on;
        const char *name;
        QVariant expected;
    } cases[] = {
        {false, "NumFrom", QString()},
        {false, "Seria", QString()},
        {false, "Kol", 0},
        {false, "Sum", 0},
        {true, "Kol", qint64(100)},
        {true, "NumFrom", pack->StartNumOnly()},
        {true, "NumTo", pack->EndNumOnly()},
        {true, "Seria", pack->Serial()},
        {true, "Sum", pack->PSumNde()},
    };
    for (const auto &c : cases) {
        // The box is read at the moment a value is asked for, so the data list need not be built
        // again between the cases.
        form.cbFact->setChecked(c.on);
        QVariant value;
        QVERIFY(form.RowValue(row, QLatin1String(c.name), value));
        // Compared as text, so that an int, a qint64 and a string in the table can all be matched:
        // 0 becomes "0" and 100 becomes "100".
        QCOMPARE(value.toString(), c.expected.toString());
    }
    QVERIFY(form.NeedsRefresh);
    // Leaving the template page and returning to it builds the print again, this time with the box
    // on, as the last case left it.
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    QVERIFY(form.SelectPage(TFormBaseReport::PageTemplate, true));
    const QString dump = form.Preview()->report().dump();
    QVERIFY2(dump.contains(QStringLiteral("\"100\"")) && dump.contains(QStringLiteral("Иванов")), qPrintable(dump));
    saveScreenshot(&form, QStringLiteral("bso_rep_inventory"));
    // an invalid date: the message, and the settings page stays
    QVERIFY(form.SelectPage(TFormBaseReport::PageSettings, true));
    form.DateAt->Clear();
    // Cleared so that the comparison below sees nothing but the message of this attempt.
    env->clearMessages();
    QVERIFY(!form.SelectPage(TFormBaseReport::PageTemplate, true));
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не верная дата!")});
    QCOMPARE(form.ActivePage(), int(TFormBaseReport::PageSettings));
}

void TestBsoReports::selectionListsExcludeTheListed()
{
    addBooks(false);
    TFormInventarizationOpis form;
    form.show();
    form.activateWindow();
    // The focus checks further down need an active window, not merely a visible one.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    TBsoSelectionList orgs(TBsoSelectionList::Orgs, QStringLiteral("Организации"), &form);
    // An empty list gives "(0)" because "in ()" is not valid SQL; no organisation here has the id
    // 0, so nothing is excluded.
    QCOMPARE(orgs.ExcludeCondition(), QStringLiteral(" org_id not in (0)"));
    nsi->answers.insert(6001, QVariantList {3, 9});
    orgs.Add();
    // The condition is made before the choice, so the first call still excludes nothing. The
    // second Add() below excludes the two organisations that the first one brought in.
    QCOMPARE(nsi->calls.last().Condition, QStringLiteral(" org_id not in (0)"));
    QVERIFY(nsi->calls.last().MultiChoice);
    orgs.Add();
    QCOMPARE(nsi->calls.last().Condition, QStringLiteral(" org_id not in (3,9)"));
    nsi->answers.insert(6003, QVariantList {31});
    form.lbMol->Add();
    // The key column depends on the kind of list: id for the accountable people, org_id for the
    // organisations.
    QCOMPARE(form.lbMol->ExcludeCondition(), QStringLiteral(" id not in (31)"));
    QCOMPARE(form.lbMol->Names(), QStringList {QStringLiteral("Иванов И.И.")});
    // a missing book: its message and nothing added
    env->clearMessages();
    // Remembered to show that no selection was even asked for when the book is not in the tree:
    // the count of calls must stay the same.
    const int before = nsi->calls.size();
    RunGuarded([&] { form.lbType->Add(); });
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Не могу найти справочник типов БСО - 6025")});
    QCOMPARE(nsi->calls.size(), before);
    // the highlight follows the focus
    form.lbMol->Tree()->setFocus();
    // Waits, since the focus change may reach the list only when events are handled.
    QTRY_VERIFY(form.lbMol->Highlighted());
    form.DateAt->setFocus();
    QTRY_VERIFY(!form.lbMol->Highlighted());
    // "Удалить" takes the selected rows out
    form.lbMol->Tree()->setCurrentItem(form.lbMol->Tree()->topLevelItem(0));
    // The row became selected when it was made current above. With the list empty again, the
    // condition goes back to "(0)".
    form.lbMol->RemoveSelected();
    QCOMPARE(form.lbMol->List()->Count(), 0);
    QCOMPARE(form.lbMol->ExcludeCondition(), QStringLiteral(" id not in (0)"));
    saveScreenshot(&form, QStringLiteral("bso_rep_selection_lists"));
}

void TestBsoReports::patternVariablesOfTheMovementReport()
{
    TFormBSORepMoveInt form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.EdDatBeg->SetDate(day(1));
    form.EdDatEnd->SetDate(day(31));
    // Evaluating a script comes first, because the checks below read the variables as this run
    // left them. With nothing chosen the organisation text is empty and the box is off, which
    // gives "|false".
    QCOMPARE(form.Pattern()->EvalScriptText(QString(), QStringLiteral("Result = Org + '|' + ShowDetail;")),
        QStringLiteral("|false"));
    TReportPattern *p = form.Pattern();
    QCOMPARE(p->VariableNames(),
        (QStringList {QStringLiteral("DatBeg"), QStringLiteral("DatEnd"), QStringLiteral("Org"), QStringLiteral("Pdr"),
            QStringLiteral("Mol"), QStringLiteral("TypeBSO"), QStringLiteral("KodAK"), QStringLiteral("ShowDetail")}));
    // A filter that is not set is an empty string and not an absent variable, so a script can test
    // or join it without a special case.
    for (const char *name : {"Org", "Pdr", "Mol", "TypeBSO", "KodAK"}) {
        QCOMPARE(p->VariableValue(QLatin1String(name)).toString(), QString());
        QCOMPARE(p->VariableType(QLatin1String(name)), QStringLiteral("string"));
    }
    QCOMPARE(p->VariableType(QStringLiteral("DatBeg")), QStringLiteral("TDateTime"));
    // The date reaches the script as a TDateTime number and is compared by its raw value, not as
    // text.
    QCOMPARE(p->VariableValue(QStringLiteral("DatBeg")).toDouble(), day(1).value);
    QCOMPARE(p->VariableType(QStringLiteral("ShowDetail")), QStringLiteral("boolean"));
    // the detail box and a frame's entries reach the script and mark the report changed
    form.NeedsRefresh = false;
    // click() acts as the user would, so the form's own handler runs and sets the flag. The flag
    // is cleared before each action so that each one has to set it by itself.
    form.cbDetail->click();
    QVERIFY(form.NeedsRefresh);
    form.NeedsRefresh = false;
    nsi->answers.insert(6001, QVariantList {3, 9});
    form.FrameOrg->pmInsertClick();
    QVERIFY(form.NeedsRefresh);
    // The next evaluation sees the new state of the form. The ids come in brackets, ready to stand
    // after "in" in a query.
    QCOMPARE(form.Pattern()->EvalScriptText(QString(), QStringLiteral("Result = Org + '|' + ShowDetail;")),
        QStringLiteral("(3,9)|true"));
    // none of the pattern base's common variables
    for (const char *name : {"IsAdmin", "UserID", "UserGroupID", "DateWork", "CurrentOrgID", "TreeFilter", "DocID"})
        QVERIFY2(!p->VariableNames().contains(QLatin1String(name)), name);
    saveScreenshot(&form, QStringLiteral("bso_rep_move_int"));
    // the presence form's variables
    TFormBsoRepPresenceInt presence;
    presence.EdDat->SetDate(day(10));
    // The result does not matter here; the run is what fills the variables that are read next.
    // This form is never shown, so the variables do not depend on the window.
    presence.Pattern()->EvalScriptText(QString(), QStringLiteral("Result = '';"));
    QCOMPARE(presence.Pattern()->VariableNames(),
        (QStringList {QStringLiteral("Dat"), QStringLiteral("Org"), QStringLiteral("Pdr"), QStringLiteral("Mol"),
            QStringLiteral("TypeBSO")}));
    QCOMPARE(presence.Pattern()->VariableType(QStringLiteral("Dat")), QStringLiteral("TDateTime"));
}

void TestBsoReports::patternFormsCheckTheirDates()
{
    TFormBsoRepPresenceInt presence;
    // Names the shipped report folder. It is set before show(), so the form opens with that
    // definition.
    presence.ReportCode = QStringLiteral("TFormBsoRepPresenceInt");
    presence.show();
    QVERIFY(QTest::qWaitForWindowExposed(&presence));
    QVERIFY(!presence.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(env->messages(), QStringList {QStringLiteral("Неверная дата!")});
    QCOMPARE(presence.ActivePage(), int(TFormBaseReport::PageSettings));
    saveScreenshot(&presence, QStringLiteral("bso_rep_presence_int_settings"));

    TFormBsoRepCardInt card;
    // a definition with a grid page, so that the page change is tried
    card.ReportCode = QStringLiteral("TFormBsoRepPresenceInt");
    card.show();
    QVERIFY(QTest::qWaitForWindowExposed(&card));
    // The period is turned around on purpose, the 20th to the 10th.
    card.EdDatBeg->SetDate(day(20));
    card.EdDatEnd->SetDate(day(10));
    // the period check's error box
    QString shown;
    // Registered before the page change, because the error box blocks inside SelectPage() until it
    // is closed. The window is closed whatever its kind, so that an unexpected one fails the text
    // comparison and does not hang the test.
    answerModal([&shown](QWidget *modal) {
        if (auto *box = qobject_cast<QMessageBox *>(modal))
            shown = box->text();
        modal->close();
    });
    QVERIFY(!card.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(card.ActivePage(), int(TFormBaseReport::PageSettings));
    QCOMPARE(shown, QStringLiteral("Начальная дата должна быть меньше конечной"));
    card.Pattern()->EvalScriptText(QString(), QStringLiteral("Result = '';"));
    // The card offers just the person and the type as filters, so the names Org and Pdr of the
    // other forms are not known to its scripts.
    QCOMPARE(card.Pattern()->VariableNames(),
        (QStringList {QStringLiteral("DatBeg"), QStringLiteral("DatEnd"), QStringLiteral("Mol"),
            QStringLiteral("TypeBSO")}));
    saveScreenshot(&card, QStringLiteral("bso_rep_card_int"));
    for (const QMetaObject *cls : {&TFormBsoRepBuckInt::staticMetaObject, &TFormBSORepDiscardingInt::staticMetaObject,
             &TFormBSORepDiscardingTotalInt::staticMetaObject, &TFormBSORepMoveTotalInt::staticMetaObject,
             &TFormBsoRepInventoryInt::staticMetaObject}) {
        // Made through the meta-object, as the registry would do it, which needs an invokable
        // constructor with exactly these two arguments. Without one newInstance() returns null and
        // the check on the cast fails. The form has no parent, so the unique_ptr owns it.
        std::unique_ptr<QObject> made(cls->newInstance(Q_ARG(QWidget *, nullptr), Q_ARG(QString, QString())));
        auto *form = qobject_cast<TFormBaseReportPatternInt *>(made.get());
        QVERIFY(form);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        saveScreenshot(form, QLatin1String(cls->className()));
    }
}

void TestBsoReports::blankTypeFrameExcludesTheListed()
{
    TFormBsoRepPresenceInt form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TFrameBsoType *frame = form.FrameType;
    QCOMPARE(frame->title(), QStringLiteral("Тип БСО"));
    nsi->answers.insert(6025, QVariantList {5});
    frame->pmInsertClick();
    QCOMPARE(nsi->calls.last().NodeNum, 6025);
    QCOMPARE(nsi->calls.last().KeyFields, QStringLiteral("id"));
    // With nothing listed the frame sends no condition, unlike TBsoSelectionList, which sends "not
    // in (0)".
    QCOMPARE(nsi->calls.last().Condition, QString());
    QTreeWidgetItem *row = frame->Tree()->topLevelItem(0);
    QVERIFY(row);
    // The code column shows the kod_avia of the type, 421, and not its kod "TKT/421" or its code
    // 12.
    QCOMPARE(row->text(0), QStringLiteral("421"));
    QCOMPARE(row->text(1), QStringLiteral("Билет 421"));
    QCOMPARE(frame->Tree()->headerItem()->text(0), QStringLiteral("Код"));
    // a listed type is not offered again, and the owner's condition joins with " and "
    frame->ExtraCondition = QStringLiteral("form_bso_id = 1");
    // With the answer removed the next two insertions pick nothing, so the frame keeps type 5
    // alone and the conditions stay predictable.
    nsi->answers.remove(6025);
    frame->pmInsertClick();
    QCOMPARE(nsi->calls.last().Condition, QStringLiteral("type_id not in (5) and form_bso_id = 1"));
    frame->ExtraCondition.clear();
    frame->pmInsertClick();
    // Without the owner's condition no " and " may be left at the end of the text.
    QCOMPARE(nsi->calls.last().Condition, QStringLiteral("type_id not in (5)"));
    form.Pattern()->EvalScriptText(QString(), QStringLiteral("Result = '';"));
    QCOMPARE(form.Pattern()->VariableValue(QStringLiteral("TypeBSO")).toString(), QStringLiteral("(5)"));
    saveScreenshot(&form, QStringLiteral("bso_rep_presence_int_frames"));
}

void TestBsoReports::moveNumBindsTheSeries()
{
    TFormBSORepMoveNumInt form;
    form.ReportCode = QStringLiteral("TFormBSORepMoveNumInt");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The quote is there to show how the series reaches the query: pasted into the SQL it would
    // appear as it is or doubled, and both forms are looked for below.
    QTest::keyClicks(form.edSerie, QStringLiteral("A'B"));
    QTest::keyClicks(form.edNum, QStringLiteral("80x10"));
    // The number field takes digits alone: the x is dropped and 8010 remains.
    QCOMPARE(form.edNum->text(), QStringLiteral("8010"));
    QStringList statements;
    // Collects the text of the statements while it lives, that is to the end of the test. The
    // values of the parameters come separately and are not kept, so the typed series should not be
    // found in what is collected.
    TSQLMonitorListener monitor([&](QObject *, const QString &text, const QString &, const TSQLParams *, TPDObject *) {
        statements << text;
    });
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    const QString all = statements.join(u'\n');
    QVERIFY2(all.contains(QStringLiteral("l.series = :Serie")), qPrintable(all));
    QVERIFY2(!all.contains(QStringLiteral("A'B")) && !all.contains(QStringLiteral("A''B")), qPrintable(all));
    // No line has this series, so the query runs without an error and finds nothing.
    QCOMPARE(form.QueryModel(0)->rowCount(), 0);
    // the series of the stock: the arrival's line
    form.SelectPage(TFormBaseReport::PageSettings, true);
    form.edSerie->clear();
    QTest::keyClicks(form.edSerie, QStringLiteral("421"));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(form.QueryModel(0)->rowCount(), 1);
    saveScreenshot(&form, QStringLiteral("bso_rep_move_num_int"));
}

void TestBsoReports::shippedPresenceFolderListsTheStock()
{
    TFormBsoRepPresenceInt form;
    form.ReportCode = QStringLiteral("TFormBsoRepPresenceInt");
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The two new-model arrivals are of 01.03 and 10.03, so this date tests the same day border as
    // the old-model act.
    form.EdDat->SetDate(day(10));
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QVERIFY2(env->messages().isEmpty(), qPrintable(env->messages().join(u'\n')));
    TSDQueryModel *rows = form.QueryModel(0);
    QVERIFY(rows);
    // at the start of 10.03 the arrival of that day is not yet in stock
    QCOMPARE(rows->rowCount(), 1);
    const QString text = rows->index(0, rows->columnCount() - 1).data().toString();
    Q_UNUSED(text);
    saveScreenshot(&form, QStringLiteral("bso_rep_presence_int"));
    // the next day both packs; with desk 7 chosen only its pack
    form.SelectPage(TFormBaseReport::PageSettings, true);
    form.EdDat->SetDate(day(11));
    // Desk 7 holds the pack of the second arrival, 8100-8149, and desk 4 the other one.
    nsi->answers.insert(6002, QVariantList {7});
    form.FramePdr->pmInsertClick();
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(form.QueryModel(0)->rowCount(), 1);
    form.SelectPage(TFormBaseReport::PageSettings, true);
    // pmDelClick() works on the selected rows, so the desk has to be selected first. With the
    // filter empty again both packs, 8000-8099 and 8100-8149, are listed.
    form.FramePdr->Tree()->topLevelItem(0)->setSelected(true);
    form.FramePdr->pmDelClick();
    QVERIFY(form.SelectPage(TFormBaseReport::PageGrid, true));
    QCOMPARE(form.QueryModel(0)->rowCount(), 2);
}

// The test class is declared in this source file with Q_OBJECT, so its moc output has to be
// included after it, at the end.
QTEST_MAIN(TestBsoReports)
#include "tst_bso_reports.moc"
