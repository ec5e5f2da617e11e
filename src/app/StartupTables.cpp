/*
 * Stores the release flag, whose value 1 turns debug drawing off.
 */
#include "app/StartupTables.h"

unsigned char g_release = 1;
