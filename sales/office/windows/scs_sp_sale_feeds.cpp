/*
 * Loads ticket files that reservation systems leave in folders, with one timer and one checkable
 * menu item for each of seven feeds. A constant table indexed by feed supplies setting keys, masks
 * and texts; Show() reads the settings, resolves the folders and starts the timers, so it has to
 * run before loading. A tick switches its feed off, passes files one by one to LoadFeedFile with a
 * reader for the format, reports the outcome and decides whether the feed goes on again. Sabre has
 * its own loop with extra preconditions and refunds, while the others share loadFeed. The flag
 * m_inFile is common to all and keeps a tick from starting inside another file's transaction.
 */
#include "scs_sp_sale_feeds.h"

#include <sales/importers/amadeus/scs_air_ticket.h>
#include <sales/importers/gabriel/scs_gabriel_ticket.h>
#include <sales/importers/galileo/scs_mir_ticket.h>
#include <sales/importers/sabre/scs_sabre_loader.h>
#include <sales/importers/sabre/scs_sabre_ticket.h>
#include <sales/importers/sirena/sirena_xml.h>
#include <sales/importers/troya/troya_xml.h>
#include <sales/importers/xml/amadeus_xml.h>
#include <sales/importers/xml/ticket_xml_steps.h>
#include <sales/office/windows/scs_dlg_bso.h>

#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_sale.h>
#include <sales/model/scs_settings.h>

#include <flow/exchange/flow_std_procs.h>
#include <forms/base/form_base_choose.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_pd_sequences.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/system/sys_pd_common.h>
#include <core/system/sys_pd_routines.h>

#include <QAction>
#include <QDir>
#include <QRegularExpression>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace {

using Feed = TScsSpSaleFeeds::Feed;

// One row of the feed table.
struct TFeedRow
{
    // The timer and item strings become Qt object names; the user sees the caption.
    const char *timer;
    const char *item;
    const char *caption;
    // Key of the global setting with the timer period in milliseconds, passed through
    // FeedInterval.
    const char *interval;
    // The switch setting (none for Sabre) and whether it is the user's.
    const char *switchKey;
    // Decides the scope in which Show() reads the switch: true only in the Sirena row.
    bool userSwitch;
    // Null for Sabre, whose folder comes from GetScsSabreDirectory; the same row has no mask key,
    // so its default mask is the one in use.
    const char *folderKey;
    const char *maskKey;
    const char *defaultMask;
    // Handed to LoadFeedFile to tell it which feed the file belongs to.
    const char *kind;
    // The failure of an empty folder; none: the tick just ends.
    const char *noFolder;
    // The repeat-load item, its caption and the damaged-file filter.
    const char *repeatItem;
    // The repeat fields are filled or null together; a feed with nulls here must stay out of the
    // constructor's repeat-menu list.
    const char *repeatCaption;
    // A QFileDialog filter: the pattern in the last brackets selects the files, the words before
    // it are for the user.
    const char *badFilter;
    // Every file of a tick, or one.
    bool allFiles;
};

