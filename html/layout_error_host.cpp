/*
 * Keeps one process-wide pointer to the installed host and falls back to a silent default object
 * while it is null; scoped hosts nest because each restores the pointer it found.
 */
#include "html/layout_error_host.h"

namespace qx::html {

namespace {

LayoutErrorHost defaultLayoutErrorHost;
LayoutErrorHost* currentHost = nullptr;

}  // namespace

void SetLayoutErrorHost(LayoutErrorHost* host) { currentHost = host; }

LayoutErrorHost& CurrentLayoutErrorHost() { return currentHost ? *currentHost : defaultLayoutErrorHost; }

ScopedLayoutErrorHost::ScopedLayoutErrorHost(LayoutErrorHost* host) : previous_(currentHost) { currentHost = host; }

ScopedLayoutErrorHost::~ScopedLayoutErrorHost() { currentHost = previous_; }

}  // namespace qx::html
