/*
 * Runs picture transforms and reports their progress. The base Apply builds its result through the
 * virtual ApplyOnDest in a temporary and copies it back; the negative works the other way round,
 * its ApplyOnDest copying first and then inverting in place through Apply. Progress feeds the
 * value of its last report into the next one through lastPercent_.
 */
#include "imaging/image_transforms.h"

#include <cstring>
#include <vector>

#include "platform/core/format.h"

namespace qx::imaging {

void TImageTransform::Progress(std::int64_t position, std::int64_t min, std::int64_t max) {
  lastPercent_ = ReportProgress(this, position, min, max, lastPercent_, OnProgress);
}

// The graphic is assigned last, so an exception from ApplyOnDest leaves it as it was.
void TImageTransform::Apply(TDibGraphic& graphic) {
  TDibGraphic temporary;
  ApplyOnDest(graphic, temporary);
  graphic.Assign(&temporary);
}

// A subclass that overrides neither method gets this exception from Apply as well.
void TImageTransform::ApplyOnDest(const TDibGraphic&, TDibGraphic&) {
  throw EImageError(Format("Method %s not implemented for %s class", {"\"ApplyOnDest\"", ClassName()}));
}

void TNegativeTransform::Apply(TDibGraphic& graphic) {
  // 255 is no percentage, so the last value of an earlier run is not carried into this one.
  lastPercent_ = 255;
  Progress(0, 0, 100);
  const int height = graphic.GetHeight();
  if (graphic.GetEmpty()) {
    Progress(100, 0, 100);
    return;
  }
  switch (graphic.ImageFormat()) {
    case ifBlackWhite:
    case ifGray16:
    case ifGray256:
      for (int y = 0; y < height; ++y) {
        Progress(y, 0, height - 1);
        std::uint8_t* row = graphic.ScanLine(y);
        for (int i = 0; i < graphic.RowBytes(); ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
      }
      break;
    case ifTrueColor:
      for (int y = 0; y < height; ++y) {
        Progress(y, 0, height - 1);
        // The mask keeps the top byte zero: 0x102030 becomes 0xEFDFCF.
        for (int x = 0; x < graphic.GetWidth(); ++x) graphic.SetPixel(x, y, ~graphic.GetPixel(x, y) & 0xFFFFFF);
      }
      break;
    case ifColor16:
    case ifColor256: {
      // The pixel indexes are saved before NewImage sets the picture up again with the inverted
      // palette, and go back unchanged; an entry of (255, 200, 0) becomes (0, 55, 255).
      const std::vector<std::uint8_t> saved(graphic.Bits(), graphic.Bits() + graphic.BitsSize());
      TLogPalette inverted{};
      inverted.palNumEntries = graphic.LogPalette().palNumEntries;
      for (int i = 0; i < inverted.palNumEntries; ++i) {
        const TPaletteEntry& e = graphic.LogPalette().palPalEntry[static_cast<std::size_t>(i)];
        inverted.palPalEntry[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(255 - e.peRed),
                                                             static_cast<std::uint8_t>(255 - e.peGreen),
                                                             static_cast<std::uint8_t>(255 - e.peBlue), 0};
      }
      graphic.NewImage(graphic.GetWidth(), height, graphic.ImageFormat(), &inverted, graphic.XDpi(), graphic.YDpi());
      std::memcpy(graphic.Bits(), saved.data(), saved.size());
      break;
    }
  }
  Progress(100, 0, 100);
}

void TNegativeTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
  dest.Assign(&source);
  Apply(dest);
}

}  // namespace qx::imaging
