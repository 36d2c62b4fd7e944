/*
 * Keeps the game's achievements: builds the entries, awards them during a run, and reads and
 * writes them in the profile. Loading fills the list from the XML document first, then appends a
 * generated victory entry per player ship and quest entries for some, and other methods rely on
 * that order. Awards come in through SetAchievement, which weighs them against the ship flown and
 * the difficulty, tells the store, queues a pop-up and lets CheckShipAchievements open further
 * ships through ScoreKeeper. ForceUnlock is the quieter path used when a profile is read. The
 * run's flags are a separate set of counters, saved with the run and consulted when sector eight
 * is reached.
 */
#include "Gameplay/AchievementTracker.h"

#include <StoreWrapper.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Gameplay/ScoreKeeper.h"
#include "Gameplay/World/Blueprint.h"
#include "Gameplay/World/BlueprintManager.h"
#include "Utilities/CSurface.h"
#include "Utilities/FileHelper.h"
#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/Settings.h"
#include "Utilities/XmlDocument.h"

namespace {

// The player ships by ship id.
const char *const SHIP_BLUEPRINTS[10] = {
    "PLAYER_SHIP_HARD", "PLAYER_SHIP_STEALTH", "PLAYER_SHIP_MANTIS", "PLAYER_SHIP_CIRCLE",  "PLAYER_SHIP_FED",
    "PLAYER_SHIP_JELLY", "PLAYER_SHIP_ROCK",   "PLAYER_SHIP_ENERGY", "PLAYER_SHIP_CRYSTAL", "PLAYER_SHIP_ANAEROBIC"};

// Ships whose victory opens another ship's layout A; -1 for none.
const int VICTORY_CHAIN[10] = {-1, -1, 5, 4, 7, 6, 1, 2, -1, -1};

// Ships without a quest of their own: 0, 3 and 9.
constexpr unsigned NO_QUEST_MASK = 0x209;

const char *const DOCUMENT = "data/achievements.xml";

// Indexes into achievementBox and achievementOverlay: the 64-pixel primitives come first, the
// 32-pixel ones second.
constexpr int LARGE = 0;
constexpr int SMALL = 1;

// Ship id of a player ship's blueprint name in any layout, or -1.
int ShipIdOf(const std::string &name)
{
    // GetShipMarker accepts the bare name and its "_2" and "_3" forms, so "PLAYER_SHIP_FED_3"
    // gives 4 just as "PLAYER_SHIP_FED" does.
    for (int i = 0; i < 10; ++i) {
        if (AchievementTracker::GetShipMarker(SHIP_BLUEPRINTS[i], name) != -1) return i;
    }
    return -1;
}

// Every "\1" replaced by `value`, the search resuming after the value.
std::string FillValue(std::string text, const std::string &value)
{
    size_t at = 0;
    while ((at = text.find("\\1", at)) != std::string::npos) {
        text.replace(at, 2, value);
        // Stepping past the inserted text keeps the loop finite even when the value itself
        // contains "\1".
        at += value.size();
    }
    return text;
}

// A name without its "_2"/"_3" layout suffix.
std::string BaseShipName(const std::string &ship)
{
    // "PLAYER_SHIP_ROCK_2" becomes "PLAYER_SHIP_ROCK"; a name without either suffix comes back
    // unchanged.
    if ((ship.find("_2") != std::string::npos || ship.find("_3") != std::string::npos) && ship.size() >= 2) {
        return ship.substr(0, ship.size() - 2);
    }
    return ship;
}

// The tail must be preceded by something: a text equal to the tail gives false, so a caller that
// cuts the tail off is left with a non-empty name.
bool EndsWith(const std::string &text, const std::string &tail)
{
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The id indexes the blueprint table directly, so it must be 0 to 9. A ship without a blueprint
// gives an empty text rather than an error.
std::string ClassText(int shipId)
{
    const ShipBlueprint *blueprint = BlueprintManager::Blueprints.GetShipBlueprint(SHIP_BLUEPRINTS[shipId], -1);
    return blueprint ? blueprint->shipClass.GetText() : std::string();
}

// Looked up when first drawn.
CachedImage Image(const std::string &name)
{
    return CachedImage(name, 0, 0);
}

using Node = rapidxml::xml_node<char>;

// The result is a copy taken by length, so it stays valid once the document and the text buffer
// the parser points into are gone.
std::string NodeText(const Node *node)
{
    return std::string(node->value(), node->value_size());
}

// A title or description: a text id in its "id" attribute, else literal.
TextString ReadText(const Node *node)
{
    if (const rapidxml::xml_attribute<char> *id = node->first_attribute("id")) {
        return TextString(std::string(id->value(), id->value_size()), false);
    }
    return TextString(NodeText(node), true);
}

// The whole text must parse as the number 1. "1" and "01" pass, while "1 " fails because the parse
// stops before the trailing space, and "true" fails because no number is read.
bool IsExactlyOne(const std::string &text)
{
    if (text.empty()) return false;
    char *end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0' && value == 1;
}

}  // namespace

// Each enumerator serves as both the number and, turned into a string, the store's id and name, so
// renaming an enumerator changes the id sent to the store. The records follow the enum's order,
// making a record's index equal its number. The array is sized by ACHIEVEMENT_COUNT, so an
// enumerator added without a record here still compiles and leaves a zeroed record at the end.
#define STORE_RECORD(id) {id, #id, #id, "", false, 0}
StoreAchievement_t g_StoreAchievements[ACHIEVEMENT_COUNT] = {
    STORE_RECORD(ACH_SECTOR_5),
    STORE_RECORD(ACH_SECTOR_8),
    STORE_RECORD(ACH_WIN_EASY),
    STORE_RECORD(ACH_WIN_NORMAL),
    STORE_RECORD(ACH_UNLOCK_ALL),
    STORE_RECORD(ACH_SCRAP),
    STORE_RECORD(ACH_SHIPS),
    STORE_RECORD(ACH_NO_UPGRADES),
    STORE_RECORD(ACH_PACIFIST),
    STORE_RECORD(ACH_NO_REPAIR),
    STORE_RECORD(ACH_NO_MISSILES),
    STORE_RECORD(ACH_NO_DRONES),
    STORE_RECORD(ACH_NO_BUYING),
    STORE_RECORD(ACH_NO_DEATH),
    STORE_RECORD(ACH_BURNING),
    STORE_RECORD(ACH_BAD_DODGING),
    STORE_RECORD(ACH_ONE_VOLLEY),
    STORE_RECORD(ACH_BOARDING_DRONE),
    STORE_RECORD(ACH_INVADE_SHIP),
    STORE_RECORD(ACH_SLICE_DICE),
    STORE_RECORD(ACH_SUFFOCATE),
    STORE_RECORD(ACH_UNITED_FEDERATION),
    STORE_RECORD(ACH_FULL_ARSENAL),
    STORE_RECORD(ACH_TOUGH_SHIP),
    STORE_RECORD(ACH_ENERGY_SHIELDS),
    STORE_RECORD(ACH_ENERGY_POWER),
    STORE_RECORD(ACH_ENERGY_MANPOWER),
    STORE_RECORD(ACH_STEALTH_DESTROY),
    STORE_RECORD(ACH_STEALTH_AVOID),
    STORE_RECORD(ACH_STEALTH_TACTICAL),
    STORE_RECORD(ACH_ROBOTIC),
    STORE_RECORD(ACH_ONLY_DRONES),
    STORE_RECORD(ACH_IONED),
    STORE_RECORD(ACH_ROCK_FIRE),
    STORE_RECORD(ACH_ROCK_MISSILES),
    STORE_RECORD(ACH_ROCK_CRYSTAL),
    STORE_RECORD(ACH_MANTIS_CREW_DEAD),
    STORE_RECORD(ACH_MANTIS_SLAUGHTER),
    STORE_RECORD(ACH_MANTIS_SURVIVOR),
    STORE_RECORD(ACH_SLUG_VISION),
    STORE_RECORD(ACH_SLUG_NEBULA),
    STORE_RECORD(ACH_SLUG_BIO),
    STORE_RECORD(ACH_FED_PATIENCE),
    STORE_RECORD(ACH_FED_DIPLOMACY),
    STORE_RECORD(ACH_FED_UPGRADE),
    STORE_RECORD(ACH_CRYSTAL_SHARD),
    STORE_RECORD(ACH_CRYSTAL_LOCKDOWN),
    STORE_RECORD(ACH_CRYSTAL_CLASH),
    STORE_RECORD(ACH_LANIUS_ADVANCED),
    STORE_RECORD(ACH_LANIUS_SCRAP),
    STORE_RECORD(ACH_LANIUS_OXYGEN),
};
#undef STORE_RECORD

// Holds no entries until LoadAchievementDescriptions has run; until then lookups find nothing and
// awards have no effect.
AchievementTracker AchievementTracker::Tracker;

AchievementTracker::StoreCall AchievementTracker::storeSetAchievement = StoreWrapper_SetAchievement;
AchievementTracker::StoreCall AchievementTracker::storeClearAchievement = StoreWrapper_ClearAchievement;

// Only the images common to all entries are set here; the icon and the two mini icons differ by
// entry and are assigned while loading.
CAchievement::CAchievement()
    : name("", true),
      description("", true),
      header("", true),
      lockImage("customizeUI/box_lock_on.png", 0, 0),
      dotOn("achievements/S_V_dot_on.png", 0, 0),
      dotOff("achievements/S_V_dot_off.png", 0, 0)
{
}

AchievementTracker::AchievementTracker() {}

// The pop-up box is destroyed here and not in Clear, because a reload calls Clear and does not
// create the box again.
AchievementTracker::~AchievementTracker()
{
    Clear();
    CSurface::GL_DestroyPrimitive(popupBox);
}

void AchievementTracker::Clear()
{
    // The queue only borrows pointers to entries owned by the two lists below, so it is emptied
    // before they are deleted.
    recentlyUnlocked.clear();
    for (CAchievement *entry : achievements) delete entry;
    achievements.clear();
    for (std::vector<CAchievement *> &cards : shipUnlocks) {
        for (CAchievement *entry : cards) delete entry;
        cards.clear();
    }
    // Entries hold plain pointers to these shared primitives, so they are destroyed once here and
    // not per entry. Setting them to null keeps a later Clear, such as the destructor's, from
    // destroying the same primitive twice.
    for (GL_Primitive *&primitive : achievementBox) {
        CSurface::GL_DestroyPrimitive(primitive);
        primitive = nullptr;
    }
    for (GL_Primitive *&primitive : achievementOverlay) {
        CSurface::GL_DestroyPrimitive(primitive);
        primitive = nullptr;
    }
}

void AchievementTracker::LoadAchievementDescriptions()
{
    // Loaded once at start-up; a second load replaces the first.
    Clear();

    std::vector<char> text;
    // Leaving here, or below when there is no root, skips the generated entries, the ship cards
    // and the store table as well, so the tracker stays empty.
    if (!LoadDataDocument(DOCUMENT, text)) {
        zarvel_log("Could not load %s: no achievements\n", DOCUMENT);
        return;
    }
    char *start = text.data();
    // A UTF-8 byte order mark is stepped over so that the parser starts at the markup. The buffer
    // must outlive the document, since rapidxml parses in place and its nodes point into it.
    if (std::strncmp(start, "\xEF\xBB\xBF", 3) == 0) start += 3;
    rapidxml::xml_document<char> doc;
    ParseDataDocument(doc, start, DOCUMENT);
    const Node *root = GetDataDocumentRoot(doc, DOCUMENT);
    if (!root) return;

    // The primitives are made before any entry because each entry copies their pointers as it is
    // built.
    achievementOverlay[LARGE] = CSurface::GL_CreateRectPrimitive(0, 0, 64, 64, GL_Color(0, 0, 0, 0.75f));
    achievementBox[LARGE] = CSurface::GL_CreateRectOutlinePrimitive(0, 0, 64, 64, GL_Color(1, 1, 1, 1), 2);
    achievementOverlay[SMALL] = CSurface::GL_CreateRectPrimitive(0, 0, 32, 32, GL_Color(0, 0, 0, 0.75f));
    achievementBox[SMALL] = CSurface::GL_CreateRectOutlinePrimitive(0, 0, 32, 32, GL_Color(1, 1, 1, 1), 2);

    for (const Node *node = root->first_node(); node; node = node->next_sibling()) {
        // Comments and stray text between the elements are nodes too and are passed over.
        if (node->type() != rapidxml::node_element) continue;
        const rapidxml::xml_attribute<char> *id = node->first_attribute("id");
        const Node *nameNode = node->first_node("name");
        const Node *descNode = node->first_node("desc");
        const Node *imgNode = node->first_node("img");
        if (!id || !nameNode || !descNode || !imgNode) {
            zarvel_log("An achievement in %s lacks its id, name, desc or img: skipped\n", DOCUMENT);
            continue;
        }
        CAchievement *entry = new CAchievement;
        entry->name_id.assign(id->value(), id->value_size());
        entry->name = ReadText(nameNode);
        entry->description = ReadText(descNode);
        entry->icon = Image(NodeText(imgNode));
        if (const Node *shipNode = node->first_node("ship")) {
            entry->ship = NodeText(shipNode);
            // The entry is not in the list yet, so the size counts the ship's earlier ones: its
            // first achievement uses S_1_on.png, its second S_2_on.png. Document order therefore
            // picks the mini icons, and also decides which entries CheckShipAchievements counts
            // towards layout B.
            const std::string n = std::to_string(GetShipAchievements(entry->ship).size() + 1);
            entry->miniIcon = Image("achievements/S_" + n + "_on.png");
            entry->miniIconLocked = Image("achievements/S_" + n + "_off.png");
        }
        if (const Node *multi = node->first_node("multiDifficulty")) {
            entry->multiDifficulty = IsExactlyOne(NodeText(multi));
        }
        entry->lockOverlay = achievementOverlay[LARGE];
        entry->outline = achievementBox[LARGE];
        entry->mini_outline = achievementBox[SMALL];
        achievements.push_back(entry);
    }
    doc.clear();

    for (int i = 0; i < 10; ++i) {
        const std::string ship = SHIP_BLUEPRINTS[i];
        CAchievement *victory = new CAchievement;
        victory->name_id = ship + "_VICTORY";
        SetGeneratedTexts(victory, ship, "victory_ach_title", "victory_ach");
        victory->icon = Image("achievements/S_V_on.png");
        victory->miniIcon = Image("achievements/S_V_on.png");
        victory->miniIconLocked = Image("achievements/S_V_off.png");
        // Binding the victory to its ship makes SetAchievement check the ship flown and puts the
        // entry in the ship's list. The quest entry below leaves this field empty, so it can be
        // awarded on any ship and is found by its name_id instead.
        victory->ship = ship;
        victory->multiDifficulty = true;
        victory->dimension = 32;
        victory->lockOverlay = achievementOverlay[SMALL];
        victory->outline = achievementBox[SMALL];
        victory->mini_outline = achievementBox[SMALL];
        achievements.push_back(victory);

        // Bit i of the mask stands for ship i. For ship 3 the shift turns 0x209 into 0x41, whose
        // lowest bit is set, so no quest entry is made.
        if ((NO_QUEST_MASK >> i) & 1u) continue;
        CAchievement *quest = new CAchievement;
        quest->name_id = ship + "_QUEST";
        SetGeneratedTexts(quest, ship, "quest_ach_title", "quest_ach");
        quest->multiDifficulty = true;
        quest->icon = Image("achievements/S_Q_on.png");
        quest->miniIcon = Image("achievements/S_Q_on.png");
        quest->miniIconLocked = Image("achievements/S_Q_off.png");
        quest->dimension = 32;
        quest->lockOverlay = achievementOverlay[SMALL];
        quest->outline = achievementBox[SMALL];
        quest->mini_outline = achievementBox[SMALL];
        achievements.push_back(quest);
    }

    for (int i = 0; i < 10; ++i) {
        const ShipBlueprint *blueprint = BlueprintManager::Blueprints.GetShipBlueprint(SHIP_BLUEPRINTS[i], -1);
        const std::string layoutFile = blueprint ? blueprint->layoutFile : std::string();
        // The three cards of a ship share one picture and differ only in their texts, which
        // SetLayoutTexts writes once the cards are in the list.
        for (int j = 0; j < 3; ++j) {
            CAchievement *card = new CAchievement;
            card->icon = Image("achievements/" + layoutFile + "_1.png");
            shipUnlocks[i].push_back(card);
        }
        SetLayoutTexts(i);
    }

    StoreWrapper_InitAchievements(g_StoreAchievements, ACHIEVEMENT_COUNT);
}

// The class name is filled into the library's sentence and stored as literal text, which cannot
// follow a change of language by itself; that is why OnLanguageChange calls this again. A ship
// that is not a player ship gets an empty class name.
void AchievementTracker::SetGeneratedTexts(CAchievement *entry, const std::string &ship, const char *titleId,
                                           const char *descId)
{
    const int shipId = ShipIdOf(ship);
    const std::string classText = shipId >= 0 ? ClassText(shipId) : std::string();
    entry->name = TextString(FillValue(Globals::Library.GetText(titleId), classText), true);
    entry->description = TextString(FillValue(Globals::Library.GetText(descId), classText), true);
}

void AchievementTracker::SetLayoutTexts(int shipId)
{
    static const char *const TYPE_TEXT[3] = {nullptr, "type_b", "type_c"};
    const std::string classText = ClassText(shipId);
    // The size test lets this run before the cards exist, as when the document failed to load and
    // the language then changes.
    for (size_t j = 0; j < shipUnlocks[shipId].size() && j < 3; ++j) {
        CAchievement *card = shipUnlocks[shipId][j];
        card->header = TextString(Globals::Library.GetText(j == 0 ? "ship_unlocked" : "layout_unlocked"), true);
        std::string title = classText;
        // Layout A shows the class name alone; B and C add their type on a second line. The null
        // first element of TYPE_TEXT is never read, because j is above 0 here.
        if (j > 0) title += "\n" + Globals::Library.GetText(TYPE_TEXT[j]);
        card->name = TextString(title, true);
    }
}

void AchievementTracker::OnLanguageChange()
{
    for (CAchievement *entry : achievements) {
        const std::string &id = entry->name_id;
        if (EndsWith(id, "_VICTORY")) {
            // "_VICTORY" has 8 characters and "_QUEST" 6, so "PLAYER_SHIP_FED_VICTORY" yields
            // "PLAYER_SHIP_FED", the name the entry was generated from.
            SetGeneratedTexts(entry, id.substr(0, id.size() - 8), "victory_ach_title", "victory_ach");
        } else if (EndsWith(id, "_QUEST")) {
            SetGeneratedTexts(entry, id.substr(0, id.size() - 6), "quest_ach_title", "quest_ach");
        }
    }
    for (int i = 0; i < 10; ++i) SetLayoutTexts(i);
}

// Looks the id up in the list and awards it if the ship and the difficulty allow; an unknown id
// does nothing. With noPopup set, the entry is still unlocked, marked as new and, if sendToServer
// is set, reported to the store.
void AchievementTracker::SetAchievement(const std::string &achievement, bool noPopup, bool sendToServer)
{
    const int current = Settings::settings.difficulty;
    for (CAchievement *entry : achievements) {
        bool earlier = entry->unlocked;
        // An entry that may be earned again counts as not yet earned while its recorded difficulty
        // is below the current one. Earned on 0 and played on 2, it is awarded again; played on 0
        // once more, it is not.
        if (entry->multiDifficulty && entry->difficulty < current) earlier = false;
        if (entry->name_id != achievement) continue;

        // For an entry of "PLAYER_SHIP_FED" with "PLAYER_SHIP_FED_2" flown, the marker is 1. It
        // also serves below as the index of the layout's victory record.
        const int marker = GetShipMarker(entry->ship, currentShip);
        // Bound to another ship than the one flown.
        if (marker == -1 && !entry->ship.empty()) return;

        if (marker != -1 && entry->name_id.find("_VICTORY") != std::string::npos) {
            // A victory counts once per layout and difficulty; the layout's
            // own record decides, whatever the entry's overall state.
            if (entry->shipDifficulties[marker] >= current) continue;
            entry->shipDifficulties[marker] = current;
            entry->unlocked = true;
            if (sendToServer) storeSetAchievement(achievement.c_str());
        } else {
            if (earlier) continue;
            entry->unlocked = true;
            if (sendToServer) storeSetAchievement(achievement.c_str());
        }

        entry->newAchievement = true;
        // This is the latest award and not the highest: a win on 2 with layout A followed by one
        // on 1 with layout B leaves 1 here, while shipDifficulties keeps both.
        entry->difficulty = current;
        if (!noPopup && Settings::settings.achPopups) recentlyUnlocked.push_back(entry);
        // This must follow the setting of unlocked, since CheckShipAchievements counts those marks
        // to decide what opens.
        if (!entry->ship.empty()) CheckShipAchievements(ShipIdOf(entry->ship), false);
    }
}

void AchievementTracker::SetVictoryAchievement()
{
    // The victory entry is named after the ship without its layout suffix; SetAchievement recovers
    // the layout from currentShip. Flying "PLAYER_SHIP_ROCK_3" awards "PLAYER_SHIP_ROCK_VICTORY"
    // and records it for marker 2.
    SetAchievement(BaseShipName(currentShip) + "_VICTORY", false, true);
}

// Unlike SetAchievement, this ignores the ship flown and the current difficulty, so a profile can
// be restored whatever currentShip holds. It still calls the store for each matching entry, and
// ship unlocks that follow are asked for with their pop-ups hidden.
void AchievementTracker::ForceUnlock(const std::string &achievement, int difficulty, int shipMarker)
{
    for (CAchievement *entry : achievements) {
        if (entry->name_id != achievement) continue;
        entry->unlocked = true;
        storeSetAchievement(achievement.c_str());
        // Taking the larger value means a restore never lowers a record: reading 1 over a stored 2
        // leaves 2, and the order of the calls does not matter.
        entry->difficulty = std::max(entry->difficulty, difficulty);
        // A marker outside 0 to 2 would index past the array; with one, only the overall
        // difficulty is raised.
        if (shipMarker >= 0 && shipMarker < 3) {
            entry->shipDifficulties[shipMarker] = std::max(entry->shipDifficulties[shipMarker], difficulty);
        }
        if (!entry->ship.empty()) CheckShipAchievements(ShipIdOf(entry->ship), true);
    }
}

// Returns null for an unknown id. The tracker keeps ownership, and the pointer dies with the next
// load, which deletes the entries.
CAchievement *AchievementTracker::GetAchievement(const std::string &achievement)
{
    for (CAchievement *entry : achievements) {
        if (entry->name_id == achievement) return entry;
    }
    return nullptr;
}

// The result keeps the order of the main list: the document's achievements, then the victory, then
// the quest if the ship has one. An empty name would select the entries bound to no ship, so
// callers should pass a ship's name.
std::vector<CAchievement *> AchievementTracker::GetShipAchievements(const std::string &ship)
{
    const std::string base = BaseShipName(ship);
    const std::string quest = base + "_QUEST";
    std::vector<CAchievement *> result;
    for (CAchievement *entry : achievements) {
        if (entry->ship == base || entry->name_id == quest) result.push_back(entry);
    }
    return result;
}

int AchievementTracker::GetShipMarker(const std::string &baseName, const std::string &thisName)
{
    if (thisName == baseName) return 0;
    if (thisName == baseName + "_2") return 1;
    if (thisName == baseName + "_3") return 2;
    return -1;
}

void AchievementTracker::CheckShipAchievements(int shipId, bool hidePopups)
{
    // A ship name in the data that is no player ship has no unlocks.
    if (shipId < 0 || shipId > 9) return;
    const std::string ship = SHIP_BLUEPRINTS[shipId];
    const std::vector<CAchievement *> list = GetShipAchievements(ship);
    int count = 0;
    for (size_t p = 0; p < list.size(); ++p) {
        if (list[p]->unlocked) ++count;
        // Layout B needs two of the ship's first three entries. With entries 0 and 2 unlocked the
        // count reaches 2 at p = 2 and it opens; with 0 and 3 it reaches 2 too late. The call is
        // repeated for p = 1 and p = 2 when all three are unlocked, and again on later checks, so
        // UnlockShip has to accept a layout that is already open.
        if (count >= 2 && p <= 2) ScoreKeeper::Keeper.UnlockShip(shipId, 1, false, hidePopups);
        // A win with any layout opens the next ship's layout A. Followed from ship 3, the table
        // leads through 4, 7, 2, 5 and 6 to 1, where it ends.
        if (list[p]->name_id == ship + "_VICTORY" && list[p]->unlocked && VICTORY_CHAIN[shipId] != -1) {
            ScoreKeeper::Keeper.UnlockShip(VICTORY_CHAIN[shipId], 0, false, hidePopups);
        }
    }
}

bool AchievementTracker::CheckCrystalUnlock()
{
    for (CAchievement *entry : achievements) {
        if (entry->name_id.find("_VICTORY") == std::string::npos) continue;
        if (entry->ship == SHIP_BLUEPRINTS[8] || entry->ship == SHIP_BLUEPRINTS[9]) continue;
        // Any difficulty will do, as -1 is the only value that means not won. Layout C is not
        // asked for.
        if (entry->shipDifficulties[0] == -1 || entry->shipDifficulties[1] == -1) return false;
    }
    return true;
}

// Writes the number of unlocked entries, then for each its id and difficulty, with three more
// numbers for a victory. LoadProfile tells victories apart by the same search in the id, so the
// two tests and the order of the fields must change together.
void AchievementTracker::SaveProfile(int fd)
{
    int count = 0;
    for (const CAchievement *entry : achievements) count += entry->unlocked ? 1 : 0;
    FileHelper::writeInt(fd, count);
    for (const CAchievement *entry : achievements) {
        if (!entry->unlocked) continue;
        FileHelper::writeString(fd, entry->name_id);
        FileHelper::writeInt(fd, entry->difficulty);
        if (entry->name_id.find("_VICTORY") != std::string::npos) {
            for (int32_t value : entry->shipDifficulties) FileHelper::writeInt(fd, value);
        }
    }
}

void AchievementTracker::LoadProfile(int fd, int version)
{
    int count = FileHelper::readInteger(fd);
    if (FileHelper::fileDamaged() || count <= 0) return;
    // A record is at least a string length and a difficulty: a count the
    // bytes left cannot hold is damage, though the whole records before it
    // are kept.
    const int claimed = count;
    const int left = FileHelper::fileLength(fd) - FileHelper::getPosition(fd);
    // The string length and the difficulty take 4 bytes each, so 40 bytes left allow at most 5
    // records. This bounds the loop before a damaged count can drive it.
    count = std::min(count, std::max(left, 0) / 8);
    for (int i = 0; i < count; ++i) {
        const std::string id = FileHelper::readString(fd);
        const int difficulty = FileHelper::readInteger(fd);
        if (FileHelper::fileDamaged()) return;
        // Difficulties are written as 0 to 2: another number is read through
        // bytes out of place, and nothing from there on is taken.
        if (difficulty < 0 || difficulty > 2) {
            FileHelper::noteDamage("Damaged profile: achievement of difficulty " + std::to_string(difficulty) + "\n");
            return;
        }
        if (id.find("_VICTORY") == std::string::npos) {
            ForceUnlock(id, difficulty, 0);
            continue;
        }
        // What follows a victory's difficulty depends on the version: three numbers from 7 on, one
        // in 6, none before. Only the three-number form restores the victory.
        if (version >= 7) {
            int values[3];
            for (int &value : values) value = FileHelper::readInteger(fd);
            if (FileHelper::fileDamaged()) return;
            // Each layout's victory difficulty, -1 when never won.
            for (int value : values) {
                if (value < -1 || value > 2) {
                    FileHelper::noteDamage("Damaged profile: victory of difficulty " + std::to_string(value) + "\n");
                    return;
                }
            }
            for (int j = 0; j < 3; ++j) {
                // Values of 2, -1 and 0 restore layouts A and C and leave B unwon; the entry's
                // overall difficulty becomes at least 2, the larger of the two.
                if (values[j] != -1) ForceUnlock(id, values[j], j);
            }
        } else if (version == 6) {
            // The number is dropped, but it must be read so that the next record starts at the
            // right byte.
            FileHelper::readInteger(fd);
            if (FileHelper::fileDamaged()) return;
        }
    }
    // The shortfall is reported only now, after the records that fit have been restored.
    if (claimed > count) {
        FileHelper::noteDamage("Damaged profile: " + std::to_string(claimed) + " achievements in " +
                               std::to_string(left) + " bytes\n");
    }
}

void AchievementTracker::WipeProfile()
{
    for (CAchievement *entry : achievements) {
        entry->unlocked = false;
        // The records go back to -1 and not 0, because 0 is a win on the lowest difficulty and
        // would block a new award there.
        std::fill(std::begin(entry->shipDifficulties), std::end(entry->shipDifficulties), -1);
    }
}

bool AchievementTracker::IsReadyToSync()
{
    return false;
}

// Only the store is told; the tracker's own entry stays unlocked.
void AchievementTracker::ClearOnlineAchievement(const std::string &achievement)
{
    storeClearAchievement(achievement.c_str());
}

void AchievementTracker::ClearOnlineAchievements()
{
    // Goes by the achieved marks in the table lent to the wrapper, not by the tracker's entries,
    // which are left as they are.
    for (const StoreAchievement_t &record : g_StoreAchievements) {
        if (record.m_bAchieved) storeClearAchievement(record.m_pchAchievementID);
    }
}

void AchievementTracker::SetFlag(const std::string &flag)
{
    // A missing flag is inserted as 0 and then counted up, so its first use gives 1.
    ++gameFlags[flag];
}

bool AchievementTracker::GetFlag(const std::string &flag)
{
    return GetFlagValue(flag) != 0;
}

int AchievementTracker::GetFlagValue(const std::string &flag)
{
    // Searching instead of indexing keeps a mere question from inserting a flag, which SaveGame
    // would then write out.
    const auto it = gameFlags.find(flag);
    return it == gameFlags.end() ? 0 : it->second;
}

void AchievementTracker::ResetFlags()
{
    gameFlags.clear();
    for (CAchievement *entry : achievements) entry->newAchievement = false;
}

void AchievementTracker::SaveGame(int fd)
{
    // The count goes first because LoadGame uses it to know how many name and value pairs follow.
    FileHelper::writeInt(fd, static_cast<int>(gameFlags.size()));
    for (const auto &[name, count] : gameFlags) {
        FileHelper::writeString(fd, name);
        FileHelper::writeInt(fd, count);
    }
}

void AchievementTracker::LoadGame(int fd)
{
    // The loaded run's flags replace the live ones: merging would hand this
    // run another run's history.
    ResetFlags();
    const int count = FileHelper::readInteger(fd);
    if (FileHelper::fileDamaged() || count <= 0) return;
    for (int i = 0; i < count; ++i) {
        const std::string name = FileHelper::readString(fd);
        const int value = FileHelper::readInteger(fd);
        // Checked before storing, so a pair cut short is not kept, while the pairs read before it
        // are. It also ends the loop early when the count claims more than the file holds.
        if (FileHelper::fileDamaged()) return;
        gameFlags[name] = value;
    }
}

// The flags record what happened during the run, so an absent flag earns the award; this has to
// run before ResetFlags empties them. Repeated calls in later sectors are harmless to what is
// already earned, since SetAchievement passes over it unless a higher difficulty counts.
void AchievementTracker::SetSectorEight()
{
    SetAchievement("ACH_SECTOR_8", false, true);
    if (GetFlagValue("higho2") == 0) SetAchievement("ACH_LANIUS_OXYGEN", false, true);
    if (!GetFlag("used_missile")) SetAchievement("ACH_NO_MISSILES", false, true);
    if (!GetFlag("used_drone")) SetAchievement("ACH_NO_DRONES", false, true);
    if (!GetFlag("store_purchase")) SetAchievement("ACH_NO_BUYING", false, true);
    if (!GetFlag("lost_crew")) SetAchievement("ACH_NO_DEATH", false, true);
    if (!GetFlag("env_danger")) SetAchievement("ACH_STEALTH_TACTICAL", false, true);

    const int ship = ShipIdOf(currentShip);
    if (ship < 0 || ship > 9) return;
    const int marker = GetShipMarker(SHIP_BLUEPRINTS[ship], currentShip);
    // Layout C opens for reaching this point with layout B while the DLC is enabled. Flying
    // "PLAYER_SHIP_ROCK_2" gives ship 6 and marker 1, so layout 2 of ship 6 is unlocked; ships 8
    // and 9 are left out.
    if (Settings::GetDlcEnabled() && ship != 8 && ship != 9 && marker == 1) {
        ScoreKeeper::Keeper.UnlockShip(ship, 2, true, false);
    }
}
