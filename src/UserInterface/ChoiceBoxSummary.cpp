// The reward summaries of the event dialog: resource icons with signed
// amounts, the equipment and crew gained or lost, and the event's line of
// further effects, in a dark box.  Measuring walks the same layout with its
// drawing left out, so the two can never disagree.
#include "UserInterface/ChoiceBox.h"

#include "Gameplay/World/BlueprintManager.h"
#include "Ship/ShipSystems/ShipSystem.h"
#include "UserInterface/ChoiceBoxDraws.h"
#include "Utilities/CSurface.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/TextLibrary.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <utility>

namespace {

const GL_Color SUMMARY_WHITE(1.0f, 1.0f, 1.0f, 1.0f);
// Summaries keep this font whatever fontSize the dialog has; the augment label, in 12, is the
// exception.
const int FONT = 10;
const char SEPARATOR[] = "     ";

// False while measuring: the layout is walked without drawing.  Dialogs are
// drawn on the main thread only.
bool summaryDrawing = true;

// Text is coloured through GL_SetColor on a 0..1 scale, while Bad() and the palette colours used
// here are on 0..255.
GL_Color SummaryUnit(GL_Color color)
{
    return GL_Color(color.r / 255.0f, color.g / 255.0f, color.b / 255.0f, color.a);
}

// Losses, on the 0..255 scale.
GL_Color Bad()
{
    return Settings::settings.colorblind ? COLOR_CB_BLUE : COLOR_RED;
}

// A blueprint of type -1 counts as none, the same as a null pointer.
bool HasBlueprint(const Blueprint *blueprint)
{
    return blueprint && blueprint->type != -1;
}

int Width(int font, const std::string &text)
{
    return static_cast<int>(freetype::easy_measurePrintLines(font, 0, 0, 0, text).x);
}

// Takes the text by value and moves it into the closure, which may run after the caller's string
// is gone. Set the colour before calling, as Draw records the current one.
void PrintText(int font, float x, float y, std::string text, FontAlignment align = FONT_ALIGN_LEFT)
{
    auto print = [font, x, y, text = std::move(text), align] {
        if (align == FONT_ALIGN_CENTER) {
            freetype::easy_printCenter(font, x, y, text);
        } else {
            freetype::easy_print(font, x, y, text);
        }
    };
    choice_draws::Draw(choice_draws::Kind::Text, choice_draws::FontBatch(font), std::move(print));
}

// Draws the text at (x, y) unless only measuring, and answers its width.
int PrintWidth(bool draw, int font, int x, int y, const std::string &text)
{
    if (draw) PrintText(font, static_cast<float>(x), static_cast<float>(y), text);
    // Measured whether drawn or not, so both walks advance by the same amount.
    return Width(font, text);
}

// Icons are drawn about the current origin: move it there for the call.
template <typename Draw>
void DrawAt(bool shown, int x, int y, Draw draw)
{
    if (!shown) return;
    // The matrix change sits inside the closure so that it surrounds the icon when a group replays
    // it, not when it is queued.
    choice_draws::Draw(choice_draws::Kind::Image, nullptr, [x, y, draw] {
        CSurface::GL_PushMatrix();
        CSurface::GL_Translate(static_cast<float>(x), static_cast<float>(y));
        draw();
        CSurface::GL_PopMatrix();
    });
}

std::string SummaryText(const std::string &id)
{
    return Globals::Library.GetText(id);
}

// The event's further effects, and whether they hurt and whether they help.
struct StatusLine {
    std::string text;
    // Both flags can be set at once, and neither is for a failed upgrade alone; in both cases
    // RenderResources keeps the line white.
    bool negative = false;
    bool positive = false;
};

StatusLine MakeStatusLine(const ResourceEvent &event)
{
    StatusLine line;
    // Skipping empty parts keeps a separator from standing at an end of the line or twice in a
    // row.
    auto add = [&line](const std::string &part) {
        if (part.empty()) return;
        if (!line.text.empty()) line.text += SEPARATOR;
        line.text += part;
    };
    const int fleet = event.fleetDelay;
    const int hull = event.hullDamage;
    if (event.intruders) add(SummaryText("intruder_alert"));
    if (fleet != 0) {
        const std::string id = fleet > 0 ? "fleet_speed" : "fleet_delayed";
        // Widened before negating, since the lowest int has no positive counterpart. A fleetDelay
        // of -3 formats "fleet_delayed" with 3, while 1 uses the separate text "fleet_speed_1".
        const long long amount = fleet > 0 ? fleet : -static_cast<long long>(fleet);
        add(amount == 1 ? SummaryText(id + "_1") : Globals::Library.FormatText(id, amount));
    }
    if (hull > 0) add(Globals::Library.FormatText("damage_alert", hull));
    if (!event.removeItem.empty()) {
        BlueprintManager &blueprints = BlueprintManager::Blueprints;
        // removeItem does not tell which kind of item it names, so all three kinds are looked up;
        // a null or nameless result adds nothing.
        const Blueprint *found[] = {blueprints.GetWeaponBlueprint(event.removeItem),
                                    blueprints.GetDroneBlueprint(event.removeItem),
                                    blueprints.GetAugmentBlueprint(event.removeItem)};
        std::string removed;
        for (const Blueprint *blueprint : found) {
            if (blueprint && !blueprint->name.empty()) {
                removed += Globals::Library.FormatText("item_removed", blueprint->GetNameLong());
            }
        }
        add(removed);
    }
    if (hull < 0) {
        const long long healed = -static_cast<long long>(hull);
        add(healed == 1 ? SummaryText("heal_1_alert") : Globals::Library.FormatText("heal_alert", healed));
    }
    if (event.upgradeSuccessFlag != UPGRADE_NONE) {
        const std::string system = SummaryText(ShipSystem::SystemIdToName(event.upgradeId));
        if (event.upgradeSuccessFlag == UPGRADE_MAX) {
            add(Globals::Library.FormatText("upgrade_fail_max", system));
        } else if (event.upgradeSuccessFlag == UPGRADE_MISSING) {
            add(Globals::Library.FormatText("upgrade_fail_missing", system));
        } else if (event.upgradeSuccessFlag == UPGRADE_SUCCESS) {
            add(Globals::Library.FormatText("upgrade_success", system, event.upgradeAmount));
        }
    }
    if (event.systemId != -1) add(SummaryText(ShipSystem::SystemIdToName(event.systemId) + "_installed"));

    line.negative = event.intruders || hull > 0 || fleet > 0 || !event.removeItem.empty();
    line.positive = hull < 0 || fleet < 0 || event.systemId != -1 || event.upgradeSuccessFlag == UPGRADE_SUCCESS;
    return line;
}

// Tests the same fields as MakeStatusLine, without building the text. Keep the two in step: an
// effect added there alone would not be shown when it is the event's only one.
bool HasStatusLine(const ResourceEvent &event)
{
    return event.intruders || event.hullDamage != 0 || event.fleetDelay != 0 ||
           event.upgradeSuccessFlag != UPGRADE_NONE || event.systemId != -1 || !event.removeItem.empty();
}

}  // namespace