// The rows are picked by feed value, so their order has to match the Feed enumeration. The Air row
// is the one with allFiles false: it takes one file per tick.
const TFeedRow FeedTable[TScsSpSaleFeeds::FeedCount] = {
    {"SabreTimer", "pmLoadFromSabre", "Загрузка из Sabre", "SABRE_TIMER_INTERVAL", nullptr, false, nullptr, nullptr,
     "oadp.???", "sabre", "Не задан каталог с файлами бланков", "pmLoadBadSabre", "Sabre",
     "Поврежденные файлы bad (bad.*)", true},
    {"AmTimer", "pmLoadFromAmadeus", "Загрузка из Amadeus (AIR)", "AMADEUS_AIR_TIMER_INTERVAL", "LOAD_AIR_AMADEUS", false,
     "PATH_AIR_AMADEUS", "MASK_AIR_AMADEUS", "*.air", "amadeus", "Не указан каталог загрузки Air из Amadeus",
     "pmLoadBadAmadeus", "Amadeus", "Поврежденные файлы *.bad (*.bad)", false},
    {"AmTimerXML", "pmLoadFromAmadeusXML", "Загрузка из Amadeus (XML)", "AMADEUS_XML_TIMER_INTERVAL", "LOAD_XML_AMADEUS",
     false, "PATH_XML_AMADEUS", "MASK_XML_AMADEUS", "*.xml", "amadeus_xml", nullptr, nullptr, nullptr, nullptr, true},
    {"SirenaTimer", "pmLoadFromSirena", "Загрузка из Sirena", "SIRENA_XML_TIMER_INTERVAL", "LOAD_XML_SIRENA", true,
     "PATH_XML_SIRENA", "MASK_XML_SIRENA", "*.xml", "sirena", "Не указан каталог загрузки XML из Сирены",
     "pmLoadBadSirena", "Sirena", "Поврежденные файлы *.bad (*.bad)", true},
    {"GalileoTimer", "pmLoadFromGalileoMIR", "Загрузка из Galileo (MIR)", "GALILEO_MIR_TIMER_INTERVAL", "LOAD_FILE_GALILEO",
     false, "PATH_FILE_GALILEO", "MASK_FILE_GALILEO", "*.mir", "galileo", "Не указан каталог загрузки MIR из Galileo",
     "pmLoadBadGalileo", "Galileo", "Поврежденные файлы *.bad (*.bad)", true},
    {"GabrielTimer", "pmLoadFromGabriel", "Загрузка из Gabriel", "GABRIEL_TIMER_INTERVAL", "LOAD_FILE_GABRIEL", false,
     "PATH_FILE_GABRIEL", "MASK_FILE_GABRIEL", "*.txt", "gabriel", "Не указан каталог загрузки M из Gabriel", nullptr,
     nullptr, nullptr, true},
    {"TroyaTimer", "pmLoadFromTroya", "Загрузка из Troya", "TROYA_TIMER_INTERVAL", "LOAD_FILE_TROYA", false,
     "PATH_FILE_TROYA", "MASK_FILE_TROYA", "*.xml", "troya", nullptr, nullptr, nullptr, nullptr, true},
};

// The table's literals are UTF-8. A null pointer gives an empty string, so optional fields can be
// passed too.
QString text(const char *s)
{
    return QString::fromUtf8(s);
}

// The framework's exceptions carry a QString, which keeps Cyrillic intact; for other exceptions
// what() is taken as text in the local 8-bit encoding.
QString errorText(const std::exception &e)
{
    const auto *own = dynamic_cast<const EFWError *>(&e);
    return own ? own->message() : QString::fromLocal8Bit(e.what());
}

// The XML ticket readers read what their selection finds; a file whose selection is empty loads
// nothing and is refused rather than archived as loaded.
void requireTickets(TDMSession *session, const QString &path, const QString &xpath, bool dropMarker)
{
    QByteArray bytes = ReadTicketXmlFile(session, path);
    if (dropMarker) {
        // the style-sheet line Troya puts in front is no XML of the ticket
        const QByteArray marker("<?xml-stylesheet");
        // Removes each such instruction up to and including its "?>". One starting at byte 40 with
        // "?>" at byte 90 loses 90 + 2 - 40 = 52 bytes; without a closing "?>" everything from the
        // marker on goes. Each pass deletes at least the marker, so the loop ends.
        for (qsizetype at = bytes.indexOf(marker); at >= 0; at = bytes.indexOf(marker)) {
            const qsizetype end = bytes.indexOf("?>", at);
            bytes.remove(at, end < 0 ? bytes.size() - at : end + 2 - at);
        }
    }
    XmlDocumentPtr doc;
    try {
        doc = ParseTicketXml(bytes, path);
    } catch (const EFWError &) {
        // the reader refuses the file with its own text
        return;
    }
    // Throwing here, ahead of the loader, makes the file count as failed.
    if (XmlSelectNodes(doc.get(), xpath).isEmpty())
        throw EFWError(QStringLiteral("В файле ") + path + QStringLiteral(" нет билетов"));
}

} // namespace

