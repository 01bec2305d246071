// The ticket feeds of the loaded-tickets window on a real database with temporary feed folders:
// intervals and showing, the Sabre feed (order, a file in use, unfinished images, archive names,
// damaged images, refunds, silent mode, required settings) with a fake image reader, and the
// other feeds with fake and real readers (a damaged AIR file, an empty Amadeus XML folder, two
// files in one second, a Sirena file without tickets).
#include <sales/office/windows/scs_dlg_bso.h>
#include <sales/office/windows/scs_sp_sale_feeds.h>

#include <sales/importers/sabre/scs_sabre_ticket.h>
#include <sales/importers/sales_importers.h>
#include <sales/office/sales_office.h>

#include "scs_office_test_fixture.h"

#include <flow/flow.h>
#include <refbooks/refbooks.h>
#include <sales/model/sales_model.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <forms/base/form_base_choose.h>
#include <forms/tests/list_form_fixture.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_kinds.h>
#include <core/sql/tests/db_fixture.h>
#include <core/system/sys_common.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <testing/widget_test.h>

#include <sys/file.h>

#include <memory>

using namespace zelmar::testing;

namespace {

// The operation ids repeat the scs_type_operation rows that init inserts. FdUsd is the currency of
// the fake sale and also stands as 9902 inside the SQL of the refund test, so a change here has to
// be made there too.
constexpr int FdOpSale = 9701, FdOpRefund = 9702, FdUsd = 9902;

} // namespace

// Each test starts from the database, folders and settings of init. It writes feed files with put,
// shows the feeds with feeds() and calls the ticks itself instead of waiting for the timers. What
// happened is then read from the folders, the tables, the error log and the three lists filled by
// the handlers and the fake reader.
class TestScsSpSaleFeeds : public QObject, public ListFormFixture
{
    Q_OBJECT
public:
    TestScsSpSaleFeeds() : ListFormFixture(QStringLiteral("scs_sp_sale_feeds_plain")) { }

private Q_SLOTS:
    void init();
    void cleanup();
    void intervalsAndFoldersOfTheSettings_data();
    void intervalsAndFoldersOfTheSettings();
    void showingSetsTimersSwitchesAndFolders();
    void theWebServiceHidesSabreAndSilentModeNeedsItsFolder();
    void outsideSilentModeTheChoiceDialogAnswers();
    void theSmallestNameFirstAndAFileInUseWaits();
    void anUnfinishedImageIsSetAsideAndATakenNumberGetsOne();
    void aDamagedImageIsRenamedBadLoggedAndRolledBack();
    void anUnsafeTicketNumberNeverLeavesTheFeedFolder();
    void anotherFeedWaitsWhileAFileIsRead();
    void aSecondWindowsFeedWaitsToo();
    void aRefundImageTakesOverTheSoldTicket();
    void aRefundImageWithoutTheSoldTicketAsksForAManualRefund();
    void silentModeSetsAsideTheFailedFileAndPostsTheResult();
    void theRequiredSettingsEachHaveTheirText_data();
    void theRequiredSettingsEachHaveTheirText();
    void aDamagedAirFileTurnsTheFeedOff();
    void anEmptyAmadeusXmlFolderEndsSilently();
    void twoFilesInOneSecondGetTwoArchiveNames();
    void aSirenaFileWithoutTicketsIsRefused();
    void aRepeatLoadReadsTheChosenFileOnce();

private:
    // A feed file written two minutes ago (a fresh one counts as still being written).
    QString put(const QString &folder, const QString &name, const QByteArray &bytes);
    // Files only, sorted by name: the Archive subfolder does not appear in the list of its feed
    // folder, and a folder that does not exist gives an empty list.
    QStringList names(const QString &folder) const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
    QVariant value(const QString &sql, const QVariantList &values = {}) { return plain(sql, values); }
    void setting(const char *key, ScsScope scope, const QString &text);
    // The feeds shown, with the fake image reader.
    std::unique_ptr<TScsSpSaleFeeds> feeds();
    // A sale of the fake image: "NUM:<number>", "EXCH:<sold ticket>", "FAIL" and "ASK" lines.
    TpdSaleSP *fakeSale(const QString &path, const QString &layout, int &code);
    QString line(const QString &path, const QString &key);
    int logEntries(const QString &kind);

    // One root for the whole run. It outlives the single tests, so cleanup has to empty it by
    // hand.
    QTemporaryDir m_root;
    // init makes the first three folders. The silent one stays missing until a test needs it,
    // because silent mode depends on its existence.
    QString m_sabre, m_air, m_sirena, m_silentFolder;
    // Texts of the information windows, tray hints as "title: text", and the file names the fake
    // reader was asked to parse, with " refund" added when a layout was given.
    QStringList m_messages, m_trays, m_parsed;
    // Not owned: points to the result of the latest feeds() call, whose unique_ptr is held by the
    // test.
    TScsSpSaleFeeds *m_feeds = nullptr;
    // the feeds of a second window whose AIR timer fires while an image is read (none: the same window's)
    TScsSpSaleFeeds *m_otherWindow = nullptr;
    // The handlers and the program folder found by init, put back by cleanup.
    TShowInfoHandler m_oldInfo;
    TTrayHintNotifier m_oldTray;
    QString m_oldProgram;
};

