/*
 * Holds named values in one flat list and turns that list into the bytes of a file and back.
 * Writing, finding and deleting work under the current key that OpenKey sets, and they ignore
 * letter case. A write first removes the value of the same name and key and then appends the new
 * one, so rewriting a value moves it to the end. Loading runs each record's key through OpenKey
 * and so changes the current key; callers open their own key after a load, not before.
 */
#include "skin/persistence_value_store.h"

#include <cstdio>
#include <cstring>

#include "platform/core/streams.h"
#include "platform/core/string_list.h"
#include "platform/core/text.h"

namespace qx {

namespace {

constexpr char kValueMark[] = "||++";
constexpr char kDataMark[] = "||->";

// Writing, finding and deleting cut names alike, so a longer name is still found; two names that
// agree in their first 23 characters are one value.
std::string CutName(std::string_view name) {
  return std::string(name.substr(0, ToxRegFile::MaxNameLength));
}

std::string Header() {
  std::string h(ToxRegFile::HeaderSize, '\0');
  h[0] = '0';
  h[1] = '3';
  return h;
}

// Text of a fixed field up to its first zero byte, at most Max characters.
std::string FixedText(std::string_view field, std::size_t max) {
  std::size_t n = 0;
  while (n < field.size() && n < max && field[n] != '\0') ++n;
  return std::string(field.substr(0, n));
}

}  // namespace

void ToxRegFile::OpenKey(std::string_view path) {
  std::string key;
  for (char c : path) {
    if (c == '\\' && !key.empty() && key.back() == '\\') continue;
    key += c;
  }
  if (!key.empty() && key.front() == '\\') key.erase(0, 1);
  if (!key.empty() && key.back() == '\\') key.pop_back();
  currentKey_ = key.substr(0, MaxKeyLength);
}

const ToxRegFile::Value* ToxRegFile::FindValue(std::string_view name) const {
  const std::string n = CutName(name);
  // The pointer goes into values_, so it holds only until the next write, delete or load.
  for (const Value& v : values_)
    if (SameText(v.Name, n) && SameText(v.Key, currentKey_)) return &v;
  return nullptr;
}

bool ToxRegFile::DeleteValue(std::string_view name) {
  const std::string n = CutName(name);
  for (auto it = values_.begin(); it != values_.end(); ++it) {
    if (SameText(it->Name, n) && SameText(it->Key, currentKey_)) {
      values_.erase(it);
      return true;
    }
  }
  return false;
}

void ToxRegFile::WriteString(std::string_view name, std::string_view value) {
  DeleteValue(name);
  Value v;
  v.Name = CutName(name);
  v.Key = currentKey_;
  v.Type = oxrString;
  v.Data.assign(value);
  // The ending zero counts towards the size: "abc" is stored with size 4, an empty text with size
  // 1.
  v.Data.push_back('\0');
  v.Size = static_cast<std::uint32_t>(v.Data.size());
  v.HasData = true;
  values_.push_back(std::move(v));
}

void ToxRegFile::WriteBinaryData(std::string_view name, const void* buffer, std::size_t size) {
  DeleteValue(name);
  Value v;
  v.Name = CutName(name);
  v.Key = currentKey_;
  v.Type = oxrBinary;
  // A null buffer or size 0 still makes a value, one that exists with no bytes.
  if (size > 0 && buffer != nullptr) v.Data.assign(static_cast<const char*>(buffer), size);
  v.Size = static_cast<std::uint32_t>(v.Data.size());
  v.HasData = true;
  values_.push_back(std::move(v));
}

std::string ToxRegFile::ReadString(std::string_view name) const {
  const Value* v = FindValue(name);
  if (v == nullptr || v->Type != oxrString || !v->HasData) return {};
  // The text ends at its terminating zero, or at the end of the data when a
  // damaged file left none.
  return FixedText(v->Data, v->Data.size());
}

std::uint32_t ToxRegFile::ReadBinaryData(std::string_view name, void* buffer, std::size_t bufSize) const {
  const Value* v = FindValue(name);
  if (v == nullptr || v->Type != oxrBinary || !v->HasData) return 0;
  const std::size_t n = std::min<std::size_t>(bufSize, v->Data.size());
  if (n > 0 && buffer != nullptr) std::memcpy(buffer, v->Data.data(), n);
  return v->Size;
}

std::uint32_t ToxRegFile::GetDataSize(std::string_view name) const {
  const Value* v = FindValue(name);
  return v ? v->Size : 0;
}

bool ToxRegFile::ValueExists(std::string_view name) const { return FindValue(name) != nullptr; }

std::string ToxRegFile::SaveToBytes() const {
  std::string out = Header();
  for (const Value& v : values_) {
    out += kValueMark;
    // The zeroed record ends both texts, as they fill at most 23 of 24 and 63 of 64 bytes. The
    // type sits at byte 88 (24 + 64), the size at 89 to 92.
    char rec[RecordSize] = {};
    std::memcpy(rec, v.Name.data(), std::min<std::size_t>(v.Name.size(), MaxNameLength));
    std::memcpy(rec + 24, v.Key.data(), std::min<std::size_t>(v.Key.size(), MaxKeyLength));
    rec[88] = static_cast<char>(v.Type);
    const std::uint32_t size = v.HasData ? static_cast<std::uint32_t>(v.Data.size()) : 0;
    // Lowest byte first: size 300 (0x12C) becomes 2C 01 00 00.
    for (int i = 0; i < 4; ++i) rec[89 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    out.append(rec, RecordSize);
    out += kDataMark;
    if (v.HasData) out += v.Data;
  }
  // The trailer does not begin with the value mark, which ends the loop in LoadFromBytes.
  out += Header();
  return out;
}

void ToxRegFile::SaveToFile(const std::string& path) const { WriteFileBytes(path, SaveToBytes()); }

void ToxRegFile::LoadFromBytes(std::string_view bytes) {
  Clear();
  // An unknown header leaves the store empty, since Clear has already run.
  if (bytes.size() < 2 || bytes.substr(0, 2) != "03") return;
  std::size_t pos = std::min<std::size_t>(HeaderSize, bytes.size());
  while (pos < bytes.size()) {
    if (bytes.size() - pos < 4 || bytes.substr(pos, 4) != kValueMark) break;
    pos += 4;
    if (bytes.size() - pos < RecordSize) break;  // a record cut short
    const std::string_view rec = bytes.substr(pos, RecordSize);
    pos += RecordSize;
    OpenKey(FixedText(rec.substr(24, 64), MaxKeyLength));
    Value v;
    v.Name = FixedText(rec.substr(0, 24), MaxNameLength);
    v.Key = currentKey_;
    v.Type = static_cast<std::uint8_t>(rec[88]);
    // Going through unsigned char keeps a byte above 7F from filling the higher bytes by sign
    // extension.
    for (int i = 0; i < 4; ++i)
      v.Size |= static_cast<std::uint32_t>(static_cast<unsigned char>(rec[89 + i])) << (8 * i);
    if (bytes.size() - pos < 4 || bytes.substr(pos, 4) != kDataMark) {
      values_.push_back(std::move(v));  // keeps its size, has no data
      break;
    }
    pos += 4;
    // The size is trusted only as far as the file reaches.
    if (v.Size > bytes.size() - pos) break;
    v.Data.assign(bytes.substr(pos, v.Size));
    v.HasData = true;
    pos += v.Size;
    values_.push_back(std::move(v));
  }
}

void ToxRegFile::LoadFromFile(const std::string& path) { LoadFromBytes(ReadFileBytes(path)); }

bool ToxIniFile::ValueExists(std::string_view section, std::string_view name) const {
  TStringList keys;
  ReadSection(section, keys);
  for (int i = 0; i < keys.Count(); ++i)
    if (SameText(keys[i], name)) return true;
  return false;
}

}  // namespace qx
