// Scheduled procedures.
#include "flow_pd_update.h"

#include <flow/flow_factory.h>

#include <core/base/fw_exceptions.h>
#include <core/base/fw_folders.h>
#include <core/model/dmobject.h>
#include <core/model/dmsession.h>
#include <core/model/fw_pick_object.h>
#include <core/sql/fw_sql_file.h>
#include <core/sql/sd_query.h>
#include <core/sql/sql_session.h>
#include <core/system/sys_pd_common.h>

#include <memory>

namespace {

QString logDateTime(TDateTime value)
{
    return value.toDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
}

} // namespace

TpdZelmarUpdate::TpdZelmarUpdate(TFWObject *owner)
    : TPDObject(owner)
{ }

void TpdZelmarUpdate::SetName(const QString &v)
{
    // While a row is loaded, copied or saved the name must not reset anything, or the kinds and
    // version that belong to the row would be lost. The same name set again changes nothing
    // either.
    if (!SetStringField(m_name, v) || Loading || Copying || Saving)
        return;
    SetUpdateVersion(QString());
    TypeObject()->SetValueIndex(0);
    TypeProc()->SetValueIndex(0);
    RefreshInfo();
}

TPickObject *TpdZelmarUpdate::TypeObject()
{
    // Created on first use and owned by this object. The texts stand in the order of the Schedule
    // enum, and the index is what the ftype column stores, so a new kind may only be added at the
    // end.
    if (!m_typeObject) {
        m_typeObject = new TPickObject(this,
            {QStringLiteral("вручную"), QStringLiteral("автоматически"), QStringLiteral("при входе"),
                QStringLiteral("при выходе"), QStringLiteral("по времени")});
    }
    return m_typeObject;
}

TPickObject *TpdZelmarUpdate::TypeProc()
{
    // Same order as ProcKind; CreateFiltered compares its kind argument with this index.
    if (!m_typeProc) {
        m_typeProc = new TPickObject(this,
            {QStringLiteral("Прочие"), QStringLiteral("Получение"), QStringLiteral("Отправка")});
    }
    return m_typeProc;
}

TObjectID TpdZelmarUpdate::NextProcId()
{
    return ReferenceID(m_nextProcId, m_nextProc);
}

void TpdZelmarUpdate::SetNextProcId(TObjectID v)
{
    SetReference(m_nextProcId, m_nextProc, v);
}

TpdZelmarUpdate *TpdZelmarUpdate::NextProc()
{
    return GetReference(m_nextProc, m_nextProcId);
}

void TpdZelmarUpdate::RefreshInfo()
{
    // A name that is not registered leaves Info and Version as they were.
    TFlowUpdateFactory *factory = TFlowUpdateFactory::Instance();
    for (int i = 0; i < factory->Count(); ++i) {
        if (factory->Name(i) != m_name)
            continue;
        const TFlowItem *item = factory->Item(i);
        SetInfo(item->Caption);
        QString version = item->Revision;
        // "$Revision:1.2$" becomes "1.2"; the prefix goes first, because its own "$" is part of
        // the text searched for.
        version.remove(QStringLiteral("$Revision:"), Qt::CaseInsensitive);
        version.remove(QLatin1Char('$'));
        m_version = version;
        return;
    }
}

void TpdZelmarUpdate::Execute()
{
    // Each call starts with an empty set, so a procedure can run again in a later chain.
    QSet<qint64> done;
    executeInChain(done);
}

