#include "platform/core/document_addresses.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/core/code_pages.h"
#include "platform/core/paths.h"
#include "platform/core/text.h"

namespace qx {

namespace {

// The path of a web address with "." and ".." steps taken, never above its
// root; the query and fragment stay as they are.
std::string WithoutDotSteps(const std::string& address) {
  const std::string origin = AddressOrigin(address);
  std::string path = address.substr(origin.size());
  const std::size_t tailAt = path.find_first_of("?#");
  const std::string tail = tailAt == std::string::npos ? std::string() : path.substr(tailAt);
  if (tailAt != std::string::npos) path.erase(tailAt);
  std::vector<std::string> kept;
  std::size_t from = path.empty() || path[0] != '/' ? 0 : 1;
  bool folder = false;  // the path ends in a folder
  while (from <= path.size()) {
    std::size_t end = path.find('/', from);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(from, end - from);
    folder = end < path.size() || step == "." || step == "..";
    if (step == "..") {
      if (!kept.empty()) kept.pop_back();
    } else if (step != "." && !(step.empty() && end < path.size())) {
      kept.push_back(step);
    }
    from = end + 1;
  }
  std::string out = origin + "/";
  for (std::size_t i = 0; i < kept.size(); ++i) out += (i ? "/" : "") + kept[i];
  if (folder && !kept.empty() && !kept.back().empty()) out += "/";
  return out + tail;
}

constexpr char kAddressHexDigits[] = "0123456789ABCDEF";

void PutAddressEscape(std::string& out, unsigned char b) {
  out += '%';
  out += kAddressHexDigits[b >> 4];
  out += kAddressHexDigits[b & 0x0F];
}

int AddressHexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A byte of a web address's path or query that is written as an escape.
bool EscapedInAddressPath(unsigned char c) {
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '<' || c == '>' || c == '`' || c == '{' || c == '}';
}
bool EscapedInAddressQuery(unsigned char c) {
  return c <= 0x20 || c >= 0x7F || c == '"' || c == '\'' || c == '<' || c == '>';
}

// A Windows-1252 byte as the UTF-8 bytes of its letter, each an escape.
void PutAddressUtf8Escapes(std::string& out, unsigned char b) {
  const char16_t u = Cp1252ToUnicode(b);
  if (u < 0x80) {
    PutAddressEscape(out, static_cast<unsigned char>(u));
  } else if (u < 0x800) {
    PutAddressEscape(out, static_cast<unsigned char>(0xC0 | (u >> 6)));
    PutAddressEscape(out, static_cast<unsigned char>(0x80 | (u & 0x3F)));
  } else {
    PutAddressEscape(out, static_cast<unsigned char>(0xE0 | (u >> 12)));
    PutAddressEscape(out, static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F)));
    PutAddressEscape(out, static_cast<unsigned char>(0x80 | (u & 0x3F)));
  }
}

bool IsRootedName(std::string_view name) { return !name.empty() && (name[0] == '/' || name[0] == '\\'); }

// A local path with its "." steps dropped and each ".." step taken where the
// folder it steps out of is a real folder (or none yet), so that one file has
// one address; a ".." that steps out of a link stays, for the system to take
// when the file is opened (it leads to the link target's parent).
std::string LocalWithoutDotSteps(const std::string& whole) {
  if (whole.find("/.") == std::string::npos && whole.compare(0, 2, "./") != 0) return whole;
  // A "file:" address or a drive keeps its head; the steps are its path's.
  std::string head;
  if (HasSchemeOrDrive(whole)) {
    const std::size_t colon = whole.find(':');
    std::size_t at = colon + 1;
    if (whole.compare(at, 2, "//") == 0) {
      at = whole.find('/', at + 2);
      if (at == std::string::npos) return whole;
    }
    head = whole.substr(0, at);
  }
  const std::string path = whole.substr(head.size());
  const bool rooted = !path.empty() && path[0] == '/';
  std::vector<std::string> kept;
  std::size_t from = rooted ? 1 : 0;
  bool folder = false;
  while (from <= path.size()) {
    std::size_t end = path.find('/', from);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(from, end - from);
    folder = end < path.size() || step == "." || step == "..";
    if (step == "..") {
      std::string prefix = rooted ? "/" : "";
      for (std::size_t i = 0; i < kept.size(); ++i) prefix += (i ? "/" : "") + kept[i];
      std::error_code ec;
      const bool link = !kept.empty() && std::filesystem::is_symlink(SystemName(prefix), ec);
      if (kept.empty() && rooted) {
        // Above the root is the root.
      } else if (kept.empty() || kept.back() == ".." || link) {
        kept.push_back(step);
      } else {
        kept.pop_back();
      }
    } else if (step != "." && !(step.empty() && end < path.size())) {
      kept.push_back(step);
    }
    from = end + 1;
  }
  std::string out = head + (rooted ? "/" : "");
  for (std::size_t i = 0; i < kept.size(); ++i) out += (i ? "/" : "") + kept[i];
  if (folder && !kept.empty() && !kept.back().empty() && out.back() != '/') out += "/";
  return out;
}

}  // namespace

