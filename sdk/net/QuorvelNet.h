#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "sdk/net/NetAct.h"
#include "sdk/net/QuorvelDownloads.h"

// Outcome texts of the transports.
#define QUORVEL_NETWORK_FAIL "NETWORK_FAIL"
#define QUORVEL_DOWNLOAD_SUCCESS "DOWNLOAD_SCUESS"
#define QUORVEL_DOWNLOAD_FAIL "DOWNLOAD_FAIL"
#define QUORVEL_DOWNLOAD_PROGRESS "DOWNLOAD_PROGRESS"

using QuorvelNetCallback = std::function<void(const std::string& result)>;

// The SDK's HTTP transport. GET sends getUrl(act) + data, POST sends the body to getUrl(act);
// a failed exchange (or, for the kinds that carry a status, a reply whose "status" is not 1) is
// sent again `delay` seconds later while retries remain. The callback runs exactly once, on the
// engine thread, with the body of the first accepted reply or "NETWORK_FAIL". An empty callback
// is never called.
class QuorvelNet {
public:
    // Created on first use: seeds the standard generator, makes the downloader.
    static QuorvelNet* getInstance();

    // "http://" + the service's host + the kind's path; "" for kinds this transport lacks.
    std::string getUrl(NET_ACT act);

    void sendHttp(NET_ACT act, const std::string& data, const QuorvelNetCallback& callback, int retries,
                  int delay);
    void post(NET_ACT act, const std::string& body, const QuorvelNetCallback& callback, int retries,
              int delay);
    // The same after `delay` seconds (a one-shot timer keyed by the kind + "_" + five random
    // characters; 0 means the next frame).
    void sendHttpDyTime(NET_ACT act, const std::string& data, const QuorvelNetCallback& callback, int retries,
                        int delay);
    void postDelayTime(NET_ACT act, const std::string& body, const QuorvelNetCallback& callback, int retries,
                       int delay);

    // Kinds 0 to 3 and 23 need a JSON reply whose "status" is 1; the others pass as they are.
    bool checkResponeDataStatus(NET_ACT act, const std::string& body);

    // Downloads to storagePath; the callback hears "DOWNLOAD_PROGRESS%.2f" (percent done),
    // then "DOWNLOAD_SCUESS" or "DOWNLOAD_FAIL". A URL already being downloaded is refused
    // (only logged); it is free again once its download ends in any way. `tag` is not used.
    void downloadFile(const std::string& url, const std::string& storagePath,
                      const QuorvelNetCallback& callback, const std::string& tag);

private:
    QuorvelNet();
    ~QuorvelNet();

    void send(bool isPost, NET_ACT act, const std::string& data, const QuorvelNetCallback& callback,
              int retries, int delay);
    void sendLater(bool isPost, NET_ACT act, const std::string& data, const QuorvelNetCallback& callback,
                   int retries, int delay);
    quorvel_net::Downloads m_downloads{true};
};
