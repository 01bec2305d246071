// Tickets received from the central exchange web service.
#include "scs_office_web_loads.h"

#include "scs_office_checks.h"
#include "scs_office_payment.h"
#include "scs_office_web_exchange.h"

#include <sales/importers/amadeus/scs_air_ticket.h>
#include <sales/importers/sabre/scs_sabre_ticket.h>
#include <sales/importers/scs_ticket_functions.h>
#include <sales/importers/sirena/sirena_xml.h>
#include <sales/model/scs_pd_common.h>
#include <sales/model/scs_pd_reestr.h>
#include <sales/model/scs_pd_sale_lines.h>
#include <sales/model/scs_sale.h>
#include <sales/reports/scs_pd_report_to_airline.h>
#include <sales/reports/scs_pd_report_to_airline_kassir.h>

#include <flow/exchange/flow_print.h>
#include <flow/exchange/flow_service_xml.h>
#include <flow/flow_doc_log.h>
#include <flow/scheduled/flow_update_procs.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/system/sys_pd_routines.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/sql/fw_sql_file.h>
#include <core/system/sys_common_zip.h>
#include <refbooks/sprstd_constants.h>


#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSaveFile>

#include <memory>

namespace {

const char *const TitleGet = "Получение билетов от web-сервиса";
const char *const TitleConfirm = "Подтверждение получения билетов";
const char *const TrayTitle = "Зелмар";
const char *const NoBlanks = "Закончились бланки в принтере или неправильно указаны начальный и конечный номер бланка";
// LoadWebTickets searches a failure's message for this text to tell a ticket that is already in
// the database from a real failure, then cuts it out to get at the ticket number. It must
// therefore stay equal to the wording of the exception that reports the repeated ticket,
// exclamation mark included.
const char *const AlreadyLoaded = "уже загружен!";
// The most "oadp.w<n>" names tried for a failed Sabre file.
constexpr int SabreFreeNames = 100;

// The sale's print form printed into the file by the flow (the registry's report class).
TScsWebPdfHook &pdfHook()
{
    // Built on the first call, so the hook can be used whatever the order in which static objects
    // start. The default splits the path for the print call: "D:/pdf/a.b.pdf" gives the name "a.b"
    // and the folder "D:/pdf", since completeBaseName() drops only the last suffix.
    static TScsWebPdfHook hook = [](TDMSession *, TpdSale *sale, const QString &fileName) {
        const QFileInfo file(fileName);
        PrintFlowDocToFile(sale, file.completeBaseName(), file.absolutePath());
    };
    return hook;
}

// The message constants above are plain UTF-8 bytes; they pass through here before they are shown,
// thrown or compared as a QString.
QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The archive folder XML_ARHIV with its separator: it must be set, and exist (or be created).
QString archiveFolder(TDMSession *settings, bool create)
{
    const QString folder = GetScsXmlArhiv(settings).trimmed();
    if (folder.isEmpty())
        throw EFWError(QStringLiteral("Не установлена константа \"Архив XML\""));
    if (!QFileInfo(folder).isDir()) {
        // GetWebTicketsTexts passes false and stops on a missing folder, while LoadTicketsFromGds
        // passes true and has it made, parents included.
        if (!create)
            throw EFWError(QStringLiteral("Директория ") + folder + QStringLiteral(" не существует"));
        if (!QDir().mkpath(QDir::fromNativeSeparators(folder)))
            throw EFWError(QStringLiteral("Не могу создать директорию ") + folder);
    }
    return ScsWithSlash(folder);
}

// Bare file names sorted by name. The order matters: texts are loaded in it, and GetWebTickets
// answers the last one. A folder that does not exist gives an empty list, not a failure.
QStringList xmlFilesOf(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
}

void writeWhole(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place at commit(), so a failed or short
    // write leaves the earlier file of that name as it was. The three conditions run in order, and
    // the first that fails raises the error.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFWError(QStringLiteral("Не удалось записать файл ") + path + QStringLiteral(": ") + file.errorString());
}

// A Base64 answer is an archive when it decodes to a zip (local file or empty-archive header);
// anything else is the service's failure, its text the message.
QByteArray decodeArchive(const QString &answer)
{
    const QByteArray bytes = Base64DecodeStr(answer);
    // The signature is tested on the decoded bytes, but the message is built from the answer as it
    // came, because a failure text is not Base64 and its decoded form would be unreadable. It is
    // cut to 1000 characters to keep the message bounded.
    if (!bytes.startsWith("PK\x03\x04") && !bytes.startsWith("PK\x05\x06"))
        throw EFWError(GetXmlErrorText(answer).left(1000));
    return bytes;
}

// Unpacks the received archive's XML files into the folder: an entry with a folder, one that
// climbs out, one outside the mask or over the cap refuses the whole archive before anything
// stays written.
void unpackReceived(TDMSession *session, const QString &archive, const QString &folder, const QString &password)
{
    const QString mask = QStringLiteral("*.xml");
    // Taken before unpacking: the clean-up below spares these names, so refusing an archive does
    // not delete a file that was already waiting in the folder.
    const QStringList before = xmlFilesOf(folder);
    // The unpacked names come back as one comma-separated text; skipping empty parts turns an
    // empty result into an empty list, which then passes as nothing refused.
    const QStringList items
        = UnzipFiles(archive, folder, mask, password, OutsideArchiveLimitBytes(session)).split(QLatin1Char(','), Qt::SkipEmptyParts);
    QStringList refused;
    // Both separators are tested because an archive may carry either one: "sub/a.xml" and
    // "sub\a.xml" are refused alike, as is "a.txt", which misses the mask. One such entry is
    // enough to refuse the good ones too.
    for (const QString &item : items)
        if (item.contains(QLatin1Char('/')) || item.contains(QLatin1Char('\\')) || !ZipMaskMatches(item, mask))
            refused << item;
    if (refused.isEmpty())
        return;
    // what the refused archive wrote is taken back (a climbing or absolute path was never written)
    for (const QString &item : items) {
        // Separators are unified first so that the tests and the folder cut below need to know
        // only "/". With "sub\a.xml" the file "sub/a.xml" is deleted and then the folder "sub" is
        // taken away.
        const QString name = QString(item).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (name.contains(QLatin1String("..")) || QDir::isAbsolutePath(name) || before.contains(name))
            continue;
        QFile::remove(ScsWithSlash(folder) + name);
        const int slash = name.lastIndexOf(QLatin1Char('/'));
        // rmpath() removes only empty folders, so a subfolder that holds other files stays. A
        // slash at position 0 would leave no folder name to remove.
        if (slash > 0)
            QDir(folder).rmpath(name.left(slash));
    }
    // The entry name comes from the archive, so only its Latin letters, digits, "_" and "-" reach
    // the message: "sub/a.xml" is shown as "subaxml".
    throw EFWError(QStringLiteral("Архив отклонен: недопустимый файл ") + ScsSafeNamePart(refused.first()));
}

// Moves the XML files of the folder into the archive folder; answers their texts.
QStringList archiveXmlFiles(const QString &folder, const QString &archive, QStringList &archived)
{
    QStringList texts;
    // The files move one at a time. When one cannot be read or parsed, the exception leaves it and
    // those after it in the folder, while the ones before it are already in the archive folder and
    // listed in "archived".
    for (const QString &name : xmlFilesOf(folder)) {
        const QString from = ScsWithSlash(folder) + name;
        QFile file(from);
        // The size is checked before reading, so an oversized file is never taken into memory.
        if (file.size() > ServiceXmlUnpackLimitBytes() || !file.open(QIODevice::ReadOnly))
            throw EFWError(QStringLiteral("Ошибка чтения файла ") + from);
        const QByteArray bytes = file.readAll();
        file.close();
        // Parsing comes before any writing, which keeps malformed XML out of the archive folder.
        // The copy and the returned text are both saved from the parsed document, not taken from
        // the raw bytes.
        XmlDocumentPtr doc = XmlLoadFromText(bytes);
        XmlSaveToFile(doc.get(), archive + name);
        texts << QString::fromUtf8(XmlSaveToText(doc.get()));
        archived << archive + name;
        // Deleted last, after the archive copy has been saved; a failure in the steps above must
        // leave the source for another run.
        QFile::remove(from);
    }
    return texts;
}

// The archive replaced by an archive of the archived copies, the copies deleted.
void rearchive(const QString &zip, const QStringList &archived, const QString &password)
{
    // With no archived copies there is nothing to pack, and the archive as it was received stays
    // in place.
    if (archived.isEmpty())
        return;
    // Packing comes before deleting: if it throws, the loose copies are still there.
    ZipFileList(zip, archived, password);
    for (const QString &file : archived)
        QFile::remove(file);
}

// The tickets of a received Sirena file, each as a file of its own under a copy of the file's
// root (its version kept), so that each loads in a savepoint of its own. A file of one ticket,
// one with a document type (its entities would not survive the copy) or a text that is no
// Sirena XML stays whole: its reader gives the answer.
QList<QByteArray> sirenaTickets(const QByteArray &content)
{
    XmlDocumentPtr doc;
    try {
        doc = XmlLoadFromText(content);
    } catch (const std::exception &) {
        // The unreadable text goes back unchanged, so that the Sirena reader raises its own
        // message for it instead of the split hiding the cause.
        return {content};
    }
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    if (!root || doc->intSubset || xmlStrcmp(root->name, reinterpret_cast<const xmlChar *>("TICKETS")) != 0)
        return {content};
    QList<QByteArray> tickets;
    // Only direct children of the root named TICKET count; text nodes and other elements are
    // passed over and do not appear in the split files.
    for (xmlNodePtr node = root->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>("TICKET")) != 0)
            continue;
        XmlDocumentPtr one = XmlNewDocument();
        // Mode 2 copies the root with its attributes and namespaces but without children; mode 1
        // below copies the ticket with its whole subtree. A root with three TICKET elements thus
        // gives three documents, each with the same root attributes and one ticket.
        xmlNodePtr copy = xmlDocCopyNode(root, one.get(), 2);
        xmlDocSetRootElement(one.get(), copy);
        xmlAddChild(copy, xmlDocCopyNode(node, one.get(), 1));
        tickets << XmlSaveToText(one.get());
    }
    // With one ticket or none the original bytes are returned, not the rebuilt copy, so whatever
    // else stands under the root is kept.
    if (tickets.size() < 2)
        return {content};
    return tickets;
}

