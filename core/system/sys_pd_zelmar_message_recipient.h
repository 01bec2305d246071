// The recipient rows of user messages: one per addressed user, with the time he read it.
#pragma once

#include <core/model/fw.h>
#include <core/model/fw_list.h>
#include "sys_pd_user_group.h"
#include "sys_pd_zelmar_message.h"

// The owner of a row names the user who acknowledged the message and is empty while it is unread.
class TpdZelmarMessageRecipient : public TPDObject
{
    Q_OBJECT
    Q_CLASSINFO("Revision", "$Revision:1.0$")
    Q_CLASSINFO("ClassCaption", "Сообщения для пользователя")
    Q_PROPERTY(TObjectID UserRecipientId READ UserRecipientId WRITE SetUserRecipientId)
    Q_PROPERTY(TpdUserGroup *UserRecipient READ UserRecipient)
    Q_PROPERTY(TDateTime DatProc READ DatProc WRITE SetDatProc)
    Q_PROPERTY(TDateTime Dat READ Dat WRITE SetDat)
    Q_PROPERTY(TObjectID ZelmarMessageId READ ZelmarMessageId WRITE SetZelmarMessageId)
    Q_PROPERTY(TpdZelmarMessage *ZelmarMessage READ ZelmarMessage)
public:
    Q_INVOKABLE explicit TpdZelmarMessageRecipient(TFWObject *owner = nullptr);

    TObjectID UserRecipientId() const { return m_userRecipientId; }
    void SetUserRecipientId(TObjectID v);
    TpdUserGroup *UserRecipient();
    TDateTime DatProc() const { return m_datProc; }
    void SetDatProc(TDateTime v) { SetDateTimeField(m_datProc, v); }
    // When the recipient acknowledged the message; 0 while unread.
    TDateTime Dat() const { return m_dat; }
    void SetDat(TDateTime v) { SetDateTimeField(m_dat, v); }
    TObjectID ZelmarMessageId() const { return m_zelmarMessageId; }
    void SetZelmarMessageId(TObjectID v);
    TpdZelmarMessage *ZelmarMessage();

    // A modified row is saved with the owner set to the active user's name when it is read
    // (Dat later than 0), else to the empty text.
    void Save() override;

private:
    TObjectID m_userRecipientId;
    TpdUserGroup *m_userRecipient = nullptr;
    TDateTime m_datProc;
    TDateTime m_dat;
    TObjectID m_zelmarMessageId;
    TpdZelmarMessage *m_zelmarMessage = nullptr;
};

class TpdZelmarMessageRecipientList : public TPDList
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit TpdZelmarMessageRecipientList(TFWObject *owner = nullptr)
        : TPDList(owner)
    { }
    TpdZelmarMessageRecipient *Current() const
    {
        return static_cast<TpdZelmarMessageRecipient *>(GetCurrent());
    }
    TpdZelmarMessageRecipient *Items(int index) const
    {
        return static_cast<TpdZelmarMessageRecipient *>(Item(index));
    }
};