// Runs before every test and every data row. The database comes first because the settings are
// written into it, and the handlers are in place before a window can be shown.
void TestScsSpSaleFeeds::init()
{
    QVERIFY2(MakeScsOfficeEnv(*this,
                              {QStringLiteral("/refbooks/sql/"), QStringLiteral("/flow/sql/"), QStringLiteral("/avia/sql/"),
                               QStringLiteral("/finance/model/sql/"), QStringLiteral("/sales/model/sql/"),
                               QStringLiteral("/sales/office/sql/")},
                              {
                                  ScsOfficeRows::Usd,
                                  "INSERT INTO scs_type_operation (id, kod, code, code_sim, name) VALUES (9701, 'S', 1, 'S', 'Продажа')",
                                  "INSERT INTO scs_type_operation (id, kod, code, code_sim, name) VALUES (9702, 'R', 2, 'R', 'Возврат')",
                                  ScsOfficeRows::FuelTax,
                                  "INSERT INTO bso_form (id, name) VALUES (1, 'Пассажирский билет')",
                                  "INSERT INTO bso_type (type_id, kod, code, code_sim, name, form_bso_id, kod_avia, count_coupon) VALUES (9520, 'ETK/555', 1, 'ETK', 'Аэрофлот', 1, '555', 4)",
                                  "INSERT INTO scs_typebso_num (scs_typebso_num_id, bso_type_id, num, pcount, alien, num_ticket, num_blank, e_ticket) VALUES (9521, 9520, '2105', 10, 0, 1, 0, 1)",
                                  "INSERT INTO flow_process_in (id, kod, name) VALUES (9530, 'REFUND', 'Возврат Sabre')",
                                  "INSERT INTO scs_service (scs_service_id, flow_process_in_id, scs_type_operation_id, bso_form_id, is_for_sabre) VALUES (9532, 9530, 9702, 1, 1)",
                                  "INSERT INTO scs_validator_org (scs_validator_org_id, validator, kod, is_auto_load, name) VALUES (9540, 'VAL 1', 1, 1, 'Касса')",
                                  "INSERT INTO sequences (id, name, fvalue) VALUES (9550, 'SABRE_BLANKS', 100)",
                              },
                              [] { RegisterSalesImportersClasses(); }),
             qPrintable(env->errorString()));
    // Plain slashes here, while most settings below add a closing backslash. The tests compare the
    // folders of the feeds with these plain paths.
    m_sabre = m_root.filePath(QStringLiteral("sabre"));
    m_air = m_root.filePath(QStringLiteral("air"));
    m_sirena = m_root.filePath(QStringLiteral("sirena"));
    m_silentFolder = m_root.filePath(QStringLiteral("silent"));
    for (const QString &folder : {m_sabre, m_air, m_sirena})
        QDir().mkpath(folder);
    // the settings as the original stores them: folders end with a backslash
    setting("SABRE_DIRECTORY", ScsScope::Global, m_sabre + u'\\');
    // Together with SABRE_DIRECTORY these are the settings the Sabre feed refuses to work without;
    // the test of the required settings empties them one at a time. 9550 is the id of the
    // SABRE_BLANKS row inserted above.
    setting("SABRE_PRINTER", ScsScope::User, QStringLiteral("Blanks"));
    setting("SABRE_ETKT_PRINTER", ScsScope::User, QStringLiteral("Receipts"));
    setting("SABRE_SEQUENCE", ScsScope::Local, QStringLiteral("9550"));
    // A switch is stored as -1 for on. Feeds whose switch is not written here, such as Galileo and
    // Troya, stay off.
    setting("IS_FILL_VALIDATOR", ScsScope::Global, QStringLiteral("-1"));
    setting("LOAD_AIR_AMADEUS", ScsScope::Global, QStringLiteral("-1"));
    setting("PATH_AIR_AMADEUS", ScsScope::Global, m_air + u'\\');
    setting("LOAD_XML_SIRENA", ScsScope::User, QStringLiteral("-1"));
    // Closed with a forward slash, unlike the other folders, so both endings are covered when the
    // showing test compares the folders.
    setting("PATH_XML_SIRENA", ScsScope::User, m_sirena + u'/');
    // Switched on without a folder of its own; the test of the empty Amadeus XML folder relies on
    // this.
    setting("LOAD_XML_AMADEUS", ScsScope::Global, QStringLiteral("-1"));
    // Ends the transaction that holds the settings, so the rollback of a failed file in a test
    // cannot take them along.
    env->session()->Commit();
    m_messages.clear();
    m_trays.clear();
    m_parsed.clear();
    // Collects the texts instead of opening a window that would wait for a click. The setter
    // returns the previous handler, which cleanup needs.
    m_oldInfo = SetShowInfoHandler([this](const QString &text) { m_messages << text; });
    m_oldTray = SetTrayHintNotifier([this](const QString &title, const QString &text, TBalloonIcon, int) {
        m_trays << title + QStringLiteral(": ") + text;
    });
    // The error log, the INBOX folder and relative feed folders are all looked for under the
    // program folder, so moving it keeps them inside the temporary root.
    m_oldProgram = ProgramFolder();
    SetProgramFolder(m_root.path());
    // The second session is the test's own session, so its work lands in the same database and
    // transaction.
    SetSecondSession(env->session());
}

// Undoes init. The global handlers capture this object and the global session belongs to the
// environment, so both are replaced before the environment is dropped.
void TestScsSpSaleFeeds::cleanup()
{
    // The windows were destroyed when the test function returned, so both pointers are stale by
    // now. A leftover m_otherWindow would also redirect the NEST tick of a later test.
    m_feeds = nullptr;
    m_otherWindow = nullptr;
    SetSecondSession(nullptr);
    SetProgramFolder(m_oldProgram);
    SetShowInfoHandler(m_oldInfo);
    SetTrayHintNotifier(m_oldTray);
    // removeRecursively accepts a folder that was never made, as the silent one is in most tests.
    for (const QString &folder : {m_sabre, m_air, m_sirena, m_silentFolder})
        QDir(folder).removeRecursively();
    // logEntries counts everything in this file, so entries left by one test would be added to the
    // count of the next.
    QFile::remove(m_root.filePath(QStringLiteral("errors_log.xml")));
    dropEnv();
}

// Writes one setting but does not commit it: a test that expects a rollback after changing
// settings commits them itself.
void TestScsSpSaleFeeds::setting(const char *key, ScsScope scope, const QString &text)
{
    ScsWriteText(env->session(), {key, scope}, text);
    // Without this a value read earlier could still be answered from the cache after the new text
    // is written.
    env->session()->ConstantsCache().Clear();
}