std::string AddressOrigin(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string_view::npos || scheme == 0 || SameText(address.substr(0, scheme), "file")) return {};
  for (std::size_t i = 0; i < scheme; ++i)
    if (!std::isalpha(static_cast<unsigned char>(address[i]))) return {};
  const std::size_t path = address.find_first_of("/\\?#", scheme + 3);
  return std::string(address.substr(0, path == std::string_view::npos ? address.size() : path));
}

std::string AddressFolder(std::string_view address) {
  const std::string_view head =
      AddressOrigin(address).empty() ? address : address.substr(0, address.find_first_of("?#"));
  const std::size_t last = head.find_last_of("/\\");
  return last == std::string_view::npos ? std::string() : std::string(head.substr(0, last + 1));
}

bool HasSchemeOrDrive(std::string_view name) {
  // A scheme (or a drive letter) is a letter and then letters, digits, "+",
  // "-" or ".", up to the ":".
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
  for (std::size_t i = 1; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

std::string EncodedWebAddress(std::string_view address) {
  const std::string origin = AddressOrigin(address);
  if (origin.empty()) return std::string(address);
  std::string out = origin;
  out.reserve(address.size() + 16);
  bool query = false;
  for (std::size_t i = origin.size(); i < address.size(); ++i) {
    const auto c = static_cast<unsigned char>(address[i]);
    if (c == '#') {
      // The position is the page's own, never sent: it stays as written.
      out.append(address.substr(i));
      break;
    }
    if (c == '?') query = true;
    if (c == '%' && i + 2 < address.size() && AddressHexDigit(address[i + 1]) >= 0 &&
        AddressHexDigit(address[i + 2]) >= 0) {
      out.append(address.substr(i, 3));
      i += 2;
    } else if (c == '%') {
      // A "%" that begins no escape is a letter of the name: a valid
      // address writes it as its own escape.
      PutAddressEscape(out, c);
    } else if (!(query ? EscapedInAddressQuery(c) : EscapedInAddressPath(c))) {
      out += static_cast<char>(c);
    } else if (c >= 0x80 && !query) {
      PutAddressUtf8Escapes(out, c);
    } else {
      PutAddressEscape(out, c);
    }
  }
  return out;
}

std::string DecodedLocalName(std::string_view name) {
  const std::size_t end = std::min(name.find_first_of("?#"), name.size());
  std::string out;
  out.reserve(name.size());
  // The bytes of a run of escapes: UTF-8 there writes a letter, kept as a
  // name on the disk is kept (a letter the program's text lacks as the
  // system's bytes, marked); a byte that is no UTF-8 is the page's own.
  std::string run;
  const auto endRun = [&] {
    for (std::size_t i = 0; i < run.size();) {
      char32_t c = 0;
      const std::size_t length = DecodeUtf8(run, i, c);
      if (length == 0) {
        out += run[i++];
      } else {
        out += ProgramName(std::string_view(run).substr(i, length));
        i += length;
      }
    }
    run.clear();
  };
  for (std::size_t i = 0; i < end; ++i) {
    if (name[i] == '%' && i + 2 < end && AddressHexDigit(name[i + 1]) >= 0 && AddressHexDigit(name[i + 2]) >= 0) {
      run += static_cast<char>(AddressHexDigit(name[i + 1]) * 16 + AddressHexDigit(name[i + 2]));
      i += 2;
      continue;
    }
    endRun();
    out += name[i];
  }
  endRun();
  out.append(name.substr(end));
  return out;
}

std::string ResolveName(std::string_view holder, std::string_view nameText) {
  const std::string trimmed = TrimBlanks(nameText);
  if (trimmed.empty() || trimmed[0] == '#') return trimmed;
  if (HasSchemeOrDrive(trimmed)) return EncodedWebAddress(trimmed);
  const std::string origin = AddressOrigin(holder);
  if (origin.empty()) {
    // A local page: a rooted name is a whole path; a ".." out of a link is
    // the system's to take (links followed) when the file is opened.
    const std::string folder = AddressFolder(holder);
    if (folder.empty()) return trimmed;
    const std::string name = DecodedLocalName(trimmed);
    if (IsRootedName(name)) return name;
    return LocalWithoutDotSteps(folder + ToSlashes(name));
  }
  const std::string& name = trimmed;
  const std::string web = ToSlashes(name);
  std::string joined;
  if (web.compare(0, 2, "//") == 0)
    joined = origin.substr(0, origin.find("://") + 1) + web;
  else if (web[0] == '/')
    joined = origin + web;
  else
    joined = (holder.size() > origin.size() ? AddressFolder(holder) : origin + "/") + web;
  return EncodedWebAddress(WithoutDotSteps(joined));
}

}  // namespace qx
