// Opens a file or web address with the desktop's default action for it (a web address in the browser).
#pragma once
#include <string>

namespace ModOpenFile {
// Show modes of the shell: the opened window is shown without being activated.
inline constexpr int SW_SHOWNOACTIVATE = 4;

// directory: the working directory for a relative target; empty for none. The desktop decides how the
// opened window is shown, so showMode is a request that it may not honour. Failures are not reported.
void ShellOpen(const std::string& target, const std::string& directory, int showMode);
}  // namespace ModOpenFile