// Returns the full path of the written file, or an empty string when it cannot be opened.
QString TestScsSpSaleFeeds::put(const QString &folder, const QString &name, const QByteArray &bytes)
{
    QFile f(folder + u'/' + name);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    // The bytes must reach the disk before the time is set. Left in the buffer, they would be
    // written on closing and move the modification time back to now.
    f.flush();
    f.setFileTime(QDateTime::currentDateTime().addSecs(-120), QFileDevice::FileModificationTime);
    return f.fileName();
}

// Text after "KEY:" in the first line that starts with it, trimmed at both ends; empty when the
// file or the key is missing. From "NUM:2105 551236" the key NUM gives "2105 551236", with the
// inner space kept.
QString TestScsSpSaleFeeds::line(const QString &path, const QString &key)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    for (const QByteArray &l : f.readAll().split('\n'))
        if (l.startsWith(QByteArray(key.toLatin1() + ':')))
            return QString::fromLatin1(l.mid(key.size() + 1)).trimmed();
    return QString();
}

// Plays the image reader: builds and saves a sale from the NUM and EXCH lines, then obeys ASK,
// NEST and FAIL in that order. The key lines thus decide at which point, after the save, the load
// is disturbed.
TpdSaleSP *TestScsSpSaleFeeds::fakeSale(const QString &path, const QString &layout, int &code)
{
    code = 0;
    // Noted before anything can throw, so m_parsed lists the attempts and not just the successes.
    m_parsed << QFileInfo(path).fileName() + (layout.isEmpty() ? QString() : QStringLiteral(" refund"));
    // Held by a unique_ptr because ASK in silent mode and FAIL leave by an exception; only a
    // finished sale is released to the caller.
    std::unique_ptr<TpdSaleSP> sale(new TpdSaleSP(env->session()));
    sale->SetSabreNum(line(path, QStringLiteral("NUM")));
    sale->SetKodAvia(QStringLiteral("555"));
    // The same text as the validator of the scs_validator_org row from init; the first loading
    // test reads it back from the saved sale.
    sale->SetNumIATA(QStringLiteral("VAL 1"));
    sale->SetDat(TDateTime::fromDate(QDate(2026, 3, 10)));
    sale->SetTypeOperationID(TObjectID::fromInt(FdOpSale));
    sale->SetCurFareID(TObjectID::fromInt(FdUsd));
    sale->SetETicket(1);
    sale->SetExchIssue(line(path, QStringLiteral("EXCH")));
    // Saved before the disturbances below, so a failed image really leaves a row in the open
    // transaction and a count of 0 afterwards proves the rollback.
    sale->Save();
    // In silent mode the handler throws and nothing below is reached. Its answer is not used.
    if (!line(path, QStringLiteral("ASK")).isEmpty()) {
        TObjectID id;
        m_feeds->SabreNotFoundHandler(QStringLiteral("Не найден перевозчик XX"), 0, id);
    }
    // Comes between the save and a possible failure, so the AIR tick meets a transaction with an
    // unfinished sale in it.
    if (!line(path, QStringLiteral("NEST")).isEmpty())
        (m_otherWindow ? m_otherWindow : m_feeds)->AmTimerTimer(); // the AIR timer fires while a question of this image is open
    // This text is expected word for word as the second message of the damaged image test.
    if (!line(path, QStringLiteral("FAIL")).isEmpty())
        throw EFWError(QStringLiteral("Неверная строка 12 бланка"));
    return sale.release();
}

// The caller owns the window. Settings have to be written before this call, since Show reads them,
// and so does a decision about silent mode. With two calls m_feeds keeps the later window.
std::unique_ptr<TScsSpSaleFeeds> TestScsSpSaleFeeds::feeds()
{
    auto result = std::make_unique<TScsSpSaleFeeds>(env->session(), nullptr);
    m_feeds = result.get();
    TScsSpSaleFeeds::TSabreImageReader reader;
    // NumOld gives the ticket number without parsing the image, so a file set aside for its number
    // never shows up in m_parsed.
    reader.NumOld = [this](const QString &path) { return line(path, QStringLiteral("NUM")); };
    reader.Parse = [this](const QString &path, const QString &layout, int &code, bool &) { return fakeSale(path, layout, code); };
    // Only the Sabre reader is replaced; the other feeds keep their real readers until a test
    // calls SetReader.
    result->SetSabreReader(reader);
    result->Show();
    return result;
}

