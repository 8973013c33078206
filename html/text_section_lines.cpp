// A text section's lines: the text broken into lines against the indents
// beside it and aligned, its widths for the table layout, the lines painted,
// and what lies at a point, where a character stands, a text searched for and
// document indexes mapped to source positions.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

#include "html/image_map.h"
#include "html/section_list.h"
#include "html/text_section.h"
#include "html/text_section_internal.h"
#include "platform/core/text.h"

namespace qx::html {

namespace {

int Width(const TFontObj& f, std::string_view text, int n) { return PartialTextWidth(f.Font, text, n); }

}  // namespace

// ---- layout -------------------------------------------------------------------

const TImageObjList& TSection::Images() const {
  static const TImageObjList none;
  return items_ ? items_->Images : none;
}

const TFormControlList& TSection::Controls() const {
  static const TFormControlList none;
  return items_ ? items_->Controls : none;
}

int TSection::ByteTypeAt(int index) const {
  if (index < 0 || index >= static_cast<int>(Text.size())) return kSingleByte;
  int at = 0;
  const TFontObj* run = Fonts.FontObjAt(index, at);
  if (!run) return kSingleByte;
  const TLeadBytes& lead = run->Font->LeadBytes;
  auto isLead = [&](int i) { return lead.test(static_cast<unsigned char>(Text[static_cast<std::size_t>(i)])); };
  int count = 0;
  for (int k = index - 1; k >= run->StartIndex && isLead(k); --k) ++count;
  if (count % 2 == 1) return kTrailByte;
  return isLead(index) ? kLeadByte : kSingleByte;
}

int TSection::NextFontChange(int index) const {
  const std::size_t after = Fonts.FirstStartAfter(index);
  return after < Fonts.Items.size() ? Fonts.Items[after]->StartIndex : static_cast<int>(Text.size());
}

const TFontObj& TSection::RunAt(int index, TRunCursor& runs) const {
  runs.After = Fonts.FirstStartAfterFrom(index, runs.After);
  // Before the first run's start the first run answers.
  return RunOf(runs);
}

int TSection::RunEndOf(const TRunCursor& runs) const {
  return runs.After < Fonts.Items.size() ? Fonts.Items[runs.After]->StartIndex : static_cast<int>(Text.size());
}

int TSection::TextRunEnd(int index, int limit, TTextCursor* nextItem, TRunCursor* runs) const {
  int change;
  if (runs) {
    runs->After = Fonts.FirstStartAfterFrom(index, runs->After);
    change = RunEndOf(*runs);
  } else {
    change = NextFontChange(index);
  }
  int end = std::min(limit, change);
  if (!itemChars_) return end;
  if (nextItem) {
    if (!nextItem->Holds(index)) {
      const std::string_view rest = std::string_view(Text).substr(static_cast<std::size_t>(index));
      const auto found = [&](char c) {
        const void* at = std::memchr(rest.data(), c, rest.size());
        return at ? index + static_cast<int>(static_cast<const char*>(at) - rest.data())
                  : static_cast<int>(Text.size());
      };
      nextItem->From = index;
      nextItem->At = std::min(found(ImageChar), found(ControlChar));
    }
    return std::min(end, nextItem->At);
  }
  for (int k = index; k < end; ++k)
    if (IsItem(k)) return k;
  return end;
}

bool TSection::IsItem(int index) const {
  const char c = Text[static_cast<std::size_t>(index)];
  return c == ImageChar || c == ControlChar;
}

int TSection::ControlWidth(int index) const {
  int spaceLeft = 0, spaceRight = 0;
  const int w = Controls().WidthAt(index, spaceLeft, spaceRight);
  return w < 0 ? 0 : w + spaceLeft + spaceRight;
}

int TSection::ItemWidth(int index) const {
  if (Text[static_cast<std::size_t>(index)] == ControlChar) return ControlWidth(index);
  const TFloatingObj* obj = Images().FindAt(index);
  if (!obj || obj->Floating()) return 0;
  return obj->ImageWidth + obj->HSpaceLeft + obj->HSpaceRight;
}

int TSection::RunWidth(int start, int count, bool dropTrailing, TRunCursor* runs) const {
  if (dropTrailing)
    while (count > 1) {
      const std::size_t last = static_cast<std::size_t>(start + count - 1);
      if ((IsSpace(Text[last]) || Text[last] == BreakChar) && BreakFlags[last])
        --count;
      else
        break;
    }
  int w = 0;
  int i = start;
  const int end = start + count;
  TRunCursor own;
  TRunCursor& cursor = runs ? *runs : own;
  while (i < end) {
    if (IsItem(i)) {
      w += ItemWidth(i);
      ++i;
      continue;
    }
    // TextRunEnd moved the cursor to I.
    const int runEnd = TextRunEnd(i, end, nullptr, &cursor);
    const TFontObj& f = RunOf(cursor);
    w += Width(f, std::string_view(Text).substr(static_cast<std::size_t>(i)), runEnd - i) + f.Overhang();
    i = runEnd;
  }
  return w;
}

int TSection::FitCount(int start, int maxCount, IndentManagerBasic& indents, int y, bool firstLine,
                       std::vector<TFloatingObj*>& below, int& floatHeight, TFitCursors& cursors) {
  int m = maxCount;
  bool breakFound = false;
  // The text is searched for the next break once the lines have passed the
  // last one found, not once for every line.
  TTextCursor& next = cursors.NextBreak;
  if (!next.Holds(start)) {
    const std::size_t brk = Text.find(BreakChar, static_cast<std::size_t>(start));
    next.From = start;
    next.At = brk == std::string::npos ? static_cast<int>(Text.size()) : static_cast<int>(brk);
  }
  if (next.At < start + maxCount) {
    if (next.At == start) return 1;
    m = next.At - start;
    breakFound = true;
  }
  const int leftIndent = indents.LeftIndent(y), rightSide = indents.RightSide(y);
  // Floats are placed only in a text with pictures: the indents of one
  // without stay as read here while its line is placed.
  cursors.IndentsKnown = Images().Empty();
  cursors.IndentsY = y;
  cursors.LeftIndent = leftIndent;
  cursors.RightSide = rightSide;
  const int left = leftIndent + (firstLine ? FirstIndent() : 0);
  const int available = rightSide - left;
  if (firstLine && Images().Empty() && Controls().Items.empty() && m * Fonts.Items.front()->MaxCharWidth() <= available)
    return m + (breakFound ? 1 : 0);
  int used = 0, count = 0;
  bool atLineStart = true;
  while (count < m) {
    const int i = start + count;
    if (Text[static_cast<std::size_t>(i)] == ControlChar) {
      const int w = ControlWidth(i);
      if (used + w > available) return count;
      used += w;
      ++count;
      atLineStart = false;
      continue;
    }
    if (Text[static_cast<std::size_t>(i)] == ImageChar) {
      TFloatingObj* obj = Images().FindAt(i);
      if (!obj) {
        ++count;
        continue;
      }
      const int w = obj->ImageWidth + obj->HSpaceLeft + obj->HSpaceRight;
      const int h = obj->ImageHeight + obj->VSpaceTop + obj->VSpaceBottom;
      if (!obj->Floating()) {
        if (used + w > available) return count;
        used += w;
        ++count;
        atLineStart = false;
        continue;
      }
      if (std::find(items_->Placed.begin(), items_->Placed.end(), obj) != items_->Placed.end()) {
        // Placed by an earlier try of this line: its edge already narrows it.
        ++count;
        continue;
      }
      obj->PaintY = y;
      if (!atLineStart) {
        below.push_back(obj);
        ++count;
        continue;
      }
      used += w;
      if (used <= available) {
        AddFloatingObject(indents, y, obj);
        items_->Placed.push_back(obj);
        floatHeight = std::max(floatHeight, h);
        floatBottom_ = std::max(floatBottom_, y + h);
        ++count;
        continue;
      }
      if (count > 0 || indents.NextChangeY(y) > y) return count;
      AddFloatingObject(indents, y, obj);
      items_->Placed.push_back(obj);
      floatHeight = std::max(floatHeight, h);
      floatBottom_ = std::max(floatBottom_, y + h);
      return count + 1;
    }
    atLineStart = false;
    const int runEnd = TextRunEnd(i, start + m, &cursors.NextItem, &cursors.Runs);
    const TFontObj& f = RunOf(cursors.Runs);
    const std::string_view run = std::string_view(Text).substr(static_cast<std::size_t>(i));
    const int room = available - used - f.Overhang();
    // Widths grow with the number of characters: the longest prefix that
    // fits is found by doubling from the start and then halving, so a line
    // costs what it holds, not what is left of the paragraph. The width of
    // the part that fits is kept, not measured again.
    const int length = runEnd - i;
    int fit = 0, fitWidth = 0, over = 1;
    // Most runs are short and fit whole: one measurement tells (a long run
    // is never measured whole for each of its lines).
    constexpr int kWholeRun = 256;
    if (length <= kWholeRun) {
      if (const int whole = Width(f, run, length); whole <= room) {
        fit = length;
        fitWidth = whole;
        over = length + 1;
      }
    }
    for (int w; over <= length && (w = Width(f, run, over)) <= room;) {
      fit = over;
      fitWidth = w;
      over = over > length / 2 ? length + 1 : over * 2;
    }
    over = std::min(over, length + 1);
    while (over - fit > 1) {
      const int mid = fit + (over - fit) / 2;
      const int w = Width(f, run, mid);
      if (w <= room) {
        fit = mid;
        fitWidth = w;
      } else {
        over = mid;
      }
    }
    count += fit;
    if (fit < runEnd - i) return count;
    used += fitWidth;
  }
  return count + (breakFound ? 1 : 0);
}

void TSection::AddBlankLine(int start, int height, int& y) {
  LineRec newLine;
  LineRec* line = &newLine;
  line->Start = start;
  line->TextHeight = height;
  line->FullHeight = height;
  Lines.push_back(newLine);
  SectionHeight += height;
  y += height;
}

void TSection::CompleteLine(int start, int count, bool lastLine, bool firstLine, int x, int& y,
                            IndentManagerBasic& indents, std::vector<TFloatingObj*>& below, int floatHeight,
                            const TFitCursors* known) {
  LineRec newLine;
  LineRec* line = &newLine;
  line->Start = start;
  line->CharCount = count;
  bool onlyItems = !(count == 1 && Text[static_cast<std::size_t>(start)] == BreakChar);
  for (int i = start; i < start + count && onlyItems; ++i) {
    const char c = Text[static_cast<std::size_t>(i)];
    if (c != ImageChar && c != ControlChar && c != BreakChar) onlyItems = false;
  }
  if (!onlyItems) {
    TRunCursor runs;
    for (int i = start; i < start + count; i = RunEndOf(runs)) {
      const TFontObj& f = RunAt(i, runs);
      line->TextHeight = std::max(line->TextHeight, f.LineHeight());
      line->Descent = std::max(line->Descent, f.Descent());
    }
  }
  int before = 0, after = 0;
  if (LineSpacing > line->TextHeight) {
    const int d = LineSpacing - line->TextHeight;
    before = d / 2;
    after = d - before;
  }
  // Room above and below the text for an item of height H standing on the
  // line: at the top it hangs below the text, in the middle it spreads both
  // ways, on the baseline it rises above it; a control standing at the
  // bottom reaches down to the line's bottom, below the baseline.
  auto makeRoom = [&](ItemAlign align, int h, bool control) {
    int t = line->TextHeight;
    switch (align) {
      case ATop: after = std::max(after, h - t); break;
      case AMiddle: {
        if (t == 0) {
          int at = 0;
          t = Fonts.FontObjAt(start, at)->LineHeight();
        }
        const int half = (h - t) / 2;
        after = std::max(after, half);
        before = std::max(before, h - t - half);
        break;
      }
      default:
        before = std::max(before, h - t + (control && align != ABaseline ? 0 : line->Descent));
        break;
    }
  };
  // Only a text with items has items standing on its lines.
  for (int i = start; itemChars_ && i < start + count; ++i) {
    const char c = Text[static_cast<std::size_t>(i)];
    if (c == ImageChar) {
      TFloatingObj* obj = Images().FindAt(i);
      if (!obj || obj->Floating()) continue;
      obj->PaintY = y;
      makeRoom(obj->Align, obj->ImageHeight + obj->VSpaceTop + obj->VSpaceBottom, false);
    } else if (c == ControlChar) {
      TFormControlObj* control = Controls().FindAt(i);
      if (!control) continue;
      control->ControlY = y;
      ItemAlign align = ABottom;
      const int h = Controls().HeightAt(i, align);
      if (h >= 0) makeRoom(align, h, true);
    }
  }
  const bool readBefore = known && known->IndentsKnown && known->IndentsY == y;
  const int left = (readBefore ? known->LeftIndent : indents.LeftIndent(y)) + (firstLine ? FirstIndent() : 0);
  const int right = readBefore ? known->RightSide : indents.RightSide(y);
  // A line at the left edge is placed without its width: a text without
  // items is not measured for it (measuring one with items sizes them).
  const bool placedByWidth = Alignment == 2 || Alignment == 3 || (Alignment != 1 && !lastLine);
  const int w = placedByWidth || itemChars_ ? RunWidth(start, count, true) : 0;
  switch (Alignment) {
    case 2: line->Indent = (left + right - w) / 2 - x; break;
    case 3: line->Indent = right - x - w; break;
    default:
      line->Indent = left - x;
      if (Alignment != 1 && !lastLine) {
        line->StretchPixels = right - left - w;
        if (count > 1) {
          const auto from = Text.begin() + start;
          line->StretchSpaces = static_cast<int>(std::count(from, from + (count - 1), ' '));
        }
      }
  }
  line->SideWidth = right - left;
  line->SpaceBefore = before;
  line->SpaceAfter = after;
  const int h = line->TextHeight + before + after;
  line->FullHeight = std::max(h, floatHeight);
  SectionHeight += h;
  y += h;
  // Floats met inside the line hang below it.
  for (TFloatingObj* obj : below) {
    const int fh = obj->ImageHeight + obj->VSpaceTop + obj->VSpaceBottom;
    AddFloatingObject(indents, y, obj);
    items_->Placed.push_back(obj);
    line->FullHeight = std::max(line->FullHeight, h + fh);
    floatBottom_ = std::max(floatBottom_, y + fh);
  }
  below.clear();
  Lines.push_back(newLine);
}

int TSection::DoubleByteBreak(int start, int fit) const {
  const int after = start + fit;
  auto at = [&](int i) { return Text[static_cast<std::size_t>(i)]; };
  // A double-byte character, an image or a control may start a line.
  if (after < static_cast<int>(Text.size()) &&
      (at(after) == ImageChar || at(after) == ControlChar || ByteTypeAt(after) == kLeadByte))
    return fit;
  for (int k = after; k > start; --k) {
    const int type = ByteTypeAt(k);
    if (type == kLeadByte) return k - start;
    if (type == kTrailByte || IsSpace(at(k)) || at(k) == ImageChar || at(k) == ControlChar) return k - start + 1;
  }
  return fit;
}

int TSection::Layout(THtmlCanvas& canvas, int x, int y, int, int, int width, int, IndentManagerBasic& indents,
                     int& maxWidth, int& docIndex) {
  layoutX_ = x;
  OriginY = TopY = PaintTop = y;
  FirstIndex = docIndex;
  Lines.clear();
  SectionHeight = 0;
  int drop = 0;
  if (ClearSides != 0) {
    int leftY = 0, rightY = 0;
    indents.ClearPositions(leftY, rightY);
    const int clearY = ClearSides == 1 ? leftY : ClearSides == 2 ? rightY : std::max(leftY, rightY);
    drop = std::max(0, clearY - y);
  }
  const int length = static_cast<int>(Text.size());
  if (length == 0) {
    SectionHeight = PaintHeight = drop;
    BottomY = PaintBottom = y + drop;
    maxWidth = 0;
    return drop;
  }
  if (FirstIndentPercent() != 0) SetFirstIndent(width * FirstIndentPercent() / 100);
  maxWidth = std::min(indents.RightSide(y) - indents.LeftIndent(y), width);
  for (const auto& obj : Images().Items) {
    int at = 0;
    obj->SizeFor(OwnerList, canvas, Fonts.FontObjAt(obj->Pos, at), maxWidth);
    maxWidth = std::max(maxWidth, obj->ImageWidth);
  }
  for (const TFormControlObj* control : Controls().Items)
    if (control->Control) maxWidth = std::max(maxWidth, control->Control->Width());
  floatBottom_ = 0;
  if (items_) items_->Placed.clear();
  std::vector<TFloatingObj*> below;
  TFitCursors cursors;
  if (drop > 0) AddBlankLine(0, drop, y);
  int start = 0;
  while (start < length) {
    const bool firstLine = start == 0;
    const int remaining = length - start;
    int floatHeight = 0;
    below.clear();
    cursors.IndentsKnown = false;
    const int fit = Preformatted ? 0 : FitCount(start, remaining, indents, y, firstLine, below, floatHeight, cursors);
    if ((fit == 0 || Preformatted) && indents.NextChangeY(y) > y) {
      AddBlankLine(start, indents.NextChangeY(y) - y, y);
      continue;
    }
    int n = Preformatted ? remaining : std::max(fit, 1);
    bool lastLine = n >= remaining;
    auto spaceAt = [&](int i) { return i < length && IsSpace(Text[static_cast<std::size_t>(i)]); };
    auto takeSpaces = [&] {
      while (spaceAt(start + n)) ++n;
      lastLine = start + n >= length;
    };
    if (!lastLine) {
      const int lastFit = start + n - 1;
      const char c = Text[static_cast<std::size_t>(lastFit)];
      const char next = Text[static_cast<std::size_t>(lastFit + 1)];
      const bool lastMayBreak = BreakFlags[static_cast<std::size_t>(lastFit)];
      if (((IsSpace(c) || c == ImageChar || c == ControlChar) && lastMayBreak) || c == BreakChar) {
        takeSpaces();
      } else if (DoubleByte) {
        n = DoubleByteBreak(start, n);
        lastLine = start + n >= length;
      } else if (IsSpace(next)) {
        takeSpaces();
      } else if ((next == ImageChar || next == ControlChar) && lastMayBreak) {
        // The line ends before the item.
      } else {
        int k = lastFit;
        bool found = false;
        while (k >= start) {
          const char ck = Text[static_cast<std::size_t>(k)];
          const bool item = ck == ImageChar || ck == ControlChar;
          const bool candidate = k == start ? item : (IsSpace(ck) || ck == '-' || ck == '?' || item);
          if (candidate && BreakFlags[static_cast<std::size_t>(k)]) {
            found = true;
            break;
          }
          --k;
        }
        if (found) {
          n = k - start + 1;
          takeSpaces();
        } else {
          // One word longer than the line.
          int j = lastFit;
          while (j < length - 1) {
            const char cj = Text[static_cast<std::size_t>(j)];
            const char cn = Text[static_cast<std::size_t>(j + 1)];
            const bool nextMayBreak = BreakFlags[static_cast<std::size_t>(j + 1)];
            if ((cj == '-' || cj == '?') && nextMayBreak) break;
            if ((IsSpace(cn) || cn == BreakChar || cn == ImageChar || cn == ControlChar) && nextMayBreak) break;
            ++j;
          }
          n = j - start + 1;
          takeSpaces();
          if (start + n < length && Text[static_cast<std::size_t>(start + n)] == BreakChar) ++n;
          if (indents.NextChangeY(y) > y) {
            AddBlankLine(start, indents.NextChangeY(y) - y, y);
            continue;
          }
          maxWidth = std::max(maxWidth, RunWidth(start, n, true));
          lastLine = start + n >= length;
        }
      }
    }
    CompleteLine(start, n, lastLine, firstLine, x, y, indents, below, floatHeight, &cursors);
    start += n;
  }
  return EndPlacement(docIndex);
}

int TSection::EndPlacement(int& docIndex) {
  docIndex += IndexCount;
  if (OwnerList && OwnerList->MarkerBaseline && *OwnerList->MarkerBaseline == 0 && !Lines.empty()) {
    const LineRec& first = Lines.front();
    *OwnerList->MarkerBaseline = OriginY + first.TextHeight + first.SpaceBefore - first.Descent;
  }
  PaintHeight = std::max(floatBottom_ - OriginY, SectionHeight);
  BottomY = OriginY + SectionHeight;
  PaintBottom = OriginY + PaintHeight;
  return SectionHeight;
}

bool TSection::MovableLaidOut() const {
  // The lines of a section without items or clearing depend on its place
  // only through the indents beside it.
  return TopY != kNotLaidOutY && ClearSides == 0 && Images().Empty() && Controls().Items.empty();
}

int TSection::MoveLaidOut(int y, int& docIndex) {
  // What Layout does at Y with the lines it would break as they are.
  OriginY = TopY = PaintTop = y;
  FirstIndex = docIndex;
  if (Text.empty()) {
    PaintHeight = SectionHeight;
    BottomY = PaintBottom = y + SectionHeight;
    return SectionHeight;
  }
  return EndPlacement(docIndex);
}

void TSection::WidthRange(THtmlCanvas& canvas, int& minWidth, int& maxWidth) {
  if (CachedMinWidth >= 1 && Images().Empty()) {
    // A width found for a block's own width may have left the widest
    // stretch for later.
    if (CachedMaxWidth == kMaxWidthUnknown) CachedMaxWidth = WidestStretch();
    minWidth = CachedMinWidth;
    maxWidth = CachedMaxWidth;
    return;
  }
  minWidth = maxWidth = 0;
  const int length = static_cast<int>(Text.size());
  if (length == 0) return;
  int floatSum = 0, widestImage = 0;
  for (const auto& obj : Images().Items) {
    int at = 0;
    obj->SizeFor(OwnerList, canvas, Fonts.FontObjAt(obj->Pos, at), 0);
    if (obj->PercentWidth) continue;
    if (obj->Floating()) {
      floatSum += obj->ImageWidth + obj->HSpaceLeft + obj->HSpaceRight;
      if (obj->Pos >= 0 && obj->Pos < length) BreakFlags.Set(static_cast<std::size_t>(obj->Pos), true);
    } else {
      widestImage = std::max(widestImage, obj->ImageWidth);
    }
  }
  bool oneWord = false;
  minWidth = WidestWord(&oneWord);
  maxWidth = oneWord ? minWidth : WidestStretch();
  maxWidth += floatSum;
  minWidth = std::max({minWidth, floatSum, widestImage});
  CachedMinWidth = minWidth;
  CachedMaxWidth = maxWidth;
}

int TSection::MinWidth(THtmlCanvas& canvas) {
  // With items the widths come together (the items are sized on the way).
  if (!Images().Empty()) return TSectionBase::MinWidth(canvas);
  if (CachedMinWidth >= 1) return CachedMinWidth;
  if (Text.empty()) return 0;
  bool oneWord = false;
  const int minWidth = WidestWord(&oneWord);
  CachedMinWidth = minWidth;
  // A width below 1 is not kept (it is found again when asked): the pair is
  // left as WidthRange leaves it.
  CachedMaxWidth = oneWord ? minWidth : minWidth >= 1 ? kMaxWidthUnknown : WidestStretch();
  return minWidth;
}

int TSection::MinWidthOver(THtmlCanvas& canvas, int limit) {
  if (CachedMinWidth >= 1 && Images().Empty()) return CachedMinWidth;
  // Only the words of a text of single-byte runs without items, indented
  // by pixels, are bounded here; the others are measured.
  if (Text.empty() || itemChars_ || DoubleByte || FirstIndentPercent() != 0) return MinWidth(canvas);
  // A word of N bytes over K runs measures at most N times the widest byte
  // and K (at most N) overhangs.
  int perByte = 0;
  for (const auto& run : Fonts.Items) {
    const int widest = FontMetricsService().WidestByte(run->Font.Spec(), run->Font.CodePage());
    if (widest < 0) return MinWidth(canvas);
    perByte = std::max(perByte, widest + std::max(0, run->Overhang()));
  }
  const int room = limit - std::max(0, FirstIndent());
  if (room < perByte) return MinWidth(canvas);
  if (perByte == 0) return 0;
  // Words of Bytes bytes at most fit. A word is a stretch between the
  // characters that may end one (with a hyphen or question mark that ends
  // it): every stretch must be shorter than Bytes. The text is looked at
  // from the far end of each window of Bytes characters back to the last
  // character that may end a word in it, and the next window starts after
  // that one (a window is looked at for about a word, not whole).
  const int bytes = room / perByte;
  static constexpr auto kMayEnd = [] {
    std::array<bool, 256> ends{};
    for (const char c : {'\0', ImageChar, BreakChar, ' ', '-', '?'}) ends[static_cast<unsigned char>(c)] = true;
    return ends;
  }();
  const int length = static_cast<int>(Text.size());
  const char* text = Text.data();
  for (int j = bytes - 1; j < length;) {
    int k = j;
    while (k > j - bytes &&
           !(kMayEnd[static_cast<unsigned char>(text[k])] && BreakFlags[static_cast<std::size_t>(k)]))
      --k;
    if (k == j - bytes) return MinWidth(canvas);
    j = k + bytes;
  }
  return 0;
}

int TSection::WithFirstIndent(int start, int w) const {
  if (start != 0) return w;
  const int percent = FirstIndentPercent();
  if (percent != 0 && percent < 100) return w * 100 / (100 - percent);
  return w + FirstIndent();
}

int TSection::WidestStretch() const {
  int maxWidth = 0;
  const int length = static_cast<int>(Text.size());
  // The stretches are measured in order: one run cursor follows the walk.
  TRunCursor runs;
  for (int s = 0; s < length;) {
    const std::size_t brk = Text.find(BreakChar, static_cast<std::size_t>(s));
    const int e = brk == std::string::npos ? length : static_cast<int>(brk);
    if (e > s) maxWidth = std::max(maxWidth, WithFirstIndent(s, RunWidth(s, e - s, false, &runs)));
    s = e + 1;
  }
  return maxWidth;
}

int TSection::WidestWord(bool* oneWord) const {
  if (oneWord) *oneWord = false;
  int minWidth = 0;
  const int length = static_cast<int>(Text.size());
  auto withIndent = [this](int start, int w) { return WithFirstIndent(start, w); };
  // The words are measured in order: one run cursor follows the walk.
  TRunCursor runs;
  auto endsWord = [&](int i) {
    const char c = Text[static_cast<std::size_t>(i)];
    return (c == 0 || c == ImageChar || c == BreakChar || IsSpace(c) || c == '-' || c == '?') &&
           BreakFlags[static_cast<std::size_t>(i)];
  };
  int s = 0;
  while (s < length && IsSpace(Text[static_cast<std::size_t>(s)])) ++s;
  if (DoubleByte) {
    // Every double-byte character is a word of its own: a word also ends
    // before a lead byte, and a trail byte stays with its lead byte.
    auto separates = [&](int i) {
      const char c = Text[static_cast<std::size_t>(i)];
      return (c == ImageChar || c == BreakChar || IsSpace(c)) && BreakFlags[static_cast<std::size_t>(i)];
    };
    while (s < length && separates(s)) ++s;
    while (s < length) {
      int e = s + 1;
      while (e < length && !separates(e) &&
             !(ByteTypeAt(e) == kLeadByte && BreakFlags[static_cast<std::size_t>(e)]))
        ++e;
      minWidth = std::max(minWidth, withIndent(s, RunWidth(s, e - s, false, &runs)));
      s = e;
      while (s < length && separates(s)) ++s;
    }
    return minWidth;
  }
  // The characters that may end a word (when a break may follow them).
  static constexpr auto kMayEnd = [] {
    std::array<bool, 256> ends{};
    for (const char c : {'\0', ImageChar, BreakChar, ' ', '-', '?'}) ends[static_cast<unsigned char>(c)] = true;
    return ends;
  }();
  const std::string_view text = Text;
  while (s < length) {
    int e = s;
    while (e < length && !(kMayEnd[static_cast<unsigned char>(text[static_cast<std::size_t>(e)])] && endsWord(e))) ++e;
    // A hyphen or question mark stays with its word.
    const int wordEnd =
        e < length && (Text[static_cast<std::size_t>(e)] == '-' || Text[static_cast<std::size_t>(e)] == '?') ? e + 1
                                                                                                             : e;
    if (wordEnd > s) {
      // A word inside one run of a text without items is measured at once,
      // as RunWidth measures it.
      int w = 0;
      bool measured = false;
      if (!itemChars_)
        if (const TFontObj& f = RunAt(s, runs); wordEnd <= RunEndOf(runs)) {
          w = Width(f, text.substr(static_cast<std::size_t>(s)), wordEnd - s) + f.Overhang();
          measured = true;
          // A text that is one word in one run, without breaks, is its own
          // widest stretch, measured as WidestStretch measures it.
          if (oneWord && s == 0 && wordEnd == length && text.find(BreakChar) == std::string_view::npos)
            *oneWord = true;
        }
      if (!measured) w = RunWidth(s, wordEnd - s, false, &runs);
      minWidth = std::max(minWidth, withIndent(s, w));
    }
    s = e;
    while (s < length && endsWord(s)) ++s;
  }
  return minWidth;
}

// ---- painting -----------------------------------------------------------------

int TSection::LineWidth(const LineRec& line, int n) const {
  int w = RunWidth(line.Start, n, false);
  if (n == 0) w = 0;
  if (line.StretchSpaces > 0) {
    int spaces = 0;
    for (int i = line.Start; i < line.Start + n; ++i)
      if (IsSpace(Text[static_cast<std::size_t>(i)])) ++spaces;
    spaces = std::min(spaces, line.StretchSpaces);
    const int each = line.StretchPixels / line.StretchSpaces, rest = line.StretchPixels % line.StretchSpaces;
    w += spaces * each + std::min(spaces, rest);
  }
  return w;
}

// LineWidth for character counts that only grow along one line: every
// run is measured once, so a line of thousands of runs is painted (or hit
// by the mouse) in time that grows with its length, not with its square.
// Sums the same pieces as RunWidth: whole runs and items up to the last
// one reached, which is measured for the part before the position.
class TSection::LinePen {
 public:
  LinePen(const TSection& section, const LineRec& line)
      : s_(section), line_(line), runStart_(line.Start), spacesTo_(line.Start) {}