// Creates timers, menu and default readers but starts nothing: the timers wait for Show(). Timers
// belong to this object and the menu to the owner widget.
TScsSpSaleFeeds::TScsSpSaleFeeds(TDMSession *session, QWidget *owner) : QObject(owner), m_session(session), m_owner(owner)
{
    m_menu = new QMenu(owner);
    m_menu->setObjectName(QStringLiteral("pmFeeds"));
    QMenu *repeat = nullptr;
    for (int f = 0; f < FeedCount; ++f) {
        const TFeedRow &row = FeedTable[f];
        auto *timer = new QTimer(this);
        timer->setObjectName(text(row.timer));
        // A starting value; Show() replaces it with the configured period.
        timer->setInterval(1000);
        m_timers[f] = timer;
        auto *item = m_menu->addAction(text(row.caption));
        item->setObjectName(text(row.item));
        item->setCheckable(true);
        item->setChecked(true);
        m_items[f] = item;
        // The triggered signal follows a user's click and not setChecked(), so switchFeed can set
        // the mark without coming back through this handler.
        connect(item, &QAction::triggered, this, [this, f](bool on) {
            if (on)
                m_timers[f]->start();
            else
                m_timers[f]->stop();
        });
    }
    connect(m_timers[Sabre], &QTimer::timeout, this, &TScsSpSaleFeeds::SabreTimerTimer);
    connect(m_timers[Air], &QTimer::timeout, this, &TScsSpSaleFeeds::AmTimerTimer);
    connect(m_timers[AmadeusXml], &QTimer::timeout, this, &TScsSpSaleFeeds::AmTimerXMLTimer);
    connect(m_timers[Sirena], &QTimer::timeout, this, &TScsSpSaleFeeds::SirenaTimerTimer);
    connect(m_timers[Galileo], &QTimer::timeout, this, &TScsSpSaleFeeds::GalileoTimerTimer);
    connect(m_timers[Gabriel], &QTimer::timeout, this, &TScsSpSaleFeeds::GabrielTimerTimer);
    connect(m_timers[Troya], &QTimer::timeout, this, &TScsSpSaleFeeds::TroyaTimerTimer);
    repeat = m_menu->addMenu(QStringLiteral("Повторная загрузка"));
    repeat->menuAction()->setObjectName(QStringLiteral("pmLoadBad"));
    // The feeds whose table rows name a repeat item.
    for (Feed f : {Sabre, Air, Galileo, Sirena}) {
        auto *item = repeat->addAction(text(FeedTable[f].repeatCaption));
        item->setObjectName(text(FeedTable[f].repeatItem));
        connect(item, &QAction::triggered, this, [this, f] { RepeatLoad(f); });
        m_repeat[f] = item;
    }
    // Kept as a callable member that RepeatLoad uses; an empty result means the user cancelled.
    m_chooseFile = [this](const QString &folder, const QString &filter) {
        return QFileDialog::getOpenFileName(m_owner, QString(), folder, filter);
    };
    // Reads and recognises the image in a temporary blank just to learn its old number; no sale is
    // created. The lambda reads m_silent when called, so it follows the value Show() sets later.
    m_sabre.NumOld = [this](const QString &path) {
        TSabreBlank blank(m_silent);
        blank.LoadTicketFile(path, TTicketBlank::MaxFileBytes(m_session));
        TSabreLoader::Recognize(blank.Layout, blank, QString(), GetScsIsOldBlank(m_session));
        return blank.GetNumOld();
    };
    // Builds a sale from the image; the raw pointer returned belongs to the caller, which puts it
    // into a unique_ptr.
    m_sabre.Parse = [this](const QString &path, const QString &layout, int &code, bool &notChosen) {
        TSabreBlank blank(m_silent);
        blank.LoadTicketFile(path, TTicketBlank::MaxFileBytes(m_session));
        blank.FileName = path;
        bool chosen = false;
        try {
            return blank.Parse([this](const QString &t, int book, TObjectID &id) { return SabreNotFoundHandler(t, book, id); },
                               m_session, layout, code, chosen, false);
        } catch (...) {
            // The flag goes out only along with an exception: that is how the caller tells a
            // chooser left without a choice from a damaged file.
            notChosen = chosen;
            throw;
        }
    };
}

TScsSpSaleFeeds::~TScsSpSaleFeeds() = default;

// " 3000 " gives 3000; an empty text, "abc", "0" and "-5" all give 1000, so a bad setting cannot
// make the timer fire without pause.
int TScsSpSaleFeeds::FeedInterval(const QString &value)
{
    bool ok = false;
    const int ms = value.trimmed().toInt(&ok);
    return ok && ms > 0 ? ms : 1000;
}

