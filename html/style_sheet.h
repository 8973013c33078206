// The style sheet of one document: selector keys (sorted ignoring case,
// duplicates kept) with the declarations given for each, the default style
// sheet built from the viewer's defaults, and the rule store that the
// style-sheet parser fills.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "html/style_properties.h"

namespace qx::html {

// What the sheet tells its owner (the document's section list).
class TStyleOwner {
 public:
  virtual ~TStyleOwner() = default;
  // A rule for :hover was added: links react to the mouse.
  virtual void SetLinksActive() = 0;
};

class TStyleList {
 public:
  explicit TStyleList(TStyleOwner* owner = nullptr) : Owner(owner) {}
  ~TStyleList() = default;
  TStyleList(const TStyleList&) = delete;
  TStyleList& operator=(const TStyleList&) = delete;

  void Clear();
  std::string NextSequence();
  void AddRule(const std::string& selector, std::string_view propName, const std::string& value);
  void AddEntry(const std::string& key, std::unique_ptr<TProperties> props);
  TProperties& AddCopy(const std::string& key, const TProperties& source);
  void SetLinkVariantColor(const std::string& name, std::int32_t color);
  void Initialize(const std::string& fontName, const std::string& preFontName, int fontSize, std::int32_t fontColor,
                  std::int32_t linkColor, std::int32_t visitedColor, std::int32_t hoverColor, bool underlineLinks,
                  int charset, int marginHeight, int marginWidth);

  // First entry equal to the key (ignoring case); Index is that entry or
  // where the key would be inserted.
  bool Find(std::string_view key, std::size_t& index) const;
  TProperties* FindProps(std::string_view key) const;
  std::size_t Count() const { return entries_.size(); }
  const std::string& KeyAt(std::size_t i) const { return entries_[i].first; }
  TProperties& PropsAt(std::size_t i) const { return *entries_[i].second; }

  TStyleOwner* Owner;
  int Sequence = 10;
  TProperties* DefaultProps = nullptr;

 private:
  std::vector<std::pair<std::string, std::unique_ptr<TProperties>>> entries_;
};

}  // namespace qx::html
