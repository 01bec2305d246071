// The standard flow procedures and the user messages they post.
#include "flow_std_procs.h"

#include "flow_exchange_xml.h"

#include <flow/flow_doc.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_export.h>
#include <core/system/sys_pd_routines.h>
#include <core/system/sys_pd_user_group.h>
#include <core/system/sys_pd_user_message.h>
#include <core/system/sys_pd_zelmar_message.h>
#include <core/system/sys_pd_zelmar_message_recipient.h>
#include <refbooks/sprstd_constants.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>

#include <shapefil.h>

#include <memory>

namespace {

TDMSession *requireSecondSession()
{
    TDMSession *s = SecondSession();
    if (!s)
        throw EFWError(QStringLiteral("Второй сеанс базы данных не открыт"));
    return s;
}

void saveRecipient(TDMSession *session, TObjectID messageId, TObjectID userId)
{
    std::unique_ptr<TpdZelmarMessageRecipient> r(new TpdZelmarMessageRecipient(session));
    r->SetZelmarMessageId(messageId);
    r->SetUserRecipientId(userId);
    r->Save();
}

// The flow-document class a process names, or the create error of the case.
TPDClass flowDocClassOf(TObjectID processId, const QString &error)
{
    std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(MainSession()));
    process->Load(processId);
    TPDClass cls = FindPDClass(process->PDSClass());
    if (!cls || !cls->inherits(&TpdFlowDoc::staticMetaObject))
        throw EFWError(error + process->PDSClass());
    return cls;
}

QString folderWithSlash(const QString &address)
{
    if (address.endsWith(QLatin1Char('\\')) || address.endsWith(QLatin1Char('/')))
        return address;
    return address + QLatin1Char('/');
}

// One column of a DBF copy: its type, width and decimals from the query's columns and rows.
struct DbfColumn
{
    QString name;
    DBFFieldType type = FTString;
    int width = 1;
    int decimals = 0;
};

void writeDbfCopy(const QString &path, TSDQuery *rows)
{
    const QSqlRecord record = rows->Query().record();
    QList<DbfColumn> columns;
    for (int i = 0; i < record.count(); ++i) {
        DbfColumn c;
        c.name = record.fieldName(i).left(10);
        switch (record.field(i).metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
            c.type = FTInteger;
            c.width = 18;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            c.type = FTDouble;
            c.width = 20;
            c.decimals = 6;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            c.type = FTDate;
            c.width = 8;
            break;
        default:
            c.type = FTString;
            break;
        }
        columns << c;
    }
    QList<QVariantList> data;
    for (; !rows->Eof(); rows->Next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i) {
            const QVariant v = rows->FieldValue(i);
            row << v;
            if (columns[i].type == FTString)
                columns[i].width = qBound(columns[i].width, int(v.toString().toUtf8().size()), 254);
        }
        data << row;
    }
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), "UTF-8");
    if (!dbf)
        throw EFWError(QStringLiteral("Не удалось создать файл ") + path);
    bool ok = true;
    for (const DbfColumn &c : columns) {
        const QByteArray name = c.name.toLatin1();
        ok = ok
            && (c.type == FTDate ? DBFAddNativeFieldType(dbf, name.constData(), 'D', 8, 0)
                                 : DBFAddField(dbf, name.constData(), c.type, c.width, c.decimals))
                >= 0;
    }
    for (int r = 0; ok && r < data.size(); ++r) {
        for (int i = 0; ok && i < columns.size(); ++i) {
            const QVariant &v = data.at(r).at(i);
            if (v.isNull()) {
                ok = DBFWriteNULLAttribute(dbf, r, i);
                continue;
            }
            switch (columns.at(i).type) {
            case FTInteger:
                ok = DBFWriteIntegerAttribute(dbf, r, i, int(v.toLongLong()));
                break;
            case FTDouble:
                ok = DBFWriteDoubleAttribute(dbf, r, i, v.toDouble());
                break;
            case FTDate: {
                QByteArray date = v.toDate().toString(QStringLiteral("yyyyMMdd")).toLatin1();
                ok = DBFWriteAttributeDirectly(dbf, r, i, date.data());
                break;
            }
            default:
                ok = DBFWriteStringAttribute(dbf, r, i, v.toString().toUtf8().left(254).constData());
                break;
            }
        }
    }
    DBFClose(dbf);
    if (!ok)
        throw EFWError(QStringLiteral("Ошибка записи в файл ") + path);
}

} // namespace