void TpdZelmarUpdate::executeInChain(QSet<qint64> &done)
{
    TDMSession *second = SecondSession();
    if (!second)
        throw EFWError(QStringLiteral("Второй сеанс базы данных не открыт"));
    // Ids are remembered rather than objects, since every step of the chain loads new objects for
    // the same rows. Adding the id before the run lets the steps below see this row as done.
    done.insert(GetID().raw);

    // Stays null when no one is to be notified.
    TObjectID recipient;
    if (!m_userMessage.isEmpty()) {
        std::unique_ptr<TpdUserGroup> user(new TpdUserGroup(second));
        user->LoadByKodValue(m_userMessage);
        recipient = user->GetID();
    }

    const int result = TFlowUpdateFactory::Instance()->Execute(m_name, m_url, m_path, m_params, recipient,
                                                               m_flowMailExpId, m_onlyError);
    // A result of 0 leaves DateDone, the table and the log alone, but the follow-up below still
    // runs. An exception from the routine ends the whole chain.
    if (result != 0) {
        const TDateTime previous = m_dateDone;
        // Taken after the routine has returned, so DateDone marks the end of the run; the previous
        // value is kept for the log entry.
        const TDateTime now = TDateTime::now();
        OpenSQLFile(second, &TpdZelmarUpdate::staticMetaObject, nullptr,
            QVariantList {QVariant::fromValue(GetID()), m_updateVersion, QVariant::fromValue(now)},
            QStringList {QStringLiteral("ProcID"), QStringLiteral("UpdateVersion"), QStringLiteral("DateDone")},
            QStringLiteral("UpdateZelmarUpdateProc"));
        second->Commit();
        // Each entry line ends with CR LF, the log's own line break included; one more CR LF
        // closes the entry.
        const QStringList lines {QString(), QStringLiteral("Запуск проц-ры: ") + m_nameRus + QLatin1Char('(') + m_name
                + QLatin1Char(')'),
            QStringLiteral("Время: ") + logDateTime(now), QStringLiteral("Пользователь: ") + second->UserName,
            QStringLiteral("Время запуска : ") + logDateTime(previous), QString(), QString()};
        QStringList crlf;
        for (const QString &line : lines)
            crlf << line + QLatin1Char('\r');
        AppendProgramLog(QStringLiteral("timer.log"), crlf);
        // Set only after the commit, so a failed update leaves the old time in the object.
        m_dateDone = now;
    }

    const TObjectID next = NextProcId();
    if (next.isNull() || next == GetID())
        return;
    // The follow-up is read afresh on the second session. The list owns the row and must live
    // until the nested call returns.
    std::unique_ptr<TpdZelmarUpdateList> rows(static_cast<TpdZelmarUpdateList *>(
        TPDList::CreateAll(second, &TpdZelmarUpdate::staticMetaObject, &TpdZelmarUpdateList::staticMetaObject)));
    TpdZelmarUpdate *row = rows->FindByID(next);
    // A follow-up that points straight back to this row is not run. Longer rings end through the
    // set: with 1 to 2 to 3 and back to 1, all three run once, and 3 then finds 1 already done.
    if (row && row->NextProcId() != GetID() && !done.contains(row->GetID().raw))
        row->executeInChain(done);
}

TpdZelmarUpdateList::TpdZelmarUpdateList(TFWObject *owner)
    : TpdListTxt(owner)
{
    SetPDClass(&TpdZelmarUpdate::staticMetaObject);
}

TpdZelmarUpdate *TpdZelmarUpdateList::FindByID(TObjectID id) const
{
    for (int i = 0; i < Count(); ++i) {
        if (ItemAt(i)->GetID() == id)
            return ItemAt(i);
    }
    return nullptr;
}

TpdZelmarUpdateList *TpdZelmarUpdateList::CreateFiltered(TDMSession *session, bool onlyMine, int kind)
{
    std::unique_ptr<TpdZelmarUpdateList> list(static_cast<TpdZelmarUpdateList *>(
        TPDList::CreateAll(session, &TpdZelmarUpdate::staticMetaObject, &TpdZelmarUpdateList::staticMetaObject)));
    // With onlyMine and no logged-in user the names stay empty, and only rows without a user
    // remain.
    QStringList names;
    if (onlyMine) {
        if (TpdUserGroup *user = ActiveUser().data()) {
            names << user->Name();
            TpdUserGroupList *groups = user->AllGroups();
            for (int i = 0; i < groups->Count(); ++i)
                names << static_cast<TpdUserGroup *>(groups->Item(i))->Name();
        }
    }
    // Runs from the end because deleting a row takes it out of the list and shifts those after it.
    for (int i = list->Count() - 1; i >= 0; --i) {
        TpdZelmarUpdate *row = list->ItemAt(i);
        bool keep = true;
        if (onlyMine && !row->User().isEmpty())
            keep = names.contains(row->User(), Qt::CaseInsensitive);
        // Since 0 means no filter, the rows of ProcOther can't be asked for on their own.
        if (keep && kind != 0 && kind != row->TypeProc()->ValueIndex())
            keep = false;
        if (!keep)
            delete row;
    }
    // Done after the filtering, so only the remaining rows are looked up in the factory.
    for (int i = 0; i < list->Count(); ++i)
        list->ItemAt(i)->RefreshInfo();
    return list.release();
}

