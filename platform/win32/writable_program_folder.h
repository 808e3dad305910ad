// Where a program keeps the files it writes beside itself (its settings file, its snapshots): its
// own folder where it may write there; otherwise the same path under ZV_ROOT/VirtualStore, as
// Windows keeps the writes of a program installed where its user may not write.
#pragma once

#include <string>

namespace zv::win32 {

// For the running program. Empty when neither folder can be had.
std::string WritableProgramFolder();
// For a program in `programFolder` (absolute, without a trailing '/'). The store's folder is made
// when missing.
std::string WritableFolderFor(const std::string& programFolder);

} // namespace zv::win32
