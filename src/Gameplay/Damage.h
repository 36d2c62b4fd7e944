/*
 * Holds the plain values of one shot; the defaults do no damage and name no owner, so a maker sets
 * just what differs.
 */
#pragma once

// What one shot carries to its target.
struct Damage {
    int iDamage = 0;
    int iShieldPiercing = 0;
    int fireChance = 0;
    int breachChance = 0;
    int stunChance = 0;
    int iIonDamage = 0;
    int iSystemDamage = 0;
    int iPersDamage = 0;
    bool bHullBuster = false;
    int ownerId = -1;
    int selfId = -1;
    bool bLockdown = false;
    bool crystalShard = false;
    bool bFriendlyFire = true;
    int iStun = 0;
};
