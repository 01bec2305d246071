// The standard flow procedures and the user messages they post.
#include "flow_std_procs.h"
#include "../scheduled/flow_update_procs.h"

#include "flow_exchange_xml.h"

#include <flow/flow_doc.h>
#include <flow/flow_factory.h>
#include <flow/flow_pd_process_in.h>
#include <flow/flow_pd_process_out.h>
#include <flow/flow_tools.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_ids.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_given_ids.h>
#include <core/model/fw_list.h>
#include <core/model/fw_registry.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_object.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_common.h>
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
#include <QMetaProperty>
#include <QSqlField>
#include <QSqlRecord>

#include <shapefil.h>

#include <memory>

namespace {

// Callers use the result without a null check, because a missing second session ends here as an
// EFWError.
TDMSession *requireSecondSession()
{
    TDMSession *s = SecondSession();
    if (!s)
        throw EFWError(QStringLiteral("Второй сеанс базы данных не открыт"));
    return s;
}

// Links one user to a message. The message has to be saved first on the same session, since the
// new row holds its id.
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
    // The process is always read from the main session, whichever session the caller works with.
    std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(MainSession()));
    process->Load(processId);
    TPDClass cls = FindPDClass(process->PDSClass());
    // The inherits check is what makes the static_cast to TpdFlowDoc in DefaultProcCreate valid.
    // Both an unknown class and one outside the flow documents give the caller's text followed by
    // the class name.
    if (!cls || !cls->inherits(&TpdFlowDoc::staticMetaObject))
        throw EFWError(error + process->PDSClass());
    return cls;
}

// Lets callers append a file name directly. Both separators count as an ending, so "out/" and
// "out\" stay as they are and "out" becomes "out/".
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
    // The starting width of a text column. It grows with the values, so a column with only nulls
    // or empty texts still gets one character.
    int width = 1;
    int decimals = 0;
};

// A DBF field's width is fixed before its first record is written, so the work takes two passes.
// The first reads all rows into memory and measures the texts, the second creates the file and
// writes them. The query is left at its end. On a write failure the partial file stays on disk,
// and ExportToDbf removes it.
void writeDbfCopy(const QString &path, TSDQuery *rows)
{
    const QSqlRecord record = rows->Query().record();
    QList<DbfColumn> columns;
    for (int i = 0; i < record.count(); ++i) {
        DbfColumn c;
        // DBF field names hold at most ten characters.
        c.name = record.fieldName(i).left(10);
        // The type comes from the column as the query reports it, not from its values. Types
        // without a case of their own are written as text.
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
            // With six decimals and the point, 20 characters leave 13 for the sign and the whole
            // part.
            c.width = 20;
            c.decimals = 6;
            break;
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            // A DBF date has no time of day, so a QDateTime column keeps only its date.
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
            // The width only grows and stops at 254, the cap used for text here. Lengths of 5, 3
            // and 300 take it from 1 to 5, 5 and 254. They are counted in UTF-8 bytes, as the
            // values are written, so a Cyrillic letter counts as two.
            if (columns[i].type == FTString)
                columns[i].width = qBound(columns[i].width, int(v.toString().toUtf8().size()), 254);
        }
        data << row;
    }
    // With this code page name the library also writes a ".cpg" file beside the table, which
    // ExportToDbf has to remove as well after a failure.
    DBFHandle dbf = DBFCreateEx(QFile::encodeName(path).constData(), "UTF-8");
    if (!dbf)
        throw EFWError(QStringLiteral("Не удалось создать файл ") + path);
    // The first failed call turns this false and the remaining fields and rows are skipped. The
    // error is raised only after the file is closed.
    bool ok = true;
    for (const DbfColumn &c : columns) {
        const QByteArray name = c.name.toLatin1();
        // Dates are added by their native type 'D' with eight characters. Both calls return the
        // index of the new field or -1, hence the comparison with zero.
        ok = ok
            && (c.type == FTDate ? DBFAddNativeFieldType(dbf, name.constData(), 'D', 8, 0)
                                 : DBFAddField(dbf, name.constData(), c.type, c.width, c.decimals))
                >= 0;
    }
    for (int r = 0; ok && r < data.size(); ++r) {
        for (int i = 0; ok && i < columns.size(); ++i) {
            const QVariant &v = data.at(r).at(i);
            // A null is stored as the DBF null of its field type, so it doesn't turn into a zero
            // or an invalid date.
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
                // The field takes the eight characters as they are: 5 March 2024 is written as
                // 20240305.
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
    // Closing comes before the check, so the handle is released on failure too and the caller can
    // delete the file.
    DBFClose(dbf);
    if (!ok)
        throw EFWError(QStringLiteral("Ошибка записи в файл ") + path);
}

} // namespace