  int WidthTo(int n) {
    if (n <= 0) return 0;
    const int target = line_.Start + n;
    // Runs are taken no further than the line (a run may go on for the
    // rest of a long paragraph).
    const int limit = std::max(target, line_.Start + line_.CharCount);
    while (runStart_ < target) {
      if (s_.IsItem(runStart_)) {
        whole_ += s_.ItemWidth(runStart_);
        ++runStart_;
        continue;
      }
      const int runEnd = s_.TextRunEnd(runStart_, limit, nullptr, &runs_);
      if (runEnd > target) break;
      whole_ += RunPart(runEnd - runStart_);
      runStart_ = runEnd;
    }
    int w = whole_ + (runStart_ < target ? RunPart(target - runStart_) : 0);
    if (line_.StretchSpaces > 0) {
      for (; spacesTo_ < target; ++spacesTo_)
        if (IsSpace(s_.Text[static_cast<std::size_t>(spacesTo_)])) ++spaces_;
      const int spaces = std::min(spaces_, line_.StretchSpaces);
      const int each = line_.StretchPixels / line_.StretchSpaces, rest = line_.StretchPixels % line_.StretchSpaces;
      w += spaces * each + std::min(spaces, rest);
    }
    return w;
  }

 private:
  // The first N characters of the run that starts at runStart_.
  int RunPart(int n) {
    const TFontObj& f = s_.RunAt(runStart_, runs_);
    return Width(f, std::string_view(s_.Text).substr(static_cast<std::size_t>(runStart_)), n) + f.Overhang();
  }

