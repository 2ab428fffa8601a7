#pragma once
// A failure whose message already tells the user what happened and what to do: shown as it
// stands, never replaced by the general text of its kind.
#include "platform/core/Errors.h"

namespace tolv::core {

class UserMessageError : public Error
{
public:
    using Error::Error;
};

} // namespace tolv::core
