#include "platform/core/Errors.h"