// Number of entries of one kind in errors_log.xml, 0 when no log was written.
int TestScsSpSaleFeeds::logEntries(const QString &kind)
{
    QFile f(m_root.filePath(QStringLiteral("errors_log.xml")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    XmlDocumentPtr doc = XmlLoadFromText(f.readAll());
    int n = 0;
    // XPath counts from 1, so n + 1 is the entry to try next. With two entries, error[1] and
    // error[2] have a file text, error[3] gives an empty one, and n stops at 2.
    while (!XmlGetChildText(xmlDocGetRootElement(doc.get()), QStringLiteral("exceptions/") + kind + QStringLiteral("/error[")
                                                                 + QString::number(n + 1) + QStringLiteral("]/file"))
                .isEmpty())
        ++n;
    return n;
}

// --- intervals and showing -----------------------------------------------------------------------

void TestScsSpSaleFeeds::intervalsAndFoldersOfTheSettings_data()
{
    // Text that is no positive number, whether zero, empty, letters or negative, falls back to
    // 1000 ms; 2500 is taken as it is.
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("ms");
    QTest::newRow("zero") << QStringLiteral("0") << 1000;
    QTest::newRow("empty") << QString() << 1000;
    QTest::newRow("not a number") << QStringLiteral("abc") << 1000;
    QTest::newRow("negative") << QStringLiteral("-5") << 1000;
    QTest::newRow("set") << QStringLiteral("2500") << 2500;
}

// Checks the conversion by itself first, then that Show gives the same interval to the timers
// through the stored settings.
void TestScsSpSaleFeeds::intervalsAndFoldersOfTheSettings()
{
    QFETCH(QString, interval);
    QFETCH(int, ms);
    QCOMPARE(TScsSpSaleFeeds::FeedInterval(interval), ms);
    setting("SABRE_TIMER_INTERVAL", ScsScope::Global, interval);
    setting("AMADEUS_AIR_TIMER_INTERVAL", ScsScope::Global, interval);
    auto f = feeds();
    QCOMPARE(f->Timer(TScsSpSaleFeeds::Sabre)->interval(), ms);
    QCOMPARE(f->Timer(TScsSpSaleFeeds::Air)->interval(), ms);
    QCOMPARE(TScsSpSaleFeeds::FeedFolder(QStringLiteral("C:\\Feeds\\Air\\")), QStringLiteral("C:/Feeds/Air"));
    QCOMPARE(TScsSpSaleFeeds::FeedFolder(QStringLiteral("/feeds/air/")), QStringLiteral("/feeds/air"));
    QCOMPARE(TScsSpSaleFeeds::FeedFolder(QStringLiteral("DB\\feeds\\AIR\\")), ProgramFolder() + QStringLiteral("/DB/feeds/AIR"));
}

void TestScsSpSaleFeeds::showingSetsTimersSwitchesAndFolders()
{
    // Galileo is off; the Gabriel folder does not exist yet and is made with its archive
    setting("LOAD_FILE_GABRIEL", ScsScope::Global, QStringLiteral("-1"));
    // Two levels are missing, "new" and "gabriel", so the whole path has to be made and not just
    // its last folder.
    const QString gabriel = m_root.filePath(QStringLiteral("new/gabriel"));
    setting("PATH_FILE_GABRIEL", ScsScope::User, gabriel + u'\\');
    setting("MASK_FILE_GABRIEL", ScsScope::Global, QStringLiteral("*.rcp"));
    auto f = feeds();
    QMenu *menu = f->FeedMenu();
    const QStringList items = [&] {
        QStringList n;
        for (QAction *a : menu->actions())
            n << a->objectName();
        return n;
    }();
    // The order is part of the check. A feed that is switched off keeps its place in the menu and
    // is only made invisible, as the Galileo lines below show.
    QCOMPARE(items, (QStringList {"pmLoadFromSabre", "pmLoadFromAmadeus", "pmLoadFromAmadeusXML", "pmLoadFromSirena",
                                  "pmLoadFromGalileoMIR", "pmLoadFromGabriel", "pmLoadFromTroya", "pmLoadBad"}));
    QVERIFY(f->Timer(TScsSpSaleFeeds::Sabre)->isActive());
    QVERIFY(f->Timer(TScsSpSaleFeeds::Air)->isActive());
    QVERIFY(f->Timer(TScsSpSaleFeeds::Sirena)->isActive());
    QVERIFY(!f->Timer(TScsSpSaleFeeds::Galileo)->isActive());
    QVERIFY(!f->Item(TScsSpSaleFeeds::Galileo)->isChecked());
    QVERIFY(!f->Item(TScsSpSaleFeeds::Galileo)->isVisible());
    QVERIFY(!f->RepeatItem(TScsSpSaleFeeds::Galileo)->isVisible());
    QVERIFY(!f->Timer(TScsSpSaleFeeds::Troya)->isActive());
    QCOMPARE(f->Folder(TScsSpSaleFeeds::Air), m_air);
    QCOMPARE(f->Folder(TScsSpSaleFeeds::Sirena), m_sirena);
    // No mask is stored for AIR, so its default shows, while Gabriel takes the stored one.
    QCOMPARE(f->Mask(TScsSpSaleFeeds::Air), QStringLiteral("*.air"));
    QCOMPARE(f->Mask(TScsSpSaleFeeds::Gabriel), QStringLiteral("*.rcp"));
    QVERIFY(QFileInfo(gabriel + QStringLiteral("/Archive")).isDir());
    // The AIR folder existed before showing and gets no Archive at this point.
    QVERIFY(!QFileInfo::exists(m_air + QStringLiteral("/Archive")));
    QVERIFY(!f->Silent());
    // unticking an item stops its timer
    f->Item(TScsSpSaleFeeds::Air)->trigger();
    QVERIFY(!f->Timer(TScsSpSaleFeeds::Air)->isActive());
}

void TestScsSpSaleFeeds::theWebServiceHidesSabreAndSilentModeNeedsItsFolder()
{
    setting("LOAD_FROM_WEBSERVICE", ScsScope::Global, QStringLiteral("-1"));
    setting("LOAD_FROM_WEBSERVICE_URL", ScsScope::Global, QStringLiteral("http://127.0.0.1:1/tickets"));
    // the silent setting is on, but its folder does not exist
    setting("SCS_LOAD_TICKETS_SILENT_MODE_PATH", ScsScope::User, m_silentFolder + u'\\');
    setting("SCS_LOAD_TICKETS_SILENT_MODE", ScsScope::User, QStringLiteral("-1"));
    auto f = feeds();
    // The web service replaces the Sabre feed: its switch is on, and the timer, the tick and the
    // visibility of the Sabre item are all off.
    QVERIFY(f->LoadFromWebService());
    QCOMPARE(f->WebServiceUrl(), QStringLiteral("http://127.0.0.1:1/tickets"));
    QVERIFY(!f->Timer(TScsSpSaleFeeds::Sabre)->isActive());
    QVERIFY(!f->Item(TScsSpSaleFeeds::Sabre)->isChecked());
    QVERIFY(!f->Item(TScsSpSaleFeeds::Sabre)->isVisible());
    QVERIFY(!f->Silent());
    QCOMPARE(f->InboxFolder(), m_root.path() + QStringLiteral("/INBOX/XML/TICKETS"));
    TObjectID id;
    QDir().mkpath(m_silentFolder);
    // Showing again reads the settings anew. Nothing but the folder has changed since the first
    // Show, so its existence is what turns silent mode on.
    f->Show();
    QVERIFY(f->Silent());
    QString refusal;
    // Nobody can answer a dialog in silent mode, so the handler throws instead. If it returned
    // normally, refusal would stay empty and the comparison below would fail.
    try {
        f->SabreNotFoundHandler(QStringLiteral("Не найден перевозчик XX"), 0, id);
    } catch (const EFWError &e) {
        refusal = e.message();
    }
    QCOMPARE(refusal, QStringLiteral("Требуется выбрать значение из справочника"));
}

void TestScsSpSaleFeeds::outsideSilentModeTheChoiceDialogAnswers()
{
    auto f = feeds();
    QString shown;
    // Has to be prepared before the handler is called, because the call does not return until the
    // modal dialog is answered.
    answerModal([&](QWidget *modal) {
        auto *dialog = qobject_cast<TFormSabreSprstdChoose *>(modal);
        // A failed check leaves only this lambda, not the test function around it.
        QVERIFY(dialog);
        // The texts are gathered before the click, which closes the dialog.
        for (QLabel *label : dialog->findChildren<QLabel *>())
            shown += label->text();
        QTest::mouseClick(dialog->btnN(TFormBaseChoose::chSkip), Qt::LeftButton);
    });
    TObjectID id;
    // The handler passes on the code of the pressed button.
    QCOMPARE(f->SabreNotFoundHandler(QStringLiteral("Не найден перевозчик XX"), 0, id), int(TFormBaseChoose::chSkip));
    QVERIFY2(shown.contains(QStringLiteral("Не найден перевозчик XX")), qPrintable(shown));
}

// --- the Sabre feed ------------------------------------------------------------------------------

void TestScsSpSaleFeeds::theSmallestNameFirstAndAFileInUseWaits()
{
    // Written in the reverse of the name order, so loading 001 first cannot come from the order of
    // creation.
    put(m_sabre, QStringLiteral("oadp.002"), "NUM:2105551235\n");
    const QString first = put(m_sabre, QStringLiteral("oadp.001"), "NUM:2105551234\n");
    auto f = feeds();
    QFile holder(first);
    QVERIFY(holder.open(QIODevice::ReadWrite));
    // An flock belongs to the open file description, so a lock held here blocks another opening of
    // the same file even within one process. LOCK_NB makes the call fail rather than wait.
    QCOMPARE(::flock(holder.handle(), LOCK_EX | LOCK_NB), 0);
    f->LoadSabreFiles();
    // the smallest name is in use: the tick ends without touching either file
    QVERIFY(m_parsed.isEmpty());
    QCOMPARE(names(m_sabre), (QStringList {"oadp.001", "oadp.002"}));
    QVERIFY(f->Timer(TScsSpSaleFeeds::Sabre)->isActive());
    ::flock(holder.handle(), LOCK_UN);
    holder.close();
    QList<TObjectID> loaded;
    connect(f.get(), &TScsSpSaleFeeds::Loaded, this, [&](TObjectID id) { loaded << id; });
    QStringList pushed;
    f->SetPushToReport([&](TpdSaleSP *sale) { pushed << sale->SabreNum(); });
    // One Sabre tick goes on through the waiting files, whereas the AIR feed takes one file a
    // tick.
    f->SabreTimerTimer();
    QCOMPARE(pushed, (QStringList {"2105551234", "2105551235"}));
    QCOMPARE(m_parsed, (QStringList {"oadp.001", "oadp.002"}));
    QVERIFY(names(m_sabre).isEmpty());
    // The archive name is the ticket number with the extension of the image: oadp.001 holding
    // 2105551234 becomes 2105551234.001.
    QCOMPARE(names(m_sabre + QStringLiteral("/Archive")), (QStringList {"2105551234.001", "2105551235.002"}));
    QCOMPARE(loaded.size(), 2);
    QCOMPARE(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 2);
    QCOMPARE(value(QStringLiteral("select validator from scs_sale where scs_sale_id = ?"), {loaded.first().toInt()}).toString(),
             QStringLiteral("VAL 1"));
    QVERIFY(m_trays.contains(QStringLiteral("Зелмар: Билет №555 2105551234 успешно загружен")));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(f->Timer(TScsSpSaleFeeds::Sabre)->isActive());
    QVERIFY(f->Item(TScsSpSaleFeeds::Sabre)->isChecked());
}

void TestScsSpSaleFeeds::anUnfinishedImageIsSetAsideAndATakenNumberGetsOne()
{
    // The space inside the number marks the image as unfinished. It is renamed to oadp_.003
    // without being parsed, and does not hold up the other file.
    put(m_sabre, QStringLiteral("oadp.003"), "NUM:2105 551236\n");
    put(m_sabre, QStringLiteral("oadp.001"), "NUM:2105551234\n");
    auto f = feeds();
    f->LoadSabreFiles();
    QCOMPARE(m_parsed, QStringList {QStringLiteral("oadp.001")});
    QCOMPARE(names(m_sabre), QStringList {QStringLiteral("oadp_.003")});
    // the same number again (a second image of an archived ticket) under the same extension
    put(m_sabre, QStringLiteral("oadp.001"), "NUM:2105551234\n");
    f->LoadSabreFiles();
    // The name 2105551234.001 is taken, so a 1 is added to the number and not to the extension,
    // giving 21055512341.001. The extension still tells which image it came from.
    QCOMPARE(names(m_sabre + QStringLiteral("/Archive")), (QStringList {"2105551234.001", "21055512341.001"}));
    // The repeated number is loaded as a second sale; only the archive name had to differ.
    QCOMPARE(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 2);
}

void TestScsSpSaleFeeds::aDamagedImageIsRenamedBadLoggedAndRolledBack()
{
    put(m_sabre, QStringLiteral("oadp.005"), "NUM:2105551237\nFAIL:1\n");
    auto f = feeds();
    f->LoadSabreFiles();
    // Two messages in this order: first which file failed, then the text of the exception.
    QCOMPARE(m_messages, (QStringList {"Билет oadp.005 поврежден", "Неверная строка 12 бланка"}));
    QCOMPARE(names(m_sabre), QStringList {QStringLiteral("bad.005")});
    QCOMPARE(logEntries(QStringLiteral("sabre")), 1);
    // the sale the reader saved before failing went with the rollback
    QCOMPARE(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
    // A damaged image does not stop the Sabre feed, unlike a damaged AIR file, which switches its
    // feed off.
    QVERIFY(f->Timer(TScsSpSaleFeeds::Sabre)->isActive());
    QVERIFY(f->Item(TScsSpSaleFeeds::Sabre)->isChecked());
}

void TestScsSpSaleFeeds::anUnsafeTicketNumberNeverLeavesTheFeedFolder()
{
    // The number would become part of the archive name. From sabre/Archive, "../../outside" climbs
    // two levels and would end as outside.006 in the root, next to the feed folders.
    put(m_sabre, QStringLiteral("oadp.006"), "NUM:../../outside\n");
    auto f = feeds();
    f->LoadSabreFiles();
    QVERIFY(!QFileInfo::exists(m_root.filePath(QStringLiteral("outside.006"))));
    QVERIFY(!QFileInfo::exists(m_sabre + QStringLiteral("/outside.006")));
    // The image is treated like a damaged one: renamed to bad.006, with no sale kept.
    QCOMPARE(names(m_sabre), QStringList {QStringLiteral("bad.006")});
    QCOMPARE(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
}

// A feed's tick that came while another feed's file was being read would commit or roll back
// that file's transaction with its own: it waits for its next tick instead.
void TestScsSpSaleFeeds::anotherFeedWaitsWhileAFileIsRead()
{
    // NEST fires the AIR tick after the sale is saved, then FAIL forces a rollback. Had the nested
    // tick committed, the sale would survive and the count below would be 1.
    put(m_sabre, QStringLiteral("oadp.001"), "NUM:2105551234\nNEST:1\nFAIL:1\n");
    put(m_air, QStringLiteral("a.air"), "1");
    auto f = feeds();
    QStringList airRead;
    f->SetReader(TScsSpSaleFeeds::Air, [&](const QString &path, TFeedReadResult &) {
        airRead << QFileInfo(path).fileName();
        return true;
    });
    f->LoadSabreFiles();
    QVERIFY(airRead.isEmpty());
    QCOMPARE(names(m_air), QStringList {QStringLiteral("a.air")});
    // the failed image left nothing behind
    QCOMPARE(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
    QCOMPARE(names(m_sabre), QStringList {QStringLiteral("bad.001")});
    // Waiting is no failure: the AIR timer keeps running. The tick called next reads the file,
    // which shows that the lock on the feeds is given back even after a failed image.
    QVERIFY(f->Timer(TScsSpSaleFeeds::Air)->isActive());
    f->AmTimerTimer();
    QCOMPARE(airRead, QStringList {QStringLiteral("a.air")});
}

// The loaded and the printed tickets' windows poll on one session: a feed of the second window
// waits while the first window's file is inside its transaction.
void TestScsSpSaleFeeds::aSecondWindowsFeedWaitsToo()
{
    put(m_sabre, QStringLiteral("oadp.001"), "NUM:2105551234\nNEST:1\nFAIL:1\n");
    put(m_air, QStringLiteral("a.air"), "1");
    // The order matters: feeds() leaves m_feeds at the window created last, which is the one that
    // loads the image.
    auto second = feeds();
    auto first = feeds();
    // Sends the NEST tick to the other window, so a guard kept separately in each window would not
    // be enough to pass.
    m_otherWindow = second.get();
    QStringList airRead;
    second->SetReader(TScsSpSaleFeeds::Air, [&](const QString &path, TFeedReadResult &) {
        airRead << QFileInfo(path).fileName();
        return true;
    });
    first->LoadSabreFiles();
    QVERIFY(airRead.isEmpty());
    QCOMPARE(names(m_air), QStringList {QStringLiteral("a.air")});
    QCOMPARE(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 0);
    // With the first window done, the same tick in the second one reads the file.
    second->AmTimerTimer();
    QCOMPARE(airRead, QStringList {QStringLiteral("a.air")});
}

void TestScsSpSaleFeeds::aRefundImageTakesOverTheSoldTicket()
{
    // The sold ticket as it would stand in the database: fare 100 and tax 7 give the total of 107.
    // Its num, ch and sabre_num are what the refund has to take over.
    exec(QStringLiteral("insert into scs_sale (scs_sale_id, num, ch, kod_avia, sabre_num, dat, cur_fare_id, cur_fare_decl_id, "
                        "type_operation_id, bso_type_id, psum_fare, psum_total, psum_total_readonly, kurs_fare, e_ticket, status, "
                        "ticket_status) values (9100, 12345, 3, '555', '2105551234', CURRENT_DATE, 9902, 9902, 9701, 9520, 100, "
                        "107, 107, 1, 1, 1, 2)"));
    exec(QStringLiteral("insert into scs_tax (tax_id, scs_sale_id, type_tax_id, currency_id, cur_fare_id, kurs, psum, psum_fare, pd) "
                        "values (9110, 9100, 9651, 9902, 9902, 1, 7, 7, 0)"));
    // Commits the sold ticket before the feed starts a transaction of its own.
    env->session()->Commit();
    // EXCH carries the airline code in front of the number: 555 and 2105551234 make 5552105551234,
    // which leads to the ticket inserted above.
    put(m_sabre, QStringLiteral("oadp.007"), "NUM:2105559999\nEXCH:5552105551234\n");
    auto f = feeds();
    f->LoadSabreFiles();
    // The image is read twice, first as the new ticket and then with a layout for the refund.
    QCOMPARE(m_parsed, (QStringList {"oadp.007", "oadp.007 refund"}));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'|')));
    const int loaded = value(QStringLiteral("select scs_sale_id from scs_sale where sabre_num = '2105559999'")).toInt();
    QVERIFY(loaded > 0);
    QCOMPARE(value(QStringLiteral("select is_conj from scs_sale where scs_sale_id = ?"), {loaded}).toInt(), 1);
    // The refund hangs on the newly loaded sale through main_id, not on the sold ticket 9100.
    const int refund = value(QStringLiteral("select scs_sale_id from scs_sale where main_id = ?"), {loaded}).toInt();
    QVERIFY(refund > 0);
    // Number, check digit and Sabre number come from the sold ticket, and the operation is 9702,
    // the one scs_service ties to the REFUND process. The image's own 2105559999 must not appear
    // here.
    QCOMPARE(value(QStringLiteral("select cast(num as bigint) || '/' || ch || '/' || sabre_num || '/' || type_operation_id from scs_sale "
                                  "where scs_sale_id = ?"),
                   {refund})
                 .toString(),
             QStringLiteral("12345/3/2105551234/%1").arg(FdOpRefund));
    // The one tax of 7 is copied to the refund.
    QCOMPARE(value(QStringLiteral("select count(*) || '/' || cast(sum(psum) as integer) from scs_tax where scs_sale_id = ?"), {refund})
                 .toString(),
             QStringLiteral("1/7"));
    QCOMPARE(names(m_sabre + QStringLiteral("/Archive")), QStringList {QStringLiteral("2105559999.007")});
}

void TestScsSpSaleFeeds::aRefundImageWithoutTheSoldTicketAsksForAManualRefund()
{
    // No sale has the number 2105550000, so the search for the sold ticket finds nothing.
    put(m_sabre, QStringLiteral("oadp.008"), "NUM:2105559998\nEXCH:5552105550000\n");
    auto f = feeds();
    f->LoadSabreFiles();
    QCOMPARE(m_messages, QStringList {QStringLiteral("Продажа билета не найдена в базе. Возврат билета оформите вручную")});
    // Read once only: without a sold ticket there is no second pass for the refund.
    QCOMPARE(m_parsed, QStringList {QStringLiteral("oadp.008")});
    // the image itself loads
    QCOMPARE(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 1);
    QCOMPARE(names(m_sabre + QStringLiteral("/Archive")), QStringList {QStringLiteral("2105559998.008")});
}

void TestScsSpSaleFeeds::silentModeSetsAsideTheFailedFileAndPostsTheResult()
{
    // The folder must exist before feeds(), because silent mode is decided while showing.
    QDir().mkpath(m_silentFolder);
    setting("SCS_LOAD_TICKETS_SILENT_MODE_PATH", ScsScope::User, m_silentFolder + u'\\');
    setting("SCS_LOAD_TICKETS_SILENT_MODE", ScsScope::User, QStringLiteral("-1"));
    env->session()->Commit();
    // The question cannot be asked in silent mode, so this image fails after its sale was saved,
    // while the next one is in order.
    put(m_sabre, QStringLiteral("oadp.001"), "NUM:2105551234\nASK:1\n");
    put(m_sabre, QStringLiteral("oadp.002"), "NUM:2105551235\n");
    auto f = feeds();
    QVERIFY(f->Silent());
    f->LoadSabreFiles();
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(u'|')));
    // The failed file moves to the silent folder under its own name instead of becoming bad.001 in
    // the feed folder.
    QCOMPARE(names(m_silentFolder), QStringList {QStringLiteral("oadp.001")});
    QVERIFY(names(m_sabre).isEmpty());
    // Only the second image's sale is left: the first was rolled back and did not stop the tick.
    QCOMPARE(value(QStringLiteral("select count(*) from scs_sale")).toInt(), 1);
    QCOMPARE(logEntries(QStringLiteral("sabre")), 1);
    // The result is posted to the owner of the loaded sale, so the user name is taken from that
    // row.
    const QString owner = value(QStringLiteral("select owner from scs_sale")).toString();
    QCOMPARE(value(QStringLiteral("select content || '|' || info from user_message where user_name = ? and content like 'Билет №%'"), {owner}).toString(),
             QStringLiteral("Билет №555 2105551235 успешно загружен|Загрузка билетов на сервере"));
    // The failure is posted as well, once, with the text of the refusal inside it.
    QCOMPARE(value(QStringLiteral("select count(*) from user_message where content like ?"),
                   {QStringLiteral("%Требуется выбрать значение из справочника%")})
                 .toInt(),
             1);
}

