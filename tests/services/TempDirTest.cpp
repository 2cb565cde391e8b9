// The tests' scratch folder: under TMPDIR (else /tmp), private, and gone
// with everything in it when the object goes.
#include "tests/services/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// Sets or unsets TMPDIR for a scope and puts the old value back.
class TmpdirAs {
 public:
  // saved_ stays empty when TMPDIR was unset, so the destructor unsets it rather than setting it
  // to an empty value.
  explicit TmpdirAs(const std::optional<std::string>& value) {
    if (const char* old = std::getenv("TMPDIR")) saved_ = old;
    if (value)
      ::setenv("TMPDIR", value->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  ~TmpdirAs() {
    if (saved_)
      ::setenv("TMPDIR", saved_->c_str(), 1);
    else
      ::unsetenv("TMPDIR");
  }
  TmpdirAs(const TmpdirAs&) = delete;
  TmpdirAs& operator=(const TmpdirAs&) = delete;

 private:
  std::optional<std::string> saved_;
};

TEST(TempDir, IsMadeUnderTmpdirElseTmpAndRemovedWithItsContents) {
  const TempDir outer("outer");
  struct Case {
    const char* name;
    std::optional<std::string> tmpdir;
    std::string parent;
  } const cases[] = {
      {"set", outer.Path(), outer.Path()},
      {"set with a trailing slash", outer.Path() + "//", outer.Path()},
      {"empty", std::string(), "/tmp"},
      {"unset", std::nullopt, "/tmp"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TmpdirAs env(c.tmpdir);
    std::string made;
    {
      const TempDir dir("probe");
      made = dir.Path();
      EXPECT_EQ(fs::path(made).parent_path().string(), c.parent);
      EXPECT_EQ(fs::path(made).filename().string().rfind("probe.", 0), 0u) << made;
      ASSERT_TRUE(fs::is_directory(made));
      // mkdtemp makes the folder with owner-only rights.
      EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_all) << "private to its owner";
      fs::create_directory(dir.File("sub"));
      TempDir::Write(dir.File("sub/a.hex"), ":00000001FF\n");
      TempDir::Write(dir.File("b.ini"), "[Main]\n");
      // As a test of a folder that cannot be written leaves it.
      fs::permissions(made, fs::perms::owner_read | fs::perms::owner_exec);
    }
    // The folder was left read-only, so this shows the destructor gives the owner rights back
    // before removing it.
    EXPECT_FALSE(fs::exists(made)) << made;
  }
  // An empty outer folder shows that every probe was removed.
  EXPECT_EQ(outer.Entries(), 0u) << "nothing left in TMPDIR";
}

TEST(TempDir, AMissingTmpdirIsReportedByName) {
  const TempDir outer("outer");
  // TMPDIR names a folder that was never made, so mkdtemp fails.
  const TmpdirAs env(outer.File("gone"));
  try {
    const TempDir dir;
    ADD_FAILURE() << "made " << dir.Path();
  } catch (const std::runtime_error& e) {
    // The message is expected to name the template, with the default prefix "tovik.", under the
    // missing folder.
    EXPECT_NE(std::string(e.what()).find(outer.File("gone") + "/tovik."), std::string::npos) << e.what();
  }
}

}  // namespace
