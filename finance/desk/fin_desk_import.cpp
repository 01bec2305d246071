// Scheduled statement imports: every statement file of a folder is loaded in a transaction of
// the second session into the day documents (one per business process, date and currency) of
// card receipts; a loaded file moves to the folder's Archive, a refused one gets ".bad".
#include "fin_desk_import.h"

#include <finance/model/fin_money_doc2_kinds.h>
#include <finance/model/fin_money_line2.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/system/form_pd_base_nsi.h>
#include <flow/exchange/flow_mail_export.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/flow_doc_log.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_currency.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_staff.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>

namespace finimport {
namespace {

// Separates the lines of the mail texts and joins the run's summary.
const QString Crlf = QStringLiteral("\r\n");

// Throwing ends the load of the current file at once: runImport catches the exception, rolls the
// file's work back and marks the file. Being noreturn, it lets callers go straight on after a
// failed check without a return of their own.
[[noreturn]] void refuse(const QString &message)
{
    throw EFWError(message);
}

QString dmy(QDate d)
{
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

// Uses the C locale and up to 15 significant digits, so 12.50 is written as 12.5 and 7 as 7,
// whatever the locale of the machine.
QString numText(double v)
{
    return QLocale::c().toString(v, 'g', 15);
}

// ---- settings --------------------------------------------------------------------------------

TObjectID constId(TDMSession *session, const char *key)
{
    // The text is trimmed before conversion. The result may be a null id; requiredProcess is the
    // variant for settings the import can't do without.
    return StrToID(GetConstValue(session, QString::fromLatin1(key)).trimmed());
}

// The process a setting names; refuses before any file is touched when none.
TObjectID requiredProcess(TDMSession *session, const char *key, const char *caption)
{
    const TObjectID id = constId(session, key);
    if (id.isNull())
        finimport::refuse(QStringLiteral("Не установлена константа \"") + QString::fromUtf8(caption) + QLatin1Char('"'));
    return id;
}

// A setting that is absent, not a whole number, zero or negative gives the default: "abc" and "-5"
// both fall back, "5000000" is taken as it is.
qint64 maxFileSize(TDMSession *session)
{
    bool ok = false;
    const qint64 v = GetConstValue(session, QString::fromLatin1(FinImportMaxSizeKey)).trimmed().toLongLong(&ok);
    return ok && v > 0 ? v : FinImportDefaultMaxSize;
}

// ---- the run ---------------------------------------------------------------------------------

struct TImportRun
{
    TDMSession *session = nullptr;
    qint64 maxSize = FinImportDefaultMaxSize;
    // Collects text over all files of the run and goes out once, in the success mail.
    QStringList summary;
    // Set by progress and read by runImport only after a file is committed and archived, so a
    // cancel doesn't leave a file half loaded.
    bool cancelled = false;
    // The WebPay import falls back on this time when a report holds no transactions.
    TDateTime started;
    // Filled by the first currencyByKod call. The pointers that call returns belong to this list
    // and stay valid as long as the run does.
    std::unique_ptr<TPDList> currencies;

    // The progress callback of the main session (the second when there is none); a cancel
    // ends the run after the current file.
    void progress(const QString &text, int percent)
    {
        TDMSession *target = MainSession() ? MainSession() : session;
        if (!target || !target->OnProgress)
            return;
        // The flag is only ever raised here, so a later callback that doesn't cancel can't take
        // back an earlier cancel.
        bool cancel = false;
        target->OnProgress(nullptr, text, cancel, percent, percent);
        if (cancel)
            cancelled = true;
    }

    // The currency of the letter code, ignoring case; none when not found.
    TpdCurrency *currencyByKod(const QString &kod)
    {
        if (!currencies)
            currencies.reset(TPDList::CreateAll(session, &TpdCurrency::staticMetaObject));
        for (int i = 0; i < currencies->Count(); ++i) {
            auto *c = static_cast<TpdCurrency *>(currencies->Item(i));
            // Only the searched code is trimmed; " byr " finds a currency stored as BYR.
            if (c->Kod().compare(kod.trimmed(), Qt::CaseInsensitive) == 0)
                return c;
        }
        return nullptr;
    }
};

// One day document of the file being loaded, with its lines indexed by the import's key.
struct TDayDoc
{
    // Owns the document, which was either loaded by TDayDocs::find or handed over to
    // TDayDocs::add.
    std::unique_ptr<TpdFinMoneyDoc2CrCheck> doc;
    // Points into the document's own line list and owns nothing, so the index must not be used
    // once doc is gone.
    QHash<QString, TpdFinMoneyLine2Org *> lines;
    // False for a document loaded from the database until its stored lines have been put into the
    // index.
    bool indexed = false;
    // Asks TDayDocs::save to set the commission again, because lines have come in since it was
    // last set.
    bool recompute = false;
    // The percentage that save sets when recompute is on. Each payment overwrites it, so the last
    // one loaded for the day counts.
    double bankCom = 0;
    // Set as soon as a payment is matched or appended; save skips documents without it.
    bool touched = false;
};

using TLineKey = std::function<QString(TpdFinMoneyLine2Org *)>;

// Caches the day documents of one file. For each payment a loader calls find, then add when there
// was none, then putLine, and after the last payment save once. Every loader makes its own
// instance, so documents of a file that was rolled back are not met again by the next file.
class TDayDocs
{
public:
    explicit TDayDocs(TImportRun &run) : m_run(run) { }

    // The first document of the process, date and currency; null when there is none.
    TDayDoc *find(TObjectID processId, QDate dat, TObjectID currencyId)
    {
        // Process, ISO date and currency id joined by bars, for example "12|2024-03-05|3" for ids
        // written 12 and 3. The method add builds the same key and must stay in step with this
        // one.
        const QString key = IDToStr(processId) + QLatin1Char('|') + dat.toString(Qt::ISODate) + QLatin1Char('|')
            + IDToStr(currencyId);
        // The map keeps its elements in place when others are inserted, so a TDayDoc pointer
        // returned earlier stays valid while further days are added.
        auto it = m_docs.find(key);
        if (it != m_docs.end())
            return &it->second;
        const QVariantList values{QVariant::fromValue(processId), QVariant::fromValue(TDateTime::fromDate(dat)),
            QVariant::fromValue(currencyId)};
        const QStringList names{QStringLiteral("FlowProcID"), QStringLiteral("Dat"), QStringLiteral("CurID")};
        std::unique_ptr<TPDList> found(TPDList::CreateBySQLFile(&TpdFinMoneyDoc2List::staticMetaObject, m_run.session,
            &TpdFinMoneyDoc2CrCheck::staticMetaObject, values, names, QStringLiteral("CreateByDateCur")));
        // A miss isn't remembered. The caller is expected to create the document and pass it to
        // add, after which the same key is found in the map.
        if (found->Count() == 0)
            return nullptr;
        TDayDoc &day = m_docs[key];
        day.doc = std::make_unique<TpdFinMoneyDoc2CrCheck>(m_run.session);
        // The query result only supplies the id. The document is loaded into an object of its own,
        // because the found list is destroyed when this method returns.
        day.doc->Load(found->Item(0)->GetID());
        return &day;
    }

    // Stores the new document and keeps it as the day document of its key.
    TDayDoc *add(std::unique_ptr<TpdFinMoneyDoc2CrCheck> doc, TObjectID processId, QDate dat, TObjectID currencyId)
    {
        doc->SetModified(true);
        // Stored at once, still without lines, but inside the file's transaction: if a later
        // payment is refused, runImport's rollback removes it again.
        doc->Save();
        const QString key = IDToStr(processId) + QLatin1Char('|') + dat.toString(Qt::ISODate) + QLatin1Char('|')
            + IDToStr(currencyId);
        TDayDoc &day = m_docs[key];
        day.doc = std::move(doc);
        // A new document has no stored lines, so its empty index is already complete and
        // matchOrAppend needn't scan it.
        day.indexed = true;
        return &day;
    }

    // The line of the key, or a new line appended to the document (its sum added to Psum).
    static TpdFinMoneyLine2Org *matchOrAppend(TDayDoc *day, const TLineKey &keyOf, const QString &key, double psumIn)
    {
        // The index is built on the first payment for the document. It keeps the keys it was built
        // with, so one document must be used with the same keyOf throughout the file.
        if (!day->indexed) {
            TpdFlowLineDatNumList *lines = day->doc->GetLines();
            for (int i = 0; i < lines->Count(); ++i) {
                auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
                // If two stored lines give the same key, the later one replaces the earlier in the
                // index.
                day->lines.insert(keyOf(line), line);
            }
            day->indexed = true;
        }
        // Set for a match too, since putLine rewrites the fields of a matched line and that has to
        // be stored.
        day->touched = true;
        // A payment already in the document returns its line and leaves Psum alone; this is what
        // keeps a file loaded twice from doubling the sums.
        if (TpdFinMoneyLine2Org *line = day->lines.value(key))
            return line;
        auto *line = static_cast<TpdFinMoneyLine2Org *>(day->doc->GetLines()->AddNew());
        // Indexed under the caller's key rather than keyOf(line), because the new line's fields
        // are still unset at this point.
        day->lines.insert(key, line);
        // With Psum at 100, a new line of 25 makes it 125; had the line been matched, it would
        // have stayed 100.
        day->doc->SetPsum(day->doc->Psum() + psumIn);
        return line;
    }

    // Recomputes the commissions where asked, gives PsumDoc its sum and stores every touched
    // document with its lines.
    void save()
    {
        for (auto &[key, day] : m_docs) {
            if (!day.touched)
                continue;
            TpdFinMoneyDoc2CrCheck *doc = day.doc.get();
            // Done here and not per payment, so that the commission is set when all lines of the
            // file are in the document.
            if (day.recompute) {
                // Goes through 0 first, so that the next call changes the value even when the file
                // brings the percentage the document already has.
                doc->SetBankCom(0);
                doc->SetBankCom(day.bankCom);
            }
            doc->SetPsumDoc(doc->Psum());
            // The document is saved before its lines, which then take over its id.
            doc->Save();
            TpdFlowLineDatNumList *lines = doc->GetLines();
            for (int i = 0; i < lines->Count(); ++i) {
                auto *line = static_cast<TpdFinMoneyLine2Org *>(lines->Item(i));
                // Sets the document id only where it differs, which leaves lines already attached
                // to this document unchanged in that respect.
                if (line->GetDocId() != doc->GetID())
                    line->SetDocId(doc->GetID());
                // Goes through the whole line list, so lines that were stored before and not
                // mentioned in the file are saved as well.
                line->Save();
            }
        }
    }

private:
    TImportRun &m_run;
    std::map<QString, TDayDoc> m_docs;
};

// Writes a sum with six fixed decimals so that it can be compared as text: 10.5 gives "10.500000",
// and 0.1 + 0.2 gives the same "0.300000" as 0.3 although the two doubles differ.
QString sumKey(double v)
{
    return QString::number(v, 'f', 6);
}

// The matched or appended line of the key, given its date, currency, texts and amount.
TpdFinMoneyLine2Org *putLine(TDayDoc *day, const TLineKey &keyOf, const QString &key, QDate dat, TpdCurrency *currency,
    const QString &info, const QString &addInfo, double psumIn)
{
    // The amount is passed along because matchOrAppend adds it to the document's sum when, and
    // only when, the line is new.
    TpdFinMoneyLine2Org *line = TDayDocs::matchOrAppend(day, keyOf, key, psumIn);
    // From here on a matched line is rewritten just like a new one. Fields that aren't part of the
    // loader's key can therefore change on a second load; those in the key come out the same.
    line->SetDat(TDateTime::fromDate(dat));
    line->SetCurrencyId(currency->GetID());
    // The rate comes from the day document, not from the statement.
    line->SetCourse(day->doc->Course());
    line->SetInfo(info);
    line->SetAddInfo(addInfo);
    line->SetPsumIn(psumIn);
    return line;
}

// A new day document in process status 5 with the fields every statement kind gives it.
std::unique_ptr<TpdFinMoneyDoc2CrCheck> newDayDoc(TImportRun &run, TObjectID processId, QDate dat, QDate datWire,
    TObjectID orgId, TpdCurrency *currency)
{
    auto doc = std::make_unique<TpdFinMoneyDoc2CrCheck>(run.session);
    doc->SetConditionID(constId(run.session, "FIN_MONEY_DOC_IMP_COND_ID"));
    doc->SetFlowProcessInID(processId);
    doc->SetOrgId(orgId);
    doc->SetDat(TDateTime::fromDate(dat));
    doc->SetDatWire(TDateTime::fromDate(datWire));
    doc->SetOrgSobstvID(constId(run.session, "ORG"));
    // Without a current person, or with one that has no id, the field is left as the new document
    // has it.
    if (TpdMol *mol = GetCurrentMol(run.session); mol && mol->HasID())
        doc->SetMolTgtId(mol->GetID());
    doc->SetCurrencyId(currency->GetID());
    doc->TypeOpl()->SetValueIndex(1);
    doc->SetStatus(5);
    // Must follow SetFlowProcessInID, since the process decides whether there is a sequence to
    // number from. Without one the document gets no number here.
    if (TpdProcessIn *process = doc->FlowProcessIn(); process && !process->SequenceID().isNull())
        doc->SetNum(doc->GetNextNum());
    return doc;
}

// The balance articles of a new document from the settings <prefix>_<code>_DB_ID and _CR_ID
// for the currencies listed.
void setBalanceArticles(TImportRun &run, TpdFinMoneyDoc2 *doc, const QString &prefix, const QString &kod,
    const QStringList &codes)
{
    // Upper case, because the code becomes part of a setting's name: prefix FIN_MONEY_DOC_BPS_ and
    // code "usd" read FIN_MONEY_DOC_BPS_USD_DB_ID and FIN_MONEY_DOC_BPS_USD_CR_ID.
    const QString code = kod.toUpper();
    // For a currency outside the list the document keeps its articles as they are and no setting
    // is read.
    if (!codes.contains(code))
        return;
    doc->SetFinBalanceID(StrToID(GetConstValue(run.session, prefix + code + QStringLiteral("_DB_ID")).trimmed()));
    doc->SetFinBalanceMolID(StrToID(GetConstValue(run.session, prefix + code + QStringLiteral("_CR_ID")).trimmed()));
}

// A document already posted refuses the file.
void refusePosted(TpdFinMoneyDoc2CrCheck *doc, const QString &dateText, const QString &record)
{
    // Status 6 stands for posted here, while newDayDoc gives 5. The refusal concerns the whole
    // file: payments already loaded for other days are rolled back too.
    if (doc->Status() == 6)
        finimport::refuse(QStringLiteral("Документ № ") + numText(doc->Num()) + QStringLiteral(" от ") + dateText
            + QStringLiteral(" уже проведен! Загрузка записи ") + record + QStringLiteral(" прервана"));
}

// ---- XML -------------------------------------------------------------------------------------

QList<xmlNodePtr> elements(xmlNodePtr parent, const char *name)
{
    // Collects direct children only, in document order, and compares names with case. A null
    // parent gives an empty list. The nodes belong to the XML document and are valid only while it
    // lives.
    QList<xmlNodePtr> out;
    for (xmlNodePtr c = parent ? parent->children : nullptr; c; c = c->next)
        if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, BAD_CAST name) == 0)
            out.append(c);
    return out;
}

bool hasElement(xmlNodePtr parent, const char *name)
{
    return !elements(parent, name).isEmpty();
}

// Keeps the parsed tree together with its text. The nodes the loaders walk belong to doc, so the
// statement has to outlive them.
struct TXmlStatement
{
    XmlDocumentPtr doc;
    // Still holds the card numbers as the file has them; the loaders pass it through maskedXml
    // before storing it.
    QString text;
};

// The file through the core reader (no network, no entities), after the size cap; a parser
// error refuses with "Ошибка" and its reason.
TXmlStatement loadXml(const QString &path, qint64 maxSize)
{
    const QFileInfo info(path);
    // Refuses an oversized file before it is opened or read.
    if (info.size() > maxSize)
        finimport::refuse(QStringLiteral("Файл ") + info.fileName() + QStringLiteral(" больше допустимого размера ")
            + QString::number(maxSize) + QStringLiteral(" байт"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        finimport::refuse(QStringLiteral("Ошибка открытия файла ") + info.fileName());
    // Asks for one byte more than allowed, so a file that has grown since the size check shows
    // itself: with a limit of 100, receiving 101 bytes means refusal, and no more than that is
    // held in memory.
    const QByteArray bytes = file.read(maxSize + 1);
    if (bytes.size() > maxSize)
        finimport::refuse(QStringLiteral("Файл ") + info.fileName() + QStringLiteral(" больше допустимого размера ")
            + QString::number(maxSize) + QStringLiteral(" байт"));
    TXmlStatement st;
    try {
        st.doc = XmlLoadFromText(bytes);
    } catch (const EFWError &e) {
        finimport::refuse(QStringLiteral("Ошибка") + e.message());
    }
    // Written out again from the parsed tree instead of being taken from the raw bytes, so it is
    // the text of what was actually parsed.
    st.text = QString::fromUtf8(XmlSaveToText(st.doc.get()));
    return st;
}

// The statement's text with every full card number of the elements masked.
QString maskedXml(const QString &text, const char *element)
{
    const QString name = QString::fromLatin1(element);
    // Matches an element without attributes whose content is 13 to 19 digits with optional blanks
    // around them. Content that is already masked contains asterisks and doesn't match.
    const QRegularExpression re(QStringLiteral("(<") + name + QStringLiteral(">\\s*)([0-9]{13,19})(\\s*</") + name
        + QStringLiteral(">)"));
    QString out;
    qsizetype last = 0;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Copies the text between the previous match and this one unchanged; then the number is
        // replaced while the tags and blanks around it are kept.
        out += text.mid(last, m.capturedStart() - last);
        out += m.captured(1) + MaskCardNumber(m.captured(2)) + m.captured(3);
        last = m.capturedEnd();
    }
    // Adds the rest after the last match, which is the whole text when nothing matched.
    out += text.mid(last);
    return out;
}

// Stores the statement's text as an incoming document. It runs after the day documents are saved
// and in the same transaction, so both are kept or dropped together. The text must be masked by
// the caller.
void saveDocIn(TImportRun &run, TDateTime dat, const QString &text, const QString &fileName)
{
    TpdFlowDocIn in(run.session);
    in.SetDat(dat);
    in.SetFileIn(text);
    in.SetFileName(fileName);
    in.Save();
}

QDate readDate(const QString &text, const QString &format, const QString &where)
{
    // The text has to fit the format exactly apart from outer blanks; with yyyy-MM-dd, "2024-3-5"
    // is refused.
    const QDate d = QDate::fromString(text.trimmed(), format);
    if (!d.isValid())
        finimport::refuse(QStringLiteral("Неверная дата \"") + text.trimmed() + QStringLiteral("\" ") + where);
    return d;
}

// ---- BPS -------------------------------------------------------------------------------------

struct TBpsProcesses
{
    TObjectID inet;
    TObjectID cc;
};

// Has two uses: runImport calls it through checkSettings to fail early, and loadBpsFile calls it
// for the ids themselves.
TBpsProcesses bpsProcesses(TDMSession *session)
{
    TBpsProcesses p;
    p.inet = requiredProcess(session, "FIN_MONEY_DOC_FLOW_PROC_BPS_ID", "Бизнес-процесс выписки БПС по интернет-продаже");
    p.cc = requiredProcess(session, "FIN_MONEY_DOC_FLOW_PROC_BPS_CC_ID", "Бизнес-процесс выписки БПС по СС-продаже");
    return p;
}

// Walks FILE, its OPER elements (one currency), their TERM_ID elements (one terminal) and the RN
// payments below. The terminal decides the process and the payment's date decides the day
// document, so one file can fill several documents. Nothing is committed here.
void loadBpsFile(TImportRun &run, const QString &path)
{
    const TBpsProcesses processes = bpsProcesses(run.session);
    TXmlStatement st = loadXml(path, run.maxSize);
    xmlNodePtr root = xmlDocGetRootElement(st.doc.get());
    if (!root || xmlStrcmp(root->name, BAD_CAST "FILE") != 0)
        finimport::refuse(QStringLiteral("Ошибка нет тэга FILE"));
    const QDate statementDate
        = readDate(XmlGetChildText(root, QStringLiteral("DATE")), QStringLiteral("yyyy-MM-dd"), QStringLiteral("в теге DATE"));
    TDayDocs docs(run);
    // Runs on across all terminals and currencies of the file, so a number in an error message
    // counts from the file's start, not the terminal's.
    int rnNumber = 0;
    for (xmlNodePtr oper : elements(root, "OPER")) {
        const QString val = XmlGetChildText(oper, QStringLiteral("VAL")).trimmed();
        run.summary << QStringLiteral("Валюта: ") + val + QStringLiteral(" Сумма ")
                + XmlGetChildText(oper, QStringLiteral("SUMM_VAL")).trimmed();
        for (xmlNodePtr term : elements(oper, "TERM_ID")) {
            // The terminal's code is an attribute that has the same name as its element.
            const QString code = XmlGetAttribute(term, QStringLiteral("TERM_ID")).trimmed();
            run.summary << QStringLiteral("Терминал: ") + code + QStringLiteral(" Сумма ")
                    + XmlGetChildText(term, QStringLiteral("SUMM_TERM")).trimmed();
            TpdFormBaseNsi terminal(run.session);
            const QString table = QStringLiteral("FIN_MONEY_DOC_CONTRACT_INFO");
            terminal.SetTableName(table);
            // The empty code is tested first, which spares the lookup and refuses it with the same
            // message as an unknown one.
            if (code.isEmpty() || !terminal.LoadByKodValue(QVariantList{table, code}) || !terminal.HasID())
                finimport::refuse(QStringLiteral("Терминал с кодом ") + code + QStringLiteral(" не найден в справочнике"));
            // The terminal's first filter field selects the sales channel: CK leads to the
            // internet process, CC to the other one. The organisation and the prefix of the
            // balance settings follow the same choice below, so any other value is refused.
            const QString channel = terminal.NsiFilter1().trimmed();
            if (channel != QLatin1String("CK") && channel != QLatin1String("CC"))
                finimport::refuse(QStringLiteral("Терминал с кодом ") + code + QStringLiteral(" не правильно указано Инфо1 (CC либо CK)"));
            const bool inet = channel == QLatin1String("CK");
            const TObjectID processId = inet ? processes.inet : processes.cc;
            const double procDom = FinImportNumber(XmlGetChildText(term, QStringLiteral("PROC_DOM")));
            TpdCurrency *currency = run.currencyByKod(val);
            if (!currency)
                finimport::refuse(QStringLiteral("Валюта с кодом ") + val + QStringLiteral(" не найден"));
            const QList<xmlNodePtr> payments = elements(term, "RN");
            const QString progressText = QStringLiteral("Импорт выписки БПС. Всего ") + QString::number(payments.size());
            for (int i = 0; i < payments.size(); ++i) {
                xmlNodePtr rn = payments[i];
                ++rnNumber;
                // The division is reached only when there is at least one payment. With four
                // payments the first reports 25 percent and the last 100.
                run.progress(progressText, int((i + 1) * 100 / payments.size()));
                const QString where = QStringLiteral("в записи ") + QString::number(rnNumber)
                    + QStringLiteral(" терминала ") + code;
                // Presence is tested explicitly because FinImportNumber turns text it can't read
                // into 0, which would pass for an amount.
                if (!hasElement(rn, "SUMM") || !hasElement(rn, "CRD"))
                    finimport::refuse(QStringLiteral("Нет тэга SUMM или CRD ") + where);
                const QDate tranDate
                    = readDate(XmlGetChildText(rn, QStringLiteral("TRAN_DT")), QStringLiteral("yyyy-MM-dd"), where);
                // Masked on reading, so the line, its key and the error messages get the short
                // form of a full number.
                const QString card = MaskCardNumber(XmlGetChildText(rn, QStringLiteral("CRD")).trimmed());
                const double sum = FinImportNumber(XmlGetChildText(rn, QStringLiteral("SUMM")));
                const QString auth = XmlGetChildText(rn, QStringLiteral("AUT_COD")).trimmed();

                // The document is chosen by the transaction's date; the statement's date goes into
                // the line and into the new document's DatWire.
                TDayDoc *day = docs.find(processId, tranDate, currency->GetID());
                if (!day) {
                    auto doc = newDayDoc(run, processId, tranDate, statementDate,
                        constId(run.session, inet ? "ORG_ACCOUNT_INET" : "ORG_ACCOUNT"), currency);
                    setBalanceArticles(run, doc.get(),
                        inet ? QStringLiteral("FIN_MONEY_DOC_BPS_") : QStringLiteral("FIN_MONEY_DOC_BPS_CC_"),
                        currency->Kod(), {QStringLiteral("BYR"), QStringLiteral("USD"), QStringLiteral("EUR")});
                    // Set before add, so the document is first stored with its percentage; save
                    // sets it again once the lines are there.
                    doc->SetBankCom(procDom);
                    day = docs.add(std::move(doc), processId, tranDate, currency->GetID());
                }
                // Also passed by a document created just above, which has status 5.
                refusePosted(day->doc.get(), tranDate.toString(QStringLiteral("yyyy-MM-dd")), card);
                // Gives a stored line the key of a payment: date, currency, card, sum,
                // authorisation code, terminal. The key built below must have the same parts in
                // the same order and formats, or a repeated file would add its lines again.
                const auto keyOf = [](TpdFinMoneyLine2Org *l) -> QString {
                    return l->Dat().toDate().toString(Qt::ISODate) + QLatin1Char('|') + IDToStr(l->CurrencyId())
                        + QLatin1Char('|') + l->Info() + QLatin1Char('|') + sumKey(l->PsumIn()) + QLatin1Char('|')
                        + l->AddInfo() + QLatin1Char('|') + IDToStr(l->BaseNsiInfoId());
                };
                const QString key = statementDate.toString(Qt::ISODate) + QLatin1Char('|') + IDToStr(currency->GetID())
                    + QLatin1Char('|') + card + QLatin1Char('|') + sumKey(sum) + QLatin1Char('|') + auth
                    + QLatin1Char('|') + IDToStr(terminal.GetID());
                // The terminal is the one key field that putLine doesn't know, so it is set here;
                // without it the stored line wouldn't match on the next load.
                putLine(day, keyOf, key, statementDate, currency, card, auth, sum)->SetBaseNsiInfoId(terminal.GetID());
                day->recompute = true;
                day->bankCom = procDom;
            }
        }
    }
    // Comes after the last payment of all terminals, since several of them may share one day
    // document.
    docs.save();
    saveDocIn(run, TDateTime::fromDate(statementDate), maskedXml(st.text, "CRD"), QFileInfo(path).fileName());
}

// ---- ERIP ------------------------------------------------------------------------------------

void loadEripFile(TImportRun &run, const QString &path)
{
    const TObjectID processId
        = requiredProcess(run.session, "FIN_MONEY_DOC_FLOW_PROC_ERIP_ID", "Бизнес-процесс выписки Ерип");
    // The reader has already split the lines into fields; the numbers given to Field below count
    // from 1.
    const TEripStatement st = ReadEripStatement(path, run.maxSize);
    if (st.header.isEmpty())
        finimport::refuse(QStringLiteral("Файл выписки ") + QFileInfo(path).fileName() + QStringLiteral(" пуст"));
    // The header's date becomes the date of each line and the DatWire of new documents; the day
    // document itself goes by each payment's own date.
    const QDate statementDate = readDate(TEripStatement::Field(st.header, 11), QStringLiteral("yyyyMMdd"),
        QStringLiteral("в заголовке выписки"));
    const QString digital = TEripStatement::Field(st.header, 12);
    std::unique_ptr<TPDList> found(TPDList::CreateBySQLFile(&TpdCurrencyList::staticMetaObject, run.session,
        &TpdCurrency::staticMetaObject, QVariantList{digital.toInt()}, QStringList{QStringLiteral("DIGKOD")},
        QStringLiteral("CreateByDigitalKod")));
    bool digitalOk = false;
    // The query above has already run, with 0 if the text is no number. This test makes sure that
    // whatever it found for 0 isn't used for an unreadable code.
    digital.toInt(&digitalOk);
    if (!digitalOk || found->Count() == 0)
        finimport::refuse(QStringLiteral("Валюта с цифровым кодом ") + digital + QStringLiteral(" не найдена!"));
    TpdCurrency *currency = run.currencyByKod(static_cast<TpdCurrency *>(found->Item(0))->Kod());
    run.summary << QStringLiteral("Валюта: ") + currency->Kod() + QStringLiteral(" Дата проведения: ") + dmy(statementDate);
    const double percent = FinImportNumber(GetConstValue(run.session, QStringLiteral("FIN_MONEY_DOC_ERIP_PERCENT")));
    const QString progressText = QStringLiteral("Импорт выписки Ерип. Всего ") + QString::number(st.lines.size());
    TDayDocs docs(run);
    for (int i = 0; i < st.lines.size(); ++i) {
        const QStringList &fields = st.lines[i];
        run.progress(progressText, int((i + 1) * 100 / st.lines.size()));
        const QString where = QStringLiteral("в строке ") + QString::number(i + 2);
        // Field 16 is the highest one read below. Field would return an empty text for a missing
        // one, so a short line has to be refused here.
        if (fields.size() < 16)
            finimport::refuse(QStringLiteral("Меньше 16 полей ") + where);
        const QDate tranDate = readDate(TEripStatement::Field(fields, 10), QStringLiteral("yyyyMMdd"), where);
        const QString number = TEripStatement::Field(fields, 3);
        const double paid = FinImportNumber(TEripStatement::Field(fields, 7));
        const double credited = FinImportNumber(TEripStatement::Field(fields, 9));
        const QString text = TEripStatement::Field(fields, 16);
        TDayDoc *day = docs.find(processId, tranDate, currency->GetID());
        if (!day) {
            auto doc = newDayDoc(run, processId, tranDate, statementDate, constId(run.session, "ORG_ACCOUNT_INET2"),
                currency);
            doc->SetBankCom(percent);
            setBalanceArticles(run, doc.get(), QStringLiteral("FIN_MONEY_DOC_ERIP_"), currency->Kod(),
                {QStringLiteral("BYR")});
            day = docs.add(std::move(doc), processId, tranDate, currency->GetID());
        }
        // A line is the same payment when its transaction number and amount are, so that a file
        // loaded again adds nothing.
        const auto keyOf = [](TpdFinMoneyLine2Org *l) -> QString { return l->Info() + QLatin1Char('|') + sumKey(l->PsumIn()); };
        TpdFinMoneyLine2Org *line = putLine(day, keyOf, number + QLatin1Char('|') + sumKey(paid), statementDate,
            currency, number, text, paid);
        // Set after putLine for new and matched lines alike, so loading a payment again brings the
        // credited sum up to date.
        line->SetPSumOst(credited);
        // The bank's share as an amount: 100 paid and 97 credited leave 3. As the file gives it
        // for each payment, this loader doesn't ask save to set the document's commission again.
        line->SetPsumBankPercent(paid - credited);
        run.summary << QStringLiteral("Транзакция №: ") + number + QStringLiteral(" Дата ") + dmy(tranDate)
                + QStringLiteral(" Сумма ") + TEripStatement::Field(fields, 7) + QLatin1Char(' ') + text;
    }
    docs.save();
}

// ---- WebPay ----------------------------------------------------------------------------------

// The first 10 characters as the Russian short date or as yyyy-MM-dd.
QDate webPayDate(const QString &text, const QString &where)
{
    // Ten characters cut off a time that may follow: "05.03.2024 14:20:00" is read as 5 March
    // 2024. The second format is tried only if the first fails.
    const QString head = text.trimmed().left(10);
    QDate d = QDate::fromString(head, QStringLiteral("dd.MM.yyyy"));
    if (!d.isValid())
        d = QDate::fromString(head, QStringLiteral("yyyy-MM-dd"));
    if (!d.isValid())
        finimport::refuse(QStringLiteral("Неверная дата \"") + head + QStringLiteral("\" ") + where);
    return d;
}

// Each transaction goes to the day document of its order date, while its line and a new document's
// DatWire take the payment date. Commission is handled for BYR only.
void loadWebPayFile(TImportRun &run, const QString &path)
{
    const TObjectID processId
        = requiredProcess(run.session, "FIN_MONEY_DOC_FLOW_PROC_WEBPAY_ID", "Бизнес-процесс выписки БПС по web pay");
    TXmlStatement st = loadXml(path, run.maxSize);
    xmlNodePtr root = xmlDocGetRootElement(st.doc.get());
    if (!root || xmlStrcmp(root->name, BAD_CAST "report") != 0 || !hasElement(root, "transactions"))
        finimport::refuse(QStringLiteral("Ошибка нет тэга /report/transactions"));
    QList<xmlNodePtr> transactions;
    // A report may hold more than one transactions element; their entries are joined into one
    // list, so progress and numbering run over the whole file.
    for (xmlNodePtr list : elements(root, "transactions"))
        transactions += elements(list, "transaction");
    const double byrPercent
        = FinImportNumber(GetUserOrGlobalConstValue(run.session, QStringLiteral("FIN_MONEY_DOC_WEBPAY_PERCENT")));
    const QString progressText = QStringLiteral("Импорт выписки Web Pay. Всего ") + QString::number(transactions.size());
    // Ends up as the payment date of the last transaction in file order, not the latest date, and
    // is the date of the stored statement. A report without transactions keeps the run's start
    // time.
    TDateTime lastPayment = run.started;
    TDayDocs docs(run);
    for (int i = 0; i < transactions.size(); ++i) {
        xmlNodePtr tr = transactions[i];
        run.progress(progressText, int((i + 1) * 100 / transactions.size()));
        const QString where = QStringLiteral("в транзакции ") + QString::number(i + 1);
        const QDate paymentDate = webPayDate(XmlGetChildText(tr, QStringLiteral("PaymentDate")), where);
        lastPayment = TDateTime::fromDate(paymentDate);
        const QString kod = XmlGetChildText(tr, QStringLiteral("Currency")).trimmed();
        const double sum = FinImportNumber(XmlGetChildText(tr, QStringLiteral("Ammount")));
        // A number that arrives masked already passes through unchanged; the last four characters
        // are taken from it for the line's text.
        const QString pan = MaskCardNumber(XmlGetChildText(tr, QStringLiteral("MaskedPan")).trimmed());
        const QString addInfo = pan.right(4) + QLatin1Char(' ') + XmlGetChildText(tr, QStringLiteral("PaymentMethod")).trimmed()
            + QLatin1Char('/') + XmlGetChildText(tr, QStringLiteral("CardType")).trimmed();
        run.summary << QStringLiteral("Валюта: ") + kod + QStringLiteral(" Сумма ") + numText(sum)
                + QStringLiteral(" Инфо: ") + addInfo;
        TpdCurrency *currency = run.currencyByKod(kod);
        if (!currency)
            finimport::refuse(QStringLiteral("Валюта с кодом ") + kod + QStringLiteral(" не найден"));
        const bool byr = currency->Kod().compare(QLatin1String("BYR"), Qt::CaseInsensitive) == 0;
        const QList<xmlNodePtr> invoices = elements(tr, "Invoice");
        // Only the first invoice of a transaction is used, for both the name and the order date.
        xmlNodePtr invoice = invoices.isEmpty() ? nullptr : invoices.first();
        const QString invoiceName = XmlGetChildText(invoice, QStringLiteral("InvoiceName")).trimmed();
        const QDate orderDate = webPayDate(XmlGetChildText(invoice, QStringLiteral("OrderDate")), where);
        TDayDoc *day = docs.find(processId, orderDate, currency->GetID());
        if (!day) {
            auto doc = newDayDoc(run, processId, orderDate, paymentDate, constId(run.session, "ORG_ACCOUNT_INET3"),
                currency);
            // The new document is first stored with F; it becomes T further down, when its payment
            // line has been put in, and save stores that.
            doc->SetDistrib(QStringLiteral("F"));
            setBalanceArticles(run, doc.get(), QStringLiteral("FIN_MONEY_DOC_WEBPAY_"), currency->Kod(),
                {QStringLiteral("BYR"), QStringLiteral("USD"), QStringLiteral("EUR")});
            if (byr)
                doc->SetBankCom(byrPercent);
            day = docs.add(std::move(doc), processId, orderDate, currency->GetID());
        } else {
            refusePosted(day->doc.get(), dmy(day->doc->Dat().toDate()), invoiceName);
        }
        // Four parts only: payment date, currency, invoice name and sum. The text with the card's
        // last digits and payment method isn't compared, so a change in it updates the line
        // instead of adding one.
        const auto keyOf = [](TpdFinMoneyLine2Org *l) -> QString {
            return l->Dat().toDate().toString(Qt::ISODate) + QLatin1Char('|') + IDToStr(l->CurrencyId())
                + QLatin1Char('|') + l->Info() + QLatin1Char('|') + sumKey(l->PsumIn());
        };
        const QString key = paymentDate.toString(Qt::ISODate) + QLatin1Char('|') + IDToStr(currency->GetID())
            + QLatin1Char('|') + invoiceName + QLatin1Char('|') + sumKey(sum);
        putLine(day, keyOf, key, paymentDate, currency, invoiceName, addInfo, sum);
        // In other currencies recompute stays off, and save leaves the document's commission
        // untouched.
        if (byr) {
            day->recompute = true;
            day->bankCom = byrPercent;
        }
        day->doc->SetDistrib(QStringLiteral("T"));
    }
    docs.save();
    saveDocIn(run, lastPayment, maskedXml(st.text, "MaskedPan"), QFileInfo(path).fileName());
}

// ---- the frame -------------------------------------------------------------------------------

struct TImportKind
{
    const char *mailTitle;
    const char *hintTitle;
    const char *hintText;
    const char *mask;
    // Called once before the folder is changed. It reports a missing setting by throwing, which
    // ends the run without marking any file as bad.
    std::function<void(TDMSession *)> checkSettings;
    // Loads one file and throws to refuse it. It must neither commit nor roll back, as runImport
    // does that around it.
    std::function<void(TImportRun &, const QString &)> load;
};

QString nowText()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

// A null mail id means that no mail is wanted, so callers needn't test it.
void sendMail(TDMSession *session, TObjectID mailId, const QString &text, const QString &attachment)
{
    if (mailId.isNull())
        return;
    TpdFlowMailExport mail(session);
    mail.Load(mailId);
    mail.SendMail(text, attachment, true);
}

QString errorMailText(const QString &title, const QString &message)
{
    return title + Crlf + QStringLiteral("Произошла ошибка:") + Crlf + message + Crlf + QStringLiteral("Время: ")
        + nowText();
}

// The folder's file <stem><suffix>, or <stem>_<n><suffix> with the first n free, so that an earlier
// loaded or refused file of the same name is kept.
QString freeName(const QDir &dir, const QString &stem, const QString &suffix)
{
    // For stem "stmt" and suffix ".bad" it tries stmt.bad, stmt_1.bad, stmt_2.bad and so on. The
    // stem may contain a subfolder, as the archive call uses it.
    QString candidate = dir.filePath(stem + suffix);
    for (int n = 1; QFile::exists(candidate); ++n)
        candidate = dir.filePath(stem + QLatin1Char('_') + QString::number(n) + suffix);
    return candidate;
}

// Handles the files one after another, each in its own transaction: load, commit, move. The result
// is 1 only if there were files and all were loaded and moved; an empty folder, a refused file, a
// failed move and a cancel give 0. Faults in the folder, session or settings are thrown to the
// caller instead.
int runImport(const TImportKind &kind, const QString &path, TObjectID userId, TObjectID mailId, int onlyErrors)
{
    if (path.trimmed().isEmpty())
        finimport::refuse(QStringLiteral("Не указана директория."));
    QDir dir(path);
    if (!dir.exists())
        finimport::refuse(QStringLiteral("Директория ") + path + QStringLiteral(" не существует"));
    TDMSession *session = SecondSession();
    if (!session)
        finimport::refuse(QStringLiteral("Второй сеанс базы данных не открыт"));
    kind.checkSettings(session);
    // The archive folder is made before anything is loaded, so that its absence can't be
    // discovered only after a file has been committed.
    if (!QFileInfo(dir.filePath(QStringLiteral("Archive"))).isDir() && !dir.mkpath(QStringLiteral("Archive")))
        finimport::refuse(QStringLiteral("Не удалось создать директорию ") + dir.filePath(QStringLiteral("Archive")));

    QStringList files = dir.entryList({QString::fromLatin1(kind.mask)}, QDir::Files);
    // Sorting by UTF-8 bytes gives the same order on every machine: "10.xml" comes before "2.xml",
    // and "B.xml" before "a.xml".
    std::sort(files.begin(), files.end(), [](const QString &a, const QString &b) { return a.toUtf8() < b.toUtf8(); });
    // An empty folder is no error: it sends no mail and returns 0.
    if (files.isEmpty())
        return false;

    TImportRun run;
    run.session = session;
    run.maxSize = maxFileSize(session);
    run.started = TDateTime::now();
    const QString title = QString::fromUtf8(kind.mailTitle);
    for (const QString &name : files) {
        const QString file = dir.filePath(name);
        try {
            kind.load(run, file);
        } catch (const std::exception &e) {
            // The framework's exception carries its text as a QString in message(); for other
            // exceptions only what() is available.
            const auto *fw = dynamic_cast<const EFWError *>(&e);
            const QString message = fw ? fw->message() : QString::fromUtf8(e.what());
            // Must come first: the commit at the end of this block would otherwise store the part
            // of the refused file that had been loaded.
            session->Rollback();
            const QString bad = freeName(dir, QFileInfo(name).completeBaseName(), QStringLiteral(".bad"));
            // The new ending no longer fits the import's mask, so the next run passes the file
            // over. If renaming fails, the mail carries the file under its old name.
            const QString attachment = QFile::rename(file, bad) ? bad : file;
            sendMail(session, mailId, errorMailText(title, message), attachment);
            if (!userId.isNull())
                SendUserMessage(QString::fromUtf8(kind.hintTitle), QStringLiteral("Ошибка загрузки ") + message, 1,
                    TDateTime::now(), userId);
            session->Commit();
            // The first refused file ends the run. Files loaded before it stay committed and the
            // ones after it wait for the next run.
            return false;
        }
        ShowTrayHint(QString::fromUtf8(kind.hintTitle), QString::fromUtf8(kind.hintText), TBalloonIcon::Info);
        // Commits before the file is moved. In the reverse order a failed commit would leave a
        // file in the archive whose payments were not stored.
        session->Commit();
        // For stmt.xml this is Archive/stmt.xml.loaded, or Archive/stmt.xml_1.loaded if that name
        // is taken.
        const QString archived = freeName(dir, QStringLiteral("Archive/") + name, QStringLiteral(".loaded"));
        if (!QFile::rename(file, archived)) {
            // Loaded and committed: a later run over the file that stayed matches every line.
            const QString message = QStringLiteral("Не удалось переместить файл ") + name + QStringLiteral(" в архив");
            sendMail(session, mailId, errorMailText(title, message), QString());
            return false;
        }
        // Also ends a run that was cancelled during its last file; the file is loaded and
        // archived, but the result is 0 and no success mail goes out.
        if (run.cancelled)
            return false;
    }
    // Any value but 0 suppresses the success mail; error mails are sent regardless.
    if (onlyErrors == 0)
        sendMail(session, mailId,
            title + Crlf + QStringLiteral("Успешно загружена:") + Crlf + QStringLiteral("Время: ") + nowText() + Crlf
                + run.summary.join(Crlf),
            QString());
    return true;
}

} // namespace
} // namespace finimport

