// Check files and the XML export of a check.
#include "fin_check_xml.h"

#include "form_base_sales_register.h"

#include <finance/model/fin_check.h>
#include <finance/model/fin_pd_fiscal_operations.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>

#include <core/base/fw_decimal.h>
#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_pick_object.h>
#include <core/system/form_pd_base_nsi.h>

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <memory>

// Moves checks between XML files and the database. LoadCheckFolder takes files from the import
// folder one at a time, has ImportCheckFile build checks and lines from each, and owns the commit
// or rollback. WriteCheckAnswerFile later answers an imported check with a small text file named
// after its source, using the check's fiscal operation. In the other direction FinCheckExportXml
// builds a document in memory, and the procedure registered by RegisterFinCheckXml writes it to
// the recipient's folder. The import remembers file name and content hash on each check, which is
// how a repeated file is recognised.
const char *const FinCheckXmlPathKey = "FIN_CHECK_XML_PATH";
const char *const FinCheckXmlPathOutKey = "FIN_CHECK_XML_PATH_OUT";
const char *const FinCheckXmlMaxMbKey = "FIN_CHECK_XML_MAX_MB";

namespace {

// Shared by the import of line dates and the export of the check date, so a change here alters
// both file formats.
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

QString text(const xmlChar *s)
{
    return s ? QString::fromUtf8(reinterpret_cast<const char *>(s)) : QString();
}

// The child elements of the node with that name, in order.
QList<xmlNodePtr> children(xmlNodePtr node, const char *name = nullptr)
{
    // A null node gives an empty list, so lookups can be chained: the lines under an absent "pays"
    // element are simply none. A null name takes the child elements of any name.
    QList<xmlNodePtr> out;
    for (xmlNodePtr c = node ? node->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && (!name || xmlStrcmp(c->name, BAD_CAST name) == 0))
            out << c;
    return out;
}

// Only the first match counts; repeated elements of the same name are ignored.
xmlNodePtr child(xmlNodePtr node, const char *name)
{
    const QList<xmlNodePtr> found = children(node, name);
    return found.isEmpty() ? nullptr : found.first();
}

// An absent element and an empty one both give an empty string; a caller that has to tell them
// apart tests child() itself, as the import does for "num_check".
QString childText(xmlNodePtr node, const char *name)
{
    xmlNodePtr c = child(node, name);
    if (!c)
        return QString();
    // libxml2 returns a copy owned by the caller, so it is freed here once the text is converted.
    xmlChar *content = xmlNodeGetContent(c);
    const QString value = text(content);
    xmlFree(content);
    return value;
}

// A number with '.' or ',' before the fraction; 0 when it is none.
double anyPointNumber(const QString &value)
{
    // "12,5" and "12.5" both give 12.5. A thousands separator is not understood: "1,234.5" becomes
    // "1.234.5", which is no number, and gives 0.
    double v = 0;
    QString t = value.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    v = t.toDouble(&ok);
    return ok ? v : 0;
}

// A number with '.' before the fraction; 0 when it is none.
double pointNumber(const QString &value)
{
    // Stricter than anyPointNumber: "12.5" gives 12.5, but "12,5" is no number here and gives 0.
    bool ok = false;
    const double v = value.trimmed().toDouble(&ok);
    return ok ? v : 0;
}

// The shortest general form with '.' as the decimal separator.
QString exportNumber(double v)
{
    // Also catches negative zero, which would otherwise be written as "-0".
    if (v == 0)
        return QStringLiteral("0");
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 is written as "0.3", and 1234.50
    // as "1234.5". From 1e15 upwards the form switches to an exponent.
    return QString::number(v, 'g', 15);
}

// Fractions of a megabyte are allowed: 0.5 gives 524288 bytes, and the default of 16 gives
// 16777216.
qint64 sizeLimit(TDMSession *session)
{
    double mb = 0;
    if (!fwTextToFloat(GetConstValue(session, QLatin1String(FinCheckXmlMaxMbKey)).trimmed(), &mb) || mb <= 0)
        mb = DefaultFinCheckXmlMaxMb;
    return qint64(mb * 1024 * 1024);
}

QByteArray readCheckFile(TDMSession *session, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFWError(QStringLiteral("Не могу открыть файл ") + path + QStringLiteral(": ") + file.errorString());
    const qint64 limit = sizeLimit(session);
    // One byte more than the limit is asked for: getting it proves the file too big without
    // reading the rest, while a file of exactly the limit passes.
    const QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        throw EFWError(QStringLiteral("Файл ") + QFileInfo(path).fileName()
                       + QStringLiteral(" больше допустимого размера (%1 байт)").arg(limit));
    return bytes;
}

// A user's own value wins; an empty one falls back to the global setting.
QString userOrGlobal(TDMSession *session, const char *key)
{
    const QString name = QLatin1String(key);
    const QString user = GetUserConstValue(session, name, ConstantsCurrentUserID());
    return user.isEmpty() ? GetConstValue(session, name) : user;
}

void renameReplacing(const QString &from, const QString &to)
{
    // QFile::rename does not overwrite an existing file, so a leftover from an earlier run is
    // removed first. If the removal fails, the rename fails too and raises.
    if (QFile::exists(to))
        QFile::remove(to);
    if (!QFile::rename(from, to))
        throw EFWError(QStringLiteral("Не могу переименовать файл ") + from + QStringLiteral(" в ") + to);
}

// Only the last extension is replaced and the folder is kept: "a.b.xml" with ".bad" becomes
// "a.b.bad".
QString withSuffix(const QString &path, const QString &suffix)
{
    const QFileInfo info(path);
    return info.dir().filePath(info.completeBaseName() + suffix);
}

// The caller owns the returned list and the operations read through it, so pointers to its items
// must not outlive it.
std::unique_ptr<TPDList> operationsOf(TDMSession *session, TObjectID checkId)
{
    return std::unique_ptr<TPDList>(TPDList::CreateBySQLFile(
        &TpdFiscalOperationsList::staticMetaObject, session, &TpdFiscalOperations::staticMetaObject,
        QVariantList {QVariant::fromValue(checkId)}, QStringList {QStringLiteral("FinCheckID")},
        QStringLiteral("CreateByFinCheckID")));
}

TObjectID exportFinCheckToXml(TDMSession *session, const QString &, TPDObject *document, TObjectID documentId,
                              TObjectID, TpdProcessOut *out)
{
    try {
        std::unique_ptr<TpdFinCheck> loaded;
        // The cast gives null both for no document and for one of another class; either way the
        // check is then loaded by its id.
        auto *check = qobject_cast<TpdFinCheck *>(document);
        if (!check) {
            // The export queue passes the exchange session and only the id: the check and its
            // fiscal operations are in the main database.
            if (MainSession())
                session = MainSession();
            loaded.reset(new TpdFinCheck(session));
            loaded->Load(documentId);
            // Load does not report a missing record by itself here; the missing id afterwards
            // shows that there was none.
            if (!loaded->HasID())
                throw EFWError(QStringLiteral("Не найден чек ") + IDToStr(documentId));
            check = loaded.get();
        } else {
            // A check handed over as an object keeps its own session, so its operations are read
            // where the check came from.
            session = check->GetSession();
        }
        // The recipient's address is used as a folder path; without a recipient or an address
        // there is nowhere to write, and the export fails before any XML is built.
        const QString folder = out ? out->Address() : QString();
        if (folder.isEmpty())
            throw EFWError(QStringLiteral("Не указан адрес получателя"));
        const QString file = QDir(folder).filePath(
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) + QStringLiteral(".xml"));
        WriteFileWhole(file, FinCheckExportXml(session, check));
        ShowTrayHint(QStringLiteral("Зелмар"), QStringLiteral("Квитанция успешно экспортирована в XML"),
                     TBalloonIcon::Info);
    } catch (const EFWError &) {
        // The notice for the cashier, and the failure for the flow engine that ran the export.
        ShowTrayHint(QStringLiteral("Внимание!"), QStringLiteral("Ошибка экспорта квитанции в XML"), TBalloonIcon::Error);
        throw;
    }
    return TObjectID();
}

} // namespace

