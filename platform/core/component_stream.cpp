/*
 * Turns a tree of objects into the bytes of a component stream and back. Writing puts the
 * signature first and then walks the tree depth first: class name, name, properties, and the
 * children by the same routine. Properties, children, lists and sets carry no count but end in a
 * zero byte, and reading relies on that, so Writer and Reader must change together. The reader
 * checks how many bytes are left before it moves on and raises EComponentStreamError on malformed
 * input.
 */
#include "platform/core/component_stream.h"

#include <limits>

namespace qx {

TStreamValue TStreamValue::Integer(std::int64_t v) {
  TStreamValue r;
  r.Int = v;
  // Ranges are tried from the narrowest up: 127 takes one byte, 128 two, 32768 four and 2147483648
  // eight.
  if (v >= -128 && v <= 127)
    r.Tag = vaInt8;
  else if (v >= -32768 && v <= 32767)
    r.Tag = vaInt16;
  else if (v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max())
    r.Tag = vaInt32;
  else
    r.Tag = vaInt64;
  return r;
}

TStreamValue TStreamValue::String(std::string_view s) {
  TStreamValue r;
  // 255 is the largest length that the single count byte of a vaString can hold.
  r.Tag = s.size() <= 255 ? vaString : vaLString;
  r.Text = std::string(s);
  return r;
}

TStreamValue TStreamValue::Ident(std::string_view s) {
  TStreamValue r;
  r.Tag = vaIdent;
  // Cut here to what the count byte can hold, so that the value in memory equals the one read
  // back.
  r.Text = std::string(s.substr(0, 255));
  return r;
}

TStreamValue TStreamValue::Boolean(bool b) {
  TStreamValue r;
  r.Tag = b ? vaTrue : vaFalse;
  return r;
}

TStreamValue TStreamValue::List(std::vector<TStreamValue> items) {
  TStreamValue r;
  r.Tag = vaList;
  r.Items = std::move(items);
  return r;
}

namespace {

class Writer {
 public:
  std::string out;

  void Byte(std::uint8_t b) { out.push_back(static_cast<char>(b)); }
  // Low byte first: 300 in two bytes goes out as 2C 01. Negative numbers arrive in two's
  // complement, so -2 in one byte is FE.
  void Little(std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) Byte(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
  }
  void Short(std::string_view s) {
    s = s.substr(0, 255);
    Byte(static_cast<std::uint8_t>(s.size()));
    out.append(s);
  }
  void Long(std::string_view s) {
    Little(s.size(), 4);
    out.append(s);
  }
  void Value(const TStreamValue& v) {
    Byte(v.Tag);
    switch (v.Tag) {
      case vaList:
        for (const TStreamValue& item : v.Items) Value(item);
        Byte(vaNull);
        break;
      case vaInt8: Little(static_cast<std::uint64_t>(v.Int), 1); break;
      case vaInt16: Little(static_cast<std::uint64_t>(v.Int), 2); break;
      case vaInt32: Little(static_cast<std::uint64_t>(v.Int), 4); break;
      case vaInt64: Little(static_cast<std::uint64_t>(v.Int), 8); break;
      case vaString:
      case vaIdent: Short(v.Text); break;
      case vaLString:
      case vaBinary: Long(v.Text); break;
      case vaSet:
        // An empty name, a lone zero byte, ends the set, so the names themselves must not be
        // empty.
        for (const std::string& n : v.Names) Short(n);
        Byte(0);
        break;
      default: break;  // vaNull, vaFalse, vaTrue, vaNil carry nothing
    }
  }
  void Object(const TStreamObject& o) {
    Short(o.ClassName);
    Short(o.Name);
    for (const TStreamProperty& p : o.Properties) {
      Short(p.Name);
      Value(p.Value);
    }
    // This zero reads as an empty property name and ends the properties; the one after the
    // children reads as an empty class name and ends those.
    Byte(0);
    for (const TStreamObject& c : o.Children) Object(c);
    Byte(0);
  }
};

class Reader {
 public:
  explicit Reader(std::string_view b) : bytes(b) {}
  std::string_view bytes;
  std::size_t pos = 0;

