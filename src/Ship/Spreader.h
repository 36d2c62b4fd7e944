/*
 * Runs a hazard over a ship's square grid: the rooms of the ship graph select the squares, and
 * each square holds one T. OnInit must come first, since it gives the room squares their
 * positions. StartInRoom sets off random squares, and UpdateSpread, run each frame, lets burning
 * squares act on joined neighbours and then updates each cell. For ship 0 it also recounts the
 * fires and feeds the sound loop. Walks over a room's squares go through ForRoomSquares, which
 * skips rooms outside the grid.
 */
#pragma once

#include "Ship/ShipGraph.h"
#include "Ship/ShipObject.h"
#include "Ship/Spreadable.h"
#include "Utilities/Log.h"

#include <algorithm>
#include <vector>

// One spreading cell for every square of a ship's 40 by 40 grid: fire starts
// in rooms, spreads to joined neighbours each frame and burns out.  The grid
// never reallocates, so the cell pointers handed out stay valid.
template <class T>
class Spreader : public ShipObject {
public:
    explicit Spreader(int shipId)
        : ShipObject(shipId), grid(ShipGraph::GRID_WIDTH, std::vector<T>(ShipGraph::GRID_HEIGHT, T(shipId)))
    {
    }

    void OnInit()
    {
        // Squares outside every room keep the location (-1, -1).
        for (auto &column : grid) {
            for (T &cell : column) cell.SetLocation(Point(-1, -1));
        }
        const ShipGraph *graph = Graph();
        for (int room = 0; room < graph->RoomCount(); ++room) {
            int gx, gy, w, h;
            if (!RoomBox(room, gx, gy, w, h)) {
                zarvel_log("room %d lies outside the fire grid\n", room);
                continue;
            }
            ForRoomSquares(room, [](T &cell, int x, int y) {
                cell.SetLocation(ShipGraph::TranslateFromGrid(x, y));
                cell.OnInit();
            });
        }
    }

    bool StartInRoom(int room, int n)
    {
        int gx, gy, w, h;
        if (!RoomBox(room, gx, gy, w, h)) return true;
        // Capped at the room's area: a 2 by 2 room asked for 6 gets 4 draws. Draws may repeat a
        // square, so fewer squares may be hit.
        const int k = std::min(n, w * h);
        for (int i = 0; i < k; ++i) {
            const int x = gx + Globals::RNG.Get() % w;
            const int y = gy + Globals::RNG.Get() % h;
            grid[x][y].Spread();
        }
        return true;
    }

    void UpdateSpread()
    {
        const ShipGraph *graph = Graph();
        for (int room = 0; room < graph->RoomCount(); ++room) {
            // `n` counts the joined burning neighbours, 0 to 4. Each cell runs OnLoop before the
            // next is visited, so changes it makes there are already seen by later neighbours in
            // the same frame.
            ForRoomSquares(room, [this](T &cell, int x, int y) {
                int n = 0;
                n += CheckSquareSpread(Point(x, y), Point(x + 1, y)) ? 1 : 0;
                n += CheckSquareSpread(Point(x, y), Point(x - 1, y)) ? 1 : 0;
                n += CheckSquareSpread(Point(x, y), Point(x, y + 1)) ? 1 : 0;
                n += CheckSquareSpread(Point(x, y), Point(x, y - 1)) ? 1 : 0;
                cell.UpdateDeathTimer(n);
                // Without a burning neighbour, an unlit square loses its ignition progress.
                if (n == 0 && !cell.Present()) cell.ResetStartTimer();
                cell.OnLoop();
            });
        }
        if (iShipId == 0) {
            count = 0;
            for (int room = 0; room < graph->RoomCount(); ++room) count += CounterRoom(room);
            Spreadable::UpdateSound(count);
        }
    }

    // Whether a burning `from` is joined to `to`; it then advances the
    // ignition of `to` at the rate of what lies between them.
    bool CheckSquareSpread(Point to, Point from)
    {
        // Only `from` is range checked; `to` must lie in the grid. UpdateStartTimer runs once per
        // burning neighbour, so two of them advance a square twice in a frame.
        if (!ShipGraph::Valid(from) || !grid[from.x][from.y].Present()) return false;
        const int c = Graph()->ConnectedGridSquares(from, to);
        if (c == ShipGraph::NOT_CONNECTED) return false;
        int level = 0;
        if (c == ShipGraph::CONNECTED_CLOSED) {
            level = 1;
        } else if (c == ShipGraph::CONNECTED_BLAST || c == ShipGraph::CONNECTED_SUPER_BLAST) {
            level = 3;
        }
        grid[to.x][to.y].UpdateStartTimer(level);
        return true;
    }

    int CountInRoom(int room)
    {
        int burning = 0;
        ForRoomSquares(room, [&burning](T &cell, int, int) { burning += cell.Present() ? 1 : 0; });
        return burning;
    }

    int CounterRoom(int room)
    {
        const int burning = CountInRoom(room);
        if (room >= 0) {
            // Grown on demand: room 5 on an empty list makes it 6 long, with new entries 0.
            if (static_cast<int>(roomCount.size()) <= room) roomCount.resize(room + 1, 0);
            roomCount[room] = burning;
        }
        return burning;
    }

    // Pointers into the grid: valid only while this spreader lives.
    std::vector<Repairable *> GetSquares(int room)
    {
        std::vector<Repairable *> out;
        ForRoomSquares(room, [&out](T &cell, int, int) {
            if (cell.Present()) out.push_back(&cell);
        });
        return out;
    }

    std::vector<Spreadable *> GetSpreadables(int room)
    {
        std::vector<Spreadable *> out;
        ForRoomSquares(room, [&out](T &cell, int, int) { out.push_back(&cell); });
        return out;
    }

    void OnRender()
    {
        const ShipGraph *graph = Graph();
        for (int room = 0; room < graph->RoomCount(); ++room) {
            if (graph->GetRoomBlackedOut(room)) continue;
            ForRoomSquares(room, [](T &cell, int, int) { cell.OnRender(); });
        }
    }

    int count = 0;
    std::vector<int> roomCount;
    std::vector<std::vector<T>> grid;

private:
    const ShipGraph *Graph() const { return ShipGraph::GetShipInfo(iShipId); }

    // The room's squares; a room reaching outside the grid has none (OnInit
    // logs it once).
    bool RoomBox(int room, int &gx, int &gy, int &w, int &h) const
    {
        const Globals::Rect shape = Graph()->GetRoomShape(room);
        const Point origin = ShipGraph::TranslateToGrid(shape.x, shape.y);
        gx = origin.x;
        gy = origin.y;
        w = shape.w / ShipGraph::GRID_SIZE;
        h = shape.h / ShipGraph::GRID_SIZE;
        // Sizes are cut down to whole squares, so a room narrower than one has none. Two opposite
        // corners prove a rectangle inside: gx 38 with w 3 ends at column 40, past the last, 39.
        if (w <= 0 || h <= 0) return false;
        return ShipGraph::Valid(gx, gy) && ShipGraph::Valid(gx + w - 1, gy + h - 1);
    }

    template <class F>
    void ForRoomSquares(int room, F &&visit)
    {
        int gx, gy, w, h;
        if (!RoomBox(room, gx, gy, w, h)) return;
        for (int x = gx; x < gx + w; ++x) {
            for (int y = gy; y < gy + h; ++y) visit(grid[x][y], x, y);
        }
    }
};