// Stores one message and a recipient row for each user who is to get it: the members of a group,
// or the single user. Everything goes through the second session, apart from the main session's
// work. Nothing is committed here; ExportDocToXml, for one, commits that session after the call.
void SendUserMessage(const QString &info, const QString &content, int type, TDateTime receiveDate,
    TObjectID userOrGroupId)
{
    TDMSession *session = requireSecondSession();
    // A load of an id without a row keeps the id but reads nothing: every stored user or
    // group has its type.
    std::unique_ptr<TpdUserGroup> receiver(new TpdUserGroup(session));
    // A null id skips the load, which leaves the type empty and leads to the fallback below.
    if (!userOrGroupId.isNull())
        receiver->Load(userOrGroupId);
    if (receiver->GType().isEmpty()) {
        // The failed load has left the unknown id in the object, so a new one is made. Id -1 then
        // stands in for a receiver that is null or has no row.
        receiver.reset(new TpdUserGroup(session));
        receiver->Load(TObjectID::fromInt(-1));
    }
    std::unique_ptr<TpdZelmarMessage> message(new TpdZelmarMessage(session));
    message->SetDatReceive(receiveDate);
    message->SetInfo(info);
    message->SetContent(content);
    message->SetUserGetId(receiver->GetID());
    message->SetGtype(type);
    // Saved before the recipient rows, which refer to the message by its id.
    message->Save();
    // A group gets one row per direct member. Groups inside it are not expanded, and deleted
    // members are left out. The message itself still names the group as its receiver.
    if (receiver->IsGroup()) {
        TpdUserGroupList *members = receiver->Members();
        for (int i = 0; members && i < members->Count(); ++i) {
            auto *member = static_cast<TpdUserGroup *>(members->Item(i));
            if (!member->IsGroup() && !member->IsDeleted())
                saveRecipient(session, message->GetID(), member->GetID());
        }
    } else if (!receiver->GType().isEmpty() && !receiver->IsDeleted()) {
        // Reached only by a stored user who is not deleted. In the other cases the message is kept
        // without a recipient row.
        saveRecipient(session, message->GetID(), receiver->GetID());
    }
}

// Unlike SendUserMessage, this addresses the user by name, writes no recipient rows and does not
// check that the user exists. The commit is likewise left to the caller.
void PostUserMessage(const QString &userName, const QString &info, const QString &content, int type)
{
    std::unique_ptr<TpdUserMessage> message(new TpdUserMessage(requireSecondSession()));
    message->SetUserName(userName);
    message->SetInfo(info);
    message->SetContent(content);
    message->SetGtype(type);
    message->Save();
}

// With a docId it opens that document in the main session as the class named by the process. With
// a null docId it creates a new document, links it to the process and saves it at once, so the
// caller gets one that already has a row.
void DefaultProcCreate(TPDObject *&document, TObjectID docId, TObjectID processId, bool &cancel)
{
    cancel = false;
    if (!docId.isNull()) {
        // The pointer is about to be replaced, so an object already in it would be lost; the call
        // is aborted instead.
        if (document)
            Abort();
        TPDClass cls = flowDocClassOf(processId, QStringLiteral("Некорретный ПД класс "));
        document = TPDObject::CreateById(cls, MainSession(), docId);
    } else {
        TPDClass cls = flowDocClassOf(processId, QStringLiteral("Некорректный ПД класс - "));
        // The cast is valid because flowDocClassOf lets through only descendants of TpdFlowDoc.
        auto *doc = static_cast<TpdFlowDoc *>(TPDObject::Create(cls, MainSession()));
        doc->SetFlowProcessInID(processId);
        doc->SetStatus(1);
        doc->Save();
        document = doc;
    }
    // A document without an id counts as not created. CreateDocByProcess turns this flag into an
    // error.
    cancel = !document || !document->HasID();
}

