/*
 * Builds the address of a request kind from two separate switches, one giving the path and one the
 * service, joined with the host QuorvelHosts holds at the moment of the call. Nothing is cached
 * here, so a host changed by setHost() or loadFile() shows in the next URL built. A new kind has
 * to be considered in both switches: without a path its URL is empty, and without a service case
 * it goes to the Reports host.
 */
#include "sdk/net/NetAct.h"

// The results are string literals, so the pointers stay valid for the whole run. The ending
// decides what a caller appends: after "data=" comes the value, after a bare "?" a whole query,
// and after "data=[" the rest of a value whose opening bracket is already there.
const char* netActPath(NET_ACT act) {
    switch (act) {
        case NET_ACT_HOUSE_AD_LIST:
            return "/newPush/www/wwwroot/gateway.php?act=106&data=";
        case NET_ACT_HOUSE_AD_IMPRESSION:
        case NET_ACT_HOUSE_AD_CLICK:
            // Impression and click share this path, so only the appended data can tell the two
            // apart.
            return "/newPush/www/wwwroot/gateway.php?act=105&data=";
        case NET_ACT_HOUSE_AD_TRACKING:
            return "/adtrack/www/wwwroot/push/tracking.php?";
        case NET_ACT_BEHAVIOUR_USER:
            return "/other/www/wwwroot/gateway.php?act=501&data=";
        case NET_ACT_BEHAVIOUR_OUTSIDE:
            return "/other/www/wwwroot/gateway.php?act=502&data=";
        case NET_ACT_BEHAVIOUR_LEVEL:
            return "/other/www/wwwroot/gateway.php?act=503&data=";
        case NET_ACT_AD_CONFIG:
            // An act number means something only together with its gateway: 105 also appears under
            // /newPush, and 114 appears under both /adtrack and /statistics.
            return "/adsaccount/www/gateway.php?act=105&data=";
        case NET_ACT_AD_POSITION:
            return "/other/www/wwwroot/testAdPos.php?";
        case NET_ACT_AD_SHOW_DAY:
            return "/other/www/wwwroot/testAdPosDay.php?";
        case NET_ACT_LEVEL_STATISTICS_GET:
            return "/appfloor/selfpush/gameframe/www/wwwroot/gateway.php?act=203&data=[";
        case NET_ACT_LEVEL_RECORD:
        case NET_ACT_REPLAY_UPLOAD:
            return "/appfloor/selfpush/gameframe/www/wwwroot/gateway.php";
        case NET_ACT_USER_STATISTICS_109:
            return "/statistics/www/wwwroot/gateway.php?act=109&data=";
        case NET_ACT_FREQUENT_CLICKER:
            return "/other/www/wwwroot/gateway.php?act=301&data=";
        case NET_ACT_ATTRIBUTION:
            return "/adtrack/www/wwwroot/gateway.php?act=114";
        case NET_ACT_ATTRIBUTION_OPT_OUT:
            return "/adtrack/www/wwwroot/gateway.php?act=112";
        case NET_ACT_ATTRIBUTION_LOG:
            return "/remain/www/wwwroot/gateway.php?act=307";
        case NET_ACT_USER_RECORD:
            return "/statistics/www/wwwroot/gateway.php?act=113&data=";
        case NET_ACT_ITEM_COUNTS:
            return "/statistics/www/wwwroot/gateway.php?act=111&data=";
        case NET_ACT_PURCHASE:
            return "/statistics/www/wwwroot/gateway.php?act=114&data=";
        case NET_ACT_SERVER_TIME:
            return "/remain/www/wwwroot/gateway.php?act=303&data=1&test=1";
        case NET_ACT_DAILY_REPORT:
            return "/remain/www/wwwroot/gateway.php?act=305&data=[";
        case NET_ACT_RETENTION_GET:
            return "/remain/www/wwwroot/gateway.php?act=304&data=";
        case NET_ACT_RETENTION_REPORT:
            return "/remain/www/wwwroot/gateway.php";
        case NET_ACT_NETWORK_CHECK:
            return "/statistics/www/wwwroot/gateway.php?act=115&data=";
        case NET_ACT_UNUSED_25:
            break;
    }
    // Reached by the kind without a path and by a value outside the enum. The switch has no
    // default, which lets a compiler warn when a new kind is not listed.
    return "";
}

QuorvelService netActService(NET_ACT act) {
    switch (act) {
        case NET_ACT_HOUSE_AD_LIST:
        case NET_ACT_HOUSE_AD_IMPRESSION:
        case NET_ACT_HOUSE_AD_CLICK:
            return QuorvelService::HouseAds;
        case NET_ACT_HOUSE_AD_TRACKING:
        case NET_ACT_ATTRIBUTION:
        case NET_ACT_ATTRIBUTION_OPT_OUT:
            return QuorvelService::Attribution;
        case NET_ACT_AD_CONFIG:
            return QuorvelService::AdConfig;
        case NET_ACT_LEVEL_STATISTICS_GET:
        case NET_ACT_LEVEL_RECORD:
        case NET_ACT_REPLAY_UPLOAD:
            return QuorvelService::LevelStatistics;
        case NET_ACT_USER_STATISTICS_109:
        case NET_ACT_USER_RECORD:
        case NET_ACT_ITEM_COUNTS:
        case NET_ACT_PURCHASE:
        case NET_ACT_NETWORK_CHECK:
            return QuorvelService::UserStatistics;
        // Grouped by where the path lives rather than by the kind's name: the attribution log is
        // under /remain like the retention kinds, so it needs their host.
        case NET_ACT_ATTRIBUTION_LOG:
        case NET_ACT_SERVER_TIME:
        case NET_ACT_DAILY_REPORT:
        case NET_ACT_RETENTION_GET:
        case NET_ACT_RETENTION_REPORT:
            return QuorvelService::Retention;
        default:
            // Takes the kinds whose paths start with /other (4, 5, 6, 8, 9 and 14) and also kind
            // 25, which has no path and so never gets a URL.
            return QuorvelService::Reports;
    }
}

std::string netActUrl(NET_ACT act) {
    const std::string path = netActPath(act);
    if (path.empty()) return "";
    return "http://" + QuorvelHosts::getInstance()->getHost(netActService(act)) + path;
}
