// The name of the account running the host, as narrow text for the
// configuration row and the system information.
#pragma once

#include <string>

namespace vorlix {

// Converted with the ANSI code page, like every narrow text the page reads
// back; "username" when the name cannot be read or has 64 units or more.
std::string AccountNameText();

}  // namespace vorlix
