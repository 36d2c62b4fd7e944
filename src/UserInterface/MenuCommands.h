#pragma once

// Commands the pause menu and the game-over window hand to the in-game
// interface and the application.  Plain integers: a window stores the one
// chosen and hands it out once.  There is no 9.
inline constexpr int NO_COMMAND = -1;
inline constexpr int RESTART_EASY = 0;
inline constexpr int RESTART_TUTORIAL = 1;
inline constexpr int QUIT = 2;
// Opens the options screen; the in-game interface handles it.
inline constexpr int OPTIONS = 3;
inline constexpr int CONTINUE = 4;
inline constexpr int MAIN_MENU = 5;
inline constexpr int HANGAR = 6;
// Handled inside the game-over window, never reported.
inline constexpr int STATS = 7;
inline constexpr int SAVE_QUIT = 8;
// Handled inside the pause menu, never reported.
inline constexpr int CONTROLS = 10;
