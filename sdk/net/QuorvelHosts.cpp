/*
 * Holds one host per service and two web settings, filled from an INI file when the first
 * getInstance() call constructs the object. loadFile() collects the hosts under the names keyFor()
 * gives and then replaces the old set as a whole. The setters override single values until the
 * next successful load.
 */
#include "sdk/net/QuorvelHosts.h"

#define SI_NO_CONVERSION   // UTF-8 in and out
#define SI_IMPLEMENTATION  // header-only use of the templates
#include <SimpleIni.h>

#include "engine/platform/FileUtils.h"

namespace {

// loadFile() walks this list only, so a service left out of it would never receive its host from
// the file.
const QuorvelService kServices[] = {
    QuorvelService::HouseAds,  QuorvelService::Attribution,     QuorvelService::Reports,
    QuorvelService::AdConfig,  QuorvelService::LevelStatistics, QuorvelService::UserStatistics,
    QuorvelService::Retention,
};

}  // namespace

QuorvelHosts* QuorvelHosts::getInstance() {
    // Created on the first call and never deleted, so the pointer stays usable until the process
    // ends.
    static QuorvelHosts* instance = new QuorvelHosts();
    return instance;
}

QuorvelHosts::QuorvelHosts() {
    auto* files = engine::FileUtils::getInstance();
    const std::string path = files->findFullPath(kHostsFile);
    // When the file is not found or does not load, the settings stay empty.
    if (!path.empty()) loadFile(files->getHostPath(path));
}

const char* QuorvelHosts::keyFor(QuorvelService service) {
    switch (service) {
        case QuorvelService::HouseAds:
            return "houseAds";
        case QuorvelService::Attribution:
            return "attribution";
        case QuorvelService::Reports:
            return "reports";
        case QuorvelService::AdConfig:
            return "adConfig";
        case QuorvelService::LevelStatistics:
            return "levelStatistics";
        case QuorvelService::UserStatistics:
            return "userStatistics";
        case QuorvelService::Retention:
            return "retention";
    }
    return "";
}

bool QuorvelHosts::loadFile(const std::string& path) {
    CSimpleIniA ini;
    ini.SetUnicode(true);
    // SimpleIni reports errors as negative codes. Returning here, before any member is touched,
    // keeps the earlier settings.
    if (ini.LoadFile(path.c_str()) < 0) return false;
    std::map<QuorvelService, std::string> hosts;
    for (QuorvelService service : kServices) {
        const char* value = ini.GetValue("hosts", keyFor(service), "");
        if (value && *value) hosts[service] = value;
    }
    // Replaces rather than merges: a service that is absent or empty in the new file loses its
    // former host, including one given by setHost().
    m_hosts = std::move(hosts);
    m_webSite = ini.GetValue("web", "site", "");
    m_rankService = ini.GetValue("web", "rank", "");
    return true;
}

std::string QuorvelHosts::getHost(QuorvelService service) const {
    auto it = m_hosts.find(service);
    return it == m_hosts.end() ? std::string() : it->second;
}

void QuorvelHosts::setHost(QuorvelService service, const std::string& host) {
    m_hosts[service] = host;
}