// Answers the list's own item, not a copy, and null when the sale has no coupon list or an empty
// one, so callers must test it. Of coupons 3, 1, 2 it picks 1; on equal numbers the one that comes
// first in the list stays.
TpdSaleDetail *firstCoupon(TpdSale *sale)
{
    // the coupon of the lowest number, whatever the order of the list
    TpdSaleDetailList *coupons = sale->GetDetailList();
    TpdSaleDetail *first = nullptr;
    for (int i = 0; coupons && i < coupons->Count(); ++i) {
        auto *coupon = static_cast<TpdSaleDetail *>(coupons->Item(i));
        if (!first || coupon->NumCoup() < first->NumCoup())
            first = coupon;
    }
    return first;
}

// Blank numbers of the printer: a paper ticket whose number is above SABRE_NUM_END is refused.
void checkBlankAndValidator(TDMSession *session, TpdSaleSP *sale)
{
    // the number the printer's next blank takes: its own, else the numerator's, which does not move
    if (sale->ETicket() == 0) {
        // A sale number of 0 counts as not assigned yet, and the numerator's value stands in for
        // it. The end number itself is still allowed: with an end of 500, blank 500 passes and 501
        // is refused. Electronic tickets skip this check, as they use no blank.
        const double number = sale->Num() != 0 ? sale->Num() : GetScsSabreSequenceValue(session);
        if (number > GetScsSabreNumEnd(session))
            throw EFWError(text(NoBlanks));
    }
    // Applies to paper and electronic tickets alike. Both callers run this check before they save
    // the sale, so a refused ticket is not written.
    if (!FillSaleValidator(session, sale))
        throw EFWError(QStringLiteral("Значение валидатора не подобрано из справочника ") + sale->NumIATA());
}

