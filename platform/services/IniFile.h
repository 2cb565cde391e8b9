// INI settings files with the platform's rules.
//
// Text: "[Section]" lines, "name=value" lines, one empty line between
// sections, LF line ends. Every write rewrites the whole file; lines the
// program does not use (foreign sections and keys, ";" or "#" comments, any
// other text) survive in their place and order.
//
// Reading: CR, LF and CR LF each end a line; a last line without an ending counts;
// empty lines are dropped (they are regenerated between sections). Section and
// key names match without regard to ASCII letter case, and the spelling found
// in the file is kept. Names and values are trimmed of blanks (space, tab).
// A key that occurs twice in a section reads its first value; a section that
// occurs twice is merged into its first occurrence. Lines before the first
// section are kept at the top of the file but are not keys.
//
// Writing: a new key goes to the end of its section, a new section to the end
// of the file. The file is replaced as SaveFileWhole does it, so a failing
// write leaves the old file whole, or says that it may have damaged it.
//
// Size: a file longer than kMaxBytes is not read at all (EIniFileTooLarge).
// The program's settings and project files hold a few dozen keys, well under
// 4 KiB even with every path at its longest; 1 MiB leaves room for any notes
// a user keeps in them, and still reads and parses in milliseconds, where
// a file of hundreds of megabytes would hold the window and its memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/services/Exceptions.h"

namespace platform {

// A file longer than IniFile::kMaxBytes: refused before it is read, and
// nothing is written over it. ErrorCode() is EFBIG; the message names the
// file and the bound.
class EIniFileTooLarge : public EInOutError {
 public:
  explicit EIniFileTooLarge(const std::string& path);
};

class IniFile {
 public:
  static constexpr std::size_t kMaxBytes = 1024 * 1024;  // [bytes]
  static constexpr const char* kMaxText = "1 MiB";       // the same, as messages name it

  // Loads `path`; when no file exists there, writes an empty file at once.
  // Throws EIniFileTooLarge for a file longer than kMaxBytes (judged by its
  // size when opened, and again while it is read, should it grow), and
  // EInOutError when the file cannot be read or created (for instance when
  // its folder is missing or read-only).
  explicit IniFile(const std::string& path);
  // The keys of the regular file at `path`, or none when no file is there,
  // held apart from the file: writes change only Text(), for a caller that
  // saves the whole text at once. Throws EIniFileTooLarge and EInOutError as
  // the constructor does.
  static IniFile Detached(const std::string& path);

  // The value, or `def` when the key is absent or its value is empty.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  // The value as StrToInt reads it (decimal, or "$" hexadecimal), or `def`
  // when absent, empty or not an integer.
  std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const;
  // True when the value begins with "1", false for any other value, `def`
  // when absent or empty.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Sets the key and rewrites the file. An empty value removes the key (and
  // every duplicate of it); a value is cut at its first CR or LF, which
  // would otherwise break the file's line structure. Throws EInOutError when
  // the file cannot be written; the old file is then left as it was.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);
  // Writes "1" or "0".
  void WriteBool(const std::string& section, const std::string& key, bool value);

  // Rewrites the whole file from what is held; throws EInOutError on failure.
  void UpdateFile();

  const std::string& FileName() const noexcept { return path_; }
  // The exact text UpdateFile writes.
  std::string Text() const;

 private:
  struct Line {
    bool isKey = false;
    std::string key;    // trimmed name, when isKey
    std::string value;  // trimmed value, when isKey
    std::string raw;    // the line itself, when not isKey
  };
  struct Section {
    std::string name;
    std::vector<Line> lines;
  };

  IniFile() = default;
  void Parse(const std::string& text);
  const Line* Find(const std::string& section, const std::string& key) const;

  std::string path_;
  bool bound_ = true;  // false: the writes stay in memory
  std::vector<std::string> preamble_;
  std::vector<Section> sections_;
};

}  // namespace platform
