// The procedure rows of business processes.
#include "flow_pd_process_out.h"

#include "flow_pd_address.h"
#include "flow_pd_process_in.h"
#include "flow_sql.h"

#include <core/base/fw_exceptions.h>
#include <core/model/dmobject.h>
#include <core/model/fw_pick_object.h>
#include <core/system/sys_pd_common.h>

#include <memory>

// Rows of procedures attached to a business process, the list that holds them and the mapper that
// reads them from flow_process_out. A row takes its process from its place in the owner chain
// first and falls back to the stored id when it sits under none. CreateByProcessIn fills a list
// through the mapper, whose query narrows the rows by process, kind and enabled state. The mapper
// reaches row values by property name, so the names in its field table have to match the
// properties declared on the row class.
TpdProcessOut::TpdProcessOut(TFWObject *owner)
    : TPDObject(owner)
{ }

// Created on first call and kept for later ones. The position of a caption is the value stored in
// type_object and matches the Kind enum: the fourth caption has index 3, KindOpen. Inserting or
// reordering captions would change the meaning of rows already stored.
TPickObject *TpdProcessOut::TypeObject()
{
    if (!m_typeObject) {
        m_typeObject = new TPickObject(this,
            {QStringLiteral("Процедура экспорта"), QStringLiteral("Диалоговая форма"), QStringLiteral("PD класс"),
                QStringLiteral("Процедура открытия"), QStringLiteral("Процедура закрытия"),
                QStringLiteral("Процедура импорта"), QStringLiteral("Форма"), QStringLiteral("Процедура создания"),
                QStringLiteral("Печатная форма"), QStringLiteral("Процедура проверки"),
                QStringLiteral("Процедура изменения")});
    }
    return m_typeObject;
}

// The position is what type_check stores, so the order matters here too: index 0 is closing, index
// 2 printing, index 5 print confirmation.
TPickObject *TpdProcessOut::TypeCheck()
{
    if (!m_typeCheck) {
        m_typeCheck = new TPickObject(this,
            {QStringLiteral("Закрытие"), QStringLiteral("Сохранение"), QStringLiteral("Печать"),
                QStringLiteral("Выполнение"), QStringLiteral("Оплата"), QStringLiteral("Подтверждение печати")});
    }
    return m_typeCheck;
}

namespace {

// The process the row sits under: its owner, or the owner of the list that holds it.
TpdProcessIn *owningProcess(const TpdProcessOut *row)
{
    // Looks two levels up at most: a row created directly under a process matches here, a row held
    // by a process's list matches one step higher.
    TFWObject *owner = row->Parent();
    if (auto *p = qobject_cast<TpdProcessIn *>(owner))
        return p;
    if (owner) {
        if (auto *p = qobject_cast<TpdProcessIn *>(owner->Parent()))
            return p;
    }
    return nullptr;
}

} // namespace

TObjectID TpdProcessOut::ProcessInID()
{
    // Reading has a side effect: the owner's current id is copied into the row's own reference
    // first, so an id stored earlier gives way to the owner's.
    if (TpdProcessIn *p = owningProcess(this))
        SetProcessInID(p->GetID());
    return ReferenceID(m_processInId, m_processIn);
}

void TpdProcessOut::SetProcessInID(TObjectID v)
{
    SetReference(m_processInId, m_processIn, v);
}

TpdProcessIn *TpdProcessOut::GetProcessIn()
{
    // Unlike ProcessInID, this leaves the stored id untouched when an owner is found.
    if (TpdProcessIn *p = owningProcess(this))
        return p;
    return GetReference(m_processIn, m_processInId);
}

TObjectID TpdProcessOut::PDAddressID()
{
    return ReferenceID(m_pdAddressId, m_pdAddress);
}

void TpdProcessOut::SetPDAddressID(TObjectID v)
{
    SetReference(m_pdAddressId, m_pdAddress, v);
}

TpdFlowAddress *TpdProcessOut::PDAddress()
{
    return GetReference(m_pdAddress, m_pdAddressId);
}

QString TpdProcessOut::Address()
{
    // Both are tested because an address object may be present while the id field is still null.
    if (m_pdAddressId.isNull() && !m_pdAddress)
        return QString();
    return PDAddress()->Adres();
}

void TpdProcessOut::SetAddress(const QString &text)
{
    if (text == Address())
        return;
    if (text.isEmpty()) {
        SetPDAddressID(TObjectID());
        return;
    }
    // The looked-up object serves only to find the id and is released on leaving; the row keeps
    // the id alone.
    std::unique_ptr<TpdFlowAddress> found(new TpdFlowAddress(this));
    found->LoadByKodValue(text);
    if (!found->HasID())
        Abort(QStringLiteral("Адрес ") + text + QStringLiteral(" не найден"));
    // Reached only after a match, so a failed lookup leaves the previous address in place.
    SetPDAddressID(found->GetID());
}

