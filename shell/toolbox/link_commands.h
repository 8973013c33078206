#pragma once
// The command links that pages carry; TToolBox::RunLinkCommand runs them
// (link_commands.cpp).

#include <string>

namespace qx::shell {

// Cleans the argument of a command link: leading "/" removed, blanks
// trimmed, "%XY" escapes decoded, "_" turned into blanks.
std::string CleanLinkArgument(const std::string& argument);

}  // namespace qx::shell
