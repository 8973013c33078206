// The binary component stream: the subset the persistence blobs need (see
// docs/component_stream.md for the byte layout). A stream holds one object
// with its class name, name, properties and child objects; property values
// are integers, texts, identifiers, Booleans, lists, binary blocks, sets and
// nil. Reading never trusts a length beyond the bytes that are there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/streams.h"

namespace qx {

// Value tags as they stand in the stream.
enum TValueType : std::uint8_t {
  vaNull = 0,
  vaList = 1,
  vaInt8 = 2,
  vaInt16 = 3,
  vaInt32 = 4,
  vaString = 6,
  vaIdent = 7,
  vaFalse = 8,
  vaTrue = 9,
  vaBinary = 10,
  vaSet = 11,
  vaLString = 12,
  vaNil = 13,
  vaInt64 = 19,
};

struct TStreamValue {
  TValueType Tag = vaNil;
  std::int64_t Int = 0;            // vaInt8 .. vaInt64
  std::string Text;                // vaString, vaLString, vaIdent, vaBinary
  std::vector<TStreamValue> Items;  // vaList
  std::vector<std::string> Names;  // vaSet

  // The narrowest integer tag that holds V.
  static TStreamValue Integer(std::int64_t v);
  // vaString up to 255 characters, vaLString beyond.
  static TStreamValue String(std::string_view s);
  static TStreamValue Ident(std::string_view s);
  static TStreamValue Boolean(bool b);
  static TStreamValue List(std::vector<TStreamValue> items);
  bool operator==(const TStreamValue&) const = default;
};

struct TStreamProperty {
  std::string Name;  // dotted for sub-properties ("Persistent.Strings")
  TStreamValue Value;
  bool operator==(const TStreamProperty&) const = default;
};

struct TStreamObject {
  std::string ClassName;
  std::string Name;
  std::vector<TStreamProperty> Properties;
  std::vector<TStreamObject> Children;
  bool operator==(const TStreamObject&) const = default;
};

// "Invalid stream format" and the like.
class EComponentStreamError : public EReadError {
 public:
  using EReadError::EReadError;
};

inline constexpr char ComponentStreamSignature[] = "TPF0";
inline constexpr int MaxStreamDepth = 32;

std::string WriteComponentStream(const TStreamObject& root);
// Reads the stream at the start of Bytes; Consumed (when given) receives the
// number of bytes it took. Raises EComponentStreamError on a bad signature, an
// unknown tag, a length past the end or nesting deeper than MaxStreamDepth.
TStreamObject ReadComponentStream(std::string_view bytes, std::size_t* consumed = nullptr);

}  // namespace qx