void ImportCheckFile(TDMSession *session, const QString &path, QList<TObjectID> *checkIds,
                     QList<TCheckFileTicket> *tickets)
{
    // The whole file is held in memory, so that the hash and the parser work on the very same
    // bytes.
    const QByteArray bytes = readCheckFile(session, path);
    const QString name = QFileInfo(path).fileName();
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    {
        // Name and hash must both match: a corrected file under the old name, or the same content
        // under a new name, is accepted as new.
        TpdFinCheck known(session);
        if (known.LoadByFilter({QStringLiteral("CheckXmlName"), QStringLiteral("CheckXmlHash")}, {name, hash}))
            throw EFWError(QStringLiteral("Файл ") + name + QStringLiteral(" уже загружен"));
    }
    XmlDocumentPtr doc = XmlLoadFromText(bytes);
    if (doc->intSubset || doc->extSubset)
        throw EFWError(QStringLiteral("Файл ") + name + QStringLiteral(" содержит объявление типа документа"));
    xmlNodePtr exportNode = xmlDocGetRootElement(doc.get());
    // A file with another root element is passed over without an error and adds no checks, so
    // LoadCheckFolder counts it as loaded.
    if (!exportNode || xmlStrcmp(exportNode->name, BAD_CAST "export") != 0)
        return;
    for (xmlNodePtr root : children(exportNode, "root")) {
        for (xmlNodePtr document : children(root, "document")) {
            // A document of another type ends the reading of the whole file; checks already built
            // from it stay in the session for the caller to commit.
            if (XmlGetAttribute(document, QStringLiteral("type")) != QLatin1String("check"))
                return;
            TpdFinCheck check(session);
            check.SetStatus(5);
            check.SetDat(TDateTime::fromDate(QDate::currentDate()));
            const QString typeOper = childText(document, "type_oper");
            std::unique_ptr<TpdProcessIn> process(TpdProcessIn::CreateByKod(session, typeOper));
            // The lookup is judged by the id of the object it returns: a null id means that the
            // code is unknown.
            if (process->GetID().isNull())
                throw EFWError(QStringLiteral("Не найден б/п с кодом ") + typeOper);
            check.SetFlowProcessInID(process->GetID());
            check.SetNum(check.GetNextNum());
            // The same code is looked up a second time as the check type, but here a miss is
            // allowed and leaves the type unset, while an unknown process raises.
            TpdFormBaseNsi type(session);
            if (!typeOper.isEmpty() && type.LoadByFilter({QStringLiteral("Kod")}, {typeOper}))
                check.SetFinCheckTypeId(type.GetID());
            const QString typeOpl = childText(document, "type_opl").trimmed();
            // Any other value, or none, leaves the payment kind as the new check has it.
            if (typeOpl == QLatin1String("CA"))
                check.SetTypeOplIndex(0);
            else if (typeOpl == QLatin1String("CC"))
                check.SetTypeOplIndex(1);
            // A number in the file replaces the one taken from GetNextNum. Presence of the element
            // decides, not its value, so an empty "num_check" sets 0.
            if (child(document, "num_check"))
                check.SetNum(anyPointNumber(childText(document, "num_check")));
            check.SetAccepted(pointNumber(childText(document, "accptd")));
            const QString code = childText(document, "currency").trimmed();
            TpdCurrency *currency = TpdCurrency::CreateByKod(session, code);
            if (currency->GetID().isNull())
                throw EFWError(QStringLiteral("Не найдена валюта ") + code);
            check.SetCurrencyId(currency->GetID());
            // The file names a single currency, which serves both as the check's currency and as
            // the one it is paid in.
            check.SetCurrencyPayId(currency->GetID());
            check.SetCourse(anyPointNumber(childText(document, "course")));
            check.SetCheckXmlName(name);
            check.SetCheckXmlHash(hash);
            // Saved before the lines are read, so that the check has its id for the list. If a
            // later line raises, the caller's lists keep what was added so far and should be
            // discarded along with the rollback.
            check.Save();
            if (checkIds)
                *checkIds << check.GetID();
            // Every element under "pays" becomes a line, whatever its name.
            for (xmlNodePtr pay : children(child(document, "pays"))) {
                auto *line = static_cast<TpdFinCheckLine *>(check.Lines()->AddNew());
                line->SetNum(XmlGetAttribute(pay, QStringLiteral("doc_num")));
                // A date that does not fit the format is not an error; the line gets an empty
                // date.
                const QDate date = QDate::fromString(XmlGetAttribute(pay, QStringLiteral("doc_dat")).trimmed(), DateFormat);
                line->SetDat(date.isValid() ? TDateTime::fromDate(date) : TDateTime());
                line->SetName(XmlGetAttribute(pay, QStringLiteral("doc_name")));
                line->SetInfo2(XmlGetAttribute(pay, QStringLiteral("info1")));
                line->SetInfo1(XmlGetAttribute(pay, QStringLiteral("info2")));
                // Only the text standing first inside the element is the sum. Taking the full
                // content would append the text of a nested ticket: 100.50 followed by a ticket AB
                // would read as "100.50AB" and turn into 0.
                QString sumText = pay->children && pay->children->type == XML_TEXT_NODE ? text(pay->children->content)
                                                                                        : QString();
                // Spaces used to group digits and line breaks around the sum are dropped: "1
                // 250.50" gives 1250.5.
                sumText.remove(QRegularExpression(QStringLiteral("\\s")));
                const double sum = pointNumber(sumText);
                // Zero passes, and so does text that is no number, since it has already become 0.
                if (sum < 0)
                    throw EFWError(QStringLiteral("Сумма чека не может быть < 0\r\nДля возврата тэг type_oper = RS или RA"));
                line->SetPsum(sum);
                // Saved line by line, before the ticket entry below takes the line's id.
                check.Save();
                if (tickets) {
                    // An entry is added for each line even without a ticket element; its ticket
                    // text is then empty, and freeing the null content does nothing.
                    xmlNodePtr ticket = child(pay, "ticket");
                    xmlChar *content = ticket ? xmlNodeGetContent(ticket) : nullptr;
                    *tickets << TCheckFileTicket {XmlGetAttribute(pay, QStringLiteral("type_file")), text(content),
                                                  line->GetID()};
                    xmlFree(content);
                }
            }
        }
    }
}