// Returns how far the next icon moves right, by the length of the number: 5 takes 45, 12 takes 50,
// -5 takes 50 and -12 takes 55.
int ChoiceBox::RenderResource(const std::string &name, int amount, int x, int y)
{
    // The blit takes the 0..255 tint as it stands.
    if (summaryDrawing) {
        const GL_Color tint = amount > 0 ? COLOR_GREEN : Bad();
        GL_Texture *icon = ResourceControl::GlobalResources.GetImageId("ui_icons/icon_" + name + ".png");
        choice_draws::Draw(choice_draws::Kind::Image, icon, [icon, x, y, tint] {
            CSurface::GL_BlitPixelImage(icon, static_cast<float>(x), static_cast<float>(y), 32.0f, 32.0f, 0.0f, tint,
                                        false);
        });
    }
    // The amount takes the row's text colour, not the icon's tint.
    CSurface::GL_SetColor(currentTextColor);
    if (summaryDrawing) PrintText(FONT, static_cast<float>(x + 30), static_cast<float>(y + 9), std::to_string(amount));
    int advance = 50;
    if (amount < 0) advance += 5;
    if (amount > -10 && amount < 10) advance -= 5;
    return advance;
}

// Walks the summary from left to right: l is the offset from x used so far, y the top of the
// current row and rowH that row's height. Drawing depends on summaryDrawing, the arithmetic does
// not. `layout` is the result of a measuring walk and serves to centre the rows; all zero, as
// while measuring, it shifts nothing. The result holds the total size, with the upper row in row1
// when there are two and the last or single row in row2.
ResourceBoxDesc ChoiceBox::RenderResources(const ResourceEvent &event, int x, int y, bool twoRow,
                                           ResourceBoxDesc layout)
{
    ResourceBoxDesc result;
    const GL_Color savedColor = currentTextColor;
    if (!twoRow) currentTextColor = SUMMARY_WHITE;
    int rowH = 32;
    bool item = false;
    // Shifts that centre a row within the measured box.
    const int row1Shift = layout.row1.x != 0 ? (layout.w - layout.row1.x) / 2 : 0;
    // A row 140 wide in a box of 200 moves 30 to the right; a width of 0 means there is no such
    // row to centre.
    const int row2Shift = layout.row2.x != 0 ? (layout.w - layout.row2.x) / 2 : 0;

    // Resources.
    const int sx = x + row1Shift;
    int l = 5;
    const std::pair<const char *, int> resources[] = {
        {"fuel", event.fuel}, {"missiles", event.missiles}, {"drones", event.drones}, {"scrap", event.scrap}};
    for (const auto &[name, amount] : resources) {
        if (amount != 0) l += RenderResource(name, amount, sx + l, y);
    }
    // RenderResource returns at least 45, so one drawn resource is enough to move l off its start.
    const bool anyResource = l != 5;
    if (!anyResource) {
        x += twoRow && layout.row2.x != 0 ? row2Shift : row1Shift;
    } else if (twoRow) {
        // Resources take a row of their own, and the goods start again below it at l = 10. rowH is
        // 0 until something fills that second row: fuel 2 alone ends with row1 = (50, 32), row2 =
        // (10, 0) and a box of 50 by 32.
        y += 32;
        rowH = 0;
        result.row1 = Point(l, 32);
        l = 10;
        x += layout.row2.x != 0 ? row2Shift : row1Shift;
    } else {
        // In the one-row form the goods go on in the same row after a gap.
        l += 20;
        x += row1Shift;
    }

    // Weapon.
    if (HasBlueprint(event.weapon)) {
        const Point dim = event.weapon->GetDimensions();
        // The icon is centred on y + 16, so a taller one needs the row moved down by half the
        // excess: a height of 60 moves it 14. For the one-row form PrintResourceBox makes this
        // shift.
        if (twoRow && dim.y > 32) y += (dim.y - 32) / 2;
        // Drawing changes nothing in the blueprint.
        WeaponBlueprint *weapon = const_cast<WeaponBlueprint *>(event.weapon);
        // The closure keeps the bare pointer, so the blueprint has to outlive the group that is
        // open here.
        DrawAt(summaryDrawing, x + l + dim.x / 2, y + 16, [weapon] { weapon->RenderIcon(1.0f); });
        CSurface::GL_SetColor(currentTextColor);
        const int pw = PrintWidth(summaryDrawing, FONT, x + l + dim.x + 10, y + 9, event.weapon->GetNameLong());
        l = l + pw + dim.x + 20;
        rowH = std::max({32, rowH, dim.y + 9});
        item = true;
    }

    // Drone: those that walk inside ships are drawn like crew.
    if (HasBlueprint(event.drone)) {
        Point dim = event.drone->GetDimensions();
        const bool walker = event.drone->type >= 2 && event.drone->type <= 4;
        int nameGap;
        if (walker) {
            if (twoRow) l += 10;
            nameGap = 15;
        } else {
            // Other drones stand 16 pixels further left, their name starts 10 pixels before the
            // icon's width ends, and their height counts for 16 less. In the two-row form a height
            // of 70 moves y by 11 - 10 = 1 and makes the row 70 - 10 - 16 = 44 high.
            l -= 16;
            if (twoRow && dim.y - 16 > 32) {
                y += (dim.y - 48) / 2 - 10;
                dim.y -= 10;
            }
            nameGap = -10;
        }
        DroneBlueprint *drone = const_cast<DroneBlueprint *>(event.drone);
        DrawAt(summaryDrawing, x + l + dim.x / 2, y + 16, [drone] { drone->RenderIcon(1.0f); });
        CSurface::GL_SetColor(currentTextColor);
        const int pw = PrintWidth(summaryDrawing, FONT, x + l + dim.x + nameGap, y + 9, event.drone->GetNameLong());
        if (walker) {
            l = l + pw + dim.x + 20;
            rowH = std::max(32, rowH);
        } else {
            l = l + pw + dim.x - 4;
            rowH = std::max(rowH, dim.y - 16);
        }
        item = true;
    }

    // Augment, and whether the crew follows.
    bool showCrew = false;
    bool crewAfterItem = false;
    if (event.augment && !event.augment->name.empty()) {
        CSurface::GL_SetColor(currentTextColor);
        const int w1 = PrintWidth(summaryDrawing, 12, x + l, y + 9, SummaryText("augment"));
        const int w2 = PrintWidth(summaryDrawing, FONT, x + l + w1 + 5, y + 9, event.augment->desc.title.GetText());
        const int c = l + w1 + 5 + w2 + 5;
        rowH = std::max(32, rowH);
        // The two-row form leaves out lost crew. When crew follows the augment, the crew part sets
        // item instead.
        if (event.crew > 0 || (event.crew < 0 && !twoRow)) {
            l = c + 20;
            showCrew = true;
            crewAfterItem = true;
        } else {
            item = true;
            l = c;
        }
    } else if (event.crew != 0 && !(event.crew < 0 && twoRow)) {
        showCrew = true;
        // Separates the crew from an item or, with nothing before it, from the box's edge; after
        // resources alone the offset is already in place.
        if (item || l == 5) l += 20;
        crewAfterItem = item;
    }

    // Crew.
    if (showCrew) {
        int h;
        // l == 10 marks a second row with nothing in it yet: the icon goes to 15 and the name to
        // 30.
        if (twoRow && l == 10) {
            h = 30;
            l = 15;
        } else if (crewAfterItem || !twoRow) {
            h = l + 15;
        } else {
            h = l + 13;
            l -= 2;
        }
        // Points into event itself, so event too has to outlive the open group.
        CrewBlueprint *crew = const_cast<CrewBlueprint *>(&event.crewBlue);
        DrawAt(summaryDrawing, x + l, y + 16, [crew] { crew->RenderIcon(1.0f); });
        std::string name = event.crewBlue.crewName.GetText();
        if (event.crew < 0) {
            name = Globals::Library.FormatText(event.traitor ? "traitor_crew" : "dead_crew", name);
            CSurface::GL_SetColor(SummaryUnit(Bad()));
        } else {
            CSurface::GL_SetColor(currentTextColor);
        }
        int c = PrintWidth(summaryDrawing, FONT, x + h, y + 9, name) + 15 + h;
        bool skillIcon = false;
        if (event.crew > 0) {
            int shown = 0;
            const auto &skills = event.crewBlue.skillLevel;
            // Shows the first two skills whose first value is positive, in index order. From c =
            // 100 the icons stand at 90 and 113 and l ends at 141; with one icon it ends at 118,
            // with none at 93.
            for (int skill = 0; skill < SKILL_TOTAL && skill < static_cast<int>(skills.size()) && shown < 2; ++skill) {
                if (skills[skill].first <= 0) continue;
                const int at = shown == 0 ? x + c - 10 : x + c;
                if (summaryDrawing) {
                    choice_draws::Draw(choice_draws::Kind::Image, nullptr, [crew, at, y, skill] {
                        crew->RenderSkillIcon(at, y + 2, skill);
                    });
                }
                c += shown == 0 ? 13 : 23;
                ++shown;
                skillIcon = true;
            }
        }
        l = skillIcon ? c + 5 : c - 7;
        rowH = std::max(32, rowH);
        item = true;
    }

    // The event's further effects, on their own line below anything drawn.
    const bool statusLine = !twoRow && HasStatusLine(event);
    if (statusLine) {
        // Below other content the line starts 28 pixels down and the row so far becomes row1.
        // Under resources alone, 32 and the status row's 24 make a box 56 high.
        const bool below = item || l > 5;
        int p = 0;
        if (below) {
            y += 28;
            p = l;
            result.row1 = Point(l, rowH);
            rowH = 24;
            l = 25;
        } else {
            rowH = 32;
            l = 30;
        }
        const StatusLine line = MakeStatusLine(event);
        GL_Color color = COLOR_WHITE;
        if (line.negative && !line.positive) color = Bad();
        if (line.positive && !line.negative) color = COLOR_GREEN;
        CSurface::GL_SetColor(SummaryUnit(color));
        if (summaryDrawing) {
            if (below) {
                // x already holds row1Shift and p is the width of the row above, so x + p / 2 is
                // the middle of the whole box.
                PrintText(FONT, static_cast<float>(x + p / 2), static_cast<float>(y + 9), line.text,
                          FONT_ALIGN_CENTER);
            } else {
                PrintText(FONT, static_cast<float>(x + l), static_cast<float>(y + 9), line.text);
            }
        }
        const float m = freetype::easy_measurePrintLines(FONT, 0, 0, 1000, line.text).x;
        // Leaves 25 pixels free after the text: 100 pixels of text make a row 150 wide below other
        // content and 155 when the line stands alone.
        l = static_cast<int>(m + 25.0f + static_cast<float>(l));
        result.row2 = Point(l, rowH);
    } else {
        // With no item after the resources, the 20 pixel gap and the 5 pixel margin are taken
        // back: fuel 2 gives 50 + 20 - 25 = 45.
        if (!twoRow && !item) l -= 25;
        result.row2 = Point(l, rowH);
    }

    // With nothing to show, w and h stay 0, which PrintResourceBox tests. row1 is zero when there
    // is a single row, so the sums hold for one row and for two.
    if (statusLine || item || anyResource) {
        result.w = std::max(result.row1.x, l);
        result.h = rowH + result.row1.y;
    }
    // The colour belongs to the choice being drawn; the one-row form had replaced it with white.
    currentTextColor = savedColor;
    return result;
}

