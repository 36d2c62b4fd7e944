#include "Ship/ShipLayout.h"

#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/XmlDocument.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace ShipLayout {

namespace {

// A keyword line holds at most 29 characters; longer lines fail the stream.
constexpr int LINE_BUFFER = 30;
constexpr int GRID_LIMIT = 40;
constexpr int MAX_ROOM_SQUARES = 2;

bool RoomFits(const RoomEntry &room)
{
    auto fits = [](int start, int size) {
        return size >= 1 && size <= MAX_ROOM_SQUARES && start >= 0 && start <= GRID_LIMIT - size;
    };
    return fits(room.x, room.w) && fits(room.y, room.h);
}

// A door's corner lies on a grid line: 0 to 40 in both directions.
bool DoorFits(long long x, long long y)
{
    return x >= 0 && x <= GRID_LIMIT && y >= 0 && y <= GRID_LIMIT;
}

// The screen shift moves the player's ship from where the interface puts it;
// a shift beyond the screen's own size would put the whole ship off it, and
// the interface adds its own coordinates to the shift.
constexpr int MAX_HORIZONTAL_SHIFT = Globals::SCREEN_WIDTH;
constexpr int MAX_VERTICAL_SHIFT = Globals::SCREEN_HEIGHT;

// The shield ellipse is given in pixels around the middle of the rooms: no
// wider, and its centre no further off, than the grid is wide (40 squares of
// 35 pixels).
constexpr int MAX_ELLIPSE_PIXELS = GRID_LIMIT * 35;

bool EllipseFits(const Globals::Ellipse &e)
{
    auto axis = [](float v) { return v > 0.0f && v <= static_cast<float>(MAX_ELLIPSE_PIXELS); };
    auto offset = [](int v) { return v >= -MAX_ELLIPSE_PIXELS && v <= MAX_ELLIPSE_PIXELS; };
    return axis(e.a) && axis(e.b) && offset(e.center.x) && offset(e.center.y);
}

}  // namespace

TextLayout ReadLayoutText(std::string_view text, const std::string &fileName)
{
    TextLayout layout;
    std::istringstream in{std::string(text)};
    char line[LINE_BUFFER];
    // Offsets add up over the file, each operand an int: 64 bits hold any
    // sum a file could spell, and the positions are range-checked before
    // they go back to int.
    long long offsetX = 0;
    long long offsetY = 0;

    while (in.getline(line, LINE_BUFFER)) {
        // The line end is CR LF: the CR is the last character kept.
        const size_t length = std::strlen(line);
        if (length > 0) line[length - 1] = '\0';
        const std::string_view keyword(line);

        if (keyword == "X_OFFSET") {
            int n = 0;
            if (!(in >> n)) break;
            offsetX += n;
        } else if (keyword == "Y_OFFSET") {
            int n = 0;
            if (!(in >> n)) break;
            offsetY += n;
        } else if (keyword == "ROOM") {
            RoomEntry room;
            if (!(in >> room.id >> room.x >> room.y >> room.w >> room.h)) break;
            const long long x = room.x + offsetX;
            const long long y = room.y + offsetY;
            room.x = x >= 0 && x <= GRID_LIMIT ? static_cast<int>(x) : -1;
            room.y = y >= 0 && y <= GRID_LIMIT ? static_cast<int>(y) : -1;
            // Rooms index the fire and square grids by position: one outside
            // them ends the file like an unreadable line.
            if (!RoomFits(room)) {
                zarvel_log(
                    "Error: room %d of %s lies outside the ship grid or is not "
                    "1 to 2 squares wide and high\n",
                    room.id, fileName.c_str());
                break;
            }
            layout.rooms.push_back(room);
        } else if (keyword == "DOOR") {
            DoorEntry door;
            if (!(in >> door.x >> door.y >> door.room1 >> door.room2)) break;
            bool vertical = false;
            in >> vertical;
            // A flag other than 0 or 1 still reads as vertical, then ends the file.
            door.vertical = vertical;
            if (!in && !vertical) break;
            const long long x = door.x + offsetX;
            const long long y = door.y + offsetY;
            // The door's corner becomes pixels and a place on the grid lines:
            // one off the grid ends the file as a room off it does.
            if (!DoorFits(x, y)) {
                zarvel_log("Error: a door of %s lies outside the ship grid\n", fileName.c_str());
                break;
            }
            door.x = static_cast<int>(x);
            door.y = static_cast<int>(y);
            layout.doors.push_back(door);
            if (!in) break;
        } else if (keyword == "VERTICAL" || keyword == "HORIZONTAL") {
            const bool vertical = keyword == "VERTICAL";
            int n = 0;
            if (!(in >> n)) break;
            // A shift off the screen ends the file as a room off the grid does.
            const int limit = vertical ? MAX_VERTICAL_SHIFT : MAX_HORIZONTAL_SHIFT;
            if (n < -limit || n > limit) {
                zarvel_log("Error: the %s shift %d of %s is not within -%d to %d pixels\n",
                           vertical ? "VERTICAL" : "HORIZONTAL", n, fileName.c_str(), limit, limit);
                break;
            }
            (vertical ? layout.verticalShift : layout.horizontalShift) = n;
        } else if (keyword == "ELLIPSE") {
            Globals::Ellipse e;
            if (!(in >> e.a >> e.b >> e.center.x >> e.center.y)) break;
            if (!EllipseFits(e)) {
                zarvel_log("Error: the shield ellipse of %s has a semi-axis not above 0 and up to %d pixels, "
                           "or its centre more than %d pixels off\n",
                           fileName.c_str(), MAX_ELLIPSE_PIXELS, MAX_ELLIPSE_PIXELS);
                break;
            }
            layout.ellipse = e;
        }
        // The rest of the operand line; after a line that is no keyword this
        // is the whole next line.
        if (!in.getline(line, LINE_BUFFER)) break;
    }
    return layout;
}

