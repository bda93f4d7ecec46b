// The error box at the start when the store or run folder is refused: it
// names each refused folder and why, and says what the program then does
// without them. Missing and private folders give no box.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "lvadmin/ui/presenters/start_folders.h"
#include "tests/support/temp_store.h"
#include "tests/ui/fake_services.h"

namespace lv::ui {
namespace {

TEST(StartFoldersTest, OneErrorBoxNamesEveryRefusedFolderAndWhy) {
  struct Case {
    const char* name;
    bool store_refused;  // open to group and others
    bool run_refused;    // a symbolic link to a private folder
  };
  const Case cases[] = {
      {"store", true, false},
      {"run", false, true},
      {"both", true, true},
      {"neither (the store missing)", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    lvtest::ScopedStore store;  // private folders; LV_ROOT and LV_RUNDIR back at the end
    std::string expected;
    if (c.store_refused) {
      ASSERT_EQ(chmod(store.root().c_str(), 0755), 0);
      expected += "The store folder " + store.root() +
                  " is refused: its mode is 0755; group and others must have no access (0700)"
                  " (set LV_ROOT to a folder of your own).\n";
    } else {
      setenv("LV_ROOT", (store.root() + "/not-yet").c_str(), 1);
    }
    const std::string link = store.rundir() + "-link";
    if (c.run_refused) {
      ASSERT_EQ(symlink(store.rundir().c_str(), link.c_str()), 0);
      setenv("LV_RUNDIR", link.c_str(), 1);
      expected += "The run folder " + link +
                  " is refused: it is a symbolic link (set LV_RUNDIR to a folder of your own).\n";
    }
    test::ScriptedBoxes boxes;
    TellRefusedFolders(boxes);
    unlink(link.c_str());
    if (expected.empty()) {
      EXPECT_TRUE(boxes.shown.empty()) << boxes.Last();
      continue;
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].kind, BoxKind::kError);
    EXPECT_EQ(boxes.shown[0].text, expected + "Settings and COM mappings are neither read nor saved there.");
  }
}

}  // namespace
}  // namespace lv::ui
