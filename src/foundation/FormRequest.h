#pragma once

#include <string>

// Percent-encoding of HTML form fields: letters, digits and "-._~" stay, a space becomes "+",
// every other byte becomes "%XX" in upper-case hexadecimal.
std::string UrlEncode(const std::string& text);
// The reverse; "%" takes the next two characters as digits (missing ones count as 0).
std::string UrlDecode(const std::string& text);

#include <functional>

#include "json11/json11.hpp"

// Posts "act=<act>&data=<URL-encoded compact JSON of data>" as an HTML form to `url`. Exactly one
// of the callbacks may run later on the engine thread: onSuccess with the reply body, or
// onFailure with the client's error text. Empty callbacks make their outcome silent.
void getStrFromServer(const std::string& url, const json11::Json& data, int act,
                      const std::function<void(const std::string&)>& onSuccess,
                      const std::function<void(const std::string&)>& onFailure);
