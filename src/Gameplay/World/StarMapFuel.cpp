// The out-of-fuel state of the map: the stranded-ship event put on the
// current beacon when a wait ends without fuel, the two full-map messages and
// the inset with the wait and distress buttons.
#include "Gameplay/World/BlueprintManager.h"
#include "Gameplay/World/EventGenerator.h"
#include "Gameplay/World/StarMap.h"
#include "Utilities/CSurface.h"
#include "Utilities/Globals.h"
#include "Utilities/ResourceControl.h"
#include "Utilities/Settings.h"
#include "Utilities/freetype.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The escape event a hazard forces on a stranded ship; empty for none.
std::string EscapeEventFor(const LocationEvent *event)
{
    // A beacon held by the rebel fleet forces no escape event whatever its hazard, because
    // SetupNoFuel gives fleet beacons their own stranded event.
    if (!event || event->fleetPosition == FLEET_REBEL) return "";
    switch (event->environment) {
    case ENV_ASTEROIDS:
        return "FUEL_ESCAPE_ASTEROIDS";
    case ENV_SUN:
        return "FUEL_ESCAPE_SUN";
    case ENV_PULSAR:
        return "FUEL_ESCAPE_PULSAR";
    case ENV_STORM:
        return "FUEL_ESCAPE_STORM";
    case ENV_PDS:
        return "FUEL_ESCAPE_PDS";
    default:
        return "";
    }
}

}  // namespace

// Generates the stranded event for the current beacon and puts it there, behind an escape event if
// a hazard forces one. An empty forceEscape derives the escape from the beacon, "NONE" suppresses
// it, and any other text names the event to use.
void StarMap::SetupNoFuel(int seed, const std::string &forceEscape)
{
    // A new wait draws its seed and is handed to the game; a loaded run
    // replays the stored seed without waiting again.
    const bool handOver = seed == -1;
    // A seed other than -1 only selects the replay; the number used then is the stored
    // fuelEventSeed.
    if (handOver) seed = Globals::RNG.Get();
    else seed = fuelEventSeed;
    waitedLast = true;
    fuelEventSeed = seed;
    // Not restored: the run's later draws follow from this seed, as they
    // will after loading.
    Globals::RNG.SetSeed(unsigned(seed));
    // A load rebuilds the event from the seed with the crew as saved.
    const CrewNamesSetAside names;

    lastEscapeEvent.clear();
    // The seed is stored and the generator reseeded even without a current beacon; only the event
    // work is skipped.
    if (!currentLoc) return;
    LocationEvent *original = currentLoc->event;
    std::string escapeName;
    if (forceEscape == "NONE") {
        escapeName.clear();
    } else if (!forceEscape.empty()) {
        escapeName = forceEscape;
    } else {
        escapeName = EscapeEventFor(original);
    }
    // Stays null when no hazard applies or the generator returns nothing; the stranded event then
    // goes on the beacon directly.
    LocationEvent *escape = nullptr;
    if (!escapeName.empty()) {
        lastEscapeEvent = escapeName;
        escape = EventGenerator::Generator.GetBaseEvent(escapeName, 0, false, -1);
    }

    const int environment = original ? original->environment : ENV_NONE;
    const int fleet = original ? original->fleetPosition : FLEET_NONE;
    std::string name;
    // The fleet outranks the distress signal: with FLEET_REBEL the button's state has no influence
    // on the event chosen.
    if (fleet == FLEET_REBEL) name = Settings::GetDlcEnabled() ? "NO_FUEL_FLEET_DLC" : "NO_FUEL_FLEET";
    else name = distressButton.state ? "NO_FUEL_DISTRESS" : "NO_FUEL";
    LocationEvent *stranded = EventGenerator::Generator.GetBaseEvent(name, worldLevel, false, -1);
    // Without a stranded event the beacon keeps its old one, and the map neither closes nor
    // changes readyToTravel.
    if (!stranded) return;
    stranded->fleetPosition = fleet;
    // The store and both backdrop images carry over, so the beacon keeps them once its event is
    // replaced.
    if (original) {
        stranded->pStore = original->pStore;
        stranded->spaceImage = original->spaceImage;
        stranded->planetImage = original->planetImage;
    }
    // Away from the fleet only the nebula survives of the old environment. A storm also becomes a
    // plain nebula, with the nebula effect added by hand; asteroids, for example, end as ENV_NONE.
    if (fleet != FLEET_REBEL) {
        if (environment == ENV_NEBULA || environment == ENV_STORM) {
            stranded->environment = ENV_NEBULA;
            stranded->statusEffects.push_back(StatusEffect::GetNebulaEffect());
        } else {
            stranded->environment = ENV_NONE;
        }
    }

    // The escape event comes first and its own choices are dropped, leaving a single "continue"
    // that leads to the stranded event. Its environment is matched to that event's, so the hazard
    // is gone from both.
    if (escape) {
        escape->environment = stranded->environment;
        escape->choices.clear();
        ChoiceReq always;
        always.object = "";
        always.min_level = 1;
        always.max_level = INT_MAX;
        always.max_group = -1;
        always.blue = true;
        escape->AddChoice(TextString(Globals::Library.GetText("continue"), true), stranded, always, false);
        currentLoc->event = escape;
    } else {
        currentLoc->event = stranded;
    }
    // True only for a new wait. A replay from a stored seed leaves it false, so the rebuilt event
    // is not handed over a second time.
    readyToTravel = handOver;
    Close();
}