void SendUserMessage(const QString &info, const QString &content, int type, TDateTime receiveDate,
    TObjectID userOrGroupId)
{
    TDMSession *session = requireSecondSession();
    // A load of an id without a row keeps the id but reads nothing: every stored user or
    // group has its type.
    std::unique_ptr<TpdUserGroup> receiver(new TpdUserGroup(session));
    if (!userOrGroupId.isNull())
        receiver->Load(userOrGroupId);
    if (receiver->GType().isEmpty()) {
        receiver.reset(new TpdUserGroup(session));
        receiver->Load(TObjectID::fromInt(-1));
    }
    std::unique_ptr<TpdZelmarMessage> message(new TpdZelmarMessage(session));
    message->SetDatReceive(receiveDate);
    message->SetInfo(info);
    message->SetContent(content);
    message->SetUserGetId(receiver->GetID());
    message->SetGtype(type);
    message->Save();
    if (receiver->IsGroup()) {
        TpdUserGroupList *members = receiver->Members();
        for (int i = 0; members && i < members->Count(); ++i) {
            auto *member = static_cast<TpdUserGroup *>(members->Item(i));
            if (!member->IsGroup() && !member->IsDeleted())
                saveRecipient(session, message->GetID(), member->GetID());
        }
    } else if (!receiver->GType().isEmpty() && !receiver->IsDeleted()) {
        saveRecipient(session, message->GetID(), receiver->GetID());
    }
}

void PostUserMessage(const QString &userName, const QString &info, const QString &content, int type)
{
    std::unique_ptr<TpdUserMessage> message(new TpdUserMessage(requireSecondSession()));
    message->SetUserName(userName);
    message->SetInfo(info);
    message->SetContent(content);
    message->SetGtype(type);
    message->Save();
}

void DefaultProcCreate(TPDObject *&document, TObjectID docId, TObjectID processId, bool &cancel)
{
    cancel = false;
    if (!docId.isNull()) {
        if (document)
            Abort();
        TPDClass cls = flowDocClassOf(processId, QStringLiteral("Некорретный ПД класс "));
        document = TPDObject::CreateById(cls, MainSession(), docId);
    } else {
        TPDClass cls = flowDocClassOf(processId, QStringLiteral("Некорректный ПД класс - "));
        auto *doc = static_cast<TpdFlowDoc *>(TPDObject::Create(cls, MainSession()));
        doc->SetFlowProcessInID(processId);
        doc->SetStatus(1);
        doc->Save();
        document = doc;
    }
    cancel = !document || !document->HasID();
}

void CreateDocByProcess(TPDObject *&document, TpdProcessIn *process, bool allowNone, TObjectID docId)
{
    const QString proc = process->ProcCreate().isEmpty() ? QStringLiteral("DefaultProcCreate") : process->ProcCreate();
    bool cancel = false;
    TFlowCreateFactory::Instance()->Execute(proc, document, docId, process->GetID(), cancel);
    if (cancel || (!document && !allowNone))
        throw EFWError(QStringLiteral("Ошибка при создании документа."));
}

TObjectID ExportDocToXml(TDMSession *, const QString &, TPDObject *, TObjectID docId, TObjectID, TpdProcessOut *out)
{
    TDMSession *second = requireSecondSession();
    const QString title = QStringLiteral("Экспорт документов в xml");
    const TDateTime workDate = GetDateWork(MainSession());
    try {
        std::unique_ptr<TpdSysExportTo> reg(new TpdSysExportTo(second));
        if (!reg->LoadByFilter({QStringLiteral("OrgKod")}, {out->OrgKod()}))
            throw EFWError(QStringLiteral("Нет настройки экспорта для организации ") + out->OrgKod());
        const QString address = out->Address();
        if (address.isEmpty())
            throw EFWError(QStringLiteral("Не указана директория для адреса экспорта."));
        if (!QFileInfo(address).isDir())
            throw EFWError(QStringLiteral("Директория для адреса экспорта ") + address + QStringLiteral(" не существует"));
        const QString number = QString::number(reg->Num(), 'g', 15);
        const QString file = folderWithSlash(address) + QStringLiteral("ExportDocToXml_") + number + QLatin1Char('_')
            + out->OrgKod() + QStringLiteral(".xml");
        BuildExchangeXml(file, out->FilePath(), out->OrgKod(), out->Info(), number, reg->Dat(), IDToStr(docId));
        SendUserMessage(title,
            QStringLiteral("Документы успешно экспортированы. Получатель ") + out->OrgKod()
                + QStringLiteral(" Номер экспорта ") + number + QStringLiteral("\r\n") + out->Info(),
            0, workDate, ConstantsCurrentUserID());
        reg->SetNum(reg->Num() + 1);
        reg->SetDat(TDateTime::now());
        reg->Save();
        second->Commit();
    } catch (const EFWError &e) {
        second->Rollback();
        SendUserMessage(title, QStringLiteral("Ошибка экспорт документов. ") + e.message(), 0, workDate,
            ConstantsCurrentUserID());
        second->Commit();
        throw;
    }
    return TObjectID();
}

