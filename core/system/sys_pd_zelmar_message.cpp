// Messages to users and groups about finished background work.
#include "sys_pd_zelmar_message.h"

#include "sys_pd_user_group.h"

TpdZelmarMessage::TpdZelmarMessage(TFWObject *owner)
    : TPDObject(owner)
{ }

void TpdZelmarMessage::SetUserGetId(TObjectID v)
{
    SetReference(m_userGetId, m_userGet, v);
}

TpdUserGroup *TpdZelmarMessage::UserGet()
{
    return GetReference(m_userGet, m_userGetId);
}
