// What a text section's two sources share: the blank that separates words.
// It stays in an unnamed namespace, private to each source as it was.
#pragma once

namespace qx::html {
namespace {

bool IsSpace(char c) { return c == ' '; }

}  // namespace
}  // namespace qx::html