bool CheckLayout(const TextLayout &layout, std::string_view text, const std::string &fileName)
{
    const int count = static_cast<int>(layout.rooms.size());
    // The ship finds a room by its place in the list: ids out of order,
    // doubled or missing would make id and place name different rooms.
    for (int i = 0; i < count; ++i) {
        if (layout.rooms[static_cast<size_t>(i)].id != i) {
            zarvel_log("Error: %s lists room %d where room %d belongs: rooms must be listed in id order 0, 1, 2, ...\n",
                       fileName.c_str(), layout.rooms[static_cast<size_t>(i)].id, i);
            return false;
        }
    }
    if (count == 0) {
        const bool lfOnly = text.find('\n') != std::string_view::npos && text.find("\r\n") == std::string_view::npos;
        zarvel_log("Error: %s has no rooms%s\n", fileName.c_str(),
                   lfOnly ? " (its lines end with LF alone, and keywords are read from CR LF lines)" : "");
        return true;
    }

    // The rest the ship can work with: each fault gets one line, for its first case.
    auto roomAt = [&](int column, int row) {
        for (const RoomEntry &r : layout.rooms) {
            if (column >= r.x && column < r.x + r.w && row >= r.y && row < r.y + r.h) return r.id;
        }
        return -1;
    };
    for (int i = 0; i < count; ++i) {
        const RoomEntry &a = layout.rooms[static_cast<size_t>(i)];
        for (int j = i + 1; j < count; ++j) {
            const RoomEntry &b = layout.rooms[static_cast<size_t>(j)];
            if (a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h) {
                zarvel_log("Error: rooms %d and %d of %s overlap\n", a.id, b.id, fileName.c_str());
                i = count;
                break;
            }
        }
    }
    bool unknownRoom = false, selfDoor = false, offWall = false;
    int innerDoors = 0;
    for (const DoorEntry &d : layout.doors) {
        const bool airlock = d.room2 == -1;
        innerDoors += airlock ? 0 : 1;
        const int missing = d.room1 < 0 || d.room1 >= count ? d.room1 : (!airlock && (d.room2 < 0 || d.room2 >= count)) ? d.room2 : -2;
        if (missing != -2) {
            if (!unknownRoom)
                zarvel_log("Error: the door at (%d, %d) of %s names room %d, which the ship does not have\n", d.x, d.y,
                           fileName.c_str(), missing);
            unknownRoom = true;
            continue;
        }
        if (d.room1 == d.room2) {
            if (!selfDoor)
                zarvel_log("Error: the door at (%d, %d) of %s joins room %d to itself\n", d.x, d.y, fileName.c_str(),
                           d.room1);
            selfDoor = true;
            continue;
        }
        // The squares on either side of the door's wall segment.
        const int before = d.vertical ? roomAt(d.x - 1, d.y) : roomAt(d.x, d.y - 1);
        const int after = roomAt(d.x, d.y);
        const bool onWall = airlock ? (before == d.room1) != (after == d.room1)
                                    : (before == d.room1 && after == d.room2) || (before == d.room2 && after == d.room1);
        if (!onWall && !offWall) {
            zarvel_log("Error: the door at (%d, %d) of %s is not on a wall of room %d%s\n", d.x, d.y, fileName.c_str(),
                       d.room1, airlock ? "" : (" shared with room " + std::to_string(d.room2)).c_str());
            offWall = true;
        }
    }
    if (count > 1 && innerDoors == 0) zarvel_log("Error: %s has no doors between its rooms\n", fileName.c_str());
    return true;
}

int LeadingInt(const char *value)
{
    if (!value) return 0;
    const char *p = value;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    long long n = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        n = n * 10 + (*p - '0');
        if (n > static_cast<long long>(INT_MAX) + 1) n = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) n = -n;
    if (n > INT_MAX) n = INT_MAX;
    return static_cast<int>(n);
}

