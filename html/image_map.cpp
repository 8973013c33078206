/*
 * Turns the attributes of image map areas into shapes and finds the link under a point. AddArea
 * parses one area, drops it when its shape has too few numbers, and otherwise appends it to Areas.
 * HitLink walks that list in the order it was filled and asks Contains about each entry, so the
 * order of the AddArea calls decides which of two overlapping areas answers.
 */
#include "html/image_map.h"

#include <cstdint>

#include "platform/core/number_text.h"
#include "platform/core/text.h"

namespace qx::html {

namespace {

// COORDS numbers: split at "," or blanks, at most 301 of them, each read from
// its first 20 characters as a decimal integer (0 when it is not one).
std::vector<int> SplitCoords(std::string s) {
  std::vector<int> out;
  while (!s.empty() && out.size() < 301) {
    const std::size_t comma = s.find(',');
    const std::size_t blank = s.find(' ');
    std::size_t end;
    if (comma != std::string::npos && (blank == std::string::npos || comma < blank))
      end = comma;
    else if (comma == std::string::npos && blank == std::string::npos)
      end = s.size();
    else
      end = blank;
    std::string part = s.substr(0, std::min<std::size_t>(end, 20));
    out.push_back(StrToIntDef(part, 0));
    // A run of separators counts as one: "10, 20" gives 10 and 20, with no zero between them.
    std::size_t next = end;
    while (next < s.size() && (s[next] == ',' || s[next] == ' ')) ++next;
    s.erase(0, next);
  }
  return out;
}

}  // namespace

// Indexes Coords unchecked, relying on AddArea to have stored 4 numbers for a rectangle, 3 for a
// circle and whole pairs for a polygon.
bool TMapItem::TArea::Contains(int x, int y) const {
  switch (Shape) {
    case TAreaShape::Rect: return x >= Coords[0] && x <= Coords[2] && y >= Coords[1] && y <= Coords[3];
    case TAreaShape::Circle: {
      // The ellipse inside (x-r, y-r)..(x+r+1, y+r+1): centre x+0.5, radius r+0.5.
      const double r = Coords[2] + 0.5;
      const double dx = x + 0.5 - (Coords[0] + 0.5), dy = y + 0.5 - (Coords[1] + 0.5);
      // Radius 1 gives r = 1.5, so the diagonal neighbour (1 + 1 <= 2.25) is inside. The sign test
      // is needed because squaring would let radius -1 match its centre.
      return Coords[2] >= 0 && dx * dx + dy * dy <= r * r;
    }
    case TAreaShape::Poly: {
      // Winding rule: a point is inside when the polygon winds round it.
      const std::size_t n = Coords.size() / 2;
      // Testing the pixel's centre keeps py off the integer vertices, so no corner is counted
      // twice.
      const double px = x + 0.5, py = y + 0.5;
      int winding = 0;
      for (std::size_t i = 0; i < n; ++i) {
        const double x1 = Coords[2 * i], y1 = Coords[2 * i + 1];
        // The modulo joins the last point back to the first.
        const double x2 = Coords[2 * ((i + 1) % n)], y2 = Coords[2 * ((i + 1) % n) + 1];
        const double cross = (x2 - x1) * (py - y1) - (px - x1) * (y2 - y1);
        if (y1 <= py) {
          if (y2 > py && cross > 0) ++winding;
        } else if (y2 <= py && cross < 0) {
          --winding;
        }
      }
      return winding != 0;
    }
  }
  return false;
}

void TMapItem::AddArea(const TAttributeList& attributes) {
  TArea area;
  std::vector<int> coords;
  for (const TAttribute& a : attributes.Items()) {
    switch (a.Symbol) {
      case syHref: area.Url = a.Text; break;
      case syNohref: area.Url.clear(); break;
      case syTarget: area.Target = a.Text; break;
      case syShape: {
        const std::string s = LowerCase(a.Text).substr(0, 4);
        if (s == "circ")
          area.Shape = TAreaShape::Circle;
        else if (s == "poly")
          area.Shape = TAreaShape::Poly;
        break;
      }
      case syCoords: coords = SplitCoords(TrimBlanks(a.Text)); break;
      default: break;
    }
  }
  // Checked after the loop, since COORDS may come before SHAPE.
  switch (area.Shape) {
    case TAreaShape::Rect:
      if (coords.size() < 4) return;
      coords.resize(4);
      break;
    case TAreaShape::Circle:
      if (coords.size() < 3) return;
      coords.resize(3);
      break;
    case TAreaShape::Poly:
      if (coords.size() < 6) return;
      coords.resize(coords.size() / 2 * 2);
      break;
  }
  area.Coords = std::move(coords);
  // Counted before the move below empties the area's strings and vector.
  Bytes += static_cast<std::int64_t>(sizeof(TArea) + area.Coords.capacity() * sizeof(int) + area.Url.capacity() +
                                     area.Target.capacity());
  Areas.push_back(std::move(area));
}

std::unique_ptr<TUrlTarget> TMapItem::HitLink(int x, int y) const {
  for (const TArea& a : Areas) {
    if (!a.Contains(x, y)) continue;
    // An area without a URL still ends the search, masking the areas after it.
    if (a.Url.empty()) return nullptr;
    auto t = std::make_unique<TUrlTarget>();
    t->LinkUrl = a.Url;
    t->LinkTarget = a.Target;
    return t;
  }
  return nullptr;
}

}  // namespace qx::html
