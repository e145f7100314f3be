// A generated model written once as a project file in a scratch folder of its
// own, for the benchmarks that run the built program on it; the folder goes
// when the object does.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "corvalith/core/model.hpp"
#include "corvalith/io/project_saver.hpp"

namespace corvalith::bench {

/// The model saved as `frame.json` in a fresh scratch folder named after `tag`.
class ProjectFile {
 public:
  ProjectFile(const std::string& tag, core::Model model)
      : directory_(std::filesystem::temp_directory_path() / ("corvalith-" + tag + "-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(directory_);
    io::Project project;
    project.project.name = tag;
    project.model = std::move(model);
    saved_ = static_cast<bool>(io::save_project(path(), project));
  }
  ~ProjectFile() {
    std::error_code ignored;
    std::filesystem::remove_all(directory_, ignored);
  }
  ProjectFile(const ProjectFile&) = delete;
  ProjectFile& operator=(const ProjectFile&) = delete;

  /// Whether the project could be written.
  bool saved() const { return saved_; }
  /// The project file.
  std::string path() const { return (directory_ / "frame.json").string(); }
  /// A file of this name in the scratch folder.
  std::string scratch(const char* name) const { return (directory_ / name).string(); }

 private:
  std::filesystem::path directory_;
  bool saved_ = false;
};

/// The middle value (the upper one of an even count).
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace corvalith::bench
