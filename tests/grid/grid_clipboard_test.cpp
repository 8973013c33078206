// The grid's clipboard text: ranges copied as tab-separated lines, marked
// rows only, pasting with growth only where allowed, and the smart fill's
// repeats and series (numbers, floats through the float format, dates by
// day, month or full step, times), with its errors.
#include "grid/grid_clipboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/format.h"
#include "platform/core/format_settings.h"
#include "platform/core/number_text.h"

namespace qx::grid {
namespace {

struct Fixture {
  TGridModel model{4, 12};
  TGridClipboard clip{model};
  Fixture() {
    model.FixedRows = 0;
    clip.Editing = true;
    clip.AllowSmartClipboard = true;
  }
  std::vector<std::string> Col(int c, int top, int bottom) {
    std::vector<std::string> out;
    for (int r = top; r <= bottom; ++r) out.push_back(model.Cells(c, r));
    return out;
  }
  std::vector<std::string> Row(int r, int left, int right) {
    std::vector<std::string> out;
    for (int c = left; c <= right; ++c) out.push_back(model.Cells(c, r));
    return out;
  }
  // Pastes Text at the selection's top left, then fills the selection.
  void SmartPaste(const std::string& text, TGridRect sel) { clip.SmartFill(clip.PasteText(sel.Left, sel.Top, text), sel); }
};

using Texts = std::vector<std::string>;

TEST(GridClipboardCopy, RangeTextAndMarkedRows) {
  Fixture f;
  for (int r = 0; r < 12; ++r)
    for (int c = 0; c < 4; ++c) f.model.Cells(c, r) = std::to_string(c) + "," + std::to_string(r);
  f.model.Cells(2, 2) = "<b>bold</b>";
  EXPECT_EQ(f.clip.RangeText({1, 1, 2, 3}), "1,1\t2,1\r\n1,2\tbold\r\n1,3\t2,3\r\n");
  EXPECT_EQ(f.clip.CopyOrigin, (TGridCoord{1, 1}));
  f.clip.CopyHTMLTagsToClipboard = true;
  EXPECT_EQ(f.clip.RangeText({2, 2, 2, 2}), "<b>bold</b>\r\n");

  f.clip.DisjunctRowSelect = true;
  f.model.SetRowSelected(2, true);
  f.model.SetRowSelected(5, true);
  EXPECT_EQ(f.clip.RangeText({0, 0, 0, 11}), "0,2\r\n0,5\r\n");

  // A multi-line cell is quoted so that CR LF stays the row separator, and
  // comes back whole.
  f.clip.DisjunctRowSelect = false;
  f.clip.QuoteMultilineClipboard = true;
  f.clip.Multilinecells = true;
  f.model.Cells(0, 0) = "one\r\ntwo";
  const std::string text = f.clip.RangeText({0, 0, 1, 0});
  EXPECT_EQ(text, "\"one\ntwo\"\t1,0\r\n");
  f.model.Cells(0, 0).clear();
  EXPECT_EQ(f.clip.PasteText(0, 0, text), 3);
  EXPECT_EQ(f.model.Cells(0, 0), "one\r\ntwo");
}

TEST(GridClipboardPaste, CountsGrowthAndReadOnly) {
  Fixture f;
  f.clip.AllowSmartClipboard = false;
  EXPECT_EQ(ClipboardTextSize("a\tb\r\nc\r\n").Cols, 2);
  EXPECT_EQ(ClipboardTextSize("a\tb\r\nc\r\n").Rows, 2);
  EXPECT_EQ(ClipboardTextSize("").Rows, 1);

  // Past the last column: dropped, unless growth is allowed.
  EXPECT_EQ(f.clip.PasteText(3, 0, "x\ty\r\n"), 3);
  EXPECT_EQ(f.model.ColCount(), 4);
  EXPECT_EQ(f.model.Cells(3, 0), "x");
  f.clip.AllowClipboardColGrow = true;
  f.clip.PasteText(3, 0, "x\ty\r\n");
  EXPECT_EQ(f.model.ColCount(), 5);
  EXPECT_EQ(f.model.Cells(4, 0), "y");

  // Past the last row likewise; the trailing line break adds no row.
  EXPECT_EQ(f.clip.PasteText(0, 11, "p\r\nq\r\n"), 3);
  EXPECT_EQ(f.model.RowCount(), 12);
  f.clip.AllowClipboardRowGrow = true;
  f.clip.PasteText(0, 11, "p\r\nq\r\n");
  EXPECT_EQ(f.model.RowCount(), 13);
  EXPECT_EQ(f.model.Cells(0, 12), "q");

  // A read-only grid takes nothing; AllowClipboardAlways overrides.
  f.clip.Editing = false;
  EXPECT_EQ(f.clip.PasteText(0, 0, "z"), 0);
  EXPECT_NE(f.model.Cells(0, 0), "z");
  f.clip.AllowClipboardAlways = true;
  EXPECT_EQ(f.clip.PasteText(0, 0, "z"), 1);
  EXPECT_EQ(f.model.Cells(0, 0), "z");
  // Cells the grid refuses keep their text (the field still counts).
  f.clip.AllowClipboardAlways = false;
  f.clip.Editing = true;
  f.clip.CellIsEditable = [](int c, int) { return c != 1; };
  EXPECT_EQ(f.clip.PasteText(0, 1, "a\tb\tc"), 3);
  EXPECT_EQ(f.Row(1, 0, 2), (Texts{"a", "", "c"}));
}

TEST(GridClipboardPaste, PasteDoneAndCellsChangedSeeThePastedRange) {
  Fixture f;
  TGridRect done{}, changed{};
  bool copyFlag = false;
  f.clip.LastActionWasCopy = true;
  f.clip.PasteDone = [&](TGridCoord, const TGridRect& r, bool wasCopy) {
    done = r;
    copyFlag = wasCopy;
  };
  f.clip.CellsChanged = [&](const TGridRect& r) { changed = r; };
  f.clip.PasteText(1, 2, "a\tb\r\nc\td\r\n");
  EXPECT_EQ(done, (TGridRect{1, 2, 2, 3}));
  EXPECT_EQ(changed, done);
  EXPECT_TRUE(copyFlag);
}

TEST(GridSmartPaste, RepeatsAndNumberSeries) {
  {
    Fixture f;  // one copied cell over ten cells
    f.SmartPaste("7\r\n", {0, 0, 1, 4});
    for (int c = 0; c <= 1; ++c) EXPECT_EQ(f.Col(c, 0, 4), Texts(5, "7"));
  }
  {
    Fixture f;  // over a single cell it only pastes
    f.model.Cells(1, 0) = "keep";
    f.SmartPaste("7\r\n", {0, 0, 0, 0});
    EXPECT_EQ(f.model.Cells(1, 0), "keep");
  }
  {
    Fixture f;  // a, TAB, b without a line break counts 2: a repeat of a
    f.SmartPaste("a\tb", {0, 0, 0, 2});
    EXPECT_EQ(f.Col(0, 0, 2), Texts(3, "a"));
  }
  {
    Fixture f;  // 1 above 3 over a column of 6
    f.SmartPaste("1\r\n3\r\n", {0, 0, 0, 5});
    EXPECT_EQ(f.Col(0, 0, 5), (Texts{"1", "3", "5", "7", "9", "11"}));
  }
  {
    Fixture f;  // 1.5 and 2.0 over a row of four
    f.SmartPaste("1.5\t2.0\r\n", {0, 0, 3, 0});
    EXPECT_EQ(f.Row(0, 0, 3), (Texts{"1.50", "2.00", "2.50", "3.00"}));
  }
  {
    Fixture f;  // texts that are no numbers fill nothing
    f.SmartPaste("x\r\ny\r\n", {0, 0, 0, 3});
    EXPECT_EQ(f.Col(0, 0, 3), (Texts{"x", "y", "", ""}));
  }
}

TEST(GridSmartPaste, ABadFloatFormatRaisesAConversionError) {
  for (const char* bad : {"%s", "%d", "%.2f and %.2f", "%", "%*f"}) {
    SCOPED_TRACE(bad);
    Fixture f;
    f.clip.FloatFormat = bad;
    EXPECT_THROW(f.SmartPaste("1.5\t2.0\r\n", {0, 0, 3, 0}), EConvertError);
    EXPECT_EQ(f.Row(0, 0, 3), (Texts{"1.5", "2.0", "", ""}));
  }
  EXPECT_EQ(FormatValue("%.3f kg", 2.5), "2.500 kg");
}

TEST(GridSmartPaste, DateAndTimeSeries) {
  FormatSettings dayFirst;
  dayFirst.ShortDateFormat = "d/m/yyyy";
  ScopedFormatSettings scoped(dayFirst);
  struct Case {
    const char* copied;
    int cells;
    Texts want;
  } cases[] = {
      {"15/1/2001\r\n15/2/2001\r\n", 3, {"15/1/2001", "15/2/2001", "15/3/2001"}},  // months only
      {"1/1/2001\r\n2/2/2001\r\n", 3, {"1/1/2001", "2/2/2001", "6/3/2001"}},       // full 32-day step
      {"10:00\r\n10:30\r\n", 3, {"10:00:00", "10:30:00", "11:00:00"}},
      {"1/1/2000\r\n1/1/2001\r\n", 3, {"1/1/2000", "1/1/2001", "1/1/2002"}},  // years only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.copied);
    Fixture f;
    f.SmartPaste(c.copied, {0, 0, 0, c.cells - 1});
    EXPECT_EQ(f.Col(0, 0, c.cells - 1), c.want);
  }
  {
    // 31/9/2001 does not exist: stepping to the fifth cell raises.
    Fixture f;
    EXPECT_THROW(f.SmartPaste("31/1/2001\r\n31/3/2001\r\n", {0, 0, 0, 5}), EConvertError);
    EXPECT_EQ(f.Col(0, 0, 5), (Texts{"31/1/2001", "31/3/2001", "31/5/2001", "31/7/2001", "", ""}));
  }
  {
    // Texts that do not read raise after the two cells were pasted.
    Fixture f;
    EXPECT_THROW(f.SmartPaste("1/x\r\n2/y\r\n", {0, 0, 0, 3}), EConvertError);
    EXPECT_EQ(f.Col(0, 0, 3), (Texts{"1/x", "2/y", "", ""}));
  }
  {
    // A falling series is refused.
    Fixture f;
    EXPECT_THROW(f.SmartPaste("15/3/2001\r\n15/2/2001\r\n", {0, 0, 0, 3}), ERangeError);
    EXPECT_EQ(f.model.Cells(0, 2), "");
  }
}

}  // namespace
}  // namespace qx::grid
