// Web messages and reference-book rows from the central exchange web service.
#include "flow_web_nsi.h"

#include "flow_currency_import.h"
#include "flow_update_procs.h"
#include "../exchange/flow_service_xml.h"
#include "../exchange/flow_std_procs.h"
#include "../exchange/flow_web_xml.h"

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/base/fw_ids.h>
#include <core/base/fw_log.h>
#include <core/base/fw_tray.h>
#include <core/base/fw_xml.h>
#include <core/model/dmobject.h>
#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include <core/model/fw_path.h>
#include <core/model/fw_registry.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_params.h>
#include <core/system/form_pd_base_nsi.h>
#include <core/system/form_pd_nsi.h>
#include <core/system/sys_pd_condition.h>
#include <core/system/sys_pd_user_group.h>
#include <refbooks/sprstd_constants.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QStringList>

#include <memory>

namespace {

// The service may name only plain, published, writable properties that the class's mapper
// stores; the id, the owner and the change stamp are the system's own.
bool acceptedProperty(TPDObject *record, const QString &name)
{
    // SetPropValueByPath takes a path, so a dotted name could reach through the record into
    // another object.
    if (name.isEmpty() || name.contains(QLatin1Char('.')))
        return false;
    for (const char *own : {"ID", "Owner", "ChangeTime"})
        if (name.compare(QLatin1String(own), Qt::CaseInsensitive) == 0)
            return false;
    const QMetaObject *cls = record->metaObject();
    // This lookup is case-sensitive and gives -1 for an unknown name, while the comparisons with
    // the system's names and with the mapper's parameters ignore case.
    const int index = cls->indexOfProperty(name.toLatin1().constData());
    if (index < 0 || !cls->property(index).isWritable())
        return false;
    auto *mapper = dynamic_cast<TSQLObjectBase *>(GetDMObject(record->GetSession(), cls, true));
    if (!mapper)
        return false;
    // A property can be writable and still have no column. Requiring a mapper parameter of that
    // name keeps out values that a save would not store.
    for (int i = 0; i < mapper->Params().Count(); ++i)
        if (mapper->Params().Item(i)->PropertyName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void logSkippedElement(const TPDObject *record, const QString &name)
{
    AppendLogFile(QStringLiteral("errors.log"),
        {QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))
            + QStringLiteral(" Обновление справочников: элемент ") + name + QStringLiteral(" для ")
            + QString::fromLatin1(record->metaObject()->className()) + QStringLiteral(" пропущен")});
}

// The element's text as the property's type.
QVariant propertyValue(const QMetaProperty &property, const QString &text)
{
    // The property's declared type picks the conversion. Text that does not parse raises nothing
    // for numbers: "12.5" for an int property gives 0, and an unreadable double gives 0.0.
    const QMetaType type = property.metaType();
    if (type == QMetaType::fromType<TObjectID>())
        return QVariant::fromValue(StrToID(text.trimmed()));
    if (type == QMetaType::fromType<TDateTime>()) {
        const QDateTime iso = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        // ISO text such as 2026-03-10T00:00:00 is tried first; other forms go to ConstTextToDate,
        // with an empty TDateTime as the default.
        return QVariant::fromValue(iso.isValid() ? TDateTime::fromDateTime(iso) : ConstTextToDate(text, TDateTime()));
    }
    if (type.id() == QMetaType::Double) {
        double v = 0;
        return ParseServiceNumber(text, v) ? QVariant(v) : QVariant(0.0);
    }
    if (type.id() == QMetaType::Int)
        return text.trimmed().toInt();
    // Other types get the text as it came, without trimming.
    return text;
}

void setRecordValue(TPDObject *record, const QString &name, const QString &text)
{
    if (!acceptedProperty(record, name)) {
        logSkippedElement(record, name);
        return;
    }
    const QMetaObject *cls = record->metaObject();
    // acceptedProperty has just found this index, so it cannot be -1 here.
    const QMetaProperty property = cls->property(cls->indexOfProperty(name.toLatin1().constData()));
    SetPropValueByPath(record, QString::fromLatin1(property.name()), propertyValue(property, text));
}

// Keeps the reply beside the program's logs; a copy that cannot be written is only logged.
void keepReplyCopy(const QString &reply)
{
    // The program folder comes first and the log folder is the fallback; the first successful
    // write ends the search. The fixed name and Truncate mean that each folder holds at most one
    // copy, the latest written there.
    for (const QString &folder : {ProgramFolder(), LogFallbackFolder()}) {
        if (folder.isEmpty())
            continue;
        QDir().mkpath(folder);
        QFile file(QDir(folder).filePath(QStringLiteral("TEXT.xml")));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(reply.toUtf8()) >= 0)
            return;
    }
    AppendLogFile(QStringLiteral("errors.log"),
        {QStringLiteral("Обновление справочников: не удалось записать копию ответа TEXT.xml")});
}

} // namespace

