#include "html/html_fonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "html/record_places.h"
#include "html/style_properties.h"
#include "platform/core/sanitizers.h"

namespace qx::html {
namespace {

// The fixed font-metrics service knows Times New Roman, Arial, Courier New,
// MS Sans Serif, Wingdings and Verdana.

TEST(FontFamilyTest, FirstInstalledFamilyOfTheList) {
  struct Case {
    const char* list;
    const char* name;
  } cases[] = {
      {"Foo, 'Courier New', serif", "Courier New"},
      {"Foo, sans-serif", "Arial"},
      {"foo,MONOSPACE", "Courier New"},
      {"\"verdana\"", "verdana"},
      {"Foo", ""},
      {"Foo,,Arial", ""},  // an empty family ends the walk
      {"", ""},
      {"  Arial  ", "Arial"},
      {" 'Times New Roman' , Arial", "Times New Roman"},
      {"\"Foo\", \"ARIAL\"", "ARIAL"},
      {"Foo, Serif", "Times New Roman"},
      {"cursive, Wingdings", "Wingdings"},  // the handwriting face is not installed
      {"Foo, Arial,", "Arial"},
      {"'", ""},
  };
  for (const Case& c : cases) {
    TProperties p;
    p.Values[piFontFamily] = std::string(c.list);
    p.Values[piFontSize] = 12.0;
    EXPECT_EQ(p.GetFont()->Name, c.name) << c.list;
  }
  std::string name = "kept";
  EXPECT_FALSE(FirstInstalledFont("Foo, Bar", name));
  EXPECT_EQ(name, "kept");
}

TEST(FontInfoTest, StylesSizeAndSymbolFaces) {
  struct Case {
    const char* weight;
    const char* style;
    const char* decoration;
    TFontStyleSet expected;
  } cases[] = {
      {"bolder", "normal", "none", fsBold},
      {"700", "italic", "underline", fsBold | fsItalic | fsUnderline},
      {"lighter", "oblique", "line-through", fsItalic | fsStrikeOut},
      {"500", "none", "overline", 0},
  };
  for (const Case& c : cases) {
    TProperties p;
    p.Values[piFontWeight] = std::string(c.weight);
    p.Values[piFontStyle] = std::string(c.style);
    p.Values[piTextDecoration] = std::string(c.decoration);
    p.Values[piFontSize] = 10.5;
    ThtFontInfo info;
    p.GetFontInfo(info);
    EXPECT_EQ(info.Style, c.expected) << c.weight << " " << c.style << " " << c.decoration;
    EXPECT_EQ(info.Size, 10);  // halves to even
  }
  TProperties symbols;
  symbols.Values[piFontFamily] = std::string("Wingdings");
  symbols.Charset = 0;
  ThtFontInfo info;
  symbols.GetFontInfo(info);
  EXPECT_EQ(info.Charset, 1);
}

TEST(FontInfoTest, LeadBytesCoverWholeDoubleByteRanges) {
  const std::bitset<256> sjis = LeadBytesOf(128);
  EXPECT_TRUE(sjis.test(0x81));
  EXPECT_TRUE(sjis.test(0x9F));
  EXPECT_FALSE(sjis.test(0xA0));
  EXPECT_TRUE(sjis.test(0xE0));  // the second lead-byte range of Shift-JIS
  EXPECT_TRUE(sjis.test(0xFC));
  EXPECT_FALSE(sjis.test(0xFD));
  for (int cs : {129, 130, 134, 136}) {
    EXPECT_TRUE(LeadBytesOf(cs).test(0x81)) << cs;
    EXPECT_TRUE(LeadBytesOf(cs).test(0xFE)) << cs;
    EXPECT_FALSE(LeadBytesOf(cs).test(0x80)) << cs;
  }
  EXPECT_TRUE(LeadBytesOf(0).none());
}

std::unique_ptr<TMyFont> Font(int size, TFontStyleSet style = 0) {
  auto f = std::make_unique<TMyFont>();
  f->Name = "Arial";
  f->Size = size;
  f->Style = style;
  return f;
}

TEST(FontInfoTest, PartialWidthsCountCharactersOfTheFontsCodePage) {
  auto f = Font(12);
  EXPECT_EQ(PartialTextWidth(*f, "abcdef", 4), 32);
  EXPECT_EQ(PartialTextWidth(*f, "ab", 9), 16);
  EXPECT_EQ(PartialTextWidth(*f, "ab", 0), 0);
  f->Charset = 128;
  EXPECT_EQ(PartialTextWidth(*f,
                             "\x88\x9f"
                             "ab",
                             3),
            16);  // one double-byte character and one letter
}

TEST(FontObjTest, MetricsAndTheLooksOfALink) {
  TFontObj run(nullptr, 0, Font(15, fsItalic));
  // 15 points: em 20 pixels, cell 24, descent 4; italic overhang is a tenth of the cell.
  EXPECT_EQ(run.CellHeight(), 24);
  EXPECT_EQ(run.LineHeight(), 24);
  EXPECT_EQ(run.Descent(), 4);
  EXPECT_EQ(run.Overhang(), 2);

  run.EnsureLinkVariants();
  for (int i = 0; i < 4; ++i) {
    run.MutableLinkVariants()->Infos[i].Name = "Arial";
    run.MutableLinkVariants()->Infos[i].Size = 10 + i;
    run.MutableLinkVariants()->Infos[i].Color = i;
  }
  run.ApplyFontInfo(run.LinkVariants()->Infos[0]);
  run.SetVisited(true);
  EXPECT_EQ(run.Font->Color, 1);
  run.SetHover(true);
  EXPECT_EQ(run.Font->Color, 3);
  EXPECT_EQ(run.Font->Size, 13);
  EXPECT_EQ(run.CellHeight(), 20);  // measured again: 13 points = 17 pixels em, cell 20
  run.SetHover(false);
  EXPECT_EQ(run.Font->Color, 1);
  run.SetVisited(false);
  EXPECT_EQ(run.Font->Color, 0);
}

TEST(FontObjTest, RunsThatLookAlikeShareTheirFontAndAChangeToOneLeavesTheOthers) {
  const std::size_t before = TRunFont::SharedCount();
  {
    TFontObj a(nullptr, 0, Font(10)), b(nullptr, 5, Font(10)), c(nullptr, 9, Font(10, fsBold));
    EXPECT_TRUE(a.Font.SharesWith(b.Font));
    EXPECT_FALSE(a.Font.SharesWith(c.Font));
    EXPECT_EQ(TRunFont::SharedCount(), before + 2);

    // One run's link look, another size and another colour: the other run
    // keeps its face, size, colour and metrics.
    a.EnsureLinkVariants();
    ThtFontInfo look;
    look.Name = "Courier New";
    look.Size = 20;
    look.Color = 0x0000FF;
    a.MutableLinkVariants()->Infos[1] = look;
    a.SetVisited(true);
    EXPECT_EQ(a.Font->Name, "Courier New");
    EXPECT_EQ(a.Font->Size, 20);
    EXPECT_EQ(b.Font->Name, "Arial");
    EXPECT_EQ(b.Font->Size, 10);
    EXPECT_EQ(b.Font->Color, 0);
    EXPECT_NE(a.CellHeight(), b.CellHeight());
    EXPECT_FALSE(a.Font.SharesWith(b.Font));

    // Back to the plain look: shared again.
    TMyFont plain = *b.Font;
    a.ReplaceFont(plain);
    EXPECT_TRUE(a.Font.SharesWith(b.Font));
    EXPECT_EQ(a.CellHeight(), b.CellHeight());
  }
  // The copies go with the last run that used them.
  EXPECT_EQ(TRunFont::SharedCount(), before);
}

// Many fonts come and go in any order: each run keeps its own, runs made
// later still find the copies that are left, and the last run of a font
// frees its copy.
TEST(FontObjTest, ManyFontsComeAndGoInAnyOrder) {
  const std::size_t before = TRunFont::SharedCount();
  std::vector<std::unique_ptr<TFontObj>> runs;
  auto coloured = [](int colour) {
    auto f = Font(10);
    f->Color = colour;
    return f;
  };
  for (int i = 0; i < 600; ++i) runs.push_back(std::make_unique<TFontObj>(nullptr, 0, coloured(i % 300)));
  EXPECT_EQ(TRunFont::SharedCount(), before + 300);
  // Drop runs in a scattered order; every other colour loses both its runs.
  for (int step = 0; step < 600; ++step) {
    const std::size_t k = static_cast<std::size_t>(step * 7919 % 600);
    if (k % 300 % 2 == 1) runs[k].reset();
  }
  EXPECT_EQ(TRunFont::SharedCount(), before + 150);
  for (std::size_t k = 0; k < runs.size(); ++k) {
    if (!runs[k]) continue;
    EXPECT_EQ(runs[k]->Font->Color, static_cast<std::int32_t>(k % 300));
    const TFontObj again(nullptr, 0, coloured(static_cast<int>(k % 300)));
    EXPECT_TRUE(again.Font.SharesWith(runs[k]->Font)) << k;
  }
  runs.clear();
  EXPECT_EQ(TRunFont::SharedCount(), before);
}

TEST(FontObjTest, AFontMeasuredByAnotherServiceIsNotSharedWithItsEarlierMeasure) {
  TFontObj before(nullptr, 0, Font(12));
  TFixedFontMetrics large;
  large.Ppi = 192;
  TFontObj after(nullptr, 0, Font(12));
  {
    ScopedFontMetricsService scoped(&large);
    after.MeasureFont();
  }
  EXPECT_EQ(after.Font->Name, before.Font->Name);
  EXPECT_FALSE(after.Font.SharesWith(before.Font));
  EXPECT_GT(after.CellHeight(), before.CellHeight());
  // Measured again with the usual service, the run shares the first one's copy.
  after.MeasureFont();
  EXPECT_TRUE(after.Font.SharesWith(before.Font));
}

TEST(FontMemoTest, AnswersFollowTheServiceInstalledNow) {
  TFixedFontMetrics verdanaOnly;
  verdanaOnly.Installed = {"verdana"};
  TFixedFontMetrics large;
  large.Ppi = 192;
  const TFontObj plain(nullptr, 0, Font(12));
  TFontMemo memo;
  for (int round = 0; round < 2; ++round) {  // the second round is answered from memory
    std::string name;
    EXPECT_TRUE(FirstInstalledFont("Foo, Arial, Verdana", name));
    EXPECT_EQ(name, "Arial");
    name = "kept";
    EXPECT_FALSE(FirstInstalledFont("Foo, Bar", name));
    EXPECT_EQ(name, "kept");
    const TFontObj run(nullptr, 0, Font(12));
    EXPECT_TRUE(run.Font.SharesWith(plain.Font));
    {
      ScopedFontMetricsService scoped(&verdanaOnly);
      EXPECT_TRUE(FirstInstalledFont("Foo, Arial, Verdana", name));
      EXPECT_EQ(name, "Verdana");
    }
    {
      ScopedFontMetricsService scoped(&large);
      const TFontObj measured(nullptr, 0, Font(12));
      EXPECT_FALSE(measured.Font.SharesWith(plain.Font));
      EXPECT_GT(measured.CellHeight(), plain.CellHeight());
    }
  }
}

// The memo keeps the shared fonts of the last runs made, the newest in
// place of the oldest, and hands one out only for a font equal in every
// part.
TEST(FontMemoTest, KeepsTheLatestRunFontsAndFindsOnlyAnEqualOne) {
  TFontMemo memo;
  TRunMetrics metrics;
  metrics.CellHeight = 15;
  std::vector<TMyFont> fonts;
  std::vector<TRunFont> runs;
  for (int i = 0; i < 12; ++i) {
    TMyFont f = *Font(10);
    f.Color = 100 + i;
    fonts.push_back(f);
    runs.emplace_back(f, metrics);
    memo.KeepRunFont(f, runs.back());
  }
  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const TRunFont* found = memo.FindRunFont(fonts[static_cast<std::size_t>(i)]);
    if (i < 4) {
      EXPECT_EQ(found, nullptr);  // eight are kept
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_TRUE(found->SharesWith(runs[static_cast<std::size_t>(i)]));
    }
  }
  const std::vector<void (*)(TMyFont&)> changes = {[](TMyFont& f) { f.Name += "x"; },
                                                   [](TMyFont& f) { ++f.Size; },
                                                   [](TMyFont& f) { f.Style ^= fsBold; },
                                                   [](TMyFont& f) { ++f.Color; },
                                                   [](TMyFont& f) { f.Charset = 128; },
                                                   [](TMyFont& f) { f.Background = 7; },
                                                   [](TMyFont& f) { f.LeadBytes = LeadBytesOf(128); }};
  for (std::size_t k = 0; k < changes.size(); ++k) {
    TMyFont f = fonts.back();
    changes[k](f);
    EXPECT_EQ(memo.FindRunFont(f), nullptr) << k;
  }
  // An old font kept again is kept as the newest; the oldest kept goes.
  memo.KeepRunFont(fonts[0], runs[0]);
  ASSERT_NE(memo.FindRunFont(fonts[0]), nullptr);
  EXPECT_TRUE(memo.FindRunFont(fonts[0])->SharesWith(runs[0]));
  EXPECT_EQ(memo.FindRunFont(fonts[4]), nullptr);
  EXPECT_NE(memo.FindRunFont(fonts[5]), nullptr);
}

TEST(FontObjTest, HoverReachesEveryRunOfTheSameLinkOnly) {
  std::vector<std::unique_ptr<TFontObj>> runs;
  std::vector<TFontObj*> linkFonts;
  TUrlTarget a, b;
  a.Assign("a.htm", "");
  b.Assign("b.htm", "");
  EXPECT_EQ(b.LinkId, a.LinkId + 1);
  for (int i = 0; i < 5; ++i) {
    runs.push_back(std::make_unique<TFontObj>(nullptr, i * 10, Font(10)));
    runs.back()->EnsureLinkVariants();
    runs.back()->MutableLinkVariants()->Infos[2].Color = 0xFF;
    runs.back()->SetLink(i < 3 ? a : b);
    linkFonts.push_back(runs.back().get());
  }
  runs[1]->SetHoverAll(linkFonts, true);
  EXPECT_TRUE(runs[0]->Hover);
  EXPECT_TRUE(runs[1]->Hover);
  EXPECT_TRUE(runs[2]->Hover);
  EXPECT_FALSE(runs[3]->Hover);
  EXPECT_EQ(runs[0]->Font->Color, 0xFF);
}

TEST(FontListTest, LookupsAndDeletion) {
  TFontList list;
  for (int start : {0, 3, 4, 8}) list.Items.push_back(std::make_unique<TFontObj>(nullptr, start, Font(10 + start)));
  int at = -1, overhang = -1;
  EXPECT_EQ(list.FontObjAt(4, at)->StartIndex, 4);
  EXPECT_EQ(list.FontObjAt(7, at)->StartIndex, 4);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(list.FontAt(2, overhang)->Size, 10);
  EXPECT_EQ(list.FontAt(100, overhang)->Size, 18);
  EXPECT_EQ(list.RunLengthAt(5, 20), 3);
  EXPECT_EQ(list.RunLengthAt(9, 20), 11);

  // Runs in the document's list of link runs have their link looks.
  list.Items[1]->EnsureLinkVariants();
  list.Items[2]->EnsureLinkVariants();
  std::vector<TFontObj*> linkFonts = {list.Items[1].get(), list.Items[2].get()};
  TFontObj* hover = list.Items[2].get();
  list.ShiftAfterDelete(3, &linkFonts, &hover);
  // The run that started at 4 stays (now at 3) and the pointers follow it
  // to its new place in the array.
  ASSERT_EQ(list.Items.size(), 3u);
  EXPECT_EQ(list.Items[1]->StartIndex, 3);
  EXPECT_EQ(list.Items[1]->Font->Size, 14);
  EXPECT_EQ(list.Items[2]->StartIndex, 7);
  EXPECT_EQ(linkFonts, std::vector<TFontObj*>{list.Items[1].get()});
  EXPECT_EQ(hover, list.Items[1].get());
  // A hover link on a run that is dropped is let go rather than left dangling.
  hover = list.Items[1].get();
  // Four characters after the run at 3 go: the last run comes to start at 3
  // too, and the one before it is dropped.
  for (int k = 0; k < 4; ++k) list.ShiftAfterDelete(3, &linkFonts, &hover);
  ASSERT_EQ(list.Items.size(), 2u);
  EXPECT_EQ(list.Items[1]->StartIndex, 3);
  EXPECT_EQ(list.Items[1]->Font->Size, 18);
  EXPECT_EQ(hover, nullptr);
  EXPECT_TRUE(linkFonts.empty());

  TFontList copy = TFontList::CreateCopy(nullptr, list);
  ASSERT_EQ(copy.Items.size(), 2u);
  EXPECT_EQ(copy.Items[1]->StartIndex, 3);
  EXPECT_EQ(copy.Items[1]->Font->Size, 18);
}

// A section's runs are filled in an array on the heap and moved into one of
// their own size in the record places when its text is finished; the runs
// keep their fonts, links and titles through every move, and the places go
// with the list.
TEST(FontListTest, RunsKeepTheirLooksAsTheirArrayGrowsAndMovesIntoThePlaces) {
  const std::size_t records = RecordPlaceCounts().Records;
  {
    TFontList list;
    for (int start = 0; start < 9; ++start) {
      auto run = std::make_unique<TFontObj>(nullptr, start * 2, Font(10 + start));
      TUrlTarget link;
      link.LinkUrl = "page" + std::to_string(start) + ".htm";
      if (start % 3 == 0) run->SetLink(link);
      if (start == 4) run->SetTitle("four");
      list.Items.push_back(std::move(run));
    }
    // A run moved in as it stands, into an array full at 8 and grown for the ninth.
    TFontObj last(nullptr, 18, Font(30));
    last.SetLink(list.Items[3]->Link());
    list.Items.push_back(std::move(last));
    const std::size_t kept = RecordPlaceCounts().Records;
    TRunArray former = list.ShrinkToFit(nullptr, nullptr);
    EXPECT_FALSE(former.Pooled());
    EXPECT_TRUE(former.empty());
    EXPECT_GE(former.capacity(), 10u);
    EXPECT_EQ(list.Items.capacity(), 10u);
    if (!kUnderAddressSanitizer) {
      EXPECT_EQ(RecordPlaceCounts().Records, kept + 1);
    }
    ASSERT_EQ(list.Items.size(), 10u);
    for (int start = 0; start < 9; ++start) {
      SCOPED_TRACE(start);
      EXPECT_EQ(list.Items[start]->StartIndex, start * 2);
      EXPECT_EQ(list.Items[start]->Font->Size, 10 + start);
      EXPECT_EQ(list.Items[start]->GetUrl(), start % 3 == 0 ? "page" + std::to_string(start) + ".htm" : "");
      EXPECT_EQ(list.Items[start]->Title(), start == 4 ? "four" : "");
    }
    EXPECT_EQ(list.Items[9]->GetUrl(), "page3.htm");
    // Dropping a run in the places' array keeps the others in order.
    list.Items.erase(0);
    EXPECT_EQ(list.Items[0]->StartIndex, 2);
    EXPECT_EQ(list.Items[8]->StartIndex, 18);
  }
  EXPECT_EQ(RecordPlaceCounts().Records, records);
}

// Every index, before, at, between and after the runs, finds the run a walk
// from the first run finds: the last one that starts at or before it.
TEST(FontListTest, EveryIndexFindsTheRunThatCoversIt) {
  for (const std::vector<int>& starts :
       {std::vector<int>{0}, {0, 1}, {0, 3, 4, 8}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {0, 7, 50, 51, 99}}) {
    TFontList list;
    for (int start : starts) list.Items.push_back(std::make_unique<TFontObj>(nullptr, start, Font(10)));
    for (int index = -2; index <= 105; ++index) {
      std::size_t expected = 0;
      for (std::size_t k = 0; k < starts.size(); ++k)
        if (starts[k] <= index) expected = k;
      int next = 106;  // the text's length
      for (int start : starts)
        if (start > index) {
          next = start;
          break;
        }
      // Found again from any place, the answer for a smaller index or
      // not (the runs of a line are walked in order, but any hint is safe).
      for (std::size_t from = 0; from <= starts.size() + 1; ++from)
        EXPECT_EQ(list.FirstStartAfterFrom(index, from), list.FirstStartAfter(index)) << index << " from " << from;
      int at = -1;
      EXPECT_EQ(list.FontObjAt(index, at), list.Items[expected].get()) << index;
      EXPECT_EQ(at, static_cast<int>(expected)) << index;
      EXPECT_EQ(list.RunLengthAt(index, 106), next - index) << index;
    }
  }
  TFontList empty;
  EXPECT_EQ(empty.FirstStartAfterFrom(3, 0), 0u);
  EXPECT_EQ(empty.FirstStartAfterFrom(3, 4), 0u);
  int at = 5;
  EXPECT_EQ(empty.FontObjAt(3, at), nullptr);
  EXPECT_EQ(at, -1);
  EXPECT_EQ(empty.RunLengthAt(3, 10), 7);
}

}  // namespace
}  // namespace qx::html