TdmZelmarUpdateBase::TdmZelmarUpdateBase(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdZelmarUpdate::staticMetaObject;
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("NameRus"), QStringLiteral("name_rus"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 2000);
    // The dotted path stores the index inside the pick object, not the object itself; TypeProc
    // works the same way.
    AddField(c, QStringLiteral("TypeObject.ValueIndex"), QStringLiteral("ftype"));
    AddField(c, QStringLiteral("TypeProc.ValueIndex"), QStringLiteral("type_proc"));
    AddField(c, QStringLiteral("Minutes"), QStringLiteral("Minutes"));
    AddField(c, QStringLiteral("DateRun"), QStringLiteral("date_run"));
    AddField(c, QStringLiteral("TimeRun"), QStringLiteral("time_run"));
    AddField(c, QStringLiteral("DateDone"), QStringLiteral("date_done"));
    AddField(c, QStringLiteral("URL"), QStringLiteral("URL"));
    AddField(c, QStringLiteral("Path"), QStringLiteral("Path"));
    AddField(c, QStringLiteral("Params"), QStringLiteral("Params"), QString(), 2000);
    AddField(c, QStringLiteral("User"), QStringLiteral("fuser"));
    AddField(c, QStringLiteral("UserMessage"), QStringLiteral("user_message"));
    AddField(c, QStringLiteral("SortIndex"), QStringLiteral("sort_index"));
    AddField(c, QStringLiteral("UpdateVersion"), QStringLiteral("update_version"));
    AddField(c, QStringLiteral("NextProcId"), QStringLiteral("next_proc_id"), QStringLiteral("zelmar_update"));
    AddField(c, QStringLiteral("InMainForm"), QStringLiteral("in_main_form"));
    AddField(c, QStringLiteral("FlowMailExpId"), QStringLiteral("mail_export_id"));
    AddField(c, QStringLiteral("OnlyError"), QStringLiteral("only_error"));
}

TObjectID TdmZelmarUpdateBase::GetNextID()
{
    std::unique_ptr<TSDQuery> query(SQLSession()->NewQuery());
    TSQLParams none;
    OpenSQLWithParams(QStringLiteral("select max(zelmar_update_id) id from zelmar_update"), QString(), none,
        query.get());
    // With 41 as the largest id the new one is 42; a result without a row counts as 0 and gives 1.
    const qint64 largest = query->Eof() ? 0 : VariantToObjectID(query->FieldValue(0)).toInt();
    query->Close();
    return TObjectID::fromInt(largest + 1);
}

void TdmZelmarUpdateBase::Save(TPDObject *object, bool insertWithGivenId)
{
    // Rows that already have an id, or are inserted with a given one, take the usual path; only
    // new rows get their number here.
    if (insertWithGivenId || object->HasID()) {
        TSQLObject3::Save(object, insertWithGivenId);
        return;
    }
    // The id must be in the object before the insert, which writes it with the row.
    SetObjectID(object, GetNextID());
    try {
        Insert(object);
    } catch (...) {
        // Without this a failed new row would keep its id, and the next Save would take it for a
        // stored one.
        SetObjectID(object, TObjectID());
        throw;
    }
    // This path bypasses the base Save, so the cache is brought up to date here: the entry is
    // dropped and the full set no longer counts as cached, which would otherwise hide the new row.
    RemoveFromCache(object->GetID());
    AllCached = false;
}