int LoadCheckFolder(TDMSession *session, const std::function<void()> &refresh,
                    const std::function<void(const QString &)> &showError)
{
    const QString folder = GetConstValue(session, QLatin1String(FinCheckXmlPathKey)).trimmed();
    if (folder.isEmpty())
        throw EFWError(QStringLiteral("Не настроен каталог загрузки чеков"));
    int loaded = 0;
    QStringList failed;
    for (;;) {
        // The folder is listed again in each round, so renamed files drop out and files that
        // arrive during the run are still picked up.
        QStringList files = QDir(folder).entryList({QStringLiteral("*.xml")}, QDir::Files);
        for (const QString &f : failed)
            files.removeAll(f);
        if (files.isEmpty())
            return loaded;
        // Byte order of the names, whatever the locale.
        std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
        const QString path = QDir(folder).filePath(files.first());
        try {
            ImportCheckFile(session, path);
            session->Commit();
        } catch (const EFWError &e) {
            // The rollback comes before the rename and the message, so nothing of the failed file
            // is left pending while the error is shown. Files committed in earlier rounds are not
            // affected.
            session->Rollback();
            QString message = e.message();
            try {
                renameReplacing(path, withSuffix(path, QStringLiteral(".bad")));
            } catch (const EFWError &r) {
                // A failed rename does not hide the import error; both texts are shown together.
                message += QStringLiteral("\r\n") + r.message();
            }
            if (showError)
                showError(message);
            return loaded;
        }
        // Done only after the commit and outside the try, so a failing rename goes to the caller
        // and the checks stay. The file then keeps its ".xml" name, but its stored name and hash
        // prevent a second import.
        renameReplacing(path, withSuffix(path, QStringLiteral(".loaded")));
        ++loaded;
        if (refresh)
            refresh();
    }
}

