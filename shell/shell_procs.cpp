// The shell's scheduled routines.
#include "shell_procs.h"

#include "shell_tray.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_tray.h>
#include <core/model/dmsession.h>
#include <core/model/fw.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_zelmar_message.h>
#include <core/system/sys_pd_zelmar_message_recipient.h>
#include <flow/flow_factory.h>
#include <forms/lists/nsi_select.h>
#include <forms/base/window_host.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>
#include <refbooks/sprstd_org_tree.h>
#include <core/base/fw_xml.h>
#include <core/script/fw_script.h>
#include <core/sql/sql_params.h>
#include <core/system/sys_common.h>
#include <core/system/sys_common_zip.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_user_group.h>
#include <flow/exchange/flow_service_xml.h>
#include <flow/exchange/flow_std_procs.h>
#include <flow/scheduled/flow_update_procs.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <QList>
#include <QMainWindow>

#include <memory>

namespace {

// Throws instead of returning null, so the routines below can use the session without testing it.
TDMSession *secondOrFail()
{
    TDMSession *session = SecondSession();
    if (!session)
        throw EFWError(QStringLiteral("Нет соединения с базой данных"));
    return session;
}

// One message waiting for the user: id is the recipient row that a click on the balloon marks,
// messageId the message it belongs to.
struct UnreadRow
{
    TObjectID id;
    TObjectID messageId;
    QString text;
};

const char *const SendOrgTitle = "Регистрация организаций";
// The number of the task-tree node whose states are the organisations' states.
constexpr int OrgStatesNode = 22012;

// The where text of the states to send: every name of the comma-separated list as an SQL
// literal, so that a quote in a name stays part of the name.
QString stateFilter(const QString &names)
{
    // The list "A,B" becomes: 0 = 0 and name in ( 'A','B'). Names are not trimmed, so a blank
    // after a comma becomes part of the name and the constant has to be written without blanks.
    QStringList quoted;
    for (const QString &name : names.split(QLatin1Char(',')))
        quoted << SQLQuote(name);
    return QStringLiteral("0 = 0 and name in ( ") + quoted.join(QLatin1Char(',')) + QLatin1Char(')');
}

// The payload of one organisation: ORGS/ORG with its parameter values.
XmlDocumentPtr orgDocument(TpdOrg *org, const QString &dbNum)
{
    XmlDocumentPtr doc = XmlNewDocument(QStringLiteral("ORGS"));
    xmlNodePtr root = xmlDocGetRootElement(doc.get());
    xmlNodePtr node = XmlAddChildText(root, QStringLiteral("ORG"), org->Name());
    // The database number is appended as text, not added: ID 15 with number "03" is sent as
    // "1503". With an empty number the plain ID goes out.
    XmlSetAttribute(node, QStringLiteral("ID"), IDToStr(org->GetID()) + dbNum);
    XmlSetAttribute(node, QStringLiteral("GUID"), org->GUID());
    XmlSetAttribute(node, QStringLiteral("KOD"), org->Kod());
    XmlSetAttribute(node, QStringLiteral("COUNTRY"), org->CountryName());
    XmlSetAttribute(node, QStringLiteral("CITY"), org->CityName());
    xmlNodePtr params = XmlAddChild(node, QStringLiteral("ORG_PARAMS"));
    TpdOrgParamsValuesList *values = org->GetParamsValues();
    // An organisation without a values list still gets an ORG_PARAMS element, only an empty one.
    for (int i = 0; values && i < values->Count(); ++i) {
        TpdOrgParamsValues *value = values->GetItemAt(i);
        xmlNodePtr param = XmlAddChild(params, QStringLiteral("PARAM"));
        // A value whose parameter is not found is sent all the same, with both names empty.
        TpdOrgParams *kind = value->OrgParams();
        XmlAddChildText(param, QStringLiteral("NAME_ENG"), kind ? kind->Kod() : QString());
        XmlAddChildText(param, QStringLiteral("NAME_RUS"), kind ? kind->NameRus() : QString());
        XmlAddChildText(param, QStringLiteral("P_VALUE"), value->Fvalue());
    }
    return doc;
}

// The organisation state of the states' node with the code, or none.
TpdCondition *findState(TDMSession *session, const QString &code)
{
    // The caller owns the result; SendOrg puts it straight into a unique_ptr.
    auto *state = static_cast<TpdCondition *>(TPDObject::CreateByFilter(&TpdCondition::staticMetaObject, session,
        {QStringLiteral("TreeNum"), QStringLiteral("Code")}, {OrgStatesNode, code}));
    // An object with an empty ID stands for no matching row, so it is freed and reported as null.
    // Callers then need to test only the pointer.
    if (state && state->GetID() == TObjectID()) {
        delete state;
        return nullptr;
    }
    return state;
}

// Reports through the main session's handler, because SendOrg switches off the handler of the
// second session while it works. A cancel request from the handler is not passed on.
void progress(const QString &text)
{
    TDMSession *main = MainSession();
    if (main && main->OnProgress) {
        bool cancel = false;
        main->OnProgress(nullptr, text, cancel, 0, 0);
    }
}

QString stamp()
{
    // The parts run from year to second with fixed widths, so file names made from the stamp sort
    // by time.
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
}

// Moves the archive into the folder under the name, replacing an older file of that name.
void keepArchive(const QString &zip, const QString &folder, const QString &name)
{
    const QString target = QDir(folder).filePath(name);
    // QFile::copy refuses to overwrite an existing file, so the old one has to go first. The
    // source archive stays where it is; SendOrg deletes it after this call, and if the copy fails
    // it is still there.
    QFile::remove(target);
    if (!QFile::copy(zip, target))
        throw EFWError(QStringLiteral("Ошибка копирования архива в ") + target);
}

} // namespace

