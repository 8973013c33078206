#pragma once
// Colour rules of the colour-rule memo and the scanners that find the
// stretches each rule colours: keywords, text between a begin and an end
// marker, text from a begin marker to the end of its line, or stretches the
// host supplies.  Every stretch found is reported as a key descriptor.
// Window-free: the memo runs these over the visible part of its text.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/color.h"

namespace qx {

// KeyStart of a free or cancelled descriptor.
constexpr std::int32_t kFreeKey = 2147483647;

// One coloured stretch: offsets of its first and last character (inclusive).
struct TKeyDescr {
  std::int32_t KeyStart = kFreeKey;
  std::int32_t KeyEnd = 0;
  TColor KeyColor = 0;
  std::uint8_t ZOrder = 0;
  std::uint8_t IsKeyword = 0;
  std::uint8_t Spare[2] = {0, 0};
  bool operator==(const TKeyDescr&) const = default;
};
static_assert(sizeof(TKeyDescr) == 16);

enum TKeyDrawingType { dtKeyShow, dtEventDraw, dtBeginEnd, dtBeginLineEnd };

// A colour written in a rule line: one of sixteen names, or hexadecimal
// RRGGBB (with or without "#"); an empty text gives `empty`, anything else
// white.
TColor ParseRuleColor(std::string_view text, TColor empty);

class TColorRule;
class TDrawRules;

// The host's stretches for a dtEventDraw rule: given the text from the scan
// position to the visible end, fills up to a.size() descriptors with offsets
// from that position and sets count.
using TDrawEvent =
    std::function<void(TColorRule& sender, std::string_view fromText, std::vector<TKeyDescr>& a, int& count)>;

class TColorRule {
 public:
  // Longest keyword and marker texts kept; longer ones are cut.
  static constexpr int kMaxKeyword = 30;
  static constexpr int kMaxMarker = 6;
  static constexpr int kMaxMarkers = 40;
  static constexpr int kMaxColors = 41;

  explicit TColorRule(TDrawRules* collection = nullptr) : collection_(collection) {}

  std::uint8_t ZOrder = 0;
  std::string IntChar;
  int KeyMaxHeight = 1;
  TKeyDrawingType KeyDrawingType = dtBeginEnd;
  bool KeyCase = false;
  bool Enabled = true;
  bool PartWord = false;
  TColor DefKeyColor = 255;
  TColor KeySelColor = 65535;
  TColor KeyBrushColor = clWindow;

  const std::vector<std::string>& Keywords() const { return keywords_; }
  void SetKeywords(const std::vector<std::string>& lines);
  const std::vector<std::string>& KeyBegEndLst() const { return begEnd_; }
  void SetKeyBegEndLst(const std::vector<std::string>& lines);
  const std::vector<std::string>& KeyLineEndLst() const { return lineEnd_; }
  void SetKeyLineEndLst(const std::vector<std::string>& lines);

  // Copies another rule's settings and lists (not KeySelColor, not IntChar).
  void Assign(const TColorRule& source);

  // Rebuilds the tables for the rule's mode; true when the rule has content.
  bool Prepare();

  // Appends this rule's stretches in text from `from` on; no search starts
  // beyond `limit`.  Offsets count from the start of text.
  void Scan(std::string_view text, int from, int limit, std::vector<TKeyDescr>& out);

  // The compiled keyword string: "*", then per keyword the keyword, "*+",
  // the colour number as a character, "*".
  const std::string& KeywordString() const { return keywordString_; }
  const std::vector<TColor>& ColorTable() const { return colors_; }

  struct Marker {
    std::string Begin;
    std::string End;
    TColor Color = 0;
    int Found = -1;
  };
  const std::vector<Marker>& Markers() const { return markers_; }

 private:
  void BuildKeywords(const std::vector<std::string>& lines);
  void FillBegEnd(const std::vector<std::string>& lines);
  void FillLineEnd(const std::vector<std::string>& lines);
  void ScanKeywords(std::string_view text, int from, std::vector<TKeyDescr>& out);
  void ScanMarkers(std::string_view text, int from, int limit, bool toLineEnd, std::vector<TKeyDescr>& out);
  void ScanEvent(std::string_view text, int from, std::vector<TKeyDescr>& out);

  struct Keyword {
    std::string Text;
    int Color = 0;
  };
  TDrawRules* collection_;
  std::vector<std::string> keywords_, begEnd_, lineEnd_;
  std::string keywordString_ = "*";
  std::vector<Keyword> words_;
  std::vector<TColor> colors_;
  std::vector<Marker> markers_;
  std::string upper_;
};

// The memo's collection of rules.
class TDrawRules {
 public:
  TDrawRules() = default;
  TDrawRules(const TDrawRules&) = delete;
  TDrawRules& operator=(const TDrawRules&) = delete;

  TColorRule& Add();
  int Count() const { return static_cast<int>(rules_.size()); }
  TColorRule& Items(int i) { return *rules_[static_cast<size_t>(i)]; }
  const TColorRule& Items(int i) const { return *rules_[static_cast<size_t>(i)]; }
  void Clear();
  void Assign(const TDrawRules& source);

  // Prepares every rule while the rules have had no content yet.
  void Prepare();
  bool NeedsPreparing() const { return needsPreparing_; }
  void SetNeedsPreparing() { needsPreparing_ = true; }

  // The host's stretches for dtEventDraw rules and how many it may give.
  TDrawEvent OnDraw;
  int ColorLimMax = 0;

 private:
  std::vector<std::unique_ptr<TColorRule>> rules_;
  bool needsPreparing_ = true;
};

}  // namespace qx