void TestScsSpSaleFeeds::theRequiredSettingsEachHaveTheirText_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("scope");
    QTest::addColumn<QString>("message");
    // Each row empties one setting. init fills all four, so the message can only come from the one
    // named here.
    QTest::newRow("folder") << QStringLiteral("SABRE_DIRECTORY") << int(ScsScope::Global)
                            << QStringLiteral("Не задан каталог с файлами бланков");
    QTest::newRow("printer") << QStringLiteral("SABRE_PRINTER") << int(ScsScope::User)
                             << QStringLiteral("Не задан принтер для печати бланков");
    QTest::newRow("receipts") << QStringLiteral("SABRE_ETKT_PRINTER") << int(ScsScope::User)
                              << QStringLiteral("Не задан принтер для печати маршрут-квитанций Е-ТКТ");
    QTest::newRow("numerator") << QStringLiteral("SABRE_SEQUENCE") << int(ScsScope::Local)
                               << QStringLiteral("Не задан нумератор для билетопечати");
}

void TestScsSpSaleFeeds::theRequiredSettingsEachHaveTheirText()
{
    QFETCH(QString, key);
    QFETCH(int, scope);
    QFETCH(QString, message);
    // Keeps the bytes alive for the pointer passed to setting in the next statement.
    const QByteArray name = key.toLatin1();
    setting(name.constData(), ScsScope(scope), QString());
    env->session()->Commit();
    put(m_sabre, QStringLiteral("oadp.001"), "NUM:2105551234\n");
    auto f = feeds();
    f->LoadSabreFiles();
    // Exactly one message for the tick, and the file stays under its name, unread, to be loaded
    // once the setting is filled in.
    QCOMPARE(m_messages, QStringList {message});
    QVERIFY(m_parsed.isEmpty());
    QCOMPARE(names(m_sabre), QStringList {QStringLiteral("oadp.001")});
}