// Returns a reference to the stored function, so assigning to the result replaces the dialog that
// FirstRun opens. The default is set up on the first call.
TOrgDialogOpener &FirstRunDialogOpener()
{
    static TOrgDialogOpener opener = [](TDMSession *session, int book, const QString &dialog, TObjectID id) {
        EditNsiRecordDlg(session, book, dialog, id);
    };
    return opener;
}

int FirstRun(const QString &, const QString &, const QString &, TObjectID, TObjectID, int)
{
    TDMSession *session = secondOrFail();
    const TObjectID user = ConstantsCurrentUserID();
    const QString key = QStringLiteral("FIRST_RUN");
    // Any non-empty value means the first run is over; what the value says is not looked at.
    if (!GetUserConstValue(session, key, user).isEmpty())
        return false;
    SetUserConstValue(session, key, QStringLiteral("False"), user);
    // Committed before the dialog opens, so that closing it or an error inside it does not bring
    // the dialog back at the next start.
    session->Commit();
    TpdOrg *org = GetCurrentOrg(session);
    // Without a current organisation the dialog gets an empty ID.
    FirstRunDialogOpener()(session, 6001, QStringLiteral("TFormOrgDlg"), org ? org->GetID() : TObjectID());
    return true;
}

// Collects the user's messages from the FindMessage query but shows only the first, with the total
// in the title: three rows give "(всего 3):". The next one comes up after a click, when
// MessageBalloonClicked runs this routine again. It answers true whether or not there is anything
// to show.
int ShowMessageProc(const QString &, const QString &, const QString &, TObjectID, TObjectID, int)
{
    TDMSession *session = secondOrFail();
    auto *sql = dynamic_cast<TSQLSession *>(session);
    if (!sql)
        throw EFWError(QStringLiteral("Нет соединения с базой данных"));
    std::unique_ptr<TSDQuery> rows(sql->NewQuery());
    OpenSQLFile(session, &TpdZelmarMessageRecipient::staticMetaObject, rows.get(),
        QVariant::fromValue(ConstantsCurrentUserID()), QStringLiteral("UserID"), QStringLiteral("FindMessage"));
    QList<UnreadRow> unread;
    for (; !rows->Eof(); rows->Next()) {
        UnreadRow row;
        row.id = TObjectID::fromDouble(rows->FieldByName(QStringLiteral("zelmar_message_recipient_id")).toDouble());
        row.messageId = TObjectID::fromDouble(rows->FieldByName(QStringLiteral("zelmar_message_id")).toDouble());
        row.text = rows->FieldByName(QStringLiteral("content")).toString();
        // A null info leaves the content alone; otherwise it follows in brackets, as in "text
        // (info)".
        const QVariant info = rows->FieldByName(QStringLiteral("info"));
        if (!info.isNull())
            row.text += QStringLiteral(" (") + info.toString() + QLatin1Char(')');
        unread << row;
    }
    // The query is closed before the same session is used to load the message.
    rows.reset();
    if (unread.isEmpty()) {
        // With nothing waiting, the remembered row is forgotten, so a later click does not mark an
        // old one.
        MessageBalloonRecipientID() = TObjectID();
        return true;
    }
    const UnreadRow &first = unread.first();
    std::unique_ptr<TpdZelmarMessage> message(new TpdZelmarMessage(session));
    // Loaded for its Gtype, which the balloon needs and the row above does not keep.
    message->Load(first.messageId);
    ShowMessageBalloon(WindowHostMainWindow(), QStringLiteral("(всего ") + QString::number(unread.size()) + QStringLiteral("):"),
        first.text, message->Gtype(), first.id);
    return true;
}

