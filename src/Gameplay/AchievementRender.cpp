// Drawing achievements: the icon in its four styles, the tooltip of an icon
// under the mouse, and the pop-up cards of new achievements and ship layouts.
#include "Gameplay/AchievementTracker.h"

#include "UserInterface/MouseControl.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/SoundControl.h"
#include "Utilities/freetype.h"

namespace {

const GL_Color WHITE = ScaledColor(COLOR_WHITE);
const GL_Color YELLOW = ScaledColor(COLOR_YELLOW);
const GL_Color SELECTED = ScaledColor(COLOR_BUTTON_SELECT);
const GL_Color OUTLINE_GREY = ScaledColor(GL_Color(200, 200, 200, 1));
const GL_Color IMAGE_COLOR(1.0f, 1.0f, 1.0f, 1.0f);

// Layouts A, B and C as the tooltip names them.
enum LayoutFlag { TYPE_A_FLAG = 0, TYPE_B_FLAG = 1, TYPE_C_FLAG = 2 };
// Indexed like shipDifficulties: slot k of the record belongs to layout FLAGS[k].
const LayoutFlag FLAGS[3] = {TYPE_A_FLAG, TYPE_B_FLAG, TYPE_C_FLAG};

// Where the card sits in the top right corner of the 1280 x 720 screen.
constexpr int POPUP_X = 970;
constexpr int CARD_CENTRE_X = 1024;
constexpr int CARD_CENTRE_Y = 51;
constexpr int CARD_TEXT_X = 1075;
// From x 1075 this ends at 1270, ten pixels short of the screen's right edge.
constexpr int TITLE_WIDTH = 195;
// A title taller than this (two lines or more) starts higher.
constexpr int ONE_LINE_HEIGHT = 25;

// Victory entries keep a record per layout: dots on the icon, lines in the tooltip.
bool IsVictory(const CAchievement &ach) { return ach.name_id.find("_VICTORY") != std::string::npos; }

std::string LayoutName(LayoutFlag flag)
{
    switch (flag) {
    case TYPE_A_FLAG: return Globals::Library.GetText("type_a");
    case TYPE_B_FLAG: return Globals::Library.GetText("type_b");
    case TYPE_C_FLAG: return Globals::Library.GetText("type_c");
    }
    return std::string();
}

std::string DifficultyName(int difficulty)
{
    if (difficulty == 1) return Globals::Library.GetText("normal");
    if (difficulty == 2) return Globals::Library.GetText("hard");
    // Any value other than 1 or 2 reads as easy, so callers must first sort out the -1 that marks
    // a layout without a victory.
    return Globals::Library.GetText("easy");
}

// The offset adds to the current matrix, so within CAchievement::OnRender x and y count from the
// icon's corner.
void DrawAt(CachedImage &image, int x, int y)
{
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(x), float(y));
    image.OnRender(IMAGE_COLOR);
    CSurface::GL_PopMatrix();
}

// One bad request is enough to show the data is wrong; the rest stay quiet.
bool badUnlockLogged = false;

}  // namespace

// Everything is drawn relative to pos. An unknown style draws no icon or outline, but the new
// label and the victory dots do not depend on style and still appear.
void CAchievement::OnRender(Point pos, int style, bool showNew)
{
    CSurface::GL_PushMatrix();
    CSurface::GL_Translate(float(pos.x), float(pos.y));

    const bool full = style == BOX_UNSELECTED || style == BOX_SELECTED;
    if (full) {
        icon.OnRender(IMAGE_COLOR);
        if (!unlocked) {
            CSurface::GL_RenderPrimitive(lockOverlay);
            // The offset follows the icon size: a 32 pixel icon puts the lock at (8, 5).
            DrawAt(lockImage, dimension / 2 - 8, dimension / 2 - 11);
        }
    } else if (style == MINI_SELECTED || style == MINI_UNSELECTED) {
        (unlocked ? miniIcon : miniIconLocked).OnRender(IMAGE_COLOR);
    }

    if (newAchievement && showNew) {
        CSurface::GL_SetColor(YELLOW);
        freetype::easy_printCenter(12, float(dimension / 2), dimension == 32 ? 17.0f : 47.0f,
                                   Globals::Library.GetText("new_achievement"));
        // Puts the drawing colour back, so that the yellow does not spill into what is drawn next.
        CSurface::GL_SetColor(WHITE);
    }

    if (IsVictory(*this) && unlocked) {
        // Ships with two layouts get two dots, moved right to stay centred: x 6 and 16 instead of
        // 1, 11 and 21.
        const bool twoLayouts =
            ship.find("CRYSTAL") != std::string::npos || ship.find("ANAEROBIC") != std::string::npos;
        const int count = twoLayouts ? 2 : 3;
        const int startX = twoLayouts ? 6 : 1;
        for (int k = 0; k < count; ++k) {
            DrawAt(shipDifficulties[k] == -1 ? dotOff : dotOn, startX + 10 * k, 24);
        }
    }

    // Icons of 32 pixels get no box outline, selected or not; the mini outline below is drawn at
    // any size.
    if (style == BOX_UNSELECTED && dimension != 32) {
        CSurface::GL_RenderPrimitiveWithColor(outline, OUTLINE_GREY);
    } else if (style == BOX_SELECTED && dimension != 32) {
        CSurface::GL_RenderPrimitiveWithColor(outline, SELECTED);
    } else if (style == MINI_SELECTED) {
        CSurface::GL_RenderPrimitiveWithColor(mini_outline, SELECTED);
    }

    CSurface::GL_PopMatrix();
}

