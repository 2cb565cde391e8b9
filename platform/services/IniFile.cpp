/*
 * Holds an INI file as the loose lines before the first section plus an ordered list of sections,
 * each line either a parsed key or raw text. The constructor and Detached read the whole file
 * through ReadWholeFile and Parse; reads go through Find with the case-insensitive SameName. Each
 * write edits the held lines, then UpdateFile rewrites the whole file from Text(), unless the
 * object is detached.
 */
#include "platform/services/IniFile.h"

#include "platform/services/Conversions.h"
#include "platform/services/Exceptions.h"
#include "platform/services/TextFile.h"

#include <algorithm>
#include <unordered_map>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Only space and tab count as blanks; an all-blank string gives "".
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

// Folds only ASCII A to Z; every other byte must match exactly.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// Whole file, or throws. A missing file is reported to the caller as false.
bool ReadWholeFile(const std::string& path, std::string& out) {
  int fd;
  try {
    fd = OpenRegularFile(path);
  } catch (const EInOutError& e) {
    // A missing file is not an error here: the constructor then creates one and Detached stays
    // empty; any other failure propagates.
    if (e.ErrorCode() == ENOENT) return false;
    throw;
  }
  struct stat st {};
  // Refused before reading by its reported size; if fstat fails, only the read's bound below
  // applies.
  if (::fstat(fd, &st) == 0 && st.st_size > static_cast<off_t>(IniFile::kMaxBytes)) {
    ::close(fd);
    throw EIniFileTooLarge(path);
  }
  if (st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
  // The file may grow while it is read, or say nothing of its size.
  const bool ok = ReadRest(fd, out, IniFile::kMaxBytes);
  // Taken before close, which may overwrite errno.
  const int code = errno;
  ::close(fd);
  if (!ok) throw EInOutError::FromErrno(code, "Cannot read file", path);
  if (out.size() > IniFile::kMaxBytes) throw EIniFileTooLarge(path);
  return true;
}

std::string Lower(const std::string& s) {
  std::string l = s;
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return l;
}

}  // namespace

EIniFileTooLarge::EIniFileTooLarge(const std::string& path)
    : EInOutError(EFBIG, "Cannot read file \"" + path + "\": it is larger than " + IniFile::kMaxText +
                             ", far more than any settings or project file holds (error " + std::to_string(EFBIG) +
                             ")") {}

IniFile::IniFile(const std::string& path) : path_(path) {
  // A path with an embedded NUL byte is refused with EINVAL before any file is touched.
  if (path_.find('\0') != std::string::npos) throw EInOutError::FromErrno(EINVAL, "Cannot open file", path_);
  std::string text;
  if (ReadWholeFile(path_, text))
    Parse(text);
  else
    SaveFileWhole(path_, std::string());
}

IniFile IniFile::Detached(const std::string& path) {
  IniFile ini;
  ini.path_ = path;
  // Unbound, so UpdateFile writes nothing.
  ini.bound_ = false;
  if (path.find('\0') != std::string::npos) throw EInOutError::FromErrno(EINVAL, "Cannot open file", path);
  std::string text;
  if (ReadWholeFile(path, text)) ini.Parse(text);
  return ini;
}

void IniFile::Parse(const std::string& text) {
  // A section met again joins its first occurrence; looked up by name, so
  // that a file of many sections does not cost their number squared.
  std::unordered_map<std::string, std::size_t> index;
  Section* current = nullptr;
  std::size_t start = 0;
  while (start < text.size()) {
    // CR, LF and CR LF each end a line, as in every other text the program reads.
    auto end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Example: in "a\r\nb" the line ends at the CR, and start moves past the LF too, so CR LF ends
    // one line, not two.
    if (end < text.size() && text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;

    const std::string trimmed = Trim(line);
    if (trimmed.empty()) continue;

    if (trimmed.front() == '[') {
      // A "[" line without "]" falls through and is read as a key or a plain line.
      const auto close = trimmed.find(']');
      if (close != std::string::npos) {
        const std::string name = Trim(trimmed.substr(1, close - 1));
        // try_emplace keeps the first index, so "[A]" then "[a]" both point to section 0 and "A"
        // stays the spelling.
        const auto [at, added] = index.try_emplace(Lower(name), sections_.size());
        if (added) sections_.push_back(Section{name, {}});
        current = &sections_[at->second];
        continue;
      }
    }

    Line l;
    const auto eq = line.find('=');
    const bool comment = trimmed.front() == ';' || trimmed.front() == '#';
    // Comments, and lines like "=x" with an empty name, are kept verbatim in raw.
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
    // Parse merged repeated sections, so the first match is the only one.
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
  // Only the first character decides: "10" reads true, "true" reads false.
  return l->value.front() == '1';
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  // Example: "a\r\nb" is stored as "a"; " \n x" trims to "" and so removes the key.
  const std::string v = Trim(value.substr(0, value.find_first_of("\r\n")));
  const std::string name = Trim(key);
  Section* sec = nullptr;
  for (auto& s : sections_)
    if (SameName(s.name, section)) {
      sec = &s;
      break;
    }
  if (v.empty()) {
    // The section line stays even when its last key goes.
    if (sec) std::erase_if(sec->lines, [&](const Line& l) { return l.isKey && SameName(l.key, name); });
  } else {
    if (!sec) {
      sections_.push_back(Section{Trim(section), {}});
      sec = &sections_.back();
    }
    bool found = false;
    // One pass: the first match takes the new value and later matches are erased; e.g. k=1, x=2,
    // k=3 becomes k=new, x=2.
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
  // Rewrites the file even when nothing changed, as when removing an absent key.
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
    // A blank line goes before every section but the first, unless a preamble precedes it.
    if (!first) out += "\n";
    first = false;
    out += "[" + s.name + "]\n";
    // Keys are written as trimmed "key=value"; other lines as read.
    for (const auto& l : s.lines) out += (l.isKey ? l.key + "=" + l.value : l.raw) + "\n";
  }
  return out;
}

void IniFile::UpdateFile() {
  if (bound_) SaveFileWhole(path_, Text());
}

}  // namespace platform
