#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace kesta {

// This test program's own temporary folder (test programs run side by side),
// removed when its tests end.
std::filesystem::path TestRoot();

// A fresh empty folder below TestRoot.
std::filesystem::path FreshFolder(const std::string& name);

// The bytes of a file; empty when it cannot be read.
std::string FileBytes(const std::filesystem::path& file);

// A fresh folder below TestRoot named after the running test, removed with the object.
class ScratchFolder {
public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
  // Names of the entries in the folder.
  std::set<std::string> Names() const;

private:
  std::filesystem::path path_;
};

// Names of the files in a folder, sorted; a result's owner mark (render/StagingFolder.h) is left out.
std::vector<std::string> FileNamesIn(const std::filesystem::path& folder);

}  // namespace kesta
