// Arbitrary bytes as a mini-HTML cell.  The first byte picks the switches
// (wrap, keep colours, measure only) and the next two the cell's width and
// the hit point; the rest is the text, turned into plain text and laid out
// with the fixed font metrics, once measuring and once hit-testing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "grid/cell_html.h"

using namespace qx;
using namespace qx::grid;

namespace {

// Draws nothing; every picture but "FILE://x" is missing.
struct NullCanvas : THTMLCellCanvas {
  void FillRect(const TCellRect&, TColor) override {}
  void TextOut(int, int, std::string_view, const TFontSpec&, TColor, int) override {}
  void HorzLine(int, int, int, TColor) override {}
  void DrawListImage(int, int, int) override {}
  void DrawPicture(std::string_view, const TCellRect&) override {}
  void TilePicture(std::string_view, const TCellRect&) override {}
  void FocusRect(const TCellRect&) override {}
};

struct OnePicture : THTMLPictures {
  bool PictureSize(std::string_view source, int& w, int& h) override {
    w = 7;
    h = 5;
    return source == "FILE://x";
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const unsigned flags = data[0];
  const int width = data[1] * 4;
  const int hit = data[2];
  const std::string_view text(reinterpret_cast<const char*>(data + 3), size - 3);
  (void)HTMLToPlainText(text);

  THTMLCellInput in;
  in.Text = text;
  in.Rect = {0, 0, width, 65535};
  in.Wrap = (flags & 1) != 0;
  in.KeepColors = (flags & 2) != 0;
  in.ImageCount = (flags >> 4) & 3;
  in.MeasureOnly = true;
  (void)LayoutHTMLCell(in);

  in.MeasureOnly = false;
  in.HitTestOnly = true;
  in.Rect.Bottom = 200;
  in.HitX = hit;
  in.HitY = hit / 4;
  (void)LayoutHTMLCell(in);

  NullCanvas canvas;
  OnePicture pictures;
  in.HitTestOnly = false;
  in.Pictures = &pictures;
  in.FocusAnchor = flags >> 6;
  in.HoverAnchor = (flags >> 2) & 3;
  in.Blink = (flags & 8) != 0;
  THTMLCellResult out;
  (void)DrawHTMLCell(&canvas, in, out);
  return 0;
}
