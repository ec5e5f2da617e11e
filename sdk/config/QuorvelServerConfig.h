#pragma once

#include <string>

#include "json11/json11.hpp"

// The server-driven configuration of the SDK: a JSON document whose member "ad" is the ad
// configuration and whose member "parameters" is a string holding a JSON object of named
// parameters (sampling rates, forced and prompted updates). Loaded at start-up from the copy
// stored for the running app version, else from the packaged "ad.json"; a newer document from
// the ads-account service is stored for the next launch, its parameters apply at once.
// Engine thread only.
class QuorvelServerConfig {
public:
    static constexpr const char* kAssetName = "ad.json";

    static QuorvelServerConfig* getInstance();
    // Frees the instance; the next getInstance() starts afresh, as a new process would.
    static void destroyInstance();

    // The start-up load: configuration, parameters, the sampling draws of a new user and a forced
    // update when the parameters ask for one.
    void init();

    // The stored copy of the running app version ("" when none).
    std::string getServerConfig();
    void setServerConfig(const std::string& text);
    // The document loaded at start-up; the JSON string "" before a successful load.
    json11::Json getJsonServerConfig() const { return serverConfig; }
    // The string parameter `key`; "" when there are no parameters, the key is absent or its
    // value is not a string.
    std::string getParametersForKey(const std::string& key) const;
    // Takes the parameters of a newly received configuration text and applies a forced update;
    // the loaded document is not changed.
    void updateJsonParameters(const std::string& text);

    // True when the app's version code is below "GV" and a network is available.
    bool isGameUpdatePrompt();
    // The update dialog for "GVPN" when that is a plain package name, else for this app.
    void gameUpdateToStore();

    // The ad-configuration request (act 105) with its reply handling.
    void requestConfigDataFromServer();

    // Dot-separated segments (at least two), each an ASCII letter followed by letters, digits or
    // "_"; at most 255 characters.
    static bool isPlainPackageName(const std::string& name);

private:
    QuorvelServerConfig() = default;

    void forceUpdateIfAsked();
    void drawSample(const char* rateKey, bool levelStatistics);
    void handleConfigReply(const std::string& body);

    json11::Json serverConfig = json11::Json("");
    json11::Json parameters;
};