// Runs the create procedure that the process names, or DefaultProcCreate when it names none.
// Procedures are found by name in the factory, so RegisterFlowStdProcs has to run before the first
// call.
void CreateDocByProcess(TPDObject *&document, TpdProcessIn *process, bool allowNone, TObjectID docId)
{
    const QString proc = process->ProcCreate().isEmpty() ? QStringLiteral("DefaultProcCreate") : process->ProcCreate();
    bool cancel = false;
    TFlowCreateFactory::Instance()->Execute(proc, document, docId, process->GetID(), cancel);
    // allowNone only excuses a missing document; cancel is an error either way. As
    // DefaultProcCreate sets cancel when it has no document, allowNone matters only for other
    // procedures.
    if (cancel || (!document && !allowNone))
        throw EFWError(QStringLiteral("Ошибка при создании документа."));
}

// Copies a document of the main session into the given session under the same id, then marks the
// original with status 4. Returns the id of the copy, or a null id when the document does not meet
// the condition of the export. The document is loaded afresh by docId; the object passed in is not
// used.
TObjectID ExportToExpImpSession(TDMSession *session, const QString &, TPDObject *, TObjectID docId, TObjectID outId,
    TpdProcessOut *)
{
    try {
        if (docId.isNull() || outId.isNull())
            throw EFWError(QStringLiteral("Неверные параметры в процедуре экспорта ExportToExpImpSession"));
        TDMSession *main = MainSession();
        std::unique_ptr<TpdProcessOut> out(new TpdProcessOut(main));
        out->Load(outId);
        TpdProcessIn *process = out->GetProcessIn();
        TPDClass cls = process ? FindPDClass(process->PDSClass()) : nullptr;
        if (!cls)
            throw EFWError(QStringLiteral("Некорректный ПД класс - ") + (process ? process->PDSClass() : QString()));
        std::unique_ptr<TPDObject> doc(TPDObject::CreateById(cls, main, docId));
        // A document that does not match is no error. The return comes before the log is opened,
        // so the log of an earlier export stays as it was.
        if (!TpdFlowTools::MatchCondition(out->Info(), doc.get()))
            return TObjectID();
        std::unique_ptr<TPDObject> copy(TPDObject::Create(cls, session));
        // Each export under the same file name starts the log anew, so it holds the trace of the
        // latest copy only.
        QFile log(folderWithSlash(out->Address()) + out->FileName() + QStringLiteral(".log"));
        if (!log.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
            throw EFWError(QStringLiteral("Не удалось создать файл ") + log.fileName());
        // The trace hook is shared, and the one set here refers to the local log file. It is put
        // back on both ways out, because a later copy would otherwise write to a file object that
        // no longer exists.
        const TCopyTraceProc previous = CopyFromTrace();
        CopyFromTrace() = [&log](const QString &line) { log.write((line + QLatin1Char('\n')).toUtf8()); };
        try {
            copy->CopyFrom(doc.get(), false, false);
        } catch (...) {
            CopyFromTrace() = previous;
            throw;
        }
        CopyFromTrace() = previous;
        log.close();
        // The copy keeps the document's id: a new row of the exchange database is inserted with it.
        std::unique_ptr<TPDObject> stored(TPDObject::Create(cls, session));
        // A second object checks whether the exchange database already has this row. An empty
        // change time after the load means it has not, and the copy is inserted with its given id;
        // otherwise the copy is saved over the stored row.
        stored->Load(docId);
        if (stored->ChangeTime().isNull())
            GetDMObjectOf(session, copy.get())->Save(copy.get(), true);
        else
            copy->Save();
        // The status changes only after the copy is saved, so a failed export leaves the document
        // as it was. The class is not limited to flow documents here, and others skip this step.
        if (auto *flowDoc = qobject_cast<TpdFlowDoc *>(doc.get())) {
            flowDoc->SetStatus(4);
            flowDoc->Save();
        }
        return copy->GetID();
    } catch (const EAbort &) {
        // An abort passes on as it is, without the export error text.
        throw;
    } catch (const EFWError &e) {
        throw EFWError(QStringLiteral("Ошибка в процедуре экспорта ExportToExpImpSession\r\n") + e.message());
    }
}

namespace {

// Every mapped column of a received object, sub-objects' figures (a line's sums) included, into
// its copy of the main session; the id, owner and change time go along.
void copyReceivedColumns(TPDObject *target, TPDObject *source)
{
    // Only SQL-mapped objects can be copied column by column; for others the general CopyObject
    // does the work.
    auto *mapper = qobject_cast<TSQLObjectBase *>(GetDMObjectOf(target->GetSession(), target));
    if (!mapper) {
        GetDMObjectOf(target->GetSession(), target)->CopyObject(target, source, source->metaObject());
        return;
    }
    // The former value is restored, not simply false, so a copy made inside another leaves the
    // outer one's flag set. The catch does the same after an error.
    const bool was = target->Copying;
    target->Copying = true;
    try {
        target->SetID(source->GetID());
        // The qualified name calls the base class's Copy itself and bypasses an override in the
        // mapper's own class.
        mapper->TSQLObjectBase::Copy(target, source, source->metaObject());
        target->SetOwnerRaw(source->Owner());
        target->SetChangeTimeRaw(source->ChangeTime());
    } catch (...) {
        target->Copying = was;
        throw;
    }
    target->Copying = was;
    target->SetModified(true);
}

// The owned lists of a received document into its new copy: each line with every mapped
// column and the id it has in the sending database.
void copyReceivedLines(TPDObject *target, TPDObject *source)
{
    const QMetaObject *meta = source->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // Plain values were copied with the columns. Only properties holding object pointers are
        // looked at, and of these only the ones that are lists on both sides; a reference to a
        // single object is passed over.
        if (!(p.metaType().flags() & QMetaType::PointerToQObject))
            continue;
        auto *from = qobject_cast<TPDList *>(p.read(source).value<QObject *>());
        if (!from)
            continue;
        auto *to = qobject_cast<TPDList *>(p.read(target).value<QObject *>());
        if (!to)
            continue;
        // Lines are appended; those already in the target's list stay.
        for (int k = 0; k < from->Count(); ++k)
            copyReceivedColumns(to->AddNew(), from->Item(k));
    }
}

} // namespace

