#include "Gameplay/ScoreKeeper.h"

const char *const SHIP_BLUEPRINTS[10] = {"PLAYER_SHIP_HARD",   "PLAYER_SHIP_STEALTH", "PLAYER_SHIP_MANTIS",
                                         "PLAYER_SHIP_CIRCLE", "PLAYER_SHIP_FED",     "PLAYER_SHIP_JELLY",
                                         "PLAYER_SHIP_ROCK",   "PLAYER_SHIP_ENERGY",  "PLAYER_SHIP_CRYSTAL",
                                         "PLAYER_SHIP_ANAEROBIC"};

ScoreKeeper ScoreKeeper::Keeper;

ScoreKeeper::ScoreKeeper()
    : unlocked(12, std::vector<bool>(3, false)),
      shipScores(12, std::vector<std::vector<TopScore>>(3))
{
    unlocked[0][0] = true;
}

void ScoreKeeper::WipeProfile(bool permanent) {}
void ScoreKeeper::LoadVersionTwo(int fd) {}
void ScoreKeeper::LoadVersionThree(int fd) {}
void ScoreKeeper::LoadVersionFour(int fd, int version) {}
std::string ScoreKeeper::GetShipBlueprint(int id) { return SHIP_BLUEPRINTS[id]; }
bool ScoreKeeper::GetVictory() { return currentScore.victory; }
int ScoreKeeper::CalculateScore() { return 0; }
void ScoreKeeper::AddTopScore(TopScore score, int type) {}
int ScoreKeeper::AddTopScore(const TopScore &score, std::vector<TopScore> &topScoreList) { return -1; }
bool ScoreKeeper::ReadScore(int fd, int version, TopScore &score) { return false; }
void ScoreKeeper::WriteScore(int fd, const TopScore &score) {}
void ScoreKeeper::ReadStatistics(int fd) {}
void ScoreKeeper::ReadCrewRecords(int fd) {}
void ScoreKeeper::KeepDamagedProfile(const std::string &path, const std::string &why) {}
