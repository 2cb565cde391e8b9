// Fuzz target for settings and project files: any text must load without a
// crash, and what the loader makes of it must survive a write and a reload
// unchanged, since every write rewrites the whole file from that picture.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/services/IniFile.h"

namespace {

// A folder of its own under TMPDIR (else /tmp), made on the first input.
// libFuzzer ends a run through exit(), which destroys the static object and
// so removes the folder; a failed check removes it before the crash.
class Scratch {
 public:
  Scratch() {
    const char* env = std::getenv("TMPDIR");
    std::string tmpl = std::string(env && *env ? env : "/tmp") + "/ini_fuzz.XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    path_ = tmpl;
  }
  ~Scratch() { Remove(); }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  const std::string& Path() const { return path_; }
  void Remove() const {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }

 private:
  std::string path_;
};

const Scratch& Folder() {
  static const Scratch dir;
  return dir;
}

[[noreturn]] void Fail() {
  Folder().Remove();
  std::abort();
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) Fail();
  const bool written = !size || std::fwrite(data, 1, size, f) == size;
  if (std::fclose(f) != 0 || !written) Fail();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder().Path() + "/in.ini";
  Put(path, data, size);
  // libFuzzer's inputs (4096 bytes at most unless -max_len says otherwise)
  // stay far below the reader's bound of 1 MiB, which the unit tests try at
  // its edge: every input here is read.
  platform::IniFile first(path);
  const std::string text = first.Text();
  (void)first.ReadString("Main", "ComPort", "/dev/ttyS0");
  (void)first.ReadInteger("Place", "MainTop", -1);
  (void)first.ReadBool("Options", "Silent", false);

  first.WriteString("Main", "PicDevice", "16f628a");
  first.WriteString("Main", "PicDevice", "");
  platform::IniFile second(path);
  if (second.Text() != first.Text()) Fail();

  const std::string again = Folder().Path() + "/again.ini";
  Put(again, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (platform::IniFile(again).Text() != text) Fail();
  return 0;
}
