// Fuzz target for settings and project files: any text must load without a
// crash, and what the loader makes of it must survive a write and a reload
// unchanged, since every write rewrites the whole file from that picture.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/services/IniFile.h"

namespace {

std::string Folder() {
  static std::string dir = [] {
    char tmpl[] = "/tmp/ini_fuzz.XXXXXX";
    const char* made = mkdtemp(tmpl);
    if (!made) std::abort();
    return std::string(made);
  }();
  return dir;
}

void Put(const std::string& path, const uint8_t* data, size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = Folder() + "/in.ini";
  Put(path, data, size);
  platform::IniFile first(path);
  const std::string text = first.Text();
  (void)first.ReadString("Main", "ComPort", "/dev/ttyS0");
  (void)first.ReadInteger("Place", "MainTop", -1);
  (void)first.ReadBool("Options", "Silent", false);

  first.WriteString("Main", "PicDevice", "16f628a");
  first.WriteString("Main", "PicDevice", "");
  platform::IniFile second(path);
  if (second.Text() != first.Text()) std::abort();

  const std::string again = Folder() + "/again.ini";
  Put(again, reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (platform::IniFile(again).Text() != text) std::abort();
  return 0;
}
