#pragma once

#include <map>
#include <string>

// The services of the maker that the SDK talks to; each one's host is a setting.
enum class QuorvelService {
    HouseAds,         // house-ad lists, impressions and clicks
    Attribution,      // click tracking and install attribution
    Reports,          // behaviour, ad-position and frequent-clicker reports
    AdConfig,         // server ad configuration
    LevelStatistics,  // level records and replays
    UserStatistics,   // per-user statistics
    Retention,        // server time, daily and retention reports
};

// Host settings of the SDK's services, read once at start-up from the INI file kHostsFile
// (found through the engine's file utilities):
//
//   [hosts]
//   houseAds = ads.example.net        ; host, or host:port
//   ...                               ; one key per service, named as in keyFor()
//   [web]
//   site = https://www.example.net/   ; the maker's web site
//   rank = http://rank.example.net/x  ; the day-ranking service (unused when empty)
//
// A service without a host setting has the empty host, so its requests fail.
class QuorvelHosts {
public:
    static constexpr const char* kHostsFile = "sdk_hosts.ini";

    static QuorvelHosts* getInstance();

    // Replaces the settings by those of the INI file at `path`; false (settings unchanged)
    // when the file cannot be read or parsed.
    bool loadFile(const std::string& path);

    std::string getHost(QuorvelService service) const;
    void setHost(QuorvelService service, const std::string& host);
    std::string getWebSite() const { return m_webSite; }
    void setWebSite(const std::string& url) { m_webSite = url; }
    std::string getRankService() const { return m_rankService; }
    void setRankService(const std::string& url) { m_rankService = url; }

    // The INI key of the service ("houseAds", "attribution", "reports", "adConfig",
    // "levelStatistics", "userStatistics", "retention").
    static const char* keyFor(QuorvelService service);

private:
    QuorvelHosts();

    std::map<QuorvelService, std::string> m_hosts;
    std::string m_webSite;
    std::string m_rankService;
};
