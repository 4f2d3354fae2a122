#pragma once

#include <utility>

// What one would write by hand to find match-3 moves: swap each pair of neighbours in a square
// grid of kinds (side x side, row-major) and look for a line of three through either cell. The
// number of swaps that make one; the grid is left as it was.
namespace benchscan {

inline bool lineThrough(const int* grid, int side, int column, int row) {
    const int kind = grid[row * side + column];
    int run = 1;
    for (int c = column - 1; c >= 0 && grid[row * side + c] == kind; --c)
        ++run;
    for (int c = column + 1; c < side && grid[row * side + c] == kind; ++c)
        ++run;
    if (run >= 3)
        return true;
    run = 1;
    for (int r = row - 1; r >= 0 && grid[r * side + column] == kind; --r)
        ++run;
    for (int r = row + 1; r < side && grid[r * side + column] == kind; ++r)
        ++run;
    return run >= 3;
}

inline int swapAndScan(int* grid, int side) {
    int moves = 0;
    for (int row = 0; row < side; ++row)
        for (int column = 0; column < side; ++column)
            for (int direction = 0; direction < 2; ++direction) {
                const int c2 = column + (direction == 0), r2 = row + (direction == 1);
                if (c2 >= side || r2 >= side)
                    continue;
                std::swap(grid[row * side + column], grid[r2 * side + c2]);
                moves += lineThrough(grid, side, column, row) || lineThrough(grid, side, c2, r2);
                std::swap(grid[row * side + column], grid[r2 * side + c2]);
            }
    return moves;
}

} // namespace benchscan