void AchievementTracker::UnlockShip(int shipId, int layout)
{
    // Ships 8 and 9 have no layout C.
    if (layout == 2 && (shipId == 8 || shipId == 9)) return;
    // A document with the wrong root leaves no cards at all; a bad number
    // must not index past them.
    if (shipId < 0 || shipId > 9 || layout < 0 || size_t(layout) >= shipUnlocks[shipId].size()) {
        if (!badUnlockLogged) {
            zarvel_log("No layout card for ship %d layout %d: nothing shown\n", shipId, layout);
            badUnlockLogged = true;
        }
        return;
    }
    CAchievement *card = shipUnlocks[shipId][layout];
    card->unlocked = true;
    // The queue holds the tracker's own card, not a copy, so the card must outlive its pop-up.
    // OnLoop shows queued cards one at a time, in the order they were unlocked.
    recentlyUnlocked.push_back(card);
}

void AchievementTracker::OnLoop()
{
    if (!recentlyUnlocked.empty() && !achievementPopup.Running()) {
        // Only layout cards carry a header text, which is what tells them from achievements here;
        // OnRender picks its heading by the same text.
        const bool layoutCard = !recentlyUnlocked.front()->header.GetText().empty();
        SoundControl::Sounds.PlaySoundMix(layoutCard ? "unlock" : "achievement", -1.0f, false);
        achievementPopup.Start(0.0f);
    }
    achievementPopup.Update();
    // The front card stays queued while its pop-up plays, because OnRender draws it from there. It
    // is removed only at the end, and the next card starts on the following call.
    if (achievementPopup.Running() && achievementPopup.Done()) {
        recentlyUnlocked.erase(recentlyUnlocked.begin());
        achievementPopup.Stop(false);
    }
}

void AchievementTracker::OnRender()
{
    if (!achievementPopup.Running() || recentlyUnlocked.empty()) return;
    // Created on the first pop-up and reused for all later ones.
    if (!popupBox) {
        popupBox = ResourceControl::GlobalResources.CreateImagePrimitive("achievements/popup_box.png", POPUP_X, 0, 0,
                                                                        IMAGE_COLOR, 1.0f, false);
    }
    CSurface::GL_RenderPrimitive(popupBox);

    CAchievement *card = recentlyUnlocked.front();
    // Centred by size: a 32 pixel icon starts at (1008, 35). The new label is switched off, as the
    // heading already says it.
    card->OnRender(Point(CARD_CENTRE_X - card->dimension / 2, CARD_CENTRE_Y - card->dimension / 2),
                   CAchievement::BOX_UNSELECTED, false);

    CSurface::GL_SetColor(WHITE);
    std::string heading = card->header.GetText();
    if (heading.empty()) heading = Globals::Library.GetText("ach_unlocked");
    freetype::easy_print(11, float(CARD_TEXT_X), 20.0f, heading);

    const std::string title = card->name.GetText();
    // Measured with the same font, position and width as the final print, so the height reflects
    // the real line breaks. A title up to 25 high starts at y 50, a taller one at 41 to make room
    // for its extra lines.
    const Pointf measured = freetype::easy_measurePrintLines(13, float(CARD_TEXT_X), 41.0f, TITLE_WIDTH, title);
    const float titleY = measured.y <= ONE_LINE_HEIGHT ? 50.0f : 41.0f;
    freetype::easy_printAutoNewlines(13, float(CARD_TEXT_X), titleY, TITLE_WIDTH, title);
}

void AchievementTracker::SetTooltip(CAchievement *ach)
{
    // A null achievement leaves the current tooltip as it is.
    if (!ach) return;
    MouseControl &mouse = MouseControl::Mouse;
    mouse.SetTooltipTitle(ach->name.GetText());

    std::string body = ach->description.GetText();
    if (!IsVictory(*ach)) {
        // The difficulty is shown only once the achievement is unlocked, and only if it is tracked
        // per difficulty.
        if (ach->multiDifficulty && ach->unlocked) {
            const char *id = ach->difficulty == 1 ? "ach_normal" : ach->difficulty == 2 ? "ach_hard" : "ach_easy";
            body += " \n\n" + Globals::Library.GetText(id);
        }
    } else {
        std::string lines;
        for (int k = 0; k < 3; ++k) {
            // Skips layouts without a victory. Records of 1, -1 and 2 give two lines: layout A on
            // normal and layout C on hard. All three slots are read here, even for ships whose
            // icon shows two dots.
            if (ach->shipDifficulties[k] == -1) continue;
            if (!lines.empty()) lines += "\n";
            lines += Globals::Library.FormatText("achieved_with", LayoutName(FLAGS[k]),
                                                DifficultyName(ach->shipDifficulties[k]));
        }
        // With no victories the description stands alone, without trailing blank lines.
        if (!lines.empty()) body += " \n\n" + lines;
    }
    mouse.SetTooltip(body);
    mouse.InstantTooltip();
}
