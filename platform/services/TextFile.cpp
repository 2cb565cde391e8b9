#include "platform/services/TextFile.h"

#include "platform/services/Exceptions.h"
#include "platform/services/SaveCalls.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kWriteBuffer = 8192;

// A path with an embedded NUL would silently name another file.
void CheckNoNul(const std::string& path, std::string_view action = "Cannot open file") {
  if (path.find('\0') != std::string::npos) throw EInOutError::FromErrno(EINVAL, action, path);
}

// What a file that is not a regular one is, in words; null for a regular file.
const char* NotRegular(const struct stat& st) {
  if (S_ISREG(st.st_mode)) return nullptr;
  if (S_ISDIR(st.st_mode)) return "a folder";
  if (S_ISFIFO(st.st_mode)) return "a FIFO";
  if (S_ISSOCK(st.st_mode)) return "a socket";
  if (S_ISCHR(st.st_mode)) return "a character device";
  if (S_ISBLK(st.st_mode)) return "a block device";
  return "not a file";
}

// Folders keep the system's own text, as every other failing call does.
EInOutError NotRegularError(const struct stat& st, std::string_view action, const std::string& path) {
  if (S_ISDIR(st.st_mode)) return EInOutError::FromErrno(EISDIR, action, path);
  return EInOutError(EINVAL,
                     std::string(action) + " \"" + path + "\": it is " + NotRegular(st) + ", not a regular file");
}

// Closes a descriptor on every way out that does not Close() it.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // 0, or -1 with errno set; an interrupted close has still closed.
  int Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) != 0 && errno != EINTR ? -1 : 0;
  }

 private:
  int fd_;
};

