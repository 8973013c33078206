// What the program accepts from outside (the network, archives, model and
// page files) before it refuses: one set of limits for every reader.
#pragma once

#include <cstdint>

namespace qx {

// The largest document body the program takes: a web answer or an archive member.
inline constexpr std::int64_t kMaxDocumentBytes = std::int64_t{64} << 20;
// The header block of one answer: lines and bytes.
inline constexpr int kMaxHeaderLines = 1000;
inline constexpr std::int64_t kMaxHeaderBytes = std::int64_t{1} << 20;
// A network request gives up after this many seconds without a byte (the
// default of the setting).
inline constexpr int kDefaultNetworkIdleSeconds = 60;
// An answer's header block must be complete this many seconds after its
// request went out, however slowly it trickles in (the default of the setting).
inline constexpr int kDefaultHeaderDeadlineSeconds = 60;

}  // namespace qx
