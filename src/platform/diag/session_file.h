// A file written in whole pieces: each Append is one write to the end, so a process that dies
// between appends leaves every earlier piece complete (session recordings).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace plat::diag {

class SessionFile {
 public:
  // Creates or empties the file; nullptr with an error when it cannot be written.
  static std::unique_ptr<SessionFile> Create(const std::string& path, std::string& error);
  ~SessionFile();
  SessionFile(const SessionFile&) = delete;
  SessionFile& operator=(const SessionFile&) = delete;

  // False with an error when the piece could not be written whole (a full disk).
  bool Append(std::string_view piece, std::string& error);

 private:
  explicit SessionFile(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace plat::diag
