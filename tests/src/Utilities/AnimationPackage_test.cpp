// labels: render
// The game's own package read as start-up reads it: the images preloaded,
// then both animation documents.
#include "Utilities/AnimationControl.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"

#include "gl_test_env.h"
#include "sysdep/sys-files.h"

#include <quarn/graphics.h>
#include <quarn/resource.h>
#include <quarn/thread.h>
#include <quarn/time.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The animation names that the requirement list makes due (tagged for a landed issue).
std::vector<std::string> DueAnimations()
{
    std::string source = __FILE__;
    source = source.substr(0, source.rfind("/tests/"));
    std::istringstream list(read_file(source + "/tools/datacheck/required.list"));
    std::set<std::string> landed;
    std::vector<std::pair<std::string, std::string>> anims;
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream words(line);
        std::string kind, name, word, tag;
        words >> kind;
        if (kind == "landed") {
            while (words >> word) landed.insert(word);
            continue;
        }
        if (kind != "anim") continue;
        words >> name;
        while (words >> word) {
            if (word[0] == '@') tag = word.substr(1);
        }
        anims.emplace_back(name, tag);
    }
    std::vector<std::string> due;
    for (const auto &[name, tag] : anims) {
        if (landed.count(tag)) due.push_back(name);
    }
    return due;
}

TEST(AnimationPackageTest, StartUpReadsBothDocumentsCleanly)
{
    gl_test_prepare();
    time_init();
    ASSERT_EQ(thread_init(), 1);
    ASSERT_TRUE(sys_file_init());
    resource_init();
    ASSERT_EQ(graphics_init(), 1);
    GraphicsError error;
    ASSERT_EQ(graphics_set_display_mode(320, 180, &error), 1) << error;
    const char *package = std::getenv("ZARVEL_DAT");
    ASSERT_NE(package, nullptr);

    ResourceControl &rc = ResourceControl::GlobalResources;
    rc.packageName = std::string("host:") + package;
    rc.OnInit(ResourceControl::SWAP_NONE);
    ASSERT_NE(rc.package, nullptr);
    rc.SetRenderParams(320, 180, 0, 0);
    ASSERT_TRUE(rc.PreloadResources(true));

    const size_t before = read_file("Zarvel.log").size();
    AnimationControl &control = AnimationControl::Animations;
    control.ImportAnimations("data/animations.xml");
    control.ImportAnimations("data/dlcAnimations.xml");
    EXPECT_EQ(read_file("Zarvel.log").substr(before), "");

    const std::vector<std::string> due = DueAnimations();
    EXPECT_FALSE(due.empty());
    for (const std::string &name : due) {
        const Animation a = control.GetAnimation(name);
        EXPECT_GE(a.info.numFrames, 1) << name;
        EXPECT_NE(a.GetAnimationId(), nullptr) << name;
        EXPECT_GT(a.GetFrameWidth(), 0) << name;
    }
    const WeaponAnimation standard = control.GetWeapon("default");
    EXPECT_GE(standard.anim.info.numFrames, 1);

    control = AnimationControl();
    rc.OnCleanup();
    graphics_cleanup();
    resource_cleanup();
    sys_file_cleanup();
    thread_cleanup();
}

}  // namespace
