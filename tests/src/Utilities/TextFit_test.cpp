// labels: unit
// The text fit record with a plate drawn in pieces, as the enemy window's
// label plates, the pause menu's widened status boxes and the sell panel are
// drawn: a left cap, a stretched middle and a right cap.  A label on such a
// plate starts on the cap and has its middle on the stretched piece; only
// the whole plate is its box.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "Utilities/TextFit.h"

namespace TextFit_test {

namespace {

// The faults written for one frame: a 38 x 14 plate at (100, 50) drawn as
// caps of 8 and 10 columns around a 20-column middle, with a label inked
// from x 102 to 128 on it.
std::string FaultsOfLabelOnPiecedPlate(bool recordedAsOnePlate)
{
    const std::string path = ::testing::TempDir() + "textfit_plate.txt";
    EXPECT_TRUE(text_fit::Start(path));
    text_fit::FrameStart();
    {
        std::optional<text_fit::Plate> plate;
        if (recordedAsOnePlate) plate.emplace();
        text_fit::ImageDrawn(100.0f, 50.0f, 108.0f, 64.0f, 1.0f);
        text_fit::ImageDrawn(108.0f, 50.0f, 128.0f, 64.0f, 1.0f);
        text_fit::ImageDrawn(128.0f, 50.0f, 138.0f, 64.0f, 1.0f);
    }
    text_fit::Drawn("HULL", 102.0f, 53.0f, 26.0f, 9.0f);
    EXPECT_EQ(text_fit::MarkScreen("plate"), 1);
    // Nothing recorded here reaches another test's record.
    text_fit::FrameStart();
    text_fit::FrameStart();
    text_fit::Finish();
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(TextFitPlate, ALabelOnAPlateDrawnInPiecesBelongsToTheWholePlate)
{
    EXPECT_EQ(FaultsOfLabelOnPiecedPlate(true), "");
    // Recorded piece by piece, the middle piece under the label's middle is
    // taken for its box, and the label leaves it.
    const std::string pieces = FaultsOfLabelOnPiecedPlate(false);
    EXPECT_NE(pieces.find("plate\tbox\t-\t-1\t108,50 20x14\t102,53 26x9\tHULL"), std::string::npos) << pieces;
}

}  // namespace

}  // namespace TextFit_test
