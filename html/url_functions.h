// URLs with a scheme (a style sheet fetched from a server): the directory of
// a URL, a relative reference resolved against a base, and whether a
// reference is already absolute.
#pragma once

#include <string>
#include <string_view>

namespace qx::html {

// The URL up to and including its last "/" after the host part (query cut).
std::string UrlDirectory(std::string_view url);
// Relative resolved against Base, "/../" and "/./" removed, never above the root.
std::string CombineUrl(std::string_view base, std::string_view relative);
// True for "scheme://..." and for "mailto:" references.
bool IsAbsoluteUrl(std::string_view reference);

}  // namespace qx::html
