#include "html/url_functions.h"

#include "html/html_types.h"
#include "platform/core/text.h"

namespace qx::html {

std::string UrlDirectory(std::string_view url) {
  std::string s = TrimBlanks(url);
  const std::size_t q = s.find('?');
  if (q != std::string::npos) s.erase(q);
  const std::size_t slashes = s.find("//");
  const std::size_t from = slashes != std::string::npos ? slashes + 2 : 1;
  const std::size_t last = s.rfind('/');
  if (last != std::string::npos && last >= from && from <= s.size()) return s.substr(0, last + 1);
  return s + "/";
}

std::string CombineUrl(std::string_view baseText, std::string_view relativeText) {
  std::string base(baseText);
  std::size_t root;  // 1-based position of the root slash, 0 when none
  const std::size_t scheme = base.find("://");
  if (scheme != std::string::npos) {
    const std::size_t hostEnd = base.find('/', scheme + 3);
    root = hostEnd != std::string::npos ? hostEnd + 1 : scheme + 3;
  } else {
    const std::size_t slash = base.find('/');
    root = slash != std::string::npos ? slash + 1 : 0;
  }
  if (root != 0) {
    if (base.empty() || base.back() != '/') base += '/';
  } else {
    base += '/';
    root = base.size();
  }
  const std::string relative = TrimBlanks(relativeText);
  std::string result;
  if (relative.empty()) {
    result = base;
  } else if (relative.compare(0, 2, "//") == 0 && scheme != std::string::npos) {
    // A network-path reference: the base's scheme with the reference's host and path.
    result = base.substr(0, scheme + 1) + relative;
    const std::size_t hostEnd = result.find('/', scheme + 3);
    root = hostEnd != std::string::npos ? hostEnd + 1 : result.size();
  } else if (relative[0] != '/') {
    result = base + relative;
  } else {
    result = base.substr(0, root) + relative.substr(1);
  }
  // "/../": climb one folder, never above the root.
  for (;;) {
    const std::size_t p = result.find("/../");
    if (p == std::string::npos) break;
    if (p + 1 <= root) {
      result.erase(p + 1, 3);
      continue;
    }
    const std::size_t prev = p == 0 ? std::string::npos : result.rfind('/', p - 1);
    if (prev == std::string::npos) break;
    result.erase(prev + 1, p + 4 - (prev + 1));
  }
  for (std::size_t p; (p = result.find("/./")) != std::string::npos;) result.erase(p + 1, 2);
  return result;
}

bool IsAbsoluteUrl(std::string_view reference) {
  const std::size_t scheme = reference.find("://");
  if (scheme != std::string_view::npos) {
    const std::size_t slash = reference.find('/');
    if (scheme < slash) return true;
  }
  return LowerCase(reference).find("mailto:") != std::string::npos;
}

}  // namespace qx::html
