/*
 * Walks the byte string record by record and dispatches on the opcode, with nothing buffered
 * between records except the table of bound columns. A cell in row 0 goes through BindColumn,
 * which finds or creates the variable and stores it in that table. Later cells look their column
 * up there, so a label has to come before its data; cells of an unbound column are dropped. Every
 * length is checked against the bytes left before the body is read, because the readers of numbers
 * check no bounds themselves.
 */
#include "engine/worksheet_import.h"

#include <array>
#include <cstdint>
#include <cstring>

#include "engine/basic_object.h"
#include "engine/engine_host.h"
#include "engine/object_factory.h"
#include "engine/object_registry.h"
#include "engine/periods.h"
#include "engine/variable.h"
#include "logclient/tracer.h"
#include "platform/core/text.h"

namespace qx::engine {

namespace {

constexpr int kMaxColumn = 255;
constexpr std::size_t kMaxLabel = 80;

// Needs pos + 1 inside b. The low byte comes first: 0x0D 0x00 gives 13.
std::int16_t Int16At(std::string_view b, std::size_t pos) {
  const auto lo = static_cast<std::uint8_t>(b[pos]);
  const auto hi = static_cast<std::uint8_t>(b[pos + 1]);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | (hi << 8)));
}

// Collects the eight bytes from the last down to the first, so the result does not depend on the
// host's byte order; memcpy then reinterprets the bits.
double DoubleAt(std::string_view b, std::size_t pos) {
  std::uint64_t bits = 0;
  for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<std::uint8_t>(b[pos + static_cast<std::size_t>(i)]);
  double d = 0.0;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

std::string BrokenMessage(std::size_t pos, const std::string& what) {
  return "The worksheet in.wks is damaged: the record at byte " + IntToStr(static_cast<std::int64_t>(pos)) + " " +
         what + ". The import stopped there.";
}

// The first variable with this name is reused, so two columns with the same label write to one
// variable. Returns null if the registry refuses a new object.
VariableObjectX* BindColumn(const std::string& name) {
  for (BasicObject* o = FirstObject; o != nullptr; o = o->NextObject) {
    if (o->TypeCode == ObjectType::Variable && o->ShortName == name) {
      GlobalTracer->SendString("WKS Found ", name);
      return static_cast<VariableObjectX*>(o);
    }
  }
  BasicObject* obj = CreateObject(ObjectType::Variable);
  if (obj == nullptr) obj = new VariableObjectX();
  obj->ShortName = name;
  obj->Description = name;
  if (!EnterObject(obj)) {
    FreeObject(obj);
    return nullptr;
  }
  auto* v = static_cast<VariableObjectX*>(obj);
  // SetValue ignores writes outside the series, so it must be sized before any cell arrives.
  v->ResizeSeries(Nobs);
  GlobalTracer->SendString("WKS Create ", name);
  return v;
}

}  // namespace

std::string ImportWks(std::string_view bytes) {
  std::array<VariableObjectX*, kMaxColumn + 1> columns{};
  GlobalTracer->SendMsg("WKS Import");

  std::size_t pos = 0;
  std::int16_t opcode = 0;
  // The empty test comes first because size() - 1 would wrap around. A single trailing byte ends
  // the loop without a message, as does opcode 1.
  while (bytes.size() > 0 && pos < bytes.size() - 1 && opcode != 1) {
    if (bytes.size() - pos < 4) {
      std::string msg = BrokenMessage(pos, "has no complete header");
      ShowMessage(msg);
      return msg;
    }
    opcode = Int16At(bytes, pos);
    const std::int16_t length = Int16At(bytes, pos + 2);
    if (length < 0) {
      // The length is a signed 16-bit number: the field of a record longer
      // than the format allows reads as negative.
      const int given = static_cast<std::uint16_t>(length);
      std::string msg =
          BrokenMessage(pos, "is " + IntToStr(given) + " bytes long, more than the 32,767 a record may have");
      ShowMessage(msg);
      return msg;
    }
    const std::size_t body = pos + 4;
    const std::size_t len = static_cast<std::size_t>(length);
    if (bytes.size() - body < len) {
      std::string msg = BrokenMessage(pos, "runs past the end of the file");
      ShowMessage(msg);
      return msg;
    }

    if ((opcode == 13 || opcode == 14 || opcode == 15) && len >= 5) {
      // Read as unsigned, so 0xFFFF becomes 65535 and fails the range check instead of becoming
      // index -1.
      const int column = static_cast<std::uint16_t>(Int16At(bytes, body + 1));
      const int row = static_cast<std::uint16_t>(Int16At(bytes, body + 3));
      double number = 0.0;
      std::string text;
      bool usable = true;
      if (opcode == 13) {
        usable = len >= 7;
        if (usable) number = Int16At(bytes, body + 5);
      } else if (opcode == 14) {
        usable = len >= 13;
        if (usable) number = DoubleAt(bytes, body + 5);
      } else {
        // An alignment prefix, the text and its terminating zero.
        usable = len >= 7 && len - 7 <= kMaxLabel;
        if (usable) text.assign(bytes.substr(body + 6, len - 7));
      }
      if (column > kMaxColumn) usable = false;

      if (usable && row == 0) {
        GlobalTracer->SendMsg("Col " + IntToStr(column) + " " + text);
        columns[static_cast<std::size_t>(column)] = BindColumn(text);
      } else if (usable) {
        if (column == 0) GlobalTracer->SendMsg("WKS import observation " + IntToStr(row));
        VariableObjectX* v = columns[static_cast<std::size_t>(column)];
        if (v != nullptr && row <= Nobs) {
          if (v->Kind == VariableKind::String) {
            v->SetStringValue(row, text);
          } else {
            v->SetValue(row, number);
            v->SetBaseValue(row, number);
          }
        }
      }
    }
    // Records of other opcodes are stepped over here too; even an empty body advances by the 4
    // header bytes.
    pos = body + len;
  }
  return {};
}

}  // namespace qx::engine