// Example: "DB\feeds\AIR\" becomes "DB/feeds/AIR/", loses the last slash and is put behind the
// program folder. A network path starts with a slash after the replacement and is kept. An empty
// value stays empty, which callers read as "no folder". A rooted result passes through again
// unchanged, as happens in loadFeed.
QString TScsSpSaleFeeds::FeedFolder(const QString &value)
{
    QString folder = value.trimmed();
    folder.replace(u'\\', u'/');
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    // a folder given without a root (the demo's "DB\feeds\AIR\") lies in the program folder; a
    // drive-letter path stays as it is written
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    if (!folder.isEmpty() && !folder.startsWith(u'/') && !drive.match(folder).hasMatch())
        folder = ProgramFolder() + u'/' + folder;
    return folder;
}

// A reader set here takes precedence over the built-in one in readerOf; an empty one brings the
// built-in back. The Sabre loop does not look at it and has its own setter.
void TScsSpSaleFeeds::SetReader(Feed feed, TFeedReader reader)
{
    m_readers[feed] = std::move(reader);
}

// Either function may be left empty, and the one in use then stays.
void TScsSpSaleFeeds::SetSabreReader(TSabreImageReader reader)
{
    if (reader.NumOld)
        m_sabre.NumOld = std::move(reader.NumOld);
    if (reader.Parse)
        m_sabre.Parse = std::move(reader.Parse);
}

// Keeps timer and check mark in step; starting a timer that already runs restarts its period.
void TScsSpSaleFeeds::switchFeed(Feed feed, bool on)
{
    if (on)
        m_timers[feed]->start();
    else
        m_timers[feed]->stop();
    m_items[feed]->setChecked(on);
}

// Works only if the session has a progress handler; its cancel answer is not used, so loading
// cannot be stopped this way.
void TScsSpSaleFeeds::progress(const QString &value)
{
    if (m_session->OnProgress) {
        bool cancel = false;
        m_session->OnProgress(this, value, cancel, 0, 0);
    }
}

// Applies the settings in order: periods and start, the web-service switch, the switches of the
// single feeds, folders and masks, then silent mode. Timers started at the top cannot fire before
// the method returns to the event loop, unless a call inside runs one.
void TScsSpSaleFeeds::Show()
{
    for (int f = 0; f < FeedCount; ++f) {
        m_timers[f]->setInterval(FeedInterval(ScsReadText(m_session, {FeedTable[f].interval, ScsScope::Global})));
        if (m_items[f]->isChecked())
            m_timers[f]->start();
    }
    m_fromWebService = ScsFlag::Read(ScsReadText(m_session, {"LOAD_FROM_WEBSERVICE", ScsScope::Global}));
    // Tickets from the web service replace the Sabre files, so that feed is stopped and its item
    // hidden.
    if (m_fromWebService) {
        switchFeed(Sabre, false);
        m_items[Sabre]->setVisible(false);
        m_webServiceUrl = ScsReadText(m_session, {"LOAD_FROM_WEBSERVICE_URL", ScsScope::Global});
    }
    for (Feed f : {AmadeusXml, Air, Sirena, Galileo, Gabriel, Troya}) {
        const TFeedRow &row = FeedTable[f];
        // Sabre is not in this list because its row has no switch key. A feed switched off here
        // loses its menu items as well, so the user cannot start it from the menu.
        if (!ScsFlag::Read(ScsReadText(m_session, {row.switchKey, row.userSwitch ? ScsScope::User : ScsScope::Global}))) {
            switchFeed(f, false);
            m_items[f]->setVisible(false);
            if (m_repeat[f])
                m_repeat[f]->setVisible(false);
        }
    }
    m_folders[Sabre] = FeedFolder(GetScsSabreDirectory(m_session));
    m_masks[Sabre] = text(FeedTable[Sabre].defaultMask);
    for (Feed f : {Air, AmadeusXml, Sirena, Galileo, Gabriel, Troya}) {
        m_folders[f] = FeedFolder(GetUserOrGlobalConstValue(m_session, text(FeedTable[f].folderKey)));
        const QString mask = GetUserOrGlobalConstValue(m_session, text(FeedTable[f].maskKey));
        // An empty mask setting falls back to the table, for example "*.mir" for Galileo.
        m_masks[f] = mask.isEmpty() ? text(FeedTable[f].defaultMask) : mask;
    }
    m_inbox = ProgramFolder() + QStringLiteral("/INBOX/XML/TICKETS");
    m_silentFolder = FeedFolder(ScsReadText(m_session, {"SCS_LOAD_TICKETS_SILENT_MODE_PATH", ScsScope::User}));
    // Silent mode needs three things: a folder given, that folder existing, and the flag set.
    // Without the folder, rejected files would have nowhere to go.
    m_silent = !m_silentFolder.isEmpty() && QFileInfo(m_silentFolder).isDir()
               && ScsFlag::Read(ScsReadText(m_session, {"SCS_LOAD_TICKETS_SILENT_MODE", ScsScope::User}));
    // Creating the Archive subfolder creates the feed folder along with it. A folder that already
    // exists is left as it is.
    for (const QString &folder : m_folders)
        if (!folder.isEmpty() && !QFileInfo::exists(folder))
            QDir().mkpath(folder + QStringLiteral("/Archive"));
}

