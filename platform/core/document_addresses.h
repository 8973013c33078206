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
// A web address as it goes to its server and as the program knows it: the
// characters an address may not hold written as "%" and two hex digits, the
// URL standard's way. Page text is Windows-1252: a letter beyond ASCII in
// the path is written as its UTF-8 bytes (the standard's rule for a path,
// whatever the page's encoding), in the query as the page's own byte (the
// rule for a query: the page's encoding). Blanks, controls, '"', '<', '>',
// '`', '{' and '}' in the path, and blanks, controls, '"', '\'', '<' and '>'
// in the query, are written so too, and so is a "%" that begins no escape
// ("100% off.htm" is "100%25%20off.htm"); an escape already written stays
// (so an address written once is itself again), and so does the "#"
// position.
// Anything but a web address (a path, a "file:" address, a command) stays.
std::string EncodedWebAddress(std::string_view address);
// A name as a local page means it: its "%" escapes (up to a "?" or "#")
// read as the bytes they stand for, UTF-8 read as the Windows-1252 letters
// it writes ("dir%20x/in.htm" is the file "dir x/in.htm"), or, for a letter
// Windows-1252 lacks, as the name of the disk that holds it (ProgramName).
std::string DecodedLocalName(std::string_view name);
// Name (trimmed of blanks) as the page at Holder means it:
//  - a "#" position, an empty name and a name with its own scheme or drive
//    stay as they are, but for a web address, which is written as
//    EncodedWebAddress writes it;
//  - on a web page, a rooted name ("/x.png") goes to the page's host,
//    "//host/x" to that host, any other name to the page's folder, and "."
//    and ".." steps are taken (never above the root);
//    the result is written as EncodedWebAddress writes it;
//  - on a local page, the name's escapes are read (DecodedLocalName); a
//    rooted name is then a whole path; any other name goes to the page's
//    folder, with its "." steps dropped and its ".." steps taken, so that
//    one file has one address (its visited links, its pictures), except a
//    ".." out of a link to a folder, which is left for the system to take
//    when the file is opened (links followed);
//  - a holder without a folder leaves the name as it is.
// Holder may be a folder itself (ending with "/").
std::string ResolveName(std::string_view holder, std::string_view name);

}  // namespace qx
