// Replacing a small file so that a reader (or a crash) sees either the old or the new
// content, never a mix: write a temporary file beside it, flush it to disk, rename. And
// the other small helpers for the store's own files and folders.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace orbisk::store {

// Throws StoreError when the file cannot be written; the old content then stays.
void writeFileAtomically(const std::string& path, const std::string& content, mode_t mode = 0600);

// The same for content written a piece at a time: nothing replaces `path` until commit();
// a writer dropped before that (or any failure) leaves the old file and no temporary one.
class AtomicFileWriter {
 public:
  AtomicFileWriter(const std::string& path, mode_t mode = 0600);
  ~AtomicFileWriter();
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;
  void write(std::string_view piece);
  void commit();

 private:
  [[noreturn]] void abandon(const std::string& what, const std::string& path);
  std::string path_, temp_;
  int fd_ = -1;
};

// Creates the folder and its parents when missing (new folders 0700).
void makePrivateFolders(const std::string& path);

// The UTC time now as 20261216T112621Z, for the name of something kept aside.
std::string timestampForName();

}  // namespace orbisk::store