// --- the other feeds -----------------------------------------------------------------------------

void TestScsSpSaleFeeds::aDamagedAirFileTurnsTheFeedOff()
{
    // Goes through the real AIR reader, since feeds() replaces only the Sabre one.
    put(m_air, QStringLiteral("a.air"), "this is no AIR file\r\n");
    auto f = feeds();
    QVERIFY(f->Timer(TScsSpSaleFeeds::Air)->isActive());
    f->AmTimerTimer();
    QCOMPARE(names(m_air).size(), 1);
    QVERIFY(names(m_air).first().endsWith(QStringLiteral(".bad")));
    // The AIR feed stops after a damaged file: its timer ends and its item is unticked, so the
    // user has to switch it on again.
    QVERIFY(!f->Timer(TScsSpSaleFeeds::Air)->isActive());
    QVERIFY(!f->Item(TScsSpSaleFeeds::Air)->isChecked());
    QVERIFY(!m_messages.isEmpty());
    QCOMPARE(logEntries(QStringLiteral("amadeus")), 1);
}

void TestScsSpSaleFeeds::anEmptyAmadeusXmlFolderEndsSilently()
{
    auto f = feeds();
    QVERIFY(f->Timer(TScsSpSaleFeeds::AmadeusXml)->isActive());
    // With nothing to read, the tick stops its own timer, and neither a window nor a tray hint
    // tells of it.
    f->AmTimerXMLTimer();
    QVERIFY(!f->Timer(TScsSpSaleFeeds::AmadeusXml)->isActive());
    QVERIFY(m_messages.isEmpty());
    QVERIFY(m_trays.isEmpty());
}

