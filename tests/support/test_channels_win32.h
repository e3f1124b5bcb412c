// The Windows unit tests' plain Ui() entries (see test_channels_win32.cpp),
// and the system's own ones they replaced, for the tests of those.
#pragma once

#include "platform/platform.h"

namespace vorlix::test {

// The entries platform::Ui() held before the tests' plain ones went in.
const platform::UiServices& SystemUi();

}  // namespace vorlix::test