using namespace finimport;

// ---- readers ---------------------------------------------------------------------------------

double FinImportNumber(const QString &text, bool *ok)
{
    // Drops all white space and turns commas into points, so "1 234,50" is read as 1234.5. With
    // both separators, "1.234,50" becomes "1.234.50", which is no number and gives 0.
    QString t;
    t.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            t += c == QLatin1Char(',') ? QLatin1Char('.') : c;
    // Stays false for an empty text, so a caller that passes ok can tell an absent number from a
    // real 0.
    bool good = false;
    const double v = t.isEmpty() ? 0 : QLocale::c().toDouble(t, &good);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

QString MaskCardNumber(const QString &text)
{
    static const QRegularExpression full(QStringLiteral("^[0-9]{13,19}$"));
    // Anything but 13 to 19 bare digits is returned as it is, including short numbers, masked ones
    // and digits with blanks around them; callers trim first for that reason.
    if (!full.match(text).hasMatch())
        return text;
    // Keeps six digits in front and four at the end: 1234567890123456 becomes 123456******3456.
    // The least length of 13 guarantees at least three asterisks.
    return text.left(6) + QString(text.size() - 10, QLatin1Char('*')) + text.right(4);
}

QStringList ReadStatementLines(const QString &path, qint64 maxSize)
{
    QFile file(path);
    const QString name = QFileInfo(path).fileName();
    if (!file.open(QIODevice::ReadOnly))
        finimport::refuse(QStringLiteral("Ошибка открытия файла ") + name);
    if (file.size() > maxSize)
        finimport::refuse(QStringLiteral("Файл ") + name + QStringLiteral(" больше допустимого размера ") + QString::number(maxSize)
            + QStringLiteral(" байт"));
    QStringList lines;
    // Counts what is really read, so the limit also holds for a file that grows after the size
    // check.
    qint64 total = 0;
    while (!file.atEnd()) {
        // Two bytes more than the longest line leave room for its CR and LF, while a file without
        // line breaks still can't be read into memory in one piece.
        const QByteArray raw = file.readLine(FinImportMaxLineLength + 2);
        total += raw.size();
        if (total > maxSize)
            finimport::refuse(QStringLiteral("Файл ") + name + QStringLiteral(" больше допустимого размера ")
                + QString::number(maxSize) + QStringLiteral(" байт"));
        QByteArray line = raw;
        // Takes off LF and then CR, so files with either kind of line ending give the same texts.
        if (line.endsWith('\n'))
            line.chop(1);
        if (line.endsWith('\r'))
            line.chop(1);
        // A piece without a line break before the end of the file is a line that was cut off by
        // the read limit. The last line of a file may lack its break.
        if (line.size() > FinImportMaxLineLength || (!raw.endsWith('\n') && !file.atEnd()))
            finimport::refuse(QStringLiteral("Строка ") + QString::number(lines.size() + 1) + QStringLiteral(" файла ") + name
                + QStringLiteral(" длиннее ") + QString::number(FinImportMaxLineLength) + QStringLiteral(" байт"));
        lines << QString::fromUtf8(line);
    }
    // Trailing empty lines carry nothing.
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    return lines;
}

// Reads a fixed-column text statement: the first line gives the date, the others one payment each.
// The document's XML import doesn't use it.
TBpsStatement ReadBpsStatement(const QString &path, const QString &currencyKod, qint64 maxSize)
{
    const QStringList lines = ReadStatementLines(path, maxSize);
    TBpsStatement st;
    // An empty file isn't refused: the result has no rows and an invalid date, which the caller
    // has to expect.
    if (lines.isEmpty())
        return st;
    const QString &h = lines.first();
    // Year, month and day stand at offsets 2, 6 and 8, so "xx20240305" is 5 March 2024. Parts that
    // are no numbers become 0, which makes the date invalid and refuses the file.
    st.date = QDate(h.mid(2, 4).trimmed().toInt(), h.mid(6, 2).trimmed().toInt(), h.mid(8, 2).trimmed().toInt());
    if (!st.date.isValid())
        finimport::refuse(QStringLiteral("Неверная дата в заголовке выписки \"") + h.trimmed() + QLatin1Char('"'));
    for (int i = 1; i < lines.size(); ++i) {
        const QString &l = lines[i];
        if (l.trimmed().isEmpty())
            continue;
        // Counts the payment lines of all currencies, so it can be larger than the number of rows
        // when a currency was asked for.
        ++st.lineCount;
        TBpsStatementRow row;
        // Four characters from offset 2, then 15 for the sum, 3 for the currency and 6 for the
        // authorisation code. On a line that is too short the missing parts come out empty and the
        // sum 0.
        row.info = MaskCardNumber(l.mid(2, 4).trimmed());
        row.psumIn = FinImportNumber(l.mid(6, 15));
        row.currencyKod = l.mid(21, 3).trimmed();
        row.authCode = l.mid(24, 6).trimmed();
        // An empty currency code asks for all rows.
        if (currencyKod.isEmpty() || row.currencyKod.compare(currencyKod.trimmed(), Qt::CaseInsensitive) == 0)
            st.rows << row;
    }
    return st;
}

void CheckBpsStatementDate(QDate statementDate, QDate documentDate)
{
    if (statementDate != documentDate)
        finimport::refuse(QStringLiteral("Дата док-та не совпадает с датой выписки ") + dmy(statementDate));
}

QString TEripStatement::Field(const QStringList &fields, int n)
{
    // Counts from 1, so Field(fields, 1) is fields[0]. A number outside the list gives an empty
    // text instead of an error.
    return n >= 1 && n <= fields.size() ? fields[n - 1].trimmed() : QString();
}

TEripStatement ReadEripStatement(const QString &path, qint64 maxSize)
{
    const QStringList lines = ReadStatementLines(path, maxSize);
    TEripStatement st;
    for (int i = 0; i < lines.size(); ++i) {
        // Empty parts are kept because fields are addressed by position: in "a^^c" the third field
        // must remain "c".
        QStringList fields = lines[i].split(QLatin1Char('^'), Qt::KeepEmptyParts);
        // The first line is the header even if it is blank. For an empty file the header stays an
        // empty list, by which loadEripFile recognises it.
        if (i == 0)
            st.header = fields;
        else if (!lines[i].trimmed().isEmpty())
            st.lines << fields;
    }
    return st;
}

// ---- the procedures ----------------------------------------------------------------------------

int ImportMoneyDocFromBPS(const QString &, const QString &path, const QString &, TObjectID userId,
    TObjectID mailExportId, int onlyErrors)
{
    // The values follow the order of TImportKind's fields. The check drops the ids it gets, since
    // only a refusal matters at that point.
    const TImportKind kind{"Импорт выписки БПС", "Загрузка выписки БПС", "Выписка БПС успешно загружена", "*.xml",
        [](TDMSession *s) { bpsProcesses(s); }, loadBpsFile};
    return runImport(kind, path, userId, mailExportId, onlyErrors);
}

// The first and third parameters are part of the procedure type that RegisterFinDeskImports
// registers; the import doesn't use them.
int ImportMoneyDocFromErip(const QString &, const QString &path, const QString &, TObjectID userId,
    TObjectID mailExportId, int onlyErrors)
{
    const TImportKind kind{"Импорт выписки ЕРИП", "Загрузка выписки ЕРИП", "Выписка ЕРИП успешно загружена", "*.210",
        [](TDMSession *s) { requiredProcess(s, "FIN_MONEY_DOC_FLOW_PROC_ERIP_ID", "Бизнес-процесс выписки Ерип"); },
        loadEripFile};
    return runImport(kind, path, userId, mailExportId, onlyErrors);
}

int ImportMoneyDocFromWebPay(const QString &, const QString &path, const QString &, TObjectID userId,
    TObjectID mailExportId, int onlyErrors)
{
    const TImportKind kind{"Импорт выписки Web Pay", "Загрузка выписки Web Pay", "Выписка Web Pay успешно загружена",
        "*.xml",
        [](TDMSession *s) {
            // The same setting is read again for each file in loadWebPayFile; this call only makes
            // a missing one fail before the files are reached.
            requiredProcess(s, "FIN_MONEY_DOC_FLOW_PROC_WEBPAY_ID", "Бизнес-процесс выписки БПС по web pay");
        },
        loadWebPayFile};
    return runImport(kind, path, userId, mailExportId, onlyErrors);
}

void RegisterFinDeskImports()
{
    TFlowUpdateFactory *factory = TFlowUpdateFactory::Instance();
    const auto add = [factory](const char *name, TFlowUpdateProc proc, const char *caption) {
        const QString n = QString::fromLatin1(name);
        // A name that is already known is left alone, so calling the registration twice changes
        // nothing.
        if (!factory->FindItem(n))
            factory->RegisterProc(n, std::move(proc), QString::fromUtf8(caption), &TPDObject::staticMetaObject,
                QStringLiteral("$Revision:1.2$"));
    };
    add("ImportMoneyDocFromBPS", ImportMoneyDocFromBPS, "Импорт выписки БПС");
    add("ImportMoneyDocFromErip", ImportMoneyDocFromErip, "Импорт выписки Ерип");
    add("ImportMoneyDocFromWebPay", ImportMoneyDocFromWebPay, "Импорт выписки Web Pay");
}
