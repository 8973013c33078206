/*
 * Cuts a URL into its parts by position, leaving absent parts empty. SplitUrl settles the relative
 * forms first, since they yield only a path, then works out how many leading characters belong to
 * the scheme, and last divides the rest into authority and path. The digit helpers and NthPos
 * stand apart from it, and nothing here keeps state between calls.
 */
#include "net/url.h"

#include "platform/core/text.h"

namespace qx {

namespace {

// The base cut after its last '/' ("/" when it has none).
std::string CutAfterLastSlash(const std::string& base) {
  auto p = base.rfind('/');
  if (p == std::string::npos) return "/";
  return base.substr(0, p + 1);
}

bool SchemeChar(char c) { return c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); }

}  // namespace

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

int HexCharValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  return (static_cast<unsigned char>(c) & 15) + 9;
}

int NthPos(std::string_view pattern, std::string_view text, int n) {
  if (n == 0 || pattern.empty()) return 0;
  if (n > 0) {
    std::size_t from = 0;
    for (int i = 0; i < n; ++i) {
      std::size_t p = text.find(pattern, from);
      if (p == std::string_view::npos) return static_cast<int>(text.size()) + 1;
      if (i == n - 1) return static_cast<int>(p) + 1;
      from = p + 1;
    }
    return static_cast<int>(text.size()) + 1;
  }
  std::size_t end = text.size();
  for (int i = 0; i < -n; ++i) {
    if (end < pattern.size()) return 0;
    std::size_t p = text.rfind(pattern, end - pattern.size());
    if (p == std::string_view::npos) return 0;
    if (i == -n - 1) return static_cast<int>(p) + 1;
    if (p == 0) return 0;
    // The next match has to start at least one character further left, but may overlap this one,
    // as in the forward search: "aa" in "aaa" is at 2 for n = -1 and at 1 for n = -2.
    end = p + pattern.size() - 1;
  }
  return 0;
}

void SplitUrl(const std::string& url, std::string& path, std::string& proto, std::string& user, std::string& password,
              std::string& host, std::string& port) {
  std::string base = path;
  path.clear();
  proto.clear();
  user.clear();
  password.clear();
  host.clear();
  port.clear();
  if (url.empty()) return;

  if (url.rfind("./", 0) == 0) {
    path = CutAfterLastSlash(base) + url.substr(2);
    return;
  }
  if (url.rfind("../", 0) == 0) {
    base = CutAfterLastSlash(base);
    std::string rest = url.substr(3);
    for (;;) {
      // Without its trailing slash, the base loses one directory at the next cut: from "/a/b/c",
      // "../x" passes "/a/b/" and "/a/b" and gives "/a/x". At the root the cut returns "/" again,
      // so surplus "../" steps stay there.
      if (!base.empty()) base.pop_back();
      base = CutAfterLastSlash(base);
      if (rest.rfind("../", 0) != 0) break;
      rest = rest.substr(3);
    }
    path = base + rest;
    return;
  }

  std::size_t start = 0;  // characters before the authority
  std::size_t sep = url.find("://");
  if (sep != std::string::npos) {
    std::string scheme = LowerCase(url.substr(0, sep));
    bool ok = true;
    for (char c : scheme) ok = ok && SchemeChar(c);
    if (ok) {
      proto = scheme;
      start = sep + 3;
    } else {
      proto = "http";
    }
  } else if (url[0] == '/') {
    proto = "http";
    if (url.size() > 1 && url[1] != '/') {
      path = url;
      return;
    }
    start = 1;
  } else if (StartsText("http:", url)) {
    proto = "http";
    if (url.size() > 6 && url[6] != '/') {
      path = url.substr(5);
      return;
    }
    start = std::min<std::size_t>(6, url.size());
  } else if (StartsText("mailto:", url)) {
    proto = "mailto";
    start = url.find(':') + 1;
  }

  std::string rest = url.substr(std::min(start, url.size()));
  std::size_t slash = rest.find('/');
  std::size_t query = rest.find('?');
  // npos is the largest value, so the minimum picks whichever mark exists. A '?' before any slash
  // starts the path itself.
  std::size_t cut = std::min(slash, query);
  if (cut == std::string::npos) cut = rest.size();
  path = rest.substr(cut);
  std::string authority = rest.substr(0, cut);

  std::size_t c = authority.rfind(':');
  std::size_t d = authority.rfind('@');
  bool hasC = c != std::string::npos, hasD = d != std::string::npos;
  if (!hasC && !hasD) {
    host = authority;
  } else if (hasC && (!hasD || d < c)) {
    port = authority.substr(c + 1);
    host = hasD ? authority.substr(d + 1, c - d - 1) : authority.substr(0, c);
  } else {
    host = authority.substr(d + 1);
  }
  if (hasD) {
    std::string info = authority.substr(0, d);
    std::size_t colon = info.find(':');
    if (colon == std::string::npos) {
      user = info;
    } else {
      user = info.substr(0, colon);
      password = info.substr(colon + 1);
    }
  }
}

}  // namespace qx
