#pragma once
// Error raised by the document utilities of the toolkit (access key, XML helpers, municipality
// lookups). The fiscal layers above catch it as tolv::core::Error like their own errors.
#include "platform/core/Errors.h"

namespace tolv::toolkit {

class ErroDFe : public tolv::core::Error
{
public:
    using tolv::core::Error::Error;
};

} // namespace tolv::toolkit