TObjectID PendingMessageRecipientID()
{
    return MessageBalloonRecipientID();
}

// Puts the date on the remembered recipient row, forgets it, and then looks for messages again, so
// each click leads on to whatever the FindMessage query still returns.
void MessageBalloonClicked()
{
    const TObjectID id = MessageBalloonRecipientID();
    // a balloon of another notice before any login has no messages to show
    if (id == TObjectID() && !SecondSession())
        return;
    TDMSession *session = secondOrFail();
    if (id != TObjectID()) {
        std::unique_ptr<TpdZelmarMessageRecipient> row(new TpdZelmarMessageRecipient(session));
        row->Load(id);
        // If the row can no longer be loaded its ID is empty, and nothing is saved; the search for
        // further messages goes on regardless.
        if (row->GetID() != TObjectID()) {
            row->SetDat(GetDateWork(session));
            row->Save();
            session->Commit();
        }
    }
    MessageBalloonRecipientID() = TObjectID();
    ShowMessageProc();
}

// Takes the organisations in the configured states one by one: check, GUID, XML, archive, sending,
// filing, new state. A failed check or a rejection ends only that organisation's turn, while an
// exception ends the whole run. Answers true when at least one reply contained "true", and false
// when there is no login, the service does not answer or nothing was registered.
int SendOrg(const QString &url, const QString &path, const QString &, TObjectID, TObjectID, int)
{
    TDMSession *session = secondOrFail();
    const TObjectID user = ConstantsCurrentUserID();
    const TServiceCredentials credentials = ServiceCredentialsOfUser(session);
    const QString &login = credentials.login;
    const QString &password = credentials.password;
    if (login.isEmpty())
        return false;
    if (!IsUrlAvailable(url, 15)) {
        ShowTrayHint(QStringLiteral("Регистрация контрагента"),
            QStringLiteral("Ошибка регистрации.\r\nWeb-сервис ") + url
                + QStringLiteral(" в настоящий момент не доступен.") + QStringLiteral("\r\n")
                + QStringLiteral("Повторите попытку позже."),
            TBalloonIcon::Error);
        return false;
    }
    // Numbers in the payload are written in the C locale, so no separator needs switching.
    TProgressEvent secondProgress = session->OnProgress;
    bool waiting = false;
    // Used on both the normal and the failing way out. The flag makes sure the wait form is hidden
    // only if it was shown.
    const auto restore = [&] {
        if (waiting) {
            HideWaitForm();
            waiting = false;
        }
        TDMSession *main = MainSession();
        // The second session leaves with the main session's handler; the one saved at the start
        // returns only when there is no main session.
        session->OnProgress = main ? main->OnProgress : secondProgress;
    };
    bool registered = false;
    try {
        // Errors thrown from here on are handled by the catch below, so a wrong setting reaches
        // the user as a message too.
        if (!QFileInfo(path).isDir())
            throw EFWError(QStringLiteral("Директория ") + path + QStringLiteral(" не существует"));
        const QDir folder(path);
        for (const char *sub : {"Archive", "Error"})
            if (!folder.exists(QString::fromLatin1(sub)) && !folder.mkdir(QString::fromLatin1(sub)))
                throw EFWError(QStringLiteral("Ошибка создания директории ") + folder.filePath(QString::fromLatin1(sub)));
        // Every organisation uses this same working file, which is why it is removed before each
        // archive is built and again after it has been filed.
        const QString zip = folder.filePath(QStringLiteral("xml.zip"));
        const QString key = GetUserOrGlobalConstValue(session, QStringLiteral("KG5"));
        if (key.isEmpty())
            throw EFWError(QStringLiteral("Не установлена константа \"Ключ1\""));
        const QString names = GetUserOrGlobalConstValue(session, QStringLiteral("SPRSTD_NSI_SEND"));
        if (names.isEmpty())
            throw EFWError(QStringLiteral("Не установлена константа SPRSTD_NSI_SEND"));
        const QString dbNum = GetUserOrGlobalConstValue(session, QStringLiteral("SYS_DB_NUM"));
        std::unique_ptr<TPDList> orgs(TPDList::CreateBySQLFile(&TpdOrgList::staticMetaObject, session,
            &TpdOrg::staticMetaObject, QVariant(stateFilter(names)), QStringLiteral("Filter"),
            QStringLiteral("CreateBySatusSent")));
        if (orgs->Count() > 0) {
            ShowWaitForm();
            waiting = true;
            // Silences the second session during the loop; the texts of progress still appear,
            // since they go through the main session.
            session->OnProgress = nullptr;
            for (int i = 0; i < orgs->Count(); ++i) {
                auto *org = static_cast<TpdOrg *>(orgs->Item(i));
                progress(QStringLiteral("Проверка организации ") + org->Name());
                QStringList problems;
                {
                    auto *sql = dynamic_cast<TSQLSession *>(session);
                    std::unique_ptr<TSDQuery> rows(sql->NewQuery());
                    OpenSQLFile(session, &TpdOrg::staticMetaObject, rows.get(), QVariant::fromValue(org->GetID()),
                        QStringLiteral("DocID"), QStringLiteral("CheckBeforeSendWeb"));
                    // Each row is one problem, with its text in the first column; no rows means
                    // the organisation may be sent. The surrounding block closes the query before
                    // the session is used to write a message.
                    for (; !rows->Eof(); rows->Next())
                        problems << rows->FieldValue(0).toString().trimmed();
                }
                if (!problems.isEmpty()) {
                    SendUserMessage(QStringLiteral("Ошибка отправки"),
                        QStringLiteral("Документ №") + org->Name() + QStringLiteral("\r\n")
                            + problems.join(QStringLiteral("\r\n")),
                        1, GetDateWork(session), user);
                    session->Commit();
                    ShowMessageProc();
                    continue;
                }
                progress(QStringLiteral("Формирование организации ") + org->Name());
                if (org->GUID().isEmpty()) {
                    // The GUID is kept even when the service rejects the organisation, so that
                    // the next attempt sends the same one.
                    org->SetGUID(QUuid::createUuid().toString().toUpper());
                    org->Save();
                    // Committed before sending, because the Rollback after a rejection would
                    // otherwise take the new GUID back.
                    session->Commit();
                }
                XmlDocumentPtr doc = orgDocument(org, dbNum);
                QFile::remove(zip);
                // Taken once, so the XML file and the archive kept from it carry the same time in
                // their names.
                const QString time = stamp();
                const QString xmlName = folder.filePath(QStringLiteral("org_") + time + QStringLiteral(".xml"));
                XmlSaveToFile(doc.get(), xmlName);
                ZipFileList(zip, {xmlName}, key);
                // The XML is needed only until it is packed; further down xmlName is just a text
                // for the SQL monitor.
                QFile::remove(xmlName);
                QFile zipFile(zip);
                if (!zipFile.open(QIODevice::ReadOnly))
                    throw EFWError(QStringLiteral("Ошибка чтения файла ") + zip);
                const QString data = Base64EncodeStr(zipFile.readAll());
                // Closed before the archive is copied and deleted, as Windows does not delete a
                // file that is still open.
                zipFile.close();
                const QString reply = GetServiceXmlData(url)->SetData(login, password, data, QString(), QString(),
                    QStringLiteral("ExpSpo"));
                const QString kept = QStringLiteral("Sendorg_") + time + QStringLiteral(".zip");
                // The reply is judged by the words in it, in lower case. "error" is tested first
                // and wins if both words occur. A reply with neither is filed under Archive, but
                // the organisation's state does not change.
                if (reply.contains(QLatin1String("error"))) {
                    session->Rollback();
                    NotifySQLMonitor(nullptr, GetXmlErrorText(reply), xmlName);
                    SendUserMessage(QString::fromUtf8(SendOrgTitle), QStringLiteral("Ошибка ") + GetXmlErrorText(reply),
                        1, GetDateWork(session), user);
                    session->Commit();
                    keepArchive(zip, folder.filePath(QStringLiteral("Error")), kept);
                    QFile::remove(zip);
                    ShowMessageProc();
                    continue;
                }
                keepArchive(zip, folder.filePath(QStringLiteral("Archive")), kept);
                QFile::remove(zip);
                if (reply.contains(QLatin1String("true"))) {
                    // The whole reply serves as the state code: the reply "true" looks for the
                    // code "true" under node 22012. If there is none, a state is created with the
                    // reply as both name and code, and the user is told. The organisation itself
                    // does not get this state but the one with the code "REGISTERED".
                    std::unique_ptr<TpdCondition> answered(findState(session, reply));
                    if (!answered) {
                        answered.reset(new TpdCondition(session));
                        answered->SetName(reply);
                        answered->SetCode(reply);
                        answered->SetTreeNum(OrgStatesNode);
                        answered->Save();
                        SendUserMessage(QStringLiteral("Изменение состояний организаций"),
                            QStringLiteral("Добавлено новое состояние \"") + answered->Name() + QLatin1Char('"'), 0,
                            GetDateWork(session), user);
                    }
                    // Without a "REGISTERED" state the organisation keeps the state it has.
                    std::unique_ptr<TpdCondition> done(findState(session, QStringLiteral("REGISTERED")));
                    if (done) {
                        org->SetConditionID(done->GetID());
                        org->Save();
                    }
                    // Set even when no "REGISTERED" state was found: it records the service's
                    // answer, not the change of state.
                    registered = true;
                }
            }
        }
        restore();
        session->Commit();
        // Brings up the messages that were written during the run.
        ShowMessageProc();
        return registered;
    } catch (const std::exception &e) {
        // Comes before the database calls, so the wait form is gone even if one of them throws.
        restore();
        session->Rollback();
        // A plain abort goes on to the caller unchanged, without a message to the user or an entry
        // in the monitor.
        if (IsPlainAbort(e))
            throw;
        const QString text = RoutineErrorText(e);
        NotifySQLMonitor(nullptr, text);
        SendUserMessage(QString::fromUtf8(SendOrgTitle), QStringLiteral("Ошибка ") + text, 1, GetDateWork(session), user);
        // The message needs a Commit of its own, as the Rollback above ended the earlier
        // transaction.
        session->Commit();
        ShowMessageProc();
        // The error has been reported by now, so the caller gets an abort in place of the original
        // exception and its text.
        throw EAbort();
    }
}

void RegisterShellProcs()
{
    TFlowUpdateFactory *factory = TFlowUpdateFactory::Instance();
    const auto add = [factory](const char *name, TFlowUpdateProc proc, const char *caption, TPDClass cls) {
        const QString n = QString::fromLatin1(name);
        // A name that is already registered keeps its routine, so calling RegisterShellProcs again
        // changes nothing.
        if (!factory->FindItem(n))
            factory->RegisterProc(n, std::move(proc), QString::fromUtf8(caption), cls, QStringLiteral("$Revision:1.0$"));
    };
    add("FirstRun", FirstRun, "Первый запуск программы", &TpdOrg::staticMetaObject);
    add("ShowMessageProc", ShowMessageProc, "Поиск сообщений", &TpdZelmarMessage::staticMetaObject);
    add("SendOrg", SendOrg, "Регистрация контрагента", &TpdOrg::staticMetaObject);
}