ResourceBoxDesc ChoiceBox::MeasureResources(const ResourceEvent &event, bool twoRow)
{
    // The flag has to be set back before the next drawing walk, or that one would show nothing.
    // Measuring still changes the current GL colour, so callers set theirs afterwards.
    summaryDrawing = false;
    const ResourceBoxDesc measured = RenderResources(event, 0, 0, twoRow, ResourceBoxDesc());
    summaryDrawing = true;
    return measured;
}

ResourceBoxDesc ChoiceBox::PrintResourceBox(const ResourceEvent &event, int x, int y, GL_Color outline, bool twoRow)
{
    // The plate needs the size before the contents are laid out, and the same measurement then
    // centres the rows.
    const ResourceBoxDesc m = MeasureResources(event, twoRow);
    if (m.w == 0 || m.h == 0) return ResourceBoxDesc();
    // The one-row form is centred: x = 500 with a width of 200 starts at 400.
    const int left = twoRow ? x : x - m.w / 2;
    int top = y - m.h / 2;
    choice_draws::Draw(choice_draws::Kind::Plate, nullptr, [left, top, m, outline] {
        CSurface::GL_DrawRect(static_cast<float>(left), static_cast<float>(top), static_cast<float>(m.w + 5),
                              static_cast<float>(m.h), GL_Color(0.0f, 0.0f, 0.0f, 0.5f));
        CSurface::GL_DrawRectOutline(left, top, m.w + 5, m.h, GL_Color(outline.r, outline.g, outline.b, 1.0f),
                                     2.0f);
    });
    // The plate has captured its own top already, so this moves the contents alone. It centres a
    // 32 pixel band in a taller first row: a weapon 51 high makes a row of 60 and a shift of 14.
    if (!twoRow && m.h > 32) top += m.row1.y != 0 ? (m.row1.y - 32) / 2 : (m.h - 32) / 2;
    return RenderResources(event, left, top, twoRow, m);
}
