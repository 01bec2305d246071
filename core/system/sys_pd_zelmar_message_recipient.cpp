// The recipient rows of user messages: one per addressed user, with the time he read it.
#include "sys_pd_zelmar_message_recipient.h"

#include "sys_pd_common.h"
#include "sys_pd_user_group.h"
#include "sys_pd_zelmar_message.h"

TpdZelmarMessageRecipient::TpdZelmarMessageRecipient(TFWObject *owner)
    : TPDObject(owner)
{ }

void TpdZelmarMessageRecipient::SetUserRecipientId(TObjectID v)
{
    SetReference(m_userRecipientId, m_userRecipient, v);
}

TpdUserGroup *TpdZelmarMessageRecipient::UserRecipient()
{
    return GetReference(m_userRecipient, m_userRecipientId);
}

void TpdZelmarMessageRecipient::SetZelmarMessageId(TObjectID v)
{
    SetReference(m_zelmarMessageId, m_zelmarMessage, v);
}

TpdZelmarMessage *TpdZelmarMessageRecipient::ZelmarMessage()
{
    return GetReference(m_zelmarMessage, m_zelmarMessageId);
}

void TpdZelmarMessageRecipient::Save()
{
    // Written past the setter, which would stamp the session's user as the owner.
    if (GetModified())
        SetOwnerRaw(m_dat.value > 0 && ActiveUser() ? ActiveUser()->Name() : QString());
    TPDObject::Save();
}
