#include "html/html_types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "html/style_properties.h"

namespace qx::html {
namespace {

TEST(TokenObjTest, GrowsInStepsOfFiftyAndKeepsItsText) {
  TokenObj t;
  EXPECT_EQ(t.Capacity(), 300);
  for (int i = 0; i < 301; ++i) t.AddChar(static_cast<char>('a' + i % 26), i);
  EXPECT_EQ(t.Capacity(), 350);
  EXPECT_EQ(t.Count(), 301);
  EXPECT_EQ(t.GetText().size(), 301u);
  EXPECT_EQ(t.PositionAt(300), 300);
}

TEST(TokenObjTest, ReplaceAndAppendKeepTheCachedTextRight) {
  TokenObj t;
  t.AddChar('a', 5);
  t.AddChar('b', 6);
  EXPECT_EQ(t.GetText(), "ab");
  t.ReplaceChar(3, 'x');
  t.ReplaceChar(0, 'x');
  t.ReplaceChar(-4, 'x');
  EXPECT_EQ(t.GetText(), "ab");
  t.ReplaceChar(1, 'z');
  EXPECT_EQ(t.GetText(), "zb");
  TokenObj other;
  for (int i = 0; i < 400; ++i) other.AddChar('y', 100 + i);
  t.Append(other);
  EXPECT_EQ(t.Count(), 402);
  EXPECT_EQ(t.Capacity(), 452);
  EXPECT_EQ(t.GetText().substr(0, 3), "zby");
  EXPECT_EQ(t.PositionAt(401), 499);
  t.Clear();
  EXPECT_EQ(t.GetText(), "");
}

TEST(IndentManagerTest, EdgesFloatsAndOwners) {
  IndentManagerBasic m;
  int block = 0;
  m.Init(100, 500);
  EXPECT_EQ(m.LeftIndent(0), 100);
  EXPECT_EQ(m.RightSide(0), 500);
  EXPECT_EQ(m.NextChangeY(20), 20);
  int leftY = -1, rightY = -1;
  m.ClearPositions(leftY, rightY);
  EXPECT_EQ(leftY, 0);
  EXPECT_EQ(rightY, 0);

  const int f = m.AddLeft(40, 10);  // a float from 10 to 50
  m.L[static_cast<std::size_t>(f)]->Bottom = 50;
  const int r = m.AddRight(300, 0);  // a float on the right down to 30
  m.R[static_cast<std::size_t>(r)]->Bottom = 30;
  m.CurrentOwner = &block;
  m.AddLeft(20, 0);  // the block's own edge
  EXPECT_EQ(m.LeftIndent(10), 140);
  EXPECT_EQ(m.LeftIndent(49), 140);
  EXPECT_EQ(m.LeftIndent(50), 120);
  EXPECT_EQ(m.LeftIndent(5), 120);
  EXPECT_EQ(m.RightSide(29), 400);
  EXPECT_EQ(m.RightSide(30), 500);
  m.CurrentOwner = nullptr;
  EXPECT_EQ(m.LeftIndent(60), 100);  // the block's edge counts only for its owner
  EXPECT_EQ(m.FloatBottom(), 50);
  m.ClearPositions(leftY, rightY);
  EXPECT_EQ(leftY, 51);
  EXPECT_EQ(rightY, 31);
  EXPECT_EQ(m.NextChangeY(20), 30);
  EXPECT_EQ(m.NextChangeY(30), 50);
  m.DeleteLeft(f);
  EXPECT_EQ(m.FloatBottom(), 30);
  m.Reset();
  EXPECT_TRUE(m.L.empty());
  EXPECT_TRUE(m.R.empty());
}

// Edges deleted are made again for the next ones: a new edge starts open
// at the bottom, not a float, with the owner of the moment, whatever the
// record was before.
TEST(IndentManagerTest, ANewEdgeStartsAfreshAfterOthersWereDeleted) {
  IndentManagerBasic m;
  m.Init(0, 400);
  int block = 0;
  const int f = m.AddLeft(60, 0);  // a float down to 80
  m.L[static_cast<std::size_t>(f)]->Bottom = 80;
  m.L[static_cast<std::size_t>(f)]->IsFloat = true;
  m.DeleteLeft(f);
  EXPECT_EQ(m.FloatBottom(), 0);
  m.CurrentOwner = &block;
  const int edge = m.AddLeft(20, 5);
  const IndentRec& r = *m.L[static_cast<std::size_t>(edge)];
  EXPECT_EQ(r.Edge, 20);
  EXPECT_EQ(r.Top, 5);
  EXPECT_GT(r.Bottom, 1000000);
  EXPECT_EQ(r.Owner, &block);
  EXPECT_FALSE(r.IsFloat);
  EXPECT_EQ(m.FloatBottom(), 0);  // an owned edge is no float
  EXPECT_EQ(m.LeftIndent(100), 20);
  m.CurrentOwner = nullptr;
  EXPECT_EQ(m.LeftIndent(100), 0);
}

// Floats met inside nested blocks outlive the blocks' own edges, which come
// and go around them; a deleted or reset float no longer counts.
TEST(IndentManagerTest, FloatsInsideNestedBlocksOutliveTheirEdges) {
  IndentManagerBasic m;
  m.Init(0, 400);
  int owners[3] = {};
  std::vector<std::pair<int, int>> edges;
  for (int& owner : owners) {
    m.CurrentOwner = &owner;
    edges.emplace_back(m.AddLeft(10, 0), m.AddRight(390, 0));
  }
  auto rec = [](int edge, int top, int bottom) {
    auto r = std::make_unique<IndentRec>();
    r->Edge = edge;
    r->Top = top;
    r->Bottom = bottom;
    return r;
  };
  m.AddFloat(true, rec(60, 0, 80));
  m.AddFloat(false, rec(300, 0, 120));
  EXPECT_EQ(m.LeftIndent(10), 60);
  EXPECT_EQ(m.RightSide(10), 300);
  for (auto it = edges.rbegin(); it != edges.rend(); ++it) {
    m.DeleteRight(it->second);
    m.DeleteLeft(it->first);
  }
  m.CurrentOwner = nullptr;
  EXPECT_EQ(m.L.size(), 1u);
  EXPECT_EQ(m.R.size(), 1u);
  EXPECT_EQ(m.FloatBottom(), 120);
  int leftY = 0, rightY = 0;
  m.ClearPositions(leftY, rightY);
  EXPECT_EQ(leftY, 81);
  EXPECT_EQ(rightY, 121);
  EXPECT_EQ(m.NextChangeY(0), 80);
  m.DeleteRight(0);
  EXPECT_EQ(m.FloatBottom(), 80);
  m.Reset();
  EXPECT_EQ(m.FloatBottom(), 0);
  m.AddFloat(true, rec(20, 5, 15));
  EXPECT_EQ(m.FloatBottom(), 15);
  EXPECT_EQ(m.NextChangeY(5), 15);
}

// The indents at every y equal those of a walk over all of L and R (each
// record counts when it covers y and is a float or the current owner's),
// through nested owners that come and go in the order layout makes them,
// floats on both sides, an owner that adds edges twice, and deletions.
TEST(IndentManagerTest, IndentsEqualAWalkOverEveryRecord) {
  auto walk = [](const IndentManagerBasic& m, bool left, int y) {
    int best = left ? -99999 : 99999;
    for (const auto& r : left ? m.L : m.R)
      if (r->Top <= y && y < r->Bottom && (r->Owner == nullptr || r->Owner == m.CurrentOwner))
        best = left ? std::max(best, r->Edge) : std::min(best, r->Edge);
    if (best == (left ? -99999 : 99999)) return left ? m.LeftEdge : m.RightEdge;
    return best + m.LeftEdge;
  };
  auto check = [&](const IndentManagerBasic& m, const char* where) {
    for (int y = -5; y < 400; y += 7) {
      ASSERT_EQ(m.LeftIndent(y), walk(m, true, y)) << where << " y=" << y;
      ASSERT_EQ(m.RightSide(y), walk(m, false, y)) << where << " y=" << y;
    }
  };
  IndentManagerBasic m;
  m.Init(8, 600);
  int owners[12] = {};
  unsigned seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<unsigned>(n));
  };
  struct Open {
    const void* Previous;
    int Left, Right, ExtraLeft;
  };
  std::vector<Open> open;
  // The innermost block closes: its edges go, the floats stay.
  auto closeInnermost = [&] {
    const Open o = open.back();
    open.pop_back();
    m.DeleteRight(o.Right);
    if (o.ExtraLeft >= 0) m.DeleteLeft(o.ExtraLeft);
    m.DeleteLeft(o.Left);
    m.CurrentOwner = o.Previous;
  };
  for (int round = 0; round < 3; ++round) {
    for (int step = 0; step < 300; ++step) {
      const int action = next(6);
      if (action <= 1 && open.size() < 12) {
        // A block opens: its edges, sometimes a second left edge of its own.
        Open o{m.CurrentOwner, 0, 0, -1};
        m.CurrentOwner = &owners[open.size()];
        const int top = next(300);
        o.Left = m.AddLeft(next(100), top);
        o.Right = m.AddRight(300 + next(200), top);
        if (next(4) == 0) o.ExtraLeft = m.AddLeft(next(150), top + next(50));
        open.push_back(o);
      } else if (action == 2 && !open.empty()) {
        closeInnermost();
      } else if (action == 3) {
        auto r = std::make_unique<IndentRec>();
        r->Top = next(350);
        r->Bottom = r->Top + next(80);
        r->Edge = next(500);
        r->IsFloat = true;
        m.AddFloat(next(2) == 0, std::move(r));
      } else if (action == 4 && open.empty()) {
        // With no block open, a float is taken out again.
        if (!m.L.empty() && next(2) == 0) m.DeleteLeft(next(static_cast<int>(m.L.size())));
        else if (!m.R.empty()) m.DeleteRight(next(static_cast<int>(m.R.size())));
      } else {
        // Another owner asks (a section painting), then the block again.
        const void* keep = m.CurrentOwner;
        m.CurrentOwner = &owners[next(12)];
        check(m, "other owner");
        m.CurrentOwner = keep;
      }
      check(m, "after step");
    }
    while (!open.empty()) closeInnermost();
    check(m, "all closed");
    m.Reset();
    check(m, "reset");
  }
}