// The refund image of an earlier ticket: read again with the refund layout, filled from the sold
// ticket and joined to it. Answers false when the sold ticket is not in the database.
bool makeWebRefund(TDMSession *session, TpdSaleSP *loaded, const QStringList &lines, const TTicketNotFoundFunc &onNotFound,
                   bool toReport, bool fromReceipt)
{
    const QString exch = loaded->ExchIssue().trimmed();
    // The first three characters are dropped before the search, so "5551234567890" is looked up as
    // "1234567890".
    std::unique_ptr<TpdSaleSP> source(TpdSaleSP::CreateBySabreNum(session, exch.mid(3)));
    // An empty exchange number ends here as well, with the same answer as a sold ticket that was
    // not found.
    if (exch.isEmpty() || !source->HasID())
        return false;
    TSabreBlank blank;
    blank.Lines = lines;
    // These two are outputs the parse requires; unlike the callers, this method does not look at
    // them afterwards.
    int code = 0;
    bool chosen = false;
    std::unique_ptr<TpdSaleSP> refund(
        blank.Parse(onNotFound, session, QString::fromLatin1(TSabreBlank::RefundLayout), code, chosen, false));
    // The sold ticket was found but the refund layout gave no sale. Nothing is saved, and the
    // answer is still true because false is reserved for the missing sold ticket.
    if (!refund)
        return true;
    // Filling comes before the setters, so the parent, register, report and status set below stand
    // over anything taken from the sold ticket.
    refund->FillRefundFrom(source.get());
    // Needs the ID of the loaded ticket, which is why both callers save that ticket before calling
    // here.
    refund->SetMainParentID(loaded->GetID());
    refund->SetReestrEID(loaded->ReestrEID());
    // Only ScsLoadWebSabreTicket asks for this. The refund goes into the cashier report of the
    // sold ticket, not the report of the new one, and the status is set after the report because
    // putting a sale into a report sets a status too. LoadWebTickets passes false and leaves both
    // as they are.
    if (fromReceipt) {
        if (toReport) {
            refund->SetReportID(source->ReportKassirID());
            refund->TicketStatus()->SetValueIndex(5);
        } else {
            refund->TicketStatus()->SetValueIndex(2);
        }
    }
    // The loaded ticket is saved a second time because its mark changed after the first save. No
    // commit happens here: both tickets belong to the caller's transaction and stand or fall
    // together.
    loaded->SetIsConj(1);
    loaded->Save();
    refund->Save();
    return true;
}