// Brings a document from the exchange session into the main session under the id it already has.
// The process and the received document are checked first, an earlier import of the same id is
// deleted, and only then is the new document built and saved. Failed checks raise EFWError before
// anything is deleted.
void ImportFromExpImpSession(TObjectID docId, TObjectID processId)
{
    TDMSession *main = MainSession();
    std::unique_ptr<TpdProcessIn> process(new TpdProcessIn(main));
    process->Load(processId);
    // Loading an id without a row raises no error and reads nothing, so both fields being empty
    // means there is no such process.
    if (process->Kod().isEmpty() && process->PDSClass().isEmpty())
        throw EFWError(QStringLiteral("Не найден бизнес процесс по идентификатору в текущей сессии"));
    TPDClass cls = FindPDClass(process->PDSClass());
    if (!cls || !cls->inherits(&TpdFlowDoc::staticMetaObject))
        throw EFWError(QStringLiteral("Некорректный ПД класс - ") + process->PDSClass());
    TDMSession *exchange = ExchangeSession();
    if (!exchange)
        throw EFWError(QStringLiteral("Не найден документ по идентификатору в сессии импорта"));
    std::unique_ptr<TpdFlowDoc> received(static_cast<TpdFlowDoc *>(TPDObject::Create(cls, exchange)));
    received->Load(docId);
    // The same reasoning finds a missing document: with neither a change time nor a process id, no
    // row was read. Having either one is enough to count as stored.
    if (received->ChangeTime().isNull() && received->FlowProcessInID().isNull())
        throw EFWError(QStringLiteral("Не найден документ по идентификатору в сессии импорта"));
    {
        std::unique_ptr<TpdFlowDoc> existing(static_cast<TpdFlowDoc *>(TPDObject::Create(cls, main)));
        existing->Load(docId);
        const bool stored = !existing->ChangeTime().isNull() || !existing->FlowProcessInID().isNull();
        if (stored) {
            // Only an import still in status 5 may be replaced. Any other status stops the import,
            // so a document that has moved on is not overwritten.
            if (existing->Status() != 5)
                throw EFWError(QStringLiteral("Найден ранее импортированный документ со статусом  отличающимся от "
                                              "\"Импортирован\""));
            if (existing->Lock() != 0)
                throw EFWError(QStringLiteral("Ранее импортированный документ занят другим пользователем"));
            // The old row has to go before the new one is inserted with the same id.
            existing->Delete();
        }
    }
    // The document keeps the id it has in the sending database: its row is inserted with it.
    std::unique_ptr<TpdFlowDoc> doc(static_cast<TpdFlowDoc *>(TPDObject::Create(cls, main)));
    // The document's own figures first (the assignment copies plain values only), then the
    // import's assignment, then its lines.
    copyReceivedColumns(doc.get(), received.get());
    // The column copy has also brought the id. It is cleared while the assignment and the lines
    // are done, and set again just before saving.
    doc->SetID(TObjectID());
    doc->AssignImported(received.get());
    copyReceivedLines(doc.get(), received.get());
    // Set after the copying, which would otherwise leave the sender's process id in the document.
    doc->SetFlowProcessInID(processId);
    doc->SetID(docId);
    // The document and its lines already carry the sender's ids, which this save keeps.
    SaveWithGivenIds(doc.get());
}

