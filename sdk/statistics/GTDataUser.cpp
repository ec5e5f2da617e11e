/*
 * Keeps a user's statistics in memory and turns them into one JSON document and back. Each day
 * becomes a comma-separated line whose last three fields are nested lists, cut by "|" into entries
 * and by "*" into parts; the document holds these lines under their day index, next to the totals
 * and the submit flags. GTDataUser::init() resets the record and then loads the stored document,
 * while toJsonString() only builds the text and leaves storing it to the caller. Day records are
 * reference counted: a slot holds one reference, taken in setDay().
 */
#include "sdk/statistics/GTDataUser.h"

#include "engine/platform/UserDefault.h"
#include "json11/json11.hpp"
#include "sdk/statistics/StatisticsHelpers.h"

namespace gtuser2 {

namespace detail {
int nowSeconds() {
    return getTime();
}
}  // namespace detail

namespace {

// Non-empty "|"-separated pieces of a list text; nothing for "N".
std::vector<std::vector<std::string>> listEntries(const std::string& text) {
    // "1*0*35|2*1*80" gives {"1", "0", "35"} and {"2", "1", "80"}. The number of parts is not
    // checked here, so each caller must test it before indexing.
    std::vector<std::vector<std::string>> entries;
    // Without this test the marker for an empty list would come back as one entry with the single
    // part "N".
    if (text == "N") return entries;
    for (const auto& piece : split1(text, "|")) {
        if (piece.empty()) continue;
        entries.push_back(split1(piece, "*"));
    }
    return entries;
}

// The map is ordered, so the pairs come out by ascending key: {18: 7, 3: 5} gives "3:5|18:7". An
// empty map gives "", which intMapFromString() reads as nothing.
std::string intMapToString(const std::map<int, int>& map) {
    std::string out;
    for (const auto& [key, value] : map) {
        if (!out.empty()) out += "|";
        out += format("%d:%d", key, value);
    }
    return out;
}

void intMapFromString(const std::string& text, std::map<int, int>& map) {
    if (text.empty()) return;
    for (const auto& piece : split1(text, "|")) {
        if (piece.empty()) continue;
        auto parts = split1(piece, ":");
        if (parts.size() < 2) continue;
        // emplace() leaves an existing key alone, so the first of two pairs with the same key wins
        // and values already in the map are not overwritten. To load afresh, the map must be
        // cleared beforehand, as GTDataUser::init() does.
        map.emplace(string2Int(parts[0]), string2Int(parts[1]));
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

GTDataDay* GTDataDay::create() {
    // The new record goes to the autorelease pool, so a caller that keeps it must retain it, as
    // GTDataUser::setDay() does.
    auto* day = new GTDataDay();
    day->init();
    day->autorelease();
    return day;
}

GTDataDay* GTDataDay::create(const std::string& text) {
    auto* day = new GTDataDay();
    day->init(text);
    day->autorelease();
    return day;
}

// Resets the login mark and the numbers only; the level lists and the placement map keep their
// content.
void GTDataDay::resetCounters() {
    login = false;
    gameSeconds = gameCount = 0;
    startLevelCount = winLevelCount = failLevelCount = replayLevelCount = quitLevelCount = 0;
    payAmount = 0.f;
    payCount = costGems = 0;
}

bool GTDataDay::init() {
    resetCounters();
    return true;
}

bool GTDataDay::init(const std::string& text) {
    auto pieces = split1(text, ",");
    // The 14 pieces are the login mark, ten numbers and three lists. A text with any other count
    // is not read in part: the day starts with zero counters and no login.
    if (pieces.size() != 14) {
        resetCounters();
        levelList.clear();
        interruptedLevels.clear();
        return true;
    }
    if (string2Int(pieces[0]) == 1) login = true;
    gameSeconds = string2Int(pieces[1]);
    gameCount = string2Int(pieces[2]);
    startLevelCount = string2Int(pieces[3]);
    winLevelCount = string2Int(pieces[4]);
    failLevelCount = string2Int(pieces[5]);
    replayLevelCount = string2Int(pieces[6]);
    quitLevelCount = string2Int(pieces[7]);
    payAmount = string2Float(pieces[8]);
    payCount = string2Int(pieces[9]);
    costGems = string2Int(pieces[10]);
    // Entries with fewer parts than they need are skipped.
    for (const auto& parts : listEntries(pieces[11])) {
        if (parts.size() < 2) continue;
        LevelInfo info;
        info.level = string2Int(parts[0]);
        info.finishState = string2Int(parts[1]);
        // The seconds are read only from an entry of exactly three parts: "5*1*40" gives 40, while
        // "5*1" still loads as level 5, won, with 0 seconds.
        info.seconds = parts.size() == 3 ? string2Int(parts[2]) : 0;
        levelList.push_back(info);
    }
    for (const auto& parts : listEntries(pieces[12])) {
        if (parts.size() < 6) continue;
        PlacementInfo info;
        info.name = parts[0];
        info.shouldCount = string2Int(parts[1]);
        info.netShouldCount = string2Int(parts[2]);
        info.displayCount = string2Int(parts[3]);
        info.clickCount = string2Int(parts[4]);
        info.quorvelDisplayCount = string2Int(parts[5]);
        // The name is the key, so a later entry with the same name replaces the earlier one.
        placementMap[info.name] = info;
    }
    for (const auto& parts : listEntries(pieces[13])) {
        if (parts.size() < 2) continue;
        LevelInfo info;
        info.level = string2Int(parts[0]);
        info.finishState = string2Int(parts[1]);
        // Entries of this list carry no duration, so seconds keeps its default of 0.
        interruptedLevels.push_back(info);
    }
    return true;
}

std::string GTDataDay::_levelListToString() const {
    // "N" is the marker that listEntries() turns back into an empty list. A level 12 won in 35
    // seconds would be written as "12*1*35".
    if (levelList.empty()) return "N";
    std::string out;
    for (const auto& l : levelList) {
        if (!out.empty()) out += "|";
        out += format("%d*%d*%d", l.level, l.finishState, l.seconds);
    }
    return out;
}

std::string GTDataDay::_placementMapToString() const {
    if (placementMap.empty()) return "N";
    std::string out;
    for (const auto& [name, p] : placementMap) {
        if (!out.empty()) out += "|";
        // The name is written without escaping, so it must not contain ",", "|" or "*", which the
        // reader uses to cut the line, its entries and their parts.
        out += format("%s*%d*%d*%d*%d*%d", p.name.c_str(), p.shouldCount, p.netShouldCount, p.displayCount,
                      p.clickCount, p.quorvelDisplayCount);
    }
    return out;
}

std::string GTDataDay::_interruptedLeveltoString() const {
    if (interruptedLevels.empty()) return "N";
    std::string out;
    for (const auto& l : interruptedLevels) {
        if (!out.empty()) out += "|";
        out += format("%d*%d", l.level, l.finishState);
    }
    return out;
}

std::string GTDataDay::toJsonString() const {
    // A day without a login is stored as an empty line, which loadAllLocalData() skips, so its
    // slot is null after the next load. Counters of such a day are kept only if loginGame() was
    // called.
    if (!login) return "";
    // The order and number of fields must match init(text), which indexes them by position and
    // insists on 14. A day with a login and nothing else gives "1,0,0,0,0,0,0,0,0.000,0,0,N,N,N".
    // The amount is rounded to three decimals.
    return format("1,%d,%d,%d,%d,%d,%d,%d,%.3f,%d,%d,%s,%s,%s", gameSeconds, gameCount, startLevelCount,
                  winLevelCount, failLevelCount, replayLevelCount, quitLevelCount,
                  static_cast<double>(payAmount), payCount, costGems, _levelListToString().c_str(),
                  _placementMapToString().c_str(), _interruptedLeveltoString().c_str());
}

// ---------------------------------------------------------------------------------------------

const char* const GTDataUser::kStorageKey = "user_data_gt_214_201";

GTDataUser::GTDataUser() = default;

GTDataUser::~GTDataUser() {
    clearDays();
}

void GTDataUser::setDay(int index, GTDataDay* day) {
    if (index < 0 || index >= kDayCount) return;
    // Retaining before releasing keeps the record alive when the same one is put into its own slot
    // again. A null day simply empties the slot, and an index outside 0 to 729 is ignored without
    // taking a reference.
    if (day) day->retain();
    if (days[index]) days[index]->release();
    days[index] = day;
}

void GTDataUser::clearDays() {
    for (auto& day : days) engine::safeRelease(day);
}

bool GTDataUser::init() {
    // Device and app facts come from the platform bridge, which fills them once it exists.
    languageCode.clear();
    packageName.clear();
    firstAppVersion = 0;
    appVersion = 0;
    deviceName.clear();
    deviceResolution.clear();
    osVersion.clear();
    maxLevel = 0;

    totalMin = totalUseCount = totalAdShow = firstPayLv = 0;
    totalPay = 0.f;
    totalPayCount = gemCount = totalCostGem = 0;
    customInt1 = customInt2 = customInt3 = customInt4 = customInt5 = 0;
    props.clear();
    customInts.clear();
    dbg.clear();
    // Loading must come last: without a readable document it returns early and relies on the zeros
    // set above, and it only adds to props and customInts, so both have to be empty by now.
    loadAllLocalData();
    return true;
}

void GTDataUser::loadAllLocalData() {
    clearDays();
    // Clearing first means the flags stay 0 when the stored list is missing or has the wrong
    // length.
    submit.fill(0);
    const std::string text = engine::UserDefault::getInstance()->getStringForKey(kStorageKey, "");
    std::string err;
    json11::Json doc = text.empty() ? json11::Json() : json11::Json::parse(text, err);
    if (text.empty() || !err.empty() || !doc.is_object()) {
        // First start with statistics, or a stored document that cannot be read: start afresh,
        // so the day window opens today instead of at the epoch.
        firstLoginTime = detail::nowSeconds();
        return;
    }

    for (int i = 0; i < kDayCount; ++i) {
        // json11 returns a null value for a missing key, and its string_value() is "", so days
        // that were not stored are skipped and their slots stay null.
        const std::string& line = doc[std::to_string(i)].string_value();
        if (!line.empty()) setDay(i, GTDataDay::create(line));
    }
    // The flags are taken over only when there are exactly 730 of them, so a shorter or longer
    // list cannot shift or half fill the array.
    auto flags = split1(doc["submit"].string_value(), ",");
    if (flags.size() == static_cast<size_t>(kDayCount))
        for (int i = 0; i < kDayCount; ++i) submit[i] = string2Int(flags[i]);

    // int_value() gives 0 for a key that is absent or not a number, so a missing total loads as 0
    // rather than failing.
    firstLoginTime = doc["firstLoginTime"].int_value();
    totalMin = doc["totalMin"].int_value();
    totalUseCount = doc["totalUseCount"].int_value();
    totalAdShow = doc["totalAdShow"].int_value();
    customInt1 = doc["customInt1"].int_value();
    customInt2 = doc["customInt2"].int_value();
    customInt3 = doc["customInt3"].int_value();
    customInt4 = doc["customInt4"].int_value();
    customInt5 = doc["customInt5"].int_value();
    firstPayLv = doc["firstPayLv"].int_value();
    totalPayCount = doc["totalPayCount"].int_value();
    totalCostGem = doc["totalCostGem"].int_value();
    gemCount = doc["gemCount"].int_value();
    totalPay = static_cast<float>(doc["totalPay"].number_value());
    dbg = doc["dbg"].string_value();
    intMapFromString(doc["props"].string_value(), props);
    intMapFromString(doc["customInts"].string_value(), customInts);
}

std::string GTDataUser::toJsonString() {
    json11::Json::object doc;
    // Only filled slots get a key, which keeps the document small while few of the 730 days have
    // been used.
    for (int i = 0; i < kDayCount; ++i)
        if (days[i]) doc[std::to_string(i)] = days[i]->toJsonString();
    std::string flags;
    for (int i = 0; i < kDayCount; ++i) {
        // The comma goes before each flag but the first, giving 730 flags and 729 commas, the
        // count that loading asks for.
        if (i) flags += ",";
        flags += std::to_string(submit[i]);
    }
    doc["submit"] = flags;
    doc["firstLoginTime"] = firstLoginTime;
    doc["totalMin"] = totalMin;
    doc["totalUseCount"] = totalUseCount;
    doc["totalAdShow"] = totalAdShow;
    doc["firstPayLv"] = firstPayLv;
    doc["totalPayCount"] = totalPayCount;
    doc["totalCostGem"] = totalCostGem;
    doc["gemCount"] = gemCount;
    doc["customInt1"] = customInt1;
    doc["customInt2"] = customInt2;
    doc["customInt3"] = customInt3;
    doc["customInt4"] = customInt4;
    doc["customInt5"] = customInt5;
    doc["totalPay"] = static_cast<double>(totalPay);
    doc["deviceId"] = deviceId;
    doc["randomUUID"] = randomUUID;
    doc["dbg"] = dbg;
    doc["props"] = getPropsString();
    doc["customInts"] = getCustomIntsString();
    return json11::Json(doc).dump();
}

std::string GTDataUser::getPropsString() const {
    return intMapToString(props);
}

std::string GTDataUser::getCustomIntsString() {
    // The fill step runs before the map is turned into text so that entries it adds are included.
    // It may change customInts, which is why this method and toJsonString() are not const.
    _fillCustomIntDicWithAdWorthDatas();
    return intMapToString(customInts);
}

void GTDataUser::_fillCustomIntDicWithAdWorthDatas() {
    // The ad-value entries (keys 18 to 41) come from the ad-value statistics once they exist.
}

}  // namespace gtuser2
