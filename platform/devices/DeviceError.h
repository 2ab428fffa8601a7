#pragma once
// Failures of the device layer: a port that cannot be opened or written, a time-out, a setting
// the device cannot use. The message is in Portuguese and names the port.
#include "platform/core/Errors.h"

namespace tolv::devices {

class DeviceError : public core::Error
{
public:
    using core::Error::Error;
};

} // namespace tolv::devices
