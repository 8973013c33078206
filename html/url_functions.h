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
// A link's address as the page that holds it means it: a relative Link (no
// scheme, drive or command before its first separator, not rooted) taken in
// the folder of Holder, the holding page's address (a URL with a scheme or a
// file path; "\" counts as "/"). Anything else, or a holder without a
// folder, leaves Link as it is. ".." stays for whoever opens it to resolve.
std::string ResolveLinkAddress(std::string_view holder, std::string_view link);

}  // namespace qx::html
