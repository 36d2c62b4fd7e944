// One busy crew-AI frame on a ship of 20 rooms and 30 doors: a route between
// the first slots of every pair of rooms and the closest free slot from
// every slot.  Reports microseconds per round and, as `ratio:`, how many
// such rounds fit in 2 % of a 60 Hz frame.
#include "Ship/Door.h"
#include "Ship/Room.h"
#include "Ship/ShipGraph.h"

#include "graphics_recorder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <time.h>

namespace {

constexpr int kColumns = 5;
constexpr int kRows = 4;
constexpr int kDoors = 30;
constexpr int kWarmup = 50;
constexpr int kRounds = 1000;
constexpr int kBatch = 50;

volatile float sink;

double thread_cpu_seconds()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

float round_trip(const ShipGraph &graph)
{
    float total = 0.0f;
    const int rooms = graph.RoomCount();
    for (int a = 0; a < rooms; ++a) {
        const Point from = graph.GetSlotWorldPosition(0, a);
        for (int b = 0; b < rooms; ++b) {
            total += graph.FindPath(from, graph.GetSlotWorldPosition(0, b), 1).distance;
        }
    }
    for (int r = 0; r < rooms; ++r) {
        for (int s = 0; s < graph.GetNumSlots(r); ++s) {
            total += static_cast<float>(graph.GetClosestSlot(graph.GetSlotWorldPosition(s, r), 0, false).slotId);
        }
    }
    return total;
}

}  // namespace

int main()
{
    graphics_recorder::install();
    {
        std::vector<std::unique_ptr<Room>> rooms;
        std::vector<std::unique_ptr<Door>> doors;
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                rooms.push_back(std::make_unique<Room>(0, 1 + 2 * c, 1 + 2 * r, 2, 2, static_cast<int>(rooms.size())));
            }
        }
        const auto id = [](int c, int r) { return r * kColumns + c; };
        for (int r = 0; r < kRows && doors.size() < kDoors; ++r) {
            for (int c = 0; c + 1 < kColumns && doors.size() < kDoors; ++c) {
                const int n = static_cast<int>(doors.size());
                doors.push_back(std::make_unique<Door>(id(c, r), id(c + 1, r), 35 * (3 + 2 * c), 35 * (1 + 2 * r), true, n, 0));
            }
        }
        for (int r = 0; r + 1 < kRows && doors.size() < kDoors; ++r) {
            for (int c = 0; c < kColumns && doors.size() < kDoors; ++c) {
                const int n = static_cast<int>(doors.size());
                doors.push_back(std::make_unique<Door>(id(c, r), id(c, r + 1), 35 * (1 + 2 * c), 35 * (3 + 2 * r), false, n, 0));
            }
        }
        // Some doors are sealed blast doors and some slots taken, as in a fight.
        for (std::size_t i = 0; i < doors.size(); i += 3) doors[i]->iBlast = 1;
        for (std::size_t i = 0; i < rooms.size(); i += 2) rooms[i]->FillSlot(0, false);

        std::vector<const Room *> roomList;
        for (const auto &room : rooms) roomList.push_back(room.get());
        std::vector<const Door *> doorList;
        for (const auto &door : doors) doorList.push_back(door.get());
        ShipGraph &graph = *ShipGraph::GetShipInfo(0);
        graph.OnInit(roomList, doorList);

        for (int i = 0; i < kWarmup; ++i) sink = round_trip(graph);
        // Timed in batches on the thread's own CPU clock: on a machine with more
        // runnable threads than cores the wall clock also counts the time this
        // thread waits for a core, which moved the figure by half from run to run.
        std::vector<double> batchUs;
        const auto start = std::chrono::steady_clock::now();
        for (int b = 0; b < kRounds / kBatch; ++b) {
            const double c0 = thread_cpu_seconds();
            for (int i = 0; i < kBatch; ++i) sink = round_trip(graph);
            batchUs.push_back((thread_cpu_seconds() - c0) * 1e6 / kBatch);
        }
        const auto stop = std::chrono::steady_clock::now();
        const double wallUs = std::chrono::duration<double, std::micro>(stop - start).count() / kRounds;
        std::sort(batchUs.begin(), batchUs.end());
        const double us = batchUs[batchUs.size() / 2];
        std::printf("shipgraph round (%d route pairs, closest slot from %d slots): CPU median %.1f us "
                    "(batches of %d, %.1f-%.1f us), wall mean %.1f us\n",
                    graph.RoomCount() * graph.RoomCount(), graph.RoomCount() * 4, us, kBatch, batchUs.front(),
                    batchUs.back(), wallUs);
        std::printf("ratio: %.3f\n", 0.02 * 16670.0 / us);
        ShipGraph::ship_graphs.clear();
    }
    graphics_recorder::uninstall();
    return 0;
}