// Called when a ticket value is not found in a reference book, for the built-in readers of Air,
// Galileo and Gabriel as well as Sabre. Silent mode has nobody to ask, so it throws and the file
// fails; otherwise the user chooses and id receives the record.
int TScsSpSaleFeeds::SabreNotFoundHandler(const QString &message, int book, TObjectID &id)
{
    if (m_silent)
        throw EFWError(QStringLiteral("Требуется выбрать значение из справочника"));
    return TFormBaseChoose::Execute(&TFormSabreSprstdChoose::staticMetaObject, message, book, id);
}

// --- the Sabre feed ------------------------------------------------------------------------------

bool TScsSpSaleFeeds::setAsideSilently(const QString &from, const QString &name)
{
    // A file that has already gone needs no moving and counts as success, so the loop can go on.
    if (!QFileInfo::exists(from))
        return true;
    // Only the last suffix is split off: "a.b.txt" gives the base "a.b" and the extension ".txt",
    // between which FeedFreeName can vary the name.
    const QFileInfo info(name);
    const QString ext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    return QFile::rename(from, FeedFreeName(m_silentFolder, info.completeBaseName(), ext));
}

// Creates the refund of the exchanged ticket from the image just loaded as a sale. The loaded sale
// must already be saved, since its ID becomes the refund's main parent.
void TScsSpSaleFeeds::makeRefund(TpdSaleSP *loaded, const QString &path)
{
    // Drops the three characters before the ticket number: "6282400000001" gives "2400000001".
    const QString sold = loaded->ExchIssue().mid(3);
    std::unique_ptr<TpdSaleSP> source(TpdSaleSP::CreateBySabreNum(m_session, sold));
    if (!source->HasID()) {
        const QString notFound = QStringLiteral("Продажа билета не найдена в базе. Возврат билета оформите вручную");
        if (m_silent)
            ShowTrayHint(QStringLiteral("Зелмар"), notFound, TBalloonIcon::Warning);
        else
            ShowInfo(notFound);
        // The loaded ticket stays; just the refund is left for the user to enter by hand.
        return;
    }
    int code = 0;
    bool notChosen = false;
    // The same file is parsed a second time, now with the refund layout, and the result is then
    // completed from the original sale.
    std::unique_ptr<TpdSaleSP> refund(m_sabre.Parse(path, QString::fromLatin1(TSabreBlank::RefundLayout), code, notChosen));
    if (!refund)
        return;
    refund->FillRefundFrom(source.get());
    refund->SetMainParentID(loaded->GetID());
    loaded->SetIsConj(1);
    ApplyTicketsOwner(loaded, loaded->KodOper(), 5);
    loaded->Save();
    // The refund is given its owner by the operator code of the loaded ticket, so the two follow
    // the same code.
    ApplyTicketsOwner(refund.get(), loaded->KodOper(), 5);
    refund->Save();
    progress(QStringLiteral("Создание возврата ") + refund->KodAvia() + u' ' + refund->SabreNum());
}