  [[noreturn]] static void Fail(const std::string& why) { throw EComponentStreamError("Invalid stream format: " + why); }
  void Need(std::size_t n) const {
    // pos does not pass the end, so the subtraction cannot wrap, while a sum of pos and a huge n
    // might.
    if (bytes.size() - pos < n) Fail("unexpected end");
  }
  std::uint8_t Byte() {
    Need(1);
    return static_cast<std::uint8_t>(bytes[pos++]);
  }
  std::uint64_t Little(int n) {
    Need(static_cast<std::size_t>(n));
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[pos + i])) << (8 * i);
    pos += static_cast<std::size_t>(n);
    return v;
  }
  std::string Take(std::size_t n) {
    Need(n);
    std::string s(bytes.substr(pos, n));
    pos += n;
    return s;
  }
  std::string Short() { return Take(Byte()); }
  std::string Long() { return Take(static_cast<std::size_t>(Little(4))); }

  TStreamValue Value(std::uint8_t tag, int depth) {
    // Objects and lists count towards the same depth, which bounds the recursion whatever the
    // bytes say.
    if (depth > MaxStreamDepth) Fail("nested too deeply");
    TStreamValue v;
    v.Tag = static_cast<TValueType>(tag);
    switch (tag) {
      case vaList:
        for (std::uint8_t t = Byte(); t != vaNull; t = Byte()) v.Items.push_back(Value(t, depth + 1));
        break;
      // The cast to the signed type of the same width brings the sign back: the byte FF becomes
      // -1, not 255.
      case vaInt8: v.Int = static_cast<std::int8_t>(Little(1)); break;
      case vaInt16: v.Int = static_cast<std::int16_t>(Little(2)); break;
      case vaInt32: v.Int = static_cast<std::int32_t>(Little(4)); break;
      case vaInt64: v.Int = static_cast<std::int64_t>(Little(8)); break;
      case vaString:
      case vaIdent: v.Text = Short(); break;
      case vaLString:
      case vaBinary: v.Text = Long(); break;
      case vaSet:
        for (std::string n = Short(); !n.empty(); n = Short()) v.Names.push_back(std::move(n));
        break;
      case vaFalse:
      case vaTrue:
      case vaNil: break;
      default: Fail("value type " + std::to_string(tag));
    }
    return v;
  }
  TStreamObject Object(int depth) {
    if (depth > MaxStreamDepth) Fail("nested too deeply");
    TStreamObject o;
    o.ClassName = Short();
    if (o.ClassName.empty()) Fail("no class name");
    o.Name = Short();
    for (std::string name = Short(); !name.empty(); name = Short()) {
      TStreamProperty p;
      p.Name = std::move(name);
      const std::uint8_t tag = Byte();
      if (tag == vaNull) Fail("property without a value");
      p.Value = Value(tag, depth + 1);
      o.Properties.push_back(std::move(p));
    }
    while (true) {
      // Only a peek: a byte other than zero is the length of the child's class name and stays for
      // Object to read.
      Need(1);
      if (bytes[pos] == 0) {
        ++pos;
        break;
      }
      o.Children.push_back(Object(depth + 1));
    }
    return o;
  }
};

}  // namespace

std::string WriteComponentStream(const TStreamObject& root) {
  Writer w;
  w.out = ComponentStreamSignature;
  w.Object(root);
  return w.out;
}

TStreamObject ReadComponentStream(std::string_view bytes, std::size_t* consumed) {
  // Passing this test also proves that four bytes are there, so reading can start at position 4.
  if (bytes.substr(0, 4) != ComponentStreamSignature) throw EComponentStreamError("Invalid stream format: no signature");
  Reader r(bytes);
  r.pos = 4;
  TStreamObject o = r.Object(0);
  // Set only after a successful read; bytes behind the root object are no error and are left to
  // the caller.
  if (consumed) *consumed = r.pos;
  return o;
}

}  // namespace qx
