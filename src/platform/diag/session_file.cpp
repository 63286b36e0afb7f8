/*
 * Writes pieces to a file descriptor with no buffer in between, so a piece that Append reports as
 * written has already left the process.
 */
#include "platform/diag/session_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace plat::diag {

std::unique_ptr<SessionFile> SessionFile::Create(const std::string& path, std::string& error) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<SessionFile>(new SessionFile(fd));
}

SessionFile::~SessionFile() {
  ::close(fd_);
}

bool SessionFile::Append(std::string_view piece, std::string& error) {
  while (!piece.empty()) {
    ssize_t n = ::write(fd_, piece.data(), piece.size());
    // A signal arrived before anything was written, so the same bytes are tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = n < 0 ? std::strerror(errno) : "nothing written";
      return false;
    }
    // A write may take fewer bytes than asked: of 10 with 6 taken, the last 4 go round again.
    piece.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace plat::diag
