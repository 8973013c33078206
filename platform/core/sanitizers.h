#pragma once

// Whether this build runs under the address sanitizer (GCC and clang name it
// differently). Code that keeps freed memory for reuse turns that off under
// it, so that a use after free is still found.

#if defined(__SANITIZE_ADDRESS__)
#define QX_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QX_ADDRESS_SANITIZER 1
#endif
#endif

namespace qx {

#ifdef QX_ADDRESS_SANITIZER
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

}  // namespace qx