TFeedReader TScsSpSaleFeeds::sabreReader(const QString &numOld, TObjectID &saleId, TObjectID &ownerSale, QString &owner,
                                         QString &loadedText)
{
    // The lambda holds references to the caller's variables, so it must not outlive them;
    // LoadSabreFiles uses it up within the same pass.
    return [this, numOld, &saleId, &ownerSale, &owner, &loadedText](const QString &path, TFeedReadResult &result) {
        int code = 0;
        std::unique_ptr<TpdSaleSP> sale(m_sabre.Parse(path, QString(), code, result.NotChosen));
        if (!sale)
            return false;
        // Tested before the save, so a ticket without a known validator is not stored.
        if (!FillSaleValidator(m_session, sale.get()))
            throw EFWError(QStringLiteral("Значение валидатора не подобрано из справочника ") + sale->NumIATA());
        ApplyTicketsOwner(sale.get(), sale->KodOper(), 5);
        sale->Save();
        progress(QStringLiteral("Билет ") + sale->KodAvia() + u' ' + sale->SabreNum() + QStringLiteral(" загружен"));
        sale->WriteLog(8, QStringLiteral("SABRE"), QString(), sale->Status());
        // A failure to push the ticket into the report is shown as a tray hint and goes no
        // further: the ticket remains loaded.
        if (m_push) {
            try {
                m_push(sale.get());
            } catch (const std::exception &) {
                ShowTrayHint(QStringLiteral("Зелмар"),
                             QStringLiteral("Билет чартер №") + sale->KodAvia() + u' ' + sale->SabreNum()
                                 + QStringLiteral(" ошибка авт. загрузки в отчет"),
                             TBalloonIcon::Error);
            }
        }
        // a sale image with an exchanged document is the refund of that ticket
        if (code == 0 && !sale->ExchIssue().trimmed().isEmpty())
            makeRefund(sale.get(), path);
        // The old number read beforehand becomes the archive name of the file.
        result.ArchiveName = numOld;
        saleId = sale->GetID();
        ownerSale = saleId;
        owner = sale->Owner();
        loadedText = QStringLiteral("Билет №") + sale->KodAvia() + u' ' + sale->SabreNum() + QStringLiteral(" успешно загружен");
        return true;
    };
}

namespace {

// Marks the feeds busy for the life of one file's transaction.
class TInFile
{
public:
    // Set and cleared by scope, so an exception out of the load cannot leave all feeds blocked.
    explicit TInFile(bool &flag) : m_flag(flag) { m_flag = true; }
    ~TInFile() { m_flag = false; }

private:
    bool &m_flag;
};

} // namespace

