// The shell's scheduled routines.
#include "shell_procs.h"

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
#include <forms/nsi_select.h>
#include <refbooks/sprstd_constants.h>
#include <refbooks/sprstd_object_settings.h>
#include <refbooks/sprstd_org.h>

#include <QList>

#include <memory>

namespace {

TObjectID &pendingRecipient()
{
    static TObjectID id;
    return id;
}

TDMSession *secondOrFail()
{
    TDMSession *session = SecondSession();
    if (!session)
        throw EFWError(QStringLiteral("Нет соединения с базой данных"));
    return session;
}

TBalloonIcon iconOfType(int gtype)
{
    switch (gtype) {
    case 0: return TBalloonIcon::Info;
    case 1: return TBalloonIcon::Error;
    case 2: return TBalloonIcon::Warning;
    // The custom icon of the tray is the program's own, shown with the information kind.
    case 3: return TBalloonIcon::Info;
    default: return TBalloonIcon::None;
    }
}

struct UnreadRow
{
    TObjectID id;
    TObjectID messageId;
    QString text;
};

} // namespace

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
    if (!GetUserConstValue(session, key, user).isEmpty())
        return false;
    SetUserConstValue(session, key, QStringLiteral("False"), user);
    session->Commit();
    TpdOrg *org = GetCurrentOrg(session);
    FirstRunDialogOpener()(session, 6001, QStringLiteral("TFormOrgDlg"), org ? org->GetID() : TObjectID());
    return true;
}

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
        const QVariant info = rows->FieldByName(QStringLiteral("info"));
        if (!info.isNull())
            row.text += QStringLiteral(" (") + info.toString() + QLatin1Char(')');
        unread << row;
    }
    rows.reset();
    if (unread.isEmpty()) {
        pendingRecipient() = TObjectID();
        return true;
    }
    const UnreadRow &first = unread.first();
    std::unique_ptr<TpdZelmarMessage> message(new TpdZelmarMessage(session));
    message->Load(first.messageId);
    pendingRecipient() = first.id;
    ShowTrayHint(QStringLiteral("Получено новое сообщение (всего ") + QString::number(unread.size()) + QStringLiteral("):"),
        first.text + QStringLiteral("\r\n(нажмите для прочтения)"), iconOfType(message->Gtype()));
    return true;
}

TObjectID PendingMessageRecipientID()
{
    return pendingRecipient();
}

void MessageBalloonClicked()
{
    const TObjectID id = pendingRecipient();
    if (id == TObjectID())
        return;
    TDMSession *session = secondOrFail();
    pendingRecipient() = TObjectID();
    std::unique_ptr<TpdZelmarMessageRecipient> row(new TpdZelmarMessageRecipient(session));
    row->Load(id);
    if (row->GetID() != TObjectID()) {
        row->SetDat(GetDateWork(session));
        row->Save();
        session->Commit();
    }
    ShowMessageProc();
}

void RegisterShellProcs()
{
    TFlowUpdateFactory *factory = TFlowUpdateFactory::Instance();
    const auto add = [factory](const char *name, TFlowUpdateProc proc, const char *caption, TPDClass cls) {
        const QString n = QString::fromLatin1(name);
        if (!factory->FindItem(n))
            factory->RegisterProc(n, std::move(proc), QString::fromUtf8(caption), cls, QStringLiteral("$Revision:1.0$"));
    };
    add("FirstRun", FirstRun, "Первый запуск программы", &TpdOrg::staticMetaObject);
    add("ShowMessageProc", ShowMessageProc, "Поиск сообщений", &TpdZelmarMessage::staticMetaObject);
}