namespace {

using Node = rapidxml::xml_node<char>;

const char *AttributeValue(const Node *node, const char *name)
{
    const rapidxml::xml_attribute<char> *attr = node->first_attribute(name);
    return attr ? attr->value() : nullptr;
}

bool ReadPoint(const Node *node, Point &p)
{
    const char *x = AttributeValue(node, "x");
    const char *y = AttributeValue(node, "y");
    if (!x || !y) return false;
    p = Point(LeadingInt(x), LeadingInt(y));
    return true;
}

void AddOffset(const Node *offsets, const char *name, Point &target)
{
    const Node *child = offsets->first_node(name);
    if (!child) return;
    target.x += LeadingInt(AttributeValue(child, "x"));
    target.y += LeadingInt(AttributeValue(child, "y"));
}

}  // namespace

int TruncateToInt(float value)
{
    if (!(value > -2147483648.0f && value < 2147483648.0f)) return INT_MIN;
    return static_cast<int>(value);
}

bool ReadGibs(const rapidxml::xml_node<char> *explosion, const std::string &fileName, std::vector<GibEntry> &gibs)
{
    gibs.clear();
    if (!explosion) return true;
    auto range = [&](const Node *gib, const char *name, float &lo, float &hi) {
        const Node *node = gib->first_node(name);
        const char *min = node ? AttributeValue(node, "min") : nullptr;
        const char *max = node ? AttributeValue(node, "max") : nullptr;
        if (!min || !max) {
            zarvel_log("Error: explosion piece %d of %s has no %s range\n", static_cast<int>(gibs.size()) + 1,
                       fileName.c_str(), name);
            return false;
        }
        lo = std::strtof(min, nullptr);
        hi = std::strtof(max, nullptr);
        return true;
    };
    for (const Node *gib = explosion->first_node(); gib; gib = gib->next_sibling()) {
        if (gib->type() != rapidxml::node_element || std::strcmp(gib->name(), "glowOffset") == 0) continue;
        GibEntry e;
        float dirMin = 0.0f;
        float dirMax = 0.0f;
        if (!range(gib, "angular", e.angularMin, e.angularMax) || !range(gib, "velocity", e.velocityMin, e.velocityMax) ||
            !range(gib, "direction", dirMin, dirMax))
            return false;
        e.directionMin = LeadingInt(AttributeValue(gib->first_node("direction"), "min"));
        e.directionMax = LeadingInt(AttributeValue(gib->first_node("direction"), "max"));
        if (const Node *x = gib->first_node("x")) e.x = LeadingInt(x->value());
        if (const Node *y = gib->first_node("y")) e.y = LeadingInt(y->value());
        gibs.push_back(e);
    }
    return true;
}

bool ReadLayoutXml(char *text, const std::string &fileName, XmlLayout &out)
{
    rapidxml::xml_document<char> doc;
    ParseDataDocument(doc, text, fileName);
    const Node *root = GetDataDocumentRoot(doc, fileName);
    if (!root) return false;

    const Node *img = root->first_node("img");
    const char *attrs[4] = {};
    if (img) {
        attrs[0] = AttributeValue(img, "x");
        attrs[1] = AttributeValue(img, "y");
        attrs[2] = AttributeValue(img, "w");
        attrs[3] = AttributeValue(img, "h");
    }
    if (!img || !attrs[0] || !attrs[1] || !attrs[2] || !attrs[3]) {
        zarvel_log("Error: %s has no complete <img> element\n", fileName.c_str());
        return false;
    }
    out.hasImage = true;
    out.imgX = LeadingInt(attrs[0]);
    out.imgY = LeadingInt(attrs[1]);
    out.imgW = LeadingInt(attrs[2]);
    out.imgH = LeadingInt(attrs[3]);

    const Node *explosion = root->first_node("explosion");
    if (!explosion) {
        zarvel_log("Error: %s has no <explosion> element\n", fileName.c_str());
        return false;
    }
    out.hasExplosion = true;
    if (!ReadGibs(explosion, fileName, out.gibs)) return false;

    // The glow border offset is read by the format but never applied, so
    // mount positions stay relative to the image corner.
    if (const Node *mounts = root->first_node("weaponMounts")) {
        for (const Node *m = mounts->first_node(); m; m = m->next_sibling()) {
            if (m->type() != rapidxml::node_element) continue;
            WeaponMount mount;
            const char *rotate = AttributeValue(m, "rotate");
            const char *mirror = AttributeValue(m, "mirror");
            if (!ReadPoint(m, mount.position) || !rotate || !mirror) {
                zarvel_log("Error: weapon mount %d of %s lacks x, y, rotate or mirror\n",
                           static_cast<int>(out.mounts.size()), fileName.c_str());
                return false;
            }
            mount.rotate = std::strcmp(rotate, "true") == 0;
            mount.mirror = std::strcmp(mirror, "true") == 0;
            if (const char *slide = AttributeValue(m, "slide")) mount.slide = Globals::GetDirection(slide);
            if (const char *gib = AttributeValue(m, "gib")) mount.gib = LeadingInt(gib);
            out.mounts.push_back(mount);
        }
        out.hasMounts = true;
    }

    if (const Node *offsets = root->first_node("offsets")) {
        AddOffset(offsets, "floor", out.floorOffset);
        AddOffset(offsets, "cloak", out.cloakOffset);
    }
    return true;
}

}  // namespace ShipLayout