// With an empty argument it works through the folder until nothing suitable is left; with a file
// it makes one pass. Missing settings and unexpected errors end in the catch below, which shows
// the text and leaves the feed off.
void TScsSpSaleFeeds::LoadSabreFiles(const QString &file)
{
    // A chooser opened during a load runs the event loop, and timers can fire in it; such a tick
    // ends here.
    if (m_inFile)
        return;
    switchFeed(Sabre, false);
    bool on = true;
    try {
        // Read anew on each run, so a changed directory setting takes effect without another
        // Show().
        const QString directory = FeedFolder(GetScsSabreDirectory(m_session));
        if (directory.isEmpty())
            throw EFWError(QStringLiteral("Не задан каталог с файлами бланков"));
        if (GetScsSabrePrinter(m_session).isEmpty())
            throw EFWError(QStringLiteral("Не задан принтер для печати бланков"));
        if (GetScsSabreEtktPrinter(m_session).isEmpty())
            throw EFWError(QStringLiteral("Не задан принтер для печати маршрут-квитанций Е-ТКТ"));
        TpdSequences *sequence = GetScsSabreSequence(m_session);
        if (!sequence || sequence->Name().isEmpty())
            throw EFWError(QStringLiteral("Не задан нумератор для билетопечати"));
        m_folders[Sabre] = directory;
        QString previous;
        for (;;) {
            const QString path = file.isEmpty()
                                     ? FirstFeedFile(directory, text(FeedTable[Sabre].defaultMask))
                                     : (QFileInfo(file).isAbsolute() ? file : directory + u'/' + file);
            // a file still being written ends the tick; the next one retries it
            if (path.isEmpty() || !QFileInfo::exists(path) || FeedFileInUse(path) || path == previous)
                break;
            // Remembered so that a file still first in the folder after its pass ends the loop
            // instead of being loaded over and over.
            previous = path;
            const QFileInfo info(path);
            const QString ext = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
            progress(QStringLiteral("Загрузка билета") + u' ' + info.fileName());
            QString numOld;
            try {
                numOld = m_sabre.NumOld(path);
            } catch (const std::exception &) {
                // an image that cannot be read fails in its parse below
            }
            TObjectID saleId;
            if (numOld.contains(u' ')) {
                // no finished ticket yet: set aside, not loaded
                QFile::rename(path, FeedFreeName(directory, QStringLiteral("oadp_"), ext));
            } else {
                TObjectID ownerSale;
                QString owner, loadedText;
                TFeedFileOutcome outcome;
                {
                    // The inner block clears the flag as soon as the transaction is over, before
                    // any message box opens.
                    TInFile busy(m_inFile);
                    outcome = LoadFeedFile(m_session, QStringLiteral("sabre"), directory, path,
                                           sabreReader(numOld, saleId, ownerSale, owner, loadedText));
                }
                if (outcome.Loaded) {
                    ShowTrayHint(QStringLiteral("Зелмар"), loadedText, TBalloonIcon::Info);
                    if (m_silent) {
                        PostUserMessage(owner, QStringLiteral("Загрузка билетов на сервере"), loadedText, 1);
                        SecondSession()->Commit();
                    }
                } else if (m_silent) {
                    // The file is taken from wherever the failed load left it. Once it is out of
                    // the way the loop continues, so in silent mode one bad file does not hold up
                    // the rest; if it cannot be moved, the tick ends.
                    if (!setAsideSilently(outcome.MovedTo.isEmpty() ? path : outcome.MovedTo, info.fileName()))
                        break;
                    PostUserMessage(ActiveUserName(), QStringLiteral("Загрузка билетов на сервере"),
                                    QStringLiteral("Билет ") + info.fileName() + QStringLiteral(" не загружен: ") + outcome.Error, 3);
                    SecondSession()->Commit();
                } else {
                    if (outcome.MovedTo.isEmpty())
                        on = false; // a chooser left without a choice: the file stays, the feed turns off
                    else
                        ShowInfo(QStringLiteral("Билет ") + info.fileName() + QStringLiteral(" поврежден"));
                    ShowInfo(outcome.Error);
                    progress(QString());
                    break;
                }
            }
            progress(QString());
            // The reader fills the ID near its end, so an image set aside as unfinished is not
            // announced.
            if (!saleId.isNull())
                Q_EMIT Loaded(saleId);
            if (!file.isEmpty())
                break;
        }
    } catch (const std::exception &e) {
        progress(QString());
        ShowInfo(errorText(e));
        on = false;
    }
    // Reached on every path past the busy test, since the catch does not rethrow; here the feed
    // gets its final state.
    switchFeed(Sabre, on);
}

// --- the other feeds -----------------------------------------------------------------------------

TFeedReader TScsSpSaleFeeds::readerOf(Feed feed, TObjectID *lastSale)
{
    // A reader set from outside wins over the built-in choice below.
    if (m_readers[feed])
        return m_readers[feed];
    const TTicketNotFoundFunc notFound = [this](const QString &t, int book, TObjectID &id) {
        return SabreNotFoundHandler(t, book, id);
    };
    switch (feed) {
    case Air:
        return AirFeedReader(m_session, notFound);
    case Galileo:
        return MirFeedReader(m_session, notFound);
    // Gabriel's reader alone receives lastSale, a pointer to a local of loadFeed; with the other
    // built-in readers the Loaded signal carries a null ID.
    case Gabriel:
        return GabrielFeedReader(m_session, notFound, lastSale);
    case AmadeusXml:
        return [this](const QString &path, TFeedReadResult &) {
            requireTickets(m_session, path, QStringLiteral("/export/root/document"), false);
            LoadAmadeusXml(m_session, path);
            return true;
        };
    case Sirena:
        return [this](const QString &path, TFeedReadResult &) {
            requireTickets(m_session, path, QStringLiteral("/TICKETS/TICKET"), false);
            LoadSirenaXml(m_session, path);
            return true;
        };
    case Troya:
        return [this](const QString &path, TFeedReadResult &) {
            requireTickets(m_session, path, QStringLiteral("/TICKET"), true);
            LoadTroyaXml(m_session, path);
            return true;
        };
    // Sabre has no reader here, as LoadSabreFiles builds its own.
    default:
        return {};
    }
}