// Writes a numbered XML file for the organisation of the export. The registration record holds the
// next number and the time of the last export; it and the user message are saved in the second
// session and committed together. The result is a null id, as no document is created.
TObjectID ExportDocToXml(TDMSession *, const QString &, TPDObject *, TObjectID docId, TObjectID, TpdProcessOut *out)
{
    TDMSession *second = requireSecondSession();
    const QString title = QStringLiteral("Экспорт документов в xml");
    // Read before the try block because the error message needs it too.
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
        // Fifteen digits keep a whole number free of an exponent: 1000000 prints as such, where
        // the default six digits would give 1e+06. Number 12 gives a file named ExportDocToXml_12_
        // plus the organisation code.
        const QString number = QString::number(reg->Num(), 'g', 15);
        const QString file = folderWithSlash(address) + QStringLiteral("ExportDocToXml_") + number + QLatin1Char('_')
            + out->OrgKod() + QStringLiteral(".xml");
        // The record's date is still that of the previous export here; it is moved on only after
        // the file is built.
        BuildExchangeXml(file, out->FilePath(), out->OrgKod(), out->Info(), number, reg->Dat(), IDToStr(docId));
        SendUserMessage(title,
            QStringLiteral("Документы успешно экспортированы. Получатель ") + out->OrgKod()
                + QStringLiteral(" Номер экспорта ") + number + QStringLiteral("\r\n") + out->Info(),
            0, workDate, ConstantsCurrentUserID());
        // The number advances only after a successful build, so a failed export leaves it for the
        // next attempt.
        reg->SetNum(reg->Num() + 1);
        reg->SetDat(TDateTime::now());
        reg->Save();
        second->Commit();
    } catch (const EFWError &e) {
        // The rollback drops the success message and the new number if they were already saved.
        // The error message is sent afterwards and committed by itself, so it remains although the
        // export failed.
        second->Rollback();
        SendUserMessage(title, QStringLiteral("Ошибка экспорт документов. ") + e.message(), 0, workDate,
            ConstantsCurrentUserID());
        second->Commit();
        throw;
    }
    return TObjectID();
}