QStringList imageLines(const QString &image)
{
    // "\r\n" stands first in the pattern, otherwise a Windows line end would count as two breaks
    // and put an empty line after each real one. Empty lines inside the image are kept, so the
    // lines hold their positions.
    QStringList lines = image.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // A closing line break leaves one empty part: "A\r\nB\r\n" splits into "A", "B" and "". Only
    // that single part is dropped, and an empty image becomes an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The service's login of the user on the session.
TServiceCredentials credentials(TDMSession *session)
{
    return ServiceCredentialsOfUser(session);
}

void trayError(const char *title, const QString &message)
{
    ShowTrayHint(text(title), message, TBalloonIcon::Error);
}

// The folder of a setting, "/" separators, without the closing one.
QString folderOf(const QString &setting)
{
    QString folder = QDir::fromNativeSeparators(QString(setting).replace(QLatin1Char('\\'), QLatin1Char('/'))).trimmed();
    // "C:\pdf\" becomes "C:/pdf". The length test keeps a lone "/" from shrinking to an empty
    // text, which would read as a setting that is not filled.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

// The PDF of a loaded web ticket under the register's folder of the PDF root.
void exportWebPdf(TDMSession *session, TDMSession *settings, TpdSaleSP *sale)
{
    // LoadWebTickets calls this after its commit, so a failure while making the PDF does not take
    // the ticket out of the database. An export that is switched off, an empty hook or an empty
    // root folder means no PDF and no error.
    if (!GetScsWebExportToPdf(settings) || !pdfHook())
        return;
    const QString root = folderOf(GetUserOrGlobalConstValue(settings, QStringLiteral("SCS_WEB_EXPORT_TO_PDF_PATH")));
    if (root.isEmpty())
        return;
    QString reestr;
    // A ticket may have no register; the name then stays empty and the PDF goes straight into the
    // root folder.
    if (TpdScsReestr *r = sale->ReestrE())
        reestr = r->Name();
    QString folder = root;
    // the register's name as one folder: no separators, no climbing
    QString part;
    // Letters of any alphabet are kept, and other characters become "_": "Касса 12/3" turns into
    // "Касса 12_3" and ".." into "__".
    for (const QChar c : reestr)
        part += c.isLetterOrNumber() || c == u' ' || c == u'_' || c == u'-' ? c : u'_';
    part = part.trimmed();
    if (!part.isEmpty())
        folder += QLatin1Char('/') + part;
    if (!QDir().mkpath(folder))
        throw EFWError(QStringLiteral("Не могу создать директорию ") + folder);
    pdfHook()(session, sale, folder + QLatin1Char('/') + ScsWebTicketPdfName(sale) + QStringLiteral(".pdf"));
}

} // namespace

// Answers the previous hook so that the caller can put it back. An empty hook is allowed and turns
// the PDF export off.
TScsWebPdfHook SetScsWebPdfHook(TScsWebPdfHook hook)
{
    TScsWebPdfHook old = std::move(pdfHook());
    pdfHook() = std::move(hook);
    return old;
}

// Unlisted characters are dropped, not replaced, and that includes dots and Cyrillic letters:
// "12/A.xml" gives "12Axml". An extension must therefore be added after the call, as
// LoadWebTickets does with ".web". The result may be empty and is at most 120 characters long.
QString ScsSafeNamePart(const QString &value)
{
    QString out;
    for (const QChar c : value)
        if ((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'-')
            out += c;
    return out.left(120);
}

// The name is the date, flight and passenger of the lowest coupon joined by "_". A coupon of
// 05.03.2024, flight 123, with passenger "PAX/ONE MR" gives "05_03_2024_123_PAX_ONE_MR". A missing
// date or flight leaves its place empty but keeps the "_"; without coupons only the passenger is
// used.
QString ScsWebTicketPdfName(TpdSale *sale)
{
    QString name;
    if (TpdSaleDetail *coupon = firstCoupon(sale))
        name = (coupon->DateOrig().value > 0 ? coupon->DateOrig().toDate().toString(QStringLiteral("dd.MM.yyyy")) : QString())
            + QLatin1Char('_') + (coupon->NumFlight() > 0 ? QString::number(qint64(coupon->NumFlight())) : QString())
            + QLatin1Char('_') + sale->FioPass();
    else
        name = sale->FioPass();
    // Must run before ScsSafeNamePart, which would delete these characters and run the date digits
    // and the passenger's words together.
    for (const QString &c : {QStringLiteral("."), QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral(" ")})
        name.replace(c, QStringLiteral("_"));
    name = ScsSafeNamePart(name);
    // A passenger name written only in Cyrillic, on a sale without coupons, loses all its
    // characters above; the fixed name keeps the file from being called just ".pdf".
    return name.isEmpty() ? QStringLiteral("ticket") : name;
}

// A missing register is reported in the tray and answered with an empty ID, not thrown, so
// LoadWebTickets goes on and saves the ticket without a register. The shown code is cut to 40
// characters.
TObjectID GetReestrIdByTa(TDMSession *session, const QString &ta)
{
    std::unique_ptr<TpdScsReestr> reestr(TpdScsReestr::CreateByKod(session, ta.trimmed()));
    if (ta.trimmed().isEmpty() || !reestr->HasID()) {
        trayError(TrayTitle, QStringLiteral("Для билета не найден реестр ") + ta.left(40));
        return TObjectID();
    }
    return reestr->GetID();
}

// Used by both readers below: the AIR reader passes this report on with each load, the Sabre
// reader only when the setting sends web tickets into the report.
TObjectID GetWebKassirReportId(TDMSession *session)
{
    return GetKassirReportOfDay(session, TDateTime())->GetID();
}

// Gives the same answer to whatever the parser asks and leaves the ID argument untouched, so the
// readers below run without a user at the screen.
int AnswerAddMissing(const QString &, int, TObjectID &)
{
    return 3;
}

// Parses the image, checks blank and validator, sets report and status, saves, and then tries the
// refund. It neither commits nor rolls back: the caller owns the transaction and must end it. An
// empty ID means the parse gave no sale and nothing was written.
TObjectID ScsLoadWebSabreTicket(TDMSession *session, const QString &image)
{
    TDMSession *settings = ScsSettingsSession(session);
    TSabreBlank blank(true);
    blank.Lines = imageLines(image);
    int code = 0;
    bool chosen = false;
    std::unique_ptr<TpdSaleSP> sale(blank.Parse(AnswerAddMissing, session, QString(), code, chosen, false));
    if (!sale)
        return TObjectID();
    checkBlankAndValidator(session, sale.get());
    const bool toReport = GetScsSabreWebLoadToReport(settings);
    if (toReport) {
        // the report first: putting a sale into a report sets its own status
        sale->SetReportID(GetWebKassirReportId(session));
        sale->TicketStatus()->SetValueIndex(5);
    } else {
        sale->TicketStatus()->SetValueIndex(0);
    }
    sale->Save();
    // Only a parse code of 0 leads to the refund step, which needs the saved ticket's ID. Its
    // answer is not looked at: when the sold ticket is missing, the loaded ticket simply stays
    // alone.
    if (code == 0)
        makeWebRefund(session, sale.get(), blank.Lines, AnswerAddMissing, toReport, true);
    return sale->GetID();
}

// The ID comes back through "last", which LoadToSale receives as an argument; it stays empty if
// the load does not set it.
TObjectID ScsLoadWebAirTicket(TDMSession *session, const QString &air, TObjectID checkLineId)
{
    TAirBlank blank;
    TObjectID last;
    blank.LoadToSale(AnswerAddMissing, session, GetWebKassirReportId(session), air, false, last, checkLineId, QString());
    return last;
}

// Fills only the empty places, so a reader set earlier is kept and a repeated call changes
// nothing. The AIR reader is wrapped because it takes a check line that the reader's signature has
// no room for; an empty ID is passed instead.
void RegisterScsWebTicketReaders()
{
    if (!WebTicketReader(QStringLiteral("1")))
        WebTicketReader(QStringLiteral("1")) = ScsLoadWebSabreTicket;
    if (!WebTicketReader(QStringLiteral("2")))
        WebTicketReader(QStringLiteral("2")) = [](TDMSession *session, const QString &air) {
            return ScsLoadWebAirTicket(session, air, TObjectID());
        };
}

// Downloads the archive, unpacks it into the path, moves the XML files to the archive folder and
// answers their texts. With an empty address the download is skipped and only files already in the
// path are taken. A failure is shown in the tray and also answers an empty list, so callers cannot
// tell it from having no tickets.
QStringList GetWebTicketsTexts(const QString &url, const QString &path, const QString &params)
{
    TDMSession *session = ScsExchangeSession();
    TDMSession *settings = ScsSettingsSession(session);
    try {
        const QString archive = archiveFolder(settings, false);
        const QString password = GetScsWebExchangeKey(settings);
        const QString zip = archive + QStringLiteral("xml_1.zip");
        if (!url.isEmpty()) {
            const TServiceCredentials login = credentials(session);
            const QString answer = GetServiceXmlData(url)->SetData(login.login, login.password, params, QString(), QString(),
                                                                   QStringLiteral("GetTickets"));
            // An empty answer means nothing was sent; files left in the path by an earlier run are
            // still processed below.
            if (!answer.trimmed().isEmpty()) {
                // The answer is decoded before the file is opened, so a failure text from the
                // service throws without replacing the archive of the previous run.
                writeWhole(zip, decodeArchive(answer));
                QDir().mkpath(path);
                unpackReceived(session, zip, path, password);
            }
        }
        QStringList archived;
        const QStringList texts = archiveXmlFiles(path, archive, archived);
        // No files is a normal end without the success message; the archive is not repacked
        // either.
        if (texts.isEmpty())
            return texts;
        rearchive(zip, archived, password);
        ShowTrayHint(text(TitleGet), QStringLiteral("Процедура завершена успешно"), TBalloonIcon::Info);
        return texts;
    } catch (const std::exception &e) {
        session->Rollback();
        trayError(TitleGet, QStringLiteral("Ошибка получения билетов от web-сервиса.\r\n") + RoutineErrorText(e));
        return QStringList();
    }
}

QString GetWebTickets(const QString &url, const QString &path, const QString &params)
{
    const QStringList texts = GetWebTicketsTexts(url, path, params);
    return texts.isEmpty() ? QString() : texts.last();
}

// Sends the comma-separated ticket numbers and reads the answer as text. True means the service
// clearly accepted them, and LoadWebTickets marks its sales as confirmed only then.
bool ConfirmWebTickets(const QString &url, const QString &, const QString &numbers)
{
    QString answer;
    try {
        const TServiceCredentials login = credentials(ScsExchangeSession());
        answer = GetServiceXmlData(url)->ConfirmGetData(login.login, login.password, numbers,
                                                        QStringLiteral("ConfGetTicketsTolvane"));
    } catch (const std::exception &e) {
        // An exception is turned into an answer with the word "error", so that a broken connection
        // and a refusal by the service take the same branch below.
        answer = QStringLiteral("error ") + ExceptionMessage(e);
    }
    // Tested before "true": an answer that holds both words counts as a failure. An answer with
    // none of the three words gives false without a message.
    if (answer.contains(QLatin1String("error")) || answer.contains(QLatin1String("false"))) {
        trayError(TitleConfirm, QStringLiteral("Ошибка подтверждения получения билетов"));
        return false;
    }
    if (answer.contains(QLatin1String("true"))) {
        ShowTrayHint(text(TitleConfirm), QStringLiteral("Успешно подтверждено"), TBalloonIcon::Info);
        return true;
    }
    return false;
}

// Works ticket by ticket, each committed on its own, and afterwards stores the marked XML and
// confirms the file's loaded numbers. The result joins "sale ID;GID" pairs over all files, for
// example "15;A1,16;A2". A failure other than a repeated ticket ends the whole load with EAbort;
// tickets committed before it stay.
QString LoadWebTickets(const QString &url, const QString &path, const QString &params, const TTicketNotFoundFunc &onNotFound)
{
    TDMSession *session = ScsExchangeSession();
    TDMSession *settings = ScsSettingsSession(session);
    const QString sabreFolder = ScsWithSlash(GetUserOrGlobalConstValue(settings, QStringLiteral("SABRE_DIRECTORY")));
    QStringList pairs;
    // Every received XML file is loaded in its order (the last one last).
    for (const QString &xml : GetWebTicketsTexts(url, path, params)) {
        XmlDocumentPtr doc = XmlLoadFromText(xml.toUtf8());
        xmlNodePtr root = xmlDocGetRootElement(doc.get());
        // These lists start anew for each file, since confirmation goes file by file, while
        // "pairs" runs on through all of them.
        QStringList ids, loaded;
        int count = 0;
        for (xmlNodePtr node = root ? root->children : nullptr; node; node = node->next) {
            if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>("TICKET")) != 0)
                continue;
            ++count;
            const QString num = XmlGetChildText(node, QStringLiteral("NUM")).trimmed();
            const QString webName = ScsSafeNamePart(num) + QStringLiteral(".web");
            bool done = false;
            bool notChosen = false;
            try {
                TSabreBlank blank;
                blank.Lines = imageLines(XmlGetChildText(node, QStringLiteral("EDATA")));
                QString numOld;
                try {
                    // A first look at the image only to get its ticket number, which decides
                    // between setting the file aside and the full parse.
                    TSabreLoader::Recognize(blank.Layout, blank, QString(), GetScsIsOldBlank(settings));
                    numOld = blank.GetNumOld();
                } catch (const std::exception &) {
                    // an image that cannot be read fails in its parse below
                }
                if (numOld.contains(QLatin1Char(' '))) {
                    // no finished ticket: its file, when there is one, is set aside
                    const QString file = sabreFolder + webName;
                    if (QFileInfo::exists(file))
                        QFile::rename(file, FeedFreeName(sabreFolder, QStringLiteral("oadp_"), QStringLiteral(".web")));
                } else {
                    int code = 0;
                    bool chosen = false;
                    std::unique_ptr<TpdSaleSP> sale;
                    try {
                        sale.reset(blank.Parse(onNotFound, session, QString(), code, chosen, false));
                    } catch (...) {
                        notChosen = chosen;
                        throw;
                    }
                    if (!sale) {
                        // The parse gave no sale without throwing: whatever it wrote is rolled
                        // back, the ticket is marked in the XML, and the loop goes on with the
                        // next one.
                        session->Rollback();
                        XmlSetChildText(node, QStringLiteral("STATUS"), QStringLiteral("Поврежден"));
                        continue;
                    }
                    checkBlankAndValidator(session, sale.get());
                    sale->SetReestrEID(GetReestrIdByTa(session, XmlGetAttribute(node, QStringLiteral("TA"))));
                    sale->SetInfo1(XmlGetChildText(node, QStringLiteral("DM_NUM")).trimmed());
                    sale->SetInfo2(XmlGetChildText(node, QStringLiteral("DEPARTMENT")).trimmed());
                    sale->Save();
                    ids << IDToStr(sale->GetID());
                    // Saved before this line, because the ID is needed for the pair. The GID links
                    // the new sale back to the service's ticket.
                    pairs << IDToStr(sale->GetID()) + QLatin1Char(';') + XmlGetChildText(node, QStringLiteral("GID")).trimmed();
                    TpdFlowDocLog::AddDocLog(sale.get(), 8, QStringLiteral("SABRE WEB"));
                    // Runs ahead of the commit, so the ticket and its refund image are stored
                    // together. A missing sold ticket is only reported to the user, and the loaded
                    // ticket is still kept.
                    if (code == 0 && !makeWebRefund(session, sale.get(), blank.Lines, onNotFound, false, false))
                        ShowInfo(QStringLiteral("Продажа билета не найдена в базе. Возврат билета оформите вручную"));
                    session->Commit();
                    exportWebPdf(session, settings, sale.get());
                    // The status is written into the document in memory; it reaches disk with the
                    // copy saved to the Archive folder after the loop.
                    XmlSetChildText(node, QStringLiteral("STATUS"), QStringLiteral("Загружен"));
                    loaded << num;
                    ShowTrayHint(text(TrayTitle),
                                 QStringLiteral("Билет №") + sale->KodAvia() + QLatin1Char(' ') + sale->SabreNum()
                                     + QStringLiteral(" успешно загружен"),
                                 TBalloonIcon::Info);
                    done = true;
                }
                if (!done && !notChosen && !numOld.contains(QLatin1Char(' '))) {
                    XmlSetChildText(node, QStringLiteral("STATUS"), QStringLiteral("Поврежден"));
                    ShowInfo(QStringLiteral("Билет ") + webName + QStringLiteral(" поврежден"));
                }
            } catch (const std::exception &e) {
                const QString message = ExceptionMessage(e);
                session->Rollback();
                // Any other failure is shown, logged and ends the load. A repeated ticket is no
                // obstacle: it is confirmed to the service at once and the loop continues.
                if (!message.contains(text(AlreadyLoaded))) {
                    ShowInfo(message);
                    WriteLoaderError(session, QStringLiteral("sabre"), ScsWithSlash(path) + webName,
                                     ProgramFolder() + QStringLiteral("/errors_log.xml"), message);
                    throw EAbort();
                }
                // What remains after both words are removed is the number: "Билет 1234567890 уже
                // загружен!" gives "1234567890".
                const QString number
                    = QString(message).remove(text(AlreadyLoaded)).remove(QStringLiteral("Билет")).trimmed();
                ConfirmWebTickets(url, path, number);
                ShowTrayHint(text(TrayTitle), QStringLiteral("Билет №") + number + QStringLiteral(" потверждение получения"),
                             TBalloonIcon::Info);
            }
        }
        // A file without TICKET elements leaves no copy in Archive and sends no confirmation.
        if (count == 0)
            continue;
        const QString archive = ScsWithSlash(path) + QStringLiteral("Archive/");
        QDir().mkpath(archive);
        XmlSaveToFile(doc.get(), archive + ScsStamp() + QStringLiteral(".xml"));
        // The sales are marked as confirmed only after the service has accepted the numbers. The
        // tickets were committed in the loop, so this update needs a commit of its own.
        if (!loaded.isEmpty() && ConfirmWebTickets(url, path, loaded.join(QLatin1Char(',')))) {
            OpenSQLFile(session, &TpdSale::staticMetaObject, nullptr, QVariantList {ids.join(QLatin1Char(','))},
                        QStringList {QStringLiteral("IDs")}, QStringLiteral("ConfirmGetTicketsWebService"));
            session->Commit();
        }
    }
    return pairs.join(QLatin1Char(','));
}

