// The user's cancel inside a document operation (the process chooser closed without a choice):
// the operation turns it into a silent refusal.
#pragma once

#include <core/base/fw_exceptions.h>

class TFlowCancelException : public EFWError
{
public:
    TFlowCancelException()
        : EFWError(QStringLiteral("Операция отменена пользователем"))
    {
    }
};
