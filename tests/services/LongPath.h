// A file whose path is longer than the 255 bytes an old string type held: in
// a folder of a 200-byte name (shorter under a long temporary folder), a
// 271-byte path, beside the file named by that path's first 255 bytes, which
// holds other text and must stay as it is.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/services/TempDir.h"

struct LongPath {
  explicit LongPath(const TempDir& dir) {
    // 218 bytes of folder path, as under /tmp: a longer temporary folder takes
    // from the folder's name.
    const std::size_t room = dir.Path().size() + 1 < 218 ? 218 - dir.Path().size() - 1 : 1;
    folder = dir.File(std::string(std::min<std::size_t>(200, room), 'f'));
    std::filesystem::create_directory(folder);
    const std::string name = "firmware_version_two_final_release_candidate_3.hex";
    // A shorter temporary folder is made up for in the file's name.
    file = folder + "/" + std::string(271 - std::min<std::size_t>(folder.size() + 1 + name.size(), 271), 'v') + name;
    cut = file.substr(0, 255);
    TempDir::Write(cut, kOtherText);
  }
  // False where the temporary folder's own path leaves no file name to cut.
  bool Usable() const { return file.size() == 271 && cut.size() > folder.size() + 1; }

  static constexpr const char* kOtherText = "other text\n";
  std::string folder, file, cut;
};
