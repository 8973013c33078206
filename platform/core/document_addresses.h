// Document addresses: the one rule by which a name that a page gives another
// document (a frame, a sheet, a picture, a link, a refresh) becomes that
// document's address, taken against the address of the page that names it.
// A page's address is a web address ("http://host/dir/page.htm") or a local
// page's path; every road that asks for a document by a page's name (the
// viewers, the windows that serve them, the history) goes through
// ResolveName, and an address once made is never taken against another
// page again.
#pragma once

#include <string>
#include <string_view>

namespace qx {

// "scheme://host[:port]" of a web address; empty for anything else (a path,
// a "file:" address, a bare name).
std::string AddressOrigin(std::string_view address);
// The folder of an address: up to and including its last "/" or "\" (a web
// address's query and fragment are no part of it); empty when it has none.
std::string AddressFolder(std::string_view address);
// Whether a name carries its own scheme or drive: it begins with a letter and
// letters, digits, "+", "-" or "." up to a ":" ("http://h/p", "mailto:x",
// "C:\m\p.htm", "CMD:..."); "p.php?to=a:b" has none.
bool HasSchemeOrDrive(std::string_view name);
// Name (trimmed of blanks) as the page at Holder means it:
//  - a name with its own scheme or drive, a "#" position and an empty name
//    stay as they are;
//  - on a web page, a rooted name ("/x.png") goes to the page's host,
//    "//host/x" to that host, any other name to the page's folder, and "."
//    and ".." steps are taken (never above the root);
//  - on a local page, a rooted name is a whole path and stays; any other
//    name goes to the page's folder, with its "." steps dropped and its ".."
//    steps taken, so that one file has one address (its visited links, its
//    pictures), except a ".." out of a link to a folder, which is left for
//    the system to take when the file is opened (links followed);
//  - a holder without a folder leaves the name as it is.
// Holder may be a folder itself (ending with "/").
std::string ResolveName(std::string_view holder, std::string_view name);

}  // namespace qx