void TestScsSpSaleFeeds::twoFilesInOneSecondGetTwoArchiveNames()
{
    put(m_air, QStringLiteral("a1.air"), "1");
    put(m_air, QStringLiteral("a2.air"), "2");
    auto f = feeds();
    // Accepts any file, so the test is about the archive names alone.
    f->SetReader(TScsSpSaleFeeds::Air, [](const QString &, TFeedReadResult &) { return true; });
    // the stamps of this second and the next two are taken already
    QDir().mkpath(m_air + QStringLiteral("/Archive"));
    // Archive names are made of the time to the second. Taking this second and the next two makes
    // the names collide even if a load starts a little later.
    for (int s = 0; s < 3; ++s) {
        QFile taken(m_air + QStringLiteral("/Archive/")
                    + QDateTime::currentDateTime().addSecs(s).toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) + QStringLiteral(".loaded"));
        QVERIFY(taken.open(QIODevice::WriteOnly));
    }
    f->LoadAirFiles();
    QCOMPARE(names(m_air), QStringList {QStringLiteral("a2.air")}); // one file a tick
    f->LoadAirFiles();
    QVERIFY(names(m_air).isEmpty());
    const QStringList archived = names(m_air + QStringLiteral("/Archive"));
    // The three names taken beforehand and the two loaded files: nothing was overwritten.
    QCOMPARE(archived.size(), 5);
    // both took a free name past the three taken ones
    QCOMPARE(archived.filter(QRegularExpression(QStringLiteral("^\\d{4}(_\\d\\d){5}1+\\.loaded$"))).size(), 2);
    QVERIFY(f->Timer(TScsSpSaleFeeds::Air)->isActive());
}