int GetWebMessages(const QString &url, const QString &path, const QString &, TObjectID userId, TObjectID, int)
{
    TDMSession *session = RoutineSecondSession();
    const TServiceCredentials credentials = ServiceCredentialsOfUser(session);
    // Without a service login the routine has nothing to do and ends quietly, whereas a missing
    // folder or constant below raises. Those checks stand before the try block, so they cause no
    // rollback and no notice.
    if (credentials.login.isEmpty())
        return false;
    if (!QFileInfo(path).isDir())
        throw EFWError(QStringLiteral("Директория ") + path + QStringLiteral(" не существует"));
    const QString recipientKey = QStringLiteral("ZELMAR_MESSAGE_USER_GET_ID");
    if (GetUserOrGlobalConstValue(session, recipientKey).isEmpty())
        throw EFWError(QStringLiteral("Не задана константа ZELMAR_MESSAGE_USER_GET_ID"));
    if (url.isEmpty())
        return false;
    // Declared outside the try block so that the failure notice can quote whatever the service had
    // sent by then.
    QString data;
    try {
        const std::unique_ptr<ServiceXmlData> service = GetServiceXmlData(url);
        QString number;
        service->GetData(credentials.login, credentials.password, QStringLiteral("GetMsgs"), data, number);
        const XmlDocumentPtr doc = XmlLoadReply(data.toUtf8());
        QStringList ids;
        for (xmlNodePtr message : XmlSelectNodes(doc.get(), QStringLiteral("root/Messages"))) {
            bool ok = false;
            int kind = XmlGetAttribute(message, QStringLiteral("ICON_TYPE")).trimmed().toInt(&ok);
            // A missing or non-numeric ICON_TYPE becomes 1, the kind NotifyRoutineOutcome uses for
            // failures.
            if (!ok)
                kind = 1;
            SendUserMessage(XmlGetAttribute(message, QStringLiteral("MESSAGE_TYPE")),
                XmlGetAttribute(message, QStringLiteral("MESSAGE_TEXT")), kind, GetDateWork(session),
                StrToID(GetUserOrGlobalConstValue(session, recipientKey).trimmed()));
            const QString id = XmlGetAttribute(message, QStringLiteral("ID"));
            // A message without an ID is still delivered to the user but cannot be confirmed, so
            // it is left out of the list.
            if (!id.isEmpty())
                ids << id;
        }
        // Kept before the confirmation: once confirmed, the service never sends the messages
        // again, so nothing may fail after it.
        XmlSaveToFile(doc.get(),
            path + QStringLiteral("ZelmarsMessage_")
                + QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss")) + QStringLiteral(".xml"));
        // The ids go back as one comma-separated text, for example 17,18,21. With no ids the
        // service is not called a second time.
        if (!ids.isEmpty())
            service->ConfirmGetData(credentials.login, credentials.password, ids.join(QLatin1Char(',')),
                QStringLiteral("ConfGetMsgs"));
        return true;
    } catch (const std::exception &e) {
        // The messages of an unconfirmed run come again: none of them may stay.
        session->Rollback();
        if (IsPlainAbort(e))
            throw;
        NotifyRoutineOutcome(userId, QStringLiteral("Получение Web-сообщений"),
            data + QStringLiteral("\r\n") + RoutineErrorText(e), false, GetDateWork(session));
        return false;
    }
}

void StoreBaseNsiValue(TPDList *list, TPDList *baseNsiList, const QString &elementName, const QString &text)
{
    if (elementName.isEmpty() || text.isEmpty())
        return;
    TPDObject *record = list->GetCurrent();
    if (!record)
        return;
    QString table;
    // For a record of another class the table name stays empty, and the search below then matches
    // only rows whose table name is empty too.
    if (auto *nsi = qobject_cast<TpdBaseNsi *>(record))
        nsi->GetBaseNsiTable(elementName, table);
    // The element BaseNsiUnit, for instance, fills the property BaseNsiUnitId. The check runs
    // before any row is made, so a refused element leaves no stray small-list row behind.
    const QString idProperty = elementName + QStringLiteral("Id");
    if (!acceptedProperty(record, idProperty)) {
        logSkippedElement(record, elementName);
        return;
    }
    TpdFormBaseNsi *row = nullptr;
    for (int i = 0; i < baseNsiList->Count() && !row; ++i) {
        auto *candidate = static_cast<TpdFormBaseNsi *>(baseNsiList->Item(i));
        // The code must match exactly, the table name regardless of case. The same code may
        // therefore stand in several tables as separate rows.
        if (candidate->Kod() == text && candidate->TableName().compare(table, Qt::CaseInsensitive) == 0)
            row = candidate;
    }
    // A new row joins the caller's list, so a later record with the same text finds it instead of
    // making another.
    if (!row)
        row = static_cast<TpdFormBaseNsi *>(baseNsiList->AddNew());
    row->SetKod(text);
    row->SetName(text);
    row->SetTableName(table);
    // Saved before its id is written into the record, so that the reference points to a stored
    // row.
    row->Save();
    record->Save();
    // This value is set after the record's save above, so the caller has to save the record again.
    // GetSprStdNsi does so once all elements of the row are handled.
    SetPropValueByPath(record, idProperty, QVariant::fromValue(row->GetID()));
}

int GetSprStdNsi(const QString &url, const QString &, const QString &params, TObjectID, TObjectID, int)
{
    TDMSession *session = RoutineSecondSession();
    const TServiceCredentials credentials = ServiceCredentialsOfUser(session);
    if (credentials.login.isEmpty())
        return false;
    const QString title = QStringLiteral("Обновление справочников");
    // A short probe of five seconds comes before the lists are loaded and the full request is
    // sent, so an unreachable service costs little and gives only a tray hint.
    if (!IsUrlAvailable(url, 5)) {
        ShowTrayHint(title,
            QStringLiteral("Ошибка обновления.") + ShownUrl(url) + QStringLiteral("\r\nWeb-сервис в настоящий момент не доступен.")
                + QStringLiteral("\r\nПовторите попытку позже."),
            TBalloonIcon::Error);
        return false;
    }
    TRoutineProgressFrame frame;
    try {
        // Owned by the session with the lists they come in.
        TpdCondition *inserted = TpdCondition::CreateForNsiInsert(session, 0);
        TpdCondition *imported = TpdCondition::CreateForNsiImport(session, 0);
        const TObjectID insertState = inserted ? inserted->GetID() : TObjectID();
        const TObjectID importState = imported ? imported->GetID() : TObjectID();
        // Params holds the class name. It selects the records loaded here and is also sent to the
        // service as the name of the wanted book.
        const TPDClass cls = FindPDClass(params);
        if (!cls)
            throw EFWError(QStringLiteral("Класс ") + params + QStringLiteral(" не зарегистрирован"));
        std::unique_ptr<TPDList> records(TPDList::CreateAll(session, cls));
        std::unique_ptr<TPDList> smallLists(TPDList::CreateAll(session, &TpdFormBaseNsi::staticMetaObject));
        const QString reply = GetServiceXmlData(url)->SetData(
            credentials.login, credentials.password, params, QString(), QString(), QStringLiteral("Dict"));
        // The test is case-sensitive and covers the whole reply; on a match the reply itself
        // becomes the error message.
        if (reply.contains(QLatin1String("error")))
            throw EFWError(reply);
        QString lastKey;
        if (!reply.isEmpty()) {
            const XmlDocumentPtr doc = XmlLoadReply(reply.toUtf8());
            const QList<xmlNodePtr> rows = XmlSelectNodes(doc.get(), QStringLiteral("/NewDataSet/Table"));
            const QString caption = TPDObject::GetListCaption(cls);
            for (int d = 0; d < rows.size(); ++d) {
                // The percentage counts finished rows: at the second of four rows d is 1 and 25 is
                // shown. With no rows the loop is not entered, so nothing is divided by zero.
                frame.Report(QStringLiteral("Обновление справочника ") + caption, int(d * 100 / rows.size()), d);
                const QList<xmlNodePtr> values = XmlChildElements(rows.at(d));
                xmlNodePtr kodElement = nullptr;
                for (xmlNodePtr v : values)
                    if (!kodElement && xmlStrEqual(v->name, reinterpret_cast<const xmlChar *>("Kod")))
                        kodElement = v;
                // Kod is the key that ties a service row to a stored record. A row without it can
                // be neither matched nor inserted, so it is skipped.
                if (!kodElement)
                    continue;
                xmlChar *kodContent = xmlNodeGetContent(kodElement);
                const QString kod = QString::fromUtf8(reinterpret_cast<const char *>(kodContent));
                // libxml2 returns an allocated copy of the content, which the caller must free;
                // the QString has taken its own copy by then.
                xmlFree(kodContent);
                const bool found = records->Locate(QStringLiteral("Kod"), kod, false);
                // StoreBaseNsiValue works on the list's current record, not on this pointer, so
                // the list must stay positioned on this row's record until its elements are done.
                TPDObject *record = found ? records->GetCurrent() : records->AddNew();
                for (xmlNodePtr v : values) {
                    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(v->name));
                    xmlChar *content = xmlNodeGetContent(v);
                    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(content));
                    xmlFree(content);
                    // Elements with BaseNsi in their name hold a small-list code, which must be
                    // turned into a row id; the others, Kod among them, are written straight to
                    // the property of the same name.
                    if (name.contains(QLatin1String("BaseNsi")))
                        StoreBaseNsiValue(records.get(), smallLists.get(), name, text);
                    else
                        setRecordValue(record, name, text);
                }
                if (auto *nsi = qobject_cast<TpdBaseNsi *>(record))
                    nsi->SetConditionID(found ? importState : insertState);
                record->Save();
                lastKey = record->GetKodValue().toString();
            }
        }
        // Runs before the commit, but a copy that cannot be written is only logged and does not
        // undo the update.
        keepReplyCopy(reply);
        frame.Report(QStringLiteral("Обновление справочника ") + lastKey, 100, 1);
        session->Commit();
        return true;
    } catch (const std::exception &e) {
        // All rows share one transaction, so a failure at any row discards the whole update. The
        // error text travels on in the abort, since no user message is sent from here.
        session->Rollback();
        Abort(RoutineErrorText(e));
    }
}