void StarMap::InitNoFuelText()
{
    // Frees the previous primitives first, so the method can run again without leaking them.
    CSurface::GL_DestroyPrimitive(fuelMessage);
    CSurface::GL_DestroyPrimitive(waitingMessage);
    fuelMessage = nullptr;
    waitingMessage = nullptr;
    ResourceControl &rc = ResourceControl::GlobalResources;
    GL_Texture *fuelTex = rc.GetImageId("map/map_fuel_text_nofuel.png");
    GL_Texture *waitTex = rc.GetImageId("map/map_fuel_text_waiting.png");
    const int wf = fuelTex ? fuelTex->width_ : 0;
    const int hf = fuelTex ? fuelTex->height_ : 0;
    const int ww = waitTex ? waitTex->width_ : 0;
    const int hw = waitTex ? waitTex->height_ : 0;
    // As large as fits the 750-pixel map three, two or one times.
    const int widest = std::max(wf, ww);
    // One factor serves both images, so their pixels have equal size. A widest image of 250 gives
    // 3 (750 fits), 251 gives 2 (502 fits), and 376 gives 1.
    int k = 1;
    if (3 * widest <= 750) k = 3;
    else if (2 * widest <= 750) k = 2;
    const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
    // Centred on (375, 263). A 200-pixel image at k = 3 starts at 375 - 300 = 75 and ends at 675.
    fuelMessage = CSurface::GL_CreatePixelImagePrimitive(fuelTex, float(375 - k * wf / 2), float(263 - k * hf / 2),
                                                         float(k * wf), float(k * hf), 0.0f, white, false);
    // Twelve columns are left out of the centring, so the image sits further right. At k = 3 a
    // width of 212 starts at 385 - 300 = 85 and ends at 721.
    waitingMessage = CSurface::GL_CreatePixelImagePrimitive(waitTex, float(385 - k * (ww - 12) / 2),
                                                            float(263 - k * hw / 2), float(k * ww), float(k * hw),
                                                            0.0f, white, false);
}

void StarMap::RenderDistressButtons()
{
    const std::string text = Globals::Library.GetText("map_distress_beacon");
    const Pointf size = freetype::easy_measurePrintLines(59, 0.0f, 0.0f, 999, text);
    const int t = int(std::lround(size.x));

    // The layout runs from right to left, since the label's width depends on the language. With a
    // distress button of 100, a text of 200 and a wait button of 80, x1 to x4 are 640, 628, 428
    // and 409, and waitX is 331.
    const int x1 = 740 - distressButton.GetSize().x;
    const int x2 = x1 - 12;
    const int x3 = x2 - t;
    const int x4 = x3 - 19;
    const int waitX = x4 + 2 - waitButton.GetSize().x;

    GL_Texture *inset = mapInsetWaitDistress;
    // The width is a divisor in the texture coordinates below, so an empty image must be skipped.
    if (inset && inset->width_ > 0) {
        const float w = float(inset->width_);
        const float h = float(inset->height_);
        const GL_Color white(1.0f, 1.0f, 1.0f, 1.0f);
        // Columns [from, to) of the image drawn over [x, x + width).
        auto piece = [&](float from, float to, float x, float width) {
            CSurface::GL_BlitImagePartial(inset, x, 467.0f, width, h, from / w, to / w, 0.0f, 1.0f, 1.0f, white,
                                          false);
        };
        // Seven pieces cover the image's 77 columns. The single columns 27, 47 and 60 stretch
        // under the wait button, the text and the distress button; the others keep their width.
        // With waitX 331 and x4 409 the first piece covers 312 to 339 and the next fills the 70
        // pixels up to 409.
        piece(0, 27, float(waitX - 19), 27);
        piece(27, 28, float(waitX + 8), float(x4 - (waitX + 8)));
        piece(28, 47, float(x4), 19);
        piece(47, 48, float(x3), float(x2 - x3));
        piece(48, 60, float(x2), 12);
        piece(60, 61, float(x1), float(736 - x1));
        piece(61, 77, 736, 16);
    }

    // The position has to be set before drawing because waitX moves with the text and button
    // widths.
    waitButton.SetLocation(Point(waitX, 486));
    waitButton.OnRender();
    CSurface::GL_SetColor(GL_Color(COLOR_BUTTON_ON.r / 255.0f, COLOR_BUTTON_ON.g / 255.0f, COLOR_BUTTON_ON.b / 255.0f,
                                   1.0f));
    freetype::easy_printCenter(59, float(x3 - 3 + int(std::lround(size.x / 2.0f))),
                               float(503 - int(std::lround(size.y / 2.0f))), text);
    // Back to white, so the label's colour does not tint the distress button.
    CSurface::GL_SetColor(GL_Color(1.0f, 1.0f, 1.0f, 1.0f));
    distressButton.OnRender();
    if (distressButton.state && distressAnim.Progress(distressAnim.time) < 0.5f) CSurface::GL_RenderPrimitive(redLight);
}
