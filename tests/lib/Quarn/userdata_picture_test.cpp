// labels: render threads posix
// Pictures of save files and screenshots, which go through textures.
#include <quarn/userdata.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <quarn/graphics.h>
#include <quarn/memory.h>
#include <quarn/texture.h>
#include <quarn/thread.h>

#include "utility/png.h"

namespace userdata_picture_test {

namespace fs = std::filesystem;

namespace {

// Width and height differ, so swapping them cannot go unnoticed.
constexpr int kWidth = 3;
constexpr int kHeight = 2;

// Row 0 is the top row.  Alpha is never 255, so that a stored picture shows
// whether alpha was dropped.
std::vector<uint8_t> sample_pixels()
{
    // Every pixel gets its own colour and no channel wraps: pixel 5 is 200, 105, 12. A misplaced
    // row or column therefore changes the comparison.
    std::vector<uint8_t> pixels;
    for (int i = 0; i < kWidth * kHeight; i++) {
        pixels.insert(pixels.end(), {uint8_t(40 * i), uint8_t(255 - 30 * i), uint8_t(7 + i), 128});
    }
    return pixels;
}

// Gives the form in which pictures are expected back from storage, with each alpha byte at 255.
// The argument is taken by value, so the caller's pixels stay as they were.
std::vector<uint8_t> opaque(std::vector<uint8_t> pixels)
{
    for (size_t i = 3; i < pixels.size(); i += 4) {
        pixels[i] = 255;
    }
    return pixels;
}

// Moves whole rows of 12 bytes, so bytes 12 to 23 come first and then 0 to 11. The order within a
// row is kept, and the input must hold a full kWidth by kHeight picture.
std::vector<uint8_t> rows_reversed(const std::vector<uint8_t> &pixels)
{
    std::vector<uint8_t> out;
    for (int y = kHeight - 1; y >= 0; y--) {
        out.insert(out.end(), pixels.begin() + y * kWidth * 4,
                   pixels.begin() + (y + 1) * kWidth * 4);
    }
    return out;
}

std::vector<uint8_t> decode_png_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int width = 0, height = 0;
    uint8_t *pixels = png_parse(png.data(), uint32_t(png.size()), 0, &width, &height);
    // A missing or undecodable file gives an empty vector, so the caller's comparison fails
    // instead of reading through a null pointer.
    if (!pixels) {
        return {};
    }
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    std::vector<uint8_t> out(pixels, pixels + size_t(width) * size_t(height) * 4);
    // The decoded buffer belongs to the caller, so it is freed once copied.
    mem_free(pixels);
    return out;
}

std::vector<uint8_t> texture_pixels(int texture)
{
    const uint8_t *pixels = static_cast<const uint8_t *>(texture_lock_readonly(texture));
    if (!pixels) {
        return {};
    }
    // The pixels are copied before the unlock, because the pointer is only good while the texture
    // is locked.
    std::vector<uint8_t> out(
        pixels, pixels + size_t(texture_width(texture)) * size_t(texture_height(texture)) * 4);
    texture_unlock(texture);
    return out;
}

class UserDataPictureTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the texture is created last, once graphics and a display mode are up.
        // ASSERT leaves SetUp at the first step that fails.
        ASSERT_EQ(thread_init(), 1);
        ASSERT_EQ(graphics_init(), 1);
        GraphicsError error;
        ASSERT_TRUE(graphics_set_display_mode(64, 64, &error)) << int(error);
        ASSERT_EQ(userdata_init(), 1);
        userdata_set_program_name("Velorith");
        // The folder where the cases look for their files. XDG_DATA_HOME must be set for the run.
        folder_ = fs::path(std::getenv("XDG_DATA_HOME")) / "Velorith";
        const std::vector<uint8_t> pixels = sample_pixels();
        texture_ = texture_create_with_data(kWidth, kHeight, pixels.data(), TEX_FORMAT_RGBA8888,
                                            kWidth, 0, 0);
        ASSERT_NE(texture_, 0);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse, so the texture goes while graphics is still up.
        texture_destroy(texture_);
        userdata_cleanup();
        graphics_cleanup();
        thread_cleanup();
        // Each case looks for what it alone wrote.
        std::error_code ignored;
        // The error_code form does not throw on a failed removal. Numbered names such as
        // screen0.png depend on starting with an empty folder.
        fs::remove_all(folder_, ignored);
    }

    // Saves and loads run in the background under an id, and 0 means that nothing was started. The
    // result is read only after the wait. EXPECT is used because ASSERT cannot return from a
    // function with a value.
    static int finish(int id)
    {
        EXPECT_NE(id, 0);
        userdata_wait(id);
        return userdata_get_result(id);
    }

    fs::path folder_;
    int texture_ = 0;
};

