#include "Ship/ShipLayout.h"

#include "Utilities/Globals.h"
#include "Utilities/Log.h"
#include "Utilities/XmlDocument.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>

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

}  // namespace

TextLayout ReadLayoutText(std::string_view text, const std::string &fileName)
{
    TextLayout layout;
    std::istringstream in{std::string(text)};
    char line[LINE_BUFFER];
    int offsetX = 0;
    int offsetY = 0;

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
            room.x += offsetX;
            room.y += offsetY;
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
            door.x += offsetX;
            door.y += offsetY;
            if (!in && !vertical) break;
            layout.doors.push_back(door);
            if (!in) break;
        } else if (keyword == "VERTICAL") {
            if (!(in >> layout.verticalShift)) break;
        } else if (keyword == "HORIZONTAL") {
            if (!(in >> layout.horizontalShift)) break;
        } else if (keyword == "ELLIPSE") {
            Globals::Ellipse e;
            if (!(in >> e.a >> e.b >> e.center.x >> e.center.y)) break;
            layout.ellipse = e;
        }
        // The rest of the operand line; after a line that is no keyword this
        // is the whole next line.
        if (!in.getline(line, LINE_BUFFER)) break;
    }
    return layout;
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
