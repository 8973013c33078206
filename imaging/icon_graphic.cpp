// Icon files: a directory of images, each a bitmap information header with
// twice the icon's height, a colour table, the colour (XOR) rows and the
// 1-bit transparency (AND) rows, all bottom-up.
#include "imaging/icon_graphic.h"

#include <cstring>
#include <vector>

#include <algorithm>

namespace qx::imaging {

namespace {

const char kInvalidIcon[] = "Invalid icon";

std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
void Put16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xFF));
  s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, std::uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}

// Draws the icon image held in Data (a bitmap image) over black into Dest.
void DrawBitmapIcon(const std::uint8_t* data, std::size_t size, TDibGraphic& dest) {
  // The fields read below end at byte 36, inside the smallest accepted header.
  if (size < 40) throw EInvalidGraphic(kInvalidIcon);
  const std::uint32_t headerSize = Le32(data);
  const auto width = static_cast<std::int32_t>(Le32(data + 4));
  const auto doubleHeight = static_cast<std::int32_t>(Le32(data + 8));
  const int bitCount = Le16(data + 14);
  const std::uint32_t compression = Le32(data + 16);
  std::uint32_t colours = Le32(data + 32);
  // The size limits keep the offsets worked out below small. Headers longer than 40 bytes are
  // accepted, and the colour table starts after headerSize.
  if (headerSize < 40 || headerSize > size || width <= 0 || width > 1024 || doubleHeight <= 0 || doubleHeight > 2048 ||
      compression != 0)
    throw EInvalidGraphic(kInvalidIcon);
  if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
    throw EInvalidGraphic(kInvalidIcon);
  // The stored height counts the colour rows and the mask rows together, so a 32-pixel icon says
  // 64. A value of 1 halves to 0 and is refused next.
  const int height = doubleHeight / 2;
  if (height <= 0) throw EInvalidGraphic(kInvalidIcon);
  // Zero or an oversized count is taken as a full table: 16 entries at 4 bits.
  if (bitCount <= 8 && (colours == 0 || colours > (1u << bitCount))) colours = 1u << bitCount;
  if (bitCount > 8) colours = 0;
  const std::size_t xorStride = static_cast<std::size_t>(RowBytesFor(width, bitCount));
  const std::size_t andStride = static_cast<std::size_t>(RowBytesFor(width, 1));
  const std::size_t table = headerSize;
  // For 32 by 32 at 4 bits with 16 colours: header 40, table 64, colour rows from 104, mask from
  // 104 + 16 * 32 = 616, end at 744.
  const std::size_t xorStart = table + 4 * colours;
  const std::size_t andStart = xorStart + xorStride * static_cast<std::size_t>(height);
  // Drawn over black, the mask leaves the colour rows as they are, (0 and
  // mask) xor colour; it must be there all the same.
  if (andStart + andStride * static_cast<std::size_t>(height) > size) throw EInvalidGraphic(kInvalidIcon);

  // Comes after every check on the data, so a bad icon is refused before the destination's old
  // picture is dropped.
  dest.NewImage(width, height, ifTrueColor, nullptr, 0, 0);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = data + xorStart + xorStride * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      int r = 0, g = 0, b = 0;
      if (bitCount == 24 || bitCount == 32) {
        const std::uint8_t* p = row + x * (bitCount / 8);
        b = p[0];
        g = p[1];
        r = p[2];
        if (bitCount == 32) {  // alpha over black
          // With alpha 128 a value of 200 becomes 200 * 128 / 255 = 100; alpha 0 gives black.
          const int a = p[3];
          r = r * a / 255;
          g = g * a / 255;
          b = b * a / 255;
        }
      } else {
        int index = 0;
        if (bitCount == 1) index = (row[x >> 3] >> (7 - (x & 7))) & 1;
        if (bitCount == 4) index = (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        if (bitCount == 8) index = row[x];
        // An index past a short table stays black, which also keeps the read inside the table.
        if (static_cast<std::uint32_t>(index) < colours) {
          const std::uint8_t* e = data + table + 4 * static_cast<std::size_t>(index);
          b = e[0];
          g = e[1];
          r = e[2];
        }
      }
      dest.SetPixel(x, y, MakeColor(r, g, b));
    }
  }
}

}  // namespace

