// Mappers of the user messages, their recipient rows and the one-time notices.
#pragma once

#include <core/sql/sql_object.h>

// Declares the three message mappers, each giving its base class the table and key column to work
// on. The Q_INVOKABLE constructors let Qt's meta-object system create a mapper from its class
// alone, given a session.
class TdmZelmarMessage : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmZelmarMessage(TDMSession *session);
    QString TableName() const override { return QStringLiteral("zelmar_message"); }
    QString IdFieldName() const override { return QStringLiteral("zelmar_message_id"); }
};

// Has its own key, so a recipient row is addressed independently of the message it points to.
class TdmZelmarMessageRecipient : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmZelmarMessageRecipient(TDMSession *session);
    QString TableName() const override { return QStringLiteral("zelmar_message_recipient"); }
    QString IdFieldName() const override { return QStringLiteral("zelmar_message_recipient_id"); }
};

// Independent of the two classes above: its table holds no link to them.
class TdmUserMessage : public TSQLObject3
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TdmUserMessage(TDMSession *session);
    QString TableName() const override { return QStringLiteral("user_message"); }
    QString IdFieldName() const override { return QStringLiteral("user_message_id"); }
};
