#pragma once

#include "platform/rtl/Exception.h"

/// A text that should have been a number was not one. The message quotes the
/// text byte for byte (see InvalidIntegerMessage in StrToInt.h).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};