// The common loop of the six feeds other than Sabre. The feed is off while it works; a missing
// folder leaves it off, and otherwise the last line sets its state.
void TScsSpSaleFeeds::loadFeed(Feed feed, const QString &file)
{
    if (m_inFile)
        return;
    const TFeedRow &row = FeedTable[feed];
    switchFeed(feed, false);
    const QString folder = FeedFolder(m_folders[feed]);
    if (folder.isEmpty()) {
        // Amadeus XML and Troya without a folder just stay off
        if (row.noFolder)
            ShowInfo(text(row.noFolder));
        return;
    }
    // These three are switched on again even after a failed file; Air, Galileo and Gabriel stay
    // off until the user turns them on.
    const bool alwaysOn = feed == Sirena || feed == AmadeusXml || feed == Troya;
    bool on = true;
    TObjectID lastSale;
    const TFeedReader reader = readerOf(feed, &lastSale);
    const QString maskOrFile = file.isEmpty() ? m_masks[feed] : file;
    QString previous;
    for (;;) {
        // Cleared for each file so that the ID of one ticket is not announced with the next.
        lastSale = TObjectID();
        TFeedFileOutcome outcome;
        {
            TInFile busy(m_inFile);
            outcome = LoadFeedFile(m_session, text(row.kind), folder, maskOrFile, reader);
        }
        // An empty name means no file was found; the same name twice means the file did not leave
        // the folder, and going on would repeat it endlessly.
        if (outcome.File.isEmpty() || outcome.File == previous)
            break;
        previous = outcome.File;
        if (outcome.Loaded) {
            Q_EMIT Loaded(lastSale);
        } else if (feed == Sirena) {
            // A tray hint does not wait for an answer, so Sirena goes on to the next file, while
            // the branch below shows a box and ends the tick.
            ShowTrayHint(QStringLiteral("Загрузка из Сирены"), outcome.Error, TBalloonIcon::Error);
        } else {
            if (feed == Air && !outcome.MovedTo.isEmpty())
                ShowInfo(QStringLiteral("Билет ") + outcome.File + QStringLiteral(" поврежден"));
            ShowInfo(outcome.Error);
            on = false;
            break;
        }
        // Ends after one file when a particular one was asked for or the feed takes one per tick,
        // as Air does.
        if (!file.isEmpty() || !row.allFiles)
            break;
    }
    switchFeed(feed, alwaysOn || on);
}

// Without a file it loads by the feed's mask; RepeatLoad passes the file the user picked.
void TScsSpSaleFeeds::LoadAirFiles(const QString &file)
{
    loadFeed(Air, file);
}

void TScsSpSaleFeeds::LoadSirenaFiles(const QString &file)
{
    loadFeed(Sirena, file);
}

void TScsSpSaleFeeds::LoadMirFiles(const QString &file)
{
    loadFeed(Galileo, file);
}

void TScsSpSaleFeeds::LoadGabrielFiles(const QString &file)
{
    loadFeed(Gabriel, file);
}

// This feed has no repeat item, so it is run by its timer alone and always by mask.
void TScsSpSaleFeeds::AmTimerXMLTimer()
{
    loadFeed(AmadeusXml, QString());
}

void TScsSpSaleFeeds::TroyaTimerTimer()
{
    loadFeed(Troya, QString());
}

// Lets the user pick a damaged file and sends it through the normal load of its feed, with the
// same checks and messages.
void TScsSpSaleFeeds::RepeatLoad(Feed feed)
{
    if (!m_repeat[feed])
        return;
    // Sabre's directory is read again from the settings; the other feeds use the folder Show()
    // resolved.
    const QString folder = feed == Sabre ? FeedFolder(GetScsSabreDirectory(m_session)) : m_folders[feed];
    const QString chosen = m_chooseFile(folder, text(FeedTable[feed].badFilter));
    if (chosen.isEmpty())
        return;
    switch (feed) {
    case Sabre:
        m_items[Sabre]->setChecked(true);
        LoadSabreFiles(chosen);
        break;
    case Air:
        m_items[Air]->setChecked(true);
        LoadAirFiles(chosen);
        break;
    case Galileo:
        m_items[Galileo]->setChecked(false);
        LoadMirFiles(chosen);
        break;
    case Sirena:
        m_items[Sirena]->setChecked(false);
        LoadSirenaFiles(chosen);
        break;
    default:
        break;
    }
}
