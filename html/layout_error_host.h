// How the page engine tells the user of an error that drops part of a page
// (a table with too many columns, a page cut at its budget): a seam that the
// window layer fills with a modal error box with one OK button. Without a
// host the error is dropped silently.
#pragma once

#include <string>

namespace qx::html {

class LayoutErrorHost {
 public:
  virtual ~LayoutErrorHost() = default;
  // Shows the message in a modal error box with one OK button.
  virtual void ShowError(const std::string& message) { (void)message; }
};

// Installs a host (not owned); nullptr brings the silent default back.
void SetLayoutErrorHost(LayoutErrorHost* host);
LayoutErrorHost& CurrentLayoutErrorHost();

class ScopedLayoutErrorHost {
 public:
  explicit ScopedLayoutErrorHost(LayoutErrorHost* host);
  ~ScopedLayoutErrorHost();
  ScopedLayoutErrorHost(const ScopedLayoutErrorHost&) = delete;
  ScopedLayoutErrorHost& operator=(const ScopedLayoutErrorHost&) = delete;

 private:
  LayoutErrorHost* previous_;
};

}  // namespace qx::html