// Decodes the first directory entry, whatever index is asked for, after checking that the entry's
// range lies within the bytes read.
void TIconGraphic::ReadImage(TStream& stream, int) {
  const std::string bytes = stream.ReadRest();
  const auto* d = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (bytes.size() < 6 || Le16(d) != 0 || Le16(d + 2) != 1 || Le16(d + 4) == 0) throw EInvalidGraphic(kInvalidIcon);
  if (bytes.size() < 6 + 16) throw EInvalidGraphic(kInvalidIcon);
  const std::uint32_t length = Le32(d + 6 + 8);
  const std::uint32_t offset = Le32(d + 6 + 12);
  // Testing offset first keeps the subtraction from wrapping, and comparing with the remainder
  // avoids overflow in offset + length.
  if (offset > bytes.size() || length > bytes.size() - offset) throw EInvalidGraphic(kInvalidIcon);
  const std::uint8_t* image = d + offset;
  DrawBitmapIcon(image, length, *this);
}

// Writes a one-image icon, kIconSize on each side at 24 bits, whatever the picture's size: a
// larger picture is cropped and a smaller one leaves black at the right and bottom. The bytes are
// gathered in memory and written in one call.
void TIconGraphic::SaveToStream(TStream& stream) {
  const int size = kIconSize;
  const std::size_t xorStride = static_cast<std::size_t>(RowBytesFor(size, 24));
  const std::size_t andStride = static_cast<std::size_t>(RowBytesFor(size, 1));
  // The colour image starts black; the picture goes on it unscaled at the top left.
  std::vector<std::uint8_t> colour(xorStride * size, 0);
  // An empty picture has size 0, so GetPixel is not called and the icon is black.
  const int w = std::min(GetWidth(), size), h = std::min(GetHeight(), size);
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = colour.data() + xorStride * static_cast<std::size_t>(size - 1 - y);
    for (int x = 0; x < w; ++x) {
      const TRgbColor c = GetPixel(x, y);
      row[3 * x] = static_cast<std::uint8_t>(BlueOf(c));
      row[3 * x + 1] = static_cast<std::uint8_t>(GreenOf(c));
      row[3 * x + 2] = static_cast<std::uint8_t>(RedOf(c));
    }
  }
  const std::uint32_t imageSize = static_cast<std::uint32_t>(40 + colour.size() + andStride * size);
  std::string out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  out.push_back(static_cast<char>(size));
  out.push_back(static_cast<char>(size));
  out.push_back(0);  // colours
  out.push_back(0);
  Put16(out, 1);   // planes
  Put16(out, 24);  // bits
  Put32(out, imageSize);
  // The image follows the 6-byte file header and the single 16-byte entry, hence offset 22.
  Put32(out, 6 + 16);
  Put32(out, 40);
  Put32(out, static_cast<std::uint32_t>(size));
  // Doubled to count the mask rows; DrawBitmapIcon halves it again.
  Put32(out, static_cast<std::uint32_t>(2 * size));
  Put16(out, 1);
  Put16(out, 24);
  Put32(out, 0);
  Put32(out, static_cast<std::uint32_t>(colour.size() + andStride * size));
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);
  out.append(reinterpret_cast<const char*>(colour.data()), colour.size());
  out.append(andStride * size, '\0');  // every pixel opaque
  stream.WriteString(out);
}

// A TIconGraphic is written as it is; another picture is first copied into a temporary one,
// because the icon layout comes from TIconGraphic's SaveToStream.
void AssignToIcon(TDibGraphic& graphic, TStream& stream) {
  if (auto* icon = dynamic_cast<TIconGraphic*>(&graphic)) {
    icon->SaveToStream(stream);
    return;
  }
  TIconGraphic temporary;
  temporary.Assign(&graphic);
  temporary.SaveToStream(stream);
}

}  // namespace qx::imaging