  const TSection& s_;
  const LineRec& line_;
  int runStart_;    // start of the run or item the pen stands in
  int whole_ = 0;   // widths of the runs and items before runStart_
  int spacesTo_;    // spaces are counted up to here
  int spaces_ = 0;
  TRunCursor runs_;  // the runs, met in order
};

int TSection::Paint(THtmlCanvas& canvas, const THtmlRect& clip, IndentManagerBasic& indents, int x, int, int) {
  PaintedX = x;
  TSectionList* list = OwnerList;
  const int yOffset = list ? list->YOffset : 0;
  if (Text.empty() || OriginY + PaintHeight - yOffset < clip.Top || OriginY - yOffset >= clip.Bottom)
    return OriginY + SectionHeight;
  const bool printing = list && list->Printing;
  const int selStart = list && !printing ? list->SelectionStart - FirstIndex : 0;
  const int selEnd = list && !printing ? list->SelectionEnd - FirstIndex : -1;
  const bool dummyCaret = list && !printing && list->ShowDummyCaret;
  // A monochrome printer prints every colour but white as black.
  const bool blackText = printing && list->PrintMonochromeBlack && canvas.Monochrome();
  int y = OriginY;
  for (LineRec& line : Lines) {
    const int lineTop = y;
    const bool above = lineTop + line.FullHeight - yOffset <= clip.Top;
    // A printed page ends above a line that does not fit on it, unless the
    // line is taller than a page or a table row already fixed the page end.
    if (printing && !above && lineTop + line.FullHeight > list->PageBottom && line.FullHeight < clip.Height() &&
        !list->PageShortened) {
      list->PageBottom = std::min(list->PageBottom, lineTop);
      break;
    }
    y += line.SpaceBefore + line.TextHeight;
    line.PaintX = x + line.Indent;
    line.PaintY = y - line.TextHeight;
    const bool visible = !above && lineTop - yOffset < clip.Bottom;
    // Preformatted text keeps to the clip width its cell was painted with:
    // the document's (a line wider than the window scrolls into view) or a
    // table cell's.
    const THtmlRect preClip{std::max(clip.Left, indents.LeftEdge), std::max(clip.Top, lineTop - yOffset),
                            std::min(clip.Right, indents.LeftEdge + indents.ClipWidth),
                            std::min(clip.Bottom, y + 1 - yOffset)};
    if (visible && line.CharCount > 0) {
      const int baseline = y - line.Descent - yOffset;
      const int end = line.Start + line.CharCount;
      LinePen pen(*this, line);
      TRunCursor runs;
      int i = line.Start;
      while (i < end) {
        if (Text[static_cast<std::size_t>(i)] == ImageChar) {
          PaintItem(canvas, i, line, lineTop, y, line.PaintX + pen.WidthTo(i - line.Start), x);
          ++i;
          continue;
        }
        if (Text[static_cast<std::size_t>(i)] == ControlChar) {
          PaintControl(canvas, i, line, y, line.PaintX + pen.WidthTo(i - line.Start));
          ++i;
          continue;
        }
        // A piece runs to the next font change, image, selection boundary
        // or stretched space.
        int pieceEnd = TextRunEnd(i, end, nullptr, &runs);
        for (int b : {selStart, selEnd})
          if (b > i && b < pieceEnd) pieceEnd = b;
        if (line.StretchSpaces > 0)
          for (int k = i; k < pieceEnd; ++k)
            if (IsSpace(Text[static_cast<std::size_t>(k)])) {
              pieceEnd = k + 1;
              break;
            }
        const int penX = line.PaintX + pen.WidthTo(i - line.Start);
        // Past the right edge no text of the line shows any more; images
        // and controls further on are still placed (a float hangs below).
        if (penX >= clip.Right) {
          i = NextItem(i + 1, end);
          continue;
        }
        const TFontObj& f = RunAt(i, runs);
        int drawEnd = pieceEnd;
        if (pieceEnd == end) {
          const char lastChar = Text[static_cast<std::size_t>(end - 1)];
          if (IsSpace(lastChar) || lastChar == BreakChar) --drawEnd;
        }
        int shift = 0;
        if (f.Script == 2 && !Preformatted) shift = -(f.LineHeight() / 3);
        if (f.Script == 1 && !Preformatted) shift = f.Descent() / 2 + 1;
        const int top = baseline + shift - (f.CellHeight() - f.Descent());
        const bool selected = i >= selStart && i < selEnd;
        if (dummyCaret && i == selStart && !selected) {
          const int bottom = baseline + shift + f.Descent();
          canvas.FillRect({penX, bottom - f.LineHeight(), penX + 1, bottom},
                          static_cast<TColorRef>(f.Font->Color & 0xFFFFFF));
        }
        if (drawEnd > i) {
          const std::string_view piece =
              std::string_view(Text).substr(static_cast<std::size_t>(i), static_cast<std::size_t>(drawEnd - i));
          const auto color = static_cast<TColorRef>(f.Font->Color & 0xFFFFFF);
          const bool hasBackground = f.Font->Background != NoColor;
          const auto background = static_cast<TColorRef>(f.Font->Background & 0xFFFFFF);
          TColorRef textColor = color;
          if (selected || hasBackground) {
            // Selected text stands on its font colour, in the font's
            // background colour or else the inverse of the font colour; the
            // fill ends where the clip does.
            const int w = WidthWithin(f, piece, drawEnd - i, clip.Right - penX);
            canvas.FillRect({penX, top, penX + w, top + f.CellHeight()}, selected ? color : background);
            if (selected) textColor = hasBackground ? background : (~color & 0xFFFFFF);
          }
          if (blackText && textColor != kWhiteRef) textColor = kBlackRef;
          canvas.SetTextFont(f.Font->Spec(), textColor);
          canvas.TextOutClipped(Preformatted ? preClip : clip, penX, top, piece);
        }
        i = pieceEnd;
      }
    }
    y += line.SpaceAfter;
  }
  return OriginY + SectionHeight;
}

int TSection::NextItem(int from, int to) const {
  if (!itemChars_) return to;
  // Both lists stand in text order.
  int next = to;
  const auto& images = Images().Items;
  const auto image = std::lower_bound(images.begin(), images.end(), from,
                                      [](const std::unique_ptr<TFloatingObj>& o, int p) { return o->Pos < p; });
  if (image != images.end()) next = std::min(next, (*image)->Pos);
  const auto& controls = Controls().Items;
  const auto control = std::lower_bound(controls.begin(), controls.end(), from,
                                        [](const TFormControlObj* c, int p) { return c->CharIndex < p; });
  if (control != controls.end()) next = std::min(next, (*control)->CharIndex);
  return next;
}

int TSection::WidthWithin(const TFontObj& f, std::string_view text, int n, int limit) const {
  // Widths grow with the characters: a prefix wider than the limit tells
  // that the whole text is, without measuring all of it.
  for (int m = 256; m < n; m = n / 2 < m ? n : 2 * m)
    if (const int w = Width(f, text, m); w > limit) return w;
  return Width(f, text, n);
}

void TSection::PaintExtent(int& top, int& bottom) const {
  // Paint tests the same band.
  top = OriginY;
  bottom = OriginY + PaintHeight;
}

void TSection::PaintItem(THtmlCanvas& canvas, int index, const LineRec& line, int lineTop, int y, int penX, int x) {
  TFloatingObj* obj = Images().FindAt(index);
  if (!obj || !OwnerList) return;
  int at = 0;
  const TFontObj* font = Fonts.FontObjAt(index, at);
  const int yOffset = OwnerList->YOffset;
  // A float at the start of its line stands at the line's top; one met
  // inside the line hangs below its text.
  bool lineStart = true;
  for (int k = line.Start; k < index && lineStart; ++k) {
    const TFloatingObj* before = Text[static_cast<std::size_t>(k)] == ImageChar ? Images().FindAt(k) : nullptr;
    lineStart = before && before->Floating();
  }
  const int floatTop = lineStart ? lineTop : y;
  const int floatX = x - layoutX_ + obj->Indent;
  if (auto* image = dynamic_cast<TImageObj*>(obj)) {
    if (image->Floating())
      OwnerList->DrawList.AddImagePaint(image, &canvas, floatX, floatTop, y - line.Descent, font);
    else
      image->PaintAt(canvas, penX + image->HSpaceLeft, y - line.TextHeight, y - line.Descent, font);
    return;
  }
  auto* panel = dynamic_cast<TPanelObj*>(obj);
  if (!panel || !panel->Panel) return;
  int left = 0, top = 0;
  if (panel->Floating()) {
    left = floatX;
    top = floatTop + panel->VSpaceTop;
  } else {
    left = penX + panel->HSpaceLeft;
    switch (panel->Align) {
      case ATop: top = y - line.TextHeight; break;
      case AMiddle: top = y - (font ? font->LineHeight() : 0) / 2 - panel->ImageHeight / 2; break;
      default: top = y - line.Descent - panel->ImageHeight; break;
    }
  }
  if (OwnerList->Printing) {
    panel->PrintAt(canvas, left, top - yOffset);
    return;
  }
  panel->Panel->SetBounds(left, top - yOffset, panel->ImageWidth, panel->ImageHeight);
  panel->Panel->Show();
  panel->Shown = true;
}

void TSection::PaintControl(THtmlCanvas& canvas, int index, const LineRec& line, int y, int penX) {
  TFormControlObj* control = Controls().FindAt(index);
  if (!control || !control->Control || !OwnerList) return;
  const int height = control->Control->Height();
  const int left = penX + control->SpaceLeft;
  int top = 0;
  switch (control->Align) {
    case ATop: top = line.PaintY; break;
    case AMiddle: top = y - (line.TextHeight + height) / 2; break;
    case ABaseline: top = y - line.Descent - height; break;
    default: top = y - height; break;
  }
  top -= OwnerList->YOffset;
  if (OwnerList->Printing) {
    control->PrintControl(canvas, left, top);
    return;
  }
  control->ShowWindowAt(left, top);
  if (auto* radio = dynamic_cast<TRadioButtonFormControlObj*>(control)) {
    const TCellBasic* cell = radio->HostCell;
    control->Control->SetColor(cell && cell->HasBackground ? cell->BackgroundColor : OwnerList->BackgroundColor);
  }
  if (!control->Active) return;
  if (dynamic_cast<TRadioButtonFormControlObj*>(control))
    canvas.DrawFocusRect({left - 2, top - 1, left + 16, top + 17});
  else if (dynamic_cast<TCheckBoxFormControlObj*>(control))
    canvas.DrawFocusRect({left - 3, top - 3, left + 16, top + 16});
}

// ---- lookups --------------------------------------------------------------------

bool TSection::ImageAtPoint(int x, int y, TIDObject*& object, int& xInside, int& yInside) {
  if (Text.empty() || Images().Empty()) return false;
  TImageObj* image = nullptr;
  if (!Images().ImageAtPoint(x, y, image, xInside, yInside)) return false;
  object = image;
  return true;
}

int TSection::LineOf(int charIndex) const {
  for (std::size_t k = 0; k < Lines.size(); ++k) {
    const LineRec& l = Lines[k];
    if (l.CharCount > 0 && charIndex >= l.Start && charIndex < l.Start + l.CharCount) return static_cast<int>(k);
  }
  return -1;
}

int TSection::CharIndexAtPoint(THtmlCanvas&, int x, int y, int& caretX, int& caretY, int& caretHeight, bool& inText) {
  if (Text.empty() || x < PaintedX) return -1;
  int top = TopY;
  for (const LineRec& line : Lines) {
    const int h = line.SpaceBefore + line.TextHeight + line.SpaceAfter;
    if (y >= top && y < top + h && line.CharCount > 0) {
      if (x > line.PaintX + line.SideWidth) return -1;
      caretHeight = line.TextHeight;
      caretY = top + line.SpaceBefore;
      inText = true;
      if (x < line.PaintX) {
        caretX = line.PaintX;
        inText = false;
        return FirstIndex + line.Start;
      }
      // Widths before and after the character at Count, the pen moving on.
      LinePen pen(*this, line);
      int count = 0;
      int before = 0, after = line.CharCount > 0 ? pen.WidthTo(1) : 0;
      while (count < line.CharCount && after <= x - line.PaintX) {
        ++count;
        before = after;
        if (count < line.CharCount) after = pen.WidthTo(count + 1);
      }
      caretX = line.PaintX + before;
      if (count < line.CharCount) {
        const int charWidth = after - before;
        if (before + charWidth / 2 < x - line.PaintX) {
          ++count;
          caretX = line.PaintX + after;
        }
      }
      if (count >= line.CharCount) inText = false;
      return FirstIndex + line.Start + count;
    }
    top += h;
  }
  return -1;
}

bool TSection::CharIndexToXY(THtmlCanvas&, int index, int& x, int& y) {
  if (Text.empty() || index < FirstIndex || index > FirstIndex + IndexCount) return false;
  int top = TopY;
  const int local = index - FirstIndex;
  for (std::size_t k = 0; k < Lines.size(); ++k) {
    const LineRec& line = Lines[k];
    const bool lastLine = k + 1 == Lines.size();
    if (line.CharCount > 0 && local >= line.Start &&
        (local < line.Start + line.CharCount || (lastLine && local == line.Start + line.CharCount))) {
      y = top;
      x = line.PaintX + LineWidth(line, local - line.Start);
      return true;
    }
    top += line.SpaceBefore + line.TextHeight + line.SpaceAfter;
  }
  return false;
}

int TSection::LinkAtPoint(THtmlCanvas& canvas, int x, int y, TUrlTarget*& target, TFormControlObj*& control,
                          std::string& title) {
  if (!Text.empty() && !Images().Empty()) {
    int xInside = 0, yInside = 0, position = 0;
    bool isMap = false, mapFound = false;
    TMapItem* map = nullptr;
    TImageObj* image = nullptr;
    if (Images().HitTest(x, y, xInside, yInside, position, isMap, mapFound, map, image)) {
      int flags = 0;
      const std::string& text = !image->Title.empty() ? image->Title : image->Alt;
      if (!text.empty()) {
        title = text;
        flags |= kTitleFlag;
      }
      if (OwnerList) OwnerList->HoverImage = image;
      if (image->FormControl) {
        control = image->FormControl;
        if (auto* input = dynamic_cast<TImageFormControlObj*>(image->FormControl)) {
          input->HitX = xInside;
          input->HitY = yInside;
        }
        return flags | kFormControlFlag;
      }
      if (!mapFound) {
        int at = 0;
        TFontObj* f = Fonts.FontObjAt(position, at);
        if (f && !f->Link().LinkUrl.empty()) {
          target = new TUrlTarget(f->Link());
          if (isMap) target->LinkUrl += "?" + std::to_string(xInside) + "," + std::to_string(yInside);
          if (OwnerList) OwnerList->HoverLink = f;
          flags |= kLinkFlag;
        }
      } else if (std::unique_ptr<TUrlTarget> link = map->HitLink(xInside, yInside)) {
        target = link.release();
        flags |= kLinkFlag;
      }
      return flags;
    }
  }
  int caretX = 0, caretY = 0, caretHeight = 0;
  bool inText = false;
  const int index = CharIndexAtPoint(canvas, x, y, caretX, caretY, caretHeight, inText);
  if (index < 0 || !inText) return 0;
  // The character under the point is the one whose box holds x.
  int local = index - FirstIndex;
  if (caretX > x && local > 0) --local;
  int at = 0;
  if (Text[static_cast<std::size_t>(local)] == ImageChar) return 0;
  TFontObj* f = Fonts.FontObjAt(local, at);
  if (!f) return 0;
  int flags = 0;
  if (!f->Title().empty()) {
    title = f->Title();
    flags |= kTitleFlag;
  }
  if (!f->Link().LinkUrl.empty()) {
    target = new TUrlTarget(f->Link());
    flags |= kLinkFlag;
    if (OwnerList) OwnerList->HoverLink = f;
  }
  return flags;
}

int TSection::FindText(int fromIndex, const std::string& text, bool matchCase) {
  if (Text.empty() || text.empty() || fromIndex >= FirstIndex + IndexCount) return -1;
  const std::size_t from = static_cast<std::size_t>(std::max(0, fromIndex - FirstIndex));
  if (matchCase) {
    const std::size_t p = Text.find(text, from);
    return p == std::string::npos ? -1 : FirstIndex + static_cast<int>(p);
  }
  const std::string pattern = text.substr(0, 255);
  auto lower = [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); };
  for (std::size_t p = from; p + pattern.size() <= Text.size(); ++p) {
    bool equal = true;
    for (std::size_t k = 0; k < pattern.size() && equal; ++k) equal = lower(Text[p + k]) == lower(pattern[k]);
    if (equal) return FirstIndex + static_cast<int>(p);
  }
  return -1;
}

