#pragma once

#include "sdk/net/QuorvelHosts.h"

// Request kinds of the maker's services, shared by QuorvelNet and GameToolNet. Each names one
// service and one path; the two transports each know the kinds they carry.
enum NET_ACT {
    NET_ACT_HOUSE_AD_LIST = 0,          // house-ads: list (scrambled JSON)
    NET_ACT_HOUSE_AD_IMPRESSION = 1,    // house-ads: impression
    NET_ACT_HOUSE_AD_CLICK = 2,         // house-ads: click
    NET_ACT_HOUSE_AD_TRACKING = 3,      // attribution: click tracking query
    NET_ACT_BEHAVIOUR_USER = 4,         // reports: behaviour, user
    NET_ACT_BEHAVIOUR_OUTSIDE = 5,      // reports: behaviour, time outside the game
    NET_ACT_BEHAVIOUR_LEVEL = 6,        // reports: behaviour, level play
    NET_ACT_AD_CONFIG = 7,              // ad-configuration: server ad configuration
    NET_ACT_AD_POSITION = 8,            // reports: ad positions
    NET_ACT_AD_SHOW_DAY = 9,            // reports: daily ad shows
    NET_ACT_LEVEL_STATISTICS_GET = 10,  // level-statistics: no sender
    NET_ACT_LEVEL_RECORD = 11,          // level-statistics: level record (POST)
    NET_ACT_REPLAY_UPLOAD = 12,         // level-statistics: replay upload (POST)
    NET_ACT_USER_STATISTICS_109 = 13,   // user-statistics: no sender
    NET_ACT_FREQUENT_CLICKER = 14,      // reports: frequent-clicker report
    NET_ACT_ATTRIBUTION = 15,           // attribution: install attribution
    NET_ACT_ATTRIBUTION_OPT_OUT = 16,   // attribution: opt-out
    NET_ACT_ATTRIBUTION_LOG = 17,       // retention: attribution logs
    NET_ACT_USER_RECORD = 18,           // user-statistics: user record upload
    NET_ACT_ITEM_COUNTS = 19,           // user-statistics: item counts
    NET_ACT_PURCHASE = 20,              // user-statistics: purchase
    NET_ACT_SERVER_TIME = 21,           // retention: server time
    NET_ACT_DAILY_REPORT = 22,          // retention: daily report
    NET_ACT_RETENTION_GET = 23,         // retention: no sender
    NET_ACT_RETENTION_REPORT = 24,      // retention: retention report (POST)
    NET_ACT_UNUSED_25 = 25,
    NET_ACT_NETWORK_CHECK = 26,  // user-statistics: network check
};

// Path (with its query prefix) of the kind on its service; "" for a kind without one.
const char* netActPath(NET_ACT act);
// The service that serves the kind.
QuorvelService netActService(NET_ACT act);
// "http://" + the service's host + the path; "" for a kind without a path.
std::string netActUrl(NET_ACT act);
