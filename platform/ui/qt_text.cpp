/*
 * Converts text and file names between the program's bytes and Qt's Unicode strings. Text goes
 * byte by byte through the Windows-1252 table, or through BytesToUnicode for other code pages.
 * Paths take another route, by the system's own name for the file, because a '?' in a path would
 * name a different file.
 */
#include "platform/ui/qt_text.h"

#include <QFile>

#include "platform/core/code_pages.h"
#include "platform/core/paths.h"

namespace qx {

namespace {

// 0x80..0x9F; the undefined positions keep their own value (C1 control).
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char16_t CharFromCp1252(unsigned char b) {
  if (b >= 0x80 && b <= 0x9F) return kHigh[b - 0x80];
  return static_cast<char16_t>(b);
}

// A result of 0 is ambiguous without ok, since U+0000 also gives 0, with ok true.
unsigned char CharToCp1252(char16_t c, bool* ok) {
  if (ok) *ok = true;
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  // The table is searched backwards: U+20AC sits at index 0 and gives 0x80, while U+0085 is not in
  // it and fails.
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == c) return static_cast<unsigned char>(0x80 + i);
  if (ok) *ok = false;
  return 0;
}

QString ToQ(std::string_view s) {
  QString out;
  out.resize(static_cast<qsizetype>(s.size()));
  QChar* d = out.data();
  for (size_t i = 0; i < s.size(); ++i)
    d[i] = QChar(CharFromCp1252(static_cast<unsigned char>(s[i])));
  return out;
}

QString ToQ(std::string_view s, int codePage) {
  if (codePage == kAnsiCodePage || (codePage >= 0 && codePage <= 2)) return ToQ(s);
  const std::u16string u = BytesToUnicode(s, codePage);
  return QString::fromUtf16(u.data(), static_cast<qsizetype>(u.size()));
}

std::string FromQ(const QString& s) {
  std::string out;
  out.reserve(static_cast<size_t>(s.size()));
  for (qsizetype i = 0; i < s.size(); ++i) {
    char16_t c = s.at(i).unicode();
    // A surrogate pair is one character outside the code page: one '?'.
    if (QChar::isHighSurrogate(c) && i + 1 < s.size() && QChar::isLowSurrogate(s.at(i + 1).unicode())) {
      out.push_back('?');
      ++i;
      continue;
    }
    // A lone surrogate gets here too, finds no byte and becomes '?'.
    bool ok = false;
    unsigned char b = CharToCp1252(c, &ok);
    out.push_back(ok ? static_cast<char>(b) : '?');
  }
  return out;
}

QString PathToQ(std::string_view path) {
  // The system's name must come first, as decodeName expects bytes in the file system's encoding.
  const std::string system = SystemName(path);
  return QFile::decodeName(QByteArray(system.data(), static_cast<qsizetype>(system.size())));
}

std::string PathFromQ(const QString& path) { return ProgramName(QFile::encodeName(path).toStdString()); }

}  // namespace qx