void TestScsSpSaleFeeds::aSirenaFileWithoutTicketsIsRefused()
{
    // Well-formed XML with no ticket in it, next to a file whose tags are not closed: two
    // different reasons for refusal.
    put(m_sirena, QStringLiteral("a.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?><TICKETS version=\"1.3\"></TICKETS>");
    put(m_sirena, QStringLiteral("b.xml"), "<TICKETS version=\"1.3\"><TICKET>");
    auto f = feeds();
    // A single Sirena tick deals with both files; the first refusal does not end it.
    f->SirenaTimerTimer();
    // neither is archived as loaded; both are set aside and the feed goes on
    QVERIFY(!QFileInfo::exists(m_sirena + QStringLiteral("/Archive")) || names(m_sirena + QStringLiteral("/Archive")).isEmpty());
    QCOMPARE(names(m_sirena).filter(QStringLiteral(".bad")).size(), 2);
    // Refusals of this feed go to the tray, one hint a file, and open no window.
    QCOMPARE(m_trays.size(), 2);
    QVERIFY(m_trays.first().startsWith(QStringLiteral("Загрузка из Сирены: В файле ")));
    QVERIFY(m_messages.isEmpty());
    QVERIFY(f->Timer(TScsSpSaleFeeds::Sirena)->isActive());
    QCOMPARE(logEntries(QStringLiteral("sirena")), 2);
}

void TestScsSpSaleFeeds::aRepeatLoadReadsTheChosenFileOnce()
{
    // Named like a file that a feed has set aside earlier. b.air is an ordinary waiting file that
    // the repeat load must leave alone.
    const QString bad = put(m_air, QStringLiteral("2026_03_10_10_00_00.bad"), "1");
    put(m_air, QStringLiteral("b.air"), "2");
    auto f = feeds();
    QStringList read;
    f->SetReader(TScsSpSaleFeeds::Air, [&](const QString &path, TFeedReadResult &) {
        read << QFileInfo(path).fileName();
        return true;
    });
    QString filter;
    // Takes the place of the file dialog and records the folder and filter it was given.
    f->SetChooseFile([&](const QString &folder, const QString &given) {
        filter = folder + u'|' + given;
        return bad;
    });
    // Unticked first, so the tick found at the end can only come from the repeat load.
    f->Item(TScsSpSaleFeeds::Air)->setChecked(false);
    f->RepeatItem(TScsSpSaleFeeds::Air)->trigger();
    QCOMPARE(filter, m_air + QStringLiteral("|Поврежденные файлы *.bad (*.bad)"));
    QCOMPARE(read, QStringList {QStringLiteral("2026_03_10_10_00_00.bad")});
    // The chosen file left the feed folder after one reading, and b.air still waits for a normal
    // tick.
    QCOMPARE(names(m_air), QStringList {QStringLiteral("b.air")});
    QVERIFY(f->Item(TScsSpSaleFeeds::Air)->isChecked());
}

QTEST_MAIN(TestScsSpSaleFeeds)
#include "tst_scs_sp_sale_feeds.moc"