struct SectionLike : TIDObject {
  int DocumentY() override { return 7; }
};

struct PositionsOf : TDocumentIndex {
  int SourceToDocPos(int sourcePos, bool) override { return sourcePos * 2; }
  bool CharIndexToXY(int index, int& x, int& y) override {
    x = 0;
    y = index + 1;
    return index < 100;
  }
};

TEST(IdNameListTest, ReplacesByNameAndOwnsOnlyItsPositions) {
  PositionsOf doc;
  TIDNameList names(&doc);
  SectionLike section;
  names.AddSourcePosition("top", 10);
  names.AddObject("Top", &section);  // replaces (and frees) the position
  names.AddSourcePosition("end", 60);
  names.AddSourcePosition("alpha", 3);
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.NameAt(0), "alpha");
  EXPECT_EQ(names.Find("TOP"), &section);
  EXPECT_EQ(names.Find("alpha")->DocumentY(), 7);
  EXPECT_EQ(names.Find("end")->DocumentY(), 0);  // cannot be placed
  names.AddObject("top", nullptr);
  names.AddSourcePosition("top", 1);  // the section is not freed by the list
  EXPECT_EQ(section.DocumentY(), 7);
  EXPECT_EQ(names.Find("top")->DocumentY(), 3);
  EXPECT_EQ(names.Find("nothing"), nullptr);
}