TObjectID ExportToDbf(TDMSession *session, const QString &, TPDObject *, TObjectID docId, TObjectID, TpdProcessOut *out)
{
    auto *sql = qobject_cast<TSQLSession *>(session);
    if (!sql)
        throw EFWError(QStringLiteral("Сеанс базы данных не открыт"));
    std::unique_ptr<TSDQuery> rows(sql->NewQuery());
    OpenSQLFileByPath(session, &TpdProcessIn::staticMetaObject, rows.get(), QStringList(), docId.toDouble(),
        QStringLiteral("DocID"), out->FilePath());
    const QString path = folderWithSlash(out->Address()) + out->FileName() + QLatin1Char('_') + IDToStr(docId)
        + QStringLiteral(".dbf");
    try {
        writeDbfCopy(path, rows.get());
    } catch (...) {
        QFile::remove(path);
        QFile::remove(path.left(path.size() - 4) + QStringLiteral(".cpg"));
        throw;
    }
    return TObjectID();
}

bool CheckDoc(TDMSession *session, const QString &, TPDObject *, TObjectID docId, TpdProcessOut *out, bool quiet)
{
    auto *sql = qobject_cast<TSQLSession *>(session);
    if (!sql)
        throw EFWError(QStringLiteral("Сеанс базы данных не открыт"));
    std::unique_ptr<TSDQuery> rows(sql->NewQuery());
    OpenSQLFileByPath(session, &TpdProcessIn::staticMetaObject, rows.get(), QStringList(), docId.toDouble(),
        QStringLiteral("DocID"), out->FileName());
    QString text;
    for (; !rows->Eof(); rows->Next())
        text += QStringLiteral("\r\n") + rows->FieldValue(0).toString();
    if (text.trimmed().isEmpty())
        return true;
    if (!quiet) {
        if (out->InExt() == 1)
            throw EFWError(text);
        ShowInfo(text);
    }
    return false;
}

bool UpdateDoc(TDMSession *session, const QVariant &value, const QString &, TPDObject *, TpdProcessOut *out)
{
    auto *sql = qobject_cast<TSQLSession *>(session);
    if (!sql)
        throw EFWError(QStringLiteral("Сеанс базы данных не открыт"));
    session->BeforeExecute();
    std::unique_ptr<TSDQuery> rows(sql->NewQuery());
    OpenSQLFileByPath(session, &TpdProcessIn::staticMetaObject, rows.get(), QStringList(), value,
        QStringLiteral("DocID"), out->FileName());
    session->Commit();
    return true;
}

void RegisterFlowStdProcs()
{
    TFlowCreateFactory *create = TFlowCreateFactory::Instance();
    if (!create->FindItem(QStringLiteral("DefaultProcCreate")))
        create->RegisterProc(QStringLiteral("DefaultProcCreate"), DefaultProcCreate, QString(), nullptr, QString());
    TFlowExportFactory *exports = TFlowExportFactory::Instance();
    const auto exportProc = [exports](const QString &name, TFlowExportProc proc, const QString &caption,
                                const QString &revision) {
        if (!exports->FindItem(name))
            exports->RegisterProc(name, std::move(proc), caption, &TPDObject::staticMetaObject, revision);
    };
    exportProc(QStringLiteral("ExportToDbf"), ExportToDbf, QStringLiteral("Экспорт в Dbf"), QString());
    exportProc(
        QStringLiteral("ExportToXml"), [](TDMSession *, const QString &, TPDObject *, TObjectID, TObjectID,
                                           TpdProcessOut *) { return TObjectID(); },
        QStringLiteral("Экспорт в Xml"), QString());
    exportProc(QStringLiteral("ExportDocToXml"), ExportDocToXml, QStringLiteral("Экспорт документа в XML"),
        QStringLiteral("$Revision:1.0$"));
    TFlowCheckFactory *check = TFlowCheckFactory::Instance();
    if (!check->FindItem(QStringLiteral("CheckDoc")))
        check->RegisterProc(QStringLiteral("CheckDoc"), CheckDoc, QStringLiteral("Проверка документа"),
            &TpdFlowDoc::staticMetaObject, QStringLiteral("$Revision:1.0$"));
    TFlowUpdateDocFactory *update = TFlowUpdateDocFactory::Instance();
    if (!update->FindItem(QStringLiteral("UpdateDoc")))
        update->RegisterProc(QStringLiteral("UpdateDoc"), UpdateDoc, QStringLiteral("Изменение документа"),
            &TpdFlowDoc::staticMetaObject, QStringLiteral("$Revision:1.0$"));
}
