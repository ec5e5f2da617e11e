#pragma once

// Release flag: 1 in the shipped library, never changed at run time. Debug aids (debug drawing and
// labels, developer switches) are enabled only while it is 0.
extern unsigned char g_release;