int TSection::DocToSourcePos(int index) {
  if (Text.empty() || index >= FirstIndex + IndexCount) return -1;
  const int local = index - FirstIndex;
  const IndexObj* run = nullptr;
  for (const IndexObj& r : IndexRuns)
    if (r.CharPos <= local) run = &r;
  return run ? local + run->SourcePos - run->CharPos : -1;
}

int TSection::SourceToDocPos(int sourcePos, bool previous) {
  if (Text.empty() || IndexRuns.empty()) return -1;
  const int length = static_cast<int>(Text.size());
  for (std::size_t k = 0; k < IndexRuns.size(); ++k) {
    const IndexObj& r = IndexRuns[k];
    const int runEnd = k + 1 < IndexRuns.size() ? IndexRuns[k + 1].CharPos : length;
    const int lastSource = r.SourcePos + runEnd - r.CharPos - 1;
    if (sourcePos < r.SourcePos) {
      // Before this run: a gap (or before the first run).
      if (previous) return k == 0 ? -1 : FirstIndex + r.CharPos - 1;
      return FirstIndex + r.CharPos;
    }
    if (sourcePos <= lastSource) return FirstIndex + r.CharPos + sourcePos - r.SourcePos;
  }
  return previous ? FirstIndex + length - 1 : -1;
}

bool TSection::CharAtIndex(int index, char& character, TIDObject*& object) {
  if (Text.empty() || index < FirstIndex || index >= FirstIndex + IndexCount) return false;
  character = Text[static_cast<std::size_t>(index - FirstIndex)];
  object = this;
  return true;
}

void TSection::CopySelection() {
  if (!OwnerList || !OwnerList->ClipBuffer) return;
  const int b = OwnerList->SelectionStart - FirstIndex, e = OwnerList->SelectionEnd - FirstIndex;
  std::string& out = *OwnerList->ClipBuffer;
  for (const LineRec& line : Lines) {
    const int s = line.Start, n = line.CharCount;
    if (n == 0 || !(s < e && s + n >= b)) continue;
    const int f = std::max(0, b - s), t = std::min(n, e - s);
    if (f == 0)
      for (int g = 0; g < line.Indent / 35; ++g) out += "   ";
    if (t > f) out.append(Text, static_cast<std::size_t>(s + f), static_cast<std::size_t>(t - f));
    if (t == n) out += "\r\n";
  }
}

}  // namespace qx::html