void WriteCheckAnswerFile(TDMSession *session, TpdFinCheck *check)
{
    if (check->CheckXmlName().isEmpty())
        return;
    const QString folder = userOrGlobal(session, FinCheckXmlPathOutKey).trimmed();
    if (folder.isEmpty())
        throw EFWError(QStringLiteral("Не заполнена константа \"") + QLatin1String(FinCheckXmlPathOutKey)
                       + QStringLiteral("\""));
    if (!QFileInfo(folder).isDir())
        throw EFWError(QStringLiteral("Не создана директория ") + folder);
    // The answer takes the base name of the imported file, so the other side can pair them:
    // "pay1.xml" is answered by "pay1.txt".
    const QString file = QDir(folder).filePath(QFileInfo(check->CheckXmlName()).completeBaseName() + QStringLiteral(".txt"));
    // The old answer goes before the operation is looked up; if none is found, no outdated answer
    // remains to be read.
    if (QFile::exists(file))
        QFile::remove(file);
    std::unique_ptr<TPDList> operations = operationsOf(session, check->GetID());
    if (operations->Count() == 0)
        throw EFWError(QStringLiteral("Не найдена фискальная операция чека ") + QString::number(check->Num(), 'g', 15));
    auto *operation = static_cast<TpdFiscalOperations *>(operations->GetItem(0));
    const QString registrar = operation->RegisterNum();
    // Check number 57 on a registrar ending in 678 gives "0057-678"; the padding only fills up, so
    // 12345 gives "12345-678".
    const QString line = QStringLiteral("%1").arg(operation->NumCheck(), 4, 10, QLatin1Char('0')) + QLatin1Char('-')
                         + registrar.right(3);
    WriteFileWhole(file, line.toLocal8Bit());
}

