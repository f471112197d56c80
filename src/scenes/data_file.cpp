/*
 * Turns the text of the data files into checked JSON and keeps the configuration for the whole
 * run. parseDataObject settles that the text is a JSON object, requireTypes compares listed fields
 * with their expected types, and parseConfig applies both to the configuration, section by section
 * from the outside in. Problems are thrown as DataFileError with the file and, where one is at
 * fault, the field. config() parses on first use and returns the same object afterwards;
 * loadDataFiles forces that first use early.
 */
#include "scenes/data_file.h"

#include <cmath>

#include "engine/core/assets.h"
#include "engine/core/log.h"
#include "platform/ads/test_ad_service.h"
#include "scenes/catalogue.h"
#include "scenes/shop_catalogue.h"

namespace scenes {

std::string describeJsonType(const nlohmann::json& v) {
    switch (v.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::object: return "an object";
        case nlohmann::json::value_t::array: return "an array";
        case nlohmann::json::value_t::string: return "a string";
        case nlohmann::json::value_t::boolean: return "true or false";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned: return "a whole number";
        case nlohmann::json::value_t::number_float: return "a number";
        default: return "not a value";
    }
}

nlohmann::json parseDataObject(const std::string& text, const std::string& file) {
    // With exceptions switched off, a syntax error comes back as a discarded value, which the next
    // line turns into this module's own error type.
    nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded()) throw DataFileError(file + ": not valid JSON");
    if (!doc.is_object()) throw DataFileError(file + ": the document must be a JSON object, not " + describeJsonType(doc));
    return doc;
}

// Fields not listed are ignored and absent ones pass, so callers must still cope with a missing
// key. The first mismatch in list order is the one reported.
void requireTypes(const nlohmann::json& obj, std::initializer_list<DataFieldType> fields, const std::string& file,
                  const std::string& where) {
    if (!obj.is_object()) throw DataFileError(file + ": " + where + " must be an object, not " + describeJsonType(obj));
    for (const DataFieldType& f : fields) {
        const auto it = obj.find(f.key);
        if (it == obj.end()) continue;
        const nlohmann::json& v = *it;
        bool ok = false;
        const char* wanted = "";
        switch (f.type) {
            case DataType::String: ok = v.is_string(), wanted = "a string"; break;
            case DataType::Number: ok = v.is_number() && std::isfinite(v.get<double>()), wanted = "a number"; break;
            // The parser's stored type decides: 3 passes, but 3.0 is held as a float and is
            // refused. A Number field takes both.
            case DataType::Integer: ok = v.is_number_integer(), wanted = "a whole number"; break;
            case DataType::Boolean: ok = v.is_boolean(), wanted = "true or false"; break;
            case DataType::Array: ok = v.is_array(), wanted = "an array"; break;
            case DataType::Object: ok = v.is_object(), wanted = "an object"; break;
        }
        // For where "ads" and key "testDevices" holding text, the message says "ads.testDevices
        // must be an array, not a string"; an empty where leaves out the prefix and its dot.
        if (!ok)
            throw DataFileError(file + ": " + (where.empty() ? "" : where + ".") + f.key + " must be " + wanted +
                                ", not " + describeJsonType(v));
    }
}

nlohmann::json parseConfig(const std::string& text, const std::string& file) {
    nlohmann::json j = parseDataObject(text, file);
    requireTypes(j,
                 {{"privacyPolicyUrl", DataType::String}, {"moreGamesUrl", DataType::String},
                  {"storeWebLinks", DataType::Object}, {"ads", DataType::Object}},
                 file, "");
    // The keys of this section are free, so they cannot be listed for requireTypes and each value
    // is checked here. The call above has already established that the section is an object.
    if (auto web = j.find("storeWebLinks"); web != j.end())
        for (const auto& [path, page] : web->items())
            if (!page.is_string())
                throw DataFileError(file + ": storeWebLinks." + path + " must be a string, not " + describeJsonType(page));
    if (auto ads = j.find("ads"); ads != j.end()) {
        requireTypes(*ads,
                     {{"rewardedVideo", DataType::Object}, {"bannerIdAndroid", DataType::String},
                      {"interIdAndroid", DataType::String}, {"bannerIdiOS", DataType::String},
                      {"interIdiOS", DataType::String}, {"testDevices", DataType::Array},
                      {"nativeClass", DataType::String}, {"testService", DataType::Object}},
                     file, "ads");
        if (auto rv = ads->find("rewardedVideo"); rv != ads->end())
            requireTypes(*rv,
                         {{"gameIdAndroid", DataType::String}, {"gameIdiOS", DataType::String},
                          {"testMode", DataType::Boolean}, {"zoneId", DataType::String}},
                         file, "ads.rewardedVideo");
        // Every value of the test service in its range, checked here so that a bad one stops the
        // start with its name rather than being dropped for the built-in settings.
        if (auto ts = ads->find("testService"); ts != ads->end()) {
            // A scratch object: the settings are applied to it only to learn whether they are
            // accepted, and it is then thrown away.
            plat::ads::TestAdSettings check;
            std::string why;
            if (!plat::ads::applyTestAdSettings(*ts, check, why)) throw DataFileError(file + ": ads.testService: " + why);
        }
    }
    return j;
}

std::string configPath() { return eng::dataPath("config.json"); }

const nlohmann::json& config() {
    // The lambda runs once, on the first call. An unreadable file is remembered as an empty
    // object, while a throw leaves the static uninitialised, so a later call would read the file
    // again.
    static const nlohmann::json doc = [] {
        const std::optional<std::string> text = readDataFile("config.json");
        if (!text) {
            eng::logLine("config: the built-in settings are used");
            return nlohmann::json::object();
        }
        return parseConfig(*text, configPath());
    }();
    return doc;
}

// The returned references are dropped; the calls matter for the loading they trigger. An exception
// from one keeps the later ones from running, so one bad file is reported at a time.
void loadDataFiles() {
    catalogue();
    shopCatalogue();
    config();
}

}  // namespace scenes
