// What the frame-set viewer's sources share and no one else uses: whether a
// name is a file on disk (asked by the loading and by META refresh).
#pragma once

#include <string>

namespace qx::html {

bool FileExists(const std::string& name);

}  // namespace qx::html