// Fetches files of three booking systems, loads each in its own transaction and reports a result
// per file to the service. The answer is an empty text on success and failure alike; failures go
// to the tray and the error log.
QString LoadTicketsFromGds(const QString &url, const QString &path)
{
    TDMSession *session = ScsExchangeSession();
    TDMSession *settings = ScsSettingsSession(session);
    QString gds;
    try {
        const QString sabreFolder = ScsWithSlash(GetUserOrGlobalConstValue(settings, QStringLiteral("SABRE_DIRECTORY")));
        QDir().mkpath(sabreFolder);
        const QString archive = archiveFolder(settings, true);
        QString zip;
        if (!url.isEmpty()) {
            if (!IsUrlAvailable(url, 5)) {
                trayError(TitleGet, QStringLiteral("Ошибка получения билетов от web-сервиса.\r\nWeb-сервис в настоящий момент не "
                                                   "доступен.\r\nПовторите попытку позже."));
                return QString();
            }
            const TServiceCredentials login = credentials(session);
            QString answer, number;
            GetServiceXmlData(url)->GetData(login.login, login.password, QStringLiteral("GetFromGds"), answer, number);
            if (!answer.trimmed().isEmpty()) {
                // Decoded before the name is made and the file is written, so a failure text from
                // the service leaves no archive behind.
                const QByteArray bytes = decodeArchive(answer);
                zip = archive + QStringLiteral("tickets_") + ScsStamp() + QStringLiteral(".zip");
                writeWhole(zip, bytes);
                QDir().mkpath(path);
                unpackReceived(session, zip, path, GetUserOrGlobalConstValue(settings, QStringLiteral("SN2")));
            }
        }
        QStringList archived;
        // Takes whatever XML lies in the path, which includes files kept from a run whose
        // confirmation failed.
        for (const QString &name : xmlFilesOf(path)) {
            const QString file = ScsWithSlash(path) + name;
            XmlDocumentPtr doc = XmlLoadFromFile(file);
            XmlDocumentPtr answerDoc = XmlNewDocument(QStringLiteral("root"));
            xmlNodePtr answerRoot = xmlDocGetRootElement(answerDoc.get());
            xmlNodePtr files = xmlDocGetRootElement(doc.get());
            for (xmlNodePtr node = files ? files->children : nullptr; node; node = node->next) {
                if (node->type != XML_ELEMENT_NODE || xmlStrcmp(node->name, reinterpret_cast<const xmlChar *>("file")) != 0)
                    continue;
                // Entries with another code are passed over and get no line in the answer to the
                // service.
                const QString code = XmlGetAttribute(node, QStringLiteral("gds_code")).trimmed();
                if (code != QLatin1String("sirena") && code != QLatin1String("sabre") && code != QLatin1String("amadeus"))
                    continue;
                // Remembered outside the loops so that the error log can name the system last
                // worked on, for example "sabre_web".
                gds = code;
                xmlChar *raw = xmlNodeGetContent(node);
                const QString content = QString::fromUtf8(reinterpret_cast<const char *>(raw));
                // The text from xmlNodeGetContent belongs to the caller; it is copied into the
                // QString first and must be released here.
                xmlFree(raw);
                // One transaction for each received file, each of its tickets in a savepoint: a
                // ticket that fails leaves nothing of itself and the others stay; the answer is
                // the first failure's message.
                QString result = QStringLiteral("true");
                try {
                    const bool sirena = code == QLatin1String("sirena");
                    const QString sirenaName = ScsSafeNamePart(XmlGetAttribute(node, QStringLiteral("name")));
                    // a Sabre image or an AIR text is one ticket
                    const QList<QByteArray> tickets =
                        sirena ? sirenaTickets(content.toUtf8()) : QList<QByteArray> {content.toUtf8()};
                    for (const QByteArray &ticket : tickets) {
                        try {
                            ScsInSavepoint(session, QStringLiteral("SCS_WEB_TICKET"), [&] {
                                if (sirena)
                                    LoadSirenaXml(session, sirenaName, ticket);
                                else
                                    LoadWebTicket(session, code == QLatin1String("sabre") ? QStringLiteral("1") : QStringLiteral("2"),
                                                  QString::fromUtf8(ticket), QString());
                                return true;
                            });
                        } catch (const std::exception &e) {
                            // "true" doubles as the sign that nothing has failed yet, so later
                            // failures do not replace the first message.
                            if (result == QLatin1String("true"))
                                result = ExceptionMessage(e);
                        }
                    }
                    // Commits even when some tickets failed: their savepoints have undone them,
                    // and the good ones of the same file are kept.
                    session->Commit();
                } catch (const std::exception &e) {
                    session->Rollback();
                    result = ExceptionMessage(e);
                }
                if (result != QLatin1String("true") && code == QLatin1String("sabre")) {
                    // The search starts at a random number from 0 to 49 and steps up past names in
                    // use: starting at 7 with "oadp.w7" and "oadp.w8" present, the image is
                    // written to "oadp.w9".
                    int n = int(QRandomGenerator::global()->bounded(50));
                    for (int tries = 0; tries < SabreFreeNames && QFileInfo::exists(sabreFolder + QStringLiteral("oadp.w") + QString::number(n)); ++tries)
                        ++n;
                    writeWhole(sabreFolder + QStringLiteral("oadp.w") + QString::number(n), content.toUtf8());
                }
                // Each entry adds a "gds" element named by its code, holding a "file" element with
                // the original name and either "true" or the failure message.
                xmlNodePtr g = XmlAddChild(answerRoot, QStringLiteral("gds"));
                XmlSetAttribute(g, QStringLiteral("name"), code);
                xmlNodePtr f = XmlAddChildText(g, QStringLiteral("file"), result);
                XmlSetAttribute(f, QStringLiteral("name"), XmlGetAttribute(node, QStringLiteral("name")));
            }
            const TServiceCredentials login = credentials(session);
            const QString sent = GetServiceXmlData(url)->ConfirmGetData(
                login.login, login.password, QString::fromUtf8(XmlSaveToText(answerDoc.get())), QStringLiteral("ConfGetFromGds"));
            // Throws before the file is archived and deleted, so an unconfirmed file stays in the
            // path and is taken again by the next run.
            if (sent.contains(QLatin1String("error")))
                throw EFWError(GetXmlErrorText(sent).left(1000));
            XmlSaveToFile(doc.get(), archive + name);
            archived << archive + name;
            QFile::remove(file);
        }
        // Without a received archive in this run there is nothing to replace, and the copies stay
        // in the archive folder as loose XML files.
        if (!zip.isEmpty() && QFileInfo::exists(zip))
            rearchive(zip, archived, GetScsWebExchangeKey(settings));
        session->Commit();
        ShowTrayHint(text(TitleGet), QStringLiteral("Процедура завершена успешно"), TBalloonIcon::Info);
        return QString();
    } catch (const std::exception &e) {
        const QString message = RoutineErrorText(e);
        if (!message.contains(QLatin1String("error")))
            session->Rollback();
        WriteLoaderError(session, gds + QStringLiteral("_web"), path, ProgramFolder() + QStringLiteral("/errors_log.xml"), message);
        trayError(TitleGet, QStringLiteral("Ошибка получения билетов от web-сервиса.\r\n") + message);
        return QString();
    }
}