TEST(AttributeListTest, FindAndTexts) {
  TAttributeList list;
  list.Add({syClass, 0, "Note"});
  list.Add({syId, 0, "Main"});
  list.Add({syClass, 0, "second"});
  list.Add({syTitle, 0, "A Tip"});
  list.Add({syStyle, 0, "COLOR: red; margin-left: 3px"});
  EXPECT_EQ(list.Find(syClass)->Text, "Note");
  EXPECT_EQ(list.Find(syHref), nullptr);
  EXPECT_EQ(list.ClassText(), "note");
  EXPECT_EQ(list.IdText(), "main");
  EXPECT_EQ(list.TitleText(), "A Tip");
  TProperties* style = list.StyleProperties();
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(std::get<std::int32_t>(style->Values[piColor]), 0x0000FF);
  EXPECT_EQ(TextOf(style->Values[piMarginLeft]), "3px");
  list.Clear();
  EXPECT_EQ(list.IdText(), "");
  EXPECT_EQ(list.StyleProperties(), nullptr);
}

TEST(UrlTargetTest, EveryAssignTakesTheNextLinkId) {
  ResetHtmlEngineState();
  TUrlTarget a, b, c;
  a.Assign("x.htm", "frame");
  b.Assign("y.htm", "");
  EXPECT_EQ(a.LinkId, 10);
  EXPECT_EQ(b.LinkId, 11);
  c.Copy(a);
  EXPECT_EQ(c.LinkId, a.LinkId);
  EXPECT_EQ(c.LinkTarget, "frame");
  c.Clear();
  EXPECT_EQ(c.LinkId, 0);
  EXPECT_EQ(c.LinkUrl, "");
}