TObjectID TpdProcessOut::CheckProcID()
{
    return ReferenceID(m_checkProcId, m_checkProc);
}

void TpdProcessOut::SetCheckProcID(TObjectID v)
{
    SetReference(m_checkProcId, m_checkProc, v);
}

TpdProcessOut *TpdProcessOut::CheckProc()
{
    return GetReference(m_checkProc, m_checkProcId);
}

void TpdProcessOut::Save()
{
    // The address goes first because the row's flow_adres_id refers to it. An address that was
    // never loaded is not fetched just to be saved.
    if (m_pdAddress && !PDAddressID().isNull())
        m_pdAddress->Save();
    TPDObject::Save();
}

TpdProcessOutList::TpdProcessOutList(TFWObject *owner)
    : TPDList(owner)
{
    // ItemAt and CurrentItem cast without a check, so items must be TpdProcessOut or derived from
    // it.
    SetPDClass(&TpdProcessOut::staticMetaObject);
}

TpdProcessOutList *TpdProcessOutList::CreateByProcessIn(TFWObject *owner, int kind, bool onlyEnabled,
                                                        TObjectID processInId)
{
    // The cast inside the callback relies on the mapper class named in this call; change the two
    // together.
    return static_cast<TpdProcessOutList *>(FillSysList(new TpdProcessOutList(owner),
        &TSQLpdProcessOut::staticMetaObject, [&](TDMObject *dm) {
            static_cast<TSQLpdProcessOut *>(dm)->OpenByProcessIn(kind, onlyEnabled, processInId);
        }));
}

TSQLpdProcessOut::TSQLpdProcessOut(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdProcessOut::staticMetaObject;
    AddField(c, QStringLiteral("TypeObject.ValueIndex"), QStringLiteral("type_object"));
    AddField(c, QStringLiteral("TypeCheck.ValueIndex"), QStringLiteral("type_check"));
    AddField(c, QStringLiteral("ProcessInID"), QStringLiteral("process_in_id"), QStringLiteral("FLOW_PROCESS_IN"));
    AddField(c, QStringLiteral("Name"), QStringLiteral("Name"));
    AddField(c, QStringLiteral("ProcExport"), QStringLiteral("proc_export"), QString(), 100);
    AddField(c, QStringLiteral("KodNextProcess"), QStringLiteral("kod_next_process"), QString(), 10);
    AddField(c, QStringLiteral("PDAddressID"), QStringLiteral("flow_adres_id"), QStringLiteral("FLOW_ADDRESS"));
    AddField(c, QStringLiteral("InExt"), QStringLiteral("in_ext"));
    AddField(c, QStringLiteral("FilePath"), QStringLiteral("file_path"), QString(), 250);
    AddField(c, QStringLiteral("NotStartAntiExport"), QStringLiteral("not_start_antiexport"));
    AddField(c, QStringLiteral("FileName"), QStringLiteral("file_name"), QString(), 250);
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"), QString(), 2000);
    AddField(c, QStringLiteral("Disable"), QStringLiteral("Disable"));
    AddField(c, QStringLiteral("CloseDoc"), QStringLiteral("close_doc"));
    AddField(c, QStringLiteral("OrgKod"), QStringLiteral("ORG_KOD"), QString(), 250);
    // Points to another row of this same table, the check procedure tied to this one.
    AddField(c, QStringLiteral("CheckProcID"), QStringLiteral("check_proc_id"), QStringLiteral("flow_process_out"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("owner"), QString(), 32);
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("Changetime"));
}

// Builds the condition piece by piece. Kind 3 with onlyEnabled gives process_in_id =
// :PROCESS_IN_ID and type_object = :KIND and (Disable = 0 or Disable is null), with KIND bound to
// 3; kind -1 adds no kind condition.
void TSQLpdProcessOut::OpenByProcessIn(int kind, bool onlyEnabled, TObjectID processInId)
{
    TSQLParams params;
    BindID(params, QStringLiteral("PROCESS_IN_ID"), processInId);
    QString where = QStringLiteral(" where process_in_id = :PROCESS_IN_ID");
    // The parentheses keep the "or" inside the process condition; without them, rows with no kind
    // would come back from every process.
    if (kind == 0) {
        where += QStringLiteral(" and (type_object = 0 or type_object is null)");
    } else if (kind != -1) {
        // Bound only in this branch, the only one whose text contains :KIND.
        BindInt(params, QStringLiteral("KIND"), kind);
        where += QStringLiteral(" and type_object = :KIND");
    }
    // A null Disable counts as enabled and needs its own test, since comparing null with 0 is
    // never true in SQL.
    if (onlyEnabled)
        where += QStringLiteral(" and (Disable = 0 or Disable is null)");
    OpenSQLWithParams(SelectSQL() + where + QStringLiteral(" order by id"), QString(), params);
}
