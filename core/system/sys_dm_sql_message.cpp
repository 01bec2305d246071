// Mappers of the user messages, their recipient rows and the one-time notices.
#include "sys_dm_sql_message.h"

#include "sys_pd_user_message.h"
#include "sys_pd_zelmar_message.h"
#include "sys_pd_zelmar_message_recipient.h"

// Registers the column pairs for three kinds of rows: messages, their recipients, and one-time
// notices. A recipient row refers to its message through zelmar_message_id, the key column of
// TdmZelmarMessage, so several recipients can share one message. Notices stand apart and refer to
// neither table.
TdmZelmarMessage::TdmZelmarMessage(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdZelmarMessage::staticMetaObject;
    AddField(c, QStringLiteral("DatProc"), QStringLiteral("dat_proc"));
    AddField(c, QStringLiteral("FilePath"), QStringLiteral("file_path"));
    AddField(c, QStringLiteral("Sign"), QStringLiteral("sign"), QString(), 18);
    // The extra argument names the table the id belongs to; fields holding a plain value leave it
    // out or pass an empty text.
    AddField(c, QStringLiteral("UserGetId"), QStringLiteral("user_get_id"),
        QStringLiteral("USER_GROUPS"));
    AddField(c, QStringLiteral("DatReceive"), QStringLiteral("dat_receive"));
    AddField(c, QStringLiteral("StatusId"), QStringLiteral("status_id"));
    AddField(c, QStringLiteral("Content"), QStringLiteral("Content"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("Info"));
    AddField(c, QStringLiteral("Gtype"), QStringLiteral("gtype"), QString(), 18);
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

// Keeps a DatProc of its own beside the one in the message, so a date can be held for each
// recipient separately.
TdmZelmarMessageRecipient::TdmZelmarMessageRecipient(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdZelmarMessageRecipient::staticMetaObject;
    AddField(c, QStringLiteral("UserRecipientId"), QStringLiteral("user_recipient_id"),
        QStringLiteral("USER_GROUPS"));
    AddField(c, QStringLiteral("DatProc"), QStringLiteral("dat_proc"));
    AddField(c, QStringLiteral("Dat"), QStringLiteral("Dat"));
    // The link to the message row. Its column name must stay equal to
    // TdmZelmarMessage::IdFieldName.
    AddField(c, QStringLiteral("ZelmarMessageId"), QStringLiteral("zelmar_message_id"),
        QStringLiteral("ZELMAR_MESSAGE"));
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}

// Addresses the user by name through user_name, where the other two mappers hold an id from
// USER_GROUPS.
TdmUserMessage::TdmUserMessage(TDMSession *session)
    : TSQLObject3(session)
{
    const QMetaObject *c = &TpdUserMessage::staticMetaObject;
    AddField(c, QStringLiteral("UserName"), QStringLiteral("user_name"));
    AddField(c, QStringLiteral("Info"), QStringLiteral("info"), QString(), 100);
    AddField(c, QStringLiteral("Content"), QStringLiteral("Content"));
    // Registered with 1 here but with 18 in TdmZelmarMessage, so the two Gtype fields are not
    // interchangeable.
    AddField(c, QStringLiteral("Gtype"), QStringLiteral("gtype"), QString(), 1);
    AddField(c, QStringLiteral("Owner"), QStringLiteral("Owner"));
    AddField(c, QStringLiteral("ChangeTime"), QStringLiteral("changetime"));
}