int OpenForSave(const std::string& path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = CurrentSaveCalls().open(path.c_str(), flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool WriteAll(int fd, const std::string& text, off_t at) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n =
        CurrentSaveCalls().pwrite(fd, text.data() + done, text.size() - done, at + static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// `text` is the whole of the file and on the disk; false, errno set, when not.
// A file that cannot be synced (EINVAL) is taken as written.
bool WriteWhole(int fd, const std::string& text) {
  return WriteAll(fd, text, 0) && CurrentSaveCalls().ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
         (CurrentSaveCalls().fdatasync(fd) == 0 || errno == EINVAL);
}

std::string SystemText(int code) { return std::string(std::strerror(code)) + ", error " + std::to_string(code); }

EInOutError Replaced(const std::string& path) {
  return EInOutError(ESTALE, "Cannot write file \"" + path + "\": it was replaced by another file while being saved");
}

// Where the old file may be written but not replaced: it is opened once, found
// to be the file judged at the start, overwritten, cut to the new length, and
// put back as it was when that fails part-way. Only a file whose old text can
// be read first is touched. `target` is the file itself, any link resolved:
// a link found in its place was put there since.
void WriteInPlace(const std::string& target, const std::string& path, const std::string& text,
                  const struct stat& judged) {
  const auto cannotKeepOld = [&](int code) {
    return EInOutError(code, "Cannot write file \"" + path +
                                 "\": it can only be written in place, and its old text cannot be read to put back "
                                 "should the write fail (" +
                                 SystemText(code) + ")");
  };
  Descriptor fd(OpenForSave(target, O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (fd.Get() < 0) {
    const int code = errno;
    if (code == ELOOP) throw Replaced(path);
    // Writing was allowed at the start: what is refused is most likely the read.
    if (code == EACCES && ::access(target.c_str(), R_OK) != 0) throw cannotKeepOld(code);
    throw EInOutError::FromErrno(code, "Cannot write file", path);
  }
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) throw EInOutError::FromErrno(errno, "Cannot write file", path);
  if (st.st_dev != judged.st_dev || st.st_ino != judged.st_ino) throw Replaced(path);
  std::string old;
  if (!ReadRest(fd.Get(), old)) throw cannotKeepOld(errno);
  if (WriteWhole(fd.Get(), text)) {
    if (fd.Close() != 0) throw EInOutError::FromErrno(errno, "Cannot write file", path);
    return;
  }
  const int code = errno;
  if (WriteWhole(fd.Get(), old)) throw EInOutError::FromErrno(code, "Cannot write file", path);
  const int lost = errno;
  throw EInOutError(code, EInOutError::FromErrno(code, "Cannot write file", path).Message() +
                              "; the file may now hold part of the new text, and its old text could not be put "
                              "back (" +
                              SystemText(lost) + ")");
}

bool Refused(int code) { return code == EACCES || code == EPERM; }

constexpr const char* kAccessAcl = "system.posix_acl_access";

// The old file's access ACL, read through its descriptor; false, errno set,
// when it has none (ENODATA), its file system keeps none (ENOTSUP) or it
// cannot be read. A descriptor of the path alone (O_PATH) takes no xattr call
// on older systems: its /proc name leads to the same file.
bool ReadAcl(int fd, std::string& acl) {
  const std::string byProc = "/proc/self/fd/" + std::to_string(fd);
  bool pathOnly = false;
  const auto get = [&](void* data, std::size_t size) {
    if (!pathOnly) {
      const ssize_t n = ::fgetxattr(fd, kAccessAcl, data, size);
      if (n >= 0 || errno != EBADF) return n;
      pathOnly = true;
    }
    return ::getxattr(byProc.c_str(), kAccessAcl, data, size);
  };
  for (;;) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return false;
    acl.resize(static_cast<std::size_t>(size));
    const ssize_t n = get(acl.data(), acl.size());
    if (n >= 0) {
      acl.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;  // grown in between: asked again
  }
}

struct Kept {
  int code = 0;          // 0 when kept, else the errno of the refused call
  bool inPlace = false;  // what failed is giving the old file's own: writing in place keeps it
};

// The new file takes the old one's owner, group, ACL and permissions, so that
// a save neither hands a shared file to the one who saved it nor locks out a
// user the ACL names. Owner first, whose change clears set-id bits; then the
// ACL, which sets the permission bits from its entries (the group's from its
// mask), so that the file is never open to more than in the end; then the
// mode for the set-id bits, where it differs: once the owner is another, only
// a privileged process may set it. A folder's default ACL, which the new file
// took on, does not stay where the old file had none. `old` and `oldFd` are
// the old file's look and descriptor.
Kept KeepOwnerModeAndAcl(int fd, const struct stat& old, int oldFd) {
  struct stat now {};
  if (::fstat(fd, &now) != 0) return {errno};
  if (now.st_uid != old.st_uid || now.st_gid != old.st_gid) {
    // Only what differs is asked for: a user may give a file of their own to
    // a group they belong to, never to another owner. In a user namespace an
    // owner it does not map cannot be given at all (EINVAL).
    if (::fchown(fd, now.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid,
                 now.st_gid == old.st_gid ? static_cast<gid_t>(-1) : old.st_gid) != 0) {
      const int code = errno;
      return {code, Refused(code) || code == EINVAL};
    }
  }
  std::string acl;
  if (ReadAcl(oldFd, acl)) {
    if (::fsetxattr(fd, kAccessAcl, acl.data(), acl.size(), 0) != 0) return {errno, true};
  } else if (errno == ENODATA) {
    if (::fremovexattr(fd, kAccessAcl) != 0 && errno != ENODATA && errno != ENOTSUP) return {errno, true};
  } else if (errno != ENOTSUP) {
    return {errno, true};
  }
  if (::fstat(fd, &now) != 0) return {errno};
  if ((now.st_mode & 07777) != (old.st_mode & 07777) && ::fchmod(fd, old.st_mode & 07777) != 0) {
    const int code = errno;
    return {code, Refused(code)};
  }
  return {};
}

// The file a save of `path` is to replace: every symbolic link at its end is
// followed, also one that names a file not made yet, which is then made where
// the link points, so that the link stays. `st` is the one look at it; false
// where there is no file yet.
bool SaveTarget(const std::string& path, std::string& target, struct stat& st) {
  target = path;
  for (int links = 0;; ++links) {
    if (::lstat(target.c_str(), &st) != 0) {
      if (errno == ENOENT) return false;
      throw EInOutError::FromErrno(errno, "Cannot create file", path);
    }
    if (!S_ISLNK(st.st_mode)) return true;
    if (links == 40) throw EInOutError::FromErrno(ELOOP, "Cannot create file", path);  // as the system counts
    std::string to(PATH_MAX, '\0');
    const ssize_t n = ::readlink(target.c_str(), to.data(), to.size());
    if (n < 0) throw EInOutError::FromErrno(errno, "Cannot create file", path);
    if (static_cast<std::size_t>(n) == to.size())
      throw EInOutError::FromErrno(ENAMETOOLONG, "Cannot create file", path);
    to.resize(static_cast<std::size_t>(n));
    // A relative link names a file from the link's own folder.
    const auto slash = target.rfind('/');
    target = to.front() == '/' || slash == std::string::npos ? to : target.substr(0, slash + 1) + to;
  }
}

// Opens the old file, `st` its look, so that its owner, group, mode and ACL
// are read from the file judged and no other put in its place since: `st`
// becomes what the descriptor shows. A file that may be written but not read
// is opened as a path alone, which tells all of that too. Only a regular
// file gets here: the open would block on a FIFO and raise a device's lines.
int OpenOldFile(const std::string& target, const std::string& path, struct stat& st) {
  int fd = OpenForSave(target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == EACCES) fd = OpenForSave(target, O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOENT) throw Replaced(path);
    throw EInOutError::FromErrno(errno, "Cannot write file", path);
  }
  Descriptor old(fd);
  struct stat now {};
  if (::fstat(fd, &now) != 0) throw EInOutError::FromErrno(errno, "Cannot write file", path);
  if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) throw Replaced(path);
  st = now;
  // A file the user made read-only stays as it is, as it would when opened
  // for writing in place.
  if (::faccessat(fd, "", W_OK, AT_EMPTY_PATH) != 0) {
    if (errno != EINVAL && errno != ENOSYS) throw EInOutError::FromErrno(errno, "Cannot create file", path);
    if (::access(target.c_str(), W_OK) != 0) throw EInOutError::FromErrno(errno, "Cannot create file", path);
  }
  return old.Release();
}

// A name for the new file beside the old one in `dir`: hidden, within a file
// name's 255 bytes, and drawn at random, so that no one may take it first.
std::string NewFileName(const std::string& dir, const std::string& base, const std::string& path) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char bytes[12];
  std::size_t got = 0;
  while (got < sizeof bytes) {
    const ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EInOutError::FromErrno(errno, "Cannot create file", path);
    got += static_cast<std::size_t>(n);
  }
  std::string name = dir + "." + base.substr(0, 200) + ".new";
  for (unsigned char b : bytes) name += kLetters[b % (sizeof kLetters - 1)];
  return name;
}

}  // namespace

