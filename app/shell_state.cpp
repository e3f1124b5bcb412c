// Storage of the shell's process-wide handles.
#include "app/shell_state.h"

namespace vorlix {

wkeWindowHandle MainWindow = nullptr;
wkeWebView MainWebView = nullptr;
wkeWindowHandle WebWindow = nullptr;
bool UsePackage = true;
void (*SettingsWritten)() = nullptr;

}  // namespace vorlix
