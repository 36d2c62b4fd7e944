#pragma once

// The two layout files of a ship, read into plain records before any room or
// door is made: the keyword text file (rooms, doors, offsets, screen shift,
// shield ellipse) and the XML file (hull image placement, weapon mounts,
// image offsets).  Both readers take the text alone so they can be fuzzed.

#include "Gameplay/WeaponMount.h"
#include "Utilities/Globals.h"

#include <rapidxml.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace ShipLayout {

// Grid squares, offsets already applied.
struct RoomEntry {
    int id = 0;
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// Grid corner with offsets applied; room2 -1 is an airlock.
struct DoorEntry {
    int x = 0;
    int y = 0;
    int room1 = 0;
    int room2 = 0;
    bool vertical = false;
};

struct TextLayout {
    std::vector<RoomEntry> rooms;
    std::vector<DoorEntry> doors;  // inner doors and airlocks in file order
    int verticalShift = 0;
    int horizontalShift = 0;
    Globals::Ellipse ellipse{Point(-1, -1), 0.0f, 0.0f};
};

// Reads keyword by keyword until the end of the text or the first failure;
// what was read until then stays.  `fileName` only names the file in the log.
TextLayout ReadLayoutText(std::string_view text, const std::string &fileName);

// Tells in the log, naming the file, what in a read layout does not fit
// together: overlapping rooms, doors naming rooms the ship lacks, joining a
// room to itself or off the wall they name, rooms without doors, no rooms at
// all.  The ship still works with those.  False (also logged) when the rooms
// are not listed in id order, as the ship numbers them by place.
bool CheckLayout(const TextLayout &layout, std::string_view text, const std::string &fileName);

// One piece of the broken hull: spin, speed and direction ranges and its
// offset from the hull image corner.
struct GibEntry {
    float angularMin = 0.0f;
    float angularMax = 0.0f;
    float velocityMin = 0.0f;
    float velocityMax = 0.0f;
    int directionMin = 0;
    int directionMax = 0;
    int x = 0;
    int y = 0;
};

struct XmlLayout {
    bool hasImage = false;
    int imgX = 0;
    int imgY = 0;
    int imgW = 0;
    int imgH = 0;
    bool hasExplosion = false;
    Point floorOffset{0, 0};
    Point cloakOffset{0, 0};
    bool hasMounts = false;           // the weaponMounts element exists
    std::vector<WeaponMount> mounts;  // as listed, not padded
    std::vector<GibEntry> gibs;
};

// Reads the prepared (zero-terminated, wrapped) XML text in place.  False,
// with a log line naming the file, for a wrong root or a missing required
// element or attribute.
bool ReadLayoutXml(char *text, const std::string &fileName, XmlLayout &out);

// The pieces of an `explosion` element, every child but `glowOffset`; false,
// with a log line naming the file, when a piece lacks a range.
bool ReadGibs(const rapidxml::xml_node<char> *explosion, const std::string &fileName, std::vector<GibEntry> &gibs);

// The whole part of a number toward zero; values an int cannot hold, and
// NaN, give its lowest value, as the runtime the game was first played on did.
int TruncateToInt(float value);

// The integer at the start of an attribute value: optional sign, then
// digits; 0 without digits, clamped to the int range.
int LeadingInt(const char *value);

}  // namespace ShipLayout
