#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sdk/net/NetAct.h"
#include "sdk/net/QuorvelNet.h"

// Inflates a complete gzip stream into `out` (at most `capacity` bytes) in one inflate call;
// returns the zlib status of the set-up or of that call.
int gzDecompress(const unsigned char* data, int length, unsigned char* out, int capacity);

// The transport of the user statistics and the attribution calls: the GET of QuorvelNet with
// delayed retries, its own address table (kinds 13, 15 to 20 and 26), gzip replies for the
// statistics kinds (13, 18, 19, 20, 26) and a status rule for kinds 13 and 18 only.
class GameToolNet {
public:
    // Created on first use: seeds its own generator and the standard generator.
    static GameToolNet* getInstance();

    std::string getUrl(NET_ACT act);
    void sendHttp(NET_ACT act, const std::string& data, const QuorvelNetCallback& callback, int retries,
                  int delay);
    void sendHttpDyTime(NET_ACT act, const std::string& data, const QuorvelNetCallback& callback, int retries,
                        int delay);
    bool checkResponeDataStatus(NET_ACT act, const std::string& body);

    // The scramble of QuorvelTool with fillers from a-z, A-Z and 0-9.
    std::string encrypt(const std::string& text);
    std::string decrypt(const std::string& text);
    // The gzip stream of the text up to its first NUL.
    std::vector<unsigned char> zip(const std::string& text);
    std::string gzip(const std::string& text);

    // rand() modulo (max - min + 1), plus min; min must not exceed max (else min).
    int randomInt(int min, int max);
    // One draw of this transport's own minimal-standard generator, likewise.
    int randomIntEx(int min, int max);
    // `length` characters of a-z, A-Z and 0-9 (from rand()).
    std::string randomString(int length);

    // As QuorvelNet::downloadFile, without progress texts: "DOWNLOAD_SCUESS" or "DOWNLOAD_FAIL".
    void downloadFile(const std::string& url, const std::string& storagePath,
                      const QuorvelNetCallback& callback, const std::string& tag);

private:
    GameToolNet();
    ~GameToolNet();

    quorvel_net::Downloads m_downloads{false};
};
