#pragma once

#include <map>
#include <string>
#include <vector>

#include "json11/json11.hpp"

// Every notification received from the Java side, by name, in arrival order.
extern std::map<std::string, std::vector<json11::Json>> g_notifyEventsMap;

// Parses `args` as JSON (null when it does not parse), dispatches the engine custom event `name`
// with a pointer to that value as its user data, and records it. Engine thread.
void executeCppNotiFun(std::string name, std::string args);
