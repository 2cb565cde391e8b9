#include "platform/services/IniFile.h"

#include "platform/services/Conversions.h"
#include "platform/services/Exceptions.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Whole file, or throws. ENOENT is reported to the caller as `missing`.
bool ReadWholeFile(const std::string& path, std::string& out) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw EInOutError::FromErrno(errno, "Cannot open file", path);
  }
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    throw EInOutError::FromErrno(EISDIR, "Cannot open file", path);
  }
  char buf[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      throw EInOutError::FromErrno(code, "Cannot read file", path);
    }
    if (n == 0) break;
    out.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

// Replaces `path` by `text` through a temporary file in the same folder and a
// rename, so that a reader (or a crash) sees either the old or the new file.
void WriteFileSafely(const std::string& path, const std::string& text) {
  std::string target = path;
  struct stat lst {};
  if (::lstat(path.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    // Replace the file the link points to, not the link.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  const auto slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.size() > 200) base.resize(200);  // leave room for the suffix within NAME_MAX

  static std::atomic<unsigned> counter{0};
  std::string tmp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    tmp = dir + "." + base + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST && errno != EINTR) throw EInOutError::FromErrno(errno, "Cannot write file", path);
  }
  if (fd < 0) throw EInOutError::FromErrno(EEXIST, "Cannot write file", path);

  auto fail = [&](int code) {
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    throw EInOutError::FromErrno(code, "Cannot write file", path);
  };

  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);

  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      fail(errno);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fdatasync(fd) != 0 && errno != EINVAL) fail(errno);
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0 && errno != EINTR) fail(errno);
  if (::rename(tmp.c_str(), target.c_str()) != 0) fail(errno);
}

}  // namespace

IniFile::IniFile(const std::string& path) : path_(path) {
  if (path_.find('\0') != std::string::npos) throw EInOutError::FromErrno(EINVAL, "Cannot open file", path_);
  std::string text;
  if (ReadWholeFile(path_, text))
    Parse(text);
  else
    WriteFileSafely(path_, std::string());
}

void IniFile::Parse(const std::string& text) {
  Section* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    // CR, LF and CR LF each end a line, as in every other text the program reads.
    auto end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;

    const std::string trimmed = Trim(line);
    if (trimmed.empty()) continue;

    if (trimmed.front() == '[') {
      const auto close = trimmed.find(']');
      if (close != std::string::npos) {
        const std::string name = Trim(trimmed.substr(1, close - 1));
        current = nullptr;
        for (auto& s : sections_)
          if (SameName(s.name, name)) current = &s;
        if (!current) {
          sections_.push_back(Section{name, {}});
          current = &sections_.back();
        }
        continue;
      }
    }

    Line l;
    const auto eq = line.find('=');
    const bool comment = trimmed.front() == ';' || trimmed.front() == '#';
    if (!comment && eq != std::string::npos && !Trim(line.substr(0, eq)).empty()) {
      l.isKey = true;
      l.key = Trim(line.substr(0, eq));
      l.value = Trim(line.substr(eq + 1));
    } else {
      l.raw = line;
    }
    if (current)
      current->lines.push_back(std::move(l));
    else
      preamble_.push_back(l.isKey ? line : l.raw);
  }
}

const IniFile::Line* IniFile::Find(const std::string& section, const std::string& key) const {
  for (const auto& s : sections_) {
    if (!SameName(s.name, section)) continue;
    for (const auto& l : s.lines)
      if (l.isKey && SameName(l.key, key)) return &l;
    return nullptr;
  }
  return nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  const Line* l = Find(section, key);
  return (l && !l->value.empty()) ? l->value : def;
}

std::int32_t IniFile::ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const {
  std::int32_t v = def;
  const Line* l = Find(section, key);
  if (l && TryStrToInt(l->value, v)) return v;
  return def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  const Line* l = Find(section, key);
  if (!l || l->value.empty()) return def;
  return l->value.front() == '1';
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::string v = Trim(value.substr(0, value.find_first_of("\r\n")));
  const std::string name = Trim(key);
  Section* sec = nullptr;
  for (auto& s : sections_)
    if (SameName(s.name, section)) {
      sec = &s;
      break;
    }
  if (v.empty()) {
    if (sec) std::erase_if(sec->lines, [&](const Line& l) { return l.isKey && SameName(l.key, name); });
  } else {
    if (!sec) {
      sections_.push_back(Section{Trim(section), {}});
      sec = &sections_.back();
    }
    bool found = false;
    std::erase_if(sec->lines, [&](Line& l) {
      if (!l.isKey || !SameName(l.key, name)) return false;
      if (found) return true;  // a later duplicate would only confuse a reader
      found = true;
      l.value = v;
      return false;
    });
    if (!found) {
      Line l;
      l.isKey = true;
      l.key = name;
      l.value = v;
      sec->lines.push_back(std::move(l));
    }
  }
  UpdateFile();
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, std::int32_t value) {
  WriteString(section, key, IntToStr(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string IniFile::Text() const {
  std::string out;
  bool first = true;
  if (!preamble_.empty()) {
    for (const auto& p : preamble_) out += p + "\n";
    first = false;
  }
  for (const auto& s : sections_) {
    if (!first) out += "\n";
    first = false;
    out += "[" + s.name + "]\n";
    for (const auto& l : s.lines) out += (l.isKey ? l.key + "=" + l.value : l.raw) + "\n";
  }
  return out;
}

void IniFile::UpdateFile() { WriteFileSafely(path_, Text()); }

}  // namespace platform