bool ReadRest(int fd, std::string& out, std::size_t limit) {
  char buf[8192];
  while (out.size() <= limit) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  return true;
}

int OpenRegularFile(const std::string& path) {
  CheckNoNul(path);
  // Looked at before the open, which would block on a FIFO until a writer
  // comes, and on a serial device would raise its modem lines.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw EInOutError::FromErrno(errno, "Cannot open file", path);
  if (NotRegular(st)) throw NotRegularError(st, "Cannot open file", path);
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw EInOutError::FromErrno(errno, "Cannot open file", path);
  // The name may have been given to something else since the look.
  if (::fstat(fd, &st) != 0 || NotRegular(st)) {
    ::close(fd);
    throw NotRegularError(st, "Cannot open file", path);
  }
  ::fcntl(fd, F_SETFL, 0);
  return fd;
}

void SaveFileWhole(const std::string& path, const std::string& text) {
  CheckNoNul(path, "Cannot create file");
  std::string target;
  struct stat st {};
  const bool exists = SaveTarget(path, target, st);
  // A rename would put a plain file in the place of a device or a FIFO.
  if (exists && NotRegular(st)) throw NotRegularError(st, "Cannot write file", path);
  Descriptor old(exists ? OpenOldFile(target, path, st) : -1);

  const auto slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = NewFileName(dir, base, path);
    // Over an old file, the new one is the user's alone until it has the old
    // one's rights: what is opened in between could be read after. Without
    // one, it is made as any new file, to the umask and a folder's default ACL.
    fd = OpenForSave(temp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
    if (fd >= 0 || errno == EEXIST) continue;
    if (Refused(errno) && exists) return WriteInPlace(target, path, text, st);
    throw EInOutError::FromErrno(errno, "Cannot create file", path);
  }
  if (fd < 0) throw EInOutError::FromErrno(EEXIST, "Cannot create file", path);

  auto discard = [&] {
    if (fd >= 0) ::close(fd);
    fd = -1;
    // Given to the old file's owner, the new file may only be removed by
    // them in a sticky folder: it is taken back first.
    if (::unlink(temp.c_str()) != 0 && errno == EPERM && ::chown(temp.c_str(), ::geteuid(), ::getegid()) == 0)
      ::unlink(temp.c_str());
  };
  auto fail = [&](int code) {
    discard();
    throw EInOutError::FromErrno(code, "Cannot write file", path);
  };
  if (exists) {
    // Where the new file may not take the old one's place as it stood, the
    // old file is written in place, where it may be written.
    const Kept kept = KeepOwnerModeAndAcl(fd, st, old.Get());
    if (kept.code != 0) {
      if (!kept.inPlace) fail(kept.code);
      discard();
      return WriteInPlace(target, path, text, st);
    }
  }
  if (!WriteAll(fd, text, 0)) fail(errno);
  // On the disk before the rename, so that a crash leaves the old file or the whole new one.
  if (CurrentSaveCalls().fdatasync(fd) != 0 && errno != EINVAL) fail(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0 && errno != EINTR) fail(errno);
  // The new file has the rights of the file judged: it takes no other's place.
  struct stat now {};
  if (exists && ::lstat(target.c_str(), &now) == 0 && (now.st_dev != st.st_dev || now.st_ino != st.st_ino)) {
    discard();
    throw Replaced(path);
  }
  if (CurrentSaveCalls().rename(temp.c_str(), target.c_str()) != 0) {
    // A sticky folder (as /tmp) lets only a file's owner replace it; a file
    // mounted in its place (as containers give one) is replaced by none
    // (EBUSY, or EXDEV where it comes from another file system).
    const int code = errno;
    if (!exists || !(Refused(code) || code == EBUSY || code == EXDEV)) fail(code);
    discard();
    return WriteInPlace(target, path, text, st);
  }
}

