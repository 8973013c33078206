/*
 * Round-trips an object tree through WriteComponentStream and ReadComponentStream, then feeds the
 * reader broken bytes. The first test gives the root named properties and a child, and expects the
 * tree read back to equal the one written. The second damages a good stream or builds a bad one by
 * hand, and expects EComponentStreamError for each case.
 */
#include "platform/core/component_stream.h"

#include <gtest/gtest.h>

namespace qx {
namespace {

TEST(ComponentStream, WritesAndReadsEveryValueKind) {
  TStreamObject root;
  root.ClassName = "TCarrier";
  TStreamValue set;
  set.Tag = vaSet;
  set.Names = {"fsBold", "fsItalic"};
  TStreamValue bin;
  bin.Tag = vaBinary;
  // The explicit length keeps the leading NUL, which would otherwise end the literal at once.
  bin.Text = std::string("\0\1\2", 3);
  TStreamValue nil;
  root.Properties = {
      {"Persistent.Strings", TStreamValue::List({TStreamValue::String("a"), TStreamValue::String(std::string(300, 'x'))})},
      {"Persistent.Small", TStreamValue::Integer(-5)},
      {"Persistent.Mid", TStreamValue::Integer(1000)},
      {"Persistent.Big", TStreamValue::Integer(100000)},
      {"Persistent.Huge", TStreamValue::Integer(std::int64_t{1} << 40)},
      {"Persistent.Style", set},
      {"Persistent.Kind", TStreamValue::Ident("alTop")},
      {"Persistent.On", TStreamValue::Boolean(true)},
      {"Persistent.Data", bin},
      {"Persistent.Ref", nil},
  };
  TStreamObject child;
  child.ClassName = "TChild";
  child.Name = "c";
  root.Children.push_back(child);
  const std::string bytes = WriteComponentStream(root);
  EXPECT_EQ(bytes.substr(0, 4), "TPF0");
  // The tag follows the value's size: 300 characters are more than a one-byte length can count,
  // and 1000 does not fit a signed byte.
  EXPECT_EQ(root.Properties[0].Value.Items[1].Tag, vaLString);
  EXPECT_EQ(root.Properties[2].Value.Tag, vaInt16);
  std::size_t used = 0;
  // Bytes after the root object are left alone, and used tells where they begin.
  EXPECT_EQ(ReadComponentStream(bytes + "tail", &used), root);
  EXPECT_EQ(used, bytes.size());
}

TEST(ComponentStream, DamagedStreamsAreRefused) {
  TStreamObject root;
  root.ClassName = "TCarrier";
  root.Properties = {{"Persistent.Strings", TStreamValue::List({TStreamValue::String("abc")})}};
  const std::string good = WriteComponentStream(root);
  std::string deep = "TPF0\x08TCarrier";
  // The empty object name is appended on its own, since a NUL inside the literal would cut it
  // short.
  deep += '\0';
  deep += "\x01P";
  deep += std::string(100, '\x01');
  // The last 8 bytes of good are the string "abc" with its tag and length, then three end marks.
  // The replacement announces 255 characters and supplies two; its literal is split so that "ab"
  // is not read as more hex digits.
  const std::pair<const char*, std::string> cases[] = {
      {"no signature", "TPF1" + good.substr(4)},
      {"cut short", good.substr(0, good.size() - 1)},
      {"string longer than the rest", good.substr(0, good.size() - 8) + "\x06\xFF" "ab"},
      {"unknown value type", "TPF0\x08TCarrier" + std::string(1, '\0') + "\x01P\x05"},
      {"nested too deeply", deep},
      {"long string length past the end", "TPF0\x08TCarrier" + std::string(1, '\0') + "\x01P\x0C\xFF\xFF\xFF\x7F"},
      {"no class name", std::string("TPF0") + std::string(3, '\0')},
  };
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    EXPECT_THROW(ReadComponentStream(bytes), EComponentStreamError);
  }
}

}  // namespace
}  // namespace qx
