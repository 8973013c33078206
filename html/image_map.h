// Client-side image maps: the clickable areas (rectangles, circles, polygons)
// of one MAP element, and which link a point of the image hits.
#pragma once

#include <cstdint>

#include <memory>
#include <string>
#include <vector>

#include "html/html_types.h"

namespace qx::html {

class TMapItem {
 public:
  enum class TAreaShape { Rect, Circle, Poly };
  struct TArea {
    std::string Url;
    std::string Target;
    TAreaShape Shape = TAreaShape::Rect;
    std::vector<int> Coords;  // rect: l,t,r,b; circle: x,y,r; poly: x1,y1,...
    bool Contains(int x, int y) const;
  };

  // Adds one area from an AREA tag's attributes when its coordinates suffice.
  void AddArea(const TAttributeList& attributes);
  // What the areas hold in bytes.
  std::int64_t Bytes = 0;
  // The link of the first area that contains the point; null when none does
  // or that area has no URL. The caller owns the result (LinkId 0).
  std::unique_ptr<TUrlTarget> HitLink(int x, int y) const;

  std::string MapName;  // upper case
  std::vector<TArea> Areas;
};

}  // namespace qx::html