TEST(DosNameTest, FileUrlsAndEscapes) {
  struct Case {
    const char* url;
    const char* name;
  } cases[] = {
      {"file:///c|/dir/a%20b.htm", "c:\\dir\\a b.htm"},
      {"file:///c|/a/b.htm", "c:\\a\\b.htm"},
      {"FILE://server/share/x.htm", "server\\share\\x.htm"},
      {"%41bc", "%41bc"},
      {"a%4", "a%4"},
      {"a%zz%41", "a%zz%41"},
      {"x%2541", "xA"},
      {"c:\\plain\\path.htm", "c:\\plain\\path.htm"},
      {"dir/page.htm", "dir\\page.htm"},
  };
  for (const Case& c : cases) EXPECT_EQ(UrlToDosName(c.url), c.name) << c.url;
  EXPECT_EQ(RootedDosName("/img/a.gif", "d:\\www"), "d:\\www\\img\\a.gif");
  EXPECT_EQ(RootedDosName("/img/a.gif", ""), "\\img\\a.gif");
  EXPECT_EQ(RootedDosName("img/a.gif", "d:\\www"), "d:\\www\\img\\a.gif");
  EXPECT_EQ(RootedDosName("//server/a.gif", "d:\\www"), "\\\\server\\a.gif");
  EXPECT_EQ(TrimBlanks("\t x \r\n"), "x");
}

TEST(ClipBufferTest, LinesEndInCrLf) {
  std::string clip;
  WriteLine(clip, "abcdef", 3);
  WriteLine(clip, "", 0);
  EXPECT_EQ(clip, "abc\r\n\r\n");
}

// Names and IDs are found ignoring case whatever order they come in; a name
// given again names the later object, and an object freed takes all its
// names with it.
TEST(HtmlIDNameList, NamesInAnyOrderAreFoundAndTakenOutWithTheirObject) {
  TIDNameList names;
  std::vector<std::unique_ptr<TChPosObj>> objects;
  for (int i = 5000; i > 0; --i) {
    objects.push_back(std::make_unique<TChPosObj>());
    names.AddObject("n" + std::to_string(i), objects.back().get());
  }
  ASSERT_EQ(names.Count(), 5000);
  EXPECT_EQ(names.Find("N1"), objects.back().get());
  EXPECT_EQ(names.Find("n5000"), objects.front().get());
  EXPECT_EQ(names.NameAt(0), "n1");
  EXPECT_EQ(names.Find("n5001"), nullptr);
  // Given again, a name names the later object.
  TChPosObj later;
  names.AddObject("N17", &later);
  EXPECT_EQ(names.Find("n17"), &later);
  EXPECT_EQ(names.Count(), 5000);
  // An object of two names takes both with it; the others stay.
  names.AddObject("second", &later);
  names.RemoveObject(&later);
  EXPECT_EQ(names.Find("n17"), nullptr);
  EXPECT_EQ(names.Find("second"), nullptr);
  EXPECT_EQ(names.Find("n18"), objects[5000 - 18].get());
  EXPECT_EQ(names.Count(), 4999);
  // Positions the list makes itself are its own.
  names.AddSourcePosition("here", 42);
  EXPECT_EQ(static_cast<TChPosObj*>(names.Find("HERE"))->SourcePos, 42);
  names.AddSourcePosition("here", 43);
  EXPECT_EQ(static_cast<TChPosObj*>(names.Find("here"))->SourcePos, 43);
}

}  // namespace
}  // namespace qx::html