SaveCalls SystemSaveCalls() {
  return {[](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
          [](int fd, const void* data, std::size_t size, off_t at) { return ::pwrite(fd, data, size, at); },
          [](int fd, off_t size) { return ::ftruncate(fd, size); }, [](int fd) { return ::fdatasync(fd); },
          [](const char* from, const char* to) { return ::rename(from, to); }};
}

SaveCalls& CurrentSaveCalls() {
  static SaveCalls calls = SystemSaveCalls();
  return calls;
}

TextReader::TextReader(const std::string& path) : path_(path) { fd_ = OpenRegularFile(path_); }

TextReader::~TextReader() {
  if (fd_ >= 0) ::close(fd_);
}

bool TextReader::Fill() {
  if (pos_ < len_) return true;
  if (fd_ < 0) throw EInOutError::FromErrno(EBADF, "Cannot read file", path_);
  ssize_t n;
  do {
    n = ::read(fd_, buf_, sizeof buf_);
  } while (n < 0 && errno == EINTR);
  if (n < 0) throw EInOutError::FromErrno(errno, "Cannot read file", path_);
  pos_ = 0;
  len_ = static_cast<std::size_t>(n);
  return n > 0;
}

bool TextReader::Eof() { return !Fill(); }

bool TextReader::ReadLine(std::string& line) { return ReadLine(line, std::string::npos) != Read::End; }

TextReader::Read TextReader::ReadLine(std::string& line, std::size_t maxBytes) {
  line.clear();
  if (!Fill()) return Read::End;
  for (;;) {
    while (pos_ < len_) {
      const char c = buf_[pos_];
      if (c == '\n') {
        ++pos_;
        return Read::Line;
      }
      if (c == '\r') {
        ++pos_;
        // A CR LF pair may straddle two buffer fills.
        if (Fill() && buf_[pos_] == '\n') ++pos_;
        return Read::Line;
      }
      if (line.size() >= maxBytes) return Read::TooLong;
      line.push_back(c);
      ++pos_;
    }
    if (!Fill()) return Read::Line;  // last line without an ending
  }
}

void TextReader::Close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw EInOutError::FromErrno(errno, "Cannot close file", path_);
}

TextWriter::TextWriter(const std::string& path) : path_(path) {
  CheckNoNul(path_);
  do {
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) throw EInOutError::FromErrno(errno, "Cannot create file", path_);
  buf_.reserve(kWriteBuffer);
}

TextWriter::~TextWriter() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
    // Reached on an error path or without Close(): nothing to report to.
  }
  if (fd_ >= 0) ::close(fd_);
}

void TextWriter::Flush() {
  if (fd_ < 0) throw EInOutError::FromErrno(EBADF, "Cannot write file", path_);
  std::size_t done = 0;
  while (done < buf_.size()) {
    const ssize_t n = ::write(fd_, buf_.data() + done, buf_.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      buf_.clear();  // do not retry the same bytes from the destructor
      throw EInOutError::FromErrno(code, "Cannot write file", path_);
    }
    done += static_cast<std::size_t>(n);
  }
  buf_.clear();
}

void TextWriter::Write(const std::string& text) {
  if (fd_ < 0) throw EInOutError::FromErrno(EBADF, "Cannot write file", path_);
  buf_ += text;
  if (buf_.size() >= kWriteBuffer) Flush();
}

void TextWriter::WriteLine(const std::string& text) {
  Write(text);
  Write("\n");
}

void TextWriter::Close() {
  if (fd_ < 0) return;
  try {
    Flush();
  } catch (...) {
    ::close(fd_);
    fd_ = -1;
    throw;
  }
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw EInOutError::FromErrno(errno, "Cannot close file", path_);
}

}  // namespace platform
