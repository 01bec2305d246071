// One-time notices for a user of the ticket office, deleted once shown.
#include "sys_pd_user_message.h"

TpdUserMessage::TpdUserMessage(TFWObject *owner)
    : TPDObject(owner)
{ }