TEST_F(UserDataPictureTest, SaveFilePictureComesBackAsTexture)
{
    // The size 5 leaves out the terminating null, and save number 7 becomes four digits in the
    // file name.
    ASSERT_EQ(finish(userdata_save_savefile(7, "seven", 5, "Seven", "", texture_)), 1);
    EXPECT_EQ(decode_png_file(folder_ / "save/save-0007.png"), opaque(sample_pixels()));

    void *data = nullptr;
    uint32_t size = 0;
    int image = 0;
    // The load writes to these variables in the background, so they are read only after finish.
    // The data and the texture then belong to the caller.
    ASSERT_EQ(finish(userdata_load_savefile(7, &data, &size, &image)), 1);
    EXPECT_EQ(std::string(static_cast<char *>(data), size), "seven");
    mem_free(data);
    ASSERT_NE(image, 0);
    EXPECT_EQ(texture_width(image), kWidth);
    EXPECT_EQ(texture_height(image), kHeight);
    EXPECT_EQ(texture_pixels(image), opaque(sample_pixels()));
    texture_destroy(image);

    // Saved again without a picture: the old one is gone.
    ASSERT_EQ(finish(userdata_save_savefile(7, "seven", 5, "Seven", "", 0)), 1);
    EXPECT_FALSE(fs::exists(folder_ / "save/save-0007.png"));
    // A nonzero start value shows that the load itself writes 0 when the save has no picture.
    image = 99;
    ASSERT_EQ(finish(userdata_load_savefile(7, &data, &size, &image)), 1);
    mem_free(data);
    EXPECT_EQ(image, 0);
}

TEST_F(UserDataPictureTest, FlippedPicturesAreStoredBottomRowFirst)
{
    // One switch governs both save pictures and screenshots, so both are checked while it is on.
    userdata_set_flip_image_for_save(1);
    ASSERT_EQ(finish(userdata_save_savefile(1, "one", 3, "", "", texture_)), 1);
    EXPECT_EQ(decode_png_file(folder_ / "save/save-0001.png"),
              rows_reversed(opaque(sample_pixels())));
    ASSERT_EQ(finish(userdata_save_screenshot(texture_)), 1);
    EXPECT_EQ(decode_png_file(folder_ / "screenshots/screen0.png"),
              rows_reversed(opaque(sample_pixels())));

    userdata_set_flip_image_for_save(0);
    // The second screenshot takes the next free number and leaves screen0.png alone. Its upright
    // rows show that the switch works in both directions.
    ASSERT_EQ(finish(userdata_save_screenshot(texture_)), 1);
    EXPECT_EQ(decode_png_file(folder_ / "screenshots/screen1.png"), opaque(sample_pixels()));
}

TEST_F(UserDataPictureTest, PictureThatCannotBeCapturedLeavesSaveWithout)
{
    // The texture is locked already, so it cannot be locked for the capture.
    ASSERT_NE(texture_lock_readonly(texture_), nullptr);
    // The picture is optional to a save file, so the save still reports success and only the PNG
    // is left out.
    ASSERT_EQ(finish(userdata_save_savefile(2, "two", 3, "", "", texture_)), 1);
    // A screenshot has nothing to store without its picture, so it is refused at once with id 0,
    // and there is nothing to wait for.
    EXPECT_EQ(userdata_save_screenshot(texture_), 0);
    texture_unlock(texture_);
    EXPECT_TRUE(fs::exists(folder_ / "save/save-0002.bin"));
    EXPECT_FALSE(fs::exists(folder_ / "save/save-0002.png"));
    // The refusal comes before anything is written, so not even the folder is created.
    EXPECT_FALSE(fs::exists(folder_ / "screenshots"));
}

}  // namespace

}  // namespace userdata_picture_test