// Runs the SQL file given by the export's FilePath with the document's id as DocID, and writes the
// result as a table to its Address. FileName "doc" and id 15 give doc_15.dbf.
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
        // A half-written table must not be taken for a finished export. Cutting the four
        // characters of ".dbf" gives the name of the code page file beside it.
        QFile::remove(path);
        QFile::remove(path.left(path.size() - 4) + QStringLiteral(".cpg"));
        throw;
    }
    return TObjectID();
}

// Runs a checking query in which each row's first column is one complaint about the document;
// without complaints the check passes. The SQL file is taken from FileName here, not from FilePath
// as in ExportToDbf.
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
    // Rows with empty text add only line breaks, which the trim removes, so they count as passed.
    if (text.trimmed().isEmpty())
        return true;
    if (!quiet) {
        // InExt 1 turns the complaints into an error that stops the caller; otherwise they are
        // shown and the result is false. In quiet mode the caller gets only the false.
        if (out->InExt() == 1)
            throw EFWError(text);
        ShowInfo(text);
    }
    return false;
}

// Runs an SQL file for its effect, with the value as DocID; rows it may return are not read. The
// result is true whenever no exception is raised.
bool UpdateDoc(TDMSession *session, const QVariant &value, const QString &, TPDObject *, TpdProcessOut *out)
{
    auto *sql = qobject_cast<TSQLSession *>(session);
    if (!sql)
        throw EFWError(QStringLiteral("Сеанс базы данных не открыт"));
    session->BeforeExecute();
    std::unique_ptr<TSDQuery> rows(sql->NewQuery());
    OpenSQLFileByPath(session, &TpdProcessIn::staticMetaObject, rows.get(), QStringList(), value,
        QStringLiteral("DocID"), out->FileName());
    // This commits the caller's session, so other pending work on it is made permanent as well.
    session->Commit();
    return true;
}

// Makes the procedures available under the names by which processes refer to them. A name already
// taken is left alone, so a repeated call does not register these twice, and a procedure
// registered earlier under the same name stays in force.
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
    exportProc(QStringLiteral("ExportToExpImpSession"), ExportToExpImpSession, QStringLiteral("Экспорт в EmptyDB"),
        QString());
    exportProc(QStringLiteral("ExportToDbf"), ExportToDbf, QStringLiteral("Экспорт в Dbf"), QString());
    exportProc(
        QStringLiteral("ExportToXml"), [](TDMSession *, const QString &, TPDObject *, TObjectID, TObjectID,
                                           TpdProcessOut *) { return TObjectID(); },
        QStringLiteral("Экспорт в Xml"), QString());
    exportProc(QStringLiteral("ExportDocToXml"), ExportDocToXml, QStringLiteral("Экспорт документа в XML"),
        QStringLiteral("$Revision:1.0$"));
    TFlowImportFactory *imports = TFlowImportFactory::Instance();
    if (!imports->FindItem(QStringLiteral("ImportFromExpImpSession")))
        imports->RegisterProc(
            QStringLiteral("ImportFromExpImpSession"), ImportFromExpImpSession, QString(), nullptr, QString());
    TFlowCheckFactory *check = TFlowCheckFactory::Instance();
    if (!check->FindItem(QStringLiteral("CheckDoc")))
        check->RegisterProc(QStringLiteral("CheckDoc"), CheckDoc, QStringLiteral("Проверка документа"),
            &TpdFlowDoc::staticMetaObject, QStringLiteral("$Revision:1.0$"));
    TFlowUpdateDocFactory *update = TFlowUpdateDocFactory::Instance();
    if (!update->FindItem(QStringLiteral("UpdateDoc")))
        update->RegisterProc(QStringLiteral("UpdateDoc"), UpdateDoc, QStringLiteral("Изменение документа"),
            &TpdFlowDoc::staticMetaObject, QStringLiteral("$Revision:1.0$"));
    RegisterFlowUpdateProcs();
}
