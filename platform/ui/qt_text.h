#pragma once
// Text at the Qt boundary.
//
// Everywhere else the program keeps text as 8-bit Windows-1252 bytes in
// std::string (the byte form of the model files, pages and INI files).
// Qt wants Unicode; these functions are the only place where the two
// meet (a page's text in another code page goes through the code-page
// conversion of platform/core/code_pages.h).  Every byte 0x00-0xFF has a Unicode partner, so bytes survive a
// round trip unchanged; the five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) pass through as the C1 controls of the
// same number.  A character with no byte in the code page becomes '?'.

#include <QChar>
#include <QString>
#include <string>
#include <string_view>

namespace qx {

// Unicode of a Windows-1252 byte.
char16_t CharFromCp1252(unsigned char b);

// Windows-1252 byte of a Unicode character, or 0 with ok=false when the code
// page has none.
unsigned char CharToCp1252(char16_t c, bool* ok = nullptr);

// Windows-1252 bytes -> QString.
QString ToQ(std::string_view s);
inline QString ToQ(const char* s) { return ToQ(std::string_view(s ? s : "")); }
inline QString ToQ(const std::string& s) { return ToQ(std::string_view(s)); }

// Bytes of text in a Windows code page -> QString: 1252 (and 0, 1 and 2,
// which stand for it) as above; a double-byte pair is one character.
QString ToQ(std::string_view s, int codePage);

// QString -> Windows-1252 bytes; characters outside the code page become '?'.
std::string FromQ(const QString& s);

// A file's path as the program keeps it -> QString, for the toolkit's files,
// dialogs and lists: the name the system has (SystemName, paths.h), so that
// a letter beyond Windows-1252 shows and opens as itself.
QString PathToQ(std::string_view path);
// QString (a path the toolkit gives: a dialog's choice, a dropped file) ->
// the path as the program keeps it (ProgramName): never a '?' for a letter
// beyond Windows-1252, so it names that file and no other.
std::string PathFromQ(const QString& path);

}  // namespace qx