QByteArray FinCheckExportXml(TDMSession *session, TpdFinCheck *check)
{
    XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("export"));
    xmlNodePtr root = XmlAddChild(xmlDocGetRootElement(doc.get()), QStringLiteral("root"));
    xmlNodePtr document = XmlAddChild(root, QStringLiteral("document"));
    XmlSetAttribute(document, QStringLiteral("type"), QStringLiteral("check"));
    XmlAddChildText(document, QStringLiteral("doc_id"), IDToStr(check->GetID()));
    XmlAddChildText(document, QStringLiteral("dat"), check->Dat().isNull() ? QString() : check->Dat().toDateTime().toString(DateFormat));
    XmlAddChildText(document, QStringLiteral("fr_num"), check->FinCheckReport() ? check->FinCheckReport()->FrNum() : QString());
    XmlAddChildText(document, QStringLiteral("type_oper"), check->FinCheckType() ? check->FinCheckType()->Kod() : QString());
    XmlAddChildText(document, QStringLiteral("type_opl"), check->TypeOpl()->Name());
    std::unique_ptr<TPDList> operations = operationsOf(session, check->GetID());
    // The element is left out when the check has no fiscal operation yet; otherwise the first
    // operation of the list supplies the number. The check's own number follows separately as
    // "num".
    if (operations->Count() > 0)
        XmlAddChildText(document, QStringLiteral("num_check"),
                        QString::number(static_cast<TpdFiscalOperations *>(operations->GetItem(0))->NumCheck()));
    XmlAddChildText(document, QStringLiteral("num"), exportNumber(check->Num()));
    double accepted = 0;
    TPDList *lines = check->Lines();
    // The accepted amount is added up from the lines, not taken from the check's own field, so it
    // agrees with the "pay" elements: lines of 100 and 50.5 give 150.5.
    for (int i = 0; i < lines->Count(); ++i)
        accepted += static_cast<TpdFinCheckLine *>(lines->GetItem(i))->PsumPay();
    XmlAddChildText(document, QStringLiteral("accptd"), exportNumber(accepted));
    // Currency and course are those of the payment, matching the PsumPay amounts; only the "psum"
    // attribute of a line carries its Psum value.
    XmlAddChildText(document, QStringLiteral("currency"), check->CurrencyPay() ? check->CurrencyPay()->Kod() : QString());
    XmlAddChildText(document, QStringLiteral("course"), exportNumber(check->CoursePay()));
    xmlNodePtr pays = XmlAddChild(document, QStringLiteral("pays"));
    for (int i = 0; i < lines->Count(); ++i) {
        auto *line = static_cast<TpdFinCheckLine *>(lines->GetItem(i));
        xmlNodePtr pay = XmlAddChildText(pays, QStringLiteral("pay"), exportNumber(line->PsumPay()));
        XmlSetAttribute(pay, QStringLiteral("doc_num"), line->Num());
        XmlSetAttribute(pay, QStringLiteral("doc_name"), line->Name());
        XmlSetAttribute(pay, QStringLiteral("info1"), line->Info1());
        XmlSetAttribute(pay, QStringLiteral("info2"), line->Info2());
        XmlSetAttribute(pay, QStringLiteral("psum"), exportNumber(line->Psum()));
    }
    return XmlSaveToText(doc.get());
}

void RegisterFinCheckXml()
{
    TFlowExportFactory *exports = TFlowExportFactory::Instance();
    // The lookup makes repeated calls harmless: the procedure is registered once under its name.
    if (!exports->FindItem(QStringLiteral("ExportFinCheckToXML")))
        exports->RegisterProc(QStringLiteral("ExportFinCheckToXML"), exportFinCheckToXml,
                              QStringLiteral("Экспорт квитанции в xml"), &TpdFinCheck::staticMetaObject,
                              QStringLiteral("$Revision:1.0$"));
}
